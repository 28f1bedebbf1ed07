// The common dialogs for files, folders and colours: GetOpenFileNameW,
// GetSaveFileNameW, SHBrowseForFolderW and ChooseColorW.
//
// Each is a modal dialog window of the layer (DialogBoxIndirectParamW), so a host's
// user answers it and a test answers it through the dialog-box service
// (xeport/dialog.h): the service is given the dialog once it is initialised, sets
// its controls (the ids below) and presses OK or Cancel as a user would. A dialog
// the service leaves open is cancelled.
//
// Paths are native paths, "/" between folders, and come back exactly as chosen:
// nothing in them is expanded. A name typed in the file dialogs is taken relative
// to the folder shown; a typed folder is entered instead of chosen.
//
// File dialogs: the folder shown is lpstrInitialDir, else the folder of an initial
// absolute name in lpstrFile, else the working folder. The list shows the folders
// (with a final "/") and then the files that match a pattern of the chosen filter
// (";"-separated, "*" and "?" wildcards, without regard to case). OK with a name:
// OFN_FILEMUSTEXIST (in an Open dialog) and OFN_PATHMUSTEXIST refuse a missing file
// or folder with a message box and keep the dialog open; a name without an extension gets
// lpstrDefExt; OFN_OVERWRITEPROMPT asks before an existing file is chosen in a
// Save As dialog (MB_YESNO), and No keeps the dialog open. With
// OFN_ALLOWMULTISELECT names may be given in double quotes, several at once: one
// name gives its full path, several the folder, then each name, each ended by a
// zero, the whole ended by a second zero. Without OFN_NOCHANGEDIR the working
// folder becomes the chosen file's folder. A result too long for nMaxFile ends the
// dialog with FALSE and FNERR_BUFFERTOOSMALL.
//
// The folder browser shows the selected folder in an edit and its subfolders in a
// list; its callback gets BFFM_INITIALIZED with lParam as its data, and
// BFFM_SETSELECTIONW selects a folder. OK answers an item list (free it with
// ILFree) of the folder, which must exist; SHGetPathFromIDListW reads it.
//
// The colour chooser edits red, green and blue (0 to 255); CC_RGBINIT starts from
// rgbResult (its low three bytes).
#pragma once

#include "xeport/dialog.h"
#include "xeport/user.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define FNERR_BUFFERTOOSMALL 0x3003

// Control ids of the file dialogs.
#define XE_FILEDLG_FOLDER 0x0440 // static: the folder shown
#define XE_FILEDLG_TYPES 0x0470  // drop-down list: the filters
#define XE_FILEDLG_LIST 0x0460   // list box: folders, then matching files
#define XE_FILEDLG_NAME 0x0480   // edit: the name typed or picked

// Control ids of the folder browser and the colour chooser.
#define XE_BROWSE_TITLE 0x3742
#define XE_BROWSE_LIST 0x3741
#define XE_BROWSE_PATH 0x3744
#define XE_COLOR_RED 706
#define XE_COLOR_GREEN 707
#define XE_COLOR_BLUE 708

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter; // description, pattern, ... each ended by a zero; a second zero ends it
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // from 1
    LPWSTR lpstrFile;   // in: the initial name; out: the chosen path(s)
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle; // out: the chosen name without folder
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;    // of the name in lpstrFile
    WORD nFileExtension; // of the extension in lpstrFile, 0 for none
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
typedef OPENFILENAMEW* LPOPENFILENAMEW;

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_EDITBOX 0x00000010
#define BIF_NEWDIALOGSTYLE 0x00000040

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSELECTIONW (WM_USER + 103)

typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

#pragma pack(push, 1)
struct SHITEMID {
    USHORT cb; // with itself
    BYTE abID[1];
};
#pragma pack(pop)
struct ITEMIDLIST {
    SHITEMID mkid;
};
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;

struct BROWSEINFOW {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot; // null: the whole file system
    LPWSTR pszDisplayName;  // out when given: the folder's own name, MAX_PATH units
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFOW* LPBROWSEINFOW;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors; // 16 colours, may be null
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
};
typedef CHOOSECOLORW* LPCHOOSECOLORW;

// TRUE when the user confirmed; FALSE for Cancel, with CommDlgExtendedError
// (xeport/print.h) 0, or for a failure, with its code.
XE_PORT_UI_API BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
XE_PORT_UI_API BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
// The chosen folder's item list, or null for Cancel.
XE_PORT_UI_API PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info);
// The folder of an item list into path (MAX_PATH units); FALSE when it names none.
XE_PORT_UI_API BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path);
XE_PORT_UI_API void ILFree(LPITEMIDLIST list);
XE_PORT_UI_API BOOL ChooseColorW(LPCHOOSECOLORW cc);
