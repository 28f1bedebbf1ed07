// The test reporter of the crash hook: reads the record from its standard input,
// names the fault and its frames while the crashed process waits, lets it go, and
// writes one line per finding to the file named first.
#include <xeport/crashreport.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "xe_peer.h"

int main(int argc, char** argv) {
    if (argc != 2) return 1;
    xeport::CrashRecord record;
    const int read = xeport::ReadCrashRecord(0, record);
    if (read != xeport::CrashRecordOk) {
        xeport::AcknowledgeCrash();
        return XeWriteFileWhole(argv[1], "unreadable " + std::to_string(read) + "\n") ? 0 : 1;
    }
    std::vector<xeport::CrashFrame> frames;
    const bool named = xeport::SymbolizeCrash(record, frames);
    xeport::AcknowledgeCrash();
    std::ostringstream out;
    out << "signal " << xeport::CrashSignalName(record.signal) << "\n";
    out << "code " << xeport::CrashCodeName(record.signal, record.code) << "\n";
    out << "exception " << xeport::CrashExceptionName(record.signal, record.code) << "\n";
    out << "address 0x" << std::hex << record.address << std::dec << "\n";
    out << "pid " << record.pid << (named ? "" : " unnamed") << "\n";
    for (const xeport::CrashFrame& f : frames) {
        const std::string module = f.module.substr(f.module.rfind('/') + 1);
        out << "frame " << module << " " << f.function << " " << f.file.substr(f.file.rfind('/') + 1) << ":" << f.line
            << "\n";
    }
    for (const auto& [name, value] : xeport::CrashRegisters(record)) out << "register " << name << " " << value << "\n";
    return XeWriteFileWhole(argv[1], out.str()) ? 0 : 1;
}
