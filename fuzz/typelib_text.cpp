// The type-library description text: parse, then read every record back.
#include <xeport/typeinfo.h>

#include <cstddef>
#include <cstdint>

namespace {

void Walk(ITypeInfo* ti, int depth) {
    TYPEATTR* ta = nullptr;
    // Depths 0 to 4 are walked, so a type that refers to itself ends after five nested levels. The
    // depth is tested first: past the limit no attribute block is fetched, and this return has
    // nothing to release.
    if (depth > 4 || FAILED(ti->GetTypeAttr(&ta)))
        return;
    for (UINT i = 0; i < ta->cFuncs; ++i) {
        FUNCDESC* fd = nullptr;
        if (FAILED(ti->GetFuncDesc(i, &fd)))
            continue;
        BSTR names[8] = {};
        UINT n = 0;
        ti->GetNames(fd->memid, names, 8, &n);
        // The names belong to the caller once returned, so each one counted in n is freed here.
        for (UINT k = 0; k < n; ++k)
            SysFreeString(names[k]);
        // hreftype is a member of a union and holds a reference only when vt is VT_USERDEFINED;
        // for another vt those bytes mean something else.
        if (fd->elemdescFunc.tdesc.vt == VT_USERDEFINED) {
            ITypeInfo* ref = nullptr;
            if (SUCCEEDED(ti->GetRefTypeInfo(fd->elemdescFunc.tdesc.hreftype, &ref))) {
                Walk(ref, depth + 1);
                ref->Release();
            }
        }
        ti->ReleaseFuncDesc(fd);
    }
    for (UINT i = 0; i < ta->cVars; ++i) {
        VARDESC* vd = nullptr;
        if (SUCCEEDED(ti->GetVarDesc(i, &vd)))
            ti->ReleaseVarDesc(vd);
    }
    for (UINT i = 0; i < ta->cImplTypes; ++i) {
        HREFTYPE h;
        ITypeInfo* ref = nullptr;
        if (SUCCEEDED(ti->GetRefTypeOfImplType(i, &h)) && SUCCEEDED(ti->GetRefTypeInfo(h, &ref))) {
            Walk(ref, depth + 1);
            ref->Release();
        }
    }
    BSTR name = nullptr;
    ti->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    // The type's own name, when it has one, is looked up again as a member name; the result does
    // not matter.
    if (name) {
        LPOLESTR names[1] = {name};
        MEMBERID id;
        ti->GetIDsOfNames(names, 1, &id);
    }
    SysFreeString(name);
    // Released last, because the loops above take their counts from ta.
    ti->ReleaseTypeAttr(ta);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ITypeLib* lib = nullptr;
    if (FAILED(xeport::TypeLibFromText((const char*)data, size, &lib)))
        return 0;
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        ITypeInfo* ti = nullptr;
        if (SUCCEEDED(lib->GetTypeInfo(i, &ti))) {
            Walk(ti, 0);
            ti->Release();
        }
    }
    lib->Release();
    return 0;
}
