/*
 * Keeps a tree of keys and their values in one SQLite database and reports results as registry
 * error codes. Opening closes whatever was open before, then Prepare checks the file, sets up an
 * empty one and sorts the outcome into Ok, Damaged or Failed. After that the methods share one
 * connection and a cache of prepared statements. Keys are linked by parent ids below a root with
 * id 1, and values belong to a key id. The editing methods start no transaction themselves, so a
 * caller that needs several statements to succeed or fail together holds a Txn around them.
 * Corruption met on the way is remembered in broken_, which decides how Close treats the log.
 */
#include "port/registry/store.h"

#include <sqlite3.h>

#include <cstdio>

#include <xeport/clock.h>
#include <xeport/registry.h>

#include "port/registry/names.h"

namespace xeport::reg {

namespace {

// "KvRg": marks a database as a registry store of ours.
constexpr int kApplicationId = 0x4B765267;
// Stored as user_version. Prepare refuses a store with a higher number, so raise it when older
// code could no longer read the layout.
constexpr int kFormatVersion = 1;
// Writers of other processes hold the lock for one short transaction each.
constexpr int kBusyTimeoutMs = 10000;

// The name column keeps the spelling given, while fold is what lookups and the uniqueness rules
// compare. Keys list by sort with fold breaking ties, values by seq. No foreign key ties vals to
// keys, so deleting a key row alone would leave its values behind; RemoveTree deletes both.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " fold BLOB NOT NULL,"
    " sort BLOB NOT NULL,"
    " class BLOB NOT NULL,"
    " mtime INTEGER NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, fold);"
    "CREATE INDEX IF NOT EXISTS keys_in_order ON keys(parent, sort, fold);"
    "CREATE TABLE IF NOT EXISTS vals("
    " key INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " fold BLOB NOT NULL,"
    " seq INTEGER NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key, fold)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS vals_in_order ON vals(key, seq);";

// Key ids are never reused (AUTOINCREMENT), so a handle to a deleted key cannot
// reach a newer key that happens to get the same id.

void BindBlob(sqlite3_stmt* st, int i, const void* data, size_t size) {
    // Binding a null pointer as a blob would store NULL, which the NOT NULL columns reject, so
    // empty data is bound as a blob of length zero. SQLITE_TRANSIENT makes SQLite copy the bytes,
    // which is needed because callers pass temporaries such as FoldBlob(name).
    if (size == 0)
        sqlite3_bind_zeroblob(st, i, 0);
    else
        sqlite3_bind_blob64(st, i, data, size, SQLITE_TRANSIENT);
}

void BindBlob(sqlite3_stmt* st, int i, const std::string& s) { BindBlob(st, i, s.data(), s.size()); }

// Copies the bytes out, since SQLite's pointer lasts only until the statement is stepped or reset.
// An empty blob comes back as a null pointer and becomes an empty string.
std::string ColumnBlob(sqlite3_stmt* st, int i) {
    const void* p = sqlite3_column_blob(st, i);
    const int n = sqlite3_column_bytes(st, i);
    return p && n > 0 ? std::string(static_cast<const char*>(p), (size_t)n) : std::string();
}

std::u16string ColumnText16(sqlite3_stmt* st, int i) {
    const void* p = sqlite3_column_blob(st, i);
    const int n = sqlite3_column_bytes(st, i);
    return p && n > 0 ? FromBlob(p, (size_t)n) : std::u16string();
}

bool IsDamage(int rc) {
    // The connection reports extended codes, which carry the primary code in the low byte:
    // SQLITE_CORRUPT_VTAB is 267, and 267 & 0xFF is 11, SQLITE_CORRUPT.
    rc &= 0xFF;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

LONG MapCode(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_BUSY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ERROR_REGISTRY_CORRUPT;
    case SQLITE_FULL:
        return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

// Resets a cached statement when the scope ends, whatever path it takes.
struct Reset {
    sqlite3_stmt* st;
    ~Reset() {
        if (st) {
            // A statement left on a row keeps its read transaction open. Clearing the bindings
            // also frees the copies BindBlob had SQLite make.
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
};

} // namespace

int64_t NowFileTime() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
}

// Ends a failed open. Damage is reported through the return value alone and leaves *err as it was;
// other codes are mapped into *err.
Store::Opened Store::Classify(int rc, LONG* err) {
    if (IsDamage(rc))
        return Damaged();
    *err = MapCode(rc);
    Close();
    return Opened::Failed;
}

Store::Opened Store::OpenReadWrite(const std::string& path, bool wal, LONG* err) {
    Close();
    path_ = path;
    const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                       SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    // SQLite usually hands out a connection even when opening fails, and Classify releases it
    // through Close.
    if (rc != SQLITE_OK)
        return Classify(rc, err);
    return Prepare(wal, false, err);
}

// Without SQLITE_OPEN_CREATE a missing file is an error, and Prepare neither initialises the store
// nor changes its journal mode.
Store::Opened Store::OpenReadOnly(const std::string& path, LONG* err) {
    Close();
    path_ = path;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK)
        return Classify(rc, err);
    return Prepare(false, true, err);
}

// The store lives in memory and is gone once closed.
LONG Store::OpenEmpty() {
    LONG err = ERROR_SUCCESS;
    Close();
    path_.clear();
    const int rc = sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        Close();
        return MapCode(rc);
    }
    // A Damaged result sets no error code, so one is supplied here.
    if (Prepare(false, false, &err) != Opened::Ok)
        return err == ERROR_SUCCESS ? ERROR_REGISTRY_IO_FAILED : err;
    return ERROR_SUCCESS;
}

// The order matters: connection settings come before the first read of the file, then the
// integrity check, then identity and schema inside one transaction, and the switch to WAL last.
// Each failing path closes the connection.
Store::Opened Store::Prepare(bool wal, bool readOnly, LONG* err) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // A damaged store is kept aside with its log: never fold the log into it or
    // delete it when the connection closes.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The schema is ours: no triggers or views of a foreign file run.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);

    int rc;
    {
        // quick_check gives a single row "ok" for a sound file and otherwise rows describing
        // problems, so the first row decides. A file that is no database at all fails in the step
        // instead, and Classify turns that into Damaged. The text belongs to the statement and
        // must be compared before the finalize.
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st);
        const bool ok =
            rc == SQLITE_ROW &&
            sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return Classify(rc, err);
        if (!ok)
            return Damaged();
    }

    // Checked and, for a new file, initialised in one write transaction, so two
    // processes opening a new store at once make its schema once.
    rc = sqlite3_exec(db_, readOnly ? "BEGIN" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return Classify(rc, err);
    int appId = 0, version = 0, tables = 0;
    // Runs a query that yields one number and turns SQLITE_ROW into SQLITE_OK. A query without a
    // row would return SQLITE_DONE, which the callers treat as an error.
    auto scalar = [&](const char* sql, int* out) {
        sqlite3_stmt* st = nullptr;
        int r = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
        if (r == SQLITE_OK && (r = sqlite3_step(st)) == SQLITE_ROW) {
            *out = sqlite3_column_int(st, 0);
            r = SQLITE_OK;
        }
        sqlite3_finalize(st);
        return r;
    };
    if ((rc = scalar("PRAGMA application_id", &appId)) != SQLITE_OK ||
        (rc = scalar("PRAGMA user_version", &version)) != SQLITE_OK ||
        (rc = scalar("SELECT count(*) FROM sqlite_schema", &tables)) != SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return Classify(rc, err);
    }
    // Only a file with no application id and no schema entries counts as new. A database with id 0
    // but tables of its own falls to the next branch and is reported as damaged, and so is an
    // empty file opened read-only.
    if (appId == 0 && tables == 0 && !readOnly) {
        if (InitSchema() != ERROR_SUCCESS) {
            // The error code is read before the ROLLBACK, because the next call on the connection
            // overwrites it.
            rc = sqlite3_errcode(db_);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return Classify(rc == SQLITE_OK ? SQLITE_ERROR : rc, err);
        }
    } else if (appId != kApplicationId) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return Damaged();
    } else if (version > kFormatVersion) {
        // Made by a newer program: neither usable nor damaged.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        *err = ERROR_REGISTRY_IO_FAILED;
        Close();
        return Opened::Failed;
    } else {
        // Ours: the tables and the root must be there.
        int root = 0;
        // The second query returns no rows from vals, but it cannot be prepared if the table or
        // its key column is missing.
        rc = scalar("SELECT count(*) FROM keys WHERE id=1 AND parent=0", &root);
        if (rc == SQLITE_OK) {
            int n = 0;
            rc = scalar("SELECT count(*) FROM vals WHERE 0", &n);
        }
        if (rc != SQLITE_OK || root != 1) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            // SQLITE_ERROR here means the tables do not fit the queries, which counts as damage.
            // Other failures, such as a lock or an I/O error, say nothing about the content and
            // are reported as Failed.
            if (rc != SQLITE_OK && !IsDamage(rc) && (rc & 0xFF) != SQLITE_ERROR)
                return Classify(rc, err);
            return Damaged();
        }
    }
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // A COMMIT that fails, for instance with SQLITE_BUSY, can leave the transaction open.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return Classify(rc, err);
    }
    // Only a store found sound is switched to WAL mode, so a foreign or damaged
    // file is kept aside exactly as it was found.
    if (wal) {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st);
        const bool isWal =
            rc == SQLITE_ROW &&
            sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW)
            return Classify(rc, err);
        if (!isWal) {
            *err = ERROR_REGISTRY_IO_FAILED;
            Close();
            return Opened::Failed;
        }
        // In WAL mode this skips the sync at each commit. A power loss may drop the latest commits
        // but does not corrupt the database.
        if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) !=
            SQLITE_OK)
            return Classify(rc, err);
    }

    broken_ = false;
    return Opened::Ok;
}

Store::Opened Store::Damaged() {
    // Set before Close, which reads the flag to decide about the log and then clears it.
    broken_ = true;
    Close();
    return Opened::Damaged;
}

// Runs inside the write transaction Prepare has opened, so a failure halfway is rolled back as a
// whole.
LONG Store::InitSchema() {
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return ERROR_REGISTRY_IO_FAILED;
    char sql[160];
    snprintf(sql, sizeof sql, "PRAGMA application_id=%d; PRAGMA user_version=%d;", kApplicationId,
             kFormatVersion);
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return ERROR_REGISTRY_IO_FAILED;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(
        db_, "INSERT OR IGNORE INTO keys(id,parent,name,fold,sort,class,mtime) VALUES(1,0,?1,?1,?1,?1,?2)",
        -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        // ?1 fills name, fold, sort and class alike, so the root has an empty blob in all four.
        // Its parent 0 is no key's id.
        BindBlob(st, 1, nullptr, 0);
        sqlite3_bind_int64(st, 2, NowFileTime());
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

void Store::Close() {
    // Statements go first: with any still alive, sqlite3_close_v2 would only mark the connection
    // for closing and keep the file open. Calling Close twice does no harm, as the list is then
    // empty and db_ null.
    for (auto& [sql, st] : stmts_)
        sqlite3_finalize(st);
    stmts_.clear();
    if (db_) {
        // The last connection of a sound store folds its log back in, so no -wal
        // file lingers beside it.
        if (!broken_)
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    broken_ = false;
}

// The cache owns the statement and Close finalizes it, so callers only borrow it. The same sql
// gives the same statement, so a method must not run it again while still reading its rows. On
// failure the mapped code is dropped and only broken_ survives, from which callers form their
// result.
sqlite3_stmt* Store::Stmt(const char* sql) {
    auto it = stmts_.find(sql);
    if (it != stmts_.end())
        return it->second;
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        Fail(rc);
        return nullptr;
    }
    stmts_.emplace(sql, st);
    return st;
}

// Always returns an error. A code such as SQLITE_DONE that reaches this point maps to success and
// is replaced by ERROR_REGISTRY_IO_FAILED.
LONG Store::Fail(int rc) {
    if (IsDamage(rc))
        broken_ = true;
    const LONG e = MapCode(rc);
    return e == ERROR_SUCCESS ? ERROR_REGISTRY_IO_FAILED : e;
}

// Runs only the first statement in sql and steps it once, so it suits BEGIN and COMMIT but not a
// list of statements.
LONG Store::Exec(const char* sql) {
    sqlite3_stmt* st = Stmt(sql);
    if (!st)
        return broken_ ? ERROR_REGISTRY_CORRUPT : ERROR_REGISTRY_IO_FAILED;
    Reset r{st};
    const int rc = sqlite3_step(st);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? ERROR_SUCCESS : Fail(rc);
}

// Leaving the scope without a successful Commit undoes everything since Begin. The result is
// ignored because SQLite has already rolled back by itself after some errors, and ROLLBACK then
// merely fails.
Store::Txn::~Txn() {
    if (active_)
        sqlite3_exec(s_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// BEGIN IMMEDIATE takes the write lock at once, so waiting for other writers happens here. A
// transaction that starts by reading and writes later can be refused with SQLITE_BUSY without any
// wait.
LONG Store::Txn::Begin(bool write) {
    if (!s_.db_)
        return ERROR_REGISTRY_IO_FAILED;
    const LONG e = s_.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    active_ = e == ERROR_SUCCESS;
    return e;
}

// After a failed COMMIT active_ stays true, so the caller may try again or let the destructor roll
// back.
LONG Store::Txn::Commit() {
    if (!active_)
        return ERROR_SUCCESS;
    const LONG e = s_.Exec("COMMIT");
    if (e == ERROR_SUCCESS)
        active_ = false;
    return e;
}

// Declares the statement and a guard that resets it at the end of the enclosing scope. It can
// return from the method itself and expands to several statements, so use it at the top level of a
// method returning LONG, never as the body of an if without braces.
#define XE_STMT(name, sql)                                                                     \
    sqlite3_stmt* name = Stmt(sql);                                                            \
    if (!name)                                                                                 \
        return broken_ ? ERROR_REGISTRY_CORRUPT : ERROR_REGISTRY_IO_FAILED;                    \
    Reset name##_reset{name}

LONG Store::Exists(int64_t id, bool* yes) {
    XE_STMT(st, "SELECT 1 FROM keys WHERE id=?1");
    sqlite3_bind_int64(st, 1, id);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return Fail(rc);
    *yes = rc == SQLITE_ROW;
    return ERROR_SUCCESS;
}

// A missing child is no error: *id becomes 0, which no key has, since automatic ids start at 1.
LONG Store::Child(int64_t parent, std::u16string_view name, int64_t* id) {
    XE_STMT(st, "SELECT id FROM keys WHERE parent=?1 AND fold=?2");
    sqlite3_bind_int64(st, 1, parent);
    BindBlob(st, 2, FoldBlob(name));
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return Fail(rc);
    *id = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    return ERROR_SUCCESS;
}

// Does not look for an existing child. A second name with the same fold under one parent breaks
// the unique index and comes back as ERROR_REGISTRY_IO_FAILED, so call Child first, within the
// same write Txn. The parent is not checked to exist.
LONG Store::AddChild(int64_t parent, std::u16string_view name, std::u16string_view cls,
                     int64_t* id) {
    XE_STMT(st, "INSERT INTO keys(parent,name,fold,sort,class,mtime) VALUES(?1,?2,?3,?4,?5,?6)");
    sqlite3_bind_int64(st, 1, parent);
    BindBlob(st, 2, ToBlob(name));
    BindBlob(st, 3, FoldBlob(name));
    BindBlob(st, 4, SortBlob(name));
    BindBlob(st, 5, ToBlob(cls));
    sqlite3_bind_int64(st, 6, NowFileTime());
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        return Fail(rc);
    *id = sqlite3_last_insert_rowid(db_);
    return Touch(parent);
}

namespace {

// The column numbers follow the SELECT lists of Children, ChildAt and KeyInfo, which must keep the
// same order.
void ReadRow(sqlite3_stmt* st, KeyRow* row) {
    row->id = sqlite3_column_int64(st, 0);
    row->name = ColumnText16(st, 1);
    row->cls = ColumnText16(st, 2);
    row->mtime = sqlite3_column_int64(st, 3);
    row->sort = ColumnBlob(st, 4);
    row->fold = ColumnBlob(st, 5);
}

void ReadRow(sqlite3_stmt* st, ValueRow* row) {
    row->name = ColumnText16(st, 0);
    // Read as 64 bits because a DWORD above 0x7FFFFFFF does not fit a signed int: type 0xFFFFFFFF
    // is stored as 4294967295 and comes back unchanged.
    row->type = (DWORD)sqlite3_column_int64(st, 1);
    row->data = ColumnBlob(st, 2);
    row->fold = ColumnBlob(st, 3);
}

} // namespace

// Takes the first row only. When there is none, *found is false and *row keeps its old content.
template <typename Row>
LONG Store::One(sqlite3_stmt* st, Row* row, bool* found) {
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return Fail(rc);
    *found = rc == SQLITE_ROW;
    if (*found)
        ReadRow(st, row);
    return ERROR_SUCCESS;
}

// On an error midway, rows holds what was read so far, so use it only on success.
template <typename Row>
LONG Store::All(sqlite3_stmt* st, std::vector<Row>* rows) {
    rows->clear();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        rows->emplace_back();
        ReadRow(st, &rows->back());
    }
    return rc == SQLITE_DONE ? ERROR_SUCCESS : Fail(rc);
}

// The test id<>?1 leaves out a row that is its own parent, so walking down the tree cannot loop on
// it.
LONG Store::Children(int64_t parent, std::vector<KeyRow>* rows) {
    XE_STMT(st, "SELECT id,name,class,mtime,sort,fold FROM keys WHERE parent=?1 AND id<>?1 "
                "ORDER BY sort,fold");
    sqlite3_bind_int64(st, 1, parent);
    return All(st, rows);
}

// The index counts from 0 in the order Children gives, and one past the end sets *found to false.
// Each call counts afresh, so keys added or removed between calls shift the positions.
LONG Store::ChildAt(int64_t parent, DWORD index, KeyRow* row, bool* found) {
    XE_STMT(st, "SELECT id,name,class,mtime,sort,fold FROM keys WHERE parent=?1 AND id<>?1 "
                "ORDER BY sort,fold LIMIT 1 OFFSET ?2");
    sqlite3_bind_int64(st, 1, parent);
    sqlite3_bind_int64(st, 2, index);
    return One(st, row, found);
}

LONG Store::KeyInfo(int64_t id, KeyRow* row) {
    XE_STMT(st, "SELECT id,name,class,mtime,sort,fold FROM keys WHERE id=?1");
    sqlite3_bind_int64(st, 1, id);
    bool found = false;
    const LONG e = One(st, row, &found);
    // No row for the id means the key was deleted after the caller obtained it.
    return e != ERROR_SUCCESS ? e : found ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

LONG Store::HasChildren(int64_t id, bool* yes) {
    XE_STMT(st, "SELECT 1 FROM keys WHERE parent=?1 AND id<>?1 LIMIT 1");
    sqlite3_bind_int64(st, 1, id);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return Fail(rc);
    *yes = rc == SQLITE_ROW;
    return ERROR_SUCCESS;
}

LONG Store::Value(int64_t key, std::u16string_view name, ValueRow* row, bool* found) {
    XE_STMT(st, "SELECT name,type,data,fold FROM vals WHERE key=?1 AND fold=?2");
    sqlite3_bind_int64(st, 1, key);
    BindBlob(st, 2, FoldBlob(name));
    return One(st, row, found);
}

LONG Store::Values(int64_t key, std::vector<ValueRow>* rows) {
    XE_STMT(st, "SELECT name,type,data,fold FROM vals WHERE key=?1 ORDER BY seq");
    sqlite3_bind_int64(st, 1, key);
    return All(st, rows);
}

// The index is a position, not a seq. With seqs 1, 2 and 3, removing the second leaves a gap, and
// index 1 then finds seq 3.
LONG Store::ValueAt(int64_t key, DWORD index, ValueRow* row, bool* found) {
    XE_STMT(st, "SELECT name,type,data,fold FROM vals WHERE key=?1 ORDER BY seq LIMIT 1 OFFSET ?2");
    sqlite3_bind_int64(st, 1, key);
    sqlite3_bind_int64(st, 2, index);
    return One(st, row, found);
}

// In a key whose values have seq 1 and 2, a new name gets 3; the first value of an empty key gets
// 0+1. The key's write time is updated even when the data is the same as before.
LONG Store::PutValue(int64_t key, std::u16string_view name, DWORD type, const void* data,
                     size_t size) {
    // A new value goes after the key's others; a rewritten one keeps its place
    // and the case of its name.
    XE_STMT(st, "INSERT INTO vals(key,name,fold,seq,type,data) VALUES(?1,?2,?3,"
                "(SELECT IFNULL(MAX(seq),0)+1 FROM vals WHERE key=?1),?4,?5) "
                "ON CONFLICT(key,fold) DO UPDATE SET type=excluded.type, data=excluded.data");
    sqlite3_bind_int64(st, 1, key);
    BindBlob(st, 2, ToBlob(name));
    BindBlob(st, 3, FoldBlob(name));
    sqlite3_bind_int64(st, 4, type);
    BindBlob(st, 5, data, size);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        return Fail(rc);
    return Touch(key);
}

// Removing a value that is not there succeeds with *found false and leaves the key's write time
// alone. The change count is read before Touch, whose UPDATE would replace it.
LONG Store::RemoveValue(int64_t key, std::u16string_view name, bool* found) {
    XE_STMT(st, "DELETE FROM vals WHERE key=?1 AND fold=?2");
    sqlite3_bind_int64(st, 1, key);
    BindBlob(st, 2, FoldBlob(name));
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        return Fail(rc);
    *found = sqlite3_changes(db_) > 0;
    return *found ? Touch(key) : ERROR_SUCCESS;
}

// Deletes a key, everything below it and all their values. With keepRoot the key's own row stays,
// but its values still go.
LONG Store::RemoveTree(int64_t id, bool keepRoot) {
    // UNION (not UNION ALL) ends even on a store whose parent links were
    // damaged into a cycle.
    XE_STMT(vals, "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT k.id FROM keys k "
                  "JOIN sub ON k.parent=sub.id AND k.id<>k.parent) "
                  "DELETE FROM vals WHERE key IN sub");
    XE_STMT(keys, "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT k.id FROM keys k "
                  "JOIN sub ON k.parent=sub.id AND k.id<>k.parent) "
                  "DELETE FROM keys WHERE id IN sub AND (?2=0 OR id<>?1)");
    // The parent is looked up first, as its id is lost once the row is deleted. It stays 0 for the
    // root or a missing key, and then no write time is updated.
    XE_STMT(parent, "SELECT parent FROM keys WHERE id=?1");
    sqlite3_bind_int64(parent, 1, id);
    int rc = sqlite3_step(parent);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return Fail(rc);
    const int64_t parentId = rc == SQLITE_ROW ? sqlite3_column_int64(parent, 0) : 0;
    // Values go before keys because this query finds the subtree through the key rows. With those
    // already deleted it would reach only the starting id and leave the descendants' values
    // behind.
    sqlite3_bind_int64(vals, 1, id);
    if ((rc = sqlite3_step(vals)) != SQLITE_DONE)
        return Fail(rc);
    sqlite3_bind_int64(keys, 1, id);
    sqlite3_bind_int(keys, 2, keepRoot ? 1 : 0);
    if ((rc = sqlite3_step(keys)) != SQLITE_DONE)
        return Fail(rc);
    if (keepRoot)
        return Touch(id);
    return parentId ? Touch(parentId) : ERROR_SUCCESS;
}

// An id without a row changes nothing and still succeeds.
LONG Store::Touch(int64_t id) {
    XE_STMT(st, "UPDATE keys SET mtime=?2 WHERE id=?1");
    sqlite3_bind_int64(st, 1, id);
    sqlite3_bind_int64(st, 2, NowFileTime());
    const int rc = sqlite3_step(st);
    return rc == SQLITE_DONE ? ERROR_SUCCESS : Fail(rc);
}

// Call it outside a Txn: with a transaction open on this connection SQLite answers SQLITE_LOCKED,
// which comes back as ERROR_BUSY. PASSIVE does not wait for other connections, and on a store not
// in WAL mode the call does nothing.
LONG Store::Flush() {
    if (!db_)
        return ERROR_SUCCESS;
    // In WAL mode with synchronous=NORMAL a checkpoint syncs the log and then the
    // database; a busy reader only shortens what is copied, nothing is lost.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                             nullptr);
    return rc == SQLITE_OK || (rc & 0xFF) == SQLITE_BUSY ? ERROR_SUCCESS : Fail(rc);
}

#undef XE_STMT

} // namespace xeport::reg
