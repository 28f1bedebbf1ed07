// A main frame window of 640 x 480 at 100, 50 on the layer's pinned clock, made
// without the platform start, for the frame's tests; the frame deletes itself with
// its window.
#pragma once

#include <gtest/gtest.h>

#include <xeport/clock.h>

#include "XeHostFrame/MainFrame.h"
#include "window_only_frame.h"

struct FrameWindowTest : testing::Test {
    void SetUp() override {
        xeport::ClockPin(100000, 1797426309250);
        frame = new WindowOnlyFrame;
        ASSERT_TRUE(frame->CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW, 100, 50, 640, 480,
                                    nullptr, nullptr));
        hwnd = frame->m_hWnd;
    }
    void TearDown() override {
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        xeport::ClockUnpin();
    }
    void Pump() {
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
    }
    CMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
};
