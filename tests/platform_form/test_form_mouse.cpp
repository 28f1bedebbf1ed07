// Mouse input of form windows: the button codes of OnMouseDown and OnMouseUp, the click
// after a left press, the focus a click restores, recorded button actions, and pointer
// events the script leaves unanswered climbing to the form around (finally the
// application).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tab_fixtures.h"

namespace {

struct Mouse : ::testing::Test {
    void SetUp() override {
        host = CreateWindowExW(0, PlainWindowClass(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400,
                               nullptr, nullptr, nullptr, nullptr);
        top.SetWindow(probe = new ProbeWnd(&top));
        ASSERT_NE(nullptr, top.Wnd()->Create(RECT{0, 0, 300, 300}, host, 0));
        topWnd = top.Wnd()->GetDefaultHandle();
        ShowWindow(topWnd, SW_SHOW);
        sub = new InputForm(u"sub", 1);
        sub->SetWindow(subProbe = new ProbeWnd(sub));
        ASSERT_NE(nullptr, sub->Wnd()->Create(RECT{0, 0, 100, 100}, topWnd, 0));
        subWnd = sub->Wnd()->GetDefaultHandle();
        sub->Embed(&top);
        top.Hold(sub, u"sub");
        for (InputForm* form : {&top, sub}) {
            form->SetEventHandler(&events);
            form->Script(kInputScript);
        }
        global.SetEventHandler(&events);
        global.SetScript(Xe_WString(kInputScript), Xe_WString(u"g.js"));
    }
    void TearDown() override { DestroyWindow(host); }
    static std::string Log(Xe_Container& c) {
        Xe_Variant value;
        c.GetCtxVar(Xe_WString(u"log"), nullptr, &value);
        return Text(value.ToString());
    }
    RecordingHost events;
    InputGlobal global;
    InputForm top{u"top", 0};
    InputForm* sub = nullptr; // owned by top
    ProbeWnd* probe = nullptr;
    ProbeWnd* subProbe = nullptr;
    HWND host = nullptr, topWnd = nullptr, subWnd = nullptr;
};

const LPARAM kAt = MAKELPARAM(5, 7);

TEST_F(Mouse, ButtonsReportTheirCodeAsTextAndReachDefaultProcessing) {
    struct Case {
        UINT message;
        const char* log;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, "down 0 5,7;click 5,7;"}, {WM_LBUTTONUP, "up 0;"},
        {WM_MBUTTONDOWN, "down 1 5,7;"},           {WM_MBUTTONUP, "up 1;"},
        {WM_RBUTTONDOWN, "down 2 5,7;rdown;"},     {WM_RBUTTONUP, "up 2;rup;"},
    };
    top.Handle(u"OnMouseDown", u"down");
    top.Handle(u"OnMouseUp", u"up");
    top.Handle(u"OnClick", u"click");
    top.Handle(u"OnRButtonDown", u"rdownTaken");
    top.Handle(u"OnRButtonUp", u"rup");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        top.SetCtxVar(Xe_WString(u"log"), Xe_Variant(Xe_WString(u"")), 0);
        probe->defaults.clear();
        SendMessageW(topWnd, k.message, 0, kAt);
        EXPECT_EQ(k.log, Log(top));
        EXPECT_EQ(k.message != WM_RBUTTONUP, probe->Defaulted(k.message));
    }
}

TEST_F(Mouse, AnUnansweredRightClickClimbsToTheApplication) {
    top.Handle(u"OnRButtonDown", u"rdown");
    sub->Handle(u"OnRButtonDown", u"rdown");
    global.SetEventFunction(Xe_WString(u"OnRButtonDown"), Xe_WString(u"rdown"));
    // A sub-form's press goes on to the form around it.
    SendMessageW(subWnd, WM_RBUTTONDOWN, 0, MAKELPARAM(3, 4));
    EXPECT_EQ("rdown 3,4;", Log(*sub));
    EXPECT_EQ("rdown 3,4;", Log(top));
    EXPECT_TRUE(subProbe->Defaulted(WM_RBUTTONDOWN));
    // A top form standing in its own container keeps it: nothing more.
    probe->defaults.clear();
    SendMessageW(topWnd, WM_RBUTTONDOWN, 0, MAKELPARAM(8, 9));
    EXPECT_EQ("", Log(global));
    EXPECT_FALSE(probe->Defaulted(WM_RBUTTONDOWN));
    // A main form stands in the application, which hears what its form leaves.
    top.StandIn(&global);
    SendMessageW(topWnd, WM_RBUTTONDOWN, 0, MAKELPARAM(8, 9));
    EXPECT_EQ("rdown 8,9;", Log(global));
    EXPECT_TRUE(probe->Defaulted(WM_RBUTTONDOWN));
    // Answered by the form, it goes no further.
    top.Handle(u"OnRButtonDown", u"rdownTaken");
    SendMessageW(topWnd, WM_RBUTTONDOWN, 0, MAKELPARAM(8, 9));
    EXPECT_EQ("rdown 8,9;", Log(global));
    top.StandIn(&top);
}

TEST_F(Mouse, PointerEventsASubFormLeavesReachTheFormAroundIt) {
    sub->Handle(u"OnMouseOver", u"over");
    top.Handle(u"OnMouseOver", u"over");
    top.Handle(u"OnMouseOut", u"out");
    sub->Handle(u"OnMouseOut", u"out");
    SendMessageW(subWnd, WM_MOUSEMOVE, 0, MAKELPARAM(2, 6));
    SendMessageW(subWnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ("over 2,6;out;", Log(*sub));
    EXPECT_EQ("over 2,6;out;", Log(top));
    EXPECT_TRUE(subProbe->Defaulted(WM_MOUSEMOVE));
}

// The sender of OnMouseOver is the windowless component under the pointer, found where
// painting put it: its rectangle less the scroll position.
TEST_F(Mouse, ThePointerOverAWindowlessComponentNamesIt) {
    top.Script(u"var who = \"\";\nfunction over(o, s, x, y) { who = who + s.ID + \";\"; }\n");
    top.Handle(u"OnMouseOver", u"over");
    auto* label = new TabPart;
    label->SetComponentStyle(XE_COMSTYLE_WINDOWLESS);
    label->SetRect(RECT{10, 300, 60, 320});
    top.Hold(label, u"label");
    SendMessageW(topWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 15)); // above it
    top.SetScrolling(1);
    top.Wnd()->ResetScrollPos(SIZE{300, 1000});
    top.Wnd()->SetScroll(0, 290);
    SendMessageW(topWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 15));
    Xe_Variant who;
    top.GetCtxVar(Xe_WString(u"who"), nullptr, &who);
    EXPECT_EQ("top;label;", Text(who.ToString()));
}

TEST_F(Mouse, ALeftClickRestoresTheFocusedComponent) {
    HWND edit = Child(topWnd);
    auto* part = new TabPart;
    part->m_hOwn = edit;
    top.m_tabOrder.Add(top.Hold(part, u"edit"));
    HWND other = Child(topWnd);
    auto* second = new TabPart;
    second->m_hOwn = other;
    top.m_tabOrder.Add(top.Hold(second, u"other"));
    top.SetPlatformGlobal(&global);
    top.Wnd()->SetFocusWnd(other);
    SetFocus(host);
    SendMessageW(topWnd, WM_LBUTTONDOWN, 0, kAt);
    EXPECT_EQ(other, GetFocus()); // not moved on to the first component
    EXPECT_EQ(0u, global.m_nFocusState);
    // Nothing remembered: the form window takes it and hands it to its first.
    top.Wnd()->SetFocusWnd(nullptr);
    SetFocus(host);
    SendMessageW(topWnd, WM_LBUTTONDOWN, 0, kAt);
    EXPECT_EQ(edit, GetFocus());
    top.SetPlatformGlobal(nullptr);
}

TEST_F(Mouse, ButtonActionsAreRecorded) {
    top.SetPlatformGlobal(&global);
    ActionLog listener;
    listener.SetID(u"rec");
    global.setActionListener(&listener);
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_RBUTTONDOWN,
                   WM_RBUTTONUP})
        SendMessageW(topWnd, m, 0, kAt);
    EXPECT_EQ((std::vector<std::string>{"top.LButtonDown 5 7", "top.LButtonUp 5 7",
                                        "top.MButtonDown 5 7", "top.MButtonUp 5 7",
                                        "top.RButtonDown 5 7", "top.RButtonUp 5 7"}),
              listener.seen);
    global.setActionListener(nullptr);
    top.SetPlatformGlobal(nullptr);
}

} // namespace
