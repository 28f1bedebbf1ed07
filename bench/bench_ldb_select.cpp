// A Select job of the local database worker against appending the same rows by
// hand: the job fetches 10,000 rows of five columns from the recording driver
// (one FetchCursor per row, the event rule around each, with no script) into
// "output"; the peer appends the same rows to a dataset in a plain loop.
#include <benchmark/benchmark.h>
#include <string>

#include "DbFakeJournal.h"
#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeDBWorker/Xe_NQDBWorker.h"
#include "XeFrameLib/Xe_Provider.h"
#include "ldb_bench_worker.h"

namespace {

// Compares what a Select job costs per row with the bare cost of filling a dataset. Rows() builds
// the source table once; the job gets it as the recording driver's prepared answer, while the peer
// copies it cell by cell. Both take their reference to it before the timed loop, so building it is
// not measured. Both report rows per second over kRows, which makes the two rates directly
// comparable.
constexpr int kRows = 10000;
// Must match the number of columns Rows() adds, since the append loop uses it both to copy the
// column definitions and to walk the cells.
constexpr int kColumns = 5;

const Xe_Dataset& Rows() {
    static Xe_Dataset* ds = [] {
        auto* d = new Xe_Dataset(0, 0);
        d->AddColumn(u"id", XE_COL_INT, 10, 0);
        d->AddColumn(u"name", XE_COL_STRING, 40, 0);
        d->AddColumn(u"price", XE_COL_DECIMAL, 12, 0);
        d->AddColumn(u"city", XE_COL_STRING, 20, 0);
        d->AddColumn(u"qty", XE_COL_INT, 10, 0);
        d->SetUpdate(0);
        for (int i = 0; i < kRows; ++i) {
            const int r = d->AppendRow(0);
            d->SetColumn(r, 0, (LONG)i);
            d->SetColumn(r, 1, Xe_WString(u"item name"));
            // The values follow from the row number alone: row 9999 has price 2499.75 and qty 9999
            // % 7 = 3.
            d->SetColumn(r, 2, i * 0.25);
            d->SetColumn(r, 3, Xe_WString(u"Lisbon"));
            d->SetColumn(r, 4, (LONG)(i % 7));
        }
        return d;
    }();
    return *ds;
}

void BM_SelectJob(benchmark::State& state) {
    Xe_EnvProvider env;
    LdbBenchWorker w(&env,
                     "<Class2 template=\"Select\"><Member_Var>"
                     "<m id=\"Select_Sql\" type=\"Sql\">select id, name, price, city, qty from items</m>"
                     "</Member_Var></Class2>");
    if (!w.Start()) {
        state.SkipWithError("the recording driver did not load");
        return;
    }
    XeFakeAnswer answer;
    answer.results.push_back(Rows());
    for (auto _ : state) {
        // The driver's record is reset and the answer queued anew for each job, with the clock
        // stopped so that handing over 10,000 rows is not charged to the worker.
        state.PauseTiming();
        XeFakeReset();
        XeFakeAnswerNext(answer);
        state.ResumeTiming();
        w.InitJob(nullptr, u"items");
        w.Run(nullptr, nullptr);
        const Xe_Dataset* out = w.GetDataset(u"output");
        // Checked before EndJob, while the job's output is still there to be read. A missing
        // dataset and a short one both end the benchmark.
        if (!out || out->GetRowCount() != kRows) {
            state.SkipWithError("the job did not fetch every row");
            return;
        }
        w.EndJob();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_AppendLoop(benchmark::State& state) {
    const Xe_Dataset& rows = Rows();
    for (auto _ : state) {
        Xe_Dataset out(0, 0);
        for (int c = 0; c < kColumns; ++c) {
            const Xe_ColInfo* info = rows.GetColInfo(c);
            out.AddColumn(info);
        }
        out.SetUpdate(0);
        for (int r = 0; r < kRows; ++r) {
            const int at = out.AppendRow(0);
            for (int c = 0; c < kColumns; ++c) out.SetColumn(at, c, &rows.GetColumnNN(r, c));
        }
        benchmark::DoNotOptimize(out.GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_SelectJob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendLoop)->Unit(benchmark::kMillisecond);

} // namespace
