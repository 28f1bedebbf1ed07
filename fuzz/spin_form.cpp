// Two spins on a form, one of them bound to a dataset column, driven by random input:
// keys, characters, pastes of any clipboard bytes, up-down presses with any delta,
// property writes (Min, Max, Increment with many decimals, DisplayComma, Text, Value,
// Border, Align, Readonly), selections, commits by focus loss and by ApplyData, with
// script handlers that refuse, cancel and try to make the windows anew. Text never
// holds a separator; once the focus left the unbound spin, with Min at most Max, its
// value lies within them; nothing crashes or over-reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <xeport/clipboard.h>
#include <xeport/commctrl.h>
#include <xeport/editctl.h>
#include <xeport/userinput.h>

#include "XePlatformLib/Xe_DatasetComp.h"
#include "components/XeSpin/Xe_Spin.h"
#include "components/XeSpin/Xe_SpinEditWin32.h"
#include "edit_host.h"
#include "fuzz_input.h"

namespace {

// The handlers' branches are tied to values the input can produce. fnCan refuses a new text whose
// length leaves 1 when divided by 3, so "7" and "1234" are refused and "12" is not. Codes 55 and
// 56 are '7' and '8', both in kChars. Setting Border inside a handler asks for new windows while
// the spin is still busy with the event.
const char16_t kScript[] =
    u"function fnCan(obj, before, now) { if (now.length % 3 == 1) return \"false\"; }\n"
    u"function fnChar(obj, pre, ch, post, lo, hi) { if (ch == 55) return 0;\n"
    u"  if (ch == 56) obj.Border = \"FLAT\"; }\n"
    u"function fnUpDown(obj, before, now, up) { if (now == \"3\") obj.Border = \"NONE\"; }\n";
// Row 0 holds 12 and row 1 has no value for n, so a row move takes the bound spin between a value
// and none.
const char16_t kDatasets[] =
    u"<Datasets><Dataset Id='ds'><Contents>"
    u"<colinfo id='n' type='STRING' size='40'/><record><n>12</n></record>"
    u"<record/></Contents></Dataset></Datasets>";

// The stage is built on the first call and kept for the whole process. It is not deleted, so no
// destructor runs at exit; each input starts over through form.Reuse instead.
EditHostStage& Shared() {
    static EditHostStage* place = new EditHostStage;
    return *place;
}

void Pump() {
    PumpEditHost();
}

// The invariants of a spin's value after anything.
void CheckValue(Xe_Spin& spin) {
    if (spin.GetText().Find(u',', 0) >= 0) std::abort();
}

// After the focus left: within the range, when there is one.
void CheckInRange(Xe_Spin& spin) {
    CheckValue(spin);
    // With Min above Max no value could pass the test, and without an edit window there is nothing
    // that could have lost the focus.
    if (spin.GetMin() > spin.GetMax() || !spin.GetSpinWnd() || !spin.GetSpinWnd()->EditHwnd())
        return;
    const double v = spin.GetText().ToDouble();
    if (v < spin.GetMin() || v > spin.GetMax()) std::abort();
}

const WORD kKeys[] = {VK_LEFT,   VK_RIGHT, VK_HOME, VK_END,   VK_BACK, VK_DELETE,
                      VK_RETURN, VK_UP,    VK_DOWN, VK_SHIFT, 'V',     VK_F10};
const WCHAR kChars[] = {u'0', u'1', u'5', u'7', u'8', u'9', u'-', u'+', u'.', 8, u',', u'a'};
// The order counts: bits 0 to 5 of the mode byte pick among the first six names at creation, while
// the last four are used only in the SetProperty step.
const WCHAR* const kProperties[] = {u"Min",  u"Max",   u"Increment", u"DisplayComma",
                                    u"Text", u"Value", u"Border",    u"Align",
                                    u"Readonly", u"EditAlign"};
// There are sixteen entries, matched by the literal 16 in both places that pick one. A shorter
// table would be read past its end, and a longer one would not be fully used.
const WCHAR* const kValues[] = {u"0",      u"1",      u"-5",   u"100",   u"100000",
                                u"0.25",   u"1.5",    u"TRUE", u"FALSE", u"1,234",
                                u"-1,234.5", u"FLAT", u"LEFT", u"0.0000000000000000000000001",
                                u"",       u"abc"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    EditHostStage& place = Shared();
    EditHostForm& form = *place.form;
    // Case 13 below uses the dataset without testing it, so the input ends here when the form or
    // its dataset could not be set up.
    if (form.Reuse(kDatasets, kScript) != 0 || !form.GetDatasetComp(u"ds")) return 0;
    {
        Xe_Spin spin, bound;
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Width", u"120", 0);
        attributes.AddStr(u"Height", u"22", 0);
        attributes.AddStr(u"CanChange", u"fnCan", 0);
        attributes.AddStr(u"OnChar", u"fnChar", 0);
        attributes.AddStr(u"OnClickUpDown", u"fnUpDown", 0);
        // A set bit among the low six adds one property and takes one more byte for its value:
        // 0x05 sets Min and Increment and takes two.
        const uint8_t mode = r.byte();
        for (int i = 0; i < 6; ++i)
            if (mode & (1 << i))
                attributes.AddStr(kProperties[i], kValues[r.byte() % 16], 0);
        // Copied after the random attributes are in, so both spins start alike apart from Top.
        Xe_NamedStrList boundAttributes = attributes;
        boundAttributes.AddStr(u"Top", u"40", 0);
        spin.InitObject(&form, Xe_WString(u"XeSpin"));
        bound.InitObject(&form, Xe_WString(u"XeSpin"));
        spin.CreateComponent(Xe_WString(u"s1"), &attributes, nullptr, 10, 0);
        bound.CreateComponent(Xe_WString(u"s2"), &boundAttributes, nullptr, 11, 0);
        bound.SetProperty(u"BindDataset", nullptr, Xe_Variant(u"ds"));
        bound.SetProperty(u"Column", nullptr, Xe_Variant(u"n"));
        for (Xe_Spin* s : {&spin, &bound})
            if (s->GetHandle()) ShowWindow(s->GetHandle(), SW_SHOW);
        while (r.more() && spin.GetHandle() && bound.GetHandle()) {
            // A step takes two bytes before its arguments: op modulo 14 names the action, bit 7 of
            // mods the spin, and bit 0 a variant where the action has one. Op 20 with mods 0x80
            // gives 6, an up-down press on the bound spin.
            const uint8_t op = r.byte();
            const uint8_t mods = r.byte();
            Xe_Spin& target = (mods & 0x80) ? bound : spin;
            // Read again at each step, since a Border change may replace the windows and leave
            // older handles dead.
            Xe_SpinContainWnd* window = target.GetSpinWnd();
            HWND edit = window ? window->EditHwnd() : nullptr;
            HWND buttons = window ? window->ButtonsHwnd() : nullptr;
            switch (op % 14) {
            case 0:
            case 1: {
                const WORD vk = kKeys[r.byte() % (sizeof kKeys / sizeof kKeys[0])];
                if (mods & 1) xeport::InputKey(VK_SHIFT, false);
                xeport::InputKey(vk, false);
                xeport::InputKey(vk, true);
                if (mods & 1) xeport::InputKey(VK_SHIFT, true);
                break;
            }
            case 2:
            case 3:
                xeport::InputChar(kChars[r.byte() % (sizeof kChars / sizeof kChars[0])]);
                break;
            case 4:
                xeport::InputChar((WCHAR)r.word());
                break;
            case 5: {
                if (!edit) break;
                if (mods & 1) {
                    const std::u16string t = r.text(24);
                    // The size covers the characters without a closing zero, so the paste has to
                    // stop by the size of the data.
                    FuzzSetClipboard(CF_UNICODETEXT, t.data(), t.size() * 2);
                } else {
                    const std::string b = r.bytes(24);
                    FuzzSetClipboard(CF_TEXT, b.data(), b.size());
                }
                SendMessageW(edit, WM_PASTE, 0, 0);
                break;
            }
            case 6: {
                if (!buttons || !window->m_hWnd) break;
                NMUPDOWN nm{};
                nm.hdr.hwndFrom = buttons;
                nm.hdr.idFrom = 2;
                nm.hdr.code = UDN_DELTAPOS;
                nm.iDelta = r.small();
                SendMessageW(window->m_hWnd, WM_NOTIFY, 2, (LPARAM)&nm);
                break;
            }
            case 7:
            case 8: {
                const WCHAR* name =
                    kProperties[r.byte() % (sizeof kProperties / sizeof kProperties[0])];
                if (mods & 1)
                    target.SetProperty(name, nullptr, Xe_Variant(kValues[r.byte() % 16]));
                else
                    target.SetProperty(name, nullptr, Xe_Variant(Xe_WString(r.text(8).c_str())));
                break;
            }
            case 9:
                if (edit) SetFocus(edit);
                break;
            case 10: {
                // Noted before the focus moves, because afterwards a spin that has just lost it
                // looks like one that was not focused. The Pump below lets posted messages finish
                // before the value is judged.
                const bool wasFocused =
                    spin.GetSpinWnd() && GetFocus() == spin.GetSpinWnd()->EditHwnd();
                SetFocus(place.on.host.m_hWnd);
                Pump();
                if (wasFocused) CheckInRange(spin);
                break;
            }
            case 11: {
                Xe_Variant unused;
                target.OnApplyData(nullptr, unused);
                break;
            }
            case 12:
                if (edit) SendMessageW(edit, EM_SETSEL, (WPARAM)(INT_PTR)r.small(), r.small());
                break;
            case 13:
                // The row becomes -1, 0 or 1: before the first record, the record with 12, or the
                // one without a value.
                form.GetDatasetComp(u"ds")->SetRowPosition((int)(mods % 3) - 1);
                break;
            }
            Pump();
            CheckValue(spin);
            CheckValue(bound);
        }
        SetFocus(place.on.host.m_hWnd);
        Pump();
        bound.DestroyComponent();
        spin.DestroyComponent();
    }
    Pump();
    return 0;
}
