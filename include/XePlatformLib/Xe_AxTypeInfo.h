// ActiveX type information: the records the runtime reads once from an object's
// Automation type information (ITypeInfo) and keeps in pooled lists: enumeration
// constants, parameters and value types, methods, properties and interfaces.
//
// Alias types beyond the VARTYPEs, as parameter records carry them: 0x8000 an
// enumeration, 0x8001 an OLE colour, 0x8002 a font, 0x8004 a picture, VT_BYREF
// added for by-reference parameters, 0 for a type the runtime cannot use.
#pragma once

#include <xeport/typeinfo.h>

#include "XeBaseLib/Xe_ObjList.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_AxEnumInfo;
class Xe_AxParamInfo;
class Xe_AxMethodInfo;
class Xe_AxPropInfo;
class Xe_AxTypeInfo;
class Xe_AxDispatchWrap;
class Xe_VariantList;

enum : unsigned short {
    XE_AXTYPE_ENUM = 0x8000,
    XE_AXTYPE_COLOR = 0x8001,
    XE_AXTYPE_FONT = 0x8002,
    XE_AXTYPE_PICTURE = 0x8004,
    XE_AXTYPE_ENUMREF = 0xc000,
};

// Download kinds of a property whose value names a file.
enum : DWORD {
    XE_AXDOWNLOAD_NONE = 0,
    XE_AXDOWNLOAD_PATH = 1,     // handed back as a local path
    XE_AXDOWNLOAD_URL = 0x1000, // handed back as the URL
};

// Handlers: pools named after the classes; the sorted lists compare names by
// locale collation without regard to case, the interface list by code units.
class XE_PLATFORM_API Xe_AxEnumInfoHandler : public Xe_ItemHandler<Xe_AxEnumInfo> {
public:
    Xe_AxEnumInfoHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};
class XE_PLATFORM_API Xe_AxParamInfoHandler : public Xe_ItemHandler<Xe_AxParamInfo> {
public:
    Xe_AxParamInfoHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};
class XE_PLATFORM_API Xe_AxMethodInfoHandler : public Xe_ItemHandler<Xe_AxMethodInfo> {
public:
    Xe_AxMethodInfoHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};
class XE_PLATFORM_API Xe_AxPropInfoHandler : public Xe_ItemHandler<Xe_AxPropInfo> {
public:
    Xe_AxPropInfoHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};
class XE_PLATFORM_API Xe_AxTypeInfoHandler : public Xe_ItemHandler<Xe_AxTypeInfo> {
public:
    Xe_AxTypeInfoHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

// ---------------------------------------------------------------------------
class XE_PLATFORM_API Xe_AxEnumInfo {
public:
    Xe_AxEnumInfo() : m_nValue(-1) {}
    Xe_AxEnumInfo(const Xe_WString& name, LONG value) : m_strName(name), m_nValue(value) {}
    void Set(const Xe_AxEnumInfo& other);

    static void InitWithMemory(Xe_AxEnumInfo* p);
    static void FreeWithMemory(Xe_AxEnumInfo* p);
    static Xe_AxEnumInfoHandler _XeAxEnumInfoHandler;

    Xe_WString m_strName;
    LONG m_nValue;
};

// Sorted by name; adding a name already present assigns over that record.
class XE_PLATFORM_API Xe_AxEnumInfoList : public Xe_ObjList {
public:
    Xe_AxEnumInfoList() : Xe_ObjList(&Xe_AxEnumInfo::_XeAxEnumInfoHandler, 1) {}
    Xe_AxEnumInfoList(const Xe_AxEnumInfoList& other) : Xe_ObjList(other) {}

    // A list in the order its items were added, duplicate names kept (the
    // constants of a control's whole library); Find answers the first of a name.
    struct InAddedOrder {};
    explicit Xe_AxEnumInfoList(InAddedOrder) : Xe_ObjList(&Xe_AxEnumInfo::_XeAxEnumInfoHandler, 0) {}

    Xe_AxEnumInfoList& operator=(const Xe_AxEnumInfoList& other) {
        AssignList(other);
        return *this;
    }
    int Add(const Xe_AxEnumInfo& item) { return Xe_ObjList::Add(&item); }
    Xe_AxEnumInfo* operator[](int index) const {
        return static_cast<Xe_AxEnumInfo*>(GetItem(index));
    }
    int Find(const WCHAR* name) const;
    // The first record in list order with the value; -1 when none.
    int FindVal(LONG value) const;
    // One name, or names joined by "," (then also split at "+", blanks and tabs)
    // whose values add up; the index of the (last) name or -1, value 0 first.
    int EnumValueFromStr(const WCHAR* text, LONG& value) const;
    // The first name in name order with the value, else its decimal text.
    Xe_WString EnumStrFromValue(LONG value) const;
};

// ---------------------------------------------------------------------------
class XE_PLATFORM_API Xe_AxParamInfo {
public:
    Xe_AxParamInfo() : m_nFlags(0), m_nType(0), m_nRefType(0) {}
    Xe_AxParamInfo(const Xe_AxParamInfo& other) : Xe_AxParamInfo() { Set(other); }
    Xe_AxParamInfo& operator=(const Xe_AxParamInfo& other) {
        Set(other);
        return *this;
    }
    // Every field but the enumeration text.
    void Set(const Xe_AxParamInfo& other);
    // Reads a type description owned by info (name may be null).
    void Set(USHORT flags, const WCHAR* name, const TYPEDESC& desc, ITypeInfo* info);
    // The 16-bit type of the user-defined type refType names; refType may be
    // replaced by an alias's own reference. 0 for whatever cannot be resolved.
    unsigned short GetAliasType(ITypeInfo* info, DWORD& refType);
    void AddEnum(const WCHAR* name, const VARIANT* value);
    // The enumeration names in name order joined by ","; empty unless 0x8000.
    const Xe_WString& GetEnumString();
    int EnumValueFromStr(const WCHAR* text, LONG& value) const {
        return m_enum.EnumValueFromStr(text, value);
    }
    Xe_WString EnumStrFromValue(LONG value) const { return m_enum.EnumStrFromValue(value); }

    static void InitWithMemory(Xe_AxParamInfo* p);
    static void FreeWithMemory(Xe_AxParamInfo* p);
    static Xe_AxParamInfoHandler _XeAxParamInfoHandler;

    USHORT m_nFlags;
    unsigned short m_nType;
    Xe_WString m_strName;
    DWORD m_nRefType;
    Xe_AxEnumInfoList m_enum;
    Xe_WString m_strEnum;
};

// In declaration order.
class XE_PLATFORM_API Xe_AxParamInfoList : public Xe_ObjList {
public:
    Xe_AxParamInfoList() : Xe_ObjList(&Xe_AxParamInfo::_XeAxParamInfoHandler, 0) {}
    Xe_AxParamInfoList(const Xe_AxParamInfoList& other) : Xe_ObjList(other) {}
    Xe_AxParamInfoList& operator=(const Xe_AxParamInfoList& other) {
        AssignList(other);
        return *this;
    }
    int Add(const Xe_AxParamInfo& item) { return Xe_ObjList::Add(&item); }
    Xe_AxParamInfo* operator[](int index) const {
        return static_cast<Xe_AxParamInfo*>(GetItem(index));
    }
};

// ---------------------------------------------------------------------------
class XE_PLATFORM_API Xe_AxMethodInfo {
public:
    Xe_AxMethodInfo() : m_nDispID(DISPID_UNKNOWN) {}
    Xe_AxMethodInfo(const Xe_AxMethodInfo& other) : Xe_AxMethodInfo() { Set(other); }
    Xe_AxMethodInfo& operator=(const Xe_AxMethodInfo& other) {
        Set(other);
        return *this;
    }
    void Set(const Xe_AxMethodInfo& other);
    // "Name(a,b)"; with flag not 0 "Name(obj,a,b)" (an event handler's form).
    const Xe_WString& GetMethodString(int flag);
    // Incoming event arguments in declaration order; n, or -1 on a count mismatch.
    int InvokeToXeVariantList(Xe_AxDispatchWrap* wrap, const DISPPARAMS* params,
                              Xe_VariantList& args, Xe_VariantList& refs) const;

    static void InitWithMemory(Xe_AxMethodInfo* p);
    static void FreeWithMemory(Xe_AxMethodInfo* p);
    static Xe_AxMethodInfoHandler _XeAxMethodInfoHandler;

    Xe_WString m_strName;
    DISPID m_nDispID;
    Xe_AxParamInfo m_retType;
    Xe_AxParamInfoList m_params;
    Xe_WString m_strUsage;
};

class XE_PLATFORM_API Xe_AxMethodInfoList : public Xe_ObjList {
public:
    Xe_AxMethodInfoList() : Xe_ObjList(&Xe_AxMethodInfo::_XeAxMethodInfoHandler, 1) {}
    Xe_AxMethodInfoList(const Xe_AxMethodInfoList& other) : Xe_ObjList(other) {}
    Xe_AxMethodInfoList& operator=(const Xe_AxMethodInfoList& other) {
        AssignList(other);
        return *this;
    }
    int Add(const Xe_AxMethodInfo& item) { return Xe_ObjList::Add(&item); }
    Xe_AxMethodInfo* operator[](int index) const {
        return static_cast<Xe_AxMethodInfo*>(GetItem(index));
    }
    int Find(const WCHAR* name) const;
    int FindDispID(DISPID id) const;
};

// ---------------------------------------------------------------------------
class XE_PLATFORM_API Xe_AxPropInfo {
public:
    Xe_AxPropInfo()
        : m_nDispID(DISPID_UNKNOWN), m_nPutIndex(-1), m_nPutKind(0), m_nGetIndex(-1),
          m_nGetKind(0), m_nDownload(XE_AXDOWNLOAD_NONE), m_bBrowsable(1) {}
    Xe_AxPropInfo(const Xe_AxPropInfo& other) : Xe_AxPropInfo() { Set(other); }
    Xe_AxPropInfo& operator=(const Xe_AxPropInfo& other) {
        Set(other);
        return *this;
    }
    // Copies the record; the browsable flag stays this record's own.
    void Set(const Xe_AxPropInfo& other);

    static void InitWithMemory(Xe_AxPropInfo* p);
    static void FreeWithMemory(Xe_AxPropInfo* p);
    static Xe_AxPropInfoHandler _XeAxPropInfoHandler;

    Xe_WString m_strName;
    DISPID m_nDispID;
    LONG m_nPutIndex;
    DWORD m_nPutKind; // 0, INVOKE_PROPERTYPUT or INVOKE_PROPERTYPUTREF
    LONG m_nGetIndex;
    DWORD m_nGetKind; // 0 or INVOKE_PROPERTYGET
    Xe_AxParamInfo m_valueType;
    Xe_AxParamInfoList m_params;
    Xe_WString m_strDefault;
    DWORD m_nDownload;
    Xe_WString m_strDownload;
    DWORD m_bBrowsable;
};

class XE_PLATFORM_API Xe_AxPropInfoList : public Xe_ObjList {
public:
    Xe_AxPropInfoList() : Xe_ObjList(&Xe_AxPropInfo::_XeAxPropInfoHandler, 1) {}
    Xe_AxPropInfoList(const Xe_AxPropInfoList& other) : Xe_ObjList(other) {}
    Xe_AxPropInfoList& operator=(const Xe_AxPropInfoList& other) {
        AssignList(other);
        return *this;
    }
    int Add(const Xe_AxPropInfo& item) { return Xe_ObjList::Add(&item); }
    Xe_AxPropInfo* operator[](int index) const {
        return static_cast<Xe_AxPropInfo*>(GetItem(index));
    }
    int Find(const WCHAR* name) const;
    int FindDispID(DISPID id) const;
};

// ---------------------------------------------------------------------------
class XE_PLATFORM_API Xe_AxTypeInfo {
public:
    Xe_AxTypeInfo() : m_guid(), m_pTypeInfo(nullptr) {}
    Xe_AxTypeInfo(const Xe_AxTypeInfo& other) : Xe_AxTypeInfo() { Set(other); }
    Xe_AxTypeInfo& operator=(const Xe_AxTypeInfo& other) {
        Set(other);
        return *this;
    }
    ~Xe_AxTypeInfo() { Clear(); }

    // Holds info and loads it (lists added to); null clears. 0 or -1.
    LONG SetInfo(ITypeInfo* info);
    // Adds the variables, then the functions of info. 0 or -1.
    LONG LoadInfo(ITypeInfo* info);
    // Shares the other's records whose identifiers this one lacks. 0.
    LONG LoadObjInfo(const Xe_AxTypeInfo& other);
    // "Name" or "Name:URL" texts marking download properties. 0.
    LONG SetDownloadProps(const Xe_WStrList& names);
    void Clear();
    // Identifier, name and type information only; the lists are not copied.
    void Set(const Xe_AxTypeInfo& other);

    Xe_AxPropInfo* GetProperty(DISPID id) const;
    Xe_AxPropInfo* GetProperty(const WCHAR* name) const;
    Xe_AxMethodInfo* GetMethod(DISPID id) const;
    Xe_AxMethodInfo* GetMethod(const WCHAR* name) const;

    // The registered interface "{...}": 0, 3 not registered, -1 missing parts,
    // or LoadRegTypeLib's failure. The lists are not loaded.
    LONG GetTypeInfoFromGUID(const WCHAR* iid);

    static void InitWithMemory(Xe_AxTypeInfo* p);
    static void FreeWithMemory(Xe_AxTypeInfo* p);
    static Xe_AxTypeInfoHandler _XeAxTypeInfoHandler;

    GUID m_guid;
    Xe_WString m_strName;
    ITypeInfo* m_pTypeInfo; // one reference; null when none
    Xe_AxPropInfoList m_props;
    Xe_AxMethodInfoList m_methods;
};

class XE_PLATFORM_API Xe_AxTypeInfoList : public Xe_ObjList {
public:
    Xe_AxTypeInfoList() : Xe_ObjList(&Xe_AxTypeInfo::_XeAxTypeInfoHandler, 0) {}
    int Add(const Xe_AxTypeInfo& item);
    // A record made with SetInfo; the pointer keeps the caller's reference.
    int Add(ITypeInfo* info);
    Xe_AxTypeInfo* operator[](int index) const {
        return static_cast<Xe_AxTypeInfo*>(GetItem(index));
    }
};
