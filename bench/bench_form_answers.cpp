// A transaction answer of 1M rows x 6 columns reaching a form's dataset through the form
// (SetDSList for the first part, SetNextData for the rest) in parts of 64 KiB, in the
// second binary layout and as CSV, against the whole-stream reader of the same format on
// the whole answer, in the same run. The parts are what the adapter hands on after each
// 64 KiB read; cutting them is not timed, reading the first one is (the adapter does it).
// The ForCache case keeps the answer for a cache file as the delivery does: the rows are
// copied back into the received dataset at the end and the answer written again as a
// binary stream; against the same answer without a cache level it prices that form.
#include <benchmark/benchmark.h>

#include <vector>

#include "XeClassLib/Xe_DataStream.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "bench_answer_rows.h"
#include "XePlatformLib/Xe_Form.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kPart = 64 * 1024;

// The whole answer as it comes over the wire, and the units the receive buffer hands on
// after each 64 KiB read (binary: bytes; CSV: the text after the "CSV:" line).
struct Stream {
    Xe_Buffer whole;
    Xe_WString wholeText;
    std::vector<Xe_Buffer> parts;
    std::vector<Xe_WString> texts;
};

void Cut(Stream& s, bool csv) {
    Xe_DataStream stream;
    for (int at = 0; at < s.whole.GetLength(); at += kPart) {
        const int n = std::min(kPart, (int)s.whole.GetLength() - at);
        stream.AppendRawdata(s.whole.GetPtr(at), n);
        if (at + n >= s.whole.GetLength()) stream.EndRawdata();
        if (csv) {
            if (stream.m_strText.GetLength() == 0) continue;
            s.texts.push_back(stream.m_strText);
            s.wholeText += stream.m_strText;
            stream.CutData(stream.m_strText.GetLength());
        } else {
            if (stream.GetDataSize() == 0) continue;
            s.parts.push_back(stream.m_binData);
            stream.CutData(stream.GetDataSize());
        }
    }
}

struct Streams {
    Stream binary, csv;
};

// Both streams of one answer; its dataset is gone before anything is timed.
const Streams& All() {
    static const Streams all = [] {
        Streams out;
        Xe_Dataset d(u"output");
        BenchAnswerRows(d, kRows);
        Xe_DatasetList list(0);
        list.AddDataset(u"output", &d);
        Xe_VariableList vars;
        vars.AddStr(u"ErrorCode", u"0");
        XeBinStreamSave(vars, list, out.binary.whole, 65001, 4000);
        XeCsvStreamSave(vars, list, out.csv.whole, 65001, nullptr, 0);
        Cut(out.binary, false);
        Cut(out.csv, true);
        return out;
    }();
    return all;
}

const Stream& Binary() {
    return All().binary;
}

const Stream& Csv() {
    return All().csv;
}

class AnswerForm : public Xe_Form {
public:
    AnswerForm() {
        SetID(u"f");
        m_bEmbedded = 0;
        m_pContainer = this;
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_nLoadState = XE_CONTAINER_STARTED;
        AddDataset(Xe_WString(u"ds"), nullptr, nullptr);
    }
    int IsSystemLogMode() override { return 0; }
};

void AppendText(Xe_Buffer& to, const WCHAR* text, int length) {
    if (length > 0) to.Append(reinterpret_cast<const BYTE*>(text), (LONG)(length * sizeof(WCHAR)));
}

// One answer through the form: the first part read as the adapter does, handed on with
// SetDSList, every further one with SetNextData.
int ThroughForm(bool csv, bool forCache = false) {
    AnswerForm form;
    Xe_CommParam job;
    job.m_nJobType = XE_JOB_TRANSACTION;
    job.m_strRequestId = u"svc";
    job.m_strOutDatasets = u"ds=output";
    job.m_nCacheLevel = forCache ? XE_CACHELEVEL_SESSION : XE_CACHELEVEL_NONE;
    auto* info = new Xe_StreamInfo_DatasetComm;
    job.m_pStreamInfo = info;
    info->m_outMap.SetStr(job.m_strOutDatasets);
    Xe_WString id;
    int phase = 1;
    size_t count;
    if (csv) {
        const Stream& s = Csv();
        count = s.texts.size();
        const int loaded = XeCsvStreamLoad(job.m_answerVars, job.m_datasets, s.texts[0], id, phase);
        info->m_nStreamKind = 49;
        // The rest of the first unit goes out in front of the second part.
        AppendText(job.m_answer, (const WCHAR*)s.texts[0] + loaded,
                   s.texts[0].GetLength() - loaded);
    } else {
        const Stream& s = Binary();
        count = s.parts.size();
        XeBinStreamLoad2(job.m_answerVars, job.m_datasets, s.parts[0], id, phase);
        info->m_nStreamKind = 34;
    }
    info->m_nPhase = phase;
    info->m_strReadDataset = id;
    Xe_Buffer unread = job.m_answer;
    job.m_answer.Empty();
    job.m_nPartKind = csv ? XE_PART_CSV_FIRST : XE_PART_BIN_FIRST;
    form.SetDSList(&job);
    job.m_answer = unread;
    for (size_t i = 1; i < count; ++i) {
        const bool last = i + 1 == count;
        if (csv) {
            const Xe_WString& t = Csv().texts[i];
            AppendText(job.m_answer, t, t.GetLength());
            job.m_nPartKind = last ? XE_PART_CSV_LAST : XE_PART_CSV_NEXT;
        } else {
            job.m_answer = Binary().parts[i];
            job.m_nPartKind = last ? XE_PART_BIN_LAST : XE_PART_BIN_NEXT;
        }
        form.SetNextData(&job);
    }
    if (forCache) {
        Xe_Buffer stream;
        XeBinStreamSave(job.m_answerVars, job.m_datasets, stream, 65001, 4000);
        Xe_Dataset* kept = job.m_datasets.GetSafeItem(u"output", 0);
        if (stream.GetLength() == 0 || !kept || kept->GetRowCount() != kRows) return -1;
    }
    Xe_DatasetComp* ds = form.GetDatasetComp(u"ds");
    return ds ? ds->GetSafeDataset()->GetRowCount() : -1;
}

void BM_FormSetNextDataBinary64KiB(benchmark::State& state) {
    Binary();
    for (auto _ : state)
        if (ThroughForm(false) != kRows) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_FormSetNextDataBinary64KiBForCache(benchmark::State& state) {
    Binary();
    for (auto _ : state)
        if (ThroughForm(false, true) != kRows) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_XeBinStreamLoad2Whole(benchmark::State& state) {
    const Xe_Buffer& all = Binary().whole;
    BenchWholeAnswer(state, kRows,
                     [&](Xe_VariableList& vars, Xe_DatasetList& datasets, Xe_WString& id,
                         int& phase) { XeBinStreamLoad2(vars, datasets, all, id, phase); });
}

void BM_FormSetNextDataCsv64KiB(benchmark::State& state) {
    Csv();
    for (auto _ : state)
        if (ThroughForm(true) != kRows) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_XeCsvStreamLoadWhole(benchmark::State& state) {
    const Xe_WString& all = Csv().wholeText;
    BenchWholeAnswer(state, kRows,
                     [&](Xe_VariableList& vars, Xe_DatasetList& datasets, Xe_WString& id,
                         int& phase) { XeCsvStreamLoad(vars, datasets, all, id, phase); });
}

BENCHMARK(BM_FormSetNextDataBinary64KiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormSetNextDataBinary64KiBForCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XeBinStreamLoad2Whole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormSetNextDataCsv64KiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XeCsvStreamLoadWhole)->Unit(benchmark::kMillisecond);

} // namespace
