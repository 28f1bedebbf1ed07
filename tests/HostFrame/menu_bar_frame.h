// A frame as the desktop program makes it for its menu bar: a view that holds
// child windows, the bar docked on top with the program's styles, and a menu of
// three popups and a command.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/menu.h>
#include <xeport/mfcsubclass.h>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/XeHostWindows.h"
#include "XeHostFrame/XeMenus.h"

namespace menubartest {

constexpr DWORD kFlatBorder = 0x01000000;
constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | kFlatBorder | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC;
constexpr UINT kBarId = 59398;

// Runs the scripted steps each time a modal loop of the frame waits, and keeps
// the commands that reach the frame.
class FrameScript : public CSubclassWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM) override {
        if (msg == WM_ENTERIDLE && !steps.empty()) {
            auto step = steps.front();
            steps.erase(steps.begin());
            step();
        }
        if (msg == WM_COMMAND) commands.push_back(LOWORD(wParam));
        if (msg == WM_SYSCOMMAND) sysCommands.push_back((UINT)wParam);
        return Default();
    }
    std::vector<std::function<void()>> steps;
    std::vector<UINT> commands, sysCommands;
};

struct BarFrame {
    explicit BarFrame(int width = 640) {
        frame = new CFrameWnd;
        EXPECT_TRUE(frame->CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, 400,
                                    nullptr, nullptr));
        view = new CKestrovaSView;
        const RECT none{0, 0, 0, 0};
        EXPECT_TRUE(view->Create(nullptr, u"", AFX_WS_DEFAULT_VIEW, none, frame, AFX_IDW_PANE_FIRST));
        frame->SetActiveView(view);
        EXPECT_TRUE(menu.CreateMenu());
        file = menu.AppendPopup(0, u"&File");
        file->AppendItem(MF_STRING, 1012, u"E&xit");
        device = menu.AppendPopup(0, u"&Device");
        device->AppendItem(MF_STRING, 32778, u"&Reload");
        CMenuEx* more = device->AppendPopup(0, u"&More");
        more->AppendItem(MF_STRING, 32790, u"Deeper");
        window = menu.AppendPopup(0, u"&Window");
        window->AppendItem(MF_STRING, 57650, u"&Cascade");
        menu.AppendItem(MF_STRING, 57664, u"&About");
        EXPECT_TRUE(bar.Create(frame, kBarStyle, kBarId));
        bar.EnableDocking(CBRS_ALIGN_TOP);
        frame->DockControlBar(&bar);
        bar.SetMenu(&menu, window);
        frame->m_bAutoMenuEnable = FALSE; // the test frame handles no commands itself
        script.HookWindow(frame->m_hWnd);
        Pump();
    }
    ~BarFrame() {
        // The child windows, the frame and the view delete themselves with their windows.
        for (HWND h : childWindows)
            if (IsWindow(h)) DestroyWindow(h);
        frame->DestroyWindow();
    }
    void Pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    // A child window of the view, listed in the view's child list.
    Xe_ChildDialog* AddChild(const std::u16string& title, DWORD state = WS_VISIBLE) {
        auto* c = new Xe_ChildDialog;
        EXPECT_TRUE(c->CreateEx(0, nullptr, title.c_str(), WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | state,
                                10, 10, 200, 150, view->m_hWnd, nullptr));
        auto* entry = new XeChild;
        entry->m_pWnd = c;
        view->m_children.Add(entry);
        children.push_back(c);
        childWindows.push_back(c->m_hWnd);
        return c;
    }
    // The button of a top-level entry: the child icon comes first.
    CMenuButton* Button(int index) const { return dynamic_cast<CMenuButton*>(bar.m_items[(size_t)index]); }

    CFrameWnd* frame = nullptr;
    CKestrovaSView* view = nullptr;
    CMenuEx menu;
    CMenuEx *file = nullptr, *device = nullptr, *window = nullptr;
    CMenuBar bar;
    FrameScript script;
    std::vector<Xe_ChildDialog*> children;
    std::vector<HWND> childWindows;
};

} // namespace menubartest
