// Shared empty objects of the named and coded string lists, built with the
// library's other statics in their start-up order (Xe_ClassStatics.cpp).
#pragma once

#include "XeClassLib/Xe_NamedStr.h"

namespace xe_class {

extern const Xe_CodeStr g_emptyCodeStr;   // Xe_CodeStrList::GetItemNN out of range
extern const Xe_WString g_emptyCodeText;  // Xe_CodeStrList::Str out of range
extern const Xe_WString g_emptyNamedText; // Xe_NamedStrList::Id and Str when not found

} // namespace xe_class
