// An editable combo whose Contents are any text, searched in every mode by random
// typing: characters, the search keys (arrows, pages, Tab, Escape, Enter, F4,
// Backspace, Delete), texts pasted in whole, property writes (Search, Index, Value,
// Text, Contents again, DisplayRowCnt), commits by focus loss and ApplyData, clicks in
// and beside the search popup. The chosen index is always -1 or an item; every row
// the popup lists and its hot row are items; nothing crashes or over-reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <xeport/editctl.h>
#include <xeport/listctl.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include "components/XeCombo/Xe_Combo.h"
#include "components/XeCombo/Xe_ComboSearchWin32.h"
#include "components/XeCombo/Xe_ComboWin32.h"
#include "edit_host.h"
#include "fuzz_input.h"

namespace {

// The two functions are named by the CanLookUp and OnChar attributes below. fnLook refuses a text
// whose length leaves 3 on division by 4, so "abp" gives "FALSE" while "ab" gives no value. fnChar
// returns 0 for code 35, the '#' that kChars can type, so both outcomes of each function can be
// reached.
const char16_t kScript[] =
    u"function fnLook(obj, text) { if (text.length % 4 == 3) return \"FALSE\"; }\n"
    u"function fnChar(obj, pre, ch, post, lo, hi) { if (ch == 35) return 0; }\n";

// Built on the first call and never deleted, so every input of the process runs on the same stage
// and must leave it usable for the next one.
EditHostStage& Shared() {
    static EditHostStage* place = new EditHostStage;
    return *place;
}

// The invariants after anything.
void Check(Xe_Combo& combo) {
    const int count = combo.GetListCount();
    // The index scripts read: -1 until the list is ready, then -1 or an item.
    Xe_Variant published;
    combo.GetProperty(Xe_WString(u"Index"), nullptr, published);
    const int index = (int)published.ToInteger();
    if (!combo.IsReady() && index != -1) std::abort();
    // With an empty list only -1 passes; with three items the range is -1 to 2.
    if (index < -1 || (index >= 0 && index >= count)) std::abort();
    Xe_ComboWin32* window = combo.GetComboWnd();
    Xe_ComboSearchWin32* popup = window ? window->Search() : nullptr;
    if (!popup || !popup->List().m_hWnd) return;
    const int chosen = popup->GetChosenRow();
    if (chosen < -1 || chosen >= count) std::abort();
    CListBox& list = popup->List();
    for (int i = 0; i < list.GetCount(); ++i) {
        // The item data is what must be an item's index; the position i in the popup's list is not
        // compared with anything.
        const int row = (int)list.GetItemData(i);
        if (row < 0 || row >= count) std::abort();
    }
}

const WORD kKeys[] = {VK_DOWN, VK_UP,     VK_TAB,  VK_ESCAPE, VK_RETURN, VK_F4,
                      VK_BACK, VK_DELETE, VK_NEXT, VK_PRIOR,  VK_HOME,   VK_END};
// The order matters: ContentsText draws from the first ten entries only, none of which is a quote,
// '<' or '&', so its attributes stay well formed. The last two, backspace and a Japanese letter,
// are only typed.
const WCHAR kChars[] = {u'a', u'b', u'A', u'B', u'p', u' ', u'0', u'.', u'#', u'\t', 8, 0x3042};
const WCHAR* const kModes[] = {u"NONE", u"FILTERED", u"FILTEREDCASE", u"NOTFILTERED", u"NOSEARCH"};
const WCHAR* const kProperties[] = {u"Search", u"Index",         u"Value",
                                    u"Text",   u"DisplayRowCnt", u"ResetIndex"};
// Any value can go to any property, so Index may be given "FILTERED" or 99, more than the 11
// records a generated list can hold.
const WCHAR* const kValues[] = {u"0",  u"1", u"-1",    u"2",        u"99",          u"a",
                                u"ab", u"",  u"FIRST", u"FILTERED", u"NOTFILTERED", u"NOSEARCH"};

// The Contents text: a well-formed list of records made from the input, or the
// input's own text taken as it is.
std::u16string ContentsText(FuzzReader& r) {
    if (r.byte() & 1) return r.text(200);
    std::u16string xml = u"<Contents>";
    const int records = r.byte() % 12;
    for (int i = 0; i < records; ++i) {
        const uint8_t kind = r.byte();
        // A kind divisible by 11 (0, 11, 22) adds an element without Code or Data. It still uses
        // up its i, so the codes around it may run '0', '2'.
        if (kind % 11 == 0) {
            xml += u"<Item/>";
            continue;
        }
        std::u16string data;
        const int length = r.byte() % 6;
        for (int k = 0; k < length; ++k) data += kChars[r.byte() % 10];
        // The code is one character counted up from '0', so an eleventh record gets ':'. Bit 0x40
        // is tested for each record, so several may carry Default.
        xml += u"<Record Code='" + std::u16string(1, (char16_t)(u'0' + i)) + u"' Data='" + data +
               u"'" + (kind & 0x40 ? u" Default='1'" : u"") + u"/>";
    }
    return xml + u"</Contents>";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    EditHostStage& place = Shared();
    EditHostForm& form = *place.form;
    // The form is shared, so it is set up again with the script for each input; if that fails, the
    // input is skipped.
    if (form.Reuse(u"", kScript) != 0) return 0;
    {
        // The block ends the combo's life before the last pump below.
        Xe_Combo combo;
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Width", u"120", 0);
        attributes.AddStr(u"Height", u"22", 0);
        attributes.AddStr(u"Editable", u"TRUE", 0);
        attributes.AddStr(u"Search", kModes[r.byte() % 5], 0);
        attributes.AddStr(u"CanLookUp", u"fnLook", 0);
        attributes.AddStr(u"OnChar", u"fnChar", 0);
        combo.InitObject(&form, Xe_WString(u"XeComboEx"));
        combo.CreateComponent(Xe_WString(u"c1"), &attributes, nullptr, 10, 0);
        combo.SetProperty(u"Contents", nullptr, Xe_Variant(Xe_WString(ContentsText(r).c_str())));
        if (combo.GetHandle()) ShowWindow(combo.GetHandle(), SW_SHOW);
        while (r.more() && combo.GetHandle()) {
            // Fetched again at each step, because the previous operation may have changed the
            // windows.
            Xe_ComboWin32* window = combo.GetComboWnd();
            HWND edit = window ? window->EditHwnd() : nullptr;
            const uint8_t op = r.byte();
            switch (op % 12) {
            case 0:
            case 1:
            case 2:
                if (edit) SetFocus(edit);
                xeport::InputChar(kChars[r.byte() % (sizeof kChars / sizeof kChars[0])]);
                break;
            case 3:
            case 4: {
                const WORD vk = kKeys[r.byte() % (sizeof kKeys / sizeof kKeys[0])];
                // The top bit of the same byte adds Shift: 3 and 135 both choose this case, but
                // only 135 holds Shift down.
                const bool shift = op & 0x80;
                if (shift) xeport::InputKey(VK_SHIFT, false);
                xeport::InputKey(vk, false);
                xeport::InputKey(vk, true);
                // Shift is released here, or it would stay down for the following steps.
                if (shift) xeport::InputKey(VK_SHIFT, true);
                break;
            }
            case 5:
                if (edit) SetWindowTextW(edit, Xe_WString(r.text(12).c_str()));
                break;
            case 6: {
                const WCHAR* name =
                    kProperties[r.byte() % (sizeof kProperties / sizeof kProperties[0])];
                combo.SetProperty(
                    name, nullptr,
                    Xe_Variant(kValues[r.byte() % (sizeof kValues / sizeof kValues[0])]));
                break;
            }
            case 7:
                combo.SetProperty(u"Contents", nullptr,
                                  Xe_Variant(Xe_WString(ContentsText(r).c_str())));
                break;
            case 8:
                SetFocus(place.on.host.m_hWnd);
                break;
            case 9: {
                Xe_Variant unused;
                combo.OnApplyData(nullptr, unused);
                break;
            }
            case 10:
                // The click is placed from the popup's rectangle, so it is made only while the
                // popup is shown.
                if (window && window->Search() && window->Search()->IsShown()) {
                    RECT p{};
                    GetWindowRect(window->Search()->m_hWnd, &p);
                    const int x = p.left + r.small() * 2, y = p.top + r.small() * 2;
                    xeport::InputMouseMove(x, y);
                    xeport::InputMouseButton(VK_LBUTTON, false);
                    xeport::InputMouseButton(VK_LBUTTON, true);
                }
                break;
            case 11:
                if (window) window->OpenSearch(Xe_WString(r.text(4).c_str()));
                break;
            }
            // Messages the step left behind are handled first, so Check sees their effect too.
            PumpEditHost();
            Check(combo);
        }
        // Focus leaves while the combo still exists, so whatever the loss of focus sets off runs
        // before DestroyComponent.
        SetFocus(place.on.host.m_hWnd);
        PumpEditHost();
        combo.DestroyComponent();
    }
    // Handles what the destruction left queued, so that it does not reach the next input on the
    // shared stage.
    PumpEditHost();
    return 0;
}
