// Hook objects on a window: the last hooked sees a message first, each passes it
// on with Default, the window's own procedure comes last, and hooks come off by
// themselves when their window goes.
#include <string>
#include <vector>

#include <xeport/mfcsubclass.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

std::vector<std::string> g_calls;

class Tap : public CSubclassWnd {
public:
    Tap(std::string name, bool take) : m_name(std::move(name)), m_take(take) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_USER + 3) return CSubclassWnd::WindowProc(msg, wParam, lParam);
        g_calls.push_back(m_name);
        if (m_take) return 77;
        return Default() + 1;
    }

private:
    std::string m_name;
    bool m_take;
};

struct Subclass : UiTest {
    void TearDown() override {
        g_calls.clear();
        UiTest::TearDown();
    }
};

} // namespace

TEST_F(Subclass, HooksRunNewestFirstAndComeOffByThemselves) {
    HWND w = MakeTop(WS_POPUP);
    SetHandler(w, [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_USER + 3) return false;
        g_calls.push_back("window");
        *r = 10;
        return true;
    });
    const LONG_PTR own = GetWindowLongPtrW(w, GWLP_WNDPROC);
    Tap first("first", false), second("second", false);
    ASSERT_TRUE(first.HookWindow(w));
    ASSERT_TRUE(second.HookWindow(w));
    EXPECT_EQ(SendMessageW(w, WM_USER + 3, 0, 0), 12) << "each hook adds one to what follows it";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"second", "first", "window"}));

    g_calls.clear();
    ASSERT_TRUE(second.HookWindow((HWND) nullptr));
    EXPECT_FALSE(second.IsHooked());
    EXPECT_EQ(SendMessageW(w, WM_USER + 3, 0, 0), 11);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "window"}));
    ASSERT_TRUE(first.HookWindow((HWND) nullptr));
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), own) << "the last hook off gives the procedure back";

    // A hook that takes a message keeps it from the window.
    g_calls.clear();
    Tap taker("taker", true);
    ASSERT_TRUE(taker.HookWindow(w));
    EXPECT_EQ(SendMessageW(w, WM_USER + 3, 0, 0), 77);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"taker"}));
    DestroyWindow(w);
    EXPECT_FALSE(taker.IsHooked()) << "gone with its window";
    EXPECT_FALSE(Tap("late", false).HookWindow(w)) << "no window, no hook";
}
