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

// The outer join keeps an object that has no row in user_tab_comments, with null comments; a plain
// join would drop it from the list. Names that start with BIN$ are tables Oracle holds in its
// recycle bin, so dropped tables stay out.
const WCHAR kTableList[] = u"select a.table_name, a.table_type, b.comments\n"
                           u"  from cat  a, user_tab_comments b \n"
                           u" where a.table_name = b.table_name(+) \n"
                           u"   and a.table_type = b.table_type(+) \n"
                           u"   and a.table_name not like 'BIN$%' \n"
                           u" order by table_name";

// The length text has two parts. NUMBER(10,2) gives '10' and then ',2', so "10,2"; VARCHAR2(20)
// has no precision, so the second decode gives null and "20" is left. A NUMBER declared without
// precision gives null. The nullable column holds 'N' for a mandatory column and null for the
// others. upper() lets a table name typed in small letters match the dictionary.
const WCHAR kColumnList[] =
    u"select column_name name, data_type type, \n"
    u"       decode(data_type, 'NUMBER', data_precision, data_length)|| \n"
    u"       decode(data_precision, NULL, NULL, decode(data_type, 'NUMBER', ','||data_scale)) len, \n"
    u"       decode(nullable, 'N', nullable) NULLABLE \n"
    u"  from user_tab_columns \n"
    u" where table_name = upper(:tblname) \n"
    u"order by column_id";

// The index name stands only on the row of its first column, with (*) after it when the index is
// unique. A unique index PK_A on A and B gives the rows "PK_A(*)", A and null, B, so a reader
// takes a null name as a further column of the index above.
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

// The text ends inside an open quote: GetPlan appends the statement id and the closing quote. The
// walk starts at id 0 and goes from parent to child, so level is the depth of a step. The prior
// statement_id test keeps it from crossing into another plan whose rows have the same ids.
const WCHAR kPlanQuery[] = u"select level, \n"
                           u"\toperation||' '||options|| \n"
                           u"\t' '||object_name||' '||object_type plan \n"
                           u"from plan_table\n"
                           u"connect by prior id = parent_id\n"
                           u"\t    and prior statement_id = statement_id \n"
                           u"start with id = 0 \n"
                           u"\t    and statement_id = '";

} // namespace

// The query has no variables and no input dataset, hence the null chain, the empty name and row
// -1.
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
    return DictionaryTableSchema(provider, table, outName);
}

int Xe_OracleService::GetPriKeyColList(Xe_Provider* provider, const Xe_WString& table,
                                       Xe_WStrList& keys) {
    return DictionaryKeyColumns(provider, table, keys);
}

// Describes the columns of a select and turns that layout into variables in outName, without
// fetching rows. The layout sits in a temporary dataset that shares its name with the cursor.
int Xe_OracleService::MakeVariables(Xe_Provider* provider, const Xe_WString& statement,
                                    const Xe_WString& outName) {
    Xe_WString name;
    name.Format(u"%s_%d", (const WCHAR*)outName, ++m_nCounter);
    auto* cursor = static_cast<Xe_OraCursor*>(OpenCursor(provider, name, statement));
    Xe_DBFailure f(this);
    if (!cursor) return f.Add(XE_DBERR_QUERY, XE_DBHERE);
    // A statement that returns no rows has no layout to give. That counts as success, and outName
    // is left untouched.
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
    // The code starts as a failure, so a failed describe or an absent dataset keeps it. Only
    // DescribeColumns can replace it, and the test below then stops at rc before it reaches a null
    // layout.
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
    // The output is added only once the layout has proved good, so the failures above leave an
    // existing outName as it was.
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
    FillVariables(*layout, *out);
    provider->DeleteDataset(name);
    RemoveCursor(name);
    return 0;
}

// Three statements share one id: EXPLAIN PLAN writes the steps to plan_table without running the
// statement, the query reads them into outName, and the delete removes them.
int Xe_OracleService::GetPlan(Xe_Provider* provider, const Xe_WString& statement,
                              const Xe_WString& outName) {
    if (statement.IsEmpty()) return -1;
    Xe_WString plan;
    // The process id separates processes on one machine and the counter separates calls on this
    // service. Process 4242 with the counter at 6 gives "plan4242_7". The id is made of letters,
    // digits and an underscore, so it fits between quotes as it is.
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
    // The delete names this id alone, so plans that others keep in the same table stay. It must
    // follow the query, which reads these rows.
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
