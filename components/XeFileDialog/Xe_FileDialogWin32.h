// Xe_FileDialogWin32: one showing of the file dialog component's dialog, made anew
// by each Open: the Open or Save As dialog, or the folder browser, and what the
// user chose in it.
#pragma once

#include <xeport/windef.h>

#include "XeBaseLib/Xe_WString.h"

class Xe_FileDialog;

class Xe_FileDialogWin32 {
public:
    explicit Xe_FileDialogWin32(Xe_FileDialog* owner) : m_pOwner(owner) {}
    virtual ~Xe_FileDialogWin32();

    // 1 when the user confirmed, 0 otherwise.
    virtual int ShowDialog(const Xe_WString& startFolder, int changeFolder);
    virtual Xe_WString GetChosenName();
    virtual Xe_WString GetChosenPath();
    virtual int GetChosenFilterIndex();

    int SelectDirectory(const Xe_WString& startFolder);
    // The folder chosen in the browser, which opens at the starting folder.
    int BrowseFolder(const WCHAR* title, const Xe_WString& startFolder, Xe_WString& path);
    // The browser's callback; its data is the starting folder of that one browser.
    static int BrowseCallback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

    // The default extension of a filter pattern ("*.txt" gives "txt"); none for a
    // pattern without ".", or one whose extension holds "*" or "?" ("*.*"), which
    // would otherwise be appended to a typed name.
    static Xe_WString DefaultExtension(const Xe_WString& pattern);

protected:
    Xe_FileDialog* m_pOwner; // not owned
    Xe_WString m_strChosenName;
    Xe_WString m_strChosenPath;
    int m_nChosenFilterIndex = 0;
};
