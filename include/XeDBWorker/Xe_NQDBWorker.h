// The local database worker: Xe_NQDBWorker, a worker of the plug-in frame
// library that loads one database adapter service (and, when configured, one
// script extension service), connects, and runs one local service per job inside
// a database transaction. Its settings are environment values of its provider;
// a job's answer is what the job leaves in it: datasets, variables, the names of
// the output datasets and variables, a result code and a result message.
//
// A host derives its own worker (the local-database protocol adapter does) and
// calls, per transaction: InitJob (null, service name); puts the input variables
// and datasets in; Run; reads the results and the datasets and variables the
// output lists name; EndJob.
#pragma once

#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"
#include "XeClassLib/Xe_MsgCodes.h"
#include "XeFrameLib/Xe_Worker.h"

#include <xeport/export.h>

#define XE_DBWORKER_API XE_VISIBLE

class Xe_Message;
class Xe_Variant;
class Xe_VariantList;
class Xe_SvcWrapper;

// Codes of the worker (texts in the message catalogue).
constexpr int XE_DBW_ERR_LOAD_SERVICE =
    XE_MSG_DBW_LOAD_SERVICE; // failed to load [%s/%s] into BUSINESS SERVICE
constexpr int XE_DBW_ERR_INITJOB = XE_MSG_DBW_INITJOB; // ... [%s]SERVICE in INITJOB step.
constexpr int XE_DBW_ERR_RUNJOB = XE_MSG_DBW_RUNJOB;   // ... [%s]SERVICE in RUNJOB step.
constexpr int XE_DBW_ERR_EXTAPI = XE_MSG_DBW_EXTAPI;   // failed to load initial Driver
constexpr int XE_DBW_ERR_REQUEST = XE_MSG_DBW_REQUEST; // failed to load Script ... Svc_ID[%s]
constexpr int XE_DBW_ERR_PARSE = XE_MSG_DBW_PARSE;     // failed to parse Script ... Svc_ID[%s]
constexpr int XE_DBW_ERR_EVENT = XE_MSG_DBW_EVENT;     // failed to operate EVENT Script ...
constexpr int XE_DBW_ERR_EVENT_CLOSED = XE_MSG_DBW_EVENT_CLOSED; // the operation closed in EVENT.
constexpr int XE_DBW_ERR_DRIVER = XE_MSG_DBW_DRIVER;             // failed to load DATABASE Driver
constexpr int XE_DBW_ERR_INIT_DRIVER = XE_MSG_DBW_INIT_DRIVER; // failed to initiate DATABASE Driver
constexpr int XE_DBW_ERR_CONNECT = XE_MSG_DBW_CONNECT;         // failed to connect to DB
constexpr int XE_DBW_ERR_DISCONNECT = XE_MSG_DBW_DISCONNECT;   // failed to disconnect DB
constexpr int XE_DBW_ERR_INIT_WORKER = XE_MSG_DBW_INIT_WORKER; // failed to initiate WORKER.
constexpr int XE_DBW_ERR_DB = XE_MSG_DB_DRIVER;                // DB error[Error:%s]%s
// CallExtAPI without an extension service.
constexpr int XE_DBW_NO_EXTAPI = -90000;
// A connection string as scripts may read it: the items whose key is PWD or
// Password (any case) left out, every other item as it stands.
XE_DBWORKER_API Xe_WString XeDBWithoutPassword(const Xe_WString& connection);
// Nested service calls go at most this deep.
constexpr int XE_DBW_MAX_NESTING = 16;

class XE_DBWORKER_API Xe_NQDBWorker : public Xe_Worker {
public:
    // Both may be null.
    Xe_NQDBWorker(Xe_EnvProvider* env = nullptr, Xe_NQDBWorker* parent = nullptr);
    // FreeObject (FreeWorker, then FreeAll), then the fields.
    ~Xe_NQDBWorker() override;
    // A member-wise copy would share the provider's owned lists and services and
    // free them twice; the frame library's providers are not copyable either.
    Xe_NQDBWorker(const Xe_NQDBWorker&) = delete;
    Xe_NQDBWorker& operator=(const Xe_NQDBWorker&) = delete;

    // ---- reports: to the parent worker's, else nowhere
    void OnSystemError(const Xe_Result& result) override;
    void OnRunTimeError(const Xe_Result& result) override;
    void OnDebugTrace(const Xe_WString& text) override;

    // "ScriptSvc" (any case): a new local service, 0; any other type -1.
    int CreateLocalService(const WCHAR* id, const WCHAR* type, Xe_Service*& out) override;

    using Xe_Worker::InitJob;
    // Starts a job: results cleared, the service name kept, the adapter connected
    // when it is not.
    int InitJob(const WCHAR* unused, const WCHAR* serviceName) override;
    // The job's data and services dropped; the results and output lists stay.
    int EndJob() override;

protected:
    int InitWorker() override;
    int FreeWorker() override;

public:
    // Runs the job's service inside a transaction (when this worker owns it).
    int Run(const WCHAR* unused1, const WCHAR* unused2) override;
    void Stop(int how) override;

    virtual const Xe_WString& GetServicePath();
    virtual const Xe_WString& GetServiceName();
    virtual int IsDBConnected();
    virtual int ConnectDB();
    virtual int DisConnectDB();
    virtual int IsExtAPILoaded();
    virtual int CallExtAPI(const Xe_WString& name, const Xe_VariantList* args, Xe_Variant& result);
    // Fetches a service definition or an include file into the buffer; non-zero
    // when it cannot. The base fills nothing (a chained worker asks its parent).
    virtual int RequestScript(const Xe_WString& path, const Xe_WString& file, Xe_Buffer& buffer);

    // ---- settings (environment values, and two flags of the worker)
    void SetDriverPath(const WCHAR* path);
    void GetDriverPath(Xe_WString& out);
    // "_ADAPTOR_DB_" and "_ADAPTOR_DB_TYPE_" "AdaptDb", "_ADAPTOR_DB_ID_" and
    // "_ADAPTOR_DB_NAME_" the id.
    void SetDriverID(const WCHAR* id);
    void GetDriverID(Xe_WString& out);
    void SetDriverName(const WCHAR* name);
    void GetDriverName(Xe_WString& out);
    void SetDriverVer(int version);
    int GetDriverVer();
    // Also disconnects and initialises the adapter again; the next InitJob connects.
    void SetDBCNS(const WCHAR* text);
    void GetDBCNS(Xe_WString& out);
    void SetDBUser(const WCHAR* user);
    void GetDBUser(Xe_WString& out);
    void SetDBPass(const WCHAR* password);
    // Always the empty text: the password is never read back.
    void GetDBPass(Xe_WString& out);
    // Nothing for an empty id.
    void SetExtAPIID(const WCHAR* id);
    void GetExtAPIID(Xe_WString& out);
    void SetExtAPIName(const WCHAR* name);
    void GetExtAPIName(Xe_WString& out);
    void SetExtAPIVer(int version);
    int GetExtAPIVer();
    void SetPreConnect(int on) { m_nPreConnect = on; }
    int GetPreConnect() const { return m_nPreConnect; }
    void SetDBSyncCall(int on) { m_nDBSyncCall = on; }
    int GetDBSyncCall() const { return m_nDBSyncCall; }
    void SetSystemLog(int on) { m_nSystemLog = on; }
    void SetDebugTrace(int on) { m_nDebugTrace = on; }
    void SetServicePath(const WCHAR* path);
    void SetServiceName(const WCHAR* name);

    // ---- results
    void SetResultCode(int code, const WCHAR* text);
    // A negative code makes the result code 0x81a50130.
    void SetResultDBCode(int code, const WCHAR* text);
    void SetResultMsg(const WCHAR* text);
    // The message's code and its display text ("0x%08x:" and the catalogue text).
    void SetResultMessage(const Xe_Message* message);
    int GetResultCode() const { return m_nResultCode; }
    const Xe_WString& GetResultMsg() const { return m_strResultMsg; }
    int GetDBErrorCode() const { return m_nDBErrorCode; }
    const Xe_WString& GetDBErrorMsg() const { return m_strDBErrorMsg; }
    const Xe_WStrList* GetOutDSList() const { return &m_outDataNames; }
    const Xe_WStrList* GetOutVarList() const { return &m_outVarNames; }

    // The job's local service loads the buffer as its definition: 0, else
    // 0x83b10001.
    int SetScript(const WCHAR* path, const WCHAR* name, const Xe_Buffer& buffer);

    // ---- for the job's service
    Xe_SvcWrapper* GetAdapterHandle() const { return m_pAdapter; }
    Xe_SvcWrapper* GetExtAPIHandle() const { return m_pExtAPI; }
    Xe_SvcWrapper* GetJobServiceHandle() const { return m_pJobService; }
    // The environment value's text; empty when unset.
    Xe_WString GetEnvText(const WCHAR* name);
    // Its integer; 0 when unset.
    int GetEnvInt(const WCHAR* name);
    // Workers between this one and the top of its chain.
    int GetNestingDepth() const;

protected:
    // Plain report: the codes (each with the argument when given) to
    // OnSystemError in system-log mode.
    void PlainReport(int code, const WCHAR* arg = nullptr, int code2 = 0,
                     const WCHAR* arg2 = nullptr);
    // Result report: as the plain one, and the first message becomes the job's
    // result while no result code is set.
    void ResultReport(int code, const WCHAR* arg = nullptr, int code2 = 0,
                      const WCHAR* arg2 = nullptr);
    // Connect with "DBUser" and "DBPass".
    int ConnectAdapter();
    Xe_SvcWrapper* LoadModuleService(const WCHAR* moduleKey, const WCHAR* idKey,
                                     const WCHAR* typeKey, const WCHAR* nameKey, int version);
    // The environment value, an environment provider of the worker's own made
    // when it has none, so that no setting is lost.
    void SetEnvText(const WCHAR* name, const WCHAR* text);
    void SetEnvInt(const WCHAR* name, int value);

    Xe_WString m_strServiceName;
    int m_nSystemLog;
    int m_nDebugTrace;
    Xe_SvcWrapper* m_pAdapter;    // in the service list (this worker's or the parent's)
    Xe_SvcWrapper* m_pExtAPI;     // the same
    Xe_SvcWrapper* m_pJobService; // this worker's, from Run to EndJob
    int m_nResultCode;
    Xe_WString m_strResultMsg;
    int m_nDBErrorCode;
    Xe_WString m_strDBErrorMsg;
    int m_nPreConnect;
    int m_nDBSyncCall;
};
