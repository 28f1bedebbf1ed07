/*
 * Gives scripts an FTP client: browsing, whole-file copies and piecewise transfer of one file at a
 * time, plus two checks on local files. Script calls arrive through the method table and act on
 * m_pConnection, which Open must have made first. OpenFile adds a second connection, m_pTransfer,
 * that serves ReadFile or WriteFile until CloseFile. Both share one session and are counted in
 * m_nConnections; when the last one closes, the session and the login data are cleared. File
 * details come from parsed LIST output, whose lines a script can take over through
 * OnCustomParseList.
 */
#include "plugins/XeFtpEx/Xe_FtpEx.h"

#include "plugins/Common/Xe_FileTransferCommon.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

using namespace xeftp;
using namespace xe_filetransfer;

namespace {

// Turns a property value into 0 or 1. "TRUE" in either case and "1" give 1; other texts, "2" and
// "yes" among them, give 0.
int Flag(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    const WCHAR* p = text;
    return p && (xe_stricmp2W(p, u"TRUE") == 0 || xe_strcmp2W(p, u"1") == 0) ? 1 : 0;
}

// Remote names go on the control connection: CR, LF or NUL would end the
// command early and start another.
bool Safe(const Xe_WString& text) {
    // The loop runs by the stored length and not to the first NUL, since an embedded NUL is one of
    // the characters it has to find.
    const WCHAR* p = text;
    for (int i = 0, n = text.GetLength(); p && i < n; ++i)
        if (p[i] == 0 || p[i] == u'\r' || p[i] == u'\n') return false;
    return true;
}

// A missing key or value means that warnings stay on.
bool WarningsDisabled() {
    CRegistry key;
    if (!key.OpenKey(HKEY_CURRENT_USER,
                     u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings", KEY_READ))
        return false;
    Xe_Variant value;
    return key.GetValue(u"DisableWarning", value) && value.ToInteger() != 0;
}

#define G(x) XE_FT_G(x)
#define S(x) XE_FT_S(x)
#define ROW XE_FT_ROW

_EXPR_OBJPROP_INFO s_props[] = {
    XE_FT_PLACEMENT_ROWS,
    ROW("PassiveMode", G(Xe_FtpEx::get_PassiveMode), S(Xe_FtpEx::set_PassiveMode), 2, "TRUE", 1,
        "PassiveMode Property"),
    ROW("DecSizeMode", G(Xe_FtpEx::get_DecSizeMode), S(Xe_FtpEx::set_DecSizeMode), 2, "FALSE", 1,
        "DecSizeMode Property"),
};
constexpr int kPropCount = (int)(sizeof s_props / sizeof s_props[0]);
// Fixes the row count: the two rows written here plus seven from the placement macro. A change to
// either stops the build until the number is looked at again.
static_assert(kPropCount == 9);

// The table stores pointers to Xe_Object members, so methods of derived classes need this cast; it
// also picks the overload with the script signature.
#define M(x) static_cast<Xe_Object::Xe_MethodFunc>(&x)
_EXPR_OBJMETHOD_INFO s_methods[] = {
    {u"IsComposite", M(Xe_Component::method_IsComposite), -1, 0, 1, u"IsComposite()"},
    {u"GetForm", M(Xe_Component::method_GetForm), -1, 0, 1, u"GetForm()"},
    {u"GetType", M(Xe_Component::method_GetType), -1, 0, 1, u"GetType()"},
    {u"Open", M(Xe_FtpEx::Open), -1, 1, 1, u"Open(strServerUrl[,strUser[,strPassword[,strPort]]])"},
    {u"GetCurrentDir", M(Xe_FtpEx::GetCurrentDir), -1, 0, 1, u"GetCurrentDir()"},
    {u"MakeDir", M(Xe_FtpEx::MakeDir), -1, 1, 1, u"MakeDir(strDirectory)"},
    {u"RemoveDir", M(Xe_FtpEx::RemoveDir), -1, 1, 1, u"RemoveDir(strDirectory)"},
    {u"RemoveFile", M(Xe_FtpEx::RemoveFile), -1, 1, 1, u"RemoveFile(strFile)"},
    {u"Rename", M(Xe_FtpEx::Rename), -1, 2, 1, u"Rename(strOldName,strNewName)"},
    {u"ChangeDir", M(Xe_FtpEx::ChangeDir), -1, 1, 1, u"ChangeDir(strPath)"},
    {u"GetFile", M(Xe_FtpEx::GetFile), -1, 2, 1, u"GetFile(strRemoteFile,strLocalFile)"},
    {u"PutFile", M(Xe_FtpEx::PutFile), -1, 2, 1, u"PutFile(strLocalFile,strRemoteFile)"},
    {u"SetMode", M(Xe_FtpEx::SetMode), -1, 1, 2, u"SetMode(strMode)"},
    {u"GetList", M(Xe_FtpEx::GetList), -1, 1, 1, u"GetList(strDatasetId)"},
    {u"GetNameList", M(Xe_FtpEx::method_GetNameList), -1, 0, 1, u"GetNameList()"},
    {u"GetFileSize", M(Xe_FtpEx::GetFileSize), -1, 1, 1, u"GetFileSize(strRemoteFile)"},
    {u"ExistFile", M(Xe_FtpEx::ExistFile), -1, 1, 1, u"ExistFile(strRemoteFile)"},
    {u"IsDirectory", M(Xe_FtpEx::IsDirectory), -1, 1, 1, u"IsDirectory(strRemoteFile)"},
    {u"GetCreateTime", M(Xe_FtpEx::GetCreateTime), -1, 1, 1, u"GetCreateTime(strRemoteFile)"},
    {u"GetWriteTime", M(Xe_FtpEx::GetWriteTime), -1, 1, 1, u"GetWriteTime(strRemoteFile)"},
    {u"GetAccessTime", M(Xe_FtpEx::GetAccessTime), -1, 1, 1, u"GetAccessTime(strRemoteFile)"},
    {u"GetFullPath", M(Xe_FtpEx::GetFullPath), -1, 1, 1, u"GetFullPath(strRemoteFile)"},
    {u"OpenFile", M(Xe_FtpEx::OpenFile), -1, 5, 1,
     u"OpenFile(strRemoteFile,strLocalFile,strMode[,bAppendMode[,nAppendOffset]])"},
    {u"ReadFile", M(Xe_FtpEx::ReadFile), -1, 1, 1, u"ReadFile(nSize)"},
    {u"WriteFile", M(Xe_FtpEx::WriteFile), -1, 1, 1, u"WriteFile(nSize)"},
    {u"CloseFile", M(Xe_FtpEx::CloseFile), -1, 0, 1, u"CloseFile()"},
    {u"Close", M(Xe_FtpEx::Close), -1, 0, 1, u"Close()"},
    {u"GetFileSizeLocal", M(Xe_FtpEx::GetFileSizeLocal), -1, 1, 1,
     u"GetFileSizeLocal(strLocalFile)"},
    {u"ExistFileLocal", M(Xe_FtpEx::ExistFileLocal), -1, 1, 1, u"ExistFileLocal(strLocalFile)"},
    {u"IsConnected", M(Xe_FtpEx::IsConnected), -1, 0, 1, u"IsConnected()"},
};
constexpr int kMethodCount = (int)(sizeof s_methods / sizeof s_methods[0]);
static_assert(kMethodCount == 30);

// The event's id. The table row, IsHandledEvent and FireEvent must use the same number, or the
// handler is not found.
constexpr int kParseEvent = 100;
_EXPR_OBJEVENT_INFO s_events[] = {
    {kParseEvent, u"OnCustomParseList", 4, 1,
     u"OnCustomParseList(obj,strServer,nPort,strServerType,strLine,nIdx)", 1},
};
constexpr int kEventCount = 1;

Xe_ExprTables s_tables(s_props, kPropCount, s_methods, kMethodCount, s_events, kEventCount);

// The listing's lines reach the script through OnCustomParseList.
class ListScript : public Xe_FtpListScript {
public:
    // Server, port and type are copied, so the event arguments stay the same for the whole listing
    // even if the handler closes or reopens the owner's connection.
    explicit ListScript(Xe_FtpEx& owner, const Xe_WString& server, int port,
                        const Xe_WString& type)
        : m_owner(owner), m_server(server), m_port(port), m_type(type) {}
    int IsHandled() override { return m_owner.IsHandledEvent(kParseEvent); }
    // Hands one listing line to the script. The arguments must stay in the order of the event's
    // signature after obj: server, port, server type, line, index. Returns 1 when the event was
    // fired without error, with the script's answer in result.
    int OnLine(const Xe_WString& line, int index, Xe_Variant& result) override {
        Xe_VariantList args;
        args.Add(Xe_Variant(m_server));
        args.Add(Xe_Variant((LONG)m_port));
        args.Add(Xe_Variant(m_type));
        args.Add(Xe_Variant(line));
        args.Add(Xe_Variant((LONG)index));
        return m_owner.FireEvent(kParseEvent, &args, &result) == 0 ? 1 : 0;
    }
    void OnWarning(const Xe_WString& line, int stop) override;

private:
    Xe_FtpEx& m_owner;
    Xe_WString m_server;
    int m_port;
    Xe_WString m_type;
};

} // namespace

// Warnings go to the container's system log, and just when that log is on and the user's registry
// setting does not turn them off. The registry is read for each warning, after the cheaper checks
// have passed.
void ListScript::OnWarning(const Xe_WString& line, int stop) {
    Xe_Container* container = m_owner.GetOwnerContainer();
    if (!container || !container->IsSystemLogMode() || WarningsDisabled()) return;
    Xe_WString text;
    text.Format(stop ? u"%s : Fail to parse response from %s ( line : \"%s\" )"
                     : u"%s : Fail to parse response from %s ( line : %s )",
                (const WCHAR*)m_owner.GetID(), (const WCHAR*)m_server, (const WCHAR*)line);
    Xe_Result result;
    result.AddMsg((int)XE_FTP_PARSE_STOPPED, "Xe_FtpEx", 0, (const WCHAR*)text, (const WCHAR*)nullptr);
    container->OnSystemError(result);
}

Xe_FtpEx::Xe_FtpEx() {}

Xe_FtpEx::~Xe_FtpEx() {
    // An open transfer and the connections end with the component.
    EndTransfer();
    CloseConnection(m_pConnection);
    ResetSession();
}

// The component has no window: it is marked as non-visual, created without a parent, and null is
// returned in place of a window.
CWnd* Xe_FtpEx::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    SetComponentStyle(XE_COMSTYLE_NONVISUAL);
    CreateComponent(static_cast<CWnd*>(nullptr));
    return nullptr;
}

// Ends the transfer before the main connection. Both steps do nothing when there is nothing open,
// so the destructor can repeat them later.
LONG Xe_FtpEx::OnDestroyComponent() {
    EndTransfer();
    CloseConnection(m_pConnection);
    m_strServerType.Empty();
    return 0;
}

// Writes out just the values that differ from the defaults in s_props, TRUE for PassiveMode and
// FALSE for DecSizeMode. If a default changes there, the test here must change with it.
LONG Xe_FtpEx::OnReqCache(Xe_NamedStrList& attributes) {
    if (!m_bPassive) attributes.AddStr(Xe_WString(u"PassiveMode"), Xe_WString(u"FALSE"), 1);
    if (m_bDecSize) attributes.AddStr(Xe_WString(u"DecSizeMode"), Xe_WString(u"TRUE"), 1);
    return 0;
}

XE_EXPR_PROP_TABLE(Xe_FtpEx, s_tables)
XE_EXPR_METHOD_TABLE(Xe_FtpEx, s_tables)
XE_EXPR_EVENT_TABLE(Xe_FtpEx, s_tables)

// ---------------------------------------------------------------------------
// Connections

void Xe_FtpEx::ResetSession() {
    // Connections are built on this session, so callers reach this point when none is left open.
    // The server type is not cleared here; the callers that end a session do it themselves.
    delete m_pSession;
    m_pSession = nullptr;
    m_strServer.Empty();
    m_strUser.Empty();
    m_strPassword.Empty();
    m_nPort = 21;
    m_buffer.Empty();
    m_strCurrentDir.Empty();
}

// Logs in with the stored server, user, password and port, so OpenFile can make a second
// connection like the first. The session is made on first use. Returns null on failure; the caller
// owns the connection and gives it back through CloseConnection, which keeps the count right.
CFtpConnection* Xe_FtpEx::OpenConnection() {
    if (!m_pSession) m_pSession = new CInternetSession(u"XeFtpEx", 0);
    auto* connection =
        new CFtpConnection(m_pSession, m_strServer, m_strUser, m_strPassword, m_nPort, m_bPassive);
    if (connection->IsValid()) {
        ++m_nConnections;
        return connection;
    }
    delete connection;
    // With no other connection alive, a failed login also drops the session and the stored login.
    // If one is alive, as in OpenFile, both stay for its use.
    if (m_nConnections == 0) ResetSession();
    return nullptr;
}

// Takes the pointer by reference and sets it to null, so the member cannot be used or closed
// twice; a null pointer is ignored and does not change the count.
void Xe_FtpEx::CloseConnection(CFtpConnection*& connection) {
    if (!connection) return;
    // QUIT is sent while the control connection still stands; on a lost one there is nobody to
    // answer it.
    if (connection->IsConnected()) connection->Command(0, FTP_TRANSFER_TYPE_ASCII, u"QUIT", nullptr);
    connection->Close();
    delete connection;
    connection = nullptr;
    // The last connection to close takes the session and login with it. With a transfer open,
    // closing the main connection brings the count from 2 to 1 and the session stays.
    if (--m_nConnections <= 0) {
        m_nConnections = 0;
        ResetSession();
    }
}

void Xe_FtpEx::CloseBoth() {
    EndTransfer();
    CloseConnection(m_pConnection);
}

// Asks the server for its directory and remembers it. If the server does not answer with one, the
// last known path is kept and the result is still 0; -1 means no connection.
int Xe_FtpEx::RefreshCurrentDir() {
    if (!m_pConnection) return -1;
    Xe_WString dir;
    if (m_pConnection->GetCurrentDirectory(dir)) m_strCurrentDir = dir;
    return 0;
}

// Returns 0 or -1. With refresh 0 the server moves but m_strCurrentDir keeps the old path, which
// lets GetNameList visit a folder and return without the component noticing.
int Xe_FtpEx::SetCurrentDir(const Xe_WString& path, int refresh) {
    if (!m_pConnection || path.IsEmpty() || !Safe(path)) return -1;
    int ok = m_pConnection->SetCurrentDirectory(path);
    if (!ok) {
        // A call reported as failed still counts as done when the server's last code is a 2xx
        // success.
        const int code = m_pConnection->GetLastCode();
        ok = code >= 200 && code < 300;
    }
    if (!ok) return -1;
    if (refresh) RefreshCurrentDir();
    return 0;
}

// Asks for the server type with SYST, for use in the parse event. A reply other than 215 leaves
// the type as it was and still returns 1; 0 means there was no connection or no answer.
int Xe_FtpEx::GetSystemType() {
    if (!m_pConnection) return 0;
    m_pConnection->Command(0, FTP_TRANSFER_TYPE_ASCII, u"SYST", nullptr);
    const Xe_WString answer = InternetGetLastResponseInfo(m_pConnection);
    if (answer.IsEmpty()) return 0;
    if (m_pConnection->GetLastCode() == 215) {
        // Skips the code and its space, then cuts the line end. "215 UNIX Type: L8" with CR LF
        // leaves 13 characters of text, CR at 13 and LF at 14; end moves from 14 to 13, giving
        // "UNIX Type: L8".
        Xe_WString type = answer.Mid(4);
        int end = type.ReverseFind(u'\n');
        if (end >= 0) {
            if (end > 0 && type[end - 1] == u'\r') --end;
            type = type.Left(end);
        }
        m_strServerType = type;
    }
    return 1;
}

// Returns 0 when the size fits in low, 1 when high is needed too, and -1 when the server gave no
// usable size. An empty name asks about the current directory.
int Xe_FtpEx::GetRemoteFileSize(const Xe_WString& name, DWORD& low, DWORD& high) {
    low = high = 0;
    if (!m_pConnection) return -1;
    const Xe_WString& target = name.IsEmpty() ? m_strCurrentDir : name;
    if (!Safe(target)) return -1;
    Xe_WString command(u"SIZE ");
    command += target;
    m_pConnection->Command(0, FTP_TRANSFER_TYPE_ASCII, command, nullptr);
    if (m_pConnection->GetLastCode() != 213) return -1;
    const Xe_WString answer = InternetGetLastResponseInfo(m_pConnection);
    uint64_t size = 0;
    int digits = 0;
    // Digits start after "213 ". The answer "213 5000000000" gives high 1 and low 705032704, so
    // the result is 1.
    for (int i = 4; i < answer.GetLength() && answer[i] >= u'0' && answer[i] <= u'9'; ++i) {
        size = size * 10 + (answer[i] - u'0');
        // Nineteen digits always fit into 64 bits, but twenty may not, so a longer number is
        // refused before a wrapped value can be used.
        if (++digits > 19) return -1;
    }
    // A 213 reply with no number must not pass for an empty file, because GetFile skips the
    // download when the size is 0.
    if (!digits) return -1;
    low = (DWORD)size;
    high = (DWORD)(size >> 32);
    return high ? 1 : 0;
}

namespace {

// The data of a raw command, read in pieces of 256 bytes until nothing comes.
int ReadCommandData(CFtpConnection* connection, const char16_t* command, std::string& data) {
    CInternetFile* file = nullptr;
    if (!FtpCommandW(connection, 1, FTP_TRANSFER_TYPE_ASCII, command, &file) || !file) {
        // If the data channel did not open, ABOR ends the command on the control connection,
        // provided that it is still up.
        if (connection->IsConnected()) connection->Command(0, FTP_TRANSFER_TYPE_ASCII, u"ABOR", nullptr);
        return 0;
    }
    char piece[256];
    int n;
    while ((n = file->Read(piece, sizeof piece)) > 0) data.append(piece, (size_t)n);
    // Close stands first so that it runs even after a failed read. A negative n means that the
    // data broke off, and the command then counts as failed although some pieces were collected.
    const int ok = file->Close() && n == 0;
    delete file;
    return ok;
}

} // namespace

// Fills names from NLST and returns 1, or 0 on failure; an empty folder is a success with no
// names. For a given directory it goes there, lists, and goes back.
int Xe_FtpEx::GetNameList(const Xe_WString& directory, Xe_VariantList& names) {
    names.Clear();
    if (!m_pConnection) return 0;
    // The path is still right after the move below, since SetCurrentDir is called without refresh
    // and does not update m_strCurrentDir.
    const Xe_WString previous = m_strCurrentDir;
    if (!directory.IsEmpty() && SetCurrentDir(directory, 0) != 0) return 0;
    std::string data;
    const int ok = ReadCommandData(m_pConnection, u"NLST", data);
    // The way back is taken before the result is checked, so a failed listing does not leave the
    // server in the other folder.
    if (!directory.IsEmpty() && !previous.IsEmpty()) SetCurrentDir(previous, 0);
    if (!ok) return 0;
    if (data.empty()) return 1;
    const Xe_WString text(data.c_str(), (int)data.size(), 0);
    int at = 0;
    while (at < text.GetLength()) {
        int end = text.Find(u'\n', at);
        if (end < 0) end = text.GetLength();
        Xe_WString name = text.Mid(at, end - at);
        // Lines are cut at LF, so a server that ends them with CR LF leaves a CR that would spoil
        // later name comparisons.
        name.Remove(u'\r');
        at = end + 1;
        if (name.IsEmpty()) continue;
        if (!directory.IsEmpty()) {
            // One separator between the folder and the name.
            Xe_WString full = directory;
            // Names get the folder in front: "/pub" and "a.txt" give "/pub/a.txt", and "/pub/"
            // gives the same.
            if (full[full.GetLength() - 1] != u'/') full += u'/';
            full += name;
            name = full;
        }
        names.Add(Xe_Variant(name));
    }
    return 1;
}

// Reads one folder with LIST and parses it into records, releasing the old ones first. An empty
// directory argument lists the current folder. No data is a success with no records.
int Xe_FtpEx::ListDirectory(const Xe_WString& directory, Xe_FtpListRecordList& records) {
    records.ReleaseList();
    if (!m_pConnection) return 0;
    const Xe_WString previous = m_strCurrentDir;
    if (!directory.IsEmpty()) {
        // Refresh is on here because ParseList passes m_strCurrentDir to the parser as the folder
        // of the lines; for a relative name it must hold the path the server reports.
        if (SetCurrentDir(directory, 1) != 0) return 0;
    }
    std::string data;
    int ok = ReadCommandData(m_pConnection, u"LIST", data);
    if (ok && !data.empty()) {
        while (!data.empty() && (data.back() == '\n' || data.back() == '\r')) data.pop_back();
        ok = ParseList(Xe_WString(data.c_str(), (int)data.size(), 0), records);
    }
    if (!directory.IsEmpty() && !previous.IsEmpty()) {
        // Undoes the visit on both sides: the server is sent back, and the remembered path, which
        // the refresh had changed, is set by hand without another query.
        SetCurrentDir(previous, 0);
        m_strCurrentDir = previous;
    }
    return ok;
}

int Xe_FtpEx::ParseList(const Xe_WString& text, Xe_FtpListRecordList& records) {
    // The script object lives on the stack for this one call, which is long enough for its
    // reference to the component.
    ListScript script(*this, m_strServer, m_nPort, m_strServerType);
    return XeFtpParseListing(text, m_strCurrentDir, records, &script) == 0 ? 1 : 0;
}

// Cuts at the last slash, or at the last backslash when there is no slash, and leaves the
// separator on the directory: "/pub/a.txt" gives "/pub/" and "a.txt". A bare name belongs to the
// current directory. Returns -1 when both parts are empty.
int Xe_FtpEx::SplitPath(const Xe_WString& path, Xe_WString& directory, Xe_WString& name) {
    int at = path.ReverseFind(u'/');
    if (at < 0) at = path.ReverseFind(u'\\');
    if (at >= 0) {
        directory = path.Left(at + 1);
        name = path.Mid(at + 1);
    } else {
        directory = m_strCurrentDir;
        name = path;
    }
    return directory.IsEmpty() && name.IsEmpty() ? -1 : 0;
}

// Finds one entry by listing its folder and comparing names exactly, including case. Returns 1
// with the record filled, or 0. For a link it calls itself on the target, with hops counting how
// deep it is; each hop costs another LIST.
int Xe_FtpEx::FindFileInfo(const Xe_WString& path, Xe_FtpListRecord& record, int hops) {
    Xe_WString dir, name;
    if (SplitPath(path, dir, name) != 0) return 0;
    // A trailing separator leaves no name, so the split is done again without it: "/pub/docs/"
    // first gives "/pub/docs/" and "", then "/pub/" and "docs".
    if (name.IsEmpty() && path.GetLength() > 1) {
        SplitPath(path.Left(path.GetLength() - 1), dir, name);
        if (name.IsEmpty()) name = path;
    }
    Xe_FtpListRecordList records;
    if (!ListDirectory(dir, records)) return 0;
    for (int i = 0; i < records.Count(); ++i) {
        const Xe_FtpListRecord* r = records.GetItem(i);
        if (xe_strcmp2W(r->m_strName, name) != 0) continue;
        record = *r;
        // Links are followed a few hops only: two links naming each other
        // would otherwise list for ever.
        if (record.m_bLink && !record.m_strLinkTarget.IsEmpty() && hops < 8) {
            Xe_WString target = record.m_strLinkTarget;
            // A relative target is meant from the link's own folder: "data/x" found in "/pub"
            // becomes "/pub/data/x". One that starts with a slash is used as it is.
            if (target[0] != u'/') {
                Xe_WString base = dir;
                if (!base.IsEmpty() && base[base.GetLength() - 1] != u'/') base += u'/';
                base += target;
                target = base;
            }
            Xe_FtpListRecord aim;
            // The record keeps the link's name and link flag but takes kind, times, size and full
            // path from the target. If the target cannot be found, the link's own values stay and
            // the entry still counts as found.
            if (FindFileInfo(target, aim, hops + 1)) {
                record.m_bDirectory = aim.m_bDirectory;
                record.m_AccessTime = aim.m_AccessTime;
                record.m_WriteTime = aim.m_WriteTime;
                record.m_CreateTime = aim.m_CreateTime;
                record.m_nSize = aim.m_nSize;
                record.m_nSizeHigh = aim.m_nSizeHigh;
                record.m_strFullPath = aim.m_strFullPath;
                record.m_dDecSize = aim.m_dDecSize;
            }
        }
        return 1;
    }
    return 0;
}

int Xe_FtpEx::ExistRemoteFile(const Xe_WString& path) {
    Xe_WString p = path;
    // Brings the path to one form before the split: backslashes become slashes and one trailing
    // slash goes, so "\pub\docs\" is looked up as "docs" in "/pub/".
    p.Replace(u'\\', u'/');
    if (p.GetLength() > 1 && p[p.GetLength() - 1] == u'/') p = p.Left(p.GetLength() - 1);
    Xe_WString dir, name;
    const int at = p.ReverseFind(u'/');
    if (at >= 0) {
        dir = p.Left(at);
        name = p.Mid(at + 1);
    } else {
        dir = m_strCurrentDir;
        name = p;
    }
    // An empty folder becomes the root, as for "/a.txt", where the part before the slash is empty.
    // The closing slash makes full match the names GetNameList builds.
    if (dir.IsEmpty() || dir[dir.GetLength() - 1] != u'/') dir += u'/';
    Xe_VariantList names;
    if (!GetNameList(dir, names)) return 0;
    Xe_WString full = dir;
    full += name;
    for (int i = 0; i < names.Count(); ++i) {
        const Xe_WString item = names.GetItemNN(i)->ToString();
        if (xe_strcmp2W(item, full) == 0 || xe_strcmp2W(item, name) == 0) return 1;
    }
    return 0;
}

// Ends a transfer in whatever state it is, so OpenFile can call it from its failure paths; parts
// that were not opened are skipped. The remote file is closed before its connection because it
// runs over it.
void Xe_FtpEx::EndTransfer() {
    if (m_pLocalFile) {
        std::fclose(m_pLocalFile);
        m_pLocalFile = nullptr;
    }
    if (m_pRemoteFile) {
        m_pRemoteFile->Close();
        delete m_pRemoteFile;
        m_pRemoteFile = nullptr;
    }
    m_buffer.Empty();
    CloseConnection(m_pTransfer);
}

// Logs a failure under the component's id. Nothing is recorded without a container or with the
// system log off.
void Xe_FtpEx::Report(LONG code, const Xe_WString& text) {
    Xe_Container* container = GetOwnerContainer();
    if (!container || !container->IsSystemLogMode()) return;
    Xe_Result result;
    result.AddMsg((int)code, "Xe_FtpEx", 0, (const WCHAR*)GetID(), (const WCHAR*)text,
                  (const WCHAR*)nullptr);
    container->OnSystemError(result);
}

// ---------------------------------------------------------------------------
// Properties

LONG Xe_FtpEx::get_PassiveMode(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bPassive;
    return 0;
}
LONG Xe_FtpEx::set_PassiveMode(const Xe_VariantList*, const Xe_Variant& value) {
    m_bPassive = Flag(value);
    return 0;
}
LONG Xe_FtpEx::get_DecSizeMode(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bDecSize;
    return 0;
}
LONG Xe_FtpEx::set_DecSizeMode(const Xe_VariantList*, const Xe_Variant& value) {
    m_bDecSize = Flag(value);
    return 0;
}

// ---------------------------------------------------------------------------
// Methods

#define RESULT(v) XE_FT_RESULT(v)

// Logs in with server, user, password and port, and gives 0 or -1. The directory and server type
// are fetched at once, but the login still counts as successful if the server answers neither.
LONG Xe_FtpEx::Open(const Xe_VariantList* args, Xe_Variant& result) {
    if (m_pConnection || m_pTransfer) {
        // Old connections must go before the new login is stored: closing the last one runs
        // ResetSession, which would empty the new server, user and password.
        CloseConnection(m_pConnection);
        m_strServerType.Empty();
        EndTransfer();
    }
    const int n = Count(args);
    if (n < 1) RESULT(-1);
    m_strServer = Arg(args, 0);
    m_strUser = n > 1 ? Arg(args, 1) : Xe_WString();
    m_strPassword = n > 2 ? Arg(args, 2) : Xe_WString();
    // The port is taken when exactly four arguments came; with another number of them it is 21.
    m_nPort = n == 4 ? args->GetItemNN(3)->ToInteger() : 21;
    if (m_strServer.IsEmpty()) {
        ResetSession();
        RESULT(-1);
    }
    m_pConnection = OpenConnection();
    if (!m_pConnection) RESULT(-1);
    RefreshCurrentDir();
    GetSystemType();
    RESULT(0);
}

LONG Xe_FtpEx::GetCurrentDir(const Xe_VariantList*, Xe_Variant& result) {
    // At design time and during initialization the remembered path is returned without asking the
    // server.
    if (!IsDesignTime() && !IsInit()) RefreshCurrentDir();
    result = m_strCurrentDir;
    return 0;
}

// Checks a call with one remote name and declares that name as a local variable. It expands to
// several statements that may return, so it belongs at the top of a method body and not under an
// unbraced if.
#define ONE_NAME(args, name)                                                                       \
    if (Count(args) != 1) RESULT(-1);                                                              \
    const Xe_WString name = Arg(args, 0);                                                          \
    if (name.IsEmpty() || !Safe(name) || !m_pConnection) RESULT(-1)

LONG Xe_FtpEx::MakeDir(const Xe_VariantList* args, Xe_Variant& result) {
    ONE_NAME(args, dir);
    RESULT(m_pConnection->CreateDirectory(dir) ? 0 : -1);
}

LONG Xe_FtpEx::RemoveDir(const Xe_VariantList* args, Xe_Variant& result) {
    ONE_NAME(args, dir);
    RESULT(m_pConnection->RemoveDirectory(dir) ? 0 : -1);
}

LONG Xe_FtpEx::RemoveFile(const Xe_VariantList* args, Xe_Variant& result) {
    ONE_NAME(args, name);
    RESULT(m_pConnection->Remove(name) ? 0 : -1);
}

LONG Xe_FtpEx::Rename(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 2) RESULT(-1);
    const Xe_WString from = Arg(args, 0), to = Arg(args, 1);
    if (from.IsEmpty() || to.IsEmpty() || !Safe(from) || !Safe(to) || !m_pConnection) RESULT(-1);
    RESULT(m_pConnection->Rename(from, to) ? 0 : -1);
}

LONG Xe_FtpEx::ChangeDir(const Xe_VariantList* args, Xe_Variant& result) {
    ONE_NAME(args, path);
    RESULT(SetCurrentDir(path, 1));
}

LONG Xe_FtpEx::GetFile(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) < 2) RESULT(-1);
    const Xe_WString remote = Arg(args, 0), local = Arg(args, 1);
    if (remote.IsEmpty() || local.IsEmpty() || !Safe(remote) || !m_pConnection) RESULT(-1);
    DWORD low = 0, high = 0;
    // A file known to be empty is made locally, without a transfer; an existing local file is cut
    // to nothing. If the server gives no size, the normal download runs.
    if (GetRemoteFileSize(remote, low, high) == 0 && low == 0) {
        std::FILE* f = std::fopen(LocalPath(local).c_str(), "wb");
        if (!f) RESULT(-1);
        std::fclose(f);
        RESULT(0);
    }
    RESULT(m_pConnection->GetFile(remote, local, 0, m_nTransferType) ? 0 : -1);
}

LONG Xe_FtpEx::PutFile(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) < 2) RESULT(-1);
    const Xe_WString local = Arg(args, 0), remote = Arg(args, 1);
    if (remote.IsEmpty() || local.IsEmpty() || !Safe(remote) || !m_pConnection) RESULT(-1);
    xeport::FileStatus st;
    // An empty local file has nothing to send, so the remote file is opened for writing and closed
    // again, and the result of that close decides.
    if (xeport::FileStatusOf(LocalPath(local).c_str(), st) && st.size == 0) {
        CInternetFile* file = m_pConnection->OpenFile(remote, GENERIC_WRITE, m_nTransferType);
        if (!file) RESULT(-1);
        const int ok = file->Close();
        delete file;
        RESULT(ok ? 0 : -1);
    }
    RESULT(m_pConnection->PutFile(local, remote, m_nTransferType) ? 0 : -1);
}

LONG Xe_FtpEx::SetMode(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1) RESULT(-1);
    // Mode 2 selects binary and other positive modes ASCII. Zero keeps the present type and still
    // gives 0; a negative mode gives -1. The type holds for later GetFile, PutFile and OpenFile
    // calls.
    const int mode = ModeOf(Arg(args, 0));
    if (mode > 0) m_nTransferType = mode == 2 ? FTP_TRANSFER_TYPE_BINARY : FTP_TRANSFER_TYPE_ASCII;
    RESULT(mode < 0 ? -1 : 0);
}

LONG Xe_FtpEx::GetList(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) < 1) RESULT(-1);
    Xe_Container* container = GetOwnerContainer();
    Xe_DatasetComp* component = container ? container->GetDatasetComp(Arg(args, 0)) : nullptr;
    Xe_Dataset* dataset = component ? component->GetDataset() : nullptr;
    if (!dataset) RESULT(-1);
    // The dataset is emptied and given its columns before the listing is tried, so after a failed
    // call it has the columns but no rows.
    dataset->ClearAll();
    dataset->AddColumn(u"NAME", XE_COL_STRING, 255, 1);
    if (m_bDecSize)
        dataset->AddColumn(u"SIZE", XE_COL_DECIMAL, 16, 1);
    else
        dataset->AddColumn(u"SIZE", XE_COL_INT, 8, 1);
    dataset->AddColumn(u"FULLPATH", XE_COL_STRING, 512, 1);
    dataset->AddColumn(u"DIRGBN", XE_COL_STRING, 1, 1);
    dataset->AddColumn(u"ACCESSTIME", XE_COL_DATE, 255, 1);
    dataset->AddColumn(u"WRITETIME", XE_COL_DATE, 255, 1);
    dataset->AddColumn(u"CREATETIME", XE_COL_DATE, 255, 1);
    dataset->DeleteAll();
    Xe_FtpListRecordList records;
    if (!m_pConnection || !ListDirectory(Xe_WString(), records)) RESULT(-1);
    bool parent = false;
    for (int i = 0; i < records.Count() && !parent; ++i)
        parent = xe_strcmp2W(records.GetItem(i)->m_strName, u"..") == 0;
    // Some servers do not list the parent folder, so a ".." row is added when none was found,
    // except at the root.
    if (!parent && xe_strcmp2W(m_strCurrentDir, u"/") != 0) {
        Xe_WString up = m_strCurrentDir;
        if (up.GetLength() > 0 && up[up.GetLength() - 1] == u'/') up = up.Left(up.GetLength() - 1);
        const int cut = up.ReverseFind(u'/');
        // For "/pub/files/" the slash at the end goes, the cut is at 4 and the parent is "/pub".
        // For "/pub" the cut is at 0, which gives the root.
        up = cut > 0 ? up.Left(cut) : Xe_WString(u"/");
        const int row = dataset->AppendRow(0);
        dataset->SetColumn(row, u"NAME", Xe_WString(u".."));
        dataset->SetColumn(row, u"DIRGBN", Xe_WString(u"D"));
        dataset->SetColumn(row, u"FULLPATH", up);
    }
    for (int i = 0; i < records.Count(); ++i) {
        // Works on a copy, so that a link's details can be replaced by those of its target while
        // the listing stays as parsed. If the target is not found, the link's own values are
        // shown.
        Xe_FtpListRecord record = *records.GetItem(i);
        if (record.m_bLink && !record.m_strLinkTarget.IsEmpty()) {
            Xe_FtpListRecord followed;
            if (FindFileInfo(record.m_strFullPath, followed)) record = followed;
        }
        const int row = dataset->AppendRow(0);
        if (row < 0) break;
        dataset->SetColumn(row, u"NAME", record.m_strName);
        dataset->SetColumn(row, u"FULLPATH", record.m_strFullPath);
        if (m_bDecSize)
            dataset->SetColumn(row, u"SIZE", record.m_dDecSize);
        else
            dataset->SetColumn(row, u"SIZE", (LONG)record.m_nSize);
        Xe_WString kind(record.m_bDirectory ? u"D" : u"F");
        if (record.m_bLink) kind += u'L';
        dataset->SetColumn(row, u"DIRGBN", kind);
        dataset->SetColumn(row, u"ACCESSTIME", record.m_AccessTime.ToString(u"yyyyMMddHHmmss"));
        dataset->SetColumn(row, u"WRITETIME", record.m_WriteTime.ToString(u"yyyyMMddHHmmss"));
        dataset->SetColumn(row, u"CREATETIME", record.m_CreateTime.ToString(u"yyyyMMddHHmmss"));
    }
    // Fired after the last row is in, so a handler sees the filled dataset.
    component->FireOnLoadCompleted(0, Xe_WString(u"SUCC"), 0);
    RESULT(0);
}

// A failure gives an empty value and not a list, which lets a script tell it from an empty folder.
LONG Xe_FtpEx::method_GetNameList(const Xe_VariantList*, Xe_Variant& result) {
    Xe_VariantList names;
    if (!GetNameList(Xe_WString(), names)) {
        result = Xe_Variant();
        return 0;
    }
    result = Xe_Variant(names);
    return 0;
}

// Common gate of the methods that describe one remote entry: one argument, an open connection, a
// usable path. It returns 0 for a bad call as well as for a missing entry, so these methods answer
// both alike.
int Xe_FtpEx::EntryOf(const Xe_VariantList* args, Xe_FtpListRecord& record) {
    if (Count(args) != 1 || !m_pConnection) return 0;
    const Xe_WString path = Arg(args, 0);
    if (path.IsEmpty() || !Safe(path)) return 0;
    return FindFileInfo(path, record);
}

LONG Xe_FtpEx::GetFileSize(const Xe_VariantList* args, Xe_Variant& result) {
    Xe_FtpListRecord record;
    if (!EntryOf(args, record)) RESULT(-1);
    if (m_bDecSize) {
        result = record.m_dDecSize;
        return 0;
    }
    RESULT(record.m_nSize);
}

LONG Xe_FtpEx::ExistFile(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1 || !m_pConnection) RESULT(-1);
    const Xe_WString path = Arg(args, 0);
    if (path.IsEmpty() || !Safe(path)) RESULT(-1);
    // Found is 0 and not found is -2, while -1 means a bad argument or no connection; a script
    // must not treat the result as a boolean.
    RESULT(ExistRemoteFile(path) ? 0 : -2);
}

LONG Xe_FtpEx::IsDirectory(const Xe_VariantList* args, Xe_Variant& result) {
    Xe_FtpListRecord record;
    if (!EntryOf(args, record)) {
        result = Xe_WString();
        return 0;
    }
    Xe_WString kind(record.m_bDirectory ? u"D" : u"F");
    if (record.m_bLink) kind += u'L';
    result = kind;
    return 0;
}

// Looks the entry up once and picks one field: 0 creation, 1 writing, 2 access, otherwise the full
// path. An empty text stands for a missing entry.
LONG Xe_FtpEx::TimeOf(const Xe_VariantList* args, Xe_Variant& result, int which) {
    Xe_FtpListRecord record;
    if (!EntryOf(args, record)) {
        result = Xe_WString();
        return 0;
    }
    switch (which) {
    case 0: result = Xe_Variant(record.m_CreateTime); break;
    case 1: result = Xe_Variant(record.m_WriteTime); break;
    case 2: result = Xe_Variant(record.m_AccessTime); break;
    default: result = record.m_strFullPath; break;
    }
    return 0;
}

LONG Xe_FtpEx::GetCreateTime(const Xe_VariantList* args, Xe_Variant& result) {
    return TimeOf(args, result, 0);
}
LONG Xe_FtpEx::GetWriteTime(const Xe_VariantList* args, Xe_Variant& result) {
    return TimeOf(args, result, 1);
}
LONG Xe_FtpEx::GetAccessTime(const Xe_VariantList* args, Xe_Variant& result) {
    return TimeOf(args, result, 2);
}
LONG Xe_FtpEx::GetFullPath(const Xe_VariantList* args, Xe_Variant& result) {
    return TimeOf(args, result, 3);
}

LONG Xe_FtpEx::OpenFile(const Xe_VariantList* args, Xe_Variant& result) {
    // One transfer at a time: the members hold a single pair of files, and CloseFile must free
    // them before the next call.
    if (m_pRemoteFile || m_pLocalFile || m_pTransfer) RESULT(-1);
    const int n = Count(args);
    if (n < 3 || !m_pConnection) RESULT(-1);
    const Xe_WString remote = Arg(args, 0), local = Arg(args, 1), mode = Arg(args, 2);
    if (remote.IsEmpty() || local.IsEmpty() || !Safe(remote)) RESULT(-1);
    const int append = n > 3 ? args->GetItemNN(3)->ToInteger() : 0;
    LONG offset = n > 4 ? args->GetItemNN(4)->ToInteger() : -1;
    const bool binary = m_nTransferType == FTP_TRANSFER_TYPE_BINARY;
    const char* localMode;
    DWORD access;
    const WCHAR* m = mode;
    if (xe_stricmp2W(m, u"GET") == 0) {
        access = GENERIC_READ;
        // The append argument matters for downloads, where 1 keeps the local file and adds to it;
        // otherwise the file is started anew.
        localMode = append == 1 ? (binary ? "ab" : "a") : (binary ? "wb" : "w");
    } else if (xe_stricmp2W(m, u"PUT") == 0) {
        access = GENERIC_WRITE;
        localMode = binary ? "rb" : "r";
    } else {
        RESULT(-1);
    }
    // A connection of its own carries the file, so the main one stays free for other commands
    // while the transfer is open.
    m_pTransfer = OpenConnection();
    if (!m_pTransfer) RESULT(-1);
    // The new login starts in the server's default folder, so it is moved to the remembered one;
    // without this a relative remote name would mean another file.
    if (!m_strCurrentDir.IsEmpty()) m_pTransfer->SetCurrentDirectory(m_strCurrentDir);
    // The remote file is opened before the local one. If it cannot be opened, an existing local
    // file has not yet been cut to nothing by the "w" modes.
    m_pRemoteFile = m_pTransfer->OpenFile(remote, access, m_nTransferType);
    if (!m_pRemoteFile) {
        EndTransfer();
        RESULT(-1);
    }
    m_bReading = access == GENERIC_READ;
    m_pLocalFile = std::fopen(LocalPath(local).c_str(), localMode);
    if (!m_pLocalFile) {
        EndTransfer();
        RESULT(-1);
    }
    // Resuming a download: the bytes the local file already holds are skipped.
    // An upload has nothing to skip.
    if (append == 1 && m_bReading) {
        // Without a given offset, the local file's length tells how much is already there.
        if (offset < 0) {
            std::fseek(m_pLocalFile, 0, SEEK_END);
            offset = (LONG)std::ftell(m_pLocalFile);
        }
        char piece[1024];
        // The skipped bytes are read and thrown away: an offset of 2500 takes reads of up to 1024,
        // 1024 and 452. If the remote file ends sooner, the loop stops and the next ReadFile finds
        // no data.
        while (offset > 0) {
            const int want = offset < (LONG)sizeof piece ? (int)offset : (int)sizeof piece;
            const int got = m_pRemoteFile->Read(piece, want);
            if (got < 0) {
                EndTransfer();
                RESULT(-1);
            }
            if (got == 0) break;
            offset -= got;
        }
    }
    RESULT(0);
}

// Copies up to size bytes from the remote to the local file and gives the number copied. A count
// below size means that the remote file ended, and 0 that nothing was left. It needs a transfer
// opened with GET.
LONG Xe_FtpEx::ReadFile(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) < 1 || !m_pRemoteFile || !m_pLocalFile || !m_bReading) RESULT(-1);
    const LONG size = args->GetItemNN(0)->ToInteger();
    if (size < 1) RESULT(0);
    BYTE* buffer = m_buffer.GetSafeBuffer(size);
    if (!buffer) RESULT(-1);
    LONG total = 0;
    // One read may bring less than was asked for, so reading goes on until size is reached or the
    // data ends.
    while (total < size) {
        const int got = m_pRemoteFile->Read(buffer + total, (int)(size - total));
        if (got < 0) {
            // After a read error the bytes gathered in this call are dropped and not written;
            // those of earlier calls are in the local file already.
            m_buffer.Empty();
            RESULT(-1);
        }
        if (got == 0) break;
        total += got;
    }
    const bool written = total == 0 || std::fwrite(buffer, 1, (size_t)total, m_pLocalFile) ==
                                           (size_t)total;
    m_buffer.Empty();
    RESULT(written ? total : -1);
}

// The upload side of ReadFile: takes up to size bytes from the local file, sends them, and gives
// the count, 0 at the end of the file. It needs a transfer opened with PUT.
LONG Xe_FtpEx::WriteFile(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1 || !m_pRemoteFile || !m_pLocalFile || m_bReading) RESULT(-1);
    const LONG size = args->GetItemNN(0)->ToInteger();
    if (size < 1) RESULT(0);
    BYTE* buffer = m_buffer.GetSafeBuffer(size);
    if (!buffer) RESULT(-1);
    const size_t got = std::fread(buffer, 1, (size_t)size, m_pLocalFile);
    // A short fread can mean the end or an error, so ferror decides before anything is sent. At
    // the end of the file there is nothing to write, and the call still succeeds.
    const bool ok = !std::ferror(m_pLocalFile) && (got == 0 || m_pRemoteFile->Write(buffer, (int)got));
    m_buffer.Empty();
    RESULT(ok ? (LONG)got : -1);
}

LONG Xe_FtpEx::CloseFile(const Xe_VariantList*, Xe_Variant& result) {
    EndTransfer();
    RESULT(0);
}

// Closes the main connection alone. A transfer has its own connection and goes on until CloseFile;
// the session stays as long as that one is counted.
LONG Xe_FtpEx::Close(const Xe_VariantList*, Xe_Variant& result) {
    CloseConnection(m_pConnection);
    m_strServerType.Empty();
    RESULT(0);
}

LONG Xe_FtpEx::GetFileSizeLocal(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1) RESULT(-1);
    const double size = LocalSize(Arg(args, 0));
    if (m_bDecSize && size >= 0) {
        result = size;
        return 0;
    }
    // Outside decimal mode the size is held at the largest 32-bit value: 3221225472 bytes are
    // reported as 2147483647. A negative size is passed on unchanged.
    RESULT(size > 2147483647.0 ? 0x7FFFFFFF : size);
}

LONG Xe_FtpEx::ExistFileLocal(const Xe_VariantList* args, Xe_Variant& result) {
    if (Count(args) != 1) RESULT(-1);
    RESULT(LocalExists(Arg(args, 0)));
}

// Tests the connection with a NOOP, since a server may have dropped an idle client unnoticed.
// Gives 1 or 0; an unexpected reply is logged and returned as a failed method call.
LONG Xe_FtpEx::IsConnected(const Xe_VariantList*, Xe_Variant& result) {
    if (!m_pConnection) RESULT(0);
    if (!m_pConnection->Command(0, FTP_TRANSFER_TYPE_ASCII, u"NOOP", nullptr) &&
        !m_pConnection->IsConnected()) {
        // The last code is read before CloseBoth, which deletes the connection object it comes
        // from.
        const int answered = m_pConnection->GetLastCode() != 0;
        CloseBoth();
        if (!answered) {
            Report(XE_MSG_METHOD_FAILED, Xe_WString(u"IsConnected"));
            return XE_MSG_METHOD_FAILED;
        }
        RESULT(0);
    }
    const int code = m_pConnection->GetLastCode();
    if (code == 200 || code == 0) RESULT(1);
    // 421 is the server's notice that it is closing the connection, so both connections are
    // dropped here and the answer is a plain 0, not an error.
    if (code == 421) {
        CloseBoth();
        RESULT(0);
    }
    Report(XE_MSG_METHOD_FAILED, Xe_WString(u"IsConnected"));
    result = (LONG)0;
    return XE_MSG_METHOD_FAILED;
}
