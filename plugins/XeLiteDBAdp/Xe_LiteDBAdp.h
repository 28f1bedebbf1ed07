// Xe_LiteDBAdp: the protocol adapter of local databases ("ldb:"). Instead of a
// server it owns a database worker: each transaction becomes one job of that
// worker (the request's variables and datasets become the job's), the named local
// service runs against the database, and the job's output datasets and variables
// come back with ErrorCode and ErrorMsg. Service documents are fetched through the
// platform's URL groups and cache.
#pragma once

#include "XeBaseLib/Xe_ThreadMutex.h"
#include "XeBaseLib/Xe_WString.h"
#include "XeDBWorker/Xe_NQDBWorker.h"
#include "XeFrameLib/Xe_Provider.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "XeScriptLib/Xe_ExprTables.h"

class Xe_LiteDBAdp;

// The adapter's worker: reports through the adapter while the platform traces,
// service documents through the adapter's container.
class Xe_LiteDBWorker : public Xe_NQDBWorker {
public:
    explicit Xe_LiteDBWorker(Xe_LiteDBAdp* adapter);
    ~Xe_LiteDBWorker() override;

    int IsSystemLogMode() override;
    int IsDebugTraceMode() override;
    void OnSystemError(const Xe_Result& result) override;
    void OnRunTimeError(const Xe_Result& result) override;
    void OnDebugTrace(const Xe_WString& text) override;
    // path + "::" + file through the container, then into the cache (level 1).
    int RequestScript(const Xe_WString& path, const Xe_WString& file, Xe_Buffer& buffer) override;

    // The path and the file name stay inside their URL group: relative, no ".."
    // part, no "://", no NUL ("\" read as "/"). The address is built from both.
    static bool IsPlainName(const Xe_WString& text);

private:
    Xe_LiteDBAdp* m_pAdapter;
};

class Xe_LiteDBAdpObject : public Xe_ProtocolObject {
public:
    Xe_LiteDBAdpObject(Xe_LiteDBAdp* adapter, Xe_LiteDBWorker* worker)
        : m_pAdapter(adapter), m_pWorker(worker) {}
    ~Xe_LiteDBAdpObject() override {}

    // data: the request record; the whole transaction.
    int CallBackFromMainWnd(void* data) override;
    // On the requesting form's user-interface thread when DBSyncCall is set, else
    // here; always 0 (the outcome is in the answer variables).
    int GetDataset(XE_PROTOCOLPARAM* request) override;
    int GetNextData(XE_PROTOCOLPARAM*) override { return -1; }
    int GetScript(XE_PROTOCOLPARAM*) override { return 0; }
    void Stop() override {}

    // The URL text split at the first "::"; "dbm_svc_" names get "_system_".
    static void SplitService(const Xe_WString& url, Xe_WString& path, Xe_WString& name);

private:
    Xe_LiteDBAdp* m_pAdapter;
    Xe_LiteDBWorker* m_pWorker;
    Xe_WString m_strUnused;
};

class Xe_LiteDBAdp : public Xe_ProtocolAdp {
public:
    static constexpr int kEventOnError = 99909;

    Xe_LiteDBAdp();
    ~Xe_LiteDBAdp() override;

    void OnSystemError(const Xe_Result& result) override;
    void OnDebugTrace(const Xe_WString& text) override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnReqCache(Xe_NamedStrList&) override { return 0; }
    XE_EXPR_PROP_TABLE_OVERRIDE;
    XE_EXPR_METHOD_TABLE_OVERRIDE;
    XE_EXPR_EVENT_TABLE_OVERRIDE;

    int OnInitialize(int retry, int timeOut, const Xe_WString& agent) override;
    void SetAgentName(const WCHAR* agent) override;
    void SetContainer(Xe_Container* container) override;
    void GetError(int&, Xe_WString&) override {}
    Xe_ProtocolObject* CreateAdaptorObject() override;
    void DestroyAdaptorObject(Xe_ProtocolObject* object) override;
    int SetElement(const Xe_DOMElement*) override { return 0; }
    void OnFinalize() override;

    Xe_LiteDBWorker& Worker() { return m_worker; }
    Xe_ThreadMutex& TransactionLock() { return m_mutex; }
    const Xe_WString& AgentName() const { return m_strAgentName; }

    // ---- script members
    LONG get_DriverID(const Xe_VariantList*, Xe_Variant& result);
    LONG set_DriverID(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_DriverName(const Xe_VariantList*, Xe_Variant& result);
    LONG set_DriverName(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_DriverVer(const Xe_VariantList*, Xe_Variant& result);
    LONG set_DriverVer(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_ConnectionString(const Xe_VariantList*, Xe_Variant& result);
    LONG set_ConnectionString(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_DBUser(const Xe_VariantList*, Xe_Variant& result);
    LONG set_DBUser(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_DBPass(const Xe_VariantList*, Xe_Variant& result);
    LONG set_DBPass(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_PreConnect(const Xe_VariantList*, Xe_Variant& result);
    LONG set_PreConnect(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_DBSyncCall(const Xe_VariantList*, Xe_Variant& result);
    LONG set_DBSyncCall(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_Connected(const Xe_VariantList*, Xe_Variant& result);
    LONG get_ExtAPIID(const Xe_VariantList*, Xe_Variant& result);
    LONG set_ExtAPIID(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_ExtAPIName(const Xe_VariantList*, Xe_Variant& result);
    LONG set_ExtAPIName(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_ExtAPIVer(const Xe_VariantList*, Xe_Variant& result);
    LONG set_ExtAPIVer(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_BindMethod(const Xe_VariantList*, Xe_Variant& result);
    LONG set_BindMethod(const Xe_VariantList*, const Xe_Variant& value);
    LONG get_IsFilePath(const Xe_VariantList*, Xe_Variant& result);
    LONG set_IsFilePath(const Xe_VariantList*, const Xe_Variant& value);
    LONG method_IsDBConnected(const Xe_VariantList*, Xe_Variant& result);
    LONG method_ConnectDB(const Xe_VariantList*, Xe_Variant& result);
    LONG method_DisconnectDB(const Xe_VariantList*, Xe_Variant& result);

private:
    // Declared before the worker: the worker's environment outlives it.
    Xe_EnvProvider m_env;
    Xe_LiteDBWorker m_worker;
    Xe_ThreadMutex m_mutex; // one transaction of this adapter at a time
    Xe_WString m_strIsFilePath;
    Xe_WString m_strAgentName;
};
