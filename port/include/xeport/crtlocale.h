// The emulated C run-time locale: one process-wide object in place of setlocale,
// so nothing depends on the C library's locale. It starts as "C": code-unit
// order, ASCII-only case mapping, '.' as decimal separator, the system's ANSI
// code page as multibyte code page. A named locale collates through ICU with
// Windows' word sort (hyphen and apostrophe ignored but for breaking ties),
// maps case per character and takes the locale's decimal separator.
//
// Readers may run on any thread while another switches the locale: each locale
// object, once built, lives for the life of the process.
#pragma once

#include "xeport/codepage.h"
#include "xeport/export.h"
#include "xeport/wintypes.h"

#include <cstddef>
#include <vector>

namespace xeport {

// Back to "C".
XE_PORT_KERNEL_API void CrtSetLocaleC();
// The locale of lcid (0: the system's default) with codePage as its multibyte
// code page (0: the system's ANSI code page); name is what CrtLocaleName reports
// (null: derived). False, and the locale unchanged, when ICU knows no locale for
// the LCID.
XE_PORT_KERNEL_API bool CrtSetLocale(LCID lcid, UINT codePage, const char* name);
XE_PORT_KERNEL_API bool CrtIsCLocale();
XE_PORT_KERNEL_API const char* CrtLocaleName(); // "C" or the name set
XE_PORT_KERNEL_API LCID CrtLocaleLCID();        // 0 in "C"
XE_PORT_KERNEL_API UINT CrtMultiByteCodePage();
XE_PORT_KERNEL_API bool CrtIsLeadByte(int c); // of the multibyte code page
XE_PORT_KERNEL_API WCHAR CrtDecimalPoint();

// Collation of two texts (n < 0: up to the terminator); negative, 0 or positive.
XE_PORT_KERNEL_API int CrtCollate(const WCHAR* a, int na, const WCHAR* b, int nb);
XE_PORT_KERNEL_API int CrtCollateNoCase(const WCHAR* a, int na, const WCHAR* b, int nb);
// The run-time's transform (wcsxfrm) as bytes: the key of text (n < 0: up to the
// terminator) is appended to out, and two keys compare byte by byte, a key that is
// the start of the other first, as CrtCollate compares their texts. A sort makes
// one key per text instead of collating the same texts again at every step.
XE_PORT_KERNEL_API void CrtSortKey(const WCHAR* text, int n, std::vector<unsigned char>& out);

// iswdigit, iswalnum and iswprint: Unicode's classes, the same in every locale, as
// the Windows run-time's wide classes are.
XE_PORT_KERNEL_API bool CrtIsDigitW(WCHAR c);
XE_PORT_KERNEL_API bool CrtIsAlnumW(WCHAR c);
XE_PORT_KERNEL_API bool CrtIsPrintW(WCHAR c);

// _mbsbtype: the kind of byte count of text in the multibyte code page, read from
// the start (_MBC_ILLEGAL when the text ends before it).
#define _MBC_SINGLE 0
#define _MBC_LEAD 1
#define _MBC_TRAIL 2
#define _MBC_ILLEGAL (-1)
XE_PORT_KERNEL_API int _mbsbtype(const unsigned char* text, size_t count);

XE_PORT_KERNEL_API WCHAR CrtToLowerW(WCHAR c);
XE_PORT_KERNEL_API WCHAR CrtToUpperW(WCHAR c);
// One byte of the multibyte code page (0 to 255); other values come back as given.
XE_PORT_KERNEL_API int CrtToLowerA(int c);
XE_PORT_KERNEL_API int CrtToUpperA(int c);

// strtod/wcstod with the locale's decimal separator in place of '.'; end (may be
// null) gets the first character not taken, the text itself when nothing was.
XE_PORT_KERNEL_API double CrtStrtod(const char* text, const char** end);
XE_PORT_KERNEL_API double CrtWcstod(const WCHAR* text, const WCHAR** end);

} // namespace xeport
