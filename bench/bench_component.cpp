// Script access to a component by name: one million GetProperty, SetProperty and
// CallMethod calls over the base component's 46-row property table and its stock
// methods, with names in mixed case. The peer is what a plain C++ host would write:
// a hash map from case-folded names to the same member pointers, folding each
// name per call, then making the same call.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "XePlatformLib/Xe_Component.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

constexpr int kCalls = 1000000;

class BenchComponent : public Xe_Component {};

// The 24 spellings are used in turn: 1,000,000 is 24 * 41,666 + 16, so the first 16 names get one
// call more than the rest.
const char16_t* const kGetNames[] = {
    u"left",     u"TOP",       u"Width",    u"height",   u"TEXT",        u"value",
    u"Visible",  u"enable",    u"bkcolor",  u"COLOR",    u"Border",      u"userdata",
    u"TabStop",  u"taborder",  u"FontName", u"fontsize", u"ID",          u"Style",
    u"DomainID", u"layoutrtl", u"RIGHT",    u"bottom",   u"BorderColor", u"Redraw"};
const char16_t* const kSetNames[] = {u"left",    u"WIDTH",    u"Text", u"userdata",
                                     u"TabStop", u"domainid", u"Top",  u"HEIGHT"};
const char16_t* const kMethodNames[] = {u"gettype", u"IsComposite", u"GETTYPE", u"iscomposite"};

// N comes from the array itself, so a longer name list needs no count changed. The strings are
// made here, before the timed loop starts.
template <size_t N> std::vector<Xe_WString> Names(const char16_t* const (&names)[N]) {
    return std::vector<Xe_WString>(names, names + N);
}

// The peer: folded name -> member, built from the component's own table.
struct PeerMap {
    PeerMap() {
        // This component serves just to reach the table. The maps keep pointers to members, which
        // belong to the class and not to one object, so they stay valid after it is gone and work
        // on the benchmark's own component.
        BenchComponent c;
        const _EXPR_OBJPROP_INFO* rows = c.GetObjPropertyMap();
        for (int i = 0; i < c.GetObjPropMapCount(); ++i) {
            // Should two rows fold to the same key, the later row replaces the earlier one.
            getters[Fold(rows[i].name)] = rows[i].getter;
            setters[Fold(rows[i].name)] = rows[i].setter;
        }
        const _EXPR_OBJMETHOD_INFO* methods = Xe_Component::GetStockObjMethodMap();
        // The store needs this-> because the local table pointer hides the map of the same name.
        for (int i = 0; i < Xe_Component::GetStockObjMethodMapCount(); ++i)
            this->methods[Fold(methods[i].name)] = methods[i].method;
    }
    // Lower-cases A to Z by adding 32 and leaves other characters alone: TabStop becomes tabstop.
    // It reads up to the closing zero, so name must not be null. Table names and looked-up names
    // both go through it, or the keys would not meet.
    static std::u16string Fold(const char16_t* name) {
        std::u16string s;
        for (; *name; ++name) s += (*name >= u'A' && *name <= u'Z') ? *name + 32 : *name;
        return s;
    }
    std::unordered_map<std::u16string, Xe_Object::Xe_PropGetter> getters;
    std::unordered_map<std::u16string, Xe_Object::Xe_PropSetter> setters;
    std::unordered_map<std::u16string, Xe_Object::Xe_MethodFunc> methods;
};

// kCalls calls of call(name) over the names in turn.
template <class Call>
void RunCalls(benchmark::State& state, const std::vector<Xe_WString>& names, Call call) {
    // The list must not be empty, since its size is the divisor. Indexing is the same for
    // component and peer, so it does not favour either.
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) call(names[i % names.size()]);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_GetProperty_Component(benchmark::State& state) {
    BenchComponent c;
    Xe_Variant v;
    RunCalls(state, Names(kGetNames), [&](const Xe_WString& name) {
        c.GetProperty(name, nullptr, v);
        benchmark::DoNotOptimize(v);
    });
}

void BM_GetProperty_Peer(benchmark::State& state) {
    BenchComponent c;
    PeerMap peer;
    Xe_Variant v;
    RunCalls(state, Names(kGetNames), [&](const Xe_WString& name) {
        // Folding builds a new string for each call and belongs to the peer's measured cost. A
        // name missing from the map would skip the getter and leave v as it was.
        auto it = peer.getters.find(PeerMap::Fold(name));
        if (it != peer.getters.end()) (c.*(it->second))(nullptr, v);
        benchmark::DoNotOptimize(v);
    });
}

void BM_SetProperty_Component(benchmark::State& state) {
    BenchComponent c;
    // One text value goes to all eight properties, so a position such as left is given a string on
    // both sides.
    const Xe_Variant value(u"12");
    RunCalls(state, Names(kSetNames), [&](const Xe_WString& name) {
        benchmark::DoNotOptimize(c.SetProperty(name, nullptr, value));
    });
}

void BM_SetProperty_Peer(benchmark::State& state) {
    BenchComponent c;
    PeerMap peer;
    const Xe_Variant value(u"12");
    RunCalls(state, Names(kSetNames), [&](const Xe_WString& name) {
        auto it = peer.setters.find(PeerMap::Fold(name));
        if (it != peer.setters.end()) benchmark::DoNotOptimize((c.*(it->second))(nullptr, value));
    });
}

void BM_CallMethod_Component(benchmark::State& state) {
    BenchComponent c;
    // Done before timing, and the same way in the peer benchmark, so both start from a component
    // in the same state.
    c.InitObject(nullptr, u"Button");
    Xe_Variant v;
    RunCalls(state, Names(kMethodNames), [&](const Xe_WString& name) {
        c.CallMethod(name, nullptr, v);
        benchmark::DoNotOptimize(v);
    });
}

void BM_CallMethod_Peer(benchmark::State& state) {
    BenchComponent c;
    c.InitObject(nullptr, u"Button");
    PeerMap peer;
    Xe_Variant v;
    RunCalls(state, Names(kMethodNames), [&](const Xe_WString& name) {
        auto it = peer.methods.find(PeerMap::Fold(name));
        if (it != peer.methods.end()) (c.*(it->second))(nullptr, v);
        benchmark::DoNotOptimize(v);
    });
}

BENCHMARK(BM_GetProperty_Component)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetProperty_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetProperty_Component)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetProperty_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallMethod_Component)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallMethod_Peer)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main for the program; a second definition linked in with it would clash.
BENCHMARK_MAIN();
