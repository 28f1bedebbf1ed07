// Literal binding of the adapter base against SQLite's own binding: one
// statement scanned (prepared) once, then 10,000 rows of five values of mixed
// types (integer, decimal, text, date, amount) bound from the same dataset --
// ReplaceBindValues writing the literals and collecting the text parameters, and
// sqlite3_bind_* putting the same values into one prepared statement.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeFrameLib/Xe_Provider.h"
#include "db_scan_cursor.h"

namespace {

constexpr int kRows = 10000;

// Built on the first call and shared by both benchmarks, which fetch it before their timed loops.
// It is kept until the process ends.
const Xe_Dataset& Rows() {
    static Xe_Dataset* ds = [] {
        auto* d = new Xe_Dataset(0, 0);
        d->AddColumn(u"id", XE_COL_INT, 10, 0);
        d->AddColumn(u"price", XE_COL_DECIMAL, 12, 0);
        d->AddColumn(u"name", XE_COL_STRING, 40, 0);
        d->AddColumn(u"day", XE_COL_DATE, 8, 0);
        d->AddColumn(u"total", XE_COL_CURRENCY, 12, 0);
        d->SetUpdate(0);
        for (int i = 0; i < kRows; ++i) {
            const int r = d->AppendRow(0);
            // Columns are addressed by position from here on, 0 for id to 4 for total, so the
            // order of the AddColumn calls matters.
            d->SetColumn(r, 0, (LONG)i);
            d->SetColumn(r, 1, i * 0.25);
            // Two names in three contain an apostrophe; rows 0, 3, 6 and so on get the plain one.
            d->SetColumn(r, 2, Xe_WString(i % 3 ? u"it's a name" : u"plain"));
            Xe_Variant day;
            // Staying at or below day 28 keeps each combination a real date: row 29 gets month 6,
            // day 2.
            day.SetDate(2024, 1 + i % 12, 1 + i % 28, 0, 0, 0);
            d->SetColumn(r, 3, &day);
            Xe_Variant total;
            total.SetCurrency(i * 1.5);
            d->SetColumn(r, 4, &total);
        }
        return d;
    }();
    return *ds;
}

void BM_ReplaceBindValues(benchmark::State& state) {
    const Xe_Dataset& ds = Rows();
    Xe_Provider provider(nullptr, nullptr);
    DbScanCursor cursor;
    // Parsed once outside the loop, as the peer prepares its statement once. The variables carry
    // the names of the dataset's columns.
    cursor.ParseStatement(u"insert into t (id, price, name, day, total) "
                          u"values (:id, :price, :name, :day, :total)",
                          XE_DBSTYLE_LITERAL, 1);
    cursor.RemoveDupVars();
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            const Xe_Result bound = cursor.ReplaceBindValues(&provider, nullptr, &ds, r, 0);
            benchmark::DoNotOptimize(bound.GetLastCode());
            // Reading the result code and the text length keeps the compiler from discarding the
            // work.
            benchmark::DoNotOptimize(cursor.GetSubstitutedText().GetLength());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReplaceBindValues)->Unit(benchmark::kMillisecond);

// The statement is never stepped, so only binding is timed and the table stays empty. That is also
// why rebinding needs no sqlite3_reset.
void BM_SqliteBind(benchmark::State& state) {
    const Xe_Dataset& ds = Rows();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "create table t (id integer, price real, name text, day text, total real)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into t (id, price, name, day, total) values (?, ?, ?, ?, ?)", -1,
                       &st, nullptr);
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            sqlite3_bind_int(st, 1, ds.GetColumnNN(r, 0).ToInteger());
            sqlite3_bind_double(st, 2, ds.GetColumnNN(r, 1).ToDouble());
            const Xe_Variant& name = ds.GetColumnNN(r, 2);
            const Xe_WString& text = *name.GetConstStr();
            // The length is in bytes, two per UTF-16 unit. SQLITE_STATIC avoids a copy and is
            // valid because the text belongs to the dataset, which outlives the statement.
            sqlite3_bind_text16(st, 3, (const WCHAR*)text, text.GetLength() * 2, SQLITE_STATIC);
            const Xe_WString day = ds.GetColumnNN(r, 3).GetConstDateTime()->ToString();
            // This string dies at the end of the pass while the binding stays, so SQLite has to
            // take its own copy.
            sqlite3_bind_text16(st, 4, (const WCHAR*)day, day.GetLength() * 2, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 5, ds.GetColumnNN(r, 4).ToDouble());
            benchmark::DoNotOptimize(st);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    // The statement has to be finalized before the connection can close.
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteBind)->Unit(benchmark::kMillisecond);

} // namespace
