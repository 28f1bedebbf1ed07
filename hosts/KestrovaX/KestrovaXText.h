// The texts the module hands to hosts and to the layer's calls.
#pragma once

#include "XeBaseLib/Xe_WString.h"

namespace kestrovax {

// A text as the pointer a call takes: an empty text as "", never null.
inline const WCHAR* W(const Xe_WString& s) {
    return s.IsEmpty() ? u"" : (const WCHAR*)s;
}

} // namespace kestrovax
