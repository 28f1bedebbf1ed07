// Names of a form's script resolved along the chain of forms: one million GetVarType
// plus GetCtxVar calls, asked from a div inside a div inside a main form under the
// application, for a variable of the div's script, a component id of the div and a
// variable of the application's script, in mixed case. Each form holds 40 components
// and 30 script variables. The peer is one hash map per level from case-folded names
// to a kind and a value, the name folded once per call and looked up innermost first.
// The chain runs with the application's trace mode off (/0) and on (/1): in trace
// mode the name that misses every level is reported, and nothing here takes the report.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"

namespace {

constexpr int kCalls = 1000000;
constexpr int kComponents = 40;
constexpr int kVariables = 30;

class BenchComponent : public Xe_Component {};

// A form that holds components by id, as a built form does (the form owns them).
class BenchForm : public Xe_Form {
public:
    BenchForm(const char16_t* id, int embedded) {
        SetID(id);
        m_bEmbedded = embedded;
    }
    void Hold(const Xe_WString& id) {
        auto* component = new BenchComponent;
        auto* wrapper = new Xe_ComponentWrapper;
        wrapper->SetComponent(component);
        wrapper->m_strID = id;
        component->SetID(id);
        m_components.Add(wrapper);
    }
    int IsSystemLogMode() override { return 0; }
};

Xe_WString Name(const char* prefix, int level, int i) {
    std::string s = std::string(prefix) + std::to_string(level) + "_" + std::to_string(i);
    return Xe_WString(s.c_str());
}

// The application, a main form, a div in it and a div in that, each filled alike.
struct Chain {
    Xe_PlatformGlobal global;
    BenchForm main{u"main", 0};
    BenchForm outer{u"outer", 1};
    BenchForm inner{u"inner", 1};
    Chain() {
        for (BenchForm* f : {&main, &outer, &inner}) f->SetPlatformGlobal(&global);
        global.RegisterChildContainer(&main);
        main.RegisterChildContainer(&outer);
        outer.RegisterChildContainer(&inner);
        Xe_Container* levels[] = {&inner, &outer, &main, &global};
        for (int level = 0; level < 4; ++level) {
            for (int i = 0; i < kVariables; ++i)
                levels[level]->AddCtxVar(Name("var", level, i), Xe_Variant(i));
            if (level < 3)
                for (int i = 0; i < kComponents; ++i)
                    static_cast<BenchForm*>(levels[level])->Hold(Name("comp", level, i));
        }
    }
};

// The names asked: the div's variable, the div's component, the application's variable.
const char16_t* const kAsked[] = {u"VAR0_15", u"Comp0_20", u"var3_15"};

struct Peer {
    struct Entry {
        int kind;
        Xe_Variant value;
    };
    Peer() {
        for (int level = 0; level < 4; ++level) {
            for (int i = 0; i < kVariables; ++i)
                levels[level][Fold(Name("var", level, i))] = Entry{16, Xe_Variant(i)};
            if (level < 3)
                for (int i = 0; i < kComponents; ++i)
                    levels[level][Fold(Name("comp", level, i))] = Entry{48, Xe_Variant()};
        }
    }
    static std::u16string Fold(const WCHAR* name) {
        std::u16string s;
        for (; name && *name; ++name) s += (*name >= u'A' && *name <= u'Z') ? *name + 32 : *name;
        return s;
    }
    const Entry* Find(const Xe_WString& name) const {
        const std::u16string key = Fold(name);
        for (const auto& level : levels) {
            auto it = level.find(key);
            if (it != level.end()) return &it->second;
        }
        return nullptr;
    }
    std::unordered_map<std::u16string, Entry> levels[4];
};

void BM_FormNames_Chain(benchmark::State& state) {
    Xe_PlatformGlobalMng& manager = *GetPlatformGlobalMng();
    const int trace = manager.m_nTraceMode;
    manager.m_nTraceMode = (int)state.range(0);
    Chain chain;
    const std::vector<Xe_WString> names(kAsked, kAsked + 3);
    Xe_ExprObjInfo info;
    Xe_Variant value;
    // What each name must resolve to: a faster chain that answers otherwise is no faster.
    const int kinds[3] = {16, 48, 16};
    const LONG codes[3] = {0, (LONG)0x83b03120, 0};
    for (int i = 0; i < 3; ++i) {
        if (chain.inner.GetVarType(names[i], info) != kinds[i] ||
            chain.inner.GetCtxVar(names[i], nullptr, &value) != codes[i]) {
            state.SkipWithError("a name resolved to something else");
            manager.m_nTraceMode = trace;
            return;
        }
    }
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            const Xe_WString& name = names[i % 3];
            benchmark::DoNotOptimize(chain.inner.GetVarType(name, info));
            benchmark::DoNotOptimize(chain.inner.GetCtxVar(name, nullptr, &value));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    manager.m_nTraceMode = trace;
}

void BM_FormNames_Peer(benchmark::State& state) {
    Peer peer;
    const std::vector<Xe_WString> names(kAsked, kAsked + 3);
    Xe_Variant value;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            const Xe_WString& name = names[i % 3];
            const Peer::Entry* kind = peer.Find(name);
            benchmark::DoNotOptimize(kind);
            const Peer::Entry* found = peer.Find(name);
            if (found && found->kind == 16) value = found->value;
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

} // namespace

BENCHMARK(BM_FormNames_Chain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormNames_Peer)->Unit(benchmark::kMillisecond);
