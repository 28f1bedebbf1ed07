// The view's child windows: where they open and in which state, the one active
// child, the items of minimised windows, Ctrl+Tab cycling and closing. The child
// window's own messages (minimising, closing) are sent here as it sends them.
#include <xeport/menu.h>

#include <typeinfo>

#include "hosts/KestrovaX/XeAxDom.h"
#include "XeHostFrame/XeHostWindows.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "shortcut_view_fixture.h"

namespace {

// The helpers open, minimise and close child windows of a real view by sending it the messages a
// child would send. A test adds forms, and shortcut entries that name them, then makes the view
// and opens entries. An entry's m_hWnd leads back to its window, and the view, the entry and the
// frame then show the result. Message order matters: the view must hear of a change while the
// child's old state can still be read, and a child pointer is dead once Close has run.
struct ChildWindows : ShortcutViewTest {
    // The message's result is dropped: success is read from the entry, whose m_hWnd the view has
    // filled in by the time SendMessage returns. With no form passed, the form named in the entry
    // decides.
    Xe_ChildDialog* Open(XeICon* entry, XeForm* form = nullptr) {
        view->SendMessage(XE_WM_OPENWINDOW, (WPARAM)entry, (LPARAM)form);
        return Child(entry);
    }
    // Gives null both for an entry without a window and for a handle whose object is not an
    // Xe_ChildDialog, so tests can use it to check that nothing is open.
    static Xe_ChildDialog* Child(const XeICon* entry) {
        return entry->m_hWnd ? dynamic_cast<Xe_ChildDialog*>(CWnd::FromHandlePermanent(entry->m_hWnd)) : nullptr;
    }
    // Minimising as the child window does it: the view hears first, then the window
    // goes and the view puts its item in.
    void Minimise(Xe_ChildDialog* child) {
        // This goes first because the lParam must carry the state from before minimising.
        view->SendMessage(XE_WM_CHILDMINIMIZING, (WPARAM)child, child->GetWindowState());
        // Has to be saved ahead of ShowWindow, which would turn the state into minimised and lose
        // what the window should go back to.
        child->m_nSavedState = child->GetWindowState();
        child->ShowWindow(SW_MINIMIZE);
        child->ShowWindow(SW_HIDE);
        // This message names the child by handle, while XE_WM_CHILDMINIMIZING passes the object.
        // The 0 stands for a window going down to an item; Close passes 1.
        view->SendMessage(XE_WM_CHILDMINIMIZED, (WPARAM)child->m_hWnd, 0);
    }
    // Closing as the child window does it on WM_CLOSE.
    void Close(Xe_ChildDialog* child) {
        view->SendMessage(XE_WM_CHILDMINIMIZED, (WPARAM)child->m_hWnd, 1);
        // The lParam says whether the closing window was maximised, so that the view can hand that
        // state to the next one. It is sent before DestroyWindow, after which the object has
        // deleted itself.
        view->SendMessage(XE_WM_CHILDCLOSED, (WPARAM)child, child->GetWindowState() == 1 ? 1 : 0);
        child->DestroyWindow();
    }
    // The child windows from the top of the z-order down.
    std::vector<Xe_ChildDialog*> ZOrder() {
        // GW_CHILD starts at the topmost child and GW_HWNDNEXT goes down, so out[0] is the top
        // window. Hidden and minimised children are listed too; windows of another class fail the
        // cast and are left out.
        std::vector<Xe_ChildDialog*> out;
        for (HWND h = GetWindow(view->m_hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            if (auto* c = dynamic_cast<Xe_ChildDialog*>(CWnd::FromHandlePermanent(h))) out.push_back(c);
        return out;
    }
    // Gives the restored rectangle in the view's client coordinates even while the child is
    // minimised or maximised, which GetWindowRect would not.
    RECT Normal(Xe_ChildDialog* child) {
        WINDOWPLACEMENT p{};
        p.length = sizeof p;
        GetWindowPlacement(child->m_hWnd, &p);
        return p.rcNormalPosition;
    }
};

} // namespace

TEST_F(ChildWindows, TheCascadeOffsetIsASeventhRoundedUpToAStep) {
    // The offset is (width / 7 / step + 1) * step in whole numbers. For 700: 100 / 21 = 4, plus
    // one is 5 steps, 105. For 148: 21 / 21 = 1, plus one is 2 steps, 42. For 441: 63 / 21 = 3,
    // plus one is 4 steps, 84.
    struct Case {
        int width;
        int offsetX;
    };
    // A seventh already a whole number of steps still gains one.
    const Case cases[] = {{700, 105}, {147, 42}, {148, 42}, {7 * 21 * 3, 84}};
    MakeView();
    view->m_nCascadeStepX = 21;
    view->m_nCascadeStepY = 10;
    RECT outer{}, client{};
    view->GetWindowRect(&outer);
    view->GetClientRect(&client);
    // What the border takes from the window is added back below, so the client area is exactly
    // c.width by 400.
    const int frameX = outer.right - outer.left - client.right, frameY = outer.bottom - outer.top - client.bottom;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        view->MoveWindow(0, 0, c.width + frameX, 400 + frameY);
        // Forgets the last cascade position, so that this case starts at the top left and does not
        // step on from the one before.
        view->m_rcCascade = RECT{0, 0, 0, 0};
        const RECT r = view->NextCascadeRect();
        EXPECT_EQ(view->m_nCascadeOffsetX, c.offsetX);
        // The vertical offset takes its number of steps from the width, not from the height: 5
        // steps for 700 give 50 and a bottom of 350, where 400 / 7 / 10 + 1 would have given 6
        // steps.
        EXPECT_EQ(view->m_nCascadeOffsetY, c.offsetX / 21 * 10);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.right, c.width - c.offsetX);
        EXPECT_EQ(r.bottom, 400 - view->m_nCascadeOffsetY);
    }
}

TEST_F(ChildWindows, CascadedWindowsStepDownAndRestartAtTheRightEdge) {
    AddForm(u"f");
    MakeView(702, 402);
    view->m_nCascadeStepX = 100;
    view->m_nCascadeStepY = 30;
    RECT client{};
    view->GetClientRect(&client);
    std::vector<RECT> seen;
    for (int i = 0; i < 4; ++i) {
        XeICon* e = AddShortcut(u"s");
        Xe_ChildDialog* child = Open(e);
        ASSERT_NE(child, nullptr);
        // Keeps the rectangle the view has stored for its cascade, not the child's own window
        // rectangle.
        seen.push_back(view->m_rcCascade);
    }
    // The client is 698 wide: offset 100, so the first ends 100 short of the right
    // edge and the second, one step on, reaches it; the third starts again.
    ASSERT_EQ(client.right, 698);
    EXPECT_EQ(seen[0].left, 0);
    EXPECT_EQ(seen[0].right, 598);
    EXPECT_EQ(seen[1].left, 100);
    EXPECT_EQ(seen[1].top, 30);
    EXPECT_EQ(seen[1].right, client.right);
    EXPECT_EQ(seen[2].left, 0);
    EXPECT_EQ(seen[2].top, 0);
    // The fourth window steps on from the restarted third, so the cascade goes round again.
    EXPECT_EQ(seen[3].left, 100);
}

TEST_F(ChildWindows, AGivenAreaPlacesTheWindowAndLeftMinusOneCentresIt) {
    XeForm* placed = AddForm(u"placed", 2, RECT{30, 40, 230, 140});
    // The -1 is a mark, yet right and bottom still count from it: 199 - (-1) = 200 wide and 99 -
    // (-1) = 100 high.
    XeForm* centred = AddForm(u"centred", 2, RECT{-1, -1, 199, 99});
    // Left is -1 but top is 5, so the marks work separately: the top is kept as given while the
    // left is worked out.
    XeForm* wide = AddForm(u"wide", 2, RECT{-1, 5, 1999, 105});
    placed->m_bOverlapped = centred->m_bOverlapped = wide->m_bOverlapped = 1;
    MakeView(602, 402);
    Xe_ChildDialog* a = Open(AddShortcut(u"a", 0, 0, u"placed"));
    ASSERT_NE(a, nullptr);
    const RECT ra = Normal(a);
    EXPECT_EQ(ra.left, 30);
    EXPECT_EQ(ra.top, 40);
    EXPECT_GT(ra.right - ra.left, 200); // the frame comes on top of the form's area

    Xe_ChildDialog* b = Open(AddShortcut(u"b", 0, 0, u"centred"));
    ASSERT_NE(b, nullptr);
    const RECT rb = Normal(b);
    RECT client{};
    view->GetClientRect(&client);
    // The halves are whole-number divisions on both sides, hence the small tolerance.
    EXPECT_NEAR((rb.left + rb.right) / 2, client.right / 2, 2);
    EXPECT_NEAR((rb.top + rb.bottom) / 2, client.bottom / 2, 2);

    // Wider than the view: held at the left edge first, then at the right one, so
    // that its end stays in sight.
    Xe_ChildDialog* c = Open(AddShortcut(u"c", 0, 0, u"wide"));
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(Normal(c).right, client.right, 2);
    EXPECT_EQ(Normal(c).top, 5);
}

TEST_F(ChildWindows, OpeningFailsWithoutAnEntryOrADescription) {
    MakeView();
    EXPECT_EQ(view->SendMessage(XE_WM_OPENWINDOW, 0, 0), -1);
    // No form called "nothing" was added, so the entry is good but its description cannot be
    // found.
    XeICon* e = AddShortcut(u"a", 0, 0, u"nothing");
    EXPECT_EQ(view->SendMessage(XE_WM_OPENWINDOW, (WPARAM)e, 0), -1);
    // A failed opening must leave no trace, neither a handle in the entry nor a place in the list
    // of children.
    EXPECT_EQ(e->m_hWnd, nullptr);
    EXPECT_EQ(view->m_children.Count(), 0);
}

TEST_F(ChildWindows, BesideAMaximisedChildEveryStyleOpensMaximised) {
    // The second argument is the open style: 0 minimised, 1 maximised, 2 normal, 3 fixed frame.
    // GetWindowState uses the same numbers for its first three.
    AddForm(u"max", 1);
    AddForm(u"normal", 2);
    AddForm(u"min", 0);
    MakeView();
    Xe_ChildDialog* first = Open(AddShortcut(u"m", 0, 0, u"max"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWindowState(), 1);
    EXPECT_EQ(view->GetActiveChild(), first);
    for (const char16_t* form : {u"normal", u"min"}) {
        Xe_ChildDialog* next = Open(AddShortcut(u"n", 0, 0, form));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetWindowState(), 1);
        // Even the form with the minimised style becomes active here, unlike in the test that
        // follows.
        EXPECT_EQ(view->GetActiveChild(), next);
        // As a child says when it grows: the one maximised before is put back.
        view->SendMessage(XE_WM_CHILDMAXIMIZED, (WPARAM)next->m_hWnd, 0);
    }
    // Three windows are open by now and each was maximised when it opened; just the last may still
    // be.
    int maximised = 0;
    for (Xe_ChildDialog* c : ZOrder()) maximised += c->GetWindowState() == 1;
    EXPECT_EQ(maximised, 1);
}

TEST_F(ChildWindows, WithoutAMaximisedChildTheOpenStyleHolds) {
    AddForm(u"normal", 2);
    AddForm(u"min", 0);
    AddForm(u"fixed", 3);
    MakeView();
    Xe_ChildDialog* normal = Open(AddShortcut(u"n", 0, 0, u"normal"));
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->GetWindowState(), 2);
    EXPECT_TRUE(normal->IsWindowVisible());
    EXPECT_EQ(view->GetActiveChild(), normal);
    Xe_ChildDialog* fixed = Open(AddShortcut(u"f", 0, 0, u"fixed"));
    // GetMenuState returns (UINT)-1 for an item that is not in the menu, so this tells a removed
    // item from a greyed one.
    ASSERT_NE(fixed, nullptr);
    // A fixed frame cannot be maximised from its system menu.
    EXPECT_EQ(GetMenuState(GetSystemMenu(fixed->m_hWnd, FALSE), SC_MAXIMIZE, MF_BYCOMMAND), (UINT)-1);
    EXPECT_NE(GetMenuState(GetSystemMenu(normal->m_hWnd, FALSE), SC_MAXIMIZE, MF_BYCOMMAND), (UINT)-1);
    // A window opened minimised does not become the active one.
    Xe_ChildDialog* min = Open(AddShortcut(u"m", 0, 0, u"min"));
    ASSERT_NE(min, nullptr);
    EXPECT_EQ(view->GetActiveChild(), fixed);
}

TEST_F(ChildWindows, ASingleShortcutOpensOnceAndComesBackWhenItsWindowCloses) {
    AddForm(u"f");
    XeICon* e = AddShortcut(u"single", 40, 50);
    MakeView();
    ASSERT_GE(view->FindItemByData(e), 0);
    // A single shortcut lends its own entry to the window, so its item leaves the list while the
    // window is open.
    view->OpenItem(e);
    Xe_ChildDialog* child = Child(e);
    ASSERT_NE(child, nullptr);
    // The entry's state is 0 while its window is open, 1 while it stands as a shortcut and 2 while
    // its window is minimised.
    EXPECT_EQ(e->m_nState, 0);
    EXPECT_EQ(view->FindItemByData(e), -1);
    // Opening it again activates the window there is.
    view->OpenItem(e);
    EXPECT_EQ(view->m_children.Count(), 1);
    Close(child);
    EXPECT_EQ(e->m_nState, 1);
    EXPECT_EQ(e->m_hWnd, nullptr);
    EXPECT_GE(view->FindItemByData(e), 0);
    EXPECT_EQ(ItemPosition(e).x, 40);
    EXPECT_EQ(view->m_children.Count(), 0);
    EXPECT_EQ(view->GetActiveChild(), nullptr);
    // The frame's flag goes up as soon as no child is active.
    EXPECT_EQ(frame.m_bNoChildButtons, 1);
}

TEST_F(ChildWindows, AMultiShortcutMakesAnEntryPerWindowThatGoesWithIt) {
    AddForm(u"f");
    // The last argument, 0, makes this a multi shortcut; the default makes a single one.
    XeICon* multi = AddShortcut(u"multi", 0, 0, u"f", 0);
    MakeView();
    view->OpenItem(multi);
    view->OpenItem(multi);
    // One shortcut plus an entry for each of two openings. New entries go at the end, so indexes 1
    // and 2 are the windows in the order they were opened.
    ASSERT_EQ(frame.m_shortcuts.Count(), 3);
    XeICon* first = frame.m_shortcuts.GetItem(1);
    XeICon* second = frame.m_shortcuts.GetItem(2);
    EXPECT_EQ(first->m_nInstance, 2);
    // Numbering of the made entries starts at 2 and goes on to 3 for the second window.
    EXPECT_EQ(first->m_nNumber, 2);
    EXPECT_EQ(second->m_nNumber, 3);
    EXPECT_EQ(first->m_strText, multi->m_strText);
    ASSERT_NE(Child(first), nullptr);
    EXPECT_NE(Child(first), Child(second));
    EXPECT_GE(view->FindItemByData(multi), 0); // the shortcut stays
    // The entry is deleted with its window, so first must not be used from here on; second moves
    // up from index 2 to 1.
    Close(Child(first));
    ASSERT_EQ(frame.m_shortcuts.Count(), 2);
    EXPECT_EQ(frame.m_shortcuts.GetItem(1), second);
}

TEST_F(ChildWindows, ClosingTheWindowOfTheLastDraggedItemForgetsIt) {
    AddForm(u"f");
    XeICon* multi = AddShortcut(u"multi", 0, 0, u"f", 0);
    MakeView();
    view->OpenItem(multi);
    XeICon* made = frame.m_shortcuts.GetItem(1);
    Xe_ChildDialog* child = Child(made);
    ASSERT_NE(child, nullptr);
    // The made entry has an item in the list only while its window is minimised, and the drag
    // needs an item.
    Minimise(child);
    const int item = view->FindItemByData(made);
    ASSERT_GE(item, 0);
    NMLISTVIEW lv{};
    lv.iItem = item;
    lv.ptAction = POINT{made->m_nMinX + 5, made->m_nMinY + 5};
    Notify(lv.hdr, LVN_BEGINDRAG);
    // Released where it was picked up, so the item does not travel, yet the view still remembers
    // the entry as the last one dragged.
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(made->m_nMinX + 5, made->m_nMinY + 5));
    ASSERT_EQ(view->m_pDragEntry, made);
    Close(child);
    EXPECT_EQ(view->m_pDragEntry, nullptr);
    // Opening "the last dragged item" now opens nothing rather than a deleted entry.
    view->OpenItem(nullptr);
    EXPECT_EQ(view->m_children.Count(), 0);
    EXPECT_EQ(frame.m_shortcuts.Count(), 1);
}

TEST_F(ChildWindows, MinimisedWindowsLineUpAlongTheBottom) {
    AddForm(u"f");
    XeICon* a = AddShortcut(u"a");
    XeICon* b = AddShortcut(u"b");
    MakeView(602, 402);
    // A fixed icon size lets the positions below be worked out.
    view->m_sizeIcon = SIZE{32, 32};
    view->OpenItem(a);
    Xe_ChildDialog* ca = Child(a);
    ASSERT_NE(ca, nullptr);
    ca->SetWindowText(u"First window");
    Minimise(ca);
    EXPECT_EQ(view->GetActiveChild(), nullptr);
    EXPECT_EQ(a->m_nState, 2);
    RECT client{};
    view->GetClientRect(&client);
    const int T = view->GetTextHeight();
    EXPECT_EQ(a->m_nMinX, 20);
    // Room is kept for the icon, two lines of text and a gap of 10. With a client 398 high and
    // text 16 high, that is 398 - 32 - 32 - 10 = 324.
    EXPECT_EQ(a->m_nMinY, client.bottom - 2 * T - 32 - 10);
    const int item = view->FindItemByData(a);
    ASSERT_GE(item, 0);
    // The item carries the window's caption, not the shortcut's text "a".
    EXPECT_EQ(ItemText(item, 0), u"First window");
    EXPECT_EQ(ItemText(item, 2), u"Min");
    EXPECT_EQ(ItemPosition(a).x, 20);

    view->OpenItem(b);
    Xe_ChildDialog* cb = Child(b);
    ASSERT_NE(cb, nullptr);
    Minimise(cb);
    EXPECT_EQ(b->m_nMinY, a->m_nMinY);
    // One icon width and the margin further right: with a margin of 10 it would be 20 + 10 + 32 =
    // 62.
    EXPECT_EQ(b->m_nMinX, 20 + frame.m_nShortcutLeftMargin + 32);

    // Opening a minimised window's item restores it and takes the item away.
    view->OpenItem(a);
    EXPECT_EQ(a->m_nState, 0);
    EXPECT_EQ(view->FindItemByData(a), -1);
    EXPECT_EQ(view->GetActiveChild(), ca);
    EXPECT_NE(ca->GetWindowState(), 0);
}

TEST_F(ChildWindows, MinimisedItemsKeepToTheBottomWhenTheViewGrows) {
    AddForm(u"f");
    XeICon* a = AddShortcut(u"a");
    MakeView(602, 402);
    view->m_sizeIcon = SIZE{32, 32};
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(600, 400));
    view->OpenItem(a);
    Minimise(Child(a));
    const int before = a->m_nMinY;
    ResizeClient(602, 502);
    // The entry's stored position and the item in the list must move together, by the same 100 the
    // view has grown.
    EXPECT_EQ(a->m_nMinY, before + 100);
    EXPECT_EQ(ItemPosition(a).y, before + 100);
}

TEST_F(ChildWindows, MinimisingTheActiveChildActivatesTheOneBelow) {
    AddForm(u"f");
    MakeView();
    XeICon* a = AddShortcut(u"a");
    XeICon* b = AddShortcut(u"b");
    view->OpenItem(a);
    view->OpenItem(b);
    ASSERT_EQ(view->GetActiveChild(), Child(b));
    // The window opened last lies on top, so a is the next one below b.
    Minimise(Child(b));
    EXPECT_EQ(view->GetActiveChild(), Child(a));
}

TEST_F(ChildWindows, ClosingAMaximisedChildActivatesTheOneBelowMaximised) {
    AddForm(u"f");
    AddForm(u"max", 1);
    MakeView();
    XeICon* a = AddShortcut(u"a");
    XeICon* b = AddShortcut(u"b");
    XeICon* c = AddShortcut(u"c", 0, 0, u"max");
    view->OpenItem(a);
    view->OpenItem(b);
    view->OpenItem(c);
    ASSERT_EQ(view->GetActiveChild(), Child(c));
    ASSERT_EQ(Child(c)->GetWindowState(), 1);
    // Read before closing, since Close destroys the window at index 0 and the order shifts.
    Xe_ChildDialog* below = ZOrder()[1];
    Close(Child(c));
    EXPECT_EQ(view->GetActiveChild(), below);
    // Its form opens it normal; the maximised state comes from the window that was closed.
    EXPECT_EQ(below->GetWindowState(), 1);
    EXPECT_EQ(view->m_children.Count(), 2);
}

TEST_F(ChildWindows, CtrlTabWalksDeeperWhileCtrlIsHeld) {
    struct Case {
        int keyType;
        int afterRelease; // places down the z-order the press after Ctrl's release reaches
    };
    // Three presses reach places 1, 2 and 3. With key type 1 the release of Ctrl starts the count
    // again, so the next press goes to place 1; with 0 it carries on to place 4. Five windows are
    // needed for that last place to exist.
    for (const Case c : {Case{1, 1}, Case{0, 4}}) {
        SCOPED_TRACE(c.keyType);
        AddForm(u"f");
        MakeView();
        frame.m_nCtrlTabKeyType = c.keyType;
        for (const char16_t* t : {u"a", u"b", u"c", u"d", u"e"}) view->OpenItem(AddShortcut(t));
        const std::vector<Xe_ChildDialog*> before = ZOrder();
        ASSERT_EQ(before.size(), 5u);
        ASSERT_EQ(view->GetActiveChild(), before[0]);
        HoldKey(VK_CONTROL, true);
        for (int press = 1; press <= 3; ++press) {
            EXPECT_TRUE(Key(WM_KEYDOWN, VK_TAB, view->GetActiveChild()->m_hWnd));
            // The order taken at the start still serves: raising a window from place n moves only
            // those above it, so place n + 1 holds the same window as before.
            EXPECT_EQ(view->GetActiveChild(), before[press]) << press;
        }
        HoldKey(VK_CONTROL, false);
        // The release has to arrive as a message as well as in the key state, because the view
        // acts on it.
        Key(WM_KEYUP, VK_CONTROL);
        // The walk has changed the order, so the next press is measured against a fresh one.
        const std::vector<Xe_ChildDialog*> now = ZOrder();
        HoldKey(VK_CONTROL, true);
        EXPECT_TRUE(Key(WM_KEYDOWN, VK_TAB));
        EXPECT_EQ(view->GetActiveChild(), now[c.afterRelease]);
        HoldKey(VK_CONTROL, false);
        // Without Ctrl the key is the list's own.
        EXPECT_FALSE(Key(WM_KEYDOWN, VK_TAB, view->m_hWnd));
        // The second round needs new windows and a count that starts afresh, and the form "f" is
        // added again.
        view->DestroyWindow();
        view = nullptr;
        frame.DeleteDescriptions();
    }
}

TEST_F(ChildWindows, CtrlShiftTabWalksUpAndCtrlF4ClosesTheActiveChild) {
    AddForm(u"f");
    MakeView();
    for (const char16_t* t : {u"a", u"b", u"c"}) view->OpenItem(AddShortcut(t));
    const std::vector<Xe_ChildDialog*> before = ZOrder();
    HoldKey(VK_CONTROL, true);
    HoldKey(VK_SHIFT, true);
    // F6 with Ctrl does the same as Tab.
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_F6));
    EXPECT_EQ(view->GetActiveChild(), before[2]); // from the top, up wraps to the bottom
    // Ctrl stays down, so the F4 below is Ctrl+F4.
    HoldKey(VK_SHIFT, false);
    // Set by hand so that the fall back to 1 can be seen.
    view->m_nCtrlTabDepth = 2;
    Key(WM_KEYDOWN, VK_F4);
    EXPECT_EQ(view->m_nCtrlTabDepth, 1);
    MSG msg{};
    bool closeSent = false;
    // The close request is posted, not sent, so it is looked for in the child's queue. Taking it
    // out also means the child is not closed here.
    while (PeekMessageW(&msg, before[2]->m_hWnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE))
        closeSent |= msg.message == WM_SYSCOMMAND && msg.wParam == SC_CLOSE && (DWORD)msg.lParam == 0xFFFF0000;
    EXPECT_TRUE(closeSent);
}

TEST_F(ChildWindows, CaptionsAndFramesOfAllChildren) {
    AddForm(u"f");
    MakeView();
    XeICon* a = AddShortcut(u"a");
    XeICon* b = AddShortcut(u"b");
    view->OpenItem(a);
    view->OpenItem(b);
    view->ShowChildCaptions(0);
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // plain non-zero test would also pass for a window with a mere border.
    EXPECT_NE(Child(a)->GetStyle() & WS_CAPTION, (DWORD)WS_CAPTION);
    view->ShowChildCaptions(1);
    EXPECT_EQ(Child(b)->GetStyle() & WS_CAPTION, (DWORD)WS_CAPTION);
    Child(a)->ModifyStyle(WS_THICKFRAME | WS_CAPTION, 0);
    Child(b)->ModifyStyle(WS_THICKFRAME | WS_CAPTION, 0);
    // The handle names the child to leave alone: a stays bare while b gets its frame and caption
    // back.
    view->SetChildFrameStyles(Child(a)->m_hWnd, 1);
    EXPECT_FALSE(Child(a)->GetStyle() & WS_THICKFRAME);
    EXPECT_TRUE(Child(b)->GetStyle() & WS_THICKFRAME);
    EXPECT_EQ(Child(b)->GetStyle() & WS_CAPTION, (DWORD)WS_CAPTION);
    EXPECT_EQ(view->CanCloseAllChildren(), 1);
}

TEST_F(ChildWindows, OnlyAChildWindowCanBeActive) {
    AddForm(u"f");
    MakeView();
    view->OpenItem(AddShortcut(u"a"));
    ASSERT_NE(view->GetActiveChild(), nullptr);
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, u"other", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, view->m_hWnd, nullptr));
    // Cleared first, so that the 1 below can only come from the activation.
    frame.m_bNoChildButtons = 0;
    view->ActivateChild(other.m_hWnd);
    // Activating a foreign window does not leave the former child active; it leaves none.
    EXPECT_EQ(view->GetActiveChild(), nullptr);
    EXPECT_EQ(frame.m_bNoChildButtons, 1);
    other.DestroyWindow();
}

TEST_F(ChildWindows, DestroyingTheViewDestroysItsChildren) {
    AddForm(u"f");
    MakeView();
    XeICon* a = AddShortcut(u"a");
    view->OpenItem(a);
    // Copied beforehand, as the entry may no longer hold the handle once the view has gone.
    const HWND child = a->m_hWnd;
    ASSERT_TRUE(IsWindow(child));
    view->DestroyWindow();
    view = nullptr;
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(ChildWindows, AChildDestroyedWithoutTellingTheViewIsPassedOver) {
    AddForm(u"f");
    MakeView();
    XeICon* a = AddShortcut(u"a");
    XeICon* b = AddShortcut(u"b");
    view->OpenItem(a);
    view->OpenItem(b);
    Xe_ChildDialog* gone = Child(b);
    ASSERT_EQ(view->GetActiveChild(), gone);
    // It deletes itself; the view still lists it.
    gone->DestroyWindow();
    // The view must notice that the window has gone and not hand out the deleted object.
    EXPECT_EQ(view->GetActiveChild(), nullptr);
    // These calls go through the list of children, which still holds the dead one, and must skip
    // it while serving a.
    view->ShowChildCaptions(0);
    // Without a handle no child is left out.
    view->SetChildFrameStyles(nullptr, 1);
    EXPECT_EQ(view->CanCloseAllChildren(), 1);
    view->SendMessage(XE_WM_CHILDMAXIMIZED, (WPARAM)Child(a)->m_hWnd, 0);
    view->SetActiveChild(Child(a));
    EXPECT_EQ(view->GetActiveChild(), Child(a));
    const HWND left = a->m_hWnd;
    // Tearing down the view goes over the same list, so the dead child must not keep a from being
    // destroyed.
    view->DestroyWindow();
    view = nullptr;
    EXPECT_FALSE(IsWindow(left));
}

TEST_F(ChildWindows, AStartDocumentsFormsAndShortcutsOpenWhereTheySay) {
    Xe_XmlDOM doc;
    ASSERT_TRUE(doc.LoadXML(Xe_WString(
        u"<MDIInfo><Forms><Form Id='orders' Left='30' Top='20' Width='200' Height='120' OpenStyle='normal'/>"
        u"<Form Id='big' OpenStyle='Max'/></Forms>"
        u"<Shortcuts Align='Horizontal' LeftMargin='10'>"
        u"<Shortcut Form='orders' Text='Orders' Left='50' Top='60'/>"
        u"<Shortcut Form='big' Text='Big' Instance='Multi'/></Shortcuts></MDIInfo>")));
    // TRUE makes the wrapper release the interface when it is done with it.
    frame.m_mdiInfo.AttachDispatch(CXeAxDom::Create(doc.GetItem(u"MDIInfo", 0))->GetDispatch(), TRUE);
    // Has to come before MakeView, so that the shortcuts exist when the view lays out its items.
    frame.ReadMDIInfo();
    ASSERT_EQ(frame.m_shortcuts.Count(), 2);
    MakeView();
    XeICon* orders = frame.m_shortcuts.GetItem(0);
    XeICon* big = frame.m_shortcuts.GetItem(1);
    EXPECT_EQ(ItemPosition(orders).x, 50);
    EXPECT_EQ(ItemPosition(orders).y, 60);
    // This shortcut gives no position of its own, so it follows the one before: 50 plus the left
    // margin of 10, on the same line at 60.
    EXPECT_EQ(ItemPosition(big).x, 60);
    EXPECT_EQ(ItemPosition(big).y, 60);
    view->OpenItem(orders);
    ASSERT_NE(Child(orders), nullptr);
    EXPECT_EQ(Normal(Child(orders)).left, 30);
    EXPECT_EQ(Normal(Child(orders)).top, 20);
    // The styles are written 'normal' and 'Max' in the document and come out as states 2 and 1, so
    // their case does not matter.
    EXPECT_EQ(Child(orders)->GetWindowState(), 2);
    view->OpenItem(big);
    // The shortcut is a multi one, so the window belongs to a new entry behind the two that were
    // read, not to big.
    XeICon* made = frame.m_shortcuts.GetItem(2);
    ASSERT_NE(Child(made), nullptr);
    EXPECT_EQ(Child(made)->GetWindowState(), 1);
    EXPECT_EQ(view->GetActiveChild(), Child(made));
}
