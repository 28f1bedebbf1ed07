// Workers: Xe_Worker, a provider that runs jobs (InitJob, Run, EndJob) between
// InitObject and FreeObject; Xe_WorkWrapper, one worker made by a plug-in module,
// and Xe_WorkWrapperList.
#pragma once

#include "XeClassLib/Xe_MessageList.h"
#include "XeFrameLib/Xe_Module.h"
#include "XeFrameLib/Xe_Provider.h"
#include "XeClassLib/Xe_Thread.h"

// Pairs an abstract job runner with a wrapper that owns it and the module it came from. Module
// classes supply start-up, release, Run and Stop, while the base keeps the id, paths, job name,
// argument and result. A caller creates the worker through a wrapper, may link it to a parent,
// then repeats InitJob, Run and EndJob before FreeWorker. The order at the end matters: a worker
// made by a module has its code there, so it must be freed before the module is let go.
class XE_FRAME_API Xe_Worker : public Xe_Provider {
public:
    Xe_Worker(Xe_EnvProvider* env, Xe_Provider* parent);
    ~Xe_Worker() override;
    // Does nothing; job data is dropped by EndJob and the rest by FreeObject.
    void Clear() {}

    using Xe_Provider::InitChain;
    // Shares the parent's environment provider and links the parent.
    virtual int InitChain(Xe_Worker* parent);
    // Store the id, the service path (and source), then InitWorker.
    virtual int InitObject(int id, const Xe_WString& path);
    virtual int InitObject(int id, const WCHAR* path);
    virtual int InitObject2(int id, const Xe_WString& path, const Xe_WString& source);
    virtual int InitObject2(int id, const WCHAR* path, const WCHAR* source);
    // FreeWorker, then FreeAll; 0.
    virtual int FreeObject();
    virtual int InitJob(const Xe_WString& unused, const Xe_WString& jobName);
    virtual int InitJob(const WCHAR* unused, const WCHAR* jobName);
    virtual int InitJob2(const Xe_WString& unused, const Xe_WString& jobName,
                         const Xe_WString& argument, int option);
    virtual int InitJob2(const WCHAR* unused, const WCHAR* jobName, const WCHAR* argument,
                         int option);
    // Result cleared, the job's data and per-job services dropped; 0.
    virtual int EndJob();

protected:
    // Runs last in InitObject and InitObject2, so an override can already read GetObjectId() and
    // GetServicePath().
    virtual int InitWorker() = 0;
    // FreeObject calls this before FreeAll, so the provider's contents are still there. A call
    // from ~Xe_Worker would no longer reach the derived override, so FreeObject has to come before
    // destruction.
    virtual int FreeWorker() = 0;

public:
    virtual int Run(const WCHAR* a, const WCHAR* b) = 0;
    virtual void Stop(int how) = 0;

    // The getters returning references give the worker's own strings, not copies; they must not be
    // kept after the worker is freed.
    const Xe_WString& GetJobName() const { return m_jobName; }
    // A live reference: EndJob clears the result, so read or copy it before ending the job.
    Xe_Result& GetResult() { return m_result; }
    int GetObjectId() const { return m_nObjectId; }
    int GetJobOption() const { return m_nJobOption; }
    const Xe_WString& GetServicePath() const { return m_servicePath; }
    const Xe_WString& GetSource() const { return m_source; }
    const Xe_WString& GetJobArgument() const { return m_jobArgument; }

protected:
    // Module classes derive from this one, so changing the fields or the virtual functions means
    // rebuilding those modules too.
    Xe_WString m_jobName;
    Xe_Result m_result;
    Xe_WString m_reserved;
    int m_nReserved;
    int m_nObjectId;
    int m_nJobOption;
    Xe_WString m_servicePath;
    Xe_WString m_source;
    Xe_WString m_jobArgument;
};

// Declared ahead because the handler is typed on the wrapper, while the wrapper's static handler
// needs the handler class to be complete.
class Xe_WorkWrapper;

class XE_FRAME_API Xe_WorkWrapperHandler : public Xe_ItemHandler<Xe_WorkWrapper> {
public:
    Xe_WorkWrapperHandler();
    void _AssignItem(void* target, const void* source) override;
    // 0 when both names are equal as exact code units, else -1.
    int _CompareItem(const void* a, const void* b) override;
};

class XE_FRAME_API Xe_WorkWrapper {
public:
    Xe_WorkWrapper();
    ~Xe_WorkWrapper();
    // Copying is barred because two wrappers holding one worker would both free it.
    Xe_WorkWrapper(const Xe_WorkWrapper&) = delete;
    Xe_WorkWrapper& operator=(const Xe_WorkWrapper&) = delete;

    int CreateWorker(int id, const WCHAR* dir, const WCHAR* module, const WCHAR* name, int version,
                     Xe_Worker* parent, const Xe_VariableList* envs);
    // The last four arguments are untyped, so the compiler accepts them in the wrong order.
    int CreateWorker(int id, const WCHAR* dir, const WCHAR* module, const WCHAR* name, int version,
                     const Xe_VariableList* envs, void* config, void* debug, void* error,
                     void* svcLog);
    // Unlike CreateWorker, this takes the variable list as non-const, so callers should not count
    // on it staying unchanged.
    int CreateWorker2(int id, const WCHAR* dir, const WCHAR* module, const WCHAR* name,
                      const WCHAR* source, int version, const WCHAR* unused, Xe_VariableList* envs);
    int CreateWorker2(int id, const Xe_WString& dir, const Xe_WString& module,
                      const Xe_WString& name, const Xe_WString& source, int version,
                      const Xe_WString& unused, Xe_VariableList* envs);
    // The worker's FreeObject, then the worker freed by its module (or its
    // virtual destructor), the name emptied and the module let go; 0.
    int FreeWorker();

    // The wrapper keeps ownership: do not delete the pointer, and drop it before FreeWorker.
    Xe_Worker* GetWorker() const { return m_pWorker; }
    int IsInited() const { return m_pWorker ? 1 : 0; }
    const Xe_WString& GetName() const { return m_name; }
    const Xe_Module& GetModule() const { return m_module; }
    // A caller that starts this thread must see it finished before FreeWorker, which may take away
    // the code it is running.
    Xe_Thread& GetThread() { return m_thread; }

    int InitChain(Xe_Worker* parent);
    // Job operations: XE_FRAME_ERR_NO_WORKER without a worker.
    int InitJob(const Xe_WString& unused, const Xe_WString& jobName);
    int InitJob(const WCHAR* unused, const WCHAR* jobName);
    int InitJob2(const Xe_WString& unused, const Xe_WString& jobName, const Xe_WString& argument,
                 int option);
    int InitJob2(const WCHAR* unused, const WCHAR* jobName, const WCHAR* argument, int option);
    int EndJob();
    int Run(const WCHAR* a, const WCHAR* b);
    int Run(const Xe_WString& a, const Xe_WString& b);
    // Returns nothing, so a caller cannot tell from it that there was no worker to stop.
    void Stop(int how);

    // Provider operations: -1, null or 0 (loads and saves) without a worker.
    int SetEnv(const Xe_WString& id, const Xe_Variant& value);
    int SetEnv(const Xe_WString& id, const Xe_Variant* value);
    int SetEnv(const WCHAR* id, const Xe_Variant& value);
    int SetEnv(const WCHAR* id, const Xe_Variant* value);
    int SetEnvStr(const Xe_WString& id, const Xe_WString& text);
    int SetEnvStr(const Xe_WString& id, const WCHAR* text);
    int SetEnvStr(const WCHAR* id, const Xe_WString& text);
    int SetEnvStr(const WCHAR* id, const WCHAR* text);
    int SetVar(const Xe_WString& id, const Xe_Variant& value);
    int SetVar(const Xe_WString& id, const Xe_Variant* value);
    int SetVar(const WCHAR* id, const Xe_Variant& value);
    int SetVar(const WCHAR* id, const Xe_Variant* value);
    int SetVarStr(const Xe_WString& id, const Xe_WString& text);
    int SetVarStr(const Xe_WString& id, const WCHAR* text);
    int SetVarStr(const WCHAR* id, const Xe_WString& text);
    int SetVarStr(const WCHAR* id, const WCHAR* text);
    int LoadEnvs(const Xe_VariableList* envs);
    // The 0 given without a worker does not stand out as the setters' -1 does; ask IsInited first
    // if it matters.
    int LoadVarList(const Xe_Buffer& buffer, int offset);
    int SaveVarList(Xe_Buffer& buffer, int& length, int offset);
    int AddDataset(const Xe_WString& id, const Xe_Dataset* dataset);
    int AddDataset(const WCHAR* id, const Xe_Dataset* dataset);
    int DeleteDataset(const WCHAR* id);
    const Xe_Variant* GetEnv(const WCHAR* id);
    // Despite "Safe" in the name, this gives null without a worker.
    Xe_Variant* GetSafeEnv(const WCHAR* id);
    const Xe_Variant* GetVar(const WCHAR* id);
    Xe_Variant* GetSafeVar(const WCHAR* id);
    const Xe_DatasetList* GetDatasetList();
    Xe_DatasetList* GetSafeDatasetList();
    const Xe_Dataset* GetDataset(const WCHAR* id);
    // GetDataset(0) picks this overload, since 0 is exactly an int; nullptr picks the id form.
    const Xe_Dataset* GetDataset(int index);
    Xe_Dataset* GetSafeDataset(const WCHAR* id);
    Xe_Dataset* GetSafeDataset(int index);
    int LoadDataset(const Xe_Buffer& buffer, int offset);
    int SaveDataset(const WCHAR* id, Xe_Buffer& buffer, int& length, int offset);
    int SaveDataset(int index, Xe_Buffer& buffer, int& length, int offset);
    // The worker's own copy of the dataset under the id.
    Xe_Dataset* AddNewDataset(const WCHAR* id, const Xe_Dataset* dataset);
    Xe_Dataset* AddNewDataset(const Xe_WString& id, const Xe_Dataset* dataset);

    static void InitWithMemory(Xe_WorkWrapper* p);
    static void FreeWithMemory(Xe_WorkWrapper* p);

    static Xe_WorkWrapperHandler _Xe_WorkWrapperHandler;

private:
    int Prepare(const WCHAR* name);
    int Make(const WCHAR* name);

    Xe_WString m_name;
    Xe_Thread m_thread; // never started by the wrapper
    Xe_Module m_module;
    // Owned through a raw pointer, which member destruction does not free, so the worker must be
    // released before m_module is destroyed.
    Xe_Worker* m_pWorker;
};

// Lookup and the handler's comparison differ: FindService can match "Job" with "job", while
// _CompareItem gives -1 for that pair.
class XE_FRAME_API Xe_WorkWrapperList : public Xe_ObjList {
public:
    Xe_WorkWrapperList() : Xe_ObjList(&Xe_WorkWrapper::_Xe_WorkWrapperHandler, 0) {}
    Xe_WorkWrapperList(const Xe_WorkWrapperList&) = delete;
    Xe_WorkWrapperList& operator=(const Xe_WorkWrapperList&) = delete;

    // Index of the first wrapper whose name equals name ignoring case (the
    // run-time locale's collation); -1 when none.
    int FindService(const WCHAR* name, const WCHAR* unused) const;
    const Xe_WorkWrapper* GetItem(int index) const;
    Xe_WorkWrapper* GetSafeItem(int index);
    const Xe_WorkWrapper& operator[](int index) const;
    // Wrappers cannot be copied in, so append first and then call CreateWorker on the wrapper
    // returned.
    Xe_WorkWrapper* AppendNew();
};
