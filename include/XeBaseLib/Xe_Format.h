// Debug output through the library's own formatting engine (Xe_WString::Formatv):
// the text goes to OutputDebugStringW.
#pragma once

#include "XeBaseLib/Xe_BaseDefs.h"

// Formats with the wide engine and passes the text on.
XE_BASE_API void XeDebugMsg(const WCHAR* format, ...);
// Passes "file(line): ", the prefix of a following XeDebugMsg.
XE_BASE_API void XeDebugMsg2(const char* file, int line);
