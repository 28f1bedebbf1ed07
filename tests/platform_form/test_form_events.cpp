// Events of components and forms on their way to script, and the error reporting of a
// form: bubbling through embedded forms, the readiness gate of the single-form hosts,
// OnError, log lines and catalogue texts.
#include <gtest/gtest.h>

#include <thread>

#include <xeport/msgbox.h>
#include <xeport/winmsg.h>

#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_Registry.h"
#include "event_fixtures.h"

namespace {

// The values starting with 0x8 do not fit an int, so the cast makes them negative, while kNotReady
// starts with 0x1 and stays positive. The form tests below see 0x13b04004, which starts the same
// way, logged as a warning.
const int kNoId = (int)0x83b01018;
const int kNoEvent = (int)0x83b01005;
const int kEventFailed = (int)0x83b03049;
const int kNotReady = (int)0x13b04008;
const int kScriptCall = (int)0x83b03016;

// Records how many arguments each event message carried, then runs it as the hosts do.
class CountingHost : public RecordingHost {
public:
    // The count is taken before the base class runs the handler, so it is kept even if the handler
    // destroys the sender. -1 means the message had no argument list at all, which differs from an
    // empty list, counted as 0.
    LONG OnCallEvent(XE_SENDMSG& message, Xe_Container* container) override {
        argCounts.push_back(message.pArgs ? message.pArgs->Count() : -1);
        return RecordingHost::OnCallEvent(message, container);
    }
    std::vector<int> argCounts;
};

// Members are destroyed in reverse order, so the button goes before the form it was built on, and
// the form before the host it points to. Keep this declaration order when adding members.
struct Events : ::testing::Test {
    CountingHost host;
    EventForm form{u"f"};
    EventPart button{&form, u"btn"};
    void SetUp() override { form.SetEventHandler(&host); }
    LONG Fire(int id, const Xe_VariantList* args = nullptr, Xe_Variant* out = nullptr) {
        return button.FireEvent(id, args, out);
    }
};

TEST_F(Events, UnboundNoIdMissingIdAndClosing) {
    // In the table, nothing bound: 0 without reaching the container.
    EXPECT_EQ(0, Fire(99907));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(0, button.IsHandledEvent(99907));
    EXPECT_EQ(0, button.IsHandledEvent(12345));

    // Binding by event name is what makes the id handled: OnClick belongs to 99907 in the event
    // table, while 12345 is in no row. No script is loaded in this test, so IsHandledEvent answers
    // 1 from the binding alone.
    button.SetEventFunction(Xe_WString(u"OnClick"), Xe_WString(u"clicked"));
    EXPECT_EQ(1, button.IsHandledEvent(99907));
    // An id outside the table gives two reports, the cause kNoEvent with the component's id as its
    // argument and the general kEventFailed, which is also the return value.
    EXPECT_EQ(kEventFailed, Fire(12345));
    EXPECT_EQ(1, form.Reported(kNoEvent));
    EXPECT_EQ(1, form.Reported(kEventFailed));
    EXPECT_EQ("btn", form.ArgOf(kNoEvent));

    form.codes.clear();
    EventPart nameless(&form, u"");
    nameless.SetEventFunction(Xe_WString(u"OnClick"), Xe_WString(u"clicked"));
    // Cleared once more after the binding, so that the counts below hold only what FireEvent
    // itself reports for a component with an empty id.
    form.codes.clear();
    EXPECT_EQ(kEventFailed, nameless.FireEvent(99907, nullptr, nullptr));
    EXPECT_EQ(1, form.Reported(kNoId));
    EXPECT_EQ(1, form.Reported(kEventFailed));

    // The button still has its handler bound, so the load state alone turns both answers to 0. No
    // error is reported as a return value either: an event during closing is dropped quietly.
    form.SetLoadState(XE_CONTAINER_CLOSING);
    EXPECT_EQ(0, Fire(99907));
    EXPECT_EQ(0, button.IsHandledEvent(99907));
    form.SetLoadState(XE_CONTAINER_STARTED);
    // The load state is back to started first, which leaves the design-time flag as the only thing
    // that can stop the event.
    button.m_bDesignTime = 1;
    EXPECT_EQ(0, Fire(99907));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(Events, ClickRunsTheBoundFunctionWithTheSenderFirst) {
    // The counter n shows how often the handler ran, and the 5 shows that its return value comes
    // back through the out argument, while FireEvent itself answers 0 for success.
    form.Script(u"var n = 0;\n"
                u"function clicked(obj) { n = n + 1; return 5; }\n");
    button.SetEventFunction(Xe_WString(u"OnClick"), Xe_WString(u"clicked"));
    Xe_Variant out;
    EXPECT_EQ(0, Fire(99907, nullptr, &out));
    EXPECT_EQ("5", Text(out.ToString()));
    // The script function receives obj although no list was passed: the sender travels in the
    // message and is not part of pArgs, hence -1 here.
    EXPECT_EQ(std::vector<int>({-1}), host.argCounts);
    Xe_Variant unused;
    // The script method raises the same event as FireEvent with 99907, so n goes from 1 to 2 and
    // the host sees a second call.
    EXPECT_EQ(0, button.method_Click(nullptr, unused));
    EXPECT_EQ("2", form.Var(u"n"));
    ASSERT_EQ(2u, host.calls.size());
    EXPECT_EQ("OnCallEvent(OnClick,clicked,f)", host.calls[0]);
}

// A key climbs from a button through its div to the form and on to Global, each
// handler able to stop it by returning non-zero.
TEST(EventBubbling, KeyDownClimbsToGlobalUnlessTaken) {
    CountingHost host;
    EventGlobal global;
    EventForm top{u"top"};
    EventForm div{u"div", 1};
    // Embedding gives the div its parent, and with it the next step of the climb. Both forms also
    // get the platform global, which is the last step after the top form.
    div.Embed(&top);
    top.SetPlatformGlobal(&global);
    div.SetPlatformGlobal(&global);
    for (Xe_Container* c : {(Xe_Container*)&global, (Xe_Container*)&top, (Xe_Container*)&div})
        c->SetEventHandler(&host);
    global.SetScript(Xe_WString(u"function k(obj, key) { }\n"), Xe_WString(u"g.js"));
    top.Script(u"function k(obj, key) { return 0; }\n");
    // The variable stop is set from outside later, so one and the same handler first lets the key
    // pass and then takes it. The button's b returns nothing, which counts as not taken.
    div.Script(u"var stop = 0; var key = 0;\n"
               u"function k(obj, key) { return stop; }\n"
               u"function b(obj, k) { key = k; }\n");
    EventPart button(&div, u"btn");
    button.SetEventFunction(Xe_WString(u"OnKeyDown"), Xe_WString(u"b"));
    for (Xe_Component* c : {(Xe_Component*)&global, (Xe_Component*)&top, (Xe_Component*)&div})
        c->SetEventFunction(Xe_WString(u"OnKeyDown"), Xe_WString(u"k"));

    // Key 65 arrives as the script's second parameter, right behind the sender. All four handlers
    // let it pass, so the whole climb answers 0.
    EXPECT_EQ(0, button.FireDefaultKeyDownEvent(WM_KEYDOWN, 65, 1));
    EXPECT_EQ("65", div.Var(u"key"));
    EXPECT_EQ(std::vector<std::string>({"OnCallEvent(OnKeyDown,b,div)", "OnCallEvent(OnKeyDown,k,div)",
                                        "OnCallEvent(OnKeyDown,k,top)",
                                        "OnCallEvent(OnKeyDown,k,global)"}),
              host.calls);
    // The button's own event carries 6 arguments and the event of each container above it 7. The
    // handlers declare only two parameters, so a script may ignore the rest.
    EXPECT_EQ(std::vector<int>({6, 7, 7, 7}), host.argCounts);

    host.calls.clear();
    // With stop at 1 the button's handler still runs first, then the div's takes the key. That
    // makes two host calls and a result of 1, and neither the top form nor Global is asked.
    div.SetCtxVar(Xe_WString(u"stop"), Xe_Variant((LONG)1), 0);
    EXPECT_EQ(1, button.FireDefaultKeyDownEvent(WM_KEYDOWN, 66, 1));
    EXPECT_EQ(2u, host.calls.size());
}

// A div its form owns, as the component library's divs are: destroying it takes it off
// its form's list of child forms.
class HeldDiv : public EventForm {
public:
    explicit HeldDiv(Xe_Container* outer) : EventForm(u"div", 1), m_pOuter(outer) { Embed(outer); }
    ~HeldDiv() override {
        // The outer form is held by a plain pointer, so it is tested before use: the div may be
        // destroyed when that form is already gone.
        if (Xe_Object::IsValid(m_pOuter)) m_pOuter->UnRegisterChildContainer(this);
    }

private:
    Xe_Container* m_pOuter;
};

// A handler may destroy the component that raised the event, or the div it stands in,
// at any height of the climb: each raiser whose object is gone stops there, and no
// right-button handling of the form follows for a destroyed component.
TEST(EventBubbling, AHandlerDestroyingTheRaiserEndsItsEventThere) {
    using Raise = LONG (*)(Xe_Component&);
    // The lambdas in the table capture nothing and so convert to plain function pointers, which
    // lets one loop raise five different events through the same member.
    struct Kind {
        const char16_t* event;
        Raise raise;
    } kinds[] = {
        {u"OnKeyDown", [](Xe_Component& c) { return c.FireDefaultKeyDownEvent(WM_KEYDOWN, 65, 1); }},
        {u"OnRButtonDown",
         [](Xe_Component& c) {
             return c.FireDefaultRButtonDownEvent(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 4));
         }},
        {u"OnRButtonUp",
         [](Xe_Component& c) {
             return c.FireDefaultRButtonUpEvent(WM_RBUTTONUP, 0, MAKELPARAM(3, 4));
         }},
        {u"OnMouseOver",
         [](Xe_Component& c) {
             return c.FireDefaultMouseMoveEvent(WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
         }},
        {u"OnMouseOut",
         [](Xe_Component& c) { return c.FireDefaultMouseLeaveEvent(WM_MOUSELEAVE, 0, 0); }},
    };
    enum Level { kButton, kDiv, kTop };
    // Which object's event runs the handler and what the handler destroys: the div's
    // script destroys the button, the top form's the div.
    struct Handler {
        // The object whose event is bound and the script holding the function need not match. The
        // button's handler dropDiv is defined only in the top form's script, so its name is found
        // through the div's parent.
        Level at;
        const char16_t* function;
        bool buttonGoes, divGoes;
    } handlers[] = {
        {kButton, u"dropButton", true, false}, {kButton, u"dropDiv", true, true},
        {kDiv, u"dropButton", true, false},    {kDiv, u"dropDiv", true, true},
        {kTop, u"dropDiv", true, true},
    };
    // The form hears of right-button presses only outside real mode, as the mouse test further
    // down shows. With the mode at 1 the check that rbuttons stays empty would prove nothing. The
    // old value is restored at the end because the mode outlives this test.
    const int was = SetRealMode(0);
    for (const Kind& k : kinds) {
        for (const Handler& h : handlers) {
            SCOPED_TRACE(Text(k.event) + " at " + std::to_string(h.at) + " runs " +
                         Text(h.function));
            // Everything is built anew for each of the 25 combinations, since a round leaves the
            // button or the whole div destroyed.
            CountingHost host;
            EventGlobal global;
            EventForm top{u"top"};
            // The div and the button come from the heap because the script's Destroy ends their
            // life in the middle of a round; whatever it leaves is held by the form above it.
            auto* div = new HeldDiv(&top);
            top.Hold(div, u"div");
            auto* button = new EventPart(div, u"btn");
            div->Hold(button, u"btn");
            for (Xe_Container* c : {(Xe_Container*)&global, (Xe_Container*)&top, (Xe_Container*)div}) {
                c->SetPlatformGlobal(&global);
                c->SetEventHandler(&host);
            }
            top.Script(u"var dropped = 0;\n"
                       u"function dropDiv(obj) { dropped = dropped + 1; Destroy(\"div\"); }\n");
            div->Script(u"function dropButton(obj) { Destroy(\"btn\"); }\n");
            Xe_Component* at = h.at == kButton ? (Xe_Component*)button
                               : h.at == kDiv  ? (Xe_Component*)div
                                               : (Xe_Component*)&top;
            // Only one of the three objects gets a binding, so the handler runs at exactly the
            // height under test and the event has to climb there through objects without one.
            at->SetEventFunction(Xe_WString(k.event), Xe_WString(h.function));

            // The drop functions return nothing, which would count as 0. The 1 therefore comes
            // from the raiser noticing that its object is gone, and it keeps the event from
            // climbing further.
            EXPECT_EQ(1, k.raise(*button));
            // Once the div is gone, both local pointers dangle, so only the top form may be asked.
            // A count of 1 in dropped shows the handler was not run a second time higher up.
            if (h.divGoes) {
                EXPECT_EQ(nullptr, top.FindComponent(Xe_WString(u"div")));
                EXPECT_EQ("1", top.Var(u"dropped"));
            } else {
                // This has to be an ASSERT, because the next line goes through the div pointer and
                // must not run if the div was destroyed.
                ASSERT_NE(nullptr, top.FindComponent(Xe_WString(u"div")));
                EXPECT_EQ(nullptr, div->FindComponent(Xe_WString(u"btn")));
            }
            EXPECT_TRUE(top.rbuttons.empty());
        }
    }
    SetRealMode(was);
}

TEST_F(Events, MouseOutCarriesOnlyTheSenderAndRightPressReachesTheForm) {
    form.Script(u"var seen = 0;\nfunction out(obj) { seen = seen + 1; }\n");
    button.SetEventFunction(Xe_WString(u"OnMouseOut"), Xe_WString(u"out"));
    EXPECT_EQ(0, button.FireDefaultMouseLeaveEvent(WM_MOUSELEAVE, 0, 0));
    EXPECT_EQ("1", form.Var(u"seen"));
    ASSERT_FALSE(host.argCounts.empty());
    EXPECT_EQ(-1, host.argCounts[0]);

    // x = -2 as a signed half, 65534 unsigned.
    const LPARAM at = (LPARAM)((7u << 16) | 0xfffeu);
    // No handler is bound for the right button, yet the press reaches the form while the mode is
    // 0. In mode 1 the same call adds nothing, so the list stays at one entry.
    const int was = SetRealMode(0);
    EXPECT_EQ(0, button.FireDefaultRButtonDownEvent(WM_RBUTTONDOWN, MK_RBUTTON, at));
    ASSERT_EQ(1u, form.rbuttons.size());
    EXPECT_EQ("btn@65534,7", form.rbuttons[0]);
    SetRealMode(1);
    EXPECT_EQ(0, button.FireDefaultRButtonDownEvent(WM_RBUTTONDOWN, MK_RBUTTON, at));
    EXPECT_EQ(1u, form.rbuttons.size());
    SetRealMode(was);
}

TEST_F(Events, ComponentFireOnErrorDropsNotReady) {
    form.Script(u"var src = \"\";\nfunction err(obj, code, msg, s) { src = s; }\n");
    form.SetEventFunction(Xe_WString(u"OnError"), Xe_WString(u"err"));
    Xe_Result notReady;
    // The typed null ends the list of message arguments. The cast is needed because a bare nullptr
    // in a variable argument list would not arrive as a character pointer type.
    notReady.AddMsg(kNotReady, "t", 1, (const WCHAR*)nullptr);
    // The script's src stays empty, which shows the handler was not run. The second report below
    // differs only in its code and text, and that one does get through with the component's id as
    // source.
    button.FireOnError(notReady);
    EXPECT_EQ("", form.Var(u"src"));
    Xe_Result failed;
    failed.AddMsg(kScriptCall, "t", 1, u"x", (const WCHAR*)nullptr);
    button.FireOnError(failed);
    EXPECT_EQ("btn", form.Var(u"src"));
}

// ---- the single-form hosts' handler call

TEST_F(Events, CallbackEventAnswersAndGate) {
    EXPECT_EQ(-1, form.FireCallbackEvent(nullptr));
    form.Script(u"var ran = 0;\nfunction h(obj) { ran = ran + 1; }\n"
                u"");
    form.SetEventFunction(Xe_WString(u"OnError"), Xe_WString(u""));
    // The message is filled by hand as a host would receive it: the sender names the form and the
    // button, and the function is given directly, so no binding of OnClick is needed.
    XE_SENDMSG message;
    message.nEventId = 99907;
    message.sender.SetObject(&form, &button, &button);
    message.strFunction = u"h";
    EXPECT_EQ(0, form.FireCallbackEvent(message));
    EXPECT_EQ("1", form.Var(u"ran"));

    // Not ready: a third argument other than 5, 6 or 8 stops the call.
    Xe_VariantList args;
    for (LONG v : {1, 2, 7}) args.Add(Xe_Variant(v));
    message.pArgs = &args;
    form.SetLoadState(XE_CONTAINER_LOADING);
    EXPECT_EQ(kNotReady, form.FireCallbackEvent(message));
    // Index 2 is the third argument. The message only points to the list, so changing 7 to 6 here
    // is seen by the next call without touching the message, and ran goes from 1 to 2.
    args.GetItem(2)->Set((LONG)6);
    EXPECT_EQ(0, form.FireCallbackEvent(message));
    EXPECT_EQ("2", form.Var(u"ran"));
    // The third argument is still 6 and would pass the gate, so the 0 without a run comes from the
    // closing state.
    form.SetLoadState(XE_CONTAINER_CLOSING);
    EXPECT_EQ(0, form.FireCallbackEvent(message));
    EXPECT_EQ("2", form.Var(u"ran"));
    form.SetLoadState(XE_CONTAINER_STARTED);

    // A handler missing from the script of a form without parent is reported with the
    // sender as source (the form's OnError runs h).
    message.pArgs = nullptr;
    // Reusing h as the OnError handler makes the report countable: the absent function cannot run,
    // so the step of ran from 2 to 3 is the error handler.
    form.SetEventFunction(Xe_WString(u"OnError"), Xe_WString(u"h"));
    message.strFunction = u"absent";
    EXPECT_EQ(kScriptCall, form.FireCallbackEvent(message));
    EXPECT_EQ("3", form.Var(u"ran"));
}

// A handler's run answers what the host function it calls last answered: 9998 stays
// (the form may be gone), 9999 counts as 0, anything else but 0 is reported with the
// sender as source, in every mode; so is a handler the script does not have.
TEST(CallbackEvents, AnswersOfTheHandler) {
    struct Answering : EventForm {
        using EventForm::EventForm;
        LONG GetScriptFuncValue(const Xe_WString& name, const Xe_VariantList* args,
                                Xe_Variant& result) override {
            if (name != Xe_WString(u"answer")) return EventForm::GetScriptFuncValue(name, args, result);
            return code;
        }
        // The script does not define answer, so the form has to announce it as a script function
        // here; only then does the call in h arrive at GetScriptFuncValue, which returns the code
        // under test.
        int GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) override {
            return name == Xe_WString(u"answer") ? XE_EXPR_KIND_SCRIPTFUNC
                                                 : EventForm::GetMethodType(name, info);
        }
        LONG code = 0;
    };
    RecordingHost host;
    Answering form{u"f"};
    form.SetEventHandler(&host);
    EventPart button{&form, u"btn"};
    form.Script(u"var src = \"\"; var code = \"\";\n"
                u"function h(obj) { answer(); }\n"
                u"function err(obj, c, msg, s) { code = c; src = s; }\n");
    form.SetEventFunction(Xe_WString(u"OnError"), Xe_WString(u"err"));
    XE_SENDMSG message;
    message.nEventId = 99907;
    message.sender.SetObject(&form, &button, &button);
    message.strFunction = u"h";
    struct Case {
        LONG answer;
        int logMode;
        LONG result;
        const char* source; // "" when nothing is reported
    };
    for (const Case& c : {Case{9999, 1, 0, ""}, Case{9998, 1, 9998, ""}, Case{0, 1, 0, ""},
                          Case{3, 1, 3, "btn"}, Case{-1, 1, -1, "btn"}, Case{3, 0, 3, "btn"},
                          Case{-1, 0, -1, "btn"}, Case{9998, 0, 9998, ""}}) {
        SCOPED_TRACE(c.answer);
        SCOPED_TRACE(c.logMode);
        // Without this reset the source of an earlier case would remain: "btn" left by the case of
        // 3 would make a later unreported 9998 look reported.
        form.SetCtxVar(Xe_WString(u"src"), Xe_Variant(u""), 0);
        form.code = c.answer;
        form.logMode = c.logMode;
        EXPECT_EQ(c.result, form.FireCallbackEvent(message));
        EXPECT_EQ(c.source, form.Var(u"src"));
        // When nothing is reported, code still holds the value of an earlier case, so it is
        // compared only for the cases that name a source.
        if (*c.source) {
            EXPECT_EQ(std::to_string(kScriptCall), form.Var(u"code"));
        }
    }
    message.strFunction = u"absent";
    for (const int logMode : {1, 0}) {
        SCOPED_TRACE(logMode);
        form.SetCtxVar(Xe_WString(u"src"), Xe_Variant(u""), 0);
        form.logMode = logMode;
        EXPECT_EQ(kScriptCall, form.FireCallbackEvent(message));
        EXPECT_EQ("btn", form.Var(u"src"));
    }
}

// ---- error reporting

TEST(FormErrors, WarningsHonourDisableWarning) {
    EventForm form{u"f"};
    Xe_Result warning;
    // The leading digit of a log entry tells its channel: 0 for a system error, 1 for a run-time
    // error and 2 for a trace, as the entries further down show.
    warning.AddMsg((int)0x13b04004, "t", 1, u"w", u"C", (const WCHAR*)nullptr);
    form.OnSystemError(warning);
    ASSERT_EQ(1u, form.logs.size());
    EXPECT_EQ(0u, form.logs[0].find("0:warning : "));
    EXPECT_EQ('\n', form.logs[0].back());

    CRegistry key;
    ASSERT_TRUE(key.CreateKey(CRegistry::currentUser,
                              u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings"));
    // The setting takes effect on the next report of the same form, so the second identical
    // warning leaves the log at one entry.
    ASSERT_TRUE(key.SetValue(u"DisableWarning", (DWORD)1));
    form.OnSystemError(warning);
    EXPECT_EQ(1u, form.logs.size());
    // The registry outlives this test, so the value is taken out again; otherwise warnings would
    // stay silent for later tests of the same run.
    key.DeleteValue(u"DisableWarning");

    Xe_Result error;
    error.AddMsg(kNoId, "t", 1, (const WCHAR*)nullptr);
    form.OnSystemError(error);
    form.OnRunTimeError(error);
    form.OnDebugTrace(Xe_WString(u"trace\n"));
    ASSERT_EQ(4u, form.logs.size());
    EXPECT_NE(std::string::npos, form.logs[1].find("Component ID is empty."));
    EXPECT_EQ('1', form.logs[2][0]);
    EXPECT_EQ("2:trace\n", form.logs[3]);

    // An embedded form logs through its parent.
    EventForm div{u"div", 1};
    div.Embed(&form);
    div.OnDebugTrace(Xe_WString(u"inner"));
    EXPECT_EQ("2:inner\n", form.logs.back());
    EXPECT_TRUE(div.logs.empty());
}

TEST(FormErrors, OnErrorArgumentsBoxesAndHost) {
    xeport::MessageBoxScript boxes;
    EventForm form{u"f"};
    form.Script(u"var got = \"\";\n"
                u"function err(obj, code, msg, src) { got = code + \"|\" + src; }\n");
    form.SetEventFunction(Xe_WString(u"OnError"), Xe_WString(u"err"));
    RecordingHost host;
    form.SetEventHandler(&host);
    Xe_Result failed;
    failed.AddMsg(kScriptCall, "t", 1, u"fn", (const WCHAR*)nullptr);
    // The source is empty here, and the handler receives a fixed default name in its place. The
    // host is told as well, after the handler ran, and no box appears.
    form.FireOnError(Xe_WString(), failed);
    EXPECT_EQ(std::to_string(kScriptCall) + "|Kestrova", form.Var(u"got"));
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(0u, host.calls.back().find("OnError(0x83b03016,"));
    EXPECT_EQ(0, boxes.Count());

    // Without a host a box shows every error, whatever the log mode; the handler runs
    // only through a host, so the event itself is not seen then.
    form.SetEventHandler(nullptr);
    for (int mode : {1, 0}) {
        form.logMode = mode;
        form.FireOnError(Xe_WString(u"src"), failed);
    }
    ASSERT_EQ(2, boxes.Count());
    EXPECT_NE(std::u16string::npos, boxes.At(0).text.find(u"failed to call appropriate script"));

    // While the form initialises, or closing, the record goes to InitError.
    form.SetInit(1);
    form.FireOnError(Xe_WString(u"a"), failed);
    form.SetInit(0);
    form.SetLoadState(XE_CONTAINER_CLOSING);
    form.FireOnError(Xe_WString(u"b"), failed);
    EXPECT_EQ(std::vector<std::string>({"1:a", "0:b"}), form.initErrors);
    EXPECT_EQ(2, boxes.Count());
}

// An OnError handler that reports again on its own thread is not raised twice, while
// another user-interface thread's error still gets through.
TEST(FormErrors, ReentryIsDroppedPerThread) {
    struct Reentrant : EventForm {
        using EventForm::EventForm;
        // The override reports again from inside its own report. The base class entry would come
        // back here without end if it did not drop the nested call, so raised would never stay at
        // 1.
        void FireOnError(tag_XE_ERRORMSG* record) override {
            ++raised;
            Xe_Result again;
            again.AddMsg(kScriptCall, "t", 1, u"x", (const WCHAR*)nullptr);
            Xe_Container::FireOnError(Xe_WString(u"again"), again);
            // Joining at once keeps again alive for the thread that captured it by reference, and
            // lets second.raised be read afterwards without a race. The other form has no partner
            // of its own, so it starts no further thread.
            if (other) std::thread([&] { other->Xe_Container::FireOnError(Xe_WString(u"o"), again); }).join();
            (void)record;
        }
        using Xe_Container::FireOnError;
        int raised = 0;
        Reentrant* other = nullptr;
    };
    Reentrant first{u"a"}, second{u"b"};
    first.other = &second;
    Xe_Result failed;
    failed.AddMsg(kScriptCall, "t", 1, u"x", (const WCHAR*)nullptr);
    first.FireOnError(Xe_WString(u"s"), failed);
    EXPECT_EQ(1, first.raised);
    EXPECT_EQ(1, second.raised);
    // A later, separate error is raised normally: the mark against re-entry lasts only as long as
    // the outer call.
    first.FireOnError(Xe_WString(u"s"), failed);
    EXPECT_EQ(2, first.raised);
}

TEST(FormErrors, CatalogueTextsFillOnlyTheArgumentsGiven) {
    EventForm form{u"f"};
    Xe_WString out(u"kept");
    // A code the catalogue does not know answers 0 and leaves the output text as it was, so a
    // caller can keep a default in it.
    EXPECT_EQ(0, form.MakeErrMsg(out, 0x7ffffff0));
    EXPECT_EQ(0, form.MakeMsg(out, 0x7ffffff0));
    EXPECT_EQ("kept", Text(out));

    // The text has room for two arguments around the dot. With only one given, the second place
    // becomes empty and the dot stays, hence "(btn.)".
    EXPECT_EQ(1, form.MakeErrMsg(out, kNoEvent, {Xe_WString(u"btn")}));
    EXPECT_EQ("ErrorNo=[" + std::to_string(kNoEvent) +
                  "], Msg=[Appropriate Event does not exist.(btn.)]\n",
              Text(out));
    // An argument that looks like a placeholder is inserted as plain text and not filled again, so
    // "%s" and "7" give "%s.7". The third argument has no place in the text and is dropped.
    EXPECT_EQ(1, form.MakeMsg(out, kEventFailed, {Xe_WString(u"%s"), Xe_WString(u"7"),
                                                  Xe_WString(u"extra")}));
    EXPECT_EQ("%s.7 Event failure.", Text(out));
    EXPECT_EQ(1, form.MakeErrMsg(out, kNoId));
    EXPECT_EQ(0u, Text(out).find("ErrorNo=["));
}

} // namespace
