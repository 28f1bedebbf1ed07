// The incremental decoder on arbitrary bytes fed in pieces: the first byte chooses
// the piece size and the head (zlib frame, gzip, or none), the rest is the stream.
// Each piece is given from an exact copy of its own; the output of all pieces
// stays within the decompression limit, and when the stream decodes whole as well,
// both give the same bytes.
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
    if (size < 1) return 0;
    Xe_ClassSettings::Get().SetDecompressLimit(kLimit);
    const size_t piece = 1 + (data[0] >> 2) * 7;
    std::vector<BYTE> stream;
    switch (data[0] & 3) {
    case 0: stream = {0xFF, 0xAD}; break;
    case 1: stream = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x0B}; break;
    default: break;
    }
    stream.insert(stream.end(), data + 1, data + size);
    const bool compressed = stream.size() >= 2 && Xe_Compress2::GetCompHeadSize(stream.data()) > 0;

    Xe_Compress2 z;
    std::vector<BYTE> output;
    LONG rc = 1;
    size_t at = 0;
    // A first piece too short for its head may be given again with more bytes.
    size_t first = piece;
    while (at < stream.size() && rc == 1) {
        const size_t n = at == 0 ? (first < stream.size() ? first : stream.size())
                                 : (stream.size() - at < piece ? stream.size() - at : piece);
        std::vector<BYTE> copy(stream.begin() + (long)at, stream.begin() + (long)(at + n));
        Xe_Buffer out;
        rc = z.DecodeData(copy.data(), (int)n, out);
        Check(rc >= -1 && rc <= 1);
        if (out.GetLength() > 0) output.insert(output.end(), out.GetPtr(0), out.GetPtr(0) + out.GetLength());
        if (at == 0 && rc == -1 && first < stream.size()) {
            first *= 2;
            rc = 1;
            continue;
        }
        at += n;
        if (rc == 0 && !compressed) rc = 1; // plain: every piece copied
    }
    if (compressed) Check((LONG)output.size() <= kLimit);
    Xe_Buffer after;
    z.DecodeData(stream.data(), (int)stream.size(), after); // after the end or an error
    if (compressed && rc == 0) {
        Xe_Buffer whole;
        const Xe_Buffer in(stream.data(), (LONG)stream.size());
        if (Xe_Compress2().Decode(in, whole) == 0)
            Check(whole.GetLength() == (LONG)output.size() &&
                  (output.empty() || std::memcmp(whole.GetPtr(0), output.data(), output.size()) == 0));
    }
    return 0;
}
