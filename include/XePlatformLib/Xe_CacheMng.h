// Xe_CacheMng: the download and cache manager of one platform global. Every
// download and transaction of an application becomes one of its jobs: on the
// user-interface thread it resolves the name through the URL groups, makes the
// job, picks the adapter's request object by the URL's scheme and runs the job
// at once or on a worker; on the job's thread it answers from the cache file or
// asks the request object; back on the user-interface thread it hands the job to
// its receiver, stores the answer in the cache and frees the job.
#pragma once

#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_ThreadMutex.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeBaseLib/Xe_WString.h"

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
    // An XML data object's request: the text is sent as 8-bit text of the process
    // code page; the row types are not used.
    Xe_Result GetDatasetObject(Xe_CommBase* receiver, const Xe_WString& requestId,
                               const Xe_WString& url, const Xe_WString& inDatasets,
                               const Xe_WString& text, Xe_IntList* rowTypes,
                               const Xe_WString& outDatasets, const Xe_WString& argument,
                               const Xe_WString& callback, Xe_VariableList* vars);
    Xe_Result GetSyncScript(Xe_Container* container, Xe_AppGroup* group, const Xe_WString& name,
                            Xe_VariableList* vars, Xe_Buffer& buffer, Xe_WString& version,
                            DWORD& serial, Xe_WString& date, int useAppGroup, int sessionLevel);

    // ---- job steps on the job's thread; each gives the adapter's result
    LONG GetScript(Xe_CommParam* job);
    LONG GetDataset(Xe_CommParam* job);
    LONG GetNextData(Xe_CommParam* job);
    // Delivery on the user-interface thread; a job no longer in the pool is ignored.
    void RunMainThread(Xe_CommParam* job);
    // Removes the job from the pool and frees it; -1 when it is not in the pool.
    Xe_Result DeleteCommParam(Xe_CommParam* job);

    // ---- control
    void Stop(Xe_Container* container, int restart);
    void KillThread(Xe_Container* container);
    // Ends every running worker and frees every job.
    void Clear();

    // ---- adapters
    // The adapter's "Sync", "UseCache" and "UseWaitCursor"; 0, 1 and 1 without an
    // adapter or when it does not answer the name.
    static int IsSync(Xe_ProtocolAdpWrap* adapter);
    static int IsUseCache(Xe_ProtocolAdpWrap* adapter);
    static int IsUseWaitCursor(Xe_ProtocolAdpWrap* adapter);
    Xe_ProtocolObject* CreateProtocolObject(const Xe_WString& scheme);
    int DestroyProtocolObject(const Xe_WString& scheme, Xe_ProtocolObject* object);
    // scheme + "://" + the name joined to the base URL; 1.
    int MakeFullPathFromBaseURL(Xe_WString& out, const Xe_WString& name);

    // ---- cache files
    Xe_WString GetCacheFilePath(Xe_CommParam* job);
    // Stores a finished job's answer in its cache file; a failed write adds 0x83b03030
    // to the job's result, success sets its code to 0.
    void WriteCacheFile(Xe_CommParam* job);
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

    // ---- cache file pieces
    // 12 Base64 characters of an 8-byte fold of the text, URL-encoded.
    static Xe_WString MakeHashString(const Xe_WString& text);
    // Splits a cache file into header fields and body: 1, or 0 for no cached copy
    // (short data, a continuation record past the end). keyCheck receives the
    // 24-bit request check of the header, 0 when none is stored.
    static int GetCacheInfo(const Xe_Buffer& data, int& level, Xe_WString& version, DWORD& serial,
                            Xe_WString& date, Xe_Buffer& body, DWORD* keyCheck = nullptr);
    // Header (and continuation record) in front of the body; 0 and empty output for
    // level 0, else 1.
    static int SetCacheInfo(const Xe_Buffer& body, int level, const Xe_WString& version,
                            DWORD serial, const Xe_WString& date, Xe_Buffer& data,
                            DWORD keyCheck = 0);
    // The 24-bit check of a request's cache key, never 0.
    static DWORD GetCacheKeyCheck(const Xe_WString& cacheFolder, const Xe_WString& requestName,
                                  const Xe_WString& argument);
    int LoadFile(const Xe_WString& path, const Xe_WString& charset, Xe_Buffer& buffer, int plain);
    // Whole-file write under the file lock through a new file renamed over the old.
    int SaveFile(const Xe_WString& path, const Xe_Buffer& buffer, int length);
    static int GetFileData(const Xe_WString& path, Xe_Buffer& buffer);
    // The file's last-write time as an HTTP date; empty when it cannot be read.
    static Xe_WString GetFileDateString(const Xe_WString& path);
    static DWORD ReadSessionKeyFile(const Xe_WString& cacheRoot);
    static int WriteSessionKeyFile(const Xe_WString& cacheRoot, DWORD serial);
    static int IsSessionFile(const Xe_WString& path);
    int InitSessionFile(const Xe_WString& path, DWORD serial);
    static LONG MakeDir(const Xe_WString& folder);
    // The folder a request's cache file lies in; 0 when the cache folder is no plain
    // folder name (such requests get no cache file).
    int GetCacheFolder(const Xe_WString& cacheFolder, int scriptFlag, Xe_WString& folder) const;
    // The file name of a request's cache file (no folder).
    static Xe_WString GetCacheFileName(const Xe_WString& requestName, const Xe_WString& extension,
                                       const Xe_WString& argument, int dataFlag);

    // ---- other
    Xe_AppGroup* GetDataGroupFromPrefix(const Xe_WString& prefix) const;
    // 1 when the bytes are a server's error answer, with its code and message.
    static int GetWebListnerError(const Xe_Buffer& buffer, int& code, Xe_WString& message);
    // The result code of an HTTP status; 0 for the ones that are no failure.
    static LONG GetHttpReturnError(int status);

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
    // The platform global that owns the manager: its hidden windows carry the jobs'
    // hand-overs, so that a worker never calls the form of its job. Not owned.
    Xe_PlatformGlobal* m_pOwner;
    // Workers started for this manager's jobs that have not yet returned. A worker that
    // outlived its bounded join still uses the manager, its jobs and the adapters, so
    // Clear waits for the count to reach 0 before anything goes.
    int m_nRunningWorkers;

protected:
    // Deletes the files of the folder whose part after the first dot is one of the
    // ";"-separated extensions (all files when empty); sub-folders stay. 0, -1 for an
    // empty folder.
    LONG DeleteFiles(const Xe_WString& folder, const Xe_WString& extensions, int flag);
};
