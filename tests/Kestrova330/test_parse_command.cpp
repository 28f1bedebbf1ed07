// The desktop program's command line: the option form, the positional form, quotes
// and trimming, the token limit, and lines made of a process's arguments.
#include <xeport/mfcframe.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeHostFrame/XeParseCommand.h"

namespace {

std::u16string Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? p : u"";
}

struct Fields {
    Fields(std::u16string k = u"", std::u16string s = u"", std::u16string i = u"",
           std::u16string sp = u"", std::u16string cp = u"", std::u16string ev = u"")
        : key(k), startXml(s), initUrl(i), scriptPath(sp), componentPath(cp), exeValue(ev) {}
    std::u16string key, startXml, initUrl, scriptPath, componentPath, exeValue;
};

Fields Parse(const std::u16string& line) {
    XeParseCommand p;
    EXPECT_EQ(p.ParseCommandLine(line.c_str()), 1);
    return Fields(Text(p.m_strKey), Text(p.m_strStartXML), Text(p.m_strInitURL),
                  Text(p.m_strScriptPath), Text(p.m_strComponentPath), Text(p.m_strExeValue));
}

} // namespace

TEST(ParseCommand, OptionAndPositionalForms) {
    struct Case {
        const char16_t* line;
        Fields want;
    } cases[] = {
        {u"", {}},
        {u"Kestrova330.exe", {}},
        // Option names without regard to case; the quotes go.
        {u"Kestrova330.exe -k MyApp -x \"http://h/a b.xml\"", {u"MyApp", u"http://h/a b.xml"}},
        {u"C:\\Prog\\KESTROVA330.EXE -K a -X s -I i -S sp -C cp -EV ev",
         {u"a", u"s", u"i", u"sp", u"cp", u"ev"}},
        // No option recognised: the values in their order.
        {u"Kestrova330.exe MyApp http://h/start.xml", {u"MyApp", u"http://h/start.xml"}},
        {u"MyApp \"s x.xml\" i sp cp ev surplus",
         {u"MyApp", u"s x.xml", u"i", u"sp", u"cp", u"ev"}},
        // A name without its value stores nothing, so the line is read by position.
        {u"Kestrova330.exe -K", {u"-K"}},
        // An unknown pair is skipped with its value.
        {u"Kestrova330.exe -Q 5 -K MyApp", {u"MyApp"}},
        // An unknown name takes the next token as its value, an option name too.
        {u"-Q -K MyApp x", {u"-Q", u"-K", u"MyApp", u"x"}},
        // A later occurrence wins; blanks in a row make no tokens.
        {u"-K first   -K second", {u"second"}},
        {u"-K \"my app\"", {u"my app"}},
        // A double quote ends single quoting; inside double quotes a single quote is a character.
        {u"-K 'a \"b -X c", {u"a b", u"c"}},
        {u"-K \"O'Brien\" -X y", {u"O'Brien", u"y"}},
        // Tabs stay inside a token, at its ends they are trimmed.
        {u"-K \"a\tb\" -X \tc\t", {u"a\tb", u"c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)));
        const Fields got = Parse(c.line);
        EXPECT_EQ(got.key, c.want.key);
        EXPECT_EQ(got.startXml, c.want.startXml);
        EXPECT_EQ(got.initUrl, c.want.initUrl);
        EXPECT_EQ(got.scriptPath, c.want.scriptPath);
        EXPECT_EQ(got.componentPath, c.want.componentPath);
        EXPECT_EQ(got.exeValue, c.want.exeValue);
    }
}

TEST(ParseCommand, PlacementSiteAndDebuggerOptions) {
    XeParseCommand p;
    p.ParseCommandLine(
        u"Kestrova330.exe -Lf -1 -Tp 20 -wD 800 -HT max -sk c2l0ZQ== -sc 7 -D ev:123 -g img.png");
    EXPECT_EQ(Text(p.m_strLeft), u"-1");
    EXPECT_EQ(Text(p.m_strTop), u"20");
    EXPECT_EQ(Text(p.m_strWidth), u"800");
    EXPECT_EQ(Text(p.m_strHeight), u"max");
    EXPECT_EQ(Text(p.m_strSiteKey), u"c2l0ZQ==");
    EXPECT_EQ(Text(p.m_strSc), u"7");
    EXPECT_EQ(Text(p.m_strDebugLink), u"ev:123");
    EXPECT_EQ(Text(p.m_strStartImage), u"img.png");
    EXPECT_EQ(Text(p.m_strKey), u"");
}

TEST(ParseCommand, TokensEndAtBlanksOutsideQuotes) {
    XeParseCommand p;
    Xe_WString t;
    EXPECT_EQ(p.GetNextToken(u"a  'b c'", t), 1);
    EXPECT_EQ(Text(t), u"a");
    t.Empty();
    // The second blank ends an empty token.
    EXPECT_EQ(p.GetNextToken(nullptr, t), 1);
    EXPECT_EQ(Text(t), u"");
    EXPECT_EQ(p.GetNextToken(nullptr, t), 1);
    EXPECT_EQ(Text(t), u"b c");
    t.Empty();
    EXPECT_EQ(p.GetNextToken(nullptr, t), 0);
    // The token is appended to what the caller holds.
    Xe_WString held(u"x");
    EXPECT_EQ(p.GetNextToken(u"y", held), 1);
    EXPECT_EQ(Text(held), u"xy");
}

// The whole line is read however long; at most 256 tokens count, and a pair the
// limit cuts in two is no option.
TEST(ParseCommand, LongLinesAndTheTokenLimit) {
    const std::u16string longValue(600, u'v');
    EXPECT_EQ(Parse(u"Kestrova330.exe -X " + longValue + u" -K k").startXml, longValue);
    EXPECT_EQ(Parse(u"Kestrova330.exe -X " + longValue + u" -K k").key, u"k");

    std::u16string junk = u"-C comp ";
    for (int i = 0; i < 126; ++i) junk += u"-Q 1 "; // 254 tokens in all
    Fields within = Parse(junk + u"-K abc -X late");
    EXPECT_EQ(within.key, u"abc");
    EXPECT_EQ(within.startXml, u"");
    // 255th and 256th tokens pair up as an unknown name; "-X"'s value falls beyond.
    Fields cut = Parse(junk + u"-Z -X cut -K k");
    EXPECT_EQ(cut.startXml, u"");
    EXPECT_EQ(cut.key, u"");
    EXPECT_EQ(cut.componentPath, u"comp");
}

// The framework joins a process's arguments into the line the parser reads.
TEST(ParseCommand, ArgumentsOfAProcess) {
    struct Case {
        std::vector<std::u16string> args;
        Fields want;
    } cases[] = {
        {{u"-K", u"my app", u"-X", u"/data/O'Brien.xml"}, {u"my app", u"/data/O'Brien.xml"}},
        {{u"-K", u"say\"hi\"", u"-I", u"u"}, {u"sayhi", u"", u"u"}},
        {{u"MyApp", u"/start doc.xml"}, {u"MyApp", u"/start doc.xml"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const Fields got = Parse(AfxJoinCommandLine(c.args));
        EXPECT_EQ(got.key, c.want.key);
        EXPECT_EQ(got.startXml, c.want.startXml);
        EXPECT_EQ(got.initUrl, c.want.initUrl);
    }
}
