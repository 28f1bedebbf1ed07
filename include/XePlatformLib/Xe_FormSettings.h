// The process-wide settings of the form runtime, set by API; the runtime fills them
// from the registry's settings.
#pragma once

#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

struct Xe_FormSettings {
    // The absolute folder the updater program is started from when the document
    // command names no absolute folder; empty: the folder of the running program.
    Xe_WString strUpdaterFolder;
};

XE_PLATFORM_API Xe_FormSettings& XeGetFormSettings();
