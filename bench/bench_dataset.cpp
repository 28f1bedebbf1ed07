// Appending 1M rows of six typed columns to a dataset and reading every cell back,
// against a std::vector of structs holding the same values (the floor: no column
// lookup, no conversion, no change tracking, no shared rows), and against bare rows of
// typed cells. Each reports the heap it holds per row once the rows are in, and the
// peak memory of the appending. The dataset is read twice over: by value (cells copied
// out, the rows stay stored by kind) and by address (each row read is laid out as
// variants, which is what a caller keeping a cell's address costs).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "XeClassLib/Xe_CellRow.h"
#include "XeClassLib/Xe_Dataset.h"
#include "bench_peak.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kNames = 1000;

struct Row {
    int32_t id;
    double amount;
    std::u16string name;
    int64_t price; // currency in ten-thousandths
    double when;   // day count
    std::u16string note;
};

// Bytes the C library's heap holds right now (arenas and mapped chunks); every
// pool block and record buffer comes from it.
double HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return (double)(m.uordblks + m.hblkhd);
}

std::vector<Xe_WString> WideNames() {
    std::vector<Xe_WString> names;
    for (int i = 0; i < kNames; ++i) {
        Xe_WString s;
        s.Format(u"name%d", i);
        names.push_back(s);
    }
    return names;
}

std::vector<std::u16string> StdNames() {
    std::vector<std::u16string> names;
    for (const Xe_WString& s : WideNames()) names.emplace_back((const char16_t*)s, s.GetLength());
    return names;
}

void FillDataset(Xe_Dataset& d, const std::vector<Xe_WString>& names) {
    d.AddColumn(u"id", XE_COL_INT, 4, 1);
    d.AddColumn(u"amount", XE_COL_DECIMAL, 8, 1);
    d.AddColumn(u"name", XE_COL_STRING, 20, 1);
    d.AddColumn(u"price", XE_COL_CURRENCY, 8, 1);
    d.AddColumn(u"when", XE_COL_DATE, 8, 1);
    d.AddColumn(u"note", XE_COL_STRING, 20, 1);
    const int cId = d.GetColIndex(u"id"), cAmount = d.GetColIndex(u"amount"),
              cName = d.GetColIndex(u"name"), cPrice = d.GetColIndex(u"price"),
              cWhen = d.GetColIndex(u"when"), cNote = d.GetColIndex(u"note");
    Xe_Variant v;
    for (int i = 0; i < kRows; ++i) {
        const int r = d.AppendRow(0);
        v.Set((LONG)i);
        d.UpdateColumn(r, cId, &v);
        v.Set(i * 0.5);
        d.UpdateColumn(r, cAmount, &v);
        v.Set(names[i % kNames]);
        d.UpdateColumn(r, cName, &v);
        v.Set(Xe_Currency::FromAmount((int64_t)i * 2500));
        d.UpdateColumn(r, cPrice, &v);
        v.Set(Xe_DateTime(40000.0 + i % 3650));
        d.UpdateColumn(r, cWhen, &v);
        v.Set(names[(i * 7) % kNames]);
        d.UpdateColumn(r, cNote, &v);
    }
}

void FillVector(std::vector<Row>& rows, const std::vector<std::u16string>& names) {
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        rows.push_back(Row{i, i * 0.5, names[i % kNames], (int64_t)i * 2500, 40000.0 + i % 3650,
                           names[(i * 7) % kNames]});
    }
}

// The six columns' indexes (the column list is kept sorted by name).
struct Cols {
    int id, amount, name, price, when, note;
};

// Reads every cell of the six columns, one row per call of read.
template <class Read>
void DatasetAppendRead(benchmark::State& state, Read read) {
    const std::vector<Xe_WString> names = WideNames();
    double perRow = 0;
    for (auto _ : state) {
        const double before = HeapInUse();
        Xe_Dataset d;
        FillDataset(d, names);
        perRow = (HeapInUse() - before) / kRows;
        const Cols c{d.GetColIndex(u"id"),    d.GetColIndex(u"amount"), d.GetColIndex(u"name"),
                     d.GetColIndex(u"price"), d.GetColIndex(u"when"),   d.GetColIndex(u"note")};
        int64_t sum = 0;
        double total = 0;
        const int rows = d.GetRowCount();
        for (int r = 0; r < rows; ++r) read(d, c, r, sum, total);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
    }
    state.counters["heap_bytes_per_row"] = perRow;
    BenchSetPeak(state, [&] {
        auto* d = new Xe_Dataset;
        FillDataset(*d, names);
    });
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Cells copied out by value: the rows stay stored by kind.
void BM_DatasetAppendRead(benchmark::State& state) {
    Xe_Variant v;
    DatasetAppendRead(state, [&v](const Xe_Dataset& d, const Cols& c, int r, int64_t& sum, double& total) {
        d.GetColumnNF(r, c.id, v);
        sum += v.ToInteger();
        d.GetColumnNF(r, c.amount, v);
        total += v.ToDouble();
        d.GetColumnNF(r, c.name, v);
        sum += v.GetConstStr()->GetLength();
        d.GetColumnNF(r, c.price, v);
        sum += v.GetConstCurrency()->GetAmount();
        d.GetColumnNF(r, c.when, v);
        total += v.GetConstDateTime()->ToDouble();
        d.GetColumnNF(r, c.note, v);
        sum += v.GetConstStr()->GetLength();
    });
}

// Cells read by address: each row read so is laid out as variants (the cost of a
// caller that keeps a cell's address).
void BM_DatasetAppendReadByAddress(benchmark::State& state) {
    DatasetAppendRead(state, [](const Xe_Dataset& d, const Cols& c, int r, int64_t& sum, double& total) {
        sum += d.GetColumnNF(r, c.id)->ToInteger();
        total += d.GetColumnNF(r, c.amount)->ToDouble();
        sum += d.GetColumnNF(r, c.name)->GetConstStr()->GetLength();
        sum += d.GetColumnNF(r, c.price)->GetConstCurrency()->GetAmount();
        total += d.GetColumnNF(r, c.when)->GetConstDateTime()->ToDouble();
        sum += d.GetColumnNF(r, c.note)->GetConstStr()->GetLength();
    });
}

void BM_VectorAppendRead(benchmark::State& state) {
    const std::vector<std::u16string> names = StdNames();
    double perRow = 0;
    for (auto _ : state) {
        const double before = HeapInUse();
        std::vector<Row> rows;
        FillVector(rows, names);
        perRow = (HeapInUse() - before) / kRows;
        int64_t sum = 0;
        double total = 0;
        for (const Row& r : rows) {
            sum += r.id;
            total += r.amount;
            sum += (int64_t)r.name.size();
            sum += r.price;
            total += r.when;
            sum += (int64_t)r.note.size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
    }
    state.counters["heap_bytes_per_row"] = perRow;
    BenchSetPeak(state, [&] {
        auto* rows = new std::vector<Row>;
        FillVector(*rows, names);
    });
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows as bare rows of typed cells (no record, no dataset): what the cell
// storage itself costs per row, the part a dataset's record will hold.
void FillCellRows(std::vector<Xe_CellRow>& rows, const std::vector<Xe_WString>& names) {
    rows.resize(kRows);
    for (int i = 0; i < kRows; ++i) {
        Xe_CellRow& r = rows[i];
        r.Resize(6);
        r.SetInteger(0, (LONG)i);
        r.SetDecimal(1, i * 0.5);
        r.SetStr(2, names[i % kNames]);
        r.SetCurrency(3, Xe_Currency::FromAmount((int64_t)i * 2500));
        r.SetDate(4, Xe_DateTime(40000.0 + i % 3650));
        r.SetStr(5, names[(i * 7) % kNames]);
    }
}

void BM_CellRowsAppendRead(benchmark::State& state) {
    const std::vector<Xe_WString> names = WideNames();
    double perRow = 0;
    for (auto _ : state) {
        const double before = HeapInUse();
        std::vector<Xe_CellRow> rows;
        FillCellRows(rows, names);
        perRow = (HeapInUse() - before) / kRows;
        int64_t sum = 0;
        double total = 0;
        for (const Xe_CellRow& r : rows) {
            sum += r.Integer(0);
            total += r.Decimal(1);
            sum += r.Str(2)->GetLength();
            sum += r.Currency(3).GetAmount();
            total += r.Date(4).ToDouble();
            sum += r.Str(5)->GetLength();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
    }
    state.counters["heap_bytes_per_row"] = perRow;
    BenchSetPeak(state, [&] {
        auto* rows = new std::vector<Xe_CellRow>;
        FillCellRows(*rows, names);
    });
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_DatasetAppendRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DatasetAppendReadByAddress)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CellRowsAppendRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VectorAppendRead)->Unit(benchmark::kMillisecond)->Iterations(3);
