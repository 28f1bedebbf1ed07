// The application control as a host meets it in a container: the platform's
// notifications as events by identifier with the host's answers going back, and the
// methods that need no running application.
#include <xeport/mfcctl.h>
#include <xeport/mfcocc.h>
#include <xeport/msgbox.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXControls.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_Registry.h"
#include "form_control_util.h"
#include "ui_test_util.h"

using namespace formtest;

namespace {

// Stands on both sides of the application control. As the platform, the tests call its
// notification methods directly on control; as the host, they read site.events, reply through the
// site.answer callback, or invoke methods by identifier through d. A reply runs while its event is
// being fired and writes into the by-reference arguments, and the recorded texts include what it
// wrote. Events pile up and a reply stays installed until a test replaces it, so the order of
// clearing, installing and calling matters.
CKestrovaPCtrl* AppControlOf(const CWnd& w) {
    return ControlOfClass<CKestrovaPCtrl>(w);
}

// Hosts one application control in a child window of host. Container support and the class factory
// come first, because CreateControl finds the class by its identifier, and host needs its window
// before the site can become its child.
struct AppControl : uitest::UiTest {
    void SetUp() override {
        UiTest::SetUp();
        AfxEnableControlContainer();
        ASSERT_TRUE(CKestrovaPCtrl::factory.Register());
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                  nullptr, nullptr));
        ASSERT_TRUE(site.CreateControl(CLSID_KestrovaP, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50},
                                       &host, 1));
        control = AppControlOf(site);
        ASSERT_NE(control, nullptr);
        // FALSE asks for the interface without a reference of its own, so TearDown has nothing to
        // release. Both d and control are borrowed from the site and end with its window.
        d = control->GetIDispatch(FALSE);
    }
    void TearDown() override {
        site.DestroyWindow();
        host.DestroyWindow();
        CKestrovaPCtrl::factory.Revoke();
        UiTest::TearDown();
    }
    CKestrovaXApp app;
    Host host;
    Site site;
    CKestrovaPCtrl* control = nullptr;
    IDispatch* d = nullptr;
};

using Args16 = std::vector<std::u16string>;

} // namespace

TEST_F(AppControl, NotificationsBecomeEventsWithTheirArgumentsInTheEventsOrder) {
    const Xe_WString a(u"a"), b(u"b"), c(u"c");
    // args holds the event's arguments in the host's order, with "disp" for an interface argument.
    // A platform argument need not travel: OnAddLog(a, 3) fires its event with the text and drops
    // the 3.
    struct Row {
        const char* name;
        std::function<void()> call;
        DISPID id; // 0: no event
        Args16 args;
    } rows[] = {
        {"BeforeNavigate", [&] { control->OnBeforeNavigate(a, b, c); }, 1, {u"disp", u"a", u"b", u"c"}},
        {"LoadCompleted", [&] { control->OnLoadCompleted(a, b, c); }, 6, {u"disp", u"a", u"b", u"c"}},
        {"NavigateComplete", [&] { control->OnNavigateComplete(a, b, c); }, 14, {u"disp", u"a", u"b", u"c"}},
        {"Lock", [&] { control->OnLock(1); }, 2, {u"disp", u"1"}},
        {"AddLog", [&] { control->OnAddLog(a, 3); }, 3, {u"disp", u"a"}},
        {"ShowStatusBar", [&] { control->OnShowStatusBar(0); }, 10, {u"disp", u"0"}},
        {"ShowTitleBar", [&] { control->OnShowTitleBar(1); }, 5, {u"disp", u"1"}},
        {"ExitApplication", [&] { control->OnExitApplication(); }, 17, {}},
        {"Error", [&] { control->OnError(-7, a); }, 9, {u"disp", u"-7", u"a"}},
        {"ArrangeWindow", [&] { EXPECT_EQ(control->OnArrangeWindow(nullptr, a), 0); }, 18, {u"disp", u"a"}},
        {"EnableMenuItem", [&] { control->OnEnableMenuItem(nullptr, a, 0); }, 19, {u"a", u"0"}},
        {"SetPosition", [&] { control->OnSetPosition(a, 12); }, 21, {u"a", u"12"}},
        {"SetTitle", [&] { control->OnSetTitle(b); }, 25, {u"b"}},
        {"SetWindowPosition", [&] { EXPECT_EQ(control->OnSetWindowPosition(1, 2, 3, 4), 1); }, 22,
         {u"1", u"2", u"3", u"4"}},
        {"UserNotify", [&] { control->OnUserNotify(5, u"m"); }, 26, {u"5", u"m"}},
        {"ChangedGlobalInfo", [&] { control->OnChangedGlobalInfo(a, b); }, 27, {u"a", u"b"}},
        {"Communication", [&] { control->OnCommunication(0, 0); }, 4, {u"disp", u"0"}},
        // What the application control leaves to the platform.
        {"Close", [&] { control->OnClose(nullptr); }, 0, {}},
        {"Closing", [&] {
             int flag = 1;
             control->OnClosing(&flag);
             EXPECT_EQ(flag, 1);
         }, 0, {}},
        {"Capture", [&] { EXPECT_EQ(control->OnCapture(1), 0); }, 0, {}},
        {"FormSize", [&] { control->OnFormSize(nullptr, 0, 10, 10); }, 0, {}},
        {"FormMenu", [&] { control->OnFormMenu(nullptr); }, 0, {}},
        {"UnloadMenu", [&] { control->OnUnloadMenu(); }, 0, {}},
        {"BeforeClose", [&] {
             int flag = 0;
             control->OnBeforeClose(&flag);
             EXPECT_EQ(flag, 0);
         }, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Without this the size checks would count events of earlier rows. The ASSERT on exactly
        // one event also guards the access to events[0].
        site.events.clear();
        r.call();
        if (!r.id) {
            EXPECT_TRUE(site.events.empty());
            continue;
        }
        ASSERT_EQ(site.events.size(), 1u);
        EXPECT_EQ(site.events[0].id, r.id);
        EXPECT_EQ(site.events[0].args, r.args);
    }
}

TEST_F(AppControl, TheHostsAnswersGoBackToThePlatform) {
    const Xe_WString u(u"u"), g(u"g"), s(u"s");
    struct Case {
        const char* name;
        bool handled;
        LONG hostResult;
        LONG answer;      // what the notification answers
        LONG result;      // the result it gives the platform
    } cases[] = {
        {"unhandled", false, 7, 0, 1},
        {"handled", true, 7, 0, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Arguments 8 and 9 of this event are the handled flag and the result. The unhandled row
        // writes neither and the platform gets 1; the handled row writes both and 7 goes back. The
        // notification itself answers 0 both times, unlike the window requests further down.
        site.answer = [&](DISPID id, const Args& a) {
            if (id == 15 && k.handled) {
                a.SetBool(8, true);
                a.SetI4(9, k.hostResult);
            }
        };
        Xe_Variant result;
        // The method takes the size before the place: 300 and 200 are width and height, 10 and 20
        // left and top. The event turns them round to 10, 20, 300, 200, followed by the flag and
        // the result that the last, handled case wrote.
        EXPECT_EQ(control->OnOpen(nullptr, u, g, 300, 200, s, 10, 20, result), k.answer);
        EXPECT_EQ(result.ToInteger(), k.result);
    }
    // The event carries URL, argument, style, left, top, width and height in that order.
    EXPECT_EQ(site.events.back().args,
              (Args16{u"disp", u"u", u"g", u"s", u"10", u"20", u"300", u"200", u"1", u"7"}));

    struct Window {
        const char* name;
        DISPID id;
        // Place of the handled flag; the result follows it. NewWindow has nine arguments before
        // them, numbered 0 to 8, so its flag is 9 and its result 10.
        UINT handledAt;
        std::function<LONG(Xe_Variant&)> call;
    } windows[] = {
        {"NewWindow", 12, 9, [&](Xe_Variant& r) { return control->OnNewWindow(nullptr, u, g, s, 1, 2, s, 3, 4, r); }},
        {"NewWindowEx", 13, 11,
         [&](Xe_Variant& r) { return control->OnNewWindowEx(nullptr, u, g, s, u, g, 1, 2, s, 3, 4, r); }},
        {"AddFrame", 30, 11,
         [&](Xe_Variant& r) { return control->OnAddFrame(nullptr, u, g, 1, 2, 3, 4, s, 5, 6, s, r); }},
        {"AddFrameEx", 31, 13,
         [&](Xe_Variant& r) { return control->OnAddFrameEx(nullptr, u, g, s, u, 1, 2, 3, 4, s, 5, 6, s, r); }},
    };
    for (const Window& w : windows) {
        for (bool handled : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (handled ? " handled" : " left alone"));
            site.answer = [&](DISPID id, const Args& a) {
                if (id != w.id) return;
                if (handled) a.SetBool(w.handledAt, true);
                // Written even when the flag is not, to separate the two: 42 reaches the platform
                // both times, and the return value alone tells whether the host took the request,
                // 0 for handled and -1 for left alone.
                a.SetI4(w.handledAt + 1, 42);
            };
            Xe_Variant result;
            EXPECT_EQ(w.call(result), handled ? 0 : -1);
            EXPECT_EQ(result.ToInteger(), 42);
        }
    }

    // Dialog: a result only when handled, and then only a value that is not empty.
    site.answer = nullptr;
    Xe_Variant dialog(Xe_WString(u"before"));
    control->OnDialog(nullptr, u, g, 300, 200, s, 10, 20, dialog);
    EXPECT_EQ(dialog.ToInteger(), 1);
    site.answer = [&](DISPID id, const Args& a) {
        if (id != 16) return;
        VARIANT* out = V_VARIANTREF(&a[8]);
        VariantClear(out);
        V_VT(out) = VT_BSTR;
        V_BSTR(out) = SysAllocString(u"done");
        a.SetBool(9, true);
    };
    control->OnDialog(nullptr, u, g, 300, 200, s, 10, 20, dialog);
    EXPECT_EQ(dialog.ToString(), Xe_WString(u"done"));
    // The flag is set but the variant stays empty, so dialog keeps the "done" of the call before.
    // This step depends on running after that one.
    site.answer = [&](DISPID id, const Args& a) {
        if (id == 16) a.SetBool(9, true);
    };
    control->OnDialog(nullptr, u, g, 300, 200, s, 10, 20, dialog);
    EXPECT_EQ(dialog.ToString(), Xe_WString(u"done"));

    // Values the host writes back.
    site.answer = [&](DISPID id, const Args& a) {
        if (id == 20) a.SetI4(1, 640);
        if (id == 23 || id == 24) {
            VARIANT& out = a[id == 23 ? 2 : 0];
            *V_BSTRREF(&out) = SysAllocString(u"800");
        }
    };
    EXPECT_EQ(control->OnGetPosition(Xe_WString(u"WIDTH")), 640);
    Xe_Variant info;
    EXPECT_EQ(control->OnGetPlatformInfo(Xe_Variant(Xe_WString(u"t")), Xe_Variant((LONG)3), info), 1);
    // The text stays a text here, while the form control turns the same answer "800" into an
    // integer.
    EXPECT_EQ(info.vt, XE_VAR_STRING);
    EXPECT_EQ(info.ToString(), Xe_WString(u"800"));
    EXPECT_EQ(site.events.back().args, (Args16{u"t", u"3", u"800"}));
    Xe_Variant title;
    control->OnGetTitle(title);
    EXPECT_EQ(title.ToString(), Xe_WString(u"800"));

    // Leaving the exit flag alone allows the exit; clearing it refuses.
    for (bool clear : {false, true}) {
        site.answer = [&](DISPID id, const Args& a) {
            if (id == 29 && clear) a.SetBool(0, false);
        };
        // A start value that is neither answer, so both rounds prove that the method wrote the
        // flag.
        int flag = -5;
        control->OnBeforeExitApplication(&flag);
        EXPECT_EQ(flag, clear ? 0 : 1);
    }
}

TEST_F(AppControl, AlertsAreCutAt4096CharactersAndConfirmAnswersOk) {
    xeport::MessageBoxScript boxes;
    // One scripted answer for each box in the order they open: two alerts, then a confirmation
    // ended by OK and one ended by Cancel. The choice comes back through result as 1 or 0.
    for (const int answer : {IDOK, IDOK, IDOK, IDCANCEL}) boxes.Push(answer);
    EXPECT_EQ(control->OnAlert(Xe_WString(), Xe_WString(std::u16string(5000, u'x').c_str())), 0);
    EXPECT_EQ(control->OnAlert(Xe_WString(), Xe_WString(std::u16string(4096, u'y').c_str())), 0);
    Xe_Variant result;
    EXPECT_EQ(control->OnConfirm(Xe_WString(), Xe_WString(u"sure?"), result), 0);
    EXPECT_EQ(result.ToInteger(), 1);
    control->OnConfirm(Xe_WString(), Xe_WString(u"sure?"), result);
    EXPECT_EQ(result.ToInteger(), 0);
    ASSERT_EQ(boxes.Count(), 4);
    // The limit is inclusive: 5000 characters become 4096 and three dots, 4099 in all, while
    // exactly 4096 pass unchanged.
    EXPECT_EQ(boxes.At(0).text, std::u16string(4096, u'x') + u"...");
    EXPECT_EQ(boxes.At(1).text, std::u16string(4096, u'y'));
    EXPECT_EQ(boxes.At(0).type, (UINT)MB_ICONINFORMATION);
    EXPECT_EQ(boxes.At(3).type, (UINT)(MB_ICONINFORMATION | MB_OKCANCEL));
}

TEST_F(AppControl, MethodsThatNeedNoRunningApplication) {
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    // The manager is reached through a global function and may already hold entries, so the test
    // compares with the count it found instead of 0. An unchanged count shows that neither the
    // null picture nor the look-up of a start document added an application.
    const int before = manager->Count();
    // No picture: nothing is looked up.
    VARIANT none;
    VariantInit(&none);
    V_VT(&none) = VT_DISPATCH;
    V_DISPATCH(&none) = nullptr;
    VARIANT ok = Call(d, 3, {Text(u"http://127.0.0.1:1/none.xml"), none});
    EXPECT_EQ(V_VT(&ok), VT_BOOL);
    EXPECT_TRUE(V_BOOL(&ok));
    EXPECT_EQ(manager->Count(), before);

    HRESULT hr = S_OK;
    VARIANT reserved = Call(d, 17, {Text(u"m"), I4(1), I4(2)}, &hr);
    EXPECT_EQ(V_I4(&reserved), (LONG)E_NOTIMPL);

    // The identity goes out with a reference of its own: a host that releases it
    // keeps the control alive.
    for (int i = 0; i < 3; ++i) {
        VARIANT self = Call(d, 18);
        ASSERT_EQ(V_VT(&self), VT_UNKNOWN);
        EXPECT_EQ(V_UNKNOWN(&self), control->GetControllingUnknown());
        VariantClear(&self);
    }
    EXPECT_EQ(AppControlOf(site), control);

    // The start document of a key: the user's registry first, nothing when unknown.
    CRegistry key;
    const std::u16string path = std::u16string(KESTROVA_SETTINGS_KEY) + u"host7";
    ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, path.c_str()));
    ASSERT_TRUE(key.SetValue(u"StartXML", u"http://127.0.0.1:1/start.xml"));
    VARIANT known = Call(d, 12, {Text(u"host7")});
    EXPECT_EQ(ArgText(known), u"http://127.0.0.1:1/start.xml");
    VariantClear(&known);
    VARIANT unknown = Call(d, 12, {Text(u"nobody")});
    EXPECT_EQ(ArgText(unknown), u"");
    VariantClear(&unknown);
    EXPECT_EQ(manager->Count(), before);
}
