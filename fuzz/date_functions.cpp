// The date functions on arbitrary text: the first four bytes give a count of days or
// months and the leap flag, the rest is the date, read once as 8-bit text and once as
// UTF-16. Results are checked for range and out buffers for their form.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "XeBaseLib/Xe_Date.h"

namespace {

void Expect(bool ok) {
    if (!ok) std::abort();
}

// A written date: eight digits that form a valid date; empty after a failure.
void CheckOut(const char* out, int result, bool date) {
    if (result < 0) {
        Expect(out[0] == 0);
        return;
    }
    Expect(std::strlen(out) == 8);
    if (date) Expect(xe_is_dateA(out) > 0);
}

void Narrow(const WCHAR* w, char* a) {
    for (int i = 0; i <= 8; ++i) {
        Expect(w[i] < 0x80);
        a[i] = (char)w[i];
        if (!w[i]) return;
    }
    std::abort();
}

void Run8(const char* text, int n, int leap) {
    const int day = xe_is_dateA(text);
    Expect(day >= 0 && day <= 31);
    const int last = xe_calc_lastdateA(text);
    Expect(last == -1 || last == 0 || (last >= 28 && last <= 31));
    Expect(day <= last || day == 0);
    const int leapYear = xe_is_leapyearA(text);
    Expect(leapYear == 0 || leapYear == 1);
    const int base = xe_calc_basedaysA(text);
    Expect((base > 0) == (day > 0) && (base == -1 || base > 0));
    const int weekday = xe_calc_weekdayA(text);
    Expect(day ? weekday >= 0 && weekday <= 6 : weekday == -1);
    Expect(xe_calc_daysA(text, text) == (day ? 0 : -1));

    char out[9];
    int r = xe_add_daysA(text, n, out);
    Expect(r >= -1 && r <= 31);
    CheckOut(out, r, true);
    if (r >= 0) Expect(xe_calc_daysA(text, out) == std::abs((long long)n));
    r = xe_add_monthA(text, n, out);
    Expect(r >= -1 && r <= 12);
    CheckOut(out, r, true);

    r = xe_solar2lunarA(text, out);
    Expect(r >= -2 && r <= 1);
    CheckOut(out, r, false);
    if (r >= 0) {
        char back[9];
        Expect(xe_lunar2solarA(out, r, back) == 0);
        Expect(std::memcmp(back, text, 8) == 0);
    }
    r = xe_lunar2solarA(text, leap, out);
    Expect(r == -1 || r == 0);
    CheckOut(out, r, true);
    const int work = xe_is_workdayA(text);
    Expect(work == 0 || work == 1);
}

void Run16(const WCHAR* text, int n, int leap) {
    Expect(xe_is_dateW(text) >= 0);
    Expect(xe_calc_lastdateW(text) >= -1);
    Expect(xe_is_leapyearW(text) >= 0);
    Expect(xe_calc_basedaysW(text) >= -1);
    Expect(xe_calc_weekdayW(text) >= -1);
    Expect(xe_calc_daysW(text, text) >= -1);
    WCHAR out[9];
    char a[9];
    int r = xe_add_daysW(text, n, out);
    Narrow(out, a);
    CheckOut(a, r, true);
    r = xe_add_monthW(text, n, out);
    Narrow(out, a);
    CheckOut(a, r, true);
    r = xe_solar2lunarExW(text, out);
    Narrow(out, a);
    CheckOut(a, r, false);
    r = xe_lunar2solarW(text, leap, out);
    Narrow(out, a);
    CheckOut(a, r, true);
    Expect(xe_is_workdayW(text) >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 256) return 0;
    int32_t n;
    std::memcpy(&n, data, 4);
    const int leap = n & 1 ? 1 : (n & 2 ? 0 : n >> 8);
    // Small counts are the common case; keep them likely.
    if (n & 4) n >>= 12;

    // Exact copies, so a read past the text is caught.
    std::vector<char> text(data + 4, data + size);
    text.push_back(0);
    Run8(text.data(), n, leap);

    std::vector<WCHAR> wide((size - 4) / 2 + 1);
    std::memcpy(wide.data(), data + 4, (size - 4) / 2 * 2);
    wide.back() = 0;
    Run16(wide.data(), n, leap);
    return 0;
}
