// The reporter's side of the crash hook (xeport/crash.h): reading the record,
// naming what it holds, and finding modules, functions and source lines of its
// addresses while the crashed process still waits (its /proc/<pid>/maps, symbols
// and lines through libdw).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "xeport/crash.h"

#define XE_PORT_CRASH_API XE_VISIBLE

namespace xeport {

enum CrashRecordError {
    CrashRecordOk = 0,
    CrashRecordShort = -1,      // fewer bytes than a record
    CrashRecordBadMagic = -2,
    CrashRecordBadVersion = -3,
    CrashRecordBadSize = -4,    // the size field is not this layout's
    CrashRecordBadContents = -5 // counts past their arrays, or no signal of a fault
};

// A record from bytes (exactly one record) or from a descriptor (waiting at most
// timeoutMs for all of it); CrashRecordOk or the error.
XE_PORT_CRASH_API int DecodeCrashRecord(const void* data, size_t size, CrashRecord& out);
XE_PORT_CRASH_API int ReadCrashRecord(int fd, CrashRecord& out, int timeoutMs = 5000);

// Tells the crashed process that its record was taken and it may end (descriptor 3
// of the reporter).
XE_PORT_CRASH_API bool AcknowledgeCrash(int fd = 3);

// "SIGSEGV", "SEGV_MAPERR", and the Windows exception the fault stands for
// ("EXCEPTION_ACCESS_VIOLATION"); "" for what has no name.
XE_PORT_CRASH_API const char* CrashSignalName(int signal);
XE_PORT_CRASH_API const char* CrashCodeName(int signal, int code);
XE_PORT_CRASH_API const char* CrashExceptionName(int signal, int code);
// The same for a record, telling a stack overflow apart: a SIGSEGV at an address
// within 64 KiB below the stack pointer (or a page above it) touched the guard page
// below the thread's stack: "EXCEPTION_STACK_OVERFLOW".
XE_PORT_CRASH_API const char* CrashExceptionName(const CrashRecord& record);

// The registers of the record with their names for its machine.
XE_PORT_CRASH_API std::vector<std::pair<const char*, uint64_t>> CrashRegisters(const CrashRecord& record);

struct CrashFrame {
    uint64_t pc = 0;
    std::string module;      // the file's path; empty when no module holds the address
    uint64_t moduleOffset = 0;
    std::string function;    // empty without symbols
    uint64_t functionOffset = 0;
    std::string file;        // empty without line information
    int line = 0;
    uint64_t lineOffset = 0; // from the first address of the line
};

// The crashed process's program file (its path); empty when it cannot be read.
// Must run while the crashed process waits.
XE_PORT_CRASH_API std::string CrashProgramPath(const CrashRecord& record);

// One frame per address of the record, the fault first. Must run while the
// crashed process waits (before AcknowledgeCrash). False when its modules cannot
// be read; the frames then carry their addresses only.
XE_PORT_CRASH_API bool SymbolizeCrash(const CrashRecord& record, std::vector<CrashFrame>& frames);

} // namespace xeport
