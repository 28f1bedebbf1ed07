#include "Xe_EnvText.h"

#include <cstring>

#include "xeport/codepage.h"
#include "xeport/utf.h"

std::u16string XeEnvWide(const char* text, int n) {
    std::u16string out;
    if (!text) return out;
    if (n < 0) n = (int)std::strlen(text);
    if (n == 0) return out;
    const int cch = MultiByteToWideChar(CP_ACP, 0, text, n, nullptr, 0);
    if (cch <= 0) return out;
    out.resize((size_t)cch);
    MultiByteToWideChar(CP_ACP, 0, text, n, out.data(), cch);
    return out;
}

Xe_AString XeEnvAnsi(const char16_t* text, int n) {
    Xe_AString out;
    if (!text) return out;
    if (n < 0) n = (int)std::char_traits<char16_t>::length(text);
    if (n == 0) return out;
    const int cb = WideCharToMultiByte(CP_ACP, 0, text, n, nullptr, 0, nullptr, nullptr);
    if (cb <= 0) return out;
    std::string bytes((size_t)cb, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, n, bytes.data(), cb, nullptr, nullptr);
    out.Set(bytes.data(), cb);
    return out;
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
