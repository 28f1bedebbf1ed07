// The cursor operations of the adapter interface over a driver's named cursors:
// open (find or make, then prepare), execute, fetch into a provider's dataset and
// close, with their failures; and the INTO variables of a select's first row.
#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeFrameLib/Xe_Provider.h"

// Runs a driver's cursors by name for the adapter interface: OpenCursor finds or makes one and
// prepares it, ExecuteCursor and FetchCursor find it again, and CloseCursor removes it. The name
// is the only link between these calls, so a cursor must be opened before it is executed or
// fetched. The lookups and DescribeColumns defined here are the answers for a driver without named
// cursors or column descriptions, and end in XE_DBERR_BAD_CURSOR or a layout failure.
// AssignIntoVariables stands apart: it copies the first row of a result into variables.
int Xe_AdapterDBCursor::DescribeColumns(Xe_Dataset*) {
    Xe_DBFailure f(m_pService);
    f.Record(XE_DBERR_PREPARE_CURSOR, XE_DBHERE);
    return f.Add(XE_DBERR_LAYOUT, XE_DBHERE);
}

Xe_AdapterDBCursor* Xe_AdapterDB::FindNamedCursor(const Xe_WString&) {
    return nullptr;
}

Xe_AdapterDBCursor* Xe_AdapterDB::FindOrAddNamedCursor(const Xe_WString&, Xe_DBFailure&,
                                                       int& rc) {
    // No cursor with rc 0 makes OpenCursor record XE_DBERR_BAD_CURSOR; with a nonzero rc it would
    // record XE_DBERR_CREATE_CURSOR.
    rc = 0;
    return nullptr;
}

int Xe_AdapterDB::RemoveNamedCursor(const Xe_WString&) {
    return XE_DBERR_BAD_CURSOR;
}

Xe_AdapterDBCursor* Xe_AdapterDB::OpenCursor(Xe_Provider* provider, const Xe_WString& name,
                                             const Xe_WString& statement) {
    // Reset ahead of the checks, so that a refused open does not leave an earlier statement's
    // count behind.
    m_nAffectedRows = 0;
    Xe_DBFailure f(this);
    if (statement.IsEmpty()) {
        f.Record(XE_DBERR_NO_STATEMENT, XE_DBHERE);
        f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, name);
        return nullptr;
    }
    if (name.IsEmpty()) {
        f.Record(XE_DBERR_NO_CURSOR_NAME, XE_DBHERE);
        f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, name);
        return nullptr;
    }
    int rc = 0;
    Xe_AdapterDBCursor* cursor = FindOrAddNamedCursor(name, f, rc);
    if (!cursor) {
        f.Record(rc != 0 ? XE_DBERR_CREATE_CURSOR : XE_DBERR_BAD_CURSOR, XE_DBHERE);
        f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, name);
        return nullptr;
    }
    f.Deliver();
    // A cursor already prepared keeps its first statement (a driver may answer the
    // number of its input variables); a failure is negative.
    if (cursor->Prepare(provider, statement) < 0) {
        // Asked for whether the cursor was found or just made, so that the name does not keep one
        // whose prepare failed.
        RemoveNamedCursor(name);
        return nullptr;
    }
    return cursor;
}

int Xe_AdapterDB::ExecuteCursor(Xe_Provider* provider, const Xe_WString& name,
                                Xe_VariableListChain* chain, const Xe_Dataset* dataset, int row,
                                int fromDeleted) {
    Xe_DBFailure f(this);
    if (name.IsEmpty()) {
        f.Record(XE_DBERR_NO_CURSOR_NAME, XE_DBHERE);
        return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, name);
    }
    Xe_AdapterDBCursor* cursor = FindNamedCursor(name);
    if (!cursor) {
        f.Record(XE_DBERR_BAD_CURSOR, XE_DBHERE);
        return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, name);
    }
    f.Deliver();
    return cursor->Execute(provider, chain, dataset, row, fromDeleted);
}

int Xe_AdapterDB::FetchCursor(Xe_Provider* provider, const Xe_WString& name,
                              const Xe_WString& outName, int rowCount, int create) {
    Xe_DBFailure f(this);
    if (name.IsEmpty()) {
        f.Record(XE_DBERR_NO_CURSOR_NAME, XE_DBHERE);
        return f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
    }
    Xe_AdapterDBCursor* cursor = FindNamedCursor(name);
    if (!cursor) {
        f.Record(XE_DBERR_BAD_CURSOR, XE_DBHERE);
        return f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
    }
    const Xe_WString out = outName.IsEmpty() ? name : outName;
    Xe_Dataset* ds = provider ? provider->GetSafeDataset(out) : nullptr;
    // With create, a missing dataset is added and the cursor describes its columns; a result
    // without columns is a failure. Without create, the dataset must exist already.
    if (create && provider) {
        if (!ds) {
            const Xe_Dataset empty;
            provider->AddDataset(out, &empty);
            // Looked up again by name, because the local "empty" ends with this block.
            ds = provider->GetSafeDataset(out);
        }
        if (!ds || cursor->DescribeColumns(ds) != 0 || ds->GetNormalCount() == 0) {
            f.Record(XE_DBERR_NO_COLUMN, XE_DBHERE);
            return f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
        }
        ds->SetUpdate(0);
    }
    if (!ds) {
        f.Record(XE_DBERR_RESULT_DATASET, XE_DBHERE);
        return f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
    }
    f.Deliver();
    // Tested after the layout step, so create with a rowCount of 0 gives the columns and no rows.
    if (rowCount < 1) return 0;
    return cursor->Fetch(ds, rowCount);
}

int Xe_AdapterDB::CloseCursor(Xe_Provider*, const Xe_WString& name) {
    return RemoveNamedCursor(name);
}

// Pairs result columns and names by position. With into holding A, an empty name and C, A takes
// column 0, column 1 is passed over and C takes column 2. A result without rows leaves the
// variables as they were.
void Xe_AdapterDB::AssignIntoVariables(Xe_Provider* provider, Xe_VariableListChain* chain,
                                       const Xe_Dataset* ds, const Xe_WStrList& into) {
    if (!ds || ds->GetRowCount() < 1) return;
    for (int k = 0; k < ds->GetNormalCount(); ++k) {
        const Xe_WString* var = into.GetItem(k);
        if (!var || var->IsEmpty()) continue;
        const int column = ds->GetColIdxByOrder(k);
        if (column < 0) continue;
        const Xe_Variant& value = ds->GetColumnNN(0, column);
        // A chain takes precedence: a name it does not hold is dropped, not set in the provider
        // instead.
        if (chain) {
            if (Xe_Variant* target = chain->GetSafeVar(*var)) *target = value;
        } else if (provider) {
            provider->SetVar(*var, value);
        }
    }
}
