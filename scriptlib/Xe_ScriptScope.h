// Private to the script library: names looked up through plain scopes (contexts
// used by one running statement only, Xe_ExprObject::IsPlainScope).
//
// A plain scope answers every name lookup from its own variable list and passes
// everything else to its parent, so a walk over the lists of the plain scopes up
// to the first other context finds exactly what the chain of virtual lookups
// would find, and the first other context answers the rest. What a walk found is
// kept in a slot of the op or statement that names the variable and used again
// while the starting scope is the same object and none of the lists it climbed
// has changed: a name declared in between, in any of them, is seen.
#pragma once

#include "XeScriptLib/Xe_Expr.h"
#include "XeScriptLib/Xe_Script.h"

namespace xe_scope {

inline Xe_VariableList& ListOf(Xe_ExprObject* scope) {
    return static_cast<Xe_ScriptContext*>(scope)->GetVariables();
}

// The walk itself; fills the slot when the variable lies within its depth.
inline Xe_Variable* FindSlow(Xe_ExprObject* start, const Xe_WString& name, Xe_ExprNameSlot* slot,
                             Xe_ExprObject*& beyond) {
    if (slot) slot->serial = 0;
    int depth = 0;
    for (Xe_ExprObject* c = start; c; c = c->GetParentCtx(), ++depth) {
        if (!c->IsPlainScope()) {
            beyond = c;
            return nullptr;
        }
        Xe_VariableList& list = ListOf(c);
        const int at = list.FindId(name);
        if (at < 0) continue;
        Xe_Variable* v = list.GetSafeItem(at);
        if (slot && v && depth < Xe_ExprNameSlot::MAX_DEPTH) {
            Xe_ExprObject* s = start;
            for (int d = 0; d <= depth; ++d, s = s->GetParentCtx()) {
                const Xe_VariableList& l = ListOf(s);
                slot->lists[d] = &l;
                slot->generations[d] = l.GetGeneration();
            }
            slot->depth = depth;
            slot->variable = v;
            slot->serial = start->GetSerial();
        }
        beyond = nullptr;
        return v;
    }
    beyond = nullptr;
    return nullptr;
}

// The variable of that name in the plain scopes from start (a plain scope) up, or
// null; then beyond is the first context that is no plain scope, which answers
// for the name as the scopes would have passed it on (null: nobody).
inline Xe_Variable* Find(Xe_ExprObject* start, const Xe_WString& name, Xe_ExprNameSlot* slot,
                         Xe_ExprObject*& beyond) {
    if (slot && slot->serial && slot->serial == start->GetSerial()) {
        Xe_ExprObject* c = start;
        for (int d = 0;; ++d) {
            if (!c || !c->IsPlainScope()) break;
            const Xe_VariableList& list = ListOf(c);
            if (&list != slot->lists[d] || list.GetGeneration() != slot->generations[d]) break;
            if (d == slot->depth) return slot->variable;
            c = c->GetParentCtx();
        }
    }
    return FindSlow(start, name, slot, beyond);
}

} // namespace xe_scope
