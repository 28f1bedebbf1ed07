// Error reports: the message text of an id (the module's string table in the user's
// language, or the message dataset of IResource), the text of a failure code, and
// the ErrorCode and ErrorMsg they set, with the OnError event.
#include <xeport/codepage.h>
#include <xeport/lasterror.h>
#include <xeport/resource.h>
#include <xeport/urlmon.h>

#include <cstdio>
#include <cstring>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_ErrorMsg.h"
#include "XeClassLib/Xe_Variable.h"
#include "installer/KvInstlr331/XeKvInstaller3.h"
#include "installer/env/Xe_Device.h"

namespace {

// Facilities whose texts come from the system's message catalogue.
bool CatalogueFacility(DWORD facility) {
    // Compared with the whole facility field: 0x81250003 has facility 0x125 and is in the list. A
    // facility that is neither here nor tested earlier in CodeText ends as unknown.
    static const DWORD kFacilities[] = {0x100, 0x103, 0x104, 0x124, 0x125, 0x127, 0x1A5,
                                        0x1A9, 0x2A3, 0x3AA, 0x3AB, 0x3AC, 0x3B0, 0x3B1,
                                        0x425, 0x4A0, 0x4A1, 0x4A6, 0x4A7, 0x4AE};
    for (DWORD f : kFacilities)
        if (f == facility) return true;
    return false;
}

// The system's text of an error number, without its line end; "Unknown error." when
// there is none.
Xe_AString SystemText(DWORD code) {
    char buffer[1024];
    // Inserts stay as they are because no arguments are passed, and the width mask drops the
    // message's regular line breaks. A message too long for the buffer gives 0, like a number
    // without a text.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                       FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                   nullptr, code, 0, buffer, sizeof buffer, nullptr);
    if (!n) return Xe_AString("Unknown error.");
    return Xe_AString(buffer, (int)n);
}

} // namespace

// A failure code is split by its facility, while a positive code is taken whole as a system error
// number. Zero gives an empty text, which makes ReportErrorText leave that line out.
Xe_AString CXeKvInstaller3::CodeText(HRESULT code) {
    if (code == 0) return Xe_AString();
    const DWORD c = (DWORD)code;
    if (code < 0) {
        // Bits 16 to 28 are the facility. 0x80070005 has facility 7, so the system's text of error
        // 5 is returned; 0x80004005 has facility 0 and ends as "Unknown Error : 80004005".
        const DWORD facility = (c >> 16) & 0x1FFF;
        if (facility == 7 || facility == 8 || facility == 24) return SystemText(c & 0xFFFF);
        if (CatalogueFacility(facility)) {
            Xe_ErrorMsg catalogue;
            Xe_WString text;
            if (catalogue.GetMsg(GetACP(), text, (int)code) && !text.IsEmpty())
                return Xe_AString((const WCHAR*)text, -1, GetACP());
        }
        char unknown[40];
        std::snprintf(unknown, sizeof unknown, "Unknown Error : %08x", (unsigned)c);
        return Xe_AString(unknown);
    }
    return SystemText(c);
}

void CXeKvInstaller3::ReportError(const char* name, UINT id, HRESULT code, int fire) {
    ReportErrorText(name, id, nullptr, code, fire);
}

// Sets the error fields and, on request, fires the event. ErrorMsg is built from up to four parts,
// each starting a new line: the message of the id, the text of the code, the extra text and the
// name in brackets.
void CXeKvInstaller3::ReportErrorText(const char* name, UINT id, const char* text, HRESULT code,
                                      int fire) {
    const Xe_AString message = id ? LoadMessage(id, 260) : Xe_AString();
    if (id || code) {
        // Without a message for the id, ErrorMsg keeps its former text and only the code is set.
        if (!message.IsEmpty()) {
            Xe_AString full = message;
            const Xe_AString codeText = CodeText(code);
            if (!codeText.IsEmpty()) full += "\n" + codeText;
            if (text) full += Xe_AString("\n") + text;
            if (name && *name) full += Xe_AString("\n[") + name + "]";
            m_strErrorMsg = full;
        }
        // The id wins over the code: id 101 with 0x80070005 gives ErrorCode 101, and the code
        // shows only in the text.
        m_nErrorCode = id ? (LONG)id : (LONG)code;
    } else {
        m_strErrorMsg = "SUCC";
    }
    // Only the value 1 fires. The fields are set by now, so a handler can read them; the event
    // itself carries the bare message without the added lines.
    if (fire == 1) {
        PumpMessages();
        FireOnError(name ? name : "", m_nErrorCode, message);
        PumpMessages();
    }
}

// A set IResource replaces the string table completely: if no rows were loaded or none has the id,
// the result is empty and the table is not tried. With duplicate codes the first row counts.
Xe_AString CXeKvInstaller3::LoadMessage(UINT id, int size) {
    if (!m_strIResource.IsEmpty()) {
        if (m_pMessages)
            for (const MessageRow& row : *m_pMessages)
                if (row.code == (LONG)id) return row.text.Left(size > 0 ? size - 1 : 0);
        return Xe_AString();
    }
    // Stops a zero or negative size before it becomes the length of the buffer.
    if (size <= 0) return Xe_AString();
    std::vector<char> buffer((size_t)size, '\0');
    const int n = LoadStringA(GetResourceModule(), id, buffer.data(), size);
    return n > 0 ? Xe_AString(buffer.data(), n) : Xe_AString();
}

// The old rows go first and the new ones are stored last, so an early return leaves no messages
// rather than part of a list.
void CXeKvInstaller3::LoadMessageResource(const char* value) {
    m_pMessages.reset();
    if (!value || !*value) return;
    // A local file, read as a list document: the first dataset holds the messages.
    // Fetching it from a URL belongs to the downloads.
    Xe_Buffer bytes;
    Xe_Device* pc = GetDevice(0);
    if (!pc || FAILED(pc->ReadFile(value, bytes))) return;
    Xe_VariableList variables;
    Xe_DatasetList datasets;
    unsigned int codePage = 0;
    if (!XeXmlStreamLoad(variables, datasets, bytes, codePage) || datasets.Count() < 1) return;
    const Xe_Dataset* messages = datasets.GetItem(0);
    if (!messages) return;
    const int code = messages->GetColIndex((const WCHAR*)u"CODE");
    int text = messages->GetColIndex((const WCHAR*)u"MSG");
    // MSG is preferred and MESSAGE accepted in its place; without a code column or a text column
    // nothing is loaded.
    if (text < 0) text = messages->GetColIndex((const WCHAR*)u"MESSAGE");
    if (code < 0 || text < 0) return;
    auto rows = std::make_unique<std::vector<MessageRow>>();
    for (int r = 0; r < messages->GetRowCount(); ++r) {
        // A missing cell gives code 0 or an empty text and the row is kept. ReportErrorText does
        // not look up id 0, so such a code is not found through it.
        const Xe_Variant* c = messages->GetColumn(r, code);
        const Xe_Variant* t = messages->GetColumn(r, text);
        rows->push_back(MessageRow{c ? c->ToInteger() : 0, t ? t->ToAString(GetACP()) : Xe_AString()});
    }
    m_pMessages = std::move(rows);
}

Xe_AString CXeKvInstaller3::InternetErrorText(HRESULT code) {
    // Failure codes are negative as HRESULT, so the value and the labels are both cast to DWORD
    // and compare as the same unsigned numbers.
    switch ((DWORD)code) {
    case (DWORD)INET_E_INVALID_URL: return "The URL could not be parsed.";
    case (DWORD)INET_E_NO_SESSION: return "No Internet session was established.";
    case (DWORD)INET_E_CANNOT_CONNECT: return "The attempt to connect to the Internet has failed.";
    case (DWORD)INET_E_RESOURCE_NOT_FOUND:
    case (DWORD)INET_E_OBJECT_NOT_FOUND:
        return "File not found.\nThe file could not be found at the specified URL.\nPlease make sure "
               "the URL is correct.";
    case (DWORD)INET_E_DATA_NOT_AVAILABLE:
        return "An Internet connection was established, but the data cannot be retrieved.";
    case (DWORD)INET_E_DOWNLOAD_FAILURE: return "The download has failed (the connection was interrupted).";
    case (DWORD)INET_E_AUTHENTICATION_REQUIRED: return "Authentication is needed to access the object.";
    case (DWORD)INET_E_NO_VALID_MEDIA: return "The object is not in one of the acceptable MIME types.";
    case (DWORD)INET_E_CONNECTION_TIMEOUT: return "The Internet connection has timed out.";
    case (DWORD)INET_E_INVALID_REQUEST: return "The request was invalid.";
    case (DWORD)INET_E_UNKNOWN_PROTOCOL:
        return "The protocol is not known and no pluggable protocols have been entered that match.";
    case (DWORD)INET_E_SECURITY_PROBLEM: return "A security problem was encountered.";
    case (DWORD)INET_E_CANNOT_LOAD_DATA: return "The object could not be loaded.";
    case (DWORD)INET_E_CANNOT_INSTANTIATE_OBJECT: return "CoCreateInstance failed.";
    case (DWORD)INET_E_USE_DEFAULT_PROTOCOLHANDLER: return "Use the default action.";
    case (DWORD)INET_E_QUERYOPTION_UNKNOWN: return "The requested option is unknown.";
    case (DWORD)INET_E_REDIRECT_FAILED: return "The request is being redirected.";
    case (DWORD)INET_E_REDIRECT_TO_DIR: return "The request is being redirected to a directory.";
    case (DWORD)INET_E_CANNOT_LOCK_REQUEST: return "The requested resource could not be locked.";
    case (DWORD)INET_E_CODE_DOWNLOAD_DECLINED: return "The component download was declined by the user.";
    case (DWORD)INET_E_RESULT_DISPATCHED:
        return "The binding has already been completed and the result has been dispatched, so your "
               "abort call has been canceled.";
    case (DWORD)INET_E_CANNOT_REPLACE_SFP_FILE:
        return "The exact version requested by a component download cannot be found.";
    // Codes without a case end here, S_OK included, so the result is never empty.
    default: return "Unknown Error!\n Request A/S Center";
    }
}
