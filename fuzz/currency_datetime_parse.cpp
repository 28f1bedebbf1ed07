// Amount and date texts and date patterns on arbitrary input. The first byte picks
// the LCID of the tables; the next eight bytes give broken-down parts for the
// pattern formatter; the rest is UTF-16 text, read as an amount, as digits of a
// date-time, as a FormatString pattern, as a strftime-style pattern and as the
// value and patterns of the layer's currency, date and time formats. Results are
// checked for their range and form.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xeport/locale.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_Currency.h"
#include "XeClassLib/Xe_DateTime.h"

namespace {

void Fail(int line) {
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

#define Expect(ok) ((ok) ? (void)0 : Fail(__LINE__))

const unsigned kLcids[] = {1033, 1042, 1041, 2052, 1028, 1031, 1036,
                           1040, 1034, 1046, 1049, 2057, 3076, 9999};

void CheckAmount(const WCHAR* text) {
    Xe_Currency c(1, 0);
    c.SetCurrency(text);
    // The text of an amount reads back as the same amount.
    const Xe_WString s = c.ToString();
    Expect(s.GetLength() >= 1 && s.GetLength() <= 21);
    Expect(Xe_Currency(static_cast<const WCHAR*>(s)).GetAmount() == c.GetAmount() ||
           c.IsOverflow());
    const Xe_WString formatted = c.GetFormatString(0);
    Expect(formatted.GetLength() > 0);
    (void)c.ToDouble();
    (void)(c * 3);
    (void)(c / 7);
    (void)(c + c);
}

void CheckDigits(const WCHAR* text) {
    Xe_DateTime t(-3.0);
    const int ok = t.SetDateTime(text);
    Expect(ok == 0 || ok == 1);
    if (!ok) {
        Expect(t.ToDouble() == -3.0);
        return;
    }
    Expect(t.ToDouble() >= 0 && t.ToDouble() < 3652425.0);
    Expect(t.GetYear() >= 0 && t.GetYear() <= 9999);
    const Xe_WString s = t.ToString();
    Expect(s.GetLength() == 6 || s.GetLength() == 8 || s.GetLength() == 14);
}

void CheckPatterns(const struct tm& parts, const WCHAR* pattern, const Xe_DateTime& when) {
    XE_DATETIME_FORMATINFO info;
    const Xe_WString a = Xe_DateTime::FormatString(&parts, pattern, &info);
    Expect(a.GetLength() <= 127);
    for (int32_t pos : {info.nYearPos, info.nMonthPos, info.nDayPos, info.nHourPos, info.nMinutePos,
                        info.nSecondPos, info.nAmPmPos})
        Expect(pos >= -1 && pos <= a.GetLength());
    Expect(info.nPM == 0 || info.nPM == 1);
    const Xe_WString b = Xe_DateTime::FormatString(nullptr, pattern, &info);
    Expect(b.GetLength() <= 127);
    Expect(when.ToString(pattern).GetLength() <= 127);
    Expect(when.Format(pattern).GetLength() <= 127);
}

void CheckLayer(LCID lcid, const WCHAR* text) {
    WCHAR out[256];
    const int n = GetCurrencyFormatW(lcid, 0, text, nullptr, out, 256);
    Expect(n >= 0 && n <= 256);
    if (n > 0) Expect(out[n - 1] == 0);
    SYSTEMTIME st = {};
    st.wYear = 2024;
    st.wMonth = 2;
    st.wDay = 29;
    st.wHour = 13;
    const int d = GetDateFormatW(lcid, 0, &st, text, nullptr, 0);
    if (d > 0 && d <= 256) Expect(GetDateFormatW(lcid, 0, &st, text, out, d) == d);
    const int t = GetTimeFormatW(lcid, 0, &st, text, nullptr, 0);
    if (t > 0 && t <= 256) Expect(GetTimeFormatW(lcid, 0, &st, text, out, t) == t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9 || size > 4096) return 0;
    const unsigned lcid = kLcids[data[0] % (sizeof kLcids / sizeof kLcids[0])];
    const unsigned previous = XeSetLCID(lcid);

    struct tm parts = {};
    parts.tm_year = (int8_t)data[1] + 124;
    parts.tm_mon = (int8_t)data[2];
    parts.tm_mday = (int8_t)data[3];
    parts.tm_wday = (int8_t)data[4];
    parts.tm_hour = (int8_t)data[5];
    parts.tm_min = data[6];
    parts.tm_sec = data[7];
    const Xe_DateTime when(data[8] * 14321.123);

    const size_t n = (size - 9) / 2;
    std::vector<WCHAR> text(n + 1, 0);
    for (size_t i = 0; i < n; ++i) text[i] = (WCHAR)(data[9 + 2 * i] | data[10 + 2 * i] << 8);

    CheckAmount(text.data());
    CheckDigits(text.data());
    CheckPatterns(parts, text.data(), when);
    CheckLayer(lcid, text.data());
    XeSetLCID(previous);
    return 0;
}
