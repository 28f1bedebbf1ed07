// A main frame holding the shortcut list view, with shortcuts and window
// descriptions made by the test, and child windows on the child template.
#pragma once

#include <xeport/clock.h>
#include <xeport/commctrl.h>
#include <xeport/mfcocc.h>
#include <xeport/dialog.h>
#include <xeport/userdraw.h>
#include <xeport/userframe.h>
#include <xeport/userinput.h>
#include <xeport/sysparams.h>
#include <xeport/vkeys.h>

#include <string>

#include <gtest/gtest.h>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/MainFrame.h"
#include "window_only_frame.h"
#include "module_registration.h"

struct ShortcutViewTest : testing::Test {
    void SetUp() override {
        // Child windows hold real form controls that run no application.
        ASSERT_TRUE(ModuleRegistration::registered);
        AfxEnableControlContainer();
        xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
        // The child window's template: a captioned, sizable child.
        xeport::DialogTemplateBuilder tpl(0x46cc0040, 0, 0, 0, 187, 95, u"", 10, u"System");
        xeport::RegisterDialogTemplate(MAKEINTRESOURCEW(130), tpl.Bytes());
        frame.m_bMainJobCompleted = 1;
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 816, 639,
                                   nullptr, nullptr));
        ReleaseKeys();
    }
    void TearDown() override {
        ReleaseKeys();
        if (view && view->m_hWnd) view->DestroyWindow();
        // The frame deletes itself, and its descriptions with it.
        if (frame.m_hWnd)
            frame.DestroyWindow();
        else
            delete &frame;
        xeport::ClockUnpin();
    }

    // The view over a client of the given size, after its initial update.
    void MakeView(int width = 800, int height = 600) {
        // The frame lays its view out over its client area: make that the view's size.
        ResizeClient(width, height);
        view = new CKestrovaSView;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{0, 0, width, height}, &frame,
                                 AFX_IDW_PANE_FIRST));
        view->OnInitialUpdate();
        ASSERT_EQ(view->m_pFrame, &frame);
    }
    void ResizeClient(int width, int height) {
        RECT outer{}, client{};
        frame.GetWindowRect(&outer);
        frame.GetClientRect(&client);
        frame.SetWindowPos(nullptr, 0, 0, width + (outer.right - outer.left - client.right),
                           height + (outer.bottom - outer.top - client.bottom), SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    XeICon* AddShortcut(const char16_t* text, int x = 0, int y = 0, const char16_t* form = u"f", int instance = 1) {
        auto* e = new XeICon;
        e->m_strText = Xe_WString(text);
        e->m_nX = x;
        e->m_nY = y;
        e->m_strForm = Xe_WString(form);
        e->m_nInstance = instance;
        e->m_nNumber = frame.m_shortcuts.Add(e) + 1;
        return e;
    }
    XeForm* AddForm(const char16_t* id, int openStyle = 2, RECT area = {0, 0, 0, 0}) {
        auto* f = new XeForm;
        f->m_strId = Xe_WString(id);
        f->m_nOpenStyle = openStyle;
        f->m_nLeft = area.left;
        f->m_nTop = area.top;
        f->m_nRight = area.right;
        f->m_nBottom = area.bottom;
        frame.m_forms.Add(f);
        return f;
    }
    CListCtrl& List() { return view->GetListCtrl(); }
    POINT ItemPosition(const XeICon* e) {
        POINT pt{-1, -1};
        List().GetItemPosition(view->FindItemByData(e), &pt);
        return pt;
    }
    std::u16string ItemText(int item, int sub) {
        WCHAR text[260] = {};
        List().GetItemText(item, sub, text, 260);
        return text;
    }
    // A reflected list-view notification, as the frame hands it back to the view.
    LRESULT Notify(NMHDR& hdr, UINT code) {
        hdr.hwndFrom = view->m_hWnd;
        hdr.idFrom = AFX_IDW_PANE_FIRST;
        hdr.code = code;
        return view->SendMessage(OCM_NOTIFY, AFX_IDW_PANE_FIRST, (LPARAM)&hdr);
    }
    static void HoldKey(int key, bool down) {
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[key] = down ? 0x80 : 0;
        SetKeyboardState(state);
    }
    static void ReleaseKeys() {
        BYTE state[256] = {};
        SetKeyboardState(state);
    }
    BOOL Key(UINT message, UINT key, HWND target = nullptr) {
        MSG msg{};
        msg.hwnd = target ? target : view->m_hWnd;
        msg.message = message;
        msg.wParam = key;
        return view->PreTranslateMessage(&msg);
    }

    WindowOnlyFrame& frame = *new WindowOnlyFrame;
    CKestrovaSView* view = nullptr; // deletes itself with its window
};
