// The window list: the open windows' captions with the active one selected, the
// chosen window's command id as the answer, and every way out without a choice
// answering IDCANCEL.
#include <xeport/dialog.h>
#include <xeport/listctl.h>
#include <xeport/vkeys.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/XeHostWindows.h"

namespace {

// The entry at index i gets the command id kFirst + i.
constexpr int kFirst = 0xFF00;

// The frame around the view with child windows captioned as given; a null caption
// makes an entry whose window is gone.
struct WindowList : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400,
                                   nullptr, nullptr));
        ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 580, 360},
                                &frame, 0xE900));
        // Run hands the dialog only the frame, so the view and its children have to be reachable
        // from there.
        frame.SetActiveView(&view, FALSE);
        // The service calls back with each dialog's window. The lambda captures nothing and finds
        // the test's action through the static current.
        previous = xeport::SetDialogBoxService([](void*, HWND dialog) { (*current)(dialog); },
                                               nullptr, &previousContext);
    }
    // The frame takes the view and the child windows with it. The earlier service is put back so
    // that later tests do not call into this fixture.
    void TearDown() override {
        frame.DestroyWindow();
        xeport::SetDialogBoxService(previous, previousContext);
    }
    // The id is taken from the count before Add, so an entry without a window uses one up too:
    // {nullptr, Stock, Invoices} get kFirst, kFirst + 1 and kFirst + 2.
    void Open(const std::vector<const char16_t*>& captions) {
        for (const char16_t* caption : captions) {
            auto* entry = new XeChild;
            entry->m_nCommandID = kFirst + view.m_children.Count();
            if (caption) {
                auto* child = new Xe_ChildDialog(&view);
                EXPECT_TRUE(child->CreateEx(0, nullptr, caption, WS_CHILD | WS_VISIBLE | WS_CAPTION,
                                            0, 0, 200, 100, view.m_hWnd, nullptr));
                entry->m_pWnd = child;
            }
            view.m_children.Add(entry);
        }
    }
    // Counts entries, including those without a window, so the index can differ from the row in
    // the list.
    Xe_ChildDialog* Child(int i) { return view.m_children.GetItem(i)->m_pWnd; }

    // Runs the dialog; act sees it once it is made and before its loop.
    INT_PTR Run(std::function<void(HWND)> act) {
        // Points at this call's own parameter, which stays alive until DoModal returns. It must be
        // set before DoModal, since the service dereferences it.
        current = &act;
        Xe_SelectWindowDialog dialog(&frame);
        return dialog.DoModal();
    }
    static std::vector<std::u16string> Rows(HWND dialog) {
        std::vector<std::u16string> rows;
        const int n = (int)SendDlgItemMessageW(dialog, 1003, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            // LB_GETTEXT takes no buffer size, so the captions used here must fit in 256 units
            // with their terminator.
            WCHAR text[256] = {};
            SendDlgItemMessageW(dialog, 1003, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
            rows.push_back(text);
        }
        return rows;
    }
    // Gives LB_ERR when no row is selected.
    static int Selected(HWND dialog) {
        return (int)SendDlgItemMessageW(dialog, 1003, LB_GETCURSEL, 0, 0);
    }

    static inline std::function<void(HWND)>* current = nullptr;
    // Both delete themselves with their windows.
    CFrameWnd& frame = *new CFrameWnd;
    CKestrovaSView& view = *new CKestrovaSView;
    xeport::DialogBoxService previous = nullptr;
    void* previousContext = nullptr;
};

} // namespace

TEST_F(WindowList, ListsTheCaptionsWithTheActiveOneSelectedAndADoubleClickChooses) {
    Open({u"Orders", u"Stock", u"Invoices"});
    view.m_pActiveChild = Child(1);
    std::vector<std::u16string> rows;
    // -2 is neither a row nor LB_ERR, so the check also fails if the action never ran.
    int selected = -2;
    const INT_PTR answer = Run([&](HWND dialog) {
        rows = Rows(dialog);
        selected = Selected(dialog);
        HWND list = GetDlgItem(dialog, 1003);
        SendMessageW(list, LB_SETCURSEL, 2, 0);
        // LB_SETCURSEL sends no notification to the parent, so the double click is reported by
        // hand. Row 2 is entry 2 here and answers kFirst + 2.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1003, LBN_DBLCLK), (LPARAM)list);
    });
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Orders", u"Stock", u"Invoices"}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(answer, kFirst + 2);
}

TEST_F(WindowList, TheActiveWindowsRowIsSelectedWhenAnEarlierEntryHasNoWindow) {
    Open({nullptr, u"Stock", u"Invoices"});
    // Entry 2 stands in row 1, because entry 0 has no row. Using the row as an entry index would
    // answer kFirst + 1 instead of kFirst + 2.
    view.m_pActiveChild = Child(2);
    std::vector<std::u16string> rows;
    int selected = -2;
    // OK answers the window the selected row names, not the entry at the row's place.
    const INT_PTR answer = Run([&](HWND dialog) {
        rows = Rows(dialog);
        selected = Selected(dialog);
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Stock", u"Invoices"}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(answer, kFirst + 2);
}

TEST_F(WindowList, OkWithoutASelectionKeepsTheDialogOpen) {
    // No active child is set, so the list opens without a selection.
    Open({u"Orders", u"Stock"});
    bool openAfterOk = false;
    const INT_PTR answer = Run([&](HWND dialog) {
        EXPECT_EQ(Selected(dialog), LB_ERR);
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        // Read before the cancel below ends the dialog. Visibility is checked as well, because an
        // ended dialog is hidden at once while its window can still exist.
        openAfterOk = IsWindow(dialog) && IsWindowVisible(dialog);
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(answer, IDCANCEL);
}

TEST_F(WindowList, EveryWayOutWithoutAChoiceAnswersCancel) {
    Open({u"Orders", u"Stock"});
    view.m_pActiveChild = Child(0);
    // Each way ends the dialog at once, before its loop would cancel it anyway.
    const struct {
        const char* way;
        std::function<void(HWND)> act;
    } ways[] = {
        {"Cancel",
         [](HWND d) {
             SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                          (LPARAM)GetDlgItem(d, IDCANCEL));
         }},
        {"Escape",
         [](HWND d) {
             // The key is addressed to the list, as if it had the focus. IsDialogMessageW turns
             // Escape into an IDCANCEL command for the dialog.
             MSG key{GetDlgItem(d, 1003), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
             IsDialogMessageW(d, &key);
         }},
        {"closing", [](HWND d) { SendMessageW(d, WM_CLOSE, 0, 0); }},
    };
    for (const auto& way : ways) {
        bool ended = false;
        EXPECT_EQ(Run([&](HWND d) {
                      way.act(d);
                      // Checked inside the action, before the dialog's loop runs, so only the way
                      // under test can have hidden the window.
                      ended = !IsWindowVisible(d);
                  }),
                  IDCANCEL)
            << way.way;
        EXPECT_TRUE(ended) << way.way;
    }
}
