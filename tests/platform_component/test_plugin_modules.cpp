// Components made by plug-in modules: loaded by name, reached through the base
// classes of the platform library, cast across the module boundary, and freed
// through their own virtual destructors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "xe_bin_dir.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeFrameLib/Xe_Module.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "component_fixtures.h"
#include "test_plugins.h"

namespace {

// Loads a test module and makes one object of a kind.
class PluginTest : public testing::Test {
protected:
    Xe_Component* Make(const WCHAR* module, const WCHAR* kind) {
        EXPECT_EQ(0, m_module.LoadFrameModule(XeBinDir().c_str(), module, 1000));
        return static_cast<Xe_Component*>(m_module.CreateFrameObject(kind, nullptr));
    }
    // Library code calling through a base pointer: a wrapper that owns a component
    // detaches it with FreeObject when it goes; the module's destructor runs last.
    static void ReleaseThroughWrapper(Xe_Component* c, const int& watch) {
        Xe_ComponentWrapper* w = new Xe_ComponentWrapper;
        w->m_pComponent = c;
        w->m_bOwns = 1;
        delete w;
        EXPECT_EQ(XE_TEST_FREED, watch);
        delete c;
        EXPECT_EQ(XE_TEST_FREED | XE_TEST_DESTROYED, watch);
    }
    Xe_Module m_module;
};

TEST_F(PluginTest, ComponentOverridesAreReachedThroughTheBaseClasses) {
    Xe_Component* c = Make(u"XeTestButtonU", u"TestButton");
    ASSERT_NE(nullptr, c);
    int watch = 0;
    ASSERT_EQ(0, c->ReservedMethod(u"watch", &watch, nullptr));

    // Component hooks: the module's and the base's.
    EXPECT_EQ(XE_TEST_BUTTON_INIT, c->OnInitComponent());
    EXPECT_EQ(XE_TEST_BUTTON_PROPS, c->GetObjPropMapCount());
    EXPECT_EQ(6, c->GetObjMethodMapCount());
    Xe_Variant value;
    EXPECT_EQ(-2, c->OnGetProperty(nullptr, nullptr, value));
    EXPECT_EQ(-2, c->ReservedMethod(u"other", nullptr, nullptr));
    // The script object's table.
    Xe_Object* o = c;
    EXPECT_EQ(Xe_WString(u"caption"), Xe_WString(o->GetDefaultProp()));
    // The dataset notifications, through their own interface.
    DatasetEvent* e = c;
    EXPECT_EQ(205, e->OnRowPosChanged(u"ds", 2, 5));
    EXPECT_EQ(1, e->CanColumnChange(u"locked", u"col", Xe_Variant(), Xe_Variant(), 0));
    EXPECT_EQ(0, e->OnRowDeleted(u"ds", 0, 1));

    // Casts across the boundary, checked under the sanitizers' vptr test.
    EXPECT_EQ(c, dynamic_cast<Xe_Component*>(o));
    EXPECT_EQ(e, dynamic_cast<DatasetEvent*>(o));
    EXPECT_EQ(c, dynamic_cast<Xe_Component*>(e));
    EXPECT_EQ(nullptr, dynamic_cast<Xe_Container*>(o));

    ReleaseThroughWrapper(c, watch);
}

TEST_F(PluginTest, FormOverridesOfTheContainerAreReachedThroughTheBaseClasses) {
    Xe_Component* c = Make(u"XeTestFormU", u"TestForm");
    ASSERT_NE(nullptr, c);
    int watch = 0;
    ASSERT_EQ(0, c->ReservedMethod(u"watch", &watch, nullptr));

    Xe_Container* form = dynamic_cast<Xe_Container*>(c);
    ASSERT_NE(nullptr, form);
    EXPECT_NE(nullptr, dynamic_cast<Xe_Form*>(form));
    EXPECT_EQ(nullptr, dynamic_cast<Xe_PlatformGlobal*>(form));
    EXPECT_EQ(1, Xe_Object::IsValid(form));

    // Operations the container leaves pure, overridden by the module ...
    EXPECT_EQ(XE_TEST_FORM_COLOR, form->GetDefaultColor());
    EXPECT_EQ(XE_TEST_FORM_HSCROLL, form->GetHScroll());
    EXPECT_EQ(2 * XE_CONTAINER_STARTED, form->FireContainerStatus(XE_CONTAINER_STARTED));
    form->Alert(u"hello");
    Xe_WString status;
    ASSERT_EQ(0, c->ReservedMethod(u"status", &status, nullptr));
    EXPECT_EQ(Xe_WString(u"hello"), status);
    // ... and those it does not override keep the form's answers.
    EXPECT_EQ(-1, form->GetVScroll());
    EXPECT_EQ(1000, form->GetPopupWindowVarType(u"x"));
    EXPECT_EQ(-2, c->ReservedMethod(u"other", nullptr, nullptr));
    // A component hook and a dataset notification.
    EXPECT_EQ(XE_TEST_FORM_INIT, c->OnInitComponent());
    DatasetEvent* e = form;
    EXPECT_EQ(7, e->OnLoadCompleted(u"ds", 4, u"", 3));
    // The other bases of the container.
    Xe_CommBase* receiver = form;
    EXPECT_EQ(form, receiver->GetContext());
    EXPECT_EQ(static_cast<Xe_Object*>(form), dynamic_cast<Xe_Object*>(receiver));

    ReleaseThroughWrapper(c, watch);
    // The destroyed form is no longer a live container.
    EXPECT_EQ(0, Xe_Object::IsValid(form));
}

TEST_F(PluginTest, ModulesAnswerOnlyTheirOwnKinds) {
    ASSERT_EQ(0, m_module.LoadFrameModule(XeBinDir().c_str(), u"XeTestButtonU", 1000));
    struct {
        const WCHAR* kind;
        bool made;
    } cases[] = {
        {u"PLATFORMCOMPONENT", true}, {u"TestButton", true}, {u"TestForm", false}, {u"", false}};
    for (auto& k : cases) {
        SCOPED_TRACE(std::string(k.kind, k.kind + std::char_traits<char16_t>::length(k.kind)));
        void* p = m_module.CreateFrameObject(k.kind, nullptr);
        EXPECT_EQ(k.made, p != nullptr);
        delete static_cast<Xe_Component*>(p);
    }
}

} // namespace
