// Small helpers the form's sources share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <typeinfo>

#include "XePlatformLib/Xe_Container.h"
#include "platform/Xe_PlatformPrivate.h"

namespace xe_form {

// The helpers every area of the library shares.
using namespace xe_platform;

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

// The component extent's one rule, for every function that computes or widens it: an
// invisible component and one of style 2 never count.
inline bool CountsInExtent(Xe_Component* component) {
    return component && component->GetVisible() &&
           component->GetComponentStyle() != XE_COMSTYLE_NONVISUAL;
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
