/*
 * Drives a list view control with messages, clicks and keys, and compares its answers,
 * notifications, rectangles and pixels with expected values. The fixture's handler on the parent
 * window turns the notifications of the control under test into entries in heard, and for some of
 * them the mouse point goes into points. The helpers send to the window kept in list, so List has
 * to run before them. A test empties heard right before the step it judges, since the setup of
 * rows and states fills it too.
 */
#include "ctl_test_util.h"

#include <cstring>

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

// With the fixed font a line is 16 high and a character 8 wide.
struct ListViewTest : ControlTest {
    // One notification, cut down to what the tests compare. For LVN_KEYDOWN the item field holds
    // the virtual key, and a code whose data is not read is stored with item -1 and sub 0.
    struct Heard {
        UINT code;
        int item;
        int sub;
        bool operator==(const Heard& o) const { return code == o.code && item == o.item && sub == o.sub; }
    };
    std::vector<Heard> heard;
    // Key presses and the codes of the default case add nothing here, so an index into points does
    // not match one into heard. The tests only look at the last entry.
    std::vector<POINT> points; // ptAction of the NMLISTVIEW and NMITEMACTIVATE heard
    // Becomes the answer to LVN_ITEMCHANGING: while true, the list has to leave the item as it is.
    bool refuseChange = false;
    // Set only once Make has returned, so the handler passes over what a new control sends during
    // its creation.
    HWND list = nullptr;
    // There is one slot and TearDown destroys just that handle, so a test calls Pictures at most
    // once.
    HIMAGELIST images = nullptr;

    void SetUp() override {
        ControlTest::SetUp();
        uitest::SetHandler(top, [this](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
            if (msg != WM_NOTIFY || ((NMHDR*)l)->hwndFrom != list) return false;
            const auto* nm = (const NMHDR*)l;
            // Custom drawing is kept out of heard, so a repaint between two steps adds no entries
            // to an exact comparison. The custom drawing test sets a handler of its own.
            if (nm->code == NM_CUSTOMDRAW) return false;
            *r = 0;
            // The code decides which structure lies behind the LPARAM, so each group casts to its
            // own type. An unlisted code must go to the default case, which reads nothing beyond
            // the header.
            switch (nm->code) {
            case LVN_ITEMCHANGING:
            case LVN_ITEMCHANGED:
            case LVN_INSERTITEM:
            case LVN_DELETEITEM:
            case LVN_DELETEALLITEMS:
            case LVN_COLUMNCLICK:
            case LVN_BEGINDRAG: {
                const auto* lv = (const NMLISTVIEW*)l;
                heard.push_back({nm->code, lv->iItem, lv->iSubItem});
                points.push_back(lv->ptAction);
                if (nm->code == LVN_ITEMCHANGING) *r = refuseChange;
                break;
            }
            case NM_CLICK:
            case NM_DBLCLK:
            case LVN_ITEMACTIVATE: {
                // A click that meets no item arrives with iItem -1 and is recorded like that.
                const auto* a = (const NMITEMACTIVATE*)l;
                heard.push_back({nm->code, a->iItem, a->iSubItem});
                points.push_back(a->ptAction);
                break;
            }
            case LVN_KEYDOWN:
                heard.push_back({nm->code, ((const NMLVKEYDOWN*)l)->wVKey, 0});
                break;
            // NM_RETURN ends here, which is why the key test expects it with item -1.
            default:
                heard.push_back({nm->code, -1, 0});
            }
            return true;
        });
    }
    void TearDown() override {
        // The list is made with LVS_SHAREIMAGELISTS and so does not destroy its pictures; this is
        // the call that frees them.
        if (images) ImageList_Destroy(images);
        ControlTest::TearDown();
    }
    // Creates the control under test and points list at it. The added LVS_SHAREIMAGELISTS leaves
    // the ownership of image lists with the fixture. heard starts empty afterwards, while points
    // keeps what it had.
    HWND List(DWORD style, int w = 200, int h = 150) {
        list = Make(WC_LISTVIEWW, style | WS_VISIBLE | LVS_SHAREIMAGELISTS, 10, 10, w, h, 4);
        heard.clear();
        return list;
    }
    // Answers the index the item got, or -1 when refused. LVIF_IMAGE is set only for a real
    // picture, so without one the control has to supply I_IMAGENONE by itself.
    int Insert(int at, const char16_t* text, LPARAM param, int image = I_IMAGENONE) {
        LVITEMW it{};
        it.mask = LVIF_TEXT | LVIF_PARAM | (image != I_IMAGENONE ? LVIF_IMAGE : 0);
        it.iItem = at;
        it.pszText = const_cast<LPWSTR>(text);
        it.lParam = param;
        it.iImage = image;
        return (int)SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&it);
    }
    void Column(int at, const char16_t* text, int width) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.pszText = const_cast<LPWSTR>(text);
        c.cx = width;
        SendMessageW(list, LVM_INSERTCOLUMNW, (WPARAM)at, (LPARAM)&c);
    }
    // The item's index travels in the WPARAM, so iItem stays 0 in the structure; only the sub-item
    // and the text are read from it.
    void SubText(int item, int sub, const char16_t* text) {
        LVITEMW it{};
        it.iSubItem = sub;
        it.pszText = const_cast<LPWSTR>(text);
        SendMessageW(list, LVM_SETITEMTEXTW, (WPARAM)item, (LPARAM)&it);
    }
    // Reads at most 63 characters and the terminator. The buffer starts zeroed, so a call that
    // writes nothing gives an empty text instead of stray memory.
    std::u16string Text(int item, int sub = 0) {
        WCHAR b[64] = {};
        LVITEMW it{};
        it.iSubItem = sub;
        it.pszText = b;
        it.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, (WPARAM)item, (LPARAM)&it);
        return b;
    }
    // LVM_GETITEMRECT takes the wanted part (LVIR_ICON, LVIR_LABEL, LVIR_BOUNDS) from the left
    // field and then overwrites the rectangle with the answer, so the code has to go in first.
    RECT Rect(int item, int code) {
        RECT r{code, 0, 0, 0};
        EXPECT_TRUE(SendMessageW(list, LVM_GETITEMRECT, (WPARAM)item, (LPARAM)&r));
        return r;
    }
    // This message takes a pointer to a POINT, so the coordinates are not squeezed into 16 bits
    // each.
    void Place(int item, int x, int y) {
        POINT p{x, y};
        SendMessageW(list, LVM_SETITEMPOSITION32, (WPARAM)item, (LPARAM)&p);
    }
    // Asks for these two bits alone, so a test can compare the answer for equality without other
    // state bits getting in.
    UINT State(int item) { return (UINT)SendMessageW(list, LVM_GETITEMSTATE, (WPARAM)item, LVIS_SELECTED | LVIS_FOCUSED); }
    // Only bits set in mask change: state 0 with mask LVIS_SELECTED deselects and leaves the focus
    // alone. An item of -1 addresses every item.
    void SetState(int item, UINT state, UINT mask) {
        LVITEMW it{};
        it.state = state;
        it.stateMask = mask;
        SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)item, (LPARAM)&it);
    }
    // A list of solid pictures of one size, one per colour.
    HIMAGELIST Pictures(int size, std::initializer_list<COLORREF> colours) {
        images = ctltest::SolidPictures(size, size, ILC_COLORDDB | ILC_MASK, colours);
        return images;
    }
    // For checks where the order of the codes matters but not the items they name.
    std::vector<UINT> Codes() const {
        std::vector<UINT> out;
        for (const Heard& h : heard) out.push_back(h.code);
        return out;
    }
};

// GoogleTest prints a differing Heard through this. The cast to int shows the notification codes
// as the small negative numbers they are defined as, rather than as huge unsigned ones.
std::ostream& operator<<(std::ostream& o, const ListViewTest::Heard& h) {
    return o << (int)h.code << " item " << h.item << " sub " << h.sub;
}

TEST_F(ListViewTest, ItemsSubItemsStatesAndTheirNotifications) {
    List(LVS_REPORT);
    Column(0, u"Name", 80);
    Column(1, u"Note", 60);
    // The second insertion at 0 pushes beta down to 1. Index 99 is past the end, so gamma is
    // appended as 2. Index -1 is refused and sends no LVN_INSERTITEM, which leaves three entries.
    EXPECT_EQ(0, Insert(0, u"beta", 20));
    EXPECT_EQ(0, Insert(0, u"alpha", 10));
    EXPECT_EQ(2, Insert(99, u"gamma", 30));
    EXPECT_EQ(-1, Insert(-1, u"never", 0));
    EXPECT_EQ((std::vector<Heard>{{LVN_INSERTITEM, 0, 0}, {LVN_INSERTITEM, 0, 0}, {LVN_INSERTITEM, 2, 0}}), heard);
    EXPECT_EQ(3, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    SubText(1, 1, u"second");
    EXPECT_EQ(u"beta", Text(1));
    EXPECT_EQ(u"second", Text(1, 1));
    EXPECT_EQ(u"", Text(2, 1));
    LVITEMW got{};
    got.mask = LVIF_PARAM | LVIF_IMAGE;
    got.iItem = 2;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, (LPARAM)&got));
    EXPECT_EQ(30, got.lParam);
    // The item was inserted without LVIF_IMAGE, so the control has to answer the default here and
    // not 0, which would be the first picture.
    EXPECT_EQ(I_IMAGENONE, got.iImage);

    // State changes are asked and told; a refusal keeps the state.
    heard.clear();
    SetState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Selection and focus set in one message give one pair of notifications, not one pair for each
    // bit.
    EXPECT_EQ((std::vector<UINT>{LVN_ITEMCHANGING, LVN_ITEMCHANGED}), Codes());
    EXPECT_EQ((UINT)(LVIS_SELECTED | LVIS_FOCUSED), State(1));
    EXPECT_EQ(1, SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED));
    refuseChange = true;
    SetState(1, 0, LVIS_SELECTED);
    EXPECT_EQ((UINT)(LVIS_SELECTED | LVIS_FOCUSED), State(1));
    refuseChange = false;
    // The focus is one item's: giving it to another takes it from the first.
    SetState(2, LVIS_FOCUSED, LVIS_FOCUSED);
    // Only the focus has left item 1; its selection stays, as LVIS_SELECTED was not in the mask.
    EXPECT_EQ((UINT)LVIS_SELECTED, State(1));
    SetState(-1, LVIS_SELECTED, LVIS_SELECTED); // every item
    EXPECT_EQ(3, SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    // The search starts after the given item: from 1 it finds 2, and from 2 it finds nothing
    // although 2 itself is selected. That is why a search of the whole list starts at -1.
    EXPECT_EQ(2, SendMessageW(list, LVM_GETNEXTITEM, 1, LVNI_SELECTED));
    EXPECT_EQ(-1, SendMessageW(list, LVM_GETNEXTITEM, 2, LVNI_SELECTED));

    heard.clear();
    // alpha goes, so beta and gamma move up to 0 and 1, and the focus that was on 2 is found at 1.
    // Index 5 does not exist: the answer is FALSE and nothing is sent.
    EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
    EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, 5, 0));
    EXPECT_EQ((std::vector<Heard>{{LVN_DELETEITEM, 0, 0}}), heard);
    EXPECT_EQ(u"beta", Text(0));
    EXPECT_EQ(1, SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED)); // moved along
    heard.clear();
    EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
    // The handler answers 0 to LVN_DELETEALLITEMS, so the list goes on to tell of each item. The
    // indices are those from before the deletion, 0 and then 1, and do not slide down as items go.
    EXPECT_EQ((std::vector<Heard>{{LVN_DELETEALLITEMS, -1, 0}, {LVN_DELETEITEM, 0, 0}, {LVN_DELETEITEM, 1, 0}}),
              heard);
    EXPECT_EQ(0, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));

    // Columns: the header holds their titles; LVSCW_AUTOSIZE fits the widest text.
    HWND header = (HWND)SendMessageW(list, LVM_GETHEADER, 0, 0);
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(2, SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(80, SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    Insert(0, u"twelve chars", 1);
    // LVSCW_AUTOSIZE is -1 and sits in the low word here, so the width has to be read as a signed
    // 16-bit number. The text is 12 characters of 8 pixels, and 8 more are added: 104. The header
    // must report the same width.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0));
    EXPECT_EQ(12 * 8 + 8, SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    HDITEMW hi{};
    hi.mask = HDI_WIDTH;
    SendMessageW(header, HDM_GETITEMW, 0, (LPARAM)&hi);
    EXPECT_EQ(104, hi.cxy);
    EXPECT_TRUE(SendMessageW(list, LVM_DELETECOLUMN, 1, 0));
    EXPECT_EQ(1, SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

TEST_F(ListViewTest, FindsItemsByDataAndByText) {
    List(LVS_REPORT);
    Column(0, u"Name", 80);
    for (const auto& [text, param] : std::vector<std::pair<const char16_t*, LPARAM>>{
             {u"Apple", 5}, {u"apricot", 6}, {u"Banana", 5}, {u"cherry", 7}})
        Insert(99, text, param);
    // Each row is one search, with what printed on failure. The data 5 belongs to items 0 and 2:
    // starting after 0 finds 2, starting after 2 finds nothing, and LVFI_WRAP then comes round to
    // 0. The text "ban" fails without LVFI_PARTIAL because the whole text is Banana.
    const struct {
        const char* what;
        UINT flags;
        const char16_t* text;
        LPARAM param;
        // The search begins after this item, so -1 includes item 0.
        int start;
        int want;
    } cases[] = {
        {"by data from the start", LVFI_PARAM, nullptr, 5, -1, 0},
        {"by data after the first", LVFI_PARAM, nullptr, 5, 0, 2},
        {"by data, none after", LVFI_PARAM, nullptr, 5, 2, -1},
        {"by data, wrapping round", LVFI_PARAM | LVFI_WRAP, nullptr, 5, 2, 0},
        {"a whole text, any case", LVFI_STRING, u"BANANA", 0, -1, 2},
        {"a whole text is not a start", LVFI_STRING, u"ban", 0, -1, -1},
        {"a start", LVFI_STRING | LVFI_PARTIAL, u"APR", 0, -1, 1},
        {"a start after its first", LVFI_STRING | LVFI_PARTIAL, u"ap", 0, 0, 1},
        {"none", LVFI_STRING, u"durian", 0, -1, -1},
    };
    for (const auto& c : cases) {
        LVFINDINFOW f{};
        f.flags = c.flags;
        f.psz = c.text;
        f.lParam = c.param;
        EXPECT_EQ(c.want, SendMessageW(list, LVM_FINDITEMW, (WPARAM)c.start, (LPARAM)&f)) << c.what;
    }
}

TEST_F(ListViewTest, SortsByTheApplicationsComparison) {
    List(LVS_REPORT);
    Column(0, u"Name", 80);
    // The text follows from the data, 1 giving "b", 4 giving "e" and 5 giving "f", so a text read
    // after sorting tells which data the row carries.
    for (LPARAM p : {3, 1, 4, 1, 5}) Insert(99, std::u16string(1, (char16_t)(u'a' + p)).c_str(), p);
    SetState(2, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED); // the 4
    struct Seen {
        std::vector<std::pair<LPARAM, LPARAM>> pairs;
        LPARAM data = 0;
    } seen;
    // The lambda captures nothing, as it must to convert to PFNLVCOMPARE. It reaches seen through
    // the third argument, which is the WPARAM given to LVM_SORTITEMS.
    auto compare = [](LPARAM a, LPARAM b, LPARAM sort) -> int {
        auto* s = (Seen*)sort;
        s->pairs.emplace_back(a, b);
        return (int)(a - b);
    };
    auto reversed = [](LPARAM a, LPARAM b, LPARAM) -> int { return (int)(b - a); };
    EXPECT_TRUE(SendMessageW(list, LVM_SORTITEMS, (WPARAM)&seen, (LPARAM)(PFNLVCOMPARE)compare));
    EXPECT_FALSE(seen.pairs.empty());
    std::vector<LPARAM> order;
    for (int i = 0; i < 5; ++i) {
        LVITEMW it{};
        it.mask = LVIF_PARAM;
        it.iItem = i;
        SendMessageW(list, LVM_GETITEMW, 0, (LPARAM)&it);
        order.push_back(it.lParam);
    }
    EXPECT_EQ((std::vector<LPARAM>{1, 1, 3, 4, 5}), order);
    EXPECT_EQ(u"b", Text(0)); // equal items keep their order: the first 1 first
    EXPECT_EQ(3, SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED)); // the 4 moved
    SendMessageW(list, LVM_SORTITEMS, 0, (LPARAM)(PFNLVCOMPARE)reversed);
    EXPECT_EQ(u"f", Text(0));
    // In descending order the rows hold 5, 4, 3, 1, 1, so the focused 4 is now at index 1. The
    // focus belongs to the item and not to the row number.
    EXPECT_EQ(1, SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED));
    // A comparison that answers anything still leaves every item there.
    auto wild = [](LPARAM a, LPARAM, LPARAM) -> int { return (int)(a * 7919 % 3) - 1; };
    // The answer depends on the first argument alone: 1 and 4 always count as greater, 3 as less
    // and 5 as equal. Comparing the two 1s either way round says greater, so no consistent order
    // exists.
    SendMessageW(list, LVM_SORTITEMS, 0, (LPARAM)(PFNLVCOMPARE)wild);
    EXPECT_EQ(5, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

TEST_F(ListViewTest, CustomDrawingIsAskedInOrder) {
    List(LVS_REPORT | LVS_NOCOLUMNHEADER);
    Column(0, u"Name", 80);
    Column(1, u"Note", 60);
    Insert(0, u"one", 1);
    Insert(1, u"two", 2);
    // One custom draw call. The item or sub-item is -1 at stages that have none.
    struct Stage {
        DWORD stage;
        DWORD_PTR item;
        int sub;
        bool operator==(const Stage& o) const { return stage == o.stage && item == o.item && sub == o.sub; }
    };
    std::vector<Stage> stages;
    uitest::SetHandler(top, [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
        if (msg != WM_NOTIFY || ((NMHDR*)l)->code != NM_CUSTOMDRAW) return false;
        const auto* cd = (const NMLVCUSTOMDRAW*)l;
        const DWORD s = cd->nmcd.dwDrawStage;
        // dwItemSpec and iSubItem are read only when the stage carries the matching bit; otherwise
        // their content means nothing and could spoil the comparison.
        stages.push_back({s, s & CDDS_ITEM ? cd->nmcd.dwItemSpec : (DWORD_PTR)-1, s & CDDS_SUBITEM ? cd->iSubItem : -1});
        // Each answer decides which stages follow. The item stage is tested for equality, not by
        // bits, because a sub-item stage contains the same bits plus CDDS_SUBITEM and has to reach
        // the last branch.
        if (s == CDDS_PREPAINT)
            *r = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        else if (s == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 0)
            *r = CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        else if (s == CDDS_ITEMPREPAINT)
            *r = CDRF_SKIPDEFAULT;
        else
            *r = CDRF_DODEFAULT;
        return true;
    });
    InvalidateRect(list, nullptr, TRUE);
    // The picture itself is dropped. What counts are the stages heard while the list paints, and
    // the expected vector has room for a single pass.
    Pixels(list);
    const DWORD sub = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    const DWORD_PTR none = (DWORD_PTR)-1;
    // Item 0 asked for sub-items and a closing call, so it has four stages. Item 1 answered
    // CDRF_SKIPDEFAULT and has only its first.
    EXPECT_EQ((std::vector<Stage>{{CDDS_PREPAINT, none, -1},
                                  {CDDS_ITEMPREPAINT, 0, -1},
                                  {sub, 0, 0},
                                  {sub, 0, 1},
                                  {CDDS_ITEMPOSTPAINT, 0, -1},
                                  {CDDS_ITEMPREPAINT, 1, -1},
                                  {CDDS_POSTPAINT, none, -1}}),
              stages);
}

TEST_F(ListViewTest, GeometryFollowsTheViewSwitchedLive) {
    List(LVS_ICON, 240, 200);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, (LPARAM)Pictures(32, {RGB(200, 0, 0)}));
    Insert(0, u"Alpha", 1, 0);
    Insert(1, u"A long label here", 2, 0);
    Place(0, 20, 10);
    Place(1, 120, 10);
    // The picture at the position; the label 2 below it, its text's width plus 4
    // by a line plus 2, centred under it.
    EXPECT_EQ((RECT{20, 10, 52, 42}), Rect(0, LVIR_ICON));
    // Alpha is 5 * 8 = 40 wide, with the margin 44. The picture's centre is 20 + 16 = 36, so the
    // label runs from 14 to 58, and from 42 + 2 = 44 down by 18 to 62.
    EXPECT_EQ((RECT{14, 44, 58, 62}), Rect(0, LVIR_LABEL));
    EXPECT_EQ((RECT{14, 10, 58, 62}), Rect(0, LVIR_BOUNDS));
    // A long label wraps within 71 pixels, two lines while not focused.
    const RECT longLabel = Rect(1, LVIR_LABEL);
    // The 17 characters would take 136 pixels on one line. The limit of 75 is the 71 for the text
    // plus the label's 4.
    EXPECT_LE(longLabel.right - longLabel.left, 75);
    EXPECT_EQ(2 * 16 + 2, longLabel.bottom - longLabel.top);
    POINT p{};
    EXPECT_TRUE(SendMessageW(list, LVM_GETITEMPOSITION, 1, (LPARAM)&p));
    EXPECT_EQ(120, p.x);
    // The three points are checked against the rectangles above: {30, 20} is in the picture, {30,
    // 50} in the label from 44 to 62, and {100, 150} is below both items.
    LVHITTESTINFO hit{{30, 20}, 0, -1, 0, 0};
    EXPECT_EQ(0, SendMessageW(list, LVM_HITTEST, 0, (LPARAM)&hit));
    EXPECT_EQ((UINT)LVHT_ONITEMICON, hit.flags);
    hit.pt = POINT{30, 50};
    EXPECT_EQ(0, SendMessageW(list, LVM_HITTEST, 0, (LPARAM)&hit));
    EXPECT_EQ((UINT)LVHT_ONITEMLABEL, hit.flags);
    hit.pt = POINT{100, 150};
    EXPECT_EQ(-1, SendMessageW(list, LVM_HITTEST, 0, (LPARAM)&hit));
    EXPECT_EQ((UINT)LVHT_NOWHERE, hit.flags);

    // Small icons: the label to the right of the (small) picture.
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)images);
    // The view is a number inside LVS_TYPEMASK, not a flag of its own, so the old one is cleared
    // first. Merely adding LVS_REPORT (1) to LVS_SMALLICON (2) later would give 3, which is
    // LVS_LIST.
    SetWindowLongW(list, GWL_STYLE, (LONG)((GetWindowLongW(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_SMALLICON));
    // The same 32 pixel list serves as the small one. The label starts 2 past the picture's right
    // edge at 52, is 40 + 4 wide and as high as the picture.
    EXPECT_EQ((RECT{54, 10, 98, 42}), Rect(0, LVIR_LABEL));

    // Rows under a header 22 high, each max(16, 32) + 2 high.
    SetWindowLongW(list, GWL_STYLE, (LONG)((GetWindowLongW(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_REPORT));
    Column(0, u"Name", 100);
    Column(1, u"Note", 50);
    HWND header = (HWND)SendMessageW(list, LVM_GETHEADER, 0, 0);
    EXPECT_TRUE(IsWindowVisible(header));
    // Row 0 starts under the header at 22 and is 34 high; its width is that of both columns, 100 +
    // 50. The picture is 1 below the row's top, as (34 - 32) / 2, and the label ends with its
    // column at 100.
    EXPECT_EQ((RECT{0, 22, 150, 56}), Rect(0, LVIR_BOUNDS));
    EXPECT_EQ((RECT{2, 23, 34, 55}), Rect(0, LVIR_ICON));
    EXPECT_EQ((RECT{36, 22, 100, 56}), Rect(0, LVIR_LABEL));
    EXPECT_EQ((RECT{0, 56, 150, 90}), Rect(1, LVIR_BOUNDS));
    // As input, left holds the wanted part and top the number of the sub-item; the answer replaces
    // both.
    RECT cell{LVIR_BOUNDS, 1, 0, 0};
    EXPECT_TRUE(SendMessageW(list, LVM_GETSUBITEMRECT, 1, (LPARAM)&cell));
    EXPECT_EQ((RECT{100, 56, 150, 90}), cell);
    // x 120 lies in column 1 (100 to 150) and y 60 in row 1 (56 to 90).
    hit = LVHITTESTINFO{{120, 60}, 0, -1, 0, 0};
    EXPECT_EQ(-1, SendMessageW(list, LVM_HITTEST, 0, (LPARAM)&hit)); // a sub-item is not the item
    EXPECT_EQ(1, SendMessageW(list, LVM_SUBITEMHITTEST, 0, (LPARAM)&hit));
    EXPECT_EQ(1, hit.iSubItem);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // With full row selection the same point counts as the item, though it is over a sub-item.
    EXPECT_EQ(1, SendMessageW(list, LVM_HITTEST, 0, (LPARAM)&hit));

    // Rows past the client area bring a scroll bar, unless LVS_NOSCROLL.
    for (int i = 0; i < 10; ++i) Insert(99, u"more", 10 + i);
    // Twelve rows need 12 * 34 = 408 pixels, and there are 178 below the header.
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(5, SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)); // (200 - 22) / 34
    EXPECT_TRUE(SendMessageW(list, LVM_ENSUREVISIBLE, 11, FALSE));
    EXPECT_GT(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
    SetWindowLongW(list, GWL_STYLE, (LONG)(GetWindowLongW(list, GWL_STYLE) | LVS_NOSCROLL));
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    // The scrolling done by LVM_ENSUREVISIBLE has to go together with the bar, so row 0 is at the
    // top again.
    EXPECT_EQ(0, SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    // And back to icons: the positions were kept; the header hides.
    SetWindowLongW(list, GWL_STYLE, (LONG)(GetWindowLongW(list, GWL_STYLE) & ~(LVS_TYPEMASK | LVS_NOSCROLL)));
    // LVS_ICON is 0, so clearing the type bits is enough to choose it.
    EXPECT_FALSE(IsWindowVisible(header));
    EXPECT_EQ((RECT{20, 10, 52, 42}), Rect(0, LVIR_ICON));
}

TEST_F(ListViewTest, ClicksKeysAndDragsSelectAndTell) {
    List(LVS_REPORT | LVS_NOCOLUMNHEADER, 200, 150);
    Column(0, u"Name", 120);
    for (int i = 0; i < 5; ++i) Insert(i, u"item", 100 + i);
    // Rows 18 high from the top.
    heard.clear();
    // y 23 falls in row 1, which runs from 18 to 36.
    Click(list, 10, 18 + 5);
    EXPECT_EQ((UINT)(LVIS_SELECTED | LVIS_FOCUSED), State(1));
    // The state changes are heard before the click, so only the last entry is compared.
    EXPECT_EQ(heard.back(), (Heard{NM_CLICK, 1, 0}));
    EXPECT_EQ(1, SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0));
    // Ctrl adds, Shift takes the range from the mark.
    Key(VK_CONTROL, false);
    Click(list, 10, 3 * 18 + 5);
    // Ctrl is let go before the next click, which would otherwise count as one with Ctrl and Shift
    // held.
    Key(VK_CONTROL, true);
    EXPECT_EQ(2, SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    Key(VK_SHIFT, false);
    Click(list, 10, 4 * 18 + 5);
    Key(VK_SHIFT, true);
    EXPECT_EQ(2, SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0)); // 3 and 4 from the mark 3
    // The range replaces the earlier selection, so item 1 drops out.
    EXPECT_EQ(0u, State(1));
    // A click on nothing clears the selection.
    Click(list, 150, 5);
    // x 150 is past the column, which is 120 wide. Without full row selection the point meets no
    // item, although y 5 is within the height of row 0.
    EXPECT_EQ(0, SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    EXPECT_EQ(heard.back(), (Heard{NM_CLICK, -1, 0}));

    // A press moved away begins a drag at the press point; no click follows.
    heard.clear();
    points.clear();
    Press(list, 10, 2 * 18 + 5);
    MoveTo(list, 12, 2 * 18 + 5);
    // The codes are copied before the longer move: 2 pixels from the press must not start a drag
    // yet, while the 6 pixels that follow must.
    const std::vector<UINT> early = Codes();
    EXPECT_TRUE(std::find(early.begin(), early.end(), (UINT)LVN_BEGINDRAG) == early.end());
    MoveTo(list, 16, 2 * 18 + 5);
    Release(list, 16, 2 * 18 + 5);
    ASSERT_FALSE(heard.empty());
    // This is checked after the release, so LVN_BEGINDRAG being last also shows that no NM_CLICK
    // came. The x of 10 is where the button went down, not the 16 where the drag was noticed.
    EXPECT_EQ(heard.back(), (Heard{LVN_BEGINDRAG, 2, 0}));
    EXPECT_EQ(10, points.back().x);
    // A double click tells NM_DBLCLK and activates the item.
    heard.clear();
    // Puts time between the earlier presses and these, so that only the two below pair up as a
    // double click.
    xeport::ClockAdvance(1000);
    Press(list, 10, 5);
    Release(list, 10, 5);
    Press(list, 10, 5);
    Release(list, 10, 5);
    const std::vector<UINT> codes = Codes();
    EXPECT_TRUE(std::find(codes.begin(), codes.end(), (UINT)NM_DBLCLK) != codes.end());
    EXPECT_EQ(heard.back(), (Heard{LVN_ITEMACTIVATE, 0, 0}));

    // Keys: told first, then the focus and the selection move.
    heard.clear();
    Tap(VK_DOWN);
    EXPECT_EQ(heard.front(), (Heard{LVN_KEYDOWN, VK_DOWN, 0}));
    EXPECT_EQ((UINT)(LVIS_SELECTED | LVIS_FOCUSED), State(1));
    // End moves the selection along with the focus from 1 to 4, so the count stays 1.
    Tap(VK_END);
    EXPECT_EQ((UINT)(LVIS_SELECTED | LVIS_FOCUSED), State(4));
    EXPECT_EQ(1, SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    heard.clear();
    Tap(VK_RETURN);
    EXPECT_EQ(heard, (std::vector<Heard>{{LVN_KEYDOWN, VK_RETURN, 0}, {NM_RETURN, -1, 0}, {LVN_ITEMACTIVATE, 4, 0}}));

    // With LVS_SINGLESEL Ctrl adds nothing.
    SetWindowLongW(list, GWL_STYLE, (LONG)(GetWindowLongW(list, GWL_STYLE) | LVS_SINGLESEL));
    Key(VK_CONTROL, false);
    // Item 4 is still selected from the End key, so a Ctrl click that added item 0 would make the
    // count 2.
    Click(list, 10, 5);
    Key(VK_CONTROL, true);
    EXPECT_EQ(1, SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
}

TEST_F(ListViewTest, AHeaderClickIsAColumnClick) {
    List(LVS_REPORT);
    Column(0, u"Name", 80);
    Column(1, u"Note", 60);
    HWND header = (HWND)SendMessageW(list, LVM_GETHEADER, 0, 0);
    // Column 0 is 80 wide, so x 100 falls in column 1. The handler takes only notifications sent
    // by list itself, so the single entry is the one the list makes out of its header's click,
    // with the column as sub-item.
    Click(header, 100, 5);
    EXPECT_EQ(heard, (std::vector<Heard>{{LVN_COLUMNCLICK, -1, 1}}));
}

TEST_F(ListViewTest, PaintsTheRuleRectangles) {
    const int w = 160, h = 80;
    // LVS_SHOWSELALWAYS keeps the selection visible while another window has the focus; the first
    // case depends on it.
    List(LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS, w, h);
    Column(0, u"Name", 90);
    Column(1, u"Note", 60);
    Insert(0, u"one", 1);
    Insert(1, u"two", 2);
    SubText(0, 1, u"first");
    SetState(0, LVIS_SELECTED, LVIS_SELECTED);
    const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
    auto fill = [](HDC dc, RECT r, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
    };
    // Draws one expected row. The label's colour starts at 2 and stops at the column's edge at 90;
    // the second cell keeps the window colour even when the row is selected. Text is inset by 2 in
    // the first cell and by 6 in the second, and a null note leaves that cell blank.
    auto row = [&](HDC dc, int top, const char16_t* label, const char16_t* note, COLORREF labelBack,
                   COLORREF labelText) {
        SetBkMode(dc, TRANSPARENT);
        RECT l{2, top, 90, top + 18}, lt{4, top, 88, top + 18};
        fill(dc, l, labelBack);
        SetTextColor(dc, labelText);
        DrawTextW(dc, label, -1, &lt, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        RECT c{90, top, 150, top + 18}, ct{96, top, 144, top + 18};
        fill(dc, c, window);
        SetTextColor(dc, text);
        if (note) DrawTextW(dc, note, -1, &ct, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    };
    // The case without the focus has to come first, because nothing takes the focus away from the
    // list again.
    const struct {
        const char* what;
        bool focus;
        COLORREF back, fore;
    } cases[] = {
        {"selected without the focus", false, GetSysColor(COLOR_3DFACE), text},
        {"selected with the focus", true, GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.focus) SetFocus(list);
        const auto want = ctltest::Drawn(w, h, [&](HDC dc) {
            fill(dc, RECT{0, 0, w, h}, window);
            row(dc, 0, u"one", u"first", c.back, c.fore);
            row(dc, 18, u"two", nullptr, window, text);
        });
        // The focus rectangle would cover the focused item only: none is focused.
        EXPECT_EQ("", ctltest::Difference(Pixels(list), want, w));
    }

    // Large icons: the picture, then the label under it.
    DestroyWindow(list);
    // List points the helpers at the new window, so Insert, Place and the messages below no longer
    // concern the report list.
    List(LVS_ICON | LVS_NOSCROLL, w, h);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, (LPARAM)Pictures(16, {RGB(0, 120, 0)}));
    SendMessageW(list, LVM_SETBKCOLOR, 0, RGB(10, 20, 30));
    // With CLR_NONE the label gets no background of its own, so the expected picture fills only
    // the whole window before drawing the text.
    SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, CLR_NONE);
    Insert(0, u"Hi", 1, 0);
    Place(0, 30, 8);
    const auto icon = ctltest::Drawn(w, h, [&](HDC dc) {
        fill(dc, RECT{0, 0, w, h}, RGB(10, 20, 30));
        ImageList_Draw(images, 0, dc, 30, 8, ILD_TRANSPARENT);
        // The label: 16 + 4 wide, centred under the picture at x 38, 2 below it.
        RECT lt{28 + 2, 26 + 1, 48 - 2, 44 - 1};
        // The label itself is {28, 26, 48, 44}; the text is inset by 2 at the sides and by 1 above
        // and below.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text);
        DrawTextW(dc, u"Hi", -1, &lt, DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS | DT_NOPREFIX);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(list), icon, w));
    // Its drag picture is the item's bounds, at its place.
    POINT at{};
    HIMAGELIST drag = (HIMAGELIST)SendMessageW(list, LVM_CREATEDRAGIMAGE, 0, (LPARAM)&at);
    ASSERT_NE(nullptr, drag);
    int dw = 0, dh = 0;
    ImageList_GetIconSize(drag, &dw, &dh);
    // The bounds join the picture {30, 8, 46, 24} and its label into {28, 8, 48, 44}: 20 wide, 36
    // high, with the corner at 28, 8.
    EXPECT_EQ(20, dw);
    EXPECT_EQ(36, dh);
    EXPECT_EQ(28, at.x);
    EXPECT_EQ(8, at.y);
    // The drag picture is a new list that belongs to the caller, apart from images, so it is
    // destroyed here.
    ImageList_Destroy(drag);
}

} // namespace
