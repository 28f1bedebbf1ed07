// A stand-in for the Remote Data Services data control and the disconnected ADO
// recordset it makes, registered in process by RegisterAdoStandIns. Only what
// filling a recordset from rows and reading it back needs: the data control's
// CreateRecordset over a column description, and a recordset with AddNew,
// Fields.Item(i).Value, MoveFirst, MoveNext, EOF and RecordCount.
//
// Column description: a VT_ARRAY | VT_VARIANT of one element per field, each a
// VT_ARRAY | VT_VARIANT of four: name (VT_BSTR), ADO type (VT_I2), defined size
// (VT_I2), nullable (VT_BOOL). CreateRecordset answers E_INVALIDARG for anything
// else. Field values are stored as given (VariantCopyInd); the stand-in does not
// convert them to the field's type.
#pragma once

#include "xeport/oleauto.h"

// {BD96C556-65A3-11D0-983A-00C04FC29E33}: the data control class.
extern "C" XE_PORT_COM_API const CLSID CLSID_DataControl;
// {49278A16-7447-11D2-ACCB-0000F87A37D8}: the interface asked at creation.
extern "C" XE_PORT_COM_API const IID IID_IBindMgr;
// {BD96C556-65A3-11D0-983A-00C04FC29E31}: the interface holding CreateRecordset.
extern "C" XE_PORT_COM_API const IID IID_IRDSDataControl;
// {00000556-0000-0010-8000-00AA006D2EA4}
extern "C" XE_PORT_COM_API const IID IID__Recordset;
extern "C" XE_PORT_COM_API const IID IID_Fields;
extern "C" XE_PORT_COM_API const IID IID_Field;

enum DataTypeEnum {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adVarChar = 200,
};

class Field : public IDispatch {
public:
    STDMETHOD(get_Name)(BSTR* name) PURE;
    STDMETHOD(get_Type)(DataTypeEnum* type) PURE;
    STDMETHOD(get_DefinedSize)(LONG* size) PURE;
    // The current record's value; ADODB_E_NOCURRENTRECORD at EOF.
    STDMETHOD(get_Value)(VARIANT* value) PURE;
    STDMETHOD(put_Value)(VARIANT value) PURE;
};

class Fields : public IDispatch {
public:
    STDMETHOD(get_Count)(LONG* count) PURE;
    // By index (any integer type) or by name (without regard to case);
    // ADODB_E_ITEMNOTFOUND otherwise.
    STDMETHOD(get_Item)(VARIANT index, Field** field) PURE;
};

class _Recordset : public IDispatch {
public:
    STDMETHOD(get_Fields)(Fields** fields) PURE;
    STDMETHOD(get_RecordCount)(LONG* count) PURE;
    STDMETHOD(get_EOF)(VARIANT_BOOL* eof) PURE;
    // Appends an empty record and makes it current; field lists are not taken
    // (both arguments missing).
    STDMETHOD(AddNew)(VARIANT fieldList, VARIANT values) PURE;
    STDMETHOD(MoveFirst)() PURE;
    STDMETHOD(MoveNext)() PURE;
};

class IRDSDataControl : public IDispatch {
public:
    STDMETHOD(CreateRecordset)(VARIANT columns, IDispatch** recordset) PURE;
};

#define ADODB_E_ITEMNOTFOUND XE_HR(0x800A0CC1)
#define ADODB_E_NOCURRENTRECORD XE_HR(0x800A0BCD)
#define ADODB_E_NOTALLOWED XE_HR(0x800A0E79)

namespace xeport {
// Registers the data control class in process (once; later calls answer S_OK).
XE_PORT_COM_API HRESULT RegisterAdoStandIns();
} // namespace xeport
