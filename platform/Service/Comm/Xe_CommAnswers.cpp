// Reading what servers answer: the "Cache" answer variable, HTTP statuses and error
// answers in place of a document.
#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_MsgCodes.h"

// Turns what a server sent back into values the program works with and writes answers to the
// cache. A cache word becomes a level, an HTTP status a message code, and an error body a code and
// a text. A word that matches none of the four gives XE_CACHELEVEL_UNNAMED, which SetCache takes
// as no change. A cache write starts at the job, runs in its manager, and its outcome comes back
// in the job's m_result.
XE_CACHELEVEL Xe_CommParam::GetCacheLevel(Xe_WString text) {
    if (xe_stricmp2W(text, u"static") == 0) return XE_CACHELEVEL_STATIC;
    if (xe_stricmp2W(text, u"dynamic") == 0) return XE_CACHELEVEL_DYNAMIC;
    if (xe_stricmp2W(text, u"session") == 0) return XE_CACHELEVEL_SESSION;
    if (xe_stricmp2W(text, u"none") == 0) return XE_CACHELEVEL_NONE;
    return XE_CACHELEVEL_UNNAMED;
}

void Xe_CommParam::SetCache(const Xe_WString& text) {
    const XE_CACHELEVEL level = GetCacheLevel(text);
    if (level != XE_CACHELEVEL_UNNAMED) m_nCacheLevel = level;
}

LONG Xe_CacheMng::GetHttpReturnError(int status) {
    // Statuses outside 400 to 599 give 0, no error. Inside that range a status without its own
    // case falls back by class: 403 gives XE_MSG_REQUEST_ERROR and 502 gives XE_MSG_SERVER_ERROR.
    if (status < 400 || status >= 600) return 0;
    switch (status) {
    case 400:
        return XE_MSG_BAD_REQUEST;
    case 404:
        return XE_MSG_FILE_NOT_FOUND;
    case 405:
        return XE_MSG_METHOD_NOT_SUPPORTED;
    case 500:
        return XE_MSG_INTERNAL_SERVER_ERROR;
    case 503:
        return XE_MSG_SERVICE_UNAVAILABLE;
    default:
        return status < 500 ? XE_MSG_REQUEST_ERROR : XE_MSG_SERVER_ERROR;
    }
}

int Xe_CacheMng::GetWebListnerError(const Xe_Buffer& buffer, int& code, Xe_WString& message) {
    Xe_VariableList variables;
    Xe_DatasetList datasets;
    unsigned int codePage = 0;
    if (buffer.GetLength() > 0) XeXmlStreamLoad(variables, datasets, buffer, codePage);
    const int codeAt = variables.FindId(u"ErrorCode");
    const int messageAt = variables.FindId(u"ErrorMsg");
    // Both variables must be present. A body with just one of them, or an empty body, which is not
    // parsed at all, ends in the general failure code with the raw body as message.
    if (codeAt >= 0 && messageAt >= 0) {
        code = (int)variables.Var(codeAt).ToInteger();
        message = variables.Var(messageAt).ToString();
        return 1;
    }
    code = XE_MSG_TRANSACTION_FAILED;
    message = Xe_WString((const char*)buffer, buffer.GetLength(), 0);
    return 0;
}

void Xe_CacheMng::WriteCacheFile(Xe_CommParam* job) {
    if (!job || job->m_bFromCache || !job->m_pReceiver || job->m_answer.GetLength() == 0 ||
        xe_stricmp2W(job->m_strScheme, u"file") == 0 ||
        (IsRealMode() && job->m_nCacheLevel == XE_CACHELEVEL_NONE))
        return;
    // A component's own download is read back by the component: kept plain.
    const int compress = job->m_pReceiver->m_strName == u"User" ? 0 : 1;
    const int written = WriteCacheFile(
        job->m_strRequestName, job->m_strCacheFolder, job->m_strCacheExt, job->m_strArgument,
        job->m_answer, job->m_bDataAnswer, job->m_bScriptAnswer, job->m_nCacheLevel,
        job->m_strCacheVersion, job->m_nCachedSerial, job->m_strCacheDate, compress);
    if (written <= 0)
        job->m_result.AddMsg(XE_MSG_CACHE_WRITE, "Service\\Comm\\Xe_CacheMng", __LINE__,
                             (const WCHAR*)job->m_strRequestName, (const WCHAR*)nullptr);
    else
        job->m_result = 0;
}

int Xe_CommParam::WriteCacheFile() {
    if (!m_pCacheMng) return 0;
    m_pCacheMng->WriteCacheFile(this);
    // A write the manager skipped leaves m_result as it was, so 1 means the job holds no error,
    // not that a file was written.
    return (int)m_result == 0 ? 1 : 0;
}
