// The three stream formats on one dataset of XE_BENCH_ROWS rows (default 1M) and
// six typed columns: save and load of the binary second layout, the XML stream and
// the CSV stream, against memcpy of the same bytes (the floor), libxml2's SAX parse
// of the same XML text (tokenising only), and a minimal split-and-convert loop over
// the same CSV bytes. Bytes per second are counted over the stream's size. The XML
// document is also read through its document tree, as the document reader did
// before it read the tokens as they come. Each case reports the peak memory of one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "XeClassLib/Xe_DataStream.h"
#include "bench_peak.h"
#include "xe_xml_stream_test.h"

#ifdef XE_BENCH_LIBXML2
#include <libxml/parser.h>
#endif

namespace {

// Builds one dataset and its three saved streams in memory once, then times saving from the lists
// and loading from the streams. Each case fetches the data through Shared() before its timed loop,
// so the first case to run pays for the building outside its own timing. The cases share those
// lists and buffers and must only read them. Save cases write to a new buffer and load cases fill
// new lists on each pass. The save, load and parse cases then give BenchSetPeak one more run for
// the memory figure.
int Rows() {
    const char* env = std::getenv("XE_BENCH_ROWS");
    // atoi gives 0 for text that is not a number, so such a setting builds a dataset without rows.
    return env ? std::atoi(env) : 1000000;
}

// The lists feed the save cases, and the buffers feed the load cases and give the byte counts. The
// two texts are converted ahead of time, so the cases that read them do not pay for the
// conversion.
struct Data {
    Xe_VariableList vars;
    Xe_DatasetList list;
    Xe_Buffer bin, xml, csv;
    Xe_WString xmlText, csvText;
};

// The static pointer runs the lambda once, on the first call, and the object is never deleted, so
// references to it stay good until the process ends.
Data& Shared() {
    static Data* d = [] {
        auto* data = new Data;
        Xe_Dataset ds(u"bench");
        ds.AddColumn(u"id", XE_COL_INT, 4, 1);
        ds.AddColumn(u"qty", XE_COL_INT, 4, 1);
        ds.AddColumn(u"price", XE_COL_DECIMAL, 8, 1);
        ds.AddColumn(u"name", XE_COL_STRING, 20, 1);
        ds.AddColumn(u"code", XE_COL_STRING, 8, 1);
        ds.AddColumn(u"amount", XE_COL_DECIMAL, 8, 1);
        const int rows = Rows();
        // The values depend on i alone, so each run saves the same content. Row 9, for example,
        // gets id 9, qty 9, price 2.25, name "customer Jx", code "M9Z9" and amount 13.5.
        for (int i = 0; i < rows; ++i) {
            const int r = ds.AppendRow(0);
            ds.SetColumnNF(r, 0, (LONG)i);
            ds.SetColumnNF(r, 1, (LONG)(i % 977));
            ds.SetColumnNF(r, 2, (i % 10007) * 0.25);
            const std::u16string name =
                u"customer " + std::u16string(1, (char16_t)(u'A' + i % 26)) + u"x";
            ds.SetColumnNF(r, 3, Xe_WString(name.c_str()));
            const WCHAR code[5] = {(WCHAR)(u'K' + i % 7), (WCHAR)(u'0' + i % 10), u'Z', u'9', 0};
            ds.SetColumnNF(r, 4, Xe_WString(code));
            ds.SetColumnNF(r, 5, i * 1.5);
        }
        data->list.AddDataset(u"bench", &ds);
        data->vars.AddVariable(u"user", Xe_Variant(Xe_WString(u"kim")));
        XeBinStreamSave(data->vars, data->list, data->bin, 0, 4000, 0);
        XeXmlStreamSave(data->vars, data->list, data->xml, 65001, nullptr, 0);
        XeCsvStreamSave(data->vars, data->list, data->csv, 65001, nullptr, 0);
        data->xmlText.Set((const char*)data->xml.GetPtr(0), data->xml.GetLength(), 65001);
        // The CSV reader sees the text after the "CSV:" line, as the data stream hands it.
        const char* c = data->csv;
        const char* nl =
            static_cast<const char*>(std::memchr(c, '\n', (size_t)data->csv.GetLength()));
        // Without a newline the text starts at 0. Otherwise it starts just after the first one,
        // and the buffer's last byte is left out in both cases.
        const int from = nl ? (int)(nl - c) + 1 : 0;
        data->csvText.Set(c + from, data->csv.GetLength() - from - 1, 65001);
        return data;
    }();
    return *d;
}

// The target is allocated and zeroed before the loop, so only the copy is timed. DoNotOptimize and
// ClobberMemory keep the compiler from dropping a copy whose result nobody reads.
void Memcpy(benchmark::State& state, const Xe_Buffer& b) {
    std::vector<char> to((size_t)b.GetLength());
    for (auto _ : state) {
        std::memcpy(to.data(), b.GetPtr(0), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * b.GetLength());
}

void BM_MemcpyBin(benchmark::State& s) {
    Memcpy(s, Shared().bin);
}
void BM_MemcpyXml(benchmark::State& s) {
    Memcpy(s, Shared().xml);
}
void BM_MemcpyCsv(benchmark::State& s) {
    Memcpy(s, Shared().csv);
}

void BM_BinSave(benchmark::State& state) {
    Data& d = Shared();
    for (auto _ : state) {
        // A new buffer on each pass puts its growth and its release into the measured time.
        Xe_Buffer out;
        benchmark::DoNotOptimize(XeBinStreamSave(d.vars, d.list, out, 0, 4000, 0));
    }
    // The extra run comes after the timed loop and does not count as an iteration. Its output
    // buffer is still allocated when the lambda returns.
    BenchSetPeak(state, [&] {
        benchmark::DoNotOptimize(XeBinStreamSave(d.vars, d.list, *new Xe_Buffer, 0, 4000, 0));
    });
    state.SetBytesProcessed((int64_t)state.iterations() * d.bin.GetLength());
}

// The same save from the rows of the loaded stream, as an answer's rows are held
// when it goes out again.
void BM_BinSaveLoaded(benchmark::State& state) {
    Data& d = Shared();
    // Benchmark may call this function several times while it looks for an iteration count. The
    // statics make the load happen once, and vars has to exist before the next initializer fills
    // it.
    static Xe_VariableList* vars = new Xe_VariableList;
    static Xe_DatasetList* loaded = [&d] {
        auto* list = new Xe_DatasetList;
        XeBinStreamLoad(*vars, *list, d.bin, 0);
        return list;
    }();
    for (auto _ : state) {
        Xe_Buffer out;
        benchmark::DoNotOptimize(XeBinStreamSave(*vars, *loaded, out, 0, 4000, 0));
    }
    BenchSetPeak(state, [&] {
        benchmark::DoNotOptimize(XeBinStreamSave(*vars, *loaded, *new Xe_Buffer, 0, 4000, 0));
    });
    state.SetBytesProcessed((int64_t)state.iterations() * d.bin.GetLength());
}

void BM_BinLoad(benchmark::State& state) {
    Data& d = Shared();
    for (auto _ : state) {
        // The lists are built and destroyed inside the loop, so no load adds to the rows of an
        // earlier one, and freeing the rows is part of the time.
        Xe_VariableList v;
        Xe_DatasetList l;
        benchmark::DoNotOptimize(XeBinStreamLoad(v, l, d.bin, 0));
    }
    BenchSetPeak(state, [&] {
        benchmark::DoNotOptimize(
            XeBinStreamLoad(*new Xe_VariableList, *new Xe_DatasetList, d.bin, 0));
    });
    state.SetBytesProcessed((int64_t)state.iterations() * d.bin.GetLength());
}

void BM_XmlSave(benchmark::State& state) {
    Data& d = Shared();
    for (auto _ : state) {
        Xe_Buffer out;
        benchmark::DoNotOptimize(XeXmlStreamSave(d.vars, d.list, out, 65001, nullptr, 0));
    }
    BenchSetPeak(state, [&] {
        benchmark::DoNotOptimize(
            XeXmlStreamSave(d.vars, d.list, *new Xe_Buffer, 65001, nullptr, 0));
    });
    state.SetBytesProcessed((int64_t)state.iterations() * d.xml.GetLength());
}

void BM_XmlLoadDocument(benchmark::State& state) {
    Data& d = Shared();
    for (auto _ : state) {
        Xe_VariableList v;
        Xe_DatasetList l;
        // Set back to 0 for each pass, so a load starts from the same state as the first.
        unsigned cp = 0;
        benchmark::DoNotOptimize(XeXmlStreamLoad(v, l, d.xml, cp));
    }
    BenchSetPeak(state, [&] {
        unsigned cp = 0;
        benchmark::DoNotOptimize(
            XeXmlStreamLoad(*new Xe_VariableList, *new Xe_DatasetList, d.xml, cp));
    });
    state.SetBytesProcessed((int64_t)state.iterations() * d.xml.GetLength());
}

// The reading the document reader replaces: the whole document tree first, then
// the lists read from it.
void BM_XmlLoadDocumentTree(benchmark::State& state) {
    Data& d = Shared();
    for (auto _ : state) {
        Xe_VariableList v;
        Xe_DatasetList l;
        unsigned cp = 0;
        benchmark::DoNotOptimize(xe_xml_stream_test::TreeLoad(v, l, d.xml, cp));
    }
    BenchSetPeak(state, [&] {
        unsigned cp = 0;
        benchmark::DoNotOptimize(xe_xml_stream_test::TreeLoad(*new Xe_VariableList,
                                                              *new Xe_DatasetList, d.xml, cp));
    });
    state.SetBytesProcessed((int64_t)state.iterations() * d.xml.GetLength());
}

// The XML text through the tokenizer as it would come, handed on in the pieces it takes.
void StreamLoad(const Xe_WString& text, Xe_VariableList& v, Xe_DatasetList& l) {
    xe_xml_stream_test::StreamRead(text, v, l);
}

// This starts from the text already converted in Shared(), while the document cases start from the
// bytes. The rate is still counted over the byte stream, so the figures share one unit.
void BM_XmlLoadStreaming(benchmark::State& state) {
    Data& d = Shared();
    for (auto _ : state) {
        Xe_VariableList v;
        Xe_DatasetList l;
        StreamLoad(d.xmlText, v, l);
        benchmark::DoNotOptimize(l.Count());
    }
    BenchSetPeak(state, [&] { StreamLoad(d.xmlText, *new Xe_VariableList, *new Xe_DatasetList); });
    state.SetBytesProcessed((int64_t)state.iterations() * d.xml.GetLength());
}

#ifdef XE_BENCH_LIBXML2
void BM_Libxml2Sax(benchmark::State& state) {
    Data& d = Shared();
    xmlSAXHandler sax;
    // Handlers left null are skipped by the parser. The magic number makes libxml2 use the
    // namespace-aware element callbacks, and the three empty ones keep the cost of the calls
    // without doing any work in them.
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*, int,
                            const xmlChar**, int, int, const xmlChar**) {};
    sax.endElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*) {};
    sax.characters = [](void*, const xmlChar*, int) {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            xmlSAXUserParseMemory(&sax, nullptr, (const char*)d.xml.GetPtr(0), d.xml.GetLength()));
    }
    BenchSetPeak(state, [&] {
        benchmark::DoNotOptimize(
            xmlSAXUserParseMemory(&sax, nullptr, (const char*)d.xml.GetPtr(0), d.xml.GetLength()));
    });
    state.SetBytesProcessed((int64_t)state.iterations() * d.xml.GetLength());
}
BENCHMARK(BM_Libxml2Sax)->Unit(benchmark::kMillisecond);
#endif

void BM_CsvSave(benchmark::State& state) {
    Data& d = Shared();
    for (auto _ : state) {
        Xe_Buffer out;
        benchmark::DoNotOptimize(XeCsvStreamSave(d.vars, d.list, out, 65001, nullptr, 0));
    }
    BenchSetPeak(state, [&] {
        benchmark::DoNotOptimize(
            XeCsvStreamSave(d.vars, d.list, *new Xe_Buffer, 65001, nullptr, 0));
    });
    state.SetBytesProcessed((int64_t)state.iterations() * d.csv.GetLength());
}

void BM_CsvLoad(benchmark::State& state) {
    Data& d = Shared();
    for (auto _ : state) {
        Xe_VariableList v;
        Xe_DatasetList l;
        // The id and phase are passed into the load, so they are made anew for each pass and
        // nothing carries over from the last one.
        Xe_WString id;
        int phase = 0;
        benchmark::DoNotOptimize(XeCsvStreamLoad(v, l, d.csvText, id, phase));
    }
    BenchSetPeak(state, [&] {
        Xe_WString id;
        int phase = 0;
        benchmark::DoNotOptimize(
            XeCsvStreamLoad(*new Xe_VariableList, *new Xe_DatasetList, d.csvText, id, phase));
    });
    state.SetBytesProcessed((int64_t)state.iterations() * d.csv.GetLength());
}

// The peer: split each line at commas outside quotes and convert the fields by
// type into plain C++ values.
struct PlainRow {
    // SplitCsv fills this by position, so the order of the members must match its braces.
    long id, qty;
    double price;
    std::string name, code;
    double amount;
};

void SplitCsv(const char* begin, const char* end, std::vector<PlainRow>& rows) {
    const char* p = begin;
    int line = 0;
    // The strings are cleared for each line but kept between lines, so their memory is used again.
    std::string fields[6];
    while (p < end) {
        const char* q = p;
        bool quoted = false;
        int k = 0;
        for (auto& f : fields) f.clear();
        // A newline inside quotes does not end the line, because the flag is tested first. Quotes
        // and carriage returns are not copied, and text past the sixth field is dropped.
        while (q < end && (quoted || *q != '\n')) {
            const char c = *q++;
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                ++k;
            else if (c != '\r' && k < 6)
                fields[k] += c;
        }
        if (line++ >= 4 && k == 5) {
            // Columns in id order: amount, code, id, name, price, qty.
            rows.push_back(PlainRow{std::strtol(fields[2].c_str(), nullptr, 10),
                                    std::strtol(fields[5].c_str(), nullptr, 10),
                                    std::strtod(fields[4].c_str(), nullptr), fields[3], fields[1],
                                    std::strtod(fields[0].c_str(), nullptr)});
        }
        // Steps over the newline. When the last line has none, p ends up beyond end and the loop
        // stops.
        p = q + 1;
    }
}

void BM_CsvMinimalLoop(benchmark::State& state) {
    Data& d = Shared();
    const char* begin = d.csv;
    // This reads the whole stream, its first line included, which SplitCsv counts among the four
    // it passes over. The last byte is left out, as it is for csvText.
    const char* end = begin + d.csv.GetLength() - 1;
    for (auto _ : state) {
        std::vector<PlainRow> rows;
        SplitCsv(begin, end, rows);
        benchmark::DoNotOptimize(rows.data());
    }
    BenchSetPeak(state, [&] { SplitCsv(begin, end, *new std::vector<PlainRow>); });
    state.SetBytesProcessed((int64_t)state.iterations() * d.csv.GetLength());
}

// Cases run in the order they are registered, so each memcpy floor is printed ahead of its format.
// The XML cases run three times and report only the aggregates, which evens out noise between the
// readers being compared.
BENCHMARK(BM_MemcpyBin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinSaveLoaded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyXml)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlSave)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlLoadDocument)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlLoadDocumentTree)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlLoadStreaming)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MemcpyCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvMinimalLoop)->Unit(benchmark::kMillisecond);

} // namespace
