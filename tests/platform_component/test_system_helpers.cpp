// Folder, monitor, version and frame-size helpers, and the base library's MulDiv.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XePlatformLib/Xe_SystemHelpers.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "xeport/module.h"
#include "xeport/shlobj.h"
#include "xeport/sysdir.h"
#include "xeport/sysparams.h"
#include "xeport/utf.h"

namespace {

// getenv answers null for an unset variable. The empty text used instead keeps the conversion
// valid, and an expected folder then shrinks to its fixed tail, such as "/Documents/".
std::u16string Env16(const char* name) {
    const char* v = std::getenv(name);
    return xeport::Utf8ToUtf16(v ? v : "");
}

TEST(SystemHelpers, SpecialFoldersComeFromTheXdgLayout) {
    struct Case {
        int csidl;
        std::u16string folder;
    };
    const Case cases[] = {
        {CSIDL_LOCAL_APPDATA, Env16("XDG_DATA_HOME") + u"/"},
        {CSIDL_APPDATA, Env16("XDG_CONFIG_HOME") + u"/"},
        {CSIDL_PROFILE, Env16("HOME") + u"/"},
        {CSIDL_PERSONAL, Env16("HOME") + u"/Documents/"},
        {CSIDL_DESKTOP, Env16("HOME") + u"/Desktop/"},
        {CSIDL_PROGRAMS, Env16("XDG_DATA_HOME") + u"/applications/"},
        {CSIDL_PROGRAM_FILES, Env16("XDG_DATA_HOME") + u"/"},
    };
    for (const Case& c : cases) {
        Xe_WString path;
        EXPECT_EQ(1, Xe_GetSpacialFolderPath(c.csidl, path)) << c.csidl;
        EXPECT_TRUE(path == c.folder.c_str()) << c.csidl;
    }
    // The string starts out filled, so the check below proves that an unsupported folder number
    // clears the output instead of leaving the old text in it.
    Xe_WString none = u"left";
    EXPECT_EQ(0, Xe_GetSpacialFolderPath(0x0027 /* CSIDL_MYPICTURES */, none));
    EXPECT_TRUE(none.IsEmpty());
}

// The Windows and system folders are the program's folder, or the one a test sets:
// nothing resolved through them reaches a real system path.
TEST(SystemHelpers, WindowsAndSystemFoldersAreTheProgramFolder) {
    // Adding 1 to the position of the last slash keeps that slash in the folder, as the helper's
    // answers end in one too: "/a/b/prog" gives "/a/b/".
    const std::string program = xeport::ProgramPath();
    const std::u16string folder = xeport::Utf8ToUtf16(program.substr(0, program.rfind('/') + 1));
    for (int csidl : {CSIDL_WINDOWS, CSIDL_SYSTEM}) {
        Xe_WString path;
        EXPECT_EQ(1, Xe_GetSpacialFolderPath(csidl, path)) << csidl;
        EXPECT_TRUE(path == folder.c_str()) << csidl;
    }
    // The folder is set without a closing slash and read back with one. The setting is shared by
    // the process, so it is reset right after the read, before the comparison.
    ASSERT_TRUE(xeport::SetSystemFolder("/srv/sys"));
    Xe_WString path;
    EXPECT_EQ(1, Xe_GetSpacialFolderPath(CSIDL_SYSTEM, path));
    xeport::SetSystemFolder("");
    EXPECT_TRUE(path == u"/srv/sys/");
}

// The call has to create the folder as well as name it, hence the stat. The last check compares
// pointers, not texts: a second call answers the same storage.
TEST(SystemHelpers, UserAppIsMadeBelowTheDataHome) {
    const std::u16string expected = Env16("XDG_DATA_HOME") + u"/kestrova/";
    const WCHAR* folder = Xe_GetUserApp();
    EXPECT_TRUE(Xe_WString(folder) == expected.c_str());
    struct stat st;
    ASSERT_EQ(0, stat(xeport::Utf16ToUtf8(expected).c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(folder, Xe_GetUserApp());
}

// "answer = " has nine characters, so the match starts at index 9. An empty search text is found
// at 0, and a null text counts as not found.
TEST(SystemHelpers, FixedAnswersAndSearch) {
    EXPECT_EQ(0, IsWin98());
    EXPECT_EQ(1, IsAfterVista());
    EXPECT_EQ(0, IsProtectedMode());
    EXPECT_EQ(9, Xe_FindNoCase(u"answer = DataSet:1", u"dataset:"));
    EXPECT_EQ(0, Xe_FindNoCase(u"abc", u""));
    EXPECT_EQ(-1, Xe_FindNoCase(u"abc", u"abd"));
    EXPECT_EQ(-1, Xe_FindNoCase(nullptr, u"a"));
}

// A zero divisor and a quotient outside the int range both answer -1, which a regular result can
// equal too. Just the quotient has to fit: 0x7fffffff times itself needs more than 32 bits, yet
// divided by 0x7fffffff it is accepted.
TEST(SystemHelpers, MulDivRoundsAndRefuses) {
    EXPECT_EQ(3, Xe_MulDiv(5, 3, 5));
    EXPECT_EQ(2, Xe_MulDiv(3, 1, 2)); // 1.5 rounds away from zero
    EXPECT_EQ(-2, Xe_MulDiv(-3, 1, 2));
    EXPECT_EQ(-2, Xe_MulDiv(3, 1, -2));
    EXPECT_EQ(1, Xe_MulDiv(4, 1, 3));
    EXPECT_EQ(-1, Xe_MulDiv(1, 1, 0));
    EXPECT_EQ(-1, Xe_MulDiv(0x7fffffff, 2, 1));
    EXPECT_EQ(0x7fffffff, Xe_MulDiv(0x7fffffff, 0x7fffffff, 0x7fffffff));
    EXPECT_EQ(int(0x80000000), Xe_MulDiv(int(0x80000000), 1, 1));
}

// A null window takes the first monitor, and the bottom of 560 instead of 600 shows that the work
// area is answered, not the full monitor. The monitor list is process-wide and is reset at the
// end.
TEST(SystemHelpers, MonitorWorkArea) {
    xeport::DisplayMonitor monitors[2] = {{{0, 0, 800, 600}, {0, 0, 800, 560}},
                                          {{800, 0, 1600, 600}, {800, 20, 1600, 600}}};
    ASSERT_TRUE(xeport::SetDisplayMonitors(monitors, 2));
    RECT out = {};
    EXPECT_EQ(1, GetMonitorWorkArea(&out, nullptr));
    EXPECT_EQ(560, out.bottom);
    EXPECT_EQ(800, out.right);
    xeport::SetDisplayMonitors(nullptr, 0);
}

TEST(SystemHelpers, FrameAdjustments) {
    const int caption = GetSystemMetrics(SM_CYCAPTION), menu = GetSystemMetrics(SM_CYMENU);
    const int edgeW = GetSystemMetrics(SM_CXEDGE), edgeH = GetSystemMetrics(SM_CYEDGE);
    const int frameW = GetSystemMetrics(SM_CXFRAME), frameH = GetSystemMetrics(SM_CYFRAME);
    const int dlgW = GetSystemMetrics(SM_CXDLGFRAME), dlgH = GetSystemMetrics(SM_CYDLGFRAME);
    int w = -1, h = -1;

    // No title bar, border 0, resizable 0: nothing but the bars.
    EXPECT_EQ(1, GetCurrentClientAreaAdjustEx(0, 1, 1, 0, 0, &w, &h, nullptr));
    EXPECT_EQ(0, w);
    EXPECT_EQ(menu + 19, h);

    // Without the Ex form a title bar alone brings the full frame: frame plus edge on both sides,
    // then the caption and the menu.
    GetCurrentClientAreaAdjust(1, 1, 0, &w, &h, nullptr);
    EXPECT_EQ(2 * (frameW + edgeW), w);
    EXPECT_EQ(2 * (frameH + edgeH) + caption + menu, h);

    // A dialog uses the dialog frame's metrics and adds no edge to them. The 19 is the status
    // bar's height.
    GetCurrentDialogClientAreaAdjust(1, 0, 1, &w, &h, nullptr);
    EXPECT_EQ(2 * dlgW, w);
    EXPECT_EQ(2 * dlgH + caption + 19, h);

    // An entry of -1 keeps the metric; a status bar of -5 gives 19.
    const int keep[7] = {-1, -1, -1, -1, -1, -1, -5};
    // The child frame variant takes no menu flag, so its height holds the frame, the caption and
    // the status bar.
    GetCurrentChildFrmClientAreaAdjust(1, 1, &w, &h, keep);
    EXPECT_EQ(2 * (frameW + edgeW), w);
    EXPECT_EQ(2 * (frameH + edgeH) + caption + 19, h);

    // caption 20, menu 18, edge 2 x 3, frame height 4, frame width 5, status 22.
    const int set[7] = {20, 18, 2, 3, 4, 5, 22};
    struct Case {
        int title, border, resizable, width, height;
    };
    // With these metrics the full frame is 2 * (5 + 2) = 14 wide and 2 * (4 + 3) = 14 high, and
    // the bare frame is 2 * 5 = 10 by 2 * 4 = 8. The caption's 20 is added just in the row where
    // title and border are both 1.
    const Case ex[] = {
        {1, 1, 0, 14, 20 + 14}, // fixed border: caption over the full frame
        {1, 0, 1, 14, 14},      // sizing frame
        {1, 0, 0, 10, 8},       // neither: frame only
        {0, 1, 1, 14, 14},      // no title, border: full
        {0, 0, 1, 14, 14},      // no title, sizing frame
        {0, 2, 0, 0, 0},        // "equals 1" means exactly 1
    };
    for (const Case& c : ex) {
        GetCurrentClientAreaAdjustEx(c.title, 1, 1, c.border, c.resizable, &w, &h, set);
        EXPECT_EQ(c.width, w) << c.title << c.border << c.resizable;
        // The menu's 18 and the status bar's 22 are added whatever the frame is. The child frame
        // call below has its status bar off, so it must give the bare height of the row.
        EXPECT_EQ(c.height + 18 + 22, h) << c.title << c.border << c.resizable;
        GetCurrentChildFrmClientAreaAdjustEx(c.title, 0, c.border, c.resizable, &w, &h, set);
        EXPECT_EQ(c.height, h);
    }
    // The dialog form leaves out the edge even with a border: 2 * 5 = 10 wide and 2 * 4 + 20 = 28
    // high. With the sizing flag instead of the border, the last call gives the frame's 8 without
    // the caption.
    GetCurrentDialogClientAreaAdjustEx(1, 0, 0, 1, 0, &w, &h, set);
    EXPECT_EQ(10, w);
    EXPECT_EQ(8 + 20, h);
    GetCurrentDialogClientAreaAdjustEx(0, 1, 0, 0, 0, &w, &h, set);
    EXPECT_EQ(0, w);
    EXPECT_EQ(18, h);
    GetCurrentDialogClientAreaAdjustEx(1, 0, 0, 0, 1, &w, &h, set);
    EXPECT_EQ(8, h);
}

} // namespace
