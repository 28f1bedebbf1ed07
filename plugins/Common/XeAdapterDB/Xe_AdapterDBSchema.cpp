// Schema statements built from a definition dataset: indexes, sequences, views,
// tables, drops and table changes. Names, types and lengths pass Xe_SqlCheck
// before they are written; the SQL text the client gives (columns, conditions,
// defaults, constraint texts) is written as given.
#include <cstring>
#include <initializer_list>

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "plugins/Common/XeAdapterDB/Xe_AdapterDBBuild.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeFrameLib/Xe_Provider.h"
#include "XeAdapterDB/Xe_SqlCheck.h"

using namespace xe_adapterdb;

namespace {

// Turns definition rows of the provider's dataset "input" into schema statements and runs them.
// The create methods check the values they need, append the optional clauses and execute one
// statement, so a value refused on the way leaves the database untouched. AlterTable instead runs
// statement after statement, sending added, changed and deleted rows to the Add, Modify and Drop
// methods, and rows already run stay done when a later one fails. The helpers share one
// convention: they return 0 to go on, or a recorded code that the caller returns at once.
const WCHAR* const kInput = u"input";

// Compares without regard to case and stops at the null entry, so each list passed in must end
// with nullptr.
bool OneOf(const Xe_WString& text, const char* const* list) {
    for (; *list; ++list)
        if (xe_stricmpWA(text, *list) == 0) return true;
    return false;
}

// The column types AddColumnNConstraint writes, and those that take a length.
const char* const kAddTypes[] = {"VARCHAR2", "CHAR",     "NUMBER", "RAW",   "DATE", "LONG",
                                 "CLOB",     "LONG RAW", "BLOB",   "BFILE", nullptr};
// A type listed here must come with a Length in ColumnPart; for any other type a given Length is
// not even read.
const char* const kAddLengthTypes[] = {"VARCHAR2", "CHAR", "NUMBER", "RAW", nullptr};

// The column types ModifyColumnNConstraint and DropColumnNConstraint know.
const char* const kModifyTypes[] = {"VARCHAR2",
                                    "CHAR",
                                    "NUMBER",
                                    "RAW",
                                    "DATE",
                                    "LONG",
                                    "CLOB",
                                    "LONG RAW",
                                    "BLOB",
                                    "BFILE",
                                    "SQL_CHAR",
                                    "SQL_VARCHAR",
                                    "SQL_WCHAR",
                                    "SQL_WVARCHAR",
                                    "SQL_SMALLINT",
                                    "SQL_INTEGER",
                                    "SQL_TINYINT",
                                    "SQL_DECIMAL",
                                    "SQL_NUMERIC",
                                    "SQL_REAL",
                                    "SQL_DOUBLE",
                                    "SQL_BIGINT",
                                    "SQL_GUID",
                                    "SQL_TYPE_DATE",
                                    "SQL_LONGVARCHAR",
                                    "SQL_WLONGVARCHAR",
                                    "SQL_VARBINARY",
                                    "SQL_LONGVARBINARY",
                                    "SQL_TYPE_TIME",
                                    "SQL_TYPE_TIMESTAMP",
                                    "SQL_INTERVAL_MONTH",
                                    "SQL_INTERVAL_YEAR",
                                    "SQL_INTERVAL_YEAR_TO_MONTH",
                                    "SQL_INTERVAL_DAY",
                                    "SQL_INTERVAL_HOUR",
                                    "SQL_INTERVAL_MINUTE",
                                    "SQL_INTERVAL_SECOND",
                                    "SQL_INTERVAL_DAY_TO_HOUR",
                                    "SQL_INTERVAL_DAY_TO_MINUTE",
                                    "SQL_INTERVAL_DAY_TO_SECOND",
                                    "SQL_INTERVAL_HOUR_TO_MINUTE",
                                    "SQL_INTERVAL_HOUR_TO_SECOND",
                                    "SQL_INTERVAL_MINUTE_TO_SECOND",
                                    "SQL_BIT",
                                    "WChar",
                                    "Integer",
                                    "Date",
                                    "Binary",
                                    "GUID",
                                    "VARCHAR",
                                    nullptr};
// Holds the names as the client sends them, because ColumnPart looks up the type before its
// prefixes are removed. SQL_VARCHAR must therefore stand here in full, not only as VARCHAR. An
// entry added here also has to be in kModifyTypes, or it is not reached.
const char* const kModifyLengthTypes[] = {"VARCHAR2",
                                          "CHAR",
                                          "NUMBER",
                                          "RAW",
                                          "SQL_CHAR",
                                          "SQL_VARCHAR",
                                          "SQL_WCHAR",
                                          "SQL_WVARCHAR",
                                          "SQL_NUMERIC",
                                          "SQL_REAL",
                                          "SQL_DOUBLE",
                                          "SQL_LONGVARCHAR",
                                          "SQL_WLONGVARCHAR",
                                          "SQL_VARBINARY",
                                          "SQL_LONGVARBINARY",
                                          "SQL_BIT",
                                          "WChar",
                                          "Binary",
                                          "VARCHAR",
                                          nullptr};

// Settles which types may go to ConstraintPart from the Add method; a new constraint kind needs
// both this test and a branch there.
bool IsConstraint(const Xe_WString& type) {
    return xe_stricmpWA(type, "PRIMARY KEY") == 0 || xe_stricmpWA(type, "FOREIGN KEY") == 0 ||
           xe_stricmpWA(type, "CHECK") == 0;
}

// Every occurrence of an ASCII piece removed, without regard to case.
Xe_WString WithoutPiece(const Xe_WString& text, const char* piece) {
    // Goes through the text once. For "SQL_CHAR" without "SQL_", n is 8 and m is 4: the match at 0
    // moves i to 4, and the remaining four characters are copied. The test of i + m against n
    // keeps the comparison inside the text.
    Xe_WString out;
    const int n = text.GetLength();
    const int m = (int)strlen(piece);
    for (int i = 0; i < n;) {
        if (i + m <= n && xe_strnicmpWA((const WCHAR*)text + i, piece, m) == 0) {
            i += m;
            continue;
        }
        out += text[i];
        ++i;
    }
    return out;
}

// A DEFAULT value as written after " DEFAULT ".
Xe_WString Enclosed(const Xe_WString& value, const Xe_WString& type) {
    // Quotes only CHAR and VARCHAR2 values that do not begin with a quote: abc becomes 'abc',
    // while 'abc' and the 0 of a NUMBER stay as they are. The value must not be empty, since its
    // first character is read; ColumnOptions sees to that.
    if ((xe_stricmpWA(type, "CHAR") == 0 || xe_stricmpWA(type, "VARCHAR2") == 0) &&
        value.GetAt(0) != u'\'')
        return value.SingleQuoteStr(u'\'');
    return value;
}

// The options of a column after its type: DEFAULT, PRIMARY KEY, NOT NULL, UNIQUE.
void ColumnOptions(Xe_WString& text, const Xe_Dataset* ds, int row, const Xe_WString& type) {
    // DEFAULT is written ahead of the others because Oracle's grammar expects it before the inline
    // constraints. The type passed in decides the quoting, so it has to be the type as written to
    // the statement.
    const Xe_WString def = TextAt(ds, row, u"Default");
    if (!def.IsEmpty()) {
        text += u" DEFAULT ";
        text += Enclosed(def, type);
    }
    if (IsOn(TextAt(ds, row, u"Primary"))) text += u" PRIMARY KEY ";
    if (IsOn(TextAt(ds, row, u"Notnull"))) text += u" NOT NULL ";
    if (IsOn(TextAt(ds, row, u"Unique"))) text += u" UNIQUE ";
}

// A value that must be present; 0, or the recorded code.
int Needed(Xe_DBFailure& f, const Xe_WString& value, const WCHAR* builder) {
    // Returning 0 for a present value lets callers test and leave in one line, with rc living only
    // inside that if.
    return value.IsEmpty() ? f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, builder) : 0;
}

// A value that names something; 0, or the recorded code naming its column.
int Named(Xe_DBFailure& f, const Xe_WString& value, const WCHAR* column) {
    // Most callers ask Needed first, so that a missing value is recorded under the builder and a
    // malformed one under its column.
    return Xe_SqlCheck::IsIdentifier(value) ? 0 : f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, column);
}

// The check for a type that is written as the client sent it; CreateTable relies on it because it
// does not compare column types with the lists above.
int Typed(Xe_DBFailure& f, const Xe_WString& value, const WCHAR* column) {
    return Xe_SqlCheck::IsTypeName(value) ? 0 : f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, column);
}

// The length goes between the brackets as text, so it is checked in that form and not converted to
// a number.
int Sized(Xe_DBFailure& f, const Xe_WString& value, const WCHAR* column) {
    return Xe_SqlCheck::IsLength(value) ? 0 : f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, column);
}

// A column of AddColumnNConstraint or ModifyColumnNConstraint after its name:
// the written type, its length where the type takes one, then the options.
int ColumnPart(Xe_DBFailure& f, Xe_WString& text, const Xe_Dataset* ds, int row,
               const Xe_WString& type, const Xe_WString& written, const char* const* lengthTypes,
               const WCHAR* builder) {
    // The two type arguments have separate tasks: type, as sent, decides whether a length is
    // taken, and written goes into the statement and on to the options. Type SQL_CHAR written as
    // CHAR, with Length 10 and Default x, gives "CHAR(10) DEFAULT 'x'", spacing aside.
    text += u" ";
    text += written;
    if (OneOf(type, lengthTypes)) {
        const Xe_WString length = TextAt(ds, row, u"Length");
        // A type that takes a length is refused without one, rather than left to the database's
        // default size.
        if (int rc = Needed(f, length, builder)) return rc;
        if (int rc = Sized(f, length, u"Length")) return rc;
        text += u"(";
        text += length;
        text += u") ";
    } else {
        text += u" ";
    }
    ColumnOptions(text, ds, row, written);
    return 0;
}

// A constraint row of AddColumnNConstraint or ModifyColumnNConstraint after the
// statement start: its name, then the key columns, the reference or the check.
int ConstraintPart(Xe_DBFailure& f, Xe_WString& text, const Xe_Dataset* ds, int row,
                   const Xe_WString& type, const Xe_WString& name, const WCHAR* builder) {
    // Both values are read up front, but only those the constraint kind uses are required: Column
    // for a primary key, Column and Info for a foreign key, Info for a check.
    const Xe_WString column = TextAt(ds, row, u"Column");
    const Xe_WString info = TextAt(ds, row, u"Info");
    Put(text, u"\n\tCONSTRAINT ", name);
    if (xe_stricmpWA(type, "PRIMARY KEY") == 0) {
        if (int rc = Needed(f, column, builder)) return rc;
        Put(text, u"\n\tPRIMARY\tKEY(", column, u") ");
    } else if (xe_stricmpWA(type, "FOREIGN KEY") == 0) {
        if (int rc = Needed(f, column, builder)) return rc;
        if (int rc = Needed(f, info, builder)) return rc;
        Put(text, u"\n FOREIGN KEY(", column, u") REFERENCES ", info);
    } else {
        // This branch takes whatever is not a key as a CHECK, so the caller must have settled the
        // type beforehand.
        if (int rc = Needed(f, info, builder)) return rc;
        Put(text, u" CHECK(", info, u") ");
    }
    return 0;
}

// The values row 0 of a definition must hold, in order into out; 0, or the code
// of the first missing one.
int Required(Xe_DBFailure& f, const Xe_Dataset* ds, const WCHAR* builder,
             std::initializer_list<const WCHAR*> ids, Xe_WString* out) {
    // The caller's array needs room for as many strings as there are ids. On a failure the values
    // before the missing one are already stored.
    for (const WCHAR* id : ids) {
        *out = TextAt(ds, 0, id);
        if (int rc = Needed(f, *out, builder)) return rc;
        ++out;
    }
    return 0;
}

// The definition dataset, with at least one row.
const Xe_Dataset* Definition(Xe_Provider* provider) {
    // Gives null alike for no provider, no dataset and no visible rows. Deleted rows do not count,
    // so a dataset holding nothing else is treated as no definition.
    const Xe_Dataset* ds = provider ? provider->GetDataset(kInput) : nullptr;
    return ds && ds->GetRowCount() > 0 ? ds : nullptr;
}

} // namespace

// Works from row 0 alone. Name IX1, TableName EMP and Column ENAME give "CREATE INDEX IX1 ON EMP (
// ENAME )", line breaks aside, and the optional clauses follow. Column is written as one piece, so
// it can hold a whole column list.
int Xe_AdapterDB::CreateIndex(Xe_Provider* provider) {
    Xe_DBFailure f(this);
    const Xe_Dataset* ds = Definition(provider);
    if (!ds) return f.Record(XE_DBERR_NO_DATASET, XE_DBHERE, kInput);
    Xe_WString v[3]; // Name, TableName, Column
    if (int rc = Required(f, ds, u"CreateIndex", {u"Name", u"TableName", u"Column"}, v)) return rc;
    if (int rc = Named(f, v[0], u"Name")) return rc;
    if (int rc = Named(f, v[1], u"TableName")) return rc;

    Xe_WString text;
    Put(text, u"CREATE INDEX ", v[0], u"\n", u" ON ", v[1], u"\n", u" ( \n", v[2], u"\n", u" ) \n");
    // Has three outcomes: YES and NO write their clause, and any other value writes none, which
    // leaves the choice to the database.
    const Xe_WString logging = TextAt(ds, 0, u"Logging");
    if (xe_stricmpWA(logging, "YES") == 0)
        text += u" LOGGING \n";
    else if (xe_stricmpWA(logging, "NO") == 0)
        text += u" NOLOGGING \n";
    if (IsOn(TextAt(ds, 0, u"OnLine"))) text += u" ONLINE \n";
    if (IsOn(TextAt(ds, 0, u"Compute"))) text += u" COMPUTE \n";
    if (IsOn(TextAt(ds, 0, u"Statistics"))) text += u" STATISTICS \n";
    const Xe_WString space = TextAt(ds, 0, u"Tablespace");
    // Leaving the tablespace out is allowed, but a given name that fails the check stops the
    // statement.
    if (!space.IsEmpty()) {
        if (int rc = Named(f, space, u"Tablespace")) return rc;
        Put(text, u" TABLESPACE ", space, u"\n");
    }
    const Xe_WString compress = TextAt(ds, 0, u"Compress");
    // Unlike a bad tablespace, a value that is no number is passed over without a failure.
    if (Xe_SqlCheck::IsNumber(compress)) Put(text, u" COMPRESS ", compress, u"\n");
    const Xe_WString sort = TextAt(ds, 0, u"Sort");
    // The three words exclude one another, so at most one of them is written.
    if (xe_stricmpWA(sort, "SORT") == 0)
        text += u" SORT \n";
    else if (xe_stricmpWA(sort, "NOSORT") == 0)
        text += u" NOSORT \n";
    else if (xe_stricmpWA(sort, "REVERSE") == 0)
        text += u" REVERSE \n";
    if (IsOn(TextAt(ds, 0, u"Parallel"))) text += u" PARALLEL ";
    f.Deliver();
    return ExecuteSQL(provider, text, nullptr, kInput, -1, 0);
}

// Only the name is required. The other clauses appear when their value is usable and are otherwise
// left to the database's defaults.
int Xe_AdapterDB::CreateSequence(Xe_Provider* provider) {
    Xe_DBFailure f(this);
    const Xe_Dataset* ds = Definition(provider);
    if (!ds) return f.Record(XE_DBERR_NO_DATASET, XE_DBHERE, kInput);
    Xe_WString name;
    if (int rc = Required(f, ds, u"CreateSequence", {u"Name"}, &name)) return rc;
    if (int rc = Named(f, name, u"Name")) return rc;

    Xe_WString text;
    Put(text, u"CREATE SEQUENCE \n", name, u"\n");
    // Pairs a definition column with the words before its number, in the order the clauses are
    // written. A further numeric clause needs only another entry. Increment 5 and Start 100 give "
    // INCREMENT BY 5" and " START WITH 100", each on its own line.
    static const struct {
        const WCHAR* column;
        const WCHAR* words;
    } kNumbers[] = {{u"Increment", u" INCREMENT BY "},
                    {u"Start", u" START WITH "},
                    {u"MaxValue", u" MAXVALUE "},
                    {u"MinValue", u" MINVALUE "}};
    for (const auto& n : kNumbers) {
        const Xe_WString value = TextAt(ds, 0, n.column);
        if (Xe_SqlCheck::IsNumber(value)) Put(text, n.words, value, u"\n");
    }
    const Xe_WString cycle = TextAt(ds, 0, u"Cycle");
    if (xe_stricmpWA(cycle, "YES") == 0)
        text += u" CYCLE \n";
    else if (xe_stricmpWA(cycle, "NO") == 0)
        text += u" NOCYCLE \n";
    const Xe_WString cache = TextAt(ds, 0, u"Cache");
    // The word NO is tested before the number, as both share this column: NO gives NOCACHE, 20
    // gives CACHE 20, and anything else writes nothing.
    if (xe_stricmpWA(cache, "NO") == 0)
        text += u" NOCACHE \n";
    else if (Xe_SqlCheck::IsNumber(cache))
        Put(text, u" CACHE ", cache, u"\n");
    if (IsOn(TextAt(ds, 0, u"Order"))) text += u" ORDER ";
    f.Deliver();
    return ExecuteSQL(provider, text, nullptr, kInput, -1, 0);
}

// Puts the select together from its parts. Name, Column and From must be present, but only Name
// has to be an identifier, because the other two may hold lists and expressions.
int Xe_AdapterDB::CreateView(Xe_Provider* provider) {
    Xe_DBFailure f(this);
    const Xe_Dataset* ds = Definition(provider);
    if (!ds) return f.Record(XE_DBERR_NO_DATASET, XE_DBHERE, kInput);
    Xe_WString v[3]; // Name, Column, From
    if (int rc = Required(f, ds, u"CreateView", {u"Name", u"Column", u"From"}, v)) return rc;
    if (int rc = Named(f, v[0], u"Name")) return rc;

    Xe_WString text(u"CREATE ");
    if (IsOn(TextAt(ds, 0, u"Replace"))) text += u" OR REPLACE ";
    Put(text, u" VIEW ", v[0], u"\n", u" AS ", u" SELECT ", v[1], u"\n", u" FROM ", v[2], u"\n");
    const Xe_WString where = TextAt(ds, 0, u"Where");
    if (!where.IsEmpty()) Put(text, u" WHERE ", where, u"\n");
    const Xe_WString group = TextAt(ds, 0, u"Group");
    if (!group.IsEmpty()) {
        Put(text, u" GROUP BY ", group, u"\n");
        // Having is read only when there is a Group, so without one it is ignored and not
        // recorded.
        const Xe_WString having = TextAt(ds, 0, u"Having");
        if (!having.IsEmpty()) Put(text, u" HAVING ", having, u"\n");
    }
    if (IsOn(TextAt(ds, 0, u"ReadOnly"))) text += u" WITH READ ONLY ";
    if (IsOn(TextAt(ds, 0, u"CheckOption"))) text += u" WITH CHECK OPTION ";
    f.Deliver();
    return ExecuteSQL(provider, text, nullptr, kInput, -1, 0);
}

// Unlike the other create methods it takes the name as an argument and reads all rows of the
// definition, one column or constraint to a row. A failing row returns before anything is
// executed, so no partly defined table results.
int Xe_AdapterDB::CreateTable(Xe_Provider* provider, const Xe_WString& table) {
    Xe_DBFailure f(this);
    const Xe_Dataset* ds = Definition(provider);
    if (!ds) return f.Record(XE_DBERR_NO_DATASET, XE_DBHERE, kInput);
    if (int rc = Needed(f, table, u"CreateTable")) return rc;
    if (int rc = Named(f, table, u"NAME")) return rc;

    Xe_WString text(u"CREATE TABLE ");
    text += table;
    text += u"\n ( \n";
    for (int r = 0, rows = ds->GetRowCount(); r < rows; ++r) {
        // Written ahead of every row but the first. This works because a row is either written or
        // ends the method; a row skipped after this point would leave a stray comma.
        if (r) text += u",\n";
        const Xe_WString type = TextAt(ds, r, u"Type");
        // On a constraint row this is the constraint's name, which is why it is required and
        // checked for both kinds of row.
        const Xe_WString name = TextAt(ds, r, u"Name");
        if (int rc = Needed(f, type, u"CreateTable")) return rc;
        if (int rc = Needed(f, name, u"CreateTable")) return rc;
        if (int rc = Named(f, name, u"Name")) return rc;
        if (xe_stricmpWA(type, "PRIMARY KEY") == 0 || xe_stricmpWA(type, "FOREIGN KEY") == 0) {
            const Xe_WString column = TextAt(ds, r, u"Column");
            if (int rc = Needed(f, column, u"CreateTable")) return rc;
            const bool primary = xe_stricmpWA(type, "PRIMARY KEY") == 0;
            // Stays empty for a primary key, so the shared append at the end adds nothing there;
            // for a foreign key it holds the text after REFERENCES.
            Xe_WString info;
            if (!primary) {
                info = TextAt(ds, r, u"Info");
                if (int rc = Needed(f, info, u"CreateTable")) return rc;
            }
            text += u" CONSTRAINT ";
            text += name;
            text += primary ? u" PRIMARY KEY(" : u" FOREIGN KEY(";
            text += column;
            text += primary ? u") " : u") REFERENCES ";
            text += info;
        } else if (xe_stricmpWA(type, "CHECK") == 0) {
            const Xe_WString info = TextAt(ds, r, u"Info");
            if (int rc = Needed(f, info, u"CreateTable")) return rc;
            text += u" CONSTRAINT ";
            text += name;
            text += u" CHECK(";
            text += info;
            text += u") ";
        } else {
            // Any type name that passes this check is accepted, not just the ones in kAddTypes.
            if (int rc = Typed(f, type, u"Type")) return rc;
            const Xe_WString length = TextAt(ds, r, u"Length");
            text += u"\t";
            text += name;
            text += u" ";
            text += type;
            // The length is optional here, in contrast to ColumnPart, and no list decides which
            // types may have one: VARCHAR2 with Length 10 gives "VARCHAR2(10)", DATE without one
            // just "DATE".
            if (!length.IsEmpty()) {
                if (int rc = Sized(f, length, u"Length")) return rc;
                text += u"(";
                text += length;
                text += u") ";
            } else {
                text += u" ";
            }
            ColumnOptions(text, ds, r, type);
        }
    }
    text += u" \n ) \n";
    // Table options are the service's own provider's variables.
    static const struct {
        const WCHAR* name;
        const WCHAR* yes;
        const WCHAR* no;
    } kOptions[] = {{u"CACHE", u" CACHE \n", u" NOCACHE \n"},
                    {u"PARALLEL", u" PARALLEL \n", u" NOPARALLEL \n"},
                    {u"ROWDEPENDENCIES", u" ROWDEPENDENCIES \n", u" NOROWDEPENDENCIES \n"},
                    {u"MONITORING", u" MONITORING \n", u" NOMONITORING \n"}};
    // Read from GetProvider, not from the provider argument that supplied the columns. Without
    // such a provider, or for a variable that is missing or neither YES nor NO, no option is
    // written.
    if (Xe_Provider* own = GetProvider()) {
        for (const auto& o : kOptions) {
            const Xe_Variant* v = own->GetVar(o.name);
            if (!v) continue;
            const Xe_WString value = v->ToString();
            if (xe_stricmpWA(value, "YES") == 0)
                text += o.yes;
            else if (xe_stricmpWA(value, "NO") == 0)
                text += o.no;
        }
    }
    // Takes out every tab in the finished text, not only those set before column names, so a tab
    // cannot serve as a separator in anything appended above.
    text.Remove(u'\t');
    f.Deliver();
    return ExecuteSQL(provider, text, nullptr, Xe_WString(), -1, 0);
}

// The unnamed last argument has no effect. Type and name both end up in the text, so each is
// checked: the type by IsDropType, the name as an identifier.
int Xe_AdapterDB::Drop(Xe_Provider* provider, const Xe_WString& name, const Xe_WString& type,
                       const Xe_WString&) {
    Xe_DBFailure f(this);
    if (int rc = Needed(f, name, u"Drop")) return rc;
    if (int rc = Needed(f, type, u"Drop")) return rc;
    Xe_WString object = name;
    // The check that follows looks at the name without this mark, since that is what gets written:
    // "EMP(*)" becomes "EMP".
    object.Replace(u"(*)", u"");
    if (int rc = Named(f, object, u"NAME")) return rc;
    if (!Xe_SqlCheck::IsDropType(type)) return f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, u"TYPE");
    Xe_WString text(u"DROP ");
    text += type;
    text += u" ";
    text += object;
    f.Deliver();
    return ExecuteSQL(provider, text, nullptr, Xe_WString(), -1, 0);
}

// Having no definition means nothing to change and returns 0, whereas the create methods record a
// failure for it. Visible rows are handled in dataset order, deleted rows after them.
int Xe_AdapterDB::AlterTable(Xe_Provider* provider) {
    const Xe_Dataset* ds = Definition(provider);
    if (!ds) return 0;
    Xe_DBFailure f(this);
    // Finds the row whose TYPE is TBLNAME and takes its NAME. Without such a row the value is
    // empty and the method stops before any statement runs.
    const Xe_Variant* tableValue =
        ds->LookupDataText(Xe_WString(u"TYPE"), Xe_WString(u"TBLNAME"), Xe_WString(u"NAME"));
    const Xe_WString table = tableValue ? tableValue->ToString() : Xe_WString();
    if (int rc = Needed(f, table, u"AlterTable")) return rc;
    if (int rc = Named(f, table, u"NAME")) return rc;
    // Holds the table's new name when the table is being renamed. With DEFAULT EMP and NAME STAFF
    // it reads "ALTER TABLE STAFF", so the TBLNAME row has to come before the column rows, which
    // would otherwise address a table not yet renamed.
    Xe_WString start(u"ALTER TABLE ");
    start += table;

    // Gives every failed row the same return code, whatever the helper answered. It uses a failure
    // object of its own because f has been delivered by then.
    auto failed = [&]() {
        Xe_DBFailure run(this);
        return run.Record(XE_DBERR_EXECUTE, XE_DBHERE, u"AlterTable");
    };
    for (int r = 0, rows = ds->GetRowCount(); r < rows; ++r) {
        const Xe_WString type = TextAt(ds, r, u"TYPE");
        // Tested before the row's state, so the table row is not taken for a column when it is
        // marked as inserted or updated.
        if (xe_stricmpWA(type, "TBLNAME") == 0) {
            const Xe_WString former = TextAt(ds, r, u"DEFAULT");
            const Xe_WString now = TextAt(ds, r, u"NAME");
            // DEFAULT carries the former table name here. Empty or equal to NAME means no rename,
            // and the loop goes on with the next row.
            if (former.IsEmpty() || xe_stricmp2W(former, now) == 0) continue;
            if (Named(f, former, u"DEFAULT") || Named(f, now, u"NAME")) {
                f.Deliver();
                return failed();
            }
            Xe_WString text;
            // Oracle gets its short form, "RENAME EMP TO STAFF"; other databases get "ALTER TABLE
            // EMP RENAME TO STAFF".
            text.Format(m_nOracle ? u"RENAME %s TO %s" : u"ALTER TABLE %s RENAME TO %s",
                        (const WCHAR*)former, (const WCHAR*)now);
            f.Deliver();
            if (ExecuteSQL(provider, text, nullptr, Xe_WString(), -1, 0) != 0) return failed();
        } else if (ds->GetRowType(r) == XE_ROW_INSERT) {
            f.Deliver();
            if (AddColumnNConstraint(provider, start, ds, r) != 0) return failed();
        } else if (ds->GetRowType(r) == XE_ROW_UPDATE) {
            // The original value against the present one shows whether the column was renamed. The
            // rename must run first because ModifyColumnNConstraint addresses the column by its
            // present name: SAL changed to PAY runs "RENAME COLUMN SAL TO PAY", then "MODIFY PAY"
            // on Oracle.
            const Xe_Variant* before = ds->GetOrgColumn(r, u"NAME");
            const Xe_WString was = before ? before->ToString() : Xe_WString();
            const Xe_WString now = TextAt(ds, r, u"NAME");
            if (xe_stricmp2W(was, now) != 0) {
                if (Named(f, was, u"NAME") || Named(f, now, u"NAME")) {
                    f.Deliver();
                    return failed();
                }
                Xe_WString text;
                text.Format(u"ALTER TABLE %s RENAME COLUMN %s TO %s", (const WCHAR*)table,
                            (const WCHAR*)was, (const WCHAR*)now);
                f.Deliver();
                if (ExecuteSQL(provider, text, nullptr, Xe_WString(), -1, 0) != 0) return failed();
            }
            f.Deliver();
            if (ModifyColumnNConstraint(provider, start, ds, r) != 0) return failed();
        }
    }
    // Deleted rows have their own numbering from 0, so d must go only to methods that read the
    // deleted rows, as DropColumnNConstraint does.
    for (int d = 0, rows = ds->GetDelRowCount(); d < rows; ++d) {
        f.Deliver();
        if (DropColumnNConstraint(provider, start, ds, d) != 0) return failed();
    }
    return 0;
}

// Continues start, which already holds "ALTER TABLE" and the name. For a column SAL of type NUMBER
// with Length 10 the statement becomes "ALTER TABLE EMP ADD SAL NUMBER(10)", white space aside.
int Xe_AdapterDB::AddColumnNConstraint(Xe_Provider* provider, const Xe_WString& start,
                                       const Xe_Dataset* ds, int row) {
    // A row outside the dataset gives -1 with nothing recorded; AlterTable's loop keeps within the
    // range.
    if (!ds || row < 0 || row >= ds->GetRowCount()) return -1;
    static const WCHAR* const kName = u"AddColumnNConstraint";
    Xe_DBFailure f(this);
    const Xe_WString type = TextAt(ds, row, u"Type");
    if (int rc = Needed(f, type, kName)) return rc;
    Xe_WString text = start;
    text += u"\n\tADD ";
    const Xe_WString name = TextAt(ds, row, u"Name");
    if (OneOf(type, kAddTypes)) {
        if (int rc = Needed(f, name, kName)) return rc;
        if (int rc = Named(f, name, u"Name")) return rc;
        text += name;
        // The type is passed twice because an added column is written just as it was sent, with no
        // prefix to remove.
        if (int rc = ColumnPart(f, text, ds, row, type, type, kAddLengthTypes, kName)) return rc;
    } else if (IsConstraint(type)) {
        if (int rc = Needed(f, name, kName)) return rc;
        if (int rc = Named(f, name, u"Name")) return rc;
        if (int rc = ConstraintPart(f, text, ds, row, type, name, kName)) return rc;
    }
    f.Deliver();
    return ExecuteSQL(provider, text, nullptr, Xe_WString(), -1, 0);
}

// Differs from the Add method in two ways: the keyword depends on the database, and the type loses
// its prefixes before it is written. Row has to be a visible row, and name the column's present
// name.
int Xe_AdapterDB::ModifyColumnNConstraint(Xe_Provider* provider, const Xe_WString& start,
                                          const Xe_Dataset* ds, int row) {
    if (!ds || row < 0 || row >= ds->GetRowCount()) return -1;
    static const WCHAR* const kName = u"AddColumnNConstraint";
    Xe_DBFailure f(this);
    const Xe_WString type = TextAt(ds, row, u"Type");
    if (int rc = Needed(f, type, kName)) return rc;
    Xe_WString text = start;
    const Xe_WString name = TextAt(ds, row, u"Name");
    if (OneOf(type, kModifyTypes)) {
        if (int rc = Needed(f, name, kName)) return rc;
        if (int rc = Named(f, name, u"Name")) return rc;
        text += m_nOracle ? u" MODIFY " : u" ALTER COLUMN ";
        text += name;
        // Removes the pieces from the inside out: SQL_TYPE_TIMESTAMP becomes TYPE_TIMESTAMP, then
        // TIMESTAMP, while a plain NUMBER passes through unchanged.
        const Xe_WString written =
            WithoutPiece(WithoutPiece(WithoutPiece(type, "SQL_"), "TYPE_"), "INTERVAL_");
        // The length is decided by the type as sent, but the default's quoting by the shortened
        // one: SQL_CHAR is quoted as CHAR is.
        if (int rc = ColumnPart(f, text, ds, row, type, written, kModifyLengthTypes, kName))
            return rc;
    } else if (xe_stricmpWA(type, "PRIMARY KEY") == 0) {
        if (int rc = Needed(f, name, kName)) return rc;
        if (int rc = Named(f, name, u"Name")) return rc;
        if (int rc = ConstraintPart(f, text, ds, row, type, name, kName)) return rc;
    }
    f.Deliver();
    return ExecuteSQL(provider, text, nullptr, Xe_WString(), -1, 0);
}

// Reads type and name from the deleted rows, so deletedRow is not a visible row's number. A type
// from kModifyTypes drops a column, a constraint type drops the constraint of that name.
int Xe_AdapterDB::DropColumnNConstraint(Xe_Provider* provider, const Xe_WString& start,
                                        const Xe_Dataset* ds, int deletedRow) {
    if (!ds) return -1;
    const int deleted = ds->GetDelRowCount();
    // Comes before the range check, so with no deleted rows any row number returns 0 and not -1.
    if (deleted <= 0) return 0;
    if (deletedRow < 0 || deletedRow >= deleted) return -1;
    static const WCHAR* const kName = u"DropColumnNConstraint";
    Xe_DBFailure f(this);
    const Xe_WString type = DeletedTextAt(ds, deletedRow, u"Type");
    if (int rc = Needed(f, type, kName)) return rc;
    Xe_WString text = start;
    text += u" DROP ";
    const bool column = OneOf(type, kModifyTypes);
    if (column || IsConstraint(type)) {
        const Xe_WString name = DeletedTextAt(ds, deletedRow, u"Name");
        if (int rc = Needed(f, name, kName)) return rc;
        if (int rc = Named(f, name, u"Name")) return rc;
        text += column ? u" COLUMN " : u" CONSTRAINT ";
        text += name;
    }
    f.Deliver();
    // Records the failed run under its own name, where the Add and Modify methods return
    // ExecuteSQL's code as it is. The object is made only now because f was delivered before the
    // run.
    if (ExecuteSQL(provider, text, nullptr, Xe_WString(), -1, 0) != 0) {
        Xe_DBFailure run(this);
        return run.Record(XE_DBERR_EXECUTE, XE_DBHERE, kName);
    }
    return 0;
}
