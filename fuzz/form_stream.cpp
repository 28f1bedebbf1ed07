// Downloaded form documents handed to a form's SetStream: arbitrary bytes as the answer
// of a form job, read as binary or text, a server's error page or a form that is built
// and started. The first byte picks a top form or an embedded one and whether the job
// arrives failed. Every code added to the job and every report carries a code, and after
// Clear nothing of the form is left.
#include <cstdint>
#include <cstdlib>

#include <xeport/msgbox.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

class FuzzForm : public Xe_Form {
public:
    explicit FuzzForm(int embedded) {
        SetID(u"fuzz");
        m_bEmbedded = embedded;
        SetInit(0);
        m_strFormURL = u"http://h/f.xml";
    }
    int IsSystemLogMode() override { return 1; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) Check(result.GetMessageW(i)->GetCode() != 0);
    }
    // Included scripts are never fetched.
    LONG LoadScript(const Xe_WString&) override { return 0; }
    LONG LoadExternalScript(Xe_Script*, Xe_WStrList&) override { return 0; }
};

Xe_PlatformGlobal* Application() {
    static Xe_PlatformGlobal* global = new Xe_PlatformGlobal;
    return global;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    xeport::MessageBoxScript boxes;
    Xe_PlatformGlobal* global = Application();
    const int flags = data[0];
    FuzzForm form(flags & 1);
    form.SetPlatformGlobal(global);
    global->RegisterChildContainer(&form);

    Xe_CommParam job;
    job.m_strScheme = u"http";
    job.m_strAddress = u"h/f.xml";
    job.m_strRequestId = u"http://h/f.xml";
    job.m_nLocale = (flags & 4) ? 1037 : 0;
    job.m_answer.Set(data + 1, (LONG)(size - 1));
    if (flags & 2) job.m_result = -1;
    form.SetStream(&job);
    for (int i = 0; i < job.m_result.Count(); ++i)
        Check(job.m_result.GetMessageW(i)->GetCode() != 0);

    form.Clear();
    Check(form.GetComponentList().Count() == 0);
    Check(form.GetTabOrderList().Count() == 0);
    global->UnRegisterChildContainer(&form);
    // The application outlives every input: what a document put in its variables goes
    // with the input, as it would with the application.
    global->GetGlobalVarList()->Clear();
    return 0;
}
