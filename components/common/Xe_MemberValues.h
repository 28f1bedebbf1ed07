// How the library's text entries read the texts that scripts and form documents give
// their members, and how their getters answer.
#pragma once

#include "Xe_StrFunc.h"
#include "Xe_Variant.h"
#include "Xe_WString.h"

namespace xemember {

inline bool Is(const Xe_WString& text, const WCHAR* word) {
    return text.CompareNoCase(word) == 0;
}

// Equal code unit for code unit.
inline bool Same(const Xe_WString& a, const Xe_WString& b) {
    return xe_strcmp2W(a, b) == 0;
}

// "TRUE" or "1" in any case.
inline int IsOn(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    return Is(text, u"TRUE") || Is(text, u"1") ? 1 : 0;
}

// Anything but "FALSE" or "0" in any case.
inline int IsNotOff(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    return Is(text, u"FALSE") || Is(text, u"0") ? 0 : 1;
}

inline LONG Answer(Xe_Variant& result, int value) {
    result = Xe_Variant((LONG)value);
    return 0;
}

inline LONG Answer(Xe_Variant& result, const Xe_WString& value) {
    result = value;
    return 0;
}

} // namespace xemember
