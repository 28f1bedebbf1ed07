// The engine's settings, databases and accounts, sessions and statements.
#include <sqlite3.h>
#include <sys/stat.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include <xeport/clock.h>
#include <xeport/sqlora.h>

#include "port/sqlora/oradict.h"

namespace xeport::sqlora {

namespace {

// Runs Oracle-style sessions on SQLite files. CreateAccount prepares a file and stores a salted
// digest; Logon finds the file, checks the account, installs the dictionary and registers the
// session. A Statement takes a translated text, then values through Bind, then Execute, and for a
// query Fetch until it returns 100. SQLite failures are turned into ORA codes in one place.
// Settings and the list of live sessions are shared between threads, each behind its own lock,
// while a connection is opened without a mutex and must be used by one thread at a time.
std::mutex& SettingsLock() {
    static std::mutex m;
    return m;
}
Settings& TheSettings() {
    static Settings s;
    return s;
}

// Guards the list below and also the lifetime of its entries: the destructor takes the same lock
// to remove itself, so a session found in the list cannot disappear while the lock is held.
std::mutex& SessionsLock() {
    static std::mutex m;
    return m;
}
// Plain pointers that own nothing. Logon adds an entry once a session is complete, and the
// session's destructor takes it out.
std::vector<Session*>& Sessions() {
    static std::vector<Session*> v;
    return v;
}

// Counts attempts, not successes: Logon raises it before it checks anything.
std::atomic<uint64_t> g_logons{0};
// Counts calls of Fetch, not rows; a call that fails or returns no row is included.
std::atomic<uint64_t> g_fetches{0};

// Changes ASCII letters only, whatever the locale, and keeps the length. DatabaseOf relies on that
// when it uses an offset found in the upper-case copy on the original text.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    return out;
}

// A plain Oracle name: a letter, then letters, digits, "_", "$", "#"; at most 30.
bool IsPlainName(std::string_view s) {
    // The character set leaves out "/" and ".", which matters because a database name that passes
    // becomes part of a file path.
    if (s.empty() || s.size() > 30) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(s[0])) return false;
    for (char c : s)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$' && c != '#') return false;
    return true;
}

std::string Folder() {
    // An explicit folder in the settings wins, then XDG_DATA_HOME, then .local/share under HOME,
    // with /tmp when HOME is unset or empty. It is worked out on each call, so a change of
    // settings moves later lookups.
    const Settings s = GetSettings();
    if (!s.folder.empty()) return s.folder;
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data && *data) {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    return base + "/kestrova/sqlora";
}

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

// SHA-256 of salt and password.
bool Digest(const unsigned char* salt, size_t saltLen, std::string_view password,
            unsigned char out[32]) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return false;
    unsigned int len = 0;
    // The salt goes in first and the password second. Stored digests depend on that order, so
    // changing it would lock out existing accounts. The final length is checked because callers
    // store and compare exactly 32 bytes.
    const bool ok = EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(ctx, salt, saltLen) == 1 &&
                    EVP_DigestUpdate(ctx, password.data(), password.size()) == 1 &&
                    EVP_DigestFinal_ex(ctx, out, &len) == 1 && len == 32;
    EVP_MD_CTX_free(ctx);
    return ok;
}

// The same name is written out in the SQL of CreateAccount and Logon and must change together with
// them. Its xe_ora_ prefix also keeps the table out of the dictionary views.
const char kAccountTable[] = "xe_ora_account";

// The ORA error of a SQLite failure. The mapping runs first: the detail it fills
// is read only after.
int SqliteFailure(OraError& error, int sqliteCode, const char* message) {
    std::string detail;
    const int code = MapSqliteError(sqliteCode, message ? message : "", detail);
    return error.Set(code, detail);
}

int OpenFile(const std::string& file, int flags, sqlite3** db, OraError& error) {
    *db = nullptr;
    // NOMUTEX leaves out SQLite's own locking on the connection, so callers must not use one
    // connection from two threads at once.
    const int rc = sqlite3_open_v2(file.c_str(), db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. Its message has to be
        // read before the close, and the close is still needed to free it.
        SqliteFailure(error, rc, *db ? sqlite3_errmsg(*db) : "");
        sqlite3_close(*db);
        *db = nullptr;
        return error.code;
    }
    // A locked file is waited for up to this many milliseconds before the call fails as busy. The
    // value is taken when the file is opened and is not updated afterwards.
    sqlite3_busy_timeout(*db, GetSettings().busyTimeoutMs);
    sqlite3_extended_result_codes(*db, 1);
    return 0;
}

int Exec(sqlite3* db, const char* sql, OraError& error) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return 0;
    return SqliteFailure(error, sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

// What a session's statements may not do: reach other files, or the accounts.
int Authorize(void*, int action, const char* a, const char*, const char*, const char*) {
    // SQLite asks this while it compiles a statement, so a denied action fails in Prepare, before
    // anything runs.
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TABLE:
        // Table names in SQLite ignore case, so the comparison does too; otherwise XE_ORA_ACCOUNT
        // would get past it.
        return a && sqlite3_stricmp(a, kAccountTable) == 0 ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

// sysdate from the layer's clock, in the local zone.
void Sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    std::tm tm{};
    if (!xeport::LocalTimeOf(xeport::ClockUnixMs() / 1000, tm)) {
        sqlite3_result_null(ctx);
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    sqlite3_result_text(ctx, text, -1, SQLITE_TRANSIENT);
}

void Owner(sqlite3_context* ctx, int, sqlite3_value**) {
    // The pointer is the session's m_user, given at registration in Logon. The text must stay in
    // place for as long as the connection can call the function.
    const auto* user = static_cast<const std::string*>(sqlite3_user_data(ctx));
    sqlite3_result_text(ctx, user->c_str(), (int)user->size(), SQLITE_TRANSIENT);
}

// The same layout that sysdate returns, zero-padded to a fixed width, so that comparing or sorting
// the texts puts dates in time order.
std::string DateStore(const Value& v) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", v.year, v.month, v.day,
                  v.hour, v.minute, v.second);
    return text;
}

} // namespace

// ---- settings and counters

Settings GetSettings() {
    // Returns a copy, so the caller holds no lock while using it and does not see a later
    // SetSettings.
    std::lock_guard<std::mutex> lock(SettingsLock());
    return TheSettings();
}

void SetSettings(const Settings& settings) {
    std::lock_guard<std::mutex> lock(SettingsLock());
    TheSettings() = settings;
}

Counters GetCounters() {
    // The two counters are read one after the other, so under load they need not belong to the
    // same instant.
    Counters c;
    c.logons = g_logons.load();
    c.fetches = g_fetches.load();
    return c;
}

void ResetCounters() {
    g_logons = 0;
    g_fetches = 0;
}

int BreakSessions(std::string_view database) {
    // Held for the whole loop, so none of the sessions can be destroyed between being found and
    // being told to break.
    std::lock_guard<std::mutex> lock(SessionsLock());
    int n = 0;
    const std::string wanted = Lower(database);
    for (Session* s : Sessions()) {
        // An empty name selects each registered session. Otherwise names are compared without
        // regard to case, and the result is the number of sessions reached.
        if (wanted.empty() || Lower(s->Database()) == wanted) {
            s->Break();
            ++n;
        }
    }
    return n;
}

// ---- texts of values

std::string NumberText(double value, char decimal) {
    char buf[64];
    // Also catches negative zero, which would otherwise come out as "-0".
    if (value == 0) return "0";
    // Whole numbers below 1e15 are written as integers, because the shortest form of a double may
    // use an exponent: 100000000000000 would become 1e+14. The limit also keeps the cast to long
    // long in range.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        const auto r = std::to_chars(buf, buf + sizeof buf, (long long)value);
        return std::string(buf, r.ptr);
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
    // Oracle writes no zero before the decimal point: 0.5 becomes ".5" and -0.5 becomes "-.5".
    if (s.compare(0, 2, "0.") == 0) s.erase(0, 1);
    else if (s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
    // The decimal character is put in last, since the tests above look for a point. With a comma,
    // 0.5 ends as ",5".
    if (decimal != '.')
        for (char& c : s)
            if (c == '.') c = decimal;
    return s;
}

std::string DateText(std::string_view stored) {
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const auto digits = [&](size_t at, size_t n, int& out) {
        // Checks the length before it reads, so a short text is refused instead of being read past
        // its end.
        if (at + n > stored.size()) return false;
        out = 0;
        for (size_t k = at; k < at + n; ++k) {
            if (stored[k] < '0' || stored[k] > '9') return false;
            out = out * 10 + (stored[k] - '0');
        }
        return true;
    };
    int y, m, d;
    // The length test stands before stored[4] and stored[7] are read. Text that does not have the
    // form of a date is returned unchanged.
    if (!digits(0, 4, y) || stored.size() < 10 || stored[4] != '-' || !digits(5, 2, m) ||
        stored[7] != '-' || !digits(8, 2, d) || m < 1 || m > 12 || d < 1 || d > 31)
        return std::string(stored);
    if (stored.size() > 10 && stored[10] != ' ' && stored[10] != 'T') return std::string(stored);
    char out[16];
    // The default Oracle form with a two-digit year: "2024-03-09 14:05:00" becomes "09-MAR-24".
    // The time is dropped.
    std::snprintf(out, sizeof out, "%02d-%s-%02d", d, kMonths[m - 1], y % 100);
    return out;
}

// ---- databases and accounts

std::string DatabaseFile(std::string_view name) {
    // An empty result means the name is not acceptable, and callers turn it into error 12154. The
    // lower-case file name makes ORCL and orcl the same database.
    if (!IsPlainName(name)) return std::string();
    return Folder() + "/" + Lower(name) + ".db";
}

// Takes the database name out of the usual forms of connect string and returns an empty string
// when none fits. Host and port are checked for form but not used, since the database is a local
// file.
std::string DatabaseOf(std::string_view connect) {
    std::string s = Trim(connect);
    if (IsPlainName(s)) return s;
    // (DESCRIPTION=...(SERVICE_NAME=orcl)...) or (...(SID=orcl)...)
    const std::string upper = Upper(s);
    // SERVICE_NAME is looked for first, and the first key found decides: if its value is not a
    // plain name the result is empty, without trying SID.
    for (const char* key : {"SERVICE_NAME=", "SID="}) {
        const size_t at = upper.find(key);
        if (at == std::string::npos) continue;
        const size_t from = at + std::strlen(key);
        const size_t to = s.find(')', from);
        const std::string name = Trim(s.substr(from, to == std::string::npos ? to : to - from));
        return IsPlainName(name) ? name : std::string();
    }
    // //host:port/name, host/name, host:port:name
    const size_t q = s.find('?');
    if (q != std::string::npos) s.erase(q);
    // The last "/" separates the name, or the last ":" when there is no slash. From
    // "//db1:1521/orcl" the name is "orcl" and the rest "//db1:1521", which splits into host "db1"
    // and port "1521". "db1:1521:orcl" gives the same three parts.
    size_t cut = s.rfind('/');
    if (cut == std::string::npos) cut = s.rfind(':');
    if (cut == std::string::npos) return std::string();
    const std::string name = s.substr(cut + 1);
    // What stands before the name is a host with an optional port, never a path.
    std::string host = s.substr(0, cut);
    if (host.rfind("//", 0) == 0) host.erase(0, 2);
    const size_t colon = host.find(':');
    const std::string port = colon == std::string::npos ? std::string() : host.substr(colon + 1);
    // Without a colon the position is npos, and erase would throw; min turns it into the end of
    // the string, where there is nothing to erase.
    host.erase(std::min(colon, host.size()));
    const bool hostOk = !host.empty() && std::isalnum((unsigned char)host[0]) &&
                        host.find("..") == std::string::npos &&
                        std::all_of(host.begin(), host.end(), [](char c) {
                            return std::isalnum((unsigned char)c) || c == '.' || c == '-';
                        });
    // An empty port passes, because all_of is true for an empty range. That is what admits
    // "db1/orcl".
    const bool portOk = std::all_of(port.begin(), port.end(),
                                    [](char c) { return std::isdigit((unsigned char)c); });
    return hostOk && portOk && IsPlainName(name) ? name : std::string();
}

int CreateDatabase(std::string_view name, OraError& error) {
    error.Clear();
    const std::string file = DatabaseFile(name);
    if (file.empty()) return error.Set(12154);
    std::error_code ec;
    // With an error_code argument this does not throw. A folder that cannot be created shows up as
    // a failure to open the file just below.
    std::filesystem::create_directories(Folder(), ec);
    // Must be asked before the open, which creates the file. An existing database keeps the
    // permissions it has; a new one is limited to its owner.
    const bool existed = std::filesystem::exists(file, ec);
    sqlite3* db = nullptr;
    if (OpenFile(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db, error)) return error.code;
    if (!existed) chmod(file.c_str(), S_IRUSR | S_IWUSR);
    // WAL mode is recorded in the file, so setting it here also holds for the connections Logon
    // opens later. Readers can then go on while another session writes.
    const int rc = Exec(db, "PRAGMA journal_mode=WAL", error);
    sqlite3_close(db);
    return rc;
}

int CreateAccount(std::string_view database, std::string_view user, std::string_view password,
                  OraError& error) {
    // Creates the database when it is missing and clears the error. This happens before the user
    // name is checked, so a refused name can still leave a new database behind.
    if (CreateDatabase(database, error)) return error.code;
    if (!IsPlainName(user)) return error.Set(1017);
    if (password.empty()) return error.Set(988);
    unsigned char salt[16], hash[32];
    // A fresh random salt for each call, so two accounts with the same password store different
    // digests.
    if (RAND_bytes(salt, sizeof salt) != 1 || !Digest(salt, sizeof salt, password, hash))
        return error.Set(600, "account digest");
    sqlite3* db = nullptr;
    if (OpenFile(DatabaseFile(database), SQLITE_OPEN_READWRITE, &db, error)) return error.code;
    int rc = Exec(db,
                  "CREATE TABLE IF NOT EXISTS xe_ora_account (user_name TEXT PRIMARY KEY,"
                  " salt BLOB NOT NULL, hash BLOB NOT NULL)",
                  error);
    sqlite3_stmt* st = nullptr;
    if (rc == 0 &&
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO xe_ora_account VALUES (?, ?, ?)", -1, &st,
                           nullptr) == SQLITE_OK) {
        // Stored in upper case. Logon looks the name up the same way, so scott and SCOTT are one
        // account.
        const std::string name = Upper(user);
        sqlite3_bind_text(st, 1, name.c_str(), (int)name.size(), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 2, salt, sizeof salt, SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 3, hash, sizeof hash, SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE) {
            rc = SqliteFailure(error, sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        }
    } else if (rc == 0) {
        rc = error.Set(600, sqlite3_errmsg(db));
    }
    // Reached on the failure paths too. Finalizing a null statement does nothing, and an open one
    // would make the sqlite3_close below fail.
    sqlite3_finalize(st);
    OPENSSL_cleanse(hash, sizeof hash);
    sqlite3_close(db);
    return rc;
}

// ---- sessions

std::unique_ptr<Session> Session::Logon(std::string_view connect, std::string_view user,
                                        std::string_view password, OraError& error) {
    error.Clear();
    ++g_logons;
    const Settings settings = GetSettings();
    std::string database = Trim(connect);
    if (database.empty()) {
        // The default is not passed through DatabaseOf, so it must be a plain database name; a
        // full connect string here ends in error 12154.
        database = settings.defaultDatabase;
        if (database.empty()) {
            error.Set(12162);
            return nullptr;
        }
    } else {
        database = DatabaseOf(database);
    }
    const std::string file = DatabaseFile(database);
    std::error_code ec;
    // Logon never creates a database: the file must already exist, and the open below omits
    // SQLITE_OPEN_CREATE as well.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        error.Set(12154);
        return nullptr;
    }
    if (password.empty()) {
        error.Set(1005);
        return nullptr;
    }
    sqlite3* db = nullptr;
    if (OpenFile(file, SQLITE_OPEN_READWRITE, &db, error)) return nullptr;

    // The account, before anything of the session can run.
    bool valid = false;
    sqlite3_stmt* st = nullptr;
    if (IsPlainName(user) &&
        sqlite3_prepare_v2(db, "SELECT salt, hash FROM xe_ora_account WHERE user_name = ?", -1,
                           &st, nullptr) == SQLITE_OK) {
        const std::string name = Upper(user);
        sqlite3_bind_text(st, 1, name.c_str(), (int)name.size(), SQLITE_TRANSIENT);
        // The stored digest must have its full 32 bytes before the comparison reads that many from
        // the column.
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_bytes(st, 1) == 32) {
            unsigned char hash[32];
            const auto* salt = static_cast<const unsigned char*>(sqlite3_column_blob(st, 0));
            valid = Digest(salt, (size_t)sqlite3_column_bytes(st, 0), password, hash) &&
                    CRYPTO_memcmp(hash, sqlite3_column_blob(st, 1), 32) == 0;
            OPENSSL_cleanse(hash, sizeof hash);
        }
    }
    sqlite3_finalize(st);
    if (!valid) {
        sqlite3_close(db);
        error.Set(1017);
        return nullptr;
    }

    // From here the session owns the connection, so the failure return below needs no close of its
    // own: destroying s does it.
    std::unique_ptr<Session> s(new Session);
    s->m_db = db;
    s->m_user = Upper(user);
    s->m_database = database;
    // Both characters are taken together or not at all; a setting of another length leaves the
    // session's defaults.
    if (settings.numericCharacters.size() == 2) {
        s->m_decimal = settings.numericCharacters[0];
        s->m_group = settings.numericCharacters[1];
    }
    // A statement reaches nothing but its own database.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Views, triggers and defaults stored in the file may then call only functions marked as
    // innocuous.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // The two functions registered after the dictionary replace its versions of the same name and
    // argument count, so they must come later. sysdate then follows the layer's clock, and the
    // owner is the logged-on user instead of the file name.
    if (InstallDictionary(db) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "sysdate", 0, SQLITE_UTF8, nullptr, Sysdate, nullptr,
                                   nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "xe_ora_owner", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   &s->m_user, Owner, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error.Set(600, sqlite3_errmsg(db));
        return nullptr;
    }
    // Set after the account lookup and the dictionary setup. Any earlier, it would deny the SELECT
    // on the account table that Logon itself needs.
    sqlite3_set_authorizer(db, Authorize, nullptr);
    s->m_stepLimit = settings.stepLimit;
    // SQLite calls back about every 1000 instructions of its virtual machine. A limit of 0
    // installs no handler, and statements run without a bound.
    if (s->m_stepLimit) sqlite3_progress_handler(db, 1000, &Session::OnProgress, s.get());
    std::lock_guard<std::mutex> lock(SessionsLock());
    // The last step, so that BreakSessions does not meet a half-built session. The pointer stays
    // valid when the unique_ptr is moved to the caller.
    Sessions().push_back(s.get());
    return s;
}

Session::~Session() {
    {
        // The session leaves the list before its connection is touched. One that failed during
        // Logon was not in the list, and then nothing is removed.
        std::lock_guard<std::mutex> lock(SessionsLock());
        auto& all = Sessions();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    // A session that ends without a commit rolls back, as a logoff does not.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Unlike sqlite3_close, this accepts statements that are still open: SQLite keeps the
    // connection until the last is finalized, so a Statement may be destroyed after its session.
    sqlite3_close_v2(m_db);
}

int Session::OnProgress(void* p) {
    auto* s = static_cast<Session*>(p);
    s->m_steps += 1000;
    // A result of 1 makes SQLite interrupt the statement. With a limit of 2500 the calls at 1000
    // and 2000 steps continue and the one at 3000 stops it. Execute and Fetch set the count back
    // to 0, so the limit applies to each call.
    return s->m_stepLimit && s->m_steps > s->m_stepLimit ? 1 : 0;
}

int Session::Check(OraError& error) {
    // 0 is a working session, 1 a break not yet reported, 2 one already reported. The first call
    // after a break gets 3113 and later ones 3114, as with a lost Oracle connection.
    int broken = m_broken.load();
    if (broken == 0) return 0;
    if (broken == 1) {
        // The rollback is done here, in a call made by the session's user, and not where the break
        // is requested, because the connection has no mutex.
        m_broken.store(2);
        // The server's end of a broken connection: its open work is gone.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return error.Set(3113);
    }
    return error.Set(3114);
}

bool Session::InTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

int Session::Failed(int sqliteCode, OraError& error) {
    // The message is read from the connection, so call this before another SQLite call on it can
    // replace the text.
    return SqliteFailure(error, sqliteCode, sqlite3_errmsg(m_db));
}

int Session::Begin(OraError& error) {
    // Autocommit is off while a transaction is open, and then the change simply joins it. Oracle
    // has no BEGIN, so the first change opens the transaction here.
    if (!sqlite3_get_autocommit(m_db)) return 0;
    const int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? 0 : Failed(sqlite3_extended_errcode(m_db), error);
}

// Oracle commits pending work before DDL. Afterwards the connection is in autocommit, so the DDL
// statement takes effect by itself and a later Rollback does not undo it.
int Session::EndForDdl(OraError& error) {
    if (sqlite3_get_autocommit(m_db)) return 0;
    const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? 0 : Failed(sqlite3_extended_errcode(m_db), error);
}

int Session::Commit(OraError& error) {
    error.Clear();
    if (Check(error)) return error.code;
    // In Oracle a commit with nothing open succeeds, while SQLite reports an error for it, so it
    // is not sent.
    if (sqlite3_get_autocommit(m_db)) return 0;
    const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? 0 : Failed(sqlite3_extended_errcode(m_db), error);
}

int Session::Rollback(OraError& error) {
    error.Clear();
    if (Check(error)) return error.code;
    if (sqlite3_get_autocommit(m_db)) return 0;
    const int rc = sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? 0 : Failed(sqlite3_extended_errcode(m_db), error);
}

// ---- statements

Statement::Statement(Session* session) : m_session(session) {}

Statement::~Statement() {
    Finalize();
}

void Statement::Finalize() {
    if (m_stmt) sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

void Statement::SetText(std::string_view text) {
    SetTranslation(Translate(text));
}

// Brings the statement back to its starting state. The compiled statement belongs to the old text
// and must go, and m_values and m_bound are sized anew because they run parallel to m_tr.binds.
void Statement::SetTranslation(Translation translation) {
    Finalize();
    m_tr = std::move(translation);
    m_values.assign(m_tr.binds.size(), Value());
    m_bound.assign(m_tr.binds.size(), false);
    m_columns.clear();
    m_rowCount = 0;
    m_executed = m_described = m_rowWaiting = m_done = false;
}

int Statement::Bind(std::string_view name, const Value& value, OraError& error) {
    error.Clear();
    if (!name.empty() && name[0] == ':') name.remove_prefix(1);
    const std::string wanted = Upper(name);
    for (size_t k = 0; k < m_tr.binds.size(); ++k) {
        // Names are compared in upper case and without the colon, so ":id" and "ID" fill the same
        // slot. A value stays bound over repeated calls of Execute until the text changes; an
        // unknown name gives 1036.
        if (m_tr.binds[k] == wanted) {
            m_values[k] = value;
            m_bound[k] = true;
            return 0;
        }
    }
    return error.Set(1036);
}

int Statement::Prepare(OraError& error) {
    // A compiled statement is kept for the next Execute, which then only binds again.
    if (m_stmt) return 0;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_session->m_db, m_tr.sql.c_str(), (int)m_tr.sql.size(),
                                      SQLITE_PREPARE_PERSISTENT, &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        Finalize();
        return m_session->Failed(rc, error);
    }
    // SQLite reports success but gives no statement when the text holds nothing except blanks or
    // comments.
    if (!m_stmt) return error.Set(900);
    return 0;
}

namespace {

int BindAll(sqlite3_stmt* st, const std::vector<Value>& values) {
    // SQLite refuses to bind to a statement that is in the middle of its rows, so a query executed
    // again before its end has to be reset first.
    sqlite3_reset(st);
    for (size_t k = 0; k < values.size(); ++k) {
        const Value& v = values[k];
        // SQLite counts parameters from 1, so m_tr.binds must list the names in the order of the
        // parameter numbers in the SQL.
        const int at = (int)k + 1;
        int rc = SQLITE_OK;
        switch (v.kind) {
        case Value::Null:
            rc = sqlite3_bind_null(st, at);
            break;
        case Value::Int:
            rc = sqlite3_bind_int64(st, at, v.i);
            break;
        case Value::Real:
            rc = sqlite3_bind_double(st, at, v.r);
            break;
        case Value::Text:
            // The empty text is NULL.
            rc = v.s.empty() ? sqlite3_bind_null(st, at)
                             : sqlite3_bind_text(st, at, v.s.data(), (int)v.s.size(),
                                                 SQLITE_TRANSIENT);
            break;
        case Value::Bytes:
            rc = v.s.empty() ? sqlite3_bind_null(st, at)
                             : sqlite3_bind_blob(st, at, v.s.data(), (int)v.s.size(),
                                                 SQLITE_TRANSIENT);
            break;
        case Value::Date: {
            const std::string d = DateStore(v);
            rc = sqlite3_bind_text(st, at, d.data(), (int)d.size(), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

} // namespace

int Statement::Execute(bool describeOnly, OraError& error) {
    error.Clear();
    if (m_session->Check(error)) return error.code;
    m_session->m_steps = 0;
    // Cleared before anything can fail, so a Fetch after a failed Execute gets error 1002 instead
    // of rows from the run before.
    m_executed = false;
    m_rowWaiting = m_done = false;
    m_rowCount = 0;
    // SetText reports nothing; an error found while translating waits until here.
    if (m_tr.error) return error.Set(m_tr.error, m_tr.detail);

    // These kinds return without compiling m_stmt: they act on the session, or in the case of
    // EXPLAIN build their own statements.
    switch (m_tr.kind) {
    case Kind::Commit:
        return m_session->Commit(error);
    case Kind::Rollback:
        return m_session->Rollback(error);
    case Kind::AlterSession:
        if (!m_tr.numericCharacters.empty()) {
            m_session->m_decimal = m_tr.numericCharacters[0];
            m_session->m_group = m_tr.numericCharacters[1];
        }
        m_executed = true;
        return 0;
    case Kind::ExplainPlan:
        return RunExplain(error);
    default:
        break;
    }
    // A describe may come before the values are known, so it skips this test.
    for (size_t k = 0; k < m_bound.size(); ++k)
        if (!m_bound[k] && !describeOnly) return error.Set(1008);

    if (m_tr.kind == Kind::Ddl) {
        if (m_session->EndForDdl(error)) return error.code;
        if (!m_tr.before.empty() &&
            sqlite3_exec(m_session->m_db, m_tr.before.c_str(), nullptr, nullptr, nullptr) !=
                SQLITE_OK)
            return m_session->Failed(sqlite3_extended_errcode(m_session->m_db), error);
    }
    // Compiled after m_tr.before has run, because SQLite resolves names against the schema as it
    // is at that moment.
    if (Prepare(error)) return error.code;
    if (describeOnly) {
        if (m_tr.kind == Kind::Query) Describe(false);
        return 0;
    }
    int rc = BindAll(m_stmt, m_values);
    if (rc != SQLITE_OK) return m_session->Failed(rc, error);

    if (m_tr.kind == Kind::Query) {
        // Positioned before the first row, which is read here so that columns
        // without a declared type take the type of their value.
        rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            m_rowWaiting = true;
        } else if (rc == SQLITE_DONE) {
            m_done = true;
        } else {
            // The error is taken before the reset, which is a call on the same connection and
            // could change it.
            const int code = m_session->Failed(sqlite3_extended_errcode(m_session->m_db), error);
            sqlite3_reset(m_stmt);
            return code;
        }
        Describe(m_rowWaiting);
        m_executed = true;
        return 0;
    }
    return RunChange(error);
}

int Statement::RunChange(OraError& error) {
    sqlite3* db = m_session->m_db;
    // DML runs inside a transaction, so its changes wait for Commit or Rollback. DDL stays in
    // autocommit, after EndForDdl.
    if (m_tr.kind == Kind::Dml && m_session->Begin(error)) return error.code;
    int rc;
    // Steps to the end because the work is complete only at SQLITE_DONE; rows that come up on the
    // way are dropped.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const int code = m_session->Failed(sqlite3_extended_errcode(db), error);
        sqlite3_reset(m_stmt);
        return code;
    }
    // SQLite keeps the count of the last INSERT, UPDATE or DELETE, so after DDL it would be an old
    // number; 0 is reported instead.
    m_rowCount = m_tr.kind == Kind::Dml ? sqlite3_changes64(db) : 0;
    sqlite3_reset(m_stmt);
    m_executed = true;
    return 0;
}

void Statement::Describe(bool peeked) {
    // A description made without a row is repeated once a row is there, since only then can
    // expression columns get a type. A later run that finds no row keeps the earlier description.
    if (m_described && !peeked) return;
    m_columns.clear();
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i) {
        ColumnInfo c;
        const char* name = sqlite3_column_name(m_stmt, i);
        c.name = Upper(name ? name : "");
        // Null for a column that is not taken directly from a table column, such as sal * 12 or
        // count(*).
        const char* decl = sqlite3_column_decltype(m_stmt, i);
        if (decl) {
            const OraType t = OraTypeOf(decl);
            c.type = t.code;
            c.size = t.length;
            // Here "none" is 0, not the -1 of OraType: a plain NUMBER is described with precision
            // 0 and scale 0.
            c.precision = t.precision < 0 ? 0 : t.precision;
            c.scale = t.scale < 0 ? 0 : t.scale;
        } else {
            // An expression: the type of its first value.
            const int type = peeked ? sqlite3_column_type(m_stmt, i) : SQLITE_NULL;
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                c.type = TYPE_NUMBER;
                c.size = 22;
            } else if (type == SQLITE_BLOB) {
                c.type = TYPE_RAW;
                c.size = 2000;
            } else {
                c.type = TYPE_VARCHAR2;
                c.size = 4000;
            }
        }
        m_columns.push_back(std::move(c));
    }
    m_described = true;
}

int Statement::Fetch(int maxRows, RowSink& sink, int& got, OraError& error) {
    error.Clear();
    got = 0;
    ++g_fetches;
    if (m_session->Check(error)) return error.code;
    if (!IsQuery() || !m_executed) return error.Set(1002);
    m_session->m_steps = 0;
    const int n = (int)m_columns.size();
    std::vector<Cell> cells((size_t)n);
    while (got < maxRows) {
        // Execute has already read the first row, so that one is delivered before the statement is
        // stepped again.
        if (!m_rowWaiting) {
            if (m_done) break;
            const int rc = sqlite3_step(m_stmt);
            if (rc == SQLITE_DONE) {
                m_done = true;
                break;
            }
            if (rc != SQLITE_ROW) {
                // Marked as finished after a failure too, because another step would start the
                // query again from its first row.
                m_done = true;
                return m_session->Failed(sqlite3_extended_errcode(m_session->m_db), error);
            }
            m_rowWaiting = true;
        }
        for (int i = 0; i < n; ++i) {
            Cell& c = cells[(size_t)i];
            c = Cell();
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_INTEGER:
                c.kind = Cell::Int;
                c.i = sqlite3_column_int64(m_stmt, i);
                break;
            case SQLITE_FLOAT:
                c.kind = Cell::Real;
                c.r = sqlite3_column_double(m_stmt, i);
                break;
            case SQLITE_TEXT: {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
                const int len = sqlite3_column_bytes(m_stmt, i);
                // The empty text is NULL.
                if (t && len > 0) {
                    c.kind = Cell::Text;
                    // A view into SQLite's memory, valid until the next step or reset. The sink
                    // must copy what it wants to keep before Row returns.
                    c.bytes = std::string_view(t, (size_t)len);
                }
                break;
            }
            case SQLITE_BLOB: {
                const auto* b = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
                const int len = sqlite3_column_bytes(m_stmt, i);
                if (b && len > 0) {
                    c.kind = Cell::Bytes;
                    c.bytes = std::string_view(b, (size_t)len);
                }
                break;
            }
            default:
                break;
            }
        }
        // The row number starts at 0 in each Fetch, while m_rowCount goes on counting over the
        // whole query.
        sink.Row(got, cells.data(), n);
        m_rowWaiting = false;
        ++got;
        ++m_rowCount;
    }
    // The end is noticed only by stepping past the last row. With 4 rows and maxRows 2 the calls
    // return 0, 0 and then 100 with got at 0; with 5 rows the third call delivers one row and
    // returns 100 at once.
    if (m_done && !m_rowWaiting) {
        sqlite3_reset(m_stmt);
        return 100;
    }
    return 0;
}

namespace {

// id and parent are positions in RunExplain's list of rows, not the numbers SQLite gives its
// steps.
struct PlanRow {
    int64_t id = 0, parent = 0;
    std::string operation, options, object, type, remarks;
};

// Oracle's words for a step of SQLite's plan.
PlanRow PlanStep(const std::string& detail) {
    PlanRow p;
    p.remarks = detail;
    const auto word = [](const std::string& s, size_t from) {
        const size_t end = s.find(' ', from);
        return s.substr(from, end == std::string::npos ? std::string::npos : end - from);
    };
    const auto after = [&](const char* marker) {
        const size_t at = detail.find(marker);
        return at == std::string::npos ? std::string() : word(detail, at + std::strlen(marker));
    };
    const auto starts = [&](const char* head) {
        return detail.compare(0, std::strlen(head), head) == 0;
    };
    // From "SEARCH emp USING INDEX emp_ix (deptno=?)" this takes "emp_ix". An automatic index has
    // no name and is followed by its terms in parentheses, so that word is dropped and the table's
    // name is used further down.
    std::string index = after(" INDEX ");
    if (index.size() && index[0] == '(') index.clear();
    // Tested before the general "SCAN ", which is a prefix of it.
    if (starts("SCAN CONSTANT ROW")) {
        p.operation = "FAST DUAL";
    } else if (starts("SCAN ")) {
        const std::string table = word(detail, 5);
        if (!index.empty()) {
            p.operation = "INDEX";
            // A covering index holds the columns the query needs, so the table is not read: "SCAN
            // emp USING COVERING INDEX emp_ix" becomes INDEX, FAST FULL SCAN on EMP_IX.
            p.options = detail.find("COVERING") != std::string::npos ? "FAST FULL SCAN" : "FULL SCAN";
            p.object = index;
            p.type = "INDEX";
        } else {
            p.operation = "TABLE ACCESS";
            p.options = "FULL";
            p.object = table;
            p.type = "TABLE";
        }
    } else if (starts("SEARCH ")) {
        const std::string table = word(detail, 7);
        // The integer key is the rowid itself, with no index of its own, so the step is shown as
        // access to the table.
        if (detail.find("INTEGER PRIMARY KEY") != std::string::npos) {
            p.operation = "TABLE ACCESS";
            p.options = "BY INDEX ROWID";
            p.object = table;
            p.type = "TABLE";
        } else {
            p.operation = "INDEX";
            p.options = "RANGE SCAN";
            p.object = index.empty() ? table : index;
            p.type = "INDEX";
        }
    } else if (starts("USE TEMP B-TREE")) {
        p.operation = "SORT";
        if (detail.find("GROUP BY") != std::string::npos)
            p.options = "GROUP BY";
        else if (detail.find("DISTINCT") != std::string::npos)
            p.options = "UNIQUE";
        else
            p.options = "ORDER BY";
    } else {
        // A step without a counterpart keeps SQLite's own words, cut to the 30 characters declared
        // for OPERATION. The full text is in remarks.
        p.operation = detail.substr(0, 30);
    }
    for (std::string* s : {&p.operation, &p.options, &p.object, &p.type}) *s = Upper(*s);
    return p;
}

} // namespace

int Statement::RunExplain(OraError& error) {
    sqlite3* db = m_session->m_db;
    // SQLite describes the plan without running the statement, so its bind variables need no
    // values.
    const std::string sql = "EXPLAIN QUERY PLAN " + m_tr.sql;
    sqlite3_stmt* eqp = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), (int)sql.size(), &eqp, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(eqp);
        return m_session->Failed(rc, error);
    }
    std::vector<PlanRow> rows;
    PlanRow top;
    top.operation = m_tr.detail + " STATEMENT";
    rows.push_back(top);
    // SQLite's ids have gaps, so they are mapped to consecutive ones for PARENT_ID to refer to.
    // Looking up only steps already read also means that a parent's position is lower than its
    // child's.
    std::vector<std::pair<int64_t, int64_t>> ids; // SQLite's id, ours
    while ((rc = sqlite3_step(eqp)) == SQLITE_ROW) {
        const char* d = reinterpret_cast<const char*>(sqlite3_column_text(eqp, 3));
        PlanRow p = PlanStep(d ? d : "");
        p.id = (int64_t)rows.size();
        const int64_t parent = sqlite3_column_int64(eqp, 1);
        // A step at the outermost level, or with a parent not in the list, hangs below row 0, the
        // statement itself.
        p.parent = 0;
        for (const auto& m : ids)
            if (m.first == parent) p.parent = m.second;
        ids.push_back({sqlite3_column_int64(eqp, 0), p.id});
        rows.push_back(std::move(p));
    }
    sqlite3_finalize(eqp);
    if (rc != SQLITE_DONE) return m_session->Failed(sqlite3_extended_errcode(db), error);

    // The plan rows are part of the session's transaction, like any DML: Rollback removes them.
    if (m_session->Begin(error)) return error.code;
    sqlite3_stmt* ins = nullptr;
    rc = sqlite3_prepare_v2(db,
                            "INSERT INTO temp.plan_table (STATEMENT_ID, TIMESTAMP, REMARKS,"
                            " OPERATION, OPTIONS, OBJECT_NAME, OBJECT_TYPE, ID, PARENT_ID, DEPTH,"
                            " POSITION) VALUES (?1, sysdate(), ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                            -1, &ins, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(ins);
        return m_session->Failed(rc, error);
    }
    std::vector<int> depth(rows.size(), 0), position(rows.size(), 0);
    for (size_t k = 1; k < rows.size(); ++k) {
        // The parent's depth is already known because parents come first. If rows 1 and 2 lie
        // below 0 and row 3 below 2, the depths are 1, 1, 2 and the positions 1, 2, 1.
        depth[k] = depth[(size_t)rows[k].parent] + 1;
        int siblings = 0;
        for (size_t j = 1; j < k; ++j)
            if (rows[j].parent == rows[k].parent) ++siblings;
        position[k] = siblings + 1;
    }
    const auto text = [&](int at, const std::string& s) {
        if (s.empty())
            sqlite3_bind_null(ins, at);
        else
            sqlite3_bind_text(ins, at, s.data(), (int)s.size(), SQLITE_TRANSIENT);
    };
    for (size_t k = 0; k < rows.size() && rc == SQLITE_OK; ++k) {
        const PlanRow& p = rows[k];
        // The insert is compiled once and run for each row; it must be reset before the new values
        // can be bound.
        sqlite3_reset(ins);
        text(1, m_tr.statementId);
        text(2, k ? p.remarks : std::string());
        text(3, p.operation);
        text(4, p.options);
        text(5, p.object);
        text(6, p.type);
        sqlite3_bind_int64(ins, 7, p.id);
        // Row 0 is the root and has a NULL parent, which lets a CONNECT BY style walk over ID and
        // PARENT_ID find its start.
        if (k)
            sqlite3_bind_int64(ins, 8, p.parent);
        else
            sqlite3_bind_null(ins, 8);
        sqlite3_bind_int(ins, 9, depth[k]);
        sqlite3_bind_int(ins, 10, position[k]);
        rc = sqlite3_step(ins) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
    }
    sqlite3_finalize(ins);
    if (rc != SQLITE_OK) return m_session->Failed(rc, error);
    m_rowCount = 0;
    m_executed = true;
    return 0;
}

} // namespace xeport::sqlora
