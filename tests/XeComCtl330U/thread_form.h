// A running form whose window is a plain window of the calling thread, for the tests that
// make components on several user-interface threads at once.
#pragma once

#include "XePlatformLib/Xe_Form.h"

namespace xecomtest {

class ThreadForm : public Xe_Form {
public:
    explicit ThreadForm(HWND window) : m_hWindow(window) {
        SetID(u"form");
        m_rect = RECT{0, 0, 400, 300};
        m_nLoadState = XE_CONTAINER_STARTED;
    }
    HWND GetHandle() override { return m_hWindow; }
    int IsSystemLogMode() override { return 0; }

private:
    HWND m_hWindow;
};

} // namespace xecomtest
