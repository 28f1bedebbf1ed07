// The regular-expression object against the same PCRE2 calls made directly, on one
// 1 MB text (UTF-16) of Hangul words, ASCII words, numbers and mail addresses:
//   Test     a pattern found only at the end, so both scan the whole text;
//   Exec     global Exec until null (a result object per match, the offset carried
//            in UTF-8 bytes) against a pcre2_match loop reading the ovector, for a
//            dense pattern (every Hangul word) and a sparse one with groups;
//   Replace  every Hangul word through a template with a group, against a
//            pcre2_match loop appending the same pieces and against
//            pcre2_substitute with PCRE2_SUBSTITUTE_GLOBAL.
// Both sides compile in UTF mode without JIT and match the text (valid UTF-16)
// without PCRE2's per-call check: the object finds the text valid once per call
// (once per text for Exec), the direct side is told so. (With PCRE2_MATCH_INVALID_UTF
// every call scans the text on from its start offset, about a millisecond per match
// here on both sides, which is why the object keeps that code for texts holding a
// lone surrogate.)
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "XePlatformLib/Xe_RegExp.h"
#include "bench_lcg.h"

namespace {

const Xe_WString& Text() {
    static const Xe_WString text = [] {
        std::u16string s;
        const size_t units = 512 * 1024; // 1 MB of UTF-16
        s.reserve(units + 64);
        BenchLcg rng(2024);
        while (s.size() < units) {
            const unsigned kind = rng.Next() % 10;
            if (kind < 5) {
                for (unsigned n = 2 + rng.Next() % 3; n; --n)
                    s += (char16_t)(0xAC00 + rng.Next() % 11172);
            } else if (kind < 8) {
                for (unsigned n = 3 + rng.Next() % 6; n; --n)
                    s += (char16_t)('a' + rng.Next() % 26);
            } else if (kind < 9) {
                for (unsigned n = 1 + rng.Next() % 5; n; --n)
                    s += (char16_t)('0' + rng.Next() % 10);
            } else if (rng.Next() % 8 == 0) {
                s += u"kim";
                s += (char16_t)('0' + rng.Next() % 10);
                s += u"@mail.example";
            } else {
                s += u".";
            }
            s += rng.Next() % 12 ? u' ' : u'\n';
        }
        s += u"끝 2024-1231";
        return Xe_WString(s.c_str(), (int)s.size());
    }();
    return text;
}

const char16_t kTestPattern[] = u"끝 (\\d{4})-(\\d{4})";
const char16_t kDense[] = u"[가-힣]+";
const char16_t kSparse[] = u"(\\w+)@(\\w+)\\.example";
const char16_t kReplacePattern[] = u"([가-힣]+)";
const char16_t kTemplate[] = u"<$1>";

struct Direct {
    pcre2_code* code;
    pcre2_match_data* md;
    explicit Direct(const char16_t* pattern) {
        int error;
        PCRE2_SIZE offset;
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                             PCRE2_UTF, &error, &offset, nullptr);
        md = pcre2_match_data_create_from_pattern(code, nullptr);
    }
    ~Direct() {
        pcre2_match_data_free(md);
        pcre2_code_free(code);
    }
    int Match(const Xe_WString& s, PCRE2_SIZE start) const {
        return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>((const WCHAR*)s),
                           (PCRE2_SIZE)s.GetLength(), start, PCRE2_NO_UTF_CHECK, md, nullptr);
    }
};

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed((int64_t)state.iterations() * Text().GetLength() * 2);
}

// ---------------------------------------------------------------- Test

void BM_Test_RegExpObject(benchmark::State& state) {
    const Xe_WString& text = Text();
    auto* re = new Xe_RegExp_Object(Xe_WString(kTestPattern), Xe_WString());
    for (auto _ : state) benchmark::DoNotOptimize(re->Test(text, text.GetLength()));
    re->Release();
    SetBytes(state);
}
BENCHMARK(BM_Test_RegExpObject)->Unit(benchmark::kMillisecond);

void BM_Test_Pcre2(benchmark::State& state) {
    const Xe_WString& text = Text();
    Direct d(kTestPattern);
    for (auto _ : state) benchmark::DoNotOptimize(d.Match(text, 0) > 0);
    SetBytes(state);
}
BENCHMARK(BM_Test_Pcre2)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- global Exec

void ExecAll(benchmark::State& state, const char16_t* pattern) {
    const Xe_WString& text = Text();
    int64_t matches = 0;
    for (auto _ : state) {
        auto* re = new Xe_RegExp_Object(Xe_WString(pattern), Xe_WString(u"g"));
        while (Xe_RegExp_Result* r = re->Exec(text)) {
            ++matches;
            benchmark::DoNotOptimize(r->GetIndex());
            r->Release();
        }
        re->Release();
    }
    state.counters["matches"] = benchmark::Counter((double)matches / (double)state.iterations());
    SetBytes(state);
}

void MatchAll(benchmark::State& state, const char16_t* pattern) {
    const Xe_WString& text = Text();
    const int n = text.GetLength();
    const WCHAR* s = text;
    int64_t matches = 0;
    for (auto _ : state) {
        Direct d(pattern);
        PCRE2_SIZE start = 0;
        while (start <= (PCRE2_SIZE)n && d.Match(text, start) > 0) {
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(d.md);
            ++matches;
            benchmark::DoNotOptimize(s + ov[0]);
            start = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
        }
    }
    state.counters["matches"] = benchmark::Counter((double)matches / (double)state.iterations());
    SetBytes(state);
}

void BM_ExecDense_RegExpObject(benchmark::State& state) {
    ExecAll(state, kDense);
}
BENCHMARK(BM_ExecDense_RegExpObject)->Unit(benchmark::kMillisecond);
void BM_ExecDense_Pcre2(benchmark::State& state) {
    MatchAll(state, kDense);
}
BENCHMARK(BM_ExecDense_Pcre2)->Unit(benchmark::kMillisecond);
void BM_ExecSparse_RegExpObject(benchmark::State& state) {
    ExecAll(state, kSparse);
}
BENCHMARK(BM_ExecSparse_RegExpObject)->Unit(benchmark::kMillisecond);
void BM_ExecSparse_Pcre2(benchmark::State& state) {
    MatchAll(state, kSparse);
}
BENCHMARK(BM_ExecSparse_Pcre2)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- Replace

void BM_Replace_RegExpObject(benchmark::State& state) {
    const Xe_WString& text = Text();
    auto* re = new Xe_RegExp_Object(Xe_WString(kReplacePattern), Xe_WString());
    Xe_WString out;
    for (auto _ : state) {
        re->Replace(text, text.GetLength(), kTemplate, -1, 0, out);
        benchmark::DoNotOptimize((const WCHAR*)out);
    }
    re->Release();
    SetBytes(state);
}
BENCHMARK(BM_Replace_RegExpObject)->Unit(benchmark::kMillisecond);

// The same pieces appended by hand: text before the match, "<", group 1, ">".
void BM_Replace_Pcre2MatchLoop(benchmark::State& state) {
    const Xe_WString& text = Text();
    const int n = text.GetLength();
    const WCHAR* s = text;
    Direct d(kReplacePattern);
    for (auto _ : state) {
        std::u16string out;
        out.reserve((size_t)n);
        PCRE2_SIZE start = 0, previous = 0;
        while (start <= (PCRE2_SIZE)n && d.Match(text, start) > 0) {
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(d.md);
            out.append(s + previous, ov[0] - previous);
            out += u'<';
            out.append(s + ov[2], ov[3] - ov[2]);
            out += u'>';
            previous = ov[1];
            start = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
        }
        out.append(s + previous, (size_t)n - previous);
        Xe_WString result(out.data(), (int)out.size());
        benchmark::DoNotOptimize((const WCHAR*)result);
    }
    SetBytes(state);
}
BENCHMARK(BM_Replace_Pcre2MatchLoop)->Unit(benchmark::kMillisecond);

void BM_Replace_Pcre2Substitute(benchmark::State& state) {
    const Xe_WString& text = Text();
    Direct d(kReplacePattern);
    std::vector<PCRE2_UCHAR> out((size_t)text.GetLength() * 2 + 64);
    for (auto _ : state) {
        PCRE2_SIZE length = out.size();
        pcre2_substitute(
            d.code, reinterpret_cast<PCRE2_SPTR>((const WCHAR*)text), (PCRE2_SIZE)text.GetLength(),
            0, PCRE2_SUBSTITUTE_GLOBAL | PCRE2_NO_UTF_CHECK, d.md, nullptr,
            reinterpret_cast<PCRE2_SPTR>(kTemplate), PCRE2_ZERO_TERMINATED, out.data(), &length);
        benchmark::DoNotOptimize(length);
    }
    SetBytes(state);
}
BENCHMARK(BM_Replace_Pcre2Substitute)->Unit(benchmark::kMillisecond);

} // namespace
