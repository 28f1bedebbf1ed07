// The crash hook: in place of a top-level exception filter, a handler of the
// signals of a fault that hands a fixed record of it to a reporter program.
//
// The handler does only what is safe inside a signal handler: it fills the record
// (signal, code, faulting address, registers, up to 64 return addresses of a
// backtrace warmed up when the hook is installed), writes it to a pipe made at
// install, starts the reporter (_Fork and execve) with the pipe as its standard
// input and a second pipe as descriptor 3, waits at most 5 seconds for the
// reporter's "captured" byte on it, and raises the signal again with the default
// action, so the process ends as it would have without the hook. A second thread
// that faults meanwhile waits for that end. Everything else (symbols, logs,
// dialogs) is the reporter's (xeport/crashreport.h), which reads what it needs of
// the process before it sends "captured".
#pragma once

#include <cstdint>

#include "xeport/export.h"

namespace xeport {

constexpr uint32_t kCrashRecordMagic = 0x52434558; // "XECR"
constexpr uint32_t kCrashRecordVersion = 1;
constexpr int kCrashMaxFrames = 64;
constexpr int kCrashMaxRegisters = 40;

// The record as the handler writes it (native byte order: it never leaves the
// machine).
struct CrashRecord {
    uint32_t magic;
    uint32_t version;
    uint32_t size; // sizeof(CrashRecord)
    int32_t signal;
    int32_t code;   // si_code
    uint32_t pid;
    uint32_t tid;
    uint32_t machine; // ELF machine of the registers: 62 x86-64, 183 AArch64
    uint64_t address; // si_addr
    uint64_t pc;      // the faulting instruction
    uint32_t registerCount;
    uint32_t frameCount; // frames[0] is pc, the others return addresses
    uint64_t registers[kCrashMaxRegisters];
    uint64_t frames[kCrashMaxFrames];
};

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (with
// SA_SIGINFO | SA_ONSTACK, and an alternate stack for the calling thread) and
// prepares the reporter's start: reporter is an absolute program path, arguments
// (null-terminated, at most 8) follow its name. False when the path is not
// absolute or the pipes cannot be made. Installing again replaces the reporter.
XE_PORT_KERNEL_API bool InstallCrashHook(const char* reporter, const char* const* arguments = nullptr);
// Puts back the handlers that were there before.
XE_PORT_KERNEL_API void RemoveCrashHook();

} // namespace xeport
