// One registry database: keys and values in SQLite. Every primitive runs inside a
// transaction that the caller opens (Store::Txn); the registry calls make each of
// their writes one BEGIN IMMEDIATE transaction, so SQLite alone serialises writers
// of all processes and readers always see whole writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <xeport/wintypes.h>

struct sqlite3;
struct sqlite3_stmt;

namespace xeport::reg {

// The root key of every store.
constexpr int64_t kRootId = 1;

struct KeyRow {
    int64_t id = 0;
    std::u16string name;
    std::u16string cls;
    int64_t mtime = 0; // FILETIME units
    std::string sort;  // ordering blob (names.h)
    std::string fold;  // identity blob
};

struct ValueRow {
    std::u16string name;
    DWORD type = 0;
    std::string data;
    std::string fold;
};

class Store {
public:
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store() { Close(); }

    enum class Opened { Ok, Damaged, Failed };

    // Opens (creating when missing) a read-write store in WAL mode. Damaged means the
    // file is not a sound store of ours: the connection is closed again and the
    // caller keeps the file aside. err receives the registry code on Failed.
    Opened OpenReadWrite(const std::string& path, bool wal, LONG* err);
    // Opens an existing store read-only.
    Opened OpenReadOnly(const std::string& path, LONG* err);
    // An empty store in memory (the machine store when there is none).
    LONG OpenEmpty();
    void Close();

    bool IsOpen() const { return db_ != nullptr; }
    // A statement met a damaged database.
    bool Broken() const { return broken_; }
    const std::string& Path() const { return path_; }

    class Txn {
    public:
        explicit Txn(Store& s) : s_(s) {}
        Txn(const Txn&) = delete;
        Txn& operator=(const Txn&) = delete;
        ~Txn();
        LONG Begin(bool write);
        LONG Commit();

    private:
        Store& s_;
        bool active_ = false;
    };

    LONG Exists(int64_t id, bool* yes);
    // The child of parent with that name (without regard to case), 0 when none.
    LONG Child(int64_t parent, std::u16string_view name, int64_t* id);
    LONG AddChild(int64_t parent, std::u16string_view name, std::u16string_view cls,
                  int64_t* id);
    LONG Children(int64_t parent, std::vector<KeyRow>* rows);
    LONG ChildAt(int64_t parent, DWORD index, KeyRow* row, bool* found);
    LONG KeyInfo(int64_t id, KeyRow* row);
    LONG HasChildren(int64_t id, bool* yes);

    LONG Value(int64_t key, std::u16string_view name, ValueRow* row, bool* found);
    LONG Values(int64_t key, std::vector<ValueRow>* rows);
    LONG ValueAt(int64_t key, DWORD index, ValueRow* row, bool* found);
    LONG PutValue(int64_t key, std::u16string_view name, DWORD type, const void* data,
                  size_t size);
    LONG RemoveValue(int64_t key, std::u16string_view name, bool* found);

    // Removes the key with everything below it; with keepRoot only what it holds.
    LONG RemoveTree(int64_t id, bool keepRoot);
    // Marks the key as written now.
    LONG Touch(int64_t id);

    // Forces committed writes onto the disk.
    LONG Flush();

private:
    Opened Classify(int rc, LONG* err);
    Opened Damaged();
    Opened Prepare(bool wal, bool readOnly, LONG* err);
    LONG InitSchema();
    sqlite3_stmt* Stmt(const char* sql);
    LONG Fail(int rc);
    LONG Exec(const char* sql);
    // Steps a bound statement once (found: it gave a row) or to its end.
    template <typename Row>
    LONG One(sqlite3_stmt* st, Row* row, bool* found);
    template <typename Row>
    LONG All(sqlite3_stmt* st, std::vector<Row>* rows);

    sqlite3* db_ = nullptr;
    std::string path_;
    bool broken_ = false;
    std::unordered_map<const char*, sqlite3_stmt*> stmts_;
};

// Current time in FILETIME units, from the layer's clock.
int64_t NowFileTime();

} // namespace xeport::reg
