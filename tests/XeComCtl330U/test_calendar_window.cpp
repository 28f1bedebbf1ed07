// The calendar's window template over a test window class: its style bits, the
// posted press of DropDown, its text and repaint defaults, and who frees a window
// object: the window's final message, or the component for an object that never got
// a window, once whichever way the window goes.
#include <xeport/sysparams.h>

#include "calendar_fixtures.h"

namespace {

using namespace caltest;

class CalendarWindow : public testing::Test {
protected:
    void SetUp() override {
        Log().Reset();
        host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                      nullptr, nullptr);
        window = new TestWindow(nullptr, false);
        const RECT r{10, 10, 150, 32};
        ASSERT_NE(nullptr, window->Create(&r, host.m_hWnd, 5));
        hwnd = window->m_hWnd;
        Log().calls.clear();
    }
    void TearDown() override {
        host.DestroyWindow();
        edittest::Pump();
        EXPECT_EQ(0, Log().live);
    }
    DWORD Bits() const { return (DWORD)GetWindowLongW(hwnd, GWL_STYLE) & 0x21; }

    CWnd host;
    TestWindow* window = nullptr; // deletes itself with its window
    HWND hwnd = nullptr;
};

TEST_F(CalendarWindow, AlignAndSpinKeepTheirBitsAndWriteOnlyAChange) {
    struct Step {
        const char* name;
        int align; // SetAlign(old, new) when not -1
        int oldAlign;
        int spin;      // SetSpinStyle when not -1
        DWORD bits;    // 0x20 drop-down on the right, 0x01 up-down
        size_t writes; // style writes so far
    } steps[] = {
        {"right", 2, 0, -1, 0x20, 1},   {"right again", 2, 2, -1, 0x20, 1},
        {"spin", -1, 0, 1, 0x21, 2},    {"spin again", -1, 0, 1, 0x21, 2},
        {"left", 0, 2, -1, 0x01, 3},    {"left from left", 0, 0, -1, 0x01, 3},
        {"no spin", -1, 0, 0, 0x00, 4}, {"no spin again", -1, 0, 0, 0x00, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.align >= 0) window->SetAlign(s.oldAlign, s.align);
        if (s.spin >= 0) window->SetSpinStyle(s.spin);
        EXPECT_EQ(s.bits, Bits());
        EXPECT_EQ(s.writes, Log().Of("StyleChanged").size());
    }
    // The other style bits stay.
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD);
}

TEST_F(CalendarWindow, DropDownPressesTheDropButtonAfterTheCallerReturns) {
    window->DropDown();
    EXPECT_TRUE(Log().Of("LButtonDown").empty());
    edittest::Pump();
    RECT client{};
    GetClientRect(hwnd, &client);
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(std::vector<std::string>{"LButtonDown(" +
                                       Join({N(client.right - w / 2), N(w / 2), "0"}) + ")"},
              Log().Of("LButtonDown"));
}

TEST_F(CalendarWindow, TheDefaultsReadTheWindowAndAnswerEmptyParts) {
    const std::u16string longText(300, u'x');
    SetWindowTextW(hwnd, longText.c_str());
    EXPECT_EQ(254, window->Xe_CalendarExWin32<TestWindow>::GetText().GetLength());
    SetWindowTextW(hwnd, u"15/03/2024");
    EXPECT_EQ("15/03/2024", U8(window->GetText()));

    ValidateRect(hwnd, nullptr);
    window->Refresh(0);
    RECT dirty{};
    EXPECT_TRUE(GetUpdateRect(hwnd, &dirty, FALSE));
    window->Enable(0);
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    window->Enable(1);
    EXPECT_TRUE(IsWindowEnabled(hwnd));

    Xe_CalendarExWin32<TestWindow>& defaults = *window;
    EXPECT_EQ(nullptr, defaults.Xe_CalendarExWin32<TestWindow>::Create(nullptr, host.m_hWnd, 1));
    for (const Xe_WString& part : {defaults.Xe_CalendarExWin32<TestWindow>::GetYear(),
                                   defaults.Xe_CalendarExWin32<TestWindow>::GetMonth(),
                                   defaults.Xe_CalendarExWin32<TestWindow>::GetDay(),
                                   defaults.Xe_CalendarExWin32<TestWindow>::GetStartOfWeek(),
                                   defaults.Xe_CalendarExWin32<TestWindow>::GetEndOfWeek()})
        EXPECT_TRUE(part.IsEmpty());
    EXPECT_EQ(0, defaults.dropDown);
    EXPECT_EQ(nullptr, defaults.component);
}

TEST_F(CalendarWindow, AnObjectDeletedWhileItsWindowLivesTakesTheWindowAlong) {
    delete static_cast<Xe_CalendarExInterface*>(window);
    EXPECT_EQ(0, Log().live);
    EXPECT_FALSE(IsWindow(hwnd));
    // Its final message found no object to call.
    EXPECT_TRUE(Log().Of("Final").empty());
}

TEST_F(CalendarWindow, DestroyWindowLetsTheObjectGoWithItsWindow) {
    EXPECT_TRUE(window->DestroyWindow());
    EXPECT_EQ(0, Log().live);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(std::vector<std::string>{"Final()"}, Log().Of("Final"));
}

// ---- who frees the window object of a calendar

class CalendarOwnership : public CalendarOnForm {};

TEST_F(CalendarOwnership, DestroyingTwiceReleasesOnce) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1", u"ToolTipText='tip'")));
    Xe_CalendarEx* c = Calendar(u"c1");
    ASSERT_EQ(1, Log().live);
    EXPECT_EQ(3, ToolCount()); // the component window and the picker's two parts
    EXPECT_EQ(0, c->OnDestroyComponent());
    EXPECT_EQ(0, Log().live);
    EXPECT_EQ(nullptr, c->GetWindow());
    EXPECT_EQ(1, ToolCount()); // the parts' tips went before their windows
    EXPECT_EQ(0, c->OnDestroyComponent());
    EXPECT_EQ(std::vector<std::string>{"DestroyWindow()"}, Log().Of("DestroyWindow"));
    // The form then destroys and deletes the component: nothing is freed twice.
}

TEST_F(CalendarOwnership, AWindowGoneWithItsParentIsForgotten) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1", u"OnChanged='fnChanged'"),
                       u"function fnChanged(obj, a, b) {}"));
    Xe_CalendarEx* c = Calendar(u"c1");
    ::DestroyWindow(Window(u"c1")->m_hWnd);
    EXPECT_EQ(0, Log().live);
    // Nothing reaches the object that deleted itself.
    Log().calls.clear();
    EXPECT_EQ(0, Put(u"c1", u"Value", u"20240101"));
    EXPECT_EQ(0, Put(u"c1", u"SpinStyle", u"TRUE"));
    EXPECT_EQ(nullptr, c->GetWindow());
    EXPECT_TRUE(Log().calls.empty());
    EXPECT_EQ("20240101", Prop(u"c1", u"Value"));
}

TEST_F(CalendarOwnership, AnObjectThatNeverGotAWindowIsDeletedByTheComponent) {
    Log().failCreate = true;
    Xe_CalendarEx* made = new Xe_CalendarEx;
    made->InitObject(form, Xe_WString(u"XeCalendarEx"));
    made->CreateComponent(Xe_WString(u"c9"), nullptr, nullptr, 20, 0);
    EXPECT_EQ(nullptr, made->GetHandle());
    EXPECT_EQ(1, Log().live);
    // A second creation replaces it; the component's end frees the last.
    made->OnCreateComponent(nullptr, nullptr, 20);
    EXPECT_EQ(1, Log().live);
    EXPECT_EQ(2, Log().made);
    delete made;
    EXPECT_EQ(0, Log().live);
}

} // namespace
