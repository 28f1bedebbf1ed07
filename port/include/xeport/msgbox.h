// Message boxes. MessageBoxW never runs a loop of its own here: it asks the host's
// message-box service for the answer, so that a host can show the box its own way
// and a test scripts the answers; nothing ever blocks waiting for a user. Without
// a service the box is answered at once with its default button.
#pragma once

#include <string>
#include <vector>

#include "xeport/user.h"

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_USERICON 0x00000080L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_NOFOCUS 0x00008000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L
#define MB_RTLREADING 0x00100000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L
#define MB_MODEMASK 0x00003000L
#define MB_MISCMASK 0x0000C000L

// The answer (IDOK, IDCANCEL, IDYES…); 0 with ERROR_INVALID_PARAMETER for an
// unknown button set, or when the service answers a button the box does not have.
XE_PORT_UI_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// The display's alert sound for a box type (MB_OK, MB_ICONHAND…, 0xFFFFFFFF the
// plain beep). No display here plays one: every call is counted instead, so a
// test sees that a beep was asked for. TRUE.
XE_PORT_UI_API BOOL MessageBeep(UINT type);

namespace xeport {

struct MessageBoxRequest {
    HWND owner;
    LPCWSTR text;    // never null
    LPCWSTR caption; // "Error" when the caller gave none
    UINT type;
};

// Answers one box with one of its buttons' ids.
typedef int (*MessageBoxService)(void* context, const MessageBoxRequest* request);

// Installs the service (null: answer with the default button); returns the
// previous one, with its context in *previousContext when that is not null.
XE_PORT_UI_API MessageBoxService SetMessageBoxService(MessageBoxService service, void* context,
                                                      void** previousContext = nullptr);

// A box as a real dialog window for a host whose user answers it: the text above
// a centred row of the type's buttons, the default one focused; Escape answers
// Cancel (OK for a box of OK alone; a box without either ignores it). The answer,
// 0 when the dialog could not be shown. MessageBoxWindowService is the service
// that shows every box so: SetMessageBoxService(MessageBoxWindowService, nullptr).
XE_PORT_UI_API int MessageBoxWindow(const MessageBoxRequest* request);
XE_PORT_UI_API int MessageBoxWindowService(void* context, const MessageBoxRequest* request);

// The ids of the buttons of a box type in their order (at most 4), and the
// default one.
XE_PORT_UI_API int MessageBoxButtons(UINT type, int* ids);
XE_PORT_UI_API int MessageBoxDefaultButton(UINT type);

// The MessageBeep calls of the process so far.
XE_PORT_UI_API unsigned MessageBeepCount();

// A scripted service for tests: installed while it lives, it answers the boxes in
// order with the answers pushed (the default button once they run out) and keeps
// a copy of every box it was shown. For boxes shown on one thread at a time.
class XE_PORT_UI_API MessageBoxScript {
public:
    struct Shown {
        HWND owner;
        std::u16string text;
        std::u16string caption;
        UINT type;
        int answer;
    };

    MessageBoxScript();
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript&) = delete;
    MessageBoxScript& operator=(const MessageBoxScript&) = delete;

    void Push(int answer);
    int Count() const;
    const Shown& At(int index) const;

private:
    static int Answer(void* context, const MessageBoxRequest* request);

    std::vector<int> m_answers;
    size_t m_next = 0;
    std::vector<Shown> m_shown;
    MessageBoxService m_previous = nullptr;
    void* m_previousContext = nullptr;
};

} // namespace xeport
