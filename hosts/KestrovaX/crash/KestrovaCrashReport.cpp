// KestrovaCrashReport: the reporter the control module's crash hook starts when
// the process faults. It reads the fault's record from its standard input, and
// unless the user switched reports off ("ExceptionMode" other than 1), names what
// the record holds while the crashed process waits, lets it end, then writes the
// report to the crash log and shows it.
#include <xeport/crashreport.h>
#include <xeport/dialog.h>
#include <xeport/display.h>

#include <vector>

#include "hosts/KestrovaX/crash/XeCrashReport.h"
#include "hosts/KestrovaX/crash/XeExceptionHandler.h"

namespace {

// Nobody can answer a dialog on a display of memory only: it is shown and closed.
void NoAnswer(void*, HWND) {}

} // namespace

int main() {
    xeport::CrashRecord record;
    if (xeport::ReadCrashRecord(0, record) != xeport::CrashRecordOk) {
        xeport::AcknowledgeCrash();
        return 1;
    }
    if (!XeCrashReportsWanted()) {
        // The process ends by its signal at once, as without a reporter.
        xeport::AcknowledgeCrash();
        return 0;
    }
    std::vector<xeport::CrashFrame> frames;
    xeport::SymbolizeCrash(record, frames);
    const std::string program = xeport::CrashProgramPath(record);
    xeport::AcknowledgeCrash();

    const std::u16string report = XeCrashReportText(record, frames, program);
    if (!xeport::DisplayStart() || xeport::DisplayBackendName() == "headless")
        xeport::SetDialogBoxService(NoAnswer, nullptr);
    CKestrovaXCrashHandler handler;
    handler.HandleException(report);
    return 0;
}
