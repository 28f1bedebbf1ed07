// The registration of a component type in the start document.
#include "XePlatformLib/Xe_PlatformGlobal.h"

#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Finds the start document's entry for a component type by testing the children of two sections
// with IsComponentFor and returning the first match. A null node counts as text there, so it is
// refused before its tag is read.
bool IsComponentFor(const Xe_DOMElement* node, const Xe_WString& typeName) {
    const int kind = node ? node->GetKind() : XE_DOM_TEXT;
    if (kind != XE_DOM_ELEMENT && kind != XE_DOM_EMPTY && kind != XE_DOM_TEXTELEM &&
        kind != XE_DOM_CDATAELEM)
        return false;
    const WCHAR* tag = node->GetTag();
    const WCHAR* id = node->GetAttrStr(u"Id");
    const WCHAR* name = typeName;
    return xe_stricmp2W(tag ? tag : u"", u"Component") == 0 &&
           xe_stricmp2W(id ? id : u"", name ? name : u"") == 0;
}

} // namespace

// The "Container" section first, then the "ActiveX" one.
const Xe_DOMElement* Xe_PlatformGlobal::FindComponentElement(const Xe_WString& typeName) {
    for (const Xe_DOMElement* section : {m_pContainerSection, m_pActiveXSection}) {
        // A missing section counts as having no children, and the search goes on to the next.
        for (int i = 0, n = section ? section->GetChildCount() : 0; i < n; ++i) {
            const Xe_DOMElement* child = section->GetChildItem(i);
            if (IsComponentFor(child, typeName)) return child;
        }
    }
    return nullptr;
}
