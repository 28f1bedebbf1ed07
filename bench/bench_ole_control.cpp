// A control's property read and written by its dispatch identifier through
// IDispatch::Invoke, as hosts drive the controls, against GLib's object
// properties doing the same (g_object_get and g_object_set of an int property on
// a GObject). The goal compares the two per call.
#include <benchmark/benchmark.h>

#include <xeport/mfcctl.h>

#ifdef XE_BENCH_GLIB
#include <glib-object.h>
#endif

namespace {

const IID kDisp = {0x3A2B1C0D, 0x4E5F, 0x4061, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0x01}};
const IID kEvents = {0x3A2B1C0D, 0x4E5F, 0x4061, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0x02}};

// A control with a few properties, the one measured among them.
class BenchCtl : public COleControl {
public:
    // Hands the base class the ids of the control's dispatch and event interfaces, which differ
    // only in their last byte.
    BenchCtl() { InitializeIIDs(&kDisp, &kEvents); }
    LONG GetWidth() { return width; }
    void SetWidth(LONG v) {
        width = v;
        // Marks the control as changed, so this call is part of what each measured put costs.
        SetModifiedFlag();
    }
    LONG GetHeight() { return height; }
    void SetHeight(LONG v) { height = v; }
    std::u16string GetName() { return name; }
    void SetName(LPCOLESTR v) { name = v; }
    LONG GetValue() { return value; }
    void SetValue(LONG v) {
        value = v;
        SetModifiedFlag();
    }
    LONG width = 0, height = 0, value = 0;
    std::u16string name;
    DECLARE_DISPATCH_MAP()
};

// Binds each dispatch id to its getter and setter. The benchmark calls Invoke with a literal 4, so
// Value must keep that id or another property would be measured.
BEGIN_DISPATCH_MAP(BenchCtl, COleControl)
DISP_PROPERTY_EX_ID(BenchCtl, "Width", 1, GetWidth, SetWidth, VT_I4)
DISP_PROPERTY_EX_ID(BenchCtl, "Height", 2, GetHeight, SetHeight, VT_I4)
DISP_PROPERTY_EX_ID(BenchCtl, "Name", 3, GetName, SetName, VT_BSTR)
DISP_PROPERTY_EX_ID(BenchCtl, "Value", 4, GetValue, SetValue, VT_I4)
DISP_STOCKPROP_READYSTATE()
END_DISPATCH_MAP()

void Control_GetPutByDispid(benchmark::State& state) {
    auto* control = new BenchCtl;
    // FALSE returns the interface without adding a reference. The one held since construction is
    // therefore the only one, and the Release at the end destroys the control, which is why it is
    // made with new and has no delete.
    IDispatch* d = control->GetIDispatch(FALSE);
    // Automation requires the new value of a property put to be passed as an argument named
    // DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_I4;
    // Points at arg and named, so the loop only changes the number in arg and reuses the same
    // parameters: one argument, one of them named.
    DISPPARAMS put = {&arg, &named, 1, 1};
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    LONG n = 0;
    for (auto _ : state) {
        V_I4(&arg) = ++n;
        d->Invoke(4, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr);
        // Holds a VT_I4, which owns no memory, so it needs no VariantClear.
        VARIANT got;
        VariantInit(&got);
        d->Invoke(4, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &got, nullptr, nullptr);
        benchmark::DoNotOptimize(V_I4(&got));
    }
    // One item is a put and a get together, as in the GLib loop.
    state.SetItemsProcessed(state.iterations());
    d->Release();
}
BENCHMARK(Control_GetPutByDispid);

#ifdef XE_BENCH_GLIB

// The peer: a GObject with the same four properties.
struct BenchObject {
    // Must stay the first member, because GObject casts between this struct and its parent. The
    // class struct below follows the same rule.
    GObject parent;
    gint width, height, value;
    gchar* name;
};
struct BenchObjectClass {
    GObjectClass parent;
};

// GObject does not accept 0 as a property id, so PROP_0 only takes up that value and the real ids
// start at 1.
enum { PROP_0, PROP_WIDTH, PROP_HEIGHT, PROP_NAME, PROP_VALUE };

// Defines bench_object_get_type and bench_object_parent_class, and expects functions named
// bench_object_init and bench_object_class_init, so those names must keep this prefix.
G_DEFINE_TYPE(BenchObject, bench_object, G_TYPE_OBJECT)

void bench_object_set_property(GObject* o, guint id, const GValue* v, GParamSpec*) {
    auto* self = (BenchObject*)o;
    switch (id) {
    case PROP_WIDTH: self->width = g_value_get_int(v); break;
    case PROP_HEIGHT: self->height = g_value_get_int(v); break;
    case PROP_VALUE: self->value = g_value_get_int(v); break;
    case PROP_NAME:
        // The object owns its copy of the name: the old one is freed before the new one is
        // duplicated. Null works in both calls.
        g_free(self->name);
        self->name = g_value_dup_string(v);
        break;
    default: break;
    }
}

void bench_object_get_property(GObject* o, guint id, GValue* v, GParamSpec*) {
    auto* self = (BenchObject*)o;
    switch (id) {
    case PROP_WIDTH: g_value_set_int(v, self->width); break;
    case PROP_HEIGHT: g_value_set_int(v, self->height); break;
    case PROP_VALUE: g_value_set_int(v, self->value); break;
    case PROP_NAME: g_value_set_string(v, self->name); break;
    default: break;
    }
}

void bench_object_finalize(GObject* o) {
    g_free(((BenchObject*)o)->name);
    // The parent's finalize comes last, after the object's own memory has been released.
    G_OBJECT_CLASS(bench_object_parent_class)->finalize(o);
}

void bench_object_class_init(BenchObjectClass* k) {
    GObjectClass* c = G_OBJECT_CLASS(k);
    // The accessors must be set before the properties are installed, since GObject refuses a
    // readable or writable property whose class has no matching accessor.
    c->set_property = bench_object_set_property;
    c->get_property = bench_object_get_property;
    c->finalize = bench_object_finalize;
    // G_PARAM_STATIC_STRINGS lets GLib keep pointers to the literal names without copying them,
    // which holds because literals live as long as the program.
    const GParamFlags rw = (GParamFlags)(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    g_object_class_install_property(c, PROP_WIDTH, g_param_spec_int("width", nullptr, nullptr, G_MININT, G_MAXINT, 0, rw));
    g_object_class_install_property(c, PROP_HEIGHT, g_param_spec_int("height", nullptr, nullptr, G_MININT, G_MAXINT, 0, rw));
    g_object_class_install_property(c, PROP_NAME, g_param_spec_string("name", nullptr, nullptr, nullptr, rw));
    // The full gint range means that validation never alters the counter written by the loop.
    g_object_class_install_property(c, PROP_VALUE, g_param_spec_int("value", nullptr, nullptr, G_MININT, G_MAXINT, 0, rw));
}

void bench_object_init(BenchObject* self) {
    self->name = nullptr;
}

void GLib_ObjectGetSet(benchmark::State& state) {
    GObject* o = (GObject*)g_object_new(bench_object_get_type(), nullptr);
    gint n = 0;
    for (auto _ : state) {
        // The property is found by its name, where the control's side passes a number. The closing
        // nullptr ends the variable argument list.
        g_object_set(o, "value", ++n, nullptr);
        gint got = 0;
        g_object_get(o, "value", &got, nullptr);
        benchmark::DoNotOptimize(got);
    }
    state.SetItemsProcessed(state.iterations());
    // Drops the only reference, which runs bench_object_finalize.
    g_object_unref(o);
}
BENCHMARK(GLib_ObjectGetSet);

#endif

} // namespace
