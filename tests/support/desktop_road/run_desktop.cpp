// Drives the desktop program through the demo application in real windows, from
// outside, as a user would: a private X server, the demo served over loopback, the
// form control registered in a registry store of the run, then `Kestrova330 -K demo
// -X <start URL>` as a child process. Every step waits on what the program shows or
// writes (its windows, its trace log, the server's requests), at most 10 s each;
// each step is printed as it is reached.
//
// When a step fails, the screen is saved as failed.png in the run folder.
//
//   run_desktop [options] [DEMO_FOLDER]
//     --bin DIR       the program and its modules (default: the folder of run_desktop)
//     --run DIR       the run folder, emptied first (default: a temporary folder,
//                     removed at the end)
//     --screen FILE   the screen's picture once the road is run (default
//                     <run folder>/screen.png)
//     --unregistered  the form control left unregistered: the program's box is
//                     answered OK and the program must end with status 255
//     --second        "OnlyOne" set: a second start ends at once and brings the first
//                     frame back on top with the input focus
//     --close-first   the frame is closed by its caption's close button as soon as the
//                     main form is shown; the program must end with status 0
//     --on-display    no private server: the program runs on the display of the
//                     environment until its user closes it; the exit status is the
//                     program's
//
// Otherwise the exit status is 0 when every step was reached; 1 names the step that
// failed (a step not reached in time, a window missing, the program ended or crashed).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xeport/registry.h>
#include <xeport/utf.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop_x11.h"
#include "xe_main_road.h"
#include "xvfb_server.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kStepMs = 10000;
constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr const char* kMainTitle = "Kestrova demo";
constexpr const char* kSecondTitle = "Order placed";
constexpr const char* kNoControl = "Fail to Create Kestrova Control!\n please Register KestrovaX330U.ocx";
constexpr const char16_t* kSettingsKey = u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\demo";

// The server prints from its own thread: one write per line keeps lines whole.
void Print(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string SelfFolder() {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = n > 0 ? std::string(self, (size_t)n) : std::string();
    return path.substr(0, path.find_last_of('/'));
}

// A component's rectangle in its form document, by its Id.
struct Place {
    int left = 0, top = 0, width = 0, height = 0;
    bool found = false;
};

// The text of an attribute of the first element starting with head ("" when none).
std::string AttributeText(const std::string& document, const std::string& head, const std::string& name) {
    const size_t open = document.find(head);
    if (open == std::string::npos) return std::string();
    const size_t close = document.find('>', open);
    const size_t at = document.find(" " + name + "=\"", open);
    if (at == std::string::npos || at > close) return std::string();
    const size_t from = at + name.size() + 3, to = document.find('"', from);
    return to == std::string::npos ? std::string() : document.substr(from, to - from);
}

// The element's attribute value as a number; false when it has none.
bool Attribute(const std::string& tag, const std::string& name, int& value) {
    const size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return false;
    value = std::atoi(tag.c_str() + at + name.size() + 3);
    return true;
}

Place ComponentPlace(const std::string& document, const std::string& id) {
    Place p;
    const size_t named = document.find("Id=\"" + id + "\"");
    if (named == std::string::npos) return p;
    const size_t open = document.rfind('<', named), close = document.find('>', named);
    if (open == std::string::npos || close == std::string::npos) return p;
    std::string tag = document.substr(open, close - open);
    for (char& c : tag)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    p.found = Attribute(tag, "Left", p.left) && Attribute(tag, "Top", p.top) &&
              Attribute(tag, "Width", p.width) && Attribute(tag, "Height", p.height);
    return p;
}

// The programs started, so that a driver told to stop (a signal) takes them with it.
volatile sig_atomic_t g_children[4] = {0, 0, 0, 0};

void Remember(pid_t pid, bool on) {
    for (volatile sig_atomic_t& slot : g_children)
        if (on ? slot == 0 : slot == pid) {
            slot = on ? pid : 0;
            return;
        }
}

void KillChildren() {
    for (volatile sig_atomic_t& slot : g_children)
        if (slot > 0) kill((pid_t)slot, SIGKILL);
}

void StopChildren(int) {
    KillChildren();
    _exit(1);
}

class Program {
public:
    ~Program() { Stop(); }

    bool Start(const std::string& path, const std::vector<std::string>& args, const std::string& log) {
        std::vector<std::string> all{path};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) m_pid = -1;
        else Remember(m_pid, true);
        return rc == 0;
    }
    // True once the process has ended; its status is then kept.
    bool Ended() {
        if (m_pid <= 0) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        m_status = status;
        Remember(m_pid, false);
        m_pid = -1;
        return true;
    }
    std::string Status() const {
        if (WIFEXITED(m_status)) return "exit status " + std::to_string(WEXITSTATUS(m_status));
        if (WIFSIGNALED(m_status)) return "killed by signal " + std::to_string(WTERMSIG(m_status));
        return "status " + std::to_string(m_status);
    }
    int ExitCode() const { return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!Ended()) {
            if (Clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &m_status, 0);
                Remember(m_pid, false);
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    pid_t m_pid = -1;
    int m_status = 0;
};

struct Options {
    std::string bin, run, screen, demo;
    bool unregistered = false, second = false, onDisplay = false, closeFirst = false;
};

class Driver {
public:
    explicit Driver(const Options& o) : m_options(o) {}

    int Run();

private:
    // Prints the step, then waits until done() holds; false (and the failure printed)
    // when 10 s pass or the program ends first, unless it is allowed to end.
    bool Wait(const std::string& step, const std::function<bool()>& done, Program* watched = nullptr);
    bool Fail(const std::string& step, const std::string& why);
    int Failed(const std::string& step, const std::string& why) {
        Fail(step, why);
        return 1;
    }
    std::vector<std::string> Traces() const;
    bool Traced(const std::vector<std::string>& inOrder) const;
    size_t Requests(const std::string& method, const std::string& path) const;
    bool Prepare();
    // A value of the demo instance's settings in the run's registry store.
    bool Setting(const std::u16string& name, const std::u16string& value);
    bool Register();
    bool StartProgram(Program& program, const std::string& log);
    bool ClickComponent(unsigned long window, const std::string& form, const std::string& id);
    bool CloseByCaption(unsigned long window, Program& program);
    bool SaveScreen();
    // The frame, by the application's title or, once its form is shown, the form's.
    bool WaitForMainWindow(unsigned long& window);

    int RunRoad();
    int RunUnregistered();
    int RunSecond();
    int RunOnDisplay();
    int RunCloseFirst();

    Options m_options;
    std::string m_failedStep;
    std::unique_ptr<xemainroad::Environment> m_env;
    std::unique_ptr<xemainroad::FolderServer> m_server;
    xvfbtest::Xvfb m_xvfb;
    xedesktop::XScreen m_screen;
    Program m_program;
    std::string m_programLog;
};

bool Driver::Fail(const std::string& step, const std::string& why) {
    m_failedStep = step;
    Print("failed: " + step + ": " + why);
    if (m_screen.Handle()) {
        std::string titles;
        for (const std::string& t : m_screen.Titles()) titles += " \"" + t + "\"";
        Print("  windows on the screen:" + (titles.empty() ? std::string(" none") : titles));
    }
    if (m_screen.Handle()) {
        // What the screen showed when the step failed.
        const std::string picture = m_options.run + "/failed.png";
        if (xedesktop::WritePng(picture, m_screen.Pixels({0, 0, kScreenWidth, kScreenHeight}), kScreenWidth,
                                kScreenHeight))
            Print("  the screen: " + picture);
    }
    const std::vector<std::string> traces = m_env ? Traces() : std::vector<std::string>();
    for (const std::string& t : traces) Print("  traced: " + t);
    const std::string log = ReadFile(m_programLog);
    if (!log.empty()) {
        // The last lines the program wrote say what it was doing.
        const size_t from = log.size() > 2000 ? log.find('\n', log.size() - 2000) : 0;
        Print("--- the program's output (end)\n" + log.substr(from == std::string::npos ? 0 : from));
    }
    return false;
}

bool Driver::Wait(const std::string& step, const std::function<bool()>& done, Program* watched) {
    Print("step: " + step);
    Program& program = watched ? *watched : m_program;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStepMs);
    while (Clock::now() < deadline) {
        if (done()) return true;
        if (program.Ended()) {
            if (done()) return true;
            return Fail(step, "the program ended first (" + program.Status() + ")");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done()) return true;
    return Fail(step, "not reached within " + std::to_string(kStepMs / 1000) + " s");
}

std::vector<std::string> Driver::Traces() const {
    // Each record is "[yyyymmdd:hh:mm:ss]" and the text, ending in CR LF.
    const std::string log =
        ReadFile(m_env->Root() + "/data/kestrova/Pellmora/Kestrova330U/TraceLog_Kestrova.txt");
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t close = line.find(']');
        if (line.rfind("[", 0) == 0 && close != std::string::npos) line = line.substr(close + 1);
        out.push_back(line);
    }
    return out;
}

bool Driver::Traced(const std::vector<std::string>& inOrder) const {
    const std::vector<std::string> traces = Traces();
    size_t at = 0;
    for (const std::string& want : inOrder) {
        while (at < traces.size() && traces[at] != want) ++at;
        if (at == traces.size()) return false;
        ++at;
    }
    return true;
}

size_t Driver::Requests(const std::string& method, const std::string& path) const {
    size_t n = 0;
    for (const xemainroad::ServedRequest& r : m_server->Log())
        if (r.method == method && r.path == path) ++n;
    return n;
}

bool Driver::Setting(const std::u16string& name, const std::u16string& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LSTATUS written = RegSetValueExW(key, name.c_str(), 0, REG_SZ, (const BYTE*)value.c_str(),
                                           (DWORD)((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return written == ERROR_SUCCESS;
}

bool Driver::Prepare() {
    std::error_code ec;
    // Only what an earlier run left is taken away: the folder may be one the user named.
    for (const char* left : {"config", "data", "cache", "runtime", "components", "registry.db",
                             "registry.db-wal", "registry.db-shm", "Kestrova330.log"})
        fs::remove_all(fs::path(m_options.run) / left, ec);
    fs::create_directories(m_options.run, ec);
    m_env = std::make_unique<xemainroad::Environment>(m_options.run);
    m_programLog = m_options.run + "/Kestrova330.log";
    if (!m_env->Ok()) return Fail("private folders", "could not be made in " + m_options.run);
    m_server = std::make_unique<xemainroad::FolderServer>(m_options.demo, [](const std::string& line) {
        Print("  " + line);
    });
    if (m_server->Served("start.xml").empty()) return Fail("serve the demo", "no start.xml in " + m_options.demo);
    Print("demo " + m_options.demo + " served at " + m_server->Origin());
    setenv("KESTROVA_DISPLAY", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (m_options.onDisplay) return true;
    Print("step: private X server");
    const std::string xvfb = xvfbtest::FindInPath("Xvfb");
    if (xvfb.empty()) return Fail("private X server", "Xvfb is not installed");
    if (const std::string why = m_xvfb.Start(xvfb, std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24"); !why.empty())
        return Fail("private X server", why);
    Remember(m_xvfb.Pid(), true);
    if (!m_screen.Open(m_xvfb.Name())) return Fail("private X server", "no XTEST on " + m_xvfb.Name());
    Print("  display " + m_xvfb.Name());
    // The program's own windows go to that server, never to the user's display.
    setenv("DISPLAY", m_xvfb.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
}

bool Driver::Register() {
    Print("step: register KestrovaX330U.so in the run's registry store");
    Program regsvr;
    if (!regsvr.Start(m_options.bin + "/XeRegSvr", {m_options.bin + "/KestrovaX330U.so"}, m_programLog))
        return Fail("register KestrovaX330U.so", "XeRegSvr could not be started");
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStepMs);
    while (!regsvr.Ended()) {
        if (Clock::now() > deadline) return Fail("register KestrovaX330U.so", "XeRegSvr did not end");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (regsvr.ExitCode() != 0) return Fail("register KestrovaX330U.so", "XeRegSvr: " + regsvr.Status());
    return true;
}

bool Driver::StartProgram(Program& program, const std::string& log) {
    // Where an installation keeps the modules: the program's own folder.
    if (!Setting(u"ComponentPath", xeport::Utf8ToUtf16(m_options.bin)))
        return Fail("\"ComponentPath\" in the store", "could not be written");
    const std::string step = "start Kestrova330 -K demo -X " + m_server->Url("start.xml");
    Print("step: " + step);
    if (!program.Start(m_options.bin + "/Kestrova330", {"-K", "demo", "-X", m_server->Url("start.xml")}, log))
        return Fail(step, "could not be started");
    return true;
}

bool Driver::ClickComponent(unsigned long window, const std::string& form, const std::string& id) {
    const std::string step = "click " + id + " of " + form;
    const Place p = ComponentPlace(ReadFile(m_options.demo + "/" + form), id);
    if (!p.found) return Fail(step, "no such component in the document");
    xedesktop::ScreenRect frame;
    if (!m_screen.Place(window, frame)) return Fail(step, "the window is gone");
    int x = 0, y = 0;
    xedesktop::FormOrigin(frame, x, y);
    Print("step: " + step + " at " + std::to_string(x + p.left + p.width / 2) + ", " +
          std::to_string(y + p.top + p.height / 2));
    m_screen.Click(x + p.left + p.width / 2, y + p.top + p.height / 2);
    return true;
}

bool Driver::CloseByCaption(unsigned long window, Program& program) {
    const std::string step = "close by the caption's close button";
    xedesktop::ScreenRect frame;
    if (!m_screen.Place(window, frame)) return Fail(step, "the window is gone");
    int x = 0, y = 0;
    xedesktop::CloseButton(frame, x, y);
    Print("step: " + step + " at " + std::to_string(x) + ", " + std::to_string(y));
    m_screen.Click(x, y);
    return Wait("the program ends", [&] { return program.Ended(); }, &program);
}

bool Driver::WaitForMainWindow(unsigned long& window) {
    const std::string formTitle = AttributeText(ReadFile(m_options.demo + "/main.xml"), "<Form ", "Title");
    return Wait(std::string("main window \"") + kMainTitle + "\" shown", [&] {
        window = m_screen.FindWindow(kMainTitle);
        if (!window && !formTitle.empty()) window = m_screen.FindWindow(formTitle);
        return window != 0;
    });
}

bool Driver::SaveScreen() {
    const xedesktop::ScreenRect all{0, 0, kScreenWidth, kScreenHeight};
    const std::vector<uint32_t> pixels = m_screen.Pixels(all);
    if (!xedesktop::WritePng(m_options.screen, pixels, all.width, all.height))
        return Fail("screen picture", "could not be written to " + m_options.screen);
    Print("screen: " + m_options.screen);
    return true;
}

int Driver::RunRoad() {
    if (!Register() || !StartProgram(m_program, m_programLog)) return 1;
    unsigned long main = 0;
    if (!WaitForMainWindow(main)) return 1;
    if (!Wait("trace \"main shown\"", [&] { return Traced({"main shown"}); })) return 1;
    if (!Wait("server: start document, form, include and the order's POST", [&] {
            return Requests("GET", "/start.xml") && Requests("GET", "/main.xml") &&
                   Requests("GET", "/lib.js") && Requests("POST", "/svc/order") == 1;
        }))
        return 1;
    if (!Wait("trace \"svc1 answered\"", [&] { return Traced({"main shown", "svc1 answered"}); })) return 1;
    if (!Wait("trace \"second opened\"", [&] { return Traced({"main shown", "svc1 answered", "second opened"}); }))
        return 1;
    if (!Wait(std::string("second window \"") + kSecondTitle + "\" shown",
              [&] { return m_screen.FindWindow(kSecondTitle) != 0; }))
        return 1;
    const size_t before = m_server->Log().size();
    if (!ClickComponent(main, "main.xml", "btnRun")) return 1;
    if (!Wait("server: the group's two POSTs", [&] {
            size_t posts = 0;
            const std::vector<xemainroad::ServedRequest> log = m_server->Log();
            for (size_t i = before; i < log.size(); ++i) posts += log[i].method == "POST";
            return posts == 2;
        }))
        return 1;
    if (!Wait("trace \"group SUCC\"", [&] { return Traced({"second opened", "group SUCC"}); })) return 1;
    if (!SaveScreen()) return 1;
    if (!CloseByCaption(main, m_program)) return 1;
    if (m_program.ExitCode() != 0) return Failed("the program's exit status", m_program.Status());
    Print("the program ended with " + m_program.Status());
    return 0;
}

int Driver::RunUnregistered() {
    if (!StartProgram(m_program, m_programLog)) return 1;
    // The box has no title of its own: its caption is the program's.
    unsigned long box = 0;
    if (!Wait("the box \"" + std::string(kNoControl).replace(std::string(kNoControl).find('\n'), 1, "\\n") + "\"",
              [&] {
                  for (const std::string& t : m_screen.Titles())
                      if (t != kMainTitle && (box = m_screen.FindWindow(t))) return true;
                  return false;
              }))
        return 1;
    Print("step: OK on the box");
    m_screen.Key("Return");
    if (!Wait("the program ends", [&] { return m_program.Ended(); })) return 1;
    if (m_program.ExitCode() != 255) return Failed("the program's exit status", m_program.Status() + ", not 255");
    Print("the program ended with " + m_program.Status());
    return 0;
}

int Driver::RunSecond() {
    if (!Setting(u"OnlyOne", u"true")) return Failed("\"OnlyOne\" in the store", "could not be written");
    if (!Register() || !StartProgram(m_program, m_programLog)) return 1;
    unsigned long main = 0;
    if (!WaitForMainWindow(main)) return 1;
    if (!Wait("trace \"main shown\"", [&] { return Traced({"main shown"}); })) return 1;
    Program second;
    if (!StartProgram(second, m_programLog)) return 1;
    if (!Wait("the second start ends at once", [&] { return second.Ended(); }, &second)) return 1;
    Print("  the second start ended with " + second.Status());
    if (!Wait("the first frame on top of the stacking order", [&] { return m_screen.TopWindow() == main; }))
        return 1;
    if (!Wait("the first frame holds the input focus", [&] { return m_screen.FocusWindow() == main; })) {
        Print("  the input focus is on window " + std::to_string(m_screen.FocusWindow()) + ", the frame is " +
              std::to_string(main));
        return 1;
    }
    if (!CloseByCaption(main, m_program)) return 1;
    if (m_program.ExitCode() != 0) return Failed("the program's exit status", m_program.Status());
    Print("the program ended with " + m_program.Status());
    return 0;
}

int Driver::RunCloseFirst() {
    if (!Register() || !StartProgram(m_program, m_programLog)) return 1;
    unsigned long main = 0;
    // Before its application has started the frame may be held by the start-up window,
    // which takes no close.
    if (!WaitForMainWindow(main) || !Wait("trace \"main shown\"", [&] { return Traced({"main shown"}); }) ||
        !CloseByCaption(main, m_program))
        return 1;
    if (m_program.ExitCode() != 0) return Failed("the program's exit status", m_program.Status());
    Print("the program ended with " + m_program.Status());
    return 0;
}

int Driver::RunOnDisplay() {
    if (!Register() || !StartProgram(m_program, m_programLog)) return 1;
    Print("the program runs on this display until its window is closed; its output goes to " +
          m_programLog);
    while (!m_program.Ended()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Print("the program ended with " + m_program.Status());
    return m_program.ExitCode();
}

int Driver::Run() {
    const int rc = !Prepare()                ? 1
                   : m_options.onDisplay     ? RunOnDisplay()
                   : m_options.closeFirst    ? RunCloseFirst()
                   : m_options.unregistered  ? RunUnregistered()
                   : m_options.second        ? RunSecond()
                                             : RunRoad();
    m_program.Stop();
    // The server is reaped here: its number must not be killed again at exit.
    m_screen.Close();
    Remember(m_xvfb.Pid(), false);
    m_xvfb.Stop();
    if (rc == 0) Print("done");
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    signal(SIGTERM, StopChildren);
    signal(SIGINT, StopChildren);
    signal(SIGHUP, StopChildren);
    // Also when a library ends the driver on its own (Xlib losing its server).
    std::atexit(KillChildren);
    Options o;
    o.bin = SelfFolder();
    bool temporary = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--bin") o.bin = next();
        else if (a == "--run") o.run = next(), temporary = false;
        else if (a == "--screen") o.screen = next();
        else if (a == "--unregistered") o.unregistered = true;
        else if (a == "--second") o.second = true;
        else if (a == "--on-display") o.onDisplay = true;
        else if (a == "--close-first") o.closeFirst = true;
        else if (!a.empty() && a[0] == '-') {
            Print("unknown option " + a);
            return 1;
        } else o.demo = a;
    }
    if (o.demo.empty()) o.demo = XE_DEMO_FOLDER;
    if (temporary) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrova-desktop-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            Print("no temporary run folder");
            return 1;
        }
        o.run = pattern;
    }
    // The registration stores the module's path and the program is started from
    // another folder: both are absolute.
    o.bin = fs::absolute(o.bin).lexically_normal().string();
    o.run = fs::absolute(o.run).string();
    if (o.screen.empty()) o.screen = o.run + "/screen.png";
    int rc = 1;
    {
        Driver driver(o);
        rc = driver.Run();
    }
    if (temporary) {
        std::error_code ec;
        fs::remove_all(o.run, ec);
    }
    return rc;
}
