// The calls the worker and its services make through a frame service's handle:
// to the database adapter, to the script extension service and to the job's local
// service. A handle that holds no service (or none at all) reaches nothing and
// gives the call's fixed answer.
#pragma once

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeBaseLib/Xe_WString.h"
#include "XeClassLib/Xe_ExtApiRow.h"

class Xe_Buffer;
class Xe_NQDBService;
class Xe_Provider;
class Xe_SvcWrapper;
class Xe_Variant;
class Xe_VariantList;
class Xe_VariableListChain;
class Xe_Dataset;
class Xe_WStrList;

// The database adapter: -1 for the codes, the empty text, no cursor, 0 for
// IsConnected.
class Xe_AdapterDBHandle {
public:
    explicit Xe_AdapterDBHandle(Xe_SvcWrapper* handle);
    Xe_AdapterDB* Get() const { return m_p; }

    int GetErrorCode();
    const Xe_WString& GetErrorMsg();
    int ClearError();
    int InitConnection();
    int Connect(const Xe_WString& user, const Xe_WString& password);
    int DisConnect();
    int BeginTr();
    int Commit();
    int Rollback();
    Xe_AdapterDBCursor* OpenCursor(Xe_Provider* provider, const Xe_WString& name,
                                   const Xe_WString& statement);
    int ExecuteCursor(Xe_Provider* provider, const Xe_WString& name, Xe_VariableListChain* chain,
                      const Xe_Dataset* dataset, int row, int fromDeleted);
    int FetchCursor(Xe_Provider* provider, const Xe_WString& name, const Xe_WString& outName,
                    int rowCount, int create);
    int CloseCursor(Xe_Provider* provider, const Xe_WString& name);
    int ExecuteQuery(Xe_Provider* provider, const Xe_WString& statement,
                     Xe_VariableListChain* chain, const Xe_WString& inName, int row,
                     const Xe_WString& outNames, int fromDeleted);
    int ExecuteSQL(Xe_Provider* provider, const Xe_WString& statement, Xe_VariableListChain* chain,
                   const Xe_WString& inName, int row, int fromDeleted);
    int SearchRec(Xe_Provider* provider, const Xe_WString& table, const Xe_WString& outName);
    int ModifyRec(Xe_Provider* provider, const Xe_WString& table);
    int CreateIndex(Xe_Provider* provider);
    int CreateSequence(Xe_Provider* provider);
    int CreateView(Xe_Provider* provider);
    int CreateTable(Xe_Provider* provider, const Xe_WString& table);
    int Drop(Xe_Provider* provider, const Xe_WString& name, const Xe_WString& type,
             const Xe_WString& table);
    int AlterTable(Xe_Provider* provider);
    int GetTableSchema(Xe_Provider* provider, const Xe_WString& table, const Xe_WString& outName);
    int GetTableList(Xe_Provider* provider, const Xe_WString& outName);
    int GetColumnList(Xe_Provider* provider, const Xe_WString& table, const Xe_WString& outName);
    int GetIndexList(Xe_Provider* provider, const Xe_WString& table, const Xe_WString& outName);
    int MakeVariables(Xe_Provider* provider, const Xe_WString& statement,
                      const Xe_WString& outName);
    int GetPlan(Xe_Provider* provider, const Xe_WString& statement, const Xe_WString& outName);
    int IsConnected();

private:
    Xe_AdapterDB* m_p;
};

// The script extension service: no function, and -2 for a call.
class Xe_ExtAPIHandle {
public:
    explicit Xe_ExtAPIHandle(Xe_SvcWrapper* handle) : m_pHandle(handle) {}
    Xe_ExprExtApiPtr GetAPI(const Xe_WString& name) const;
    int CallAPI(const Xe_WString& name, Xe_ExprObject* caller, const Xe_VariantList* args,
                Xe_Variant& result) const;

private:
    Xe_SvcWrapper* m_pHandle;
};

// The job's local service: -1 for every step.
class Xe_LocalSvcHandle {
public:
    explicit Xe_LocalSvcHandle(Xe_SvcWrapper* handle);
    Xe_NQDBService* Get() const { return m_p; }

    int Load(const Xe_WString& path, const Xe_WString& name, const Xe_Buffer& buffer);
    int SetBuiltin(const Xe_WString& name);
    int InitJob();
    int RunJob();
    int EndJob();

private:
    Xe_NQDBService* m_p;
};
