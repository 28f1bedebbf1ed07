// The protocol adapter contract as the platform holds it: Xe_ProtocolObject, the
// per-job request object an adapter makes; Xe_ProtocolAdpWrap, the holder of one
// adapter made by a plug-in module; Xe_ProtocolAdpWrapMng, the adapter manager of
// a platform global, which finds adapters by scheme.
#pragma once

#include "Xe_ComponentWrapper.h"
#include "Xe_NamedStr.h"
#include "Xe_PlatformDefs.h"
#include "Xe_PtrList.h"
#include "Xe_WString.h"

class Xe_DOMElemList;
struct XE_PROTOCOLPARAM;

class XE_PLATFORM_API Xe_ProtocolObject {
public:
    virtual ~Xe_ProtocolObject() {}
    // Runs on the job's user-interface thread; the result is ignored.
    virtual int CallBackFromMainWnd(void* data) = 0;
    virtual int GetDataset(XE_PROTOCOLPARAM* request) = 0;
    virtual int GetNextData(XE_PROTOCOLPARAM* request) = 0;
    virtual int GetScript(XE_PROTOCOLPARAM* request) = 0;
    // May be called from another thread while a request runs.
    virtual void Stop() = 0;
};

class XE_PLATFORM_API Xe_ProtocolAdpWrap : public Xe_ComponentWrapper {
public:
    Xe_ProtocolAdpWrap() : m_pManager(nullptr) {}
    ~Xe_ProtocolAdpWrap() override {}

    Xe_WString m_strProtocolID;
    Xe_ProtocolAdpWrapMng* m_pManager; // the manager that owns the wrapper
};

class XE_PLATFORM_API Xe_ProtocolAdpWrapMng {
public:
    Xe_ProtocolAdpWrapMng() : m_pContainer(nullptr), m_nRetry(0), m_nTimeOut(0), m_nCreation(0) {}
    // Destroys every adapter.
    ~Xe_ProtocolAdpWrapMng();
    Xe_ProtocolAdpWrapMng(const Xe_ProtocolAdpWrapMng&) = delete;
    Xe_ProtocolAdpWrapMng& operator=(const Xe_ProtocolAdpWrapMng&) = delete;

    int Init(int retry, int timeOut, const Xe_WString& agent, const Xe_WString& path,
             const Xe_NamedStrList* environment, int creation);
    LONG MakeDefaultAdaptor(Xe_Container* container);
    void SetContainer(Xe_Container* container);
    LONG MakeAdapter(const Xe_DOMElemList* elements);
    int FindComponent(const Xe_WString& protocolId) const;
    int FindProtocol(const Xe_Object* object) const;
    Xe_ProtocolAdpWrap* GetSafeItem(int index) const;
    void SetAgentName(const Xe_WString& agent);
    void LoadEnvs(const Xe_NamedStrList& list);
    Xe_ProtocolObject* CreateProtocolObject(const Xe_WString& scheme);
    int DestroyProtocolObject(const Xe_WString& scheme, Xe_ProtocolObject* object);
    LONG DestroyComponentAll();
    void Clear();

    Xe_PtrList m_adapters;         // Xe_ProtocolAdpWrap*, owned; searched from the front
    Xe_Container* m_pContainer;    // the platform global
    Xe_NamedStrList m_environment; // "URL", "Version", "Path"
    int m_nRetry;
    int m_nTimeOut;
    Xe_WString m_strAgent;
    int m_nCreation; // handed to every adapter component at creation
};
