// Calls through frame-service handles, each with its answer when the handle
// holds no service.
#include "dbworker/Xe_NQDBHandles.h"

#include "XeFrameLib/Xe_ExtAPIService.h"
#include "XeFrameLib/Xe_Service.h"
#include "dbworker/Xe_NQDBService.h"

namespace {

// The adapter modules hand out their service for the kind "AdaptDB" and are
// loaded with the adapters' version only, so the held service is an adapter.
Xe_AdapterDB* AdapterOf(Xe_SvcWrapper* handle) {
    Xe_Service* s = handle ? handle->GetService() : nullptr;
    // static_cast makes no check at run time, so the wrapper must hold an adapter whenever it
    // holds a service. A null service stays null.
    return static_cast<Xe_AdapterDB*>(s);
}

// GetErrorMsg returns a reference, so its answer without an adapter must be an object that
// outlives the call; a temporary would leave the caller with a dangling reference.
const Xe_WString kEmpty;

} // namespace

// The service is fetched from the wrapper once, here. The methods below test only m_p and do not
// ask the wrapper again, so a service the wrapper gets later is not seen by this handle.
Xe_AdapterDBHandle::Xe_AdapterDBHandle(Xe_SvcWrapper* handle) : m_p(AdapterOf(handle)) {}

int Xe_AdapterDBHandle::GetErrorCode() { return m_p ? m_p->GetErrorCode() : -1; }
// Without an adapter the message is empty while GetErrorCode answers -1, so callers must look at
// the code and not take an empty text for success.
const Xe_WString& Xe_AdapterDBHandle::GetErrorMsg() { return m_p ? m_p->GetErrorMsg() : kEmpty; }
int Xe_AdapterDBHandle::ClearError() { return m_p ? m_p->ClearError() : -1; }
int Xe_AdapterDBHandle::InitConnection() { return m_p ? m_p->InitConnection() : -1; }
int Xe_AdapterDBHandle::Connect(const Xe_WString& user, const Xe_WString& password) {
    return m_p ? m_p->Connect(user, password) : -1;
}
int Xe_AdapterDBHandle::DisConnect() { return m_p ? m_p->DisConnect() : -1; }
// The -1 of a missing adapter means that no transaction was begun, so the result must be checked
// before work that relies on a rollback.
int Xe_AdapterDBHandle::BeginTr() { return m_p ? m_p->BeginTr() : -1; }
int Xe_AdapterDBHandle::Commit() { return m_p ? m_p->Commit() : -1; }
int Xe_AdapterDBHandle::Rollback() { return m_p ? m_p->Rollback() : -1; }

// The answer is a pointer, so a missing adapter shows as null instead of -1, and callers must test
// it before use.
Xe_AdapterDBCursor* Xe_AdapterDBHandle::OpenCursor(Xe_Provider* provider, const Xe_WString& name,
                                                   const Xe_WString& statement) {
    return m_p ? m_p->OpenCursor(provider, name, statement) : nullptr;
}
// The input is a dataset pointer here, while ExecuteQuery and ExecuteSQL take it as a name.
int Xe_AdapterDBHandle::ExecuteCursor(Xe_Provider* provider, const Xe_WString& name,
                                      Xe_VariableListChain* chain, const Xe_Dataset* dataset,
                                      int row, int fromDeleted) {
    return m_p ? m_p->ExecuteCursor(provider, name, chain, dataset, row, fromDeleted) : -1;
}
int Xe_AdapterDBHandle::FetchCursor(Xe_Provider* provider, const Xe_WString& name,
                                    const Xe_WString& outName, int rowCount, int create) {
    return m_p ? m_p->FetchCursor(provider, name, outName, rowCount, create) : -1;
}
int Xe_AdapterDBHandle::CloseCursor(Xe_Provider* provider, const Xe_WString& name) {
    return m_p ? m_p->CloseCursor(provider, name) : -1;
}
// outNames stands between row and fromDeleted. Both neighbours are int, so the order matters when
// a call is changed to or from ExecuteSQL.
int Xe_AdapterDBHandle::ExecuteQuery(Xe_Provider* provider, const Xe_WString& statement,
                                     Xe_VariableListChain* chain, const Xe_WString& inName,
                                     int row, const Xe_WString& outNames, int fromDeleted) {
    return m_p ? m_p->ExecuteQuery(provider, statement, chain, inName, row, outNames, fromDeleted)
               : -1;
}
// Takes the arguments of ExecuteQuery without the output names, so fromDeleted follows row
// directly.
int Xe_AdapterDBHandle::ExecuteSQL(Xe_Provider* provider, const Xe_WString& statement,
                                   Xe_VariableListChain* chain, const Xe_WString& inName, int row,
                                   int fromDeleted) {
    return m_p ? m_p->ExecuteSQL(provider, statement, chain, inName, row, fromDeleted) : -1;
}
int Xe_AdapterDBHandle::SearchRec(Xe_Provider* provider, const Xe_WString& table,
                                  const Xe_WString& outName) {
    return m_p ? m_p->SearchRec(provider, table, outName) : -1;
}
int Xe_AdapterDBHandle::ModifyRec(Xe_Provider* provider, const Xe_WString& table) {
    return m_p ? m_p->ModifyRec(provider, table) : -1;
}
int Xe_AdapterDBHandle::CreateIndex(Xe_Provider* provider) {
    return m_p ? m_p->CreateIndex(provider) : -1;
}
int Xe_AdapterDBHandle::CreateSequence(Xe_Provider* provider) {
    return m_p ? m_p->CreateSequence(provider) : -1;
}
int Xe_AdapterDBHandle::CreateView(Xe_Provider* provider) {
    return m_p ? m_p->CreateView(provider) : -1;
}
int Xe_AdapterDBHandle::CreateTable(Xe_Provider* provider, const Xe_WString& table) {
    return m_p ? m_p->CreateTable(provider, table) : -1;
}
// Name, type and table are all strings, so the compiler accepts them in a wrong order; they are
// passed on in the order declared here.
int Xe_AdapterDBHandle::Drop(Xe_Provider* provider, const Xe_WString& name,
                             const Xe_WString& type, const Xe_WString& table) {
    return m_p ? m_p->Drop(provider, name, type, table) : -1;
}
int Xe_AdapterDBHandle::AlterTable(Xe_Provider* provider) {
    return m_p ? m_p->AlterTable(provider) : -1;
}
// The table comes before the output name, as in GetColumnList, GetIndexList and SearchRec. Swapped
// arguments would still compile.
int Xe_AdapterDBHandle::GetTableSchema(Xe_Provider* provider, const Xe_WString& table,
                                       const Xe_WString& outName) {
    return m_p ? m_p->GetTableSchema(provider, table, outName) : -1;
}
int Xe_AdapterDBHandle::GetTableList(Xe_Provider* provider, const Xe_WString& outName) {
    return m_p ? m_p->GetTableList(provider, outName) : -1;
}
int Xe_AdapterDBHandle::GetColumnList(Xe_Provider* provider, const Xe_WString& table,
                                      const Xe_WString& outName) {
    return m_p ? m_p->GetColumnList(provider, table, outName) : -1;
}
int Xe_AdapterDBHandle::GetIndexList(Xe_Provider* provider, const Xe_WString& table,
                                     const Xe_WString& outName) {
    return m_p ? m_p->GetIndexList(provider, table, outName) : -1;
}
// Takes the statement text before the output name, the same order as GetPlan.
int Xe_AdapterDBHandle::MakeVariables(Xe_Provider* provider, const Xe_WString& statement,
                                      const Xe_WString& outName) {
    return m_p ? m_p->MakeVariables(provider, statement, outName) : -1;
}
int Xe_AdapterDBHandle::GetPlan(Xe_Provider* provider, const Xe_WString& statement,
                                const Xe_WString& outName) {
    return m_p ? m_p->GetPlan(provider, statement, outName) : -1;
}
// The answer is read as true or false, so a missing adapter must give 0; the -1 used by the other
// calls would count as connected.
int Xe_AdapterDBHandle::IsConnected() { return m_p ? m_p->IsConnected() : 0; }

// ---------------------------------------------------------------- extension

Xe_ExprExtApiPtr Xe_ExtAPIHandle::GetAPI(const Xe_WString& name) const {
    // The function is looked up through the wrapper on each call and not cached. A null wrapper
    // gives a null function, which callers must test before calling.
    return m_pHandle ? m_pHandle->GetAPI(name) : nullptr;
}

int Xe_ExtAPIHandle::CallAPI(const Xe_WString& name, Xe_ExprObject* caller,
                             const Xe_VariantList* args, Xe_Variant& result) const {
    const Xe_ExprExtApiPtr f = GetAPI(name);
    // A null function, whether from a missing wrapper or from the look-up itself, gives -2, and
    // result then keeps what the caller had in it. Otherwise the function's own return value is
    // passed on, so a -2 from the function would look the same.
    return f ? f(caller, args, result) : -2;
}

// ---------------------------------------------------------------- local service

Xe_LocalSvcHandle::Xe_LocalSvcHandle(Xe_SvcWrapper* handle)
    : m_p(handle ? dynamic_cast<Xe_NQDBService*>(handle->GetService()) : nullptr) {}

// The constructor finds m_p with dynamic_cast, so a wrapper holding another kind of service leaves
// it null, and the calls answer -1 just as they do without a wrapper. The adapter handle above has
// no such check.
int Xe_LocalSvcHandle::Load(const Xe_WString& path, const Xe_WString& name,
                            const Xe_Buffer& buffer) {
    return m_p ? m_p->Load(path, name, buffer) : -1;
}
int Xe_LocalSvcHandle::SetBuiltin(const Xe_WString& name) {
    return m_p ? m_p->SetBuiltin(name) : -1;
}
// The handle keeps no job state: each of the three steps is forwarded by itself, and nothing here
// enforces their order or stops RunJob after a failed InitJob. The caller has to check each
// result.
int Xe_LocalSvcHandle::InitJob() { return m_p ? m_p->InitJob() : -1; }
int Xe_LocalSvcHandle::RunJob() { return m_p ? m_p->RunJob() : -1; }
int Xe_LocalSvcHandle::EndJob() { return m_p ? m_p->EndJob() : -1; }
