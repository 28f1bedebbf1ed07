// Forms of documents holding divs and pop-up divs that the library, loaded by name,
// makes: a top form on a host window of a platform global whose start document names
// the library's containers, and whose documents at "tst:", "tsa:", "tsb:" and "tsc:"
// URLs the scripted adapter module serves (tst at once, the others on workers, each
// scheme one document). Every component event the top form runs is logged as a line
// before its script runs.
#pragma once

#include <gtest/gtest.h>
#include <xeport/module.h>
#include <xeport/user.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Xe_PlatformGlobalMng.h"
#include "comm_doubles.h"
#include "edit_host.h"
#include "table_fixtures.h"
#include "xe_bin_dir.h"

namespace divtest {

using xecomtest::U8;

inline std::string Text(const Xe_Variant& v) {
    return U8(v.ToString());
}

class DivGlobal : public commtest::CommPlatformGlobal {
public:
    explicit DivGlobal(commtest::HandOver& handOver) : CommPlatformGlobal(handOver) {
        SetInit(0);
        std::u16string start = u"<Start><Container>";
        for (const char16_t* type : {u"XeDiv", u"XePopupDiv", u"XeShape", u"XeEdit"})
            start += std::u16string(u"<Component Id='") + type + u"' Name='" + type +
                     u"' Module='XeComctl330' Path='BIN'/>";
        start += u"</Container></Start>";
        for (size_t at; (at = start.find(u"BIN")) != std::u16string::npos;)
            start.replace(at, 3, XeBinDir());
        m_startDocument.LoadXML(Xe_WString(start.c_str()));
        m_pContainerSection = m_startDocument.FindTagRecurs(u"Container", 0);
    }
    LONG OnLoadScript(Xe_CommParam* job) override { return Xe_Container::OnLoadScript(job); }
    int IsSystemLogMode() override { return 1; }
    void AddLog(const Xe_WString&, int) override {}
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) codes.push_back(result.GetMessageW(i)->GetCode());
    }
    // Started, as a platform global is once its start document is in.
    void Ready() { m_nLoadState = XE_CONTAINER_STARTED; }
    std::vector<int> codes;
};

class DivForm : public EditHostForm {
public:
    using EditHostForm::EditHostForm;
    int IsSystemLogMode() override { return 1; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* m = result.GetMessageW(i);
            codes.push_back(m->GetCode());
            std::string args;
            for (int a = 0; a < m->GetArgCount(); ++a) args += (a ? "," : "") + U8(*m->GetArg(a));
            arguments.push_back(args);
        }
    }
    // Logged as "Name(arg,...)", the arguments after the sender, before the script runs.
    // An event named in answers answers that code without running its script.
    LONG FireEvent(XE_SENDMSG& message) override {
        const std::string name = U8(message.strEventName);
        std::string line = name + "(";
        for (int i = 0; message.pArgs && i < message.pArgs->Count(); ++i)
            line += (i ? "," : "") + Text(*message.pArgs->GetItem(i));
        events.push_back(line + ")");
        if (name == "OnMove") moves.push_back(line + ")");
        if (onEvent) onEvent(message);
        const auto answer = answers.find(name);
        if (answer != answers.end()) return answer->second;
        return EditHostForm::FireEvent(message);
    }
    using EditHostForm::FireEvent;
    // What the form's host services were asked.
    void AddLog(const Xe_WString& text, int) override { logs.push_back(U8(text)); }
    void Alert(const Xe_WString& message) override { alerts.push_back(U8(message)); }
    LONG Close(const Xe_Variant& value) override {
        closes.push_back(Text(value));
        return 0;
    }
    using EditHostForm::Alert;
    // The log lines that hold the text.
    int Logged(const std::string& text) const {
        int n = 0;
        for (const std::string& line : logs) n += line.find(text) != std::string::npos;
        return n;
    }
    // A fresh form from a document (body: the children of its form element), built
    // and started as a loaded document is: its sub-forms start first, and the form
    // waits for those still loading.
    LONG Build(const std::u16string& body, const std::u16string& script = u"") {
        Clear();
        m_formDocument.Clear();
        std::u16string xml = u"<Window>";
        if (!script.empty()) xml += u"<Script><![CDATA[" + script + u"]]></Script>";
        xml += u"<Form>" + body + u"</Form></Window>";
        const Xe_WString text(xml.c_str());
        if (!m_formDocument.LoadXML(text)) return -1;
        const LONG result = MakeForm(text);
        events.clear();
        return result;
    }
    std::string Var(const WCHAR* name) {
        Xe_Variant value;
        if (GetCtxVar(Xe_WString(name), nullptr, &value) != 0) return "<none>";
        return Text(value);
    }
    int Reported(int code) const {
        int n = 0;
        for (int c : codes) n += c == code;
        return n;
    }
    // The contents of a sub-form as the form would save them.
    Xe_NamedStrList Saved(const WCHAR* id) {
        Xe_NamedStrList attributes;
        ReqCache(Xe_WString(id), attributes);
        return attributes;
    }

    std::vector<std::string> events;
    std::vector<std::string> moves; // OnMove lines, kept across builds
    std::vector<int> codes;
    std::vector<std::string> arguments;
    std::vector<std::string> logs;
    std::vector<std::string> alerts;
    std::vector<std::string> closes;
    std::map<std::string, LONG> answers;
    std::function<void(XE_SENDMSG&)> onEvent;
};

// The form of a sub-form component (a div, a pop-up div) the library made.
inline Xe_Form* AsForm(Xe_Component* part) {
    return dynamic_cast<Xe_Form*>(part);
}

// A document of a sub-form: its Form element, with the attributes given, holds inside.
inline std::u16string SubDocument(const std::u16string& inside = u"",
                                  const std::u16string& script = u"",
                                  const std::u16string& attributes = u"") {
    std::u16string text = u"<?xml version=\"1.0\"?><Window>";
    if (!script.empty()) text += u"<Script><![CDATA[" + script + u"]]></Script>";
    return text + u"<Form Width=\"200\" Height=\"120\"" + attributes + u">" + inside +
           u"</Form></Window>";
}

class DivStage : public testing::Test {
protected:
    void SetUp() override {
        xeport::SetFixedTestFont(true);
        ASSERT_TRUE(xeport::ComponentFolderAdd(XeBinDir().c_str()));
        global = std::make_unique<DivGlobal>(handOver);
        protocols = global->GetProtocolMng();
        protocols->Init(2, 30, u"agent", XeBinDir().c_str(), nullptr, 0);
        protocols->SetContainer(global.get());
        // The library is the default component module, as the platform loads it at start.
        GetPlatformGlobalMng()->LoadDefaultComponentDll(Xe_WString(XeBinDir().c_str()),
                                                        Xe_WString(u"1000"), Xe_WString());
        ASSERT_NE(nullptr, GetPlatformGlobalMng()->GetLibItem(0));
        ASSERT_EQ(0, (int)GetPlatformGlobalMng()->LoadComponentDll(XeBinDir().c_str(), u"1000", u"",
                                                                   u"XeTestAdp", u"XeTestAdp"));
        for (const char16_t* scheme : {u"tst", u"tsa", u"tsb", u"tsc"})
            ASSERT_EQ(0, protocols->CreateProtocol(scheme, u"XeTestAdp", u"XeTestAdp", nullptr,
                                                   nullptr, -1, 0));
        cache = global->GetCacheMng();
        cache->m_pProtocols = protocols;
        cache->m_strBaseURL = u"tst://host/app/";
        const char* base = getenv("XDG_CACHE_HOME");
        cache->m_strCacheRoot =
            Xe_WString((std::string(base ? base : "/tmp") + "/div-stage").c_str(), -1, 65001);
        global->Ready();
        on = std::make_unique<EditHostPlace<DivForm>>(*global);
        form = on->form.get();
        ASSERT_NE(nullptr, form->Hwnd());
    }
    void TearDown() override {
        // The objects go before the module whose code they run.
        on.reset();
        global.reset();
        PumpEditHost();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
        xeport::SetFixedTestFont(false);
    }
    // The document a scheme's adapter answers with: at once (tst) or on a worker.
    void Serve(const char16_t* scheme, const std::u16string& document) {
        Xe_ProtocolAdpWrap* wrap = protocols->GetSafeItem(protocols->FindComponent(scheme));
        ASSERT_NE(nullptr, wrap);
        Xe_Component* adapter = wrap->GetComponent();
        std::u16string answer = document;
        for (size_t at; (at = answer.find(u';')) != std::u16string::npos;)
            answer.replace(at, 1, u"%3B");
        const std::u16string script = u"answer=" + answer;
        const LONG sync = std::u16string(scheme) == u"tst" ? 1 : 0;
        ASSERT_EQ(0,
                  adapter->SetProperty(u"Script", nullptr, Xe_Variant(Xe_WString(script.c_str()))));
        ASSERT_EQ(0, adapter->SetProperty(u"Sync", nullptr, Xe_Variant(sync)));
        ASSERT_EQ(0, adapter->SetProperty(u"UseCache", nullptr, Xe_Variant((LONG)0)));
    }
    // Runs the thread's messages until every download is in.
    bool Drain() {
        return commtest::Pump([&] { return cache->m_jobs.Count() == 0; }, 5000);
    }
    Xe_Component* Part(const WCHAR* id) { return form->Part(id); }
    // A component inside a sub-form of the top form.
    Xe_Component* Inside(const WCHAR* sub, const WCHAR* id) {
        Xe_Form* holder = AsForm(Part(sub));
        Xe_ComponentWrapper* wrapper = holder ? holder->FindComponent(Xe_WString(id)) : nullptr;
        return wrapper ? wrapper->GetComponent() : nullptr;
    }
    std::string Prop(Xe_Component* part, const WCHAR* name) {
        if (!part) return "<no component>";
        Xe_Variant v;
        const LONG r = part->GetProperty(Xe_WString(name), nullptr, v);
        return r == 0 ? Text(v) : "<" + std::to_string(r) + ">";
    }
    LONG Put(Xe_Component* part, const WCHAR* name, const std::u16string& value) {
        return part ? part->SetProperty(Xe_WString(name), nullptr,
                                        Xe_Variant(Xe_WString(value.c_str())))
                    : -1;
    }

    commtest::HandOver handOver;
    std::unique_ptr<DivGlobal> global;
    Xe_ProtocolAdpWrapMng* protocols = nullptr;
    Xe_CacheMng* cache = nullptr;
    std::unique_ptr<EditHostPlace<DivForm>> on;
    DivForm* form = nullptr;
};

} // namespace divtest
