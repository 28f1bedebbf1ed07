// The rows the locale functions answer from, shared by the layer's own table and the
// rows made from ICU's locale data. Private to the kernel layer.
#pragma once

#include <xeport/locale.h>

namespace xeport::locale {

struct LocaleRow {
    LCID lcid;
    const char16_t* name;        // LOCALE_SNAME
    const char16_t* engLanguage; // LOCALE_SENGLISHLANGUAGENAME
    const char16_t* engCountry;  // LOCALE_SENGLISHCOUNTRYNAME
    const char16_t* language;    // LOCALE_SLANGUAGE
    UINT ansiCodePage;
    const char16_t* decimal;
    const char16_t* thousand;
    const char16_t* grouping;
    UINT digits;
    UINT negNumber;
    const char16_t* currency;
    const char16_t* intlSymbol;
    const char16_t* monDecimal;
    const char16_t* monThousand;
    const char16_t* monGrouping;
    UINT currDigits;
    UINT currPositive; // LOCALE_ICURRENCY
    UINT currNegative; // LOCALE_INEGCURR
    const char16_t* shortDate;
    const char16_t* longDate;
    const char16_t* timeFormat;
    const char16_t* am;
    const char16_t* pm;
    UINT firstDayOfWeek;                   // 0 Monday to 6 Sunday
    const char16_t* const* dayNames;       // Monday first, as SDAYNAME1 to 7
    const char16_t* const* abbrevDayNames; // Monday first
    const char16_t* const* monthNames;
    const char16_t* const* abbrevMonthNames;
};

// A row made from ICU's data for an LCID the layer's table lacks but the system's
// tables name (the default LCIDs of the code pages, the decimal-comma locales and
// the run-time locale names); null for any other LCID. Made once, kept for the
// process.
const LocaleRow* IcuRow(LCID lcid);

// The month names of the locale named (LOCALE_SNAME) in the form that follows a day
// ("5 марта"), January first; null when they are the names a month alone takes.
const char16_t* const* GenitiveMonths(const char16_t* name);

} // namespace xeport::locale
