// A component's attribute list from arbitrary text: applied with LoadProperty,
// written back with ReqCache and SaveXML, and the saved element read again. The
// first byte chooses whether the component was created first (setters act) or not
// (setters store); the rest is UTF-16LE text of name=value lines. The element must
// parse back with one attribute per name, and reloading it must not fail.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

class FuzzComponent : public Xe_Component {};

const Xe_DOMElement* FindTag(const Xe_DOMElemList& list, const WCHAR* tag) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetItem(i) && list.GetItem(i)->GetTag().CompareNoCase(tag) == 0)
            return list.GetItem(i);
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int created = data[0] & 1;
    Xe_NamedStrList attributes;
    std::vector<WCHAR> line;
    auto flush = [&] {
        Xe_WString text(line.data(), (int)line.size());
        int eq = text.Find(u'=');
        if (eq > 0) attributes.AddStr(text.Left(eq), text.Mid(eq + 1), 0);
        line.clear();
    };
    for (size_t i = 1; i + 1 < size; i += 2) {
        const WCHAR c = (WCHAR)(data[i] | (data[i + 1] << 8));
        if (c == u'\n')
            flush();
        else if (c)
            line.push_back(c);
    }
    flush();

    Xe_Form form;
    FuzzComponent component;
    component.InitObject(&form, u"Button");
    if (created) component.CreateComponent(u"c1", nullptr, nullptr, 10, 0);
    component.LoadProperty(&attributes);
    Xe_NamedStrList cache;
    Check(component.ReqCache(cache) == 0);

    Xe_DOMElement root;
    root.SetTag(u"Form");
    Check(component.SaveXML(root, u"Button") == 0);
    Xe_XmlDOM doc;
    doc.Add(root);
    Xe_WString xml;
    Check(doc.SaveXML(xml, 0) != 0);
    Xe_XmlDOM back;
    Check(back.LoadXML(xml) != 0);
    const Xe_DOMElement* form2 = FindTag(back, u"Form");
    Check(form2 != nullptr);
    const Xe_DOMElement* saved = form2->GetChildItem(0);
    Check(saved != nullptr && saved->GetTag() == u"Button");
    const Xe_NamedStrList* list = saved->GetAttrList();
    Check(list != nullptr);
    for (int i = 0; i < list->Count(); ++i) Check(list->FindId(list->Id(i)) == i);

    FuzzComponent reloaded;
    reloaded.InitObject(&form, u"Button");
    reloaded.CreateComponent(saved->GetAttrStr(u"Id"), list, nullptr, 10, 0);
    return 0;
}
