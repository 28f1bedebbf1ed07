// The desktop program on the demo in real windows, driven from outside by run_desktop
// (a private X server, the program as a child process): the road of the demo, the
// frame closed by its caption's close button, the box of an unregistered form
// control, the second start of a single instance, the driver naming the step that
// failed, `make run`'s script on a display of its user's until the frame is closed,
// and the same road run headless in the test's process drawing the same pixels.
#include <xeport/clock.h>
#include <xeport/gditools.h>
#include <xeport/sysparams.h>
#include <xeport/threadid.h>
#include <xeport/userinput.h>
#include <xeport/utf.h>

#include "hosts/Kestrova330/KestrovaSApp.h"
#include "XePlatformLib/Xe_Registry.h"
#include "xe_class_registry.h"
#include "xe_main_road.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_x11.h"
#include "xe_peer.h"
#include "xvfb_server.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Finished {
    int status = -1;
    std::string out;
    int ExitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

pid_t Spawn(std::vector<std::string> args, int out) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, out, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Finished RunDesktop(const std::vector<std::string>& options) {
    std::vector<std::string> args{XePeerProgram("run_desktop")};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Finished run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // Only the driver's output holds the pipe: what it starts must not keep it open.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buf[1024];
    for (ssize_t got; rc == 0 && (got = read(fds[0], buf, sizeof buf)) > 0;) run.out.append(buf, (size_t)got);
    close(fds[0]);
    if (rc == 0) waitpid(pid, &run.status, 0);
    return run;
}

// The lines appear in this order (others may come between).
::testing::AssertionResult InOrder(const std::string& out, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = out.find(line, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "not printed in order: " << line << "\n--- output\n" << out;
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

struct DesktopRoad : ::testing::Test {
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/desktop-road-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        run = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(run, ec);
    }
    std::string run;
};

} // namespace

TEST_F(DesktopRoad, TheDemoRunsInRealWindowsAndTheCaptionsCloseButtonEndsIt) {
    const std::string screen = run + "/screen.png";
    const Finished r = RunDesktop({"--run", run, "--screen", screen, XE_DEMO_FOLDER});
    ASSERT_EQ(r.ExitCode(), 0) << r.out;
    // The driver's steps in their order, and apart from them the server's requests, which
    // it prints from its own thread.
    EXPECT_TRUE(InOrder(r.out, {"step: main window \"Kestrova demo\" shown", "step: trace \"main shown\"",
                                "step: server: start document, form, include and the order's POST",
                                "step: trace \"svc1 answered\"", "step: trace \"second opened\"",
                                "step: second window \"Order placed\" shown", "step: click btnRun of main.xml",
                                "step: server: the group's two POSTs", "step: trace \"group SUCC\"",
                                "screen: " + screen, "the program ended with exit status 0", "done"}));
    EXPECT_TRUE(InOrder(r.out, {"server: GET /start.xml -> 200", "server: GET /main.xml -> 200",
                                "server: GET /lib.js -> 200", "server: POST /svc/order -> 200",
                                "server: GET /second.xml -> 200", "server: POST /svc/"}));
    // A PNG of the whole screen.
    std::ifstream png(screen, std::ios::binary);
    std::string head(24, '\0');
    ASSERT_TRUE(png.read(head.data(), 24)) << "no picture at " << screen;
    EXPECT_EQ(head.substr(1, 3), "PNG");
    EXPECT_EQ((unsigned char)head[18] << 8 | (unsigned char)head[19], 1024);
    EXPECT_EQ((unsigned char)head[22] << 8 | (unsigned char)head[23], 768);
}

// Closed while the main form's transaction travels (the server holds its answer):
// the program's end, its display's thread and the job in flight included, goes
// cleanly.
TEST_F(DesktopRoad, AWindowManagersCloseWhileTheOrderTravelsEndsTheProgramWithZero) {
    const Finished r = RunDesktop({"--run", run, "--close-first", XE_DEMO_FOLDER});
    ASSERT_EQ(r.ExitCode(), 0) << r.out;
    EXPECT_TRUE(InOrder(r.out, {"step: main window", "step: trace \"main shown\"",
                                "step: server: the order's POST, its answer held back",
                                "step: close by the window manager's close",
                                "the program ended with exit status 0", "done"}));
    EXPECT_EQ(r.out.find("GET /second.xml"), std::string::npos) << r.out;
}

TEST_F(DesktopRoad, WithoutTheFormControlRegisteredTheBoxShowsAndTheProgramEndsWithMinusOne) {
    const Finished r = RunDesktop({"--run", run, "--unregistered", XE_DEMO_FOLDER});
    ASSERT_EQ(r.ExitCode(), 0) << r.out;
    EXPECT_TRUE(InOrder(r.out, {"step: the box", "step: OK on the box", "the program ended with exit status 255"}));
}

TEST_F(DesktopRoad, ASecondStartOfASingleInstanceEndsAndBringsTheFirstFrameBack) {
    const Finished r = RunDesktop({"--run", run, "--second", XE_DEMO_FOLDER});
    ASSERT_EQ(r.ExitCode(), 0) << r.out;
    EXPECT_TRUE(InOrder(r.out, {"step: the second start ends at once", "step: the first frame on top",
                                "step: the first frame holds the input focus",
                                "the program ended with exit status 0"}));
}

TEST_F(DesktopRoad, TheDriverNamesTheStepThatFailedAndEndsWithOne) {
    // A binary folder with the real registration tool and form control, and a program
    // in place of the desktop program.
    const fs::path bin = fs::path(run) / "bin";
    fs::create_directories(bin);
    for (const char* peer : {"XeRegSvr", "KestrovaX330U.so"})
        fs::create_symlink(XePeerProgram(peer), bin / peer);
    struct Case {
        const char* name;
        const char* program; // null: no program at all
        std::string failed;
    } cases[] = {
        {"missing", nullptr, "failed: start Kestrova330 -K demo -X "},
        {"crashing", "#!/bin/sh\nkill -SEGV $$\n",
         "failed: main window \"Kestrova demo\" shown: the program ended first (killed by signal 11)"},
        {"silent", "#!/bin/sh\nexec sleep 30\n", "failed: main window \"Kestrova demo\" shown: not reached within 10 s"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::error_code ec;
        fs::remove(bin / "Kestrova330", ec);
        if (k.program) {
            std::ofstream(bin / "Kestrova330") << k.program;
            fs::permissions(bin / "Kestrova330", fs::perms::owner_all);
        }
        const Finished r = RunDesktop({"--bin", bin.string(), "--run", run + "/" + k.name, XE_DEMO_FOLDER});
        EXPECT_EQ(r.ExitCode(), 1) << r.out;
        EXPECT_NE(r.out.find(k.failed), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\ndone"), std::string::npos) << r.out;
    }
}

// Without a private server of its own: the program opens its windows on the display
// it is given and runs until the frame's close button is clicked there.
TEST(RunMain, OnADisplayTheProgramRunsThereUntilItsFrameIsClosed) {
    using Clock = std::chrono::steady_clock;
    xvfbtest::Xvfb xvfb;
    const std::string server = xvfbtest::FindInPath("Xvfb");
    ASSERT_FALSE(server.empty());
    ASSERT_EQ(xvfb.Start(server, "1024x768x24"), "");
    const char* tmp = std::getenv("TMPDIR");
    std::string run = std::string(tmp && *tmp ? tmp : "/tmp") + "/run-main-XXXXXX";
    ASSERT_NE(mkdtemp(run.data()), nullptr);
    setenv("DISPLAY", xvfb.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("KESTROVA_RUN_FOLDER", run.c_str(), 1);
    // As `make run` names it: relative to the working folder.
    const std::string bin =
        fs::relative(fs::path(XePeerProgram("run_desktop")).parent_path(), fs::current_path()).string();
    const std::string log = run + "/run-main.log";
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    const pid_t pid = Spawn({XE_RUN_MAIN, bin}, out);
    close(out);
    ASSERT_GT(pid, 0);
    int status = -1;
    auto ended = [&] { return status != -1 || waitpid(pid, &status, WNOHANG) == pid; };
    // A failed step leaves nothing running: the script's own children end with it.
    struct Reap {
        std::function<bool()> ended;
        pid_t pid;
        ~Reap() {
            if (ended()) return;
            kill(pid, SIGTERM);
            for (int i = 0; i < 500 && !ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!ended()) kill(pid, SIGKILL);
        }
    } reap{ended, pid};
    const std::string trace = run + "/data/kestrova/Pellmora/Kestrova330U/TraceLog_Kestrova.txt";
    // The registration, the program's start and the demo's first form and answer.
    auto deadline = Clock::now() + std::chrono::seconds(40);
    while (ReadFile(trace).find("]second opened") == std::string::npos && !ended() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(ReadFile(trace).find("]second opened"), std::string::npos) << ReadFile(log);
    // A click while a form holds the mouse for its transaction would be the form's.
    const std::string program = run + "/Kestrova330.log";
    while (!xedesktop::FormsLetTheMouseGo(ReadFile(program)) && !ended() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(xedesktop::FormsLetTheMouseGo(ReadFile(program))) << ReadFile(program);
    xedesktop::XScreen screen;
    ASSERT_TRUE(screen.Open(xvfb.Name()));
    // The application's title, or the main form's once it shows.
    unsigned long frame = screen.FindWindow("Kestrova demo");
    if (!frame) frame = screen.FindWindow("Orders");
    ASSERT_NE(frame, 0u) << ReadFile(log);
    xedesktop::ScreenRect place;
    ASSERT_TRUE(screen.Place(frame, place));
    int x = 0, y = 0;
    xedesktop::CloseButton(place, x, y);
    screen.Click(x, y);
    deadline = Clock::now() + std::chrono::seconds(10);
    while (!ended() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended()) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end after its close button\n" << ReadFile(log);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << ReadFile(log);
    std::error_code ec;
    fs::remove_all(run, ec);
}

// ---- the same road in this process, headless, against the windows of the X server

namespace {

struct Picture {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint32_t At(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

Picture ReadPng(const std::string& path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return p;
    p.width = (int)image.width;
    p.height = (int)image.height;
    p.pixels.resize((size_t)p.width * (size_t)p.height);
    for (size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = (uint32_t)rgb[3 * i] << 16 | (uint32_t)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    return p;
}

// A part of a window, in the window's own pixels.
struct Area {
    std::string name;
    RECT rect;
};

// What the window's user sees of it, part by part: the caption above the client
// area, then for the frame its menu bar (where the form starts) and its status bar.
std::vector<Area> AreasOf(HWND window, bool frame) {
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, (POINT*)&client, 2);
    OffsetRect(&client, -outer.left, -outer.top);
    const int width = outer.right - outer.left;
    std::vector<Area> areas{{"caption", RECT{0, 0, width, client.top}}};
    if (!frame) {
        areas.push_back({"form area", client});
        return areas;
    }
    int formX = 0, formY = 0;
    xedesktop::FormOrigin(xedesktop::ScreenRect{0, 0, width, outer.bottom - outer.top}, formX, formY);
    // Without a status bar the form reaches the client area's bottom.
    RECT status{client.left, client.bottom, client.right, client.bottom};
    if (HWND bar = GetDlgItem(window, AFX_IDW_STATUS_BAR)) {
        GetWindowRect(bar, &status);
        OffsetRect(&status, -outer.left, -outer.top);
    }
    areas.push_back({"menu bar", RECT{client.left, client.top, client.right, formY}});
    areas.push_back({"form area", RECT{client.left, formY, client.right, status.top}});
    areas.push_back({"status bar", RECT{client.left, status.top, client.right, status.bottom}});
    return areas;
}

// The caret blinks on a timer of its own: its cell is no part of what is compared.
RECT CaretIn(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    RECT none{0, 0, 0, 0};
    if (!GetGUIThreadInfo(GetCurrentThreadId(), &info) || !info.hwndCaret ||
        GetAncestor(info.hwndCaret, GA_ROOT) != window)
        return none;
    RECT caret = info.rcCaret, outer{};
    MapWindowPoints(info.hwndCaret, nullptr, (POINT*)&caret, 2);
    GetWindowRect(window, &outer);
    OffsetRect(&caret, -outer.left, -outer.top);
    return caret;
}

// Equal pixel for pixel in every area (the caret's cell left out); otherwise the
// area and its first differing pixel, with both pictures and their difference saved.
::testing::AssertionResult SamePixels(const std::string& name, const Picture& x11, const Picture& headless,
                                      const std::vector<Area>& areas, const RECT& caret,
                                      const std::string& keepIn) {
    auto save = [&](std::string why) {
        std::error_code ec;
        fs::create_directories(keepIn, ec);
        const std::string base = keepIn + "/" + name;
        xeport::SavePixelsPng(x11.pixels.data(), x11.width, x11.height, (base + "-x11.png").c_str());
        xeport::SavePixelsPng(headless.pixels.data(), headless.width, headless.height,
                              (base + "-headless.png").c_str());
        if (x11.width == headless.width && x11.height == headless.height) {
            // Differing pixels red over the X server's picture, faded.
            std::vector<uint32_t> diff(x11.pixels.size());
            for (size_t i = 0; i < diff.size(); ++i)
                diff[i] = x11.pixels[i] != headless.pixels[i] ? 0xFF0000u
                                                              : (x11.pixels[i] >> 2 & 0x3F3F3Fu) + 0x909090u;
            xeport::SavePixelsPng(diff.data(), x11.width, x11.height, (base + "-diff.png").c_str());
        }
        return ::testing::AssertionFailure() << name << ": " << why << " (pictures in " << keepIn << ")";
    };
    if (x11.pixels.empty()) return ::testing::AssertionFailure() << name << ": no picture from the X server";
    if (headless.pixels.empty())
        return ::testing::AssertionFailure() << name << ": no picture of the headless window";
    if (x11.width != headless.width || x11.height != headless.height)
        return save("the X server's window is " + std::to_string(x11.width) + "x" + std::to_string(x11.height) +
                    ", the headless one " + std::to_string(headless.width) + "x" + std::to_string(headless.height));
    for (const Area& a : areas)
        for (int y = std::max(0, (int)a.rect.top); y < std::min(x11.height, (int)a.rect.bottom); ++y)
            for (int x = std::max(0, (int)a.rect.left); x < std::min(x11.width, (int)a.rect.right); ++x) {
                const POINT at{x, y};
                if (PtInRect(&caret, at) || x11.At(x, y) == headless.At(x, y)) continue;
                char values[64];
                std::snprintf(values, sizeof values, "#%06x on the X server, #%06x headless", x11.At(x, y),
                              headless.At(x, y));
                return save(a.name + " differs first at " + std::to_string(x) + ", " + std::to_string(y) + ": " +
                            values);
            }
    return ::testing::AssertionSuccess();
}

// The desktop program's application object run in this process as its main would,
// its message loop pumped here while the pinned clock moves 5 ms a pass.
struct HeadlessProgram {
    explicit HeadlessProgram(const std::string& root) : env(root) {}
    // A test stopped half-way still takes the program's windows and modules down.
    ~HeadlessProgram() {
        if (!ended) app.ExitInstance();
        xeport::ClockUnpin();
    }

    // Until done() holds (true) or 20 s of real time pass; false also when the
    // program asked to end.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            MSG m;
            bool any = false;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
                if (!app.PumpMessage()) return false;
                any = true;
            }
            if (any) app.OnIdle(0);
            if (done && done()) return true;
            usleep(1000);
            xeport::ClockAdvance(5);
        }
        return done && done();
    }
    void PumpFor(int passes) {
        PumpUntil([&] { return --passes <= 0; });
    }
    std::vector<std::string> Traces() const {
        std::vector<std::string> out;
        std::istringstream in(ReadFile(env.Root() + "/data/kestrova/Pellmora/Kestrova330U/TraceLog_Kestrova.txt"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t close = line.find(']');
            out.push_back(close == std::string::npos ? line : line.substr(close + 1));
        }
        return out;
    }
    bool Traced(const std::string& text) const {
        const std::vector<std::string> all = Traces();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    size_t Posts() const {
        size_t n = 0;
        for (const xemainroad::ServedRequest& r : server->Log()) n += r.method == "POST";
        return n;
    }
    HWND Frame() const { return app.m_pMainWnd ? app.m_pMainWnd->m_hWnd : nullptr; }

    // Presses and lets go of the left button at a point of the screen, the move read
    // before the press. The release is queued with the press: a press on a caption
    // button tracks the mouse in a loop of its own until the release comes.
    void Click(int x, int y) {
        xeport::InputMouseMove(x, y);
        PumpFor(20);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
    }

    xemainroad::Environment env;
    std::unique_ptr<xemainroad::FolderServer> server;
    CKestrovaSApp app;
    bool ended = false;
};

// Where the driver found the window on the X server's screen ("x, y"), from its line
// "window: <folder>/<name>.png <width>x<height> at <x>, <y>".
std::string PlaceOnTheServer(const std::string& out, const std::string& folder, const std::string& name) {
    const std::string head = "window: " + folder + "/" + name + ".png ";
    const size_t line = out.find(head);
    if (line == std::string::npos) return "not printed";
    const size_t at = out.find(" at ", line + head.size()), end = out.find('\n', line);
    return at == std::string::npos || at > end ? "not printed" : out.substr(at + 4, end - at - 4);
}

BOOL CALLBACK FindRefresh(HWND child, LPARAM found) {
    WCHAR text[32] = {};
    GetWindowTextW(child, text, 32);
    if (std::u16string(text) != u"Refresh") return TRUE;
    *(HWND*)found = child;
    return FALSE;
}

} // namespace

// What the desktop program draws does not hang on the display it draws to: the road
// run in the X server and the same road run headless in this process give the same
// pixels in every part of both windows.
TEST_F(DesktopRoad, HeadlessTheSameRoadDrawsTheSamePixelsAsInTheXServer) {
    const std::string windows = run + "/x11";
    const Finished r = RunDesktop({"--run", run + "/desktop", "--windows", windows, XE_DEMO_FOLDER});
    ASSERT_EQ(r.ExitCode(), 0) << r.out;

    HeadlessProgram p(run + "/headless");
    ASSERT_TRUE(p.env.Ok());
    // Xvfb's screen: no window manager keeps a task bar's room.
    xeport::DisplayMonitor screen{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 768}};
    ASSERT_TRUE(xeport::SetDisplayMonitors(&screen, 1));
    const std::u16string module = xeport::Utf8ToUtf16(XePeerProgram("KestrovaX330U.so"));
    ASSERT_EQ(XeRunRegSvr(module, false), 0u);
    // Where an installation keeps the modules, as the driver sets it.
    const std::string program = XePeerProgram("Kestrova330");
    {
        CRegistry k;
        ASSERT_TRUE(k.CreateKey(CRegistry::currentUser, KESTROVA330_SETTINGS_KEY u"demo"));
        const std::u16string folder = xeport::Utf8ToUtf16(program.substr(0, program.rfind('/')));
        ASSERT_TRUE(k.SetValue(u"ComponentPath", folder.c_str()));
    }
    p.server = std::make_unique<xemainroad::FolderServer>(XE_DEMO_FOLDER);
    xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
    p.app.m_strCmdLine = u"-K demo -X " + xeport::Utf8ToUtf16(p.server->Url("start.xml"));
    p.app.m_lpCmdLine = p.app.m_strCmdLine.c_str();
    ASSERT_TRUE(p.app.InitInstance());
    HWND second = nullptr;
    ASSERT_TRUE(p.PumpUntil([&] {
        second = FindWindowW(nullptr, u"Order placed");
        // A form holds the mouse while its document or transaction travels: a click
        // before it lets go would be the form's.
        return second && p.Traced("second opened") && p.Posts() == 1 && !GetCapture();
    })) << ::testing::PrintToString(p.Traces());

    // The click on the button as the X server's comes: through the input of the layer.
    HWND button = nullptr;
    EnumChildWindows(p.Frame(), FindRefresh, (LPARAM)&button);
    ASSERT_NE(button, nullptr);
    RECT at{};
    GetWindowRect(button, &at);
    p.Click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    ASSERT_TRUE(p.PumpUntil([&] { return p.Traced("group SUCC") && p.Posts() == 3 && !GetCapture(); }))
        << ::testing::PrintToString(p.Traces());
    // The status bar's progress goes a moment after the group.
    p.PumpFor(200);

    const std::string keep =
        std::string(XE_PIXELS_FOLDER) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    struct Window {
        const char* name;
        HWND hwnd;
        bool frame;
    } compared[] = {{"frame", p.Frame(), true}, {"second", second, false}};
    for (const Window& w : compared) {
        SCOPED_TRACE(w.name);
        RECT place{};
        GetWindowRect(w.hwnd, &place);
        EXPECT_EQ(PlaceOnTheServer(r.out, windows, w.name),
                  std::to_string(place.left) + ", " + std::to_string(place.top));
        const std::string saved = run + "/headless/" + w.name + ".png";
        ASSERT_TRUE(xeport::SaveWindowPng(w.hwnd, saved.c_str()));
        EXPECT_TRUE(SamePixels(w.name, ReadPng(windows + "/" + w.name + ".png"), ReadPng(saved),
                               AreasOf(w.hwnd, w.frame), CaretIn(w.hwnd), keep));
    }

    // The program ends as its user ends it there: by the caption's close button.
    RECT frame{};
    GetWindowRect(p.Frame(), &frame);
    int x = 0, y = 0;
    xedesktop::CloseButton(xedesktop::ScreenRect{frame.left, frame.top, frame.right - frame.left,
                                                 frame.bottom - frame.top},
                           x, y);
    p.Click(x, y);
    EXPECT_FALSE(p.PumpUntil([] { return false; })) << "the program did not ask to end";
    EXPECT_EQ(p.app.ExitInstance(), 0);
    p.ended = true;
    p.server.reset();
    EXPECT_EQ(XeRunRegSvr(module, true), 0u);
    xeport::SetDisplayMonitors(nullptr, 0);
}
