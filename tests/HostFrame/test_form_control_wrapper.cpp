// The form control's wrapper over the single-form module's real control, made by
// its class identifier in a host window as the desktop program makes it: what the
// wrapper sets the control reads back, and its members answer without a platform.
#include <xeport/mfcocc.h>

#include <string>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeHostFrame/XeControlDrivers.h"
#include "xe_class_registry.h"
#include "xe_peer.h"

namespace {

const std::u16string kModule = xeport::Utf8ToUtf16(XePeerProgram("KestrovaX330U.so"));

// Each test gets a freshly registered module and a live control. The steps build on each other:
// the class identifier must be registered and MFC's control container enabled before CreateControl
// can make the control, and the host window must exist to be its parent.
struct FormControlWrapper : testing::Test {
    void SetUp() override {
        ASSERT_EQ(XeRunRegSvr(kModule, false), 0u);
        AfxEnableControlContainer();
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                  nullptr));
        ASSERT_TRUE(form.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD | WS_VISIBLE,
                                       RECT{0, 0, 300, 200}, &host, 1000));
    }
    // Undoes SetUp backwards: the control goes before its host, then COM may unload the module,
    // and only then is it unregistered. GoogleTest runs this even when an assertion in SetUp
    // failed.
    void TearDown() override {
        form.DestroyWindow();
        host.DestroyWindow();
        CoFreeUnusedLibraries();
        EXPECT_EQ(XeRunRegSvr(kModule, true), 0u);
    }
    // A property of the control read back by its identifier.
    template <class T> T Read(DISPID id, VARTYPE type) {
        T value{};
        form.GetProperty(id, type, &value);
        return value;
    }
    CWnd host;
    CKestrovaX form;
};

} // namespace

TEST_F(FormControlWrapper, WhatTheWrapperSetsTheControlKeeps) {
    form.SetKey(u"abc");
    form.SetStartXML(u"/app/start.xml");
    form.SetInitURL(u"/app/first.xml");
    form.SetScriptPath(u"/app/scripts");
    form.SetComponentPath(u"/app/comp");
    form.SetSessionURL(u"/app/session");
    form.SetID(u"main");
    form.SetSiteKey(u"c2l0ZQ==");
    form.SetInitBKText(u"");
    form.SetRealMode(TRUE);
    form.SetAutoSize(TRUE);
    form.SetSessionWindow(FALSE);
    form.SetEnableScroll(TRUE);
    form.SetSDI(TRUE);
    form.SetExeValue(u"value");
    // Read through the wrapper's own getter; the values below go by identifier instead, so they do
    // not depend on a getter agreeing with its setter. Identifier 1, for example, must give the
    // u"abc" passed to SetKey.
    EXPECT_EQ(form.GetStartXML(), u"/app/start.xml");
    struct Text {
        DISPID id;
        const char16_t* want;
    } texts[] = {
        {1, u"abc"},           {3, u"/app/first.xml"}, {4, u"/app/scripts"}, {6, u"/app/comp"},
        {13, u"/app/session"}, {17, u"main"},          {18, u"c2l0ZQ=="},    {21, u""}};
    for (const Text& t : texts)
        EXPECT_EQ(Read<std::u16string>(t.id, VT_BSTR), t.want) << "id " << t.id;
    struct Flag {
        DISPID id;
        BOOL want;
    } flags[] = {{10, TRUE}, {14, TRUE}, {15, FALSE}, {16, TRUE}};
    // Both sides are compared with FALSE, so any nonzero value counts as true.
    for (const Flag& f : flags)
        EXPECT_EQ(Read<BOOL>(f.id, VT_BOOL) != FALSE, f.want != FALSE) << "id " << f.id;
}

TEST_F(FormControlWrapper, MembersAnswerBeforeThePlatformStarts) {
    // MFC reports a failed dispatch call by throwing, so these lines check that each call gets
    // through, not what it answers.
    EXPECT_NO_THROW(form.GetFormNo());
    EXPECT_NO_THROW(form.IsDestroyWindow());
    EXPECT_NO_THROW(form.GetDescription());
    EXPECT_NO_THROW(form.GetIconPath());
    EXPECT_NO_THROW(form.GetSelectedURL());
    EXPECT_NO_THROW(form.GetSelectedSource());
    EXPECT_NO_THROW(form.SetMDIStatus(u"busy"));
    EXPECT_NO_THROW(form.SetFormOpenType(u"Max"));
    VARIANT v;
    EXPECT_NO_THROW(v = form.GetRetValue());
    // The caller owns the returned VARIANT and must release what it holds.
    VariantClear(&v);
}
