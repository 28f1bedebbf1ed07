/*
 * Loads small domain documents through the XML DOM and checks the element lists built from them.
 * Each test parses its text with Doc, hands the DOM to a list's Load, and reads the items back by
 * id, index or dotted path. Elements built by hand cover the rest: type names against codes, flag
 * parsing, and what a copy shares with its source. The helpers turn the library's wide strings
 * into UTF-8 so that failures print readable text.
 */
#include <string>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_DomainElement.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// A failed parse is recorded without ending the test, so the caller still receives a DOM and its
// own expectations run too.
Xe_XmlDOM Doc(const char16_t* text) {
    Xe_XmlDOM dom;
    EXPECT_EQ(dom.LoadXML(Xe_WString((const WCHAR*)text)), 1);
    return dom;
}

// The converted temporary lives until the end of the return statement, long enough for std::string
// to copy its bytes.
std::string U8(const Xe_WString& s) {
    return s.IsEmpty() ? "" : (const char*)Xe_AString(s, s.GetLength(), 65001);
}

Xe_WStrList Path(const char16_t* dotted) {
    Xe_WStrList path;
    path.Parse((const WCHAR*)dotted, (const WCHAR*)u".", 0, 0, 0, 0, 1, 0);
    return path;
}

} // namespace

TEST(Domain, LoadsItems) {
    Xe_DomainElemList list;
    EXPECT_EQ(list.Load(Doc(u"<domain><item id='Code' type='upper' limit='10'/></domain>")), 1);
    const Xe_DomainElement* d = list.GetItem(u"code");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(U8(d->GetID()), "Code");
    EXPECT_EQ(d->GetType(), 32);
    EXPECT_EQ(d->GetLimit(), 10);
    // Attributes left out of the item read as -1, which keeps "not given" apart from an explicit 0
    // or 1.
    EXPECT_EQ(d->GetVisible(), -1);
    EXPECT_EQ(d->GetEnable(), -1);
    EXPECT_EQ(d->GetDecimal(), -1);

    Xe_DomainElemList all;
    // Six children yield three items: b, CODE and a. Code and CODE differ only in case, so they
    // make one entry and the later one wins with limit 2. The item without an id is dropped
    // together with the one nested in it, and the other element is no item.
    EXPECT_EQ(all.Load(Doc(u"<x/><Domain/><DOMAIN>"
                           u"<item id='b' text='B' format='#,##0' visible='FALSE' enable='0' "
                           u"decimal='2' type='Alpha'/>"
                           u"<item id='Code' limit='1'/><item id='CODE' limit='2'/>"
                           u"<item text='no id'><item id='hidden'/></item>"
                           u"<other id='o'/>"
                           u"<item id='a' visible='no' type='text'/>"
                           u"</DOMAIN>")),
              3);
    EXPECT_EQ(U8(all[0].GetID()), "a"); // sorted without regard to case
    EXPECT_EQ(U8(all[2].GetID()), "CODE");
    EXPECT_EQ(all[2].GetLimit(), 2);
    const Xe_DomainElement* b = all.GetItem(u"B");
    EXPECT_EQ(U8(b->GetText()), "B");
    EXPECT_EQ(U8(b->GetFormat()), "#,##0");
    EXPECT_EQ(b->GetVisible(), 0);
    EXPECT_EQ(b->GetEnable(), 0);
    EXPECT_EQ(b->GetDecimal(), 2);
    EXPECT_EQ(b->GetType(), 96);
    const Xe_DomainElement* a = all.GetItem(u"a");
    // The value 'no' still counts as visible, while 'FALSE' and '0' above give 0. An unknown type
    // such as 'text' becomes 0, which has no name.
    EXPECT_EQ(a->GetVisible(), 1);
    EXPECT_EQ(a->GetType(), 0);
    EXPECT_EQ(a->GetTypeStr(), nullptr);
    EXPECT_EQ(all.FindTag(u"hidden"), -1);
    EXPECT_EQ(all.FindTag(u"o"), -1);

    Xe_DomainElemList none;
    EXPECT_EQ(none.Load(Doc(u"<domain/>")), 0);
    EXPECT_EQ(none.Load((const Xe_DOMElemList*)nullptr), 0);
}

TEST(Domain, TypeNames) {
    const char16_t* names[] = {u"normal", u"INTEGER", u"number", u"numchar", u"upper", u"uppernum",
                               u"lower",  u"lowernum", u"alpha", u"alnum",   u"DATE",  u"CURRENCY"};
    const int codes[] = {1, 2, 4, 16, 32, 48, 64, 80, 96, 112, 128, 144};
    for (int i = 0; i < 12; ++i) {
        Xe_DomainElement d;
        // Names are set in upper case but read back in the table's spelling: NORMAL returns as
        // normal, while INTEGER stays as it is.
        Xe_WString upper((const WCHAR*)names[i]);
        upper.MakeUpper();
        d.SetType(upper);
        EXPECT_EQ(d.GetType(), codes[i]);
        EXPECT_EQ(U8(d.GetTypeStr()), U8(Xe_WString((const WCHAR*)names[i])));
    }
    EXPECT_EQ(Xe_DomainElement::GetTypeStr(3), nullptr);
}

TEST(Domain, NestedDomainsAndPaths) {
    Xe_DomainElemList list;
    ASSERT_EQ(list.Load(Doc(u"<domain>"
                            u"<item id='A'><item id='B' limit='5'><item id='C'/></item></item>"
                            u"<item id='Leaf'/>"
                            u"</domain>")),
              2);
    Xe_WStrList abc = Path(u"a.b.c");
    const Xe_DomainElement* c = list.GetDomainElement(abc);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(U8(c->GetID()), "C");
    Xe_WStrList ab = Path(u"A.B");
    EXPECT_EQ(list.GetDomainElement(ab)->GetLimit(), 5);
    // A does have nested items, so a name missing among them makes the whole path fail, unlike the
    // leaf case below.
    Xe_WStrList ax = Path(u"A.X");
    EXPECT_EQ(list.GetDomainElement(ax), nullptr);
    // A domain without nested ones ends the walk.
    Xe_WStrList leaf = Path(u"leaf.more.names");
    EXPECT_EQ(U8(list.GetDomainElement(leaf)->GetID()), "Leaf");
    Xe_WStrList empty;
    EXPECT_EQ(list.GetDomainElement(empty), nullptr);
    const Xe_DomainElement* a = list.GetItem(u"a");
    EXPECT_EQ(a->GetChildList()->GetParent(), a);
    EXPECT_EQ(a->GetChildCount(), 1);
    EXPECT_EQ(U8(a->GetChildItem(u"b")->GetID()), "B");
}

TEST(Domain, CopiesShareNestedLists) {
    Xe_DomainElement a(Xe_WString(u"a"), Xe_WString(u"text"));
    a.SetFormat(Xe_WString(u"f"));
    a.AddChildElement(Xe_DomainElement(Xe_WString(u"z"), Xe_WString()));
    a.AddChildElement(Xe_DomainElement(Xe_WString(u"y"), Xe_WString()));
    EXPECT_EQ(U8(a.GetChildItem(0)->GetID()), "y");
    // Copying shares the nested list by pointer and makes the copy its parent, so after this line
    // the list no longer names a as its parent.
    Xe_DomainElement copy(a);
    EXPECT_EQ(copy.GetChildList(), a.GetChildList());
    EXPECT_EQ(copy.GetChildList()->GetParent(), &copy);
    // Clear empties the id, puts the type back to 1 and lets go of the shared list, but keeps the
    // format. The source still has both children.
    copy.Clear();
    EXPECT_EQ(U8(copy.GetFormat()), "f");
    EXPECT_TRUE(copy.GetID().IsEmpty());
    EXPECT_EQ(copy.GetType(), 1);
    EXPECT_EQ(copy.GetChildList(), nullptr);
    EXPECT_EQ(a.GetChildCount(), 2);
    Xe_DomainElement flags;
    // An empty string leaves the flag at -1 instead of turning it on or off.
    flags.SetVisible(Xe_WString());
    EXPECT_EQ(flags.GetVisible(), -1);
    flags.SetEnable(Xe_WString(u"False"));
    EXPECT_EQ(flags.GetEnable(), 0);
    flags.SetEnable(Xe_WString(u"yes"));
    EXPECT_EQ(flags.GetEnable(), 1);
}

TEST(Domain, DeepNestingLoads) {
    // Loading the list, and destroying it at the end of the test, must cope with this depth
    // without running out of stack. The walk below follows the first child until null and so
    // counts one level per item.
    const int depth = 5000;
    std::u16string text = u"<domain>";
    for (int i = 0; i < depth; ++i) text += u"<item id='d'>";
    for (int i = 0; i < depth; ++i) text += u"</item>";
    text += u"</domain>";
    Xe_DomainElemList list;
    EXPECT_EQ(list.Load(Doc(text.c_str())), 1);
    int levels = 0;
    for (const Xe_DomainElement* d = list.GetItem(0); d; d = d->GetChildItem(0)) ++levels;
    EXPECT_EQ(levels, depth);
}
