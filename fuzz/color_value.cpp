// A colour value from arbitrary text: the first byte chooses resolving and whether
// a platform global is given, the rest is UTF-16LE text. Every text gives a value,
// and a resolved value is never a system colour code.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int resolve = data[0] & 1;
    static Xe_PlatformGlobal* global = new Xe_PlatformGlobal;
    Xe_PlatformGlobal* given = (data[0] & 2) ? global : nullptr;
    std::vector<WCHAR> text;
    for (size_t i = 1; i + 1 < size; i += 2) text.push_back(WCHAR(data[i] | (data[i + 1] << 8)));
    text.push_back(0);
    const DWORD value = (DWORD)GetColorValue(text.data(), resolve, given);
    if (resolve && (value >> 24) == 0x80) std::abort();
    if (resolve && given && (value >> 24) == 0x40) std::abort();
    // The text form reads back to the same value unless it came from a number.
    if (!resolve) {
        Xe_WString back = GetRGBColorValue(value);
        if ((value >> 24) == 0 || (value >> 24) == 0x40 || (value >> 24) == 0x80 ||
            value == 0xffffffff) {
            const DWORD again = (DWORD)GetColorValue((const WCHAR*)back, 0, nullptr);
            if (again != value && !((value >> 24) == 0x40 && (value & 0xffffff) > 63) &&
                !((value >> 24) == 0x80 && (value & 0xffffff) > 24))
                std::abort();
        }
    }
    return 0;
}
