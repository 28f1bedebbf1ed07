// The ODBC schema lists: the catalog functions' rows copied into fixed layouts, or,
// for an Oracle data source, the data dictionary's queries; and the variables of a
// statement's result.
#include <string>

#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeFrameLib/Xe_Provider.h"
#include "plugins/DbLinkOdbc/Xe_ODBCService.h"

namespace {

// The "(+)" marks make these outer joins, so a table without a row in all_tab_comments is still
// listed, with a null comment.
const WCHAR kTableList[] = u"select a.table_name, a.table_type, b.comments\n"
                           u"  from cat  a, all_tab_comments b \n"
                           u" where a.table_name = b.table_name(+) \n"
                           u"   and a.table_type = b.table_type(+) \n"
                           u" order by table_name";

// The length text is put together in two parts. A NUMBER with precision 10 and scale 2 gives "10"
// and ",2", hence "10,2"; a type without precision, of data length 30, gives "30" and a null,
// which Oracle joins as nothing. NULLABLE shows "N" for a mandatory column and null otherwise. The
// table name is compared in upper case.
const WCHAR kColumnList[] =
    u"select column_name name, data_type type, \n"
    u"       decode(data_type, 'NUMBER', data_precision, data_length)|| \n"
    u"       decode(data_precision, NULL, NULL, decode(data_type, 'NUMBER', ','||data_scale)) len, \n"
    u"       decode(nullable, 'N', nullable) NULLABLE \n"
    u"  from all_tab_columns \n"
    u" where table_name = upper(:tblname) \n"
    u"order by column_id";

// The index name appears only beside the column at position 1, with "(*)" added when the index is
// unique. A unique index IX on A and B gives the rows "IX(*)", A and null, B.
const WCHAR kIndexList[] =
    u"select decode(pos,1,idx_name||decode(unq,'UNIQUE','(*)')) idx_name, col_name \n"
    u"  from ( \n"
    u"       select x.index_name idx_name,  y.uniqueness unq, \n"
    u"              x.column_name col_name, x.column_position pos \n"
    u"         from all_ind_columns x, all_indexes y \n"
    u"        where x.table_name = upper(:tblname) \n"
    u"          and x.table_name = y.table_name \n"
    u"          and x.index_name = y.index_name \n"
    u"     group by x.index_name, y.uniqueness, x.column_position, x.column_name ) ";

// The ODBC names of the catalog's type codes; others have none.
const WCHAR* TypeName(int code) {
    switch (code) {
    case SQL_CHAR: return u"SQL_CHAR";
    case SQL_VARCHAR: return u"SQL_VARCHAR";
    case SQL_WCHAR: return u"SQL_WCHAR";
    case SQL_WVARCHAR: return u"SQL_WVARCHAR";
    case SQL_SMALLINT: return u"SQL_SMALLINT";
    case SQL_INTEGER: return u"SQL_INTEGER";
    case SQL_TINYINT: return u"SQL_TINYINT";
    case SQL_DECIMAL: return u"SQL_DECIMAL";
    case SQL_NUMERIC: return u"SQL_NUMERIC";
    case SQL_REAL: return u"SQL_REAL";
    case SQL_DOUBLE: return u"SQL_DOUBLE";
    case SQL_BIGINT: return u"SQL_BIGINT";
    case SQL_GUID: return u"SQL_GUID";
    case SQL_TYPE_DATE: return u"SQL_TYPE_DATE";
    case SQL_LONGVARCHAR: return u"SQL_LONGVARCHAR";
    case SQL_WLONGVARCHAR: return u"SQL_WLONGVARCHAR";
    case SQL_VARBINARY: return u"SQL_VARBINARY";
    case SQL_LONGVARBINARY: return u"SQL_LONGVARBINARY";
    case SQL_TYPE_TIME: return u"SQL_TYPE_TIME";
    case SQL_TYPE_TIMESTAMP: return u"SQL_TYPE_TIMESTAMP";
    case SQL_INTERVAL_MONTH: return u"SQL_INTERVAL_MONTH";
    case SQL_INTERVAL_YEAR: return u"SQL_INTERVAL_YEAR";
    case SQL_INTERVAL_YEAR_TO_MONTH: return u"SQL_INTERVAL_YEAR_TO_MONTH";
    case SQL_INTERVAL_DAY: return u"SQL_INTERVAL_DAY";
    case SQL_INTERVAL_HOUR: return u"SQL_INTERVAL_HOUR";
    case SQL_INTERVAL_MINUTE: return u"SQL_INTERVAL_MINUTE";
    case SQL_INTERVAL_SECOND: return u"SQL_INTERVAL_SECOND";
    case SQL_INTERVAL_DAY_TO_HOUR: return u"SQL_INTERVAL_DAY_TO_HOUR";
    case SQL_INTERVAL_DAY_TO_MINUTE: return u"SQL_INTERVAL_DAY_TO_MINUTE";
    case SQL_INTERVAL_DAY_TO_SECOND: return u"SQL_INTERVAL_DAY_TO_SECOND";
    case SQL_INTERVAL_HOUR_TO_MINUTE: return u"SQL_INTERVAL_HOUR_TO_MINUTE";
    case SQL_INTERVAL_HOUR_TO_SECOND: return u"SQL_INTERVAL_HOUR_TO_SECOND";
    case SQL_INTERVAL_MINUTE_TO_SECOND: return u"SQL_INTERVAL_MINUTE_TO_SECOND";
    case SQL_BIT: return u"SQL_BIT";
    default: return u"";
    }
}

// A catalog row's cell as text, or "" when the result has no such column.
Xe_WString Cell(const Xe_Dataset& ds, int row, const WCHAR* column) {
    const int at = ds.GetColIndex(column);
    return at < 0 ? Xe_WString() : ds.GetColumnNN(row, at).ToString();
}

// The length text of a catalog column row: the size, and ",digits" when not 0.
Xe_WString LengthText(const Xe_Dataset& ds, int row) {
    // The second name of each pair is tried only when the result lacks the first; with neither
    // present the number is 0. Size 10 with digits 2 gives "10,2", size 30 with digits 0 gives
    // "30".
    const int sizeAt = ds.GetColIndex(u"COLUMN_SIZE") >= 0 ? ds.GetColIndex(u"COLUMN_SIZE")
                                                            : ds.GetColIndex(u"LENGTH");
    const int digitsAt = ds.GetColIndex(u"DECIMAL_DIGITS") >= 0 ? ds.GetColIndex(u"DECIMAL_DIGITS")
                                                                 : ds.GetColIndex(u"RADIX");
    const LONG size = sizeAt < 0 ? 0 : (LONG)ds.GetColumnNN(row, sizeAt).ToInteger();
    const LONG digits = digitsAt < 0 ? 0 : (LONG)ds.GetColumnNN(row, digitsAt).ToInteger();
    Xe_WString text;
    if (digits != 0)
        text.Format(u"%d,%d", (int)size, (int)digits);
    else
        text.Format(u"%d", (int)size);
    return text;
}

} // namespace

// Puts the driver's own escape text before "_", "%" and the escape character itself, so that a
// table name matches literally. With "\" as the escape, MY_TAB becomes MY\_TAB and no longer
// matches MYXTAB. If the driver reports no escape, the name is returned unchanged and its "_" and
// "%" act as wildcards.
std::u16string Xe_ODBCService::EscapePattern(const Xe_WString& table) {
    SQLWCHAR escape[8] = {0};
    SQLSMALLINT length = 0;
    std::u16string esc;
    // SQLGetInfoW counts in bytes both ways, hence sizeof for the buffer and the halved length.
    // The cap of 7 characters keeps the copy inside the buffer of 8 with its terminator.
    if (m_hDbc && XeOdbcOk(SQLGetInfoW(m_hDbc, SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape,
                                        &length)))
        esc.assign(reinterpret_cast<const char16_t*>(escape),
                   (size_t)std::max<SQLSMALLINT>(0, std::min<SQLSMALLINT>(length / 2, 7)));
    std::u16string out;
    const WCHAR* p = table;
    for (int i = 0, n = table.GetLength(); p && i < n; ++i) {
        if (!esc.empty() && (p[i] == u'_' || p[i] == u'%' || std::u16string_view(&p[i], 1) == esc))
            out += esc;
        out += p[i];
    }
    return out;
}

// Answers 1 when there is no connection or the driver cannot tell, so the catalog call is then
// tried and reports its own error. Only a clear "not present" gives 0.
int Xe_ODBCService::HasPrimaryKeys() {
    SQLUSMALLINT present = SQL_TRUE;
    if (!m_hDbc || !XeOdbcOk(SQLGetFunctions(m_hDbc, SQL_API_SQLPRIMARYKEYS, &present))) return 1;
    return present ? 1 : 0;
}

// Runs one catalog function on a temporary cursor, fetches its rows into a temporary dataset of
// the same name, and copies the wanted cells into outName or, when keys is given, into that list.
// The cursor is removed on each way out once it has been created. Returns 0 on success; a result
// without rows still gives outName its columns.
int Xe_ODBCService::CatalogCopy(Xe_Provider* provider, Catalog kind, const WCHAR* prefix,
                                const WCHAR* op, const Xe_WString& table,
                                const Xe_WString& outName, Xe_WStrList* keys) {
    Xe_WString name;
    // The counter gives each call its own name, so the temporary cursor and dataset do not collide
    // with those of an earlier call.
    name.Format(u"%s%d", prefix, ++m_nCounter);
    Xe_DBFailure f(this);
    int rc = 0;
    Xe_ODBCCursor* cursor = FindOrAddCursor(name, f, rc);
    if (!cursor) {
        // Callers after primary keys get -1 here instead of the error code that the other lists
        // return.
        if (rc != 0) return keys || kind == Catalog::Keys ? -1 : rc;
        return f.Record(XE_DBERR_BAD_CURSOR, XE_DBHERE);
    }
    const WCHAR* p = table;
    // SQLPrimaryKeysW takes a plain name, not a pattern, so this copy is left unescaped; an escape
    // character in it would be read as part of the name.
    std::u16string exact(p ? p : u"", (size_t)table.GetLength());
    SQLRETURN status;
    switch (kind) {
    case Catalog::Schema:
    case Catalog::Columns: {
        // The name is a pattern to the driver: "_" and "%" stand for themselves.
        std::u16string pattern = EscapePattern(table);
        // Null catalog and schema names mean no restriction, so tables of the same name in several
        // schemas can all contribute rows. SQL_NTS relies on the terminator that the string keeps
        // behind its data.
        status = SQLColumnsW(cursor->GetStatement(), nullptr, 0, nullptr, 0,
                             reinterpret_cast<SQLWCHAR*>(pattern.data()), SQL_NTS, nullptr, 0);
        break;
    }
    case Catalog::Tables: {
        // ODBC accepts the type list with or without quotes around each type. It is held in a
        // string because the function wants a non-const pointer.
        std::u16string types = u"'TABLE','VIEW'";
        status = SQLTablesW(cursor->GetStatement(), nullptr, 0, nullptr, 0, nullptr, 0,
                            reinterpret_cast<SQLWCHAR*>(types.data()), SQL_NTS);
        break;
    }
    default:
        status = SQLPrimaryKeysW(cursor->GetStatement(), nullptr, 0, nullptr, 0,
                                 reinterpret_cast<SQLWCHAR*>(exact.data()), SQL_NTS);
        break;
    }
    // MarkCatalogResult runs only if the catalog function succeeded. The diagnostics are read
    // before RemoveCursor because they belong to the cursor's statement.
    if (!XeOdbcOk(status) || cursor->MarkCatalogResult(f) != 0) {
        SetODBCError(cursor->GetStatement(), f);
        RemoveCursor(name);
        return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, op);
    }
    f.Deliver();
    // The first call asks for 0 rows, the loop then for 10 at a time as long as the answer is 0.
    // XE_DB_NO_DATA is the normal end, and each other code is an error.
    rc = FetchCursor(provider, name, name, 0, 1);
    while (rc == 0) rc = FetchCursor(provider, name, name, 10, 0);
    if (rc != XE_DB_NO_DATA) {
        RemoveCursor(name);
        return f.Record(XE_DBERR_FETCH, XE_DBHERE, op);
    }
    const Xe_Dataset* rows = provider ? provider->GetDataset(name) : nullptr;
    if (!rows) {
        RemoveCursor(name);
        f.Record(XE_DBERR_RESULT_DATASET, XE_DBHERE);
        return f.Add(XE_DBERR_FETCH, XE_DBHERE, op);
    }
    if (keys) {
        // The names are added to whatever the list already holds. No output dataset is made on
        // this path, so outName is not used.
        for (int r = 0, n = rows->GetRowCount(); r < n; ++r)
            keys->Add(Cell(*rows, r, u"COLUMN_NAME"));
        provider->DeleteDataset(name);
        RemoveCursor(name);
        return 0;
    }
    const Xe_Dataset empty;
    Xe_Dataset* out = provider->GetSafeDataset(provider->AddDataset(outName, &empty));
    // The rows are looked up again because adding the output dataset may have moved them; the
    // earlier pointer must not be used after that.
    rows = provider->GetDataset(name);
    // Source and target must be two datasets, since the loop below appends to one while reading
    // the other.
    if (!out || !rows || out == rows) {
        RemoveCursor(name);
        f.Record(XE_DBERR_RESULT_DATASET, XE_DBHERE);
        return f.Add(XE_DBERR_FETCH, XE_DBHERE, op);
    }
    out->SetUpdate(0);
    switch (kind) {
    case Catalog::Schema:
        out->AddColumn(u"NAME", XE_COL_STRING, 32, 1);
        out->AddColumn(u"TYPE", XE_COL_STRING, 32, 1);
        out->AddColumn(u"LENGTH", XE_COL_STRING, 10, 1);
        out->AddColumn(u"NULLABLE", XE_COL_STRING, 10, 1);
        out->AddColumn(u"DEFAULT", XE_COL_STRING, 255, 1);
        break;
    case Catalog::Columns:
        out->AddColumn(u"NAME", XE_COL_STRING, 32, 1);
        out->AddColumn(u"TYPE", XE_COL_STRING, 32, 1);
        out->AddColumn(u"LEN", XE_COL_STRING, 10, 1);
        out->AddColumn(u"NULLABLE", XE_COL_STRING, 10, 1);
        break;
    // These are the same three columns that kTableList selects, so both sources give one layout.
    // The catalog copy leaves COMMENTS unset.
    case Catalog::Tables:
        out->AddColumn(u"TABLE_NAME", XE_COL_STRING, 32, 1);
        out->AddColumn(u"TABLE_TYPE", XE_COL_STRING, 16, 1);
        out->AddColumn(u"COMMENTS", XE_COL_STRING, 128, 1);
        break;
    case Catalog::Keys:
        out->AddColumn(u"INDEX_NAME", XE_COL_STRING, 32, 1);
        out->AddColumn(u"COL_NAME", XE_COL_STRING, 32, 1);
        break;
    }
    // Storage order is not the order of adding: the columns are found by name.
    const bool schema = kind == Catalog::Schema;
    // Each kind looks up its own names, and an index that a kind does not have is not used by its
    // branch below: tables and keys fill c0 and c1 only.
    const int c0 = out->GetColIndex(kind == Catalog::Tables ? u"TABLE_NAME"
                                    : kind == Catalog::Keys ? u"INDEX_NAME"
                                                            : u"NAME");
    const int c1 = out->GetColIndex(kind == Catalog::Tables ? u"TABLE_TYPE"
                                    : kind == Catalog::Keys ? u"COL_NAME"
                                                            : u"TYPE");
    const int c2 = out->GetColIndex(schema ? u"LENGTH" : u"LEN");
    const int c3 = out->GetColIndex(u"NULLABLE");
    for (int r = 0, n = rows->GetRowCount(); r < n; ++r) {
        const int at = out->AppendRow(1);
        switch (kind) {
        case Catalog::Schema:
        case Catalog::Columns: {
            out->SetColumn(at, c0, Cell(*rows, r, u"COLUMN_NAME"));
            const int typeAt = rows->GetColIndex(u"DATA_TYPE");
            // A result without DATA_TYPE is treated as code 0, for which TypeName returns an empty
            // text.
            out->SetColumn(at, c1,
                           Xe_WString(TypeName(
                               typeAt < 0 ? 0 : (int)rows->GetColumnNN(r, typeAt).ToInteger())));
            out->SetColumn(at, c2, LengthText(*rows, r));
            // ODBC writes 0 for a column that refuses nulls. The schema list turns that into "NO"
            // and all else, unknown or missing included, into "YES"; the column list passes the
            // catalog's own text through.
            const Xe_WString nullable = Cell(*rows, r, u"NULLABLE");
            if (kind == Catalog::Schema)
                out->SetColumn(at, c3, Xe_WString(nullable == u"0" ? u"NO" : u"YES"));
            else
                out->SetColumn(at, c3, nullable);
            break;
        }
        case Catalog::Tables:
            out->SetColumn(at, c0, Cell(*rows, r, u"TABLE_NAME"));
            out->SetColumn(at, c1, Cell(*rows, r, u"TABLE_TYPE"));
            break;
        case Catalog::Keys:
            // The key's name is repeated on each of its columns, unlike the Oracle query, which
            // shows the index name on the first column only.
            out->SetColumn(at, c0, Cell(*rows, r, u"PK_NAME"));
            out->SetColumn(at, c1, Cell(*rows, r, u"COLUMN_NAME"));
            break;
        }
    }
    provider->DeleteDataset(name);
    RemoveCursor(name);
    return 0;
}

// An Oracle source is answered from the data dictionary, others from SQLColumnsW. The same switch
// on m_nOracle opens each of the list methods below.
int Xe_ODBCService::GetTableSchema(Xe_Provider* provider, const Xe_WString& table,
                                   const Xe_WString& outName) {
    if (m_nOracle) return DictionaryTableSchema(provider, table, outName);
    return CatalogCopy(provider, Catalog::Schema, u"_GetTblSchm_", u"GetTableSchema", table,
                       outName, nullptr);
}

int Xe_ODBCService::GetTableList(Xe_Provider* provider, const Xe_WString& outName) {
    if (m_nOracle)
        return ExecuteQuery(provider, Xe_WString(kTableList), nullptr, Xe_WString(), -1, outName, 0);
    return CatalogCopy(provider, Catalog::Tables, u"_TableList_", u"GetTableList", Xe_WString(),
                       outName, nullptr);
}

int Xe_ODBCService::GetColumnList(Xe_Provider* provider, const Xe_WString& table,
                                  const Xe_WString& outName) {
    if (m_nOracle) return QueryTable(provider, kColumnList, table, outName);
    return CatalogCopy(provider, Catalog::Columns, u"_ColList_", u"GetColumnList", table, outName,
                       nullptr);
}

// For Oracle this lists the table's indexes; for other sources only the primary key, which is what
// SQLPrimaryKeysW can supply.
int Xe_ODBCService::GetIndexList(Xe_Provider* provider, const Xe_WString& table,
                                 const Xe_WString& outName) {
    if (m_nOracle) return QueryTable(provider, kIndexList, table, outName);
    // Without SQLPrimaryKeys in the driver the caller still gets a dataset of the usual layout,
    // with one row whose INDEX_NAME carries a notice instead of a name. The answer is 0, so code
    // reading the list must expect that row.
    if (!HasPrimaryKeys()) {
        if (!provider) return 0;
        const Xe_Dataset empty;
        Xe_Dataset* out = provider->GetSafeDataset(provider->AddDataset(outName, &empty));
        if (!out) return 0;
        out->SetUpdate(0);
        out->AddColumn(u"INDEX_NAME", XE_COL_STRING, 32, 1);
        out->AddColumn(u"COL_NAME", XE_COL_STRING, 32, 1);
        out->SetColumn(out->AppendRow(1), out->GetColIndex(u"INDEX_NAME"),
                       Xe_WString(u"NOT-Supproted"));
        return 0;
    }
    return CatalogCopy(provider, Catalog::Keys, u"_IdxList_", u"GetIndexList", table, outName,
                       nullptr);
}

int Xe_ODBCService::GetPriKeyColList(Xe_Provider* provider, const Xe_WString& table,
                                     Xe_WStrList& keys) {
    if (m_nOracle) return DictionaryKeyColumns(provider, table, keys);
    // Success with the list untouched: a caller cannot tell this from a table that has no primary
    // key.
    if (!HasPrimaryKeys()) return 0;
    return CatalogCopy(provider, Catalog::Keys, u"_IdxList_", u"GetPriKeyColList", table,
                       Xe_WString(), &keys);
}

// Opens the statement under a temporary name, describes its result columns into a layout dataset
// without fetching rows here, and lets FillVariables turn that layout into outName. The temporary
// dataset and cursor are removed after a successful run.
int Xe_ODBCService::MakeVariables(Xe_Provider* provider, const Xe_WString& statement,
                                  const Xe_WString& outName) {
    Xe_WString name;
    name.Format(u"%s_%d", (const WCHAR*)outName, ++m_nCounter);
    // The unchecked cast holds only while OpenCursor of this service hands out Xe_ODBCCursor
    // objects.
    auto* cursor = static_cast<Xe_ODBCCursor*>(OpenCursor(provider, name, statement));
    Xe_DBFailure f(this);
    if (!cursor) return f.Add(XE_DBERR_QUERY, XE_DBHERE);
    // A statement without a result has no columns to describe; that is a success, and outName is
    // not created.
    if (!cursor->IsResult() || !provider) {
        RemoveCursor(name);
        return 0;
    }
    Xe_Dataset* layout = provider->GetSafeDataset(name);
    // A dataset that already exists under the temporary name is reused; DescribeColumns clears it
    // before adding the columns.
    if (!layout) {
        const Xe_Dataset empty;
        layout = provider->GetSafeDataset(provider->AddDataset(name, &empty));
    }
    // The order matters: the count is meaningful only after DescribeColumns has filled the layout.
    // A layout without columns is treated as a failure.
    if (!layout || cursor->DescribeColumns(layout) != 0 || layout->GetNormalCount() == 0) {
        f.Record(XE_DBERR_NO_COLUMN, XE_DBHERE);
        f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
        RemoveCursor(name);
        return XE_DBERR_FETCH;
    }
    const Xe_Dataset empty;
    Xe_Dataset* out = provider->GetSafeDataset(provider->AddDataset(outName, &empty));
    // The layout is taken again: adding the output may have moved it.
    layout = provider->GetSafeDataset(name);
    if (!out || !layout || out == layout) {
        RemoveCursor(name);
        f.Record(XE_DBERR_RESULT_DATASET, XE_DBHERE);
        return f.Add(XE_DBERR_FETCH, XE_DBHERE, u"MakeVariables");
    }
    FillVariables(*layout, *out);
    // The layout may go only now, since FillVariables reads from it.
    provider->DeleteDataset(name);
    RemoveCursor(name);
    return 0;
}
