// Plain helpers of the platform library that other subsystems call: colour
// values from their text form, the GDI character set of the locale code page,
// path joining and splitting, the per-user data folder and a multibyte search.
#pragma once

#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

extern "C" {
// A colour value from its text form; with resolve not 0, user and system colours
// are replaced by their RGB values. -1 for a null or empty text.
XE_PLATFORM_API int GetColorValue(const WCHAR* text, int resolve, Xe_PlatformGlobal* global);
// The GDI character set for fonts of the process locale code page.
XE_PLATFORM_API BYTE XeGetlfCharSet();
// The language id of a code page's language: 0x411, 0x804, 0x412, 0x404, else 0x400.
XE_PLATFORM_API WORD XeMakeLangID(UINT codePage);
}

// A colour value as plain RGB: user colours from the global (unchanged without
// one), system colours from the system; every other value unchanged.
XE_PLATFORM_API DWORD GetRGBColor(DWORD value, Xe_PlatformGlobal* global);

// The text form of a colour value: a name of the colour-name table, else "#" and
// the red, green and blue bytes in lower-case hex.
XE_PLATFORM_API Xe_WString GetRGBColorValue(DWORD value);

// Joins a base location and a name; the location comes without its scheme and
// "://", the scheme separately. 0.
XE_PLATFORM_API int Xe_AppendPath(Xe_WString& scheme, Xe_WString& location, const Xe_WString& base,
                                  const Xe_WString& name);
// Splits a location at its last separator: 1 with the folder (separator kept) and
// the file name, else 0; kind 2 for URLs, else 1.
XE_PLATFORM_API int Xe_SeperatePath(const Xe_WString& path, Xe_WString& folder, Xe_WString& file,
                                    int* kind);
// The per-user data folder.
XE_PLATFORM_API const WCHAR* Xe_GetUserApp();
// The byte offset of the first occurrence of part in text, -1 when none or for a
// null text, 0 for a null part.
XE_PLATFORM_API int xe_mbsposA(const char* text, const char* part);
