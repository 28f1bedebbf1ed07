// The program's message boxes as dialog windows: the caption, the text line by line,
// the buttons of the box's type with the default one marked, and the answer of the
// button pressed or of the box closed.
#include <xeport/btnctl.h>
#include <xeport/msgbox.h>
#include <xeport/user.h>
#include <xeport/winmsg.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/Kestrova330/MessageBoxWindow.h"
#include "ui_test_util.h"
#include "xe_dialog_user.h"

using namespace uitest;

namespace {

struct MessageBoxWindow : UiTest {};

std::u16string Caption(HWND w) {
    WCHAR buf[256] = {};
    GetWindowTextW(w, buf, 256);
    return buf;
}

} // namespace

TEST_F(MessageBoxWindow, ShowsTheBoxesTextAndButtonsAndAnswersWhatTheUserDoes) {
    constexpr int kClose = -1;
    struct Case {
        UINT type;
        std::vector<int> buttons;
        int marked; // the default button
        int does;   // the button pressed, or kClose for the caption's close button
        int answer;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK, IDOK},
        {MB_OK, {IDOK}, IDOK, kClose, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, kClose, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, IDYES, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDNO, IDNO},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, IDIGNORE, IDIGNORE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        xetest::DialogUser user;
        std::u16string caption, text;
        std::vector<int> shown, marked;
        user.does = [&](HWND dialog) {
            caption = Caption(dialog);
            text = xetest::TextOf(dialog, 0xFFFF);
            for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
                if (HWND button = GetDlgItem(dialog, id)) {
                    shown.push_back(id);
                    if ((GetWindowLongW(button, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON) marked.push_back(id);
                }
            if (k.does == kClose) SendMessageW(dialog, WM_CLOSE, 0, 0);
            else xetest::Press(dialog, k.does);
        };
        const xeport::MessageBoxRequest box{nullptr, u"Fail to Create Kestrova Control!\n please Register KestrovaX330U.ocx",
                                            u"Kestrova330", k.type};
        EXPECT_EQ(XeShowMessageBoxWindow(box), k.answer);
        EXPECT_EQ(caption, u"Kestrova330");
        EXPECT_EQ(text, u"Fail to Create Kestrova Control!\n please Register KestrovaX330U.ocx");
        std::vector<int> sorted = shown, want = k.buttons;
        std::sort(sorted.begin(), sorted.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(sorted, want);
        EXPECT_EQ(marked, std::vector<int>{k.marked});
    }
}

// A box without Cancel stays up when closed: only its buttons answer it.
TEST_F(MessageBoxWindow, AYesNoBoxIsNotClosedByItsCaption) {
    xetest::DialogUser user;
    bool openAfterClose = false;
    user.does = [&](HWND dialog) {
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        openAfterClose = IsWindow(dialog) && IsWindowVisible(dialog);
        xetest::Press(dialog, IDNO);
    };
    const xeport::MessageBoxRequest box{nullptr, u"Save?", u"Kestrova330", MB_YESNO};
    EXPECT_EQ(XeShowMessageBoxWindow(box), IDNO);
    EXPECT_TRUE(openAfterClose);
}

// Without a display the layer's answer stands: nobody could press a button.
TEST_F(MessageBoxWindow, HeadlessTheDefaultButtonAnswersWithoutAWindow) {
    xetest::DialogUser user;
    int dialogs = 0;
    user.does = [&](HWND) { ++dialogs; };
    XeUseMessageBoxWindows();
    EXPECT_EQ(MessageBoxW(nullptr, u"Replace?", u"Kestrova330", MB_YESNO | MB_DEFBUTTON2), IDNO);
    xeport::SetMessageBoxService(nullptr, nullptr);
    EXPECT_EQ(dialogs, 0);
}
