// Scripts end to end: parsing (syntax-error lines, statement records, globals at
// parse time, includes), running (scoping, control flow, references, errors,
// limits) and the script object's own interface.
#include <gtest/gtest.h>
#include <xeport/threadid.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "XeClassLib/Xe_MessageList.h"
#include "XeScriptLib/Xe_Script.h"
#include "script_doubles.h"

namespace {

using xetest::Narrow;

// A host as the form runtime is one: it looks the script's globals up before its
// own names, and records what it is told.
class Host : public xetest::TestContext {
public:
    // Not owned. SetUp points it at the fixture's script, and it stays there when a test runs a
    // local script with this host, so the globals of such a local script are not looked up here.
    Xe_Script* script = nullptr;
    std::vector<std::string> systemTexts;

    // A global of the script wins over a name of the host. When one is found the create flag plays
    // no part, because nothing has to be made; otherwise the base class decides with that flag.
    LONG SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) override {
        if (script)
            if (Xe_Variable* g = script->GetVariable(name)) {
                // Writes into the global's own storage, so a later GetVarValue on the script sees
                // the new value. The test on globals assigned through the host depends on this.
                g->GetVar().Set(value);
                return 0;
            }
        return TestContext::SetCtxVar(name, value, create);
    }
    void OnSystemError(const Xe_Result& result) override {
        // Keeps only the last entry of the result, so a report made of several entries adds one
        // text here.
        systemTexts.push_back(Narrow(result.GetMessageStr(result.Count() - 1, 0)));
    }
};

// Gives all collected errors as one string, with \r\n between them and an empty string for no
// errors, so a single comparison checks their number, order and wording.
std::string Errors(Xe_WStrList& list) { return Narrow(Xe_ScriptUtil::GetSyntexError(&list)); }

class ScriptTest : public ::testing::Test {
protected:
    // Declared before the script on purpose of lifetime: members are destroyed in reverse order,
    // so the script goes first while the host it points to still exists.
    Host host;
    Xe_Script script;
    Xe_WStrList errors;

    // Links both ways. The script asks the host for names it does not know, and the host writes
    // assignments back into the script's globals.
    void SetUp() override {
        script.SetExternalContext(&host);
        host.script = &script;
    }
    // The settings are one object for the whole process, so a depth lowered by one test would
    // reach the next. Only the depth is restored here; tests that change the step, text or array
    // limit put them back themselves.
    void TearDown() override { Xe_ScriptSettings::Get().SetCallDepth(Xe_ScriptSettings::kDefaultCallDepth); }

    LONG Parse(const char16_t* text) { return script.Parse(u"test", text, nullptr, &errors); }
    // Parses without error and runs main().
    LONG Run(const char16_t* text, Xe_Variant& result) {
        // These checks do not end the test, so main runs even after a failed parse, and the value
        // returned is that of the run, not of the parse.
        EXPECT_EQ(Parse(text), 0);
        EXPECT_EQ(Errors(errors), "");
        return script.ExecFunc(u"main", nullptr, result);
    }
};

// ---------------------------------------------------------------- syntax errors

TEST_F(ScriptTest, SyntaxErrorsGiveTheirExactLines) {
    struct Case {
        const char16_t* text;
        // Tells how far an error reaches. One inside a body that could be delimited leaves 0 and
        // shows only in the list, while one at the top level, or a bracket, quote or comment
        // without its end, gives -1. The same text "var a[2] = 5;" is -1 outside a function and 0
        // inside one.
        LONG rc;
        // Lines in these texts count from 1, whereas the line numbers in the parsed records count
        // from 0.
        const char* lines;
    } cases[] = {
        {u"function f() { x = 1 }", 0, "SYNTAX Error (line 1) : in Function (f) : Not Found Line End ';'"},
        {u"var b = 2;\nvar a = 1", -1, "SYNTAX Error (line 2) : Not Found Line End ';'"},
        {u"#pragma once\nfunction f() {}", -1, "SYNTAX Error (line 1) : at Pragma"},
        {u"function F(a,,b) {}", 0, "SYNTAX Error (line 1) : in Function (F) : Invalid Argument"},
        {u"function f() {\n  if (x) {} else\n}", 0,
         "SYNTAX Error (line 2) : else : in Function (f) : Unexpected End of Block"},
        {u"function f() { switch (x) { foo; case 1: break; } }", 0,
         "SYNTAX Error (line 1) : switch : in Function (f) : Invalid Keyword"},
        {u"var a[2] = 5;", -1, "SYNTAX Error (line 1) : a[2] = 5 : Invalid Variable Declaration"},
        {u"function f() { var a[2] = 5; }", 0,
         "SYNTAX Error (line 1) : a[2] = 5 : in Function (f) : Invalid Variable Declaration"},
        // the validity check's codes: a text where the table has one, else none
        {u"\n\nfunction g() {\n  a = 1;\n  c = 1 +;\n  d = * 2;\n  e = a b;\n}", 0,
         "SYNTAX Error (line 5) : 1 + : in Function (g) : Unexpected End of Block\r\n"
         "SYNTAX Error (line 6) : * 2 : in Function (g) : \r\n"
         "SYNTAX Error (line 7) : a b : in Function (g) : Not Found Line End ';'"},
        // one broken body never stops the next function
        {u"function f() { else; }\nfunction g() { return (; }", 0,
         "SYNTAX Error (line 1) : else : in Function (f) : Invalid Keyword\r\n"
         "SYNTAX Error (line 2) : ( : in Function (g) : Unexpected End of Block"},
        {u"var a = 1;\nfoo bar;", -1, "SYNTAX Error (line 2) : foo : Invalid Keyword"},
        {u"var a = 1;\n/* open", -1, "SYNTAX Error (line 2) : Not Found Matching Comment '*/'"},
        {u"function 1f() {}", -1, "SYNTAX Error (line 1) : in Function (1f) : Invalid ID or Name"},
        {u"function f( {}", -1, "SYNTAX Error (line 1) : in Function (f) : Not Found Matching Brace ')'"},
        {u"function f() {\n  if () x = 1;\n}", 0, "SYNTAX Error (line 2) : if : in Function (f) : Invalid Null Expr"},
        {u"function f() {\n  switch (x) { case 1 break; }\n}", 0,
         "SYNTAX Error (line 2) : switch : in Function (f) : Not Found Lavel Mark ':'"},
        {u"function f() { for (i = 0; i < 2) {} }", 0,
         "SYNTAX Error (line 1) : for : in Function (f) : Not Found Line End ';'"},
        {u"function f() { break 2; }", 0, "SYNTAX Error (line 1) : break : in Function (f) : Invalid Keyword"},
        {u"function f() { s = 'x; }", -1,
         "SYNTAX Error (line 1) : in Function (f) : Not Found Matching Quotation ''"},
    };
    for (const Case& c : cases) {
        // A fresh script and list for each case, so that errors and functions of one text cannot
        // show up in the result of the next.
        Xe_Script s;
        Xe_WStrList list;
        EXPECT_EQ(s.Parse(u"t", c.text, nullptr, &list), c.rc) << Narrow(c.text);
        EXPECT_EQ(Errors(list), c.lines) << Narrow(c.text);
    }
}

TEST_F(ScriptTest, DeeplyNestedBlocksAreRefusedNotFollowed) {
    std::u16string text = u"function f() {";
    // The braces balance, so the end of the function is found and Parse still gives 0. The error
    // comes from the depth alone, and the parser has to return with it instead of recursing 5000
    // levels.
    for (int i = 0; i < 5000; ++i) text += u"{";
    for (int i = 0; i < 5000; ++i) text += u"}";
    text += u"}";
    EXPECT_EQ(Parse(text.c_str()), 0);
    EXPECT_NE(Errors(errors).find("Unexpected End of Block"), std::string::npos);
}

// ---------------------------------------------------------------- statement records

TEST_F(ScriptTest, StatementsBecomeTheirRecords) {
    struct Case {
        const char16_t* stmt;
        // A target that is a plain name gets a VAR code, and one that must be evaluated first gets
        // a SET code: "a += 2" is XE_SOP_VARADD, while "o.p *= 2" is XE_SOP_SETMUL.
        unsigned short code;
        const char* name;   // variable name, or the target of a set
        const char* value;  // the expression text
    } cases[] = {
        {u"a += 2;", XE_SOP_VARADD, "a", "2"},
        {u"a %= 2;", XE_SOP_VARMOD, "a", "2"},
        {u"a = b + 1;", XE_SOP_VARSET, "a", "b + 1"},
        {u"o.p *= 2;", XE_SOP_SETMUL, "o.p", "2"},
        {u"x[1] = 3;", XE_SOP_SET, "x[1]", "3"},
        {u"i++;", XE_SOP_VARINC, "i", nullptr},
        {u"++i;", XE_SOP_VARINC, "i", nullptr},
        {u"i --;", XE_SOP_VARDEC, "i", nullptr},
        {u"f(1);", XE_SOP_SIMPLE, nullptr, "f(1)"},
        {u"var q = 4;", XE_SOP_VAR, "q", "4"},
        {u"var r[5];", XE_SOP_ARRAY, "r", "5"},
        {u"return a;", XE_SOP_RETURN, nullptr, "a"},
        {u"break;", XE_SOP_BREAK, nullptr, nullptr},
        {u"continue;", XE_SOP_CONTINUE, nullptr, nullptr},
        {u"{ a = 1; }", XE_SOP_BLOCK, nullptr, nullptr},
        {u"while (a) a--;", XE_SOP_WHILE, nullptr, nullptr},
        {u"switch (a) { }", XE_SOP_SWITCH, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Xe_Script s;
        Xe_WStrList list;
        std::u16string text = u"function f() { ";
        text += c.stmt;
        text += u" }";
        ASSERT_EQ(s.Parse(u"t", text.c_str(), nullptr, &list), 0);
        EXPECT_EQ(Errors(list), "") << Narrow(c.stmt);
        const Xe_ScriptFunc* f = s.GetFunc(u"f");
        ASSERT_NE(f, nullptr);
        // One statement must make exactly one record. This count holds without a debugger link;
        // with one set, the parser adds a return record at the closing brace, as the last test
        // shows.
        ASSERT_EQ(f->GetBody().Count(), 1) << Narrow(c.stmt);
        const Xe_ScriptOp& op = f->GetBody()[0];
        EXPECT_EQ(op.GetOpCode(), c.code) << Narrow(c.stmt);
        // Which of the two accessors answers depends on the record. A record that has neither part
        // is checked by its code alone, and a null name or value in the table means that it is not
        // compared.
        if (Xe_ScriptOpVar* v = op.GetVar()) {
            if (c.name) {
                EXPECT_EQ(Narrow(v->m_strName), c.name);
            }
            if (c.value) {
                EXPECT_EQ(Narrow(v->m_expr.GetText()), c.value);
            }
        } else if (Xe_ScriptOpSet* st = op.GetSet()) {
            if (c.name) {
                EXPECT_EQ(Narrow(st->m_target.GetText()), c.name);
            }
            if (c.value) {
                EXPECT_EQ(Narrow(st->m_expr.GetText()), c.value);
            }
        }
    }
}

TEST_F(ScriptTest, LinesAreThoseOfTheWholeSource) {
    ASSERT_EQ(Parse(u"var g;\n\nfunction f(a)\n{\n  a = 1;\n  if (a)\n    b = 2;\n  else if (c) {\n"
                    u"  }\n  switch (a) {\n  case 1:\n    x = 1;\n  default:\n  }\n}"),
              0);
    const Xe_ScriptFunc* f = script.GetFunc(u"F");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFirstLine(), 2);
    EXPECT_EQ(Narrow(f->GetSource()), "test");
    ASSERT_EQ(f->GetParams().Count(), 1);
    EXPECT_EQ(Narrow(f->GetParams()[0].GetVar()->m_strName), "a");
    const Xe_ScriptOpList& body = f->GetBody();
    ASSERT_EQ(body.Count(), 3);
    EXPECT_EQ(body[0].GetLine(), 4);
    const Xe_ScriptOpIf* branches = body[1].GetIf();
    ASSERT_NE(branches, nullptr);
    // The record of a whole if chain has no line of its own. Each branch carries one, so code that
    // needs the line of an if must read it from the branch.
    EXPECT_EQ(body[1].GetLine(), -1);
    ASSERT_EQ(branches->Count(), 2);
    EXPECT_EQ((*branches)[0].m_nLine, 5);
    EXPECT_EQ((*branches)[0].m_body[0].GetLine(), 6);
    EXPECT_EQ((*branches)[1].m_nLine, 7);
    const Xe_ScriptOpSwitch* labels = body[2].GetSwitch();
    ASSERT_NE(labels, nullptr);
    ASSERT_EQ(labels->Count(), 2);
    EXPECT_EQ((*labels)[0].m_nLine, 10);
    EXPECT_EQ((*labels)[0].m_body[0].GetLine(), 11);
    EXPECT_EQ((*labels)[1].m_nLine, 12);
    // A default label is stored as an item of the else kind in the same list as the cases, and it
    // keeps its place in the text, which fall-through depends on.
    EXPECT_EQ((*labels)[1].m_nKind, Xe_ScriptOpItem::KIND_ELSE);
}

TEST_F(ScriptTest, LinesBeyondSixteenBitsStayCorrect) {
    // 40000 is above 32767, the largest signed 16-bit value. A line kept in such a field would
    // come back as 40000 - 65536 = -25536.
    std::u16string text(40000, u'\n');
    text += u"function f() {\n  x = 1;\n}";
    ASSERT_EQ(Parse(text.c_str()), 0);
    const Xe_ScriptFunc* f = script.GetFunc(u"f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFirstLine(), 40000);
    EXPECT_EQ(f->GetBody()[0].GetLine(), 40001);
}

// ---------------------------------------------------------------- globals and includes

TEST_F(ScriptTest, GlobalsAreEvaluatedWhileParsing) {
    // The initializer of c needs the value of a, so each declaration is evaluated as the parser
    // reaches it: a is 1 and c becomes 1 + 1 = 2. The function between them does not interrupt
    // this.
    ASSERT_EQ(Parse(u"var a = 1, b[3];\nfunction f(x, y) { return x + y + a; }\nvar c = a + 1, d[0];"), 0);
    Xe_Variant v;
    ASSERT_EQ(script.GetVarValue(u"a", v), 0);
    EXPECT_EQ(v.ToInteger(), 1);
    ASSERT_EQ(script.GetVarValue(u"b", v), 0);
    ASSERT_EQ(v.vt, XE_VAR_ARRAY);
    EXPECT_EQ(v.GetArray()->Count(), 3);
    ASSERT_EQ(script.GetVarValue(u"c", v), 0);
    EXPECT_EQ(v.ToInteger(), 2);
    EXPECT_EQ(script.GetVarValue(u"d", v), -1); // a zero-sized array declares nothing
    const Xe_ScriptFunc* f = script.GetFunc(u"f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetParams().Count(), 2);
    Xe_Variant args[2] = {Xe_Variant((LONG)2), Xe_Variant((LONG)3)};
    // The parameters take 2 and 3 and the body adds the global a, so the result is 2 + 3 + 1 = 6.
    // The function is called as "F" although it was written as "f".
    EXPECT_EQ(script.ExecFunc(u"F", 2, args, v), 0);
    EXPECT_EQ(v.ToInteger(), 6);
}

// Acts as the include loader. It counts its calls, copies the names it is given, and hands back a
// chosen answer so that the test can see what Parse does with it.
struct RecordingLoader : Xe_ScriptLoadHandler {
    int calls = 0;
    std::vector<std::string> names;
    bool sawFunction = false;
    LONG answer = 0;
    LONG LoadExternalScript(Xe_Script* script, Xe_WStrList& includes) override {
        ++calls;
        for (int i = 0; i < includes.Count(); ++i) names.push_back(Narrow(includes[i]));
        // Looked up during the call itself. In the first text "last" stands below both includes,
        // so finding it proves that the handler runs after the whole text was read.
        sawFunction = script->GetFunc(u"last") != nullptr;
        return answer;
    }
};

TEST_F(ScriptTest, IncludesReachTheHandlerOnceAfterTheWholeTopLevel) {
    struct Case {
        const char16_t* text;
        int calls;
        std::vector<std::string> names;
        LONG rc;
    } cases[] = {
        {u"#include \"a.js\"\nvar x = 1;\n#INCLUDE [lib/b.js]\nfunction last() {}", 1, {"a.js", "lib/b.js"}, 0},
        {u"#include 'a.js'\nfunction last() {}\nvar y = 1", 0, {}, -1}, // a top-level error
        {u"function last() {}", 0, {}, 0},                                  // nothing to load
    };
    for (const Case& c : cases) {
        Xe_Script s;
        RecordingLoader loader;
        EXPECT_EQ(s.Parse(u"t", c.text, &loader, nullptr), c.rc);
        // One call covers all includes of a text: two directives give one call with two names,
        // stripped of their quotes or brackets. An error at the top level gives no call at all,
        // even when an include came before it.
        EXPECT_EQ(loader.calls, c.calls);
        EXPECT_EQ(loader.names, c.names);
        if (c.calls) {
            EXPECT_TRUE(loader.sawFunction);
        }
    }
    Xe_Script s;
    RecordingLoader failing;
    // The handler's answer becomes the result of Parse unchanged, so a failing include can be told
    // from a syntax error. This text also shows that the name may stand without quotes.
    failing.answer = -77;
    EXPECT_EQ(s.Parse(u"t", u"#include x.js\n", &failing, nullptr), -77);
}

TEST_F(ScriptTest, ASecondDefinitionReplacesTheFirstAndIsReported) {
    host.logMode = 1;
    ASSERT_EQ(Parse(u"function f(a) { return 1; }\nfunction F() { return 2; }"), 0);
    // "f" and "F" are one name, so the list keeps a single function. The later definition replaces
    // the parameters as well as the body: the count below drops from 1 to 0.
    EXPECT_EQ(script.GetFuncList().Count(), 1);
    Xe_Variant v;
    EXPECT_EQ(script.ExecFunc(u"f", nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 2);
    EXPECT_EQ(script.GetFunc(u"f")->GetParams().Count(), 0);
    ASSERT_EQ(host.systemTexts.size(), 1u);
    EXPECT_NE(host.systemTexts[0].find("SYNTAX Error (line 2) : in Function (F) : Duplicated ID or Name"),
              std::string::npos);
    // outside system-log mode nothing is said
    host.logMode = 0;
    // A replacement also works across two calls of Parse, since the script keeps its functions
    // between them.
    ASSERT_EQ(Parse(u"function f() { return 3; }"), 0);
    EXPECT_EQ(host.systemTexts.size(), 1u);
    EXPECT_EQ(script.ExecFunc(u"f", nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 3);
}

// ---------------------------------------------------------------- running

struct RunCase {
    const char16_t* text;
    // The result of running main. Parsing has to succeed for these texts, so a failure named here
    // is one that happens at run time.
    LONG rc;
    const char* value; // the result as text; null for a null result
};

TEST_F(ScriptTest, ProgramsGiveTheirResults) {
    // Keeps failed lookups from being reported to the host; the cases judge only the returned code
    // and the value.
    host.logMode = 0;
    // Some results traced: the loop with continue adds 0 and 2 and leaves i at 3, so 2 * 10 + 3 =
    // 23. The chain from 7 goes 5, 15, 3, 1. inc(ref(v)) takes v from 1 to 6, 7 and 8. In q %=
    // ref(q++) the step comes first, giving 3 % 2 = 1. A for without a condition does not run its
    // body, so n stays 0, and 1.5 stepped up gives the whole number 2.
    RunCase cases[] = {
        // switch: fall-through, also from a default that stands first
        {u"function main() { var a; switch (2) { case 1: a = 1; case 2: a = 2; case 3: a = 3; break;"
         u" default: a = 4; } return a; }", 0, "3"},
        {u"function main() { var a; switch (9) { default: a = 0; case 1: a = 1; } return a; }", 0, "1"},
        {u"function main() { var a = 0; switch ('x') { case 'y': a = 1; break; case 'x': a = 2; } return a; }",
         0, "2"},
        // for with continue: i stays in the context that holds the loop
        {u"function main() { var s = 0; for (var i = 0; i < 3; i++) { if (i == 1) continue; s += i; }"
         u" return s * 10 + i; }", 0, "23"},
        {u"function main() { var n = 0; for (;;) { n++; } return n; }", 0, "0"}, // empty condition
        {u"function main() { var n = 0; while (1) { n++; if (n == 4) break; } return n; }", 0, "4"},
        {u"function main() { var n = 0; while (n < 5) { n++; if (n % 2) continue; } return n; }", 0, "5"},
        {u"function main() { while (1) { break; } }", 0, nullptr},
        {u"function main() { return; }", 0, nullptr},
        {u"function main() { var i = 1.5; i++; return i; }", 0, "2"},
        {u"function main() { var i = 0; --i; i--; return i; }", 0, "-2"},
        {u"function main() { var a = 7; a -= 2; a *= 3; a /= 5; a %= 2; return a; }", 0, "1"},
        {u"function main() { var x[3]; x[1] = 5; x[1] += 2; return x[1]; }", 0, "7"},
        {u"function main() { if (0) return 1; else if (0) return 2; else return 3; }", 0, "3"},
        {u"function main() { if (1) if (0) return 1; else return 2; return 3; }", 0, "2"},
        // a block's implicit variable is gone after it; an outer one is assigned
        {u"function main() { if (1) { y = 1; } return y; }", 0, nullptr},
        {u"function main() { for (var i = 0; i < 2; i++) { z = i; } return z; }", 0, nullptr},
        {u"function main() { var y = 0; if (1) { y = 1; } { y += 1; } return y; }", 0, "2"},
        {u"function main() { var y = 5; { var y = 6; } return y; }", 0, "5"},
        // by reference and by value
        {u"function inc(x) { x = x + 5; x += 1; x++; }\nfunction main() { var v = 1; inc(ref(v)); return v; }",
         0, "8"},
        {u"function inc(x) { x = x + 5; }\nfunction main() { var v = 1; inc(v); return v; }", 0, "1"},
        {u"function two(a, b) { if (b) return 1; return a; }\nfunction main() { return two(4) + two(5, 0, 9); }",
         0, "9"},
        {u"function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
         u"function main() { return fib(15); }", 0, "610"},
        // uppercase keywords (case labels are read in lower case only)
        {u"FUNCTION Main() { VAR x = 1, s = 0; IF (x == 1) { WHILE (x < 4) { x++; CONTINUE; }"
         u" FOR (VAR i = 0; i < 2; i++) s += i; } ELSE { RETURN 6; } SWITCH (x) { case 4: s += 10; BREAK; }"
         u" RETURN s; }", 0, "11"},
        // a reference never outlives what it points into
        {u"function main() { var q = 2; q %= ref(q++); return q; }", 0, "1"},
        {u"function main() { %= ref(5); var x = ref(7); return x; }", 0, "7"},
        {u"function f() { var a = 4; return ref(a); }\nfunction main() { var r = f(); return r; }", 0, "4"},
        {u"function main() { return ref(ref(5)); }", 0, "5"},
        {u"function f() { return ref(ref(ref(2 + 3))); }\nfunction main() { var r = f(); return r + 1; }",
         0, "6"},
        {u"function main() { var a = 1; var b = ref(ref(a)); a = 3; return b; }", 0, "1"},
        // the last statement's result
        {u"function main() { y; }", XE_ERR_SCRIPT_VARIABLE, nullptr},
    };
    for (const RunCase& c : cases) {
        Xe_Script s;
        // Each program gets its own script but shares the fixture's host, which is enough here
        // because the programs declare no globals.
        s.SetExternalContext(&host);
        Xe_WStrList list;
        ASSERT_EQ(s.Parse(u"t", c.text, nullptr, &list), 0) << Narrow(c.text);
        EXPECT_EQ(Errors(list), "") << Narrow(c.text);
        Xe_Variant v;
        EXPECT_EQ(s.ExecFunc(u"main", nullptr, v), c.rc) << Narrow(c.text);
        if (c.value) {
            EXPECT_EQ(Narrow(v.ToString()), c.value) << Narrow(c.text);
        } else {
            // A null result is recognized by its type tag and not by its text.
            EXPECT_EQ(v.vt, XE_VAR_NULL) << Narrow(c.text);
        }
    }
}

// Each call starts from its arguments alone: nothing a call declared, assigned or
// was given reaches a later call, whatever ran in between.
TEST_F(ScriptTest, ACallSeesNothingOfTheCallsBeforeIt) {
    host.logMode = 0;
    // Chosen so that a leftover value changes the text. With a(0) = 1 and b(0) = 2, a(1) is 3 + 2
    // + 1 = 6, a(2) is 18 + 2 + 2 = 22, and a(3) is 66 + 8 + 3 = 77; a z kept from an earlier call
    // of b would return 1000 instead. In the case with inc, v goes 1, 6, 11 while w stays 1, so 11
    // * 100 + 1 = 1101.
    RunCase cases[] = {
        // a name the first call declared: the second reads the global
        {u"var x = 'global';\n"
         u"function f(k) { if (k == 2) return x; var x = k; return x; }\n"
         u"function main() { return f(1) + ':' + f(2) + ':' + f(3) + ':' + f(2); }",
         0, "1:global:3:global"},
        // locals of each depth of a recursion keep their own values
        {u"function d(n) { var t = n * 10; if (n > 0) d(n - 1); return t + n; }\n"
         u"function main() { return d(3) + ':' + d(2) + ':' + d(0); }",
         0, "33:22:0"},
        // two functions calling each other, one of them given fewer arguments than it names
        {u"function a(n) { if (n <= 0) return 1; return a(n - 1) * 3 + b(n - 1) + n; }\n"
         u"function b(m, z) { if (m <= 0) return 2; if (z) return 1000; z = m; return a(m - 1) + z; }\n"
         u"function main() { return a(3) + ':' + a(3); }",
         0, "77:77"},
        // a missing argument is empty even when the last call gave one
        {u"function g(p, q) { return q; }\n"
         u"function main() { var r = g(1, 5); return r + ':' + (g(1) == null); }",
         0, "5:1"},
        // a parameter that referred to the caller's variable is a copy in the next call
        {u"function inc(x) { x = x + 5; }\n"
         u"function main() { var v = 1, w = 1; inc(ref(v)); inc(w); inc(ref(v)); inc(w); return v * 100 + w; }",
         0, "1101"},
        // a parameter assigned a reference in the body
        {u"function h(x, y) { x = ref(y); x = 7; return y; }\n"
         u"function main() { var a = h(1, 2); var b = h(3, 4); return a + ':' + b; }",
         0, "2:4"},
        // two parameters of one name (the later wins), also without regard to case
        {u"function two(a, a) { return a; }\nfunction main() { return two(1, 2) + ':' + two(3, 4); }",
         0, "2:4"},
        {u"function two(a, A) { return a; }\nfunction main() { return two(1, 2) + ':' + two(3, 4); }",
         0, "2:4"},
        // the same names in a nested block do not leave it
        {u"var y = 'g';\n"
         u"function f(k) { if (k == 1) { var y = 5; } return y; }\n"
         u"function main() { return f(1) + ':' + f(2); }",
         0, "g:g"},
    };
    for (const RunCase& c : cases) {
        Xe_Script s;
        s.SetExternalContext(&host);
        Xe_WStrList list;
        ASSERT_EQ(s.Parse(u"t", c.text, nullptr, &list), 0) << Narrow(c.text);
        EXPECT_EQ(Errors(list), "") << Narrow(c.text);
        // twice: the second run finds what the first left behind, if anything
        for (int pass = 0; pass < 2; ++pass) {
            // A new result for each pass, so a value left from the first run of main cannot make
            // the second look right.
            Xe_Variant v;
            EXPECT_EQ(s.ExecFunc(u"main", nullptr, v), c.rc) << Narrow(c.text);
            EXPECT_EQ(Narrow(v.ToString()), c.value) << Narrow(c.text) << " pass " << pass;
        }
    }
}

TEST_F(ScriptTest, ACallAfterAFailedOneStartsClean) {
    host.logMode = 0;
    ASSERT_EQ(Parse(u"var local = 'g';\n"
                    u"function down(n) { var local = n; return down(n + 1); }\n"
                    u"function probe(n) { if (n == 1) return local; var local = n; return local; }\n"
                    u"function fails(n) { var local = n; nosuch; }"),
              0);
    // Makes the endless recursion fail after ten levels, each of which has already declared its
    // own "local". These are the values that must not reach the later calls.
    Xe_ScriptSettings::Get().SetCallDepth(10);
    Xe_Variant v;
    const Xe_Variant one((LONG)1), two((LONG)2);
    EXPECT_EQ(script.ExecFunc(u"down", 1, &one, v), XE_ERR_SCRIPT_CALLDEPTH);
    // With 1, probe reads "local" before any declaration has run and must get the global "g". A
    // number here would be a local left over from the failed recursion.
    EXPECT_EQ(script.ExecFunc(u"probe", 1, &one, v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "g");
    // This call fails after its declaration has stored 2, a different way out than the depth
    // limit, and it has to clean up just as well.
    EXPECT_EQ(script.ExecFunc(u"fails", 1, &two, v), XE_ERR_SCRIPT_VARIABLE);
    EXPECT_EQ(script.ExecFunc(u"probe", 1, &one, v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "g");
    // With 2 the declaration runs first, so the local hides the global and the result is "2". The
    // name still binds properly after both failures.
    EXPECT_EQ(script.ExecFunc(u"probe", 1, &two, v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "2");
}

TEST_F(ScriptTest, WhatAHostKeptFromACallStaysAsItWas) {
    std::vector<Xe_Variant> kept;
    // A host function that holds on to its argument after the call has ended. It returns 0 for
    // success and puts the script's result in r.
    host.functions[u"keep"] = [&](const Xe_VariantList* args, Xe_Variant& r) {
        Xe_Variant copy;
        // Copies the value with Set. The entry must not follow the script's variable: if s = s +
        // '!' changed shared text in place, the first entry would later read "one!".
        if (args && args->Count()) copy.Set(*args->GetItem(0));
        kept.push_back(copy);
        r = (LONG)0;
        return (LONG)0;
    };
    ASSERT_EQ(Parse(u"function f(s) { keep(s); s = s + '!'; keep(s); return s; }\n"
                    u"function main() { f('one'); return f('two'); }"),
              0);
    Xe_Variant v;
    ASSERT_EQ(script.ExecFunc(u"main", nullptr, v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "two!");
    // Two calls of f with two keeps each give four entries, and the ones from the first call must
    // still be intact after the second call reused the same parameter name.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(Narrow(kept[0].ToString()), "one");
    EXPECT_EQ(Narrow(kept[1].ToString()), "one!");
    EXPECT_EQ(Narrow(kept[2].ToString()), "two");
    EXPECT_EQ(Narrow(kept[3].ToString()), "two!");
}

TEST_F(ScriptTest, AFunctionGivenNewParametersBindsThem) {
    ASSERT_EQ(Parse(u"function f(a) { return a * 2; }"), 0);
    Xe_Variant v;
    const Xe_Variant three((LONG)3);
    EXPECT_EQ(script.ExecFunc(u"f", 1, &three, v), 0);
    EXPECT_EQ(v.ToInteger(), 6);
    ASSERT_EQ(Parse(u"function f(b, a) { return a + 100 * b; }"), 0);
    // The single argument now belongs to b, and a is empty and counts as 0, so the result is 0 +
    // 100 * 3 = 300. A binding kept from the first definition would put the 3 into a and give 3.
    EXPECT_EQ(script.ExecFunc(u"f", 1, &three, v), 0);
    EXPECT_EQ(v.ToInteger(), 300);
    ASSERT_EQ(Parse(u"function f(a) { return a; }"), 0);
    // Back to one parameter, a is again the first argument, so neither earlier layout may remain
    // in use.
    EXPECT_EQ(script.ExecFunc(u"f", 1, &three, v), 0);
    EXPECT_EQ(v.ToInteger(), 3);
}

TEST_F(ScriptTest, MissingVariableOfACompoundAssignmentEndsTheList) {
    int bumps = 0;
    host.functions[u"bump"] = [&](const Xe_VariantList*, Xe_Variant& r) {
        ++bumps;
        r = (LONG)1;
        return (LONG)0;
    };
    Xe_Variant v;
    // A compound assignment needs an existing variable, whereas a plain one may make it. The
    // failure skips bump, and its code becomes the result of main.
    EXPECT_EQ(Run(u"function main() { x += 1; bump(); }", v), XE_ERR_SCRIPT_VARIABLE);
    EXPECT_EQ(bumps, 0);
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0], XE_ERR_SCRIPT_VARIABLE);
    EXPECT_EQ(host.reportArgs[0], "x");
    // an outer list goes on; the same for a step
    ASSERT_EQ(Parse(u"function g() { { q++; bump(); } bump(); }"), 0);
    // The failed q++ ends only the inner block: the bump behind it is skipped, the one in the
    // outer list runs, and bumps goes from 0 to 1. The call as a whole then gives 0.
    EXPECT_EQ(script.ExecFunc(u"g", nullptr, v), 0);
    EXPECT_EQ(bumps, 1);
    // outside system-log mode the code comes back unreported
    host.logMode = 0;
    host.reports.clear();
    // main comes from the first Parse and can still be run after the second, which only added g.
    EXPECT_EQ(script.ExecFunc(u"main", nullptr, v), XE_ERR_SCRIPT_VARIABLE);
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(ScriptTest, AssignmentsReachGlobalsThroughTheHost) {
    Xe_Variant v;
    // g starts at 1, becomes 2 by the plain assignment and 12 by the compound one. Both have to
    // land in the script's own global, not in a local copy, as the GetVarValue below confirms.
    EXPECT_EQ(Run(u"var g = 1;\nfunction main() { g = g + 1; g += 10; h = 3; return g; }", v), 0);
    EXPECT_EQ(v.ToInteger(), 12);
    ASSERT_EQ(script.GetVarValue(u"g", v), 0);
    EXPECT_EQ(v.ToInteger(), 12);
    EXPECT_EQ(script.GetVarValue(u"h", v), -1); // made in the function's context only
}

TEST_F(ScriptTest, AStopFromTheHostEndsEveryList) {
    int bumps = 0;
    // Counts the statements that still run after close. It returns 0, so it never ends a list
    // itself.
    host.functions[u"bump"] = [&](const Xe_VariantList*, Xe_Variant& r) {
        ++bumps;
        r = (LONG)1;
        return (LONG)0;
    };
    // a call that may have destroyed the host
    host.functions[u"close"] = [&](const Xe_VariantList*, Xe_Variant&) { return (LONG)XE_EXPR_CHECKHOST; };
    Xe_Variant v;
    // the host is no registered container: after 9998 it counts as gone
    EXPECT_EQ(Run(u"function inner() { while (1) { close(); bump(); } }\n"
                  u"function main() { inner(); bump(); }\n"
                  u"function once() { close(); bump(); return 5; }", v),
              XE_EXPR_HOSTGONE);
    // Zero shows that the stop left the while loop, then inner, and then main. Any list that
    // carried on would have called bump.
    EXPECT_EQ(bumps, 0);
    // a live host: the walk goes on
    host.SetAsContainer();
    // close returns the same code as before, but the host is now found to be alive, so the code is
    // no failure and the next two statements run.
    EXPECT_EQ(script.ExecFunc(u"once", nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 5);
    EXPECT_EQ(bumps, 1);
}

TEST_F(ScriptTest, RecursionEndsAtTheDepthLimitAndTheRuntimeStaysUsable) {
    int calls = 0;
    host.functions[u"bump"] = [&](const Xe_VariantList*, Xe_Variant& r) {
        ++calls;
        r = (LONG)1;
        return (LONG)0;
    };
    ASSERT_EQ(Parse(u"function down(n) { bump(); down(n + 1); bump(); return n; }\n"
                    u"function ok() { return 42; }"),
              0);
    Xe_Variant v;
    // the default limit
    EXPECT_EQ(script.ExecFunc(u"down", nullptr, v), XE_ERR_SCRIPT_CALLDEPTH);
    EXPECT_EQ(calls, Xe_ScriptSettings::kDefaultCallDepth); // no statement ran after the failure
    ASSERT_FALSE(host.reports.empty());
    EXPECT_EQ(host.reports.back(), XE_ERR_SCRIPT_CALLDEPTH);
    EXPECT_EQ(host.reportArgs.back(), "down");
    // Works only if each abandoned call gave its level back. A depth count left at the limit would
    // refuse this call too.
    EXPECT_EQ(script.ExecFunc(u"ok", nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 42);
    // a lower setting
    calls = 0;
    // The setter returns the value it replaces. Zero is refused with -1 and changes nothing, which
    // is why the run below still ends at ten levels.
    EXPECT_EQ(Xe_ScriptSettings::Get().SetCallDepth(10), Xe_ScriptSettings::kDefaultCallDepth);
    EXPECT_EQ(Xe_ScriptSettings::Get().SetCallDepth(0), -1);
    EXPECT_EQ(script.ExecFunc(u"down", nullptr, v), XE_ERR_SCRIPT_CALLDEPTH);
    // Ten levels each bump once before the next call, and the eleventh is refused. If lists went
    // on after the failure, the second bump in each level would make it 20.
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(script.ExecFunc(u"ok", nullptr, v), 0);
}

TEST_F(ScriptTest, NestedBlocksInRecursionStopAtTheStackBudget) {
    std::u16string text = u"function d() {";
    // Every script call now also walks 200 nested blocks, so it takes much more native stack than
    // a plain recursion does. This depth still parses without error, unlike the 5000 levels tested
    // earlier.
    for (int i = 0; i < 200; ++i) text += u"{";
    text += u"d();";
    for (int i = 0; i < 200; ++i) text += u"}";
    text += u"}\nfunction ok() { return 1; }";
    ASSERT_EQ(Parse(text.c_str()), 0);
    ASSERT_EQ(Errors(errors), "");
    Xe_Variant v;
    // Running low on stack gives the same code as too many calls, so a host needs to handle only
    // one code for both.
    EXPECT_EQ(script.ExecFunc(u"d", nullptr, v), XE_ERR_SCRIPT_CALLDEPTH);
    EXPECT_EQ(script.ExecFunc(u"ok", nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 1);
}

TEST_F(ScriptTest, TheStepLimitEndsARunawayScript) {
    ASSERT_EQ(Parse(u"function spin() { while (1) { } }\nfunction ok() { return 1; }"), 0);
    Xe_ScriptSettings::Get().SetStepLimit(1000);
    Xe_Variant v;
    // The loop body is empty, so the turns of the loop itself have to count as steps; otherwise
    // the limit would never be reached.
    EXPECT_EQ(script.ExecFunc(u"spin", nullptr, v), XE_ERR_SCRIPT_STEPLIMIT);
    // The steps used up by spin are not charged to the next run, or this call would fail at once.
    EXPECT_EQ(script.ExecFunc(u"ok", nullptr, v), 0);
    // Zero means no limit here. TearDown does not restore this setting, and the next test requires
    // it to be 0.
    Xe_ScriptSettings::Get().SetStepLimit(0);
}

TEST_F(ScriptTest, AStopFromAnotherThreadEndsARunawayScriptWithoutAStepLimit) {
    ASSERT_EQ(Parse(u"function spin() { while (true) { } }\n"
                    u"function outer() { var r = spin(); return 5; }\n"
                    u"function ok() { return 1; }"),
              0);
    // With a step limit in force the loop could end by itself, and the test would prove nothing
    // about the stop.
    ASSERT_EQ(Xe_ScriptSettings::Get().GetStepLimit(), 0);
    const DWORD self = GetCurrentThreadId();
    EXPECT_EQ(XeScriptStopThread(self), 0) << "no script runs here yet";
    // spin is stopped in its own loop, while outer is stopped inside a call that initializes a
    // variable. There the stop must also pass the caller, which would otherwise go on and return
    // 5.
    for (const char16_t* name : {u"spin", u"outer"}) {
        SCOPED_TRACE(Narrow(Xe_WString(name)));
        // Asked until it lands: the run may not have begun when the first ask comes.
        std::atomic<bool> done{false};
        std::thread stopper([&] {
            // Asks again every 5 ms until the run has returned. An ask that finds no script
            // running on the thread has no effect, so early and late ones do no harm.
            while (!done.load()) {
                XeScriptStopThread(self);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        Xe_Variant v;
        EXPECT_EQ(script.ExecFunc(name, nullptr, v), XE_ERR_SCRIPT_STOPPED);
        // Set before the join, since the other thread leaves its loop only on this flag. The join
        // in turn comes before the next script, or a late ask could stop that one.
        done = true;
        stopper.join();
        // The stop belonged to that run only.
        EXPECT_EQ(script.ExecFunc(u"ok", nullptr, v), 0);
        EXPECT_EQ(v.ToInteger(), 1);
    }
    // Once the runs are over the thread counts as idle again, so the answer is 0, as it was before
    // the first run. Thread id 0 gives the same answer.
    EXPECT_EQ(XeScriptStopThread(self), 0);
    EXPECT_EQ(XeScriptStopThread(0), 0);
}

TEST_F(ScriptTest, TextsPastTheTextLimitFailWithTheirCode) {
    ASSERT_EQ(Parse(u"function dbl() { var s = \"ab\"; while (true) { s = s + s; } }\n"
                    u"function add() { var s = \"ab\"; while (true) { s += s; } }\n"
                    u"function pad() { return LPad(\"a\", \"x\", 100000); }\n"
                    u"function sp() { return Space(100000); }\n"
                    u"function rep() { return Replace(Space(1000), \" \", Space(200)); }\n"
                    u"function fine() { var s = \"ab\"; var i = 0; while (i < 10) { s = s + s; i++; } return Length(s); }"),
              0);
    // At this limit the doubling of "ab" reaches 32768 units and fails on the next step, which
    // would make 65536. The call returns the earlier limit, which the end of the test sets again.
    const long long before = Xe_ScriptSettings::Get().SetTextLimit(50000);
    for (const char16_t* name : {u"dbl", u"add"}) {
        Xe_Variant v;
        EXPECT_EQ(script.ExecFunc(name, nullptr, v), XE_ERR_SCRIPT_TEXTLIMIT) << Narrow(Xe_WString(name));
    }
    // The built-ins that would make such a text make none (their report goes to the host).
    for (const char16_t* name : {u"pad", u"sp", u"rep"}) {
        Xe_Variant v;
        // The code is not checked, because a built-in reports to the host instead of ending the
        // call with this code. What counts is the size of the result: rep alone would make 1000 *
        // 200 = 200000 units.
        script.ExecFunc(name, nullptr, v);
        EXPECT_LE(v.ToString().GetLength(), 50000) << Narrow(Xe_WString(name));
    }
    Xe_Variant v;
    EXPECT_EQ(script.ExecFunc(u"fine", nullptr, v), 0);
    // Ten doublings of two units give 2 * 1024 = 2048, well under the limit, so ordinary growth is
    // not disturbed.
    EXPECT_EQ(v.ToInteger(), 2048);
    // Zero is refused here, while for the step limit it is the way to switch the limit off.
    EXPECT_EQ(Xe_ScriptSettings::Get().SetTextLimit(0), -1);
    Xe_ScriptSettings::Get().SetTextLimit(before);
}

// A statement whose ops end or close right after a local's operator (texts the
// parser flags but keeps) compiles and runs alike on its first and second call.
TEST_F(ScriptTest, ALocalLeftWithoutItsRightOperandCompiles) {
    const char16_t* texts[] = {u"=8)s=(", u"s * (", u"s + )", u"t = s - ("};
    for (const char16_t* text : texts) {
        SCOPED_TRACE(Narrow(Xe_WString(text)));
        Xe_Script own;
        own.SetExternalContext(&host);
        Xe_WStrList flagged;
        std::u16string body = u"function i() { var s = 3; var t = 0; ";
        body += text;
        body += u"; return s; }";
        // The errors lie inside the body, so Parse gives 0 and the function stays callable. That
        // is how such texts reach the interpreter at all.
        ASSERT_EQ(own.Parse(u"test", body.c_str(), nullptr, &flagged), 0);
        EXPECT_NE(Errors(flagged), "");
        Xe_Variant first, second;
        // No particular code is expected from the first call. It only sets the measure for the
        // second, which must match it in code, type and text.
        const LONG rc = own.ExecFunc(u"i", nullptr, first);
        EXPECT_EQ(own.ExecFunc(u"i", nullptr, second), rc);
        EXPECT_EQ(first.vt, second.vt);
        EXPECT_EQ(Narrow(first.ToString()), Narrow(second.ToString()));
    }
}

// A declaration past the array limit names its variable, also where branches after
// it make further names of the function.
TEST_F(ScriptTest, ADeclarationPastTheArrayLimitIsReportedByName) {
    ASSERT_EQ(Parse(u"function g(n) { var x[n]; if (n) { y = 1; } else { z = 2; }"
                    u" { var w = 3; { var u = 4; } } return y; }"),
              0);
    ASSERT_EQ(Errors(errors), "");
    // With n = 5 the array x needs one item more than the limit of 4 allows.
    const int previous = Xe_ScriptSettings::Get().SetArrayLimit(4);
    Xe_Variant v;
    const Xe_Variant five((LONG)5);
    script.ExecFunc(u"g", 1, &five, v);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // carry the small limit into later tests.
    Xe_ScriptSettings::Get().SetArrayLimit(previous);
    ASSERT_FALSE(host.reports.empty());
    EXPECT_EQ(host.reports[0], XE_ERR_SCRIPT_ARGUMENT);
    EXPECT_EQ(host.reportArgs[0], "x,array");
}

// An item written at an index grows its array, but never past the size a declaration
// may make: one short line could otherwise ask for gigabytes.
TEST_F(ScriptTest, AnArrayGrowsByItsItemsUpToTheArrayLimit) {
    // Three ways to reach an item by index: a plain write, a compound one and a reference. Each
    // can make the array grow, so each has to respect the limit.
    ASSERT_EQ(Parse(u"function put(n) { var a[2]; a[n] = 7; return a[n]; }\n"
                    u"function step(n) { var a[2]; a[n] += 7; return a[n]; }\n"
                    u"function held(n) { var a[2]; var r = ref(a[n]); return a[n]; }"),
              0);
    ASSERT_EQ(Errors(errors), "");
    const int previous = Xe_ScriptSettings::Get().SetArrayLimit(8);
    for (const char16_t* fn : {u"put", u"step", u"held"}) {
        SCOPED_TRACE(Narrow(Xe_WString(fn)));
        Xe_Variant v;
        // Index 7 makes the array exactly eight items long, which is allowed, and index 8 would
        // need nine. The limit counts items, not the highest index.
        const Xe_Variant last((LONG)7), past((LONG)8);
        // The host collects reports over the whole test, so both lists are emptied for each
        // function; otherwise entry 0 would belong to an earlier one.
        host.reports.clear();
        host.reportArgs.clear();
        EXPECT_EQ(script.ExecFunc(fn, 1, &last, v), 0); // eight items: the limit itself
        EXPECT_TRUE(host.reports.empty());
        script.ExecFunc(fn, 1, &past, v);
        // After a refused write there is no item to read, so the function returns null and not the
        // 7 it tried to store.
        EXPECT_EQ(v.vt, XE_VAR_NULL);
        ASSERT_FALSE(host.reports.empty());
        EXPECT_EQ(host.reports[0], XE_ERR_SCRIPT_ARGUMENT);
        EXPECT_EQ(host.reportArgs[0], "a[8],array"); // the item, as the declaration's report
    }
    Xe_ScriptSettings::Get().SetArrayLimit(previous);
    // Under the default limit an index of a hundred million is refused at once.
    host.reports.clear();
    Xe_Variant v;
    const Xe_Variant huge((LONG)99999999);
    // Such an index would turn one small write into an enormous allocation, so it must be refused
    // before the array is resized.
    script.ExecFunc(u"put", 1, &huge, v);
    ASSERT_FALSE(host.reports.empty());
    EXPECT_EQ(host.reports[0], XE_ERR_SCRIPT_ARGUMENT);
}

// ---------------------------------------------------------------- the script object

TEST_F(ScriptTest, FunctionsAreFoundWithoutRegardToCase) {
    ASSERT_EQ(Parse(u"function onclick(a) { return a; }"), 0);
    // Filled beforehand to show that a call to an unknown function leaves the result alone. A
    // caller must therefore check for -1 before it uses the value.
    Xe_Variant v(u"keep");
    EXPECT_EQ(script.ExecFunc(u"nothing", nullptr, v), -1);
    EXPECT_EQ(Narrow(v.ToString()), "keep");
    // A count of two with a null array is harmless here, because the name is not found and the
    // arguments are not needed.
    EXPECT_EQ(script.ExecFunc(u"nothing", 2, nullptr, v), -1);
    Xe_Variant arg((LONG)5);
    EXPECT_EQ(script.ExecFunc(u"ONCLICK", 1, &arg, v), 0);
    EXPECT_EQ(v.ToInteger(), 5);
    // a context answers for the functions of its script, whatever its parent knows
    Xe_ScriptContext ctx(&host, &script);
    Xe_ExprObjInfo info;
    EXPECT_EQ(ctx.GetMethodType(u"OnClick", info), XE_EXPR_KIND_SCRIPTFUNC);
    EXPECT_EQ(info.GetScriptFunc().function, script.GetFunc(u"onclick"));
    // expressions call script functions
    Xe_Expr e(u"onClick(3) + 1");
    // The call gives 3 and the expression adds 1. The name matches although it is written with a
    // different case than in the script.
    EXPECT_EQ(e.ExecExpr(&ctx, v), 0);
    EXPECT_EQ(v.ToInteger(), 4);
}

TEST_F(ScriptTest, GlobalsWithoutAHost) {
    Xe_Script s;
    // Without the create flag an unknown name is refused, and with it the variable is made. The
    // next two pairs show the same split as separate calls: SetVarValue only changes, AddVarValue
    // makes.
    EXPECT_EQ(s.SetCtxVar(u"a", Xe_Variant((LONG)1), 0), XE_EXPR_NOTFOUND);
    EXPECT_EQ(s.SetCtxVar(u"a", Xe_Variant((LONG)1), 1), 0);
    EXPECT_NE(s.GetVariable(u"A"), nullptr);
    EXPECT_EQ(s.SetVarValue(u"b", Xe_Variant((LONG)2)), -1);
    EXPECT_EQ(s.AddVarValue(u"b", Xe_Variant((LONG)2)), 0);
    EXPECT_EQ(s.SetVarValue(u"b", Xe_Variant((LONG)3)), 0);
    Xe_VariableList more;
    more.AddVariable(u"b", Xe_Variant((LONG)9));
    more.AddVariable(u"c", Xe_Variant((LONG)4));
    // With 0 an existing variable keeps its value, so b stays 3 and only c is new. The result
    // still counts both entries of the list, so it does not tell how many were added.
    EXPECT_EQ(s.AddVariables(more, 0), 2);
    Xe_Variant v;
    s.GetVarValue(u"b", v);
    EXPECT_EQ(v.ToInteger(), 3);
    s.GetVarValue(u"c", v);
    EXPECT_EQ(v.ToInteger(), 4);
    // With 1 the list wins, and b changes from 3 to 9.
    EXPECT_EQ(s.AddVariables(more, 1), 2);
    s.GetVarValue(u"b", v);
    EXPECT_EQ(v.ToInteger(), 9);
    // An empty list is answered with -1 and not with a count of 0.
    EXPECT_EQ(s.AddVariables(Xe_VariableList(), 1), -1);
    Xe_ExprObjInfo info;
    EXPECT_EQ(s.GetVarType(u"c", info), XE_EXPR_KIND_VARIABLE);
    EXPECT_EQ(s.GetVarType(u"zz", info), XE_EXPR_NOTFOUND);
    s.Clear();
    EXPECT_EQ(s.FindVar(u"b"), -1);
}

} // namespace

namespace {

// A debugger link that records what the parser and the interpreter tell it.
class RecordingLink : public Xe_ScriptDebugLink {
public:
    // 100 lets the script run on. SendDebugBreak sets it again after each stop, so the run does
    // not change into stepping.
    int mode = 100;
    std::vector<std::string> sources, deleted, frames, breaks;
    std::vector<int> breakLines; // counted from 1
    void AddScriptSrc(const Xe_WString& name, const WCHAR*) override { sources.push_back(Narrow(name)); }
    void DeleteScriptSrc(const Xe_WString& name) override { deleted.push_back(Narrow(name)); }
    void PushCallFrame(int kind, Xe_Script*, Xe_ScriptFunc*, Xe_ScriptContext*, int,
                       const Xe_WString& text) override {
        // Calls and returns go into one list, so a single comparison checks both their texts and
        // how they nest.
        frames.push_back(std::to_string(kind) + " " + Narrow(text));
    }
    void PopCallFrame(int kind, Xe_Script*, Xe_ScriptFunc*, Xe_ScriptContext*) override {
        frames.push_back("pop " + std::to_string(kind));
    }
    int GetDebugMode() override { return mode; }
    void SetDebugMode(int m) override { mode = m; }
    void SetDebugBreakMode(int m) override { mode = m; }
    Xe_ScriptFunc* GetStepFunc() override { return nullptr; }
    Xe_WString GetTargetSrc() override { return Xe_WString(); }
    int GetTargetLine() override { return -1; }
    void SetCurLineNo(int) override {}
    // Takes the line counted from 1 and ignores the source name, which is enough for a test with a
    // single source.
    int IsBreakLine(const Xe_WString&, int line) override {
        for (int b : breakLines)
            if (b == line) return 1;
        return 0;
    }
    int SendDebugBreak(const Xe_WString& source, int line) override {
        breaks.push_back(Narrow(source) + ":" + std::to_string(line));
        mode = 100; // go on
        return 100;
    }
};

TEST(ScriptDebugLink, ParserAndInterpreterReportToTheLink) {
    RecordingLink link;
    link.breakLines = {3, 5};
    // Set before parsing, since the parser announces the source and adds the extra return record
    // only for a link it can see. The link is process-wide and not owned.
    XeSetScriptDebugLink(&link);
    {
        // Lives in an inner block so that its destructor runs while the link is still set. The
        // check after the block expects the deletion to have been reported by then.
        Xe_Script script;
        ASSERT_EQ(script.Parse(u"src", u"function f(n) {\n  if (n) {\n    n = 2;\n  }\n}", nullptr, nullptr), 0);
        EXPECT_EQ(link.sources, std::vector<std::string>{"src"});
        const Xe_ScriptFunc* f = script.GetFunc(u"f");
        ASSERT_NE(f, nullptr);
        // a last stop at the closing brace
        ASSERT_EQ(f->GetBody().Count(), 2);
        EXPECT_EQ(f->GetBody()[1].GetOpCode(), XE_SOP_RETURN);
        EXPECT_EQ(f->GetBody()[1].GetLine(), 4);
        Xe_Variant arg((LONG)1), v;
        EXPECT_EQ(script.ExecFunc(u"f", 1, &arg, v), 0);
        // The function opens the outer frame and the taken branch an inner one, closed in reverse
        // order. Lines in these texts count from 1: the function is on 1 and the if on 2.
        EXPECT_EQ(link.frames, (std::vector<std::string>{"100 Function:f:1", "200 f:Block:if:2", "pop 200",
                                                         "pop 100"}));
        EXPECT_EQ(link.breaks, (std::vector<std::string>{"src:2", "src:4"}));
    }
    EXPECT_EQ(link.deleted, std::vector<std::string>{"src"});
    // Has to come before the test ends, because the link is a local object and later scripts would
    // otherwise report to one that no longer exists.
    XeSetScriptDebugLink(nullptr);
}

} // namespace
