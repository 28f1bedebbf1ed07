// Form variables by kind and the bindings of component properties to them.
#include <gtest/gtest.h>

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "form_fixtures.h"

namespace {

// Opens the container's own local list and group list pointer to the tests, so that they can count
// what was stored and put a group list in place by hand.
struct GroupForm : TestForm {
    using TestForm::TestForm;
    using Xe_Container::m_localVars;
    using Xe_Container::m_pGroupVars;
};

// A variable that was not found reads as "(none)", so a failed lookup shows up as a text mismatch
// and no null pointer is followed.
std::string Value(Xe_Variable* variable) {
    return variable ? Text(variable->GetVar().ToString()) : "(none)";
}

// One document covers the ways a declaration can go. a has no Type and b says local, so both land
// in the form's own list, which makes the count 2. g goes to the platform global, and x, with an
// unknown type, is dropped. The call still returns 0, so a skipped declaration is not an error.
TEST(FormVariables, DocumentDeclarationsByType) {
    Xe_PlatformGlobal global;
    GroupForm form{u"f"};
    form.SetPlatformGlobal(&global);
    Xe_XmlDOM doc;
    ASSERT_NE(0, doc.LoadXML(Xe_WString(
                     u"<Variables><Var Id='a' Value='1'/><VAR Id='b' Type='local' Value='2'/>"
                     u"<Var Id='g' Type='Global' Value='3'/><Var Id='u' Type='AGlob' Value='4'/>"
                     u"<Var Id='x' Type='Other' Value='5'/><Other Id='y'/></Variables>")));
    EXPECT_EQ(0, form.MakeVariable(doc.GetItem(0)->GetChildList()));
    EXPECT_EQ(2, form.m_localVars.Count());
    // Kind 1 reaches the platform global's variables, which is why the form needed its global set
    // before MakeVariable ran.
    EXPECT_EQ("3", Value(form.GetVariable(Xe_WString(u"g"), 1)));
    // Without an URL group the AGlob variable goes nowhere.
    EXPECT_EQ("(none)", Value(form.GetVariable(Xe_WString(u"u"), 0)));
    EXPECT_EQ("(none)", Value(form.GetVariable(Xe_WString(u"x"), 1)));
}

// Kind 2 is the group list alone, while kind 1 looks in the group first and then in the global
// list. The name n is stored in both with different values, so the value that comes back tells
// which list answered.
TEST(FormVariables, KindsSearchTheirListsInOrder) {
    Xe_PlatformGlobal global;
    GroupForm form{u"f"};
    form.SetPlatformGlobal(&global);
    Xe_VariableList group;
    // With no group list attached, kind 2 has nowhere to store the variable and gives -1, the same
    // answer as the unknown kind 7.
    EXPECT_EQ(-1, form.AddVariable(Xe_WString(u"n"), Xe_Variant(1), 2));
    EXPECT_EQ(-1, form.AddVariable(Xe_WString(u"n"), Xe_Variant(1), 7));
    form.m_pGroupVars = &group;
    form.AddVariableStr(Xe_WString(u"n"), Xe_WString(u"group"), 2);
    form.AddVariableStr(Xe_WString(u"n"), Xe_WString(u"global"), 1);
    form.AddVariableStr(Xe_WString(u"onlyGlobal"), Xe_WString(u"g"), 1);
    // The upper case N finds n, and the group's value hides the global one of the same name.
    EXPECT_EQ("group", Value(form.GetVariable(Xe_WString(u"N"), 1)));
    // Kind 2 does not fall back to the global list, though kind 1 finds the same name there.
    EXPECT_EQ("(none)", Value(form.GetVariable(Xe_WString(u"onlyGlobal"), 2)));
    EXPECT_EQ("g", Value(form.GetVariable(Xe_WString(u"onlyGlobal"), 1)));
    EXPECT_EQ("(none)", Value(form.GetVariable(Xe_WString(u"n"), 4)));
    // The list is declared after the form and so is destroyed before it. Clearing the pointer
    // keeps the form's destructor from running with the address of a dead list.
    form.m_pGroupVars = nullptr;
}

TEST(FormVariables, LocalTextOverwritesAndSubFormSetsTheApplicationsVariable) {
    Xe_PlatformGlobal global;
    TestForm main{u"main", 0};
    TestForm sub{u"sub"};
    for (TestForm* f : {&main, &sub}) f->SetPlatformGlobal(&global);
    main.RegisterChildContainer(&sub);

    sub.AddCtxVar(Xe_WString(u"a"), Xe_Variant(1));
    // The text is split into name=value pairs, and quotes keep the blank inside a value. The
    // existing a changes from 1 to 2, and b, not declared before, is added.
    sub.SetVariableStr(Xe_WString(u"a=2 b='x y'"), 3);
    EXPECT_EQ("2", Value(sub.GetVariable(Xe_WString(u"a"), 3)));
    EXPECT_EQ("x y", Value(sub.GetVariable(Xe_WString(u"b"), 3)));
    main.AddCtxVar(Xe_WString(u"m"), Xe_Variant(5));
    // The sub-form has no m of its own, so the lookup climbs to the parent it was registered with.
    EXPECT_EQ("5", Value(sub.GetVariable(Xe_WString(u"m"), 3)));

    global.GetGlobalVarList()->AddStr(Xe_WString(u"app"), Xe_WString(u"old"));
    Xe_Variable change(Xe_WString(u"APP"), Xe_Variant(Xe_WString(u"new")));
    // The return value tells whether a variable of that name was found: 1 for APP, which matches
    // app without regard to case, and 0 for nobody.
    EXPECT_EQ(1, sub.SetVariable(change));
    EXPECT_EQ("new", Value(global.GetGlobalVarList()->GetSafeItem(u"app")));
    Xe_Variable unknown(Xe_WString(u"nobody"), Xe_Variant(1));
    EXPECT_EQ(0, sub.SetVariable(unknown));
}

TEST(VariableBinds, ChangesReachBoundPropertiesButNotTheSource) {
    TestForm form{u"f"};
    std::vector<std::string> log;
    auto* a = new WrittenComponent(&log);
    auto* b = new WrittenComponent(&log);
    form.Hold(a, u"a");
    form.Hold(b, u"b");
    form.AddCtxVar(Xe_WString(u"v"), Xe_Variant(Xe_WString(u"start")));
    Xe_Variant value;
    // Binding hands back the variable's current value through the last argument, which may be
    // null. It does not write the property itself: the log checked after the first change holds
    // only that change.
    EXPECT_EQ(0, form.AddVariableBind(Xe_WString(u"v"), a, Xe_WString(u"text"), &value));
    EXPECT_EQ("start", Text(value.ToString()));
    EXPECT_EQ(0, form.AddVariableBind(Xe_WString(u"V"), b, Xe_WString(u"value"), nullptr));
    EXPECT_EQ(-1, form.AddVariableBind(Xe_WString(u"unknown"), a, Xe_WString(u"text"), nullptr));

    form.SetCtxVar(Xe_WString(u"v"), Xe_Variant(Xe_WString(u"one")), 0);
    EXPECT_EQ((std::vector<std::string>{"a.text=one", "b.value=one"}), log);
    log.clear();
    // The component named as the source of the change is passed over, so a property that caused a
    // change is not written back to.
    form.InternalSetCtxVar(Xe_WString(u"v"), Xe_Variant(Xe_WString(u"two")), 0, a);
    EXPECT_EQ((std::vector<std::string>{"b.value=two"}), log);
}

// Equal bindings are not merged: two records mean two writes for one change, and each delete takes
// away one record, so the writes go from 2 to 1 and a third valid delete would find nothing.
TEST(VariableBinds, TwiceBoundAndDeletedByComponentAndProperty) {
    TestForm form{u"f"};
    std::vector<std::string> log;
    auto* a = new WrittenComponent(&log);
    form.Hold(a, u"a");
    form.AddCtxVar(Xe_WString(u"v"), Xe_Variant(0));
    form.AddVariableBind(Xe_WString(u"v"), a, Xe_WString(u"text"), nullptr);
    form.AddVariableBind(Xe_WString(u"v"), a, Xe_WString(u"text"), nullptr);
    form.SetCtxVar(Xe_WString(u"v"), Xe_Variant(1), 0);
    EXPECT_EQ(2u, log.size());
    // Another variable name, same component and property: still that binding.
    EXPECT_EQ(0, form.DeleteVariableBind(Xe_WString(u"other"), a, Xe_WString(u"TEXT")));
    log.clear();
    form.SetCtxVar(Xe_WString(u"v"), Xe_Variant(2), 0);
    EXPECT_EQ(1u, log.size());
    // A name without text is refused although one binding is still there, as the successful delete
    // after it shows.
    EXPECT_EQ(-1, form.DeleteVariableBind(Xe_WString(), a, Xe_WString(u"text")));
    EXPECT_EQ(0, form.DeleteVariableBind(Xe_WString(u"v"), a, Xe_WString(u"text")));
    EXPECT_EQ(-1, form.DeleteVariableBind(Xe_WString(u"v"), a, Xe_WString(u"text")));
}

// The record without a component is bound first on purpose. The write to a, which comes after it,
// proves that the loop goes on past the error, while the error code is still returned and reported
// once.
TEST(VariableBinds, RecordWithoutComponentIsReportedAndTheRestStillWritten) {
    TestForm form{u"f"};
    std::vector<std::string> log;
    auto* a = new WrittenComponent(&log);
    form.Hold(a, u"a");
    form.AddCtxVar(Xe_WString(u"v"), Xe_Variant(0));
    form.AddVariableBind(Xe_WString(u"v"), nullptr, Xe_WString(u"text"), nullptr);
    form.AddVariableBind(Xe_WString(u"v"), a, Xe_WString(u"text"), nullptr);
    EXPECT_EQ((LONG)0x83b03005,
              form.ChangeVariableBind(Xe_WString(u"v"), Xe_Variant(0), Xe_Variant(9), nullptr));
    EXPECT_EQ((std::vector<std::string>{"a.text=9"}), log);
    EXPECT_EQ(1, form.Reported((int)0x83b03005));
}

// A sub-form's component bound to a variable of its parent: destroying the component
// must take the binding along, or the next change writes into freed memory.
TEST(VariableBinds, DestroyedComponentIsNotWrittenAgain) {
    TestForm main{u"main", 0};
    TestForm sub{u"sub"};
    main.RegisterChildContainer(&sub);
    std::vector<std::string> log;
    auto* edit = new WrittenComponent(&log);
    sub.Hold(edit, u"edit");
    main.AddCtxVar(Xe_WString(u"v"), Xe_Variant(0));
    // The variable lives in the parent while the component belongs to the sub-form, so destroying
    // the component has to clean up a binding made across two containers.
    EXPECT_EQ(0, sub.AddVariableBind(Xe_WString(u"v"), edit, Xe_WString(u"text"), nullptr));
    EXPECT_EQ(0, sub.DestroyComponent(Xe_WString(u"edit")));
    EXPECT_EQ(0, sub.IsHaveChild());
    EXPECT_EQ(0, main.SetCtxVar(Xe_WString(u"v"), Xe_Variant(1), 0));
    EXPECT_TRUE(log.empty());

    auto* again = new WrittenComponent(&log);
    sub.Hold(again, u"again");
    sub.AddVariableBind(Xe_WString(u"v"), again, Xe_WString(u"text"), nullptr);
    // Destroying all components at once must drop the bindings just as destroying one by id does.
    sub.DestroyComponentAll();
    main.SetCtxVar(Xe_WString(u"v"), Xe_Variant(2), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ((LONG)0x83b01022, sub.DestroyComponent(Xe_WString(u"gone")));
}

} // namespace

namespace {

// Opens the right and bottom extent that the form keeps for its components.
struct ExtentForm : TestForm {
    using TestForm::TestForm;
    using Xe_Container::m_nCompBottom;
    using Xe_Container::m_nCompRight;
};

TEST(FormComponents, LookupsDestructionAndExtent) {
    ExtentForm form{u"f"};
    EXPECT_EQ(0, form.IsHaveChild());
    Xe_ComponentWrapper* wrapper = form.Hold(new WrittenComponent, u"ok");
    EXPECT_EQ(1, form.IsHaveChild());
    EXPECT_EQ(wrapper, form.FindComponent(Xe_WString(u"OK")));
    // A null window handle matches no component, even while the form holds one. The index lookup
    // answers with an error code, not with -1.
    EXPECT_EQ(nullptr, form.FindComponent((HWND) nullptr, 1));
    EXPECT_EQ((int)0x83b01010, form.FindCompIdx((HWND) nullptr));
    // The default component is forgotten with it.
    form.m_pDefaultComponent = wrapper;
    EXPECT_EQ(0, form.DestroyComponent(Xe_WString(u"ok")));
    EXPECT_EQ(nullptr, form.m_pDefaultComponent);
    EXPECT_EQ(nullptr, form.FindComponent(Xe_WString(u"ok")));

    // The extent is position plus size: 10 + 30 gives 40 on the right and 20 + 40 gives 60 at the
    // bottom. The second rectangle ends at 5 and 5 and must not shrink it. Neither id belongs to a
    // component held here, so the extent follows the rectangles alone.
    form.MoveComponent(Xe_WString(u"x"), 10, 20, 30, 40);
    form.MoveComponent(Xe_WString(u"y"), 0, 0, 5, 5);
    EXPECT_EQ(40, form.m_nCompRight);
    EXPECT_EQ(60, form.m_nCompBottom);
}

} // namespace
