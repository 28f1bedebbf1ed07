// The text of a crash report.
#include "hosts/KestrovaX/crash/XeCrashReport.h"

#include <xeport/utf.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Brings its own line breaks at both ends, so a text after it that starts with a line break leaves
// a blank line.
const char16_t* const kXeCrashDashLine = u"\r\n----------------------------------------------\r\n";

namespace {

std::u16string Format(const char* format, ...) {
    // Text beyond 255 bytes is cut. The longest register row, five values of 20 characters with
    // their gaps and line end, takes 109.
    char buffer[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    return xeport::Utf8ToUtf16(buffer);
}

std::u16string BaseName(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    return xeport::Utf8ToUtf16(path.substr(path.rfind('/') + 1));
}

// A line being built in its fixed room: what does not fit is cut.
struct Line {
    std::u16string text;
    size_t Room() const { return text.size() < kXeCrashLineRoom ? kXeCrashLineRoom - text.size() : 0; }
    void Put(const std::u16string& s) { text += s.substr(0, Room()); }
    // Whether a text of n characters fits before limit minus what is there.
    bool Fits(size_t n, size_t limit) const { return text.size() <= limit && n <= limit - text.size(); }
};

uint64_t Register(const xeport::CrashRecord& r, const char* name) {
    for (const auto& [n, v] : xeport::CrashRegisters(r))
        if (std::strcmp(n, name) == 0) return v;
    // A name the record lacks reads as 0, the same as a register that holds 0.
    return 0;
}

unsigned CodeSegment(const xeport::CrashRecord& r) {
    return r.machine == 62 ? (unsigned)(Register(r, "CSGSFS") & 0xFFFF) : 0;
}

// The function, then its source line, as the fault and frame lines add them; false
// when the name was cut (the line ends with it).
void PutSymbol(Line& line, const xeport::CrashFrame& f) {
    if (f.function.empty()) return;
    line.Put(u", ");
    const std::u16string name = xeport::Utf8ToUtf16(XeCrashPlainName(f.function));
    // A name that doesn't fit is cut by Put and ends the line, so no source file follows half a
    // name.
    if (!line.Fits(name.size(), 718)) {
        line.Put(name);
        return;
    }
    // The offset is decimal, padded to four digits: 26 in Run gives "Run()+0026 byte(s)". At
    // offset 0 the name stands without "()".
    line.Put(f.functionOffset ? name + Format("()+%04d byte(s)", (int)f.functionOffset) : name + u" ");
    if (f.file.empty()) return;
    line.Put(u", ");
    const std::u16string file = xeport::Utf8ToUtf16(f.file);
    if (!line.Fits(file.size(), 714)) {
        line.Put(file);
        return;
    }
    line.Put(f.lineOffset ? file + Format(", line %04d+%04d byte(s)", f.line, (int)f.lineOffset)
                          : file + Format(", line %04d", f.line));
}

} // namespace

std::string XeCrashPlainName(const std::string& demangled) {
    std::string s = demangled;
    auto ends = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
    };
    // Qualifiers and clones after the parameters.
    for (bool more = true; more;) {
        // Runs until a pass removes nothing, since the endings can stack: "f() const [clone
        // .cold]" loses the clone in the first pass and " const" in the second.
        more = false;
        for (const char* tail : {" const", " volatile", " &&", " &", " noexcept"})
            if (ends(tail)) {
                s.erase(s.size() - std::strlen(tail));
                more = true;
            }
        if (!s.empty() && s.back() == ']') {
            const size_t open = s.rfind(" [");
            if (open != std::string::npos) {
                s.erase(open);
                more = true;
            }
        }
    }
    // The parameter list: the balanced group at the end.
    if (!s.empty() && s.back() == ')') {
        int depth = 0;
        // Scanned from the end, so nested groups stay inside: "f(void (*)(int))" is cut at its
        // first bracket, and "A::operator()(int)" keeps "A::operator()".
        for (size_t i = s.size(); i-- > 0;) {
            if (s[i] == ')') ++depth;
            else if (s[i] == '(' && --depth == 0) {
                s.erase(i);
                break;
            }
        }
    }
    // A return type in front (template functions): the text after the last blank
    // outside brackets.
    int depth = 0;
    size_t start = 0;
    // "int ns::Max<int>" becomes "ns::Max<int>", while the blank in "(anonymous namespace)::f" is
    // at depth 1 and doesn't count. The depth > 0 test lets the ">" of "operator->" pass without
    // going below zero.
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '<' || c == '(' || c == '[') ++depth;
        else if ((c == '>' || c == ')' || c == ']') && depth > 0) --depth;
        else if (c == ' ' && depth == 0) start = i + 1;
    }
    return s.substr(start);
}

// Builds the report's first line. fault may be null: the module is then "<UNKNOWN>" and no symbol
// follows. The address comes from the record, not from the frame.
std::u16string XeCrashFaultLine(const xeport::CrashRecord& r, const xeport::CrashFrame* fault,
                                const std::string& program) {
    Line line;
    line.Put(BaseName(program));
    line.Put(u" caused an ");
    const char* name = xeport::CrashExceptionName(r);
    // An empty exception name falls back to the system's text for the signal.
    line.Put(xeport::Utf8ToUtf16(*name ? name : strsignal(r.signal)));
    line.Put(u" in module ");
    line.Put(fault && !fault->module.empty() ? BaseName(fault->module) : u"<UNKNOWN>");
    line.Put(Format(" at %04X:%016llX", CodeSegment(r), (unsigned long long)r.pc));
    if (fault) PutSymbol(line, *fault);
    return line.text;
}

std::u16string XeCrashFrameLine(const xeport::CrashRecord& r, const xeport::CrashFrame& f) {
    Line line;
    // The address is the frame's own, but the segment comes from the record and is the same on
    // each frame line.
    line.Put(Format("%04X:%016llX", CodeSegment(r), (unsigned long long)f.pc));
    line.Put(u" ");
    line.Put(BaseName(f.module));
    PutSymbol(line, f);
    return line.text;
}

std::u16string XeCrashRegisterText(const xeport::CrashRecord& r) {
    if (r.registerCount == 0) return std::u16string();
    // Other machines list the registers the record holds, in its order and five to a row: the
    // separator before the sixth (n = 5) is a line break. This text is not held to the room of a
    // Line.
    if (r.machine != 62) {
        std::u16string text;
        int n = 0;
        for (const auto& [name, value] : xeport::CrashRegisters(r)) {
            if (n) text += n % 5 ? u"  " : u"\n";
            text += Format("%s=%016llX", name, (unsigned long long)value);
            ++n;
        }
        return text;
    }
    auto g = [&](const char* name) { return (unsigned long long)Register(r, name); };
    // Four 16-bit selectors in one value, from the low end CS, GS, FS, SS: 0x002B000000000033
    // gives CS=0033 and SS=002B. The last row prints FS before GS, so its shifts are not in rising
    // order.
    const uint64_t segments = Register(r, "CSGSFS");
    Line line;
    line.Put(Format("RAX=%016llX  RBX=%016llX  RCX=%016llX  RDX=%016llX  RSI=%016llX\n", g("RAX"), g("RBX"),
                    g("RCX"), g("RDX"), g("RSI")));
    // The flags are printed as FLG but looked up as "EFL"; Register compares names exactly and
    // would give 0 for "FLG".
    line.Put(Format("RDI=%016llX  RBP=%016llX  RSP=%016llX  RIP=%016llX  FLG=%016llX\n", g("RDI"), g("RBP"),
                    g("RSP"), g("RIP"), g("EFL")));
    line.Put(Format("R8 =%016llX  R9 =%016llX  R10=%016llX  R11=%016llX  R12=%016llX\n", g("R8"), g("R9"),
                    g("R10"), g("R11"), g("R12")));
    line.Put(Format("R13=%016llX  R14=%016llX  R15=%016llX\n", g("R13"), g("R14"), g("R15")));
    // The flat model's data segments are not in the context; SS is when the
    // system keeps it (above FS).
    line.Put(Format("CS=%04X   DS=%04X  SS=%04X  ES=%04X   FS=%04X  GS=%04X", (unsigned)(segments & 0xFFFF), 0u,
                    (unsigned)((segments >> 48) & 0xFFFF), 0u, (unsigned)((segments >> 32) & 0xFFFF),
                    (unsigned)((segments >> 16) & 0xFFFF)));
    return line.text;
}

std::u16string XeCrashReportText(const xeport::CrashRecord& r, const std::vector<xeport::CrashFrame>& frames,
                                 const std::string& program) {
    // The first frame is taken as the place of the fault, so the caller must pass the frames
    // innermost first; with no frames the line does without a symbol.
    std::u16string text = XeCrashFaultLine(r, frames.empty() ? nullptr : &frames[0], program);
    text += kXeCrashDashLine;
    text += u"\r\nStackTrace:";
    for (const xeport::CrashFrame& f : frames) {
        // The first frame without a module ends the trace, and frames after it are left out even
        // if they have one.
        if (f.module.empty()) break;
        text += u"\r\n";
        text += XeCrashFrameLine(r, f);
    }
    text += kXeCrashDashLine;
    text += u"\r\nRegister:\r\n";
    text += XeCrashRegisterText(r);
    text += kXeCrashDashLine;
    return text;
}
