// The program's one application object; the platform's main runs it.
#include "app/OstrelHelmApp.h"

COstrelHelmApp theApp;
