// The zlib frame readers on arbitrary bytes, behind FF AD: the whole-buffer decoders
// of both classes. Output stays within the decompression limit; both decoders agree
// on streams that decode.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Xe_ClassSettings::Get().SetDecompressLimit(kLimit);
    std::vector<BYTE> frame(2 + size);
    frame[0] = 0xFF;
    frame[1] = 0xAD;
    if (size) std::memcpy(frame.data() + 2, data, size);
    const Xe_Buffer in(frame.data(), (LONG)frame.size());
    Xe_Buffer a, b;
    const LONG ra = Xe_Compress().Decode(in, a);
    const LONG rb = Xe_Compress2().Decode(in, b);
    Check(ra == 0 || ra == -1);
    Check(rb == 0 || rb == -1);
    Check(a.GetLength() <= kLimit && b.GetLength() <= kLimit);
    if (ra == 0 && rb == 0)
        Check(a.GetLength() == b.GetLength() &&
              (a.GetLength() == 0 || std::memcmp(a.GetPtr(0), b.GetPtr(0), (size_t)a.GetLength()) == 0));

    // What the encoder writes decodes back.
    const Xe_Buffer plain(data, (LONG)size);
    Xe_Buffer packed, back;
    // A buffer already framed passes through the encoder unchanged.
    if (Xe_Compress::IsCompressBuffer(plain)) return 0;
    Check(Xe_Compress().Encode(plain, packed, 2, size ? data[0] % 10 : -1) == 0);
    if (size <= (size_t)kLimit) {
        Check(Xe_Compress().Decode(packed, back) == 0);
        Check(back.GetLength() == (LONG)size && (size == 0 || std::memcmp(back.GetPtr(0), data, size) == 0));
    }
    return 0;
}
