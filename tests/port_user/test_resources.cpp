// The program's resources in the window layer: dialogs and modal dialogs from
// templates, menus, icons and bitmaps, and the icon reader.
#include <xeport/dialog.h>
#include <xeport/gditools.h>
#include <xeport/icon.h>
#include <xeport/menu.h>
#include <xeport/resource.h>
#include <xeport/shellapi.h>
#include <xeport/userdraw.h>
#include <xeport/utf.h>
#include <xeport/wingdi.h>

#include <fstream>
#include <sstream>

#include "ui_resources.h"
#include "ui_test_util.h"

using namespace uitest;

namespace {

// Checks for icon leaks around each test: the number of live icons must return to its start, plus
// the shared ones the test declared. An icon that a test forgets to destroy fails in TearDown.
struct ResourceTest : FixedFontUiTest {
    HINSTANCE self = GetModuleHandleW(nullptr);
    void SetUp() override {
        FixedFontUiTest::SetUp();
        RecordClass(); // the class of the test dialogs' panes
        // Counted last, so icons made by the base set-up or by registering the class are not held
        // against the test.
        icons = xeport::IconCount();
    }
    void TearDown() override {
        EXPECT_EQ(xeport::IconCount(), icons + shared);
        FixedFontUiTest::TearDown();
    }
    int icons = 0;
    int shared = 0; // icons loaded with LR_SHARED stay
};

std::string Fixture(const char* name) {
    return std::string(XE_FIXTURES) + "/resources/" + name;
}

// The whole file as raw bytes; one that can't be opened gives an empty string, so callers check
// the content before relying on it.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The child's rectangle in the parent's client coordinates. GetWindowRect answers in screen
// coordinates, and MapWindowPoints converts the two corners as two points.
RECT ChildRect(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, (LPPOINT)&r, 2);
    return r;
}

// A white memory canvas the icon tests draw on and read back.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    // The bitmap is made from the screen DC, not from the new memory DC: that one starts with a
    // one-bit bitmap selected, and a bitmap compatible with it would have no colours.
    explicit Canvas(int size) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, size, size);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, size, size, WHITENESS);
    }
    // The old bitmap goes back first, because a bitmap can't be deleted while it is selected into
    // a DC.
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255),
               kBlack = RGB(0, 0, 0), kGreen = RGB(0, 200, 0);

} // namespace

TEST_F(ResourceTest, DialogsWithoutStandardControlsTakeTheirSizesInDialogUnits) {
    HWND top = MakeTop();
    // With a null dialog procedure, what the test sees comes from the template and the default
    // handling alone.
    HWND dlg = CreateDialogParamW(self, MAKEINTRESOURCEW(IDD_PLAIN), top, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    WCHAR title[64];
    GetWindowTextW(dlg, title, 64);
    EXPECT_EQ(std::u16string(title), u"Application Notification");
    // The fixed font's units at 8 points: 5/4 by 11/8 pixels. Sizes are the
    // difference of the rounded edges: 210 - 10 units across, 120 - 20 down.
    RECT rc;
    GetClientRect(dlg, &rc);
    // Across, 10 and 210 units are 12.5 and 262.5 pixels, rounded to 13 and 263: 250. Down, 20 and
    // 120 units are 27.5 and 165, so 28 and 165: 137. Scaling the height of 100 units by itself
    // would give 137.5 and round to 138.
    EXPECT_EQ(rc.right, 250);
    EXPECT_EQ(rc.bottom, 137);
    EXPECT_TRUE(GetWindowLongW(dlg, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);

    HWND pane = GetDlgItem(dlg, 204);
    HWND box = GetDlgItem(dlg, 207);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(box, nullptr);
    const RECT pr = ChildRect(dlg, pane);
    EXPECT_EQ(pr.left, 10);
    EXPECT_EQ(pr.top, 10);
    EXPECT_EQ(pr.right - pr.left, 240);
    EXPECT_EQ(pr.bottom - pr.top, 23);
    const RECT br = ChildRect(dlg, box);
    EXPECT_EQ(br.left, 14);
    EXPECT_EQ(br.top, 135);
    // Masked to the three styles in question, so other bits in the control's style don't matter.
    EXPECT_EQ(GetWindowLongW(pane, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_TABSTOP),
              (LONG)(WS_CHILD | WS_VISIBLE | WS_TABSTOP));
    EXPECT_FALSE(GetWindowLongW(box, GWL_STYLE) & WS_VISIBLE); // NOT WS_VISIBLE
    EXPECT_TRUE(GetWindowLongW(box, GWL_STYLE) & WS_VSCROLL);
    EXPECT_TRUE(GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    GetWindowTextW(pane, title, 64);
    EXPECT_EQ(std::u16string(title), u"top");

    // The extended template's font: weight and italic travel with it.
    LOGFONTW lf{};
    // WM_GETFONT answers with the dialog's font handle, and GetObjectW reads back the description
    // it was made from. The face is therefore the name asked for, not that of the font that ends
    // up drawing.
    ASSERT_TRUE(GetObjectW((HGDIOBJ)SendMessageW(dlg, WM_GETFONT, 0, 0), sizeof lf, &lf));
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"MS Shell Dlg");

    // The older layout, from the program's resources by a null instance.
    HWND old = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_OLD), top, nullptr, 0);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(GetWindowLongW(old, GWL_STYLE) & WS_CHILD);
    const RECT or5 = ChildRect(old, GetDlgItem(old, 5));
    // At 5/4 and 11/8 pixels, 5 across and 11 down are 4 and 8 dialog units.
    EXPECT_EQ(or5.left, 5);
    EXPECT_EQ(or5.top, 11);
    EXPECT_EQ(CreateDialogParamW(self, MAKEINTRESOURCEW(999), top, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
}

namespace {

// Shared between the test and its callbacks, which capture nothing. The two flags start at the
// values the test does not want, so a callback that never runs shows as a failure.
HWND g_owner = nullptr;
bool g_ownerEnabledDuring = true;
bool g_wasShown = false;

// Ends the dialog with the parameter it was created with, so the caller gets its own number back:
// 7 in, 7 out.
INT_PTR CALLBACK EndsAtInit(HWND dlg, UINT msg, WPARAM, LPARAM init) {
    if (msg == WM_INITDIALOG) {
        EndDialog(dlg, init);
        return TRUE;
    }
    return FALSE;
}

// Visibility is read before EndDialog, which hides the dialog.
INT_PTR CALLBACK OkEnds(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        g_wasShown = IsWindowVisible(dlg);
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST_F(ResourceTest, ModalDialogsRunUntilTheyEnd) {
    g_owner = MakeTop();
    HWND child = MakeChild(g_owner, 1, 0, 0, 10, 10);

    // Ended before it was shown: never shown, destroyed, its result answered.
    const int before = xeport::UiWindowCount();
    EXPECT_EQ(DialogBoxParamW(self, MAKEINTRESOURCEW(IDD_PLAIN), g_owner, EndsAtInit, 7), 7);
    // An equal count of windows shows that the dialog was destroyed and not just hidden.
    EXPECT_EQ(xeport::UiWindowCount(), before);

    // The owner, disabled meanwhile, hears of the empty queue and ends it; a
    // child window as the parent stands for its top-level window.
    SetHandler(g_owner, [](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
        // WM_ENTERIDLE goes to the owner once the dialog's queue is empty, with the dialog in
        // lParam. It is the one place where this test can act while DialogBoxParamW has not yet
        // returned.
        if (msg != WM_ENTERIDLE) return false;
        EXPECT_EQ(wParam, (WPARAM)MSGF_DIALOGBOX);
        g_ownerEnabledDuring = IsWindowEnabled(g_owner);
        EXPECT_TRUE(IsWindowVisible((HWND)lParam));
        EXPECT_EQ(GetParent((HWND)lParam), g_owner);
        // Nothing else ends this dialog, as it has no procedure of its own; 42 becomes the result
        // of DialogBoxParamW.
        EndDialog((HWND)lParam, 42);
        *result = 0;
        return true;
    });
    EXPECT_EQ(DialogBoxParamW(self, MAKEINTRESOURCEW(IDD_PLAIN), child, nullptr, 0), 42);
    EXPECT_FALSE(g_ownerEnabledDuring);
    EXPECT_TRUE(IsWindowEnabled(g_owner));
    // Taken off again, or the handler would end the following dialogs with 42 as well.
    SetHandler(g_owner, nullptr);

    // A service: what it leaves in the queue runs; a dialog it leaves open is
    // cancelled.
    auto post = [](void*, HWND dlg) { PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); };
    // The service posts and returns; the posted IDOK then reaches OkEnds, which ends the dialog
    // with IDOK.
    xeport::SetDialogBoxService(post, nullptr);
    EXPECT_EQ(DialogBoxParamW(self, MAKEINTRESOURCEW(IDD_PLAIN), g_owner, OkEnds, 0), IDOK);
    EXPECT_TRUE(g_wasShown);
    // This service leaves nothing in the queue that could end the dialog, so IDCANCEL comes back
    // where waiting would never finish.
    xeport::SetDialogBoxService([](void*, HWND) {}, nullptr);
    EXPECT_EQ(DialogBoxParamW(self, MAKEINTRESOURCEW(IDD_PLAIN), g_owner, OkEnds, 0), IDCANCEL);
    // The service stays set between calls, so it is cleared for the dialogs of later tests.
    xeport::SetDialogBoxService(nullptr, nullptr);
    EXPECT_EQ(xeport::UiWindowCount(), before);
    // Without a template there is no dialog: -1 tells this apart from the results a dialog can end
    // with here.
    EXPECT_EQ(DialogBoxParamW(self, MAKEINTRESOURCEW(999), g_owner, OkEnds, 0), -1);
}

TEST_F(ResourceTest, MenusKeepTheirLevelsPastANestedEnd) {
    HMENU bar = LoadMenuW(self, MAKEINTRESOURCEW(IDR_MAIN));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    struct Item {
        UINT type;
        UINT state;
        UINT id;
        std::u16string text;
        int subItems; // -1: no submenu
    };
    // Reads one entry by position, not by id, since separators and submenus have no id of their
    // own to look up. The text lands in the local buffer and is copied into the Item before that
    // goes away.
    auto read = [](HMENU menu, int pos) {
        WCHAR text[32] = {};
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        mi.dwTypeData = text;
        mi.cch = 32;
        EXPECT_TRUE(GetMenuItemInfoW(menu, (UINT)pos, TRUE, &mi));
        // -1 stands for no submenu, so an empty submenu, counted as 0, would still be told apart.
        return Item{mi.fType, mi.fState, mi.wID, text, mi.hSubMenu ? GetMenuItemCount(mi.hSubMenu) : -1};
    };
    auto expect = [&](HMENU menu, const std::vector<Item>& items) {
        ASSERT_EQ(GetMenuItemCount(menu), (int)items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const Item got = read(menu, (int)i);
            EXPECT_EQ(got.type, items[i].type) << i;
            // Just the grayed and checked bits are compared; other state bits may be set without
            // failing the test.
            EXPECT_EQ(got.state & (MF_GRAYED | MF_CHECKED), items[i].state) << i;
            // An entry that opens a submenu is known by its handle, so its id is not checked.
            if (items[i].subItems < 0) {
                EXPECT_EQ(got.id, items[i].id) << i;
            }
            EXPECT_EQ(got.text, items[i].text) << i;
            EXPECT_EQ(got.subItems, items[i].subItems) << i;
        }
    };
    expect(bar, {{MFT_STRING, 0, 0, u"&File", 4}, {MFT_RIGHTJUSTIFY, 0, ID_HELP_ABOUT, u"&About", -1}});
    // The submenu belongs to the bar. It is not destroyed on its own, as DestroyMenu on the bar
    // takes its submenus along.
    HMENU file = GetSubMenu(bar, 0);
    expect(file, {{MFT_STRING, 0, ID_FILE_OPEN, u"&Open", -1},
                  {MFT_STRING, 0, 0, u"&Recent", 2},
                  {MFT_SEPARATOR, 0, 0, u"", -1},
                  {MFT_STRING, MFS_CHECKED, ID_EXIT, u"E&xit", -1}});
    // The nested level holds two entries. The separator and Exit after it were found one level up,
    // so the end of the inner popup closed only that popup.
    expect(GetSubMenu(file, 1), {{MFT_STRING, 0, ID_RECENT_ONE, u"One", -1},
                                 {MFT_STRING, MF_GRAYED, ID_RECENT_TWO, u"Two", -1}});
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_EQ(LoadMenuW(self, MAKEINTRESOURCEW(999)), nullptr);
}

TEST_F(ResourceTest, IconsGiveTheSizeAskedFromTheNearestFrame) {
    const std::string file = Fixture("two_frames.ico");
    const std::u16string file16 = xeport::Utf8ToUtf16(file);
    struct Case {
        int ask;
        int got;
        COLORREF at2x2;   // what shows at (2, 2) over white
        COLORREF at12x12; // and at (12, 12)
    } cases[] = {
        {16, 16, kRed, kWhite},  // the DIB frame: red left half, clear right half
        {32, 32, kWhite, kBlue}, // the PNG frame: blue with a clear corner
        {24, 24, kWhite, kBlue}, // the 32 frame is nearer than the 16 one
        {20, 20, kRed, kWhite},  // and here the 16 one
    };
    // 20 lies 4 from the 16 frame and 12 from the 32 one. 24 lies 8 from both, and there the
    // larger frame is expected. The icon then has the size asked for, not that of the frame, and
    // the two pixels tell which frame was taken.
    for (const Case& c : cases) {
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(std::to_string(c.ask) + (fromFile ? " from the file" : " from the resource"));
            HICON icon = fromFile ? (HICON)LoadImageW(nullptr, file16.c_str(), IMAGE_ICON, c.ask, c.ask,
                                                      LR_LOADFROMFILE)
                                  : (HICON)LoadImageW(self, MAKEINTRESOURCEW(IDI_TWO), IMAGE_ICON, c.ask,
                                                      c.ask, 0);
            ASSERT_NE(icon, nullptr);
            int w = 0, h = 0;
            EXPECT_TRUE(xeport::IconSize(icon, &w, &h));
            EXPECT_EQ(w, c.got);
            EXPECT_EQ(h, c.got);
            // Larger than the largest icon here, so the check one pixel past the edge, at 33 for a
            // 32 icon, still falls on the canvas.
            Canvas canvas(40);
            // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
            EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
            EXPECT_EQ(canvas.At(2, 2), c.at2x2);
            EXPECT_EQ(canvas.At(12, 12), c.at12x12);
            EXPECT_EQ(canvas.At(c.got + 1, 1), kWhite); // nothing outside
            EXPECT_TRUE(DestroyIcon(icon));
        }
    }
    // Without a size the system's icon size chooses, and the frame keeps its own.
    HICON own = (HICON)LoadImageW(self, MAKEINTRESOURCEW(IDI_TWO), IMAGE_ICON, 0, 0, 0);
    int w = 0;
    EXPECT_TRUE(xeport::IconSize(own, &w, nullptr));
    EXPECT_EQ(w, GetSystemMetrics(SM_CXICON));
    EXPECT_TRUE(DestroyIcon(own));
    // A handle already destroyed is refused with FALSE, here and when drawing.
    EXPECT_FALSE(DestroyIcon(own));
    EXPECT_FALSE(DrawIconEx(GetDC(nullptr), 0, 0, own, 0, 0, 0, nullptr, DI_NORMAL));
}

TEST_F(ResourceTest, IconsDrawByMaskColourOrBothAndOverABrush) {
    HICON icon = (HICON)LoadImageW(self, MAKEINTRESOURCEW(IDI_TWO), IMAGE_ICON, 16, 16, 0);
    ASSERT_NE(icon, nullptr);
    struct Case {
        UINT flags;
        HBRUSH brush;
        COLORREF left, right; // (2, 2) and (12, 2)
    } cases[] = {
        {DI_MASK, nullptr, kBlack, kWhite},
        {DI_IMAGE, nullptr, kRed, kBlack},
        {DI_NORMAL, nullptr, kRed, kWhite},
        {DI_NORMAL, (HBRUSH)GetStockObject(BLACK_BRUSH), kRed, kBlack},
    };
    // The mask alone paints black where the icon is solid and white where it is clear. The image
    // alone shows the clear half as black, the colour stored there. Drawn normally, the clear half
    // lets through the white canvas or, where given, the brush.
    for (const Case& c : cases) {
        Canvas canvas(32);
        EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, c.brush, c.flags));
        EXPECT_EQ(canvas.At(2, 2), c.left) << c.flags;
        EXPECT_EQ(canvas.At(12, 2), c.right) << c.flags;
    }
    // Stretched when drawn: DrawIcon takes the system's size.
    Canvas canvas(40);
    // With a system size of 32 the 16 icon doubles, and its red half ends at x = 16: 14 is still
    // red and 17 is already clear.
    EXPECT_TRUE(DrawIcon(canvas.dc, 0, 0, icon));
    EXPECT_EQ(canvas.At(14, 20), kRed);
    EXPECT_EQ(canvas.At(17, 20), kWhite);

    // Through its bitmaps and back.
    ICONINFO info{};
    // GetIconInfo hands out new bitmaps that the caller must delete. CreateIconIndirect takes
    // copies of them, so they can go before the new icon is drawn.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    HICON copy = CreateIconIndirect(&info);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    ASSERT_NE(copy, nullptr);
    Canvas again(32);
    EXPECT_TRUE(DrawIconEx(again.dc, 0, 0, copy, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(again.At(2, 2), kRed);
    EXPECT_EQ(again.At(12, 2), kWhite);
    // LR_COPYDELETEORG destroys the source, so copy must not be destroyed again below. The unequal
    // sides would show a width and height swapped.
    HICON wider = (HICON)CopyImage(copy, IMAGE_ICON, 32, 16, LR_COPYDELETEORG);
    int w = 0, h = 0;
    EXPECT_TRUE(xeport::IconSize(wider, &w, &h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    EXPECT_FALSE(xeport::IconSize(copy, nullptr, nullptr)); // deleted with the copy
    EXPECT_TRUE(DestroyIcon(wider));
    EXPECT_TRUE(DestroyIcon(icon));
}

// An icon at its own size is drawn the same whatever holds the pixels: a clear pixel
// keeps the colour beneath without its fourth byte, nothing outside the clip or the
// target changes, and a recording DC sees one transfer.
TEST_F(ResourceTest, AnIconAtItsOwnSizeKeepsToTheClipWhateverTheTarget) {
    HICON icon = (HICON)LoadImageW(self, MAKEINTRESOURCEW(IDI_TWO), IMAGE_ICON, 16, 16, 0);
    ASSERT_NE(icon, nullptr);
    // 0xC8 is 200, so the colour equals kGreen. The top byte of 0xFF makes it visible whether a
    // write touched the pixel.
    const uint32_t beneath = 0xFF00C800; // green, with a fourth byte
    // 32 bits have a fourth byte to watch; 24 bits have none, so there only the colours are
    // checked.
    for (int bpp : {32, 24}) {
        SCOPED_TRACE(bpp);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = 24;
        // A negative height puts the top row first, so the pixel at (x, y) is bits[y * 24 + x] in
        // the 32-bit case.
        bi.bmiHeader.biHeight = -20;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = (WORD)bpp;
        void* bits = nullptr;
        HBITMAP target = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(target, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, target);
        RECT all{0, 0, 24, 20};
        HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
        FillRect(dc, &all, green);
        // Drawing may be batched, so it is flushed before the bits are touched directly, and again
        // before they are read.
        GdiFlush();
        if (bpp == 32)
            for (int i = 0; i < 24 * 20; ++i) ((uint32_t*)bits)[i] = beneath;
        // Drawn partly off the top, with one pixel of it excluded.
        ExcludeClipRect(dc, 4, 3, 5, 4);
        // At (2, -1) the icon loses its top row, and target (x, y) shows icon (x - 2, y + 1): (4,
        // 1) is its (2, 2), and (14, 1) its (12, 2).
        EXPECT_TRUE(DrawIconEx(dc, 2, -1, icon, 0, 0, 0, nullptr, DI_NORMAL));
        // The clip is lifted before reading back, as GetPixel gives no colour for a point outside
        // it.
        SelectClipRgn(dc, nullptr);
        GdiFlush();
        EXPECT_EQ(GetPixel(dc, 4, 1), kRed);        // the icon's (2, 2)
        EXPECT_EQ(GetPixel(dc, 14, 1), kGreen);     // its clear (12, 2)
        EXPECT_EQ(GetPixel(dc, 4, 3), kGreen);      // excluded
        // The icon covers x from 2 to 17, so 20 is past its right edge.
        EXPECT_EQ(GetPixel(dc, 20, 1), kGreen);     // beside it
        if (bpp == 32) {
            const auto* px = (const uint32_t*)bits;
            // Solid and clear pixels inside the icon both end with a zero fourth byte: red becomes
            // 0x00FF0000 and the green beneath 0x0000C800. The excluded pixel and the one beside
            // the icon keep 0xFF, so they were not written at all.
            EXPECT_EQ(px[1 * 24 + 4], 0x00FF0000u);
            EXPECT_EQ(px[1 * 24 + 14], beneath & 0xFFFFFF);
            EXPECT_EQ(px[3 * 24 + 4], beneath);
            EXPECT_EQ(px[1 * 24 + 20], beneath);
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(target);
        DeleteObject(green);
    }
    HDC recording = xeport::CreateRecordingDC(20, 20);
    EXPECT_TRUE(DrawIconEx(recording, 2, 3, icon, 0, 0, 0, nullptr, DI_NORMAL));
    // One opaque copy of the whole 16 x 16 block, with no separate mask step for the recording to
    // show.
    EXPECT_EQ(xeport::TakeRecordedCalls(recording),
              (std::vector<std::string>{"BitBlt 2 3 16 16 0 0 16 16 SRCCOPY"}));
    EXPECT_EQ(GetPixel(recording, 4, 5), kRed);
    DeleteDC(recording);
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST_F(ResourceTest, SharedIconsAndSystemIcons) {
    HICON a = LoadIconW(self, MAKEINTRESOURCEW(IDI_TWO));
    HICON b = LoadIconW(self, MAKEINTRESOURCEW(IDI_TWO));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // Two loads gave one handle, so a single icon is left for TearDown to allow for. The system
    // icon below adds nothing to that count.
    shared = 1;
    EXPECT_TRUE(DestroyIcon(a)); // a shared icon stays
    int w = 0;
    EXPECT_TRUE(xeport::IconSize(a, &w, nullptr));
    EXPECT_EQ(w, GetSystemMetrics(SM_CXICON));
    HICON system = LoadIconW(nullptr, IDI_APPLICATION);
    ASSERT_NE(system, nullptr);
    Canvas canvas(32);
    EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, system, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_TRUE(DestroyIcon(system));
    EXPECT_EQ(LoadIconW(self, MAKEINTRESOURCEW(999)), nullptr);
}

TEST_F(ResourceTest, BitmapsFromResourcesAndFiles) {
    HBITMAP ddb = LoadBitmapW(self, MAKEINTRESOURCEW(IDB_GREEN));
    ASSERT_NE(ddb, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectW(ddb, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 8);
    EXPECT_EQ(bm.bmHeight, 6);
    DIBSECTION ds{};
    // For a plain bitmap GetObjectW fills in just the BITMAP part and returns that smaller size;
    // the full size comes back for a DIB section alone.
    EXPECT_NE(GetObjectW(ddb, sizeof ds, &ds), (int)sizeof ds); // not a DIB section

    const std::u16string file = xeport::Utf8ToUtf16(Fixture("green.bmp"));
    HBITMAP section = (HBITMAP)LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0,
                                          LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(GetObjectW(section, sizeof ds, &ds), (int)sizeof ds);
    EXPECT_NE(ds.dsBm.bmBits, nullptr);

    HBITMAP big = (HBITMAP)CopyImage(ddb, IMAGE_BITMAP, 16, 12, 0);
    ASSERT_NE(big, nullptr);
    ASSERT_TRUE(GetObjectW(big, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(bm.bmHeight, 12);
    for (HBITMAP b : {ddb, section, big}) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        EXPECT_EQ(GetPixel(dc, 3, 3), kGreen);
        // Released before the next round and before the deletes below: a selected bitmap can't be
        // deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    // Zero sizes mean the original's size, and since nothing has to change the same handle comes
    // back. There is no second bitmap to delete.
    EXPECT_EQ(CopyImage(big, IMAGE_BITMAP, 0, 0, LR_COPYRETURNORG), (HANDLE)big);
    for (HBITMAP b : {ddb, section, big}) DeleteObject(b);
    EXPECT_EQ(LoadImageW(nullptr, xeport::Utf8ToUtf16(Fixture("two_frames.ico")).c_str(), IMAGE_BITMAP, 0, 0,
                         LR_LOADFROMFILE),
              nullptr);
    // The fixture exists and can be read, so the error speaks of its content, unlike the one for a
    // missing file.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
}

// A one-bit BMP file of 3 x 2 with a gap before its pixels and bytes after them: the
// pixels are read where the file header puts them.
TEST_F(ResourceTest, BitmapFilesAreReadWhereTheirHeaderPutsThePixels) {
    // 14 bytes of file header, 40 of info header and two palette entries of 4 bytes each: 62 in
    // all, zero where nothing is put.
    std::string file(14 + 40 + 8, '\0');
    // Writes a 32-bit value with its lowest byte first, the byte order of BMP files, whatever the
    // order of the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = (char)((v >> (8 * i)) & 0xFF);
    };
    file[0] = 'B';
    file[1] = 'M';
    const size_t pixelsAt = file.size() + 6; // a gap of 6 bytes
    // Offset 10 of the file header says where the pixels start: 62 + 6 = 68.
    put32(10, (uint32_t)pixelsAt);
    put32(14, 40);
    put32(18, 3);
    // A positive height means the bottom row is stored first, which is why the rows below are
    // written in reverse.
    put32(22, 2);
    file[26] = 1;                                            // planes
    file[28] = 1;                                            // bits per pixel
    file[54 + 4] = file[54 + 5] = file[54 + 6] = (char)0xFF; // colour 1 white, 0 black
    // The fillers would show in the picture. Reading straight after the palette would take the top
    // row from offset 66, where 0x55 gives black white black instead of white black white.
    file += std::string(6, '\x55');
    // Bottom row black white black, top row white black white; then a trailer.
    file += std::string("\x40\0\0\0\xA0\0\0\0", 8);
    // A reader that counts back from the end of the file would hit these bytes: 0x33 starts black
    // black white, which matches neither row.
    file += std::string(12, '\x33');
    // Set last, when the length is known: 68 + 8 + 12 = 88.
    put32(2, (uint32_t)file.size());
    const std::string path = std::string(getenv("XDG_CACHE_HOME")) + "/gap.bmp";
    // The temporary stream closes at the end of the statement, so the file is completely written
    // before it is loaded.
    std::ofstream(path, std::ios::binary) << file;
    HBITMAP b = (HBITMAP)LoadImageW(nullptr, xeport::Utf8ToUtf16(path).c_str(), IMAGE_BITMAP, 0, 0,
                                    LR_LOADFROMFILE);
    ASSERT_NE(b, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    const COLORREF expected[2][3] = {{kWhite, kBlack, kWhite}, {kBlack, kWhite, kBlack}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(dc, x, y), expected[y][x]) << x << "," << y;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    // Not there, or too short to hold its pixels: nothing.
    EXPECT_EQ(LoadImageW(nullptr, u"/no/such/file.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
              nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // Keeps 69 bytes: the headers, the palette, the gap and one of the 8 pixel bytes. Counted from
    // the end of the palette there would be 7, so the check has to start from the offset in the
    // header.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file.substr(0, 14 + 48 + 7);
    EXPECT_EQ(
        LoadImageW(nullptr, xeport::Utf8ToUtf16(path).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
        nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
}

TEST_F(ResourceTest, ExtractedIconsComeInBothSizes) {
    HICON large = nullptr, small = nullptr;
    ASSERT_EQ(ExtractIconExW(u"Shell32.dll", 29, &large, &small, 1), 1u);
    int w = 0;
    EXPECT_TRUE(xeport::IconSize(large, &w, nullptr));
    EXPECT_EQ(w, GetSystemMetrics(SM_CXICON));
    EXPECT_TRUE(xeport::IconSize(small, &w, nullptr));
    EXPECT_EQ(w, GetSystemMetrics(SM_CXSMICON));
    // The shortcut arrow: a framed white box at the lower left, clear elsewhere.
    Canvas canvas(32);
    // Black this time, so the white box stands out and the clear part can be seen to leave the
    // canvas as it was.
    PatBlt(canvas.dc, 0, 0, 32, 32, BLACKNESS);
    EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, large, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.At(0, 31), kBlack);
    EXPECT_EQ(canvas.At(1, 17), kWhite);
    EXPECT_EQ(canvas.At(28, 3), kBlack); // what was there shows
    DestroyIcon(large);
    DestroyIcon(small);
    EXPECT_EQ(ExtractIconExW(u"shell32.dll", 3, &large, nullptr, 1), 0u);

    const std::u16string file = xeport::Utf8ToUtf16(Fixture("two_frames.ico"));
    // Index -1 asks for the number of icons. The two frames are sizes of one icon, so the answer
    // is 1.
    EXPECT_EQ(ExtractIconExW(file.c_str(), -1, nullptr, nullptr, 0), 1u);
    ASSERT_EQ(ExtractIconExW(file.c_str(), 0, &large, &small, 1), 1u);
    EXPECT_TRUE(xeport::IconSize(small, &w, nullptr));
    EXPECT_EQ(w, 16);
    DestroyIcon(large);
    DestroyIcon(small);
    // A file that isn't there counts as having no icons.
    EXPECT_EQ(ExtractIconExW(u"/no/such/file.ico", 0, &large, &small, 1), 0u);
}

TEST_F(ResourceTest, TheIconReaderRefusesWhatIsNoIconFile) {
    const std::string good = FileBytes(Fixture("two_frames.ico"));
    // Makes sure the fixture was read and is valid, or the damaged copies below would be refused
    // for the wrong reason.
    ASSERT_EQ(xeport::IconFileFrameCount(good.data(), good.size()), 2);
    auto cut = [&](size_t n) { return good.substr(0, n); };
    std::string noPixels = good;
    // The file starts with a header of 6 bytes, then has 16 bytes per frame with the frame's
    // offset at byte 12. 6 + 16 + 12 is thus the low byte of the second frame's offset.
    noPixels[6 + 16 + 12] = (char)0xF0; // the PNG frame's offset past the end
    std::string wrongType = good;
    // The type in the header is 1 for icons and 2 for cursors; 3 is neither.
    wrongType[2] = 3;
    std::string hugeFrame = good;
    // The DIB frame claims 5000 pixels across.
    const size_t dib = (uint8_t)good[18] | ((uint8_t)good[19] << 8);
    // The width follows the 4-byte size in the DIB header, low byte first: 0x88 and 0x13 make
    // 0x1388, which is 5000.
    hugeFrame[dib + 4] = (char)0x88;
    hugeFrame[dib + 5] = (char)0x13;
    // Cut in the header, cut one byte before the end of the first entry (6 + 15 = 21), and cut by
    // a single byte at the end of the last frame's data.
    const std::string bad[] = {"", cut(5), cut(6 + 15), cut(good.size() - 1), noPixels, wrongType};
    for (const std::string& b : bad) {
        HICON icon = xeport::IconFromFileBytes(b.data(), b.size(), 32, 32);
        EXPECT_EQ(icon, nullptr) << b.size();
        // An icon accepted by mistake is still released, so the failure isn't reported a second
        // time as a leak.
        if (icon) DestroyIcon(icon);
    }
    // Asking for 16 picks the damaged DIB frame, and the reader doesn't fall back to the other
    // one. Asking for 32 picks the PNG frame, so damage in one frame doesn't spoil the file.
    EXPECT_EQ(xeport::IconFromFileBytes(hugeFrame.data(), hugeFrame.size(), 16, 16), nullptr);
    // The other frame of the same file is still read.
    HICON png = xeport::IconFromFileBytes(hugeFrame.data(), hugeFrame.size(), 32, 32);
    EXPECT_NE(png, nullptr);
    DestroyIcon(png);
}

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xeport/module.h>

extern char** environ;

namespace {

// A module's cursors: one RT_CURSOR per frame with its hot spot, one group naming them.
TEST_F(ResourceTest, CursorsOfAModuleKeepTheirHotSpots) {
    HMODULE module = LoadLibraryW(u"XeUserCursorMod.dll");
    ASSERT_NE(nullptr, module);
    const struct {
        int ask;
        int size;
        DWORD hot;
    } cases[] = {{0, 32, 8}, {32, 32, 8}, {16, 16, 4}};
    // A size of 0 goes through LoadCursorW, which takes the system's size. The hot spot differs by
    // frame, 8 in the 32 one and 4 in the 16 one, so a frame given the other's hot spot would
    // fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ask);
        HCURSOR cursor = c.ask ? (HCURSOR)LoadImageW(module, MAKEINTRESOURCEW(8800), IMAGE_CURSOR,
                                                     c.ask, c.ask, 0)
                               : LoadCursorW(module, MAKEINTRESOURCEW(8800));
        ASSERT_NE(nullptr, cursor);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(c.hot, info.xHotspot);
        EXPECT_EQ(c.hot, info.yHotspot);
        BITMAP bm{};
        ASSERT_TRUE(GetObjectW(info.hbmMask, sizeof bm, &bm));
        // Only the width is compared: a cursor without a colour bitmap keeps two masks in this
        // one, which doubles its height.
        EXPECT_EQ(c.size, bm.bmWidth);
        DeleteObject(info.hbmMask);
        // A black and white cursor has no colour bitmap.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        // LoadImageW without LR_SHARED gives a cursor of the test's own, to be destroyed here.
        if (c.ask) {
            DestroyIcon(cursor);
        } else {
            shared = 1; // LoadCursorW shares what it loads
        }
    }
    // Cleared first, so the error checked below can only come from the load that fails.
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadCursorW(module, MAKEINTRESOURCEW(9999)));
    EXPECT_EQ((DWORD)ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
    FreeLibrary(module);
}

// Runs the resource compiler on a script of the test's own; its exit code and what
// it wrote to the error stream.
std::pair<int, std::string> CompileScript(const std::string& script) {
    const std::string folder = std::getenv("XDG_DATA_HOME");
    const std::string rc = folder + "/c.rc", out = folder + "/c.cpp";
    std::ofstream(rc, std::ios::binary | std::ios::trunc) << script;
    std::string program = xeport::ProgramPath();
    // The compiler is expected in the same folder as the test program; posix_spawn takes the path
    // as it is and doesn't search for it.
    program = program.substr(0, program.rfind('/') + 1) + "xe_rc";
    int pipes[2];
    if (pipe(pipes) != 0) return {-1, ""};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's error stream goes into the pipe, and the child closes the reading end, which it
    // has no use for.
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    char* argv[] = {program.data(), const_cast<char*>(rc.c_str()), const_cast<char*>(out.c_str()),
                    nullptr};
    pid_t pid = 0;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its writing end, or the read loop below would never see the end of the
    // stream.
    close(pipes[1]);
    std::string err;
    char buf[512];
    // Read to the end before waiting: a child that fills the pipe would block, and a parent
    // already in waitpid would then wait forever.
    for (ssize_t n; (n = read(pipes[0], buf, sizeof buf)) > 0;) err.append(buf, (size_t)n);
    close(pipes[0]);
    // There is no child to wait for. The read loop has ended at once, as nobody held the writing
    // end any more.
    if (started != 0) return {-1, err};
    int status = 0;
    waitpid(pid, &status, 0);
    // A compiler killed by a signal has no exit code and gives -1, which matches no expected case.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

TEST_F(ResourceTest, TheResourceCompilerRefusesCursorsItCannotRead) {
    const std::string fixtures = std::string(XE_FIXTURES) + "/resources/";
    // The first row is the control: the same kind of script with a readable cursor compiles. The
    // icon file is the close case, as icons and cursors share one layout and differ in the type in
    // the header.
    const struct {
        std::string script;
        int exit;
        const char* named;
    } cases[] = {
        {"8800 CURSOR \"" + fixtures + "hot8.cur\"\n", 0, ""},
        {"8800 CURSOR \"" + fixtures + "missing.cur\"\n", 1, "missing.cur"},
        {"8800 CURSOR \"" + fixtures + "two_frames.ico\"\n", 1, "not a cursor file"},
        {"8800 CURSOR \"" + fixtures + "green.bmp\"\n", 1, "not a cursor file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto [code, err] = CompileScript(c.script);
        EXPECT_EQ(c.exit, code) << err;
        // The message must say what was wrong, so a failure for another reason doesn't pass on its
        // exit code alone.
        EXPECT_NE(std::string::npos, err.find(c.named)) << err;
    }
}

} // namespace
