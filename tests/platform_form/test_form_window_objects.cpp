// Window objects of scripts: the window object hands every member to the host, the
// collection counts and picks forms of a list, whole or narrowed to an id.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xeport/user.h>

#include "XePlatformLib/Xe_ContainerList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_WindowObject.h"
#include "component_fixtures.h"
#include "form_fixtures.h"
#include "recording_host.h"

namespace {

constexpr LONG kArgumentError = (LONG)0x83b01008;

std::string U8(const Xe_Variant& v) {
    return RecordingHost::Text(v.ToString());
}

// A host whose platform answers are a given text.
class AnsweringHost : public RecordingHost {
public:
    Xe_WString answer;
    LONG OnGetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType,
                           Xe_Variant& result) override {
        RecordingHost::OnGetPlatformInfo(type, subType, result);
        result = answer;
        return 1;
    }
};

class OpenTypeForm : public TestForm {
public:
    explicit OpenTypeForm(const char16_t* openType) : TestForm(u"f", 0) {
        m_strOpenType = openType;
    }
    HWND window = nullptr;
    HWND GetHandle() override { return window; }
};

Xe_VariantList Args(std::initializer_list<Xe_Variant> values) {
    Xe_VariantList list;
    for (const Xe_Variant& v : values) list.Add(v);
    return list;
}

} // namespace

TEST(WindowObject, PositionsAndTitleGoToTheHostAsTheScriptNamedThem) {
    RecordingHost host;
    host.positionValue = 640;
    OpenTypeForm form(u"normal");
    Xe_WindowObject window(&host, &form);
    EXPECT_EQ(window.GetID(), Xe_WString(u"window"));

    Xe_Variant width;
    EXPECT_EQ(window.GetProperty(Xe_WString(u"width"), nullptr, width), 0);
    EXPECT_EQ(width.ToInteger(), 640);
    Xe_Variant title;
    EXPECT_EQ(window.GetProperty(Xe_WString(u"TITLE"), nullptr, title), 0);
    EXPECT_EQ(window.SetProperty(Xe_WString(u"Left"), nullptr, Xe_Variant(Xe_WString(u"12"))), 0);
    EXPECT_EQ(window.SetProperty(Xe_WString(u"title"), nullptr, Xe_Variant(Xe_WString(u"T"))), 0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"OnGetPosition(width)", "OnGetTitle()",
                                                    "OnSetPosition(Left,12)", "OnSetTitle(T)"}));
}

TEST(WindowObject, UnknownPropertiesAskTheHostOnlyForADockBar) {
    AnsweringHost host;
    host.answer = u"7";
    OpenTypeForm plain(u"normal");
    Xe_WindowObject window(&host, &plain);
    Xe_Variant value(Xe_WString(u"unset"));
    EXPECT_EQ(window.GetProperty(Xe_WString(u"Docked"), nullptr, value), 0);
    EXPECT_EQ(U8(value), "unset");
    EXPECT_EQ(window.SetProperty(Xe_WString(u"Docked"), nullptr, Xe_Variant((LONG)1)), -1);
    EXPECT_TRUE(host.calls.empty());

    OpenTypeForm dock(u"DockBar");
    Xe_WindowObject docked(&host, &dock);
    EXPECT_EQ(docked.GetProperty(Xe_WString(u"Docked"), nullptr, value), 0);
    EXPECT_EQ(value.vt, XE_VAR_STRING);
    EXPECT_EQ(U8(value), "7");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"OnGetPlatformInfo(Docked,)"}));
}

TEST(WindowObject, MoveWindowTakesTheFirstFourAndChecksTheCount) {
    RecordingHost host;
    OpenTypeForm form(u"normal");
    Xe_WindowObject window(&host, &form);
    Xe_Variant result;
    Xe_VariantList five = Args({(LONG)1, (LONG)2, (LONG)3, (LONG)4, (LONG)5});
    EXPECT_EQ(window.CallMethod(Xe_WString(u"movewindow"), &five, result), 0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"OnSetWindowPosition(1,2,3,4)"}));

    Xe_VariantList three = Args({(LONG)1, (LONG)2, (LONG)3});
    EXPECT_EQ(window.CallMethod(Xe_WString(u"MoveWindow"), &three, result), kArgumentError);
    EXPECT_EQ(window.CallMethod(Xe_WString(u"MoveWindow"), nullptr, result), kArgumentError);
    EXPECT_EQ(form.Reported(kArgumentError), 2);
    EXPECT_EQ(form.ArgOf(kArgumentError), "window");
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST(WindowObject, ShowWindowTakesExactlyOneValue) {
    RecordingHost host;
    OpenTypeForm form(u"normal");
    Xe_WindowObject window(&host, &form);
    Xe_Variant result;
    Xe_VariantList one = Args({(LONG)3});
    EXPECT_EQ(window.CallMethod(Xe_WString(u"showWindow"), &one, result), 0);
    Xe_VariantList two = Args({(LONG)3, (LONG)4});
    EXPECT_EQ(window.CallMethod(Xe_WString(u"ShowWindow"), &two, result), kArgumentError);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"OnChangedGlobalInfo(showWindow,3)"}));
}

TEST(WindowObject, WithoutHandlerPropertiesDoNothingAndMethodsAnswerMinusTwo) {
    OpenTypeForm form(u"dockbar");
    Xe_WindowObject window(nullptr, &form);
    Xe_Variant value(Xe_WString(u"unset"));
    EXPECT_EQ(window.GetProperty(Xe_WString(u"width"), nullptr, value), 0);
    EXPECT_EQ(window.GetProperty(Xe_WString(u"other"), nullptr, value), 0);
    EXPECT_EQ(U8(value), "unset");
    EXPECT_EQ(window.SetProperty(Xe_WString(u"width"), nullptr, Xe_Variant((LONG)1)), 0);
    Xe_VariantList four = Args({(LONG)1, (LONG)2, (LONG)3, (LONG)4});
    Xe_VariantList one = Args({(LONG)1});
    EXPECT_EQ(window.CallMethod(Xe_WString(u"MoveWindow"), &four, value), -2);
    EXPECT_EQ(window.CallMethod(Xe_WString(u"ShowWindow"), &one, value), -2);
    EXPECT_EQ(window.CallMethod(Xe_WString(u"GetHandle"), nullptr, value), -2);
    EXPECT_EQ(window.CallMethod(Xe_WString(u"Unknown"), nullptr, value), -2);
    EXPECT_EQ(form.Reported(kArgumentError), 0);

    RecordingHost host;
    Xe_WindowObject formless(&host, nullptr);
    EXPECT_EQ(formless.CallMethod(Xe_WString(u"GetHandle"), nullptr, value), -2);
    EXPECT_EQ(formless.CallMethod(Xe_WString(u"count"), nullptr, value), 0);
    EXPECT_EQ(value.ToInteger(), 0);
}

TEST(WindowObject, HandleIsTheHostWindowAroundTheFormOrTheHostsAnswer) {
    AnsweringHost host;
    host.answer = u"42";
    OpenTypeForm form(u"normal");
    Xe_WindowObject window(&host, &form);
    Xe_Variant result;
    EXPECT_EQ(window.CallMethod(Xe_WString(u"GetHandle"), nullptr, result), 0);
    EXPECT_EQ(result.vt, XE_VAR_INTEGER);
    EXPECT_EQ(result.ToInteger(), 42);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"OnGetPlatformInfo(Handle,)"}));

    HWND top = CreateWindowExW(0, PlainClass(), u"host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    form.window = CreateWindowExW(0, PlainClass(), u"", WS_CHILD, 0, 0, 10, 10, top, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(form.window, nullptr);
    EXPECT_EQ(window.CallMethod(Xe_WString(u"GetHandle"), nullptr, result), 0);
    EXPECT_EQ(result.ToInteger(), (LONG)(UINT_PTR)top);
    EXPECT_EQ(host.calls.size(), 1u);
    DestroyWindow(top);
}

class WindowsTest : public testing::Test {
protected:
    // Forms in list order: a, b, a, c, a.
    void SetUp() override {
        for (const char16_t* id : {u"a", u"b", u"a", u"c", u"a"}) {
            forms.push_back(std::make_unique<TestForm>(id, 0));
            list.Add(forms.back().get());
        }
    }
    std::vector<std::unique_ptr<TestForm>> forms;
    Xe_ContainerList list;
    TestForm owner{u"main", 0};
};

TEST_F(WindowsTest, AnIdNoFormCarriesCountsNoneAndGivesNothing) {
    Xe_WindowsObject windows(&list, Xe_WString(u"zz"), &owner, &owner);
    EXPECT_EQ(windows.GetItemCount(), 0);
    for (int i = -1; i <= 5; ++i) {
        Xe_Variant item;
        EXPECT_EQ(windows.GetItem(i, item), 0);
        EXPECT_EQ(item.vt, XE_VAR_NULL) << i;
    }
    Xe_Variant narrowed;
    EXPECT_EQ(Xe_WindowsObject(&list, Xe_WString(), &owner, &owner)
                  .GetItem(Xe_WString(u"zz"), narrowed),
              0);
    EXPECT_EQ(narrowed.vt, XE_VAR_NULL);
}

TEST_F(WindowsTest, AFilteredIndexCountsOnlyTheFormsOfThatId) {
    Xe_WindowsObject windows(&list, Xe_WString(u"A"), &owner, &owner);
    EXPECT_EQ(windows.GetItemCount(), 3);
    Xe_Variant third;
    EXPECT_EQ(windows.GetItem(2, third), 0);
    ASSERT_EQ(third.vt, XE_VAR_OBJECT);
    EXPECT_EQ(third.GetConstObject()->GetObjectW(), forms[4].get());

    // Below the whole count but past the filtered one, and at the whole count: nothing.
    Xe_Variant none;
    windows.GetItem(3, none);
    EXPECT_EQ(none.vt, XE_VAR_NULL);
    windows.GetItem(5, none);
    EXPECT_EQ(none.vt, XE_VAR_NULL);
}

TEST_F(WindowsTest, TheWholeListCountsAndIndexesEveryForm) {
    Xe_WindowsObject windows(&list, Xe_WString(), &owner, &owner);
    EXPECT_EQ(windows.GetItemCount(), 5);
    Xe_Variant item;
    windows.GetItem(1, item);
    ASSERT_EQ(item.vt, XE_VAR_OBJECT);
    EXPECT_EQ(item.GetConstObject()->GetObjectW(), forms[1].get());
    Xe_Variant none;
    windows.GetItem(5, none);
    EXPECT_EQ(none.vt, XE_VAR_NULL);

    Xe_Variant count;
    EXPECT_EQ(windows.GetProperty(Xe_WString(u"Count"), nullptr, count), 0);
    EXPECT_EQ(count.ToInteger(), 5);
    EXPECT_EQ(windows.CallMethod(Xe_WString(u"getcount"), nullptr, count), 0);
    EXPECT_EQ(count.ToInteger(), 5);
    Xe_Variant type;
    EXPECT_EQ(windows.CallMethod(Xe_WString(u"GetType"), nullptr, type), 0);
    EXPECT_EQ(U8(type), "Windows");
    EXPECT_EQ(windows.CallMethod(Xe_WString(u"Other"), nullptr, type), -1);
    EXPECT_EQ(windows.GetProperty(Xe_WString(u"Other"), nullptr, type), -1);
    EXPECT_EQ(windows.SetProperty(Xe_WString(u"Count"), nullptr, count), -1);
    Xe_WString text;
    EXPECT_EQ(windows.ConvToString(text), 1);
    EXPECT_EQ(text, Xe_WString(u"[WindowsObject]"));

    EXPECT_EQ(Xe_WindowsObject(nullptr, Xe_WString(), &owner, &owner).GetItemCount(), -1);
}

TEST_F(WindowsTest, ANameNarrowsToANewCollectionOfTheSameOwner) {
    Xe_WindowsObject windows(&list, Xe_WString(u"b"), &owner, &owner);
    EXPECT_EQ(windows.GetID(), Xe_WString(u"main.windows[b]"));
    Xe_Variant narrowed;
    EXPECT_EQ(windows.GetItem(Xe_WString(u"a"), narrowed), 0);
    ASSERT_EQ(narrowed.vt, XE_VAR_OBJECT);
    Xe_Object* object = narrowed.GetConstObject()->GetObjectW();
    EXPECT_EQ(object->GetID(), Xe_WString(u"main.windows[a]"));
    EXPECT_EQ(object->GetItemCount(), 3);
    EXPECT_EQ(object->GetParentContext(), &owner);

    EXPECT_EQ(Xe_WindowsObject(&list, Xe_WString(), &owner, &owner).GetID(),
              Xe_WString(u"main.windows"));
    TestForm anonymous(u"", 0);
    EXPECT_TRUE(Xe_WindowsObject(&list, Xe_WString(), &anonymous, &anonymous).GetID().IsEmpty());
    EXPECT_TRUE(Xe_WindowsObject(&list, Xe_WString(), nullptr, nullptr).GetID().IsEmpty());
}

TEST_F(WindowsTest, ChildFormCountAsksTheContextsHost) {
    RecordingHost host;
    host.positionValue = 4;
    Xe_WindowsObject orphan(&list, Xe_WString(), nullptr, nullptr);
    Xe_Variant count(Xe_WString(u"unset"));
    EXPECT_EQ(orphan.GetProperty(Xe_WString(u"ChildFormCount"), nullptr, count), 0);
    EXPECT_EQ(U8(count), "unset");
    // Through the property table the count reads 0 instead.
    int info = 0;
    Xe_Object::Xe_PropGetter getter = nullptr;
    Xe_Object::Xe_PropSetter setter = nullptr;
    ASSERT_EQ(orphan.GetPropertyInfo(Xe_WString(u"childformcount"), info, getter, setter), 1);
    EXPECT_EQ((orphan.*getter)(nullptr, count), 0);
    EXPECT_EQ(count.ToInteger(), 0);

    owner.SetEventHandler(&host);
    Xe_WindowsObject windows(&list, Xe_WString(), &owner, &owner);
    EXPECT_EQ(windows.GetProperty(Xe_WString(u"ChildFormCount"), nullptr, count), 0);
    EXPECT_EQ(count.ToInteger(), 4);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"OnGetPosition(ChildFormCount)"}));
}

namespace {

class WindowsForm : public TestForm {
public:
    explicit WindowsForm(const char16_t* id, int embedded = 0) : TestForm(id, embedded) {}
    using Xe_Container::m_windowList;
};

Xe_Object* ObjectOf(const Xe_Variant& value) {
    return value.vt == XE_VAR_OBJECT ? value.GetConstObject()->GetObjectW() : nullptr;
}

} // namespace

TEST_F(WindowsTest, TheWindowsPropertyTakesNothingATextOrAnIndex) {
    WindowsForm form(u"main");
    form.m_windowList.Add(forms[1].get());
    form.m_windowList.Add(forms[0].get());

    Xe_Variant all;
    EXPECT_EQ(form.get_Windows(nullptr, all), 0);
    Xe_Object* collection = ObjectOf(all);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->GetID(), Xe_WString(u"main.windows"));
    EXPECT_EQ(collection->GetItemCount(), 2);

    Xe_VariantList byName;
    byName.Add(Xe_Variant(Xe_WString(u"main")));
    Xe_Variant named;
    EXPECT_EQ(form.get_Windows(&byName, named), 0);
    ASSERT_NE(ObjectOf(named), nullptr);
    EXPECT_EQ(ObjectOf(named)->GetID(), Xe_WString(u"main.windows[main]"));
    EXPECT_EQ(ObjectOf(named)->GetItemCount(), 0);

    Xe_VariantList first;
    first.Add(Xe_Variant((LONG)0));
    Xe_Variant window;
    EXPECT_EQ(form.get_Windows(&first, window), 0);
    EXPECT_EQ(ObjectOf(window), forms[1].get());

    Xe_VariantList past;
    past.Add(Xe_Variant((LONG)2));
    Xe_Variant none(Xe_WString(u"unset"));
    EXPECT_EQ(form.get_Windows(&past, none), -1);
    EXPECT_EQ(U8(none), "unset");
    past.Set(0, Xe_Variant((LONG)-1), 0);
    EXPECT_EQ(form.get_Windows(&past, none), -1);
}

TEST_F(WindowsTest, AllWindowsAndGlobalsUseTheApplicationsAndTheProcesssLists) {
    WindowsForm form(u"main");
    Xe_VariantList first;
    first.Add(Xe_Variant((LONG)0));
    Xe_Variant result(Xe_WString(u"unset"));
    // Without a platform global there is no list of all windows.
    EXPECT_EQ(form.get_AllWindows(&first, result), -1);
    EXPECT_EQ(form.get_AllWindows(nullptr, result), 0);
    ASSERT_NE(ObjectOf(result), nullptr);
    EXPECT_EQ(ObjectOf(result)->GetItemCount(), -1);

    Xe_PlatformGlobal global;
    global.m_hostForms.Add(forms[3].get());
    form.SetPlatformGlobal(&global);
    EXPECT_EQ(form.get_AllWindows(&first, result), 0);
    EXPECT_EQ(ObjectOf(result), forms[3].get());
    EXPECT_EQ(form.get_AllWindows(nullptr, result), 0);
    EXPECT_EQ(ObjectOf(result)->GetItemCount(), 1);
    form.SetPlatformGlobal(nullptr);

    Xe_Variant globals;
    EXPECT_EQ(form.get_Globals(nullptr, globals), 0);
    ASSERT_NE(ObjectOf(globals), nullptr);
    EXPECT_EQ(ObjectOf(globals)->GetItemCount(), GetPlatformGlobalMng()->Count());
    Xe_VariantList past;
    past.Add(Xe_Variant((LONG)GetPlatformGlobalMng()->Count()));
    EXPECT_EQ(form.get_Globals(&past, globals), -1);
}

TEST(WindowProperty, IsTheHostWindowOfTheWindowContext) {
    RecordingHost host, innerHost;
    host.positionValue = 99;
    WindowsForm top(u"top", 0);
    top.SetEventHandler(&host);
    WindowsForm inner(u"inner", 1);
    inner.SetEventHandler(&innerHost);
    inner.SetParentCtx(&top);

    Xe_Variant window;
    EXPECT_EQ(inner.get_Window(nullptr, window), 0);
    auto* object = dynamic_cast<Xe_WindowObject*>(ObjectOf(window));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetForm(), &top);
    EXPECT_EQ(object->GetHandler(), &host);
    Xe_Variant height;
    object->GetProperty(Xe_WString(u"Height"), nullptr, height);
    EXPECT_EQ(height.ToInteger(), 99);
    EXPECT_TRUE(innerHost.calls.empty());

    // Each read is a new object.
    Xe_Variant again;
    inner.get_Window(nullptr, again);
    EXPECT_NE(ObjectOf(again), ObjectOf(window));
}

TEST(WindowObjects, AScriptKeepingThemPastTheirFormSeesNothing) {
    RecordingHost host;
    Xe_ContainerList list;
    auto form = std::make_unique<WindowsForm>(u"gone");
    list.Add(form.get());
    Xe_WindowObject window(&host, form.get());
    Xe_WindowsObject windows(&form->m_windowList, Xe_WString(), form.get(), form.get());
    Xe_WindowsObject others(&list, Xe_WString(u"gone"), form.get(), form.get());
    EXPECT_EQ(windows.GetID(), Xe_WString(u"gone.windows"));
    form.reset();

    EXPECT_EQ(window.GetForm(), nullptr);
    Xe_Variant result(Xe_WString(u"unset"));
    EXPECT_EQ(window.CallMethod(Xe_WString(u"GetHandle"), nullptr, result), -2);
    EXPECT_EQ(windows.GetItemCount(), -1);
    EXPECT_TRUE(windows.GetID().IsEmpty());
    EXPECT_EQ(others.GetItem(0, result), 0);
    EXPECT_EQ(others.GetItem(Xe_WString(u"gone"), result), 0);
    EXPECT_EQ(others.GetProperty(Xe_WString(u"ChildFormCount"), nullptr, result), 0);
    EXPECT_EQ(U8(result), "unset");
}
