// Helpers of the window-layer tests: a window class whose procedure records every
// message it gets, and a fixture that pins the layer's clock.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/clock.h>
#include <xeport/hooks.h>
#include <xeport/msgbox.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>

namespace uitest {

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// The messages of recording windows, in the order they arrived (all threads).
std::vector<Logged>& Log();
void ClearLog();
// The message numbers one window got, leaving out the chatter named in skip.
std::vector<UINT> MessagesOf(HWND hwnd, const std::vector<UINT>& skip = {});
// Every logged message of the given numbers, in order, as (window, message).
std::vector<std::pair<HWND, UINT>> Only(const std::vector<UINT>& msgs);

// A handler may take a message before the default procedure: return true when
// it answered (in *result).
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
void SetHandler(HWND hwnd, Handler h);

// "XeRecord": CS_DBLCLKS, arrow cursor, recording procedure.
LPCWSTR RecordClass();
HWND MakeTop(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, int x = 100, int y = 100, int w = 300,
             int h = 200, DWORD exStyle = 0);
HWND MakeChild(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE,
               DWORD exStyle = 0);

// Takes and dispatches every message until the queue is empty.
int Pump();

// Leaves the thread as a new one would find it (ctest runs each test in a process
// of its own; this keeps the program right when run as a whole too).
void ResetUi();

struct UiTest : testing::Test {
    void SetUp() override {
        xeport::ClockPin(100000, 1797426309250);
        ClearLog();
    }
    void TearDown() override {
        ResetUi();
        xeport::ClockUnpin();
    }
};

// Layout with the fixed-metric font in place of every face.
struct FixedFontUiTest : UiTest {
    void SetUp() override;
    void TearDown() override;
};

} // namespace uitest
