// The peer of the database adapters' benchmarks: the sqlite3 C API, prepared, on
// the file the adapter reads: the table t of rows (id, name, amount) made once,
// a query of all of t, and inserts of three bound values each into u inside a
// transaction rolled back after each run.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

// Makes t (filled with rows) and u with the given create statements.
inline void FillSqlitePeerFile(const std::string& file, const char* create, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, create, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into t values (?, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < rows; ++i) {
        const std::string name = "name " + std::to_string(i);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, name.c_str(), (int)name.size(), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, i * 0.25);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

inline void RunSqlitePeerQuery(benchmark::State& state, const std::string& file, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select id, name, amount from t", -1, &st, nullptr);
    for (auto _ : state) {
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
            benchmark::DoNotOptimize(sqlite3_column_double(st, 2));
            ++n;
        }
        sqlite3_reset(st);
        benchmark::DoNotOptimize(n);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * rows);
}

inline void RunSqlitePeerInsert(benchmark::State& state, const std::string& file, int inserts) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into u values (?, ?, ?)", -1, &st, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        for (int i = 0; i < inserts; ++i) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, "a name", 6, SQLITE_STATIC);
            sqlite3_bind_double(st, 3, i * 0.5);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        state.PauseTiming();
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * inserts);
}
