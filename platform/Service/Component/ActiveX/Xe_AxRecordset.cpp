// A disconnected recordset filled from a dataset, made by the data control.
#include <xeport/ado.h>

#include "XePlatformLib/Xe_AxDispatch.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"

namespace {

// Copies a dataset into an ADO recordset that needs no database connection.
// CreateRecordsetFromDataset first describes the normal columns as nested variant arrays, has the
// RDS data control create an empty recordset from them, and then adds the rows cell by cell
// through PutCell. AdoType serves both the description and the decision which cells are cut to the
// column size, so the two follow one mapping; a type without a case of its own is treated as text.
// The caller's pointer is set only after every step has succeeded.
short AdoType(short columnType) {
    switch (columnType) {
    case XE_COL_INT: return adInteger;
    case XE_COL_DECIMAL: return adDouble;
    case XE_COL_CURRENCY: return adCurrency;
    case XE_COL_DATE: return adDate;
    default: return adVarChar;
    }
}

// One column's four-element description; empty elements without a description.
SAFEARRAY* ColumnArray(const Xe_ColInfo* info) {
    SAFEARRAY* sa = SafeArrayCreateVector(VT_VARIANT, 0, 4);
    // The array is returned even without a description, so the column keeps its position and later
    // column numbers stay in step with the dataset.
    if (!sa || !info) return sa;
    VARIANT* e = static_cast<VARIANT*>(sa->pvData);
    const Xe_WString& id = info->GetId();
    e[0].vt = VT_BSTR;
    e[0].bstrVal = SysAllocStringLen(id, (UINT)id.GetLength());
    e[1].vt = VT_I2;
    e[1].iVal = AdoType(info->GetType());
    e[2].vt = VT_I2;
    e[2].iVal = info->GetSize();
    e[3].vt = VT_BOOL;
    e[3].boolVal = VARIANT_FALSE;
    return sa;
}

// Automation's mark for an omitted optional argument; passed twice to AddNew, it asks for a blank
// record without a field list.
VARIANT Missing() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// Sets one cell of the current record: Fields, Item(column as VT_I2), Value.
HRESULT PutCell(_Recordset* rs, int column, VARIANT& value) {
    xeport::ComPtr<Fields> fields;
    HRESULT hr = rs->get_Fields(fields.Out());
    if (FAILED(hr)) return hr;
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I2;
    index.iVal = (SHORT)column;
    xeport::ComPtr<Field> field;
    hr = fields->get_Item(index, field.Out());
    if (FAILED(hr)) return hr;
    return field->put_Value(value);
}

// A failure with its message, so that GetCode reports it too.
Xe_Result Failure(HRESULT hr, int line) {
    Xe_Result r;
    r.AddMsg((int)hr, "Service\\Component\\ActiveX\\Xe_AxRecordset", line, (const WCHAR*)nullptr);
    return r;
}

} // namespace

Xe_Result CreateRecordsetFromDataset(const Xe_Dataset* dataset,
                                     xeport::ComPtr<IDispatch>& recordset) {
    if (!dataset) return Failure(E_POINTER, __LINE__);
    const int n = dataset->GetNormalCount();
    HRESULT status = 0;

    // The column description: one four-element array per normal column.
    SAFEARRAY* outer = SafeArrayCreateVector(VT_VARIANT, 0, (ULONG)(n > 0 ? n : 0));
    if (!outer) return Failure(E_OUTOFMEMORY, __LINE__);
    for (int i = 0; i < n; ++i) {
        SAFEARRAY* column = ColumnArray(dataset->GetColInfo(i));
        if (!column) {
            status = E_OUTOFMEMORY;
            continue;
        }
        VARIANT element;
        VariantInit(&element);
        element.vt = VT_ARRAY | VT_VARIANT;
        element.parray = column;
        LONG at = i;
        status = SafeArrayPutElement(outer, &at, &element);
        // SafeArrayPutElement stores its own copy, nested array included, so the local variant has
        // to be cleared whether or not the call succeeded.
        VariantClear(&element);
    }
    VARIANT description;
    VariantInit(&description);
    description.vt = VT_ARRAY | VT_VARIANT;
    description.parray = outer;

    // The data control and its recordset. A failing call answers its code.
    HRESULT hr = xeport::RegisterAdoStandIns();
    xeport::ComPtr<IUnknown> control;
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(CLSID_DataControl, nullptr, CLSCTX_ALL, IID_IBindMgr,
                              control.OutVoid());
    xeport::ComPtr<IRDSDataControl> rds;
    if (SUCCEEDED(hr)) hr = control->QueryInterface(IID_IRDSDataControl, rds.OutVoid());
    xeport::ComPtr<IDispatch> made;
    if (SUCCEEDED(hr)) hr = rds->CreateRecordset(description, made.Out());
    // Frees outer together with the nested column arrays. It runs whatever hr says, so a failed
    // call does not leak them.
    VariantClear(&description);
    xeport::ComPtr<_Recordset> rs;
    if (SUCCEEDED(hr)) hr = made->QueryInterface(IID__Recordset, rs.OutVoid());
    if (FAILED(hr)) return Failure(hr, __LINE__);
    if (status) return Failure(status, __LINE__);

    const int rows = dataset->GetRowCount();
    // No Update is called: under ADO's rules the next AddNew saves the pending record, and
    // MoveFirst below saves the last one.
    for (int row = 0; row < rows && SUCCEEDED(hr); ++row) {
        hr = rs->AddNew(Missing(), Missing());
        for (int col = 0; col < n && SUCCEEDED(hr); ++col) {
            const Xe_Variant* cell = dataset->GetColumn(row, col, -1);
            // A missing cell is no error; its field stays as AddNew made it.
            if (!cell) continue;
            const Xe_ColInfo* info = dataset->GetColInfo(col);
            VARIANT value;
            VariantInit(&value);
            // Text is cut to the column size: with size 3, "abcde" is stored as "abc". A size of 0
            // or less turns cutting off, and text that fits is converted from the original cell.
            if (info && AdoType(info->GetType()) == adVarChar && info->GetSize() > 0) {
                const Xe_WString text = cell->ToString();
                if (text.GetLength() > info->GetSize())
                    XeVariantToComVariant(nullptr, Xe_Variant(text.Left(info->GetSize())), value);
                else
                    XeVariantToComVariant(nullptr, *cell, value);
            } else {
                XeVariantToComVariant(nullptr, *cell, value);
            }
            hr = PutCell(rs.get(), col, value);
            VariantClear(&value);
        }
    }
    if (SUCCEEDED(hr)) hr = rs->MoveFirst();
    if (FAILED(hr)) return Failure(hr, __LINE__);
    // The caller's pointer needs its own reference, because made gives up its reference when the
    // function returns.
    made.get()->AddRef();
    recordset = xeport::ComPtr<IDispatch>(made.get());
    return Xe_Result(0);
}
