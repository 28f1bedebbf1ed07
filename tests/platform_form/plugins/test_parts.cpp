// The component module of the form tests. "TestPart" is a plain component whose
// attributes "Default", "Escape" and "Kind" set its default and escape flags and its
// style kind; "TestSub" is a sub-form that registers under its form and builds the
// children of its contents element; "XeAxCommon330" stands in for the generic ActiveX
// component. ReservedMethod(u"args", &list) copies the property list a component was
// given, ReservedMethod(u"saw", &flag) whether the form knew the variable "v" when the
// component was created. A part given "Window=1" makes a hidden window of its own, so
// building a form costs what real components cost. "TestDragPart" is the drag and drop
// tests' part, its window shown at its rectangle on the screen.
#include <xeport/user.h>

#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "../drag_fixtures.h"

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
        else if (Same(name, u"Window")) m_bWantWindow = Truth(value);
        else return Base::SetProperty(name, args, value);
        return 0;
    }

protected:
    int m_bWantWindow = 0;

private:
    int m_nSawVariable = 0;
};

LRESULT CALLBACK PartProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const WCHAR* PartClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PartProc;
        wc.lpszClassName = u"XeTestPart";
        return RegisterClassW(&wc) != 0;
    }();
    return registered ? u"XeTestPart" : nullptr;
}

class TestPart : public Recording<Xe_Component> {
public:
    ~TestPart() override {
        if (m_hOwn) DestroyWindow(m_hOwn);
    }
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override {
        if (m_bWantWindow && PartClass())
            m_hOwn = CreateWindowExW(0, PartClass(), u"", WS_POPUP, m_rect.left, m_rect.top,
                                     m_rect.right - m_rect.left, m_rect.bottom - m_rect.top,
                                     nullptr, nullptr, nullptr, nullptr);
        return Recording<Xe_Component>::OnCreateComponent(attributes, element, controlId);
    }

private:
    HWND m_hOwn = nullptr;
};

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
        // Sub-forms build their contents at once, so a deep nest is cut to keep the stack.
        int depth = 0;
        for (Xe_Object* up = m_pParentForm; up && depth <= kMaxDepth; up = up->GetParentContext())
            ++depth;
        if (element && element->IsHaveChild() && depth <= kMaxDepth)
            MakeForm(element->GetChildList());
        return Recording<Xe_Form>::OnCreateComponent(attributes, element, controlId);
    }
    int IsSystemLogMode() override { return 1; }

private:
    static constexpr int kMaxDepth = 8;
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
    if (SameKind(kind, u"TestDragPart")) return static_cast<Xe_Component*>(new DragPart);
    return nullptr;
}
}
