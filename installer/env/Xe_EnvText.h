// Texts of the installer's environment layer: 8-bit in the process code page
// (GetACP), converted where they meet the layer's UTF-16 and UTF-8 calls, and paths
// in the native form (joins write "/", a "\" read in a stored or downloaded path
// separates as "/" does).
#pragma once

#include <string>

#include "XeBaseLib/Xe_AString.h"

// 8-bit text in the process code page as UTF-16 (n < 0: up to the terminator).
std::u16string XeEnvWide(const char* text, int n = -1);
// UTF-16 as 8-bit text in the process code page.
Xe_AString XeEnvAnsi(const char16_t* text, int n = -1);
// A UTF-8 text of the layer as 8-bit text in the process code page.
Xe_AString XeEnvFromUtf8(const std::string& text);
// 8-bit text in the process code page as the layer's UTF-8.
std::string XeEnvToUtf8(const char* text);

// Every "\" of the text becomes "/".
void XeEnvSlashes(Xe_AString& path);
// The text ends with "/" (one is added when it ends with neither "/" nor "\").
void XeEnvEndSlash(Xe_AString& folder);
// Whether a character separates folders.
inline bool XeEnvIsSlash(char c) { return c == '/' || c == '\\'; }
// The index of the last separator ("/" or "\"), or -1.
int XeEnvLastSlash(const char* path);
