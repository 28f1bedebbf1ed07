// The answer the partial-answer benchmarks read: one dataset "output" of six columns
// (numbers, codes, names, amounts) and the given number of rows; and the peer that reads
// the whole answer at once.
#pragma once

#include <benchmark/benchmark.h>

#include "XeClassLib/Xe_DataStream.h"

inline void BenchAnswerRows(Xe_Dataset& d, int rows) {
    d.AddColumn(u"id", 2, 4, 0);
    d.AddColumn(u"code", 1, 12, 0);
    d.AddColumn(u"name", 1, 24, 0);
    d.AddColumn(u"amount", 4, 8, 0);
    d.AddColumn(u"qty", 2, 4, 0);
    d.AddColumn(u"note", 1, 16, 0);
    Xe_WString code, name;
    for (int i = 0; i < rows; ++i) {
        const int row = d.AppendRow(0);
        d.SetColumn(row, 0, (LONG)i);
        code.Format(u"C%07d", i);
        d.SetColumn(row, 1, code);
        name.Format(u"customer %d", i % 5000);
        d.SetColumn(row, 2, name);
        d.SetColumn(row, 3, i * 0.25);
        d.SetColumn(row, 4, (LONG)(i % 97));
        d.SetColumn(row, 5, Xe_WString(u"ok"));
    }
}

// The whole answer through a whole-stream reader, read(vars, datasets, id, phase), each
// iteration into new lists.
template <typename Reader> void BenchWholeAnswer(benchmark::State& state, int rows, Reader&& read) {
    for (auto _ : state) {
        Xe_VariableList vars;
        Xe_DatasetList datasets;
        Xe_WString id;
        int phase = 0;
        read(vars, datasets, id, phase);
        if (datasets.Count() < 1 || datasets.GetItemNN(0)->GetRowCount() != rows)
            state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
