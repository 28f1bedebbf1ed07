// The script parser: the top level of a script (globals, functions, includes) and
// function bodies into statement records. Expressions are only checked here; they
// are compiled at their first run.
#include "scriptlib/Xe_ExprPrivate.h"
#include "XeScriptLib/Xe_ExprUtil.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeScriptLib/Xe_Script.h"

namespace {

using namespace Xe_ScriptUtil;

// Nesting of statement lists being parsed on this thread: braces cost the block
// scanners nothing, so the parser bounds its own recursion.
thread_local int t_parseDepth = 0;

// Each instance counts one more statement list on the thread, and its destructor takes it off on
// each way out of the scope. The constructor counts even when the limit is passed, so the
// destructor can subtract without looking at ok. With ok false the owner must return without
// parsing deeper.
struct ParseGuard {
    bool ok;
    ParseGuard() : ok(++t_parseDepth <= XE_SCRIPT_MAX_NESTING) {}
    ~ParseGuard() { --t_parseDepth; }
};

// Line numbers of offsets in one text, counted forward from the last one asked.
class LineCounter {
public:
    // base is the line of offset 0 in text, so a counter over a fragment still gives lines of the
    // whole script: with base 10 and two line breaks before pos, At returns 12. The text is not
    // copied and must outlive the counter.
    LineCounter(const WCHAR* text, int n, int base) : m_text(text), m_n(n), m_base(base) {}
    // Offsets outside the text are clamped to its ends, so a caller may pass an error position
    // without checking it.
    int At(int pos) {
        if (pos > m_n) pos = m_n;
        if (pos < 0) pos = 0;
        // Going back restarts the count at offset 0. The answer stays right, but the text is
        // walked again, so callers mostly ask in rising order.
        if (pos < m_pos) {
            m_pos = 0;
            m_line = 0;
        }
        m_line += CountCRLF(m_text + m_pos, pos - m_pos);
        m_pos = pos;
        return m_base + m_line;
    }

private:
    const WCHAR* m_text;
    int m_n;
    int m_base;
    int m_pos = 0;
    int m_line = 0;
};

// The word of len characters at text is the keyword (ASCII, any case).
bool IsKeyword(const WCHAR* text, int len, const char* word) {
    return XeIsWordNoCase(text, len, word);
}

// Length of the word at the start of text. The callers take 0 as no word here, and they expect a
// lone '#' or '{' to come back as a word of length 1.
int WordAt(const WCHAR* text, int n) { return Xe_ExprUtil::FindWordEnd(text, n); }

// A cleaned copy of n characters; a negative n gives an empty string. Comments go before the trim,
// so blanks that stood between the text and a comment are removed as well.
Xe_WString Piece(const WCHAR* text, int n) {
    Xe_WString s(text, n > 0 ? n : 0);
    RemoveComment(s);
    s.Trim();
    return s;
}

// Zero means the expression is acceptable and any other value is the error code to report, so the
// result reads the opposite way to its name: if (Valid(x)) is the failure branch.
int Valid(const Xe_WString& s) { return Xe_ExprUtil::IsValidExpr(s, s.GetLength()); }

bool IsName(const Xe_WString& s) { return !s.IsEmpty() && s.IsName(); }

// Starts with the keyword and a blank (any case).
bool StartsWithKeyword(const Xe_WString& s, const char* word) {
    // At least one character must follow the word, and it has to be a blank. So "var x" matches
    // "var", while "variable" and a bare "var" do not.
    int len = 0;
    while (word[len]) ++len;
    if (s.GetLength() <= len) return false;
    if (!IsKeyword(s, len, word)) return false;
    return Xe_ExprUtil::IsBlank(s[len]);
}

} // namespace

// ---------------------------------------------------------------- top level

LONG Xe_Script::ParseScript(const Xe_WString& name, Xe_WStrList& includes, const WCHAR* text,
                            Xe_WStrList* errors) {
    // The debug link gets the source before anything is parsed, so it holds the text even when the
    // parse fails.
    if (Xe_ScriptDebugLink* link = XeGetScriptDebugLink()) link->AddScriptSrc(name, text);
    if (!text) return 0;
    const int n = xe_strlenW(text);
    LineCounter lines(text, n, 0);
    int pos = 0;
    while (pos < n) {
        int errpos = 0;
        // t is the distance to the next token. When it is negative it is an error code, and errpos
        // then tells how far from pos the trouble lies.
        int t = FindNextToken(text + pos, n - pos, errpos);
        if (t < 0) {
            SetSyntexError(errors, t, nullptr, nullptr, lines.At(pos + errpos));
            return -1;
        }
        pos += t;
        if (pos >= n) break;
        const WCHAR* at = text + pos;
        const int w = WordAt(at, n - pos);
        if (w == 3 && IsKeyword(at, w, "var")) {
            const int line = lines.At(pos);
            // Skips the three letters and the one character after them, held to n for a text that
            // ends right behind the keyword.
            int p = pos + 4 > n ? n : pos + 4;
            // end is counted from p and includes the semicolon. For "var a=1;" p is 4 and end is
            // 4, so the declaration is the 3 characters "a=1" and pos moves on to 8. The value -1
            // stands for a missing semicolon and gets its own error code; other negative values
            // are reported as they are.
            int end = FindLineEnd(text + p, n - p, errpos);
            if (end == -1) {
                SetSyntexError(errors, XE_SCRIPT_ERR_LINE_END, nullptr, nullptr, line);
                return -1;
            }
            if (end < 0) {
                SetSyntexError(errors, end, nullptr, nullptr, lines.At(p + errpos));
                return -1;
            }
            Xe_WString decl = Piece(text + p, end - 1);
            // Initial values of globals are computed here, during the parse, so an initializer
            // runs against what the script has defined up to this point.
            int rc = AddVariable(decl);
            if (rc < 0) {
                SetSyntexError(errors, rc, nullptr, decl, line);
                return -1;
            }
            pos = p + end;
        } else if (w == 8 && IsKeyword(at, w, "function")) {
            const int line = lines.At(pos);
            int p = pos + 9 > n ? n : pos + 9;
            int t2 = FindNextToken(text + p, n - p, errpos);
            int nw = t2 < 0 ? 0 : WordAt(text + p + t2, n - p - t2);
            // '#' and '{' count as words of length 1, so they are ruled out by hand; otherwise a
            // function without a name would take the brace of its body for one.
            if (t2 < 0 || nw == 0 || (nw == 1 && (text[p + t2] == '#' || text[p + t2] == '{'))) {
                SetSyntexError(errors, XE_SCRIPT_ERR_KEYWORD, nullptr, nullptr, line);
                return -1;
            }
            p += t2;
            Xe_WString fname(text + p, nw);
            if (!Xe_ExprUtil::ChkName(fname, fname.GetLength())) {
                SetSyntexError(errors, XE_SCRIPT_ERR_NAME, fname, nullptr, lines.At(p));
                return -1;
            }
            p += nw;
            int start = 0, length = 0;
            // start and length bound the text inside the parameter brackets and r is the distance
            // past the block, both measured from the p passed in. They have to be used before p
            // moves, because the next search fills the same variables again.
            int r = FindLineBlock(text + p, n - p, start, length, errpos);
            if (r < 0) {
                SetSyntexError(errors, r, fname, nullptr, lines.At(p + errpos));
                return -1;
            }
            Xe_WString proto(text + p + start, length);
            RemoveComment(proto);
            p += r;
            r = FindBraceBlock(text + p, n - p, start, length, errpos);
            if (r < 0) {
                SetSyntexError(errors, r, fname, nullptr, lines.At(p + errpos));
                return -1;
            }
            Xe_WString body(text + p + start, length);
            // The body is parsed from a copy that knows nothing of its place in the script, so the
            // line of its first character is taken here and passed along.
            const int bodyLine = lines.At(p + start);
            // r ends just past the closing brace, so r - 1 is the brace itself.
            const int closeLine = lines.At(p + r - 1);
            // Errors inside the function go to the list only. DefineFunc returns nothing, so a
            // faulty body does not end the load and the next declaration is still read.
            DefineFunc(fname, name, proto, body, line, bodyLine, errors, closeLine);
            pos = p + r;
        } else if (w == 1 && at[0] == '#') {
            const int line = lines.At(pos);
            // A '#' line has no semicolon and runs to the line break. Both the search and the
            // later step over it add 1 for the '#' itself.
            int end = FindCRLF(at + 1, n - pos - 1);
            Xe_WString pragma = Piece(at + 1, end);
            if (AddInclude(includes, pragma) < 0) {
                SetSyntexError(errors, XE_SCRIPT_ERR_AT_PRAGMA, nullptr, nullptr, line);
                return -1;
            }
            pos += 1 + end;
        } else if (w == 0) {
            // Moving by one is what keeps the loop going: without it the same position would be
            // found again on the next pass.
            ++pos; // punctuation between declarations
        } else {
            Xe_WString word(at, w);
            SetSyntexError(errors, XE_SCRIPT_ERR_KEYWORD, nullptr, word, lines.At(pos));
            return -1;
        }
    }
    return 0;
}

void Xe_Script::DefineFunc(const Xe_WString& fname, const Xe_WString& source,
                           const Xe_WString& proto, const Xe_WString& body, int firstLine,
                           int bodyLine, Xe_WStrList* errors, int closeLine) {
    // Both counters move on for a replacement as well as for a new function, and before the
    // function table is touched.
    ++m_nFuncGeneration;
    NewMethodEpoch();
    int at = m_funcs.FindId(fname);
    Xe_ScriptFunc* f = nullptr;
    if (at >= 0) {
        // A later definition replaces the earlier one (appending its statements to
        // the first would run both bodies as one).
        f = m_funcs.GetSafeItem(at);
        if (!f) return;
        if (IsSystemLogMode()) {
            // The notice is built in a list of its own and sent as a system message, so a
            // redefinition does not show up among the caller's parse errors.
            Xe_WStrList note;
            SetSyntexError(&note, XE_SCRIPT_ERR_DUPLICATED, fname, nullptr, firstLine);
            Xe_Result result;
            result.AddMsg(XE_ERR_SCRIPT_PARSE, __FILE__, __LINE__, (const WCHAR*)note[0],
                          (const WCHAR*)nullptr);
            OnSystemError(result);
        }
        // SetInfo appends to both lists, so they must be emptied here. The function keeps its slot
        // in m_funcs, and its index stays the same.
        f->m_params.Clear();
        f->m_body.Clear();
        f->m_strName = fname;
    } else {
        Xe_ScriptFunc fresh(this, fname);
        at = m_funcs.Add(fresh);
        // The pointer is taken from the list because fresh is a local that ends with this branch;
        // what is filled below has to be the stored entry.
        f = m_funcs.GetSafeItem(at);
        if (!f) return;
    }
    // Must come after the name is set, because the parse errors raised in SetInfo quote m_strName.
    f->m_pScript = this;
    f->SetInfo(source, proto, body, firstLine, bodyLine, errors);
    if (XeGetScriptDebugLink()) {
        // A last stop at the closing brace.
        Xe_ScriptOp ret;
        // This record is added only while a debug link is present, so the same source then yields
        // one statement more than it does without one.
        ret.SetOpCode(XE_SOP_RETURN);
        ret.SetLine(closeLine);
        f->m_body.Add(ret);
    }
    // Compiled as it loads, so that no call pays for it.
    f->Compile();
}

// Declares the globals of one var statement and returns how many items it handled, or a negative
// error code. Items are evaluated and stored one after another, so those ahead of a faulty item
// stay declared.
int Xe_Script::AddVariable(const Xe_WString& declaration) {
    Xe_WStrList items;
    int r = SplitLine(declaration, declaration.GetLength(), items);
    if (r < 0) return r;
    int count = 0;
    const int limit = Xe_ScriptSettings::Get().GetArrayLimit();
    for (int i = 0, n = items.Count(); i < n; ++i) {
        const Xe_WString& item = items[i];
        int eq = FindSetOP(item, item.GetLength());
        if (eq < 0) return eq;
        Xe_Variant value;
        Xe_WString vname;
        // Zero means the item has no assignment; it is then either a plain name or a name with an
        // array size.
        if (eq == 0) {
            int br = item.Find('[');
            if (br > 0) {
                vname = item.Left(br);
                vname.Trim();
                if (!IsName(vname)) return XE_SCRIPT_ERR_VARIABLE;
                int close = item.Find(']', br + 1);
                // For "a[3]" br is 1 and close is 3, so Mid(2, 1) gives "3". Without a closing
                // bracket the rest of the item is taken as the size, and the validity check
                // decides.
                Xe_WString size = close < 0 ? item.Mid(br + 1) : item.Mid(br + 1, close - br - 1);
                size.Trim();
                if (Valid(size)) return XE_SCRIPT_ERR_EXPRESSION;
                Xe_Expr expr;
                expr.SetExpr(size);
                Xe_Variant v;
                expr.ExecExpr(this, v);
                LONG count2 = v.ToInteger();
                // Checked before the list is built, so that an oversized count is refused instead
                // of filling memory.
                if (count2 > limit) return XE_SCRIPT_ERR_EXPRESSION;
                if (count2 <= 0) {
                    ++count;
                    continue;
                }
                Xe_VariantList list;
                // The array starts with count2 empty values, so each index below the declared size
                // exists from the start.
                for (LONG k = 0; k < count2; ++k) list.Add(Xe_Variant());
                value.Set(list);
            } else {
                vname = item;
                vname.Trim();
                if (!IsName(vname)) return XE_SCRIPT_ERR_VARIABLE;
            }
        } else {
            vname = item.Left(eq);
            vname.Trim();
            if (!IsName(vname)) return XE_SCRIPT_ERR_VARIABLE;
            Xe_WString rhs = item.Mid(eq + 1);
            rhs.Trim();
            // The check comes first because the expression is run at once; a faulty one is refused
            // and never executed.
            if (Valid(rhs)) return XE_SCRIPT_ERR_EXPRESSION;
            Xe_Expr expr;
            expr.SetExpr(rhs);
            expr.ExecExpr(this, value);
        }
        m_vars.AddVariable(vname, value);
        ++count;
    }
    return count;
}

int Xe_Script::AddInclude(Xe_WStrList& includes, const Xe_WString& pragma) {
    const int len = pragma.GetLength();
    int w = WordAt(pragma, len);
    if (w != 7 || !IsKeyword(pragma, w, "include")) return -1;
    Xe_WString rest = pragma.Mid(7);
    rest.TrimBrace(1);
    return includes.Add(rest);
}

// ---------------------------------------------------------------- functions

void Xe_ScriptFunc::SetInfo(const Xe_WString& source, const Xe_WString& proto,
                            const Xe_WString& body, int firstLine, int bodyLine,
                            Xe_WStrList* errors) {
    // Both parsers append, so the parameter and body lists must be empty on entry; DefineFunc sees
    // to that. Their return codes are not used: the body is parsed even after a bad parameter
    // list, and failures are visible only in errors.
    ParseProto(proto, firstLine, errors);
    m_strSource = source;
    m_nFirstLine = firstLine;
    ParseBody(m_body, body, body.GetLength(), bodyLine, errors);
}

// Replaces the parameters alone. The old ones are dropped first because ParseProto appends, and
// they stay dropped if the new text is faulty.
LONG Xe_ScriptFunc::SetProto(const Xe_WString& proto, int line, Xe_WStrList* errors) {
    m_params.Clear();
    return ParseProto(proto, line, errors);
}

// Replaces the statements alone, clearing first for the same reason. After an error the list holds
// what was parsed up to that point.
LONG Xe_ScriptFunc::SetBody(const Xe_WString& body, int line, Xe_WStrList* errors) {
    m_body.Clear();
    return ParseBody(m_body, body, body.GetLength(), line, errors);
}

// Turns "a, b" into two variable records named a and b, in call order. It stops at the first piece
// that is not a name and returns -1, leaving the parameters before it in the list. An empty
// prototype is valid and adds nothing.
LONG Xe_ScriptFunc::ParseProto(const Xe_WString& proto, int line, Xe_WStrList* errors) {
    Xe_WString all(proto);
    all.Trim();
    if (all.IsEmpty()) return 0;
    Xe_WStrList pieces;
    pieces.Parse(all, u",", 0, 2, 0, 0, 1, 0);
    for (int i = 0, n = pieces.Count(); i < n; ++i) {
        Xe_WString p = pieces[i];
        p.Trim();
        if (!IsName(p)) {
            SetSyntexError(errors, XE_SCRIPT_ERR_ARGUMENT, m_strName, nullptr, line);
            return -1;
        }
        // A parameter uses the same kind of record as a var statement, with the name set and no
        // initial value.
        Xe_ScriptOp op;
        op.SetOpCode(XE_SOP_VAR);
        op.SetLine(line);
        op.GetVar()->m_strName = p;
        m_params.Add(op);
    }
    return 0;
}

// Appends the statements of text to list, calling itself through ParseStatement for nested bodies.
// line is the line of the first character of text. The result is 0, or an error code from the
// statement that ended the list, or else the code last left in last.
LONG Xe_ScriptFunc::ParseBody(Xe_ScriptOpList& list, const WCHAR* text, int n, int line,
                              Xe_WStrList* errors) {
    ParseGuard guard;
    // The depth is tested before anything else, so text nested too deeply is reported as an
    // unfinished block instead of exhausting the stack.
    if (!guard.ok) {
        SetSyntexError(errors, XE_SCRIPT_ERR_BLOCK_END, m_strName, nullptr, line);
        return XE_SCRIPT_ERR_BLOCK_END;
    }
    if (!text || n <= 0) return 0;
    LineCounter lines(text, n, line);
    LONG last = 0;
    int pos = 0;
    while (pos < n) {
        int errpos = 0;
        int t = FindNextToken(text + pos, n - pos, errpos);
        if (t < 0) {
            SetSyntexError(errors, t, m_strName, nullptr, lines.At(pos + errpos));
            return t;
        }
        pos += t;
        if (pos >= n || !text[pos]) break;
        bool stop = false;
        // rc counts only when stop is set. Otherwise the loop goes on and relies on last, which
        // ParseStatement updates for blocks, loops and expressions but leaves alone for var,
        // break, continue and return.
        LONG rc = ParseStatement(list, text, n, pos, lines.At(pos), errors, stop, last);
        if (stop) return rc;
    }
    return last;
}

// One statement at pos; pos moves past it. stop: the list ends with the result.
LONG Xe_ScriptFunc::ParseStatement(Xe_ScriptOpList& list, const WCHAR* text, int n, int& pos,
                                   int line, Xe_WStrList* errors, bool& stop, LONG& last) {
    const WCHAR* at = text + pos;
    const int w = WordAt(at, n - pos);
    int errpos = 0, start = 0, length = 0;
    // Lines of offsets inside this statement, counted from its start.
    LineCounter lines(at, n - pos, line);
    // Reports the error, ends the list and hands back the code, so that a failing branch can be
    // written as one return.
    auto fail = [&](int code, const WCHAR* fragment, int errLine) {
        SetSyntexError(errors, code, m_strName, fragment, errLine);
        stop = true;
        return (LONG)code;
    };
    // The text up to the semicolon after offset p (relative to at): its length, or
    // the end of the list after an error.
    auto lineEnd = [&](int p, int& end) -> bool {
        // end includes the semicolon, counted from p. Callers therefore take end - 1 characters as
        // the content and move pos by p + end.
        end = FindLineEnd(at + p, n - pos - p, errpos);
        if (end == -1) {
            fail(XE_SCRIPT_ERR_LINE_END, nullptr, line);
            return false;
        }
        if (end < 0) {
            fail(end, nullptr, lines.At(p + errpos));
            return false;
        }
        return true;
    };

    if (w == 3 && IsKeyword(at, w, "var")) {
        int end = 0;
        if (!lineEnd(3, end)) return XE_SCRIPT_ERR_LINE_END;
        Xe_WString decl = Piece(at + 3, end - 1);
        pos += 3 + end;
        Xe_WStrList items;
        if (!decl.IsEmpty() && SplitLine(decl, decl.GetLength(), items) < 0)
            return fail(XE_SCRIPT_ERR_EXPRESSION, decl, line);
        // Each declared name gets its own record: "var a = 1, b;" adds two, both with the line of
        // the statement. If an item fails, the ones before it remain in the list.
        for (int i = 0, k = items.Count(); i < k; ++i) {
            Xe_ScriptOp op;
            op.SetOpCode(XE_SOP_VAR);
            op.SetLine(line);
            LONG rc = ParseVar(op, items[i], line, errors);
            if (rc) {
                stop = true;
                return rc;
            }
            list.Add(op);
        }
        return 0;
    }
    if (w == 1 && at[0] == '{') {
        int r = FindBraceBlock(at, n - pos, start, length, errpos);
        if (r < 0) return fail(r, nullptr, lines.At(errpos));
        Xe_ScriptOp op;
        op.SetOpCode(XE_SOP_BLOCK);
        op.SetLine(line);
        // The block is added even if its body failed. stop stays false, so parsing resumes after
        // the closing brace and the code travels on in last.
        last = ParseBody(*op.GetBlock(), at + start, length, lines.At(start), errors);
        list.Add(op);
        pos += r;
        return last;
    }
    if (w == 2 && IsKeyword(at, w, "if")) {
        int end = 0;
        // ParseIf works on offsets from at and returns in end how much it consumed, all else
        // branches included. An error in it ends this list, whereas a failed loop or switch body
        // does not.
        LONG rc = ParseIf(list, at, n - pos, 0, line, errors, end);
        pos += end;
        last = rc;
        if (rc) stop = true;
        return rc;
    }
    const bool isFor = w == 3 && IsKeyword(at, w, "for");
    const bool isWhile = w == 5 && IsKeyword(at, w, "while");
    const bool isSwitch = w == 6 && IsKeyword(at, w, "switch");
    if (isFor || isWhile || isSwitch) {
        const char16_t* word = isFor ? u"for" : isWhile ? u"while" : u"switch";
        // All three forms are a bracketed header followed by a body, so they share the search. The
        // first result is relative to the end of the keyword, the second to p, the end of the
        // header.
        int r = FindLineBlock(at + w, n - pos - w, start, length, errpos);
        if (r < 0) return fail(r, word, lines.At(w + errpos));
        Xe_WString header = Piece(at + w + start, length);
        int p = w + r;
        int bstart = 0, blength = 0;
        int r2 = FindBlock(at + p, n - pos - p, bstart, blength, errpos);
        if (r2 < 0) return fail(r2, word, lines.At(p + errpos));
        const WCHAR* body = at + p + bstart;
        const int bodyLine = lines.At(p + bstart);
        Xe_ScriptOp op;
        op.SetOpCode(isFor ? XE_SOP_FOR : isWhile ? XE_SOP_WHILE : XE_SOP_SWITCH);
        op.SetLine(line);
        LONG rc = isFor ? ParseFor(op, header, line, body, blength, bodyLine, errors)
                  : isWhile ? ParseWhile(op, header, line, body, blength, bodyLine, errors)
                            : ParseSwitch(op, header, line, body, blength, bodyLine, errors);
        // Added once its body is filled, and also when rc is an error. stop is not set, so the
        // statements after the loop or switch are still parsed and their errors still reported.
        list.Add(op);
        pos += p + r2;
        last = rc;
        return rc;
    }
    const bool isBreak = w == 5 && IsKeyword(at, w, "break");
    const bool isContinue = w == 8 && IsKeyword(at, w, "continue");
    if (isBreak || isContinue) {
        int end = 0;
        if (!lineEnd(w, end)) return XE_SCRIPT_ERR_LINE_END;
        Xe_WString rest = Piece(at + w, end - 1);
        // Nothing but blanks and comments may stand between the word and its semicolon.
        if (!rest.IsEmpty()) return fail(XE_SCRIPT_ERR_KEYWORD, isBreak ? u"break" : u"continue", line);
        Xe_ScriptOp op;
        op.SetOpCode(isBreak ? XE_SOP_BREAK : XE_SOP_CONTINUE);
        op.SetLine(line);
        list.Add(op);
        pos += w + end;
        return 0;
    }
    if (w == 6 && IsKeyword(at, w, "return")) {
        int end = 0;
        if (!lineEnd(6, end)) return XE_SCRIPT_ERR_LINE_END;
        Xe_WString value = Piece(at + 6, end - 1);
        Xe_ScriptOp op;
        op.SetOpCode(XE_SOP_RETURN);
        op.SetLine(line);
        if (!value.IsEmpty()) {
            // A faulty value is reported, but the record is still stored and the result is 0, so
            // the parse goes on to find further errors.
            if (int v = Valid(value)) SetSyntexError(errors, v, m_strName, value, line);
            op.GetSet()->m_expr.SetExpr(value);
        }
        list.Add(op);
        pos += 6 + end;
        return 0;
    }
    // ParseIf takes every else that belongs to an if, so one that arrives here has no partner.
    if (w == 4 && IsKeyword(at, w, "else")) return fail(XE_SCRIPT_ERR_KEYWORD, u"else", line);

    int end = 0;
    if (!lineEnd(0, end)) return XE_SCRIPT_ERR_LINE_END;
    Xe_WString stmt = Piece(at, end - 1);
    pos += end;
    // A lone semicolon, or one with only a comment before it, is allowed and leaves no record.
    if (stmt.IsEmpty()) return 0;
    Xe_ScriptOp op;
    op.SetLine(line);
    LONG rc = ParseLine(op, stmt, line, errors);
    // The op code stays unset only when ParseLine could not split the text at all, and that ends
    // the list. A statement whose expression is merely invalid has its op code, so it is kept and
    // the list continues.
    if (op.GetOpCode() == XE_SOP_NONE) {
        stop = true;
        return rc;
    }
    list.Add(op);
    last = rc;
    return rc;
}

// Parses a whole if chain into one record with an item per branch. "if (a) x; else if (b) y; else
// z;" gives two conditional items and one else item, not nested records, so a long chain does not
// add to the nesting depth.
LONG Xe_ScriptFunc::ParseIf(Xe_ScriptOpList& list, const WCHAR* text, int n, int pos, int line,
                            Xe_WStrList* errors, int& end) {
    LineCounter lines(text, n, line);
    Xe_ScriptOp op;
    op.SetOpCode(XE_SOP_IF);
    Xe_ScriptOpIf* rec = op.GetIf();
    int p = pos;
    bool conditional = true;
    int branchLine = line;
    const WCHAR* word = u"if";
    LONG rc = 0;
    int errpos = 0, start = 0, length = 0;
    for (;;) {
        Xe_WString cond;
        if (conditional) {
            // On each conditional pass p stands on the word "if", both at the start and after an
            // else, so 2 steps over it.
            p += 2;
            int r = FindLineBlock(text + p, n - p, start, length, errpos);
            if (r < 0) {
                SetSyntexError(errors, r, m_strName, u"if", lines.At(p + errpos));
                rc = r;
                break;
            }
            cond = Piece(text + p + start, length);
            // A missing or invalid condition is reported without touching rc, so the branch body
            // and the rest of the chain are still parsed.
            if (cond.IsEmpty()) SetSyntexError(errors, XE_SCRIPT_ERR_NULL_EXPR, m_strName, u"if", branchLine);
            else if (int v = Valid(cond)) SetSyntexError(errors, v, m_strName, cond, branchLine);
            p += r;
        }
        int r = FindBlock(text + p, n - p, start, length, errpos);
        if (r < 0) {
            SetSyntexError(errors, r, m_strName, word, lines.At(p + errpos));
            rc = r;
            break;
        }
        // The index equals the count, so each pass works on a new item at the end of the record.
        Xe_ScriptOpItem* item = rec->GetSafeItem(rec->Count());
        if (!item) break;
        item->m_nKind = conditional ? Xe_ScriptOpItem::KIND_COND : Xe_ScriptOpItem::KIND_ELSE;
        if (conditional) item->m_expr.SetExpr(cond);
        item->m_nLine = branchLine;
        rc = ParseBody(item->m_body, text + p + start, length, lines.At(p + start), errors);
        p += r;
        // An error in a branch ends the chain, and so does a plain else, after which no further
        // branch can follow.
        if (rc || !conditional) break;
        int t = FindNextToken(text + p, n - p, errpos);
        if (t < 0) {
            SetSyntexError(errors, t, m_strName, nullptr, lines.At(p + errpos));
            rc = t;
            break;
        }
        // Only looks ahead: p stays behind the last body until an else is confirmed. Any other
        // token is then left for the next statement.
        int q = p + t;
        if (q >= n || WordAt(text + q, n - q) != 4 || !IsKeyword(text + q, 4, "else")) break;
        p = q + 4;
        t = FindNextToken(text + p, n - p, errpos);
        if (t < 0) {
            SetSyntexError(errors, t, m_strName, nullptr, lines.At(p + errpos));
            rc = t;
            break;
        }
        if (p + t >= n) {
            SetSyntexError(errors, XE_SCRIPT_ERR_BLOCK_END, m_strName, u"else", lines.At(q));
            rc = XE_SCRIPT_ERR_BLOCK_END;
            break;
        }
        p += t;
        branchLine = lines.At(p);
        // p is left on the token after the else. If that is "if", the next pass reads a condition;
        // otherwise the token already begins the body of the else.
        conditional = WordAt(text + p, n - p) == 2 && IsKeyword(text + p, 2, "if");
        word = conditional ? u"if" : u"else";
    }
    // Branches completed before an error are kept. When not even the first one was reached, no
    // record is added.
    if (rec->Count() > 0) list.Add(op);
    end = p;
    return rc;
}

// Compiles an assignment, a step or a plain expression into op. It returns the first expression
// error but fills op regardless; op stays without an op code only if the search for the assignment
// operator fails.
LONG Xe_ScriptFunc::ParseLine(Xe_ScriptOp& op, const Xe_WString& text, int line,
                              Xe_WStrList* errors) {
    const int len = text.GetLength();
    int eq = FindSetOP(text, len);
    if (eq < 0) {
        SetSyntexError(errors, XE_SCRIPT_ERR_EXPRESSION, m_strName, text, line);
        return XE_SCRIPT_ERR_EXPRESSION;
    }
    LONG rc = 0;
    auto check = [&](const Xe_WString& s) {
        if (int v = Valid(s)) {
            SetSyntexError(errors, v, m_strName, s, line);
            if (!rc) rc = v;
        }
    };
    if (eq > 0) {
        WCHAR c = text[eq - 1];
        // The character before '=' tells a compound assignment from a plain one. In "a += 2" eq is
        // 3 and the character is '+', so opIndex is 0 and the target is the text before the '+',
        // trimmed to "a".
        int opIndex = c == '+' ? 0 : c == '-' ? 1 : c == '*' ? 2 : c == '/' ? 3 : c == '%' ? 4 : -1;
        Xe_WString left = text.Left(opIndex >= 0 ? eq - 1 : eq);
        left.Trim();
        Xe_WString right = text.Mid(eq + 1);
        right.Trim();
        check(left);
        check(right);
        // A plain name is stored as such, while any other target, such as an array element, is
        // kept as an expression of its own.
        if (IsName(left)) {
            // Relies on the compound op codes lying 0x10 apart in the order + - * / %, for
            // variables and for other targets alike. "a *= 2" has index 2 and becomes
            // XE_SOP_VARADD + 0x20. Changing those codes or the order above would select the wrong
            // operation.
            op.SetOpCode(opIndex < 0 ? (unsigned short)XE_SOP_VARSET : (unsigned short)(XE_SOP_VARADD + 0x10 * opIndex));
            op.GetVar()->m_strName = left;
            op.GetVar()->m_expr.SetExpr(right);
        } else {
            op.SetOpCode(opIndex < 0 ? (unsigned short)XE_SOP_SET : (unsigned short)(XE_SOP_SETADD + 0x10 * opIndex));
            op.GetSet()->m_expr.SetExpr(right);
            op.GetSet()->m_target.SetExpr(left);
        }
        op.SetLine(line);
        return rc;
    }
    check(text);
    const WCHAR* s = text;
    unsigned short step = 0;
    Xe_WString name;
    // The length test leaves at least one character for the operand. Only a plain name gets the
    // short form: "++i" becomes an increment record, while "++a[0]" falls through to the simple
    // expression.
    if (len > 2 && ((s[0] == '+' && s[1] == '+') || (s[0] == '-' && s[1] == '-'))) {
        name = text.Mid(2);
        name.Trim();
        if (IsName(name)) step = s[0] == '+' ? XE_SOP_VARINC : XE_SOP_VARDEC;
    }
    // The trailing form is tried only if the leading one did not match, so an accepted "++i" is
    // not looked at twice.
    if (!step && len > 2 &&
        ((s[len - 1] == '+' && s[len - 2] == '+') || (s[len - 1] == '-' && s[len - 2] == '-'))) {
        name = text.Left(len - 2);
        name.Trim();
        if (IsName(name)) step = s[len - 1] == '+' ? XE_SOP_VARINC : XE_SOP_VARDEC;
    }
    if (step) {
        op.SetOpCode(step);
        op.GetVar()->m_strName = name;
    } else {
        op.SetOpCode(XE_SOP_SIMPLE);
        op.GetSet()->m_expr.SetExpr(text);
    }
    op.SetLine(line);
    return rc;
}

// Fills one declared item into op, which the caller must already have given the variable op code.
// Bad names and an unreadable assignment return an error; an invalid size or initial value is
// reported, but the record is completed and 0 returned.
LONG Xe_ScriptFunc::ParseVar(Xe_ScriptOp& op, const Xe_WString& text, int line,
                             Xe_WStrList* errors) {
    auto bad = [&]() {
        SetSyntexError(errors, XE_SCRIPT_ERR_VARIABLE, m_strName, text, line);
        return (LONG)XE_SCRIPT_ERR_VARIABLE;
    };
    int eq = FindSetOP(text, text.GetLength());
    if (eq < 0) return bad();
    Xe_ScriptOpVar* rec = op.GetVar();
    if (!rec) return bad();
    if (eq == 0) {
        int br = text.Find('[');
        if (br > 0) {
            Xe_WString name = text.Left(br);
            name.Trim();
            if (!IsName(name)) return bad();
            int close = text.Find(']', br + 1);
            Xe_WString size = close < 0 ? text.Mid(br + 1) : text.Mid(br + 1, close - br - 1);
            size.Trim();
            if (int v = Valid(size)) SetSyntexError(errors, v, m_strName, size, line);
            op.ChangeOpCode(XE_SOP_ARRAY);
            // Fetched again because the op code has just changed; the pointer taken earlier
            // belongs to the record as it was before.
            rec = op.GetVar();
            rec->m_strName = name;
            rec->m_expr.SetExpr(size);
            return 0;
        }
        Xe_WString name = text;
        name.Trim();
        if (!IsName(name)) return bad();
        rec->m_strName = name;
        return 0;
    }
    Xe_WString name = text.Left(eq);
    name.Trim();
    if (!IsName(name)) return bad();
    Xe_WString value = text.Mid(eq + 1);
    value.Trim();
    if (int v = Valid(value)) SetSyntexError(errors, v, m_strName, value, line);
    rec->m_strName = name;
    rec->m_expr.SetExpr(value);
    return 0;
}

// The header arrives without its brackets and comments. Errors in its structure return before the
// body is parsed, so the record then has no statements.
LONG Xe_ScriptFunc::ParseFor(Xe_ScriptOp& op, const Xe_WString& header, int line,
                             const WCHAR* body, int n, int bodyLine, Xe_WStrList* errors) {
    Xe_ScriptOpFor* rec = op.GetFor();
    if (!rec) return -1;
    if (header.IsEmpty()) {
        SetSyntexError(errors, XE_SCRIPT_ERR_NULL_EXPR, m_strName, u"for", line);
        return XE_SCRIPT_ERR_NULL_EXPR;
    }
    const int len = header.GetLength();
    int errpos = 0;
    int e1 = FindLineEnd(header, len, errpos);
    // The second search starts behind the first semicolon. If the first one failed, its code is
    // passed on, so the test below sees both cases.
    int e2 = e1 > 0 ? FindLineEnd((const WCHAR*)header + e1, len - e1, errpos) : e1;
    if (e1 < 0 || e2 < 0) {
        int code = (e1 == -1 || e2 == -1) ? XE_SCRIPT_ERR_LINE_END : (e1 < 0 ? e1 : e2);
        SetSyntexError(errors, code, m_strName, u"for", line);
        return code;
    }
    // For "i = 0; i < 5; ++i" e1 is 6 and e2 is 7: the start is the first 5 characters, the
    // condition is Mid(6, 6) and the step is everything from 13 on. The step has no semicolon of
    // its own and may be empty.
    Xe_WString init = header.Left(e1 - 1);
    init.Trim();
    Xe_WString cond = header.Mid(e1, e2 - 1);
    cond.Trim();
    Xe_WString step = header.Mid(e1 + e2);
    step.Trim();
    LONG rc = 0;
    // Splits the start or the step at its commas and adds a record for each piece, as a
    // declaration or as an expression statement. Empty pieces of the second kind are skipped. One
    // with an invalid expression has been reported by ParseLine and is still added.
    auto lines = [&](const Xe_WString& text, Xe_ScriptOpList& into, bool declare) -> LONG {
        if (text.IsEmpty()) return 0;
        Xe_WStrList pieces;
        if (SplitLine(text, text.GetLength(), pieces) < 0) {
            SetSyntexError(errors, XE_SCRIPT_ERR_EXPRESSION, m_strName, declare ? header : text, line);
            return XE_SCRIPT_ERR_EXPRESSION;
        }
        for (int i = 0, k = pieces.Count(); i < k; ++i) {
            Xe_ScriptOp piece;
            piece.SetLine(line);
            LONG r;
            if (declare) {
                piece.SetOpCode(XE_SOP_VAR);
                piece.SetLine(line);
                r = ParseVar(piece, pieces[i], line, errors);
                if (r) return r;
            } else {
                if (pieces[i].IsEmpty()) continue;
                r = ParseLine(piece, pieces[i], line, errors);
                if (piece.GetOpCode() == XE_SOP_NONE) return r;
            }
            into.Add(piece);
        }
        return 0;
    };
    // The match guarantees the word and one blank, so dropping 4 characters leaves only the
    // declarations.
    if (StartsWithKeyword(init, "var")) rc = lines(init.Mid(4), rec->m_init, true);
    else rc = lines(init, rec->m_init, false);
    if (rc) return rc;
    rc = lines(step, rec->m_step, false);
    if (rc) return rc;
    if (!cond.IsEmpty())
        if (int v = Valid(cond)) SetSyntexError(errors, v, m_strName, cond, line);
    // An empty condition is accepted here, unlike in while, and is stored as an empty expression.
    rec->m_cond.SetExpr(cond);
    return ParseBody(rec->m_body, body, n, bodyLine, errors);
}

// An empty condition is refused before the body is looked at, while an invalid one is only
// reported, so that errors in the body come out in the same run.
LONG Xe_ScriptFunc::ParseWhile(Xe_ScriptOp& op, const Xe_WString& cond, int line,
                               const WCHAR* body, int n, int bodyLine, Xe_WStrList* errors) {
    Xe_ScriptOpWhile* rec = op.GetWhile();
    if (!rec) return -1;
    if (cond.IsEmpty()) {
        SetSyntexError(errors, XE_SCRIPT_ERR_NULL_EXPR, m_strName, u"while", line);
        return XE_SCRIPT_ERR_NULL_EXPR;
    }
    if (int v = Valid(cond)) SetSyntexError(errors, v, m_strName, cond, line);
    rec->m_cond.SetExpr(cond);
    return ParseBody(rec->m_body, body, n, bodyLine, errors);
}

// Reads the body as a row of labels, each with the statements up to the next label, and stores
// them as items in source order. Statements ahead of the first label are an error.
LONG Xe_ScriptFunc::ParseSwitch(Xe_ScriptOp& op, const Xe_WString& value, int line,
                                const WCHAR* body, int n, int bodyLine, Xe_WStrList* errors) {
    Xe_ScriptOpSwitch* rec = op.GetSwitch();
    if (!rec) return -1;
    if (value.IsEmpty()) {
        SetSyntexError(errors, XE_SCRIPT_ERR_NULL_EXPR, m_strName, u"switch", line);
        return XE_SCRIPT_ERR_NULL_EXPR;
    }
    if (int v = Valid(value)) SetSyntexError(errors, v, m_strName, value, line);
    rec->m_expr.SetExpr(value);
    if (!body || n <= 0) return 0;
    LineCounter lines(body, n, bodyLine);
    int errpos = 0;
    int p = FindNextToken(body, n, errpos);
    if (p < 0) {
        SetSyntexError(errors, XE_SCRIPT_ERR_KEYWORD, m_strName, u"switch", lines.At(errpos));
        return XE_SCRIPT_ERR_KEYWORD;
    }
    bool previousDefault = false;
    LONG last = 0;
    while (p < n && body[p]) {
        const int w = WordAt(body + p, n - p);
        const bool isCase = w == 4 && IsKeyword(body + p, w, "case");
        const bool isDefault = w == 7 && IsKeyword(body + p, w, "default");
        const int labelLine = lines.At(p);
        // p is at a label on every pass, since the previous body was cut off where the next label
        // begins; any other word here means the switch does not start with one.
        if ((!isCase && !isDefault) || (isDefault && previousDefault)) {
            SetSyntexError(errors, XE_SCRIPT_ERR_KEYWORD, m_strName, u"switch", labelLine);
            return XE_SCRIPT_ERR_KEYWORD;
        }
        int q = p + w;
        int colon = FindColonEnd(body + q, n - q, errpos);
        if (colon == -1) {
            SetSyntexError(errors, XE_SCRIPT_ERR_LABEL, m_strName, u"switch", labelLine);
            return XE_SCRIPT_ERR_LABEL;
        }
        if (colon < 0) {
            SetSyntexError(errors, colon, m_strName, u"switch", lines.At(q + errpos));
            return colon;
        }
        // colon is the distance from the end of the keyword to the ':'. In "case 1: x;" q is 4 and
        // colon is 2, so the label is "1" and the body starts at 7, one past the colon.
        Xe_WString label = Piece(body + q, colon);
        if (isCase && label.IsEmpty())
            SetSyntexError(errors, XE_SCRIPT_ERR_NULL_EXPR, m_strName, u"switch", labelLine);
        else if (isDefault && !label.IsEmpty())
            SetSyntexError(errors, XE_SCRIPT_ERR_EXPRESSION, m_strName, label, labelLine);
        else if (isCase)
            if (int v = Valid(label)) SetSyntexError(errors, v, m_strName, label, labelLine);
        const int bstart = q + colon + 1;
        // k is the length of this label's body, which ends at the next label or at the end of the
        // switch.
        int k = FindCaseToken(body + bstart, n - bstart, errpos);
        if (k < 0) {
            SetSyntexError(errors, k, m_strName, u"switch", lines.At(bstart + errpos));
            return k;
        }
        Xe_ScriptOpItem* item = rec->GetSafeItem(rec->Count());
        if (!item) return -1;
        item->m_nKind = isDefault ? Xe_ScriptOpItem::KIND_ELSE : Xe_ScriptOpItem::KIND_COND;
        if (isCase) item->m_expr.SetExpr(label);
        item->m_nLine = labelLine;
        // With nothing between two labels, as in "case 1: case 2: x;", the first item keeps an
        // empty body. The label is still stored, so its place in the order is not lost.
        int t = FindNextToken(body + bstart, k, errpos);
        if (t >= 0 && t < k) {
            last = ParseBody(item->m_body, body + bstart + t, k - t, lines.At(bstart + t), errors);
            // The failing item is already in the record, but the labels after it are not read.
            if (last) return last;
        }
        previousDefault = isDefault;
        p = bstart + k;
    }
    return last;
}
