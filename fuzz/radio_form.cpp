// A radio group on a form made from any contents text: the bytes' first part is read
// as the group's element (its "Layout" children with any attributes), then random
// steps give it contents texts, dataset or contents items, column counts, margins,
// values, indexes, item properties, clicks and arrow keys, with a click handler that
// clears the items. After every step the selected and current items lie within the
// items, every item has its window, and once the queue has run no retired item is
// left; nothing crashes or over-reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <xeport/btnctl.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include "components/XeRadio/Xe_Radio.h"
#include "components/XeRadio/Xe_RadioInterface.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "edit_host.h"
#include "fuzz_input.h"

namespace {

// Both handlers take the items away while an event of the group is still being handled: a click
// that selects index 1 empties the contents, and a change whose second argument is "b" drops the
// dataset.
const char16_t kScript[] =
    u"function fnClick(obj) { if (obj.Index == 1) obj.Contents = \"\"; }\n"
    u"function fnChanged(obj, c, t, o, n) { if (c == \"b\") obj.InnerDataset = \"\"; }\n";
// The code "b" stands twice, once with an empty name and once with a tab inside the name, so
// lookups meet duplicates and blank texts. The "rec" row holds "c", which matches the last row of
// "list".
const char16_t kDatasets[] =
    u"<Datasets><Dataset Id='list'><Contents><colinfo id='code' type='STRING' size='10'/>"
    u"<colinfo id='name' type='STRING' size='20'/>"
    u"<record><code>a</code><name>Alpha</name></record>"
    u"<record><code>b</code><name></name></record>"
    u"<record><code>b</code><name>Beta&#9;two</name></record>"
    u"<record><code>c</code><name>Gamma</name></record></Contents></Dataset>"
    u"<Dataset Id='rec'><Contents><colinfo id='pick' type='STRING' size='10'/>"
    u"<record><pick>c</pick></record></Contents></Dataset></Datasets>";

using Place = EditHostStage;

Place& Shared() {
    // Made on the first run and never deleted, so its form and windows stay valid for every later
    // run.
    static Place* place = new Place;
    return *place;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckItems(Xe_Radio& radio) {
    const int count = radio.ItemCount();
    // Only the upper bound is tested, so a negative index passes as no selection; with no items,
    // nothing but a negative index passes.
    Check(radio.GetIndex() < count);
    Check(radio.GetCurrentItem() < count);
    for (int i = 0; i < count; ++i) {
        Xe_RadioInterface* item = radio.Item(i);
        Check(item && IsWindow(item->GetHwnd()));
    }
    Xe_Variant text;
    // The text itself is not compared; the call is here so that reading it is exercised in every
    // state the steps reach.
    radio.GetProperty(Xe_WString(u"Text"), nullptr, text);
}

std::u16string Latin(const std::string& bytes) {
    // Each char is converted by itself, so where char is signed a byte such as 0x80 becomes 0xFF80
    // and not 0x0080.
    return std::u16string(bytes.begin(), bytes.end());
}

// The steps index both tables with a remainder of 10, so a change in either table's length must be
// made there as well.
const WCHAR* const kValues[] = {u"a", u"b", u"c", u"zz", u"", u"0", u"1", u"-1", u"3", u"100"};
const WCHAR* const kItemProps[] = {u"Code", u"Text", u"Left", u"Top", u"Width", u"Height",
                                   u"Redraw", u"RECT", u"WINDOW", u"x"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    Place& place = Shared();
    EditHostForm& form = *place.form;
    // The shared form is loaded afresh so that no dataset or script state comes from the run
    // before; if that fails or "list" is absent, the run is given up.
    if (form.Reuse(kDatasets, kScript) != 0 || !form.GetDatasetComp(u"list")) return 0;
    {
        Xe_XmlDOM element;
        element.LoadXML(Xe_WString(Latin(r.bytes(255)).c_str()));
        // It points into the element document, which is declared before the radio and so outlives
        // it. It stays null when the text holds no element, and the group is then created without
        // one.
        const Xe_DOMElement* root = nullptr;
        for (int i = 0; i < element.Count() && !root; ++i)
            if (element.GetItem(i)->GetKind() >= XE_DOM_ELEMENT) root = element.GetItem(i);
        Xe_Radio radio;
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Width", u"240", 0);
        attributes.AddStr(u"Height", u"90", 0);
        attributes.AddStr(u"OnClick", u"fnClick", 0);
        attributes.AddStr(u"OnChanged", u"fnChanged", 0);
        // Each bit adds its attributes independently, so incomplete bindings occur: 11 is 8 + 2 +
        // 1 and gives the dataset, the code column and the bound column, but no DataColumn.
        const uint8_t mode = r.byte();
        if (mode & 1) attributes.AddStr(u"InnerDataset", u"list", 0);
        if (mode & 2) attributes.AddStr(u"CodeColumn", u"code", 0);
        if (mode & 4) attributes.AddStr(u"DataColumn", u"name", 0);
        if (mode & 8) {
            attributes.AddStr(u"BindDataset", u"rec", 0);
            attributes.AddStr(u"Column", u"pick", 0);
        }
        if (mode & 16) attributes.AddStr(u"ColumnCount", r.small(), 0);
        radio.InitObject(&form, Xe_WString(u"XeRadio"));
        radio.CreateComponent(Xe_WString(u"r1"), &attributes, root, 10, 0);
        if (radio.GetHandle()) ShowWindow(radio.GetHandle(), SW_SHOW);
        PumpEditHost();
        CheckItems(radio);
        // Creation or a handler may leave the group without a window, and then no further step is
        // tried.
        while (r.more() && radio.GetHandle()) {
            const uint8_t op = r.byte();
            // Only the remainder counts here, and the arguments come from the bytes after it: 31 %
            // 12 = 7 is a click, and the next byte picks the item.
            switch (op % 12) {
            case 0:
                radio.SetProperty(Xe_WString(u"Contents"), nullptr,
                                  Xe_Variant(Xe_WString(Latin(r.bytes(200)).c_str())));
                break;
            case 1:
                radio.SetProperty(Xe_WString(u"Value"), nullptr, Xe_Variant(kValues[r.byte() % 10]));
                break;
            case 2:
                radio.SetProperty(Xe_WString(u"Index"), nullptr, Xe_Variant((LONG)r.small()));
                break;
            case 3:
                radio.SetProperty(Xe_WString(u"ColumnCount"), nullptr, Xe_Variant((LONG)r.small()));
                break;
            case 4: {
                static const WCHAR* const margins[] = {u"LeftMargin", u"TopMargin", u"RightMargin",
                                                       u"BottomMargin"};
                radio.SetProperty(Xe_WString(margins[r.byte() % 4]), nullptr,
                                  Xe_Variant((LONG)r.small()));
                break;
            }
            case 5: {
                static const WCHAR* const names[] = {u"InnerDataset", u"CodeColumn", u"DataColumn"};
                static const WCHAR* const values[] = {u"list", u"code", u"name", u"", u"rec"};
                // Names and values are drawn separately, so a column name can land in
                // InnerDataset, or "rec" can become the dataset although it has neither the code
                // nor the name column.
                radio.SetProperty(Xe_WString(names[r.byte() % 3]), nullptr,
                                  Xe_Variant(values[r.byte() % 5]));
                break;
            }
            case 6: {
                Xe_VariantList args;
                args.Add(Xe_Variant((LONG)r.small()));
                args.Add(Xe_Variant(kItemProps[r.byte() % 10]));
                args.Add(Xe_Variant((LONG)r.small()));
                Xe_Variant result;
                // Both methods get the same three arguments, the new value included, and the index
                // may lie outside the items.
                radio.CallMethod(Xe_WString((r.byte() & 1) ? u"SetRadioProp" : u"GetRadioProp"),
                                 &args, result);
                break;
            }
            case 7:
                // Item gives null for an index past the last item, which is tested here.
                // SendMessageW returns only after the click handler has run, and that may have
                // cleared the items, so the pointer must not be used afterwards.
                if (Xe_RadioInterface* item = radio.Item(r.byte() % 6))
                    SendMessageW(item->GetHwnd(), BM_CLICK, 0, 0);
                break;
            case 8:
                if (Xe_RadioInterface* item = radio.Item(r.byte() % 6)) {
                    // Keyboard input goes to the window with the focus, so the item must have it
                    // before the key is sent.
                    SetFocus(item->GetHwnd());
                    static const WORD keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
                    xeport::InputKey(keys[r.byte() % 4], false);
                    xeport::InputKey(VK_DOWN, true);
                }
                break;
            case 9:
                radio.OnLoadCompleted(Xe_WString(u"list"), 0, Xe_WString(), r.byte() % 2 ? 20 : 0);
                break;
            case 10:
                // The group is told of a deletion while the dataset keeps all its rows, and the
                // row number may be one that does not exist.
                radio.OnRowDeleted(Xe_WString(u"list"), r.small(), 1);
                break;
            default:
                radio.SetProperty(Xe_WString(u"Align"), nullptr,
                                  Xe_Variant((r.byte() & 1) ? u"LEFT" : u"RIGHT"));
                break;
            }
            // An item removed during its own event is retired first and let go once the queue
            // runs, so the pump must come before the checks; without it the retired count could
            // rightly be above zero.
            PumpEditHost();
            CheckItems(radio);
            Check(radio.GetRetiredCount() == 0);
        }
        // The form outlives this local group, so the component is taken down before the object
        // goes out of scope, also when the loop ended for want of a window.
        radio.DestroyComponent();
    }
    return 0;
}
