// A child window of the shortcut view on a real X server, worked by the pointer
// through the server's test extension: dragged by its caption inside the view and
// maximised by a double click on its caption.
#include <xeport/dialog.h>
#include <xeport/mfcocc.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/MainFrame.h"
#include "window_only_frame.h"
#include "XeHostFrame/XeHostWindows.h"
#include "module_registration.h"

#include "xvfb_drop.h"

// Xlib's macros clash with the layer's names: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using xvfbtest::Clock;
using xvfbtest::PumpFor;
using xvfbtest::PumpUntil;

std::atomic<int> g_loops{0};
WNDPROC g_childProc = nullptr;

// Counts the move loops the child begins, so the hand moves once one runs.
LRESULT CALLBACK CountLoops(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_ENTERSIZEMOVE) ++g_loops;
    return CallWindowProcW(g_childProc, h, msg, w, l);
}


struct ViewOnXvfb : xvfbtest::SdlOnXvfb {
    void SetUp() override {
        SdlOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The child holds a real form control that runs no application.
        ASSERT_TRUE(ModuleRegistration::registered);
        AfxEnableControlContainer();
        xeport::DialogTemplateBuilder tpl(0x46cc0040, 0, 0, 0, 187, 95, u"", 10, u"System");
        xeport::RegisterDialogTemplate(MAKEINTRESOURCEW(130), tpl.Bytes());
    }
    void TearDown() override { xeport::DisplayStop(); }

    void Gesture(POINT from, const std::vector<POINT>& steps) {
        const int before = g_loops.load();
        xvfbtest::PointerGesture(server.Name(), from, steps, [&] { return g_loops.load() != before; });
    }
};

RECT ChildRect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), (POINT*)&r, 2);
    return r;
}

} // namespace

TEST_F(ViewOnXvfb, AChildIsDraggedByItsCaptionAndMaximisedByADoubleClick) {
    auto* frame = new WindowOnlyFrame;
    frame->m_bMainJobCompleted = 1;
    auto* form = new XeForm;
    form->m_strId = Xe_WString(u"f");
    form->m_nLeft = 10;
    form->m_nTop = 10;
    form->m_nRight = 130;
    form->m_nBottom = 80;
    frame->m_forms.Add(form);
    auto* entry = new XeICon;
    entry->m_strForm = Xe_WString(u"f");
    frame->m_shortcuts.Add(entry);
    ASSERT_TRUE(frame->CreateEx(0, nullptr, u"Kestrova", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 220,
                                nullptr, nullptr));
    auto* view = new CKestrovaSView;
    RECT client{};
    frame->GetClientRect(&client);
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, client, frame, AFX_IDW_PANE_FIRST));
    view->OnInitialUpdate();
    view->OpenItem(entry);
    HWND child = entry->m_hWnd;
    ASSERT_TRUE(IsWindow(child));
    g_childProc = (WNDPROC)SetWindowLongPtrW(child, GWLP_WNDPROC, (LONG_PTR)&CountLoops);
    frame->UpdateWindow();
    ASSERT_TRUE(xeport::DisplaySync(20000));
    PumpFor(100);

    // Dragged 40 right and 25 down by its caption.
    const RECT before = ChildRect(child);
    RECT screen{};
    GetWindowRect(child, &screen);
    const POINT grip{(screen.left + screen.right) / 2, screen.top + GetSystemMetrics(SM_CYFRAME) + 4};
    const int loops = g_loops.load();
    Gesture(grip, {POINT{grip.x + 10, grip.y + 5}, POINT{grip.x + 40, grip.y + 25}});
    EXPECT_EQ(g_loops.load(), loops + 1);
    const RECT after = ChildRect(child);
    EXPECT_EQ(after.left, before.left + 40);
    EXPECT_EQ(after.top, before.top + 25);
    EXPECT_EQ(view->GetActiveChild(), CWnd::FromHandlePermanent(child));

    // A double click on the caption fills the view.
    GetWindowRect(child, &screen);
    const POINT caption{(screen.left + screen.right) / 2, screen.top + GetSystemMetrics(SM_CYFRAME) + 4};
    Gesture(caption, {});
    Gesture(caption, {});
    EXPECT_TRUE(PumpUntil([&] { return (GetWindowLongW(child, GWL_STYLE) & WS_MAXIMIZE) != 0; }));

    view->DestroyWindow();
    frame->DestroyWindow();
}
