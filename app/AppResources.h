// The program's menu, accelerators and strings (resource 128 and string 100).
#pragma once

#include "platform/windef.h"

constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDP_OLE_INIT_FAILED = 100;

// Registers the tables with the platform once; start-up calls it first.
void RegisterAppResources();
