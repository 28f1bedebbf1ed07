// Frame services: Xe_Service, the base of every object a provider keeps under a
// type and a name; Xe_SvcWrapper, one service with the module it came from; and
// Xe_SvcWrapperList, a provider's list of wrappers.
#pragma once

#include "XeClassLib/Xe_ExtApiRow.h"
#include "XeFrameLib/Xe_FrameDefs.h"
#include "XeFrameLib/Xe_Module.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Provider;
class Xe_SvcWrapper;

class XE_FRAME_API Xe_Service {
public:
    Xe_Service() : m_pProvider(nullptr) {}
    virtual ~Xe_Service();
    Xe_Service(const Xe_Service&) = delete;
    Xe_Service& operator=(const Xe_Service&) = delete;

    // Stores the provider (and name and type), then InitService.
    virtual int InitObject(Xe_Provider* provider, const WCHAR* name, const WCHAR* type);
    virtual int InitObject(Xe_Provider* provider);
    // FreeService, then name, type and provider cleared; 0.
    virtual int FreeObject();

    const Xe_WString& GetName() const { return m_name; }
    const Xe_WString& GetType() const { return m_type; }
    Xe_Provider* GetProvider() const { return m_pProvider; }

protected:
    // Derived services start up and release their resources here; 0 in the base.
    virtual int InitService();
    virtual int FreeService();

    Xe_WString m_name;
    Xe_WString m_type;
    Xe_Provider* m_pProvider;
};

class XE_FRAME_API Xe_SvcWrapperHandler : public Xe_ItemHandler<Xe_SvcWrapper> {
public:
    Xe_SvcWrapperHandler();
    // Wrappers are never copied: an added copy is an empty wrapper.
    void _AssignItem(void* target, const void* source) override;
    // 0 when type and name are equal ignoring case (code units), else -1.
    int _CompareItem(const void* a, const void* b) override;
};

class XE_FRAME_API Xe_SvcWrapper {
public:
    Xe_SvcWrapper();
    virtual ~Xe_SvcWrapper();
    Xe_SvcWrapper(const Xe_SvcWrapper&) = delete;
    Xe_SvcWrapper& operator=(const Xe_SvcWrapper&) = delete;

    // With a folder or module name: the module is loaded and asked for an object
    // of the type; without: the provider's CreateLocalService makes it. The
    // service is then initialised with provider, name and type.
    virtual int CreateSvc(Xe_Provider* provider, const Xe_WString& dir, const Xe_WString& module,
                          const Xe_WString& id, const Xe_WString& type, int version,
                          const Xe_WString& name, int keep);
    // A further service from the module another wrapper holds; this wrapper
    // shares that module, so it stays loaded while either service lives.
    virtual int CreateSvc(Xe_Provider* provider, Xe_SvcWrapper* source, const WCHAR* id,
                          const WCHAR* type, const WCHAR* name, int keep);
    virtual int CreateSvc(Xe_Provider* provider, const WCHAR* dir, const WCHAR* module,
                          const WCHAR* id, const WCHAR* type, int version, const WCHAR* name,
                          int keep);
    // As CreateSvc with a module, loaded through the installer retry when a source
    // is given. The Xe_WString form initialises the service with the provider only.
    virtual int CreateSvc2(Xe_Provider* provider, const Xe_WString& dir, const Xe_WString& module,
                           const Xe_WString& id, const Xe_WString& type, const Xe_WString& source,
                           int version, const Xe_WString& name, int keep);
    virtual int CreateSvc2(Xe_Provider* provider, const WCHAR* dir, const WCHAR* module,
                           const WCHAR* id, const WCHAR* type, const WCHAR* source, int version,
                           const WCHAR* name, int keep);
    // The service's FreeObject, then the object freed by its module (or its
    // virtual destructor), the module let go and the provider cleared; 0.
    virtual int FreeService();

    // For a held extension service (Xe_ExtAPIService): 1 when it has a row for
    // the name, and that row's function; 0 and null for any other service.
    int IsAPI(const Xe_WString& name) const;
    Xe_ExprExtApiPtr GetAPI(const Xe_WString& name) const;
    // Grows whenever a wrapper takes or lets go of its service, or a list gains
    // or loses one: what IsAPI and GetAPI answer through any list is unchanged
    // while it stays the same.
    static ULONGLONG GetApiGeneration();
    static void NewApiGeneration();

    int IsInited() const { return m_pService ? 1 : 0; }
    Xe_Service* GetService() const { return m_pService; }
    int GetKeep() const { return m_nKeep; }
    const Xe_WString& GetType() const { return m_type; }
    const Xe_WString& GetId() const { return m_id; }
    const Xe_WString& GetName() const { return m_name; }
    Xe_Provider* GetProvider() const { return m_pProvider; }
    const Xe_Module& GetModule() const { return m_module; }

    static void InitWithMemory(Xe_SvcWrapper* p);
    static void FreeWithMemory(Xe_SvcWrapper* p);

    static Xe_SvcWrapperHandler _XeSvcWrapperHandler;

protected:
    // Failure report to the provider in system-log mode: the codes as messages,
    // the first one carrying arg when given.
    void Report(const int* codes, int n, const WCHAR* arg) const;
    int Begin(Xe_Provider* provider, const WCHAR* id, const WCHAR* type, const WCHAR* name,
              int keep);
    int Finish(int initArgs);
    // Both forms of CreateSvc2; initArgs 0 initialises the service with the
    // provider only.
    int CreateModuleSvc(Xe_Provider* provider, const WCHAR* dir, const WCHAR* module,
                        const WCHAR* id, const WCHAR* type, const WCHAR* source, int version,
                        const WCHAR* name, int keep, int initArgs);

    Xe_Service* m_pService;
    int m_nKeep;
    Xe_WString m_type;
    Xe_WString m_id;
    Xe_WString m_name;
    Xe_Provider* m_pProvider;
    Xe_Module m_module;
};

class XE_FRAME_API Xe_SvcWrapperList : public Xe_ObjList {
public:
    Xe_SvcWrapperList() : Xe_ObjList(&Xe_SvcWrapper::_XeSvcWrapperHandler, 0) {}
    Xe_SvcWrapperList(const Xe_SvcWrapperList&) = delete;
    Xe_SvcWrapperList& operator=(const Xe_SvcWrapperList&) = delete;

    // Index of the first wrapper of that type and name (ignoring case), or -1.
    int FindService(const WCHAR* type, const WCHAR* name) const;
    const Xe_SvcWrapper* GetItem(int index) const;
    Xe_SvcWrapper* GetSafeItem(int index);
    // The wrapper, or a shared empty one.
    const Xe_SvcWrapper& operator[](int index) const;
    // A new, empty wrapper at the end; null when none can be had.
    Xe_SvcWrapper* AppendNew();
    // Removes (and so frees) the wrapper at index; 0, or -1 for a bad index.
    int Remove(int index);
    void RemoveAll();
};
