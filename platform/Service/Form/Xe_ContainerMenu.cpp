// Application menus: a menu document is fetched by the platform global's container for
// the whole application, parsed, and its Menu element handed to the host, which draws
// and runs it. A server error page in place of a menu reaches the form's error path.
// The script methods that load, unload and enable menus and show a popup menu.
#include <xeport/msgbox.h>

#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_MsgCodes.h"

using namespace xe_form;

namespace {

// Loads, unloads and enables application menus and opens popup menus for scripts. LoadMenuW and
// UnloadMenu first move to the platform global's container, so the parsed document and the host's
// handler used are the ones held there. MakeMenuInfo takes the job with the server's answer,
// parses it into m_menuDocument and either reports an error or passes the menu element on. That
// element lives inside m_menuDocument, which ties its lifetime to the document. The script methods
// check the argument count, convert the arguments and call the overloads that do the work.
const char kSource[] = "Service\\Form\\Xe_ContainerMenu";

enum : int {
    XE_ERR_XML_LOAD = XE_MSG_XML_LOAD,
    XE_ERR_SERVER = XE_MSG_TWO_LINES,
};

} // namespace

LONG Xe_Container::LoadMenuW(const Xe_WString& url) {
    Xe_Container* global = (Xe_Container*)m_pPlatformGlobal;
    // The comparison with this ends the forwarding: without it the global container would call
    // itself forever.
    if (global && global != this) return global->LoadMenuW(url);
    const LONG code = AddScriptLoader(this, url, Xe_WString(u"PellMenu"), nullptr);
    xe_form::TellLoadFail(*this, u"PellMenu", url, code);
    return code;
}

LONG Xe_Container::UnloadMenu() {
    Xe_Container* global = (Xe_Container*)m_pPlatformGlobal;
    if (global && global != this) return global->UnloadMenu();
    // Only the host is told; m_menuDocument and the global's m_pMenuInfo are left as they are.
    if (m_pEventHandler) m_pEventHandler->OnUnloadMenu();
    return 0;
}

LONG Xe_Container::MakeMenuInfo(Xe_CommParam* job) {
    if (!job) return XE_ERR_XML_LOAD;
    // The address the script asked for, used in the error reports. The cast requires the job's
    // receiver, when set, to be an Xe_ScriptLoader.
    const Xe_WString requested =
        job->m_pReceiver ? static_cast<Xe_ScriptLoader*>(job->m_pReceiver)->m_strURL : Xe_WString();
    const Xe_Buffer& answer = job->m_answer;
    const LONG length = answer.IsEmpty() ? 0 : answer.GetLength();
    if (length <= 0) {
        xe_form::ReportTo(*this, kSource, __LINE__, {{XE_ERR_XML_LOAD, W(requested)}});
        return XE_ERR_XML_LOAD;
    }
    // Clearing waits until the answer is known to hold data, so an empty answer leaves the earlier
    // document and pointers into it intact.
    m_menuDocument.Clear();
    const BYTE* bytes = answer.GetPtr(0);
    bool parsed;
    // The bytes 0xff 0x21 mark the binary form; anything else is read as XML. The length test
    // comes first so that a one-byte answer never has its second byte read. A binary load with a
    // negative result still counts as parsed if it left nodes.
    if (length >= 2 && bytes[0] == 0xff && bytes[1] == 0x21)
        parsed = m_menuDocument.LoadBin(answer) >= 0 || m_menuDocument.Count() > 0;
    else
        parsed = m_menuDocument.LoadXML(answer) != 0;
    LONG result = 0;
    if (!parsed) {
        // Outside real mode the raw answer is shown, decoded in the locale's code page, before the
        // normal report.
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
        // Must run before the report below, which prints the code and message taken from this
        // call.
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
            // Set before OnLoadMenu, so the global already points to the new menu while the host
            // handles it.
            global->m_pMenuInfo = menu;
        }
        m_pEventHandler->OnLoadMenu(menu, global ? global->m_strStartURL : Xe_WString(), resolved,
                                    font);
    }
    return result;
}

LONG Xe_Container::LoadMenu(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) != 1)
        return XE_SCRIPT_ARG_ERROR(u"LoadMenu", u"LoadMenu(strURL)");
    // The load code is not passed on: the script call answers 0 once its argument count is right.
    LoadMenuW(ArgText(args, 0));
    return 0;
}

LONG Xe_Container::UnLoadMenu(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) > 0)
        return XE_SCRIPT_ARG_ERROR(u"UnLoadMenu", u"UnLoadMenu()");
    UnloadMenu();
    return 0;
}

LONG Xe_Container::EnableMenuItem(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 2)
        return XE_SCRIPT_ARG_ERROR(u"EnableMenuItem", u"EnableMenuItem(strID, bEnabled)");
    const Xe_WString flag = ArgText(args, 1);
    // Only these two words disable the item; other text, even empty, enables it.
    const bool off = xe_stricmp2W(W(flag), u"FALSE") == 0 || xe_stricmp2W(W(flag), u"0") == 0;
    EnableMenuItem(ArgText(args, 0), off ? 0 : 1);
    return 0;
}

LONG Xe_Container::TrackPopupMenu(const Xe_VariantList* args, Xe_Variant&) {
    const int count = ArgCount(args);
    // Row and cell may be left out and then default to 0, so 10 arguments are enough; the
    // thirteenth is the extra callback text.
    if (count < 10 || count > 13)
        return XE_SCRIPT_ARG_ERROR(u"TrackPopupMenu",
                       u"TrackPopupMenu(strDatasetID,strLevelColID,strMenuIDColID,strTextColID,"
                       u"strStatusColID,strImageColID,nXPos,nYPos,strCallBackFunc, objObject, "
                       u"nRow, nCell[,strArg])");
    // With the extra argument the callback receives the object and that text together.
    Xe_Variant target(ArgValue(args, 9));
    if (count == 13) {
        Xe_VariantList pair;
        pair.Add(target);
        pair.Add(Xe_Variant(ArgText(args, 12)));
        target = pair;
    }
    TrackPopupMenu(ArgText(args, 0), ArgText(args, 1), ArgText(args, 2), ArgText(args, 3),
                   ArgText(args, 4), ArgText(args, 5), (int)ArgInt(args, 6, 0),
                   (int)ArgInt(args, 7, 0), ArgText(args, 8), target, (int)ArgInt(args, 10, 0),
                   (int)ArgInt(args, 11, 0));
    return 0;
}
