// Small helpers shared by the frame library's sources.
#pragma once

#include "XeBaseLib/Xe_WString.h"

namespace xe_frame {

// Equal ignoring case by code units; a null text counts as empty.
inline bool SameNoCase(const Xe_WString& a, const WCHAR* b) {
    return a.CompareNoCase(b ? b : u"") == 0;
}

} // namespace xe_frame
