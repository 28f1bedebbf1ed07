// The file, folder and colour dialogs as real dialog windows, answered by a test
// that acts in them as a user: what they show, the names they accept or refuse,
// what they hand back, and the framework's classes over them.
#include <xeport/btnctl.h>
#include <xeport/commdlg.h>
#include <xeport/file.h>
#include <xeport/listctl.h>
#include <xeport/mfcdlgs.h>
#include <xeport/print.h>
#include <xeport/utf.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ui_test_util.h"
#include "xe_dialog_user.h"

using namespace uitest;
using namespace xetest;

namespace {

std::u16string U(const std::string& s) {
    return xeport::Utf8ToUtf16(s);
}

// Gives each test a folder of its own with four files and a subfolder. The dialog calls are modal,
// so a test first stores its actions in user.does, which runs inside the dialog, then makes the
// call and checks the results. The buffers are members because the records only point to them.
struct CommonDialogs : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        // An array and not a literal pointer, as mkdtemp writes the final name over the X's.
        char pattern[] = "/tmp/xe_commdlg_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
        // The names are chosen for the checks below: mixed case for the filter and the sorting,
        // c.log to be filtered out, and %USER% to show that nothing is expanded.
        for (const char* f : {"a.txt", "B.TXT", "c.log", "%USER%.txt"})
            std::ofstream(dir + "/" + f) << "x";
        xeport::FolderMake((dir + "/sub").c_str());
        // Remembered because an accepted file can move the working folder of the whole process.
        xeport::WorkingFolder(cwd);
    }
    void TearDown() override {
        // Goes back first, since the working folder may be the very folder that is removed next.
        SetCurrentDirectoryW(U(cwd).c_str());
        (void)!system(("rm -rf '" + dir + "'").c_str());
        UiTest::TearDown();
    }

    // An Open or Save As record over the folder with the default filters.
    OPENFILENAMEW Record(DWORD flags) {
        OPENFILENAMEW o{};
        o.lStructSize = sizeof o;
        o.lpstrFilter = kFilter;
        // Filters are counted from 1, so this is the text filter, not "All".
        o.nFilterIndex = 2;
        o.lpstrFile = file;
        // The size is in characters, not bytes: 600.
        o.nMaxFile = (DWORD)(sizeof file / sizeof file[0]);
        o.lpstrFileTitle = title;
        o.nMaxFileTitle = 64;
        // The record keeps a bare pointer into this string, so it must outlive the call. A further
        // Record call assigns it again, so use one record at a time.
        folder = U(dir);
        o.lpstrInitialDir = folder.c_str();
        o.Flags = flags;
        return o;
    }

    // Pairs of label and pattern, each ended by a NUL. The literal's own terminator after the last
    // written one makes the double NUL that ends the list.
    static constexpr const WCHAR* kFilter = u"All(*.*)\0*.*\0Text File(*.txt)\0*.txt\0";
    std::string dir, cwd;
    std::u16string folder;
    WCHAR file[600] = {};
    WCHAR title[64] = {};
    xetest::DialogUser user;
};

TEST_F(CommonDialogs, OpenShowsTheFolderAndFilterAndGivesTheNameAsChosen) {
    std::u16string shown;
    std::vector<std::u16string> listed;
    std::u16string type;
    user.does = [&](HWND dlg) {
        // What the dialog shows is copied out before OK is pressed, because its controls are gone
        // once it has ended.
        shown = TextOf(dlg, XE_FILEDLG_FOLDER);
        listed = ListOf(dlg, XE_FILEDLG_LIST);
        type = SelectedOf(dlg, XE_FILEDLG_TYPES);
        Type(dlg, XE_FILEDLG_NAME, u"%USER%.txt");
        Press(dlg, IDOK);
    };
    OPENFILENAMEW o = Record(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    ASSERT_TRUE(GetOpenFileNameW(&o));
    EXPECT_EQ(0u, CommDlgExtendedError());
    EXPECT_EQ(U(dir), shown);
    EXPECT_EQ(u"Text File(*.txt)", type);
    // Folders first, then the files of the chosen filter, without regard to case.
    EXPECT_EQ((std::vector<std::u16string>{u"../", u"sub/", u"%USER%.txt", u"a.txt", u"B.TXT"}),
              listed);
    // Nothing in a chosen name is expanded.
    EXPECT_EQ(U(dir + "/%USER%.txt"), std::u16string(file));
    EXPECT_EQ(std::u16string(u"%USER%.txt"), std::u16string(title));
    // The name starts after the folder and one slash. The extension starts after the slash, the
    // six characters of %USER% and the dot: 1 + 6 + 1 = 8.
    EXPECT_EQ(dir.size() + 1, o.nFileOffset);
    EXPECT_EQ(dir.size() + 8, o.nFileExtension);
    EXPECT_EQ(2u, o.nFilterIndex);
    // Without OFN_NOCHANGEDIR the working folder follows the choice.
    std::string now;
    xeport::WorkingFolder(now);
    EXPECT_EQ(dir, now);
}

TEST_F(CommonDialogs, TheWorkingFolderStaysWithNoChangeDir) {
    user.does = [&](HWND dlg) {
        Type(dlg, XE_FILEDLG_NAME, u"a.txt");
        Press(dlg, IDOK);
    };
    OPENFILENAMEW o = Record(OFN_NOCHANGEDIR);
    ASSERT_TRUE(GetOpenFileNameW(&o));
    std::string now;
    xeport::WorkingFolder(now);
    EXPECT_EQ(cwd, now);
}

TEST_F(CommonDialogs, RefusedNamesKeepTheDialogOpen) {
    // Without OFN_FILEMUSTEXIST a missing name is accepted when opening, and without
    // OFN_OVERWRITEPROMPT an existing one is replaced without a question.
    struct Case {
        const char* name;
        bool save;
        DWORD flags;
        std::vector<int> answers; // of the message boxes, in order
        int boxes;                // shown before the dialog ends
        bool chosen;
        std::string path; // chosen, below the folder
    } cases[] = {
        {"missing.txt", false, OFN_FILEMUSTEXIST, {}, 1, false, ""},
        {"nowhere/x.txt", true, OFN_PATHMUSTEXIST, {}, 1, false, ""},
        {"missing.txt", false, 0, {}, 0, true, "missing.txt"},
        // Replacing asks; No keeps the dialog, Yes takes the file.
        {"a.txt", true, OFN_OVERWRITEPROMPT, {IDNO}, 1, false, ""},
        {"a.txt", true, OFN_OVERWRITEPROMPT, {IDYES}, 1, true, "a.txt"},
        {"a.txt", true, 0, {}, 0, true, "a.txt"},
        {"new.txt", true, OFN_OVERWRITEPROMPT, {}, 0, true, "new.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the count and the answers don't carry over.
        xeport::MessageBoxScript boxes;
        for (int a : c.answers) boxes.Push(a);
        // If the name is refused, the dialog is still open when these actions end. Such a dialog
        // counts as not chosen, without an error code.
        user.does = [&](HWND dlg) {
            Type(dlg, XE_FILEDLG_NAME, U(c.name));
            Press(dlg, IDOK);
        };
        // The buffer is also input, the name the dialog starts with, and would still hold the path
        // from an earlier case.
        file[0] = 0;
        OPENFILENAMEW o = Record(c.flags | OFN_NOCHANGEDIR);
        const BOOL ok = c.save ? GetSaveFileNameW(&o) : GetOpenFileNameW(&o);
        EXPECT_EQ(c.chosen, ok != 0);
        EXPECT_EQ(0u, CommDlgExtendedError());
        // Stops the test on a wrong count, because the next check reads the first box.
        ASSERT_EQ(c.boxes, boxes.Count());
        if (c.boxes) {
            EXPECT_NE(std::u16string::npos, boxes.At(0).text.find(U(c.name)));
        }
        if (c.chosen) {
            EXPECT_EQ(U(dir + "/" + c.path), std::u16string(file));
        }
    }
}

TEST_F(CommonDialogs, TypedFoldersAreEnteredAndNamesGetTheDefaultExtension) {
    std::vector<std::u16string> inSub;
    user.does = [&](HWND dlg) {
        Type(dlg, XE_FILEDLG_NAME, u"sub");
        // OK on a folder's name enters it and leaves the dialog open, so the same actions can go
        // on inside it.
        Press(dlg, IDOK);
        inSub = ListOf(dlg, XE_FILEDLG_LIST);
        Type(dlg, XE_FILEDLG_NAME, u"report");
        Press(dlg, IDOK);
    };
    OPENFILENAMEW o = Record(OFN_NOCHANGEDIR);
    // Written without the dot; it is added because "report" has no extension of its own. The name
    // is taken in the folder now shown, hence sub/report.txt.
    o.lpstrDefExt = u"txt";
    ASSERT_TRUE(GetSaveFileNameW(&o));
    // The subfolder is empty, so only the way back up is listed.
    EXPECT_EQ((std::vector<std::u16string>{u"../"}), inSub);
    EXPECT_EQ(U(dir + "/sub/report.txt"), std::u16string(file));
}

// Picks the list's item as a double click on it does.
void DoubleClick(HWND dlg, int list, const std::u16string& item) {
    const HWND box = GetDlgItem(dlg, list);
    // Starting at -1 searches the list from its first item.
    const LRESULT at = SendMessageW(box, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)item.c_str());
    // A failed ASSERT leaves only this helper; the calling test's actions go on.
    ASSERT_GE(at, 0) << xeport::Utf16ToUtf8(item);
    SendMessageW(box, LB_SETCURSEL, (WPARAM)at, 0);
    // LB_SETCURSEL sends no notification, so the double click is reported to the dialog by hand,
    // as the list itself would do it.
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(list, LBN_DBLCLK), (LPARAM)box);
}

TEST_F(CommonDialogs, DoubleClicksEnterFoldersAndChooseFiles) {
    std::vector<std::u16string> inSub, back;
    user.does = [&](HWND dlg) {
        DoubleClick(dlg, XE_FILEDLG_LIST, u"sub/");
        inSub = ListOf(dlg, XE_FILEDLG_LIST);
        DoubleClick(dlg, XE_FILEDLG_LIST, u"../");
        back = ListOf(dlg, XE_FILEDLG_LIST);
        DoubleClick(dlg, XE_FILEDLG_LIST, u"B.TXT");
    };
    OPENFILENAMEW o = Record(OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameW(&o));
    EXPECT_EQ((std::vector<std::u16string>{u"../"}), inSub);
    // The way up, the subfolder and the three text files; c.log is filtered out.
    EXPECT_EQ(5u, back.size());
    EXPECT_EQ(U(dir + "/B.TXT"), std::u16string(file));

    // The browser enters a folder the same way.
    user.does = [&](HWND dlg) {
        DoubleClick(dlg, XE_BROWSE_LIST, u"sub/");
        Press(dlg, IDOK);
    };
    BROWSEINFOW info{};
    const std::u16string start = U(dir);
    // It has to convert to a plain function pointer, so it captures nothing. The start folder
    // comes in through lParam, which is handed back as the last argument.
    info.lpfn = [](HWND hwnd, UINT msg, LPARAM, LPARAM data) -> int {
        // TRUE says that the selection is given as a path string and not as an item list.
        if (msg == BFFM_INITIALIZED) SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
        return 0;
    };
    info.lParam = (LPARAM)start.c_str();
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    ASSERT_NE(nullptr, chosen);
    WCHAR path[260] = {};
    ASSERT_TRUE(SHGetPathFromIDListW(chosen, path));
    EXPECT_EQ(U(dir + "/sub"), std::u16string(path));
    // The returned item list belongs to the caller.
    ILFree(chosen);
}

TEST_F(CommonDialogs, SeveralNamesComeAsTheFolderAndEachName) {
    struct Case {
        const char16_t* typed;
        std::vector<std::string> paths; // through the framework's positions
        std::u16string name;            // its GetFileName
    } cases[] = {
        {u"\"a.txt\" \"B.TXT\"", {"/a.txt", "/B.TXT"}, u""},
        {u"\"c.log\"", {"/c.log"}, u"c.log"},
        {u"a.txt", {"/a.txt"}, u"a.txt"},
    };
    for (const Case& c : cases) {
        user.does = [&](HWND dlg) {
            Type(dlg, XE_FILEDLG_NAME, c.typed);
            Press(dlg, IDOK);
        };
        // TRUE makes it an Open dialog. The framework's filter string separates its parts with
        // bars instead of NULs.
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
                           u"All(*.*)|*.*|");
        const std::u16string start = U(dir);
        dialog.m_ofn.lpstrInitialDir = start.c_str();
        // Replaces the dialog's name buffer with the fixture's larger one, as several names have
        // to fit in it along with the folder.
        dialog.m_ofn.lpstrFile = file;
        dialog.m_ofn.nMaxFile = 600;
        file[0] = 0;
        ASSERT_EQ(IDOK, dialog.DoModal());
        std::vector<std::string> got;
        // GetNextPathName moves the position on and makes it null after the last path. Cutting off
        // the folder's length leaves "/a.txt".
        for (POSITION p = dialog.GetStartPosition(); p;)
            got.push_back(xeport::Utf16ToUtf8(dialog.GetNextPathName(p)).substr(dir.size()));
        EXPECT_EQ(c.paths, got);
        // With several files chosen there is no single name to give, so it is empty.
        EXPECT_EQ(c.name, dialog.GetFileName());
    }
}

TEST_F(CommonDialogs, SeveralNamesAreWrittenAsTheFolderThenEachName) {
    user.does = [&](HWND dlg) {
        Type(dlg, XE_FILEDLG_NAME, u"\"a.txt\" \"c.log\"");
        Press(dlg, IDOK);
    };
    OPENFILENAMEW o = Record(OFN_ALLOWMULTISELECT | OFN_NOCHANGEDIR);
    ASSERT_TRUE(GetOpenFileNameW(&o));
    // The folder and its NUL, two names of five characters with a NUL each, and the final NUL:
    // dir.size() + 1 + 6 + 6 + 1. The length is given because the text has NULs inside it.
    const std::u16string raw(file, dir.size() + 1 + 6 + 6 + 1);
    EXPECT_EQ(U(dir) + std::u16string(u"\0a.txt\0c.log\0\0", 14), raw);
    // With several names the offset points past the NUL after the folder, to the first name.
    EXPECT_EQ(dir.size() + 1, o.nFileOffset);
}

TEST_F(CommonDialogs, AResultTooLongForTheBufferFails) {
    user.does = [&](HWND dlg) {
        Type(dlg, XE_FILEDLG_NAME, u"a.txt");
        Press(dlg, IDOK);
    };
    OPENFILENAMEW o = Record(OFN_NOCHANGEDIR);
    // Four characters can't hold the full path. The error code is what tells this failure from a
    // cancel, which also returns FALSE but leaves the code at 0.
    o.nMaxFile = 4;
    EXPECT_FALSE(GetOpenFileNameW(&o));
    EXPECT_EQ((DWORD)FNERR_BUFFERTOOSMALL, CommDlgExtendedError());
}

TEST_F(CommonDialogs, CancelAndALeftDialogChangeNothing) {
    // The second round neither accepts nor cancels: the actions end with the dialog still open,
    // and the result must be the same as for Cancel.
    for (bool press : {true, false}) {
        user.does = [&](HWND dlg) {
            Type(dlg, XE_FILEDLG_NAME, u"a.txt");
            if (press) Press(dlg, IDCANCEL);
        };
        std::u16string before = u"keep";
        std::copy(before.begin(), before.end(), file);
        file[before.size()] = 0;
        OPENFILENAMEW o = Record(0);
        EXPECT_FALSE(GetOpenFileNameW(&o));
        EXPECT_EQ(0u, CommDlgExtendedError());
        EXPECT_EQ(before, std::u16string(file));
    }
}

TEST_F(CommonDialogs, TheFolderBrowserOpensWhereItsCallbackSaysAndGivesTheFolder) {
    // Collects what the callback is given. The callback can't capture, so it reaches this record
    // through the lParam it is handed.
    struct Seen {
        std::vector<UINT> messages;
        LPARAM data = 0;
        std::u16string start;
    } seen;
    // This is the folder expected as the result; the browser opens at seen.start, one level above.
    std::u16string startAt = U(dir + "/sub");
    std::vector<std::u16string> listed;
    auto callback = [](HWND hwnd, UINT msg, LPARAM, LPARAM data) -> int {
        Seen& s = *(Seen*)data;
        s.messages.push_back(msg);
        s.data = data;
        if (msg == BFFM_INITIALIZED)
            SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, (LPARAM)s.start.c_str());
        return 0;
    };
    seen.start = U(dir);
    user.does = [&](HWND dlg) {
        listed = ListOf(dlg, XE_BROWSE_LIST);
        // The selection made by the callback is already in effect when the user's actions begin.
        EXPECT_EQ(U(dir), TextOf(dlg, XE_BROWSE_PATH));
        EXPECT_EQ(std::u16string(u"Select Directory"), TextOf(dlg, XE_BROWSE_TITLE));
        // A relative name is taken from the folder shown, so this means the subfolder.
        Type(dlg, XE_BROWSE_PATH, u"sub");
        Press(dlg, IDOK);
    };
    WCHAR name[260] = {};
    BROWSEINFOW info{};
    info.lpszTitle = u"Select Directory";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = callback;
    info.lParam = (LPARAM)&seen;
    info.pszDisplayName = name;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    ASSERT_NE(nullptr, chosen);
    EXPECT_EQ((std::vector<UINT>{BFFM_INITIALIZED}), seen.messages);
    EXPECT_EQ((LPARAM)&seen, seen.data);
    // Only folders are listed; the four files are left out.
    EXPECT_EQ((std::vector<std::u16string>{u"../", u"sub/"}), listed);
    WCHAR path[260] = {};
    ASSERT_TRUE(SHGetPathFromIDListW(chosen, path));
    EXPECT_EQ(startAt, std::u16string(path));
    // The display name is the last part of the path alone.
    EXPECT_EQ(std::u16string(u"sub"), std::u16string(name));
    ILFree(chosen);

    // A folder that is not there is refused; Cancel gives nothing.
    xeport::MessageBoxScript boxes;
    user.does = [&](HWND dlg) {
        Type(dlg, XE_BROWSE_PATH, U(dir + "/none"));
        // This OK is refused with a message box and the dialog stays, so the Cancel after it still
        // has a dialog to end.
        Press(dlg, IDOK);
        Press(dlg, IDCANCEL);
    };
    EXPECT_EQ(nullptr, SHBrowseForFolderW(&info));
    EXPECT_EQ(1, boxes.Count());
    EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
}

TEST_F(CommonDialogs, TheColourChooserStartsFromItsColourAndGivesTheOneEntered) {
    // Without CC_RGBINIT the chooser starts from black, whatever rgbResult holds. A part that is
    // empty or above 255, like 300, is refused with a box, and Cancel leaves rgbResult as it was.
    struct Case {
        DWORD flags;
        std::vector<std::u16string> typed; // red, green, blue; empty: as shown
        int press;
        BOOL ok;
        COLORREF result;
        int boxes;
    } cases[] = {
        {CC_RGBINIT | CC_FULLOPEN, {}, IDOK, TRUE, RGB(0xff, 0x10, 0x20), 0},
        {CC_RGBINIT, {u"1", u"2", u"3"}, IDOK, TRUE, RGB(1, 2, 3), 0},
        {CC_FULLOPEN, {}, IDOK, TRUE, RGB(0, 0, 0), 0},
        {CC_RGBINIT, {u"300", u"2", u"3"}, IDCANCEL, FALSE, RGB(0xff, 0x10, 0x20), 1},
        {CC_RGBINIT, {u"", u"2", u"3"}, IDCANCEL, FALSE, RGB(0xff, 0x10, 0x20), 1},
        {CC_RGBINIT, {u"1", u"2", u"3"}, IDCANCEL, FALSE, RGB(0xff, 0x10, 0x20), 0},
    };
    for (const Case& c : cases) {
        xeport::MessageBoxScript boxes;
        std::u16string shownRed;
        user.does = [&](HWND dlg) {
            shownRed = TextOf(dlg, XE_COLOR_RED);
            const int ids[3] = {XE_COLOR_RED, XE_COLOR_GREEN, XE_COLOR_BLUE};
            for (size_t i = 0; i < c.typed.size(); ++i) Type(dlg, ids[i], c.typed[i]);
            // In these cases OK only brings up the box; the Cancel that follows ends the dialog.
            if (c.boxes) Press(dlg, IDOK); // refused first
            Press(dlg, c.press);
        };
        CHOOSECOLORW cc{};
        cc.lStructSize = sizeof cc;
        cc.rgbResult = RGB(0xff, 0x10, 0x20);
        cc.Flags = c.flags;
        EXPECT_EQ(c.ok, ChooseColorW(&cc));
        EXPECT_EQ(c.result, cc.rgbResult);
        EXPECT_EQ(c.boxes, boxes.Count());
        // The red part of the start colour, 0xff, is shown in decimal.
        EXPECT_EQ(std::u16string((c.flags & CC_RGBINIT) ? u"255" : u"0"), shownRed);
    }
    // The framework's dialog always starts from its colour.
    user.does = [&](HWND dlg) { Press(dlg, IDOK); };
    // CC_RGBINIT is not among these flags, yet the colour passed in is the one that comes back.
    CColorDialog dialog(RGB(9, 8, 7), CC_FULLOPEN | CC_ANYCOLOR);
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(RGB(9, 8, 7), dialog.GetColor());
}

} // namespace
