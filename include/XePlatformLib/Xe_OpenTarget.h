// Opening a document or URL with the desktop's opener, for every part of the
// runtime that hands outside text to the shell.
#pragma once

#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

// Opens the target with the desktop's opener. A target the opener would read as an
// option (a leading "-") or a URL whose scheme is not http, https, mailto or file
// opens nothing; with urlOnly a target without a scheme opens nothing either. true
// when the opener was started.
XE_PLATFORM_API bool OpenTarget(const Xe_WString& target, bool urlOnly);
