// Tab order of form windows: which components are tab stops, stepping forward and back
// with the wrap of a top form, into and out of a sub-form, and the current component.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <xeport/userinput.h>

#include "Xe_FormWin32.h"
#include "event_fixtures.h"
#include "window_fixtures.h"

namespace {

class TabPart : public Xe_Component {
public:
    TabPart() { SetComponentStyle(XE_COMSTYLE_WINDOW); }
    HWND GetHandle() override { return m_hOwn; }
    HWND m_hOwn = nullptr;
};

class TabForm : public EventForm {
public:
    TabForm(const char16_t* id, int embedded) : EventForm(id, embedded) {}
    LONG ClickDefaultComponent(void* target) override {
        clicks.push_back("default");
        (void)target;
        return 0;
    }
    LONG ClickEscapeComponent(void*) override {
        clicks.push_back("escape");
        return escapeAnswer;
    }
    std::vector<std::string> clicks;
    LONG escapeAnswer = 0;
    void SetWindow(Xe_FormWin32* wnd) {
        m_pFormWnd = wnd; // owned by the form from now on
        m_pWnd = wnd;
    }
    Xe_FormWin32* Wnd() { return m_pFormWnd; }
};

HWND Child(HWND parent, DWORD extra = WS_TABSTOP) {
    return CreateWindowExW(0, PlainWindowClass(), u"", WS_CHILD | WS_VISIBLE | extra, 0, 0, 20, 20,
                           parent, nullptr, nullptr, nullptr);
}

// What a window of a class saw and wants: keys down, and the dialog code it answers.
std::vector<std::string> g_seen;
LRESULT g_dlgCode = 0;
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN) g_seen.push_back("key" + std::to_string(wParam));
    if (msg == WM_GETDLGCODE) return g_dlgCode;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND Recording(HWND parent, const char16_t* cls) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 20, 20, parent,
                           nullptr, nullptr, nullptr);
}

struct Tabs : ::testing::Test {
    void SetUp() override {
        host = CreateWindowExW(0, PlainWindowClass(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr,
                               nullptr, nullptr, nullptr);
        top.SetWindow(new Xe_FormWin32(&top, nullptr));
        ASSERT_NE(nullptr, top.Wnd()->Create(RECT{0, 0, 300, 300}, host, 0));
        sub = new TabForm(u"sub", 1);
        sub->SetWindow(new Xe_FormWin32(sub, nullptr));
        ASSERT_NE(nullptr, sub->Wnd()->Create(RECT{0, 0, 100, 100}, top.Wnd()->GetDefaultHandle(), 0));
        SetWindowLongW(sub->Wnd()->GetDefaultHandle(), GWL_STYLE,
                       GetWindowLongW(sub->Wnd()->GetDefaultHandle(), GWL_STYLE) | WS_TABSTOP |
                           WS_VISIBLE | WS_CHILD);
        sub->Embed(&top);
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
    TabForm top{u"top", 0};
    TabForm* sub = nullptr; // owned by top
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

} // namespace
