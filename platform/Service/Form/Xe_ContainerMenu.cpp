// Application menus: a menu document is fetched by the platform global's container for
// the whole application, parsed, and its Menu element handed to the host, which draws
// and runs it. A server error page in place of a menu reaches the form's error path.
#include <xeport/msgbox.h>

#include "Xe_AString.h"
#include "Xe_CacheMng.h"
#include "Xe_CodePage.h"
#include "Xe_Container.h"
#include "Xe_ContainerPrivate.h"
#include "Xe_PlatformEventHandler.h"
#include "Xe_PlatformGlobal.h"
#include "Xe_PlatformGlobalMng.h"

using xe_form::IsNamed;
using xe_form::W;

namespace {

const char kSource[] = "Service\\Form\\Xe_ContainerMenu";

enum : int {
    XE_ERR_XML_LOAD = (int)0x83b03001,
    XE_ERR_SERVER = (int)0x83b06000,
};

} // namespace

LONG Xe_Container::LoadMenuW(const Xe_WString& url) {
    Xe_Container* global = (Xe_Container*)m_pPlatformGlobal;
    if (global && global != this) return global->LoadMenuW(url);
    const LONG code = AddScriptLoader(this, url, Xe_WString(u"PellMenu"), nullptr);
    xe_form::TellLoadFail(*this, u"PellMenu", url, code);
    return code;
}

LONG Xe_Container::UnloadMenu() {
    Xe_Container* global = (Xe_Container*)m_pPlatformGlobal;
    if (global && global != this) return global->UnloadMenu();
    if (m_pEventHandler) m_pEventHandler->OnUnloadMenu();
    return 0;
}

LONG Xe_Container::MakeMenuInfo(Xe_CommParam* job) {
    if (!job) return XE_ERR_XML_LOAD;
    const Xe_WString requested =
        job->m_pReceiver ? static_cast<Xe_ScriptLoader*>(job->m_pReceiver)->m_strURL : Xe_WString();
    const Xe_Buffer& answer = job->m_answer;
    const LONG length = answer.IsEmpty() ? 0 : answer.GetLength();
    if (length <= 0) {
        xe_form::ReportTo(*this, kSource, __LINE__, {{XE_ERR_XML_LOAD, W(requested)}});
        return XE_ERR_XML_LOAD;
    }
    m_menuDocument.Clear();
    const BYTE* bytes = answer.GetPtr(0);
    bool parsed;
    if (length >= 2 && bytes[0] == 0xff && bytes[1] == 0x21)
        parsed = m_menuDocument.LoadBin(answer) >= 0 || m_menuDocument.Count() > 0;
    else
        parsed = m_menuDocument.LoadXML(answer) != 0;
    LONG result = 0;
    if (!parsed) {
        if (IsRealMode() != 1) {
            const Xe_WString raw(reinterpret_cast<const char*>(bytes), length, XeGetLocaleCP());
            MessageBoxW(GetHandle(), W(raw), nullptr, MB_OK);
        }
        xe_form::ReportTo(*this, kSource, __LINE__, {{XE_ERR_XML_LOAD, W(requested)}});
        result = XE_ERR_XML_LOAD;
    }
    // The menu stands after the XML declaration: the second top-level node.
    const Xe_DOMElement* menu = m_menuDocument.Count() > 1 ? m_menuDocument.GetItem(1) : nullptr;
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    const Xe_WString resolved = job->m_strScheme.IsEmpty()
                                    ? job->m_strAddress
                                    : job->m_strScheme + Xe_WString(u"://") + job->m_strAddress;
    if (IsNamed(menu, u"root")) {
        if (!global || !global->GetCacheMng()) return result;
        int code = 0;
        Xe_WString message;
        xe_form::RaiseServerError(*this, answer, resolved, code, message);
        const Xe_WString codeText = Xe_WString::FromInteger(code);
        xe_form::ReportTo(*this, kSource, __LINE__, {{XE_ERR_SERVER, W(codeText), W(message)}});
        return XE_ERR_SERVER;
    }
    // What an unreadable answer left in the document is never handed over as a menu:
    // the host keeps its current one.
    if (parsed && IsNamed(menu, u"Menu") && m_pEventHandler) {
        Xe_WString font;
        if (global) {
            if (Xe_FontInfo* info = global->GetDefaultFontInfo()) font = info->GetStr();
            global->m_pMenuInfo = menu;
        }
        m_pEventHandler->OnLoadMenu(menu, global ? global->m_strStartURL : Xe_WString(), resolved,
                                    font);
    }
    return result;
}
