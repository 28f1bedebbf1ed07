// The child window around a real form control: its frame styles, sizing and
// centring in the view, window states and what the view is told of them, the form
// control's events (positions, global information, the busy indicator, modal
// dialogs) and the keys it keeps.
#include <xeport/clock.h>
#include <xeport/commctrl.h>
#include <xeport/dialog.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>
#include <xeport/userframe.h>
#include <xeport/userinput.h>
#include <xeport/winmsg.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "XeHostFrame/KestrovaSView.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeHostFrame/MainFrame.h"
#include "window_only_frame.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "xe_class_registry.h"
#include "module_registration.h"
#include "served_application.h"
#include "xe_main_road.h"
#include "xe_peer.h"

namespace {

const std::u16string kModule = xeport::Utf8ToUtf16(XePeerProgram("KestrovaX330U.so"));

// The view, writing down what its child windows tell it and the messages it is
// offered before they are dispatched.
class RecordingView : public CKestrovaSView {
public:
    // Message ids with their lParam, in order of arrival. The wParam is dropped, so a test can
    // check what was told and in which order, but not that value.
    std::vector<std::pair<UINT, LPARAM>> told;
    std::vector<std::pair<UINT, WPARAM>> offered;
    // Messages 0x405 to 0x40F are written down and answered with 0 without reaching
    // CKestrovaSView, so the real view's reaction to them never runs in these tests. Everything
    // outside that range is handled as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= 0x405 && message <= 0x40F) {
            told.emplace_back(message, lParam);
            return 0;
        }
        return CKestrovaSView::WindowProc(message, wParam, lParam);
    }
    // Returning FALSE lets the message go on to dispatch. One entry is made per offer, not per
    // message, so a key that comes by twice is counted twice; the Ctrl+F4 test depends on that.
    BOOL PreTranslateMessage(MSG* msg) override {
        offered.emplace_back(msg->message, msg->wParam);
        return FALSE;
    }
};

// The arguments of one event in the order the control passes them.
class Event {
public:
    // Frees the strings that Text allocated. Arguments passed by reference only point at a test's
    // own variables, and VariantClear leaves what they point at alone.
    ~Event() {
        for (VARIANT& v : args) VariantClear(&v);
    }
    Event& Int(LONG value) {
        return Add(VT_I4, [&](VARIANT& v) { V_I4(&v) = value; });
    }
    Event& Text(const char16_t* text) {
        return Add(VT_BSTR, [&](VARIANT& v) { V_BSTR(&v) = SysAllocString(text); });
    }
    Event& Nothing() {
        return Add(VT_DISPATCH, [](VARIANT&) {});
    }
    // The handler's answer lands in the caller's variable, so that variable must stay alive until
    // Fire has returned. The same holds for IntRef and VariantRef.
    Event& Flag(VARIANT_BOOL* flag) {
        return Add(VT_BOOL | VT_BYREF, [&](VARIANT& v) { V_BOOLREF(&v) = flag; });
    }
    Event& IntRef(LONG* value) {
        return Add(VT_I4 | VT_BYREF, [&](VARIANT& v) { V_I4REF(&v) = value; });
    }
    Event& VariantRef(VARIANT* value) {
        return Add(VT_VARIANT | VT_BYREF, [&](VARIANT& v) { V_VARIANTREF(&v) = value; });
    }
    // Offered to the window as the control's site offers it.
    BOOL Fire(CWnd* window, DISPID id) {
        // DISPPARAMS holds arguments last first: Nothing, Int(100), Int(50), Flag is passed as
        // flag, 50, 100, nothing. The copies are shallow, so args still owns the strings and the
        // reversed list must not be cleared.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, (UINT)reversed.size(), 0};
        AFX_EVENT event(AFX_EVENT::event, id, &params);
        return window->OnCmdMsg(1000, CN_EVENT, &event, nullptr);
    }

private:
    // The type is set before the setter runs, so a setter fills in nothing but the value. The
    // variant is copied into args, which then owns it, and returning the event lets calls be
    // chained in the control's order.
    Event& Add(VARTYPE type, const std::function<void(VARIANT&)>& set) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = type;
        set(v);
        args.push_back(v);
        return *this;
    }
    std::vector<VARIANT> args;
};

// Handles what is in the queue and returns as soon as it is empty, without waiting for anything
// still to come. A WM_QUIT is dropped, so it neither ends the loop nor stays behind for a later
// one.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) continue;
        // Gives the windows their PreTranslateMessage first, which is how the child gets to take
        // Ctrl+F4. A message taken there is not dispatched.
        if (!AfxPreTranslateMessage(&m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
}

RECT InView(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // A null source window means screen coordinates, and the count of 2 converts the rectangle as
    // its two corner points, into the client area of the child's parent.
    MapWindowPoints(nullptr, GetParent(child), (POINT*)&r, 2);
    return r;
}

// A file that cannot be opened gives an empty text, so a search in it fails as an expectation and
// not as an error here.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}


// A frame with its view and one child window holding a form control that runs no
// application.
struct ChildWindow : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(ModuleRegistration::registered);
        AfxEnableControlContainer();
        // Holds the clock at the present moment. From here time passes for the code under test
        // only through ClockAdvance, which lets the busy indicator test tell 19 milliseconds from
        // 20.
        xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   800, 600, nullptr, nullptr));
        // The view is 600 by 400 and sits at 20, 10 in the frame, so a position measured from the
        // frame instead of the view would come out wrong.
        ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{20, 10, 620, 410},
                                &frame, 0xE900));
        // The view is created directly, not by the frame, so its pointer to the frame has to be
        // set by hand before a child is made on it.
        view.m_pFrame = &frame;
        child = new Xe_ChildDialog(&view);
        ASSERT_TRUE(child->Create(130, &view));
        hwnd = child->m_hWnd;
        // The form control exists as soon as the child is created, although no form runs in it.
        // Events can therefore be fired at the child straight away.
        ASSERT_TRUE(IsWindow(child->m_formControl.m_hWnd));
    }
    void TearDown() override {
        // The busy indicator waits a moment as it goes, on the real clock.
        xeport::ClockUnpin();
        // Takes the view and the child down with it, and they delete their own objects. Pump then
        // clears what the windows left in the queue, so that it does not reach the next test.
        frame.DestroyWindow();
        Pump();
    }
    // Describes the window as the view does before showing it.
    void Describe(const std::function<void(XeForm&)>& change) {
        // The change is applied to a default description, so a test names just the fields in which
        // it differs.
        XeForm form;
        change(form);
        child->SetFixedFrame(form.m_nOpenStyle == 3);
        child->OpenForm(nullptr, form);
        // Gives the tests a known rectangle to reckon from: left 30, top 40, right 230, bottom 140
        // in the view.
        child->MoveWindow(30, 40, 200, 100);
        child->ShowWindow(SW_SHOW);
    }
    // May be asked after the child has deleted itself: the pointer is compared but never followed.
    // The second check matters because a valid handle alone does not show that it still belongs to
    // this object.
    bool Alive() const { return IsWindow(hwnd) && CWnd::FromHandlePermanent(hwnd) == child; }
    std::vector<UINT> ToldMessages() const {
        std::vector<UINT> m;
        for (const auto& t : view.told) m.push_back(t.first);
        return m;
    }

    // Bound while the fixture is constructed, before SetUp runs, so the shared environment must
    // exist by then.
    xemainroad::Environment& env = *ModuleRegistration::environment;
    // Both delete themselves with their windows.
    WindowOnlyFrame& frame = *new WindowOnlyFrame;
    RecordingView& view = *new RecordingView;
    Xe_ChildDialog* child = nullptr; // deletes itself with its window
    HWND hwnd = nullptr;
};

} // namespace

TEST_F(ChildWindow, AFixedFrameLosesSizingAndMaximizingAndTheDescriptionShapesTheStyles) {
    struct Case {
        const char* name;
        std::function<void(XeForm&)> form;
        DWORD present, absent, exPresent, exAbsent;
    } cases[] = {
        {"resizable", [](XeForm&) {}, WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX,
         DS_MODALFRAME, WS_EX_CLIENTEDGE, 0},
        {"fixed",
         [](XeForm& f) {
             f.m_nOpenStyle = 3;
             f.m_bResize = 0;
         },
         WS_CAPTION | DS_MODALFRAME, WS_THICKFRAME | WS_MAXIMIZEBOX, WS_EX_DLGMODALFRAME, 0},
        {"no title, no border",
         [](XeForm& f) {
             f.m_bTitle = 0;
             f.m_bBorder = 0;
             f.m_bResize = 0;
         },
         WS_SYSMENU, WS_CAPTION | WS_BORDER | DS_MODALFRAME | WS_THICKFRAME, 0,
         WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE},
        {"not overlapped", [](XeForm& f) { f.m_bOverlapped = 0; }, WS_THICKFRAME, 0, 0,
         WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window, and an earlier one may have taken styles away. Putting the
        // full set back makes each case show what its own description removes.
        child->ModifyStyle(0, WS_OVERLAPPEDWINDOW);
        child->ModifyStyleEx(0, WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE);
        Describe(c.form);
        const DWORD style = child->GetStyle(), ex = child->GetExStyle();
        // Comparing with the whole mask demands every bit of it. WS_CAPTION is itself two bits,
        // border and dialog frame, so a window with a border alone would not pass as having a
        // caption.
        EXPECT_EQ(style & c.present, c.present);
        EXPECT_EQ(style & c.absent, 0u);
        EXPECT_EQ(ex & c.exPresent, c.exPresent);
        EXPECT_EQ(ex & c.exAbsent, 0u);
    }
    HMENU system = GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(system, nullptr);
    // GetMenuState answers -1 for an item that is not in the menu, so the entries must be gone and
    // not merely greyed. This is looked at once, after all the cases have run on the window.
    EXPECT_EQ(GetMenuState(system, SC_MAXIMIZE, MF_BYCOMMAND), (UINT)-1);
    EXPECT_EQ(GetMenuState(system, SC_SIZE, MF_BYCOMMAND), (UINT)-1);
}

TEST_F(ChildWindow, AWindowWithoutLeftAndTopIsCentredOnEveryFormSizeAndKeptInsideTheView) {
    // Left and top of -1 together stand for no position given, which makes the child centre
    // itself.
    Describe([](XeForm& f) {
        f.m_nLeft = -1;
        f.m_nTop = -1;
    });
    RECT client{};
    view.GetClientRect(&client);
    VARIANT_BOOL go = VARIANT_TRUE;
    // Two sizes, 100 by 50 and then 300 by 150, show that the window is centred anew on a later
    // size event and not just on the first.
    for (int width : {100, 300}) {
        Event().Nothing().Int(width).Int(width / 2).Flag(&go).Fire(child, 1);
        const RECT r = InView(hwnd);
        // One pixel of tolerance covers the halves lost in the integer divisions.
        EXPECT_NEAR((r.left + r.right) / 2, client.right / 2, 1) << width;
        EXPECT_NEAR((r.top + r.bottom) / 2, client.bottom / 2, 1) << width;
        RECT inner{};
        child->GetClientRect(&inner);
        // The size in the event is that of the form, so it must match the client area; the window
        // itself is larger by its frame.
        EXPECT_EQ(inner.right, width);
        EXPECT_EQ(inner.bottom, width / 2);
    }
    // Larger than the view: held at its left and top edges.
    Event().Nothing().Int(2000).Int(1500).Flag(&go).Fire(child, 1);
    // Plain centring would put the left edge near (600 - 2000) / 2 = -700 and take the caption out
    // of reach. The position is held at 0 instead.
    const RECT big = InView(hwnd);
    EXPECT_EQ(big.left, 0);
    EXPECT_EQ(big.top, 0);
    EXPECT_EQ(go, VARIANT_TRUE);
}

TEST_F(ChildWindow, FormSizeMovesAPlacedWindowToItsPlaceAndOnlyClearsTheFlagWhileMaximized) {
    Describe([](XeForm& f) {
        f.m_nLeft = 12;
        f.m_nTop = 7;
    });
    VARIANT_BOOL go = VARIANT_TRUE;
    // The window stands at 30, 40 after Describe, so finding it at 12, 7 shows that the size event
    // itself applied the described place.
    Event().Nothing().Int(150).Int(80).Flag(&go).Fire(child, 1);
    RECT r = InView(hwnd);
    EXPECT_EQ(r.left, 12);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(go, VARIANT_TRUE);

    // Sets the style bit alone, without resizing anything. The child must therefore go by the
    // style, and the unchanged rectangle below shows that the new size of 300 by 200 was not
    // applied.
    child->ModifyStyle(0, WS_MAXIMIZE);
    Event().Nothing().Int(300).Int(200).Flag(&go).Fire(child, 1);
    EXPECT_EQ(go, VARIANT_FALSE);
    const RECT after = InView(hwnd);
    EXPECT_TRUE(EqualRect(&after, &r));
}

TEST_F(ChildWindow, GetPositionReportsTheWindowInTheViewAndLeavesTheValueForAnUnknownName) {
    Describe([](XeForm&) {});
    child->MoveWindow(30, 40, 200, 100);
    const struct {
        const char16_t* name;
        LONG expected;
    } rows[] = {{u"Left", 30},   {u"top", 40},     {u"Right", 230}, {u"BOTTOM", 140},
                {u"Width", 200}, {u"Height", 100}, {u"Depth", 77}};
    for (const auto& row : rows) {
        LONG value = 77;
        // Event 34 looks the name up without regard to case and writes through the reference.
        // Right is 30 + 200 = 230 and BOTTOM is 40 + 100 = 140, while Depth is not known and
        // leaves the 77 put in beforehand.
        Event().Text(row.name).IntRef(&value).Fire(child, 34);
        EXPECT_EQ(value, row.expected)
            << std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name));
    }
    // Event 35 sets one measure at a time and the calls add up: the new width keeps the left edge,
    // the new left edge keeps the width of 260, and Depth changes nothing, so the top is still 40.
    Event().Text(u"Width").Int(260).Fire(child, 35);
    Event().Text(u"Left").Int(5).Fire(child, 35);
    Event().Text(u"Depth").Int(1).Fire(child, 35);
    const RECT r = InView(hwnd);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right - r.left, 260);
    EXPECT_EQ(r.top, 40);
}

TEST_F(ChildWindow, MinimizingTellsTheViewAndHidesTheWindow) {
    Describe([](XeForm&) {});
    // SendMessage returns after the command has been handled, so the view has been told by then
    // and no Pump is needed.
    child->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    EXPECT_EQ(view.told, (std::vector<std::pair<UINT, LPARAM>>{{0x40F, 2}, {0x405, 0}}));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // The state before minimizing is kept: 2 is what GetWindowState answers for a window neither
    // minimized nor maximized. The current state becomes 0.
    EXPECT_EQ(child->m_nSavedState, 2);
    EXPECT_EQ(child->m_nState, 0);
}

TEST_F(ChildWindow, MDIStatusMaximizesOnlyAResizableWindowAndMinimizesAny) {
    XeICon shortcut;
    // Starts from a value other than 2, so that the state written on minimizing can be seen.
    shortcut.m_nState = 0;
    Describe([](XeForm& f) { f.m_bResize = 0; });
    child->m_pShortcut = &shortcut;
    // Without resizing the request to maximize is dropped: no style bit is set and the view hears
    // nothing. The request to minimize further down does not depend on resizing, and its names are
    // matched in any case.
    Event().Text(u"MDIStatus").Text(u"Max").Fire(child, 40);
    EXPECT_EQ(child->GetStyle() & WS_MAXIMIZE, 0u);
    EXPECT_TRUE(view.told.empty());
    Event().Text(u"mdistatus").Text(u"min").Fire(child, 40);
    EXPECT_EQ(ToldMessages(), (std::vector<UINT>{0x40F, 0x405}));
    EXPECT_EQ(shortcut.m_nState, 2);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // Already minimized to its item: nothing more.
    view.told.clear();
    Event().Text(u"ShowWindow").Text(u"Minimize").Fire(child, 40);
    EXPECT_TRUE(view.told.empty());
}

TEST_F(ChildWindow, InSingleWindowModeGlobalInformationIsLoggedAndChangesNothing) {
    frame.m_bMDI = 0;
    Describe([](XeForm&) {});
    // The same request that minimizes the window in multi-window mode. Here it leaves nothing but
    // a line in the trace log, which is read back from the user's application folder.
    Event().Text(u"MDIStatus").Text(u"Min").Fire(child, 40);
    EXPECT_TRUE(view.told.empty());
    EXPECT_TRUE(IsWindowVisible(hwnd));
    const std::string log = Read(std::filesystem::path(std::u16string(Xe_GetUserApp())).string() +
                                 "Pellmora/Kestrova330U/TraceLog_Kestrova.txt");
    EXPECT_NE(log.find("MDIStatus Property is not supported to MDI."), std::string::npos) << log;
}

TEST_F(ChildWindow, TheBusyIndicatorStaysForNestedCommunicationAndGoesAMomentAfterTheLast) {
    Describe([](XeForm& f) { f.m_bStatusBar = 1; });
    ASSERT_TRUE(IsWindow(child->m_statusBar.m_hWnd));
    // Event 14 with 1 begins a communication and with 0 ends one. Two begins need two ends: after
    // the first end one is still open, so the indicator stays however much time passes.
    Event().Nothing().Int(1).Fire(child, 14);
    Event().Nothing().Int(1).Fire(child, 14);
    ASSERT_TRUE(IsWindow(child->m_progress.m_hWnd));
    EXPECT_TRUE(IsWindowVisible(child->m_progress.m_hWnd));
    Event().Nothing().Int(0).Fire(child, 14);
    xeport::ClockAdvance(100);
    Pump();
    EXPECT_TRUE(IsWindowVisible(child->m_progress.m_hWnd));
    Event().Nothing().Int(0).Fire(child, 14);
    // The last end fills the bar at once; hiding it comes later.
    EXPECT_EQ(child->m_progress.GetPos(), 100);
    // The indicator goes 20 milliseconds after the last end: still there at 19, gone with one
    // more. Advancing the clock only moves the time, and Pump lets the windows act on it.
    xeport::ClockAdvance(19);
    Pump();
    EXPECT_TRUE(IsWindowVisible(child->m_progress.m_hWnd));
    xeport::ClockAdvance(1);
    Pump();
    EXPECT_FALSE(IsWindowVisible(child->m_progress.m_hWnd));
}

TEST_F(ChildWindow, CtrlF4ClosesThroughTheCloseCommandInMultiWindowModeOnly) {
    Describe([](XeForm&) {});
    // The closing case has to stay last, because the cases share one child and nothing is left to
    // send keys to after it.
    struct Case {
        const char* name;
        int mdi;
        bool tabMark;
        bool closes;
        // The frame offers a key to every window from the focus up; a key the child
        // hands on reaches the view once more through the child.
        long offeredToView;
    } cases[] = {
        {"single-window", 0, false, false, 1},
        {"single-window, a tab strip", 0, true, false, 2},
        {"multi-window", 1, false, true, 0},
    };
    static const char16_t kTab[] = u"Tab";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.m_bMDI = c.mdi;
        view.told.clear();
        view.offered.clear();
        HWND target = child->m_formControl.m_hWnd;
        // The window's user data points at the text that marks a tab strip. The text is static, so
        // the pointer stays good for as long as the window carries it.
        SetWindowLongPtrW(target, GWLP_USERDATA, c.tabMark ? (LONG_PTR)kTab : 0);
        // Keys go to the window with the focus, so the form control must have it before the input
        // is made.
        SetFocus(target);
        xeport::InputKey(VK_LCONTROL, false);
        xeport::InputKey(VK_F4, false);
        xeport::InputKey(VK_F4, true);
        xeport::InputKey(VK_LCONTROL, true);
        Pump();
        // Once the child has closed, its object is gone, so from here on the loop uses the handle
        // and the recording view, not the child.
        EXPECT_EQ(!Alive(), c.closes);
        const std::pair<UINT, WPARAM> f4{WM_KEYDOWN, VK_F4};
        // Single-window mode offers the key to the view once, on the way up from the focus. With
        // the tab mark the child hands it on as well, making 2. In multi-window mode the child
        // takes it first, so the view sees 0.
        EXPECT_EQ(std::count(view.offered.begin(), view.offered.end(), f4), c.offeredToView);
        if (c.closes) {
            // The close command shows in the pair 0x405 with 1, followed by 0x40C with 2 as the
            // child goes. The form's own close event, tested further down, gives the second alone.
            EXPECT_EQ(view.told, (std::vector<std::pair<UINT, LPARAM>>{{0x405, 1}, {0x40C, 2}}));
        }
    }
}

TEST_F(ChildWindow, TitlesAndStatusTextGoToTheChildOrInSingleWindowModeToTheFrame) {
    Describe([](XeForm& f) { f.m_bStatusBar = 1; });
    auto title = [&] {
        // GetTitle passes a text by reference.
        BSTR text = nullptr;
        // Built by hand because Event has no string by reference, which is how this event returns
        // its text.
        VARIANT arg;
        VariantInit(&arg);
        V_VT(&arg) = VT_BSTR | VT_BYREF;
        V_BSTRREF(&arg) = &text;
        DISPPARAMS params{&arg, nullptr, 1, 0};
        AFX_EVENT event(AFX_EVENT::event, 38, &params);
        child->OnCmdMsg(1000, CN_EVENT, &event, nullptr);
        // A null string counts as empty. The text is copied out first, since the string returned
        // belongs to the caller and is freed on the next line.
        std::u16string out = text ? text : u"";
        SysFreeString(text);
        return out;
    };
    auto text = [](HWND w) {
        WCHAR t[64] = {};
        GetWindowTextW(w, t, 64);
        return std::u16string(t);
    };
    // A title of its own for the frame, so that the check after the first two events can show it
    // was left alone.
    frame.SetWindowText(u"Program");
    Event().Text(u"Orders").Fire(child, 39);
    Event().Nothing().Text(u"Saved").Fire(child, 4);
    EXPECT_EQ(text(hwnd), u"Orders");
    EXPECT_EQ(title(), u"Orders");
    EXPECT_EQ(child->m_statusBar.GetPaneText(0), u"Saved");
    EXPECT_EQ(text(frame.m_hWnd), u"Program");

    // The mode is read when an event arrives, so the same child now sends its title to the frame.
    // Its own caption keeps Orders, while asking for the title gives the frame's Stock.
    frame.m_bMDI = 0;
    Event().Nothing().Text(u"Stock").Fire(child, 3);
    EXPECT_EQ(text(frame.m_hWnd), u"Stock");
    EXPECT_EQ(frame.GetTitle(), u"Stock");
    EXPECT_EQ(text(hwnd), u"Orders");
    EXPECT_EQ(title(), u"Stock");
}

TEST_F(ChildWindow, TheFormsCloseEventClosesTheChildAndTellsTheView) {
    Describe([](XeForm&) {});
    LONG handle = 0;
    Event().IntRef(&handle).Fire(child, 16);
    // The event hands the window handle out as a 32-bit number, so it is widened before it is
    // compared with the real handle.
    EXPECT_EQ((HWND)(LONG_PTR)handle, hwnd);
    // Both fields start with the opposite of what the close event must leave in them.
    frame.m_bButtonHot = 1;
    frame.m_bNoChildButtons = 0;
    VARIANT_BOOL handled = VARIANT_FALSE;
    Event().Nothing().Flag(&handled).Fire(child, 9);
    EXPECT_EQ(handled, VARIANT_TRUE);
    EXPECT_EQ(frame.m_bNoChildButtons, 1);
    EXPECT_EQ(frame.m_bButtonHot, 0);
    EXPECT_TRUE(Alive()) << "closed from the queue, after the event";
    // The event only queues the closing, so the form's call has returned before its window goes.
    // This is the step that destroys it.
    Pump();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(view.told, (std::vector<std::pair<UINT, LPARAM>>{{0x40C, 2}}));
}

TEST_F(ChildWindow, AChildDestroyedWhileItsModalDialogRunsIsNotTouchedAfterwards) {
    xeport::DialogTemplateBuilder tpl(WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 60, u"dialog");
    xeport::RegisterDialogTemplate(MAKEINTRESOURCEW(133), tpl.Bytes());
    Describe([](XeForm&) {});
    // Static because the dialog service's callback captures nothing and has no other way to reach
    // them.
    static HWND doomed;
    static INT_PTR answer;
    void* before = nullptr;
    // Stands in for the modal loop: when the child runs a dialog, this function is called with it
    // and decides the outcome at once. The former service and its context are kept and put back at
    // the end of the test.
    auto previous = xeport::SetDialogBoxService(
        [](void*, HWND dialog) {
            // Destroys the child while its own handler for the dialog event is still on the call
            // stack, which is the situation this test is about.
            if (doomed) DestroyWindow(doomed);
            EndDialog(dialog, answer);
        },
        nullptr, &before);

    // Left alive, the result reaches the form and -2 asks the frame to close.
    doomed = nullptr;
    answer = -2;
    VARIANT result;
    VariantInit(&result);
    // An integer type beforehand, so that VT_EMPTY afterwards proves that the child wrote the
    // result back.
    V_VT(&result) = VT_I4;
    VARIANT_BOOL handled = VARIANT_FALSE;
    auto runDialog = [&] {
        Event()
            .Nothing()
            .Text(u"dlg.xml")
            .Text(u"")
            .Text(u"")
            .Int(0)
            .Int(0)
            .Int(100)
            .Int(60)
            .VariantRef(&result)
            .Flag(&handled)
            .Fire(child, 7);
    };
    runDialog();
    EXPECT_EQ(handled, VARIANT_TRUE);
    EXPECT_EQ(V_VT(&result), VT_EMPTY);
    EXPECT_EQ(child->m_pModal, nullptr);
    // Looks for WM_CLOSE to the frame alone and removes it, so that a later pump does not close
    // the frame.
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, frame.m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));

    // Destroyed meanwhile: the window deleted its object; nothing of it is read.
    doomed = hwnd;
    answer = 1;
    // With 5 in the result, any write by the handler after the window has gone would show. The
    // checks below use the handle and these local variables, never the child.
    V_VT(&result) = VT_I4;
    V_I4(&result) = 5;
    runDialog();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(V_VT(&result), VT_I4);
    EXPECT_EQ(V_I4(&result), 5);
    xeport::SetDialogBoxService(previous, before);
}

namespace {

// The menu has one popup with a single item, and the default menu is turned off. The menu test
// counts on exactly that.
const std::string kStart = ServedStartDocument(
    R"(UseDefaultMenu="false")",
    R"(<Menu><Item Id="file" Text="File"><Item Id="open" Text="Open"/></Item></Menu>)");

// The script answers 0 to every window command and lets the test choose the answer to unloading,
// counting how often it is asked. Results come out through the form's title, which the tests read
// as the window's text.
const char kForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Variables>
    <Var Id="a" Type="Local" Value="x"/>
    <Var Id="b" Type="Local" Value="y"/>
  </Variables>
  <Form Id="f" Title="Run" Width="300" Height="200" OnSysCommand="f_OnSysCommand"
        OnUnloadCompleted="f_OnUnloadCompleted">
  </Form>
  <Script><![CDATA[
var leave = "true";
var asked = 0;
function f_OnSysCommand(obj, command) { return 0; }
function f_OnUnloadCompleted(obj) { asked = asked + 1; return leave; }
function show() { f.Title = a + "|" + b; }
function refuse() { leave = "false"; }
function agree() { leave = "true"; }
function report() { f.Title = "asked " + asked; }
]]></Script>
</Window>
)";

// A form for a dialog the child opens; it refuses to close until told otherwise.
const char kDialogForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Form Id="d" Title="Kept" Width="200" Height="100" OnUnloadCompleted="d_OnUnloadCompleted">
  </Form>
  <Script><![CDATA[
var leave = "false";
function d_OnUnloadCompleted(obj) { return leave; }
function agree() { leave = "true"; }
]]></Script>
</Window>
)";

// The child window's form running an application served over loopback under the
// frame's application control.
struct ChildWindowOnARunningApplication : ChildWindow {
    void SetUp() override {
        ChildWindow::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so it has to be
        // checked here before the frame and child are used.
        if (HasFatalFailure()) return;
        const std::string program = XePeerProgram("");
        xeport::ComponentFolderAdd(
            xeport::Utf8ToUtf16(program.substr(0, program.rfind('/'))).c_str());
        xeport::ComponentFolderAdd(xeport::Utf8ToUtf16(env.ComponentFolder()).c_str());
        const std::filesystem::path folder = std::filesystem::path(env.Root()) / "run";
        std::filesystem::create_directories(folder);
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before the server starts to hand them out.
        std::ofstream(folder / "start.xml") << kStart;
        std::ofstream(folder / "form.xml") << kForm;
        std::ofstream(folder / "kept.xml") << kDialogForm;
        server = std::make_unique<xemainroad::FolderServer>(folder.string());
        ASSERT_TRUE(frame.m_appControl.CreateControl(CLSID_KestrovaP, nullptr, WS_CHILD,
                                                     RECT{0, 0, 10, 10}, &frame, 1001));
        frame.m_pPlatform = frame.m_appControl.GetPlatformOleControl();
        ASSERT_NE(frame.m_pPlatform, nullptr);
        frame.m_strCmdStartXML = Start().c_str();
        frame.m_strStartXML = Start().c_str();
        frame.m_strComponentPath = xeport::Utf8ToUtf16(env.ComponentFolder()).c_str();
    }
    void TearDown() override {
        Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
        // Looked up first, while the platform pointer and the server's address that identify it
        // are both still there. It is destroyed further down, once the controls using it have
        // gone.
        Xe_PlatformGlobal* global =
            manager ? manager->GetPlatformGlobal(Xe_WString(Start().c_str()), frame.m_pPlatform)
                    : nullptr;
        // The order matters: the form goes before the application control it runs under, and the
        // menu is let go before the control it came from. The pump then gives the closing windows
        // time to finish.
        if (Alive()) child->DestroyWindow();
        frame.m_menuElement.ReleaseDispatch();
        frame.m_appControl.DestroyWindow();
        pump.RunFor(50);
        if (global) {
            // Detached first, so that destroying the global object cannot call back into a control
            // that no longer exists.
            global->SetEventHandler(nullptr);
            manager->DestroyPlatformGlobal(global);
        }
        if (frame.m_pPlatform) frame.m_pPlatform->Release();
        frame.m_pPlatform = nullptr;
        if (manager) manager->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
        ChildWindow::TearDown();
    }
    std::u16string Start() const { return xeport::Utf8ToUtf16(server->Url("start.xml")); }
    // Opens the form for the shortcut and waits until it has loaded.
    void Run(XeICon& shortcut) {
        XeForm form;
        child->OpenForm(&shortcut, form);
        ASSERT_TRUE(pump.RunUntil([&] { return IsWindowVisible(hwnd) != FALSE; }, 10000));
    }

    std::unique_ptr<xemainroad::FolderServer> server;
    xemainroad::Road pump{env};
};

} // namespace

TEST_F(ChildWindowOnARunningApplication, TheShortcutsVariablesReachTheFormInOneQuotedText) {
    XeICon shortcut;
    // A number and an empty text replace the form's own values x and y, so show() must give 1| and
    // not x|y.
    shortcut.m_vars.Add(Xe_Variable(u"a", Xe_Variant((LONG)1)));
    shortcut.m_vars.Add(Xe_Variable(u"b", Xe_WString(u"")));
    Run(shortcut);
    ASSERT_TRUE(child->m_formControl.CallScript(u"show()"));
    WCHAR title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    EXPECT_EQ(std::u16string(title), u"1|");
}

// A window the application asks for with the extended request: its argument's
// items reach the form as texts once it has navigated, a bare name as an empty one.
TEST_F(ChildWindowOnARunningApplication, AWindowAskedForByTheApplicationHandsTheFormItsArgument) {
    frame.m_pView = &view;
    frame.SetActiveView(&view, FALSE);
    // Once its form has loaded the window's entry takes this description.
    frame.m_strShortcutDescription = u"loaded";
    // The window's id names its form, whose script calls itself "f".
    const LONG form = frame.NewWindowEx(u"f", u"", u"", u"app::form.xml", u"a=1 b", u"normal", 0, 0, 300, 200);
    ASSERT_NE(form, -1);
    const HWND opened = GetParent((HWND)(INT_PTR)form);
    auto* window = dynamic_cast<Xe_ChildDialog*>(CWnd::FromHandlePermanent(opened));
    ASSERT_NE(window, nullptr);
    XeICon* entry = window->GetShortcut();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(pump.RunUntil([&] { return !entry->m_strDescription.IsEmpty(); }, 10000));
    // The variables follow the navigation, which may come a moment after the load.
    const auto shown = [&] {
        WCHAR title[64] = {};
        // Run again at every poll, because the title changes only when the script is called and
        // the variables may arrive after the first call.
        window->m_formControl.CallScript(u"show()");
        GetWindowTextW(opened, title, 64);
        return std::u16string(title);
    };
    EXPECT_TRUE(pump.RunUntil([&] { return shown() == u"1|"; }, 10000)) << xeport::Utf16ToUtf8(shown());
    // The fixture looks after its own child only, so this second window is closed here, while the
    // application is still running.
    window->DestroyWindow();
}

TEST_F(ChildWindowOnARunningApplication, AWindowCommandTheFormRefusesLeavesTheWindowAsItIs) {
    XeICon shortcut;
    Run(shortcut);
    view.told.clear();
    for (UINT command : {SC_MINIMIZE, SC_MAXIMIZE}) {
        // Cleared on each pass, so that the refusal of the second command cannot be mistaken for
        // that of the first.
        child->m_bCommandRefused = 0;
        child->SendMessage(WM_SYSCOMMAND, command);
        EXPECT_EQ(child->m_bCommandRefused, 1) << command;
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_EQ(child->GetWindowState(), 2);
    }
    EXPECT_TRUE(view.told.empty());
}

TEST_F(ChildWindowOnARunningApplication, WithoutTheDefaultMenuTheFirstPopupHasNoExit) {
    XeICon shortcut;
    Run(shortcut);
    frame.m_menuElement.AttachDispatch(frame.m_appControl.GetMenu(Start().c_str()));
    ASSERT_NE(frame.m_menuElement.m_lpDispatch, nullptr);
    // Event 21 makes the child build its menu from the frame's menu element, which therefore has
    // to be attached beforehand.
    Event().Nothing().Fire(child, 21);
    HMENU first = child->m_menu.GetSubMenuHandle(0);
    ASSERT_NE(first, nullptr);
    // The one item is Open from the start document; an added exit would make it 2.
    EXPECT_EQ(GetMenuItemCount(first), 1);
    // The window-list popup follows in multi-window mode.
    EXPECT_NE(child->m_pWindowMenu, nullptr);
}

TEST_F(ChildWindowOnARunningApplication,
       ALoadedFormWithoutIconOrDescriptionTakesTheFramesForItsShortcut) {
    frame.m_strShortcutImageID = u"app.ico";
    frame.m_strShortcutDescription = u"Orders of the day";
    XeICon shortcut;
    Run(shortcut);
    // The shortcut is filled in a little after the window shows, so visibility alone is not enough
    // to wait for.
    ASSERT_TRUE(pump.RunUntil([&] { return !shortcut.m_strDescription.IsEmpty(); }, 10000));
    EXPECT_EQ(std::u16string((const WCHAR*)shortcut.m_strDescription), u"Orders of the day");
    EXPECT_EQ(std::u16string((const WCHAR*)shortcut.m_strImageID), u"app.ico");
}

// The form is asked before the window goes: a form refusing keeps the child, and a
// modeless dialog whose form refuses keeps both the dialog and the child, which
// then answers FALSE to BeforeClose too.
TEST_F(ChildWindowOnARunningApplication, AFormRefusingToCloseKeepsItsChildAndItsDialogOpen) {
    xeport::DialogTemplateBuilder tpl(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 200, 100, u"dialog");
    xeport::RegisterDialogTemplate(MAKEINTRESOURCEW(133), tpl.Bytes());
    XeICon shortcut;
    Run(shortcut);
    auto title = [](HWND w) {
        WCHAR text[64] = {};
        GetWindowTextW(w, text, 64);
        return std::u16string(text);
    };

    // The child's own form refuses: the close command leaves the window as it is.
    ASSERT_TRUE(child->m_formControl.CallScript(u"refuse()"));
    view.told.clear();
    child->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    ASSERT_TRUE(Alive());
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_TRUE(view.told.empty());
    ASSERT_TRUE(child->m_formControl.CallScript(u"report()"));
    // The count shows that the close command asked the form exactly once.
    EXPECT_EQ(title(hwnd), u"asked 1");
    // Takes the child's own refusal away, so that whatever still keeps it open below is due to the
    // dialog.
    ASSERT_TRUE(child->m_formControl.CallScript(u"agree()"));

    // A modeless dialog of the form, whose form refuses.
    VARIANT_BOOL handled = VARIANT_FALSE;
    LONG opened = 0;
    Event()
        .Nothing()
        .Text(u"app::kept.xml")
        .Text(u"")
        .Text(u"")
        .Int(10)
        .Int(10)
        .Int(200)
        .Int(100)
        .Flag(&handled)
        .IntRef(&opened)
        .Fire(child, 6);
    EXPECT_EQ(handled, VARIANT_TRUE);
    ASSERT_EQ(child->m_dialogWindows.Count(), 1);
    // The child keeps its modeless dialogs as window handles, so the object has to be looked up
    // from the handle.
    const HWND dialog = (HWND)child->m_dialogWindows.Items(0);
    auto* platform = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(dialog));
    ASSERT_NE(platform, nullptr);
    // Asked before its document is in, the form has nothing bound yet and would agree.
    ASSERT_TRUE(pump.RunUntil([&] { return title(dialog) == u"Kept"; }, 10000))
        << xeport::Utf16ToUtf8(title(dialog));

    // Set to the opposite of the expected answer before each BeforeClose, so that an event nobody
    // answered would fail the check.
    VARIANT_BOOL mayClose = VARIANT_TRUE;
    Event().Flag(&mayClose).Fire(child, 43);
    EXPECT_EQ(mayClose, VARIANT_FALSE);
    child->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(Alive());
    EXPECT_TRUE(IsWindow(dialog));
    // The dialog's own close command asks its form as well.
    platform->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(IsWindow(dialog));

    // Once the dialog's form agrees, both may go.
    ASSERT_TRUE(platform->m_formControl.CallScript(u"agree()"));
    mayClose = VARIANT_FALSE;
    Event().Flag(&mayClose).Fire(child, 43);
    EXPECT_EQ(mayClose, VARIANT_TRUE);
    child->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    // Lets any closing left in the queue finish before both windows are checked.
    Pump();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(dialog));
}
