// The Oracle dictionary over SQLite. Built twice: into the engine, against the
// SQLite library, and as the loadable extension xe_oradict (XE_ORADICT_LOADABLE),
// against the API table of whatever SQLite loads it.
#ifdef XE_ORADICT_LOADABLE
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1
#else
#include <sqlite3.h>
#endif

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "port/sqlora/oradict.h"

namespace xeport::sqlora {

namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because toupper is undefined for a negative char, which
    // a byte above 127 can be.
    for (char& c : out) c = (char)std::toupper((unsigned char)c);
    return out;
}

bool Has(const std::string& s, const char* word) {
    return s.find(word) != std::string::npos;
}

bool StartsWith(const std::string& s, const char* word) {
    return s.compare(0, std::strlen(word), word) == 0;
}

// The numbers inside the first "( … )": n, or n and s.
void Arguments(std::string_view decl, int& first, int& second) {
    // -1 means "not given". Callers can tell VARCHAR2 from VARCHAR2(0), and NUMBER(10), which
    // leaves second at -1, from NUMBER(10,0), which sets it to 0.
    first = second = -1;
    const size_t open = decl.find('(');
    if (open == std::string_view::npos) return;
    const char* p = decl.data() + open + 1;
    const char* end = decl.data() + decl.size();
    // Reads one number at p and then moves on to the next comma or closing parenthesis, so
    // trailing words are passed over: "(20 CHAR)" gives 20. Without a digit, out keeps its -1.
    auto number = [&](int& out) {
        while (p < end && *p == ' ') ++p;
        long v = 0;
        bool any = false;
        // The bound on v keeps the product far from overflow however long the digit string is.
        // Reading stops once v has six digits, and the skip below drops the rest.
        while (p < end && *p >= '0' && *p <= '9' && v < 100000) {
            v = v * 10 + (*p - '0');
            ++p;
            any = true;
        }
        if (any) out = (int)v;
        while (p < end && *p != ',' && *p != ')') ++p;
    };
    number(first);
    if (p < end && *p == ',') {
        ++p;
        number(second);
    }
}

} // namespace

// Maps a declared type to what the dictionary and a describe report. The tests run from special to
// general and the first hit wins, so their order is part of the result. NUMBER(10,2) falls through
// to the last branch and gives precision 10 and scale 2; NUMBER(10) gives scale 0; plain NUMBER
// leaves both at -1.
OraType OraTypeOf(std::string_view declared) {
    OraType t;
    const std::string d = Upper(declared);
    int n, s;
    Arguments(d, n, s);
    // The tests look at the part before the parenthesis, so words inside it cannot select a type.
    // Without a parenthesis find returns npos and substr takes the whole text.
    const std::string base = d.substr(0, d.find('('));
    // A column without a declared type, such as an expression in a view, is shown as the widest
    // VARCHAR2.
    if (base.find_first_not_of(' ') == std::string::npos) {
        t = {"VARCHAR2", 1, 4000, -1, -1};
    } else if (Has(base, "CLOB")) {
        t = {"CLOB", 112, 4000, -1, -1};
    } else if (Has(base, "BLOB")) {
        // LONG RAW has to be recognised before LONG, which would otherwise take it by its first
        // word.
        t = {"BLOB", 113, 4000, -1, -1};
    } else if (Has(base, "LONG") && Has(base, "RAW")) {
        t = {"LONG RAW", 24, 0, -1, -1};
    } else if (StartsWith(base, "LONG")) {
        t = {"LONG", 8, 0, -1, -1};
    } else if (StartsWith(base, "RAW")) {
        t = {"RAW", 23, n > 0 ? n : 2000, -1, -1};
    } else if (StartsWith(base, "DATE")) {
        t = {"DATE", 12, 7, -1, -1};
    } else if (StartsWith(base, "TIMESTAMP")) {
        // The name carries a fixed (6) and the scale is 6 whatever the declaration says, so
        // TIMESTAMP(3) is shown as TIMESTAMP(6).
        t = {"TIMESTAMP(6)", 180, 11, -1, 6};
    } else if (Has(base, "CHAR") && !Has(base, "VAR") && !Has(base, "VARYING")) {
        // The fixed-length type, with Oracle's default length of 1. Names containing VAR go to the
        // next branch: NCHAR(5) is CHAR of 5, while NVARCHAR2(5) and CHARACTER VARYING(5) become
        // VARCHAR2 of 5.
        t = {"CHAR", 96, n > 0 ? n : 1, -1, -1};
    } else if (Has(base, "CHAR") || Has(base, "TEXT") || Has(base, "STRING")) {
        t = {"VARCHAR2", 1, n > 0 ? n : 4000, -1, -1};
    } else if (Has(base, "FLOA") || Has(base, "REAL") || Has(base, "DOUB")) {
        // Tested before INT because FLOATING POINT contains those letters too. The precision of
        // 126 is FLOAT's default in Oracle and counts binary digits.
        t = {"FLOAT", 2, 22, 126, -1};
    } else if (Has(base, "INT")) {
        t = {"NUMBER", 2, 22, -1, 0};
    } else {
        // NUMBER, NUMERIC, DECIMAL and the names SQLite gives numeric affinity.
        t = {"NUMBER", 2, 22, n > 0 ? n : -1, n > 0 ? (s >= 0 ? s : 0) : -1};
    }
    return t;
}

namespace {

// ---- functions

// A value Oracle would see as NULL: NULL itself or the empty text.
bool IsNull(sqlite3_value* v) {
    // The type is read before anything else, since asking SQLite for the bytes of a number would
    // convert it to text. An empty BLOB does not count as NULL here.
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return true;
    return type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0;
}

// Gives the value as a double and returns false when there is no number to compare with. Text may
// end in blanks, so '12 ' is 12, but '12x' is refused because strtod stops before the end. A BLOB
// or NULL is refused as well.
bool NumberOf(sqlite3_value* v, double& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        if (!t || !*t) return false;
        char* end = nullptr;
        out = std::strtod(t, &end);
        while (end && *end == ' ') ++end;
        return end && *end == 0;
    }
    default:
        return false;
    }
}

// Equality as decode compares: two NULLs are equal; a number and a text compare as
// numbers when the text is one.
bool Same(sqlite3_value* a, sqlite3_value* b) {
    const bool na = IsNull(a), nb = IsNull(b);
    // Once either side is NULL the answer is settled here, so the comparisons below work on two
    // real values.
    if (na || nb) return na && nb;
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    // Two integers are compared as 64-bit values. Through a double, 9007199254740993 and
    // 9007199254740992 would look equal.
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    // With a number on one side the other must convert too, so 1 equals '1.0', while 1 and 'abc'
    // differ without raising an error.
    if (ta == SQLITE_INTEGER || ta == SQLITE_FLOAT || tb == SQLITE_INTEGER || tb == SQLITE_FLOAT) {
        double x, y;
        return NumberOf(a, x) && NumberOf(b, y) && x == y;
    }
    // Two texts or BLOBs are equal only byte for byte: case and trailing blanks count, so 'a' and
    // 'a ' differ.
    const int la = sqlite3_value_bytes(a), lb = sqlite3_value_bytes(b);
    if (la != lb) return false;
    const void* pa = ta == SQLITE_BLOB ? sqlite3_value_blob(a) : sqlite3_value_text(a);
    const void* pb = tb == SQLITE_BLOB ? sqlite3_value_blob(b) : sqlite3_value_text(b);
    return la == 0 || (pa && pb && std::memcmp(pa, pb, (size_t)la) == 0);
}

// decode(expr, search, result [, search, result]... [, default])
void Decode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The function is registered for any number of arguments, so SQLite does not check the count
    // and it has to be done here.
    if (argc < 3) {
        sqlite3_result_error(ctx, "decode: wrong number of arguments", -1);
        return;
    }
    int k = 1;
    // k stands on a search value and k + 1 on its result. For decode(2, 1,'a', 2,'b', 'z') argc is
    // 6: k = 1 does not match, k = 3 does, and argv[4], 'b', is returned.
    for (; k + 1 < argc; k += 2) {
        if (Same(argv[0], argv[k])) {
            sqlite3_result_value(ctx, argv[k + 1]);
            return;
        }
    }
    // An argument left over after the pairs is the default. With four arguments the loop ends at k
    // = 3, which is below 4, so argv[3] is returned; with three, k equals argc and the result is
    // NULL.
    if (k < argc)
        sqlite3_result_value(ctx, argv[k]);
    else
        sqlite3_result_null(ctx);
}

void Nvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The chosen argument is passed on as it is, so its type survives: nvl('', 5) returns the
    // integer 5, not a text.
    sqlite3_result_value(ctx, IsNull(argv[0]) ? argv[1] : argv[0]);
}

// The local date and time as the engine stores dates.
void Sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    // text is a local buffer, so SQLite is told with SQLITE_TRANSIENT to take its own copy before
    // the function returns.
    sqlite3_result_text(ctx, text, -1, SQLITE_TRANSIENT);
}

// The owner of the dictionary's objects: the main file's name, upper case.
void Owner(sqlite3_context* ctx, int, sqlite3_value**) {
    const char* file = sqlite3_db_filename(sqlite3_context_db_handle(ctx), "main");
    // A database in memory or a temporary one has no file name; its objects belong to MAIN.
    std::string name = file && *file ? file : "MAIN";
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    // Only the last extension goes, and a leading dot is kept as part of the name:
    // /data/sales.v2.db gives SALES.V2, and .db gives .DB.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    sqlite3_result_text(ctx, Upper(name).c_str(), -1, SQLITE_TRANSIENT);
}

std::string_view Declared(sqlite3_value* v) {
    // The text is fetched before its length, because sqlite3_value_bytes counts the bytes of the
    // representation the earlier call produced. The view points into SQLite's value, so use it
    // before the calling function returns.
    const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return t ? std::string_view(t, (size_t)sqlite3_value_bytes(v)) : std::string_view();
}

void TypeName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_text(ctx, OraTypeOf(Declared(argv[0])).name.c_str(), -1, SQLITE_TRANSIENT);
}

void TypeLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int(ctx, OraTypeOf(Declared(argv[0])).length);
}

void TypePrecision(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int p = OraTypeOf(Declared(argv[0])).precision;
    // The -1 of OraType becomes NULL in the view, so a plain NUMBER column shows an empty
    // DATA_PRECISION rather than a negative one.
    if (p < 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, p);
}

void TypeScale(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int s = OraTypeOf(Declared(argv[0])).scale;
    if (s < 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, s);
}

// One row per SQL function. An args of -1 accepts any number of arguments, and deterministic
// promises SQLite that equal arguments give equal results, so it may evaluate a call once and
// reuse the value.
struct Function {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

// sysdate must stay marked as not deterministic, because its result changes with the clock.
// xe_ora_owner can be deterministic since a connection's main file does not change while it is
// open.
const Function kFunctions[] = {
    {"decode", -1, Decode, true},
    {"nvl", 2, Nvl, true},
    {"sysdate", 0, Sysdate, false},
    {"xe_ora_owner", 0, Owner, true},
    {"xe_ora_type", 1, TypeName, true},
    {"xe_ora_length", 1, TypeLength, true},
    {"xe_ora_precision", 1, TypePrecision, true},
    {"xe_ora_scale", 1, TypeScale, true},
};

// ---- the views. Objects of the main schema only; SQLite's own tables, the
// engine's private ones and the plan table are no user objects.
const char kViews[] =
    "CREATE TEMP VIEW IF NOT EXISTS xe_ora_objects AS"
    " SELECT name AS sname, upper(name) AS uname, type AS stype FROM main.sqlite_master"
    " WHERE type IN ('table','view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
    " AND name NOT LIKE 'xe\\_ora\\_%' ESCAPE '\\' AND lower(name) <> 'plan_table';"
    // Indexes under Oracle's names: the table's own by their name, those of its key
    // and unique constraints as system names, and the key of a rowid table, which
    // has no index in SQLite, as one more.
    "CREATE TEMP VIEW IF NOT EXISTS xe_ora_index AS"
    " SELECT o.sname AS tbl, o.uname AS table_name, il.name AS sname,"
    " CASE WHEN il.origin = 'c' THEN upper(il.name)"
    " ELSE 'SYS_' || upper(substr(il.name, 8)) END AS index_name,"
    " il.\"unique\" AS uniq, il.origin AS origin"
    " FROM temp.xe_ora_objects o, pragma_index_list(o.sname, 'main') il WHERE o.stype = 'table'"
    " UNION ALL"
    " SELECT o.sname, o.uname, NULL, 'SYS_PK_' || o.uname, 1, 'pk'"
    " FROM temp.xe_ora_objects o WHERE o.stype = 'table'"
    " AND EXISTS (SELECT 1 FROM pragma_table_info(o.sname, 'main') p WHERE p.pk > 0)"
    " AND NOT EXISTS (SELECT 1 FROM pragma_index_list(o.sname, 'main') l"
    " WHERE l.origin = 'pk');"
    "CREATE TEMP VIEW IF NOT EXISTS cat AS"
    " SELECT uname AS TABLE_NAME, CASE stype WHEN 'table' THEN 'TABLE' ELSE 'VIEW' END"
    " AS TABLE_TYPE FROM temp.xe_ora_objects;"
    "CREATE TEMP VIEW IF NOT EXISTS dual AS SELECT 'X' AS DUMMY;"
    "CREATE TEMP VIEW IF NOT EXISTS user_tables AS"
    " SELECT uname AS TABLE_NAME FROM temp.xe_ora_objects WHERE stype = 'table';"
    "CREATE TEMP VIEW IF NOT EXISTS all_tables AS"
    " SELECT xe_ora_owner() AS OWNER, TABLE_NAME FROM temp.user_tables;"
    "CREATE TEMP VIEW IF NOT EXISTS user_tab_columns AS"
    " SELECT o.uname AS TABLE_NAME, upper(p.name) AS COLUMN_NAME,"
    " xe_ora_type(p.type) AS DATA_TYPE, xe_ora_length(p.type) AS DATA_LENGTH,"
    " xe_ora_precision(p.type) AS DATA_PRECISION, xe_ora_scale(p.type) AS DATA_SCALE,"
    " CASE WHEN p.\"notnull\" OR p.pk > 0 THEN 'N' ELSE 'Y' END AS NULLABLE,"
    " p.cid + 1 AS COLUMN_ID, p.dflt_value AS DATA_DEFAULT"
    " FROM temp.xe_ora_objects o, pragma_table_info(o.sname, 'main') p;"
    "CREATE TEMP VIEW IF NOT EXISTS all_tab_columns AS"
    " SELECT xe_ora_owner() AS OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH,"
    " DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID, DATA_DEFAULT"
    " FROM temp.user_tab_columns;"
    "CREATE TEMP VIEW IF NOT EXISTS user_indexes AS"
    " SELECT index_name AS INDEX_NAME, 'NORMAL' AS INDEX_TYPE, table_name AS TABLE_NAME,"
    " 'TABLE' AS TABLE_TYPE, CASE WHEN uniq THEN 'UNIQUE' ELSE 'NONUNIQUE' END AS UNIQUENESS"
    " FROM temp.xe_ora_index;"
    "CREATE TEMP VIEW IF NOT EXISTS all_indexes AS"
    " SELECT xe_ora_owner() AS OWNER, INDEX_NAME, INDEX_TYPE, xe_ora_owner() AS TABLE_OWNER,"
    " TABLE_NAME, TABLE_TYPE, UNIQUENESS FROM temp.user_indexes;"
    // An index on an expression names its column as Oracle names the hidden column
    // it makes (SYS_NC00001$).
    "CREATE TEMP VIEW IF NOT EXISTS user_ind_columns AS"
    " SELECT i.index_name AS INDEX_NAME, i.table_name AS TABLE_NAME,"
    " coalesce(upper(x.name), printf('SYS_NC%05d$', x.seqno + 1)) AS COLUMN_NAME,"
    " x.seqno + 1 AS COLUMN_POSITION,"
    " CASE WHEN x.\"desc\" THEN 'DESC' ELSE 'ASC' END AS DESCEND"
    " FROM temp.xe_ora_index i, pragma_index_xinfo(i.sname, 'main') x"
    " WHERE i.sname IS NOT NULL AND x.\"key\" = 1"
    " UNION ALL"
    " SELECT i.index_name, i.table_name, upper(p.name), p.pk, 'ASC'"
    " FROM temp.xe_ora_index i, pragma_table_info(i.tbl, 'main') p"
    " WHERE i.sname IS NULL AND p.pk > 0;"
    "CREATE TEMP VIEW IF NOT EXISTS all_ind_columns AS"
    " SELECT xe_ora_owner() AS INDEX_OWNER, INDEX_NAME, xe_ora_owner() AS TABLE_OWNER,"
    " TABLE_NAME, COLUMN_NAME, COLUMN_POSITION, DESCEND FROM temp.user_ind_columns;"
    "CREATE TEMP VIEW IF NOT EXISTS user_constraints AS"
    " SELECT index_name AS CONSTRAINT_NAME,"
    " CASE WHEN origin = 'pk' THEN 'P' ELSE 'U' END AS CONSTRAINT_TYPE,"
    " table_name AS TABLE_NAME, NULL AS R_CONSTRAINT_NAME, index_name AS INDEX_NAME,"
    " 'ENABLED' AS STATUS, 'GENERATED NAME' AS GENERATED"
    " FROM temp.xe_ora_index WHERE origin IN ('pk', 'u')"
    " UNION ALL"
    " SELECT 'SYS_FK_' || o.uname || '_' || f.id, 'R', o.uname,"
    " (SELECT r.index_name FROM temp.xe_ora_index r"
    " WHERE r.table_name = upper(f.\"table\") AND r.origin = 'pk'),"
    " NULL, 'ENABLED', 'GENERATED NAME'"
    " FROM temp.xe_ora_objects o, pragma_foreign_key_list(o.sname, 'main') f"
    " WHERE o.stype = 'table' AND f.seq = 0;"
    "CREATE TEMP VIEW IF NOT EXISTS user_cons_columns AS"
    " SELECT c.INDEX_NAME AS CONSTRAINT_NAME, c.TABLE_NAME AS TABLE_NAME,"
    " c.COLUMN_NAME AS COLUMN_NAME, c.COLUMN_POSITION AS POSITION"
    " FROM temp.user_ind_columns c JOIN temp.xe_ora_index i"
    " ON i.index_name = c.INDEX_NAME AND i.table_name = c.TABLE_NAME"
    " WHERE i.origin IN ('pk', 'u')"
    " UNION ALL"
    " SELECT 'SYS_FK_' || o.uname || '_' || f.id, o.uname, upper(f.\"from\"), f.seq + 1"
    " FROM temp.xe_ora_objects o, pragma_foreign_key_list(o.sname, 'main') f"
    " WHERE o.stype = 'table';"
    "CREATE TEMP VIEW IF NOT EXISTS user_tab_comments AS"
    " SELECT TABLE_NAME, TABLE_TYPE, CAST(NULL AS TEXT) AS COMMENTS FROM temp.cat;"
    "CREATE TEMP VIEW IF NOT EXISTS all_tab_comments AS"
    " SELECT xe_ora_owner() AS OWNER, TABLE_NAME, TABLE_TYPE, COMMENTS"
    " FROM temp.user_tab_comments;"
    // The session's own plan table, as Oracle's is a temporary table: its rows are
    // the session's and go with it.
    "CREATE TEMP TABLE IF NOT EXISTS plan_table (STATEMENT_ID VARCHAR2(30), PLAN_ID NUMBER,"
    " TIMESTAMP DATE, REMARKS VARCHAR2(4000), OPERATION VARCHAR2(30), OPTIONS VARCHAR2(255),"
    " OBJECT_NODE VARCHAR2(128), OBJECT_OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30),"
    " OBJECT_ALIAS VARCHAR2(65), OBJECT_INSTANCE NUMBER(38), OBJECT_TYPE VARCHAR2(30),"
    " OPTIMIZER VARCHAR2(255), SEARCH_COLUMNS NUMBER, ID NUMBER(38), PARENT_ID NUMBER(38),"
    " DEPTH NUMBER(38), POSITION NUMBER(38), COST NUMBER(38), CARDINALITY NUMBER(38),"
    " BYTES NUMBER(38));";

} // namespace

// Stops at the first failure and returns its code; what was registered before stays in place. The
// message remains on the connection for the caller to read with sqlite3_errmsg. Running it twice
// does no harm: functions are replaced and the script says IF NOT EXISTS.
int InstallDictionary(sqlite3* db) {
    for (const Function& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc =
            sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr,
                                       nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    // TEMP objects live with the connection, so nothing is written to the main file. Constraint
    // indexes are renamed by cutting the seven characters of "sqlite_": sqlite_autoindex_T_1
    // appears as SYS_AUTOINDEX_T_1, while the rowid key of a table T appears as SYS_PK_T.
    return sqlite3_exec(db, kViews, nullptr, nullptr, nullptr);
}

} // namespace xeport::sqlora

#ifdef XE_ORADICT_LOADABLE
// The entry points SQLite looks for: the generic one and the one it derives from
// the file name xe_oradict.
extern "C" __attribute__((visibility("default"))) int
sqlite3_xeoradict_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    // Sets the API table through which the sqlite3_ calls of this build go, so it must come before
    // the first of them.
    SQLITE_EXTENSION_INIT2(api);
    const int rc = xeport::sqlora::InstallDictionary(db);
    // SQLite frees this message with sqlite3_free, so it has to be allocated by sqlite3_mprintf.
    if (rc != SQLITE_OK && error) *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
    return rc;
}

extern "C" __attribute__((visibility("default"))) int
sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    return sqlite3_xeoradict_init(db, error, api);
}
#endif
