// Helpers every area of the platform library shares: text of strings, elements of
// documents and coded reports. The areas' own private headers build on this one; no
// area includes another area's private header.
#pragma once

#include <initializer_list>

#include <xeport/assert.h>

#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace xe_platform {

// The per-user "DisableWarning" setting, read afresh for every warning.
bool WarningsDisabled();

// The text of a string, "" for an empty one (never null).
using xe_text::W;

// A node that is an element (not text, white space, a declaration or a comment).
inline bool IsElement(const Xe_DOMElement* node) {
    if (!node) return false;
    int kind = node->GetKind();
    return kind == XE_DOM_ELEMENT || kind == XE_DOM_EMPTY || kind == XE_DOM_TEXTELEM ||
           kind == XE_DOM_CDATAELEM;
}

// An element of that name (without regard to case).
inline bool IsNamed(const Xe_DOMElement* node, const WCHAR* name) {
    return IsElement(node) && xe_stricmp2W(W(node->GetTag()), name) == 0;
}

// The inline contents of a dataset or object element: its first child when that child
// is named "Contents".
inline const Xe_DOMElement* ContentsOf(const Xe_DOMElement* element) {
    XE_ASSERT(element);
    const Xe_DOMElement* first = element->GetChildCount() ? element->GetChildItem(0) : nullptr;
    return IsNamed(first, u"Contents") ? first : nullptr;
}

// One coded message of a report, with up to two texts.
struct ReportMsg {
    int code;
    const WCHAR* first = nullptr;
    const WCHAR* second = nullptr;
};

// The messages in one result to the container's OnSystemError, in system-log mode only.
inline void ReportTo(Xe_Container& container, const char* source, int line,
                   std::initializer_list<ReportMsg> messages) {
    if (!container.IsSystemLogMode()) return;
    Xe_Result result;
    for (const ReportMsg& m : messages) {
        if (!m.first)
            result.AddMsg(m.code, source, line, (const WCHAR*)nullptr);
        else if (!m.second)
            result.AddMsg(m.code, source, line, m.first, (const WCHAR*)nullptr);
        else
            result.AddMsg(m.code, source, line, m.first, m.second, (const WCHAR*)nullptr);
    }
    container.OnSystemError(result);
}

} // namespace xe_platform
