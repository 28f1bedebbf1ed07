/*
 * Checks the two binary layouts of a variant: Save with Load, which take a code page for texts,
 * and Save2 with Load2, which do not. A value is a two-byte type code followed by its payload,
 * with numbers and counts stored high byte first. Writers append to the buffer and return the new
 * end; readers start at an offset and return the position after the value, or -1. Readers that are
 * given the type as an argument start at the payload. The tests compare exact bytes, round trips,
 * limits of the counts and cut-off input.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_Currency.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_Object.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

// A negative n means up to the end of the buffer. A larger n than the buffer holds is cut off
// silently, so a short result shows up as a mismatch and not as a bad read.
std::string Hex(const Xe_Buffer& b, int from = 0, int n = -1) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    const int end = n < 0 ? b.GetLength() : from + n;
    for (int i = from; i < end && i < b.GetLength(); ++i) {
        if (!out.empty()) out += ' ';
        out += digits[b.GetAt(i) >> 4];
        out += digits[b.GetAt(i) & 15];
    }
    return out;
}

Xe_Buffer Bytes(const std::vector<BYTE>& bytes) {
    Xe_Buffer b;
    b.Set(bytes.data(), (LONG)bytes.size());
    return b;
}

std::string Saved(const Xe_Variant& v, int layout, unsigned cp = 1252) {
    Xe_Buffer b;
    const int end = layout == 1 ? v.Save(b, cp) : v.Save2(b);
    // The buffer starts empty, so the returned end position must equal its length.
    EXPECT_EQ(end, b.GetLength());
    return Hex(b);
}

Xe_Variant Blob(int n) {
    std::vector<unsigned char> bytes((size_t)n);
    // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a byte lost or
    // shifted on the way makes Compare fail.
    for (int i = 0; i < n; ++i) bytes[(size_t)i] = (unsigned char)(i * 7);
    Xe_Variant v;
    v.SetBinary(bytes.data(), n);
    return v;
}

std::u16string Text(const Xe_Variant& v) {
    // The pointer from GetConstStr is used unchecked, so v must hold a text.
    const WCHAR* s = *v.GetConstStr();
    return s ? std::u16string(s) : std::u16string();
}

} // namespace

TEST(VariantIO, WorkedExamples) {
    Xe_Variant empty;
    // Makes a STRING of length 0, which is written with a count of zero ("00 08 00 00"), unlike a
    // null variant, which is its type code alone.
    empty.SetStr(u"", -1);
    // The amount of -1 is -10000, which is FF FF FF FF FF FF D8 F0 in eight bytes.
    struct Case {
        Xe_Variant value;
        int layout;
        const char* bytes;
    } cases[] = {
        {Xe_Variant((LONG)1), 2, "00 03 00 00 00 01"},
        {Xe_Variant(u"AB"), 2, "00 08 00 02 41 42"},
        {empty, 2, "00 08 00 00"},
        {Xe_Variant(), 2, "00 00"},
        {Xe_Variant(u"AB"), 1, "00 08 00 02 41 42"},
        {Xe_Variant((LONG)-2), 1, "00 03 FF FF FF FE"},
        {Xe_Variant(1.0), 1, "00 05 3F F0 00 00 00 00 00 00"},
        {Xe_Variant(Xe_Currency(-1, 0)), 2, "00 06 FF FF FF FF FF FF D8 F0"},
        {Xe_Variant(Xe_DateTime(366.0)), 1, "00 07 40 76 E0 00 00 00 00 00"},
        {Xe_Variant(Xe_VariantList()), 1, "20 00"},
        {Xe_Variant(Xe_VariantList()), 2, "20 00"},
    };
    for (const Case& c : cases) EXPECT_EQ(Saved(c.value, c.layout), c.bytes) << c.bytes;

    Xe_Buffer b;
    Blob(3).Save(b, 1252);
    EXPECT_EQ(Hex(b, 0, 6), "00 0D 00 00 00 03");
    // Needed because writers append: the nine bytes of the first value would otherwise shift both
    // the end position and the bytes checked next.
    b.Empty();
    EXPECT_EQ(Blob(40000).Save2(b), 40006);
    // The second layout marks a four-byte count by its top bit: 40000 is 0x9C40, too large for 15
    // bits, so it is written as 80 00 9C 40.
    EXPECT_EQ(Hex(b, 0, 6), "00 0D 80 00 9C 40");
    Xe_Variant back;
    EXPECT_EQ(back.Load2(b, 0), 40006);
    EXPECT_EQ(back.Compare(Blob(40000)), 0);
}

TEST(VariantIO, NotANumberAndReferencesAreWrittenAsTheirValue) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {inf, -inf, std::nan("")})
        for (int layout : {1, 2}) EXPECT_EQ(Saved(Xe_Variant(x), layout), "00 00");

    Xe_Variant target((LONG)5);
    Xe_Variant ref;
    ref.SetReference(&target);
    Xe_Buffer b;
    ref.Save(b, 0);
    EXPECT_EQ(Hex(b), "00 03 00 00 00 05");
    Xe_Variant back;
    EXPECT_EQ(back.Load(b, 0, 0), 6);
    EXPECT_EQ(back.vt, XE_VAR_INTEGER);
    EXPECT_EQ(back.ToInteger(), 5);

    Xe_Variant noTarget;
    // Reads a reference code, which has no payload: two bytes are used, the third is left alone,
    // and the result has no target. Saving it gives a null value.
    ASSERT_EQ(noTarget.Load(Bytes({0x80, 0x00, 0xAA}), 0, 0), 2);
    EXPECT_EQ(Saved(noTarget, 1), "00 00");
    EXPECT_EQ(Saved(noTarget, 2), "00 00");
}

TEST(VariantIO, EveryKindRoundTrips) {
    Xe_Variant negativeDate;
    negativeDate.SetDate(-1.25);
    const Xe_Variant values[] = {
        Xe_Variant(),
        Xe_Variant((LONG)INT32_MIN),
        Xe_Variant(-0.1),
        Xe_Variant(Xe_Currency(u"-123456789.0123")),
        Xe_Variant(Xe_DateTime(2024, 2, 29, 23, 59, 59)),
        negativeDate,
        Xe_Variant(u"\u00e9t\u00e9 \uac00\u4e2d"),
        Blob(300),
    };
    for (int layout : {1, 2}) {
        for (const Xe_Variant& v : values) {
            Xe_Buffer b;
            b.Set(reinterpret_cast<const BYTE*>("xyz"), 3); // values follow other data
            const int end = layout == 1 ? v.Save(b, 65001) : v.Save2(b);
            // Starts with an unrelated value, so a reader that leaves the variant untouched is
            // noticed.
            Xe_Variant back((LONG)77);
            const int got = layout == 1 ? back.Load(b, 3, 65001) : back.Load2(b, 3);
            EXPECT_EQ(got, end);
            EXPECT_EQ(back.vt, v.vt);
            EXPECT_TRUE(back == v || v.vt == XE_VAR_NULL) << layout << " " << v.vt;
            EXPECT_EQ(back.Compare(v), 0);
            if (v.vt == XE_VAR_DATE) {
                // Checks the stored number itself, in addition to the comparisons above.
                EXPECT_EQ(back.GetDateTime()->GetStoredValue(),
                          v.GetConstDateTime()->GetStoredValue());
            }
        }
    }
    // The first layout's text follows the code page.
    Xe_Buffer b;
    // The count is in encoded bytes, not characters: this one character takes two bytes in code
    // page 949.
    Xe_Variant(u"\uac00").Save(b, 949);
    EXPECT_EQ(Hex(b), "00 08 00 02 B0 A1");
    Xe_Variant back;
    EXPECT_EQ(back.Load(b, 0, 949), 6);
    EXPECT_EQ(Text(back), u"\uac00");
}

TEST(VariantIO, CountWidthBoundary) {
    struct Case {
        int length;
        const char* head;
    } cases[] = {
        {0x7FFF, "00 08 7F FF"},
        {0x8000, "00 08 80 00 80 00"},
    };
    for (const Case& c : cases) {
        Xe_Variant v(Xe_WString(u'a', c.length));
        Xe_Buffer b;
        // 0x7FFF is the largest count that fits in two bytes with the top bit clear; from 0x8000
        // on the count takes four, making the head 2 + 4 = 6 bytes.
        const int headLength = c.length == 0x7FFF ? 4 : 6;
        EXPECT_EQ(v.Save2(b), headLength + c.length);
        EXPECT_EQ(Hex(b, 0, headLength), c.head);
        Xe_Variant back;
        EXPECT_EQ(back.Load2(b, 0), headLength + c.length);
        EXPECT_EQ(back.GetStr()->GetLength(), c.length);
        // The typed reader takes the same counts.
        EXPECT_EQ(back.Load2(XE_VAR_STRING, b, 2), headLength + c.length);
        EXPECT_EQ(back.GetStr()->GetLength(), c.length);
    }
}

// The first layout's u16 count cannot hold a longer text: the value is refused and
// nothing is written, so a reader never misreads what follows.
TEST(VariantIO, FirstLayoutRefusesTextBeyondItsCount) {
    Xe_Buffer b;
    b.Set(reinterpret_cast<const BYTE*>("ab"), 2);
    EXPECT_EQ(Xe_Variant(Xe_WString(u'x', 0x10000)).Save(b, 1252), -1);
    EXPECT_EQ(Hex(b), "61 62");
    // Two bytes per character in a double-byte code page.
    EXPECT_EQ(Xe_Variant(Xe_WString(u'\uac00', 0x8000)).Save(b, 949), -1);
    EXPECT_EQ(b.GetLength(), 2);
    EXPECT_EQ(Xe_Variant(Xe_WString(u'x', 0xFFFF)).Save(b, 1252), 2 + 4 + 0xFFFF);
    Xe_Variant back;
    EXPECT_EQ(back.Load(b, 2, 1252), 2 + 4 + 0xFFFF);
    EXPECT_EQ(back.GetStr()->GetLength(), 0xFFFF);
    // A BLOB's count has 32 bits.
    Xe_Buffer blob;
    EXPECT_EQ(Blob(0x10001).Save(blob, 0), 6 + 0x10001);
    EXPECT_EQ(Hex(blob, 0, 6), "00 0D 00 01 00 01");
    EXPECT_EQ(back.Load(blob, 0, 0), 6 + 0x10001);
    EXPECT_EQ(back.Compare(Blob(0x10001)), 0);
}

// Every prefix of a value is refused with -1 by the reader of its layout.
TEST(VariantIO, TruncatedInputIsRefused) {
    const Xe_Variant values[] = {
        Xe_Variant((LONG)1),
        Xe_Variant(2.5),
        Xe_Variant(Xe_Currency(1.5)),
        Xe_Variant(Xe_DateTime(1.0)),
        Xe_Variant(u"text"),
        Blob(5),
        Blob(0x8001),
        Xe_Variant(Xe_WString(u'q', 0x8000)),
    };
    for (int layout : {1, 2}) {
        for (const Xe_Variant& v : values) {
            Xe_Buffer full;
            layout == 1 ? v.Save(full, 1252) : v.Save2(full);
            for (int n = 0; n < full.GetLength(); ++n) {
                // Lengths up to 12 cover the type code, the count and the first payload bytes; the
                // last two cover a body that is one or two bytes short.
                if (n > 12 && n < full.GetLength() - 2) continue; // the middle of long bodies
                Xe_Buffer cut;
                cut.Set(full.GetPtr(0), n);
                Xe_Variant back;
                EXPECT_EQ(layout == 1 ? back.Load(cut, 0, 1252) : back.Load2(cut, 0), -1)
                    << "layout " << layout << " type " << v.vt << " length " << n;
                // The typed readers see the payload alone.
                if (n < 2) continue;
                const short type = (short)v.vt;
                EXPECT_EQ(layout == 1 ? back.Load(type, cut, 2, 1252) : back.Load2(type, cut, 2),
                          -1)
                    << "typed layout " << layout << " type " << v.vt << " length " << n;
            }
        }
    }
}

TEST(VariantIO, ReaderEdges) {
    Xe_Variant v;
    EXPECT_EQ(v.Load(Bytes({0x00, 0x08}), 0, 0), -1);
    // The type code is taken before the missing count is noticed, so a failed read can still
    // change the variant.
    EXPECT_EQ(v.vt, XE_VAR_STRING);
    EXPECT_EQ(v.Load(Bytes({0x00, 0x00}), 0, 0), 2);
    EXPECT_EQ(v.Load2(Bytes({0x00, 0x00}), 0), 2);
    EXPECT_EQ(v.Load(Bytes({0x00, 0x00}), -1, 0), -1);
    EXPECT_EQ(v.Load(Bytes({0x00, 0x00}), 2, 0), -1);
    EXPECT_EQ(v.Load2(Bytes({}), 0), -1);

    // A negative first-layout BLOB count.
    EXPECT_EQ(v.Load(Bytes({0x00, 0x0D, 0x80, 0x00, 0x00, 0x00, 0x01}), 0, 0), -1);
    // A DECIMAL read as infinite becomes null; the typed reader keeps it.
    const std::vector<BYTE> inf = {0x7F, 0xF0, 0, 0, 0, 0, 0, 0};
    std::vector<BYTE> tagged = {0x00, 0x05};
    tagged.insert(tagged.end(), inf.begin(), inf.end());
    // Two bytes of type code and eight of number are used up, even though the value is then
    // dropped for null.
    EXPECT_EQ(v.Load(Bytes(tagged), 0, 0), 10);
    EXPECT_EQ(v.vt, XE_VAR_NULL);
    EXPECT_EQ(v.Load(XE_VAR_DECIMAL, Bytes(inf), 0, 0), 8);
    EXPECT_EQ(v.vt, XE_VAR_DECIMAL);
    EXPECT_TRUE(std::isinf(v.ToDouble()));

    // Codes without payload; ARRAY and object come back usable and empty.
    // Written as their code alone, they are read back at the end of a buffer too.
    for (const Xe_Variant& value : {Xe_Variant(Xe_VariantList()), Xe_Variant(Xe_ObjectHolder())}) {
        Xe_Buffer alone;
        EXPECT_EQ(value.Save(alone, 0), 2);
        EXPECT_EQ(v.Load(alone, 0, 0), 2);
        EXPECT_EQ(v.vt, value.vt);
        EXPECT_EQ(v.Load2(alone, 0), 2);
        EXPECT_EQ(v.vt, value.vt);
    }
    EXPECT_EQ(v.Load(Bytes({0x20, 0x00, 0xFF}), 0, 0), 2);
    ASSERT_EQ(v.vt, XE_VAR_ARRAY);
    EXPECT_EQ(v.GetArray()->Count(), 0);
    EXPECT_EQ(v.GetArray()->Add(Xe_Variant((LONG)1)), 0);
    EXPECT_EQ(v.Load2(Bytes({0x40, 0x00, 0xFF}), 0), 2);
    EXPECT_EQ(v.vt, XE_VAR_OBJECT);
    EXPECT_EQ(v.ToString().GetLength(), 0);
    // A code without a known payload is kept as the type, takes two bytes and has an empty text.
    EXPECT_EQ(v.Load(Bytes({0x12, 0x34, 0xFF}), 0, 0), 2);
    EXPECT_EQ(v.vt, 0x1234);
    EXPECT_EQ(v.ToString().GetLength(), 0);
    // Nothing follows the type for an ARRAY, so the position returned is the one passed in. The
    // start must still lie inside the buffer: offset 1 of a single byte is refused below, even for
    // null.
    EXPECT_EQ(v.Load(XE_VAR_ARRAY, Bytes({0xFF}), 0, 0), 0);
    EXPECT_EQ(v.vt, XE_VAR_ARRAY);
    EXPECT_EQ(v.Load(XE_VAR_NULL, Bytes({0xFF}), 1, 0), -1);

    // Empty texts: null from the typed first layout, STRING elsewhere.
    EXPECT_EQ(v.Load(XE_VAR_STRING, Bytes({0x00, 0x00}), 0, 0), 2);
    EXPECT_EQ(v.vt, XE_VAR_NULL);
    // The count promises five bytes and one follows. After this failure the variant is null,
    // whereas the same bytes leave a STRING in the second layout.
    EXPECT_EQ(v.Load(XE_VAR_STRING, Bytes({0x00, 0x05, 0x41}), 0, 0), -1);
    EXPECT_EQ(v.vt, XE_VAR_NULL);
    EXPECT_EQ(v.Load2(XE_VAR_STRING, Bytes({0x00, 0x00}), 0), 2);
    EXPECT_EQ(v.vt, XE_VAR_STRING);
    EXPECT_EQ(v.Load(Bytes({0x00, 0x08, 0x00, 0x00}), 0, 0), 4);
    EXPECT_EQ(v.vt, XE_VAR_STRING);
    EXPECT_EQ(v.Load2(XE_VAR_STRING, Bytes({0x00, 0x05, 0x41}), 0), -1);
    EXPECT_EQ(v.vt, XE_VAR_STRING);

    // Typed payloads.
    EXPECT_EQ(v.Load(XE_VAR_INTEGER, Bytes({0, 0, 1, 0}), 0, 0), 4);
    EXPECT_EQ(v.ToInteger(), 256);
    EXPECT_EQ(v.Load(XE_VAR_BLOB, Bytes({0, 0, 0, 2, 7, 8}), 0, 0), 6);
    EXPECT_EQ(v.GetBinary()->GetLength(), 2);
    // The top bit only tells the width of the count, so a small count in the wide form is
    // accepted: 80 00 00 01 means one byte, and 4 + 1 = 5 are read.
    EXPECT_EQ(v.Load2(XE_VAR_BLOB, Bytes({0x80, 0, 0, 1, 7}), 0), 5);
    EXPECT_EQ(v.GetBinary()->GetLength(), 1);
}
