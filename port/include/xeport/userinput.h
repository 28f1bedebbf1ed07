// Input: focus, activation and capture; the keyboard and mouse state fed by
// injected input; mouse tracking; the caret; cursors; dialog-style keyboard
// navigation.
//
// Order of notifications, as on Windows: SetFocus asks the WH_CBT hook
// (HCBT_SETFOCUS, which may refuse), activates the new focus's top-level window
// when it is not active, then sends WM_KILLFOCUS to the old focus (wParam the new
// one) and WM_SETFOCUS to the new (wParam the old one); GetFocus already answers
// the new window inside WM_KILLFOCUS. Activation sends WM_NCACTIVATE and
// WM_ACTIVATE (WA_INACTIVE) to the old active window, then WM_NCACTIVATE and
// WM_ACTIVATE to the new one, and moves the focus into it when it is elsewhere.
// SetCapture and ReleaseCapture send WM_CAPTURECHANGED to the window losing the
// capture (lParam the new capture window or null).
//
// Injected input (SendInput, or the xeport helpers below) goes to the input part
// of the queue of the thread that owns its target: keys to the focus window (to
// the active window as WM_SYS* when nothing has the focus), mouse messages to the
// capture window or the window under the cursor (hidden windows are skipped, a
// disabled child passes them to its parent). When the thread takes the message it
// hit-tests (WM_NCHITTEST), sends WM_MOUSEACTIVATE for a click in an inactive
// window and WM_SETCURSOR, turns a second click into a double click for classes
// with CS_DBLCLKS, and updates the thread's key state, which GetKeyState reads;
// GetAsyncKeyState reads the state at injection. TranslateMessage makes WM_CHAR
// (WM_SYSCHAR with Alt) from a US keyboard layout.
#pragma once

#include "xeport/user.h"
#include "xeport/vkeys.h"

// TrackMouseEvent
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;

// SendInput
#define INPUT_MOUSE 0
#define INPUT_KEYBOARD 1
#define INPUT_HARDWARE 2
#define KEYEVENTF_EXTENDEDKEY 0x0001
#define KEYEVENTF_KEYUP 0x0002
#define KEYEVENTF_UNICODE 0x0004
#define KEYEVENTF_SCANCODE 0x0008
#define MOUSEEVENTF_MOVE 0x0001
#define MOUSEEVENTF_LEFTDOWN 0x0002
#define MOUSEEVENTF_LEFTUP 0x0004
#define MOUSEEVENTF_RIGHTDOWN 0x0008
#define MOUSEEVENTF_RIGHTUP 0x0010
#define MOUSEEVENTF_MIDDLEDOWN 0x0020
#define MOUSEEVENTF_MIDDLEUP 0x0040
#define MOUSEEVENTF_WHEEL 0x0800
#define MOUSEEVENTF_HWHEEL 0x1000
#define MOUSEEVENTF_VIRTUALDESK 0x4000
#define MOUSEEVENTF_ABSOLUTE 0x8000

struct MOUSEINPUT {
    LONG dx;
    LONG dy;
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};

struct KEYBDINPUT {
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};

struct HARDWAREINPUT {
    DWORD uMsg;
    WORD wParamL;
    WORD wParamH;
};

struct INPUT {
    DWORD type;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
        HARDWAREINPUT hi;
    };
};
typedef INPUT* LPINPUT;

// MapVirtualKeyW
#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1
#define MAPVK_VK_TO_CHAR 2
#define MAPVK_VSC_TO_VK_EX 3

// System cursors and icons, by resource id.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZE MAKEINTRESOURCEW(32640)
#define IDC_ICON MAKEINTRESOURCEW(32641)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// GetGUIThreadInfo flags
#define GUI_CARETBLINKING 0x00000001
#define GUI_INMOVESIZE 0x00000002
#define GUI_INMENUMODE 0x00000004
#define GUI_SYSTEMMENUMODE 0x00000008
#define GUI_POPUPMENUMODE 0x00000010

struct GUITHREADINFO {
    DWORD cbSize;
    DWORD flags;
    HWND hwndActive;
    HWND hwndFocus;
    HWND hwndCapture;
    HWND hwndMenuOwner;
    HWND hwndMoveSize;
    HWND hwndCaret;
    RECT rcCaret;
};
typedef GUITHREADINFO* LPGUITHREADINFO;

// Focus, activation, capture. Focus and activation are per thread; SetFocus on a
// window of another thread fails (null, ERROR_ACCESS_DENIED).
XE_PORT_UI_API HWND SetFocus(HWND hwnd);
XE_PORT_UI_API HWND GetFocus();
XE_PORT_UI_API HWND SetActiveWindow(HWND hwnd);
XE_PORT_UI_API HWND GetActiveWindow();
XE_PORT_UI_API BOOL SetForegroundWindow(HWND hwnd);
XE_PORT_UI_API HWND GetForegroundWindow();
XE_PORT_UI_API HWND SetCapture(HWND hwnd);
XE_PORT_UI_API BOOL ReleaseCapture();
XE_PORT_UI_API HWND GetCapture();
XE_PORT_UI_API BOOL GetGUIThreadInfo(DWORD threadId, LPGUITHREADINFO info);

// Keyboard and mouse state.
XE_PORT_UI_API SHORT GetKeyState(int vk);
XE_PORT_UI_API SHORT GetAsyncKeyState(int vk);
XE_PORT_UI_API BOOL GetKeyboardState(BYTE* state);
XE_PORT_UI_API BOOL SetKeyboardState(const BYTE* state);
XE_PORT_UI_API UINT MapVirtualKeyW(UINT code, UINT mapType);
XE_PORT_UI_API UINT SendInput(UINT count, const INPUT* inputs, int size);
// One key event through SendInput (flags: KEYEVENTF_*).
XE_PORT_UI_API void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extraInfo);
XE_PORT_UI_API BOOL GetCursorPos(LPPOINT pt);
// Moves the cursor like injected mouse movement (a WM_MOUSEMOVE follows).
XE_PORT_UI_API BOOL SetCursorPos(int x, int y);
XE_PORT_UI_API BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme);
XE_PORT_UI_API UINT GetDoubleClickTime();
XE_PORT_UI_API BOOL SetDoubleClickTime(UINT ms);

// The caret: one per thread, created hidden, shown when its hide count reaches 0.
XE_PORT_UI_API BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
XE_PORT_UI_API BOOL DestroyCaret();
XE_PORT_UI_API BOOL ShowCaret(HWND hwnd);
XE_PORT_UI_API BOOL HideCaret(HWND hwnd);
XE_PORT_UI_API BOOL SetCaretPos(int x, int y);
XE_PORT_UI_API BOOL GetCaretPos(LPPOINT pt);
XE_PORT_UI_API UINT GetCaretBlinkTime();
XE_PORT_UI_API BOOL SetCaretBlinkTime(UINT ms);

// Cursors: the system cursors by IDC_ id; the current one is recorded for the
// display and for tests. Cursors from module resources come with resources.
XE_PORT_UI_API HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
XE_PORT_UI_API HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
XE_PORT_UI_API HCURSOR SetCursor(HCURSOR cursor);
XE_PORT_UI_API HCURSOR GetCursor();
XE_PORT_UI_API int ShowCursor(BOOL show);

// Keyboard navigation among child windows: Tab and Shift+Tab through WS_TABSTOP
// windows, arrows through a WS_GROUP group, Enter and Escape as WM_COMMAND IDOK
// (or DM_GETDEFID's id) and IDCANCEL to the dialog, each unless the focus window's
// WM_GETDLGCODE asks for the key. TRUE when the message was for the dialog or its
// descendants (and has been handled or dispatched).
XE_PORT_UI_API BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
XE_PORT_UI_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
XE_PORT_UI_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

namespace xeport {

// Injection helpers with screen pixels (SendInput's absolute coordinates are
// normalised to 0..65535 over the primary monitor).
XE_PORT_UI_API void InputKey(WORD vk, bool up);
XE_PORT_UI_API void InputChar(WCHAR ch);
XE_PORT_UI_API void InputMouseMove(int x, int y);
// button: VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
XE_PORT_UI_API void InputMouseButton(int button, bool up);
XE_PORT_UI_API void InputMouseWheel(int delta, bool horizontal = false);

// The IDC_ id of a system cursor handle (0 for none).
XE_PORT_UI_API UINT CursorResourceId(HCURSOR cursor);

} // namespace xeport
