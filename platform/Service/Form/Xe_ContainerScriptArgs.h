// Reading the arguments of the container's script methods and answering their
// argument errors.
#pragma once

#include "Xe_ContainerPrivate.h"

namespace xe_form {

constexpr LONG kScriptArgumentError = (LONG)0x83b01008;

inline int ArgCount(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

// The argument at index, or the shared null value past the end.
inline const Xe_Variant& Arg(const Xe_VariantList* args, int index) {
    return args ? *args->GetItemNN(index) : Xe_Variant::_XeNullVariant;
}

// The argument as text; empty when absent.
inline Xe_WString ArgText(const Xe_VariantList* args, int index) {
    return index < ArgCount(args) ? Arg(args, index).ToString() : Xe_WString();
}

// The type of a value, through a by-reference argument.
inline unsigned short TypeOf(const Xe_Variant& value) {
    const Xe_Variant* at = &value;
    while (at->vt == XE_VAR_REFERENCE && at->GetConstReference()) at = at->GetConstReference();
    return at->vt;
}

// The argument error of a method, reported with its two texts (the method's name or
// the container's id, and the usage) in system-log mode; the code in every case.
inline LONG ScriptArgumentError(Xe_Container& container, const WCHAR* first, const WCHAR* usage,
                                const char* file, int line) {
    ReportTo(container, file, line, {{kScriptArgumentError, first, usage}});
    return kScriptArgumentError;
}

} // namespace xe_form

#define XE_SCRIPT_ARG_ERROR(first, usage)                                                     \
    xe_form::ScriptArgumentError(*this, (first), (usage), __FILE__, __LINE__)
