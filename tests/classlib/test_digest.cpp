/*
 * Checks the MD5 and SHA-1 classes against known hex digests and against each other's call forms.
 * HexOf turns the one-call Digest into text for the vector tests, and the one-call result then
 * serves as the reference for the Init, Update, Digest sequence. The remaining tests pin down text
 * input, ranges, single bytes, equality, and what a context does once its digest has been taken.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_Digest.h"
#include "xe_temp_dir.h"

namespace {

// The pointer borrows the string's storage, so it must not outlive s. A temporary argument lasts
// until the end of the full expression, which covers the Digest call it is passed to.
const BYTE* Bytes(const std::string& s) {
    return reinterpret_cast<const BYTE*>(s.data());
}

template <class D>
std::string HexOf(const std::string& s) {
    Xe_WString hex;
    D::Digest(hex, Bytes(s), 0, (int)s.size());
    return XeUtf8(hex);
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The 62-byte input leaves no room in its 64-byte block for the padding byte and the 8-byte
// length, so padding spills into a second block. The 80-byte input crosses a block by its data
// alone.
TEST(Digest, Md5Rfc1321Vectors) {
    const struct {
        std::string in;
        const char* hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {Repeat("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.hex, HexOf<Xe_MD5Digest>(c.in)) << c.in;
}

// 56 bytes plus 9 bytes of padding and length make 65, one more than a block. The 1,000,000 and
// 640 byte inputs are exact multiples of 64 (15625 and 10 blocks), so their padding fills a block
// of its own.
TEST(Digest, Sha1Fips180Vectors) {
    const struct {
        std::string in;
        const char* hex;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {Repeat("01234567", 80), "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hex, HexOf<Xe_SHA1Digest>(c.in)) << c.in.substr(0, 60);
}

// Pieces of every size (crossing the 64-byte blocks at every offset) give the one-call
// digest; a copy taken midway finishes on its own.
template <class D>
void CheckIncremental() {
    std::string msg;
    // Since 7 is odd, the byte values repeat only after 256 steps, so a skipped or misplaced piece
    // changes the message. The 300 bytes are four blocks and 44 bytes over.
    for (int i = 0; i < 300; ++i) msg += (char)(i * 7 + 3);
    BYTE whole[D::kDigestLength];
    D::Digest(whole, Bytes(msg), 0, (int)msg.size());
    for (int piece = 1; piece <= 70; ++piece) {
        D d;
        d.Init();
        // The last piece is trimmed to what remains: with piece 70 the updates are 70, 70, 70, 70
        // and 20 bytes.
        for (int at = 0; at < (int)msg.size(); at += piece)
            d.Update(Bytes(msg), at, std::min(piece, (int)msg.size() - at));
        BYTE got[D::kDigestLength];
        d.Digest(got);
        EXPECT_EQ(1, D::IsEqual(whole, got)) << piece;
    }
    D a;
    a.Init();
    a.Update(Bytes(msg), 0, 100);
    // At 100 bytes the context is one block and 36 bytes in, so the copy must carry the unfinished
    // block as well as the running state.
    D fork(a);
    a.Update(Bytes(msg), 100, 200);
    fork.Update(Bytes(msg), 100, 200);
    D assigned;
    // No Init is called on the target: assignment alone has to supply the complete state, here
    // with all 300 bytes already fed.
    assigned = fork;
    BYTE x[D::kDigestLength], y[D::kDigestLength], z[D::kDigestLength];
    a.Digest(x);
    fork.Digest(y);
    assigned.Digest(z);
    EXPECT_EQ(1, D::IsEqual(whole, x));
    EXPECT_EQ(1, D::IsEqual(whole, y));
    EXPECT_EQ(1, D::IsEqual(whole, z));
    // Byte by byte as well.
    D b;
    b.Init();
    for (char ch : msg) b.Update((BYTE)ch);
    b.Digest(x);
    EXPECT_EQ(1, D::IsEqual(whole, x));
}

TEST(Digest, IncrementalEqualsOneCall) {
    CheckIncremental<Xe_MD5Digest>();
    CheckIncremental<Xe_SHA1Digest>();
}

TEST(Digest, TextHashesUtf16LittleEndian) {
    // "ab" and the euro sign.
    Xe_Buffer fromText, fromBytes;
    Xe_MD5Digest::Digest(fromText, Xe_WString(u"ab\u20AC"));
    // The explicit length 6 is needed because the literal contains zero bytes, at which a plain C
    // string would end. The euro sign U+20AC is stored low byte first, as AC 20.
    Xe_MD5Digest::Digest(fromBytes, Bytes(std::string("a\0b\0\xAC\x20", 6)), 0, 6);
    EXPECT_EQ(1, Xe_MD5Digest::IsEqual(fromText, fromBytes));
    Xe_SHA1Digest::Digest(fromText, Xe_WString(u"ab\u20AC"));
    Xe_SHA1Digest::Digest(fromBytes, Bytes(std::string("a\0b\0\xAC\x20", 6)), 0, 6);
    EXPECT_EQ(1, Xe_SHA1Digest::IsEqual(fromText, fromBytes));
    // The buffer held a 16-byte MD5 digest before, so this also shows that Digest resizes its
    // target.
    EXPECT_EQ(20, fromText.GetLength());
    // Empty text hashes nothing.
    Xe_SHA1Digest::Digest(fromText, Xe_WString());
    Xe_Buffer empty;
    Xe_SHA1Digest::Digest(empty, nullptr, 0, 0);
    EXPECT_EQ(1, Xe_SHA1Digest::IsEqual(fromText, empty));
}

TEST(Digest, BufferRanges) {
    const std::string s = "0123456789";
    const Xe_Buffer buf(Bytes(s), 10);
    // With a buffer, a negative length means up to the end and an excess is cut: {8, 100} hashes
    // two bytes. A negative start becomes 0 without shortening the length, so {-3, 4} hashes four
    // bytes, not one.
    const struct {
        int start, length;
        std::string hashed;
    } cases[] = {
        {2, -1, "23456789"}, {-3, -1, s},       {-3, 4, "0123"}, {0, 10, s},
        {4, 3, "456"},       {8, 100, "89"},    {10, 5, ""},     {0, 0, ""},
    };
    for (const auto& c : cases) {
        Xe_WString viaBuffer;
        Xe_MD5Digest::Digest(viaBuffer, buf, c.start, c.length);
        EXPECT_EQ(HexOf<Xe_MD5Digest>(c.hashed), XeUtf8(viaBuffer)) << c.start << "," << c.length;
        Xe_SHA1Digest::Digest(viaBuffer, buf, c.start, c.length);
        EXPECT_EQ(HexOf<Xe_SHA1Digest>(c.hashed), XeUtf8(viaBuffer)) << c.start << "," << c.length;
    }
    // Byte ranges: a negative start counts as 0, a negative length hashes nothing.
    Xe_WString hex;
    Xe_MD5Digest::Digest(hex, Bytes(s), -4, 3);
    EXPECT_EQ(HexOf<Xe_MD5Digest>("012"), XeUtf8(hex));
    Xe_MD5Digest::Digest(hex, Bytes(s), 0, -1);
    EXPECT_EQ(HexOf<Xe_MD5Digest>(""), XeUtf8(hex));
}

TEST(Digest, SingleByteForms) {
    // Sized for SHA-1; the MD5 calls use just the first 16 bytes.
    BYTE raw[20];
    Xe_Buffer buf;
    Xe_WString hex;
    Xe_MD5Digest::Digest(raw, (BYTE)'a');
    Xe_MD5Digest::Digest(buf, (BYTE)'a');
    Xe_MD5Digest::Digest(hex, (BYTE)'a');
    EXPECT_EQ("0cc175b9c0f1b6a831c399e269772661", XeUtf8(hex));
    EXPECT_EQ(16, buf.GetLength());
    EXPECT_EQ(1, Xe_MD5Digest::IsEqual(raw, buf.GetPtr(0)));
    Xe_SHA1Digest::Digest(hex, (BYTE)'a');
    EXPECT_EQ("86f7e437faa5a7fce15d1ddcb9eaeaea377667b8", XeUtf8(hex));
    Xe_SHA1Digest::Digest(buf, (BYTE)'a');
    Xe_SHA1Digest::Digest(raw, (BYTE)'a');
    EXPECT_EQ(1, Xe_SHA1Digest::IsEqual(raw, buf.GetPtr(0)));
}

// IsEqual is equality of all n bytes, not "a's bits are a subset of b's".
TEST(Digest, IsEqualIsExact) {
    BYTE a[20] = {}, b[20] = {};
    for (int i = 0; i < 20; ++i) a[i] = b[i] = (BYTE)(i * 13);
    EXPECT_EQ(1, Xe_SHA1Digest::IsEqual(a, b));
    // The sole difference is the top bit of the last byte (247 becomes 119), which a comparison
    // stopping early would miss.
    b[19] ^= 0x80;
    EXPECT_EQ(0, Xe_SHA1Digest::IsEqual(a, b));
    BYTE sub[16] = {}, super[16];
    for (int i = 0; i < 16; ++i) super[i] = 0xFF;
    // Both orders are tried because a subset test such as (a & b) == a would accept the zeros
    // against the ones, but not the reverse.
    EXPECT_EQ(0, Xe_MD5Digest::IsEqual(sub, super));
    EXPECT_EQ(0, Xe_MD5Digest::IsEqual(super, sub));
    // Only the first n bytes count; a buffer shorter than n is never equal.
    Xe_Buffer x(a, 20), y(a, 20), shortBuf(a, 15);
    // Index 17 lies beyond MD5's 16 bytes but within SHA-1's 20, so the same pair is equal for one
    // class and different for the other.
    y.SetAt(17, 0);
    EXPECT_EQ(1, Xe_MD5Digest::IsEqual(x, y));
    EXPECT_EQ(0, Xe_SHA1Digest::IsEqual(x, y));
    EXPECT_EQ(0, Xe_MD5Digest::IsEqual(x, shortBuf));
}

TEST(Digest, AfterDigest) {
    const std::string s = "abc";
    // MD5 clears its context: the next message needs Init.
    Xe_MD5Digest m;
    m.Init();
    m.Update(Bytes(s), 0, 3);
    Xe_Buffer first, second;
    m.Digest(first);
    m.Init();
    m.Update(Bytes(s), 0, 3);
    m.Digest(second);
    EXPECT_EQ(1, Xe_MD5Digest::IsEqual(first, second));
    // SHA-1 repeats its digest and ignores input until Init.
    Xe_SHA1Digest h;
    h.Init();
    h.Update(Bytes(s), 0, 3);
    h.Digest(first);
    h.Update(Bytes(s), 0, 3);
    h.Digest(second);
    EXPECT_EQ(1, Xe_SHA1Digest::IsEqual(first, second));
    h.Init();
    // Hashing "ab" instead of "abc" shows that Init reopens the context: had it stayed closed, the
    // old digest would come back and the two would still be equal.
    h.Update(Bytes(s), 0, 2);
    h.Digest(second);
    EXPECT_EQ(0, Xe_SHA1Digest::IsEqual(first, second));
}

} // namespace
