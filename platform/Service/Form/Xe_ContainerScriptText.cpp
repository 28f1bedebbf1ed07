// Compiling a form's script text. A syntax error is reported, and the part of the text
// that was read stays in the script so the form can still run.
#include "XePlatformLib/Xe_Container.h"
#include "XeScriptLib/Xe_ScriptText.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeClassLib/Xe_MsgCodes.h"

LONG Xe_Container::SetScript(const Xe_WString& text, const Xe_WString& url) {
    if (m_strFormScript.IsEmpty()) m_strFormScript = text;
    Xe_WStrList errors;
    LONG parsed = m_script.Parse(url, text.IsEmpty() ? u"" : (const WCHAR*)text, this, &errors);
    if (parsed >= 0 && errors.Count() == 0) return 0;
    const LONG code = XE_MSG_SCRIPT_PARSE;
    if (IsSystemLogMode()) {
        Xe_WString detail = Xe_ScriptUtil::GetSyntexError(&errors);
        Xe_Result report;
        report.AddMsg((int)code, "Service\\Form\\Xe_ContainerScript", __LINE__,
                      detail.IsEmpty() ? u"" : (const WCHAR*)detail,
                      url.IsEmpty() ? u"" : (const WCHAR*)url, (const WCHAR*)nullptr);
        OnSystemError(report);
    }
    return code;
}
