// Views of a dataset on 1M rows (an int key, a string key, two decimals) against
// SQLite in memory doing the same work: a two-key sort (ORDER BY), a filter keeping
// 10 % of the rows (WHERE) and a group-by with sums (GROUP BY over rows already in
// key order, as grouping expects; SQLite gets a covering index in that order). Each
// case reports the peak memory of one run, with the rows both sides hold resident.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xeport/crtlocale.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "bench_peak.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kStringKeys = 1000;

struct Row {
    int ik;
    int sk;
    double d1, d2;
};

// The same rows every run: the C run-time's generator.
std::vector<Row> MakeRows() {
    std::vector<Row> rows((size_t)kRows);
    unsigned state = 12345;
    auto next = [&]() {
        state = state * 214013u + 2531011u;
        return (int)((state >> 16) & 0x7FFF);
    };
    for (Row& r : rows) {
        r.ik = next() * 32768 + next();
        r.sk = next() % kStringKeys;
        r.d1 = next() / 100.0;
        r.d2 = next() / 10.0;
    }
    return rows;
}

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = MakeRows();
    return rows;
}

std::vector<Row> RowsByStringKey() {
    std::vector<Row> rows = Rows();
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.sk < b.sk; });
    return rows;
}

Xe_WString KeyText(int k) {
    Xe_WString s;
    s.Format(u"s%04d", k);
    return s;
}

void Fill(Xe_Dataset& d, const std::vector<Row>& rows) {
    d.AddColumn(u"ik", XE_COL_INT, 4, 1);
    d.AddColumn(u"sk", XE_COL_STRING, 10, 1);
    d.AddColumn(u"d1", XE_COL_DECIMAL, 8, 1 | XE_SUMM_SUM);
    d.AddColumn(u"d2", XE_COL_DECIMAL, 8, 1 | XE_SUMM_SUM);
    const int ik = d.GetColIndex(u"ik"), sk = d.GetColIndex(u"sk"), d1 = d.GetColIndex(u"d1"),
              d2 = d.GetColIndex(u"d2");
    std::vector<Xe_Variant> keys;
    for (int k = 0; k < kStringKeys; ++k) keys.emplace_back(KeyText(k));
    Xe_Variant v;
    for (const Row& r : rows) {
        const int at = d.AppendRow(0);
        v.Set((LONG)r.ik);
        d.UpdateColumn(at, ik, &v);
        d.UpdateColumn(at, sk, &keys[(size_t)r.sk]);
        v.Set(r.d1);
        d.UpdateColumn(at, d1, &v);
        v.Set(r.d2);
        d.UpdateColumn(at, d2, &v);
    }
}

// Stored rows laid out as variants (a row read by address is, until it is resized).
int LaidOutRows(Xe_Dataset& d) {
    int n = 0;
    for (int i = 0; i < d.GetRowCountNF(); ++i)
        if (const Xe_Record* r = d.GetStoredRecord(i)) n += r->IsLaidOutAsVariants() ? 1 : 0;
    return n;
}

const Xe_Dataset& Shuffled() {
    static Xe_Dataset* d = [] {
        auto* p = new Xe_Dataset();
        Fill(*p, Rows());
        return p;
    }();
    return *d;
}

struct Db {
    sqlite3* db = nullptr;
    explicit Db(const std::vector<Row>& rows, bool coveringIndex) {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE t(ik INTEGER, sk TEXT, d1 REAL, d2 REAL)", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?)", -1, &st, nullptr);
        char key[16];
        for (const Row& r : rows) {
            std::snprintf(key, sizeof key, "s%04d", r.sk);
            sqlite3_bind_int(st, 1, r.ik);
            sqlite3_bind_text(st, 2, key, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, r.d1);
            sqlite3_bind_double(st, 4, r.d2);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (coveringIndex) sqlite3_exec(db, "CREATE INDEX g ON t(sk, d1, d2)", nullptr, nullptr, nullptr);
    }
    ~Db() { sqlite3_close(db); }
    // Steps a query to its end; the sum of the first column's integers.
    long long Run(const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        long long n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) n += sqlite3_column_int(st, 0) + 1;
        sqlite3_finalize(st);
        return n;
    }
};

// ---------------------------------------------------------------- sort

void SortTwoKeys(benchmark::State& state) {
    const Xe_Dataset& master = Shuffled();
    for (auto _ : state) {
        state.PauseTiming();
        Xe_Dataset d;
        d.Assign(&master);
        state.ResumeTiming();
        benchmark::DoNotOptimize(d.Sort(u"sk,ik", 1, 0, 0));
        state.PauseTiming();
        d.ClearAll();
        state.ResumeTiming();
    }
    Xe_Dataset d;
    d.Assign(&master);
    BenchSetPeak(state, [&] { benchmark::DoNotOptimize(d.Sort(u"sk,ik", 1, 0, 0)); });
    state.counters["laid_out_rows"] = LaidOutRows(d);
}

void BM_DatasetSortTwoKeys(benchmark::State& state) { SortTwoKeys(state); }
BENCHMARK(BM_DatasetSortTwoKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteOrderBy(benchmark::State& state) {
    Db db(Rows(), false);
    for (auto _ : state) benchmark::DoNotOptimize(db.Run("SELECT ik FROM t ORDER BY sk, ik"));
    BenchSetPeak(state, [&] { benchmark::DoNotOptimize(db.Run("SELECT ik FROM t ORDER BY sk, ik")); });
}
BENCHMARK(BM_SqliteOrderBy)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same sort with the run-time locale German: texts collate through ICU.
void BM_DatasetSortTwoKeysGerman(benchmark::State& state) {
    xeport::CrtSetLocale(1031, 1252, nullptr);
    SortTwoKeys(state);
    xeport::CrtSetLocaleC();
}
BENCHMARK(BM_DatasetSortTwoKeysGerman)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------- filter

// The filter pass as the script engine runs it: every row from the last to the
// first, hiding those whose condition is false. The engine reads each cell by
// copy (GetColumn into a variant); the lent case reads it by address, which lays
// every row it reads out as variants.
void FilterTenth(benchmark::State& state, bool lent) {
    Xe_Dataset d;
    d.Assign(&Shuffled());
    const int ik = d.GetColIndex(u"ik");
    Xe_Variant cell;
    auto pass = [&] {
        d.UnFilter();
        d.ResetRecIndex();
        d.SetFilterStat(1);
        for (int p = d.GetRowCount() - 1; p >= 0; --p) {
            LONG n;
            if (lent) {
                n = d.GetColumnNN(p, ik).ToInteger();
            } else {
                d.GetColumn(p, ik, cell);
                n = cell.ToInteger();
            }
            if (n % 10 != 0) d.Filter(p);
        }
        benchmark::DoNotOptimize(d.GetRowCount());
    };
    for (auto _ : state) pass();
    BenchSetPeak(state, pass);
    state.counters["shown"] = d.GetRowCount();
    d.UnFilter();
    state.counters["laid_out_rows"] = LaidOutRows(d);
}

void BM_DatasetFilterTenth(benchmark::State& state) { FilterTenth(state, false); }
BENCHMARK(BM_DatasetFilterTenth)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DatasetFilterTenthLent(benchmark::State& state) { FilterTenth(state, true); }
BENCHMARK(BM_DatasetFilterTenthLent)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SqliteWhere(benchmark::State& state) {
    Db db(Rows(), false);
    for (auto _ : state) benchmark::DoNotOptimize(db.Run("SELECT rowid FROM t WHERE ik % 10 = 0"));
    BenchSetPeak(state, [&] { benchmark::DoNotOptimize(db.Run("SELECT rowid FROM t WHERE ik % 10 = 0")); });
}
BENCHMARK(BM_SqliteWhere)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------- group-by

void BM_DatasetGroupSums(benchmark::State& state) {
    Xe_Dataset d;
    Fill(d, RowsByStringKey());
    d.SetGroupStr(Xe_WString(u"sk"));
    const int d1 = d.GetColIndex(u"d1"), d2 = d.GetColIndex(u"d2");
    double total = 0;
    for (auto _ : state) {
        d.RecalcGroup();
        Xe_Variant v;
        total = 0;
        for (int p = 0; p < d.GetRowCount(); ++p) {
            if (d.GetRowLevel(p) == 0) continue;
            d.GetColumn(p, d1, v);
            total += v.ToDouble();
            d.GetColumn(p, d2, v);
            total += v.ToDouble();
        }
        benchmark::DoNotOptimize(total);
    }
    BenchSetPeak(state, [&] { d.RecalcGroup(); });
    state.counters["total"] = total;
}
BENCHMARK(BM_DatasetGroupSums)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SqliteGroupBy(benchmark::State& state) {
    Db db(RowsByStringKey(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.Run("SELECT sum(d1) + sum(d2), sk FROM t GROUP BY sk"));
    BenchSetPeak(state, [&] {
        benchmark::DoNotOptimize(db.Run("SELECT sum(d1) + sum(d2), sk FROM t GROUP BY sk"));
    });
}
BENCHMARK(BM_SqliteGroupBy)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
