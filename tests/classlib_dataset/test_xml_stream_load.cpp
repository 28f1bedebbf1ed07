// The XML stream's document reader reads the tokens as they come, without the
// document tree; here what it leaves in the lists (and its result and code page) is
// compared with reading the tree, over random datasets saved in every mode and code
// page and laid out in every way the text may come: as written, without line breaks,
// with tags in other cases, comments, instructions, CDATA sections and split texts,
// cut short, and mangled at random; then over hand-written documents that each
// probe one rule of the tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "xe_xml_stream_test.h"

using namespace xe_xml_stream_test;

namespace {

Xe_Buffer FromBytes(const std::string& s) {
    Xe_Buffer b;
    if (!s.empty()) b.Append((const BYTE*)s.data(), (LONG)s.size());
    return b;
}

bool IsNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Tag names in upper case (the readers match names without regard to case).
std::string UpperTags(const std::string& s) {
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '<') continue;
        size_t j = i + 1;
        if (j < out.size() && (out[j] == '/' || out[j] == '?')) ++j;
        for (; j < out.size() && IsNameByte(out[j]); ++j)
            if (out[j] >= 'a' && out[j] <= 'z') out[j] = (char)(out[j] - 32);
    }
    return out;
}

// Comments and instructions between the tags, texts in CDATA sections or split in
// two pieces, line ends as CR LF.
std::string Decorated(const std::string& s, Rng& g) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\n') {
            out += "\r\n";
            continue;
        }
        out += c;
        if (c != '>') continue;
        const size_t lt = s.find('<', i + 1);
        if (lt == std::string::npos) continue;
        const std::string text = s.substr(i + 1, lt - i - 1);
        const bool real = text.find_first_not_of(" \t\r\n") != std::string::npos;
        const int pick = g.Next(8);
        if (pick == 0) out += "<!-- note -->";
        if (pick == 1) out += "<?pi a=\"1\"?>";
        if (!real) continue;
        if (pick == 2 && text.find("]]>") == std::string::npos) {
            out += "<![CDATA[" + text + "]]>";
            i = lt - 1;
        } else if (pick == 3 && text.size() > 1) {
            out += text.substr(0, 1) + "<!--cut-->" + text.substr(1);
            i = lt - 1;
        } else if (pick == 4) {
            out += text + "<![CDATA[more]]>";
            i = lt - 1;
        }
    }
    return out;
}

const char* const kSnippets[] = {
    "<x>", "</x>", "<![CDATA[z]]>", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "<root>",
    "</root>", "<dataset id=\"q\">", "</dataset>", "<record type=\"update\">", "</record>",
    "<org_record>", "</org_record>", "<xml>", "</xml>", "text", "&amp;", "&#65;", "<!DOCTYPE root>",
    "<colinfo id=\"c9\" type=\"INT\"/>", "<column id=\"k\" type=\"INTEGER\">5</column>",
    "<params><param id=\"p\" type=\"INTEGER\">1</param></params>", "<c0/>", "<c1></c1>", "<?record?>",
    "<!-- -->", "<", ">", "/", "\"", "<record/>", "<c0>7<c1/>8</c0>", "<![CDATA[]]>"};

// Random edits: ranges dropped or repeated, snippets put in, the end cut off.
std::string Mangled(const std::string& s, Rng& g) {
    std::string out = s;
    for (int edits = 1 + g.Next(4); edits > 0 && !out.empty(); --edits) {
        const size_t at = (size_t)g.Next((int)out.size());
        const size_t n = (size_t)(1 + g.Next(12));
        switch (g.Next(4)) {
        case 0: out.erase(at, n); break;
        case 1: out.insert(at, out.substr(at, n)); break;
        case 2: out.insert(at, kSnippets[g.Next((int)(sizeof(kSnippets) / sizeof(kSnippets[0])))]); break;
        default: out.resize(at); break;
        }
    }
    return out;
}

// Both readers on the bytes; false with a message when they differ.
::testing::AssertionResult SameRead(const std::string& bytes) {
    const Xe_Buffer in = FromBytes(bytes);
    Xe_VariableList tv, dv;
    Xe_DatasetList tl, dl;
    unsigned tcp = 1, dcp = 2;
    // Lists filled before are emptied by both.
    dv.AddVariable(u"old", Xe_Variant((LONG)1));
    const int want = TreeLoad(tv, tl, in, tcp);
    const int got = XeXmlStreamLoad(dv, dl, in, dcp);
    if (want != got)
        return ::testing::AssertionFailure() << "result " << got << " want " << want << "\n" << bytes;
    if (tcp != dcp)
        return ::testing::AssertionFailure() << "code page " << dcp << " want " << tcp << "\n" << bytes;
    const std::string a = Describe(tv, tl), b = Describe(dv, dl);
    if (a != b)
        return ::testing::AssertionFailure() << "lists\n" << b << "\nwant\n" << a << "\nof\n" << bytes;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(XmlStreamLoad, ReadsWhatTheTreeReadsInEveryLayout) {
    const unsigned cps[] = {65001, 1252, 949};
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        Xe_VariableList vars;
        Xe_DatasetList list;
        RandomLists(seed, vars, list);
        const unsigned cp = cps[seed % 3];
        for (int mode : {0, 1, 2}) {
            Xe_Buffer saved;
            ASSERT_GT(XeXmlStreamSave2(vars, list, saved, cp, nullptr, mode, seed % 2 ? 1031 : -1), 0);
            const std::string pretty = Bytes(saved);
            Xe_XmlDOM doc;
            ASSERT_TRUE(doc.LoadXML(saved));
            Xe_Buffer flat;
            doc.SaveXML(flat, 0, cp);
            Rng g{seed * 7 + (uint32_t)mode};
            const std::string layouts[] = {pretty, Bytes(flat), UpperTags(pretty), Decorated(pretty, g),
                                           Decorated(Bytes(flat), g)};
            for (const std::string& text : layouts) {
                ASSERT_TRUE(SameRead(text)) << "seed " << seed << " mode " << mode;
                ASSERT_TRUE(SameRead(text.substr(0, (size_t)g.Next((int)text.size() + 1))))
                    << "seed " << seed << " mode " << mode << " cut";
            }
            for (int k = 0; k < 6; ++k)
                ASSERT_TRUE(SameRead(Mangled(layouts[k % 5], g))) << "seed " << seed << " mode " << mode;
            // A root with neither variables nor datasets reads as no stream.
            Xe_VariableList back;
            Xe_DatasetList backList;
            unsigned backCp = 0;
            const int r = XeXmlStreamLoad(back, backList, saved, backCp);
            EXPECT_EQ(r < 0, vars.Count() == 0 && list.Count() == 0) << "seed " << seed;
            EXPECT_EQ(backCp, cp);
        }
    }
}

TEST(XmlStreamLoad, FollowsTheTreeRules) {
    const char* const docs[] = {
        // No text, no root, an empty root, text only.
        "", "   ", "abc", "<a/>", "<root/>", "<root></root>", "<root>text</root>", "<ROOT> <x/> </ROOT>",
        // The first root whose kind the tree takes; a root holding only CDATA is passed over.
        "<root><![CDATA[c]]></root><root><dataset id=\"B\"/></root>",
        "<root><![CDATA[c]]><dataset id=\"A\"/></root><root><dataset id=\"B\"/></root>",
        "<root>t<![CDATA[c]]><dataset id=\"A\"/></root>",
        "<root><![CDATA[c]]>t<dataset id=\"A\"/></root>",
        "<root/><root><dataset id=\"B\"/></root>",
        "<root>t</root><root><dataset id=\"B\"/></root>",
        // The declaration: the first instruction named xml, or an element "xml" without content.
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><root><dataset/></root>",
        "<root><dataset/></root><?XML encoding=\"euc-kr\"?>",
        "<?xml version=\"1.0\"?><?xml encoding=\"euc-kr\"?><root><dataset/></root>",
        "<xml encoding=\"euc-kr\"></xml><root><dataset/></root>",
        "<xml encoding=\"euc-kr\">t</xml><?xml encoding=\"windows-1252\"?><root><dataset/></root>",
        "<xml encoding=\"euc-kr\"><a/></xml><root><dataset/></root>",
        "<?xml encoding=\"nonesuch\"?><root><dataset/></root>",
        // Tags that do not close, or close the wrong element.
        "<root><dataset id=\"A\"><colinfo id=\"a\" type=\"INT\"/><record><a>1</a>",
        "<root><dataset id=\"A\"><colinfo id=\"a\" type=\"INT\"/><record><a>1</b></record></dataset></root>",
        "</root>", "<root><dataset id=\"A\"></datasetx></root>", "<root><dataset id=\"A\"></data></root>",
        "<root><params><param id=\"p\" type=\"INTEGER\">4</param>",
        // params: the first one only, in any kind.
        "<root><params/><params><param id=\"p\">1</param></params><dataset/></root>",
        "<root><?params?><params><param id=\"p\">1</param></params></root>",
        "<root><params><param id=\"p\" type=\"DECIMAL\">1.5</param><param id=\"q\"/></params>"
        "<params><param id=\"z\">1</param></params></root>",
        // Datasets of every node kind, ids repeated.
        "<root><?dataset id=\"P\"?><!DOCTYPE dataset [x]><dataset id=\"A\"/><dataset id=\"A\">"
        "<colinfo id=\"a\"/><record><a>x</a></record></dataset></root>",
        "<root>lead<dataset id=\"A\">t<colinfo id=\"a\" type=\"INT\"/>u<record>v<a>1</a></record>"
        "</dataset></root>",
        // Constant columns: texts, kinds, first-child texts.
        "<root><dataset><column id=\"k\" type=\"INTEGER\">12</column><column id=\"s\" type=\"STRING\"/>"
        "<column id=\"t\" type=\"STRING\"><![CDATA[c]]></column><column id=\"u\">a<b/>c</column>"
        "<column id=\"v\"><b/>c</column><?column id=\"w\" type=\"STRING\"?><column type=\"INTEGER\">3</column>"
        "<column id=\"x\" type=\"BLOB\">AAEC</column><column id=\"y\" type=\"DECIMAL\">1.25</column>"
        "</dataset></root>",
        // Value elements: empty, without content, split, nested, CDATA, other kinds.
        "<root><dataset><colinfo id=\"s\" type=\"STRING\"/><colinfo id=\"i\" type=\"INT\"/>"
        "<colinfo id=\"xml\" type=\"STRING\"/><colinfo id=\"b\" type=\"BLOB\"/>"
        "<record><s/><i/><xml/></record><record><s></s><i></i><xml></xml></record>"
        "<record><s>a<![CDATA[b]]></s><i><![CDATA[7]]></i><xml>t</xml></record>"
        "<record><s><x>in</x>after</s><i> 5 </i><b>AAEC</b></record>"
        "<record><S>up</S><?s pi text?><!DOCTYPE i [3]><s>&amp;&lt;</s><zz>q</zz><k>1</k></record>"
        "<record>t<s>v</s><![CDATA[w]]></record><record><s>&#0;</s><i>&bogus;</i></record>"
        "</dataset></root>",
        // Originals: the first org_record of an updated row only; deleted and inserted rows.
        "<root><dataset><colinfo id=\"a\" type=\"INT\"/><colinfo id=\"b\" type=\"STRING\"/>"
        "<record type=\"update\"><a>1</a><b>n</b><org_record><a>0</a><b>o</b></org_record>"
        "<org_record><a>9</a></org_record></record>"
        "<record type=\"u\"><org_record/><a>2</a></record>"
        "<record type=\"insert\"><org_record><a>5</a></org_record><a>3</a></record>"
        "<record type=\"delete\"><a>4</a></record><record type=\"x\"><a>5</a></record>"
        "<record type=\"Upd\"><a>6</a><?org_record?><org_record><a>1</a></org_record></record>"
        "<record type=\"update\"><ORG_RECORD><a>7</a><org_record><a>8</a></org_record></ORG_RECORD></record>"
        "<?record type=\"delete\"?><record/></dataset></root>",
        // Columns added between rows, group summaries, a colinfo without an id.
        "<root><dataset><colinfo id=\"a\" type=\"INT\" size=\"3\" summ=\"countnn\"/><record><a>1</a><b>2</b>"
        "</record><colinfo id=\"b\" type=\"INT\" summ=\"text:Sum\"/><colinfo type=\"INT\"/>"
        "<record><a>3</a><b>4</b></record></dataset></root>",
        // Declared encodings the text is read in.
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><root><dataset><colinfo id=\"a\"/>"
        "<record><a>caf\xe9</a></record></dataset></root>",
        "<?xml version=\"1.0\" encoding=\"euc-kr\"?><root><dataset><colinfo id=\"a\"/>"
        "<record><a>\xc7\xd1</a></record></dataset></root>",
    };
    for (const char* d : docs) EXPECT_TRUE(SameRead(d));
    // Nested deeply, and a document in the binary form (read from its tree as before).
    std::string deep = "<root><dataset><colinfo id=\"a\"/><record><a>";
    for (int i = 0; i < 3000; ++i) deep += "<n>";
    EXPECT_TRUE(SameRead(deep));
    Xe_XmlDOM doc;
    ASSERT_TRUE(doc.LoadXML(FromBytes(docs[std::size(docs) - 6])));
    Xe_Buffer bin;
    ASSERT_GT(doc.SaveBin(bin, 65001), 0);
    EXPECT_TRUE(SameRead(Bytes(bin)));
}

namespace {

// Number columns whose value text is a plain number, then goes on as the tree sees
// it: a second piece, CDATA, an element inside, a reference, blanks and signs.
TEST(XmlStreamLoad, NumberValuesFollowTheTreeRules) {
    const std::string head =
        "<root><dataset><colinfo id=\"i\" type=\"INT\"/><colinfo id=\"x\" type=\"DECIMAL\"/>"
        "<colinfo id=\"s\" type=\"STRING\"/><record>";
    const char* const values[] = {
        "<i>12</i><x>1.25</x>",
        "<i>-0</i><x>-0</x>",
        "<i>007</i><x>1e3</x>",
        "<i>123456789</i><x>.5</x>",
        "<i>1234567890</i><x>1e400</x>",
        "<i>12<!--c-->34</i><x>1.5<!--c-->25</x>",
        "<i>12<![CDATA[34]]></i><x>2<![CDATA[.5]]></x>",
        "<i><![CDATA[12]]>34</i><x><![CDATA[2]]>.5</x>",
        "<i>12<b/></i><x>2.5<b>7</b></x>",
        "<i>12<b/>34</i><x>2.5<b/>7</x>",
        "<i>1&#50;</i><x>2&#46;5</x>",
        "<i> 12</i><x>2.5 </x>",
        "<i>+12</i><x>+2.5</x>",
        "<i>12</i><i>34</i><x>1</x><x>x</x>",
        "<i>12</i><s>34</s><x>abc</x>",
    };
    for (const char* v : values) {
        EXPECT_TRUE(SameRead(head + v + "</record></dataset></root>"));
        // Cut inside the value: the open elements are closed as they stand.
        EXPECT_TRUE(SameRead(head + v));
    }
}

} // namespace
