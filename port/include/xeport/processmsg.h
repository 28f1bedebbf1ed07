// Window messages between the processes of one user: broadcasts of registered
// messages (BroadcastSystemMessageW) and messages to a window of another process
// that exposes itself (xeport::ExposeWindow, xeport::SendToProcessWindow).
//
// On Windows any process reaches any window. Here the messages travel over the
// user's sockets (xeport/usersock.h) and reach only what asked for them:
// - A process that registers a message name (RegisterWindowMessageW) listens on
//   "msg-<name key>-<pid>"; a broadcast of a registered message is handed to each
//   such process of the user by name and arrives there under that process's own
//   number for the name, at its top-level windows.
// - A window exposed with the messages it takes listens on "hwnd-<handle in
//   decimal>". Only those messages reach it; WM_COPYDATA's bytes travel with it
//   and the receiver builds the COPYDATASTRUCT; messages whose parameters point
//   into the sender's memory never travel. A peer of another user is refused at
//   the socket (its credentials), and everything refused answers 0 and is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "xeport/user.h"

#define BSF_QUERY 0x00000001
#define BSF_IGNORECURRENTTASK 0x00000002
#define BSF_FLUSHDISK 0x00000004
#define BSF_NOHANG 0x00000008
#define BSF_POSTMESSAGE 0x00000010
#define BSF_FORCEIFHUNG 0x00000020
#define BSF_NOTIMEOUTIFNOTHUNG 0x00000040
#define BSF_ALLOWSFW 0x00000080
#define BSF_SENDNOTIFYMESSAGE 0x00000100

#define BSM_ALLCOMPONENTS 0x00000000
#define BSM_VXDS 0x00000001
#define BSM_NETDRIVER 0x00000002
#define BSM_INSTALLABLEDRIVERS 0x00000004
#define BSM_APPLICATIONS 0x00000008
#define BSM_ALLDESKTOPS 0x00000010

#define BROADCAST_QUERY_DENY 0x424D5144

#ifndef ERROR_TIMEOUT
#define ERROR_TIMEOUT 1460L
#endif

#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008
#define SMTO_ERRORONEXIT 0x0020

// SendMessageW with a limit of ms milliseconds for a window of another thread
// (one of the caller's own threads is called directly, without a limit). While it
// waits the caller handles what other threads send it, unless SMTO_BLOCK; the
// other flags are taken and change nothing (no window counts as hung here). A
// message whose parameters point into the caller's memory waits as SendMessageW
// does, except WM_COPYDATA, whose record and bytes go with the send and stay
// valid for a receiver that answers late. Nonzero with the answer in *result;
// 0 with ERROR_TIMEOUT when the limit passed (the receiver's late answer is
// dropped), or with ERROR_INVALID_WINDOW_HANDLE.
// HWND_BROADCAST sends to each top-level window of the process with the limit for
// each, and WM_COPYDATA also to every window of the user's other processes exposed
// for it (xeport::SendToProcessWindow, the limit for each); the answer is 1.
XE_PORT_UI_API LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                           UINT flags, UINT ms, DWORD_PTR* result);

// Sends (or with BSF_POSTMESSAGE posts) the message to the top-level windows of
// this process (unless BSF_IGNORECURRENTTASK) and, for a registered message, of
// every process of the user that registered its name. With BSF_QUERY a window
// answering BROADCAST_QUERY_DENY stops the broadcast: 0. Otherwise a positive
// value; -1 with the last error for flags it does not know or a message whose
// parameters are pointers. recipients, when given, must name the applications
// (BSM_APPLICATIONS or BSM_ALLCOMPONENTS) for anything to be sent, and is set to
// BSM_APPLICATIONS.
XE_PORT_UI_API LONG BroadcastSystemMessageW(DWORD flags, LPDWORD recipients, UINT msg,
                                            WPARAM wParam, LPARAM lParam);

namespace xeport {

// The settings of the messages between processes.
struct ProcessMessageSettings {
    size_t maxCopyData = 1u << 20; // largest WM_COPYDATA taken, in bytes
    DWORD broadcastTimeoutMs = 5000; // how long a broadcast waits for each process
};
XE_PORT_UI_API ProcessMessageSettings GetProcessMessageSettings();
XE_PORT_UI_API void SetProcessMessageSettings(const ProcessMessageSettings& settings);

// Lets the window take the messages listed from the other processes of the user
// (exposing it again replaces the list). False when the window is not this
// process's or its socket cannot be made (another process of the user exposes a
// window of the same handle). The exposure ends with the window or with
// UnexposeWindow.
XE_PORT_UI_API bool ExposeWindow(HWND hwnd, const UINT* messages, size_t count);
XE_PORT_UI_API bool ExposeWindow(HWND hwnd, std::initializer_list<UINT> messages);
XE_PORT_UI_API bool UnexposeWindow(HWND hwnd);

// Sends the message to the exposed window of that handle in another process and
// waits at most ms (0: 5 seconds) for its answer, which goes to *result. For
// WM_COPYDATA lParam is the COPYDATASTRUCT whose bytes are sent. False, with 0 in
// *result, when the window is not exposed, refuses the message (ERROR_ACCESS_DENIED)
// or does not answer in time (ERROR_TIMEOUT). The calling thread handles no
// messages while it waits, so the other process's window must not send back to a
// window of this thread before it answers.
XE_PORT_UI_API bool SendToProcessWindow(DWORD window, UINT msg, WPARAM wParam, LPARAM lParam,
                                        DWORD ms, LRESULT* result);

// ---- the frames on the sockets, for the reader's tests ---------------------------

// A request: a message to a window, or a broadcast by name.
struct ProcessFrame {
    enum Kind : uint8_t { Window = 1, Broadcast = 2 };
    uint8_t kind = Window;
    uint32_t target = 0; // the window's handle; a broadcast's flags
    uint32_t msg = 0;    // the message; a broadcast's name length
    uint64_t wParam = 0;
    uint64_t lParam = 0; // WM_COPYDATA: its dwData
    std::vector<uint8_t> data; // WM_COPYDATA's bytes; a broadcast's name (UTF-16)
};

XE_PORT_UI_API std::vector<uint8_t> EncodeProcessFrame(const ProcessFrame& frame);

// Reads frames from a stream in whatever pieces it arrives. A frame that breaks the
// layout, or whose data is larger than the limit, stops the reader for good and
// delivers nothing.
class XE_PORT_UI_API ProcessFrameReader {
public:
    explicit ProcessFrameReader(size_t maxData);
    enum Result { NeedMore = 0, Ready = 1, Bad = -1, TooLarge = -2 };
    // Takes bytes from data until a frame is complete (*used tells how many);
    // Ready then, and Take gives the frame.
    Result Feed(const uint8_t* data, size_t size, size_t* used);
    ProcessFrame Take();

private:
    size_t m_max;
    std::vector<uint8_t> m_head;
    ProcessFrame m_frame;
    uint32_t m_dataBytes = 0;
    bool m_haveHead = false;
    Result m_state = NeedMore;
};

} // namespace xeport
