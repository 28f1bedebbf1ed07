// Message boxes shown as real dialog windows, for hosts whose users answer them:
// the text above a centred row of the type's buttons, the default one focused.
// Layout in dialog units of the box's font ("MS Shell Dlg" 8): a margin of 7 round
// the text, which wraps at 240 units; buttons 50 x 14, 6 apart, 7 below the text.
#include <algorithm>
#include <string>

#include <xeport/btnctl.h>
#include <xeport/dialog.h>
#include <xeport/msgbox.h>
#include <xeport/muldiv.h>
#include <xeport/staticctl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

namespace xeport {

namespace {

// Builds a dialog template in memory from a request, runs it modally and returns the id of the
// button that ended it. The text is measured first, because its size in dialog units decides the
// size of the box and the place of the button row. A Box on the caller's stack holds the valid
// ids; it travels as the init parameter and is kept in the dialog's user slot, where the dialog
// procedure looks up which commands may close the box.
constexpr int kMargin = 7;
constexpr int kTextWidth = 240;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kGap = 6;
constexpr WORD kTextId = 0xFFFF;

const char16_t* ButtonText(int id) {
    switch (id) {
    case IDOK:
        return u"OK";
    case IDCANCEL:
        return u"Cancel";
    case IDABORT:
        return u"&Abort";
    case IDRETRY:
        return u"&Retry";
    case IDIGNORE:
        return u"&Ignore";
    case IDYES:
        return u"&Yes";
    case IDNO:
        return u"&No";
    case IDHELP:
        return u"&Help";
    case IDTRYAGAIN:
        return u"&Try Again";
    case IDCONTINUE:
        return u"&Continue";
    default:
        return u"";
    }
}

struct Box {
    UINT type;
    int ids[4];
    int count;
    HWND owner;
};

bool Has(const Box& b, int id) {
    for (int i = 0; i < b.count; ++i)
        if (b.ids[i] == id) return true;
    return false;
}

// The text's size in dialog units: measured in the box's font, wrapped at the
// text width.
SIZE TextUnits(const std::u16string& text) {
    HDC dc = GetDC(nullptr);
    // A negative height asks for the character height in pixels: 8 points at 96 dpi is 10.67,
    // rounded to 11.
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             u"MS Shell Dlg");
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE avg{};
    GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &avg);
    // The base units are the average letter width, rounded, and the font height. If the 52 letters
    // measure 312, then 312 / 26 = 12 and (12 + 1) / 2 gives 6.
    const int ux = std::max<int>(1, (avg.cx / 26 + 1) / 2), uy = std::max<int>(1, tm.tmHeight);
    // With ux = 6 the wrapping width is 240 * 6 / 4 = 360 pixels.
    RECT r{0, 0, MulDiv(kTextWidth, ux, 4), 0};
    DrawTextW(dc, text.c_str(), (int)text.size(), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    // The extra unit makes up for rounding, which could otherwise wrap or cut the text: 100 pixels
    // at ux = 6 become 67 + 1 = 68 units. The height is kept to at least 8 units, one line.
    return SIZE{std::min<LONG>(kTextWidth, MulDiv(r.right, 4, ux) + 1),
                std::max<LONG>(8, MulDiv(r.bottom, 8, uy) + 1)};
}

INT_PTR CALLBACK BoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dlg, DWLP_USER, lParam);
        const Box& b = *(const Box*)lParam;
        // Centred over its owner, else on the work area.
        RECT area{}, me{};
        // An owner that no longer exists makes GetWindowRect fail, which also leads to the work
        // area.
        if (!b.owner || !GetWindowRect(b.owner, &area))
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        GetWindowRect(dlg, &me);
        const int w = me.right - me.left, h = me.bottom - me.top;
        SetWindowPos(dlg, HWND_TOP, area.left + (area.right - area.left - w) / 2,
                     area.top + (area.bottom - area.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        if (HWND def = GetDlgItem(dlg, MessageBoxDefaultButton(b.type))) SetFocus(def);
        // FALSE tells the dialog manager to keep the focus set above.
        return FALSE;
    }
    case WM_COMMAND: {
        const Box& b = *(const Box*)GetWindowLongPtrW(dlg, DWLP_USER);
        int id = LOWORD(wParam);
        // Escape and the close button answer Cancel, or OK for a box of OK alone.
        if (id == IDCANCEL && !Has(b, IDCANCEL)) {
            // A Yes/No box stays open on Escape. So does OK with Help, whose count is 2.
            if (b.count != 1 || b.ids[0] != IDOK) return TRUE;
            id = IDOK;
        }
        // Help is in the list but must not end the box.
        if (id != IDHELP && Has(b, id)) EndDialog(dlg, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

int MessageBoxWindow(const MessageBoxRequest* request) {
    Box b{request->type, {}, 0, request->owner};
    b.count = MessageBoxButtons(request->type, b.ids);
    if (!b.count) return 0;
    const std::u16string text = request->text ? request->text : u"";
    const SIZE t = TextUnits(text);
    // Three buttons take 3 * 50 + 2 * 6 = 162 units, so a short text gives a width of 176.
    const int row = b.count * kButtonWidth + (b.count - 1) * kGap;
    const int width = std::max<int>(t.cx, row) + 2 * kMargin;
    const int height = kMargin + t.cy + kMargin + kButtonHeight + kMargin;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
                        ((request->type & MB_SYSTEMMODAL) ? DS_SYSMODAL : 0);
    // The position is left at 0, 0 because WM_INITDIALOG centres the box.
    DialogTemplateBuilder tpl(style, (request->type & MB_TOPMOST) ? WS_EX_TOPMOST : 0, 0, 0,
                              (short)width, (short)height, request->caption ? request->caption : u"",
                              8, u"MS Shell Dlg");
    // SS_NOPREFIX matches the DT_NOPREFIX used in measuring, so an ampersand takes the same room
    // in both.
    tpl.AddItem(WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, kMargin, kMargin, (short)t.cx, (short)t.cy,
                kTextId, 0x82, text);
    const int def = MessageBoxDefaultButton(request->type);
    // For a width of 254 and OK with Cancel (106), the buttons start at 74 and 130.
    int x = (width - row) / 2;
    const int y = kMargin + t.cy + kMargin;
    for (int i = 0; i < b.count; ++i, x += kButtonWidth + kGap)
        tpl.AddItem(WS_VISIBLE | WS_TABSTOP | (b.ids[i] == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                    0, (short)x, (short)y, kButtonWidth, kButtonHeight, (WORD)b.ids[i], 0x80,
                    ButtonText(b.ids[i]));
    const INT_PTR r = DialogBoxIndirectParamW(nullptr, tpl.Get(), request->owner, BoxProc, (LPARAM)&b);
    // A dialog that could not be created returns a value that is no button id, so the result is 0.
    return Has(b, (int)r) ? (int)r : 0;
}

int MessageBoxWindowService(void*, const MessageBoxRequest* request) {
    return MessageBoxWindow(request);
}

} // namespace xeport
