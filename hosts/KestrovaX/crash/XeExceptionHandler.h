// What becomes of a crash report: the receiver the reporter hands the report text
// to, which appends it to the crash log of the user and shows it.
#pragma once

#include <string>

#include "XeBaseLib/Xe_WString.h"

class IExceptionHandler {
public:
    virtual ~IExceptionHandler() = default;
    virtual void HandleException(std::u16string report) = 0;
};

// The receiver of the single-form control module.
class CKestrovaXCrashHandler : public IExceptionHandler {
public:
    // Appends the report to "ExceptionLog_KestrvaExport.log" in the user's
    // "Pellmora/Kestrova330U/" folder (else, anew, in the temporary folder) and
    // shows it in the report dialog of the user's language.
    void HandleException(std::u16string report) override;
    // The log file the last report went to; empty when none could be opened.
    const Xe_WString& LogPath() const { return m_strLogPath; }

private:
    Xe_WString m_strLogPath;
};

// Whether the user's "ExceptionMode" setting lets reports be made: missing or 1.
bool XeCrashReportsWanted();
