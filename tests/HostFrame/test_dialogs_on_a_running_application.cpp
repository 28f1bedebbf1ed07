// The platform dialog and the About box with the real form and application
// controls on an application served over loopback: a pop-up form placed and shown
// once its form has loaded, data from another program reaching the form's script,
// the close command of a dialog whose form may not be closed from the system menu,
// and the About box's settings from the start document.
#include <xeport/clock.h>
#include <xeport/dialog.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>
#include <xeport/menu.h>
#include <xeport/msgbox.h>
#include <xeport/olectl.h>
#include <xeport/registry.h>
#include <xeport/userframe.h>
#include <xeport/wingdi.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeHostFrame/MainFrame.h"
#include "window_only_frame.h"
#include "XeHostFrame/XeHostWindows.h"
#include "form_events.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "xe_class_registry.h"
#include "xe_main_road.h"
#include "xe_peer.h"
#include "served_application.h"

namespace fs = std::filesystem;

namespace {

const std::string kStart = ServedStartDocument(
    R"(AboutScroll="1" AboutString="Orders|https://example.com/orders|8&#10;Plain line" Version="" AboutImage="logo1")");


const char kPopup[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Form Id="f" Title="Pop" Width="240" Height="120" OnCopyData="f_OnCopyData">
  </Form>
  <Script><![CDATA[
function f_OnCopyData(obj, text, count) { f.Title = text + count; }
]]></Script>
</Window>
)";

void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

std::u16string WindowText(HWND hwnd) {
    WCHAR text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// The About box with a picture of its own standing in for the application's
// images, a blue square in a two-pixel teal frame; it notes what it is asked for.
class LogoAbout : public CAboutDlg {
public:
    LogoAbout() {
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, 20, 20);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 20, 20}, inner{2, 2, 18, 18};
        HBRUSH teal = CreateSolidBrush(0x808000), blue = CreateSolidBrush(RGB(0, 0, 200));
        FillRect(dc, &all, teal);
        FillRect(dc, &inner, blue);
        DeleteObject(teal);
        DeleteObject(blue);
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        PICTDESC desc{sizeof desc, PICTYPE_BITMAP};
        desc.bmp.hbitmap = bitmap;
        OleCreatePictureIndirect(&desc, IID_IPictureDisp, FALSE, (void**)&picture);
    }
    ~LogoAbout() override {
        if (picture) picture->Release();
        DeleteObject(bitmap);
    }
    CXePictureDriver TakePicture(const WCHAR* imageId) override {
        taken.push_back(imageId);
        picture->AddRef();
        return CXePictureDriver(picture, TRUE);
    }
    void GivePictureBack(LPDISPATCH given) override {
        ++givenBack;
        wentBeforeGivenBack = given == picture && !IsWindowVisible();
    }
    HBITMAP bitmap = nullptr;
    LPDISPATCH picture = nullptr;
    std::vector<std::u16string> taken;
    int givenBack = 0;
    bool wentBeforeGivenBack = false;
};

// A dialog that notes the checks of each popup it opens and closes it at once.
class MenuWatchingDialog : public Xe_PlatformDialog {
public:
    using Xe_PlatformDialog::Xe_PlatformDialog;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INITMENUPOPUP) {
            const HMENU menu = (HMENU)wParam;
            ++popups;
            onTop = (GetMenuState(menu, 32783, MF_BYCOMMAND) & MF_CHECKED) != 0;
            noWarning = (GetMenuState(menu, 32780, MF_BYCOMMAND) & MF_CHECKED) != 0;
            reload = GetMenuState(menu, 32778, MF_BYCOMMAND) != (UINT)-1;
        }
        if (message == WM_ENTERIDLE) EndMenu();
        return Xe_PlatformDialog::WindowProc(message, wParam, lParam);
    }
    int popups = 0;
    bool onTop = false, noWarning = false, reload = false;
};

struct DialogsOnARunningApplication : testing::Test {
    void SetUp() override {
        served.Start({{"start.xml", kStart}, {"pop.xml", kPopup}});
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                   nullptr));
        ASSERT_TRUE(frame.m_appControl.CreateControl(CLSID_KestrovaP, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, &frame,
                                                     1001));
        const std::u16string start = served.StartUrl();
        frame.m_strStartXML = start.c_str();
        frame.m_strCmdStartXML = start.c_str();
        frame.m_strComponentPath = xeport::Utf8ToUtf16(served.env.ComponentFolder()).c_str();
        frame.m_pPlatform = frame.m_appControl.GetPlatformOleControl();
    }
    void TearDown() override {
        IUnknown* owner = frame.m_pPlatform;
        frame.m_pPlatform = nullptr;
        served.Stop(owner, [&] {
            for (HWND h : made)
                if (IsWindow(h)) DestroyWindow(h);
            pump.RunFor(50);
            frame.m_appControl.DestroyWindow();
            frame.DestroyWindow();
        });
    }
    // A modeless dialog from the frame, its form running once it is shown.
    Xe_PlatformDialog* Open(const char16_t* url, const char16_t* options,
                            const std::function<void(Xe_PlatformDialog&)>& setup = {},
                            Xe_PlatformDialog* dialog = nullptr) {
        if (!dialog) dialog = new Xe_PlatformDialog(&frame);
        dialog->m_pFrame = &frame;
        dialog->m_bModal = 0;
        dialog->m_strURL = url;
        dialog->ParseOptions(options);
        if (setup) setup(*dialog);
        EXPECT_TRUE(dialog->Create(133, &frame));
        made.push_back(dialog->m_hWnd);
        return dialog;
    }

    ServedApplication served;
    xemainroad::Road& pump = served.pump;
    // A frame deletes itself when its window goes.
    WindowOnlyFrame& frame = *new WindowOnlyFrame;
    std::vector<HWND> made;
};

} // namespace

TEST_F(DialogsOnARunningApplication, APopupIsShownCentredOnItsOpenerOnceItsFormLoadedAndTakesDataFromOtherPrograms) {
    Xe_PlatformDialog* dialog = Open(u"app::pop.xml", u"title=false,resize=true");
    ASSERT_TRUE(dialog->m_formControl.m_hWnd);
    EXPECT_FALSE(dialog->IsWindowVisible());
    // Without a width it is not placed until its form gives its size.
    int dx = 0, dy = 0;
    dialog->GetFrameAdjust(dx, dy);
    RECT made;
    dialog->GetWindowRect(&made);
    EXPECT_NE(made.right - made.left, 240 + dx);
    ASSERT_TRUE(pump.RunUntil([&] { return dialog->IsWindowVisible(); }, 10000));
    EXPECT_NE(dialog->GetStyle() & WS_CAPTION, (DWORD)WS_CAPTION);
    EXPECT_TRUE(dialog->GetStyle() & WS_THICKFRAME);
    // The form's size, with the sizing frame, centred on the frame.
    ASSERT_TRUE(pump.RunUntil([&] { return dialog->m_bCenterH == 0; }, 10000));
    RECT r, opener;
    dialog->GetWindowRect(&r);
    frame.GetWindowRect(&opener);
    EXPECT_EQ(r.right - r.left, 240 + dx);
    EXPECT_EQ(r.left, opener.left + (opener.right - opener.left - (r.right - r.left)) / 2);
    // Ten bytes from another program are five characters for the form's script.
    COPYDATASTRUCT data{7, 10, (void*)u"hello"};
    dialog->SendMessage(WM_COPYDATA, 0, (LPARAM)&data);
    EXPECT_EQ(WindowText(dialog->m_hWnd), u"hello5");
}

TEST_F(DialogsOnARunningApplication, AMessageOfTheDialogItselfPassesItsFormWithoutComingBackToIt) {
    Xe_PlatformDialog* dialog = Open(u"app::pop.xml", u"");
    ASSERT_TRUE(pump.RunUntil([&] { return dialog->IsWindowVisible(); }, 10000));
    // The form control walks the pre-translate chain up from the message's window,
    // which here lies above the form: the walk comes back through the dialog.
    MSG msg{dialog->m_hWnd, WM_TIMER, 7, 0, 0, {0, 0}};
    EXPECT_FALSE(dialog->PreTranslateMessage(&msg));
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F9;
    EXPECT_FALSE(dialog->PreTranslateMessage(&msg));
}

TEST_F(DialogsOnARunningApplication, WithoutItsCloseFlagTheCloseCommandIsGrayedYetClosesWhenTheFormAgrees) {
    Xe_PlatformDialog* dialog = Open(u"app::pop.xml", u"", [](Xe_PlatformDialog& d) { d.m_bCloseFlag = 0; });
    ASSERT_TRUE(pump.RunUntil([&] { return dialog->IsWindowVisible(); }, 10000));
    HMENU system = GetSystemMenu(dialog->m_hWnd, FALSE);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    const HWND h = dialog->m_hWnd;
    dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    pump.RunFor(20);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(DialogsOnARunningApplication, TheAboutBoxReadsItsLinesScrollingAndVersionFromTheStartDocument) {
    // The application runs once a form of it has loaded.
    Xe_PlatformDialog* dialog = Open(u"app::pop.xml", u"");
    ASSERT_TRUE(pump.RunUntil([&] { return dialog->IsWindowVisible(); }, 10000));
    LogoAbout about;
    about.m_pFrame = &frame;
    int seen = 0;
    struct Watch {
        static void Seen(void* self, HWND hwnd) {
            auto* s = static_cast<std::pair<LogoAbout*, int*>*>(self);
            ++*s->second;
            LogoAbout& a = *s->first;
            // Nothing is handed back while the dialog shows the picture.
            EXPECT_EQ(a.givenBack, 0);
            EXPECT_EQ(a.m_lines.m_bNoScroll, 0);
            ASSERT_EQ(a.m_lines.GetLineCount(), 2);
            EXPECT_EQ(a.m_lines.GetLine(0).m_strLink, Xe_WString(u"https://example.com/orders"));
            EXPECT_EQ(a.m_lines.GetLine(0).m_nIndent, 8);
            EXPECT_EQ(a.m_lines.GetLine(1).m_strText, Xe_WString(u"Plain line"));
            EXPECT_EQ(WindowText(a.m_version.m_hWnd), u"Ver ");
            // The application's picture is the logo, at (15, 35) with its teal left
            // out, and it still paints once the dialog is open.
            EXPECT_EQ(a.m_bOwnLogo, 0);
            EXPECT_NE(a.m_hLogo, nullptr);
            EXPECT_NE(a.m_picture.m_lpDispatch, nullptr);
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            HDC dc = GetDC(hwnd);
            EXPECT_EQ(GetPixel(dc, 15 + 10, 35 + 10), RGB(0, 0, 200));
            EXPECT_EQ(GetPixel(dc, 15, 35), GetPixel(dc, 14, 34));
            ReleaseDC(hwnd, dc);
            EndDialog(hwnd, IDOK);
        }
    };
    std::pair<LogoAbout*, int*> context{&about, &seen};
    void* before = nullptr;
    auto previous = xeport::SetDialogBoxService(&Watch::Seen, &context, &before);
    EXPECT_EQ(about.DoModal(), IDOK);
    xeport::SetDialogBoxService(previous, before);
    EXPECT_EQ(seen, 1);
    // The picture went back once, with the dialog, and the bitmap is the picture's,
    // never deleted by the dialog.
    EXPECT_EQ(about.m_picture.m_lpDispatch, nullptr);
    EXPECT_EQ(about.taken, std::vector<std::u16string>{u"logo1"});
    EXPECT_EQ(about.givenBack, 1);
    EXPECT_TRUE(about.wentBeforeGivenBack);
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(about.bitmap, sizeof bm, &bm), (int)sizeof bm);
}

TEST_F(DialogsOnARunningApplication, AStatusBarTakesItsRowUnderTheFormAndShowsTheFormsWork) {
    Xe_PlatformDialog* dialog = Open(u"app::pop.xml", u"status=true");
    ASSERT_TRUE(pump.RunUntil([&] { return dialog->IsWindowVisible(); }, 10000));
    ASSERT_TRUE(dialog->m_statusBar.m_hWnd);
    RECT client, form;
    dialog->GetClientRect(&client);
    dialog->m_formControl.GetClientRect(&form);
    EXPECT_EQ(form.bottom, client.bottom - 19);
    // Work starting shows the progress in the status bar's second pane; its steps
    // come further apart each time.
    FormEvent().None().Int(1).Fire(*dialog, 14);
    EXPECT_EQ(dialog->m_nBusy, 1);
    ASSERT_TRUE(dialog->m_progress.m_hWnd);
    const int before = dialog->m_progress.GetPos();
    ASSERT_TRUE(pump.RunUntil([&] { return dialog->m_progress.GetPos() != before; }, 5000));
    FormEvent().None().Int(0).Fire(*dialog, 14);
    EXPECT_EQ(dialog->m_nBusy, 0);
    EXPECT_EQ(dialog->m_progress.GetPos(), 100);
}

TEST_F(DialogsOnARunningApplication, OutsideRealModeTheRightButtonShowsTheDeviceMenuWithItsChecks) {
    auto* dialog = new MenuWatchingDialog(&frame);
    Open(u"app::pop.xml", u"", {}, dialog);
    ASSERT_TRUE(pump.RunUntil([&] { return dialog->IsWindowVisible(); }, 10000));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings",
                              0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    RegSetValueExW(key, u"DisableWarning", 0, REG_DWORD, (const BYTE*)&one, sizeof one);
    RegCloseKey(key);
    frame.m_bAlwaysOnTop = 1;
    // The form control put the program in real mode: no menu there.
    FormEvent().None().Int(0).Int(5).Int(5).Fire(*dialog, 27);
    EXPECT_EQ(dialog->popups, 0);
    const int before = SetRealMode(0);
    FormEvent().None().Int(0).Int(5).Int(5).Fire(*dialog, 27);
    SetRealMode(before);
    EXPECT_EQ(dialog->popups, 1);
    EXPECT_TRUE(dialog->onTop);
    EXPECT_TRUE(dialog->noWarning);
    EXPECT_TRUE(dialog->reload);
    // The frame's own setting is read, never changed.
    EXPECT_EQ(frame.m_bNoWarning, 0);
}
