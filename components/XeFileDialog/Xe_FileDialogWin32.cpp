// One showing of the file dialog: the flags, buffers and default extension of the
// Open and Save As dialogs, what a single or multiple choice leaves, and the folder
// browser opened at its own starting folder.
#include "components/XeFileDialog/Xe_FileDialogWin32.h"

#include <vector>

#include <xeport/commdlg.h>
#include <xeport/mfcdlgs.h>

#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "components/XeFileDialog/Xe_FileDialog.h"

namespace {

constexpr DWORD kFlags =
    OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_LONGNAMES | OFN_ENABLESIZING;
// Holds a whole multiple choice, the folder and the file names together. The dialog is told one
// element less, so the last one stays zero.
constexpr int kNamesSize = 20001;
constexpr int kTitleSize = 1025;
constexpr int kMaxPath = 260;

Xe_WString W(const std::u16string& s) {
    return Xe_WString(s.c_str(), (int)s.size());
}

// The pattern of the filter at the index ("|" between description and pattern).
Xe_WString PatternAt(const Xe_WString& filter, int index) {
    // Descriptions and patterns alternate, so the pattern of an index is item 2 * index + 1: in
    // "Text|*.txt|All|*.*", index 1 reads item 3, "*.*". A last pattern without a closing "|" runs
    // to the end, and an index past the filter gives an empty text.
    int from = 0;
    for (int item = 0;; ++item) {
        const int bar = filter.Find(u'|', from);
        if (item == 2 * index + 1) return bar < 0 ? filter.Mid(from) : filter.Mid(from, bar - from);
        if (bar < 0) return Xe_WString();
        from = bar + 1;
    }
}

// The text before the last place where the name occurs in the path.
Xe_WString Before(const std::u16string& path, const std::u16string& name) {
    // The search runs from the end because a folder may contain the same text: "C:/log/log" with
    // the name "log" gives "C:/log/". If the name is not found, the whole path is returned.
    const size_t at = name.empty() ? std::u16string::npos : path.rfind(name);
    return at == std::u16string::npos ? W(path) : W(path.substr(0, at));
}

// The window of the form that holds the component.
HWND FormWindow(Xe_FileDialog* owner) {
    Xe_Container* form = owner ? owner->GetOwnerContainer() : nullptr;
    Xe_Container* context = form ? form->GetWindowContext() : nullptr;
    return context ? context->GetHandle() : nullptr;
}

} // namespace

Xe_FileDialogWin32::~Xe_FileDialogWin32() = default;

Xe_WString Xe_FileDialogWin32::GetChosenName() {
    return m_strChosenName;
}

Xe_WString Xe_FileDialogWin32::GetChosenPath() {
    return m_strChosenPath;
}

int Xe_FileDialogWin32::GetChosenFilterIndex() {
    return m_nChosenFilterIndex;
}

Xe_WString Xe_FileDialogWin32::DefaultExtension(const Xe_WString& pattern) {
    // The first dot counts: "*.tar.gz" gives "tar.gz". A list such as "*.txt;*.log" gives none,
    // because the rest, "txt;*.log", holds a "*".
    const int dot = pattern.Find(u'.');
    if (dot < 0) return Xe_WString();
    const Xe_WString ext = pattern.Mid(dot + 1);
    if (ext.FindOneOf(u"*?") >= 0) return Xe_WString();
    return ext;
}

int Xe_FileDialogWin32::ShowDialog(const Xe_WString& startFolder, int changeFolder) {
    m_strChosenName.Empty();
    m_strChosenPath.Empty();
    if (!m_pOwner) return 0;
    const int multi = m_pOwner->GetMultiSelect();
    DWORD flags = kFlags;
    if (multi) flags |= OFN_ALLOWMULTISELECT;
    if (!changeFolder) flags |= OFN_NOCHANGEDIR;
    if (XeComIs(m_pOwner->GetTypeText(), u"DIR")) return SelectDirectory(startFolder);
    // A type that is neither DIR nor OPEN gets the Save As dialog.
    const BOOL open = XeComIs(m_pOwner->GetTypeText(), u"OPEN") ? TRUE : FALSE;

    // These buffers, like ext below, are declared ahead of the dialog because m_ofn keeps bare
    // pointers to them while DoModal runs.
    std::vector<WCHAR> names(kNamesSize, 0), title(kTitleSize, 0);
    const Xe_WString initial = multi ? Xe_WString() : m_pOwner->GetFileName();
    const int index = m_pOwner->GetFilterIndex();
    Xe_WString ext;
    if (index >= 0 && m_pOwner->GetAppendExtDefault() == 1)
        ext = DefaultExtension(PatternAt(m_pOwner->GetFilter(), index));

    CWnd* parent = CWnd::FromHandle(FormWindow(m_pOwner));
    CFileDialog dialog(open, nullptr, initial, flags, m_pOwner->GetFilter(), parent);
    dialog.m_ofn.lpstrFileTitle = title.data();
    dialog.m_ofn.nMaxFileTitle = kTitleSize - 1;
    if (multi) {
        dialog.m_ofn.lpstrFile = names.data();
        dialog.m_ofn.nMaxFile = kNamesSize - 1;
    }
    if (!startFolder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = startFolder;
    // The dialog counts filters from 1 and the component from 0, so index 0 is passed as 1; the
    // choice is converted back after the dialog closes.
    dialog.m_ofn.nFilterIndex = (DWORD)(index + 1);
    if (!ext.IsEmpty()) dialog.m_ofn.lpstrDefExt = ext;
    // The life flag is fetched before the modal loop, because m_pOwner may be gone when DoModal
    // returns. The shared copy can still be read then, and a 0 ends the call before the owner is
    // touched.
    const std::shared_ptr<const int> life = m_pOwner->GetLife();
    if (dialog.DoModal() != IDOK || !*life) return 0;

    const std::u16string name = dialog.GetFileName(), path = dialog.GetPathName();
    if (multi) {
        Xe_VariantList& list = m_pOwner->GetNameList();
        list.Clear();
        // A file name here means that one file was chosen, and it is split as in single mode.
        // Without one, the path is taken as the folder and the names come from the iteration.
        if (!name.empty()) {
            m_strChosenName = W(name);
            m_strChosenPath = Before(path, name);
            list.Add(Xe_Variant(m_strChosenName));
        } else {
            m_strChosenPath = W(path);
            if (m_strChosenPath.ReverseFind(u'/') != m_strChosenPath.GetLength() - 1)
                m_strChosenPath += u"/";
            for (POSITION at = dialog.GetStartPosition(); at;) {
                const std::u16string full = dialog.GetNextPathName(at);
                // Without a "/", rfind gives npos, and npos + 1 is 0, so the whole text is kept.
                list.Add(Xe_Variant(W(full.substr(full.rfind(u'/') + 1))));
            }
            if (list.Count() > 0) m_strChosenName = list.GetItemNN(0)->ToString();
        }
    } else {
        m_strChosenName = W(name);
        m_strChosenPath = Before(path, name);
    }
    m_nChosenFilterIndex = dialog.m_ofn.nFilterIndex ? (int)dialog.m_ofn.nFilterIndex - 1 : 0;
    return 1;
}

int Xe_FileDialogWin32::SelectDirectory(const Xe_WString& startFolder) {
    Xe_WString folder;
    if (!BrowseFolder(u"Select Directory", startFolder, folder)) {
        m_strChosenPath.Empty();
        return 0;
    }
    // Final slashes are dropped, so "/data//" becomes "/data"; the length test keeps the root "/"
    // from becoming empty.
    while (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == u'/')
        folder = folder.Left(folder.GetLength() - 1);
    m_strChosenPath = folder;
    return 1;
}

int Xe_FileDialogWin32::BrowseFolder(const WCHAR* title, const Xe_WString& startFolder,
                                     Xe_WString& path) {
    // The starting folder travels with this browser: browsers of other threads open
    // at their own.
    BROWSEINFOW info{};
    info.hwndOwner = m_pOwner ? m_pOwner->GetParentWnd() : nullptr;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = &Xe_FileDialogWin32::BrowseCallback;
    // Passing the address is enough, because SHBrowseForFolderW returns only after the browser has
    // closed.
    info.lParam = (LPARAM)&startFolder;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return 0;
    WCHAR buffer[kMaxPath] = {};
    const BOOL ok = SHGetPathFromIDListW(chosen, buffer);
    // The returned item list belongs to the caller, so it is freed before the conversion result is
    // tested and neither exit leaks it.
    ILFree(chosen);
    if (!ok) return 0;
    path = buffer;
    return 1;
}

int Xe_FileDialogWin32::BrowseCallback(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
    const Xe_WString* start = (const Xe_WString*)data;
    // The selection can be set only once the browser reports itself initialised. TRUE says that
    // the last argument is a path text and not an item list; an empty start leaves the browser's
    // own selection.
    if (msg == BFFM_INITIALIZED && start && !start->IsEmpty())
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, (LPARAM)(const WCHAR*)*start);
    return 0;
}
