// How the library's setters read the texts of property values, and how its getters
// answer: one reading for every component.
#pragma once

#include "Xe_StrFunc.h"
#include "Xe_Variant.h"

namespace xecom {

// The text is the word, without regard to case.
inline bool Is(const Xe_WString& text, const WCHAR* word) {
    return text.CompareNoCase(word) == 0;
}

// The same code units.
inline bool Same(const Xe_WString& a, const Xe_WString& b) {
    return xe_strcmp2W(a, b) == 0;
}

// A switch that is off unless set: "TRUE" or "1" in any case.
inline int IsOn(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    return Is(text, u"TRUE") || Is(text, u"1") ? 1 : 0;
}

// A switch that is on unless cleared: anything but "FALSE" or "0" in any case.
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

} // namespace xecom
