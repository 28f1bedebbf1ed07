// The form control's FormSize event (its sender, width, height and a flag the host
// may clear, by reference) fired through its connection point to one sink, as a
// container hears every resize request, against GLib's g_signal_emit of a signal
// with the same four arguments (the object, two ints and a gboolean pointer) to one
// handler. The goal compares the two per event.
#include <benchmark/benchmark.h>

#include <xeport/mfcctl.h>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "hosts/KestrovaX/KestrovaXIds.h"

#ifdef XE_BENCH_GLIB
#include <glib-object.h>
#endif

namespace {

// The host's handler: reads the size and lets the flag stand.
class Sink : public IDispatch {
public:
    // Answers the event interface's id as well, since a connection point may ask for it on Advise.
    // A dispinterface is called through plain IDispatch, so the same pointer serves.
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, DIID__DKestrovaXEvents)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    // Counts but does not delete, because the sink is a local of the benchmark.
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(GetTypeInfoCount)(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
        // Arguments lie last first: [3] sender, [2] width, [1] height, [0] the flag by reference.
        // The first event carries 1 and 2 and adds 3 to total. Other ids or counts are accepted
        // and ignored.
        if (id == 1 && p && p->cArgs == 4) {
            total += V_I4(&p->rgvarg[2]) + V_I4(&p->rgvarg[1]);
            *V_BOOLREF(&p->rgvarg[0]) = VARIANT_TRUE;
        }
        return S_OK;
    }
    ULONG refs = 1;
    long long total = 0;
};

void Control_FormSizeToSink(benchmark::State& state) {
    CKestrovaXApp app;
    auto* control = new CKestrovaXCtrl;
    IUnknown* unk = control->GetControllingUnknown();
    IConnectionPointContainer* container = nullptr;
    IConnectionPoint* point = nullptr;
    unk->QueryInterface(IID_IConnectionPointContainer, (void**)&container);
    Sink sink;
    DWORD cookie = 0;
    // Evaluated left to right, so a null container is not called. Either pointer can still be null
    // after a failure, hence the tests before the releases below.
    if (!container || FAILED(container->FindConnectionPoint(DIID__DKestrovaXEvents, &point)) ||
        FAILED(point->Advise(&sink, &cookie))) {
        state.SkipWithError("no connection point");
    } else {
        // FALSE asks for no added reference, so self is not released.
        IDispatch* self = control->GetIDispatch(FALSE);
        LONG n = 0;
        for (auto _ : state) {
            BOOL go = TRUE;
            ++n;
            // The VTS strings join into one description of the arguments after it. Those go
            // through a variable argument list, so the compiler does not convert them to fit: LONG
            // must be passed for VTS_I4 and BOOL* for VTS_PBOOL.
            control->FireEvent(1, VTS_DISPATCH VTS_I4 VTS_I4 VTS_PBOOL, self, n, n + 1, &go);
            benchmark::DoNotOptimize(go);
        }
        // Breaks the connection while sink still exists; it goes at the end of the function.
        point->Unadvise(cookie);
    }
    benchmark::DoNotOptimize(sink.total);
    state.SetItemsProcessed(state.iterations());
    if (point) point->Release();
    if (container) container->Release();
    unk->Release();
}
BENCHMARK(Control_FormSizeToSink);

#ifdef XE_BENCH_GLIB

// The parent comes first so that a SizeObject pointer can be used as a GObject pointer.
struct SizeObject {
    GObject parent;
};
struct SizeObjectClass {
    GObjectClass parent;
};

// Defines size_object_get_type and expects size_object_class_init and size_object_init under
// exactly those names.
G_DEFINE_TYPE(SizeObject, size_object, G_TYPE_OBJECT)

guint g_formSize = 0;

// Runs when the class is first set up, here by g_object_new, so g_formSize is 0 until then. The
// count of 4 leaves out the emitting object, which the handler gets as an extra first parameter.
void size_object_class_init(SizeObjectClass* k) {
    g_formSize = g_signal_new("form-size", G_TYPE_FROM_CLASS(k), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                              nullptr, G_TYPE_NONE, 4, G_TYPE_OBJECT, G_TYPE_INT, G_TYPE_INT, G_TYPE_POINTER);
}

void size_object_init(SizeObject*) {}

long long g_total = 0;

void OnFormSize(GObject*, GObject*, gint width, gint height, gpointer flag, gpointer) {
    g_total += width + height;
    *(gboolean*)flag = TRUE;
}

void GLib_SignalEmit(benchmark::State& state) {
    GObject* o = (GObject*)g_object_new(size_object_get_type(), nullptr);
    g_signal_connect(o, "form-size", G_CALLBACK(OnFormSize), nullptr);
    gint n = 0;
    for (auto _ : state) {
        gboolean go = TRUE;
        ++n;
        // o appears twice, as the emitter and as the sender argument, to match the four arguments
        // of the control's event.
        g_signal_emit(o, g_formSize, 0, o, n, n + 1, &go);
        benchmark::DoNotOptimize(go);
    }
    benchmark::DoNotOptimize(g_total);
    state.SetItemsProcessed(state.iterations());
    g_object_unref(o);
}
BENCHMARK(GLib_SignalEmit);

#endif

} // namespace
