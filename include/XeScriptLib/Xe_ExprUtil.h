// Xe_ExprUtil: readers of expression text. Every function takes a pointer and a
// count of UTF-16 code units and also stops at a zero code unit; none allocates
// (IsValidExpr only beyond 64 brackets open at once).
//
// Blanks are tab, line feed, carriage return and space; word characters A-Z, a-z,
// 0-9 and "_"; name characters the word characters and every unit from 0x80 up.
#pragma once

#include "XeScriptLib/Xe_ExprObject.h"

// IsValidExpr answers.
enum : int {
    XE_EXPR_BAD_OPERATOR = -12304, // an operator where none may stand
    XE_EXPR_BAD_OPEN = -12320,     // "(" after a value or a dot
    XE_EXPR_BAD_CLOSE = -12336,    // ")" without its "(", or after an operator
    XE_EXPR_BAD_INDEX = -12352,    // "[" not after a name
    XE_EXPR_BAD_INDEXEND = -12368, // "]" without its "[", empty, or after an operator
    XE_EXPR_BAD_COMMA = -12384,    // "," outside parentheses or after an operator
    XE_EXPR_BAD_DOT = -12400,      // "." not after a name or a value
    XE_EXPR_TWO_OPERANDS = -4624,  // two operands in a row
    XE_EXPR_BAD_WORD = -8208,      // neither a number, a quoted string nor a name
    XE_EXPR_BAD_END = -8240,       // ends inside brackets or after an operator, dot or step
};
// FindQuotEnd answers for an open quote.
enum : int {
    XE_EXPR_OPEN_SQUOTE = -5248,
    XE_EXPR_OPEN_DQUOTE = -5232,
};

class XE_SCRIPT_API Xe_ExprUtil {
public:
    static bool IsBlank(WCHAR c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool IsWordChar(WCHAR c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    }
    static bool IsNameChar(WCHAR c) { return IsWordChar(c) || c >= 0x80; }

    // skip + length of the next token (skip: blanks before it); 0 when only blanks
    // or nothing remain (skip = n, length 0) or for null text (both 0). A negative
    // length marks an invalid token: a single "&" or "|", an open quote.
    static int FindToken(const WCHAR* text, int n, int& skip, int& length);
    static int FindWordEnd(const WCHAR* text, int n);
    // Length of the quoted string including both quotes, or XE_EXPR_OPEN_*QUOTE.
    static int FindQuotEnd(const WCHAR* text, int n, WCHAR quote);
    // 0 not a number, 1 integer, 2 decimal.
    static int ChkNumber(const WCHAR* text, int n);
    static int ChkName(const WCHAR* text, int n);
    // -1 end or null, 1 operator or comma, 2 "[", 3 "(", 9 ")" or "]", 4 ".", 0 other.
    static int GetTokenType(const WCHAR* text);
    static int IsConstant(const WCHAR* text, int n);
    static int GetConstant(const Xe_WString& text, Xe_Variant& value);
    static int GetExprVarType(Xe_ExprObject* context, const Xe_WString& name,
                              Xe_ExprObjInfo& info);
    // 0 when well formed, else one of the XE_EXPR_BAD_* codes.
    static int IsValidExpr(const WCHAR* text, int n);
};
