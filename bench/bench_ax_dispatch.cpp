// One million typed property reads and method calls through the dispatch
// wrapper on an in-process object described by a type library, against the
// peer: calling the same object's IDispatch::Invoke directly with prepared
// arguments (what a C++ client with the identifiers at hand would write).
// The wrapper's share is the name lookup in the records and the conversions
// between script values and VARIANTs on both sides.
#include <benchmark/benchmark.h>

#include <xeport/typeinfo.h>

#include "XePlatformLib/Xe_AxDispatch.h"

namespace {

// Calls per benchmark iteration. As times are reported in milliseconds, the reading for one
// iteration is also nanoseconds per call: 25 ms over 1,000,000 calls is 25 ns each.
constexpr int kCalls = 1000000;

// Ids 1 and 2 are repeated as literals in InvokeMember and in the two direct Invoke loops, so a
// change here has to be made there too.
const char kLib[] = R"(typelib 1
library BenchLib {7A200000-0000-4000-8000-000000000001} 1.0
dispinterface _DBench {7A200000-0000-4000-8000-000000000002}
    property 1 long Value
    method 2 long Add([in] long a, [in] long b)
end
)";

class BenchObject final : public IDispatch, public xeport::ITypeInvokeTarget {
public:
    BenchObject() {
        ITypeLib* lib = nullptr;
        // The length leaves out the literal's closing zero. GetTypeInfo hands back a reference of
        // its own, kept in m_info until the destructor, so the library pointer can be released at
        // once.
        xeport::TypeLibFromText(kLib, sizeof kLib - 1, &lib);
        lib->GetTypeInfo(0, &m_info);
        lib->Release();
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
        *n = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        m_info->AddRef();
        *out = m_info;
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override {
        return DispGetIDsOfNames(m_info, names, n, ids);
    }
    // DispInvoke unpacks p by the type information and calls back into InvokeMember on this same
    // object. The cast selects the ITypeInvokeTarget base, which is a different subobject from the
    // IDispatch one.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                   EXCEPINFO* ex, UINT* argErr) override {
        return DispInvoke(static_cast<xeport::ITypeInvokeTarget*>(this), m_info, id, flags, p,
                          result, ex, argErr);
    }
    HRESULT InvokeMember(MEMBERID id, INVOKEKIND kind, VARIANT* args, UINT, VARIANT* result,
                         EXCEPINFO*) override {
        // A read of id 1 yields m_value, 7 unless something was put; other invoke kinds on it
        // store args[0]. Other ids fall through to the sum, so Add(2, 3) gives 5 whichever way
        // round the arguments arrive. Reads and sums write through result, so those calls must
        // supply one.
        if (id == 1) {
            if (kind == INVOKE_PROPERTYGET) {
                result->vt = VT_I4;
                result->lVal = m_value;
            } else {
                m_value = args[0].lVal;
            }
            return S_OK;
        }
        result->vt = VT_I4;
        result->lVal = args[0].lVal + args[1].lVal;
        return S_OK;
    }

private:
    ~BenchObject() { m_info->Release(); }
    // The creator owns this first reference. The destructor is private, so the object is ended
    // through Release and cannot be a local variable.
    ULONG m_refs = 1;
    ITypeInfo* m_info = nullptr;
    LONG m_value = 7;
};

void BM_PropertyRead_Wrapper(benchmark::State& state) {
    BenchObject* o = new BenchObject();
    Xe_AxDispatchWrap* w = Xe_AxDispatchWrap::Create(nullptr, o);
    // From here the wrapper keeps the object alive, so it must hold a reference of its own.
    o->Release();
    // The library spells it Value, so this read depends on a lookup that ignores case.
    const Xe_WString name(u"value");
    Xe_Variant v;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            w->GetProperty(name, nullptr, v);
            benchmark::DoNotOptimize(v);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
    w->Release();
}

void BM_PropertyRead_Invoke(benchmark::State& state) {
    BenchObject* o = new BenchObject();
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT r;
    VariantInit(&r);
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            o->Invoke(1, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET, &none, &r,
                      nullptr, nullptr);
            benchmark::DoNotOptimize(r.lVal);
            // Puts r back to VT_EMPTY for the next round. A VT_I4 owns nothing to free, but the
            // call is part of the measured time.
            VariantClear(&r);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
    o->Release();
}

void BM_MethodCall_Wrapper(benchmark::State& state) {
    BenchObject* o = new BenchObject();
    Xe_AxDispatchWrap* w = Xe_AxDispatchWrap::Create(nullptr, o);
    o->Release();
    const Xe_WString name(u"Add");
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)2));
    args.Add(Xe_Variant((LONG)3));
    Xe_Variant v;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            w->CallMethod(name, &args, v);
            benchmark::DoNotOptimize(v);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
    w->Release();
}

void BM_MethodCall_Invoke(benchmark::State& state) {
    BenchObject* o = new BenchObject();
    VARIANT a[2];
    VariantInit(&a[0]);
    VariantInit(&a[1]);
    a[0].vt = a[1].vt = VT_I4;
    // DISPPARAMS holds arguments last first, so a[0] is the library's b and a[1] its a: the same
    // Add(2, 3) as the wrapper's list.
    a[0].lVal = 3;
    a[1].lVal = 2;
    DISPPARAMS dp{a, nullptr, 2, 0};
    VARIANT r;
    VariantInit(&r);
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            o->Invoke(2, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &dp, &r, nullptr,
                      nullptr);
            benchmark::DoNotOptimize(r.lVal);
            VariantClear(&r);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
    o->Release();
}

} // namespace

BENCHMARK(BM_PropertyRead_Wrapper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyRead_Invoke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodCall_Wrapper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodCall_Invoke)->Unit(benchmark::kMillisecond);
