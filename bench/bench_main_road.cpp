// The main road from the host's start to the first form's OnNavigateComplete("PellForm"),
// over loopback: the demo application served by the harness's folder server, the
// platform started as a single-form host. Cold runs start from an empty cache folder;
// warm runs start a new platform over the cache of an earlier run, so every document
// is revalidated (304). The floor is libcurl fetching the same documents, in the same
// order, from the same server: plain GETs when cold, GETs with If-None-Match when warm.
// libcurl's header brings the C library's socket names along.
#define XEPORT_NATIVE_SOCKET_NAMES 1
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_MainForm.h"
#include "xe_main_road.h"

#ifndef XE_DEMO_FOLDER
#error "XE_DEMO_FOLDER names the demo application's folder"
#endif

namespace {

using namespace xemainroad;

struct Fetched {
    std::string path;
    std::string etag;
};

FolderServer& Server() {
    static FolderServer* server = new FolderServer(XE_DEMO_FOLDER);
    return *server;
}

bool ReachedForm(const Road& road) {
    return road.Called("OnNavigateComplete(PellForm,");
}

// The first form's order callback has run, the second form it opens is built and the
// host heard the end of the busy state: no worker is left handing over when the
// platform closes.
bool OrderAnswered(const Road& road) {
    Xe_MainForm* form = road.FormOf("");
    const std::string done = form ? Road::Var(form, "doneLog") : std::string();
    if (done.empty() || done == "<none>") return false;
    Xe_MainForm* second = road.FormOf("app::second.xml");
    const std::string shown = second ? Road::Var(second, "shown") : std::string();
    if (shown.empty() || shown == "<none>") return false;
    const std::vector<std::string>& calls = road.Calls();
    for (size_t i = calls.size(); i-- > 0;)
        if (calls[i].rfind("OnCommunication(", 0) == 0) return calls[i].rfind("OnCommunication(0", 0) == 0;
    return true;
}

// One start up to the first form; the documents the server answered until then.
bool StartToForm(const Environment& env, std::vector<Fetched>* fetched) {
    Road road(env);
    Server().ClearLog();
    if (road.Start(Server().Url("start.xml")) != 0) return false;
    if (!road.RunUntil([&] { return ReachedForm(road); }, 10000)) return false;
    if (fetched) {
        fetched->clear();
        for (const ServedRequest& r : Server().Log())
            if (r.method == "GET") fetched->push_back({r.path, r.etag});
    }
    return road.RunUntil([&] { return OrderAnswered(road); }, 10000);
}

// The documents of the road, learned from one cold run.
const std::vector<Fetched>& Documents() {
    static std::vector<Fetched> documents = [] {
        std::vector<Fetched> list;
        Environment env;
        if (!env.Ok() || !StartToForm(env, &list)) list.clear();
        return list;
    }();
    return documents;
}

void BM_Platform(benchmark::State& state, bool warm) {
    if (Documents().empty()) {
        state.SkipWithError("the demo did not reach its first form");
        return;
    }
    std::unique_ptr<Environment> env;
    if (warm) {
        env = std::make_unique<Environment>();
        if (!StartToForm(*env, nullptr)) {
            state.SkipWithError("the cache could not be filled");
            return;
        }
    }
    // Where the time goes: the platform's initialisation and the host's first request,
    // then the downloads, hand-overs and form building up to the form's navigation.
    double initMs = 0, roadMs = 0;
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            env = std::make_unique<Environment>();
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        Road road(*env);
        const bool started = road.Start(Server().Url("start.xml")) == 0;
        const auto t1 = std::chrono::steady_clock::now();
        if (!started || !road.RunUntil([&] { return ReachedForm(road); }, 10000)) {
            state.SkipWithError("the first form was not reached");
            break;
        }
        const auto t2 = std::chrono::steady_clock::now();
        initMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        roadMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        // The order the form places on loading is let finish before the host ends:
        // neither is part of the road.
        state.PauseTiming();
        road.RunUntil([&] { return OrderAnswered(road); }, 10000);
        road.Shutdown();
        if (!warm) env.reset();
        state.ResumeTiming();
    }
    state.counters["documents"] = (double)Documents().size();
    state.counters["init_ms"] = benchmark::Counter(initMs, benchmark::Counter::kAvgIterations);
    state.counters["road_ms"] = benchmark::Counter(roadMs, benchmark::Counter::kAvgIterations);
}

size_t Discard(char*, size_t size, size_t count, void* userdata) {
    *static_cast<size_t*>(userdata) += size * count;
    return size * count;
}

void BM_Curl(benchmark::State& state, bool warm) {
    const std::vector<Fetched>& documents = Documents();
    if (documents.empty()) {
        state.SkipWithError("the demo did not reach its first form");
        return;
    }
    for (auto _ : state) {
        // A new handle per start, as a new process would have; its connection is
        // reused for the documents that follow.
        CURL* curl = curl_easy_init();
        size_t received = 0;
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
        for (const Fetched& d : documents) {
            const std::string url = Server().Origin() + d.path;
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_slist* headers = nullptr;
            if (warm) headers = curl_slist_append(headers, ("If-None-Match: " + d.etag).c_str());
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
            const CURLcode rc = curl_easy_perform(curl);
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
            curl_slist_free_all(headers);
            if (rc != CURLE_OK || status != (warm ? 304 : 200)) {
                state.SkipWithError("libcurl's fetch failed");
                break;
            }
        }
        curl_easy_cleanup(curl);
        benchmark::DoNotOptimize(received);
    }
    state.counters["documents"] = (double)documents.size();
}

BENCHMARK_CAPTURE(BM_Platform, cold, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Curl, cold, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Platform, warm, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Curl, warm, true)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
