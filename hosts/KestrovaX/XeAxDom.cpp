// The XML element object.
#include "hosts/KestrovaX/XeAxDom.h"

#include <xeport/comreg.h>

#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/KestrovaXResource.h"

namespace {

// A null pointer must not reach the string constructor, so it becomes an empty string. The length
// is passed explicitly instead of being searched for.
std::u16string Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? std::u16string(p, (size_t)s.GetLength()) : std::u16string();
}

} // namespace

IMPLEMENT_DYNCREATE(CXeAxDom, CCmdTarget)
IMPLEMENT_OLECREATE_EX_ID(CXeAxDom, XEAXDOM_PROGID, CLSID_XeAxDom)
IMPLEMENT_OLETYPELIB(CXeAxDom, LIBID_KESTROVAXLib, KESTROVAXLib_Major, KESTROVAXLib_Minor)

BEGIN_DISPATCH_MAP(CXeAxDom, CCmdTarget)
DISP_PROPERTY_EX_ID(CXeAxDom, "TagName", 1, GetTagName, SetNotSupported, VT_BSTR)
DISP_PROPERTY_EX_ID(CXeAxDom, "AttributeCount", 2, GetAttributeCount, SetNotSupported, VT_I4)
DISP_PROPERTY_EX_ID(CXeAxDom, "ElementCount", 3, GetElementCount, SetNotSupported, VT_I4)
DISP_PROPERTY_PARAM_ID(CXeAxDom, "Attribute", 4, GetAttribute, SetNotSupported, VT_BSTR, VTS_I4)
DISP_PROPERTY_PARAM_ID(CXeAxDom, "NamedAttribute", 5, GetNamedAttribute, SetNotSupported, VT_BSTR, VTS_BSTR)
DISP_PROPERTY_PARAM_ID(CXeAxDom, "Element", 6, GetElement, SetNotSupported, VT_DISPATCH, VTS_I4)
END_DISPATCH_MAP()

CXeAxDom::CXeAxDom() {
    EnableAutomation();
    // The module stays loaded while an element object lives.
    AfxOleLockApp();
}

// Pairs with the lock taken in the constructor; without it the module's lock count would never
// return to zero.
CXeAxDom::~CXeAxDom() {
    AfxOleUnlockApp();
}

// The new object's single reference belongs to the caller, so the caller must release it.
CXeAxDom* CXeAxDom::Create(const Xe_DOMElement* element) {
    auto* dom = new CXeAxDom;
    dom->SetElement(element);
    return dom;
}

// Can be called again to point the object at another element. Null empties the copy and lowers
// m_bElement, after which the getters answer with empty texts, zero counts or a null child.
void CXeAxDom::SetElement(const Xe_DOMElement* element) {
    if (!element) {
        m_element.Clear();
        m_bElement = FALSE;
        return;
    }
    m_element.Set(element);
    // The copy shares the child list; its parent stays the document's element.
    if (Xe_DOMElemList* children = m_element.GetChildList())
        children->SetParent(const_cast<Xe_DOMElement*>(element));
    m_bElement = TRUE;
}

// Names the interface whose members the dispatch map implements, the same identifier the type
// library gives to IXeAxDom.
BOOL CXeAxDom::GetDispatchIID(IID* iid) {
    *iid = DIID_IXeAxDom;
    return TRUE;
}

std::u16string CXeAxDom::GetTagName() {
    return m_bElement ? Text(m_element.GetTag()) : std::u16string();
}

LONG CXeAxDom::GetAttributeCount() {
    return m_bElement ? m_element.GetAttrCount() : 0;
}

// The child count is asked for only once the element is known to have children; otherwise the
// answer is 0.
LONG CXeAxDom::GetElementCount() {
    return m_bElement && m_element.IsHaveChild() ? m_element.GetChildCount() : 0;
}

// A negative index is turned away here, while the upper bound is left to GetAttrItem. A null pair
// becomes an empty text, so a host can't tell a missing attribute from an empty one.
std::u16string CXeAxDom::GetAttribute(LONG index) {
    const Xe_NamedStr* pair = m_bElement && index >= 0 ? m_element.GetAttrItem((int)index) : nullptr;
    return pair ? Text(pair->Str()) : std::u16string();
}

std::u16string CXeAxDom::GetNamedAttribute(LPCOLESTR name) {
    const Xe_NamedStr* pair = m_bElement ? m_element.GetAttrItem(name) : nullptr;
    return pair ? Text(pair->Str()) : std::u16string();
}

// Each call makes a new element object, so asking twice for index 0 gives two objects over the
// same child. The host owns the returned reference. No child gives null, not an error.
LPDISPATCH CXeAxDom::GetElement(LONG index) {
    const Xe_DOMElement* child = m_bElement && index >= 0 ? m_element.GetChildItem((int)index) : nullptr;
    if (!child) return nullptr;
    return Create(child)->GetDispatch();
}

// Writes or removes the class entries for the current user. Registration ties the class to the
// module's type library, whose own entries are handled by DllRegisterServer and
// DllUnregisterServer.
BOOL CXeAxDom::CXeAxDomFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister) return XeOleUnregisterClassPerUser(GetClassID(), GetProgID());
    return XeOleRegisterClassPerUser(GetModule(), GetClassID(), GetProgID(), IDS_XEAXDOM, 0, 2, 0,
                                     LIBID_KESTROVAXLib, KESTROVAXLib_Major, KESTROVAXLib_Minor);
}
