// The start-up of an application: the host's first request, the stream dispatch of
// the hidden window and the start information handed to the host.
#include <gtest/gtest.h>

#include <xeport/threadid.h>
#include <xeport/user.h>

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformGlobalWnd32.h"
#include "global_test_util.h"
#include "recording_host.h"

namespace {

// These tests drive single steps of an application's start-up and read the result from the load
// state, the recorded error reports and the calls the recording host kept. The fixture joins a
// RecordingGlobal to a RecordingHost. A test then sets the load state by hand or hands the hidden
// window a finished job, instead of waiting for a real download. Messages posted to the window are
// handled only when Pump dispatches them, so a test that leaves it out can still find them in the
// queue.
void Pump() {
    MSG msg;
    for (int round = 0; round < 5; ++round)
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

struct Startup : ::testing::Test {
    RecordingGlobal global;
    RecordingHost host;
    void SetUp() override {
        global.SetEventHandler(&host);
        // Nothing serves this scheme, so a request for the start document fails without any
        // network.
        global.m_strStartURL = u"nosuch://h/start.xml";
    }
    // Members are destroyed in reverse order, so the host goes before the global. Detaching it
    // here keeps the global from calling a host that no longer exists.
    void TearDown() override { global.SetEventHandler(nullptr); }
    Xe_PlatformGlobalWnd32* Window() { return global.m_pOwnerWindow; }
    // A finished start-up download for the window.
    Xe_CommParam* Job(const std::string& body) {
        Xe_CommParam* job = global.GetCacheMng()->m_jobs.GetEmptyComm();
        job->m_strScheme = u"http";
        job->m_strAddress = u"h/start.xml";
        job->m_answer = Bytes(body);
        return job;
    }
    // Only the beginning of a call is compared, so "OnLoadFail(PellMain,," matches whatever error
    // text follows. The order of the calls is not checked.
    bool Called(const std::string& prefix) const {
        for (const std::string& c : host.calls)
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

TEST_F(Startup, AStartThatCannotBeAskedForLeavesTheApplicationUnstarted) {
    // Without a cache folder the session files cannot be prepared; a later request
    // tries again instead of only waiting.
    ManagerSettings settings;
    settings.m.m_nTraceMode = 1;
    ASSERT_TRUE(IsRealMode());
    RecordingGlobal form;
    EXPECT_NE(0, global.GetCIMainInfo(&host, &form));
    EXPECT_EQ(0, global.GetLoadState());
    EXPECT_EQ(u"nosuch://h/start.xml", global.TextOf((int)0x83b03047));
    // Without this, the report of the first request would satisfy the check below. The second
    // request also has to fail: had the state stayed at loading, it would answer 0 and just wait.
    global.reports.clear();
    EXPECT_NE(0, global.GetCIMainInfo(&host, &form));
    EXPECT_TRUE(global.Reported((int)0x83b03047));
    // The form is a local and dies before the fixture's global, so it is taken out of the global
    // first.
    global.DeleteLoadContainer(&form);
}

TEST_F(Startup, WhileStartingAFormWaitsAndWithoutOneTheRequestIsRefused) {
    global.SetState(XE_CONTAINER_LOADING);
    // Without a form there is nothing that could wait, hence -1. With one, the answer is 0 and no
    // second navigation begins.
    EXPECT_EQ(-1, global.GetCIMainInfo(&host, nullptr));
    RecordingGlobal other;
    EXPECT_EQ(0, global.GetCIMainInfo(&host, &other));
    EXPECT_EQ(XE_CONTAINER_LOADING, global.GetLoadState());
    EXPECT_FALSE(Called("OnBeforeNavigate"));
    EXPECT_EQ(&global, other.GetPlatformGlobal());
    global.DeleteLoadContainer(&other);
}

TEST_F(Startup, AFailedDownloadEndsTheStartWithTheReceiversName) {
    global.SetState(XE_CONTAINER_LOADING);
    // The window's name tells which document is being received, and the host sees it as the first
    // argument of the failure call.
    Window()->m_strName = u"PellMain";
    Xe_CommParam* job = Job("");
    // The message in the result is what marks the job as failed.
    job->m_result.AddMsg((int)0x83b03026, "test", __LINE__, u"x", (const WCHAR*)nullptr);
    Window()->SetStream(job);
    Pump();
    EXPECT_EQ(0, global.GetLoadState());
    EXPECT_TRUE(Called("OnLoadFail(PellMain,,"));
}

TEST_F(Startup, AFailureWithoutAHandlerStillEndsTheStart) {
    global.SetEventHandler(nullptr);
    global.SetState(XE_CONTAINER_LOADING);
    // A wParam of -1 ends the start as a failure, while 0 reports completed downloads.
    // SendMessageW returns after the window has handled the message, so no Pump is needed.
    SendMessageW(Window()->m_hWnd, XE_WM_COMPLETEDIMAGEDOWN, (WPARAM)-1, 0);
    EXPECT_EQ(0, global.GetLoadState());
}

TEST_F(Startup, WithoutDomainOrImagesTheStartDocumentCompletesTheDownloads) {
    global.SetState(XE_CONTAINER_LOADING);
    Window()->m_strName = u"PellMain";
    Window()->SetStream(Job("<?xml version=\"1.0\"?><ConnectGroup Id=\"plain\"/>"));
    ASSERT_TRUE(Called("OnLoadCompleted(PellMain,h/start.xml,http://h/start.xml)"));
    EXPECT_FALSE(Called("OnBeforeNavigate(PellDomain"));
    EXPECT_FALSE(Called("OnBeforeNavigate(PellImage"));
    MSG msg;
    // The completion is posted, not handled inside SetStream. PM_NOREMOVE looks at it without
    // taking it out of the queue.
    ASSERT_TRUE(PeekMessageW(&msg, Window()->m_hWnd, XE_WM_COMPLETEDIMAGEDOWN,
                             XE_WM_COMPLETEDIMAGEDOWN, PM_NOREMOVE));
    EXPECT_EQ(0u, (UINT)msg.wParam);
}

TEST_F(Startup, TheDomainDocumentIsReadOrItsFailureEndsTheStart) {
    EXPECT_EQ((LONG)0x83b03001, global.SetDomainStream(u"http://h/d.xml", nullptr, 0));
    EXPECT_EQ((int)0x83b03001, global.m_nLastDocError);
    const std::string domain = "<?xml version=\"1.0\"?><Domain><Item Id=\"a\"/></Domain>";
    EXPECT_EQ(0, global.SetDomainStream(u"http://h/d.xml", (const BYTE*)domain.data(),
                                        (int)domain.size()));
    // A document that is read resets the error left by the failed call before it.
    EXPECT_EQ(0, global.m_nLastDocError);
    global.m_strDomainURL.Empty();
    EXPECT_EQ(-1, global.GetDomainInfo(Window()));
    // The window is renamed even though the empty URL makes the request fail, so a failure is
    // reported under the domain's name.
    EXPECT_EQ(u"PellDomain", std::u16string((const WCHAR*)Window()->m_strName));
}

TEST_F(Startup, ALateHandlerGetsTheStartInformationWithoutANavigation) {
    global.SetState(XE_CONTAINER_STARTED);
    global.FireLoadPlatformGlobal();
    // The whole list is compared, so an additional call or another order fails too. The menu is
    // "null" because no start document was read.
    const std::vector<std::string> expected = {
        "OnLoadMenu(null,nosuch://h/start.xml,nosuch://h/start.xml," +
            Utf8(global.GetDefaultFontInfo() ? global.GetDefaultFontInfo()->GetStr()
                                             : Xe_WString()) +
            ")",
        "OnNavigateComplete(PellMain,nosuch://h/start.xml,nosuch://h/start.xml)"};
    EXPECT_EQ(expected, host.calls);
}

TEST_F(Startup, StartingLoadsTheFormsThatWaited) {
    global.SetState(XE_CONTAINER_LOADING);
    RecordingGlobal form;
    global.GetCIMainInfo(&host, &form);
    EXPECT_EQ(0, global.StartContainer());
    EXPECT_EQ(XE_CONTAINER_STARTED, global.GetLoadState());
    EXPECT_TRUE(Called("OnNavigateComplete(PellMain"));
    global.DeleteLoadContainer(&form);
}

TEST_F(Startup, FormsThatWaitedWithoutAURLOpenTheFirstFormOfTheDefaultGroup) {
    global.m_strFirstURL = u"app::main.xml";
    global.m_strDefaultPrefix = u"app";
    global.StartContainer();
    // No form waits here; the test only checks that the first URL and the prefix are stored as
    // defaults for forms that bring no URL.
    EXPECT_EQ(u"app::main.xml", std::u16string((const WCHAR*)global.m_waitingContainers.m_strDefaultURL));
    EXPECT_EQ(u"app", std::u16string((const WCHAR*)global.m_waitingContainers.m_strDefaultGroup));
}

TEST_F(Startup, ANewResourceGroupLoadsItsImagesAgain) {
    const int answer = global.ResetResourceInfo(u"res", u"2", u"nosuch://h/res", 4, u"xml");
    EXPECT_EQ(u"nosuch://h/res",
              std::u16string((const WCHAR*)global.GetResourceInfo()->GetURL(nullptr)));
    EXPECT_EQ(u"2", std::u16string((const WCHAR*)global.GetResourceInfo()->m_strVersion));
    // The manager provides the image resource; the reload is asked for and a scheme
    // nobody serves makes it fail at once.
    EXPECT_EQ(1, answer);
    EXPECT_TRUE(Called("OnLoadFail(PellImage,nosuch://h/res,"));
}

// The start document's own package, kept by the manager for the group's URL, is the
// application's image list for whoever asks it for a picture.
TEST_F(Startup, TheResourceGroupsSharedPackageIsTheApplicationsImageList) {
    EXPECT_EQ(nullptr, global.GetImageList()); // no resource group yet
    global.ResetResourceInfo(u"res", u"1", u"nosuch://h/shared", 4, u"xml");
    // The URL must equal the one given to ResetResourceInfo, because the manager finds the shared
    // package by it. The addresses are compared below, so a copy of the list would not pass.
    Xe_ImgResource* shared =
        GetPlatformGlobalMng()->GetImgResource(Xe_WString(u"nosuch://h/shared"), &global);
    ASSERT_NE(nullptr, shared);
    ASSERT_EQ(&shared->m_images, global.GetImageList());
    EXPECT_EQ(nullptr, global.GetImageList()->CreateBitmap(Xe_WString(u"none")));
}

TEST_F(Startup, ResettingWithoutACachedCopyChangesNothing) {
    EXPECT_EQ(0, global.ResetCache(Xe_WString(u"http://h/none.xml")));
    EXPECT_EQ(0, global.ResetCache());
    EXPECT_TRUE(host.calls.empty());
}

} // namespace
