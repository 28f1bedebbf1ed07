/*
 * Parses short XML texts and compares the resulting tree and its written form with expected
 * strings. Load and Saved wrap LoadXML and SaveXML; Dump walks child lists recursively into the
 * string that Tree returns, and Pairs does the same for one element's attributes. U8 turns the
 * library's wide strings into UTF-8, so results can be compared and printed as std::string. Later
 * tests build nodes by hand, where the parser can't produce them, or destroy a document to see
 * whether copies of its nodes still hold. Documents are local to their test, so the tests share no
 * state and need no order.
 */
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_SlabArena.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// The returned std::string is built from a plain pointer, so a null character inside the text ends
// it there. It copies the characters before the temporary Xe_AString is destroyed.
std::string U8(const Xe_WString& s) {
    if (s.IsEmpty()) return "";
    return (const char*)Xe_AString(s, s.GetLength(), 65001);
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value. A text that fails
// to load is therefore reported, and the test goes on with the nodes built so far.
Xe_XmlDOM Load(const char16_t* text) {
    Xe_XmlDOM dom;
    EXPECT_EQ(dom.LoadXML(Xe_WString((const WCHAR*)text)), 1)
        << (const char*)Xe_AString((const WCHAR*)text);
    return dom;
}

// The result of SaveXML is not looked at here: a failed write shows up as an empty string. Tests
// of failure call SaveXML themselves.
std::string Saved(const Xe_XmlDOM& dom, int pretty = 0) {
    Xe_WString out;
    dom.SaveXML(out, pretty);
    return U8(out);
}

// The tree as one line per node: depth, kind, tag, attributes and text.
void Dump(const Xe_DOMElemList* list, int depth, std::string& out) {
    // Elements without children give a null list, which ends the recursion.
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
        const Xe_DOMElement* e = list->GetItem(i);
        // A missing item gets a line of its own, so it makes the comparison fail instead of
        // crashing the dump.
        if (!e) {
            out += "(null)\n";
            continue;
        }
        // A text node has an empty tag, so its line has two spaces before the brace: the t2 of
        // "<a>t1<b/>t2</a>" becomes " 0  {t2}", with one leading space for depth 1.
        out +=
            std::string((size_t)depth, ' ') + std::to_string(e->GetKind()) + " " + U8(e->GetTag());
        for (int a = 0; a < e->GetAttrCount(); ++a)
            out += " " + U8(e->GetAttrItem(a)->Id()) + "=[" + U8(e->GetAttrStr(a)) + "]";
        if (!e->GetText().IsEmpty()) out += " {" + U8(e->GetText()) + "}";
        out += "\n";
        // Takes one native call per level, which is why the tests of very deep trees compare
        // lengths or written text and not this dump.
        Dump(e->GetChildList(), depth + 1, out);
    }
}

// The attribute pairs in list order.
std::string Pairs(const Xe_DOMElement& e) {
    // An element without attributes gives an empty string, which some of the cases below expect.
    std::string pairs;
    for (int i = 0; i < e.GetAttrCount(); ++i) {
        if (!pairs.empty()) pairs += " ";
        pairs += U8(e.GetAttrItem(i)->Id()) + "=[" + U8(e.GetAttrStr(i)) + "]";
    }
    return pairs;
}

// Top-level nodes start at depth 0, without indentation.
std::string Tree(const Xe_DOMElemList& list) {
    std::string s;
    Dump(&list, 0, s);
    return s;
}

// Opened as binary so that line ends and non-ASCII bytes arrive unchanged. The path is relative to
// the working directory, and a file that can't be opened gives an empty string, so callers have to
// check the size.
std::string ReadFixture(const char* name) {
    std::ifstream in(std::string("../fixtures/xml/") + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The encoding name expected in a declaration that gave none. It depends on the machine's locale,
// so it is looked up rather than written into the expected strings.
std::string LocaleCharset() {
    const char* name = xe_findcharset(XeGetLocaleCP());
    return name ? name : "";
}

} // namespace

// Checks both directions for one text: the tree shows what the parser kept, the saved form what
// the writer makes of it. The two texts often differ, since attributes come out sorted, comments
// are dropped and quotes are chosen anew.
TEST(XmlDom, LoadAndSaveVectors) {
    struct Case {
        const char16_t* text;
        const char* tree;
        const char* saved;
    };
    // Kinds as these trees show them: 48 is an element with a separate end tag, 49 one closed in
    // its own tag, 51 one that keeps a text itself, 52 one that keeps a CDATA section itself. 0 is
    // a text node, 18 a CDATA node, 16 an instruction and 17 the document type.
    const Case cases[] = {
        {u"<a>t</a>", "51 a {t}\n", "<a>t</a>"},
        {u"<a x='1' b='2'/>", "49 a b=[2] x=[1]\n", "<a b=\"2\" x=\"1\"/>"},
        // A valueless name keeps an empty value and the next pair is passed over;
        // the empty value is written.
        {u"<a c d='1'></a>", "48 a c=[]\n", "<a c=\"\"></a>"},
        {u"<a b=''/>", "49 a b=[]\n", "<a b=\"\"/>"},
        // Mixed content: the first text stays in the element, both are written.
        {u"<a>t1<b/>t2</a>", "51 a {t1}\n 49 b\n 0  {t2}\n", "<a>t1<b/>t2</a>"},
        {u"<a>t1<!--c-->t2</a>", "48 a\n 0  {t1}\n 0  {t2}\n", "<a>t1t2</a>"},
        {u"<a><![CDATA[x<y]]>t</a>", "48 a\n 18  {x<y}\n 0  {t}\n", "<a><![CDATA[x<y]]>t</a>"},
        {u"<a><![CDATA[c]]></a>", "52 a {c}\n", "<a><![CDATA[c]]></a>"},
        {u"<a>x &amp; y</a>", "51 a {x & y}\n", "<a>x&#32;&amp;&#32;y</a>"},
        {u"<r> <a/> </r>", "48 r\n 49 a\n", "<r><a/></r>"},
        {u"<a/><!--top-->", "49 a\n", "<a/>"},
        // Instructions are written as they came; the declaration by its two
        // pseudo-attributes.
        {u"<?xml-stylesheet href=\"a.css\"?><r/>",
         "16 xml-stylesheet href=[a.css] {href=\"a.css\"}\n49 r\n",
         "<?xml-stylesheet href=\"a.css\"?><r/>"},
        {u"<?php echo 1; ?>", "16 php echo=[] {echo 1; }\n", "<?php echo 1; ?>"},
        {u"<?xml version='1.1' encoding='x' standalone='yes'?>",
         "16 xml encoding=[x] standalone=[yes] version=[1.1]\n",
         "<?xml version=\"1.1\" encoding=\"x\"?>"},
        // The document type is written as its tag, then its body as text.
        {u"<!DOCTYPE html><a/>", "17 DOCTYPE {html}\n49 a\n", "\r\n<!DOCTYPE>html<a/>"},
        {u"<xml a='1'/>", "49 xml a=[1]\n", "<xml a=\"1\"/>"},
        {u"<a q='say \"hi\"'/>", "49 a q=[say \"hi\"]\n", "<a q='say&#32;&quot;hi&quot;'/>"},
    };
    for (const Case& c : cases) {
        const Xe_XmlDOM dom = Load(c.text);
        const char* what = (const char*)Xe_AString((const WCHAR*)c.text);
        EXPECT_EQ(Tree(dom), c.tree) << what;
        EXPECT_EQ(Saved(dom), c.saved) << what;
    }
    // A declaration without pseudo-attributes gets the defaults.
    const Xe_XmlDOM bare = Load(u"<?xml a?>");
    // Text loaded as UTF-16 leaves the document with the locale code page, and the default
    // encoding name comes from that.
    EXPECT_EQ(Saved(bare), "<?xml version=\"1.0\" encoding=\"" + LocaleCharset() + "\"?>");
}

// The text is kept in the element, so no child list is made for it. A top-level element has the
// document as its parent list but no parent element.
TEST(XmlDom, TextOnlyElementHasNoChildList) {
    const Xe_XmlDOM dom = Load(u"<a>t</a>");
    ASSERT_EQ(dom.Count(), 1);
    EXPECT_EQ(dom.GetItem(0)->GetChildList(), nullptr);
    EXPECT_EQ(dom.GetItem(0)->GetParentList(), &dom);
    EXPECT_EQ(dom.GetItem(0)->GetParent(), nullptr);
}

TEST(XmlDom, PrettyOutput) {
    const Xe_XmlDOM dom = Load(u"<r><a>t</a><b><c/></b></r>");
    // Nodes start on a new line with one tab per level: none for r, one for a and b, two for c.
    // The end tag of a stays on its line, because a break there would become part of the text "t".
    EXPECT_EQ(Saved(dom, 1), "\r\n<r>\r\n\t<a>t</a>\r\n\t<b>\r\n\t\t<c/>\r\n\t</b>\r\n</r>");
    // Pretty needs encode: without it no line breaks.
    Xe_WString plain;
    // The qualified name calls the list's own Save, where encode and pretty are separate
    // arguments, here 0 and 1.
    dom.Xe_DOMElemList::Save(plain, 0, 1, 0);
    EXPECT_EQ(U8(plain), "<r><a>t</a><b><c/></b></r>");
    // Another separator goes before each attribute; comments get a line break.
    Xe_XmlDOM other = Load(u"<a x='1' y='2'/>");
    // The parser drops comments, so a comment node has to be built by hand to see it written.
    Xe_DOMElement comment;
    comment.SetKind(XE_DOM_COMMENT);
    comment.SetText(u" n ");
    other.Add(comment);
    Xe_WString out;
    // The last argument is the starting depth: 1 puts one tab before both top-level nodes.
    other.Xe_DOMElemList::Save(out, 1, 1, u'\n', 1);
    EXPECT_EQ(U8(out), "\r\n\t<a\nx=\"1\"\ny=\"2\"/>\r\n\t<!-- n -->");
}

// The text holds the markup characters, both quotes, tab, line feed, carriage return, a space and
// a letter outside ASCII. The expected output comes from EncodeXml, so the writer and the string
// class must agree on how these are written.
TEST(XmlDom, WriterEncodesAsTheStringCodec) {
    const Xe_WString text(u"a<b>&\"'\t\n\r c\u00e9");
    Xe_XmlDOM dom;
    Xe_DOMElement e;
    e.SetKind(XE_DOM_TEXTELEM);
    e.SetTag(u"t");
    e.SetText(text);
    e.AddAttrStr(Xe_WString(u"v"), text, 0);
    dom.Add(e);
    const std::string encoded = U8(text.EncodeXml());
    // The value contains a double quote, so the attribute is written in single quotes.
    EXPECT_EQ(Saved(dom), "<t v='" + encoded + "'>" + encoded + "</t>");
    // And it reads back as it was.
    Xe_XmlDOM back;
    Xe_WString saved;
    dom.SaveXML(saved, 0);
    // Reading back must restore the tab and both line-end characters as well; a reader that folded
    // white space would fail here.
    ASSERT_EQ(back.LoadXML(saved), 1);
    EXPECT_EQ(back.GetItem(0)->GetText(), text);
    EXPECT_EQ(back.GetItem(0)->GetAttrStr(u"v"), text);
}

// The loader builds its pairs apart from MakeVarList (in the document's memory, with
// names shared between tags): each text gives the same pairs both ways, also when the
// same names come again in the next tag.
TEST(XmlDom, AttributeText) {
    // The text is what stands between the tag name and the end of the tag; pairs is the sorted
    // list expected from it.
    struct Case {
        const char16_t* text;
        const char* pairs;
    };
    // A bare name takes an empty value and costs what follows it: in "c d='1' e='2'" both d and e
    // are lost. A value without quotes may hold others, so "c = d='1'" gives d='1'. Parentheses
    // and brackets around a value are removed, a backslash before the closing quote doesn't escape
    // it, and of names that differ in case the later pair stays with its own spelling, as in
    // "A='1' a='2'".
    const Case cases[] = {
        {u"a=1", "a=[1]"},
        {u"a = \"2\"", "a=[2]"},
        {u"a= '3'", "a=[3]"},
        {u"a ='4'", "a=[4]"},
        {u"a='1' b=\"2\" c=3", "a=[1] b=[2] c=[3]"},
        {u"c = '3' b= \"2\" a ='1'", "a=[1] b=[2] c=[3]"},
        {u"c d='1'", "c=[]"},
        {u"c d='1' e='2'", "c=[]"},
        {u"c = d='1'", "c=[d='1']"},
        {u"x=\"a&amp;b\" y='&lt;' z=plain", "x=[a&b] y=[<] z=[plain]"},
        {u"n&amp;m='1' o='2'", "n&m=[1] o=[2]"},
        {u"k=\"a b\"\tz=", "k=[a b] z=[]"},
        {u"A='1' a='2'", "a=[2]"},
        {u"B='1' a='2' b='3'", "a=[2] b=[3]"},
        {u"p=\"C:\\dir\\\" q='1'", "p=[C:\\dir\\] q=[1]"},
        {u"p=(1) q=[a&amp;b]", "p=[1] q=[a&b]"},
        {u"  ", ""},
        {u"=x", ""},
        {u"=x a='1' b", "a=[1] b=[]"},
    };
    for (const Case& c : cases) {
        const Xe_WString text((const WCHAR*)c.text);
        const std::string what = U8(text);
        Xe_DOMElement e;
        // MakeVarList must replace the list, not add to it. The blank text shows that "old" goes
        // even when no pair takes its place.
        e.AddAttrStr(Xe_WString(u"old"), Xe_WString(u"1"), 0);
        EXPECT_EQ(e.MakeVarList(text), 1);
        EXPECT_EQ(Pairs(e), c.pairs) << what;
        // The same tag is put twice into one root, so that the second meets names the first has
        // already brought in. With "a=1" the value runs straight into "/>", and the slash must not
        // become part of it.
        Xe_WString tag(u"<e "), doc(u"<r>");
        tag += text;
        tag += u"/>";
        doc += tag;
        doc += tag;
        doc += u"</r>";
        Xe_XmlDOM dom;
        ASSERT_EQ(dom.LoadXML(doc), 1) << what;
        const Xe_DOMElement* r = dom.GetItem(0);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->GetChildCount(), 2) << what;
        EXPECT_EQ(Pairs(*r->GetChildItem(0)), c.pairs) << what;
        EXPECT_EQ(Pairs(*r->GetChildItem(1)), c.pairs) << what;
    }
    // A tag with more pairs than most, spaced so that it splits in three times as
    // many pieces.
    std::string many;
    // Gives " a0 = '0' a1 = '1'" and so on up to a39. The leading space also separates the first
    // pair from the tag name when the text is put behind "<e" below.
    for (int i = 0; i < 40; ++i) many += " a" + std::to_string(i) + " = '" + std::to_string(i) + "'";
    const Xe_WString text(many.c_str(), -1, 65001);
    Xe_DOMElement parsed;
    parsed.MakeVarList(text);
    ASSERT_EQ(parsed.GetAttrCount(), 40);
    EXPECT_EQ(U8(parsed.GetAttrStr(u"a39")), "39");
    Xe_WString doc(u"<e");
    doc += text;
    doc += u"/>";
    Xe_XmlDOM dom;
    ASSERT_EQ(dom.LoadXML(doc), 1);
    ASSERT_NE(dom.GetItem(0), nullptr);
    EXPECT_EQ(Pairs(*dom.GetItem(0)), Pairs(parsed));

    // Writing from the list uses its sorted order, so a comes before b. A name with an empty value
    // is written alone, and the double quote is encoded although the value stands in single
    // quotes. The earlier "keep" is replaced.
    Xe_DOMElement q;
    q.MakeVarList(Xe_WString(u"b='x\"y' a"));
    Xe_WString out(u"keep");
    q.GetAttributeFromList(out);
    EXPECT_EQ(U8(out), "a b='x&quot;y'");
    // Without attributes the two calls differ: GetAttribute leaves the output string as it was,
    // GetAttributeFromList empties it.
    Xe_DOMElement none;
    Xe_WString kept(u"keep");
    none.GetAttribute(kept);
    EXPECT_EQ(U8(kept), "keep");
    none.GetAttributeFromList(kept);
    EXPECT_TRUE(kept.IsEmpty());
}

// Random tags whose names repeat in other cases, fewer and more than most tags
// carry: parsed, from text and inside a document, they give the list that adding
// each pair in turn to a sorted list gives.
TEST(XmlDom, AttributesKeepTheSortedListsOrderAndRepeatRule) {
    // A linear congruential generator with a fixed seed, so a failing round comes back in the next
    // run. Unsigned overflow wraps by definition. The result is taken from the upper bits, since
    // the low bits of such a generator repeat after few steps; it lies in 0 to n - 1, so n must
    // not be 0.
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // Several names differ only in case, to provoke repeats, and others only in punctuation, to
    // test the sort order.
    const char* const names[] = {"id", "ID", "Id", "b", "B", "name", "x1", "x2", "zz", "a_b", "a-b",
                                 "a.b", "q", "Q", "v", "w"};
    for (int round = 0; round < 300; ++round) {
        // One round in three has 1 to 40 pairs, the others 1 to 8.
        const int count = 1 + (int)next(round % 3 == 0 ? 40 : 8);
        std::string text;
        // The reference result: adding the pairs one by one, in text order, leaves both the order
        // and the treatment of repeats to the list class.
        Xe_NamedStrList expected(1);
        for (int i = 0; i < count; ++i) {
            std::string name = names[next(16)];
            // About one name in four gets a number from 0 to 29 added, such as "b17", so that long
            // tags also hold many different names.
            if (next(4) == 0) name += std::to_string(next(30));
            // The value holds the round and the position, such as "7v3" for the fourth pair of
            // round 7, so a wrong result shows which of several repeats was kept.
            const std::string value = std::to_string(round) + "v" + std::to_string(i);
            text += " " + name + "='" + value + "'";
            expected.AddStr(Xe_WString(name.c_str(), -1, 65001), Xe_WString(value.c_str(), -1, 65001), 0);
        }
        std::string want;
        for (int i = 0; i < expected.Count(); ++i) {
            if (!want.empty()) want += " ";
            want += U8(expected.Id(i)) + "=[" + U8(expected.Str(i)) + "]";
        }
        const Xe_WString wide(text.c_str(), -1, 65001);
        Xe_DOMElement e;
        e.MakeVarList(wide);
        EXPECT_EQ(Pairs(e), want) << text;
        // The tag appears once closed in itself and once with an end tag. This document is loaded
        // from bytes, while the attribute test above loads wide text.
        const std::string doc = "<r><e" + text + "/><e" + text + "></e></r>";
        Xe_XmlDOM dom;
        ASSERT_EQ(dom.LoadXML(Xe_Buffer((const BYTE*)doc.data(), (LONG)doc.size())), 1);
        const Xe_DOMElement* r = dom.GetItem(0);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->GetChildCount(), 2);
        EXPECT_EQ(Pairs(*r->GetChildItem(0)), want) << text;
        EXPECT_EQ(Pairs(*r->GetChildItem(1)), want) << text;
    }
}

// Names are matched without regard to case. For a missing name GetAttrStr gives an empty string
// and GetAttrItem null, while GetAttrItemNN gives an item whose string is empty and which can be
// used without a check.
TEST(XmlDom, AttributeLookups) {
    Xe_XmlDOM dom = Load(u"<a Name='n' x='1'/>");
    const Xe_DOMElement* a = dom.GetItem(0);
    EXPECT_EQ(U8(a->GetAttrStr(u"NAME")), "n");
    EXPECT_TRUE(a->GetAttrStr(u"none").IsEmpty());
    EXPECT_EQ(a->GetAttrItem(u"none"), nullptr);
    ASSERT_NE(a->GetAttrItemNN(u"none"), nullptr);
    EXPECT_TRUE(a->GetAttrItemNN(u"none")->Str().IsEmpty());
    Xe_DOMElement* w = dom.GetSafeItem(0);
    // An empty name is refused with -1 and adds nothing, as the count of 2 at the end confirms.
    EXPECT_EQ(w->AddAttrStr(Xe_WString(), Xe_WString(u"v"), 0), -1);
    // "X" meets the existing "x", so the value changes and the count stays at 2.
    w->AddAttrStr(Xe_WString(u"X"), Xe_WString(u"2"), 1);
    EXPECT_EQ(U8(w->GetAttrStr(u"x")), "2");
    EXPECT_EQ(w->GetAttrCount(), 2);
}

// The number passed to FindTag says which match is wanted, from 0; it is not a starting index. "a"
// with 1 gives index 2, the element written "A", and with 2 gives -1 as there is no third match. A
// negative number counts as 0.
TEST(XmlDom, FindingElements) {
    Xe_XmlDOM dom = Load(u"<a i='1'/><b/><A i='2'/>");
    EXPECT_EQ(dom.FindTag(u"a", 0), 0);
    EXPECT_EQ(dom.FindTag(u"a", -3), 0);
    EXPECT_EQ(dom.FindTag(u"a", 1), 2);
    EXPECT_EQ(dom.FindTag(u"a", 2), -1);
    EXPECT_EQ(dom.FindTag(u"c", 0), -1);
    EXPECT_EQ(U8(dom.GetItem(u"A", 1)->GetAttrStr(u"i")), "2");

    Xe_XmlDOM tree = Load(u"<r><a i='1'><a i='2'/></a>text<b><a i='3'/></b></r>");
    // The search goes depth first in document order: an element, then what lies inside it, then
    // its next sibling. The i values are numbered in that order, so match n has i = n + 1.
    for (int n = 0; n < 3; ++n) {
        const Xe_DOMElement* e = tree.FindTagRecurs(u"A", n);
        ASSERT_NE(e, nullptr) << n;
        EXPECT_EQ(U8(e->GetAttrStr(u"i")), std::to_string(n + 1));
    }
    EXPECT_EQ(tree.FindTagRecurs(u"a", 3), nullptr);
    int counter = 1; // continuing a count: the match numbered 2 is the third
    // With the counter starting at 1, the element with i='1' is number 1 and its child with i='2'
    // is number 2, which is the one returned.
    const Xe_DOMElement* third = tree.FindTagRecurs(u"a", counter, 2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(U8(third->GetAttrStr(u"i")), "2");
    Xe_DOMElement* safe = tree.FindSafeTagRecurs(u"b", 0);
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(U8(safe->GetParent()->GetTag()), "r");

    const Xe_DOMElement* r = tree.GetItem(0);
    // The index counts text nodes too: a is 0, the text 1 and b 2.
    EXPECT_EQ(r->FindChildItem(u"b", 0), 2);
    EXPECT_EQ(r->FindChildItem(u"x", 0), -1);
    EXPECT_EQ(U8(r->GetChildItem(u"b", 0)->GetTag()), "b");
    EXPECT_EQ(r->GetChildItem(7), nullptr);
    EXPECT_EQ(&tree[9], &tree[10]); // the shared empty element
}

// Copying an element shares its child and attribute lists instead of duplicating them, so the
// pointers are equal.
TEST(XmlDom, CopiesShareSubLists) {
    Xe_XmlDOM dom = Load(u"<r a='1'><c/></r>");
    const Xe_DOMElement* r = dom.GetItem(0);
    Xe_DOMElement copy(*r);
    EXPECT_EQ(copy.GetChildList(), r->GetChildList());
    EXPECT_EQ(copy.GetAttrList(), r->GetAttrList());
    // Reached through the copy, the shared list names the copy as its parent, although the
    // original holds the same list.
    EXPECT_EQ(copy.GetChildList()->GetParent(), &copy);
    // Clear gives up the copy's hold on the lists and resets its kind; the original keeps its
    // child and its attribute.
    copy.Clear();
    EXPECT_EQ(copy.GetKind(), XE_DOM_ELEMENT);
    EXPECT_EQ(r->GetChildCount(), 1);
    EXPECT_EQ(U8(r->GetAttrStr(u"a")), "1");

    Xe_DOMElemList list;
    // Append returns the new count, and the same source may be appended twice. The items then
    // belong to the receiving list.
    EXPECT_EQ(list.Append(r->GetChildList()), 1);
    EXPECT_EQ(list.Append(r->GetChildList()), 2);
    EXPECT_EQ(list.GetItem(1)->GetParentList(), &list);
    // A null source leaves the list as it is and returns its count; the next assignment still
    // finds both items.
    EXPECT_EQ(list.Assign(nullptr), 2);
    Xe_DOMElement holder;
    EXPECT_EQ(holder.AssignChildElement(&list), 2);
    EXPECT_EQ(holder.GetChildItem(0)->GetParent(), &holder);
    // AddChildElement returns the index of the new child, 2 behind the two assigned ones.
    // AppendChildElement returns the count: 3 children and 2 more make 5.
    EXPECT_EQ(holder.AddChildElement(*r), 2);
    EXPECT_EQ(holder.AppendChildElement(&list), 5);
}

// The documents loaded here start with code page 1252, so another value afterwards must have come
// from loading.
TEST(XmlDom, EightBitTextAndCodePages) {
    {
        const char text[] = "<?xml version='1.0' encoding='euc-kr'?><a>\xB0\xA1</a>";
        Xe_XmlDOM dom(1252);
        // The length leaves out the null character that ends the literal.
        ASSERT_EQ(dom.LoadXML(Xe_Buffer((const BYTE*)text, (LONG)sizeof(text) - 1)), 1);
        EXPECT_EQ(dom.GetCodePage(), xe_findcodepageA("euc-kr"));
        EXPECT_EQ(dom.GetItem(1)->GetText(), Xe_WString(u"\uAC00"));
        // The 35 characters reach just into the version number, enough to show the declaration
        // kept as a node with its attributes sorted.
        EXPECT_EQ(Tree(dom).substr(0, 35), "16 xml encoding=[euc-kr] version=[1");
    }
    {
        // Without a declaration the document's own code page.
        const char text[] = "<a>\xE9</a>";
        Xe_XmlDOM dom(1252);
        ASSERT_EQ(dom.LoadXML(Xe_Buffer((const BYTE*)text, 8)), 1);
        EXPECT_EQ(dom.GetItem(0)->GetText(), Xe_WString(u"\u00e9"));
        EXPECT_EQ(dom.GetCodePage(), 1252u);
    }
    {
        // A name the table lacks: 0, read as the locale code page.
        const char text[] = "<?xml encoding='no-such-set'?><a/>";
        Xe_XmlDOM dom(1252);
        ASSERT_EQ(dom.LoadXML(Xe_Buffer((const BYTE*)text, (LONG)sizeof(text) - 1)), 1);
        EXPECT_EQ(dom.GetCodePage(), 0u);
    }
    {
        // UTF-16 text takes the locale code page whatever it declares.
        Xe_XmlDOM dom(1252);
        ASSERT_EQ(dom.LoadXML(Xe_WString(u"<?xml version='1.0' encoding='euc-kr'?><a/>")), 1);
        EXPECT_EQ(dom.GetCodePage(), XeGetLocaleCP());
    }
    {
        // The buffer writer: pretty whatever pretty says, in the code page asked.
        Xe_XmlDOM dom = Load(u"<r><a>\u00e9</a></r>");
        Xe_Buffer out;
        dom.SaveXML(out, 0, 65001);
        const std::string bytes((const char*)out.GetPtr(0), (size_t)out.GetLength());
        EXPECT_EQ(bytes, "\r\n<r>\r\n\t<a>\xC3\xA9</a>\r\n</r>");
    }
    // Both lengths cover their whole text: 2 spaces and 6 characters make 8, 10 and 6 make 16. The
    // second is thus refused because the declaration starts too far in, not because it is cut off.
    // Plain markup without a declaration gives 0.
    EXPECT_EQ(Xe_XmlDOM::IsXML_A("  <?xml ", 8), 1);
    EXPECT_EQ(Xe_XmlDOM::IsXML_A("          <?xml ", 16), 0);
    EXPECT_EQ(Xe_XmlDOM::IsXML_A("<a/>", 4), 0);
}

// SetCharSet returns 1 in the case where an existing declaration had no encoding and gets one. It
// returns 0 where a declaration is inserted, where none is wanted and where an encoding is
// replaced.
TEST(XmlDom, SetCharSet) {
    const std::string name949 = xe_findcharset(949);
    {
        Xe_XmlDOM dom = Load(u"<a/>");
        EXPECT_EQ(dom.SetCharSet(949, 1), 0);
        EXPECT_EQ(dom.GetCodePage(), 949u);
        EXPECT_EQ(Saved(dom), "<?xml version=\"1.0\" encoding=\"" + name949 + "\"?><a/>");
        // Inserting at the front must leave the new first node linked to this document.
        EXPECT_EQ(dom.GetItem(0)->GetParentList(), &dom);
    }
    {
        Xe_XmlDOM dom = Load(u"<a/>");
        // With 0 as the last argument the code page may change, but no declaration is added.
        EXPECT_EQ(dom.SetCharSet(949, 0), 0);
        EXPECT_EQ(dom.Count(), 1);
    }
    {
        Xe_XmlDOM dom = Load(u"<?xml version='1.0'?><a/>");
        EXPECT_EQ(dom.SetCharSet(949, 1), 1);
        EXPECT_EQ(U8(dom.GetItem(0)->GetAttrStr(u"encoding")), name949);
        EXPECT_EQ(dom.Count(), 2);
    }
    {
        Xe_XmlDOM dom = Load(u"<?xml version='1.0' encoding='utf-8'?><a/>");
        // This form takes the encoding name from the caller and writes it as given, without
        // matching it to the code page.
        EXPECT_EQ(dom.SetCharSet(949, u"my-name", 1), 0);
        EXPECT_EQ(U8(dom.GetItem(0)->GetAttrStr(u"encoding")), "my-name");
    }
    {
        // Other instructions carry no encoding.
        Xe_XmlDOM dom = Load(u"<?pi x?><a/>");
        EXPECT_EQ(dom.SetCharSet(949, 1), 0);
        // The new declaration goes before the instruction, as XML allows it only at the very
        // start.
        EXPECT_EQ(Saved(dom), "<?xml version=\"1.0\" encoding=\"" + name949 + "\"?><?pi x?><a/>");
    }
}

TEST(XmlDom, FailuresKeepWhatWasBuilt) {
    Xe_XmlDOM dom;
    // The wrong end tag makes the load fail, but a and the finished b stay in the document.
    EXPECT_EQ(dom.LoadXML(Xe_WString(u"<a><b/></c>")), 0);
    EXPECT_EQ(Tree(dom), "48 a\n 49 b\n");
    // Loading again appends.
    EXPECT_EQ(dom.LoadXML(Xe_WString(u"<z/>")), 1);
    EXPECT_EQ(dom.Count(), 2);

    // Text that stops inside a tag is not a failure. The unfinished c is dropped, and a is kept
    // although its end tag is missing.
    Xe_XmlDOM cut;
    const char text[] = "<a><b/><c x='1";
    EXPECT_EQ(cut.LoadXML(Xe_Buffer((const BYTE*)text, (LONG)sizeof(text) - 1)), 1);
    EXPECT_EQ(Tree(cut), "48 a\n 49 b\n");
    Xe_XmlDOM bad;
    // An end tag with nothing open fails. Empty input depends on its form: an empty buffer gives
    // 0, an empty string 1.
    EXPECT_EQ(bad.LoadXML(Xe_Buffer((const BYTE*)"</a>", 4)), 0);
    EXPECT_EQ(bad.LoadXML(Xe_Buffer()), 0);
    EXPECT_EQ(bad.LoadXML(Xe_WString()), 1);
}

// Code that took one native call per level while parsing, writing, searching or freeing could run
// out of stack at this depth.
TEST(XmlDom, DeepTreesCostNoStack) {
    const int depth = 20000;
    std::u16string text;
    for (int i = 0; i < depth; ++i) text += u"<a>";
    text += u"x";
    for (int i = 0; i < depth; ++i) text += u"</a>";
    Xe_XmlDOM dom;
    ASSERT_EQ(dom.LoadXML(Xe_WString((const WCHAR*)text.c_str())), 1);
    Xe_WString out;
    dom.SaveXML(out, 0);
    // The written text is as long as the source: 20000 times 3 characters, one x, and 20000 times
    // 4, together 140001.
    EXPECT_EQ(out.GetLength(), (int)text.size());
    EXPECT_NE(dom.FindTagRecurs(u"a", depth - 1), nullptr);
    // Copying, clearing and the destruction of both documents at the end of the scope also have to
    // cope with the depth. There is nothing to compare; getting through is the test.
    Xe_XmlDOM copy(dom);
    dom.Clear();
}

TEST(XmlDom, PrettyOutputOfDeepTreesFitsOrFails) {
    // The b in each level keeps the a around it from being a text-only element, so pretty output
    // puts both tags of a and the b on indented lines. The source takes 11 characters per level.
    auto nested = [](int depth) {
        std::u16string text;
        for (int i = 0; i < depth; ++i) text += u"<a><b/>";
        for (int i = 0; i < depth; ++i) text += u"</a>";
        return text;
    };
    // Indentation grows with the square of the depth: a thousand levels still fit
    // and read back as they were.
    {
        Xe_XmlDOM dom = Load(nested(1000).c_str());
        Xe_WString out;
        ASSERT_EQ(dom.SaveXML(out, 1), 1);
        // The tabs alone come to about 1.5 million: three indented lines per level, with depths
        // averaging 500 over 1000 levels.
        EXPECT_GT(out.GetLength(), 1000 * 1000);
        Xe_XmlDOM back;
        ASSERT_EQ(back.LoadXML(out), 1);
        // Indentation between tags is dropped on reading, so both documents give the same plain
        // text.
        EXPECT_EQ(Saved(back), Saved(dom));
    }
    // Far deeper, the pretty text could never be held: a failure, nothing written,
    // never an abort. The plain form still writes the tree.
    for (const int depth : {30000, 100000}) {
        // By the same count, 30000 levels need about 1.35 billion tabs and 100000 about 15
        // billion.
        Xe_XmlDOM dom = Load(nested(depth).c_str());
        // Filled beforehand, to show that a failed write leaves the caller's string untouched.
        Xe_WString out(u"kept");
        EXPECT_EQ(dom.SaveXML(out, 1), 0) << depth;
        EXPECT_EQ(U8(out), "kept");
        Xe_Buffer bytes;
        EXPECT_EQ(dom.SaveXML(bytes, 1, 65001), 0) << depth;
        EXPECT_EQ(bytes.GetLength(), 0);
        Xe_WString plain;
        ASSERT_EQ(dom.SaveXML(plain, 0), 1);
        EXPECT_EQ(plain.GetLength(), (int)nested(depth).size());
    }
}

TEST(XmlDom, FormDocumentRoundTripIsLossless) {
    const std::string bytes = ReadFixture("form.xml");
    // Stops the test if the fixture was not found, since ReadFixture then returns an empty string.
    ASSERT_GT(bytes.size(), 10000u);
    Xe_XmlDOM dom(1252);
    ASSERT_EQ(dom.LoadXML(Xe_Buffer((const BYTE*)bytes.data(), (LONG)bytes.size())), 1);
    // The document was created with 1252, so 65001 was taken from what it loaded.
    EXPECT_EQ(dom.GetCodePage(), 65001u);
    const std::string tree = Tree(dom);
    EXPECT_NE(tree.find("16 xml-stylesheet"), std::string::npos);
    EXPECT_NE(tree.find("{Caf\xC3\xA9 \xEA\xB0\x80\xEB\x82\x98 3}"), std::string::npos);

    for (int pretty = 0; pretty <= 1; ++pretty) {
        const std::string text = Saved(dom, pretty);
        Xe_XmlDOM back;
        ASSERT_EQ(back.LoadXML(Xe_WString(text.c_str(), -1, 65001)), 1);
        EXPECT_EQ(Tree(back), tree) << "pretty " << pretty;
        // Writing the reloaded document must give the same text again, so one round trip settles
        // the form and later ones change nothing.
        EXPECT_EQ(Saved(back, pretty), text) << "pretty " << pretty;
    }
    // Through bytes in the document's code page, and through the binary form.
    Xe_Buffer out;
    dom.SaveXML(out, 0, 0);
    Xe_XmlDOM again(1252);
    ASSERT_EQ(again.LoadXML(out), 1);
    EXPECT_EQ(Tree(again), tree);
    Xe_Buffer bin;
    ASSERT_GT(dom.SaveBin(bin, 65001), 0);
    Xe_XmlDOM fromBin;
    // LoadBin returns how much it read, which must be the whole buffer.
    ASSERT_EQ(fromBin.LoadBin(bin), bin.GetLength());
    EXPECT_EQ(Tree(fromBin), tree);
}

// UTF-8 is written as bytes straight away; they are the bytes of the written text
// converted as a whole, surrogate pairs cut between nodes and lone halves included.
TEST(XmlDom, Utf8OutputIsTheConvertedText) {
    Xe_XmlDOM dom(65001);
    Xe_DOMElement root;
    root.SetKind(XE_DOM_ELEMENT);
    root.SetTag(u"r\u00e9");
    root.AddAttrStr(Xe_WString(u"n\u00e4me"), Xe_WString(u"\U0001F600 <\"'> \xD800"), 0);
    // The first text ends in the first half of a surrogate pair and the second begins with the
    // other half, so the character is complete only across two nodes. The next two texts split a
    // pair again, and the fifth holds halves in the wrong order.
    const char16_t* texts[] = {u"a\xD83D", u"\xDE00z",       u"\xD83D",
                               u"\xDE00",  u"\xDE00 \xD800", u"caf\u00e9 \uAC00"};
    for (const char16_t* t : texts) {
        Xe_DOMElement child;
        child.SetKind(XE_DOM_TEXT);
        child.SetText((const WCHAR*)t);
        root.AddChildElement(child);
    }
    // Here the high half is followed by the end of the CDATA section, so it has no partner and
    // must be converted as a lone half.
    Xe_DOMElement cdata;
    cdata.SetKind(XE_DOM_CDATAELEM);
    cdata.SetTag(u"c");
    cdata.SetText(u"\xD83D");
    root.AddChildElement(cdata);
    dom.Add(root);

    for (unsigned cp : {65001u, 0u}) {
        Xe_Buffer out;
        // Existing content shows that the writer adds to the buffer and does not start over.
        out.AppendStr("head");
        ASSERT_EQ(dom.SaveXML(out, 0, cp), 1);
        Xe_WString whole;
        // The reference is written as one wide string with pretty on, as the buffer writer does
        // whatever it is told, and then converted in one go. Halves from neighbouring nodes thus
        // meet before the conversion sees them.
        static_cast<const Xe_DOMElemList&>(dom).Save(whole, 1, 1, u' ', 0);
        const Xe_AString expected((const WCHAR*)whole, whole.GetLength(),
                                  cp ? cp : dom.GetCodePage());
        EXPECT_EQ(std::string((const char*)out.GetPtr(0), (size_t)out.GetLength()),
                  "head" + std::string((const char*)expected, (size_t)expected.GetLength()));
    }
    // A document without nodes is written successfully, as no bytes.
    Xe_XmlDOM empty(65001);
    Xe_Buffer none;
    EXPECT_EQ(empty.SaveXML(none, 0, 65001), 1);
    EXPECT_EQ(none.GetLength(), 0);
}

// Written as bytes, the text ends at its first null character, as its conversion does.
TEST(XmlDom, BytesEndAtTheFirstNullCharacter) {
    Xe_XmlDOM dom(65001);
    Xe_DOMElement e;
    e.SetKind(XE_DOM_TEXTELEM);
    e.SetTag(u"a");
    const WCHAR text[] = {u'x', 0, u'y'};
    // The length is passed because the text has a null character in the middle; all three
    // characters have to reach the node.
    e.SetText(text, 3);
    dom.Add(e);
    Xe_Buffer out;
    EXPECT_EQ(dom.SaveXML(out, 0, 65001), 1);
    // The null ends the whole output, not just this text: the y and the end tag are missing too.
    EXPECT_EQ(std::string((const char*)out.GetPtr(0), (size_t)out.GetLength()), "\r\n<a>x");
}

TEST(XmlDom, ParsedNodesOutliveTheirDocument) {
    // Enough nodes and pairs to fill several of the document's chunks.
    std::u16string text = u"<r>";
    // Tags run from a to z in turn and the id values from 0 to 9. The attribute text mixes quoted,
    // unquoted, nameless and bare entries with a name repeated in another case.
    for (int i = 0; i < 3000; ++i) {
        const std::u16string n(1, (char16_t)(u'a' + i % 26));
        text += u"<" + n + u" id='" + std::u16string(1, (char16_t)(u'0' + i % 10)) +
                u"' ID='x' k=v =z bare>t<i/></" + n + u">";
    }
    text += u"</r>";
    // Held by pointer so that the document can be destroyed in the middle of the test.
    auto dom = std::make_unique<Xe_XmlDOM>();
    ASSERT_EQ(dom->LoadXML(Xe_WString((const WCHAR*)text.c_str())), 1);
    const Xe_DOMElement* r = dom->GetItem(0);
    ASSERT_EQ(r->GetChildCount(), 3000);
    // A repeated name (without regard to case) keeps the later pair; "=z" has no name.
    EXPECT_EQ(Tree(*r->GetChildList()).substr(0, 36), "51 a bare=[] ID=[x] k=[v] {t}\n 49 i\n");

    // Copies are taken as elements, as a string and as an appended list, from the start, middle
    // and end of the document, so that they depend on memory handed out at different times.
    Xe_DOMElement first(*r->GetChildItem(0));
    Xe_DOMElement last(*r->GetChildItem(2999));
    Xe_WString value = r->GetChildItem(1)->GetAttrStr(u"k");
    Xe_DOMElemList middle;
    middle.Append(r->GetChildItem(1500)->GetChildList());
    // Later changes to what was parsed mix pooled and arena pieces.
    Xe_DOMElement* edited = dom->GetSafeItem(0)->GetSafeChildItem(7);
    edited->AddAttrStr(Xe_WString(u"k"), Xe_WString(u"w"), 1);
    edited->AddAttrStr(Xe_WString(u"new"), Xe_WString(u"n"), 0);
    edited->ClearChildList();
    // Has to be copied before the reset, because edited points into the document and is gone with
    // it.
    const Xe_DOMElement kept(*edited);
    // From here r and edited no longer point to anything; the checks below use the copies.
    dom.reset();

    EXPECT_EQ(U8(first.GetTag()), "a");
    EXPECT_EQ(U8(first.GetAttrStr(u"ID")), "x");
    EXPECT_EQ(first.GetChildCount(), 1);
    EXPECT_EQ(U8(last.GetText()), "t");
    EXPECT_EQ(U8(value), "v");
    EXPECT_EQ(Tree(middle), "49 i\n");
    EXPECT_EQ(U8(kept.GetAttrStr(u"k")), "w");
    EXPECT_EQ(U8(kept.GetAttrStr(u"new")), "n");
    EXPECT_EQ(kept.GetChildCount(), 0);

    // The last holders may let go on another thread.
    std::thread([moved = std::move(first)]() mutable { moved.Clear(); }).join();
    std::thread([&] { middle.Clear(); }).join();
    // The remaining copy must still be readable after the other holders have let go.
    EXPECT_EQ(U8(last.GetAttrStr(u"id")), "x");
}

namespace {

// The characters of a string follow directly behind their Xe_BufferData header, so one header back
// from the character pointer is the start of the piece that IsPiece tests. A null pointer counts
// as not in the arena.
bool InArena(const Xe_WString& s) {
    const WCHAR* p = s;
    return p && Xe_SlabArena::IsPiece(reinterpret_cast<const Xe_BufferData*>(p) - 1);
}

} // namespace

// Tags, texts and attribute values of a parsed document lie in its arena, from
// UTF-16 text and from bytes alike, and outlive it in their copies.
TEST(XmlDom, ParsedStringsLieInTheDocumentsArena) {
    // Covers the ways a string comes about: instruction and document type bodies, a value and a
    // text with entities to decode, an unquoted value, CDATA, and text before and after a child.
    const char* text = "<?pi some text?><!DOCTYPE d [<!ENTITY e 'v'>]><d a='1 &amp; 2' b=plain>"
                       "<t>x &lt; y</t><c><![CDATA[<raw>]]></c><m>one<i/>two</m></d>";
    // Round 0 loads UTF-16 text and round 1 the same text as bytes; the number is printed with a
    // failure.
    for (int bytes = 0; bytes < 2; ++bytes) {
        auto dom = std::make_unique<Xe_XmlDOM>(65001);
        if (bytes) {
            ASSERT_EQ(dom->LoadXML(Xe_Buffer((const BYTE*)text, (LONG)std::strlen(text))), 1);
        } else {
            ASSERT_EQ(dom->LoadXML(Xe_WString(text, -1, 65001)), 1);
        }
        const Xe_DOMElement* pi = dom->GetItem(0);
        const Xe_DOMElement* doctype = dom->GetItem(1);
        const Xe_DOMElement* d = dom->GetItem(2);
        ASSERT_TRUE(pi && doctype && d);
        const Xe_DOMElement* t = d->GetChildItem(0);
        const Xe_DOMElement* c = d->GetChildItem(1);
        const Xe_DOMElement* m = d->GetChildItem(2);
        // The "one" stays in m itself, so the children of m are i at 0 and "two" at 1.
        ASSERT_TRUE(t && c && m && m->GetChildItem(1));
        for (const Xe_WString* s : {&pi->GetText(), &doctype->GetText(), &d->GetTag(), &d->GetAttrStr(u"a"),
                                    &d->GetAttrStr(u"b"), &d->GetAttrItem(0)->Id(), &t->GetText(),
                                    &c->GetText(), &m->GetText(), &m->GetChildItem(1)->GetText()})
            EXPECT_TRUE(InArena(*s)) << bytes << ": " << U8(*s);

        // These are copies, not references, since the strings they come from are destroyed with
        // the document on the next line.
        const Xe_WString value = d->GetAttrStr(u"a"), inner = t->GetText(), raw = c->GetText();
        dom.reset();
        EXPECT_EQ(U8(value), "1 & 2");
        EXPECT_EQ(U8(inner), "x < y");
        EXPECT_EQ(U8(raw), "<raw>");
    }
}
