// What a form asks of the world around it: requests that climb from a sub-form to the
// top form of its window and its host, focus bookkeeping, windowless drawing, menu
// items of the application's menu document, and the updater.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <xeport/msgbox.h>
#include <xeport/user.h>
#include <xeport/wingdi.h>

#include "XePlatformLib/Xe_FormSettings.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "recording_host.h"
#include "xe_bin_dir.h"

namespace {

constexpr LONG kArgumentError = (LONG)0x83b01008;
// These ids must match the rows of the table in FocusEvents, since the form raises its events by
// number and the tests compare the recorded numbers.
constexpr int kOnFocus = 99905;
constexpr int kOnKillFocus = 99906;

std::string U8(const Xe_WString& s) {
    return RecordingHost::Text(s);
}

_EXPR_OBJEVENT_INFO* FocusEvents() {
    // The table is static because the form hands out its address and reads it later. Its number of
    // rows must equal what HostForm::GetObjEventMapCount returns.
    static _EXPR_OBJEVENT_INFO table[] = {
        {99907, u"OnClick", 0, 0, u"OnClick(obj)", 0},
        {kOnFocus, u"OnFocus", 0, 0, u"OnFocus(obj)", 0},
        {kOnKillFocus, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 0},
    };
    return table;
}

// A started form of the base class with its focus events bound; the events it raises
// are recorded with the application's focus state word at that moment.
class HostForm : public Xe_Form {
public:
    // A form without an outer one is its own container, which marks it as the top form of its
    // window. With an outer form it counts as embedded and registers there as a child. Clearing
    // the init flag and setting the started state stand for a finished load, so no document is
    // needed.
    explicit HostForm(const char16_t* id, HostForm* outer = nullptr) {
        SetID(id);
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_nLoadState = XE_CONTAINER_STARTED;
        m_pContainer = outer ? outer : this;
        m_bEmbedded = outer ? 1 : 0;
        if (outer) outer->RegisterChildContainer(this);
        for (const char16_t* name : {u"OnFocus", u"OnKillFocus", u"OnClick"})
            SetEventFunction(Xe_WString(name), Xe_WString(u"handler"));
    }
    int GetObjEventMapCount() override { return 3; }
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override { return FocusEvents(); }
    // Events end here: they are written down and answered with 0, so the bound name "handler"
    // never has to exist in a script. Without a platform global the recorded focus word is 0.
    LONG FireEvent(XE_SENDMSG& message) override {
        events.push_back(message.nEventId);
        focusWords.push_back(m_pPlatformGlobal ? m_pPlatformGlobal->m_nFocusState : 0);
        return 0;
    }
    using Xe_Container::FireEvent;
    HWND GetHandle() override { return window; }
    using Xe_Form::GetHandle;
    int IsSystemLogMode() override { return 1; }
    // The arguments of a message are joined with "|", a missing one as empty text, so a report
    // with two arguments reads as "first|second".
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* m = result.GetMessageW(i);
            std::string texts;
            for (int a = 0; a < m->GetArgCount(); ++a)
                texts += (a ? "|" : "") + (m->GetArg(a) ? U8(*m->GetArg(a)) : std::string());
            reports.push_back(texts);
            codes.push_back(m->GetCode());
        }
    }
    // The lookups answer 7 and 8 so that a test can tell from the result alone which question was
    // forwarded, and that the answer was not reduced to 0 or 1.
    int IsExistVar(const Xe_WString& name, int searchAll) override {
        lookups.push_back("var:" + U8(name) + ":" + std::to_string(searchAll));
        return 7;
    }
    int IsExistFunc(const Xe_WString& name, int searchAll) override {
        lookups.push_back("func:" + U8(name) + ":" + std::to_string(searchAll));
        return 8;
    }
    using Xe_Form::IsExistFunc;
    using Xe_Form::IsExistVar;
    int DialogState() const { return m_nDialogState; }
    // A form window of its own inside parent, as the form makes when it is created.
    HWND MakeFormWindow(HWND parent) {
        // The window starts at 0,0 with 40 by 30 pixels, the values a test sees when nothing moves
        // it. Tests that call this also call OnDestroyComponent before they destroy the parent
        // window.
        m_pFormWnd = new Xe_FormWin32(this, nullptr);
        window = m_pFormWnd->Create(RECT{0, 0, 40, 30}, parent, 0);
        return window;
    }
    void SetEmbedded(int embedded) { m_bEmbedded = embedded; }
    void SetScrollFlag(int on) { m_bScroll = on; }
    // The scroll entry of the style environment, "<none>" without one.
    std::string StyleScroll() const {
        const int at = m_styleEnv.FindId(u"scroll");
        return at < 0 ? "<none>" : U8(m_styleEnv.Str(at));
    }
    void SetLoadState(XE_CONTAINERSTATUS state) { m_nLoadState = state; }
    void SetOpenType(const char16_t* type) { m_strOpenType = type; }
    RECT Rect() const { return m_rect; }
    void SetDefault(Xe_ComponentWrapper* wrapper) { m_pDefaultComponent = wrapper; }
    // The list gets a pointer to a wrapper that lives in the test itself, so the test has to call
    // Release before the wrapper or the form goes.
    void Hold(Xe_ComponentWrapper* wrapper) { m_components.Add(wrapper); }
    void Release() {
        m_components.Delete(0, m_components.Count());
        m_pDefaultComponent = nullptr;
    }

    HWND window = nullptr;
    std::vector<int> events;
    std::vector<DWORD> focusWords;
    std::vector<std::string> reports;
    std::vector<int> codes;
    std::vector<std::string> lookups;
};

// The top form of a window whose class answers what the single-form hosts answer.
class TopForm : public HostForm {
public:
    // Close answers 5 here, while a form without this override answers -1, so the number tells
    // whether a request really arrived at the top form.
    TopForm() : HostForm(u"top") {}
    void Alert(const Xe_WString& message) override { alerts.push_back(U8(message)); }
    LONG Close(const Xe_Variant&) override { return 5; }
    using Xe_Form::Alert;
    std::vector<std::string> alerts;
};

Xe_VariantList Args(std::initializer_list<Xe_Variant> values) {
    Xe_VariantList list;
    for (const Xe_Variant& v : values) list.Add(v);
    return list;
}

const WCHAR* PlainClass() {
    // The static initialiser registers the class on the first call only; registering the same name
    // again would fail.
    static ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"XeHostServicesPlain";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    return u"XeHostServicesPlain";
}

HWND MakeWindow(HWND parent) {
    // With a parent the window becomes a child, so destroying the parent takes it along. Several
    // tests rely on that and destroy only the outermost window.
    return CreateWindowExW(0, PlainClass(), u"", parent ? WS_CHILD : WS_OVERLAPPEDWINDOW, 0, 0, 50,
                           50, parent, nullptr, nullptr, nullptr);
}

} // namespace

TEST(FormHostServices, ASubFormReachesTheHostAndTheTopFormOfItsWindow) {
    RecordingHost host;
    // The 12 is handed back unchanged by Open, which shows that the host's own answer is returned
    // to the sub-form's caller.
    host.openResult = 12;
    TopForm top;
    top.SetEventHandler(&host);
    // The sub-form gets no event handler of its own, so each request below has to climb to the top
    // form to find the host.
    HostForm sub(u"sub", &top);
    Xe_Variant result;

    EXPECT_EQ(sub.Open(Xe_WString(u"u.xml"), Xe_WString(u"a"), 1, 2, Xe_WString(u"s"), 3, 4, result),
              12);
    sub.Dialog(Xe_WString(u"d.xml"), Xe_WString(u"b"), 5, 6, Xe_WString(u"m"), 7, 8, result);
    // Unlike the open and dialog requests, a log line arrives at the host without the id of the
    // form that sent it.
    sub.AddLog(Xe_WString(u"line"), 2);
    sub.Alert(Xe_WString(u"hello"));
    EXPECT_EQ(sub.Close(result), 5);

    // The host is told which form asked: the sub-form itself.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"OnOpen(sub,u.xml,a,1,2,s,3,4)",
                                                    "OnDialog(sub,d.xml,b,5,6,m,7,8,)",
                                                    "OnAddLog(line,2)"}));
    EXPECT_EQ(top.alerts, std::vector<std::string>{"hello"});
}

TEST(FormHostServices, AFormThatIsItsOwnWindowAnswersTheDefaults) {
    RecordingHost host;
    HostForm form(u"f");
    form.SetEventHandler(&host);
    Xe_Variant result;
    POINT at{1, 2};

    // With no form above it, the request has nobody to go to and answers -1. The host handler is
    // set, yet it is not asked: the call list stays empty at the end.
    EXPECT_EQ(form.Close(result), -1);
    EXPECT_EQ(form.ExecProcess(Xe_WString(u"/bin/true"), Xe_WString()), -1);
    // The casts pick one overload of FireRButtonDown; a bare nullptr and 0 could match more than
    // one.
    EXPECT_EQ(form.FireRButtonDown((Xe_Component*)nullptr, 0u, at), -1);
    EXPECT_EQ(form.GetPopupWindowVarType(Xe_WString(u"p")), 1000);
    EXPECT_EQ(form.GetPopupWindowContext(Xe_WString(u"p")), nullptr);
    form.Alert(Xe_WString(u"nobody"));
    // Nobody answers the question, so the result is left as it was created, of type null, and a
    // script can tell that from a yes or no.
    form.Confirm(Xe_WString(u"nobody"), result);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(result.vt, XE_VAR_NULL);
}

TEST(FormHostServices, WithoutAHostHandlerNothingOpensAndTheDefaultsAreAnswered) {
    HostForm form(u"f");
    Xe_Variant result;
    // The neutral answer depends on the request: 0 for the wait cursor and for AddFrame, -1 for
    // opening, a new window or arranging windows. Callers must not test all of them the same way.
    EXPECT_EQ(form.SetWaitCursor(1), 0);
    EXPECT_EQ(form.Open(Xe_WString(u"u"), Xe_WString(), 0, 0, Xe_WString(), 0, 0, result), -1);
    EXPECT_EQ(form.NewWindow(Xe_WString(u"w"), Xe_WString(u"u"), Xe_WString(), 0, 0, Xe_WString(),
                             0, 0, result),
              -1);
    EXPECT_EQ(form.ArrangeWindow(Xe_WString(u"cascade")), -1);
    EXPECT_EQ(form.AddFrame(Xe_WString(u"fr"), Xe_WString(u"u"), 0, 0, 1, 1, Xe_WString(), 0, 0,
                            Xe_WString(), result),
              0);
    // Without a platform global the forwarders answer neutral values.
    EXPECT_EQ(form.Exit(), 1);
    EXPECT_EQ(form.GetDefaultBkColor(), -1);
    EXPECT_EQ(form.GetRegistryValue(Xe_WString(u"k")), Xe_WString());

    RecordingHost host;
    // The same form now has a handler, and SetWaitCursor changes from 0 to 1. This shows that the
    // answers above came from the absent handler and not from the form's state.
    form.SetEventHandler(&host);
    EXPECT_EQ(form.SetWaitCursor(1), 1);
    form.SetCapture();
    form.ReleaseCapture();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"OnCommunication(1,1)", "OnCapture(1)",
                                                    "OnCapture(0)"}));
}

TEST(FormHostServices, TheFocusIsAnnouncedOncePerArrivalAndOnceWhenItLeaves) {
    Xe_PlatformGlobal global;
    HostForm form(u"f");
    form.SetPlatformGlobal(&global);
    // The first two children stand inside the form's window and the last window is outside it.
    // Whether the focus counts as inside follows from this nesting, not from the particular
    // window.
    form.window = MakeWindow(nullptr);
    HWND first = MakeWindow(form.window);
    HWND second = MakeWindow(form.window);
    HWND elsewhere = MakeWindow(nullptr);

    // Three moves within the form give one OnFocus. The form keeps bit 0 of its dialog state set
    // while the focus is inside, and raises the event only when that bit changes.
    form.SetFocuseHwnd(first);
    form.SetFocuseHwnd(second);
    form.SetFocuseHwnd(form.window);
    EXPECT_EQ(form.events, std::vector<int>{kOnFocus});
    EXPECT_EQ(form.DialogState() & 1, 1);

    form.SetFocuseHwnd(elsewhere);
    // Leaving clears the bit and raises OnKillFocus once. The recorded words are 0 during the
    // arrival and 1 during the leave, and the word is back to 0 after the call.
    EXPECT_EQ(form.events, (std::vector<int>{kOnFocus, kOnKillFocus}));
    // The application's focus word says a focus notification runs, during it only.
    EXPECT_EQ(form.focusWords, (std::vector<DWORD>{0, 1}));
    EXPECT_EQ(global.m_nFocusState, 0u);
    EXPECT_EQ(form.DialogState() & 1, 0);

    // Coming back is a new arrival.
    form.SetFocuseHwnd(first);
    EXPECT_EQ(form.events.back(), kOnFocus);

    // Nothing before the form has started.
    form.events.clear();
    // Bit 0 is still set from the arrival just before, so moving the focus outside would raise
    // OnKillFocus in a started form. The loading state alone holds it back.
    form.SetLoadState(XE_CONTAINER_LOADING);
    form.SetFocuseHwnd(elsewhere);
    EXPECT_TRUE(form.events.empty());
    DestroyWindow(form.window);
    DestroyWindow(elsewhere);
}

TEST(FormHostServices, ASubFormTellsTheFormItStandsInWhereTheFocusWent) {
    HostForm top(u"top");
    top.window = MakeWindow(nullptr);
    HostForm sub(u"sub", &top);
    // The windows are nested as inner in sub in top. Only the sub-form is told about the focus, so
    // whatever the top form records was passed on by the sub-form.
    sub.window = MakeWindow(top.window);
    HWND inner = MakeWindow(sub.window);
    HWND elsewhere = MakeWindow(nullptr);

    sub.SetFocuseHwnd(inner);
    EXPECT_EQ(sub.events, std::vector<int>{kOnFocus});
    // The outer form learns the focus is in its sub-form's window, which is its own child.
    EXPECT_EQ(top.events, std::vector<int>{kOnFocus});

    // The window is outside both forms, so both announce the leave, although only the sub-form was
    // called.
    sub.SetFocuseHwnd(elsewhere);
    EXPECT_EQ(sub.events, (std::vector<int>{kOnFocus, kOnKillFocus}));
    EXPECT_EQ(top.events, (std::vector<int>{kOnFocus, kOnKillFocus}));

    // A pop-up div keeps its own bookkeeping and still tells the outer form.
    sub.SetOpenType(u"PopupDiv");
    // The sub-form had one OnFocus before this, and two equal calls bring the total to 2. The
    // pop-up therefore also announces an arrival once and drops the repeat.
    sub.SetFocuseHwnd(inner);
    sub.SetFocuseHwnd(inner);
    EXPECT_EQ(sub.events.back(), kOnFocus);
    EXPECT_EQ(std::count(sub.events.begin(), sub.events.end(), kOnFocus), 2);
    DestroyWindow(top.window);
    DestroyWindow(elsewhere);
}

TEST(FormHostServices, ExistenceQuestionsSearchTheParentsOnlyWhenAsked) {
    HostForm form(u"f");
    Xe_Variant result;
    // Only the texts "1" and "true" turn the wide search on. An empty text, any other word or a
    // missing second argument all give 0.
    struct Case {
        Xe_VariantList args;
        int searchAll;
    } cases[] = {
        {Args({Xe_WString(u"v"), Xe_WString(u"1")}), 1},
        {Args({Xe_WString(u"v"), Xe_WString(u"true")}), 1},
        {Args({Xe_WString(u"v"), Xe_WString(u"")}), 0},
        {Args({Xe_WString(u"v"), Xe_WString(u"yes")}), 0},
        {Args({Xe_WString(u"v")}), 0},
    };
    for (Case& c : cases) {
        form.lookups.clear();
        // The return value says only that the call worked. Whether the name exists is in result,
        // where the 7 and 8 of the stubs come through unchanged.
        ASSERT_EQ(form.IsExistVar(&c.args, result), 0);
        EXPECT_EQ(result.ToInteger(), 7);
        ASSERT_EQ(form.IsExistFunc(&c.args, result), 0);
        EXPECT_EQ(result.ToInteger(), 8);
        const std::string all = std::to_string(c.searchAll);
        EXPECT_EQ(form.lookups, (std::vector<std::string>{"var:v:" + all, "func:v:" + all}));
    }

    Xe_Variant untouched(Xe_WString(u"keep"));
    // A missing argument list is an error and not a "no": the call returns the error code, reports
    // the method with its usage text, and leaves the result with its old value.
    EXPECT_EQ(form.IsExistVar(nullptr, untouched), kArgumentError);
    EXPECT_EQ(form.IsExistFunc(nullptr, untouched), kArgumentError);
    EXPECT_EQ(form.reports, (std::vector<std::string>{"IsExistVar|IsExistVar(varid[,searchallflag])",
                                                      "IsExistFunc|IsExistFunc(varid[,searchallflag])"}));
    EXPECT_EQ(U8(untouched.ToString()), "keep");
}

TEST(FormHostServices, TheHandleIsTheHostWindowAroundTheForm) {
    HostForm form(u"f");
    Xe_Variant result(Xe_WString(u"keep"));
    // Without a window the call still answers 0 and leaves the result alone, so a caller sees
    // success together with its own old value.
    EXPECT_EQ(form.GetHandle(nullptr, result), 0);
    EXPECT_EQ(U8(result.ToString()), "keep");

    HWND host = MakeWindow(nullptr);
    form.window = MakeWindow(host);
    // The number returned is the window around the form's own one, that is its parent, and not
    // form.window.
    EXPECT_EQ(form.GetHandle(nullptr, result), 0);
    EXPECT_EQ(result.vt, XE_VAR_INTEGER);
    // Window handles are small table ids: the number is the whole handle.
    EXPECT_LE((UINT_PTR)host, (UINT_PTR)0xffffffffu);
    EXPECT_EQ(result.ToInteger(), (LONG)(UINT_PTR)host);
    DestroyWindow(host);
}

TEST(FormHostServices, AnEmbeddedFormMovesItsWindowAndATopFormOnlyRecords) {
    HWND host = MakeWindow(nullptr);
    for (int embedded : {1, 0}) {
        SCOPED_TRACE(embedded);
        HostForm form(u"f");
        form.SetEmbedded(embedded);
        // Each round builds a fresh window, so the position of the embedded round cannot leak into
        // the round of the top form.
        ASSERT_NE(form.MakeFormWindow(host), nullptr);
        EXPECT_EQ(form.GetDefaultHandle(), (void*)form.window);
        // The arguments are x, y, width and height, while the stored rectangle holds edges: 10 +
        // 300 gives 310 on the right and 20 + 200 gives 220 at the bottom. Both kinds of form
        // record it.
        EXPECT_EQ(form._MoveWindow(10, 20, 300, 200), 0);
        const RECT rect = form.Rect();
        EXPECT_EQ(rect.left, 10);
        EXPECT_EQ(rect.top, 20);
        EXPECT_EQ(rect.right, 310);
        EXPECT_EQ(rect.bottom, 220);
        RECT placed{};
        GetWindowRect(form.window, &placed);
        // GetWindowRect answers in screen coordinates. Mapping both corners into the host window
        // makes them comparable with the values given to _MoveWindow, wherever the host window
        // stands.
        MapWindowPoints(nullptr, host, (LPPOINT)&placed, 2);
        // A top form keeps its first size of 40 by 30 although its rectangle already says
        // otherwise, so the record and the real window may differ there.
        const RECT expected = embedded ? RECT{10, 20, 310, 220} : RECT{0, 0, 40, 30};
        EXPECT_EQ(placed.left, expected.left);
        EXPECT_EQ(placed.top, expected.top);
        EXPECT_EQ(placed.right, expected.right);
        EXPECT_EQ(placed.bottom, expected.bottom);
        form.OnDestroyComponent();
    }
    DestroyWindow(host);
}

namespace {

UINT g_dispatched = 0;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the message posted by the test is counted, because windows also receive messages of the
    // system that would make the number unpredictable.
    if (message == WM_USER + 77) ++g_dispatched;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

TEST(FormHostServices, IdleRunsWhatIsQueuedOnlyForAFormWithAWindow) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = u"XeHostServicesCounting";
    RegisterClassW(&wc);
    HWND target = CreateWindowExW(0, u"XeHostServicesCounting", u"", WS_OVERLAPPEDWINDOW, 0, 0, 10,
                                  10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(target, nullptr);
    g_dispatched = 0;
    // A posted message waits in the thread's queue until someone fetches and dispatches it, so the
    // counter can rise only through Idle.
    PostMessageW(target, WM_USER + 77, 0, 0);

    HostForm windowless(u"w");
    // A form without a window returns without touching the queue, and the message remains there
    // for the second form.
    windowless.Idle();
    EXPECT_EQ(g_dispatched, 0u);

    HWND host = MakeWindow(nullptr);
    HostForm form(u"f");
    ASSERT_NE(form.MakeFormWindow(host), nullptr);
    // The message belongs to a window that has nothing to do with the form, and it is dispatched
    // all the same: Idle works on the queue of the thread and not only on the form's own messages.
    form.Idle();
    EXPECT_EQ(g_dispatched, 1u);
    form.OnDestroyComponent();
    DestroyWindow(host);
    DestroyWindow(target);
}

TEST(FormHostServices, TheScrollFlagChangesOnlyForADifferentValueAndIsKeptForTheStyle) {
    HostForm form(u"f");
    Xe_Variant flag;
    // A new form has the flag off, so "1" is a change and is written to the style as "TRUE". The
    // text is normalised; the style does not keep the "1" that was passed in.
    ASSERT_EQ(form.set_Scroll(nullptr, Xe_Variant(Xe_WString(u"1"))), 0);
    EXPECT_EQ(form.StyleScroll(), "TRUE");
    form.get_Scroll(nullptr, flag);
    EXPECT_EQ(flag.ToInteger(), 1);

    // A form whose flag is on already: "true" writes nothing.
    HostForm on(u"on");
    on.SetScrollFlag(1);
    // The style entry is written only together with a change of the flag. It therefore stays
    // absent here, even though the flag is on.
    on.set_Scroll(nullptr, Xe_Variant(Xe_WString(u"true")));
    EXPECT_EQ(on.StyleScroll(), "<none>");

    // Any other text is off, and the style keeps it.
    on.set_Scroll(nullptr, Xe_Variant(Xe_WString(u"yes")));
    EXPECT_EQ(on.StyleScroll(), "FALSE");
    on.get_Scroll(nullptr, flag);
    EXPECT_EQ(flag.ToInteger(), 0);
}

namespace {

// A component that records when it is drawn through the form.
class DrawnPart : public Xe_Component {
public:
    DrawnPart(std::vector<std::string>* log, const char* name, XE_COMSTYLE style, RECT rect,
              HWND window = nullptr)
        : m_log(log), m_name(name), m_window(window) {
        SetComponentStyle(style);
        m_rect = rect;
    }
    // The offsets are recorded as received, so the tests see that the form passes its scroll
    // position on and leaves the subtraction to the part.
    LONG OnDraw(HDC, int x, int y) override {
        m_log->push_back(m_name + "@" + std::to_string(x) + "," + std::to_string(y));
        return 0;
    }
    // Null stands both for a windowless part and for a windowed one that has no window yet; the
    // form tells them apart from parts that own a window by this answer.
    HWND GetHandle() override { return m_window; }
    std::vector<std::string>* m_log;
    std::string m_name;
    HWND m_window;
};

} // namespace

TEST(FormHostServices, WindowlessPartsVisibleInThePaintAreaAreDrawnInListOrder) {
    std::vector<std::string> log;
    HWND owned = MakeWindow(nullptr);
    DrawnPart windowless(&log, "windowless", XE_COMSTYLE_WINDOWLESS, {10, 10, 20, 20});
    DrawnPart outside(&log, "outside", XE_COMSTYLE_WINDOWLESS, {500, 500, 510, 510});
    DrawnPart nonVisual(&log, "nonvisual", XE_COMSTYLE_NONVISUAL, {0, 0, 5, 5});
    DrawnPart windowed(&log, "windowed", XE_COMSTYLE_WINDOW, {0, 0, 5, 5}, owned);
    DrawnPart noWindowYet(&log, "nowindow", XE_COMSTYLE_WINDOW, {30, 30, 40, 40});
    HostForm form(u"f");
    // The vector gets its full size at once because the form keeps pointers to the elements.
    // Growing it later would move them.
    std::vector<Xe_ComponentWrapper> wrappers(5);
    Xe_Component* parts[] = {&windowless, &outside, &nonVisual, &windowed, &noWindowYet};
    for (int i = 0; i < 5; ++i) {
        wrappers[i].SetComponent(parts[i]);
        form.Hold(&wrappers[i]);
    }
    HDC dc = CreateCompatibleDC(nullptr);
    // A new memory device context has a bitmap of 1 by 1 pixel. The 100 by 100 bitmap gives a
    // paint area that holds the parts at 10 and 30 and leaves out the one at 500.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 100, 100);
    HGDIOBJ old = SelectObject(dc, bitmap);

    // Three parts are skipped for three reasons: one lies outside the area, one is non-visual, and
    // one has a window and so is not drawn by the form. The part whose window does not exist yet
    // is drawn like a windowless one.
    EXPECT_EQ(form.OnDraw(dc, 0, 0), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"windowless@0,0", "nowindow@0,0"}));

    // Scrolled by (25, 25): the first part lies above the paint area now.
    log.clear();
    // The offset is subtracted from the part's place: 10 to 20 becomes -15 to -5 and is out, while
    // 30 to 40 becomes 5 to 15 and stays visible.
    form.OnDraw(dc, 25, 25);
    EXPECT_EQ(log, std::vector<std::string>{"nowindow@25,25"});

    // At design time non-visual parts show too.
    log.clear();
    form.SetDesignTime(1);
    form.OnDraw(dc, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"windowless@0,0", "nonvisual@0,0", "nowindow@0,0"}));
    form.SetDesignTime(0);

    // Nothing while the form is idle or closing.
    log.clear();
    for (XE_CONTAINERSTATUS state : {XE_CONTAINER_IDLE, XE_CONTAINER_CLOSING}) {
        form.SetLoadState(state);
        form.OnDraw(dc, 0, 0);
    }
    EXPECT_TRUE(log.empty());

    // The form lets go of the wrappers first, and then each wrapper lets go of its part, since the
    // parts are locals of this test and end by themselves.
    form.Release();
    for (Xe_ComponentWrapper& w : wrappers) w.SetComponent(nullptr);
    // The old bitmap goes back in first, because a bitmap cannot be deleted properly while it is
    // selected into a device context.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyWindow(owned);
}

namespace {

// The ids mix upper and lower case to test a search that ignores it. The item "edit" has
// Enable="False" from the start, so it shows up in every expected list unless a case changes it.
const char16_t kMenu[] =
    u"<?xml version=\"1.0\"?>\n"
    u"<Menu>\n"
    u"  <Item id=\"FILE\" text=\"File\">\n"
    u"    <Item id=\"Open\" text=\"Open\"/>\n"
    u"    <Item text=\"no id\"/>\n"
    u"    <Item id=\"late\" text=\"after the item without id\"/>\n"
    u"  </Item>\n"
    u"  <Item id=\"edit\" Enable=\"False\"/>\n"
    u"</Menu>\n";

// The "Enable" attribute of every item, in document order, as "id=value".
void Collect(const Xe_DOMElement* element, std::vector<std::string>& out) {
    // An item is noted before its children, which gives document order. Children without a tag,
    // such as text between the elements, are passed over, and items without the attribute leave no
    // entry.
    for (int i = 0; i < element->GetChildCount(); ++i) {
        const Xe_DOMElement* child = element->GetChildItem(i);
        if (!child || child->GetTag().IsEmpty()) continue;
        const Xe_NamedStr* enable = child->GetAttrItem(u"Enable");
        if (enable) out.push_back(U8(child->GetAttrStr(u"id")) + "=" + U8(enable->Str()));
        Collect(child, out);
    }
}

} // namespace

TEST(FormHostServices, MenuItemsAreFoundByTheirDottedPathAndMarked) {
    // For "file.open" the first segment finds FILE and the second finds Open below it; only the
    // last item found is marked, with the text "True" or "False". If a segment is not found, as in
    // "file.none", the items before it stay unmarked.
    struct Case {
        const char16_t* id;
        int enabled;
        std::vector<std::string> marks;
    } cases[] = {
        {u"file.open", 0, {"Open=False", "edit=False"}},
        {u"FILE.OPEN", 1, {"Open=True", "edit=False"}},
        {u"file.none", 0, {"edit=False"}},
        {u"edit", 1, {"edit=True"}},
        {u"file", 0, {"FILE=False", "edit=False"}},
        // The search of a level ends at the first item without an id.
        {u"file.late", 0, {"edit=False"}},
        // A match without children keeps the level: the next segment looks there again.
        {u"file.open.open", 0, {"Open=False", "edit=False"}},
        {u"", 0, {"edit=False"}},
        {u"none.open", 0, {"edit=False"}},
    };
    for (const Case& c : cases) {
        // Each case loads the menu again, because EnableMenuItem writes into the document and the
        // marks of one case would show up in the next.
        Xe_XmlDOM document;
        ASSERT_NE(document.LoadXML(Xe_WString(kMenu)), 0);
        Xe_PlatformGlobal global;
        const Xe_DOMElement* menu = document.GetItem(u"Menu", 0);
        ASSERT_NE(menu, nullptr);
        global.m_pMenuInfo = menu;
        HostForm form(u"f");
        form.SetPlatformGlobal(&global);
        form.EnableMenuItem(Xe_WString(c.id), c.enabled);
        std::vector<std::string> marks;
        Collect(menu, marks);
        EXPECT_EQ(marks, c.marks) << U8(Xe_WString(c.id));
        // The global only borrows the element from the document, so the pointer is dropped before
        // the two are destroyed.
        global.m_pMenuInfo = nullptr;
    }

    // Without a menu document, or a menu without items, nothing happens.
    Xe_PlatformGlobal global;
    HostForm form(u"f");
    form.SetPlatformGlobal(&global);
    form.EnableMenuItem(Xe_WString(u"file.open"), 0);
    Xe_XmlDOM empty;
    ASSERT_NE(empty.LoadXML(Xe_WString(u"<Menu/>")), 0);
    // The menu element exists this time but has no items. The child count below confirms that no
    // item was created for the path that was asked for.
    global.m_pMenuInfo = empty.GetItem(u"Menu", 0);
    form.EnableMenuItem(Xe_WString(u"file.open"), 0);
    EXPECT_EQ(empty.GetItem(u"Menu", 0)->GetChildCount(), 0);
    global.m_pMenuInfo = nullptr;
}

TEST(FormHostServices, EnterAndEscapeGoToTheDefaultPartOrAFormInside) {
    HostForm top(u"top");
    top.window = MakeWindow(nullptr);
    HostForm inner(u"inner", &top);
    Xe_ComponentWrapper innerWrapper;
    innerWrapper.SetComponent(&inner);
    // The top form finds the inner one through its component list, so the wrapper has to be in it;
    // being registered as a child container is not what this test relies on.
    top.Hold(&innerWrapper);

    // No default part anywhere.
    EXPECT_EQ(top.ClickDefaultComponent(nullptr), -1);
    EXPECT_EQ(top.ClickEscapeComponent(nullptr), -1);

    // A default part of the inner form with a window takes the click.
    HostForm button(u"button", &inner);
    button.window = MakeWindow(top.window);
    Xe_ComponentWrapper buttonWrapper;
    buttonWrapper.SetComponent(&button);
    // The default part is set on the inner form only. The top form has none, so its search has to
    // go into the forms it contains.
    inner.SetDefault(&buttonWrapper);
    EXPECT_EQ(top.ClickDefaultComponent(nullptr), 0);
    EXPECT_EQ(button.events, std::vector<int>{99907});

    // Without a window it does not.
    button.window = nullptr;
    EXPECT_EQ(top.ClickDefaultComponent(nullptr), -1);

    // The default pointer and the list are emptied while the wrappers still exist. Destroying the
    // top window afterwards also takes the button's window, which is its child.
    inner.SetDefault(nullptr);
    top.Release();
    innerWrapper.SetComponent(nullptr);
    buttonWrapper.SetComponent(nullptr);
    DestroyWindow(top.window);
}

namespace {

// A platform global that records what forms hand it.
class RecordingGlobal : public Xe_PlatformGlobal {
public:
    std::vector<std::string> calls;
    // The answers of this class differ from what a form gives without a global, for example Exit
    // with 0 instead of 1, so an answer passed on can be told from a default.
    Xe_WString GetRegistryValue(const Xe_WString& name) override {
        calls.push_back("GetRegistryValue(" + U8(name) + ")");
        return Xe_WString(u"stored");
    }
    int SetRegistryValue(const Xe_WString& name, const Xe_WString& value) override {
        calls.push_back("SetRegistryValue(" + U8(name) + "," + U8(value) + ")");
        return 1;
    }
    int GetPlatformInfo(const Xe_Variant& type, const Xe_Variant&, Xe_Variant&) override {
        calls.push_back("GetPlatformInfo(" + U8(type.ToString()) + ")");
        return -1;
    }
    int Exit() override {
        calls.push_back("Exit()");
        return 0;
    }
    LONG DeleteCacheALL() override {
        calls.push_back("DeleteCacheALL()");
        return 4;
    }
    // This one leaves no entry in calls, so only its return value shows that the form asked the
    // global.
    int GetDefaultBkColor() override { return 0x123456; }
    void ChangeDisplayType(const Xe_WString& type) override {
        calls.push_back("ChangeDisplayType(" + U8(type) + ")");
    }
    void ShowProcDlg(Xe_CommParam*, int begin) override {
        calls.push_back("ShowProcDlg(" + std::to_string(begin) + ")");
    }
};

class ProcTopForm : public HostForm {
public:
    // The form writes into a list handed in from outside. The test passes the global's own list,
    // so one sequence shows who was told first.
    explicit ProcTopForm(std::vector<std::string>* log) : HostForm(u"top"), m_log(log) {}
    void ShowProcDlg(Xe_CommParam*, int begin) override {
        m_log->push_back("top.ShowProcDlg(" + std::to_string(begin) + ")");
    }
    std::vector<std::string>* m_log;
};

} // namespace

TEST(FormHostServices, ApplicationWideRequestsGoToThePlatformGlobalUnchanged) {
    RecordingGlobal global;
    HostForm form(u"f");
    form.SetPlatformGlobal(&global);
    Xe_Variant result;
    EXPECT_EQ(form.GetRegistryValue(Xe_WString(u"k")), Xe_WString(u"stored"));
    EXPECT_EQ(form.SetRegistryValue(Xe_WString(u"k"), Xe_WString(u"v")), 1);
    // The -1 of the global comes back as it is; the form neither turns it into an error report nor
    // replaces it.
    EXPECT_EQ(form.GetPlatformInfo(Xe_Variant(Xe_WString(u"Device")), Xe_Variant(), result), -1);
    EXPECT_EQ(form.Exit(), 0);
    EXPECT_EQ(form.DeleteCacheALL(), 4);
    EXPECT_EQ(form.GetDefaultBkColor(), 0x123456);
    form.ChangeDisplayType(Xe_WString(u"full"));
    EXPECT_EQ(global.calls,
              (std::vector<std::string>{"GetRegistryValue(k)", "SetRegistryValue(k,v)",
                                        "GetPlatformInfo(Device)", "Exit()", "DeleteCacheALL()",
                                        "ChangeDisplayType(full)"}));
}

TEST(FormHostServices, TheProgressDialogIsToldToTheGlobalThenToTheTopFormOfTheWindow) {
    RecordingGlobal global;
    ProcTopForm top(&global.calls);
    top.SetPlatformGlobal(&global);
    HostForm sub(u"sub", &top);
    sub.SetPlatformGlobal(&global);
    // The sub-form has the global itself and tells it directly, then goes to the top form of its
    // window for the second step.
    sub.ShowProcDlg(nullptr, 1);
    EXPECT_EQ(global.calls, (std::vector<std::string>{"ShowProcDlg(1)", "top.ShowProcDlg(1)"}));

    global.calls.clear();
    // This form is its own top form, so there is no second step and the global is told exactly
    // once.
    HostForm alone(u"alone");
    alone.SetPlatformGlobal(&global);
    alone.ShowProcDlg(nullptr, 0);
    EXPECT_EQ(global.calls, std::vector<std::string>{"ShowProcDlg(0)"});
}

namespace {

// A component that records ambient changes and redraws.
class AmbientPart : public Xe_Component {
public:
    AmbientPart(std::vector<std::string>* log, const char* name, XE_COMSTYLE style)
        : m_log(log), m_name(name) {
        SetComponentStyle(style);
    }
    // The entry holds name, flag and value, so a test sees that all three reach the part
    // unchanged.
    LONG OnAmbientPropertyChange(const Xe_WString& name, int flag, const Xe_VariantList*,
                                 const Xe_Variant& value) override {
        m_log->push_back(m_name + ".ambient(" + U8(name) + "," + std::to_string(flag) + "," +
                         U8(value.ToString()) + ")");
        return 0;
    }
    LONG OnRedraw(int erase) override {
        m_log->push_back(m_name + ".redraw(" + std::to_string(erase) + ")");
        return 0;
    }
    std::vector<std::string>* m_log;
    std::string m_name;
};

class RedrawForm : public HostForm {
public:
    explicit RedrawForm(std::vector<std::string>* log) : HostForm(u"f"), m_log(log) {}
    // The form's own redraw is logged under "form", which keeps it apart from the redraws of its
    // parts in the shared list.
    LONG OnRedraw(int erase) override {
        m_log->push_back("form.redraw(" + std::to_string(erase) + ")");
        return 0;
    }
    std::vector<std::string>* m_log;
};

} // namespace

TEST(FormHostServices, AmbientChangesReachEveryPartAndRedrawTheFormsInside) {
    std::vector<std::string> log;
    AmbientPart plain(&log, "plain", XE_COMSTYLE_WINDOW);
    AmbientPart inner(&log, "inner", XE_COMSTYLE_CONTAINER);
    RedrawForm form(&log);
    Xe_ComponentWrapper wrappers[2];
    wrappers[0].SetComponent(&plain);
    wrappers[1].SetComponent(&inner);
    form.Hold(&wrappers[0]);
    form.Hold(&wrappers[1]);
    const Xe_Variant value(Xe_WString(u"blue"));

    // Both parts hear of the change, but only the one with the container style is redrawn by the
    // form, right after it was told. The redraw gets the flag of the change as its erase value, 1
    // here.
    EXPECT_EQ(form.OnAmbientPropertyChange(Xe_WString(u"BkColor"), 1, nullptr, value), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"plain.ambient(BkColor,1,blue)",
                                             "inner.ambient(BkColor,1,blue)", "inner.redraw(1)"}));

    // A style change redraws the form itself too; an idle form tells no part.
    log.clear();
    // Idle keeps the change from the parts but not from the form: the name "style" still redraws
    // it, with the flag 0 as erase value. "BkColor" above gave no such entry.
    form.SetLoadState(XE_CONTAINER_IDLE);
    form.OnAmbientPropertyChange(Xe_WString(u"style"), 0, nullptr, value);
    EXPECT_EQ(log, std::vector<std::string>{"form.redraw(0)"});

    form.Release();
    for (Xe_ComponentWrapper& w : wrappers) w.SetComponent(nullptr);
}

// ---- the updater

namespace {

const WCHAR* kHostKeyPath = u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\app1";
const WCHAR* kSettingsPath = u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\settings";
const WCHAR* kCommandKey = u"DoDodavi330.Document\\shell\\open\\command";

// A folder of the test's own with the fake updater under the updater's name; the fake
// writes its program path and arguments, one a line, to the file XE_FAKE_UPDATER_OUT
// names.
class Updater : public ::testing::Test {
protected:
    void SetUp() override {
        // XDG_DATA_HOME has to be set for the test run, since a path cannot be built from the null
        // that getenv gives for an unset variable.
        root = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "updater";
        std::filesystem::remove_all(root);
        // Keys an earlier case of the same run wrote.
        CRegistry cleaner;
        // The registry is kept between cases, and a launcher setting or document command left
        // there would win over the folder set below.
        cleaner.DeleteKey(CRegistry::currentUser, kHostKeyPath);
        cleaner.DeleteKey(CRegistry::currentUser, kSettingsPath);
        cleaner.DeleteKey(CRegistry::classesRoot, kCommandKey);
        std::filesystem::create_directories(root / "bin");
        std::filesystem::create_directories(root / "other");
        const std::filesystem::path fake =
            std::filesystem::path(XeBinDir()) / "xe_fake_updater";
        // Both links lead to the same fake program. It writes down the path it was started by, so
        // the first line of its output tells which of the two folders was chosen.
        std::filesystem::create_symlink(fake, root / "bin" / "KvRododer331");
        std::filesystem::create_symlink(fake, root / "other" / "KvRododer331");
        output = root / "args.txt";
        setenv("XE_FAKE_UPDATER_OUT", output.c_str(), 1);
        // These settings are shared by the whole process, which is why TearDown empties the folder
        // again.
        XeGetFormSettings().strUpdaterFolder = Folder("bin");
        global.m_strHostKey = u"app1";
        // The address holds quotes and a space on purpose: it must arrive at the program as one
        // argument with the quotes intact.
        global.m_strStartURL = u"http://h/start.xml?a=\"b\" c";
        form.SetPlatformGlobal(&global);
    }
    void TearDown() override {
        XeGetFormSettings().strUpdaterFolder = Xe_WString();
        unsetenv("XE_FAKE_UPDATER_OUT");
    }
    Xe_WString Folder(const char* name) {
        // 65001 is the code page of UTF-8, the encoding in which the path is taken here.
        const std::string path = (root / name).string();
        return Xe_WString(path.c_str(), -1, 65001);
    }
    // The lines the fake wrote, waiting for it up to a few seconds.
    std::vector<std::string> Ran() {
        // The updater runs as a process of its own, so its file appears some time after
        // ExecUpdater returns. The loop waits at most 500 times 10 ms, about 5 seconds, and then
        // yields an empty list, so a test fails instead of hanging.
        for (int i = 0; i < 500 && !std::filesystem::exists(output); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::ifstream in(output);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> Expected(const std::string& program) {
        // The program path comes first, followed by six pairs of switch and value, which are the
        // twelve arguments. The host key and the start address are those that SetUp gave to the
        // global.
        return {program, "-D", "WIN32U", "-V",   "3.3", "-K",    "app1",
                "-X",    "http://h/start.xml?a=\"b\" c",         "-L", "TRUE", "-R", "FALSE"};
    }
    void Write(CRegistry::Keys root, const WCHAR* path, const WCHAR* name, const WCHAR* value) {
        // A null name writes the default value of the key. A failed ASSERT leaves only this helper
        // and not the calling test, which would then go on with the old registry content.
        CRegistry key;
        ASSERT_EQ(key.CreateKey(root, path), 1);
        ASSERT_EQ(key.SetValue(name, value), 1);
    }

    std::filesystem::path root;
    std::filesystem::path output;
    Xe_PlatformGlobal global;
    HostForm form{u"f"};
};

} // namespace

TEST_F(Updater, StartsTheConfiguredFoldersUpdaterWithTheTwelveArguments) {
    xeport::MessageBoxScript boxes;
    form.ExecUpdater();
    EXPECT_EQ(Ran(), Expected((root / "bin" / "KvRododer331").string()));
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(Updater, ASubFormStartsItThroughTheTopFormOfItsWindow) {
    HostForm sub(u"sub", &form);
    // The sub-form has no platform global, and the host key and the address are held there. The
    // full argument list can therefore only come from the top form.
    sub.ExecUpdater();
    EXPECT_EQ(Ran(), Expected((root / "bin" / "KvRododer331").string()));
}

TEST_F(Updater, AScriptWrittenLauncherIsIgnoredAndOnlyAnAbsoluteSettingCounts) {
    // The host key is where SetReg writes: nothing there is run.
    Write(CRegistry::currentUser, kHostKeyPath, u"LauncherExe", u"/bin/sh");
    // A relative launcher in the settings is not taken either.
    Write(CRegistry::currentUser, kSettingsPath, u"LauncherExe", u"other/KvRododer331");
    // Both launcher entries are passed over, and the search falls back to the configured folder.
    // No error stops the start on the way.
    form.ExecUpdater();
    EXPECT_EQ(Ran(), Expected((root / "bin" / "KvRododer331").string()));

    // The old output has to go first, since Ran returns as soon as the file exists and would
    // otherwise read the lines of the first start.
    std::filesystem::remove(output);
    const std::string launcher = (root / "other" / "KvRododer331").string();
    const Xe_WString launcherText(launcher.c_str(), -1, 65001);
    // The same settings value is now an absolute path, and it wins over the configured folder
    // "bin".
    Write(CRegistry::currentUser, kSettingsPath, u"LauncherExe", (const WCHAR*)launcherText);
    form.ExecUpdater();
    EXPECT_EQ(Ran(), Expected(launcher));
}

TEST_F(Updater, TheDocumentCommandsFolderCountsOnlyWhenAbsolute) {
    // The default value of the command key is a whole command line with a "%1" for the document.
    // Its folder is relative here, so it is skipped and the configured folder is used.
    Write(CRegistry::classesRoot, kCommandKey, nullptr, u"other\\KvRododer331 %1");
    form.ExecUpdater();
    EXPECT_EQ(Ran(), Expected((root / "bin" / "KvRododer331").string()));

    std::filesystem::remove(output);
    // With an absolute path the folder part is taken from the command, and the quoted "%1" behind
    // the program does not get into the arguments. This folder also goes before the configured
    // one.
    const std::string command = (root / "other").string() + "/KvRododer331 \"%1\"";
    const Xe_WString commandText(command.c_str(), -1, 65001);
    Write(CRegistry::classesRoot, kCommandKey, nullptr, (const WCHAR*)commandText);
    form.ExecUpdater();
    EXPECT_EQ(Ran(), Expected((root / "other" / "KvRododer331").string()));
}

TEST_F(Updater, AMissingProgramIsToldByNameInTheUsersLanguage) {
    // SetUp creates no folder of this name, so the program is missing and the start must fail.
    XeGetFormSettings().strUpdaterFolder = Folder("none");
    xeport::MessageBoxScript boxes;
    form.ExecUpdater();
    // The second start differs only in the code page; 949 is Korean and selects the Korean text.
    // The language is thus looked up at the time of the failure.
    global.m_nCodePage = 949;
    form.ExecUpdater();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.At(0).text, u"Fail to run 'KvRododer331'");
    EXPECT_EQ(boxes.At(0).type, (UINT)MB_OK);
    EXPECT_EQ(boxes.At(1).text, u"'KvRododer331'를 실행하는데 실패하였습니다.");
    // The output file is created by the fake updater alone, so its absence shows that neither
    // attempt fell back to the program in one of the other folders.
    EXPECT_FALSE(std::filesystem::exists(output));
}
