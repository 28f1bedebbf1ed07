// Dialogs from templates: parsing, creation, the default dialog procedure and
// dialog units.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <xeport/dialog.h>
#include <xeport/lasterror.h>
#include <xeport/menu.h>
#include <xeport/resource.h>
#include <xeport/muldiv.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userclass.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

namespace {

// What the default procedure keeps for each dialog.
struct DialogInfo {
    HFONT font = nullptr;
    // Set when the font was made from the template. Such a font is deleted when WM_SETFONT brings
    // another one or when the dialog goes away; a font set by a caller is not.
    bool ownsFont = false;
    // Pixels for 4 horizontal dialog units; unitY holds the pixels for 8 vertical ones.
    int unitX = 0;
    int unitY = 0;
    // 0 means no DM_SETDEFID yet, and DM_GETDEFID then searches the children.
    int defId = 0;
    // The control that had the focus when the dialog was deactivated. It may be gone by the time
    // it is used, so WM_SETFOCUS checks it first.
    HWND lastFocus = nullptr;
    INT_PTR result = 0;
    bool ended = false; // EndDialog was called
};

struct Dialogs {
    // Guards both maps. It is not recursive, so no message may be sent while it is held:
    // DefDlgProcW takes it too.
    std::mutex mu;
    std::unordered_map<HWND, DialogInfo> map;
    std::unordered_map<std::u16string, std::vector<uint8_t>> templates;
};
Dialogs& D() {
    // Built on first use because g_builtIns registers a template during static initialization, and
    // never deleted, so it outlives other statics at exit.
    static auto* d = new Dialogs;
    return *d;
}

// A name, class or menu field: none, an ordinal or a text.
struct Field {
    bool present = false;
    WORD ordinal = 0;
    std::u16string text;
};

// Reads one variable-length field and returns the position after it. A zero word is an absent
// field, 0xFFFF is followed by an ordinal, and anything else is text up to a zero word. Absent
// fields leave f at its defaults.
const uint8_t* ReadField(const uint8_t* p, Field* f) {
    WORD w;
    std::memcpy(&w, p, 2);
    if (w == 0) return p + 2;
    f->present = true;
    if (w == 0xFFFF) {
        std::memcpy(&f->ordinal, p + 2, 2);
        return p + 4;
    }
    for (;; p += 2) {
        std::memcpy(&w, p, 2);
        if (!w) return p + 2;
        f->text.push_back((char16_t)w);
    }
}

// Rounds the offset from the template's start, not the address, so the template itself may lie
// anywhere. Offset 26 becomes 28, and 28 stays.
const uint8_t* Align4(const uint8_t* base, const uint8_t* p) {
    const size_t off = (size_t)(p - base);
    return base + ((off + 3) & ~(size_t)3);
}

// The base units of a font, measured on a screen DC.
void BaseUnits(HFONT font, int* ux, int* uy) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE sz{};
    static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The 52 letters give twice the average width when divided by 26, and adding 1 before halving
    // rounds up. An extent of 338 gives 13, then (13 + 1) / 2 = 7 pixels.
    GetTextExtentPoint32W(dc, kAlphabet, 52, &sz);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    *ux = (sz.cx / 26 + 1) / 2;
    *uy = tm.tmHeight;
    // Units must stay positive, or all positions and sizes scaled by them would collapse to zero.
    if (*ux <= 0) *ux = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 1;
    if (*uy <= 0) *uy = 1;
}

// Null for an unknown ordinal makes the caller treat the control as one that could not be created.
LPCWSTR ClassOfOrdinal(WORD ordinal) {
    switch (ordinal) {
    case 0x80:
        return u"Button";
    case 0x81:
        return u"Edit";
    case 0x82:
        return u"Static";
    case 0x83:
        return u"ListBox";
    case 0x84:
        return u"ScrollBar";
    case 0x85:
        return u"ComboBox";
    default:
        return nullptr;
    }
}

LPCWSTR DialogClass() {
    // DLGWINDOWEXTRA reserves the window bytes behind DWLP_DLGPROC and DWLP_MSGRESULT, which
    // DefDlgProcW reads for each message.
    return xeport::RegisterLayerClass(u"#32770", DefDlgProcW, CS_DBLCLKS | CS_SAVEBITS,
                                      DLGWINDOWEXTRA);
}

std::u16string TemplateKey(LPCWSTR name) {
    // An integer name becomes "#" and one character with that value, not its digits. Text names
    // are folded to upper case, a to z only, so "About" and "ABOUT" share a key.
    if (IS_INTRESOURCE(name)) return u"#" + std::u16string(1, (char16_t)(ULONG_PTR)name);
    std::u16string s;
    for (const char16_t* p = name; *p; ++p)
        s.push_back(*p >= u'a' && *p <= u'z' ? (char16_t)(*p - 32) : *p);
    return s;
}

bool IsDescendantOf(HWND dialog, HWND w) {
    return w && w != dialog && IsChild(dialog, w);
}

HWND FirstTabStop(HWND dialog) {
    return GetNextDlgTabItem(dialog, nullptr, FALSE);
}

// Messages whose dialog-procedure answer is the result itself.
bool AnswersDirectly(UINT msg) {
    switch (msg) {
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return true;
    default:
        // The colour messages have consecutive numbers, and their answer is a brush.
        return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC;
    }
}

// The built-in templates.
const bool g_builtIns = [] {
    xeport::DialogTemplateBuilder form(
        WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT | DS_3DLOOK, WS_EX_CONTROLPARENT,
        0, 0, 320, 201, u"", 8, u"MS Sans Serif");
    xeport::RegisterDialogTemplate(MAKEINTRESOURCEW(3000), form.Bytes());
    return true;
}();

} // namespace

// Parses the header, creates the hidden dialog window, then reads and creates each control in
// turn, and finally sends WM_INITDIALOG and shows the dialog. The fields have no fixed offsets, so
// p must pass over each one in order, even those not used.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tpl, HWND parent, DLGPROC proc,
                                LPARAM init) {
    if (!tpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const uint8_t* base = (const uint8_t*)tpl;
    // DLGTEMPLATEEX starts with its version 1 and the signature 0xFFFF.
    WORD version, signature;
    std::memcpy(&version, base, 2);
    std::memcpy(&signature, base + 2, 2);
    // A plain template has its style in these four bytes, so both values must match before the
    // extended layout is assumed.
    const bool ex = version == 1 && signature == 0xFFFF;
    DLGTEMPLATE head;
    const uint8_t* p;
    if (ex) {
        DWORD styles[2];
        std::memcpy(styles, base + 8, 8); // after the help id: extended style, style
        head.dwExtendedStyle = styles[0];
        head.style = styles[1];
        std::memcpy(&head.cdit, base + 16, 2);
        // Copies x, y, cx and cy in one go; they are four adjacent 16-bit values. They end at
        // offset 26, where the variable fields begin.
        std::memcpy(&head.x, base + 18, 8);
        p = base + 26;
    } else {
        std::memcpy(&head, base, sizeof head);
        p = base + sizeof head;
    }
    Field menu, cls, title;
    p = ReadField(p, &menu);
    p = ReadField(p, &cls);
    p = ReadField(p, &title);
    HFONT font = nullptr;
    // The font fields exist only when this bit is set; reading them without it would shift
    // everything that follows.
    if (head.style & DS_SETFONT) {
        WORD points, weight = FW_NORMAL;
        BYTE italic = 0, charset = DEFAULT_CHARSET;
        std::memcpy(&points, p, 2);
        p += 2;
        if (ex) {
            std::memcpy(&weight, p, 2);
            italic = p[2];
            charset = p[3];
            p += 4;
        }
        Field face;
        p = ReadField(p, &face);
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        // A negative height asks for a character height rather than a cell height. 8 points at 96
        // dpi give MulDiv(8, 96, 72) = 11, so the height is -11. A weight of 0 counts as normal.
        font = CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, weight ? weight : FW_NORMAL, italic,
                           0, 0, charset, 0, 0, 0, 0, face.text.c_str());
    }
    int ux, uy;
    BaseUnits(font, &ux, &uy);

    // Visibility is held back until the controls exist and WM_INITDIALOG has been handled, so the
    // user does not see the dialog being built.
    const DWORD style = head.style & ~(DWORD)WS_VISIBLE;
    DWORD exStyle = head.dwExtendedStyle;
    if (head.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    // Converts the edges, not the size, so the width is the difference of two rounded values. With
    // x = 7, cx = 50 and ux = 6 the edges are 11 and 86, a width of 75.
    RECT r{MulDiv(head.x, ux, 4), MulDiv(head.y, uy, 8), MulDiv(head.x + head.cx, ux, 4),
           MulDiv(head.y + head.cy, uy, 8)};
    // The template gives the client area; this adds the frame and caption around it.
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    LPCWSTR className = DialogClass();
    if (cls.present)
        className = cls.text.empty() ? MAKEINTRESOURCEW(cls.ordinal) : cls.text.c_str();
    HWND dlg = CreateWindowExW(exStyle, className, title.text.c_str(), style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, parent, nullptr, instance,
                               (LPVOID)init);
    if (!dlg) {
        // No DialogInfo holds the font yet, so it has to be freed here. Once the entry below is
        // filled, WM_NCDESTROY does that.
        if (font) DeleteObject(font);
        return nullptr;
    }
    {
        Dialogs& d = D();
        std::lock_guard<std::mutex> lock(d.mu);
        DialogInfo& info = d.map[dlg];
        info.font = font;
        info.ownsFont = font != nullptr;
        info.unitX = ux;
        info.unitY = uy;
    }
    // Set after creation, so proc does not see the messages sent from within CreateWindowExW, such
    // as WM_CREATE.
    SetWindowLongPtrW(dlg, DWLP_DLGPROC, (LONG_PTR)proc);
    // The font is already in the entry, so the WM_SETFONT case finds the same handle and keeps the
    // ownership.
    if (font) SendMessageW(dlg, WM_SETFONT, (WPARAM)font, FALSE);

    for (WORD i = 0; i < head.cdit; ++i) {
        p = Align4(base, p);
        DLGITEMTEMPLATE item;
        if (ex) {
            // Help id, extended style, style, position and size, then a 32-bit id.
            DWORD styles[2];
            std::memcpy(styles, p + 4, 8);
            item.dwExtendedStyle = styles[0];
            item.style = styles[1];
            std::memcpy(&item.x, p + 12, 8);
            DWORD id;
            std::memcpy(&id, p + 20, 4);
            // Only the low 16 bits of the id are kept: 0xFFFFFFFF becomes 0xFFFF.
            item.id = (WORD)id;
            p += 24;
        } else {
            std::memcpy(&item, p, sizeof item);
            p += sizeof item;
        }
        Field icls, ititle;
        p = ReadField(p, &icls);
        p = ReadField(p, &ititle);
        WORD extra;
        std::memcpy(&extra, p, 2);
        // The control gets a pointer to the count word itself, with the bytes behind it, or null
        // when the count is 0. The count leaves out its own word: 6 bytes of data move p by 8.
        const uint8_t* data = extra ? p : nullptr;
        p += 2 + extra;
        LPCWSTR itemClass = icls.text.empty() ? ClassOfOrdinal(icls.ordinal) : icls.text.c_str();
        const std::u16string ordinalTitle = ititle.text.empty() && ititle.ordinal
                                                ? u"#" + std::u16string(1, (char16_t)ititle.ordinal)
                                                : ititle.text;
        // WS_EX_NOPARENTNOTIFY keeps the controls from sending WM_PARENTNOTIFY to the dialog as
        // they are created and destroyed.
        HWND c = itemClass ? CreateWindowExW(item.dwExtendedStyle | WS_EX_NOPARENTNOTIFY, itemClass,
                                             ordinalTitle.c_str(), item.style | WS_CHILD,
                                             MulDiv(item.x, ux, 4), MulDiv(item.y, uy, 8),
                                             MulDiv(item.cx, ux, 4), MulDiv(item.cy, uy, 8), dlg,
                                             (HMENU)(UINT_PTR)item.id, instance, (LPVOID)data)
                           : nullptr;
        if (!c) {
            if (head.style & DS_NOFAILCREATE) continue;
            // Destroying the dialog also destroys the controls made so far, and its WM_NCDESTROY
            // releases the font and the map entry.
            DestroyWindow(dlg);
            return nullptr;
        }
        if (font) SendMessageW(c, WM_SETFONT, (WPARAM)font, FALSE);
    }

    HWND first = FirstTabStop(dlg);
    // A nonzero answer asks for the default focus; zero means the procedure has set it itself. The
    // first stop is looked up again because the procedure may have enabled, hidden or added
    // controls.
    if (SendMessageW(dlg, WM_INITDIALOG, (WPARAM)first, init) && IsWindow(dlg)) {
        first = FirstTabStop(dlg);
        if (first) SetFocus(first);
    }
    // The procedure may have destroyed the dialog during WM_INITDIALOG.
    if (!IsWindow(dlg)) return nullptr;
    if (head.style & WS_VISIBLE) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        UpdateWindow(dlg);
    }
    return dlg;
}

namespace {

// The module's dialog resource, else a template registered by name.
const DLGTEMPLATE* TemplateOf(HINSTANCE instance, LPCWSTR name) {
    // A resource in the module wins over a registered template of the same name.
    if (const void* tpl = xeport::ResourceBytes(instance, name, RT_DIALOG, nullptr))
        return (const DLGTEMPLATE*)tpl;
    const DLGTEMPLATE* tpl = xeport::FindDialogTemplate(name);
    if (!tpl) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return tpl;
}

// The service and its context belong together, so both are read and written under g_boxLock.
xeport::DialogBoxService g_boxService = nullptr;
void* g_boxContext = nullptr;
std::mutex g_boxLock;

bool Ended(HWND dlg, INT_PTR* result) {
    Dialogs& d = D();
    std::lock_guard<std::mutex> lock(d.mu);
    auto it = d.map.find(dlg);
    // A dialog without an entry has been destroyed, which must end the modal loop too. The result
    // then keeps its earlier value.
    if (it == d.map.end()) return true;
    *result = it->second.result;
    return it->second.ended;
}

} // namespace

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM init) {
    const DLGTEMPLATE* tpl = TemplateOf(instance, name);
    return tpl ? CreateDialogIndirectParamW(instance, tpl, parent, proc, init) : nullptr;
}

// Runs a dialog modally: creates it, disables the owner, pumps messages until EndDialog marks the
// entry, then undoes both. Returns -1 when the dialog cannot be created.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tpl, HWND parent, DLGPROC proc,
                                LPARAM init) {
    // The top-level ancestor is the owner, so disabling it blocks the whole window and not just
    // the child that was passed in.
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    HWND dlg = CreateDialogIndirectParamW(instance, tpl, owner, proc, init);
    if (!dlg) return -1;
    xeport::DialogBoxService service;
    void* context;
    {
        // Copied out so that the service runs without the lock and can itself call
        // SetDialogBoxService.
        std::lock_guard<std::mutex> lock(g_boxLock);
        service = g_boxService;
        context = g_boxContext;
    }
    INT_PTR result = 0;
    // An owner that was already disabled, for example by another modal dialog, must stay so
    // afterwards.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    // The procedure may already have called EndDialog in WM_INITDIALOG; such a dialog is not shown
    // and its loop does not run.
    if (!Ended(dlg, &result)) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        if (ownerWasEnabled) EnableWindow(owner, FALSE);
    }
    if (service) service(context, dlg);
    // The dialog's own loop, until EndDialog. Under a service it runs only while
    // messages are waiting: a dialog the service left open is cancelled, so that
    // nothing waits for a user who is not there.
    bool idleSent = false;
    while (!Ended(dlg, &result)) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (service) {
                SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0),
                             (LPARAM)GetDlgItem(dlg, IDCANCEL));
                // A dialog that ignores the cancel command would keep the loop spinning, so it is
                // given up with IDCANCEL as its result.
                if (!Ended(dlg, &result)) {
                    result = IDCANCEL;
                    break;
                }
                continue;
            }
            // The owner hears of idleness once for each time the queue runs dry. The queue is
            // checked again before waiting, since the owner's handler may have posted something.
            if (owner && !idleSent) {
                idleSent = true;
                SendMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)dlg);
                continue;
            }
            idleSent = false;
            WaitMessage();
            continue;
        }
        idleSent = false;
        if (m.message == WM_QUIT) {
            PostQuitMessage((int)m.wParam); // for the loop around this one
            break;
        }
        if (!IsDialogMessageW(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // The owner is enabled before the dialog is destroyed; otherwise the system could not activate
    // it and would pick another window.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return result;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM init) {
    const DLGTEMPLATE* tpl = TemplateOf(instance, name);
    return tpl ? DialogBoxIndirectParamW(instance, tpl, parent, proc, init) : -1;
}

LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (DLGPROC proc = (DLGPROC)GetWindowLongPtrW(hwnd, DWLP_DLGPROC)) {
        // Cleared first, so that a handler which sets no result returns 0 and not the value left
        // by an earlier message.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
        const INT_PTR r = proc(hwnd, msg, wParam, lParam);
        // Nonzero means handled. The real result is then in DWLP_MSGRESULT, except for the few
        // messages whose answer is returned as it is.
        if (r) return AnswersDirectly(msg) ? r : GetWindowLongPtrW(hwnd, DWLP_MSGRESULT);
        // The procedure may have destroyed the dialog. Going on could bring its entry back, since
        // several cases below index d.map with hwnd.
        if (!IsWindow(hwnd)) return 0;
    }
    Dialogs& d = D();
    switch (msg) {
    case WM_INITDIALOG:
        return 0;
    case WM_CLOSE:
        // Closing only sends the cancel command; ending the dialog is left to its procedure.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), (LPARAM)GetDlgItem(hwnd, IDCANCEL));
        return 0;
    case DM_SETDEFID: {
        std::lock_guard<std::mutex> lock(d.mu);
        d.map[hwnd].defId = (int)wParam;
        return TRUE;
    }
    case DM_GETDEFID: {
        int id = 0;
        {
            std::lock_guard<std::mutex> lock(d.mu);
            auto it = d.map.find(hwnd);
            if (it != d.map.end()) id = it->second.defId;
        }
        if (!id)
            for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
                    id = GetDlgCtrlID(c);
                    break;
                }
        // 0 tells IsDialogMessageW that there is no default button, and it falls back to IDOK.
        return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case WM_SETFONT: {
        std::lock_guard<std::mutex> lock(d.mu);
        DialogInfo& info = d.map[hwnd];
        // Setting the same font again must not delete it, as happens when creation sends the font
        // it has just stored.
        if (info.ownsFont && info.font != (HFONT)wParam) {
            DeleteObject(info.font);
            info.ownsFont = false;
        }
        info.font = (HFONT)wParam;
        return 0;
    }
    case WM_GETFONT: {
        std::lock_guard<std::mutex> lock(d.mu);
        auto it = d.map.find(hwnd);
        return it == d.map.end() ? 0 : (LRESULT)it->second.font;
    }
    case WM_ERASEBKGND: {
        // The dialog sends the message to itself so that its procedure can choose the background
        // brush.
        HBRUSH b = (HBRUSH)SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, (LPARAM)hwnd);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect((HDC)wParam, &rc, b ? b : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // As any window answers them: an edit or a list of a dialog stays white.
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_ACTIVATE:
        // Remembers the focus on the way out. The entry is left alone when the focus is not inside
        // the dialog.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (IsDescendantOf(hwnd, f)) {
                std::lock_guard<std::mutex> lock(d.mu);
                d.map[hwnd].lastFocus = f;
            }
            return 0;
        }
        [[fallthrough]];
    case WM_SETFOCUS: {
        HWND to = nullptr;
        {
            std::lock_guard<std::mutex> lock(d.mu);
            auto it = d.map.find(hwnd);
            if (it != d.map.end()) to = it->second.lastFocus;
        }
        // Falls back to the first tab stop when nothing was remembered, or when the control is
        // gone or no longer in this dialog.
        if (!IsWindow(to) || !IsDescendantOf(hwnd, to)) to = FirstTabStop(hwnd);
        if (to && GetFocus() != to) SetFocus(to);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        // With lParam nonzero, wParam is the control to focus. Otherwise wParam is a direction:
        // nonzero goes back, 0 goes forward.
        HWND to = lParam ? (HWND)wParam : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (to) SetFocus(to);
        return 0;
    }
    case WM_NCDESTROY: {
        HFONT owned = nullptr;
        {
            std::lock_guard<std::mutex> lock(d.mu);
            auto it = d.map.find(hwnd);
            if (it != d.map.end()) {
                // The handle is taken out before the entry is erased and deleted once the lock is
                // released.
                if (it->second.ownsFont) owned = it->second.font;
                d.map.erase(it);
            }
        }
        if (owned) DeleteObject(owned);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Only records the result and hides the window. The modal loop sees the mark through Ended and
// destroys the window; a modeless dialog is left for its owner to destroy.
BOOL EndDialog(HWND hwnd, INT_PTR result) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        Dialogs& d = D();
        std::lock_guard<std::mutex> lock(d.mu);
        d.map[hwnd].result = result;
        d.map[hwnd].ended = true;
    }
    // Must come after the lock is released: hiding sends messages to DefDlgProcW, which may lock
    // the same mutex.
    ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MapDialogRect(HWND hwnd, LPRECT rect) {
    if (!rect) return FALSE;
    int ux = 0, uy = 0;
    {
        Dialogs& d = D();
        std::lock_guard<std::mutex> lock(d.mu);
        auto it = d.map.find(hwnd);
        if (it == d.map.end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        ux = it->second.unitX;
        uy = it->second.unitY;
    }
    // With units of 7 by 16 pixels, a right edge of 40 becomes 40 * 7 / 4 = 70 and a bottom of 20
    // becomes 20 * 16 / 8 = 40.
    rect->left = MulDiv(rect->left, ux, 4);
    rect->right = MulDiv(rect->right, ux, 4);
    rect->top = MulDiv(rect->top, uy, 8);
    rect->bottom = MulDiv(rect->bottom, uy, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    int ux, uy;
    // Null selects the system font, so these units can differ from those of a dialog with its own
    // font, for which MapDialogRect is the right call.
    BaseUnits(nullptr, &ux, &uy);
    return MAKELONG(ux, uy);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessageW(c, msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowTextW(c, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        // Leaves an empty string in the buffer, so a caller that ignores the return value does not
        // read old contents.
        if (text && maxCount > 0) text[0] = 0;
        return 0;
    }
    return (UINT)GetWindowTextW(c, text, maxCount);
}

namespace xeport {

DialogTemplateBuilder::DialogTemplateBuilder(DWORD style, DWORD exStyle, short x, short y, short cx,
                                             short cy, const std::u16string& title, WORD pointSize,
                                             const std::u16string& face) {
    // The style bit follows the point size, because the parser decides by that bit whether font
    // fields are present.
    if (pointSize)
        style |= DS_SETFONT;
    else
        style &= ~(DWORD)DS_SETFONT;
    // The control count starts at 0 and ItemTail raises it with each control.
    DLGTEMPLATE head{style, exStyle, 0, x, y, cx, cy};
    m_bytes.resize(sizeof head);
    std::memcpy(m_bytes.data(), &head, sizeof head);
    Word(0); // no menu
    Word(0); // the dialog class
    Text(title);
    if (pointSize) {
        Word(pointSize);
        Text(face);
    }
}

// Pads by offset from the start of the bytes, the same rule the parser uses to find each control.
void DialogTemplateBuilder::Align4() {
    while (m_bytes.size() % 4) m_bytes.push_back(0);
}

void DialogTemplateBuilder::Word(WORD w) {
    m_bytes.push_back((uint8_t)(w & 0xFF));
    m_bytes.push_back((uint8_t)(w >> 8));
}

void DialogTemplateBuilder::Text(const std::u16string& s) {
    // An empty string comes out as a lone zero word, which ReadField takes as an absent field.
    for (char16_t c : s) Word((WORD)c);
    Word(0);
}

void DialogTemplateBuilder::ItemHead(DWORD style, DWORD exStyle, short x, short y, short cx,
                                     short cy, WORD id) {
    Align4();
    DLGITEMTEMPLATE item{style, exStyle, x, y, cx, cy, id};
    const size_t at = m_bytes.size();
    m_bytes.resize(at + sizeof item);
    std::memcpy(m_bytes.data() + at, &item, sizeof item);
}

// The title, no creation bytes, and one more control in the header.
void DialogTemplateBuilder::ItemTail(const std::u16string& title) {
    Text(title);
    Word(0);
    DLGTEMPLATE head;
    // The header is copied out and back because the buffer is plain bytes. Without the new count
    // the parser would stop before this control.
    std::memcpy(&head, m_bytes.data(), sizeof head);
    ++head.cdit;
    std::memcpy(m_bytes.data(), &head, sizeof head);
}

void DialogTemplateBuilder::AddItem(DWORD style, DWORD exStyle, short x, short y, short cx,
                                    short cy, WORD id, WORD classOrdinal,
                                    const std::u16string& title) {
    ItemHead(style, exStyle, x, y, cx, cy, id);
    // Marks the class as an ordinal, so the next word is read as a number and not as text.
    Word(0xFFFF);
    Word(classOrdinal);
    ItemTail(title);
}

void DialogTemplateBuilder::AddItem(DWORD style, DWORD exStyle, short x, short y, short cx,
                                    short cy, WORD id, const std::u16string& className,
                                    const std::u16string& title) {
    ItemHead(style, exStyle, x, y, cx, cy, id);
    // The name must not be empty: it would read back as no class, and ClassOfOrdinal(0) yields
    // null, so the control could not be created.
    Text(className);
    ItemTail(title);
}

// Hands back the old service and context so that a caller can put them back later. A null service
// returns DialogBoxIndirectParamW to waiting for the user.
DialogBoxService SetDialogBoxService(DialogBoxService service, void* context,
                                     void** previousContext) {
    std::lock_guard<std::mutex> lock(g_boxLock);
    DialogBoxService old = g_boxService;
    if (previousContext) *previousContext = g_boxContext;
    g_boxService = service;
    g_boxContext = context;
    return old;
}

void RegisterDialogTemplate(LPCWSTR name, const std::vector<uint8_t>& bytes) {
    Dialogs& d = D();
    std::lock_guard<std::mutex> lock(d.mu);
    d.templates[TemplateKey(name)] = bytes;
}

const DLGTEMPLATE* FindDialogTemplate(LPCWSTR name) {
    if (!name) return nullptr;
    (void)g_builtIns;
    Dialogs& d = D();
    std::lock_guard<std::mutex> lock(d.mu);
    // An unordered_map does not move its elements when it grows, so registering other names leaves
    // this pointer valid.
    auto it = d.templates.find(TemplateKey(name));
    // Entries are never removed, only replaced: the bytes stay put until then.
    return it == d.templates.end() ? nullptr : (const DLGTEMPLATE*)it->second.data();
}

} // namespace xeport
