// Type libraries in memory: the builder, ITypeLib and ITypeInfo, and Invoke
// over type information.
#include <xeportcom/comutil.h>
#include "port/com/typelibimpl.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

using namespace xeport;
using namespace xeport::com;

namespace {

// Counts the existing libraries that were made with counted set, as TypeLibBuilder::Create does;
// the constructor and destructor of TypeLibImpl keep it. The standard library is left out, since
// it lives for the rest of the process.
std::atomic<int> g_liveLibs{0};

BSTR NewBstr(const std::u16string& s) { return SysAllocStringLen(s.data(), UINT(s.size())); }

} // namespace

// ---------------------------------------------------------------------------
// Builder data.

TypeData::TypeData(const TypeData& o)
    : kind(o.kind), name(o.name), doc(o.doc), helpContext(o.helpContext), guid(o.guid),
      flags(o.flags), major(o.major), minor(o.minor), funcs(o.funcs), vars(o.vars),
      impls(o.impls), aliasOf(o.aliasOf), error(o.error), lastMember(o.lastMember) {
    // The vectors were copied member by member, so each VARIANT here still shares its string or
    // interface with the source. The bits are set aside, the slot is reset, and VariantCopy then
    // makes a copy of its own. VariantClear in place of VariantInit would free what the source
    // still owns.
    for (auto& f : funcs)
        for (auto& p : f.params)
            if (p.hasDefault) {
                VARIANT v = p.def;
                VariantInit(&p.def);
                VariantCopy(&p.def, &v);
            }
    for (auto& v : vars)
        if (v.isConst) {
            VARIANT c = v.value;
            VariantInit(&v.value);
            VariantCopy(&v.value, &c);
        }
}

TypeData::~TypeData() {
    // hasDefault and isConst say which slots own a value. Code that moves a VARIANT out of a list
    // must also drop its flag or reset the slot, or the value is freed twice.
    for (auto& f : funcs)
        for (auto& p : f.params)
            if (p.hasDefault)
                VariantClear(&p.def);
    for (auto& v : vars)
        if (v.isConst)
            VariantClear(&v.value);
}

namespace {
// Keeps the first error only. The builder methods return the builder for chaining and so cannot
// report a failure; it waits in the TypeData until Init or Build returns it from library creation.
void Fail(TypeData* d, HRESULT hr) {
    if (SUCCEEDED(d->error))
        d->error = hr;
}
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }
} // namespace

TypeBuilder& TypeBuilder::SetFlags(WORD typeFlags) {
    data_->flags = typeFlags;
    return *this;
}
TypeBuilder& TypeBuilder::SetDoc(const char16_t* doc, DWORD helpContext) {
    data_->doc = Str(doc);
    data_->helpContext = helpContext;
    return *this;
}
TypeBuilder& TypeBuilder::SetVersion(WORD major, WORD minor) {
    data_->major = major;
    data_->minor = minor;
    return *this;
}
TypeBuilder& TypeBuilder::AddConst(const char16_t* name, LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return AddConst(name, v);
}
// Takes constants for enums and modules only; for another kind it records an error and adds
// nothing. VariantCopyInd follows a by-reference value, so the stored constant does not depend on
// the caller's memory.
TypeBuilder& TypeBuilder::AddConst(const char16_t* name, const VARIANT& value) {
    if (data_->kind != TKIND_ENUM && data_->kind != TKIND_MODULE) {
        Fail(data_, E_INVALIDARG);
        return *this;
    }
    TypeData::Var v;
    v.name = Str(name);
    v.isConst = true;
    VariantInit(&v.value);
    if (FAILED(VariantCopyInd(&v.value, &value)))
        Fail(data_, E_INVALIDARG);
    v.type = value.vt == VT_BSTR ? u"BSTR" : value.vt == VT_I2 ? u"short" : u"long";
    // Constants are numbered by their place in the list: the first gets 0x40000000, the second
    // 0x40000001.
    v.id = MEMBERID(0x40000000 + data_->vars.size());
    data_->vars.push_back(v);
    VariantInit(&v.value); // the list holds it now
    data_->lastMember = 2;
    return *this;
}
TypeBuilder& TypeBuilder::AddProperty(MEMBERID id, const char16_t* type, const char16_t* name,
                                      WORD varFlags) {
    if (data_->kind != TKIND_DISPATCH) {
        Fail(data_, E_INVALIDARG);
        return *this;
    }
    TypeData::Var v;
    v.id = id;
    v.type = Str(type);
    v.name = Str(name);
    v.flags = varFlags;
    data_->vars.push_back(v);
    data_->lastMember = 2;
    return *this;
}
TypeBuilder& TypeBuilder::AddFunc(MEMBERID id, INVOKEKIND kind, const char16_t* returnType,
                                  const char16_t* name, std::initializer_list<ParamDef> params,
                                  WORD funcFlags) {
    return AddFunc(id, kind, returnType, name, params.begin(), params.size(), funcFlags);
}
// Collects the function with its parameters in a local record and then moves it into the list.
// Types stay as text here; MakeTypeDesc parses them in Build, so a misspelt type shows up only
// when the library is created.
TypeBuilder& TypeBuilder::AddFunc(MEMBERID id, INVOKEKIND kind, const char16_t* returnType,
                                  const char16_t* name, const ParamDef* params, size_t count,
                                  WORD funcFlags) {
    if (data_->kind != TKIND_DISPATCH && data_->kind != TKIND_INTERFACE &&
        data_->kind != TKIND_MODULE) {
        Fail(data_, E_INVALIDARG);
        return *this;
    }
    TypeData::Func f;
    f.id = id;
    f.kind = kind;
    // A null return type stands for void, which the parser knows as a built-in name.
    f.ret = returnType ? returnType : u"void";
    f.name = Str(name);
    f.flags = funcFlags;
    for (size_t i = 0; i < count; ++i) {
        const ParamDef& p = params[i];
        TypeData::Param q;
        q.type = Str(p.type);
        q.name = Str(p.name);
        q.flags = p.flags;
        if (p.defaultValue) {
            VariantInit(&q.def);
            if (FAILED(VariantCopyInd(&q.def, p.defaultValue)))
                Fail(data_, E_INVALIDARG);
            q.hasDefault = true;
            // A default value makes the parameter optional as well, so a caller may leave it out
            // and PrepareArg supplies the value.
            q.flags |= PARAMFLAG_FHASDEFAULT | PARAMFLAG_FOPT;
        }
        f.params.push_back(q);
        // The element just pushed took over the bits of q.def. Resetting q leaves the default with
        // a single owner.
        VariantInit(&q.def);
        q.hasDefault = false;
    }
    data_->funcs.push_back(f);
    // The copy in the list owns the defaults; the local one gives them up.
    for (auto& p : f.params)
        p.hasDefault = false;
    data_->lastMember = 1;
    return *this;
}
TypeBuilder& TypeBuilder::AddMethod(MEMBERID id, const char16_t* returnType, const char16_t* name,
                                    std::initializer_list<ParamDef> params, WORD funcFlags) {
    return AddFunc(id, INVOKE_FUNC, returnType, name, params, funcFlags);
}
TypeBuilder& TypeBuilder::SetMemberDoc(const char16_t* doc, DWORD helpContext) {
    // lastMember says which list received the newest member: 1 for functions, 2 for variables and
    // constants. The text therefore goes to the member added last, and calling this before any
    // member was added records an error.
    if (data_->lastMember == 1) {
        data_->funcs.back().doc = Str(doc);
        data_->funcs.back().helpContext = helpContext;
    } else if (data_->lastMember == 2) {
        data_->vars.back().doc = Str(doc);
        data_->vars.back().helpContext = helpContext;
    } else {
        Fail(data_, E_INVALIDARG);
    }
    return *this;
}
TypeBuilder& TypeBuilder::AddImplType(const char16_t* name, INT implFlags) {
    if (data_->kind != TKIND_COCLASS && data_->kind != TKIND_INTERFACE &&
        data_->kind != TKIND_DISPATCH) {
        Fail(data_, E_INVALIDARG);
        return *this;
    }
    // Only the name is kept. Build looks it up after Init has created the records of all types in
    // the library, so it need not be known yet.
    data_->impls.push_back({Str(name), implFlags});
    return *this;
}
TypeBuilder& TypeBuilder::SetAliasOf(const char16_t* type) {
    if (data_->kind != TKIND_ALIAS)
        Fail(data_, E_INVALIDARG);
    data_->aliasOf = Str(type);
    return *this;
}

TypeLibBuilder::TypeLibBuilder(const char16_t* name, REFGUID libId, WORD major, WORD minor,
                               LCID lcid)
    : lib_(new TypeLibData) {
    lib_->name = Str(name);
    lib_->libId = libId;
    lib_->major = major;
    lib_->minor = minor;
    lib_->lcid = lcid;
}

TypeLibBuilder::~TypeLibBuilder() {
    // Each TypeData is listed both here and in lib_->types but is freed only once, through types_.
    // Libraries already created work on their own copies and outlive the builder.
    for (TypeBuilder* t : types_) {
        delete t->data_;
        delete t;
    }
    delete lib_;
}

void TypeLibBuilder::SetDoc(const char16_t* doc, const char16_t* helpFile, DWORD helpContext) {
    lib_->doc = Str(doc);
    lib_->helpFile = Str(helpFile);
    lib_->helpContext = helpContext;
}
void TypeLibBuilder::SetFlags(WORD libFlags) { lib_->flags = libFlags; }

// Registers one record in two lists: types_ owns it for editing, lib_->types carries it into
// CreateLib. Both objects live on the heap, so the reference returned stays good while more types
// are added and the vectors grow; it ends with the library builder.
TypeBuilder& TypeLibBuilder::Add(TYPEKIND kind, const char16_t* name, REFGUID guid) {
    auto* d = new TypeData;
    d->kind = kind;
    d->name = Str(name);
    d->guid = guid;
    if (d->name.empty())
        d->error = E_INVALIDARG;
    types_.push_back(new TypeBuilder(d));
    lib_->types.push_back(d);
    return *types_.back();
}
TypeBuilder& TypeLibBuilder::AddEnum(const char16_t* name, REFGUID guid) {
    return Add(TKIND_ENUM, name, guid);
}
TypeBuilder& TypeLibBuilder::AddDispInterface(const char16_t* name, REFGUID iid) {
    return Add(TKIND_DISPATCH, name, iid);
}
TypeBuilder& TypeLibBuilder::AddInterface(const char16_t* name, REFGUID iid, const char16_t* base) {
    TypeBuilder& t = Add(TKIND_INTERFACE, name, iid);
    if (base && *base)
        t.data_->impls.push_back({base, 0});
    return t;
}
TypeBuilder& TypeLibBuilder::AddCoClass(const char16_t* name, REFCLSID clsid) {
    return Add(TKIND_COCLASS, name, clsid);
}
TypeBuilder& TypeLibBuilder::AddAlias(const char16_t* name, const char16_t* type) {
    // An alias has no GUID of its own, and GetTypeInfoOfGuid never matches GUID_NULL.
    return Add(TKIND_ALIAS, name, GUID_NULL).SetAliasOf(type);
}
TypeBuilder& TypeLibBuilder::AddModule(const char16_t* name) {
    return Add(TKIND_MODULE, name, GUID_NULL);
}

namespace xeport {

BuiltTypeLib::~BuiltTypeLib() {
    if (m_lib) m_lib->Release();
}

// Builds the library on the first call and keeps one reference for later ones; each caller gets a
// further reference to release. After a failed build m_lib is null again, so the next call tries
// once more.
HRESULT BuiltTypeLib::Get(ITypeLib** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // One mutex serves all BuiltTypeLib objects, and it is not recursive. A build function must
    // therefore not call Get on any of them, or it would wait for itself.
    static std::mutex building;
    std::lock_guard<std::mutex> lock(building);
    if (!m_lib) {
        const HRESULT hr = m_build ? m_build(&m_lib) : E_UNEXPECTED;
        if (FAILED(hr)) {
            m_lib = nullptr;
            return hr;
        }
    }
    m_lib->AddRef();
    *out = m_lib;
    return S_OK;
}

} // namespace xeport

namespace xeport {
// Lets BuildStandard hand the collected data to CreateLib itself, because TypeLibBuilder::Create
// would count the library as live.
struct TypeLibBuilderAccess {
    static TypeLibData* Data(TypeLibBuilder& b) { return b.lib_; }
};
} // namespace xeport

// ---------------------------------------------------------------------------
// The objects.

namespace {

class TypeLibImpl;

// Returns a pointer into the vector, not a copy. That works because Build sizes the vectors once
// and they do not change afterwards, so the record stays valid as long as the library does.
template <class T>
HRESULT ItemAt(std::vector<T>& items, UINT index, T** out) {
    if (!out)
        return E_INVALIDARG;
    *out = index < items.size() ? &items[index] : nullptr;
    return *out ? S_OK : TYPE_E_ELEMENTNOTFOUND;
}

// A parsed type text: base vt (VT_USERDEFINED with a name), then pointer levels
// and array wrapping applied outside in.
struct ParsedType {
    std::vector<VARTYPE> wrappers; // outermost first: VT_PTR or VT_SAFEARRAY
    VARTYPE base = VT_EMPTY;
    std::u16string user;
};

bool IsIdentChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

struct BaseName {
    const char16_t* name;
    VARTYPE vt;
};
// These names are compared exactly, with regard to case, while names of user types go through
// FindType, which ignores it. IDispatch and IUnknown are listed here, so as parameter types they
// are not looked up in a library.
const BaseName kBaseNames[] = {
    {u"long", VT_I4},          {u"LONG", VT_I4},          {u"int", VT_INT},
    {u"INT", VT_INT},          {u"short", VT_I2},         {u"SHORT", VT_I2},
    {u"char", VT_I1},          {u"CHAR", VT_I1},          {u"byte", VT_UI1},
    {u"BYTE", VT_UI1},         {u"boolean", VT_UI1},      {u"unsigned char", VT_UI1},
    {u"unsigned short", VT_UI2}, {u"USHORT", VT_UI2},     {u"WORD", VT_UI2},
    {u"unsigned long", VT_UI4}, {u"ULONG", VT_UI4},       {u"DWORD", VT_UI4},
    {u"unsigned int", VT_UINT}, {u"UINT", VT_UINT},       {u"hyper", VT_I8},
    {u"int64", VT_I8},         {u"LONGLONG", VT_I8},      {u"unsigned hyper", VT_UI8},
    {u"ULONGLONG", VT_UI8},    {u"float", VT_R4},         {u"double", VT_R8},
    {u"CURRENCY", VT_CY},      {u"CY", VT_CY},            {u"DATE", VT_DATE},
    {u"BSTR", VT_BSTR},        {u"SCODE", VT_ERROR},      {u"HRESULT", VT_HRESULT},
    {u"VARIANT_BOOL", VT_BOOL}, {u"VARIANT", VT_VARIANT}, {u"void", VT_VOID},
    {u"LPSTR", VT_LPSTR},      {u"LPWSTR", VT_LPWSTR},    {u"DECIMAL", VT_DECIMAL},
    {u"IDispatch", VT_DISPATCH}, {u"IUnknown", VT_UNKNOWN},
};

std::u16string TrimText(std::u16string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t'))
        ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t'))
        --b;
    return std::u16string(s.substr(a, b - a));
}

// Turns text such as "SAFEARRAY(BSTR)*" into a base type and its wrappers: here base VT_BSTR with
// wrappers VT_PTR, VT_SAFEARRAY. Stars are taken off the end first, then an array recurses into
// its brackets, and what remains must be a plain name. An unknown name is not an error here; it
// becomes VT_USERDEFINED, and MakeTypeDesc resolves it. Nesting is limited by depth.
bool ParseTypeText(std::u16string_view text, ParsedType* out, int depth = 0) {
    std::u16string t = TrimText(text);
    if (t.empty() || depth > 8)
        return false;
    // Blanks between stars are trimmed as well, so "long * *" counts two stars and leaves "long".
    size_t stars = 0;
    while (!t.empty() && t.back() == u'*') {
        ++stars;
        t.pop_back();
        t = TrimText(t);
    }
    // The prefix has 10 characters and the bracket at the end is one more, so a length above 11
    // means there is some text inside. "SAFEARRAY(BSTR)" has 15 characters, and substr(10, 4)
    // yields "BSTR".
    if (t.size() > 11 && t.compare(0, 10, u"SAFEARRAY(") == 0 && t.back() == u')') {
        ParsedType inner;
        if (!ParseTypeText(std::u16string_view(t).substr(10, t.size() - 11), &inner, depth + 1))
            return false;
        *out = inner;
        out->wrappers.insert(out->wrappers.begin(), VT_SAFEARRAY);
    } else {
        // Collapse inner blanks ("unsigned  long").
        std::u16string norm;
        for (char16_t c : t) {
            if (c == u' ' || c == u'\t') {
                if (!norm.empty() && norm.back() != u' ')
                    norm += u' ';
            } else if (IsIdentChar(c)) {
                norm += c;
            } else {
                return false;
            }
        }
        out->wrappers.clear();
        out->user.clear();
        out->base = VT_USERDEFINED;
        for (const BaseName& b : kBaseNames)
            if (norm == b.name)
                out->base = b.vt;
        if (out->base == VT_USERDEFINED) {
            // Blanks may occur only inside built-in names such as "unsigned long", and a user type
            // name cannot begin with a digit.
            if (norm.find(u' ') != std::u16string::npos || (norm[0] >= u'0' && norm[0] <= u'9'))
                return false;
            out->user = norm;
        }
        // IDispatch* and IUnknown* are VT_DISPATCH and VT_UNKNOWN themselves.
        if ((out->base == VT_DISPATCH || out->base == VT_UNKNOWN) && stars > 0)
            --stars;
    }
    for (size_t i = 0; i < stars; ++i)
        out->wrappers.insert(out->wrappers.begin(), VT_PTR);
    return true;
}

// One type of a library. It has no reference count of its own: AddRef and Release go to the
// library, which owns the object, so a caller that holds a type keeps the whole library alive.
// Build fills the records once from d_; after that the getters hand out pointers into them and the
// lookups read d_.
class TypeInfoImpl final : public ITypeInfo {
public:
    TypeInfoImpl(TypeLibImpl* lib, UINT index, const TypeData& data)
        : lib_(lib), index_(index), d_(data) {}
    ~TypeInfoImpl() {
        for (auto& d : defaults_)
            VariantClear(&d.varDefaultValue);
    }

    // Resolves names and builds the records; hrefs come from the library.
    HRESULT Build();

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QuerySingle<ITypeInfo>(this, riid, IID_ITypeInfo, ppv);
    }
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetTypeAttr(TYPEATTR** out) override {
        if (!out)
            return E_INVALIDARG;
        *out = &attr_;
        return S_OK;
    }
    HRESULT GetTypeComp(ITypeComp** out) override {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetFuncDesc(UINT index, FUNCDESC** out) override { return ItemAt(funcDescs_, index, out); }
    HRESULT GetVarDesc(UINT index, VARDESC** out) override { return ItemAt(varDescs_, index, out); }
    HRESULT GetNames(MEMBERID memid, BSTR* names, UINT cMax, UINT* pcNames) override;
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* out) override {
        if (!out)
            return E_INVALIDARG;
        if (index >= implRefs_.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *out = implRefs_[index];
        return S_OK;
    }
    HRESULT GetImplTypeFlags(UINT index, INT* out) override {
        if (!out)
            return E_INVALIDARG;
        // implRefs_ sets the valid range, as in GetRefTypeOfImplType, so both accept the same
        // indexes. Build adds its references in the order of d_.impls, which makes the two lists
        // run in parallel.
        if (index >= implRefs_.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *out = index < d_.impls.size() ? d_.impls[index].flags : 0;
        return S_OK;
    }
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT cNames, MEMBERID* ids) override;
    HRESULT Invoke(void* instance, MEMBERID memid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excep, UINT* argErr) override;
    HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext,
                             BSTR* helpFile) override;
    HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR* dll, BSTR* name, WORD* ordinal) override {
        if (dll)
            *dll = nullptr;
        if (name)
            *name = nullptr;
        if (ordinal)
            *ordinal = 0;
        return TYPE_E_BADMODULEKIND;
    }
    HRESULT GetRefTypeInfo(HREFTYPE href, ITypeInfo** out) override;
    HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void** ppv) override {
        if (ppv)
            *ppv = nullptr;
        return E_NOTIMPL;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv)
            return E_INVALIDARG;
        *ppv = nullptr;
        // Only a coclass has a GUID that is a class id, which CoCreateInstance needs.
        if (d_.kind != TKIND_COCLASS)
            return TYPE_E_WRONGTYPEKIND;
        return CoCreateInstance(d_.guid, outer, CLSCTX_SERVER, riid, ppv);
    }
    HRESULT GetMops(MEMBERID, BSTR* mops) override {
        if (!mops)
            return E_INVALIDARG;
        *mops = nullptr;
        return S_OK;
    }
    HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override;
    // The getters return pointers to records that belong to this object, so there is nothing to
    // free. A caller must keep its reference to the type while it uses such a record.
    void ReleaseTypeAttr(TYPEATTR*) override {}
    void ReleaseFuncDesc(FUNCDESC*) override {}
    void ReleaseVarDesc(VARDESC*) override {}

    const TypeData& data() const { return d_; }
    TypeLibImpl* lib() const { return lib_; }

    // What Invoke passes for a declared type: the VARIANT type, and whether the
    // parameter is by reference (the type then lacks VT_BYREF).
    void Effective(const TYPEDESC& td, VARTYPE* vt, bool* byref, int depth = 0);

private:
    HRESULT MakeTypeDesc(const std::u16string& text, TYPEDESC* out);
    TypeInfoImpl* ResolveRef(HREFTYPE href);
    bool FindMemberName(const std::u16string& name, MEMBERID* id, const TypeData::Func** f,
                        int depth);

    // A plain back pointer without a reference: the library owns this object, and counting it
    // would keep the library alive for ever.
    TypeLibImpl* lib_;
    UINT index_;
    // A private copy of the builder's data. The records point into it, for example to the values
    // of constants, so its vectors must not change after Build.
    TypeData d_;
    TYPEATTR attr_{};
    std::vector<FUNCDESC> funcDescs_;
    std::vector<VARDESC> varDescs_;
    // Deques, because push_back leaves the existing elements where they are. TYPEDESC records
    // point at earlier nodes and FUNCDESC records at parameter arrays and defaults, so a growing
    // vector would leave those pointers dangling.
    std::deque<TYPEDESC> nodes_;
    std::deque<std::vector<ELEMDESC>> paramArrays_;
    std::deque<PARAMDESCEX> defaults_;
    std::vector<HREFTYPE> implRefs_;
};

// Owns the types and the one reference count they all share. Init creates and builds the types;
// while they build, they enter the types they mention in refTable_ through RefFor, and the hrefs
// stored in their records are later resolved against that same table.
class TypeLibImpl final : public ITypeLib {
public:
    explicit TypeLibImpl(bool counted) : counted_(counted) {
        if (counted_)
            ++g_liveLibs;
    }
    ~TypeLibImpl() {
        // These references keep another library, the standard one, alive through its types. Own
        // types are deleted directly, as they carry no count.
        for (ITypeInfo* r : externalRefs_)
            r->Release();
        for (TypeInfoImpl* t : types_)
            delete t;
        if (counted_)
            --g_liveLibs;
    }

    HRESULT Init(const TypeLibData& data);

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QuerySingle<ITypeLib>(this, riid, IID_ITypeLib, ppv);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }
    UINT GetTypeInfoCount() override { return UINT(types_.size()); }
    HRESULT GetTypeInfo(UINT index, ITypeInfo** out) override {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (index >= types_.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *out = types_[index];
        // The type forwards its Release to this library, so the reference handed out is taken on
        // the library.
        AddRef();
        return S_OK;
    }
    HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override {
        if (!kind)
            return E_INVALIDARG;
        if (index >= types_.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *kind = types_[index]->data().kind;
        return S_OK;
    }
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** out) override {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        for (TypeInfoImpl* t : types_) {
            // Aliases and modules carry GUID_NULL, so a search for it must find nothing and not
            // the first of them.
            if (!IsEqualGUID(guid, GUID_NULL) && IsEqualGUID(t->data().guid, guid)) {
                *out = t;
                AddRef();
                return S_OK;
            }
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetLibAttr(TLIBATTR** out) override {
        if (!out)
            return E_INVALIDARG;
        *out = &attr_;
        return S_OK;
    }
    HRESULT GetTypeComp(ITypeComp** out) override {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* helpContext,
                             BSTR* helpFile) override {
        if (index < -1 || index >= INT(types_.size()))
            return TYPE_E_ELEMENTNOTFOUND;
        if (index == -1) {
            if (name)
                *name = NewBstr(data_.name);
            if (doc)
                *doc = NewBstr(data_.doc);
            if (helpContext)
                *helpContext = data_.helpContext;
            if (helpFile)
                *helpFile = data_.helpFile.empty() ? nullptr : NewBstr(data_.helpFile);
            return S_OK;
        }
        // MEMBERID_NIL asks the type for its own texts and not for those of a member.
        return types_[size_t(index)]->GetDocumentation(MEMBERID_NIL, name, doc, helpContext, helpFile);
    }
    HRESULT IsName(LPOLESTR name, ULONG, BOOL* found) override;
    HRESULT FindName(LPOLESTR name, ULONG, ITypeInfo** infos, MEMBERID* ids,
                     USHORT* pcFound) override;
    void ReleaseTLibAttr(TLIBATTR*) override {}

    // References: hrefs are 1-based indexes into this table.
    HREFTYPE RefFor(ITypeInfo* info) {
        for (size_t i = 0; i < refTable_.size(); ++i)
            if (refTable_[i] == info)
                return HREFTYPE(i + 1);
        refTable_.push_back(info);
        // A type of this library is stored without a reference, since that would count on the
        // library itself and it could never reach zero. The test depends on types_ being complete,
        // which is why Init creates all types before it builds the first.
        if (!OwnType(info)) {
            info->AddRef();
            externalRefs_.push_back(info);
        }
        return HREFTYPE(refTable_.size());
    }
    ITypeInfo* RefInfo(HREFTYPE href) {
        return href >= 1 && href <= refTable_.size() ? refTable_[href - 1] : nullptr;
    }
    // The type of that name: this library's, then the standard library's.
    ITypeInfo* FindType(const std::u16string& name);
    bool OwnType(ITypeInfo* t) const {
        for (auto* x : types_)
            if (x == t)
                return true;
        return false;
    }
    const std::vector<TypeInfoImpl*>& types() const { return types_; }
    bool IsStandard() const { return !counted_; }

private:
    std::atomic<ULONG> refs_{1};
    bool counted_;
    TypeLibData data_;
    TLIBATTR attr_{};
    std::vector<TypeInfoImpl*> types_;
    std::vector<ITypeInfo*> refTable_;
    std::vector<ITypeInfo*> externalRefs_;
};

ULONG TypeInfoImpl::AddRef() { return lib_->AddRef(); }
ULONG TypeInfoImpl::Release() { return lib_->Release(); }

HRESULT TypeInfoImpl::GetContainingTypeLib(ITypeLib** lib, UINT* index) {
    if (lib) {
        *lib = lib_;
        lib_->AddRef();
    }
    if (index)
        *index = index_;
    return S_OK;
}

// The cast holds because refTable_ is filled only with results of FindType, and those are
// TypeInfoImpl objects of this library or the standard one. An href counts only within the library
// that issued it.
TypeInfoImpl* TypeInfoImpl::ResolveRef(HREFTYPE href) {
    ITypeInfo* t = lib_->RefInfo(href);
    return t ? static_cast<TypeInfoImpl*>(t) : nullptr;
}

HRESULT TypeInfoImpl::GetRefTypeInfo(HREFTYPE href, ITypeInfo** out) {
    if (!out)
        return E_INVALIDARG;
    *out = lib_->RefInfo(href);
    if (!*out)
        return TYPE_E_ELEMENTNOTFOUND;
    (*out)->AddRef();
    return S_OK;
}

ITypeInfo* TypeLibImpl::FindType(const std::u16string& name) {
    // Names are unique without regard to case (Init checks), so they are found so.
    for (TypeInfoImpl* t : types_)
        if (EqualNoCase(t->data().name, name))
            return t;
    // Own types come first, so a library may define a name that the standard library also has. The
    // standard library must skip this step: it is built while the static in StandardTypeLib is
    // being initialised, and calling that function again from there would enter the same
    // initialisation.
    if (!IsStandard()) {
        ITypeLib* std = StandardTypeLib();
        for (TypeInfoImpl* t : static_cast<TypeLibImpl*>(std)->types())
            if (EqualNoCase(t->data().name, name))
                return t;
    }
    return nullptr;
}

// Parses the text and lays out a chain of TYPEDESC records. An unreadable text gives E_INVALIDARG,
// and a name that neither library knows gives TYPE_E_UNDEFINEDTYPE.
HRESULT TypeInfoImpl::MakeTypeDesc(const std::u16string& text, TYPEDESC* out) {
    ParsedType p;
    if (!ParseTypeText(text, &p))
        return E_INVALIDARG;
    TYPEDESC base{};
    base.vt = p.base;
    if (p.base == VT_USERDEFINED) {
        ITypeInfo* t = lib_->FindType(p.user);
        if (!t)
            return TYPE_E_UNDEFINEDTYPE;
        base.hreftype = lib_->RefFor(t);
    }
    // Build from the inside out; the outermost lands in *out.
    TYPEDESC cur = base;
    // Wrappers are stored outermost first, so the loop runs backwards. For "SAFEARRAY(BSTR)*" cur
    // begins as VT_BSTR; that goes into nodes_ and cur becomes VT_SAFEARRAY pointing at it; then
    // that is stored and cur becomes VT_PTR, which ends up in *out.
    for (size_t i = p.wrappers.size(); i-- > 0;) {
        nodes_.push_back(cur);
        TYPEDESC w{};
        w.vt = p.wrappers[i];
        w.lptdesc = &nodes_.back();
        cur = w;
    }
    *out = cur;
    return S_OK;
}

// Reduces a declared type to what a VARIANT can carry. "long" gives VT_I4 by value, "long*" gives
// VT_I4 by reference, and "VARIANT*" gives VT_VARIANT by reference. It follows hrefs and aliases,
// so it needs the records that Build made.
void TypeInfoImpl::Effective(const TYPEDESC& td, VARTYPE* vt, bool* byref, int depth) {
    *byref = false;
    *vt = td.vt;
    // Stops chains that do not end, such as an alias that names itself, and falls back to VARIANT.
    if (depth > 16) {
        *vt = VT_VARIANT;
        return;
    }
    switch (td.vt) {
    case VT_PTR: {
        const TYPEDESC& inner = *td.lptdesc;
        // Asks for the kind of the pointed-to type before recursing. An unresolved reference
        // counts as TKIND_ENUM here, only so that it is not mistaken for an interface.
        if (inner.vt == VT_USERDEFINED) {
            TypeInfoImpl* t = ResolveRef(inner.hreftype);
            TYPEKIND k = t ? t->d_.kind : TKIND_ENUM;
            if (k == TKIND_DISPATCH || k == TKIND_INTERFACE || k == TKIND_COCLASS) {
                // A pointer to an interface is the interface itself.
                bool b;
                Effective(inner, vt, &b, depth + 1);
                return;
            }
        }
        bool b;
        Effective(inner, vt, &b, depth + 1);
        // The inner type was by reference already. An interface may be passed that way, but for
        // something like "long**" there is no matching VARIANT type, so it becomes a VARIANT by
        // reference.
        if (b) {
            // A pointer to a pointer: only interfaces are supported by reference.
            if (*vt != VT_DISPATCH && *vt != VT_UNKNOWN)
                *vt = VT_VARIANT;
        }
        *byref = true;
        return;
    }
    case VT_USERDEFINED: {
        TypeInfoImpl* t = ResolveRef(td.hreftype);
        if (!t) {
            *vt = VT_VARIANT;
            return;
        }
        switch (t->d_.kind) {
        case TKIND_ENUM:
            *vt = VT_I4;
            return;
        case TKIND_ALIAS:
            // Runs on the alias's own type object, because the hrefs in its description belong to
            // the library that defined it. For OLE_COLOR used in another library this goes to the
            // standard library and returns VT_UI4.
            t->Effective(t->attr_.tdescAlias, vt, byref, depth + 1);
            return;
        case TKIND_DISPATCH:
        case TKIND_COCLASS:
            *vt = VT_DISPATCH;
            return;
        // An interface that is dual or marked dispatchable travels as VT_DISPATCH, and another one
        // as VT_UNKNOWN. IDispatch itself carries neither flag in the standard library, hence the
        // test of its name.
        case TKIND_INTERFACE:
            *vt = (t->d_.flags & (TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE)) ||
                          t->d_.name == u"IDispatch"
                      ? VT_DISPATCH
                      : VT_UNKNOWN;
            return;
        default:
            *vt = VT_VARIANT;
            return;
        }
    }
    case VT_SAFEARRAY: {
        bool b;
        // The element type is reduced first and then combined with VT_ARRAY: "SAFEARRAY(BSTR)"
        // gives VT_ARRAY | VT_BSTR. Elements that are pointers, which an array type cannot
        // express, are described as VARIANT.
        Effective(*td.lptdesc, vt, &b, depth + 1);
        *vt = VARTYPE(VT_ARRAY | (b ? VARTYPE(VT_VARIANT) : *vt));
        return;
    }
    case VT_HRESULT:
        *vt = VT_ERROR;
        return;
    case VT_VOID:
        *vt = VT_EMPTY;
        return;
    case VT_LPSTR:
    case VT_LPWSTR:
        *vt = VT_BSTR;
        return;
    default:
        return;
    }
}

// Fills the records from d_ in dependency order: attributes, alias target, base references,
// functions, variables, and last the counts that rest on them. The first failure is returned and
// leaves the object half filled; CreateLib then releases the whole library, so callers do not get
// to see it.
HRESULT TypeInfoImpl::Build() {
    if (FAILED(d_.error))
        return d_.error;
    attr_.guid = d_.guid;
    attr_.lcid = 0;
    attr_.memidConstructor = MEMBERID_NIL;
    attr_.memidDestructor = MEMBERID_NIL;
    attr_.typekind = d_.kind;
    attr_.wTypeFlags = d_.flags;
    attr_.wMajorVerNum = d_.major;
    attr_.wMinorVerNum = d_.minor;
    attr_.cbAlignment = sizeof(void*);
    attr_.cbSizeInstance = sizeof(void*);
    if (d_.kind == TKIND_ENUM) {
        attr_.cbSizeInstance = 4;
        attr_.cbAlignment = 4;
    }
    // A dispatch interface without a stated base gets IDispatch. It is added to d_.impls before
    // the references are resolved, so it shows up in cImplTypes and GetImplTypeFlags like a
    // declared one.
    if (d_.kind == TKIND_DISPATCH) {
        attr_.wTypeFlags |= TYPEFLAG_FDISPATCHABLE;
        if (d_.impls.empty())
            d_.impls.push_back({u"IDispatch", 0});
    }
    if (d_.kind == TKIND_ALIAS) {
        HRESULT hr = MakeTypeDesc(d_.aliasOf, &attr_.tdescAlias);
        if (FAILED(hr))
            return hr;
    }
    // A base, or an interface listed by a coclass, must itself be an interface or a dispatch
    // interface; an alias for one is refused.
    for (const auto& impl : d_.impls) {
        ITypeInfo* t = lib_->FindType(impl.name);
        if (!t)
            return TYPE_E_UNDEFINEDTYPE;
        TYPEKIND k = static_cast<TypeInfoImpl*>(t)->d_.kind;
        if (k != TKIND_DISPATCH && k != TKIND_INTERFACE)
            return TYPE_E_WRONGTYPEKIND;
        implRefs_.push_back(lib_->RefFor(t));
    }
    // Member identifiers must be unique per kind of access.
    for (size_t i = 0; i < d_.funcs.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (d_.funcs[i].id == d_.funcs[j].id && d_.funcs[i].kind == d_.funcs[j].kind)
                return TYPE_E_DUPLICATEID;
    for (size_t i = 0; i < d_.vars.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (d_.vars[i].id == d_.vars[j].id && !d_.vars[i].isConst)
                return TYPE_E_DUPLICATEID;
    // Counts the vtable slots that come before the type's own functions. An interface based on
    // IDispatch starts after 3 + 4 = 7 slots, so with 8-byte pointers its first function has oVft
    // 56, and with one function cbSizeVft is 64.
    size_t baseSlots = d_.kind == TKIND_DISPATCH ? 7 : 0;
    if (d_.kind == TKIND_INTERFACE && !implRefs_.empty()) {
        TypeInfoImpl* base = ResolveRef(implRefs_[0]);
        baseSlots = base ? base->attr_.cbSizeVft / sizeof(void*) : 0;
    }
    // Sized once before filling, because GetFuncDesc hands out addresses of these elements.
    funcDescs_.resize(d_.funcs.size());
    for (size_t i = 0; i < d_.funcs.size(); ++i) {
        const auto& f = d_.funcs[i];
        FUNCDESC& fd = funcDescs_[i];
        fd = FUNCDESC{};
        fd.memid = f.id;
        fd.funckind = d_.kind == TKIND_DISPATCH ? FUNC_DISPATCH
                      : d_.kind == TKIND_MODULE ? FUNC_STATIC
                                                : FUNC_PUREVIRTUAL;
        fd.invkind = f.kind;
        fd.callconv = CC_STDCALL;
        fd.cParams = SHORT(f.params.size());
        fd.oVft = d_.kind == TKIND_INTERFACE ? SHORT((baseSlots + i) * sizeof(void*)) : 0;
        fd.wFuncFlags = f.flags;
        HRESULT hr = MakeTypeDesc(f.ret, &fd.elemdescFunc.tdesc);
        if (FAILED(hr))
            return hr;
        paramArrays_.emplace_back(f.params.size());
        auto& arr = paramArrays_.back();
        // Ends up as the number of optional parameters at the end of the list, since a required
        // one resets it. For required, optional, required, optional, optional it runs 0, 1, 0, 1,
        // 2.
        SHORT opt = 0;
        for (size_t k = 0; k < f.params.size(); ++k) {
            const auto& p = f.params[k];
            hr = MakeTypeDesc(p.type, &arr[k].tdesc);
            if (FAILED(hr))
                return hr;
            arr[k].paramdesc.wParamFlags = p.flags;
            arr[k].paramdesc.pparamdescex = nullptr;
            if (p.hasDefault) {
                // The record gets its own copy of the default, which the destructor clears. The
                // slot is added to the deque before its address is taken.
                defaults_.push_back(PARAMDESCEX{sizeof(PARAMDESCEX), {}});
                VariantInit(&defaults_.back().varDefaultValue);
                VariantCopy(&defaults_.back().varDefaultValue, &p.def);
                arr[k].paramdesc.pparamdescex = &defaults_.back();
            }
            opt = (p.flags & PARAMFLAG_FOPT) ? SHORT(opt + 1) : 0;
        }
        fd.cParamsOpt = opt;
        fd.lprgelemdescParam = arr.empty() ? nullptr : arr.data();
    }
    varDescs_.resize(d_.vars.size());
    for (size_t i = 0; i < d_.vars.size(); ++i) {
        auto& v = d_.vars[i];
        VARDESC& vd = varDescs_[i];
        vd = VARDESC{};
        vd.memid = v.id;
        vd.wVarFlags = v.flags;
        vd.varkind = v.isConst ? VAR_CONST : d_.kind == TKIND_DISPATCH ? VAR_DISPATCH : VAR_PERINSTANCE;
        // Points into d_.vars and owns nothing; the value is cleared with the TypeData.
        if (v.isConst)
            vd.lpvarValue = &v.value;
        HRESULT hr = MakeTypeDesc(v.type, &vd.elemdescVar.tdesc);
        if (FAILED(hr))
            return hr;
    }
    attr_.cFuncs = WORD(d_.funcs.size());
    attr_.cVars = WORD(d_.vars.size());
    attr_.cImplTypes = WORD(implRefs_.size());
    attr_.cbSizeVft = WORD(d_.kind == TKIND_INTERFACE ? (baseSlots + d_.funcs.size()) * sizeof(void*)
                           : d_.kind == TKIND_DISPATCH ? 7 * sizeof(void*)
                                                       : 0);
    return S_OK;
}

// Writes the member's name and then its parameter names, up to cMax. The first function with the
// id decides, then variables, then bases, so an accessor pair that shares an id yields the
// parameters of the one declared first. The caller owns the strings.
HRESULT TypeInfoImpl::GetNames(MEMBERID memid, BSTR* names, UINT cMax, UINT* pcNames) {
    if (!names || !pcNames)
        return E_INVALIDARG;
    *pcNames = 0;
    for (const auto& f : d_.funcs) {
        if (f.id != memid)
            continue;
        if (cMax > 0)
            names[(*pcNames)++] = NewBstr(f.name);
        for (const auto& p : f.params) {
            if (*pcNames >= cMax)
                break;
            // Stops at the first unnamed parameter, so the strings stay in step with the parameter
            // positions.
            if (p.name.empty())
                break;
            names[(*pcNames)++] = NewBstr(p.name);
        }
        return S_OK;
    }
    for (const auto& v : d_.vars) {
        if (v.id == memid) {
            if (cMax > 0)
                names[(*pcNames)++] = NewBstr(v.name);
            return S_OK;
        }
    }
    // Members of a dispatch interface's or an interface's bases.
    for (HREFTYPE href : implRefs_) {
        // The references of a coclass are the interfaces it offers and not bases, so their members
        // are not its own.
        if (d_.kind == TKIND_COCLASS)
            break;
        if (TypeInfoImpl* base = ResolveRef(href))
            if (SUCCEEDED(base->GetNames(memid, names, cMax, pcNames)))
                return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

// Looks for a member by name without regard to case, first here and then in the bases, so a
// derived member hides an inherited one. For a variable *func is null, which tells GetIDsOfNames
// that there are no parameters to name.
bool TypeInfoImpl::FindMemberName(const std::u16string& name, MEMBERID* id,
                                  const TypeData::Func** func, int depth) {
    for (const auto& f : d_.funcs) {
        if (EqualNoCase(f.name, name)) {
            *id = f.id;
            *func = &f;
            return true;
        }
    }
    for (const auto& v : d_.vars) {
        if (EqualNoCase(v.name, name)) {
            *id = v.id;
            *func = nullptr;
            return true;
        }
    }
    // The depth limit ends the search when bases refer to each other in a circle.
    if (depth < 16 && d_.kind != TKIND_COCLASS)
        for (HREFTYPE href : implRefs_)
            if (TypeInfoImpl* base = ResolveRef(href))
                if (base->FindMemberName(name, id, func, depth + 1))
                    return true;
    return false;
}

// The first name is the member and the rest are its parameters. Unknown names keep MEMBERID_NIL
// and turn the result into DISP_E_UNKNOWNNAME, but the search goes on, so the ids that could be
// found are filled in all the same.
HRESULT TypeInfoImpl::GetIDsOfNames(LPOLESTR* names, UINT cNames, MEMBERID* ids) {
    if (!names || !ids || cNames == 0)
        return E_INVALIDARG;
    for (UINT i = 0; i < cNames; ++i)
        ids[i] = MEMBERID_NIL;
    const TypeData::Func* func = nullptr;
    if (!names[0] || !FindMemberName(std::u16string(View(names[0])), &ids[0], &func, 0))
        return DISP_E_UNKNOWNNAME;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < cNames; ++i) {
        bool found = false;
        if (func && names[i]) {
            // Parameter names may live on any accessor of the member.
            for (const auto& f : d_.funcs) {
                if (f.id != ids[0])
                    continue;
                for (size_t k = 0; k < f.params.size() && !found; ++k)
                    if (EqualNoCase(f.params[k].name, View(names[i]))) {
                        // A parameter's id is its zero-based position: for a member declared with
                        // parameters row and col, the name col gets 1. Invoke takes the same
                        // number as a named argument.
                        ids[i] = DISPID(k);
                        found = true;
                    }
            }
        }
        if (!found)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// Chooses the texts of the type or of the first member with the id, functions before variables,
// and asks the bases if there is none. A base that knows the member fills the outputs itself. An
// empty doc comes back as a null string.
HRESULT TypeInfoImpl::GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext,
                                       BSTR* helpFile) {
    const std::u16string* n = nullptr;
    const std::u16string* text = nullptr;
    DWORD ctx = 0;
    if (memid == MEMBERID_NIL) {
        n = &d_.name;
        text = &d_.doc;
        ctx = d_.helpContext;
    } else {
        for (const auto& f : d_.funcs)
            if (f.id == memid && !n) {
                n = &f.name;
                text = &f.doc;
                ctx = f.helpContext;
            }
        for (const auto& v : d_.vars)
            if (v.id == memid && !n) {
                n = &v.name;
                text = &v.doc;
                ctx = v.helpContext;
            }
        if (!n) {
            for (HREFTYPE href : implRefs_) {
                if (d_.kind == TKIND_COCLASS)
                    break;
                if (TypeInfoImpl* base = ResolveRef(href))
                    if (SUCCEEDED(base->GetDocumentation(memid, name, doc, helpContext, helpFile)))
                        return S_OK;
            }
            return TYPE_E_ELEMENTNOTFOUND;
        }
    }
    if (name)
        *name = NewBstr(*n);
    if (doc)
        *doc = text->empty() ? nullptr : NewBstr(*text);
    if (helpContext)
        *helpContext = ctx;
    if (helpFile) {
        BSTR hf = nullptr;
        // Help files are kept per library, so the library is asked for its own entry, index -1.
        // The string it returns passes straight to the caller.
        lib_->GetDocumentation(-1, nullptr, nullptr, nullptr, &hf);
        *helpFile = hf;
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Invoke over the records.

void SetArgErr(UINT* argErr, UINT index) {
    if (argErr)
        *argErr = index;
}

// Makes the usual Automation marker for an argument left out: VT_ERROR with DISP_E_PARAMNOTFOUND.
// IsMissing recognises the same pair when a caller passes it explicitly.
VARIANT MissingArg() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

bool IsMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

// One argument as the member receives it.
struct Arg {
    // Either a borrowed copy of the caller's bits or a value made by PrepareArg. Clearing a
    // borrowed one would free the caller's data, so owned decides.
    VARIANT v;
    bool owned = false; // v must be cleared after the call
};

// Converts one argument to the declared type. Missing arguments are settled first, then
// by-reference parameters, then plain VARIANTs, arrays and finally simple values. ti must be the
// type that holds ed, because its hrefs are resolved through that type's library. On failure out
// may be partly filled, but owned is set right for the cleanup.
HRESULT PrepareArg(TypeInfoImpl* ti, const ELEMDESC& ed, VARIANT* given, Arg* out) {
    VARTYPE vt;
    bool byref;
    ti->Effective(ed.tdesc, &vt, &byref);
    VariantInit(&out->v);
    out->owned = false;
    const PARAMDESC& pd = ed.paramdesc;
    if (!given || IsMissing(*given)) {
        // A declared default is converted to the parameter's type. A by-reference parameter gets
        // the missing marker below instead, as there is no caller's variable to write to.
        if (pd.wParamFlags & PARAMFLAG_FHASDEFAULT && pd.pparamdescex && !byref) {
            out->owned = true;
            if (vt == VT_VARIANT)
                return VariantCopy(&out->v, &pd.pparamdescex->varDefaultValue);
            return VariantChangeType(&out->v, &pd.pparamdescex->varDefaultValue, 0, vt);
        }
        if (!(pd.wParamFlags & (PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT)))
            return DISP_E_PARAMNOTOPTIONAL;
        out->v = MissingArg();
        return S_OK;
    }
    if (byref) {
        // The member gets a pointer to a VARIANT. If the caller did not pass one, the argument
        // slot itself serves, so what the member writes lands in the caller's rgvarg.
        if (vt == VT_VARIANT) {
            if (given->vt == (VT_BYREF | VT_VARIANT)) {
                out->v = *given;
            } else {
                out->v.vt = VT_BYREF | VT_VARIANT;
                out->v.pvarVal = given;
            }
            return S_OK;
        }
        if (given->vt == (VT_BYREF | vt)) {
            out->v = *given;
            return S_OK;
        }
        // Scripts often pass a variable as a reference to a VARIANT. If that holds exactly the
        // wanted type, the member is pointed at the value inside: for "long*" and a VARIANT
        // holding VT_I4 the result is VT_BYREF | VT_I4, and a write changes the caller's variable.
        if (given->vt == (VT_BYREF | VT_VARIANT) && given->pvarVal && given->pvarVal->vt == vt) {
            out->v.vt = VARTYPE(VT_BYREF | vt);
            out->v.byref = &given->pvarVal->llVal;
            // A DECIMAL overlays the whole VARIANT and does not begin where the other values do,
            // so it needs its own address.
            if (vt == VT_DECIMAL)
                out->v.byref = &given->pvarVal->decVal;
            return S_OK;
        }
        // No conversion is tried for a reference, since the member would write into a temporary
        // and the caller would not see the result.
        return DISP_E_TYPEMISMATCH;
    }
    if (vt == VT_VARIANT) {
        out->v = *given; // as the caller passed it
        return S_OK;
    }
    // Set before the conversion, so the cleanup clears the value even when the conversion stops
    // halfway.
    out->owned = true;
    if (vt & VT_ARRAY) {
        const VARIANT* src = given;
        if (given->vt == (VT_BYREF | VT_VARIANT))
            src = given->pvarVal;
        // Arrays are not converted between element types: apart from VT_BYREF the type must match
        // exactly. VariantCopyInd then makes a full copy of the array for the member.
        if ((src->vt & ~VT_BYREF) != vt)
            return DISP_E_TYPEMISMATCH;
        return VariantCopyInd(&out->v, src);
    }
    HRESULT hr = VariantChangeType(&out->v, given, 0, vt);
    // The declared type is a given here, so a type that cannot be converted is reported as the
    // argument's mismatch.
    if (hr == DISP_E_BADVARTYPE)
        hr = DISP_E_TYPEMISMATCH;
    return hr;
}

// Picks the member, sorts the arguments from the DISPPARAMS layout into declared order, converts
// them and passes them to the target's InvokeMember. Errors in the arguments are found before the
// target is called; for a failed conversion argErr gets the index in rgvarg.
HRESULT TypeInfoImpl::Invoke(void* instance, MEMBERID memid, WORD flags, DISPPARAMS* params,
                             VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
    if (!instance)
        return E_INVALIDARG;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (!params)
        params = &none;
    if (params->cArgs && !params->rgvarg)
        return E_INVALIDARG;
    if (params->cNamedArgs > params->cArgs || (params->cNamedArgs && !params->rgdispidNamedArgs))
        return E_INVALIDARG;
    // The pointer arrives as void*, so it must have been made from an ITypeInvokeTarget*. The
    // address of another base of the same object would give a wrong pointer here.
    auto* target = static_cast<ITypeInvokeTarget*>(instance);

    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    // The member: a function of the asked kind, else a variable.
    const FUNCDESC* fd = nullptr;
    const VARDESC* vd = nullptr;
    bool known = false;
    auto findFunc = [&](INVOKEKIND k) {
        for (const FUNCDESC& f : funcDescs_)
            if (f.memid == memid && f.invkind == k)
                return &f;
        return (const FUNCDESC*)nullptr;
    };
    for (const FUNCDESC& f : funcDescs_)
        known = known || f.memid == memid;
    for (const VARDESC& v : varDescs_)
        if (v.memid == memid && v.varkind != VAR_CONST) {
            known = true;
            vd = &v;
        }
    // A put by reference is preferred when asked for, with the plain put as second choice. Callers
    // may also ask for a method and a property get together, and then the method wins. With a put
    // flag set neither of these two is tried.
    if (flags & DISPATCH_PROPERTYPUTREF)
        fd = findFunc(INVOKE_PROPERTYPUTREF);
    if (!fd && (flags & DISPATCH_PROPERTYPUT))
        fd = findFunc(INVOKE_PROPERTYPUT);
    if (!fd && !put && (flags & DISPATCH_METHOD))
        fd = findFunc(INVOKE_FUNC);
    if (!fd && !put && (flags & DISPATCH_PROPERTYGET))
        fd = findFunc(INVOKE_PROPERTYGET);
    // A write to a read-only variable is reported as if the member did not exist. If both a
    // function and a variable have the id, the function is used.
    if (!known || (!fd && !vd) || (!fd && vd && put && (vd->wVarFlags & VARFLAG_FREADONLY)))
        return DISP_E_MEMBERNOTFOUND;
    if (fd)
        vd = nullptr;

    // Named arguments: DISPID_PROPERTYPUT for a put's value, else positions.
    const UINT cNamed = params->cNamedArgs;
    const UINT cPos = params->cArgs - cNamed;
    VARIANT* value = nullptr;
    UINT valueIndex = 0;
    for (UINT i = 0; i < cNamed; ++i) {
        // The value of a put may stand anywhere among the named arguments. Outside a put the id
        // DISPID_PROPERTYPUT makes no sense and is refused.
        if (params->rgdispidNamedArgs[i] == DISPID_PROPERTYPUT) {
            if (!put)
                return DISP_E_PARAMNOTFOUND;
            value = &params->rgvarg[i];
            valueIndex = i;
        }
    }
    UINT posStart = cNamed; // positional arguments follow the named ones
    UINT posCount = cPos;
    if (put && !value) {
        // A put without the named value takes its last positional argument.
        if (cPos == 0)
            return DISP_E_PARAMNOTOPTIONAL;
        // Positional arguments are stored last first, so the last one is directly behind the named
        // ones. Taking it as the value moves the start up by one and leaves one argument less.
        value = &params->rgvarg[cNamed];
        valueIndex = cNamed;
        ++posStart;
        --posCount;
    }

    std::vector<Arg> args;
    // Must run on each way out once args has entries. It reads args when called, so it covers
    // whatever has been prepared up to that point.
    auto cleanup = [&]() {
        for (Arg& a : args)
            if (a.owned)
                VariantClear(&a.v);
    };
    INVOKEKIND kind;
    if (vd) {
        kind = put ? INVOKE_PROPERTYPUT : INVOKE_PROPERTYGET;
        // A variable takes no indexes. The one named argument allowed is the value of a put, which
        // is then at slot 0; a read must come without arguments.
        if (posCount || (cNamed && !(cNamed == 1 && value == &params->rgvarg[0])))
            return DISP_E_BADPARAMCOUNT;
        if (put) {
            args.emplace_back();
            // Works on a copy, so the shared record stays as it is. PARAMFLAG_FIN alone makes the
            // value required, and a missing marker is refused.
            ELEMDESC ed = vd->elemdescVar;
            ed.paramdesc.wParamFlags = PARAMFLAG_FIN;
            HRESULT hr = PrepareArg(this, ed, value, &args.back());
            if (FAILED(hr)) {
                SetArgErr(argErr, valueIndex);
                cleanup();
                return hr;
            }
        }
    } else {
        kind = fd->invkind;
        // Declared parameters without [retval]; a put's value is the last.
        std::vector<int> declared;
        for (SHORT k = 0; k < fd->cParams; ++k)
            if (!(fd->lprgelemdescParam[k].paramdesc.wParamFlags & PARAMFLAG_FRETVAL))
                declared.push_back(k);
        // A put needs a parameter to receive its value. For a property declared with index and
        // value, declared has two entries and indexCount is 1.
        if (put && declared.empty())
            return DISP_E_BADPARAMCOUNT;
        size_t indexCount = put ? declared.size() - 1 : declared.size();
        if (posCount > indexCount)
            return DISP_E_BADPARAMCOUNT;
        std::vector<VARIANT*> given(indexCount, nullptr);
        std::vector<UINT> givenIndex(indexCount, 0);
        for (UINT p = 0; p < posCount; ++p) {
            // Turns the reversed order round. For Item(1, 2) = 9 rgvarg is {9, 2, 1} with one
            // named argument, so posStart is 1 and posCount 2: p 0 takes slot 2, the value 1, and
            // p 1 takes slot 1, the value 2.
            UINT idx = posStart + posCount - 1 - p; // first argument is the last in rgvarg
            given[p] = &params->rgvarg[idx];
            givenIndex[p] = idx;
        }
        for (UINT i = 0; i < cNamed; ++i) {
            DISPID id = params->rgdispidNamedArgs[i];
            if (id == DISPID_PROPERTYPUT)
                continue;
            // A named argument must be a valid position that is still free, so naming a parameter
            // that a positional argument has filled already is an error. Nothing has been prepared
            // yet, which is why no cleanup is needed.
            if (id < 0 || size_t(id) >= indexCount || given[size_t(id)]) {
                SetArgErr(argErr, i);
                return DISP_E_PARAMNOTFOUND;
            }
            given[size_t(id)] = &params->rgvarg[i];
            givenIndex[size_t(id)] = i;
        }
        // True if there are named arguments besides the value of a put. It only decides which
        // error a left-out required parameter gives: a wrong count in a purely positional call,
        // otherwise DISP_E_PARAMNOTOPTIONAL from PrepareArg.
        bool anyNamed = cNamed > (value && valueIndex < cNamed ? 1u : 0u);
        for (size_t k = 0; k < indexCount; ++k) {
            const ELEMDESC& ed = fd->lprgelemdescParam[declared[k]];
            if (!given[k] && !anyNamed &&
                !(ed.paramdesc.wParamFlags & (PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT))) {
                cleanup();
                return DISP_E_BADPARAMCOUNT;
            }
            // Added before it is filled, so the cleanup also reaches an argument whose conversion
            // fails.
            args.emplace_back();
            HRESULT hr = PrepareArg(this, ed, given[k], &args.back());
            if (FAILED(hr)) {
                SetArgErr(argErr, givenIndex[k]);
                cleanup();
                return hr;
            }
        }
        // The value goes last, behind the indexes, as the accessor declares it.
        if (put) {
            args.emplace_back();
            HRESULT hr = PrepareArg(this, fd->lprgelemdescParam[declared.back()], value, &args.back());
            if (FAILED(hr)) {
                SetArgErr(argErr, valueIndex);
                cleanup();
                return hr;
            }
        }
    }

    // Plain copies of the bits in declared order, first argument first. args remains the owner and
    // clears its values right after the call, so the target must copy whatever it wants to keep.
    std::vector<VARIANT> flat(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        flat[i] = args[i].v;
    VARIANT ret;
    VariantInit(&ret);
    HRESULT hr = target->InvokeMember(memid, kind, flat.empty() ? nullptr : flat.data(),
                                      UINT(flat.size()), &ret, excep);
    cleanup();
    if (FAILED(hr)) {
        VariantClear(&ret);
        return hr;
    }
    // The value moves to the caller, who clears it. *result is overwritten without being cleared
    // first; if no result is wanted, the value is freed here.
    if (result)
        *result = ret;
    else
        VariantClear(&ret);
    return hr;
}

// ---------------------------------------------------------------------------
// Library.

HRESULT TypeLibImpl::Init(const TypeLibData& data) {
    data_ = data;
    // These pointers belong to the builder and would dangle once it is gone. The types made below
    // have copies of the data.
    data_.types.clear();
    attr_.guid = data.libId;
    attr_.lcid = data.lcid;
    attr_.syskind = SYS_WIN64;
    attr_.wMajorVerNum = data.major;
    attr_.wMinorVerNum = data.minor;
    attr_.wLibFlags = data.flags;
    for (size_t i = 0; i < data.types.size(); ++i) {
        const TypeData* t = data.types[i];
        if (FAILED(t->error))
            return t->error;
        // Compares each type with those before it, without regard to case, because FindType and
        // IsName search that way and a second match would not be reachable.
        for (size_t j = 0; j < i; ++j)
            if (EqualNoCase(data.types[j]->name, t->name))
                return TYPE_E_NAMECONFLICT;
        types_.push_back(new TypeInfoImpl(this, UINT(i), *t));
    }
    // Build in order; an alias or base defined later is built on demand
    // through FindType's records, which only need the data.
    for (TypeInfoImpl* t : types_) {
        HRESULT hr = t->Build();
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Looks for the name among types, functions and variables of this library and on a match
// overwrites the caller's text with the spelling used in the library. A name that is not found
// still returns S_OK, with *found FALSE.
HRESULT TypeLibImpl::IsName(LPOLESTR name, ULONG, BOOL* found) {
    if (!name || !found)
        return E_INVALIDARG;
    *found = FALSE;
    std::u16string_view n = View(name);
    auto match = [&](const std::u16string& s) {
        if (!EqualNoCase(s, n))
            return false;
        std::memcpy(name, s.data(), s.size() * sizeof(OLECHAR));
        *found = TRUE;
        return true;
    };
    for (TypeInfoImpl* t : types_) {
        if (match(t->data().name))
            return S_OK;
        for (const auto& f : t->data().funcs)
            if (match(f.name))
                return S_OK;
        for (const auto& v : t->data().vars)
            if (match(v.name))
                return S_OK;
    }
    return S_OK;
}

// On entry *pcFound is the room in the arrays, on return the number of entries used. Each type
// gives at most one: its own name counts first, with MEMBERID_NIL as id, then its functions, then
// its variables. The caller releases each ITypeInfo it gets.
HRESULT TypeLibImpl::FindName(LPOLESTR name, ULONG, ITypeInfo** infos, MEMBERID* ids,
                              USHORT* pcFound) {
    if (!name || !infos || !ids || !pcFound)
        return E_INVALIDARG;
    USHORT max = *pcFound, n = 0;
    std::u16string_view want = View(name);
    for (TypeInfoImpl* t : types_) {
        if (n >= max)
            break;
        MEMBERID id = MEMBERID_NIL;
        bool hit = EqualNoCase(t->data().name, want);
        for (const auto& f : t->data().funcs)
            if (!hit && EqualNoCase(f.name, want)) {
                hit = true;
                id = f.id;
            }
        for (const auto& v : t->data().vars)
            if (!hit && EqualNoCase(v.name, want)) {
                hit = true;
                id = v.id;
            }
        if (hit) {
            infos[n] = t;
            AddRef();
            ids[n] = id;
            ++n;
        }
    }
    *pcFound = n;
    return S_OK;
}

// Creates the library with one reference, which passes to the caller on success. On failure
// Release deletes it together with the types built so far, and *out is left alone.
HRESULT CreateLib(const TypeLibData& data, bool counted, ITypeLib** out) {
    auto* lib = new TypeLibImpl(counted);
    HRESULT hr = lib->Init(data);
    if (FAILED(hr)) {
        lib->Release();
        return hr;
    }
    *out = lib;
    return S_OK;
}

// Builds the library that others fall back on for common names. The builder is a local, but
// CreateLib copies its data, so the result outlives it. An error in a declaration makes this
// return null.
ITypeLib* BuildStandard() {
    static const GUID libId = {0x00020430, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    TypeLibBuilder b(u"stdole", libId, 2, 0);
    b.SetDoc(u"OLE Automation");
    b.AddInterface(u"IUnknown", IID_IUnknown, nullptr)
        .SetFlags(TYPEFLAG_FHIDDEN)
        .AddMethod(0x60000000, u"HRESULT", u"QueryInterface",
                   {{u"void*", u"riid"}, {u"void**", u"ppvObj", PARAMFLAG_FOUT}},
                   FUNCFLAG_FRESTRICTED)
        .AddMethod(0x60000001, u"unsigned long", u"AddRef", {}, FUNCFLAG_FRESTRICTED)
        .AddMethod(0x60000002, u"unsigned long", u"Release", {}, FUNCFLAG_FRESTRICTED);
    // Has to follow IUnknown: types are built in this order, and Build reads the size of the
    // base's vtable to place these four functions in slots 3 to 6.
    b.AddInterface(u"IDispatch", IID_IDispatch, u"IUnknown")
        .SetFlags(TYPEFLAG_FHIDDEN)
        .AddMethod(0x60010000, u"HRESULT", u"GetTypeInfoCount",
                   {{u"UINT*", u"pctinfo", PARAMFLAG_FOUT}}, FUNCFLAG_FRESTRICTED)
        .AddMethod(0x60010001, u"HRESULT", u"GetTypeInfo",
                   {{u"UINT", u"itinfo"}, {u"unsigned long", u"lcid"},
                    {u"void**", u"pptinfo", PARAMFLAG_FOUT}},
                   FUNCFLAG_FRESTRICTED)
        .AddMethod(0x60010002, u"HRESULT", u"GetIDsOfNames",
                   {{u"void*", u"riid"}, {u"char**", u"rgszNames"}, {u"UINT", u"cNames"},
                    {u"unsigned long", u"lcid"}, {u"long*", u"rgdispid", PARAMFLAG_FOUT}},
                   FUNCFLAG_FRESTRICTED)
        .AddMethod(0x60010003, u"HRESULT", u"Invoke",
                   {{u"long", u"dispidMember"}, {u"void*", u"riid"}, {u"unsigned long", u"lcid"},
                    {u"unsigned short", u"wFlags"}, {u"void*", u"pdispparams"},
                    {u"VARIANT*", u"pvarResult", PARAMFLAG_FOUT},
                    {u"void*", u"pexcepinfo", PARAMFLAG_FOUT},
                    {u"UINT*", u"puArgErr", PARAMFLAG_FOUT}},
                   FUNCFLAG_FRESTRICTED);
    b.AddAlias(u"OLE_COLOR", u"unsigned long");
    b.AddAlias(u"OLE_HANDLE", u"long");
    b.AddAlias(u"OLE_XPOS_PIXELS", u"long");
    b.AddAlias(u"OLE_YPOS_PIXELS", u"long");
    b.AddAlias(u"OLE_XSIZE_PIXELS", u"long");
    b.AddAlias(u"OLE_YSIZE_PIXELS", u"long");
    b.AddAlias(u"OLE_XPOS_HIMETRIC", u"long");
    b.AddAlias(u"OLE_YPOS_HIMETRIC", u"long");
    b.AddAlias(u"OLE_XSIZE_HIMETRIC", u"long");
    b.AddAlias(u"OLE_YSIZE_HIMETRIC", u"long");
    b.AddAlias(u"OLE_OPTEXCLUSIVE", u"VARIANT_BOOL");
    b.AddAlias(u"OLE_CANCELBOOL", u"VARIANT_BOOL");
    b.AddAlias(u"OLE_ENABLEDEFAULTBOOL", u"VARIANT_BOOL");
    b.AddDispInterface(u"IFontDisp", IID_IFontDisp);
    b.AddDispInterface(u"IPictureDisp", IID_IPictureDisp);
    b.AddAlias(u"Font", u"IFontDisp");
    b.AddAlias(u"Picture", u"IPictureDisp");
    ITypeLib* lib = nullptr;
    // Passing false leaves the library out of the live count, and it is also what keeps FindType
    // from asking for the standard library while this one is being built.
    HRESULT hr = CreateLib(*TypeLibBuilderAccess::Data(b), false, &lib);
    return SUCCEEDED(hr) ? lib : nullptr;
}

} // namespace

namespace xeport {

// Built on first use; the language lets only one thread run the initialisation. The pointer is
// borrowed, without an AddRef for the caller, and the library is not released before the process
// ends.
ITypeLib* StandardTypeLib() {
    static ITypeLib* lib = BuildStandard();
    return lib;
}

int LiveTypeLibCount() { return g_liveLibs.load(); }

} // namespace xeport

// May be called more than once: each call makes a separate library from the types collected so
// far. Errors recorded earlier by the TypeBuilder calls are returned here.
HRESULT TypeLibBuilder::Create(ITypeLib** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return CreateLib(*lib_, true, out);
}

// ---------------------------------------------------------------------------

HRESULT DispGetIDsOfNames(ITypeInfo* info, LPOLESTR* names, UINT cNames, DISPID* ids) {
    if (!info)
        return E_INVALIDARG;
    return info->GetIDsOfNames(names, cNames, ids);
}

// The instance goes through untouched, so for a type made here it must fit what
// TypeInfoImpl::Invoke expects: a pointer to an ITypeInvokeTarget.
HRESULT DispInvoke(void* instance, ITypeInfo* info, DISPID member, WORD flags,
                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
    if (!info)
        return E_INVALIDARG;
    return info->Invoke(instance, member, flags, params, result, excep, argErr);
}
