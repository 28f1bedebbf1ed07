/*
 * Copies debug text to stderr, wide text as UTF-8, when KESTROVA_DEBUG_OUTPUT is set and neither
 * empty nor 0; the first non-null call settles that for the process.
 */
#include <xeport/debug.h>
#include <xeport/utf.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Enabled() {
    static const bool on = [] {
        const char* v = std::getenv("KESTROVA_DEBUG_OUTPUT");
        return v && *v && !(v[0] == '0' && v[1] == 0);
    }();
    return on;
}

} // namespace

void OutputDebugStringA(LPCSTR text) {
    if (!text || !Enabled())
        return;
    std::fputs(text, stderr);
}

void OutputDebugStringW(LPCWSTR text) {
    if (!text || !Enabled())
        return;
    std::string out = xeport::Utf16ToUtf8(text);
    std::fputs(out.c_str(), stderr);
}
