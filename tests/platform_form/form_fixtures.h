// Doubles of the form tests: a form that records its reports and can be made a window
// form, and a component that records the properties written into it.
#pragma once

#include <string>
#include <vector>

#include "Xe_ComponentWrapper.h"
#include "Xe_Form.h"
#include "Xe_MessageList.h"
#include "recording_host.h"

class TestForm : public Xe_Form {
public:
    explicit TestForm(const char16_t* id = u"", int embedded = 1) {
        SetID(id);
        m_bEmbedded = embedded;
    }
    int IsSystemLogMode() override { return 1; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) codes.push_back(result.GetMessageW(i)->GetCode());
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
    using Xe_Container::m_pDefaultComponent;
    std::vector<int> codes;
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
