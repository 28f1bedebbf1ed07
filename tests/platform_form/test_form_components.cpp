// Components built from the form document and from the script's Create, through the
// registrations of a start document and the test component module: lists, indexes,
// the default component, sub-forms, module loading, warnings and the extent.
#include <gtest/gtest.h>
#include <xeport/registry.h>

#include <memory>

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_Registry.h"
#include "form_fixtures.h"
#include "xe_bin_dir.h"

namespace {

// The casts keep the bit patterns as int. The codes that begin with 0x8 come out negative and the
// 0x13b0 ones stay positive, so a check such as EXPECT_GT(0, ...) accepts the first kind only.
const int kDuplicate = (int)0x83b01016;
const int kNotRegistered = (int)0x83b01019;
const int kFormFailed = (int)0x83b03020;
const int kCreateFailed = (int)0x83b03022;
const int kUnknownTag = (int)0x13b04006;
const int kWarning = (int)0x13b04004;
const int kLoaded = (int)0x83b01015;
const int kNotFound = (int)0x83b01010;

// Each test gets its own global and form, but the module manager behind GetPlatformGlobalMng() is
// shared by the whole process. TearDown therefore has to unload the modules, or a later test would
// start with XeTestParts already present.
class FormBuild : public testing::Test {
protected:
    void SetUp() override {
        const std::u16string bin = XeBinDir();
        std::u16string start =
            u"<Start><Container>"
            u"<Component Id='Part' Name='TestPart' Module='XeTestParts' Path='BIN'/>"
            u"<Component Id='Sub' Name='TestSub' Module='XeTestParts' Path='BIN'/>"
            u"<Component Id='PopupDiv' Name='TestSub' Module='XeTestParts' Path='BIN'/>"
            u"<Component Id='Lost' Name='TestLost' Module='XeTestParts' Path='BIN'/>"
            u"</Container><ActiveX>"
            u"<Component Id='Chart' Progid='Chart.1' Module='Other' Name='Other' "
            u"Nowindow='1' Image='i' Title='t'/>"
            u"<Component Id='Part' Name='Shadowed'/>"
            u"</ActiveX></Start>";
        // Puts the real module folder into the four Path attributes. The match is case-sensitive,
        // and the loop runs until no placeholder is left.
        for (size_t at; (at = start.find(u"BIN")) != std::u16string::npos;)
            start.replace(at, 3, bin);
        // A failed assert leaves SetUp before the form is made. TearDown copes with that, since
        // resetting an empty unique_ptr does nothing.
        ASSERT_NE(0, global.m_startDocument.LoadXML(Xe_WString(start.c_str())));
        global.m_pContainerSection = global.m_startDocument.FindTagRecurs(u"Container", 0);
        global.m_pActiveXSection = global.m_startDocument.FindTagRecurs(u"ActiveX", 0);
        form = std::make_unique<TestForm>(u"main", 0);
        // Version "1000" and Path "./" for modules loaded without them.
        form->InitContainer(Xe_WString(u"./"), nullptr);
        form->SetPlatformGlobal(&global);
        // The global is handed a plain pointer; the fixture's unique_ptr remains the owner.
        global.RegisterChildContainer(form.get());
    }
    void TearDown() override {
        // Components go before the module whose code frees them.
        form.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
    }
    // Loads the test module up front, so that a build does not pass through the load and retry
    // that shift the index. An ASSERT here returns from this helper only; the calling test carries
    // on.
    void Preload() {
        ASSERT_EQ(0, (int)GetPlatformGlobalMng()->LoadComponentDll(
                         XeBinDir().c_str(), u"1000", u"", u"XeTestParts", u"XeTestParts"));
    }
    // Takes the children of the Form element only and returns the code of the form's own Build.
    LONG Build(const char16_t* formChildren) {
        return form->Build(Xe_WString(u"<Window><Form>") + formChildren + u"</Form></Window>");
    }
    // Searches the given container, or the fixture's form when none is given. The result is null
    // both for an unknown id and for a wrapper that holds no component.
    Xe_Component* Part(const char16_t* id, Xe_Container* in = nullptr) {
        Xe_ComponentWrapper* wrapper = (in ? in : form.get())->FindComponent(Xe_WString(id));
        return wrapper ? wrapper->GetComponent() : nullptr;
    }
    // The component fills the list with the attributes it was made with. They are joined as
    // "Id=Str;" in list order, so a comparison with the result checks the order as well as the
    // values.
    static std::string Args(Xe_Component* component) {
        Xe_NamedStrList list;
        component->ReservedMethod(Xe_WString(u"args"), &list, nullptr);
        std::string out;
        for (int i = 0; i < list.Count(); ++i)
            out += Text(list.Id(i)) + "=" + Text(list.Str(i)) + ";";
        return out;
    }
    Xe_PlatformGlobal global;
    // Declared after global, and so destroyed before it, even where TearDown has not reset it.
    std::unique_ptr<TestForm> form;
};

TEST_F(FormBuild, FindComponentElementLooksInContainerThenActiveX) {
    // The id is matched without regard to case. Part is registered in both sections, and getting
    // TestPart rather than Shadowed shows that Container wins.
    const Xe_DOMElement* part = global.FindComponentElement(Xe_WString(u"PART"));
    ASSERT_NE(nullptr, part);
    EXPECT_EQ("TestPart", Text(part->GetAttrStr(u"Name")));
    ASSERT_NE(nullptr, global.FindComponentElement(Xe_WString(u"chart")));
    EXPECT_EQ(nullptr, global.FindComponentElement(Xe_WString(u"Nope")));
    // With neither section set, the lookup gives null instead of failing.
    Xe_PlatformGlobal bare;
    EXPECT_EQ(nullptr, bare.FindComponentElement(Xe_WString(u"Part")));
}

TEST_F(FormBuild, AMissingModuleIsLoadedAndTheRetryKeepsTheIndex) {
    // There is no Preload here on purpose: the first Part has to find its module missing and
    // trigger the load.
    EXPECT_EQ(0, Build(u"<Part Id='a'/><Part Id='b'/><Part Id='c'/>"));
    ASSERT_EQ(3, form->GetComponentList().Count());
    // 0 is the position of the first library in the list, not a failure; a module that is not
    // loaded gives -1.
    EXPECT_EQ(0, GetPlatformGlobalMng()->FindLibItem(Xe_WString(u"XeTestParts")));
    // a: index 10, then the retry at 11 (the index does not advance again); b: 11; c: 12.
    EXPECT_EQ(2, Part(u"a")->GetTabIndex());
    // The tab index is the index less nine: 11 gives 2 and 12 gives 3. So a and b share 2, and
    // both still have their own entry in the tab order.
    EXPECT_EQ(2, Part(u"b")->GetTabIndex());
    EXPECT_EQ(3, Part(u"c")->GetTabIndex());
    EXPECT_EQ(3, form->GetTabOrderList().Count());
    EXPECT_EQ(1, form->m_bFormBuilt);
}

TEST_F(FormBuild, DuplicateIdsUnregisteredTypesAndUnknownChildren) {
    Preload();
    // Ids differing only in case collide. The first component stays as it was, with Left 1, and
    // the second never enters the list.
    EXPECT_EQ(kDuplicate, Build(u"<Part Id='a' Left='1'/><Part Id='A' Left='2'/>"));
    ASSERT_EQ(1, form->GetComponentList().Count());
    EXPECT_EQ(1, Part(u"a")->GetLeft());
    EXPECT_LE(1, form->Reported(kDuplicate));

    // Destroying the components does not empty the recorded codes and arguments. They are cleared
    // by hand so that the next checks see only the next build.
    form->DestroyComponentAll();
    form->codes.clear();
    form->args.clear();
    // An unregistered type is reported under its tag name, yet Build returns 0 and the sibling
    // after it is still made.
    EXPECT_EQ(0, Build(u"<Nope Id='x'/><Part Id='y'/>"));
    EXPECT_EQ("Nope", form->ArgOf(kNotRegistered));
    EXPECT_EQ(1, form->Reported(kFormFailed));
    EXPECT_NE(nullptr, Part(u"y"));
    EXPECT_EQ(nullptr, Part(u"x"));

    form->DestroyComponentAll();
    form->codes.clear();
    form->args.clear();
    // Of the three children only Odd is named as unknown. Unlike the unregistered type above, this
    // code is also what Build returns, although the component itself is kept.
    EXPECT_EQ(kUnknownTag, Build(u"<Part Id='k'><Odd/><Contents/><_PersistData>p</_PersistData>"
                                 u"</Part>"));
    EXPECT_EQ("Odd", form->ArgOf(kUnknownTag));
    EXPECT_NE(nullptr, Part(u"k"));
}

TEST_F(FormBuild, ProgidTypesAreMadeByTheGenericActiveXComponent) {
    Preload();
    EXPECT_EQ(0, Build(u"<Chart Id='c' Extra='x'/>"));
    Xe_ComponentWrapper* wrapper = form->FindComponent(Xe_WString(u"c"));
    ASSERT_NE(nullptr, wrapper);
    // The Progid in the registration decides: type and module become the generic ones, and the
    // registered Module and Name, both "Other", are not used. The tag id stays Chart.
    EXPECT_EQ("XeAxCommon330", Text(wrapper->m_strTypeName));
    EXPECT_EQ("XeAxCommon330", Text(wrapper->m_strModuleName));
    EXPECT_EQ("Chart", Text(wrapper->GetComponent()->GetTagID()));
    // The registration's attributes come first, then the element's own, each group in the reverse
    // of its written order: Nowindow before Progid, Extra before Id. Module, Name, Image and Title
    // are not passed on.
    EXPECT_EQ("Nowindow=1;Progid=Chart.1;Extra=x;Id=c;", Args(wrapper->GetComponent()));

    // Through the script's Create every attribute but six goes along.
    EXPECT_EQ(0, form->CreateComponent(Xe_WString(u"Chart"), Xe_WString(u"d"),
                                       Xe_WString(u"Extra='y'"), Xe_WString()));
    // The id d was given as a separate argument of Create, so no Id shows up in this list.
    EXPECT_EQ("Nowindow=1;Progid=Chart.1;Extra=y;", Args(Part(u"d")));
}

TEST_F(FormBuild, SubFormsSeeTheEnclosingFormsComponents) {
    Preload();
    EXPECT_EQ(0, Build(u"<Part Id='edit'/><Sub Id='div'><Contents><Part Id='inner'/>"
                       u"<Sub Id='deep'><Contents><Part Id='leaf'/></Contents></Sub>"
                       u"</Contents></Sub>"));
    // The sub-form is reached as an Xe_Component and is an Xe_Container as well; the cast gives
    // null if the component made is not a container.
    auto* div = dynamic_cast<Xe_Container*>(Part(u"div"));
    ASSERT_NE(nullptr, div);
    auto* deep = dynamic_cast<Xe_Container*>(Part(u"deep", div));
    ASSERT_NE(nullptr, deep);
    // A lookup that fails in a sub-form goes on in the form around it: from deep through div to
    // the main form, where edit is.
    EXPECT_EQ(Part(u"edit"), Part(u"edit", deep));
    EXPECT_EQ(Part(u"inner", div), Part(u"inner", deep));
    // The search goes outward only, so the main form does not see what lies inside div.
    EXPECT_EQ(nullptr, Part(u"inner"));
    Xe_ExprObjInfo info;
    // A sub-form is told apart from an ordinary component by its variable type: 49 for div, 48 for
    // edit, the latter even when asked from two levels below.
    EXPECT_EQ(49, form->GetVarType(Xe_WString(u"div"), info));
    EXPECT_EQ(48, deep->GetVarType(Xe_WString(u"edit"), info));
    // Only the direct child div is in the list; deep is nested in div and not counted here.
    EXPECT_EQ(1, form->m_childList.Count());

    // Clearing the form leaves nothing of its sub-forms registered.
    const Xe_Object* divObject = div;
    const Xe_Object* deepObject = deep;
    form->Clear();
    EXPECT_EQ(0, Xe_Object::IsValid(divObject));
    EXPECT_EQ(0, Xe_Object::IsValid(deepObject));
    EXPECT_EQ(0, form->m_childList.Count());
    EXPECT_EQ(0, form->GetComponentList().Count());
}

TEST_F(FormBuild, DefaultAndEscapeComponents) {
    Preload();
    Build(u"<Part Id='ok' Default='1'/><Part Id='cancel' Escape='true'/><Part Id='other'/>");
    // Both spellings of true, '1' and 'true', are accepted. The form remembers the wrapper, hence
    // the GetComponent() in the comparisons.
    ASSERT_NE(nullptr, form->m_pDefaultComponent);
    EXPECT_EQ(Part(u"ok"), form->m_pDefaultComponent->GetComponent());
    EXPECT_EQ(Part(u"cancel"), form->m_pEscapeComponent->GetComponent());

    // Destroying the default component must also reset the form's pointer to it, which would
    // otherwise dangle. The escape component is independent and stays.
    form->DestroyComponent(Xe_WString(u"ok"));
    EXPECT_EQ(nullptr, form->m_pDefaultComponent);
    EXPECT_NE(nullptr, form->m_pEscapeComponent);
    // A later component reporting IsDefault becomes the default one.
    EXPECT_EQ(0, form->CreateComponent(Xe_WString(u"Part"), Xe_WString(u"again"),
                                       Xe_WString(u"Default=1"), Xe_WString()));
    EXPECT_EQ(Part(u"again"), form->m_pDefaultComponent->GetComponent());
}

TEST_F(FormBuild, ScriptCreate) {
    Preload();
    // A type without registration is its own class: nothing makes it, and no module is
    // loaded for it.
    EXPECT_GT(0, form->CreateComponent(Xe_WString(u"Zzz"), Xe_WString(u"z"), Xe_WString(),
                                       Xe_WString()));
    EXPECT_EQ("z", form->ArgOf(kCreateFailed));
    EXPECT_EQ(-1, GetPlatformGlobalMng()->FindLibItem(Xe_WString(u"Zzz")));
    // "Dataset" in any case is a dataset, even beside a registration of that name.
    EXPECT_EQ(0, form->CreateComponent(Xe_WString(u"DATASET"), Xe_WString(u"ds"), Xe_WString(),
                                       Xe_WString()));
    // The dataset was created, but it is not found among the form's components.
    EXPECT_EQ(nullptr, Part(u"ds"));
    // Properties parsed from the text; windowless and non-visual kinds stay out of the
    // tab order.
    EXPECT_EQ(0, form->CreateComponent(Xe_WString(u"Part"), Xe_WString(u"p"),
                                       Xe_WString(u"Left=3 Kind=1"), Xe_WString()));
    EXPECT_EQ(3, Part(u"p")->GetLeft());
    EXPECT_EQ(0, form->CreateComponent(Xe_WString(u"Part"), Xe_WString(u"q"),
                                       Xe_WString(u"Kind=2"), Xe_WString()));
    // p and q both exist by now, one windowless and one non-visual, and neither has entered the
    // tab order.
    EXPECT_EQ(0, form->GetTabOrderList().Count());
    // Create applies the same rule as the document: P collides with the existing p.
    EXPECT_EQ(kDuplicate, form->CreateComponent(Xe_WString(u"Part"), Xe_WString(u"P"),
                                                Xe_WString(), Xe_WString()));
}

// At design time a component without its window is dropped with a warning, unless the
// per-user setting silences it.
TEST_F(FormBuild, DesignTimeWarningsAndDisableWarning) {
    Preload();
    // The same Create call succeeds in the other tests; only design time makes the absent window
    // count.
    form->SetDesignTime(1);
    EXPECT_EQ(-1, form->CreateComponent(Xe_WString(u"Part"), Xe_WString(u"w"), Xe_WString(),
                                        Xe_WString()));
    EXPECT_EQ(0, form->GetComponentList().Count());
    EXPECT_EQ("w", form->ArgOf(kWarning));

    CRegistry key;
    ASSERT_TRUE(key.CreateKey(CRegistry::currentUser,
                              u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings"));
    ASSERT_TRUE(key.SetValue(u"DisableWarning", (DWORD)1));
    // Forgets the warning of the first attempt, so that the count below belongs to the second one
    // alone.
    form->codes.clear();
    EXPECT_EQ(-1, form->CreateComponent(Xe_WString(u"Part"), Xe_WString(u"w"), Xe_WString(),
                                        Xe_WString()));
    EXPECT_EQ(0, form->Reported(kWarning));
    // The setting silences the report and nothing else: the component is still dropped and Create
    // still returns -1.
    EXPECT_EQ(0, form->GetComponentList().Count());
    // The value is stored per user and outlives the test process; left behind, it would silence
    // the warning in later runs.
    key.DeleteValue(u"DisableWarning");
}

TEST_F(FormBuild, VariablesAfterTheFormAreDeclaredAfterItsComponents) {
    Preload();
    auto saw = [](Xe_Component* component) {
        // Starting from -1 keeps a component that never answered apart from one that answered 0.
        int flag = -1;
        component->ReservedMethod(Xe_WString(u"saw"), &flag, nullptr);
        return flag;
    };
    form->Build(Xe_WString(u"<Window><Variables><Var Id='v' Value='1'/></Variables>"
                           u"<Form><Part Id='a'/></Form></Window>"));
    EXPECT_EQ(1, saw(Part(u"a")));

    // A second form built from the opposite order. Being local, it is destroyed with its component
    // before TearDown unloads the module.
    TestForm late{u"late", 0};
    late.SetPlatformGlobal(&global);
    late.Build(Xe_WString(u"<Window><Form><Part Id='a'/></Form>"
                          u"<Variables><Var Id='v' Value='1'/></Variables></Window>"));
    EXPECT_EQ(0, saw(late.FindComponent(Xe_WString(u"a"))->GetComponent()));
    Xe_Variant v;
    // The variable does exist once the build is over, so the 0 above is a matter of order: the
    // children of Window are handled as they stand in the document.
    EXPECT_EQ(0, late.GetCtxVar(Xe_WString(u"v"), nullptr, &v));
}

TEST_F(FormBuild, LoadComponent) {
    Xe_NamedStrList attributes;
    attributes.AddStr(Xe_WString(u"Path"), Xe_WString(XeBinDir().c_str()), 0);
    // No Preload here, since the first call has to do the loading itself. The second, differing
    // only in case, finds the module present and returns its own code instead of 0.
    EXPECT_EQ(0, form->LoadComponent(Xe_WString(u"XeTestParts"), &attributes));
    EXPECT_EQ(kLoaded, form->LoadComponent(Xe_WString(u"xetestparts"), &attributes));
    // Without a Path attribute the form's environment gives the folder.
    TestForm other{u"o", 0};
    other.InitContainer(Xe_WString(u"./"), nullptr);
    other.SetEnv(Xe_WString(u"Path"), Xe_WString(u"/nonexistent"));
    EXPECT_EQ((int)0x83b01026, other.LoadComponent(Xe_WString(u"XeNoSuchModule"), nullptr));
}

TEST_F(FormBuild, ExtentCachedValuesAndGeometryFilter) {
    Preload();
    Build(u"<Part Id='a' Left='10' Top='5' Width='30' Height='20'/>"
          u"<Part Id='hidden' Left='500' Top='500' Width='9' Height='9' Visible='false'/>"
          u"<Part Id='nonvisual' Kind='2' Left='700' Top='700' Width='9' Height='9'/>"
          u"<PopupDiv Id='pop' Left='900' Top='900' Width='9' Height='9'/>"
          u"<Part Id='b' Left='0' Top='60' Width='15' Height='10'/>");
    EXPECT_EQ(1, form->ReCalcCompRect());
    // The popup div floats above the form, but its rectangle in form coordinates counts.
    EXPECT_EQ(909, form->GetCompRight());
    EXPECT_EQ(909, form->GetCompBottom());

    // The move widens the extent at once, without a recalculation: 950 + 10 = 960.
    form->MoveComponent(Xe_WString(u"a"), 950, 0, 10, 10);
    EXPECT_EQ(960, form->GetCompRight());
    Xe_NamedStrList geometry;
    geometry.AddStr(Xe_WString(u"Left"), Xe_WString(u"1000"), 0);
    geometry.AddStr(Xe_WString(u"Width"), Xe_WString(u"5"), 0);
    geometry.AddStr(Xe_WString(u"Height"), Xe_WString(u"980"), 0);
    EXPECT_EQ(1, form->CalcTotalCompRect(&geometry));
    // 1000 + 5 = 1005. With no Top in the list the height counts from 0, and 980 exceeds the
    // earlier 909.
    EXPECT_EQ(1005, form->GetCompRight());
    EXPECT_EQ(980, form->GetCompBottom());

    geometry.AddStr(Xe_WString(u"title"), Xe_WString(u"t"), 0);
    geometry.AddStr(Xe_WString(u"RIGHT"), Xe_WString(u"1"), 0);
    Xe_NamedStrList kept;
    // Left, Width, Height and RIGHT are dropped, whatever their case; of the five entries only
    // title is passed on.
    EXPECT_EQ(1, form->SubFormInfoFilter(&geometry, &kept));
    ASSERT_EQ(1, kept.Count());
    EXPECT_EQ("title", Text(kept.Id(0)));

    Xe_NamedStrList cached;
    EXPECT_EQ(0, form->ReqCache(Xe_WString(u"A"), cached));
    // Still the 30 from the document: the move above told the form of a width of 10 without
    // changing the component's own value.
    EXPECT_EQ("30", Text(cached.Str(u"Width")));
    EXPECT_EQ(kNotFound, form->ReqCache(Xe_WString(u"none"), cached));
    EXPECT_EQ("none", form->ArgOf(kNotFound));
}

// The extent widened as components move and the extent computed again follow one rule:
// an invisible component and one of style 2 never count, a popup div's rectangle does.
TEST_F(FormBuild, TheExtentWidenedByMovesAgreesWithTheExtentComputed) {
    Preload();
    // Everything starts inside the 10 by 10 of a, so any later growth of the extent comes from the
    // move under test.
    Build(u"<Part Id='a' Left='0' Top='0' Width='10' Height='10'/>"
          u"<Part Id='hidden' Left='0' Top='0' Width='9' Height='9' Visible='false'/>"
          u"<Part Id='nonvisual' Kind='2' Left='0' Top='0' Width='9' Height='9'/>"
          u"<PopupDiv Id='pop' Left='0' Top='0' Width='9' Height='9'/>"
          u"<PopupDiv Id='quiet' Left='0' Top='0' Width='9' Height='9'/>");
    ASSERT_NE(nullptr, Part(u"quiet"));
    // quiet is a popup div with the non-visual style; the style takes precedence, and its
    // rectangle stops counting.
    Part(u"quiet")->SetComponentStyle(XE_COMSTYLE_NONVISUAL);
    struct Case {
        const char16_t* id;
        int left, top, right, bottom; // the extent afterwards, widened and computed alike
    } cases[] = {
        {u"a", 100, 50, 110, 60},         {u"hidden", 500, 500, 110, 60},
        {u"nonvisual", 600, 600, 110, 60}, {u"pop", 200, 300, 210, 310},
        {u"quiet", 700, 700, 210, 310},
    };
    form->ReCalcCompRect();
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(Xe_WString(c.id)));
        Xe_Component* component = Part(c.id);
        ASSERT_NE(nullptr, component);
        // A sub-form records its rectangle without telling the form; the form is told
        // here as every other component's move tells it.
        component->_MoveWindow(c.left, c.top, 10, 10);
        form->MoveComponent(Xe_WString(c.id), c.left, c.top, 10, 10);
        EXPECT_EQ(c.right, form->GetCompRight());
        EXPECT_EQ(c.bottom, form->GetCompBottom());
        // The first pair of checks saw the extent as widened by the move; the same numbers must
        // come out when it is computed from scratch.
        form->ReCalcCompRect();
        EXPECT_EQ(c.right, form->GetCompRight());
        EXPECT_EQ(c.bottom, form->GetCompBottom());
    }
    // A property list follows the rule of the component it names, else its own Visible.
    struct Props {
        const char16_t* id;
        const char16_t* visible;
        bool counts;
    } lists[] = {{u"HIDDEN", nullptr, false}, {u"nonvisual", nullptr, false},
                 {u"pop", nullptr, true},     {nullptr, u"false", false},
                 {nullptr, u"TRUE", true},    {nullptr, nullptr, true}};
    // Each list describes a strip one unit wide starting at the current right edge, so a list that
    // counts moves the edge by exactly one. From 210, pop gives 211, then TRUE 212 and the empty
    // pair 213.
    int right = form->GetCompRight();
    for (const Props& p : lists) {
        Xe_NamedStrList properties;
        if (p.id) properties.AddStr(Xe_WString(u"Id"), Xe_WString(p.id), 0);
        if (p.visible) properties.AddStr(Xe_WString(u"Visible"), Xe_WString(p.visible), 0);
        properties.AddStr(Xe_WString(u"Left"), Xe_WString::FromInteger(right), 0);
        properties.AddStr(Xe_WString(u"Width"), Xe_WString(u"1"), 0);
        // Returns 1 whether or not the list counted, so only the edge shows the difference.
        EXPECT_EQ(1, form->CalcTotalCompRect(&properties));
        const int expected = p.counts ? right + 1 : right;
        EXPECT_EQ(expected, form->GetCompRight()) << (p.id ? Text(Xe_WString(p.id)) : "-");
        right = form->GetCompRight();
    }
}

} // namespace
