// The common dialogs for files, folders and colours as dialog windows of the layer.
// Layout in dialog units of "MS Shell Dlg" 8: the file dialogs are 260 x 200 (the
// folder on top, the list, then the name and the filter rows, OK and Cancel at the
// right), the folder browser 220 x 190, the colour chooser 160 x 90.
#include <xeport/commdlg.h>

#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <xeport/btnctl.h>
#include <xeport/editctl.h>
#include <xeport/file.h>
#include <xeport/listctl.h>
#include <xeport/msgbox.h>
#include <xeport/print.h>
#include <xeport/staticctl.h>
#include <xeport/userinput.h>
#include <xeport/utf.h>

#include <xeportui/dialogerror.h>

namespace {

using xeport::DialogTemplateBuilder;

// DS_SETFONT promises a font size and face name in the template, so each builder call below passes
// 8 and "MS Shell Dlg" along with this style.
constexpr DWORD kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
// The predefined class ordinals of the dialog template format, which stand in for a class name.
constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85;
// Counts the terminating zero, so the longest path that fits has 259 units.
constexpr size_t kMaxPath = 260;

std::string U8(std::u16string_view s) {
    return xeport::Utf16ToUtf8(s);
}

std::u16string U16(std::string_view s) {
    return xeport::Utf8ToUtf16(s);
}

// Sizes the buffer from WM_GETTEXTLENGTH plus one unit for the terminator, then cuts the string at
// the first zero. A negative length counts as 0, so the buffer has room for at least the zero.
std::u16string Text(HWND dlg, int id) {
    const int n = (int)SendDlgItemMessageW(dlg, id, WM_GETTEXTLENGTH, 0, 0);
    std::u16string s((size_t)std::max(n, 0) + 1, u'\0');
    GetDlgItemTextW(dlg, id, s.data(), (int)s.size());
    s.resize(std::char_traits<char16_t>::length(s.c_str()));
    return s;
}

// OK (the default button) at (x, y) and Cancel at (x + dx, y + dy), 50 x 14 each.
void AddOkCancel(DialogTemplateBuilder& tpl, short x, short y, short dx, short dy,
                 const char16_t* ok = u"OK") {
    tpl.AddItem(WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, x, y, 50, 14, IDOK, kButton, ok);
    tpl.AddItem(WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, (short)(x + dx), (short)(y + dy), 50,
                14, IDCANCEL, kButton, u"Cancel");
}

// The list box's selected item; false when none is selected.
bool SelectedItem(HWND list, std::u16string& item) {
    const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL answers LB_ERR, which is -1, when nothing is selected; item is then left as it
    // was.
    if (at < 0) return false;
    item.assign((size_t)SendMessageW(list, LB_GETTEXTLEN, (WPARAM)at, 0) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, (WPARAM)at, (LPARAM)item.data());
    item.resize(std::char_traits<char16_t>::length(item.c_str()));
    return true;
}

bool IsFolder(const std::u16string& path) {
    xeport::FileStatus st;
    // An empty path, or one whose status cannot be read, counts as no folder, so callers can pass
    // an unset folder without a check of their own.
    return !path.empty() && xeport::FileStatusOf(U8(path).c_str(), st) && st.folder;
}

bool Exists(const std::u16string& path) {
    xeport::FileStatus st;
    return !path.empty() && xeport::FileStatusOf(U8(path).c_str(), st);
}

std::u16string WithSlash(std::u16string folder) {
    // An empty folder becomes "/", the root.
    if (folder.empty() || folder.back() != u'/') folder += u'/';
    return folder;
}

// The folder part of a path, without its final "/" (but "/" itself).
std::u16string FolderOf(const std::u16string& path) {
    // "/a/b" gives "/a", "/a" gives "/" because its slash is at 0, and a name without a slash
    // gives an empty string.
    const size_t at = path.rfind(u'/');
    if (at == std::u16string::npos) return std::u16string();
    return at == 0 ? std::u16string(u"/") : path.substr(0, at);
}

// "a/./b/../c" as "a/c"; the path is absolute.
std::u16string Tidy(const std::u16string& path) {
    // For "/a/./b/../c" the parts grow to a, b; ".." drops b; c follows, and the result is "/a/c".
    // Empty parts are skipped, which also removes double and trailing slashes, so "../" typed or
    // picked from a list works like "..".
    std::vector<std::u16string> parts;
    size_t from = 0;
    // The bound includes path.size(), where substr still yields an empty part; the last round sets
    // from to size + 1 and ends the loop.
    while (from <= path.size()) {
        size_t to = path.find(u'/', from);
        if (to == std::u16string::npos) to = path.size();
        const std::u16string part = path.substr(from, to - from);
        if (part == u"..") {
            // A ".." at the root has nothing to drop, so "/../a" becomes "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        from = to + 1;
    }
    std::u16string out;
    for (const std::u16string& p : parts) out += u"/" + p;
    return out.empty() ? std::u16string(u"/") : out;
}

std::u16string Absolute(const std::u16string& folder, const std::u16string& name) {
    // A name that starts with "/" ignores the folder. Otherwise the two are joined: "../" in
    // "/home/a" gives "/home".
    if (!name.empty() && name[0] == u'/') return Tidy(name);
    return Tidy(WithSlash(folder) + name);
}

std::u16string WorkingFolder() {
    std::string cwd;
    // Falls back to the root, so the dialogs have a folder to start from even when the working
    // folder cannot be read.
    if (!xeport::WorkingFolder(cwd) || cwd.empty()) return u"/";
    return U16(cwd);
}

// Sorted subfolders and files of a folder, without regard to case.
void ListFolder(const std::u16string& folder, std::vector<std::u16string>& folders,
                std::vector<std::u16string>& files) {
    // Names are handled in UTF-8 for the file calls and converted to UTF-16 as they are stored.
    // Both output lists are appended to, so callers pass empty ones.
    std::vector<std::string> names;
    xeport::FolderNames(U8(folder).c_str(), names);
    const std::string base = U8(WithSlash(folder));
    for (const std::string& n : names) {
        xeport::FileStatus st;
        // An entry whose status cannot be read is left out, since it could not be sorted into
        // folders or files.
        if (!xeport::FileStatusOf((base + n).c_str(), st)) continue;
        (st.folder ? folders : files).push_back(U16(n));
    }
    // Folds the ASCII letters A to Z alone; other characters compare by their code unit.
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c + 32) : c; };
    auto byName = [&](const std::u16string& a, const std::u16string& b) {
        // Names that differ just in ASCII case count as equal here, and std::sort leaves the order
        // among such names open.
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [&](char16_t x, char16_t y) { return lower(x) < lower(y); });
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
}

// ---------------------------------------------------------------- file dialogs

struct FileDialog {
    // Shared by RunFileDialog, which fills it and keeps it on its stack, and FileProc, which
    // reaches it through DWLP_USER. labels and patterns run in parallel, so the index of the type
    // box's selection picks the pattern. folder is absolute, or empty until WM_INITDIALOG settles
    // it. error is set by Answer and published after the dialog has ended.
    LPOPENFILENAMEW ofn;
    bool save;
    std::vector<std::u16string> labels, patterns;
    std::u16string folder;
    DWORD error = 0;
};

// Tries the patterns between semicolons one by one and stops at the first match. "*.txt; *.doc" is
// split into "*.txt" and " *.doc", whose leading space is then stripped.
bool Matches(const std::u16string& patterns, const std::u16string& name) {
    const std::string n = U8(name);
    size_t from = 0;
    while (from <= patterns.size()) {
        size_t to = patterns.find(u';', from);
        if (to == std::u16string::npos) to = patterns.size();
        std::u16string p = patterns.substr(from, to - from);
        while (!p.empty() && p.front() == u' ') p.erase(0, 1);
        // "*.*" means every file, also one without a dot, as on Windows.
        if (p == u"*.*" || p == u"*") return true;
        // FNM_PERIOD makes a leading dot match only a literal dot, so "*.txt" does not list
        // ".txt". The catch-all patterns returned above, before this rule applies, so they do list
        // names that start with a dot.
        if (!p.empty() && fnmatch(U8(p).c_str(), n.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0)
            return true;
        from = to + 1;
    }
    return false;
}

// Refills the list from d.folder and the type now selected. It reads the selection from the combo
// box, so that must be set before the first call.
void ShowFolder(HWND dlg, FileDialog& d) {
    SetDlgItemTextW(dlg, XE_FILEDLG_FOLDER, d.folder.c_str());
    const HWND list = GetDlgItem(dlg, XE_FILEDLG_LIST);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::u16string> folders, files;
    ListFolder(d.folder, folders, files);
    const LRESULT type = SendDlgItemMessageW(dlg, XE_FILEDLG_TYPES, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL is negative when the caller gave no filters; everything is listed then.
    const std::u16string pattern =
        type >= 0 && (size_t)type < d.patterns.size() ? d.patterns[(size_t)type] : u"*";
    // The final "/" marks an entry as a folder: FileProc tells folders from files by it. The root
    // has no parent to offer.
    if (d.folder != u"/") SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)u"../");
    for (const std::u16string& f : folders)
        SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)(f + u"/").c_str());
    // The pattern applies to files alone; folders stay listed so the user can move through them.
    for (const std::u16string& f : files)
        if (Matches(pattern, f)) SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)f.c_str());
}

// The names typed: one name, or with multiple selection several in double quotes.
std::vector<std::u16string> TypedNames(const std::u16string& text, bool multi) {
    std::vector<std::u16string> names;
    // The text "a.txt" "b.txt" with its quotes gives two names. What stands outside the quotes is
    // ignored, an empty pair is skipped, and an opening quote without a partner ends the scan.
    // Text without quotes is taken below as one name, spaces inside it included.
    if (multi && text.find(u'"') != std::u16string::npos) {
        size_t at = 0;
        while ((at = text.find(u'"', at)) != std::u16string::npos) {
            const size_t end = text.find(u'"', at + 1);
            if (end == std::u16string::npos) break;
            if (end > at + 1) names.push_back(text.substr(at + 1, end - at - 1));
            at = end + 1;
        }
        return names;
    }
    std::u16string name = text;
    while (!name.empty() && name.back() == u' ') name.pop_back();
    while (!name.empty() && name.front() == u' ') name.erase(0, 1);
    if (!name.empty()) names.push_back(name);
    return names;
}

bool HasExtension(const std::u16string& path) {
    // The dot must come after the last slash and not directly behind it. In "/a/b.c" the slash is
    // at 2 and the dot at 4, so it counts; in "/a/.profile" the dot is at 3, which is not above 2
    // + 1, and in "/a.d/b" it precedes the slash.
    const size_t slash = path.rfind(u'/'), dot = path.rfind(u'.');
    return dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash + 1);
}

void Warn(HWND dlg, const std::u16string& text) {
    MessageBoxW(dlg, text.c_str(), nullptr, MB_OK | MB_ICONWARNING);
}

// Writes what was chosen into the caller's record; false when it does not fit.
bool Answer(FileDialog& d, const std::vector<std::u16string>& paths) {
    // Builds the whole answer in out first, so its size is known before the caller's buffer is
    // touched. One path is stored as path, zero, zero: "/a/b.txt" takes 10 units. Several are
    // stored as folder, zero, then the names with a zero each and a last zero: "/a/x" and "/a/y"
    // take 8. paths must not be empty, and several must share a folder, which TakeNames checks
    // first.
    OPENFILENAMEW& o = *d.ofn;
    std::u16string out;
    if (paths.size() == 1) {
        out = paths[0];
        out += u'\0';
    } else {
        out = FolderOf(paths[0]);
        out += u'\0';
        for (const std::u16string& p : paths) {
            out += p.substr(p.rfind(u'/') + 1);
            out += u'\0';
        }
    }
    out += u'\0';
    if (!o.lpstrFile || out.size() > o.nMaxFile) {
        // Windows leaves the size needed in the first two units.
        if (o.lpstrFile && o.nMaxFile >= 2) {
            // The low 16 bits go first: a size of 70000 is stored as 4464 and 1.
            o.lpstrFile[0] = (WCHAR)(out.size() & 0xFFFF);
            o.lpstrFile[1] = (WCHAR)(out.size() >> 16);
        }
        // RunFileDialog passes this on as the common dialog error once the dialog has closed.
        d.error = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::copy(out.begin(), out.end(), o.lpstrFile);
    const std::u16string& first = paths[0];
    const size_t slash = first.rfind(u'/');
    // The offset of the first file name in the buffer. For "/a/b.txt" the slash is at 2, so it is
    // 3; for several files it is the unit after the folder's zero, also 3 for the folder "/a".
    o.nFileOffset = paths.size() == 1 ? (WORD)(slash + 1) : (WORD)(FolderOf(first).size() + 1);
    const size_t dot = first.rfind(u'.');
    // Points behind the dot: 5 for "/a/b.txt". It is 0 for several files or a name without an
    // extension.
    o.nFileExtension = paths.size() == 1 && HasExtension(first) ? (WORD)(dot + 1) : (WORD)0;
    if (o.lpstrFileTitle && o.nMaxFileTitle > 0) {
        const std::u16string title = first.substr(slash + 1);
        // A title too long for its buffer is cut, not refused; one unit is kept for the zero.
        const size_t n = std::min<size_t>(title.size(), o.nMaxFileTitle - 1);
        std::copy(title.begin(), title.begin() + (ptrdiff_t)n, o.lpstrFileTitle);
        o.lpstrFileTitle[n] = 0;
    }
    return true;
}

// OK pressed: the dialog ends with IDOK once a name is accepted.
void TakeNames(HWND dlg, FileDialog& d) {
    // Works in stages: a single folder name navigates, then the names are completed and checked,
    // and the caller's record is written last. A check that fails returns with the dialog still
    // open and the record untouched.
    OPENFILENAMEW& o = *d.ofn;
    const bool multi = (o.Flags & OFN_ALLOWMULTISELECT) != 0;
    std::vector<std::u16string> names = TypedNames(Text(dlg, XE_FILEDLG_NAME), multi);
    if (names.empty()) return;
    if (names.size() == 1) {
        const std::u16string path = Absolute(d.folder, names[0]);
        // Typing a folder opens it in the list instead of ending the dialog, and the name field is
        // emptied for the file to come.
        if (IsFolder(path)) {
            d.folder = path;
            SetDlgItemTextW(dlg, XE_FILEDLG_NAME, u"");
            ShowFolder(dlg, d);
            return;
        }
    }
    std::vector<std::u16string> paths;
    for (const std::u16string& n : names) {
        std::u16string path = Absolute(d.folder, n);
        // With "txt" as default, "notes" becomes "notes.txt", unless a file called "notes" already
        // exists. This comes before the checks below so that they test the name that is really
        // returned.
        if (o.lpstrDefExt && *o.lpstrDefExt && !HasExtension(path) && !Exists(path))
            path += u"." + std::u16string(o.lpstrDefExt);
        if ((o.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(FolderOf(path))) {
            Warn(dlg, path + u"\nPath does not exist.\nCheck the path and try again.");
            return;
        }
        if (!d.save && (o.Flags & OFN_FILEMUSTEXIST) && !Exists(path)) {
            Warn(dlg, path + u"\nFile not found.\nCheck the file name and try again.");
            return;
        }
        // Any answer but Yes goes back to the dialog, so the user can type another name.
        if (d.save && (o.Flags & OFN_OVERWRITEPROMPT) && Exists(path) &&
            MessageBoxW(dlg, (path + u" already exists.\nDo you want to replace it?").c_str(),
                        o.lpstrTitle ? o.lpstrTitle : u"Save As",
                        MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        paths.push_back(path);
    }
    // Several names come from one folder: the first one's.
    for (std::u16string& p : paths)
        if (FolderOf(p) != FolderOf(paths[0])) {
            // The buffer format has room for one folder only, so names from different folders
            // could not be expressed.
            Warn(dlg, p + u"\nAll files must be in one folder.");
            return;
        }
    const LRESULT type = SendDlgItemMessageW(dlg, XE_FILEDLG_TYPES, CB_GETCURSEL, 0, 0);
    // nFilterIndex counts from 1; 0 says that no type was selected.
    o.nFilterIndex = type >= 0 ? (DWORD)type + 1 : 0;
    if (!Answer(d, paths)) {
        // IDABORT differs from IDOK, so RunFileDialog returns FALSE, and d.error tells this from a
        // plain cancel.
        EndDialog(dlg, IDABORT);
        return;
    }
    // This changes the working folder of the whole process, and relative paths elsewhere with it,
    // unless the caller set OFN_NOCHANGEDIR.
    if (!(o.Flags & OFN_NOCHANGEDIR)) SetCurrentDirectoryW(FolderOf(paths[0]).c_str());
    EndDialog(dlg, IDOK);
}

INT_PTR CALLBACK FileProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // Later messages find the dialog's data through this pointer; it stays valid because the
        // modal call in RunFileDialog keeps the object on its stack.
        SetWindowLongPtrW(dlg, DWLP_USER, lParam);
        FileDialog& d = *(FileDialog*)lParam;
        const HWND types = GetDlgItem(dlg, XE_FILEDLG_TYPES);
        for (const std::u16string& l : d.labels)
            SendMessageW(types, CB_ADDSTRING, 0, (LPARAM)l.c_str());
        // Counts from 1, so index 2 selects entry 1. Zero or a number beyond the list selects the
        // first entry.
        const DWORD index = d.ofn->nFilterIndex;
        if (!d.labels.empty())
            SendMessageW(types, CB_SETCURSEL,
                         index >= 1 && index <= d.labels.size() ? index - 1 : 0, 0);
        // An initial name: its folder shown when it has one, its name typed.
        std::u16string initial = d.ofn->lpstrFile ? d.ofn->lpstrFile : u"";
        if (!initial.empty() && initial[0] == u'/') {
            // The folder of the initial name is used when RunFileDialog left folder empty, that
            // is, without a usable initial folder.
            if (d.folder.empty() && IsFolder(FolderOf(initial))) d.folder = FolderOf(initial);
            // The name is shortened when it lies in the folder shown; otherwise the full path
            // stays in the field, so that OK still means the same file.
            if (d.folder == FolderOf(initial)) initial = initial.substr(initial.rfind(u'/') + 1);
        }
        if (d.folder.empty()) d.folder = WorkingFolder();
        SetDlgItemTextW(dlg, XE_FILEDLG_NAME, initial.c_str());
        // Runs after the type selection and the folder are settled, since it reads both.
        ShowFolder(dlg, d);
        SetFocus(GetDlgItem(dlg, XE_FILEDLG_NAME));
        // FALSE tells the dialog manager to leave the focus where it was just set.
        return FALSE;
    }
    FileDialog* d = (FileDialog*)GetWindowLongPtrW(dlg, DWLP_USER);
    // Messages sent before WM_INITDIALOG find no pointer yet and are left to the default handling.
    if (!d || msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
    } else if (id == IDOK) {
        TakeNames(dlg, *d);
    } else if (id == XE_FILEDLG_TYPES && code == CBN_SELCHANGE) {
        ShowFolder(dlg, *d);
    } else if (id == XE_FILEDLG_LIST && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        std::u16string item;
        if (!SelectedItem(GetDlgItem(dlg, XE_FILEDLG_LIST), item)) return TRUE;
        // A single click on a folder changes nothing and a double click enters it; a single click
        // on a file copies its name to the field.
        const bool folder = !item.empty() && item.back() == u'/';
        if (folder && code == LBN_DBLCLK) {
            // In "/a/b" the item "../" is joined to "/a/b/../" and tidied to "/a".
            d->folder = Absolute(d->folder, item);
            SetDlgItemTextW(dlg, XE_FILEDLG_NAME, u"");
            ShowFolder(dlg, *d);
        } else if (!folder) {
            SetDlgItemTextW(dlg, XE_FILEDLG_NAME, item.c_str());
            // TakeNames reads the name from the field, so the field must be filled first.
            if (code == LBN_DBLCLK) TakeNames(dlg, *d);
        }
    }
    (void)lParam;
    return TRUE;
}

BOOL RunFileDialog(LPOPENFILENAMEW ofn, bool save) {
    // Clears the error of an earlier dialog, so that after a cancel the caller reads 0.
    xeport::ui::SetCommonDialogError(0);
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAMEW)) {
        xeport::ui::SetCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    FileDialog d{ofn, save, {}, {}, {}, 0};
    // The filter is a run of zero-terminated strings in pairs, label then pattern, closed by an
    // empty one: "Text", "*.txt", "" gives one pair. The additions of size + 1 step over the text
    // and its zero. A label without a pattern ends the loop and is dropped, which keeps the two
    // lists equally long.
    for (const WCHAR* f = ofn->lpstrFilter; f && *f;) {
        const std::u16string label = f;
        f += label.size() + 1;
        const std::u16string pattern = f;
        if (!*f) break;
        f += pattern.size() + 1;
        d.labels.push_back(label);
        d.patterns.push_back(pattern);
    }
    // The initial folder, else (left empty here) the one of an initial absolute name.
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
        d.folder = Absolute(WorkingFolder(), ofn->lpstrInitialDir);
    // A folder that does not exist is dropped, so FileProc falls back to the initial name's folder
    // or the working folder.
    if (!IsFolder(d.folder)) d.folder.clear();

    DialogTemplateBuilder tpl(kDialogStyle, 0, 0, 0, 260, 200,
                              ofn->lpstrTitle ? ofn->lpstrTitle : (save ? u"Save As" : u"Open"), 8,
                              u"MS Shell Dlg");
    tpl.AddItem(WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 0, 7, 7, 246, 10,
                XE_FILEDLG_FOLDER, kStatic);
    tpl.AddItem(WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | 0, 0, 7, 20, 246,
                122, XE_FILEDLG_LIST, kListBox);
    // The label is added directly before its edit because a static's mnemonic moves the focus to
    // the next control that can take it: Alt+N reaches the name field.
    tpl.AddItem(WS_VISIBLE | SS_LEFT, 0, 7, 150, 50, 10, 0xFFFF, kStatic, u"File &name:");
    tpl.AddItem(WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 60, 148, 136, 13,
                XE_FILEDLG_NAME, kEdit);
    tpl.AddItem(WS_VISIBLE | SS_LEFT, 0, 7, 169, 50, 10, 0xFFFF, kStatic, u"Files of &type:");
    // The height of 80 covers the dropped-down list, not just the closed box.
    tpl.AddItem(WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 60, 167, 136, 80,
                XE_FILEDLG_TYPES, kComboBox);
    AddOkCancel(tpl, 203, 147, 0, 19, save ? u"&Save" : u"&Open");
    const INT_PTR r =
        DialogBoxIndirectParamW(nullptr, tpl.Get(), ofn->hwndOwner, FileProc, (LPARAM)&d);
    // -1 means that the dialog could not be run, as opposed to a cancel by the user.
    if (r == -1) {
        xeport::ui::SetCommonDialogError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    // Still 0 after OK or Cancel; Answer sets it when the caller's buffer was too small.
    xeport::ui::SetCommonDialogError(d.error);
    return r == IDOK;
}

// ---------------------------------------------------------------- folder browser

struct Browser {
    // folder is the one on display and, after IDOK, the result from which SHBrowseForFolderW
    // builds its item list.
    LPBROWSEINFOW info;
    std::u16string folder;
};

// Makes a folder the current one and shows its subfolders. A path that is not a folder is still
// shown in the edit, with an empty list; the check comes when OK is pressed.
void ShowBrowsed(HWND dlg, Browser& b, const std::u16string& folder) {
    b.folder = folder;
    SetDlgItemTextW(dlg, XE_BROWSE_PATH, folder.c_str());
    const HWND list = GetDlgItem(dlg, XE_BROWSE_LIST);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::u16string> folders, files;
    // ListFolder gathers files too, but they are not shown here.
    if (IsFolder(folder)) ListFolder(folder, folders, files);
    if (folder != u"/" && IsFolder(folder)) SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)u"../");
    for (const std::u16string& f : folders)
        SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)(f + u"/").c_str());
}

INT_PTR CALLBACK BrowseProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(dlg, DWLP_USER, lParam);
        Browser& b = *(Browser*)lParam;
        // The pointer is stored and a folder shown before the callback runs, so the callback can
        // answer BFFM_INITIALIZED by sending BFFM_SETSELECTIONW and replace the start folder.
        ShowBrowsed(dlg, b, WorkingFolder());
        if (b.info->lpfn) b.info->lpfn(dlg, BFFM_INITIALIZED, 0, b.info->lParam);
        return TRUE;
    }
    Browser* b = (Browser*)GetWindowLongPtrW(dlg, DWLP_USER);
    if (!b) return FALSE;
    if (msg == BFFM_SETSELECTIONW) {
        // wParam TRUE: lParam is a path; otherwise an item list.
        std::u16string path;
        if (wParam && lParam) {
            path = (const WCHAR*)lParam;
        } else if (lParam) {
            // SHGetPathFromIDListW refuses paths that would not fit in kMaxPath units, zero
            // included, which is why the buffer has this size.
            WCHAR buffer[kMaxPath] = {};
            if (SHGetPathFromIDListW((LPCITEMIDLIST)lParam, buffer)) path = buffer;
        }
        // A relative path is resolved against the folder now shown.
        if (!path.empty()) ShowBrowsed(dlg, *b, Absolute(b->folder, path));
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
    } else if (id == IDOK) {
        // The edit decides, not the list's selection, so a typed path counts, relative ones
        // included.
        const std::u16string path = Absolute(b->folder, Text(dlg, XE_BROWSE_PATH));
        if (IsFolder(path)) {
            b->folder = path;
            EndDialog(dlg, IDOK);
        } else {
            Warn(dlg, path + u"\nThe folder does not exist.");
        }
    } else if (id == XE_BROWSE_LIST && code == LBN_DBLCLK) {
        std::u16string item;
        if (SelectedItem(GetDlgItem(dlg, XE_BROWSE_LIST), item)) {
            ShowBrowsed(dlg, *b, Absolute(b->folder, item));
            // Called after ShowBrowsed, so the path edit already holds the new folder when the
            // callback runs.
            if (b->info->lpfn) b->info->lpfn(dlg, BFFM_SELCHANGED, 0, b->info->lParam);
        }
    }
    return TRUE;
}

// ---------------------------------------------------------------- colour chooser

void SetNumber(HWND dlg, int id, unsigned value) {
    SetDlgItemTextW(dlg, id, U16(std::to_string(value)).c_str());
}

// The edit's whole number, or -1 when it holds anything else.
long Number(HWND dlg, int id) {
    const std::u16string t = Text(dlg, id);
    // Nine digits at most keep the sum within a 32-bit long: 999999999 is below 2147483647.
    if (t.empty() || t.size() > 9) return -1;
    long v = 0;
    for (char16_t c : t) {
        if (c < u'0' || c > u'9') return -1;
        // "120" runs through 1, 12 and 120. A sign, a space or another non-digit has already
        // returned -1.
        v = v * 10 + (c - u'0');
    }
    return v;
}

struct ColorChooser {
    LPCHOOSECOLORW cc;
};

INT_PTR CALLBACK ColorProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(dlg, DWLP_USER, lParam);
        const CHOOSECOLORW& cc = *((ColorChooser*)lParam)->cc;
        // Without CC_RGBINIT the caller's rgbResult is not read and the fields start at black.
        const COLORREF c = (cc.Flags & CC_RGBINIT) ? cc.rgbResult : 0;
        SetNumber(dlg, XE_COLOR_RED, GetRValue(c));
        SetNumber(dlg, XE_COLOR_GREEN, GetGValue(c));
        SetNumber(dlg, XE_COLOR_BLUE, GetBValue(c));
        return TRUE;
    }
    ColorChooser* c = (ColorChooser*)GetWindowLongPtrW(dlg, DWLP_USER);
    if (!c || msg != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
    } else if (LOWORD(wParam) == IDOK) {
        // The three parts are collected first and rgbResult is written once they are all valid, so
        // a bad entry or a cancel leaves the caller's colour unchanged.
        int part[3] = {};
        const int ids[3] = {XE_COLOR_RED, XE_COLOR_GREEN, XE_COLOR_BLUE};
        for (int i = 0; i < 3; ++i) {
            const long v = Number(dlg, ids[i]);
            // Number gives -1 for an empty or non-numeric field, so this one test covers that and
            // numbers above 255. The focus goes to the first field at fault.
            if (v < 0 || v > 255) {
                Warn(dlg, u"Enter a number from 0 to 255.");
                SetFocus(GetDlgItem(dlg, ids[i]));
                return TRUE;
            }
            part[i] = (int)v;
        }
        c->cc->rgbResult = RGB(part[0], part[1], part[2]);
        EndDialog(dlg, IDOK);
    }
    (void)lParam;
    return TRUE;
}

} // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) {
    return RunFileDialog(ofn, false);
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) {
    return RunFileDialog(ofn, true);
}

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info) {
    xeport::ui::SetCommonDialogError(0);
    // A null record gives the same answer as a cancel: no list.
    if (!info) return nullptr;
    Browser b{info, {}};
    DialogTemplateBuilder tpl(kDialogStyle, 0, 0, 0, 220, 190, u"Browse For Folder", 8,
                              u"MS Shell Dlg");
    tpl.AddItem(WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 7, 7, 206, 20, XE_BROWSE_TITLE, kStatic,
                info->lpszTitle ? info->lpszTitle : u"");
    tpl.AddItem(WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 0, 7, 30, 206, 110,
                XE_BROWSE_LIST, kListBox);
    tpl.AddItem(WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 7, 146, 206, 13,
                XE_BROWSE_PATH, kEdit);
    AddOkCancel(tpl, 109, 168, 54, 0);
    const INT_PTR r =
        DialogBoxIndirectParamW(nullptr, tpl.Get(), info->hwndOwner, BrowseProc, (LPARAM)&b);
    // Cancel and a dialog that could not be run both end here with nullptr.
    if (r != IDOK) return nullptr;
    if (info->pszDisplayName) {
        // The display name is the last part of the path: "/home/a" gives "a". The root is taken
        // whole, since nothing follows its slash.
        std::u16string name =
            b.folder == u"/" ? b.folder : b.folder.substr(b.folder.rfind(u'/') + 1);
        // The caller's buffer must hold kMaxPath units; a longer name is cut to 259 and the zero.
        name.resize(std::min(name.size(), kMaxPath - 1));
        std::copy(name.begin(), name.end(), info->pszDisplayName);
        info->pszDisplayName[name.size()] = 0;
    }
    // One item holding the path's UTF-16 units, then the zero item that ends a list.
    const size_t bytes = (b.folder.size() + 1) * sizeof(char16_t);
    // The item's size includes its own size field. For "/ab" the text with its zero takes 8 bytes,
    // so cb is 10 and the block 12.
    const size_t cb = sizeof(USHORT) + bytes;
    // The size field has 16 bits, so a longer path cannot be described.
    if (cb > 0xFFFF) return nullptr;
    // calloc leaves the last two bytes zero, and these are the item that ends the list. The caller
    // owns the block and releases it with ILFree.
    BYTE* block = (BYTE*)std::calloc(1, cb + sizeof(USHORT));
    if (!block) return nullptr;
    const USHORT size = (USHORT)cb;
    std::memcpy(block, &size, sizeof size);
    std::memcpy(block + sizeof(USHORT), b.folder.c_str(), bytes);
    return (PIDLIST_ABSOLUTE)block;
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path) {
    if (!path) return FALSE;
    // Set before the other checks, so every failure from here on leaves an empty string in the
    // caller's buffer.
    path[0] = 0;
    if (!list) return FALSE;
    USHORT cb = 0;
    // Copied bytewise, so the list need not be aligned for a USHORT.
    std::memcpy(&cb, list, sizeof cb);
    // Refuses the empty list, whose size is 0, and an item of up to 4 bytes, which has no room for
    // a character and its zero.
    if (cb <= sizeof(USHORT) + sizeof(char16_t)) return FALSE;
    // Reverses the layout of SHBrowseForFolderW: a cb of 10 gives 4 units, "/ab" and its zero. The
    // cut at the first zero below then leaves 3.
    const size_t units = (cb - sizeof(USHORT)) / sizeof(char16_t);
    const BYTE* at = (const BYTE*)list + sizeof(USHORT);
    std::u16string s(units, u'\0');
    std::memcpy(s.data(), at, units * sizeof(char16_t));
    s.resize(std::char_traits<char16_t>::length(s.c_str()));
    // The caller's buffer must hold kMaxPath units, so a path of 260 or more is refused rather
    // than cut.
    if (s.empty() || s.size() >= kMaxPath) return FALSE;
    std::copy(s.begin(), s.end(), path);
    path[s.size()] = 0;
    return TRUE;
}

void ILFree(LPITEMIDLIST list) {
    // Matches the calloc in SHBrowseForFolderW; a null list is allowed, as free ignores it.
    std::free(list);
}

BOOL ChooseColorW(LPCHOOSECOLORW cc) {
    xeport::ui::SetCommonDialogError(0);
    if (!cc || cc->lStructSize < sizeof(CHOOSECOLORW)) {
        xeport::ui::SetCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    ColorChooser c{cc};
    DialogTemplateBuilder tpl(kDialogStyle, 0, 0, 0, 160, 90, u"Color", 8, u"MS Shell Dlg");
    const WCHAR* labels[3] = {u"&Red:", u"&Green:", u"&Blue:"};
    const WORD ids[3] = {XE_COLOR_RED, XE_COLOR_GREEN, XE_COLOR_BLUE};
    for (int i = 0; i < 3; ++i) {
        // The rows are 18 units apart: labels at 9, 27 and 45, edits at 7, 25 and 43. Adding the
        // label just before its edit lets the mnemonic reach the edit.
        tpl.AddItem(WS_VISIBLE | SS_LEFT, 0, 7, (short)(9 + 18 * i), 40, 10, 0xFFFF, kStatic,
                    labels[i]);
        tpl.AddItem(WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, 0, 50, (short)(7 + 18 * i), 40,
                    13, ids[i], kEdit);
    }
    AddOkCancel(tpl, 103, 7, 0, 18);
    const INT_PTR r =
        DialogBoxIndirectParamW(nullptr, tpl.Get(), cc->hwndOwner, ColorProc, (LPARAM)&c);
    // A cancel leaves the error at 0, so the caller can tell it from a failure.
    if (r == -1) xeport::ui::SetCommonDialogError(CDERR_DIALOGFAILURE);
    return r == IDOK;
}
