// The Oracle data dictionary's answers that every driver speaking to an Oracle
// data source shares: the column schema and key column queries, the key list read
// from the query's rows, and the variables of a statement's result layout. Table
// names reach the queries only as the bound value of :tblname.
#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeFrameLib/Xe_Provider.h"

namespace {

// The column schema: ANSI joins, which every Oracle since 9i runs as they stand.
// "||" with a NULL is avoided (Oracle ignores the NULL, others give NULL), so
// the LENGTH of a text column is its length alone.
const WCHAR kTableSchema[] =
    u"select c.column_name \"NAME\", c.data_type \"TYPE\", c.data_default \"DEFAULT\",\n"
    u"       decode(c.data_type, 'NUMBER', c.data_precision, c.data_length) ||\n"
    u"       nvl(decode(c.data_precision, NULL, NULL,\n"
    u"                  decode(c.data_type, 'NUMBER', ',' || c.data_scale)), '') \"LENGTH\",\n"
    u"       decode(c.nullable, 'N', 'YES', 'NO') \"NOTNULL\",\n"
    u"       decode(m.pk, 1, 'YES', 'NO') \"PRIMARY\",\n"
    u"       decode(m.uq, 1, 'YES', 'NO') \"UNIQUE\"\n"
    u"  from user_tab_columns c\n"
    u"  left outer join (select cc.column_name,\n"
    u"                          max(decode(k.constraint_type, 'P', 1, 0)) pk,\n"
    u"                          max(decode(k.constraint_type, 'U', 1, 0)) uq\n"
    u"                     from user_constraints k\n"
    u"                     join user_cons_columns cc on cc.constraint_name = k.constraint_name\n"
    u"                                              and cc.table_name = k.table_name\n"
    u"                     join user_ind_columns ic on ic.table_name = k.table_name\n"
    u"                                             and ic.index_name = k.index_name\n"
    u"                                             and ic.column_name = cc.column_name\n"
    u"                    where k.table_name = upper(:tblname)\n"
    u"                      and k.constraint_type in ('P', 'U')\n"
    u"                      and substr(k.index_name, 1, 4) = 'SYS_'\n"
    u"                    group by cc.column_name) m\n"
    u"    on m.column_name = c.column_name\n"
    u" where c.table_name = upper(:tblname)\n"
    u" order by c.column_id";

// The key of a table: the columns of its primary key's index; without a primary
// key, those of its one unique index. A table with several unique indexes and no
// primary key has no key here (every column is compared).
const WCHAR kKeyColumns[] =
    u"select c.column_name\n"
    u"  from user_indexes i\n"
    u"  join user_ind_columns c on c.table_name = i.table_name and c.index_name = i.index_name\n"
    u"  left outer join user_constraints k on k.table_name = i.table_name\n"
    u"                                    and k.index_name = i.index_name\n"
    u"                                    and k.constraint_type = 'P'\n"
    u" where i.table_name = upper(:tblname)\n"
    u"   and i.uniqueness = 'UNIQUE'\n"
    u"   and (k.constraint_type = 'P'\n"
    u"        or (not exists (select 1 from user_constraints q\n"
    u"                         where q.table_name = i.table_name and q.constraint_type = 'P')\n"
    u"            and 1 = (select count(*) from user_indexes v\n"
    u"                      where v.table_name = i.table_name and v.uniqueness = 'UNIQUE')))\n"
    u" order by c.column_position";

} // namespace

int Xe_AdapterDB::QueryTable(Xe_Provider* provider, const WCHAR* query, const Xe_WString& table,
                             const Xe_WString& outName) {
    Xe_VariableList list;
    list.AddStr(Xe_WString(u"TBLNAME"), table);
    Xe_VariableListChain chain(&list);
    return ExecuteQuery(provider, Xe_WString(query), &chain, Xe_WString(), -1, outName, 0);
}

int Xe_AdapterDB::DictionaryTableSchema(Xe_Provider* provider, const Xe_WString& table,
                                        const Xe_WString& outName) {
    const int rc = QueryTable(provider, kTableSchema, table, outName);
    if (rc == 0) return 0;
    Xe_DBFailure f(this);
    f.Record(XE_DBERR_QUERY, XE_DBHERE, u"GetTableSchema");
    return rc;
}

int Xe_AdapterDB::DictionaryKeyColumns(Xe_Provider* provider, const Xe_WString& table,
                                       Xe_WStrList& keys) {
    static const WCHAR kOut[] = u"idxds";
    Xe_DBFailure f(this);
    const int rc = QueryTable(provider, kKeyColumns, table, Xe_WString(kOut));
    if (rc != 0) {
        f.Record(XE_DBERR_QUERY, XE_DBHERE, u"GetPriKeyColList");
        return rc;
    }
    const Xe_Dataset* found = provider ? provider->GetDataset(kOut) : nullptr;
    if (!found) return f.Record(XE_DBERR_NO_DATASET, XE_DBHERE, u"GetPriKeyColList");
    const int rows = found->GetRowCount();
    int result = 0;
    if (rows > 0) {
        const int column = found->GetColIndex(u"COLUMN_NAME");
        for (int r = 0; r < rows; ++r) {
            if (column < 0) {
                result = f.Record(XE_DBERR_NO_COLUMN, XE_DBHERE, u"GetPriKeyColList");
                break;
            }
            const Xe_WString name = found->GetColumnNN(r, column).ToString();
            if (name.IsEmpty()) {
                result = f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, u"GetPriKeyColList");
                break;
            }
            // Hidden columns of function-based indexes are no keys.
            if (xe_strncmp2W(name, u"SYS_", 4) != 0) keys.Add(name);
        }
    }
    provider->DeleteDataset(kOut);
    return result;
}

void Xe_AdapterDB::FillVariables(const Xe_Dataset& layout, Xe_Dataset& out) {
    out.AddColumn(u"VAR_NAME", XE_COL_STRING, 32, 1);
    out.AddColumn(u"VAR_TYPE", XE_COL_STRING, 32, 1);
    out.AddColumn(u"VAR_LEN", XE_COL_INT, 10, 1);
    out.SetUpdate(0);
    const int nameColumn = out.GetColIndex(u"VAR_NAME");
    const int typeColumn = out.GetColIndex(u"VAR_TYPE");
    const int lengthColumn = out.GetColIndex(u"VAR_LEN");
    for (int k = 0, n = layout.GetNormalCount(); k < n; ++k) {
        const Xe_ColInfo* info = layout.GetColInfo(layout.GetColIdxByOrder(k));
        if (!info) continue;
        const int r = out.AppendRow(1);
        out.SetColumn(r, nameColumn, info->GetId());
        const WCHAR* type = info->GetType() == XE_COL_INT       ? u"Integer"
                            : info->GetType() == XE_COL_DECIMAL ? u"Decimal"
                                                                : u"String";
        out.SetColumn(r, typeColumn, Xe_WString(type));
        out.SetColumn(r, lengthColumn, (LONG)info->GetSize());
    }
}
