// Test objects of the ActiveX tests; see ax_test_objects.h.
#include "ax_test_objects.h"

#include <xeport/olectl.h>
#include <xeport/typeinfo.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace {

// Supplies the COM objects that the ActiveX tests call through IDispatch. A typed object passes
// names and calls to the library's DispGetIDsOfNames and DispInvoke, together with a type
// description parsed from the text below, and carries out each member in InvokeMember. The
// late-bound object has no type information and answers from its own name table and switch. Both
// kinds store the incoming arguments in the shared g_last before acting on them, and both keep
// g_live in step with construction and destruction. The order of the types in the text matters,
// because the constructors select their type by position.
const char kLib[] = R"(typelib 1
library AxTestLib {7A100000-0000-4000-8000-000000000001} 1.0
enum Tints {7A100000-0000-4000-8000-000000000002}
    const tnNone = 0
    const tnRed = 1
    const tnBlue = 2
end
dispinterface _DAxItem {7A100000-0000-4000-8000-000000000003}
    property 1 BSTR Name
end
dispinterface _DAxItems {7A100000-0000-4000-8000-000000000004}
    propget 1 long Count()
    propget 0 VARIANT Item([in] long index)
    propput 0 void Item([in] long index, [in] VARIANT name)
end
dispinterface _DAxTest {7A100000-0000-4000-8000-000000000005}
    property 1 long Value
    propget 2 Tints Tint()
    propput 2 void Tint([in] Tints v)
    propget 3 IFontDisp* Font()
    propputref 3 void Font([in] IFontDisp* f)
    propget 4 IPictureDisp* Picture()
    propputref 4 void Picture([in] IPictureDisp* p)
    method 5 long Opt([in] long a, [in, optional] VARIANT b, [in, optional] VARIANT c)
    propget 6 long Cell([in] long row, [in] long col)
    propput 6 void Cell([in] long row, [in] long col, [in] long v)
    propget 7 _DAxItems* Items()
    method 8 void Swap([in, out] long* a, [in, out] BSTR* s)
    propget 9 long Plain()
    method 10 void Fail()
    property 11 OLE_COLOR Back
    method 12 BSTR FontName([in] IFontDisp* f)
    method 13 long PictureWidth([in] IPictureDisp* p)
    method 14 void Throw()
    method 15 long Add([in] long a, [in] long b)
    method 16 long Flags([in] short a, [in] VARIANT_BOOL b)
end
)";

std::atomic<int> g_live{0};
AxCall g_last;

ITypeLib* Lib() {
    // Parsed on first use and kept in a static, so the type information of every typed object
    // comes from one library.
    static ITypeLib* lib = [] {
        ITypeLib* l = nullptr;
        xeport::TypeLibFromText(kLib, sizeof kLib - 1, &l);
        return l;
    }();
    return lib;
}

// The index is the position in the library text counted from 0: Tints is 0, _DAxItem 1, _DAxItems
// 2 and _DAxTest 3. Inserting a type ahead of these shifts the numbers that the constructors pass.
// The caller owns the returned reference.
ITypeInfo* Info(int index) {
    ITypeInfo* t = nullptr;
    Lib()->GetTypeInfo((UINT)index, &t);
    return t;
}

// Converts into a temporary, so the caller's argument keeps its type and value. A value that can't
// be turned into a BSTR gives an empty text instead of an error.
std::u16string TextOf(const VARIANT& v) {
    VARIANT t;
    VariantInit(&t);
    std::u16string s;
    if (SUCCEEDED(VariantChangeType(&t, &v, 0, VT_BSTR)) && t.bstrVal)
        s.assign(t.bstrVal, SysStringLen(t.bstrVal));
    VariantClear(&t);
    return s;
}

void Record(DISPID id, WORD flags, const DISPPARAMS* p) {
    // Starting from a fresh record clears the type and text lists, which are only appended to
    // below.
    g_last = AxCall();
    g_last.id = id;
    g_last.flags = flags;
    if (!p) return;
    g_last.named = p->cNamedArgs;
    // Follows rgvarg, which holds arguments in reverse: writing 9 to Cell(2, 3) is recorded as 9,
    // 3, 2.
    for (UINT i = 0; i < p->cArgs; ++i) {
        g_last.types.push_back(p->rgvarg[i].vt);
        g_last.text.push_back(TextOf(p->rgvarg[i]));
    }
}

BSTR Dup(const std::u16string& s) { return SysAllocStringLen(s.data(), (UINT)s.size()); }

// A typed object: members through its type information.
class Typed : public IDispatch, public xeport::ITypeInvokeTarget {
public:
    // Takes over the reference that Info returns; the destructor gives it back.
    explicit Typed(int typeIndex) : m_info(Info(typeIndex)) { ++g_live; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count is kept in a local because m_refs is gone once the object has deleted itself.
        const ULONG n = --m_refs;
        if (!n) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT i, LCID, ITypeInfo** out) override {
        *out = nullptr;
        // GetTypeInfoCount reports one description, so 0 is the only valid index.
        if (i) return DISP_E_BADINDEX;
        m_info->AddRef();
        *out = m_info;
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override {
        return DispGetIDsOfNames(m_info, names, n, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                   EXCEPINFO* ex, UINT* argErr) override {
        // Records the raw arguments before DispInvoke handles them, so a call that it refuses or
        // that fails still leaves its trace.
        Record(id, flags, p);
        return DispInvoke(static_cast<xeport::ITypeInvokeTarget*>(this), m_info, id, flags, p,
                          result, ex, argErr);
    }

protected:
    // Virtual because Release deletes through Typed; without it, the references held by Control
    // would not be released.
    virtual ~Typed() {
        m_info->Release();
        --g_live;
    }
    // Starts at 1 for the creator, so a new object can be stored in a result without a further
    // AddRef.
    std::atomic<ULONG> m_refs{1};
    ITypeInfo* m_info;
};

class Item final : public Typed {
public:
    explicit Item(const std::u16string& name) : Typed(1), m_name(name) {}
    HRESULT InvokeMember(MEMBERID, INVOKEKIND kind, VARIANT* args, UINT, VARIANT* result,
                         EXCEPINFO*) override {
        if (kind == INVOKE_PROPERTYGET) {
            result->vt = VT_BSTR;
            result->bstrVal = Dup(m_name);
        } else {
            // Reads the argument as a BSTR without looking at its vt, relying on the type declared
            // for Name in the library text.
            m_name.assign(args[0].bstrVal, SysStringLen(args[0].bstrVal));
        }
        return S_OK;
    }
    std::u16string m_name;
};

class Items final : public Typed {
public:
    Items() : Typed(2) {
        // The last two names differ only in case, so a lookup that ignores case can't tell them
        // apart.
        for (const char16_t* n : {u"alpha", u"Beta", u"beta"}) m_names.push_back(n);
    }
    HRESULT InvokeMember(MEMBERID id, INVOKEKIND kind, VARIANT* args, UINT, VARIANT* result,
                         EXCEPINFO*) override {
        if (id == 1) {
            result->vt = VT_I4;
            result->lVal = (LONG)m_names.size();
            return S_OK;
        }
        // Here the arguments stand in declared order, index first and new name second, the reverse
        // of what Record sees in rgvarg.
        const LONG i = args[0].lVal;
        if (i < 0 || i >= (LONG)m_names.size()) return DISP_E_BADINDEX;
        if (kind == INVOKE_PROPERTYPUT) {
            VARIANT t;
            VariantInit(&t);
            // Converts into a temporary first, so a value that has no text form leaves the stored
            // name as it was.
            const HRESULT hr = VariantChangeType(&t, &args[1], 0, VT_BSTR);
            if (FAILED(hr)) return hr;
            m_names[i].assign(t.bstrVal, SysStringLen(t.bstrVal));
            VariantClear(&t);
            return S_OK;
        }
        result->vt = VT_DISPATCH;
        // Each get creates a new Item with its own copy of the name. Setting Name on that item
        // does not change m_names; only a put through Items does. The initial reference passes to
        // the caller.
        result->pdispVal = new Item(m_names[i]);
        return S_OK;
    }
    std::vector<std::u16string> m_names;
};

class Control final : public Typed {
public:
    Control() : Typed(3) { m_items = new Items(); }
    HRESULT InvokeMember(MEMBERID id, INVOKEKIND kind, VARIANT* args, UINT count, VARIANT* result,
                         EXCEPINFO*) override {
        const bool get = kind == INVOKE_PROPERTYGET;
        switch (id) {
        case AXT_VALUE:
        case AXT_TINT:
        case AXT_BACK: {
            // All three members are LONG fields, so one reference serves both reading and writing.
            LONG& field = id == AXT_VALUE ? m_value : id == AXT_TINT ? m_tint : m_back;
            if (get) {
                // Back is reported as unsigned. Assigning lVal still works because the members of
                // the VARIANT union share their storage.
                result->vt = id == AXT_BACK ? VT_UI4 : VT_I4;
                result->lVal = field;
            } else {
                field = args[0].lVal;
            }
            return S_OK;
        }
        case AXT_FONT:
        case AXT_PICTURE: {
            IDispatch*& field = id == AXT_FONT ? m_font : m_picture;
            if (get) {
                result->vt = VT_DISPATCH;
                result->pdispVal = field;
                // The caller receives a reference of its own; an unset field is returned as a null
                // VT_DISPATCH.
                if (field) field->AddRef();
                return S_OK;
            }
            // The new object gains its reference before the old one loses its own. In the other
            // order, assigning the object already held could destroy it before it is stored again.
            if (args[0].pdispVal) args[0].pdispVal->AddRef();
            if (field) field->Release();
            field = args[0].pdispVal;
            return S_OK;
        }
        case AXT_OPT: {
            LONG given = 0;
            // An omitted optional argument arrives as VT_ERROR with DISP_E_PARAMNOTFOUND and is
            // not counted: Opt(1, omitted, 3) gives 2.
            for (UINT i = 0; i < count; ++i)
                if (!(args[i].vt == VT_ERROR && args[i].scode == DISP_E_PARAMNOTFOUND)) ++given;
            result->vt = VT_I4;
            result->lVal = given;
            return S_OK;
        }
        case AXT_CELL:
            if (get) {
                result->vt = VT_I4;
                // Encodes both indexes so that swapped arguments show: Cell(2, 3) gives 203,
                // Cell(3, 2) gives 302.
                result->lVal = args[0].lVal * 100 + args[1].lVal;
            } else {
                // A put ignores row and column and stores into the field behind Value. After
                // Cell(2, 3) = 9, Value reads 9 while Cell(2, 3) still reads 203.
                m_value = args[2].lVal;
            }
            return S_OK;
        case AXT_ITEMS:
            result->vt = VT_DISPATCH;
            result->pdispVal = m_items;
            // The same collection is returned on each get, so names written through one pointer
            // are seen through the next and by AxItemName.
            m_items->AddRef();
            return S_OK;
        case AXT_SWAP: {
            *args[0].plVal += 1;
            // The string is passed in and out, so the old one has to be freed before its pointer
            // is replaced.
            SysFreeString(*args[1].pbstrVal);
            *args[1].pbstrVal = SysAllocString(u"swapped");
            return S_OK;
        }
        case AXT_PLAIN:
            result->vt = VT_I4;
            result->lVal = 42;
            return S_OK;
        case AXT_FAIL: return E_FAIL;
        case AXT_FONTNAME: {
            result->vt = VT_BSTR;
            IFont* f = nullptr;
            if (args[0].pdispVal &&
                SUCCEEDED(args[0].pdispVal->QueryInterface(IID_IFont, (void**)&f))) {
                f->get_Name(&result->bstrVal);
                f->Release();
            }
            return S_OK;
        }
        case AXT_PICTWIDTH: {
            result->vt = VT_I4;
            // Stays -1 when the argument is null or does not offer IPicture.
            result->lVal = -1;
            IPicture* p = nullptr;
            if (args[0].pdispVal &&
                SUCCEEDED(args[0].pdispVal->QueryInterface(IID_IPicture, (void**)&p))) {
                p->get_Width(&result->lVal);
                p->Release();
            }
            return S_OK;
        }
        // Neither this method nor Typed::Invoke catches the exception.
        case AXT_THROW: throw std::runtime_error("control failure");
        case AXT_ADD:
            result->vt = VT_I4;
            result->lVal = args[0].lVal + args[1].lVal;
            return S_OK;
        case AXT_FLAGS:
            result->vt = VT_I4;
            // Reduces VARIANT_TRUE, which is -1, to 1: Flags(3, true) gives 31 and Flags(3, false)
            // gives 30.
            result->lVal = args[0].iVal * 10 + (args[1].boolVal ? 1 : 0);
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    Items* m_items;

private:
    ~Control() override {
        if (m_font) m_font->Release();
        if (m_picture) m_picture->Release();
        m_items->Release();
    }
    LONG m_value = 0, m_tint = 0, m_back = 0;
    IDispatch* m_font = nullptr;
    IDispatch* m_picture = nullptr;
};

// Late-bound: no type information; names answered by a table.
class Late final : public IDispatch {
public:
    Late(int count, std::vector<std::u16string> names, std::u16string name)
        : m_count(count), m_names(std::move(names)), m_name(std::move(name)) {
        ++g_live;
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (!n) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        // Zero announces that there is no type information, which leaves callers with
        // GetIDsOfNames.
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        *out = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
        static const struct {
            const char16_t* name;
            DISPID id;
        } table[] = {{u"Count", 1}, {u"Item", 2}, {u"Name", 3}, {u"Echo", 4}, {u"Value", 5}};
        // A name lookup also replaces the record, so a test has to read the record of an Invoke
        // before another name is asked.
        g_last = AxCall();
        g_last.id = -100; // a name was asked, nothing invoked
        for (const auto& t : table) {
            // Matches only the first name, and case matters: "count" is unknown.
            if (std::u16string(names[0]) == t.name) {
                ids[0] = t.id;
                return S_OK;
            }
        }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                   EXCEPINFO*, UINT*) override {
        Record(id, flags, p);
        switch (id) {
        case 1:
            result->vt = VT_I4;
            result->lVal = m_count;
            return S_OK;
        case 2: {
            // The index stays 0 when no argument is given or it can't be converted, so such a call
            // answers the first element if there is one.
            LONG i = 0;
            if (p->cArgs) {
                VARIANT t;
                VariantInit(&t);
                if (SUCCEEDED(VariantChangeType(&t, &p->rgvarg[0], 0, VT_I4))) i = t.lVal;
            }
            if (i < 0 || i >= m_count) return DISP_E_BADINDEX;
            // Names repeat when there are fewer of them than elements: with two names, index 3
            // takes names[1].
            const std::u16string n = m_names.empty() ? u"" : m_names[(size_t)i % m_names.size()];
            result->vt = VT_DISPATCH;
            // An element is a Late object with count 0, so it answers Name but refuses any Item
            // index.
            result->pdispVal = new Late(0, {}, n);
            return S_OK;
        }
        case 3:
            result->vt = VT_BSTR;
            result->bstrVal = Dup(m_name);
            return S_OK;
        case 4:
            result->vt = VT_I4;
            result->lVal = (LONG)p->cArgs;
            return S_OK;
        case 5:
            // Tests the bit rather than the whole value, so a call flagged as both method and
            // property get counts as a get.
            if (flags & DISPATCH_PROPERTYGET) {
                result->vt = VT_I4;
                result->lVal = m_value;
                return S_OK;
            }
            // Takes lVal without conversion, so the caller has to pass a VT_I4. A put without
            // arguments stores 0.
            m_value = p->cArgs ? p->rgvarg[0].lVal : 0;
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    ~Late() { --g_live; }
    std::atomic<ULONG> m_refs{1};
    LONG m_count;
    std::vector<std::u16string> m_names;
    std::u16string m_name;
    LONG m_value = 0;
};

} // namespace

IDispatch* AxCreateTestControl() { return new Control(); }

IDispatch* AxCreateLateObject(int count, const char16_t* const* names, int nameCount) {
    std::vector<std::u16string> n;
    // Copies the texts, so the caller's array need not outlive this call.
    for (int i = 0; i < nameCount; ++i) n.push_back(names[i]);
    return new Late(count, std::move(n), u"late");
}

// Points at the one shared record, whose contents change with the next recorded call, name lookup
// or reset.
const AxCall* AxLastCall() { return &g_last; }
void AxResetCalls() { g_last = AxCall(); }
// A control counts as two objects, itself and its item collection.
int AxLiveObjects() { return g_live.load(); }

// The cast is unchecked: the pointer has to come from AxCreateTestControl. The returned text is
// valid until that name is written again or the control goes away.
const char16_t* AxItemName(IDispatch* control, int index) {
    Control* c = static_cast<Control*>(control);
    if (index < 0 || index >= (int)c->m_items->m_names.size()) return nullptr;
    return c->m_items->m_names[(size_t)index].c_str();
}
