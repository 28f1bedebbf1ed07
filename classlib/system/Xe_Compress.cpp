/*
 * Compresses and expands whole buffers in three forms: LZSS frames, zlib streams behind a two-byte
 * magic, and gzip members. Encode and Decode use IsCompressBuffer to tell framed from plain data
 * and pass the work to the matching codec, while Deflate and Inflate handle gzip directly. The
 * zlib and gzip paths share two loops, InflatePieces and DeflatePieces, which move data through a
 * z_stream into a Sink; the result reaches the caller's buffer through MoveTo. Expansion is held
 * to the limit from the class settings. The codecs here return 0 for success and -1 for failure.
 */
#include "XeClassLib/Xe_Compress.h"

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeClassLib/Xe_ClassSettings.h"
#include "classlib/system/Xe_CompressCore.h"

namespace xe_compress {

LONG DecodeLimit() {
    return Xe_ClassSettings::Get().GetDecompressLimit();
}

// Feeds input and collects output in steps of at most kPiece. The result is End at the end of the
// stream, More when the input ran out first, Limit or Error. zs.avail_in must be 0 on entry,
// otherwise old input is read before in. used is set on End alone; crc is carried on over the
// bytes produced.
Step InflatePieces(z_stream& zs, const BYTE* in, LONG n, int flush, Sink& sink, LONG limit,
                   unsigned* crc, LONG* used) {
    LONG fed = 0;
    for (;;) {
        if (zs.avail_in == 0 && fed < n) {
            const LONG piece = n - fed < kPiece ? n - fed : kPiece;
            zs.next_in = const_cast<BYTE*>(in + fed);
            zs.avail_in = (uInt)piece;
            fed += piece;
        }
        const LONG length = sink.Length();
        LONG room = sink.Bound() - length;
        if (room > kPiece) room = kPiece;
        if (room <= 0 || !sink.Grow(length + room)) return Step::Limit;
        zs.next_out = sink.Data() + length;
        zs.avail_out = (uInt)room;
        const int rc = inflate(&zs, flush);
        const LONG produced = room - (LONG)zs.avail_out;
        if (crc && produced > 0) *crc = (unsigned)crc32(*crc, sink.Data() + length, (uInt)produced);
        sink.SetLength(length + produced);
        // Tested before the stream end, so a stream that finishes beyond the limit still fails.
        // Output of exactly limit bytes passes.
        if (sink.Length() > limit) return Step::Limit;
        if (rc == Z_STREAM_END) {
            // Leaves out what was handed over but not read: 50 bytes fed with 8 unread gives 42,
            // the place where a gzip trailer starts.
            if (used) *used = fed - (LONG)zs.avail_in;
            return Step::End;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) return Step::Error;
        if (zs.avail_out == 0) continue; // more output may be waiting
        if (zs.avail_in == 0 && fed == n) return Step::More;
        if (rc == Z_BUF_ERROR) return Step::Error; // no progress with input and room
    }
}

bool DeflatePieces(z_stream& zs, const BYTE* in, LONG n, Sink& sink) {
    LONG fed = 0;
    for (;;) {
        if (zs.avail_in == 0 && fed < n) {
            const LONG piece = n - fed < kPiece ? n - fed : kPiece;
            zs.next_in = const_cast<BYTE*>(in + fed);
            zs.avail_in = (uInt)piece;
            fed += piece;
        }
        // Once the last piece is handed over, zlib expects Z_FINISH on every further call until
        // Z_STREAM_END. With n 0 the first call already finishes, giving a valid empty stream.
        const int flush = fed == n ? Z_FINISH : Z_NO_FLUSH;
        const LONG length = sink.Length();
        if (!sink.Grow(length + kPiece)) return false;
        zs.next_out = sink.Data() + length;
        zs.avail_out = (uInt)kPiece;
        const int rc = deflate(&zs, flush);
        sink.SetLength(length + kPiece - (LONG)zs.avail_out);
        if (rc == Z_STREAM_END) return true;
        if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
    }
}

} // namespace xe_compress

using namespace xe_compress;

namespace {

const BYTE kGzipHead[10] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x0B};

} // namespace

// A zlib frame is recognised by its magic alone, an LZSS frame also needs a matching CRC. With an
// LZSS magic but a bad CRC or under 6 bytes, the result is 0 yet type is set to 1, which Decode
// relies on. Without a magic, type stays untouched, so the caller must initialise it.
int Xe_Compress::IsCompressBuffer(const Xe_Buffer& buffer, int* type) {
    const LONG n = buffer.GetLength();
    if (n < 2) return 0;
    const BYTE* p = buffer;
    const unsigned magic = (unsigned)p[0] << 8 | p[1];
    if (magic == 0xFFAD) {
        if (type) *type = 2;
        return 1;
    }
    if (magic != 0xFFAC && magic != 0xACFF) return 0;
    if (type) *type = 1;
    if (n < 6) return 0;
    const unsigned stored = magic == 0xFFAC ? GetBE32(p + 2) : GetLE32(p + 2);
    return stored == xe_crc32(0, p + 6, n - 6) ? 1 : 0;
}

// Input that already counts as compressed is copied unchanged, whatever type and level say. An
// unknown type returns -1 and leaves out as it was.
LONG Xe_Compress::Encode(const Xe_Buffer& in, Xe_Buffer& out, int type, int level) {
    if (IsCompressBuffer(in)) {
        out = in;
        return 0;
    }
    if (type == 1) return encode_lzss(in, out);
    if (type == 2) return encode_zlib(in, out, level);
    return -1;
}

LONG Xe_Compress::Decode(const Xe_Buffer& in, Xe_Buffer& out) {
    int type = 0;
    if (IsCompressBuffer(in, &type)) return type == 1 ? decode_lzss(in, out) : decode_zlib(in, out);
    if (type == 1) {
        // An LZSS magic without its CRC is a damaged frame, not plain data.
        out.Empty();
        return -1;
    }
    out = in;
    return 0;
}

// On failure out keeps its old content, because MoveTo runs only after the whole stream is
// written.
LONG Xe_Compress::encode_zlib(const Xe_Buffer& in, Xe_Buffer& out, int level) {
    z_stream zs{};
    if (deflateInit(&zs, level) != Z_OK) return -1;
    Sink sink(kMaxBuffer);
    const BYTE magic[2] = {0xFF, 0xAD};
    const bool ok = sink.Append(magic, 2) && DeflatePieces(zs, in, in.GetLength(), sink);
    deflateEnd(&zs);
    if (!ok) return -1;
    sink.MoveTo(out);
    return 0;
}

// Expects the two magic bytes to be present. A truncated, damaged or overlong stream returns -1,
// but what was decoded so far is still moved to out.
LONG Xe_Compress::decode_zlib(const Xe_Buffer& in, Xe_Buffer& out) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        out.Empty();
        return -1;
    }
    const LONG limit = DecodeLimit();
    Sink sink(SinkBoundFor(limit));
    const Step step =
        InflatePieces(zs, in.GetPtr(2), in.GetLength() - 2, Z_NO_FLUSH, sink, limit, nullptr, nullptr);
    inflateEnd(&zs);
    sink.MoveTo(out, limit);
    return step == Step::End ? 0 : -1;
}

LONG Xe_Compress::Deflate(const Xe_Buffer& in, Xe_Buffer& out, int level) {
    z_stream zs{};
    // Negative window bits select raw deflate without zlib's own wrapper, since the gzip head and
    // trailer are written here.
    if (deflateInit2(&zs, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return -1;
    Sink sink(kMaxBuffer);
    const LONG n = in.GetLength();
    bool ok = sink.Append(kGzipHead, sizeof kGzipHead) && DeflatePieces(zs, in, n, sink);
    deflateEnd(&zs);
    if (ok) {
        BYTE trailer[8];
        PutLE32(trailer, xe_crc32(0, in, n));
        PutLE32(trailer + 4, (unsigned)n);
        ok = sink.Append(trailer, 8);
    }
    if (!ok) return -1;
    sink.MoveTo(out);
    return 0;
}

LONG Xe_Compress::Inflate(const Xe_Buffer& in, Xe_Buffer& out) {
    const LONG n = in.GetLength();
    const BYTE* p = in;
    auto memberAt = [&](LONG at) {
        // Requires a zero flags byte, because the loop below skips a fixed 10 bytes and could not
        // step over optional head fields.
        return n - at >= 10 && p[at] == 0x1F && p[at + 1] == 0x8B && p[at + 3] == 0;
    };
    if (!memberAt(0)) {
        out.Empty();
        return -1;
    }
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) {
        out.Empty();
        return -1;
    }
    const LONG limit = DecodeLimit();
    Sink sink(SinkBoundFor(limit));
    if (const LONG hint = GzipSizeHint(p, n, limit)) (void)sink.Grow(hint + 1);
    // Several members may follow one another (RFC 1952), each with its own trailer;
    // whatever follows a member must be another one.
    bool ok = true;
    for (LONG at = 0; ok;) {
        unsigned crc = 0;
        LONG used = 0;
        const LONG start = sink.Length();
        // Bytes left from the previous member, its trailer and the next head, would otherwise be
        // inflated as data.
        zs.avail_in = 0;
        const Step step = InflatePieces(zs, p + at + 10, n - at - 10, Z_NO_FLUSH, sink, limit, &crc, &used);
        // With at 0 and used 42 the trailer starts at 52 and the next member at 60.
        const LONG trailer = at + 10 + used;
        // The order matters: the length test guards the trailer reads. The sink holds the output
        // of all members, so the size is taken from start: 800 bytes now and 500 before means 300
        // for this one.
        ok = step == Step::End && n - trailer >= 8 && GetLE32(p + trailer) == crc &&
             GetLE32(p + trailer + 4) == (unsigned)(sink.Length() - start);
        at = trailer + 8;
        if (!ok || at == n) break;
        ok = memberAt(at) && inflateReset(&zs) == Z_OK;
    }
    inflateEnd(&zs);
    sink.MoveTo(out, limit);
    return ok ? 0 : -1;
}
