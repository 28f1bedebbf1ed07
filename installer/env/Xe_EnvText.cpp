/*
 * Converts the installer's 8-bit, UTF-16 and UTF-8 texts into each other, with UTF-16 as the
 * middle step between UTF-8 and the code page, tidies path separators, and builds the full path of
 * a system library.
 */
#include "installer/env/Xe_EnvText.h"

#include <cstring>

#include "installer/env/Xe_EnvBind.h"
#include "xeport/codepage.h"
#include "xeport/sysdir.h"
#include "xeport/utf.h"

std::u16string XeEnvWide(const char* text, int n) { return xeport::AnsiToUtf16(text, n); }

Xe_AString XeEnvAnsi(const char16_t* text, int n) {
    if (!text) return Xe_AString();
    // The length goes along with the text, so the conversion does not depend on a terminator when
    // n is given.
    const size_t length = n < 0 ? std::char_traits<char16_t>::length(text) : (size_t)n;
    const std::string bytes = xeport::Utf16ToAnsi(text, length);
    return Xe_AString(bytes.data(), (int)bytes.size());
}

Xe_AString XeEnvFromUtf8(const std::string& text) {
    const std::u16string wide = xeport::Utf8ToUtf16(text);
    return XeEnvAnsi(wide.c_str(), (int)wide.size());
}

std::string XeEnvToUtf8(const char* text) { return xeport::Utf16ToUtf8(XeEnvWide(text)); }

void XeEnvSlashes(Xe_AString& path) { path.Replace('\\', '/'); }

void XeEnvEndSlash(Xe_AString& folder) {
    const int n = folder.GetLength();
    if (n == 0 || !XeEnvIsSlash(folder[n - 1])) folder += '/';
}

int XeEnvLastSlash(const char* path) {
    if (!path) return -1;
    int last = -1;
    for (int i = 0; path[i]; ++i)
        if (XeEnvIsSlash(path[i])) last = i;
    return last;
}

std::u16string XeSystemLibraryPath(const char16_t* file) {
    WCHAR folder[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    // The call returns 0 on failure and the needed size when the buffer is too small.
    if (n == 0 || n >= MAX_PATH) return std::u16string();
    const std::u16string path = std::u16string(folder, n) + u"/" + file;
    // At most 259 characters, which leaves room for the terminator.
    return path.size() < MAX_PATH ? path : std::u16string();
}
