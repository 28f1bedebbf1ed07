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
#include "XeScriptLib/Xe_Script.h"

class Xe_Buffer;
class Xe_DOMElement;
class Xe_Message;
class Xe_NQDBService;
class Xe_NQDBWorker;
class Xe_SvcWrapper;

// The context of a service's script: the worker's job variables and datasets as
// its extra lists, and every report on to the worker. It is registered as a
// container while it lives.
class Xe_NQDBServiceCtx : public Xe_DatasetCtx {
public:
    Xe_NQDBServiceCtx(Xe_NQDBService* service, Xe_Script* script);
    ~Xe_NQDBServiceCtx() override;

    int IsSystemLogMode() override;
    int IsDebugTraceMode() override;
    void OnSystemError(const Xe_Result& result) override;
    void OnRunTimeError(const Xe_Result& result) override;
    void OnDebugTrace(const Xe_WString& text) override;

    Xe_NQDBService* GetService() const { return m_pService; }
    Xe_SvcWrapper* GetExtAPIHandle() const { return m_pExtAPI; }
    void SetExtAPIHandle(Xe_SvcWrapper* handle) { m_pExtAPI = handle; }

private:
    Xe_NQDBWorker* Worker() const;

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
