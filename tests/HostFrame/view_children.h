// Child windows in the frame's view as the view keeps them: listed, the last one
// active; each deletes itself with its window.
#pragma once

#include <gtest/gtest.h>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/XeHostWindows.h"

inline Xe_ChildDialog* AddViewChild(CKestrovaSView* view, const RECT& r, DWORD style) {
    auto* child = new Xe_ChildDialog;
    EXPECT_TRUE(child->CreateEx(0, nullptr, u"Orders", style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, view->m_hWnd, nullptr));
    auto* entry = new XeChild;
    entry->m_pWnd = child;
    entry->m_nCommandID = 0xFF00 + view->m_children.Count();
    view->m_children.Add(entry);
    view->m_pActiveChild = child;
    return child;
}

// A child's window rectangle in the view's client coordinates.
inline RECT InViewOf(CKestrovaSView* view, HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, view->m_hWnd, (POINT*)&r, 2);
    return r;
}
