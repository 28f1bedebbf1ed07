// Record search and write-back: SearchRec, ModifyRec and its steps, and the
// base's key lookup. Values reach the statements only as :placeholders; names
// from the client pass Xe_SqlCheck first.
#include "XeAdapterDB/Xe_AdapterDB.h"
#include "plugins/Common/XeAdapterDB/Xe_AdapterDBBuild.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeFrameLib/Xe_Provider.h"
#include "XeAdapterDB/Xe_SqlCheck.h"
#include "XeClassLib/Xe_Variable.h"

using namespace xe_adapterdb;

namespace {

// Searches a table and writes a client's changed rows back to it, working from the provider's
// dataset "input". ModifyRec leads the write-back: it looks up the key columns, then runs the
// insert, update and delete steps and stops at the first failure. Each of these steps writes one
// statement text and hands it to RunEach, which executes it once per matching row with that row's
// number. SearchRec reads "input" differently, as a list of conditions for one select. Nothing
// here commits or undoes, so rows written before a failure are left to the caller's transaction.
const WCHAR* const kInput = u"input";

// The ids of every column of the input dataset, each one a :placeholder; 0, or
// the code that stops the builder (recorded).
int ColumnIds(Xe_DBFailure& f, const Xe_Dataset& ds, const WCHAR* builder, Xe_WStrList& ids) {
    const int count = ds.GetColCount();
    if (count <= 0) return f.Record(XE_DBERR_COLUMN_LIST, XE_DBHERE, builder);
    for (int i = 0; i < count; ++i) {
        const Xe_ColInfo* info = ds.GetColInfo(i);
        if (!info || info->GetId().IsEmpty())
            return f.Record(XE_DBERR_COLUMN_LIST, XE_DBHERE, builder);
        // The id is written into the statement twice over, as a column name and as a placeholder,
        // so it must pass before it is collected.
        if (!Xe_SqlCheck::IsColumnId(info->GetId()))
            return f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, info->GetId());
        ids.Add(info->GetId());
    }
    return 0;
}

// The key condition of UpdateRec (old) or DeleteRec: every key, or every column
// without keys.
int KeyCondition(Xe_DBFailure& f, const Xe_Dataset& ds, const Xe_WStrList& keys, bool old,
                 const WCHAR* builder, Xe_WString& out) {
    // Declared outside the branch because use may point to it until the loop ends.
    Xe_WStrList all;
    const Xe_WStrList* use = &keys;
    // An empty key list widens the condition to the whole row, so a caller must not pass one left
    // empty by a failed lookup.
    if (keys.Count() == 0) {
        if (const int rc = ColumnIds(f, ds, builder, all)) return rc;
        use = &all;
    }
    out = u" WHERE ";
    Xe_WString part;
    for (int i = 0; i < use->Count(); ++i) {
        const Xe_WString& key = *use->GetItemNN(i);
        if (key.IsEmpty()) return f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, builder);
        if (!Xe_SqlCheck::IsColumnId(key)) return f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, key);
        if (i > 0) out += u" and ";
        // In an update the plain placeholder already carries the new value in SET, so the former
        // value needs a name of its own. Key EMPNO gives "EMPNO = :EMPNO_old" for UpdateRec and
        // "EMPNO = :EMPNO" for DeleteRec.
        part.Format(old ? u" %s = :%s_old \n" : u" %s = :%s \n", (const WCHAR*)key,
                    (const WCHAR*)key);
        out += part;
    }
    return 0;
}

// Runs a write statement for each row of a kind: the visible rows of rowType, or
// with rowType 0 the deleted rows. The first failure stops with 0x81a50138, and
// so does a run that touched no row when mustTouch is set: that row was changed
// or deleted meanwhile, and was not written.
int RunEach(Xe_AdapterDB* db, Xe_Provider* provider, const Xe_Dataset& input,
            const Xe_WString& text, int rowType, bool mustTouch, const WCHAR* builder) {
    // Deleted rows are counted and numbered apart from the visible ones; with rowType 0, r is a
    // deleted row's number, and the last argument of ExecuteSQL says so.
    const int rows = rowType ? input.GetRowCount() : input.GetDelRowCount();
    for (int r = 0; r < rows; ++r) {
        if (rowType && input.GetRowType(r) != rowType) continue;
        // The count is read straight after its own statement, before the next row's run can
        // replace it. Inserts pass mustTouch as false and go by the return code alone.
        if (db->ExecuteSQL(provider, text, nullptr, kInput, r, rowType ? 0 : 1) != 0 ||
            (mustTouch && db->GetAffectedRows() == 0)) {
            Xe_DBFailure run(db);
            return run.Record(XE_DBERR_EXECUTE, XE_DBHERE, builder);
        }
    }
    return 0;
}

// The table name of a builder: present and a name.
int CheckTable(Xe_DBFailure& f, const Xe_WString& table, const WCHAR* builder) {
    // The name becomes part of the statement text, where it cannot be bound, so the builders call
    // this before they write anything. A missing name is recorded under the builder, a malformed
    // one under TBLNAME.
    if (table.IsEmpty()) return f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, builder);
    if (!Xe_SqlCheck::IsIdentifier(table))
        return f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, u"TBLNAME");
    return 0;
}

} // namespace

// Joins the rows of "input" into one where clause. The rows "SAL > 100" with And "and", then
// "DEPTNO = 10", give "select * from EMP where SAL > 100 and DEPTNO = 10", line breaks aside.
// Without rows the whole table is selected.
int Xe_AdapterDB::SearchRec(Xe_Provider* provider, const Xe_WString& table,
                            const Xe_WString& outName) {
    Xe_DBFailure f(this);
    if (const int rc = CheckTable(f, table, u"SearchRec")) return rc;
    Xe_WString text(u"select * \n");
    text += u" from ";
    text += table;
    text += u" \n";
    const Xe_Dataset* input = provider ? provider->GetDataset(kInput) : nullptr;
    const int rows = input ? input->GetRowCount() : 0;
    if (rows > 0) {
        text += u" where \n";
        for (int r = 0; r < rows; ++r) {
            const Xe_WString expression = TextAt(input, r, u"Expression");
            if (expression.IsEmpty()) return f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, u"SearchRec");
            text += u" ";
            text += expression;
            // The last row's And is not read, as no condition follows it; on an earlier row an
            // empty one stops the search.
            if (r + 1 < rows) {
                const Xe_WString connector = TextAt(input, r, u"And");
                if (connector.IsEmpty())
                    return f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, u"SearchRec");
                text += u" ";
                text += connector;
                text += u" \n";
            }
        }
    }
    f.Deliver();
    return ExecuteQuery(provider, text, nullptr, Xe_WString(), -1, outName, 0);
}

// Names every input column once in the column list and once as a placeholder, both from ids and so
// in the same order: ENAME and SAL give "( ENAME,SAL )" and "( :ENAME,:SAL )". Without visible
// rows it returns 0 before the table name is looked at.
int Xe_AdapterDB::InsertRec(Xe_Provider* provider, const Xe_WString& table) {
    const Xe_Dataset* input = provider ? provider->GetDataset(kInput) : nullptr;
    if (!input || input->GetRowCount() <= 0) return 0;
    Xe_DBFailure f(this);
    if (const int rc = CheckTable(f, table, u"InsertRec")) return rc;
    Xe_WStrList ids;
    if (const int rc = ColumnIds(f, *input, u"InsertRec", ids)) return rc;

    Xe_WString text(u"INSERT INTO ");
    text += table;
    text += u" ( ";
    for (int i = 0; i < ids.Count(); ++i) {
        if (i) text += u",";
        text += *ids.GetItemNN(i);
    }
    text += u" ) \n";
    text += u" VALUES ( ";
    for (int i = 0; i < ids.Count(); ++i) {
        if (i) text += u",";
        text += u":";
        text += *ids.GetItemNN(i);
    }
    text += u" ) ";
    f.Deliver();
    return RunEach(this, provider, *input, text, XE_ROW_INSERT, false, u"InsertRec");
}

// Sets every input column, key columns included, so a changed key is written too; the condition
// finds the row by its former values. A row that matches nothing fails the step.
int Xe_AdapterDB::UpdateRec(Xe_Provider* provider, const Xe_WString& table,
                            const Xe_WStrList& keys) {
    const Xe_Dataset* input = provider ? provider->GetDataset(kInput) : nullptr;
    if (!input || input->GetRowCount() <= 0) return 0;
    Xe_DBFailure f(this);
    if (const int rc = CheckTable(f, table, u"UpdateRec")) return rc;
    Xe_WString condition;
    if (const int rc = KeyCondition(f, *input, keys, true, u"UpdateRec", condition)) return rc;
    Xe_WStrList ids;
    if (const int rc = ColumnIds(f, *input, u"UpdateRec", ids)) return rc;

    Xe_WString text(u"UPDATE ");
    text += table;
    text += u"\n";
    text += u" SET ";
    text += u" \n ";
    for (int i = 0; i < ids.Count(); ++i) {
        if (i) text += u",";
        text += *ids.GetItemNN(i);
        text += u" = ";
        text += u":";
        text += *ids.GetItemNN(i);
    }
    text += condition;
    f.Deliver();
    return RunEach(this, provider, *input, text, XE_ROW_UPDATE, true, u"UpdateRec");
}

int Xe_AdapterDB::DeleteRec(Xe_Provider* provider, const Xe_WString& table,
                            const Xe_WStrList& keys) {
    const Xe_Dataset* input = provider ? provider->GetDataset(kInput) : nullptr;
    // Counts the deleted rows, not the visible ones: an input whose rows were all deleted still
    // has work here.
    if (!input || input->GetDelRowCount() <= 0) return 0;
    Xe_DBFailure f(this);
    if (const int rc = CheckTable(f, table, u"DeleteRec")) return rc;
    Xe_WString condition;
    if (const int rc = KeyCondition(f, *input, keys, false, u"DeleteRec", condition)) return rc;

    Xe_WString text(u"DELETE FROM ");
    text += table;
    text += u"\n";
    text += condition;
    f.Deliver();
    return RunEach(this, provider, *input, text, 0, true, u"DeleteRec");
}

int Xe_AdapterDB::ModifyRec(Xe_Provider* provider, const Xe_WString& table) {
    {
        // A name that is no name runs nothing, not even the key lookup.
        Xe_DBFailure f(this);
        // An empty name is let through to the steps, whose CheckTable records it once there are
        // rows to write.
        if (!table.IsEmpty() && !Xe_SqlCheck::IsIdentifier(table))
            return f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, u"TBLNAME");
    }
    Xe_WStrList keys;
    int step = 0;
    // The lookup comes first because UpdateRec and DeleteRec need its keys. The chain leaves later
    // steps unrun after a failure, and step keeps the code of the one that failed.
    if (GetPriKeyColList(provider, table, keys) != 0)
        step = XE_DBERR_PRIMARY_KEY;
    else if (InsertRec(provider, table) != 0)
        step = XE_DBERR_INSERT;
    else if (UpdateRec(provider, table, keys) != 0)
        step = XE_DBERR_UPDATE;
    else if (DeleteRec(provider, table, keys) != 0)
        step = XE_DBERR_DELETE;
    if (step == 0) return 0;
    Xe_DBFailure f(this);
    return f.Record(step, XE_DBHERE, u"ModifyRec");
}

// Fills keys in index order through a bound query and the scratch dataset "idxds". The query
// raises the name to upper case, as Oracle stores unquoted names: "emp" finds EMP. No rows is no
// failure and leaves keys empty, which makes KeyCondition compare every column.
int Xe_AdapterDB::GetPriKeyColList(Xe_Provider* provider, const Xe_WString& table,
                                   Xe_WStrList& keys) {
    keys.Clear();
    // The table's unique index in the Oracle dictionary; the name reaches the
    // query only as the bound value of :tblname.
    static const WCHAR* const kQuery =
        u"SELECT COLUMN_NAME FROM USER_IND_COLUMNS WHERE INDEX_NAME = "
        u"(SELECT INDEX_NAME FROM USER_INDEXES WHERE TABLE_NAME = upper(:tblname) "
        u"AND UNIQUENESS = 'UNIQUE') ORDER BY COLUMN_POSITION";
    static const WCHAR* const kOut = u"idxds";
    Xe_VariableList list;
    list.AddStr(Xe_WString(u"TBLNAME"), table);
    Xe_VariableListChain chain(&list);
    Xe_DBFailure f(this);
    if (ExecuteQuery(provider, Xe_WString(kQuery), &chain, Xe_WString(), -1, Xe_WString(kOut), 0) !=
        0)
        return f.Record(XE_DBERR_QUERY, XE_DBHERE, u"GetPriKeyColList");
    const Xe_Dataset* found = provider ? provider->GetDataset(kOut) : nullptr;
    if (!found) return f.Record(XE_DBERR_NO_DATASET, XE_DBHERE, kOut);
    int rc = 0;
    const int column = found->GetColIndex(u"COLUMN_NAME");
    for (int r = 0, rows = found->GetRowCount(); r < rows && rc == 0; ++r) {
        if (column < 0) {
            rc = f.Record(XE_DBERR_NO_COLUMN, XE_DBHERE, u"GetPriKeyColList");
            break;
        }
        const Xe_WString name = found->GetColumnNN(r, column).ToString();
        // A name beginning with SYS_ is passed over without a failure, while an empty one ends the
        // loop through rc.
        if (name.IsEmpty())
            rc = f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, u"GetPriKeyColList");
        else if (xe_strncmp2W(name, u"SYS_", 4) != 0)
            keys.Add(name);
    }
    // A partial key would match more rows than the full one, so a failure hands back none.
    if (rc != 0) keys.Clear();
    // Reached on success and on a failed row alike, so the scratch dataset does not stay with the
    // provider.
    provider->DeleteDataset(kOut);
    return rc;
}
