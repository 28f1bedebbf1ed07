// The main frame's window, shortcut and dock-bar descriptions, read from start
// documents through the element objects the application control hands out, and
// the look-ups of their lists.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "XeHostFrame/MainFrame.h"
#include "hosts/KestrovaX/XeAxDom.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// A string may give a null pointer, from which no std::u16string may be built. It reads as empty,
// so these tests do not tell a null text from an empty one.
std::u16string Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? p : u"";
}

// A frame whose element is the document's top element named tag.
struct Frame {
    // Loads the document, attaches its element and then reads it, in that order, since the readers
    // work on the attached element. The dock flag picks both the element's place in the frame and
    // the matching reader.
    Frame(const char16_t* xml, const char16_t* tag, bool dock) {
        EXPECT_TRUE(doc.LoadXML(Xe_WString(xml)));
        const Xe_DOMElement* e = doc.GetItem(tag, 0);
        EXPECT_NE(e, nullptr);
        (dock ? frame.m_dockInfo : frame.m_mdiInfo)
            .AttachDispatch(CXeAxDom::Create(e)->GetDispatch(), TRUE);
        if (dock)
            frame.ReadDockInfo();
        else
            frame.ReadMDIInfo();
    }
    // Declared before the frame and so destroyed after it: the frame holds an element object made
    // from a node of this document.
    Xe_XmlDOM doc;
    CMainFrame frame;
};

} // namespace

TEST(Descriptions, FormsTakeTheFrameDefaultsAndTheirOptions) {
    Frame f(
        u"<MDIInfo><Other/>"
        u"<Forms Left='10' Top='20' Width='300' Height='200' OpenStyle='Max'>"
        u"<Form Id='plain'/>"
        u"<Form Id='own' Left='5' Width='50' Top='6' Bottom='60' OpenStyle='Min' AutoStart='1'/>"
        u"<form Id='opts' OpenStyle='openstyle=Fixed,title=false' Session='0' Scroll='FALSE'/>"
        u"<Form Id='on' OpenStyle='session=true scroll=no' Session='0'/>"
        u"<Form Id='max' OpenStyle='Max' AutoStart='yes'/>"
        u"<Button Id='skipped'/></Forms></MDIInfo>",
        u"MDIInfo", false);
    CMainFrame& m = f.frame;
    // Right and bottom are derived from the sizes: 10 + 300 = 310 and 20 + 200 = 220.
    EXPECT_EQ(m.m_nFormRight, 310);
    EXPECT_EQ(m.m_nFormBottom, 220);
    EXPECT_EQ(m.m_nFormOpenStyle, 1);
    // The lower-case form element counts as well, while the Button does not.
    ASSERT_EQ(m.m_forms.Count(), 5);
    // What each form should hold, in document order. An edge given directly stands beside one that
    // is derived: "own" has Left 5 and Width 50, so its right is 55, while its Bottom of 60 is
    // taken as it is.
    struct Want {
        const char16_t* id;
        int left, top, right, bottom, openStyle, autoStart, session, scroll, title;
    } want[] = {
        {u"plain", 10, 20, 310, 220, 1, 0, 1, 1, 1},
        {u"own", 5, 6, 55, 60, 0, 1, 1, 1, 1},
        // The word rule gives 2, the option reader then Fixed and no title.
        {u"opts", 10, 20, 310, 220, 3, 0, 0, 0, 0},
        // An attribute switches off what the option text switched on; "no" is no false.
        {u"on", 10, 20, 310, 220, 2, 0, 0, 1, 1},
        {u"max", 10, 20, 310, 220, 1, 0, 1, 1, 1},
    };
    for (int i = 0; i < 5; ++i) {
        const XeForm* form = m.m_forms.GetItem(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(form->m_strId), want[i].id);
        EXPECT_EQ(form->m_nLeft, want[i].left);
        EXPECT_EQ(form->m_nTop, want[i].top);
        EXPECT_EQ(form->m_nRight, want[i].right);
        EXPECT_EQ(form->m_nBottom, want[i].bottom);
        EXPECT_EQ(form->m_nOpenStyle, want[i].openStyle);
        EXPECT_EQ(form->m_bAutoStart, want[i].autoStart);
        EXPECT_EQ(form->m_bSession, want[i].session);
        EXPECT_EQ(form->m_bScroll, want[i].scroll);
        EXPECT_EQ(form->m_bTitle, want[i].title);
    }
    // Identifiers are matched without regard to case, and an unknown one gives null.
    EXPECT_EQ(m.m_forms.FindById(u"OPTS"), m.m_forms.GetItem(2));
    EXPECT_EQ(m.m_forms.FindById(u"none"), nullptr);
    XeForm copy;
    copy.Copy(*m.m_forms.GetItem(2));
    EXPECT_EQ(Text(copy.m_strId), u"opts");
    EXPECT_EQ(copy.m_nOpenStyle, 3);
    EXPECT_EQ(copy.m_bTitle, 0);
}

TEST(Descriptions, WindowOptionTexts) {
    CMainFrame m;
    // Differs from the 0 each form starts with, so the fallback shows: "openstyle=other" takes the
    // frame's 1, while the bare word "unknown" leaves the form's 0.
    m.m_nFormOpenStyle = 1;
    // A text and the fields it should leave behind. Where the text says nothing, title and close
    // flag stay 1 and the rest 0; names such as width or bogus change none of the fields checked.
    struct Case {
        const char16_t* text;
        int openStyle, title, status, winLevel, single, closeFlag;
    } cases[] = {
        {u"FIXED", 3, 1, 0, 0, 0, 1},
        {u"Normal", 2, 1, 0, 0, 0, 1},
        {u"unknown", 0, 1, 0, 0, 0, 1},
        {u"titlebar=0, statusbar=yes, winlevel=3", 0, 0, 1, 3, 0, 1},
        {u"openstyle=other", 1, 1, 0, 0, 0, 1},
        {u"instance=single,closeflag=FALSE", 0, 1, 0, 0, 1, 0},
        {u"instance=Multi", 0, 1, 0, 0, 0, 1},
        // One item: read as blank-separated variables too.
        {u"title=false status='1' winlevel=", 0, 0, 1, 0, 0, 1},
        {u"width=5,nomove=1,bogus=2", 0, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Each UTF-16 unit is narrowed to a char for the trace, which keeps the text intact
        // because the cases are all ASCII.
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        // A new form for each text, so no option carries over from the case before.
        XeForm form;
        form.m_nOpenStyle = 0;
        m.ParseWindowOptions(c.text, form);
        EXPECT_EQ(form.m_nOpenStyle, c.openStyle);
        EXPECT_EQ(form.m_bTitle, c.title);
        EXPECT_EQ(form.m_bStatusBar, c.status);
        EXPECT_EQ(form.m_nWinLevel, c.winLevel);
        EXPECT_EQ(form.m_bSingleInstance, c.single);
        EXPECT_EQ(form.m_bCloseFlag, c.closeFlag);
    }
}

TEST(Descriptions, ShortcutsTakeTheElementsDefaults) {
    Frame f(
        u"<MDIInfo><Shortcuts Align='vertical' Font='Arial,9' Color='red' ImageID='img0' "
        u"TopMargin='12'"
        u" Text='Open' Instance='Multi' DisplayType='report' HeaderTitle='A:B' Description='d0'>"
        u"<Item Form='f1' Left='3' Top='4'/>"
        u"<Item Form='f2' Color='blue' Text='Two' Instance='Single' ImageID='img2'>"
        u"<Vars><Var Id='a' Value='1'/><Other Id='x'/><Var Id='b' Value='two words'/></Vars></Item>"
        u"<Shortcut Form='f3' Instance='Multi'><Var Id='a' Value='1'/><Var Id='b' "
        u"Value='2'/></Shortcut>"
        u"</Shortcuts></MDIInfo>",
        u"MDIInfo", false);
    CMainFrame& m = f.frame;
    EXPECT_EQ(m.m_nShortcutAlign, 1);
    // The top margin comes from the document; the left one is absent there and keeps its default
    // of 45.
    EXPECT_EQ(m.m_nShortcutTopMargin, 12);
    EXPECT_EQ(m.m_nShortcutLeftMargin, 45);
    EXPECT_EQ(m.m_nShortcutInstance, 0);
    // The document's "report" is stored in the program's own spelling.
    EXPECT_EQ(Text(m.m_strShortcutDisplayType), u"Report");
    EXPECT_EQ(Text(m.m_strShortcutHeaderTitle), u"A:B");
    // No background was given. The value is 0xFFFFFFFF, which no RGB colour can equal, so it can
    // mark a colour as unset.
    EXPECT_EQ(m.m_crShortcutBack, (COLORREF)-1);
    // Item and Shortcut elements are both taken.
    ASSERT_EQ(m.m_shortcuts.Count(), 3);
    const XeICon* a = m.m_shortcuts.GetItem(0);
    const XeICon* b = m.m_shortcuts.GetItem(1);
    const XeICon* c = m.m_shortcuts.GetItem(2);
    // Numbers start at 1 and list positions at 0, so the entry at position 2 has number 3.
    EXPECT_EQ(a->m_nNumber, 1);
    EXPECT_EQ(c->m_nNumber, 3);
    EXPECT_EQ(a->m_nX, 3);
    EXPECT_EQ(a->m_nY, 4);
    EXPECT_EQ(a->m_nState, 1);
    EXPECT_EQ(Text(a->m_strText), u"Open");
    EXPECT_EQ(Text(a->m_strImageID), u"img0");
    EXPECT_EQ(Text(a->m_strFont), u"Arial,9");
    EXPECT_EQ(Text(a->m_strDescription), u"d0");
    // The first entry names no colour and takes the element's red; the second has its own blue.
    EXPECT_EQ(a->m_crText, m.m_crShortcutText);
    EXPECT_NE(b->m_crText, a->m_crText);
    EXPECT_EQ(a->m_nInstance, 0) << "the element's Instance";
    EXPECT_EQ(b->m_nInstance, 1);
    EXPECT_EQ(Text(b->m_strText), u"Two");
    // The Other element between the two is passed over without leaving a gap, so "b" is at
    // position 1.
    ASSERT_EQ(b->m_vars.Count(), 2);
    EXPECT_EQ(Text(b->m_vars.GetItem(0)->GetId()), u"a");
    EXPECT_EQ(Text(b->m_vars.GetItem(1)->GetVar().ToString()), u"two words");
    EXPECT_EQ(c->m_vars.Count(), 0) << "the first child is the container and holds no Var";

    EXPECT_EQ(m.m_shortcuts.FindByForm(u"F2"), b);
    XeICon copy;
    // Both fields are moved off their initial 0 so that the copy can show it leaves them out,
    // though it does take the variables.
    const_cast<XeICon*>(b)->m_nMinX = 9;
    const_cast<XeICon*>(b)->m_bMinMoved = 1;
    copy.Copy(*b);
    EXPECT_EQ(copy.m_nMinX, 0);
    EXPECT_EQ(copy.m_bMinMoved, 0);
    EXPECT_EQ(copy.m_vars.Count(), 2);
    // Remove only unlinks the entry and reports whether it was there: 1 the first time, 0 the
    // second. The entry stays alive and passes to the caller, who deletes it below.
    XeICon* taken = m.m_shortcuts.GetItem(0);
    EXPECT_EQ(m.m_shortcuts.Remove(taken), 1);
    EXPECT_EQ(m.m_shortcuts.Remove(taken), 0);
    EXPECT_EQ(m.m_shortcuts.Count(), 2);
    delete taken;
}

TEST(Descriptions, DockBarsTakeTheirSidesAndFixing) {
    Frame f(
        u"<DockBars Fixed='NewDocking'>"
        u"<DockBar Id='a' Name='A' Version='2' Left='1' Top='2' Width='100' Height='50' "
        u"Align='top'/>"
        u"<DockBar Id='b' Fixed='yes' Align='LEFT' Right='9' Index='1' SubIndex='2' XButton='TRUE'"
        u" Visible='0' Floatcx='120' Scroll='1'/>"
        u"<DockBar Id='c' Fixed='1' Align='Bottom' Session='false' Float='1'/>"
        u"<Bar Id='skipped'/></DockBars>",
        u"DockBars", true);
    CMainFrame& m = f.frame;
    // Fixed has three outcomes here: "NewDocking" gives 2, which the first bar inherits, "1" gives
    // 1, and "yes" gives 0 rather than the inherited 2.
    EXPECT_EQ(m.m_nDockFixedDefault, 2);
    ASSERT_EQ(m.m_dockBars.Count(), 3);
    const XeDockBar* a = m.m_dockBars.GetItem(0);
    const XeDockBar* b = m.m_dockBars.GetItem(1);
    const XeDockBar* c = m.m_dockBars.GetItem(2);
    EXPECT_EQ(a->m_nFixed, 2);
    // The side is stored as a dock bar identifier, whatever the case of the word: "top" gives
    // 59419, "LEFT" 59420 and "Bottom" 59422.
    EXPECT_EQ(a->m_nAlign, 59419);
    EXPECT_EQ(a->m_nVersion, 2);
    EXPECT_EQ(Text(a->m_strName), u"A");
    // Derived from the sizes: 1 + 100 = 101 and 2 + 50 = 52. The second bar gives its Right
    // directly and keeps that 9.
    EXPECT_EQ(a->m_nRight, 101);
    EXPECT_EQ(a->m_nBottom, 52);
    // An absent Index reads -1, which keeps it apart from a real position 0.
    EXPECT_EQ(a->m_nIndex, -1);
    EXPECT_EQ(b->m_nFixed, 0);
    EXPECT_EQ(b->m_nAlign, 59420);
    EXPECT_EQ(b->m_nVersion, 0) << "an absent Version reads 0";
    EXPECT_EQ(Text(b->m_strName), u"");
    EXPECT_EQ(b->m_nRight, 9);
    EXPECT_EQ(b->m_bXButton, 1);
    EXPECT_EQ(b->m_bVisible, 0);
    EXPECT_EQ(b->m_bScroll, 1);
    EXPECT_EQ(b->m_nFloatCx, 120);
    EXPECT_EQ(c->m_nFixed, 1);
    EXPECT_EQ(c->m_nAlign, 59422);
    EXPECT_EQ(c->m_bSession, 0);
    EXPECT_EQ(c->m_bFloat, 1);
    // Side, index and sub-index must all match: the same side and index with sub-index 3 find
    // nothing.
    EXPECT_EQ(m.m_dockBars.FindByPosition(59420, 1, 2), b);
    EXPECT_EQ(m.m_dockBars.FindByPosition(59420, 1, 3), nullptr);
    // The document gives no menu identifier, so the test sets one to search for.
    const_cast<XeDockBar*>(c)->m_nMenuID = 700;
    EXPECT_EQ(m.m_dockBars.FindByMenuID(700), c);
}

TEST(Descriptions, OtherElementsAreSkippedAndMissingOnesReadNothing) {
    // The element is attached, but its name is not the one the reader expects. Nothing in it
    // counts, neither the bar nor the Fixed value, which would have given 1.
    Frame wrongTag(u"<Docks Fixed='1'><DockBar Id='a'/></Docks>", u"Docks", true);
    EXPECT_EQ(wrongTag.frame.m_dockBars.Count(), 0);
    EXPECT_EQ(wrongTag.frame.m_nDockFixedDefault, 0);
    // No element is attached at all, and both readers have to return quietly with the lists empty.
    CMainFrame none;
    none.ReadMDIInfo();
    none.ReadDockInfo();
    EXPECT_EQ(none.m_forms.Count(), 0);
    // A run-time description starts from the defaults.
    XeDockBar bar;
    // The default of 1000 belongs to a bar made in code; one read from a document without a
    // Version gets 0 instead.
    EXPECT_EQ(bar.m_nVersion, 1000);
    EXPECT_EQ(Text(bar.m_strName), u"KestrovaX");
    EXPECT_EQ(bar.m_nFixed, 1);
    EXPECT_EQ(bar.m_nAlign, 59419);
}

TEST(Descriptions, OpenChildEntriesBelongToTheirList) {
    XeChildList list;
    // The entries are allocated singly and handed to the list; the test deletes neither of them.
    auto* one = new XeChild;
    one->m_nCommandID = 65280;
    auto* two = new XeChild;
    two->m_nCommandID = 65281;
    // Not a real window: the entry's own address serves as a distinct value, fit only for
    // comparing and never to be followed.
    two->m_pWnd = reinterpret_cast<Xe_ChildDialog*>(two);
    list.Add(one);
    list.Add(two);
    EXPECT_EQ(list.FindById(65281), two);
    EXPECT_EQ(list.FindByWindow(reinterpret_cast<Xe_ChildDialog*>(two)), two);
    EXPECT_EQ(list.FindById(65282), nullptr);
    // Ends the entries' use, so neither pointer may be touched after this.
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
}
