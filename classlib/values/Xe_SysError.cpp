/*
 * Turns system error numbers into text, alone, behind the number and a colon, or in a caller's
 * buffer.
 */
#include "XeClassLib/Xe_SysError.h"

#include <cstring>

#include <xeport/file.h>

namespace {

const WCHAR kUnknown[] = u"Unknown error.";

} // namespace

const WCHAR* XeSysErrorStr(int code, Xe_WString& out) {
    out = code;
    out += u":";
    out += XeSysErrorStr(code);
    // The returned pointer belongs to out and lasts only as long as its text.
    return out;
}

Xe_WString XeSysErrorStr(int code) {
    const char* text = xeport::SystemErrorText((DWORD)code);
    if (!text || !*text) return Xe_WString(kUnknown);
    Xe_WString out(text, -1, 65001);
    if (out.IsEmpty()) return Xe_WString(kUnknown);
    return out;
}

WCHAR* xe_syserrstr(int code, WCHAR* buffer, int size) {
    if (!buffer || size <= 0) return nullptr;
    Xe_WString text;
    XeSysErrorStr(code, text);
    // One place is kept for the terminator: size 4 takes three characters.
    const int n = text.GetLength() < size - 1 ? text.GetLength() : size - 1;
    if (n > 0) std::memcpy(buffer, (const WCHAR*)text, (size_t)n * sizeof(WCHAR));
    buffer[n] = 0;
    return n > 0 ? buffer : nullptr;
}
