// The statement hook: an Oracle statement read as the server reads it, written
// out for SQLite. Placeholders become numbered parameters (one per name, as Oracle
// binds a name at every place it stands); the few Oracle forms the adapters write
// that SQLite spells otherwise are rewritten; the dictionary texts that lean on
// Oracle's outer-join marker, its hierarchical queries or its NULL-ignoring "||"
// are replaced whole by their SQLite equivalents; anything else that only Oracle
// speaks is refused as Oracle refuses what it cannot parse.
#include <cstring>
#include <string>
#include <vector>

#include <xeport/sqlora.h>

namespace xeport::sqlora {

namespace {

// ---- whole texts

struct FixedText {
    // Compared with the incoming text byte for byte, so the blanks before the line ends are part
    // of the key and must not be tidied.
    const char* oracle;
    // Sent to SQLite as it stands, without the token rewriting. A parameter has to be spelled
    // "?1", because Translate looks for that to decide whether a name is bound.
    const char* sqlite;
};

// The table list, the column list and the index list as the Oracle adapter asks
// for them.
const FixedText kFixed[] = {
    {"select a.table_name, a.table_type, b.comments\n"
     "  from cat  a, user_tab_comments b \n"
     " where a.table_name = b.table_name(+) \n"
     "   and a.table_type = b.table_type(+) \n"
     "   and a.table_name not like 'BIN$%' \n"
     " order by table_name",
     "select a.table_name, a.table_type, b.comments\n"
     "  from cat a left outer join user_tab_comments b\n"
     "    on a.table_name = b.table_name and a.table_type = b.table_type\n"
     " where a.table_name not like 'BIN$%'\n"
     " order by a.table_name"},
    {"select column_name name, data_type type, \n"
     "       decode(data_type, 'NUMBER', data_precision, data_length)|| \n"
     "       decode(data_precision, NULL, NULL, decode(data_type, 'NUMBER', ','||data_scale)) len, \n"
     "       decode(nullable, 'N', nullable) NULLABLE \n"
     "  from user_tab_columns \n"
     " where table_name = upper(:tblname) \n"
     "order by column_id",
     "select column_name name, data_type type,\n"
     "       decode(data_type, 'NUMBER', data_precision, data_length) ||\n"
     "       coalesce(decode(data_precision, NULL, NULL,\n"
     "                       decode(data_type, 'NUMBER', ',' || data_scale)), '') len,\n"
     "       decode(nullable, 'N', nullable) NULLABLE\n"
     "  from user_tab_columns\n"
     " where table_name = upper(?1)\n"
     " order by column_id"},
    {"select decode(pos,1,idx_name||decode(unq,'UNIQUE','(*)')) idx_name, col_name \n"
     "  from ( \n"
     "       select x.index_name idx_name,  y.uniqueness unq, \n"
     "              x.column_name col_name, x.column_position pos \n"
     "         from user_ind_columns x, user_indexes y \n"
     "        where x.table_name = upper(:tblname) \n"
     "          and x.table_name = y.table_name \n"
     "          and x.index_name = y.index_name \n"
     "     group by x.index_name, y.uniqueness, x.column_position, x.column_name ) ",
     "select decode(pos, 1, iname || coalesce(decode(unq, 'UNIQUE', '(*)'), '')) idx_name,\n"
     "       col_name\n"
     "  from (select x.index_name iname, y.uniqueness unq,\n"
     "               x.column_name col_name, x.column_position pos\n"
     "          from user_ind_columns x, user_indexes y\n"
     "         where x.table_name = upper(?1)\n"
     "           and x.table_name = y.table_name\n"
     "           and x.index_name = y.index_name\n"
     "         group by x.index_name, y.uniqueness, x.column_position, x.column_name)\n"
     " order by iname, pos"},
};

// The plan of a statement, tree-ordered, around the plan's statement id.
const char kPlanHead[] = "select level, \n"
                         "\toperation||' '||options|| \n"
                         "\t' '||object_name||' '||object_type plan \n"
                         "from plan_table\n"
                         "connect by prior id = parent_id\n"
                         "\t    and prior statement_id = statement_id \n"
                         "start with id = 0 \n"
                         "\t    and statement_id = '";
// The head ends with the opening quote of the id's literal and this begins with the closing one,
// so what lies between them is the bare id.
const char kPlanTail[] = "' \n";

// Walks the plan from row 0 down through parent_id. Each row carries a path of ids padded to ten
// digits, so sorting the paths as text gives tree order: a parent's path is a prefix of its
// children's, and child 2 ("0000000002") comes before child 10 ("0000000010"). The id goes
// unescaped into two literals, so the caller must have ruled out quotes, as Translate does.
std::string PlanQuery(const std::string& id) {
    // In SQLite a NULL operand makes the whole "||" NULL, while Oracle treats it as an empty
    // string; coalesce restores Oracle's result.
    const std::string row = "coalesce(operation, '') || ' ' || coalesce(options, '') || ' ' ||"
                            " coalesce(object_name, '') || ' ' || coalesce(object_type, '')";
    return "with recursive xe_plan(lvl, id, path, plan) as (\n"
           "  select 1, id, printf('%010d', id), " +
           row +
           "\n"
           "    from plan_table where id = 0 and statement_id = '" +
           id +
           "'\n"
           "  union all\n"
           "  select t.lvl + 1, p.id, t.path || '.' || printf('%010d', p.id), " +
           [&] {
               // The recursive half reads the same columns through the alias p, so
               // "coalesce(operation" becomes "coalesce(p.operation" and likewise for the other
               // three.
               std::string r = row;
               for (const char* col : {"operation", "options", "object_name", "object_type"}) {
                   const std::string from = std::string("coalesce(") + col;
                   const std::string to = std::string("coalesce(p.") + col;
                   const size_t at = r.find(from);
                   if (at != std::string::npos) r.replace(at, from.size(), to);
               }
               return r;
           }() +
           "\n"
           "    from plan_table p join xe_plan t on p.parent_id = t.id\n"
           "   where p.statement_id = '" +
           id +
           "'\n"
           ")\n"
           "select lvl \"LEVEL\", plan \"PLAN\" from xe_plan order by path";
}

// ---- tokens

enum TokKind { T_SPACE, T_COMMENT, T_WORD, T_NUMBER, T_STRING, T_QIDENT, T_BIND, T_PUNCT };

// A token is a half-open byte range [b, e) of the text, not a copy of it. Tokenize leaves no gaps
// between ranges, blanks and comments included, which lets Reader::Out rebuild the statement by
// joining them.
struct Tok {
    TokKind kind;
    size_t b, e;       // bytes of the text
    // Punctuation keeps its spelling here too, with "!=" and "^=" stored as "<>". Literals and
    // quoted identifiers leave it empty and are read through Raw.
    std::string upper; // a word in upper case; a placeholder's name
};

bool IsSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
// Bytes from 0x80 up count as letters, so a multi-byte UTF-8 character stays inside one word
// without being decoded.
bool IsWordStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsWordChar(unsigned char c) {
    return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    return out;
}

// The tokens of a text; 0, or the ORA number of a character Oracle refuses.
int Tokenize(std::string_view s, std::vector<Tok>& out) {
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = (unsigned char)s[i];
        const size_t b = i;
        if (IsSpace(c)) {
            while (i < n && IsSpace((unsigned char)s[i])) ++i;
            out.push_back({T_SPACE, b, i, {}});
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n' && s[i] != '\r') ++i;
            // The line end is left out of the comment and becomes a blank token, so it still
            // closes the comment in the rewritten text.
            out.push_back({T_COMMENT, b, i, {}});
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos) return 1742;
            i = end + 2;
            out.push_back({T_COMMENT, b, i, {}});
        } else if (c == '\'') {
            ++i;
            for (;;) {
                if (i >= n) return 1756;
                if (s[i] == '\'') {
                    // A doubled quote belongs to the literal: 'it''s' is one token, and the range
                    // includes both outer quotes.
                    if (i + 1 < n && s[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({T_STRING, b, i, {}});
        } else if (c == '"') {
            const size_t end = s.find('"', i + 1);
            if (end == std::string_view::npos) return 1740;
            if (end == i + 1) return 1741;
            i = end + 1;
            out.push_back({T_QIDENT, b, i, {}});
        } else if (IsWordStart(c)) {
            while (i < n && IsWordChar((unsigned char)s[i])) ++i;
            out.push_back({T_WORD, b, i, UpperAscii(s.substr(b, i - b))});
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit((unsigned char)s[i + 1]))) {
            while (i < n && IsDigit((unsigned char)s[i])) ++i;
            if (i < n && s[i] == '.') {
                ++i;
                while (i < n && IsDigit((unsigned char)s[i])) ++i;
            }
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                // The exponent is taken only when a digit follows the optional sign, which is why
                // k looks ahead before i moves. "1e5" is one number, but "1else" gives the number
                // 1 and the word ELSE.
                size_t k = i + 1;
                if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
                if (k < n && IsDigit((unsigned char)s[k])) {
                    i = k;
                    while (i < n && IsDigit((unsigned char)s[i])) ++i;
                }
            }
            out.push_back({T_NUMBER, b, i, {}});
        } else if (c == ':') {
            // A name may start with a digit, as in ":1", and holds at most 31 characters. A 32nd
            // word character stops the loop with more name ahead and gives 1745, as does a colon
            // with no name behind it.
            ++i;
            while (i < n && IsWordChar((unsigned char)s[i]) && i - b <= 31) ++i;
            if (i == b + 1 || (i < n && IsWordChar((unsigned char)s[i]))) return 1745;
            out.push_back({T_BIND, b, i, UpperAscii(s.substr(b + 1, i - b - 1))});
        } else if (c == '!' || c == '^') {
            // "!=" and "^=" are Oracle's other spellings of "<>".
            if (i + 1 >= n || s[i + 1] != '=') return 911;
            i += 2;
            out.push_back({T_PUNCT, b, i, "<>"});
        } else if (std::strchr("(),.+-*/=<>|%&", c) && c != 0) {
            // One character per token, so "||" is two tokens and "(+)" is three, as OracleOnly
            // expects. The zero byte is excluded above because strchr also finds the terminator of
            // its own list.
            ++i;
            out.push_back({T_PUNCT, b, i, std::string(1, (char)c)});
        } else {
            // ";", "?", "@", "$", "[", "`", "\", control characters and the like:
            // characters Oracle takes in no statement.
            return 911;
        }
    }
    return 0;
}

// The significant tokens (no blanks, no comments), by their index in all.
std::vector<size_t> Significant(const std::vector<Tok>& toks) {
    std::vector<size_t> sig;
    for (size_t k = 0; k < toks.size(); ++k)
        if (toks[k].kind != T_SPACE && toks[k].kind != T_COMMENT) sig.push_back(k);
    return sig;
}

// Holds one statement while it is edited. Two numberings meet here: toks, rep and replaced are
// indexed by token, while sig lists the tokens that are neither blank nor comment. The helpers
// take positions in sig, so grammar checks can ignore layout. Edits leave toks and sig as they
// are, and therefore positions stay valid after Replace or Drop; only Out shows the effect.
struct Reader {
    // A view: the caller's text must outlive the Reader.
    std::string_view text;
    std::vector<Tok> toks;
    std::vector<size_t> sig;
    std::vector<std::string> rep; // what each token becomes
    // Kept apart from rep because an empty replacement is meaningful: it is how a dropped token
    // looks.
    std::vector<bool> replaced;

    // No range check here or in Raw. Word and Punct do check, so looking past the end with them is
    // simply false.
    const Tok& S(size_t k) const { return toks[sig[k]]; }
    bool Word(size_t k, const char* w) const {
        return k < sig.size() && S(k).kind == T_WORD && S(k).upper == w;
    }
    bool Punct(size_t k, const char* p) const {
        return k < sig.size() && S(k).kind == T_PUNCT && S(k).upper == p;
    }
    std::string_view Raw(size_t k) const { return text.substr(S(k).b, S(k).e - S(k).b); }
    void Replace(size_t k, std::string with) {
        rep[sig[k]] = std::move(with);
        replaced[sig[k]] = true;
    }
    void Drop(size_t from, size_t to) { // significant tokens [from, to), with what lies between
        if (from >= to) return;
        // Runs over token numbers, not sig positions, so blanks and comments between the dropped
        // tokens go too; those before and after the range stay.
        for (size_t t = sig[from]; t <= sig[to - 1]; ++t) {
            rep[t].clear();
            replaced[t] = true;
        }
    }
    std::string Out(std::vector<std::string>& binds) {
        std::string out;
        out.reserve(text.size() + 16);
        for (size_t t = 0; t < toks.size(); ++t) {
            const Tok& tok = toks[t];
            if (replaced[t]) {
                out += rep[t];
            } else if (tok.kind == T_BIND) {
                // Numbers follow first appearance, and a repeated name reuses its number: ":a, :b,
                // :A" becomes "?1, ?2, ?1" with binds A, B. Placeholders in dropped tokens are
                // never counted.
                size_t at = 0;
                while (at < binds.size() && binds[at] != tok.upper) ++at;
                if (at == binds.size()) binds.push_back(tok.upper);
                out += '?';
                out += std::to_string(at + 1);
            } else if (tok.kind == T_PUNCT && tok.upper == "<>") {
                // Normalises "!=" and "^=", the second of which SQLite does not parse.
                out += "<>";
            } else {
                out.append(text.substr(tok.b, tok.e - tok.b));
            }
        }
        return out;
    }
};

// Storage words after a table's or an index's closing parenthesis: Oracle's
// physical options, which say nothing to SQLite.
bool StorageTail(const Reader& r, size_t k) {
    static const char* const kBare[] = {
        "LOGGING",  "NOLOGGING",       "ONLINE",            "COMPUTE",    "STATISTICS",
        "NOCOMPRESS", "SORT",          "NOSORT",            "REVERSE",    "NOPARALLEL",
        "CACHE",    "NOCACHE",         "ROWDEPENDENCIES",   "NOROWDEPENDENCIES",
        "MONITORING", "NOMONITORING"};
    // All tokens up to the end must be recognised, or the answer is false and the caller leaves
    // the tail in place. "TABLESPACE users NOLOGGING PARALLEL 4" moves k by 2, 1 and 2 and is
    // accepted; a word outside the lists, such as PCTFREE, ends the scan.
    while (k < r.sig.size()) {
        const Tok& t = r.S(k);
        if (t.kind != T_WORD) return false;
        bool bare = false;
        for (const char* w : kBare)
            if (t.upper == w) bare = true;
        if (bare) {
            ++k;
        } else if (t.upper == "TABLESPACE") {
            if (k + 1 >= r.sig.size() || (r.S(k + 1).kind != T_WORD && r.S(k + 1).kind != T_QIDENT))
                return false;
            k += 2;
        } else if (t.upper == "COMPRESS" || t.upper == "PARALLEL") {
            ++k;
            // The number after COMPRESS or PARALLEL is optional.
            if (k < r.sig.size() && r.S(k).kind == T_NUMBER) ++k;
        } else {
            return false;
        }
    }
    return true;
}

// The significant index after the last parenthesis that closes at depth 0; npos
// when there is none.
size_t AfterLastClose(const Reader& r) {
    // In "CREATE TABLE t (a NUMBER(5)) NOLOGGING" the inner parenthesis closes at depth 1 and is
    // passed over; the outer one brings the depth to 0, so the result is the position of
    // NOLOGGING.
    size_t after = std::string::npos;
    int depth = 0;
    for (size_t k = 0; k < r.sig.size(); ++k) {
        if (r.Punct(k, "(")) ++depth;
        if (r.Punct(k, ")") && --depth == 0) after = k + 1;
    }
    return after;
}

// Oracle-only forms inside a statement SQLite would otherwise run differently.
bool OracleOnly(const Reader& r) {
    // Works on significant tokens, so blanks or comments inside "( + )" do not hide the marker,
    // and the same words inside a literal or a quoted identifier do not trigger it.
    for (size_t k = 0; k < r.sig.size(); ++k) {
        if (r.Word(k, "CONNECT") && r.Word(k + 1, "BY")) return true;
        if (r.Word(k, "START") && r.Word(k + 1, "WITH")) return true;
        if (r.Word(k, "PRIOR")) return true;
        if (r.Punct(k, "(") && r.Punct(k + 1, "+") && r.Punct(k + 2, ")")) return true;
    }
    return false;
}

// SYSDATE is a function without parentheses; MINUS is SQLite's EXCEPT.
void RewriteWords(Reader& r) {
    for (size_t k = 0; k < r.sig.size(); ++k) {
        if (r.S(k).kind != T_WORD) continue;
        // A word after a point is a column or object name, as in "t.sysdate", and must stay as
        // written.
        const bool qualified = k > 0 && r.Punct(k - 1, ".");
        if (qualified) continue;
        if (r.S(k).upper == "SYSDATE" && !r.Punct(k + 1, "("))
            r.Replace(k, "(sysdate())");
        else if (r.S(k).upper == "MINUS")
            r.Replace(k, "EXCEPT");
    }
}

Translation Fail(int code, std::string detail = {}) {
    Translation t;
    t.error = code;
    t.detail = std::move(detail);
    return t;
}

// Declared ahead because Explain and this function call each other.
Translation TranslateTokens(std::string_view text, int depth);

// Reads the EXPLAIN PLAN clauses by position and translates the statement after FOR as a text of
// its own. The result carries the inner SQL and binds under the kind ExplainPlan, with the inner
// verb in detail.
Translation Explain(Reader& r, int depth) {
    // EXPLAIN PLAN [SET STATEMENT_ID = 'id'] [INTO [owner.]plan_table] FOR statement
    size_t k = 2;
    Translation t;
    t.kind = Kind::ExplainPlan;
    if (r.Word(k, "SET")) {
        if (!r.Word(k + 1, "STATEMENT_ID") || !r.Punct(k + 2, "=") || k + 3 >= r.sig.size() ||
            r.S(k + 3).kind != T_STRING)
            return Fail(922);
        std::string_view lit = r.Raw(k + 3);
        // A T_STRING token has both its quotes, so the length is at least 2 here.
        lit = lit.substr(1, lit.size() - 2);
        for (size_t i = 0; i < lit.size(); ++i) {
            t.statementId += lit[i];
            if (lit[i] == '\'') ++i; // a doubled quote is one
        }
        k += 4;
    }
    if (r.Word(k, "INTO")) {
        ++k;
        // With an owner, as in "scott.plan_table", k moves past the owner and the point to the
        // table name.
        if (k + 2 < r.sig.size() && r.Punct(k + 1, ".")) k += 2;
        if (!r.Word(k, "PLAN_TABLE")) return Fail(942);
        ++k;
    }
    if (!r.Word(k, "FOR")) return Fail(905);
    if (k + 1 >= r.sig.size()) return Fail(921);
    const size_t from = r.S(k + 1).b;
    // Tokenised afresh from the byte where the statement starts, so its placeholders are numbered
    // from 1. An error inside is handed on unchanged.
    const Translation inner = TranslateTokens(r.text.substr(from), depth + 1);
    if (inner.error) return inner;
    // Rules out DDL, transaction control and a nested EXPLAIN, which comes back as ExplainPlan and
    // not as Query or Dml.
    if (inner.kind != Kind::Query && inner.kind != Kind::Dml) return Fail(900);
    t.stmtType = STMT_UNKNOWN;
    t.sql = inner.sql;
    t.binds = inner.binds;
    t.detail = inner.stmtType == STMT_SELECT   ? "SELECT"
               : inner.stmtType == STMT_INSERT ? "INSERT"
               : inner.stmtType == STMT_UPDATE ? "UPDATE"
                                               : "DELETE";
    return t;
}

// Success leaves sql empty: the setting travels in numericCharacters, and the accepted date format
// changes nothing. The six tokens are ALTER, SESSION, SET, the name, "=" and the literal.
Translation AlterSession(Reader& r) {
    // ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'
    Translation t;
    t.kind = Kind::AlterSession;
    t.stmtType = STMT_ALTER;
    if (!r.Word(2, "SET") || r.sig.size() != 6 || !r.Punct(4, "=") || r.S(5).kind != T_STRING)
        return Fail(922);
    std::string_view lit = r.Raw(5);
    lit = lit.substr(1, lit.size() - 2);
    if (r.Word(3, "NLS_NUMERIC_CHARACTERS")) {
        const auto bad = [](char c) {
            return IsDigit((unsigned char)c) || c == '+' || c == '-' || c == '<' || c == '>' ||
                   c == '\'' || (unsigned char)c >= 0x80 || (unsigned char)c < 0x20;
        };
        // Exactly two different characters, the decimal one first: ",." passes, ".." does not.
        // Digits, signs, angle brackets, quotes, control characters and non-ASCII bytes are
        // refused.
        if (lit.size() != 2 || lit[0] == lit[1] || bad(lit[0]) || bad(lit[1])) return Fail(922);
        t.numericCharacters = std::string(lit);
        return t;
    }
    // The date form is the default one and stays so.
    if (r.Word(3, "NLS_DATE_FORMAT") && UpperAscii(lit) == "DD-MON-RR") return t;
    return Fail(922);
}

// Tokenises the text, picks the kind from the first significant token, checks and edits what that
// verb needs, then lets RewriteWords and Out produce the SQL. Branches that return early (RENAME,
// COMMIT, ROLLBACK, ALTER SESSION, EXPLAIN) skip those last two steps and must fill the result
// themselves.
Translation TranslateTokens(std::string_view text, int depth) {
    // Explain recurses before it looks at the inner kind, so a chain of nested EXPLAINs would
    // otherwise go as deep as the text is long.
    if (depth > 4) return Fail(900);
    Reader r;
    r.text = text;
    if (const int bad = Tokenize(text, r.toks)) return Fail(bad);
    r.sig = Significant(r.toks);
    // One entry per token is needed before the first Replace or Drop.
    r.rep.assign(r.toks.size(), std::string());
    r.replaced.assign(r.toks.size(), false);
    if (r.sig.empty()) return Fail(900);

    Translation t;
    const Tok& verb = r.S(0);
    // Stays empty for a non-word such as an opening parenthesis, which is tested separately as the
    // start of a query.
    const std::string v = verb.kind == T_WORD ? verb.upper : std::string();

    if (v == "SELECT" || v == "WITH" || r.Punct(0, "(")) {
        if (OracleOnly(r)) return Fail(900);
        t.kind = Kind::Query;
        t.stmtType = STMT_SELECT;
    } else if (v == "INSERT" || v == "UPDATE" || v == "DELETE") {
        if (OracleOnly(r)) return Fail(900);
        t.kind = Kind::Dml;
        t.stmtType = v == "INSERT" ? STMT_INSERT : v == "UPDATE" ? STMT_UPDATE : STMT_DELETE;
        // Oracle's DELETE needs no FROM.
        if (v == "DELETE" && !r.Word(1, "FROM")) r.Replace(0, std::string(r.Raw(0)) + " FROM");
    } else if (v == "CREATE") {
        t.kind = Kind::Ddl;
        t.stmtType = STMT_CREATE;
        size_t k = 1;
        if (r.Word(1, "OR") && r.Word(2, "REPLACE")) {
            if (!r.Word(3, "VIEW")) return Fail(900);
            if (4 >= r.sig.size() || (r.S(4).kind != T_WORD && r.S(4).kind != T_QIDENT))
                return Fail(903);
            // SQLite has no CREATE OR REPLACE VIEW, so the replacement is split into this drop and
            // the plain CREATE left in sql.
            t.before = "DROP VIEW IF EXISTS " + std::string(r.Raw(4));
            r.Drop(1, 3);
            // Positions did not shift when OR REPLACE was dropped, so VIEW is still at 3.
            k = 3;
        }
        if (r.Word(k, "UNIQUE")) ++k;
        if (r.Word(k, "TABLE") || r.Word(k, "INDEX")) {
            // Storage options stand behind the column list. A tail StorageTail does not recognise
            // is left in the text for SQLite to judge.
            const size_t after = AfterLastClose(r);
            if (after != std::string::npos && after < r.sig.size() && StorageTail(r, after))
                r.Drop(after, r.sig.size());
        } else if (r.Word(k, "VIEW")) {
            // Views are read-only here: WITH READ ONLY holds by itself, and a check
            // option has no rows to check.
            const size_t n = r.sig.size();
            if (n >= 3 && r.Word(n - 3, "WITH") && r.Word(n - 2, "READ") && r.Word(n - 1, "ONLY"))
                r.Drop(n - 3, n);
            else if (n >= 3 && r.Word(n - 3, "WITH") && r.Word(n - 2, "CHECK") &&
                     r.Word(n - 1, "OPTION"))
                r.Drop(n - 3, n);
        } else {
            // Sequences, synonyms, stored code, temporary tables: not here.
            return Fail(900);
        }
        if (OracleOnly(r)) return Fail(900);
    } else if (v == "DROP") {
        t.kind = Kind::Ddl;
        t.stmtType = STMT_DROP;
        if (!r.Word(1, "TABLE") && !r.Word(1, "INDEX") && !r.Word(1, "VIEW")) return Fail(900);
        size_t n = r.sig.size();
        if (r.Word(1, "TABLE")) {
            // PURGE comes last in Oracle's syntax, so it goes first and n shrinks with it;
            // otherwise "CASCADE CONSTRAINTS PURGE" would not match the test on the next line.
            if (n >= 1 && r.Word(n - 1, "PURGE")) r.Drop(n - 1, n), --n;
            if (n >= 2 && r.Word(n - 2, "CASCADE") && r.Word(n - 1, "CONSTRAINTS")) r.Drop(n - 2, n);
        }
    } else if (v == "ALTER") {
        if (r.Word(1, "SESSION")) return AlterSession(r);
        if (!r.Word(1, "TABLE")) return Fail(900);
        t.kind = Kind::Ddl;
        t.stmtType = STMT_ALTER;
        // SQLite's ALTER TABLE has no MODIFY clause.
        for (size_t k = 2; k < r.sig.size(); ++k)
            if (r.Word(k, "MODIFY")) return Fail(900);
    } else if (v == "RENAME") {
        // RENAME a TO b
        if (r.sig.size() != 4 || !r.Word(2, "TO") ||
            (r.S(1).kind != T_WORD && r.S(1).kind != T_QIDENT) ||
            (r.S(3).kind != T_WORD && r.S(3).kind != T_QIDENT))
            return Fail(r.sig.size() < 4 ? 921 : 933);
        t.kind = Kind::Ddl;
        t.stmtType = STMT_ALTER;
        // Raw keeps the quotes of a quoted name, so its case survives.
        t.sql = "ALTER TABLE " + std::string(r.Raw(1)) + " RENAME TO " + std::string(r.Raw(3));
        return t;
    } else if (v == "COMMIT" || v == "ROLLBACK") {
        if (r.sig.size() > 2 || (r.sig.size() == 2 && !r.Word(1, "WORK"))) return Fail(900);
        t.kind = v == "COMMIT" ? Kind::Commit : Kind::Rollback;
        return t;
    } else if (v == "EXPLAIN") {
        if (!r.Word(1, "PLAN")) return Fail(905);
        return Explain(r, depth);
    } else if (v == "BEGIN" || v == "DECLARE") {
        return Fail(900);
    } else {
        return Fail(900);
    }
    // Must precede Out, which reads the replacements and fills the binds.
    RewriteWords(r);
    t.sql = r.Out(t.binds);
    if (t.binds.size() > 32766) return Fail(1745);
    return t;
}

} // namespace

// Tries the whole-text replacements before general translation. The order is needed: the table
// list holds "(+)", which TranslateTokens refuses, and the column and index lists would pass but
// lose values to SQLite's NULL handling in "||".
Translation Translate(std::string_view oracleText) {
    for (const FixedText& f : kFixed) {
        if (oracleText == f.oracle) {
            Translation t;
            t.kind = Kind::Query;
            t.stmtType = STMT_SELECT;
            t.sql = f.sqlite;
            // The fixed texts use at most this one parameter; the table list has none and gets no
            // binds.
            if (t.sql.find("?1") != std::string::npos) t.binds.push_back("TBLNAME");
            return t;
        }
    }
    // The 1 takes off the terminating zero that sizeof counts.
    const size_t head = sizeof kPlanHead - 1, tail = sizeof kPlanTail - 1;
    // Strictly greater, so the head and tail cannot overlap and the id has at least one character.
    if (oracleText.size() > head + tail && oracleText.compare(0, head, kPlanHead) == 0 &&
        oracleText.compare(oracleText.size() - tail, tail, kPlanTail) == 0) {
        const std::string_view id = oracleText.substr(head, oracleText.size() - head - tail);
        // An id with a quote or line break would break out of the literals PlanQuery builds. Such
        // a text goes on to TranslateTokens, which refuses it for its CONNECT BY or an unclosed
        // quote.
        if (id.find_first_of("'\n\r") == std::string_view::npos) {
            Translation t;
            t.kind = Kind::Query;
            t.stmtType = STMT_SELECT;
            t.sql = PlanQuery(std::string(id));
            return t;
        }
    }
    return TranslateTokens(oracleText, 0);
}

} // namespace xeport::sqlora
