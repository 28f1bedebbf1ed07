// A text area on a form under code page 949, driven by random input: keys with
// modifiers, characters, input-method compositions and results, pastes of any bytes
// as CF_TEXT or CF_UNICODETEXT, MaxLength and CheckLength writes, HScroll and VScroll
// switches (each a new window), script texts, selections and commits, with handlers
// that refuse. After every change notice the area's value is the window's text; no
// typing or paste leaves more than MaxLength in its unit; nothing crashes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <xeport/clipboard.h>
#include <xeport/display.h>
#include <xeport/editctl.h>
#include <xeport/imm.h>
#include <xeport/userinput.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "components/XeTextArea/Xe_TextArea.h"
#include "edit_host.h"
#include "fuzz_input.h"

namespace {

// The three handlers answer from the text itself. fnCan returns "0" when the new length is 1, 4, 7
// and so on, fnChar returns 0 for character 113 (a lower-case q), and fnChanged replaces the whole
// text once it reads "zz", so a change can set off another change.
const char16_t kScript[] =
    u"function fnCan(obj, before, now) { if (now.length % 3 == 1) return \"0\"; }\n"
    u"function fnChar(obj, before, ch, after, lo, hi) { if (ch == 113) return 0; }\n"
    u"function fnChanged(obj, before, after) { if (after == \"zz\") obj.Text = \"z\\n\"; }\n";

using Place = EditHostStage;

// Built on the first call and deliberately not deleted: one stage serves all inputs of the
// process, and no destructor runs at exit.
Place& Shared() {
    static Place* place = new Place;
    return *place;
}

// The length the limit counts.
int Measured(const Xe_WString& text, bool bytes) {
    // In characters the length is taken as it stands; in bytes the text is first converted to code
    // page 949, where a Hangul syllable takes two bytes. One syllable and the letter a measure 2
    // in characters and 3 in bytes.
    if (!bytes) return text.GetLength();
    return Xe_AString((const WCHAR*)text, text.GetLength(), 949).GetLength();
}

// The value is the window's text once no composition is open.
void CheckSame(Xe_TextArea& area) {
    HWND hwnd = area.GetHandle();
    if (!hwnd) return;
    HIMC imc = ImmGetContext(hwnd);
    // With no buffer the call returns the size of the composition string, and a negative value on
    // an error, so only a positive result means that one is open.
    const bool composing = imc && ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0) > 0;
    if (imc) ImmReleaseContext(hwnd, imc);
    if (composing) return;
    const Xe_WString shown = EditHostWindowText(hwnd);
    if (xe_strcmp2W(area.GetText(), shown) == 0) return;
    std::fprintf(stderr, "value and window differ: %s | %s\n",
                 (const char*)Xe_AString(area.GetText(), -1, 65001),
                 (const char*)Xe_AString(shown, -1, 65001));
    std::abort();
}

const WORD kKeys[] = {VK_LEFT,       VK_RIGHT,  VK_UP,    VK_DOWN,  VK_HOME, VK_END, VK_BACK,
                      VK_DELETE,     VK_RETURN, VK_TAB,   'A',      'V',     'X',    'Z',
                      VK_PROCESSKEY, VK_HANGUL, VK_SPACE, VK_PRIOR, VK_NEXT};
// The index into this table is taken with a plain % 9 in the loop below, so an added value needs
// that number changed too.
const WCHAR* const kValues[] = {u"0", u"1", u"3", u"5", u"12", u"Byte", u"Char", u"byte", u"-2"};
const WCHAR* const kSwitches[] = {u"HScroll", u"VScroll", u"Readonly", u"UsePopupMenu"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    Place& place = Shared();
    EditHostForm& form = *place.form;
    // The value returned here goes back into XeSetLocaleCP on both ways out, so that one input
    // does not leave its code page to the next.
    const unsigned int cp = XeSetLocaleCP(949);
    xeport::SetInputLanguage(0x412);
    if (form.Reuse(u"", kScript) != 0) {
        XeSetLocaleCP(cp);
        return 0;
    }
    {
        // The inner block ends the lives of both areas and their attribute lists before the last
        // pump and before the code page is put back.
        Xe_TextArea area, other;
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Width", u"120", 0);
        attributes.AddStr(u"Height", u"60", 0);
        attributes.AddStr(u"CanChange", u"fnCan", 0);
        attributes.AddStr(u"OnChar", u"fnChar", 0);
        attributes.AddStr(u"OnCharChanged", u"fnChanged", 0);
        attributes.AddStr(u"ImeMode", u"hangul", 0);
        area.InitObject(&form, Xe_WString(u"XeTextArea"));
        other.InitObject(&form, Xe_WString(u"XeTextArea"));
        // The second area gets no handlers and lies below the first; its part is to take the focus
        // away.
        Xe_NamedStrList plain;
        plain.AddStr(u"Top", u"80", 0);
        area.CreateComponent(Xe_WString(u"t1"), &attributes, nullptr, 10, 0);
        other.CreateComponent(Xe_WString(u"t2"), &plain, nullptr, 11, 0);
        if (area.GetHandle()) ShowWindow(area.GetHandle(), SW_SHOW);
        SetFocus(area.GetHandle());
        PumpEditHost();
        while (r.more() && area.GetHandle()) {
            // Read anew in each round, because a scroll switch in the round before may have
            // replaced the window.
            HWND hwnd = area.GetHandle();
            const uint8_t op = r.byte();
            const uint8_t mods = r.byte();
            // Limit, unit and length are taken before the step, since the check at the end of the
            // round compares against the state the step started from.
            const int limit = area.GetMaxLength();
            const bool bytes = area.CountsBytes() != 0;
            const int before = Measured(area.GetText(), bytes);
            bool typed = false;
            switch (op % 14) {
            case 0:
            case 1: {
                const WORD vk = kKeys[r.byte() % (sizeof kKeys / sizeof kKeys[0])];
                // Modifiers go down before the key and come up after it in reverse order, so none
                // is still held in the next step.
                if (mods & 1) xeport::InputKey(VK_SHIFT, false);
                if (mods & 2) xeport::InputKey(VK_CONTROL, false);
                xeport::InputKey(vk, false);
                xeport::InputKey(vk, true);
                if (mods & 2) xeport::InputKey(VK_CONTROL, true);
                if (mods & 1) xeport::InputKey(VK_SHIFT, true);
                typed = true;
                break;
            }
            case 2:
            case 3:
                // Odd mods give any 16-bit unit, lone surrogates included. Even ones give U+AC00
                // to U+ACFF, which are Hangul syllables that count double in bytes; a byte of 1
                // makes U+AC01.
                xeport::InputChar((WCHAR)(mods & 1 ? r.word() : 0xAC00 + r.byte()));
                typed = true;
                break;
            case 4: {
                const std::u16string t = r.text(24);
                // The size is in bytes and leaves out the terminator: three units are passed as 6.
                FuzzSetClipboard(CF_UNICODETEXT, t.data(), t.size() * 2);
                SendMessageW(hwnd, WM_PASTE, 0, 0);
                typed = true;
                break;
            }
            case 5: {
                const std::string b = r.bytes(24);
                FuzzSetClipboard(CF_TEXT, b.data(), b.size());
                SendMessageW(hwnd, WM_PASTE, 0, 0);
                typed = true;
                break;
            }
            case 6: {
                const std::u16string composition = r.text(3);
                // An open composition is not marked as typed, so the limit is checked on its
                // result and not on its steps.
                xeport::DisplayComposition(composition, r.small());
                break;
            }
            case 7:
                xeport::DisplayCompositionResult(r.text(3));
                typed = true;
                break;
            case 8:
                area.SetProperty(mods & 1 ? u"MaxLength" : u"CheckLength", nullptr,
                                 Xe_Variant(kValues[r.byte() % 9]));
                break;
            case 9:
                area.SetProperty(kSwitches[mods % 4], nullptr,
                                 Xe_Variant(r.byte() & 1 ? u"TRUE" : u"FALSE"));
                break;
            case 10:
                // A text set through the property is not typed either and may exceed the limit.
                area.SetProperty(u"Text", nullptr, Xe_Variant(Xe_WString(r.text(8).c_str())));
                break;
            case 11: {
                // Read in a statement of its own, because the order in which call arguments are
                // evaluated is not fixed; the start thus always takes its bytes before the end.
                const int start = r.small();
                SendMessageW(hwnd, EM_SETSEL, (WPARAM)(INT_PTR)start, (LPARAM)r.small());
                break;
            }
            case 12:
                SetFocus(mods & 1 ? other.GetHandle() : hwnd);
                break;
            case 13: {
                Xe_Variant unused;
                area.OnApplyData(nullptr, unused);
                break;
            }
            }
            // The injected input is only queued, so it has to be delivered before value and window
            // can be compared.
            PumpEditHost();
            CheckSame(area);
            const int after = Measured(area.GetText(), bytes);
            // Text already over the limit may stay or shrink but not grow. With a limit of 5 and 8
            // present, a deletion to 7 passes and a key that makes 9 aborts.
            if (typed && limit > 0 && after > limit && after > before) std::abort();
        }
        // The focus leaves both areas before they are destroyed, and the pump delivers what that
        // sets off while they still exist.
        SetFocus(place.on.host.m_hWnd);
        PumpEditHost();
        other.DestroyComponent();
        area.DestroyComponent();
    }
    PumpEditHost();
    xeport::SetInputLanguage(0);
    XeSetLocaleCP(cp);
    return 0;
}
