/*
 * Drives a header control with messages and simulated mouse input, and checks its item geometry,
 * the notifications it sends its parent and its painted pixels. A test builds its control through
 * Header(), which stores the handle that the parent's handler filters WM_NOTIFY by; what passes is
 * appended to heard, which tests clear between steps to look at one action at a time. Setting
 * refuse makes the parent answer non-zero to that one code, which is how vetoes are tried.
 */
#include "ctl_test_util.h"

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

struct HeaderTest : ControlTest {
    // Keeps by value what the tests compare, since the NMHEADERW and the item it points to belong
    // to the sender. The equality lets a whole sequence be checked in one vector comparison, order
    // included.
    struct Heard {
        UINT code;
        int item;
        int width; // of the item's HDITEMW when it came with one, else -1
        bool operator==(const Heard& o) const { return code == o.code && item == o.item && width == o.width; }
    };
    std::vector<Heard> heard;
    UINT refuse = 0; // the code answered non-zero
    // Null until Make returns in the first Header() call, so notifications sent while that control
    // is being created do not match and are not recorded.
    HWND header = nullptr;

    void SetUp() override {
        ControlTest::SetUp();
        uitest::SetHandler(top, [this](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
            // The message is tested first because l can be read as an NMHDR only once it is known
            // to be WM_NOTIFY.
            if (msg != WM_NOTIFY || ((NMHDR*)l)->hwndFrom != header) return false;
            const auto* nm = (const NMHEADERW*)l;
            // pitem may be null, and its cxy means something only with HDI_WIDTH in the mask, so
            // both are tested before the width is read.
            heard.push_back({nm->hdr.code, nm->iItem, nm->pitem && (nm->pitem->mask & HDI_WIDTH) ? nm->pitem->cxy : -1});
            *r = nm->hdr.code == refuse;
            return true;
        });
    }
    // Inserts the items left to right with i equal to the current count, so an item lands at the
    // end and the message answers i. Clearing heard last leaves a test with nothing but what its
    // own steps cause.
    HWND Header(DWORD style, std::initializer_list<std::pair<const char16_t*, int>> items) {
        header = Make(WC_HEADERW, style | WS_VISIBLE, 10, 10, 200, 22);
        int i = 0;
        for (const auto& [text, width] : items) {
            HDITEMW it{};
            it.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
            it.pszText = const_cast<LPWSTR>(text);
            it.cxy = width;
            it.fmt = HDF_LEFT | HDF_STRING;
            EXPECT_EQ(i, SendMessageW(header, HDM_INSERTITEMW, (WPARAM)i, (LPARAM)&it));
            ++i;
        }
        heard.clear();
        return header;
    }
    RECT ItemRect(int i) {
        RECT r{};
        EXPECT_TRUE(SendMessageW(header, HDM_GETITEMRECT, (WPARAM)i, (LPARAM)&r));
        return r;
    }
    int Width(int i) {
        HDITEMW it{};
        it.mask = HDI_WIDTH;
        SendMessageW(header, HDM_GETITEMW, (WPARAM)i, (LPARAM)&it);
        return it.cxy;
    }
};

// The code is printed signed because the HDN_ values are small negative numbers held in a UINT.
// The operator stays in the namespace around HeaderTest so that the test library finds it by
// argument-dependent lookup.
std::ostream& operator<<(std::ostream& o, const HeaderTest::Heard& h) {
    return o << (int)h.code << " item " << h.item << " width " << h.width;
}

TEST_F(HeaderTest, ItemsLayoutAndHitTests) {
    HWND h = Header(HDS_BUTTONS, {{u"Name", 60}, {u"Size", 40}, {u"Kind", 50}});
    EXPECT_EQ(3, SendMessageW(h, HDM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ((RECT{0, 0, 60, 22}), ItemRect(0));
    // An item starts where the one before it ends: 60 + 40 gives the right edge 100, and "Kind"
    // then runs from 100 to 150.
    EXPECT_EQ((RECT{60, 0, 100, 22}), ItemRect(1));
    // HDM_LAYOUT: the font's line (16) plus 6, at the rectangle's top.
    RECT area{5, 7, 305, 100};
    WINDOWPOS pos{};
    HDLAYOUT layout{&area, &pos};
    EXPECT_TRUE(SendMessageW(h, HDM_LAYOUT, 0, (LPARAM)&layout));
    EXPECT_EQ(5, pos.x);
    EXPECT_EQ(7, pos.y);
    EXPECT_EQ(300, pos.cx);
    EXPECT_EQ(22, pos.cy);
    // The header takes its 22 pixels off the top of the area, 7 + 22 = 29, and leaves the rest to
    // the parent's content.
    EXPECT_EQ(29, area.top);

    // The dividers are at 60, 100 and 150. A divider's zone reaches further to the left than to
    // the right: 56 to 62 belong to the one at 60, while 55 is still item 0 and 63 already item 1.
    // Past 150 there is no item, hence -1.
    const struct {
        int x;
        int item;
        UINT flags;
    } hits[] = {
        {10, 0, HHT_ONHEADER},   {55, 0, HHT_ONHEADER},  {56, 0, HHT_ONDIVIDER}, {62, 0, HHT_ONDIVIDER},
        {63, 1, HHT_ONHEADER},   {99, 1, HHT_ONDIVIDER}, {148, 2, HHT_ONDIVIDER}, {160, -1, HHT_NOWHERE},
        {-3, -1, HHT_TOLEFT},
    };
    for (const auto& c : hits) {
        HDHITTESTINFO info{{c.x, 5}, 0, 0};
        EXPECT_EQ(c.item, SendMessageW(h, HDM_HITTEST, 0, (LPARAM)&info)) << c.x;
        EXPECT_EQ(c.flags, info.flags) << c.x;
    }

    // Inserting in the middle moves the later items; an order moves them on screen.
    HDITEMW mid{};
    mid.mask = HDI_WIDTH | HDI_TEXT | HDI_LPARAM;
    mid.cxy = 10;
    mid.pszText = const_cast<LPWSTR>(u"Mid");
    mid.lParam = 77;
    EXPECT_EQ(1, SendMessageW(h, HDM_INSERTITEMW, 1, (LPARAM)&mid));
    // "Mid" takes 60 to 70, so "Size" becomes item 2 and shifts right by 10.
    EXPECT_EQ((RECT{70, 0, 110, 22}), ItemRect(2));
    // The array gives the item index for each screen position. Item 3 ("Kind", 50 wide) goes first
    // and so covers 0 to 50, although its index stays 3.
    int order[4] = {3, 0, 1, 2};
    EXPECT_TRUE(SendMessageW(h, HDM_SETORDERARRAY, 4, (LPARAM)order));
    EXPECT_EQ((RECT{0, 0, 50, 22}), ItemRect(3));
    EXPECT_EQ(3, SendMessageW(h, HDM_ORDERTOINDEX, 0, 0));
    // Item 0 appears twice and item 3 not at all, so this is no permutation and must be refused.
    int bad[4] = {0, 0, 1, 2};
    EXPECT_FALSE(SendMessageW(h, HDM_SETORDERARRAY, 4, (LPARAM)bad));
    // Room for two characters and the terminator, so "Mid" comes back cut to "Mi".
    WCHAR text[3] = {};
    HDITEMW got{};
    got.mask = HDI_TEXT | HDI_LPARAM | HDI_ORDER;
    got.pszText = text;
    got.cchTextMax = 3;
    EXPECT_TRUE(SendMessageW(h, HDM_GETITEMW, 1, (LPARAM)&got));
    EXPECT_EQ(std::u16string(u"Mi"), text);
    EXPECT_EQ(77, got.lParam);
    // Item 1 stands third in {3, 0, 1, 2}, which is position 2.
    EXPECT_EQ(2, got.iOrder);
    EXPECT_TRUE(SendMessageW(h, HDM_DELETEITEM, 1, 0));
    EXPECT_FALSE(SendMessageW(h, HDM_DELETEITEM, 9, 0));
    EXPECT_EQ(3, SendMessageW(h, HDM_GETITEMCOUNT, 0, 0));
}

TEST_F(HeaderTest, ClicksAndDividerDragsAreAskedAndTold) {
    HWND h = Header(HDS_BUTTONS, {{u"Name", 60}, {u"Size", 40}});
    Click(h, 20, 10);
    EXPECT_EQ(heard, (std::vector<Heard>{{HDN_ITEMCLICKW, 0, -1}}));
    heard.clear();
    // A press released off the item is no click.
    Press(h, 70, 10);
    Release(h, 150, 10);
    EXPECT_TRUE(heard.empty());

    // Dragging the first divider from 60 to 80 (a while after the last press, which
    // would make a double click).
    xeport::ClockAdvance(1000);
    // The press is one pixel left of the divider at 60, and that offset is kept for the whole
    // drag: the mouse at 70 means width 71, at 79 it means 80.
    Press(h, 59, 10);
    MoveTo(h, 70, 10);
    MoveTo(h, 79, 10);
    Release(h, 79, 10);
    EXPECT_EQ(80, Width(0));
    // The begin still carries the old width. The final width is then put to the parent as an
    // ordinary item change, so a drag can be refused at its start or at its end.
    EXPECT_EQ(heard, (std::vector<Heard>{{HDN_BEGINTRACKW, 0, 60},
                                         {HDN_TRACKW, 0, 71},
                                         {HDN_TRACKW, 0, 80},
                                         {HDN_ENDTRACKW, 0, 80},
                                         {HDN_ITEMCHANGINGW, 0, 80},
                                         {HDN_ITEMCHANGEDW, 0, 80}}));
    // Refusals: the track, then the change.
    for (UINT code : {HDN_BEGINTRACKW, HDN_ITEMCHANGINGW}) {
        SCOPED_TRACE(code);
        refuse = code;
        heard.clear();
        xeport::ClockAdvance(1000);
        // The divider is at 80 now. The refused code must be the last one heard: no tracking
        // follows a refused begin, and no HDN_ITEMCHANGEDW follows a refused change.
        Press(h, 79, 10);
        MoveTo(h, 100, 10);
        Release(h, 100, 10);
        EXPECT_EQ(80, Width(0));
        EXPECT_EQ(heard.back().code, code);
    }
    // The loop leaves HDN_ITEMCHANGINGW refused, which would also block the HDM_SETITEMW below.
    refuse = 0;
    // HDM_SETITEMW asks and tells too.
    heard.clear();
    HDITEMW w{};
    w.mask = HDI_WIDTH;
    w.cxy = 30;
    EXPECT_TRUE(SendMessageW(h, HDM_SETITEMW, 1, (LPARAM)&w));
    EXPECT_EQ(heard, (std::vector<Heard>{{HDN_ITEMCHANGINGW, 1, 30}, {HDN_ITEMCHANGEDW, 1, 30}}));
    // Without HDS_BUTTONS no clicks are told; a double click on a divider is.
    DestroyWindow(h);
    h = Header(0, {{u"Name", 60}});
    Click(h, 20, 10);
    EXPECT_TRUE(heard.empty());
    // The first press and release only prepare the double click; what they cause is cleared, so
    // that the second press, 10 ms later at the same spot, is judged alone.
    Press(h, 60, 10);
    Release(h, 60, 10);
    xeport::ClockAdvance(10);
    heard.clear();
    Press(h, 60, 10);
    EXPECT_EQ(heard, (std::vector<Heard>{{HDN_DIVIDERDBLCLICKW, 0, -1}}));
    Release(h, 60, 10);
}

TEST_F(HeaderTest, PaintsTheRuleRectangles) {
    const int w = 200, hgt = 22;
    HWND h = Header(0, {{u"Name", 60}, {u"Size", 50}});
    // With HDI_FORMAT alone in the mask, the item keeps its text and its width of 50.
    HDITEMW right{};
    right.mask = HDI_FORMAT;
    right.fmt = HDF_RIGHT | HDF_STRING;
    SendMessageW(h, HDM_SETITEMW, 1, (LPARAM)&right);
    const auto want = ctltest::Drawn(w, hgt, [&](HDC dc) {
        RECT all{0, 0, w, hgt};
        FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        const UINT f = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
        // The titles are inset by 6 on both sides (6 to 54 within 0 to 60), and the strip after
        // the last item, from 110 on, gets a raised edge of its own.
        RECT a{0, 0, 60, hgt}, ta{6, 0, 54, hgt}, b{60, 0, 110, hgt}, tb{66, 0, 104, hgt}, rest{110, 0, w, hgt};
        DrawTextW(dc, u"Name", -1, &ta, f | DT_LEFT);
        DrawEdge(dc, &a, EDGE_RAISED, BF_RECT);
        DrawTextW(dc, u"Size", -1, &tb, f | DT_RIGHT);
        DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(h), want, w));

    // An owner-drawn title is the parent's, inside the item, before its edge.
    std::vector<DRAWITEMSTRUCT> draws;
    uitest::SetHandler(top, [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
        if (msg != WM_DRAWITEM) return false;
        draws.push_back(*(const DRAWITEMSTRUCT*)l);
        *r = TRUE;
        return true;
    });
    HDITEMW owner{};
    owner.mask = HDI_FORMAT | HDI_LPARAM;
    owner.fmt = HDF_OWNERDRAW;
    owner.lParam = 5;
    SendMessageW(h, HDM_SETITEMW, 0, (LPARAM)&owner);
    // Called only to make the control paint; the pixels are not looked at.
    Pixels(h);
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ((UINT)ODT_HEADER, draws[0].CtlType);
    EXPECT_EQ(0u, draws[0].itemID);
    // The parent gets the full item rectangle, without the 6-pixel inset that text titles have.
    EXPECT_EQ((RECT{0, 0, 60, hgt}), draws[0].rcItem);
    EXPECT_EQ(5u, draws[0].itemData);
    EXPECT_EQ(h, draws[0].hwndItem);
}

} // namespace
