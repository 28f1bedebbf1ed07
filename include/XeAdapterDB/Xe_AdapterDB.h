// The database adapter interface: Xe_AdapterDB, the service a database adapter
// module hands out for the kind "AdaptDB", and Xe_AdapterDBCursor, one named
// statement of it. The base (statement scan, binding, failure recording, the SQL
// builders and the module's exports) is one body of source that every adapter
// module compiles into itself (plugins/Common/XeAdapterDB); the drivers derive
// from both classes and fill in the operations left pure here.
//
// Values never enter statement text as quoted text. Literal binding writes
// numbers and nulls as C-locale literals and puts a "?" where a text or a date
// stands; the driver binds those, in order, as UTF-16 text parameters
// (GetTextParams). The quoted form of each is kept only for display
// (GetDisplayText), for traces and messages.
#pragma once

#include <vector>

#include "XeClassLib/Xe_MessageList.h"
#include "XeFrameLib/Xe_Service.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

#include <xeport/export.h>

class Xe_Provider;
class Xe_VariableListChain;
class Xe_Dataset;
class Xe_AdapterDB;

// The version every adapter module answers and the loader asks for.
constexpr int XE_ADAPTERDB_VERSION = 10000;

// Codes of the adapters (texts in the message catalogue).
constexpr int XE_DBERR_DB = XE_MSG_DB_ERROR;                      // DB error occurred.
constexpr int XE_DBERR_NO_CURSOR_NAME = XE_MSG_DB_NO_CURSOR_NAME; // CURSOR name has not been input.
constexpr int XE_DBERR_BAD_CURSOR = XE_MSG_DB_BAD_CURSOR;         // Invalid CURSOR.
constexpr int XE_DBERR_NO_STATEMENT = XE_MSG_DB_NO_STATEMENT; // SQL statement has not been input.
constexpr int XE_DBERR_NOT_QUERY = XE_MSG_DB_NOT_QUERY;       // It is not QUERY SQL statement.
constexpr int XE_DBERR_BIND = XE_MSG_DB_BIND;                 // Binding Variables … failure.
constexpr int XE_DBERR_NO_VALUE = XE_MSG_DB_NO_VALUE;         // Cannot find Input value …[ID=%s]
constexpr int XE_DBERR_NO_COLUMN = XE_MSG_DB_NO_COLUMN; // Appropriate Column … does not exist.
constexpr int XE_DBERR_PREPARE = XE_MSG_DB_PREPARE;     // failed to PREPARE SQL statement.
constexpr int XE_DBERR_EXECUTE_STMT = XE_MSG_DB_EXECUTE_STMT; // failed to execute SQL statement.
constexpr int XE_DBERR_RESULT_DATASET = XE_MSG_DB_RESULT_DATASET; // failed to create DATASET …
constexpr int XE_DBERR_FETCH = XE_MSG_DB_FETCH;                   // failed to FETCH data.
constexpr int XE_DBERR_NO_USER = XE_MSG_DB_NO_USER;               // USERNAME has not been input.
constexpr int XE_DBERR_DRIVER = XE_MSG_DB_DRIVER;                 // DB error[Error:%s]%s
constexpr int XE_DBERR_CONNECT = XE_MSG_DB_CONNECT;               // failed to connect to DataBase.
constexpr int XE_DBERR_DISCONNECT = XE_MSG_DB_DISCONNECT;         // failed to end DataBase.
constexpr int XE_DBERR_COMMIT = XE_MSG_DB_COMMIT;                 // Commit failure.
constexpr int XE_DBERR_ROLLBACK = XE_MSG_DB_ROLLBACK;             // Rollback failure.
constexpr int XE_DBERR_OPEN_CURSOR = XE_MSG_DB_OPEN_CURSOR; // failed to Open Cursor. Cursor_NM[%s]
constexpr int XE_DBERR_CREATE_CURSOR = XE_MSG_DB_CREATE_CURSOR; // failed to create Cursor.
constexpr int XE_DBERR_QUERY = XE_MSG_DB_QUERY;     // failed to execute SQL Query statement.
constexpr int XE_DBERR_EXECUTE = XE_MSG_DB_EXECUTE; // failed to execute SQL.
constexpr int XE_DBERR_BIND_TYPE =
    XE_MSG_DB_BIND_TYPE;                          // Variables to BIND does not exist. Var_ID[%s]
constexpr int XE_DBERR_LAYOUT = XE_MSG_DB_LAYOUT; // failed to create Layout …
constexpr int XE_DBERR_PREPARE_CURSOR = XE_MSG_DB_PREPARE_CURSOR; // PrepareCursor failure.
constexpr int XE_DBERR_NOT_CONNECTED = XE_MSG_DB_NOT_CONNECTED;   // Not connected to DataBase.
constexpr int XE_DBERR_BEGIN = XE_MSG_DB_BEGIN;                   // failed to begin Transaction.
constexpr int XE_DBERR_NO_DB_NAME = XE_MSG_DB_NO_DB_NAME;         // cannot find DataBase name. …
constexpr int XE_DBERR_BEFORE = XE_MSG_DB_BEFORE;       // The process before SQL operation.
constexpr int XE_DBERR_NO_RESULT = XE_MSG_DB_NO_RESULT; // There is no SQL operation result.
constexpr int XE_DBERR_NO_CONNECTION_STRING =
    XE_MSG_DB_NO_CONNECTION_STRING;                           // Connection String Empty.
constexpr int XE_DBERR_INDEX_INFO = XE_MSG_DB_INDEX_INFO;     // Fail to get infomation table index.
constexpr int XE_DBERR_COLUMN_LIST = XE_MSG_DB_COLUMN_LIST;   // Fail to get column list.
constexpr int XE_DBERR_PRIMARY_KEY = XE_MSG_DB_PRIMARY_KEY;   // Fail to get infomation primary key.
constexpr int XE_DBERR_INSERT = XE_MSG_DB_INSERT;             // Fail to execute insert query.
constexpr int XE_DBERR_UPDATE = XE_MSG_DB_UPDATE;             // Fail to execute update query.
constexpr int XE_DBERR_DELETE = XE_MSG_DB_DELETE;             // Fail to execute delete query.
constexpr int XE_DBERR_NO_INPUT = XE_MSG_DB_NO_INPUT;         // Fail to get input dataset.
constexpr int XE_DBERR_NO_DATASET = XE_MSG_DATASET_NOT_FOUND; // dataset not found.[%s]

// The end of a result, as FetchCursor and Fetch answer it.
constexpr int XE_DB_NO_DATA = 100;

// Placeholder styles of ParseStatement.
enum : int {
    XE_DBSTYLE_NAMED = 1,   // ":name" stays (any style but 2, 3 and 4)
    XE_DBSTYLE_ORDERED = 2, // "?" per occurrence, positional parameters
    XE_DBSTYLE_LITERAL = 3, // "?name?", literal binding
    XE_DBSTYLE_MIXED = 4,   // as 3 in a select, as 2 otherwise
};

// Where a failure's messages come from (the file and line they carry).
#define XE_DBHERE __FILE__, __LINE__

// One failure of a service: Record sets the service's error code and adds the
// message, Add adds the message only. The messages are kept only while the
// service's provider is in system-log mode, and reach its OnSystemError together
// when the object goes out of scope (or at Deliver).
class XE_VISIBLE Xe_DBFailure {
public:
    explicit Xe_DBFailure(Xe_AdapterDB* service);
    ~Xe_DBFailure();
    Xe_DBFailure(const Xe_DBFailure&) = delete;
    Xe_DBFailure& operator=(const Xe_DBFailure&) = delete;

    // Both give the code.
    int Record(int code, const char* file, int line, const WCHAR* arg = nullptr,
               const WCHAR* arg2 = nullptr);
    int Add(int code, const char* file, int line, const WCHAR* arg = nullptr,
            const WCHAR* arg2 = nullptr);
    // The messages of another result (a binding's, say), in their order.
    void Add(const Xe_Result& messages);
    // 1 while the messages are kept.
    int IsLogMode();
    // Hands the messages over now; later ones start a new result.
    void Deliver();

private:
    Xe_AdapterDB* m_pService;
    Xe_Result m_result;
    int m_nLogMode; // -1 until asked
};

// One named statement. The drivers add their handles and fill Prepare, Execute
// and Fetch.
class XE_VISIBLE Xe_AdapterDBCursor {
public:
    // One placeholder as the scan wrote it into the prepared text.
    struct Marker {
        int pos;  // first character in the prepared text
        int len;  // characters written for it
        int kind; // MARK_PARAM, MARK_LITERAL or MARK_NAMED
        int var;  // its index in the input variables as scanned
    };
    enum : int { MARK_PARAM = 0, MARK_LITERAL = 1, MARK_NAMED = 2 };

    Xe_AdapterDBCursor();
    virtual ~Xe_AdapterDBCursor();
    Xe_AdapterDBCursor(const Xe_AdapterDBCursor&) = delete;
    Xe_AdapterDBCursor& operator=(const Xe_AdapterDBCursor&) = delete;

    // Scans a statement once: on a prepared cursor nothing changes and the number
    // of input variables is returned; else 0.
    virtual int ParseStatement(const Xe_WString& statement, int style, int stripComments);
    // Back to the state before the scan.
    virtual void ResetStatement();
    virtual int Prepare(Xe_Provider* provider, const Xe_WString& statement) = 0;
    virtual int Execute(Xe_Provider* provider, Xe_VariableListChain* chain,
                        const Xe_Dataset* dataset, int row, int fromDeleted) = 0;
    virtual int Fetch(Xe_Dataset* dataset, int maxRows) = 0;
    // The result's columns into the emptied dataset; 0 or 0x81a50140. A driver
    // whose cursors can describe their result answers it.
    virtual int DescribeColumns(Xe_Dataset* dataset);

    void SetName(const WCHAR* name);
    // Removes the later repeats of input variables (ordinal, without regard to
    // case); the first occurrence stays.
    void RemoveDupVars();
    // Literal binding of the input variables into the substituted text: -1 when
    // not prepared; 0x81a50115 or 0x81a50139 naming the variable, with the message
    // in the result. Texts and dates become "?" with their text in GetTextParams.
    Xe_Result ReplaceBindValues(Xe_Provider* provider, Xe_VariableListChain* chain,
                                const Xe_Dataset* dataset, int row, int fromDeleted);

    // The value a placeholder name takes: the provider's variable, the chain's
    // (the chain first with BIND_CHAIN_FIRST), then the dataset's column at the
    // row (a row below 0 counts as 0; the deleted rows with fromDeleted; a name
    // ending in "_old" without such a column reads the original of the column
    // without it); with BIND_DATASET_FIRST the dataset, then the chain, then the
    // provider. A null cell of a STRING column is the empty text. 0 when found,
    // else 0x81a50115.
    enum : int { BIND_PROVIDER_FIRST = 0, BIND_CHAIN_FIRST = 1, BIND_DATASET_FIRST = 2 };
    static int FindBindValue(Xe_Provider* provider, Xe_VariableListChain* chain,
                             const Xe_Dataset* dataset, int row, int fromDeleted, const WCHAR* name,
                             Xe_Variant& out, int order = BIND_PROVIDER_FIRST);

    const Xe_WString& GetName() const { return m_strName; }
    const Xe_WStrList& GetInputVars() const { return m_inputVars; }
    const Xe_WStrList& GetIntoVars() const { return m_intoVars; }
    const Xe_WString& GetPreparedText() const { return m_strPrepared; }
    // What the scan wrote: the INTO clause gone, placeholders in the requested
    // style, comments unless stripped. Without stripping the prepared text stays
    // the statement as written; a driver whose server refuses INTO outside stored
    // code prepares this.
    const Xe_WString& GetWrittenText() const { return m_strWritten; }
    const Xe_WString& GetSubstitutedText() const { return m_strSubstituted; }
    // The markers of the prepared text, in text order (none when the prepared
    // text is the statement as written).
    const std::vector<Marker>& GetMarkers() const { return m_markers; }
    // After ReplaceBindValues: the text parameters in the order of their "?" in
    // the substituted text, and where each "?" stands.
    const Xe_WStrList& GetTextParams() const { return m_textParams; }
    const std::vector<int>& GetTextParamPositions() const { return m_paramPos; }
    // The substituted text with each text parameter shown quoted ('it''s'), for
    // traces and messages only.
    Xe_WString GetDisplayText() const;

    int IsPrepared() const { return m_nPrepared; }
    int IsExecuted() const { return m_nExecuted; }
    int IsResult() const { return m_nResult; }
    int GetFieldCount() const { return m_nFieldCount; }
    int GetAffectedRows() const { return m_nAffectedRows; }
    Xe_AdapterDB* GetService() const { return m_pService; }
    void SetService(Xe_AdapterDB* service) { m_pService = service; }

protected:
    Xe_WString m_strName;
    Xe_WStrList m_inputVars;
    Xe_WStrList m_intoVars;
    Xe_WString m_strPrepared;
    Xe_WString m_strSubstituted;
    Xe_WString m_strWritten;
    int m_nPrepared;
    int m_nExecuted;
    int m_nResult;
    int m_nFieldCount;
    int m_nAffectedRows;
    Xe_AdapterDB* m_pService;

    std::vector<Marker> m_markers;
    Xe_WStrList m_textParams;
    std::vector<int> m_paramPos;

private:
    // Which input variable each marker reads (after repeats went), and where the
    // dataset's columns of the names stood the last time, so that a run over many
    // rows looks up neither again.
    void MapMarkers();
    Xe_WStrList m_scanVars; // the input variables as scanned
    std::vector<int> m_markerVar;
    int m_nMapped;
    const Xe_Dataset* m_pColDataset;
    ULONGLONG m_colStamp;
    unsigned int m_constStamp;
    std::vector<int> m_colIndex;
    std::vector<Xe_Variant> m_values;
};

class XE_VISIBLE Xe_AdapterDB : public Xe_Service {
public:
    Xe_AdapterDB();
    ~Xe_AdapterDB() override;

    using Xe_Service::InitObject;

    // ---- error state
    virtual int GetErrorCode();
    virtual const Xe_WString& GetErrorMsg();
    virtual int GetAffectedRows();
    // The base changes nothing; drivers set the code to 0.
    virtual int ClearError();

    // ---- connection and transactions
    virtual int InitConnection() = 0;
    virtual int Connect(const Xe_WString& user, const Xe_WString& password) = 0;
    virtual int DisConnect() = 0;
    virtual int BeginTr() = 0;
    virtual int Commit() = 0;
    virtual int Rollback() = 0;

    // ---- cursors, queries and statements
    // Written once over the named-cursor hooks below: a driver over statement
    // handles gives the hooks, another overrides these.
    virtual Xe_AdapterDBCursor* OpenCursor(Xe_Provider* provider, const Xe_WString& name,
                                           const Xe_WString& statement);
    virtual int ExecuteCursor(Xe_Provider* provider, const Xe_WString& name,
                              Xe_VariableListChain* chain, const Xe_Dataset* dataset, int row,
                              int fromDeleted);
    virtual int FetchCursor(Xe_Provider* provider, const Xe_WString& name,
                            const Xe_WString& outName, int rowCount, int create);
    virtual int CloseCursor(Xe_Provider* provider, const Xe_WString& name);
    virtual int ExecuteQuery(Xe_Provider* provider, const Xe_WString& statement,
                             Xe_VariableListChain* chain, const Xe_WString& inName, int row,
                             const Xe_WString& outNames, int fromDeleted) = 0;
    virtual int ExecuteSQL(Xe_Provider* provider, const Xe_WString& statement,
                           Xe_VariableListChain* chain, const Xe_WString& inName, int row,
                           int fromDeleted) = 0;

    // ---- record search and write-back
    virtual int SearchRec(Xe_Provider* provider, const Xe_WString& table,
                          const Xe_WString& outName);
    virtual int ModifyRec(Xe_Provider* provider, const Xe_WString& table);
    virtual int GetPriKeyColList(Xe_Provider* provider, const Xe_WString& table, Xe_WStrList& keys);

    // ---- schema statements
    virtual int CreateIndex(Xe_Provider* provider);
    virtual int CreateSequence(Xe_Provider* provider);
    virtual int CreateView(Xe_Provider* provider);
    virtual int CreateTable(Xe_Provider* provider, const Xe_WString& table);
    virtual int Drop(Xe_Provider* provider, const Xe_WString& name, const Xe_WString& type,
                     const Xe_WString& table);
    virtual int AlterTable(Xe_Provider* provider);

    // ---- schema lists
    virtual int GetTableSchema(Xe_Provider* provider, const Xe_WString& table,
                               const Xe_WString& outName) = 0;
    virtual int GetTableList(Xe_Provider* provider, const Xe_WString& outName) = 0;
    virtual int GetColumnList(Xe_Provider* provider, const Xe_WString& table,
                              const Xe_WString& outName) = 0;
    virtual int GetIndexList(Xe_Provider* provider, const Xe_WString& table,
                             const Xe_WString& outName) = 0;
    virtual int MakeVariables(Xe_Provider* provider, const Xe_WString& statement,
                              const Xe_WString& outName) = 0;
    // 0, nothing done (a driver with plans answers them).
    virtual int GetPlan(Xe_Provider* provider, const Xe_WString& statement,
                        const Xe_WString& outName);
    virtual int IsConnected() = 0;

    // ---- the steps of ModifyRec and AlterTable
    int InsertRec(Xe_Provider* provider, const Xe_WString& table);
    int UpdateRec(Xe_Provider* provider, const Xe_WString& table, const Xe_WStrList& keys);
    int DeleteRec(Xe_Provider* provider, const Xe_WString& table, const Xe_WStrList& keys);
    int AddColumnNConstraint(Xe_Provider* provider, const Xe_WString& start,
                             const Xe_Dataset* dataset, int row);
    int ModifyColumnNConstraint(Xe_Provider* provider, const Xe_WString& start,
                                const Xe_Dataset* dataset, int row);
    int DropColumnNConstraint(Xe_Provider* provider, const Xe_WString& start,
                              const Xe_Dataset* dataset, int deletedRow);

    // 1 when the statements take their Oracle forms.
    int IsOracle() const { return m_nOracle; }

    // ---- shared by the drivers
    // The output dataset names of ExecuteQuery: split at blanks, a name in double
    // quotes keeping its blanks; gives the count.
    static int SplitOutNames(const Xe_WString& names, Xe_WStrList& out);
    // The name of ExecuteSQL's cursor of a statement: "_CUR_" and the CRC-32 of
    // its UTF-16 bytes in lower-case hexadecimal.
    static Xe_WString AnonymousCursorName(const Xe_WString& statement);

protected:
    // ---- the named cursors of a driver over statement handles
    // The cursor of the name, or null (the base has none).
    virtual Xe_AdapterDBCursor* FindNamedCursor(const Xe_WString& name);
    // The cursor of the name, made with its statement when there is none; null
    // with rc 0 when none was obtained, else with the failure's code (recorded).
    virtual Xe_AdapterDBCursor* FindOrAddNamedCursor(const Xe_WString& name, Xe_DBFailure& f,
                                                     int& rc);
    // Closes and removes the cursor: 0, or 0x81a50111 (nothing recorded).
    virtual int RemoveNamedCursor(const Xe_WString& name);
    // The first row of a select's dataset into its INTO variables, by position:
    // the chain's variable of each name when a chain is given, else the provider's.
    static void AssignIntoVariables(Xe_Provider* provider, Xe_VariableListChain* chain,
                                    const Xe_Dataset* dataset, const Xe_WStrList& into);

    // ---- for drivers that speak to Oracle data sources
    // A dictionary query with the table as the bound value of :tblname, through
    // ExecuteQuery.
    int QueryTable(Xe_Provider* provider, const WCHAR* query, const Xe_WString& table,
                   const Xe_WString& outName);
    // The column schema of a table from the dictionary (0x81a50137 recorded on failure).
    int DictionaryTableSchema(Xe_Provider* provider, const Xe_WString& table,
                              const Xe_WString& outName);
    // The key columns of a table from the dictionary, through the dataset "idxds".
    int DictionaryKeyColumns(Xe_Provider* provider, const Xe_WString& table, Xe_WStrList& keys);
    // VAR_NAME, VAR_TYPE and VAR_LEN rows, one per column of a result layout.
    static void FillVariables(const Xe_Dataset& layout, Xe_Dataset& out);

    // Sets the error code alone, as a failure whose messages nobody asks for.
    void SetErrorCode(int code) { m_nErrorCode = code; }

    int m_nErrorCode;
    Xe_WString m_strErrorMsg;
    int m_nAffectedRows;
    int m_nOracle;

    friend class Xe_DBFailure;
};

// Made by the module that compiles the base in: its driver's service.
Xe_AdapterDB* XeNewAdapterDBService();
