// Helpers of the spin tests: forms built from documents whose spins (and edits, to
// move the focus to) the library loaded by name makes, with the spin's edit and
// up-down windows found under its window and pressed as a user would.
#pragma once

#include <xeport/clipboard.h>
#include <xeport/commctrl.h>
#include <xeport/globalmem.h>

#include <cstring>
#include <string>

#include "XePlatformLib/Xe_FormWin32.h"
#include "edit_fixtures.h"

namespace spintest {

using namespace edittest;

// A spin element at the row top; extra holds more attributes.
inline std::u16string Spin(const char16_t* id, int top, const std::u16string& extra = u"") {
    const std::string at = std::to_string(top);
    return u"<XeSpin Id='" + std::u16string(id) + u"' Left='10' Top='" +
           std::u16string(at.begin(), at.end()) + u"' Width='120' Height='22' " + extra + u"/>";
}
// An edit that takes the focus away.
inline const std::u16string kOther = u"<XeEdit Id='other' Left='10' Top='200' Width='100' "
                                     u"Height='22'/>";

// The clipboard holding the bytes as the format's data.
inline void PutOnClipboard(UINT format, const void* bytes, size_t size) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    ASSERT_NE(nullptr, block);
    if (size) std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    SetClipboardData(format, block);
    CloseClipboard();
}
inline void PutText(const std::u16string& text) {
    PutOnClipboard(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(char16_t));
}

class SpinOnForm : public EditOnForm {
protected:
    SpinOnForm() { typeNames = {u"XeSpin", u"XeEdit"}; }

    HWND EditOf(const WCHAR* id) {
        HWND c = form->Wnd(id);
        return c ? FindWindowExW(c, nullptr, u"EditPell", nullptr) : nullptr;
    }
    HWND ButtonsOf(const WCHAR* id) {
        HWND c = form->Wnd(id);
        return c ? FindWindowExW(c, nullptr, UPDOWN_CLASSW, nullptr) : nullptr;
    }
    std::string Shown(const WCHAR* id) {
        WCHAR text[256] = {};
        if (HWND edit = EditOf(id)) GetWindowTextW(edit, text, 256);
        return U8(text);
    }
    std::pair<int, int> EditSel(const WCHAR* id) {
        DWORD start = 0, end = 0;
        SendMessageW(EditOf(id), EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
        return {(int)start, (int)end};
    }
    void Select(const WCHAR* id, int start, int end) {
        SendMessageW(EditOf(id), EM_SETSEL, (WPARAM)start, (LPARAM)end);
    }
    void FocusSpin(const WCHAR* id) {
        ::SetFocus(EditOf(id));
        Pump();
    }
    void Leave() { Focus(u"other"); }
    // A click on the upper or the lower arrow of the spin's up-down window.
    void Press(const WCHAR* id, bool up) {
        HWND buttons = ButtonsOf(id);
        ASSERT_NE(nullptr, buttons);
        RECT r;
        GetClientRect(buttons, &r);
        POINT p{r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4};
        ClientToScreen(buttons, &p);
        xeport::InputMouseMove(p.x, p.y);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
        Pump();
        xeport::ClockAdvance(GetDoubleClickTime() + 1);
    }
    int ToolCount() {
        HWND tips = form->GetFormWnd() ? form->GetFormWnd()->GetToolTipWnd() : nullptr;
        return tips ? (int)SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0) : -1;
    }
    // The tool tip the form keeps for a child window of the spin; empty for none.
    std::string ToolText(HWND child) {
        WCHAR text[80] = {};
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND;
        tool.hwnd = GetParent(child);
        tool.uId = (UINT_PTR)child;
        tool.lpszText = text;
        HWND tips = form->GetFormWnd() ? form->GetFormWnd()->GetToolTipWnd() : nullptr;
        if (tips) SendMessageW(tips, TTM_GETTEXTW, 80, (LPARAM)&tool);
        return U8(text);
    }
    // The window rectangle of a child in its parent's client coordinates.
    static RECT InParent(HWND child) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, GetParent(child), (LPPOINT)&r, 2);
        return r;
    }
};

} // namespace spintest
