// The Oracle adapter: Xe_OracleService, the service DbLinkOraU hands out for the
// kind "AdaptDB", and Xe_OraCursor, one named statement of it over an OCI
// statement handle. Statements are prepared as the scan wrote them, bound by name,
// described column by column and fetched in arrays (long and byte columns a row at
// a time, in pieces).
#pragma once

#include <string>
#include <vector>

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeAdapterDB/Xe_DBCursorList.h"
#include "XeBaseLib/Xe_ObjList.h"

#include <xeport/oci.h>

class Xe_OracleService;

class Xe_OraCursor : public Xe_AdapterDBCursor {
public:
    Xe_OraCursor();
    ~Xe_OraCursor() override;

    int Prepare(Xe_Provider* provider, const Xe_WString& statement) override;
    int Execute(Xe_Provider* provider, Xe_VariableListChain* chain, const Xe_Dataset* dataset,
                int row, int fromDeleted) override;
    int Fetch(Xe_Dataset* dataset, int maxRows) override;

    // Gives the cursor its service: the fetch state, lists and buffers cleared, the
    // statement reset.
    void SetOraService(Xe_OracleService* service);
    // 0, or 0x81a50136 (recorded) when no statement handle could be made.
    int AllocStatement(Xe_DBFailure& f);
    void FreeStatement();
    // Binds the placeholders the server reports; 0 or a failure code (recorded).
    int BindParameters(Xe_Provider* provider, Xe_VariableListChain* chain,
                       const Xe_Dataset* dataset, int row, int fromDeleted, Xe_DBFailure& f);
    // The result's columns into the emptied dataset, and the defines; 0 or 0x81a50140.
    int DescribeColumns(Xe_Dataset* dataset) override;
    OCIStmt* GetStatement() const { return m_pStmt; }

private:
    // One result column: its dataset column, define and value area.
    struct Column {
        int datasetIndex = -1;
        short type = 0;
        int size = 0;     // the dataset column's size
        int area = 0;     // bytes of one array row's value area
        size_t offset = 0;
        bool pieces = false; // fetched piece by piece
        OCIDefine* define = nullptr;
        std::string value; // a piecewise value
        sb2 indicator = 0;
    };
    // One placeholder's bound storage.
    struct Bound {
        std::string bytes;
        int32_t i = 0;
        double d = 0;
        OCIDate date{};
    };

    void ClearFetchState();
    // The fetch state, the lists and buffers cleared and the statement reset.
    void ClearStatementState();
    // One fetch call with its pieces; the OCI status.
    sword FetchCall();
    void Store(Xe_Dataset* dataset, int row, int position);

    Xe_OracleService* m_pOra;
    OCIStmt* m_pStmt;
    int m_nArraySize;
    int m_nRowsReported;
    int m_nRowsWaiting;
    int m_nRowsBefore;
    int m_nLastStatus;
    std::vector<Column> m_columns;
    std::vector<Bound> m_bound;
    std::vector<char> m_values;
    std::vector<sb2> m_indicators;
    std::vector<ub2> m_lengths;
    std::vector<char> m_piece;
    std::u16string m_text;
};

// The cursor list's handler and the cursors' pool.
class Xe_OraCursorHandler : public Xe_DBCursorHandler<Xe_OraCursor> {
public:
    Xe_OraCursorHandler() : Xe_DBCursorHandler<Xe_OraCursor>("Xe_OraCursor", 128) {}
};

class Xe_OracleService : public Xe_AdapterDB {
public:
    Xe_OracleService();
    ~Xe_OracleService() override;

    int ClearError() override;
    int InitConnection() override;
    int Connect(const Xe_WString& user, const Xe_WString& password) override;
    int DisConnect() override;
    int BeginTr() override;
    int Commit() override;
    int Rollback() override;
    int ExecuteQuery(Xe_Provider* provider, const Xe_WString& statement,
                     Xe_VariableListChain* chain, const Xe_WString& inName, int row,
                     const Xe_WString& outNames, int fromDeleted) override;
    int ExecuteSQL(Xe_Provider* provider, const Xe_WString& statement, Xe_VariableListChain* chain,
                   const Xe_WString& inName, int row, int fromDeleted) override;

    int GetPriKeyColList(Xe_Provider* provider, const Xe_WString& table,
                         Xe_WStrList& keys) override;
    int GetTableSchema(Xe_Provider* provider, const Xe_WString& table,
                       const Xe_WString& outName) override;
    int GetTableList(Xe_Provider* provider, const Xe_WString& outName) override;
    int GetColumnList(Xe_Provider* provider, const Xe_WString& table,
                      const Xe_WString& outName) override;
    int GetIndexList(Xe_Provider* provider, const Xe_WString& table,
                     const Xe_WString& outName) override;
    int MakeVariables(Xe_Provider* provider, const Xe_WString& statement,
                      const Xe_WString& outName) override;
    int GetPlan(Xe_Provider* provider, const Xe_WString& statement,
                const Xe_WString& outName) override;
    int IsConnected() override;

    // Records an OCI failure (the Oracle error for OCI_ERROR); gives the status.
    int SetOCIError(int status, Xe_DBFailure& f);
    // The named cursor, made with its statement handle when there is none; null
    // with rc set when it cannot be made.
    Xe_OraCursor* FindOrAddCursor(const Xe_WString& name, Xe_DBFailure& f, int& rc);
    // 0, or 0x81a50111 (nothing recorded) when no cursor has the name.
    int RemoveCursor(const Xe_WString& name) { return m_cursors.Remove(name); }
    Xe_OraCursor* FindCursor(const Xe_WString& name) { return m_cursors.Find(name); }

    OCIEnv* Env() const { return m_pEnv; }
    OCIError* Err() const { return m_pErr; }
    OCISvcCtx* Svc() const { return m_pSvc; }
    void SetErrorCodeOnly(int code) { SetErrorCode(code); }
    void SetAffected(int rows) { m_nAffectedRows = rows; }

protected:
    Xe_AdapterDBCursor* FindNamedCursor(const Xe_WString& name) override { return FindCursor(name); }
    Xe_AdapterDBCursor* FindOrAddNamedCursor(const Xe_WString& name, Xe_DBFailure& f,
                                             int& rc) override {
        return FindOrAddCursor(name, f, rc);
    }
    int RemoveNamedCursor(const Xe_WString& name) override { return RemoveCursor(name); }

private:
    void CloseAllCursors() { m_cursors.Clear(); }
    void FreeHandles();

    OCIEnv* m_pEnv;
    OCISvcCtx* m_pSvc;
    OCIError* m_pErr;
    OCIServer* m_pSrv;
    Xe_DBCursorList<Xe_OraCursor> m_cursors;
    Xe_WString m_strConnection;
    int m_nConnected;
    int m_nLoggedOn;
    int m_nCounter;
};
