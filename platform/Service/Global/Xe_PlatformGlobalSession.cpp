// Session login of an application and its extension services.
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

using xe_text::W;

// The length is tested first, so a text shorter than the prefix is never compared. The caller
// passes the number of characters in the prefix itself, as in 7 for "script:".
bool StartsWith(const Xe_WString& text, const WCHAR* prefix, int length) {
    return text.GetLength() >= length && xe_strnicmpW(W(text), prefix, length) == 0;
}

// The list hangs on the platform manager and not on one application, so whatever empties it here
// empties it for every user of that manager. Null means there is no manager, and callers then do
// nothing.
Xe_ContainerList* Waiters() {
    Xe_PlatformGlobalMng* manager = Xe_PlatformGlobal::GetPlatformGlobalMng();
    return manager ? &manager->m_loginWaiters : nullptr;
}

void ForgetWaiters() {
    if (Xe_ContainerList* list = Waiters()) list->Xe_PtrList::Delete(0, list->Count());
}

void LoadWaiters() {
    Xe_ContainerList* list = Waiters();
    if (!list) return;
    // Taken out first: a form that loads may ask again.
    Xe_ContainerList waiting(*list);
    list->Xe_PtrList::Delete(0, list->Count());
    // The loop runs over the copy with a count taken once, so a form that gets into the shared
    // list during LoadForm is not visited here.
    for (int i = 0, n = waiting.Count(); i < n; ++i)
        if (Xe_Container* form = waiting.GetItem(i)) form->LoadForm();
}

// The start-document URL as the quoted value of the login argument: a double quote in
// it would end the value, so it travels as %22.
Xe_WString QuotedStartUrl(const Xe_WString& url) {
    // For example a"b becomes "a%22b" with the outer quotes included. Other characters pass
    // unchanged.
    Xe_WString out(u"\"");
    for (int i = 0, n = url.GetLength(); i < n; ++i) {
        const WCHAR c = url[i];
        if (c == u'"')
            out += u"%22";
        else
            out += Xe_WString(&c, 1);
    }
    out += u"\"";
    return out;
}

Xe_WString DoubleBackslashes(const Xe_WString& text) {
    Xe_WString out;
    for (int i = 0, n = text.GetLength(); i < n; ++i) {
        const WCHAR c = text[i];
        out += Xe_WString(&c, 1);
        if (c == u'\\') out += u"\\";
    }
    return out;
}

} // namespace

// The separator depends on the open style. An empty style, or one with several comma-separated
// items such as a=1,b=2, gives a comma-separated argument; a style of a single item gives one
// separated by blanks.
Xe_WString XeLoginArgument(const Xe_WString& startUrl, const Xe_WString& openStyle) {
    const Xe_WString quoted = QuotedStartUrl(startUrl);
    if (openStyle.IsEmpty()) return Xe_WString(u"Session=false,startxml=") + quoted;
    Xe_WStrList items;
    const int count = items.Parse(W(openStyle), u",", 0, 2, 0, 0, 1, 0);
    // Backslashes are doubled in the whole argument of this form, the start URL included, so C:\a
    // arrives as C:\\a.
    if (count <= 1)
        return DoubleBackslashes(Xe_WString(u"Session=false startxml=") + quoted + u" " +
                                 openStyle);
    return Xe_WString(u"Session=false,startxml=") + quoted + u"," + openStyle;
}

// Runs the login at most once at a time, with m_nSessionState as the shared record: 1 is logged in
// or no login needed, 0 not logged in, -1 refused, -99 running. The script, expression or dialog
// reports its outcome by changing that state before it returns, for instance through InitSession.
// The answer is 1 to go on, 0 for not now, -1 for an earlier refusal and -2 for a cancelled
// dialog.
LONG Xe_PlatformGlobal::LoginSession(Xe_Container* container, const Xe_WString& url) {
    // Without a configured session address no login is needed, whatever the state was. This comes
    // before the url argument is looked at, so that argument can replace an address but not
    // introduce one.
    if (m_strSessionURL.IsEmpty()) m_nSessionState = 1;
    if (m_nSessionState == 1) return 1;
    if (m_nSessionState == -1) return -1;
    // A form that asks while a login is running is queued once and told 0; LoadWaiters loads it if
    // that login succeeds.
    if (m_nSessionState == -99) {
        if (container)
            if (Xe_ContainerList* list = Waiters())
                if (list->Find(container) < 0) list->Add(container);
        return 0;
    }
    // The asking form loads itself on the answer 1; only later ones wait in the list.
    if (!url.IsEmpty()) m_strSessionURL = url;

    // At least one character must follow the prefix. A bare "script:" has length 7, fails the test
    // for 8 and ends up in the dialog branch as an ordinary address.
    if (StartsWith(m_strSessionURL, u"script:", 7) && m_strSessionURL.GetLength() >= 8) {
        // The state is set before the call, so a form that asks from inside the script is queued
        // and does not start a second login.
        m_nSessionState = -99;
        GetFunctionResult(Xe_WString(W(m_strSessionURL) + 7));
    } else if (StartsWith(m_strSessionURL, u"expr:", 5) && m_strSessionURL.GetLength() >= 6) {
        m_nSessionState = -99;
        GetFunctionResult(Xe_WString(W(m_strSessionURL) + 5));
    } else {
        m_nSessionState = -99;
        const Xe_WString argument = XeLoginArgument(m_strStartURL, m_strSessionOpenStyle);
        if (m_pEventHandler) {
            Xe_Variant result;
            m_pEventHandler->OnDialog(this, m_strSessionURL, Xe_WString(), 0, 0, argument, -1, -1,
                                      result);
            if (xe_stricmpW(W(result.ToString()), u"FALSE") == 0) {
                // A cancel that nobody answered leaves no login running.
                if (m_nSessionState == -99) m_nSessionState = 0;
                ForgetWaiters();
                return -2;
            }
            // A dialog that closes without reporting a state counts as a refusal: this call
            // answers 0 and later ones -1. A script or expression that reports nothing ends at
            // state 0 instead and can be run again.
            if (m_nSessionState == -99 || m_nSessionState == -1) {
                m_nSessionState = -1;
                ForgetWaiters();
                return 0;
            }
        }
    }
    // Only a login that succeeded lets the waiting forms load.
    if (m_nSessionState == -99) m_nSessionState = 0;
    if (m_nSessionState != 1) {
        ForgetWaiters();
        return 0;
    }
    // The state is already 1 here, so a waiting form that asks again while it loads gets 1 at
    // once.
    LoadWaiters();
    return 1;
}

// Ignored without a session address, because LoginSession then forces the state to 1 anyway.
LONG Xe_PlatformGlobal::InitSession(int state) {
    if (!m_strSessionURL.IsEmpty()) m_nSessionState = state;
    return 0;
}

// With a session address this also clears a refusal, so the next LoginSession runs the login
// again.
LONG Xe_PlatformGlobal::CloseSession() {
    m_nSessionState = m_strSessionURL.IsEmpty() ? 1 : 0;
    return 0;
}

// ---- extension services

namespace {

// The shared variables, the global variables and the component path.
void SetWorkerEnvironment(Xe_PlatformGlobal& global) {
    Xe_VariableList envs(0);
    if (Xe_VariableList* shared = global.GetShareVarList()) envs.Append(shared);
    envs.Append(global.GetGlobalVarList());
    envs.Add(Xe_Variable(Xe_WString(u"Path"), global.m_strComponentPath));
    global.m_worker.LoadEnvs(&envs);
}

// The callers answer 0 even when a module fails to load, so this message, sent only in system log
// mode, is their only report of it.
void ReportLoadFailure(Xe_PlatformGlobal& global, const Xe_WString& module) {
    if (!global.IsSystemLogMode()) return;
    Xe_Result r;
    r.AddMsg(XE_MSG_LOAD_LIBRARY, "Xe_PlatformGlobal", __LINE__, W(module), (const WCHAR*)nullptr);
    global.OnSystemError(r);
}

} // namespace

LONG Xe_PlatformGlobal::LoadDefaultExtApiService() {
    SetWorkerEnvironment(*this);
    Xe_SvcWrapper* wrapper = nullptr;
    const int r = m_worker.CreateFrameService(u"", u"XeKvpApi330", nullptr, u"EXTAPIMODULE", 1000,
                                              nullptr, wrapper, 1);
    if (r != 0 || !wrapper) ReportLoadFailure(*this, Xe_WString(u"XeKvpApi330"));
    return 0;
}

// The environment is loaded again because "Variables" elements may have been read since the
// default service was created. Only those standing before "EXTAPIS" in the document are included.
LONG Xe_PlatformGlobal::LoadExtApiService(const Xe_DOMElement* list) {
    if (!list) return 0;
    SetWorkerEnvironment(*this);
    for (int i = 0, n = list->GetChildCount(); i < n; ++i) {
        const Xe_DOMElement* child = list->GetChildItem(i);
        if (!child || child->GetTag() != Xe_WString(u"EXTAPI")) continue;
        const Xe_WString module = child->GetAttrStr(u"Name");
        const int version = child->GetAttrStr(u"Version").ToInteger();
        Xe_SvcWrapper* wrapper = nullptr;
        const int r = m_worker.CreateFrameService(W(m_strComponentPath), W(module), nullptr,
                                                  u"EXTAPIMODULE", version, nullptr, wrapper, 1);
        if (r != 0 || !wrapper) ReportLoadFailure(*this, module);
    }
    return 0;
}

int Xe_PlatformWorker::IsAPI(const Xe_WString& name) {
    Xe_SvcWrapperList& services = GetServiceList();
    for (int i = 0, n = services.Count(); i < n; ++i)
        if (const Xe_SvcWrapper* s = services.GetItem(i))
            if (s->IsAPI(name)) return 1;
    return 0;
}

// Services are asked in list order and the first that knows the name wins; a later one offering
// the same name is not reached.
Xe_ExprExtApiPtr Xe_PlatformWorker::GetAPI(const Xe_WString& name) {
    Xe_SvcWrapperList& services = GetServiceList();
    for (int i = 0, n = services.Count(); i < n; ++i)
        if (const Xe_SvcWrapper* s = services.GetItem(i))
            if (s->IsAPI(name)) return s->GetAPI(name);
    return nullptr;
}

LONG Xe_PlatformWorker::CallAPI(const Xe_WString& name, Xe_ExprObject* context,
                                const Xe_VariantList* args, Xe_Variant& result) {
    Xe_ExprExtApiPtr function = GetAPI(name);
    // 1000 stands for an unknown name; otherwise the code is whatever the function itself returns.
    if (!function) return 1000;
    return function(context, args, result);
}
