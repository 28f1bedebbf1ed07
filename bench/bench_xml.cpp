// Start and form documents: a 10 MB UTF-8 document parsed into the tree and written
// back, and the tokenizer alone, against libxml2 (xmlReadMemory / xmlDocDumpMemory),
// pugixml (load_buffer / save), expat (the tokenizer's peer) and memcpy of the same
// bytes (the floor), in the same run. Each peer is built in when its development
// package is present. Every case runs once untimed before it is measured and is
// repeated, so the times are warm; the first parse of a fresh process (first touches
// of new pages) is measured apart in a child process and reported as the counters
// cold_ms and cold_faults. The tree's peak memory per input byte is measured in a
// child process too (resident peak and heap in use, the larger).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "XeClassLib/Xe_SAXIterator.h"
#include "bench_peak.h"
#include "XeClassLib/Xe_XmlDOM.h"

#if XE_BENCH_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif
#if XE_BENCH_PUGIXML
#include <pugixml.hpp>
#endif
#if XE_BENCH_EXPAT
#include <expat.h>
#endif

namespace {

// A form-like document: datasets of rows with attributes, labels with mixed
// content, entities, non-ASCII text and scripts in CDATA.
const std::string& Document() {
    static const std::string doc = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Form id=\"Big\" "
                        "title=\"Orders &amp; more\">\n";
        char line[512];
        for (int i = 0; s.size() < 10u * 1024 * 1024; ++i) {
            std::snprintf(
                line, sizeof line,
                "  <Row id=\"r%d\" code=\"C%05d\" amount=\"%d.%02d\" flag=\"%s\">\n"
                "    <Name>Caf\xC3\xA9 \xEA\xB0\x80\xEB\x82\x98 item %d</Name>\n"
                "    <Memo>before <b>bold</b> &lt;after&gt; %d</Memo>\n"
                "    <Edit id=\"e%d\" value=\"\" mask=\"###-####\"/>\n"
                "%s  </Row>\n",
                i, i % 100000, i * 7 % 10000, i % 100, i % 3 ? "true" : "false", i, i, i,
                i % 10 == 0 ? "    <Script><![CDATA[if (a < b && c > d) f();]]></Script>\n" : "");
            s += line;
        }
        s += "</Form>\n";
        return s;
    }();
    return doc;
}

const Xe_Buffer& DocumentBuffer() {
    static const Xe_Buffer b((const BYTE*)Document().data(), (LONG)Document().size());
    return b;
}

// Bytes of peak memory per input byte while the tree of the document is built.
template <class Build> double PeakPerByte(Build build) {
    const std::string& doc = Document();
    return BenchPeakOf(build).addedBytes / (double)doc.size();
}

// Milliseconds and minor page faults of one run in a fresh child process: the first
// touches of memory that warm repetitions no longer pay.
struct Cold {
    double ms = 0;
    double faults = 0;
};
template <class Run> Cold ColdRun(Run run) {
    Document(); // the input is made before the child starts and is not counted
    return BenchInChild<Cold>([&] {
        struct rusage r0, r1;
        getrusage(RUSAGE_SELF, &r0);
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const auto t1 = std::chrono::steady_clock::now();
        getrusage(RUSAGE_SELF, &r1);
        Cold c;
        c.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        c.faults = (double)(r1.ru_minflt - r0.ru_minflt);
        return c;
    });
}

void SetCold(benchmark::State& state, const Cold& cold) {
    state.counters["cold_ms"] = cold.ms;
    state.counters["cold_faults"] = cold.faults;
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)Document().size());
}

// ---- ours

// Warm repetitions: each case runs once untimed, then is measured five times.
#define XE_XML_BENCH(fn)                                                                           \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)

void BM_Memcpy(benchmark::State& state) {
    const std::string& doc = Document();
    std::vector<char> to(doc.size());
    std::memcpy(to.data(), doc.data(), doc.size());
    for (auto _ : state) {
        std::memcpy(to.data(), doc.data(), doc.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
    SetCold(state, ColdRun([&] {
                std::vector<char> fresh(doc.size());
                std::memcpy(fresh.data(), doc.data(), doc.size());
                benchmark::DoNotOptimize(fresh.data());
            }));
}
XE_XML_BENCH(BM_Memcpy);

void BM_Kestrova_TreeParse(benchmark::State& state) {
    const Xe_Buffer& in = DocumentBuffer();
    {
        Xe_XmlDOM warm(65001);
        warm.LoadXML(in);
    }
    for (auto _ : state) {
        Xe_XmlDOM dom(65001);
        benchmark::DoNotOptimize(dom.LoadXML(in));
    }
    SetBytes(state);
    state.counters["peak_per_byte"] = PeakPerByte([&] {
        Xe_XmlDOM* dom = new Xe_XmlDOM(65001);
        dom->LoadXML(DocumentBuffer());
    });
    SetCold(state, ColdRun([&] {
                Xe_XmlDOM* dom = new Xe_XmlDOM(65001);
                dom->LoadXML(in);
            }));
}
XE_XML_BENCH(BM_Kestrova_TreeParse);

void BM_Kestrova_TreeWrite(benchmark::State& state) {
    Xe_XmlDOM dom(65001);
    dom.LoadXML(DocumentBuffer());
    {
        Xe_Buffer warm;
        dom.SaveXML(warm, 0, 65001);
    }
    for (auto _ : state) {
        Xe_Buffer out;
        dom.SaveXML(out, 0, 65001);
        benchmark::DoNotOptimize(out.GetLength());
    }
    SetBytes(state);
    SetCold(state, ColdRun([&] {
                Xe_Buffer* out = new Xe_Buffer;
                dom.SaveXML(*out, 0, 65001);
            }));
}
XE_XML_BENCH(BM_Kestrova_TreeWrite);

class NullHandler : public Xe_SAXCtxHandler {
public:
    int OnGetCodePage(unsigned int) override { return 1; }
    int OnXmlElement(const Xe_WString&, const WCHAR*, int) override { return 1; }
    int OnDocType(const Xe_WString&, const WCHAR*, int) override { return 1; }
    int OnSingleElement(const Xe_WString&, const WCHAR*, int) override { return ++n, 1; }
    int OnBeginElement(const Xe_WString&, const WCHAR*, int) override { return ++n, 0; }
    int OnEndElement(const Xe_WString&, int&) override { return 1; }
    int OnSpace(const WCHAR*, int) override { return 1; }
    int OnText(const WCHAR*, int) override { return 1; }
    int OnCData(const WCHAR*, int) override { return 1; }
    int OnComment(const WCHAR*, int) override { return 1; }
    long n = 0;
};

void BM_Kestrova_Tokenize(benchmark::State& state) {
    const std::string& doc = Document();
    auto once = [&] {
        NullHandler h;
        Xe_SAXIterator it(&h);
        return it.Parse(doc.data(), (int)doc.size(), 65001);
    };
    once();
    for (auto _ : state) benchmark::DoNotOptimize(once());
    SetBytes(state);
    SetCold(state, ColdRun(once));
}
XE_XML_BENCH(BM_Kestrova_Tokenize);

// UTF-16 input keeps its own path: the same document converted once beforehand.
void BM_Kestrova_TokenizeUtf16(benchmark::State& state) {
    static const Xe_WString wide(Document().data(), (int)Document().size(), 65001);
    auto once = [&] {
        NullHandler h;
        Xe_SAXIterator it(&h);
        return it.Parse((const WCHAR*)wide, wide.GetLength());
    };
    once();
    for (auto _ : state) benchmark::DoNotOptimize(once());
    SetBytes(state);
}
XE_XML_BENCH(BM_Kestrova_TokenizeUtf16);

// ---- peers

#if XE_BENCH_LIBXML2
// The tree drops text that is only white space, as pugixml does by default: libxml2
// is asked to drop it too, so that all three build the same nodes.
xmlDocPtr Libxml2Tree(const std::string& doc) {
    return xmlReadMemory(doc.data(), (int)doc.size(), "doc.xml", nullptr, XML_PARSE_NOBLANKS);
}

void BM_Libxml2_TreeParse(benchmark::State& state) {
    const std::string& doc = Document();
    xmlFreeDoc(Libxml2Tree(doc));
    for (auto _ : state) {
        xmlDocPtr d = Libxml2Tree(doc);
        benchmark::DoNotOptimize(d);
        xmlFreeDoc(d);
    }
    SetBytes(state);
    state.counters["peak_per_byte"] = PeakPerByte([&] { benchmark::DoNotOptimize(Libxml2Tree(doc)); });
    SetCold(state, ColdRun([&] { benchmark::DoNotOptimize(Libxml2Tree(doc)); }));
}
XE_XML_BENCH(BM_Libxml2_TreeParse);

void BM_Libxml2_TreeWrite(benchmark::State& state) {
    const std::string& doc = Document();
    xmlDocPtr d = xmlReadMemory(doc.data(), (int)doc.size(), "doc.xml", nullptr, 0);
    auto once = [&] {
        xmlChar* out = nullptr;
        int size = 0;
        xmlDocDumpMemory(d, &out, &size);
        benchmark::DoNotOptimize(size);
        return out;
    };
    xmlFree(once());
    for (auto _ : state) xmlFree(once());
    SetBytes(state);
    SetCold(state, ColdRun(once));
    xmlFreeDoc(d);
}
XE_XML_BENCH(BM_Libxml2_TreeWrite);
#endif

#if XE_BENCH_PUGIXML
void BM_Pugixml_TreeParse(benchmark::State& state) {
    const std::string& doc = Document();
    {
        pugi::xml_document warm;
        warm.load_buffer(doc.data(), doc.size());
    }
    for (auto _ : state) {
        pugi::xml_document d;
        benchmark::DoNotOptimize(d.load_buffer(doc.data(), doc.size()));
    }
    SetBytes(state);
    state.counters["peak_per_byte"] = PeakPerByte([&] {
        auto* d = new pugi::xml_document;
        d->load_buffer(doc.data(), doc.size());
    });
    SetCold(state, ColdRun([&] {
                auto* d = new pugi::xml_document;
                d->load_buffer(doc.data(), doc.size());
            }));
}
XE_XML_BENCH(BM_Pugixml_TreeParse);

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append((const char*)data, size); }
};

void BM_Pugixml_TreeWrite(benchmark::State& state) {
    const std::string& doc = Document();
    pugi::xml_document d;
    d.load_buffer(doc.data(), doc.size());
    auto once = [&] {
        StringWriter w;
        d.save(w, "", pugi::format_raw);
        return w.out.size();
    };
    once();
    for (auto _ : state) benchmark::DoNotOptimize(once());
    SetBytes(state);
    SetCold(state, ColdRun(once));
}
XE_XML_BENCH(BM_Pugixml_TreeWrite);
#endif

#if XE_BENCH_EXPAT
void BM_Expat_Tokenize(benchmark::State& state) {
    const std::string& doc = Document();
    auto once = [&] {
        XML_Parser p = XML_ParserCreate(nullptr);
        long n = 0;
        XML_SetUserData(p, &n);
        XML_SetElementHandler(
            p, [](void* u, const XML_Char*, const XML_Char**) { ++*static_cast<long*>(u); },
            [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
        const int ok = XML_Parse(p, doc.data(), (int)doc.size(), 1);
        XML_ParserFree(p);
        return ok;
    };
    once();
    for (auto _ : state) benchmark::DoNotOptimize(once());
    SetBytes(state);
    SetCold(state, ColdRun(once));
}
XE_XML_BENCH(BM_Expat_Tokenize);
#endif

} // namespace
