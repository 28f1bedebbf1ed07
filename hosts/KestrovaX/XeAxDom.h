// The XML element object: one element of a platform XML document for hosts to read
// through IDispatch (tag name, attributes by position and by name, child elements
// as further element objects). It holds its own copy of the element, which shares
// the element's attribute and child lists: the values it reads stay those of the
// element it was made over even after the document is gone.
#pragma once

#include <xeport/mfcdisp.h>

#include "XeClassLib/Xe_XmlDOM.h"

class CXeAxDom : public CCmdTarget {
    DECLARE_DYNCREATE(CXeAxDom)

public:
    CXeAxDom();
    ~CXeAxDom() override;

    // A new object over the element (over none when null), with one reference,
    // which passes with the IDispatch of GetDispatch.
    static CXeAxDom* Create(const Xe_DOMElement* element);
    // The object's IDispatch (no reference added).
    LPDISPATCH GetDispatch() { return GetIDispatch(FALSE); }
    void SetElement(const Xe_DOMElement* element);
    BOOL HasElement() const { return m_bElement; }

    BOOL GetDispatchIID(IID* iid) override;

    std::u16string GetTagName();
    LONG GetAttributeCount();
    LONG GetElementCount();
    std::u16string GetAttribute(LONG index);
    std::u16string GetNamedAttribute(LPCOLESTR name);
    LPDISPATCH GetElement(LONG index);

    DECLARE_OLECREATE_EX(CXeAxDom)
    DECLARE_OLETYPELIB(CXeAxDom)
    DECLARE_DISPATCH_MAP()

private:
    Xe_DOMElement m_element;
    BOOL m_bElement = FALSE;
};
