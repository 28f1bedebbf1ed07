// The reporter's side of the crash hook (xeport/crashreport.h).
#include <xeport/crashreport.h>

#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <cstring>

namespace xeport {

// Clears out before any check, so every failure leaves the caller a zeroed record. The checks run
// from length to magic, version and size, and the contents are judged last, once the layout is
// known to match.
int DecodeCrashRecord(const void* data, size_t size, CrashRecord& out) {
    std::memset(&out, 0, sizeof out);
    if (!data || size < sizeof(CrashRecord)) return CrashRecordShort;
    CrashRecord r;
    std::memcpy(&r, data, sizeof r);
    if (r.magic != kCrashRecordMagic) return CrashRecordBadMagic;
    if (r.version != kCrashRecordVersion) return CrashRecordBadVersion;
    // Both the size written in the record and the number of bytes supplied must match exactly. A
    // buffer that is too long passes the first length check and is refused here.
    if (r.size != sizeof r || size != sizeof r) return CrashRecordBadSize;
    // The limits keep later loops inside the fixed register and frame arrays. Signals 1 to 64 are
    // accepted.
    if (r.registerCount > (uint32_t)kCrashMaxRegisters || r.frameCount > (uint32_t)kCrashMaxFrames ||
        r.signal <= 0 || r.signal >= 65)
        return CrashRecordBadContents;
    out = r;
    return CrashRecordOk;
}

// Gathers the record in as many pieces as the descriptor delivers. timeoutMs bounds each wait for
// more bytes, not the whole read. A timeout, an error or an early end of file just stops the loop,
// and the short count then makes DecodeCrashRecord return CrashRecordShort.
int ReadCrashRecord(int fd, CrashRecord& out, int timeoutMs) {
    unsigned char buf[sizeof(CrashRecord)];
    size_t got = 0;
    while (got < sizeof buf) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, timeoutMs);
        // A wait interrupted by a signal starts again with the full timeout.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        const ssize_t n = read(fd, buf + got, sizeof buf - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += (size_t)n;
    }
    // Bytes of buf past got were never written, which does no harm because the decoder checks the
    // length before it copies anything.
    return DecodeCrashRecord(buf, got, out);
}

bool AcknowledgeCrash(int fd) {
    const char captured = 'C';
    return write(fd, &captured, 1) == 1;
}

const char* CrashSignalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "";
    }
}

namespace {

// Code numbers are only unique within one signal: SEGV_MAPERR, BUS_ADRALN and FPE_INTDIV are all
// 1. A lookup must therefore match signal and code together.
struct CodeName {
    int signal;
    int code;
    const char* name;
    const char* exception;
};

// The codes of the faults, and the Windows exceptions they stand for.
const CodeName kCodes[] = {
    {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR", "EXCEPTION_ACCESS_VIOLATION"},
    {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR", "EXCEPTION_ACCESS_VIOLATION"},
    {SIGBUS, BUS_ADRALN, "BUS_ADRALN", "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {SIGBUS, BUS_ADRERR, "BUS_ADRERR", "EXCEPTION_IN_PAGE_ERROR"},
    {SIGBUS, BUS_OBJERR, "BUS_OBJERR", "EXCEPTION_IN_PAGE_ERROR"},
    {SIGFPE, FPE_INTDIV, "FPE_INTDIV", "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {SIGFPE, FPE_INTOVF, "FPE_INTOVF", "EXCEPTION_INT_OVERFLOW"},
    {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV", "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF", "EXCEPTION_FLT_OVERFLOW"},
    {SIGFPE, FPE_FLTUND, "FPE_FLTUND", "EXCEPTION_FLT_UNDERFLOW"},
    {SIGFPE, FPE_FLTRES, "FPE_FLTRES", "EXCEPTION_FLT_INEXACT_RESULT"},
    {SIGFPE, FPE_FLTINV, "FPE_FLTINV", "EXCEPTION_FLT_INVALID_OPERATION"},
    {SIGFPE, FPE_FLTSUB, "FPE_FLTSUB", "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {SIGILL, ILL_ILLOPC, "ILL_ILLOPC", "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {SIGILL, ILL_ILLOPN, "ILL_ILLOPN", "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {SIGILL, ILL_ILLADR, "ILL_ILLADR", "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {SIGILL, ILL_ILLTRP, "ILL_ILLTRP", "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {SIGILL, ILL_PRVOPC, "ILL_PRVOPC", "EXCEPTION_PRIV_INSTRUCTION"},
    {SIGILL, ILL_PRVREG, "ILL_PRVREG", "EXCEPTION_PRIV_INSTRUCTION"},
    {SIGILL, ILL_COPROC, "ILL_COPROC", "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {SIGILL, ILL_BADSTK, "ILL_BADSTK", "EXCEPTION_STACK_OVERFLOW"},
};

const CodeName* FindCode(int signal, int code) {
    for (const CodeName& c : kCodes)
        if (c.signal == signal && c.code == code) return &c;
    return nullptr;
}

} // namespace

// The fault table is asked first, then the codes that any signal can carry. A SIGSEGV sent with
// kill() has code SI_USER, matches no row and is named by the switch. An unknown code gives an
// empty string, not null.
const char* CrashCodeName(int signal, int code) {
    if (const CodeName* c = FindCode(signal, code)) return c->name;
    switch (code) {
    case SI_USER: return "SI_USER";
    case SI_TKILL: return "SI_TKILL";
    case SI_QUEUE: return "SI_QUEUE";
    default: return "";
    }
}

// When the pair is not in the table the signal alone decides, so a SIGSEGV with code SI_USER still
// reads as an access violation. SIGTRAP has no rows and is named only here. SIGBUS and SIGFPE with
// an unlisted code give an empty string.
const char* CrashExceptionName(int signal, int code) {
    if (const CodeName* c = FindCode(signal, code)) return c->exception;
    switch (signal) {
    case SIGSEGV: return "EXCEPTION_ACCESS_VIOLATION";
    case SIGILL: return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case SIGTRAP: return "EXCEPTION_BREAKPOINT";
    default: return ""; // an abort raised by the program is no processor exception
    }
}

// Linux reports an overrun stack as a plain SIGSEGV, so this compares the fault address with the
// stack pointer first. Without a register named RSP or SP, as on a machine CrashRegisters does not
// know, the table lookup decides.
const char* CrashExceptionName(const CrashRecord& r) {
    if (r.signal == SIGSEGV) {
        for (const auto& [name, value] : CrashRegisters(r))
            if (std::strcmp(name, "RSP") == 0 || std::strcmp(name, "SP") == 0) {
                const uint64_t sp = value;
                // The window reaches from 64 KiB below the stack pointer to 4 KiB above it: with
                // sp 0x200000, addresses 0x1F0000 to 0x201000 count as stack overflow. Adding on
                // both sides, rather than subtracting from sp, keeps a small sp from wrapping
                // below zero.
                if (r.address + 65536 >= sp && r.address <= sp + 4096) return "EXCEPTION_STACK_OVERFLOW";
                break;
            }
    }
    return CrashExceptionName(r.signal, r.code);
}

// The process must still exist, since the path comes from its /proc link; otherwise the result is
// empty. Linux appends " (deleted)" to the target when the program file has been removed.
std::string CrashProgramPath(const CrashRecord& r) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%u/exe", r.pid);
    char target[4096];
    const ssize_t n = readlink(path, target, sizeof target - 1);
    // readlink writes no terminating zero, so the string is built from the returned length.
    return n > 0 ? std::string(target, (size_t)n) : std::string();
}

// Pairs each saved register with its name by position, so the name tables must keep the order in
// which the registers were stored. The names are static and outlive the record.
std::vector<std::pair<const char*, uint64_t>> CrashRegisters(const CrashRecord& r) {
    static const char* const kX86[] = {"R8",  "R9",  "R10", "R11",    "R12", "R13",    "R14",     "R15",
                                       "RDI", "RSI", "RBP", "RBX",    "RDX", "RAX",    "RCX",     "RSP",
                                       "RIP", "EFL", "CSGSFS", "ERR", "TRAPNO", "OLDMASK", "CR2"};
    static const char* const kArm[] = {"X0",  "X1",  "X2",  "X3",  "X4",  "X5",  "X6",  "X7",  "X8",
                                       "X9",  "X10", "X11", "X12", "X13", "X14", "X15", "X16", "X17",
                                       "X18", "X19", "X20", "X21", "X22", "X23", "X24", "X25", "X26",
                                       "X27", "X28", "FP",  "LR",  "SP",  "PC",  "PSTATE"};
    const char* const* names = nullptr;
    size_t count = 0;
    if (r.machine == 62) {
        names = kX86;
        count = sizeof kX86 / sizeof kX86[0];
    } else if (r.machine == 183) {
        names = kArm;
        count = sizeof kArm / sizeof kArm[0];
    }
    std::vector<std::pair<const char*, uint64_t>> out;
    const uint32_t n = r.registerCount < (uint32_t)kCrashMaxRegisters ? r.registerCount : (uint32_t)kCrashMaxRegisters;
    // Values beyond the name table are kept with an empty name. For an unknown machine count is 0,
    // so the null names pointer is never read.
    for (uint32_t i = 0; i < n; ++i) out.emplace_back(i < count ? names[i] : "", r.registers[i]);
    return out;
}

namespace {

// The first address of a source line: the line table splits a line into rows (by
// column and statement), so the rows of the same line just before the one holding
// the address belong to it too.
Dwarf_Addr LineStart(Dwfl_Module* m, Dwarf_Addr at, Dwarf_Addr rowStart, int lineNo) {
    Dwarf_Addr bias = 0;
    Dwarf_Die* cu = dwfl_module_addrdie(m, at, &bias);
    Dwarf_Lines* lines = nullptr;
    size_t count = 0;
    if (!cu || dwarf_getsrclines(cu, &lines, &count) != 0) return rowStart;
    // Line tables hold addresses as linked, while callers pass addresses of the running process;
    // bias is the difference. A row at 0x555555555139 with bias 0x555555554000 is looked up as
    // 0x1139.
    const Dwarf_Addr target = rowStart - bias;
    size_t i = 0;
    for (; i < count; ++i) {
        Dwarf_Addr a = 0;
        if (dwarf_lineaddr(dwarf_onesrcline(lines, i), &a) == 0 && a == target) break;
    }
    if (i == count) return rowStart;
    const char* file = dwarf_linesrc(dwarf_onesrcline(lines, i), nullptr, nullptr);
    Dwarf_Addr first = target;
    while (i-- > 0) {
        Dwarf_Line* row = dwarf_onesrcline(lines, i);
        int n = 0;
        Dwarf_Addr a = 0;
        bool end = false;
        const char* f = dwarf_linesrc(row, nullptr, nullptr);
        // An end-of-sequence row closes a separate run of code, and a higher address means the
        // rows are not in order. Neither can belong to the stretch that leads up to first.
        if (dwarf_lineno(row, &n) != 0 || n != lineNo || dwarf_lineaddr(row, &a) != 0 || a > first ||
            dwarf_lineendsequence(row, &end) != 0 || end || !f || !file || std::strcmp(f, file) != 0)
            break;
        first = a;
    }
    return first + bias;
}

} // namespace

// The frames are filled with their bare addresses before any lookup, so they are there even when
// this returns false. True means the module map was read, not that every frame got a name.
bool SymbolizeCrash(const CrashRecord& record, std::vector<CrashFrame>& frames) {
    frames.clear();
    // An impossible count yields no frames at all, unlike the register count, which is cut to the
    // limit.
    const uint32_t n = record.frameCount <= (uint32_t)kCrashMaxFrames ? record.frameCount : 0;
    for (uint32_t i = 0; i < n; ++i) {
        CrashFrame f;
        f.pc = record.frames[i];
        frames.push_back(f);
    }
    static const Dwfl_Callbacks kCallbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo,
                                              nullptr, nullptr};
    Dwfl* dwfl = dwfl_begin(&kCallbacks);
    if (!dwfl) return false;
    // The modules as the crashed process has them mapped, read while it waits.
    const bool reported = dwfl_linux_proc_report(dwfl, (pid_t)record.pid) == 0 && dwfl_report_end(dwfl, nullptr, nullptr) == 0;
    if (reported) {
        for (size_t i = 0; i < frames.size(); ++i) {
            CrashFrame& f = frames[i];
            // A return address points past its call: look up the call itself.
            const Dwarf_Addr at = i == 0 ? f.pc : f.pc - 1;
            Dwfl_Module* m = dwfl_addrmodule(dwfl, at);
            if (!m) continue;
            Dwarf_Addr start = 0;
            const char* file = nullptr;
            const char* name = dwfl_module_info(m, nullptr, &start, nullptr, nullptr, nullptr, &file, nullptr);
            f.module = file ? file : name ? name : "";
            f.moduleOffset = f.pc - start;
            GElf_Off offset = 0;
            GElf_Sym sym;
            if (const char* fn = dwfl_module_addrinfo(m, at, &offset, &sym, nullptr, nullptr, nullptr)) {
                int status = 0;
                char* plain = abi::__cxa_demangle(fn, nullptr, nullptr, &status);
                // Plain C names do not demangle; they are kept as they stand.
                f.function = status == 0 && plain ? plain : fn;
                std::free(plain);
                // Adds back the byte taken off for the lookup: for a function at 0x1000 and a
                // return address of 0x1025, offset is 0x24 and the result 0x25.
                f.functionOffset = offset + (f.pc - at);
            }
            if (Dwfl_Line* line = dwfl_module_getsrc(m, at)) {
                int lineNo = 0;
                Dwarf_Addr lineStart = 0;
                if (const char* src = dwfl_lineinfo(line, &lineStart, &lineNo, nullptr, nullptr, nullptr)) {
                    f.file = src;
                    f.line = lineNo;
                    lineStart = LineStart(m, at, lineStart, lineNo);
                    // The unsigned difference would wrap if the line started after pc, so that
                    // case gives 0.
                    f.lineOffset = f.pc >= lineStart ? f.pc - lineStart : 0;
                }
            }
        }
    }
    dwfl_end(dwfl);
    return reported;
}

} // namespace xeport
