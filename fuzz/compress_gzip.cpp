// The gzip readers on arbitrary bytes: as given, and behind a head that both
// readers take (the first byte chooses a plain head or one with a file name), so
// that the deflate data and the trailer are read. Output stays within the
// decompression limit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "XeClassLib/Xe_ClassSettings.h"
#include "XeClassLib/Xe_Compress.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr LONG kLimit = 1 << 16;

void Both(const BYTE* p, size_t n) {
    const Xe_Buffer in(p, (LONG)n);
    Xe_Buffer a, b;
    const LONG ra = Xe_Compress::Inflate(in, a);
    const LONG rb = Xe_Compress2().Decode(in, b);
    Check(ra == 0 || ra == -1);
    Check(rb == 0 || rb == -1);
    Check(a.GetLength() <= kLimit);
    Check(b.GetLength() <= (n < 2 || Xe_Compress2::GetCompHeadSize(p) == 0 ? (LONG)n : kLimit));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Xe_ClassSettings::Get().SetDecompressLimit(kLimit);
    Both(data, size);
    std::vector<BYTE> stream = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x0B};
    if (size && (data[0] & 1)) {
        stream[3] = 0x08;
        for (const char c : {'n', 'a', 'm', 'e', '\0'}) stream.push_back((BYTE)c);
    }
    if (size) stream.insert(stream.end(), data + 1, data + size);
    Both(stream.data(), stream.size());
    return 0;
}
