// The main frame over a view with child windows: arranging them, fitting the active
// one, the caption it composes, and the maximised child's buttons in its caption.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/clock.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>

#include "XeHostFrame/MainFrame.h"
#include "window_only_frame.h"
#include "hosts/KestrovaX/XeAxDom.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "view_children.h"

namespace {

// A child with everything that arranging and maximising act on; the test for bare children takes
// just WS_CAPTION out of it again.
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                              WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// A frame with a view of 600 x 400 and child windows in it; each deletes itself
// with its window.
struct FrameWithChildren : testing::Test {
    void SetUp() override {
        // Fixes the time, so nothing that depends on the clock varies between runs; TearDown must
        // release it again for the tests that follow.
        xeport::ClockPin(100000, 1797426309250);
        frame = new WindowOnlyFrame;
        ASSERT_TRUE(frame->CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    700, 500, nullptr, nullptr));
        hwnd = frame->m_hWnd;
        view = new CKestrovaSView;
        // The view lies 10 pixels inside the frame's client area, and 610 - 10 by 410 - 10 gives
        // the 600 x 400 that the expected numbers in the tests are built on.
        ASSERT_TRUE(view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{10, 10, 610, 410}, frame,
                                 AFX_IDW_PANE_FIRST));
        frame->m_pView = view;
        frame->m_strTitle = u"Books";
    }
    void TearDown() override {
        // A test may already have destroyed the frame. Otherwise destroying it takes the view and
        // the children along, as they are its child windows.
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        xeport::ClockUnpin();
    }
    Xe_ChildDialog* AddChild(const RECT& r, DWORD style = kChildStyle) {
        return AddViewChild(view, r, style);
    }
    RECT InView(Xe_ChildDialog* c) { return InViewOf(view, c->m_hWnd); }
    std::u16string Caption() {
        WCHAR text[200] = {};
        ::GetWindowTextW(hwnd, text, 200);
        return text;
    }
    // A caption button's centre in screen coordinates: 0 close, 1 minimise, 2 restore.
    POINT ButtonCentre(int index) {
        // GetCaptionButtons counts from the top left corner of the window, not of its client area,
        // so adding the window's position gives screen coordinates.
        RECT buttons[3];
        frame->GetCaptionButtons(buttons);
        RECT window{};
        ::GetWindowRect(hwnd, &window);
        const RECT& b = buttons[index];
        return POINT{window.left + (b.left + b.right) / 2, window.top + (b.top + b.bottom) / 2};
    }
    static LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }
    // Windows reports a press on the caption in screen coordinates but a release in client
    // coordinates, hence the conversion. The caption lies above the client area, so the y of the
    // release is negative and has to be read as a signed 16-bit value.
    void Click(POINT screen) {
        ::SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, At(screen));
        POINT client = screen;
        ::ScreenToClient(hwnd, &client);
        ::SendMessageW(hwnd, WM_LBUTTONUP, 0, At(client));
    }
    // Empties the queue. The system commands chosen by a click are posted and not sent, so a test
    // sees their effect only after this.
    void Pump() {
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
    }
    // A maximised active child whose buttons the frame shows.
    Xe_ChildDialog* MaximisedChild() {
        Xe_ChildDialog* c = AddChild({20, 20, 220, 170});
        ::ShowWindow(c->m_hWnd, SW_MAXIMIZE);
        // Cleared by hand, because it is 1 again once a command has been chosen, and the frame's
        // buttons for the child would then be out of play.
        frame->m_bNoChildButtons = 0;
        return c;
    }

    CMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
    CKestrovaSView* view = nullptr;
};

} // namespace

TEST_F(FrameWithChildren, ArrangingTheChildrenOfTheView) {
    Xe_ChildDialog* a = AddChild({0, 0, 100, 100});
    Xe_ChildDialog* b = AddChild({50, 50, 150, 150});
    EXPECT_EQ(frame->GetChildCount(), 2);
    frame->ArrangeWindow(u"vTILE");
    // b is the active child, the view's client area is shared side by side.
    const RECT first = InView(a), second = InView(b);
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(second.top, 0);
    EXPECT_EQ(first.bottom - first.top, 400);
    // Only the sum is checked: the two widths have to fill the 600 pixels of the view, however the
    // share is rounded.
    EXPECT_EQ((first.right - first.left) + (second.right - second.left), 600);
    frame->ArrangeWindow(u"HTile");
    EXPECT_EQ(InView(a).right - InView(a).left, 600);
    frame->ArrangeWindow(u"Spiral");
    // The width of 600 is left from the HTile before, so it shows that the unknown word moved
    // nothing.
    EXPECT_EQ(InView(a).right - InView(a).left, 600) << "an unknown word arranges nothing";

    // A maximised active child comes back to its size first.
    ::ShowWindow(b->m_hWnd, SW_MAXIMIZE);
    frame->OnWindowCascade();
    EXPECT_FALSE(::IsZoomed(b->m_hWnd));
    EXPECT_NE(InView(a).left, InView(b).left);

    // An active child made to stay maximised keeps every child where it is.
    b->m_form.m_nOpenStyle = 1;
    // Set together with m_nOpenStyle on the active child b; the position of a, which has neither
    // setting, is what the test then watches.
    b->m_form.m_bResize = 0;
    const RECT before = InView(a);
    frame->ArrangeWindow(u"cascade");
    EXPECT_EQ(InView(a).left, before.left);
    EXPECT_EQ(InView(a).right, before.right);
}

TEST_F(FrameWithChildren, ChildrenWithoutCaptionsAreArrangedWithThemAndLoseThemAgain) {
    // Clears both bits that make up WS_CAPTION, leaving the sizing border and the boxes.
    const DWORD bare = kChildStyle & ~WS_CAPTION;
    Xe_ChildDialog* a = AddChild({0, 0, 100, 100}, bare);
    Xe_ChildDialog* b = AddChild({0, 0, 100, 100}, bare);
    // Only b is also described as having no title, yet both windows must end without a caption.
    b->m_form.m_bTitle = 0;
    frame->OnWindowCascade();
    EXPECT_EQ(::GetWindowLongW(a->m_hWnd, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(::GetWindowLongW(b->m_hWnd, GWL_STYLE) & WS_CAPTION, 0);
    // The offset contains a caption's height although the windows finish without one, because they
    // carry captions while they are being piled.
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // The first child lies on top, so it ends the pile.
    EXPECT_EQ(InView(a).left - InView(b).left, step);
}

TEST_F(FrameWithChildren, TheActiveChildFitsTheView) {
    Xe_ChildDialog* c = AddChild({20, 20, 220, 170});
    frame->FitActiveChild();
    EXPECT_EQ(InView(c).left, 20) << "a child that is not maximised keeps its place";
    ::ShowWindow(c->m_hWnd, SW_MAXIMIZE);
    frame->FitActiveChild();
    // A maximised child is made larger than the view, so that its borders fall outside and are
    // clipped. It reaches dx past both sides, a width of 600 + 2 * dx, and at the top a caption's
    // height further, which hides its caption as well.
    const int dx = GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXFRAME);
    const int dy = GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(InView(c).left, -dx);
    EXPECT_EQ(InView(c).top, -dy - GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(InView(c).right, 600 + dx);
    EXPECT_EQ(InView(c).bottom, 400 + dy);
    // In single-window mode the child is the view's client area exactly.
    frame->m_bMDI = 0;
    ::ShowWindow(c->m_hWnd, SW_RESTORE);
    // Without m_bMDI there is no overhang to hide, and the fit applies although the child is no
    // longer maximised.
    frame->FitActiveChild();
    EXPECT_EQ(InView(c).left, 0);
    EXPECT_EQ(InView(c).right, 600);
    EXPECT_EQ(InView(c).bottom, 400);
}

TEST_F(FrameWithChildren, TheCaptionNamesTheActiveChild) {
    // With 1 as second argument the text becomes the frame's own part of the caption; with 0 it
    // stands for the child's part, and the frame keeps "Shop".
    frame->ComposeTitle(u"Shop", 1);
    EXPECT_EQ(Caption(), u"Shop") << "without a child the title alone";
    Xe_ChildDialog* c = AddChild({0, 0, 100, 100});
    frame->ComposeTitle(u"Shop", 1);
    EXPECT_EQ(Caption(), u"Shop - Orders");
    frame->ComposeTitle(u"Invoices", 0);
    EXPECT_EQ(Caption(), u"Shop - Invoices");
    // Switches off the child's part of the caption, but only for a child that is not maximised, as
    // the bracketed caption below shows.
    frame->m_bShowSubTitleText = 0;
    frame->ComposeTitle(u"Invoices", 0);
    EXPECT_EQ(Caption(), u"Shop");
    ::ShowWindow(c->m_hWnd, SW_MAXIMIZE);
    frame->ComposeTitle(u"Invoices", 0);
    EXPECT_EQ(Caption(), u"Shop - [Invoices]") << "a maximised child is always named";
    // GetTitle gives the frame's part alone, whatever the caption bar currently shows.
    EXPECT_EQ(frame->GetTitle(), u"Shop");
}

TEST_F(FrameWithChildren, TheMaximisedChildsButtonsLieInTheFrameCaption) {
    MaximisedChild();
    for (int i = 0; i < 3; ++i) {
        const POINT p = ButtonCentre(i);
        // Asks the system's default procedure directly, past any hit testing of the frame's own,
        // to learn what Windows itself has at that point.
        EXPECT_EQ(::DefWindowProcW(hwnd, WM_NCHITTEST, 0, At(p)), HTCAPTION)
            << "button " << i << " is on the caption, clear of the frame's own buttons";
        RECT b[3];
        frame->GetCaptionButtons(b);
        // HitTestCaptionButton expects coordinates counted from the window's corner, so the screen
        // position has to be taken off again.
        POINT w = p;
        RECT window{};
        ::GetWindowRect(hwnd, &window);
        w.x -= window.left;
        w.y -= window.top;
        // The answers are not the indices of GetCaptionButtons: close is 0 and minimise 1 in both,
        // but restore has index 2 and answers 3.
        EXPECT_EQ(frame->HitTestCaptionButton(w), i == 0 ? 0 : i == 1 ? 1 : 3);
    }
    // The shrunk minimise and restore buttons touch; close stands apart.
    RECT b[3];
    frame->GetCaptionButtons(b);
    // From left to right the order is minimise, restore, a gap, close, although close comes first
    // in the array.
    EXPECT_EQ(b[1].right, b[2].left);
    EXPECT_LT(b[2].right, b[0].left);
}

TEST_F(FrameWithChildren, ClicksOnTheChildsButtonsBecomeItsSystemCommands) {
    Xe_ChildDialog* c = MaximisedChild();
    Click(ButtonCentre(2));
    Pump();
    EXPECT_FALSE(::IsZoomed(c->m_hWnd)) << "restore";
    // Choosing a command sets this to 1, which is why the test clears it before each further
    // click.
    EXPECT_EQ(frame->m_bNoChildButtons, 1);

    ::ShowWindow(c->m_hWnd, SW_MAXIMIZE);
    frame->m_bNoChildButtons = 0;
    Click(ButtonCentre(1));
    Pump();
    EXPECT_TRUE(::IsIconic(c->m_hWnd)) << "minimise";

    // A press on one button and a release on another does nothing.
    ::ShowWindow(c->m_hWnd, SW_MAXIMIZE);
    frame->m_bNoChildButtons = 0;
    ::SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, At(ButtonCentre(1)));
    // The press was on minimise and the release is on restore. Neither command may follow, but the
    // pressed state must still be cleared, or the next release would be taken as the end of this
    // press.
    POINT release = ButtonCentre(2);
    ::ScreenToClient(hwnd, &release);
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, At(release));
    Pump();
    EXPECT_TRUE(::IsZoomed(c->m_hWnd));
    EXPECT_EQ(frame->m_bButtonDown, 0);
}

TEST_F(FrameWithChildren, AChildThatMayNotBeClosedOrResizedPostsNothing) {
    Xe_ChildDialog* c = MaximisedChild();
    // m_bResize bars the restore button and m_bCloseFlag the close button, so one click on each
    // covers both refusals.
    c->m_form.m_bResize = 0;
    c->m_form.m_bCloseFlag = 0;
    Click(ButtonCentre(2));
    Click(ButtonCentre(0));
    Pump();
    EXPECT_TRUE(::IsWindow(c->m_hWnd));
    EXPECT_TRUE(::IsZoomed(c->m_hWnd));
    EXPECT_EQ(frame->m_bNoChildButtons, 0) << "no command was chosen";
}

TEST_F(FrameWithChildren, ADoubleClickOnTheChildsButtonsLeavesTheFrame) {
    MaximisedChild();
    ASSERT_FALSE(::IsZoomed(hwnd));
    for (int i = 0; i < 3; ++i) {
        ::SendMessageW(hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION, At(ButtonCentre(i)));
        Pump();
        EXPECT_FALSE(::IsZoomed(hwnd)) << "button " << i;
    }
    // Elsewhere on the caption the double click maximises the frame as usual.
    RECT window{};
    ::GetWindowRect(hwnd, &window);
    // A point 80 pixels from the left edge, level with the buttons but away from them; the
    // assertion below makes sure that it really lies on the caption.
    const POINT title{window.left + 80, ButtonCentre(0).y};
    ASSERT_EQ(::DefWindowProcW(hwnd, WM_NCHITTEST, 0, At(title)), HTCAPTION);
    ::SendMessageW(hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION, At(title));
    Pump();
    EXPECT_TRUE(::IsZoomed(hwnd));
}

TEST_F(FrameWithChildren, AMaximisedFrameThatMayNotBeResizedIsNotMovedByItsCaption) {
    frame->m_bResize = 0;
    // The flag alone does not alter the window, so the style bits are taken off as well, and
    // SWP_FRAMECHANGED makes Windows work out the border again. ShowWindow can still maximise such
    // a window.
    frame->ModifyStyle(WS_MAXIMIZEBOX | WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    ::ShowWindow(hwnd, SW_MAXIMIZE);
    ASSERT_TRUE(::IsZoomed(hwnd));
    RECT window{};
    ::GetWindowRect(hwnd, &window);
    // Below the sizing border and 5 pixels further down, which puts the point on the caption.
    const POINT title{window.left + 80, window.top + GetSystemMetrics(SM_CYFRAME) + 5};
    ::SendMessageW(hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION, At(title));
    Pump();
    EXPECT_TRUE(::IsZoomed(hwnd));
    // The press is answered with 0 and goes no further, so the system never starts to move the
    // window, and m_bNcMouseDown is not set for a move that does not take place.
    EXPECT_EQ(::SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, At(title)), 0);
    EXPECT_EQ(frame->m_bNcMouseDown, 0);
}

TEST_F(FrameWithChildren, WithoutDescribedWindowsTheStartStepMakesOneWindowMode) {
    frame->SetActiveView(view);
    // Emptied so that the check below can show that the start step finds the view itself, by way
    // of the active view set just before.
    frame->m_pView = nullptr;
    ::ShowWindow(hwnd, SW_HIDE);
    // Gives the view an edge to lose: with m_bBorder at 0 the start step has to remove it.
    view->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    frame->m_bBorder = 0;
    frame->m_bHideFrame = 1;
    ::SendMessageW(hwnd, 0x408, 0, 0);
    EXPECT_EQ(frame->m_pView, view);
    EXPECT_EQ(frame->m_bMDI, 0);
    EXPECT_EQ(frame->m_shortcuts.Count(), 1) << "the one window's entry";
    // The view shows the frame as it opens the one window, hidden frame or not.
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_EQ(::GetWindowLongW(view->m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);

    // A start again from nothing shows the frame as the start asked for.
    frame->DeleteDescriptions();
    ::ShowWindow(hwnd, SW_HIDE);
    frame->m_bHideFrame = 0;
    frame->m_bShowMaximized = 1;
    // The first start switched this to 0, so it is put back for the second one to begin from the
    // same state.
    frame->m_bMDI = 1;
    ::SendMessageW(hwnd, 0x408, 0, 0);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_TRUE(::IsZoomed(hwnd));
    // The wish to open maximised is used up by this start and does not carry over to a later
    // showing.
    EXPECT_EQ(frame->m_bShowMaximized, 0);
}

TEST_F(FrameWithChildren, DescribedWindowsKeepTheStartStepInMultiWindowMode) {
    frame->SetActiveView(view);
    // One entry is enough to count as a described window; the test does not delete it but leaves
    // it in the frame's list.
    frame->m_forms.Add(new XeForm);
    ::ShowWindow(hwnd, SW_HIDE);
    ::SendMessageW(hwnd, 0x408, 0, 0);
    EXPECT_EQ(frame->m_bMDI, 1);
}

namespace {

struct RecordedUpdate : CCmdUI {
    void Enable(BOOL on) override {
        enabled = on;
        ++calls;
    }
    // Neither TRUE nor FALSE, so an update that never reached Enable cannot be mistaken for one
    // that did.
    BOOL enabled = -1;
    int calls = 0;
};

} // namespace

TEST_F(FrameWithChildren, MenuCommandsFindTheirItemsInTheActiveWindowsMenu) {
    CWinApp app(u"frame-test");
    Xe_XmlDOM doc;
    ASSERT_TRUE(doc.LoadXML(
        Xe_WString(u"<Menu><Item Text='File'><Item Text='Open' url='http://127.0.0.1:1/open.xml'/>"
                   u"<Item Text='Off' Enable='false' url='a(1)'/></Item></Menu>")));
    // GetDispatch hands out a reference that the test has to give back, which it does once
    // InstallMenu has returned.
    IDispatch* element = CXeAxDom::Create(doc.GetItem(u"Menu", 0))->GetDispatch();
    ASSERT_EQ(frame->InstallMenu(element), 1);
    element->Release();
    // The two entries inside File answer to these numbers in document order.
    const UINT open = 257, off = 258;
    RecordedUpdate update;
    EXPECT_TRUE(frame->OnCmdMsg(open, CN_UPDATE_COMMAND_UI, &update, nullptr));
    EXPECT_EQ(update.enabled, TRUE);
    EXPECT_TRUE(frame->OnCmdMsg(off, CN_UPDATE_COMMAND_UI, &update, nullptr));
    EXPECT_EQ(update.enabled, FALSE);
    // A page without a child window to show it in does nothing, but is the frame's.
    EXPECT_TRUE(frame->OnCmdMsg(open, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(frame->OnCmdMsg(999, CN_COMMAND, nullptr, nullptr)) << "no item has it";
    // With an active child, its own menu answers; it has none of these items.
    AddChild({0, 0, 100, 100});
    // Set back so that the last check counts only calls made after the child became active. The
    // frame's menu still has the item, but it is no longer the one that is asked.
    update.calls = 0;
    EXPECT_FALSE(frame->OnCmdMsg(open, CN_UPDATE_COMMAND_UI, &update, nullptr));
    EXPECT_EQ(update.calls, 0);
}
