// Crash records of any content, as a reporter reads them from its standard input:
// a record is taken whole or refused with its error, and what is taken names its
// signal, code and registers without reading past its arrays.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <xeport/crashreport.h>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xeport::CrashRecord r;
    const int result = xeport::DecodeCrashRecord(data, size, r);
    Check(result <= 0 && result >= xeport::CrashRecordBadContents);
    if (result != xeport::CrashRecordOk) {
        Check(r.magic == 0);
        return 0;
    }
    Check(r.frameCount <= (uint32_t)xeport::kCrashMaxFrames && r.registerCount <= (uint32_t)xeport::kCrashMaxRegisters);
    Check(xeport::CrashSignalName(r.signal) != nullptr);
    Check(xeport::CrashCodeName(r.signal, r.code) != nullptr);
    Check(xeport::CrashExceptionName(r.signal, r.code) != nullptr);
    Check(xeport::CrashRegisters(r).size() == r.registerCount);
    // The same bytes through a pipe, as the reporter gets them.
    int p[2];
    if (pipe(p) == 0) {
        if (write(p[1], data, size) == (ssize_t)size) {
            close(p[1]);
            xeport::CrashRecord again;
            Check(xeport::ReadCrashRecord(p[0], again, 1000) == xeport::CrashRecordOk);
            Check(std::memcmp(&again, &r, sizeof r) == 0);
        } else {
            close(p[1]);
        }
        close(p[0]);
    }
    return 0;
}
