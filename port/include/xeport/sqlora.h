// The Oracle-shaped database engine over SQLite: what the OCI layer (xeport/oci.h)
// and the dialect tests of the other adapters talk to in place of an Oracle server.
//
// A database name maps to the SQLite file "<folder>/<name>.db" (the folder is a
// setting). Accounts live in a private table of that file as a user name with a
// salted SHA-256 of the password; sessions are SQLite connections that see the
// Oracle dictionary views of the extension xe_oradict (cat, dual, user_tab_columns,
// user_indexes, ...), a per-session plan_table, and statements passed through the
// statement hook (Translate), which maps the Oracle forms the adapters write onto
// SQLite and refuses the rest with the ORA number Oracle would give. Every failure
// is an ORA number with Oracle's message text.
//
// Transactions behave as Oracle's: the first change opens one, a data-definition
// statement commits first, Commit and Rollback end it. An empty text is NULL, in
// binds and in fetched values.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#define XE_PORT_SQLORA_API __attribute__((visibility("default")))

struct sqlite3;
struct sqlite3_stmt;

namespace xeport::sqlora {

// ---- settings (process-wide)
struct Settings {
    // Where the database files lie; empty: $XDG_DATA_HOME/kestrova/sqlora (or below
    // $HOME/.local/share).
    std::string folder;
    // The database of an empty connect string; empty: such a logon fails (ORA-12162).
    std::string defaultDatabase;
    // NLS_NUMERIC_CHARACTERS of a new session: the decimal and the group character.
    std::string numericCharacters = ".,";
    // How long a statement waits for another session's lock before ORA-00054.
    int busyTimeoutMs = 10000;
    // Virtual-machine steps one statement may take (0: no limit); beyond: ORA-01013.
    uint64_t stepLimit = 0;
};
XE_PORT_SQLORA_API Settings GetSettings();
XE_PORT_SQLORA_API void SetSettings(const Settings& settings);

// ---- errors
struct OraError {
    int code = 0;        // the ORA number, 0 for none
    std::string message; // "ORA-00942: table or view does not exist"
    // Sets code and message (the detail fills the message's place, if it has one);
    // gives the code.
    XE_PORT_SQLORA_API int Set(int oraCode, std::string_view detail = {});
    void Clear() {
        code = 0;
        message.clear();
    }
};
// Oracle's text of a number, "ORA-nnnnn: " included.
XE_PORT_SQLORA_API std::string OraMessage(int oraCode, std::string_view detail = {});
// The ORA number of a SQLite failure (result code and message), with the detail
// its message names (a table, a column); never 0.
XE_PORT_SQLORA_API int MapSqliteError(int sqliteCode, std::string_view sqliteMessage,
                                      std::string& detail);

// ---- administration
// The file of a database name: "<folder>/<name>.db" with the name in lower case;
// empty when the name is no plain name (letters, digits, "_", "$", "#", first a
// letter; at most 30), so that no name reaches outside the folder.
XE_PORT_SQLORA_API std::string DatabaseFile(std::string_view name);
// The database name a connect string names: a plain name, or the service after the
// last "/" of "//host:port/name" and "host/name"; empty when it names none.
XE_PORT_SQLORA_API std::string DatabaseOf(std::string_view connectString);
// Makes the database file (owner-only, WAL journal) when it does not exist; 0 or an
// ORA number.
XE_PORT_SQLORA_API int CreateDatabase(std::string_view name, OraError& error);
// Makes or replaces an account (user names without regard to case); the database
// is made when missing. The password is kept only as a salted SHA-256.
XE_PORT_SQLORA_API int CreateAccount(std::string_view database, std::string_view user,
                                     std::string_view password, OraError& error);

// ---- the statement hook
enum class Kind {
    Query,        // a select (or a with query)
    Dml,          // insert, update, delete
    Ddl,          // create, drop, alter, rename
    Commit,
    Rollback,
    AlterSession, // ALTER SESSION SET NLS_...
    ExplainPlan,  // EXPLAIN PLAN [SET STATEMENT_ID = '..'] FOR statement
};
// Statement types as OCI_ATTR_STMT_TYPE answers them.
enum : int {
    STMT_UNKNOWN = 0,
    STMT_SELECT = 1,
    STMT_UPDATE = 2,
    STMT_DELETE = 3,
    STMT_INSERT = 4,
    STMT_CREATE = 5,
    STMT_DROP = 6,
    STMT_ALTER = 7,
    STMT_BEGIN = 8,
    STMT_DECLARE = 9,
};
struct Translation {
    int error = 0;      // an ORA number when the text cannot run as it stands
    std::string detail; // what the error's message names
    Kind kind = Kind::Query;
    int stmtType = STMT_UNKNOWN;
    // The SQLite text; for EXPLAIN PLAN the explained statement's. A CREATE OR
    // REPLACE VIEW runs `before` (the drop of the old view) first.
    std::string sql;
    std::string before;
    // Placeholder names in upper case without ":", each once, in order of first use;
    // `sql` writes every occurrence of the n-th as "?n".
    std::vector<std::string> binds;
    std::string statementId;       // EXPLAIN PLAN
    std::string numericCharacters; // ALTER SESSION SET NLS_NUMERIC_CHARACTERS
};
// Reads an Oracle statement the way the server would before running it. Never
// throws; bounded in time and memory by the text's length.
XE_PORT_SQLORA_API Translation Translate(std::string_view oracleText);

// ---- values
// Type codes of described columns (OCI_ATTR_DATA_TYPE).
enum : int {
    TYPE_VARCHAR2 = 1,
    TYPE_NUMBER = 2,
    TYPE_LONG = 8,
    TYPE_DATE = 12,
    TYPE_RAW = 23,
    TYPE_LONG_RAW = 24,
    TYPE_CHAR = 96,
    TYPE_CLOB = 112,
    TYPE_BLOB = 113,
    TYPE_TIMESTAMP = 180,
};
struct ColumnInfo {
    std::string name; // upper case
    int type = TYPE_VARCHAR2;
    int size = 0; // bytes (OCI_ATTR_DATA_SIZE)
    int precision = 0;
    int scale = 0;
    bool nullable = true;
};
// A bound value.
struct Value {
    enum Kind { Null, Int, Real, Text, Bytes, Date } kind = Null;
    int64_t i = 0;
    double r = 0;
    std::string s; // Text (UTF-8) or Bytes
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// A fetched cell, valid until the next fetched row.
struct Cell {
    enum Kind { Null, Int, Real, Text, Bytes } kind = Null;
    int64_t i = 0;
    double r = 0;
    std::string_view bytes;
};
// Receives the rows of one fetch call, in order.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void Row(int index, const Cell* cells, int count) = 0;
};

// The text of a number as the session shows it (decimal character given): integers
// in digits, other values as the shortest text that reads back the same, ".5" for
// 0.5 and "1E+25" for large ones.
XE_PORT_SQLORA_API std::string NumberText(double value, char decimal);
// The default Oracle date form DD-MON-RR of a stored date ("2024-03-01 10:20:30"
// or "2024-03-01"); the text unchanged when it is no date.
XE_PORT_SQLORA_API std::string DateText(std::string_view stored);

class Statement;

// One logon.
class XE_PORT_SQLORA_API Session {
public:
    // Logs on to a database (a connect string, empty: the default database); null
    // with the error: ORA-12154 when the database does not exist, ORA-01017 for a
    // user or password that does not match.
    static std::unique_ptr<Session> Logon(std::string_view connectString, std::string_view user,
                                          std::string_view password, OraError& error);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int Commit(OraError& error);
    int Rollback(OraError& error);
    // 0 while the connection holds, else ORA-03113 the first time and ORA-03114 after.
    int Check(OraError& error);
    bool InTransaction() const;

    const std::string& User() const { return m_user; }
    const std::string& Database() const { return m_database; }
    char DecimalChar() const { return m_decimal; }
    char GroupChar() const { return m_group; }
    // Test hook: the connection breaks (the next call fails with ORA-03113).
    void Break() { m_broken.store(1); }

private:
    friend class Statement;
    Session() = default;
    int Begin(OraError& error);     // opens the transaction a change needs
    int EndForDdl(OraError& error); // the commit before a definition
    int Failed(int sqliteCode, OraError& error);
    static int OnProgress(void* session);

    sqlite3* m_db = nullptr;
    std::string m_user;
    std::string m_database;
    char m_decimal = '.';
    char m_group = ',';
    std::atomic<int> m_broken{0}; // 1: broken, not yet told; 2: told
    uint64_t m_steps = 0;
    uint64_t m_stepLimit = 0;
};

// One statement of a session: prepared once, bound and run any number of times,
// its rows fetched in calls of many rows.
class XE_PORT_SQLORA_API Statement {
public:
    explicit Statement(Session* session);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The client side of a prepare: the text read, its placeholders found. Nothing
    // reaches the database yet; errors show at Execute.
    void SetText(std::string_view oracleText);
    // The same with the text read already (by Translate).
    void SetTranslation(Translation translation);
    const Translation& GetTranslation() const { return m_tr; }
    bool IsQuery() const { return m_tr.error == 0 && m_tr.kind == Kind::Query; }

    // Binds a placeholder by name (upper case, without ":"); ORA-01036 when the
    // statement has none of that name.
    int Bind(std::string_view name, const Value& value, OraError& error);
    // Runs the statement with its bound values: a query is positioned before its
    // first row (describeOnly: only described, nothing runs); a change runs inside
    // the session's transaction. 0 or an ORA number.
    int Execute(bool describeOnly, OraError& error);
    int ColumnCount() const { return (int)m_columns.size(); }
    const ColumnInfo& Column(int index) const { return m_columns[(size_t)index]; }
    // One fetch call: up to maxRows rows to the sink. 0 while rows may follow, 100
    // when the result ended (got may be above 0), else an ORA number.
    int Fetch(int maxRows, RowSink& sink, int& got, OraError& error);
    // Rows a change touched, or rows fetched so far.
    int64_t RowCount() const { return m_rowCount; }
    bool IsExecuted() const { return m_executed; }

private:
    int Prepare(OraError& error);
    int RunChange(OraError& error);
    int RunExplain(OraError& error);
    void Describe(bool peeked);
    void Finalize();

    Session* m_session;
    Translation m_tr;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<Value> m_values; // by bind position
    std::vector<bool> m_bound;
    std::vector<ColumnInfo> m_columns;
    int64_t m_rowCount = 0;
    bool m_executed = false;
    bool m_described = false;
    bool m_rowWaiting = false; // the first row was stepped already
    bool m_done = false;
};

// ---- test hooks
struct Counters {
    uint64_t logons = 0;  // Logon calls that reached the engine
    uint64_t fetches = 0; // Fetch calls
};
XE_PORT_SQLORA_API Counters GetCounters();
XE_PORT_SQLORA_API void ResetCounters();
// Breaks every open session of the database (all when empty): their next call fails
// with ORA-03113. Gives the number broken.
XE_PORT_SQLORA_API int BreakSessions(std::string_view database);

} // namespace xeport::sqlora
