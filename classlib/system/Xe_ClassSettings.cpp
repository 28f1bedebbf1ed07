#include "XeClassLib/Xe_ClassSettings.h"

// Constant-initialised, so it exists before the first dynamic static of either
// library and needs no place in the start-up order.
static constinit Xe_ClassSettings g_classSettings;

Xe_ClassSettings& Xe_ClassSettings::Get() {
    return g_classSettings;
}
