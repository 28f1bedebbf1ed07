// Xe_CacheMng: the download and cache manager of one platform global. Every
// download and transaction of an application becomes one of its jobs: on the
// user-interface thread it resolves the name through the URL groups, makes the
// job, picks the adapter's request object by the URL's scheme and runs the job
// at once or on a worker; on the job's thread it answers from the cache file or
// asks the request object; back on the user-interface thread it hands the job to
// its receiver, stores the answer in the cache and frees the job.
#pragma once

#include "Xe_Buffer.h"
#include "Xe_CommBase.h"
#include "Xe_MessageList.h"
#include "Xe_PlatformDefs.h"
#include "Xe_ThreadMutex.h"
#include "Xe_Variable.h"
#include "Xe_WString.h"

class XE_PLATFORM_API Xe_CacheMng {
public:
    Xe_CacheMng();
    // Terminates every running worker and frees every job.
    virtual ~Xe_CacheMng();
    virtual LONG ReservedMethod(Xe_WString name, void* first, void* second);
    Xe_CacheMng(const Xe_CacheMng&) = delete;
    Xe_CacheMng& operator=(const Xe_CacheMng&) = delete;

    // ---- set-up
    Xe_Result Init(Xe_ProtocolAdpWrapMng* protocols, const Xe_WString& cacheName,
                   const Xe_WString& startUrl, const Xe_WString& cacheBase,
                   const Xe_WString& scriptPath, int retry, int timeOut, const Xe_WString& device,
                   int screenWidth, int screenHeight, int noFolder);
    void SetDeviceInfo(const Xe_WString& device, const Xe_WString& screen);
    void SetAppGroup(Xe_AppGroup* group);
    void SetDataGroupList(Xe_AppGroupList* groups);
    Xe_WString GetCacheDir() const { return m_strCacheRoot; }
    Xe_WString GetBaseURL() const { return m_strBaseURL; }
    Xe_WString GetAgentInfo() const { return m_strAgent; }
    Xe_WString GetScriptPath() const { return m_strScriptPath; }
    Xe_AppGroup* GetCurrentAppGroup() const { return m_pAppGroup; }
    int GetMaxWaitTime() const { return m_nTimeOut; }
    int GetRetryCnt() const { return m_nRetry; }

    // ---- requests (user-interface thread); code 0 when the job was started or done
    Xe_Result GetScript(Xe_CommBase* receiver, const Xe_WString& name, Xe_VariableList* vars,
                        int useAppGroup, int sessionLevel, Xe_CommParam** job);
    Xe_Result GetAppGroup(Xe_CommBase* receiver, Xe_VariableList* vars, Xe_AppGroup* group,
                          const WCHAR* subPath);
    Xe_Result GetDataset(Xe_CommBase* receiver, const Xe_WString& requestId, const Xe_WString& url,
                         const Xe_WString& inDatasets, Xe_DatasetList* datasets,
                         Xe_IntList* rowTypes, const Xe_WString& outDatasets,
                         const Xe_WString& argument, const Xe_WString& callback,
                         Xe_VariableList* vars, int option, Xe_GroupTransactionObject* rootGroup,
                         int callbackSequence, Xe_GroupTransactionObject* owningGroup,
                         int entrySlot);
    Xe_Result GetSyncScript(Xe_Container* container, Xe_AppGroup* group, const Xe_WString& name,
                            Xe_VariableList* vars, Xe_Buffer& buffer, Xe_WString& version,
                            DWORD& serial, Xe_WString& date, int useAppGroup, int sessionLevel);

    // ---- job steps
    void RunMainThread(Xe_CommParam* job);
    Xe_Result DeleteCommParam(Xe_CommParam* job);

    // ---- control
    void Stop(Xe_Container* container, int restart);
    void Clear();

    // ---- cache files
    Xe_WString GetCacheFilePath(Xe_CommParam* job);
    int WriteCacheFile(const Xe_WString& requestName, const Xe_WString& cacheFolder,
                       const Xe_WString& extension, const Xe_WString& argument,
                       const Xe_Buffer& body, int dataFlag, int scriptFlag, int level,
                       const Xe_WString& version, DWORD serial, const Xe_WString& date,
                       int compress);
    int ReadCacheFile(const Xe_WString& requestName, const Xe_WString& charset,
                      const Xe_WString& cacheFolder, const Xe_WString& extension,
                      const Xe_WString& argument, Xe_Buffer& body, Xe_WString& date, int dataFlag,
                      int scriptFlag, int& level, Xe_WString& version, DWORD& serial);
    void DeleteCacheFile(const Xe_WString& requestName, const Xe_WString& cacheFolder,
                         const Xe_WString& extension, const Xe_WString& argument, int dataFlag,
                         int scriptFlag);
    LONG DeleteFiles(Xe_AppGroup* group, int scriptFlag);
    LONG DeleteDirnFiles(const Xe_WString& folder);
    LONG InitSessionFiles(const Xe_WString& cacheRoot);

    // ---- other
    Xe_AppGroup* GetDataGroupFromPrefix(const Xe_WString& prefix) const;
    // 1 when the bytes are a server's error answer, with its code and message.
    static int GetWebListnerError(const Xe_Buffer& buffer, int& code, Xe_WString& message);

    Xe_CommThreadList m_jobs;
    Xe_ThreadMutex m_jobLock;  // guards Xe_CommParam::Stop and Clear
    Xe_ThreadMutex m_fileLock; // serialises cache file writes
    Xe_WString m_strCacheRoot;
    Xe_WString m_strBaseURL;
    Xe_WString m_strAgent;
    Xe_WString m_strDevice;
    Xe_WString m_strScreen;
    Xe_WString m_strScriptPath;
    Xe_AppGroup* m_pAppGroup;       // not owned
    Xe_AppGroupList* m_pDataGroups; // not owned
    int m_nTimeOut;
    int m_nRetry;
    DWORD m_nSessionSerial;
    Xe_ProtocolAdpWrapMng* m_pProtocols; // not owned
    // 1 while the application is ending: new jobs are refused.
    int m_bClosed;
};
