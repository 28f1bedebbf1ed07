// The framework's file and colour dialogs over the layer's common dialogs.
#include <xeport/mfcdlgs.h>

#include <algorithm>
#include <cstring>

// The dialog classes here keep the system's parameter structure as a member, fill it in the
// constructor and pass it to the common dialog call in DoModal. Callers may adjust that structure
// between the two steps, and the getters read the results from it afterwards. The structure points
// into buffers and strings of the same object, so these must stay in place and alive as long as it
// is used.
CCommonDialog::CCommonDialog(CWnd* parent) : CDialog(0, parent) {}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName,
                         DWORD dwFlags, LPCWSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog) {
    std::memset(&m_ofn, 0, sizeof m_ofn);
    std::memset(m_szFileName, 0, sizeof m_szFileName);
    std::memset(m_szFileTitle, 0, sizeof m_szFileTitle);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.lpstrFile = m_szFileName;
    // Capacity in characters, the ending zero included; hence at most 259 characters of the
    // initial name are copied below, and the zeroed buffer ends them.
    m_ofn.nMaxFile = 260;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = 64;
    if (lpszFileName) {
        const size_t n = std::min<size_t>(std::char_traits<char16_t>::length(lpszFileName), 259);
        std::copy(lpszFileName, lpszFileName + n, m_szFileName);
    }
    if (lpszDefExt && *lpszDefExt) {
        // The structure holds only a pointer, so the text is kept in a member that lives as long
        // as the dialog object.
        m_defExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_defExt.c_str();
    }
    // "|" separates the parts here; the system's form ends each with a zero.
    if (lpszFilter && *lpszFilter) {
        m_filter = lpszFilter;
        std::replace(m_filter.begin(), m_filter.end(), u'|', u'\0');
        // The list must end with an empty string. "Text|*.txt" becomes "Text", zero, "*.txt",
        // zero, and the string's own terminator supplies the second zero.
        m_filter.push_back(u'\0');
        m_ofn.lpstrFilter = m_filter.c_str();
    }
}

INT_PTR CFileDialog::DoModal() {
    // Taken at each run, since the parent's window may not have existed at construction.
    m_ofn.hwndOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    const BOOL ok = m_bOpenFileDialog ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

std::u16string CFileDialog::GetPathName() const {
    if (!m_ofn.lpstrFile) return std::u16string();
    return std::u16string(m_ofn.lpstrFile);
}

std::u16string CFileDialog::GetFileName() const {
    const std::u16string path = GetPathName();
    // Several names follow the folder: the path alone holds no name.
    if (m_ofn.nFileOffset > path.size()) return std::u16string();
    return path.substr(m_ofn.nFileOffset);
}

std::u16string CFileDialog::GetFileExt() const {
    const std::u16string path = GetPathName();
    // An offset of zero means that the name has no extension.
    if (m_ofn.nFileExtension == 0 || m_ofn.nFileExtension > path.size()) return std::u16string();
    return path.substr(m_ofn.nFileExtension);
}

std::u16string CFileDialog::GetFileTitle() const {
    const std::u16string name = GetFileName();
    const size_t dot = name.rfind(u'.');
    // A leading dot does not start an extension: "a.tar.gz" gives "a.tar", but ".profile" stays
    // whole.
    return dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The position is a plain pointer into the file buffer, so it is valid only until that buffer
// changes.
POSITION CFileDialog::GetStartPosition() const {
    return m_ofn.lpstrFile && *m_ofn.lpstrFile ? (POSITION)m_ofn.lpstrFile : nullptr;
}

std::u16string CFileDialog::GetNextPathName(POSITION& pos) const {
    const WCHAR* start = m_ofn.lpstrFile;
    const WCHAR* at = (const WCHAR*)pos;
    if (!start || !at) {
        pos = nullptr;
        return std::u16string();
    }
    const std::u16string first = start;
    const WCHAR* afterFirst = start + first.size() + 1;
    // One name: the buffer holds its full path alone.
    if (*afterFirst == 0) {
        pos = nullptr;
        return first;
    }
    // The first call starts at the folder, which is no result itself, so it steps on to the first
    // name. A buffer of "/a", "x" and "y" yields "/a/x" and then "/a/y".
    if (at == start) at = afterFirst;
    const std::u16string name = at;
    const WCHAR* next = at + name.size() + 1;
    // An empty string ends the list; a null position tells the caller to stop.
    pos = *next ? (POSITION)next : nullptr;
    std::u16string path = first;
    if (path.empty() || path.back() != u'/') path += u'/';
    return path + name;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
    std::memset(&m_cc, 0, sizeof m_cc);
    std::fill(std::begin(m_custom), std::end(m_custom), RGB(255, 255, 255));
    m_cc.lStructSize = sizeof m_cc;
    m_cc.rgbResult = clrInit;
    // Without CC_RGBINIT the dialog would ignore the initial colour in rgbResult.
    m_cc.Flags = dwFlags | CC_RGBINIT;
    m_cc.lpCustColors = m_custom;
}

INT_PTR CColorDialog::DoModal() {
    m_cc.hwndOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    return ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
}
