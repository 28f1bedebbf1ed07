// Placeholder bodies of form variables and their bindings. Each answers the base value the
// operation is given, else a neutral one; the work that builds these operations replaces
// them and removes this file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::MakeVariable(const Xe_DOMElemList*) {
    return 0;
}

Xe_Variable* Xe_Container::GetVariable(const Xe_WString&, int) {
    return nullptr;
}

LONG Xe_Container::AddVariable(const Xe_WString&, const Xe_Variant&, int) {
    return 0;
}

LONG Xe_Container::AddVariableStr(const Xe_WString&, const Xe_WString&, int) {
    return 0;
}

LONG Xe_Container::SetVariable(const Xe_Variable&) {
    return 0;
}

LONG Xe_Container::SetVariable(const Xe_WString&, const Xe_Variant&, int) {
    return 0;
}

LONG Xe_Container::SetVariableStr(const Xe_WString&, int) {
    return 0;
}

LONG Xe_Container::SetVariableStr(const Xe_WString&, const Xe_WString&, int) {
    return 0;
}

LONG Xe_Container::AddVariableBind(const Xe_WString&, Xe_Component*, const Xe_WString&,
                                   Xe_Variant*) {
    return 0;
}

LONG Xe_Container::DeleteVariableBind(const Xe_WString&, Xe_Component*, const Xe_WString&) {
    return 0;
}

LONG Xe_Container::ChangeVariableBind(const Xe_WString&, const Xe_Variant&, const Xe_Variant&,
                                      Xe_Component*) {
    return 0;
}
