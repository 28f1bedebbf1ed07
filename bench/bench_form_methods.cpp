// A form's script method called by name as the engine calls it: one million
// IsExistVariable("v15", "Local") calls, each classified (GetMethodType) and then
// dispatched (CallMethod), on a form of an application whose script holds 30 functions
// and 30 variables. The peer keeps the 90 method names case-folded in a hash map from
// name to member: the name is folded and looked up once to classify and once to call,
// and the same member runs.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"

namespace {

constexpr int kCalls = 1000000;

class BenchForm : public Xe_Form {
public:
    BenchForm() { SetID(u"form"); }
    int IsSystemLogMode() override { return 0; }
};

struct Setup {
    Xe_PlatformGlobal global;
    BenchForm form;
    Xe_VariantList args;
    Setup() {
        form.SetPlatformGlobal(&global);
        global.RegisterChildContainer(&form);
        std::string script;
        for (int i = 0; i < 30; ++i)
            script += "var v" + std::to_string(i) + " = " + std::to_string(i) + ";\nfunction f" +
                      std::to_string(i) + "(a) { return a; }\n";
        form.SetScript(Xe_WString(script.c_str()), Xe_WString(u"bench.js"));
        args.Add(Xe_Variant(Xe_WString(u"v15")));
        args.Add(Xe_Variant(Xe_WString(u"Local")));
    }
    ~Setup() { form.SetPlatformGlobal(nullptr); }
};

const Xe_WString kName(u"IsExistVariable");

using Method = LONG (Xe_Container::*)(const Xe_VariantList*, Xe_Variant&);

struct Peer {
    explicit Peer(Xe_Container& form) {
        const _EXPR_APIFUNC_INFO* rows = form.GetAPIMap();
        for (int i = 0, n = form.GetAPIMapCount(); i < n; ++i) map[Fold(rows[i].name)] = rows[i].method;
    }
    static std::u16string Fold(const WCHAR* name) {
        std::u16string s;
        for (; name && *name; ++name) s += (*name >= u'A' && *name <= u'Z') ? *name + 32 : *name;
        return s;
    }
    Method Find(const Xe_WString& name) const {
        auto it = map.find(Fold(name));
        return it == map.end() ? nullptr : it->second;
    }
    std::unordered_map<std::u16string, Method> map;
};

void BM_FormMethods_ByName(benchmark::State& state) {
    Setup s;
    Xe_ExprObjInfo info;
    Xe_Variant result;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(s.form.GetMethodType(kName, info));
            benchmark::DoNotOptimize(s.form.CallMethod(kName, &s.args, result));
        }
    }
    if (result.ToInteger() != 1) state.SkipWithError("the variable was not found");
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_FormMethods_Peer(benchmark::State& state) {
    Setup s;
    Peer peer(s.form);
    Xe_Variant result;
    Xe_Container& form = s.form;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(peer.Find(kName));
            Method method = peer.Find(kName);
            benchmark::DoNotOptimize((form.*method)(&s.args, result));
        }
    }
    if (result.ToInteger() != 1) state.SkipWithError("the variable was not found");
    state.SetItemsProcessed(state.iterations() * kCalls);
}

} // namespace

BENCHMARK(BM_FormMethods_ByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormMethods_Peer)->Unit(benchmark::kMillisecond);
