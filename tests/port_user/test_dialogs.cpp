// Dialogs from templates: sizes in dialog units, controls, the default dialog
// procedure's answers and keyboard commands.
#include <xeport/dialog.h>
#include <xeport/gditools.h>
#include <xeport/wingdi.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// Checks windows built from dialog templates: one found by its resource id and others assembled in
// memory by a builder. Pixel results are compared with dialog unit arithmetic, then the default
// dialog procedure is driven with sent messages and injected keys. LoggingProc serves the test
// with controls: it keeps what WM_INITDIALOG and WM_COMMAND bring in globals, which the test reads
// afterwards. Those globals outlive a test, so the command log has to be cleared before the dialog
// is created.
struct DialogTest : FixedFontUiTest {};

std::vector<std::pair<UINT, WPARAM>> g_dlgLog;
LPARAM g_initParam = 0;
HWND g_initFocus = nullptr;

INT_PTR CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        g_initParam = lParam;
        g_initFocus = (HWND)wParam;
        // TRUE asks the dialog manager to put the focus on the control named in wParam.
        return TRUE;
    case WM_COMMAND:
        g_dlgLog.push_back({msg, wParam});
        return TRUE;
    case WM_USER + 5:
        // A dialog procedure's return value only says whether the message was handled, so the
        // sender's result has to be stored here before returning TRUE.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 1234);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

TEST_F(DialogTest, BuiltInFormTemplateHasItsSizeInDialogUnits) {
    HDC screen = GetDC(nullptr);
    // The pixel sizes expected below hold only at 96 DPI, so another resolution stops the test
    // here.
    ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    ReleaseDC(nullptr, screen);
    const DLGTEMPLATE* tpl = xeport::FindDialogTemplate(MAKEINTRESOURCEW(3000));
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->cx, 320);
    EXPECT_EQ(tpl->cy, 201);
    EXPECT_EQ(tpl->cdit, 0);
    EXPECT_EQ(tpl->style,
              (DWORD)(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT | DS_3DLOOK));
    EXPECT_EQ(tpl->dwExtendedStyle, (DWORD)WS_EX_CONTROLPARENT);

    HWND top = MakeTop();
    HWND dlg = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(3000), top, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    // 8 points at 96 DPI: the fixed font is 11 pixels high and 5 wide, so a unit
    // is 5/4 by 11/8 pixels: 320 x 201 units are 400 x 276 pixels.
    RECT rc;
    GetClientRect(dlg, &rc);
    EXPECT_EQ(rc.right, 400);
    // 201 * 11 / 8 is 276.375, which comes out as 276.
    EXPECT_EQ(rc.bottom, 276);
    // One base cell is 4 units wide and 8 high, so these corners fall on whole cells: 4 and 8
    // across give 5 and 10, 8 and 16 down give 11 and 22.
    RECT u{4, 8, 8, 16};
    ASSERT_TRUE(MapDialogRect(dlg, &u));
    EXPECT_EQ(u.left, 5);
    EXPECT_EQ(u.top, 11);
    EXPECT_EQ(u.right, 10);
    EXPECT_EQ(u.bottom, 22);
    // The template's style lacks WS_VISIBLE, so creation leaves the dialog hidden.
    EXPECT_FALSE(IsWindowVisible(dlg));
    EXPECT_NE(SendMessageW(dlg, WM_GETFONT, 0, 0), 0);
    WCHAR cls[16];
    GetClassNameW(dlg, cls, 16);
    EXPECT_EQ(std::u16string(cls), u"#32770");
    EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(2999), top, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(DialogTest, ControlsInitDialogAndDefaultAnswers) {
    xeport::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 10, 10, 100, 60, u"T", 8,
                                    u"MS Sans Serif");
    b.AddItem(WS_VISIBLE | WS_TABSTOP, 0, 4, 8, 40, 12, 101, RecordClass(), u"first");
    b.AddItem(WS_VISIBLE | WS_TABSTOP, 0, 4, 24, 40, 12, 102, RecordClass(), u"second");
    g_dlgLog.clear();
    HWND dlg = CreateDialogIndirectParamW(nullptr, b.Get(), nullptr, LoggingProc, 77);
    ASSERT_NE(dlg, nullptr);
    HWND first = GetDlgItem(dlg, 101);
    HWND second = GetDlgItem(dlg, 102);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g_initParam, 77);
    // The dialog class is the integer atom 0x8002, its name "#32770".
    EXPECT_EQ(GetClassLongW(dlg, GCW_ATOM), 0x8002u);
    WCHAR className[16] = {};
    GetClassNameW(dlg, className, 16);
    EXPECT_EQ(std::u16string(className), u"#32770");
    // wParam names the first tab stop, which is the item added first.
    EXPECT_EQ(g_initFocus, first);
    EXPECT_EQ(GetFocus(), first); // WM_INITDIALOG answered TRUE
    EXPECT_TRUE(IsWindowVisible(dlg));
    RECT r;
    GetWindowRect(second, &r);
    POINT tl{r.left, r.top};
    // GetWindowRect answers in screen coordinates, while template positions count from the
    // dialog's client corner. In pixels, 4 * 5 / 4 is 5, 24 * 11 / 8 is 33 and the width 40 * 5 /
    // 4 is 50.
    ScreenToClient(dlg, &tl);
    EXPECT_EQ(tl.x, 5);  // 4 units
    EXPECT_EQ(tl.y, 33); // 24 units
    EXPECT_EQ(r.right - r.left, 50);
    // Each control got the dialog's font.
    const WPARAM font = (WPARAM)SendMessageW(dlg, WM_GETFONT, 0, 0);
    int fontsSet = 0;
    for (const Logged& l : Log())
        if (l.msg == WM_SETFONT && (l.hwnd == first || l.hwnd == second) && l.wParam == font)
            ++fontsSet;
    EXPECT_EQ(fontsSet, 2);
    WCHAR text[16];
    // The count leaves out the terminating null: "second" has 6 characters.
    EXPECT_EQ(GetDlgItemTextW(dlg, 102, text, 16), 6u);

    // A handled message answers DWLP_MSGRESULT.
    EXPECT_EQ(SendMessageW(dlg, WM_USER + 5, 0, 0), 1234);
    // Enter and Escape through the dialog manager, WM_CLOSE as IDCANCEL.
    auto key = [&](WORD vk) {
        // Press and release are both queued, then the queue is drained. Only what IsDialogMessageW
        // declines is dispatched, or a key would be handled twice.
        xeport::InputKey(vk, false);
        xeport::InputKey(vk, true);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageW(dlg, &m)) DispatchMessageW(&m);
    };
    // No default id has been set yet, so Enter reports IDOK even though no control has that id.
    key(VK_RETURN);
    key(VK_ESCAPE);
    SendMessageW(dlg, DM_SETDEFID, 102, 0);
    EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(102, DC_HASDEFID));
    key(VK_RETURN);
    SendMessageW(dlg, WM_CLOSE, 0, 0);
    // One command each, in order: Enter, Escape, Enter with 102 as the default, and WM_CLOSE.
    ASSERT_EQ(g_dlgLog.size(), 4u);
    EXPECT_EQ(LOWORD(g_dlgLog[0].second), IDOK);
    EXPECT_EQ(LOWORD(g_dlgLog[1].second), IDCANCEL);
    EXPECT_EQ(LOWORD(g_dlgLog[2].second), 102);
    EXPECT_EQ(LOWORD(g_dlgLog[3].second), IDCANCEL);

    // Focus comes back to the control that had it.
    SetFocus(second);
    HWND other = MakeTop();
    SetActiveWindow(other);
    SetActiveWindow(dlg);
    EXPECT_EQ(GetFocus(), second);

    // A modeless dialog that ends is hidden, not destroyed.
    EXPECT_TRUE(EndDialog(dlg, IDOK));
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_FALSE(IsWindowVisible(dlg));
    DestroyWindow(dlg);
    // With the window gone there is no font to convert by, so the call fails.
    EXPECT_FALSE(MapDialogRect(dlg, &r));
}

TEST_F(DialogTest, WithoutAFontTheSystemUnitsApply) {
    xeport::DialogTemplateBuilder b(WS_POPUP, 0, 0, 0, 40, 16);
    HWND dlg = CreateDialogIndirectParamW(nullptr, b.Get(), nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    const LONG units = GetDialogBaseUnits();
    RECT rc;
    GetClientRect(dlg, &rc);
    // Adding half the divisor rounds to the nearest pixel. A base width of 8 would give (320 + 2)
    // / 4 = 80.
    EXPECT_EQ(rc.right, (40 * LOWORD(units) + 2) / 4);
    EXPECT_EQ(rc.bottom, (16 * HIWORD(units) + 4) / 8);
    // The template's class may name one that does not exist: no dialog.
    xeport::DialogTemplateBuilder bad(WS_POPUP, 0, 0, 0, 40, 16);
    bad.AddItem(WS_VISIBLE, 0, 0, 0, 10, 10, 1, u"NoSuchClass");
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, bad.Get(), nullptr, nullptr, 0), nullptr);
    // DS_NOFAILCREATE keeps the dialog even though the same item cannot be created.
    xeport::DialogTemplateBuilder lenient(WS_POPUP | DS_NOFAILCREATE, 0, 0, 0, 40, 16);
    lenient.AddItem(WS_VISIBLE, 0, 0, 0, 10, 10, 1, u"NoSuchClass");
    EXPECT_NE(CreateDialogIndirectParamW(nullptr, lenient.Get(), nullptr, nullptr, 0), nullptr);
}
