// Jobs of the local database worker against their own data alone: 10,000 jobs,
// each InitJob, three variables and a ten-row "input" put in, Run of a service
// that does nothing (its definition served from memory, the recording driver as
// the adapter), EndJob -- and, as the floor, the same variables and datasets
// built and dropped in a loop without the worker.
#include <benchmark/benchmark.h>
#include <string>

#include "DbFakeJournal.h"
#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeDBWorker/Xe_NQDBWorker.h"
#include "XeFrameLib/Xe_Provider.h"
#include "ldb_bench_worker.h"

namespace {

constexpr int kJobs = 10000;

const Xe_Dataset& Input() {
    static Xe_Dataset* ds = [] {
        auto* d = new Xe_Dataset(0, 0);
        d->AddColumn(u"id", XE_COL_INT, 10, 0);
        d->AddColumn(u"name", XE_COL_STRING, 40, 0);
        d->AddColumn(u"price", XE_COL_DECIMAL, 12, 0);
        d->SetUpdate(0);
        for (int i = 0; i < 10; ++i) {
            const int r = d->AppendRow(0);
            d->SetColumn(r, 0, (LONG)i);
            d->SetColumn(r, 1, Xe_WString(u"item"));
            d->SetColumn(r, 2, i * 0.5);
        }
        return d;
    }();
    return *ds;
}

void BM_WorkerJobs(benchmark::State& state) {
    Xe_EnvProvider env;
    LdbBenchWorker w(&env, "<Class2 template=\"Free\"></Class2>");
    if (!w.Start()) {
        state.SkipWithError("the recording driver did not load");
        return;
    }
    const Xe_Dataset& input = Input();
    for (auto _ : state) {
        for (int i = 0; i < kJobs; ++i) {
            w.InitJob(nullptr, u"orders");
            w.SetVarStr(u"customer", u"c-17");
            w.SetVar(u"limit", Xe_Variant((LONG)i));
            w.SetVarStr(u"AutoCommit", u"1");
            w.AddDataset(u"input", &input);
            w.Run(nullptr, nullptr);
            benchmark::DoNotOptimize(w.GetResultCode());
            w.EndJob();
        }
        state.PauseTiming();
        XeFakeReset(); // the driver's record of calls
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}

void BM_DataAlone(benchmark::State& state) {
    const Xe_Dataset& input = Input();
    for (auto _ : state) {
        for (int i = 0; i < kJobs; ++i) {
            Xe_VariableList vars;
            Xe_DatasetList datasets;
            vars.AddStr(Xe_WString(u"customer"), Xe_WString(u"c-17"));
            vars.AddVariable(u"limit", Xe_Variant((LONG)i));
            vars.AddStr(Xe_WString(u"AutoCommit"), Xe_WString(u"1"));
            datasets.AddDataset(u"input", &input);
            benchmark::DoNotOptimize(datasets.Count());
        }
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}

BENCHMARK(BM_WorkerJobs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataAlone)->Unit(benchmark::kMillisecond);

} // namespace
