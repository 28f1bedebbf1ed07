// GUID text, BSTR and the OLE DATE.
#include "com_test_util.h"

#include <cmath>

using namespace comtest;

namespace {

// Checks three value formats of the COM layer: GUID text, length-prefixed BSTR strings and the OLE
// DATE day count. Each test calls the API directly with literal inputs and compares exact results,
// including what refused inputs return. The string test takes the live BSTR count first and
// compares it again at the end, so a string left unfreed fails it. The date test sends one table
// through both conversions, so each row pins both directions.
TEST(ComGuid, ParsesAndFormatsRegistryText) {
    const GUID dispatch = IID_IDispatch;
    OLECHAR buf[39];
    ASSERT_EQ(39, StringFromGUID2(dispatch, buf, 39));
    EXPECT_EQ(std::u16string(u"{00020400-0000-0000-C000-000000000046}"), buf);
    // The text is 38 characters and the terminating null makes 39, so a buffer of 38 is too small
    // and the call returns 0.
    EXPECT_EQ(0, StringFromGUID2(dispatch, buf, 38));

    GUID g;
    ASSERT_EQ(S_OK, IIDFromString(u"{1562e529-A5B3-4624-9291-f8a339c94a72}", &g));
    EXPECT_EQ(0x1562E529u, g.Data1);
    EXPECT_EQ(0xA5B3, g.Data2);
    EXPECT_EQ(0x4624, g.Data3);
    EXPECT_EQ(0x92, g.Data4[0]);
    EXPECT_EQ(0x72, g.Data4[7]);
    LPOLESTR text = nullptr;
    ASSERT_EQ(S_OK, StringFromCLSID(g, &text));
    EXPECT_EQ(std::u16string(u"{1562E529-A5B3-4624-9291-F8A339C94A72}"), text);
    CoTaskMemFree(text);

    const char16_t* bad[] = {u"1562E529-A5B3-4624-9291-F8A339C94A72",
                             u"{1562E529-A5B3-4624-9291-F8A339C94A7}",
                             u"{1562E529-A5B3-4624-9291-F8A339C94A72",
                             u"{1562E529-A5B3-4624-9291-F8A339C94A72}x",
                             u"{1562E529+A5B3-4624-9291-F8A339C94A72}",
                             u"{G562E529-A5B3-4624-9291-F8A339C94A72}"};
    for (const char16_t* t : bad) {
        // On the first pass g still holds the GUID parsed above, so the null check shows that a
        // failed parse clears the output rather than leaving the old value.
        EXPECT_EQ(CO_E_IIDSTRING, IIDFromString(t, &g));
        EXPECT_TRUE(IsEqualGUID(g, GUID_NULL));
    }
    // A class identifier may also be given as a ProgID; an unknown one fails.
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(u"No.Such.Class", &g));
    EXPECT_EQ(S_OK, CLSIDFromString(nullptr, &g));
    EXPECT_TRUE(IsEqualGUID(g, CLSID_NULL));

    GUID a, b;
    ASSERT_EQ(S_OK, CoCreateGuid(&a));
    ASSERT_EQ(S_OK, CoCreateGuid(&b));
    EXPECT_FALSE(IsEqualGUID(a, b));
    // The top four bits of Data3 hold the GUID version; 4 marks a randomly generated one.
    EXPECT_EQ(0x4000, a.Data3 & 0xF000);
}

TEST(ComBstr, KeepsLengthEmbeddedZerosAndReallocates) {
    const int64_t live = xeport::LiveBstrCount();
    const char16_t withZero[] = {u'a', 0, u'b'};
    // The length is passed explicitly because a scan for the terminator would stop at the zero in
    // the middle.
    BSTR s = SysAllocStringLen(withZero, 3);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(3u, SysStringLen(s));
    EXPECT_EQ(6u, SysStringByteLen(s));
    EXPECT_EQ(0, s[3]);
    EXPECT_EQ(live + 1, xeport::LiveBstrCount());

    // Reallocating from a part of itself copies before freeing.
    ASSERT_TRUE(SysReAllocStringLen(&s, s + 2, 1));
    EXPECT_EQ(u"b", Text(s));
    ASSERT_TRUE(SysReAllocString(&s, u"longer text"));
    EXPECT_EQ(u"longer text", Text(s));
    SysFreeString(s);

    BSTR bytes = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(3u, SysStringByteLen(bytes));
    // Three bytes hold only one whole 16-bit unit, so 3 / 2 gives 1 while the byte length stays
    // odd.
    EXPECT_EQ(1u, SysStringLen(bytes));
    SysFreeString(bytes);

    EXPECT_EQ(nullptr, SysAllocString(nullptr));
    EXPECT_EQ(0u, SysStringLen(nullptr));
    SysFreeString(nullptr);
    BSTR empty = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(4u, SysStringLen(empty));
    SysFreeString(empty);
    EXPECT_EQ(live, xeport::LiveBstrCount());
}

TEST(ComDate, CountsDaysFrom18991230WithAbsoluteTimeOfDay) {
    struct Case {
        double date;
        WORD y, mo, d, h, mi, s;
    } cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0},
        {1.0, 1899, 12, 31, 0, 0, 0},
        {2.5, 1900, 1, 1, 12, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0}, // the fraction is the time, also below 0
        {36526.75, 2000, 1, 1, 18, 0, 0},
        {60.0, 1900, 2, 28, 0, 0, 0},
        {61.0, 1900, 3, 1, 0, 0, 0}, // no 1900-02-29
        {-657434.0, 100, 1, 1, 0, 0, 0},
        {2958465.0, 9999, 12, 31, 0, 0, 0},
    };
    // Day 2 is 1900-01-01, so 28 February is 2 + 58 = 60 and 1 March follows at 61.
    for (const Case& c : cases) {
        SYSTEMTIME st{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &st)) << c.date;
        EXPECT_EQ(c.y, st.wYear) << c.date;
        EXPECT_EQ(c.mo, st.wMonth) << c.date;
        EXPECT_EQ(c.d, st.wDay) << c.date;
        EXPECT_EQ(c.h, st.wHour) << c.date;
        EXPECT_EQ(c.mi, st.wMinute) << c.date;
        EXPECT_EQ(c.s, st.wSecond) << c.date;
        double back = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&st, &back));
        EXPECT_DOUBLE_EQ(c.date, back);
    }
    SYSTEMTIME st{};
    ASSERT_TRUE(VariantTimeToSystemTime(0.0, &st));
    EXPECT_EQ(6, st.wDayOfWeek); // 1899-12-30 was a Saturday
    // Half a second rounds up to the next second.
    ASSERT_TRUE(VariantTimeToSystemTime(0.5 / 86400.0 + 1e-9, &st));
    EXPECT_EQ(1, st.wSecond);
    EXPECT_FALSE(VariantTimeToSystemTime(-657436.0, &st));
    EXPECT_FALSE(VariantTimeToSystemTime(NAN, &st));
    // The third field is the weekday, so the day of the month is the fourth value, 30.
    SYSTEMTIME feb30{2001, 2, 0, 30, 0, 0, 0, 0};
    double d;
    EXPECT_FALSE(SystemTimeToVariantTime(&feb30, &d));
}

} // namespace
