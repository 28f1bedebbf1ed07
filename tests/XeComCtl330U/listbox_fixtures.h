// Helpers of the list box tests: form documents with an inner dataset of codes and
// names and a bound dataset, the list boxes' windows, and clicks on their items as a
// user makes them.
#pragma once

#include <xeport/listctl.h>
#include <xeport/vkeys.h>

#include <string>
#include <vector>

#include "components/XeListBox/Xe_ListBox.h"
#include "components/XeListBox/Xe_ListBoxExWin32.h"
#include "button_fixtures.h"

namespace listtest {

using namespace buttontest;

// Five codes with their names; "picked" holds the one bound row, "norow" its column
// only, so that an edit of a list bound to it is refused.
inline std::u16string Datasets(const std::u16string& more = u"") {
    std::u16string rows;
    const char16_t* const codes[] = {u"A", u"B", u"C", u"D", u"E"};
    const char16_t* const names[] = {u"Apple", u"Banana", u"Cherry", u"Date", u"Elder"};
    for (int i = 0; i < 5; ++i)
        rows += u"<record><code>" + std::u16string(codes[i]) + u"</code><name>" + names[i] +
                u"</name></record>";
    return u"<Datasets><Dataset Id='codes'><Contents>"
           u"<colinfo id='code' type='STRING' size='10'/><colinfo id='name' type='STRING' "
           u"size='20'/>" +
           rows +
           u"</Contents></Dataset>"
           u"<Dataset Id='picked'><Contents><colinfo id='pick' type='STRING' size='10'/>"
           u"<record><pick></pick></record></Contents></Dataset>"
           u"<Dataset Id='norow'><Contents><colinfo id='pick' type='STRING' size='10'/>"
           u"</Contents></Dataset>" +
           more + u"</Datasets>";
}

// Handlers of every event whose arguments the tests read.
const char16_t kHandlers[] =
    u"OnChanged='fn' OnDblClick='fn' OnClick='fn' OnKeyDown='fn' OnFocus='fn' "
    u"OnKillFocus='fn'";
const char16_t kScript[] = u"function fn(obj) {}";

// A list box of the codes at (10, 10), 150 by 100.
inline std::u16string List(const char16_t* id, const std::u16string& extra = u"", int top = 10) {
    return Element(u"XeListBox", id, 10, top, 150, 100,
                   u"InnerDataset='codes' CodeColumn='code' DataColumn='name' " + extra);
}

class ListBoxOnForm : public EditOnForm {
protected:
    ListBoxOnForm() { typeNames = {u"XeListBox", u"XeList", u"XeEdit"}; }

    Xe_ListBox* Lb(const WCHAR* id = u"list") { return dynamic_cast<Xe_ListBox*>(form->Part(id)); }
    HWND Hwnd(const WCHAR* id = u"list") { return form->Wnd(id); }
    int Count(const WCHAR* id = u"list") { return (int)SendMessageW(Hwnd(id), LB_GETCOUNT, 0, 0); }
    // The item texts as the list holds them.
    std::vector<std::string> Items(const WCHAR* id = u"list") {
        std::vector<std::string> out;
        for (int i = 0; i < Count(id); ++i) {
            WCHAR text[256] = {};
            SendMessageW(Hwnd(id), LB_GETTEXT, (WPARAM)i, (LPARAM)text);
            out.push_back(U8(text));
        }
        return out;
    }
    // The selected items of a multiple-selection list.
    std::vector<int> Selected(const WCHAR* id = u"list") {
        std::vector<int> out;
        for (int i = 0; i < Count(id); ++i)
            if (SendMessageW(Hwnd(id), LB_GETSEL, (WPARAM)i, 0) > 0) out.push_back(i);
        return out;
    }
    // A script method call: its status and, when 0, its value as text.
    std::string Call(const WCHAR* method, std::vector<Xe_Variant> args, const WCHAR* id = u"list") {
        Xe_VariantList list;
        for (const Xe_Variant& a : args) list.Add(a);
        Xe_Variant result;
        const LONG r = form->Part(id)->CallMethod(Xe_WString(method), &list, result);
        return r == 0 ? Text(result) : "<" + std::to_string(r) + ">";
    }
    int ItemHeight(const WCHAR* id = u"list") {
        return (int)SendMessageW(Hwnd(id), LB_GETITEMHEIGHT, 0, 0);
    }
    // A left click on the item, with Ctrl held when asked.
    void ClickItem(int item, bool ctrl = false, const WCHAR* id = u"list") {
        if (ctrl) xeport::InputKey(VK_CONTROL, false);
        Click(id, 20, item * ItemHeight(id) + ItemHeight(id) / 2);
        if (ctrl) xeport::InputKey(VK_CONTROL, true);
        Pump();
    }
};

} // namespace listtest
