// A top form built from its document as the form document reader builds it: the types of
// its components registered in the Container section of its platform global's start
// document (their modules loaded when the form first needs them), and its script run by
// name. DocumentApp holds both and frees the modules the form loaded after the form.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <xeport/utf.h>

#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"

namespace xetest {

// Registers the component elements (<Component Id=... Name=... Module=... Path=.../>).
inline void RegisterComponents(Xe_PlatformGlobal& global, const std::u16string& components) {
    const std::u16string start = u"<Start><Container>" + components + u"</Container></Start>";
    ASSERT_NE(0, global.m_startDocument.LoadXML(Xe_WString(start.c_str())));
    global.m_pContainerSection = global.m_startDocument.FindTagRecurs(u"Container", 0);
}

class DocumentForm : public Xe_Form {
public:
    explicit DocumentForm(Xe_PlatformGlobal& global) {
        SetID(u"f");
        m_bEmbedded = 0;
        InitContainer(Xe_WString(u"./"), nullptr);
        SetPlatformGlobal(&global);
        global.RegisterChildContainer(this);
    }
    int IsSystemLogMode() override { return 1; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) codes.push_back(result.GetMessageW(i)->GetCode());
    }
    // MakeInfo's answer for the document.
    LONG Build(const char16_t* xml) {
        m_formDocument.Clear();
        m_formDocument.LoadXML(Xe_WString(xml));
        Xe_WString cache;
        return MakeInfo(cache, Xe_WString(u"http://h/f.xml"), Xe_WString(u"http://h/"), 0);
    }
    void Script(const char16_t* text) { SetScript(Xe_WString(text), Xe_WString(u"http://h/f.js")); }
    LONG Run(const char16_t* function, std::initializer_list<Xe_Variant> args = {}) {
        Xe_VariantList list;
        for (const Xe_Variant& a : args) list.Add(a);
        Xe_Variant value;
        return GetScriptFuncValue(Xe_WString(function), &list, value);
    }
    std::string Var(const char16_t* name) {
        Xe_Variant value;
        GetCtxVar(Xe_WString(name), nullptr, &value);
        const Xe_WString text = value.ToString();
        return xeport::Utf16ToUtf8(std::u16string(text.IsEmpty() ? u"" : (const WCHAR*)text));
    }
    Xe_Component* Part(const char16_t* id) {
        Xe_ComponentWrapper* wrapper = FindComponent(Xe_WString(id));
        return wrapper ? wrapper->GetComponent() : nullptr;
    }
    std::vector<int> codes;
};

// A platform global whose start document registers the components (their
// <Component Id=... Name=... Module=... Path=.../> elements), with one form of it.
struct DocumentApp {
    explicit DocumentApp(const std::u16string& components) {
        RegisterComponents(global, components);
        form = std::make_unique<DocumentForm>(global);
    }
    ~DocumentApp() {
        // Components go before the modules whose code frees them.
        form.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
    }
    Xe_PlatformGlobal global;
    std::unique_ptr<DocumentForm> form;
};

} // namespace xetest
