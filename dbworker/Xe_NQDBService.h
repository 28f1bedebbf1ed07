// The local service of one job of the database worker, Xe_NQDBService, and the
// context its script runs in, Xe_NQDBServiceCtx. The service loads a service
// definition document (datasets, member variables, SQL texts, the job type and
// the script with its include files) or is told to be a built-in database
// service; the worker then calls InitJob, RunJob and EndJob. Neither class
// leaves the worker's library.
#pragma once

#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeFrameLib/Xe_Service.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XeScriptLib/Xe_Script.h"

class Xe_Buffer;
class Xe_DOMElement;
class Xe_Message;
class Xe_NQDBService;
class Xe_NQDBWorker;
class Xe_SvcWrapper;
class Xe_VariableListChain;

// The context of a service's script: the worker's job variables and datasets as
// its extra lists, and every report on to the worker. It is registered as a
// container while it lives.
class Xe_NQDBServiceCtx : public Xe_DatasetCtx {
public:
    Xe_NQDBServiceCtx(Xe_NQDBService* service, Xe_Script* script);
    ~Xe_NQDBServiceCtx() override;

    // Names a script meets: the extension's functions first, then the service's
    // own functions and properties, then the dataset context's.
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    LONG GetCtxVar(const Xe_WString& name, Xe_Variable** variable, Xe_Variant* value) override;
    LONG SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) override;
    int GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) override;
    int GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) override;

    int IsSystemLogMode() override;
    int IsDebugTraceMode() override;
    void OnSystemError(const Xe_Result& result) override;
    void OnRunTimeError(const Xe_Result& result) override;
    void OnDebugTrace(const Xe_WString& text) override;

    // The service functions' table (sorted on first use) and the properties'.
    static const _EXPR_INTFUNC_INFO* GetFuncMap();
    static int GetFuncCount();
    static const _EXPR_SIMPLEPROP_INFO* GetPropMap();
    static int GetPropCount();

    // The script's globals, as statements see them.
    void FillChain(Xe_VariableListChain& chain);

#define XE_SVCCTX_FUNC(name) LONG name(const Xe_VariantList* args, Xe_Variant& result)
    XE_SVCCTX_FUNC(AddDataset); XE_SVCCTX_FUNC(AddOutDS); XE_SVCCTX_FUNC(AddOutVar);
    XE_SVCCTX_FUNC(AppendData); XE_SVCCTX_FUNC(BeginTr); XE_SVCCTX_FUNC(CallService);
    XE_SVCCTX_FUNC(ClearOutDS); XE_SVCCTX_FUNC(ClearOutVar); XE_SVCCTX_FUNC(CloseCursor);
    XE_SVCCTX_FUNC(Commit); XE_SVCCTX_FUNC(Connect); XE_SVCCTX_FUNC(DeleteDataset);
    XE_SVCCTX_FUNC(DisConnect); XE_SVCCTX_FUNC(ExecuteCursor); XE_SVCCTX_FUNC(ExecuteQuery);
    XE_SVCCTX_FUNC(ExecuteSQL); XE_SVCCTX_FUNC(FetchCursor); XE_SVCCTX_FUNC(GetEnv);
    XE_SVCCTX_FUNC(GetVar); XE_SVCCTX_FUNC(IsConnected); XE_SVCCTX_FUNC(OpenCursor);
    XE_SVCCTX_FUNC(Rollback); XE_SVCCTX_FUNC(SetEnv); XE_SVCCTX_FUNC(SetResultCode);
    XE_SVCCTX_FUNC(SetResultMsg); XE_SVCCTX_FUNC(SetVar); XE_SVCCTX_FUNC(Trace);
    XE_SVCCTX_FUNC(TraceData); XE_SVCCTX_FUNC(TraceVar);
    // property getters
    XE_SVCCTX_FUNC(get_ConnectionString); XE_SVCCTX_FUNC(get_DBErrorCode);
    XE_SVCCTX_FUNC(get_DBErrorMsg); XE_SVCCTX_FUNC(get_DBPass); XE_SVCCTX_FUNC(get_DBUser);
    XE_SVCCTX_FUNC(get_Driver_ID); XE_SVCCTX_FUNC(get_Driver_Name);
    XE_SVCCTX_FUNC(get_Driver_Path); XE_SVCCTX_FUNC(get_Driver_Ver);
    XE_SVCCTX_FUNC(get_ResultCode); XE_SVCCTX_FUNC(get_ResultMsg); XE_SVCCTX_FUNC(get_SvcGroup);
    XE_SVCCTX_FUNC(get_SvcID); XE_SVCCTX_FUNC(get_Template);
#undef XE_SVCCTX_FUNC
#define XE_SVCCTX_SET(name) LONG name(const Xe_VariantList* args, const Xe_Variant& value)
    XE_SVCCTX_SET(put_ConnectionString); XE_SVCCTX_SET(put_DBPass); XE_SVCCTX_SET(put_DBUser);
    XE_SVCCTX_SET(put_ResultCode); XE_SVCCTX_SET(put_ResultMsg);
#undef XE_SVCCTX_SET

    Xe_NQDBService* GetService() const { return m_pService; }
    Xe_SvcWrapper* GetExtAPIHandle() const { return m_pExtAPI; }
    void SetExtAPIHandle(Xe_SvcWrapper* handle) { m_pExtAPI = handle; }

private:
    Xe_NQDBWorker* Worker() const;
    // Fewer arguments than needed: 0x83b01008 with the usage (reported in
    // system-log mode) and true.
    bool TooFew(const Xe_VariantList* args, int needed, const WCHAR* usageName,
                const WCHAR* usageText, LONG& code);
    // The outcome of an adapter call as the result value; a negative code takes
    // the adapter's error into the worker.
    LONG DbOutcome(int code, Xe_Variant& result);
    // No adapter: 0x83b10522 as the result value (reported) and true.
    bool NoAdapter(Xe_Variant& result);
    void EnvProp(const WCHAR* env, Xe_Variant& result);

    Xe_NQDBService* m_pService;
    Xe_SvcWrapper* m_pExtAPI; // the worker's
};

class Xe_NQDBService : public Xe_Service, public Xe_ScriptLoadHandler {
public:
    Xe_NQDBService();
    ~Xe_NQDBService() override;

    // Binds the script context to the worker's job variables and datasets.
    int InitService() override;
    // Takes the worker's adapter and extension services; 0.
    virtual int InitJob();
    // Runs the built-in service or the job type.
    virtual int RunJob();
    // The default result message: SUCCESS, the database error text or ERROR; 0.
    virtual int EndJob();

    // The script parser's include names of the service's own script: each new one
    // is kept (once, without regard to case); 0. Any other script: -1.
    LONG LoadExternalScript(Xe_Script* script, Xe_WStrList& includes) override;

    // The service definition document in the buffer: 0 when taken, -1 otherwise.
    int Load(const Xe_WString& path, const Xe_WString& name, const Xe_Buffer& buffer);
    // A built-in database service of that name; 0.
    int SetBuiltin(const Xe_WString& name);
    // Runs another service as a nested job on the same connection and gives that
    // job's result. Each text lists name=value items separated by blanks: the
    // input datasets (nested name = this worker's dataset), the output datasets
    // (this worker's name = the nested worker's dataset) and the variables.
    int CallService(const Xe_WString& serviceId, const Xe_WString& inputs,
                    const Xe_WString& outputs, const Xe_WString& variables);

    // ---- forwarders to the worker
    void SetResultCode(int code, const WCHAR* text);
    void SetResultDBCode(int code, const WCHAR* text);
    void SetResultMsg(const WCHAR* text);
    void SetResultMessage(const Xe_Message* message);
    int GetResultCode();
    Xe_WString GetResultMsg();

    Xe_NQDBWorker* GetWorker() const;
    const Xe_WString& GetSvcID() const { return m_strSvcId; }
    const Xe_WString& GetSvcGroup() const { return m_strSvcGroup; }
    const Xe_WString& GetTemplate() const { return m_strTemplate; }
    Xe_VariableList& GetSqlMembers() { return m_sqlMembers; }
    Xe_Script& GetScript() { return m_script; }
    Xe_NQDBServiceCtx& GetContext() { return m_ctx; }
    const Xe_WStrList& GetIncludeNames() const { return m_includes; }
    Xe_SvcWrapper* GetAdapterHandle() const { return m_pAdapter; }
    Xe_SvcWrapper* GetExtAPIHandle() const { return m_pExtAPI; }

protected:
    // The worker a nested call runs in: a plain worker on the calling worker's
    // environment, chained to it.
    virtual Xe_NQDBWorker* NewNestedWorker(Xe_NQDBWorker* caller);

private:
    void DeclareDataset(Xe_NQDBWorker* worker, const Xe_DOMElement& element);
    void DeclareMembers(Xe_NQDBWorker* worker, const Xe_DOMElement& element);
    void ParseSource(Xe_NQDBWorker* worker, const Xe_WString& text);
    void ParseInto(Xe_NQDBWorker* worker, const Xe_WString& scriptName, const Xe_WString& text);

    Xe_WString m_strSvcId;
    Xe_WString m_strSvcGroup;
    Xe_WString m_strTemplate;
    Xe_VariableList m_sqlMembers;
    Xe_Script m_script;
    Xe_NQDBServiceCtx m_ctx;
    Xe_WStrList m_includes;
    int m_nIncludesDone; // include names loaded so far
    Xe_SvcWrapper* m_pAdapter; // the worker's
    Xe_SvcWrapper* m_pExtAPI;  // the worker's
};
