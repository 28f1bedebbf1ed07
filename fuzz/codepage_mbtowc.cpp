// MultiByteToWideChar on arbitrary bytes: the first byte picks the code page, the
// second the flags and the calling form; the rest is the text. Each result is
// converted back with WideCharToMultiByte and, for UTF-8, read once more.
#include <xeport/codepage.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const UINT kCodePages[] = {0,     437,   720,   850,   852,   862,   866,   874,   932,
                           936,   949,   950,   1250,  1251,  1252,  1253,  1254,  1255,
                           1256,  1257,  1258,  20866, 21866, 28592, 28595, 28598, 38598,
                           50220, 50221, 50222, 50225, 51932, 52936, 54936, 65000, 65001,
                           1200,  12345};

void Check(bool ok) {
    if (!ok)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const UINT cp = kCodePages[data[0] % (sizeof(kCodePages) / sizeof(kCodePages[0]))];
    const uint8_t mode = data[1];
    const DWORD flags = (mode & 1) ? MB_ERR_INVALID_CHARS : 0;
    const bool terminated = (mode & 2) != 0;
    // The text in a buffer of its exact size, so that any read past it is caught.
    std::vector<char> text(data + 2, data + size);
    int inBytes = (int)text.size();
    if (terminated) {
        text.push_back('\0');
        inBytes = -1;
    }
    if (text.empty())
        return 0;

    int need = MultiByteToWideChar(cp, flags, text.data(), inBytes, nullptr, 0);
    Check(need >= 0 && need <= (int)text.size() + 1);
    if (need == 0)
        return 0;
    std::vector<WCHAR> wide((size_t)need);
    Check(MultiByteToWideChar(cp, flags, text.data(), inBytes, wide.data(), need) == need);
    if (need > 1) // a short buffer converts nothing
        Check(MultiByteToWideChar(cp, flags, text.data(), inBytes, wide.data(), need - 1) == 0);

    const bool unicode = cp == 65000 || cp == 65001;
    BOOL used = FALSE;
    int back = WideCharToMultiByte(cp, 0, wide.data(), need, nullptr, 0, nullptr,
                                   unicode ? nullptr : &used);
    Check(back > 0);
    std::vector<char> bytes((size_t)back);
    Check(WideCharToMultiByte(cp, 0, wide.data(), need, bytes.data(), back, nullptr,
                              unicode ? nullptr : &used) == back);
    if (cp == 65001) {
        // UTF-8 written from what was read reads back the same.
        std::vector<WCHAR> again((size_t)need);
        Check(MultiByteToWideChar(cp, 0, bytes.data(), back, again.data(), need) == need);
        Check(std::memcmp(again.data(), wide.data(), (size_t)need * sizeof(WCHAR)) == 0);
    }
    return 0;
}
