// Xe_FtpEx: the windowless FTP component of module XeFtpEx. Scripts connect,
// move around and change a server's folders, move whole files or pieces of them
// under their own control, ask about remote entries, and fill a dataset with a
// listing. Everything runs synchronously on the form's thread.
#pragma once

#include <cstdio>

#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "plugins/XeFtpEx/Xe_FtpInet.h"
#include "plugins/XeFtpEx/Xe_FtpListParser.h"
#include "XeBaseLib/Xe_WString.h"

// Puts an FTP client behind script properties and methods, with its whole state in the members at
// the end of the class. The public operations take typed arguments and fill typed outputs, while
// the script members take a variant list and hand back a variant. A command connection and a
// transfer connection are held separately, so a file can stay open across several script calls. An
// open transfer spans a local file, a remote file, a buffer and its own connection, which
// EndTransfer releases together.
class Xe_FtpEx : public Xe_Component {
public:
    Xe_FtpEx();
    ~Xe_FtpEx() override;

    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    XE_EXPR_PROP_TABLE_OVERRIDE;
    XE_EXPR_METHOD_TABLE_OVERRIDE;
    XE_EXPR_EVENT_TABLE_OVERRIDE;

    // ---- operations behind the methods
    xeftp::CFtpConnection* OpenConnection();
    // Takes the pointer by reference so that the caller's own variable can be changed, and so one
    // routine can serve either m_pConnection or m_pTransfer.
    void CloseConnection(xeftp::CFtpConnection*& connection);
    int RefreshCurrentDir();
    int SetCurrentDir(const Xe_WString& path, int refresh);
    int GetSystemType();
    // 1 above 32 bits, 0 within, -1 when no size was had.
    int GetRemoteFileSize(const Xe_WString& name, DWORD& low, DWORD& high);
    int GetNameList(const Xe_WString& directory, Xe_VariantList& names);
    int ListDirectory(const Xe_WString& directory, Xe_FtpListRecordList& records);
    int ParseList(const Xe_WString& text, Xe_FtpListRecordList& records);
    int SplitPath(const Xe_WString& path, Xe_WString& directory, Xe_WString& name);
    // A caller that leaves out hops starts the count at 0.
    int FindFileInfo(const Xe_WString& path, Xe_FtpListRecord& record, int hops = 0);
    int ExistRemoteFile(const Xe_WString& path);
    // Ends a transfer: local file, remote file, buffer, transfer connection.
    void EndTransfer();

    // Both getters return references to the members, not copies. Copy the text if the old value is
    // still needed after the directory or session changes.
    const Xe_WString& GetServerType() const { return m_strServerType; }
    const Xe_WString& GetCurrentDirText() const { return m_strCurrentDir; }

    // ---- script members
    LONG get_PassiveMode(const Xe_VariantList*, Xe_Variant& result);
    LONG set_PassiveMode(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_DecSizeMode(const Xe_VariantList*, Xe_Variant& result);
    LONG set_DecSizeMode(const Xe_VariantList*, const Xe_Variant& value);
    // The methods from here on share one signature: the script's value goes out through result,
    // and the LONG returned is separate from it.
    LONG Open(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetCurrentDir(const Xe_VariantList* args, Xe_Variant& result);
    LONG MakeDir(const Xe_VariantList* args, Xe_Variant& result);
    LONG RemoveDir(const Xe_VariantList* args, Xe_Variant& result);
    LONG RemoveFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG Rename(const Xe_VariantList* args, Xe_Variant& result);
    LONG ChangeDir(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG PutFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG SetMode(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetList(const Xe_VariantList* args, Xe_Variant& result);
    // The prefix keeps this script entry apart from the GetNameList operation above, which fills
    // an Xe_VariantList.
    LONG method_GetNameList(const Xe_VariantList* args, Xe_Variant& result);
    // GetRemoteFileSize splits a size into two DWORDs, so the low half alone is not enough:
    // 5368709120 bytes is high 1 and low 1073741824, a case where it returns 1.
    LONG GetFileSize(const Xe_VariantList* args, Xe_Variant& result);
    LONG ExistFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG IsDirectory(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetCreateTime(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetWriteTime(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetAccessTime(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetFullPath(const Xe_VariantList* args, Xe_Variant& result);
    LONG OpenFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG ReadFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG WriteFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG CloseFile(const Xe_VariantList* args, Xe_Variant& result);
    LONG Close(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetFileSizeLocal(const Xe_VariantList* args, Xe_Variant& result);
    LONG ExistFileLocal(const Xe_VariantList* args, Xe_Variant& result);
    LONG IsConnected(const Xe_VariantList* args, Xe_Variant& result);

private:
    // The record of a remote entry for the Get... methods: 1 when found.
    int EntryOf(const Xe_VariantList* args, Xe_FtpListRecord& record);
    // Common signature for the time queries, with which selecting the time wanted.
    LONG TimeOf(const Xe_VariantList* args, Xe_Variant& result, int which);
    void Report(LONG code, const Xe_WString& text);
    void CloseBoth();
    void ResetSession();

    // Raw pointers, null while nothing is open; destroying the members closes nothing, so each
    // needs an explicit release.
    xeftp::CInternetSession* m_pSession = nullptr;
    xeftp::CFtpConnection* m_pConnection = nullptr;
    xeftp::CFtpConnection* m_pTransfer = nullptr;
    // Binary moves bytes unchanged, whereas an FTP text transfer may convert line ends and so
    // alter the length.
    DWORD m_nTransferType = xeftp::FTP_TRANSFER_TYPE_BINARY;
    // OpenConnection has no parameters, so the login details have to be kept here for as long as
    // another connection may be needed.
    Xe_WString m_strServer;
    Xe_WString m_strUser;
    Xe_WString m_strPassword; // in memory only, never reported
    // 21 is the standard FTP control port.
    int m_nPort = 21;
    xeftp::CInternetFile* m_pRemoteFile = nullptr;
    // Buffered by the C runtime, so written data may not reach the disk until the file is flushed
    // or closed.
    std::FILE* m_pLocalFile = nullptr;
    Xe_Buffer m_buffer;
    Xe_WString m_strCurrentDir;
    // In passive mode the client opens the data connection too, which usually works from behind a
    // firewall or address translation.
    int m_bPassive = 1;
    int m_bDecSize = 0;
    int m_nConnections = 0;
    Xe_WString m_strServerType;
    int m_bReading = 0; // the open transfer's direction
};
