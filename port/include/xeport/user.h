// Windows and messages: window classes, windows and their tree, geometry, text,
// per-thread message queues, sent and posted messages, timers.
//
// The window manager is our own and headless: windows live in one process-wide
// table and belong to the thread that created them. Each such thread has a queue
// with three parts (messages sent from other threads, posted messages, input);
// WM_PAINT and WM_TIMER are not queued but made when the queue is otherwise empty,
// from the update regions and from the layer's clock (xeport/clock.h), so a test
// that pins the clock sees timers fire only when it advances it.
//
// Windows' order of retrieval is kept: sent messages are handled first (inside
// GetMessageW/PeekMessageW, never returned), then posted messages, input, WM_QUIT
// (after PostQuitMessage, once nothing is posted), WM_PAINT, and last WM_TIMER.
#pragma once

#include "xeport/windef.h"
#include "xeport/winmsg.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000
#define CS_DROPSHADOW 0x00020000

// Window styles
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

// Extended window styles
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_LEFT 0x00000000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LTRREADING 0x00000000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_RIGHTSCROLLBAR 0x00000000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOINHERITLAYOUT 0x00100000L
#define WS_EX_LAYOUTRTL 0x00400000L
#define WS_EX_COMPOSITED 0x02000000L
#define WS_EX_NOACTIVATE 0x08000000L

#define CW_USEDEFAULT ((int)0x80000000)

#define HWND_DESKTOP ((HWND)0)
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_MESSAGE ((HWND)-3)
#define HWND_BROADCAST ((HWND)0xffff)

// GetWindowLongPtrW / SetWindowLongPtrW
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_HINSTANCE GWLP_HINSTANCE
#define GWL_HWNDPARENT GWLP_HWNDPARENT
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA

// GetClassLongPtrW / SetClassLongPtrW
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6

// GetAncestor
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ChildWindowFromPointEx
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// SetWindowPos
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

// Message retrieval
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)
#define PM_QS_INPUT (QS_INPUT << 16)
#define PM_QS_POSTMESSAGE ((QS_POSTMESSAGE | QS_HOTKEY | QS_TIMER) << 16)
#define PM_QS_PAINT (QS_PAINT << 16)
#define PM_QS_SENDMESSAGE (QS_SENDMESSAGE << 16)

#define ISMEX_NOSEND 0x00000000
#define ISMEX_SEND 0x00000001
#define ISMEX_NOTIFY 0x00000002
#define ISMEX_CALLBACK 0x00000004
#define ISMEX_REPLIED 0x00000008

#define USER_TIMER_MAXIMUM 0x7FFFFFFF
#define USER_TIMER_MINIMUM 0x0000000A

struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
typedef WNDCLASSEXW* LPWNDCLASSEXW;

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
typedef WNDCLASSW* LPWNDCLASSW;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

// Classes. Names compare without regard to case; a class is looked up among the
// classes of the module given, then the global ones (CS_GLOBALCLASS), then the
// layer's own. Registering returns the class atom.
XE_PORT_UI_API ATOM RegisterClassExW(const WNDCLASSEXW* wc);
XE_PORT_UI_API ATOM RegisterClassW(const WNDCLASSW* wc);
XE_PORT_UI_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
XE_PORT_UI_API BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW out);
XE_PORT_UI_API int GetClassNameW(HWND hwnd, LPWSTR name, int maxCount);
XE_PORT_UI_API DWORD GetClassLongW(HWND hwnd, int index);
XE_PORT_UI_API ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);
XE_PORT_UI_API ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value);

// Windows. Creation sends, in order: the WH_CBT hook's HCBT_CREATEWND (which may
// refuse), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY
// to the ancestors of a child, then shows the window when it has WS_VISIBLE. New
// child windows go to the bottom of their siblings (so the first child created is
// first in tab order), new top-level windows to the top. Destruction sends
// WM_DESTROY from the window down to its descendants, then WM_NCDESTROY from the
// deepest descendants up; the handle is dead once DestroyWindow returns.
XE_PORT_UI_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName,
                                    DWORD style, int x, int y, int width, int height, HWND parent,
                                    HMENU menuOrId, HINSTANCE instance, LPVOID param);
XE_PORT_UI_API BOOL DestroyWindow(HWND hwnd);
XE_PORT_UI_API BOOL IsWindow(HWND hwnd);
XE_PORT_UI_API BOOL IsWindowVisible(HWND hwnd);
XE_PORT_UI_API BOOL IsWindowEnabled(HWND hwnd);
XE_PORT_UI_API BOOL IsIconic(HWND hwnd);
XE_PORT_UI_API BOOL IsZoomed(HWND hwnd);
XE_PORT_UI_API BOOL IsChild(HWND parent, HWND hwnd);
XE_PORT_UI_API DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

XE_PORT_UI_API LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
XE_PORT_UI_API LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam,
                                       LPARAM lParam);

// Window data. Negative indexes are the GWL*/GWLP* values; 0 and up address the
// class's extra window bytes. Changing GWL_STYLE or GWL_EXSTYLE sends
// WM_STYLECHANGING and WM_STYLECHANGED; frame changes take effect with
// SetWindowPos(SWP_FRAMECHANGED).
XE_PORT_UI_API LONG GetWindowLongW(HWND hwnd, int index);
XE_PORT_UI_API LONG SetWindowLongW(HWND hwnd, int index, LONG value);
XE_PORT_UI_API LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
XE_PORT_UI_API LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);

// The tree and the z-order.
XE_PORT_UI_API HWND GetDesktopWindow();
XE_PORT_UI_API HWND GetParent(HWND hwnd);
XE_PORT_UI_API HWND SetParent(HWND hwnd, HWND newParent);
XE_PORT_UI_API HWND GetAncestor(HWND hwnd, UINT flags);
XE_PORT_UI_API HWND GetWindow(HWND hwnd, UINT cmd);
XE_PORT_UI_API HWND GetTopWindow(HWND hwnd);
XE_PORT_UI_API HWND GetNextWindow(HWND hwnd, UINT cmd);
XE_PORT_UI_API BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
XE_PORT_UI_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
XE_PORT_UI_API BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param);
XE_PORT_UI_API HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
XE_PORT_UI_API HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className,
                                  LPCWSTR windowName);

// Position, size and state. SetWindowPos sends WM_WINDOWPOSCHANGING, then, when the
// size or the frame changes, WM_NCCALCSIZE; a visible window whose frame changed
// gets WM_NCPAINT (and a pending erase WM_ERASEBKGND) before WM_WINDOWPOSCHANGED,
// whose default handling sends WM_MOVE and WM_SIZE. An unchanged position or size
// counts as SWP_NOMOVE or SWP_NOSIZE. Calls on a window of another thread run on
// that thread, the caller waiting.
XE_PORT_UI_API BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                                 UINT flags);
XE_PORT_UI_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
XE_PORT_UI_API BOOL BringWindowToTop(HWND hwnd);
XE_PORT_UI_API BOOL ShowWindow(HWND hwnd, int cmd);
XE_PORT_UI_API BOOL EnableWindow(HWND hwnd, BOOL enable);

// Rectangles and coordinate mapping. Right-to-left mirroring of client
// coordinates (WS_EX_LAYOUTRTL) is not applied: the style is kept, coordinates
// stay left to right.
XE_PORT_UI_API BOOL GetWindowRect(HWND hwnd, LPRECT rect);
XE_PORT_UI_API BOOL GetClientRect(HWND hwnd, LPRECT rect);
XE_PORT_UI_API BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
XE_PORT_UI_API BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
XE_PORT_UI_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
XE_PORT_UI_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
XE_PORT_UI_API HWND WindowFromPoint(POINT pt);
XE_PORT_UI_API HWND ChildWindowFromPoint(HWND parent, POINT pt);
XE_PORT_UI_API HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags);

XE_PORT_UI_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
XE_PORT_UI_API BOOL SetRectEmpty(LPRECT rect);
XE_PORT_UI_API BOOL CopyRect(LPRECT dst, const RECT* src);
XE_PORT_UI_API BOOL IsRectEmpty(const RECT* rect);
XE_PORT_UI_API BOOL EqualRect(const RECT* a, const RECT* b);
XE_PORT_UI_API BOOL PtInRect(const RECT* rect, POINT pt);
XE_PORT_UI_API BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
XE_PORT_UI_API BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
XE_PORT_UI_API BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);
XE_PORT_UI_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
XE_PORT_UI_API BOOL InflateRect(LPRECT rect, int dx, int dy);

// Text: through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH, which the default
// procedure answers from the window's own text.
XE_PORT_UI_API BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
XE_PORT_UI_API int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount);
XE_PORT_UI_API int GetWindowTextLengthW(HWND hwnd);

// Dialog-style identities of child windows.
XE_PORT_UI_API int GetDlgCtrlID(HWND hwnd);
XE_PORT_UI_API HWND GetDlgItem(HWND dialog, int id);

// Messages. SendMessageW calls the procedure directly on the owner thread; from
// another thread it waits until the owner has handled the message, and while it
// waits it handles the messages other threads send to its own thread, so mutual
// sends never deadlock. A message to a window whose thread ends unanswered gives 0.
// Messages that carry pointers (WM_SETTEXT, WM_COPYDATA…) cannot be posted
// (ERROR_MESSAGE_SYNC_ONLY). A queue holds at most 10000 posted messages
// (ERROR_NOT_ENOUGH_QUOTA), as on Windows.
XE_PORT_UI_API LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
XE_PORT_UI_API BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
XE_PORT_UI_API BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
XE_PORT_UI_API void PostQuitMessage(int exitCode);
// 1 for a message, 0 for WM_QUIT, -1 for a bad window filter.
XE_PORT_UI_API BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
XE_PORT_UI_API BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax,
                                 UINT removeFlags);
XE_PORT_UI_API BOOL WaitMessage();
XE_PORT_UI_API LRESULT DispatchMessageW(const MSG* msg);
XE_PORT_UI_API BOOL TranslateMessage(const MSG* msg);
XE_PORT_UI_API DWORD GetQueueStatus(UINT flags);
XE_PORT_UI_API BOOL GetInputState();
XE_PORT_UI_API BOOL InSendMessage();
XE_PORT_UI_API DWORD InSendMessageEx(LPVOID reserved);
XE_PORT_UI_API BOOL ReplyMessage(LRESULT result);
XE_PORT_UI_API DWORD GetMessagePos();
XE_PORT_UI_API LONG GetMessageTime();
// 0xC000 to 0xFFFF; the same name (without regard to case) gives the same number,
// shared with RegisterClipboardFormatW.
XE_PORT_UI_API UINT RegisterWindowMessageW(LPCWSTR name);

// Timers on the layer's clock. A due timer gives one WM_TIMER however long it was
// overdue; it is due again its interval after that message was taken. The interval
// is limited to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM. With a null window the id
// is chosen (unless it names an existing timer of the thread) and returned.
// DispatchMessageW calls a timer procedure only for a live timer that has it.
XE_PORT_UI_API UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
XE_PORT_UI_API BOOL KillTimer(HWND hwnd, UINT_PTR id);

namespace xeport {

class ClockEvent;
enum class WaitClock;

// Windows still alive (the desktop not counted), for leak checks.
XE_PORT_UI_API int UiWindowCount();

// Waits, as WaitMessage, until this thread's queue holds a message or input it would
// retrieve, the event (when given) is set, or ms have passed on the clock:
// WAIT_OBJECT_0 for the event, WAIT_OBJECT_0 + 1 for a message, WAIT_TIMEOUT (the
// answers of xeport/event.h). Messages sent by other threads are handled meanwhile.
XE_PORT_UI_API DWORD MsgWaitForEvent(const ClockEvent* event, DWORD ms, WaitClock clock);

} // namespace xeport
