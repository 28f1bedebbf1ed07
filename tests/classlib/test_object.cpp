/*
 * Exercises the reference count, parent chain, container registry and serial of Xe_Object, then
 * the holder that refers to such objects with or without owning them. The double counts
 * DestroyObject calls and frees itself only on request, so most objects can live on the stack and
 * still show when their count ran out. A new object starts at a count of 1, and a holder's
 * ownership is read off as the difference from that. Holder validity joins the other parts: it
 * depends on the registry, on the component set of the container and on the container still being
 * the same object.
 */
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_Object.h"
#include "XeClassLib/Xe_Variant.h"
#include "test_object_double.h"

namespace {

// Empty strings are answered before the pointer conversion, so std::u16string is not built from
// whatever pointer an empty Xe_WString gives.
std::u16string Text(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s);
}

} // namespace

// The count goes 1, 2, 1, 0 and DestroyObject runs on the step from 1 to 0 alone. A further
// Release at 0 stays at 0 and must not destroy a second time.
TEST(Object, ReferenceCountDestroysOnceAtZero) {
    TestObject o(u"o");
    EXPECT_EQ(o.GetRefCount(), 1);
    EXPECT_EQ(o.AddRef(), 2);
    EXPECT_EQ(o.Release(), 1);
    EXPECT_EQ(o.destroyed, 0);
    EXPECT_EQ(o.Release(), 0);
    EXPECT_EQ(o.destroyed, 1);
    EXPECT_EQ(o.Release(), 0);
    EXPECT_EQ(o.destroyed, 1);
    EXPECT_EQ(o.AddRef(), 1); // a count of 0 may be raised again

    // A negative count is outside counting: AddRef and Release both hand back -3 unchanged, and no
    // destruction follows.
    o.SetCount(-3);
    EXPECT_EQ(o.AddRef(), -3);
    EXPECT_EQ(o.Release(), -3);
    EXPECT_EQ(o.destroyed, 1);
}

// Builds the chain g, f, p, b, where only g and f are containers, so a search from the button has
// to pass over the panel.
TEST(Object, ParentChainContainersAndPath) {
    TestObject global(u"g");
    TestObject form(u"f", &global);
    TestObject panel(u"p", &form);
    TestObject button(u"b", &panel);
    global.SetAsContainer();
    form.SetAsContainer();

    // The search begins at the object itself, so an object counts as its own parent. It runs
    // upwards only, which is why the form does not find the button.
    EXPECT_EQ(button.IsParent(&button), 1);
    EXPECT_EQ(button.IsParent(&global), 1);
    EXPECT_EQ(form.IsParent(&button), 0);
    EXPECT_EQ(button.IsParent(nullptr), 0);

    // GetSelfContainer may answer with the object itself, while GetContainer looks only above it.
    // The two differ for a container such as the form and agree for the button. With no container
    // up the chain both give null.
    EXPECT_EQ(form.GetSelfContainer(), &form);
    EXPECT_EQ(form.GetContainer(), &global);
    EXPECT_EQ(button.GetSelfContainer(), &form);
    EXPECT_EQ(button.GetContainer(), &form);
    EXPECT_EQ(global.GetContainer(), nullptr);
    EXPECT_EQ(TestObject(u"alone").GetSelfContainer(), nullptr);

    Xe_WString path;
    EXPECT_EQ(button.GetContextPath(path), 0);
    EXPECT_EQ(Text(path), u"g.f.p.b");
    Xe_WString tail(u"x");
    form.GetContextPath(tail); // appends behind what is there
    EXPECT_EQ(Text(tail), u"x.g.f");

    // Moving the button under g takes the form out of its chain at once, so the container is found
    // afresh from the new parent.
    button.SetParent(&global);
    EXPECT_EQ(button.GetParentContext(), &global);
    EXPECT_EQ(button.GetContainer(), &global);
}

// Registration works like a set: adding twice or removing twice answers 0 the second time and
// changes nothing. Null is refused, and an object that was never added cannot be removed.
TEST(Object, RegistryListsContainersUntilTheyGo) {
    auto* form = new TestObject(u"f");
    EXPECT_EQ(Xe_Object::IsValid(form), 0);
    EXPECT_EQ(Xe_Object::RegisterContainer(form), 1);
    EXPECT_EQ(Xe_Object::RegisterContainer(form), 0);
    EXPECT_EQ(Xe_Object::IsValid(form), 1);
    EXPECT_EQ(Xe_Object::UnRegisterContainer(form), 1);
    EXPECT_EQ(Xe_Object::UnRegisterContainer(form), 0);
    EXPECT_EQ(Xe_Object::IsValid(form), 0);
    EXPECT_EQ(Xe_Object::RegisterContainer(nullptr), 0);
    EXPECT_EQ(Xe_Object::IsValid(nullptr), 0);

    TestObject other(u"o");
    EXPECT_EQ(Xe_Object::UnRegisterContainer(&other), 0);

    form->SetAsContainer();
    EXPECT_EQ(form->IsContainer(), 1);
    EXPECT_EQ(Xe_Object::IsValid(form), 1);
    // The pointer is kept only as an address to look up. IsValid has to answer from the registry
    // without reading the object, since its memory is already freed, and the destructor must have
    // removed the entry.
    const Xe_Object* gone = form;
    delete form;
    EXPECT_EQ(Xe_Object::IsValid(gone), 0);
}

// Four threads register and drop 200 containers each, 800 in all, against the one shared registry.
// Each thread asks only about its own live form, so the answer must be 1 whatever the others do
// meanwhile.
TEST(Object, RegistryIsSafeAcrossThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                TestObject form(u"f");
                form.SetAsContainer();
                EXPECT_EQ(Xe_Object::IsValid(&form), 1);
            }
        });
    for (auto& t : threads)
        t.join();
}

// Both objects are built in the same buffer, so their addresses are equal and only the serial
// tells them apart. The buffer is local, hence explicit destructor calls and no delete.
TEST(Object, SerialsAreNeverReused) {
    alignas(TestObject) unsigned char memory[sizeof(TestObject)];
    auto* first = new (memory) TestObject(u"a");
    const ULONGLONG serial = first->GetSerial();
    EXPECT_NE(serial, 0u);
    first->~TestObject();
    auto* second = new (memory) TestObject(u"b");
    EXPECT_NE(second->GetSerial(), serial);
    second->~TestObject();
}

// Which holders own a reference: the count of the object tells.
TEST(ObjectHolder, OwnsScriptObjectsButNotComponentsOrContainers) {
    TestObject form(u"f");
    TestObject button(u"b", &form);
    TestObject script(u"s");
    // Each row gives the three arguments of Set, the object the holder should then stand for, and
    // the one whose count should rise. The component stands in when the object is null. A
    // reference is taken only for an object that is neither the component nor the context, so the
    // script is counted even beside a button.
    struct Row {
        Xe_Object *context, *component, *object;
        Xe_Object* held;
        Xe_Object* counted; // null: no reference taken
    } rows[] = {
        {&form, &button, nullptr, &button, nullptr},
        {&form, &button, &button, &button, nullptr},
        {&form, nullptr, &script, &script, &script},
        {nullptr, nullptr, &script, &script, &script},
        {&form, nullptr, &form, &form, nullptr},
        {&form, &button, &script, &script, &script},
        {&form, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        // Counts are compared with the value before the holders exist. For the script this runs 1,
        // then 2 with the first holder, 3 with the copy, and back to 1 after the scope; for the
        // form and button it stays at 1.
        const int before = row.held ? row.held->GetRefCount() : 0;
        {
            Xe_ObjectHolder h;
            h.Set(row.context, row.component, row.object);
            EXPECT_EQ(h.GetObjectW(), row.held);
            EXPECT_EQ(h.GetContext(), row.context);
            EXPECT_EQ(h.IsOwner(), row.counted ? 1 : 0);
            if (row.held) {
                EXPECT_EQ(row.held->GetRefCount(), before + (row.counted ? 1 : 0));
            }

            // A copy takes a reference of its own when the source owns one, so either holder may
            // go first.
            Xe_ObjectHolder copy;
            copy.Set(h);
            EXPECT_EQ(copy.GetObjectW(), row.held);
            if (row.held) {
                EXPECT_EQ(row.held->GetRefCount(), before + (row.counted ? 2 : 0));
            }
        }
        if (row.held) {
            EXPECT_EQ(row.held->GetRefCount(), before);
        }
    }
    EXPECT_EQ(script.destroyed, 0);
}

TEST(ObjectHolder, ClearReleasesAndEmpties) {
    auto* script = new TestObject(u"s");
    script->deleteOnDestroy = true;
    Xe_ObjectHolder h;
    h.Set(nullptr, nullptr, script);
    EXPECT_EQ(script->Release(), 1); // the holder keeps it alive alone
    // The holder has the last reference here. Giving up the old one before taking the new one
    // would bring the count to 0 and delete the script in the middle of Set.
    h.Set(nullptr, nullptr, script); // set again: survives
    ASSERT_EQ(script->GetRefCount(), 1);
    h.Set(h); // from itself: nothing changes
    ASSERT_EQ(script->GetRefCount(), 1);
    h.Clear(); // deleted here; ASan reports any later use
    EXPECT_EQ(h.GetObjectW(), nullptr);
    EXPECT_EQ(h.GetContext(), nullptr);
    EXPECT_EQ(h.GetComponent(), nullptr);
    // Clearing an empty holder must do nothing; a second Release here would reach the deleted
    // script.
    h.Clear();
}

TEST(ObjectHolder, SetFromNullHolderClears) {
    TestObject script(u"s");
    Xe_ObjectHolder h;
    h.Set(nullptr, nullptr, &script);
    // The cast picks the pointer overload, where null means the same as Clear. The script falls
    // from 2 back to 1.
    h.Set(static_cast<const Xe_ObjectHolder*>(nullptr));
    EXPECT_EQ(h.GetObjectW(), nullptr);
    EXPECT_EQ(script.GetRefCount(), 1);
}

// Changing the context or component later must not make Clear give back a
// reference that was never taken, or keep one that was.
TEST(ObjectHolder, FieldSettersKeepTheCountBalanced) {
    TestObject form(u"f");
    TestObject script(u"s");
    {
        Xe_ObjectHolder h;
        h.Set(nullptr, nullptr, &script); // owns
        // Ownership is settled when Set runs and remembered. If it were worked out again from the
        // changed fields, the reference taken above would not be given back and the script would
        // end at 2.
        h.SetContext(&script);            // the rule would now say "not owned"
        h.SetComponent(&script);
    }
    EXPECT_EQ(script.GetRefCount(), 1);
    {
        Xe_ObjectHolder h;
        h.Set(&form, nullptr, &form); // a container as its own context: not owned
        // The opposite case: with the context gone the form would look owned, and a release would
        // take it from 1 to 0 and destroy it.
        h.SetContext(nullptr);
    }
    EXPECT_EQ(form.GetRefCount(), 1);
    EXPECT_EQ(form.destroyed, 0);
}

TEST(ObjectHolder, ComponentFallsBackToContext) {
    TestObject form(u"f");
    TestObject button(u"b");
    Xe_ObjectHolder h;
    h.SetContext(&form);
    EXPECT_EQ(h.GetComponent(), &form);
    h.SetComponent(&button);
    EXPECT_EQ(h.GetComponent(), &button);
}

// Comparison uses the object, else the component, else the context. The first three holders reach
// the same button by these three ways and so are equal, although their other fields differ. An
// empty holder equals a null one.
TEST(ObjectHolder, CompareByWhatEachStandsFor) {
    TestObject form(u"f");
    TestObject button(u"b");
    TestObject other(u"o");
    Xe_ObjectHolder withObject, withoutObject, contextOnly, empty1, empty2, different;
    withObject.Set(&form, &button, &button);
    withoutObject.SetComponent(&button);
    contextOnly.SetContext(&button);
    different.Set(&form, &other, nullptr);
    EXPECT_EQ(withObject.Compare(&withoutObject), 0);
    EXPECT_EQ(withoutObject.Compare(&contextOnly), 0);
    EXPECT_EQ(withObject.Compare(&different), 1);
    EXPECT_EQ(empty1.Compare(&empty2), 0);
    EXPECT_EQ(empty1.Compare(nullptr), 0);
    EXPECT_EQ(withObject.Compare(nullptr), 1);
}

TEST(ObjectHolder, ValidWhileItsContainerLivesAndAcceptsTheComponent) {
    Xe_ObjectHolder empty;
    EXPECT_EQ(empty.IsValid(), 1);

    // The conditions are added one at a time: registration alone is not enough, and the form must
    // also list the button as its component.
    auto* form = new TestObject(u"f");
    TestObject button(u"b", form);
    Xe_ObjectHolder contextOnly;
    contextOnly.SetContext(form);
    EXPECT_EQ(contextOnly.IsValid(), 1); // neither component nor object

    Xe_ObjectHolder h;
    h.Set(form, &button, nullptr);
    EXPECT_EQ(h.IsValid(), 0); // not a registered container
    form->SetAsContainer();
    EXPECT_EQ(h.IsValid(), 0); // does not accept the button
    form->components.insert(&button);
    EXPECT_EQ(h.IsValid(), 1);

    // The form as its own object is valid although it is not in its component set; registration is
    // enough.
    Xe_ObjectHolder self;
    self.Set(form, nullptr, form);
    EXPECT_EQ(self.IsValid(), 1);

    Xe_Object::UnRegisterContainer(form);
    EXPECT_EQ(h.IsValid(), 0);
    EXPECT_EQ(self.IsValid(), 0);
    // Registering the same living form again makes the old holder valid again, since the object
    // and its serial have not changed.
    form->SetAsContainer();
    EXPECT_EQ(h.IsValid(), 1);
    delete form;
    EXPECT_EQ(h.IsValid(), 0);
    EXPECT_EQ(self.IsValid(), 0);
}

// A closed form whose memory goes to a new form: holders of the old one stay
// invalid, holders of the new one are valid.
TEST(ObjectHolder, NewContainerAtAFreedAddressIsNotTheOldOne) {
    alignas(TestObject) unsigned char memory[sizeof(TestObject)];
    TestObject script(u"s");
    auto* oldForm = new (memory) TestObject(u"old");
    oldForm->SetAsContainer();
    Xe_ObjectHolder stale;
    stale.Set(oldForm, nullptr, &script);
    // The copy is made while the form is alive and must go stale with it, so it cannot rely on the
    // address alone either.
    Xe_ObjectHolder copy(stale);
    EXPECT_EQ(stale.IsValid(), 1);
    oldForm->~TestObject();

    auto* newForm = new (memory) TestObject(u"new");
    newForm->SetAsContainer();
    // Without equal addresses the checks below would prove nothing. The registry does accept this
    // address again, so only the remembered identity of the old form keeps the stale holders
    // invalid.
    ASSERT_EQ(static_cast<Xe_Object*>(newForm), stale.GetContext());
    EXPECT_EQ(Xe_Object::IsValid(newForm), 1);
    EXPECT_EQ(stale.IsValid(), 0);
    EXPECT_EQ(copy.IsValid(), 0);
    Xe_ObjectHolder fresh;
    fresh.Set(newForm, nullptr, &script);
    EXPECT_EQ(fresh.IsValid(), 1);
    newForm->~TestObject();
}

TEST(ObjectHolder, ForwardsToTheObjectOrAnswersEmpty) {
    // With nothing held, calls that return a result code give -1, lookups give null or an empty
    // text, and the item count is 0.
    Xe_ObjectHolder empty;
    Xe_Variant v;
    EXPECT_EQ(empty.GetContainer(), nullptr);
    EXPECT_EQ(empty.GetObjType(), -1);
    EXPECT_EQ(empty.GetInnerObject(), nullptr);
    EXPECT_TRUE(empty.GetID().IsEmpty());
    EXPECT_EQ(empty.GetProperty(u"Value", nullptr, v), -1);
    EXPECT_EQ(empty.SetProperty(u"Value", nullptr, v), -1);
    EXPECT_EQ(empty.CallMethod(u"Run", nullptr, v), -1);
    EXPECT_EQ(empty.GetItemCount(), 0);
    EXPECT_EQ(empty.GetItem(0, v), -1);
    EXPECT_EQ(empty.GetItem(Xe_WString(u"k"), v), -1);
    EXPECT_EQ(empty.GetDefaultProp(), nullptr);

    TestObject form(u"f");
    form.SetAsContainer();
    TestObject script(u"s", &form);
    script.defaultProp = u"Value";
    script.value = (LONG)7;
    Xe_ObjectHolder h;
    // No context is given, so the container comes from the script's own parent chain, where the
    // form is registered.
    h.Set(nullptr, nullptr, &script);
    EXPECT_EQ(h.GetContainer(), &form);
    EXPECT_EQ(h.GetObjType(), 0);
    EXPECT_EQ(Text(h.GetID()), u"s");
    EXPECT_EQ(h.GetProperty(u"Value", nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 7);
    EXPECT_EQ(h.CallMethod(u"Run", nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 42);
    EXPECT_EQ(h.GetItemCount(), 3);
    EXPECT_EQ(h.GetItem(2, v), 0);
    EXPECT_EQ(v.ToInteger(), 2);
    EXPECT_EQ(std::u16string(h.GetDefaultProp()), u"Value");
}
