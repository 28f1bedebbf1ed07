/*
 * Checks a tree view control from its item structure to its painting, mouse, keyboard and
 * scrolling. The fixture hooks the parent window: it records the tree's notifications, supplies
 * texts, pictures and states for callback items, and can refuse expansions and selections. Tests
 * mostly compare the recorded codes, the items that the control names as neighbours, and the
 * painted pixels against a picture drawn with GDI. The last part builds a chain of a hundred
 * thousand nested items on a thread with a small stack, with a window and a procedure of its own.
 */
#include "ctl_test_util.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

// With the fixed font a line is 16 high and a character 8 wide: rows are 18 high
// and the indent is 19.
const int kRow = 18;
// The width of one level. With lines at the root, the label of a top item starts one such step to
// the right.
const int kIndent = 19;

struct TreeTest : ControlTest {
    // One notification in a form that is easy to compare. Codes that carry no item are kept with a
    // null one.
    struct Heard {
        UINT code;
        HTREEITEM item; // itemNew, or itemOld for deletions
        UINT action;
    };
    // Holds every notification except requests for display information and custom drawing, which
    // have lists of their own.
    std::vector<Heard> heard;
    HWND tree = nullptr;
    HIMAGELIST images = nullptr;
    // The veto fields are returned from the asking notifications, where non-zero refuses the
    // change.
    bool vetoExpand = false;
    bool vetoSelect = false;
    // Non-zero tells the control that the parent has dealt with the click, so its own reaction is
    // left out.
    LRESULT dblclkAnswer = 0;
    LRESULT rclickAnswer = 0;
    // Display information: texts by lParam, and the lParams asked for.
    std::vector<LPARAM> asked;
    // Zero means that the handler leaves states alone. Otherwise these bits are answered for each
    // row asked about, and a row without an entry in answerState gets 0 for them.
    UINT answerStateMask = 0;
    std::map<LPARAM, UINT> answerState;
    // Custom drawing.
    LRESULT prepaintAnswer = CDRF_DODEFAULT;
    // Called for each row about to be painted, if set. It may change the colours and the font, and
    // its result is the answer to the control.
    std::function<LRESULT(NMTVCUSTOMDRAW*)> itemDraw;
    // Drawing stage and item, in order. For a tree the item is its handle.
    std::vector<std::pair<DWORD, DWORD_PTR>> stages;
    // What a handler does while it is told of an expansion.
    std::function<void(HTREEITEM)> onExpanding;
    // Filled from the deletion notices, so it shows both how many items went and in which order.
    std::vector<LPARAM> deletedParams;

    void SetUp() override {
        ControlTest::SetUp();
        // Messages from other windows are left alone. For the tree's own, *r starts at 0, which
        // allows the change and asks for default behaviour.
        uitest::SetHandler(top, [this](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
            if (msg != WM_NOTIFY || ((NMHDR*)l)->hwndFrom != tree) return false;
            const auto* nm = (const NMHDR*)l;
            *r = 0;
            switch (nm->code) {
            case TVN_GETDISPINFOW: {
                auto* di = (NMTVDISPINFOW*)l;
                // One entry for each request, whatever it asks for, so a row asked about twice
                // would show up twice.
                asked.push_back(di->item.lParam);
                if (di->item.mask & TVIF_TEXT) {
                    // The control reads the text after the handler has returned, so it can't live
                    // on the stack. The next request overwrites it.
                    static thread_local std::u16string text;
                    // One digit only: lParam 7 gives "row7" and 102 gives "row2".
                    text = u"row" + std::u16string(1, (char16_t)(u'0' + di->item.lParam % 10));
                    di->item.pszText = text.data();
                }
                if (di->item.mask & TVIF_IMAGE) di->item.iImage = 0;
                if (di->item.mask & TVIF_SELECTEDIMAGE) di->item.iSelectedImage = 0;
                if (answerStateMask) {
                    // The mask says which state bits the answer covers; the bits outside it stay
                    // as the control has them.
                    di->item.stateMask = answerStateMask;
                    auto it = answerState.find(di->item.lParam);
                    di->item.state = it == answerState.end() ? 0 : it->second;
                }
                return true;
            }
            case NM_CUSTOMDRAW: {
                auto* cd = (NMTVCUSTOMDRAW*)l;
                stages.push_back({cd->nmcd.dwDrawStage, cd->nmcd.dwItemSpec});
                if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = prepaintAnswer;
                if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && itemDraw) *r = itemDraw(cd);
                return true;
            }
            case TVN_ITEMEXPANDINGW:
            case TVN_ITEMEXPANDEDW:
            case TVN_SELCHANGINGW:
            case TVN_SELCHANGEDW:
            case TVN_BEGINDRAGW:
            case TVN_BEGINRDRAGW: {
                const auto* tv = (const NMTREEVIEWW*)l;
                heard.push_back({nm->code, tv->itemNew.hItem, tv->action});
                if (nm->code == TVN_ITEMEXPANDINGW) {
                    // Runs before the answer is given, so a handler can add children while the
                    // expansion is still undecided.
                    if (onExpanding) onExpanding(tv->itemNew.hItem);
                    *r = vetoExpand;
                }
                if (nm->code == TVN_SELCHANGINGW) *r = vetoSelect;
                return true;
            }
            case TVN_DELETEITEMW: {
                const auto* tv = (const NMTREEVIEWW*)l;
                heard.push_back({nm->code, tv->itemOld.hItem, 0});
                // The item is still there to be asked while it is told.
                TVITEMW it{};
                it.mask = TVIF_HANDLE | TVIF_PARAM;
                it.hItem = tv->itemOld.hItem;
                // Proves that the handle is still good during the notice; it is refused once the
                // deletion is done.
                EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&it));
                deletedParams.push_back(it.lParam);
                return true;
            }
            case NM_DBLCLK:
                heard.push_back({nm->code, nullptr, 0});
                *r = dblclkAnswer;
                return true;
            case NM_RCLICK:
                heard.push_back({nm->code, nullptr, 0});
                *r = rclickAnswer;
                return true;
            default:
                // Codes without a case of their own are recorded too. Tests that compare all codes
                // rely on this to see NM_SETFOCUS and NM_CLICK in their place.
                heard.push_back({nm->code, nullptr, 0});
                return true;
            }
        });
    }
    // The tree goes first, while the handler is in place and the picture list it uses still
    // exists.
    void TearDown() override {
        if (tree) DestroyWindow(tree);
        if (images) ImageList_Destroy(images);
        ControlTest::TearDown();
    }
    // Notifications sent during creation are dropped, so a test starts with an empty list.
    HWND Tree(DWORD style, int w = 200, int h = 150) {
        tree = Make(WC_TREEVIEWW, style | WS_VISIBLE, 10, 10, w, h, 4);
        heard.clear();
        return tree;
    }
    // Text and lParam are always given. The image and the state are filled in as well, but the
    // control looks at them only if mask names them.
    HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, const char16_t* text, LPARAM param = 0,
                     UINT mask = 0, int image = 0, UINT state = 0, UINT stateMask = 0) {
        TVINSERTSTRUCTW in{};
        in.hParent = parent;
        in.hInsertAfter = after;
        in.item.mask = TVIF_TEXT | TVIF_PARAM | mask;
        in.item.pszText = const_cast<LPWSTR>(text);
        in.item.lParam = param;
        in.item.iImage = image;
        in.item.iSelectedImage = image;
        in.item.state = state;
        in.item.stateMask = stateMask;
        return (HTREEITEM)SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&in);
    }
    // An item that stores neither text nor picture: the control has to ask the parent for both
    // whenever it needs them.
    HTREEITEM Callback(HTREEITEM parent, LPARAM param) {
        return Insert(parent, TVI_LAST, LPSTR_TEXTCALLBACKW, param, TVIF_IMAGE | TVIF_SELECTEDIMAGE,
                      I_IMAGECALLBACK);
    }
    // Null means that there is no such neighbour, or that the handle was refused.
    HTREEITEM Next(HTREEITEM item, UINT code) {
        return (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, code, (LPARAM)item);
    }
    std::u16string Text(HTREEITEM item) {
        WCHAR b[64] = {};
        TVITEMW it{};
        it.mask = TVIF_HANDLE | TVIF_TEXT;
        it.hItem = item;
        it.pszText = b;
        it.cchTextMax = 64;
        if (!SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&it)) return u"<none>";
        return b;
    }
    UINT State(HTREEITEM item, UINT mask = 0xFFFF) {
        return (UINT)SendMessageW(tree, TVM_GETITEMSTATE, (WPARAM)item, mask);
    }
    BOOL Expand(HTREEITEM item, UINT code) {
        return (BOOL)SendMessageW(tree, TVM_EXPAND, code, (LPARAM)item);
    }
    int Count() { return (int)SendMessageW(tree, TVM_GETCOUNT, 0, 0); }
    // The point is in client coordinates and may lie outside the window, which the flags then
    // tell.
    TVHITTESTINFO Hit(int x, int y) {
        TVHITTESTINFO info{{x, y}, 0, nullptr};
        SendMessageW(tree, TVM_HITTEST, 0, (LPARAM)&info);
        return info;
    }
    // TRUE asks for the label alone, FALSE for the whole row. A hidden item has no rectangle and
    // fails the expectation.
    RECT ItemRect(HTREEITEM item, BOOL label) {
        RECT r{};
        // The message reads the item's handle from the start of the rectangle that it then fills.
        // Copying the bytes avoids writing a pointer through a RECT.
        std::memcpy(&r, &item, sizeof item);
        EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, (WPARAM)label, (LPARAM)&r));
        return r;
    }
    std::vector<UINT> Codes() const {
        std::vector<UINT> out;
        for (const Heard& h : heard) out.push_back(h.code);
        return out;
    }
    HIMAGELIST Pictures(int w, int h, std::initializer_list<COLORREF> colours) {
        images = ctltest::SolidPictures(w, h, ILC_COLORDDB | ILC_MASK, colours);
        return images;
    }
    // Invalidating only marks the window. Fetching the pixels has the paint carried out; the
    // picture itself is not needed here.
    void Paint() {
        InvalidateRect(tree, nullptr, TRUE);
        Pixels(tree);
    }
};

// ---- structure

TEST_F(TreeTest, ItemsKeepTheOrderTheyWereInsertedInAndTheWalksFollowIt) {
    // Covers the three ways to place an item: at an end, after a sibling, and sorted. It then
    // follows every direction in which the control can be asked to walk.
    Tree(0);
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"a", 1);
    HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, u"b", 2);
    // Put in front of the two before it, so the top level reads c, a, b.
    HTREEITEM c = Insert(TVI_ROOT, TVI_FIRST, u"c", 3);
    HTREEITEM a1 = Insert(a, TVI_LAST, u"a1");
    HTREEITEM a3 = Insert(a, TVI_LAST, u"a3");
    HTREEITEM a0 = Insert(a, TVI_FIRST, u"a0");
    HTREEITEM a2 = Insert(a, a1, u"a2");
    // After an item that is not one of the siblings: last.
    HTREEITEM a4 = Insert(a, b, u"a4");
    // Inserted as delta, Alpha, charlie, and found below as Alpha, charlie, delta.
    HTREEITEM delta = Insert(b, TVI_SORT, u"delta");
    HTREEITEM alpha = Insert(b, TVI_SORT, u"Alpha");
    HTREEITEM charlie = Insert(b, TVI_SORT, u"charlie");
    // Three at the top, five under a, three under b.
    EXPECT_EQ(11, Count());

    // Nothing is expanded yet, so the visible walks see the top level only: after a comes b, and
    // a0, being hidden, has no visible neighbour. The last visible item is the last one that could
    // be scrolled to, not the last in the window.
    const struct {
        HTREEITEM from;
        UINT code;
        HTREEITEM want;
    } walks[] = {
        {nullptr, TVGN_ROOT, c},
        {c, TVGN_NEXT, a},
        {a, TVGN_NEXT, b},
        {b, TVGN_NEXT, nullptr},
        {a, TVGN_PREVIOUS, c},
        {c, TVGN_PREVIOUS, nullptr},
        {TVI_ROOT, TVGN_CHILD, c},
        {a, TVGN_CHILD, a0},
        {a0, TVGN_NEXT, a1},
        {a1, TVGN_NEXT, a2},
        {a2, TVGN_NEXT, a3},
        {a3, TVGN_NEXT, a4},
        {a4, TVGN_NEXT, nullptr},
        {a2, TVGN_PARENT, a},
        {a, TVGN_PARENT, nullptr},
        {b, TVGN_CHILD, alpha},
        {alpha, TVGN_NEXT, charlie},
        {charlie, TVGN_NEXT, delta},
        {nullptr, TVGN_FIRSTVISIBLE, c},
        {a, TVGN_NEXTVISIBLE, b},
        {a0, TVGN_NEXTVISIBLE, nullptr},
        {nullptr, TVGN_LASTVISIBLE, b},
        {nullptr, TVGN_CARET, nullptr},
    };
    // The index goes into the message, since the handles would say little about which row of the
    // table failed.
    for (size_t i = 0; i < sizeof walks / sizeof walks[0]; ++i)
        EXPECT_EQ(walks[i].want, Next(walks[i].from, walks[i].code)) << "walk " << i;

    // Expanded, the children are shown rows.
    EXPECT_TRUE(Expand(a, TVE_EXPAND));
    EXPECT_EQ(a0, Next(a, TVGN_NEXTVISIBLE));
    // From the last child the walk goes back up to the parent's next sibling, and from there it
    // returns the same way.
    EXPECT_EQ(b, Next(a4, TVGN_NEXTVISIBLE));
    EXPECT_EQ(a4, Next(b, TVGN_PREVIOUSVISIBLE));
    EXPECT_TRUE(Expand(b, TVE_EXPAND));
    EXPECT_EQ(delta, Next(nullptr, TVGN_LASTVISIBLE));
    EXPECT_EQ(u"Alpha", Text(alpha));

    // A deleted item's handle is refused everywhere, also once its place is reused.
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)a1));
    EXPECT_EQ(u"<none>", Text(a1));
    // A deleted item can't be a parent either: nothing is inserted, not even at the top.
    EXPECT_EQ(nullptr, Insert(a1, TVI_LAST, u"under"));
    EXPECT_FALSE(Expand(a1, TVE_EXPAND));
    EXPECT_FALSE(SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)a1));
    EXPECT_EQ(nullptr, Next(a1, TVGN_NEXT));
    EXPECT_EQ(0u, State(a1));
    HTREEITEM again = Insert(TVI_ROOT, TVI_LAST, u"again");
    EXPECT_NE(nullptr, again);
    // Even if the control stores the new item where the old one was, the handles must differ.
    // Otherwise a caller with the stale handle would reach the wrong item.
    EXPECT_NE(a1, again);
    EXPECT_EQ(u"<none>", Text(a1));
    // The siblings were joined over the gap that a1 left.
    EXPECT_EQ(a2, Next(a0, TVGN_NEXT));
    // A number that was never given out as a handle has to be refused without being followed as a
    // pointer.
    EXPECT_EQ(nullptr, Next((HTREEITEM)(uintptr_t)0x123456789, TVGN_NEXT));
}

// Three children with two each make nine items below p, so ten go with it and q stays. The caret
// starts on the last grandchild and must end up on an item that still exists.
TEST_F(TreeTest, DeletingAParentFreesItsSubtreeChildrenFirstAndTheCaretMovesOn) {
    Tree(0);
    HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"p", 100);
    HTREEITEM q = Insert(TVI_ROOT, TVI_LAST, u"q", 200);
    // Child k has 100 + k and its children 100 + 10 * k + g: the second one under child 3 is 132,
    // and its parent is 103.
    std::map<LPARAM, LPARAM> parentOf; // by lParam
    HTREEITEM deepest = nullptr;
    for (int k = 1; k <= 3; ++k) {
        HTREEITEM kid = Insert(p, TVI_LAST, u"kid", 100 + k);
        parentOf[100 + k] = 100;
        for (int g = 1; g <= 2; ++g) {
            deepest = Insert(kid, TVI_LAST, u"grandchild", 100 + 10 * k + g);
            parentOf[100 + 10 * k + g] = 100 + k;
        }
    }
    EXPECT_EQ(11, Count());
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)deepest));
    EXPECT_EQ(deepest, Next(nullptr, TVGN_CARET));
    // Selecting a hidden item expands its parents, which sends notifications of its own; they are
    // dropped here.
    heard.clear();
    deletedParams.clear();
    ASSERT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)p));
    EXPECT_EQ(1, Count());
    ASSERT_EQ(10u, deletedParams.size());
    // Each item is told of before its parent.
    for (size_t i = 0; i < deletedParams.size(); ++i) {
        // p has no entry because its parent is the root, so it is passed over; that it comes last
        // is checked afterwards.
        auto up = parentOf.find(deletedParams[i]);
        if (up == parentOf.end()) continue;
        const auto parentAt = std::find(deletedParams.begin(), deletedParams.end(), up->second);
        EXPECT_GT(parentAt - deletedParams.begin(), (std::ptrdiff_t)i) << deletedParams[i];
    }
    EXPECT_EQ(100, deletedParams.back());
    // The caret went with its item and is now on the parent's next sibling.
    EXPECT_EQ(q, Next(nullptr, TVGN_CARET));
    EXPECT_TRUE(State(q) & TVIS_SELECTED);
    // The move of the caret is told after all the deletions.
    EXPECT_EQ(TVN_SELCHANGEDW, heard.back().code);
    EXPECT_EQ(q, heard.back().item);
    EXPECT_EQ(u"<none>", Text(deepest));

    // Everything.
    Insert(q, TVI_LAST, u"q1", 201);
    deletedParams.clear();
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT));
    EXPECT_EQ(0, Count());
    // The child comes first again. With no sibling left there is nothing to move the caret to, and
    // it becomes null.
    EXPECT_EQ((std::vector<LPARAM>{201, 200}), deletedParams);
    EXPECT_EQ(nullptr, Next(nullptr, TVGN_CARET));
    EXPECT_EQ(nullptr, Next(nullptr, TVGN_ROOT));
}

// Goes through one item's whole life: refused, expanded, expanded again, toggled, filled on demand
// and reset. The list is cleared before the steps whose notifications are checked.
TEST_F(TreeTest, AnExpansionIsAskedThenToldAndAVetoKeepsTheItem) {
    Tree(0);
    HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"p");
    HTREEITEM kid = Insert(p, TVI_LAST, u"kid");
    HTREEITEM leaf = Insert(TVI_ROOT, TVI_LAST, u"leaf");
    heard.clear();
    vetoExpand = true;
    EXPECT_FALSE(Expand(p, TVE_EXPAND));
    // A refused expansion is asked but never told as done, and the child stays out of the visible
    // walk.
    EXPECT_EQ((std::vector<UINT>{TVN_ITEMEXPANDINGW}), Codes());
    EXPECT_EQ(0u, State(p, TVIS_EXPANDED));
    EXPECT_EQ(leaf, Next(p, TVGN_NEXTVISIBLE));
    vetoExpand = false;
    heard.clear();
    EXPECT_TRUE(Expand(p, TVE_EXPAND));
    EXPECT_EQ((std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}), Codes());
    EXPECT_EQ((UINT)TVE_EXPAND, heard[0].action);
    EXPECT_EQ(p, heard[1].item);
    // TVIS_EXPANDEDONCE is set with the first expansion and stays through a plain collapse; the
    // reset at the end clears it.
    EXPECT_EQ((UINT)(TVIS_EXPANDED | TVIS_EXPANDEDONCE),
              State(p, TVIS_EXPANDED | TVIS_EXPANDEDONCE));
    EXPECT_EQ(kid, Next(p, TVGN_NEXTVISIBLE));
    // Nothing to change, nothing asked: expanded again, or an item without children.
    heard.clear();
    EXPECT_FALSE(Expand(p, TVE_EXPAND));
    EXPECT_FALSE(Expand(leaf, TVE_EXPAND));
    EXPECT_FALSE(Expand(leaf, TVE_TOGGLE));
    EXPECT_TRUE(heard.empty());
    // A veto of a collapse keeps it expanded; a toggle collapses.
    vetoExpand = true;
    EXPECT_FALSE(Expand(p, TVE_COLLAPSE));
    EXPECT_NE(0u, State(p, TVIS_EXPANDED));
    vetoExpand = false;
    heard.clear();
    EXPECT_TRUE(Expand(p, TVE_TOGGLE));
    // The parent is told what the toggle comes to, not that it was a toggle.
    EXPECT_EQ((UINT)TVE_COLLAPSE, heard[0].action);
    EXPECT_EQ(0u, State(p, TVIS_EXPANDED));

    // An item that says it has children is asked about even without any, and the
    // children its handler adds then show.
    TVINSERTSTRUCTW in{};
    in.hParent = TVI_ROOT;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    in.item.pszText = const_cast<LPWSTR>(u"lazy");
    // A claim without a child behind it: it makes the control offer the expansion, so that the
    // parent can load children at that moment.
    in.item.cChildren = 1;
    HTREEITEM lazy = (HTREEITEM)SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&in);
    HTREEITEM added = nullptr;
    onExpanding = [&](HTREEITEM item) {
        // The second condition keeps later expansions from adding another child.
        if (item == lazy && !added) added = Insert(lazy, TVI_LAST, u"loaded");
    };
    EXPECT_TRUE(Expand(lazy, TVE_EXPAND));
    ASSERT_NE(nullptr, added);
    // The control has to look at the children again after the notification, because there were
    // none when it asked.
    EXPECT_EQ(added, Next(lazy, TVGN_NEXTVISIBLE));

    // A collapse that hides the caret puts it on the collapsed item.
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)added));
    // The caret was on the child, which is no longer shown, so it climbs to the item that hid it.
    EXPECT_TRUE(Expand(lazy, TVE_COLLAPSE));
    EXPECT_EQ(lazy, Next(nullptr, TVGN_CARET));
    // Selecting a hidden item shows it, its parents expanded.
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)kid));
    // p was collapsed by the toggle above, so the selection had to expand it.
    EXPECT_NE(0u, State(p, TVIS_EXPANDED));
    EXPECT_EQ(kid, Next(nullptr, TVGN_CARET));
    // TVE_COLLAPSERESET takes the children away.
    EXPECT_TRUE(Expand(p, TVE_COLLAPSE | TVE_COLLAPSERESET));
    // The children are deleted, not just hidden, so kid must not be used from here on.
    EXPECT_EQ(nullptr, Next(p, TVGN_CHILD));
    EXPECT_EQ(0u, State(p, TVIS_EXPANDEDONCE));
}

// The same ask-then-tell order as for expansions, with the cause in action: unknown for a message,
// by mouse or by keyboard for input.
TEST_F(TreeTest, SelectionIsAskedThenToldAndAVetoKeepsTheCaret) {
    Tree(0);
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"a");
    HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, u"b");
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)a));
    EXPECT_EQ((std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}), Codes());
    EXPECT_EQ((UINT)TVC_UNKNOWN, heard[1].action);
    heard.clear();
    vetoSelect = true;
    // The tree has no lines or buttons, so labels begin at the left edge and x = 5 is on the text.
    Click(tree, 5, kRow + 5); // the label of b
    EXPECT_EQ(a, Next(nullptr, TVGN_CARET));
    // The first click also brings the focus. The refused selection leaves out the second notice,
    // but the click itself is still told.
    EXPECT_EQ((std::vector<UINT>{NM_SETFOCUS, TVN_SELCHANGINGW, NM_CLICK}), Codes());
    vetoSelect = false;
    heard.clear();
    Click(tree, 5, kRow + 5);
    EXPECT_EQ(b, Next(nullptr, TVGN_CARET));
    EXPECT_TRUE(State(b) & TVIS_SELECTED);
    EXPECT_FALSE(State(a) & TVIS_SELECTED);
    // No NM_SETFOCUS this time, as the tree already has the focus.
    EXPECT_EQ((std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW, NM_CLICK}), Codes());
    EXPECT_EQ((UINT)TVC_BYMOUSE, heard[1].action);
    heard.clear();
    Tap(VK_UP);
    EXPECT_EQ(a, Next(nullptr, TVGN_CARET));
    EXPECT_EQ((UINT)TVC_BYKEYBOARD, heard.back().action);
    // The drop target is a state of its own.
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_DROPHILITE, (LPARAM)b));
    // The caret stays on a: marking a drop target neither selects the item nor asks the parent.
    EXPECT_EQ(b, Next(nullptr, TVGN_DROPHILITE));
    EXPECT_TRUE(State(b) & TVIS_DROPHILITED);
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_DROPHILITE, 0));
    EXPECT_FALSE(State(b) & TVIS_DROPHILITED);
}

// ---- display information and painting

TEST_F(TreeTest, DisplayInformationIsAskedOncePerShownCallbackRowAndPaint) {
    // 150 / 18 is 8 rows and 6 pixels of a ninth, and a row that shows in part is asked about too.
    Tree(0, 200, 150); // 8 whole rows and part of a ninth
    std::vector<HTREEITEM> rows;
    for (int i = 0; i < 20; ++i) rows.push_back(Callback(TVI_ROOT, i));
    // Hidden under the first row, which is collapsed, so they must not be asked about in the first
    // paints.
    for (int i = 0; i < 3; ++i) Callback(rows[0], 100 + i);
    // Sorting makes the check independent of the order of painting, yet a row asked about twice
    // would still stand out. The list is emptied for the next step.
    auto sorted = [&] {
        std::vector<LPARAM> got = asked;
        std::sort(got.begin(), got.end());
        asked.clear();
        return got;
    };
    asked.clear();
    Paint();
    EXPECT_EQ((std::vector<LPARAM>{0, 1, 2, 3, 4, 5, 6, 7, 8}), sorted());
    Paint();
    // The answers are not kept: a second paint asks about all nine rows again.
    EXPECT_EQ(9u, sorted().size());
    EXPECT_TRUE(Expand(rows[0], TVE_EXPAND));
    asked.clear();
    Paint();
    // The three children push rows 6, 7 and 8 out of the window.
    EXPECT_EQ((std::vector<LPARAM>{0, 1, 2, 3, 4, 5, 100, 101, 102}), sorted());
    // Scrolled down five rows: those rows, none above.
    for (int k = 0; k < 5; ++k) SendMessageW(tree, WM_VSCROLL, SB_LINEDOWN, 0);
    asked.clear();
    Paint();
    // Of the shown rows 0, 100, 101, 102, 1, 2 and so on, five are now above the window, so it
    // starts with 2 and ends with 10.
    EXPECT_EQ((std::vector<LPARAM>{2, 3, 4, 5, 6, 7, 8, 9, 10}), sorted());
    // Asking for a text asks once.
    EXPECT_EQ(u"row7", Text(rows[7]));
    EXPECT_EQ((std::vector<LPARAM>{7}), sorted());
}

// The points sit on both sides of the borders. Intervals include their left end and leave out the
// right one: for R, 62 is still the label and 63 is right of it.
TEST_F(TreeTest, HitTestingNamesExactlyOnePartOfTheRow) {
    Tree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES);
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)Pictures(16, 16, {RGB(0, 0, 200)}));
    HTREEITEM r = Insert(TVI_ROOT, TVI_LAST, u"R", 0, TVIF_IMAGE | TVIF_SELECTEDIMAGE, 0);
    HTREEITEM c = Insert(r, TVI_LAST, u"Kid", 0, TVIF_IMAGE | TVIF_SELECTEDIMAGE, 0);
    Expand(r, TVE_EXPAND);
    // R, level 0: own column [0, 19), state image [19, 35), picture [35, 51), label
    // [51, 63). Kid, level 1: [19, 38), [38, 54), [54, 70), label [70, 98).
    const struct {
        int x, y;
        UINT flags;
        HTREEITEM item;
    } cases[] = {
        {5, 5, TVHT_ONITEMBUTTON, r},
        {20, 5, TVHT_ONITEMSTATEICON, r},
        {40, 5, TVHT_ONITEMICON, r},
        {52, 5, TVHT_ONITEMLABEL, r},
        {62, 5, TVHT_ONITEMLABEL, r},
        {63, 5, TVHT_ONITEMRIGHT, r},
        {5, kRow + 5, TVHT_ONITEMINDENT, c},
        {25, kRow + 5, TVHT_ONITEMINDENT, c}, // no children: no button
        {40, kRow + 5, TVHT_ONITEMSTATEICON, c},
        {60, kRow + 5, TVHT_ONITEMICON, c},
        {97, kRow + 5, TVHT_ONITEMLABEL, c},
        {98, kRow + 5, TVHT_ONITEMRIGHT, c},
        {5, 100, TVHT_NOWHERE, nullptr},
        {-1, 5, TVHT_TOLEFT, nullptr},
        {200, 5, TVHT_TORIGHT, nullptr},
        {5, 150, TVHT_BELOW, nullptr},
        {-1, -1, TVHT_ABOVE | TVHT_TOLEFT, nullptr},
    };
    // The flags are compared whole, not bit by bit, so a second part reported for the same point
    // would fail.
    for (const auto& k : cases) {
        const TVHITTESTINFO info = Hit(k.x, k.y);
        EXPECT_EQ(k.flags, info.flags) << k.x << "," << k.y;
        EXPECT_EQ(k.item, info.hItem) << k.x << "," << k.y;
    }
    // The label is 8 pixels a character plus 4: 51 + 8 + 4 = 63.
    EXPECT_EQ((RECT{51, 0, 63, kRow}), ItemRect(r, TRUE));
    EXPECT_EQ((RECT{0, kRow, 200, 2 * kRow}), ItemRect(c, FALSE));
    // A hidden item has no rectangle.
    Expand(r, TVE_COLLAPSE);
    RECT none{};
    // Done by hand because ItemRect expects success.
    std::memcpy(&none, &c, sizeof c);
    EXPECT_FALSE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, (LPARAM)&none));
}

// The rows of the rule, drawn by the test: each row's item by level, its own and
// its ancestors' lines, button, picture and label.
struct RowPlan {
    // 0 for a top item. It gives the row's horizontal place and the number of entries in cont.
    int level;
    std::vector<bool> cont; // per level above: that ancestor has a next sibling
    // Whether the row has a sibling before it, a sibling after it, a parent and children, and
    // whether those are shown. These decide how far its lines reach and which button it gets.
    bool prev, next, parent, children, expanded;
    const char16_t* text;
    COLORREF picture;
    // A label whose background is the window colour is not filled.
    COLORREF labelBack, labelText;
    bool focus;
};

// Draws every second pixel of a vertical or horizontal line; the end point is left out. Dots
// depend on x + y in the window and not on the start of the line, so pieces drawn separately fit
// together: at x = 9 the dots fall on y = 1, 3, 5.
void DrawDots(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
    if (x0 == x1) {
        for (int y = y0; y < y1; ++y)
            if (((x0 + y) & 1) == 0) SetPixelV(dc, x0, y, c);
    } else {
        for (int x = x0; x < x1; ++x)
            if (((x + y0) & 1) == 0) SetPixelV(dc, x, y0, c);
    }
}

void Fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Draws the rows from the top in the order background, lines, button, picture, label, focus. The
// order matters where they overlap: the button's box has to cover the dots that run through it.
void DrawPlan(HDC dc, int width, const std::vector<RowPlan>& plan, bool lines, bool buttons) {
    const COLORREF back = GetSysColor(COLOR_WINDOW), grey = GetSysColor(COLOR_GRAYTEXT);
    for (size_t i = 0; i < plan.size(); ++i) {
        const RowPlan& p = plan[i];
        const int y = (int)i * kRow, cy = y + kRow / 2;
        Fill(dc, RECT{0, y, width, y + kRow}, back);
        const int k = p.level + 1; // TVS_LINESATROOT
        // Level 0 has its own column at 0, the line's centre at 9 and the picture at 19; level 1
        // has 19, 28 and 38.
        const int own = (k - 1) * kIndent, x0 = k * kIndent, cx = own + kIndent / 2;
        if (lines) {
            // An ancestor's line runs through the row only if more siblings of that ancestor
            // follow below.
            for (int a = 0; a < p.level; ++a)
                if (p.cont[(size_t)a])
                    DrawDots(dc, a * kIndent + kIndent / 2, y, a * kIndent + kIndent / 2, y + kRow,
                             grey);
            // The line reaches up to a sibling or a parent. The very first top row has neither, so
            // its line starts at the middle.
            DrawDots(dc, cx, p.prev || p.parent ? y : cy, cx, cy, grey);
            if (p.next) DrawDots(dc, cx, cy, cx, y + kRow, grey);
            DrawDots(dc, cx, cy, x0, cy, grey);
        }
        if (buttons && p.children) {
            // 9 by 9 around the centre, with a bar of 5 for minus and a second one across it for
            // plus.
            RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
            Fill(dc, box, back);
            HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_3DSHADOW));
            FrameRect(dc, &box, frame);
            DeleteObject(frame);
            Fill(dc, RECT{cx - 2, cy, cx + 3, cy + 1}, GetSysColor(COLOR_WINDOWTEXT));
            if (!p.expanded)
                Fill(dc, RECT{cx, cy - 2, cx + 1, cy + 3}, GetSysColor(COLOR_WINDOWTEXT));
        }
        // 16 high in a row of 18, so one pixel is free above and below.
        Fill(dc, RECT{x0, y + 1, x0 + 16, y + 17}, p.picture);
        const int tw = 8 * (int)std::char_traits<char16_t>::length(p.text);
        // The label includes 2 pixels on each side of the text: "one" starts at 35 and ends at 35
        // + 24 + 4 = 63.
        RECT label{x0 + 16, y, x0 + 16 + tw + 4, y + kRow};
        if (p.labelBack != back) Fill(dc, label, p.labelBack);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, p.labelText);
        RECT tr{label.left + 2, label.top, label.right - 2, label.bottom};
        DrawTextW(dc, p.text, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        if (p.focus) DrawFocusRect(dc, &label);
    }
    // Below the last row there is only background; the height just has to pass the bottom of the
    // picture.
    Fill(dc, RECT{0, (int)plan.size() * kRow, width, 1000}, back);
}

// Four shown rows take 72 of the 90 pixels, so the empty part below them is compared as well.
TEST_F(TreeTest, PaintsTheRowsOfTheRule) {
    const int w = 160, h = 90;
    Tree(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, w, h);
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL,
                 (LPARAM)Pictures(16, 16, {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 200)}));
    const UINT pic = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    HTREEITEM one = Insert(TVI_ROOT, TVI_LAST, u"one", 0, pic, 0);
    HTREEITEM kid1 = Insert(one, TVI_LAST, u"kid1", 0, pic, 1);
    Insert(one, TVI_LAST, u"kid2", 0, pic, 1);
    HTREEITEM two = Insert(TVI_ROOT, TVI_LAST, u"two", 0, pic, 2);
    // Never shown, since its parent stays collapsed; it is there to give "two" a plus button.
    Insert(two, TVI_LAST, u"hidden", 0, pic, 2);
    Expand(one, TVE_EXPAND);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)kid1);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), back = GetSysColor(COLOR_WINDOW);
    const COLORREF red = RGB(200, 0, 0), green = RGB(0, 150, 0), blue = RGB(0, 0, 200);
    const struct {
        const char* what;
        bool focus;
        COLORREF selBack, selText;
    } cases[] = {
        {"selected without the focus", false, GetSysColor(COLOR_3DFACE), text},
        {"selected with the focus", true, GetSysColor(COLOR_HIGHLIGHT),
         GetSysColor(COLOR_HIGHLIGHTTEXT)},
    };
    // The case without the focus has to come first, because nothing here takes the focus away
    // again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.focus) SetFocus(tree);
        // Both children of "one" carry {true}, as "two" follows it and its line passes them. Only
        // "kid1" changes between the cases: its label takes the case's colours and, with the
        // focus, the dotted frame.
        const std::vector<RowPlan> plan = {
            {0, {}, false, true, false, true, true, u"one", red, back, text, false},
            {1,
             {true},
             false,
             true,
             true,
             false,
             false,
             u"kid1",
             green,
             c.selBack,
             c.selText,
             c.focus},
            {1, {true}, true, false, true, false, false, u"kid2", green, back, text, false},
            {0, {}, true, false, false, true, false, u"two", blue, back, text, false},
        };
        const auto want = ctltest::Drawn(w, h, [&](HDC dc) { DrawPlan(dc, w, plan, true, true); });
        EXPECT_EQ("", ctltest::Difference(Pixels(tree), want, w));
    }
}

// State image 1 is an empty box and 2 a checked one. The number sits in the state from bit 12 up,
// hence the shifts.
TEST_F(TreeTest, CheckBoxesDrawTheirStateImages) {
    const int w = 120, h = 60;
    Tree(TVS_CHECKBOXES, w, h);
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"A");
    HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, u"B", 0, TVIF_STATE, 0, INDEXTOSTATEIMAGEMASK(2),
                         TVIS_STATEIMAGEMASK);
    EXPECT_EQ(1u, State(a, TVIS_STATEIMAGEMASK) >> 12); // taken when inserted without one
    EXPECT_EQ(2u, State(b, TVIS_STATEIMAGEMASK) >> 12);
    const COLORREF back = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
    const auto want = ctltest::Drawn(w, h, [&](HDC dc) {
        Fill(dc, RECT{0, 0, w, h}, back);
        const char16_t* texts[] = {u"A", u"B"};
        for (int i = 0; i < 2; ++i) {
            const int y = i * kRow;
            // The picture 16 x 16 centred in the row, its box at (2, 2).
            RECT box{2, y + 1 + 2, 15, y + 1 + 15};
            DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (i == 1 ? DFCS_CHECKED : 0));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, text);
            // The state picture takes the place of the indent at the left; the text begins 2
            // pixels after its 16.
            RECT tr{16 + 2, y, 16 + 8 + 2, y + kRow};
            DrawTextW(dc, texts[i], -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        }
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(tree), want, w));
    // The parent's answer decides what is drawn: a callback item answered checked.
    SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
    // Inserted without a state, so the check mark in the expected picture can come only from the
    // parent's answer.
    Callback(TVI_ROOT, 0);
    answerStateMask = TVIS_STATEIMAGEMASK;
    answerState[0] = INDEXTOSTATEIMAGEMASK(2);
    const auto checked = ctltest::Drawn(w, h, [&](HDC dc) {
        Fill(dc, RECT{0, 0, w, h}, back);
        RECT box{2, 3, 15, 16};
        DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text);
        // The text comes from the parent as well: "row0" for lParam 0, 32 wide.
        RECT tr{18, 0, 18 + 32, kRow};
        DrawTextW(dc, u"row0", -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(tree), checked, w));
}

// The parent is asked once before the paint and once for each row, sees the colours the control
// means to use, and may replace them together with the font.
TEST_F(TreeTest, CustomDrawingAsksBeforeThePaintAndEachRowAndTakesItsColours) {
    const int w = 120, h = 40;
    Tree(0, w, h);
    HTREEITEM a = Callback(TVI_ROOT, 1);
    HTREEITEM b = Callback(TVI_ROOT, 2);
    // The parent's answer decides the painted selection: b, whatever the caret.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)a);
    // a has no entry and is answered with both bits off, so it is painted plain although the caret
    // is on it.
    answerStateMask = TVIS_SELECTED | TVIS_DROPHILITED;
    answerState[2] = TVIS_SELECTED | TVIS_DROPHILITED;
    prepaintAnswer = CDRF_NOTIFYITEMDRAW;
    // a's label in a font of its own, 12 wide a character.
    LOGFONTW lf{};
    lf.lfHeight = 16;
    lf.lfWidth = 12;
    HFONT wide = CreateFontIndirectW(&lf);
    std::vector<COLORREF> offered;
    itemDraw = [&](NMTVCUSTOMDRAW* cd) {
        // Noted before the handler changes anything, so it shows what the control itself offered.
        offered.push_back(cd->clrTextBk);
        if (cd->nmcd.lItemlParam != 1) return (LRESULT)CDRF_DODEFAULT;
        cd->clrText = RGB(255, 0, 0);
        cd->clrTextBk = RGB(255, 255, 0);
        SelectObject(cd->nmcd.hdc, wide);
        // Tells the control that another font is in the device context, so the label has to be
        // measured again.
        return (LRESULT)CDRF_NEWFONT;
    };
    stages.clear();
    InvalidateRect(tree, nullptr, TRUE);
    const auto px = Pixels(tree);
    // One prepaint stage and two rows. The handler doesn't ask for stages after the painting, so
    // none arrive.
    ASSERT_EQ(3u, stages.size());
    EXPECT_EQ((std::pair<DWORD, DWORD_PTR>{CDDS_PREPAINT, 0}), stages[0]);
    EXPECT_EQ((std::pair<DWORD, DWORD_PTR>{CDDS_ITEMPREPAINT, (DWORD_PTR)a}), stages[1]);
    EXPECT_EQ((std::pair<DWORD, DWORD_PTR>{CDDS_ITEMPREPAINT, (DWORD_PTR)b}), stages[2]);
    // b is offered the highlight colours: the answer made it drop-highlighted.
    EXPECT_EQ((std::vector<COLORREF>{GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_HIGHLIGHT)}),
              offered);
    // A label is its text's width in the font it is drawn with plus 4: "row1" 48 in
    // the parent's font, "row2" 32 in the control's.
    const auto want = ctltest::Drawn(w, h, [&](HDC dc) {
        Fill(dc, RECT{0, 0, w, h}, GetSysColor(COLOR_WINDOW));
        SetBkMode(dc, TRANSPARENT);
        // 4 * 12 + 4 = 52 wide for the wide font, against 4 * 8 + 4 = 36 for the row below, which
        // shows that the font did not carry over.
        Fill(dc, RECT{0, 0, 52, kRow}, RGB(255, 255, 0));
        SetTextColor(dc, RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(dc, wide);
        RECT t0{2, 0, 50, kRow};
        DrawTextW(dc, u"row1", -1, &t0, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        SelectObject(dc, old);
        Fill(dc, RECT{0, kRow, 36, 2 * kRow}, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        RECT t1{2, kRow, 34, 2 * kRow};
        DrawTextW(dc, u"row2", -1, &t1, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    });
    EXPECT_EQ("", ctltest::Difference(px, want, w));
    // The function refers to local variables of this test, so it is taken away before they go.
    itemDraw = nullptr;
    DeleteObject(wide);
}

TEST_F(TreeTest, RowHeightFollowsTheFontAndPicturesUntilSetAndMinusOneRestoresIt) {
    Tree(0);
    // The text line of 16 plus 2.
    EXPECT_EQ(kRow, SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
    // The message returns the height that held before, not the new one.
    EXPECT_EQ(kRow, SendMessageW(tree, TVM_SETITEMHEIGHT, 25, 0));
    EXPECT_EQ(24, SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0)); // made even
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)Pictures(16, 21, {RGB(1, 2, 3)}));
    EXPECT_EQ(24,
              SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0)); // set: the pictures do not change it
    EXPECT_EQ(24, SendMessageW(tree, TVM_SETITEMHEIGHT, (WPARAM)(WORD)-1, 0));
    // The set height is gone and the picture of 21 now counts, being higher than the text line.
    EXPECT_EQ(22, SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0)); // 21 + 2, made even
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    // Without pictures the font decides again.
    EXPECT_EQ(kRow, SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
    SetWindowLongW(tree, GWL_STYLE, GetWindowLongW(tree, GWL_STYLE) | TVS_NONEVENHEIGHT);
    SendMessageW(tree, TVM_SETITEMHEIGHT, 25, 0);
    // With TVS_NONEVENHEIGHT an odd height is kept as it was given.
    EXPECT_EQ(25, SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(kIndent, SendMessageW(tree, TVM_GETINDENT, 0, 0));
    SendMessageW(tree, TVM_SETINDENT, 2, 0);
    // Smaller than the default of 19 and still taken as it is.
    EXPECT_EQ(2, SendMessageW(tree, TVM_GETINDENT, 0, 0));
}

// ---- input

TEST_F(TreeTest, TheRightClickIsToldAfterTheReleaseBeforeThePressHandlerReturns) {
    // The order is the point here, so the tree's window procedure is wrapped and the parent's
    // handler writes to the same log. Both sides then appear in one sequence.
    Tree(0);
    Insert(TVI_ROOT, TVI_LAST, u"a");
    // The wrapping procedure captures nothing, as it must convert to a plain function pointer, so
    // it reaches the log and the first procedure through statics.
    static std::vector<std::string>* log = nullptr;
    static WNDPROC original = nullptr;
    std::vector<std::string> lines;
    log = &lines;
    original = (WNDPROC)SetWindowLongPtrW(
        tree, GWLP_WNDPROC, (LONG_PTR) + [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_RBUTTONDOWN) log->push_back("press");
            if (m == WM_RBUTTONUP) log->push_back("release seen");
            if (m == WM_CONTEXTMENU) log->push_back("context menu");
            const LRESULT r = CallWindowProcW(original, h, m, w, l);
            if (m == WM_RBUTTONDOWN) log->push_back("press returns");
            return r;
        });
    // Takes the place of the fixture's handler, so heard stays empty in this test. The key state
    // is negative while the button is down.
    uitest::SetHandler(top, [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
        if (msg != WM_NOTIFY || ((NMHDR*)l)->code != NM_RCLICK) return false;
        lines.push_back(GetAsyncKeyState(VK_RBUTTON) < 0 ? "told while held"
                                                         : "told after the release");
        *r = rclickAnswer;
        return true;
    });
    MoveTo(tree, 5, 5);
    xeport::InputMouseButton(VK_RBUTTON, false);
    // Both events are queued before anything is pumped. The release is therefore waiting when the
    // tree handles the press, and the tree takes it there: "release seen" never appears in the
    // log.
    xeport::InputMouseButton(VK_RBUTTON, true);
    uitest::Pump();
    EXPECT_EQ((std::vector<std::string>{"press", "told after the release", "context menu",
                                        "press returns"}),
              lines);
    // The press handler must have given the mouse back, or later input would keep going to the
    // tree.
    EXPECT_NE(tree, GetCapture());
    // A non-zero answer: no context menu. A press sent without input is a click at once.
    lines.clear();
    rclickAnswer = 1;
    // No button is really down, so there is no release to wait for and the answer must come before
    // the call returns.
    SendMessageW(tree, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ((std::vector<std::string>{"press", "told after the release", "press returns"}),
              lines);
    // The first procedure is put back and log cleared while lines still exists, because destroying
    // the tree sends it more messages.
    SetWindowLongPtrW(tree, GWLP_WNDPROC, (LONG_PTR)original);
    log = nullptr;
}

// Two clicks at each place, so every change is also seen undone. A row is 18 high, so y = 9 is its
// middle.
TEST_F(TreeTest, ClicksOnTheButtonAndTheBoxAndDoubleClicksAndSpaceTurnThingsOver) {
    Tree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
    HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"p");
    Insert(p, TVI_LAST, u"kid");
    // p: button column [0, 19), state image [19, 35), label [35, 47).
    Click(tree, 9, 9);
    EXPECT_NE(0u, State(p, TVIS_EXPANDED));
    Click(tree, 9, 9);
    EXPECT_EQ(0u, State(p, TVIS_EXPANDED));
    EXPECT_EQ(nullptr, Next(nullptr, TVGN_CARET)); // the button selects nothing
    Click(tree, 25, 9);
    // State image 2 is the checked box; the second click brings back 1.
    EXPECT_EQ(2u, State(p, TVIS_STATEIMAGEMASK) >> 12);
    Click(tree, 25, 9);
    EXPECT_EQ(1u, State(p, TVIS_STATEIMAGEMASK) >> 12);
    // Four button events at one moment of the clock, so the two clicks count as one double click.
    // Moving the clock on afterwards keeps the next one from joining them.
    auto doubleClick = [&](int x, int y) {
        MoveTo(tree, x, y);
        for (bool up : {false, true, false, true}) xeport::InputMouseButton(VK_LBUTTON, up);
        uitest::Pump();
        xeport::ClockAdvance(1000);
    };
    heard.clear();
    doubleClick(40, 9);
    EXPECT_NE(0u, State(p, TVIS_EXPANDED));
    // The first of the two clicks has already selected the item.
    EXPECT_EQ(p, Next(nullptr, TVGN_CARET));
    const std::vector<UINT> codes = Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), NM_DBLCLK), codes.end());
    doubleClick(40, 9);
    EXPECT_EQ(0u, State(p, TVIS_EXPANDED));
    dblclkAnswer = 1;
    doubleClick(40, 9);
    // The parent answered that it dealt with the double click, so the item stays collapsed.
    EXPECT_EQ(0u, State(p, TVIS_EXPANDED));
    Tap(VK_SPACE);
    // The space bar works on the item with the caret, which the double clicks left on p.
    EXPECT_EQ(2u, State(p, TVIS_STATEIMAGEMASK) >> 12);
    Tap(VK_SPACE);
    EXPECT_EQ(1u, State(p, TVIS_STATEIMAGEMASK) >> 12);
}

// One walk through the keys, in which each step starts where the last one ended, so the steps
// can't be reordered.
TEST_F(TreeTest, KeysMoveTheCaretAndExpandAndCollapse) {
    Tree(0, 200, 5 * kRow + 4); // a page of 5 rows
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"a");
    HTREEITEM a1 = Insert(a, TVI_LAST, u"a1");
    HTREEITEM a11 = Insert(a1, TVI_LAST, u"a11");
    HTREEITEM a2 = Insert(a, TVI_LAST, u"a2");
    // The top-level items by position. While a is collapsed these are also the shown rows.
    std::vector<HTREEITEM> roots{a};
    for (int i = 0; i < 8; ++i) roots.push_back(Insert(TVI_ROOT, TVI_LAST, u"r"));
    SetFocus(tree);
    auto caret = [&] { return Next(nullptr, TVGN_CARET); };
    Tap(VK_DOWN); // no caret yet: the top item
    EXPECT_EQ(a, caret());
    Tap(VK_RIGHT); // expands
    EXPECT_NE(0u, State(a, TVIS_EXPANDED));
    EXPECT_EQ(a, caret());
    Tap(VK_RIGHT); // to the first child
    EXPECT_EQ(a1, caret());
    Tap(VK_ADD);
    EXPECT_NE(0u, State(a1, TVIS_EXPANDED));
    Tap(VK_DOWN);
    EXPECT_EQ(a11, caret());
    Tap(VK_DOWN);
    EXPECT_EQ(a2, caret());
    Tap(VK_LEFT); // no children: the parent
    EXPECT_EQ(a, caret());
    Tap(VK_LEFT); // expanded: collapses
    EXPECT_EQ(0u, State(a, TVIS_EXPANDED));
    Tap(VK_MULTIPLY); // the whole subtree
    EXPECT_NE(0u, State(a, TVIS_EXPANDED));
    EXPECT_NE(0u, State(a1, TVIS_EXPANDED));
    Tap(VK_SUBTRACT);
    EXPECT_EQ(0u, State(a, TVIS_EXPANDED));
    Tap(VK_END);
    EXPECT_EQ(roots.back(), caret());
    Tap(VK_HOME);
    EXPECT_EQ(a, caret());
    Tap(VK_NEXT); // a page less one row
    // Four rows on from the first one: the old last row stays in view as the new first.
    EXPECT_EQ(roots[4], caret());
    Tap(VK_PRIOR);
    EXPECT_EQ(a, caret());
    // The caret kept in view: End scrolls the last row to the bottom.
    Tap(VK_END);
    // Nine rows with five in view, so the first shown one is 9 - 5 = 4.
    EXPECT_EQ(roots[4], Next(nullptr, TVGN_FIRSTVISIBLE));
    (void)a11;
}

// The scroll position is the index of the top row, so the checks compare it with the item the tree
// names as first visible.
TEST_F(TreeTest, ScrollBarsCountRowsAndEveryCodeMovesTheView) {
    Tree(0, 200, 8 * kRow + 4); // a page of 8 rows
    std::vector<HTREEITEM> rows;
    for (int i = 0; i < 30; ++i) rows.push_back(Insert(TVI_ROOT, TVI_LAST, u"row"));
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &si));
    EXPECT_EQ(0, si.nMin);
    EXPECT_EQ(29, si.nMax);
    // The page is the number of whole rows; the 4 spare pixels don't count. The last possible
    // position is then 30 - 8 = 22.
    EXPECT_EQ(8u, si.nPage);
    // Besides reading the bar it checks that the view agrees. That works as long as the rows are
    // the inserted ones in their order.
    auto pos = [&] {
        SCROLLINFO s{sizeof s, SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(tree, SB_VERT, &s);
        EXPECT_EQ(rows[(size_t)s.nPos], Next(nullptr, TVGN_FIRSTVISIBLE));
        return s.nPos;
    };
    // Run in sequence, each from where the last one ended: a page down from 1 gives 9. Whatever
    // would pass the end stops at 22, as with the thumb at 40.
    const struct {
        WPARAM code;
        int want;
    } codes[] = {
        {SB_LINEDOWN, 1},
        {SB_PAGEDOWN, 9},
        {SB_LINEUP, 8},
        {SB_PAGEUP, 0},
        {SB_BOTTOM, 22},
        {SB_TOP, 0},
        {MAKEWPARAM(SB_THUMBPOSITION, 5), 5},
        {MAKEWPARAM(SB_THUMBTRACK, 40), 22},
        {SB_ENDSCROLL, 22},
        {SB_LINEDOWN, 22},
    };
    for (const auto& c : codes) {
        SendMessageW(tree, WM_VSCROLL, c.code, 0);
        EXPECT_EQ(c.want, pos()) << "code " << LOWORD(c.code);
    }
    SendMessageW(tree, WM_VSCROLL, SB_TOP, 0);
    // A wheel notch scrolls three rows; halves add up.
    SendMessageW(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), 0);
    EXPECT_EQ(3, pos());
    SendMessageW(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-60), 0);
    // Half a notch moves nothing yet, but it is remembered, and the second half completes the
    // three rows.
    EXPECT_EQ(3, pos());
    SendMessageW(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-60), 0);
    EXPECT_EQ(6, pos());
    // Ensuring an item visible brings it to the bottom row.
    SendMessageW(tree, TVM_ENSUREVISIBLE, 0, (LPARAM)rows[20]);
    // Row 20 at the bottom of a page of 8 puts 20 - 7 = 13 at the top.
    EXPECT_EQ(13, pos());
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, (LPARAM)rows[2]));
    EXPECT_EQ(2, pos());

    // Horizontally the range is the widest row drawn.
    Insert(TVI_ROOT, TVI_FIRST, u"a rather long text that passes the right edge");
    // The new first item moves the others down by one, so rows no longer matches the positions and
    // pos() is not used after this.
    SendMessageW(tree, WM_VSCROLL, SB_TOP, 0);
    // The width of a row is known once it has been drawn, so a paint has to come before the range
    // is read.
    Pixels(tree);
    SCROLLINFO hs{sizeof hs, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(tree, SB_HORZ, &hs));
    // 45 characters of 8 and the label's 4 make 364; the range starts at 0, so its end is one
    // less.
    EXPECT_EQ(8 * 45 + 4 - 1, hs.nMax);
    SendMessageW(tree, WM_HSCROLL, SB_LINERIGHT, 0);
    GetScrollInfo(tree, SB_HORZ, &hs);
    EXPECT_EQ(10, hs.nPos);
    RECT label = ItemRect(Next(nullptr, TVGN_ROOT), TRUE);
    // The label starts at the left edge when nothing is scrolled, so it is now as far outside as
    // the view moved.
    EXPECT_EQ(-10, label.left);
    SendMessageW(tree, WM_HSCROLL, SB_LEFT, 0);
    GetScrollInfo(tree, SB_HORZ, &hs);
    EXPECT_EQ(0, hs.nPos);

    // Without scrolling nothing moves.
    DestroyWindow(tree);
    Tree(TVS_NOSCROLL, 200, 8 * kRow + 4);
    for (int i = 0; i < 30; ++i) Insert(TVI_ROOT, TVI_LAST, u"row");
    HTREEITEM first = Next(nullptr, TVGN_ROOT);
    SendMessageW(tree, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(first, Next(nullptr, TVGN_FIRSTVISIBLE));
    // The rows don't fit, and yet no bar appears and the scroll message has no effect.
    EXPECT_EQ(0, GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL);
}

// The fixture's list of requests serves as a sign of painting here: callback rows can't be painted
// without asking.
TEST_F(TreeTest, WithRedrawOffNothingIsPaintedOrScrolledUntilItIsBackOn) {
    Tree(0, 200, 4 * kRow);
    for (int i = 0; i < 2; ++i) Callback(TVI_ROOT, i);
    Paint();
    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    // Twelve rows in a window of four need a bar, but it may not appear while redrawing is off.
    for (int i = 2; i < 12; ++i) Callback(TVI_ROOT, i);
    asked.clear();
    uitest::Pump();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(0, GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL);
    SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    // The bar comes with the switch itself, before the pixels are fetched.
    EXPECT_NE(0, GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL);
    Pixels(tree);
    EXPECT_FALSE(asked.empty());
}

// ---- a deep tree on a small stack

struct DeepRun {
    // Carries the results out of the thread, so that the expectations can be checked on the test's
    // own thread. The starting values differ from the expected ones, so a run that stops early
    // fails.
    int inserted = 0;
    int shownAfterExpanding = 0;
    bool lastIsDeepest = false;
    bool painted = false;
    int deletedTold = 0;
    int countAfter = -1;
};

// Builds one chain in which each item is the only child of the one before, then expands, paints,
// scrolls and deletes it. It makes its own parent window, so the windows belong to this thread and
// their messages are handled on its small stack.
void* DeepTree(void* arg) {
    auto* run = static_cast<DeepRun*>(arg);
    const int depth = 100000;
    // The window procedure captures nothing, so the count is static and has to be reset for each
    // run.
    static int told;
    told = 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_NOTIFY && ((NMHDR*)l)->code == TVN_DELETEITEMW) ++told;
        return DefWindowProcW(h, m, w, l);
    };
    wc.lpszClassName = u"XeDeepTreeParent";
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, u"XeDeepTreeParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300,
                                  200, nullptr, nullptr, nullptr, nullptr);
    HWND tree =
        CreateWindowExW(0, WC_TREEVIEWW, u"",
                        WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 0,
                        0, 300, 200, parent, (HMENU)1, nullptr, nullptr);
    std::vector<HTREEITEM> chain;
    // Kept on the heap, as the handles alone would be larger than the thread's stack.
    chain.reserve(depth);
    HTREEITEM at = TVI_ROOT;
    for (int i = 0; i < depth; ++i) {
        TVINSERTSTRUCTW in{};
        in.hParent = at;
        in.hInsertAfter = TVI_LAST;
        in.item.mask = TVIF_TEXT;
        in.item.pszText = const_cast<LPWSTR>(u"level");
        at = (HTREEITEM)SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&in);
        // Stops at the first refusal; the count then tells how deep it got.
        if (!at) break;
        chain.push_back(at);
    }
    run->inserted = (int)chain.size();
    // From the top down, so each item is already shown when it is expanded.
    for (HTREEITEM item : chain) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)item);
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    GetScrollInfo(tree, SB_VERT, &si);
    // The range counts shown rows from 0, so its end plus one is their number.
    run->shownAfterExpanding = si.nMax + 1;
    run->lastIsDeepest =
        !chain.empty() &&
        (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_LASTVISIBLE, 0) == chain.back();
    UpdateWindow(tree);
    // Scrolls to the far end of the chain, so the next paint deals with rows that have nearly a
    // hundred thousand levels above them.
    if (!chain.empty()) SendMessageW(tree, TVM_ENSUREVISIBLE, 0, (LPARAM)chain.back());
    InvalidateRect(tree, nullptr, TRUE);
    UpdateWindow(tree);
    TVHITTESTINFO info{{100, 100}, 0, nullptr};
    SendMessageW(tree, TVM_HITTEST, 0, (LPARAM)&info);
    // An item found in the middle of the window shows that rows are laid out there after the
    // scrolling.
    run->painted = info.hItem != nullptr;
    // The first item holds all the others, so this one message has to free the whole chain.
    if (!chain.empty()) SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)chain.front());
    // Read before the window is destroyed, so it counts the notices of the deletion alone.
    run->deletedTold = told;
    run->countAfter = (int)SendMessageW(tree, TVM_GETCOUNT, 0, 0);
    DestroyWindow(parent);
    UnregisterClassW(u"XeDeepTreeParent", nullptr);
    return nullptr;
}

// Inserting, expanding, walking, painting and deleting must all get along without one call per
// level, since the depth is far more than such a stack could hold.
TEST_F(TreeTest, AHundredThousandNestedItemsNeedNoStack) {
    // The whole run on a thread of 256 KB: any walk that recursed would overflow it.
    DeepRun run;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(&thread, &attr, DeepTree, &run));
    // The thread writes into run, which lives on this stack, so it has to be over before the
    // results are read.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(100000, run.inserted);
    EXPECT_EQ(100000, run.shownAfterExpanding);
    EXPECT_TRUE(run.lastIsDeepest);
    EXPECT_TRUE(run.painted);
    EXPECT_EQ(100000, run.deletedTold);
    EXPECT_EQ(0, run.countAfter);
}

} // namespace
