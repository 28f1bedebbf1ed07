// Scripts made from outside bytes by a small grammar (functions calling one
// another and themselves, declarations, loops, branches, switches, compound
// assignments, arithmetic, comparisons, texts, arrays and calls of built-ins),
// parsed and run under a step, depth and array bound: once in each of two fresh
// scripts of the same text, which must agree, then a second time in each, which
// must agree again with the code compiled and its lookups kept. Nothing may crash
// or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XeScriptLib/Xe_Script.h"
#include "script_fuzz_builtins.h"

namespace {

// Turns the input into a stream of choices. Once the bytes run out, every further choice is 0,
// which in Maker's switches is a short form without nesting, so any input, even an empty one,
// gives a finished script.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // One byte per choice, reduced modulo n: byte 23 with n = 10 gives 3. n must not be zero, and
    // values past 255 cannot be reached.
    unsigned Next(unsigned n) { return m_pos < m_size ? m_data[m_pos++] % n : 0; }
    bool Done() const { return m_pos >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Maker picks from these lists with the bounds 8, 11, 15 and 6 written at each use. A list that
// changes needs its bounds changed too, or the pick reads past the end or misses the new entries.
// The built-ins must also be among those XeFuzzInstallSmallBuiltins sets up.
const char* const kNames[] = {"a", "b", "i", "s", "t", "g", "n", "arr"};
const char* const kLiterals[] = {"0", "1", "2", "7", "-3", "2.5", "'x'", "\"ab\"", "true", "null", "'12'"};
const char* const kOperators[] = {" + ", " - ", " * ", " / ", " % ", " == ", " <> ", " < ",
                                  " <= ", " > ", " >= ", " and ", " or ", " != ", "="};
const char* const kBuiltins[] = {"abs", "length", "left", "mid", "iif", "chr"};

class Maker {
public:
    explicit Maker(Bytes& in) : m_in(in) {}

    std::string Expr(int depth) {
        // Past depth 3 the choice is between a name and a literal. Each nested call passes depth +
        // 1, so this is what ends the recursion; an expression started at 0 has its deepest leaves
        // at 4.
        switch (depth > 3 ? m_in.Next(2) : m_in.Next(10)) {
        case 0:
            return kNames[m_in.Next(8)];
        case 1:
            return kLiterals[m_in.Next(11)];
        case 2:
        case 3:
            return Expr(depth + 1) + kOperators[m_in.Next(15)] + Expr(depth + 1);
        case 4:
            return "(" + Expr(depth + 1) + ")";
        case 5:
            return std::string(m_in.Next(2) ? "-" : "!") + Expr(depth + 1);
        case 6: {
            std::string call = kBuiltins[m_in.Next(6)];
            return call + "(" + Args(depth) + ")";
        }
        case 7:
            return "f" + std::to_string(m_in.Next(3)) + "(" + Args(depth) + ")";
        case 8:
            return std::string(kNames[m_in.Next(8)]) + "[" + Expr(depth + 1) + "]";
        default:
            return std::string(kNames[m_in.Next(8)]) + (m_in.Next(2) ? "++" : "--");
        }
    }

    // Gives zero to three arguments whatever the callee declares, so calls with too few or too
    // many are made as well.
    std::string Args(int depth) {
        std::string out;
        for (unsigned k = 0, n = m_in.Next(4); k < n; ++k) out += (k ? ", " : "") + Expr(depth + 1);
        return out;
    }

    std::string Statement(int depth) {
        const std::string v = kNames[m_in.Next(8)];
        // Past depth 2 the choice is among the first five forms, which hold no block. Block hands
        // its statements depth + 1, so a function body starts at 1 and blocks nest at most two
        // deep inside it.
        switch (depth > 2 ? m_in.Next(5) : m_in.Next(12)) {
        case 0:
            return v + " = " + Expr(0) + ";";
        case 1:
            return "var " + v + " = " + Expr(0) + ";";
        case 2:
            return v + (m_in.Next(2) ? " += " : " *= ") + Expr(1) + ";";
        case 3:
            return v + (m_in.Next(2) ? "++;" : "--;");
        case 4:
            return m_in.Next(3) ? "return " + Expr(0) + ";" : Expr(0) + ";";
        case 5:
            return "if (" + Expr(0) + ") { " + Block(depth) + " } else { " + Block(depth) + " }";
        case 6:
            // The body may assign to i as well, since i is one of kNames, so the loop's end rests
            // on the step limit and not on its bound.
            return "for (var i = 0; i < " + std::to_string(m_in.Next(6)) + "; i++) { " + Block(depth) + " }";
        case 7:
            // The increment comes before the body, so a "continue" in the body does not skip it.
            return "while (" + v + " < " + std::to_string(m_in.Next(5)) + ") { " + v + "++; " +
                   Block(depth) + " }";
        case 8:
            // The first case has no break of its own, so control can fall from it into case 'x'.
            return "switch (" + Expr(1) + ") { case 1: " + Block(depth) + " case 'x': " + Block(depth) +
                   " break; default: " + Block(depth) + " }";
        case 9:
            return "{ " + Block(depth) + " }";
        case 10:
            return "var arr[" + std::to_string(m_in.Next(8)) + "]; arr[" + Expr(1) + "] = " + Expr(1) + ";";
        default:
            return m_in.Next(2) ? "break;" : "continue;";
        }
    }

    std::string Block(int depth) {
        std::string out;
        for (unsigned k = 0, n = 1 + m_in.Next(3); k < n; ++k) out += Statement(depth + 1) + " ";
        return out;
    }

    // An empty input gives "var g = a;", three functions whose body is "a = a;", and a main that
    // does the same and returns a. The names f0 to f2 match the three that Expr can call.
    std::string Script() {
        std::string out = "var g = " + Expr(2) + ";\n";
        for (int f = 0; f < 3; ++f)
            out += "function f" + std::to_string(f) + "(n, t) {\n" + Block(0) + "\n}\n";
        out += "function main() { var a = 1, s = 'x'; " + Block(0) + " return a; }\n";
        return out;
    }

private:
    Bytes& m_in;
};

// The generated functions can call themselves and one another without end, so these bounds must be
// in place before the first run.
void Setup() {
    XeFuzzInstallSmallBuiltins();
    Xe_ScriptSettings::Get().SetStepLimit(3000);
    Xe_ScriptSettings::Get().SetCallDepth(32);
    Xe_ScriptSettings::Get().SetArrayLimit(256);
}

struct Outcome {
    LONG rc;
    unsigned short vt;
    Xe_WString text;
    bool operator==(const Outcome& o) const { return rc == o.rc && vt == o.vt && text == o.text; }
};

// A failing code is not an error here: a run that a limit cuts short is an outcome like any other
// and must be repeated exactly.
Outcome Run(Xe_Script& script) {
    Xe_Variant result;
    const LONG rc = script.ExecFunc(u"main", nullptr, result);
    // Texts may grow with each statement; their length stands for them past a size.
    Xe_WString text = result.ToString();
    if (text.GetLength() > 256) {
        const int length = text.GetLength();
        text = u"#";
        text += length;
    }
    return {rc, result.vt, text};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (Setup(), true);
    (void)ready;
    if (size > 512) return 0;
    Bytes in(data, size);
    const std::string source = Maker(in).Script();
    std::u16string text(source.begin(), source.end());
    Xe_Script first, second;
    // A text the parser refuses just ends this input, but once the first script has taken it, the
    // second must take it too.
    if (first.Parse(u"fuzz", text.c_str(), nullptr, nullptr) != 0) return 0;
    if (second.Parse(u"fuzz", text.c_str(), nullptr, nullptr) != 0) abort();
    const Outcome fresh = Run(first);
    if (!(Run(second) == fresh)) abort();
    // The runs alternate, so each comparison is between scripts that have run equally often. The
    // later outcome is not held against the fresh one.
    const Outcome warm = Run(first);
    if (!(Run(second) == warm)) abort();
    return 0;
}
