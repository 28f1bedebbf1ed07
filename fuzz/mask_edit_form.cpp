// A masked edit bound to a dataset column on a form, driven by random input: NUMBER or
// STRING, random masks, limits and settings (given at creation and written later),
// keys with modifiers, characters, pastes of any clipboard bytes, clipboard commands,
// selections, scripted values and selections, clicks, commits by focus loss and by
// ApplyData, under a process locale with a decimal comma or without, and with script
// handlers that refuse characters and commits and change the type while a key is
// applied. After every step, once the queue is empty, the window shows the engine's
// display text (which Text reads); after every editing step that changed the value of
// a NUMBER edit, the value is plain.
//
// Input: byte 0 chooses the locale, the type and the binding, byte 1 which settings
// the element gives; then operations, each an opcode byte, a modifier byte and its
// arguments. Nothing crashes or over-reads.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <xeport/clipboard.h>
#include <xeport/editctl.h>
#include <xeport/userinput.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "components/XeMaskEdit/Xe_MaskEdit.h"
#include "components/mask/Xe_MaskEditLogic.h"
#include "components/mask/Xe_MaskText.h"
#include "edit_host.h"
#include "fuzz_input.h"
#include "mask_plain.h"

namespace {

const char16_t kScript[] =
    u"function fnCan(obj, before, now) { if (now.length % 3 == 1) return 0; }\n"
    u"function fnChar(obj, before, ch, after, lo, hi) {\n"
    u"  if (ch == 55) return 0;\n"
    u"  if (ch == 84) obj.Type = (obj.Type == \"STRING\") ? \"NUMBER\" : \"STRING\";\n"
    u"}\n"
    u"function fnChanged(obj, before, after) { if (after == \"99\") obj.Value = \"1\"; }\n";
const char16_t kDatasets[] =
    u"<Datasets><Dataset Id='ds'><Contents>"
    u"<colinfo id='amount' type='STRING' size='40'/><record><amount>1234.5</amount></record>"
    u"<record/></Contents></Dataset></Datasets>";

// The user's settings ask masked numbers for the German format.
EditHostStage* MakeStage() {
    auto* stage = new EditHostStage;
    stage->global.settings[u"UseLocaleFormat"] = u"maskeditnumber";
    stage->global.settings[u"LocaleFormat"] = u"1031";
    return stage;
}

using Place = EditHostStage;

Place& Shared() {
    static Place* place = MakeStage();
    return *place;
}

void Pump() {
    PumpEditHost();
}

// A text of the characters the masks and the number engine treat specially, or of
// any units.
std::u16string MaskText(FuzzReader& r, size_t max) {
    static const char16_t kAlphabet[] = u"0123456789.,-+() #@*Aa9Zz'\\_x:/";
    const size_t n = sizeof kAlphabet / sizeof kAlphabet[0] - 1;
    std::u16string s;
    for (size_t len = r.byte() % (max + 1); len > 0 && r.more(); --len) {
        const uint8_t b = r.byte();
        s += b < 0xF0 ? kAlphabet[b % n] : (char16_t)r.word();
    }
    return s;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

// The window shows the engine's display.
void CheckShown(Xe_MaskEdit& edit) {
    Pump();
    HWND hwnd = edit.GetHandle();
    Xe_MaskEditLogic* engine = edit.GetEngine();
    if (!hwnd || !engine) return;
    Check(xe_strcmp2W(engine->GetDisplayText(), EditHostWindowText(hwnd)) == 0);
    Xe_Variant text;
    edit.GetProperty(u"Text", nullptr, text);
    Check(xe_strcmp2W(text.ToString(), engine->GetDisplayText()) == 0);
}

const WORD kKeys[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END,    VK_BACK, VK_DELETE, VK_RETURN,
                      VK_TAB,  'Z',      'C',     'V',       'X',     VK_SPACE,  VK_SUBTRACT,
                      VK_F10,  VK_MENU,  '1',     VK_OEM_MINUS};
const WCHAR* const kProperties[] = {
    u"Type",     u"Mask",      u"DecimalLen", u"DecimalMinLen", u"DigitLen",   u"MaxLength",
    u"ClipMode", u"TrimType",  u"DisplayComma", u"DisplayMaskchar", u"Readonly", u"AutoSkip",
    u"AutoSelect", u"Align",   u"NullValue",  u"Value",         u"Text",       u"VAlign"};
const WCHAR* const kValues[] = {u"STRING", u"NUMBER", u"##-##", u"(###) ###-####", u"@@@@",
                                u"AA-99",  u"-1",     u"0",     u"2",              u"5",
                                u"TRUE",   u"FALSE",  u"Both",  u"IncludeSpace",   u"1234,5",
                                u"-0.50",  u"",       u"x"};
constexpr size_t kProps = sizeof kProperties / sizeof kProperties[0];
constexpr size_t kVals = sizeof kValues / sizeof kValues[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    Place& place = Shared();
    EditHostForm& form = *place.form;
    const uint8_t head = r.byte();
    const unsigned int lcid = XeGetLCID();
    XeSetLCID(head & 1 ? 1031 : 1033);

    if (form.Reuse(kDatasets, kScript) != 0 || !form.GetDatasetComp(u"ds")) {
        XeSetLCID(lcid);
        return 0;
    }
    {
        Xe_MaskEdit edit, other;
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Width", u"200", 0);
        attributes.AddStr(u"Height", u"22", 0);
        attributes.AddStr(u"CanChange", u"fnCan", 0);
        attributes.AddStr(u"OnChar", u"fnChar", 0);
        attributes.AddStr(u"OnCharChanged", u"fnChanged", 0);
        if (head & 2) attributes.AddStr(u"Type", u"STRING", 0);
        if (head & 4) {
            attributes.AddStr(u"BindDataset", u"ds", 0);
            attributes.AddStr(u"Column", u"amount", 0);
        }
        const uint8_t mode = r.byte();
        for (int i = 0; i < 8; ++i)
            if (mode & (1 << i))
                attributes.AddStr(kProperties[1 + i], Xe_WString(MaskText(r, 12).c_str()), 0);
        edit.InitObject(&form, Xe_WString(u"XeMaskEdit"));
        other.InitObject(&form, Xe_WString(u"XeMaskEdit"));
        Xe_NamedStrList plain;
        plain.AddStr(u"Top", u"40", 0);
        edit.CreateComponent(Xe_WString(u"m1"), &attributes, nullptr, 10, 0);
        other.CreateComponent(Xe_WString(u"m2"), &plain, nullptr, 11, 0);
        if (edit.GetHandle()) ShowWindow(edit.GetHandle(), SW_SHOW);
        if (other.GetHandle()) ShowWindow(other.GetHandle(), SW_SHOW);
        SetFocus(edit.GetHandle());
        CheckShown(edit);
        while (r.more() && edit.GetHandle()) {
            HWND hwnd = edit.GetHandle();
            const uint8_t op = r.byte();
            const uint8_t mods = r.byte();
            Xe_MaskEditLogic* engine = edit.GetEngine();
            const Xe_WString before = engine ? engine->GetValue() : Xe_WString();
            bool editing = true;
            switch (op % 18) {
            case 0:
            case 1:
            case 2: {
                const WORD vk = kKeys[r.byte() % (sizeof kKeys / sizeof kKeys[0])];
                // Alt+Space opens the top window's system menu, whose loop waits for
                // a user: not what this target drives.
                const bool alt = (mods & 4) && vk != VK_SPACE;
                if (mods & 1) xeport::InputKey(VK_SHIFT, false);
                if (mods & 2) xeport::InputKey(VK_CONTROL, false);
                if (alt) xeport::InputKey(VK_MENU, false);
                xeport::InputKey(vk, false);
                xeport::InputKey(vk, true);
                if (alt) xeport::InputKey(VK_MENU, true);
                if (mods & 2) xeport::InputKey(VK_CONTROL, true);
                if (mods & 1) xeport::InputKey(VK_SHIFT, true);
                break;
            }
            case 3:
            case 4:
            case 5: {
                const std::u16string t = MaskText(r, 4);
                for (char16_t c : t) xeport::InputChar((WCHAR)c);
                break;
            }
            case 6: {
                const std::u16string t = r.text(24);
                FuzzSetClipboard(CF_UNICODETEXT, t.data(), t.size() * 2); // not always terminated
                SendMessageW(hwnd, WM_PASTE, 0, 0);
                break;
            }
            case 7: {
                const std::string b = r.bytes(24);
                FuzzSetClipboard(CF_TEXT, b.data(), b.size());
                SendMessageW(hwnd, WM_PASTE, 0, 0);
                break;
            }
            case 8: {
                const UINT commands[] = {WM_CUT, WM_COPY, WM_CLEAR, WM_UNDO};
                SendMessageW(hwnd, commands[mods % 4], 0, 0);
                break;
            }
            case 9:
            case 10: {
                editing = false;
                const WCHAR* name = kProperties[r.byte() % kProps];
                if (mods & 1)
                    edit.SetProperty(name, nullptr, Xe_Variant(kValues[r.byte() % kVals]));
                else
                    edit.SetProperty(name, nullptr, Xe_Variant(Xe_WString(MaskText(r, 12).c_str())));
                break;
            }
            case 11:
                editing = false;
                SetFocus(other.GetHandle());
                break;
            case 12:
                editing = false;
                SetFocus(hwnd);
                break;
            case 13: {
                editing = false;
                Xe_Variant unused;
                edit.OnApplyData(nullptr, unused);
                break;
            }
            case 14: {
                const int start = r.small();
                SendMessageW(hwnd, EM_SETSEL, (WPARAM)(INT_PTR)start, (LPARAM)r.small());
                break;
            }
            case 15: {
                editing = false;
                Xe_VariantList range;
                range.Add(Xe_Variant((LONG)r.small()));
                range.Add(Xe_Variant((LONG)r.small()));
                Xe_Variant unused;
                edit.CallMethod(Xe_WString(u"SetSel"), &range, unused);
                break;
            }
            case 16: {
                const int x = r.small();
                const LPARAM at = MAKELPARAM(x, r.small());
                const UINT msgs[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_RBUTTONDOWN};
                SendMessageW(hwnd, msgs[mods % 4], MK_LBUTTON, at);
                break;
            }
            case 17:
                editing = false;
                form.GetDatasetComp(u"ds")->SetRowPosition((int)(mods % 3) - 1);
                break;
            }
            CheckShown(edit);
            // A handler that changed the type, or a skip whose commit was refused,
            // puts back a value given from outside, which is kept as given.
            const bool same = edit.GetEngine() == engine && GetFocus() == hwnd;
            if (editing && same && engine && edit.IsNumber()) {
                const Xe_WString value = engine->GetValue();
                if (xe_strcmp2W(value, before) != 0)
                    Check(IsPlainNumber(xemask::ToText(value)));
            }
        }
        SetFocus(place.on.host.m_hWnd);
        Pump();
        other.DestroyComponent();
        edit.DestroyComponent();
    }
    Pump();
    XeSetLCID(lcid);
    return 0;
}
