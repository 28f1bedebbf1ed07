/*
 * Checks the binary form that Xe_XmlDOM writes with SaveBin and reads with LoadBin, by exact bytes
 * and by loading, printing and saving again. A whole document is a header with code page and
 * sorted name table, then a counted tree whose nodes refer to names by index; numbers are
 * big-endian. The element and list forms carry no header, so MakeBinHeader must fill the name list
 * first, and saving and loading must use the same names and code page. A successful load returns
 * the position behind the last byte read; a failed one returns an error code.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_XmlBin.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes BytesOf(const Xe_Buffer& b) {
    // An empty buffer becomes an empty vector without asking for the address of byte 0.
    if (b.IsEmpty()) return {};
    const BYTE* p = b.GetPtr(0);
    return Bytes(p, p + b.GetLength());
}

Xe_Buffer BufferOf(const Bytes& b) {
    return Xe_Buffer(b.data(), (LONG)b.size());
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed parse is
// therefore reported with its text, but the calling test still goes on with the returned document.
Xe_XmlDOM Parse(const char16_t* text) {
    Xe_XmlDOM dom;
    EXPECT_EQ(dom.LoadXML(Xe_WString(text)), 1) << (const char*)Xe_AString(text);
    return dom;
}

// Converts to code page 65001, so results can be compared with UTF-8 literals whatever the locale.
std::string Text(const Xe_DOMElemList& list) {
    Xe_WString out;
    list.Save(out, 1, 0, 0);
    return (const char*)Xe_AString(out, -1, 65001);
}

// A form-like document with attributes, text, CDATA, comments dropped by the
// builder, mixed content and a declaration.
const char16_t* const kForm =
    u"<?xml version='1.0' encoding='utf-8'?>"
    u"<form id='F1' title='Orders &amp; more'>"
    u"<field name='code' type='upper' limit='10'/>"
    u"<field name='memo'><![CDATA[<b>raw</b>]]></field>"
    u"<label>t1<b/>t2</label>"
    u"<empty a='' b='x'/>"
    u"<A/><a/>"
    u"</form>";

} // namespace

TEST(XmlBin, EmptyDocumentIsFourteenBytes) {
    Xe_XmlDOM dom;
    Xe_Buffer out;
    // 14 = 4 bytes of magic and version + 4 of code page + 2 of name count + 4 of top-level node
    // count.
    EXPECT_EQ(dom.SaveBin(out, 1252), 14);
    EXPECT_EQ(BytesOf(out), (Bytes{0xFF, 0x21, 0x0C, 0x1C, 0x00, 0x00, 0x04, 0xE4, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00}));

    // Starts with 949, so reading 1252 afterwards proves that the page came from the header.
    Xe_XmlDOM back(949);
    EXPECT_EQ(back.LoadBin(out), 14);
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(back.GetCodePage(), 1252u);
}

// Elements and attributes share one name table, so the indexes are a = 0, c = 1, r = 2. The total
// is 8 + 11 (names) + 4 (count) + 19 (r) + 14 (c) = 56 bytes.
TEST(XmlBin, ElementWithAttributeAndChildIsByteExact) {
    Xe_XmlDOM dom = Parse(u"<r a='1'><c/></r>");
    Xe_Buffer out;
    const Bytes expected = {
        0xFF, 0x21, 0x0C, 0x1C, 0x00, 0x00, 0x04, 0xE4, // magic, version, code page 1252
        0x00, 0x03, 0x00, 0x01, 'a', 0x00, 0x01, 'c', 0x00, 0x01, 'r', // names a, c, r
        0x00, 0x00, 0x00, 0x01,                         // one top-level node
        0x00, 0x30, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, // r: kind 48, tag 2, no text
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, '1',        // one attribute: a = "1"
        0x00, 0x00, 0x00, 0x01,                         // one child
        0x00, 0x31, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, // c: kind 49, tag 1, no text
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,             // no attributes, no children
    };
    EXPECT_EQ(dom.SaveBin(out, 1252), (int)expected.size());
    EXPECT_EQ(BytesOf(out), expected);

    Xe_XmlDOM back;
    ASSERT_EQ(back.LoadBin(out), (int)expected.size());
    EXPECT_EQ(Text(back), "<r a=\"1\"><c/></r>");
    const Xe_DOMElement* c = back.GetItem(0)->GetChildItem(0);
    ASSERT_NE(c, nullptr);
    // The bytes hold no parent link, so loading has to set it again.
    EXPECT_EQ(c->GetParent(), back.GetItem(0));
}

TEST(XmlBin, MagicAndTruncation) {
    Xe_XmlDOM dom;
    EXPECT_EQ(Xe_XmlDOM::IsBin(BufferOf({0xFF, 0x21})), 0);
    EXPECT_EQ(Xe_XmlDOM::IsBin(BufferOf({0xFF, 0x21, 0x0C})), 1);
    EXPECT_EQ(Xe_XmlDOM::IsBin(BufferOf({0xFF, 0x22, 0x0C})), 0);
    EXPECT_EQ(Xe_XmlDOM::IsBin(Xe_Buffer()), 0);
    // As long as a valid empty document, so only the wrong second byte can cause the refusal.
    EXPECT_EQ(dom.LoadBin(BufferOf({0xFF, 0x22, 0x0C, 0x1C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
              XE_XMLBIN_NOT_BINARY);
    EXPECT_EQ(dom.LoadBin(BufferOf({0xFF})), XE_XMLBIN_NOT_BINARY);

    // Every cut of a whole document is damaged and leaves the document empty, not a
    // part of the tree reported as read.
    Xe_Buffer whole;
    Parse(kForm).SaveBin(whole, 65001);
    const Bytes all = BytesOf(whole);
    // Starts at 2 because a single byte is reported as not binary rather than damaged, as checked
    // above.
    for (size_t n = 2; n < all.size(); ++n) {
        // The old element shows that a failed load also removes what the document held before.
        Xe_XmlDOM cut = Parse(u"<old/>");
        EXPECT_EQ(cut.LoadBin(BufferOf(Bytes(all.begin(), all.begin() + n))), XE_XMLBIN_DAMAGED) << n;
        EXPECT_EQ(cut.Count(), 0) << n;
    }
    // Bytes behind the top-level list are not read.
    Bytes longer = all;
    longer.push_back(0x99);
    EXPECT_EQ(dom.LoadBin(BufferOf(longer)), (int)all.size());
}

TEST(XmlBin, NamesAreSortedByCodeUnitAndTextNodesHaveNoTag) {
    Xe_XmlDOM dom = Parse(u"<b><A/><a>t1<c/>t2</a></b>");
    Xe_WStrList names(1);
    EXPECT_EQ(dom.MakeBinHeader(names), 4);
    EXPECT_EQ(std::string((const char*)Xe_AString(names[0])), "A");
    EXPECT_EQ(std::string((const char*)Xe_AString(names[1])), "a");
    EXPECT_EQ(std::string((const char*)Xe_AString(names[2])), "b");
    EXPECT_EQ(std::string((const char*)Xe_AString(names[3])), "c");

    // A text node alone: kind 0, tag index FFFF, its text, no attributes or children.
    Xe_DOMElement text;
    text.SetKind(XE_DOM_TEXT);
    text.SetText(u"hi");
    Xe_Buffer out;
    // 16 = kind 2 + tag 2 + text length 4 + text 2 + attribute count 2 + child count 4.
    EXPECT_EQ(text.SaveBin(out, names, 1252), 16);
    EXPECT_EQ(BytesOf(out), (Bytes{0x00, 0x00, 0xFF, 0xFF, 0, 0, 0, 2, 'h', 'i', 0, 0, 0, 0, 0, 0}));

    Xe_DOMElement back;
    back.SetTag(u"stale");
    EXPECT_EQ(back.LoadBin(out, names, 0, 1252), 16);
    EXPECT_EQ(back.GetKind(), XE_DOM_TEXT);
    EXPECT_TRUE(back.GetTag().IsEmpty());
    EXPECT_EQ(back.GetText(), Xe_WString(u"hi"));
    // From offset 3 the fields shift: the text length is read from the bytes 02 68 69 00, far more
    // than the buffer holds. The failed load must also drop the text "hi" from the load before.
    EXPECT_EQ(back.LoadBin(out, names, 3, 1252), XE_XMLBIN_DAMAGED);
    EXPECT_TRUE(back.GetText().IsEmpty());
}

TEST(XmlBin, RoundTripOfAFormIsLossless) {
    Xe_XmlDOM dom = Parse(kForm);
    Xe_Buffer first;
    const int length = dom.SaveBin(first, 65001);
    // More than the 14 bytes of an empty document, so the comparisons below cannot pass on two
    // empty trees.
    ASSERT_GT(length, 14);

    Xe_XmlDOM back;
    ASSERT_EQ(back.LoadBin(first), length);
    EXPECT_EQ(back.GetCodePage(), 65001u);
    EXPECT_EQ(Text(back), Text(dom));
    Xe_Buffer second;
    // Saving again must repeat every byte, which would also catch a changed node kind that still
    // prints as the same text.
    EXPECT_EQ(back.SaveBin(second, 65001), length);
    EXPECT_EQ(BytesOf(second), BytesOf(first));
}

TEST(XmlBin, StringsTravelInTheHeaderCodePage) {
    Xe_XmlDOM dom;
    Xe_DOMElement e;
    e.SetKind(XE_DOM_TEXTELEM);
    e.SetTag(u"\uC774\uB984"); // two Hangul syllables: 2 bytes each in 949
    e.SetText(u"\uD55C\uAE00");
    e.AddAttrStr(Xe_WString(u"k"), Xe_WString(u"\uAC12"), 0);
    dom.Add(e);

    Xe_Buffer out;
    const int n = dom.SaveBin(out, 949);
    const Bytes b = BytesOf(out);
    ASSERT_EQ(n, (int)b.size());
    EXPECT_EQ(b[4] << 24 | b[5] << 16 | b[6] << 8 | b[7], 949);
    // Names "k" (1 byte) and the tag (4 bytes) follow the count, sorted by code unit.
    EXPECT_EQ((Bytes(b.begin() + 8, b.begin() + 13)), (Bytes{0, 2, 0, 1, 'k'}));
    // The length counts encoded bytes, not characters: two syllables of 2 bytes each give 4.
    EXPECT_EQ(b[13], 0);
    EXPECT_EQ(b[14], 4);

    Xe_XmlDOM back;
    ASSERT_EQ(back.LoadBin(out), n);
    const Xe_DOMElement* r = back.GetItem(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetTag(), e.GetTag());
    EXPECT_EQ(r->GetText(), e.GetText());
    EXPECT_EQ(r->GetAttrStr(u"k"), Xe_WString(u"\uAC12"));
}

TEST(XmlBin, CodePageZeroMeansTheLocaleCodePage) {
    Xe_Buffer data;
    Parse(u"<a/>").SaveBin(data, 949);
    Xe_XmlDOM dom;
    ASSERT_GT(dom.LoadBin(data), 0);
    EXPECT_EQ(dom.GetCodePage(), 949u);
    Xe_Buffer out;
    // Page 0 selects the locale's page here, not the 949 that the document kept from loading.
    dom.SaveBin(out, 0);
    const Bytes b = BytesOf(out);
    EXPECT_EQ((unsigned)(b[4] << 24 | b[5] << 16 | b[6] << 8 | b[7]), XeGetLocaleCP());
}

TEST(XmlBin, WhatTheFormCannotHoldIsRefused) {
    Xe_XmlDOM dom;
    Xe_DOMElement e;
    e.SetTag(u"a");
    // One more than a signed 16-bit length can hold: 32768 is 0x8000, which the loader would take
    // as negative and report as damage.
    e.AddAttrStr(Xe_WString(u"v"), Xe_WString(u'x', 32768), 0);
    dom.Add(e);
    // Filled beforehand to show that a refused save empties the output.
    Xe_Buffer out = BufferOf({1, 2, 3});
    EXPECT_EQ(dom.SaveBin(out, 1252), -1);
    EXPECT_TRUE(out.IsEmpty());

    // At the limit it is written and read back whole.
    Xe_XmlDOM fits;
    // The last argument 1 replaces the value already stored under "v"; if the 32768 characters
    // stayed, this save would be refused too.
    e.AddAttrStr(Xe_WString(u"v"), Xe_WString(u'x', 32767), 1);
    fits.Add(e);
    ASSERT_GT(fits.SaveBin(out, 1252), 0);
    Xe_XmlDOM back;
    ASSERT_GT(back.LoadBin(out), 0);
    EXPECT_EQ(back.GetItem(0)->GetAttrStr(u"v").GetLength(), 32767);
}

TEST(XmlBin, DamagedAndOddRecords) {
    // The table holds only "x", so index 0 is valid and any other is outside. Each body below
    // starts with the four-byte top-level count.
    const Bytes head = {0xFF, 0x21, 0x0C, 0x1C, 0, 0, 0x04, 0xE4, 0, 1, 0, 1, 'x'};
    struct Case {
        const char* what;
        Bytes body;
        int result;       // 0: read whole
        std::string text; // as written back; empty: not compared
    };
    // An empty slot is just FF FF but still counts, so the first case has a count of 3 for one
    // element. The last two cases use 0x7FFFFFFF, which would overflow 32-bit arithmetic if added
    // to a read position.
    const std::vector<Case> cases = {
        {"empty slots are passed over",
         {0, 0, 0, 3, 0xFF, 0xFF, 0, 0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 0, "<x/>"},
        {"a tag index outside the table gives no tag",
         {0, 0, 0, 1, 0, 0x00, 0, 7, 0, 0, 0, 1, 'q', 0, 0, 0, 0, 0, 0}, 0, "q"},
        {"an attribute name outside the table is dropped",
         {0, 0, 0, 1, 0, 0x31, 0, 0, 0, 0, 0, 0, 0, 1, 0, 9, 0, 1, 'v', 0, 0, 0, 0}, 0, "<x/>"},
        {"unknown kinds load as they are",
         {0, 0, 0, 1, 0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, ""},
        {"a negative value length is damage",
         {0, 0, 0, 1, 0, 0x31, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x80, 0x00, 0, 0, 0, 0}, XE_XMLBIN_DAMAGED, ""},
        {"a text longer than the buffer is damage",
         {0, 0, 0, 1, 0, 0, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 'a'}, XE_XMLBIN_DAMAGED, ""},
        {"a count beyond the data is damage",
         {0x7F, 0xFF, 0xFF, 0xFF, 0, 0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, XE_XMLBIN_DAMAGED, ""},
    };
    for (const Case& c : cases) {
        Bytes all = head;
        all.insert(all.end(), c.body.begin(), c.body.end());
        Xe_XmlDOM dom;
        const int got = dom.LoadBin(BufferOf(all));
        if (c.result) {
            EXPECT_EQ(got, c.result) << c.what;
            EXPECT_EQ(dom.Count(), 0) << c.what;
        } else {
            EXPECT_EQ(got, (int)all.size()) << c.what;
            if (!c.text.empty()) {
                EXPECT_EQ(Text(dom), c.text) << c.what;
            }
        }
    }
    Xe_XmlDOM odd;
    Bytes all = head;
    // Takes the unknown-kind case by its position, so inserting a case before it means changing
    // this index.
    all.insert(all.end(), cases[3].body.begin(), cases[3].body.end());
    ASSERT_GT(odd.LoadBin(BufferOf(all)), 0);
    EXPECT_EQ(odd.GetItem(0)->GetKind(), 0x1234);
}

TEST(XmlBin, ListFormsAppendAndReadAtAPosition) {
    Xe_XmlDOM dom = Parse(u"<r><a x='1'/><b>t</b></r>");
    const Xe_DOMElemList* children = dom.GetItem(0)->GetChildList();
    ASSERT_NE(children, nullptr);
    Xe_WStrList names(1);
    EXPECT_EQ(children->MakeBinHeader(names), 3); // a, b, x

    // The two filler bytes must survive: the list form appends, and its result is the end position
    // in the buffer, not the number of bytes written.
    Xe_Buffer out = BufferOf({'?', '?'});
    const int end = children->SaveBin(out, names, 1252);
    EXPECT_EQ(end, out.GetLength());

    Xe_DOMElemList list;
    EXPECT_EQ(list.LoadBin(out, names, 2, 1252), end);
    EXPECT_EQ(Text(list), "<a x=\"1\"/><b>t</b>");
    // Only one byte is left here, too few for the node count, and the list filled above must end
    // up empty.
    EXPECT_EQ(list.LoadBin(out, names, end - 1, 1252), XE_XMLBIN_DAMAGED);
    EXPECT_EQ(list.Count(), 0);
}

TEST(XmlBin, DeepNestingIsReadWithoutRecursion) {
    const int depth = 3000;
    Bytes all = {0xFF, 0x21, 0x0C, 0x1C, 0, 0, 0x04, 0xE4, 0, 1, 0, 1, 'd'};
    for (int i = 0; i < depth; ++i) {
        // The leading count belongs to the level above: the first is the top-level count, each
        // later one the child count of the node before. A node is thus 14 bytes, and the four
        // zeros after the loop close the innermost one, giving 13 + 3000 * 14 + 4 = 42017 bytes.
        const Bytes node = {0, 0, 0, 1, 0, 0x30, 0, 0, 0, 0, 0, 0, 0, 0};
        all.insert(all.end(), node.begin(), node.end());
    }
    all.insert(all.end(), {0, 0, 0, 0});
    Xe_XmlDOM dom;
    ASSERT_EQ(dom.LoadBin(BufferOf(all)), (int)all.size());
    const Xe_DOMElement* e = dom.GetItem(0);
    int levels = 0;
    for (; e; e = e->GetChildItem(0)) ++levels;
    EXPECT_EQ(levels, depth);

    Xe_Buffer out;
    // Saving has to cope with the same depth and give back the handmade bytes.
    EXPECT_EQ(dom.SaveBin(out, 1252), (int)all.size());
    EXPECT_EQ(BytesOf(out), all);
}
