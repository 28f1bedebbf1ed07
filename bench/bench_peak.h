// Peak memory of one run of a case, measured in a child process so that earlier cases
// and repetitions do not count: the resident peak the run reached (the inputs the
// parent made before are resident already and count in it), and what the run itself
// added, the larger of the resident growth and the heap's own count of bytes in use
// (freed heap pages inherited from the parent are reused without raising the resident
// size).
#pragma once

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

struct BenchPeak {
    double residentBytes = 0; // the process's resident peak during the run
    double addedBytes = 0;    // what the run added to what was there before
};

inline long BenchStatusKb(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0) kb = std::atol(line + n);
    std::fclose(f);
    return kb;
}

// What measure() gives in a fresh child process (a plain value, handed back through a
// pipe); a default value when the child cannot be made.
template <class T, class Measure> T BenchInChild(Measure measure) {
    T result{};
    int fds[2];
    if (pipe(fds) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        const T r = measure();
        (void)!write(fds[1], &r, sizeof r);
        _exit(0);
    }
    (void)!read(fds[0], &result, sizeof result);
    close(fds[0]);
    close(fds[1]);
    waitpid(pid, nullptr, 0);
    return result;
}

template <class Run> BenchPeak BenchPeakOf(Run run) {
    return BenchInChild<BenchPeak>([&] {
        // Pages the parent's earlier cases freed but the heap kept stay resident in the
        // child's copy: handed back first, they do not count as this case's.
        malloc_trim(0);
        // Starts the resident peak afresh at the current size.
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        const long before = BenchStatusKb("VmRSS:");
        const struct mallinfo2 m0 = mallinfo2();
        run();
        const struct mallinfo2 m1 = mallinfo2();
        BenchPeak p;
        const long hwm = BenchStatusKb("VmHWM:");
        p.residentBytes = (double)hwm * 1024.0;
        const double rss = (double)(hwm - before) * 1024.0;
        const double heap = (double)(m1.uordblks + m1.hblkhd) - (double)(m0.uordblks + m0.hblkhd);
        p.addedBytes = rss > heap ? rss : heap;
        return p;
    });
}

// The counters every case with a peak reports, in MB.
template <class Run> void BenchSetPeak(benchmark::State& state, Run run) {
    const BenchPeak p = BenchPeakOf(run);
    state.counters["peak_rss_mb"] = p.residentBytes / 1e6;
    state.counters["peak_added_mb"] = p.addedBytes / 1e6;
}
