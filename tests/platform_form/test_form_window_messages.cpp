// The form window at work: background and component painting, size and move events,
// timers on the layer's clock, the close message, copy-data blocks, ambient properties,
// notifications reflected to the child that sent them, and the form's tool tips.
#include <gtest/gtest.h>
#include <xeport/clock.h>
#include <xeport/commctrl.h>
#include <xeport/olectl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <memory>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XeClassLib/Xe_MessageList.h"
#include "comm_doubles.h"
#include "recording_host.h"

namespace {

using namespace commtest;

// The table has six entries, and that number is repeated in GetObjEventMapCount and in the loop of
// the EventForm constructor. An event added here must keep the name order and raise both counts,
// or it is neither found nor bound.
_EXPR_OBJEVENT_INFO* WindowEvents() {
    // Sorted by name, as event tables are searched.
    static _EXPR_OBJEVENT_INFO table[] = {
        {99922, u"OnActivate", 0, 0, u"OnActivate(obj)", 1},
        {99927, u"OnCopyData", 0, 0, u"OnCopyData(obj,strData,nLen)", 1},
        {99923, u"OnDeactivate", 0, 0, u"OnDeactivate(obj)", 1},
        {99924, u"OnMove", 0, 0, u"OnMove(obj,nX,nY)", 1},
        {99921, u"OnSize", 0, 0, u"OnSize(obj,nCx,nCy,nState)", 1},
        {5, u"OnTimer", 0, 0, u"OnTimer(obj,nEventID)", 1},
    };
    return table;
}

std::string Text(const Xe_WString& s) {
    return RecordingHost::Text(s);
}

// A top form inside a host window whose events are recorded as "Name(arg,arg)"; each
// answers `answer`.
class EventForm : public CommForm {
public:
    // Leaves a form that is ready to have its window made but has none yet. The form is its own
    // container, is past initialising (SetInit(0)), and covers 300 by 200 at (10, 20), sizes that
    // the painting and size tests count on.
    EventForm(CommPlatformGlobal& global, RecordingHost& host, HWND parent)
        : CommForm(global), m_hParent(parent) {
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_pContainer = this;
        SetEventHandler(&host);
        SetLoginRequired(0);
        m_rect = RECT{10, 20, 310, 220};
        // Each event is bound to a handler of its own name. An event bound to an empty name is not
        // raised, as the copy-data test shows, so without this loop nothing would reach FireEvent.
        for (int i = 0; i < 6; ++i) {
            Xe_WString name(WindowEvents()[i].name);
            SetEventFunction(name, name);
        }
    }
    int GetObjEventMapCount() override { return 6; }
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override { return WindowEvents(); }
    HWND GetParentWnd() override { return m_hParent; }
    // The line is recorded before the answer is returned, so an event whose handler "fails" with a
    // negative answer still shows up in events. Arguments are joined by commas without spaces: a
    // move to 30, 40 becomes "OnMove(30,40)", and an event without arguments becomes
    // "OnActivate()".
    LONG FireEvent(XE_SENDMSG& message) override {
        std::string line = Text(message.strEventName) + "(";
        for (int i = 0; message.pArgs && i < message.pArgs->Count(); ++i)
            line += (i ? "," : "") + Text((*message.pArgs)[i].ToString());
        events.push_back(line + ")");
        return answer;
    }
    // Keeps only the code. A negative answer from FireEvent for a timer event ends up here.
    void FireOnError(const Xe_WString&, Xe_Result& result) override {
        errors.push_back(result.GetLastCode());
    }
    // Creating the window may itself raise events, so tests that compare recorded events clear the
    // list after this call. Anything that must be in place at creation, such as the border or
    // design time, has to be set before it.
    HWND Make() {
        CWnd* window = OnCreateComponent(nullptr, nullptr, 0);
        return window ? window->GetSafeHwnd() : nullptr;
    }
    HWND Hwnd() const { return GetFormWnd() ? GetFormWnd()->GetSafeHwnd() : nullptr; }
    // Picks the events of one name, in the order they were raised. The search is pinned to
    // position 0 and includes the opening bracket, so only a whole name matches and not the
    // beginning of a longer one.
    std::vector<std::string> Named(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind(name + "(", 0) == 0) out.push_back(e);
        return out;
    }
    using Xe_Container::m_nLoadState;
    using Xe_Component::m_bDesignTime;
    using Xe_Component::m_nBorder;
    using Xe_Component::m_bEnable;
    using Xe_Form::m_strMDIStatus;

    HWND m_hParent;
    std::vector<std::string> events;
    std::vector<int> errors;
    // Returned for every event until a test changes it; 0 counts as success and a negative value
    // as a failure code.
    LONG answer = 0;
};

// A windowed component of the form: its window counts its paints.
class WindowPart : public Xe_Component {
public:
    explicit WindowPart(HWND window) : m_hChild(window) {}
    // Hands the form the child's handle, which is how a component is tied to a real window. The
    // part does not destroy that window; it goes with its parent.
    HWND GetHandle() override { return m_hChild; }
    HWND m_hChild;
};

// Shared by all windows of the test class, since a window procedure has no fixture to write to. It
// therefore tells that some child was painted, not which one. SetUp resets it along with
// g_reflected.
int g_childPaints = 0;
UINT g_reflected = 0;
// Stands in for a control. It counts paints and answers reflected notifications with 77, a result
// the tests can recognise when it comes back through the form's window.
LRESULT CALLBACK ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++g_childPaints;
        PAINTSTRUCT ps;
        // BeginPaint validates the update region. Without this pair the window would stay invalid
        // and WM_PAINT would keep coming.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Reflected messages arrive as 0x2000 plus the original number, so WM_COMMAND (0x0111) is seen
    // here as 0x2111. The range check keeps ordinary messages out of g_reflected.
    if (message >= 0x2000 && message < 0x3000) {
        g_reflected = message;
        return 77;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Makes a visible child at r, given in the parent's client coordinates. The window class is
// registered on the first call only, because a class name can be registered just once per process.
// For a child window the menu parameter carries the control id, hence the cast of id.
HWND MakeChild(HWND parent, DWORD exStyle, const RECT& r, int id = 0) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ChildProc;
        wc.lpszClassName = u"XeTestChild";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(exStyle, u"XeTestChild", u"", WS_CHILD | WS_VISIBLE, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, parent, (HMENU)(INT_PTR)id, nullptr,
                           nullptr);
}

// Dispatches what is waiting on this thread and returns when the queue is empty. The limit of 1000
// messages keeps a window that is never validated from hanging the test. Messages go straight to
// the window procedures, without PreTranslateMessage.
void PumpAll() {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessageW(&msg);
}

// Lets a test raise the window's scroll-reset flag the way the scrolling code does.
struct WindowFields : Xe_FormWin32 {
    using Xe_FormWin32::m_bInResetScroll;
};

class FormWindowMessages : public testing::Test {
protected:
    // The order matters: the form takes a reference to the global object and the handle of the
    // host window, so both must exist first. The form's own window is left to each test, which can
    // set colours, border or design time before calling Make.
    void SetUp() override {
        global = std::make_unique<CommPlatformGlobal>(handOver);
        global->SetInit(0);
        ASSERT_TRUE(hostWnd.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     640, 480, nullptr, nullptr));
        form = std::make_unique<EventForm>(*global, host, hostWnd.m_hWnd);
        g_childPaints = 0;
        g_reflected = 0;
    }
    // Undoes SetUp in reverse, so that the form goes while its host window and global object are
    // still there. The clock is unpinned here because a pinned clock would otherwise stand still
    // for the tests that follow, also when a test stopped early at a failed assertion.
    void TearDown() override {
        form.reset();
        hostWnd.DestroyWindow();
        global.reset();
        if (xeport::ClockIsPinned()) xeport::ClockUnpin();
    }
    // Forces a full repaint before reading, so the colour reflects the form's present state and
    // not what was painted earlier. This is why a test can change a field directly and see the
    // result at once.
    COLORREF PixelAt(int x, int y) {
        HWND hwnd = form->Hwnd();
        ::InvalidateRect(hwnd, nullptr, TRUE);
        ::UpdateWindow(hwnd);
        HDC dc = ::GetDC(hwnd);
        const COLORREF c = GetPixel(dc, x, y);
        ::ReleaseDC(hwnd, dc);
        return c;
    }

    HandOver handOver;
    RecordingHost host;
    CWnd hostWnd;
    std::unique_ptr<CommPlatformGlobal> global;
    std::unique_ptr<EventForm> form;
};

// ---- painting

TEST_F(FormWindowMessages, BackgroundIsTheFormColourOrItsDisabledColour) {
    ASSERT_EQ(0, form->set_BkColor(nullptr, Xe_Variant(Xe_WString(u"#ff0000"))));
    ASSERT_EQ(0, form->set_DisableBkColor(nullptr, Xe_Variant(Xe_WString(u"#0000ff"))));
    ASSERT_NE(nullptr, form->Make());
    form->GetFormWnd()->ShowWindow(1);
    EXPECT_EQ(RGB(255, 0, 0), PixelAt(5, 5));
    // The last pixel of the 300 by 200 area, which shows that the background reaches the far
    // corner.
    EXPECT_EQ(RGB(255, 0, 0), PixelAt(299, 199));
    form->m_bEnable = 0;
    EXPECT_EQ(RGB(0, 0, 255), PixelAt(150, 100));
}

TEST_F(FormWindowMessages, TransparentComponentOverThePaintAreaIsRedrawnAfterEveryPaint) {
    ASSERT_NE(nullptr, form->Make());
    HWND hwnd = form->Hwnd();
    form->GetFormWnd()->ShowWindow(1);
    HWND see = MakeChild(hwnd, WS_EX_TRANSPARENT, RECT{10, 10, 60, 60});
    HWND solid = MakeChild(hwnd, 0, RECT{100, 10, 150, 60});
    // Each child window gets a component with the same rectangle, wrapped and added to the form's
    // list, where the form looks for components to redraw. The solid child begins at x = 100, just
    // where the area invalidated below ends, because right edges are exclusive.
    for (HWND child : {see, solid}) {
        auto* part = new WindowPart(child);
        part->SetRect(child == see ? RECT{10, 10, 60, 60} : RECT{100, 10, 150, 60});
        auto* wrapper = new Xe_ComponentWrapper;
        wrapper->SetComponent(part);
        form->GetComponentList().Add(wrapper);
    }
    form->m_nLoadState = XE_CONTAINER_STARTED;
    // Gets the first paints out of the way, so that later counts come only from the areas
    // invalidated below.
    PumpAll();
    // Several rounds, because the redraw has to follow each paint and not just the first.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        g_childPaints = 0;
        // Only the form's own area needs painting; the children stay valid.
        RECT area{0, 0, 100, 100};
        ::InvalidateRect(hwnd, &area, TRUE);
        ::ValidateRect(see, nullptr);
        ::ValidateRect(solid, nullptr);
        ::UpdateWindow(hwnd);
        EXPECT_GE(g_childPaints, 1);
    }
    // A paint area away from it leaves it alone.
    g_childPaints = 0;
    // Touches neither child: it starts at x = 200 and y = 150, while both children end at y = 60.
    RECT away{200, 150, 250, 190};
    ::InvalidateRect(hwnd, &away, TRUE);
    ::UpdateWindow(hwnd);
    EXPECT_EQ(0, g_childPaints);
    // Nor is it redrawn while the form is not loaded.
    form->m_nLoadState = XE_CONTAINER_IDLE;
    // The same area that caused a redraw above, so only the load state can account for the
    // difference.
    RECT area{0, 0, 100, 100};
    ::InvalidateRect(hwnd, &area, TRUE);
    ::UpdateWindow(hwnd);
    EXPECT_EQ(0, g_childPaints);
}

TEST_F(FormWindowMessages, DialogColoursAreTheFormsAndEraseWaitsForANormalWindow) {
    ASSERT_EQ(0, form->set_BkColor(nullptr, Xe_Variant(Xe_WString(u"#336699"))));
    ASSERT_EQ(0, form->set_Color(nullptr, Xe_Variant(Xe_WString(u"#010203"))));
    ASSERT_NE(nullptr, form->Make());
    HWND hwnd = form->Hwnd();
    HDC dc = ::GetDC(hwnd);
    // The reply to WM_CTLCOLORDLG is the background brush, while the text and background colours
    // are set on the device context passed in. Both halves are checked.
    HBRUSH first = (HBRUSH)::SendMessageW(hwnd, WM_CTLCOLORDLG, (WPARAM)dc, (LPARAM)hwnd);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(RGB(0x33, 0x66, 0x99), GetBkColor(dc));
    EXPECT_EQ(RGB(1, 2, 3), GetTextColor(dc));
    // The same colour keeps the brush.
    EXPECT_EQ(first, (HBRUSH)::SendMessageW(hwnd, WM_CTLCOLORDLG, (WPARAM)dc, (LPARAM)hwnd));
    ::ReleaseDC(hwnd, dc);

    // A started form whose window is not "Normal" is not erased; a "Normal" one is.
    form->GetFormWnd()->ShowWindow(1);
    form->m_nLoadState = XE_CONTAINER_STARTED;
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // The lower-case "normal" is there to show that the comparison is case-sensitive.
    for (const char16_t* status : {u"Max", u"normal", u"Normal"}) {
        SCOPED_TRACE(Text(Xe_WString(status)));
        form->m_strMDIStatus = status;
        HDC erase = ::GetDC(hwnd);
        RECT all{0, 0, 300, 200};
        // Green is neither the form's background nor its text colour, so a pixel that is no longer
        // green proves that the erase painted over it.
        FillRect(erase, &all, green);
        ::SendMessageW(hwnd, WM_ERASEBKGND, (WPARAM)erase, 0);
        const bool erased = GetPixel(erase, 5, 5) != RGB(0, 255, 0);
        ::ReleaseDC(hwnd, erase);
        // Only "Normal" begins with a capital N, so this expects an erase for the last case alone.
        EXPECT_EQ(status[0] == u'N', erased);
    }
    DeleteObject(green);
}

// ---- size, move, activation

TEST_F(FormWindowMessages, SizeReportsTheOuterSizeButNotDuringAScrollReset) {
    form->m_nBorder = 2; // a modal frame: outer and client sizes differ
    ASSERT_NE(nullptr, form->Make());
    HWND hwnd = form->Hwnd();
    form->events.clear();
    ::SetWindowPos(hwnd, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    ::GetClientRect(hwnd, &client);
    // Guards the test itself: if the client width were also 200, the event could not show which of
    // the two sizes it reports.
    ASSERT_NE(200, client.right);
    EXPECT_EQ(std::vector<std::string>{"OnSize(200,150)"}, form->Named("OnSize"));

    Xe_FormWin32* window = form->GetFormWnd();
    // The using-declaration in WindowFields opens access to the member, but the member still
    // belongs to Xe_FormWin32. The pointer therefore applies to the real window without a cast.
    window->*(&WindowFields::m_bInResetScroll) = TRUE;
    ::SetWindowPos(hwnd, nullptr, 0, 0, 220, 160, SWP_NOMOVE | SWP_NOZORDER);
    window->*(&WindowFields::m_bInResetScroll) = FALSE;
    EXPECT_EQ(1u, form->Named("OnSize").size());

    // While the form is initialising, size changes raise nothing. Each SetWindowPos in this test
    // uses a new size, since an unchanged one would send no WM_SIZE and the check would prove
    // nothing.
    form->SetInit(1);
    ::SetWindowPos(hwnd, nullptr, 0, 0, 230, 170, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(1u, form->Named("OnSize").size());
}

TEST_F(FormWindowMessages, MoveReportsTheScreenPosition) {
    ASSERT_NE(nullptr, form->Make());
    HWND hwnd = form->Hwnd();
    form->events.clear();
    ::SetWindowPos(hwnd, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT r;
    ::GetWindowRect(hwnd, &r);
    // The window was placed at (30, 40) in its parent's client area, but the event reports screen
    // coordinates. The expected text is built from GetWindowRect because the offset depends on the
    // host's frame and caption.
    const std::string where = "OnMove(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")";
    EXPECT_EQ(std::vector<std::string>{where}, form->Named("OnMove"));
    // The arguments are 0, 0, yet the event repeats the window's actual position.
    form->GetFormWnd()->FireSetMove(0, 0);
    EXPECT_EQ((std::vector<std::string>{where, where}), form->Named("OnMove"));
}

TEST_F(FormWindowMessages, ActivationEventsOnlyWhenEnabled) {
    ASSERT_NE(nullptr, form->Make());
    HWND hwnd = form->Hwnd();
    form->events.clear();
    // With the switch on, showing and hiding the window count as activation and deactivation, just
    // like WM_ACTIVATE, so four messages give four events.
    form->EnableActivateEvent(1);
    ::SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    ::SendMessageW(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    ::SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    ::SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
    EXPECT_EQ((std::vector<std::string>{"OnActivate()", "OnDeactivate()", "OnActivate()",
                                        "OnDeactivate()"}),
              form->events);
    form->events.clear();
    form->EnableActivateEvent(0);
    ::SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    ::SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    EXPECT_TRUE(form->events.empty());
}

TEST_F(FormWindowMessages, SizeIsTheFormRectanglesWhicheverWayRound) {
    ASSERT_NE(nullptr, form->Make());
    Xe_FormWin32* window = form->GetFormWnd();
    EXPECT_EQ(300, window->GetWidth());
    EXPECT_EQ(200, window->GetHeight());
    // Left and right are swapped, as are top and bottom. The plain differences would be -300 and
    // -200; the window still reports positive sizes.
    form->SetRect(RECT{310, 220, 10, 20});
    EXPECT_EQ(300, window->GetWidth());
    EXPECT_EQ(200, window->GetHeight());
}

// ---- timers

TEST_F(FormWindowMessages, TimerRaisesOnTimerOnTheClockButNotWhileInitialising) {
    // With the clock pinned, time passes only through ClockAdvance, so timer limits can be tested
    // to the millisecond. PumpAll must follow each advance to deliver the timer message.
    xeport::ClockPin(1000, 0);
    ASSERT_NE(nullptr, form->Make());
    Xe_Variant id((LONG)1), elapse((LONG)100);
    form->GetFormWnd()->SetTimer(id, elapse);
    form->events.clear();
    // One millisecond short of the 100 ms period; the next advance of 1 completes it.
    xeport::ClockAdvance(99);
    PumpAll();
    EXPECT_TRUE(form->Named("OnTimer").empty());
    xeport::ClockAdvance(1);
    PumpAll();
    EXPECT_EQ(std::vector<std::string>{"OnTimer(1)"}, form->Named("OnTimer"));

    // A failing handler's code goes to the form's error event.
    form->answer = -5;
    xeport::ClockAdvance(100);
    PumpAll();
    // The failed event is recorded too, which is why the counts below stand at two: one successful
    // OnTimer and this one.
    EXPECT_EQ(std::vector<int>{-5}, form->errors);
    form->answer = 0;

    form->SetInit(1);
    xeport::ClockAdvance(100);
    PumpAll();
    EXPECT_EQ(2u, form->Named("OnTimer").size());
    form->SetInit(0);

    form->GetFormWnd()->KillTimer(id);
    // Three full periods, in which a timer still running would have fired.
    xeport::ClockAdvance(300);
    PumpAll();
    EXPECT_EQ(2u, form->Named("OnTimer").size());
}

// ---- the close message and what the window ignores

TEST_F(FormWindowMessages, CloseMessageReachesTheHostWhileCloseAndEscapeDoNothing) {
    ASSERT_NE(nullptr, form->Make());
    HWND hwnd = form->Hwnd();
    host.calls.clear();
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    PumpAll();
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(host.calls.empty());
    // Closing goes through a posted message: the host hears nothing until the queue is pumped, so
    // the caller can return before its window is closed.
    form->GetFormWnd()->CloseParentWindow();
    EXPECT_TRUE(host.calls.empty()); // posted, not sent
    PumpAll();
    EXPECT_EQ(std::vector<std::string>{"OnClose(form)"}, host.calls);
    // Only the one flag is compared, since the reply may carry others.
    EXPECT_EQ((UINT)DLGC_WANTALLKEYS, (UINT)::SendMessageW(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
}

// ---- copy data

TEST_F(FormWindowMessages, CopyDataReadsNoFurtherThanTheBlock) {
    ASSERT_NE(nullptr, form->Make());
    HWND hwnd = form->Hwnd();
    // A NUL-free block sits right before bytes that must not be read.
    const char16_t block[] = {u'a', u'b', u'c', u'X', u'Y', 0};
    const char16_t withNul[] = {u'h', u'i', 0, u'z'};
    // Sizes are in bytes and a character takes two. Six bytes give "abc"; seven also give "abc",
    // as the odd byte is dropped; one byte gives no character. Text also ends at a NUL, so eight
    // bytes of withNul give "hi". The length argument is the sender's byte count unchanged, even
    // for a null block.
    struct Case {
        const void* data;
        DWORD bytes;
        const char* expected;
    } cases[] = {
        {block, 6, "OnCopyData(abc,6)"},
        {block, 7, "OnCopyData(abc,7)"},
        {block, 1, "OnCopyData(,1)"},
        {withNul, 8, "OnCopyData(hi,8)"},
        {nullptr, 0, "OnCopyData(,0)"},
        {nullptr, 40, "OnCopyData(,40)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        form->events.clear();
        COPYDATASTRUCT cds{7, c.bytes, const_cast<void*>(c.data)};
        ::SendMessageW(hwnd, WM_COPYDATA, 0, (LPARAM)&cds);
        // Compares the complete list, so the message must raise exactly one event.
        EXPECT_EQ(std::vector<std::string>{c.expected}, form->events);
    }
    // Without a bound handler nothing is raised.
    form->SetEventFunction(Xe_WString(u"OnCopyData"), Xe_WString(u""));
    form->events.clear();
    COPYDATASTRUCT cds{7, 6, const_cast<char16_t*>(block)};
    ::SendMessageW(hwnd, WM_COPYDATA, 0, (LPARAM)&cds);
    EXPECT_TRUE(form->events.empty());
}

// ---- ambient properties and reflection

TEST_F(FormWindowMessages, AmbientPropertiesFollowTheFormAndTheLocale) {
    ASSERT_EQ(0, form->set_BkColor(nullptr, Xe_Variant(Xe_WString(u"#102030"))));
    Xe_FormWin32* window = nullptr;
    VARIANT v{};
    // Before the window exists user mode is the site's to answer.
    ASSERT_NE(nullptr, form->Make());
    window = form->GetFormWnd();
    ASSERT_TRUE(window->OnAmbientProperty(nullptr, DISPID_AMBIENT_CODEPAGE, &v));
    EXPECT_EQ(VT_I4, V_VT(&v));
    EXPECT_EQ((LONG)XeGetLocaleCP(), V_I4(&v));
    // A null result pointer is accepted for the code page, while the background colour below
    // answers FALSE to it.
    EXPECT_TRUE(window->OnAmbientProperty(nullptr, DISPID_AMBIENT_CODEPAGE, nullptr));
    ASSERT_TRUE(window->OnAmbientProperty(nullptr, DISPID_AMBIENT_LOCALEID, &v));
    EXPECT_EQ(VT_UI4, V_VT(&v));
    EXPECT_EQ((ULONG)XeGetLCID(), V_UI4(&v));
    ASSERT_TRUE(window->OnAmbientProperty(nullptr, DISPID_AMBIENT_USERMODE, &v));
    EXPECT_EQ(VT_BOOL, V_VT(&v));
    EXPECT_EQ(VARIANT_TRUE, V_BOOL(&v));
    // User mode is the opposite of design time and is worked out on each request, so changing the
    // field shows in the next answer.
    form->m_bDesignTime = 1;
    ASSERT_TRUE(window->OnAmbientProperty(nullptr, DISPID_AMBIENT_USERMODE, &v));
    EXPECT_EQ(VARIANT_FALSE, V_BOOL(&v));
    form->m_bDesignTime = 0;
    ASSERT_TRUE(window->OnAmbientProperty(nullptr, DISPID_AMBIENT_BACKCOLOR, &v));
    EXPECT_EQ((LONG)form->GetRealBKColor(), V_I4(&v));
    EXPECT_FALSE(window->OnAmbientProperty(nullptr, DISPID_AMBIENT_BACKCOLOR, nullptr));
    EXPECT_FALSE(window->OnAmbientProperty(nullptr, DISPID_AMBIENT_AUTOCLIP, &v));
    // Once the window is destroyed, user mode is no longer answered, although the window object
    // can still be called.
    window->Destroy();
    EXPECT_FALSE(window->OnAmbientProperty(nullptr, DISPID_AMBIENT_USERMODE, &v));
}

TEST_F(FormWindowMessages, ChildNotificationsComeBackToTheChild) {
    ASSERT_NE(nullptr, form->Make());
    HWND hwnd = form->Hwnd();
    HWND child = MakeChild(hwnd, 0, RECT{0, 0, 10, 10}, 42);
    // The child's 77 comes back as the result of the message sent to the form's window, so the
    // reflection passes the answer on and not just the notification.
    EXPECT_EQ(77, ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(42, 0), (LPARAM)child));
    EXPECT_EQ(0x2111u, g_reflected);
    g_reflected = 0;
    // For WM_NOTIFY the sending window is named in the header, whereas WM_COMMAND carries it in
    // lParam.
    NMHDR header{child, 42, 5};
    EXPECT_EQ(77, ::SendMessageW(hwnd, WM_NOTIFY, 42, (LPARAM)&header));
    EXPECT_EQ((UINT)(0x2000 + WM_NOTIFY), g_reflected);
    g_reflected = 0;
    // A command from a menu (no window) is not reflected.
    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(42, 0), 0);
    EXPECT_EQ(0u, g_reflected);
}

// ---- tool tips

TEST_F(FormWindowMessages, ToolTipShowsAfterTheHoverTime) {
    xeport::ClockPin(1000, 0);
    ASSERT_NE(nullptr, form->Make());
    Xe_FormWin32* window = form->GetFormWnd();
    HWND tip = window->GetToolTipWnd();
    ASSERT_NE(nullptr, tip);
    // Long tips wrap at half the screen width.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) / 2, (int)::SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0));
    window->ShowWindow(1);
    HWND button = MakeChild(form->Hwnd(), 0, RECT{20, 20, 80, 40}, 9);
    CWnd tool;
    tool.Attach(button);
    // With id 0 the tool is the button window itself, which is why the TTM_GETTEXTW query below
    // identifies it by handle with TTF_IDISHWND.
    window->AddToolTip(&tool, u"Save the row", 0);
    EXPECT_EQ(1, (int)::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    UINT hover = 0;
    SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
    ASSERT_GT(hover, 0u);

    // Imitates the mouse coming to rest on the button by relaying one move to the tip window,
    // which starts the hover wait. The coordinates are relative to the button.
    auto rest = [&](int x, int y) {
        MSG msg{button, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, {0, 0}};
        ::SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&msg);
    };
    // Not active before the form has loaded.
    rest(5, 5);
    xeport::ClockAdvance(hover);
    PumpAll();
    EXPECT_FALSE(IsWindowVisible(tip));

    // Activates the tips. The earlier rest had its full hover time and showed nothing, so a new
    // rest is needed from here.
    window->OnLoadCompleted();
    rest(5, 5);
    // One millisecond short of the hover time, so the tip must still be hidden.
    xeport::ClockAdvance(hover - 1);
    PumpAll();
    EXPECT_FALSE(IsWindowVisible(tip));
    xeport::ClockAdvance(1);
    PumpAll();
    EXPECT_TRUE(IsWindowVisible(tip));

    window->UpdateToolTip(&tool, u"Saved", 0);
    WCHAR text[80] = {0};
    TOOLINFOW info{sizeof(info), TTF_IDISHWND, form->Hwnd(), (UINT_PTR)button, {}, nullptr, text, 0, nullptr};
    ::SendMessageW(tip, TTM_GETTEXTW, 0, (LPARAM)&info);
    EXPECT_EQ(std::u16string(u"Saved"), std::u16string(text));

    // A press hides it; deleting the tool leaves nothing to show.
    MSG press{button, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5), 0, {0, 0}};
    ::SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&press);
    EXPECT_FALSE(IsWindowVisible(tip));
    window->DeleteToolTip(&tool, 0);
    EXPECT_EQ(0, (int)::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    rest(5, 5);
    xeport::ClockAdvance(hover);
    PumpAll();
    EXPECT_FALSE(IsWindowVisible(tip));

    // An id tool covers the window's client rectangle.
    window->AddToolTip(&tool, u"Part", 3);
    // The button is 60 by 20, so (59, 19) is the last point inside its client rectangle and tests
    // the far edge of the tool.
    rest(59, 19);
    xeport::ClockAdvance(hover);
    PumpAll();
    EXPECT_TRUE(IsWindowVisible(tip));
    // The CWnd only borrowed the handle. Detaching leaves the button to its parent window when
    // tool goes out of scope.
    tool.Detach();
}

TEST_F(FormWindowMessages, MessagesPassingThroughTheWindowReachItsToolTips) {
    xeport::ClockPin(1000, 0);
    ASSERT_NE(nullptr, form->Make());
    Xe_FormWin32* window = form->GetFormWnd();
    window->ShowWindow(1);
    HWND button = MakeChild(form->Hwnd(), 0, RECT{20, 20, 80, 40}, 9);
    CWnd tool;
    tool.Attach(button);
    window->AddToolTip(&tool, u"Save", 0);
    window->OnLoadCompleted();
    MSG move{button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {0, 0}};
    // Called directly because PumpAll does not go through it. Unlike the previous test, nothing is
    // sent to the tip window here, so a visible tip proves that the form's window relayed the
    // move.
    window->PreTranslateMessage(&move);
    UINT hover = 0;
    SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
    xeport::ClockAdvance(hover);
    PumpAll();
    EXPECT_TRUE(IsWindowVisible(window->GetToolTipWnd()));
    tool.Detach();
}

TEST_F(FormWindowMessages, DesignTimeFormHasNoToolTips) {
    // Must come before Make, as the tip window is expected to be missing right after creation.
    form->m_bDesignTime = 1;
    ASSERT_NE(nullptr, form->Make());
    EXPECT_EQ(nullptr, form->GetFormWnd()->GetToolTipWnd());
}

} // namespace
