// What a new component, form and platform global hold before anything is done
// with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "recording_host.h"

namespace {

// Reads the fields the classes keep for their derived classes.
struct ComponentProbe : Xe_Component {
    using Xe_Component::m_bColorSet;
    using Xe_Component::m_bEnable;
    using Xe_Component::m_bInit;
    using Xe_Component::m_bTabStop;
    using Xe_Component::m_bVisible;
    using Xe_Component::m_colors;
    using Xe_Component::m_nBorder;
    using Xe_Component::m_strBorder;
    using Xe_Component::m_strID;
};
// The border kind is the field inherited from the component base. A plain component starts with 3
// and a form with 0, so the value has to be checked for both.
struct FormProbe : Xe_Form {
    using Xe_Component::m_nBorder;
    using Xe_Container::m_bEmbedded;
    using Xe_Container::m_nLoadState;
    using Xe_Container::m_nNextComponentIndex;
};
struct GlobalProbe : Xe_PlatformGlobal {
    using Xe_Container::m_bEmbedded;
};

// Turns the library's string into a std::string, so that text and numbers can share one table of
// expected values.
std::string Text(const Xe_WString& s) {
    return RecordingHost::Text(s);
}

// Counts the entries equal to the value, so a whole array fits in one row: 17 means that all 17
// entries match, and 16 would mean that one differs.
int Count(const DWORD* values, int n, DWORD value) {
    int count = 0;
    for (int i = 0; i < n; ++i) count += values[i] == value;
    return count;
}

TEST(PlatformDefaults, ConstructorsGiveTheDataModelDefaults) {
    ComponentProbe component;
    FormProbe form;
    GlobalProbe global;

    // Both sides are kept as text, and what names the row in a failure message.
    struct Row {
        const char* what;
        std::string got;
        std::string want;
    };
    auto n = [](long long v) { return std::to_string(v); };
    // The values are read while the table is being built, before anything else is done with the
    // three objects. The colour flags are read through a cast to DWORD, which is right only while
    // each flag is four bytes wide.
    const Row rows[] = {
        {"component id", Text(component.m_strID), ""},
        {"component enable", n(component.m_bEnable), "1"},
        {"component visible", n(component.m_bVisible), "1"},
        {"component init flag", n(component.m_bInit), "1"},
        {"component border text", Text(component.m_strBorder), "SUNKEN"},
        {"component border kind", n(component.m_nBorder), "3"},
        {"component colours unset", n(Count(component.m_colors, 17, (DWORD)-1)), "17"},
        {"component colours flagged", n(Count((const DWORD*)component.m_bColorSet, 17, 0)), "17"},
        {"component tab stop", n(component.m_bTabStop), "1"},
        {"component style kind", n(component.GetComponentStyle()), "0"},
        {"component is a component", n(component.IsComponent()), "1"},
        {"component is no container", n(component.IsContainer()), "0"},
        {"form next component index", n(form.m_nNextComponentIndex), "10"},
        {"form load state", n(form.m_nLoadState), "0"},
        {"form embedded", n(form.m_bEmbedded), "1"},
        {"form border kind", n(form.m_nBorder), "0"},
        {"form is a live container", n(Xe_Object::IsValid(&form)), "1"},
        {"global id", Text(global.GetID()), "global"},
        {"global session state", n(global.m_nSessionState), "1"},
        {"global exit phase", n(global.m_nExitPhase), "-1"},
        {"global exit done", n(global.m_bExitDone), "0"},
        {"global not embedded", n(global.m_bEmbedded), "0"},
        {"global is its own platform global", n(global.GetPlatformGlobal() == &global), "1"},
        {"global is a live container", n(Xe_Object::IsValid(&global)), "1"},
    };
    // EXPECT lets the loop run on after a mismatch, so one run lists every default that has
    // changed.
    for (const Row& row : rows) EXPECT_EQ(row.want, row.got) << row.what;
}

// Both containers are made with new so that each can be destroyed at a chosen moment while the
// other lives on.
TEST(PlatformDefaults, ContainersLeaveTheRegistryWhenDestroyed) {
    Xe_Form* form = new Xe_Form;
    Xe_PlatformGlobal* global = new Xe_PlatformGlobal;
    EXPECT_EQ(1, Xe_Object::IsValid(form));
    EXPECT_EQ(1, Xe_Object::IsValid(global));
    delete form;
    // The pointer is dangling here on purpose: the answer has to come from the address alone,
    // without reading the object. No container may be created between the delete and this check,
    // since one placed at the same address would count as live.
    EXPECT_EQ(0, Xe_Object::IsValid(form));
    // Destroying the form must take out its own entry and leave the global's in place.
    EXPECT_EQ(1, Xe_Object::IsValid(global));
    delete global;
    EXPECT_EQ(0, Xe_Object::IsValid(global));
}

} // namespace
