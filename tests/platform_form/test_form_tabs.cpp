// Tab order and keys of form windows: which components are tab stops, stepping forward
// and back with the wrap of a top form, into and out of a sub-form, the current
// component, the keys the form window pre-translates and those reaching it, and where
// the focus goes when the window gets it or a form asks for it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <xeport/userinput.h>

#include "XePlatformLib/Xe_FormWin32.h"
#include "tab_fixtures.h"

namespace {

struct Tabs : ::testing::Test {
    void SetUp() override {
        host = CreateWindowExW(0, PlainWindowClass(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr,
                               nullptr, nullptr, nullptr);
        top.SetWindow(probe = new ProbeWnd(&top));
        ASSERT_NE(nullptr, top.Wnd()->Create(RECT{0, 0, 300, 300}, host, 0));
        ShowWindow(top.Wnd()->GetDefaultHandle(), SW_SHOW);
        top.SetEventHandler(&events);
        sub = new InputForm(u"sub", 1);
        sub->SetWindow(new Xe_FormWin32(sub, nullptr));
        ASSERT_NE(nullptr, sub->Wnd()->Create(RECT{0, 0, 100, 100}, top.Wnd()->GetDefaultHandle(), 0));
        SetWindowLongW(sub->Wnd()->GetDefaultHandle(), GWL_STYLE,
                       GetWindowLongW(sub->Wnd()->GetDefaultHandle(), GWL_STYLE) | WS_TABSTOP |
                           WS_VISIBLE | WS_CHILD);
        sub->Embed(&top);
        sub->SetEventHandler(&events);
        HWND topWnd = top.Wnd()->GetDefaultHandle();
        a = Add(top, u"a", Child(topWnd));
        Add(top, u"off", Child(topWnd, 0));               // not a tab stop
        Add(top, u"gray", Child(topWnd, WS_TABSTOP | WS_DISABLED));
        Xe_ComponentWrapper* w = top.Hold(sub, u"sub");
        top.m_tabOrder.Add(w);
        c = Add(top, u"c", Child(topWnd));
        HWND subWnd = sub->Wnd()->GetDefaultHandle();
        s1 = Add(*sub, u"s1", Child(subWnd));
        s2 = Add(*sub, u"s2", Child(subWnd));
    }
    HWND Add(TabForm& form, const char16_t* id, HWND hwnd) {
        auto* part = new TabPart;
        part->m_hOwn = hwnd;
        form.m_tabOrder.Add(form.Hold(part, id));
        return hwnd;
    }
    HWND Next(TabForm& form, HWND from, int forward) {
        return form.Wnd()->GetNextTabComponent(from, forward);
    }
    HWND host = nullptr;
    RecordingHost events; // runs the forms' script events
    InputForm top{u"top", 0};
    InputForm* sub = nullptr; // owned by top
    ProbeWnd* probe = nullptr; // owned by top
    HWND a = nullptr, c = nullptr, s1 = nullptr, s2 = nullptr;
};

TEST_F(Tabs, StepsSkipWhatIsNoTabStopAndATopFormWraps) {
    HWND subWnd = sub->Wnd()->GetDefaultHandle();
    EXPECT_EQ(subWnd, Next(top, a, 1)); // "off" and "gray" are passed over
    EXPECT_EQ(c, Next(top, subWnd, 1));
    EXPECT_EQ(a, Next(top, c, 1));      // the last of a top form goes to its first
    EXPECT_EQ(c, Next(top, a, 0));      // and back from the first to the last
    EXPECT_EQ(subWnd, Next(top, c, 0));
}

TEST_F(Tabs, ASubFormHandsOnToTheFormAroundIt) {
    EXPECT_EQ(s2, Next(top, s1, 1));    // found inside the sub-form
    EXPECT_EQ(c, Next(top, s2, 1));     // past its last: on after the container
    EXPECT_EQ(a, Next(*sub, s1, 0));    // before its first: back before the container
}

TEST_F(Tabs, FirstLastAndCurrent) {
    ASSERT_NE(nullptr, top.Wnd()->GetFirstComponent(0));
    EXPECT_EQ(a, top.Wnd()->GetFirstComponent(0)->GetHandle());
    EXPECT_EQ(c, top.Wnd()->GetLastComponent(0)->GetHandle());
    EXPECT_EQ(nullptr, top.Wnd()->GetCurrentComponent(0));
    top.Wnd()->SetFocusWnd(c);
    EXPECT_EQ(c, top.Wnd()->GetCurrentComponent(0)->GetHandle());
    // The sub-form stands for its own current component when descending.
    top.Wnd()->SetFocusWnd(sub->Wnd()->GetDefaultHandle());
    sub->Wnd()->SetFocusWnd(s2);
    EXPECT_EQ(sub, top.Wnd()->GetCurrentComponent(0));
    EXPECT_EQ(s2, top.Wnd()->GetCurrentComponent(1)->GetHandle());
}

TEST_F(Tabs, NextAndPreviousComponentStepFromTheCurrentOne) {
    EXPECT_EQ(nullptr, top.GetNextComponent(0)); // nothing has the focus yet
    top.Wnd()->SetFocusWnd(c);
    EXPECT_EQ(a, top.GetNextComponent(0)->GetHandle()); // a top form starts again
    EXPECT_EQ(sub, top.GetPrevComponent(0));
    top.Wnd()->SetFocusWnd(a);
    EXPECT_EQ(sub, top.GetNextComponent(0));
    EXPECT_EQ(s1, top.GetNextComponent(1)->GetHandle()); // descending: the sub-form's first
    // Inside the sub-form its own step answers first; past its end the form goes on.
    top.Wnd()->SetFocusWnd(sub->Wnd()->GetDefaultHandle());
    sub->Wnd()->SetFocusWnd(s1);
    EXPECT_EQ(s2, top.GetNextComponent(1)->GetHandle());
    sub->Wnd()->SetFocusWnd(s2);
    EXPECT_EQ(nullptr, sub->GetNextComponent(1));
    EXPECT_EQ(c, top.GetNextComponent(1)->GetHandle());
}

BOOL Key(Xe_FormWin32* window, HWND target, WPARAM vk) {
    MSG msg{};
    msg.hwnd = target;
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    return window->PreTranslateMessage(&msg);
}

TEST_F(Tabs, TabWrapsOnATopFormAndLeavesASubFormAfterItsContainer) {
    EXPECT_TRUE(Key(top.Wnd(), c, VK_TAB));
    EXPECT_EQ(a, GetFocus());
    // The sub-form's own window lets the form around it move on ...
    EXPECT_FALSE(Key(sub->Wnd(), s2, VK_TAB));
    // ... which continues after the container.
    EXPECT_TRUE(Key(top.Wnd(), s2, VK_TAB));
    EXPECT_EQ(c, GetFocus());
    EXPECT_TRUE(Key(top.Wnd(), s1, VK_TAB));
    EXPECT_EQ(s2, GetFocus());
}

TEST_F(Tabs, ArrowsMoveOnlyBetweenButtonsAndControlKeysAreLeftAlone) {
    HWND topWnd = top.Wnd()->GetDefaultHandle();
    HWND button = Recording(topWnd, u"Button");
    Add(top, u"btn", button);
    SetFocus(button);
    EXPECT_TRUE(Key(top.Wnd(), button, VK_RIGHT));
    EXPECT_NE(button, GetFocus());
    HWND edit = Recording(topWnd, u"XeTestEdit");
    SetFocus(edit);
    g_dlgCode = DLGC_WANTARROWS; // as an edit answers
    Key(top.Wnd(), edit, VK_RIGHT);
    EXPECT_EQ(edit, GetFocus()); // the arrow reaches the edit
    g_dlgCode = 0;
    xeport::InputKey(VK_CONTROL, false);
    MSG pump;
    while (PeekMessageW(&pump, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pump);
    EXPECT_FALSE(Key(top.Wnd(), edit, 'A'));
    g_seen.clear();
    Key(top.Wnd(), edit, 'C'); // the generic path asks the target
    xeport::InputKey(VK_CONTROL, true);
    while (PeekMessageW(&pump, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pump);
}

TEST_F(Tabs, EnterReachesTheEditThenClicksTheDefaultEscapeIsConsumed) {
    HWND edit = Recording(top.Wnd()->GetDefaultHandle(), u"XeTestEdit");
    g_seen.clear();
    g_dlgCode = 0;
    EXPECT_TRUE(Key(top.Wnd(), edit, VK_RETURN));
    EXPECT_EQ(std::vector<std::string>{"key13"}, g_seen);
    EXPECT_EQ(std::vector<std::string>{"default"}, top.clicks);
    EXPECT_TRUE(Key(top.Wnd(), edit, VK_ESCAPE));
    EXPECT_EQ("escape", top.clicks.back());
    // A control that wants every key gets nothing else.
    g_dlgCode = DLGC_WANTALLKEYS;
    top.clicks.clear();
    g_seen.clear();
    EXPECT_FALSE(Key(top.Wnd(), edit, VK_RETURN));
    EXPECT_FALSE(Key(top.Wnd(), edit, VK_ESCAPE));
    EXPECT_TRUE(top.clicks.empty());
    EXPECT_TRUE(g_seen.empty());
    g_dlgCode = 0;
    // Rich text keeps all of its keys.
    HWND rich = Recording(top.Wnd()->GetDefaultHandle(), u"RichTextTest");
    EXPECT_FALSE(Key(top.Wnd(), rich, VK_RETURN));
    EXPECT_TRUE(top.clicks.empty());
}

// Holds a key down (or lets it up) as the key state reads it.
void Hold(WORD vk, bool down) {
    xeport::InputKey(vk, !down);
    MSG pump;
    while (PeekMessageW(&pump, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pump);
}

// With Control down, C, V, X and Z reach the edit through the dialog manager like any
// key; other letters are left to the message loop untouched.
TEST_F(Tabs, OnlyControlCVXZArePreTranslated) {
    HWND edit = Recording(top.Wnd()->GetDefaultHandle(), u"XeTestEdit");
    SetFocus(edit);
    g_dlgCode = 0;
    Hold(VK_CONTROL, true);
    for (WPARAM vk : {'C', 'V', 'X', 'Z', 'A', 'B', 'Y'}) {
        SCOPED_TRACE((char)vk);
        g_seen.clear();
        const bool generic = vk == 'C' || vk == 'V' || vk == 'X' || vk == 'Z';
        EXPECT_EQ(generic, Key(top.Wnd(), edit, vk) == TRUE);
        EXPECT_EQ(generic ? std::vector<std::string>{"key" + std::to_string(vk)}
                          : std::vector<std::string>{},
                  g_seen);
    }
    Hold(VK_CONTROL, false);
}

TEST_F(Tabs, ShiftTabOnTheFirstGoesToTheLast) {
    SetFocus(a);
    Hold(VK_SHIFT, true);
    EXPECT_TRUE(Key(top.Wnd(), a, VK_TAB));
    Hold(VK_SHIFT, false);
    EXPECT_EQ(c, GetFocus());
}

// Windows of these classes are the last tab stop, where Tab would wrap to the first;
// they take the key themselves through the dialog manager. The rich-text, browser and
// word-processor windows keep Enter as well; the others let it click the default.
TEST_F(Tabs, WindowsOfOtherProgramsKeepTheirKeys) {
    struct Case {
        const char16_t* cls;
        bool keepsEnter;
    };
    const Case cases[] = {{u"Internet Explorer_Server", true}, {u"HwpMainEditWnd", true},
                          {u"NamoWec", true},
                          {u"ThunderRT6TextBox", false},
                          {u"MacromediaFlashPlayerActiveX", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(Text(Xe_WString(k.cls)));
        HWND w = Recording(top.Wnd()->GetDefaultHandle(), k.cls);
        Add(top, k.cls, w);
        SetFocus(w);
        g_seen.clear();
        g_dlgCode = DLGC_WANTTAB | DLGC_WANTALLKEYS;
        EXPECT_TRUE(Key(top.Wnd(), w, VK_TAB));
        EXPECT_EQ(w, GetFocus());
        EXPECT_EQ(std::vector<std::string>{"key9"}, g_seen);
        g_dlgCode = 0;
        top.clicks.clear();
        Key(top.Wnd(), w, VK_RETURN);
        EXPECT_EQ(k.keepsEnter, top.clicks.empty());
        ShowWindow(w, SW_HIDE);
    }
}

TEST_F(Tabs, AWindowDeepInsideABrowserKeepsItsTab) {
    HWND site = Child(top.Wnd()->GetDefaultHandle());
    Add(top, u"site", site); // the last tab stop
    HWND browser = Recording(site, u"Internet Explorer_Server");
    HWND inner = Recording(browser, u"XeTestInner");
    SetFocus(inner);
    g_seen.clear();
    g_dlgCode = DLGC_WANTTAB;
    EXPECT_TRUE(Key(top.Wnd(), inner, VK_TAB));
    g_dlgCode = 0;
    EXPECT_EQ(inner, GetFocus()); // not wrapped to the first component
    EXPECT_EQ(std::vector<std::string>{"key9"}, g_seen);
}

TEST_F(Tabs, TabIntoAControlSiteTellsTheFormWhereTheFocusIs) {
    top.Script(kInputScript);
    top.Handle(u"OnFocus", u"focus");
    CWnd control;
    control.Attach(Child(top.Wnd()->GetDefaultHandle()));
    Add(top, u"ax", control.m_hWnd);
    top.Wnd()->AddControlSite(control.m_hWnd);
    SetFocus(c);
    EXPECT_TRUE(Key(top.Wnd(), c, VK_TAB));
    EXPECT_EQ(control.m_hWnd, GetFocus());
    EXPECT_EQ(control.m_hWnd, top.GetFocusedHwnd());
    EXPECT_EQ("focus;", top.Var(u"log"));
    top.Wnd()->RemoveControlSite(control.m_hWnd);
    EXPECT_FALSE(top.Wnd()->IsControlSite(control.m_hWnd));
}

// A click into a browser inside an ActiveX control gives the control's site the focus
// and tells the form; without sites on the form the click is the dialog's alone.
TEST_F(Tabs, AClickIntoABrowserFocusesItsControlSite) {
    CWnd control;
    control.Attach(Child(top.Wnd()->GetDefaultHandle()));
    HWND browser = Recording(control.m_hWnd, u"Internet Explorer_Server");
    MSG msg{};
    msg.hwnd = browser;
    msg.message = WM_LBUTTONDOWN;
    SetFocus(a);
    top.Wnd()->PreTranslateMessage(&msg);
    EXPECT_EQ(a, GetFocus());
    top.Wnd()->AddControlSite(control.m_hWnd);
    top.Wnd()->PreTranslateMessage(&msg);
    EXPECT_EQ(control.m_hWnd, GetFocus());
    EXPECT_EQ(control.m_hWnd, top.GetFocusedHwnd());
    top.Wnd()->RemoveControlSite(control.m_hWnd);
}

TEST_F(Tabs, KeyNavigationIsRecordedForDirectChildren) {
    EventGlobal global;
    top.SetPlatformGlobal(&global);
    ActionLog listener;
    listener.SetID(u"rec");
    global.setActionListener(&listener);
    SetFocus(a);
    Key(top.Wnd(), a, VK_TAB);
    Hold(VK_SHIFT, true);
    Key(top.Wnd(), c, VK_TAB);
    Hold(VK_SHIFT, false);
    Key(top.Wnd(), s1, VK_TAB); // inside the sub-form: moves, not recorded
    EXPECT_EQ(s2, GetFocus());
    // A key reaching the form window itself carries its modifier: 4 for Shift.
    Hold(VK_SHIFT, true);
    SendMessageW(top.Wnd()->GetDefaultHandle(), WM_KEYDOWN, 'Q', 1);
    Hold(VK_SHIFT, false);
    SendMessageW(top.Wnd()->GetDefaultHandle(), WM_KEYDOWN, 'R', 1);
    EXPECT_EQ((std::vector<std::string>{"top.KeyDown 9", "top.KeyDown 0", "top.KeyDown 81 4",
                                        "top.KeyDown 82 0"}),
              listener.seen);
    global.setActionListener(nullptr);
    top.SetPlatformGlobal(nullptr);
}

TEST_F(Tabs, AKeyTheScriptLeavesEndsAtTheFormWindow) {
    top.Script(kInputScript);
    top.Handle(u"OnKeyDown", u"key");
    HWND topWnd = top.Wnd()->GetDefaultHandle();
    SendMessageW(topWnd, WM_KEYDOWN, 'Q', MAKELPARAM(3, 0x10));
    EXPECT_EQ("key 81 000 3 16;", top.Var(u"log"));
    EXPECT_FALSE(probe->Defaulted(WM_KEYDOWN));
    top.Handle(u"OnKeyDown", u"keyTaken");
    SendMessageW(topWnd, WM_KEYDOWN, 'Q', 1);
    EXPECT_TRUE(probe->Defaulted(WM_KEYDOWN));
}

// The sender of the form's OnKeyDown is the component whose window last took a key
// through the form's key path, inside sub-forms too; before any, the form itself.
TEST_F(Tabs, TheKeyDownSenderIsTheComponentThatLastHadAKey) {
    top.Script(u"var who = \"\";\nfunction key(o, s, k) { who = who + s.ID + \";\"; }\n");
    top.Handle(u"OnKeyDown", u"key");
    HWND topWnd = top.Wnd()->GetDefaultHandle();
    SendMessageW(topWnd, WM_KEYDOWN, 'Q', 1);
    Key(top.Wnd(), c, 'Q');
    SendMessageW(topWnd, WM_KEYDOWN, 'Q', 1);
    Key(top.Wnd(), s2, 'Q');
    SendMessageW(topWnd, WM_KEYDOWN, 'Q', 1);
    EXPECT_EQ("top;c;s2;", top.Var(u"who"));
}

TEST_F(Tabs, F10NeverReachesDefaultProcessing) {
    top.Script(kInputScript);
    top.Handle(u"OnKeyDown", u"keyTaken");
    HWND topWnd = top.Wnd()->GetDefaultHandle();
    const LPARAM alt = (LPARAM)KF_ALTDOWN << 16;
    SendMessageW(topWnd, WM_SYSKEYDOWN, VK_F10, 1);
    SendMessageW(topWnd, WM_SYSKEYDOWN, VK_F10, alt | 1);
    EXPECT_EQ("key 121;key 121;", top.Var(u"log"));
    EXPECT_FALSE(probe->Defaulted(WM_SYSKEYDOWN));
    SendMessageW(topWnd, WM_SYSKEYDOWN, 'A', alt | 1);
    EXPECT_TRUE(probe->Defaulted(WM_SYSKEYDOWN));
    // Unanswered on a top form the key stops there.
    probe->defaults.clear();
    top.Handle(u"OnKeyDown", u"key");
    SendMessageW(topWnd, WM_SYSKEYDOWN, 'A', alt | 1);
    EXPECT_FALSE(probe->Defaulted(WM_SYSKEYDOWN));
}

TEST_F(Tabs, AnUnansweredAltKeyOfASubFormReachesTheFormAroundIt) {
    top.Script(kInputScript);
    top.Handle(u"OnKeyDown", u"keyTaken");
    sub->Script(kInputScript);
    sub->Handle(u"OnKeyDown", u"key");
    HWND subWnd = sub->Wnd()->GetDefaultHandle();
    SendMessageW(subWnd, WM_SYSKEYDOWN, 'A', ((LPARAM)KF_ALTDOWN << 16) | 1);
    EXPECT_EQ("key 65 001 1 8192;", sub->Var(u"log"));
    EXPECT_EQ("key 65;", top.Var(u"log"));
    // Without Alt the sub-form keeps it.
    SendMessageW(subWnd, WM_SYSKEYDOWN, 'B', 1);
    EXPECT_EQ("key 65;", top.Var(u"log"));
}

TEST_F(Tabs, FocusArrivingAtTheFormGoesToItsFirstOrLastComponent) {
    HWND topWnd = top.Wnd()->GetDefaultHandle();
    SetFocus(host);
    SetFocus(topWnd);
    EXPECT_EQ(a, GetFocus());
    SetFocus(host);
    Hold(VK_SHIFT, true);
    SetFocus(topWnd);
    Hold(VK_SHIFT, false);
    EXPECT_EQ(c, GetFocus());
}

TEST_F(Tabs, AClickRestoresTheRememberedWindowAModalDialogKeepsTheFocus) {
    EventGlobal global;
    top.SetPlatformGlobal(&global);
    HWND topWnd = top.Wnd()->GetDefaultHandle();
    top.Wnd()->SetFocusWnd(c);
    SetFocus(host);
    global.m_nFocusState = 0x4 | 0x2;
    top.SetDialogState(0);
    // A modal dialog runs: a top form takes the focus as it is.
    SetFocus(topWnd);
    EXPECT_EQ(topWnd, GetFocus());
    SetFocus(host);
    global.m_nFocusState = 0x4;
    SetFocus(topWnd);
    EXPECT_EQ(c, GetFocus()); // the click restores the remembered window
    EXPECT_EQ(0x4u, global.m_nFocusState);
    SetFocus(host);
    global.m_nFocusState = 0x8 | 0x1;
    SetFocus(topWnd);
    EXPECT_EQ(a, GetFocus()); // otherwise the first; the word keeps only its modal bit
    EXPECT_EQ(0u, global.m_nFocusState);
    top.SetPlatformGlobal(nullptr);
}

TEST_F(Tabs, AFormWithoutComponentsHoldsTheFocusItselfAndHearsItLeave) {
    InputForm lone{u"lone", 0};
    lone.SetWindow(new Xe_FormWin32(&lone, nullptr));
    lone.SetEventHandler(&events);
    HWND loneWnd = lone.Wnd()->Create(RECT{0, 0, 50, 50}, host, 0);
    ASSERT_NE(nullptr, loneWnd);
    ShowWindow(loneWnd, SW_SHOW);
    lone.Script(kInputScript);
    lone.Handle(u"OnFocus", u"focus");
    lone.Handle(u"OnKillFocus", u"kill");
    SetFocus(host);
    SetFocus(loneWnd);
    EXPECT_EQ(loneWnd, GetFocus());
    SetFocus(host);
    EXPECT_EQ("focus;kill;", lone.Var(u"log"));
    // Asked for the focus, it takes it itself.
    lone.Wnd()->SetFocus();
    EXPECT_EQ(loneWnd, GetFocus());
}

TEST_F(Tabs, SetFocusGivesTheRememberedWindowElseTheFirstTabStop) {
    SetFocus(host);
    top.Wnd()->SetFocus();
    EXPECT_EQ(a, GetFocus());
    top.Wnd()->SetFocusWnd(c);
    SetFocus(host);
    top.Wnd()->SetFocus();
    EXPECT_EQ(c, GetFocus());
    // At design time the form gives no focus.
    SetFocus(host);
    top.SetDesignTime(1);
    top.Wnd()->SetFocus();
    EXPECT_EQ(host, GetFocus());
    top.SetDesignTime(0);
}

} // namespace
