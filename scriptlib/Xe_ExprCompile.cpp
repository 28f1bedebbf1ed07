// Expression ops, op lists and the compiler.
#include <charconv>
#include <cstring>
#include <string>

#include "XeScriptLib/Xe_Expr.h"
#include "scriptlib/Xe_ExprPrivate.h"
#include "XeScriptLib/Xe_ExprUtil.h"

// ---------------------------------------------------------------- Xe_ExprOp

Xe_ExprOp& Xe_ExprOp::operator=(const Xe_ExprOp& other) {
    if (this == &other) return *this;
    m_nCode = other.m_nCode;
    m_nMarker = other.m_nMarker;
    m_strText = other.m_strText;
    // The number is copied for these two codes, the ones whose ops have it filled in after Emit.
    // The three slots below start out fresh instead of being copied, so a copied op shares nothing
    // through them with its source.
    if (m_nCode == XE_OP_INTEGER || m_nCode == XE_OP_DECIMAL) m_number = other.m_number;
    m_slot = Xe_ExprNameSlot();
    m_call = Xe_ExprCallSlot();
    m_row = Xe_ExprRowSlot();
    return *this;
}

// ---------------------------------------------------------------- Xe_ExprOpList

Xe_ExprOpList::Xe_ExprOpList(int blockSize)
    : m_nBlockSize(256), m_ppBlocks(nullptr), m_nShift(8), m_nBlocks(0), m_nCount(0) {
    // The block size is rounded down to a power of two, because GetSafeItem splits an index with a
    // shift and a mask. A request for 8 gives shift 3 and size 8, one for 100 gives shift 6 and
    // size 64. A request outside 1 to 4096 keeps the 256 and 8 set above.
    if (blockSize > 0 && blockSize <= 4096) {
        int shift = 0;
        while ((2 << shift) <= blockSize) ++shift;
        m_nShift = shift;
        m_nBlockSize = 1 << shift;
    }
}

Xe_ExprOpList::Xe_ExprOpList(const Xe_ExprOpList& other) : Xe_ExprOpList(other.m_nBlockSize) {
    Append(other);
}

// The target keeps its own block size, and the items are copied one by one through the op
// assignment, which resets their slots.
Xe_ExprOpList& Xe_ExprOpList::operator=(const Xe_ExprOpList& other) {
    if (this == &other) return *this;
    Start();
    Append(other);
    return *this;
}

// Frees the blocks but leaves block size and shift as they are, so the list can grow again from
// empty.
void Xe_ExprOpList::Clear() {
    for (int i = 0; i < m_nBlocks; ++i) delete[] m_ppBlocks[i];
    delete[] m_ppBlocks;
    m_ppBlocks = nullptr;
    m_nBlocks = 0;
    m_nCount = 0;
}


// Returns the item at an index and grows the list to reach it. A negative index means the last
// item, or item 0 of an empty list, which then comes into being. With blocks of 8, index 20 lies
// in block 20 >> 3 = 2 at place 20 & 7 = 4, and a list with one block doubles its table to 2 and
// then 4.
Xe_ExprOp* Xe_ExprOpList::GetSafeItem(int index) {
    if (index < 0) index = m_nCount > 0 ? m_nCount - 1 : 0;
    int block = index >> m_nShift;
    if (block >= m_nBlocks) {
        int blocks = m_nBlocks ? m_nBlocks : 1;
        while (blocks <= block) blocks *= 2;
        Xe_ExprOp** grown = new Xe_ExprOp*[blocks];
        // Growth moves the block pointers and not the ops, so an op's address stays valid while
        // the list grows. Emit depends on this when it returns an op after appending the next one.
        for (int i = 0; i < m_nBlocks; ++i) grown[i] = m_ppBlocks[i];
        for (int i = m_nBlocks; i < blocks; ++i) grown[i] = new Xe_ExprOp[m_nBlockSize];
        delete[] m_ppBlocks;
        m_ppBlocks = grown;
        m_nBlocks = blocks;
    }
    // Reaching past the end extends the count up to this index. Fields of the items taken in are
    // not reset here, so a caller has to fill what it needs.
    if (index >= m_nCount) m_nCount = index + 1;
    return &m_ppBlocks[block][index & (m_nBlockSize - 1)];
}

Xe_ExprOp* Xe_ExprOpList::Append() { return GetSafeItem(m_nCount); }

// A null op still takes up a place in the list, and its fields are left as they were.
int Xe_ExprOpList::Add(const Xe_ExprOp* op) {
    int index = m_nCount;
    Xe_ExprOp* slot = Append();
    if (op) *slot = *op;
    return index;
}

// The count is read once before the loop, so appending a list to itself stops after the original
// items.
void Xe_ExprOpList::Append(const Xe_ExprOpList& other) {
    int n = other.m_nCount;
    for (int i = 0; i < n; ++i) Add(other.GetItem(i));
}

// ---------------------------------------------------------------- Xe_Expr

// Most expressions are a handful of ops: their list starts small and grows by blocks.
Xe_Expr::Xe_Expr() : m_opList(8), m_nState(XE_EXPR_UNCOMPILED) {}

Xe_Expr::Xe_Expr(const WCHAR* text) : Xe_Expr() { m_strExpr = text; }

Xe_Expr::Xe_Expr(const Xe_Expr& other) : Xe_Expr() { *this = other; }

Xe_Expr::~Xe_Expr() { Clear(); }

// The ops are copied along with the text, but the state goes back to uncompiled, whatever state
// the source was in.
Xe_Expr& Xe_Expr::operator=(const Xe_Expr& other) {
    if (this == &other) return *this;
    DropCode();
    m_strExpr = other.m_strExpr;
    m_opList = other.m_opList;
    m_nState = XE_EXPR_UNCOMPILED;
    return *this;
}

// Clear empties m_strExpr before the new text is stored, so the argument must be a string other
// than this expression's own.
void Xe_Expr::SetExpr(const Xe_WString& text) {
    Clear();
    m_strExpr = text;
}

void Xe_Expr::SetExpr(const WCHAR* text) {
    Clear();
    m_strExpr = text;
}

void Xe_Expr::Clear() {
    DropCode();
    m_nState = XE_EXPR_UNCOMPILED;
    m_opList.Start();
    m_strExpr.Empty();
}

// Gives a shared empty op when the list has none, so the result is never null and callers can read
// its code without a check.
const Xe_ExprOp* Xe_Expr::GetFirstOp() const {
    static const Xe_ExprOp empty;
    const Xe_ExprOp* op = m_opList.GetCount() ? m_opList.GetItem(0) : nullptr;
    return op ? op : &empty;
}

// Stores the text as given and compiles a trimmed copy, so m_strExpr keeps its outer blanks. A
// text of blanks alone passes the empty check here and becomes XE_EXPR_EMPTY in Finish.
LONG Xe_Expr::Parse(const Xe_WString& text, Xe_WString& error) {
    m_strExpr = text;
    if (m_strExpr.IsEmpty()) return XE_EXPR_EMPTY;
    Xe_WString trimmed = m_strExpr;
    trimmed.Trim();
    DropCode();
    m_nState = ParseExpr(trimmed, trimmed.GetLength(), error);
    return m_nState;
}

// A null or empty text means compiling the expression already stored. Unlike the other overload,
// this one trims the stored text itself.
LONG Xe_Expr::Parse(Xe_WString& error, const WCHAR* text) {
    if (text && text[0]) m_strExpr = text;
    if (m_strExpr.IsEmpty()) return XE_EXPR_EMPTY;
    m_strExpr.Trim();
    DropCode();
    m_nState = ParseExpr(m_strExpr, m_strExpr.GetLength(), error);
    // The list form is stored without its brackets: "[a,b]" has 5 characters, and the 3 from
    // position 1 leave "a,b".
    if (m_nState == XE_EXPR_LIST) m_strExpr = m_strExpr.Mid(1, m_strExpr.GetLength() - 2);
    return m_nState;
}

namespace {

bool IsWord(const WCHAR* t, int n, const char* word) {
    return XeIsWordNoCase(t, n, word);
}

// The top hex digit of a code gives its family, and 3 marks operators. Within that family the
// parser also reads the second digit as a group and the lowest digit as the precedence.
bool IsOperatorCode(unsigned short code) { return (code & 0xF000) == 0x3000; }

// The contents of a quoted token: between the quotes, backslash escapes decoded.
void DecodeQuoted(const WCHAR* t, int n, Xe_WString& out) {
    WCHAR quote = t[0];
    std::u16string s;
    s.reserve(n);
    for (int i = 1; i < n; ++i) {
        WCHAR c = t[i];
        if (c == quote) break;
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. Apart from n, r and t the character stands for itself. A backslash in the last
        // place has nothing to escape and is kept.
        if (c == '\\' && i + 1 < n) {
            WCHAR e = t[++i];
            s.push_back(e == 'n' ? u'\n' : e == 'r' ? u'\r' : e == 't' ? u'\t' : e);
            continue;
        }
        s.push_back(c);
    }
    out.Set(s.data(), (int)s.size());
}

// A decimal literal: digits with one ".", an optional sign. The text always writes
// the point, whatever the locale's separator.
double ReadDecimal(const WCHAR* t, int n) {
    char buf[64];
    int j = 0;
    bool negative = false;
    int i = 0;
    // The sign is taken off first because from_chars does not accept a leading "+". For "-2.5" the
    // buffer holds "2.5" and the result is negated at the end.
    if (i < n && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    for (; i < n && j < 62; ++i) buf[j++] = (char)t[i];
    buf[j] = 0;
    double d = 0;
    if (j) {
        // "5." and ".5" read as 5 and 0.5; a lone "." as 0.
        std::from_chars(buf, buf + j, d);
        if (j > 1 && buf[j - 1] == '.') {
            buf[j - 1] = 0;
            std::from_chars(buf, buf + j - 1, d);
        }
    }
    return negative ? -d : d;
}

// The error text of an operator that may not stand after another.
const char* OperatorError(const WCHAR* t, int n) {
    static const struct {
        const char* token;
        const char* text;
    } rows[] = {
        {"*", "Invalid Operator *"},   {"/", "Invalid Operator /"},   {"%", "Invalid Operator %"},
        {"=", "Invalid Operator ="},   {"==", "Invalid Operator ="},  {"<", "Invalid Operator <"},
        {"<=", "Invalid Operator <="}, {"<>", "Invalid Operator <>"}, {">", "Invalid Operator >"},
        {">=", "Invalid Operator >="}, {"&&", "Invalid Operator &&"}, {"||", "Invalid Operator ||"},
        {"and", "Invalid Operator and"}, {"or", "Invalid Operator or"},
    };
    for (const auto& r : rows)
        if (IsWord(t, n, r.token)) return r.text;
    return "Invalid Operator";
}

unsigned short BinaryCode(const WCHAR* t, int n) {
    // The words and doubled signs are tested as a whole, since the switch below looks at the first
    // character. There "=" and "==" both give XE_OP_EQ, and a longer token starting with "<" is
    // XE_OP_LE if "=" follows and XE_OP_NE otherwise.
    if (IsWord(t, n, "and") || IsWord(t, n, "&&")) return XE_OP_AND;
    if (IsWord(t, n, "or") || IsWord(t, n, "||")) return XE_OP_OR;
    switch (t[0]) {
    case '*':
        return XE_OP_MUL;
    case '/':
        return XE_OP_DIV;
    case '%':
        return XE_OP_MOD;
    case '=':
        return XE_OP_EQ;
    case '<':
        return n == 1 ? XE_OP_LT : t[1] == '=' ? XE_OP_LE : XE_OP_NE;
    case '>':
        return n == 1 ? XE_OP_GT : XE_OP_GE;
    default:
        return 0;
    }
}

} // namespace

namespace {

// The compiler of one expression text into an op list: it keeps the list with its
// pending op, the code of the last token and the error text, and reads the text
// token by token.
class ExprParser {
public:
    ExprParser(Xe_ExprOpList& list, const WCHAR* text, int length, Xe_WString& error)
        : m_list(list), m_text(text), m_length(length), m_error(error) {}

    LONG Run() {
        // A text wrapped in brackets is reported as a list before the op list is touched, so no
        // ops are made for it.
        if (m_length > 0 && m_text[0] == '[' && m_text[m_length - 1] == ']') return XE_EXPR_LIST;
        // While tokens are read, the last item of the list is an op still to be filled. Emit fills
        // it and appends another, and Finish turns the one left over into the end op. The name "a"
        // thus ends as two items, the name and the end.
        m_list.Start();
        m_list.Append(); // the pending op
        while (m_pos < m_length) {
            int skip, tl;
            int r = Xe_ExprUtil::FindToken(m_text + m_pos, m_length - m_pos, skip, tl);
            // A negative token length means that no token was found. Apart from the two lone signs
            // below, reading then stops and Finish closes the list with the ops made so far.
            if (tl < 0) {
                WCHAR c = m_text[m_pos + skip];
                // A lone "&" or "|" would otherwise cut the expression short without a word.
                if (c == '&') return Fail(u"Invalid Operator &");
                if (c == '|') return Fail(u"Invalid Operator |");
                break;
            }
            if (r < 1) break;
            const WCHAR* t = m_text + m_pos + skip;
            // The position moves past the token before the token is handled, because ParenFollows
            // and Member look at what comes after it.
            m_pos += r;
            LONG rc = Token(t, tl);
            if (rc) return rc;
        }
        return Finish();
    }

private:
    // Resets the list as well, so a failed compile leaves no half-built run of ops behind.
    LONG Fail(const Xe_WString& message) {
        m_error = message;
        m_list.Start();
        return XE_EXPR_SYNTAXERROR;
    }

    // Fills the pending op and appends the next one.
    Xe_ExprOp* Emit(unsigned short code, const WCHAR* t, int n) {
        Xe_ExprOp* op = m_list.GetItem(-1);
        op->m_nCode = code;
        op->m_nMarker = code == XE_OP_REDUCE ? 1 : 0;
        if (t) op->m_strText.Set(t, n);
        else op->m_strText.Empty();
        // Each field is set again, because Append hands out a place without resetting it.
        op->m_number.d = 0;
        op->m_slot = Xe_ExprNameSlot();
        op->m_call = Xe_ExprCallSlot();
        op->m_row = Xe_ExprRowSlot();
        m_list.Append();
        // Reduce markers are not recorded, so the checks on the previous token see what stood in
        // the source text.
        if (code != XE_OP_REDUCE) m_last = code;
        return op;
    }

    // Counts the pending operators a new operator of this precedence closes.
    int ReduceCount(int precedence) const {
        // Walks back from the last filled op, the one before the pending op. A higher lowest digit
        // binds tighter: such operators are counted and the walk goes on, an equal one is counted
        // and ends it, and a lower one ends it uncounted. For "a - b - c" the second minus finds
        // the first with equal precedence, so one marker closes "a - b" before it, which groups
        // from the left.
        int count = 0;
        int k = m_list.GetCount() - 2;
        while (k >= 0) {
            unsigned short c = m_list.GetItem(k)->m_nCode;
            // A comma bounds the walk, so an operator in one argument does not close those of the
            // argument before it.
            if (c == XE_OP_COMMA || c == XE_OP_END) break;
            // A finished group counts as one operand, so the walk jumps to its matching opener,
            // with nest counting inner pairs of the same kind. In "(a+b)*c" the "*" skips back
            // over the whole group and does not count the "+" inside.
            if (c == XE_OP_CLOSE || c == XE_OP_INDEXEND) {
                unsigned short open = c == XE_OP_CLOSE ? XE_OP_GROUP : XE_OP_INDEX;
                int nest = 0;
                for (; k >= 0; --k) {
                    unsigned short d = m_list.GetItem(k)->m_nCode;
                    if (d == c) ++nest;
                    else if (d == open && --nest == 0) break;
                }
                --k;
                continue;
            }
            // A marker stands for an operator already closed. Taking one off the count cancels
            // that operator when the walk reaches it further back.
            if (c == XE_OP_REDUCE) {
                --count;
                --k;
                continue;
            }
            if (IsOperatorCode(c)) {
                int p = c & 0xF;
                if (p > precedence) {
                    ++count;
                } else if (p == precedence) {
                    ++count;
                    break;
                } else {
                    break;
                }
            }
            --k;
        }
        return count;
    }

    void EmitOperator(unsigned short code, const WCHAR* t, int n) {
        // The markers go in front of the new operator, so what they close is complete before this
        // operator appears in the list.
        for (int m = ReduceCount(code & 0xF); m > 0; --m) Emit(XE_OP_REDUCE, nullptr, 0);
        Emit(code, t, n);
    }

    // Whether "(" follows at the read position, within the count.
    bool ParenFollows() const {
        // GetTokenType reads up to a terminator; the text here may be a counted part
        // of a longer one, so look at what follows within the count.
        int q = m_pos;
        while (q < m_length && (Xe_ExprUtil::IsBlank(m_text[q]) || m_text[q] == '\\')) ++q;
        // Blanks and backslashes are skipped, so "f (x)" still counts as a call. At the end of the
        // text the answer is false.
        return q < m_length && m_text[q] == '(';
    }

    LONG Token(const WCHAR* t, int tl) {
        const WCHAR c = t[0];
        // Operators are recognized before operands, otherwise "and" and "or" could be taken as
        // names.
        if (IsWord(t, tl, "and") || IsWord(t, tl, "or") || c == '*' || c == '/' || c == '%' ||
            c == '+' || c == '-' || c == '<' || c == '>' || c == '=' || c == '!' || c == '&' ||
            c == '|')
            return Operator(t, tl);
        switch (c) {
        case '(':
            // Codes of family 1 cannot be followed directly by "(", except for the three call
            // forms, whose argument list it opens.
            if ((m_last & 0xF000) == 0x1000 && m_last != XE_OP_CALL && m_last != XE_OP_REF &&
                m_last != XE_OP_MEMBERCALL)
                return Fail(u"Invalid token '(' : ");
            Emit(XE_OP_GROUP, t, tl);
            return 0;
        case '[':
            if (IsOperatorCode(m_last)) return Fail(u"Invalid token '[' : ");
            Emit(XE_OP_INDEX, t, tl);
            return 0;
        case ']':
            if (IsOperatorCode(m_last)) return Fail(u"Invalid token ']' : ");
            Emit(XE_OP_INDEXEND, t, tl);
            return 0;
        case ')':
            // A closing parenthesis needs a complete operand before it, but right after the
            // opening one it is allowed, which admits "f()".
            if (IsOperatorCode(m_last) && m_last != XE_OP_GROUP) return Fail(u"Invalid token ))");
            Emit(XE_OP_CLOSE, t, tl);
            return 0;
        case ',':
            Emit(XE_OP_COMMA, t, tl);
            return 0;
        default:
            break;
        }
        if (c == '.' && tl == 1) return Member();
        return Operand(t, tl);
    }

    LONG Operator(const WCHAR* t, int tl) {
        const WCHAR c = t[0];
        const bool afterOperator = IsOperatorCode(m_last);
        // A doubled sign is a postfix when something other than an operator stands before it, as
        // in "a++". At the start or after an operator it is a prefix. The postfix form goes
        // through Emit directly and so closes no pending operators.
        if ((c == '+' || c == '-') && tl == 2) {
            if (m_last != 0 && !afterOperator)
                Emit(c == '+' ? XE_OP_POSTINC : XE_OP_POSTDEC, t, tl);
            else
                EmitOperator(c == '+' ? XE_OP_PREINC : XE_OP_PREDEC, t, tl);
        } else if (c == '+' || c == '-') {
            // After an operator a plus or minus is a sign. It is refused after groups 0x3300 and
            // 0x3400 and accepted after the others, and it gets the same code as the binary form.
            unsigned short group = m_last & 0xFF00;
            if (afterOperator && (group == 0x3300 || group == 0x3400))
                return Fail(c == '+' ? u"Invalid Operator +" : u"Invalid Operator -");
            EmitOperator(c == '+' ? XE_OP_ADD : XE_OP_SUB, t, tl);
        } else if (c == '!' && tl == 2) {
            if (afterOperator) return Fail(u"Invalid Operator !=");
            EmitOperator(XE_OP_NE, t, tl);
        } else if (c == '!') {
            // A "!" may start the text or follow an operand. After an operator it is accepted for
            // groups 0x3100 and 0x3200 and after an opening parenthesis.
            unsigned short group = m_last & 0xFF00;
            if (afterOperator && group != 0x3100 && group != 0x3200 && m_last != XE_OP_GROUP)
                return Fail(u"Invalid Operator !");
            EmitOperator(XE_OP_NOT, t, tl);
        } else {
            if (afterOperator) return Fail(Xe_WString(OperatorError(t, tl)));
            EmitOperator(BinaryCode(t, tl), t, tl);
        }
        return 0;
    }

    // A member name after a lone ".".
    LONG Member() {
        // The name is read here and not through Token, so a word such as "and" after the dot is a
        // member name and not an operator.
        int mskip = 0, mlen = 0;
        int mr = m_pos < m_length
                     ? Xe_ExprUtil::FindToken(m_text + m_pos, m_length - m_pos, mskip, mlen)
                     : 0;
        if (mr < 1 || mlen < 0) {
            Xe_WString message(u"Fail to Find Token ");
            if (mlen > 0) message += Xe_WString(m_text + m_pos + mskip, mlen);
            return Fail(message);
        }
        const WCHAR* m = m_text + m_pos + mskip;
        m_pos += mr;
        Emit(ParenFollows() ? XE_OP_MEMBERCALL : XE_OP_MEMBER, m, mlen);
        return 0;
    }

    // Constants, strings, numbers and names.
    LONG Operand(const WCHAR* t, int tl) {
        const WCHAR c = t[0];
        // The order of the tests decides: a word that IsConstant accepts never reaches the name
        // test below.
        if (Xe_ExprUtil::IsConstant(t, tl)) {
            Emit(XE_OP_CONST, t, tl);
            return 0;
        }
        if (c == '"' || c == '\'') {
            // The op is emitted without text and then filled with the decoded contents, so its
            // text has neither quotes nor escapes. Writing to it after Emit works because growth
            // does not move ops.
            Xe_ExprOp* op = Emit(XE_OP_STRING, nullptr, 0);
            DecodeQuoted(t, tl, op->m_strText);
            return 0;
        }
        int number = Xe_ExprUtil::ChkNumber(t, tl);
        if (number == 1) {
            Xe_ExprOp* op = Emit(XE_OP_INTEGER, t, tl);
            op->m_number.n = op->m_strText.ToInteger();
            return 0;
        }
        if (number == 2) {
            Xe_ExprOp* op = Emit(XE_OP_DECIMAL, t, tl);
            op->m_number.d = ReadDecimal(t, tl);
            return 0;
        }
        if (Xe_ExprUtil::ChkName(t, tl)) {
            // The word "ref" is special just before a parenthesis. Elsewhere it is an ordinary
            // name.
            if (ParenFollows())
                Emit(IsWord(t, tl, "ref") ? XE_OP_REF : XE_OP_CALL, t, tl);
            else
                Emit(XE_OP_NAME, t, tl);
            return 0;
        }
        Xe_WString message(u"Invalid Token ");
        message += Xe_WString(t, tl);
        return Fail(message);
    }

    // The end op, and the state the list makes.
    LONG Finish() {
        Xe_ExprOp* end = m_list.GetItem(-1);
        end->m_nCode = XE_OP_END;
        end->m_nMarker = 0;
        end->m_strText.Empty();

        // The count includes the end op, so 1 means no tokens and 2 means a single one. "(5)"
        // makes four items with its parentheses and is therefore general, not constant.
        int count = m_list.GetCount();
        if (count == 1) return XE_EXPR_EMPTY;
        const Xe_ExprOp* first = m_list.GetItem(0);
        if (count == 2) {
            if (first->m_nCode == XE_OP_NAME) return XE_EXPR_SINGLENAME;
            if (first->m_nCode == XE_OP_CONST || first->m_nCode == XE_OP_STRING ||
                first->m_nCode == XE_OP_INTEGER || first->m_nCode == XE_OP_DECIMAL)
                return XE_EXPR_CONSTANT;
            return XE_EXPR_GENERAL;
        }
        // The first op alone decides this, so "trace(x) + 1" is a trace expression too.
        if (first->m_nCode == XE_OP_CALL) {
            int n = first->m_strText.GetLength();
            const WCHAR* s = first->m_strText;
            if (IsWord(s, n, "trace") || IsWord(s, n, "tracedata") || IsWord(s, n, "tracevar"))
                return XE_EXPR_TRACE;
        }
        return XE_EXPR_GENERAL;
    }

    Xe_ExprOpList& m_list;
    const WCHAR* m_text;
    const int m_length;
    Xe_WString& m_error;
    int m_pos = 0;
    // Code of the last source token, 0 before the first one. The checks on what may follow what
    // rest on it.
    unsigned short m_last = 0;
};

} // namespace

// The ops go straight into m_opList. The state is returned and not stored, which is left to the
// Parse overloads.
LONG Xe_Expr::ParseExpr(const WCHAR* text, int length, Xe_WString& error) {
    return ExprParser(m_opList, text, length, error).Run();
}
