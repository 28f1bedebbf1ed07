// The Oracle dictionary lists, the key columns of a table, the layout of a
// statement's result and the execution plan. Table names reach the queries only as
// the bound value of :tblname.
#include <unistd.h>

#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeFrameLib/Xe_Provider.h"
#include "plugins/DbLinkOra/Xe_OracleService.h"

namespace {

const WCHAR kTableList[] = u"select a.table_name, a.table_type, b.comments\n"
                           u"  from cat  a, user_tab_comments b \n"
                           u" where a.table_name = b.table_name(+) \n"
                           u"   and a.table_type = b.table_type(+) \n"
                           u"   and a.table_name not like 'BIN$%' \n"
                           u" order by table_name";

const WCHAR kColumnList[] =
    u"select column_name name, data_type type, \n"
    u"       decode(data_type, 'NUMBER', data_precision, data_length)|| \n"
    u"       decode(data_precision, NULL, NULL, decode(data_type, 'NUMBER', ','||data_scale)) len, \n"
    u"       decode(nullable, 'N', nullable) NULLABLE \n"
    u"  from user_tab_columns \n"
    u" where table_name = upper(:tblname) \n"
    u"order by column_id";

const WCHAR kIndexList[] =
    u"select decode(pos,1,idx_name||decode(unq,'UNIQUE','(*)')) idx_name, col_name \n"
    u"  from ( \n"
    u"       select x.index_name idx_name,  y.uniqueness unq, \n"
    u"              x.column_name col_name, x.column_position pos \n"
    u"         from user_ind_columns x, user_indexes y \n"
    u"        where x.table_name = upper(:tblname) \n"
    u"          and x.table_name = y.table_name \n"
    u"          and x.index_name = y.index_name \n"
    u"     group by x.index_name, y.uniqueness, x.column_position, x.column_name ) ";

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

const WCHAR kPlanQuery[] = u"select level, \n"
                           u"\toperation||' '||options|| \n"
                           u"\t' '||object_name||' '||object_type plan \n"
                           u"from plan_table\n"
                           u"connect by prior id = parent_id\n"
                           u"\t    and prior statement_id = statement_id \n"
                           u"start with id = 0 \n"
                           u"\t    and statement_id = '";

} // namespace

int Xe_OracleService::QueryTable(Xe_Provider* provider, const WCHAR* query,
                                 const Xe_WString& table, const Xe_WString& outName) {
    Xe_VariableList list;
    list.AddStr(Xe_WString(u"TBLNAME"), table);
    Xe_VariableListChain chain(&list);
    return ExecuteQuery(provider, Xe_WString(query), &chain, Xe_WString(), -1, outName, 0);
}

int Xe_OracleService::GetTableList(Xe_Provider* provider, const Xe_WString& outName) {
    return ExecuteQuery(provider, Xe_WString(kTableList), nullptr, Xe_WString(), -1, outName, 0);
}

int Xe_OracleService::GetColumnList(Xe_Provider* provider, const Xe_WString& table,
                                    const Xe_WString& outName) {
    return QueryTable(provider, kColumnList, table, outName);
}

int Xe_OracleService::GetIndexList(Xe_Provider* provider, const Xe_WString& table,
                                   const Xe_WString& outName) {
    return QueryTable(provider, kIndexList, table, outName);
}

int Xe_OracleService::GetTableSchema(Xe_Provider* provider, const Xe_WString& table,
                                     const Xe_WString& outName) {
    const int rc = QueryTable(provider, kTableSchema, table, outName);
    if (rc == 0) return 0;
    Xe_DBFailure f(this);
    f.Record(XE_DBERR_QUERY, XE_DBHERE, u"GetTableSchema");
    return rc;
}

int Xe_OracleService::GetPriKeyColList(Xe_Provider* provider, const Xe_WString& table,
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
            if (xe_strncmp2W(name, u"SYS_", 4) != 0) keys.Add(name);
        }
    }
    provider->DeleteDataset(kOut);
    return result;
}

int Xe_OracleService::MakeVariables(Xe_Provider* provider, const Xe_WString& statement,
                                    const Xe_WString& outName) {
    Xe_WString name;
    name.Format(u"%s_%d", (const WCHAR*)outName, ++m_nCounter);
    auto* cursor = static_cast<Xe_OraCursor*>(OpenCursor(provider, name, statement));
    Xe_DBFailure f(this);
    if (!cursor) return f.Add(XE_DBERR_QUERY, XE_DBHERE);
    if (!cursor->IsResult() || !provider) {
        RemoveCursor(name);
        return 0;
    }
    // The layout without running the statement.
    const sword status = OCIStmtExecute(m_pSvc, cursor->GetStatement(), m_pErr, 0, 0, nullptr,
                                        nullptr, OCI_DESCRIBE_ONLY);
    Xe_Dataset* layout = provider->GetSafeDataset(name);
    if (!layout) {
        const Xe_Dataset empty;
        provider->AddDataset(name, &empty);
        layout = provider->GetSafeDataset(name);
    }
    int rc = XE_DBERR_LAYOUT;
    if (status != OCI_SUCCESS)
        SetOCIError(status, f);
    else if (layout)
        rc = cursor->DescribeColumns(layout);
    if (rc != 0 || layout->GetNormalCount() == 0) {
        f.Record(XE_DBERR_NO_COLUMN, XE_DBHERE);
        f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
        provider->DeleteDataset(name);
        RemoveCursor(name);
        return rc != 0 ? rc : XE_DBERR_FETCH;
    }
    const Xe_Dataset empty;
    provider->AddDataset(outName, &empty);
    Xe_Dataset* out = provider->GetSafeDataset(outName);
    // The layout was taken again when the output is the same dataset.
    layout = provider->GetSafeDataset(name);
    if (!out || !layout || out == layout) {
        RemoveCursor(name);
        f.Record(XE_DBERR_RESULT_DATASET, XE_DBHERE);
        return f.Add(XE_DBERR_FETCH, XE_DBHERE, u"MakeVariables");
    }
    out->AddColumn(u"VAR_NAME", XE_COL_STRING, 32, 1);
    out->AddColumn(u"VAR_TYPE", XE_COL_STRING, 32, 1);
    out->AddColumn(u"VAR_LEN", XE_COL_INT, 10, 1);
    out->SetUpdate(0);
    const int nameColumn = out->GetColIndex(u"VAR_NAME");
    const int typeColumn = out->GetColIndex(u"VAR_TYPE");
    const int lengthColumn = out->GetColIndex(u"VAR_LEN");
    for (int k = 0, n = layout->GetNormalCount(); k < n; ++k) {
        const Xe_ColInfo* info = layout->GetColInfo(layout->GetColIdxByOrder(k));
        if (!info) continue;
        const int r = out->AppendRow(1);
        out->SetColumn(r, nameColumn, info->GetId());
        const WCHAR* type = info->GetType() == XE_COL_INT       ? u"Integer"
                            : info->GetType() == XE_COL_DECIMAL ? u"Decimal"
                                                                : u"String";
        out->SetColumn(r, typeColumn, Xe_WString(type));
        out->SetColumn(r, lengthColumn, (LONG)info->GetSize());
    }
    provider->DeleteDataset(name);
    RemoveCursor(name);
    return 0;
}

int Xe_OracleService::GetPlan(Xe_Provider* provider, const Xe_WString& statement,
                              const Xe_WString& outName) {
    if (statement.IsEmpty()) return -1;
    Xe_WString plan;
    plan.Format(u"plan%d_%d", (int)getpid(), ++m_nCounter);
    Xe_DBFailure f(this);

    Xe_WString explain(u"EXPLAIN PLAN SET STATEMENT_ID = '");
    explain += plan;
    explain += u"' FOR \n";
    explain += statement;
    int rc = ExecuteSQL(provider, explain, nullptr, Xe_WString(), -1, 0);
    if (rc != 0) {
        f.Record(XE_DBERR_EXECUTE, XE_DBHERE, u"GetPlan");
        return rc;
    }
    Xe_WString query(kPlanQuery);
    query += plan;
    query += u"' \n";
    rc = ExecuteQuery(provider, query, nullptr, Xe_WString(), -1, outName, 0);
    if (rc != 0) {
        f.Record(XE_DBERR_EXECUTE, XE_DBHERE, u"GetPlan");
        return rc;
    }
    Xe_WString remove(u"delete plan_table\nwhere statement_id = '");
    remove += plan;
    remove += u"'\n";
    rc = ExecuteSQL(provider, remove, nullptr, Xe_WString(), -1, 0);
    if (rc != 0) {
        f.Record(XE_DBERR_EXECUTE, XE_DBHERE, u"GetPlan");
        return rc;
    }
    return 0;
}
