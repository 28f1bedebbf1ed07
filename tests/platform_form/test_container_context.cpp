// The container as a context: environment, window form, names resolved along the chain
// of forms, expressions, host events and sessions.
#include <memory>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_DomainElement.h"
#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "form_fixtures.h"

namespace {

// A main form holding a div holding a div, under a platform global.
struct Chain {
    // Declared first so that it is destroyed last: members go in reverse order, inner, outer,
    // main, then the global, and no container dies before the ones registered under it.
    Xe_PlatformGlobal global;
    // Passes 0 for embedded, while the two divs take the default of 1. The tests below expect this
    // form as the window context of the whole chain.
    TestForm main{u"main", 0};
    TestForm outer{u"outer"};
    TestForm inner{u"inner"};
    Chain() {
        // Registration links each container to its parent; the platform global is given to each
        // form directly, before the links are made from the top down.
        for (TestForm* f : {&main, &outer, &inner}) f->SetPlatformGlobal(&global);
        global.RegisterChildContainer(&main);
        main.RegisterChildContainer(&outer);
        outer.RegisterChildContainer(&inner);
    }
};

// Environment names ignore case. With a null property list the path argument is dropped and Path
// becomes "./"; with a list, even one holding just URL, the argument "/p" is kept. Version reads
// 1000 in both cases.
TEST(ContainerEnv, InitWithoutPropertiesAndFirstValueWins) {
    TestForm form;
    EXPECT_EQ(0, form.InitContainer(Xe_WString(u"/ignored"), nullptr));
    EXPECT_EQ("", Text(form.GetEnv(Xe_WString(u"URL"))));
    EXPECT_EQ("1000", Text(form.GetEnv(Xe_WString(u"version"))));
    EXPECT_EQ("./", Text(form.GetEnv(Xe_WString(u"Path"))));

    Xe_NamedStrList props;
    props.AddStr(Xe_WString(u"URL"), Xe_WString(u"http://h/f.xml"), 0);
    TestForm other;
    other.InitContainer(Xe_WString(u"/p"), &props);
    EXPECT_EQ("http://h/f.xml", Text(other.GetEnv(Xe_WString(u"URL"))));
    EXPECT_EQ("1000", Text(other.GetEnv(Xe_WString(u"Version"))));
    EXPECT_EQ("/p", Text(other.GetEnv(Xe_WString(u"Path"))));

    form.SetEnv(Xe_WString(u"Key"), Xe_WString(u"first"));
    // KEY and Key are the same name, and SetEnv does not replace a value that is already there, so
    // the read below still gives "first".
    form.SetEnv(Xe_WString(u"KEY"), Xe_WString(u"second"));
    EXPECT_EQ("first", Text(form.GetEnv(Xe_WString(u"key"))));
}

TEST(ContainerEnv, SubFormReadsAndAddsThroughItsWindowForm) {
    Chain c;
    // SetEnv stores in the form it is called on, but GetEnv of a sub-form reads from its window
    // form. The value put into inner therefore can't be read back through inner, whereas AddEnv
    // writes to main and both forms see it.
    c.inner.SetEnv(Xe_WString(u"Own"), Xe_WString(u"x"));
    EXPECT_EQ("", Text(c.inner.GetEnv(Xe_WString(u"Own"))));
    c.inner.AddEnv(Xe_WString(u"Shared"), Xe_WString(u"y"));
    EXPECT_EQ("y", Text(c.main.GetEnv(Xe_WString(u"Shared"))));
    EXPECT_EQ("y", Text(c.inner.GetEnv(Xe_WString(u"Shared"))));
}

TEST(ContainerChain, WindowAndTopContexts) {
    Chain c;
    EXPECT_EQ(&c.main, c.inner.GetWindowContext());
    EXPECT_EQ(&c.main, c.main.GetWindowContext());
    EXPECT_EQ(static_cast<Xe_ExprObject*>(&c.global), c.inner.GetTopContext());
    // Embedded, but registered under no container: the search for a window form ends at the form
    // itself instead of answering null.
    TestForm alone{u"alone"};
    EXPECT_EQ(&alone, alone.GetWindowContext());

    c.inner.EnableActivateEvent(0);
    c.outer.UnRegisterChildContainer(&c.inner);
    // Unregistering a container that has already been removed is harmless and answers 0. The chain
    // is then torn down with inner no longer in outer's list.
    EXPECT_EQ(0, c.outer.UnRegisterChildContainer(&c.inner));
}

// A dialog set under its opener's form, as a host links them: whichever goes first,
// the other keeps no pointer to it.
TEST(ContainerChain, AFormSetUnderAnotherForgetsItWhenEitherGoes) {
    // Ties the two forms in both directions: the dialog points at its opener as parent context and
    // as owner, and the opener's window list points back at the dialog. Each block below destroys
    // one side and checks the pointers left in the other.
    auto link = [](TestForm& dialog, TestForm& opener) {
        dialog.SetParentCtx(&opener);
        dialog.SetOwnerContainer(&opener);
        opener.GetWindowList().Add(&dialog);
    };
    {
        // Held by a unique_ptr so that the opener can be destroyed while the dialog is still in
        // scope.
        auto opener = std::make_unique<TestForm>(u"opener", 0);
        TestForm dialog{u"dialog", 0};
        link(dialog, *opener);
        EXPECT_EQ(static_cast<Xe_ExprObject*>(opener.get()), dialog.GetTopContext());
        opener.reset();
        EXPECT_EQ(nullptr, dialog.GetParentCtx());
        EXPECT_EQ(nullptr, dialog.GetOwnerContainer());
        // With its parent gone the dialog is the end of its own chain, so it is its own top
        // context.
        EXPECT_EQ(static_cast<Xe_ExprObject*>(&dialog), dialog.GetTopContext());
    }
    {
        TestForm opener{u"opener", 0};
        auto dialog = std::make_unique<TestForm>(u"dialog", 0);
        link(*dialog, opener);
        dialog.reset();
        EXPECT_EQ(0, opener.GetWindowList().Count());
    }
    {
        // Set under another form, it is no longer the first one's to forget.
        auto first = std::make_unique<TestForm>(u"first", 0);
        TestForm second{u"second", 0};
        TestForm dialog{u"dialog", 0};
        dialog.SetParentCtx(first.get());
        // The second call has to take the dialog off the first form's books. If it stayed there,
        // destroying the first form would clear a parent pointer that by now belongs to the
        // second.
        dialog.SetParentCtx(&second);
        first.reset();
        EXPECT_EQ(static_cast<Xe_ExprObject*>(&second), dialog.GetParentCtx());
    }
}

TEST(ContainerNames, ComponentThatIsAlsoAVariable) {
    TestForm form{u"f"};
    std::vector<std::string> log;
    form.Hold(new WrittenComponent(&log), u"name");
    form.AddCtxVar(Xe_WString(u"NAME"), Xe_Variant(Xe_WString(u"old")));

    Xe_ExprObjInfo info;
    // The type answer is 48, a component, although a variable of that name exists too. Reading and
    // writing still go to the variable, and the empty log at the end shows that the component's
    // SetProperty was not called.
    EXPECT_EQ(48, form.GetVarType(Xe_WString(u"name"), info));
    EXPECT_EQ(0, form.SetCtxVar(Xe_WString(u"name"), Xe_Variant(Xe_WString(u"new")), 0));
    Xe_Variant value;
    EXPECT_EQ(0, form.GetCtxVar(Xe_WString(u"name"), nullptr, &value));
    EXPECT_EQ("new", Text(value.ToString()));
    EXPECT_TRUE(log.empty());
}

TEST(ContainerNames, AssigningToAComponentSetsItsDefaultProperty) {
    Chain c;
    std::vector<std::string> log;
    c.outer.Hold(new WrittenComponent(&log), u"edit");
    // Found from the div inside, through the enclosing form.
    EXPECT_EQ(0, c.inner.SetCtxVar(Xe_WString(u"Edit"), Xe_Variant(Xe_WString(u"abc")), 0));
    ASSERT_EQ(1u, log.size());
    // The log line starts with the component's own id, "edit", not with the spelling "Edit" used
    // in the assignment. The property written when none is named is "text".
    EXPECT_EQ("edit.text=abc", log[0]);
    Xe_ExprObjInfo info;
    EXPECT_EQ(48, c.inner.GetVarType(Xe_WString(u"edit"), info));
    EXPECT_NE(nullptr, c.inner.GetComponent(Xe_WString(u"EDIT")));
    // An internal change made by the component itself is not written back into it.
    auto* edit = static_cast<Xe_Component*>(c.inner.GetComponent(Xe_WString(u"edit")));
    // The last argument names the component the change comes from. The call succeeds, but the log
    // keeps its single line because that component is skipped; otherwise a change it announces
    // would come straight back to it.
    EXPECT_EQ(0, c.inner.InternalSetCtxVar(Xe_WString(u"edit"), Xe_Variant(1), 0, edit));
    EXPECT_EQ(1u, log.size());
}

// One name object asked from the innermost div again and again while the forms up the
// chain gain a component, a dataset and a variable of that name: each answer follows
// what the chain holds at that moment, the dataset of any form first, then the
// components, then the div's own variables before those further up.
TEST(ContainerNames, AnswersFollowTheChainAsItChanges) {
    Chain c;
    std::vector<std::string> log;
    const Xe_WString name(u"Thing");
    Xe_ExprObjInfo info;
    Xe_Variant value;
    // The answers of GetVarType used here are 1000 for a name nobody holds, 16 for a variable, 32
    // for a dataset and 48 for a component.
    EXPECT_EQ(1000, c.inner.GetVarType(name, info));
    c.global.AddCtxVar(Xe_WString(u"THING"), Xe_Variant(Xe_WString(u"app")));
    EXPECT_EQ(16, c.inner.GetVarType(name, info));
    EXPECT_EQ(0, c.inner.GetCtxVar(name, nullptr, &value));
    EXPECT_EQ("app", Text(value.ToString()));
    // The application's variable is still there, but outer is nearer to inner, so its value hides
    // "app".
    c.outer.AddCtxVar(Xe_WString(u"thing"), Xe_Variant(Xe_WString(u"outer")));
    EXPECT_EQ(0, c.inner.GetCtxVar(name, nullptr, &value));
    EXPECT_EQ("outer", Text(value.ToString()));
    // Held by main, further up than outer's variable, and still it wins: components along the
    // whole chain are tried before variables.
    c.main.Hold(new WrittenComponent(&log), u"thing");
    EXPECT_EQ(48, c.inner.GetVarType(name, info));
    EXPECT_EQ(48, c.outer.GetVarType(name, info));
    c.main.AddDataset(Xe_WString(u"THING"), nullptr, nullptr);
    EXPECT_EQ(32, c.inner.GetVarType(name, info));
    EXPECT_EQ(32, c.outer.GetVarType(name, info));
    // A name no form holds, asked between, leaves nothing behind for the next one.
    EXPECT_EQ(1000, c.inner.GetVarType(Xe_WString(u"other"), info));
    // Here the name is a new string object for each call, unlike the shared one above, so a miss
    // remembered by text would show as well.
    c.global.AddDataset(Xe_WString(u"other"), nullptr, nullptr);
    EXPECT_EQ(32, c.inner.GetVarType(Xe_WString(u"other"), info));
}

TEST(ContainerNames, KeywordsAndUnknownNames) {
    Chain c;
    EXPECT_EQ(&c.global, c.inner.GetComponent(Xe_WString(u"global")));
    EXPECT_EQ(&c.global, c.inner.GetComponent(Xe_WString(u"SHARED")));
    EXPECT_EQ(&c.main, c.inner.GetComponent(Xe_WString(u"Window")));
    EXPECT_EQ(&c.outer, c.inner.GetComponent(Xe_WString(u"parent")));
    EXPECT_EQ(&c.inner, c.inner.GetComponent(Xe_WString(u"THIS")));
    EXPECT_EQ(&c.inner, c.inner.GetComponent(Xe_WString(u"inner")));
    EXPECT_EQ(nullptr, c.inner.GetComponent(Xe_WString(u"nothing")));
    Xe_ExprObjInfo info;
    // A container found under its own id answers 49, where an ordinary component answers 48.
    EXPECT_EQ(49, c.inner.GetVarType(Xe_WString(u"inner"), info));
    EXPECT_EQ(1000, c.inner.GetVarType(Xe_WString(u"nothing"), info));
    Xe_Variant value;
    // The chain ends at the application, whose answer for an unknown name comes back.
    EXPECT_EQ((LONG)0x83b03120, c.inner.GetCtxVar(Xe_WString(u"nothing"), nullptr, &value));
    // Writing to an unknown name answers 1000, the same number GetVarType gives for it, and not
    // the error code that reading returns.
    EXPECT_EQ(1000, c.inner.SetCtxVar(Xe_WString(u"nothing"), value, 0));
    EXPECT_EQ(1, c.inner.IsValidComponent(&c.inner));
    EXPECT_EQ(0, c.inner.IsValidComponent(nullptr));
}

TEST(ContainerNames, ApplicationScriptNamesResolveFromADivInADiv) {
    Chain c;
    c.global.AddCtxVar(Xe_WString(u"appOnly"), Xe_Variant(7));
    Xe_ExprObjInfo info;
    EXPECT_EQ(16, c.inner.GetVarType(Xe_WString(u"appOnly"), info));
    Xe_Variant value;
    EXPECT_EQ(0, c.inner.GetCtxVar(Xe_WString(u"APPONLY"), nullptr, &value));
    EXPECT_EQ("7", Text(value.ToString()));
    EXPECT_EQ(0, c.inner.SetCtxVar(Xe_WString(u"appOnly"), Xe_Variant(8), 0));
    // Read from the application itself: the value 8 written through inner must land in the
    // existing variable, not in a new one on the div.
    c.global.GetCtxVar(Xe_WString(u"appOnly"), nullptr, &value);
    EXPECT_EQ("8", Text(value.ToString()));
}

TEST(ContainerNames, ComponentNamesAlongTheChainFollowDestructionAndVariables) {
    Chain c;
    std::vector<std::string> log;
    c.outer.Hold(new WrittenComponent(&log), u"btn");
    c.main.Hold(new WrittenComponent(&log), u"shown");
    c.outer.AddCtxVar(Xe_WString(u"shown"), Xe_Variant(1));
    Xe_ExprObjInfo info;
    EXPECT_EQ(48, c.inner.GetVarType(Xe_WString(u"BTN"), info));
    // The main form's component comes before the div's variable of the same name.
    EXPECT_EQ(48, c.inner.GetVarType(Xe_WString(u"shown"), info));
    // Destroying the component must also end anything the chain remembers of its name; inner,
    // which found it a moment ago, has to answer 1000 next.
    EXPECT_EQ(0, c.outer.DestroyComponent(Xe_WString(u"btn")));
    EXPECT_EQ(1000, c.inner.GetVarType(Xe_WString(u"btn"), info));
    // A name no component has is still found as a variable further up.
    c.main.AddCtxVar(Xe_WString(u"btn"), Xe_Variant(2));
    EXPECT_EQ(16, c.inner.GetVarType(Xe_WString(u"btn"), info));
    // The new component takes the name back from main's variable, and the different case of "Btn"
    // makes no difference.
    c.outer.Hold(new WrittenComponent(&log), u"Btn");
    EXPECT_EQ(48, c.inner.GetVarType(Xe_WString(u"btn"), info));
}

TEST(ContainerNames, ExpressionsOfASubFormRunInTheOutermostContainer) {
    Chain c;
    // The same name holds 1 in the div and 2 in the application, so the result tells where the
    // expression ran: "expr:v" gives 2 and "SCRIPT:v+1" gives 3. The prefix works in either case;
    // a prefix with nothing after it, like text without one, comes back unchanged.
    c.inner.AddCtxVar(Xe_WString(u"v"), Xe_Variant(1));
    c.global.AddCtxVar(Xe_WString(u"v"), Xe_Variant(2));
    EXPECT_EQ("2", Text(c.inner.GetPropValue(Xe_WString(u"expr:v"))));
    EXPECT_EQ("3", Text(c.inner.GetPropValue(Xe_WString(u"SCRIPT:v+1"))));
    EXPECT_EQ("expr:", Text(c.inner.GetPropValue(Xe_WString(u"expr:"))));
    EXPECT_EQ("plain", Text(c.inner.GetPropValue(Xe_WString(u"plain"))));
}

TEST(ContainerHost, EventsAndSessions) {
    TestForm form{u"f"};
    XE_SENDMSG message;
    // With no event handler set the call fails with this code. The literal is too large for a
    // signed int and so is unsigned; the cast makes both sides signed.
    EXPECT_EQ((LONG)0x83b03049, form.FireEvent(message));
    RecordingHost host;
    form.SetEventHandler(&host);
    form.FireEvent(message);
    ASSERT_EQ(1u, host.calls.size());
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // that leaves the rest of the recorded call open.
    EXPECT_EQ(0u, host.calls[0].rfind("OnCallEvent", 0));

    // The session number comes from the platform global; a form without one answers -9999.
    EXPECT_EQ(-9999, form.GetSession());
    Xe_PlatformGlobal global;
    form.SetPlatformGlobal(&global);
    EXPECT_EQ(global.m_nSessionNumber, form.GetSession());
}

TEST(ContainerHost, UnknownScriptFunctionAtTheTopIsReported) {
    TestForm form{u"f"};
    Xe_Variant result;
    EXPECT_EQ((LONG)0x83b03120, form.GetScriptFuncValue(Xe_WString(u"nope"), nullptr, result));
    // A form with no container above it is the top of its chain, so the failure is reported there
    // as well as returned, and exactly once.
    EXPECT_EQ(1, form.Reported((int)0x83b03120));
}

} // namespace

namespace {

TEST(ContainerScript, SyntaxErrorIsReportedAndTheParsedPartKept) {
    TestForm form{u"f"};
    EXPECT_EQ(0, form.SetScript(Xe_WString(u"var a = 1;\nfunction f() { return 2; }\n"),
                                Xe_WString(u"http://h/ok.js")));
    Xe_Variant result;
    EXPECT_EQ(0, form.GetScriptFuncValue(Xe_WString(u"f"), nullptr, result));
    EXPECT_EQ("2", Text(result.ToString()));

    TestForm broken{u"b"};
    EXPECT_EQ((LONG)0x83b03103,
              broken.SetScript(Xe_WString(u"var kept = 5;\nfunction g() { return 3; }\n"
                                          u"function h( { if ( }\n"),
                               Xe_WString(u"http://h/bad.js")));
    // The error is both returned and reported, once. What stands before the bad function stays
    // usable: "var kept = 5" has run and g can be called.
    EXPECT_EQ(1, broken.Reported((int)0x83b03103));
    Xe_Variant kept;
    EXPECT_EQ(0, broken.GetCtxVar(Xe_WString(u"kept"), nullptr, &kept));
    EXPECT_EQ("5", Text(kept.ToString()));
    // The variable still holds 2 from the first form's call, so reading 3 proves that this call
    // wrote its own result.
    EXPECT_EQ(0, broken.GetScriptFuncValue(Xe_WString(u"g"), nullptr, result));
    EXPECT_EQ("3", Text(result.ToString()));
}

} // namespace

namespace {

TEST(ContainerResources, LocaleAndByteSearch) {
    TestForm form{u"f"};
    EXPECT_NE(0u, form.GetCurrentLcid());
    EXPECT_EQ(1, form.IsRtlLang(0x0401)); // Arabic
    EXPECT_EQ(0, form.IsRtlLang(0x0409));
    Xe_PlatformGlobal global;
    form.SetPlatformGlobal(&global);
    EXPECT_EQ(form.GetCurrentLcid(), global.GetCurrentLcid());
    // Nothing is checked afterwards; the call merely has to accept null and return.
    form.DestroyBitmap(nullptr);

    struct Row {
        const char* text;
        const char* part;
        int want;
    };
    // Positions count bytes, not characters: the accented letter takes two bytes, so "llo" starts
    // at 3 and not at 2. A null text answers -1, a null part 0.
    const Row rows[] = {{"abcabc", "ca", 2},
                        {"abc", "x", -1},
                        {nullptr, "a", -1},
                        {"abc", nullptr, 0},
                        {"h\xc3\xa9llo", "llo", 3}};
    for (const Row& r : rows)
        EXPECT_EQ(r.want, xe_mbsposA(r.text, r.part)) << (r.part ? r.part : "null");
}

TEST(ContainerResources, SubFormsShareTheirParentsUrlGroup) {
    struct GroupForm : TestForm {
        using TestForm::TestForm;
        using Xe_Container::m_pGroupVars;
    };
    GroupForm main{u"main", 0};
    GroupForm sub{u"sub"};
    Xe_VariableList group;
    group.AddStr(Xe_WString(u"g"), Xe_WString(u"1"));
    main.m_pGroupVars = &group;
    // The group is set on main beforehand because registration is the moment the sub-form receives
    // it. Both then hold the same pointer, not a copy of the list.
    main.RegisterChildContainer(&sub);
    EXPECT_EQ(&group, sub.m_pGroupVars);
    Xe_Variant value;
    EXPECT_EQ(0, sub.GetCtxVar(Xe_WString(u"g"), nullptr, &value));
    EXPECT_EQ("1", Text(value.ToString()));
    GroupForm copy{u"copy"};
    // Takes over the other form's group without being registered under it. The overload below
    // takes a group name instead, and an unknown one leaves the form with no group.
    copy.InitAppGroup(&main);
    EXPECT_EQ(&group, copy.m_pGroupVars);
    main.InitAppGroup(Xe_WString(u"none"));
    EXPECT_EQ(nullptr, main.m_pGroupVars);
}

} // namespace

namespace {

TEST(ContainerResources, DomainElementsByDottedPath) {
    Chain c;
    Xe_XmlDOM doc;
    doc.LoadXML(Xe_WString(u"<domain><item id='A'><item id='b.c' limit='5'/></item></domain>"));
    ASSERT_EQ(1, c.global.m_domain.GetDomains().Load(doc));
    // The backslash keeps the second dot inside an id, so the path has two steps, "a" and "B.c",
    // matched without regard to case to A and b.c. Unescaped, as in "A.b.c", it has three steps
    // and finds nothing.
    const Xe_DomainElement* found = c.inner.GetDomainElement(Xe_WString(u"a.B\\.c"));
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(5, found->GetLimit());
    EXPECT_EQ(nullptr, c.inner.GetDomainElement(Xe_WString(u"A.b.c")));
    EXPECT_EQ(nullptr, c.inner.GetDomainElement(Xe_WString()));
    TestForm alone{u"alone"};
    // The domains are kept in the platform global, so a form without one answers null.
    EXPECT_EQ(nullptr, alone.GetDomainElement(Xe_WString(u"A")));
}

} // namespace
