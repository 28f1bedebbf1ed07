// Functions on zero-terminated strings in two widths: A (8-bit, in the locale code
// page) and W (UTF-16), plus WA forms (a wide string against an ASCII one).
//
// All accept null pointers; a null string compares as empty. Functions that change
// text do so in place in a buffer the caller sizes, except xe_replaceA/W and
// _xe_strdupA/W, which allocate from _xe_malloc (free with xe_free).
// White space is exactly blank, tab, carriage return and line feed.
//
// Double-byte text: functions marked DBCS follow the lead-byte selection of the
// locale code page (XeIsLeadByte): a trail byte is never examined on its own.
// Functions marked "multibyte" follow the run-time locale's multibyte code page
// (xe_ismbblead): a match never begins on a trail byte.
//
// Collation: xe_strcmpW, xe_stricmpW, xe_strncmpW and xe_strnicmpW order by the
// run-time locale (code units in "C"); the forms with 2 order by code unit.
#pragma once

#include "XeBaseLib/Xe_BaseDefs.h"

// ---- Conversion, length, copy, concatenation --------------------------------
// Widens up to n bytes one to one (no code page), stopping after a zero; then a
// terminator (out holds n + 1).
XE_BASE_API WCHAR* xe_ascii2wide(WCHAR* out, const char* text, int n);
// Low byte of up to n code units, stopping after a zero; then a terminator.
XE_BASE_API char* xe_wide2ascii(char* out, const WCHAR* text, int n);
XE_BASE_API int xe_strlenW(const WCHAR* text);
XE_BASE_API int xe_strlenA(const char* text);
// Overlap allowed in the wide form.
XE_BASE_API WCHAR* xe_strcpyW(WCHAR* out, const WCHAR* text);
XE_BASE_API char* xe_strcpyA(char* out, const char* text);
// At most n characters, then always a terminator (out holds n + 1).
XE_BASE_API WCHAR* xe_strncpyW(WCHAR* out, const WCHAR* text, int n);
XE_BASE_API char* xe_strncpyA(char* out, const char* text, int n);
XE_BASE_API WCHAR* xe_strcatW(WCHAR* out, const WCHAR* text);
XE_BASE_API char* xe_strcatA(char* out, const char* text);
XE_BASE_API WCHAR* xe_strncatW(WCHAR* out, const WCHAR* text, int n);
XE_BASE_API char* xe_strncatA(char* out, const char* text, int n);
// Null for a null or empty text.
XE_BASE_API WCHAR* _xe_strdupW(const WCHAR* text);
XE_BASE_API char* _xe_strdupA(const char* text);
XE_BASE_API void xe_memmove(void* out, const void* in, int n);

// ---- Comparisons: negative, zero or positive ---------------------------------
XE_BASE_API int xe_strcmpA(const char* a, const char* b);   // unsigned bytes
XE_BASE_API int xe_strcmpW(const WCHAR* a, const WCHAR* b); // locale collation
XE_BASE_API int xe_strcmp2W(const WCHAR* a, const WCHAR* b);
XE_BASE_API int xe_strcmpWA(const WCHAR* a, const char* b);
XE_BASE_API int xe_stricmpA(const char* a, const char* b); // DBCS
XE_BASE_API int xe_stricmpW(const WCHAR* a, const WCHAR* b);
XE_BASE_API int xe_stricmp2W(const WCHAR* a, const WCHAR* b); // run-time lower-casing
XE_BASE_API int xe_stricmpWA(const WCHAR* a, const char* b);
XE_BASE_API int xe_strncmpA(const char* a, const char* b, int n);
XE_BASE_API int xe_strncmpW(const WCHAR* a, const WCHAR* b, int n);
XE_BASE_API int xe_strncmp2W(const WCHAR* a, const WCHAR* b, int n);
XE_BASE_API int xe_strncmpWA(const WCHAR* a, const char* b, int n);
XE_BASE_API int xe_strnicmpA(const char* a, const char* b, int n); // DBCS
XE_BASE_API int xe_strnicmpW(const WCHAR* a, const WCHAR* b, int n);
XE_BASE_API int xe_strnicmp2W(const WCHAR* a, const WCHAR* b, int n);
XE_BASE_API int xe_strnicmpWA(const WCHAR* a, const char* b, int n);

// ---- Search ------------------------------------------------------------------
XE_BASE_API const WCHAR* xe_strchrW(const WCHAR* text, int ch);
// Multibyte: ch above 255 is a double-byte character (lead << 8 | trail).
XE_BASE_API const char* xe_strchrA(const char* text, int ch);
XE_BASE_API const char* xe_strrchrA(const char* text, int ch); // multibyte
XE_BASE_API const WCHAR* xe_strrchrW(const WCHAR* text, int ch);
// The text itself for a null or empty pattern; null for a null text.
XE_BASE_API const WCHAR* xe_strstrW(const WCHAR* text, const WCHAR* pattern);
XE_BASE_API const char* xe_strstrA(const char* text, const char* pattern); // multibyte
XE_BASE_API const char* xe_stristrA(const char* text, const char* pattern); // DBCS
XE_BASE_API const WCHAR* xe_stristrW(const WCHAR* text, const WCHAR* pattern);
// First character of text that is in set; the text when either is null.
XE_BASE_API const char* xe_strpbrkA(const char* text, const char* set);
XE_BASE_API const WCHAR* xe_strpbrkW(const WCHAR* text, const WCHAR* set);
// Leading run of characters in set; -1 when either is null.
XE_BASE_API int xe_strspnA(const char* text, const char* set);
XE_BASE_API int xe_strspnW(const WCHAR* text, const WCHAR* set);
// Non-overlapping occurrences from the left; 0 for a null or empty pattern.
XE_BASE_API int xe_countstrA(const char* text, const char* pattern); // multibyte
XE_BASE_API int xe_countstrW(const WCHAR* text, const WCHAR* pattern);
// Index of the character closing the quote or bracket at position, -1 for none.
XE_BASE_API int xe_findbraceA(const char* text, int position); // DBCS
XE_BASE_API int xe_findbraceW(const WCHAR* text, int position);

// ---- Case (in place; give the text) -------------------------------------------
XE_BASE_API char* xe_strlwrA(char* text); // ASCII letters only, DBCS
XE_BASE_API char* xe_struprA(char* text);
XE_BASE_API WCHAR* xe_strlwrW(WCHAR* text); // run-time wide case mapping
XE_BASE_API WCHAR* xe_struprW(WCHAR* text);
// Swaps the case of every ASCII letter; the order stays.
XE_BASE_API char* xe_strrevA(char* text); // DBCS
XE_BASE_API WCHAR* xe_strrevW(WCHAR* text);

// ---- White space, trimming, padding -------------------------------------------
// First non-white character among the first n; text + n when all are white.
XE_BASE_API const char* xe_skipspaceA(const char* text, int n);
XE_BASE_API const WCHAR* xe_skipspaceW(const WCHAR* text, int n);
XE_BASE_API int xe_findskipA(const char* text, int n);
XE_BASE_API int xe_findskipW(const WCHAR* text, int n);
XE_BASE_API int xe_findrskipA(const char* text, int n);
XE_BASE_API int xe_findrskipW(const WCHAR* text, int n);
// Gives minus the number of characters removed.
XE_BASE_API int xe_ltrimA(char* text);
XE_BASE_API int xe_ltrimW(WCHAR* text);
// Give the new length.
XE_BASE_API int xe_rtrimA(char* text);
XE_BASE_API int xe_rtrimW(WCHAR* text);
XE_BASE_API int xe_trimA(char* text);
XE_BASE_API int xe_trimW(WCHAR* text);
// text holds width + 1; give the new length.
XE_BASE_API int xe_lpadA(char* text, char fill, int width);
XE_BASE_API int xe_lpadW(WCHAR* text, WCHAR fill, int width);
XE_BASE_API int xe_rpadA(char* text, char fill, int width);
XE_BASE_API int xe_rpadW(WCHAR* text, WCHAR fill, int width);
// Removes white space and every character of set (null: white space only).
XE_BASE_API int xe_packstrA(char* text, const char* set); // DBCS
XE_BASE_API int xe_packstrW(WCHAR* text, const WCHAR* set);

// ---- Substrings and replacement ------------------------------------------------
// out holds count + 1.
XE_BASE_API char* xe_substrA(const char* text, int start, int count, char* out);
XE_BASE_API WCHAR* xe_substrW(const WCHAR* text, int start, int count, WCHAR* out);
XE_BASE_API char* xe_rightA(const char* text, int count, char* out);
XE_BASE_API WCHAR* xe_rightW(const WCHAR* text, int count, WCHAR* out);
// text is a block from _xe_malloc; the result may have moved (or be null).
XE_BASE_API char* xe_replaceA(char* text, const char* find, const char* replacement);
XE_BASE_API WCHAR* xe_replaceW(WCHAR* text, const WCHAR* find, const WCHAR* replacement);
// Trims, then strips one enclosing pair of quotes or brackets; gives the new length.
XE_BASE_API int xe_trimbraceA(char* text, int unescape); // DBCS
XE_BASE_API int xe_trimbraceW(WCHAR* text, int unescape);

// ---- Run-time character functions ------------------------------------------------
// The run-time locale's case mapping of one byte or one code unit.
XE_BASE_API int xe_tolowerA(int c);
XE_BASE_API int xe_toupperA(int c);
XE_BASE_API WCHAR xe_tolowerW(WCHAR c);
XE_BASE_API WCHAR xe_toupperW(WCHAR c);
