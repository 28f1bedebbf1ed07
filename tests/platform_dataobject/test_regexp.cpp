// The regular-expression object: compiling with option letters, Test, Exec with
// the carried start offset, Split, Replace through templates, the script members,
// and scripts that make the object through their form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XePlatformLib/Xe_RegExp.h"
#include "XeScriptLib/Xe_Script.h"
#include "script_doubles.h"

namespace {

using xetest::Narrow;

// An empty Xe_WString can give a null pointer, from which no std::u16string may be built. The
// length is passed on, so the units, lone surrogates included, are copied as they are.
std::u16string U(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? std::u16string(p, (size_t)s.GetLength()) : std::u16string();
}

// An object released at the end of the test.
struct Re {
    Xe_RegExp_Object* p;
    // The object starts with one reference, which this holder owns and gives back in its
    // destructor. A copy of the holder would release it twice, so pass the plain pointer p to
    // helpers instead.
    Re(const char16_t* pattern, const char16_t* options)
        : p(new Xe_RegExp_Object(Xe_WString(pattern), Xe_WString(options))) {}
    ~Re() { p->Release(); }
    Xe_RegExp_Object* operator->() const { return p; }
};

// Both positions count UTF-16 units, and lastIndex is the unit after the match: "x" in "AxBX"
// gives {1, 2}.
struct Found {
    int index, lastIndex;
};

// Exec's index and lastIndex, {-1, -1} for null; the result is released.
Found ExecOnce(Xe_RegExp_Object* re, const char16_t* subject) {
    // Exec hands its result over with a reference that the caller must release, so the positions
    // are copied out first. The length is checked on the way for every match that the tests take
    // through here.
    Xe_RegExp_Result* r = re->Exec(Xe_WString(subject));
    if (!r) return {-1, -1};
    Found f{(int)r->GetIndex(), (int)r->GetLastIndex()};
    EXPECT_EQ(r->GetLength(), r->GetLastIndex() - r->GetIndex());
    r->Release();
    return f;
}

// A length of -1 means up to the terminating zero and a limit of 0 means no limit. Split must
// answer TRUE even when nothing matched or the pattern never compiled; the text then comes back as
// one piece.
std::vector<std::u16string> SplitOf(Xe_RegExp_Object* re, const char16_t* text, int limit = 0) {
    Xe_VariantList pieces;
    EXPECT_TRUE(re->Split(text, -1, limit, pieces));
    std::vector<std::u16string> out;
    for (int i = 0; i < pieces.Count(); ++i) out.push_back(U(pieces.GetItemNN(i)->ToString()));
    return out;
}

std::u16string ReplaceOf(Xe_RegExp_Object* re, const char16_t* subject, const char16_t* templ,
                         int limit = 0, BOOL* answer = nullptr) {
    // The output starts with a marker text, so a test can tell an output that was emptied from one
    // that was never written. The BOOL is passed on only when the caller asks for it.
    Xe_WString out(u"untouched");
    BOOL ok = re->Replace(subject, -1, templ, -1, limit, out);
    if (answer) *answer = ok;
    return U(out);
}

// ---------------------------------------------------------------- Exec

TEST(RegExpExec, OptionalGroupThatTookNoPart) {
    Re re(u"a(b)?c", u"");
    Xe_RegExp_Result* r = re->Exec(Xe_WString(u"ac"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetIndex(), 0);
    EXPECT_EQ(r->GetLastIndex(), 2);
    EXPECT_EQ(r->GetLength(), 2);
    EXPECT_EQ(U(r->GetMatch()), u"ac");
    ASSERT_EQ(r->GetGroups().Count(), 1);
    // The group that took no part still has its place in the list, as an empty string and not as a
    // null value.
    EXPECT_EQ(r->GetGroups().GetItemNN(0)->vt, XE_VAR_STRING);
    EXPECT_EQ(U(r->GetGroups().GetItemNN(0)->ToString()), u"");
    Xe_WString text;
    EXPECT_EQ(r->ConvToString(text), 1);
    EXPECT_EQ(U(text), u"ac");
    r->Release();
}

TEST(RegExpExec, SequencesOfCalls) {
    struct Case {
        const char16_t* pattern;
        const char16_t* options;
        std::vector<const char16_t*> subjects; // one per call
        std::vector<Found> found;
    };
    const Case cases[] = {
        // global and caseless; null stays null
        {u"x", u"gi", {u"AxBX", u"AxBX", u"AxBX", u"AxBX"}, {{1, 2}, {3, 4}, {-1, -1}, {-1, -1}}},
        // without g the offset never moves
        {u"x", u"i", {u"AxBX", u"AxBX"}, {{1, 2}, {1, 2}}},
        // an empty match moves on by one character each time, then past the end
        {u"x*", u"g", {u"ab", u"ab", u"ab", u"ab"}, {{0, 0}, {1, 1}, {2, 2}, {-1, -1}}},
        // positions count UTF-16 units: a surrogate pair is two
        {u"a", u"", {u"😀a"}, {{2, 3}}},
        {u"a", u"", {u"한글a"}, {{2, 3}}},
        // an empty match steps over a whole surrogate pair
        {u"x*", u"g", {u"😀b", u"😀b", u"😀b"}, {{0, 0}, {2, 2}, {3, 3}}},
        // the offset is carried as UTF-8 bytes: 4 after "한a"
        {u"a", u"g", {u"한a", u"aaaaaa"}, {{1, 2}, {4, 5}}},
        // an offset inside a character finds nothing and stays: 1 byte, inside "한"
        {u"a", u"g", {u"aaa", u"한a", u"aaa"}, {{0, 1}, {-1, -1}, {1, 2}}},
        // past the subject: nothing, the offset kept for a longer one
        {u"a",
         u"g",
         {u"aaa", u"aaa", u"aaa", u"a", u"aaaa"},
         {{0, 1}, {1, 2}, {2, 3}, {-1, -1}, {3, 4}}},
    };
    for (const Case& c : cases) {
        // Each case has a fresh object, so its offset starts at 0 and is carried only between the
        // calls of that case. In the last case three matches bring it to 3; "a" is too short,
        // gives null and leaves the 3; "aaaa" then matches from 3 to 4.
        Re re(c.pattern, c.options);
        for (size_t i = 0; i < c.subjects.size(); ++i) {
            Found f = ExecOnce(re.p, c.subjects[i]);
            EXPECT_EQ(f.index, c.found[i].index) << Narrow(c.pattern) << " call " << i;
            EXPECT_EQ(f.lastIndex, c.found[i].lastIndex) << Narrow(c.pattern) << " call " << i;
        }
    }
}

TEST(RegExpExec, CompileAgainStartsOver) {
    Re re(u"x", u"gi");
    EXPECT_EQ(ExecOnce(re.p, u"AxBX").index, 1);
    EXPECT_EQ(ExecOnce(re.p, u"AxBX").index, 3);
    // The offset now stands behind the last match, so a further Exec would keep giving null. An
    // index of 1 at the end of the test can therefore come only from the reset.
    EXPECT_EQ(ExecOnce(re.p, u"AxBX").index, -1);
    // A compiled pattern refuses a second compile; the script member releases it.
    EXPECT_FALSE(re->Compile(Xe_WString(u"g")));
    Xe_VariantList args;
    args.Add(Xe_Variant(u"x"));
    args.Add(Xe_Variant(u"gi"));
    Xe_Variant v;
    // Methods are reached through GetProperty as well, with the arguments in the list; 0 means the
    // call was carried out.
    EXPECT_EQ(re->GetProperty(Xe_WString(u"Compile"), &args, v), 0);
    EXPECT_EQ(re->GetStartOffset(), 0);
    EXPECT_EQ(ExecOnce(re.p, u"AxBX").index, 1);
}

TEST(RegExpExec, GroupsAndInvalidUtf) {
    Re re(u"(\\d+)-(x)?(\\d+)", u"");
    Xe_RegExp_Result* r = re->Exec(Xe_WString(u"tel 02-1234"));
    ASSERT_NE(r, nullptr);
    // The skipped middle group keeps its number, so 1234 stays group 2 of the list and does not
    // move up to 1.
    ASSERT_EQ(r->GetGroups().Count(), 3);
    EXPECT_EQ(U(r->GetGroups().GetItemNN(0)->ToString()), u"02");
    EXPECT_EQ(U(r->GetGroups().GetItemNN(1)->ToString()), u"");
    EXPECT_EQ(U(r->GetGroups().GetItemNN(2)->ToString()), u"1234");
    r->Release();

    // A lone surrogate in the subject matches nothing, the rest still matches.
    Re any(u".", u"g");
    const char16_t lone[] = {0xD800, u'b', 0};
    // The lone surrogate is unit 0 and cannot be matched even by a dot, so the first match is the
    // "b" at 1.
    EXPECT_EQ(ExecOnce(any.p, lone).index, 1);
    const char16_t only[] = {0xDC00, 0};
    EXPECT_FALSE(any->Test(only));
    Re b(u"b", u"");
    // The broken unit must come back unchanged in the piece before the match, and not as a
    // replacement character.
    EXPECT_EQ(SplitOf(b.p, lone), (std::vector<std::u16string>{std::u16string(1, 0xD800), u""}));
    EXPECT_EQ(ReplaceOf(b.p, lone, u"-"), (std::u16string{0xD800, u'-'}));
    // Wherever the lone surrogate stands, it is found and never matched.
    for (int at = 0; at < 10; ++at) {
        // Nine of the ten units match the dot, which makes ten pieces, and the one unmatched unit
        // is the piece with its own number. Even places get a high surrogate and odd ones a low
        // one. Exec has already moved the offset of this object, yet Split works from the start of
        // the text.
        std::u16string text(10, u'b');
        text[at] = at % 2 ? 0xDFFF : 0xD800;
        std::vector<std::u16string> pieces = SplitOf(any.p, text.c_str());
        ASSERT_EQ(pieces.size(), 10u) << at;
        EXPECT_EQ(pieces[at], std::u16string(1, text[at])) << at;
    }
    // A match that ends inside a pair (\C takes one code unit) goes no further.
    Re unit(u"\\C", u"");
    // The match takes one of the four UTF-8 bytes of the character. Its end is mapped to one
    // UTF-16 unit, so the low half, 0xDE00, is left as the rest.
    EXPECT_EQ(SplitOf(unit.p, u"😀"), (std::vector<std::u16string>{u"", std::u16string(1, 0xDE00)}));
    Re unitGlobal(u"\\C", u"g");
    EXPECT_EQ(ExecOnce(unitGlobal.p, u"😀a").index, 0);
    EXPECT_EQ(ExecOnce(unitGlobal.p, u"😀a").index, 2); // the offset went past the pair
}

TEST(RegExpExec, MatchLimitCountsAsNoMatch) {
    // Catastrophic backtracking reaches PCRE2's match limit: no match, no failure.
    Re re(u"(a+)+$", u"");
    // The "!" makes $ fail after the run of 26 letters, and the nested repeats can divide that run
    // in 2^25 ways, far more than the limit lets PCRE2 try.
    std::u16string subject(26, u'a');
    subject += u'!';
    EXPECT_FALSE(re->Test(subject.c_str()));
    EXPECT_EQ(ExecOnce(re.p, subject.c_str()).index, -1);
    // One piece means that the whole subject came back uncut, the same as for an ordinary text
    // without a match.
    EXPECT_EQ(SplitOf(re.p, subject.c_str()).size(), 1u);
}

// ---------------------------------------------------------------- Test, options, text

TEST(RegExpCompile, OptionLettersAnywhere) {
    // The expected text shows the options in the fixed order g, i, m, a, whatever order or case
    // they were given in. Letters with no meaning are skipped, so "Global" sets g and also a,
    // through the "a" in the word.
    struct Case {
        const char16_t* options;
        bool g, i, m, a;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"", false, false, false, false, u"/a+/"},
        {u"gim", true, true, true, false, u"/a+/gim"},
        {u"Global", true, false, false, true, u"/a+/ga"},
        {u"xIyM", false, true, true, false, u"/a+/im"},
        {u"A", false, false, false, true, u"/a+/a"},
    };
    for (const Case& c : cases) {
        Re re(u"a+", c.options);
        // BOOL is an integer type, so the double negation turns any nonzero value into true before
        // it is compared with a bool.
        EXPECT_EQ(!!re->IsGlobal(), c.g) << Narrow(c.options);
        EXPECT_EQ(!!re->IsIgnoreCase(), c.i) << Narrow(c.options);
        EXPECT_EQ(!!re->IsMultiLine(), c.m) << Narrow(c.options);
        EXPECT_EQ(!!re->IsDotAll(), c.a) << Narrow(c.options);
        Xe_WString text;
        EXPECT_EQ(re->ConvToString(text), 1);
        EXPECT_EQ(U(text), c.text);
    }
}

TEST(RegExpCompile, OptionsChangeMatching) {
    struct Case {
        const char16_t* pattern;
        const char16_t* options;
        const char16_t* text;
        bool match;
    };
    // The cases come in pairs that differ only in the option, so the option alone explains the
    // change. The last three check that characters beyond ASCII are matched whole: one dot takes
    // all of an emoji that is two UTF-16 units long.
    const Case cases[] = {
        {u"abc", u"", u"xABCx", false},
        {u"abc", u"i", u"xABCx", true},
        {u"^b$", u"", u"a\nb\nc", false},
        {u"^b$", u"m", u"a\nb\nc", true},
        {u"a.b", u"", u"a\nb", false},
        {u"a.b", u"a", u"a\nb", true},
        {u"[가-힣]+", u"", u"abc 한글", true},
        {u"^.$", u"", u"😀", true},
        {u"한", u"", u"", false},
    };
    for (const Case& c : cases) {
        Re re(c.pattern, c.options);
        EXPECT_EQ(!!re->Test(c.text), c.match) << Narrow(c.pattern) << " " << Narrow(c.options);
    }
}

TEST(RegExpCompile, EightBitAndUtf8Entries) {
    // An 8-bit pattern is read in the process code page; the grid's filter hands
    // each typed character over in UTF-8.
    const unsigned int saved = XeSetLocaleCP(949);
    Xe_RegExp_Object* re = new Xe_RegExp_Object("[0-9\xB0\xA1-\xC8\xFE]", "i"); // 가 to 힝
    XeSetLocaleCP(saved);
    EXPECT_TRUE(re->IsCompiled());
    EXPECT_TRUE(re->IsIgnoreCase());
    EXPECT_EQ(U(re->GetPattern()), u"[0-9가-힝]");
    EXPECT_TRUE(re->Test("7", 1));
    // In C++20 a u8 literal is made of char8_t, hence the cast. The length -1 again means up to
    // the terminating zero.
    EXPECT_TRUE(re->Test(reinterpret_cast<const char*>(u8"한"), -1));
    EXPECT_FALSE(re->Test("x", 1));
    // 0xED is the first of the three UTF-8 bytes of 한, here without the other two.
    EXPECT_FALSE(re->Test("\xED", 1)); // a broken sequence matches nothing
    EXPECT_FALSE(re->Test((const char*)nullptr, 0));
    re->Release();
}

TEST(RegExpCompile, FailedCompileMatchesNothing) {
    struct Case {
        const char16_t* pattern;
        const char* position; // the error's end, offset in UTF-8 bytes
    };
    const Case cases[] = {{u"(", "[pos: 1]"}, {u"한(", "[pos: 4]"}, {u"a[", "[pos: 2]"}};
    for (const Case& c : cases) {
        Re re(c.pattern, u"g");
        EXPECT_FALSE(re->IsCompiled());
        EXPECT_GT(re->GetErrorCode(), 0);
        // Only the end of the text is compared, since the words before it come from PCRE2 and may
        // differ between its releases. For "한(" the offset is 3 bytes for the syllable plus 1 for
        // the bracket, so 4.
        const std::string error = Narrow(re->GetErrorText());
        ASSERT_GE(error.size(), strlen(c.position));
        EXPECT_EQ(error.substr(error.size() - strlen(c.position)), c.position) << error;
        EXPECT_GT(error.size(), strlen(c.position) + 1); // PCRE2's message before it
        Xe_Variant v;
        EXPECT_EQ(re->GetProperty(Xe_WString(u"error"), nullptr, v), 0);
        EXPECT_EQ(Narrow(v.ToString()), error);
        EXPECT_EQ(re->GetCaptures(), 0);

        // These subjects contain the pattern's own characters, so a pattern that fails to compile
        // is shown not to fall back to a plain text search. Split and Replace give the text back
        // as it was.
        EXPECT_FALSE(re->Test(u"((("));
        EXPECT_EQ(ExecOnce(re.p, u"(((").index, -1);
        EXPECT_EQ(SplitOf(re.p, u"a(b"), (std::vector<std::u16string>{u"a(b"}));
        EXPECT_EQ(ReplaceOf(re.p, u"a(b", u"x"), u"a(b");
    }
    // A good compile clears the error.
    Re re(u"(", u"");
    Xe_VariantList args;
    args.Add(Xe_Variant(u"(a)"));
    Xe_Variant v;
    // The same object is used again after its failure: the script's Compile gets a new pattern and
    // leaves neither the old error code nor its text.
    EXPECT_EQ(re->GetProperty(Xe_WString(u"Compile"), &args, v), 0);
    EXPECT_TRUE(re->IsCompiled());
    EXPECT_EQ(re->GetErrorCode(), 0);
    EXPECT_EQ(U(re->GetErrorText()), u"");
    EXPECT_EQ(re->GetCaptures(), 1);
}

// ---------------------------------------------------------------- Split

TEST(RegExpSplit, PiecesBetweenMatches) {
    // The limit counts matches, not pieces: with 2, "a,b,,c" is cut twice and the uncut rest ",c"
    // follows as a third piece.
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        int limit;
        std::vector<std::u16string> pieces;
    };
    const Case cases[] = {
        {u",", u"a,b,,c", 0, {u"a", u"b", u"", u"c"}},
        {u",", u"abc", 0, {u"abc"}},
        {u",", u"a,b,,c", 2, {u"a", u"b", u",c"}},
        {u",", u",", 0, {u"", u""}},
        // groups are not put in the list
        {u"(,)", u"a,b", 0, {u"a", u"b"}},
        // empty matches: a piece before each, the rest after the last
        {u"x*", u"ab", 0, {u"", u"a", u"b", u""}},
        // a surrogate pair is never cut
        {u"x*", u"😀", 0, {u"", u"😀", u""}},
        {u"\\s+", u"한 글  a", 0, {u"한", u"글", u"a"}},
    };
    for (const Case& c : cases) {
        Re re(c.pattern, u"");
        // The patterns are compiled without g, and Split still cuts at every match.
        EXPECT_EQ(SplitOf(re.p, c.text, c.limit), c.pieces) << Narrow(c.pattern);
    }
}

// ---------------------------------------------------------------- Replace

TEST(RegExpReplace, TemplateLanguage) {
    struct Case {
        const char16_t* templ;
        const char16_t* result;
        BOOL answer;
    };
    // The pattern matches the whole of "john smith", so nothing of the subject is left around it
    // and the result is just the expanded template. Group 1 is john and group 2 is smith. An
    // unclosed "${2" is the one template refused: the answer is FALSE and the output is emptied.
    const Case cases[] = {
        {u"$2, $1", u"smith, john", TRUE},
        {u"[$&]", u"[john smith]", TRUE},
        {u"$$", u"$", TRUE},
        {u"cost \\$", u"cost $", TRUE},
        {u"${2}", u"smith", TRUE},
        {u"${0}", u"john smith", TRUE},
        {u"${2", u"", FALSE},
        {u"$_", u"john smith", TRUE},
        {u"$0", u"$0", TRUE}, // "$0" stays literal
        {u"$9$3", u"", TRUE}, // groups that do not exist add nothing
        {u"${-1}", u"", TRUE},
        {u"$x\\n$", u"$x\\n$", TRUE}, // anything else stays as written
        {u"a$$1", u"a$1", TRUE},
        {u"", u"", TRUE},
    };
    for (const Case& c : cases) {
        Re re(u"(\\w+)\\s(\\w+)", u"");
        // The start value is neither TRUE nor FALSE, so an answer that was never written cannot
        // pass.
        BOOL answer = -1;
        EXPECT_EQ(ReplaceOf(re.p, u"john smith", c.templ, 0, &answer), c.result) << Narrow(c.templ);
        EXPECT_EQ(answer, c.answer) << Narrow(c.templ);
    }
}

TEST(RegExpReplace, EveryMatchAndLimits) {
    Re re(u"o", u""); // global off still replaces every match
    EXPECT_EQ(ReplaceOf(re.p, u"foo boo", u"0"), u"f00 b00");
    // The limit of 3 is used up by both letters of "foo" and the first of "boo"; the last "o"
    // stays.
    EXPECT_EQ(ReplaceOf(re.p, u"foo boo", u"0", 3), u"f00 b0o");
    EXPECT_EQ(ReplaceOf(re.p, u"xyz", u"0"), u"xyz");
    Re empty(u"x*", u"");
    // The empty pattern matches before "a", before "b" and at the end, and each match puts in a
    // dash without taking a character.
    EXPECT_EQ(ReplaceOf(empty.p, u"ab", u"-"), u"-a-b-");
    EXPECT_EQ(ReplaceOf(empty.p, u"😀", u"-"), u"-😀-");
    Re opt(u"a(b)?", u"");
    // The first match has no group 1 and puts in nothing for it; the second must give its own "b",
    // so the groups are read anew for each match.
    EXPECT_EQ(ReplaceOf(opt.p, u"a ab", u"[$1]"), u"[] [b]");
    Re hangul(u"([가-힣]+)", u"");
    // In the template, $_ puts in the whole subject as it was before any replacement, with the
    // unmatched x and y around it.
    EXPECT_EQ(ReplaceOf(hangul.p, u"x한글y", u"<$1:$_>"), u"x<한글:x한글y>y");
}

TEST(RegExpReplace, TemplateParts) {
    Xe_PtrList* parts = new Xe_PtrList;
    // A literal part stores the start of its text in value and the unit after its end in position,
    // so "a" is 0 to 1. "$$" needs no part of its own: its first dollar ends the literal "b$", 3
    // to 5, and the second is skipped. A group part keeps its number in value, 12 for "${12}".
    const char16_t* t = u"a\\$b$$c$&${12}$_$7";
    ASSERT_TRUE(Xe_RegExp_Object::ParseReplaceTemplate(t, -1, parts));
    struct Part {
        LONG kind, value, position;
    };
    const Part expected[] = {{XE_REPLACE_LITERAL, 0, 1}, {XE_REPLACE_DOLLAR, 0, 2},
                             {XE_REPLACE_LITERAL, 3, 5}, {XE_REPLACE_LITERAL, 6, 7},
                             {XE_REPLACE_MATCH, 0, 0},   {XE_REPLACE_GROUP, 12, 0},
                             {XE_REPLACE_SUBJECT, 0, 0}, {XE_REPLACE_GROUP, 7, 0}};
    ASSERT_EQ(parts->Count(), 8);
    for (int i = 0; i < 8; ++i) {
        const auto* p = static_cast<const XE_REPLACEPART*>(parts->Items(i));
        EXPECT_EQ(p->kind, expected[i].kind) << i;
        EXPECT_EQ(p->value, expected[i].value) << i;
        EXPECT_EQ(p->position, expected[i].position) << i;
    }
    // Clearing empties the list but keeps it, so it can take the next parse. Freeing gives up the
    // list as well, and the caller has to do that even after a parse that failed.
    Xe_RegExp_Object::ClearReplaceParts(parts);
    EXPECT_EQ(parts->Count(), 0);
    EXPECT_FALSE(Xe_RegExp_Object::ParseReplaceTemplate(u"x${1", -1, parts));
    Xe_RegExp_Object::FreeReplaceParts(parts);
}

// ---------------------------------------------------------------- script members

TEST(RegExpScript, MembersCalledByName) {
    Re re(u"(a)(b)?", u"gm");
    Xe_Variant v;
    // The names are written in mixed case on purpose, such as GLOBAL, to show that members are
    // found without regard to case.
    const Xe_WString names[] = {Xe_WString(u"pattern"),    Xe_WString(u"GLOBAL"),
                                Xe_WString(u"ignoreCase"), Xe_WString(u"multiline"),
                                Xe_WString(u"dotAll"),     Xe_WString(u"captures"),
                                Xe_WString(u"error")};
    const char* values[] = {"(a)(b)?", "1", "0", "1", "0", "2", ""};
    for (int i = 0; i < 7; ++i) {
        // The value is cleared on each round, so a property that writes nothing cannot pass on the
        // text of the one before.
        v.Clear();
        EXPECT_EQ(re->GetProperty(names[i], nullptr, v), 0) << Narrow(names[i]);
        EXPECT_EQ(Narrow(v.ToString()), values[i]) << Narrow(names[i]);
        // every property is read-only
        EXPECT_EQ(re->SetProperty(names[i], nullptr, Xe_Variant((LONG)1)), -2);
    }
    // The code -2 stands both for a name that is not known and for a member that cannot be set,
    // methods included.
    EXPECT_EQ(re->GetProperty(Xe_WString(u"nothing"), nullptr, v), -2);
    EXPECT_EQ(re->SetProperty(Xe_WString(u"nothing"), nullptr, v), -2);
    EXPECT_EQ(re->SetProperty(Xe_WString(u"Exec"), nullptr, v), -2);
    // These counts cover the seven names above and the five methods Test, Exec, Split, Replace and
    // Compile. A member added to the object changes them, so they have to follow.
    EXPECT_EQ(re->GetObjPropMapCount(), 7);
    EXPECT_EQ(re->GetObjMethodMapCount(), 5);
    const _EXPR_OBJMETHOD_INFO* m = re->FindObjMethodInfo(Xe_WString(u"replace"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::u16string(m->usage), u"Replace(src,state)");
    EXPECT_EQ(m->argCount, 2);
    const _EXPR_OBJPROP_INFO* p = re->FindObjPropInfo(Xe_WString(u"multiLine"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p->description), u"Multiple Line");
    EXPECT_EQ(std::u16string(p->defaultText), u"FALSE");
}

TEST(RegExpScript, ArgumentsAndEmptySubjects) {
    Re re(u"a", u"g");
    // A missing list and an empty one must behave alike. The list called empty is not without
    // items: it holds an empty subject and a second text, so that Replace gets the two arguments
    // it needs.
    Xe_VariantList none, empty, pair;
    empty.Add(Xe_Variant(u""));
    empty.Add(Xe_Variant(u"x"));
    pair.Add(Xe_Variant(u"banana"));
    pair.Add(Xe_Variant(u"o"));
    struct Case {
        const char16_t* method;
        const Xe_VariantList* args;
        LONG code;
        bool untouched; // else the result is null
    };
    // There are three outcomes. Test, Compile and Replace refuse a call without arguments. Exec
    // and Split accept it with 0 but write nothing. An empty subject is accepted by all four
    // matching methods and sets the result to null.
    const Case cases[] = {
        {u"Test", nullptr, XE_ERR_SCRIPT_ARGUMENT, true},
        {u"Test", &none, XE_ERR_SCRIPT_ARGUMENT, true},
        {u"Compile", nullptr, XE_ERR_SCRIPT_ARGUMENT, true},
        {u"Compile", &none, XE_ERR_SCRIPT_ARGUMENT, true},
        {u"Replace", nullptr, XE_ERR_SCRIPT_ARGUMENT, true},
        {u"Replace", &none, XE_ERR_SCRIPT_ARGUMENT, true},
        {u"Exec", nullptr, 0, true},
        {u"Exec", &none, 0, true},
        {u"Split", nullptr, 0, true},
        {u"Split", &none, 0, true},
        {u"Test", &empty, 0, false},
        {u"Exec", &empty, 0, false},
        {u"Split", &empty, 0, false},
        {u"Replace", &empty, 0, false},
    };
    for (const Case& c : cases) {
        // The marker text separates a result that was left alone from one that was set to null,
        // which the return code alone does not show.
        Xe_Variant v(u"before");
        EXPECT_EQ(re->GetProperty(Xe_WString(c.method), c.args, v), c.code) << Narrow(c.method);
        if (c.untouched)
            EXPECT_EQ(Narrow(v.ToString()), "before") << Narrow(c.method);
        else
            EXPECT_EQ(v.vt, XE_VAR_NULL) << Narrow(c.method);
    }
    // Replace needs both arguments
    Xe_VariantList one;
    one.Add(Xe_Variant(u"banana"));
    Xe_Variant v;
    EXPECT_EQ(re->GetProperty(Xe_WString(u"Replace"), &one, v), XE_ERR_SCRIPT_ARGUMENT);
    EXPECT_EQ(re->GetProperty(Xe_WString(u"Replace"), &pair, v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "bonono");
    EXPECT_EQ(re->GetProperty(Xe_WString(u"Test"), &one, v), 0);
    EXPECT_EQ(v.ToInteger(), 1);
    // Compile with an empty pattern: null result, an object that matches nothing
    Xe_VariantList blank;
    blank.Add(Xe_Variant(u""));
    v = Xe_Variant(u"before");
    EXPECT_EQ(re->GetProperty(Xe_WString(u"Compile"), &blank, v), 0);
    EXPECT_EQ(v.vt, XE_VAR_NULL);
    EXPECT_FALSE(re->IsCompiled());
    // With no compiled pattern, Test still succeeds as a call and answers 0; a pattern that is
    // missing is not an argument error.
    EXPECT_EQ(re->GetProperty(Xe_WString(u"Test"), &one, v), 0);
    EXPECT_EQ(v.ToInteger(), 0);
}

TEST(RegExpScript, ResultMembers) {
    Re re(u"(\\w)(\\w)", u"");
    Xe_VariantList subject;
    subject.Add(Xe_Variant(u"-xy-"));
    Xe_Variant held;
    ASSERT_EQ(re->GetProperty(Xe_WString(u"Exec"), &subject, held), 0);
    ASSERT_EQ(held.vt, XE_VAR_OBJECT);
    Xe_Object* o = held.GetConstObject()->GetObjectW();
    // The script value holds a general object, so the cast checks that Exec really made a result
    // object. The pointer is good only as long as held keeps the value, so it is not released
    // here.
    auto* r = dynamic_cast<Xe_RegExp_Result*>(o);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetParentContext(), re->GetParentContext());
    EXPECT_EQ(r->GetRefCount(), 1); // the value alone holds it
    Xe_Variant v;
    EXPECT_EQ(r->GetProperty(Xe_WString(u"index"), nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 1);
    EXPECT_EQ(r->GetProperty(Xe_WString(u"lastIndex"), nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 3);
    EXPECT_EQ(r->GetProperty(Xe_WString(u"length"), nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 2);
    Xe_VariantList n;
    // Group numbers count from 0 in this member, so 1 is the second pair of brackets. In "-xy-"
    // the match runs from 1 to 3 and that group is "y".
    n.Add(Xe_Variant((LONG)1));
    EXPECT_EQ(r->GetProperty(Xe_WString(u"group"), &n, v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "y");
    // past the groups (and before them) the result is left as it was
    for (LONG k : {2, -1, 99}) {
        Xe_VariantList bad;
        bad.Add(Xe_Variant(k));
        Xe_Variant keep(u"keep");
        EXPECT_EQ(r->GetProperty(Xe_WString(u"group"), &bad, keep), 0);
        EXPECT_EQ(Narrow(keep.ToString()), "keep") << k;
    }
    // Without an argument the member gives all groups at once, as an array.
    EXPECT_EQ(r->GetProperty(Xe_WString(u"group"), nullptr, v), 0);
    ASSERT_EQ(v.vt, XE_VAR_ARRAY);
    EXPECT_EQ(v.GetConstArray()->Count(), 2);
    EXPECT_EQ(r->SetProperty(Xe_WString(u"index"), nullptr, Xe_Variant((LONG)5)), -2);
    EXPECT_EQ(r->GetProperty(Xe_WString(u"other"), nullptr, v), -2);
    EXPECT_EQ(r->GetObjPropMapCount(), 4);
    Xe_WString text;
    // The text of a value that holds a result is the matched text, which is why scripts can join a
    // result to a string.
    held.ToString(text);
    EXPECT_EQ(Narrow(text), "xy");
}

// ---------------------------------------------------------------- through the engine

// The form as a script sees it, with the container's CreateRegExp: one or two
// texts make an object whose parent is the form.
class RegExpForm : public xetest::TestForm {
public:
    RegExpForm() : TestForm(u"form") {
        // The function is registered in lower case, while the scripts below call it as
        // CreateRegExp.
        functions[u"createregexp"] = [this](const Xe_VariantList* args, Xe_Variant& result) {
            const int n = args ? args->Count() : 0;
            // Both returns are cast to LONG because a lambda without a stated return type needs
            // the same type from each.
            if (n < 1 || n > 2) return (LONG)XE_ERR_SCRIPT_ARGUMENT;
            Xe_WString options;
            if (n > 1) options = args->GetItemNN(1)->ToString();
            auto* re = new Xe_RegExp_Object(args->GetItemNN(0)->ToString(), options);
            // The order matters: the parent is set, the result takes its hold on the object, and
            // only then is the reference from new given back. Released earlier, the object would
            // be gone before the value held it.
            re->SetParent(this);
            result.SetObject(this, this, re);
            re->Release();
            return (LONG)0;
        };
    }
};

class RegExpScriptTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the form, declared first, outlives the script
    // that was given a pointer to it.
    RegExpForm form;
    Xe_Script script;
    Xe_WStrList errors;

    void SetUp() override { script.SetExternalContext(&form); }
    // Wraps the body in a function main, parses it, checks that no syntax error was listed, runs
    // it and returns the result as text. A null result comes back as an empty string, as the third
    // case below expects.
    std::string Run(const char16_t* body) {
        std::u16string text = u"function main() {\n";
        text += body;
        text += u"\n}";
        EXPECT_EQ(script.Parse(u"test", text.c_str(), nullptr, &errors), 0);
        EXPECT_EQ(Narrow(Xe_ScriptUtil::GetSyntexError(&errors)), "");
        Xe_Variant v;
        EXPECT_EQ(script.ExecFunc(u"main", nullptr, v), 0);
        return Narrow(v.ToString());
    }
};

TEST_F(RegExpScriptTest, ScriptsEndToEnd) {
    // The pattern is set on the form, and the script finds pat there through its external context.
    form.Set(u"pat", Xe_Variant(u"(\\w+)\\s(\\w+)"));
    struct Case {
        const char16_t* body;
        const char* result;
    };
    // The expected texts are joined from several members. In the case with 'gim', "100" is global
    // 1, dotAll 0 and captures 0. In the one that compiles again, "b1a-c-" is the new pattern b,
    // global 1 and the replaced text "a-c-", so nothing of the old x is left.
    const Case cases[] = {
        {u"var re = CreateRegExp(pat); return re.Replace('john smith', '$2, $1');", "smith, john"},
        {u"var re = CreateRegExp('x', 'gi'); var a = re.Exec('AxBX'); var b = re.Exec('AxBX');"
         u" return '' + a.index + ',' + b.index;",
         "1,3"},
        {u"var re = CreateRegExp('x', 'gi'); re.Exec('AxBX'); re.Exec('AxBX'); return "
         u"re.Exec('AxBX');",
         ""},
        {u"var re = CreateRegExp('a(b)?c'); var r = re.Exec('ac');"
         u" return '' + r.index + ',' + r.lastIndex + ',' + r.length + ',[' + r.group(0) + ']' + "
         u"r;",
         "0,2,2,[]ac"},
        {u"var re = CreateRegExp(','); var p = re.Split('a,b,,c'); return p[0] + p[1] + '|' + p[2]"
         u" + '|' + p[3];",
         "ab||c"},
        {u"var re = CreateRegExp('a+', 'gim'); return '' + re + ' ' + re.global + re.dotAll + "
         u"re.captures;",
         "/a+/gim 100"},
        {u"var re = CreateRegExp('[0-9]'); return '[' + re.Test('a1') + re.Test('ab') + ']';",
         "[10]"},
        {u"var re = CreateRegExp('x'); re.Compile('b', 'g'); return re.pattern + re.global + "
         u"re.Replace('abcb', '-');",
         "b1a-c-"},
        {u"var re = CreateRegExp('('); return '' + re.Test('(');", "0"},
    };
    // All cases share one script object and one form, so each Run has to replace the main of the
    // case before it.
    for (const Case& c : cases) EXPECT_EQ(Run(c.body), c.result) << Narrow(c.body);
    // the error text of a pattern that failed, read by the script
    EXPECT_NE(Run(u"var re = CreateRegExp('('); return re.error;").find("[pos: 1]"),
              std::string::npos);
}

} // namespace
