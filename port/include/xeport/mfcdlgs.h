// The framework's common dialogs: the file dialog over GetOpenFileNameW and
// GetSaveFileNameW, the colour dialog over ChooseColorW (xeport/commdlg.h). Texts
// come back as UTF-16 strings, paths as the user chose them.
#pragma once

#include <string>

#include "xeport/commdlg.h"
#include "xeport/mfc.h"

#ifndef XE_POSITION_DEFINED
#define XE_POSITION_DEFINED
struct __POSITION {};
typedef __POSITION* POSITION;
#endif

// A dialog the system shows by a call of its own rather than from a template.
class XE_PORT_MFC_API CCommonDialog : public CDialog {
public:
    explicit CCommonDialog(CWnd* parent);
};

// Open (bOpenFileDialog TRUE) or Save As. The filter is the framework's form,
// description and pattern each followed by "|" ("Text(*.txt)|*.txt|"); the
// initial file name goes to m_ofn.lpstrFile, the class's own buffer of 260 units,
// which a caller may replace with a bigger one (nMaxFile with it).
class XE_PORT_MFC_API CFileDialog : public CCommonDialog {
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr,
                         LPCWSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCWSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);

    // IDOK or IDCANCEL.
    INT_PTR DoModal() override;

    // Of the chosen file: the full path, the name, the extension (without "."), the
    // name without its extension. With several files chosen the name is empty and
    // the path is the folder.
    std::u16string GetPathName() const;
    std::u16string GetFileName() const;
    std::u16string GetFileExt() const;
    std::u16string GetFileTitle() const;
    // The chosen paths one by one: null after the last.
    POSITION GetStartPosition() const;
    std::u16string GetNextPathName(POSITION& pos) const;

    OPENFILENAMEW m_ofn;

protected:
    BOOL m_bOpenFileDialog;
    std::u16string m_filter;
    std::u16string m_defExt;
    WCHAR m_szFileName[260];
    WCHAR m_szFileTitle[64];
};

class XE_PORT_MFC_API CColorDialog : public CCommonDialog {
public:
    // The chooser starts from clrInit.
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }

    CHOOSECOLORW m_cc;

protected:
    COLORREF m_custom[16];
};
