// Readers of expression text.
#include "XeScriptLib/Xe_ExprUtil.h"
#include "scriptlib/Xe_ExprPrivate.h"

#include <vector>

#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Splits expression text into tokens and checks its syntax without evaluating it. FindToken skips
// blanks and measures the next token, using FindQuotEnd for quoted text and FindWordEnd for a
// number that starts with a dot. IsValidExpr calls it in a loop, sorts operands with ChkNumber and
// ChkName, and tracks what may come next with one state and a stack of open brackets. Nothing is
// kept between calls, and the text is never changed.
bool IsDigit(WCHAR c) { return c >= '0' && c <= '9'; }

// The characters that end a word.
bool EndsWord(WCHAR c) {
    // '.' is not in the list because FindToken decides it from what comes before: 1.5 is one
    // token, a.b is three.
    switch (c) {
    case 0:
    case '"':
    case '\'':
    case '+':
    case '-':
    case '*':
    case '|':
    case '/':
    case '&':
    case '%':
    case '<':
    case '>':
    case '=':
    case '!':
    case '(':
    case '[':
    case ']':
    case ')':
    case ',':
        return true;
    default:
        return Xe_ExprUtil::IsBlank(c);
    }
}

// Case-insensitive equality of a counted text with an ASCII word.
bool IsWord(const WCHAR* text, int n, const char* word) {
    return XeIsWordNoCase(text, n, word);
}

} // namespace

// Returns the length of the word at the start of text; '#' and '{' are words of one unit.
int Xe_ExprUtil::FindWordEnd(const WCHAR* text, int n) {
    if (!text || n <= 0) return 0;
    if (text[0] == '#' || text[0] == '{') return 1;
    int i = 0;
    // A zero code unit ends the run where it stands, so a count longer than the text
    // never leads past it.
    while (i < n && text[i] && IsWordChar(text[i])) ++i;
    return i;
}

// text[0] is the opening quote, so the scan starts at 1, and the result counts both quotes: 'ab'
// gives 4. A backslash skips the unit after it, so an escaped quote does not close the text.
int Xe_ExprUtil::FindQuotEnd(const WCHAR* text, int n, WCHAR quote) {
    int i = 1;
    while (i < n && text[i]) {
        if (text[i] == '\\') {
            i += 2;
            continue;
        }
        if (text[i] == quote) return i + 1;
        ++i;
    }
    return quote == '\'' ? XE_EXPR_OPEN_SQUOTE : XE_EXPR_OPEN_DQUOTE;
}

// Returns the offset just past the token, so for "  a+1" skip is 2, length 1 and the result 3. A
// lone & or | gives length -1 and a result one below skip, so callers must test length before they
// advance.
int Xe_ExprUtil::FindToken(const WCHAR* text, int n, int& skip, int& length) {
    skip = 0;
    length = 0;
    if (!text) return 0;
    int i = 0;
    while (i < n && text[i] && IsBlank(text[i])) ++i;
    if (i >= n || !text[i]) {
        skip = n;
        return 0;
    }
    skip = i;
    const WCHAR* t = text + i;
    int rest = n - i;
    WCHAR c = t[0];
    WCHAR next = rest > 1 ? t[1] : 0;
    switch (c) {
    case '=':
        length = next == '=' ? 2 : 1;
        break;
    case '<':
        length = (next == '>' || next == '=') ? 2 : 1;
        break;
    case '>':
    case '!':
        length = next == '=' ? 2 : 1;
        break;
    case '&':
        length = next == '&' ? 2 : -1;
        break;
    case '|':
        length = next == '|' ? 2 : -1;
        break;
    case '+':
        length = next == '+' ? 2 : 1;
        break;
    case '-':
        length = next == '-' ? 2 : 1;
        break;
    case '/':
    case '*':
    case '%':
    case '(':
    case '[':
    case ']':
    case ')':
    case ',':
        length = 1;
        break;
    case '.':
        length = IsDigit(next) ? 1 + FindWordEnd(t + 1, rest - 1) : 1;
        break;
    case '"':
    case '\'': {
        int q = FindQuotEnd(t, rest, c);
        // The closing quote may lie past the count when a backslash took the last unit.
        length = q > rest ? rest : q;
        break;
    }
    default: {
        int j = 0;
        while (j < rest) {
            WCHAR d = t[j];
            if (EndsWord(d)) break;
            // A dot stays in the token only after plain digits: 1.2.3 splits into 1.2 and .3, as
            // the text before the second dot already has one and ChkNumber gives 2.
            if (d == '.' && ChkNumber(t, j) != 1) break;
            ++j;
        }
        length = j;
        break;
    }
    }
    return skip + length;
}

// Returns 0 for no number, 1 for a whole number and 2 for one with a dot: -5 gives 1, 1.5 gives 2,
// 1e5 gives 0.
int Xe_ExprUtil::ChkNumber(const WCHAR* text, int n) {
    if (!text || n <= 0) return 0;
    bool dot = false;
    for (int i = 0; i < n && text[i]; ++i) {
        WCHAR c = text[i];
        if (IsBlank(c) || c == '\\') return 0;
        if (i == 0 && (c == '+' || c == '-')) continue;
        if (IsDigit(c)) continue;
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        return 0;
    }
    return dot ? 2 : 1;
}

int Xe_ExprUtil::ChkName(const WCHAR* text, int n) {
    if (!text || n <= 0 || !text[0] || IsDigit(text[0])) return 0;
    for (int i = 0; i < n && text[i]; ++i)
        if (!IsNameChar(text[i])) return 0;
    return 1;
}

// Sorts by the first unit after blanks and backslashes, so .5 gives 4 just as a member dot does.
// There is no count: the text must end in a zero unit.
int Xe_ExprUtil::GetTokenType(const WCHAR* text) {
    if (!text) return -1;
    while (*text && (IsBlank(*text) || *text == '\\')) ++text;
    switch (*text) {
    case 0:
        return -1;
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '&':
    case '|':
    case '<':
    case '>':
    case '=':
    case '!':
    case ',':
        return 1;
    case '[':
        return 2;
    case '(':
        return 3;
    case ')':
    case ']':
        return 9;
    case '.':
        return 4;
    default:
        return 0;
    }
}

int Xe_ExprUtil::IsConstant(const WCHAR* text, int n) {
    if (!text) return 0;
    switch (n) {
    case 3:
        return IsWord(text, n, "nil");
    case 4:
        return IsWord(text, n, "true") || IsWord(text, n, "null");
    case 5:
        return IsWord(text, n, "false");
    default:
        return 0;
    }
}

// null and nil clear value and still return 1, so the result, not the value, tells a match.
int Xe_ExprUtil::GetConstant(const Xe_WString& text, Xe_Variant& value) {
    int n = text.GetLength();
    if (!n) return 0;
    const WCHAR* t = text;
    if (IsWord(t, n, "true")) value = (LONG)1;
    else if (IsWord(t, n, "false")) value = (LONG)0;
    else if (IsWord(t, n, "null") || IsWord(t, n, "nil")) value.Clear();
    else return 0;
    return 1;
}

int Xe_ExprUtil::GetExprVarType(Xe_ExprObject* context, const Xe_WString& name,
                                Xe_ExprObjInfo& info) {
    if (name.IsEmpty()) return -1;
    if (!context) return 1;
    return context->GetVarType(name, info);
}

int Xe_ExprUtil::IsValidExpr(const WCHAR* text, int n) {
    if (!text || n <= 0 || !text[0]) return 0;
    {
        int len = 0;
        while (len < n && text[len]) ++len;
        // A text in outer brackets is passed unchecked; the loop would refuse it, since there '['
        // needs a name before it.
        if (text[0] == '[' && text[len - 1] == ']') return 0;
        n = len;
    }
    // A NAME may be called, indexed or followed by ++; a VALUE may not. ']' gives NAME, so a[1][2]
    // passes, and ')' gives VALUE, so f(1)[0] is refused.
    enum State { START, VALUE, NAME, DOT, OPER, NOT, PREFIX };
    State state = START;
    // Open brackets: a fixed array, then the heap for deeper nesting.
    WCHAR fixed[64];
    std::vector<WCHAR> more;
    int depth = 0;
    auto push = [&](WCHAR b) {
        if (depth < 64) fixed[depth] = b;
        else more.push_back(b);
        ++depth;
    };
    auto top = [&]() -> WCHAR {
        if (!depth) return 0;
        return depth <= 64 ? fixed[depth - 1] : more.back();
    };
    // Needs depth above zero; the callers make sure by testing top(), which gives 0 on an empty
    // stack.
    auto pop = [&]() {
        if (depth > 64) more.pop_back();
        --depth;
    };
    auto afterOperand = [](State s) { return s == NAME || s == VALUE; };

    int pos = 0;
    while (pos < n) {
        int skip, len;
        int r = FindToken(text + pos, n - pos, skip, len);
        if (len < 0) {
            // A single "&" or "|" is no operator of the language.
            WCHAR c = text[pos + skip];
            if (c == '&' || c == '|') return XE_EXPR_BAD_OPERATOR;
            break;
        }
        if (r < 1) break;
        const WCHAR* t = text + pos + skip;
        pos += r;
        WCHAR c = t[0];
        bool isAndOr = IsWord(t, len, "and") || IsWord(t, len, "or");
        if (c == '*' || c == '/' || c == '%' || c == '<' || c == '>' || c == '=' || c == '&' ||
            c == '|' || (c == '!' && len == 2) || isAndOr) {
            if ((state == START && !isAndOr) || state == OPER || state == NOT || state == PREFIX ||
                state == DOT)
                return XE_EXPR_BAD_OPERATOR;
            state = OPER;
        } else if (c == '!') {
            if (state != START && state != OPER && state != NOT) return XE_EXPR_BAD_OPERATOR;
            state = NOT;
        } else if ((c == '+' || c == '-') && len == 1) {
            // A sign is taken as an operator even where it is unary, so a * -1 passes as NAME,
            // OPER, OPER, VALUE.
            if (state == PREFIX || state == DOT || state == NOT) return XE_EXPR_BAD_OPERATOR;
            state = OPER;
        } else if (c == '+' || c == '-') {
            // Before an operand ++ must be followed by one; after a name it ends the operand, so
            // a++ passes and 5++ is refused.
            if (state == START || state == OPER) state = PREFIX;
            else if (state == NAME) state = VALUE;
            else return XE_EXPR_BAD_OPERATOR;
        } else if (c == '(') {
            push('(');
            if (state == VALUE || state == DOT) return XE_EXPR_BAD_OPEN;
            state = START;
        } else if (c == ')') {
            if (top() != '(' || state == OPER || state == PREFIX || state == DOT || state == NOT)
                return XE_EXPR_BAD_CLOSE;
            pop();
            state = VALUE;
        } else if (c == '[') {
            push('[');
            if (state != NAME) return XE_EXPR_BAD_INDEX;
            state = START;
        } else if (c == ']') {
            // START is refused here, so a[] fails where f() passes.
            if (top() != '[' || state == START || state == OPER || state == PREFIX ||
                state == DOT || state == NOT)
                return XE_EXPR_BAD_INDEXEND;
            pop();
            state = NAME;
        } else if (c == ',') {
            // The innermost open bracket must be '(', so a[1,2] is refused.
            if (top() != '(' || state == OPER || state == PREFIX || state == DOT || state == NOT)
                return XE_EXPR_BAD_COMMA;
            state = START;
        } else if (c == '.' && len == 1) {
            if (!afterOperand(state)) return XE_EXPR_BAD_DOT;
            state = DOT;
        } else {
            if (afterOperand(state)) return XE_EXPR_TWO_OPERANDS;
            if (c == '"' || c == '\'' || ChkNumber(t, len) > 0) state = VALUE;
            else if (ChkName(t, len)) state = NAME;
            else return XE_EXPR_BAD_WORD;
        }
    }
    if (depth || state == OPER || state == PREFIX || state == DOT) return XE_EXPR_BAD_END;
    return 0;
}
