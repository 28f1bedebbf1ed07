// A form's "ldb" transaction of a Select service fetching 1000 rows of five columns
// into a form dataset (start document, served form and service, the local-database
// adapter, its worker, the ODBC adapter over unixODBC and the SQLite driver), against
// the floor: the same rows read by the sqlite3 C API into an Xe_Dataset.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variant.h"
#include "XePlatformLib/Xe_MainForm.h"
#include "XeScriptLib/Xe_Script.h"
#include "db_odbc_env.h"
#include "ldb_served_app.h"
#include "xe_main_road.h"

namespace {

using namespace xemainroad;
namespace fs = std::filesystem;

// Sets a full form transaction beside a direct read of the same SQLite table. Constructing Run
// fills the database, puts the ODBC module and the served documents in place, then starts the
// server and the platform, in that order, because each step uses what the earlier ones left on
// disk. The form's script function go starts the transaction, and its callback fnDone counts the
// answers in the variable done. Both benchmarks go through Shared(), so they use one platform and
// one database file.
constexpr int kRows = 1000;

// An output stream does not create missing folders, so the parent path is made first. The stream
// is a temporary that closes at the end of the statement, so the text is flushed before the caller
// goes on to serve or load the file.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void FillTable(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // The script ends with an open "begin", so all the inserts below belong to one transaction.
    // Without it SQLite would commit each of the 1000 rows by itself, which is far slower.
    sqlite3_exec(db,
                 "create table t(id integer, name text, city text, amount real, qty integer);"
                 "begin;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into t values (?, ?, ?, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
        // Names are unique while cities repeat every 40 rows: row 999 becomes "name 999" in "city
        // 39", with amount 249.75 and qty 13.
        const std::string name = "name " + std::to_string(i), city = "city " + std::to_string(i % 40);
        sqlite3_bind_int(st, 1, i);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding does not
        // depend on the lifetime of these loop-local strings.
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, city.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, i * 0.25);
        sqlite3_bind_int(st, 5, i % 17);
        sqlite3_step(st);
        // A stepped statement must be reset before new values can be bound. The old bindings
        // survive the reset, but all five are overwritten in the next pass.
        sqlite3_reset(st);
    }
    // Finalized before the close, because sqlite3_close refuses to close a connection that still
    // has statements.
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Members are destroyed in reverse order, so the road would go before the server it loads from,
// and the environment with its folders last.
struct Run {
    Environment env;
    std::unique_ptr<FolderServer> server;
    std::unique_ptr<Road> road;
    std::string database;

    Run() {
        OdbcTestFolder();
        database = env.Root() + "/bench.db";
        FillTable(database);
        // Copied before the road starts, so that the module is already in the component folder
        // when the platform runs.
        fs::copy_file(XE_LDB_ODBC_MODULE, fs::path(env.ComponentFolder()) / "DbLinkOdbcU.so");
        const fs::path folder = fs::path(env.Root()) / "served";
        Write(folder / "start.xml", LdbStartDocument(database));
        Write(folder / "form.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Variables><Var Id="done" Type="Local" Value="0"/><Var Id="ready" Type="Local" Value=""/></Variables>
  <Form Id="f" Title="B" Width="300" Height="200" OnLoadCompleted="f_OnLoadCompleted">
    <Datasets><Dataset Id="dsRows"/></Datasets>
  </Form>
  <Script><![CDATA[
function f_OnLoadCompleted(obj) { ready = "yes"; }
function go() { Transaction("t", "db::sales::Rows", "", "dsRows=output", "", "fnDone"); }
var answers = 0;
function fnDone(strSvcID, nErrorCode, strErrorMsg) { answers = answers + 1; done = "" + answers; }
]]></Script>
</Window>
)");
        Write(folder / "svc/Rows.xml",
              "<Class2 template=\"Select\"><Member_Var><m id=\"Select_Sql\" type=\"Sql\">"
              "<![CDATA[select id, name, city, amount, qty from t]]></m></Member_Var>"
              "<Source><![CDATA[]]></Source></Class2>");
        server = std::make_unique<FolderServer>(folder.string());
        road = std::make_unique<Road>(env);
        road->Start(server->Url("start.xml"));
        // The form sets "ready" in its OnLoadCompleted handler, so this waits for the end of
        // loading and not just for the form to exist. The wait is bounded.
        road->RunUntil([&] { return Road::Var(road->FormOf(""), "ready") == "yes"; }, 20000);
    }
};

Run& Shared() {
    static Run* run = new Run; // one platform per process
    return *run;
}

void BM_FormTransaction(benchmark::State& state) {
    Run& run = Shared();
    Xe_Container* form = run.road->FormOf("");
    if (!form) {
        state.SkipWithError("the form did not load");
        return;
    }
    int expected = 0;
    for (auto _ : state) {
        Xe_Variant result;
        form->GetScript()->ExecFunc(u"go", 0, nullptr, result);
        ++expected;
        run.road->RunUntil(
            [&] { return Road::Var(form, "done") == std::to_string(expected); }, 20000);
    }
    // Looks at the form's dataset once after the loop, so the check adds nothing to the timed
    // passes.
    if (Road::Rows(form, "dsRows").size() != (size_t)kRows) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FormTransaction)->Unit(benchmark::kMillisecond);

void BM_SqliteIntoDataset(benchmark::State& state) {
    // The table is filled by Run's constructor, so even this floor starts the whole platform when
    // it is the first to run. That happens before the loop and is not timed.
    Run& run = Shared();
    sqlite3* db = nullptr;
    sqlite3_open_v2(run.database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // Preparing the statement, building the columns and dropping the dataset are all part of
        // each pass; only the connection is kept open across them. The select lists its columns in
        // the dataset's order, so one index serves both sides.
        sqlite3_prepare_v2(db, "select id, name, city, amount, qty from t", -1, &st, nullptr);
        Xe_Dataset ds;
        ds.AddColumn(u"id", XE_COL_INT, 4, 0);
        ds.AddColumn(u"name", XE_COL_STRING, 40, 0);
        ds.AddColumn(u"city", XE_COL_STRING, 40, 0);
        ds.AddColumn(u"amount", XE_COL_DECIMAL, 8, 0);
        ds.AddColumn(u"qty", XE_COL_INT, 4, 0);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int row = ds.AppendRow(0);
            ds.SetColumn(row, 0, (LONG)sqlite3_column_int(st, 0));
            for (int c : {1, 2}) {
                // SQLite owns this text and may release it at the next step, so it is converted to
                // an Xe_WString while the row is still current.
                const char* text = (const char*)sqlite3_column_text(st, c);
                ds.SetColumn(row, c, Xe_WString(text, -1, 65001));
            }
            ds.SetColumn(row, 3, sqlite3_column_double(st, 3));
            ds.SetColumn(row, 4, (LONG)sqlite3_column_int(st, 4));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(ds.GetRowCount());
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SqliteIntoDataset)->Unit(benchmark::kMillisecond);

} // namespace
