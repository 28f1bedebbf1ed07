// The number mask engine against ICU's number formatter, on the same 100,000
// amounts (up to nine integer digits and two decimals, one in eight negative), in
// the German format (owner settings "maskeditnumber" and 1031: "1.234.567,89"):
//   SetValue    an engine shows each amount (value text to display text), against
//               unum_formatDouble of the same values with a de_DE formatter;
//   Typed       each amount typed key by key as the masked window does it, a clone
//               of the engine per key put in its place, against unum_formatDouble of
//               the amounts (the named peer) and of every prefix typed (what an
//               entry formatting its number again on every key would call).
// Each side produces its display texts into reused memory; ICU's formatter is
// opened once, the engine's owner reads its settings once.
#include <unicode/unum.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "components/mask/Xe_MENumLogic.h"
#include "bench_lcg.h"

namespace {

constexpr int kAmounts = 100000;

struct Amount {
    std::u16string plain; // "-1234567.89"
    std::u16string keys;  // what a user types: "1234567,89-"
    double value;
    std::vector<double> prefixes; // the value after each key
};

const std::vector<Amount>& Amounts() {
    static const std::vector<Amount> amounts = [] {
        std::vector<Amount> out;
        out.reserve(kAmounts);
        BenchLcg rng(2025);
        for (int i = 0; i < kAmounts; ++i) {
            Amount a;
            const int digits = 1 + (int)(rng.Next() % 9);
            std::string whole;
            whole += (char)('1' + rng.Next() % 9);
            while ((int)whole.size() < digits) whole += (char)('0' + rng.Next() % 10);
            const unsigned cents = rng.Next() % 100;
            const bool negative = rng.Next() % 8 == 0;
            std::string plain = (negative ? "-" : "") + whole + "." + (char)('0' + cents / 10) +
                                (char)('0' + cents % 10);
            a.plain.assign(plain.begin(), plain.end());
            a.value = std::stod(plain);
            std::string typed;
            for (char c : whole) {
                typed += c;
                a.prefixes.push_back(std::stod(typed));
            }
            typed += '.';
            a.keys.assign(whole.begin(), whole.end());
            a.keys += u',';
            a.prefixes.push_back(std::stod(typed + "0"));
            for (char c : std::string{(char)('0' + cents / 10), (char)('0' + cents % 10)}) {
                typed += c;
                a.keys += (char16_t)c;
                a.prefixes.push_back(std::stod(typed));
            }
            if (negative) {
                a.keys += u'-';
                a.prefixes.push_back(-a.prefixes.back());
            }
            out.push_back(std::move(a));
        }
        return out;
    }();
    return amounts;
}

class GermanOwner : public Xe_MaskNumberEnv {
public:
    int IsOnForm() override { return 1; }
    Xe_WString GetRegistryValue(const WCHAR* name) override {
        if (xe_stricmp2W(name, u"UseLocaleFormat") == 0) return Xe_WString(u"maskeditnumber");
        if (xe_stricmp2W(name, u"LocaleFormat") == 0) return Xe_WString(u"1031");
        return Xe_WString();
    }
    LCID GetFormLcid() override { return 1031; }
};

// The peer's formatter, or null with the benchmark marked as failed.
UNumberFormat* GermanIcu(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* f = unum_open(UNUM_DECIMAL, nullptr, 0, "de_DE", nullptr, &status);
    if (U_FAILURE(status)) {
        state.SkipWithError("no de_DE formatter");
        return nullptr;
    }
    unum_setAttribute(f, UNUM_MIN_FRACTION_DIGITS, 0);
    unum_setAttribute(f, UNUM_MAX_FRACTION_DIGITS, 2);
    return f;
}

void BM_EngineSetValue(benchmark::State& state) {
    const auto& amounts = Amounts();
    GermanOwner owner;
    Xe_MENumLogic engine(&owner);
    std::vector<Xe_WString> values;
    values.reserve(amounts.size());
    for (const Amount& a : amounts) values.emplace_back(a.plain.data(), (int)a.plain.size());
    size_t chars = 0;
    for (auto _ : state) {
        for (const Xe_WString& v : values) {
            engine.SetValue(v);
            chars += (size_t)engine.GetDisplayText().GetLength();
        }
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * (int64_t)amounts.size());
}

void BM_IcuFormatDouble(benchmark::State& state) {
    const auto& amounts = Amounts();
    UNumberFormat* f = GermanIcu(state);
    if (!f) return;
    UChar out[64];
    size_t chars = 0;
    for (auto _ : state) {
        for (const Amount& a : amounts) {
            UErrorCode status = U_ZERO_ERROR;
            chars += (size_t)unum_formatDouble(f, a.value, out, 64, nullptr, &status);
        }
    }
    benchmark::DoNotOptimize(chars);
    unum_close(f);
    state.SetItemsProcessed(state.iterations() * (int64_t)amounts.size());
}

void BM_EngineTyped(benchmark::State& state) {
    const auto& amounts = Amounts();
    GermanOwner owner;
    size_t keys = 0, chars = 0;
    for (auto _ : state) {
        for (const Amount& a : amounts) {
            std::unique_ptr<Xe_MaskEditLogic> engine = std::make_unique<Xe_MENumLogic>(&owner);
            for (char16_t k : a.keys) {
                const int caret = engine->GetDisplayText().GetLength();
                engine->SetUndoText(engine->GetDisplayText());
                engine->SetSel(caret, caret);
                std::unique_ptr<Xe_MaskEditLogic> clone = engine->Clone();
                if (clone->OnChar(k)) engine = std::move(clone);
                ++keys;
            }
            chars += (size_t)engine->GetDisplayText().GetLength();
        }
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * (int64_t)amounts.size());
    state.counters["keys"] = benchmark::Counter((double)keys, benchmark::Counter::kIsRate);
}

void BM_IcuFormatEveryPrefix(benchmark::State& state) {
    const auto& amounts = Amounts();
    UNumberFormat* f = GermanIcu(state);
    if (!f) return;
    UChar out[64];
    size_t keys = 0, chars = 0;
    for (auto _ : state) {
        for (const Amount& a : amounts)
            for (double v : a.prefixes) {
                UErrorCode status = U_ZERO_ERROR;
                chars += (size_t)unum_formatDouble(f, v, out, 64, nullptr, &status);
                ++keys;
            }
    }
    benchmark::DoNotOptimize(chars);
    unum_close(f);
    state.SetItemsProcessed(state.iterations() * (int64_t)amounts.size());
    state.counters["keys"] = benchmark::Counter((double)keys, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_EngineSetValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuFormatDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineTyped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuFormatEveryPrefix)->Unit(benchmark::kMillisecond);
