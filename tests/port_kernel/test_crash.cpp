/*
 * Lets a child program crash under the crash hook and checks its exit code and the text its
 * reporter writes, then tests record decoding and fault naming on records built by hand. The first
 * test passes the child the reporter's path and two output paths, and needs both files before it
 * can compare frames. The other two tests run inside the test process without a crash, so they can
 * reach damaged records and exact address limits that a real fault would not produce on demand.
 */
#include <xeport/crashreport.h>
#include <xeport/process.h>
#include <xeport/utf.h>

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "xe_peer.h"

namespace {

std::u16string U16(const std::string& s) {
    return xeport::Utf8ToUtf16(s);
}

} // namespace

TEST(CrashHook, TheReporterNamesTheFaultAndTheProcessEndsByItsSignal) {
    // XDG_DATA_HOME has to be set before this test runs, because a std::string cannot be built
    // from the null that getenv would return.
    const std::string folder = std::getenv("XDG_DATA_HOME");
    const std::string report = folder + "/crash.txt", lineFile = folder + "/crash.line";
    const std::u16string program = U16(XePeerProgram("xe_crash_child"));
    const std::u16string reporter = U16(XePeerProgram("xe_test_crash_reporter"));
    const std::u16string reportArg = U16(report), lineArg = U16(lineFile);
    // The array only points into the strings above, so they have to stay alive until ProcessStart
    // has returned.
    const LPCWSTR args[] = {reporter.c_str(), reportArg.c_str(), lineArg.c_str()};
    xeport::ProcessHandle* child = xeport::ProcessStart(program.c_str(), args, 3);
    ASSERT_NE(child, nullptr);
    DWORD code = 0;
    ASSERT_EQ(xeport::ProcessWait(child, 30000, &code), 0);
    xeport::ProcessClose(child);
    // A death by signal is reported as 128 plus the signal number; with SIGSEGV being 11 on Linux,
    // that is 139.
    EXPECT_EQ(code, 128u + SIGSEGV);

    std::string text, line;
    // This file supplies the line number expected in the first frame below, so edits to the
    // child's source do not break the test.
    ASSERT_TRUE(XeWaitForFile(lineFile, 1000, &line));
    // The reporter may still be writing once the process it reported has ended.
    ASSERT_TRUE(XeWaitForFile(report, 20000, &text));
    EXPECT_NE(text.find("signal SIGSEGV\n"), std::string::npos) << text;
    EXPECT_NE(text.find("code SEGV_MAPERR\n"), std::string::npos) << text;
    EXPECT_NE(text.find("exception EXCEPTION_ACCESS_VIOLATION\n"), std::string::npos) << text;
    EXPECT_NE(text.find("address 0x0\n"), std::string::npos) << text;
    const size_t first = text.find("frame ");
    ASSERT_NE(first, std::string::npos) << text;
    // Cuts out the first frame line without its newline. Comparing it whole shows that the trace
    // starts in the faulting function and not in a signal handler above it.
    const std::string fault = text.substr(first, text.find('\n', first) - first);
    EXPECT_EQ(fault, "frame xe_crash_child CrashHere(char const*) crash_child.cpp:" + line) << text;
    EXPECT_NE(text.find("frame xe_crash_child main crash_child.cpp:"), std::string::npos) << text;
    EXPECT_NE(text.find("register RIP "), std::string::npos) << text;
}

TEST(CrashHook, RecordsAreCheckedBeforeTheyAreRead) {
    xeport::CrashRecord good;
    std::memset(&good, 0, sizeof good);
    good.magic = xeport::kCrashRecordMagic;
    good.version = xeport::kCrashRecordVersion;
    good.size = sizeof good;
    good.signal = SIGSEGV;
    // 64 frames is still accepted, and the case with 65 below is refused, which fixes the limit
    // from both sides.
    good.frameCount = 64;
    good.registerCount = 23;
    xeport::CrashRecord out;
    EXPECT_EQ(xeport::DecodeCrashRecord(&good, sizeof good, out), xeport::CrashRecordOk);
    // Each case damages one thing in a copy of the good record, either a field or the size passed
    // in. The lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        void (*spoil)(xeport::CrashRecord&);
        size_t size;
        int error;
    } cases[] = {
        {[](xeport::CrashRecord&) {}, sizeof good - 1, xeport::CrashRecordShort},
        {[](xeport::CrashRecord&) {}, sizeof good + 1, xeport::CrashRecordBadSize},
        {[](xeport::CrashRecord& r) { r.magic ^= 1; }, sizeof good, xeport::CrashRecordBadMagic},
        {[](xeport::CrashRecord& r) { r.version = 2; }, sizeof good, xeport::CrashRecordBadVersion},
        {[](xeport::CrashRecord& r) { r.size = 8; }, sizeof good, xeport::CrashRecordBadSize},
        {[](xeport::CrashRecord& r) { r.frameCount = 65; }, sizeof good, xeport::CrashRecordBadContents},
        {[](xeport::CrashRecord& r) { r.registerCount = 41; }, sizeof good, xeport::CrashRecordBadContents},
        {[](xeport::CrashRecord& r) { r.signal = 0; }, sizeof good, xeport::CrashRecordBadContents},
    };
    for (const Case& c : cases) {
        // One byte longer than the record, so the case that claims sizeof good + 1 stays within
        // the array.
        unsigned char bytes[sizeof good + 1] = {};
        xeport::CrashRecord r = good;
        c.spoil(r);
        std::memcpy(bytes, &r, sizeof r);
        // On the first case out still holds the good record decoded above, so a zero magic
        // afterwards proves that a failed decode clears it.
        EXPECT_EQ(xeport::DecodeCrashRecord(bytes, c.size, out), c.error) << c.error;
        EXPECT_EQ(out.magic, 0u); // nothing half-read is handed out
    }
    struct Name {
        int signal, code;
        const char *signalName, *codeName, *exception;
    } names[] = {
        {SIGSEGV, SEGV_ACCERR, "SIGSEGV", "SEGV_ACCERR", "EXCEPTION_ACCESS_VIOLATION"},
        {SIGFPE, FPE_INTDIV, "SIGFPE", "FPE_INTDIV", "EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {SIGBUS, BUS_ADRALN, "SIGBUS", "BUS_ADRALN", "EXCEPTION_DATATYPE_MISALIGNMENT"},
        {SIGILL, ILL_ILLOPC, "SIGILL", "ILL_ILLOPC", "EXCEPTION_ILLEGAL_INSTRUCTION"},
        {SIGABRT, SI_TKILL, "SIGABRT", "SI_TKILL", ""},
    };
    // SIGABRT has a signal name and a code name but no matching exception, which is reported as an
    // empty string and not as null.
    for (const Name& n : names) {
        EXPECT_STREQ(xeport::CrashSignalName(n.signal), n.signalName);
        EXPECT_STREQ(xeport::CrashCodeName(n.signal, n.code), n.codeName);
        EXPECT_STREQ(xeport::CrashExceptionName(n.signal, n.code), n.exception);
    }
    EXPECT_FALSE(xeport::InstallCrashHook("relative/reporter"));
}

TEST(CrashHook, AFaultNextToTheStackPointerIsAStackOverflow) {
    xeport::CrashRecord r;
    std::memset(&r, 0, sizeof r);
    r.signal = SIGSEGV;
    r.code = SEGV_MAPERR;
    r.machine = 62;
    r.registerCount = 23;
    r.registers[15] = 0x7fff00000000ull; // RSP
    // The stack window reaches 65536 bytes below RSP inclusive; one byte further is an ordinary
    // access violation, as is address 0.
    const struct {
        uint64_t address;
        const char* name;
    } cases[] = {
        {0x7fff00000000ull - 8, "EXCEPTION_STACK_OVERFLOW"},
        {0x7fff00000000ull - 65536, "EXCEPTION_STACK_OVERFLOW"},
        {0x7fff00000000ull - 65537, "EXCEPTION_ACCESS_VIOLATION"},
        {0, "EXCEPTION_ACCESS_VIOLATION"},
    };
    for (const auto& c : cases) {
        r.address = c.address;
        EXPECT_STREQ(xeport::CrashExceptionName(r), c.name) << std::hex << c.address;
    }
    // The address is again 8 bytes below RSP, but a misaligned SIGBUS keeps its own name: nearness
    // to the stack alone does not make an overflow.
    r.signal = SIGBUS;
    r.code = BUS_ADRALN;
    r.address = 0x7fff00000000ull - 8;
    EXPECT_STREQ(xeport::CrashExceptionName(r), "EXCEPTION_DATATYPE_MISALIGNMENT");
}
