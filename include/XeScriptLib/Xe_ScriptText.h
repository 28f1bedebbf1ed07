// Xe_ScriptUtil: the scanners that cut script text into declarations, statements
// and blocks, the comment remover and the syntax-error list.
//
// Every scanner works on a pointer and a count of UTF-16 code units, also stops at
// a zero unit, and answers an offset from the start of the text it was given; a
// negative answer is one of the XE_SCRIPT_ERR_* codes (or a quote code of
// Xe_ExprUtil). Scanners with an error position write it on failure only.
#pragma once

#include "XeScriptLib/Xe_ScriptDefs.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"

enum : int {
    XE_SCRIPT_ERR_DUPLICATED = -0x2040,
    XE_SCRIPT_ERR_BLOCK_END = -0x2030,
    XE_SCRIPT_ERR_NULL_EXPR = -0x2020,
    XE_SCRIPT_ERR_NAME = -0x2010,
    XE_SCRIPT_ERR_KEYWORD = -0x2000,
    XE_SCRIPT_ERR_EXPRESSION = -0x1750,
    XE_SCRIPT_ERR_ARGUMENT = -0x1740,
    XE_SCRIPT_ERR_PRAGMA = -0x1730,
    XE_SCRIPT_ERR_FUNCTION = -0x1720,
    XE_SCRIPT_ERR_VARIABLE = -0x1710,
    XE_SCRIPT_ERR_AT_PRAGMA = -0x1600,
    XE_SCRIPT_ERR_SQUOTE = -0x1480,
    XE_SCRIPT_ERR_DQUOTE = -0x1470,
    XE_SCRIPT_ERR_BRACKET_END = -0x1460,
    XE_SCRIPT_ERR_BRACKET_START = -0x1450,
    XE_SCRIPT_ERR_PAREN_END = -0x1440,
    XE_SCRIPT_ERR_PAREN_START = -0x1430,
    XE_SCRIPT_ERR_BRACE_END = -0x1420,
    XE_SCRIPT_ERR_BRACE_START = -0x1410,
    XE_SCRIPT_ERR_AT_VARIABLE = -0x1300,
    XE_SCRIPT_ERR_LABEL = -0x1220,
    XE_SCRIPT_ERR_LINE_END = -0x1210,
    XE_SCRIPT_ERR_COMMENT_END = -0x1100,
};

// Statements nested deeper than this inside one another are refused by the block
// scanners with XE_SCRIPT_ERR_BLOCK_END, so that hostile text cannot exhaust the
// native stack.
constexpr int XE_SCRIPT_MAX_NESTING = 256;

namespace Xe_ScriptUtil {

XE_SCRIPT_API int CountCRLF(const WCHAR* text, int n);
XE_SCRIPT_API int FindCRLF(const WCHAR* text, int n);
XE_SCRIPT_API int FindCommentEnd(const WCHAR* text, int n);
XE_SCRIPT_API int FindBraceEnd(const WCHAR* text, int n, WCHAR close, int& errpos);
XE_SCRIPT_API int FindNextToken(const WCHAR* text, int n, int& errpos);
XE_SCRIPT_API int FindSetOP(const WCHAR* text, int n);
XE_SCRIPT_API int SplitLine(const WCHAR* text, int n, Xe_WStrList& out);
XE_SCRIPT_API int FindLineEnd(const WCHAR* text, int n, int& errpos);
XE_SCRIPT_API int FindColonEnd(const WCHAR* text, int n, int& errpos);
XE_SCRIPT_API int FindLineBlock(const WCHAR* text, int n, int& start, int& length, int& errpos);
XE_SCRIPT_API int FindBraceBlock(const WCHAR* text, int n, int& start, int& length, int& errpos);
XE_SCRIPT_API int FindBlock(const WCHAR* text, int n, int& start, int& length, int& errpos);
XE_SCRIPT_API int FindIfBlock(const WCHAR* text, int n, int& errpos);
XE_SCRIPT_API int FindForBlock(const WCHAR* text, int n, int& errpos);
XE_SCRIPT_API int FindWhileBlock(const WCHAR* text, int n, int& errpos);
XE_SCRIPT_API int FindSwitchBlock(const WCHAR* text, int n, int& errpos);
XE_SCRIPT_API int FindCaseToken(const WCHAR* text, int n, int& errpos);
XE_SCRIPT_API void RemoveComment(Xe_WString& text);
// The text of a syntax error code; null for a code without one.
XE_SCRIPT_API const WCHAR* GetSyntexErrorText(int code);
XE_SCRIPT_API void SetSyntexError(Xe_WStrList* errors, int code, const WCHAR* function,
                                  const WCHAR* fragment, int line);
XE_SCRIPT_API Xe_WString GetSyntexError(Xe_WStrList* errors);

} // namespace Xe_ScriptUtil
