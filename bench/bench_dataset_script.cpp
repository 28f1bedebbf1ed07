// The script dataset object's conditional sum, pattern search, filter and sort on
// 1M rows against SQLite in memory doing the same work: SUM(CASE WHEN ...), LIKE,
// WHERE and ORDER BY. The object's members are called as a script calls them, by name.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_ExprDataset.h"

namespace {

// Times four operations of the script object and the matching SQL on one generated set of rows.
// Rows() makes the values once; Master() and Sqlite() each load them into their own store on first
// use, before any timing loop starts. The object benchmarks assign the master to a dataset of
// their own and go through Call(), while the SQL ones go through Db::Run(). Sums, row numbers and
// shown counts are published as counters, so a run's answers can be checked beside its times.
constexpr int kRows = 1000000;

struct Row {
    int amount;
    int name;
};

// The same rows every run: the C run-time's generator.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> r((size_t)kRows);
        // The fixed start value makes the sequence repeatable. The first step gives 2644521496,
        // whose bits 16 to 30 are 7584, so the first row's amount is 584.
        unsigned state = 12345;
        auto next = [&]() {
            state = state * 214013u + 2531011u;
            return (int)((state >> 16) & 0x7FFF);
        };
        for (Row& x : r) {
            x.amount = next() % 1000;
            // Two 15-bit draws form a number up to 1073741823, which still fits an int.
            x.name = next() * 32768 + next();
        }
        return r;
    }();
    return rows;
}

// Pads to nine digits, so 42 becomes "Item000000042". Ten-digit numbers are not cut, which makes a
// name 13 or 14 characters long, within the 20 of the column and the 32 of the callers' buffers.
void NameText(int n, char* out, size_t size) { std::snprintf(out, size, "Item%09d", n); }

// The benchmarks read this dataset only through Assign, so filtering or sorting is done on their
// own dataset and not on this one.
const Xe_Dataset& Master() {
    static Xe_Dataset* d = [] {
        auto* p = new Xe_Dataset();
        p->SetId(u"ds");
        p->AddColumn(u"amount", XE_COL_INT, 4, 1);
        p->AddColumn(u"name", XE_COL_STRING, 20, 1);
        const int amount = p->GetColIndex(u"amount"), name = p->GetColIndex(u"name");
        Xe_Variant v;
        char text[32];
        for (const Row& r : Rows()) {
            const int at = p->AppendRow(0);
            v.Set((LONG)r.amount);
            p->UpdateColumn(at, amount, &v);
            NameText(r.name, text, sizeof text);
            v.Set(Xe_WString(text));
            p->UpdateColumn(at, name, &v);
        }
        return p;
    }();
    return *d;
}

// Owns one in-memory database, filled by the constructor with the rows the master dataset holds.
struct Db {
    sqlite3* db = nullptr;
    Db() {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE t(amount INTEGER, name TEXT)", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?)", -1, &st, nullptr);
        char text[32];
        for (const Row& r : Rows()) {
            NameText(r.name, text, sizeof text);
            sqlite3_bind_int(st, 1, r.amount);
            // The text buffer is overwritten for the next row, so SQLITE_TRANSIENT has SQLite take
            // its own copy.
            sqlite3_bind_text(st, 2, text, -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Db() { sqlite3_close(db); }
    // Steps a query to its end; the sum of the first column's integers.
    long long Run(const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        // Each row adds its first column plus one, so rows are counted even when their value is 0.
        // Values 5 and 7 give 14, and an answer without rows gives 0. A caller wanting the bare
        // sum must subtract the number of rows.
        long long n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) n += sqlite3_column_int64(st, 0) + 1;
        sqlite3_finalize(st);
        return n;
    }
};

Db& Sqlite() {
    // Created on first use and kept for the process, so the million inserts are paid once and not
    // by each SQL benchmark.
    static Db* db = new Db();
    return *db;
}

// Builds a fresh argument list and passes the member's name on each call, so both costs are part
// of the measured time, as they would be for a script.
LONG Call(Xe_ExprDataset& object, const WCHAR* member, std::initializer_list<Xe_Variant> values,
          Xe_Variant& result) {
    Xe_VariantList args;
    for (const Xe_Variant& v : values) args.Add(v);
    return object.CallMethod(Xe_WString(member), &args, result);
}

// ---------------------------------------------------------------- conditional sum

void BM_ObjectCaseSum(benchmark::State& state) {
    Xe_Dataset d;
    d.Assign(&Master());
    // The object is given a pointer to d. Being declared after it, the object is destroyed first.
    Xe_ExprDataset object(&d, nullptr);
    Xe_Variant result;
    for (auto _ : state) {
        Call(object, u"CaseSum", {Xe_Variant(Xe_WString(u"amount > 100")), Xe_Variant(Xe_WString(u"amount"))},
             result);
        benchmark::DoNotOptimize(result.ToDouble());
    }
    state.counters["sum"] = result.ToDouble();
}
BENCHMARK(BM_ObjectCaseSum)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteSumCase(benchmark::State& state) {
    Db& db = Sqlite();
    long long n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = db.Run("SELECT SUM(CASE WHEN amount > 100 THEN amount END) FROM t"));
    // The query answers with a single row, for which Run() added one; taking it off makes this
    // counter comparable with the object's sum.
    state.counters["sum"] = (double)(n - 1);
}
BENCHMARK(BM_SqliteSumCase)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------- pattern search

// A pattern no row holds, so both sides read every row.
void BM_ObjectFindRowAs(benchmark::State& state) {
    Xe_Dataset d;
    d.Assign(&Master());
    Xe_ExprDataset object(&d, nullptr);
    Xe_Variant result;
    for (auto _ : state) {
        Call(object, u"FindRowAs", {Xe_Variant(Xe_WString(u"name")), Xe_Variant(Xe_WString(u"%xyz"))},
             result);
        benchmark::DoNotOptimize(result.ToInteger());
    }
    // The object's answer for a pattern without a match, taken from the last call.
    state.counters["row"] = result.ToInteger();
}
BENCHMARK(BM_ObjectFindRowAs)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SqliteLike(benchmark::State& state) {
    // LIMIT 1 would end the scan at the first hit, but names are "Item" and digits, so the whole
    // table is read and Run() returns 0.
    Db& db = Sqlite();
    for (auto _ : state)
        benchmark::DoNotOptimize(db.Run("SELECT rowid FROM t WHERE name LIKE '%xyz%' LIMIT 1"));
}
BENCHMARK(BM_SqliteLike)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------- filter

// The object's Filter keeping a tenth of the rows: a column against a constant,
// and the same tenth through arithmetic, which the expression engine evaluates.
void FilterTenth(benchmark::State& state, const WCHAR* condition) {
    Xe_Dataset d;
    d.Assign(&Master());
    Xe_ExprDataset object(&d, nullptr);
    Xe_Variant result;
    for (auto _ : state) {
        // The condition is applied again to the same dataset in each iteration, so from the second
        // one on a filter is already in place.
        Call(object, u"Filter", {Xe_Variant(Xe_WString(condition))}, result);
        benchmark::DoNotOptimize(d.GetRowCount());
    }
    state.counters["shown"] = d.GetRowCount();
    // Detaches the dataset from the object before either is destroyed.
    object.SetDataset(nullptr);
}

void BM_ObjectFilterColumnTenth(benchmark::State& state) { FilterTenth(state, u"amount < 100"); }
BENCHMARK(BM_ObjectFilterColumnTenth)->Unit(benchmark::kMillisecond)->Iterations(5);

// Amounts run from 0 to 999, and 100 of those values divide by ten, just as 100 lie below 100.
// Both conditions thus keep about a tenth of the rows and differ in how they are evaluated.
void BM_ObjectFilterArithmeticTenth(benchmark::State& state) { FilterTenth(state, u"amount % 10 == 0"); }
BENCHMARK(BM_ObjectFilterArithmeticTenth)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SqliteWhereTenth(benchmark::State& state) {
    Db& db = Sqlite();
    for (auto _ : state) benchmark::DoNotOptimize(db.Run("SELECT rowid FROM t WHERE amount < 100"));
}
BENCHMARK(BM_SqliteWhereTenth)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------- sort

void BM_ObjectSort(benchmark::State& state) {
    for (auto _ : state) {
        // The dataset is assigned anew off the clock, so each sort starts from the master's row
        // order and never from rows already sorted.
        state.PauseTiming();
        Xe_Dataset d;
        d.Assign(&Master());
        Xe_ExprDataset object(&d, nullptr);
        Xe_Variant result;
        state.ResumeTiming();
        Call(object, u"Sort", {Xe_Variant(Xe_WString(u"name,amount"))}, result);
        benchmark::DoNotOptimize(result.ToInteger());
        state.PauseTiming();
        object.SetDataset(nullptr);
        // The rows are released while the timer is paused. The destructors run after it resumes,
        // at the end of the iteration, and then have little left to free.
        d.ClearAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ObjectSort)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteOrderBy(benchmark::State& state) {
    Db& db = Sqlite();
    // Run() steps through the whole answer, so the time covers fetching a million sorted rows as
    // well as the sort.
    for (auto _ : state) benchmark::DoNotOptimize(db.Run("SELECT amount FROM t ORDER BY name, amount"));
}
BENCHMARK(BM_SqliteOrderBy)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
