// Script workloads in this engine's language, in Lua 5.4 and in MuJS (ES5), the
// same programs transliterated: recursive fib(25), a 10M-pass arithmetic loop,
// building a 1 MB string by concatenation, filling and summing a 100k array, a
// switch-heavy loop, and parsing a 10,000-line script. Each peer parses its
// program once; the timed part is the call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "XeScriptLib/Xe_Script.h"

#ifdef XE_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif
#ifdef XE_BENCH_MUJS
#include <mujs.h>
#endif

namespace {

// Holds one workload as a text per engine plus the value its main must return, and times the
// engines on it. RunXe, RunLua and RunJs load the text outside the timed loop, then call main once
// per pass and compare the result modulo 2^32; a negative expect turns the comparison off. The
// Parse benchmarks work the other way round: their text is generated beforehand, and each pass
// sets up a fresh engine object, parses and discards it. Results are checked inside the timed
// loop, a cost that is tiny beside the workloads.
struct Program {
    const char* name;
    const char16_t* xe;
    const char* lua;
    const char* js;
    long long expect;
};

// Nearly all call overhead: fib(25) = 75025 takes 242,785 calls of fib.
const Program kFib = {
    "fib",
    u"function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
    u"function main() { return fib(25); }",
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "function main() return fib(25) end",
    "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
    "function main() { return fib(25); }",
    75025};

// The remainder keeps s below 1000003 and i * 3 stays below 30,000,000, so the sum before % is
// under 31,000,000 and fits a 32-bit integer in each engine. The -1 means the result is not
// compared.
const Program kLoop = {
    "loop",
    u"function main() { var s = 0; for (var i = 0; i < 10000000; i++) { s = (s + i * 3) % 1000003; }"
    u" return s; }",
    "function main() local s = 0 for i = 0, 9999999 do s = (s + i * 3) % 1000003 end return s end",
    "function main() { var s = 0; for (var i = 0; i < 10000000; i++) { s = (s + i * 3) % 1000003; }"
    " return s; }",
    -1};

// 16,384 pieces of 64 characters.
const Program kString = {
    "string",
    u"function main() { var s = ''; for (var i = 0; i < 16384; i++) {"
    u" s = s + 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_'; } return length(s); }",
    "function main() local s = '' for i = 1, 16384 do"
    " s = s .. 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_' end return #s end",
    "function main() { var s = ''; for (var i = 0; i < 16384; i++) {"
    " s = s + 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_'; } return s.length; }",
    1048576};

// The true sum of 0 to 99999 is 4999950000, more than 32 bits hold; expect is its remainder,
// 704982704, and the runners reduce what they get in the same way.
const Program kArray = {
    "array",
    u"function main() { var a[100000]; for (var i = 0; i < 100000; i++) a[i] = i;"
    u" var s = 0; for (var j = 0; j < 100000; j++) s += a[j]; return s; }",
    "function main() local a = {} for i = 0, 99999 do a[i] = i end"
    " local s = 0 for j = 0, 99999 do s = s + a[j] end return s end",
    "function main() { var a = new Array(100000); for (var i = 0; i < 100000; i++) a[i] = i;"
    " var s = 0; for (var j = 0; j < 100000; j++) s += a[j]; return s; }",
    4999950000LL % 4294967296LL};

// Five passes add 1 + 2 + 3 - 1 + 5 = 10, and 1,000,000 passes make 200,000 such rounds, hence
// 2,000,000. Lua has no switch, so its text tests a local k in an if chain.
const Program kSwitch = {
    "switch",
    u"function main() { var s = 0; for (var i = 0; i < 1000000; i++) { switch (i % 5) {"
    u" case 0: s += 1; break; case 1: s += 2; break; case 2: s += 3; break; case 3: s -= 1; break;"
    u" default: s += 5; } } return s; }",
    "function main() local s = 0 for i = 0, 999999 do local k = i % 5"
    " if k == 0 then s = s + 1 elseif k == 1 then s = s + 2 elseif k == 2 then s = s + 3"
    " elseif k == 3 then s = s - 1 else s = s + 5 end end return s end",
    "function main() { var s = 0; for (var i = 0; i < 1000000; i++) { switch (i % 5) {"
    " case 0: s += 1; break; case 1: s += 2; break; case 2: s += 3; break; case 3: s -= 1; break;"
    " default: s += 5; } } return s; }",
    2000000};

// ---- this engine

void RunXe(benchmark::State& state, const Program& p) {
    Xe_Script script;
    Xe_WStrList errors;
    // Either sign of failure counts: a nonzero return, or an entry in the error list.
    if (script.Parse(u"bench", p.xe, nullptr, &errors) != 0 || errors.Count()) {
        state.SkipWithError("parse failed");
        return;
    }
    for (auto _ : state) {
        Xe_Variant result;
        LONG rc = script.ExecFunc(u"main", nullptr, result);
        if (rc) state.SkipWithError("run failed");
        // Both sides are cut to their low 32 bits, so a wrapped sum and a full one compare equal:
        // 4999950000 and 704982704 agree there.
        if (p.expect >= 0 && (uint32_t)result.ToInteger() != (uint32_t)p.expect)
            state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(result);
    }
}

#ifdef XE_BENCH_LUA
void RunLua(benchmark::State& state, const Program& p) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // Runs the chunk once, which defines the global main and does no work yet.
    if (luaL_dostring(L, p.lua) != 0) {
        // The message belongs to the Lua state, so it is handed over before lua_close frees it.
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    for (auto _ : state) {
        lua_getglobal(L, "main");
        // The call takes the function off the stack and leaves one value, the result or an error
        // message, so the single pop below balances the stack either way.
        if (lua_pcall(L, 0, 1, 0) != 0) state.SkipWithError("run failed");
        long long v = (long long)lua_tonumber(L, -1);
        if (p.expect >= 0 && (v % 4294967296LL) != p.expect) state.SkipWithError("wrong result");
        lua_pop(L, 1);
    }
    lua_close(L);
}
#endif

#ifdef XE_BENCH_MUJS
void RunJs(benchmark::State& state, const Program& p) {
    // Null allocator and context select MuJS's own defaults; flags 0 leaves strict mode off.
    js_State* J = js_newstate(nullptr, nullptr, 0);
    if (js_dostring(J, p.js) != 0) {
        state.SkipWithError("parse failed");
        js_freestate(J);
        return;
    }
    for (auto _ : state) {
        js_getglobal(J, "main");
        // MuJS expects a this value between the function and its arguments; main uses none, so
        // undefined serves. The call replaces both with one value, which the pop removes.
        js_pushundefined(J);
        if (js_pcall(J, 0) != 0) state.SkipWithError("run failed");
        long long v = (long long)js_tonumber(J, -1);
        if (p.expect >= 0 && (v % 4294967296LL) != p.expect) state.SkipWithError("wrong result");
        js_pop(J, 1);
    }
    js_freestate(J);
}
#endif

// ---- parsing 10,000 lines: 1,000 functions of ten lines

std::u16string XeSource() {
    std::u16string s;
    char buf[256];
    for (int i = 0; i < 1000; ++i) {
        // The numbers have at most three digits, so a function takes about 150 characters and fits
        // the buffer; snprintf would silently cut a longer template. Edits must keep ten lines per
        // function for the line count to hold.
        std::snprintf(buf, sizeof buf,
                      "function f%d(a, b) {\n  var x = a * %d;\n  if (x > b) {\n    x = x - b;\n"
                      "  } else {\n    x = b - x;\n  }\n  for (var i = 0; i < 3; i++) x += i;\n"
                      "  return x;\n}\n",
                      i, i);
        // Widening unit by unit is right because the template is plain ASCII.
        for (const char* c = buf; *c; ++c) s.push_back((char16_t)*c);
    }
    return s;
}

#ifdef XE_BENCH_LUA
std::string LuaSource() {
    std::string s;
    char buf[256];
    for (int i = 0; i < 1000; ++i) {
        // The same ten lines in Lua's syntax; its for includes the upper bound, so 0, 2 matches i
        // < 3.
        std::snprintf(buf, sizeof buf,
                      "function f%d(a, b)\n  local x = a * %d\n  if x > b then\n    x = x - b\n"
                      "  else\n    x = b - x\n  end\n  for i = 0, 2 do x = x + i end\n"
                      "  return x\nend\n",
                      i, i);
        s += buf;
    }
    return s;
}

#endif

#ifdef XE_BENCH_MUJS
std::string JsSource() {
    std::string s;
    // The script text is valid in both languages and ASCII, so narrowing loses nothing and both
    // parsers read identical characters.
    for (char16_t c : XeSource()) s.push_back((char)c);
    return s;
}
#endif

void ParseXe(benchmark::State& state) {
    const std::u16string text = XeSource();
    for (auto _ : state) {
        Xe_Script script;
        if (script.Parse(u"bench", text.c_str(), nullptr, nullptr) != 0) state.SkipWithError("parse failed");
        // Each generated function has its own name, f0 to f999, so a full parse lists 1000.
        if (script.GetFuncList().Count() != 1000) state.SkipWithError("wrong count");
    }
}
BENCHMARK(ParseXe)->Unit(benchmark::kMillisecond);

#ifdef XE_BENCH_LUA
void ParseLua(benchmark::State& state) {
    const std::string text = LuaSource();
    for (auto _ : state) {
        lua_State* L = luaL_newstate();
        // Compiles the text into a function without running it, so no libraries are opened.
        // Creating and closing the state are part of the time, and closing also frees the compiled
        // chunk.
        if (luaL_loadstring(L, text.c_str()) != 0) state.SkipWithError("parse failed");
        lua_close(L);
    }
}
BENCHMARK(ParseLua)->Unit(benchmark::kMillisecond);
#endif

#ifdef XE_BENCH_MUJS
void ParseJs(benchmark::State& state) {
    const std::string text = JsSource();
    for (auto _ : state) {
        js_State* J = js_newstate(nullptr, nullptr, 0);
        // The protected form reports a syntax error by its return value instead of throwing past
        // this frame. It compiles and does not run the text.
        if (js_ploadstring(J, "bench", text.c_str()) != 0) state.SkipWithError("parse failed");
        js_freestate(J);
    }
}
BENCHMARK(ParseJs)->Unit(benchmark::kMillisecond);
#endif

// P is both the name of the case and its argument, so kFib is reported as RunXe/kFib.
#define XE_BENCH_PROGRAM(P)                                                                       \
    BENCHMARK_CAPTURE(RunXe, P, P)->Unit(benchmark::kMillisecond)->MinTime(0.5);
XE_BENCH_PROGRAM(kFib)
XE_BENCH_PROGRAM(kLoop)
XE_BENCH_PROGRAM(kString)
XE_BENCH_PROGRAM(kArray)
XE_BENCH_PROGRAM(kSwitch)
#ifdef XE_BENCH_LUA
BENCHMARK_CAPTURE(RunLua, kFib, kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLua, kLoop, kLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLua, kString, kString)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLua, kArray, kArray)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLua, kSwitch, kSwitch)->Unit(benchmark::kMillisecond);
#endif
#ifdef XE_BENCH_MUJS
// Registered under the same case names as the other engines, so RunJs/kFib lines up with
// RunXe/kFib in the report.
BENCHMARK_CAPTURE(RunJs, kFib, kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, kLoop, kLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, kString, kString)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, kArray, kArray)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, kSwitch, kSwitch)->Unit(benchmark::kMillisecond);
#endif

} // namespace

// Stands outside the unnamed namespace because it defines the program's main.
BENCHMARK_MAIN();
