// Providers: the links of the chain, the environment provider's sinks, the
// output names and the service operations. What touches variables, environment
// values and datasets is in Xe_ProviderData.cpp.
#include "XeFrameLib/Xe_Provider.h"

#include "framelib/Xe_FrameUtil.h"
#include "XeClassLib/Xe_MessageList.h"

// ---------------------------------------------------------------- Xe_EnvProvider

Xe_EnvProvider::Xe_EnvProvider()
    : m_pEnvs(nullptr), m_pDebug(nullptr), m_pError(nullptr), m_pSvcLog(nullptr),
      m_pConfig(nullptr), m_pEvent(nullptr) {}

// The sinks are borrowed pointers: they are forgotten here, not deleted. FreeAll empties the
// environment list and DropEnvs then deletes it.
Xe_EnvProvider::~Xe_EnvProvider() {
    m_pDebug = nullptr;
    m_pError = nullptr;
    m_pSvcLog = nullptr;
    Xe_EnvProvider::FreeAll();
    DropEnvs();
}

// A null is ignored here and in the four setters below, so a sink can be replaced once set but not
// taken away through them.
void Xe_EnvProvider::SetDebug(void* p) {
    if (p) m_pDebug = p;
}
void Xe_EnvProvider::SetError(void* p) {
    if (p) m_pError = p;
}
void Xe_EnvProvider::SetSvcLog(void* p) {
    if (p) m_pSvcLog = p;
}
void Xe_EnvProvider::SetConfig(void* p) {
    if (p) m_pConfig = p;
}
void Xe_EnvProvider::SetEvent(void* p) {
    if (p) m_pEvent = p;
}

// ---------------------------------------------------------------- Xe_Provider

Xe_Provider::Xe_Provider(Xe_EnvProvider* env, Xe_Provider* parent)
    : m_pEnvProvider(env), m_pParent(parent), m_bOwnEnv(0), m_pVars(nullptr), m_pDatasets(nullptr) {
}

// FreeAll ends the services and empties the stores; DropData then deletes the store objects
// themselves, which FreeAll leaves in place for further use.
Xe_Provider::~Xe_Provider() {
    Xe_Provider::FreeAll();
    DropData();
}

// With this answer both Report helpers, here and in Xe_SvcWrapper, return before building a
// message, and OnSystemError is not called.
int Xe_Provider::IsSystemLogMode() {
    return 0;
}
int Xe_Provider::IsDebugTraceMode() {
    return 0;
}
// These three take a report and drop it.
void Xe_Provider::OnSystemError(const Xe_Result&) {}
void Xe_Provider::OnRunTimeError(const Xe_Result&) {}
void Xe_Provider::OnDebugTrace(const Xe_WString&) {}

// Passing the environment provider already held keeps the ownership flag, so one made here is
// still deleted later. Passing null drops an owned one as well. Variables, datasets and services
// are left alone.
int Xe_Provider::InitChain(Xe_EnvProvider* env, Xe_Provider* parent) {
    // An environment provider made here goes when another takes its place.
    if (m_bOwnEnv && m_pEnvProvider && m_pEnvProvider != env) {
        delete m_pEnvProvider;
        m_bOwnEnv = 0;
    }
    m_pEnvProvider = env;
    m_pParent = parent;
    return 0;
}

// Services go first, while the variables, datasets and environment they can reach through their
// provider still exist. A borrowed environment provider stays attached; one made here is deleted.
// The provider can be filled again afterwards.
int Xe_Provider::FreeAll() {
    m_services.RemoveAll();
    FreeDynamicData();
    if (m_bOwnEnv) {
        delete m_pEnvProvider;
        m_pEnvProvider = nullptr;
        m_bOwnEnv = 0;
    }
    return 0;
}

// Overwrites m_pEnvProvider without looking at it, so callers must have found it null; LoadEnvs
// and SetConfig both do. The flag makes FreeAll or InitChain delete it later.
Xe_EnvProvider* Xe_Provider::MakeOwnEnvProvider() {
    m_pEnvProvider = new Xe_EnvProvider;
    m_bOwnEnv = 1;
    return m_pEnvProvider;
}

// With no environment provider a null list does nothing and succeeds, and none is made for it.
// With one present the null is passed on, and the values held there are cleared.
int Xe_Provider::LoadEnvs(const Xe_VariableList* envs) {
    if (m_pEnvProvider) return m_pEnvProvider->LoadEnvs(envs);
    if (!envs) return 0;
    return MakeOwnEnvProvider()->LoadEnvs(envs);
}

// The environment calls from here down go to the attached environment provider and do not climb to
// m_pParent. Without one, the getters give null.
const Xe_VariableList* Xe_Provider::GetEnvList() {
    return m_pEnvProvider ? m_pEnvProvider->GetEnvList() : nullptr;
}
Xe_VariableList* Xe_Provider::GetSafeEnvList() {
    return m_pEnvProvider ? m_pEnvProvider->GetSafeEnvList() : nullptr;
}
// Null here means there is no environment provider; an unknown id in an existing one gives the
// shared null variant instead.
const Xe_Variant* Xe_Provider::GetEnv(const WCHAR* id) {
    return m_pEnvProvider ? m_pEnvProvider->GetEnv(id) : nullptr;
}
Xe_Variant* Xe_Provider::GetSafeEnv(const WCHAR* id) {
    return m_pEnvProvider ? m_pEnvProvider->GetSafeEnv(id) : nullptr;
}
// Without an environment provider these setters store nothing and return -1. Unlike LoadEnvs they
// do not make one.
int Xe_Provider::SetEnv(const Xe_WString& id, const Xe_Variant& v) {
    return m_pEnvProvider ? m_pEnvProvider->SetEnv(id, v) : -1;
}
int Xe_Provider::SetEnv(const Xe_WString& id, const Xe_Variant* v) {
    return m_pEnvProvider ? m_pEnvProvider->SetEnv(id, v) : -1;
}
int Xe_Provider::SetEnv(const WCHAR* id, const Xe_Variant& v) {
    return m_pEnvProvider ? m_pEnvProvider->SetEnv(id, v) : -1;
}
int Xe_Provider::SetEnv(const WCHAR* id, const Xe_Variant* v) {
    return m_pEnvProvider ? m_pEnvProvider->SetEnv(id, v) : -1;
}
int Xe_Provider::SetEnvStr(const Xe_WString& id, const Xe_WString& t) {
    return m_pEnvProvider ? m_pEnvProvider->SetEnvStr(id, t) : -1;
}
int Xe_Provider::SetEnvStr(const Xe_WString& id, const WCHAR* t) {
    return m_pEnvProvider ? m_pEnvProvider->SetEnvStr(id, t) : -1;
}
int Xe_Provider::SetEnvStr(const WCHAR* id, const Xe_WString& t) {
    return m_pEnvProvider ? m_pEnvProvider->SetEnvStr(id, t) : -1;
}
int Xe_Provider::SetEnvStr(const WCHAR* id, const WCHAR* t) {
    return m_pEnvProvider ? m_pEnvProvider->SetEnvStr(id, t) : -1;
}

// The nearest provider wins: if this one holds x = 1 and its parent x = 2, the answer is 1. An
// entry with an empty value still counts as found and hides the parent's. The parents must not
// form a ring, or the search for an unknown id would not end.
const Xe_Variant* Xe_Provider::GetVar(const WCHAR* id) {
    if (const Xe_Variant* v = FindOwnVar(id)) return v;
    return m_pParent ? m_pParent->GetVar(id) : nullptr;
}

// Climbs the parents as GetVar does. The overload taking an index looks at this provider alone.
const Xe_Dataset* Xe_Provider::GetDataset(const WCHAR* id) {
    if (const Xe_Dataset* d = FindOwnDataset(id)) return d;
    return m_pParent ? m_pParent->GetDataset(id) : nullptr;
}

// Without an environment provider the pointer is dropped silently, as in the next three setters;
// set them after one is attached.
void Xe_Provider::SetDebug(void* p) {
    if (m_pEnvProvider) m_pEnvProvider->SetDebug(p);
}
void Xe_Provider::SetError(void* p) {
    if (m_pEnvProvider) m_pEnvProvider->SetError(p);
}
void Xe_Provider::SetSvcLog(void* p) {
    if (m_pEnvProvider) m_pEnvProvider->SetSvcLog(p);
}
void Xe_Provider::SetEvent(void* p) {
    if (m_pEnvProvider) m_pEnvProvider->SetEvent(p);
}
// The one sink setter that makes an environment provider when there is none. A null does not cause
// one to be made.
void Xe_Provider::SetConfig(void* p) {
    if (m_pEnvProvider)
        m_pEnvProvider->SetConfig(p);
    else if (p)
        MakeOwnEnvProvider()->SetConfig(p);
}

// The result is the number of names after the call, not the position of the new one.
int Xe_Provider::AddOutVarName(const WCHAR* name) {
    m_outVarNames.Add(name);
    return m_outVarNames.Count();
}
Xe_WStrList* Xe_Provider::GetOutVarNameList() {
    return &m_outVarNames;
}
void Xe_Provider::ClearOutVarName() {
    m_outVarNames.Clear();
}
int Xe_Provider::AddOutDataName(const WCHAR* name) {
    m_outDataNames.Add(name);
    return m_outDataNames.Count();
}
Xe_WStrList* Xe_Provider::GetOutDataNameList() {
    return &m_outDataNames;
}
void Xe_Provider::ClearOutDataName() {
    m_outDataNames.Clear();
}

// ---------------------------------------------------------------- services

void Xe_Provider::Report(const int* codes, int n, const WCHAR* arg) {
    // Checked first, so that with logging off no message is built. Each code becomes one message
    // in a single result, and a given text goes with each of them.
    if (!IsSystemLogMode()) return;
    Xe_Result r;
    for (int i = 0; i < n; ++i) {
        if (arg)
            r.AddMsg(codes[i], "Xe_Provider", __LINE__, arg, (const WCHAR*)nullptr);
        else
            r.AddMsg(codes[i], "Xe_Provider", __LINE__, (const WCHAR*)nullptr);
    }
    OnSystemError(r);
}

namespace {

// Searches by address from the end, where a new wrapper is put. The position is looked up rather
// than remembered because starting a service runs its own code, which holds this provider and
// could change the list. A -1 makes Remove do nothing.
int IndexOf(Xe_SvcWrapperList& list, const Xe_SvcWrapper* w) {
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list.GetItem(i) == w) return i;
    return -1;
}

} // namespace

// Makes a service and registers it in m_services. The wrapper behind out belongs to that list and
// must not be deleted by the caller. When both attempts fail the wrapper is removed again, out
// keeps its old value, and the wrapper's own error code is replaced by XE_FRAME_ERR_CREATE_SVC.
int Xe_Provider::CreateFrameService(const WCHAR* dir, const WCHAR* module, const WCHAR* id,
                                    const WCHAR* type, int version, const WCHAR* name,
                                    Xe_SvcWrapper*& out, int permanent) {
    Xe_SvcWrapper* w = m_services.AppendNew();
    if (!w) {
        static const int kCodes[] = {XE_FRAME_ERR_REGISTER_SVC};
        Report(kCodes, 1, nullptr);
        return XE_FRAME_ERR_REGISTER_SVC;
    }
    Xe_WString first, second;
    // Two file names are derived: module "Grid" is tried as "GridU" and then as "Grid330U".
    if (module) {
        first = module;
        first += u"U";
        second = module;
        second += u"330U";
    }
    // A null module must stay null: with a null folder too it tells CreateSvc to make a local
    // service, while an empty string would send it to load a module.
    const WCHAR* m1 = module ? (const WCHAR*)first : nullptr;
    const WCHAR* m2 = module ? (const WCHAR*)second : nullptr;
    // A nonzero code from loading, creation or the service's own start leads to the second
    // attempt. The same wrapper can be used again because CreateSvc first frees what the earlier
    // attempt left.
    if (w->CreateSvc(this, dir, m1, id, type, version, name, permanent) != 0 &&
        w->CreateSvc(this, dir, m2, id, type, version, name, permanent) != 0) {
        m_services.Remove(IndexOf(m_services, w));
        static const int kCodes[] = {XE_FRAME_ERR_REGISTER_SVC, XE_FRAME_ERR_CREATE_SVC};
        Report(kCodes, 2, nullptr);
        return XE_FRAME_ERR_CREATE_SVC;
    }
    out = w;
    return 0;
}

// Makes a new service from the module of an existing one, found by the same type and name in
// source or its parents. The search comes before the append, so a miss leaves no empty wrapper to
// remove.
int Xe_Provider::CreateFrameService(Xe_Provider* source, const WCHAR* id, const WCHAR* type,
                                    const WCHAR* name, Xe_SvcWrapper*& out, int permanent) {
    Xe_SvcWrapper* found = source ? source->GetFrameService(type, name) : nullptr;
    if (!found) {
        static const int kCodes[] = {XE_FRAME_ERR_ACCESS_SVC, XE_FRAME_ERR_CREATE_SVC};
        Report(kCodes, 2, nullptr);
        return XE_FRAME_ERR_CREATE_SVC;
    }
    Xe_SvcWrapper* w = m_services.AppendNew();
    if (!w) {
        static const int kCodes[] = {XE_FRAME_ERR_REGISTER_SVC};
        Report(kCodes, 1, nullptr);
        return XE_FRAME_ERR_REGISTER_SVC;
    }
    if (w->CreateSvc(this, found, id, type, name, permanent) != 0) {
        m_services.Remove(IndexOf(m_services, w));
        static const int kCodes[] = {XE_FRAME_ERR_REGISTER_SVC, XE_FRAME_ERR_CREATE_SVC};
        Report(kCodes, 2, nullptr);
        return XE_FRAME_ERR_CREATE_SVC;
    }
    out = w;
    return 0;
}

// Uses the module name as given, with no suffix and a single attempt; source is where the module
// can be fetched from when it does not load. A failed creation sets out to null, whereas a failed
// append leaves it untouched.
int Xe_Provider::CreateFrameService2(const WCHAR* dir, const WCHAR* module, const WCHAR* id,
                                     const WCHAR* type, const WCHAR* source, int version,
                                     const WCHAR* name, Xe_SvcWrapper*& out, int permanent) {
    Xe_SvcWrapper* w = m_services.AppendNew();
    if (!w) {
        static const int kCodes[] = {XE_FRAME_ERR_REGISTER_SVC};
        Report(kCodes, 1, nullptr);
        return XE_FRAME_ERR_REGISTER_SVC;
    }
    if (w->CreateSvc2(this, dir, module, id, type, source, version, name, permanent) != 0) {
        m_services.Remove(IndexOf(m_services, w));
        out = nullptr;
        static const int kCodes[] = {XE_FRAME_ERR_CREATE_SVC};
        Report(kCodes, 1, nullptr);
        return XE_FRAME_ERR_CREATE_SVC;
    }
    out = w;
    return 0;
}

// Reports success but makes nothing. CreateSvc tests the pointer as well as the code, so this
// still ends as XE_FRAME_ERR_WRAPPER_SVC.
int Xe_Provider::CreateLocalService(const WCHAR*, const WCHAR*, Xe_Service*&) {
    return 0;
}

// Looks in this provider's list alone. A service that GetFrameService found in a parent gives
// XE_FRAME_ERR_NO_SVC here and must be freed there.
int Xe_Provider::FreeFrameService(const WCHAR* type, const WCHAR* name) {
    const int index = m_services.FindService(type, name);
    if (index < 0) {
        static const int kCodes[] = {XE_FRAME_ERR_NO_SVC};
        Report(kCodes, 1, name ? name : u"");
        return XE_FRAME_ERR_NO_SVC;
    }
    if (m_services.Remove(index) != 0) {
        static const int kCodes[] = {XE_FRAME_ERR_UNREGISTER_SVC};
        Report(kCodes, 1, name ? name : u"");
        return XE_FRAME_ERR_UNREGISTER_SVC;
    }
    return 0;
}

int Xe_Provider::FreeDynamicService() {
    // From the end, so a removal shifts only entries already visited: removing index 1 of 3 moves
    // 2 down to 1, and the loop goes on with 0.
    for (int i = m_services.Count() - 1; i >= 0; --i) {
        const Xe_SvcWrapper* w = m_services.GetItem(i);
        // Only a keep value of exactly 1 survives; empty slots go too. FreeAll takes no notice of
        // the value.
        if (!w || w->GetKeep() != 1) m_services.Remove(i);
    }
    return 0;
}

// The service may belong to a parent, so the pointer is good only until that owner removes it.
Xe_SvcWrapper* Xe_Provider::GetFrameService(const WCHAR* type, const WCHAR* name) {
    const int index = m_services.FindService(type, name);
    if (index >= 0) return m_services.GetSafeItem(index);
    return m_pParent ? m_pParent->GetFrameService(type, name) : nullptr;
}
