// Hooks: WH_GETMESSAGE (every message GetMessageW or PeekMessageW is about to
// return; the procedure may change it), WH_MSGFILTER (every message a modal loop
// of the layer takes, with the loop's MSGF_ code: the popup menu loop gives
// MSGF_MENU and mouse positions in screen coordinates; a non-zero answer means the
// procedure took the message and the loop drops it) and WH_CBT (window creation, destruction,
// activation, focus and minimize/maximize, each of which the procedure may refuse
// by answering non-zero). A hook is for one thread or, with thread id 0, for all
// threads of the process; procedures run on the thread where the event happens,
// the most recently installed first.
#pragma once

#include "xeport/user.h"

typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

#define WH_MSGFILTER (-1)
#define WH_JOURNALRECORD 0
#define WH_JOURNALPLAYBACK 1
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_SYSMSGFILTER 6
#define WH_MOUSE 7
#define WH_DEBUG 9
#define WH_SHELL 10
#define WH_FOREGROUNDIDLE 11
#define WH_CALLWNDPROCRET 12
#define WH_KEYBOARD_LL 13
#define WH_MOUSE_LL 14

#define HC_ACTION 0

#define HCBT_MOVESIZE 0
#define HCBT_MINMAX 1
#define HCBT_QS 2
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
#define HCBT_ACTIVATE 5
#define HCBT_CLICKSKIPPED 6
#define HCBT_KEYSKIPPED 7
#define HCBT_SYSCOMMAND 8
#define HCBT_SETFOCUS 9

struct CBT_CREATEWNDW {
    CREATESTRUCTW* lpcs;
    HWND hwndInsertAfter;
};
typedef CBT_CREATEWNDW* LPCBT_CREATEWNDW;

struct CBTACTIVATESTRUCT {
    BOOL fMouse;
    HWND hWndActive;
};
typedef CBTACTIVATESTRUCT* LPCBTACTIVATESTRUCT;

// Only WH_GETMESSAGE, WH_MSGFILTER and WH_CBT are built; other kinds fail with
// ERROR_INVALID_HOOK_FILTER. A thread id that names no thread with a queue fails
// with ERROR_INVALID_PARAMETER.
XE_PORT_UI_API HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
XE_PORT_UI_API BOOL UnhookWindowsHookEx(HHOOK hook);
XE_PORT_UI_API LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// Offers a message to the thread's WH_MSGFILTER hooks with the loop's code; TRUE
// when one took it.
XE_PORT_UI_API BOOL CallMsgFilterW(MSG* msg, int code);
