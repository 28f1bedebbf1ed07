// Site keys over any text: the Base64 decode, the UTF-16 reading and the conversion to
// the process code page, then the single-name test that a key or site must pass.
#include <cstdint>
#include <string>

#include "installer/KvInstlr331/XeKvInstaller3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Xe_AString site = CXeKvInstaller3::DecodeSiteKey(text.c_str());
    // Every 4 characters give at most 3 bytes, and 2 bytes one character (at most 2 bytes
    // in the code page).
    if (site.GetLength() > (int)size) __builtin_trap();
    if (CXeKvInstaller3::IsSingleName(site)) {
        for (int i = 0; i < site.GetLength(); ++i) {
            const char c = site[i];
            if (c == '/' || c == '\\' || c == ';' || c == '"' || (unsigned char)c < 0x20) __builtin_trap();
        }
    }
    return 0;
}
