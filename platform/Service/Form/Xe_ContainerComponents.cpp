// The components of a form: finding them, moving them, the default and escape buttons,
// their host events, the script methods that create, destroy, find and walk them, and
// destroying them: the wrapper leaves both lists, the form forgets it as its default or
// escape component, and its variable bindings go with it.
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XeClassLib/Xe_MsgCodes.h"

using namespace xe_form;

namespace {

// Takes the wrapper out of the list by position, and does nothing when the list doesn't hold it.
// The wrapper itself is not freed; DestroyComponent does that after using this on the tab order.
void RemoveFrom(Xe_ComponentWrapperList& list, Xe_ComponentWrapper* wrapper) {
    int at = list.IndexOf(wrapper);
    if (at >= 0) list.Delete(at, 1);
}

} // namespace

namespace {

// With a wrapper: the first of the list holding the same component. Without: the last
// whose component reports the flag.
Xe_ComponentWrapper* ChooseButton(Xe_ComponentWrapperList& list, Xe_ComponentWrapper* given,
                                  int (Xe_Component::*flag)() const) {
    // If a wrapper is given but has no component, wanted stays null and matches nothing, because
    // entries without a component are skipped. The answer is then null, as it is for a wrapper
    // whose component is not in this list. In the search by flag the loop runs to the end, so with
    // flags at positions 1 and 4 the wrapper at 4 is chosen.
    Xe_ComponentWrapper* chosen = nullptr;
    Xe_Component* wanted = given ? given->GetComponent() : nullptr;
    for (int i = 0, n = list.Count(); i < n; ++i) {
        Xe_ComponentWrapper* wrapper = list.GetItem(i);
        Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
        if (!component) continue;
        if (given) {
            if (component == wanted) return wrapper;
        } else if ((component->*flag)() == 1) {
            chosen = wrapper;
        }
    }
    return chosen;
}

} // namespace

namespace {

// Shared tail of the script methods that walk the components. It answers 0 even when there is no
// component, so a script learns of the end of a walk from the result value and not from the code.
LONG ComponentAnswer(Xe_Container* form, Xe_Component* component, Xe_Variant& result) {
    SetComponentResult(form, component, result);
    return 0;
}

} // namespace

int Xe_Container::IsHaveChild() {
    return m_components.Count() > 0 ? 1 : 0;
}

// Looks in this form's own list and does not climb to the parents as FindComponent does, so a form
// can't destroy its parent's component by id. If no component has the id, a data object and then a
// dataset of that name is tried.
LONG Xe_Container::DestroyComponent(const Xe_WString& id) {
    int index = m_components.FindComponent(id);
    if (index >= 0) {
        Xe_ComponentWrapper* wrapper = m_components.GetItem(index);
        Xe_Component* component = wrapper->GetComponent();
        // The tab order, the tab order test and the variable bindings all need the live component
        // or wrapper, so they are dealt with before the two are destroyed. The main list entry
        // goes last, by the index found above.
        if (InTabOrder(component)) RemoveFrom(m_tabOrder, wrapper);
        DropVariableBinds(component);
        wrapper->DestroyComponent();
        delete wrapper;
        LONG removed = m_components.Delete(index, 1);
        // The field is emptied first, then the null argument makes SetDefaultComponent search the
        // remaining components for one that reports itself as default. This has to follow the
        // removal from the list, or the search would meet the wrapper just deleted. The escape
        // component below follows the same order.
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
    // Either deletion answers 0 on success and ends the call. The report is written in system log
    // mode alone, but the error code is returned in both cases.
    if (DeleteDataObject(id) == 0) return 0;
    if (DeleteDataset(id) == 0) return 0;
    if (IsSystemLogMode()) {
        Xe_Result report;
        report.AddMsg(XE_MSG_NO_COMPONENT, "Service\\Form\\Xe_ContainerComp", __LINE__,
                      (const WCHAR*)id, (const WCHAR*)nullptr);
        report.AddMsg(XE_MSG_DESTROY_COMPONENT, "Service\\Form\\Xe_ContainerComp", __LINE__,
                      (const WCHAR*)id, (const WCHAR*)nullptr);
        OnSystemError(report);
    }
    return XE_MSG_DESTROY_COMPONENT;
}

// Empties the form in one pass. The default and escape fields are simply cleared at the end, since
// no component is left to take over the role.
LONG Xe_Container::DestroyComponentAll() {
    m_tabOrder.Clear();
    LONG result = 0;
    // Runs backwards so that deleting an entry doesn't shift those still to come. The entry leaves
    // the list before its component is destroyed, so a lookup made during the destruction no
    // longer finds it. The result is the code of the last wrapper destroyed: with three components
    // they go 2, 1, 0 and the code of 0 is returned. An empty form answers 0.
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

// Finds the wrapper that owns a window. With searchParents at 0 the loop makes a single turn over
// this form; otherwise it climbs while the parent is a container, and the nearest form wins.
Xe_ComponentWrapper* Xe_Container::FindComponent(HWND hwnd, int searchParents) {
    for (Xe_Container* at = this; at;
         at = searchParents ? xe_form::AsContainer(at->m_pParent) : nullptr) {
        int index = at->m_components.FindComponent(hwnd);
        if (index >= 0) return at->m_components.GetItem(index);
    }
    return nullptr;
}

// The index is a position in the tab order, not in m_components, so it must not be used to read
// the component list.
int Xe_Container::FindCompIdx(HWND hwnd) {
    return m_tabOrder.FindComponent(hwnd);
}

// Moving widens the scroll range at once, by the rule that recomputing it follows; the
// range shrinks only when it is recomputed.
LONG Xe_Container::MoveComponent(const Xe_WString& id, int left, int top, int width, int height) {
    const int at = m_components.FindComponent(id);
    Xe_ComponentWrapper* wrapper = at >= 0 ? m_components.GetItem(at) : nullptr;
    // An id this form doesn't know still widens the range; a known component does so just when
    // CountsInExtent accepts it. For example, left 100 and width 50 give a right edge of 150,
    // which raises a stored 120 but leaves a stored 200 alone.
    if (!wrapper || CountsInExtent(wrapper->GetComponent())) {
        if (left + width > m_nCompRight) m_nCompRight = left + width;
        if (top + height > m_nCompBottom) m_nCompBottom = top + height;
    }
    return OnMoveComponent(id, left, top, width, height);
}

LONG Xe_Container::OnMoveComponent(const Xe_WString&, int, int, int, int) {
    return 0;
}

Xe_ComponentWrapper* Xe_Container::FindComponent(const Xe_WString& id) {
    // The key is built once and reused for each form on the way up. The nearest form wins, so the
    // wrapper returned may belong to a parent; code that wants this form's own component must
    // search m_components directly.
    const Xe_ComponentWrapperList::Key key(id);
    for (Xe_Container* at = this; at; at = AsContainer(at->m_pParent)) {
        int index = at->m_components.FindComponent(key);
        if (index >= 0) return at->m_components.GetItem(index);
    }
    return nullptr;
}

// Passes the message to the event handler with this form as its source. A form without a handler
// answers XE_MSG_EVENT_FAILED, so callers can't take that code as proof that a script ran.
LONG Xe_Container::FireEvent(XE_SENDMSG& message) {
    if (!m_pEventHandler) return XE_MSG_EVENT_FAILED;
    return m_pEventHandler->OnCallEvent(message, this);
}

LONG Xe_Container::FireRButtonDown(HWND, UINT, POINT) {
    return 0;
}

// Null means "search again by flag". A wrapper that isn't in this form's list clears the default
// component, because ChooseButton then finds no match.
void Xe_Container::SetDefaultComponent(Xe_ComponentWrapper* wrapper) {
    m_pDefaultComponent = ChooseButton(m_components, wrapper, &Xe_Component::IsDefault);
}

void Xe_Container::SetEscapeComponent(Xe_ComponentWrapper* wrapper) {
    m_pEscapeComponent = ChooseButton(m_components, wrapper, &Xe_Component::IsEscape);
}

LONG Xe_Container::Create(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 2)
        return XE_SCRIPT_ARG_ERROR(u"Create",
                       u"Create(componentID,CompName[,attribute])");
    const Xe_WString id = ArgText(args, 1);
    // The script gives the type first and the id second, followed by the property text and the
    // persistent data. A nonzero code returns at once and skips both the visibility step and the
    // sorting below.
    LONG code = CreateComponent(ArgText(args, 0), id, ArgText(args, 2), ArgText(args, 3));
    if (code != 0) return code;
    Xe_ComponentWrapper* wrapper = FindComponent(id);
    // Applies the component's present visibility again now that it stands in the form. The wrapper
    // can be null here: a type of "Dataset" succeeds without making any component.
    if (Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr)
        component->OnSetVisible(component->GetVisible());
    // The new component was appended at the end of the tab order, so the list is sorted again. At
    // design time it keeps the order of creation.
    if (!IsDesignTime()) m_tabOrder.Sort(1);
    return 0;
}

LONG Xe_Container::Destroy(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"Destroy", u"Destroy(componentID)");
    return DestroyComponent(ArgText(args, 0));
}

LONG Xe_Container::Find(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"FindComponent", u"FindComponent(componentID)");
    // The search climbs the parent forms, so a script can receive a component that belongs to a
    // parent.
    Xe_ComponentWrapper* wrapper = FindComponent(ArgText(args, 0));
    Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
    result.Clear();
    SetComponentResult(this, component, result);
    return 0;
}

LONG Xe_Container::GetChild(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"GetChild", u"GetChild(strChildID)");
    // The kind reported by the lookup decides how the child is handed back. The cast to a
    // component is valid for kind 1 alone; other children are passed as plain objects, and a
    // missing child leaves the result cleared.
    int kind = 0;
    Xe_ExprObject* child = GetChild(ArgText(args, 0), &kind);
    result.Clear();
    if (kind == 1)
        SetComponentResult(this, static_cast<Xe_Component*>(child), result);
    else if (child)
        result.SetObject(this, child, child);
    return 0;
}

// The script argument is reduced to 1 or 0 and passed to the overload that does the walking. The
// four methods after this one work the same way.
LONG Xe_Container::GetCurrentComponent(const Xe_VariantList* args, Xe_Variant& result) {
    return ComponentAnswer(this, GetCurrentComponent(ArgIsTrue(args, 0) ? 1 : 0), result);
}

LONG Xe_Container::GetFirstComponent(const Xe_VariantList* args, Xe_Variant& result) {
    return ComponentAnswer(this, GetFirstComponent(ArgIsTrue(args, 0) ? 1 : 0), result);
}

LONG Xe_Container::GetLastComponent(const Xe_VariantList* args, Xe_Variant& result) {
    return ComponentAnswer(this, GetLastComponent(ArgIsTrue(args, 0) ? 1 : 0), result);
}

LONG Xe_Container::GetNextComponent(const Xe_VariantList* args, Xe_Variant& result) {
    return ComponentAnswer(this, GetNextComponent(ArgIsTrue(args, 0) ? 1 : 0), result);
}

LONG Xe_Container::GetPrevComponent(const Xe_VariantList* args, Xe_Variant& result) {
    return ComponentAnswer(this, GetPrevComponent(ArgIsTrue(args, 0) ? 1 : 0), result);
}

LONG Xe_Container::ApplyData(const Xe_VariantList* args, Xe_Variant&) {
    Xe_Component* component = nullptr;
    // No argument, or a null one, means the current component. Any other value that is not an
    // object is an argument error.
    if (ArgCount(args) > 0 && TypeOf(Arg(args, 0)) != XE_VAR_NULL) {
        if (!ArgIsObject(args, 0))
            return XE_SCRIPT_ARG_ERROR(u"ApplyData", u"ApplyData([objComponent])");
        component = ArgComponent(args, 0);
    } else {
        component = GetCurrentComponent(1);
    }
    if (component) {
        Xe_Variant unused;
        // The component's own answer and result are dropped, and the method answers 0 even when
        // there was no component to apply.
        component->OnApplyData(nullptr, unused);
    }
    return 0;
}
