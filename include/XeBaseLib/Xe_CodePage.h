// Code pages and locales: the process text settings (locale code page, LCID,
// the emulated run-time locale, lead-byte selection), conversions between 8-bit
// code pages and UTF-16, and the tables between code pages, charset names, LCIDs,
// language tags and GDI character sets.
//
// Code page 0 in every conversion means the locale code page (XeGetLocaleCP);
// the Unicode family (1200, 1201, 65000, 65001) is read and written as UTF-8.
#pragma once

#include "XeBaseLib/Xe_BaseDefs.h"

// ---- Process settings ------------------------------------------------------
// Plain process-wide words without a lock.

// The locale code page; the first call with none set stores the system's ANSI
// code page (GetACP).
XE_BASE_API unsigned int XeGetLocaleCP();
// Sets the locale code page (0: back to the system's ANSI code page), makes the
// lead-byte selection anew and switches the run-time locale to the code page's
// locale. Gives the previous setting (0 when none had been set).
XE_BASE_API unsigned int XeSetLocaleCP(unsigned int codePage);
// The process LCID; the first call with none set stores XeCPtoLCID of the locale
// code page.
XE_BASE_API unsigned int XeGetLCID();
// Gives the previous setting (0 when none had been set).
XE_BASE_API unsigned int XeSetLCID(unsigned int lcid);
// Switches the run-time locale to the one of XeLangToLCID(tag) (the system's
// default locale when that LCID has no run-time locale); the locale code page and
// the LCID stay. Gives the locale code page setting (0 when none has been set).
XE_BASE_API unsigned int XeSetLocale(const WCHAR* tag);

// ---- Lead bytes ------------------------------------------------------------
// Lead-byte selection of the locale code page: 932, 936 and 950 have ranges,
// every other code page has none. The first call makes the selection.
XE_BASE_API int XeIsLeadByte(int c);
XE_BASE_API int XeHasLeadBytes();
// Lead byte of the run-time locale's multibyte code page (what the multibyte
// searches follow: xe_strchrA, xe_strrchrA, xe_strstrA, xe_countstrA,
// xe_replaceA). Any double-byte code page, 949 included.
XE_BASE_API int xe_ismbblead(int c);

// ---- Run-time locale -------------------------------------------------------
// Decimal separator of the run-time locale ('.' in "C"); number parsing applies it.
XE_BASE_API WCHAR XeGetDecimalPoint();

// ---- Tables ----------------------------------------------------------------
// 1 when lcid writes decimals with a comma; remembers the last question.
XE_BASE_API int XeChkLCID(unsigned int lcid);
// Default LCID of a code page; 1024 for an unlisted one.
XE_BASE_API unsigned int XeCPtoLCID(unsigned int codePage);
// Tag of the first row with that LCID (may be empty); "en" when there is none.
XE_BASE_API const WCHAR* XeLCIDToLang(unsigned int lcid);
// LCID of the first row whose tag equals tag or begins with tag and "-", without
// regard to case; 1024 when none matches.
XE_BASE_API unsigned int XeLangToLCID(const WCHAR* tag);
// Windows code page of the code page's family; 1252 for an unlisted one.
XE_BASE_API unsigned int xe_activecodepage(unsigned int codePage);
// GDI character set of the code page's family; 1 (default) for others.
XE_BASE_API int xe_getcharset(unsigned int codePage);
// Code page of a charset name, without regard to case; 0 when unlisted.
XE_BASE_API unsigned int xe_findcodepageA(const char* name);
// The first 32 characters narrowed to bytes, then xe_findcodepageA.
XE_BASE_API unsigned int xe_findcodepageW(const WCHAR* name);
// Row index of the charset-name table in its search order (null past the end),
// for listing the names a caller may use.
XE_BASE_API const char* XeCharsetNameAt(int index, unsigned int* codePage);
// Charset name of a code page; "ASCII" when unlisted.
XE_BASE_API const char* xe_findcharset(unsigned int codePage);
// 1 for Arabic, Hebrew and Farsi LCIDs.
XE_BASE_API int xe_isrtllang(unsigned int lcid);

// Run-time locale name of an LCID ("Korean_Korea.949"), null when it has none.
XE_BASE_API const char* XeGetCrtLocaleName(unsigned int lcid);

// ---- Conversions -----------------------------------------------------------
// 8-bit text to UTF-16: inBytes bytes (-1: up to and with the terminator) into at
// most outChars characters; writes a zero character behind what it produced, so
// out holds outChars + 1. Gives the characters produced (0 for nothing, an
// unknown code page, or outChars of 0 with an output).
XE_BASE_API int XeToUnicode(WCHAR* out, int outChars, const char* in, int inBytes,
                            unsigned int codePage);
// UTF-16 to 8-bit text, likewise; out holds outBytes + 1. Characters the code
// page cannot hold become its default character.
XE_BASE_API int XeToAscii(char* out, int outBytes, const WCHAR* in, int inChars,
                          unsigned int codePage);
// n bytes (n < 0: up to the terminator) from one code page to another through
// UTF-16; out needs n / 2 + n + 1 bytes. Gives the bytes written.
XE_BASE_API int Xe_ConvCodePage(char* out, const char* in, int n, unsigned int fromCodePage,
                                unsigned int toCodePage);
