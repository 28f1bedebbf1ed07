// Forms built from arbitrary form documents: the bytes are read as a downloaded
// document (binary when they start with FF 21, XML text otherwise) and built with
// MakeInfo, then read again as inline contents, then given as contents text (a form
// without a window takes the document without building it) and written back. Component types come from a start
// document that registers the form tests' component module (plain parts, sub-forms,
// a popup div and an ActiveX type); nothing draws, there is no display. Every result
// is 0 or a coded answer, every report carries a code, and after Clear nothing of the
// form is left: no component, no registered sub-form, no live sub-form object.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::u16string BinDir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? (size_t)n : 0);
    p = p.substr(0, p.rfind('/'));
    return std::u16string(p.begin(), p.end());
}

class FuzzForm : public Xe_Form {
public:
    explicit FuzzForm(int embedded) {
        SetID(u"fuzz");
        m_bEmbedded = embedded;
    }
    int IsSystemLogMode() override { return 1; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) Check(result.GetMessageW(i)->GetCode() != 0);
    }
    LONG LoadScript(const Xe_WString&) override { return 0; }
    int ChildCount() const { return m_childList.Count(); }
};

// Every sub-form of the form, deepest included.
void CollectForms(Xe_Container* form, std::vector<const Xe_Object*>& out, int depth) {
    Xe_ComponentWrapperList& list = form->GetComponentList();
    for (int i = 0; i < list.Count(); ++i) {
        Xe_ComponentWrapper* wrapper = list.GetItem(i);
        auto* sub = wrapper ? dynamic_cast<Xe_Container*>(wrapper->GetComponent()) : nullptr;
        if (!sub) continue;
        out.push_back(sub);
        if (depth < 64) CollectForms(sub, out, depth + 1);
    }
}

Xe_PlatformGlobal* Application() {
    static Xe_PlatformGlobal* global = [] {
        auto* g = new Xe_PlatformGlobal;
        const std::u16string bin = BinDir();
        std::u16string start =
            u"<Start><Container>"
            u"<Component Id='Part' Name='TestPart' Module='XeTestParts' Path='BIN'/>"
            u"<Component Id='Sub' Name='TestSub' Module='XeTestParts' Path='BIN'/>"
            u"<Component Id='PopupDiv' Name='TestSub' Module='XeTestParts' Path='BIN'/>"
            u"<Component Id='Lost' Name='TestLost' Module='XeTestParts' Path='BIN'/>"
            u"</Container><ActiveX>"
            u"<Component Id='Chart' Progid='Chart.1' Nowindow='1'/>"
            u"</ActiveX></Start>";
        for (size_t at; (at = start.find(u"BIN")) != std::u16string::npos;)
            start.replace(at, 3, bin);
        g->m_startDocument.LoadXML(Xe_WString(start.c_str()));
        g->m_pContainerSection = g->m_startDocument.FindTagRecurs(u"Container", 0);
        g->m_pActiveXSection = g->m_startDocument.FindTagRecurs(u"ActiveX", 0);
        Check((int)GetPlatformGlobalMng()->LoadComponentDll(bin.c_str(), u"1000", u"",
                                                             u"XeTestParts", u"XeTestParts") == 0);
        return g;
    }();
    return global;
}

void Built(FuzzForm& form) {
    std::vector<const Xe_Object*> forms;
    CollectForms(&form, forms, 0);
    form.Clear();
    Check(form.GetComponentList().Count() == 0);
    Check(form.GetTabOrderList().Count() == 0);
    Check(form.ChildCount() == 0);
    for (const Xe_Object* sub : forms) Check(!Xe_Object::IsValid(sub));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Xe_PlatformGlobal* global = Application();
    const Xe_Buffer bytes(data, (LONG)size);
    for (int embedded = 0; embedded < 2; ++embedded) {
        FuzzForm form(embedded);
        form.InitContainer(Xe_WString(u"./"), nullptr);
        form.SetPlatformGlobal(global);
        global->RegisterChildContainer(&form);
        if (form.LoadFormDocument(bytes)) {
            Xe_WString cacheLevel;
            form.MakeInfo(cacheLevel, Xe_WString(u"http://h/f.xml"), Xe_WString(u"https://h/a"),
                          embedded);
            Built(form);
            // The same document as inline contents.
            if (form.LoadFormDocument(bytes)) form.MakeContents(Xe_WString(u"<inline/>"));
            Built(form);
        }
        // The bytes as contents text a script gives the form, then written back.
        form.SetContents(Xe_WString((const char*)data, (int)size, 65001));
        Xe_WString written;
        form.GetContents(written);
        Built(form);
        global->UnRegisterChildContainer(&form);
    }
    // The application outlives every input: what a document put in its variables goes
    // with the input, as it would with the application.
    global->GetGlobalVarList()->Clear();
    return 0;
}
