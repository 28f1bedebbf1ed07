// Workers, their wrappers, the wrappers' handler and list.
#include "XeFrameLib/Xe_Worker.h"

#include <new>

#include "XeBaseLib/Xe_StrFunc.h"

// ---------------------------------------------------------------- Xe_Worker

Xe_Worker::Xe_Worker(Xe_EnvProvider* env, Xe_Provider* parent)
    : Xe_Provider(env, parent), m_nReserved(0), m_nObjectId(-1), m_nJobOption(0) {}

// The derived part of a worker is already destroyed when this runs, so its clean-up has to happen
// earlier, through FreeObject. Xe_WorkWrapper::FreeWorker keeps that order.
Xe_Worker::~Xe_Worker() = default;

// A null parent is allowed: the base then gets null for both the environment provider and the
// parent.
int Xe_Worker::InitChain(Xe_Worker* parent) {
    return Xe_Provider::InitChain(parent ? parent->GetEnvProvider() : nullptr, parent);
}

// The id and path are stored before InitWorker runs, so InitWorker can already read them. Its
// result is handed back unchanged, and the stored values stay even when it fails.
int Xe_Worker::InitObject(int id, const Xe_WString& path) {
    m_nObjectId = id;
    m_servicePath = path;
    return InitWorker();
}

int Xe_Worker::InitObject(int id, const WCHAR* path) {
    m_nObjectId = id;
    m_servicePath = path;
    return InitWorker();
}

// As InitObject, with the source also in place before InitWorker is called.
int Xe_Worker::InitObject2(int id, const Xe_WString& path, const Xe_WString& source) {
    m_nObjectId = id;
    m_source = source;
    m_servicePath = path;
    return InitWorker();
}

int Xe_Worker::InitObject2(int id, const WCHAR* path, const WCHAR* source) {
    m_nObjectId = id;
    m_source = source;
    m_servicePath = path;
    return InitWorker();
}

// Releases what the worker holds but not the object itself, which its owner still has to destroy.
// FreeWorker comes first, while the data that FreeAll drops is still there.
int Xe_Worker::FreeObject() {
    FreeWorker();
    FreeAll();
    return 0;
}

// Only the job name is taken and the first argument is ignored. An argument and option set by an
// earlier InitJob2 stay as they were.
int Xe_Worker::InitJob(const Xe_WString&, const Xe_WString& jobName) {
    m_jobName = jobName;
    return 0;
}

int Xe_Worker::InitJob(const WCHAR*, const WCHAR* jobName) {
    m_jobName = jobName;
    return 0;
}

int Xe_Worker::InitJob2(const Xe_WString&, const Xe_WString& jobName, const Xe_WString& argument,
                        int option) {
    m_jobName = jobName;
    m_jobArgument = argument;
    m_nJobOption = option;
    return 0;
}

int Xe_Worker::InitJob2(const WCHAR*, const WCHAR* jobName, const WCHAR* argument, int option) {
    m_jobName = jobName;
    m_jobArgument = argument;
    m_nJobOption = option;
    return 0;
}

// Drops the result and the dynamic data and services of the job. The job name, argument and option
// keep their values until the next InitJob or InitJob2 sets them.
int Xe_Worker::EndJob() {
    m_result.Clear();
    FreeDynamicData();
    FreeDynamicService();
    return 0;
}

// ---------------------------------------------------------------- handler

Xe_WorkWrapperHandler::Xe_WorkWrapperHandler() : Xe_ItemHandler("Xe_WorkWrapper", 128) {}

// Assigning copies nothing on purpose of ownership: a wrapper frees its worker in its destructor,
// so two wrappers holding the same pointer would free it twice.
void Xe_WorkWrapperHandler::_AssignItem(void*, const void*) {}

// Tells equal from unequal but gives no order: two different names yield -1 whichever comes first,
// so the result can't drive a sort. Two nulls are equal, and a null against an item gives -1 one
// way and 1 the other.
int Xe_WorkWrapperHandler::_CompareItem(const void* a, const void* b) {
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    const Xe_WString& x = static_cast<const Xe_WorkWrapper*>(a)->GetName();
    const Xe_WString& y = static_cast<const Xe_WorkWrapper*>(b)->GetName();
    return x.Compare(y.IsEmpty() ? u"" : (const WCHAR*)y) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------- Xe_WorkWrapper

Xe_WorkWrapper::Xe_WorkWrapper() : m_pWorker(nullptr) {}

// The members are still alive in the destructor's body, so FreeWorker can use the module and the
// name to give the worker back.
Xe_WorkWrapper::~Xe_WorkWrapper() {
    FreeWorker();
}

// Constructs in storage the caller supplies and allocates nothing for the wrapper itself.
// FreeWithMemory is the counterpart: it runs the destructor and leaves the storage to the caller.
void Xe_WorkWrapper::InitWithMemory(Xe_WorkWrapper* p) {
    if (p) ::new (p) Xe_WorkWrapper;
}

void Xe_WorkWrapper::FreeWithMemory(Xe_WorkWrapper* p) {
    if (p) p->~Xe_WorkWrapper();
}

// The name is set after FreeWorker because FreeWorker empties it. For the same reason, the
// argument must not point into this wrapper's own m_name. The stored name is needed again when the
// worker is handed back to its module.
int Xe_WorkWrapper::Prepare(const WCHAR* name) {
    FreeWorker();
    m_name = name;
    m_module.FreeFrameModule();
    return 0;
}

// On failure m_pWorker is null and the module is released at once, so no module stays loaded
// without a worker.
int Xe_WorkWrapper::Make(const WCHAR* name) {
    m_pWorker = static_cast<Xe_Worker*>(m_module.CreateFrameObject(name, name));
    if (!m_pWorker) {
        m_module.FreeFrameModule();
        return XE_FRAME_ERR_CREATE_OBJECT;
    }
    return 0;
}

// The parent chain and environments are set before InitObject, because that call runs InitWorker,
// which may rely on them. A failed load and a failed creation give the same error code. If
// InitObject fails, its own code is returned and the worker stays in the wrapper until FreeWorker
// or the next creation.
int Xe_WorkWrapper::CreateWorker(int id, const WCHAR* dir, const WCHAR* module, const WCHAR* name,
                                 int version, Xe_Worker* parent, const Xe_VariableList* envs) {
    Prepare(name);
    if (m_module.LoadFrameModule(dir, module, version) != 0) return XE_FRAME_ERR_CREATE_OBJECT;
    if (Make(name) != 0) return XE_FRAME_ERR_CREATE_OBJECT;
    if (parent) m_pWorker->InitChain(parent);
    if (envs) m_pWorker->LoadEnvs(envs);
    return m_pWorker->InitObject(id, dir);
}

int Xe_WorkWrapper::CreateWorker(int id, const WCHAR* dir, const WCHAR* module, const WCHAR* name,
                                 int version, const Xe_VariableList* envs, void* config,
                                 void* debug, void* error, void* svcLog) {
    Prepare(name);
    if (m_module.LoadFrameModule(dir, module, version) != 0) return XE_FRAME_ERR_CREATE_OBJECT;
    if (Make(name) != 0) return XE_FRAME_ERR_CREATE_OBJECT;
    m_pWorker->LoadEnvs(envs);
    // The qualified name calls the base version directly, even if the worker's class overrides
    // SetConfig.
    m_pWorker->Xe_Provider::SetConfig(config);
    // Without an environment provider the three pointers are dropped and creation still goes on.
    if (Xe_EnvProvider* env = m_pWorker->GetEnvProvider()) {
        env->SetError(error);
        env->SetDebug(debug);
        env->SetSvcLog(svcLog);
    }
    return m_pWorker->InitObject(id, dir);
}

// The source goes both to the module loader and to the worker. The unnamed string is not used, and
// no parent is chained here.
int Xe_WorkWrapper::CreateWorker2(int id, const WCHAR* dir, const WCHAR* module, const WCHAR* name,
                                  const WCHAR* source, int version, const WCHAR*,
                                  Xe_VariableList* envs) {
    Prepare(name);
    // A module that did not load simply makes no worker below.
    m_module.LoadFrameModule2(dir, module, source, version);
    if (Make(name) != 0) return XE_FRAME_ERR_CREATE_OBJECT;
    if (envs) m_pWorker->LoadEnvs(envs);
    return m_pWorker->InitObject2(id, dir, source);
}

// The casts select the pointer overload. With the strings passed as they are, the call would
// resolve to this same method and never end.
int Xe_WorkWrapper::CreateWorker2(int id, const Xe_WString& dir, const Xe_WString& module,
                                  const Xe_WString& name, const Xe_WString& source, int version,
                                  const Xe_WString& unused, Xe_VariableList* envs) {
    return CreateWorker2(id, (const WCHAR*)dir, (const WCHAR*)module, (const WCHAR*)name,
                         (const WCHAR*)source, version, (const WCHAR*)unused, envs);
}

// The pointer is cleared first, so a call that comes back through the wrapper during FreeObject
// finds no worker. The name is emptied only after FreeFrameObject has used it, and the module goes
// last because the worker's code may live in it. A second call finds no worker and does no harm to
// the first one's result.
int Xe_WorkWrapper::FreeWorker() {
    if (Xe_Worker* w = m_pWorker) {
        m_pWorker = nullptr;
        w->FreeObject();
        // The module that created the worker gets the first chance to destroy it. Delete is used
        // only when there is no module handle or FreeFrameObject returns zero; after a nonzero
        // result it would destroy the worker twice.
        if (!m_module.GetHandle() || !m_module.FreeFrameObject(m_name, w)) delete w;
    }
    m_name.Empty();
    m_module.FreeFrameModule();
    return 0;
}

// Returns 0 with or without a worker, and the worker's own result is not passed on.
int Xe_WorkWrapper::InitChain(Xe_Worker* parent) {
    if (m_pWorker) m_pWorker->InitChain(parent);
    return 0;
}

// These four forward a call to the worker and differ only in the answer given when there is none:
// an error code, -1, nullptr or 0. Each contains the return, so it must be the last statement of
// its method.
#define XE_JOB(call) return m_pWorker ? m_pWorker->call : XE_FRAME_ERR_NO_WORKER
#define XE_SET(call) return m_pWorker ? m_pWorker->call : -1
#define XE_GET(call) return m_pWorker ? m_pWorker->call : nullptr
// A 0 from these calls can also mean that the wrapper has no worker.
#define XE_IO(call) return m_pWorker ? m_pWorker->call : 0

int Xe_WorkWrapper::InitJob(const Xe_WString& u, const Xe_WString& n) {
    XE_JOB(InitJob(u, n));
}
int Xe_WorkWrapper::InitJob(const WCHAR* u, const WCHAR* n) {
    XE_JOB(InitJob(u, n));
}
int Xe_WorkWrapper::InitJob2(const Xe_WString& u, const Xe_WString& n, const Xe_WString& a, int o) {
    XE_JOB(InitJob2(u, n, a, o));
}
int Xe_WorkWrapper::InitJob2(const WCHAR* u, const WCHAR* n, const WCHAR* a, int o) {
    XE_JOB(InitJob2(u, n, a, o));
}
int Xe_WorkWrapper::EndJob() {
    XE_JOB(EndJob());
}
int Xe_WorkWrapper::Run(const WCHAR* a, const WCHAR* b) {
    XE_JOB(Run(a, b));
}
// Both Run overloads end in the worker's pointer version.
int Xe_WorkWrapper::Run(const Xe_WString& a, const Xe_WString& b) {
    XE_JOB(Run((const WCHAR*)a, (const WCHAR*)b));
}
void Xe_WorkWrapper::Stop(int how) {
    if (m_pWorker) m_pWorker->Stop(how);
}

int Xe_WorkWrapper::SetEnv(const Xe_WString& id, const Xe_Variant& v) {
    XE_SET(SetEnv(id, v));
}
int Xe_WorkWrapper::SetEnv(const Xe_WString& id, const Xe_Variant* v) {
    XE_SET(SetEnv(id, v));
}
int Xe_WorkWrapper::SetEnv(const WCHAR* id, const Xe_Variant& v) {
    XE_SET(SetEnv(id, v));
}
int Xe_WorkWrapper::SetEnv(const WCHAR* id, const Xe_Variant* v) {
    XE_SET(SetEnv(id, v));
}
int Xe_WorkWrapper::SetEnvStr(const Xe_WString& id, const Xe_WString& t) {
    XE_SET(SetEnvStr(id, t));
}
int Xe_WorkWrapper::SetEnvStr(const Xe_WString& id, const WCHAR* t) {
    XE_SET(SetEnvStr(id, t));
}
int Xe_WorkWrapper::SetEnvStr(const WCHAR* id, const Xe_WString& t) {
    XE_SET(SetEnvStr(id, t));
}
int Xe_WorkWrapper::SetEnvStr(const WCHAR* id, const WCHAR* t) {
    XE_SET(SetEnvStr(id, t));
}
int Xe_WorkWrapper::SetVar(const Xe_WString& id, const Xe_Variant& v) {
    XE_SET(SetVar(id, v));
}
int Xe_WorkWrapper::SetVar(const Xe_WString& id, const Xe_Variant* v) {
    XE_SET(SetVar(id, v));
}
int Xe_WorkWrapper::SetVar(const WCHAR* id, const Xe_Variant& v) {
    XE_SET(SetVar(id, v));
}
int Xe_WorkWrapper::SetVar(const WCHAR* id, const Xe_Variant* v) {
    XE_SET(SetVar(id, v));
}
int Xe_WorkWrapper::SetVarStr(const Xe_WString& id, const Xe_WString& t) {
    XE_SET(SetVarStr(id, t));
}
int Xe_WorkWrapper::SetVarStr(const Xe_WString& id, const WCHAR* t) {
    XE_SET(SetVarStr(id, t));
}
int Xe_WorkWrapper::SetVarStr(const WCHAR* id, const Xe_WString& t) {
    XE_SET(SetVarStr(id, t));
}
int Xe_WorkWrapper::SetVarStr(const WCHAR* id, const WCHAR* t) {
    XE_SET(SetVarStr(id, t));
}
int Xe_WorkWrapper::LoadEnvs(const Xe_VariableList* envs) {
    XE_SET(LoadEnvs(envs));
}
int Xe_WorkWrapper::LoadVarList(const Xe_Buffer& b, int offset) {
    XE_SET(LoadVarList(b, offset));
}
// Without a worker the result is -1, and the buffer and length are left untouched.
int Xe_WorkWrapper::SaveVarList(Xe_Buffer& b, int& length, int offset) {
    XE_SET(SaveVarList(b, length, offset));
}
int Xe_WorkWrapper::AddDataset(const Xe_WString& id, const Xe_Dataset* d) {
    XE_SET(AddDataset(id, d));
}
int Xe_WorkWrapper::AddDataset(const WCHAR* id, const Xe_Dataset* d) {
    XE_SET(AddDataset(id, d));
}
int Xe_WorkWrapper::DeleteDataset(const WCHAR* id) {
    XE_SET(DeleteDataset(id));
}

const Xe_Variant* Xe_WorkWrapper::GetEnv(const WCHAR* id) {
    XE_GET(GetEnv(id));
}
Xe_Variant* Xe_WorkWrapper::GetSafeEnv(const WCHAR* id) {
    XE_GET(GetSafeEnv(id));
}
const Xe_Variant* Xe_WorkWrapper::GetVar(const WCHAR* id) {
    XE_GET(GetVar(id));
}
Xe_Variant* Xe_WorkWrapper::GetSafeVar(const WCHAR* id) {
    XE_GET(GetSafeVar(id));
}
const Xe_DatasetList* Xe_WorkWrapper::GetDatasetList() {
    XE_GET(GetDatasetList());
}
Xe_DatasetList* Xe_WorkWrapper::GetSafeDatasetList() {
    XE_GET(GetSafeDatasetList());
}
const Xe_Dataset* Xe_WorkWrapper::GetDataset(const WCHAR* id) {
    XE_GET(GetDataset(id));
}
const Xe_Dataset* Xe_WorkWrapper::GetDataset(int index) {
    XE_GET(GetDataset(index));
}
Xe_Dataset* Xe_WorkWrapper::GetSafeDataset(const WCHAR* id) {
    XE_GET(GetSafeDataset(id));
}
Xe_Dataset* Xe_WorkWrapper::GetSafeDataset(int index) {
    XE_GET(GetSafeDataset(index));
}

int Xe_WorkWrapper::LoadDataset(const Xe_Buffer& b, int offset) {
    XE_IO(LoadDataset(b, offset));
}
int Xe_WorkWrapper::SaveDataset(const WCHAR* id, Xe_Buffer& b, int& length, int offset) {
    XE_IO(SaveDataset(id, b, length, offset));
}
int Xe_WorkWrapper::SaveDataset(int index, Xe_Buffer& b, int& length, int offset) {
    XE_IO(SaveDataset(index, b, length, offset));
}

// The result is looked up in the worker by id after adding, which gives a writable dataset
// although d is const. The result of AddDataset is not checked, so callers must be ready for
// whatever the lookup returns, null included.
Xe_Dataset* Xe_WorkWrapper::AddNewDataset(const WCHAR* id, const Xe_Dataset* d) {
    if (!m_pWorker) return nullptr;
    m_pWorker->AddDataset(id, d);
    return m_pWorker->GetSafeDataset(id);
}

Xe_Dataset* Xe_WorkWrapper::AddNewDataset(const Xe_WString& id, const Xe_Dataset* d) {
    if (!m_pWorker) return nullptr;
    m_pWorker->AddDataset(id, d);
    return m_pWorker->GetSafeDataset((const WCHAR*)id);
}

#undef XE_JOB
#undef XE_SET
#undef XE_GET
#undef XE_IO

// ---------------------------------------------------------------- list

int Xe_WorkWrapperList::FindService(const WCHAR* name, const WCHAR*) const {
    // Returns the first match, and the second parameter plays no part. With the names "", "A",
    // "A", a search for "A" gives 1, while a null name counts as empty and gives 0.
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const Xe_WorkWrapper* w = GetItem(i);
        // Empty slots are skipped but still counted, so the returned index fits GetItem.
        if (!w) continue;
        const Xe_WString& have = w->GetName();
        if (xe_stricmpW(have.IsEmpty() ? u"" : (const WCHAR*)have, name ? name : u"") == 0)
            return i;
    }
    return -1;
}

const Xe_WorkWrapper* Xe_WorkWrapperList::GetItem(int index) const {
    return static_cast<const Xe_WorkWrapper*>(Xe_ObjList::GetItem(index));
}

// Slots that are out of range or empty give nullptr before the base's GetSafeItem is reached, so a
// lookup adds nothing to the list.
Xe_WorkWrapper* Xe_WorkWrapperList::GetSafeItem(int index) {
    if (index < 0 || index >= Count() || !Xe_ObjList::GetItem(index)) return nullptr;
    return static_cast<Xe_WorkWrapper*>(Xe_ObjList::GetSafeItem(index, 0));
}

// A miss yields one shared wrapper with no worker and an empty name, so the reference is always
// valid. Use GetItem where a missing item must be told apart from an empty one.
const Xe_WorkWrapper& Xe_WorkWrapperList::operator[](int index) const {
    if (const Xe_WorkWrapper* w = GetItem(index)) return *w;
    static const Xe_WorkWrapper empty;
    return empty;
}

// Count() is one past the last index, so with three items the new one is asked for at index 3 and
// the existing ones are left alone. The new wrapper has no worker until one of the creation
// methods succeeds.
Xe_WorkWrapper* Xe_WorkWrapperList::AppendNew() {
    return static_cast<Xe_WorkWrapper*>(Xe_ObjList::GetSafeItem(Count(), 1));
}
