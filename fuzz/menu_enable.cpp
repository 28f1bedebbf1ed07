// Menu items marked through dotted ids over an arbitrary menu document. The first two
// bytes give the length of the document (XML text, or the binary form when it starts
// FF 21); the rest is UTF-16LE text of ids, one a line, marked enabled and disabled in
// turn. The menu is the document's "Menu" element, else its first element. Marking may
// only ever write "True" or "False" into an "Enable" attribute.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Every "Enable" value below the element is one the marking could have written, or
// one the document brought.
void CheckMarks(const Xe_DOMElement* element, const Xe_DOMElement* original, int depth) {
    if (depth > 64) return;
    for (int i = 0; i < element->GetChildCount(); ++i) {
        const Xe_DOMElement* child = element->GetChildItem(i);
        const Xe_DOMElement* before = original ? original->GetChildItem(i) : nullptr;
        if (!child) continue;
        const Xe_NamedStr* now = child->GetAttrItem(u"Enable");
        const Xe_NamedStr* was = before ? before->GetAttrItem(u"Enable") : nullptr;
        if (now && !(was && was->Str() == now->Str()))
            Check(now->Str() == Xe_WString(u"True") || now->Str() == Xe_WString(u"False"));
        CheckMarks(child, before, depth + 1);
    }
}

const Xe_DOMElement* MenuOf(const Xe_XmlDOM& document) {
    if (const Xe_DOMElement* menu = document.GetItem(u"Menu", 0)) return menu;
    for (int i = 0; i < document.Count(); ++i) {
        const Xe_DOMElement* node = document.GetItem(i);
        if (node && !node->GetTag().IsEmpty()) return node;
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t length = (size_t)data[0] | ((size_t)data[1] << 8);
    if (length > size - 2) length = size - 2;
    const Xe_Buffer bytes(data + 2, (LONG)length);
    Xe_XmlDOM document;
    if (Xe_XmlDOM::IsBin(bytes))
        document.LoadBin(bytes);
    else
        document.LoadXML(bytes);
    Xe_XmlDOM original;
    if (Xe_XmlDOM::IsBin(bytes))
        original.LoadBin(bytes);
    else
        original.LoadXML(bytes);

    static Xe_PlatformGlobal* global = new Xe_PlatformGlobal;
    static Xe_Form* form = [] {
        Xe_Form* f = new Xe_Form;
        f->SetPlatformGlobal(global);
        return f;
    }();
    global->m_pMenuInfo = MenuOf(document);

    std::vector<WCHAR> id;
    int n = 0;
    auto mark = [&] {
        form->EnableMenuItem(Xe_WString(id.data(), (int)id.size()), n++ & 1);
        id.clear();
    };
    for (size_t i = 2 + length; i + 1 < size; i += 2) {
        const WCHAR c = (WCHAR)(data[i] | (data[i + 1] << 8));
        if (c == u'\n')
            mark();
        else if (c)
            id.push_back(c);
    }
    mark();

    if (const Xe_DOMElement* menu = global->m_pMenuInfo)
        CheckMarks(menu, MenuOf(original), 0);
    global->m_pMenuInfo = nullptr;
    return 0;
}
