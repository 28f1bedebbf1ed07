// A partial answer of 1M rows x 6 columns in the second binary layout reaching a dataset
// component in parts of 64 KiB (what the receive buffer hands on from each 64 KiB read:
// whole units), against the whole-stream reader on the whole buffer, in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "XeClassLib/Xe_DataStream.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "bench_answer_rows.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kPart = 64 * 1024;

const Xe_Buffer& Stream() {
    static const Xe_Buffer stream = [] {
        Xe_Dataset d(u"output");
        BenchAnswerRows(d, kRows);
        Xe_DatasetList list(0);
        list.AddDataset(u"output", &d);
        Xe_VariableList vars;
        vars.AddStr(u"ErrorCode", u"0");
        Xe_Buffer out;
        XeBinStreamSave(vars, list, out, 65001, 4000);
        return out;
    }();
    return stream;
}

// The units the receive buffer hands on after each 64 KiB read.
const std::vector<Xe_Buffer>& Parts() {
    static const std::vector<Xe_Buffer> parts = [] {
        std::vector<Xe_Buffer> out;
        Xe_DataStream stream;
        const Xe_Buffer& all = Stream();
        for (int at = 0; at < all.GetLength(); at += kPart) {
            const int n = std::min(kPart, (int)all.GetLength() - at);
            stream.AppendRawdata(all.GetPtr(at), n);
            if (at + n >= all.GetLength()) stream.EndRawdata();
            if (stream.GetDataSize() == 0) continue;
            out.push_back(stream.m_binData);
            stream.CutData(stream.GetDataSize());
        }
        return out;
    }();
    return parts;
}

void BM_SetNextDataIn64KiBParts(benchmark::State& state) {
    const std::vector<Xe_Buffer>& parts = Parts();
    for (auto _ : state) {
        Xe_DatasetComp ds;
        ds.SetID(u"ds");
        Xe_CommParam job;
        job.m_pStreamInfo = new Xe_StreamInfo_DatasetComm;
        // The adapter reads the first part and records the phase.
        Xe_WString id;
        int phase = 0;
        XeBinStreamLoad2(job.m_answerVars, job.m_datasets, parts[0], id, phase);
        job.m_pStreamInfo->m_nStreamKind = 34;
        job.m_pStreamInfo->m_nPhase = phase;
        job.m_pStreamInfo->m_strReadDataset = id;
        job.m_nPartKind = 3;
        ds.SetDSList(&job);
        for (size_t i = 1; i < parts.size(); ++i) {
            job.m_answer = parts[i];
            job.m_nPartKind = i + 1 == parts.size() ? 5 : 4;
            ds.SetNextData(&job);
        }
        if (ds.RowCount() != kRows) state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_XeBinStreamLoad2Whole(benchmark::State& state) {
    const Xe_Buffer& all = Stream();
    BenchWholeAnswer(state, kRows, [&](Xe_VariableList& vars, Xe_DatasetList& datasets,
                                       Xe_WString& id, int& phase) {
        XeBinStreamLoad2(vars, datasets, all, id, phase);
    });
}

BENCHMARK(BM_SetNextDataIn64KiBParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XeBinStreamLoad2Whole)->Unit(benchmark::kMillisecond);

} // namespace
