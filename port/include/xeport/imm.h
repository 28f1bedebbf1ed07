// The input method: an input context per window, composition and result strings,
// conversion status, composition font and the positions of the composition,
// candidate and status windows, keyboard layouts.
//
// Each window has its own context, made on first use (ImmGetContext);
// ImmAssociateContext may replace it or leave the window without one. The
// composition comes from the display's input method: the focus window's context
// takes the text and the window gets WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION
// (GCS_COMPSTR | GCS_CURSORPOS, wParam the last character) for each change and,
// when the text is committed, WM_IME_COMPOSITION (GCS_RESULTSTR) and
// WM_IME_ENDCOMPOSITION. DefWindowProcW turns a result into one WM_IME_CHAR per
// character, sent, and each WM_IME_CHAR into a posted WM_CHAR.
//
// ImmNotifyIME(NI_COMPOSITIONSTR or NI_FINALIZECONVERSIONRESULT) with CPS_COMPLETE
// commits the composition as the result (the window gets the result messages),
// with CPS_CANCEL drops it (WM_IME_ENDCOMPOSITION only); either ends the display's
// own composition. ImmSetCompositionStringW(SCS_SETSTR) replaces the composition
// (an empty text cancels it). Changes of status, font and window positions are
// told with WM_IME_NOTIFY; the composition window's position is handed to the
// display (the rectangle where the native input method shows its text). The
// input method draws no windows of its own.
//
// The keyboard layout is one for the process: its language is a setting
// (SetInputLanguage), by default that of LANG (GetUserDefaultLCID). A change posts
// WM_INPUTLANGCHANGE to the focus window.
#pragma once

#include <string>

#include "xeport/user.h"
#include "xeport/wingdi.h"

XE_DECLARE_HANDLE(HIMC);
XE_DECLARE_HANDLE(HKL);
typedef WORD LANGID;

#define WM_IME_SETCONTEXT 0x0281
#define WM_IME_NOTIFY 0x0282
#define WM_IME_CONTROL 0x0283
#define WM_IME_COMPOSITIONFULL 0x0284
#define WM_IME_SELECT 0x0285
#define WM_IME_CHAR 0x0286
#define WM_IME_REQUEST 0x0288
#define WM_IME_KEYDOWN 0x0290
#define WM_IME_KEYUP 0x0291
#define WM_INPUTLANGCHANGEREQUEST 0x0050
#define WM_INPUTLANGCHANGE 0x0051

// WM_IME_STARTCOMPOSITION, WM_IME_ENDCOMPOSITION, WM_IME_COMPOSITION and
// GCS_COMPSTR, GCS_CURSORPOS, GCS_RESULTSTR come with display.h.
#include "xeport/display.h"
#define GCS_COMPREADSTR 0x0001
#define GCS_COMPREADATTR 0x0002
#define GCS_COMPREADCLAUSE 0x0004
#define GCS_COMPATTR 0x0010
#define GCS_COMPCLAUSE 0x0020
#define GCS_DELTASTART 0x0100
#define GCS_RESULTREADSTR 0x0200
#define GCS_RESULTREADCLAUSE 0x0400
#define GCS_RESULTCLAUSE 0x1000
#define CS_INSERTCHAR 0x2000
#define CS_NOMOVECARET 0x4000

#define ATTR_INPUT 0x00
#define ATTR_TARGET_CONVERTED 0x01

#define IMM_ERROR_NODATA (-1)
#define IMM_ERROR_GENERAL (-2)

#define SCS_SETSTR (GCS_COMPREADSTR | GCS_COMPSTR)
#define SCS_CHANGEATTR (GCS_COMPREADATTR | GCS_COMPATTR)
#define SCS_CHANGECLAUSE (GCS_COMPREADCLAUSE | GCS_COMPCLAUSE)

#define NI_OPENCANDIDATE 0x0010
#define NI_CLOSECANDIDATE 0x0011
#define NI_SELECTCANDIDATESTR 0x0012
#define NI_CHANGECANDIDATELIST 0x0013
#define NI_FINALIZECONVERSIONRESULT 0x0014
#define NI_COMPOSITIONSTR 0x0015
#define CPS_COMPLETE 0x0001
#define CPS_CONVERT 0x0002
#define CPS_REVERT 0x0003
#define CPS_CANCEL 0x0004

#define IMN_CLOSESTATUSWINDOW 0x0001
#define IMN_OPENSTATUSWINDOW 0x0002
#define IMN_CHANGECANDIDATE 0x0003
#define IMN_CLOSECANDIDATE 0x0004
#define IMN_OPENCANDIDATE 0x0005
#define IMN_SETCONVERSIONMODE 0x0006
#define IMN_SETSENTENCEMODE 0x0007
#define IMN_SETOPENSTATUS 0x0008
#define IMN_SETCANDIDATEPOS 0x0009
#define IMN_SETCOMPOSITIONFONT 0x000A
#define IMN_SETCOMPOSITIONWINDOW 0x000B
#define IMN_SETSTATUSWINDOWPOS 0x000C
#define IMN_GUIDELINE 0x000D
#define IMN_PRIVATE 0x000E

#define IME_CMODE_ALPHANUMERIC 0x0000
#define IME_CMODE_NATIVE 0x0001
#define IME_CMODE_HANGUL IME_CMODE_NATIVE
#define IME_CMODE_KATAKANA 0x0002
#define IME_CMODE_FULLSHAPE 0x0008
#define IME_CMODE_ROMAN 0x0010
#define IME_CMODE_CHARCODE 0x0020
#define IME_CMODE_HANJACONVERT 0x0040
#define IME_CMODE_SOFTKBD 0x0080
#define IME_CMODE_NOCONVERSION 0x0100
#define IME_SMODE_NONE 0x0000
#define IME_SMODE_PLAURALCLAUSE 0x0001
#define IME_SMODE_SINGLECONVERT 0x0002
#define IME_SMODE_AUTOMATIC 0x0004
#define IME_SMODE_PHRASEPREDICT 0x0008

#define IME_ESC_QUERY_SUPPORT 0x0003
#define IME_ESC_HANJA_MODE 0x1008

#define CFS_DEFAULT 0x0000
#define CFS_RECT 0x0001
#define CFS_POINT 0x0002
#define CFS_FORCE_POSITION 0x0020
#define CFS_CANDIDATEPOS 0x0040
#define CFS_EXCLUDE 0x0080

#define KLF_ACTIVATE 0x00000001
#define VK_HANJA 0x19
#define VK_KANJI 0x19
#define VK_HANGUL 0x15
#define VK_PROCESSKEY 0xE5

struct COMPOSITIONFORM {
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;
};
typedef COMPOSITIONFORM* LPCOMPOSITIONFORM;

struct CANDIDATEFORM {
    DWORD dwIndex;
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;
};
typedef CANDIDATEFORM* LPCANDIDATEFORM;

XE_PORT_UI_API HIMC ImmGetContext(HWND hwnd);
XE_PORT_UI_API BOOL ImmReleaseContext(HWND hwnd, HIMC imc);
XE_PORT_UI_API HIMC ImmCreateContext();
XE_PORT_UI_API BOOL ImmDestroyContext(HIMC imc);
// The window's previous context; null leaves it without one.
XE_PORT_UI_API HIMC ImmAssociateContext(HWND hwnd, HIMC imc);
// Strings in bytes: with no buffer (or 0 bytes) the size needed; otherwise the
// bytes copied (at most bufBytes, whole characters). GCS_CURSORPOS answers the
// cursor; GCS_COMPATTR one ATTR_INPUT byte per character. IMM_ERROR_GENERAL for a
// bad context or index.
XE_PORT_UI_API LONG ImmGetCompositionStringW(HIMC imc, DWORD index, LPVOID buf, DWORD bufBytes);
XE_PORT_UI_API BOOL ImmSetCompositionStringW(HIMC imc, DWORD index, LPVOID comp, DWORD compBytes,
                                             LPVOID read, DWORD readBytes);
XE_PORT_UI_API BOOL ImmNotifyIME(HIMC imc, DWORD action, DWORD index, DWORD value);
XE_PORT_UI_API BOOL ImmGetConversionStatus(HIMC imc, LPDWORD conversion, LPDWORD sentence);
XE_PORT_UI_API BOOL ImmSetConversionStatus(HIMC imc, DWORD conversion, DWORD sentence);
XE_PORT_UI_API BOOL ImmGetOpenStatus(HIMC imc);
XE_PORT_UI_API BOOL ImmSetOpenStatus(HIMC imc, BOOL open);
XE_PORT_UI_API BOOL ImmGetCompositionFontW(HIMC imc, LPLOGFONTW font);
XE_PORT_UI_API BOOL ImmSetCompositionFontW(HIMC imc, LPLOGFONTW font);
XE_PORT_UI_API BOOL ImmGetCompositionWindow(HIMC imc, LPCOMPOSITIONFORM form);
XE_PORT_UI_API BOOL ImmSetCompositionWindow(HIMC imc, LPCOMPOSITIONFORM form);
XE_PORT_UI_API BOOL ImmGetCandidateWindow(HIMC imc, DWORD index, LPCANDIDATEFORM form);
XE_PORT_UI_API BOOL ImmSetCandidateWindow(HIMC imc, LPCANDIDATEFORM form);
XE_PORT_UI_API BOOL ImmGetStatusWindowPos(HIMC imc, LPPOINT pt);
XE_PORT_UI_API BOOL ImmSetStatusWindowPos(HIMC imc, LPPOINT pt);
// No escape is built: every one answers 0 (hanja mode included).
XE_PORT_UI_API LRESULT ImmEscapeW(HKL layout, HIMC imc, UINT escape, LPVOID data);
XE_PORT_UI_API BOOL ImmIsIME(HKL layout);

// The layout's low word is its language, as its high word.
XE_PORT_UI_API HKL GetKeyboardLayout(DWORD threadId);
XE_PORT_UI_API HKL ActivateKeyboardLayout(HKL layout, UINT flags);

namespace xeport {

// The input language (a LANGID such as 0x412); a change posts WM_INPUTLANGCHANGE
// to the focus window.
XE_PORT_UI_API void SetInputLanguage(LANGID language);
XE_PORT_UI_API LANGID InputLanguage();

// For backends: the native input method committed text (after a composition, or
// alone). Posts the result messages to the focus window when it was composing,
// else the characters as WM_CHAR.
XE_PORT_UI_API void DisplayCompositionResult(const std::u16string& text);

} // namespace xeport
