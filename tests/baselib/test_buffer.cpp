// The byte buffer: copy-on-write editing and the Base64 encoder and decoder.
#include <string>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_CodePage.h"

namespace {

std::string Bytes(const Xe_Buffer& b) {
    const char* p = b;
    return p ? std::string(p, (size_t)b.GetLength()) : std::string();
}

Xe_Buffer Make(const std::string& s) {
    return Xe_Buffer(reinterpret_cast<const BYTE*>(s.data()), (LONG)s.size());
}

std::string Decode(const std::string& text, LONG length = -2) {
    Xe_Buffer b = Make("old contents");
    b.DecodeBase64(text.c_str(), length == -2 ? (LONG)text.size() : length);
    return Bytes(b);
}

std::string Encode(const std::string& bytes) {
    const Xe_AString s = Make(bytes).EncodeBase64();
    const char* p = s;
    return p ? std::string(p, (size_t)s.GetLength()) : std::string();
}

int Compare(const Xe_Buffer& a, const Xe_Buffer& b) {
    return Xe_Buffer::_XeBufferHandler._CompareItem(&a, &b);
}

} // namespace

TEST(Base64, Rfc4648VectorsBothWays) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
    }
    // Every byte value, and the two characters past the letters and digits.
    std::string all;
    for (int i = 0; i < 256; ++i) all += (char)i;
    EXPECT_EQ(Decode(Encode(all)), all);
    EXPECT_EQ(Encode("\xFB\xFF"), "+/8=");
    EXPECT_TRUE(Xe_Buffer().EncodeBase64().IsEmpty());
}

TEST(Base64, DecoderSkipsForeignCharactersAndMissingPadding) {
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"Zm9v\r\nYmFy", "foobar"},     // line break between groups
        {"  \t\r\nZm9vYmFy", "foobar"}, // leading blanks
        {"Zm 9v Ym Fy\n", "foobar"},    // blanks inside groups and behind
        {"Zg=", "f"},                   // short padding
        {"Zg", "f"},                    // no padding: two characters give one byte
        {"Zm8", "fo"},                  // three give two
        {"Z", ""},                      // one alone gives nothing
        {"Zm9vY", "foo"},               // a leftover single character adds nothing
        {"Zm9vYg", "foob"},             // two leftover characters
        {"Zm9vYmE", "fooba"},           // three leftover characters
        {"Z=m=9=v", "foo"},             // padding anywhere is skipped
        {"====", ""},
        {"*!~", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.text), c.bytes) << c.text;

    // No Base64 characters: a buffer of length 0 remains; null or length 0 empties.
    Xe_Buffer b = Make("x");
    b.DecodeBase64("== \n", -1);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetLength(), 0);
    b.DecodeBase64(nullptr, 5);
    EXPECT_EQ((const BYTE*)b, nullptr);
}

TEST(Base64, DecoderStaysWithinTheLength) {
    // The given length counts from after the leading blanks; a zero byte ends it.
    EXPECT_EQ(Decode("  Zm9vYmFy", 6), "foob");
    EXPECT_EQ(Decode("  Zm9vYmFy", 8), "foobar");
    EXPECT_EQ(Decode("  Zm9vYmFy", 30), "foobar"); // the terminator comes first
    // A body after a line break, given with the body's own length, keeps its end.
    const std::string body = Encode("seventeen bytes!!");
    ASSERT_EQ(body.size(), 24u);
    EXPECT_EQ(Decode("\r\n" + body, (LONG)body.size()), "seventeen bytes!!");
    EXPECT_EQ(Decode(std::string("Zm9v\0YmFy", 9), 9), "foo");
    EXPECT_EQ(Decode("Zm9vYmFy", -1), "foobar");
    // The text may be the buffer's own bytes.
    Xe_Buffer b = Make("Zm9vYmFy");
    b.DecodeBase64(b, b.GetLength());
    EXPECT_EQ(Bytes(b), "foobar");
    // ... and its end bounds the count, blanks or not.
    Xe_Buffer c = Make("\r\nZm9vYmFy");
    c.DecodeBase64(c, c.GetLength());
    EXPECT_EQ(Bytes(c), "foobar");
}

TEST(Buffer, DeleteInsertAndAppendAtTheEdges) {
    Xe_Buffer b = Make("abcde");
    EXPECT_EQ(b.Delete(7, 1), -2);
    EXPECT_EQ(b.Delete(3, 0), 0);
    EXPECT_EQ(Bytes(b), "abcde");
    EXPECT_EQ(b.Delete(3, 10), 2);
    EXPECT_EQ(Bytes(b), "abc");
    EXPECT_EQ(b.GetPtr(0)[3], 0) << "terminator behind the data";
    EXPECT_EQ(b.Delete(-4, 1), 1);
    EXPECT_EQ(Bytes(b), "bc");
    EXPECT_EQ(Xe_Buffer().Delete(0, 1), 0);

    b.Insert(100, reinterpret_cast<const BYTE*>("XY"), 2);
    EXPECT_EQ(Bytes(b), "bcXY");
    b.Insert(-3, reinterpret_cast<const BYTE*>("<"), 1);
    b.Insert(1, reinterpret_cast<const BYTE*>("12"), 2);
    EXPECT_EQ(Bytes(b), "<12bcXY");
    b.Insert(0, nullptr, 0);
    EXPECT_EQ(Bytes(b), "<12bcXY");

    b.AppendStr((const char*)nullptr);
    b.AppendStr("!");
    EXPECT_EQ(Bytes(b), "<12bcXY!");
    // Appending or inserting a buffer's own bytes.
    b.Append(b, b.GetLength());
    EXPECT_EQ(Bytes(b), "<12bcXY!<12bcXY!");
    b.Insert(1, b.GetPtr(0), 3);
    EXPECT_EQ(Bytes(b), "<<1212bcXY!<12bcXY!");
    b.Set(b.GetPtr(2), 4);
    EXPECT_EQ(Bytes(b), "1212");

    // Zero bytes are data.
    Xe_Buffer z(reinterpret_cast<const BYTE*>("a\0b"), 3);
    EXPECT_EQ(z.GetLength(), 3);
    EXPECT_EQ(z.GetAt(2), 'b');
    EXPECT_EQ(z.GetAt(3), 0);
    EXPECT_EQ(z.GetAt(-1), 0);
    EXPECT_TRUE(Xe_Buffer(nullptr, 0).IsEmpty());
}

TEST(Buffer, WritersCopyASharedBuffer) {
    Xe_Buffer a = Make("hello");
    Xe_Buffer b(a);
    EXPECT_EQ((const BYTE*)a, (const BYTE*)b);
    b.SetAt(0, 'J');
    b.SetAt(9, 'x');
    EXPECT_EQ(Bytes(a), "hello");
    EXPECT_EQ(Bytes(b), "Jello");

    b = a;
    EXPECT_EQ(b.Delete(0, 1), 1);
    EXPECT_EQ(Bytes(a), "hello");
    b = a;
    b.Append(reinterpret_cast<const BYTE*>("!"), 1);
    EXPECT_EQ(Bytes(a), "hello");
    EXPECT_EQ(Bytes(b), "hello!");

    // GetSafeBuffer(0): a shared buffer leaves the handle empty, an exclusive one
    // keeps its buffer with length 0.
    b = a;
    EXPECT_EQ(b.GetSafeBuffer(0), nullptr);
    EXPECT_EQ((const BYTE*)b, nullptr);
    EXPECT_EQ(Bytes(a), "hello");
    const BYTE* data = a;
    EXPECT_EQ(a.GetSafeBuffer(0), data);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_GE(a.GetAllocLength(), 5);
}

TEST(Buffer, SizeWithinTheCapacity) {
    Xe_Buffer b = Make("abcdef");
    const LONG capacity = b.GetAllocLength();
    EXPECT_EQ(capacity, 16);
    EXPECT_EQ(b.SetSize(2), 2);
    EXPECT_EQ(b.SetSize(capacity + 1), 2) << "beyond the capacity nothing changes";
    EXPECT_EQ(b.SetSize(6), 6);
    EXPECT_EQ(Bytes(b), "abcdef") << "bytes untouched";
    EXPECT_EQ(Xe_Buffer().SetSize(3), 0);

    EXPECT_EQ(b.AddSize(4), 10);
    EXPECT_EQ(Bytes(b).substr(0, 6), "abcdef");
    Xe_Buffer big;
    EXPECT_EQ(big.AddSize(9000), 9000);
    EXPECT_EQ(big.GetAllocLength(), 32768);
}

TEST(Buffer, AppendsWideTextInACodePage) {
    Xe_Buffer b;
    b.AppendStr(u"\uAC00A", -1, 949);
    EXPECT_EQ(Bytes(b), "\xB0\xA1"
                        "A");
    b.AppendStr(u"xyz", 2, 65001);
    EXPECT_EQ(Bytes(b), "\xB0\xA1"
                        "Axy");
    b.AppendStr((const WCHAR*)nullptr, -1, 0);
    EXPECT_EQ(b.GetLength(), 5);
}

TEST(Buffer, HandlerOrdersBytesUnsignedShorterFirst) {
    const Xe_Buffer empty, zeroLength = [] {
        Xe_Buffer b = Make("x");
        b.SetSize(0);
        return b;
    }();
    EXPECT_EQ(Compare(empty, zeroLength), 0);
    EXPECT_EQ(Compare(empty, Make("a")), -1);
    EXPECT_EQ(Compare(Make("a"), empty), 1);
    EXPECT_EQ(Compare(Make("ab"), Make("abc")), -1);
    EXPECT_EQ(Compare(Make("abd"), Make("abc")), 1);
    EXPECT_EQ(Compare(Make("\x80"), Make("\x7F")), 1) << "bytes are unsigned";
    EXPECT_EQ(Compare(Make(std::string("a\0b", 3)), Make(std::string("a\0b", 3))), 0);
    EXPECT_EQ(Compare(Make(std::string("a\0b", 3)), Make(std::string("a\0c", 3))), -1);
}
