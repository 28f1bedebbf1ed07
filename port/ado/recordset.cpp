// The data control and disconnected recordset stand-ins; see xeport/ado.h.
#include <xeport/ado.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <xeportcom/namedisp.h>
#include <xeportcom/oneinterface.h>

extern "C" {
// The class id and IID_IRDSDataControl differ only in their last byte, 0x33 against 0x31.
const CLSID CLSID_DataControl = {
    0xBD96C556, 0x65A3, 0x11D0, {0x98, 0x3A, 0x00, 0xC0, 0x4F, 0xC2, 0x9E, 0x33}};
const IID IID_IBindMgr = {
    0x49278A16, 0x7447, 0x11D2, {0xAC, 0xCB, 0x00, 0x00, 0xF8, 0x7A, 0x37, 0xD8}};
const IID IID_IRDSDataControl = {
    0xBD96C556, 0x65A3, 0x11D0, {0x98, 0x3A, 0x00, 0xC0, 0x4F, 0xC2, 0x9E, 0x31}};
const IID IID__Recordset = {
    0x00000556, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
const IID IID_Fields = {
    0x00000564, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
const IID IID_Field = {
    0x00000569, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
}

namespace {

using xeport::com::NamedIds;
using xeport::com::NamedMember;

// The table-driven parts of IDispatch for one dispatch interface I, answered also as
// IDispatch and as the interfaces Also names.
template <class I> class DispObject : public xeport::com::NoTypeInfo<xeport::com::Unknown<I>> {
public:
    DispObject(const IID& iid) : m_iid(iid) {}

protected:
    void* Find(REFIID riid) override {
        return IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
                       IsEqualIID(riid, m_iid) || Also(riid)
                   ? static_cast<I*>(this)
                   : nullptr;
    }
    // Lets a subclass accept further ids without replacing Find.
    virtual bool Also(REFIID) const { return false; }
    IID m_iid;
};

// The temporary reference keeps the object alive during QueryInterface. Releasing it leaves just
// the reference that QueryInterface added for the caller, or nothing from this call if the
// interface was refused.
template <class T> HRESULT Hand(T* object, REFIID riid, void** out) {
    object->AddRef();
    const HRESULT hr = object->QueryInterface(riid, out);
    object->Release();
    return hr;
}

// Takes over the caller's reference to d: it moves into result, or is released when the caller of
// Invoke wants no result.
HRESULT HandOut(IDispatch* d, VARIANT* result) {
    if (result) {
        result->vt = VT_DISPATCH;
        result->pdispVal = d;
    } else {
        d->Release();
    }
    return S_OK;
}

// Automation marks an omitted optional argument with this error variant, not with an empty one.
bool IsMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

// type and size come from the description and are only reported back; a cell holds whatever
// variant type was put into it.
struct Column {
    std::u16string name;
    DataTypeEnum type;
    LONG size;
};

class Recordset;

// Stands for a column, not a cell: the row is looked up through Recordset::Cell at each access, so
// a Field that is kept follows MoveFirst, MoveNext and AddNew.
class FieldObject final : public DispObject<Field> {
public:
    FieldObject(Recordset* rs, size_t index);
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_Type(DataTypeEnum* type) override;
    HRESULT get_DefinedSize(LONG* size) override;
    HRESULT get_Value(VARIANT* value) override;
    HRESULT put_Value(VARIANT value) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // The ids must match the cases in Invoke. Value has id 0, the default member in
        // Automation, so a script can read or assign the field without naming the property.
        static const NamedMember table[] = {
            {u"Value", 0}, {u"Name", 1}, {u"Type", 2}, {u"DefinedSize", 3}};
        return NamedIds(table, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                   EXCEPINFO*, UINT*) override;

private:
    ~FieldObject() override;
    // A counted reference, taken in the constructor and released in the destructor, so the
    // recordset outlives its fields.
    Recordset* m_rs;
    // FieldsObject::get_Item checks the index before creating the field, and the column list does
    // not change after construction, so the index stays in range.
    size_t m_index;
};

// A view of the recordset's columns with no data of its own besides a counted reference;
// get_Fields makes a new one per call.
class FieldsObject final : public DispObject<Fields> {
public:
    explicit FieldsObject(Recordset* rs);
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Item(VARIANT index, Field** field) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // Item is the default member, so Fields("x") in a script arrives at get_Item.
        static const NamedMember table[] = {{u"Item", 0}, {u"Count", 1}};
        return NamedIds(table, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                   EXCEPINFO*, UINT*) override {
        // Item takes an argument, so callers may ask for it as a property or as a method; both are
        // accepted.
        if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return DISP_E_MEMBERNOTFOUND;
        if (id == 1) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_I4;
            get_Count(&v.lVal);
            if (result) *result = v;
            return S_OK;
        }
        if (id != 0) return DISP_E_MEMBERNOTFOUND;
        if (!p || p->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        Field* f = nullptr;
        const HRESULT hr = get_Item(p->rgvarg[0], &f);
        if (FAILED(hr)) return hr;
        // The reference that get_Item returned passes on to result here.
        return HandOut(f, result);
    }

private:
    ~FieldsObject() override;
    Recordset* m_rs;
};

// Holds its rows in memory as raw variants, each row with one cell per column. m_current runs from
// 0 to the number of rows, and the value equal to that number means EOF. AddNew appends at once;
// there is no separate update step.
class Recordset final : public DispObject<_Recordset> {
public:
    explicit Recordset(std::vector<Column> columns)
        : DispObject(IID__Recordset), m_columns(std::move(columns)) {}

    HRESULT get_Fields(Fields** fields) override {
        if (!fields) return E_POINTER;
        // The Fields object references the recordset, but the recordset keeps no pointer back, so
        // no reference cycle arises.
        return Hand(new FieldsObject(this), IID_Fields, reinterpret_cast<void**>(fields));
    }
    HRESULT get_RecordCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = (LONG)m_rows.size();
        return S_OK;
    }
    HRESULT get_EOF(VARIANT_BOOL* eof) override {
        // An empty recordset is at EOF from the start, since 0 >= 0.
        if (!eof) return E_POINTER;
        *eof = m_current >= m_rows.size() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT AddNew(VARIANT fieldList, VARIANT values) override {
        // Only the form without arguments is supported; values are set afterwards through the
        // fields of the new row.
        if (!IsMissing(fieldList) || !IsMissing(values)) return E_NOTIMPL;
        std::vector<VARIANT> row(m_columns.size());
        // Each cell starts as VT_EMPTY, which put_Value can clear before its first assignment.
        for (VARIANT& v : row) VariantInit(&v);
        m_rows.push_back(std::move(row));
        // The new row becomes the current one, so the next put_Value writes into it.
        m_current = m_rows.size() - 1;
        return S_OK;
    }
    // Succeeds on an empty recordset too, which then still reports EOF.
    HRESULT MoveFirst() override {
        m_current = 0;
        return S_OK;
    }
    HRESULT MoveNext() override {
        // With two rows, MoveNext goes from 0 to 1 and then to 2, which is EOF; a third call fails
        // and leaves the position at 2.
        if (m_current >= m_rows.size()) return ADODB_E_NOCURRENTRECORD;
        ++m_current;
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        static const NamedMember table[] = {{u"Fields", 0},    {u"RecordCount", 1},
                                            {u"EOF", 2},       {u"AddNew", 3},
                                            {u"MoveFirst", 4}, {u"MoveNext", 5}};
        return NamedIds(table, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        VARIANT v;
        VariantInit(&v);
        HRESULT hr = S_OK;
        switch (id) {
        case 0: {
            Fields* f = nullptr;
            hr = get_Fields(&f);
            if (FAILED(hr)) return hr;
            // Returns at once because HandOut has already settled who owns the reference; the
            // shared tail would overwrite result with the empty v.
            return HandOut(f, result);
        }
        case 1:
            v.vt = VT_I4;
            get_RecordCount(&v.lVal);
            break;
        case 2:
            v.vt = VT_BOOL;
            get_EOF(&v.boolVal);
            break;
        case 3: {
            VARIANT missing;
            VariantInit(&missing);
            missing.vt = VT_ERROR;
            missing.scode = DISP_E_PARAMNOTFOUND;
            const UINT n = p ? p->cArgs : 0;
            if (n > 2) return DISP_E_BADPARAMCOUNT;
            // Automation passes arguments in reverse order. With two, rgvarg[1] is the field list
            // and rgvarg[0] the values; with one, rgvarg[0] is the field list and the values count
            // as missing.
            hr = AddNew(n >= 1 ? p->rgvarg[n - 1] : missing, n == 2 ? p->rgvarg[0] : missing);
            break;
        }
        case 4: hr = MoveFirst(); break;
        case 5: hr = MoveNext(); break;
        default: return DISP_E_MEMBERNOTFOUND;
        }
        if (SUCCEEDED(hr) && result) *result = v;
        return hr;
    }

    const std::vector<Column>& columns() const { return m_columns; }
    // The single bounds check for cell access. The pointer is borrowed from the row, and null at
    // EOF is what the field methods turn into ADODB_E_NOCURRENTRECORD.
    VARIANT* Cell(size_t column) {
        if (m_current >= m_rows.size() || column >= m_columns.size()) return nullptr;
        return &m_rows[m_current][column];
    }

private:
    // VARIANT has no destructor, so strings and objects held by the cells must be released by
    // hand.
    ~Recordset() override {
        for (auto& row : m_rows)
            for (VARIANT& v : row) VariantClear(&v);
    }
    std::vector<Column> m_columns;
    std::vector<std::vector<VARIANT>> m_rows;
    size_t m_current = 0;
};

FieldObject::FieldObject(Recordset* rs, size_t index)
    : DispObject(IID_Field), m_rs(rs), m_index(index) {
    m_rs->AddRef();
}
FieldObject::~FieldObject() { m_rs->Release(); }
HRESULT FieldObject::get_Name(BSTR* name) {
    if (!name) return E_POINTER;
    // The length is passed on explicitly, and the caller owns the new BSTR.
    const std::u16string& n = m_rs->columns()[m_index].name;
    *name = SysAllocStringLen(n.data(), (UINT)n.size());
    return S_OK;
}
HRESULT FieldObject::get_Type(DataTypeEnum* type) {
    if (!type) return E_POINTER;
    *type = m_rs->columns()[m_index].type;
    return S_OK;
}
HRESULT FieldObject::get_DefinedSize(LONG* size) {
    if (!size) return E_POINTER;
    *size = m_rs->columns()[m_index].size;
    return S_OK;
}
HRESULT FieldObject::get_Value(VARIANT* value) {
    if (!value) return E_POINTER;
    VARIANT* cell = m_rs->Cell(m_index);
    if (!cell) return ADODB_E_NOCURRENTRECORD;
    // value is an out parameter and may be uninitialised, so it is initialised and not cleared;
    // anything it held before is not released.
    VariantInit(value);
    return VariantCopy(value, cell);
}
HRESULT FieldObject::put_Value(VARIANT value) {
    VARIANT* cell = m_rs->Cell(m_index);
    if (!cell) return ADODB_E_NOCURRENTRECORD;
    VARIANT copy;
    VariantInit(&copy);
    // The copy is made before the old cell is cleared, so a failure leaves the cell as it was.
    // VariantCopyInd also follows by-reference variants, so the cell does not end up pointing at a
    // caller's variable.
    const HRESULT hr = VariantCopyInd(&copy, &value);
    if (FAILED(hr)) return hr;
    // After this the plain assignment moves ownership from copy to the cell, which is why copy
    // itself is not cleared.
    VariantClear(cell);
    *cell = copy;
    return S_OK;
}
HRESULT FieldObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                            EXCEPINFO*, UINT*) {
    // Value is the only member that can be put; a put on the other ids is refused by the check
    // below.
    if (id == 0 && (flags & DISPATCH_PROPERTYPUT)) {
        if (!p || p->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        return put_Value(p->rgvarg[0]);
    }
    if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = S_OK;
    switch (id) {
    case 0: hr = get_Value(&v); break;
    case 1:
        v.vt = VT_BSTR;
        hr = get_Name(&v.bstrVal);
        break;
    case 2: {
        DataTypeEnum t;
        hr = get_Type(&t);
        // Automation has no enum variant, so the type travels as a 32-bit integer.
        v.vt = VT_I4;
        v.lVal = t;
        break;
    }
    case 3:
        v.vt = VT_I4;
        hr = get_DefinedSize(&v.lVal);
        break;
    default: return DISP_E_MEMBERNOTFOUND;
    }
    if (FAILED(hr)) return hr;
    // Assignment hands any string or object in v to the caller; without a result it has to be
    // freed here.
    if (result)
        *result = v;
    else
        VariantClear(&v);
    return S_OK;
}

FieldsObject::FieldsObject(Recordset* rs) : DispObject(IID_Fields), m_rs(rs) { m_rs->AddRef(); }
FieldsObject::~FieldsObject() { m_rs->Release(); }
HRESULT FieldsObject::get_Count(LONG* count) {
    if (!count) return E_POINTER;
    *count = (LONG)m_rs->columns().size();
    return S_OK;
}
HRESULT FieldsObject::get_Item(VARIANT index, Field** field) {
    if (!field) return E_POINTER;
    *field = nullptr;
    const auto& cols = m_rs->columns();
    VARIANT i;
    VariantInit(&i);
    // One past the last column means not found. Both lookups leave it so when they fail: with
    // three columns, index -1 keeps at = 3 and ends in ADODB_E_ITEMNOTFOUND.
    size_t at = cols.size();
    // A string is searched for as a name and not converted to a position, so "2" finds a column
    // called 2. Case is ignored for ASCII letters, and the first of several equal names wins.
    if (index.vt == VT_BSTR || index.vt == (VT_BYREF | VT_BSTR)) {
        VariantCopyInd(&i, &index);
        for (size_t k = 0; k < cols.size(); ++k)
            if (xeport::com::EqualNoCase(xeport::com::View(i.bstrVal), cols[k].name)) {
                at = k;
                break;
            }
    } else if (SUCCEEDED(VariantChangeType(&i, &index, 0, VT_I4)) && i.lVal >= 0) {
        at = (size_t)i.lVal;
    }
    VariantClear(&i);
    if (at >= cols.size()) return ADODB_E_ITEMNOTFOUND;
    return Hand(new FieldObject(m_rs, at), IID_Field, reinterpret_cast<void**>(field));
}

// One element of the column description: name, type, size, nullable.
bool ReadColumn(const VARIANT& e, Column& out) {
    VARIANT item;
    VariantInit(&item);
    // Works on a copy with any by-reference variant resolved, so the caller's description is not
    // changed.
    if (FAILED(VariantCopyInd(&item, &e))) return false;
    bool ok = item.vt == (VT_ARRAY | VT_VARIANT) && item.parray && item.parray->cDims == 1 &&
              item.parray->rgsabound[0].cElements == 4;
    if (ok) {
        // The elements lie one after another in pvData, so they are read by offset from zero
        // whatever lower bound the array has.
        const VARIANT* f = static_cast<const VARIANT*>(item.parray->pvData);
        VARIANT t, s;
        VariantInit(&t);
        VariantInit(&s);
        // f[3], the nullable flag, must be present but is not read. t and s end up as integers and
        // own nothing that needs clearing.
        ok = f[0].vt == VT_BSTR && SUCCEEDED(VariantChangeType(&t, &f[1], 0, VT_I4)) &&
             SUCCEEDED(VariantChangeType(&s, &f[2], 0, VT_I4));
        if (ok) {
            // A null BSTR counts as an empty string in COM and has length 0, so it gives an empty
            // name.
            out.name.assign(f[0].bstrVal ? f[0].bstrVal : u"", SysStringLen(f[0].bstrVal));
            out.type = (DataTypeEnum)t.lVal;
            out.size = s.lVal;
        }
    }
    VariantClear(&item);
    return ok;
}

// Builds recordsets from a column description. The whole description is checked before a recordset
// is made, so the caller gets either all columns or an error.
class DataControl final : public DispObject<IRDSDataControl> {
public:
    DataControl() : DispObject(IID_IRDSDataControl) {}
    HRESULT CreateRecordset(VARIANT columns, IDispatch** recordset) override {
        if (!recordset) return E_POINTER;
        *recordset = nullptr;
        VARIANT desc;
        VariantInit(&desc);
        // Resolves an array passed by reference, as scripts do with variables, and copies it; the
        // copy is cleared below whether or not it proves valid.
        HRESULT hr = VariantCopyInd(&desc, &columns);
        if (FAILED(hr)) return hr;
        std::vector<Column> cols;
        bool ok = desc.vt == (VT_ARRAY | VT_VARIANT) && desc.parray && desc.parray->cDims == 1;
        if (ok) {
            const VARIANT* e = static_cast<const VARIANT*>(desc.parray->pvData);
            // Array(Array("id", 3, 4, False)) gives one column named id with type 3 and size 4. An
            // empty outer array gives a recordset without columns, and the first bad element ends
            // the loop and fails the call.
            for (ULONG i = 0; ok && i < desc.parray->rgsabound[0].cElements; ++i) {
                Column c;
                ok = ReadColumn(e[i], c);
                cols.push_back(c);
            }
        }
        VariantClear(&desc);
        if (!ok) return E_INVALIDARG;
        return Hand(new Recordset(std::move(cols)), IID_IDispatch,
                    reinterpret_cast<void**>(recordset));
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        static const NamedMember table[] = {{u"CreateRecordset", 1}};
        return NamedIds(table, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                   EXCEPINFO*, UINT*) override {
        if (id != 1 || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
        if (!p || p->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        IDispatch* rs = nullptr;
        const HRESULT hr = CreateRecordset(p->rgvarg[0], &rs);
        if (FAILED(hr)) return hr;
        return HandOut(rs, result);
    }

private:
    bool Also(REFIID riid) const override { return IsEqualIID(riid, IID_IBindMgr); }
};

class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return xeport::com::QuerySingle<IClassFactory>(this, riid, IID_IClassFactory, ppv);
    }
    // A process-wide object: its count never ends it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // DataControl has no way to forward to an outer object, so aggregation is refused.
        if (outer) return CLASS_E_NOAGGREGATION;
        return Hand(new DataControl(), riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

} // namespace

namespace xeport {

// The static initialiser registers once even with concurrent callers, and later calls return the
// first result. The cookie is not kept, so the registration stays for the life of the process, and
// REGCLS_MULTIPLEUSE lets it serve more than one request.
HRESULT RegisterAdoStandIns() {
    static Factory factory;
    static HRESULT registered = [] {
        DWORD cookie = 0;
        return CoRegisterClassObject(CLSID_DataControl, &factory, CLSCTX_ALL, REGCLS_MULTIPLEUSE,
                                     &cookie);
    }();
    return registered;
}

} // namespace xeport
