// Providers: Xe_EnvProvider, a store of environment values and five opaque sink
// pointers that providers may share, and Xe_Provider, the context in which
// services live and jobs run: its variables, datasets, services and the names of
// what a job hands back, with lookups that continue in the parent provider.
//
// The variables, environment values and datasets are held in the class library's
// Xe_VariableList, Xe_DatasetList and Xe_Dataset, made on first use; the members
// that read or write them live in framelib/Xe_ProviderData.cpp.
#pragma once

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeFrameLib/Xe_FrameDefs.h"
#include "XeFrameLib/Xe_Service.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Variant;
class Xe_Buffer;
class Xe_Result;
class Xe_VariableList;
class Xe_Dataset;
class Xe_DatasetList;

// The shared spelling of environment keys and tokens.
XE_FRAME_API extern const WCHAR* const _NO;
XE_FRAME_API extern const WCHAR* const _YES;
XE_FRAME_API extern const WCHAR* const _ON;
XE_FRAME_API extern const WCHAR* const _OFF;
XE_FRAME_API extern const WCHAR* const _COMMA;
XE_FRAME_API extern const WCHAR* const _QUOTE;
XE_FRAME_API extern const WCHAR* const _ESCQUOTE;
XE_FRAME_API extern const WCHAR* const _ESC;
XE_FRAME_API extern const WCHAR* const _ESCESC;
XE_FRAME_API extern const WCHAR* const _HOME_DIR;
XE_FRAME_API extern const WCHAR* const _SERVICE_DIR;
XE_FRAME_API extern const WCHAR* const _DEFAULT_SERVICE_DIR;
XE_FRAME_API extern const WCHAR* const _ADAPTOR_DIR;
XE_FRAME_API extern const WCHAR* const _LISTENER_ID;
XE_FRAME_API extern const WCHAR* const _REQUEST_ID;
XE_FRAME_API extern const WCHAR* const _MEM_ADDR;
XE_FRAME_API extern const WCHAR* const _PROCESS_NO;
XE_FRAME_API extern const WCHAR* const _WORKER_NO;
XE_FRAME_API extern const WCHAR* const _CLIENT_IP;
XE_FRAME_API extern const WCHAR* const _LISTEN_PORT;
XE_FRAME_API extern const WCHAR* const _MONITOR_PORT;
XE_FRAME_API extern const WCHAR* const _SOCKET_NO;
XE_FRAME_API extern const WCHAR* const _GROUP_NAME;
XE_FRAME_API extern const WCHAR* const _SERVICE_NAME;
XE_FRAME_API extern const WCHAR* const _SERVICE_TYPE;
XE_FRAME_API extern const WCHAR* const _IS_RESTART_PROCESS;
XE_FRAME_API extern const WCHAR* const _BIND_INFO;
XE_FRAME_API extern const WCHAR* const _START_TIME1;
XE_FRAME_API extern const WCHAR* const _START_TIME2;
XE_FRAME_API extern const WCHAR* const _PacketLog;
XE_FRAME_API extern const WCHAR* const _EVENT_HANDLE;
XE_FRAME_API extern const WCHAR* const _EVENT_CONN_KEY;
XE_FRAME_API extern const WCHAR* const _EVENT_CONN_EVENT_BS;
XE_FRAME_API extern const WCHAR* const _LOG_BIT;

class XE_FRAME_API Xe_EnvProvider {
public:
    Xe_EnvProvider();
    // Debug, error and service-log pointers cleared, then FreeAll.
    virtual ~Xe_EnvProvider();
    Xe_EnvProvider(const Xe_EnvProvider&) = delete;
    Xe_EnvProvider& operator=(const Xe_EnvProvider&) = delete;

    virtual int FreeAll();
    virtual int LoadEnvs(const Xe_VariableList* envs);
    virtual const Xe_VariableList* GetEnvList();
    virtual Xe_VariableList* GetSafeEnvList();
    // Never null: the shared null value when the id is absent.
    virtual const Xe_Variant* GetEnv(const WCHAR* id);
    virtual Xe_Variant* GetSafeEnv(const WCHAR* id);
    virtual int SetEnv(const Xe_WString& id, const Xe_Variant& value);
    virtual int SetEnv(const Xe_WString& id, const Xe_Variant* value);
    virtual int SetEnv(const WCHAR* id, const Xe_Variant& value);
    virtual int SetEnv(const WCHAR* id, const Xe_Variant* value);
    virtual int SetEnvStr(const Xe_WString& id, const Xe_WString& text);
    virtual int SetEnvStr(const Xe_WString& id, const WCHAR* text);
    virtual int SetEnvStr(const WCHAR* id, const Xe_WString& text);
    virtual int SetEnvStr(const WCHAR* id, const WCHAR* text);
    // A null pointer leaves the one stored before.
    virtual void SetDebug(void* p);
    virtual void SetError(void* p);
    virtual void SetSvcLog(void* p);
    virtual void SetConfig(void* p);
    virtual void SetEvent(void* p);

    void* GetDebug() const { return m_pDebug; }
    void* GetError() const { return m_pError; }
    void* GetSvcLog() const { return m_pSvcLog; }
    void* GetConfig() const { return m_pConfig; }
    void* GetEvent() const { return m_pEvent; }

protected:
    Xe_VariableList* m_pEnvs; // sorted by id; owned
    void* m_pDebug;
    void* m_pError;
    void* m_pSvcLog;
    void* m_pConfig;
    void* m_pEvent;

private:
    void DropEnvs();
};

class XE_FRAME_API Xe_Provider {
public:
    Xe_Provider(Xe_EnvProvider* env, Xe_Provider* parent);
    // FreeAll, then the members.
    virtual ~Xe_Provider();
    Xe_Provider(const Xe_Provider&) = delete;
    Xe_Provider& operator=(const Xe_Provider&) = delete;

    virtual int IsSystemLogMode();
    virtual int IsDebugTraceMode();
    virtual void OnSystemError(const Xe_Result& result);
    virtual void OnRunTimeError(const Xe_Result& result);
    virtual void OnDebugTrace(const Xe_WString& text);
    virtual int InitChain(Xe_EnvProvider* env, Xe_Provider* parent);
    // Services (each wrapper frees its service and module, last first), datasets
    // and variables; an environment provider made here is deleted. 0.
    virtual int FreeAll();
    virtual int FreeDynamicData();
    virtual int LoadEnvs(const Xe_VariableList* envs);
    virtual const Xe_VariableList* GetEnvList();
    virtual Xe_VariableList* GetSafeEnvList();
    virtual const Xe_Variant* GetEnv(const WCHAR* id);
    virtual Xe_Variant* GetSafeEnv(const WCHAR* id);
    virtual int SetEnv(const Xe_WString& id, const Xe_Variant& value);
    virtual int SetEnv(const Xe_WString& id, const Xe_Variant* value);
    virtual int SetEnv(const WCHAR* id, const Xe_Variant& value);
    virtual int SetEnv(const WCHAR* id, const Xe_Variant* value);
    virtual int SetEnvStr(const Xe_WString& id, const Xe_WString& text);
    virtual int SetEnvStr(const Xe_WString& id, const WCHAR* text);
    virtual int SetEnvStr(const WCHAR* id, const Xe_WString& text);
    virtual int SetEnvStr(const WCHAR* id, const WCHAR* text);
    virtual int LoadVarList(const Xe_Buffer& buffer, int offset);
    virtual int SaveVarList(Xe_Buffer& buffer, int& length, int offset);
    virtual const Xe_VariableList* GetVarList();
    virtual Xe_VariableList* GetSafeVarList();
    // This provider's value, else the parent's GetVar; null at the end of the chain.
    virtual const Xe_Variant* GetVar(const WCHAR* id);
    // This provider's own writable value only.
    virtual Xe_Variant* GetSafeVar(const WCHAR* id);
    virtual int SetVar(const Xe_WString& id, const Xe_Variant& value);
    virtual int SetVar(const Xe_WString& id, const Xe_Variant* value);
    virtual int SetVar(const WCHAR* id, const Xe_Variant& value);
    virtual int SetVar(const WCHAR* id, const Xe_Variant* value);
    virtual int SetVarStr(const Xe_WString& id, const Xe_WString& text);
    virtual int SetVarStr(const Xe_WString& id, const WCHAR* text);
    virtual int SetVarStr(const WCHAR* id, const Xe_WString& text);
    virtual int SetVarStr(const WCHAR* id, const WCHAR* text);
    virtual int LoadDataset(const Xe_Buffer& buffer, int offset);
    virtual int SaveDataset(const WCHAR* id, Xe_Buffer& buffer, int& length, int offset);
    virtual int SaveDataset(int index, Xe_Buffer& buffer, int& length, int offset);
    virtual const Xe_DatasetList* GetDatasetList();
    virtual Xe_DatasetList* GetSafeDatasetList();
    virtual const Xe_Dataset* GetDataset(int index);
    // This provider's dataset, else the parent's GetDataset; null at the end.
    virtual const Xe_Dataset* GetDataset(const WCHAR* id);
    virtual Xe_Dataset* GetSafeDataset(int index);
    virtual Xe_Dataset* GetSafeDataset(const WCHAR* id);
    virtual int AddDataset(const Xe_WString& id, const Xe_Dataset* dataset);
    virtual int AddDataset(const WCHAR* id, const Xe_Dataset* dataset);
    virtual int DeleteDataset(const WCHAR* id);
    // A further service from the module of one the source provider (or its
    // parents) holds.
    virtual int CreateFrameService(Xe_Provider* source, const WCHAR* id, const WCHAR* type,
                                   const WCHAR* name, Xe_SvcWrapper*& out, int permanent);
    // A service from the module named module + "U", else module + "330U".
    virtual int CreateFrameService(const WCHAR* dir, const WCHAR* module, const WCHAR* id,
                                   const WCHAR* type, int version, const WCHAR* name,
                                   Xe_SvcWrapper*& out, int permanent);
    // One attempt with the module name as given, through the installer retry.
    virtual int CreateFrameService2(const WCHAR* dir, const WCHAR* module, const WCHAR* id,
                                    const WCHAR* type, const WCHAR* source, int version,
                                    const WCHAR* name, Xe_SvcWrapper*& out, int permanent);
    // A service made without a module: the base makes none and answers 0.
    virtual int CreateLocalService(const WCHAR* id, const WCHAR* type, Xe_Service*& out);
    virtual int FreeFrameService(const WCHAR* type, const WCHAR* name);
    // Removes, last first, every wrapper whose keep flag is not 1; 0.
    virtual int FreeDynamicService();
    // In this provider, else in the parent chain; null when none.
    virtual Xe_SvcWrapper* GetFrameService(const WCHAR* type, const WCHAR* name);
    virtual int AddOutVarName(const WCHAR* name);
    virtual Xe_WStrList* GetOutVarNameList();
    virtual void ClearOutVarName();
    virtual int AddOutDataName(const WCHAR* name);
    virtual Xe_WStrList* GetOutDataNameList();
    virtual void ClearOutDataName();

    void* GetDebug() const { return m_pEnvProvider ? m_pEnvProvider->GetDebug() : nullptr; }
    void* GetError() const { return m_pEnvProvider ? m_pEnvProvider->GetError() : nullptr; }
    void* GetSvcLog() const { return m_pEnvProvider ? m_pEnvProvider->GetSvcLog() : nullptr; }
    void* GetConfig() const { return m_pEnvProvider ? m_pEnvProvider->GetConfig() : nullptr; }
    void* GetEvent() const { return m_pEnvProvider ? m_pEnvProvider->GetEvent() : nullptr; }
    void SetDebug(void* p);
    void SetError(void* p);
    void SetSvcLog(void* p);
    void SetEvent(void* p);
    // Without an environment provider a non-null pointer makes one, owned here.
    void SetConfig(void* p);

    Xe_EnvProvider* GetEnvProvider() const { return m_pEnvProvider; }
    Xe_Provider* GetParent() const { return m_pParent; }
    int OwnsEnvProvider() const { return m_bOwnEnv; }
    Xe_SvcWrapperList& GetServiceList() { return m_services; }

protected:
    // The value or dataset of this provider only.
    const Xe_Variant* FindOwnVar(const WCHAR* id);
    const Xe_Dataset* FindOwnDataset(const WCHAR* id);
    void DropData();
    void Report(const int* codes, int n, const WCHAR* arg);
    Xe_EnvProvider* MakeOwnEnvProvider();

    Xe_EnvProvider* m_pEnvProvider;
    Xe_Provider* m_pParent;
    int m_bOwnEnv;
    Xe_SvcWrapperList m_services;
    Xe_VariableList* m_pVars;    // sorted by id; owned
    Xe_DatasetList* m_pDatasets; // owned
    Xe_WStrList m_outVarNames;
    Xe_WStrList m_outDataNames;
    Xe_ElapsedTime m_elapsed; // for the timing of derived workers
};
