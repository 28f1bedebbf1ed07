// The edit window driven by random input: keys with modifiers, characters, pastes
// of any clipboard bytes, input-method compositions, limits, selections, styles,
// mouse clicks and drags, undo and programmatic text, in windows of every mode
// (multi-line, number, case, password, read-only, alignment, right-to-left) and in
// single- and double-byte code pages. After every step the caret and the anchor
// stay within the text and inside their lines, and nothing crashes or over-reads.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <xeport/clipboard.h>
#include <xeport/display.h>
#include <xeport/gditools.h>
#include <xeport/globalmem.h>
#include <xeport/imm.h>
#include <xeport/userinput.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "fuzz_input.h"
#include "fuzz_window.h"
#include "XePlatformLib/Xe_EditBase.h"

namespace {

// Drives a bare Xe_EditBase window, with no form or script around it, by a program read from the
// input. The first word chooses styles and code page, the next bytes the keyboard language and the
// size; then each turn performs one operation, runs the queue and has Check test the buffer's
// indices. Parent() does its setup once, on the first call, and must run before any edit is made
// because it also initializes Xe_EditBase. The parent window serves all later inputs, while each
// input makes and destroys its own edit.
HWND Parent() {
    static HWND h = [] {
        xeport::SetFixedTestFont(true);
        Xe_EditBase::InitXe_EditBase();
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"XeFuzzEditParent";
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"XeFuzzEditParent", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               400, 200, nullptr, nullptr, nullptr, nullptr);
    }();
    return h;
}

void Pump() {
    FuzzPump();
}

// Holds 0 <= m_LineBegin <= m_BuffIdx <= m_LineEnd <= length for both ends of the selection. With
// a caret at 5 in a last line from 4 to 6 of a text of 6, all tests pass; in an empty text every
// index must be 0. Anchor and caret are not compared, as either may come first.
void Check(const Xe_EditBase& e) {
    const Xe_EditBase::Xe_EditBuffer& b = e.Buffer();
    const int len = b.m_Text.GetLength();
    for (const Xe_EditBase::Xe_Index* i : {&b.m_Anchor, &b.m_Caret}) {
        if (i->m_BuffIdx < 0 || i->m_BuffIdx > len) std::abort();
        if (i->m_LineBegin < 0 || i->m_LineBegin > i->m_BuffIdx) std::abort();
        if (i->m_LineEnd < i->m_BuffIdx || i->m_LineEnd > len) std::abort();
    }
}

const WORD kKeys[] = {VK_LEFT,   VK_RIGHT, VK_UP,     VK_DOWN, VK_HOME,   VK_END,   VK_PRIOR,
                      VK_NEXT,   VK_BACK,  VK_DELETE, VK_TAB,  VK_RETURN, VK_SPACE, VK_INSERT,
                      VK_ESCAPE, VK_HANJA, 'A',       'C',     'V',       'X',      'Z'};
// An entry's position is its bit in the mode word. The twelve entries fill bits 0 to 11, so a
// thirteenth would share bit 12 with the right-to-left switch. Conflicting styles, such as upper
// and lower case, can be set together.
const DWORD kStyles[] = {ES_MULTILINE, ES_NUMBER,      ES_UPPERCASE, ES_LOWERCASE,
                         ES_PASSWORD,  ES_READONLY,    ES_CENTER,    ES_RIGHT,
                         ES_NOHIDESEL, ES_AUTOHSCROLL, WS_HSCROLL,   WS_VSCROLL | ES_AUTOVSCROLL};
const UINT kCodePages[] = {1252, 949, 932, 936};
const LANGID kLanguages[] = {0x409, 0x412, 0x411, 0x804, 0x407};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    HWND parent = Parent();
    DWORD style = WS_CHILD | WS_VISIBLE;
    // Bits 0 to 11 are styles, bit 12 is right-to-left, and bits 13 and 14 pick the code page; bit
    // 15 drops out in the modulo. So 0x3001 is a multi-line, right-to-left edit in code page 949.
    const uint16_t mode = r.word();
    for (size_t i = 0; i < sizeof kStyles / sizeof kStyles[0]; ++i)
        if (mode & (1u << i)) style |= kStyles[i];
    const DWORD ex = (mode & 0x1000) ? WS_EX_LAYOUTRTL | WS_EX_CLIENTEDGE : WS_EX_CLIENTEDGE;
    const unsigned int cp = XeSetLocaleCP(kCodePages[(mode >> 13) % 4]);
    xeport::SetInputLanguage(kLanguages[r.byte() % 5]);

    auto edit = std::make_unique<Xe_EditBase>();
    // The edit is 20 to 275 wide and 10 to 69 high, small enough for text to outgrow it. A braced
    // list is evaluated left to right, so the two bytes are read in a fixed order.
    const RECT rc{5, 5, 5 + 20 + r.byte(), 5 + 10 + r.byte() % 60};
    if (!edit->CreateEx(ex, u"", style, rc, CWnd::FromHandle(parent), 9)) {
        XeSetLocaleCP(cp);
        return 0;
    }
    // Simulated keys name no window and follow the focus, so the edit needs it before the first
    // step.
    SetFocus(edit->m_hWnd);
    while (r.more()) {
        const uint8_t op = r.byte();
        const uint8_t mods = r.byte();
        const bool shift = mods & 1, ctrl = mods & 2;
        // Not const like the other two, because the Space key clears it below.
        bool alt = mods & 4;
        switch (op % 20) {
        case 0:
        case 1:
        case 2: {
            const WORD vk = kKeys[r.byte() % (sizeof kKeys / sizeof kKeys[0])];
            // Alt+Space opens the top window's system menu, whose loop waits for a user.
            if (vk == VK_SPACE) alt = false;
            // Released in the reverse order after the key, so that no modifier stays down for
            // later steps.
            if (shift) xeport::InputKey(VK_SHIFT, false);
            if (ctrl) xeport::InputKey(VK_CONTROL, false);
            if (alt) xeport::InputKey(VK_MENU, false);
            xeport::InputKey(vk, false);
            xeport::InputKey(vk, true);
            if (alt) xeport::InputKey(VK_MENU, true);
            if (ctrl) xeport::InputKey(VK_CONTROL, true);
            if (shift) xeport::InputKey(VK_SHIFT, true);
            break;
        }
        case 3:
        case 4:
            // Goes directly to the edit even while the parent has the focus, and may be any 16-bit
            // unit, half of a surrogate pair included.
            edit->SendMessage(WM_CHAR, r.word(), 0);
            break;
        case 5: {
            const std::u16string t = r.text(24);
            FuzzSetClipboard(CF_UNICODETEXT, t.data(), t.size() * 2); // not always terminated
            edit->SendMessage(WM_PASTE);
            break;
        }
        case 6: {
            const std::string b = r.bytes(24);
            FuzzSetClipboard(CF_TEXT, b.data(), b.size());
            edit->SendMessage(WM_PASTE);
            break;
        }
        case 7: {
            // Read in order: the order of function arguments is the compiler's.
            const std::u16string t = r.text(6);
            xeport::DisplayComposition(t, r.small());
            break;
        }
        case 8:
            xeport::DisplayCompositionResult(r.text(6));
            break;
        case 9:
            // Limits of 0 to 23 are low enough for typing and pastes to run into them.
            edit->SetLimitText(r.byte() % 24, mods & 8);
            break;
        case 10: {
            const int a = r.small(), b = r.small();
            // The two ends are independent, so the range may be reversed, negative or past the end
            // of the text.
            edit->SendMessage(EM_SETSEL, (WPARAM)(INT_PTR)a, (LPARAM)b);
            break;
        }
        case 11: {
            const std::u16string t = r.text(16);
            // WM_SETTEXT replaces the whole text, EM_REPLACESEL only the selection, with bit 16 of
            // mods saying whether it can be undone. SendMessage returns after the handling, so t
            // outlives the use of its pointer.
            if (mods & 8)
                edit->SendMessage(WM_SETTEXT, 0, (LPARAM)t.c_str());
            else
                edit->SendMessage(EM_REPLACESEL, mods & 16, (LPARAM)t.c_str());
            break;
        }
        case 12: {
            const int x = r.small();
            const LPARAM at = MAKELPARAM(x, r.small());
            // Each step picks its message by itself, so a button may come up without having gone
            // down, or a drag may never end.
            const UINT msgs[] = {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
            edit->SendMessage(msgs[mods % 4], (mods & 8) ? MK_LBUTTON | MK_SHIFT : MK_LBUTTON, at);
            break;
        }
        case 13: {
            const UINT msgs[] = {WM_UNDO, WM_CUT, WM_COPY, WM_CLEAR, EM_UNDO, EM_SCROLLCARET};
            edit->SendMessage(msgs[mods % 6]);
            break;
        }
        case 14: {
            DWORD s = style;
            // Toggles one entry against the creation style, not the current one, so changes do not
            // add up: the next such step first undoes this one.
            s ^= kStyles[r.byte() % (sizeof kStyles / sizeof kStyles[0])];
            SetWindowLongW(edit->m_hWnd, GWL_STYLE, (LONG)s);
            break;
        }
        case 15: {
            // Four ints in the order of a RECT; right may lie left of left, and bottom above top.
            int m[4] = {r.small(), r.small(), r.small(), r.small()};
            edit->SendMessage(mods & 1 ? EM_SETRECT : XEEM_SETRECTNP, 0, (LPARAM)m);
            break;
        }
        case 16:
            SetFocus((mods & 1) ? parent : edit->m_hWnd);
            break;
        case 17:
            edit->SetAlign(r.byte());
            break;
        case 18: {
            WCHAR buf[32];
            // The size given is at most 32, the length of buf.
            edit->SendMessage(WM_GETTEXT, r.byte() % 33, (LPARAM)buf);
            // EM_GETLINE takes the buffer's size from its first word, so this has to be written
            // before the message is sent, after WM_GETTEXT has used the buffer. It too stays
            // within 32.
            buf[0] = (WCHAR)(r.byte() % 33);
            edit->SendMessage(EM_GETLINE, (WPARAM)(INT_PTR)r.small(), (LPARAM)buf);
            const int x = r.small();
            edit->GetHitTest(x, r.small());
            break;
        }
        default:
            // Only 19 gets here; pending painting is done at once instead of waiting for the
            // queue.
            UpdateWindow(edit->m_hWnd);
            break;
        }
        // Posted messages can still move the caret, so the queue runs before the check.
        Pump();
        Check(*edit);
    }
    // The window goes while its code page is still set. The keyboard language is not put back,
    // since each input sets its own before making an edit.
    edit.reset();
    xeport::DisplayComposition(u"", 0);
    Pump();
    XeSetLocaleCP(cp);
    return 0;
}
