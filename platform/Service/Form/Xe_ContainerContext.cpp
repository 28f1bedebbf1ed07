// The container as a script context: the chain of parent forms through which names,
// variables, functions and expressions resolve, and the child containers.
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeScriptLib/Xe_Expr.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_ImageItem.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

#include <cstring>

using xe_form::AsContainer;
using xe_form::W;

namespace {

using xe_text::Same;

// A text that starts with the prefix (without regard to case) and is at least as long
// as the prefix plus one character.
bool HasPrefix(const Xe_WString& text, const WCHAR* prefix, int length) {
    // The extra character means a bare prefix does not count: "expr:" has 5 characters and fails
    // the test for 6, while "expr:a" passes. GetPropValue therefore returns a bare prefix as
    // ordinary text.
    return text.GetLength() >= length + 1 && xe_strnicmp2W(W(text), prefix, length) == 0;
}

} // namespace

// ---- identity and chain

void Xe_Container::SetFixID(const Xe_WString& id) {
    m_bFixID = 1;
    SetID(id);
}

Xe_Script* Xe_Container::GetScript() {
    return &m_script;
}

// Climbs until a context has no parent. A form without a parent answers itself, so the result is
// never null.
Xe_ExprObject* Xe_Container::GetTopContext() {
    Xe_ExprObject* top = this;
    while (Xe_ExprObject* up = top->GetParentCtx()) top = up;
    return top;
}

// Finds the form that stands for the window: embedded forms are passed over until one that isn't
// embedded is reached. An embedded form whose parent is not a container ends the climb and answers
// for itself.
Xe_Container* Xe_Container::GetWindowContext() {
    Xe_Container* at = this;
    while (at->m_bEmbedded) {
        Xe_Container* up = AsContainer(at->m_pParent);
        if (!up) break;
        at = up;
    }
    return at;
}

// Sets the flag on this form and on the containers above it; child forms are not touched.
void Xe_Container::EnableActivateEvent(int enable) {
    for (Xe_Container* at = this; at; at = AsContainer(at->m_pParent))
        at->m_bActivateEvents = enable;
}

void Xe_Container::SetParentCtx(Xe_ExprObject* parent) {
    // The old link is undone before the new one is made, so a form stands in the m_linkedForms of
    // one parent at most. That list lets a parent reach its forms when it goes away, in
    // UnlinkForms.
    if (m_pLinkedParent) {
        m_pLinkedParent->m_linkedForms.Delete(this);
        m_pLinkedParent = nullptr;
    }
    m_pParent = parent;
    // Any parent is stored in m_pParent, but a link is made only to a container other than the
    // form itself. Without a link, UnlinkForms of the parent can't clear this form's pointer.
    Xe_Container* form = parent && parent != this ? AsContainer(parent) : nullptr;
    if (!form) return;
    m_pLinkedParent = form;
    form->m_linkedForms.Add(this);
}

// Cuts the form out of the tree in both directions: it leaves its parent's lists, and its linked
// children forget it. Without the second half the children would keep pointers to a form that may
// be gone, and name lookups through them would follow those pointers.
void Xe_Container::UnlinkForms() {
    if (Xe_Container* parent = m_pLinkedParent) {
        m_pLinkedParent = nullptr;
        parent->m_linkedForms.Delete(this);
        parent->m_windowList.Delete(this);
    }
    while (m_linkedForms.Count() > 0) {
        Xe_Container* child = m_linkedForms.GetItem(m_linkedForms.Count() - 1);
        // The base class Delete is named explicitly because it removes by position, whereas the
        // list's own Delete is used elsewhere with a form. The count drops by one on each turn,
        // which ends the loop.
        m_linkedForms.Xe_PtrList::Delete(m_linkedForms.Count() - 1, 1);
        child->m_pLinkedParent = nullptr;
        // The pointer is cleared only while it still names this form. RegisterChildContainer can
        // set another m_pParent without changing the link, and that newer parent must survive.
        if (child->m_pParent == this) child->m_pParent = nullptr;
        if (child->m_pContainer == this) child->m_pContainer = nullptr;
        m_windowList.Delete(child);
    }
}

// The child takes over this form's group variables and images by pointer, so both work on the same
// lists. The parent is set directly and not through SetParentCtx, so this call adds no entry to
// m_linkedForms. A null child answers -1.
int Xe_Container::RegisterChildContainer(Xe_Container* child) {
    if (!child) return -1;
    int index = m_childList.Add(child);
    child->m_pParent = this;
    child->m_pGroupVars = m_pGroupVars;
    child->m_pGroupImages = m_pGroupImages;
    return index;
}

int Xe_Container::UnRegisterChildContainer(Xe_Container* child) {
    return m_childList.Delete(child);
}

Xe_ExprObject* Xe_Container::GetChildContext(const Xe_WString& name) {
    Xe_Object* object = GetComponent(name);
    // A component counts as a context of its own when it is its own container; ordinary components
    // answer null.
    if (!object || object->GetSelfContainer() != object) return nullptr;
    return AsContainer(object);
}

// ---- names

Xe_Object* Xe_Container::FindCompObject(const Xe_WString&) {
    return nullptr;
}

// Every object a name of this form can stand for, in the order assignment looks: derived
// forms' own objects, data objects, datasets, then components.
static Xe_Object* FindNamedObject(Xe_Container* self, const Xe_WString& name) {
    if (Xe_Object* object = self->FindCompObject(name)) return object;
    if (Xe_Object* object = self->FindDataObject(name)) return object;
    if (Xe_Object* object = self->GetDatasetComp(name)) return object;
    // This search climbs the parent forms by itself, so a parent's component can be found here
    // before the parent is asked for its variables or properties.
    Xe_ComponentWrapper* wrapper = self->FindComponent(name);
    return wrapper ? wrapper->GetComponent() : nullptr;
}

namespace {

// A name that missed every component list, or every dataset list, of a chain also
// misses them from any container further up that chain; the parent asked next for the
// same name skips those lookups.
struct ChainMiss {
    // The container the note is meant for. Any other container that reads the note ignores it.
    const Xe_Container* from = nullptr;
    // Compared by address, not by text, so the note holds just while the same string object is
    // passed up the chain by reference.
    const Xe_WString* name = nullptr;
    bool components = false;
    bool datasets = false;
};
thread_local ChainMiss t_chainMiss;

} // namespace

int Xe_Container::GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    // Tells what kind of thing a name is and fills info to match; the first hit wins. The order is
    // derived forms' objects, data objects, datasets, components, the form's own id, the two
    // property tables, script variables, group variables, popup windows and last the parent.
    const ChainMiss known =
        t_chainMiss.from == this && t_chainMiss.name == &name ? t_chainMiss : ChainMiss{};
    // Cleared as soon as it is read, so the lookups below, which may come back here for another
    // name, don't see an old note.
    t_chainMiss = ChainMiss{};
    auto asComponent = [&](Xe_Object* object, int style) {
        if (style == XE_COMSTYLE_CONTAINER) {
            info.SetComposit(object);
            return (int)XE_EXPR_KIND_COMPOSIT;
        }
        info.SetComponent(object);
        return (int)XE_EXPR_KIND_COMPONENT;
    };
    if (Xe_Object* object = FindCompObject(name)) {
        auto* component = dynamic_cast<Xe_Component*>(object);
        // An object that is not a component gets the window style, and so is reported as a
        // component and not as a composite.
        return asComponent(object, component ? component->GetComponentStyle() : XE_COMSTYLE_WINDOW);
    }
    if (Xe_Object* object = FindDataObject(name)) return asComponent(object, XE_COMSTYLE_WINDOW);
    if (Xe_DatasetComp* dataset = known.datasets ? nullptr : GetDatasetComp(name)) {
        info.SetDataset(dataset);
        return XE_EXPR_KIND_DATASET;
    }
    Xe_ComponentWrapper* wrapper = known.components ? nullptr : FindComponent(name);
    if (wrapper) {
        if (Xe_Component* component = wrapper->GetComponent())
            return asComponent(component, component->GetComponentStyle());
    }
    if (Same(GetID(), W(name))) {
        info.SetComposit(this);
        return XE_EXPR_KIND_COMPOSIT;
    }
    if (const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name)) {
        info.SetObjProp(this, name, 0, row->getter, row->setter);
        return XE_EXPR_KIND_PROPERTY;
    }
    if (const _EXPR_SIMPLEPROP_INFO* row = GetCtxPropFunc(FindCtxPropFuncIdx(name))) {
        info.SetObjProp(this, name, row->reserved, row->getter, row->setter);
        return XE_EXPR_KIND_PROPERTY;
    }
    Xe_Variable* variable = m_script.GetVariable(W(name));
    // The script's own variables hide group variables of the same name.
    if (!variable && m_pGroupVars) variable = m_pGroupVars->GetSafeItem(W(name));
    if (variable) {
        info.SetVarType(this, name, variable);
        return XE_EXPR_KIND_VARIABLE;
    }
    int kind = GetPopupWindowVarType(name);
    // The value 1000 stands for "not found" here. It sends the search to the parent, and it is the
    // final answer when there is no parent.
    if (kind == 1000) {
        Xe_ExprObject* parent = GetParentCtx();
        if (!parent) return 1000;
        Xe_Container* up = AsContainer(m_pParent);
        // The note is left only if the parent context is the very container that the component and
        // dataset searches climb to; otherwise their misses would prove nothing about it.
        // Components are marked as missed only when no wrapper was found. After the call the note
        // is cleared again, in case the parent did not read it.
        if (up && up == parent) t_chainMiss = ChainMiss{up, &name, !wrapper, true};
        int answer = parent->GetVarType(name, info);
        t_chainMiss = ChainMiss{};
        return answer;
    }
    info.SetComposit(GetPopupWindowContext(name));
    return kind;
}

Xe_Object* Xe_Container::GetComponent(const Xe_WString& name) {
    // The fixed words come first, so a component with such an id can't be reached by this method.
    // Then the search widens: derived forms' objects, this form, components up the chain, the
    // global object's own components, and last the parent context.
    if (Same(name, u"Global") || Same(name, u"shared")) return m_pPlatformGlobal;
    if (Same(name, u"window")) return GetWindowContext();
    if (Same(name, u"Parent")) return m_pParent;
    if (Same(name, u"this")) return this;
    if (Xe_Object* object = FindCompObject(name)) return object;
    if (Same(GetID(), W(name))) return this;
    if (Xe_ComponentWrapper* wrapper = FindComponent(name)) return wrapper->GetComponent();
    if (m_pPlatformGlobal) {
        Xe_ComponentWrapperList& own = m_pPlatformGlobal->GetComponentList();
        int index = own.FindComponent(name);
        if (index >= 0) return own.GetItem(index)->GetComponent();
    }
    Xe_ExprObject* parent = GetParentCtx();
    return parent ? parent->GetComponent(name) : nullptr;
}

// Checks an object pointer by comparing it with what the form and its parents hold. Datasets are
// cast to the common base first, so that both sides of the comparison are the same kind of
// pointer.
int Xe_Container::IsValidComponent(Xe_Object* object) const {
    if (!object) return 0;
    if (object == this) return 1;
    for (int i = 0, n = m_components.Count(); i < n; ++i) {
        Xe_ComponentWrapper* wrapper = m_components.GetItem(i);
        if (wrapper && wrapper->GetComponent() == object) return 1;
    }
    for (int i = 0, n = m_datasets.Count(); i < n; ++i) {
        if (static_cast<Xe_Object*>(m_datasets.GetItem(i)) == object) return 1;
    }
    auto* self = const_cast<Xe_Container*>(this);
    if (self->IsValidPopupWindow(object)) return 1;
    Xe_ExprObject* parent = GetParentCtx();
    return parent ? parent->IsValidComponent(object) : 0;
}

LONG Xe_Container::GetCtxVar(const Xe_WString& name, Xe_Variable** variable, Xe_Variant* value) {
    Xe_Variable* found = m_script.GetVariable(W(name));
    if (!found && m_pGroupVars) found = m_pGroupVars->GetSafeItem(W(name));
    if (found) {
        // A caller that passes both pointers gets the variable alone; value is then left as it
        // was.
        if (variable)
            *variable = found;
        else if (value)
            *value = found->GetVar();
        return 0;
    }
    const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name);
    // A property has no variable to hand out, so variable stays untouched here. The value is
    // copied only when the getter answers 0, and the getter's code is returned either way. A
    // property without a getter is passed over and the parent is asked.
    if (row && row->getter) {
        Xe_Variant got;
        LONG code = (this->*(row->getter))(nullptr, got);
        if (code == 0 && value) *value = got;
        return code;
    }
    Xe_ExprObject* parent = GetParentCtx();
    return parent ? parent->GetCtxVar(name, variable, value) : 1000;
}

// SetCtxVar and InternalSetCtxVar differ only in the source component that made the
// change: the bindings do not write back into it, and it is not assigned itself.
static LONG SetNamed(Xe_Container* self, Xe_Script& script, Xe_VariableList* groupVars,
                     const Xe_WString& name, const Xe_Variant& value, int flag,
                     Xe_Component* source, bool internal) {
    Xe_Variable* found = script.GetVariable(W(name));
    if (!found && groupVars) found = groupVars->GetSafeItem(W(name));
    if (found) {
        Xe_Variant old = found->GetVar();
        // The bindings are told before the variable changes, while the old value is still at hand,
        // and they receive both values.
        self->ChangeVariableBind(name, old, value, source);
        found->SetVar(value);
        return 0;
    }
    if (const _EXPR_OBJPROP_INFO* row = self->FindObjPropInfo(name); row && row->setter)
        return (self->*(row->setter))(nullptr, value);
    // Assigning to an object's name sets that object's default property. When the object is itself
    // the source of the change it is left alone and the answer is 0, which keeps a component from
    // being written by its own change.
    if (Xe_Object* object = FindNamedObject(self, name)) {
        if (internal && object == static_cast<Xe_Object*>(source)) return 0;
        object->SetProperty(Xe_WString(object->GetDefaultProp()), nullptr, value);
        return 0;
    }
    Xe_ExprObject* parent = self->GetParentCtx();
    if (!parent) return 1000;
    // The source travels up the chain as long as the parent is a container. A parent of another
    // type gets the plain call, which has no place for a source. The flag is not read here, just
    // passed on.
    if (internal) {
        if (Xe_Container* up = AsContainer(parent))
            return up->InternalSetCtxVar(name, value, flag, source);
    }
    return parent->SetCtxVar(name, value, flag);
}

LONG Xe_Container::SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int flag) {
    return SetNamed(this, m_script, m_pGroupVars, name, value, flag, nullptr, false);
}

LONG Xe_Container::InternalSetCtxVar(const Xe_WString& name, const Xe_Variant& value, int flag,
                                     Xe_Component* source) {
    return SetNamed(this, m_script, m_pGroupVars, name, value, flag, source, true);
}

// The variable goes into this form's own script, without asking whether the group or a parent
// already has the name.
LONG Xe_Container::AddCtxVar(const Xe_WString& name, const Xe_Variant& value) {
    return m_script.AddVarValue(W(name), value);
}

void Xe_Container::AddVariableListChain(Xe_VariableListChain& chain) {
    m_script.AddVariableListChain(chain);
}

// The nearest form that defines the function runs it. A miss is reported where the chain ends, so
// forms lower down pass the call on without a report of their own.
LONG Xe_Container::GetScriptFuncValue(const Xe_WString& name, const Xe_VariantList* args,
                                      Xe_Variant& result) {
    if (Xe_ScriptFunc* function = m_script.GetFunc(W(name)))
        return function->ExecFunc(args, result);
    if (Xe_ExprObject* parent = GetParentCtx())
        return parent->GetScriptFuncValue(name, args, result);
    if (IsSystemLogMode()) {
        Xe_Result report;
        report.AddMsg(XE_MSG_NO_SCRIPT_FUNCTION, "Service\\Form\\Xe_Container", __LINE__, W(name),
                      (const WCHAR*)nullptr);
        OnSystemError(report);
    }
    return XE_MSG_NO_SCRIPT_FUNCTION;
}

Xe_WString Xe_Container::GetFunctionResult(const Xe_WString& expression) {
    // The expression is handed up to the topmost container and run there, so its names resolve
    // from that form and not from the one that was asked. A failed parse and a failed run both
    // give an empty text.
    if (Xe_Container* parent = AsContainer(m_pParent)) return parent->GetFunctionResult(expression);
    Xe_Expr expr;
    Xe_WString error;
    Xe_Variant value;
    if (expr.Parse(expression, error) < 0) return Xe_WString();
    if (expr.ExecExpr(this, value) != 0) return Xe_WString();
    return value.ToString();
}

// Turns a property text into its value: "expr:a+b" runs "a+b" and returns the result as text. A
// text without either prefix comes back unchanged.
Xe_WString Xe_Container::GetPropValue(const Xe_WString& text) {
    if (HasPrefix(text, u"script:", 7)) return GetFunctionResult(Xe_WString(W(text) + 7));
    if (HasPrefix(text, u"expr:", 5)) return GetFunctionResult(Xe_WString(W(text) + 5));
    return text;
}

// ---- what the container itself answers for operations derived forms refine

Xe_ExprDataset* Xe_Container::GetDefaultDataset() {
    return nullptr;
}

// Byte offset of the first occurrence of part in text. Texts in this runtime's 8-bit code
// page are UTF-8 here, whose encoding never lets a match start inside a character, so a
// plain byte search finds the same place a character-aware one would.
int xe_mbsposA(const char* text, const char* part) {
    // A null text answers -1 even when part is null too; a null or empty part is found at 0. The
    // result counts bytes: in UTF-8 "é=1" the sign "=" is at 2, not at 1.
    if (!text) return -1;
    if (!part) return 0;
    const char* at = strstr(text, part);
    return at ? (int)(at - text) : -1;
}
