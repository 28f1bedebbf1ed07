// Reading window-option texts.
#include "hosts/HostFrame/XeWindowOptions.h"

#include "XeBaseLib/Xe_StrList.h"
#include "XeClassLib/Xe_Variable.h"

// Splits an option text at commas and passes the items to XeEachNameValue, which cuts each at "=".
// A text of one item goes through Xe_VariableList first, so set may receive the same pair twice
// and must bear it.
void XeEachWindowOption(const WCHAR* text,
                        const std::function<void(const Xe_WString& name, const Xe_WString& value)>& set) {
    const Xe_WString whole(text ? text : u"");
    Xe_WStrList items;
    items.Parse(whole, u",", 0, 0, 1, 1, 1, 0);
    if (items.Count() == 1) {
        Xe_VariableList vars(0);
        vars.SetStr(whole);
        for (int i = 0; i < vars.Count(); ++i) {
            const Xe_Variable* v = vars.GetItem(i);
            if (!v) continue;
            Xe_WString id = v->GetId(), value = v->GetVar().ToString();
            set(id.Trim(), value.Trim());
        }
    }
    XeEachNameValue(items, set);
}

void XeEachNameValue(const Xe_WStrList& items,
                     const std::function<void(const Xe_WString& name, const Xe_WString& value)>& set) {
    for (int i = 0; i < items.Count(); ++i) {
        Xe_WString item = items[i];
        item.Trim();
        if (item.IsEmpty()) continue;
        Xe_WStrList parts;
        // "title=false status=true" as one item has three parts and is passed over here; the
        // variable list has read it already.
        if (parts.Parse(item, u"=", 0, 0, 1, 1, 1, 0) != 2) continue;
        Xe_WString name = parts[0], value = parts[1];
        set(name.Trim(), value.Trim());
    }
}

// An empty value counts as 1. The comparison does not trim; both readers above do so beforehand.
int XeOptionBool(const Xe_WString& value) {
    return value.CompareNoCase(u"FALSE") == 0 || value.Compare(u"0") == 0 ? 0 : 1;
}
