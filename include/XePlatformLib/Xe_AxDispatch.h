// Script values and COM: the conversions between Xe_Variant and VARIANT, the
// dispatch wrapper that makes any IDispatch a script object (typed through its
// type information, or late-bound), the font wrapper, and the recordset made
// from a dataset.
//
// Every Invoke made here passes IID_NULL, LOCALE_SYSTEM_DEFAULT, no EXCEPINFO
// and no argument-error index; GetIDsOfNames passes one name and locale 0. An
// exception thrown out of Invoke is answered as -1.
#pragma once

#include <xeport/comptr.h>
#include <xeport/olectl.h>

#include "XePlatformLib/Xe_AxTypeInfo.h"
#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeClassLib/Xe_MsgCodes.h"

class Xe_Dataset;

// Object types of the script objects that carry a COM object: only these two
// are ever handed to COM.
enum : int {
    XE_OBJTYPE_AXCOMPONENT = 0x21000000,
    XE_OBJTYPE_AXDISPATCH = 0x22000000,
};
// Arguments given for a property that takes none.
#define XE_AXERR_ARGUMENT (XE_MSG_BAD_ARGUMENT)

// ---- conversions (none reports failure; "left as it was" means untouched)

// Plain: a script value into result (enums only handed down to array items).
XE_PLATFORM_API void XeVariantToComVariant(const Xe_AxEnumInfoList* enums, const Xe_Variant& value,
                                           VARIANT& result);
// Typed by a parameter record: by-reference types put the value into store and
// make result point into it, so store must outlive the call. value may be null.
XE_PLATFORM_API void XeVariantToComVariant(Xe_Object* owner, const Xe_AxParamInfo* param,
                                           const Xe_AxEnumInfoList* enums,
                                           const Xe_Variant* value, VARIANT& result,
                                           VARIANT& store);
// Writes a script value (may be null) through a by-reference VARIANT. A string
// or object written over one the pointer held releases the one replaced.
XE_PLATFORM_API void XeVariantToRefComVariant(const Xe_AxEnumInfoList* enums,
                                              const Xe_Variant* value, VARIANT& ref);
// Plain: objects come back wrapped in a new Xe_AxDispatchWrap for owner.
XE_PLATFORM_API void ComVariantToXeVariant(Xe_Object* owner, const Xe_AxEnumInfoList* enums,
                                           const VARIANT& value, Xe_Variant& result);
// Typed: enumeration names, colour texts and font wrappers by the record's type.
XE_PLATFORM_API void ComVariantToXeVariant(Xe_Object* owner, const Xe_AxParamInfo* param,
                                           const Xe_AxEnumInfoList* enums, const VARIANT& value,
                                           Xe_Variant& result);

// The target becomes a reference to the source's value (VT_I4, R8, CY, DATE,
// BSTR, BOOL), else BYREF VARIANT to the source itself; a by-reference source is
// copied. The target is not cleared first; the source must outlive it.
XE_PLATFORM_API void SetRefComVariant(VARIANT& source, VARIANT& target);

// ---------------------------------------------------------------------------
class XE_PLATFORM_API Xe_AxDispatchWrap : public Xe_ExprObject {
public:
    // Task memory, zero-filled; null when memory is short.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p) noexcept;

    Xe_AxDispatchWrap(Xe_Object* owner, IDispatch* dispatch, const Xe_AxEnumInfoList* enums);
    ~Xe_AxDispatchWrap() override;
    // Without enumeration list; null when memory is short.
    static Xe_AxDispatchWrap* Create(Xe_Object* owner, IDispatch* dispatch);

    // ---- script object
    int GetObjType() const override { return XE_OBJTYPE_AXDISPATCH; }
    void* GetInnerObject() const override { return m_pDispatch; }
    void DestroyObject() override;
    Xe_WString GetID() const override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetPropertyInfo(const Xe_WString&, int&, Xe_PropGetter&, Xe_PropSetter&) override {
        return 0;
    }
    int GetMethodInfo(const Xe_WString&, Xe_MethodFunc&) override { return 0; }
    const WCHAR* GetDefaultProp() const override { return nullptr; }
    // The "Count" property, all 32 bits; 0 for every failure.
    int GetItemCount() const override;
    LONG GetItem(int index, Xe_Variant& result) override;
    // The first element whose "Name" equals name without regard to case; -1 when none.
    LONG GetItem(const Xe_WString& name, Xe_Variant& result) override;
    int ConvToString(Xe_WString& text) const override;
    int ConvToStream(Xe_Buffer&) const override { return 0; }
    virtual Xe_Object* GetComponentObject() const { return m_pOwner; }
    // "AddTypeInfo" with an Xe_Variant* holding a type-library path; -2 otherwise.
    virtual LONG ReservedMethod(const Xe_WString& name, void* argument, void* result);

    // ---- attaching
    // Releases the old one; loads the type information when there is some.
    LONG SetDispatch(IDispatch* dispatch);
    LONG LoadObjInfo(const Xe_AxTypeInfo& info);

    // ---- by record, by identifier
    LONG GetProperty(const Xe_AxPropInfo* prop, const Xe_VariantList* args, Xe_Variant& result);
    LONG GetProperty(DISPID id, const Xe_VariantList* args, Xe_Variant& result);
    LONG SetProperty(const Xe_AxPropInfo* prop, const Xe_VariantList* args,
                     const Xe_Variant& value);
    LONG SetProperty(DISPID id, const Xe_VariantList* args, const Xe_Variant& value);
    LONG CallMethod(const Xe_AxMethodInfo* method, const Xe_VariantList* args, Xe_Variant& result,
                    const WCHAR* resultDesc);
    LONG CallMethod(DISPID id, const Xe_VariantList* args, Xe_Variant& result,
                    const WCHAR* resultDesc);

    // ---- COM level: arguments in DISPPARAMS order (last argument first)
    LONG InvokeMethod(const Xe_AxMethodInfo* method, VARIANT* args, int count, Xe_Variant* result);
    LONG InvokeMethod(DISPID id, VARIANT* args, int count, Xe_Variant* result);
    LONG InvokeMethod(const Xe_WString& name, VARIANT* args, int count, Xe_Variant* result);
    LONG InvokeGetProperty(const Xe_AxPropInfo* prop, VARIANT* args, int count, VARIANT* result);
    LONG InvokeSetProperty(const Xe_AxPropInfo* prop, VARIANT* args, int count, VARIANT* value);

    // ---- an object a script made itself (the extension function CreateObject)
    // The creation reference stays with the wrapper for that script until the script
    // ends the object.
    void HoldForScript() { m_bHeldForScript = 1; }
    // Ends the wrapper's work at once, whoever else holds it: the server and the type
    // information are let go, and every later property or method call answers
    // 0x83b01004. The memory stays until the last holder lets go (a reference kept
    // for the script is given back here, last). 1 the first time, 0 after.
    int EndWork();
    int IsEnded() const { return m_bEnded; }

    IDispatch* GetDispatch() const { return m_pDispatch; }
    const Xe_AxEnumInfoList* GetEnumList() const { return m_pEnums; }
    // 1 with type information (typed mode), 0 late-bound.
    int IsTyped() const { return m_typeInfo.m_pTypeInfo != nullptr; }

    Xe_Object* m_pOwner; // not owned
    IDispatch* m_pDispatch;
    Xe_AxTypeInfo m_typeInfo;
    const Xe_AxEnumInfoList* m_pEnums; // not owned
    Xe_WString m_strDisplay;

protected:
    int m_bHeldForScript;
    int m_bEnded;

    // Invoke with the conventions above; -1 for an exception.
    LONG Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) const;
    LONG GetIdOfName(const WCHAR* name, DISPID& id) const;
    LONG LateGet(DISPID id, Xe_Variant& result);
    LONG LateSet(DISPID id, const Xe_Variant& value);
    LONG LateCall(DISPID id, const Xe_VariantList* args, Xe_Variant& result);
    // A new wrapper for element into result (context the owner's container).
    void WrapInto(IDispatch* element, Xe_Variant& result) const;
};

class XE_PLATFORM_API Xe_AxDispatchFontWrap : public Xe_AxDispatchWrap {
public:
    Xe_AxDispatchFontWrap(Xe_Object* owner, IDispatch* dispatch, const Xe_AxEnumInfoList* enums)
        : Xe_AxDispatchWrap(owner, dispatch, enums) {}
    int ConvToString(Xe_WString& text) const override;

    Xe_WString m_strFont; // the font-information text form
};

// Reads Name, Size, Bold, Italic, Underline and Strikethrough of a font object;
// -1 for a value that holds no object, else the code of the last read.
XE_PLATFORM_API LONG XeFontObjectToFontInfo(const Xe_Variant& object, Xe_FontInfo* font);
// A font description; lpstrName is a new BSTR the caller frees. Bold gives
// weight 700 (else 400), strike-out sets fStrikethrough. -1 without desc.
XE_PLATFORM_API LONG XeFontInfoToFontDesc(const Xe_FontInfo& font, FONTDESC* desc);

// A disconnected recordset with one field per normal column and one record per
// row of the dataset. On success recordset holds it (a reference added, the
// previous one released); a failing COM call answers its HRESULT.
XE_PLATFORM_API Xe_Result CreateRecordsetFromDataset(const Xe_Dataset* dataset,
                                                     xeport::ComPtr<IDispatch>& recordset);
