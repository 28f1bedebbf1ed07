// The host event handler as the platform calls it: through the interface, with
// the host's scripted answers coming back.
#include <gtest/gtest.h>

#include "XePlatformLib/Xe_Form.h"
#include "recording_host.h"

namespace {

// Sets the id directly, which is all the recording host needs to print a form in its call lines.
struct NamedForm : Xe_Form {
    explicit NamedForm(const WCHAR* id) { m_strID = id; }
};

TEST(HostEventHandler, ADialogIsRecordedWithItsArgumentsAndAnswersTheHostsResult) {
    RecordingHost host;
    host.dialogResult = Xe_Variant(u"chosen");
    NamedForm form(u"main");
    // Calls go through the base interface, so they reach the host by virtual dispatch as the
    // platform's own calls do.
    Xe_PlatformEventHandler* handler = &host;

    Xe_Variant result;
    handler->OnDialog(&form, u"app::dlg.xml", u"a=1", 320, 200, u"modal", 10, 20, result);
    // A null form is allowed and is recorded as "null". Empty strings leave empty places between
    // the commas, so the number of fields stays the same.
    handler->OnDialog(nullptr, u"", u"", 0, 0, u"", -1, -1, result);

    ASSERT_EQ(2u, host.calls.size());
    EXPECT_EQ("OnDialog(main,app::dlg.xml,a=1,320,200,modal,10,20,chosen)", host.calls[0]);
    EXPECT_EQ("OnDialog(null,,,0,0,,-1,-1,chosen)", host.calls[1]);
    EXPECT_EQ(Xe_WString(u"chosen"), result.ToString());
}

TEST(HostEventHandler, ExitCanBeRefusedByClearingTheFlag) {
    RecordingHost host;
    Xe_PlatformEventHandler* handler = &host;
    // The flag goes in as 1, meaning that the exit may proceed. The host either leaves it alone or
    // clears it to refuse.
    int flag = 1;
    handler->OnBeforeExitApplication(&flag);
    EXPECT_EQ(1, flag);
    host.clearExitFlag = 1;
    handler->OnBeforeExitApplication(&flag);
    EXPECT_EQ(0, flag);
    EXPECT_EQ(2u, host.calls.size());
}

TEST(HostEventHandler, ScriptedAnswersComeBackInCallOrder) {
    RecordingHost host;
    host.positionValue = 3;
    host.openResult = -1;
    host.newWindowResult = 0;
    host.newWindowExResult = -1;
    host.addFrameResult = 0;
    // The user's answer travels in the result variant, apart from the return value: OnConfirm
    // returns 0 below while the result reads "1".
    host.confirmResult = Xe_Variant(u"1");
    NamedForm form(u"f");
    Xe_PlatformEventHandler* h = &host;
    Xe_Variant result;

    EXPECT_EQ(3, h->OnGetPosition(u"ChildFormCount"));
    EXPECT_EQ(-1, h->OnOpen(&form, u"p.xml", u"", 1, 2, u"", 3, 4, result));
    EXPECT_EQ(0, h->OnNewWindow(&form, u"w1", u"p.xml", u"", 1, 2, u"", 3, 4, result));
    EXPECT_EQ(-1, h->OnNewWindowEx(&form, u"w2", u"s.xml", u"l.xml", u"p.xml", u"", 1, 2, u"", 3, 4,
                                   result));
    EXPECT_EQ(0, h->OnAddFrame(&form, u"fr", u"p.xml", 0, 0, 9, 8, u"left", 1, 2, u"", result));
    EXPECT_EQ(0, h->OnConfirm(u"Kestrova", u"Sure?", result));
    EXPECT_EQ(Xe_WString(u"1"), result.ToString());
    // The recorder writes text as UTF-8, so U+00E9 appears as the two bytes c3 a9 in the expected
    // line.
    h->OnUserNotify(5, u"note \u00e9");
    h->OnLoadFail(u"PellForm", u"x.xml", Xe_Result((int)0x83b03001));

    // The whole list is compared, so a missing, extra or reordered call fails too. OnConfirm's
    // line ends with its result, while the lines for opening windows and frames hold only the
    // arguments.
    const std::vector<std::string> want = {
        "OnGetPosition(ChildFormCount)",
        "OnOpen(f,p.xml,,1,2,,3,4)",
        "OnNewWindow(f,w1,p.xml,,1,2,,3,4)",
        "OnNewWindowEx(f,w2,s.xml,l.xml,p.xml,,1,2,,3,4)",
        "OnAddFrame(f,fr,p.xml,0,0,9,8,left,1,2,)",
        "OnConfirm(Kestrova,Sure?,1)",
        "OnUserNotify(5,note \xc3\xa9)",
        "OnLoadFail(PellForm,x.xml,0x83b03001)",
    };
    EXPECT_EQ(want, host.calls);
}

TEST(HostEventHandler, CallEventRunsTheMessageInTheCallingContainer) {
    RecordingHost host;
    NamedForm form(u"f");
    XE_SENDMSG message;
    message.nEventId = 99907;
    message.strEventName = u"OnClick";
    message.strFunction = u"btn_OnClick";
    Xe_PlatformEventHandler* h = &host;
    // The message is run twice, once directly and once through the host, and both must give the
    // same answer. Only the second run is recorded.
    EXPECT_EQ(form.FireCallbackEvent(message), h->OnCallEvent(message, &form));
    // Without a container there is nothing to run the message in: the answer is 0, but the call is
    // still recorded.
    EXPECT_EQ(0, h->OnCallEvent(message, nullptr));
    ASSERT_EQ(2u, host.calls.size());
    EXPECT_EQ("OnCallEvent(OnClick,btn_OnClick,f)", host.calls[0]);
    EXPECT_EQ("OnCallEvent(OnClick,btn_OnClick,null)", host.calls[1]);
}

} // namespace
