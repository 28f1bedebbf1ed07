// The crash log and the report dialog.
#include "hosts/KestrovaX/crash/XeExceptionHandler.h"

#include <xeport/clock.h>
#include <xeport/msgbox.h>
#include <xeport/sysdir.h>

#include <cstdio>

#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_Dir.h"
#include "XeClassLib/Xe_File.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_Registry.h"
#include "hosts/KestrovaX/crash/XeCrashReport.h"
#include "hosts/KestrovaX/crash/XeExceptionDialog.h"

namespace {

// Records an unhandled exception in a log file and then shows it to the user. HandleException
// first settles which file takes the log, writes and closes it, and only then opens the modal
// dialog, so the log does not wait for the user's answer. The path it settled on is kept in the
// handler and printed at the top of the dialog text. XeCrashReportsWanted reads the user's setting
// separately; HandleException does not ask it.
constexpr int kMaxPath = 260;
const char16_t* const kLogName = u"ExceptionLog_KestrvaExport.log";

void WriteText(Xe_File& file, const std::u16string& text) {
    // The log is read as text of the user's code page.
    const Xe_AString bytes(text.c_str(), (int)text.size(), 0);
    file.Write((const char*)bytes, bytes.GetLength(), 0);
}

// The date and time as the run-time library writes them: "MM/DD/YY" and "HH:MM:SS".
std::u16string Stamp() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    char text[64];
    // The year is cut to two digits, so 2031 is written as "31".
    std::snprintf(text, sizeof text, "%02u/%02u/%02u %02u:%02u:%02u", st.wMonth, st.wDay, st.wYear % 100, st.wHour,
                  st.wMinute, st.wSecond);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

} // namespace

bool XeCrashReportsWanted() {
    CRegistry key;
    if (!key.CreateKey(CRegistry::currentUser, KESTROVA_SETTINGS_KEY u"\\Settings")) return true;
    DWORD mode = 1;
    if (!key.GetValue(u"ExceptionMode", mode)) return true;
    // A stored value other than 1, such as 0 or 2, turns reports off, while a setting that cannot
    // be read leaves them on.
    return mode == 1;
}

void CKestrovaXCrashHandler::HandleException(std::u16string report) {
    const Xe_WString folder = Xe_WString(Xe_GetUserApp()) + u"Pellmora/Kestrova330U/";
    // The folder is made first because opening a file for append can create the file but not its
    // folder.
    Xe_Dir::MakeDir((const WCHAR*)folder, 1);
    Xe_File file;
    m_strLogPath = folder + kLogName;
    if (file.Open((const WCHAR*)m_strLogPath, "ab") != 0) {
        WCHAR temp[kMaxPath] = {};
        GetTempPathW(kMaxPath, temp);
        Xe_WString other(temp);
        // A slash is added only where it is missing, so "/tmp" and "/tmp/" both lead to "/tmp/"
        // plus the log name.
        if (!other.IsEmpty() && other[other.GetLength() - 1] != u'/') other += u"/";
        m_strLogPath = other + kLogName;
        // The path is emptied when this fails too, so LogPath never names a file that was not
        // opened.
        if (file.Open((const WCHAR*)m_strLogPath, "wb") != 0) m_strLogPath.Empty();
    }
    const std::u16string dashes = u"----------------------------------------------";
    // Without a log file the report is still shown below.
    if (file.IsOpen()) {
        WriteText(file, u"\r\nDateTime:" + Stamp() + u"\r\n" + dashes + u"\r\n");
        WriteText(file, u"Unhandled Exception Detected :\r\n");
        WriteText(file, report);
        file.Close();
    }

    const WCHAR* path = m_strLogPath;
    Xe_ExceptionDialog dialog(XeExceptionDialogTemplate(XeGetLCID()), nullptr);
    dialog.m_strReport = u"Log file path : " + std::u16string(path ? path : u"") + u"\r\n\r\n" +
                         u"Unhandled Exception Detected :\r\n" + dashes + u"\r\n" + report;
    // DoModal gives -1 when the dialog could not be created; a plain message box, which needs no
    // template, then shows the report.
    if (dialog.DoModal() == -1) MessageBoxW(nullptr, report.c_str(), u"Detect unhandled exception", MB_ICONERROR);
}
