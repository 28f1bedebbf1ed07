// The form's script methods over the four scopes of named variables, the scroll
// position, mouse capture, the wait cursor, idling, and screen coordinates.
#include "Xe_Container.h"
#include "Xe_ContainerScriptArgs.h"

#include "Xe_PlatformGlobal.h"
#include "Xe_StrFunc.h"

using namespace xe_form;

namespace {

// These methods take a script's argument list, check the count, turn texts into ids and scopes,
// and leave the answer in the result while the return value reports success or an error. Variable
// access goes through ScopeOf, which turns a word into a number, and ScopeList, which turns that
// number into the list to work on. The script's own list serves the local scope, while the other
// scopes depend on the platform global and the form's group list. The scrolling, capture, cursor
// and coordinate methods pass converted arguments to overloads that take plain values.
const char kSource[] = "Service\\Form\\Xe_ContainerScriptVar";

// The numbers are also the search order: SetVariable counts up from its starting scope to kLocal,
// so renumbering would change which of two variables with the same name is found.
enum { kShare = 0, kGlobal = 1, kGroup = 2, kLocal = 3, kUnknown = -1 };

// The scope a text names, trimmed and without regard to case; kUnknown for any other.
int ScopeOf(const Xe_WString& text) {
    // Trim works in place, so the caller's constant text is copied first.
    Xe_WString word(text);
    word.Trim();
    // The position of a word is the number returned, so this order must match the enum: " aglob "
    // is trimmed, matches at index 2 and gives kGroup.
    static const WCHAR* const names[] = {u"Share", u"Global", u"AGlob", u"Local"};
    for (int i = 0; i < 4; ++i) {
        if (xe_stricmp2W(W(word), names[i]) == 0) return i;
    }
    return kUnknown;
}

} // namespace

// The list that holds the variables of a scope; null when the form has none.
static Xe_VariableList* ScopeList(Xe_Container* form, Xe_VariableList* group, Xe_Script& script,
                                  int scope) {
    // The local list belongs to the script object, so this branch never gives null. The other
    // branch can, and callers must test for it.
    return scope == kLocal ? &script.GetVariables() : KindList(form->GetPlatformGlobal(), group, scope);
}

// A missing list counts as one that does not hold the variable.
static bool ScopeHolds(Xe_VariableList* list, const Xe_WString& id) {
    return list && list->FindId(W(id)) >= 0;
}

// The result tells three cases apart: -1 when the name was already there and only its value was
// replaced, 1 when the variable can be found after adding, and 0 when it cannot.
LONG Xe_Container::AddVariable(const Xe_VariantList* args, Xe_Variant& result) {
    const int count = ArgCount(args);
    if (count < 1 || count > 3)
        return XE_SCRIPT_ARG_ERROR(W(GetID()), u"AddVariable(strID[,varValue[,strTarget]])");
    const Xe_WString id = ArgText(args, 0);
    // Without a second argument the variable gets a default-constructed value.
    const Xe_Variant value = count > 1 ? Xe_Variant(ArgValue(args, 1)) : Xe_Variant();
    int scope = count > 2 ? ScopeOf(ArgText(args, 2)) : kLocal;
    // An unknown scope word is not an error here; the variable goes to the local scope, just as
    // when the word is left out.
    if (scope == kUnknown) scope = kLocal;
    Xe_VariableList* list = ScopeList(this, m_pGroupVars, m_script, scope);
    // An existing variable is overwritten directly, without the ChangeVariableBind call that
    // SetVariable makes. The method's own return value is -1 as well in this case.
    if (Xe_Variable* existing = list ? list->GetSafeItem(W(id)) : nullptr) {
        existing->SetVar(value);
        result = (LONG)-1;
        return -1;
    }
    const LONG position = AddVariable(id, value, scope);
    // The list may only now exist (a platform global's shared list is made on first use).
    list = ScopeList(this, m_pGroupVars, m_script, scope);
    // The answer comes from looking the name up again, not from the position; a negative position
    // only affects the return value below.
    result = (LONG)(ScopeHolds(list, id) ? 1 : 0);
    return position >= 0 ? 0 : -1;
}

// Changes an existing variable and never creates one. The search starts at the given scope and
// moves on to the higher numbers: "Global" looks in 1, 2 and 3, "Local" in 3 alone, and a missing
// or unknown word starts at 0 and looks in all four.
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
        // A scope without a list and a list without the name are both passed over, so the search
        // carries on.
        if (!found) continue;
        // The old value is kept in its own variable because the bind call needs old and new
        // together, before the new one is stored.
        const Xe_Variant old = found->GetVar();
        if (at == kShare || at == kGlobal) {
            // Share and global variables are announced through the platform global, group and
            // local ones through this form.
            if (m_pPlatformGlobal) m_pPlatformGlobal->ChangeVariableBind(id, old, value, nullptr);
        } else if (at == kLocal || m_script.FindVar(W(id)) < 0) {
            ChangeVariableBind(id, old, value, nullptr);
        }
        // A bound property's setter may have changed the list: find the variable again.
        found = list->GetSafeItem(W(id));
        // A setter may have removed the variable. Nothing is stored then, but the result still
        // says that the name was found.
        if (found) found->SetVar(value);
        result = (LONG)1;
        // The first match ends the search, so a variable of the same name in a later scope keeps
        // its value.
        return 0;
    }
    // Not finding the name is an answer of 0, not a script error.
    result = (LONG)0;
    return 0;
}

LONG Xe_Container::GetVariable(const Xe_VariantList* args, Xe_Variant& result) {
    const int count = ArgCount(args);
    if (count < 1 || count > 2)
        return XE_SCRIPT_ARG_ERROR(W(GetID()), u"GetVariable(strID[,strScope])");
    int scope = count > 1 ? ScopeOf(ArgText(args, 1)) : kShare;
    if (scope == kUnknown) scope = kShare;
    // The overload taking an id and a scope number does the lookup. A null answer clears the
    // result, so no earlier value is left in it.
    Xe_Variable* variable = GetVariable(ArgText(args, 0), scope);
    if (variable)
        result = variable->GetVar();
    else
        result.Clear();
    return 0;
}

LONG Xe_Container::DeleteVariable(const Xe_VariantList* args, Xe_Variant& result) {
    // Deleting needs exactly two arguments and a known scope word. There is no default as in
    // AddVariable and SetVariable, so a misspelt scope is an error and removes nothing.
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
    // The result only says that the variable was found; whether the removal worked is told by the
    // return value, which is the list's own.
    return list->Delete(index);
}

LONG Xe_Container::IsExistVariable(const Xe_VariantList* args, Xe_Variant& result) {
    const int count = ArgCount(args);
    // A third argument is accepted and ignored. An unknown scope word ends in the same error as a
    // wrong count.
    const int scope = count == 2 || count == 3 ? ScopeOf(ArgText(args, 1)) : kUnknown;
    if (scope == kUnknown)
        return XE_SCRIPT_ARG_ERROR(W(GetID()), u"IsExistVariable(strID,strTarget)");
    result = (LONG)(ScopeHolds(ScopeList(this, m_pGroupVars, m_script, scope), ArgText(args, 0)) ? 1 : 0);
    return 0;
}

// ---- scrolling

LONG Xe_Container::SetScroll(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 2)
        return XE_SCRIPT_ARG_ERROR(u"SetScroll", u"SetScroll(iXPos, iYPos)");
    // The integer arguments select the overload that scrolls; its return value goes back to the
    // script engine unchanged.
    return SetScroll((int)ArgInt(args, 0, 0), (int)ArgInt(args, 1, 0));
}

LONG Xe_Container::GetHScroll(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) > 0) return XE_SCRIPT_ARG_ERROR(u"GetHScroll", u"GetHScroll()");
    result = (LONG)GetHScroll();
    return 0;
}

LONG Xe_Container::GetVScroll(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) > 0) return XE_SCRIPT_ARG_ERROR(u"GetVScroll", u"GetVScroll()");
    result = (LONG)GetVScroll();
    return 0;
}

// ---- capture, wait cursor and idling

LONG Xe_Container::SetCapture(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) > 0) return XE_SCRIPT_ARG_ERROR(u"SetCapture", u"SetCapture()");
    SetCapture();
    return 0;
}

LONG Xe_Container::ReleaseCapture(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) > 0)
        return XE_SCRIPT_ARG_ERROR(u"ReleaseCapture", u"ReleaseCapture()");
    ReleaseCapture();
    return 0;
}

// Only the integer 1 switches the cursor on: the text "1" does not.
LONG Xe_Container::SetWaitCursor(const Xe_VariantList* args, Xe_Variant&) {
    // Without arguments the pointer stays null and the cursor is switched off, as it is for every
    // value other than the integer 1.
    const Xe_Variant* first = ArgCount(args) ? &ArgValue(args, 0) : nullptr;
    SetWaitCursor(first && first->vt == XE_VAR_INTEGER && first->ToInteger() == 1 ? 1 : 0);
    return 0;
}

LONG Xe_Container::Idle(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) > 0) return XE_SCRIPT_ARG_ERROR(u"Idle", u"Idle()");
    Idle();
    return 0;
}

// ---- coordinates and monitors

namespace {

// The four conversions share their checks: two or more arguments, the first a component.
template <class Convert>
LONG Coordinate(Xe_Container& form, const Xe_VariantList* args, Xe_Variant& result,
                const WCHAR* name, const WCHAR* usage, Convert convert) {
    // Too few arguments and a first argument that is no component both end as null, so one error
    // covers them.
    Xe_Component* component = ArgCount(args) >= 2 ? ArgComponent(args, 0) : nullptr;
    if (!component) return ScriptArgumentError(form, name, usage, kSource, __LINE__);
    // The conversion is called only after the checks, so the callable can rely on a component that
    // is not null.
    result = (LONG)convert(component, (int)ArgInt(args, 1, 0));
    return 0;
}

} // namespace

LONG Xe_Container::ClientToScreenX(const Xe_VariantList* args, Xe_Variant& result) {
    // Inside the lambda the argument types select the overload that takes a component and an int,
    // so the script method does not call itself.
    return Coordinate(*this, args, result, u"ClientToScreenX", u"ClientToScreenX(comp,posx)",
                      [this](Xe_Component* c, int v) { return ClientToScreenX(c, v); });
}

LONG Xe_Container::ClientToScreenY(const Xe_VariantList* args, Xe_Variant& result) {
    return Coordinate(*this, args, result, u"ClientToScreenY", u"ClientToScreenY(comp,posy)",
                      [this](Xe_Component* c, int v) { return ClientToScreenY(c, v); });
}

LONG Xe_Container::ScreenToClientX(const Xe_VariantList* args, Xe_Variant& result) {
    return Coordinate(*this, args, result, u"ScreenToClientX", u"ScreenToClientX(comp,posx)",
                      [this](Xe_Component* c, int v) { return ScreenToClientX(c, v); });
}

LONG Xe_Container::ScreenToClientY(const Xe_VariantList* args, Xe_Variant& result) {
    return Coordinate(*this, args, result, u"ScreenToClientY", u"ScreenToClientY(comp,posy)",
                      [this](Xe_Component* c, int v) { return ScreenToClientY(c, v); });
}

LONG Xe_Container::GetCurrentMonitor(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)GetCurrentMonitor();
    return 0;
}
