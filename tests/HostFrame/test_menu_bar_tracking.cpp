// The menu bar's keys and popups: Alt and F10 at the frame, the keys of a selected
// item, switching popups with the arrows and the mouse, a chosen command reaching
// the frame, and the list of open windows.
#include <gtest/gtest.h>

#include <xeport/userinput.h>
#include <xeport/clock.h>
#include <xeport/userframe.h>
#include <xeport/vkeys.h>

#include "menu_bar_frame.h"

using namespace menubartest;

namespace {

// Bit 29 of lParam is the context code, which Windows sets in a key message while Alt is held.
MSG Key(UINT msg, UINT vk, bool alt = false) {
    MSG m{};
    m.message = msg;
    m.wParam = vk;
    m.lParam = alt ? (1 << 29) : 0;
    return m;
}

// Hands the message straight to the bar without the queue. TRUE means the bar consumed it and the
// frame's pump would not dispatch it; FALSE means it goes on to the window.
BOOL Frame(BarFrame& f, UINT msg, UINT vk, bool alt = false) {
    MSG m = Key(msg, vk, alt);
    m.hwnd = f.frame->m_hWnd;
    return f.bar.TranslateFrameMessage(&m);
}

// The second argument tells a release from a press. These keys go in as input rather than by a
// direct call, so an open popup's own loop can receive them.
void Press(WORD vk) {
    xeport::InputKey(vk, false);
    xeport::InputKey(vk, true);
}

// Missing item data or a null text reads as an empty string, so a wrong position fails a
// comparison instead of crashing the test.
std::u16string TextAt(CMenuEx* menu, int pos) {
    const CMenuExData* d = menu->GetItemData(pos);
    const WCHAR* t = d ? (const WCHAR*)d->m_strText : nullptr;
    return t ? std::u16string(t) : std::u16string();
}

} // namespace

TEST(MenuBarKeys, AltSelectsTheFirstMenuAndAgainDeselects) {
    BarFrame f;
    // A maximized active child makes UpdateMDIButtons show the icon at index 0. Only then does the
    // test prove that Alt passes over a visible icon and picks item 1.
    Xe_ChildDialog* child = f.AddChild(u"child", WS_VISIBLE | WS_MAXIMIZE);
    f.view->m_pActiveChild = child;
    f.bar.UpdateMDIButtons();
    ASSERT_FALSE(f.bar.m_pMenuIcon->m_fsState & 0x08) << "the child icon shows";
    // The press is consumed but changes no state; the selection toggles on the release.
    EXPECT_TRUE(Frame(f, WM_SYSKEYDOWN, VK_MENU, true)) << "Alt down is the bar's";
    EXPECT_EQ(f.bar.m_nTrackingState, 0);
    EXPECT_TRUE(Frame(f, WM_SYSKEYUP, VK_MENU));
    EXPECT_EQ(f.bar.m_nTrackingState, 1);
    EXPECT_EQ(f.bar.m_nCurIndex, 1) << "the first menu, not the child icon";
    EXPECT_TRUE(Frame(f, WM_SYSKEYDOWN, VK_MENU, true));
    EXPECT_TRUE(Frame(f, WM_SYSKEYUP, VK_MENU));
    EXPECT_EQ(f.bar.m_nTrackingState, 0);
    EXPECT_EQ(f.bar.m_nCurIndex, -1);

    // F10 alone as Alt; with Shift or Ctrl held the bar leaves it alone.
    EXPECT_FALSE(Frame(f, WM_SYSKEYDOWN, VK_F10)) << "F10's key-down passes";
    // F10 toggles on its release as well, and the second release deselects without a key-down
    // before it.
    EXPECT_TRUE(Frame(f, WM_SYSKEYUP, VK_F10));
    EXPECT_EQ(f.bar.m_nTrackingState, 1);
    EXPECT_TRUE(Frame(f, WM_SYSKEYUP, VK_F10));
    EXPECT_EQ(f.bar.m_nTrackingState, 0);
    for (const WORD held : {(WORD)VK_SHIFT, (WORD)VK_CONTROL}) {
        // The pump takes the held key from the queue before F10 is judged, since key state follows
        // the messages a thread has retrieved. The key is let go at the end of the round so that
        // it does not count in the next one.
        xeport::InputKey(held, false);
        f.Pump();
        EXPECT_FALSE(Frame(f, WM_SYSKEYUP, VK_F10));
        EXPECT_EQ(f.bar.m_nTrackingState, 0) << held;
        xeport::InputKey(held, true);
        f.Pump();
    }
}

TEST(MenuBarKeys, ASelectedItemMovesWithWrapAndEscapes) {
    BarFrame f;
    // The release alone selects; no key-down has to come first.
    ASSERT_TRUE(Frame(f, WM_SYSKEYUP, VK_MENU));
    ASSERT_EQ(f.bar.m_nCurIndex, 1) << "the icon is hidden: the first menu after it";
    EXPECT_TRUE(Frame(f, WM_KEYDOWN, VK_LEFT));
    EXPECT_EQ(f.bar.m_nCurIndex, 4) << "round the start to the last menu";
    EXPECT_TRUE(Frame(f, WM_KEYDOWN, VK_RIGHT));
    EXPECT_EQ(f.bar.m_nCurIndex, 1) << "round the end, past the hidden items";
    EXPECT_TRUE(Frame(f, WM_KEYDOWN, VK_RIGHT));
    EXPECT_EQ(f.bar.m_nCurIndex, 2);
    EXPECT_EQ(f.bar.m_nTrackingState, 1);
    EXPECT_TRUE(Frame(f, WM_KEYDOWN, 'Q')) << "an unknown letter in state 1 is swallowed";
    EXPECT_EQ(f.bar.m_nTrackingState, 1);
    // An unknown letter is kept from the window, while Tab both ends the selection and returns
    // FALSE, so the window still gets it.
    EXPECT_FALSE(Frame(f, WM_KEYDOWN, VK_TAB)) << "any other key ends the selection and passes";
    EXPECT_EQ(f.bar.m_nTrackingState, 0);
    ASSERT_TRUE(Frame(f, WM_SYSKEYUP, VK_MENU));
    EXPECT_TRUE(Frame(f, WM_KEYDOWN, VK_ESCAPE));
    EXPECT_EQ(f.bar.m_nTrackingState, 0);
    EXPECT_EQ(f.bar.m_nCurIndex, -1);
    // A click elsewhere ends a selection too.
    ASSERT_TRUE(Frame(f, WM_SYSKEYUP, VK_MENU));
    // The click is addressed to the view, not the bar. It clears the selection yet passes on, so
    // the view does not lose it.
    MSG click = Key(WM_LBUTTONDOWN, 0);
    click.hwnd = f.view->m_hWnd;
    EXPECT_FALSE(f.bar.TranslateFrameMessage(&click));
    EXPECT_EQ(f.bar.m_nTrackingState, 0);
}

// The script's steps run one after another while a popup is open. Each note records the bar's
// current item, so the list shows which button owned the popup when that step ran.
TEST(MenuBarPopups, DownOpensAndTheArrowsSwitchPopups) {
    BarFrame f;
    std::vector<int> opened;
    auto note = [&] {
        opened.push_back(f.bar.m_nCurIndex);
        EXPECT_EQ(f.bar.m_nTrackingState, 2);
    };
    ASSERT_TRUE(Frame(f, WM_SYSKEYUP, VK_MENU));
    // Down opens File; Right on "Exit" (no sub-menu) opens Device; Down, Down to
    // "More", Right opens its sub-menu instead; Left closes it, Left again goes
    // back to File; Escape twice closes.
    f.script.steps = {[&] {
                          // Down marks "Exit", which has no sub-menu, so Right is left to the bar
                          // and moves the popup from item 1 to item 2.
                          note();
                          Press(VK_DOWN);
                          Press(VK_RIGHT);
                      },
                      [&] {
                          note();
                          Press(VK_DOWN);
                          Press(VK_DOWN);
                          Press(VK_RIGHT);
                      },
                      [&] {
                          // The sub-menu opens under the same button, so the current index is
                          // still 2 and the list becomes 1, 2, 2.
                          note();
                          EXPECT_EQ(opened.size(), 3u) << "the sub-menu opened in the same popup";
                          Press(VK_LEFT);
                      },
                      [&] {
                          EXPECT_TRUE(f.bar.m_bProcessLeftArrow == FALSE)
                              << "once a sub-menu was reachable Left stays with the popup";
                          EndMenu();
                      }};
    // The call returns only after the popup loop has ended, so all that the steps recorded can be
    // checked right after it.
    EXPECT_TRUE(Frame(f, WM_KEYDOWN, VK_DOWN));
    EXPECT_EQ(opened, (std::vector<int>{1, 2, 2}));
    // An empty script shows that no step was left waiting for a popup that did not open.
    EXPECT_TRUE(f.script.steps.empty());
    EXPECT_EQ(f.bar.m_nTrackingState, 0) << "the loop ends at rest";

    // A mnemonic with Alt opens its popup; a chosen entry's command reaches the frame.
    f.script.steps = {[&] {
        note();
        Press(VK_DOWN);
        Press(VK_RETURN);
    }};
    opened.clear();
    EXPECT_TRUE(Frame(f, WM_SYSKEYDOWN, 'W', true));
    EXPECT_EQ(opened, (std::vector<int>{3}));
    f.Pump();
    // Comparing the whole list also shows that the earlier walk over "Exit" sent no command.
    EXPECT_EQ(f.script.commands, (std::vector<UINT>{57650}));
    // A plain command entry sends its command at once.
    f.bar.TrackPopup(4);
    // No pump comes between, so the command must have reached the frame by the time TrackPopup
    // returns.
    EXPECT_EQ(f.script.commands.back(), 57664u);
}

TEST(MenuBarPopups, AltInsideAPopupIsIgnoredOnceAtTheFrame) {
    BarFrame f;
    // Only the press is put in, and it closes the popup. Its release would then arrive at the
    // frame and look like a fresh Alt, which m_bIgnoreAlt prevents.
    f.script.steps = {[&] { xeport::InputKey(VK_MENU, false); }};
    f.bar.TrackPopup(1);
    EXPECT_EQ(f.bar.m_nTrackingState, 0);
    EXPECT_TRUE(f.bar.m_bIgnoreAlt);
    // The first release is consumed without selecting and uses up the flag, so the second one acts
    // as usual.
    EXPECT_TRUE(Frame(f, WM_SYSKEYUP, VK_MENU)) << "the release of the Alt that closed it";
    EXPECT_EQ(f.bar.m_nTrackingState, 0);
    EXPECT_TRUE(Frame(f, WM_SYSKEYUP, VK_MENU));
    EXPECT_EQ(f.bar.m_nTrackingState, 1) << "the next Alt selects again";
    // Lets go of the Alt pressed inside the popup, which would otherwise still count as held in
    // later tests.
    xeport::InputKey(VK_MENU, true);
    f.Pump();
}

TEST(MenuBarPopups, TheMouseSwitchesPopupsAndTheOpenButtonCloses) {
    BarFrame f;
    auto centreOf = [&](int index) {
        // The item's rectangle is in the bar's client coordinates while mouse input takes screen
        // ones. Mapping two points converts both corners of the RECT at once.
        RECT r = f.bar.m_items[(size_t)index]->m_rcItem;
        MapWindowPoints(f.bar.m_hWnd, nullptr, (LPPOINT)&r, 2);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    std::vector<int> opened;
    f.script.steps = {[&] {
                          opened.push_back(f.bar.m_nCurIndex);
                          const POINT p = centreOf(3);
                          // Moving over item 3 is enough to close File's popup and open that one;
                          // no button is pressed.
                          xeport::InputMouseMove(p.x, p.y);
                      },
                      [&] {
                          opened.push_back(f.bar.m_nCurIndex);
                          const POINT p = centreOf(3);
                          // The pointer already rests on item 3, so pressing there hits the button
                          // whose popup is open. That closes the popup but leaves the item in
                          // state 1, selected from the bar.
                          xeport::InputMouseButton(VK_LBUTTON, false);
                          xeport::InputMouseButton(VK_LBUTTON, true);
                          (void)p;
                      }};
    f.bar.TrackPopup(1);
    EXPECT_EQ(opened, (std::vector<int>{1, 3}));
    EXPECT_EQ(f.bar.m_nTrackingState, 1) << "the clicked button stays selected";
    EXPECT_EQ(f.bar.m_nCurIndex, 3);
}

TEST(MenuBarWindowList, NineWindowsThenMoreAndMinimizedAfterTheShown) {
    BarFrame f;
    std::vector<Xe_ChildDialog*> shown;
    // Twelve windows, three more than the list has room for, so that the entry for the rest must
    // appear.
    for (int i = 0; i < 12; ++i) shown.push_back(f.AddChild(u"w" + std::u16string(1, (char16_t)(u'a' + i))));
    // The active one is the first child window in window order, so it is listed.
    Xe_ChildDialog* active = nullptr;
    // Walks the view's children in window order. A handle without a permanent CWnd, or with one of
    // another class, gives null and is passed over.
    for (HWND h = GetWindow(f.view->m_hWnd, GW_CHILD); h && !active; h = GetWindow(h, GW_HWNDNEXT))
        active = dynamic_cast<Xe_ChildDialog*>(CWnd::FromHandlePermanent(h));
    ASSERT_NE(active, nullptr);
    f.view->m_pActiveChild = active;
    const int before = f.window->GetMenuItemCount();
    f.bar.FillWindowList(f.window);
    // One separator, nine windows and the "More windows" entry make 11 new items, even though
    // twelve windows exist.
    ASSERT_EQ(f.window->GetMenuItemCount(), before + 1 + 9 + 1);
    EXPECT_EQ(f.window->GetItemData(before)->m_nFlags & MF_SEPARATOR, (UINT)MF_SEPARATOR);
    EXPECT_EQ(f.window->GetItemData(before)->m_dwItemValue, 0x8000u);
    for (int k = 0; k < 9; ++k) {
        // Entry k has the ID 0xFF00 + k and the mnemonic digit k + 1, so the ninth is 0xFF08 with
        // "&9 ". The entry for more windows takes the next ID, 0xFF09.
        EXPECT_EQ(f.window->GetMenuItemID(before + 1 + k), 0xFF00u + (UINT)k);
        const std::u16string t = TextAt(f.window, before + 1 + k);
        EXPECT_EQ(t.substr(0, 3), u"&" + std::u16string(1, (char16_t)(u'1' + k)) + u" ");
    }
    EXPECT_EQ(f.window->GetMenuItemID(before + 10), 0xFF09u);
    EXPECT_EQ(TextAt(f.window, before + 10), u"&More windows...");
    // The active window, first in window order, is the checked one.
    int checked = 0;
    for (int pos = before; pos < f.window->GetMenuItemCount(); ++pos)
        checked += (GetMenuState(f.window->m_hMenu, (UINT)pos, MF_BYPOSITION) & MF_CHECKED) != 0;
    EXPECT_EQ(checked, 1);
    // The child's own record keeps the ID of its menu entry, which ties the command back to a
    // window. The active child is listed first and so holds 0xFF00.
    XeChild* activeEntry = f.view->m_children.FindByWindow(active);
    ASSERT_NE(activeEntry, nullptr);
    EXPECT_EQ(activeEntry->m_nCommandID, 0xFF00);
    EXPECT_TRUE(GetMenuState(f.window->m_hMenu, 0xFF00, MF_BYCOMMAND) & MF_CHECKED);

    // Opened again the list is made anew, not appended.
    f.bar.FillWindowList(f.window);
    // The count is 11 above the original again, not 22, so the earlier separator and entries were
    // removed first.
    EXPECT_EQ(f.window->GetMenuItemCount(), before + 11);
}

TEST(MenuBarWindowList, MinimizedWindowsFollowTheShownOnes) {
    BarFrame f;
    Xe_ChildDialog* a = f.AddChild(u"shown");
    Xe_ChildDialog* m = f.AddChild(u"minimized");
    // Hiding after minimizing leaves WS_MINIMIZE in the style. That bit is what separates this
    // child from the plainly hidden one, so it is asserted before the list is filled.
    ShowWindow(m->m_hWnd, SW_MINIMIZE);
    ShowWindow(m->m_hWnd, SW_HIDE); // as the view hides a minimized child
    ASSERT_TRUE(GetWindowLongW(m->m_hWnd, GWL_STYLE) & WS_MINIMIZE);
    f.AddChild(u"hidden");
    ShowWindow(f.children.back()->m_hWnd, SW_HIDE);
    (void)a;
    const int before = f.window->GetMenuItemCount();
    f.bar.FillWindowList(f.window);
    ASSERT_EQ(f.window->GetMenuItemCount(), before + 3) << "separator, the shown one, the minimized one";
    EXPECT_EQ(TextAt(f.window, before + 1), u"&1 shown");
    EXPECT_EQ(TextAt(f.window, before + 2), u"&2 minimized");
    EXPECT_EQ(f.view->m_children.FindByWindow(m)->m_nCommandID, 0xFF01);
    // A child left out of the list has -1 in its record, so no menu command can lead to it.
    EXPECT_EQ(f.view->m_children.FindByWindow(f.children.back())->m_nCommandID, -1) << "neither shown nor minimized";
}

TEST(MenuBarMouse, HotUnderThePointerUntilItLeavesTheBar) {
    // With the clock pinned, the timer that watches the hot item can only come due through
    // ClockAdvance, whatever the speed of the machine.
    xeport::ClockPin(1000, 0);
    // Declared before the frame, so it is destroyed after it: the clock stays pinned until the bar
    // is gone, also when an assertion leaves the test early.
    struct Unpin {
        ~Unpin() { xeport::ClockUnpin(); }
    } unpin;
    BarFrame f;
    RECT r = f.Button(2)->m_rcItem;
    POINT inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    POINT screen = inside;
    ClientToScreen(f.bar.m_hWnd, &screen);
    xeport::InputMouseMove(screen.x, screen.y);
    f.Pump();
    EXPECT_EQ(f.bar.m_nTrackingState, 3);
    EXPECT_EQ(f.bar.m_nCurIndex, 2);
    EXPECT_NE(f.bar.m_nIDEvent, 0u) << "the hot item is watched";
    EXPECT_TRUE(f.Button(2)->m_fsState & 0x01) << "raised";
    // Lets the watching timer run once with the pointer still inside, which must not end the hot
    // state.
    xeport::ClockAdvance(150);
    f.Pump();
    EXPECT_EQ(f.bar.m_nTrackingState, 3) << "the pointer is still on the bar";

    // Off the bar without a move the bar sees: the timer notices.
    RECT bar;
    GetWindowRect(f.bar.m_hWnd, &bar);
    // The target lies 80 pixels below the bar, so the bar gets no mouse move to tell it the
    // pointer has left. The state falls back only at the next timer run, which also ends the
    // timer.
    xeport::InputMouseMove(bar.left + 20, bar.bottom + 80);
    f.Pump();
    xeport::ClockAdvance(150);
    f.Pump();
    EXPECT_EQ(f.bar.m_nTrackingState, 0);
    EXPECT_EQ(f.bar.m_nIDEvent, 0u);
    EXPECT_FALSE(f.Button(2)->m_fsState & 0x01);
}

TEST(MenuBarPopups, TheFrameHookListsWindowsAndAnswersTypedCharacters) {
    BarFrame f;
    f.view->m_pActiveChild = f.AddChild(u"only");
    // Opening the window menu lists the windows; "x" in the File popup is Exit.
    int listed = 0;
    f.script.steps = {[&] {
        // The count is taken inside the open popup because the list is filled as the menu opens,
        // not when the child is added.
        listed = f.window->GetMenuItemCount();
        EndMenu();
    }};
    f.bar.TrackPopup(3);
    EXPECT_EQ(listed, 1 + 2) << "Cascade, the separator and the one window";
    f.script.steps = {[&] {
        // A character typed into an open popup is matched against its entries' mnemonics. A match
        // chooses the entry and closes the popup, so no EndMenu is needed here.
        xeport::InputKey('X', false);
        xeport::InputKey('X', true);
    }};
    f.bar.TrackPopup(1);
    f.Pump();
    EXPECT_EQ(f.script.commands, std::vector<UINT>{1012}) << "the owner-drawn entry found by its mnemonic";
}

TEST(MenuBarPopups, TheChildIconOpensTheChildsSystemMenu) {
    BarFrame f;
    Xe_ChildDialog* child = f.AddChild(u"child", WS_VISIBLE | WS_MAXIMIZE);
    f.view->m_pActiveChild = child;
    f.bar.UpdateMDIButtons();
    HMENU sys = GetSystemMenu(child->m_hWnd, FALSE);
    ASSERT_NE(sys, nullptr);
    int pos = -1;
    // GetMenuItemRect takes a position and not a command ID, so the place of SC_MINIMIZE is looked
    // up first.
    for (int i = 0; i < GetMenuItemCount(sys); ++i)
        if (GetMenuItemID(sys, i) == SC_MINIMIZE) pos = i;
    ASSERT_GE(pos, 0);
    f.script.steps = {[&] {
        RECT r{};
        ASSERT_TRUE(GetMenuItemRect(nullptr, sys, (UINT)pos, &r));
        xeport::InputMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
    }};
    // The icon's own menu loop runs with the child as owner: its idle goes there.
    FrameScript childScript;
    // The step moves to a script hooked to the child, since the frame does not own this menu loop
    // and would not run it. The frame's copy is cleared so that it cannot run there later.
    childScript.steps = f.script.steps;
    f.script.steps.clear();
    childScript.HookWindow(child->m_hWnd);
    f.bar.TrackPopup(0);
    MSG m;
    // The command is posted to the child. Taking it from the queue before any dispatch lets the
    // test see it without the child really being minimized.
    ASSERT_TRUE(PeekMessageW(&m, child->m_hWnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
    EXPECT_EQ(m.wParam, (WPARAM)SC_MINIMIZE);
    // The script is destroyed before the frame and its child window, so it must be unhooked while
    // it still exists.
    childScript.HookWindow((HWND) nullptr);
}

TEST(MenuBarKeys, ABarDockedLeftOpensToTheRightAndMovesUpAndDown) {
    BarFrame f;
    f.bar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT);
    ASSERT_NE(dynamic_cast<XeFlatDockBar*>(f.frame->DockSite(AFX_IDW_DOCKBAR_LEFT)), nullptr);
    // 0x1400 is CBRS_ALIGN_LEFT with CBRS_BORDER_RIGHT: the left site has a border only on the
    // side facing the frame's middle.
    EXPECT_EQ(f.frame->DockSite(AFX_IDW_DOCKBAR_LEFT)->GetBarStyle() & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY),
              (DWORD)0x1400);
    f.frame->DockControlBar(&f.bar, AFX_IDW_DOCKBAR_LEFT);
    f.Pump();
    ASSERT_EQ(f.bar.GetBarStyle() & CBRS_ALIGN_ANY, (DWORD)CBRS_ALIGN_LEFT);
    EXPECT_FALSE(f.Button(1)->m_fsState & 0x04) << "laid out downward";
    EXPECT_GT(f.Button(2)->m_rcItem.top, f.Button(1)->m_rcItem.top);

    ASSERT_TRUE(Frame(f, WM_SYSKEYUP, VK_MENU));
    // On a side bar the arrow pairs change roles: Up and Down move between items, and Right opens
    // the popup as Down does on a horizontal bar.
    EXPECT_TRUE(Frame(f, WM_KEYDOWN, VK_DOWN));
    EXPECT_EQ(f.bar.m_nCurIndex, 2) << "Down moves along a column";
    EXPECT_TRUE(Frame(f, WM_KEYDOWN, VK_UP));
    EXPECT_EQ(f.bar.m_nCurIndex, 1);
    RECT popup{}, item = f.Button(1)->m_rcItem;
    MapWindowPoints(f.bar.m_hWnd, nullptr, (LPPOINT)&item, 2);
    f.script.steps = {[&] {
        // The probe point is 10 pixels right of the item and 5 below its top. That falls inside a
        // popup opening beside the item, so the window found there gives the popup's rectangle.
        GetWindowRect(WindowFromPoint(POINT{item.right + 10, item.top + 5}), &popup);
        Press(VK_RIGHT); // stays with the popup on a side bar
        EndMenu();
    }};
    EXPECT_TRUE(Frame(f, WM_KEYDOWN, VK_RIGHT)) << "Right opens the popup";
    EXPECT_EQ(popup.left, item.right + 1) << "beside the item";
    EXPECT_EQ(popup.top, item.top - 1);
    EXPECT_EQ(f.bar.m_nTrackingState, 0);
}
