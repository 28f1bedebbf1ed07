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

#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "comm_doubles.h"
#include "edit_fixtures.h"
#include "table_fixtures.h"
#include "xe_bin_dir.h"

namespace divtest {

using xecomtest::U8;

using edittest::Text;

class DivGlobal : public commtest::ReportingGlobal {
public:
    explicit DivGlobal(commtest::HandOver& handOver) : ReportingGlobal(handOver) {
        std::u16string start = u"<Start><Container>";
        for (const char16_t* type :
             {u"XeDiv", u"XePopupDiv", u"XeShape", u"XeEdit", u"XeTab", u"XeMultiLineTab"})
            start += std::u16string(u"<Component Id='") + type + u"' Name='" + type +
                     u"' Module='XeComctl330' Path='BIN'/>";
        start += u"</Container></Start>";
        for (size_t at; (at = start.find(u"BIN")) != std::u16string::npos;)
            start.replace(at, 3, XeBinDir());
        m_startDocument.LoadXML(Xe_WString(start.c_str()));
        m_pContainerSection = m_startDocument.FindTagRecurs(u"Container", 0);
    }
};

// The edit tests' top form (codes reported, events logged), built as a loaded document
// is built, with what its host services were asked.
class DivForm : public edittest::EditForm {
public:
    using EditForm::EditForm;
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
    void AddLog(const Xe_WString& text, int) override { logs.push_back(U8(text)); }
    void Alert(const Xe_WString& message) override { alerts.push_back(U8(message)); }
    LONG Close(const Xe_Variant& value) override {
        closes.push_back(Text(value));
        return 0;
    }
    using EditForm::Alert;
    // The log lines that hold the text.
    int Logged(const std::string& text) const {
        int n = 0;
        for (const std::string& line : logs) n += line.find(text) != std::string::npos;
        return n;
    }
    // The attributes of a component as the form would save them.
    Xe_NamedStrList Saved(const WCHAR* id) {
        Xe_NamedStrList attributes;
        ReqCache(Xe_WString(id), attributes);
        return attributes;
    }

    std::vector<std::string> logs;
    std::vector<std::string> alerts;
    std::vector<std::string> closes;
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
        // The library is the default component module, as the platform loads it at start.
        GetPlatformGlobalMng()->LoadDefaultComponentDll(Xe_WString(XeBinDir().c_str()),
                                                        Xe_WString(u"1000"), Xe_WString());
        ASSERT_NE(nullptr, GetPlatformGlobalMng()->GetLibItem(0));
        protocols =
            commtest::ServeFromTestAdapter(*global, {u"tst", u"tsa", u"tsb", u"tsc"}, "div-stage");
        ASSERT_NE(nullptr, protocols);
        cache = global->GetCacheMng();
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
