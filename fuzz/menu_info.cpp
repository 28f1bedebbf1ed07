// Menu answers handed to MakeMenuInfo: arbitrary bytes as a finished "PellMenu" job of
// the platform global, read as binary or text XML, a server's error page or a Menu for
// the host. The answer is always 0 or one of the two codes, and the host is given at
// most one menu.
#include <cstdint>
#include <cstdlib>

#include <xeport/msgbox.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_ScriptLoader.h"
#include "recording_host.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

class FuzzGlobal : public Xe_PlatformGlobal {
public:
    FuzzGlobal() { SetInit(0); }
    void Forget() {
        m_menuDocument.Clear();
        m_pMenuInfo = nullptr;
    }
    int IsSystemLogMode() override { return 1; }
    void AddLog(const Xe_WString&, int) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzGlobal* global = new FuzzGlobal;
    xeport::MessageBoxScript boxes;
    RecordingHost host;
    global->SetEventHandler(&host);
    // Outside real mode an unreadable answer is shown in a (scripted) box.
    const int was = SetRealMode(size % 2 ? 1 : 0);

    Xe_ScriptLoader loader(global);
    loader.Init(global, u"http://h/menu.xml", u"PellMenu");
    Xe_CommParam job;
    job.m_pReceiver = &loader;
    job.m_strScheme = u"http";
    job.m_strAddress = u"h/menu.xml";
    job.m_answer.Set(data, (LONG)size);
    const LONG code = global->MakeMenuInfo(&job);
    Check(code == 0 || code == (LONG)0x83b03001 || code == (LONG)0x83b06000);
    int menus = 0;
    for (const std::string& call : host.calls) menus += call.rfind("OnLoadMenu(", 0) == 0;
    Check(menus <= 1);
    Check(menus == 0 || code == 0);

    SetRealMode(was);
    global->SetEventHandler(nullptr);
    global->Forget();
    return 0;
}
