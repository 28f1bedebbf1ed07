// Code pages: the Windows conversions between 8-bit code pages and UTF-16, the
// system's ANSI code page and LCID, and lead-byte tests.
//
// Windows behaviour kept: an unknown code page converts nothing (0 with
// ERROR_INVALID_PARAMETER); a character the code page cannot hold becomes its
// default character ('?', or the one given); invalid input becomes U+FFFD, or
// fails with MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS (ERROR_NO_UNICODE_TRANSLATION);
// an output size of 0 asks for the size; a too-small output fails with
// ERROR_INSUFFICIENT_BUFFER. Best-fit mappings are not reproduced. 1200/1201 are
// not 8-bit code pages and are refused, as on Windows.
#pragma once

#include <string>

#include "xeport/export.h"
#include "xeport/wintypes.h"

typedef DWORD LCID;
typedef BOOL* LPBOOL;

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif
#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif

#define MAX_DEFAULTCHAR 2
#define MAX_LEADBYTES 12

struct CPINFO {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES]; // pairs of range bounds, ended by two zeros
};
typedef CPINFO* LPCPINFO;

// The system's ANSI and OEM code pages and its LCID, from LANG: ko 949/1042,
// ja 932/1041, zh_CN and zh_SG 936/2052, zh_TW and zh_HK 950/1028, anything else
// 1252 and the language's LCID (1033 when unknown). A UTF-8 LANG keeps these.
XE_PORT_KERNEL_API UINT GetACP();
XE_PORT_KERNEL_API UINT GetOEMCP();
XE_PORT_KERNEL_API LCID GetUserDefaultLCID();
XE_PORT_KERNEL_API LCID GetSystemDefaultLCID();
// The language of the user's interface: the language of GetUserDefaultLCID, by which
// resources of several languages are chosen.
XE_PORT_KERNEL_API WORD GetUserDefaultUILanguage();

XE_PORT_KERNEL_API BOOL IsValidCodePage(UINT codePage);
XE_PORT_KERNEL_API BOOL GetCPInfo(UINT codePage, LPCPINFO info);
// Lead byte of a double-byte code page (932, 936, 949, 950); FALSE for others.
XE_PORT_KERNEL_API BOOL IsDBCSLeadByteEx(UINT codePage, BYTE c);
XE_PORT_KERNEL_API BOOL IsDBCSLeadByte(BYTE c);

XE_PORT_KERNEL_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR in, int inBytes,
                                           LPWSTR out, int outChars);
XE_PORT_KERNEL_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR in, int inChars,
                                           LPSTR out, int outBytes, LPCSTR defaultChar,
                                           LPBOOL usedDefaultChar);

namespace xeport {

// The ANSI code page and LCID a LANG value stands for (null or empty: "C").
XE_PORT_KERNEL_API void SystemLocaleFromLang(const char* lang, UINT* acp, LCID* lcid);
// Reads LANG again (tests, or a host that changed it before start-up).
XE_PORT_KERNEL_API void ReloadSystemLocale();
// The LCID the application works in, which may differ from the system's (the platform
// sets it from its start document or a script). While none is set (or 0 was set) the
// user's default LCID is answered. The layer's conversions that follow the
// application's locale rather than the system's (the clipboard's 8-bit text) read it.
XE_PORT_KERNEL_API void SetApplicationLocale(LCID lcid);
XE_PORT_KERNEL_API LCID ApplicationLocale();

// 8-bit text in the process code page (GetACP) as UTF-16 and back, for the 8-bit forms
// of the calls (n < 0: up to the terminator; null gives the empty text). A character
// the code page cannot hold becomes its default character; lossy, when given, tells
// whether one did.
XE_PORT_KERNEL_API std::u16string AnsiToUtf16(const char* text, int n = -1);
XE_PORT_KERNEL_API std::string Utf16ToAnsi(const char16_t* text, size_t n, bool* lossy = nullptr);

} // namespace xeport
