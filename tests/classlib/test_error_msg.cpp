/*
 * Checks the error message tables from two sides: through the lookups GetMsg, GetMsgPtr and
 * GetPMsg, and by walking the raw rows. TableOf and Rows turn one code page's table into a map,
 * which the tests compare with the English map for codes and for printf conversions. The
 * conversions matter because GetPMsg fills a template from variadic arguments, whose order and
 * types must suit every language. The constants and JapaneseGaps name the codes where the
 * languages differ on purpose.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_ErrorMsg.h"

namespace {

// Both S overloads produce std::u16string so that the expectations compare text; two raw pointers
// would be compared by address.
std::u16string S(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s);
}

// Null and an empty text give the same result here, so tests for a missing code compare the
// pointer itself with nullptr.
std::u16string S(const WCHAR* s) {
    return s ? std::u16string(s) : std::u16string();
}

// Matches the code page exactly, with no family mapping or fallback. The list ends at the entry
// with null pRows, and the null returned for no match is read by Rows as an empty table.
const Xe_ErrorMsgRow* TableOf(const Xe_ErrorMsg& m, unsigned int codePage) {
    for (const Xe_ErrorMsgTable* t = m.GetTables(); t->pRows; ++t)
        if (t->nCodePage == codePage) return t->pRows;
    return nullptr;
}

// Code -> template of the first row with that code; the row count in rows.
std::map<int, std::u16string> Rows(const Xe_ErrorMsgRow* table, int* rows = nullptr) {
    std::map<int, std::u16string> out;
    int n = 0;
    // A null pszMsg ends the table; an empty text does not, as code 0x22000001 has one. emplace
    // ignores a repeated code while n still counts it, so a row count above the map's size reveals
    // a duplicate.
    for (const Xe_ErrorMsgRow* r = table; r && r->pszMsg; ++r, ++n)
        out.emplace(r->nCode, r->pszMsg);
    if (rows) *rows = n;
    return out;
}

// The printf-style conversions of a template in order: flags, width, precision,
// length and conversion letter; a "%" without a letter stays as far as it goes.
std::vector<std::u16string> Conversions(const std::u16string& t) {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != u'%') continue;
        size_t j = i + 1;
        // Moves j past a run of characters from the set, possibly none, so each part of a
        // conversion is optional. The calls below must keep the printf order.
        auto any = [&](const char16_t* set) {
            while (j < t.size() && std::u16string_view(set).find(t[j]) != std::u16string_view::npos)
                ++j;
        };
        any(u"-+ #0");
        any(u"0123456789*");
        if (j < t.size() && t[j] == u'.') {
            ++j;
            any(u"0123456789*");
        }
        // This is a set of single characters, not of whole prefixes; the digits 6 and 4 are in it
        // so that I64 is consumed.
        any(u"hlLqjztI64");
        // The letter set includes the percent sign, so "%%" is taken as one conversion and its
        // second half does not start another.
        if (j < t.size() &&
            std::u16string_view(u"diouxXeEfgGaAcCsSpn%").find(t[j]) != std::u16string_view::npos)
            ++j;
        out.push_back(t.substr(i, j - i));
        // The loop's own increment then resumes at j, the first character after the conversion.
        i = j - 1;
    }
    return out;
}

// These values exceed the range of int, so the casts make them negative; map keys and lookups must
// use the same signed form to match.
constexpr int kXml = (int)0x83B03001u;       // "failed to load Xml file ... (%s)"
constexpr int kNoCell = (int)0x83B01302u;    // only Korean and Chinese
constexpr int kJaMissing = (int)0x83B01500u; // no Japanese text
constexpr int kServer = (int)0x83B10201u;    // "... IP[%s],PORT[%d]"

// English codes without a Japanese row.
const std::set<int>& JapaneseGaps() {
    // Built once, on the first call, and then handed out by reference.
    static const std::set<int> gaps = [] {
        std::set<int> s;
        for (unsigned c : {
                 0x13B0400Bu, 0x81A50148u, 0x81A50149u, 0x81A50150u, 0x81A50151u, 0x81A50152u,
                 0x81A50153u, 0x81A50154u, 0x83B01500u, 0x83B01501u, 0x83B01502u, 0x83B01503u,
                 0x83B01504u, 0x83B01505u, 0x83B01506u, 0x83B01507u, 0x83B01508u, 0x83B01509u,
                 0x83B01510u, 0x83B01511u, 0x83B01512u, 0x83B01513u, 0x83B01514u, 0x83B01515u,
                 0x83B01516u, 0x83B01517u, 0x83B01518u, 0x83B01519u, 0x83B01520u, 0x83B01521u,
                 0x83B01522u, 0x83B01524u, 0x83B01525u, 0x83B01526u, 0x83B01527u, 0x83B01528u,
                 0x83B01529u, 0x83B02100u, 0x83B02101u, 0x83B03064u, 0x83B03065u, 0x83B03067u,
             })
            s.insert((int)c);
        return s;
    }();
    return gaps;
}

} // namespace

TEST(ErrorMsg, EnglishHoldsExactly784CodesWithTheirTexts) {
    Xe_ErrorMsg m;
    int rows = 0;
    const auto en = Rows(m.GetDefaultTable(), &rows);
    EXPECT_EQ(en.size(), 784u);
    EXPECT_EQ(TableOf(m, 1252), m.GetDefaultTable());
    EXPECT_EQ(en.at(0), u"success.");
    EXPECT_EQ(en.at(-1), u"failure.");
    // at() throws when the code is absent, so this tells an empty text from a missing row.
    EXPECT_EQ(en.at(0x22000001), u""); // the information code with an empty text
    EXPECT_EQ(en.at(kXml), u"failed to load Xml file.\nPlease check the proper path and any "
                           u"error in xml file.\n(%s)");
    EXPECT_EQ(en.at((int)0x81A90201u), u"cannot find [%s]'s \"%s\" information from config file");
    EXPECT_EQ(en.count(kNoCell), 0u);
    EXPECT_EQ(JapaneseGaps().size(), 42u);
}

TEST(ErrorMsg, TheScriptEnginesLimitsHaveTextsInEveryLanguage) {
    // Call depth, step limit, a stop from outside and the text limit: reports name the
    // function after the text.
    Xe_ErrorMsg m;
    for (unsigned code : {0x83B03170u, 0x83B03171u, 0x83B03172u, 0x83B03173u}) {
        for (unsigned cp : {1252u, 949u, 932u, 936u}) {
            Xe_WString text;
            ASSERT_EQ(m.GetMsg(cp, text, (int)code), 1) << std::hex << code << " " << std::dec << cp;
            EXPECT_NE(S(text).find(u"%s"), std::u16string::npos);
            Xe_WString out;
            // The text read above must contain %s, and here the same code has to come back with
            // the argument in that place.
            ASSERT_EQ(m.GetPMsg(cp, out, (int)code, u"main"), 1);
            EXPECT_NE(S(out).find(u"main"), std::u16string::npos);
        }
    }
}

TEST(ErrorMsg, GetMsgChoosesTheTableByCodePage) {
    Xe_ErrorMsg m;
    Xe_WString en, ko, out;
    ASSERT_EQ(m.GetMsg(1252, en, kXml), 1);
    EXPECT_EQ(S(en), S(m.GetMsgPtr(1252, kXml)));
    ASSERT_EQ(m.GetMsg(949, ko, kXml), 1);
    EXPECT_NE(S(ko), S(en));

    // 51949 reaches Korean only through the canonical code page.
    ASSERT_EQ(m.GetMsg(51949, out, kXml), 1);
    EXPECT_EQ(S(out), S(ko));
    // GetMsgPtr does not map 51949 to 949: it finds no such table and returns the default English
    // text, while GetMsg follows the mapping.
    EXPECT_EQ(S(m.GetMsgPtr(51949, kXml)), S(en));

    // Code pages without a table of their own and without a family read English.
    for (unsigned cp : {65001u, 0u, 1250u, 950u}) {
        ASSERT_EQ(m.GetMsg(cp, out, kXml), 1) << cp;
        EXPECT_EQ(S(out), S(en)) << cp;
        EXPECT_EQ(S(m.GetMsgPtr(cp, kXml)), S(en)) << cp;
    }
    // Every family member finds its family's table.
    for (unsigned cp : {50220u, 50221u, 50222u, 50932u, 51932u}) {
        ASSERT_EQ(m.GetMsg(cp, out, kXml), 1) << cp;
        EXPECT_EQ(S(out), S(m.GetMsgPtr(932, kXml))) << cp;
    }
    ASSERT_EQ(m.GetMsg(52936, out, kXml), 1);
    EXPECT_EQ(S(out), S(m.GetMsgPtr(936, kXml)));
    EXPECT_NE(S(m.GetMsgPtr(936, kXml)), S(en));
    EXPECT_NE(S(m.GetMsgPtr(932, kXml)), S(en));
}

TEST(ErrorMsg, AMissingCodeNeverFallsBackToEnglish) {
    Xe_ErrorMsg m;
    // The old content makes visible that a failed GetMsg empties its output.
    Xe_WString out(u"stale");
    EXPECT_EQ(m.GetMsg(932, out, kJaMissing), 0);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(m.GetMsgPtr(932, kJaMissing), nullptr);
    // English has this code, so the null for Japanese above means that no fallback took place.
    EXPECT_NE(m.GetMsgPtr(1252, kJaMissing), nullptr);

    out = u"stale";
    EXPECT_EQ(m.GetMsg(1252, out, kNoCell), 0);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(m.GetMsg(949, out, kNoCell), 1);
    EXPECT_FALSE(out.IsEmpty());
    EXPECT_EQ(m.GetMsg(936, out, kNoCell), 1);
    EXPECT_EQ(m.GetMsgPtr(1252, 0x7ABCDEF), nullptr);
}

TEST(ErrorMsg, CopiesShareTheTables) {
    const Xe_ErrorMsg a;
    Xe_ErrorMsg b(a), c;
    c = b;
    EXPECT_EQ(c.GetDefaultTable(), a.GetDefaultTable());
    EXPECT_EQ(c.GetTables(), a.GetTables());
    // Equal pointers, not just equal texts: the copies return the very same row storage.
    EXPECT_EQ(c.GetMsgPtr(949, kXml), a.GetMsgPtr(949, kXml));
}

TEST(ErrorMsg, GetPMsgFillsPrintfPlaces) {
    Xe_ErrorMsg m;
    Xe_WString out;
    // The arguments are variadic, so they must match the template in order and type: a UTF-16
    // pointer for %s, then an int for %d.
    ASSERT_EQ(m.GetPMsg(1252, out, kServer, u"10.0.0.1", 8080), 1);
    EXPECT_EQ(S(out), u"failed to connect to the server. IP[10.0.0.1],PORT[8080]");
    ASSERT_EQ(m.GetPMsg(949, out, kServer, u"10.0.0.1", 8080), 1);
    EXPECT_NE(S(out).find(u"10.0.0.1"), std::u16string::npos);
    EXPECT_NE(S(out).find(u"8080"), std::u16string::npos);

    // Unlike GetMsg, a failed GetPMsg leaves the output as it was.
    out = u"kept";
    EXPECT_EQ(m.GetPMsg(1252, out, 0x7ABCDEF, u"x"), 0);
    EXPECT_EQ(S(out), u"kept");
}

// Every translated row is a code its table may hold, occurs once, and carries the
// conversions of its English row in the same order (the code without English
// text is compared between Korean and Chinese).
TEST(ErrorMsg, TranslatedRowsMatchTheirEnglishConversions) {
    Xe_ErrorMsg m;
    const auto en = Rows(m.GetDefaultTable());
    for (unsigned cp : {949u, 932u, 936u}) {
        int rows = 0;
        const auto table = Rows(TableOf(m, cp), &rows);
        EXPECT_EQ((size_t)rows, table.size()) << cp << ": a code occurs twice";
        for (const auto& [code, text] : table) {
            const auto english = en.find(code);
            // Must come before the English lookup check, which would report this code as a failure
            // because English has no row for it.
            if (code == kNoCell) {
                EXPECT_NE(cp, 932u) << "Japanese holds no row for 0x83B01302";
                continue;
            }
            if (english == en.end()) {
                ADD_FAILURE() << cp << ": code 0x" << std::hex << (unsigned)code
                              << " has no English row";
                continue;
            }
            if (cp == 932) {
                EXPECT_EQ(JapaneseGaps().count(code), 0u) << std::hex << (unsigned)code;
            }
            // For kServer both sides must give {%s, %d}. Swapped places in a translation would
            // make the formatter read the port number as a string pointer.
            EXPECT_EQ(Conversions(text), Conversions(english->second))
                << cp << ": code 0x" << std::hex << (unsigned)code;
        }
    }
    const auto ko = Rows(TableOf(m, 949)), zh = Rows(TableOf(m, 936));
    if (ko.count(kNoCell) && zh.count(kNoCell)) {
        EXPECT_EQ(Conversions(ko.at(kNoCell)), Conversions(zh.at(kNoCell)));
    }
}

// The codes each translation must hold: Korean and Chinese every English code and
// 0x83B01302, Japanese every English code but its 42 gaps.
TEST(ErrorMsg, TranslationsHoldTheirFullCodeSets) {
    Xe_ErrorMsg m;
    const auto en = Rows(m.GetDefaultTable());
    for (unsigned cp : {949u, 932u, 936u}) {
        const auto table = Rows(TableOf(m, cp));
        std::set<int> expected;
        // Korean and Chinese end up with 785 expected codes, the 784 English ones and kNoCell;
        // Japanese with 742, which is 784 less the 42 gaps.
        for (const auto& row : en)
            if (cp != 932 || !JapaneseGaps().count(row.first)) expected.insert(row.first);
        if (cp != 932) expected.insert(kNoCell);
        int missing = 0;
        // Every absent code is counted, but just the first five are reported one by one, so an
        // empty table does not flood the log.
        for (int code : expected)
            if (!table.count(code) && ++missing <= 5)
                ADD_FAILURE() << cp << ": no row for 0x" << std::hex << (unsigned)code;
        EXPECT_EQ(missing, 0) << cp;
        // With nothing missing, equal sizes mean equal sets, so this is the check that catches
        // surplus codes.
        EXPECT_EQ(table.size(), expected.size()) << cp;
    }
}

// Tests the parser that the translation check relies on. In "%- 14s" the flags take j to 3, the
// width to 5 and the letter to 6, giving six characters. In "(%2)" the bracket is no conversion
// letter, so "%2" is kept as it stands.
TEST(ErrorMsg, ConversionsAreReadWhole) {
    using V = std::vector<std::u16string>;
    EXPECT_EQ(Conversions(u"%- 14s=[%s]"), (V{u"%- 14s", u"%s"}));
    EXPECT_EQ(Conversions(u"IP[%s],PORT[%d] %ld%%"), (V{u"%s", u"%d", u"%ld", u"%%"}));
    EXPECT_EQ(Conversions(u"Listener (%2) and %"), (V{u"%2", u"%"}));
}
