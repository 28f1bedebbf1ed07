/*
 * Tests the compressed formats of Xe_Compress and Xe_Compress2: LZSS frames that start with FF AC,
 * zlib frames that start with FF AD, and gzip streams. Sample makes repeatable input, Buf and Vec
 * convert between byte vectors and library buffers, and LzssFrame and GzipWithName build streams
 * that the encoders under test do not produce. The calls return 0 for success and -1 for an error;
 * DecodeData also returns 1 while it expects more input. The decompression limit is a shared
 * setting, so tests that change it use the fixture that restores it.
 */
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeClassLib/Xe_ClassSettings.h"
#include "XeClassLib/Xe_Compress.h"

namespace {

using Bytes = std::vector<BYTE>;

Xe_Buffer Buf(const Bytes& b) {
    return Xe_Buffer(b.data(), (LONG)b.size());
}
Xe_Buffer Buf(const std::string& s) {
    return Xe_Buffer(reinterpret_cast<const BYTE*>(s.data()), (LONG)s.size());
}
Bytes Vec(const Xe_Buffer& b) {
    const BYTE* p = b;
    // A buffer without data becomes an empty vector, so empty results compare equal to Bytes().
    return p ? Bytes(p, p + b.GetLength()) : Bytes();
}

// Random bytes, or text-like data with many repeats (kind 1), or long runs (kind 2).
Bytes Sample(size_t n, int kind, unsigned seed) {
    // The standard fixes the output of mt19937 for a given seed, so a failing sample comes out the
    // same on the next run.
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(n);
    static const char* const kWords[] = {"<row id=\"", "\" name=\"", "\"/>\n", "Kim", "Lee",
                                          "2024-01-31", "0.00", " ", "Seoul"};
    while (b.size() < n) {
        if (kind == 0) {
            b.push_back((BYTE)rng());
        } else if (kind == 1) {
            // The length check inside the loop cuts the last word short, so the sample has exactly
            // n bytes.
            for (const char* w = kWords[rng() % 9]; *w && b.size() < n; ++w) b.push_back((BYTE)*w);
        } else {
            const size_t run = 1 + rng() % 300;
            const BYTE c = (BYTE)(rng() % 3);
            for (size_t i = 0; i < run && b.size() < n; ++i) b.push_back(c);
        }
    }
    return b;
}

// An LZSS frame around a given code stream, with a correct CRC.
Bytes LzssFrame(const Bytes& code) {
    // The four zeros hold the place of the CRC, which can be worked out once the code stream
    // stands behind them.
    Bytes f = {0xFF, 0xAC, 0, 0, 0, 0};
    f.insert(f.end(), code.begin(), code.end());
    const unsigned crc = xe_crc32(0, f.data() + 6, (int)code.size());
    // The shifts are 24, 16, 8 and 0, so the most significant byte comes first: a CRC of
    // 0x4C35D4C0 is stored as 4C 35 D4 C0.
    for (int i = 0; i < 4; ++i) f[2 + i] = (BYTE)(crc >> (24 - 8 * i));
    return f;
}

// Restores the decompression limit each test may change.
class CompressTest : public ::testing::Test {
protected:
    // TearDown also runs after a failed ASSERT has left the test body early, so a lowered limit
    // cannot leak into the next test.
    void TearDown() override {
        Xe_ClassSettings::Get().SetDecompressLimit(Xe_ClassSettings::kDefaultDecompressLimit);
    }
    static void SetLimit(LONG n) { Xe_ClassSettings::Get().SetDecompressLimit(n); }
};

// ---- LZSS frames

TEST_F(CompressTest, LzssFramesFrom18Bytes) {
    Xe_Compress c;
    // The threshold lies between these two: 17 bytes come back as they are, still with result 0,
    // and 18 bytes get a frame.
    const Bytes b17(17, 'x'), b18(18, 'x');
    Xe_Buffer out;
    EXPECT_EQ(0, c.Encode(Buf(b17), out, 1, -1));
    EXPECT_EQ(b17, Vec(out));
    EXPECT_EQ(0, Xe_Compress::IsCompressBuffer(out));

    EXPECT_EQ(0, c.Encode(Buf(b18), out, 1, -1));
    int type = 0;
    EXPECT_EQ(1, Xe_Compress::IsCompressBuffer(out, &type));
    EXPECT_EQ(1, type);
    Xe_Buffer back;
    EXPECT_EQ(0, c.Decode(out, back));
    EXPECT_EQ(b18, Vec(back));
}

// The format is stored (cache files, saved state), so the encoder's exact output is
// part of the contract: 100 blanks start with a match of 18 into the blank ring.
TEST_F(CompressTest, LzssHundredBlanksExactBytes) {
    Xe_Buffer out;
    ASSERT_EQ(0, Xe_Compress().Encode(Buf(Bytes(100, ' ')), out, 1, -1));
    // After the six-byte head, the flag byte 00 marks its items as matches. A match takes two
    // bytes, and the low half of the second plus 3 is its length: five matches end in F for 18
    // bytes, and 47 07 stands for 10, so 5 * 18 + 10 = 100.
    const Bytes expected = {0xFF, 0xAC, 0x4C, 0x35, 0xD4, 0xC0, 0x00, 0xDC, 0xFF, 0xFF,
                            0xFF, 0x11, 0x0F, 0x23, 0x0F, 0x35, 0x0F, 0x47, 0x07};
    EXPECT_EQ(expected, Vec(out));
    EXPECT_EQ(0, out[6] & 1);     // first item is a match
    EXPECT_EQ(15, out[8] & 0x0F); // of length 18
}

TEST_F(CompressTest, LzssExactBytesOfMixedText) {
    Xe_Buffer out;
    ASSERT_EQ(0, Xe_Compress().Encode(Buf(std::string("abcabcabcabcXYZabcabcabc!")), out, 1, -1));
    // Literals a b c, a match of 9 back into them, literals X Y Z, a match of 9, '!'.
    const Bytes code = {0x77, 'a', 'b', 'c', 0xEE, 0xF6, 'X', 'Y', 'Z', 0xEE, 0xF6, 0x01, '!'};
    EXPECT_EQ(LzssFrame(code), Vec(out));
}

TEST_F(CompressTest, LzssRoundTrips) {
    Xe_Compress c;
    // The sizes sit around the edges of the format: the 18-byte threshold, the 4096-byte ring that
    // a 12-bit position can address, and 4114, which is the ring plus one longest match.
    const size_t sizes[] = {0, 1, 18, 19, 4095, 4096, 4097, 4114, 70000, 1 << 20};
    for (int kind = 0; kind < 3; ++kind) {
        for (const size_t n : sizes) {
            if (n == (1 << 20) && kind != 0) continue;
            const Bytes data = Sample(n, kind, (unsigned)(n * 3 + kind));
            Xe_Buffer packed, back;
            ASSERT_EQ(0, c.Encode(Buf(data), packed, 1, -1)) << n;
            ASSERT_EQ(0, c.Decode(packed, back)) << n;
            EXPECT_TRUE(Vec(back) == data) << "kind " << kind << " size " << n;
        }
    }
}

TEST_F(CompressTest, LzssLittleEndianMagicDecodes) {
    const Bytes data = Sample(3000, 1, 5);
    Xe_Buffer packed, back;
    ASSERT_EQ(0, Xe_Compress().Encode(Buf(data), packed, 1, -1));
    Bytes f = Vec(packed);
    // Turns the frame into its little-endian form: the magic and the CRC bytes are reversed, and
    // the code stream stays as it is.
    f[0] = 0xAC;
    f[1] = 0xFF;
    std::swap(f[2], f[5]);
    std::swap(f[3], f[4]);
    EXPECT_EQ(1, Xe_Compress::IsCompressBuffer(Buf(f)));
    EXPECT_EQ(0, Xe_Compress().Decode(Buf(f), back));
    EXPECT_EQ(data, Vec(back));
    // The big-endian CRC after AC FF is wrong.
    std::swap(f[2], f[5]);
    std::swap(f[3], f[4]);
    EXPECT_EQ(0, Xe_Compress::IsCompressBuffer(Buf(f)));
    // The magic alone decides that this is meant as a frame, so a wrong CRC is an error and the
    // data is not passed through as plain, although IsCompressBuffer says 0.
    EXPECT_EQ(-1, Xe_Compress().Decode(Buf(f), back));
}

TEST_F(CompressTest, LzssDamagedFramesAreErrors) {
    const Bytes data = Sample(2000, 1, 9);
    Xe_Buffer packed;
    ASSERT_EQ(0, Xe_Compress().Encode(Buf(data), packed, 1, -1));
    const Bytes good = Vec(packed);

    struct Case {
        const char* what;
        Bytes frame;
    };
    std::vector<Case> cases;
    Bytes crcBit = good;
    // Bytes 2 to 5 hold the CRC, so this damages the stored sum, while the next case damages the
    // data it covers.
    crcBit[3] ^= 0x10;
    cases.push_back({"flipped CRC bit", crcBit});
    Bytes bodyBit = good;
    bodyBit[good.size() / 2] ^= 0x01;
    cases.push_back({"flipped body bit", bodyBit});
    cases.push_back({"last byte cut", Bytes(good.begin(), good.end() - 1)});
    cases.push_back({"magic only", {0xFF, 0xAC}});
    cases.push_back({"CRC cut", {0xFF, 0xAC, 0, 0, 0}});
    // CRCs that match, streams that do not end on an item.
    cases.push_back({"match cut after one byte", LzssFrame({0x01, 'a', 0x10})});
    // The first FF announces eight literals, a to h. The 00 after them opens a new group whose
    // first match is not there. In the case above, a match has one of its two bytes.
    cases.push_back({"flag byte without items", LzssFrame({0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00})});
    for (const Case& k : cases) {
        // Old content in the output shows whether a failed call clears it; the check for that
        // follows the loop.
        Xe_Buffer out = Buf(std::string("stale"));
        EXPECT_EQ(-1, Xe_Compress().Decode(Buf(k.frame), out)) << k.what;
    }
    // A mismatch leaves nothing behind.
    Xe_Buffer out = Buf(std::string("stale"));
    Xe_Compress().Decode(Buf(crcBit), out);
    EXPECT_EQ(0, out.GetLength());
}

TEST_F(CompressTest, LzssEmptyBodyAndLastGroupShort) {
    Xe_Buffer out;
    // A head without any code is a valid frame of empty data, unlike the cut heads in the test
    // before.
    EXPECT_EQ(0, Xe_Compress().Decode(Buf(LzssFrame({})), out));
    EXPECT_EQ(0, out.GetLength());
    // A match into the blank ring from the first item, then two literals.
    EXPECT_EQ(0, Xe_Compress().Decode(Buf(LzssFrame({0x06, 0x00, 0x00, 'y', 'z'})), out));
    // Flag 06 has bit 0 clear and bits 1 and 2 set: one match, then two literals. The match 00 00
    // copies 0 + 3 bytes from a ring that starts out filled with blanks. The other five flag bits
    // go unused because the input ends.
    EXPECT_EQ("   yz", std::string((const char*)out, (size_t)out.GetLength()));
}

TEST_F(CompressTest, EncodeCopiesFramesAndRefusesUnknownTypes) {
    Xe_Compress c;
    Xe_Buffer out;
    // What follows the two magic bytes is no zlib stream, so the copy shows that the encoder goes
    // by the magic. It does so before it looks at the type, since even the unknown type 3 succeeds
    // here.
    const Bytes zlibHead = {0xFF, 0xAD, 1, 2, 3};
    for (int type : {1, 2, 3}) {
        EXPECT_EQ(0, c.Encode(Buf(zlibHead), out, type, -1));
        EXPECT_EQ(zlibHead, Vec(out));
    }
    const Bytes frame = LzssFrame({0x01, 'a'});
    // An LZSS frame is not wrapped a second time when a zlib frame is asked for.
    EXPECT_EQ(0, c.Encode(Buf(frame), out, 2, -1));
    EXPECT_EQ(frame, Vec(out));
    EXPECT_EQ(-1, c.Encode(Buf(Sample(100, 1, 1)), out, 3, -1));
    EXPECT_EQ(-1, c.Encode(Buf(Sample(100, 1, 1)), out, 0, -1));
}

TEST_F(CompressTest, DecodeCopiesUnframedData) {
    Xe_Buffer out;
    // The last sample is the zlib magic in reverse. It counts as plain data, whereas the reversed
    // LZSS magic is accepted as a frame.
    for (const Bytes& b : {Bytes{}, Bytes{0xFF}, Bytes{'<', '?', 'x'}, Bytes{0xAD, 0xFF, 1}}) {
        EXPECT_EQ(0, Xe_Compress().Decode(Buf(b), out));
        EXPECT_EQ(b, Vec(out));
    }
}

TEST_F(CompressTest, SameBufferInAndOut) {
    const Bytes data = Sample(5000, 1, 3);
    for (int type : {1, 2}) {
        Xe_Buffer b = Buf(data);
        // Input and output are the same object, so the encoder must be done reading before it
        // replaces the content; the same goes for Decode below.
        ASSERT_EQ(0, Xe_Compress().Encode(b, b, type, -1));
        EXPECT_EQ(1, Xe_Compress::IsCompressBuffer(b));
        ASSERT_EQ(0, Xe_Compress().Decode(b, b));
        EXPECT_EQ(data, Vec(b));
    }
}

// ---- zlib frames and gzip

TEST_F(CompressTest, ZlibFramesRoundTrip) {
    for (int level : {-1, 0, 1, 9}) {
        // Size 0 matters: a zlib frame is written even for empty input, while type 1 copies
        // anything below 18 bytes.
        for (const size_t n : {(size_t)0, (size_t)1, (size_t)8096, (size_t)30000}) {
            const Bytes data = Sample(n, 1, (unsigned)n);
            Xe_Buffer packed, back;
            ASSERT_EQ(0, Xe_Compress().Encode(Buf(data), packed, 2, level));
            ASSERT_GE(packed.GetLength(), 2);
            EXPECT_EQ(0xFF, packed[0]);
            EXPECT_EQ(0xAD, packed[1]);
            EXPECT_EQ(0, Xe_Compress().Decode(packed, back));
            EXPECT_EQ(data, Vec(back)) << level << " " << n;
            // The same frame through the piecewise decoder's whole-buffer form.
            EXPECT_EQ(0, Xe_Compress2().Decode(packed, back));
            EXPECT_EQ(data, Vec(back));
        }
    }
    Xe_Buffer out;
    // zlib takes levels from -1 to 9, so 12 must come back as an error.
    EXPECT_EQ(-1, Xe_Compress().Encode(Buf(Sample(10, 1, 1)), out, 2, 12));
}

TEST_F(CompressTest, BrokenZlibFramesAreErrors) {
    const Bytes data = Sample(20000, 1, 4);
    Xe_Buffer packed, out;
    ASSERT_EQ(0, Xe_Compress().Encode(Buf(data), packed, 2, 6));
    const Bytes good = Vec(packed);
    const Bytes cut(good.begin(), good.end() - 10);
    Bytes badAdler = good;
    // A zlib stream ends with its Adler-32 sum, so the data still unpacks and just the final check
    // can notice this change.
    badAdler.back() ^= 1;
    // The third frame has no stream at all. The fourth fails zlib's header test, which wants the
    // two bytes as a number to be a multiple of 31: 0x7800 is 30720 and leaves 30.
    for (const Bytes& b : {cut, badAdler, Bytes{0xFF, 0xAD}, Bytes{0xFF, 0xAD, 0x78, 0x00}}) {
        EXPECT_EQ(-1, Xe_Compress().Decode(Buf(b), out));
        EXPECT_EQ(-1, Xe_Compress2().Decode(Buf(b), out));
    }
}

TEST_F(CompressTest, GzipRoundTripAndHeader) {
    const Bytes data = Sample(40000, 1, 8);
    Xe_Buffer packed, back;
    ASSERT_EQ(0, Xe_Compress::Deflate(Buf(data), packed, -1));
    // The flag and time bytes are zero, so no field follows the ten-byte head and the output does
    // not depend on when it was made.
    const Bytes head = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x0B};
    EXPECT_EQ(head, Bytes((const BYTE*)packed, (const BYTE*)packed + 10));
    EXPECT_EQ(0, Xe_Compress::Inflate(packed, back));
    EXPECT_EQ(data, Vec(back));
    EXPECT_EQ(0, Xe_Compress2().Decode(packed, back));
    EXPECT_EQ(data, Vec(back));
    // zlib's own gzip reader takes it.
    Bytes plain(data.size());
    z_stream zs{};
    // 31 is 15 window bits plus 16, which tells zlib to expect a gzip head and to check the
    // trailer itself.
    ASSERT_EQ(Z_OK, inflateInit2(&zs, 31));
    zs.next_in = const_cast<BYTE*>((const BYTE*)packed);
    zs.avail_in = (uInt)packed.GetLength();
    zs.next_out = plain.data();
    zs.avail_out = (uInt)plain.size();
    EXPECT_EQ(Z_STREAM_END, inflate(&zs, Z_FINISH));
    inflateEnd(&zs);
    EXPECT_EQ(data, plain);
}

TEST_F(CompressTest, GzipTrailerAndHeadChecks) {
    const Bytes data = Sample(3000, 1, 2);
    Xe_Buffer packed, out;
    ASSERT_EQ(0, Xe_Compress::Deflate(Buf(data), packed, 6));
    const Bytes good = Vec(packed);
    Bytes badCrc = good;
    // A gzip trailer is eight bytes, the CRC and then the plain length, so size - 8 hits the first
    // and size - 4 the second.
    badCrc[good.size() - 8] ^= 0x01;
    Bytes badLength = good;
    badLength[good.size() - 4] ^= 0x01;
    const Bytes noTrailer(good.begin(), good.end() - 8);
    Bytes flagged = good;
    // The flag announces a file name. Inflate refuses this head, while Xe_Compress2 can skip such
    // fields.
    flagged[3] = 0x08;
    EXPECT_EQ(-1, Xe_Compress::Inflate(Buf(badCrc), out));
    EXPECT_EQ(-1, Xe_Compress::Inflate(Buf(badLength), out));
    EXPECT_EQ(-1, Xe_Compress::Inflate(Buf(noTrailer), out));
    EXPECT_EQ(-1, Xe_Compress::Inflate(Buf(flagged), out));
    // Nine bytes are one short of a complete head.
    EXPECT_EQ(-1, Xe_Compress::Inflate(Buf(Bytes(good.begin(), good.begin() + 9)), out));
    EXPECT_EQ(-1, Xe_Compress2().Decode(Buf(badCrc), out));
    EXPECT_EQ(-1, Xe_Compress2().Decode(Buf(badLength), out));
    // The whole-buffer form checks a trailer only when one follows.
    EXPECT_EQ(0, Xe_Compress2().Decode(Buf(noTrailer), out));
    EXPECT_EQ(data, Vec(out));
}

// A gzip stream with a file name and a comment, as gzip tools write it.
Bytes GzipWithName(const Bytes& data) {
    // The 200 spare bytes leave room for the head, its texts and the trailer, as deflate is called
    // just once and must finish in that call.
    Bytes out(data.size() + 200);
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    gz_header h{};
    static char name[] = "data.xml";
    static char comment[] = "note";
    h.name = reinterpret_cast<Bytef*>(name);
    h.comment = reinterpret_cast<Bytef*>(comment);
    // zlib accepts a header after deflateInit2 and before the first deflate call, so the order of
    // these steps matters.
    deflateSetHeader(&zs, &h);
    zs.next_in = const_cast<BYTE*>(data.data());
    zs.avail_in = (uInt)data.size();
    zs.next_out = out.data();
    zs.avail_out = (uInt)out.size();
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

TEST_F(CompressTest, GzipNameAndCommentAreSkipped) {
    const Bytes data = Sample(5000, 1, 6);
    const Bytes gz = GzipWithName(data);
    // 0x18 is 0x08 for the name plus 0x10 for the comment, which proves that the stream really has
    // both fields.
    ASSERT_EQ(0x18, gz[3]);
    Xe_Buffer out;
    EXPECT_EQ(0, Xe_Compress2().Decode(Buf(gz), out));
    EXPECT_EQ(data, Vec(out));
    Xe_Compress2 z;
    EXPECT_EQ(0, z.DecodeData(gz.data(), (int)gz.size(), out));
    EXPECT_EQ(data, Vec(out));
    // Fields this reader does not take are refused, not inflated as data.
    Bytes extra = gz;
    extra[3] |= 0x04;
    EXPECT_EQ(-1, Xe_Compress2().Decode(Buf(extra), out));
}

// ---- piecewise decoding

TEST(Compress2, CompHeadSize) {
    // The size is what must be skipped before inflating. For FF AD it is 2, because 78 9C behind
    // it belongs to the zlib stream itself.
    const struct {
        BYTE b[4];
        int size;
    } cases[] = {{{0xFF, 0xAD, 0x78, 0x9C}, 2}, {{0x1F, 0x8B, 0, 0}, 10}, {{0x3C, 0x3F, 0, 0}, 0},
                 {{0xFF, 0xAC, 0, 0}, 0},       {{0x8B, 0x1F, 0, 0}, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.size, Xe_Compress2::GetCompHeadSize(c.b));
    EXPECT_EQ(0, Xe_Compress2::GetCompHeadSize(nullptr));
}

// Feeds a stream in pieces of the given size; the results in order and the output.
struct Fed {
    std::vector<LONG> results;
    Bytes output;
};
// The decoder comes in by reference and keeps its state, so a second call with the rest of a
// stream goes on where the first one stopped.
Fed FeedPieces(Xe_Compress2& z, const Bytes& stream, size_t piece) {
    Fed f;
    for (size_t at = 0; at < stream.size(); at += piece) {
        const size_t n = std::min(piece, stream.size() - at);
        // A piece may yield no output yet. The stale bytes would then turn up in the collected
        // output if DecodeData left the buffer alone.
        Xe_Buffer out = Buf(std::string("stale"));
        f.results.push_back(z.DecodeData(stream.data() + at, (int)n, out));
        const Bytes got = Vec(out);
        f.output.insert(f.output.end(), got.begin(), got.end());
    }
    return f;
}

TEST_F(CompressTest, DecodeDataZlibFrameInPieces) {
    const Bytes data = Sample(50000, 1, 11);
    Xe_Buffer packed;
    ASSERT_EQ(0, Xe_Compress2().Encode(Buf(data), packed, 6));
    const Bytes stream = Vec(packed);
    // Three bytes are the smallest first piece here: the two-byte head alone is refused, as the
    // retry test shows.
    for (const size_t piece : {(size_t)3, (size_t)100, (size_t)8096, stream.size()}) {
        Xe_Compress2 z;
        const Fed f = FeedPieces(z, stream, piece);
        // The stream ends inside the last piece, so the calls before it must return 1 and the last
        // one 0.
        std::vector<LONG> expected(f.results.size(), 1);
        expected.back() = 0;
        EXPECT_EQ(expected, f.results) << piece;
        EXPECT_EQ(data, f.output) << piece;
    }
}

TEST_F(CompressTest, DecodeDataGzipInPieces) {
    const Bytes data = Sample(30000, 2, 12);
    Xe_Buffer packed;
    ASSERT_EQ(0, Xe_Compress2().EncodeGzip(Buf(data), packed, 6));
    const Bytes stream = Vec(packed);
    // Pieces of 10 end the deflate data and the trailer apart or together by chance;
    // a piece that holds the whole trailer is checked.
    for (const size_t piece : {(size_t)10, (size_t)777, stream.size()}) {
        Xe_Compress2 z;
        const Fed f = FeedPieces(z, stream, piece);
        EXPECT_EQ(data, f.output) << piece;
        EXPECT_EQ(0, f.results.back()) << piece;
    }
    Bytes bad = stream;
    // The CRC takes the places size - 8 to size - 5, so this changes its third byte. Feeding the
    // stream whole puts the complete trailer into one piece, where it is checked.
    bad[bad.size() - 6] ^= 0x40;
    Xe_Compress2 z;
    const Fed f = FeedPieces(z, bad, bad.size());
    EXPECT_EQ(std::vector<LONG>{-1}, f.results);
}

// Two or three gzip members one after the other, as "cat a.gz b.gz" makes them.
struct Members {
    Bytes plain, stream;
};
Members Concatenated(std::initializer_list<size_t> sizes, bool named = false) {
    Members m;
    unsigned seed = 40;
    for (const size_t n : sizes) {
        // The seed moves on with each member, so members of equal size still differ and a repeated
        // or swapped one is noticed.
        const Bytes data = Sample(n, 1, seed++);
        Xe_Buffer packed;
        Bytes gz;
        if (named) {
            gz = GzipWithName(data);
        } else {
            EXPECT_EQ(0, Xe_Compress::Deflate(Buf(data), packed, 6));
            gz = Vec(packed);
        }
        m.plain.insert(m.plain.end(), data.begin(), data.end());
        m.stream.insert(m.stream.end(), gz.begin(), gz.end());
    }
    return m;
}

// The same, with a first piece that holds the whole first head, as a first piece must.
Fed FeedMembers(Xe_Compress2& z, const Bytes& stream, size_t piece) {
    // The head from GzipWithName takes 10 + 9 + 5 = 24 bytes with its two texts, so 64 covers it.
    // Later heads get no such help and may be split at any byte, even with pieces of 1.
    const size_t first = std::min(stream.size(), std::max(piece, (size_t)64));
    Fed f = FeedPieces(z, Bytes(stream.begin(), stream.begin() + (long)first), first);
    // When the first piece took the whole stream, the rest is empty and no further call is made.
    const Fed rest = FeedPieces(z, Bytes(stream.begin() + (long)first, stream.end()), piece);
    f.results.insert(f.results.end(), rest.results.begin(), rest.results.end());
    f.output.insert(f.output.end(), rest.output.begin(), rest.output.end());
    return f;
}

TEST_F(CompressTest, GzipMembersAllDecode) {
    // The second set begins with a member of no data, which must not be taken for the end of the
    // stream.
    for (const Members& m : {Concatenated({3000, 5000}), Concatenated({0, 70000, 1}),
                             Concatenated({2000, 2000}, true)}) {
        Xe_Buffer out;
        EXPECT_EQ(0, Xe_Compress2().Decode(Buf(m.stream), out));
        EXPECT_EQ(m.plain, Vec(out));
        // Inflate does not take heads with flags, so the named members are left to Xe_Compress2.
        if (m.stream[3] == 0) {
            EXPECT_EQ(0, Xe_Compress::Inflate(Buf(m.stream), out));
            EXPECT_EQ(m.plain, Vec(out));
        }
        for (const size_t piece : {(size_t)1, (size_t)7, (size_t)1000, m.stream.size()}) {
            Xe_Compress2 z;
            const Fed f = FeedMembers(z, m.stream, piece);
            EXPECT_EQ(m.plain, f.output) << piece;
            EXPECT_EQ(0, f.results.back()) << piece;
            // Whether a piece in the middle gives 0 or 1 is left open; it just must not report an
            // error.
            for (const LONG r : f.results) EXPECT_GE(r, 0) << piece;
        }
    }
}

TEST_F(CompressTest, GzipBytesAfterAMemberMustBeAMember) {
    const Members m = Concatenated({3000, 4000});
    const Members one = Concatenated({3000});
    // What follows the first member's trailer, by case.
    Bytes badSecondCrc = m.stream;
    // Seven bytes from the end lies in the CRC of the second member, so the first one is still
    // good.
    badSecondCrc[badSecondCrc.size() - 7] ^= 0x10;
    Bytes trailingJunk = one.stream;
    trailingJunk.push_back(0);
    Bytes trailingText = one.stream;
    for (const char c : std::string("\r\nok")) trailingText.push_back((BYTE)c);
    Bytes cutHead = one.stream; // the start of a member that never comes
    cutHead.insert(cutHead.end(), {0x1F, 0x8B, 0x08});
    // Twenty bytes reach past the second member's ten-byte head into its deflate data.
    Bytes cutSecond(m.stream.begin(), m.stream.begin() + (long)one.stream.size() + 20);
    for (const Bytes* bad : {&badSecondCrc, &trailingJunk, &trailingText, &cutHead, &cutSecond}) {
        Xe_Buffer out;
        EXPECT_EQ(-1, Xe_Compress2().Decode(Buf(*bad), out)) << bad->size();
        EXPECT_EQ(-1, Xe_Compress::Inflate(Buf(*bad), out)) << bad->size();
        for (const size_t piece : {(size_t)5, bad->size()}) {
            Xe_Compress2 z;
            const Fed f = FeedMembers(z, *bad, piece);
            // Fed in pieces, a cut stream may just look unfinished and give 1, so the test asks
            // for anything but 0.
            EXPECT_NE(0, f.results.back()) << bad->size() << " " << piece;
        }
    }
}

TEST_F(CompressTest, DecodeDataPlainPiecesAreCopied) {
    Xe_Compress2 z;
    const Bytes a = {'<', '?', 'x', 'm'}, b = {0x1F, 0x8B, 1};
    Xe_Buffer out;
    // The first piece settles the mode: without a known head, this decoder copies from then on.
    EXPECT_EQ(0, z.DecodeData(a.data(), 4, out));
    EXPECT_EQ(a, Vec(out));
    EXPECT_EQ(0, z.DecodeData(b.data(), 3, out)); // a head later on is just data
    EXPECT_EQ(b, Vec(out));
}

TEST_F(CompressTest, DecodeDataShortFirstPieceCanBeRetried) {
    const Bytes data = Sample(1000, 1, 13);
    Xe_Buffer packed, out;
    ASSERT_EQ(0, Xe_Compress2().Encode(Buf(data), packed, 6));
    const Bytes z1 = Vec(packed);
    Xe_Compress2 z;
    // A first piece that cuts the head fails without being used up. The caller must offer the
    // stream again from its start with more bytes, not go on with the next ones.
    EXPECT_EQ(-1, z.DecodeData(z1.data(), 1, out));
    EXPECT_EQ(-1, z.DecodeData(z1.data(), 2, out));
    EXPECT_EQ(0, z.DecodeData(z1.data(), (int)z1.size(), out));
    EXPECT_EQ(data, Vec(out));

    const Bytes gz = GzipWithName(data);
    Xe_Compress2 g;
    EXPECT_EQ(-1, g.DecodeData(gz.data(), 9, out));
    // Fourteen bytes are the ten-byte head and four letters of "data.xml", so the end of the name
    // is not in sight.
    EXPECT_EQ(-1, g.DecodeData(gz.data(), 14, out)); // inside the file name
    EXPECT_EQ(0, g.DecodeData(gz.data(), (int)gz.size(), out));
    EXPECT_EQ(data, Vec(out));
}

TEST_F(CompressTest, DecodeDataErrorsStayAndEndIsFinal) {
    const Bytes data = Sample(4000, 1, 14);
    Xe_Buffer packed, out;
    ASSERT_EQ(0, Xe_Compress2().Encode(Buf(data), packed, 6));
    Bytes broken = Vec(packed);
    // A valid zlib header goes in front of the damage, so the failure comes from the deflate data:
    // its first byte FF asks for block type 3, which does not exist.
    broken[2] = 0x78;
    broken[3] = 0x9C;
    for (size_t i = 4; i < 40; ++i) broken[i] = 0xFF;
    Xe_Compress2 z;
    EXPECT_EQ(-1, z.DecodeData(broken.data(), 40, out));
    // After an error, further pieces fail too, until DecodeInit makes the decoder ready for a new
    // stream.
    EXPECT_EQ(-1, z.DecodeData(broken.data() + 40, 10, out));
    EXPECT_EQ(1, z.DecodeInit());
    const Bytes good = Vec(packed);
    EXPECT_EQ(0, z.DecodeData(good.data(), (int)good.size(), out));
    EXPECT_EQ(data, Vec(out));
    const BYTE more[3] = {1, 2, 3};
    // Bytes after the end of a zlib frame are dropped with result 0. After a gzip member they
    // would have to be another member.
    EXPECT_EQ(0, z.DecodeData(more, 3, out));
    EXPECT_EQ(0, out.GetLength());
}

TEST_F(CompressTest, CopyContinuesOnItsOwn) {
    const Bytes data = Sample(20000, 1, 15);
    Xe_Buffer packed;
    ASSERT_EQ(0, Xe_Compress2().EncodeGzip(Buf(data), packed, 6));
    const Bytes s = Vec(packed);
    const size_t half = s.size() / 2;
    Xe_Compress2 a;
    Xe_Buffer first;
    ASSERT_EQ(1, a.DecodeData(s.data(), (int)half, first));
    Xe_Compress2 b(a);
    Xe_Compress2 c;
    c = a;
    // The original runs to the end first. If the copies shared its inflate state, they would find
    // a finished stream and miss the second half.
    for (Xe_Compress2* z : {&a, &b, &c}) {
        Xe_Buffer rest;
        ASSERT_EQ(0, z->DecodeData(s.data() + half, (int)(s.size() - half), rest));
        // The first half was unpacked once, before the copies were made, so it is joined to what
        // each decoder adds.
        Bytes all = Vec(first);
        const Bytes r = Vec(rest);
        all.insert(all.end(), r.begin(), r.end());
        EXPECT_EQ(data, all);
    }
}

TEST_F(CompressTest, EncodersCopyWhatIsAlreadyCompressed) {
    Xe_Buffer out;
    // Two magic bytes are enough for the encoders; neither sample is a complete stream.
    const Bytes gz = {0x1F, 0x8B, 9, 9}, zf = {0xFF, 0xAD, 9};
    EXPECT_EQ(0, Xe_Compress2().Encode(Buf(gz), out, 6));
    EXPECT_EQ(gz, Vec(out));
    EXPECT_EQ(0, Xe_Compress2().Encode(Buf(zf), out, 6));
    EXPECT_EQ(zf, Vec(out));
    EXPECT_EQ(0, Xe_Compress2().EncodeGzip(Buf(gz), out, 6));
    EXPECT_EQ(gz, Vec(out));
    // A zlib frame is not gzip: it is wrapped.
    EXPECT_EQ(0, Xe_Compress2().EncodeGzip(Buf(zf), out, 6));
    EXPECT_EQ(0x1F, out[0]);
}

// ---- the decompression limit

TEST_F(CompressTest, DefaultLimitIs256MiB) {
    EXPECT_EQ(256 * 1024 * 1024, Xe_ClassSettings::Get().GetDecompressLimit());
    // A refused value must leave the old limit in force, which the next line checks.
    EXPECT_EQ(-1, Xe_ClassSettings::Get().SetDecompressLimit(-5));
    EXPECT_EQ(256 * 1024 * 1024, Xe_ClassSettings::Get().GetDecompressLimit());
}

TEST_F(CompressTest, EveryDecoderStopsAtTheLimit) {
    const Bytes data(10000, 'q'); // packs small, unpacks large
    Xe_Buffer lzss, zf, gz, out;
    ASSERT_EQ(0, Xe_Compress().Encode(Buf(data), lzss, 1, -1));
    ASSERT_EQ(0, Xe_Compress().Encode(Buf(data), zf, 2, -1));
    ASSERT_EQ(0, Xe_Compress::Deflate(Buf(data), gz, -1));

    // The limit itself is still allowed: 10000 bytes pass at 10000 and fail at 9999.
    SetLimit(10000);
    EXPECT_EQ(0, Xe_Compress().Decode(lzss, out));
    EXPECT_EQ(0, Xe_Compress().Decode(zf, out));
    EXPECT_EQ(0, Xe_Compress::Inflate(gz, out));
    EXPECT_EQ(0, Xe_Compress2().Decode(gz, out));
    EXPECT_EQ(data, Vec(out));

    SetLimit(9999);
    EXPECT_EQ(-1, Xe_Compress().Decode(lzss, out));
    // A decoder may leave part of the output behind when it stops, but not more than the limit.
    EXPECT_LE(out.GetLength(), 9999);
    EXPECT_EQ(-1, Xe_Compress().Decode(zf, out));
    EXPECT_LE(out.GetLength(), 9999);
    EXPECT_EQ(-1, Xe_Compress::Inflate(gz, out));
    EXPECT_EQ(-1, Xe_Compress2().Decode(zf, out));
    EXPECT_EQ(-1, Xe_Compress2().Decode(gz, out));
}

TEST_F(CompressTest, PiecewiseLimitCountsTheWholeStream) {
    const Bytes data(10000, 'q');
    Xe_Buffer packed;
    ASSERT_EQ(0, Xe_Compress2().Encode(Buf(data), packed, 6));
    const Bytes s = Vec(packed);
    SetLimit(6000);
    Xe_Compress2 z;
    Bytes got;
    LONG last = 1;
    // Four input bytes may unpack to less than the limit, so the decoder has to add up its output
    // across calls. The loop goes on while the result is 1 and so stops at the first error.
    for (size_t at = 0; at < s.size() && last == 1; at += 4) {
        Xe_Buffer out;
        last = z.DecodeData(s.data() + at, (int)std::min<size_t>(4, s.size() - at), out);
        const Bytes v = Vec(out);
        got.insert(got.end(), v.begin(), v.end());
    }
    EXPECT_EQ(-1, last);
    // What was handed out before the error must fit the limit as a sum, not just piece by piece.
    EXPECT_LE(got.size(), 6000u);
}

} // namespace
