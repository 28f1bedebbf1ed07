// Small helpers the container's sources share.
#pragma once

#include "Xe_Container.h"

namespace xe_form {

// The text of a string, "" for an empty one (never null).
inline const WCHAR* W(const Xe_WString& s) {
    return s.IsEmpty() ? u"" : (const WCHAR*)s;
}

// The object as a container, or null when it is none.
inline Xe_Container* AsContainer(Xe_Object* object) {
    return object && object->IsContainer() ? dynamic_cast<Xe_Container*>(object) : nullptr;
}

} // namespace xe_form
