// The ODBC adapter DbLinkOdbcU (loaded by name as the worker loads it, over
// unixODBC and the SQLite ODBC driver) against the sqlite3 C API (prepared) on the
// same database file: a query of 100,000 rows into a dataset, and 10,000 inserts
// from a dataset of three columns in one ExecuteSQL (rolled back after each run).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "bench_db_sqlite_peer.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeFrameLib/Xe_Provider.h"

namespace {

constexpr int kRows = 100000;
constexpr int kInserts = 10000;

// Cuts the program's own path at the last slash, so "/a/b/bench" gives "/a/b". If the link cannot
// be read the text stays empty, since a missing slash leaves it whole.
std::string BinDir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? (size_t)n : 0);
    return p.substr(0, p.rfind('/'));
}

// Holds env in a base listed before Xe_Provider, because bases are constructed in that order and
// the provider's constructor takes the address.
struct EnvHolder {
    Xe_EnvProvider env;
};
class Provider : private EnvHolder, public Xe_Provider {
public:
    Provider() : Xe_Provider(&env, nullptr) {}
    // Frees what the provider holds before its base classes, and env with them, are destroyed.
    ~Provider() override { FreeAll(); }
};

// A driver list of its own and the file with the table t of kRows rows, made
// once; gone at exit.
struct Database {
    std::string folder;
    std::string file;
    Database() {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. The trailing XXXXXX is overwritten by
        // mkdtemp with a unique name.
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-odbc-XXXXXX";
        if (!mkdtemp(folder.data())) std::abort();
        // The section name has to match the Driver=SQLite3 part of the connection string in
        // Adapter. The temporary stream closes at the end of the statement, so the file is
        // complete before ODBC reads it.
        std::ofstream(folder + "/odbcinst.ini")
            << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
        // An empty list of data sources: the connection string names driver and file directly, and
        // the user's own list stays out of play.
        std::ofstream(folder + "/odbc.ini") << "";
        // unixODBC finds both files through these variables, so they have to be set before the
        // first connection.
        setenv("ODBCSYSINI", folder.c_str(), 1);
        setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
        file = folder + "/bench.db";
        FillSqlitePeerFile(file,
                           "create table t (id integer primary key, name varchar(40), amount double); "
                           "create table u (id integer, name varchar(40), amount double)",
                           kRows);
    }
    ~Database() {
        std::error_code ec;
        // Errors go into ec and are ignored, since a destructor must not throw.
        std::filesystem::remove_all(folder, ec);
    }
};

Database& Db() {
    static Database db;
    return db;
}

// The adapter connected to the file, with the provider it reports to.
struct Adapter {
    Provider provider;
    Xe_AdapterDB* db = nullptr;
    Adapter() {
        // Calling Db() here also creates the file and sets the ODBC variables, which must happen
        // before the service is loaded and connected.
        const std::string cs = "Driver=SQLite3;Database=" + Db().file + ";";
        // 65001 is the code page number of UTF-8, the encoding of the narrow string.
        provider.SetEnvStr(u"ConnectionString", Xe_WString(cs.c_str(), -1, 65001));
        Xe_SvcWrapper* wrapper = nullptr;
        const std::string bin = BinDir();
        const Xe_WString dir(bin.c_str(), -1, 65001);
        if (provider.CreateFrameService(dir, u"DbLinkOdbc", u"DbLinkOdbc", u"AdaptDB",
                                        XE_ADAPTERDB_VERSION, u"db", wrapper, 0) != 0 ||
            !wrapper)
            std::abort();
        db = dynamic_cast<Xe_AdapterDB*>(wrapper->GetService());
        // User and password are empty because SQLite has no accounts. A nonzero result from either
        // call aborts, as does a service of another type.
        if (!db || db->InitConnection() || db->Connect(u"", u"")) std::abort();
    }
    ~Adapter() {
        // Ends any transaction still open before the connection goes.
        db->Rollback();
        db->DisConnect();
    }
};

void BM_Query_DbLinkOdbc(benchmark::State& state) {
    Adapter a;
    for (auto _ : state) {
        if (a.db->ExecuteQuery(&a.provider, u"select id, name, amount from t", nullptr, u"", -1,
                               u"out", 0) != 0)
            state.SkipWithError("query failed");
        // Reads the result back by the name given to ExecuteQuery, so a run covers the rows
        // arriving in the dataset.
        benchmark::DoNotOptimize(a.provider.GetDataset(u"out")->GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Query_Sqlite(benchmark::State& state) {
    RunSqlitePeerQuery(state, Db().file, kRows);
}

void BM_Insert_DbLinkOdbc(benchmark::State& state) {
    Adapter a;
    // Filled once before the timing, so a run measures the adapter reading and binding the rows,
    // not building them.
    Xe_Dataset in(0, 0);
    in.AddColumn(u"id", XE_COL_INT, 10, 0);
    in.AddColumn(u"name", XE_COL_STRING, 40, 0);
    in.AddColumn(u"amount", XE_COL_DECIMAL, 20, 0);
    in.SetUpdate(0);
    for (int i = 0; i < kInserts; ++i) {
        const int r = in.AppendRow(0);
        // The column names match the variables :id, :name and :amount of the statement.
        in.SetColumn(r, in.GetColIndex(u"id"), (LONG)i);
        in.SetColumn(r, in.GetColIndex(u"name"), Xe_WString(u"a name"));
        in.SetColumn(r, in.GetColIndex(u"amount"), i * 0.5);
    }
    a.provider.AddDataset(u"in", &in);
    for (auto _ : state) {
        // A single call inserts all the rows of the dataset in, which is why the items below count
        // kInserts per iteration.
        if (a.db->ExecuteSQL(&a.provider, u"insert into u values (:id, :name, :amount)", nullptr,
                             u"in", -1, 0) != 0)
            state.SkipWithError("insert failed");
        // Undone outside the timing, so each run inserts into the same table state.
        state.PauseTiming();
        a.db->Rollback();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
}

void BM_Insert_Sqlite(benchmark::State& state) {
    RunSqlitePeerInsert(state, Db().file, kInserts);
}

} // namespace

BENCHMARK(BM_Query_DbLinkOdbc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Query_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_DbLinkOdbc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_Sqlite)->Unit(benchmark::kMillisecond);
