// Conversions and codecs against the standard tools on the same bytes, made here:
// 8 MB of Korean text in code page 949 (MultiByteToWideChar / WideCharToMultiByte,
// a size query and the conversion, against glibc's iconv(3), the code behind the
// iconv tool), Base64 of 8 MB of bytes (against the base64 tool), SHA-1 of 32 MB
// (against sha1sum) and the gzip decode of one 19 MB stream (against zcat). The tools
// run as child processes over a file on a memory-backed folder, their output to
// /dev/null, so their numbers include starting the process and reading the file (a
// millisecond or two); compare the real times, or on a busy machine the processor
// times (the CPU column against the tools' child_cpu_ms).
#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <xeport/codepage.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_Compress.h"
#include "XeClassLib/Xe_Digest.h"
#include "bench_lcg.h"

extern char** environ;

namespace {

// Hangul syllables in words, with spaces, digits and line breaks.
const std::u16string& KoreanText() {
    static const std::u16string text = [] {
        std::u16string s;
        const size_t chars = 4 * 1024 * 1024; // about 8 MB in code page 949
        s.reserve(chars + 16);
        BenchLcg rng(2024);
        while (s.size() < chars) {
            const unsigned word = 1 + rng.Next() % 5;
            for (unsigned i = 0; i < word; ++i) s += (char16_t)(0xAC00 + rng.Next() % 2350);
            const unsigned r = rng.Next() % 16;
            s += r == 0 ? u'\n' : r == 1 ? u'1' : u' ';
        }
        return s;
    }();
    return text;
}

// The Korean text in a code page.
std::string KoreanIn(UINT codePage) {
    const std::u16string& w = KoreanText();
    const int n = WideCharToMultiByte(codePage, 0, (LPCWSTR)w.data(), (int)w.size(), nullptr, 0,
                                      nullptr, nullptr);
    std::string b((size_t)n, '\0');
    WideCharToMultiByte(codePage, 0, (LPCWSTR)w.data(), (int)w.size(), b.data(), n, nullptr, nullptr);
    return b;
}

const std::string& KoreanBytes() {
    static const std::string bytes = KoreanIn(949);
    return bytes;
}

std::vector<unsigned char> RandomBytes(size_t n, unsigned seed) {
    std::vector<unsigned char> b(n);
    BenchLcg rng(2024);
    rng.state = seed;
    for (auto& c : b) c = (unsigned char)(rng.Next() >> 3);
    return b;
}

// Record-like text that gzip shrinks about as much as real answers.
std::vector<unsigned char> RecordText(size_t n) {
    static const char* const names[] = {"Kim", "Lee", "Park", "Choi", "Jung", "Kang"};
    std::string s;
    s.reserve(n + 128);
    BenchLcg rng(2024);
    for (unsigned id = 1; s.size() < n; ++id) {
        char line[160];
        std::snprintf(line, sizeof line, "<row id=\"%u\" name=\"%s\" amount=\"%u.%02u\" date=\"2024%02u%02u\"/>\n",
                      id, names[rng.Next() % 6], rng.Next(), rng.Next() % 100, 1 + rng.Next() % 12,
                      1 + rng.Next() % 28);
        s += line;
    }
    s.resize(n);
    return std::vector<unsigned char>(s.begin(), s.end());
}

std::string ScratchFile(const char* name, const void* data, size_t n) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = std::string(dir) + "/kestrova-bench-" + std::to_string(getpid()) + "-" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(data, 1, n, f);
        std::fclose(f);
    }
    return path;
}

// Runs a tool with the file as standard input and /dev/null as output; true on exit 0.
// cpu gets the processor time the child used, in seconds.
bool RunTool(const std::vector<std::string>& args, const std::string& input, double* cpu) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    int status = 0;
    struct rusage use {};
    wait4(pid, &status, 0, &use);
    *cpu += use.ru_utime.tv_sec + use.ru_stime.tv_sec +
            (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The child's processor time per run is the counter child_cpu_ms: on a busy machine
// compare it with the CPU column of our own runs.
void ToolBench(benchmark::State& state, const std::vector<std::string>& args, const std::string& file,
               size_t bytes) {
    double cpu = 0;
    for (auto _ : state)
        if (!RunTool(args, file, &cpu)) {
            state.SkipWithError("the tool is missing or failed");
            break;
        }
    state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
    if (state.iterations() > 0)
        state.counters["child_cpu_ms"] = cpu * 1000 / (double)state.iterations();
}

// One conversion of n bytes by iconv per iteration, into a buffer of room bytes.
void IconvBench(benchmark::State& state, const char* to, const char* from, const char* in,
                size_t n, size_t room) {
    std::string out(room, '\0');
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) {
        state.SkipWithError("iconv lacks the code page");
        return;
    }
    for (auto _ : state) {
        char* src = const_cast<char*>(in);
        size_t left = n;
        char* dst = out.data();
        size_t space = out.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        iconv(cd, &src, &left, &dst, &space);
        benchmark::DoNotOptimize(space);
    }
    iconv_close(cd);
    state.SetBytesProcessed((int64_t)(state.iterations() * n));
}

// A size query and the conversion per iteration, as callers of the layer do.
void ToWideBench(benchmark::State& state, UINT codePage, const std::string& in) {
    std::u16string out(in.size(), u'\0');
    for (auto _ : state) {
        const int n = MultiByteToWideChar(codePage, 0, in.data(), (int)in.size(), nullptr, 0);
        const int got = MultiByteToWideChar(codePage, 0, in.data(), (int)in.size(), (LPWSTR)out.data(), n);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * in.size()));
}

// ---- code page 949 to UTF-16 and back

void BM_MultiByteToWideChar949(benchmark::State& state) {
    ToWideBench(state, 949, KoreanBytes());
}
BENCHMARK(BM_MultiByteToWideChar949)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Iconv949ToUtf16(benchmark::State& state) {
    const std::string& in = KoreanBytes();
    IconvBench(state, "UTF-16LE", "CP949", in.data(), in.size(), in.size() * 2);
}
BENCHMARK(BM_Iconv949ToUtf16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WideCharToMultiByte949(benchmark::State& state) {
    const std::u16string& in = KoreanText();
    std::string out(in.size() * 2 + 16, '\0');
    for (auto _ : state) {
        const int n = WideCharToMultiByte(949, 0, (LPCWSTR)in.data(), (int)in.size(), nullptr, 0,
                                          nullptr, nullptr);
        const int got = WideCharToMultiByte(949, 0, (LPCWSTR)in.data(), (int)in.size(), out.data(), n,
                                            nullptr, nullptr);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * in.size() * 2));
}
BENCHMARK(BM_WideCharToMultiByte949)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IconvUtf16To949(benchmark::State& state) {
    const std::u16string& in = KoreanText();
    IconvBench(state, "CP949", "UTF-16LE", reinterpret_cast<const char*>(in.data()), in.size() * 2,
               in.size() * 2 + 16);
}
BENCHMARK(BM_IconvUtf16To949)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- UTF-8 to UTF-16 (the same Korean text)

const std::string& KoreanUtf8() {
    static const std::string bytes = KoreanIn(65001);
    return bytes;
}

void BM_MultiByteToWideCharUtf8(benchmark::State& state) {
    ToWideBench(state, 65001, KoreanUtf8());
}
BENCHMARK(BM_MultiByteToWideCharUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IconvUtf8ToUtf16(benchmark::State& state) {
    const std::string& in = KoreanUtf8();
    IconvBench(state, "UTF-16LE", "UTF-8", in.data(), in.size(), in.size() * 2);
}
BENCHMARK(BM_IconvUtf8ToUtf16)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Base64

constexpr size_t kBase64Bytes = 8 * 1024 * 1024;

void BM_Base64Encode(benchmark::State& state) {
    const std::vector<unsigned char> bytes = RandomBytes(kBase64Bytes, 7);
    const Xe_Buffer b(bytes.data(), (LONG)bytes.size());
    for (auto _ : state) {
        Xe_AString s = b.EncodeBase64();
        benchmark::DoNotOptimize(s.GetLength());
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Base64EncodeTool(benchmark::State& state) {
    const std::vector<unsigned char> bytes = RandomBytes(kBase64Bytes, 7);
    const std::string file = ScratchFile("b64in", bytes.data(), bytes.size());
    ToolBench(state, {"base64", "-w", "0"}, file, bytes.size());
    unlink(file.c_str());
}
BENCHMARK(BM_Base64EncodeTool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Base64Decode(benchmark::State& state) {
    const std::vector<unsigned char> bytes = RandomBytes(kBase64Bytes, 7);
    const Xe_AString text = Xe_Buffer(bytes.data(), (LONG)bytes.size()).EncodeBase64();
    for (auto _ : state) {
        Xe_Buffer out;
        out.DecodeBase64(text, text.GetLength());
        benchmark::DoNotOptimize(out.GetLength());
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Base64DecodeTool(benchmark::State& state) {
    const std::vector<unsigned char> bytes = RandomBytes(kBase64Bytes, 7);
    const Xe_AString text = Xe_Buffer(bytes.data(), (LONG)bytes.size()).EncodeBase64();
    const std::string file = ScratchFile("b64text", (const char*)text, (size_t)text.GetLength());
    ToolBench(state, {"base64", "-d"}, file, bytes.size());
    unlink(file.c_str());
}
BENCHMARK(BM_Base64DecodeTool)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- SHA-1

constexpr size_t kDigestBytes = 32 * 1024 * 1024;

void BM_Sha1(benchmark::State& state) {
    const std::vector<unsigned char> bytes = RandomBytes(kDigestBytes, 9);
    for (auto _ : state) {
        Xe_SHA1Digest d;
        d.Init();
        d.Update(bytes.data(), 0, (int)bytes.size());
        BYTE out[20];
        d.Digest(out);
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha1Tool(benchmark::State& state) {
    const std::vector<unsigned char> bytes = RandomBytes(kDigestBytes, 9);
    const std::string file = ScratchFile("sha1", bytes.data(), bytes.size());
    ToolBench(state, {"sha1sum"}, file, bytes.size());
    unlink(file.c_str());
}
BENCHMARK(BM_Sha1Tool)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- gzip

constexpr size_t kGzipBytes = 19 * 1024 * 1024;

const Xe_Buffer& GzipStream() {
    static const Xe_Buffer packed = [] {
        const std::vector<unsigned char> text = RecordText(kGzipBytes);
        Xe_Buffer out;
        Xe_Compress::Deflate(Xe_Buffer(text.data(), (LONG)text.size()), out, 6);
        return out;
    }();
    return packed;
}

void BM_GzipDecode(benchmark::State& state) {
    const Xe_Buffer& packed = GzipStream();
    for (auto _ : state) {
        Xe_Buffer out;
        Xe_Compress2().Decode(packed, out);
        benchmark::DoNotOptimize(out.GetLength());
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * kGzipBytes));
}
BENCHMARK(BM_GzipDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GzipInflate(benchmark::State& state) {
    const Xe_Buffer& packed = GzipStream();
    for (auto _ : state) {
        Xe_Buffer out;
        Xe_Compress::Inflate(packed, out);
        benchmark::DoNotOptimize(out.GetLength());
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * kGzipBytes));
}
BENCHMARK(BM_GzipInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZcatTool(benchmark::State& state) {
    const Xe_Buffer& packed = GzipStream();
    const std::string file = ScratchFile("gz", packed.GetPtr(0), (size_t)packed.GetLength());
    ToolBench(state, {"zcat"}, file, kGzipBytes);
    unlink(file.c_str());
}
BENCHMARK(BM_ZcatTool)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
