// Locale information and currency formatting by LCID, from the layer's own table
// of locales in Windows pattern syntax (ICU's patterns differ): 1033, 1042, 1041,
// 2052, 1028, 1031, 1036, 1040, 1034, 1046, 1049, 2057. Any other LCID is answered
// from the invariant locale, as the fallback. There are no user overrides, so
// LOCALE_NOUSEROVERRIDE changes nothing.
#pragma once

#include <string>
#include <string_view>

#include "xeport/clock.h"
#include "xeport/codepage.h"
#include "xeport/export.h"
#include "xeport/wintypes.h"

typedef DWORD LCTYPE;

#ifndef LOCALE_USER_DEFAULT
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_NEUTRAL 0x0000
#define LOCALE_INVARIANT 0x007f
#endif

// Flags of the locale calls.
#define LOCALE_NOUSEROVERRIDE 0x80000000
#define LOCALE_RETURN_NUMBER 0x20000000
// With LOCALE_SMONTHNAME1 to 12: the name as it follows a day, where the language has
// such a form (Russian "марта"); else the usual name.
#define LOCALE_RETURN_GENITIVE_NAMES 0x10000000

// Information kinds of GetLocaleInfoW.
#define LOCALE_ILANGUAGE 0x0001
#define LOCALE_SLANGUAGE 0x0002
#define LOCALE_SENGLANGUAGE 0x1001
#define LOCALE_SENGLISHLANGUAGENAME 0x1001
#define LOCALE_SENGCOUNTRY 0x1002
#define LOCALE_SENGLISHCOUNTRYNAME 0x1002
#define LOCALE_SNAME 0x005c
#define LOCALE_IDEFAULTANSICODEPAGE 0x1004
#define LOCALE_SDECIMAL 0x000E
#define LOCALE_STHOUSAND 0x000F
#define LOCALE_SGROUPING 0x0010
#define LOCALE_IDIGITS 0x0011
#define LOCALE_ILZERO 0x0012
#define LOCALE_INEGNUMBER 0x1010
#define LOCALE_SCURRENCY 0x0014
#define LOCALE_SINTLSYMBOL 0x0015
#define LOCALE_SMONDECIMALSEP 0x0016
#define LOCALE_SMONTHOUSANDSEP 0x0017
#define LOCALE_SMONGROUPING 0x0018
#define LOCALE_ICURRDIGITS 0x0019
#define LOCALE_ICURRENCY 0x001B
#define LOCALE_INEGCURR 0x001C
#define LOCALE_SSHORTDATE 0x001F
#define LOCALE_SLONGDATE 0x0020
#define LOCALE_STIMEFORMAT 0x1003
#define LOCALE_S1159 0x0028
#define LOCALE_S2359 0x0029
#define LOCALE_SDAYNAME1 0x002A // Monday; SDAYNAME7 (0x0030) is Sunday
#define LOCALE_SDAYNAME7 0x0030
#define LOCALE_SABBREVDAYNAME1 0x0031
#define LOCALE_SABBREVDAYNAME7 0x0037
#define LOCALE_SMONTHNAME1 0x0038
#define LOCALE_SMONTHNAME12 0x0043
#define LOCALE_SMONTHNAME13 0x100E
#define LOCALE_SABBREVMONTHNAME1 0x0044
#define LOCALE_SABBREVMONTHNAME12 0x004F
#define LOCALE_SABBREVMONTHNAME13 0x100F
#define LOCALE_IFIRSTDAYOFWEEK 0x100C

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

// Overrides of GetCurrencyFormatW; the locale's values stand where it is null.
struct CURRENCYFMTW {
    UINT NumDigits;
    UINT LeadingZero;
    UINT Grouping; // 0, 3 (groups of three) or 32 (three, then twos)
    LPWSTR lpDecimalSep;
    LPWSTR lpThousandSep;
    UINT NegativeOrder; // 0 to 15, as LOCALE_INEGCURR
    UINT PositiveOrder; // 0 to 3, as LOCALE_ICURRENCY
    LPWSTR lpCurrencySymbol;
};

// The information in characters with the terminator; 0 for an unknown kind
// (ERROR_INVALID_FLAGS) or a buffer that is too small (ERROR_INSUFFICIENT_BUFFER).
// chars 0 asks for the size. With LOCALE_RETURN_NUMBER a numeric kind is written
// as a DWORD (the size is then 2).
XE_PORT_KERNEL_API int GetLocaleInfoW(LCID lcid, LCTYPE type, LPWSTR data, int chars);

// value: an optional '-', digits and an optional '.' with decimals. Rounded half
// away from zero to the currency digits and written with the locale's symbol,
// separators, grouping and sign order. Gives the characters with terminator (the
// size when chars is 0); 0 with ERROR_INVALID_PARAMETER for a malformed value or
// format, ERROR_INSUFFICIENT_BUFFER when out is too small.
XE_PORT_KERNEL_API int GetCurrencyFormatW(LCID lcid, DWORD flags, LPCWSTR value,
                                          const CURRENCYFMTW* format, LPWSTR out, int chars);

// Overrides of GetNumberFormatW; the locale's values stand where it is null.
struct NUMBERFMTW {
    UINT NumDigits;
    UINT LeadingZero;
    UINT Grouping; // digits of the group sizes; a last digit 0 stops the repeat (30: "3")
    LPWSTR lpDecimalSep;
    LPWSTR lpThousandSep;
    UINT NegativeOrder; // 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -"
};

// value as for GetCurrencyFormatW, written with the locale's (or format's)
// decimals, separators, grouping and negative order; sizes and errors likewise.
XE_PORT_KERNEL_API int GetNumberFormatW(LCID lcid, DWORD flags, LPCWSTR value,
                                        const NUMBERFMTW* format, LPWSTR out, int chars);

// Flags of LCMapStringW: the width mappings only.
#define LCMAP_HALFWIDTH 0x00400000
#define LCMAP_FULLWIDTH 0x00800000

// Maps src (srcChars -1: up to and with the terminator) to full or half width:
// ASCII and the blank to the full-width forms and the ideographic space, the
// currency and arrow signs of the width block, katakana (voiced sounds join their
// mark into one character going full, split into two going half) and Hangul
// letters. Other characters stay. Gives the characters written (the size when
// destChars is 0); 0 with ERROR_INVALID_FLAGS for another flag or none,
// ERROR_INVALID_PARAMETER, or ERROR_INSUFFICIENT_BUFFER. The LCID changes nothing.
XE_PORT_KERNEL_API int LCMapStringW(LCID lcid, DWORD flags, LPCWSTR src, int srcChars,
                                    LPWSTR dest, int destChars);

// Upper- or lower-cases a text in place by Unicode's simple case mapping (one
// character to one, the same in every locale); answers the characters done.
XE_PORT_KERNEL_API DWORD CharUpperBuffW(LPWSTR text, DWORD chars);
XE_PORT_KERNEL_API DWORD CharLowerBuffW(LPWSTR text, DWORD chars);

// Flags of GetDateFormatW (GetTimeFormatW takes none but LOCALE_NOUSEROVERRIDE).
#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002

// The date of st (null: the local time now) in the pattern format (null: the
// locale's short date, or long date with DATE_LONGDATE). Pattern letters d, dd,
// ddd, dddd, M to MMMM, y, yy, yyyy; text between apostrophes ('' for one) and
// every other character are copied. Years 0 to 9999. Sizes and errors as
// GetLocaleInfoW; an invalid date gives ERROR_INVALID_PARAMETER.
XE_PORT_KERNEL_API int GetDateFormatW(LCID lcid, DWORD flags, const SYSTEMTIME* st, LPCWSTR format,
                                      LPWSTR out, int chars);
// The time of st likewise (null format: LOCALE_STIMEFORMAT): h, hh (1 to 12), H,
// HH, m, mm, s, ss, t (first character of the marker), tt.
XE_PORT_KERNEL_API int GetTimeFormatW(LCID lcid, DWORD flags, const SYSTEMTIME* st, LPCWSTR format,
                                      LPWSTR out, int chars);

namespace xeport {

// 1 when the LCID has a row (the defaults resolved): one of the layer's own table, or
// one made from ICU's data for the LCIDs the system's locale tables name; 0 when the
// invariant row answers.
XE_PORT_KERNEL_API BOOL LocaleHasTable(LCID lcid);

// The digits with separator between groups sized by a NUMBERFMTW Grouping value,
// exactly as GetNumberFormatW groups a whole part (32: three, then twos), so that
// every number formatter of the system follows one rule. The digits are taken as
// they are (leading zeros stay); 0 or an empty separator leaves them ungrouped.
XE_PORT_KERNEL_API std::u16string GroupNumberDigits(std::u16string_view digits, UINT grouping,
                                                    std::u16string_view separator);

} // namespace xeport
