// The string types live with the byte buffer they are built on.
#pragma once

#include "foundation/LVariData.h"
