// Tab order of the form window: which components take the focus by Tab, and the
// next or previous of them across nested forms.
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"

namespace {

Xe_Component* ComponentAt(Xe_Form& form, int index) {
    Xe_ComponentWrapper* wrapper = form.GetTabOrderList().GetItem(index);
    return wrapper ? wrapper->GetComponent() : nullptr;
}

// Looks at the window's own style bits only, so a window counts as shown even while a parent of it
// is hidden.
bool Shown(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return false;
    const DWORD style = (DWORD)GetWindowLongW(hwnd, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// A component of its own window, or a sub-form, that is a tab stop shown and enabled.
bool IsTabStop(Xe_Component* component) {
    if (!component) return false;
    const XE_COMSTYLE kind = component->GetComponentStyle();
    if (kind != XE_COMSTYLE_WINDOW && kind != XE_COMSTYLE_CONTAINER) return false;
    HWND hwnd = component->GetHandle();
    return Shown(hwnd) && (GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP);
}

// Null when the component is not a form or its form has no window yet; callers then treat the
// container as a plain component.
Xe_FormWin32* SubFormWindow(Xe_Component* component) {
    auto* sub = dynamic_cast<Xe_Form*>(component);
    return sub ? sub->GetFormWnd() : nullptr;
}

// The search covers nested forms too, so the component returned may belong to a sub-form of form.
Xe_Component* OwnerOf(Xe_Form& form, HWND hwnd) {
    Xe_ComponentWrapper* wrapper = Xe_FormWin32::FindWrapper(form, hwnd);
    return wrapper ? wrapper->GetComponent() : nullptr;
}

} // namespace

// Looks in this form first, then depth first through its containers in tab order. A wrapper
// without a component does not count as a hit, and the search goes on.
Xe_ComponentWrapper* Xe_FormWin32::FindWrapper(Xe_Form& form, HWND hwnd, int depth) {
    if (Xe_ComponentWrapper* w = form.FindComponent(hwnd, 0))
        if (w->GetComponent()) return w;
    // Bounds the recursion should forms contain each other in a circle.
    if (depth > 32) return nullptr;
    const int count = form.GetTabOrderList().Count();
    for (int i = 0; i < count; ++i) {
        Xe_Component* c = ComponentAt(form, i);
        if (!c || c->GetComponentStyle() != XE_COMSTYLE_CONTAINER) continue;
        if (auto* sub = dynamic_cast<Xe_Form*>(c))
            if (Xe_ComponentWrapper* found = FindWrapper(*sub, hwnd, depth + 1)) return found;
    }
    return nullptr;
}

// Finds the component Tab moves to from the focused one. With descend 1 the innermost sub-form
// steps first; once it has run out it answers null, and this level goes on from the container.
Xe_Component* Xe_FormWin32::StepComponent(int descend, int forward) {
    if (!m_pForm || !m_hFocusWnd || !IsWindow(m_hFocusWnd)) return nullptr;
    Xe_Component* current = GetCurrentComponent(0);
    if (!current) return nullptr;
    if (descend == 1 && current->GetComponentStyle() == XE_COMSTYLE_CONTAINER)
        if (Xe_FormWin32* sub = SubFormWindow(current))
            if (Xe_Component* inner = sub->StepComponent(1, forward)) return inner;
    HWND hwnd = current->GetHandle();
    // Tab stops are enabled already; the bound only guards a cycle of disabled windows.
    for (int guard = 0; guard < 4096; ++guard) {
        hwnd = GetNextTabComponent(hwnd, forward);
        if (!hwnd || ::IsWindowEnabled(hwnd)) break;
    }
    // GetNextTabComponent may climb out of an embedded form. A window found out there is not in
    // this form's tree, so the lookup gives null and the outer form makes the step itself.
    Xe_Component* found = hwnd ? OwnerOf(*m_pForm, hwnd) : nullptr;
    if (!found) {
        // An embedded form must not wrap here, or Tab would circle inside it for ever. A top form
        // starts over at its first or last component.
        if (descend == 1 && !IsTopForm()) return nullptr;
        return forward ? GetFirstComponent(descend) : GetLastComponent(descend);
    }
    // Stepping onto a container enters it from the side Tab comes from. If nothing inside can be
    // entered, the container itself is the answer.
    if (descend == 1 && found->GetComponentStyle() == XE_COMSTYLE_CONTAINER)
        if (Xe_FormWin32* sub = SubFormWindow(found))
            if (Xe_Component* inner = forward ? sub->GetFirstComponent(1) : sub->GetLastComponent(1))
                return inner;
    return found;
}

bool Xe_FormWin32::IsTopForm() const {
    return !m_pForm || !m_pForm->IsEmbedded();
}

// A container is exchanged for the component that has the focus inside its sub-form, and the
// result is null when there is none. With descend 0 the component passes through unchanged.
Xe_Component* Xe_FormWin32::Descend(Xe_Component* component, int descend) {
    if (descend == 1 && component && component->GetComponentStyle() == XE_COMSTYLE_CONTAINER) {
        Xe_FormWin32* sub = SubFormWindow(component);
        return sub ? sub->GetCurrentComponent(1) : nullptr;
    }
    return component;
}

Xe_Component* Xe_FormWin32::GetFirstComponent(int descend) {
    if (!m_pForm) return nullptr;
    const int count = m_pForm->GetTabOrderList().Count();
    for (int i = 0; i < count; ++i)
        if (Xe_Component* c = ComponentAt(*m_pForm, i); IsTabStop(c)) return Descend(c, descend);
    return nullptr;
}

Xe_Component* Xe_FormWin32::GetLastComponent(int descend) {
    if (!m_pForm) return nullptr;
    for (int i = m_pForm->GetTabOrderList().Count() - 1; i >= 0; --i)
        if (Xe_Component* c = ComponentAt(*m_pForm, i); IsTabStop(c)) return Descend(c, descend);
    return nullptr;
}

Xe_Component* Xe_FormWin32::GetCurrentComponent(int descend) {
    if (!m_pForm || !m_hFocusWnd || !IsWindow(m_hFocusWnd)) return nullptr;
    for (int i = m_pForm->GetTabOrderList().Count() - 1; i >= 0; --i) {
        Xe_Component* c = ComponentAt(*m_pForm, i);
        if (!c) continue;
        HWND hwnd = c->GetHandle();
        if (!Shown(hwnd)) continue;
        const XE_COMSTYLE kind = c->GetComponentStyle();
        // The focus may sit in an inner window of a component, such as the edit field of a combo
        // box, so descendants count too. A container matches only when the focus is on its own
        // window.
        if (kind == XE_COMSTYLE_WINDOW && (hwnd == m_hFocusWnd || IsChild(hwnd, m_hFocusWnd)))
            return c;
        if (kind == XE_COMSTYLE_CONTAINER && hwnd == m_hFocusWnd) return Descend(c, descend);
    }
    return nullptr;
}

Xe_Component* Xe_FormWin32::GetNextTabComp(int index) {
    if (!m_pForm) return nullptr;
    const int count = m_pForm->GetTabOrderList().Count();
    const bool wrap = IsTopForm();
    int from = index + 1;
    if (from >= count && wrap) from = 0;
    for (int i = from; i < count; ++i)
        if (Xe_Component* c = ComponentAt(*m_pForm, i); IsTabStop(c)) return c;
    // The second pass covers the whole list, index included. With 5 components and index 2 it
    // tries 3 and 4, then 0 to 4, so a lone tab stop comes back as its own successor.
    if (wrap)
        for (int i = 0; i < count; ++i)
            if (Xe_Component* c = ComponentAt(*m_pForm, i); IsTabStop(c)) return c;
    return nullptr;
}

Xe_Component* Xe_FormWin32::GetPrevTabComp(int index) {
    if (!m_pForm) return nullptr;
    const int count = m_pForm->GetTabOrderList().Count();
    int from = index - 1;
    // Wraps only from index 0 of a top form: with 5 components the search starts at 4. In an
    // embedded form from stays -1, the loop does not run, and null tells the caller that the
    // form's start was passed.
    if (index == 0 && IsTopForm()) from = count - 1;
    if (from >= count) from = count - 1;
    for (int i = from; i >= 0; --i)
        if (Xe_Component* c = ComponentAt(*m_pForm, i); IsTabStop(c)) return c;
    return nullptr;
}

// Works on window handles across nested forms: it looks for from in this form, otherwise in the
// sub-forms, and steps within the form that holds it.
HWND Xe_FormWin32::GetNextTabComponent(HWND from, int forward) {
    if (!m_pForm) return nullptr;
    const int index = m_pForm->FindCompIdx(from);
    if (index < 0) {
        // Inside one of the sub-forms.
        const int count = m_pForm->GetTabOrderList().Count();
        for (int i = 0; i < count; ++i) {
            Xe_Component* c = ComponentAt(*m_pForm, i);
            if (!c || c->GetComponentStyle() != XE_COMSTYLE_CONTAINER) continue;
            if (Xe_FormWin32* sub = SubFormWindow(c))
                if (HWND next = sub->GetNextTabComponent(from, forward)) return next;
        }
        return nullptr;
    }
    Xe_Component* next = forward ? GetNextTabComp(index) : GetPrevTabComp(index);
    if (next) return next->GetHandle();
    // Past the end of a sub-form: its form continues after the container.
    auto* parent = dynamic_cast<Xe_Form*>(m_pForm->GetOwnerContainer());
    // This form's own window stands for the container in the parent's tab order, so the parent
    // continues from there. A form that is its own owner is excluded, since the call would repeat
    // without end.
    if (parent && parent != m_pForm && parent->GetFormWnd())
        return parent->GetFormWnd()->GetNextTabComponent(m_hWnd, forward);
    return nullptr;
}
