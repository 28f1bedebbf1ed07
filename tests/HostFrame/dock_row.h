// What the frame's tests expect of two described bars of one row on the left side:
// both made, the one with SubIndex 2 lying under the one with SubIndex 1.
#pragma once

#include <gtest/gtest.h>

#include "XeHostFrame/MainFrame.h"

inline void ExpectSecondBarOfTheRowUnderTheFirst(CMainFrame& frame) {
    ASSERT_EQ(frame.m_dockBars.Count(), 2);
    XeDockBar* first = frame.m_dockBars.GetItem(0);
    XeDockBar* second = frame.m_dockBars.GetItem(1);
    ASSERT_TRUE(first->m_pBar && second->m_pBar);
    frame.RecalcLayout();
    RECT a{}, b{};
    ::GetWindowRect(first->m_pBar->m_hWnd, &a);
    ::GetWindowRect(second->m_pBar->m_hWnd, &b);
    EXPECT_GE(b.top, a.bottom) << "the second of the row lies under the first";
    EXPECT_EQ(b.left, a.left);
}
