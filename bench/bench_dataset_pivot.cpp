// A pivot of 100 x 20 keys and a group dataset over the same two keys on 1M bound
// rows (an int key, a string key, two decimals), against SQLite in memory
// grouping the same table by the two keys. The pivot keeps, per cell, the last
// row with its keys, so its peer query asks for the last rowid of each group; the
// group dataset sums both decimals, and so does its peer.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "XeClassLib/Xe_Dataset.h"

namespace {

// Times a pivot recalculation and a grouped recalculation against SQLite queries over rows
// generated by the same function. RowAt() computes a row from its index alone, so Data() and
// Database() can each load their table without sharing a copy. Both tables are built on first use,
// before the timing loops, and stay alive for the whole process. Each benchmark checks the number
// of groups it gets and reports an error when the shape is wrong.
constexpr int kRows = 1000000;
constexpr int kRowKeys = 100;
constexpr int kColKeys = 20;

struct Source {
    int g;
    int k;
    double a, b;
};

// The same pseudo-random rows for both sides.
Source RowAt(int i) {
    // Unsigned arithmetic wraps modulo 2^32, so the mixing is well defined and repeatable. It
    // scatters the keys so that neighbouring rows seldom share a group.
    uint32_t s = (uint32_t)i * 2654435761u + 12345u;
    s ^= s >> 13;
    s *= 2246822519u;
    s ^= s >> 16;
    // The two keys come from different digits of s: a final s of 12345 gives g = 45, k = 123 % 20
    // = 3 and b = 690 * 0.5 = 345. Both decimals are multiples of a quarter or a half, exact in
    // binary, so their sums do not depend on the order of addition.
    return {(int)(s % kRowKeys), (int)((s / kRowKeys) % kColKeys), (double)(i % 1000) * 0.25,
            (double)(s % 777) * 0.5};
}

const char* ColKey(int k) {
    // The names live in static storage, filled once from "k00" to "k19". Callers may keep the
    // returned pointer, and k must be below kColKeys.
    static char names[kColKeys][16];
    static bool ready = [] {
        for (int i = 0; i < kColKeys; ++i) std::snprintf(names[i], sizeof names[i], "k%02d", i);
        return true;
    }();
    (void)ready;
    return names[k];
}

Xe_Dataset& Data() {
    static Xe_Dataset* d = [] {
        auto* data = new Xe_Dataset(0u, 0);
        data->AddColumn(u"g", XE_COL_INT, 4, 1);
        data->AddColumn(u"k", XE_COL_STRING, 8, 1);
        data->AddColumn(u"a", XE_COL_DECIMAL, 8, 1);
        data->AddColumn(u"b", XE_COL_DECIMAL, 8, 1);
        Xe_WString keys[kColKeys];
        // The key texts are converted once here rather than for each of the million rows.
        for (int i = 0; i < kColKeys; ++i) keys[i].Set(ColKey(i), -1, 0);
        Xe_Variant v;
        for (int i = 0; i < kRows; ++i) {
            const Source s = RowAt(i);
            const int r = data->AppendRow(0);
            v.Set((LONG)s.g);
            data->UpdateColumn(r, 0, &v);
            v.Set(keys[s.k]);
            data->UpdateColumn(r, 1, &v);
            v.Set(s.a);
            data->UpdateColumn(r, 2, &v);
            v.Set(s.b);
            data->UpdateColumn(r, 3, &v);
        }
        return data;
    }();
    return *d;
}

sqlite3* Database() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        sqlite3_exec(d, "CREATE TABLE t(g INTEGER, k TEXT, a REAL, b REAL)", nullptr, nullptr, nullptr);
        // One transaction around all the inserts avoids a commit per row.
        sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(d, "INSERT INTO t VALUES(?,?,?,?)", -1, &ins, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const Source s = RowAt(i);
            sqlite3_bind_int(ins, 1, s.g);
            // SQLITE_STATIC tells SQLite not to copy the text, which holds only because ColKey()
            // returns a pointer that stays valid.
            sqlite3_bind_text(ins, 2, ColKey(s.k), -1, SQLITE_STATIC);
            sqlite3_bind_double(ins, 3, s.a);
            sqlite3_bind_double(ins, 4, s.b);
            sqlite3_step(ins);
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

void BM_PivotRecalc(benchmark::State& state) {
    Xe_Dataset& data = Data();
    for (auto _ : state) {
        // Each iteration starts with a new pivot, so no earlier result can be reused; its setup is
        // part of the measured time.
        Xe_Dataset pivot;
        pivot.SetLogicalType(XE_DSTYPE_PIVOT);
        pivot.SetBindDataSet(&data);
        pivot.SetGroupStr(u"g");
        pivot.SetPivotKeyStr(u"k");
        benchmark::DoNotOptimize(pivot.RecalcPivot());
        // A million rows over 2000 key pairs leave about 500 per pair, so the full 100 x 20 table
        // is expected.
        if (pivot.GetPivotTableRowCount() != kRowKeys || pivot.GetPivotTableColCount() != kColKeys)
            state.SkipWithError("wrong pivot shape");
        benchmark::DoNotOptimize(pivot.GetCountNN(2, 1));
        // The source outlives the pivot and serves the next iteration, so the pivot lets go of it
        // before being destroyed.
        pivot.SetBindDataSet(nullptr);
    }
}
BENCHMARK(BM_PivotRecalc)->Unit(benchmark::kMillisecond);

void BM_GroupDataset(benchmark::State& state) {
    Xe_Dataset& data = Data();
    for (auto _ : state) {
        Xe_Dataset group(0u, 0);
        group.SetLogicalType(XE_DSTYPE_GROUP);
        group.SetBindDataSet(&data);
        group.AddColumn(u"g", XE_COL_INT, 4, 1, u"g", 0);
        group.AddColumn(u"k", XE_COL_STRING, 8, 1, u"k", 0);
        group.AddColumn(u"a", XE_COL_DECIMAL, 8, 1, u"a", XE_SUMM_SUM);
        group.AddColumn(u"b", XE_COL_DECIMAL, 8, 1, u"b", XE_SUMM_SUM);
        // With both keys, the check below expects 100 * 20 group rows plus 100 subtotals, 2100 in
        // all.
        group.SetGroupStr(u"g,k");
        benchmark::DoNotOptimize(group.RecalcGroupLoc());
        // 2000 group rows and a stored subtotal row per g.
        if (group.GetRowCountNF() != kRowKeys * kColKeys + kRowKeys)
            state.SkipWithError("wrong group count");
        group.SetBindDataSet(nullptr);
    }
}
BENCHMARK(BM_GroupDataset)->Unit(benchmark::kMillisecond);

void RunQuery(benchmark::State& state, const char* sql, int expected) {
    sqlite3* db = Database();
    sqlite3_stmt* q = nullptr;
    // Prepared once and reset after each pass, so parsing and planning stay outside the timing.
    sqlite3_prepare_v2(db, sql, -1, &q, nullptr);
    for (auto _ : state) {
        int n = 0;
        while (sqlite3_step(q) == SQLITE_ROW) {
            // The index counts from zero: this is max(rowid) in the pivot query and sum(a) in the
            // sums query.
            benchmark::DoNotOptimize(sqlite3_column_int64(q, 2));
            ++n;
        }
        sqlite3_reset(q);
        if (n != expected) state.SkipWithError("wrong group count");
    }
    sqlite3_finalize(q);
}

void BM_SqlitePivotGroupBy(benchmark::State& state) {
    // SQLite returns no subtotal rows, so 2000 are expected here against 2100 in the group
    // dataset.
    RunQuery(state, "SELECT g, k, max(rowid) FROM t GROUP BY g, k", kRowKeys * kColKeys);
}
BENCHMARK(BM_SqlitePivotGroupBy)->Unit(benchmark::kMillisecond);

void BM_SqliteGroupBySums(benchmark::State& state) {
    RunQuery(state, "SELECT g, k, sum(a), sum(b) FROM t GROUP BY g, k", kRowKeys * kColKeys);
}
BENCHMARK(BM_SqliteGroupBySums)->Unit(benchmark::kMillisecond);

} // namespace
