#include "recorder/MarkerManager.h"

CMarkerManager& GetMarkerManager()
{
    static CMarkerManager manager;
    return manager;
}
