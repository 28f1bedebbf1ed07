// Members whose rows stand in a table before their class does what they say: each
// answers as the component base answers a member it does not find (0x83b01004,
// reported with the component id and the member name in system-log mode).
#pragma once

#include "Xe_ComTables.h"

#define XE_COM_NOT_BUILT(name) return Report((int)0x83b01004, GetID(), Xe_WString(name))

#define XE_COM_GET_NOT_BUILT(cls, name)                                                            \
    LONG cls::get_##name(const Xe_VariantList*, Xe_Variant&) {                                     \
        XE_COM_NOT_BUILT(u"" #name);                                                               \
    }
#define XE_COM_SET_NOT_BUILT(cls, name)                                                            \
    LONG cls::set_##name(const Xe_VariantList*, const Xe_Variant&) {                               \
        XE_COM_NOT_BUILT(u"" #name);                                                               \
    }
#define XE_COM_METHOD_NOT_BUILT(cls, name)                                                         \
    LONG cls::method_##name(const Xe_VariantList*, Xe_Variant&) {                                  \
        XE_COM_NOT_BUILT(u"" #name);                                                               \
    }
