// A downloaded form document reaching its container: kept as the document source,
// parsed, and built; a server's error page in its place raises the form's error path,
// and a form that was built starts its script service.
#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::IsNamed;
using xe_form::W;

namespace {

// Takes a finished form download through keeping, parsing and building to the start of its script
// service. SetStream does the steps in that order and stops at the first failure, leaving the
// outcome in the job's result, since it returns 0 on every path. A server's error page is
// recognised after parsing and goes to RaiseServerError, which raises the form's OnError path.
// Building and starting can close the form, so validity is checked again after each.
const char kSource[] = "Service\\Form\\Xe_ContainerFormStream";

enum : int {
    XE_ERR_XML_LOAD = XE_MSG_XML_LOAD,
    XE_ERR_FORM_LOAD = XE_MSG_SCRIPT_URL_LOAD,
    XE_ERR_LOCAL_FILE = XE_MSG_LOCAL_SCRIPT_OPEN,
    XE_ERR_SERVER = XE_MSG_TWO_LINES,
};

void Add(Xe_Result& result, int code, const Xe_WString& first,
         const Xe_WString* second = nullptr) {
    if (second)
        result.AddMsg(code, kSource, __LINE__, W(first), W(*second), (const WCHAR*)nullptr);
    else
        result.AddMsg(code, kSource, __LINE__, W(first), (const WCHAR*)nullptr);
}

// The folder part of a URL, which relative script names are joined to.
Xe_WString BaseOf(const Xe_WString& url) {
    // The last slash of either kind ends the folder and is dropped itself: "app/forms/main.xml" is
    // cut at 9 and gives "app/forms". A name without a slash gives an empty base.
    int cut = -1;
    for (int i = url.GetLength() - 1; i >= 0 && cut < 0; --i)
        if (url.GetAt(i) == u'/' || url.GetAt(i) == u'\\') cut = i;
    return cut < 0 ? Xe_WString() : url.Left(cut);
}

} // namespace

void xe_form::RaiseServerError(Xe_Container& container, const Xe_Buffer& bytes,
                               const Xe_WString& url, int& code, Xe_WString& message) {
    // The code and message also go back to the caller, with the URL in brackets already added to
    // the message.
    Xe_CacheMng::GetWebListnerError(bytes, code, message);
    message += Xe_WString(u"[") + url + Xe_WString(u"]");
    tag_XE_ERRORMSG record;
    record.strSource = u"Kestrova";
    record.nCode = code;
    record.strMessage = message;
    container.FireOnError(&record);
}

LONG Xe_Container::SetStream(Xe_CommParam* job) {
    if (!job) return 0;
    m_bCanStart = 0;
    const Xe_WString url = job->m_strScheme.IsEmpty()
                               ? job->m_strAddress
                               : job->m_strScheme + Xe_WString(u"://") + job->m_strAddress;
    m_strDocumentURL = url;
    // The URL and source are stored before the result is checked, so they describe this job even
    // when it failed.
    m_documentSource = job->m_answer;
    if (job->m_nLocale) m_nLCID = (UINT)job->m_nLocale;
    if (m_pRtlCell) *m_pRtlCell = IsRtlLang(0);

    Xe_Result& result = job->m_result;
    if ((int)result != 0) {
        if (m_pEventHandler) {
            m_pEventHandler->OnFormMenu(nullptr);
            m_pEventHandler->OnLoadFail(Xe_WString(u"PellForm"), job->m_strRequestId, result);
        }
        return 0;
    }
    const Xe_Buffer& bytes = job->m_answer;
    const LONG length = bytes.IsEmpty() ? 0 : bytes.GetLength();
    if (length <= 0) {
        Add(result, XE_ERR_XML_LOAD, url);
        // A length of -2 is reported as a local file that could not be opened; 0 and other
        // negative lengths as a form that could not be loaded.
        Add(result, length == -2 ? XE_ERR_LOCAL_FILE : XE_ERR_FORM_LOAD, url);
    } else if (!LoadFormDocument(bytes)) {
        Add(result, XE_ERR_XML_LOAD, url);
        Add(result, XE_ERR_FORM_LOAD, url);
    }
    if ((int)result != 0) return 0;

    const Xe_DOMElement* second = m_formDocument.Count() > 1 ? m_formDocument.GetItem(1) : nullptr;
    if (IsNamed(second, u"root")) {
        Xe_CacheMng* cache = m_pPlatformGlobal ? m_pPlatformGlobal->GetCacheMng() : nullptr;
        if (cache) {
            int code = 0;
            Xe_WString message;
            xe_form::RaiseServerError(*this, bytes, url, code, message);
            const Xe_WString codeText = Xe_WString::FromInteger(code);
            Add(result, XE_ERR_SERVER, codeText, &message);
            if (m_pEventHandler)
                m_pEventHandler->OnLoadFail(Xe_WString(u"PellForm"), m_strFormURL, result);
        }
        return 0;
    }

    Xe_WString cacheSetting;
    m_bBuilding = 1;
    const LONG built = MakeInfo(cacheSetting, url, BaseOf(url), m_bEmbedded);
    // Nothing of this object may be touched once it is invalid, so m_bBuilding is cleared only
    // after the check.
    if (!Xe_Object::IsValid(this)) return 0;
    m_bBuilding = 0;
    result = (int)built;
    if (!cacheSetting.IsEmpty()) job->SetCache(cacheSetting);
    if (built) {
        Add(result, XE_ERR_FORM_LOAD, url);
    } else {
        // The answer's variables are set before InitScriptService, so they are in place when the
        // service starts.
        for (int i = 0, n = job->m_answerVars.Count(); i < n; ++i)
            if (const Xe_Variable* variable = job->m_answerVars.GetItem(i)) SetVariable(*variable);
        InitScriptService();
        // OnInit or the start may have closed the form.
        if (!Xe_Object::IsValid(this)) return 0;
        if (const LONG started = OnDownLoadCompleted()) {
            if (!Xe_Object::IsValid(this)) return 0;
            result = (int)started;
            Add(result, XE_ERR_FORM_LOAD, url);
        }
    }
    // A result can hold messages while its code is 0; those go to the log only in system log mode.
    // The validity test must stay first, as IsSystemLogMode uses the form.
    if (Xe_Object::IsValid(this) && (int)result == 0 && result.Count() > 0 && IsSystemLogMode())
        OnSystemError(result);
    return 0;
}
