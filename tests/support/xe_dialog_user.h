// A test acting as the user of the layer's modal dialogs: installed as the
// dialog-box service while it lives, it runs what the test says the user does in
// each dialog that comes up (on any thread), and reads and sets the dialog's controls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <xeport/btnctl.h>
#include <xeport/dialog.h>
#include <xeport/listctl.h>

namespace xetest {

class DialogUser {
public:
    DialogUser() { m_previous = xeport::SetDialogBoxService(Act, this, &m_previousContext); }
    ~DialogUser() { xeport::SetDialogBoxService(m_previous, m_previousContext); }
    DialogUser(const DialogUser&) = delete;
    DialogUser& operator=(const DialogUser&) = delete;

    // What the user does once a dialog is up; nothing leaves it open, which cancels it.
    std::function<void(HWND)> does;

private:
    static void Act(void* self, HWND dlg) {
        DialogUser& user = *(DialogUser*)self;
        if (user.does) user.does(dlg);
    }
    xeport::DialogBoxService m_previous = nullptr;
    void* m_previousContext = nullptr;
};

inline std::u16string TextOf(HWND dlg, int id) {
    WCHAR buf[1024] = {};
    GetDlgItemTextW(dlg, id, buf, 1024);
    return buf;
}

inline void Type(HWND dlg, int id, const std::u16string& text) {
    SetDlgItemTextW(dlg, id, text.c_str());
}

inline void Press(HWND dlg, int id) {
    SendMessageW(GetDlgItem(dlg, id), BM_CLICK, 0, 0);
}

// The items of a list box.
inline std::vector<std::u16string> ListOf(HWND dlg, int id) {
    std::vector<std::u16string> items;
    const HWND list = GetDlgItem(dlg, id);
    const int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        WCHAR buf[512] = {};
        SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
        items.push_back(buf);
    }
    return items;
}

// The text of a drop-down list's selected item.
inline std::u16string SelectedOf(HWND dlg, int id) {
    WCHAR buf[256] = {};
    const LRESULT at = SendDlgItemMessageW(dlg, id, CB_GETCURSEL, 0, 0);
    if (at >= 0) SendDlgItemMessageW(dlg, id, CB_GETLBTEXT, (WPARAM)at, (LPARAM)buf);
    return buf;
}

} // namespace xetest
