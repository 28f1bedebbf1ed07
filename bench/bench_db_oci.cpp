// The Oracle adapter DbLinkOraU (loaded by name as the worker loads it, over the
// OCI layer and the Oracle-shaped engine) against the sqlite3 C API on the same
// database file: a query of 100,000 rows into a dataset, and 10,000 inserts with
// three bound values each (inside one transaction, rolled back after each run).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <xeport/sqlora.h>

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "bench_db_sqlite_peer.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeFrameLib/Xe_Provider.h"

namespace {

namespace sq = xeport::sqlora;

constexpr int kRows = 100000;
constexpr int kInserts = 10000;

// The folder of the running program, where the adapter library is looked for. readlink adds no
// terminating zero, so the string is built from the returned length; on failure the result is
// empty.
std::string BinDir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? (size_t)n : 0);
    return p.substr(0, p.rfind('/'));
}

// A base class and not a member, so that env is constructed before Xe_Provider receives its
// address and destroyed after it.
struct EnvHolder {
    Xe_EnvProvider env;
};
class Provider : private EnvHolder, public Xe_Provider {
public:
    Provider() : Xe_Provider(&env, nullptr) {}
    // Runs while env is still alive, since the bases are destroyed only after this body.
    ~Provider() override { FreeAll(); }
};

// The database orcl with the table t of kRows rows, made once; gone at exit.
struct Database {
    std::string folder;
    std::string file;
    Database() {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-oci-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so folder holds the real name afterwards.
        if (!mkdtemp(folder.data())) std::abort();
        // Only the folder changes; the other settings are read and written back. This has to
        // precede CreateAccount so that the database is made in the temporary folder.
        sq::Settings s = sq::GetSettings();
        s.folder = folder;
        sq::SetSettings(s);
        sq::OraError e;
        if (sq::CreateAccount("orcl", "scott", "tiger", e)) std::abort();
        file = sq::DatabaseFile("orcl");
        // Table t is the one queried, and u receives the inserts.
        FillSqlitePeerFile(file,
                           "create table t (id number(10) primary key, name varchar2(40), "
                           "amount number(10,2)); create table u (id number(10), name varchar2(40), "
                           "amount number(10,2))",
                           kRows);
    }
    ~Database() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Created on first use, which in each benchmark comes before the timed loop.
Database& Db() {
    static Database db;
    return db;
}

// The adapter logged on to orcl, with the provider it reports to.
struct Adapter {
    // Declared first, so it outlives the destructor body, which still uses the adapter to
    // disconnect.
    Provider provider;
    Xe_AdapterDB* db = nullptr;
    Adapter() {
        // Makes sure the database exists before the adapter connects to it.
        Db();
        provider.SetEnvStr(u"ConnectionString", u"orcl");
        Xe_SvcWrapper* wrapper = nullptr;
        const std::string bin = BinDir();
        const Xe_WString dir(bin.c_str(), -1, 65001);
        if (provider.CreateFrameService(dir, u"DbLinkOra", u"DbLinkOra", u"AdaptDB",
                                        XE_ADAPTERDB_VERSION, u"db", wrapper, 0) != 0 ||
            !wrapper)
            std::abort();
        // The service comes back untyped as an adapter, so the cast yields null if it is something
        // else. The calls below run in order and stop at the first nonzero result, which aborts
        // the program.
        db = dynamic_cast<Xe_AdapterDB*>(wrapper->GetService());
        if (!db || db->InitConnection() || db->Connect(u"scott", u"tiger")) std::abort();
    }
    ~Adapter() { db->DisConnect(); }
};

// Loading the library and logging on happen before the loop; a run covers the query and filling
// the dataset named out.
void BM_Query_DbLinkOra(benchmark::State& state) {
    Adapter a;
    for (auto _ : state) {
        if (a.db->ExecuteQuery(&a.provider, u"select id, name, amount from t", nullptr, u"", -1,
                               u"out", 0) != 0)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(a.provider.GetDataset(u"out")->GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Query_Sqlite(benchmark::State& state) {
    RunSqlitePeerQuery(state, Db().file, kRows);
}

void BM_Insert_DbLinkOra(benchmark::State& state) {
    Adapter a;
    for (auto _ : state) {
        for (int i = 0; i < kInserts; ++i) {
            // The variables match :id, :name and :amount by name. Setting them is timed, as it is
            // part of each single-row insert.
            a.provider.SetVar(u"id", Xe_Variant((LONG)i));
            a.provider.SetVar(u"name", Xe_Variant(Xe_WString(u"a name")));
            a.provider.SetVar(u"amount", Xe_Variant(i * 0.5));
            if (a.db->ExecuteSQL(&a.provider, u"insert into u values (:id, :name, :amount)",
                                 nullptr, u"", -1, 0) != 0)
                state.SkipWithError("insert failed");
        }
        // The rollback stays out of the timing and drops the inserted rows, so u does not grow
        // from run to run.
        state.PauseTiming();
        a.db->Rollback();
        state.ResumeTiming();
    }
    // One iteration makes kInserts separate ExecuteSQL calls, so the rate is per inserted row.
    state.SetItemsProcessed(state.iterations() * kInserts);
}

void BM_Insert_Sqlite(benchmark::State& state) {
    RunSqlitePeerInsert(state, Db().file, kInserts);
}

} // namespace

BENCHMARK(BM_Query_DbLinkOra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Query_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_DbLinkOra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_Sqlite)->Unit(benchmark::kMillisecond);
