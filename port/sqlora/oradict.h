// The Oracle dictionary over a SQLite connection: what the extension xe_oradict
// installs (functions decode, nvl, sysdate; the dictionary views; the session's
// plan_table) and how it reads a declared column type. Compiled into the engine and,
// on its own, into the loadable module xe_oradict.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace xeport::sqlora {

// A declared column type as the Oracle dictionary shows it.
struct OraType {
    std::string name;   // NUMBER, VARCHAR2, CHAR, DATE, CLOB, BLOB, RAW, LONG, LONG RAW, ...
    int code = 1;       // the type code a describe gives
    int length = 0;     // DATA_LENGTH
    int precision = -1; // DATA_PRECISION, -1: none
    int scale = -1;     // DATA_SCALE, -1: none
};
OraType OraTypeOf(std::string_view declared);

// Installs the functions, views and plan_table on the connection; a SQLite result
// code (SQLITE_OK).
int InstallDictionary(sqlite3* db);

} // namespace xeport::sqlora
