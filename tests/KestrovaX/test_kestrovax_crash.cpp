// Crash reports: a process of the module that faults is reported in the crash log
// (unless the user switched reports off), and the pieces of the report: its lines
// cut to their room, the names of faults, the registers, the report dialog.
#include <xeport/clock.h>
#include <xeport/dialog.h>
#include <xeport/process.h>
#include <xeport/sysparams.h>
#include <xeport/wingdi.h>
#include <xeport/utf.h>

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/KestrovaXResource.h"
#include "hosts/KestrovaX/crash/XeCrashReport.h"
#include "hosts/KestrovaX/crash/XeExceptionDialog.h"
#include "hosts/KestrovaX/crash/XeExceptionHandler.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_Registry.h"
#include "xe_peer.h"
#include "xeport/registry.h"

namespace {

// The child process and the in-process dialog test both write to this one path, so a test that
// judges the content removes the file first; otherwise a report left by an earlier test could
// satisfy it.
std::string LogFile() {
    return xeport::Utf16ToUtf8(std::u16string(Xe_GetUserApp()) + u"Pellmora/Kestrova330U/ExceptionLog_KestrvaExport.log");
}

// A file that can't be opened reads as an empty string, so a log that was never created and an
// empty one look the same to the callers. The switched-off cases rely on this.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kDashes = "----------------------------------------------";

// Waits (real time: the reporter runs on its own) for a whole report in the log.
bool WaitForReport(std::string* text) {
    // Ending in a dash line is not enough to call the report whole: dash lines also close the
    // parts before the registers, so a half-written log can end in one. That is why "Register:"
    // must be present too.
    const std::string end = "\r\n" + kDashes + "\r\n";
    // Polls every 10 ms for up to 3000 rounds, about 30 seconds. On a timeout the caller's string
    // keeps the last content read, which the failing assertion then prints.
    for (int waited = 0; waited < 30000; waited += 10) {
        *text = ReadAll(LogFile());
        if (text->size() > end.size() && text->compare(text->size() - end.size(), end.size(), end) == 0 &&
            text->find("Register:") != std::string::npos)
            return true;
        timespec ts{0, 10 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
    return false;
}

// Runs the faulting child; its exit code.
DWORD RunChild(const std::string& lineFile) {
    // The converted strings are named locals because args holds only pointers into them; they have
    // to live until the child has been started.
    const std::u16string program = xeport::Utf8ToUtf16(XePeerProgram("xe_crash_child"));
    const std::u16string module = xeport::Utf8ToUtf16(XePeerProgram("KestrovaX330U.so"));
    const std::u16string line = xeport::Utf8ToUtf16(lineFile);
    const LPCWSTR args[] = {u"--module", module.c_str(), line.c_str()};
    xeport::ProcessHandle* child = xeport::ProcessStart(program.c_str(), args, 3);
    if (!child) return 999;
    // The values 997 to 999 tell failures of the harness apart from an exit of the child: 999 if
    // it did not start, 997 if the wait failed, 998 if the wait succeeded but set no code.
    DWORD code = 998;
    if (xeport::ProcessWait(child, 60000, &code) != 0) code = 997;
    xeport::ProcessClose(child);
    return code;
}

// A negative mode deletes the whole settings key, so the code under test meets a user who never
// chose; other values are stored as a DWORD. The ASSERT macros return only from this function,
// which must therefore stay void, and the calling test goes on after a failure here.
void SetExceptionMode(int mode) {
    if (mode < 0) {
        RegDeleteTreeW(HKEY_CURRENT_USER, KESTROVA_SETTINGS_KEY);
        return;
    }
    CRegistry key;
    ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, KESTROVA_SETTINGS_KEY u"\\Settings"));
    ASSERT_TRUE(key.SetValue(u"ExceptionMode", (DWORD)mode));
}

} // namespace

TEST(CrashReport, AFaultOfTheProcessIsLoggedWithItsPlaceFramesAndRegisters) {
    SetExceptionMode(-1);
    std::remove(LogFile().c_str());
    // XDG_DATA_HOME must be set in the environment, since a std::string can't be built from the
    // null pointer getenv gives otherwise.
    const std::string lineFile = std::string(std::getenv("XDG_DATA_HOME")) + "/crash.line";
    // Death by a signal shows as 128 plus its number, so SIGSEGV (11) gives 139. The child must
    // still die of its fault although a report was made.
    EXPECT_EQ(RunChild(lineFile), 128u + SIGSEGV);
    std::string log, line;
    // The child passes on the source line of its fault through this file, so the pattern below
    // needs no fixed number and survives edits to the child's source.
    ASSERT_TRUE(XeWaitForFile(lineFile, 1000, &line));
    ASSERT_TRUE(WaitForReport(&log)) << log;

    const std::regex head("^\r\nDateTime:\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n" + kDashes +
                          "\r\nUnhandled Exception Detected :\r\n");
    EXPECT_TRUE(std::regex_search(log, head)) << log;
    const std::regex fault("xe_crash_child caused an EXCEPTION_ACCESS_VIOLATION in module "
                           "xe_crash_child at 0033:[0-9A-F]{16}, CrashHere\\(\\)\\+\\d{4,} byte\\(s\\), "
                           "[^,]*/crash_child\\.cpp, line 0*" +
                           line + "\\+\\d{4,} byte\\(s\\)\r\n" + kDashes + "\r\n\r\nStackTrace:\r\n");
    EXPECT_TRUE(std::regex_search(log, fault)) << log;
    // The first frame is the fault, the next its caller.
    EXPECT_TRUE(std::regex_search(log, std::regex("\r\n0033:[0-9A-F]{16} xe_crash_child, CrashHere\\(\\)")))
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\r\n0033:[0-9A-F]{16} xe_crash_child, main\\(\\)")))
        << log;
    // The line after "Register:" starts after a CR LF, but the register rows themselves end in a
    // bare LF; the pattern holds the report to that mix.
    EXPECT_TRUE(std::regex_search(log, std::regex("\r\nRegister:\r\nRAX=[0-9A-F]{16}  RBX=[0-9A-F]{16}  "
                                                  "RCX=[0-9A-F]{16}  RDX=[0-9A-F]{16}  RSI=[0-9A-F]{16}\n"
                                                  "RDI=[0-9A-F]{16}  RBP=[0-9A-F]{16}  RSP=[0-9A-F]{16}  "
                                                  "RIP=[0-9A-F]{16}  FLG=[0-9A-F]{16}\n")))
        << log;
    EXPECT_NE(log.find("\nCS=0033   DS=0000  SS="), std::string::npos) << log;
}

TEST(CrashReport, TheUsersSettingSwitchesReportsOff) {
    const struct {
        int mode;
        // The 7 shows that the setting is no plain zero or nonzero switch: a nonzero value other
        // than 1 turns reports off as well.
        bool reported;
    } cases[] = {{1, true}, {0, false}, {7, false}};
    for (const auto& c : cases) {
        SetExceptionMode(c.mode);
        // Without this, the report of the first case would still be there when the next one
        // expects an empty log.
        std::remove(LogFile().c_str());
        const std::string lineFile = std::string(std::getenv("XDG_DATA_HOME")) + "/mode.line";
        EXPECT_EQ(RunChild(lineFile), 128u + SIGSEGV) << c.mode;
        std::string log;
        if (c.reported) {
            // EXPECT and not ASSERT, so that a failing case neither skips the others nor the reset
            // of the setting at the end.
            EXPECT_TRUE(WaitForReport(&log)) << c.mode;
        } else {
            // Without a report the reporter let the process go before it ended, and
            // writes nothing after that.
            EXPECT_EQ(ReadAll(LogFile()), "") << c.mode;
        }
    }
    SetExceptionMode(-1);
}

namespace {

// Builds a fixed x86-64 record, by default an access to unmapped memory. The register indices
// follow the order of Linux's gregset, and the registers not set here stay zero.
xeport::CrashRecord Record(int signal = SIGSEGV, int code = SEGV_MAPERR) {
    xeport::CrashRecord r;
    std::memset(&r, 0, sizeof r);
    r.signal = signal;
    r.code = code;
    r.machine = 62;
    r.registerCount = 23;
    r.pc = 0x401234;
    r.registers[16] = 0x401234;                 // RIP
    r.registers[15] = 0x7ffc00001000ull;        // RSP
    // Four 16-bit selectors share this slot, CS lowest: 0x002B000000000033 splits into CS=0033,
    // GS=0000, FS=0000 and SS=002B, the values the report test expects to read back.
    r.registers[18] = 0x002B000000000033ull;   // SS, FS, GS, CS
    r.registers[13] = 0xAAAA;                   // RAX
    return r;
}

// Address and module are the same for each frame, so the expected lines differ only in function,
// source and offsets.
xeport::CrashFrame Frame(const char* function, uint64_t offset, const char* file, int line, uint64_t lineOffset) {
    xeport::CrashFrame f;
    f.pc = 0x401234;
    f.module = "/opt/app/libthing.so";
    f.function = function;
    f.functionOffset = offset;
    f.file = file;
    f.line = line;
    f.lineOffset = lineOffset;
    return f;
}

std::string Narrow(const std::u16string& s) {
    return xeport::Utf16ToUtf8(s);
}

} // namespace

TEST(CrashReportText, TheFaultLineNamesWhatIsKnownAndCutsWhatDoesNotFit) {
    const xeport::CrashRecord r = Record();
    const std::string at = " at 0033:0000000000401234";
    // The tail shrinks with what is known. An offset of zero drops its "+0000 byte(s)" part, and
    // for the function the parentheses too; a missing file drops the source; a missing function
    // drops the source as well, even when the file is known, as the last case shows.
    const struct {
        xeport::CrashFrame frame;
        std::string tail;
    } cases[] = {
        {Frame("ns::Klass::Run(int) const", 12, "/src/a.cpp", 7, 3),
         ", ns::Klass::Run()+0012 byte(s), /src/a.cpp, line 0007+0003 byte(s)"},
        {Frame("CrashHere()", 0, "/src/a.cpp", 7, 0), ", CrashHere , /src/a.cpp, line 0007"},
        {Frame("Plain", 5, "", 0, 0), ", Plain()+0005 byte(s)"},
        {Frame("", 0, "/src/a.cpp", 7, 0), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(XeCrashFaultLine(r, &c.frame, "/usr/bin/prog")),
                  "prog caused an EXCEPTION_ACCESS_VIOLATION in module libthing.so" + at + c.tail);
    // A name longer than the room before 718 ends the line, cut, without its source.
    const std::string longName(1200, 'n');
    // The function offset is 4, yet the line has to end in 'n': the cut falls inside the name, so
    // the offset is lost along with the source.
    const xeport::CrashFrame huge = Frame(longName.c_str(), 4, "/src/a.cpp", 7, 1);
    const std::u16string line = XeCrashFaultLine(r, &huge, "/usr/bin/prog");
    EXPECT_EQ(line.size(), kXeCrashLineRoom);
    EXPECT_EQ(line.find(u"/src/a.cpp"), std::u16string::npos);
    EXPECT_EQ(line.back(), u'n');
    // No module: "<UNKNOWN>"; a signal no exception names: the system's text.
    EXPECT_EQ(Narrow(XeCrashFaultLine(r, nullptr, "prog")),
              "prog caused an EXCEPTION_ACCESS_VIOLATION in module <UNKNOWN>" + at);
    const xeport::CrashRecord abort = Record(SIGABRT, SI_TKILL);
    // The expected text comes from strsignal itself, because its wording belongs to the C library
    // and the locale.
    EXPECT_EQ(Narrow(XeCrashFaultLine(abort, nullptr, "prog")),
              std::string("prog caused an ") + strsignal(SIGABRT) + " in module <UNKNOWN>" + at);
}

TEST(CrashReportText, TheReportHoldsItsPartsBetweenDashLines) {
    const xeport::CrashRecord r = Record();
    std::vector<xeport::CrashFrame> frames = {Frame("A()", 1, "/s/a.cpp", 1, 1), Frame("B()", 2, "", 0, 0),
                                              Frame("C()", 3, "", 0, 0)};
    frames[2].module.clear(); // the walk ends where no module holds the address
    const std::string text = Narrow(XeCrashReportText(r, frames, "prog"));
    const std::string dash = "\r\n" + kDashes + "\r\n";
    const size_t first = text.find(dash);
    ASSERT_NE(first, std::string::npos);
    // The first dash line closes the fault line, and the 13 characters after it are the CR LF plus
    // the 11 of "StackTrace:".
    EXPECT_EQ(text.substr(first + dash.size(), 13), "\r\nStackTrace:");
    EXPECT_NE(text.find("\r\n0033:0000000000401234 libthing.so, A()+0001 byte(s), /s/a.cpp, line 0001+0001 byte(s)"),
              std::string::npos);
    // The dash line right after B() proves that the list stopped there; B() has no file, so its
    // line ends at the function offset.
    EXPECT_NE(text.find("\r\n0033:0000000000401234 libthing.so, B()+0002 byte(s)" + dash), std::string::npos);
    EXPECT_EQ(text.find("C()"), std::string::npos);
    EXPECT_NE(text.find(dash + "\r\nRegister:\r\nRAX=000000000000AAAA  RBX="), std::string::npos);
    EXPECT_NE(text.find("\nCS=0033   DS=0000  SS=002B  ES=0000   FS=0000  GS=0000" + dash), std::string::npos);
    EXPECT_EQ(text.compare(text.size() - dash.size(), dash.size(), dash), 0);
}

TEST(CrashReportText, FunctionNamesLoseTheirParametersQualifiersAndReturnTypes) {
    // These cases rule out simple cuts. Stopping at the first parenthesis would spoil "(anonymous
    // namespace)::Step" and "K::operator()", and dropping everything up to the last space would
    // break the template arguments of ns::Make, which contain spaces of their own.
    const struct {
        const char* demangled;
        const char* plain;
    } cases[] = {
        {"CrashHere(char const*)", "CrashHere"},
        {"ns::K::Get() const", "ns::K::Get"},
        {"void ns::Make<int, std::pair<int, int> >(int&&)", "ns::Make<int, std::pair<int, int> >"},
        {"(anonymous namespace)::Step(int) [clone .cold]", "(anonymous namespace)::Step"},
        {"K::operator()(int) &&", "K::operator()"},
        {"main", "main"},
    };
    for (const auto& c : cases) EXPECT_EQ(XeCrashPlainName(c.demangled), c.plain) << c.demangled;
}

namespace {

struct DialogSeen {
    int collapsed = 0, opened = 0, closed = 0;
    std::u16string report;
    COLORREF heading = 0, other = 0, box = 0;
};
// Carries the findings from the dialog callback to the test. Each dialog shown overwrites them, so
// they must be checked before the handler is run a second time.
DialogSeen g_seen;

int Height(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r.bottom - r.top;
}

// Asks the dialog for a control's background the way the control would when painting: the message
// carries the DC and the control, and the answer is a brush. The brush remains the dialog's and is
// not deleted here. If its data can't be read the colour stays 0, which matches none of the
// expected ones.
COLORREF BrushColour(HWND dialog, UINT message, int id) {
    const HDC dc = GetDC(dialog);
    const HBRUSH b = (HBRUSH)SendMessageW(dialog, message, (WPARAM)dc, (LPARAM)GetDlgItem(dialog, id));
    ReleaseDC(dialog, dc);
    LOGBRUSH lb{};
    GetObjectW(b, sizeof lb, &lb);
    return lb.lbColor;
}

// Stands in for the user while the dialog is up: measures it, clicks the button twice to open and
// close the box, reads text and colours, then ends the dialog. The 0 in the high word of
// WM_COMMAND is BN_CLICKED.
void LookAtTheDialog(void*, HWND dialog) {
    g_seen.collapsed = Height(dialog);
    const HWND more = GetDlgItem(dialog, IDC_REPORT_MORE);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_REPORT_MORE, 0), (LPARAM)more);
    g_seen.opened = Height(dialog);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_REPORT_MORE, 0), (LPARAM)more);
    g_seen.closed = Height(dialog);
    WCHAR text[4096] = {};
    GetDlgItemTextW(dialog, IDC_REPORT_TEXT, text, 4096);
    g_seen.report = text;
    g_seen.heading = BrushColour(dialog, WM_CTLCOLORSTATIC, IDC_REPORT_HEADING);
    g_seen.other = BrushColour(dialog, WM_CTLCOLORSTATIC, IDC_REPORT_MORE);
    // The text box is asked with the static message too, which is the one a read-only edit control
    // sends to its parent.
    g_seen.box = BrushColour(dialog, WM_CTLCOLORSTATIC, IDC_REPORT_TEXT);
    EndDialog(dialog, IDOK);
}

} // namespace

TEST(CrashReportDialog, TheTemplateFollowsTheUsersLanguage) {
    // Korean and Japanese have their own templates, and Chinese (2052) falls back to English.
    // 0x10412 carries a sort order above its low word 0x0412, which is 1042, so only the language
    // part may decide.
    const struct {
        LCID lcid;
        UINT tpl;
    } cases[] = {{1042, IDD_REPORT_KO}, {1041, IDD_REPORT_JA}, {1033, IDD_REPORT_EN}, {2052, IDD_REPORT_EN},
                 {0x10412, IDD_REPORT_KO}};
    for (const auto& c : cases) EXPECT_EQ(XeExceptionDialogTemplate(c.lcid), c.tpl) << c.lcid;
}

TEST(CrashReportDialog, TheReportBoxOpensAndClosesOnAClick) {
    // The clock has to be pinned before the handler runs, since the log entry is compared with its
    // exact date and time; the 250 ms do not appear in it.
    xeport::ClockPin(5000, 1797426309250); // 2026-12-16 13:05:09 UTC
    void* before = nullptr;
    auto previous = xeport::SetDialogBoxService(LookAtTheDialog, nullptr, &before);
    std::remove(LogFile().c_str());
    CKestrovaXCrashHandler handler;
    handler.HandleException(u"the report");
    xeport::SetDialogBoxService(previous, before);
    xeport::ClockUnpin();

    const int caption = GetSystemMetrics(SM_CYCAPTION);
    ASSERT_LT(caption, 41);
    // Opening the box adds 146 pixels (305 - 159), and the second click must bring back exactly
    // the first height.
    EXPECT_EQ(g_seen.collapsed, caption + 159);
    EXPECT_EQ(g_seen.opened, caption + 305);
    EXPECT_EQ(g_seen.closed, caption + 159);
    const std::u16string path = xeport::Utf8ToUtf16(LogFile());
    // The box shows the log's path where the file has the DateTime line; the heading, the dashes
    // and the report are the same in both.
    EXPECT_EQ(g_seen.report, u"Log file path : " + path + u"\r\n\r\nUnhandled Exception Detected :\r\n" +
                                 xeport::Utf8ToUtf16(kDashes) + u"\r\nthe report");
    EXPECT_EQ(g_seen.heading, RGB(255, 255, 255));
    EXPECT_EQ(g_seen.box, RGB(255, 255, 255));
    EXPECT_EQ(g_seen.other, RGB(229, 241, 251));
    // No dash line follows the report, because the handler writes the text as it was given; the
    // closing line of a full report comes from XeCrashReportText.
    EXPECT_EQ(ReadAll(LogFile()), "\r\nDateTime:12/16/26 13:05:09\r\n" + kDashes +
                                      "\r\nUnhandled Exception Detected :\r\nthe report");
    // The log is appended to.
    previous = xeport::SetDialogBoxService(LookAtTheDialog, nullptr, &before);
    // The clock runs freely again by now, so the check below stops at "DateTime:" and leaves the
    // second date open.
    handler.HandleException(u"again");
    xeport::SetDialogBoxService(previous, before);
    EXPECT_NE(ReadAll(LogFile()).find("the report\r\nDateTime:"), std::string::npos);
}
