// The menu model over element objects of real documents: numbering of the command
// entries, separators, enabling, the owner-drawn menus it builds, the window menu,
// and what a hostile nesting gets.
#include <string>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/XeAxDom.h"
#include "XeHostFrame/XeMenus.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// The string's pointer may be null; it becomes an empty text here, so callers can compare without
// a check of their own.
std::u16string Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? p : u"";
}

// The element object over a document's top element named tag.
struct MenuDoc {
    // The checks here do not stop the test, because gtest's fatal assertions cannot be used in a
    // constructor.
    explicit MenuDoc(const std::u16string& xml, const char16_t* tag = u"Menu") {
        EXPECT_TRUE(doc.LoadXML(Xe_WString(xml.c_str())));
        const Xe_DOMElement* e = doc.GetItem(tag, 0);
        EXPECT_NE(e, nullptr);
        // TRUE hands the reference to the driver, which releases it when it goes.
        element.AttachDispatch(CXeAxDom::Create(e)->GetDispatch(), TRUE);
    }
    LPDISPATCH Dispatch() const { return element.m_lpDispatch; }
    // Declared before the element driver and so destroyed after it: the element object stands on a
    // node of this document.
    Xe_XmlDOM doc;
    CXeAxDomDriver element;
};

// The record of an entry of a built menu.
CMenuExData* Entry(HMENU menu, int position) {
    // The owner-drawn menus keep a pointer to each entry's record in the item data. The TRUE below
    // asks by position, since separators and popups have no command id to ask by. A position past
    // the end gives null.
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_DATA;
    if (!GetMenuItemInfoW(menu, (UINT)position, TRUE, &mi)) return nullptr;
    return reinterpret_cast<CMenuExData*>(mi.dwItemData);
}

// Two popups holding four commands and one separator, seven entries in all, so numbers that count
// commands differ from numbers that count entries.
constexpr const char16_t* kFileEdit =
    u"<Menu>"
    u"<Item Text='&amp;File'><Item Text='New' url='new()'/><Item Text='Open' url='open()'/>"
    u"<Item Text='-'/><Item Text='Exit' url='exit()'/></Item>"
    u"<Item Text='&amp;Edit'><Item Text='Undo' url='undo()'/></Item>"
    u"</Menu>";

} // namespace

TEST(MenuModel, CommandsAreNumberedFrom257InDocumentOrder) {
    MenuDoc d(kFileEdit);
    Xe_MenuHandler h;
    Xe_Menu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    EXPECT_EQ(h.LoadMenu(menu, d.Dispatch()), 1);

    // Popups and separators take no number. The walk meets File, New 257, Open 258, the separator,
    // Exit 259, Edit, Undo 260, so the position in the list is always the id less 257.
    struct Want {
        int id;
        const char16_t* url;
    } want[] = {{257, u"new()"}, {258, u"open()"}, {259, u"exit()"}, {260, u"undo()"}};
    ASSERT_EQ(h.m_items.Count(), 4);
    for (int p = 0; p < 4; ++p) {
        auto* item = static_cast<Xe_MenuItem*>(h.m_items.GetItem(p));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_nID, want[p].id) << p;
        EXPECT_EQ(Text(h.GetItemURL(p)), want[p].url) << p;
        EXPECT_TRUE(h.IsItemEnabled(p)) << p;
    }

    // The menu itself: two owner-drawn popups, the separator without an id.
    HMENU root = menu.GetHandle();
    ASSERT_EQ(GetMenuItemCount(root), 2);
    HMENU file = menu.GetSubMenuHandle(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Text(Entry(root, 0)->m_strText), u"&File");
    // A popup entry has no command id; as with AppendMenu, its id field carries the handle of the
    // sub-menu.
    EXPECT_EQ(Entry(root, 0)->m_nID, (UINT_PTR)file);
    ASSERT_EQ(GetMenuItemCount(file), 4);
    // The separator answers 0 and uses up no number, so Exit follows Open directly.
    const UINT ids[] = {257, 258, 0, 259};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(GetMenuItemID(file, p), ids[p]) << p;
        EXPECT_TRUE(GetMenuState(file, (UINT)p, MF_BYPOSITION) & MF_OWNERDRAW) << p;
    }
    EXPECT_TRUE(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(Text(Entry(file, 3)->m_strText), u"Exit");
    EXPECT_EQ(GetMenuItemID(menu.GetSubMenuHandle(1), 0), 260u);
    EXPECT_EQ(h.m_menus.Count(), 2) << "one wrapper per popup entry";

    // Past the list: nothing to run, and disabled.
    for (int p : {-1, 4, 1000}) {
        EXPECT_EQ(Text(h.GetItemURL(p)), u"") << p;
        EXPECT_FALSE(h.IsItemEnabled(p)) << p;
    }

    // A new build after Clear numbers from 257 again; without a menu the same
    // entries are numbered and nothing is made.
    h.Clear();
    EXPECT_EQ(h.m_items.Count(), 0);
    EXPECT_EQ(h.m_menus.Count(), 0);
    // The counter is passed by reference through the levels and counts commands: the id is 257
    // plus its value, so four commands leave it at 4.
    int counter = 0;
    EXPECT_EQ(h.BuildMenu(nullptr, d.element, counter), 1);
    EXPECT_EQ(counter, 4);
    ASSERT_EQ(h.m_items.Count(), 4);
    EXPECT_EQ(static_cast<Xe_MenuItem*>(h.m_items.GetItem(0))->m_nID, 257);
    EXPECT_EQ(h.m_menus.Count(), 0);
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_EQ(menu.GetHandle(), nullptr);
}

TEST(MenuModel, LevelsStopAtTheFirstOtherTagAndSeparatorsGetNoId) {
    // Entries counts what stands in the root menu, commands what was numbered at any depth. In the
    // last case the root has p and c. Inside p the walk stops at Sep, so b is dropped, but the
    // root goes on to c: two entries, and the two commands a and c. The third case shows that the
    // tag's letter case does not matter.
    struct Case {
        const char16_t* xml;
        int entries;   // of the root menu
        int commands;  // numbered
    } cases[] = {
        {u"<Menu/>", 0, 0},
        {u"<Menu><Other Text='a'/><Item Text='b'/></Menu>", 0, 0},
        {u"<Menu><item Text='a'/><ITEM Text='b'/></Menu>", 2, 2},
        {u"<Menu><Item Text='a'/><Other/><Item Text='b'/></Menu>", 1, 1},
        {u"<Menu><Item Text=''/><Item/><Item Text='-'/><Item Text='x'/></Menu>", 4, 1},
        // A popup's children stop at their own first other tag only.
        {u"<Menu><Item Text='p'><Item Text='a'/><Sep/><Item Text='b'/></Item>"
         u"<Item Text='c'/></Menu>",
         2, 2},
    };
    for (const Case& c : cases) {
        MenuDoc d(c.xml);
        Xe_MenuHandler h;
        Xe_Menu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        // Even an empty menu, or one that stops at its first child, answers 1: stopping at another
        // tag is no failure.
        EXPECT_EQ(h.LoadMenu(menu, d.Dispatch()), 1);
        EXPECT_EQ(GetMenuItemCount(menu.GetHandle()), c.entries);
        EXPECT_EQ(h.m_items.Count(), c.commands);
    }
    // Empty and "-" texts are both separators.
    MenuDoc d(u"<Menu><Item Text=''/><Item Text='-'/></Menu>");
    Xe_MenuHandler h;
    Xe_Menu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    h.LoadMenu(menu, d.Dispatch());
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(GetMenuState(menu.GetHandle(), (UINT)p, MF_BYPOSITION) & MF_SEPARATOR) << p;
        EXPECT_EQ(GetMenuItemID(menu.GetHandle(), p), 0u);
    }
}

TEST(MenuModel, EnableDisablesPopupsOnFalseOrZeroAndCommandsOnlyOnFalse) {
    // The two kinds differ at "0": it disables a popup but not a command. The word false disables
    // both in any letter case, and other texts, the empty one too, leave both enabled.
    struct Case {
        const char16_t* value;
        bool commandEnabled, popupEnabled;
    } cases[] = {
        {u"0", true, false},    {u"FaLsE", false, false}, {u"FALSE", false, false},
        {u"false", false, false}, {u"no", true, true},    {u"1", true, true},
        {u"", true, true},
    };
    for (const Case& c : cases) {
        const std::u16string v(c.value);
        MenuDoc d(u"<Menu><Item Text='cmd' Enable='" + v + u"'/><Item Text='pop' Enable='" + v +
                  u"'><Item Text='in'/></Item></Menu>");
        Xe_MenuHandler h;
        Xe_Menu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        ASSERT_EQ(h.LoadMenu(menu, d.Dispatch()), 1);
        // A narrow copy for the failure messages; the values are plain ASCII, so cutting each unit
        // to a char loses nothing.
        const std::string label(v.begin(), v.end());
        EXPECT_EQ(h.IsItemEnabled(0) != 0, c.commandEnabled) << label;
        // Number 1 is the command inside the popup. It is listed and enabled even when its popup
        // is disabled, because the state is not handed down.
        EXPECT_TRUE(h.IsItemEnabled(1)) << label << ": the entry inside the popup";
        // For a popup GetMenuState puts the number of entries in the high byte and the flags in
        // the low byte, so MF_DISABLED can still be tested.
        const UINT popup = GetMenuState(menu.GetHandle(), 1, MF_BYPOSITION);
        EXPECT_EQ((popup & MF_DISABLED) == 0, c.popupEnabled) << label;
        // A command's "Enable" is read on every update, never baked into the menu.
        EXPECT_EQ(GetMenuState(menu.GetHandle(), 0, MF_BYPOSITION) & MF_DISABLED, 0u) << label;
    }
}

TEST(MenuModel, TheKeptElementIsUsedWhenNoneIsGivenAndWithoutEitherNothingIsBuilt) {
    Xe_MenuHandler h;
    Xe_Menu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // Neither an argument nor a kept element: the answer is 0 and the menu is left untouched.
    EXPECT_EQ(h.LoadMenu(menu, nullptr), 0);
    EXPECT_EQ(GetMenuItemCount(menu.GetHandle()), 0);

    {
        MenuDoc d(kFileEdit);
        h.SetMenuElement(d.Dispatch());
    } // the handler's own reference keeps the element object
    EXPECT_EQ(h.LoadMenu(menu, nullptr), 1);
    EXPECT_EQ(GetMenuItemCount(menu.GetHandle()), 2);
    EXPECT_EQ(h.m_items.Count(), 4);
}

TEST(MenuModel, WindowMenuHoldsTheThreeArrangeCommands) {
    Xe_MenuHandler h;
    Xe_Menu menu;
    ASSERT_TRUE(menu.CreateMenu(nullptr));
    Xe_Menu* window = h.AppendWindowMenu(menu);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(h.m_menus.Count(), 1);
    EXPECT_EQ(window->GetHandle(), menu.GetSubMenuHandle(0));
    EXPECT_EQ(Text(Entry(menu.GetHandle(), 0)->m_strText), u"Window(&W)");
    // These are MFC's own ids for cascading and for tiling horizontally and vertically,
    // ID_WINDOW_CASCADE and the two ID_WINDOW_TILE ones.
    const struct {
        UINT id;
        const char16_t* text;
    } want[] = {{57650, u"Cascade(&C)"}, {57651, u"Horizontal Array(&T)"}, {57652, u"Vertical Array(&V)"}};
    ASSERT_EQ(GetMenuItemCount(window->GetHandle()), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(GetMenuItemID(window->GetHandle(), p), want[p].id);
        EXPECT_EQ(Text(Entry(window->GetHandle(), p)->m_strText), want[p].text);
    }
    // A wrapper without a menu handle has nothing to append to: the answer is null, and no wrapper
    // is left behind in the list.
    Xe_Menu none;
    EXPECT_EQ(h.AppendWindowMenu(none), nullptr);
    EXPECT_EQ(h.m_menus.Count(), 1);
}

// Each popup level is one descent: an element nested ten thousand deep builds the
// first 64 levels and leaves the rest unnumbered.
TEST(MenuModel, DeepNestingBuildsOnlyTheFirstLevels) {
    // Each popup holds the command c first and the next popup second, so every level that gets
    // built adds exactly one number.
    constexpr int kLevels = 10000;
    std::u16string xml = u"<Menu>";
    for (int i = 0; i < kLevels; ++i)
        xml += u"<Item Text='p'><Item Text='c'/>";
    for (int i = 0; i < kLevels; ++i)
        xml += u"</Item>";
    xml += u"</Menu>";
    MenuDoc d(xml);
    Xe_MenuHandler h;
    Xe_Menu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    EXPECT_EQ(h.LoadMenu(menu, d.Dispatch()), 0) << "the deepest level answers as a failed popup";
    // The root counts as the first level. Further down the next popup is at position 1, behind c,
    // while in the root it is at 0.
    int levels = 1;
    for (HMENU m = menu.GetSubMenuHandle(0); m; m = GetSubMenu(m, 1))
        ++levels;
    EXPECT_EQ(levels, Xe_MenuHandler::kDefaultMaxDepth);
    // One less than the limit, because the root level has no command of its own: 64 levels give 63
    // commands and 63 popup wrappers.
    EXPECT_EQ(h.m_items.Count(), Xe_MenuHandler::kDefaultMaxDepth - 1);
    EXPECT_EQ(h.m_menus.Count(), Xe_MenuHandler::kDefaultMaxDepth - 1);

    // The limit is the handler's: a smaller one stops sooner, numbering alike.
    Xe_MenuHandler shallow;
    // With a limit of 3 there are the root and two popups, each popup with its one c, so the
    // counter ends at 2.
    shallow.m_nMaxDepth = 3;
    int counter = 0;
    EXPECT_EQ(shallow.BuildMenu(nullptr, d.element, counter), 0);
    EXPECT_EQ(counter, 2);
}

TEST(MenuModel, WrappersOwnOnlyWhatTheyMade) {
    Xe_Menu outer;
    ASSERT_TRUE(outer.CreatePopupMenu());
    Xe_Menu* sub = outer.AppendSubMenu(MF_POPUP, u"sub");
    ASSERT_NE(sub, nullptr);
    // Not the owner: Windows destroys a sub-menu together with the menu it hangs in, so a wrapper
    // that destroyed it too would do so twice.
    EXPECT_EQ(sub->m_bOwner, 0);
    HMENU subHandle = sub->GetHandle();
    delete sub; // the wrapper only: the sub-menu is its root menu's
    EXPECT_TRUE(IsMenu(subHandle));

    CMenuEx other;
    ASSERT_TRUE(other.CreatePopupMenu());
    Xe_Menu w;
    // Attach answers with the menu held before, but only if the wrapper did not own it. The first
    // call replaces the empty state, the second finds the menu that the first one put in.
    EXPECT_EQ(w.Attach(&other), nullptr) << "an owned empty wrapper answers null";
    EXPECT_EQ(w.Attach(&other), &other) << "the unowned menu wrapped before";
    EXPECT_EQ(w.AppendItem(0, 300, u"x"), TRUE);
    // The answer is the state before the call, as with CheckMenuItem, so the new state is read
    // back separately.
    EXPECT_EQ(w.CheckItem(300, MF_CHECKED), (DWORD)MF_UNCHECKED);
    EXPECT_TRUE(GetMenuState(other.m_hMenu, 300, MF_BYCOMMAND) & MF_CHECKED);

    // An entry with id 0 is a separator whatever it was given.
    ASSERT_TRUE(other.AppendItem(MF_POPUP, 0, u"text"));
    // The popup flag and the text given are dropped, so an entry with id 0 cannot end up as a
    // popup without a sub-menu.
    EXPECT_EQ(other.m_items.back()->m_nFlags, (UINT)(MF_SEPARATOR | MF_OWNERDRAW));
    EXPECT_TRUE(GetMenuState(other.m_hMenu, 1, MF_BYPOSITION) & MF_SEPARATOR);

    // Destroying the root takes the sub-menu with it, though its wrapper was deleted long before.
    EXPECT_TRUE(outer.DestroyMenu());
    EXPECT_FALSE(IsMenu(subHandle));
    // Without a handle the calls fail with FALSE or null and need no check by the caller first.
    Xe_Menu empty;
    EXPECT_FALSE(empty.DestroyMenu());
    EXPECT_EQ(empty.AppendItem(0, 1, u"x"), FALSE);
    EXPECT_EQ(empty.AppendSubMenu(0, u"x"), nullptr);
    EXPECT_EQ(empty.GetSubMenuHandle(0), nullptr);
}
