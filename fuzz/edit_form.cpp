// An edit bound to a dataset column on a form, driven by random input: keys with
// modifiers, characters, pastes of any clipboard bytes, input-method compositions and
// results, keyboard languages, property writes (Number, Password, MaxLength,
// CheckLength, ImeMode and the other switches), scripted texts, clicks, and commits
// by focus loss and by ApplyData, with script handlers that refuse and cancel. After
// every commit, once the queue is empty and no composition is open, the edit's Text
// is the window's text; nothing crashes or over-reads.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <xeport/clipboard.h>
#include <xeport/display.h>
#include <xeport/editctl.h>
#include <xeport/gditools.h>
#include <xeport/globalmem.h>
#include <xeport/imm.h>
#include <xeport/userinput.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "fuzz_input.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "components/XeEdit/Xe_Edit.h"
#include "components/XeEdit/Xe_EditWin32.h"
#include "edit_host.h"

namespace {

// Each input is a small program in bytes. The first bytes choose a code page, a keyboard language
// and the creation attributes; after them each turn of the loop reads an operation, a modifier
// byte and whatever that operation needs. LLVMFuzzerTestOneInput reloads the shared form with the
// script and dataset below, puts two edits on it and acts on the first, while the second is there
// to take the focus. The queue runs after each turn, and CheckCommitted compares texts after the
// two committing operations. Stage, code page and keyboard language outlive an input, so form and
// settings are set anew each time.
const char16_t kScript[] =
    u"function fnCan(obj, before, now) { if (now.length % 3 == 1) return 0; }\n"
    u"function fnChar(obj, before, ch, after, lo, hi) { if (ch == 113) return 0; }\n"
    u"function fnChanged(obj, before, after) { if (after == \"zz\") obj.Text = \"z\"; }\n";
// Two records, so a row move can land on a filled name ("start") or on one with no value.
const char16_t kDatasets[] =
    u"<Datasets><Dataset Id='ds'><Contents>"
    u"<colinfo id='name' type='STRING' size='40'/><record><name>start</name></record>"
    u"<record/></Contents></Dataset></Datasets>";

using Place = EditHostStage;

Place& Shared() {
    // Built on the first input and never deleted, so later inputs find the same windows and no
    // destructor runs at process exit.
    static Place* place = new Place;
    return *place;
}

void Pump() {
    PumpEditHost();
}

// After a commit, with the queue run: Text is what the window holds, unless a
// composition is still open (Text then shows it, the window's text does not).
void CheckCommitted(Xe_Edit& edit) {
    Pump();
    HWND hwnd = edit.GetHandle();
    // A scripted handler or a message may have left the edit without a window; then there is
    // nothing to compare.
    if (!hwnd) return;
    HIMC imc = ImmGetContext(hwnd);
    // With no buffer the call returns the size in bytes of the composition, and a negative value
    // on error, so only a result above zero means that one is open.
    if (imc && ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0) > 0) return;
    if (xe_strcmp2W(edit.GetText(), EditHostWindowText(hwnd)) != 0) std::abort();
}

const WORD kKeys[] = {VK_LEFT,   VK_RIGHT, VK_HOME,   VK_END,    VK_BACK,       VK_DELETE,
                      VK_RETURN, VK_TAB,   VK_ESCAPE, VK_INSERT, 'A',           'C',
                      'V',       'X',      'Z',       VK_OEM_1,  VK_PROCESSKEY, VK_F10,
                      VK_KANA,   VK_HANJA, VK_SPACE,  VK_MENU};
// The order counts: bits 0 to 5 of the mode byte stand for the first six names, which can also be
// given at creation. The rest are reached only by SetProperty in the loop.
const WCHAR* const kProperties[] = {
    u"Number",     u"Password",  u"MaxLength",        u"CheckLength", u"ImeMode",
    u"UpperOnly",  u"LowerOnly", u"Readonly",         u"UseIME",      u"AutoSkip",
    u"AutoSelect", u"Align",     u"FireChangedEvent", u"RemoveCRLF"};
// The draws below use a literal 14, the length of this table, so a shorter table would be read
// past its end. Values are picked apart from names, so MaxLength may well get "hangul".
const WCHAR* const kValues[] = {u"TRUE",        u"FALSE", u"1",      u"0",           u"3",
                                u"Char",        u"Byte",  u"hangul", u"native,keep", u"english",
                                u"none,native", u"",      u"40",     u"right"};
const UINT kCodePages[] = {1252, 949, 932};
const LANGID kLanguages[] = {0x409, 0x412, 0x411};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    Place& place = Shared();
    EditHostForm& form = *place.form;
    // The previous code page is kept and given back on both ways out, or it would carry over into
    // the next input.
    const unsigned int cp = XeSetLocaleCP(kCodePages[r.byte() % 3]);
    xeport::SetInputLanguage(kLanguages[r.byte() % 3]);

    // The dataset must exist from here on: the row move in the loop uses the result of
    // GetDatasetComp without a test.
    if (form.Reuse(kDatasets, kScript) != 0 || !form.GetDatasetComp(u"ds")) {
        XeSetLocaleCP(cp);
        return 0;
    }
    {
        // The inner block ends the life of both edits before the last Pump and before the code
        // page is put back.
        Xe_Edit edit, other;
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Width", u"200", 0);
        attributes.AddStr(u"Height", u"22", 0);
        // fnCan returns 0 when the new text has 1, 4, 7 and so on characters, fnChar when the
        // character is 113, a "q". fnChanged writes Text from inside the change notice, so "zz"
        // makes the edit re-enter its own text setter.
        attributes.AddStr(u"CanChange", u"fnCan", 0);
        attributes.AddStr(u"OnChar", u"fnChar", 0);
        attributes.AddStr(u"OnCharChanged", u"fnChanged", 0);
        const uint8_t mode = r.byte();
        // A mode of 0x05 sets Number and MaxLength and reads one value byte for each; clear bits
        // read nothing, and the top two bits have no effect.
        for (int i = 0; i < 6; ++i)
            if (mode & (1 << i)) attributes.AddStr(kProperties[i], kValues[r.byte() % 14], 0);
        edit.InitObject(&form, Xe_WString(u"XeEdit"));
        other.InitObject(&form, Xe_WString(u"XeEdit"));
        Xe_NamedStrList plain;
        plain.AddStr(u"Top", u"40", 0);
        edit.CreateComponent(Xe_WString(u"e1"), &attributes, nullptr, 10, 0);
        other.CreateComponent(Xe_WString(u"e2"), &plain, nullptr, 11, 0);
        edit.SetProperty(u"BindDataset", nullptr, Xe_Variant(u"ds"));
        edit.SetProperty(u"Column", nullptr, Xe_Variant(u"name"));
        if (edit.GetHandle()) ShowWindow(edit.GetHandle(), SW_SHOW);
        if (other.GetHandle()) ShowWindow(other.GetHandle(), SW_SHOW);
        SetFocus(edit.GetHandle());
        Pump();
        while (r.more() && edit.GetHandle()) {
            // The handle is fetched again on each turn, since a step may destroy or replace the
            // window and a message must not go to the old one.
            HWND hwnd = edit.GetHandle();
            // Both bytes are read even when the operation ignores the second. An op of 43 gives 3,
            // a typed character; repeated cases make keys, characters and property writes more
            // frequent.
            const uint8_t op = r.byte();
            const uint8_t mods = r.byte();
            switch (op % 20) {
            case 0:
            case 1:
            case 2: {
                const WORD vk = kKeys[r.byte() % (sizeof kKeys / sizeof kKeys[0])];
                // Modifiers go down before the key and come up after it in reverse order, so no
                // step leaves one held for the next.
                if (mods & 1) xeport::InputKey(VK_SHIFT, false);
                if (mods & 2) xeport::InputKey(VK_CONTROL, false);
                xeport::InputKey(vk, false);
                xeport::InputKey(vk, true);
                if (mods & 2) xeport::InputKey(VK_CONTROL, true);
                if (mods & 1) xeport::InputKey(VK_SHIFT, true);
                break;
            }
            case 3:
            case 4:
                xeport::InputChar((WCHAR)r.word());
                break;
            case 5: {
                const std::u16string t = r.text(24);
                FuzzSetClipboard(CF_UNICODETEXT, t.data(), t.size() * 2); // not always terminated
                SendMessageW(hwnd, WM_PASTE, 0, 0);
                break;
            }
            case 6: {
                const std::string b = r.bytes(24);
                FuzzSetClipboard(CF_TEXT, b.data(), b.size());
                SendMessageW(hwnd, WM_PASTE, 0, 0);
                break;
            }
            case 7: {
                // Read in a statement of its own: C++ leaves the order of argument evaluation
                // open, and the same input must replay the same way.
                const std::u16string t = r.text(4);
                xeport::DisplayComposition(t, r.small());
                break;
            }
            case 8:
                xeport::DisplayCompositionResult(r.text(4));
                break;
            case 9:
            case 10: {
                const WCHAR* name =
                    kProperties[r.byte() % (sizeof kProperties / sizeof kProperties[0])];
                // An odd mods byte takes a value from the table, an even one raw text, which
                // c_str() cuts at its first zero character.
                if (mods & 1)
                    edit.SetProperty(name, nullptr, Xe_Variant(kValues[r.byte() % 14]));
                else
                    edit.SetProperty(name, nullptr, Xe_Variant(Xe_WString(r.text(6).c_str())));
                break;
            }
            case 11:
                // Moving the focus away makes the edit commit; keys then go elsewhere until case
                // 12 brings the focus back.
                SetFocus(other.GetHandle());
                CheckCommitted(edit);
                break;
            case 12:
                SetFocus(hwnd);
                break;
            case 13: {
                Xe_Variant unused;
                // Commits without a focus change, so the caret and any open composition can still
                // be in the edit.
                edit.OnApplyData(nullptr, unused);
                CheckCommitted(edit);
                break;
            }
            case 14: {
                const int start = r.small();
                // Going through INT_PTR keeps the sign of a negative start in the wider WPARAM.
                SendMessageW(hwnd, EM_SETSEL, (WPARAM)(INT_PTR)start, (LPARAM)r.small());
                break;
            }
            case 15:
                edit.SetProperty(u"Text", nullptr, Xe_Variant(Xe_WString(r.text(8).c_str())));
                break;
            case 16: {
                const int x = r.small();
                const LPARAM at = MAKELPARAM(x, r.small());
                const UINT msgs[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_RBUTTONDOWN};
                SendMessageW(hwnd, msgs[mods % 4], MK_LBUTTON, at);
                break;
            }
            case 17:
                xeport::SetInputLanguage(kLanguages[mods % 3]);
                break;
            case 18:
                // Gives row -1, 0 or 1: no row, "start" or the empty record. A mods byte of 5
                // gives 1.
                form.GetDatasetComp(u"ds")->SetRowPosition((int)(mods % 3) - 1);
                break;
            case 19:
                // Sent straight to the window with any key code from 0 to 255, so no message loop
                // translates it into a character.
                SendMessageW(hwnd, mods & 1 ? WM_SYSKEYDOWN : WM_KEYDOWN, r.byte(), 0);
                break;
            }
            Pump();
        }
        // Taking the focus away first lets the last commit run while both edits and the dataset
        // still exist.
        SetFocus(place.on.host.m_hWnd);
        Pump();
        other.DestroyComponent();
        edit.DestroyComponent();
    }
    // Handles what the destruction left in the queue before the settings are put back.
    Pump();
    xeport::SetInputLanguage(0);
    XeSetLocaleCP(cp);
    return 0;
}
