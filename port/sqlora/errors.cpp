// The engine's failures as Oracle numbers them and words them, and the reading of
// SQLite's failures into them.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <xeport/sqlora.h>

namespace xeport::sqlora {

namespace {

// Translates a SQLite result code and message into an Oracle error number plus a detail, and a
// number plus a detail into the text Oracle would show. MapSqliteError does the first step,
// OraMessage the second, and OraError::Set stores the outcome. The detail is the link between
// them: it fills the "%s" of a template in kTexts, so a number returned with an empty detail
// should have a template without that place. Numbers missing from the table still give a message.
struct Text {
    int code;
    const char* text; // "%s" takes the detail
};

// Looked up by a linear scan, and the rows are not strictly sorted (1007 stands before 1005), so a
// binary search would need them reordered first.
const Text kTexts[] = {
    {1, "unique constraint (%s) violated"},
    {54, "resource busy and acquire with NOWAIT specified or timeout expired"},
    {600, "internal error code, arguments: [%s]"},
    {900, "invalid SQL statement"},
    {903, "invalid table name"},
    {904, "%s: invalid identifier"},
    {905, "missing keyword"},
    {909, "invalid number of arguments"},
    {911, "invalid character"},
    {913, "too many values"},
    {918, "column ambiguously defined"},
    {921, "unexpected end of SQL command"},
    {922, "missing or invalid option"},
    {933, "SQL command not properly ended"},
    {942, "table or view does not exist"},
    {947, "not enough values"},
    {955, "name is already used by an existing object"},
    {988, "missing or invalid password(s)"},
    {1002, "fetch out of sequence"},
    {1007, "variable not in select list"},
    {1005, "null password given; logon denied"},
    {1008, "not all variables bound"},
    {1013, "user requested cancel of current operation"},
    {1017, "invalid username/password; logon denied"},
    {1031, "insufficient privileges"},
    {1036, "illegal variable name/number"},
    {1115, "IO error reading block from file (%s)"},
    {1400, "cannot insert NULL into (%s)"},
    {1405, "fetched column value is NULL"},
    {1406, "fetched column value was truncated"},
    {1418, "specified index does not exist"},
    {1578, "ORACLE data block corrupted (%s)"},
    {1653, "unable to extend table %s"},
    {1722, "invalid number"},
    {1740, "missing double quote in identifier"},
    {1741, "illegal zero-length identifier"},
    {1742, "comment not terminated properly"},
    {1745, "invalid host/bind variable name"},
    {1756, "quoted string not properly terminated"},
    {1858, "a non-numeric character was found where a numeric was expected"},
    {2290, "check constraint (%s) violated"},
    {2291, "integrity constraint (%s) violated - parent key not found"},
    {3113, "end-of-file on communication channel"},
    {3114, "not connected to ORACLE"},
    {3115, "unsupported network datatype or representation"},
    {4030, "out of process memory when trying to allocate %s bytes"},
    {12154, "TNS:could not resolve the connect identifier specified"},
    {12162, "TNS:net service name is incorrectly specified"},
    {16000, "database open for read-only access"},
    {24315, "illegal attribute type"},
    {24333, "zero iteration count"},
    {24334, "no descriptor for this position"},
    {24337, "statement handle not prepared"},
    {24338, "statement handle not executed"},
};

// Changes ASCII letters alone; other bytes, such as those of UTF-8 names, pass through unaltered.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    return out;
}

// What follows the marker in a SQLite message, upper case.
bool After(std::string_view message, std::string_view marker, std::string& detail) {
    // The detail is written just when the marker is found, so calls can be chained with "||" and a
    // failed one leaves the earlier value standing.
    const size_t at = message.find(marker);
    if (at == std::string_view::npos) return false;
    detail = Upper(message.substr(at + marker.size()));
    return true;
}

bool Contains(std::string_view message, std::string_view part) {
    return message.find(part) != std::string_view::npos;
}

} // namespace

std::string OraMessage(int code, std::string_view detail) {
    const char* text = nullptr;
    for (const Text& t : kTexts) {
        if (t.code == code) {
            text = t.text;
            break;
        }
    }
    // A five-digit code takes 11 characters here: 942 gives "ORA-00942: ".
    char head[16];
    std::snprintf(head, sizeof head, "ORA-%05d: ", code);
    std::string out(head);
    if (!text) return out + "Message " + std::to_string(code) + " not found";
    // The detail is spliced in by hand instead of being passed to a printf call, so it needs no
    // terminating zero and a percent sign in it stays plain text. Code 1 with detail "EMP.ID"
    // gives "ORA-00001: unique constraint (EMP.ID) violated".
    const char* place = std::strstr(text, "%s");
    if (!place) return out + text;
    out.append(text, (size_t)(place - text));
    out.append(detail.data(), detail.size());
    out += place + 2;
    return out;
}

int OraError::Set(int oraCode, std::string_view detail) {
    code = oraCode;
    // The new text is complete before the old one is replaced, so the detail may be a view into
    // the present message.
    message = OraMessage(oraCode, detail);
    return code;
}

int MapSqliteError(int sqliteCode, std::string_view message, std::string& detail) {
    // Cleared first so that branches without a detail return an empty one. For that reason the
    // message must not be a view into detail.
    detail.clear();
    // The low byte is the primary result code; extended codes add a reason above it.
    // SQLITE_CONSTRAINT_NOTNULL is 1299, and 1299 & 0xff is 19, SQLITE_CONSTRAINT. The inner
    // switch then needs the full code to tell the constraints apart.
    switch (sqliteCode & 0xff) {
    case SQLITE_CONSTRAINT:
        switch (sqliteCode) {
        case SQLITE_CONSTRAINT_NOTNULL:
            // "NOT NULL constraint failed: emp.name" leaves "EMP.NAME" as the detail.
            After(message, "failed: ", detail);
            return 1400;
        case SQLITE_CONSTRAINT_CHECK:
            After(message, "failed: ", detail);
            return 2290;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            detail = "FOREIGN KEY";
            return 2291;
        default:
            // Unique and primary key failures land here, along with a plain SQLITE_CONSTRAINT that
            // carries no extended reason.
            if (!After(message, "failed: ", detail)) detail = "CONSTRAINT";
            return 1;
        }
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return 54;
    case SQLITE_INTERRUPT:
        return 1013;
    case SQLITE_READONLY:
        return 16000;
    case SQLITE_NOMEM:
        detail = "unknown";
        return 4030;
    case SQLITE_FULL:
        detail = "(database full)";
        return 1653;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        detail = std::string(message);
        return 1578;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        detail = std::string(message);
        return 1115;
    case SQLITE_MISMATCH:
        return 1722;
    case SQLITE_RANGE:
        return 1036;
    case SQLITE_AUTH:
        // A table the session may not see does not exist for it.
        return Contains(message, "is prohibited") ? 942 : 1031;
    default:
        break;
    }
    // From here on the wording decides, because SQLite reports most faults in a statement's text
    // under the general SQLITE_ERROR.
    if (Contains(message, "no such table") || Contains(message, "no such view") ||
        Contains(message, "is prohibited"))
        return 942;
    if (After(message, "no such column: ", detail) || After(message, "no such function: ", detail)) {
        // The name was upper-cased by After and is quoted here: "no such column: foo" ends as
        // "FOO" in double quotes, followed by ": invalid identifier".
        detail = "\"" + detail + "\"";
        return 904;
    }
    if (Contains(message, "already exists")) return 955;
    if (Contains(message, "no such index")) return 1418;
    if (Contains(message, "wrong number of arguments")) return 909;
    if (Contains(message, "ambiguous column name")) return 918;
    if (Contains(message, "values were supplied")) {
        // "table t has N columns but M values were supplied"
        const size_t has = message.find(" has ");
        const size_t but = message.find(" but ");
        if (has != std::string_view::npos && but != std::string_view::npos) {
            // The 5 skips " has " or " but ", and strtol stops at the first non-digit. "table t
            // has 3 columns but 4 values were supplied" reads 3 and 4, hence 913. The copy into a
            // string supplies the terminating zero a view lacks.
            const long columns = std::strtol(std::string(message.substr(has + 5)).c_str(), nullptr, 10);
            const long values = std::strtol(std::string(message.substr(but + 5)).c_str(), nullptr, 10);
            return values > columns ? 913 : 947;
        }
        return 947;
    }
    if (Contains(message, " values for ")) {
        // "M values for N columns"
        const long values = std::strtol(std::string(message).c_str(), nullptr, 10);
        const size_t at = message.find(" values for ");
        const long columns =
            std::strtol(std::string(message.substr(at + 12)).c_str(), nullptr, 10);
        return values > columns ? 913 : 947;
    }
    if (Contains(message, "incomplete input")) return 921;
    if (Contains(message, "syntax error") || Contains(message, "unrecognized token")) return 933;
    if (Contains(message, "not authorized")) return 1031;
    if (Contains(message, "interrupted")) return 1013;
    // Nothing matched: SQLite's own words are kept, in their original case, as the argument of the
    // internal error.
    detail = std::string(message);
    return 600;
}

} // namespace xeport::sqlora
