// System metrics, colours, parameters, monitors, cursors and message boxes.
#include <cstring>

#include "ui_test_util.h"

using namespace uitest;

// Checks the fixed answers the layer gives for metrics, colours, parameters, monitors, cursors and
// message boxes, and the keyboard navigation of a dialog. Most tests ask for a value, change the
// setting behind it and ask again, or pass a bad argument and expect a refusal. Where messages
// matter, ClearLog drops what is already logged, so that MessagesOf and Log then show just what
// the step under test sent. The monitor layout and the message box script replace the defaults for
// part of a test, which then checks the behaviour without them.
struct System : UiTest {};

TEST_F(System, ClassicMetricsAndColours) {
    // Pairs of index and expected value. SM_CYFULLSCREEN is the work area less a caption: 728 - 19
    // = 709, with 728 being the bottom edge that ParametersAndWorkArea expects. The last row is an
    // index that does not exist and must give 0.
    const std::pair<int, int> metrics[] = {
        {SM_CXSCREEN, 1024},     {SM_CYSCREEN, 768},     {SM_CXVSCROLL, 16},  {SM_CYHSCROLL, 16},
        {SM_CYCAPTION, 19},      {SM_CXBORDER, 1},       {SM_CXDLGFRAME, 3},  {SM_CXFRAME, 4},
        {SM_CXEDGE, 2},          {SM_CYMENU, 19},        {SM_CXDOUBLECLK, 4}, {SM_CMONITORS, 1},
        {SM_CXFULLSCREEN, 1024}, {SM_CYFULLSCREEN, 709}, {SM_CXSMICON, 16},   {12345, 0},
    };
    for (auto [index, value] : metrics) EXPECT_EQ(GetSystemMetrics(index), value) << index;
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), RGB(64, 64, 64));
    // The window has to exist before the colour changes, because the change is announced to
    // top-level windows. Its creation messages are cleared so that the exact comparison below sees
    // the announcement alone.
    HWND w = MakeTop(WS_POPUP);
    ClearLog();
    const int index = COLOR_WINDOW;
    const COLORREF value = RGB(1, 2, 3);
    EXPECT_TRUE(SetSysColors(1, &index, &value));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), value);
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_SYSCOLORCHANGE}));
}

TEST_F(System, ParametersAndWorkArea) {
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3u);
    // The set action takes its value in the second argument and needs no pointer. WHEEL_PAGESCROLL
    // is the largest UINT, so it must come back unsigned and unclamped.
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, WHEEL_PAGESCROLL, nullptr, 0));
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    EXPECT_EQ(lines, WHEEL_PAGESCROLL);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 728);
    UINT hover = 0;
    SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
    EXPECT_EQ(hover, 400u);
    EXPECT_FALSE(SystemParametersInfoW(0x7777, 0, &hover, 0));
}

TEST_F(System, NonClientMetricsOfBothSizes) {
    // 500 bytes is the layout that ends just before iPaddedBorderWidth; the full structure
    // includes that field. Both sizes have to be accepted.
    for (const UINT size : {500u, (UINT)sizeof(NONCLIENTMETRICSW)}) {
        NONCLIENTMETRICSW m{};
        // The pattern marks bytes the call leaves alone: an untouched int reads 0x5A5A5A5A. cbSize
        // must be set after the fill, which would otherwise overwrite it.
        std::memset(&m, 0x5A, sizeof m);
        m.cbSize = size;
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &m, 0)) << size;
        EXPECT_EQ(m.iMenuHeight, GetSystemMetrics(SM_CYMENU));
        EXPECT_NE(m.lfMenuFont.lfHeight, 0);
        EXPECT_NE(m.lfMenuFont.lfFaceName[0], 0);
        if (size == 500)
            EXPECT_EQ(m.iPaddedBorderWidth, 0x5A5A5A5A) << "a 500-byte structure is written no further";
        else
            EXPECT_EQ(m.iPaddedBorderWidth, 0);
    }
    // Both the argument and cbSize say 100, so the refusal is for the size itself and not for a
    // mismatch between the two.
    NONCLIENTMETRICSW bad{};
    bad.cbSize = 100;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 100, &bad, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, nullptr, 0));
}

TEST_F(System, MonitorsOfTheScreen) {
    // Two screens side by side. The first holds the origin and is the primary one; the second
    // starts at x = 800 and is 2080 - 800 = 1280 wide. SM_CXVIRTUALSCREEN spans both, while
    // SM_CXSCREEN covers the primary one alone.
    const xeport::DisplayMonitor two[] = {
        {RECT{0, 0, 800, 600}, RECT{0, 0, 800, 570}},
        {RECT{800, 0, 2080, 1024}, RECT{800, 0, 2080, 1024}},
    };
    ASSERT_TRUE(xeport::SetDisplayMonitors(two, 2));
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2080);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    // The window spans x from 1000 to 1300, wholly on the second screen. With
    // MONITOR_DEFAULTTONULL there is no fallback, so a handle proves a real overlap.
    HWND w = MakeTop(WS_POPUP, 1000, 100, 300, 200);
    HMONITOR m = MonitorFromWindow(w, MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(m);
    MONITORINFOEXW mi{};
    // The larger cbSize is what asks for the device name as well; a plain MONITORINFO size, as
    // used for pi below, leaves it out.
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoW(m, (LPMONITORINFO)&mi));
    EXPECT_EQ(mi.rcMonitor.left, 800);
    EXPECT_EQ(mi.dwFlags, 0u);
    EXPECT_EQ(std::u16string(mi.szDevice), u"\\\\.\\DISPLAY2");
    // The point lies off both screens. The second is nearer, about 2920 by 3976 pixels away
    // against 4200 by 4400 for the first, so the nearest match is m.
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONEAREST), m);
    MONITORINFO pi{};
    pi.cbSize = sizeof pi;
    GetMonitorInfoW(MonitorFromPoint(POINT{-50, 10}, MONITOR_DEFAULTTOPRIMARY), &pi);
    EXPECT_EQ(pi.dwFlags, (DWORD)MONITORINFOF_PRIMARY);
    int count = 0;
    // The lambda captures nothing, so that it can serve as a plain callback; the counter travels
    // through the LPARAM. Returning TRUE keeps the enumeration going.
    EnumDisplayMonitors(
        nullptr, nullptr, [](HMONITOR, HDC, LPRECT, LPARAM p) { return ++*(int*)p, TRUE; },
        (LPARAM)&count);
    EXPECT_EQ(count, 2);
    // Handles from an earlier layout are stale.
    ASSERT_TRUE(xeport::SetDisplayMonitors(nullptr, 0));
    EXPECT_FALSE(GetMonitorInfoW(m, &pi));
    // The only screen starts at x = 10, which leaves the origin uncovered, so the layout is
    // refused.
    const xeport::DisplayMonitor offOrigin[] = {{RECT{10, 0, 800, 600}, RECT{10, 0, 800, 600}}};
    EXPECT_FALSE(xeport::SetDisplayMonitors(offOrigin, 1));
}

TEST_F(System, SystemCursorsAreRecordedByTheirIds) {
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_TRUE(wait);
    EXPECT_EQ(xeport::CursorResourceId(wait), 32514u);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_EQ(LoadCursorW((HINSTANCE)0x1, IDC_ARROW), nullptr); // module resources come later
    // SetCursor returns the cursor it replaces. Putting the old one back must therefore return
    // wait, and also leaves the cursor as it was found.
    const HCURSOR before = SetCursor(wait);
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(SetCursor(before), wait);
}

TEST_F(System, MessageBoxesAreAnsweredByTheService) {
    {
        // The script answers boxes only while it is in scope, in the order of the Push calls. The
        // inner block ends it before the checks that run without a service.
        xeport::MessageBoxScript script;
        script.Push(IDNO);
        script.Push(IDRETRY);
        HWND owner = MakeTop(WS_POPUP);
        EXPECT_EQ(MessageBoxW(owner, u"Save changes?", u"Form", MB_YESNOCANCEL | MB_ICONQUESTION),
                  IDNO);
        EXPECT_EQ(MessageBoxW(nullptr, u"Again?", nullptr, MB_RETRYCANCEL), IDRETRY);
        // Out of answers: the default button.
        EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", u"", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
        // The third box is recorded too, although its answer came from the default button and not
        // from the script.
        ASSERT_EQ(script.Count(), 3);
        EXPECT_EQ(script.At(0).owner, owner);
        EXPECT_EQ(script.At(0).text, u"Save changes?");
        EXPECT_EQ(script.At(0).caption, u"Form");
        EXPECT_EQ(script.At(1).caption, u"Error"); // no caption given
        EXPECT_EQ(script.At(2).answer, IDCANCEL);
        // An answer the box cannot give is a failure, not a choice.
        script.Push(IDYES);
        EXPECT_EQ(MessageBoxW(nullptr, u"x", u"x", MB_OK), 0);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
    // Without a service: the default button at once.
    EXPECT_EQ(MessageBoxW(nullptr, u"Fail to Create Dialog!", nullptr, MB_OK), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, u"x", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);
    // 0xF is not a known set of buttons, so there is no default to fall back on and the call
    // returns 0.
    EXPECT_EQ(MessageBoxW(nullptr, u"x", nullptr, 0xF), 0);
    // Three buttons plus Help fill the array exactly, with Help in last place.
    int ids[4];
    EXPECT_EQ(xeport::MessageBoxButtons(MB_ABORTRETRYIGNORE | MB_HELP, ids), 4);
    EXPECT_EQ(ids[3], IDHELP);
}

TEST_F(System, DialogNavigationMovesThroughTabStops) {
    HWND dlg = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, WS_EX_CONTROLPARENT);
    // WS_GROUP starts a new group, so a and skip form one and b and c the next. Only skip lacks
    // WS_TABSTOP.
    HWND a = MakeChild(dlg, 1, 0, 0, 50, 20, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP);
    HWND skip = MakeChild(dlg, 20, 0, 30, 50, 20, WS_CHILD | WS_VISIBLE);
    HWND b = MakeChild(dlg, 3, 0, 60, 50, 20, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP);
    HWND c = MakeChild(dlg, IDCANCEL, 0, 90, 50, 20, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    EXPECT_EQ(GetNextDlgTabItem(dlg, a, FALSE), b);
    EXPECT_EQ(GetNextDlgTabItem(dlg, c, FALSE), a); // wraps
    EXPECT_EQ(GetNextDlgTabItem(dlg, a, TRUE), c);
    // Moving within a group pays no heed to WS_TABSTOP, so skip is reached here although the Tab
    // order passes over it.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, a, FALSE), skip);
    EXPECT_EQ(GetNextDlgGroupItem(dlg, b, FALSE), c);
    SetFocus(a);
    Pump();
    xeport::InputKey(VK_TAB, false);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(IsDialogMessageW(dlg, &m));
    EXPECT_EQ(GetFocus(), b);
    // The release is pumped away so that the next PeekMessageW returns the next key press and not
    // this one.
    xeport::InputKey(VK_TAB, true);
    Pump();
    // A control that wants the key keeps it.
    SetHandler(b, [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_GETDLGCODE) return false;
        *r = DLGC_WANTALLKEYS;
        return true;
    });
    xeport::InputKey(VK_TAB, false);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    ClearLog();
    // The result is TRUE although the focus stays: the key was delivered to b, which is why
    // WM_KEYDOWN follows the WM_GETDLGCODE query in the log.
    EXPECT_TRUE(IsDialogMessageW(dlg, &m));
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(MessagesOf(b), (std::vector<UINT>{WM_GETDLGCODE, WM_KEYDOWN}));
    xeport::InputKey(VK_TAB, true);
    Pump();
    // Escape is IDCANCEL to the dialog.
    SetFocus(a);
    xeport::InputKey(VK_ESCAPE, false);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    ClearLog();
    EXPECT_TRUE(IsDialogMessageW(dlg, &m));
    // The command must name c as its sender, since c is the child whose id is IDCANCEL. The log is
    // searched because other messages may surround the command.
    bool cancel = false;
    for (const Logged& l : Log())
        cancel = cancel || (l.hwnd == dlg && l.msg == WM_COMMAND && LOWORD(l.wParam) == IDCANCEL &&
                            (HWND)l.lParam == c);
    EXPECT_TRUE(cancel);

    HWND outside = MakeTop(WS_POPUP);
    // The message is for a window outside the dialog, so it is left to the caller even though Tab
    // would be a navigation key.
    MSG foreign{outside, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(IsDialogMessageW(dlg, &foreign));
}
