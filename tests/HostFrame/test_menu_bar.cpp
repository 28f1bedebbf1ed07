// The menu bar's items: mnemonics of captions, buttons made from a menu, rows
// wrapped to a width, caption-button sizes, and finding items by neighbour, point
// and mnemonic.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/sysparams.h>

#include "XeHostFrame/XeMenus.h"

namespace {

// Items of the given widths; negative means not wrappable, 0 hidden.
void Fill(CMenuBar& bar, const std::vector<int>& widths) {
    // A zero width keeps the wrappable style 0x03 and only adds the hidden state 0x08, while -50
    // becomes style 0x01 with a width of 50. Items go straight into m_items, so the tests control
    // their widths without captions being measured.
    for (int w : widths) {
        auto* b = new CMenuButton;
        b->m_fsStyle = w < 0 ? 0x01 : 0x03;
        b->m_fsState = w == 0 ? 0x08 : 0;
        b->m_sizeHorz = SIZE{w < 0 ? -w : w, 20};
        bar.m_items.push_back(b);
    }
}

// WrapItems leaves its result in state bit 0x10, set on the last item of a row and not on the
// first of the next. This collects that bit per item, in bar order.
std::vector<bool> Wraps(const CMenuBar& bar) {
    std::vector<bool> r;
    for (const CMenuItem* i : bar.m_items)
        r.push_back((i->m_fsState & 0x10) != 0);
    return r;
}

} // namespace

// The key is the character after the first ampersand, so "a&&b" gives '&' itself. Without an
// ampersand the first letter serves, and an ampersand with nothing after it gives 0 rather than
// falling back to that letter.
TEST(MenuBarItems, MnemonicsOfCaptions) {
    const struct {
        const char16_t* caption;
        WCHAR key;
    } cases[] = {{u"&File", u'F'}, {u"De&vice", u'v'}, {u"Help", u'H'}, {u"Help&", 0},
                 {u"", 0},         {u"a&&b", u'&'},   {u"&", 0}};
    // The failure message holds just the caption's first character. For the empty caption that is
    // its terminator, so the one-character range stays valid.
    for (const auto& c : cases)
        EXPECT_EQ(CMenuButton::AccessKeyOf(c.caption), c.key) << std::string(c.caption, c.caption + 1);
    EXPECT_EQ(CMenuButton::AccessKeyOf(nullptr), 0);
}

TEST(MenuBarItems, ButtonsFromTheMenuBetweenTheChildIconAndTheCaptionButtons) {
    CMenuEx menu;
    ASSERT_TRUE(menu.CreateMenu());
    CMenuEx* file = menu.AppendPopup(0, u"&File");
    ASSERT_NE(file, nullptr);
    menu.AppendItem(0, 300, u"Device");
    menu.AppendItem(0, 301, u"Help&");
    CMenuBar bar;
    bar.SetMenu(&menu);
    // Three menu entries stand between the child icon at the front and the caption buttons at the
    // back, so the entry at menu position n is item n + 1.
    ASSERT_EQ(bar.m_items.size(), 5u);
    EXPECT_EQ(bar.m_items.front(), bar.m_pMenuIcon);
    EXPECT_EQ(bar.m_items.back(), bar.m_pMenuControl);
    EXPECT_TRUE(bar.m_pMenuIcon->m_fsState & 0x08) << "hidden until a child is maximized";
    EXPECT_TRUE(bar.m_pMenuControl->m_fsState & 0x08);
    auto* b0 = dynamic_cast<CMenuButton*>(bar.m_items[1]);
    auto* b1 = dynamic_cast<CMenuButton*>(bar.m_items[2]);
    auto* b2 = dynamic_cast<CMenuButton*>(bar.m_items[3]);
    ASSERT_TRUE(b0 && b1 && b2);
    EXPECT_EQ(b0->m_pPopup, file);
    // An entry with a popup carries no command, shown as ID -1; a plain entry is the reverse, with
    // its ID and a null popup.
    EXPECT_EQ(b0->m_nID, -1);
    EXPECT_EQ(b1->m_nID, 300);
    EXPECT_EQ(b1->m_pPopup, nullptr);
    EXPECT_EQ(b0->m_cAccessKey, u'F');
    EXPECT_EQ(b1->m_cAccessKey, u'D');
    EXPECT_EQ(b2->m_cAccessKey, 0);
    EXPECT_GT(b1->m_sizeHorz.cx, 10);
    // "Device" has no ampersand, so its first letter finds it. The result is an index into
    // m_items, where the icon takes 0 and "&File" takes 1.
    EXPECT_EQ(bar.FindMnemonic('D'), 2);
    EXPECT_EQ(bar.FindMnemonic('F'), 1);
    EXPECT_EQ(bar.FindMnemonic('H'), -1) << "a final & gives no mnemonic";
    const SIZE button = CMenuBar::CaptionButtonSize(GetSystemMetrics(SM_CYMENU), FALSE);
    // The item reserves room for three caption buttons side by side plus 3 pixels, and 2 pixels
    // more than a button in height.
    EXPECT_EQ(bar.m_pMenuControl->m_sizeHorz.cx, 3 * button.cx + 3);
    EXPECT_EQ(bar.m_pMenuControl->m_sizeHorz.cy, button.cy + 2);
    bar.SetMenu(nullptr);
    EXPECT_EQ(bar.m_items.size(), 2u) << "no menu: the icon and the caption buttons only";
}

// A row may fill the width exactly: 50 + 50 in 100 stays on one row. In 120 a third 50 would reach
// 150, so the second item gets the mark. An unwrappable first item is passed over even at 60, and
// the mark falls on the next one. In each case the row count is the number of marks plus one.
TEST(MenuBarItems, RowsWrapWhereAnItemOrTheNextWouldPassTheWidth) {
    const struct {
        const char* name;
        int width;
        std::vector<int> items;
        int rows;
        std::vector<bool> wraps;
    } cases[] = {
        {"all fit", 300, {50, 50, 50}, 1, {false, false, false}},
        {"the next would pass", 120, {50, 50, 50}, 2, {false, true, false}},
        {"each its own row", 60, {50, 50, 50}, 3, {true, true, false}},
        {"the last never wraps", 100, {50, 50, 80}, 2, {false, true, false}},
        {"an unwrappable item stays", 60, {-50, 50, 50}, 2, {false, true, false}},
        {"hidden items are narrow", 100, {0, 50, 50, 0}, 1, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        CMenuBar bar;
        bar.m_bMDIApp = FALSE;
        Fill(bar, c.items);
        EXPECT_EQ(bar.WrapItems(c.width), c.rows) << c.name;
        EXPECT_EQ(Wraps(bar), c.wraps) << c.name;
    }
}

// Neither side drops below 4 pixels: menu heights 2 and 6 both give 4 by 4, while 9 already widens
// to 5 by 4. The same height gives a larger button when dbl is set.
TEST(MenuBarItems, CaptionButtonSizes) {
    const struct {
        int menuHeight;
        BOOL dbl;
        SIZE want;
    } cases[] = {{19, FALSE, {15, 11}}, {19, TRUE, {17, 15}}, {6, FALSE, {4, 4}}, {9, FALSE, {5, 4}},
                 {2, TRUE, {4, 4}}};
    for (const auto& c : cases) {
        const SIZE s = CMenuBar::CaptionButtonSize(c.menuHeight, c.dbl);
        EXPECT_EQ(s.cx, c.want.cx) << c.menuHeight << " " << c.dbl;
        EXPECT_EQ(s.cy, c.want.cy) << c.menuHeight << " " << c.dbl;
    }
}

TEST(MenuBarItems, NeighboursSkipHiddenAndUntrackableItemsRoundTheEnds) {
    CMenuBar bar;
    bar.m_bMDIApp = FALSE;
    Fill(bar, {0, 40, 40, -40, 40}); // hidden, two buttons, one untrackable below
    // Clearing the style takes away the 0x01 bit that Fill gives its items, which leaves item 3
    // visible but not selectable.
    bar.m_items[3]->m_fsStyle = 0;
    const struct {
        int from;
        BOOL backward;
        int want;
    } cases[] = {{1, FALSE, 2}, {2, FALSE, 4}, {4, FALSE, 1}, {1, TRUE, 4}, {4, TRUE, 2}, {-1, FALSE, 1}};
    // Forward from 4 the search wraps to 0, finds it hidden and lands on 1; backward from 1 it
    // wraps to 4. Starting at -1 means no current item, so the forward search begins with item 0.
    for (const auto& c : cases)
        EXPECT_EQ(bar.GetNextItem(c.from, c.backward), c.want) << c.from << " " << c.backward;

    CMenuBar none;
    none.m_bMDIApp = FALSE;
    Fill(none, {0, 0});
    // When no item qualifies the search must end with -1 instead of circling for ever, and the
    // same holds for a bar without items.
    EXPECT_EQ(none.GetNextItem(0, FALSE), -1) << "nothing to select";
    CMenuBar empty;
    EXPECT_EQ(empty.GetNextItem(0, TRUE), -1);

    // Rectangles are set by hand, as no layout has run here. Item 3 gets a real one so that only
    // its cleared style can make the hit fail.
    bar.m_items[1]->m_rcItem = RECT{0, 0, 40, 20};
    bar.m_items[3]->m_rcItem = RECT{40, 0, 80, 20};
    EXPECT_EQ(bar.HitTest(POINT{10, 10}), 1);
    EXPECT_EQ(bar.HitTest(POINT{50, 10}), -1) << "an untrackable item is not hit";
    EXPECT_EQ(bar.HitTest(POINT{500, 10}), -1);
}

TEST(MenuBarItems, RowsAndColumnsOfPlacedItems) {
    CMenuBar bar;
    bar.m_bMDIApp = FALSE;
    Fill(bar, {50, 0, 60, 70});
    // LayoutItems relies on the marks left by WrapItems, so this must come first. The widths 50 +
    // 0 + 60 make 110, and 70 more would pass 120, so the second row starts at the last item.
    bar.WrapItems(120);
    const SIZE rows = bar.LayoutItems(TRUE);
    // The hidden item still gets a rectangle, an empty one at the running position x = 50, and
    // takes no room from its neighbours. The returned size is the widest row by the sum of the row
    // heights.
    const RECT want[] = {{0, 0, 50, 20}, {50, 0, 50, 0}, {50, 0, 110, 20}, {0, 20, 70, 40}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(EqualRect(&bar.m_items[i]->m_rcItem, &want[i])) << i;
    EXPECT_EQ(rows.cx, 110);
    EXPECT_EQ(rows.cy, 40);
    EXPECT_TRUE(bar.m_items[0]->m_fsState & 0x04) << "laid out horizontally";

    // In a column width and height change places, so a 50 by 20 item becomes 20 wide and 50 tall.
    // The row marks play no part: the items simply stack to 50 + 60 + 70 = 180.
    const SIZE column = bar.LayoutItems(FALSE);
    const RECT down[] = {{0, 0, 20, 50}, {0, 50, 0, 50}, {0, 50, 20, 110}, {0, 110, 20, 180}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(EqualRect(&bar.m_items[i]->m_rcItem, &down[i])) << i;
    EXPECT_EQ(column.cy, 180);
    EXPECT_FALSE(bar.m_items[0]->m_fsState & 0x04);
}

TEST(MenuBarItems, TrackStateMovesTheHotAndPressedMark) {
    CMenuBar bar;
    bar.m_bMDIApp = FALSE;
    Fill(bar, {40, 40});
    const struct {
        int state, index;
        int wantIndex, wantState;
        BYTE marks0, marks1;
    } steps[] = {
        {3, 0, 0, 3, 0x01, 0}, // hot under the mouse
        {2, 1, 1, 2, 0, 0x02}, // its popup open: pressed
        {1, 0, 0, 1, 0x01, 0}, // chosen from the keyboard: raised
        {0, 0, -1, 0, 0, 0},   // none
        {3, 7, -1, 0, 0, 0},   // outside the items: nothing
    };
    // Each step starts from the state the one before it left, so the marks also show that the
    // previous item was cleared. Index 7 in a bar of two ends as state 0 with index -1.
    for (const auto& s : steps) {
        // Both flags are cleared first, so that finding them set after the call proves
        // SetTrackState did it.
        bar.m_bProcessLeftArrow = bar.m_bProcessRightArrow = FALSE;
        bar.SetTrackState(s.state, s.index);
        EXPECT_EQ(bar.m_nCurIndex, s.wantIndex) << s.state << " " << s.index;
        EXPECT_EQ(bar.m_nTrackingState, s.wantState) << s.state << " " << s.index;
        EXPECT_EQ(bar.m_items[0]->m_fsState & 0x03, s.marks0) << s.state << " " << s.index;
        EXPECT_EQ(bar.m_items[1]->m_fsState & 0x03, s.marks1) << s.state << " " << s.index;
        EXPECT_TRUE(bar.m_bProcessLeftArrow && bar.m_bProcessRightArrow);
    }
    // Leaving the hot state forgets an Alt release to ignore; staying hot keeps it.
    bar.SetTrackState(3, 0);
    bar.m_bIgnoreAlt = TRUE;
    bar.SetTrackState(3, 1);
    EXPECT_TRUE(bar.m_bIgnoreAlt);
    bar.SetTrackState(0, 0);
    EXPECT_FALSE(bar.m_bIgnoreAlt);
}
