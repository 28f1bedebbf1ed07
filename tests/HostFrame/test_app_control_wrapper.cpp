// The application control's wrapper over the single-form module's real control, made by
// its class identifier in a host window as the main frame makes it: every member reaches
// the control by its identifier and answers for an application that is not running.
#include <xeport/mfcocc.h>

#include <string>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeHostFrame/XeControlDrivers.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "xe_class_registry.h"
#include "xe_peer.h"

namespace {

const std::u16string kModule = xeport::Utf8ToUtf16(XePeerProgram("KestrovaX330U.so"));
const char16_t kStart[] = u"http://127.0.0.1:1/none.xml";

struct AppControlWrapper : testing::Test {
    void SetUp() override {
        ASSERT_EQ(XeRunRegSvr(kModule, false), 0u);
        AfxEnableControlContainer();
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                  nullptr));
        ASSERT_TRUE(app.CreateControl(CLSID_KestrovaP, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, &host, 1001));
    }
    void TearDown() override {
        // The applications the calls made for the start document go with the control.
        if (IUnknown* owner = app.GetPlatformOleControl()) {
            Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
            if (Xe_PlatformGlobal* global = manager->GetPlatformGlobal(Xe_WString(kStart), owner))
                manager->DestroyPlatformGlobal(global);
            owner->Release();
        }
        app.DestroyWindow();
        host.DestroyWindow();
        CoFreeUnusedLibraries();
        EXPECT_EQ(XeRunRegSvr(kModule, true), 0u);
    }
    CWnd host;
    CKestrovaP app;
};

} // namespace

TEST_F(AppControlWrapper, TheIdentityOutlivesTheReferencesTheWrapperHandsOut) {
    IUnknown* first = app.GetPlatformOleControl();
    ASSERT_NE(first, nullptr);
    first->Release();
    IUnknown* second = app.GetPlatformOleControl();
    EXPECT_EQ(second, first);
    second->Release();
    EXPECT_NE(app.GetControlUnknown(), nullptr);
}

TEST_F(AppControlWrapper, MembersAnswerForAnApplicationThatIsNotRunning) {
    EXPECT_EQ(app.GetStartXML(u"nobody"), u"");
    EXPECT_FALSE(app.IsLoadedPlatformGlobal(u"nobody", kStart));
    EXPECT_EQ(app.GetConnectionGroupInfo(kStart), nullptr);
    CXeAxDomDriver menu(app.GetMenu(kStart));
    ASSERT_NE(menu.m_lpDispatch, nullptr);
    EXPECT_EQ(menu.GetTagName(), u"");
    EXPECT_EQ(menu.GetElementCount(), 0);
    CXePictureDriver picture = app.CreateBitmap(kStart, u"no_such_image");
    EXPECT_EQ(picture.m_lpDispatch, nullptr);
    EXPECT_TRUE(app.DestroyBitmap(kStart, nullptr));
    EXPECT_TRUE(app.CallScript(kStart, u"1"));
    EXPECT_NO_THROW(app.AddChildForm(kStart, 0));
    VARIANT notAList;
    VariantInit(&notAList);
    V_VT(&notAList) = VT_I4;
    V_I4(&notAList) = 3;
    EXPECT_NO_THROW(app.CallEvent(kStart, u"OnSize", notAList));
}
