#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_SAXIterator.h"

namespace {

std::string Utf8(const WCHAR* p, int n) {
    if (!p || n <= 0) return "";
    return (const char*)Xe_AString(p, n, 65001);
}

// Records every callback as one line; mode names choose the content modes.
class Recorder : public Xe_SAXCtxHandler {
public:
    struct Event {
        char kind;
        std::string text;
        const WCHAR* at; // where a text or space run lies, else null
    };
    std::vector<Event> events;
    std::u16string rawName = u"raw", skipName = u"skip", stopName;

    int OnGetCodePage(unsigned int cp) override { return Put('P', std::to_string(cp)); }
    int OnXmlElement(const Xe_WString& name, const WCHAR* t, int n) override {
        return Put('X', Name(name) + "|" + Attr(t, n));
    }
    int OnDocType(const Xe_WString& name, const WCHAR* t, int n) override {
        return Put('D', Name(name) + "|" + Attr(t, n));
    }
    int OnSingleElement(const Xe_WString& name, const WCHAR* t, int n) override {
        return Put('S', Name(name) + "|" + Attr(t, n));
    }
    int OnBeginElement(const Xe_WString& name, const WCHAR* t, int n) override {
        Put('B', Name(name) + "|" + Attr(t, n));
        const std::u16string s((const char16_t*)(const WCHAR*)name, name.GetLength());
        return s == rawName ? 1 : s == skipName ? 2 : 0;
    }
    int OnEndElement(const Xe_WString& name, int& stop) override {
        const std::u16string s((const char16_t*)(const WCHAR*)name, name.GetLength());
        if (!stopName.empty() && s == stopName) stop = 1;
        return Put('E', Name(name));
    }
    int OnSpace(const WCHAR* t, int n) override {
        events.push_back({'W', Utf8(t, n), t});
        return 1;
    }
    int OnText(const WCHAR* t, int n) override {
        events.push_back({'T', Utf8(t, n), t});
        return 1;
    }
    int OnCData(const WCHAR* t, int n) override { return Put('C', Utf8(t, n)); }
    int OnComment(const WCHAR* t, int n) override { return Put('M', Utf8(t, n)); }

    std::string Lines() const {
        std::string s;
        for (const Event& e : events) s += std::string(1, e.kind) + ":" + e.text + "\n";
        return s;
    }

private:
    static std::string Name(const Xe_WString& n) { return Utf8(n, n.GetLength()); }
    // A null pointer shows as "~", so that it differs from an empty text.
    static std::string Attr(const WCHAR* t, int n) {
        return t ? Utf8(t, n) + "/" + std::to_string(n) : "~" + std::to_string(n);
    }
    int Put(char kind, const std::string& text) {
        events.push_back({kind, text, nullptr});
        return 1;
    }
};

struct Outcome {
    int result;
    std::string lines;
};

Outcome ParseWhole(const std::u16string& text) {
    Recorder r;
    Xe_SAXIterator it(&r);
    const int n = it.Parse((const WCHAR*)text.data(), (int)text.size());
    return {n, r.Lines()};
}

} // namespace

TEST(SaxIterator, Vectors) {
    struct Case {
        const char16_t* text;
        int result;
        const char* lines;
    };
    const Case cases[] = {
        {u"<a x='1'>t</a>", 14, "B:a|x='1'/5\nT:t\nE:a\n"},
        {u"<?xml version='1.0'?>", 21, "X:xml|version='1.0'/13\n"},
        {u"<br/>", 5, "S:br|~0\n"},
        {u"<br />", 6, "S:br|~0\n"},
        {u"<a>", 3, "B:a|~0\n"},
        {u"</a>", -1, ""},
        {u"<a></b>", -1, "B:a|~0\n"},
        {u"<ABC></abc>", 11, "B:ABC|~0\nE:ABC\n"},
        {u"<abc></ab>", 10, "B:abc|~0\nE:abc\n"},
        {u"<a>  x  </a>", 12, "B:a|~0\nW:  \nT:x\nW:  \nE:a\n"},
        {u"<a>   </a>", 10, "B:a|~0\nW:   \nE:a\n"},
        {u"<!-- c -->", 10, "M: c \n"},
        {u"<![CDATA[<x>]]>", 15, "C:<x>\n"},
        // Quotes hold ">" and "/>" inside a value.
        {u"<a b='x>y'>z</a>", 16, "B:a|b='x>y'/7\nT:z\nE:a\n"},
        {u"<a b=\"/>\" c = 'q>'/>", 20, "S:a|b=\"/>\" c = 'q>'/15\n"},
        // An apostrophe that does not follow "=" opens no value.
        {u"<a don't>x</a>", 14, "B:a|don't/5\nT:x\nE:a\n"},
        {u"<a>ab<</a>", 10, "B:a|~0\nT:ab<\nE:a\n"},
        {u"a < b", 0, "T:a < b\n"},
        {u"<1a>", 0, "T:<1a>\n"},
        // Text behind the last token: delivered, only its leading blanks counted.
        {u"<a/>  xy", 6, "S:a|~0\nW:  \nT:xy\n"},
        {u"<a/><ab", 4, "S:a|~0\nT:<ab\n"},
        // Unterminated markup: the text ahead is delivered, the markup is not.
        {u"<a/> t <!-- x", 5, "S:a|~0\nW: \nT:t\nW: \n"},
        {u"<a/><b x='1'", 4, "S:a|~0\n"},
        // Declarations and the document type.
        {u"<!DOCTYPE html>", 15, "D:DOCTYPE|html/4\n"},
        {u"<!doctype r [ <!ENTITY e 'v'> ]><r/>", 36,
         "D:doctype|r [ <!ENTITY e 'v'> ]/21\nS:r|~0\n"},
        {u"<!ELEMENT x><r/>", 16, "S:r|~0\n"},
        {u"<?pi a>b?>", 7, "X:pi|a/1\nT:b?>\n"},
        // End tags without ">" end behind their name.
        {u"<a></a ", 7, "B:a|~0\nE:a\nW: \n"},
        {u"<a></a", 3, "B:a|~0\nT:</a\n"},
        {u"<a>x\0<b>", 3, "B:a|~0\nT:x\n"},
    };
    for (const Case& c : cases) {
        std::u16string text(c.text);
        if (text == u"<a>x") text = std::u16string(u"<a>x\0<b>", 8);
        const Outcome r = ParseWhole(text);
        EXPECT_EQ(r.result, c.result) << (const char*)Xe_AString((const WCHAR*)c.text);
        EXPECT_EQ(r.lines, c.lines) << (const char*)Xe_AString((const WCHAR*)c.text);
    }
}

TEST(SaxIterator, NoTextNoHandler) {
    Recorder r;
    Xe_SAXIterator it(&r);
    EXPECT_EQ(it.Parse((const WCHAR*)u"<a/>", 0), 0);
    EXPECT_EQ(it.Parse((const WCHAR*)nullptr, 4), 0);
    Xe_SAXIterator none(nullptr);
    EXPECT_EQ(none.Parse((const WCHAR*)u"<a/>", 4), -1);
    EXPECT_EQ(none.Parse("<a/>", 4, 0), -1);
    EXPECT_TRUE(r.events.empty());
}

TEST(SaxIterator, ContentModes) {
    // Raw: the inner markup comes back as trimmed pieces joined, then the end.
    EXPECT_EQ(ParseWhole(u"<raw> <b>x</b> y </raw>").lines, "B:raw|~0\nT:<b>x</b>y\nE:raw\n");
    EXPECT_EQ(ParseWhole(u"<raw><c a='1'/><![CDATA[q]]><!--n--></raw>").lines,
              "B:raw|~0\nT:<c a='1'/><![CDATA[q]]>\nE:raw\n");
    EXPECT_EQ(ParseWhole(u"<raw></raw>").lines, "B:raw|~0\nT:\nE:raw\n");
    // Skip: nothing inside is reported; the document type and instructions are.
    EXPECT_EQ(ParseWhole(u"<skip><b/>t<raw>u</raw></skip><z/>").lines,
              "B:skip|~0\nE:skip\nS:z|~0\n");
    EXPECT_EQ(ParseWhole(u"<skip><?p q?></skip>").lines, "B:skip|~0\nX:p|q/1\nE:skip\n");
    // Modes do not nest: a raw element inside a raw one is collected.
    EXPECT_EQ(ParseWhole(u"<raw><raw>a</raw></raw>").lines, "B:raw|~0\nT:<raw>a</raw>\nE:raw\n");
}

TEST(SaxIterator, StopEndsTheCallBehindTheEndTag) {
    Recorder r;
    r.stopName = u"b";
    Xe_SAXIterator it(&r);
    const std::u16string text = u"<a><b/><b></b><c/></a>";
    EXPECT_EQ(it.Parse((const WCHAR*)text.data(), (int)text.size()), 14);
    EXPECT_EQ(r.Lines(), "B:a|~0\nS:b|~0\nB:b|~0\nE:b\n");
    EXPECT_EQ(it.GetDepth(), 1);
    r.stopName.clear();
    EXPECT_EQ(it.Parse((const WCHAR*)text.data() + 14, 8), 8);
    EXPECT_EQ(it.GetDepth(), 0);
}

TEST(SaxIterator, EightBitEntryFollowsTheDeclaredEncoding) {
    {
        // "가" in EUC-KR.
        const char text[] = "<?xml version='1.0' encoding='euc-kr'?><a>\xB0\xA1</a>";
        Recorder r;
        Xe_SAXIterator it(&r);
        EXPECT_EQ(it.Parse(text, (int)sizeof(text) - 1, 1252), 47);
        ASSERT_GE(r.events.size(), 3u);
        EXPECT_EQ(r.events[0].kind, 'P');
        EXPECT_EQ(r.events[0].text, std::to_string(xe_findcodepageA("euc-kr")));
        EXPECT_EQ(r.Lines().substr(r.Lines().find("B:")), "B:a|~0\nT:\xEA\xB0\x80\nE:a\n");
    }
    {
        // Without a declaration the given code page, or the locale's for 0.
        const char text[] = "<a>\xE9</a>";
        Recorder r;
        Xe_SAXIterator it(&r);
        EXPECT_EQ(it.Parse(text, 8, 1252), 8);
        EXPECT_EQ(r.Lines(), "B:a|~0\nT:\xC3\xA9\nE:a\n");
        Recorder l;
        Xe_SAXIterator locale(&l);
        locale.Parse(text, 8, 0);
        const Xe_WString expected(text + 3, 1, XeGetLocaleCP());
        EXPECT_EQ(l.events[1].text, Utf8(expected, expected.GetLength()));
    }
    {
        // A byte-order mark is not removed: a one-unit run ahead of the markup.
        const char text[] = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>";
        Recorder r;
        Xe_SAXIterator it(&r);
        it.Parse(text, (int)sizeof(text) - 1, 0);
        ASSERT_GE(r.events.size(), 3u);
        EXPECT_EQ(r.events[1].kind, 'T');
        EXPECT_EQ(r.events[1].text, "\xEF\xBB\xBF");
    }
}

TEST(SaxIterator, EightBitEntryReadsUtf16ByItsMarkOrItsZeroBytes) {
    const std::u16string doc = u"<?xml version='1.0' encoding='UTF-16'?><a b='\u00e9'>\uac00</a>";
    auto bytes = [&](bool mark, bool big) {
        std::string out;
        std::u16string units = (mark ? std::u16string(1, u'\xFEFF') : std::u16string()) + doc;
        for (char16_t u : units) {
            const char lo = (char)(u & 0xFF), hi = (char)(u >> 8);
            out += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    const std::string events = "X:xml|version='1.0' encoding='UTF-16'/31\nB:a|b='\xC3\xA9'/5\n"
                               "T:\xEA\xB0\x80\nE:a\n";
    for (bool mark : {true, false})
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(mark ? "mark " : "no mark ") + (big ? "big" : "little"));
            std::string text = bytes(mark, big);
            text += 'x'; // an odd byte at the end is no unit
            for (bool declared : {true, false}) {
                Recorder r;
                Xe_SAXIterator it(&r);
                const int n = declared ? it.Parse(text.data(), (int)text.size(), 1252)
                                       : [&] {
                                             bool asBytes = true;
                                             const int m = it.ParseBytes(
                                                 text.data(), (int)text.size(), 1252, asBytes);
                                             EXPECT_FALSE(asBytes);
                                             return m;
                                         }();
                // Units of the text, the mark included.
                EXPECT_EQ(n, (int)doc.size() + (mark ? 1 : 0));
                std::string want = events;
                if (mark) want = "T:\xEF\xBB\xBF\n" + want;
                if (declared) want = "P:" + std::to_string(xe_findcodepageA("utf-16")) + "\n" + want;
                EXPECT_EQ(r.Lines(), want);
            }
        }
}

TEST(SaxIterator, DeclaredCharsetSearch) {
    struct Case {
        const char* text;
        int found;
        const char* name;
    };
    const Case cases[] = {
        {"<?xml version='1.0' encoding='euc-kr'?>", 1, "euc-kr"},
        {"<?xml encoding = \"UTF-8\" ?><a/>", 1, "UTF-8"},
        {"<?xml version='1.0' encoding=utf-8 ?>", 1, "utf-8"},
        {"<?xml version='1.0'?><?xml encoding='ks_c_5601'?>", 1, "ks_c_5601"},
        {"<?xml version='1.0'?>", 0, ""},
        {"<?xml encoding='x'", 0, ""},
        {"xml encoding='x'?>", 0, ""},
        {"<?xml?>", 0, ""},
    };
    for (const Case& c : cases) {
        Xe_AString name;
        EXPECT_EQ(Xe_SAXIterator::GetCharSet_A(c.text, (int)strlen(c.text), name), c.found)
            << c.text;
        EXPECT_STREQ((const char*)name ? (const char*)name : "", c.name) << c.text;
    }
    EXPECT_EQ(Xe_SAXIterator::FindTag_A("?xml", "a?xml <?xml", 11), 6);
    EXPECT_EQ(Xe_SAXIterator::FindTag_A("?xml", "<?xm", 4), -1);
    EXPECT_EQ(Xe_SAXIterator::FindTag_A(nullptr, "x", 1), -2);
    EXPECT_EQ(Xe_SAXIterator::FindTag_A("x", "x", 0), -2);
}

// ---- feeding in pieces

namespace {

// The events of a document fed in pieces: each piece is appended to what the last
// call did not consume. Runs that a call delivers behind what it consumed come again
// with the next call, so they are taken out of every call but the last; adjacent
// space runs are joined, since a cut may split one.
std::string Fed(const std::u16string& text, const std::vector<size_t>& cuts, int* failed) {
    Recorder r;
    Xe_SAXIterator it(&r);
    std::vector<Recorder::Event> kept;
    std::u16string pending;
    size_t from = 0;
    for (size_t k = 0; k <= cuts.size(); ++k) {
        const size_t to = k < cuts.size() ? cuts[k] : text.size();
        pending.append(text, from, to - from);
        from = to;
        const bool last = k == cuts.size();
        if (pending.empty()) continue;
        r.events.clear();
        const WCHAR* p = (const WCHAR*)pending.data();
        const int n = it.Parse(p, (int)pending.size());
        if (n < 0) {
            *failed = 1;
            return "";
        }
        for (const Recorder::Event& e : r.events) {
            const bool behind = e.at && e.at >= p + n && e.at <= p + pending.size();
            if (last || !behind) kept.push_back(e);
        }
        pending.erase(0, (size_t)n);
    }
    std::string s;
    char previous = 0;
    for (const Recorder::Event& e : kept) {
        if (e.kind == 'W' && previous == 'W') {
            s.insert(s.size() - 1, e.text);
            continue;
        }
        s += std::string(1, e.kind) + ":" + e.text + "\n";
        previous = e.kind;
    }
    return s;
}

// Cut positions inside an end tag that hold its whole name and more but not its
// ">": there the tag ends behind its name, the one documented difference.
std::vector<bool> EndTagCuts(const std::u16string& t) {
    std::vector<bool> bad(t.size() + 1, false);
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != u'<' || t[i + 1] != u'/') continue;
        size_t j = i + 2;
        while (j < t.size() && t[j] != u'>' && t[j] != u' ' && t[j] != u'\t' && t[j] != u'\n' &&
               t[j] != u'\r')
            ++j;
        const size_t gt = t.find(u'>', j);
        for (size_t p = j + 1; p <= std::min(gt, t.size()); ++p) bad[p] = true;
    }
    return bad;
}

const char16_t* const kDocuments[] = {
    u"<?xml version='1.0' encoding='utf-8'?>\r\n<!DOCTYPE form [ <!ENTITY a 'b'> ]>"
    u"<form id='F1' title='a &amp; b'>\n  <field name='x' v='1>2'/>  text  here \n"
    u"  <memo><![CDATA[<b>raw</b>]]></memo><!-- note -- here -->"
    u"<label >t1<b />t2</label ><e a=\"/>\"></e>\n</form>\n  tail ",
    u"<r><raw> <i a='1'>x</i> <![CDATA[c]]> y <j/></raw> mid <skip><k>z</k>w</skip>"
    u"<?pi data?><a>   </a><b c='q'\td = \"w\" >u</b></r>",
    u"<a><!ELEMENT z><b x='<!-- y -->'>q</b><c <!-- > --> d='1'/></a>",
};

} // namespace

TEST(SaxIterator, PiecesGiveTheSameEventsAtEveryCut) {
    for (const char16_t* doc : kDocuments) {
        const std::u16string text(doc);
        int failed = 0;
        const std::string whole = Fed(text, {}, &failed);
        ASSERT_EQ(failed, 0);
        const std::vector<bool> bad = EndTagCuts(text);
        for (size_t cut = 1; cut < text.size(); ++cut) {
            if (bad[cut]) continue;
            EXPECT_EQ(Fed(text, {cut}, &failed), whole) << "cut at " << cut;
            EXPECT_EQ(failed, 0);
        }
        // Many small pieces (every piece boundary away from the documented one).
        for (size_t step = 1; step <= 7; ++step) {
            std::vector<size_t> cuts;
            for (size_t p = step; p < text.size(); p += step)
                if (!bad[p]) cuts.push_back(p);
            EXPECT_EQ(Fed(text, cuts, &failed), whole) << "step " << step;
        }
    }
}

TEST(SaxIterator, PieceEndingInsideAnEndTagEndsItBehindItsName) {
    Recorder r;
    Xe_SAXIterator it(&r);
    const std::u16string first = u"<a><b></b x";
    EXPECT_EQ(it.Parse((const WCHAR*)first.data(), (int)first.size()), 10);
    EXPECT_EQ(r.Lines(), "B:a|~0\nB:b|~0\nE:b\nW: \nT:x\n");
    EXPECT_EQ(it.GetDepth(), 1);
}

TEST(SaxIterator, CopiesCarryTheOpenElements) {
    Recorder r;
    Xe_SAXIterator it(&r);
    it.Parse((const WCHAR*)u"<a><raw>", 8);
    Xe_SAXIterator copy(it);
    EXPECT_EQ(copy.GetDepth(), 2);
    EXPECT_EQ(copy.GetMode(), 1);
    EXPECT_EQ(copy.Parse((const WCHAR*)u"<q/></raw></a>", 14), 14);
    EXPECT_EQ(r.Lines(), "B:a|~0\nB:raw|~0\nT:<q/>\nE:raw\nE:a\n");
    Xe_SAXIterator other(nullptr);
    other = it;
    EXPECT_EQ(other.GetDepth(), 2);
}

// 8-bit text in UTF-8 and in one-byte code pages is tokenised as bytes; what the
// handler sees, and the count given back, are those of the converted text.
TEST(SaxIterator, EightBitTextGivesWhatItsConversionGives) {
    const char* const texts[] = {
        "<a x='1' y=\"<>\">t &amp; u</a>",
        "  <Caf\xC3\xA9 n\xC3\xA4me='\xEA\xB0\x80'>\xEB\x82\x98 </caf\xC3\xA9>tail",
        "<r><raw> <b>x</b> \xC3\xA9 <![CDATA[q]]><!--n--></raw><skip>\xC3\xA9<i/></skip></r>",
        "<?xml version='1.0'?><!DOCTYPE d [<!ENTITY e 'v'>]><d><?pi "
        "body?><!--c--><![CDATA[<x>]]></d>",
        "<a>\xC3<b>\xE2\x82</b>\xFF\xC0\xBC</a><\xF0\x9F\x98\x80/>", // broken and four-byte forms
        "<a><b>one</a>",      // an end tag that matches nothing
        "<A><b></B></a>  <c", // case-blind end tags, cut markup
        "<a\x00b>c</a>",      // a null byte ends the text
        "<!-- x -- y --><x/>",
        "<1a><_b:c.d-e/>",
    };
    const unsigned codePages[] = {65001, 1252, 1251};
    for (unsigned cp : codePages) {
        for (const char* t : texts) {
            int length = (int)std::strlen(t);
            if (t == texts[7]) length = 10;
            Recorder bytes, units;
            bytes.stopName = units.stopName = u"b";
            Xe_SAXIterator byIt(&bytes), unitIt(&units);
            const Xe_WString wide(t, length, cp);
            const int a = byIt.Parse(t, length, cp);
            const int b = unitIt.Parse((const WCHAR*)wide, wide.GetLength());
            EXPECT_EQ(a, b) << cp << ": " << t;
            EXPECT_EQ(bytes.Lines(), units.Lines()) << cp << ": " << t;
            // Parsing on from where the first call stopped.
            if (a > 0 && a < wide.GetLength()) {
                const Xe_WString rest = wide.Mid(a);
                const Xe_AString restBytes((const WCHAR*)rest, rest.GetLength(), cp);
                if (Xe_WString((const char*)restBytes, restBytes.GetLength(), cp) != rest) continue;
                const int c = byIt.Parse((const char*)restBytes, restBytes.GetLength(), cp);
                const int d = unitIt.Parse((const WCHAR*)wide + a, wide.GetLength() - a);
                EXPECT_EQ(c, d) << cp << ": " << t;
                EXPECT_EQ(bytes.Lines(), units.Lines()) << cp << ": " << t;
            }
        }
    }
}

// An empty comment or CDATA section hands over its contents as a pointer with
// length 0, in UTF-16 text and in text tokenised as bytes alike; only markup
// without attribute text gets a null pointer.
TEST(SaxIterator, EmptyContentsArePointedAtNotNull) {
    struct Seen : Xe_SAXCtxHandler {
        std::string log;
        void Put(char k, const WCHAR* t, int n) {
            log += k;
            log += t ? std::to_string(n) : "~";
        }
        int OnGetCodePage(unsigned int) override { return 1; }
        int OnXmlElement(const Xe_WString&, const WCHAR* t, int n) override { return Put('X', t, n), 1; }
        int OnDocType(const Xe_WString&, const WCHAR* t, int n) override { return Put('D', t, n), 1; }
        int OnSingleElement(const Xe_WString&, const WCHAR* t, int n) override {
            return Put('S', t, n), 1;
        }
        int OnBeginElement(const Xe_WString&, const WCHAR* t, int n) override {
            return Put('B', t, n), 0;
        }
        int OnEndElement(const Xe_WString&, int&) override { return 1; }
        int OnSpace(const WCHAR*, int) override { return 1; }
        int OnText(const WCHAR* t, int n) override { return Put('T', t, n), 1; }
        int OnCData(const WCHAR* t, int n) override { return Put('C', t, n), 1; }
        int OnComment(const WCHAR* t, int n) override { return Put('M', t, n), 1; }
    };
    const struct {
        const char* text;
        const char* log;
    } cases[] = {
        {"<!---->", "M0"},
        {"<![CDATA[]]>", "C0"},
        {"<a><!----><![CDATA[]]></a>", "B~M0C0"},
        {"<?pi?><b/><!DOCTYPE>", "X~S~D~"},
        // The fuzz finding: an empty comment between runs of broken bytes.
        {"<<&\xff:\xff-?5s\x1a<!---->>>\xff", "T11M0T3"},
    };
    for (const auto& c : cases) {
        const int length = (int)std::strlen(c.text);
        for (unsigned cp : {65001u, 1252u, 1251u}) {
            Seen bytes, units;
            Xe_SAXIterator byIt(&bytes), unitIt(&units);
            const Xe_WString wide(c.text, length, cp);
            byIt.Parse(c.text, length, cp);
            unitIt.Parse((const WCHAR*)wide, wide.GetLength());
            EXPECT_EQ(units.log, c.log) << cp << ": " << c.text;
            EXPECT_EQ(bytes.log, c.log) << cp << ": " << c.text;
        }
    }
}

// Open elements outnumbering the recent-name cache, of every length, nested and
// closed in reverse across pieces: each end reports its own start's name, and a
// wrong end tag deep inside fails without losing the elements still open.
TEST(SaxIterator, DeepDistinctNamesEndInReverseAcrossPieces) {
    std::string doc, expected;
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) names.push_back("n" + std::string((size_t)(i % 13), 'x') + std::to_string(i));
    for (const std::string& n : names) {
        doc += "<" + n + ">";
        expected += "B:" + n + "|~0\n";
    }
    for (size_t k = names.size(); k-- > 0;) {
        // Upper case ends match without regard to case and report the start's name.
        std::string end = names[k];
        if (k % 3 == 0) end[0] = 'N';
        doc += "</" + end + ">";
        expected += "E:" + names[k] + "\n";
    }
    for (const bool bytes : {false, true}) {
        for (const size_t step : {(size_t)7, (size_t)64, doc.size()}) {
            Recorder r;
            Xe_SAXIterator it(&r);
            const Xe_WString wide(doc.c_str(), (int)doc.size(), 65001);
            std::string left = doc;
            std::u16string leftWide((const char16_t*)(const WCHAR*)wide, (size_t)wide.GetLength());
            size_t fed = 0;
            while (fed < doc.size()) {
                fed = std::min(doc.size(), fed + step);
                int used;
                if (bytes) {
                    const std::string piece = left.substr(0, fed - (doc.size() - left.size()));
                    bool asBytes = false;
                    used = it.ParseBytes(piece.data(), (int)piece.size(), 65001, asBytes);
                    ASSERT_TRUE(asBytes);
                    left.erase(0, (size_t)used);
                } else {
                    const size_t have = fed - (doc.size() - leftWide.size());
                    used = it.Parse((const WCHAR*)leftWide.data(), (int)have);
                    leftWide.erase(0, (size_t)used);
                }
                ASSERT_GE(used, 0);
            }
            // A cut markup's leading part comes as text first; only elements count here.
            std::string elements;
            for (const Recorder::Event& e : r.events)
                if (e.kind == 'B' || e.kind == 'E') elements += std::string(1, e.kind) + ":" + e.text + "\n";
            EXPECT_EQ(elements, expected) << "bytes " << bytes << " step " << step;
            EXPECT_EQ(it.GetDepth(), 0);
        }
    }

    Recorder r;
    Xe_SAXIterator it(&r);
    std::string open;
    for (int i = 0; i < 100; ++i) open += "<" + names[(size_t)i] + ">";
    const std::string wrong = open + "</" + names[99] + "></" + names[97] + ">";
    EXPECT_EQ(it.Parse(wrong.data(), (int)wrong.size(), 65001), -1);
    EXPECT_EQ(it.GetDepth(), 99);
    // The innermost still open is names[98]: its end is taken next.
    const std::string rest = "</" + names[98] + ">";
    EXPECT_EQ(it.Parse(rest.data(), (int)rest.size(), 65001), (int)rest.size());
    EXPECT_EQ(it.GetDepth(), 98);
    EXPECT_EQ(r.events.back().text, names[98]);
}
