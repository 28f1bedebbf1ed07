// Destroying a form's components: the wrapper leaves both lists, the form forgets it as
// its default or escape component, and its variable bindings go with it.
#include "Xe_ComponentWrapper.h"
#include "Xe_Container.h"
#include "Xe_ContainerPrivate.h"

using xe_form::InTabOrder;

namespace {

void RemoveFrom(Xe_ComponentWrapperList& list, Xe_ComponentWrapper* wrapper) {
    int at = list.IndexOf(wrapper);
    if (at >= 0) list.Delete(at, 1);
}

} // namespace

int Xe_Container::IsHaveChild() {
    return m_components.Count() > 0 ? 1 : 0;
}

LONG Xe_Container::DestroyComponent(const Xe_WString& id) {
    int index = m_components.FindComponent(id);
    if (index >= 0) {
        Xe_ComponentWrapper* wrapper = m_components.GetItem(index);
        Xe_Component* component = wrapper->GetComponent();
        if (InTabOrder(component)) RemoveFrom(m_tabOrder, wrapper);
        DropVariableBinds(component);
        wrapper->DestroyComponent();
        delete wrapper;
        LONG removed = m_components.Delete(index, 1);
        if (wrapper == m_pDefaultComponent) {
            m_pDefaultComponent = nullptr;
            SetDefaultComponent(nullptr);
        }
        if (wrapper == m_pEscapeComponent) {
            m_pEscapeComponent = nullptr;
            SetEscapeComponent(nullptr);
        }
        return removed;
    }
    if (DeleteDataObject(id) == 0) return 0;
    if (DeleteDataset(id) == 0) return 0;
    if (IsSystemLogMode()) {
        Xe_Result report;
        report.AddMsg((int)0x83b01010, "Service\\Form\\Xe_ContainerComp", __LINE__,
                      (const WCHAR*)id, (const WCHAR*)nullptr);
        report.AddMsg((int)0x83b01022, "Service\\Form\\Xe_ContainerComp", __LINE__,
                      (const WCHAR*)id, (const WCHAR*)nullptr);
        OnSystemError(report);
    }
    return (LONG)0x83b01022;
}

LONG Xe_Container::DestroyComponentAll() {
    m_tabOrder.Clear();
    LONG result = 0;
    for (int i = m_components.Count() - 1; i >= 0; --i) {
        Xe_ComponentWrapper* wrapper = m_components.GetItem(i);
        m_components.Delete(i, 1);
        if (!wrapper) continue;
        DropVariableBinds(wrapper->GetComponent());
        result = wrapper->DestroyComponent();
        delete wrapper;
    }
    m_components.Clear();
    m_pDefaultComponent = nullptr;
    m_pEscapeComponent = nullptr;
    return result;
}

LONG Xe_Container::FreeComponent(const Xe_WString&) {
    return 0;
}

Xe_ComponentWrapper* Xe_Container::FindComponent(HWND hwnd, int searchParents) {
    for (Xe_Container* at = this; at;
         at = searchParents ? xe_form::AsContainer(at->m_pParent) : nullptr) {
        int index = at->m_components.FindComponent(hwnd);
        if (index >= 0) return at->m_components.GetItem(index);
    }
    return nullptr;
}

int Xe_Container::FindCompIdx(HWND hwnd) {
    return m_tabOrder.FindComponent(hwnd);
}

// Moving widens the scroll range at once; the range shrinks only when it is recomputed.
LONG Xe_Container::MoveComponent(const Xe_WString& id, int left, int top, int width, int height) {
    if (left + width > m_nCompRight) m_nCompRight = left + width;
    if (top + height > m_nCompBottom) m_nCompBottom = top + height;
    return OnMoveComponent(id, left, top, width, height);
}

LONG Xe_Container::OnMoveComponent(const Xe_WString&, int, int, int, int) {
    return 0;
}
