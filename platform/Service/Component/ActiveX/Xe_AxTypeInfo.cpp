// ActiveX type information: the records read from ITypeInfo and their lists.
#include "XePlatformLib/Xe_AxTypeInfo.h"

#include <xeport/registry.h>

#include "XeBaseLib/Xe_StrFunc.h"

#include <algorithm>
#include <vector>

// Reads COM type information into lists of properties and methods that are searched by name or
// dispatch identifier. SetInfo keeps the interface and LoadInfo walks its variables and functions;
// value and parameter types go through Xe_AxParamInfo::Set, which reduces a TYPEDESC to a type
// code and a reference word and resolves user-defined types through AliasType. GetTypeInfoFromGUID
// finds an interface through the registry and its type library but loads no members, so LoadInfo
// has to follow. The static handlers supply the copying and comparing of records, and the binary
// search by name depends on their order.
Xe_AxEnumInfoHandler Xe_AxEnumInfo::_XeAxEnumInfoHandler;
Xe_AxParamInfoHandler Xe_AxParamInfo::_XeAxParamInfoHandler;
Xe_AxMethodInfoHandler Xe_AxMethodInfo::_XeAxMethodInfoHandler;
Xe_AxPropInfoHandler Xe_AxPropInfo::_XeAxPropInfoHandler;
Xe_AxTypeInfoHandler Xe_AxTypeInfo::_XeAxTypeInfoHandler;

namespace {

const WCHAR kEmpty[] = u"";
// Replaces null with kEmpty, so that comparisons and Set calls get a real pointer and a null name
// equals an empty one.
const WCHAR* Text(const WCHAR* s) { return s ? s : kEmpty; }

// Index of name in a list sorted by xe_stricmpW of the records' m_strName.
template <class T> int FindSorted(const Xe_ObjList& list, const WCHAR* name) {
    // An empty list starts with hi = -1, skips the loop and answers -1. Among equal names the hit
    // need not be the first: with five equal records, mid starts at 2 and index 2 is returned.
    int lo = 0, hi = list.Count() - 1;
    name = Text(name);
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const T* item = static_cast<const T*>(list.GetItem(mid));
        if (!item) return -1;
        const int c = xe_stricmpW(Text(item->m_strName), name);
        if (c == 0) return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// Linear, because the lists are ordered by name and not by identifier. The first match wins; -1
// means none.
template <class T> int FindId(const Xe_ObjList& list, DISPID id) {
    const int n = list.Count();
    for (int i = 0; i < n; ++i) {
        const T* item = static_cast<const T*>(list.GetItem(i));
        if (item && item->m_nDispID == id) return i;
    }
    return -1;
}

bool NameIs(const WCHAR* name, std::initializer_list<const WCHAR*> names) {
    for (const WCHAR* n : names)
        if (xe_stricmp2W(Text(name), n) == 0) return true;
    return false;
}
bool IsFontName(const WCHAR* name) { return NameIs(name, {u"IFontDisp", u"IFont", u"Font"}); }
bool IsPictureName(const WCHAR* name) {
    return NameIs(name, {u"IPictureDisp", u"IPicture", u"Picture"});
}
// Codes that already stand for an interface pointer. Xe_AxParamInfo::Set therefore counts the
// first pointer level as part of the value and adds VT_BYREF only for a second one.
bool IsInterfaceAlias(unsigned short t) {
    return t == VT_DISPATCH || t == VT_UNKNOWN || t == XE_AXTYPE_FONT || t == XE_AXTYPE_PICTURE;
}

// The union word of a type description, as the records keep it.
DWORD UnionWord(const TYPEDESC& d) {
    // Only a VT_USERDEFINED description yields a handle that GetRefTypeInfo can resolve. For other
    // types the result is the low 32 bits of a pointer and must not be turned back into an
    // address.
    return d.vt == VT_USERDEFINED ? d.hreftype : (DWORD)(uintptr_t)d.lptdesc;
}

// The documentation name of member -1 of a type; false when it cannot be read.
bool DocName(ITypeInfo* info, Xe_WString& name) {
    BSTR b = nullptr;
    // On failure name keeps its former content, so SetInfo, which ignores the answer, then retains
    // the old name.
    if (FAILED(info->GetDocumentation(MEMBERID_NIL, &b, nullptr, nullptr, nullptr))) return false;
    name.Set(b, (int)SysStringLen(b));
    SysFreeString(b);
    return true;
}

// Names of a member; freed on destruction.
struct Names {
    // The 64 slots match the limit LoadInfo passes to GetNames; raise both together. Starting with
    // null slots and count 0 lets the destructor run after a failed call.
    BSTR items[64] = {};
    UINT count = 0;
    ~Names() {
        for (UINT i = 0; i < count && i < 64; ++i) SysFreeString(items[i]);
    }
    // A function may report fewer names than it has parameters. A position past count answers
    // null, which Xe_AxParamInfo::Set stores as an empty name.
    const WCHAR* operator[](UINT i) const { return i < count ? items[i] : nullptr; }
};

// A text value of an open key (name null: the default value); empty when none.
Xe_WString RegText(HKEY key, const WCHAR* name) {
    DWORD type = 0, cb = 0;
    // The first query only asks for type and size. Values that are not strings, or are shorter
    // than one character, count as absent.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || cb < sizeof(WCHAR))
        return Xe_WString();
    // Registry strings need not end in a zero, so one more element is reserved: 6 bytes are 3
    // characters in a buffer of 4, and the terminator goes to index 3.
    std::vector<WCHAR> buf(cb / sizeof(WCHAR) + 1, 0);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &cb) !=
        ERROR_SUCCESS)
        return Xe_WString();
    buf[std::min(buf.size() - 1, (size_t)(cb / sizeof(WCHAR)))] = 0;
    return Xe_WString(buf.data());
}

// Bounds the recursion of AliasType, so aliases that refer to each other end with type 0. Depths 0
// to 32 are still resolved.
const int kMaxAliasDepth = 32;

} // namespace

// ---------------------------------------------------------------------------
// Handlers

Xe_AxEnumInfoHandler::Xe_AxEnumInfoHandler() : Xe_ItemHandler("Xe_AxEnumInfo", 128) {}
// Copies made by a list go through the record's Set, so a field that Set leaves out is missing
// from the list's copy. The other handlers work the same way.
void Xe_AxEnumInfoHandler::_AssignItem(void* t, const void* s) {
    static_cast<Xe_AxEnumInfo*>(t)->Set(*static_cast<const Xe_AxEnumInfo*>(s));
}
// This order has to agree with FindSorted, which also uses xe_stricmpW on m_strName; changing one
// alone makes the binary search miss records.
int Xe_AxEnumInfoHandler::_CompareItem(const void* a, const void* b) {
    return xe_stricmpW(Text(static_cast<const Xe_AxEnumInfo*>(a)->m_strName),
                       Text(static_cast<const Xe_AxEnumInfo*>(b)->m_strName));
}

Xe_AxParamInfoHandler::Xe_AxParamInfoHandler() : Xe_ItemHandler("Xe_AxParamInfo", 128) {}
void Xe_AxParamInfoHandler::_AssignItem(void* t, const void* s) {
    static_cast<Xe_AxParamInfo*>(t)->Set(*static_cast<const Xe_AxParamInfo*>(s));
}
int Xe_AxParamInfoHandler::_CompareItem(const void* a, const void* b) {
    return xe_stricmpW(Text(static_cast<const Xe_AxParamInfo*>(a)->m_strName),
                       Text(static_cast<const Xe_AxParamInfo*>(b)->m_strName));
}

Xe_AxMethodInfoHandler::Xe_AxMethodInfoHandler() : Xe_ItemHandler("Xe_AxMethodInfo", 32) {}
void Xe_AxMethodInfoHandler::_AssignItem(void* t, const void* s) {
    static_cast<Xe_AxMethodInfo*>(t)->Set(*static_cast<const Xe_AxMethodInfo*>(s));
}
int Xe_AxMethodInfoHandler::_CompareItem(const void* a, const void* b) {
    return xe_stricmpW(Text(static_cast<const Xe_AxMethodInfo*>(a)->m_strName),
                       Text(static_cast<const Xe_AxMethodInfo*>(b)->m_strName));
}

Xe_AxPropInfoHandler::Xe_AxPropInfoHandler() : Xe_ItemHandler("Xe_AxPropInfo", 32) {}
void Xe_AxPropInfoHandler::_AssignItem(void* t, const void* s) {
    static_cast<Xe_AxPropInfo*>(t)->Set(*static_cast<const Xe_AxPropInfo*>(s));
}
int Xe_AxPropInfoHandler::_CompareItem(const void* a, const void* b) {
    return xe_stricmpW(Text(static_cast<const Xe_AxPropInfo*>(a)->m_strName),
                       Text(static_cast<const Xe_AxPropInfo*>(b)->m_strName));
}

Xe_AxTypeInfoHandler::Xe_AxTypeInfoHandler() : Xe_ItemHandler("Xe_AxTypeInfo", 32) {}
void Xe_AxTypeInfoHandler::_AssignItem(void* t, const void* s) {
    static_cast<Xe_AxTypeInfo*>(t)->Set(*static_cast<const Xe_AxTypeInfo*>(s));
}
int Xe_AxTypeInfoHandler::_CompareItem(const void* a, const void* b) {
    // Interfaces are ordered by xe_stricmp2W, unlike the other four record types, so FindSorted
    // with its xe_stricmpW is not the matching search for this list.
    return xe_stricmp2W(Text(static_cast<const Xe_AxTypeInfo*>(a)->m_strName),
                        Text(static_cast<const Xe_AxTypeInfo*>(b)->m_strName));
}

// Constructs and destroys records in memory supplied by the caller. FreeWithMemory runs only the
// destructor and accepts null; the memory itself is not released here, and InitWithMemory needs a
// valid block.
#define XE_AX_POOLED(T)                                                                       \
    void T::InitWithMemory(T* p) { ::new (p) T(); }                                           \
    void T::FreeWithMemory(T* p) {                                                            \
        if (p) p->~T();                                                                       \
    }
XE_AX_POOLED(Xe_AxEnumInfo)
XE_AX_POOLED(Xe_AxParamInfo)
XE_AX_POOLED(Xe_AxMethodInfo)
XE_AX_POOLED(Xe_AxPropInfo)
XE_AX_POOLED(Xe_AxTypeInfo)
#undef XE_AX_POOLED

// ---------------------------------------------------------------------------
// Enumerations

void Xe_AxEnumInfo::Set(const Xe_AxEnumInfo& other) {
    if (&other == this) return;
    m_strName = other.m_strName;
    m_nValue = other.m_nValue;
}

int Xe_AxEnumInfoList::Find(const WCHAR* name) const {
    // Binary search is allowed only while the list is marked as sorted; otherwise the records are
    // scanned and the first match wins.
    if (m_bSorted) return FindSorted<Xe_AxEnumInfo>(*this, name);
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const Xe_AxEnumInfo* e = (*this)[i];
        if (e && xe_stricmpW(Text(e->m_strName), Text(name)) == 0) return i;
    }
    return -1;
}

// When several names share a value, the first in list order is found, so EnumStrFromValue shows
// that name.
int Xe_AxEnumInfoList::FindVal(LONG value) const {
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const Xe_AxEnumInfo* e = (*this)[i];
        if (e && e->m_nValue == value) return i;
    }
    return -1;
}

// Turns one name, or a list of names with a comma in it, into a number and answers the index of
// the last name. With A = 1 and B = 4, "A,B" gives value 5 and the index of B. Values are added,
// not combined by bits, so "A,A" gives 2. An unknown name answers -1.
int Xe_AxEnumInfoList::EnumValueFromStr(const WCHAR* text, LONG& value) const {
    value = 0;
    const Xe_WString whole(Text(text));
    // Only a comma leads to the splitting below; text without one is looked up whole, even if it
    // contains spaces or a plus sign.
    if (whole.Find(u',') < 0) {
        const int i = Find(whole);
        if (i < 0) return -1;
        value = (*this)[i]->m_nValue;
        return i;
    }
    Xe_WStrList names;
    names.Parse(whole, u", +\t", 0, 1, 1, 1, 1, 0);
    int last = -1;
    LONG sum = 0;
    for (int k = 0; k < names.Count(); ++k) {
        const int i = Find(names[k]);
        if (i < 0) return -1;
        // Unsigned: flags that overflow wrap instead of being undefined.
        sum = (LONG)((ULONG)sum + (ULONG)(*this)[i]->m_nValue);
        // Written after each name, so when a later name is unknown value holds the partial sum.
        // Callers have to test the index before using it.
        value = sum;
        last = i;
    }
    return last;
}

// Sums are not split back into names: with A = 1 and B = 4, the value 5 matches no record and is
// returned as a number in text form.
Xe_WString Xe_AxEnumInfoList::EnumStrFromValue(LONG value) const {
    const int i = FindVal(value);
    if (i >= 0) return (*this)[i]->m_strName;
    return Xe_WString::FromInteger(value);
}

// ---------------------------------------------------------------------------
// Parameters

void Xe_AxParamInfo::Set(const Xe_AxParamInfo& other) {
    if (&other == this) return;
    m_nFlags = other.m_nFlags;
    m_nType = other.m_nType;
    m_strName = other.m_strName;
    m_nRefType = other.m_nRefType;
    // m_strEnum is not copied, since GetEnumString rebuilds it on each call.
    m_enum = other.m_enum;
}

// Reduces a type description to m_nType and m_nRefType. A pointer to VT_I4 becomes VT_I4 with
// VT_BYREF; a pointer to IFontDisp becomes XE_AXTYPE_FONT, and a pointer to that pointer adds
// VT_BYREF. Forms that the records cannot express get type 0 and reference 0. Resolving an
// enumeration also fills m_enum.
void Xe_AxParamInfo::Set(USHORT flags, const WCHAR* name, const TYPEDESC& desc, ITypeInfo* info) {
    m_nFlags = flags;
    m_strName.Set(Text(name));
    switch (desc.vt) {
    case VT_PTR: {
        const TYPEDESC* p = desc.lptdesc;
        if (!p) {
            m_nType = 0;
            m_nRefType = 0;
            break;
        }
        // VT_DISPATCH and VT_UNKNOWN are interface pointers themselves, so a pointer to one is
        // already a by-reference value.
        if (p->vt == VT_DISPATCH || p->vt == VT_UNKNOWN) {
            m_nType = (unsigned short)(p->vt | VT_BYREF);
            m_nRefType = UnionWord(*p);
        } else if (p->vt == VT_PTR) {
            const TYPEDESC* q = p->lptdesc;
            if (q && q->vt == VT_USERDEFINED) {
                m_nRefType = q->hreftype;
                // m_nRefType goes in by reference: for an alias, GetAliasType replaces it with the
                // word of the aliased type.
                const unsigned short alias = GetAliasType(info, m_nRefType);
                // Two pointer levels are accepted only for interfaces, as in an output parameter;
                // a double pointer to an enumeration, for example, ends as type 0.
                m_nType = IsInterfaceAlias(alias) ? (unsigned short)(alias | VT_BYREF) : 0;
                if (!m_nType) m_nRefType = 0;
            } else if (q && (q->vt == VT_DISPATCH || q->vt == VT_UNKNOWN)) {
                m_nType = (unsigned short)(q->vt | VT_BYREF);
                m_nRefType = UnionWord(*q);
            } else {
                m_nType = 0;
                m_nRefType = 0;
            }
        } else if (p->vt == VT_USERDEFINED) {
            m_nRefType = p->hreftype;
            const unsigned short alias = GetAliasType(info, m_nRefType);
            m_nType = IsInterfaceAlias(alias) ? alias : (unsigned short)(alias | VT_BYREF);
        } else {
            m_nType = (unsigned short)(p->vt | VT_BYREF);
            m_nRefType = UnionWord(*p);
        }
        break;
    }
    case VT_USERDEFINED: {
        m_nRefType = desc.hreftype;
        const unsigned short alias = GetAliasType(info, m_nRefType);
        // An interface cannot be passed by value, so without a pointer around it the type is given
        // up as 0.
        if (IsInterfaceAlias(alias)) {
            m_nType = 0;
            m_nRefType = 0;
        } else {
            m_nType = alias;
        }
        break;
    }
    default:
        m_nType = desc.vt;
        m_nRefType = UnionWord(desc);
        break;
    }
}

namespace {

// Follows a type reference to its kind and answers a type code, or 0 when it cannot be resolved.
// ref is input and output, and rec receives the constants of an enumeration. Each exit after
// GetRefTypeInfo has to release t, and the attributes before it.
unsigned short AliasType(Xe_AxParamInfo& rec, ITypeInfo* info, DWORD& ref, int depth) {
    if (!info || !ref || depth > kMaxAliasDepth) return 0;
    ITypeInfo* t = nullptr;
    if (FAILED(info->GetRefTypeInfo(ref, &t)) || !t) return 0;
    TYPEATTR* a = nullptr;
    if (FAILED(t->GetTypeAttr(&a)) || !a) {
        t->Release();
        return 0;
    }
    unsigned short answer = 0;
    Xe_WString name;
    switch (a->typekind) {
    case TKIND_ENUM: {
        answer = XE_AXTYPE_ENUM;
        for (UINT i = 0; i < a->cVars; ++i) {
            VARDESC* vd = nullptr;
            if (FAILED(t->GetVarDesc(i, &vd)) || !vd) {
                answer = 0;
                break;
            }
            BSTR n = nullptr;
            UINT got = 0;
            if (FAILED(t->GetNames(vd->memid, &n, 1, &got))) {
                t->ReleaseVarDesc(vd);
                answer = 0;
                break;
            }
            // lpvarValue is valid only for VAR_CONST and belongs to vd, so the constant has to be
            // added before ReleaseVarDesc.
            if (vd->varkind == VAR_CONST && got) rec.AddEnum(n, vd->lpvarValue);
            if (got) SysFreeString(n);
            t->ReleaseVarDesc(vd);
        }
        break;
    }
    case TKIND_INTERFACE:
    case TKIND_DISPATCH:
    case TKIND_COCLASS:
        // An interface whose name cannot be read keeps the answer 0, because it could not be told
        // apart from a font or picture.
        if (DocName(t, name))
            answer = IsFontName(name) ? XE_AXTYPE_FONT
                     : IsPictureName(name) ? XE_AXTYPE_PICTURE
                                           : (unsigned short)VT_DISPATCH;
        break;
    case TKIND_ALIAS: {
        const TYPEDESC& d = a->tdescAlias;
        // d lies inside the attributes, so it must not be used after ReleaseTypeAttr.
        ref = UnionWord(d);
        const bool named = DocName(t, name);
        // The alias's own name is tested before its target is used. OLE_COLOR is an alias of
        // VT_UI4 and would otherwise come out as a plain number.
        if (d.vt == VT_UI4 && named && NameIs(name, {u"OLE_COLOR", u"OLECOLOR"}))
            answer = XE_AXTYPE_COLOR;
        else if (d.vt == VT_USERDEFINED && named && IsFontName(name))
            answer = XE_AXTYPE_FONT;
        else if (d.vt == VT_USERDEFINED && named && IsPictureName(name))
            answer = XE_AXTYPE_PICTURE;
        else if (d.vt == VT_USERDEFINED)
            answer = AliasType(rec, info, ref, depth + 1);
        else
            answer = d.vt;
        break;
    }
    default:
        break;
    }
    t->ReleaseTypeAttr(a);
    t->Release();
    return answer;
}

} // namespace

unsigned short Xe_AxParamInfo::GetAliasType(ITypeInfo* info, DWORD& refType) {
    return AliasType(*this, info, refType, 0);
}

// Keeps only VT_I4 and VT_I2 constants, the latter widened to LONG; constants of other types are
// dropped without an error.
void Xe_AxParamInfo::AddEnum(const WCHAR* name, const VARIANT* value) {
    if (!name || !value) return;
    LONG v;
    if (value->vt == VT_I4)
        v = value->lVal;
    else if (value->vt == VT_I2)
        v = value->iVal;
    else
        return;
    m_enum.Add(Xe_AxEnumInfo(Xe_WString(name), v));
}

// Joins the names with commas, as in "A,B". The result refers to a member that the next call
// rebuilds, so copy it to keep it. An enumeration with VT_BYREF in m_nType does not equal
// XE_AXTYPE_ENUM and gives an empty text.
const Xe_WString& Xe_AxParamInfo::GetEnumString() {
    m_strEnum.Empty();
    if (m_nType != XE_AXTYPE_ENUM) return m_strEnum;
    for (int i = 0; i < m_enum.Count(); ++i) {
        if (i) m_strEnum += u',';
        m_strEnum += m_enum[i]->m_strName;
    }
    return m_strEnum;
}

// ---------------------------------------------------------------------------
// Methods and properties

void Xe_AxMethodInfo::Set(const Xe_AxMethodInfo& other) {
    if (&other == this) return;
    m_strName = other.m_strName;
    m_nDispID = other.m_nDispID;
    m_retType.Set(other.m_retType);
    m_params = other.m_params;
}

// For a method Add with parameters a and b the text is "Add(a,b)", or "Add(obj,a,b)" when flag is
// set. It lives in m_strUsage and is overwritten by the next call.
const Xe_WString& Xe_AxMethodInfo::GetMethodString(int flag) {
    m_strUsage = m_strName;
    m_strUsage += flag ? u"(obj" : u"(";
    for (int i = 0; i < m_params.Count(); ++i) {
        if (flag || i) m_strUsage += u',';
        m_strUsage += m_params[i]->m_strName;
    }
    m_strUsage += u')';
    return m_strUsage;
}

int Xe_AxMethodInfoList::Find(const WCHAR* name) const {
    return FindSorted<Xe_AxMethodInfo>(*this, name);
}
int Xe_AxMethodInfoList::FindDispID(DISPID id) const { return FindId<Xe_AxMethodInfo>(*this, id); }

void Xe_AxPropInfo::Set(const Xe_AxPropInfo& other) {
    if (&other == this) return;
    m_strName = other.m_strName;
    m_nDispID = other.m_nDispID;
    m_nPutIndex = other.m_nPutIndex;
    m_nPutKind = other.m_nPutKind;
    m_nGetIndex = other.m_nGetIndex;
    m_nGetKind = other.m_nGetKind;
    m_valueType.Set(other.m_valueType);
    m_params = other.m_params;
    m_strDefault = other.m_strDefault;
    m_nDownload = other.m_nDownload;
    m_strDownload = other.m_strDownload;
}

int Xe_AxPropInfoList::Find(const WCHAR* name) const {
    return FindSorted<Xe_AxPropInfo>(*this, name);
}
int Xe_AxPropInfoList::FindDispID(DISPID id) const { return FindId<Xe_AxPropInfo>(*this, id); }

// ---------------------------------------------------------------------------
// Interfaces

void Xe_AxTypeInfo::Clear() {
    m_guid = GUID();
    m_strName.Empty();
    // The record owns one reference to its interface and gives it up here; setting the pointer to
    // null prevents a second release.
    if (m_pTypeInfo) m_pTypeInfo->Release();
    m_pTypeInfo = nullptr;
    m_props.Clear();
    m_methods.Clear();
}

void Xe_AxTypeInfo::Set(const Xe_AxTypeInfo& other) {
    if (&other == this) return;
    ITypeInfo* info = other.m_pTypeInfo;
    // The reference is taken and the values are copied before Clear, so none of them depends on
    // what Clear releases. The member lists end up empty, whatever other holds.
    if (info) info->AddRef();
    const GUID guid = other.m_guid;
    const Xe_WString name = other.m_strName;
    Clear();
    m_guid = guid;
    m_strName = name;
    m_pTypeInfo = info;
}

LONG Xe_AxTypeInfo::SetInfo(ITypeInfo* info) {
    if (!info) {
        Clear();
        return 0;
    }
    // The new interface is referenced before the old one is released. Setting the same interface
    // again leaves the count alone, and the lists are not emptied first, so LoadInfo adds to what
    // they hold.
    if (info != m_pTypeInfo) {
        info->AddRef();
        if (m_pTypeInfo) m_pTypeInfo->Release();
        m_pTypeInfo = info;
    }
    TYPEATTR* a = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&a)) && a) {
        m_guid = a->guid;
        info->ReleaseTypeAttr(a);
    }
    DocName(info, m_strName);
    return LoadInfo(info);
}

namespace {

struct Skipped {
    DISPID id;
    const WCHAR* name;
};
const Skipped kBaseMembers[] = {
    {0x60000000, u"QueryInterface"},   {0x60000001, u"AddRef"},
    {0x60000002, u"Release"},          {0x60010000, u"GetTypeInfoCount"},
    {0x60010001, u"GetTypeInfo"},      {0x60010002, u"GetIDsOfNames"},
    {0x60010003, u"Invoke"},
};
// Identifier and name must both match, so an interface's own member named Invoke under another
// identifier is still listed.
bool IsBaseMember(DISPID id, const WCHAR* name) {
    for (const Skipped& s : kBaseMembers)
        if (s.id == id && xe_strcmp2W(Text(name), s.name) == 0) return true;
    return false;
}

} // namespace

// Adds the members of info to the lists and answers 0, or -1 when a description or its names
// cannot be read. Reading stops at that point, and members added before it stay. Null is accepted
// and adds nothing.
LONG Xe_AxTypeInfo::LoadInfo(ITypeInfo* info) {
    if (!info) return 0;
    TYPEATTR* a = nullptr;
    if (FAILED(info->GetTypeAttr(&a)) || !a) return -1;
    // Tells the record's own interface from an additional one. An additional interface may not add
    // a property whose name is already taken, even under a different identifier.
    const bool held = info == m_pTypeInfo;
    LONG answer = 0;
    for (UINT i = 0; i < a->cVars && !answer; ++i) {
        VARDESC* vd = nullptr;
        if (FAILED(info->GetVarDesc(i, &vd)) || !vd) {
            answer = -1;
            break;
        }
        Names names;
        if (FAILED(info->GetNames(vd->memid, names.items, 1, &names.count))) {
            info->ReleaseVarDesc(vd);
            answer = -1;
            break;
        }
        if (m_props.FindDispID(vd->memid) < 0) {
            Xe_AxPropInfo p;
            p.m_strName.Set(Text(names[0]));
            p.m_nDispID = vd->memid;
            p.m_nGetKind = INVOKE_PROPERTYGET;
            p.m_nPutKind = INVOKE_PROPERTYPUT;
            // One variable serves reading and writing, so both indexes are its position among the
            // variables. For properties made from functions, further down, they are positions
            // among the functions.
            p.m_nGetIndex = p.m_nPutIndex = (LONG)i;
            p.m_valueType.Set(vd->wVarFlags, nullptr, vd->elemdescVar.tdesc, info);
            if (p.m_valueType.m_nType == XE_AXTYPE_PICTURE) p.m_nDownload = XE_AXDOWNLOAD_PATH;
            if (held || m_props.Find(p.m_strName) < 0) m_props.Add(p);
        }
        // The type description passed to Set is part of vd, so the release has to come after it.
        info->ReleaseVarDesc(vd);
    }
    for (UINT j = 0; j < a->cFuncs && !answer; ++j) {
        FUNCDESC* fd = nullptr;
        if (FAILED(info->GetFuncDesc(j, &fd)) || !fd) {
            answer = -1;
            break;
        }
        Names names;
        if (FAILED(info->GetNames(fd->memid, names.items, 64, &names.count))) {
            info->ReleaseFuncDesc(fd);
            answer = -1;
            break;
        }
        const WCHAR* name = Text(names[0]);
        if (fd->invkind == INVOKE_FUNC) {
            if (!IsBaseMember(fd->memid, name)) {
                Xe_AxMethodInfo m;
                m.m_strName.Set(name);
                m.m_nDispID = fd->memid;
                m.m_retType.Set(0, nullptr, fd->elemdescFunc.tdesc, info);
                for (SHORT k = 0; k < fd->cParams; ++k) {
                    const ELEMDESC& ed = fd->lprgelemdescParam[k];
                    Xe_AxParamInfo pp;
                    // names[0] is the function itself, so parameter k has its name at k + 1.
                    pp.Set(ed.paramdesc.wParamFlags, names[(UINT)k + 1], ed.tdesc, info);
                    m.m_params.Add(pp);
                }
                m_methods.Add(m);
            }
        } else {
            // Reading and writing a property are separate functions with a common identifier and
            // are merged into one record. A getter at 4 and a setter at 5 give m_nGetIndex 4 and
            // m_nPutIndex 5.
            int idx = m_props.FindDispID(fd->memid);
            if (idx < 0 && (held || m_props.Find(name) < 0)) {
                Xe_AxPropInfo p;
                p.m_strName.Set(name);
                p.m_nDispID = fd->memid;
                idx = m_props.Add(p);
            }
            // idx is still -1 when an additional interface brings a name that is already taken;
            // rec is then null and the function is passed over.
            Xe_AxPropInfo* rec = idx >= 0 ? m_props[idx] : nullptr;
            if (rec && fd->invkind == INVOKE_PROPERTYGET) {
                rec->m_nGetIndex = (LONG)j;
                rec->m_nGetKind = INVOKE_PROPERTYGET;
                // A first guess from the return type. Where the function returns a status and
                // hands the value out through a PARAMFLAG_FRETVAL parameter, the loop below
                // replaces it.
                rec->m_valueType.Set(fd->wFuncFlags, nullptr, fd->elemdescFunc.tdesc, info);
                if (rec->m_valueType.m_nType == XE_AXTYPE_PICTURE)
                    rec->m_nDownload = XE_AXDOWNLOAD_PATH;
                if (fd->wFuncFlags & (FUNCFLAG_FRESTRICTED | FUNCFLAG_FHIDDEN))
                    rec->m_bBrowsable = 0;
                for (SHORT k = 0; k < fd->cParams; ++k) {
                    const ELEMDESC& ed = fd->lprgelemdescParam[k];
                    const USHORT pf = ed.paramdesc.wParamFlags;
                    if (pf & PARAMFLAG_FRETVAL) {
                        Xe_AxParamInfo& v = rec->m_valueType;
                        v.Set((USHORT)(pf | v.m_nFlags), nullptr, ed.tdesc, info);
                        // The return parameter is a pointer to the value, so its by-reference mark
                        // is removed: VT_BSTR with VT_BYREF becomes VT_BSTR. The flags of the
                        // function were merged in just before.
                        v.m_nType = (unsigned short)(v.m_nType & ~VT_BYREF);
                        if (v.m_nType == XE_AXTYPE_PICTURE) rec->m_nDownload = XE_AXDOWNLOAD_PATH;
                    } else {
                        // The remaining parameters of a getter are the arguments of the property,
                        // such as an index.
                        Xe_AxParamInfo pp;
                        pp.Set(pf, names[(UINT)k + 1], ed.tdesc, info);
                        rec->m_params.Add(pp);
                    }
                }
            } else if (rec && fd->invkind == INVOKE_PROPERTYPUTREF) {
                rec->m_nPutIndex = (LONG)j;
                rec->m_nPutKind = INVOKE_PROPERTYPUTREF;
            } else if (rec && fd->invkind == INVOKE_PROPERTYPUT) {
                // Setting by reference takes precedence in either order: PROPERTYPUTREF at 6 is
                // kept when PROPERTYPUT follows at 7, and it replaces a PROPERTYPUT that came
                // first.
                if (rec->m_nPutKind != INVOKE_PROPERTYPUTREF) {
                    rec->m_nPutIndex = (LONG)j;
                    rec->m_nPutKind = INVOKE_PROPERTYPUT;
                }
            }
        }
        info->ReleaseFuncDesc(fd);
    }
    info->ReleaseTypeAttr(a);
    return answer;
}

// Merges in the members of other whose identifiers are not present yet, so existing members win.
// AddLink is given the record pointers held by other; no copies are made here.
LONG Xe_AxTypeInfo::LoadObjInfo(const Xe_AxTypeInfo& other) {
    for (int i = 0; i < other.m_props.Count(); ++i) {
        Xe_AxPropInfo* p = other.m_props[i];
        if (p && m_props.FindDispID(p->m_nDispID) < 0) m_props.AddLink(p);
    }
    for (int i = 0; i < other.m_methods.Count(); ++i) {
        Xe_AxMethodInfo* m = other.m_methods[i];
        if (m && m_methods.FindDispID(m->m_nDispID) < 0) m_methods.AddLink(m);
    }
    return 0;
}

// Sets the download kind of the listed properties. "Image:URL" selects XE_AXDOWNLOAD_URL for
// Image, while "Image" alone or with another suffix selects XE_AXDOWNLOAD_PATH. Names without a
// property are passed over, and the answer is 0 in each case.
LONG Xe_AxTypeInfo::SetDownloadProps(const Xe_WStrList& names) {
    for (int i = 0; i < names.Count(); ++i) {
        const Xe_WString& text = names[i];
        const int colon = text.Find(u':');
        const Xe_WString name = colon < 0 ? text : text.Left(colon);
        // The suffix keeps its colon, which is why it is compared with ":URL".
        const Xe_WString suffix = colon < 0 ? Xe_WString() : text.Mid(colon);
        const int idx = m_props.Find(name);
        if (idx < 0) continue;
        const bool url = !name.IsEmpty() && xe_stricmp2W(Text(suffix), u":URL") == 0;
        m_props[idx]->m_nDownload = url ? XE_AXDOWNLOAD_URL : XE_AXDOWNLOAD_PATH;
    }
    return 0;
}

Xe_AxPropInfo* Xe_AxTypeInfo::GetProperty(DISPID id) const {
    // A missing member reaches the list's operator[] as index -1, so that operator decides what
    // the caller gets. The three getters below do the same.
    return m_props[m_props.FindDispID(id)];
}
Xe_AxPropInfo* Xe_AxTypeInfo::GetProperty(const WCHAR* name) const {
    return m_props[m_props.Find(name)];
}
Xe_AxMethodInfo* Xe_AxTypeInfo::GetMethod(DISPID id) const {
    return m_methods[m_methods.FindDispID(id)];
}
Xe_AxMethodInfo* Xe_AxTypeInfo::GetMethod(const WCHAR* name) const {
    return m_methods[m_methods.Find(name)];
}

// Answers 0 when the interface was found, 3 when neither registry key opens, -1 when registry
// values are missing or no type matches, and otherwise the failing COM code. m_guid and m_strName
// may have changed even when the answer is not 0.
LONG Xe_AxTypeInfo::GetTypeInfoFromGUID(const WCHAR* iid) {
    Xe_WString path(u"Interface\\");
    path += Text(iid);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        Xe_WString user(u"Software\\Classes\\");
        user += path;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, user, 0, KEY_READ, &key) != ERROR_SUCCESS) return 3;
    }
    CLSIDFromString(Text(iid), &m_guid);
    LONG answer = -1;
    Xe_WString libId, version;
    const Xe_WString name = RegText(key, nullptr);
    if (!name.IsEmpty()) {
        m_strName = name;
        HKEY lib = nullptr;
        if (RegOpenKeyExW(key, u"TypeLib", 0, KEY_READ, &lib) == ERROR_SUCCESS) {
            libId = RegText(lib, nullptr);
            version = RegText(lib, u"Version");
            RegCloseKey(lib);
        }
    }
    RegCloseKey(key);
    if (name.IsEmpty() || libId.IsEmpty() || version.IsEmpty()) return -1;

    // "2.1" gives major 2 and minor 1; "2" has no dot and gives 2 and 0.
    const int dot = version.Find(u'.');
    WORD major, minor = 0;
    if (dot <= 0) {
        major = (WORD)version.ToInteger();
    } else {
        major = (WORD)version.Left(dot).ToInteger();
        minor = (WORD)version.Mid(dot + 1).ToInteger();
    }
    GUID libGuid;
    HRESULT hr = CLSIDFromString(libId, &libGuid);
    if (FAILED(hr)) return hr;
    ITypeLib* tl = nullptr;
    hr = LoadRegTypeLib(libGuid, major, minor, 0, &tl);
    if (FAILED(hr)) return hr;
    const UINT count = tl->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        ITypeInfo* ti = nullptr;
        if (FAILED(tl->GetTypeInfo(i, &ti)) || !ti) break;
        TYPEATTR* a = nullptr;
        bool match = false;
        if (SUCCEEDED(ti->GetTypeAttr(&a)) && a) {
            Xe_WString doc;
            // The match is by documentation name against the name from the registry, not by GUID.
            // The kind is tested too, so a class of the same name is not taken.
            match = (a->typekind == TKIND_DISPATCH || a->typekind == TKIND_INTERFACE) &&
                    DocName(ti, doc) && xe_stricmpW(Text(doc), Text(m_strName)) == 0;
            ti->ReleaseTypeAttr(a);
        }
        if (match) {
            if (m_pTypeInfo) m_pTypeInfo->Release();
            // The reference obtained from GetTypeInfo passes to the record, so this path leaves
            // the loop without the release that other types get.
            m_pTypeInfo = ti;
            answer = 0;
            break;
        }
        ti->Release();
    }
    tl->Release();
    return answer;
}

// Unlike the overload below, this one does not carry over the property and method lists of item.
int Xe_AxTypeInfoList::Add(const Xe_AxTypeInfo& item) { return Xe_ObjList::Add(&item); }

int Xe_AxTypeInfoList::Add(ITypeInfo* info) {
    Xe_AxTypeInfo rec;
    // The result is not looked at, so an interface that could be read only in part is still added
    // with the members found so far; null adds an empty record.
    rec.SetInfo(info);
    const int i = Xe_ObjList::Add(&rec);
    // The list's copy holds identifier, name and type information only (Set);
    // the loaded records go with it.
    if (Xe_AxTypeInfo* stored = (*this)[i]) {
        stored->m_props = rec.m_props;
        stored->m_methods = rec.m_methods;
    }
    return i;
}
