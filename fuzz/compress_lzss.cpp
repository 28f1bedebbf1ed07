// The LZSS frame reader on arbitrary bytes: as given (so the CRC check is met
// mostly by chance), and wrapped in a frame with a correct CRC under either magic,
// so that the code stream itself is read. Output stays within the decompression
// limit, and what the encoder writes always decodes back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "XeBaseLib/Xe_BaseUtil.h"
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
    Xe_Compress c;
    Xe_Buffer in(data, (LONG)size), out;
    const LONG rc = c.Decode(in, out);
    Check(rc == 0 || rc == -1);
    Check(out.GetLength() <= (rc == 0 && !Xe_Compress::IsCompressBuffer(in) ? (LONG)size : kLimit));

    std::vector<BYTE> frame(6 + size);
    if (size) std::memcpy(frame.data() + 6, data, size);
    const unsigned crc = xe_crc32(0, frame.data() + 6, (int)size);
    const bool little = size > 0 && (data[0] & 1);
    frame[0] = little ? 0xAC : 0xFF;
    frame[1] = little ? 0xFF : 0xAC;
    for (int i = 0; i < 4; ++i) frame[2 + i] = (BYTE)(little ? crc >> (8 * i) : crc >> (24 - 8 * i));
    Xe_Buffer framed(frame.data(), (LONG)frame.size());
    Check(Xe_Compress::IsCompressBuffer(framed) == 1);
    const LONG rc2 = c.Decode(framed, out);
    Check(rc2 == 0 || rc2 == -1);
    Check(out.GetLength() <= kLimit);

    Xe_Buffer packed, back;
    Check(c.Encode(in, packed, 1, -1) == 0);
    if (!Xe_Compress::IsCompressBuffer(in) && size >= 18) {
        Check(c.Decode(packed, back) == 0);
        Check(back.GetLength() == (LONG)size && std::memcmp(back.GetPtr(0), data, size) == 0);
    }
    return 0;
}
