// Tab order of form windows: which components are tab stops, stepping forward and back
// with the wrap of a top form, into and out of a sub-form, and the current component.
#include <gtest/gtest.h>

#include <memory>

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

} // namespace
