// Frame services, their wrappers, the wrappers' handler and list.
#include "XeFrameLib/Xe_Service.h"

#include <atomic>
#include <new>

#include "XeFrameLib/Xe_ExtAPIService.h"
#include "framelib/Xe_FrameUtil.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeFrameLib/Xe_Provider.h"

// ---------------------------------------------------------------- Xe_Service

Xe_Service::~Xe_Service() = default;

// The members are set before InitService runs, so a service's own start code can already read its
// provider, name and type. Its result becomes the result of the whole creation.
int Xe_Service::InitObject(Xe_Provider* provider, const WCHAR* name, const WCHAR* type) {
    m_pProvider = provider;
    m_name = name;
    m_type = type;
    return InitService();
}

// Sets the provider alone; the name and type keep what they held, so InitService cannot count on
// them here.
int Xe_Service::InitObject(Xe_Provider* provider) {
    m_pProvider = provider;
    return InitService();
}

// FreeService runs first, while the provider and the names are still there for it. The object
// itself is not deleted; that is left to Xe_SvcWrapper::FreeService.
int Xe_Service::FreeObject() {
    FreeService();
    m_name.Empty();
    m_type.Empty();
    m_pProvider = nullptr;
    return 0;
}

// The two hooks do nothing by default, and 0 counts as success, so a service without start-up work
// can leave them as they are.
int Xe_Service::InitService() {
    return 0;
}
int Xe_Service::FreeService() {
    return 0;
}

// ---------------------------------------------------------------- handler

Xe_SvcWrapperHandler::Xe_SvcWrapperHandler() : Xe_ItemHandler("Xe_SvcWrapper", 128) {}

// Assigning one item to another leaves the target unchanged. A wrapper owns its service by a bare
// pointer, and a plain copy would have two wrappers free the same object.
void Xe_SvcWrapperHandler::_AssignItem(void*, const void*) {}

// Tells equal from different and gives no order: two unlike wrappers give -1 whichever comes
// first, so it cannot serve for sorting. Type and name must both match, ignoring case.
int Xe_SvcWrapperHandler::_CompareItem(const void* a, const void* b) {
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    auto* x = static_cast<const Xe_SvcWrapper*>(a);
    auto* y = static_cast<const Xe_SvcWrapper*>(b);
    return xe_frame::SameNoCase(x->GetType(), y->GetType()) &&
                   xe_frame::SameNoCase(x->GetName(), y->GetName())
               ? 0
               : -1;
}

// ---------------------------------------------------------------- Xe_SvcWrapper

Xe_SvcWrapper::Xe_SvcWrapper() : m_pService(nullptr), m_nKeep(0), m_pProvider(nullptr) {}

// The service must go before its module, because the service's code, its destructor included, can
// lie in that library. FreeService keeps that order; the later call then finds no handle and does
// nothing.
Xe_SvcWrapper::~Xe_SvcWrapper() {
    FreeService();
    m_pProvider = nullptr;
    m_module.FreeFrameModule();
}

// Builds a wrapper in memory the caller already has, and FreeWithMemory ends it without giving
// that memory back. The two must be used as a pair, never with delete.
void Xe_SvcWrapper::InitWithMemory(Xe_SvcWrapper* p) {
    if (p) ::new (p) Xe_SvcWrapper;
}

void Xe_SvcWrapper::FreeWithMemory(Xe_SvcWrapper* p) {
    if (p) p->~Xe_SvcWrapper();
}

void Xe_SvcWrapper::Report(const int* codes, int n, const WCHAR* arg) const {
    // Without a provider there is nobody to tell, so the failure shows in the return code alone. A
    // given text goes with the first code only, unlike in Xe_Provider's Report.
    if (!m_pProvider || !m_pProvider->IsSystemLogMode()) return;
    Xe_Result r;
    for (int i = 0; i < n; ++i) {
        if (i == 0 && arg)
            r.AddMsg(codes[i], "Xe_SvcWrap", __LINE__, arg, (const WCHAR*)nullptr);
        else
            r.AddMsg(codes[i], "Xe_SvcWrap", __LINE__, (const WCHAR*)nullptr);
    }
    m_pProvider->OnSystemError(r);
}

// Brings the wrapper back to empty and stores the new identity. FreeService must come first: it
// clears m_pProvider, which would wipe the new one, and it hands the old m_id to the module that
// made the old object.
int Xe_SvcWrapper::Begin(Xe_Provider* provider, const WCHAR* id, const WCHAR* type,
                         const WCHAR* name, int keep) {
    FreeService();
    m_pProvider = provider;
    m_nKeep = keep;
    m_type = type;
    m_name = name;
    m_id = id;
    m_module.FreeFrameModule();
    return 0;
}

// m_pService must be set. If the start fails, the code is returned and the service stays in the
// wrapper; Xe_Provider then removes the wrapper, and a further CreateSvc would free it.
int Xe_SvcWrapper::Finish(int initArgs) {
    if (initArgs) return m_pService->InitObject(m_pProvider, m_name, m_type);
    return m_pService->InitObject(m_pProvider);
}

// A folder or a module name means the service comes from a library; with both null the provider
// makes it through CreateLocalService. In both cases the object is started last, with its name and
// type.
int Xe_SvcWrapper::CreateSvc(Xe_Provider* provider, const WCHAR* dir, const WCHAR* module,
                             const WCHAR* id, const WCHAR* type, int version, const WCHAR* name,
                             int keep) {
    Begin(provider, id, type, name, keep);
    static const int kFail[] = {XE_FRAME_ERR_CREATE_OBJECT, XE_FRAME_ERR_WRAPPER_SVC};
    if (dir || module) {
        const int rc = m_module.LoadFrameModule(dir, module, version);
        if (rc != 0) {
            Report(kFail, 2, nullptr);
            return rc;
        }
        // The void pointer is taken as it stands, so the module must hand over the address of its
        // Xe_Service part. With several base classes another address would be misread.
        m_pService = static_cast<Xe_Service*>(m_module.CreateFrameObject(type, id));
        NewApiGeneration();
        if (!m_pService) {
            // An empty wrapper must not keep a library loaded.
            m_module.FreeFrameModule();
            Report(kFail, 2, nullptr);
            return XE_FRAME_ERR_WRAPPER_SVC;
        }
    } else {
        Xe_Service* made = nullptr;
        // With no provider to ask, -1 sends this down the failure path.
        const int rc = m_pProvider ? m_pProvider->CreateLocalService(id, type, made) : -1;
        if (rc != 0 || !made) {
            if (rc == 0) delete made;
            // Skips the first code, as no module object was involved here.
            Report(kFail + 1, 1, nullptr);
            return XE_FRAME_ERR_WRAPPER_SVC;
        }
        m_pService = made;
        NewApiGeneration();
    }
    return Finish(1);
}

int Xe_SvcWrapper::CreateSvc(Xe_Provider* provider, const Xe_WString& dir, const Xe_WString& module,
                             const Xe_WString& id, const Xe_WString& type, int version,
                             const Xe_WString& name, int keep) {
    // Here empty strings, not nulls, mean a local service. An empty folder is passed as u"", which
    // is not null, so the module path is taken: folder "" and module "GridU" load "GridU.DLL".
    if (!dir.IsEmpty() || !module.IsEmpty())
        return CreateSvc(provider, (const WCHAR*)(dir.IsEmpty() ? u"" : (const WCHAR*)dir),
                         (const WCHAR*)module, (const WCHAR*)id, (const WCHAR*)type, version,
                         (const WCHAR*)name, keep);
    // A local service: the code CreateLocalService gave is passed on.
    Begin(provider, id, type, name, keep);
    Xe_Service* made = nullptr;
    const int rc = m_pProvider ? m_pProvider->CreateLocalService(id, type, made) : -1;
    if (rc != 0 || !made) {
        static const int kFail[] = {XE_FRAME_ERR_WRAPPER_SVC};
        Report(kFail, 1, nullptr);
        // The provider's own code is passed on. The -1 set above for a missing provider is not
        // one, so it becomes XE_FRAME_ERR_WRAPPER_SVC.
        return rc != 0 && m_pProvider ? rc : XE_FRAME_ERR_WRAPPER_SVC;
    }
    m_pService = made;
    NewApiGeneration();
    return Finish(1);
}

// Makes a second object from the module that source holds; the service in source is not shared. A
// local service has no module, so it cannot be a source.
int Xe_SvcWrapper::CreateSvc(Xe_Provider* provider, Xe_SvcWrapper* source, const WCHAR* id,
                             const WCHAR* type, const WCHAR* name, int keep) {
    Begin(provider, id, type, name, keep);
    if (source && source->m_module.GetHandle()) {
        // Sharing the module keeps its code loaded for as long as this service lives.
        m_module = source->m_module;
        m_pService = static_cast<Xe_Service*>(m_module.CreateFrameObject(type, id));
        NewApiGeneration();
        if (m_pService) return Finish(1);
        // This gives up just this wrapper's share; source still holds the module, so the library
        // stays loaded.
        m_module.FreeFrameModule();
        static const int kFail[] = {XE_FRAME_ERR_CREATE_OBJECT, XE_FRAME_ERR_WRAPPER_SVC};
        Report(kFail, 2, nullptr);
        return XE_FRAME_ERR_WRAPPER_SVC;
    }
    static const int kFail[] = {XE_FRAME_ERR_WRAPPER_SVC};
    Report(kFail, 1, nullptr);
    return XE_FRAME_ERR_WRAPPER_SVC;
}

int Xe_SvcWrapper::CreateSvc2(Xe_Provider* provider, const WCHAR* dir, const WCHAR* module,
                              const WCHAR* id, const WCHAR* type, const WCHAR* source, int version,
                              const WCHAR* name, int keep) {
    // The last argument is where the two overloads differ: this one starts the service with its
    // name and type, the Xe_WString one with the provider alone.
    return CreateModuleSvc(provider, dir, module, id, type, source, version, name, keep, 1);
}

int Xe_SvcWrapper::CreateSvc2(Xe_Provider* provider, const Xe_WString& dir,
                              const Xe_WString& module, const Xe_WString& id,
                              const Xe_WString& type, const Xe_WString& source, int version,
                              const Xe_WString& name, int keep) {
    return CreateModuleSvc(provider, dir, module, id, type, source, version, name, keep, 0);
}

// The way for modules that may be fetched: LoadFrameModule2 tries the local file and, given a
// source, the installer before a second try. A load error keeps its own code, so callers can tell
// a wrong version from a missing module.
int Xe_SvcWrapper::CreateModuleSvc(Xe_Provider* provider, const WCHAR* dir, const WCHAR* module,
                                   const WCHAR* id, const WCHAR* type, const WCHAR* source,
                                   int version, const WCHAR* name, int keep, int initArgs) {
    Begin(provider, id, type, name, keep);
    static const int kFail[] = {XE_FRAME_ERR_CREATE_OBJECT};
    const int rc = m_module.LoadFrameModule2(dir, module, source, version);
    if (rc != 0) {
        Report(kFail, 1, nullptr);
        return rc;
    }
    m_pService = static_cast<Xe_Service*>(m_module.CreateFrameObject(type, id));
    NewApiGeneration();
    if (!m_pService) {
        m_module.FreeFrameModule();
        Report(kFail, 1, nullptr);
        return XE_FRAME_ERR_CREATE_OBJECT;
    }
    return Finish(initArgs);
}

Xe_ExtAPIService::~Xe_ExtAPIService() = default;

namespace {

// Only an extension service has the table; any other held service answers none.
_EXPR_EXTAPI_INFO* FindApiRow(Xe_Service* service, const Xe_WString& name) {
    // The cast gives null for a null service too, so an empty wrapper needs no test of its own.
    auto* ext = dynamic_cast<Xe_ExtAPIService*>(service);
    return ext ? ext->FindExtApiInfo(name) : nullptr;
}

} // namespace

int Xe_SvcWrapper::IsAPI(const Xe_WString& name) const {
    return FindApiRow(m_pService, name) ? 1 : 0;
}

// The function can lie in the service's module, so it must not be called after the service is
// freed. Whoever keeps the pointer should note GetApiGeneration with it and look it up again once
// the number has changed.
Xe_ExprExtApiPtr Xe_SvcWrapper::GetAPI(const Xe_WString& name) const {
    const _EXPR_EXTAPI_INFO* row = FindApiRow(m_pService, name);
    return row ? row->function : nullptr;
}

int Xe_SvcWrapper::FreeService() {
    if (Xe_Service* s = m_pService) {
        // Cleared before the service is told to stop, so a call that comes back to this wrapper
        // meanwhile finds no service and cannot free it twice.
        m_pService = nullptr;
        NewApiGeneration();
        s->FreeObject();
        // An object made by a module goes back to it, with the id it was made under. It is deleted
        // here only if it is local or the module has no function to take it.
        if (!m_module.GetHandle() || !m_module.FreeFrameObject(m_id, s)) delete s;
    }
    // Comes after the object is gone, since unloading earlier would remove the code that frees it.
    m_module.FreeFrameModule();
    m_pProvider = nullptr;
    return 0;
}

// ---------------------------------------------------------------- list

int Xe_SvcWrapperList::FindService(const WCHAR* type, const WCHAR* name) const {
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const Xe_SvcWrapper* w = GetItem(i);
        if (w && xe_frame::SameNoCase(w->GetType(), type) &&
            xe_frame::SameNoCase(w->GetName(), name))
            return i;
    }
    return -1;
}

const Xe_SvcWrapper* Xe_SvcWrapperList::GetItem(int index) const {
    return static_cast<const Xe_SvcWrapper*>(Xe_ObjList::GetItem(index));
}

Xe_SvcWrapper* Xe_SvcWrapperList::GetSafeItem(int index) {
    // The bounds are tested here because asking the base list for the item at Count() is how
    // AppendNew adds one; a lookup must not do that.
    if (index < 0 || index >= Count() || !Xe_ObjList::GetItem(index)) return nullptr;
    return static_cast<Xe_SvcWrapper*>(Xe_ObjList::GetSafeItem(index, 0));
}

const Xe_SvcWrapper& Xe_SvcWrapperList::operator[](int index) const {
    if (const Xe_SvcWrapper* w = GetItem(index)) return *w;
    // One empty wrapper, made on first use, stands in for a missing item, so the reference is
    // valid for any index.
    static const Xe_SvcWrapper empty;
    return empty;
}

namespace {
std::atomic<ULONGLONG> g_apiGeneration{1};
} // namespace

// One number serves all wrappers, so a change to one of them makes lookups kept from the others
// stale as well. If a pointer was noted at 7 and some service is then freed, the number is at
// least 8 and the pointer must be fetched again.
ULONGLONG Xe_SvcWrapper::GetApiGeneration() { return g_apiGeneration.load(std::memory_order_acquire); }
// A single atomic step, so two threads raising the number at once both count.
void Xe_SvcWrapper::NewApiGeneration() { g_apiGeneration.fetch_add(1, std::memory_order_acq_rel); }

// Asks for the item just past the end, with 1 to have it made. Callers test for null and must
// remove the wrapper again if no service can be put in it.
Xe_SvcWrapper* Xe_SvcWrapperList::AppendNew() {
    Xe_SvcWrapper::NewApiGeneration();
    return static_cast<Xe_SvcWrapper*>(Xe_ObjList::GetSafeItem(Count(), 1));
}

int Xe_SvcWrapperList::Remove(int index) {
    // Takes the -1 that a failed search gives, so callers need not test for it.
    if (index < 0 || index >= Count()) return -1;
    // Raised before the entry goes, so the number has already moved when the wrapper is destroyed.
    Xe_SvcWrapper::NewApiGeneration();
    return Delete(index, 1) == 0 ? 0 : -1;
}

// Removes from the end, so the indexes still to come stay right. Keep values are not looked at,
// and a failed deletion does not stop the loop.
void Xe_SvcWrapperList::RemoveAll() {
    Xe_SvcWrapper::NewApiGeneration();
    for (int i = Count() - 1; i >= 0; --i) Delete(i, 1);
}
