// Sessions of a form: the platform global keeps them; the form's operations and its
// script methods forward to it.
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"

#include "XePlatformLib/Xe_PlatformGlobal.h"

using namespace xe_form;

namespace {

// Session calls are forwarded to the platform global, both for C++ callers and for scripts.
// Without a platform global they do nothing and return 0, except that asking for the session gives
// -9999. This helper reads a script's text as true when it is "TRUE" or "1".
bool IsTrueText(const Xe_WString& text) {
    return xe_stricmpW(W(text), u"TRUE") == 0 || xe_stricmpW(W(text), u"1") == 0;
}

} // namespace

LONG Xe_Container::InitSession(int state) {
    // The platform global can be this very container; forwarding to itself would then recurse
    // without end.
    return m_pPlatformGlobal && m_pPlatformGlobal != this ? m_pPlatformGlobal->InitSession(state)
                                                          : 0;
}

LONG Xe_Container::CloseSession() {
    return m_pPlatformGlobal && m_pPlatformGlobal != this ? m_pPlatformGlobal->CloseSession() : 0;
}

LONG Xe_Container::LoginSession(const Xe_WString& url) {
    return m_pPlatformGlobal ? m_pPlatformGlobal->LoginSession(nullptr, url) : 0;
}

int Xe_Container::GetSession() {
    return m_pPlatformGlobal ? m_pPlatformGlobal->m_nSessionNumber : -9999;
}

LONG Xe_Container::LoginSession2() {
    if (!m_pPlatformGlobal) return 0;
    // Only -2 counts as failure and becomes -1; every other answer is reported as 0.
    return m_pPlatformGlobal->LoginSession(nullptr, Xe_WString()) == -2 ? -1 : 0;
}

LONG Xe_Container::InitSession(const Xe_VariantList* args, Xe_Variant&) {
    if (!m_pPlatformGlobal) return 0;
    const Xe_WString text = ArgText(args, 0);
    // Failure needs exactly one argument that is neither empty nor true: "FALSE" passes on -1,
    // while no argument or an empty text passes on 1.
    const bool failed = ArgCount(args) == 1 && !text.IsEmpty() && !IsTrueText(text);
    m_pPlatformGlobal->InitSession(failed ? -1 : 1);
    return 0;
}

LONG Xe_Container::LoginSession(const Xe_VariantList* args, Xe_Variant&) {
    if (!m_pPlatformGlobal) return 0;
    const Xe_WString url = ArgCount(args) ? ArgText(args, 0) : Xe_WString();
    // The form passes itself along, and -2 tells the engine that the form may be gone.
    return m_pPlatformGlobal->LoginSession(this, url) == -2 ? kFormMayBeGone : 0;
}

LONG Xe_Container::CloseSession(const Xe_VariantList*, Xe_Variant&) {
    if (m_pPlatformGlobal) m_pPlatformGlobal->CloseSession();
    return 0;
}

LONG Xe_Container::GetSession(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) != 0) return XE_SCRIPT_ARG_ERROR(u"GetSession", u"GetSession()");
    // This reads the session state, whereas the C++ overload reads the session number.
    result = (LONG)(m_pPlatformGlobal ? m_pPlatformGlobal->m_nSessionState : -9999);
    return 0;
}
