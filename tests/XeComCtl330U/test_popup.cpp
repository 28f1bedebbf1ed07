// The pop-up div on a form of a document: where TrackPopup puts it on the work area, its
// arguments, what closes it (ClosePopup, presses outside, deactivation, the system close
// command, the form's Close) and what does not, its loop (the keys kept inside, the
// host services refused, a quit, a failing OnActivate) and its end before its form's.
// Steps inside the loop run from a timer of a probe window, once everything queued
// before them has been handled.
#include <xeport/listctl.h>
#include <xeport/sysparams.h>
#include <xeport/vkeys.h>

#include <atomic>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "components/XePopupDiv/Xe_PopupDiv.h"
#include "div_fixtures.h"
#include "recording_host.h"

namespace {

using namespace divtest;

// Runs steps from the thread's message loop, whichever loop that is, each once the
// messages and input queued before it were handled (a timer comes only then).
// A top-level window of a class of the test's own, its object in its user data.
HWND MakeTestWindow(const char16_t* className, WNDPROC proc, DWORD style, RECT r, void* object) {
    // Registration happens just when the lookup finds no class of that name. A second window of
    // the same class therefore keeps the procedure given in the first call, and each class name
    // must go with one procedure.
    WNDCLASSEXW known{};
    known.cbSize = sizeof(known);
    if (!GetClassInfoExW(nullptr, className, &known)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = className;
        RegisterClassW(&wc);
    }
    const HWND hwnd = CreateWindowExW(0, className, u"", style, r.left, r.top, r.right - r.left,
                                      r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    // The object goes in once CreateWindowExW has returned, so messages sent during creation reach
    // the procedure with null user data. Both procedures below test for that before they touch
    // their object.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)object);
    return hwnd;
}

// A queue of steps driven by one-shot timers. A timer is not tied to a particular step: whichever
// fires takes the front one, so steps run in the order of the Later calls. A step may call Later
// itself, which is how the tests wait for input they have just queued.
class LoopProbe {
public:
    LoopProbe()
        : m_hwnd(MakeTestWindow(u"XeTestLoopProbe", &LoopProbe::Proc, WS_POPUP, RECT{0, 0, 1, 1},
                                this)) {}
    ~LoopProbe() { DestroyWindow(m_hwnd); }
    void Later(std::function<void()> step) {
        m_steps.push_back(std::move(step));
        // The serial is raised before use, so the first timer id is 1; SetTimer needs an id other
        // than 0. Ids stay in the list after their timer has fired, as killing a finished timer
        // does no harm.
        m_timers.push_back(++m_serial);
        SetTimer(m_hwnd, m_serial, 1, nullptr);
    }
    // The steps that did not run: none are left to run in a later loop.
    size_t Drop() {
        // KillTimer does not take back a WM_TIMER already in the queue. Such a message may still
        // arrive in a later loop, where Proc finds no steps and returns.
        for (UINT_PTR id : m_timers) KillTimer(m_hwnd, id);
        m_timers.clear();
        const size_t left = m_steps.size();
        m_steps.clear();
        return left;
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = (LoopProbe*)GetWindowLongPtrW(hwnd, GWLP_USERDATA);
        if (msg != WM_TIMER || !self) return DefWindowProcW(hwnd, msg, wParam, lParam);
        // A timer of SetTimer repeats until it is killed. Killing it on its first tick keeps to
        // one step for one Later.
        KillTimer(hwnd, wParam);
        if (self->m_steps.empty()) return 0;
        // The step leaves the queue before it runs. It may push further steps onto the same deque,
        // and if it closes the pop-up, Drop must not count it as one that did not run.
        std::function<void()> step = std::move(self->m_steps.front());
        self->m_steps.pop_front();
        step();
        return 0;
    }
    HWND m_hwnd;
    UINT_PTR m_serial = 0;
    std::vector<UINT_PTR> m_timers;
    std::deque<std::function<void()>> m_steps;
};

// A top-level window that records the mouse buttons it receives.
class ClickTarget {
public:
    explicit ClickTarget(RECT r)
        : hwnd(MakeTestWindow(u"XeTestClickTarget", &ClickTarget::Proc, WS_POPUP | WS_VISIBLE, r,
                              this)) {}
    ~ClickTarget() { DestroyWindow(hwnd); }
    HWND hwnd;
    // Presses, releases and double clicks each count, so one whole click that got through would
    // add 2.
    int buttons = 0;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = (ClickTarget*)GetWindowLongPtrW(h, GWLP_USERDATA);
        // The client range starts just above WM_MOUSEMOVE, so moves are not counted, but it spans
        // WM_MOUSEWHEEL, which has to be taken out. The second range does the same for the buttons
        // of the non-client area.
        const bool button =
            (msg >= WM_LBUTTONDOWN && msg <= WM_XBUTTONDBLCLK && msg != WM_MOUSEWHEEL) ||
            (msg >= WM_NCLBUTTONDOWN && msg <= WM_NCMBUTTONDBLCLK);
        if (self && button) ++self->buttons;
        return DefWindowProcW(h, msg, wParam, lParam);
    }
};

// The pop-up's own document: its events run in its own script, which writes them down.
const char16_t kPopupScript[] =
    u"var seen = \"\";\n"
    u"function Drop(obj) { seen = seen + \"drop;\"; }\n"
    u"function Act(obj) { seen = seen + \"act;\"; }\n"
    u"function Up(obj, v, ok) { seen = seen + \"up(\" + v + \",\" + ok + \");\"; }\n"
    u"function Moved(obj, x, y) { seen = seen + \"move(\" + x + \",\" + y + \");\"; }\n";

// Two edits one above the other: e1 is the first stop of the Tab key and e2 the last. Make counts
// them to know that the pop-up's document was loaded.
const char16_t kPopupInside[] = u"<XeEdit Id='e1' Left='5' Top='5' Width='60' Height='20'/>"
                                u"<XeEdit Id='e2' Left='5' Top='30' Width='60' Height='20'/>";

// The document's form element binds the pop-up's events to its script.
const char16_t kPopupEvents[] =
    u" OnDropDown='Drop' OnActivate='Act' OnCloseUp='Up' OnMove='Moved'";

const char16_t kPopup[] = u"<XePopupDiv Id='pop' Url='tst://host/app/pop.xml' Left='10' Top='10' "
                          u"Width='80' Height='60'/>";

// The host runs the forms' events; one it is told to fail answers the code instead.
class PopupHost : public RecordingHost {
public:
    // The lookup goes by event name. A failing event does not reach the base class, so its script
    // function does not run and leaves no entry in the script's record.
    LONG OnCallEvent(XE_SENDMSG& message, Xe_Container* container) override {
        const auto failing = failures.find(U8(message.strEventName));
        if (failing != failures.end()) return failing->second;
        return RecordingHost::OnCallEvent(message, container);
    }
    std::map<std::string, LONG> failures;
};

// Each test starts with a form that holds one pop-up built from a served document. Tests open it
// through Track, act from steps run by the probe inside its loop, then compare the script's
// record, the host's calls and the result.
class Popups : public DivStage {
protected:
    void SetUp() override {
        DivStage::SetUp();
        // The host runs the events of the forms, as a single-form host does.
        global->SetEventHandler(&host);
        // Both handlers are set before Make builds the form, so the host is already there for
        // events raised while the documents load.
        form->SetEventHandler(&host);
        Make(kPopupScript);
    }
    // The form of the pop-up, its document's script the one given.
    void Make(const std::u16string& script) {
        // The document has to be served before Build, which loads the pop-up's Url.
        Serve(u"tst", SubDocument(kPopupInside, script, kPopupEvents));
        ASSERT_EQ(0, form->Build(kPopup));
        pop = Part(u"pop");
        ASSERT_NE(nullptr, pop);
        ASSERT_EQ(2, AsForm(pop)->GetComponentList().Count());
        // Building the form makes host calls of its own. They are dropped here so that HostCalls
        // shows what the test itself caused.
        host.calls.clear();
    }
    // What the pop-up's events wrote down since the last look.
    std::string Seen() {
        // Reading also resets the variable to an empty string, so each look covers the events
        // since the last one. Tests call this first to throw away earlier entries. It reads
        // through pop, which must still exist.
        Xe_Variant value;
        AsForm(pop)->GetCtxVar(Xe_WString(u"seen"), nullptr, &value);
        AsForm(pop)->SetCtxVar(Xe_WString(u"seen"), Xe_Variant(u""), 0);
        return Text(value);
    }
    // A script method of a component with its arguments, called from the form's script;
    // the answer, the result in out.
    LONG Call(Xe_Component* part, const WCHAR* name, std::initializer_list<Xe_Variant> args,
              Xe_Variant* out = nullptr) {
        // The call is put together as script source: strings are quoted and numbers are not,
        // giving pop.TrackPopup(100,200) or pop.ClosePopup("v"). A method of the form itself has
        // no prefix, as in Destroy("pop"). Strings are not escaped, so an argument must hold no
        // quote or backslash.
        std::u16string call = part == form ? u"" : U16(part->GetID()) + u".";
        call += name;
        call += u"(";
        bool first = true;
        for (const Xe_Variant& a : args) {
            if (!first) call += u",";
            first = false;
            call += a.vt == XE_VAR_STRING ? u"\"" + U16(a.ToString()) + u"\"" : U16(a.ToString());
        }
        call += u")";
        Xe_Variant result;
        const LONG answer = form->CallScript(Xe_WString(call.c_str()), result);
        if (out) *out = result;
        return answer;
    }
    static std::u16string U16(const Xe_WString& text) {
        // The text converts to a null pointer in some cases, and a std::u16string cannot be built
        // from null.
        const WCHAR* p = text;
        return p ? std::u16string(p) : std::u16string();
    }
    // TrackPopup from script, with a step run from its loop.
    LONG Track(std::initializer_list<Xe_Variant> args, std::function<void()> inLoop,
               Xe_Variant* out = nullptr, size_t unused = 0) {
        // The step is queued before the call because TrackPopup does not return until the pop-up
        // is down. When the call fails before the loop starts, the step is still waiting and is
        // counted below.
        if (inLoop) probe.Later(std::move(inLoop));
        const LONG answer = Call(pop, u"TrackPopup", args, out);
        // The number of leftover steps tells what ended the loop. A test whose pop-up should close
        // by itself queues a fallback step that closes it by script and expects 1 unused; without
        // that step a pop-up that stayed open would hang the test.
        EXPECT_EQ(unused, probe.Drop()) << "steps left when the pop-up closed";
        return answer;
    }
    void CloseWith(const char16_t* value) { Call(pop, u"ClosePopup", {Xe_Variant(value)}); }
    // The component's own handle is the inner window. Its parent is the top-level window that is
    // shown, moved and hidden.
    HWND PopupWindow() { return GetParent(pop->GetHandle()); }
    // The host's calls of one name.
    std::vector<std::string> HostCalls(const std::string& name) {
        std::vector<std::string> out;
        // The opening bracket is part of the match, so a name that merely begins with the one
        // asked for does not count.
        for (const std::string& c : host.calls)
            if (c.rfind(name + "(", 0) == 0) out.push_back(c);
        return out;
    }
    RECT Placed() {
        return RECT{(LONG)pop->GetLeft(), (LONG)pop->GetTop(), (LONG)pop->GetRight(),
                    (LONG)pop->GetBottom()};
    }

    PopupHost host;
    LoopProbe probe;
    Xe_Component* pop = nullptr;
};

TEST_F(Popups, TrackPopupPlacesThePopupOnTheWorkArea) {
    // The headless screen's work area is (0, 0, 1024, 728).
    struct Case {
        const char* what;
        // The size before tracking. Where it exceeds the work area it is cut: a height of 800 ends
        // as 0 to 728, a width of 1100 as 0 to 1024.
        int width, height;
        // The point x, y, optionally followed by the anchor's width and height. The pop-up goes
        // below the anchor, so y 200 with height 20 gives top 220. If it does not fit there it
        // goes above: 700 + 20 + 60 passes 728, so the top is 700 - 60 = 640. With no room above
        // either, it stands on the bottom edge: 728 - 500 = 228.
        std::vector<int> args;
        // Across, the left edge is at x if that fits. Otherwise the right edge goes to the point
        // or to the anchor's right edge, but not past the screen: x 900 with width 200 gives 700
        // for a bare point, 950 - 200 = 750 for an anchor 50 wide, and 1024 - 200 = 824 for one
        // 200 wide. A left edge below 0 becomes 0.
        RECT placed;
    } cases[] = {
        {"at the point", 80, 60, {100, 200}, {100, 200, 180, 260}},
        {"under the anchor", 80, 60, {100, 200, 80, 20}, {100, 220, 180, 280}},
        {"above an anchor near the bottom", 80, 60, {100, 700, 80, 20}, {100, 640, 180, 700}},
        {"no room above either", 80, 500, {100, 300, 0, 300}, {100, 228, 180, 728}},
        {"higher than the work area", 80, 800, {100, 50}, {100, 0, 180, 728}},
        {"left of a point near the right edge", 200, 60, {900, 100}, {700, 100, 900, 160}},
        {"right edge on the anchor's", 200, 60, {900, 100, 50, 20}, {750, 120, 950, 180}},
        {"anchor past the right edge", 200, 60, {900, 100, 200, 20}, {824, 120, 1024, 180}},
        {"never left of the work area", 1000, 60, {500, 100}, {0, 100, 1000, 160}},
        {"wider than the work area", 1100, 60, {10, 10}, {0, 10, 1024, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tracking leaves the component at its placed and possibly cut size, so each case sets its
        // own size again.
        pop->MoveWindow(10, 10, c.width, c.height);
        RECT shown{};
        probe.Later([&] {
            // The window is measured while it is up. Its rectangle must equal the component's own
            // edges, which are read after the close.
            GetWindowRect(PopupWindow(), &shown);
            CloseWith(u"x");
        });
        // The number of arguments differs between cases, so the call is built here and not through
        // the helper, whose arguments are fixed where it is called.
        std::u16string call = u"pop.TrackPopup(";
        for (size_t i = 0; i < c.args.size(); ++i) {
            const std::string n = std::to_string(c.args[i]);
            call += (i ? u"," : u"") + std::u16string(n.begin(), n.end());
        }
        Xe_Variant result;
        ASSERT_EQ(0, form->CallScript(Xe_WString((call + u")").c_str()), result));
        const RECT placed = Placed();
        EXPECT_EQ(c.placed.left, placed.left);
        EXPECT_EQ(c.placed.top, placed.top);
        EXPECT_EQ(c.placed.right, placed.right);
        EXPECT_EQ(c.placed.bottom, placed.bottom);
        EXPECT_TRUE(EqualRect(&shown, &c.placed));
        EXPECT_FALSE(IsWindowVisible(PopupWindow()));
    }
}

TEST_F(Popups, MembersRefuseArgumentsTheyDoNotTake) {
    struct Case {
        const WCHAR* method;
        // One argument is too few for TrackPopup and five are too many; the other two methods get
        // one more than they take.
        std::vector<LONG> args;
        const char* usage;
    } cases[] = {
        {u"TrackPopup", {100}, "TrackPopup(nXPos,nYPos)"},
        {u"TrackPopup", {1, 2, 3, 4, 5}, "TrackPopup(nXPos,nYPos)"},
        {u"IsPopup", {1}, "IsPopup()"},
        {u"ClosePopup", {1, 2}, "ClosePopup([RetVar])"},
    };
    Seen();
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.method));
        // The records are emptied for each case, so that the first entry of arguments belongs to
        // this member's report.
        form->codes.clear();
        form->arguments.clear();
        std::u16string call = std::u16string(u"pop.") + c.method + u"(";
        for (size_t i = 0; i < c.args.size(); ++i) {
            const std::string n = std::to_string(c.args[i]);
            call += (i ? u"," : u"") + std::u16string(n.begin(), n.end());
        }
        Xe_Variant result;
        EXPECT_EQ((LONG)0x83b01008, form->CallScript(Xe_WString((call + u")").c_str()), result));
        // The member's own report, before the script's.
        ASSERT_EQ(1, form->Reported((int)0x83b01008));
        // The report names the component and the usage, for example pop,IsPopup().
        EXPECT_EQ(std::string("pop,") + c.usage, form->arguments[0]);
    }
    // Nothing was shown.
    EXPECT_EQ("", Seen());
    // A TrackPopup that gets as far as its loop locks the host, so no OnLock means that no refused
    // call got there.
    EXPECT_TRUE(HostCalls("OnLock").empty());
}

TEST_F(Popups, ClosePopupFromInsideHandsItsValueToTrackPopup) {
    // The values start at -1, which neither question answers, so a step that did not run shows up
    // as a failure.
    int during = -1, parentEvents = -1;
    Seen();
    Xe_Variant result;
    ASSERT_EQ(0, Track(
                     {Xe_Variant((LONG)100), Xe_Variant((LONG)200)},
                     [&] {
                         Xe_Variant popped;
                         Call(pop, u"IsPopup", {}, &popped);
                         during = (int)popped.ToInteger();
                         // The outer form's activate events are switched off while the pop-up is
                         // up. The checks after the loop make sure that they are on again.
                         parentEvents = form->IsActivateEventEnabled();
                         EXPECT_TRUE(IsWindowVisible(PopupWindow()));
                         CloseWith(u"v");
                     },
                     &result));
    EXPECT_EQ("v", Text(result));
    EXPECT_EQ(1, during);
    EXPECT_EQ(0, parentEvents);
    EXPECT_EQ(1, form->IsActivateEventEnabled());
    // The order matters: OnDropDown comes before OnActivate, and OnCloseUp is last. Its arguments
    // are the value given to ClosePopup and 1.
    EXPECT_EQ("drop;act;up(v,1);", Seen());
    Xe_Variant popped;
    Call(pop, u"IsPopup", {}, &popped);
    EXPECT_EQ(0, popped.ToInteger());
    EXPECT_EQ("v", Prop(pop, u"ReturnValue"));
    EXPECT_FALSE(IsWindowVisible(PopupWindow()));
    // The host is locked once for the loop and released once after it. A missing OnLock(0) would
    // leave it locked.
    EXPECT_EQ((std::vector<std::string>{"OnLock(1)", "OnLock(0)"}), HostCalls("OnLock"));

    // Outside TrackPopup ClosePopup still tells the script and keeps the value.
    Xe_Variant closed;
    EXPECT_EQ(0, Call(pop, u"ClosePopup", {Xe_Variant(u"w")}, &closed));
    EXPECT_EQ(1, closed.ToInteger());
    EXPECT_EQ("up(w,1);", Seen());
    EXPECT_EQ("w", Prop(pop, u"ReturnValue"));
}

TEST_F(Popups, APressOutsideClosesItAndNothingOutsideSeesThePress) {
    struct Case {
        const char* what;
        int button; // 0: the wheel
        bool closes;
    } cases[] = {
        {"left", VK_LBUTTON, true},
        {"right", VK_RBUTTON, true},
        {"middle", VK_MBUTTON, false},
        {"wheel", 0, false},
    };
    // The target lies well away from the pop-up, which is tracked at (100, 200) with a size of 80
    // by 60. The pointer goes to (650, 450), the middle of the target.
    ClickTarget target(RECT{600, 400, 700, 500});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seen();
        target.buttons = 0;
        Xe_Variant result;
        ASSERT_EQ(0, Track(
                         {Xe_Variant((LONG)100), Xe_Variant((LONG)200)},
                         [&] {
                             xeport::InputMouseMove(650, 450);
                             if (c.button) {
                                 // The last argument is false for the press and true for the
                                 // release. Both are just queued here and are handled once this
                                 // step has returned to the loop, which is why the check sits in a
                                 // second step.
                                 xeport::InputMouseButton(c.button, false);
                                 xeport::InputMouseButton(c.button, true);
                             } else {
                                 xeport::InputMouseWheel(-120);
                             }
                             // Still up once the input is handled: closed by script.
                             probe.Later([&] {
                                 // This runs for the middle button and the wheel alone. A left or
                                 // right press has ended the loop by then, and the step is counted
                                 // as the 1 unused.
                                 EXPECT_EQ(PopupWindow(), GetActiveWindow());
                                 CloseWith(u"kept");
                             });
                         },
                         &result, c.closes ? 1 : 0));
        // A press outside gives an empty result and an OnCloseUp with 0, whereas a close by script
        // carries its value and 1.
        EXPECT_EQ(c.closes ? "" : "kept", Text(result));
        EXPECT_EQ(c.closes ? "drop;act;up(,0);" : "drop;act;up(kept,1);", Seen());
        // Messages still in the queue after the close are delivered now, so a press or release
        // passed on late would be counted too.
        PumpEditHost();
        EXPECT_EQ(0, target.buttons);
    }
}

TEST_F(Popups, TheListOfAComboInsideItLeavesItOpen) {
    const HWND combo =
        CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 5, 30, 70,
                        120, pop->GetHandle(), (HMENU)(INT_PTR)500, nullptr, nullptr);
    ASSERT_NE(nullptr, combo);
    for (const char16_t* item : {u"one", u"two", u"three", u"four"})
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)item);
    Seen();
    Xe_Variant result;
    ASSERT_EQ(0, Track(
                     {Xe_Variant((LONG)100), Xe_Variant((LONG)200)},
                     [&] {
                         // The list is a window of its own that reaches outside the pop-up's
                         // rectangle. A click on it is outside by position, yet must not be taken
                         // for a press that closes the pop-up.
                         SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
                         COMBOBOXINFO info{};
                         info.cbSize = sizeof info;
                         ASSERT_TRUE(GetComboBoxInfo(combo, &info));
                         RECT list, popup;
                         GetWindowRect(info.hwndList, &list);
                         GetWindowRect(PopupWindow(), &popup);
                         // The list reaches below the pop-up: click its last item there.
                         ASSERT_GT(list.bottom, popup.bottom + 4);
                         xeport::InputMouseMove(list.left + 5, list.bottom - 4);
                         xeport::InputMouseButton(VK_LBUTTON, false);
                         xeport::InputMouseButton(VK_LBUTTON, true);
                         // The pop-up must still be up for this step to run; Track expects no step
                         // left over.
                         probe.Later([&] { CloseWith(u"kept"); });
                     },
                     &result));
    EXPECT_EQ("kept", Text(result));
    EXPECT_EQ("drop;act;up(kept,1);", Seen());
    // Index 3 is the last item, four. The click thus reached the list and was not swallowed as a
    // press outside.
    EXPECT_EQ(3, (int)SendMessageW(combo, CB_GETCURSEL, 0, 0));
}

TEST_F(Popups, DeactivationClosesItUnlessActivateEventsAreOff) {
    const HWND top = on->host.m_hWnd;
    for (int events : {1, 0}) {
        SCOPED_TRACE(events);
        Seen();
        // The switch is on the pop-up's own form. With 1 the loss of activation closes the pop-up
        // and the script close stays unused; with 0 the pop-up stays until the script closes it.
        AsForm(pop)->EnableActivateEvent(events);
        Xe_Variant result;
        ASSERT_EQ(0, Track(
                         {Xe_Variant((LONG)100), Xe_Variant((LONG)200)},
                         [&] {
                             EXPECT_EQ(PopupWindow(), GetActiveWindow());
                             SetActiveWindow(top);
                             probe.Later([&] { CloseWith(u"kept"); });
                         },
                         &result, events ? 1 : 0));
        EXPECT_EQ(events ? "" : "kept", Text(result));
        // A close by deactivation has no value but reports 1, unlike a press outside, which
        // reports 0.
        EXPECT_EQ(events ? "drop;act;up(,1);" : "drop;act;up(kept,1);", Seen());
    }
    form->EnableActivateEvent(1);
}

TEST_F(Popups, TheSystemCloseCommandClosesIt) {
    Seen();
    Xe_Variant result;
    ASSERT_EQ(0, Track(
                     {Xe_Variant((LONG)100), Xe_Variant((LONG)200)},
                     [&] {
                         // The command is posted, so the loop takes it after this step has
                         // returned. The step queued behind it must find the loop already ended.
                         PostMessageW(PopupWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
                         probe.Later([&] { CloseWith(u"late"); });
                     },
                     &result, 1));
    EXPECT_EQ("", Text(result));
    EXPECT_EQ("drop;act;up(,0);", Seen());
}

TEST_F(Popups, TabKeepsTheFocusInsideThePopup) {
    const HWND e1 = Inside(u"pop", u"e1")->GetHandle();
    const HWND e2 = Inside(u"pop", u"e2")->GetHandle();
    auto key = [](WORD vk) {
        xeport::InputKey(vk, false);
        xeport::InputKey(vk, true);
    };
    std::vector<HWND> focused;
    Xe_Variant result;
    ASSERT_EQ(0, Track(
                     {Xe_Variant((LONG)100), Xe_Variant((LONG)200)},
                     [&] {
                         // Keys are queued like mouse input, so where the focus went can be read
                         // in the next step at the earliest. Hence one nested step for each Tab.
                         SetFocus(e2);
                         key(VK_TAB); // from the last component to the first
                         probe.Later([&] {
                             focused.push_back(GetFocus());
                             // Shift is held around the Tab and released in the same step, so the
                             // Tab of the next step goes forward again.
                             xeport::InputKey(VK_SHIFT, false);
                             key(VK_TAB); // from the first back to the last
                             xeport::InputKey(VK_SHIFT, true);
                             probe.Later([&] {
                                 focused.push_back(GetFocus());
                                 key(VK_TAB);
                                 probe.Later([&] {
                                     focused.push_back(GetFocus());
                                     CloseWith(u"done");
                                 });
                             });
                         });
                     },
                     &result));
    EXPECT_EQ("done", Text(result));
    // Starting on e2, Tab wraps to e1, Shift+Tab wraps back to e2, and Tab wraps to e1 once more.
    EXPECT_EQ((std::vector<HWND>{e1, e2, e1}), focused);
}

TEST_F(Popups, WhileUpItsFormShowsNoBoxesAndOpensNoWindowsAndCloseEndsItFirst) {
    Xe_Form* sub = AsForm(pop);
    Xe_Variant result, opened;
    LONG openAnswer = 0;
    Seen();
    ASSERT_EQ(
        0, Track(
               {Xe_Variant((LONG)100), Xe_Variant((LONG)200)},
               [&] {
                   sub->Alert(Xe_WString(u"inside"));
                   // A refused Open answers with a code, while a refused Alert can be told by the
                   // log line and the empty list of alerts.
                   openAnswer = sub->Open(u"tst://host/app/o.xml", u"", 0, 0, u"", 0, 0, opened);
                   // A pop-up inside its own loop cannot be tracked again.
                   EXPECT_EQ((LONG)0x83b01025,
                             Call(pop, u"TrackPopup", {Xe_Variant((LONG)1), Xe_Variant((LONG)1)}));
                   Xe_Variant popped;
                   Call(pop, u"IsPopup", {}, &popped);
                   // The refused second TrackPopup must not disturb the one that is running.
                   EXPECT_EQ(1, popped.ToInteger());
                   // Close ends the loop without a further step. Its value goes to the form's own
                   // close, recorded as bye, and not to TrackPopup, whose result stays empty.
                   sub->Close(Xe_Variant(u"bye"));
               },
               &result));
    EXPECT_EQ((LONG)0x83b06000, openAnswer);
    EXPECT_TRUE(form->alerts.empty());
    for (const char* text : {"Cannot Use Alert in PopupDiv!", "Cannot Use Open in PopupDiv!",
                             "Cannot Use TrackPopup in PopupDiv!"})
        EXPECT_EQ(1, form->Logged(text)) << text;
    EXPECT_EQ("drop;act;up(,1);", Seen());
    EXPECT_EQ((std::vector<std::string>{"bye"}), form->closes);
    EXPECT_EQ("", Text(result));
    // Once it is down both work as on any form.
    sub->Alert(Xe_WString(u"outside"));
    EXPECT_EQ((std::vector<std::string>{"outside"}), form->alerts);
    // Checked before the next Open, so the single OnOpen counted afterwards must come from the
    // call made with the pop-up down.
    EXPECT_TRUE(HostCalls("OnOpen").empty());
    sub->Open(u"tst://host/app/o.xml", u"", 0, 0, u"", 0, 0, opened);
    EXPECT_EQ(1u, HostCalls("OnOpen").size());
}

TEST_F(Popups, MovingSizesItWhileHiddenAndMovesItWhileShown) {
    // No OnMove while the document set its place.
    EXPECT_EQ(std::string::npos, Seen().find("move("));
    const HWND popup = PopupWindow();
    RECT before;
    GetWindowRect(popup, &before);
    // While hidden, the window takes the new size of 90 by 70 but keeps its place on the screen.
    // The component's position changes all the same, and OnMove reports it.
    pop->MoveWindow(20, 30, 90, 70);
    EXPECT_EQ("move(20,30);", Seen());
    RECT hidden, inner;
    GetWindowRect(popup, &hidden);
    GetWindowRect(pop->GetHandle(), &inner);
    EXPECT_EQ(before.left, hidden.left);
    EXPECT_EQ(before.top, hidden.top);
    EXPECT_EQ(90, hidden.right - hidden.left);
    EXPECT_EQ(70, hidden.bottom - hidden.top);
    EXPECT_EQ(90, inner.right - inner.left);
    RECT shown{};
    ASSERT_EQ(0, Track({Xe_Variant((LONG)100), Xe_Variant((LONG)200)}, [&] {
                  // While shown, the window follows in place as well: 300 + 100 gives the right
                  // edge 400 and 310 + 80 the bottom edge 390.
                  pop->MoveWindow(300, 310, 100, 80);
                  GetWindowRect(popup, &shown);
                  CloseWith(u"");
              }));
    EXPECT_EQ(300, shown.left);
    EXPECT_EQ(310, shown.top);
    EXPECT_EQ(400, shown.right);
    EXPECT_EQ(390, shown.bottom);
}

TEST_F(Popups, AFailingOnActivateLeavesItHiddenAndTrackable) {
    host.failures["OnActivate"] = -7;
    const HWND before = GetFocus();
    Seen();
    // A loop that ran after all would be ended by this step, which stays unused.
    auto stuck = [&] { CloseWith(u"stuck"); };
    Xe_Variant result;
    EXPECT_EQ(-7, Track({Xe_Variant((LONG)100), Xe_Variant((LONG)200)}, stuck, &result, 1));
    // OnDropDown had run before OnActivate failed. There is no OnCloseUp, since the pop-up did not
    // come up.
    EXPECT_EQ("drop;", Seen());
    EXPECT_FALSE(IsWindowVisible(PopupWindow()));
    // The failed attempt must leave the focus where it was before the call.
    EXPECT_EQ(before, GetFocus());
    Xe_Variant popped;
    Call(pop, u"IsPopup", {}, &popped);
    EXPECT_EQ(0, popped.ToInteger());
    // Not refused as a TrackPopup while tracking: shown again.
    host.failures.clear();
    EXPECT_EQ(0, Track(
                     {Xe_Variant((LONG)100), Xe_Variant((LONG)200)}, [&] { CloseWith(u"again"); },
                     &result));
    EXPECT_EQ("again", Text(result));
    EXPECT_EQ("drop;act;up(again,1);", Seen());

    // A failing OnDropDown shows nothing at all.
    host.failures["OnDropDown"] = -3;
    EXPECT_EQ(-3, Track({Xe_Variant((LONG)100), Xe_Variant((LONG)200)}, stuck, &result, 1));
    // Not even the entry of OnDropDown is there, because the host answered the code without
    // running the script.
    EXPECT_EQ("", Seen());
    EXPECT_FALSE(IsWindowVisible(PopupWindow()));
}

TEST_F(Popups, AQuitTheLoopTakesEndsItAndIsPostedAgain) {
    Xe_Variant result;
    // The quit alone ends the loop, with no close by script, and TrackPopup still answers 0.
    EXPECT_EQ(0, Track(
                     {Xe_Variant((LONG)100), Xe_Variant((LONG)200)}, [] { PostQuitMessage(9); },
                     &result));
    EXPECT_FALSE(IsWindowVisible(PopupWindow()));
    Xe_Variant popped;
    Call(pop, u"IsPopup", {}, &popped);
    EXPECT_EQ(0, popped.ToInteger());
    MSG msg;
    // The loop took the quit message, so it has to post it again for the loop outside, with its
    // exit code of 9. Removing it here also keeps it from ending a later loop of this thread.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(9u, msg.wParam);
}

TEST_F(Popups, ThePopupMayGoBeforeItsFormAndWhileItIsUp) {
    // Destroyed from inside its own loop by its form's script.
    ASSERT_EQ(0, Track({Xe_Variant((LONG)100), Xe_Variant((LONG)200)},
                       [&] { Call(form, u"Destroy", {Xe_Variant(u"pop")}); }));
    EXPECT_EQ(nullptr, Part(u"pop"));
    // Whatever the destroyed pop-up left in the queue is handled here, before the next one is
    // built.
    PumpEditHost();

    // Its window destroyed with its owner, before the form goes.
    Make(kPopupScript);
    // The form and the window are fetched first, as the way to them through the component's handle
    // is gone once the window is destroyed.
    Xe_Form* sub = AsForm(pop);
    const HWND popup = PopupWindow();
    // Destroying the host window takes the pop-up's window with it. The form inside must then have
    // let go of its components and be closing, although the outer form still exists.
    DestroyWindow(on->host.m_hWnd);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(0, sub->GetComponentList().Count());
    EXPECT_EQ(XE_CONTAINER_CLOSING, sub->GetLoadState());
}


// Any function of this program names the module the library's code is linked into.
void ModuleAnchor() {}

// User-interface threads that each open their first pop-up at the same moment all find
// the window class missing; every one of them must still get its window class.
TEST(PopupClass, ThreadsRegisteringTheClassAtOnceAllGetIt) {
    // With the from-address flag the name argument is an address inside the module. The other flag
    // leaves the reference count alone, so the handle needs no release.
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ModuleAnchor), &module);
    constexpr int kThreads = 6;
    // Threads meet in the critical moment only by chance, so the attempt is repeated many times
    // and stops at the first round with a refusal.
    for (int round = 0; round < 100; ++round) {
        // The class is taken away before each round; otherwise the threads of later rounds would
        // find it registered and have nothing to compete for.
        UnregisterClassW(u"XE_POPUPDIV", module);
        std::atomic<int> waiting{kThreads}, refused{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                // Each thread has its own object, made before the wait so that the time it takes
                // does not spread the calls apart.
                Xe_PopupDivWin32 window(nullptr);
                CREATESTRUCTW cs{};
                // The counter serves as a starting gate: each thread lowers it and yields until it
                // is 0, so all six go on to PreCreateWindow at nearly the same time.
                --waiting;
                while (waiting.load() > 0) std::this_thread::yield();
                if (!window.PreCreateWindow(cs)) ++refused;
            });
        // All threads are joined before the check, since they use the counters of this round by
        // reference and a failing ASSERT leaves the function.
        for (std::thread& thread : threads) thread.join();
        ASSERT_EQ(0, refused.load()) << "round " << round;
    }
}

} // namespace
