/*
 * Feeds HTML fragments to the DOM and compares the resulting tree, written out as text, with the
 * expected one. Other tests call the scanning steps directly: classifying a tag name, measuring
 * it, and finding where an element's content ends. The last ones cover 8-bit input, where a
 * charset declared in a META tag decides the code page, and SetCharSet, which updates such a tag
 * or adds one.
 */
#include <string>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_HtmlDOM.h"

namespace {

std::string U8(const Xe_WString& s) {
    if (s.IsEmpty()) return "";
    return (const char*)Xe_AString(s, s.GetLength(), 65001);
}

// Writes one line per element, indented one space per level: kind, tag, attributes in brackets,
// text in braces. A text node has an empty tag, hence the two spaces in "0  {a}".
void Dump(const Xe_DOMElemList* list, int depth, std::string& out) {
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
        const Xe_DOMElement* e = list->GetItem(i);
        out += std::string((size_t)depth, ' ') + std::to_string(e->GetKind()) + " " + U8(e->GetTag());
        for (int a = 0; a < e->GetAttrCount(); ++a)
            out += " " + U8(e->GetAttrItem(a)->Id()) + "=[" + U8(e->GetAttrStr(a)) + "]";
        if (!e->GetText().IsEmpty()) out += " {" + U8(e->GetText()) + "}";
        out += "\n";
        Dump(e->GetChildList(), depth + 1, out);
    }
}

std::string Tree(const Xe_DOMElemList& list) {
    std::string s;
    Dump(&list, 0, s);
    return s;
}

// With nested 0 an element keeps its content as its own text, so "<p>a" gives "80 p {a}" rather
// than a child node. With keep 0 the blanks around text are trimmed and comments are left out. The
// result of Load is ignored here, since only the tree matters.
std::string Html(const char16_t* text, int nested = 1, int keep = 1) {
    Xe_HtmlDOM dom(nested, 1, keep);
    const Xe_WString t((const WCHAR*)text);
    dom.Load(t, t.GetLength());
    return Tree(dom);
}

// Exposes the protected 8-bit helpers.
class Probe : public Xe_HtmlDOM {
public:
    using Xe_HtmlDOM::FindPairTag_A;
    using Xe_HtmlDOM::FindTag_A;
    using Xe_HtmlDOM::GetCharSet_A;
};

} // namespace

TEST(HtmlDom, Vectors) {
    struct Case {
        const char16_t* text;
        int nested, keep;
        const char* tree;
    };
    // The kind also shows how an element ended. A div closed by its end tag is 48, but "<div>a"
    // without one is 50, and path closed by "/>" is 49. A p ended by the next p or by its own end
    // tag is 80, while one that runs to the end of the surrounding content is 81.
    const Case cases[] = {
        {u"<p>a<p>b", 1, 1, "80 p\n 0  {a}\n81 p\n 0  {b}\n"},
        {u"<p>a<p>b", 0, 1, "80 p {a}\n81 p {b}\n"},
        {u"<script>if (a<b) x();</script>", 1, 1, "64 script {if (a<b) x();}\n"},
        {u"<table><tr><td>1<td>2</table>", 1, 1,
         "96 table\n 97 tr\n  98 td\n   0  {1}\n  98 td\n   0  {2}\n"},
        {u"<br>", 1, 1, "32 br\n"},
        {u"<br />", 1, 1, "49 br\n"},
        {u"<br/>", 1, 1, "0  {<br/>}\n"},
        {u"a <b>x</b> c", 0, 0, "0  {a}\n48 b {x}\n0  {c}\n"},
        {u"a <b>x</b> c", 1, 1, "0  {a }\n48 b\n 0  {x}\n0  { c}\n"},
        // Whole names: param, track and path are ordinary elements.
        {u"<param name='a'><track><path d='m'/>", 1, 1,
         "50 param name=[a]\n 50 track\n  49 path d=[m]\n"},
        {u"<LINK rel='x'><Pre><b>t</b></PRE>", 1, 1, "32 LINK rel=[x]\n64 Pre {<b>t</b>}\n"},
        {u"<div><div>a</div>b</div>c", 1, 1, "48 div\n 48 div\n  0  {a}\n 0  {b}\n0  {c}\n"},
        {u"<div>a", 1, 1, "50 div\n 0  {a}\n"},
        {u"<!-- c --><!DOCTYPE html><?xml version='1.0'?>", 1, 1,
         "153  { c }\n17 DOCTYPE\n16 xml version=[1.0]\n"},
        {u"<!-- c -->x", 1, 0, "0  {x}\n"},
        {u"</p>t", 1, 1, "0  {</p>t}\n"},
        {u"<p>a<div>b<p>c</div>d</p>e", 1, 1,
         "80 p\n 0  {a}\n 48 div\n  0  {b}\n  81 p\n   0  {c}\n 0  {d}\n0  {e}\n"},
        {u"<tr><td>a</td><td>b</tr>", 1, 1, "97 tr\n 98 td\n  0  {a}\n 98 td\n  0  {b}\n"},
        {u"<a \u00e9>x", 1, 1, "50 a \u00e9=[]\n 0  {x}\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Html(c.text, c.nested, c.keep), c.tree) << (const char*)Xe_AString((const WCHAR*)c.text);
}

TEST(HtmlDom, TagClassesAndNames) {
    Xe_HtmlDOM dom;
    struct Case {
        const char16_t* name;
        int kind;
    };
    // Names must match as a whole and in any case: PRE is 64, but pre2 and lin are ordinary
    // elements with 48, although they resemble pre and link. A letter outside ASCII gives 0.
    const Case cases[] = {
        {u"script", 64}, {u"PRE", 64},   {u"style", 64},  {u"br", 32},     {u"li", 32},
        {u"meta", 32},   {u"link", 32},  {u"img", 32},    {u"area", 32},   {u"input", 32},
        {u"spacer", 32}, {u"p", 80},     {u"small", 80},  {u"table", 96},  {u"tr", 97},
        {u"td", 98},     {u"param", 48}, {u"track", 48},  {u"path", 48},   {u"lin", 48},
        {u"pre2", 48},   {u"x\u00e9", 0},
    };
    for (const Case& c : cases) {
        const Xe_WString n((const WCHAR*)c.name);
        EXPECT_EQ(dom.FindTagStyle(n, n.GetLength()), c.kind) << (const char*)Xe_AString(n);
    }
    struct Name {
        const char16_t* text;
        int length;
    };
    // The length includes a leading "!" or "?", so "?xml " gives 4. A name needs a valid first
    // letter and a terminator: "1a>" and "ab" give 0. So does "br/>", which is why "<br/>" turned
    // into text in the vectors above.
    const Name names[] = {
        {u"1a>", 0}, {u"!-- x", 3}, {u"tablex>", 5}, {u"!DocType html", 8}, {u"a b", 1},
        {u"a>", 1},  {u"?xml ", 4}, {u"br/>", 0},   {u"ab", 0},             {u"a:b\tc", 3},
    };
    for (const Name& n : names) {
        const Xe_WString t((const WCHAR*)n.text);
        EXPECT_EQ(dom.GetTagName(t, t.GetLength()), n.length) << (const char*)Xe_AString(t);
    }
}

TEST(HtmlDom, EndsOfContent) {
    Xe_HtmlDOM dom;
    int kind = 48, end = 0;
    // The text starts inside an already open div. The inner pair is passed over, so the match is
    // the second end tag at 15, and end lies behind its ">" at 21.
    const Xe_WString c1(u"a<div>b</div >c</div>d");
    EXPECT_EQ(dom.FindTagEndPos(u"div", c1, c1.GetLength(), kind, end), 15);
    EXPECT_EQ(end, 21);
    // A div closed by "/>" opens no level, so the first end tag, at 8, is the match.
    const Xe_WString c2(u"a<div/>b</div>");
    EXPECT_EQ(dom.FindTagEndPos(u"div", c2, c2.GetLength(), kind, end), 8);
    const Xe_WString c3(u"a<!-- </div> -->b</div>");
    EXPECT_EQ(dom.FindTagEndPos(u"div", c3, c3.GetLength(), kind, end), 17);
    // An unclosed comment hides everything behind it, so no end tag is found.
    const Xe_WString c4(u"a<!-- </div>");
    EXPECT_EQ(dom.FindTagEndPos(u"div", c4, c4.GetLength(), kind, end), -1);
    // Neither candidate counts: divx is a different name, and the last tag lacks its ">".
    const Xe_WString c5(u"a</divx></div");
    EXPECT_EQ(dom.FindTagEndPos(u"div", c5, c5.GetLength(), kind, end), -1);
    // Kind 32 has no content, so the search stops at once with 0, even though the text holds end
    // tags.
    kind = 32;
    EXPECT_EQ(dom.FindTagEndPos(u"br", c1, c1.GetLength(), kind, end), 0);
    EXPECT_EQ(end, 0);
    // The next P ends the open one. Position and end are both 1, so that tag is not consumed and
    // can be read as the following element.
    kind = 80;
    const Xe_WString c6(u"a<P>b");
    EXPECT_EQ(dom.FindOptionTagEndPos(u"p", c6, c6.GetLength(), kind, end), 1);
    EXPECT_EQ(end, 1);
    // A row also ends at the end tag of its table. That tag is left unread, with both values at 5,
    // because the table still needs it.
    kind = 97;
    const Xe_WString c7(u"<td>a</table>");
    EXPECT_EQ(dom.FindTrTdTagEndPos(u"tr", c7, c7.GetLength(), kind, end), 5);
    EXPECT_EQ(end, 5);
    // Kind 16 closes with "?>", so the later plain ">" is not reached: the "?" is at 3 and end is
    // 5.
    kind = 16;
    const Xe_WString c8(u" a ?> b>");
    EXPECT_EQ(dom.FindBeginTagPos(u"x", c8, c8.GetLength(), kind, end), 3);
    EXPECT_EQ(end, 5);
}

TEST(HtmlDom, DeclaredCharset) {
    struct Case {
        const char* text;
        int found;
        const char* name;
    };
    // The name may come from a charset attribute or from inside content, quoted or not, and a
    // later meta is tried when the first has none. The tag name must match as a whole, so metadata
    // is passed over, and charset text outside a tag does not count.
    const Case cases[] = {
        {"<meta http-equiv='Content-Type' content='text/html; charset=euc-kr'>", 1, "euc-kr"},
        {"<META CHARSET='utf-8'>", 1, "utf-8"},
        {"<meta charset=\"utf-8\"/>", 1, "utf-8"},
        {"<meta charset = shift_jis >", 1, "shift_jis"},
        {"<meta name='x'><meta content='charset=big5'>", 1, "big5"},
        {"<metadata charset='x'>", 0, ""},
        {"<meta name='x'>", 0, ""},
        {"<p>charset=x</p>", 0, ""},
    };
    for (const Case& c : cases) {
        Xe_AString name;
        EXPECT_EQ(Probe::GetCharSet_A(c.text, (int)strlen(c.text), name), c.found) << c.text;
        if (c.found) {
            EXPECT_STREQ((const char*)name, c.name) << c.text;
        }
    }
    // Returns the offset of the "<" before the name, ignoring case. Without a "<" the result is
    // -1, and a null name gives -2.
    EXPECT_EQ(Probe::FindTag_A("meta", "x<META", 6), 1);
    EXPECT_EQ(Probe::FindTag_A("meta", "meta", 4), -1);
    EXPECT_EQ(Probe::FindTag_A(nullptr, "x", 1), -2);
    // The ">" at 6 lies inside a comment and is skipped, so the result is the one at 12.
    EXPECT_EQ(Probe::FindPairTag_A("a<!-- > -->b>", 13), 12);
    EXPECT_EQ(Probe::FindPairTag_A("a<!-- > ", 8), -1);
}

TEST(HtmlDom, EightBitLoadChoosesTheCodePage) {
    {
        // The declared charset overrides the 1252 passed to Load. Read as EUC-KR, the two bytes
        // form the single character U+AC00; as 1252 they would be two.
        const char text[] =
            "<meta http-equiv='Content-Type' content='text/html; charset=euc-kr'><b>\xB0\xA1</b>";
        Xe_HtmlDOM dom;
        EXPECT_EQ(dom.Load(text, (int)sizeof(text) - 1, 1252), 1);
        EXPECT_EQ(dom.GetCodePage(), xe_findcodepageA("euc-kr"));
        EXPECT_EQ(dom.GetItem(1)->GetChildItem(0)->GetText(), Xe_WString(u"\uAC00"));
    }
    {
        const char text[] = "<meta charset='utf-8'><b>\xC3\xA9</b>";
        Xe_HtmlDOM dom;
        dom.Load(text, (int)sizeof(text) - 1, 1252);
        EXPECT_EQ(dom.GetCodePage(), 65001u);
    }
    {
        // An unknown name leaves the code page; none takes the argument.
        Xe_HtmlDOM dom;
        dom.SetCodePage(949);
        dom.Load("<meta charset='nope'>", 21, 1252);
        EXPECT_EQ(dom.GetCodePage(), 949u);
        dom.Load("<b>\xE9</b>", 8, 1252);
        EXPECT_EQ(dom.GetCodePage(), 1252u);
        dom.Load("<b/>", 4, 0);
        EXPECT_EQ(dom.GetCodePage(), XeGetLocaleCP());
    }
    Xe_HtmlDOM dom;
    EXPECT_EQ(dom.Load((const char*)nullptr, 3, 0), 0);
    EXPECT_EQ(dom.Load((const WCHAR*)u"x", 0), 0);
    // An unclosed comment makes Load return 0, yet the tree keeps what was read up to the end,
    // including the comment's text.
    EXPECT_EQ(dom.Load((const WCHAR*)u"a<!-- b", 7), 0);
    EXPECT_EQ(Tree(dom), "0  {a}\n153  { b}\n");
}

TEST(HtmlDom, SetCharSet) {
    // Built from the library's own charset name, so the test does not depend on how that name is
    // spelled.
    const std::string content = std::string("text/html; charset=") + xe_findcharset(65001);
    {
        Xe_HtmlDOM dom;
        const Xe_WString t(u"<head><title>x</title></head>");
        dom.Load(t, t.GetLength());
        // The second argument decides whether a missing META is added. The result is 0 either way,
        // because it tells whether one was already there, so the child count has to show the
        // difference.
        EXPECT_EQ(dom.SetCharSet(65001, 0), 0);
        EXPECT_EQ(dom.GetItem(0)->GetChildCount(), 1);
        EXPECT_EQ(dom.SetCharSet(65001, 1), 0);
        const Xe_DOMElement* meta = dom.GetItem(0)->GetChildItem(1);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->GetKind(), 32);
        EXPECT_EQ(U8(meta->GetAttrStr(u"content")), content);
        EXPECT_EQ(U8(meta->GetAttrStr(u"http-equiv")), "Content-type");
        // Now there is one to set.
        EXPECT_EQ(dom.SetCharSet(949, 0), 1);
        EXPECT_EQ(U8(meta->GetAttrStr(u"CONTENT")),
                  std::string("text/html; charset=") + xe_findcharset(949));
        // SetCharSet changes the tag and leaves the DOM's own code page alone.
        EXPECT_EQ(dom.GetCodePage(), XeGetLocaleCP());
    }
    {
        // A HEAD inside the HTML element, and one without children.
        Xe_HtmlDOM dom;
        const Xe_WString t(u"<html><HEAD></HEAD><body>b</body></html>");
        dom.Load(t, t.GetLength());
        EXPECT_EQ(dom.SetCharSet(65001, 1), 0);
        const Xe_DOMElement* head = dom.GetItem(0)->GetChildItem(0);
        EXPECT_EQ(head->GetKind(), 48);
        EXPECT_EQ(U8(head->GetChildItem(0)->GetAttrStr(u"CONTENT")), content);
        Xe_WString out;
        dom.Save(out, 1, 0, 0);
        // The attribute value is written XML-encoded, so the expected text passes through
        // EncodeXml as well. Tag names keep the case they had in the source.
        EXPECT_EQ(U8(out), "<html><HEAD><META CONTENT=\"" + U8(Xe_WString(content.c_str()).EncodeXml()) +
                               "\" HTTP-EQUIV=\"Content-type\"></HEAD><body>b</body></html>");
    }
}
