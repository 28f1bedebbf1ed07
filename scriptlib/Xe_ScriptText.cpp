// The statement scanners of script text and the syntax-error list.
#include "XeScriptLib/Xe_ScriptText.h"

#include "scriptlib/Xe_ExprPrivate.h"
#include "XeScriptLib/Xe_ExprUtil.h"

namespace {

bool IsBlank(WCHAR c) { return Xe_ExprUtil::IsBlank(c); }

// Nesting depth of the block scanners on this thread.
thread_local int t_nesting = 0;

// Bounds the recursion between FindBlock and the finders it calls. The count goes up even when the
// limit is exceeded and comes down in the destructor, so it balances on every return path; the
// holder has to test ok itself.
struct NestGuard {
    bool ok;
    NestGuard() : ok(++t_nesting <= XE_SCRIPT_MAX_NESTING) {}
    ~NestGuard() { --t_nesting; }
};

// A keyword of the given length at text, compared without regard to case, standing
// as a whole word.
bool IsWord(const WCHAR* text, int n, const char* word) {
    // The word at text is measured first and compared as a whole, so a longer name that merely
    // begins with the keyword does not match.
    return XeIsWordNoCase(text, Xe_ExprUtil::FindWordEnd(text, n), word);
}

// Lower-case label word followed by one of the given characters.
bool IsLabel(const WCHAR* text, int n, const char* word, bool colon) {
    int i = 0;
    for (; word[i]; ++i)
        if (i >= n || text[i] != (WCHAR)word[i]) return false;
    // A label needs a character after the word: "case" at the very end of the text is none. With
    // colon set, "default:" matches as well as "default :"; unlike IsWord, upper case does not.
    if (i >= n) return false;
    WCHAR c = text[i];
    return IsBlank(c) || (colon && c == ':');
}

// Lower-case statement keyword followed by a blank or "(".
bool IsStatementWord(const WCHAR* text, int n, const char* word) {
    int i = 0;
    for (; word[i]; ++i)
        if (i >= n || text[i] != (WCHAR)word[i]) return false;
    return i < n && (IsBlank(text[i]) || text[i] == '(');
}

// Skips a literal or comment at i when one starts there: true with i moved past it,
// or with result set to the failure code.
bool SkipQuoted(const WCHAR* text, int n, int& i, int& result, int& errpos) {
    // False means nothing starts here and no argument was changed. True with a negative result
    // means the literal or comment is not closed; i then still stands on its first character. The
    // caller sets result to 0 beforehand and checks it before going on.
    WCHAR c = text[i];
    int len;
    if (c == '"' || c == '\'') {
        len = Xe_ExprUtil::FindQuotEnd(text + i, n - i, c);
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
        len = Xe_ScriptUtil::FindCommentEnd(text + i, n - i);
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
        // This branch cannot fail: without a line break FindCRLF returns the remaining length, and
        // the comment ends with the text.
        len = Xe_ScriptUtil::FindCRLF(text + i, n - i);
    } else {
        return false;
    }
    if (len < 0) {
        result = len;
        errpos = i;
    } else {
        i += len;
    }
    return true;
}

// Scans to the first character ch outside literals and comments: its offset, -1.
int FindOutside(const WCHAR* text, int n, WCHAR ch, int& errpos) {
    if (!text) return -1;
    int i = 0;
    while (i < n && text[i]) {
        int result = 0;
        if (SkipQuoted(text, n, i, result, errpos)) {
            if (result < 0) return result;
            continue;
        }
        // Compared only after SkipQuoted has declined, so a semicolon inside a string or comment
        // is never reported.
        if (text[i] == ch) return i;
        ++i;
    }
    // Plain "not there", with no position set. FindBlock and FindCaseToken compare with exactly
    // this value to treat a missing semicolon apart from other failures.
    return -1;
}

// Shared form of FindLineBlock and FindBraceBlock.
int FindGroup(const WCHAR* text, int n, WCHAR open, WCHAR close, int notFound, int& start,
              int& length, int& errpos) {
    // Leading blanks and comments are allowed before the opening character. The return value is
    // the offset just past the closing one, while start and length describe the content without
    // outer blanks.
    int pos = Xe_ScriptUtil::FindNextToken(text, n, errpos);
    if (pos < 0) return pos;
    if (pos >= n || !text[pos]) {
        errpos = pos;
        return XE_SCRIPT_ERR_BLOCK_END;
    }
    if (text[pos] != open) {
        errpos = pos;
        return notFound;
    }
    int inner = 0;
    int end = Xe_ScriptUtil::FindBraceEnd(text + pos, n - pos, close, inner);
    if (end < 0) {
        // The inner scanner counts from text + pos, so its error position is shifted back to the
        // start of this text. The other finders shift theirs in the same way.
        errpos = pos + inner;
        return end;
    }
    int s = pos + 1;
    int last = pos + end - 1; // the closing character
    while (s < last && IsBlank(text[s])) ++s;
    int e = last;
    while (e > s && IsBlank(text[e - 1])) --e;
    // For "( a )" end is 5 and last is 4; trimming moves s to 2 and e to 3, so start is 2, length
    // 1 and the result 5. A group of blanks only has s and e meet at last and gives length 0.
    start = s;
    length = e - s;
    return pos + end;
}

// Keyword, header group, then one statement: the shared form of the loop finders.
int FindHeadedBlock(const WCHAR* text, int n, int keyword, int& errpos) {
    // Every loop, switch or if passes through here and may come back through FindBlock for its
    // body, so each nested statement takes one level.
    NestGuard guard;
    if (!guard.ok) {
        errpos = 0;
        return XE_SCRIPT_ERR_BLOCK_END;
    }
    // The keyword is skipped by its length alone and not looked at again; the caller must have
    // recognised it.
    if (n < keyword) {
        errpos = n < 0 ? 0 : n;
        return XE_SCRIPT_ERR_BLOCK_END;
    }
    int start = 0, length = 0, pos = 0;
    int r = FindGroup(text + keyword, n - keyword, '(', ')', XE_SCRIPT_ERR_PAREN_START, start,
                      length, pos);
    if (r < 0) {
        errpos = keyword + pos;
        return r;
    }
    int at = keyword + r;
    // Offsets add up: in "while(a)b;" the keyword takes 5 and the group 3, so the body is searched
    // from 8; it takes 2 and the result is 10. start and length only receive values that are not
    // needed here.
    r = Xe_ScriptUtil::FindBlock(text + at, n - at, start, length, pos);
    if (r < 0) {
        errpos = at + pos;
        return r;
    }
    return at + r;
}

} // namespace

namespace Xe_ScriptUtil {

int CountCRLF(const WCHAR* text, int n) {
    if (!text) return 0;
    int count = 0;
    for (int i = 0; i < n && text[i]; ++i) {
        // "\r\n" is one line break, and a lone "\r" or "\n" also counts as one, so "a\r\nb\n\r"
        // gives 3.
        if (text[i] == '\r') {
            ++count;
            if (i + 1 < n && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            ++count;
        }
    }
    return count;
}

int FindCRLF(const WCHAR* text, int n) {
    if (!text) return 0;
    for (int i = 0; i < n; ++i) {
        // A zero unit ends the text, but the answer is n and not its offset, so a caller's loop
        // bounded by n stops right there.
        if (!text[i]) return n;
        if (text[i] == '\n') return i + 1;
        if (text[i] == '\r') return (i + 1 < n && text[i + 1] == '\n') ? i + 2 : i + 1;
    }
    return n < 0 ? 0 : n;
}

int FindCommentEnd(const WCHAR* text, int n) {
    if (!text) return XE_SCRIPT_ERR_COMMENT_END;
    for (int i = 2; i + 1 < n && text[i]; ++i)
        if (text[i] == '*' && text[i + 1] == '/') return i + 2;
    return XE_SCRIPT_ERR_COMMENT_END;
}

int FindBraceEnd(const WCHAR* text, int n, WCHAR close, int& errpos) {
    int notFound = close == ')'   ? XE_SCRIPT_ERR_PAREN_END
                   : close == ']' ? XE_SCRIPT_ERR_BRACKET_END
                                  : XE_SCRIPT_ERR_BRACE_END;
    if (!text || n <= 0 || !text[0]) {
        errpos = 0;
        return notFound;
    }
    // The first character decides what counts as opening. Only this pair is counted, and other
    // kinds of bracket pass as ordinary text. In "(a(b)c)" the depth goes to 1 and back to 0, and
    // the last ")" gives 7.
    WCHAR open = text[0];
    int depth = 0;
    int i = 1;
    while (i < n && text[i]) {
        int result = 0;
        if (SkipQuoted(text, n, i, result, errpos)) {
            if (result < 0) return result;
            continue;
        }
        WCHAR c = text[i];
        if (c == close) {
            if (depth == 0) return i + 1;
            --depth;
        } else if (c == open) {
            ++depth;
        }
        ++i;
    }
    // Position 0 is the opening character that found no partner. For an unclosed literal inside
    // the group, SkipQuoted has set the position of that literal instead.
    errpos = 0;
    return notFound;
}

// Gives n when only blanks and comments are left, also when a zero unit comes earlier, so callers
// test for pos >= n. The only failure is an unclosed block comment.
int FindNextToken(const WCHAR* text, int n, int& errpos) {
    if (!text) return n < 0 ? 0 : n;
    int i = 0;
    while (i < n && text[i]) {
        WCHAR c = text[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            int len = FindCommentEnd(text + i, n - i);
            if (len < 0) {
                errpos = i;
                return len;
            }
            i += len;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            i += FindCRLF(text + i, n - i);
        } else {
            return i;
        }
    }
    return n < 0 ? 0 : n;
}

int FindSetOP(const WCHAR* text, int n) {
    // Finds the first "=" outside literals and brackets: "a[i=1]=2" gives 6. The result 0 means
    // there is none, and an "=" at offset 0 gives the same answer. Neighbouring characters are not
    // examined, so "a==b" gives 1. Comments are not skipped here.
    if (!text || n <= 0) return 0;
    int depth = 0;
    int i = 0;
    while (i < n && text[i]) {
        WCHAR c = text[i];
        if (c == '"' || c == '\'') {
            int len = Xe_ExprUtil::FindQuotEnd(text + i, n - i, c);
            if (len < 0) return len;
            i += len;
            continue;
        }
        if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            if (depth == 0) return c == ']' ? XE_SCRIPT_ERR_BRACKET_START : XE_SCRIPT_ERR_PAREN_START;
            --depth;
        } else if (c == '=' && depth == 0) {
            return i;
        }
        ++i;
    }
    return depth ? XE_SCRIPT_ERR_PAREN_START : 0;
}

int SplitLine(const WCHAR* text, int n, Xe_WStrList& out) {
    // Appends to out, so the returned count includes what the list held before. "a, f(b,c)" adds
    // "a" and "f(b,c)", because the second comma is at depth 1. Pieces added before a failure stay
    // in the list.
    if (!text || n <= 0) return out.Count();
    int depth = 0;
    int piece = 0;     // start of the current piece
    bool comma = false;
    int i = 0;
    while (i < n && text[i]) {
        WCHAR c = text[i];
        if (c == '"' || c == '\'') {
            int len = Xe_ExprUtil::FindQuotEnd(text + i, n - i, c);
            if (len < 0) return len;
            i += len;
            continue;
        }
        if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            if (depth == 0) return -1;
            --depth;
        } else if (c == ',' && depth == 0) {
            Xe_WString item(text + piece, i - piece);
            out.Add(item.Trim());
            piece = i + 1;
            comma = true;
        }
        ++i;
    }
    // i is the end of the text (count or its zero unit).
    if (i > piece || (!comma && i > 0)) {
        // A comma at the very end adds nothing more: for "a," both i and piece are 2. Text without
        // a comma arrives here as a single piece.
        Xe_WString item(text + piece, i - piece);
        out.Add(item.Trim());
    }
    return out.Count();
}

int FindLineEnd(const WCHAR* text, int n, int& errpos) {
    // The result includes the semicolon, so "x=1;y" gives 4 and the next statement starts there.
    // Brackets are not tracked: a semicolon inside "( )" ends the line too, so a for header has to
    // be taken by FindForBlock.
    int at = FindOutside(text, n, ';', errpos);
    return at < 0 ? at : at + 1;
}

int FindColonEnd(const WCHAR* text, int n, int& errpos) {
    // Unlike FindLineEnd this is the offset of the colon itself, which is also the length of the
    // text before it.
    return FindOutside(text, n, ':', errpos);
}

int FindLineBlock(const WCHAR* text, int n, int& start, int& length, int& errpos) {
    return FindGroup(text, n, '(', ')', XE_SCRIPT_ERR_PAREN_START, start, length, errpos);
}

int FindBraceBlock(const WCHAR* text, int n, int& start, int& length, int& errpos) {
    return FindGroup(text, n, '{', '}', XE_SCRIPT_ERR_BRACE_START, start, length, errpos);
}

// What start and length cover depends on the form: "{ a; }" gives the inside, start 2 and length
// 2, whereas a single statement is given whole, with keyword and semicolon. Both are set on
// success only; the result is the offset behind the block.
int FindBlock(const WCHAR* text, int n, int& start, int& length, int& errpos) {
    int pos = FindNextToken(text, n, errpos);
    if (pos < 0) return pos;
    if (pos >= n || !text[pos]) {
        errpos = pos;
        return XE_SCRIPT_ERR_BLOCK_END;
    }
    // Gets text and not text + pos: FindGroup skips the blanks again itself, and all offsets stay
    // relative to this text.
    if (text[pos] == '{') return FindBraceBlock(text, n, start, length, errpos);
    const WCHAR* t = text + pos;
    int rest = n - pos;
    int inner = 0;
    int len;
    if (IsWord(t, rest, "if")) {
        // Compound statements need their own finders, since a search for the next semicolon would
        // cut "if(a)b;else c;" after "b;".
        len = FindIfBlock(t, rest, inner);
    } else if (IsWord(t, rest, "for")) {
        len = FindForBlock(t, rest, inner);
    } else if (IsWord(t, rest, "while")) {
        len = FindWhileBlock(t, rest, inner);
    } else if (IsWord(t, rest, "switch")) {
        len = FindSwitchBlock(t, rest, inner);
    } else {
        len = FindLineEnd(t, rest, inner);
        // A statement cut off by the end of the text lacks its semicolon.
        if (len == -1) {
            len = XE_SCRIPT_ERR_LINE_END;
            inner = 0;
        }
    }
    if (len < 0) {
        errpos = pos + inner;
        return len;
    }
    start = pos;
    length = len;
    return pos + len;
}

int FindIfBlock(const WCHAR* text, int n, int& errpos) {
    int end = FindHeadedBlock(text, n, 2, errpos);
    if (end < 0) return end;
    int pos = 0;
    int next = FindNextToken(text + end, n - end, pos);
    if (next < 0) {
        errpos = end + pos;
        return next;
    }
    // If only blanks or comments follow, they are counted as part of the statement. When another
    // token follows, the result is end instead, and the blanks before that token are left to the
    // next scan.
    if (end + next >= n || !text[end + next]) return n;
    const WCHAR* t = text + end + next;
    if (!IsWord(t, n - end - next, "else")) return end;
    // FindHeadedBlock has already given its level back, so without this guard a long "else if"
    // chain would recurse through FindBlock without being counted.
    NestGuard guard;
    if (!guard.ok) {
        errpos = end + next;
        return XE_SCRIPT_ERR_BLOCK_END;
    }
    // Skips the four letters of "else". In "if(a)b;else c;" the first part ends at 7, the search
    // goes on at 11, and " c;" adds 3 for a result of 14.
    int at = end + next + 4;
    int start = 0, length = 0;
    int r = FindBlock(text + at, n - at, start, length, pos);
    if (r < 0) {
        errpos = at + pos;
        return r;
    }
    return at + r;
}

// 3 is the length of "for"; the while and switch finders below pass 5 and 6 in the same way.
int FindForBlock(const WCHAR* text, int n, int& errpos) { return FindHeadedBlock(text, n, 3, errpos); }

int FindWhileBlock(const WCHAR* text, int n, int& errpos) {
    return FindHeadedBlock(text, n, 5, errpos);
}

int FindSwitchBlock(const WCHAR* text, int n, int& errpos) {
    return FindHeadedBlock(text, n, 6, errpos);
}

// Advances by whole statements, so a label is recognised only where a statement could begin, and
// labels of a nested switch are passed over together with it. "a;case 1:" gives 2; text that
// starts with a label gives 0, and n means no label is left.
int FindCaseToken(const WCHAR* text, int n, int& errpos) {
    if (!text || n <= 0) return n < 0 ? 0 : n;
    int i = 0;
    while (i < n && text[i]) {
        WCHAR c = text[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        int result = 0;
        if (SkipQuoted(text, n, i, result, errpos)) {
            if (result < 0) return result;
            continue;
        }
        const WCHAR* t = text + i;
        int rest = n - i;
        // Has to come before the statement branches; otherwise FindLineEnd would swallow the label
        // together with the statement behind it.
        if (IsLabel(t, rest, "case", false) || IsLabel(t, rest, "default", true)) return i;
        int inner = 0;
        int len;
        if (c == '{') {
            len = FindBraceEnd(t, rest, '}', inner);
        } else if (IsStatementWord(t, rest, "if")) {
            len = FindIfBlock(t, rest, inner);
        } else if (IsStatementWord(t, rest, "for")) {
            len = FindForBlock(t, rest, inner);
        } else if (IsStatementWord(t, rest, "while")) {
            len = FindWhileBlock(t, rest, inner);
        } else if (IsStatementWord(t, rest, "switch")) {
            len = FindSwitchBlock(t, rest, inner);
        } else {
            len = FindLineEnd(t, rest, inner);
            // The last statement of the body lacks its semicolon: no further label.
            if (len == -1) return n;
        }
        if (len < 0) {
            errpos = i + inner;
            return len;
        }
        // The length of an if includes its else part, so the next round does not meet a stray
        // "else".
        i += len;
    }
    return n;
}

void RemoveComment(Xe_WString& text) {
    int n = text.GetLength();
    if (n <= 0) return;
    WCHAR* p = text.GetSafeBuffer(n);
    if (!p) return;
    // The text is rewritten in place. Each comment takes at least two characters and leaves one,
    // so w never gets ahead of i and no unread character is overwritten.
    int w = 0;
    int i = 0;
    while (i < n && p[i]) {
        WCHAR c = p[i];
        if (c == '"' || c == '\'') {
            int len = Xe_ExprUtil::FindQuotEnd(p + i, n - i, c);
            if (len < 0) len = 1; // a quote without its partner stays an ordinary character
            for (int k = 0; k < len; ++k) p[w++] = p[i + k];
            i += len;
        } else if (c == '/' && i + 1 < n && p[i + 1] == '*') {
            int len = FindCommentEnd(p + i, n - i);
            // An open comment runs to the end of the text.
            i = len < 0 ? n : i + len;
            p[w++] = ' ';
        } else if (c == '/' && i + 1 < n && p[i + 1] == '/') {
            i += FindCRLF(p + i, n - i);
            // FindCRLF also took the line break, and this puts one back, so the lines after the
            // comment keep their numbers: "a//x\r\nb" becomes "a\nb".
            p[w++] = '\n';
        } else {
            p[w++] = c;
            ++i;
        }
    }
    text.FreeExtra(w);
}

// Returns string literals that need no freeing, or null for a code without a message;
// SetSyntexError then leaves the message out.
const WCHAR* GetSyntexErrorText(int code) {
    switch (code) {
    case XE_SCRIPT_ERR_DUPLICATED: return u"Duplicated ID or Name";
    case XE_SCRIPT_ERR_BLOCK_END: return u"Unexpected End of Block";
    case XE_SCRIPT_ERR_NULL_EXPR: return u"Invalid Null Expr";
    case XE_SCRIPT_ERR_NAME: return u"Invalid ID or Name";
    case XE_SCRIPT_ERR_KEYWORD: return u"Invalid Keyword";
    case XE_SCRIPT_ERR_EXPRESSION: return u"Invalid Expression";
    case XE_SCRIPT_ERR_ARGUMENT: return u"Invalid Argument";
    case XE_SCRIPT_ERR_PRAGMA: return u"Invalid Pragma";
    case XE_SCRIPT_ERR_FUNCTION: return u"Invalid Function Declaration";
    case XE_SCRIPT_ERR_VARIABLE: return u"Invalid Variable Declaration";
    case XE_SCRIPT_ERR_AT_PRAGMA: return u"at Pragma";
    case XE_SCRIPT_ERR_SQUOTE: return u"Not Found Matching Quotation ''";
    case XE_SCRIPT_ERR_DQUOTE: return u"Not Found Matching Quotation '\"'";
    case XE_SCRIPT_ERR_BRACKET_END: return u"Not Found Matching Braket ']'";
    case XE_SCRIPT_ERR_BRACKET_START: return u"Not Found Start '['";
    case XE_SCRIPT_ERR_PAREN_END: return u"Not Found Matching Brace ')'";
    case XE_SCRIPT_ERR_PAREN_START: return u"Not Found Block Start '('";
    case XE_SCRIPT_ERR_BRACE_END: return u"Not Found Matching Brace '}'";
    case XE_SCRIPT_ERR_BRACE_START: return u"Not Found Block Start '{'";
    case XE_SCRIPT_ERR_AT_VARIABLE: return u"at Variable Declaration";
    case XE_SCRIPT_ERR_LABEL: return u"Not Found Lavel Mark ':'";
    case XE_SCRIPT_ERR_LINE_END: return u"Not Found Line End ';'";
    case XE_SCRIPT_ERR_COMMENT_END: return u"Not Found Matching Comment '*/'";
    default: return nullptr;
    }
}

void SetSyntexError(Xe_WStrList* errors, int code, const WCHAR* function, const WCHAR* fragment,
                    int line) {
    // Without a list the error is dropped silently.
    if (!errors) return;
    Xe_WString text(u"SYNTAX Error (line ");
    // Lines are counted from 0 internally and shown from 1. The wider type keeps the addition from
    // overflowing when line is the largest int.
    long long shown = (long long)line + 1;
    WCHAR digits[24];
    // Digits are written from the back of the buffer, because the division yields the lowest one
    // first: 42 stores "2", then "4" before it. 24 units are enough for 20 digits, a sign and the
    // terminator.
    int d = (int)(sizeof(digits) / sizeof(digits[0]));
    digits[--d] = 0;
    bool negative = shown < 0;
    unsigned long long u = negative ? 0ULL - (unsigned long long)shown : (unsigned long long)shown;
    // The loop runs at least once, so a line of -1, shown as 0, still prints a digit.
    do {
        digits[--d] = (WCHAR)('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative) digits[--d] = '-';
    text += digits + d;
    text += u") : ";
    if (fragment) {
        text += fragment;
        text += u" : ";
    }
    if (function) {
        text += u"in Function (";
        text += function;
        text += u") : ";
    }
    if (const WCHAR* message = GetSyntexErrorText(code)) text += message;
    errors->Add(text);
}

Xe_WString GetSyntexError(Xe_WStrList* errors) {
    Xe_WString all;
    if (!errors) return all;
    for (int i = 0; i < errors->Count(); ++i) {
        // The separator goes before every entry but the first, so the text does not end with a
        // line break. A null or empty list gives an empty string.
        if (i) all += u"\r\n";
        all += (*errors)[i];
    }
    return all;
}

} // namespace Xe_ScriptUtil
