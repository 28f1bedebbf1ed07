// Xe_HttpFile: the windowless HTTP file-transfer component of module XeHttpFileU.
// Scripts ask a server file's size or presence, download whole or in chunks
// (resuming a partial download), upload, read the first bytes of a file as text,
// split URLs, and ask about local files. Transfers run synchronously on the
// form's thread; the component keeps its session cookies ("FileParam",
// "SMSESSION" and the session id), the last status, and the last error text.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <xeport/afxinet.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeClassLib/Xe_File.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_HttpFile : public Xe_Component {
public:
    Xe_HttpFile();
    ~Xe_HttpFile() override;

    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    XE_EXPR_PROP_TABLE_OVERRIDE;
    XE_EXPR_METHOD_TABLE_OVERRIDE;

    // The reason text of a status ("Unknown Error" for codes without one).
    static const char16_t* StatusText(int code);
    int GetStatCode() const { return m_nStatCode; }
    const Xe_WString& GetStatText() const { return m_strStatText; }

    // ---- script members
    LONG get_parseProtocol(const Xe_VariantList*, Xe_Variant& result);
    LONG get_parseIp(const Xe_VariantList*, Xe_Variant& result);
    LONG get_parsePort(const Xe_VariantList*, Xe_Variant& result);
    LONG get_parseUser(const Xe_VariantList*, Xe_Variant& result);
    LONG get_parsePass(const Xe_VariantList*, Xe_Variant& result);
    LONG get_parseObject(const Xe_VariantList*, Xe_Variant& result);
    LONG get_StatCode(const Xe_VariantList*, Xe_Variant& result);
    LONG get_StatText(const Xe_VariantList*, Xe_Variant& result);
    LONG get_TimeOut(const Xe_VariantList*, Xe_Variant& result);
    LONG set_TimeOut(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_CookieParam(const Xe_VariantList*, Xe_Variant& result);
    LONG set_CookieParam(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_SessionParam(const Xe_VariantList*, Xe_Variant& result);
    LONG set_SessionParam(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_SessionIDName(const Xe_VariantList*, Xe_Variant& result);
    LONG set_SessionIDName(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_SessionID(const Xe_VariantList*, Xe_Variant& result);
    LONG set_SessionID(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_ErrorMsg(const Xe_VariantList*, Xe_Variant& result);
    LONG set_ReadOnly(const Xe_VariantList*, const Xe_Variant& value);

    LONG GetFileSize(const Xe_VariantList* args, Xe_Variant& result);
    LONG ExistFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG PutFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG SetMode(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetFileBuff(const Xe_VariantList* args, Xe_Variant& result);
    LONG OpenFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG ReadFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG WriteFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG CloseFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG ParseUrl(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetFileSizeLocal(const Xe_VariantList* args, Xe_Variant& result);
    LONG ExistFileLocal(const Xe_VariantList* args, Xe_Variant& result);

    // ---- the operations behind them
    // The server file's size, -1 on failure (status 400 or more included).
    double QueryFileSize(const Xe_WString& url);
    // 0 open, -1 failed (no handle left open).
    int Open(const Xe_WString& url, const Xe_WString& local, const Xe_WString& mode, int append,
             double offset);
    // Bytes moved, 0 at the end, -1 on failure.
    long long Read(long long size);
    long long Write(long long size);
    void Close();

private:
    void SetStatus(int code);
    void Fail(const std::string& text);
    void DropHandles();
    // What a read brought, into GetFile's new file or the open local file.
    bool KeepLocal(const BYTE* data, size_t size);

    std::unique_ptr<xeport::inet::CInternetSession> m_session;
    std::unique_ptr<xeport::inet::CHttpConnection> m_connection;
    std::unique_ptr<xeport::inet::CHttpFile> m_request;
    xeport::inet::CHttpFile* m_pTransfer = nullptr; // the request once open
    std::FILE* m_pLocalFile = nullptr;
    Xe_FileReplace* m_pDownload = nullptr; // GetFile's new local file while it is written
    Xe_Buffer m_buffer;
    int m_nTimeOut = 0;
    DWORD m_nDirection = 0;
    int m_nMode = 2; // 2 BINARY, 1 ASCII
    int m_nStatCode = 200;
    Xe_WString m_strStatText;
    Xe_WString m_parseProtocol, m_parseIp, m_parsePort, m_parseUser, m_parsePass, m_parseObject;
    Xe_WString m_strErrorMsg;
    Xe_WString m_strCookieParam;
    Xe_WString m_strCurrentURL;
    Xe_WString m_strSessionParam;
    Xe_WString m_strSessionIDName;
    Xe_WString m_strSessionID;
};
