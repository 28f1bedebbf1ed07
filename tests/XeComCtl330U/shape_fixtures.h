// Helpers of the shape tests: a shape made the way a form makes it, from attributes,
// and its properties by name.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "components/XeShape/Xe_Shape.h"
#include "table_fixtures.h"

namespace xecomtest {

inline Xe_NamedStrList
Attributes(std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> pairs) {
    Xe_NamedStrList list;
    for (const auto& p : pairs) list.AddStr(p.first, p.second, 0);
    return list;
}

// Puts a shape on the form and creates it from the attributes, at run time or in
// design mode.
inline void Create(Xe_Shape& shape, Xe_Container& form, const Xe_NamedStrList& attributes,
                   int design = 0, const WCHAR* id = u"s1") {
    shape.InitObject(&form, u"XeShape");
    ASSERT_EQ(0, shape.CreateComponent(id, &attributes, nullptr, 10, design));
}

inline std::string Prop(Xe_Object& o, const WCHAR* name) {
    Xe_Variant v;
    EXPECT_EQ(0, o.GetProperty(name, nullptr, v)) << U8(name);
    return U8(v.ToString());
}

inline LONG Put(Xe_Object& o, const WCHAR* name, const WCHAR* value) {
    return o.SetProperty(name, nullptr, Xe_Variant(value));
}

} // namespace xecomtest
