// The Components collection of a form: datasets first, then components, whole or
// narrowed by a tag or to the datasets.
#include <gtest/gtest.h>

#include "XePlatformLib/Xe_ComponentsObject.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "component_fixtures.h"

namespace {

// Sets up a form with two datasets and three components. In the whole collection the datasets take
// 0 and 1 and the components 2 to 4; two of the tags differ only in case.
class ComponentsTest : public testing::Test {
protected:
    void SetUp() override {
        form.SetID(u"frmMain");
        for (auto* d : {&ds1, &ds2}) form.GetDatasetList().Add(d);
        const WCHAR* tags[] = {u"Button", u"Edit", u"button"};
        for (int i = 0; i < 3; ++i) {
            comps[i].InitObject(&form, tags[i]);
            comps[i].SetID(i == 0 ? u"b1" : i == 1 ? u"e1" : u"b2");
            wrappers[i].SetComponent(&comps[i]);
            // These wrappers do not go through CreateObject, so the link to the form is made by
            // hand.
            wrappers[i].m_pContainer = &form;
            form.GetComponentList().Add(&wrappers[i]);
        }
    }
    void TearDown() override {
        // The components belong to the fixture, so the wrappers give them up before anything is
        // destroyed.
        for (auto& w : wrappers) w.SetComponent(nullptr);
        // The form owns the datasets in its list; these live on the stack.
        form.GetDatasetList().Xe_PtrList::Clear();
    }
    // Gives null for a variant that holds no object, so a failed lookup shows up as a mismatch and
    // not as a crash.
    static Xe_Object* Held(const Xe_Variant& v) {
        const Xe_ObjectHolder* h = v.GetConstObject();
        return h ? h->GetObjectW() : nullptr;
    }
    static Xe_Object* Context(const Xe_Variant& v) {
        const Xe_ObjectHolder* h = v.GetConstObject();
        return h ? h->GetContext() : nullptr;
    }

    RecordingForm form;
    Xe_DatasetComp ds1, ds2;
    HookComponent comps[3];
    Xe_ComponentWrapper wrappers[3];
};

TEST_F(ComponentsTest, DatasetsComeFirstThenComponentsInCreationOrder) {
    Xe_ComponentsObject all(&form, u"");
    EXPECT_EQ(5, all.GetItemCount());
    Xe_Object* want[] = {&ds1, &ds2, &comps[0], &comps[1], &comps[2]};
    for (int i = 0; i < 5; ++i) {
        Xe_Variant v;
        EXPECT_EQ(0, all.GetItem(i, v));
        EXPECT_EQ(want[i], Held(v)) << i;
        EXPECT_EQ(static_cast<Xe_Object*>(&form), Context(v)) << i;
    }
    // A position outside the collection still returns 0. Only the null variant tells the caller
    // that there was nothing there.
    for (int i : {-1, 5, 100}) {
        Xe_Variant v;
        EXPECT_EQ(0, all.GetItem(i, v));
        EXPECT_EQ(XE_VAR_NULL, v.vt) << i;
    }
}

TEST_F(ComponentsTest, FiltersByTagAndToDatasets) {
    Xe_ComponentsObject buttons(&form, u"BUTTON");
    EXPECT_EQ(2, buttons.GetItemCount());
    Xe_Variant v;
    // Positions count matching entries only: the datasets and the Edit component are passed over,
    // so 1 leads to the third component.
    buttons.GetItem(1, v);
    EXPECT_EQ(static_cast<Xe_Object*>(&comps[2]), Held(v));
    // The word dataset is not compared with component tags here; it narrows the collection to the
    // form's datasets.
    Xe_ComponentsObject datasets(&form, u"dataset");
    EXPECT_EQ(2, datasets.GetItemCount());
    datasets.GetItem(1, v);
    EXPECT_EQ(static_cast<Xe_Object*>(&ds2), Held(v));
    Xe_ComponentsObject nothing(&form, u"Grid");
    EXPECT_EQ(0, nothing.GetItemCount());
}

TEST_F(ComponentsTest, ByNameANumberIsAnIndexAndATagAFilteredCollection) {
    Xe_ComponentsObject all(&form, u"Edit");
    Xe_Variant byName, byIndex;
    Xe_ComponentsObject whole(&form, u"");
    // A name made of digits is taken as a position. With two datasets in front, "2" leads to the
    // first component.
    EXPECT_EQ(0, whole.GetItem(u"2", byName));
    whole.GetItem(2, byIndex);
    EXPECT_EQ(Held(byIndex), Held(byName));
    EXPECT_EQ(static_cast<Xe_Object*>(&comps[0]), Held(byName));

    // The asked collection's own filter plays no part.
    Xe_Variant sub;
    EXPECT_EQ(0, all.GetItem(u"Button", sub));
    auto* filtered = dynamic_cast<Xe_ComponentsObject*>(Held(sub));
    ASSERT_NE(nullptr, filtered);
    EXPECT_EQ(2, filtered->GetItemCount());
    // The id is built from the form's id and the tag as it was asked for.
    EXPECT_EQ(Xe_WString(u"frmMain.Components[Button]"), filtered->GetID());

    // A tag without matches also returns 0 but leaves the result alone, so a caller has to prepare
    // the variant to notice it.
    Xe_Variant untouched(u"keep");
    EXPECT_EQ(0, all.GetItem(u"Grid", untouched));
    EXPECT_EQ(Xe_WString(u"keep"), untouched.ToString());
}

TEST_F(ComponentsTest, CountByAnyCaseAndReadOnly) {
    Xe_ComponentsObject all(&form, u"");
    for (const WCHAR* name : {u"COUNT", u"count", u"GetCount"}) {
        Xe_Variant v;
        EXPECT_EQ(0, all.GetProperty(name, nullptr, v));
        EXPECT_EQ(5, v.ToInteger());
        EXPECT_EQ(0, all.CallMethod(name, nullptr, v));
        EXPECT_EQ(5, v.ToInteger());
        // Starts at 7 so that the 0 checked below must have been written by GetPropertyInfo.
        int info = 7;
        Xe_Object::Xe_PropGetter g = nullptr;
        Xe_Object::Xe_PropSetter s = nullptr;
        EXPECT_EQ(1, all.GetPropertyInfo(name, info, g, s));
        EXPECT_EQ(0, info);
        EXPECT_NE(nullptr, g);
        // The missing setter is how a read-only property is announced, in line with SetProperty
        // giving -1 for Count below.
        EXPECT_EQ(nullptr, s);
        Xe_Object::Xe_MethodFunc m = nullptr;
        EXPECT_EQ(1, all.GetMethodInfo(name, m));
        Xe_Variant viaMember;
        // Calls the getter through the returned member pointer, which must give the same count as
        // the lookup by name.
        EXPECT_EQ(0, (all.*g)(nullptr, viaMember));
        EXPECT_EQ(5, viaMember.ToInteger());
    }
    Xe_Variant v;
    EXPECT_EQ(-1, all.GetProperty(u"Length", nullptr, v));
    EXPECT_EQ(-1, all.SetProperty(u"Count", nullptr, Xe_Variant((LONG)1)));
    EXPECT_EQ(0, all.CallMethod(u"GetType", nullptr, v));
    EXPECT_EQ(Xe_WString(u"Components"), v.ToString());
    EXPECT_EQ(0, all.CallMethod(u"GetForm", nullptr, v));
    EXPECT_EQ(static_cast<Xe_Object*>(&form), Held(v));
    EXPECT_EQ(-1, all.CallMethod(u"Other", nullptr, v));
    Xe_WString text;
    EXPECT_EQ(1, all.ConvToString(text));
    EXPECT_EQ(Xe_WString(u"[ComponentsObject]"), text);
    EXPECT_EQ(nullptr, all.GetDefaultProp());
    EXPECT_EQ(Xe_WString(u"frmMain.Components"), all.GetID());
}

// A component with the container style is handed out with itself as context, where a plain one
// gets the form.
TEST_F(ComponentsTest, ACompositeComponentIsItsOwnContext) {
    HookComponent box(XE_COMSTYLE_CONTAINER);
    box.InitObject(&form, u"Div");
    Xe_ComponentWrapper w;
    w.SetComponent(&box);
    form.GetComponentList().Add(&w);
    Xe_ComponentsObject divs(&form, u"Div");
    Xe_Variant v;
    divs.GetItem(0, v);
    EXPECT_EQ(static_cast<Xe_Object*>(&box), Held(v));
    EXPECT_EQ(static_cast<Xe_Object*>(&box), Context(v));
    // The variant drops its hold on the box before the wrapper is detached from it.
    v.Clear();
    w.SetComponent(nullptr);
}

// Without a container, counting and access by position give -1, but access by name still returns 0
// and leaves the variant as it was. The count property passes the -1 on as its value.
TEST(Components, WithoutAContainerNothingIsThere) {
    Xe_ComponentsObject none(nullptr, u"");
    Xe_Variant v(u"keep");
    EXPECT_EQ(-1, none.GetItemCount());
    EXPECT_EQ(-1, none.GetItem(0, v));
    EXPECT_EQ(0, none.GetItem(u"Button", v));
    EXPECT_EQ(Xe_WString(u"keep"), v.ToString());
    Xe_Variant count;
    none.GetProperty(u"count", nullptr, count);
    EXPECT_EQ(-1, count.ToInteger());
    EXPECT_EQ(Xe_WString(), none.GetID());
    // Made on the heap it lives by reference count.
    Xe_ComponentsObject* heap = new Xe_ComponentsObject(nullptr, u"x");
    // A new object starts with one reference, so this Release brings the count to 0 and ends the
    // object; no delete may follow.
    EXPECT_EQ(0, heap->Release());
}

} // namespace
