// Small text helpers shared by the worker's local service and its script context.
#pragma once

#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"

namespace xe_dbw {

inline const WCHAR* Text(const Xe_WString& s) {
    return s.IsEmpty() ? u"" : (const WCHAR*)s;
}

// Names of documents, templates and services compare without regard to case,
// code unit by code unit.
inline bool Same(const Xe_WString& a, const WCHAR* b) {
    return xe_stricmp2W(Text(a), b) == 0;
}

// Appends a name to a list once (the first spelling stays).
void AddOnce(Xe_WStrList* list, const Xe_WString& name);

// A connection string as scripts may read it: the items whose key is PWD or
// Password (any case) left out, every other item as it stands.
Xe_WString WithoutPassword(const Xe_WString& connection);

} // namespace xe_dbw
