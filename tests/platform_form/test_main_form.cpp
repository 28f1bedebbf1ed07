// The main form of a single-form host: its window inside the host window, the thread it
// registers with the platform global, the position and size rules, the attributes it
// writes back, its member tables and the windows it opened from script.
#include <gtest/gtest.h>
#include <xeport/threadid.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "XeScriptLib/Xe_ExprMember.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_MainForm.h"
#include "XeClassLib/Xe_MessageList.h"
#include "comm_doubles.h"
#include "recording_host.h"

namespace {

using namespace commtest;

const int kNoProperty = (int)0x83b01004;
const int kBadArgument = (int)0x83b01008;
const int kWrongUsage = (int)0x83b06000;

std::string Text(const Xe_WString& s) {
    return RecordingHost::Text(s);
}

// The global records what is reported to it, in system-log mode.
class LogGlobal : public CommPlatformGlobal {
public:
    explicit LogGlobal(HandOver& handOver) : CommPlatformGlobal(handOver) { SetInit(0); }
    int IsSystemLogMode() override { return logging; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* m = result.GetMessageW(i);
            std::string line = std::to_string(m->GetCode());
            for (int a = 0; a < m->GetArgCount(); ++a) line += "|" + Text(*m->GetArg(a));
            reports.push_back(line);
        }
    }
    int Reported(int code) const {
        int n = 0;
        for (const std::string& r : reports) n += r.rfind(std::to_string(code), 0) == 0;
        return n;
    }
    int logging = 1;
    std::vector<std::string> reports;
};

class MainFormPeek : public Xe_MainForm {
public:
    using Xe_Component::m_bDesignTime;
    using Xe_Component::m_rect;
    using Xe_Component::m_strBorder;
    using Xe_Container::m_windowList;
    using Xe_Form::m_bScroll;
    using Xe_Form::m_strIcon;
    using Xe_Form::m_strStatus;
    void Initialising(int on) { SetInit(on); }
    std::vector<std::pair<std::string, std::string>> Written() {
        Xe_NamedStrList list;
        EXPECT_EQ(0, OnReqCache(list));
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 0; i < list.Count(); ++i)
            out.emplace_back(Text(list.GetItem(i)->Id()), Text(list.GetItem(i)->Str()));
        return out;
    }
};

class MainForm : public testing::Test {
protected:
    void SetUp() override {
        global = std::make_unique<LogGlobal>(handOver);
        ASSERT_TRUE(hostWnd.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     640, 480, nullptr, nullptr));
        form = std::make_unique<MainFormPeek>();
        form->Init(global.get(), global.get());
    }
    void TearDown() override {
        if (form) form->Destroy();
        form.reset();
        hostWnd.DestroyWindow();
        global.reset();
    }
    LONG Get(const char16_t* name, Xe_Variant& value) {
        return form->GetProperty(Xe_WString(name), nullptr, value);
    }
    LONG Set(const char16_t* name, LONG v) {
        return form->SetProperty(Xe_WString(name), nullptr, Xe_Variant(v));
    }

    HandOver handOver;
    RecordingHost host;
    CWnd hostWnd;
    std::unique_ptr<LogGlobal> global;
    std::unique_ptr<MainFormPeek> form;
};

TEST_F(MainForm, StartsAsATopFormThatScrolls) {
    EXPECT_FALSE(form->IsEmbedded());
    EXPECT_EQ(1, form->IsScroll());
    EXPECT_EQ(nullptr, form->GetParentWnd());
    EXPECT_EQ(global.get(), form->GetPlatformGlobal());
    EXPECT_EQ(global.get(), form->GetOwnerContainer());
    auto written = form->Written();
    EXPECT_NE(written.end(), std::find(written.begin(), written.end(),
                                       std::make_pair(std::string("PidAttrib"), std::string("7"))));
    EXPECT_NE(written.end(), std::find(written.begin(), written.end(),
                                       std::make_pair(std::string("WorkArea"), std::string("true"))));
}

TEST_F(MainForm, WithoutIdTheComponentIsNamedForTheMainForm) {
    RECT rect{0, 0, 400, 300};
    ASSERT_TRUE(form->Create(hostWnd.m_hWnd, rect, 10, 0));
    EXPECT_EQ("Xe_MainForm_", Text(form->GetID()));
    EXPECT_EQ(hostWnd.m_hWnd, form->GetParentWnd());
    ASSERT_NE(nullptr, form->GetFormWnd());
    HWND hwnd = form->GetFormWnd()->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(hostWnd.m_hWnd, ::GetParent(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(MainForm, ScriptMethodsOfTheFormAnswerThroughItsTable) {
    RECT rect{0, 0, 400, 300};
    ASSERT_TRUE(form->Create(hostWnd.m_hWnd, rect, 10, 0));
    auto call = [&](const char16_t* name, Xe_Variant& result) {
        const _EXPR_OBJMETHOD_INFO* row = form->FindObjMethodInfo(Xe_WString(name));
        EXPECT_TRUE(row && row->method);
        return row && row->method ? (form.get()->*row->method)(nullptr, result) : -1;
    };
    Xe_Variant handle;
    ASSERT_EQ(0, call(u"GetHandle", handle));
    EXPECT_EQ((LONG)(INT_PTR)hostWnd.m_hWnd, handle.ToInteger());
    // The form's own method answers, not the missing-member report.
    Xe_Variant found;
    EXPECT_EQ(kBadArgument, call(u"IsExistVar", found));
}

TEST_F(MainForm, HiddenFormStaysHiddenAndTheHostRecordLearnsTheWindow) {
    ASSERT_NE(nullptr, global->m_pHostRecord);
    form->SetID(u"main");
    ASSERT_EQ(0, form->SetProperty(Xe_WString(u"Visible"), nullptr, Xe_Variant(Xe_WString(u"FALSE"))));
    RECT rect{0, 0, 400, 300};
    ASSERT_TRUE(form->Create(hostWnd.m_hWnd, rect, 10, 0));
    EXPECT_EQ("main", Text(form->GetID()));
    HWND hwnd = form->GetFormWnd()->GetSafeHwnd();
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(hwnd, global->m_pHostRecord->hWnd);
}

TEST_F(MainForm, InitRegistersTheThreadAndDestroyReleasesIt) {
    form->Destroy();
    form.reset();
    DWORD thread = 0;
    int afterInit = -2, afterDestroy = -2;
    std::thread ui([&] {
        thread = GetCurrentThreadId();
        MainFormPeek other;
        other.Init(global.get(), global.get());
        afterInit = global->m_threadWindows.FindPGWin32((int)thread, global.get());
        other.Destroy();
        afterDestroy = global->m_threadWindows.FindPGWin32((int)thread, global.get());
    });
    ui.join();
    EXPECT_GE(afterInit, 0);
    EXPECT_EQ(-1, afterDestroy);
}

TEST_F(MainForm, RunningMainFormHasNoScriptPositionOrSize) {
    form->SetID(u"main");
    form->m_rect = RECT{0, 0, 400, 300};
    form->Initialising(0);
    Xe_Variant value((LONG)77);
    EXPECT_EQ(-2, Get(u"Left", value));
    EXPECT_EQ(-2, Get(u"Top", value));
    EXPECT_EQ(-2, Set(u"Left", 5));
    EXPECT_EQ(3, global->Reported(kNoProperty));
    EXPECT_EQ(std::to_string(kNoProperty) + "|main|left", global->reports[0]);

    EXPECT_EQ(0, Set(u"Width", 50));
    EXPECT_EQ(0, Set(u"Height", 60));
    EXPECT_EQ(400, form->m_rect.right);
    EXPECT_EQ(300, form->m_rect.bottom);
    EXPECT_EQ(2, global->Reported(kWrongUsage));
    ASSERT_EQ(0, Get(u"Width", value));
    EXPECT_EQ(400, value.ToInteger());

    // Outside system-log mode nothing is reported, and the answers stay.
    global->logging = 0;
    global->reports.clear();
    EXPECT_EQ(-2, Get(u"Left", value));
    EXPECT_EQ(0, Set(u"Width", 50));
    EXPECT_TRUE(global->reports.empty());
}

TEST_F(MainForm, WhileLoadingSizeSetsTheRectangleAndPositionIsIgnored) {
    form->m_rect = RECT{10, 20, 110, 220};
    form->Initialising(1);
    EXPECT_EQ(0, Set(u"Left", 500));
    EXPECT_EQ(0, Set(u"Top", 600));
    EXPECT_EQ(0, Set(u"Width", 300));
    EXPECT_EQ(0, Set(u"Height", 150));
    EXPECT_EQ(10, form->m_rect.left);
    EXPECT_EQ(20, form->m_rect.top);
    EXPECT_EQ(310, form->m_rect.right);
    EXPECT_EQ(170, form->m_rect.bottom);
    EXPECT_TRUE(global->reports.empty());
}

TEST_F(MainForm, NegativeSizeAtDesignTimeIsAnArgumentError) {
    form->SetID(u"main");
    form->m_rect = RECT{0, 0, 100, 100};
    form->Initialising(0);
    form->m_bDesignTime = 1;
    EXPECT_EQ(kBadArgument, Set(u"Width", -1));
    EXPECT_EQ(kBadArgument, Set(u"Height", -3));
    EXPECT_EQ(std::to_string(kBadArgument) + "|main|Width", global->reports.at(0));
    EXPECT_EQ(std::to_string(kBadArgument) + "|main|Height", global->reports.at(1));
    EXPECT_EQ(0, Set(u"Width", 20)); // a design-time size from script changes nothing either
    EXPECT_EQ(100, form->m_rect.right);
    EXPECT_EQ(0, global->Reported(kWrongUsage));
}

TEST_F(MainForm, WrittenAttributesLeaveOutDefaults) {
    struct Case {
        int scroll;
        const char16_t* border;
        bool scrollWritten;
        bool borderWritten;
    } cases[] = {
        {1, u"", false, false},
        {0, u"", true, false},
        {1, u"none", false, false},
        {1, u"NoNe", false, false},
        {0, u"Sunken", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(Xe_WString(c.border)) + std::to_string(c.scroll));
        form->m_bScroll = c.scroll;
        form->m_strBorder = c.border;
        auto written = form->Written();
        auto find = [&](const char* name) {
            for (auto& w : written)
                if (w.first == name) return w.second;
            return std::string("<none>");
        };
        EXPECT_EQ(c.scrollWritten ? "false" : "<none>", find("scroll"));
        EXPECT_EQ(c.borderWritten ? Text(Xe_WString(c.border)) : "<none>", find("Border"));
    }
}

TEST_F(MainForm, WrittenAttributesKeepTheirOrderAndTheToolTipFont) {
    form->m_strStatus = u"ready";
    form->m_strIcon = u"app.ico";
    form->m_bScroll = 0;
    Xe_FontInfo* tip = form->GetToolTipFont();
    ASSERT_NE(nullptr, tip);
    tip->m_strFace = u"Arial";
    tip->m_nSize = 9;
    tip->m_bBold = 1;
    tip->m_bStrikeOut = 1;
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Status", "ready"},  {"PidAttrib", "7"}, {"Ver", "1.0"}, {"WorkArea", "true"},
        {"scroll", "false"},  {"Icon", "app.ico"}, {"ToolTipFont", "Arial,9,Bold,StrikeOut"},
    };
    EXPECT_EQ(expected, form->Written());
}

TEST_F(MainForm, MemberTablesAreTheMainFormsOwn) {
    EXPECT_EQ(49, form->GetObjPropMapCount());
    EXPECT_EQ(11, form->GetObjMethodMapCount());
    EXPECT_EQ(35, form->GetObjEventMapCount());
    struct Row {
        const char16_t* name;
        const char16_t* defaultText;
        bool setter;
    } rows[] = {
        {u"MDIStatus", u"Normal", true}, {u"PidAttrib", u"7", true},
        {u"OpenType", u"Normal", false}, {u"DisplayFontName", u"", false},
        {u"ToolTipFont", u"Default,-1", true}, {u"WorkArea", u"FALSE", true},
        {u"Scroll", u"TRUE", true},     {u"Left", u"0", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Text(Xe_WString(r.name)));
        const _EXPR_OBJPROP_INFO* row = form->FindObjPropInfo(Xe_WString(r.name));
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(Text(Xe_WString(r.defaultText)), Text(Xe_WString(row->defaultText)));
        EXPECT_EQ(r.setter, row->setter != nullptr);
    }
    EXPECT_EQ("Max,Min,Normal",
              Text(Xe_WString(form->FindObjPropInfo(Xe_WString(u"MDIStatus"))->choices)));
    // Component rows the main form does not publish.
    EXPECT_EQ(nullptr, form->FindObjPropInfo(Xe_WString(u"Text")));
    EXPECT_EQ(nullptr, form->FindObjPropInfo(Xe_WString(u"Border")));

    const _EXPR_OBJMETHOD_INFO* setFont = form->FindObjMethodInfo(Xe_WString(u"SetFont"));
    ASSERT_NE(nullptr, setFont);
    EXPECT_EQ(2, setFont->argCount);
    const _EXPR_OBJMETHOD_INFO* handle = form->FindObjMethodInfo(Xe_WString(u"GetHandle"));
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(1, handle->valueFlag);

    _EXPR_OBJEVENT_INFO* events = form->GetObjEventMap();
    int scrolls = 0;
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(1, events[i].group);
        const bool scroll = events[i].eventNo == 99945 || events[i].eventNo == 99946;
        scrolls += scroll;
        EXPECT_EQ(scroll ? 2 : 0, events[i].argWord);
        EXPECT_EQ(scroll ? 1 : 0, events[i].secondWord);
    }
    EXPECT_EQ(2, scrolls);
    const _EXPR_OBJEVENT_INFO* copy = form->FindObjEventInfo(Xe_WString(u"OnCopyData"));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(99927, copy->eventNo);
    EXPECT_NE(nullptr, form->FindObjEventInfo(Xe_WString(u"ONUIStateChanged")));
}

TEST_F(MainForm, PopupWindowQuestionsSeeLiveWindowsOnly) {
    auto opened = std::make_unique<CommForm>(*global);
    opened->SetID(u"sub1");
    form->m_windowList.Add(opened.get());
    EXPECT_EQ(49, form->GetPopupWindowVarType(Xe_WString(u"sub1")));
    EXPECT_EQ(1000, form->GetPopupWindowVarType(Xe_WString(u"other")));
    EXPECT_EQ(1, form->IsValidPopupWindow(opened.get()));
    EXPECT_EQ(opened.get(), form->GetPopupWindowContext(Xe_WString(u"sub1")));
    EXPECT_EQ(0, form->IsValidPopupWindow(global.get()));
    EXPECT_EQ(0, form->IsValidPopupWindow(nullptr));

    Xe_Container* gone = opened.get();
    opened.reset(); // closed without leaving the list
    EXPECT_EQ(1000, form->GetPopupWindowVarType(Xe_WString(u"sub1")));
    EXPECT_EQ(nullptr, form->GetPopupWindowContext(Xe_WString(u"sub1")));
    EXPECT_EQ(0, form->IsValidPopupWindow(gone));
    form->m_windowList.Delete(gone);
}

TEST_F(MainForm, SetUrlTakesTheHandlerAndKeepsTheUrl) {
    Xe_WString url(u"null"), frame;
    form->SetURL(&host, url, frame);
    EXPECT_EQ(&host, form->GetEventHandler());
    Xe_Variant value;
    ASSERT_EQ(0, form->GetProperty(Xe_WString(u"Url"), nullptr, value));
    EXPECT_EQ("null", Text(value.ToString()));
}

} // namespace
