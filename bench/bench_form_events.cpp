// OnClick events of a component on their whole road to script: FireEvent builds the
// event message, the form hands it to its host (OnCallEvent), and the host runs it
// through FireCallbackEvent, which calls an empty script function with the sender. The
// floor is Xe_Script::ExecFunc of that same function with the same argument: the cost
// of the call itself, without the event table, the bindings and the host round.
#include <benchmark/benchmark.h>

#include "XePlatformLib/Xe_Form.h"
#include "recording_host.h"

namespace {

_EXPR_OBJEVENT_INFO* ClickTable() {
    static _EXPR_OBJEVENT_INFO table[] = {{99907, u"OnClick", 0, 0, u"OnClick(obj)", 0}};
    return table;
}

class ClickForm : public Xe_Form {
public:
    ClickForm() {
        SetID(u"f");
        m_bEmbedded = 0;
        m_pContainer = this;
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_nLoadState = XE_CONTAINER_STARTED;
    }
    int IsSystemLogMode() override { return 0; }
};

class ClickPart : public Xe_Component {
public:
    explicit ClickPart(Xe_Container* form) {
        InitObject(form, Xe_WString(u"Part"));
        SetID(u"btn");
        SetInit(0);
    }
    int GetObjEventMapCount() override { return 1; }
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override { return ClickTable(); }
};

// A host that only runs the message, as the single-form hosts do.
class QuietHost : public RecordingHost {
public:
    LONG OnCallEvent(XE_SENDMSG& message, Xe_Container* container) override {
        return container->FireCallbackEvent(message);
    }
};

constexpr int64_t kEvents = 1000000;

void BM_FormEvents_FireEvent(benchmark::State& state) {
    QuietHost host;
    ClickForm form;
    form.SetEventHandler(&host);
    form.SetScript(Xe_WString(u"function clicked(obj) { }\n"), Xe_WString(u"b.js"));
    ClickPart part(&form);
    part.SetEventFunction(Xe_WString(u"OnClick"), Xe_WString(u"clicked"));
    for (auto _ : state) {
        for (int64_t i = 0; i < kEvents; ++i) benchmark::DoNotOptimize(part.FireEvent(99907, nullptr, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_FormEvents_ExecFuncFloor(benchmark::State& state) {
    ClickForm form;
    form.SetScript(Xe_WString(u"function clicked(obj) { }\n"), Xe_WString(u"b.js"));
    ClickPart part(&form);
    Xe_ScriptFunc* function = form.GetScript()->GetFunc(u"clicked");
    if (!function) {
        state.SkipWithError("no function");
        return;
    }
    for (auto _ : state) {
        for (int64_t i = 0; i < kEvents; ++i) {
            Xe_VariantList args;
            Xe_Variant sender;
            sender.SetObject(&form, &part, &part);
            args.Add(sender);
            Xe_Variant result;
            benchmark::DoNotOptimize(function->ExecFunc(&args, result));
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

} // namespace

BENCHMARK(BM_FormEvents_ExecFuncFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormEvents_FireEvent)->Unit(benchmark::kMillisecond)->Iterations(3);
