// SIGTERM and SIGINT sent to the desktop program: a script that never returns on the
// user-interface thread is stopped with the engine's stop error, then the frame gets
// the close its caption button would send.
#include <gtest/gtest.h>
#include <xeport/threadid.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "hosts/Kestrova330/EndRequests.h"
#include "XeScriptLib/Xe_Script.h"
#include "XeBaseLib/Xe_StrList.h"
#include "ui_test_util.h"

using namespace uitest;

namespace {

struct EndRequests : UiTest {};

TEST_F(EndRequests, ASignalStopsARunawayScriptThenClosesTheFrame) {
    const DWORD self = GetCurrentThreadId();
    XeWatchEndRequests(self);
    HWND frame = MakeTop();
    int closes = 0;
    SetHandler(frame, [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        if (msg != WM_CLOSE) return false;
        ++closes;
        *result = 0;
        return true;
    });
    XeSetEndRequestFrame(frame);
    ASSERT_EQ(Xe_ScriptSettings::Get().GetStepLimit(), 0);
    Xe_Script script;
    Xe_WStrList errors;
    ASSERT_EQ(script.Parse(u"test", u"function OnLoadCompleted() { while (true) { } }", nullptr, &errors), 0);
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        // Sent until the run has ended: the first may come before the run begins.
        std::atomic<bool> ended{false};
        std::thread sender([&] {
            while (!ended.load()) {
                kill(getpid(), sig);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        Xe_Variant result;
        EXPECT_EQ(script.ExecFunc(u"OnLoadCompleted", nullptr, result), XE_ERR_SCRIPT_STOPPED);
        ended = true;
        sender.join();
        EXPECT_TRUE(XeEndRequested());
        const int before = closes;
        for (int i = 0; i < 500 && closes == before; ++i) {
            Pump();
            usleep(2000);
        }
        EXPECT_GT(closes, before) << "the frame was asked to close";
    }
    XeSetEndRequestFrame(nullptr);
}

} // namespace
