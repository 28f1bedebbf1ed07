// Form variables of the four kinds, the script methods over their scopes, and the
// bindings of component properties to them.
#include "XePlatformLib/Xe_BindInfo.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "XeClassLib/Xe_MsgCodes.h"

using namespace xe_form;

namespace {

// Stores and finds form variables in four scopes and pushes changed values into the component
// properties bound to them. KindList and ScopeList turn a scope number into its list: two lists
// belong to the platform global, one to the form's group and one to the script. The numeric order
// matters, because the searches count up or down through it. Binding records sit in
// m_variableBinds of the container where the variable was found, so binding, unbinding and cleanup
// climb the parent chain. ChangeVariableBind must be called by whoever changes a value; the plain
// add methods do not call it.
enum { kShare = 0, kGlobal = 1, kGroup = 2, kLocal = 3, kUnknown = -1 };

const LONG kNoComponent = XE_MSG_NO_TARGET_COMPONENT;

// The scope a text names, trimmed and without regard to case; kUnknown for any other.
int ScopeOf(const Xe_WString& text) {
    // Trim works in place, so it is applied to a copy and the caller's text stays as it is.
    Xe_WString word(text);
    word.Trim();
    static const WCHAR* const names[] = {u"Share", u"Global", u"AGlob", u"Local"};
    // The index of the matching name is returned as the scope, so the array must keep the order of
    // the enum: " aglob " gives 2, which is kGroup.
    for (int i = 0; i < 4; ++i) {
        if (xe_stricmp2W(W(word), names[i]) == 0) return i;
    }
    return kUnknown;
}

} // namespace

// The list that holds the variables of a scope; null when the form has none.
static Xe_VariableList* ScopeList(Xe_Container* form, Xe_VariableList* group, Xe_Script& script,
                                  int scope) {
    // Local variables live in the script, which KindList cannot reach; kUnknown falls through to
    // KindList's default and gives null.
    return scope == kLocal ? &script.GetVariables() : KindList(form->GetPlatformGlobal(), group, scope);
}

// A missing list counts as not holding the id.
static bool ScopeHolds(Xe_VariableList* list, const Xe_WString& id) {
    return list && list->FindId(W(id)) >= 0;
}

// The list behind kinds 0 to 2 (null when this form has none of that kind).
Xe_VariableList* xe_form::KindList(Xe_PlatformGlobal* global, Xe_VariableList* group, int kind) {
    switch (kind) {
    case kShare:
        return global ? global->GetShareVarList() : nullptr;
    case kGlobal:
        return global ? global->GetGlobalVarList() : nullptr;
    case kGroup:
        return group;
    default:
        return nullptr;
    }
}

LONG Xe_Container::MakeVariable(const Xe_DOMElemList* children) {
    if (!children) return 0;
    for (int i = 0, n = children->Count(); i < n; ++i) {
        const Xe_DOMElement* element = children->GetItem(i);
        // Elements with other tags are skipped, and so are null entries.
        if (!element || xe_stricmp2W(W(element->GetTag()), u"Var") != 0) continue;
        const Xe_WString& type = element->GetAttrStr(u"Type");
        const Xe_WString& id = element->GetAttrStr(u"Id");
        const Xe_WString& value = element->GetAttrStr(u"Value");
        Xe_VariableList* list = nullptr;
        // A missing Type means Local. Those values go to m_localVars, not straight into the
        // script's list that the lookups below use.
        if (type.IsEmpty() || xe_stricmp2W(W(type), u"Local") == 0)
            list = &m_localVars;
        else if (xe_stricmp2W(W(type), u"Share") == 0)
            list = KindList(m_pPlatformGlobal, m_pGroupVars, kShare);
        else if (xe_stricmp2W(W(type), u"Global") == 0)
            list = KindList(m_pPlatformGlobal, m_pGroupVars, kGlobal);
        else if (xe_stricmp2W(W(type), u"AGlob") == 0)
            list = m_pGroupVars;
        // An unknown Type, or a scope this form has no list for, leaves the pointer null; that
        // element is passed over and the method still answers 0.
        if (list) list->AddStr(id, value);
    }
    return 0;
}

// Returns a pointer to the stored variable, or null. A Local lookup tries this form's script and
// then each parent's; the other kinds stay with this form's lists and never look at locals.
Xe_Variable* Xe_Container::GetVariable(const Xe_WString& name, int kind) {
    if (kind == kLocal) {
        if (Xe_Variable* variable = m_script.GetVariable(W(name))) return variable;
        Xe_Container* parent = AsContainer(m_pParent);
        return parent ? parent->GetVariable(name, kLocal) : nullptr;
    }
    // Turns away kUnknown and numbers above kGroup, since kLocal was handled before.
    if (kind < kShare || kind > kGroup) return nullptr;
    // The kind is the outermost scope to reach, and the nearest is tried first: kind 0 looks in
    // group, global and share in that order, kind 2 in the group alone.
    for (int k = kGroup; k >= kind; --k) {
        Xe_VariableList* list = KindList(m_pPlatformGlobal, m_pGroupVars, k);
        if (Xe_Variable* variable = list ? list->GetSafeItem(W(name)) : nullptr) return variable;
    }
    return nullptr;
}

// Answers the variable's position, or -1 when the form has no list of that kind. Bound properties
// are not told of the value.
LONG Xe_Container::AddVariable(const Xe_WString& name, const Xe_Variant& value, int kind) {
    if (kind == kLocal) {
        m_script.AddVarValue(W(name), value);
        return m_script.FindVar(W(name));
    }
    Xe_VariableList* list = KindList(m_pPlatformGlobal, m_pGroupVars, kind);
    return list ? list->AddVariable(name, value) : -1;
}

LONG Xe_Container::AddVariableStr(const Xe_WString& name, const Xe_WString& value, int kind) {
    if (kind == kLocal) return AddVariable(name, Xe_Variant(value), kind);
    Xe_VariableList* list = KindList(m_pPlatformGlobal, m_pGroupVars, kind);
    return list ? list->AddStr(name, value) : -1;
}

// Does the same as AddVariable, so it too leaves bound properties as they are; the overload taking
// an Xe_Variable updates them.
LONG Xe_Container::SetVariable(const Xe_WString& name, const Xe_Variant& value, int kind) {
    return AddVariable(name, value, kind);
}

LONG Xe_Container::SetVariableStr(const Xe_WString& name, const Xe_WString& value, int kind) {
    return AddVariableStr(name, value, kind);
}

// Changes an existing variable and never creates one: 1 means it was found and set, 0 that no
// scope holds it.
LONG Xe_Container::SetVariable(const Xe_Variable& variable) {
    const Xe_WString& name = variable.GetId();
    Xe_Variable* found = m_script.GetVariable(W(name));
    if (!found) {
        if (Xe_Container* parent = AsContainer(m_pParent)) {
            // The parent runs this whole search, including its own group, global and share lists,
            // before this form's lists are tried. A match up the chain therefore wins over one in
            // this form's group.
            if (parent->SetVariable(variable) == 1) return 1;
        }
        for (int k = kGroup; k >= kShare && !found; --k) {
            Xe_VariableList* list = KindList(m_pPlatformGlobal, m_pGroupVars, k);
            found = list ? list->GetSafeItem(W(name)) : nullptr;
        }
    }
    if (!found) return 0;
    Xe_Variant old = found->GetVar();
    // Bindings are served before the variable is written, so a property setter that reads the
    // variable still sees the old value.
    ChangeVariableBind(name, old, variable.GetVar(), nullptr);
    found->SetVar(variable.GetVar());
    return 1;
}

LONG Xe_Container::SetVariableStr(const Xe_WString& text, int kind) {
    if (kind == kLocal) {
        // The text is parsed into a separate list first, so a text that fails to parse leaves the
        // script's variables untouched and its negative code is returned.
        Xe_VariableList parsed;
        int count = parsed.SetStr(W(text));
        if (count < 0) return count;
        return m_script.AddVariables(parsed, 1);
    }
    Xe_VariableList* list = KindList(m_pPlatformGlobal, m_pGroupVars, kind);
    return list ? list->SetStr(W(text)) : -1;
}

// Looks in the script, then the group, then the parents, and stores the record in the container
// where the variable turns up. Share and global lists are not searched; -1 means the chain ended
// without a match.
LONG Xe_Container::AddVariableBind(const Xe_WString& name, Xe_Component* component,
                                   const Xe_WString& property, Xe_Variant* value) {
    Xe_Variable* found = m_script.GetVariable(W(name));
    if (!found && m_pGroupVars) found = m_pGroupVars->GetSafeItem(W(name));
    if (!found) {
        Xe_Container* parent = AsContainer(m_pParent);
        return parent ? parent->AddVariableBind(name, component, property, value) : -1;
    }
    return BindVariable(name, component, property, *found, value);
}

LONG Xe_Container::BindVariable(const Xe_WString& name, Xe_Component* component,
                                const Xe_WString& property, const Xe_Variable& found,
                                Xe_Variant* value) {
    Xe_BindInfo record;
    record.ColumnID = name;
    record.CompProp = property;
    record.Target = component;
    m_variableBinds.Add(&record);
    // Hands back the current value, so the caller can show it without a second lookup. A null
    // pointer means it is not wanted.
    if (value) *value = found.GetVar();
    return 0;
}

LONG Xe_Container::DeleteVariableBind(const Xe_WString& name, Xe_Component* component,
                                      const Xe_WString& property) {
    // The name serves only for this check and for the call to the parent; the key holds just the
    // property and the component.
    if (name.IsEmpty()) return -1;
    Xe_BindInfo key;
    key.CompProp = property;
    key.Target = component;
    if (m_variableBinds.Delete(&key) >= 0) return 0;
    // AddVariableBind may have stored the record in a parent, so the removal follows the same
    // chain.
    Xe_Container* parent = AsContainer(m_pParent);
    return parent ? parent->DeleteVariableBind(name, component, property) : -1;
}

// A record without a component is reported and passed over; the later records are still
// written, and the failure is answered once all have been tried.
LONG Xe_Container::ChangeVariableBind(const Xe_WString& name, const Xe_Variant&,
                                      const Xe_Variant& newValue, Xe_Component* source) {
    // The earlier flag is restored, not cleared, because a setter can lead back into this method.
    // The inner call finds 1 and puts 1 back, so the outer loop stays suppressed until it ends.
    const int keptFlag = m_bSuppressChange;
    m_bSuppressChange = 1;
    LONG result = 0;
    bool missing = false;
    // A property setter may bind or unbind; walk a copy and re-check each record.
    Xe_BindInfoList snapshot(m_variableBinds);
    for (int i = 0, n = snapshot.Count(); i < n; ++i) {
        const Xe_BindInfo& record = snapshot[i];
        if (xe_stricmp2W(W(record.ColumnID), W(name)) != 0) continue;
        auto* component = static_cast<Xe_Component*>(record.Target);
        // The component the change came from is passed over, so its value is not written back to
        // it.
        if (component && component == source) continue;
        if (!component) {
            missing = true;
            if (IsSystemLogMode()) {
                Xe_Result report;
                report.AddMsg((int)kNoComponent, "Service\\Form\\Xe_ContainerVar", __LINE__,
                              u"unknown", (const WCHAR*)nullptr);
                OnSystemError(report);
            }
            continue;
        }
        // Each call overwrites the last answer, so without a missing component the method returns
        // the code of the last property set, or 0 when none was bound.
        result = component->SetProperty(record.CompProp, nullptr, newValue);
    }
    m_bSuppressChange = keptFlag;
    return missing ? kNoComponent : result;
}

// A destroyed component must leave no binding behind: a sub-form's bindings may sit in
// any container up its chain.
void Xe_Container::DropVariableBinds(Xe_Component* component) {
    if (!component) return;
    for (Xe_Container* at = this; at; at = AsContainer(at->m_pParent)) {
        // Runs backwards because a deletion moves later records down: removing index 1 of three
        // puts the old index 2 at 1, and that one has already been checked.
        for (int i = at->m_variableBinds.Count() - 1; i >= 0; --i) {
            if (at->m_variableBinds[i].Target == component)
                at->m_variableBinds.Xe_ObjList::Delete(i, 1);
        }
        // The dataset components keep records of their bound components without owning
        // them; a record left behind would be notified after the component is gone.
        for (int d = 0, n = at->m_datasets.Count(); d < n; ++d) {
            Xe_DatasetComp* dataset = at->m_datasets.GetItem(d);
            if (!dataset) continue;
            Xe_BindInfoList& records = dataset->GetBindInfoList();
            for (int i = records.Count() - 1; i >= 0; --i) {
                // The qualified call deletes by position, whereas DeleteVariableBind passes a key
                // record to Delete.
                if (records[i].Target == component) records.Xe_ObjList::Delete(i, 1);
            }
        }
    }
}

LONG Xe_Container::AddVariable(const Xe_VariantList* args, Xe_Variant& result) {
    const int count = ArgCount(args);
    if (count < 1 || count > 3)
        return XE_SCRIPT_ARG_ERROR(W(GetID()), u"AddVariable(strID[,varValue[,strTarget]])");
    const Xe_WString id = ArgText(args, 0);
    const Xe_Variant value = count > 1 ? Xe_Variant(ArgValue(args, 1)) : Xe_Variant();
    int scope = count > 2 ? ScopeOf(ArgText(args, 2)) : kLocal;
    // An unknown scope text falls back to Local here; DeleteVariable and IsExistVariable reject it
    // instead.
    if (scope == kUnknown) scope = kLocal;
    Xe_VariableList* list = ScopeList(this, m_pGroupVars, m_script, scope);
    // An id that already exists in the scope gets the new value, yet both the result and the
    // return value are -1, which tells the script that nothing was added.
    if (Xe_Variable* existing = list ? list->GetSafeItem(W(id)) : nullptr) {
        existing->SetVar(value);
        result = (LONG)-1;
        return -1;
    }
    const LONG position = AddVariable(id, value, scope);
    // The list may only now exist (a platform global's shared list is made on first use).
    list = ScopeList(this, m_pGroupVars, m_script, scope);
    result = (LONG)(ScopeHolds(list, id) ? 1 : 0);
    return position >= 0 ? 0 : -1;
}

// Changes the first match from the given scope up to Local, so Share tries 0, 1, 2 and 3, the
// reverse of GetVariable's direction. When nothing matches, the result is 0 and no variable is
// created.
LONG Xe_Container::SetVariable(const Xe_VariantList* args, Xe_Variant& result) {
    const int count = ArgCount(args);
    if (count < 1 || count > 3)
        return XE_SCRIPT_ARG_ERROR(W(GetID()), u"SetVariable(strID[,varValue[,strScope]])");
    const Xe_WString id = ArgText(args, 0);
    const Xe_Variant value = count > 1 ? Xe_Variant(ArgValue(args, 1)) : Xe_Variant();
    int scope = count > 2 ? ScopeOf(ArgText(args, 2)) : kShare;
    if (scope == kUnknown) scope = kShare;
    for (int at = scope; at <= kLocal; ++at) {
        Xe_VariableList* list = ScopeList(this, m_pGroupVars, m_script, at);
        Xe_Variable* found = list ? list->GetSafeItem(W(id)) : nullptr;
        if (!found) continue;
        const Xe_Variant old = found->GetVar();
        if (at == kShare || at == kGlobal) {
            // Share and global variables belong to the platform global, not to this form, so the
            // notice goes through it.
            if (m_pPlatformGlobal) m_pPlatformGlobal->ChangeVariableBind(id, old, value, nullptr);
        } else if (at == kLocal || m_script.FindVar(W(id)) < 0) {
            // A group variable is announced only when the script has no variable of that name,
            // because AddVariableBind prefers the script's and the bound properties then follow
            // that one.
            ChangeVariableBind(id, old, value, nullptr);
        }
        // A bound property's setter may have changed the list: find the variable again.
        found = list->GetSafeItem(W(id));
        // If a setter removed the variable, no value is written and the result is still 1.
        if (found) found->SetVar(value);
        result = (LONG)1;
        return 0;
    }
    result = (LONG)0;
    return 0;
}

LONG Xe_Container::GetVariable(const Xe_VariantList* args, Xe_Variant& result) {
    const int count = ArgCount(args);
    if (count < 1 || count > 2)
        return XE_SCRIPT_ARG_ERROR(W(GetID()), u"GetVariable(strID[,strScope])");
    // Without a scope the search covers group, global and share; locals are reached only by naming
    // Local. A variable that is not found clears the result, and the call still returns 0.
    int scope = count > 1 ? ScopeOf(ArgText(args, 1)) : kShare;
    if (scope == kUnknown) scope = kShare;
    Xe_Variable* variable = GetVariable(ArgText(args, 0), scope);
    if (variable)
        result = variable->GetVar();
    else
        result.Clear();
    return 0;
}

LONG Xe_Container::DeleteVariable(const Xe_VariantList* args, Xe_Variant& result) {
    // Exactly two arguments and a known scope are required; no default is assumed for a deletion.
    const int scope = ArgCount(args) == 2 ? ScopeOf(ArgText(args, 1)) : kUnknown;
    if (scope == kUnknown)
        return XE_SCRIPT_ARG_ERROR(W(GetID()), u"DeleteVariable(strID,strTarget)");
    Xe_VariableList* list = ScopeList(this, m_pGroupVars, m_script, scope);
    const int index = list ? list->FindId(W(ArgText(args, 0))) : -1;
    if (index < 0) {
        result = (LONG)0;
        return 0;
    }
    result = (LONG)1;
    return list->Delete(index);
}

LONG Xe_Container::IsExistVariable(const Xe_VariantList* args, Xe_Variant& result) {
    const int count = ArgCount(args);
    // A third argument is accepted but not read. Only the named scope of this form is checked,
    // without its parents.
    const int scope = count == 2 || count == 3 ? ScopeOf(ArgText(args, 1)) : kUnknown;
    if (scope == kUnknown)
        return XE_SCRIPT_ARG_ERROR(W(GetID()), u"IsExistVariable(strID,strTarget)");
    result = (LONG)(ScopeHolds(ScopeList(this, m_pGroupVars, m_script, scope), ArgText(args, 0)) ? 1 : 0);
    return 0;
}
