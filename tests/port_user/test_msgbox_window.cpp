// Message boxes as real dialog windows: what the box shows, the button that
// answers, Escape and the owner held while the box is up.
#include <xeport/btnctl.h>
#include <xeport/dialog.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ui_test_util.h"

using namespace uitest;

namespace {

struct BoxSeen {
    std::u16string caption;
    std::u16string text;
    std::vector<std::pair<int, std::u16string>> buttons; // left to right
    int focused = 0;
    bool ownerEnabled = true;
    RECT place{};
    std::vector<int> press; // what the user does, in order: button ids (IDCANCEL: Escape)
};
BoxSeen g_box;
HWND g_owner = nullptr;

std::u16string TextOf(HWND h) {
    WCHAR buf[256] = {};
    GetWindowTextW(h, buf, 256);
    return buf;
}

// Looks at the box as its loop begins, then acts as the user.
void Inspect(void*, HWND dlg) {
    g_box.caption = TextOf(dlg);
    g_box.text = TextOf(GetDlgItem(dlg, 0xFFFF));
    std::vector<std::pair<int, HWND>> found;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(c);
        if (id != 0xFFFF) found.emplace_back(id, c);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        RECT ra, rb;
        GetWindowRect(a.second, &ra);
        GetWindowRect(b.second, &rb);
        return ra.left < rb.left;
    });
    for (const auto& [id, c] : found) g_box.buttons.emplace_back(id, TextOf(c));
    g_box.focused = GetDlgCtrlID(GetFocus());
    g_box.ownerEnabled = g_owner && IsWindowEnabled(g_owner);
    GetWindowRect(dlg, &g_box.place);
    for (int id : g_box.press) {
        if (id == IDCANCEL && !GetDlgItem(dlg, IDCANCEL))
            SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); // Escape
        else
            SendMessageW(GetDlgItem(dlg, id), BM_CLICK, 0, 0);
    }
}

struct BoxWindows : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        g_box = BoxSeen{};
        previous = xeport::SetDialogBoxService(Inspect, nullptr, &previousContext);
    }
    void TearDown() override {
        xeport::SetDialogBoxService(previous, previousContext);
        xeport::SetMessageBoxService(nullptr, nullptr);
        g_owner = nullptr;
        UiTest::TearDown();
    }
    xeport::DialogBoxService previous = nullptr;
    void* previousContext = nullptr;
};

TEST_F(BoxWindows, TheBoxShowsItsTextAndButtonsAndAnswersTheOneClicked) {
    g_owner = MakeTop();
    xeport::SetMessageBoxService(xeport::MessageBoxWindowService, nullptr);
    g_box.press = {IDNO};
    EXPECT_EQ(MessageBoxW(g_owner, u"Save the changes?", u"Kestrova", MB_YESNOCANCEL | MB_DEFBUTTON2),
              IDNO);
    EXPECT_EQ(g_box.caption, u"Kestrova");
    EXPECT_EQ(g_box.text, u"Save the changes?");
    EXPECT_EQ(g_box.buttons, (std::vector<std::pair<int, std::u16string>>{
                                 {IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}}));
    EXPECT_EQ(g_box.focused, IDNO);
    EXPECT_FALSE(g_box.ownerEnabled) << "the owner waits for the box";
    EXPECT_TRUE(IsWindowEnabled(g_owner));
    // Centred over its owner, wide enough for its three buttons.
    RECT owner;
    GetWindowRect(g_owner, &owner);
    EXPECT_LE(std::abs((g_box.place.left + g_box.place.right) - (owner.left + owner.right)), 1);
    EXPECT_LE(std::abs((g_box.place.top + g_box.place.bottom) - (owner.top + owner.bottom)), 1);
    EXPECT_GT(g_box.place.right - g_box.place.left, 3 * 50 * 6 / 4);
}

TEST_F(BoxWindows, EscapeAnswersCancelOrOkAndIsIgnoredWithoutEither) {
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OKCANCEL, IDCANCEL},
        {MB_OK, IDOK},
        {MB_YESNO, 0}, // left open, the tests' dialog service ends it: no answer
    };
    for (const Case& c : cases) {
        g_box = BoxSeen{};
        g_box.press = {IDCANCEL};
        const xeport::MessageBoxRequest r{nullptr, u"text", u"caption", c.type};
        EXPECT_EQ(xeport::MessageBoxWindow(&r), c.answer) << c.type;
    }
}

} // namespace
