// The service base: its error state and the recording of failures.
#include "XeAdapterDB/Xe_AdapterDB.h"

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeFrameLib/Xe_Provider.h"

// ---- failures

Xe_DBFailure::Xe_DBFailure(Xe_AdapterDB* service) : m_pService(service), m_nLogMode(-1) {}

// Messages still held go out when the object ends, so the service must outlive it.
Xe_DBFailure::~Xe_DBFailure() {
    Deliver();
}

// The provider is asked once and the answer kept: -1 means not asked yet. Without a service or
// provider the answer is 0, and a later change of the provider's mode is not seen by this object.
int Xe_DBFailure::IsLogMode() {
    if (m_nLogMode < 0) {
        Xe_Provider* provider = m_pService ? m_pService->GetProvider() : nullptr;
        m_nLogMode = provider && provider->IsSystemLogMode() ? 1 : 0;
    }
    return m_nLogMode;
}

// The service gets the error code even when logging is off; only the message depends on the log
// mode. The code comes back, so a caller can record and return it in one statement.
int Xe_DBFailure::Record(int code, const char* file, int line, const WCHAR* arg,
                         const WCHAR* arg2) {
    if (m_pService) m_pService->m_nErrorCode = code;
    return Add(code, file, line, arg, arg2);
}

int Xe_DBFailure::Add(int code, const char* file, int line, const WCHAR* arg, const WCHAR* arg2) {
    if (!IsLogMode()) return code;
    // A message carries as many arguments as its text has places; an empty
    // argument stands for a missing one before a given second.
    if (arg2)
        m_result.AddMsg(code, file, line, arg ? arg : u"", arg2, nullptr);
    else if (arg)
        m_result.AddMsg(code, file, line, arg, nullptr);
    else
        m_result.AddMsg(code, file, line, nullptr);
    return code;
}

// Takes over the code and the first two arguments of each message; the place recorded is this one,
// not that of the source message.
void Xe_DBFailure::Add(const Xe_Result& messages) {
    if (!IsLogMode()) return;
    for (int i = 0; i < messages.Count(); ++i) {
        const Xe_Message& m = messages[i];
        const Xe_WString* a = m.GetArg(0);
        const Xe_WString* b = m.GetArg(1);
        Add(m.GetCode(), XE_DBHERE, a ? (const WCHAR*)*a : nullptr, b ? (const WCHAR*)*b : nullptr);
    }
}

void Xe_DBFailure::Deliver() {
    if (m_result.Count() == 0) return;
    if (Xe_Provider* provider = m_pService ? m_pService->GetProvider() : nullptr)
        provider->OnSystemError(m_result);
    // Emptied even without a provider, so the destructor does not deliver the same messages twice.
    m_result.Clear();
}

// ---- the service

Xe_AdapterDB::Xe_AdapterDB() : m_nErrorCode(-1), m_nAffectedRows(0), m_nOracle(0) {}

Xe_AdapterDB::~Xe_AdapterDB() = default;

int Xe_AdapterDB::GetErrorCode() {
    return m_nErrorCode;
}

const Xe_WString& Xe_AdapterDB::GetErrorMsg() {
    return m_strErrorMsg;
}

int Xe_AdapterDB::GetAffectedRows() {
    return m_nAffectedRows;
}

int Xe_AdapterDB::ClearError() {
    return 0;
}

int Xe_AdapterDB::GetPlan(Xe_Provider*, const Xe_WString&, const Xe_WString&) {
    return 0;
}

// Names are parted by blanks and tabs, and quotes keep blanks inside a name: a "b c" d gives a, b
// c and d, so 3. A quote counts only where a name starts; an unclosed one runs to the end of the
// text.
int Xe_AdapterDB::SplitOutNames(const Xe_WString& names, Xe_WStrList& out) {
    out.Clear();
    const WCHAR* s = names;
    const int n = names.GetLength();
    int i = 0;
    while (i < n) {
        while (i < n && (s[i] == u' ' || s[i] == u'\t')) ++i;
        if (i >= n) break;
        int start = i;
        int end;
        if (s[i] == u'"') {
            start = ++i;
            while (i < n && s[i] != u'"') ++i;
            end = i;
            if (i < n) ++i;
        } else {
            while (i < n && s[i] != u' ' && s[i] != u'\t') ++i;
            end = i;
        }
        out.Add(Xe_WString(s + start, end - start));
    }
    return out.Count();
}

// The checksum covers the text's UTF-16 bytes, two per character, so the same statement gets the
// same name at each call.
Xe_WString Xe_AdapterDB::AnonymousCursorName(const Xe_WString& statement) {
    const unsigned crc = xe_crc32(0, reinterpret_cast<const BYTE*>((const WCHAR*)statement),
                                  statement.GetLength() * 2);
    Xe_WString name;
    name.Format(u"_CUR_%x", crc);
    return name;
}
