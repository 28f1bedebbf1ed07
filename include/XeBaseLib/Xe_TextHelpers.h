// Short helpers for UTF-16 text in calls: the text of a string where no null may go,
// and the two ways names and keywords are compared without regard to case. A source
// takes the ones it uses with a using-declaration (`using xe_text::W;`), so that the
// short names stay out of every other source.
#pragma once

#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_WString.h"

namespace xe_text {

// The string's text, "" for the empty string.
inline const WCHAR* W(const Xe_WString& s) {
    return s.IsEmpty() ? u"" : (const WCHAR*)s;
}

// Equal without regard to case, code unit by code unit after the run-time
// lower-casing: how names, schemes and keywords compare. Null reads as "".
inline bool Same(const WCHAR* a, const WCHAR* b) {
    return xe_stricmp2W(a, b) == 0;
}

// Equal without regard to case by the run-time locale's collation (code units in the
// "C" locale): for the words whose comparison is specified as a collation.
inline bool SameCollated(const WCHAR* a, const WCHAR* b) {
    return xe_stricmpW(a, b) == 0;
}

} // namespace xe_text
