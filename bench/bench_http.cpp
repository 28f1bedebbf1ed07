// A 50 MB binary answer over loopback: the HTTP client library's HttpOpen and
// HttpRead (multi interface, body handed over piece by piece into the receive
// buffer) against libcurl's easy interface writing into memory.
// libcurl's header brings the C library's socket names along.
#define XEPORT_NATIVE_SOCKET_NAMES 1
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <string>

#include "XeHttpLib/Xe_HttpSet.h"
#include "xe_http_server.h"

namespace {

// Times how fast a 50 MB body can be pulled out of a loopback server in the same process, by two
// client stacks and with a new or a reused connection for each. Server() answers each request with
// the same pseudo-random bytes, so the four benchmarks differ only on the client side. The HttpSet
// pair opens a request and drains it through ReadToEnd; the libcurl pair collects the body in a
// string through ToString. Each pass checks the received length against kSize, and the same
// constant gives the byte rate.
constexpr size_t kSize = 50u * 1024 * 1024;

// Built on the first call and kept on the heap without a delete, so it outlives every benchmark
// and no shutdown order matters at exit.
xetest::TestHttpServer& Server() {
    static xetest::TestHttpServer* server = [] {
        auto* s = new xetest::TestHttpServer();
        std::string body(kSize, '\0');
        unsigned seed = 3;
        // The unsigned state wraps on overflow, which is well defined, and the byte is bits 16 to
        // 23 of it. From seed 3 the first state is 3 * 214013 + 2531011 = 3173050, and shifted
        // right by 16 that gives 48.
        for (auto& c : body) c = static_cast<char>((seed = seed * 214013 + 2531011) >> 16);
        s->SetHandler([body = std::move(body)](const xetest::HttpRequestSeen&) {
            xetest::HttpAnswer a;
            a.body = body;
            a.headers.emplace_back("Content-Type", "application/octet-stream");
            return a;
        });
        return s;
    }();
    return *server;
}

// Reads the body to its end into the receive buffer.
void ReadToEnd(Xe_HttpSet& set, benchmark::State& state) {
    // A positive result means there may be more to read, so the loop runs on it alone. Zero is
    // accepted as the end only if the whole length has arrived, which catches a body cut short.
    int rc;
    while ((rc = set.HttpRead(30)) > 0) {
    }
    if (rc != 0 || set.GetContentsLength() != static_cast<LONG>(kSize)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(set.GetContents().GetPtr(0));
}

void BM_HttpSetOpenRead(benchmark::State& state) {
    const std::string url = Server().Url("/data");
    const Xe_WString wurl(url.c_str(), static_cast<int>(url.size()), 65001);
    for (auto _ : state) {
        Xe_HttpSet set;
        set.SetDefault();
        set.ParseUrl(wurl);
        if (set.HttpOpen(u"GET", 30, nullptr, u"", 0, 0) != 0) state.SkipWithError("open failed");
        ReadToEnd(set, state);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
// Wall time is the measure because the thread also waits for the server, and CPU time would leave
// that waiting out.
BENCHMARK(BM_HttpSetOpenRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same over a kept-alive connection of a connection cache, as an adapter's jobs
// make their requests.
void BM_HttpSetOpenReadKeptAlive(benchmark::State& state) {
    const std::string url = Server().Url("/data");
    const Xe_WString wurl(url.c_str(), static_cast<int>(url.size()), 65001);
    // Declared outside the loop so that it outlives each pass's Xe_HttpSet, which holds a pointer
    // to it, and so that a connection can carry over from one pass to the next.
    xeport::inet::ConnectionCache cache(2);
    for (auto _ : state) {
        Xe_HttpSet set;
        set.SetConnectionCache(&cache);
        set.SetDefault();
        set.SetKeepAliveHeader(1);
        set.ParseUrl(wurl);
        if (set.HttpOpen(u"GET", 30, nullptr, u"", 0, 0, 1, wurl, 2, 60) != 0) state.SkipWithError("open failed");
        ReadToEnd(set, state);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_HttpSetOpenReadKeptAlive)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t ToString(char* data, size_t size, size_t count, void* out) {
    // libcurl delivers the body in many pieces, hence the append. It takes any return value other
    // than the number of bytes offered as a write error and ends the transfer.
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

void BM_CurlEasyIntoMemory(benchmark::State& state) {
    const std::string url = Server().Url("/data");
    for (auto _ : state) {
        std::string body;
        // Creating and cleaning up the handle inside the timed loop makes each pass pay for a new
        // connection.
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &ToString);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(easy) != CURLE_OK || body.size() != kSize) state.SkipWithError("curl failed");
        curl_easy_cleanup(easy);
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CurlEasyIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// One easy handle for every request: its connection is used again.
void BM_CurlEasyReusedIntoMemory(benchmark::State& state) {
    const std::string url = Server().Url("/data");
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &ToString);
    for (auto _ : state) {
        std::string body;
        // The string is new in each pass, so the handle must be pointed at it again before the
        // transfer; the old address is dead by then.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(easy) != CURLE_OK || body.size() != kSize) state.SkipWithError("curl failed");
        benchmark::DoNotOptimize(body.data());
    }
    curl_easy_cleanup(easy);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CurlEasyReusedIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
