// The platform global's life, settings and small operations, and the platform
// manager's list of running applications with their hidden thread windows.
#include <gtest/gtest.h>

#include <thread>

#include <xeport/threadid.h>

#include "global_test_util.h"
#include "recording_host.h"
#include "wstring_print.h"
#include "xe_temp_dir.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobalWnd32.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

// The code has its top bit set, so as an int it is negative; the cast gives it the type that Init
// returns.
const int kErrUrl = (int)0x83b03004;

// In all three states Init returns 0 and takes the key, the component path and the design-time
// flag, but leaves the cache manager and the host record alone.
TEST(PlatformGlobal, InitOnARunningApplicationOnlyTakesTheHostsNames) {
    for (int state : {1, 2, 3}) {
        RecordingGlobal global;
        global.m_strStartURL = u"http://h/app/start.xml";
        global.SetState(state);
        // Read before Init, because these values come from the constructor and the test must show
        // that they did not change.
        const Xe_WString agent = global.GetCacheMng()->GetAgentInfo();
        const int retry = global.GetCacheMng()->GetRetryCnt();
        EXPECT_EQ(0, global.Init(u"Key2", u"/nowhere", u"/scripts", u"/modules", u"app::a.xml", 3,
                                 10, u"win32", 800, 600, 1, u"exe value"));
        EXPECT_EQ(Xe_WString(u"Key2"), global.m_strHostKey);
        EXPECT_EQ(Xe_WString(u"/modules"), global.m_strComponentPath);
        EXPECT_EQ(1, global.IsDesignTime());
        // Neither manager was set up, and the host value was not taken.
        EXPECT_TRUE(global.GetCacheMng()->GetCacheDir().IsEmpty());
        EXPECT_EQ(agent, global.GetCacheMng()->GetAgentInfo());
        EXPECT_EQ(retry, global.GetCacheMng()->GetRetryCnt());
        EXPECT_TRUE(global.m_pHostRecord->strValue.IsEmpty());
        // Only state 3 counts as ready, and Init must not alter that.
        EXPECT_EQ(state == 3 ? 1 : 0, global.IsReady());
    }
}

// The start address is read from m_strStartURL, which is left empty here. The error code is the
// same with and without tracing; only the report to the host depends on the trace mode.
TEST(PlatformGlobal, InitWithoutStartDocumentFails) {
    ManagerSettings keep;
    for (int trace : {1, 0}) {
        keep.m.m_nTraceMode = trace;
        RecordingGlobal global;
        EXPECT_EQ(kErrUrl, global.Init(u"Demo", u"", u"", u"", u"", 1, 30, u"", 800, 600, 0,
                                       u"value"));
        // The check comes before any set-up: after the failure there is no cache directory, and
        // the host value has not been stored.
        EXPECT_TRUE(global.GetCacheMng()->GetCacheDir().IsEmpty());
        EXPECT_TRUE(global.m_pHostRecord->strValue.IsEmpty());
        if (trace) {
            // Stops the test if nothing was reported, so that the text is asked for only when
            // there is one.
            ASSERT_TRUE(global.Reported(kErrUrl));
            EXPECT_EQ(std::u16string(u"StartXML is NULL"), global.TextOf(kErrUrl));
        } else {
            EXPECT_TRUE(global.reports.empty());
        }
    }
}

TEST(PlatformGlobal, InitPreparesDownloads) {
    XeTempDir dir;
    RecordingGlobal global;
    // Must be set before Init, which fails without it.
    global.m_strStartURL = u"http://h/app/start.xml";
    EXPECT_EQ(0, global.Init(u"Demo", dir.WPath(), u"/scripts", u"", u"", 2, 15, u"win32", 1024,
                             768, 0, u"exe value"));
    EXPECT_FALSE(global.GetCacheMng()->GetCacheDir().IsEmpty());
    // The last two parts are built from the arguments: the system name and the screen size as
    // width x height.
    EXPECT_EQ(Xe_WString(u"Kestrova 3.3;win32;1024x768"), global.GetCacheMng()->GetAgentInfo());
    EXPECT_EQ(2, global.GetCacheMng()->GetRetryCnt());
    EXPECT_EQ(Xe_WString(u"exe value"), global.m_pHostRecord->strValue);
    // After Init the http protocol can be found by name; a negative index would mean that it is
    // missing.
    EXPECT_GE(global.GetProtocolMng()->FindComponent(u"http"), 0);
    EXPECT_EQ(-1, global.m_nExitPhase);
}

// There are 64 colours, 0 to 63. Outside that range reading gives 0 and setting returns 0 without
// storing anything.
TEST(PlatformGlobal, UserColours) {
    RecordingGlobal global;
    EXPECT_EQ(0u, global.GetUserColor(-1));
    EXPECT_EQ(0u, global.GetUserColor(64));
    EXPECT_EQ(0, global.SetUserColor(64, u"red"));
    EXPECT_EQ(0, global.SetUserColor(-1, u"red"));
    EXPECT_EQ(1, global.SetUserColor(0, u"#102030"));
    // The text is written red, green, blue, but the stored value has red in the lowest byte:
    // #102030 becomes 0x302010.
    EXPECT_EQ(0x302010u, global.GetUserColor(0));

    Xe_NamedStrList colours;
    // The names are matched without regard to case: "User1" and "user2" both find their place.
    colours.AddStr(u"User1", u"WINDOW", 0);
    colours.AddStr(u"user2", u"user0", 0);
    colours.AddStr(u"User63", u"#010203", 0);
    // Reading the list rewrites the whole table. Entry 0 was set to 0x302010 above and is not
    // named in the list, so it loses that colour.
    EXPECT_EQ(0, global.MakeUserColorInfo(colours));
    // System colour names become their RGB values; a user colour name stays a code,
    // since no platform global resolves it while the table is read.
    const DWORD window = GetRGBColor((DWORD)GetColorValue(u"WINDOW", 0, nullptr), nullptr);
    // The expected value is worked out at run time, as the window colour depends on the system's
    // settings.
    EXPECT_EQ(window, global.GetUserColor(1));
    EXPECT_EQ(0x40000000u, global.GetUserColor(2));
    EXPECT_EQ(0x030201u, global.GetUserColor(63));
    // An entry the list does not name reads as an empty text.
    EXPECT_EQ((DWORD)GetColorValue(u"", 1, nullptr), global.GetUserColor(0));
}

// Only the first "::" divides the name, and only when something stands before it: "svc::x::y"
// gives "svc" and "x::y", while "::a" stays whole. An empty rest is allowed, as in "a::".
TEST(PlatformGlobal, SeparatesGroupPrefixes) {
    struct Case {
        const WCHAR* name;
        int result;
        const WCHAR* prefix;
        const WCHAR* path;
    } cases[] = {
        {u"::a", 0, u"", u"::a"},
        {u"svc::x::y", 1, u"svc", u"x::y"},
        {u"plain.xml", 0, u"", u"plain.xml"},
        {u"a::", 1, u"a", u""},
    };
    for (const Case& c : cases) {
        // The prefix starts as "old", so the cases without a prefix show that it is emptied and
        // not just left alone.
        Xe_WString prefix(u"old"), path;
        EXPECT_EQ(c.result, Xe_PlatformGlobal::SeperateAppGroupID(c.name, prefix, path));
        EXPECT_EQ(Xe_WString(c.prefix), prefix);
        EXPECT_EQ(Xe_WString(c.path), path);
    }
}

// A component that records the actions handed to it.
class Listener : public Xe_Form {
public:
    int records = 0;
    Xe_WString lastAction;
    LONG Record(Xe_Component*, const Xe_WString& action, const Xe_VariantList*) override {
        ++records;
        lastAction = action;
        return 0;
    }
};

TEST(PlatformGlobal, ActionListener) {
    RecordingGlobal global;
    Listener first, second;
    // Without a listener the action goes nowhere and the result is -1.
    EXPECT_EQ(-1, global.Record(&first, u"click", nullptr));
    EXPECT_EQ(0, global.IsRecording());
    EXPECT_EQ(1, global.setActionListener(&first));
    // A listener that is already set is not replaced; the second is refused with 0 and the first
    // stays.
    EXPECT_EQ(0, global.setActionListener(&second));
    EXPECT_EQ(1, global.IsRecording());
    // The first argument is the component the action belongs to, not the receiver: the action
    // reaches the first listener although the second is passed. The result is -1 here as well, so
    // it does not tell whether a listener was called.
    EXPECT_EQ(-1, global.Record(&second, u"click", nullptr));
    EXPECT_EQ(1, first.records);
    EXPECT_EQ(0, second.records);
    EXPECT_EQ(Xe_WString(u"click"), first.lastAction);
    // Passing null takes the listener away, and doing so twice is allowed. Only then can another
    // one be set.
    EXPECT_EQ(1, global.setActionListener(nullptr));
    EXPECT_EQ(0, global.IsRecording());
    EXPECT_EQ(1, global.setActionListener(nullptr));
    EXPECT_EQ(1, global.setActionListener(&second));
}

TEST(PlatformGlobal, WaitingContainers) {
    RecordingGlobal global;
    Listener form;
    EXPECT_EQ(-1, global.AddLoadContainer(nullptr));
    EXPECT_EQ(-1, global.DeleteLoadContainer(nullptr));
    EXPECT_EQ(0, global.AddLoadContainer(&form));
    // Adding the same container again succeeds but keeps one entry. Adds are not counted, so a
    // single delete removes it and the next returns -1.
    EXPECT_EQ(0, global.AddLoadContainer(&form));
    EXPECT_EQ(1, global.m_waitingContainers.Count());
    EXPECT_EQ(0, global.DeleteLoadContainer(&form));
    EXPECT_EQ(-1, global.DeleteLoadContainer(&form));
}

TEST(PlatformGlobal, SettingsLiveInTheManager) {
    ManagerSettings keep;
    RecordingGlobal global;
    EXPECT_EQ(0, global.SetShowStatusBar(0));
    // The value was set through the platform global but is found in the manager, so it is shared
    // by all platform globals of the process.
    EXPECT_EQ(0, keep.m.m_bStatusBar);
    EXPECT_EQ(0, global.GetShowStatusBar());
    EXPECT_EQ(0, global.SetAboutString(u"About"));
    Xe_WString text;
    EXPECT_EQ(0, global.GetAboutString(text));
    EXPECT_EQ(Xe_WString(u"About"), text);
    EXPECT_EQ(0, global.SetCodePage(949));
    EXPECT_EQ(949u, global.GetCodePage());
    // The text lives in the manager and would outlast this platform global, so it is emptied for
    // the tests that follow.
    global.SetAboutString(u"");
}

TEST(PlatformGlobalList, FindsByKeyAndOwner) {
    RecordingGlobal a, b;
    // Only the addresses matter: an owner is an opaque pointer that is compared and not read.
    int ownerA = 0, ownerB = 0;
    a.m_strStartURL = u"http://h/Start.xml";
    a.m_pOwner = &ownerA;
    b.m_strStartURL = u"http://h/start.XML";
    b.m_pOwner = &ownerB;
    Xe_PlatformGlobalList list;
    // The list must not delete its entries, since both platform globals live on the stack.
    list.Add(&a);
    list.Add(&b);
    // A null owner matches any, so the first entry with this URL is found, whatever its case. With
    // an owner both must match, which gives index 1 below.
    EXPECT_EQ(0, list.FindPlatformGlobal(u"HTTP://H/START.XML", nullptr));
    EXPECT_EQ(1, list.FindPlatformGlobal(u"http://h/start.xml", &ownerB));
    EXPECT_EQ(-1, list.FindPlatformGlobal(u"http://h/other.xml", nullptr));
    // Two entries match this URL and the result is 1; with no match it is 0.
    EXPECT_EQ(1, list.CountWindow(u"http://h/start.xml"));
    EXPECT_EQ(0, list.CountWindow(u"http://h/other.xml"));
    EXPECT_EQ(&b, list.GetSafeItem(1, Xe_WString(u"http://h/start.xml")));
    EXPECT_EQ(nullptr, list.GetSafeItem(2, Xe_WString(u"http://h/start.xml")));
    EXPECT_EQ(&a, &list[0]);
    // Out of range: one shared empty platform global.
    EXPECT_EQ(&list[5], &list[-1]);
    EXPECT_TRUE(list[5].m_strStartURL.IsEmpty());
}

TEST(PlatformGlobalMng, OneGlobalPerUrlAndOwner) {
    Xe_PlatformGlobalMng& m = *GetPlatformGlobalMng();
    // The manager is shared by the whole process, and the counts below hold only if earlier tests
    // removed their platform globals.
    ASSERT_EQ(0, m.Count());
    // An empty manager counts as ready, because no platform global is left to wait for.
    EXPECT_EQ(1, m.IsAllReady());
    int hostA = 0, hostB = 0;
    Xe_PlatformGlobal* a = m.GetPlatformGlobal(u"http://h/start.xml", &hostA);
    // The same URL with another owner makes a second platform global. Asking again for a known
    // pair, or with a null owner, returns an existing one.
    Xe_PlatformGlobal* b = m.GetPlatformGlobal(u"http://h/start.xml", &hostB);
    EXPECT_NE(a, b);
    EXPECT_EQ(&hostB, b->m_pOwner);
    EXPECT_EQ(a, m.GetPlatformGlobal(u"HTTP://H/START.XML", nullptr));
    EXPECT_EQ(b, m.GetPlatformGlobal(u"http://h/Start.xml", &hostB));
    EXPECT_EQ(2, m.Count());

    a->m_strHostKey = u"KeyA";
    b->m_strHostKey = u"KeyB";
    Xe_WString url(u"untouched");
    m.GetStartXML(u"keyb", url, nullptr);
    EXPECT_EQ(Xe_WString(u"http://h/start.xml"), url);
    // Set again so that the next call shows that an unknown key leaves the caller's text as it
    // was.
    url = u"untouched";
    m.GetStartXML(u"KeyC", url, nullptr);
    EXPECT_EQ(Xe_WString(u"untouched"), url);

    EXPECT_EQ(0, m.IsAllReady());
    // The pointer b must not be used after this; the manager has removed that platform global.
    EXPECT_EQ(0, m.DestroyPlatformGlobal(b).GetLastCode());
    EXPECT_EQ(1, m.Count());
    EXPECT_EQ(0, m.DestroyAllPlatformGlobal().GetLastCode());
    EXPECT_EQ(0, m.Count());
    EXPECT_EQ(1, m.IsAllReady());
}

TEST(PlatformGlobalMng, HandsTheHostHandlerToGlobalsWithoutOne) {
    Xe_PlatformGlobalMng& m = *GetPlatformGlobalMng();
    RecordingHost first, second;
    Xe_PlatformGlobal* a = m.GetPlatformGlobal(u"x://a.xml", nullptr);
    Xe_PlatformGlobal* b = m.GetPlatformGlobal(u"x://b.xml", nullptr);
    // Set before the manager gets its own handler, so b shows that a handler already there is
    // kept.
    b->SetEventHandler(&second);
    m.SetEventHandler(&first);
    EXPECT_EQ(&first, a->GetEventHandler());
    EXPECT_EQ(&second, b->GetEventHandler());
    // Takes the handler away only where it is this one: a loses it, b keeps the other.
    m.SetRemoveEventHandler(&first);
    EXPECT_EQ(nullptr, a->GetEventHandler());
    EXPECT_EQ(&second, b->GetEventHandler());
    // The platform globals would outlive both hosts, which are on the stack, and b still points at
    // one of them. The manager must also be empty for the tests that count its entries.
    m.DestroyAllPlatformGlobal();
}

TEST(PlatformGlobalMng, ImageResourcesByUrl) {
    Xe_PlatformGlobalMng& m = *GetPlatformGlobalMng();
    // The manager is the process's: starts that ran before left their images in it.
    m.Clear();
    // The first request for a URL adds the resource; the next one, in other case, finds the same
    // object.
    Xe_ImgResource* r = m.GetImgResource(u"http://h/img.pkg", nullptr);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(r, m.GetImgResource(u"HTTP://H/IMG.PKG", nullptr));
    // This adds a second resource without looking for a URL, so the count becomes 2.
    EXPECT_NE(r, m.AddImgResource());
    EXPECT_EQ(2, m.m_imageResources.Count());
    m.Clear();
    EXPECT_EQ(0, m.m_imageResources.Count());
}

TEST(ThreadWindows, RegistrationsAreCounted) {
    RecordingGlobal g1, g2;
    Xe_PGWin32List list;
    EXPECT_EQ(-1, list.FindPGWin32(5, nullptr));
    EXPECT_EQ(nullptr, list.GetThreadID(-1, nullptr));
    // The result is the index of the entry. Adding thread 6 twice gives index 1 both times, with
    // the second add counted on the same entry.
    EXPECT_EQ(0, list.AddID(5, &g1));
    EXPECT_EQ(1, list.AddID(6, &g2));
    EXPECT_EQ(1, list.AddID(6, &g2));
    // -1 gives the first window whatever its platform global.
    EXPECT_EQ(list.GetItem(0), list.GetThreadID(-1, &g2));
    EXPECT_EQ(&g1, list.GetThreadID(-1, &g2)->m_pPlatformGlobal);
    // Thread 6 is registered for g2, so g1 does not find it, while a null platform global matches
    // any.
    EXPECT_EQ(nullptr, list.GetThreadID(6, &g1));
    EXPECT_EQ(list.GetItem(1), list.GetThreadID(6, nullptr));
    // The result is the number of references left, or -1 for a thread that is not registered.
    EXPECT_EQ(-1, list.ReleaseID(7, nullptr));
    // Two references: the first release keeps the entry.
    EXPECT_EQ(1, list.ReleaseID(6, &g2));
    EXPECT_EQ(1, list.FindPGWin32(6, &g2));
    EXPECT_EQ(0, list.ReleaseID(6, &g2));
    EXPECT_EQ(-1, list.FindPGWin32(6, &g2));
    EXPECT_EQ(0, list.ReleaseID(5, &g1));
    EXPECT_EQ(0, list.Count());
}

TEST(ThreadWindows, TheConstructingThreadIsRegistered) {
    RecordingGlobal global;
    // AddID has not been called yet: the constructor has registered the current thread with one
    // reference.
    Xe_PlatformGlobalWnd32* window = global.GetDefaultPlatformGlobalWnd32();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(GetCurrentThreadId(), window->GetThreadID());
    EXPECT_EQ(&global, window->m_pPlatformGlobal);
    EXPECT_EQ(0, global.AddID(GetCurrentThreadId()));
    EXPECT_EQ(2, window->m_nRefs);
    // The result is 0 although one reference remains, unlike the list's own ReleaseID, which
    // returns the number left.
    EXPECT_EQ(0, global.ReleaseID(GetCurrentThreadId()));
    EXPECT_EQ(1, window->m_nRefs);
}

// Built on one thread, destroyed on another: the builder's registration goes with the
// platform global, and a window someone still holds no longer points at it.
TEST(ThreadWindows, DestroyedOnAnotherThreadLeavesNoWindowBound) {
    RecordingGlobal* global = nullptr;
    DWORD builder = 0;
    // The join makes sure that the thread has ended and that both variables are written before
    // they are read here.
    std::thread([&] {
        global = new RecordingGlobal;
        builder = GetCurrentThreadId();
    }).join();
    ASSERT_NE(nullptr, global);
    // Only the building thread is registered; the thread that runs the test has no window, which
    // makes the delete below come from a stranger.
    EXPECT_EQ(-1, global->m_threadWindows.FindPGWin32((int)GetCurrentThreadId(), nullptr));
    Xe_PlatformGlobalWnd32* window = global->GetDefaultPlatformGlobalWnd32();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(builder, window->GetThreadID());
    window->AddRef(); // a late job still holds it
    // The destructor cannot go by the current thread's id, which differs from the builder's; it
    // has to clear the registration it made itself.
    delete global;
    EXPECT_EQ(nullptr, window->m_pPlatformGlobal);
    // The reference taken above is the last one, so 0 is left once it is released.
    EXPECT_EQ(0, window->Release());

    // Without another holder the builder's window goes with the platform global
    // (LeakSanitizer checks it).
    std::thread([&] { global = new RecordingGlobal; }).join();
    delete global;
}

} // namespace
