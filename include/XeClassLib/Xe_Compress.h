// Compressed frames: the system's own LZSS coder framed with a CRC-32, zlib streams
// framed under FF AD, and gzip streams (RFC 1952).
//
// LZSS frame:  FF AC, CRC-32 (big-endian) of the rest, the code stream. AC FF with a
//              little-endian CRC is read as well. There is no length field.
// zlib frame:  FF AD, then a zlib stream (RFC 1950).
// gzip stream: 1F 8B 08 00 00 00 00 00 00 0B as written, raw deflate data, then the
//              CRC-32 and length of the data, both little-endian.
//
// Every decoder stops with -1 once its output would pass the decompression limit of
// the class library's settings (Xe_ClassSettings.h); out then holds what fits.
#pragma once

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ClassDefs.h"

class XE_CLASS_API Xe_Compress {
public:
    Xe_Compress() {}

    // A buffer already framed (IsCompressBuffer) is copied (shared) and gives 0.
    // Type 1 writes an LZSS frame (fewer than 18 bytes stay as they are), type 2 a
    // zlib frame at the zlib level (-1 the default); another type gives -1, as does
    // a zlib failure. in and out may be one buffer.
    LONG Encode(const Xe_Buffer& in, Xe_Buffer& out, int type, int level);
    // Decodes an LZSS or zlib frame; a buffer without a frame is copied and gives 0.
    // -1 for a damaged frame: FF AC / AC FF whose CRC does not match (or too short to
    // hold one), an LZSS stream cut inside an item, a broken or truncated zlib
    // stream, output past the limit. Out is empty after a CRC mismatch and holds the
    // output produced so far after the other failures. in and out may be one buffer.
    LONG Decode(const Xe_Buffer& in, Xe_Buffer& out);
    // 1 for a frame: FF AD (type 2), or FF AC / AC FF with at least 6 bytes and a
    // matching CRC (type 1); else 0. The type is stored when the magic is known, also
    // when the CRC does not match.
    static int IsCompressBuffer(const Xe_Buffer& buffer, int* type = nullptr);
    // Writes a gzip stream; 0, or -1 when zlib fails.
    static LONG Deflate(const Xe_Buffer& in, Xe_Buffer& out, int level);
    // Reads a gzip stream without optional header fields (flag byte 0); the trailer
    // must follow and match. 0, or -1.
    static LONG Inflate(const Xe_Buffer& in, Xe_Buffer& out);

private:
    friend class Xe_Compress2;

    static LONG encode_lzss(const Xe_Buffer& in, Xe_Buffer& out);
    static LONG decode_lzss(const Xe_Buffer& in, Xe_Buffer& out);
    static LONG encode_zlib(const Xe_Buffer& in, Xe_Buffer& out, int level);
    static LONG decode_zlib(const Xe_Buffer& in, Xe_Buffer& out);
};

struct Xe_InflateState;

// Decompresses a zlib frame or a gzip stream that arrives in pieces, for the
// incremental stream reader; also whole buffers. Belongs to one stream and one thread
// at a time.
class XE_CLASS_API Xe_Compress2 {
public:
    Xe_Compress2();
    // A copy continues the stream on its own from the same point.
    Xe_Compress2(const Xe_Compress2& other);
    Xe_Compress2& operator=(const Xe_Compress2& other);
    ~Xe_Compress2();

    // Forgets any stream; 1.
    LONG DecodeInit();
    // 10 for data that starts 1F 8B, 2 for FF AD, else 0 (also for null). Reads two
    // bytes.
    static int GetCompHeadSize(const unsigned char* data);

    // A buffer that starts with either head is copied; otherwise writes a zlib frame.
    LONG Encode(const Xe_Buffer& in, Xe_Buffer& out, int level);
    // A buffer that starts 1F 8B is copied; otherwise writes a gzip stream.
    LONG EncodeGzip(const Xe_Buffer& in, Xe_Buffer& out, int level);
    // Decodes a whole zlib frame or gzip stream (a gzip file name and comment are
    // skipped; a trailer, when present, must match); data with neither head is
    // copied (0). -1 for broken or truncated data and output past the limit. Leaves
    // a stream that DecodeData is working on alone.
    LONG Decode(const Xe_Buffer& in, Xe_Buffer& out);
    // The next piece of a stream; out receives this piece's output only. The first
    // piece decides: without a known head every piece is copied (0); otherwise it
    // must hold the whole head (FF AD and the zlib header's first byte; the 10 gzip
    // bytes with any file name and comment). A first piece too short for its head
    // gives -1 and leaves the stream unstarted, so the piece can be given again with
    // more bytes. 1 while more input is needed, 0 at the end of the stream (a gzip
    // trailer in the same piece must match), -1 on an error; after the end further
    // pieces give 0 and no output until DecodeInit.
    LONG DecodeData(const unsigned char* data, int length, Xe_Buffer& out);

private:
    void EndStream();
    // DecodeData with the output length expected, when known (0: not known).
    LONG DecodePiece(const unsigned char* data, int length, Xe_Buffer& out, LONG sizeHint);

    Xe_InflateState* m_pState; // the inflater while a stream is open
    int m_nHeadSize;           // -1 before the first piece, 0 plain, 2 zlib frame, 10 gzip
    unsigned m_nCrc;           // of the gzip output so far
    unsigned m_nLength;        // of the output so far
};
