// The platform dialog without a form control of its own (none is registered in
// this process): its window options, frame sizes and placement, the form's events
// as the control would raise them, closing, a nested modal dialog whose opener goes
// meanwhile, and the start image.
#include <xeport/dialog.h>
#include <xeport/menu.h>
#include <xeport/msgbox.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>
#include <xeport/wingdi.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeHostFrame/MainFrame.h"
#include "window_only_frame.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeHostFrame/XeHostWindows.h"
#include "form_events.h"
#include "view_children.h"

namespace {

// A dialog gets this message for its own closing, and its opener gets it with wParam -2 when the
// end is passed on.
constexpr UINT kCloseRequest = 0x407;
// Tells the opener that a dialog went; lParam is that dialog's window handle, good for comparing
// but no longer a window.
constexpr UINT kDialogGone = 0x464;

void Pump() {
    // Runs until the queue is empty, so requests that a dialog posted to itself take effect here.
    // A test can look at the state before and after that point.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// An opener's window that writes down the dialog messages it gets.
class Opener : public CWnd {
public:
    struct Got {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Got> got;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The message is written down and still passed to the base class, so recording does not
        // change how the opener behaves.
        if (message == kCloseRequest || message == kDialogGone) got.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

std::u16string WindowText(HWND hwnd) {
    WCHAR text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

struct PlatformDialog : testing::Test {
    void SetUp() override {
        // The numbers matter to the centring tests: the opener covers 400 by 300 from 100, 100.
        ASSERT_TRUE(opener.CreateEx(0, nullptr, u"opener", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
    }
    void TearDown() override {
        // Many dialogs have closed and deleted themselves by now, so each handle is checked first.
        // The queue is emptied once while the opener still exists and again after it went, so that
        // nothing is left over for the next test.
        for (HWND h : made)
            if (IsWindow(h)) DestroyWindow(h);
        Pump();
        opener.DestroyWindow();
        Pump();
    }
    // A modeless dialog from the opener with the options; it deletes itself. Its
    // own request to close for the missing control is dropped unless asked for.
    Xe_PlatformDialog* Open(const char16_t* options, int width = -1, int height = -1, bool keep = true,
                            const std::function<void(Xe_PlatformDialog&)>& setup = {}) {
        auto* dialog = new Xe_PlatformDialog(&opener);
        dialog->m_bModal = 0;
        // The order counts: size arguments come first, then the option text, which can overwrite
        // them, then the test's own setup, which has the last word. All of it precedes Create,
        // which reads these fields.
        dialog->m_nWidth = width;
        dialog->m_nHeight = height;
        dialog->ParseOptions(options);
        if (setup) setup(*dialog);
        // A dialog in start mode is created without a parent window; any other gets the opener.
        EXPECT_TRUE(dialog->Create(133, dialog->m_bStartMode ? nullptr : &opener));
        made.push_back(dialog->m_hWnd);
        MSG m;
        // The empty loop body is intended: just the close requests addressed to this dialog are
        // taken off the queue and dropped. With keep false the request stays, and the next Pump
        // ends the dialog.
        if (keep)
            while (PeekMessageW(&m, dialog->m_hWnd, kCloseRequest, kCloseRequest, PM_REMOVE)) {
            }
        return dialog;
    }
    // Handles rather than pointers, because a modeless dialog deletes itself with its window and a
    // stored pointer would dangle.
    std::vector<HWND> made;
    xeport::MessageBoxScript boxes;
    Opener opener;
};

} // namespace

TEST(PlatformDialogOptions, EachOptionSetsItsFieldAndOneItemIsAlsoAListOfPairs) {
    struct Case {
        const char16_t* text;
        // A pointer to member lets one row name the field it checks. An option text that sets two
        // fields therefore appears in two rows.
        int Xe_PlatformDialog::*field;
        int expected;
    };
    using D = Xe_PlatformDialog;
    // The rows cover commas and blanks as separators, blanks around the equals sign, and names and
    // values in any case. Values are not read alike for every option: yes gives 1 for statusbar
    // but 0 for taskbar, where True gives 1.
    const Case cases[] = {
        {u"title=false,resize=true", &D::m_bTitle, 0},
        {u"title=false,resize=true", &D::m_bResize, 1},
        {u"title=false status=true", &D::m_bTitle, 0},
        {u"title=false status=true", &D::m_bStatusBar, 1},
        {u" TitleBar = 0 , statusbar=yes ", &D::m_bTitle, 0},
        {u" TitleBar = 0 , statusbar=yes ", &D::m_bStatusBar, 1},
        {u"closeflag=FALSE", &D::m_bCloseFlag, 0},
        {u"border=0,autosize=0", &D::m_bBorder, 0},
        {u"border=0,autosize=0", &D::m_bAutoSize, 0},
        {u"session=false,scroll=1", &D::m_bSession, 0},
        {u"session=false,scroll=1", &D::m_bScroll, 1},
        {u"winlevel=2", &D::m_nWinLevel, 2},
        {u"winlevel=-2", &D::m_nWinLevel, -2},
        {u"width=120,height=80", &D::m_nWidth, 120},
        {u"width=120,height=80", &D::m_nHeight, 80},
        {u"taskbar=yes", &D::m_bTaskbar, 0},
        {u"taskbar=True", &D::m_bTaskbar, 1},
        {u"nomove=1,restore=0", &D::m_bNoMove, 1},
        {u"nomove=1,restore=0", &D::m_bRestore, 0},
        // Names the dialog does not know, and items without a value, change nothing.
        {u"openstyle=Fixed,instance=Single,overlapped=1,title", &D::m_bTitle, 1},
        {u"=0,foo=0", &D::m_bBorder, 1},
        // "false" alone is for the opener's close flag only.
        {u"false", &D::m_bCloseFlag, 1},
        {u"false", &D::m_bTitle, 1},
    };
    for (const Case& c : cases) {
        // Each row gets a new dialog, so a field that the text does not mention is seen at its
        // default. ParseOptions returns 1 even when nothing in the text was recognised.
        Xe_PlatformDialog dialog;
        EXPECT_EQ(dialog.ParseOptions(c.text), 1);
        EXPECT_EQ(dialog.*c.field, c.expected) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
    Xe_PlatformDialog dialog;
    // Quotes keep the comma inside the value; without them it would end the item. The quotes
    // themselves are not stored.
    dialog.ParseOptions(u"startxml=\"http://h/a,b.xml\"");
    EXPECT_EQ(dialog.m_strStartXMLOption, Xe_WString(u"http://h/a,b.xml"));
}

TEST(PlatformDialogOptions, TheFrameAddsCaptionBordersAndTheStatusBarToAFormsSize) {
    const int cap = GetSystemMetrics(SM_CYCAPTION);
    const int dlgX = GetSystemMetrics(SM_CXDLGFRAME), dlgY = GetSystemMetrics(SM_CYDLGFRAME);
    const int sizeX = GetSystemMetrics(SM_CXSIZEFRAME), sizeY = GetSystemMetrics(SM_CYSIZEFRAME);
    const int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
    struct Case {
        int title, border, resize, status;
        int dx, dy;
    };
    // The caption height counts when title and border are both set; with either one off it is left
    // out. A resizable dialog uses the sizing frame instead of the dialog frame, and without title
    // and border each side is one border thinner. The status bar adds 19 to the height whatever
    // else is set.
    const Case cases[] = {
        {1, 1, 0, 0, 2 * dlgX, cap + 2 * dlgY},
        {1, 0, 0, 0, 2 * dlgX, 2 * dlgY},
        {1, 1, 1, 0, 2 * sizeX, cap + 2 * sizeY},
        {0, 1, 0, 0, 2 * dlgX, 2 * dlgY},
        {0, 0, 1, 0, 2 * (sizeX - bx), 2 * (sizeY - by)},
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 1, 0, 19},
        {1, 1, 0, 1, 2 * dlgX, cap + 2 * dlgY + 19},
    };
    for (const Case& c : cases) {
        Xe_PlatformDialog dialog;
        dialog.m_bTitle = c.title;
        dialog.m_bBorder = c.border;
        dialog.m_bResize = c.resize;
        dialog.m_bStatusBar = c.status;
        // Starting at -1 shows that both values are really written, even in the row where they are
        // expected to be 0.
        int dx = -1, dy = -1;
        dialog.GetFrameAdjust(dx, dy);
        EXPECT_EQ(dx, c.dx) << c.title << c.border << c.resize << c.status;
        EXPECT_EQ(dy, c.dy) << c.title << c.border << c.resize << c.status;
    }
}

TEST_F(PlatformDialog, StylesFollowTheOptionsAndAMissingFormControlIsReported) {
    // The close request is kept here, unlike in most tests, since the closing it causes is part of
    // what is checked.
    Xe_PlatformDialog* bare = Open(u"title=false,resize=true", -1, -1, false);
    const DWORD style = bare->GetStyle();
    // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so one of them can be set
    // without a caption. The masked style has to be compared with the whole constant.
    EXPECT_NE(style & WS_CAPTION, (DWORD)WS_CAPTION);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    Xe_PlatformDialog* fixed = Open(u"", -1, -1, false);
    EXPECT_EQ(fixed->GetStyle() & WS_CAPTION, (DWORD)WS_CAPTION);
    EXPECT_FALSE(fixed->GetStyle() & WS_THICKFRAME);
    EXPECT_TRUE(fixed->GetExStyle() & WS_EX_DLGMODALFRAME);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.At(0).text, u"Fail to Create Kestrova Control!\n please Register KestrovaX330U.ocx");
    // Without its control each closes itself and asks the program to end, through
    // its opener; each tells the opener that it went.
    const HWND a = bare->m_hWnd, b = fixed->m_hWnd;
    Pump();
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    int closes = 0, gone = 0;
    // Other messages may be in the list as well, so the loop counts the ones that belong to these
    // two dialogs: wParam -2 for the request to end, and their own handles for the notice that
    // they went.
    for (const auto& g : opener.got) {
        if (g.message == kCloseRequest && g.wParam == (WPARAM)-2) ++closes;
        if (g.message == kDialogGone && ((HWND)g.lParam == a || (HWND)g.lParam == b)) ++gone;
    }
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(gone, 2);
}

TEST_F(PlatformDialog, CentredOnTheOpenerInsideItUntilItsOwnFormHasLoaded) {
    // Without title and border the frame adds nothing, so the form's size is the window's size and
    // the expected positions follow from it directly.
    Xe_PlatformDialog* dialog = Open(u"title=false,border=false", -1, -1);
    dialog->m_strURL = u"app::pop.xml";
    dialog->m_bCenterH = dialog->m_bCenterV = 1;
    // Event 1 reports the form's size. A form of 200 by 100 in an opener of 400 by 300 at 100, 100
    // is placed at 200, 200.
    FormEvent().None().Int(200).Int(100).Ref(VT_BOOL, nullptr).Fire(*dialog, 1);
    EXPECT_EQ(WindowRect(dialog->m_hWnd).left, 100 + (400 - 200) / 2);
    EXPECT_EQ(WindowRect(dialog->m_hWnd).top, 100 + (300 - 100) / 2);
    EXPECT_EQ(dialog->m_nWidth, 200);
    // Larger than its opener: kept at the opener's left and top.
    FormEvent().None().Int(600).Int(500).Ref(VT_BOOL, nullptr).Fire(*dialog, 1);
    // Plain centring would give 100 + (400 - 600) / 2 = 0, which is left of the opener, so the
    // position is held at 100.
    EXPECT_EQ(WindowRect(dialog->m_hWnd).left, 100);
    EXPECT_EQ(WindowRect(dialog->m_hWnd).top, 100);
    // Another document's load leaves the centring on; its own (case counts) ends it,
    // and the place stays for later sizes.
    FormEvent().None().Text(u"PellForm").Text(u"APP::POP.XML").Text(u"").Fire(*dialog, 19);
    EXPECT_EQ(dialog->m_bCenterH, 1);
    FormEvent().None().Int(200).Int(100).Ref(VT_BOOL, nullptr).Fire(*dialog, 1);
    const RECT centred = WindowRect(dialog->m_hWnd);
    FormEvent().None().Text(u"PellForm").Text(u"app::pop.xml").Text(u"").Fire(*dialog, 19);
    EXPECT_EQ(dialog->m_bCenterH, 0);
    EXPECT_EQ(dialog->m_bCenterV, 0);
    // Still centred, a window of 100 by 50 would move to 250, 225. It keeps 200, 200 and just its
    // size changes.
    FormEvent().None().Int(100).Int(50).Ref(VT_BOOL, nullptr).Fire(*dialog, 1);
    const RECT later = WindowRect(dialog->m_hWnd);
    EXPECT_EQ(later.left, centred.left);
    EXPECT_EQ(later.top, centred.top);
    EXPECT_EQ(later.right - later.left, 100);
}

TEST_F(PlatformDialog, PositionsAndTitlesThroughTheFormsEvents) {
    Xe_PlatformDialog* dialog = Open(u"title=false,border=false");
    // Event 36 takes left, top, width and height, not two corners: a top of 20 and a height of 200
    // give a bottom of 220.
    FormEvent().Int(10).Int(20).Int(300).Int(200).Fire(*dialog, 36);
    EXPECT_EQ(WindowRect(dialog->m_hWnd).left, 10);
    EXPECT_EQ(WindowRect(dialog->m_hWnd).bottom, 220);
    struct Get {
        const char16_t* name;
        LONG value;
    };
    // Names match in any case, and Right and Bottom are computed from position and size. Middle is
    // unknown, so the variable keeps the -7 it started with.
    for (const Get& g : {Get{u"left", 10}, Get{u"TOP", 20}, Get{u"Width", 300}, Get{u"Height", 200},
                         Get{u"Right", 310}, Get{u"Bottom", 220}, Get{u"Middle", -7}}) {
        LONG value = -7;
        FormEvent().Text(g.name).Ref(VT_I4, &value).Fire(*dialog, 34);
        EXPECT_EQ(value, g.value);
    }
    // Setting Left moves the window and keeps its width of 300, so the right edge becomes 350.
    // Setting the height keeps the top at 20, so the bottom becomes 110.
    FormEvent().Text(u"Left").Int(50).Fire(*dialog, 35);
    EXPECT_EQ(WindowRect(dialog->m_hWnd).left, 50);
    EXPECT_EQ(WindowRect(dialog->m_hWnd).right, 350);
    FormEvent().Text(u"height").Int(90).Fire(*dialog, 35);
    EXPECT_EQ(WindowRect(dialog->m_hWnd).bottom, 110);

    // An empty title does not blank the caption; the default title is shown instead.
    FormEvent().None().Text(u"").Fire(*dialog, 3);
    EXPECT_EQ(WindowText(dialog->m_hWnd), u"KestrovaU");
    FormEvent().Text(u"Orders").Fire(*dialog, 39);
    EXPECT_EQ(WindowText(dialog->m_hWnd), u"Orders");
    BSTR title = nullptr;
    FormEvent().Ref(VT_BSTR, &title).Fire(*dialog, 38);
    EXPECT_EQ(std::u16string(title ? title : u""), u"Orders");
    // The string returned through the event belongs to the caller, who has to free it.
    SysFreeString(title);
    LONG host = 0;
    // The event returns the window handle as a 32-bit LONG, so it is widened through INT_PTR
    // before the comparison with a real handle.
    FormEvent().Ref(VT_I4, &host).Fire(*dialog, 16);
    EXPECT_EQ((HWND)(INT_PTR)host, dialog->m_hWnd);
    FormEvent().Text(u"ShowWindow").Text(u"hide").Fire(*dialog, 40);
    EXPECT_FALSE(dialog->IsWindowVisible());
    FormEvent().Text(u"ShowWindow").Text(u"Show").Fire(*dialog, 40);
    EXPECT_TRUE(dialog->IsWindowVisible());
}

TEST_F(PlatformDialog, ACloseFlagOfZeroIgnoresCloseOnAFrameDialogAndOnlyGraysItElsewhere) {
    Xe_PlatformDialog* frameDialog = Open(u"", -1, -1, true, [](Xe_PlatformDialog& d) {
        d.m_bCloseFlag = 0;
        d.m_bFrameDialog = 1;
    });
    // SendMessage returns after the command was handled, so the window can be checked at once,
    // without Pump.
    frameDialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(frameDialog->m_hWnd));

    // The same close flag of 0, but without m_bFrameDialog: here the close command still works,
    // and it is m_bExitRequested that holds it back until it is cleared.
    Xe_PlatformDialog* child = Open(u"false", -1, -1, true, [](Xe_PlatformDialog& d) { d.m_bCloseFlag = 0; });
    // An exit asked by the form holds the close command back too.
    child->m_bExitRequested = 1;
    child->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(child->m_hWnd));
    child->m_bExitRequested = 0;
    // The handle is copied because closing deletes the dialog object, and child must not be used
    // after that.
    const HWND h = child->m_hWnd;
    child->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(PlatformDialog, ExitFromTheFormEndsAModelessDialogAndPassesTheEndOn) {
    Xe_PlatformDialog* dialog = Open(u"");
    // Open already dropped the request for the missing control, so the dialog outlives this Pump.
    // Whatever ends it later is due to the exit event.
    Pump();
    ASSERT_TRUE(IsWindow(dialog->m_hWnd));
    const HWND h = dialog->m_hWnd;
    // Event 30 sets the flag and leaves the closing to a posted message, so the dialog object may
    // still be read until the next Pump.
    FormEvent().Fire(*dialog, 30);
    EXPECT_EQ(dialog->m_bExitRequested, 1);
    Pump();
    EXPECT_FALSE(IsWindow(h));
    bool passed = false;
    for (const auto& g : opener.got) passed = passed || (g.message == kCloseRequest && g.wParam == (WPARAM)-2);
    EXPECT_TRUE(passed);
}

namespace {

// Ends each modal dialog it sees, after running what the test asks for first.
struct Nested {
    static void Seen(void* self, HWND dialog) {
        auto* me = static_cast<Nested*>(self);
        // The opener is destroyed while the nested dialog is still running, which is the situation
        // under test. IsWindow keeps a second call from destroying it again.
        if (me->destroyOpener && IsWindow(me->destroyOpener)) DestroyWindow(me->destroyOpener);
        // A modal dialog blocks its caller until it ends, so without this call the test would not
        // continue.
        EndDialog(dialog, me->result);
    }
    HWND destroyOpener = nullptr;
    int result = IDOK;
};

} // namespace

TEST_F(PlatformDialog, ANestedDialogLeavesItsOpenerAloneWhenTheOpenerWentMeanwhile) {
    Nested nested;
    void* before = nullptr;
    // The service is global to the process. The former function and its context are kept and put
    // back at the end, so later tests do not call into a dead Nested.
    auto previous = xeport::SetDialogBoxService(&Nested::Seen, &nested, &before);
    // The opener survives: the result variable gets the nested form's value.
    Xe_PlatformDialog* dialog = Open(u"");
    VARIANT result;
    VariantInit(&result);
    // The integer 99 is a marker: if event 7 writes a result, the type no longer is VT_I4, and if
    // it writes nothing, both type and value remain.
    V_VT(&result) = VT_I4;
    V_I4(&result) = 99;
    BOOL handled = FALSE;
    FormEvent().None().Text(u"app::n.xml").Text(u"").Text(u"").Int(-1).Int(-1).Int(-1).Int(-1)
        .Ref(VT_VARIANT, &result).Ref(VT_BOOL, &handled).Fire(*dialog, 7);
    EXPECT_NE(V_VT(&result), VT_I4);
    // The event may have stored something that owns memory, so the variant is cleared before it is
    // filled again.
    VariantClear(&result);

    // The opener is destroyed (and deletes itself) while the nested dialog runs:
    // nothing is written for it afterwards.
    dialog = Open(u"");
    nested.destroyOpener = dialog->m_hWnd;
    V_VT(&result) = VT_I4;
    V_I4(&result) = 99;
    // The dialog object is deleted during this call. Nothing after it may use dialog, and the
    // checks look at the test's own variable alone.
    FormEvent().None().Text(u"app::n.xml").Text(u"").Text(u"").Int(-1).Int(-1).Int(-1).Int(-1)
        .Ref(VT_VARIANT, &result).Ref(VT_BOOL, &handled).Fire(*dialog, 7);
    EXPECT_EQ(V_VT(&result), VT_I4);
    EXPECT_EQ(V_I4(&result), 99);
    xeport::SetDialogBoxService(previous, before);
}

TEST(StartImage, TheProgramsBitmapOrAPictureFileCentredAndNothingForAMissingFile) {
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    Xe_StartImage own;
    // An empty name selects the program's built-in picture, 400 by 180, centred on the screen.
    EXPECT_TRUE(own.Load(u""));
    EXPECT_EQ(own.m_nWidth, 400);
    EXPECT_EQ(own.m_nHeight, 180);
    EXPECT_EQ(own.m_nOffsetX, (screenW - 400) / 2);
    EXPECT_EQ(own.m_nOffsetY, (screenH - 180) / 2);

    Xe_StartImage missing;
    // A failed load leaves size and offsets at 0 as well as the picture null, so no part of a
    // previous or default image shows through.
    EXPECT_FALSE(missing.Load(u"no-such-picture.bmp"));
    EXPECT_EQ(missing.m_pPicture, nullptr);
    EXPECT_EQ(missing.m_nWidth, 0);
    EXPECT_EQ(missing.m_nHeight, 0);
    EXPECT_EQ(missing.m_nOffsetX, 0);
    EXPECT_EQ(missing.m_nOffsetY, 0);

    // A 40 x 20 picture file, relative to the current folder.
    const std::filesystem::path folder = std::filesystem::path(getenv("XDG_RUNTIME_DIR")) / "start";
    std::filesystem::create_directories(folder);
    {
        // The inner block closes the stream, so the whole file is on disk before Load opens it.
        std::ofstream out(folder / "start.bmp", std::ios::binary);
        // Bitmap rows are padded to a multiple of four bytes. 40 pixels of three bytes make 120,
        // which needs no padding; another width might.
        const int w = 40, h = 20, row = w * 3;
        // The values are written in memory order, which matches the format on a little-endian
        // machine.
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "BM";
        // The file size: 14 bytes of file header and 40 of info header make 54, and 120 * 20 bytes
        // of pixels bring it to 2454.
        u32(54 + row * h);
        u32(0);
        u32(54);
        u32(40);
        u32(w);
        u32(h);
        u16(1);
        u16(24);
        u32(0);
        u32(row * h);
        // The resolution in pixels per metre, for each axis; 3780 is about 96 pixels per inch.
        u32(3780);
        u32(3780);
        u32(0);
        u32(0);
        for (int i = 0; i < row * h; ++i) out.put((char)0x40);
    }
    const std::filesystem::path before = std::filesystem::current_path();
    // The folder is changed for the one call that needs the relative name and restored before any
    // assertion can leave the test.
    std::filesystem::current_path(folder);
    Xe_StartImage file;
    EXPECT_TRUE(file.Load(u"start.bmp"));
    std::filesystem::current_path(before);
    ASSERT_NE(file.m_pPicture, nullptr);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // An inch has 2540 HIMETRIC units, and adding 1270 rounds to the nearest pixel. At 96 dpi, 40
    // pixels are about 1058 units, and (1058 * 96 + 1270) / 2540 gives 40 again.
    EXPECT_EQ(file.m_nWidth, (file.m_nHimetricWidth * dpi + 1270) / 2540);
    EXPECT_EQ(file.m_nWidth, 40 * dpi / 96);
    EXPECT_EQ(file.m_nOffsetX, (screenW - file.m_nWidth) / 2);
}

TEST_F(PlatformDialog, InStartModeTheFormsSizePlacesTheStartImageCentredOnTheScreen) {
    Xe_PlatformDialog* dialog = Open(u"", -1, -1, true, [](Xe_PlatformDialog& d) {
        d.m_bStartMode = 1;
        d.m_bTitle = 0;
        d.m_bSession = 0;
    });
    EXPECT_EQ(dialog->m_startImage.m_nWidth, 400);
    // The form reports 10 by 10, but in start mode the window takes the image's size and offsets,
    // and this event is also expected to leave it visible.
    FormEvent().None().Int(10).Int(10).Ref(VT_BOOL, nullptr).Fire(*dialog, 1);
    const RECT r = WindowRect(dialog->m_hWnd);
    EXPECT_EQ(r.left, dialog->m_startImage.m_nOffsetX);
    EXPECT_EQ(r.top, dialog->m_startImage.m_nOffsetY);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 180);
    EXPECT_TRUE(dialog->IsWindowVisible());
}

TEST_F(PlatformDialog, AFormOpensAModelessDialogThatTheOpenerListsUntilItGoesAndWhoseEndTravelsUp) {
    Xe_PlatformDialog* dialog = Open(u"");
    dialog->m_strStartXMLOption = u"http://h/start.xml";
    BOOL handled = FALSE;
    LONG formWindow = 77;
    // The arguments are the document, its arguments, the options, then left, top, width and
    // height, where -1 leaves a value open. The option text is the bare word false, which sets the
    // new dialog's close flag to 0.
    FormEvent().None().Text(u"app::child.xml").Text(u"a=1").Text(u"false").Int(-1).Int(-1).Int(120).Int(90)
        .Ref(VT_BOOL, &handled).Ref(VT_I4, &formWindow).Fire(*dialog, 6);
    EXPECT_TRUE(handled);
    ASSERT_EQ(dialog->m_dialogWindows.Count(), 1);
    const HWND child = (HWND)dialog->m_dialogWindows.Items(0);
    // FromHandlePermanent finds an existing object and does not make a temporary wrapper, so the
    // cast succeeds just when a real Xe_PlatformDialog owns the window.
    auto* opened = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(child));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->m_bModal, 0);
    EXPECT_EQ(opened->m_bCloseFlag, 0);
    EXPECT_EQ(opened->m_strURL, Xe_WString(u"app::child.xml"));
    EXPECT_EQ(opened->m_nWidth, 120);
    // The child is linked to the opener's form control and inherits its start document. Both
    // depend on the options not naming another start document, as the second half shows.
    EXPECT_EQ(opened->m_pOpener, &dialog->m_formControl);
    EXPECT_EQ(opened->m_strStartXMLOption, Xe_WString(u"http://h/start.xml"));
    EXPECT_EQ(GetParent(child) == dialog->m_hWnd || GetWindow(child, GW_OWNER) == dialog->m_hWnd, true);
    // No form control was made, so the handle stays as it was.
    EXPECT_EQ(formWindow, 77);
    // The child ends for want of its control: it leaves its opener's list, and the
    // end it asks for passes through the opener on to the opener's own opener.
    const HWND self = dialog->m_hWnd;
    // The child was not made through Open, so its close request is still queued. One Pump carries
    // the end from the child to this dialog and on to the opener.
    Pump();
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(self));
    bool passed = false;
    for (const auto& g : opener.got) passed = passed || (g.message == kCloseRequest && g.wParam == (WPARAM)-2);
    EXPECT_TRUE(passed);

    // A start document of its own leaves the new dialog without the opener's control.
    dialog = Open(u"");
    dialog->m_strStartXMLOption = u"http://h/start.xml";
    // Here the options name a different start document, so the link to the opener's control stays
    // null. They lack the word false, so the close flag keeps its default of 1.
    FormEvent().None().Text(u"app::child.xml").Text(u"").Text(u"startxml=http://other/start.xml").Int(-1).Int(-1)
        .Int(-1).Int(-1).Ref(VT_BOOL, &handled).Ref(VT_I4, &formWindow).Fire(*dialog, 6);
    ASSERT_EQ(dialog->m_dialogWindows.Count(), 1);
    opened = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent((HWND)dialog->m_dialogWindows.Items(0)));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->m_pOpener, nullptr);
    EXPECT_EQ(opened->m_bCloseFlag, 1);
}

TEST_F(PlatformDialog, TheFormsLogAndErrorsGoToTheTraceLogOutsideStartModeOnly) {
    CMainFrame* frame = new CMainFrame; // never a window: only its settings are read
    const std::string path = std::filesystem::path(std::u16string(Xe_GetUserApp())).string() +
                             "Pellmora/Kestrova330U/TraceLog_Kestrova.txt";
    // A log left from an earlier run could satisfy the searches below, so it is removed first.
    std::filesystem::remove(path);
    auto read = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    Xe_PlatformDialog* dialog = Open(u"", -1, -1, true, [&](Xe_PlatformDialog& d) { d.m_pFrame = frame; });
    FormEvent().None().Text(u"logged line").Fire(*dialog, 13);
    FormEvent().None().Int(0x83b01022).Text(u"no such component").Fire(*dialog, 25);
    // The mode is switched on after two events were logged, so the same dialog shows both
    // behaviours: the third event must leave no line.
    dialog->m_bStartMode = 1;
    FormEvent().None().Int(1).Text(u"while starting").Fire(*dialog, 25);
    const std::string log = read();
    // The closing bracket belongs to the prefix of a log line; searching with it shows that the
    // text follows the prefix directly.
    EXPECT_NE(log.find("]logged line"), std::string::npos);
    EXPECT_NE(log.find("]no such component"), std::string::npos);
    EXPECT_EQ(log.find("while starting"), std::string::npos);
    // The dialog lives on until TearDown, so its pointer to the frame is cleared before the frame
    // is deleted.
    dialog->m_pFrame = nullptr;
    delete frame;
}

namespace {

// A main frame that keeps the bars asked of it rather than making them (no form
// control is registered here), with a view of 600 x 400 for child windows.
class BarRequestFrame : public WindowOnlyFrame {
public:
    std::vector<XeDockBar*> requested; // the frame's own descriptions
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // The request arrives as message 0x410 with the bar's description in wParam. Returning
        // TRUE ends the handling here, so no bar window is made, and 4321 is an answer the test
        // can recognise.
        if (message == 0x410) {
            requested.push_back(reinterpret_cast<XeDockBar*>(wParam));
            if (result) *result = 4321;
            return TRUE;
        }
        return WindowOnlyFrame::OnWndMsg(message, wParam, lParam, result);
    }
};

struct DialogOnAFrame : PlatformDialog {
    void SetUp() override {
        PlatformDialog::SetUp();
        frame = new BarRequestFrame; // deletes itself with its window
        ASSERT_TRUE(frame->CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700,
                                    500, nullptr, nullptr));
        // The frame object goes with its window, so TearDown has to decide by this handle and must
        // not look through the frame pointer.
        frameWindow = frame->m_hWnd;
        view = new CKestrovaSView;
        ASSERT_TRUE(view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{10, 10, 610, 410}, frame,
                                 AFX_IDW_PANE_FIRST));
        frame->m_pView = view;
        dialog = Open(u"", -1, -1, true, [&](Xe_PlatformDialog& d) { d.m_pFrame = frame; });
    }
    void TearDown() override {
        // The dialog goes first, as it holds a pointer to the frame, then the frame with its view,
        // and the opener last in the base class. The null check covers a SetUp that stopped before
        // the dialog was made.
        if (dialog && IsWindow(dialog->m_hWnd)) dialog->DestroyWindow();
        Pump();
        if (IsWindow(frameWindow)) DestroyWindow(frameWindow);
        PlatformDialog::TearDown();
    }
    Xe_ChildDialog* AddChild(const RECT& r) {
        return AddViewChild(view, r, WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME);
    }
    RECT InView(CWnd* w) { return InViewOf(view, w->m_hWnd); }

    BarRequestFrame* frame = nullptr;
    HWND frameWindow = nullptr;
    CKestrovaSView* view = nullptr;
    Xe_PlatformDialog* dialog = nullptr;
};

} // namespace

TEST_F(DialogOnAFrame, TheFormsBarRequestsReachTheFrameWithTheirArgumentsInOrder) {
    VARIANT_BOOL handled = VARIANT_FALSE;
    LONG result = 0;
    // Event 45 passes id, document, left, top, width, height, side, index, sub-index and options.
    // The description stores edges, so 1, 2 with 200 by 80 becomes right 201 and bottom 82; text
    // and visible come from the option string.
    FormEvent()
        .None().Text(u"tools").Text(u"app::tools.xml").Int(1).Int(2).Int(200).Int(80).Text(u"Left")
        .Int(1).Int(0).Text(u"text=Tools visible=false").Ref(VT_BOOL, &handled).Ref(VT_I4, &result)
        .Fire(*dialog, 45);
    EXPECT_EQ(handled, VARIANT_TRUE);
    EXPECT_EQ(result, 4321) << "the frame's answer is the form's";
    ASSERT_EQ(frame->requested.size(), 1u);
    const XeDockBar& tools = *frame->requested[0];
    EXPECT_EQ(tools.m_strId, Xe_WString(u"tools"));
    EXPECT_EQ(tools.m_strInitURL, Xe_WString(u"app::tools.xml"));
    EXPECT_TRUE(tools.m_strStartXML.IsEmpty());
    EXPECT_EQ(tools.m_nLeft, 1);
    EXPECT_EQ(tools.m_nTop, 2);
    EXPECT_EQ(tools.m_nRight, 201);
    EXPECT_EQ(tools.m_nBottom, 82);
    EXPECT_EQ(tools.m_nAlign, XE_DOCK_LEFT);
    EXPECT_EQ(tools.m_nIndex, 1);
    EXPECT_EQ(tools.m_strText, Xe_WString(u"Tools"));
    EXPECT_EQ(tools.m_bVisible, 0);

    handled = VARIANT_FALSE;
    result = 0;
    // Event 46 carries two more strings, the start document and the session address, ahead of the
    // bar's own document. The remaining arguments follow as in event 45, so the 2 here ends up in
    // m_nSubIndex.
    FormEvent()
        .None().Text(u"side").Text(u"http://h/start.xml").Text(u"http://h/session").Text(u"app::side.xml")
        .Int(0).Int(0).Int(120).Int(300).Text(u"Bottom").Int(0).Int(2).Text(u"")
        .Ref(VT_BOOL, &handled).Ref(VT_I4, &result)
        .Fire(*dialog, 46);
    EXPECT_EQ(handled, VARIANT_TRUE);
    EXPECT_EQ(result, 4321);
    ASSERT_EQ(frame->requested.size(), 2u);
    const XeDockBar& side = *frame->requested[1];
    EXPECT_EQ(side.m_strId, Xe_WString(u"side"));
    EXPECT_EQ(side.m_strStartXML, Xe_WString(u"http://h/start.xml"));
    EXPECT_EQ(side.m_strSessionURL, Xe_WString(u"http://h/session"));
    EXPECT_EQ(side.m_strInitURL, Xe_WString(u"app::side.xml"));
    EXPECT_EQ(side.m_nBottom, 300);
    EXPECT_EQ(side.m_nAlign, XE_DOCK_BOTTOM);
    EXPECT_EQ(side.m_nSubIndex, 2);
    EXPECT_EQ(frame->m_dockBars.Count(), 2);

    // Without a main frame the request is still the dialog's: handled, no answer.
    dialog->m_pFrame = nullptr;
    handled = VARIANT_FALSE;
    // The 7 is a marker: without a frame there is no answer to store, so the variable has to keep
    // it.
    result = 7;
    FormEvent()
        .None().Text(u"x").Text(u"app::x.xml").Int(0).Int(0).Int(10).Int(10).Text(u"").Int(0).Int(0)
        .Text(u"").Ref(VT_BOOL, &handled).Ref(VT_I4, &result)
        .Fire(*dialog, 45);
    EXPECT_EQ(handled, VARIANT_TRUE);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(frame->requested.size(), 2u);
}

TEST_F(DialogOnAFrame, TheFormArrangesTheFramesChildWindows) {
    Xe_ChildDialog* a = AddChild({0, 0, 100, 100});
    Xe_ChildDialog* b = AddChild({50, 50, 150, 150});
    // The children begin as overlapping squares of 100. After tiling, both start at the top, have
    // the full height of 400 and share the width of 600 between them.
    FormEvent().None().Text(u"vtile").Fire(*dialog, 31);
    // Side by side over the whole view.
    EXPECT_EQ(InView(a).top, 0);
    EXPECT_EQ(InView(b).top, 0);
    EXPECT_EQ(InView(a).bottom - InView(a).top, 400);
    EXPECT_EQ((InView(a).right - InView(a).left) + (InView(b).right - InView(b).left), 600);
    // Without a main frame nothing moves.
    dialog->m_pFrame = nullptr;
    const RECT before = InView(a);
    FormEvent().None().Text(u"HTile").Fire(*dialog, 31);
    EXPECT_EQ(InView(a).right, before.right);
}
