// The program's message boxes as windows its user answers: a modal dialog of the
// layer with the box's caption, its text line by line and the buttons its type asks
// for, the default one first in the tab order. Without a display nobody could press
// one, so a headless run keeps the layer's answer, the default button.
#include "hosts/Kestrova330/MessageBoxWindow.h"

#include <xeport/dialog.h>
#include <xeport/display.h>
#include <xeport/msgbox.h>
#include <xeport/staticctl.h>
#include <xeport/user.h>
#include <xeport/btnctl.h>
#include <xeport/winmsg.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr WORD kButton = 0x80, kStatic = 0x82;
constexpr WORD kTextId = 0xFFFF;
constexpr short kMargin = 7, kLine = 9, kButtonWidth = 50, kButtonHeight = 14, kGap = 4;

const char16_t* ButtonText(int id) {
    switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"&Abort";
    case IDRETRY: return u"&Retry";
    case IDIGNORE: return u"&Ignore";
    case IDYES: return u"&Yes";
    case IDNO: return u"&No";
    case IDTRYAGAIN: return u"&Try Again";
    case IDCONTINUE: return u"&Continue";
    default: return u"Help";
    }
}

// What closing the box (its caption's button or Escape) answers: Cancel where there
// is one, the only button of a box with one, else nothing closes it.
int EscapeAnswer(const int* ids, int count) {
    for (int i = 0; i < count; ++i)
        if (ids[i] == IDCANCEL) return IDCANCEL;
    return count == 1 ? ids[0] : 0;
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Escape arrives as Cancel, also in a box without that button.
        if (id == IDCANCEL && !GetDlgItem(dialog, IDCANCEL)) id = (int)GetWindowLongPtrW(dialog, GWLP_USERDATA);
        if (id != 0 && HIWORD(wParam) == BN_CLICKED) EndDialog(dialog, id);
        return TRUE;
    }
    case WM_CLOSE: {
        const int id = (int)GetWindowLongPtrW(dialog, GWLP_USERDATA);
        if (id) EndDialog(dialog, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

int Answer(void*, const xeport::MessageBoxRequest* request) {
    if (xeport::DisplayBackendName() == "headless") return xeport::MessageBoxDefaultButton(request->type);
    const int answer = XeShowMessageBoxWindow(*request);
    return answer > 0 ? answer : xeport::MessageBoxDefaultButton(request->type);
}

} // namespace

int XeShowMessageBoxWindow(const xeport::MessageBoxRequest& request) {
    int ids[4];
    const int count = xeport::MessageBoxButtons(request.type, ids);
    if (!count) return 0;
    std::vector<std::u16string> lines(1);
    for (const char16_t* p = request.text; *p; ++p) {
        if (*p == u'\n') lines.emplace_back();
        else if (*p != u'\r') lines.back() += *p;
    }
    size_t longest = 0;
    for (const std::u16string& line : lines) longest = std::max(longest, line.size());
    // About four dialog units a character: the text's column, and the buttons' row
    // when that is wider.
    const short buttons = (short)(count * kButtonWidth + (count - 1) * kGap);
    const short textWidth = (short)std::min<size_t>(longest * 4 + 8, 400);
    const short width = (short)(std::max(textWidth, buttons) + 2 * kMargin);
    const short textHeight = (short)(lines.size() * kLine);
    const short height = (short)(kMargin + textHeight + kMargin + kButtonHeight + kMargin);
    xeport::DialogTemplateBuilder box(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
                                          DS_3DLOOK | DS_CENTER,
                                      0, 0, 0, width, height, request.caption, 8, u"MS Shell Dlg");
    std::u16string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? u"\n" : u"") + lines[i];
    box.AddItem(WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, kMargin, kMargin, (short)(width - 2 * kMargin),
                textHeight, kTextId, kStatic, text);
    const int chosen = xeport::MessageBoxDefaultButton(request.type);
    short x = (short)((width - buttons) / 2);
    for (int i = 0; i < count; ++i, x = (short)(x + kButtonWidth + kGap))
        box.AddItem(WS_VISIBLE | WS_TABSTOP | (ids[i] == chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, x,
                    (short)(height - kMargin - kButtonHeight), kButtonWidth, kButtonHeight, (WORD)ids[i],
                    kButton, ButtonText(ids[i]));
    const INT_PTR answer = DialogBoxIndirectParamW(nullptr, box.Get(), request.owner, BoxProc,
                                                   (LPARAM)EscapeAnswer(ids, count));
    return answer > 0 ? (int)answer : 0;
}

void XeUseMessageBoxWindows() {
    xeport::SetMessageBoxService(Answer, nullptr);
}
