// The component module of the form tests. "TestPart" is a plain component whose
// attributes "Default", "Escape" and "Kind" set its default and escape flags and its
// style kind; "TestSub" is a sub-form that registers under its form and builds the
// children of its contents element; "XeAxCommon330" stands in for the generic ActiveX
// component. ReservedMethod(u"args", &list) copies the property list a component was
// given, ReservedMethod(u"saw", &flag) whether the form knew the variable "v" when the
// component was created.
#include "Xe_Form.h"
#include "Xe_PlatformGlobal.h"
#include "Xe_StrFunc.h"

namespace {

bool Same(const Xe_WString& a, const WCHAR* b) {
    return xe_stricmp2W(a.IsEmpty() ? u"" : (const WCHAR*)a, b) == 0;
}

int Truth(const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    return Same(text, u"1") || Same(text, u"true");
}

template <class Base>
class Recording : public Base {
public:
    LONG ReservedMethod(const Xe_WString& name, void* first, void* second) override {
        if (name == u"args") {
            *static_cast<Xe_NamedStrList*>(first) = this->m_argList;
            return 0;
        }
        if (name == u"saw") {
            *static_cast<int*>(first) = m_nSawVariable;
            return 0;
        }
        return Base::ReservedMethod(name, first, second);
    }
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override {
        Xe_Variant value;
        m_nSawVariable =
            this->m_pContainer && this->m_pContainer->GetCtxVar(Xe_WString(u"v"), nullptr, &value) == 0;
        return Base::OnCreateComponent(attributes, element, controlId);
    }
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override {
        if (Same(name, u"Default")) this->m_bDefault = Truth(value);
        else if (Same(name, u"Escape")) this->m_bEscape = Truth(value);
        else if (Same(name, u"Kind")) this->m_nComponentStyle = (XE_COMSTYLE)value.ToInteger();
        else return Base::SetProperty(name, args, value);
        return 0;
    }

private:
    int m_nSawVariable = 0;
};

class TestPart : public Recording<Xe_Component> {};

class TestSub : public Recording<Xe_Form> {
public:
    TestSub() { m_nComponentStyle = XE_COMSTYLE_CONTAINER; }
    ~TestSub() override {
        if (m_pParentForm && Xe_Object::IsValid(m_pParentForm))
            m_pParentForm->UnRegisterChildContainer(this);
    }
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override {
        m_pParentForm = m_pContainer;
        if (m_pParentForm) {
            SetPlatformGlobal(m_pParentForm->GetPlatformGlobal());
            m_pParentForm->RegisterChildContainer(this);
        }
        if (element && element->IsHaveChild()) MakeForm(element->GetChildList());
        return Recording<Xe_Form>::OnCreateComponent(attributes, element, controlId);
    }
    int IsSystemLogMode() override { return 1; }

private:
    Xe_Container* m_pParentForm = nullptr;
};

bool SameKind(const char16_t* a, const char16_t* b) {
    return a && xe_stricmp2W(a, b) == 0;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    if (SameKind(kind, u"TestPart") || SameKind(kind, u"XeAxCommon330"))
        return static_cast<Xe_Component*>(new TestPart);
    if (SameKind(kind, u"TestSub")) return static_cast<Xe_Component*>(new TestSub);
    return nullptr;
}
}
