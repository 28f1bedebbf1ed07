// Xe_AString::ConvertCodePageFrom on arbitrary bytes: the first two bytes choose the
// source and target code pages, the rest is the text. The text is converted once by
// its count (zero bytes included) and once up to its terminator.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_WString.h"

namespace {

const unsigned int kCodePages[] = {
    0,     437,   850,   852,   866,   874,   932,   936,   949,   950,
    1200,  1201,  1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,
    1258,  20866, 21866, 28591, 28592, 28595, 28597, 28598, 38598, 50220,
    50221, 50222, 50225, 51932, 51949, 52936, 65000, 65001, 12345, 1,
};
constexpr size_t kPages = sizeof kCodePages / sizeof kCodePages[0];

void Check(const Xe_AString& s, int length) {
    if (length != s.GetLength()) std::abort();
    const char* p = s;
    if ((p == nullptr) != (length == 0 && s.GetAllocLength() == 0)) std::abort();
    if (p && p[length] != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    const unsigned int from = kCodePages[data[0] % kPages];
    const unsigned int to = kCodePages[data[1] % kPages];
    // An exact copy, so a read past the text is caught.
    std::vector<char> text(data + 2, data + size);
    Xe_AString out;
    Check(out, out.ConvertCodePageFrom(to, text.data(), (int)text.size(), from));

    text.push_back(0);
    Xe_AString again("seed");
    const Xe_AString sharer(again);
    Check(again, again.ConvertCodePageFrom(to, text.data(), -1, from));
    if (sharer.Compare("seed") != 0) std::abort();

    // Through the wide string and back.
    const Xe_WString wide(text.data(), -1, from);
    const Xe_AString back(wide, wide.GetLength(), to);
    Check(back, back.GetLength());
    return 0;
}
