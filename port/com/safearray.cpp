// SAFEARRAY: a descriptor with 16 bytes before it for the element type (at -4)
// or the interface identifier (at -16), as Windows lays it out.
#include "port/com/variantimpl.h"

#include <cstdlib>
#include <cstring>

namespace {

// Room for an IID. The allocation starts this far before the descriptor, so free must be given
// Prefix(psa) and not psa.
constexpr size_t kPrefix = 16;

size_t DescriptorSize(UINT cDims) {
    // SAFEARRAY already contains one bound, so three dimensions add room for two more.
    return sizeof(SAFEARRAY) + (cDims ? cDims - 1 : 0) * sizeof(SAFEARRAYBOUND);
}

ULONG ElemSize(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return sizeof(void*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        // 0 marks a type that cannot be an array element.
        return xeport::com::ScalarSize(vt);
    }
}

BYTE* Prefix(SAFEARRAY* psa) { return (BYTE*)psa - kPrefix; }

// Tested after each step, so a product below 2^31 meets a factor below 2^32 and cannot overflow 64
// bits. On failure count is left untouched.
bool ElementCount(const SAFEARRAY* psa, size_t* count) {
    uint64_t n = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        n *= psa->rgsabound[i].cElements;
        if (n > 0x7FFFFFFFull)
            return false;
    }
    *count = size_t(n);
    return true;
}

// Releases the elements from up to, but not including, to. fFeatures tells what they own; plain
// scalars own nothing. Released slots are set to null or VT_EMPTY, so releasing them again does no
// harm.
void ReleaseElements(SAFEARRAY* psa, size_t from, size_t to) {
    if (!psa->pvData)
        return;
    BYTE* data = (BYTE*)psa->pvData;
    for (size_t i = from; i < to; ++i) {
        void* p = data + i * psa->cbElements;
        if (psa->fFeatures & FADF_BSTR) {
            SysFreeString(*(BSTR*)p);
            *(BSTR*)p = nullptr;
        } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            if (IUnknown* u = *(IUnknown**)p)
                u->Release();
            *(IUnknown**)p = nullptr;
        } else if (psa->fFeatures & FADF_VARIANT) {
            VariantClear((VARIANT*)p);
        }
    }
}

// Treats dst as raw memory: what it held is overwritten without release, so the caller must have
// released it before.
HRESULT CopyElement(const SAFEARRAY* psa, const void* src, void* dst) {
    if (psa->fFeatures & FADF_BSTR) {
        BSTR s = *(const BSTR*)src;
        // Copied by byte length, which keeps embedded nulls and an odd last byte.
        BSTR copy = s ? SysAllocStringByteLen((LPCSTR)s, SysStringByteLen(s)) : nullptr;
        if (s && !copy)
            return E_OUTOFMEMORY;
        *(BSTR*)dst = copy;
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* u = *(IUnknown* const*)src;
        if (u)
            u->AddRef();
        *(IUnknown**)dst = u;
    } else if (psa->fFeatures & FADF_VARIANT) {
        // VariantCopy clears its target first, so leftover bytes in dst must not look like an
        // owned value.
        VariantInit((VARIANT*)dst);
        return VariantCopy((VARIANT*)dst, (const VARIANT*)src);
    } else {
        std::memcpy(dst, src, psa->cbElements);
    }
    return S_OK;
}

} // namespace

namespace xeport::com {

// Sizes of types that can be copied as plain bytes. 0 means that a type owns something or is not
// supported, and the stream code in persist.cpp uses it that way too.
ULONG ScalarSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_DECIMAL:
        return sizeof(DECIMAL);
    default:
        return 0;
    }
}

bool IsArrayElementType(VARTYPE vt) { return ElemSize(vt) != 0; }

} // namespace xeport::com

HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // cDims is stored as a USHORT, so larger counts are refused instead of cut off.
    if (cDims == 0 || cDims > 0xFFFF)
        return E_INVALIDARG;
    // Zeroed memory gives an unlocked descriptor without data, the state SafeArrayAllocData
    // expects.
    auto* block = (BYTE*)std::calloc(1, kPrefix + DescriptorSize(cDims));
    if (!block)
        return E_OUTOFMEMORY;
    auto* psa = (SAFEARRAY*)(block + kPrefix);
    psa->cDims = USHORT(cDims);
    *out = psa;
    return S_OK;
}

HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** out) {
    ULONG size = ElemSize(vt);
    if (!size)
        return DISP_E_BADVARTYPE;
    HRESULT hr = SafeArrayAllocDescriptor(cDims, out);
    if (FAILED(hr))
        return hr;
    SAFEARRAY* psa = *out;
    psa->cbElements = size;
    switch (vt) {
    case VT_BSTR:
        psa->fFeatures = FADF_BSTR | FADF_HAVEVARTYPE;
        break;
    case VT_VARIANT:
        psa->fFeatures = FADF_VARIANT | FADF_HAVEVARTYPE;
        break;
    case VT_UNKNOWN:
        psa->fFeatures = FADF_UNKNOWN | FADF_HAVEIID;
        // The IID fills the whole prefix, so this case returns before the type is stored: that
        // would overwrite the last 4 bytes of the IID.
        std::memcpy(Prefix(psa), &IID_IUnknown, sizeof(IID));
        return S_OK;
    case VT_DISPATCH:
        psa->fFeatures = FADF_DISPATCH | FADF_HAVEIID;
        std::memcpy(Prefix(psa), &IID_IDispatch, sizeof(IID));
        return S_OK;
    default:
        psa->fFeatures = FADF_HAVEVARTYPE;
        break;
    }
    DWORD v = vt;
    std::memcpy(Prefix(psa) + kPrefix - 4, &v, 4);
    return S_OK;
}

HRESULT SafeArrayAllocData(SAFEARRAY* psa) {
    // Existing data is refused, since replacing pvData would lose it.
    if (!psa || psa->pvData)
        return E_INVALIDARG;
    size_t n;
    if (!ElementCount(psa, &n) || psa->cbElements == 0)
        return E_INVALIDARG;
    uint64_t bytes = uint64_t(n) * psa->cbElements;
    if (bytes > 0x7FFFFFFFull)
        return E_OUTOFMEMORY;
    // Zeroed elements are valid ones: null strings, null pointers or VT_EMPTY. An empty array
    // still gets one byte, so pvData is not null.
    psa->pvData = std::calloc(1, bytes ? size_t(bytes) : 1);
    return psa->pvData ? S_OK : E_OUTOFMEMORY;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* bounds) {
    if (!bounds || cDims == 0)
        return nullptr;
    SAFEARRAY* psa = nullptr;
    if (FAILED(SafeArrayAllocDescriptorEx(vt, cDims, &psa)))
        return nullptr;
    // Stored in reverse, the last dimension first: bounds of 2 and 3 elements become rgsabound 3,
    // 2. Other functions that go by dimension number undo this with cDims - 1 - i or cDims - nDim.
    for (UINT i = 0; i < cDims; ++i)
        psa->rgsabound[cDims - 1 - i] = bounds[i];
    if (FAILED(SafeArrayAllocData(psa))) {
        SafeArrayDestroyDescriptor(psa);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
    SAFEARRAYBOUND b = {cElements, lLbound};
    return SafeArrayCreate(vt, 1, &b);
}

HRESULT SafeArrayDestroyData(SAFEARRAY* psa) {
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    // Stays 0 if ElementCount fails, and then no element is touched.
    size_t n = 0;
    ElementCount(psa, &n);
    ReleaseElements(psa, 0, n);
    // Elements are released in any case, but memory marked static, automatic or embedded was not
    // allocated here and is not freed.
    if (!(psa->fFeatures & (FADF_STATIC | FADF_AUTO | FADF_EMBEDDED))) {
        std::free(psa->pvData);
        psa->pvData = nullptr;
    }
    return S_OK;
}

HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa) {
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    if (!(psa->fFeatures & (FADF_STATIC | FADF_AUTO | FADF_EMBEDDED)))
        std::free(Prefix(psa));
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    // Null counts as success here, unlike in the two functions called below.
    if (!psa)
        return S_OK;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    HRESULT hr = SafeArrayDestroyData(psa);
    if (FAILED(hr))
        return hr;
    return SafeArrayDestroyDescriptor(psa);
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* out) {
    if (!psa || !out)
        return E_INVALIDARG;
    // nDim counts from 1 in the order given at creation; with two dimensions, 1 reads
    // rgsabound[1].
    if (nDim < 1 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    *out = psa->rgsabound[psa->cDims - nDim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* out) {
    if (!psa || !out)
        return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    // A lower bound of 5 with 3 elements gives 7; an empty dimension starting at 0 gives -1.
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
    *out = LONG(int64_t(b.lLbound) + int64_t(b.cElements) - 1);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt) {
    if (!psa || !vt)
        return E_INVALIDARG;
    // Interface arrays hold an IID in the prefix and no type, so their type comes from the feature
    // flags.
    if (psa->fFeatures & FADF_HAVEVARTYPE) {
        DWORD v;
        std::memcpy(&v, Prefix(psa) + kPrefix - 4, 4);
        *vt = VARTYPE(v);
    } else if (psa->fFeatures & FADF_BSTR) {
        *vt = VT_BSTR;
    } else if (psa->fFeatures & FADF_DISPATCH) {
        *vt = VT_DISPATCH;
    } else if (psa->fFeatures & FADF_UNKNOWN) {
        *vt = VT_UNKNOWN;
    } else if (psa->fFeatures & FADF_VARIANT) {
        *vt = VT_VARIANT;
    } else {
        *vt = VT_EMPTY;
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

// A lock keeps the data in place: the destroy functions and SafeArrayRedim refuse while cLocks is
// not 0. Each lock needs its own unlock.
HRESULT SafeArrayLock(SAFEARRAY* psa) {
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks >= 0xFFFF)
        return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) {
    if (!psa || !data)
        return E_INVALIDARG;
    // A successful call leaves the array locked until SafeArrayUnaccessData.
    HRESULT hr = SafeArrayLock(psa);
    *data = SUCCEEDED(hr) ? psa->pvData : nullptr;
    return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* indices, void** out) {
    if (!psa || !indices || !out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!psa->pvData)
        return E_INVALIDARG;
    size_t offset = 0, stride = 1;
    // The first index varies fastest. In a 2 by 3 array with lower bounds 0, indices 1 and 2 give
    // 1 * 1 + 2 * 2 = 5, the last of six elements.
    for (USHORT d = 0; d < psa->cDims; ++d) {
        const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - 1 - d];
        // 64 bits keep the difference from overflowing when the index and lower bound lie far
        // apart.
        int64_t rel = int64_t(indices[d]) - b.lLbound;
        if (rel < 0 || rel >= int64_t(b.cElements))
            return DISP_E_BADINDEX;
        offset += size_t(rel) * stride;
        stride *= b.cElements;
    }
    *out = (BYTE*)psa->pvData + offset * psa->cbElements;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* indices, void* out) {
    if (!out)
        return E_INVALIDARG;
    void* p;
    HRESULT hr = SafeArrayPtrOfIndex(psa, indices, &p);
    if (FAILED(hr))
        return hr;
    // The caller owns the copy and must release it; what out held before is not released.
    return CopyElement(psa, p, out);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* indices, void* value) {
    void* p;
    HRESULT hr = SafeArrayPtrOfIndex(psa, indices, &p);
    if (FAILED(hr))
        return hr;
    if (psa->fFeatures & FADF_BSTR) {
        BSTR s = (BSTR)value; // the string itself, as Windows takes it
        // Copied before the old string is freed, so running out of memory leaves the element
        // unchanged and an element's own string may be passed.
        BSTR copy = s ? SysAllocStringByteLen((LPCSTR)s, SysStringByteLen(s)) : nullptr;
        if (s && !copy)
            return E_OUTOFMEMORY;
        SysFreeString(*(BSTR*)p);
        *(BSTR*)p = copy;
        return S_OK;
    }
    if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* u = (IUnknown*)value; // the pointer itself
        // AddRef comes first: if value is the pointer already stored, releasing it first could
        // destroy the object.
        if (u)
            u->AddRef();
        if (IUnknown* old = *(IUnknown**)p)
            old->Release();
        *(IUnknown**)p = u;
        return S_OK;
    }
    if (!value)
        return E_INVALIDARG;
    if (psa->fFeatures & FADF_VARIANT)
        return VariantCopy((VARIANT*)p, (const VARIANT*)value);
    std::memcpy(p, value, psa->cbElements);
    return S_OK;
}

HRESULT SafeArrayCopyData(SAFEARRAY* source, SAFEARRAY* target) {
    if (!source || !target || source->cDims != target->cDims ||
        source->cbElements != target->cbElements)
        return E_INVALIDARG;
    size_t n, m;
    // Only the totals must agree, so a 2 by 3 array can be copied over a 3 by 2 one.
    if (!ElementCount(source, &n) || !ElementCount(target, &m) || n != m)
        return E_INVALIDARG;
    // Needed first because CopyElement overwrites its target without releasing it.
    ReleaseElements(target, 0, m);
    for (size_t i = 0; i < n; ++i) {
        HRESULT hr = CopyElement(source, (BYTE*)source->pvData + i * source->cbElements,
                                 (BYTE*)target->pvData + i * target->cbElements);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!psa)
        return S_OK;
    SAFEARRAY* copy = nullptr;
    HRESULT hr = SafeArrayAllocDescriptor(psa->cDims, &copy);
    if (FAILED(hr))
        return hr;
    std::memcpy(Prefix(copy), Prefix(psa), kPrefix);
    // The copy lives on the heap and belongs to the caller, so flags about foreign memory or a
    // fixed size do not carry over.
    copy->fFeatures = USHORT(psa->fFeatures & ~(FADF_STATIC | FADF_AUTO | FADF_EMBEDDED | FADF_FIXEDSIZE));
    copy->cbElements = psa->cbElements;
    for (USHORT i = 0; i < psa->cDims; ++i)
        copy->rgsabound[i] = psa->rgsabound[i];
    // A descriptor without data is copied as one without data.
    if (psa->pvData) {
        hr = SafeArrayAllocData(copy);
        if (SUCCEEDED(hr))
            hr = SafeArrayCopyData(psa, copy);
        if (FAILED(hr)) {
            // Elements not yet copied are still zero, so the partial copy can be destroyed like a
            // full one.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *out = copy;
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* newBound) {
    if (!psa || !newBound || psa->cDims == 0)
        return E_INVALIDARG;
    if (psa->cLocks || (psa->fFeatures & (FADF_FIXEDSIZE | FADF_STATIC | FADF_AUTO | FADF_EMBEDDED)))
        return DISP_E_ARRAYISLOCKED;
    size_t oldCount;
    if (!ElementCount(psa, &oldCount))
        return E_INVALIDARG;
    // The last dimension varies slowest, so its elements end the data.
    size_t slice = oldCount / (psa->rgsabound[0].cElements ? psa->rgsabound[0].cElements : 1);
    // With no elements in the last dimension the data cannot show the slice size, so it is
    // multiplied out from the other bounds.
    if (psa->rgsabound[0].cElements == 0) {
        slice = 1;
        for (USHORT i = 1; i < psa->cDims; ++i)
            slice *= psa->rgsabound[i].cElements;
    }
    // Only the last dimension changes: a 2 by 3 array has slices of 2, and 5 slices make 10
    // elements.
    uint64_t newCount = uint64_t(slice) * newBound->cElements;
    if (newCount * psa->cbElements > 0x7FFFFFFFull)
        return E_OUTOFMEMORY;
    // The dropped tail is released while it can still be reached. If realloc then fails, those
    // slots are cleared and the old bounds still hold.
    if (newCount < oldCount)
        ReleaseElements(psa, size_t(newCount), oldCount);
    size_t bytes = size_t(newCount) * psa->cbElements;
    void* data = std::realloc(psa->pvData, bytes ? bytes : 1);
    if (!data)
        return E_OUTOFMEMORY;
    // realloc leaves the added bytes undefined; zeroing makes them valid empty elements.
    if (newCount > oldCount)
        std::memset((BYTE*)data + oldCount * psa->cbElements, 0,
                    size_t(newCount - oldCount) * psa->cbElements);
    psa->pvData = data;
    psa->rgsabound[0] = *newBound;
    return S_OK;
}
