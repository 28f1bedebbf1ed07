// The multi-window control's QuickTabs texts and saved state over any bytes. The
// first byte chooses the way in: 0 mod 3 the layout, alignment and font texts (the
// rest as UTF-16LE split at 0 units, put through the control's dispatch interface),
// 1 mod 3 a property bag whose names and texts are the rest (name, text, name,
// text...), 2 mod 3 a stream (IPersistStreamInit::Load of the rest). The texts read
// back in their canonical forms, which read back as themselves; whatever was
// loaded saves the same twice and loads again into the same values (the font's text
// from the second time on).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <xeport/comimpl.h>
#include <xeport/mfcctl.h>

#include "hosts/KestrovaMX330/KestrovaSXCtrl.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

template <class I> I* Face(CKestrovaSXCtrl* c, REFIID iid) {
    I* out = nullptr;
    c->GetControllingUnknown()->QueryInterface(iid, (void**)&out);
    return out;
}

constexpr DISPID kLayout = 13, kAlign = 15, kFont = 16;
// The saved properties by dispatch identifier.
const DISPID kSaved[] = {1, 2, 3, 4, 5, 6, 7, 9, 12, 13, 14, 15, 16};

std::u16string Read(CKestrovaSXCtrl* c, DISPID id) {
    VARIANT v;
    VariantInit(&v);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    Check(c->GetIDispatch(FALSE)->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr) ==
          S_OK);
    std::u16string out = V_VT(&v) == VT_BSTR && V_BSTR(&v) ? V_BSTR(&v) : u"";
    VariantClear(&v);
    return out;
}

void Write(CKestrovaSXCtrl* c, DISPID id, const std::u16string& text) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocStringLen(text.data(), (UINT)text.size());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put = {&v, &named, 1, 1};
    Check(c->GetIDispatch(FALSE)->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr) ==
          S_OK);
    VariantClear(&v);
}

bool Canonical(const std::u16string& text, bool layout) {
    if (layout && (text == u"STRETCH" || text == u"TILE")) return true;
    for (const char16_t* h : {u"LEFT", u"CENTER", u"RIGHT"})
        for (const char16_t* v : {u",TOP", u",MIDDLE", u",BOTTOM"})
            if (text == std::u16string(h) + v) return true;
    return false;
}

bool SameAs(CKestrovaSXCtrl* a, CKestrovaSXCtrl* b, DISPID except = DISPID_UNKNOWN) {
    for (DISPID id : kSaved)
        if (id != except && Read(a, id) != Read(b, id)) return false;
    return true;
}

std::string Saved(CKestrovaSXCtrl* c) {
    IPersistStreamInit* p = Face<IPersistStreamInit>(c, IID_IPersistStreamInit);
    IStream* s = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &s);
    Check(p->Save(s, TRUE) == S_OK);
    STATSTG stat{};
    s->Stat(&stat, STATFLAG_NONAME);
    std::string bytes((size_t)stat.cbSize.QuadPart, '\0');
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    s->Read(bytes.data(), (ULONG)bytes.size(), &got);
    s->Release();
    p->Release();
    return bytes;
}

CKestrovaSXCtrl* Loaded(const std::string& bytes) {
    auto* c = new CKestrovaSXCtrl;
    IPersistStreamInit* p = Face<IPersistStreamInit>(c, IID_IPersistStreamInit);
    IStream* s = nullptr;
    xeport::CreateStreamOnBytes((const BYTE*)bytes.data(), (ULONG)bytes.size(), &s);
    Check(p->Load(s) == S_OK);
    s->Release();
    p->Release();
    return c;
}

std::vector<std::u16string> Fields(const uint8_t* data, size_t size) {
    std::vector<std::u16string> out(1);
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t u = (char16_t)(data[i] | data[i + 1] << 8);
        if (u == 0)
            out.emplace_back();
        else
            out.back() += u;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto* c = new CKestrovaSXCtrl;
    IPersistStreamInit* init = Face<IPersistStreamInit>(c, IID_IPersistStreamInit);
    const std::vector<std::u16string> fields = Fields(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        Check(init->InitNew() == S_OK);
        const DISPID ids[] = {kLayout, kAlign, kFont};
        for (size_t i = 0; i < fields.size() && i < 3; ++i) Write(c, ids[i], fields[i]);
        break;
    }
    case 1: {
        IPropertyBag* bag = nullptr;
        xeport::CreateMemoryPropertyBag(&bag);
        for (size_t i = 0; i + 1 < fields.size(); i += 2) {
            if (fields[i].empty()) continue;
            VARIANT v;
            VariantInit(&v);
            V_VT(&v) = VT_BSTR;
            V_BSTR(&v) = SysAllocStringLen(fields[i + 1].data(), (UINT)fields[i + 1].size());
            bag->Write(fields[i].c_str(), &v);
            VariantClear(&v);
        }
        IPersistPropertyBag* p = Face<IPersistPropertyBag>(c, IID_IPersistPropertyBag);
        Check(p->Load(bag, nullptr) == S_OK);
        p->Release();
        bag->Release();
        break;
    }
    default: {
        IStream* in = nullptr;
        xeport::CreateStreamOnBytes(data + 1, size - 1, &in);
        const HRESULT hr = init->Load(in);
        Check(hr == S_OK || hr == STG_E_READFAULT);
        in->Release();
        break;
    }
    }
    init->Release();
    // Canonical texts, which read back as themselves.
    for (DISPID id : {kLayout, kAlign}) {
        const std::u16string text = Read(c, id);
        Check(Canonical(text, id == kLayout));
        Write(c, id, text);
        Check(Read(c, id) == text);
    }
    // The same state twice; loaded again, the same values.
    const std::string first = Saved(c);
    Check(first == Saved(c));
    CKestrovaSXCtrl* once = Loaded(first);
    Check(SameAs(once, c, kFont));
    CKestrovaSXCtrl* twice = Loaded(Saved(once));
    Check(SameAs(twice, once));
    twice->GetControllingUnknown()->Release();
    once->GetControllingUnknown()->Release();
    c->GetControllingUnknown()->Release();
    return 0;
}
