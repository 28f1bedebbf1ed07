// The ODBC adapter: Xe_ODBCService, the service DbLinkOdbcU hands out for the kind
// "AdaptDB", over one environment and one connection of the ODBC driver manager,
// and Xe_ODBCCursor, one named statement of it over an ODBC statement handle.
// Statements are prepared with "?" markers, bound with typed values, described
// column by column and fetched into datasets.
#pragma once

#include <string>
#include <vector>

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeAdapterDB/Xe_DBCursorList.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "plugins/DbLinkOdbc/Xe_ODBCApi.h"

class Xe_ODBCService;

class Xe_ODBCCursor : public Xe_AdapterDBCursor {
public:
    Xe_ODBCCursor();
    ~Xe_ODBCCursor() override;

    int Prepare(Xe_Provider* provider, const Xe_WString& statement) override;
    int Execute(Xe_Provider* provider, Xe_VariableListChain* chain, const Xe_Dataset* dataset,
                int row, int fromDeleted) override;
    int Fetch(Xe_Dataset* dataset, int maxRows) override;

    void SetOdbcService(Xe_ODBCService* service);
    // 0, or 0x81a50136 (recorded) when no statement handle could be made.
    int AllocStatement(Xe_DBFailure& f);
    void FreeStatement();
    // 0 or a failure code (recorded).
    int BindParameters(Xe_Provider* provider, Xe_VariableListChain* chain,
                       const Xe_Dataset* dataset, int row, int fromDeleted, Xe_DBFailure& f);
    int DescribeColumns(Xe_Dataset* dataset) override;
    // After a catalog call on the handle: prepared, run, its result columns counted.
    int MarkCatalogResult(Xe_DBFailure& f);

    SQLHSTMT GetStatement() const { return m_hStmt; }
    // The statement text the cursor was made for (ExecuteSQL tells texts apart by it).
    const Xe_WString& GetStatementText() const { return m_strStatement; }
    unsigned long long m_nLastUse = 0;

private:
    // One bound parameter's storage.
    struct Bound {
        std::u16string text;
        std::string bytes;
        SQLINTEGER i = 0;
        double d = 0;
        SQL_DATE_STRUCT date{};
        SQL_TIMESTAMP_STRUCT stamp{};
        SQLLEN indicator = 0;
    };
    // Reads one column's value whole, in pieces; false for null or a failure.
    bool ReadText(SQLUSMALLINT column, std::u16string& out);
    bool ReadBytes(SQLUSMALLINT column, std::string& out);

    Xe_ODBCService* m_pOdbc;
    SQLHSTMT m_hStmt;
    Xe_WString m_strStatement;
    std::vector<Bound> m_bound;
    std::vector<short> m_types;   // per result column: the dataset column's type
    std::vector<int> m_positions; // per result column: its dataset column
    std::vector<char16_t> m_text;
};

// The cursor list's handler and the cursors' pool.
class Xe_ODBCCursorHandler : public Xe_DBCursorHandler<Xe_ODBCCursor> {
public:
    Xe_ODBCCursorHandler() : Xe_DBCursorHandler<Xe_ODBCCursor>("Xe_ODBCCursor", 128) {}
};

class Xe_ODBCService : public Xe_AdapterDB {
public:
    Xe_ODBCService();
    ~Xe_ODBCService() override;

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
    int IsConnected() override;

    // Gathers the driver's diagnostics of the statement (or, without one, of the
    // connection or environment): the error code 0x81a50130 and the last record's
    // text; gives the last answer of the driver manager.
    int SetODBCError(SQLHSTMT stmt, Xe_DBFailure& f);
    Xe_ODBCCursor* FindOrAddCursor(const Xe_WString& name, Xe_DBFailure& f, int& rc);
    // 0, or 0x81a50111 (nothing recorded) when no cursor has the name.
    int RemoveCursor(const Xe_WString& name) { return m_cursors.Remove(name); }
    Xe_ODBCCursor* FindCursor(const Xe_WString& name) { return m_cursors.Find(name); }

    SQLHDBC Dbc() const { return m_hDbc; }
    void SetAffected(int rows) { m_nAffectedRows = rows; }
    // Cleared for good once the driver cannot describe a parameter.
    int m_nDescribeParams = 1;

    // At most this many anonymous cursors of ExecuteSQL stay open.
    static constexpr int kMaxAnonymous = 64;

protected:
    Xe_AdapterDBCursor* FindNamedCursor(const Xe_WString& name) override { return FindCursor(name); }
    Xe_AdapterDBCursor* FindOrAddNamedCursor(const Xe_WString& name, Xe_DBFailure& f,
                                             int& rc) override {
        return FindOrAddCursor(name, f, rc);
    }
    int RemoveNamedCursor(const Xe_WString& name) override { return RemoveCursor(name); }

private:
    void FreeHandles();
    // The anonymous cursor of a statement text: its name's cursor when it holds
    // that text, else the next free name of the same stem; the least recently used
    // anonymous cursor is closed when there are too many.
    Xe_WString AnonymousName(const Xe_WString& statement, Xe_ODBCCursor*& existing);
    // The catalog way of a schema list; see Xe_ODBCSchema.cpp.
    enum class Catalog { Schema, Tables, Columns, Keys };
    int CatalogCopy(Xe_Provider* provider, Catalog kind, const WCHAR* prefix, const WCHAR* op,
                    const Xe_WString& table, const Xe_WString& outName, Xe_WStrList* keys);
    // 1 when the driver has SQLPrimaryKeys (a failing question counts as yes).
    int HasPrimaryKeys();
    // The table name with the driver's search-pattern escape before "_" and "%".
    std::u16string EscapePattern(const Xe_WString& table);

    SQLHENV m_hEnv;
    SQLHDBC m_hDbc;
    Xe_DBCursorList<Xe_ODBCCursor> m_cursors;
    Xe_WString m_strConnection;
    int m_nCounter;
    unsigned long long m_nUse;
};
