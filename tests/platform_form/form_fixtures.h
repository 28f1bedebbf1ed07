// Doubles of the form tests: a form that records its reports and can be made a window
// form, and a component that records the properties written into it.
#pragma once

#include <string>
#include <vector>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeClassLib/Xe_MessageList.h"
#include "recording_host.h"

class TestForm : public Xe_Form {
public:
    explicit TestForm(const char16_t* id = u"", int embedded = 1) {
        SetID(id);
        m_bEmbedded = embedded;
    }
    int IsSystemLogMode() override { return 1; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* message = result.GetMessageW(i);
            codes.push_back(message->GetCode());
            const Xe_WString* first = message->GetArgCount() ? message->GetArg(0) : nullptr;
            args.push_back(first ? RecordingHost::Text(*first) : "");
        }
    }
    // Include scripts are recorded, not fetched.
    LONG LoadScript(const Xe_WString& url) override {
        scripts.push_back(RecordingHost::Text(url));
        return 0;
    }
    // Parses the document text and builds it as downloaded from the URL.
    LONG Build(const Xe_WString& xml, const char16_t* url = u"http://h/f.xml",
               const char16_t* base = u"http://h/a") {
        m_formDocument.Clear();
        m_formDocument.LoadXML(xml);
        return MakeInfo(cacheLevel, Xe_WString(url), Xe_WString(base), m_bEmbedded);
    }
    void SetDesignTime(int design) { m_bDesignTime = design; }
    // The first argument reported with the code, or "<none>".
    std::string ArgOf(int code) const {
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == code) return args[i];
        return "<none>";
    }
    // Puts a component under an id, the way a built form holds it (the form owns it).
    Xe_ComponentWrapper* Hold(Xe_Component* component, const char16_t* id) {
        auto* wrapper = new Xe_ComponentWrapper;
        wrapper->SetComponent(component);
        wrapper->m_strID = id;
        component->SetID(id);
        m_components.Add(wrapper);
        return wrapper;
    }
    int Reported(int code) const {
        int n = 0;
        for (int c : codes) n += c == code;
        return n;
    }
    using Xe_Container::m_bFormBuilt;
    using Xe_Container::m_childList;
    using Xe_Container::m_formDocument;
    using Xe_Container::m_nCompBottom;
    using Xe_Container::m_nCompRight;
    using Xe_Container::m_pDefaultComponent;
    using Xe_Container::m_pEscapeComponent;
    using Xe_Container::m_pMenuElement;
    using Xe_Container::m_rect;
    using Xe_Container::m_strDocumentURL;
    using Xe_Container::m_strTitle;
    using Xe_Container::m_tabOrder;
    std::vector<int> codes;
    std::vector<std::string> args; // the first argument of each code
    std::vector<std::string> scripts;
    Xe_WString cacheLevel;
};

class WrittenComponent : public Xe_Component {
public:
    explicit WrittenComponent(std::vector<std::string>* log = nullptr) : m_log(log) {}
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList*,
                     const Xe_Variant& value) override {
        if (m_log)
            m_log->push_back(RecordingHost::Text(GetID()) + "." + RecordingHost::Text(name) + "=" +
                             RecordingHost::Text(value.ToString()));
        return 0;
    }
    std::vector<std::string>* m_log;
};

inline std::string Text(const Xe_WString& s) {
    return RecordingHost::Text(s);
}
