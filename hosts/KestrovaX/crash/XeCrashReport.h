// The text of a crash report: the fault line, the stack trace and the processor
// registers, from what the crash hook recorded and the reporter's side named.
#pragma once

#include <xeport/crashreport.h>

#include <string>
#include <vector>

// The room of the line buffer the lines are built in (its terminator left out).
constexpr size_t kXeCrashLineRoom = 1023;

// "<program> caused an <exception> in module <module> at <cs>:<address>", then the
// function and the source line when they are known, cut as the line's room says.
std::u16string XeCrashFaultLine(const xeport::CrashRecord& record, const xeport::CrashFrame* fault,
                                const std::string& program);
// "<cs>:<address> <module>, <function>, <source line>".
std::u16string XeCrashFrameLine(const xeport::CrashRecord& record, const xeport::CrashFrame& frame);
// The registers of the faulting thread, lines separated by "\n".
std::u16string XeCrashRegisterText(const xeport::CrashRecord& record);
// The whole report: fault line, stack trace and registers between dash lines. The
// trace ends at the first frame no module holds.
std::u16string XeCrashReportText(const xeport::CrashRecord& record, const std::vector<xeport::CrashFrame>& frames,
                                 const std::string& program);
// A function's name without its parameters, qualifiers and return type, as the
// report names it ("ns::Klass::Method", "CrashHere").
std::string XeCrashPlainName(const std::string& demangled);

// "\r\n" + 46 "-" + "\r\n".
extern const char16_t* const kXeCrashDashLine;
