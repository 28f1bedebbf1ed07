// Popup menus: building them, item information, the standard edit menu of the
// built-in module "user32.dll", and tracking a popup in a modal loop.
//
// Tracking opens the popup as a top-level window of class "#32768" and runs its
// own loop until an item is chosen or the menu is cancelled. The owner gets
// WM_ENTERMENULOOP, WM_INITMENUPOPUP for each popup opened, WM_MENUSELECT as the
// highlight moves, WM_ENTERIDLE (MSGF_MENU, the popup window) whenever the queue
// is empty, and WM_EXITMENULOOP. Keys: Up and Down move over the items
// (separators skipped), Right or Enter opens a submenu, Left or Escape closes the
// innermost one, Escape on the first level and Alt cancel, Enter chooses. The
// mouse: moving highlights (and opens the submenu of an item), a button release
// over an item chooses it (the right button too with TPM_RIGHTBUTTON), a press
// outside every open popup cancels. A grayed or disabled item is never chosen.
// With TPM_RETURNCMD the chosen id is answered (0 when cancelled); otherwise
// WM_COMMAND is posted to the owner and TRUE answered (FALSE when cancelled).
//
// Geometry: a popup has a 3-pixel frame; a string item is the menu font's height
// plus 6 pixels high (at least its bitmap's height plus 2), a separator 8; the
// width is the widest caption plus 48 (a 22-pixel column for the check or
// bitmap on the left, 20 for the submenu arrow on the right, 6 spare). The
// popup's top-left is the point, moved left by the width for TPM_RIGHTALIGN or
// half of it for TPM_CENTERALIGN, up by the height for TPM_BOTTOMALIGN or half
// for TPM_VCENTERALIGN; a popup overlapping TPMPARAMS' exclusion rectangle goes
// below it, or above when it does not fit below, and stays at the point when it
// fits neither way; finally it is kept inside the screen. A submenu opens to the right of its item (to the left when it would
// leave the screen), its first item level with the item.
//
// Every message the loop takes is first offered to the thread's WH_MSGFILTER hooks
// with MSGF_MENU (mouse positions in screen coordinates); one they take is dropped.
// A typed character picks the entry of the innermost popup whose caption marks it
// with "&"; without one the owner is asked with WM_MENUCHAR (the character and
// MF_POPUP, the popup's menu) and its answer executes, selects, closes or ignores.
// WM_CANCELMODE taken by the loop, or reaching a window's default procedure,
// cancels the menu.
#pragma once

#include "xeport/user.h"

#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#define ERROR_CHILD_WINDOW_NOMENU 1436L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_HELP 0x00004000L
#define MF_END 0x00000080L

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
// WM_MENUCHAR answers, in the high word: ignore, close, choose the entry of the low word.
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3
#define WM_UNINITMENUPOPUP 0x0125
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define MSGF_DIALOGBOX 0
#define MSGF_MENU 2

struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
typedef MENUITEMINFOW* LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};
typedef TPMPARAMS* LPTPMPARAMS;

XE_PORT_UI_API HMENU CreatePopupMenu();
XE_PORT_UI_API HMENU CreateMenu();
// Destroys the menu and, with it, every submenu it holds.
XE_PORT_UI_API BOOL DestroyMenu(HMENU menu);
XE_PORT_UI_API BOOL IsMenu(HMENU menu);
// MF_POPUP: idOrSub is the submenu; MF_SEPARATOR: no text.
XE_PORT_UI_API BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCWSTR text);
XE_PORT_UI_API BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub,
                                LPCWSTR text);
// Replaces an entry in place (by position or command); a sub-menu it no longer
// opens is destroyed.
XE_PORT_UI_API BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub,
                                LPCWSTR text);
XE_PORT_UI_API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
XE_PORT_UI_API int GetMenuItemCount(HMENU menu);
XE_PORT_UI_API UINT GetMenuItemID(HMENU menu, int pos);
XE_PORT_UI_API HMENU GetSubMenu(HMENU menu, int pos);
// By command (searching submenus too, depth first) or by position. Answers the
// previous MF_GRAYED | MF_DISABLED bits, or -1 when there is no such item.
XE_PORT_UI_API BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
XE_PORT_UI_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
XE_PORT_UI_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);
XE_PORT_UI_API BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
XE_PORT_UI_API BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
XE_PORT_UI_API int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int maxCount, UINT flags);
// Menu resources: the module's RT_MENU resource (xeport/resource.h); menu 1 of the
// built-in "user32.dll" is the standard edit menu, one popup holding Undo (0x304),
// a separator, Cut (0x300), Copy (0x301), Paste (0x302), Delete (0x303), a
// separator and Select All (0xb1).
XE_PORT_UI_API HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
// A menu bar from a template in Windows' menu layout (MENUITEMTEMPLATEHEADER, then
// each level's items, the last of a level marked MF_END, a popup's items right
// after it); an item without id and text is a separator.
XE_PORT_UI_API HMENU LoadMenuIndirectW(const void* tpl);
XE_PORT_UI_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                                   const RECT* rect);
XE_PORT_UI_API BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner,
                                     LPTPMPARAMS params);
// While a popup is shown: the item's rectangle in screen coordinates.
XE_PORT_UI_API BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT pos, LPRECT rect);
XE_PORT_UI_API BOOL EndMenu();
// The menu of a top-level window (its GWLP_ID); a child window has none. The layer
// draws no menu bar in the frame: programs show their menus themselves, and
// DrawMenuBar has nothing to repaint.
XE_PORT_UI_API BOOL SetMenu(HWND hwnd, HMENU menu);
XE_PORT_UI_API HMENU GetMenu(HWND hwnd);
XE_PORT_UI_API BOOL DrawMenuBar(HWND hwnd);
