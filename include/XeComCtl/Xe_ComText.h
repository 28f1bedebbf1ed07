// Small text rules the library's components share: comparisons as their properties
// make them, the truth of a boolean property value, answers to a script getter, and
// a saved attribute that the component base did not write already.
#pragma once

#include "XeClassLib/Xe_NamedStr.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

// Equal code units.
inline bool XeComSame(const Xe_WString& a, const Xe_WString& b) {
    return xe_strcmp2W(a, b) == 0;
}
// Equal code units without regard to case.
inline bool XeComIs(const Xe_WString& text, const WCHAR* word) {
    return xe_stricmp2W(text, word) == 0;
}
// A boolean property's value: "TRUE" or "1" in any case (locale collation) is on.
inline int XeComIsTrue(const Xe_WString& text) {
    return xe_stricmpW(text, u"TRUE") == 0 || xe_stricmpW(text, u"1") == 0 ? 1 : 0;
}
inline int XeComIsTrue(const Xe_Variant& value) {
    return XeComIsTrue(value.ToString());
}
// A boolean property that is on unless cleared: anything but "FALSE" or "0" in any case.
inline int XeComIsNotFalse(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    return xe_stricmpW(text, u"FALSE") == 0 || xe_stricmpW(text, u"0") == 0 ? 0 : 1;
}

inline LONG XeComAnswer(Xe_Variant& result, int value) {
    result = Xe_Variant((LONG)value);
    return 0;
}
inline LONG XeComAnswer(Xe_Variant& result, const Xe_WString& value) {
    result = value;
    return 0;
}
inline LONG XeComAnswer(Xe_Variant& result, const WCHAR* value) {
    result = Xe_Variant(value);
    return 0;
}

// Adds the saved attribute unless the list holds one of that name (any case).
inline void XeComSave(Xe_NamedStrList& attributes, const WCHAR* name, const Xe_WString& value) {
    if (attributes.FindId(name) < 0) attributes.AddStr(name, value, 0);
}
inline void XeComSave(Xe_NamedStrList& attributes, const WCHAR* name, int value) {
    if (attributes.FindId(name) < 0) attributes.AddStr(name, value, 0);
}
