// Small helpers the container's sources share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <typeinfo>

#include <xeport/assert.h>

#include "Xe_Container.h"
#include "Xe_MessageList.h"
#include "Xe_TextHelpers.h"
#include "Xe_XmlDOM.h"

namespace xe_form {

// The per-user "DisableWarning" setting, read afresh for every warning.
bool WarningsDisabled();

// The text of a string, "" for an empty one (never null).
using xe_text::W;

// The object as a container, or null when it is none. The answer of dynamic_cast
// depends only on the object's type at the moment (it changes while a form is built or
// torn down) and on which base the pointer addresses, so it is kept per type: the cast
// itself walks the class tree comparing type names, on every step up a chain of forms.
inline Xe_Container* AsContainer(Xe_Object* object) {
    if (!object || !object->IsContainer()) return nullptr;
    struct Seen {
        const std::type_info* type = nullptr;
        std::ptrdiff_t top = 0;   // the addressed base from the whole object
        std::ptrdiff_t shift = 0; // the container from the addressed base
        bool container = false;
    };
    thread_local Seen seen[4];
    const std::type_info* type = &typeid(*object);
    char* const at = reinterpret_cast<char*>(object);
    const std::ptrdiff_t top = at - static_cast<char*>(dynamic_cast<void*>(object));
    Seen& slot = seen[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 3];
    if (slot.type != type || slot.top != top) {
        Xe_Container* container = dynamic_cast<Xe_Container*>(object);
        slot = Seen{type, top, container ? reinterpret_cast<char*>(container) - at : 0,
                    container != nullptr};
        return container;
    }
    return slot.container ? reinterpret_cast<Xe_Container*>(at + slot.shift) : nullptr;
}

// Components of every style but windowless and non-visual take part in tab navigation.
inline bool InTabOrder(Xe_Component* component) {
    int style = component ? component->GetComponentStyle() : XE_COMSTYLE_WINDOW;
    return style != XE_COMSTYLE_WINDOWLESS && style != XE_COMSTYLE_NONVISUAL;
}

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

// The variable list of kind 0 (shared), 1 (global) or 2 (the URL group's); null for
// other kinds and when the form has none of that kind.
Xe_VariableList* KindList(Xe_PlatformGlobal* global, Xe_VariableList* group, int kind);

// A request the cache manager refused, told to the host with its code.
void TellLoadFail(Xe_Container& container, const WCHAR* kind, const Xe_WString& url, LONG code);

// A server's error page in place of a document: its code and message (followed by the
// URL in brackets) raised as an error record with the source "Kestrova".
void RaiseServerError(Xe_Container& container, const Xe_Buffer& bytes, const Xe_WString& url,
                      int& code, Xe_WString& message);

} // namespace xe_form
