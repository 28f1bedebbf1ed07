// The statement scanners, the comment remover and the syntax-error lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XeScriptLib/Xe_ScriptText.h"

namespace {

using namespace Xe_ScriptUtil;
using S = std::u16string;

// The scanners take their length as an int, hence the cast from the string's size.
int Len(const S& s) { return (int)s.size(); }
S Str(const Xe_WString& s) { return s.IsEmpty() ? S() : S((const WCHAR*)s); }

TEST(ScriptText, LineBreaks) {
    // CR LF counts as one break and a lone CR or LF as one each, which makes three here.
    EXPECT_EQ(CountCRLF(u"a\r\nb\rc\nd", 8), 3);
    EXPECT_EQ(CountCRLF(u"a\r\nb", 2), 1); // a CR cut off from its LF still breaks
    // Counting ends at the null character although the count passed is 4, so the second LF is not
    // seen.
    EXPECT_EQ(CountCRLF(u"a\n\0\n", 4), 1);
    // The result is the position just after the break: 4 for CR LF starting at index 2, and 3 for
    // a single CR or LF there. Text with no break gives the full count.
    EXPECT_EQ(FindCRLF(u"ab\r\ncd", 6), 4);
    EXPECT_EQ(FindCRLF(u"ab\rcd", 5), 3);
    EXPECT_EQ(FindCRLF(u"ab\ncd", 5), 3);
    EXPECT_EQ(FindCRLF(u"abcd", 4), 4);
    EXPECT_EQ(FindCRLF(u"ab\0\n", 4), 4);
}

// Scanners that take only text and count.
TEST(ScriptText, ScanVectors) {
    struct Case {
        const char* what;
        S text;
        // For comments this is the position after the closing mark. For FindSetOP it is the index
        // of the '=', with 0 when none stands outside brackets and literals. The scan stops at the
        // first match, so "a = 'x" gives 2 before the open quote is reached, while "'x = 1" meets
        // the quote first and fails. "x == 1" also gives 2: the first '=' counts.
        int expected;
    } cases[] = {
        {"comment end", u"/* a */b", 7},
        {"comment end needs its own start", u"/*/", XE_SCRIPT_ERR_COMMENT_END},
        {"comment open", u"/* a", XE_SCRIPT_ERR_COMMENT_END},
        {"setop plain", u"a = 1", 2},
        {"setop inside brackets", u"a[i=1]", 0},
        {"setop after call", u"f(x) = 2", 5},
        {"setop equality", u"x == 1", 2},
        {"setop inside literal", u"s = '='", 2},
        {"setop literal first", u"'a=b'", 0},
        {"setop open literal", u"a = 'x", 2},
        {"setop open literal before", u"'x = 1", XE_SCRIPT_ERR_SQUOTE},
        {"setop stray ]", u"a] = 1", XE_SCRIPT_ERR_BRACKET_START},
        {"setop stray )", u"a) = 1", XE_SCRIPT_ERR_PAREN_START},
        {"setop unclosed", u"f(a", XE_SCRIPT_ERR_PAREN_START},
        {"setop none", u"f(a)", 0},
        {"setop empty", u"", 0},
    };
    for (const Case& c : cases) {
        // The first letter of the row's name picks the scanner: 'c' runs FindCommentEnd, anything
        // else FindSetOP. A new row needs a name that fits.
        int r = c.what[0] == 'c' ? FindCommentEnd(c.text.c_str(), Len(c.text))
                                 : FindSetOP(c.text.c_str(), Len(c.text));
        EXPECT_EQ(r, c.expected) << c.what;
    }
}

// Scanners with an error position: result and, on failure, where the construct began.
TEST(ScriptText, ErrposVectors) {
    enum Fn { LineEnd, ColonEnd, BraceParen, BraceBrace, NextToken, CaseToken, If, For, While, Switch };
    struct Case {
        Fn fn;
        S text;
        // Usually the position just past the construct: "if (a) b; else c; d;" gives 17, where the
        // else branch ends. FindCaseToken and FindNextToken instead give the start of what they
        // look for, or the text length when there is none. So "x = 1; case 2: y;" gives 7, but the
        // upper-case CASE is not matched and gives 17, although IF and ELSE are accepted in
        // capitals. After an if, trailing blanks are included when nothing follows (11), but not
        // when another statement does (9).
        int expected;
        // Where the failing part begins, not where the scan gave up: for "x = 'ab;" it is 4, the
        // opening quote. If a body is missing altogether, as after "if (a) b; else", it is the end
        // of the text, 14.
        int errpos; // checked on failure
    } cases[] = {
        {LineEnd, u"a = ';'; b", 8, 0},
        {LineEnd, u"a = \"x;\\\";\" ;", 13, 0},
        {LineEnd, u"a /* ; */ ;", 11, 0},
        {LineEnd, u"a // ;\n b;", 10, 0},
        {LineEnd, u"a = 1", -1, 0},
        {LineEnd, u"a\0;", -1, 0},
        {LineEnd, u"x = 'ab;", XE_SCRIPT_ERR_SQUOTE, 4},
        {LineEnd, u"x = \"ab;", XE_SCRIPT_ERR_DQUOTE, 4},
        {LineEnd, u"x /* ;", XE_SCRIPT_ERR_COMMENT_END, 2},
        {ColonEnd, u"case 'a:': x;", 9, 0},
        {ColonEnd, u"case 1", -1, 0},
        {BraceParen, u"(a)(", 3, 0},
        {BraceParen, u"(a", XE_SCRIPT_ERR_PAREN_END, 0},
        {BraceParen, u"(f(x), ')') + 1", 11, 0},
        {BraceParen, u"(a[)]", 4, 0},
        {BraceParen, u"(a, 'b)", XE_SCRIPT_ERR_SQUOTE, 4},
        {BraceBrace, u"{ a; { b; } /* } */ }", 21, 0},
        {BraceBrace, u"{ a; // }\n", XE_SCRIPT_ERR_BRACE_END, 0},
        {NextToken, u" \t\r\n/* c */ // d\n x", 18, 0},
        {NextToken, u"   ", 3, 0},
        {NextToken, u"  /* open", XE_SCRIPT_ERR_COMMENT_END, 2},
        {CaseToken, u"x = 1; CASE 2: y;", 17, 0},
        {CaseToken, u"x = 1; case 2: y;", 7, 0},
        {CaseToken, u"x; default: y;", 3, 0},
        {CaseToken, u"x; default\t: y;", 3, 0},
        {CaseToken, u"cases = 1; defaults(); case\n3:", 23, 0},
        {CaseToken, u"if (a) { case 1: } else b; case 2:", 27, 0},
        {CaseToken, u"switch(a) { case 1: x; } default:", 25, 0},
        {CaseToken, u"{ case 1; } s = 'case 1'; /* case */ default:", 37, 0},
        {CaseToken, u"x = 'open", XE_SCRIPT_ERR_SQUOTE, 4},
        {CaseToken, u"x = 1", 5, 0},
        {If, u"if (a) b; else c; d;", 17, 0},
        {If, u"IF(a){b;}ELSE if (c) d; else { e; } f;", 35, 0},
        {If, u"if (a) b;  ", 11, 0},
        {If, u"if (a) b; c;", 9, 0},
        {If, u"if (a) b; else", XE_SCRIPT_ERR_BLOCK_END, 14},
        {If, u"if a; b;", XE_SCRIPT_ERR_PAREN_START, 3},
        {If, u"if (a", XE_SCRIPT_ERR_PAREN_END, 3},
        {If, u"if (a) b", XE_SCRIPT_ERR_LINE_END, 7},
        {For, u"for (i = 0; i < 3; i++) { x; } y;", 30, 0},
        {For, u"for (;;) while (1) if (x) break;", 32, 0},
        {While, u"while (a) { x = '}'; }", 22, 0},
        {While, u"while (a) { x; ", XE_SCRIPT_ERR_BRACE_END, 10},
        {Switch, u"switch (v) { case 1: x; }", 25, 0},
        {Switch, u"switch (v)", XE_SCRIPT_ERR_BLOCK_END, 10},
    };
    for (const Case& c : cases) {
        const WCHAR* t = c.text.c_str();
        int n = Len(c.text);
        // No position can be -99, so finding it unchanged afterwards proves that the scanner did
        // not write to it.
        int errpos = -99;
        int r = 0;
        switch (c.fn) {
        case LineEnd: r = FindLineEnd(t, n, errpos); break;
        case ColonEnd: r = FindColonEnd(t, n, errpos); break;
        case BraceParen: r = FindBraceEnd(t, n, ')', errpos); break;
        case BraceBrace: r = FindBraceEnd(t, n, '}', errpos); break;
        case NextToken: r = FindNextToken(t, n, errpos); break;
        case CaseToken: r = FindCaseToken(t, n, errpos); break;
        case If: r = FindIfBlock(t, n, errpos); break;
        case For: r = FindForBlock(t, n, errpos); break;
        case While: r = FindWhileBlock(t, n, errpos); break;
        case Switch: r = FindSwitchBlock(t, n, errpos); break;
        }
        // Narrows the text character by character for the failure message, which is enough because
        // the table holds plain ASCII.
        std::string shown(c.text.begin(), c.text.end());
        EXPECT_EQ(r, c.expected) << shown;
        // The error codes lie below -1. A result of -1 means the mark was simply not found, which
        // carries no position, so it is checked with the successes.
        if (c.expected < -1) EXPECT_EQ(errpos, c.errpos) << shown;
        else EXPECT_EQ(errpos, -99) << shown << ": position written on success";
    }
}

TEST(ScriptText, GroupsAndBlocks) {
    struct Case {
        int fn; // 0 line block, 1 brace block, 2 block
        S text;
        // On success, expected is the position after the block, while start and length describe
        // its trimmed content. "  ( a, b  ) x" gives 11, with "a, b" at 4 for 4 characters. A
        // blank group such as "(   )" has length 0 and its start on the closing bracket. FindBlock
        // strips braces from a braced block but keeps a simple statement with its ';' and a
        // keyword statement whole. "iffy(a);" shows that a keyword must be a complete word.
        int expected, start, length, errpos;
    } cases[] = {
        {0, u"  ( a, b  ) x", 11, 4, 4, 0},
        {0, u"(   )", 5, 4, 0, 0},
        {0, u"/* c */(x)", 10, 8, 1, 0},
        {0, u"   ", XE_SCRIPT_ERR_BLOCK_END, 0, 0, 3},
        {0, u"  x)", XE_SCRIPT_ERR_PAREN_START, 0, 0, 2},
        {0, u"  (x", XE_SCRIPT_ERR_PAREN_END, 0, 0, 2},
        {0, u"  (x, \"y)", XE_SCRIPT_ERR_DQUOTE, 0, 0, 6},
        {1, u"\n{\n a;\n}\n", 8, 4, 2, 0},
        {1, u"(a)", XE_SCRIPT_ERR_BRACE_START, 0, 0, 0},
        {2, u"  { x; }  y;", 8, 4, 2, 0},
        {2, u"  x = 1; y;", 8, 2, 6, 0},
        {2, u" if (a) b; else c; d;", 18, 1, 17, 0},
        {2, u" iffy(a); d;", 9, 1, 8, 0},
        {2, u" WHILE (a) b;", 13, 1, 12, 0},
        {2, u"  ", XE_SCRIPT_ERR_BLOCK_END, 0, 0, 2},
        {2, u"  x = 1", XE_SCRIPT_ERR_LINE_END, 0, 0, 2},
        {2, u"  for (a) { ", XE_SCRIPT_ERR_BRACE_END, 0, 0, 10},
    };
    for (const Case& c : cases) {
        // The value -5 matches no expected position or length, so an output the scanner failed to
        // set is noticed.
        int start = -5, length = -5, errpos = -5;
        const WCHAR* t = c.text.c_str();
        int n = Len(c.text);
        // The three finders share one signature, so one table can drive them by number.
        int r = c.fn == 0   ? FindLineBlock(t, n, start, length, errpos)
                : c.fn == 1 ? FindBraceBlock(t, n, start, length, errpos)
                            : FindBlock(t, n, start, length, errpos);
        std::string shown(c.text.begin(), c.text.end());
        EXPECT_EQ(r, c.expected) << shown;
        // Start and length are compared just on success, and the error position just on failure,
        // because the table gives no meaningful value for the other case.
        if (r >= 0) {
            EXPECT_EQ(start, c.start) << shown;
            EXPECT_EQ(length, c.length) << shown;
        } else {
            EXPECT_EQ(errpos, c.errpos) << shown;
        }
    }
}

TEST(ScriptText, DeepNestingIsRefused) {
    S text;
    // With no braces, each if is the body of the one before it, so the text nests 2000 levels
    // deep. It is well formed, and the refusal comes from depth alone.
    for (int i = 0; i < 2000; ++i) text += u"if(a)";
    text += u"b;";
    int errpos = 0;
    EXPECT_EQ(FindIfBlock(text.c_str(), Len(text), errpos), XE_SCRIPT_ERR_BLOCK_END);
    S shallow;
    for (int i = 0; i < 100; ++i) shallow += u"if(a)";
    shallow += u"b;";
    // A hundred levels must still pass, and the result is the whole length: 100 times 5 characters
    // plus 2 for "b;", so 502. The depth limit has to stay between these two sizes.
    EXPECT_EQ(FindIfBlock(shallow.c_str(), Len(shallow), errpos), Len(shallow));
    // the guard unwinds: a later short scan is not refused
    EXPECT_EQ(FindIfBlock(u"if(a)b;", 7, errpos), 7);
}

TEST(ScriptText, SplitLine) {
    struct Case {
        S text;
        // The number of pieces, or a negative value on failure. Commas inside brackets or quotes
        // do not split, and pieces are trimmed. A comma as the last character adds nothing, so
        // "a," gives 1, but a blank after it starts an empty piece, so "a, " gives 2. A stray
        // closing bracket gives -1.
        int result;
        std::vector<S> pieces;
    } cases[] = {
        {u" a , b[1,2] ,f(x, y)", 3, {u"a", u"b[1,2]", u"f(x, y)"}},
        {u"a,", 1, {u"a"}},
        {u",a", 2, {u"", u"a"}},
        {u"a, ", 2, {u"a", u""}},
        {u"'x,y', \"p,q\"", 2, {u"'x,y'", u"\"p,q\""}},
        {u"", 0, {}},
        {u"a), b", -1, {}},
        {u"a, 'b", XE_SCRIPT_ERR_SQUOTE, {}},
    };
    for (const Case& c : cases) {
        Xe_WStrList out;
        int r = SplitLine(c.text.c_str(), Len(c.text), out);
        std::string shown(c.text.begin(), c.text.end());
        EXPECT_EQ(r, c.result) << shown;
        // After a failure the list contents are not checked, so callers should not rely on them.
        if (r < 0) continue;
        ASSERT_EQ(out.Count(), (int)c.pieces.size()) << shown;
        for (int i = 0; i < out.Count(); ++i) EXPECT_EQ(Str(out[i]), c.pieces[i]) << shown;
    }
    Xe_WStrList kept;
    kept.Add(u"first");
    // The return value is the size of the whole list, not the number of pieces added: one held
    // before plus one new gives 2.
    EXPECT_EQ(SplitLine(u"x", 1, kept), 2) << "appends to what the list holds";
}

TEST(ScriptText, RemoveComment) {
    struct Case {
        S text, expected;
    } cases[] = {
        {u"a/*x*/b", u"a b"},
        {u"a = 1; // note\r\nb = 2;", u"a = 1; \nb = 2;"},
        {u"s = '/* no */'; t = \"// no\";", u"s = '/* no */'; t = \"// no\";"},
        {u"s = 'it\\'s' /* c */", u"s = 'it\\'s'  "},
        {u"x = 'open /* c */ y", u"x = 'open   y"},
        {u"a /* open", u"a  "},
        {u"a // end", u"a \n"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        Xe_WString text(c.text.c_str(), Len(c.text));
        // Taken before the removal, because RemoveComment rewrites its argument in place and must
        // separate it from other holders first.
        Xe_WString shared(text);
        RemoveComment(text);
        EXPECT_EQ(Str(text), c.expected);
        EXPECT_EQ(Str(shared), c.text) << "a sharing copy keeps the original";
    }
}

TEST(ScriptText, SyntaxErrorLines) {
    Xe_WStrList errors;
    SetSyntexError(&errors, XE_SCRIPT_ERR_LINE_END, u"f", nullptr, 4);
    SetSyntexError(&errors, XE_SCRIPT_ERR_KEYWORD, nullptr, u"break", 0);
    SetSyntexError(&errors, XE_SCRIPT_ERR_DQUOTE, u"g", u"x = \"a", 99999);
    // A code without a message still adds its line, which then ends after the last separator with
    // nothing behind it.
    SetSyntexError(&errors, -0x3010, u"h", u"a +", 2);
    SetSyntexError(&errors, XE_SCRIPT_ERR_AT_PRAGMA, nullptr, nullptr, 0);
    ASSERT_EQ(errors.Count(), 5);
    EXPECT_EQ(Str(errors[0]), u"SYNTAX Error (line 5) : in Function (f) : Not Found Line End ';'");
    // Null parts are left out along with their separators. When both are given, the source text
    // comes before the function name.
    EXPECT_EQ(Str(errors[1]), u"SYNTAX Error (line 1) : break : Invalid Keyword");
    EXPECT_EQ(Str(errors[2]),
              u"SYNTAX Error (line 100000) : x = \"a : in Function (g) : Not Found Matching Quotation '\"'");
    EXPECT_EQ(Str(errors[3]), u"SYNTAX Error (line 3) : a + : in Function (h) : ");
    EXPECT_EQ(Str(errors[4]), u"SYNTAX Error (line 1) : at Pragma");
    SetSyntexError(nullptr, XE_SCRIPT_ERR_KEYWORD, nullptr, nullptr, 0); // nothing collected

    Xe_WStrList two;
    two.Add(u"one");
    two.Add(u"two");
    // Entries are joined with CR LF between them and none after the last.
    EXPECT_EQ(Str(GetSyntexError(&two)), u"one\r\ntwo");
    Xe_WStrList none;
    // An empty list and a null list both give empty text, so a caller need not tell them apart.
    EXPECT_TRUE(GetSyntexError(&none).IsEmpty());
    EXPECT_TRUE(GetSyntexError(nullptr).IsEmpty());
}

TEST(ScriptText, EveryCodeHasItsText) {
    struct Case {
        // Written as numbers and not as the named constants, so changing a constant's value or its
        // message breaks a row here.
        int code;
        // Compared letter for letter, spelling included. Changing a message means changing its row
        // as well.
        S text;
    } cases[] = {
        {-0x2040, u"Duplicated ID or Name"}, {-0x2030, u"Unexpected End of Block"},
        {-0x2020, u"Invalid Null Expr"}, {-0x2010, u"Invalid ID or Name"},
        {-0x2000, u"Invalid Keyword"}, {-0x1750, u"Invalid Expression"},
        {-0x1740, u"Invalid Argument"}, {-0x1730, u"Invalid Pragma"},
        {-0x1720, u"Invalid Function Declaration"}, {-0x1710, u"Invalid Variable Declaration"},
        {-0x1600, u"at Pragma"}, {-0x1480, u"Not Found Matching Quotation ''"},
        {-0x1470, u"Not Found Matching Quotation '\"'"}, {-0x1460, u"Not Found Matching Braket ']'"},
        {-0x1450, u"Not Found Start '['"}, {-0x1440, u"Not Found Matching Brace ')'"},
        {-0x1430, u"Not Found Block Start '('"}, {-0x1420, u"Not Found Matching Brace '}'"},
        {-0x1410, u"Not Found Block Start '{'"}, {-0x1300, u"at Variable Declaration"},
        {-0x1220, u"Not Found Lavel Mark ':'"}, {-0x1210, u"Not Found Line End ';'"},
        {-0x1100, u"Not Found Matching Comment '*/'"},
    };
    for (const Case& c : cases) {
        // A new list for each row, because errors are appended and index 0 must be this row's
        // message.
        Xe_WStrList errors;
        SetSyntexError(&errors, c.code, nullptr, nullptr, 0);
        EXPECT_EQ(Str(errors[0]), u"SYNTAX Error (line 1) : " + c.text) << c.code;
    }
}

} // namespace
