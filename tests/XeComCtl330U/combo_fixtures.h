// Helpers of the combo tests: forms of documents whose combos the library loaded by
// name makes, items from an inner dataset or from Contents, and the combo's own
// windows (the system combo box, its edit field, the search popup) found and driven
// as a user would.
#pragma once

#include <xeport/commctrl.h>
#include <xeport/listctl.h>
#include <xeport/vkeys.h>

#include <string>
#include <utility>
#include <vector>

#include "components/XeCombo/Xe_Combo.h"
#include "components/XeCombo/Xe_ComboEditWin32.h"
#include "components/XeCombo/Xe_ComboSearchWin32.h"
#include "components/XeCombo/Xe_ComboWin32.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "button_fixtures.h"

namespace combotest {

using namespace buttontest;

using Rows = std::vector<std::pair<std::u16string, std::u16string>>;

// The list dataset (code, name) and the record the combo is bound to.
inline std::u16string Datasets(const Rows& rows) {
    std::u16string xml =
        u"<Datasets><Dataset Id='list'><Contents><colinfo id='code' type='STRING' size='10'/>"
        u"<colinfo id='name' type='STRING' size='20'/>";
    for (const auto& [code, name] : rows)
        xml += u"<record><code>" + code + u"</code><name>" + name + u"</name></record>";
    xml += u"</Contents></Dataset><Dataset Id='rec'><Contents>"
           u"<colinfo id='pick' type='STRING' size='10'/><record><pick></pick></record>"
           u"</Contents></Dataset></Datasets>";
    return xml;
}

// A combo of the list dataset; extra holds more attributes.
inline std::u16string ListCombo(const std::u16string& extra = u"", int height = 22) {
    return Element(u"XeComboEx", u"c1", 10, 10, 150, height,
                   u"InnerDataset='list' CodeColumn='code' DataColumn='name' " + extra);
}

// A combo of Contents records, each given as (code, data[, more attributes]).
inline std::u16string ContentsCombo(const std::vector<std::u16string>& records,
                                    const std::u16string& extra = u"") {
    std::u16string xml =
        u"<XeComboEx Id='c1' Left='10' Top='10' Width='150' Height='22' " + extra + u"><Contents>";
    for (const std::u16string& r : records) xml += r;
    return xml + u"</Contents></XeComboEx>";
}
inline std::u16string Record(const char16_t* code, const char16_t* data,
                             const std::u16string& more = u"") {
    return u"<Record Code='" + std::u16string(code) + u"' Data='" + data + u"' " + more + u"/>";
}

inline const std::u16string kOther =
    u"<XeEdit Id='other' Left='10' Top='200' Width='100' Height='22'/>";

class ComboOnForm : public ButtonOnForm {
protected:
    ComboOnForm() { typeNames = {u"XeComboEx", u"XeEdit"}; }

    Xe_Combo* Combo(const WCHAR* id = u"c1") { return dynamic_cast<Xe_Combo*>(form->Part(id)); }
    Xe_ComboWin32* Window(const WCHAR* id = u"c1") {
        Xe_Combo* c = Combo(id);
        return c ? c->GetComboWnd() : nullptr;
    }
    HWND EditOf(const WCHAR* id = u"c1") {
        HWND c = form->Wnd(id);
        return c ? FindWindowExW(c, nullptr, u"Edit", nullptr) : nullptr;
    }
    std::string Shown(const WCHAR* id = u"c1") {
        WCHAR text[256] = {};
        if (HWND edit = EditOf(id)) GetWindowTextW(edit, text, 256);
        return U8(text);
    }
    std::pair<int, int> EditSel(const WCHAR* id = u"c1") {
        DWORD start = 0, end = 0;
        SendMessageW(EditOf(id), EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
        return {(int)start, (int)end};
    }
    // "<null>" for a null value, else its text.
    std::string ValueOf(const WCHAR* id = u"c1") {
        Xe_Component* part = form->Part(id);
        if (!part) return "<no component>";
        Xe_Variant v;
        part->GetProperty(Xe_WString(u"Value"), nullptr, v);
        return v.vt == XE_VAR_NULL ? "<null>" : Text(v);
    }
    // The window's entries as the texts the component gives them.
    int Entries(const WCHAR* id = u"c1") {
        HWND c = form->Wnd(id);
        return c ? (int)SendMessageW(c, CB_GETCOUNT, 0, 0) : -1;
    }
    Xe_ComboSearchWin32* Popup(const WCHAR* id = u"c1") {
        Xe_ComboWin32* w = Window(id);
        return w ? w->Search() : nullptr;
    }
    bool PopupShown(const WCHAR* id = u"c1") {
        Xe_ComboSearchWin32* p = Popup(id);
        return p && p->IsShown();
    }
    // The listed texts of the search popup, in list order.
    std::vector<std::string> Listed(const WCHAR* id = u"c1") {
        std::vector<std::string> out;
        Xe_ComboSearchWin32* p = Popup(id);
        if (!p) return out;
        CListBox& list = p->List();
        for (int i = 0; i < list.GetCount(); ++i) {
            WCHAR text[128] = {};
            list.GetText(i, text);
            out.push_back(U8(text));
        }
        return out;
    }
    std::string Hot(const WCHAR* id = u"c1") {
        Xe_ComboSearchWin32* p = Popup(id);
        if (!p || p->GetChosenRow() < 0) return "<none>";
        return U8(Combo(id)->GetTextOfIndex(p->GetChosenRow()));
    }
    void FocusCombo(const WCHAR* id = u"c1") {
        HWND edit = EditOf(id);
        ::SetFocus(edit ? edit : form->Wnd(id));
        Pump();
    }
    Xe_DatasetComp* List() { return form->GetDatasetComp(u"list"); }
    int ToolCount() {
        HWND tips = form->GetFormWnd() ? form->GetFormWnd()->GetToolTipWnd() : nullptr;
        return tips ? (int)SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0) : -1;
    }
};

} // namespace combotest
