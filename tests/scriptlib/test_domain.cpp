// The script view of the domain document: the root, domain objects made on
// demand, and their property, method and child-name rules.
#include <gtest/gtest.h>

#include <string>

#include "script_doubles.h"
#include "XeScriptLib/Xe_ExprDomain.h"
#include "XeClassLib/Xe_XmlDOM.h"

using namespace xetest;

namespace {

// The mixed spelling is on purpose for the tests below: DECIMAL in capitals is read as decimal,
// enable='false' reads back as 0, and one child has the id "count", which is also a property name.
const char16_t* kDocument =
    u"<domain>"
    u"<item id='name' text='Name' format='@@-@@' visible='1' enable='false' type='upper' "
    u"limit='20' DECIMAL='0'>"
    u"<item id='first' text='First'/>"
    u"<item id='count' text='Child count'/>"
    u"</item>"
    u"<item id='amount' text='Amount' type='number' DECIMAL='2'/>"
    u"</domain>";

class Domain : public ::testing::Test {
protected:
    // Declared before root, which takes its address; members are destroyed in reverse order, so
    // ctx outlives root.
    TestForm ctx{u"app"}; // the platform global stands as a container
    Xe_ExprDomain root{&ctx};

    // Each test gets a freshly loaded root. The 2 counts the top-level items and not the two
    // nested under name; doc is gone when the test body runs, so root may not depend on it.
    void SetUp() override {
        Xe_XmlDOM doc;
        ASSERT_NE(doc.LoadXML(Xe_WString(kDocument)), 0);
        ASSERT_EQ(root.LoadXMLData(u"http://host/app/domain.xml", doc), 2);
    }

    // The domain object a value holds; null when it holds none.
    static Xe_ExprDomainObject* Held(const Xe_Variant& v) {
        if (v.vt != XE_VAR_OBJECT) return nullptr;
        return dynamic_cast<Xe_ExprDomainObject*>(v.GetConstObject()->GetObjectW());
    }
    static std::string Id(const Xe_Variant& v) {
        Xe_ExprDomainObject* o = Held(v);
        return o ? Narrow(o->GetID()) : "<none>";
    }
    // A failed lookup is reported here and gives back a value without a domain object, so callers
    // check Held() before using it.
    Xe_Variant Child(Xe_ExprDomainObject& o, const WCHAR* name) {
        Xe_Variant v;
        EXPECT_EQ(o.GetProperty(Xe_WString(name), nullptr, v), 0);
        return v;
    }
    static Xe_VariantList Args(std::initializer_list<Xe_Variant> items) {
        Xe_VariantList list;
        for (const auto& i : items) list.Add(i);
        return list;
    }
};

} // namespace

TEST_F(Domain, RootAnswersItsOwnIdTextAndCount) {
    EXPECT_EQ(Narrow(root.GetID()), "domain");
    EXPECT_EQ(Narrow(root.GetLoadedID()), "http://host/app/domain.xml");
    Xe_WString text;
    EXPECT_EQ(root.ConvToString(text), 1);
    EXPECT_EQ(Narrow(text), "[domain]");
    EXPECT_EQ(Narrow(Xe_WString(root.GetDefaultProp())), "text");
    EXPECT_EQ(root.GetItemCount(), 2);

    // The 7 is a marker: for text and type the root reports success but leaves the result as it
    // was, which a fresh value would not show.
    Xe_Variant v((LONG)7);
    EXPECT_EQ(root.GetProperty(u"text", nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 7); // untouched
    EXPECT_EQ(root.GetProperty(u"TYPE", nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 7);
    EXPECT_EQ(root.GetProperty(u"id", nullptr, v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "domain");
    EXPECT_EQ(root.GetProperty(u"Count", nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 2);
    EXPECT_EQ(root.GetProperty(u"nothing", nullptr, v), -1);

    // The root accepts its properties and changes nothing.
    EXPECT_EQ(root.SetProperty(u"visible", nullptr, Xe_Variant((LONG)0)), 0);
    // The count is refused with -1 even on the root, which accepts a set of visible without
    // effect.
    EXPECT_EQ(root.SetProperty(u"count", nullptr, Xe_Variant((LONG)0)), -1);
    EXPECT_EQ(root.GetDomains().GetItem(u"name")->GetVisible(), 1);
}

TEST_F(Domain, PropertiesOfADomainAndChildrenFirst) {
    Xe_Variant name = Child(root, u"NAME");
    Xe_ExprDomainObject* d = Held(name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetParentCtx(), &ctx);
    // text and label read the same attribute. The numbers are compared as text, so enable='false'
    // shows up as "0".
    struct {
        const WCHAR* property;
        const char* text;
    } cases[] = {{u"id", "name"},    {u"text", "Name"},  {u"label", "Name"},   {u"format", "@@-@@"},
                 {u"visible", "1"},  {u"enable", "0"},   {u"limit", "20"},     {u"decimal", "0"},
                 {u"type", "upper"}};
    for (const auto& c : cases) {
        Xe_Variant v;
        EXPECT_EQ(d->GetProperty(Xe_WString(c.property), nullptr, v), 0);
        EXPECT_EQ(Narrow(v.ToString()), c.text) << Narrow(Xe_WString(c.property));
    }
    // A child named "count" hides the number of children.
    Xe_Variant count = Child(*d, u"count");
    EXPECT_EQ(Id(count), "count");
    Xe_WString text;
    EXPECT_EQ(Held(count)->ConvToString(text), 1);
    EXPECT_EQ(Narrow(text), "Child count");
    // amount has no children, so nothing hides the property here and count gives the number 0.
    Xe_Variant amount = Child(root, u"amount");
    Xe_Variant n;
    EXPECT_EQ(Held(amount)->GetProperty(u"count", nullptr, n), 0);
    EXPECT_EQ(n.ToInteger(), 0);
    EXPECT_EQ(Held(amount)->GetItemCount(), 0);
    Xe_Variant none;
    EXPECT_EQ(Held(amount)->GetItem(0, none), -1);
}

TEST_F(Domain, SettingProperties) {
    Xe_Variant name = Child(root, u"name");
    Xe_ExprDomainObject* d = Held(name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SetProperty(u"label", nullptr, Xe_Variant(u"Full name")), 0);
    // The number is kept as given and not reduced to 0 or 1.
    EXPECT_EQ(d->SetProperty(u"visible", nullptr, Xe_Variant((LONG)5)), 0);
    // The fraction is dropped, not rounded: 2.9 becomes 2.
    EXPECT_EQ(d->SetProperty(u"limit", nullptr, Xe_Variant(2.9)), 0);
    EXPECT_EQ(d->SetProperty(u"type", nullptr, Xe_Variant(u"LOWER")), 0);
    EXPECT_EQ(d->SetProperty(u"count", nullptr, Xe_Variant((LONG)1)), -1);
    EXPECT_EQ(d->SetProperty(u"colour", nullptr, Xe_Variant((LONG)1)), -1);
    // Read through the root's own list, so the changes made on the script object must have reached
    // the shared element and not a copy.
    const Xe_DomainElement* e = root.GetDomains().GetItem(u"name");
    EXPECT_EQ(Narrow(e->GetText()), "Full name");
    EXPECT_EQ(e->GetVisible(), 5);
    EXPECT_EQ(e->GetLimit(), 2);
    EXPECT_EQ(Narrow(Xe_WString(e->GetTypeStr())), "lower");
}

TEST_F(Domain, Methods) {
    Xe_Variant name = Child(root, u"name");
    Xe_ExprDomainObject* d = Held(name);
    ASSERT_NE(d, nullptr);
    // Method names match in any case. GetCount gives the 2 children of name, although the property
    // count finds the child of that id instead.
    struct {
        const WCHAR* method;
        const char* text;
    } gets[] = {{u"GetID", "name"},    {u"gettext", "Name"},  {u"GetLabel", "Name"},
                {u"GetFormat", "@@-@@"}, {u"GetVisible", "1"}, {u"GetEnable", "0"},
                {u"GetLimit", "20"},    {u"GetDecimal", "0"},  {u"GetType", "upper"},
                {u"GetCount", "2"}};
    for (const auto& c : gets) {
        Xe_Variant v;
        EXPECT_EQ(d->CallMethod(Xe_WString(c.method), nullptr, v), 0);
        EXPECT_EQ(Narrow(v.ToString()), c.text) << Narrow(Xe_WString(c.method));
    }
    // The argument is a string and is converted, so the decimal below becomes the number 7.
    Xe_VariantList one = Args({Xe_Variant(u"7")});
    Xe_Variant r;
    EXPECT_EQ(d->CallMethod(u"SetDecimal", &one, r), 0);
    EXPECT_EQ(root.GetDomains().GetItem(u"name")->GetDecimal(), 7);
    // A Set method without an argument fails, as do a setter for the count and an unknown method.
    EXPECT_EQ(d->CallMethod(u"SetFormat", nullptr, r), -1);
    EXPECT_EQ(d->CallMethod(u"SetCount", &one, r), -1);
    EXPECT_EQ(d->CallMethod(u"Refresh", nullptr, r), -1);

    Xe_VariantList first = Args({Xe_Variant(u"FIRST")});
    Xe_Variant child;
    EXPECT_EQ(d->CallMethod(u"GetChild", &first, child), 0);
    EXPECT_EQ(Id(child), "first");
    Xe_VariantList missing = Args({Xe_Variant(u"nope")});
    // Starts as 3 to show that the call empties it: an id that is not found is a success with a
    // null result, while a missing argument is an error.
    Xe_Variant emptied((LONG)3);
    EXPECT_EQ(d->CallMethod(u"GetChild", &missing, emptied), 0);
    EXPECT_EQ(emptied.vt, XE_VAR_NULL);
    EXPECT_EQ(d->CallMethod(u"GetChild", nullptr, emptied), -1);

    // On the root: Get methods leave the result, Set methods change nothing,
    // GetID, GetCount and GetChild work on its own list.
    Xe_Variant kept((LONG)9);
    EXPECT_EQ(root.CallMethod(u"GetText", nullptr, kept), 0);
    EXPECT_EQ(kept.ToInteger(), 9);
    EXPECT_EQ(root.CallMethod(u"SetText", &one, kept), 0);
    EXPECT_EQ(root.CallMethod(u"SetText", nullptr, kept), -1);
    EXPECT_EQ(root.CallMethod(u"GetID", nullptr, kept), 0);
    EXPECT_EQ(Narrow(kept.ToString()), "domain");
    EXPECT_EQ(root.CallMethod(u"GetCount", nullptr, kept), 0);
    EXPECT_EQ(kept.ToInteger(), 2);
    Xe_VariantList amount = Args({Xe_Variant(u"amount")});
    EXPECT_EQ(root.CallMethod(u"GetChild", &amount, kept), 0);
    EXPECT_EQ(Id(kept), "amount");
}

TEST_F(Domain, ItemsAppendCopyAndScriptAccess) {
    Xe_Variant v;
    // Index 1 is name although it comes first in the document, because amount sorts before it.
    EXPECT_EQ(root.GetItem(1, v), 0);
    EXPECT_EQ(Id(v), "name"); // the list keeps names in order
    EXPECT_EQ(root.GetItem(Xe_WString(u"Amount"), v), 0);
    EXPECT_EQ(Id(v), "amount");
    EXPECT_EQ(root.GetItem(2, v), -1);
    EXPECT_EQ(root.GetItem(Xe_WString(u"x"), v), -1);

    Xe_XmlDOM other;
    ASSERT_NE(other.LoadXML(Xe_WString(u"<domain><item id='z' text='Z'/></domain>")), 0);
    // The 2 is the unchanged number of items: the root is already loaded, so z is not added and
    // the loaded id stays.
    EXPECT_EQ(root.AppendXMLData(u"other", other), 2);
    EXPECT_EQ(root.GetDomains().FindTag(u"z"), -1);
    EXPECT_EQ(Narrow(root.GetLoadedID()), "http://host/app/domain.xml");

    Xe_ExprDomain copy(root);
    EXPECT_EQ(copy.GetItemCount(), 2);
    EXPECT_EQ(Narrow(copy.GetLoadedID()), "http://host/app/domain.xml");
    Xe_ExprDomain assigned(&ctx);
    assigned = root;
    // Assignment takes over the items, and the lookup below works on the assigned root itself.
    EXPECT_EQ(assigned.GetItemCount(), 2);
    EXPECT_EQ(Id(Child(assigned, u"amount")), "amount");

    // Scripts walk down by names; each step is a new object released with its value.
    Xe_Variant holder;
    // The value refers to the fixture's root, not to a copy, so the script expressions below reach
    // the items loaded in SetUp.
    holder.SetObject(&ctx, &ctx, &root);
    ctx.Set(u"Domain", holder);
    Xe_Variant out;
    // count resolves to the child with that id before the number of children, so .text gives its
    // text.
    ASSERT_EQ(Eval(&ctx, u"Domain.name.count.text", out), 0);
    EXPECT_EQ(Narrow(out.ToString()), "Child count");
    // The attribute DECIMAL='2' takes part as a number: 2 + 1 = 3.
    ASSERT_EQ(Eval(&ctx, u"Domain.amount.decimal + 1", out), 0);
    EXPECT_EQ(out.ToInteger(), 3);
    ASSERT_EQ(Eval(&ctx, u"Domain.name.GetChild(\"first\").GetText()", out), 0);
    EXPECT_EQ(Narrow(out.ToString()), "First");
    ctx.vars.clear(); // the variable holds the root, which goes first
}
