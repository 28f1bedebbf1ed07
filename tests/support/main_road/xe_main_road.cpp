// The main road harness: a served folder, the private folders of a run and the
// platform started as a single-form host.
#include "xe_main_road.h"

#include <sys/stat.h>
#include <unistd.h>
#include <xeport/clock.h>
#include <xeport/module.h>
#include <xeport/threadid.h>
#include <xeport/user.h>
#include <xeport/winmsg.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_MainForm.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_Variable.h"
#include "recording_host.h"
#include "xe_http_server.h"

namespace fs = std::filesystem;

namespace xemainroad {

std::string Utf8(const Xe_WString& text) {
    const Xe_AString bytes(text, -1, 65001);
    const char* p = bytes;
    return p ? p : "";
}

namespace {

Xe_WString Wide(const std::string& text) {
    return Xe_WString(text.c_str(), (int)text.size(), 65001);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// FNV-1a over the bytes, quoted as an entity tag.
std::string EntityTag(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", (unsigned long long)h);
    return text;
}

// A request path as a file under the folder: no query, no parent steps, no
// absolute or empty names; empty when refused.
std::string SafeRelative(const std::string& target) {
    std::string path = target.substr(0, target.find_first_of("?#"));
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (path.empty()) return std::string();
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos)
            return std::string();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return path;
}

} // namespace

// ---- FolderServer

struct FolderServer::State {
    std::string folder;
    std::string origin;
    StepCallback onStep;
    mutable std::mutex lock;
    std::vector<ServedRequest> log;
    std::map<std::string, std::pair<int, std::string>> answers; // path -> status, file
    std::set<std::string> held;  // paths whose answers wait for Release
    bool stopping = false;
    std::condition_variable released;

    // The file's bytes with the origin written in; false when there is no such file.
    bool Load(const std::string& relative, std::string& bytes) const {
        if (relative.empty()) return false;
        const fs::path file = fs::path(folder) / relative;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return false;
        bytes = ReadFile(file);
        static const std::string token = "${ORIGIN}";
        for (size_t at = bytes.find(token); at != std::string::npos;
             at = bytes.find(token, at + origin.size()))
            bytes.replace(at, token.size(), origin);
        return true;
    }
};

FolderServer::FolderServer(const std::string& folder, StepCallback onStep)
    : m_state(std::make_shared<State>()), m_server(std::make_unique<xetest::TestHttpServer>()) {
    m_state->folder = folder;
    m_state->origin = "http://127.0.0.1:" + std::to_string(m_server->Port());
    m_state->onStep = std::move(onStep);
    std::weak_ptr<State> weak = m_state;
    m_server->SetHandler([weak](const xetest::HttpRequestSeen& request) {
        xetest::HttpAnswer answer;
        const std::shared_ptr<State> state = weak.lock();
        if (!state) {
            answer.status = 503;
            answer.reason = "Gone";
            return answer;
        }
        ServedRequest seen;
        seen.method = request.method;
        seen.path = request.target.substr(0, request.target.find('?'));
        seen.ifNoneMatch = request.Header("If-None-Match");
        seen.body = request.body;
        seen.connection = request.connection;
        const std::string relative = SafeRelative(request.target);
        int status = 200;
        std::string bytes;
        std::string file = relative;
        {
            std::lock_guard<std::mutex> g(state->lock);
            auto it = state->answers.find(relative);
            if (it != state->answers.end()) {
                status = it->second.first;
                file = it->second.second;
            }
        }
        if (status == 200 && !state->Load(file, bytes)) status = 404;
        else if (status != 200 && !file.empty()) state->Load(file, bytes);
        if (status == 200) {
            seen.etag = EntityTag(bytes);
            answer.headers.push_back({"ETag", seen.etag});
            if (!seen.ifNoneMatch.empty() && seen.ifNoneMatch == seen.etag) {
                status = 304;
                bytes.clear();
            }
        }
        answer.status = status;
        answer.reason = status == 200 ? "OK" : status == 304 ? "Not Modified"
                      : status == 404 ? "Not Found" : "Error";
        answer.body = bytes;
        answer.headers.push_back(
            {"Content-Type", bytes.rfind("<?xml", 0) == 0 ? "text/xml" : "application/octet-stream"});
        seen.status = status;
        StepCallback step;
        {
            std::lock_guard<std::mutex> g(state->lock);
            state->log.push_back(seen);
            step = state->onStep;
        }
        if (step) step("server: " + seen.method + " " + seen.path + " -> " + std::to_string(status));
        std::unique_lock<std::mutex> g(state->lock);
        state->released.wait(g, [&] { return state->stopping || !state->held.count(relative); });
        return answer;
    });
}

FolderServer::~FolderServer() {
    Stop();
}

std::string FolderServer::Origin() const {
    return m_state->origin;
}

std::string FolderServer::Url(const std::string& path) const {
    return m_state->origin + "/" + path;
}

std::string FolderServer::Served(const std::string& path) const {
    std::string bytes;
    m_state->Load(SafeRelative(path), bytes);
    return bytes;
}

std::vector<ServedRequest> FolderServer::Log() const {
    std::lock_guard<std::mutex> g(m_state->lock);
    return m_state->log;
}

void FolderServer::ClearLog() {
    std::lock_guard<std::mutex> g(m_state->lock);
    m_state->log.clear();
}

void FolderServer::Answer(const std::string& path, int status, const std::string& file) {
    std::lock_guard<std::mutex> g(m_state->lock);
    m_state->answers[SafeRelative(path)] = {status, SafeRelative(file)};
}

void FolderServer::ClearAnswers() {
    std::lock_guard<std::mutex> g(m_state->lock);
    m_state->answers.clear();
}

void FolderServer::Hold(const std::string& path) {
    std::lock_guard<std::mutex> g(m_state->lock);
    m_state->held.insert(SafeRelative(path));
}

void FolderServer::Release(const std::string& path) {
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->held.erase(SafeRelative(path));
    }
    m_state->released.notify_all();
}

void FolderServer::Stop() {
    // A held answer would keep its connection's thread, and the server's end, waiting.
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->stopping = true;
    }
    m_state->released.notify_all();
    m_server->Stop();
}

// ---- Environment

Environment::Environment(const std::string& root, Components components) : m_root(root) {
    if (m_root.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrova-road-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        m_root = pattern;
        m_owned = true;
    }
    std::error_code ec;
    const char* dirs[][2] = {{"XDG_CONFIG_HOME", "config"},
                             {"XDG_DATA_HOME", "data"},
                             {"XDG_CACHE_HOME", "cache"},
                             {"XDG_RUNTIME_DIR", "runtime"}};
    for (auto& d : dirs) {
        const std::string path = m_root + "/" + d[1];
        fs::create_directories(path, ec);
        fs::permissions(path, fs::perms::owner_all, ec);
        setenv(d[0], path.c_str(), 1);
    }
    setenv("KESTROVA_REGISTRY", (m_root + "/registry.db").c_str(), 1);
    setenv("KESTROVA_DISPLAY", "headless", 1);
    fs::create_directories(ComponentFolder(), ec);
    const char* module =
        components == Components::StandIn ? XE_MAIN_ROAD_STANDIN : XE_MAIN_ROAD_COMPONENTS;
    // The real module is tens of megabytes in a sanitizer build, and every run makes
    // its own folder: a link costs nothing where the run folder shares the build's file
    // system, a copy is made elsewhere.
    const std::string installed = ComponentFolder() + "/XeComCtl330U.so";
    fs::remove(installed, ec);
    fs::create_hard_link(module, installed, ec);
    if (ec) fs::copy_file(module, installed, fs::copy_options::overwrite_existing, ec);
    m_ok = !ec && fs::is_regular_file(installed);
}

Environment::~Environment() {
    if (!m_owned) return;
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

// ---- the host

namespace {

LRESULT CALLBACK TopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const WCHAR* TopClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = TopProc;
        wc.lpszClassName = u"XeMainRoadHost";
        return RegisterClassW(&wc) != 0;
    }();
    return registered ? u"XeMainRoadHost" : nullptr;
}

} // namespace

// The host of the road: records every call and, as a host does for Open, makes a
// top window and its main form for the URL.
class RoadHost : public RecordingHost {
public:
    struct Window {
        std::string url;
        HWND top = nullptr;
        Xe_MainForm* form = nullptr;
    };

    RoadHost(StepCallback step) : m_step(std::move(step)) {
        onCall = [this](const std::string& line) {
            if (m_step) m_step("host: " + line);
            if (m_hook) m_hook(line);
        };
    }

    void Close(Xe_MainForm* form) {
        for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
            if (it->form != form) continue;
            const Window w = *it;
            m_windows.erase(it);
            if (Xe_PlatformGlobal* global = w.form->GetPlatformGlobal())
                global->DeleteLoadContainer(w.form);
            w.form->Destroy();
            delete w.form;
            if (w.top) DestroyWindow(w.top);
            return;
        }
    }

    // Init, Create, SetURL and the request to the application, as a single-form host
    // makes its form.
    Xe_MainForm* Open(Xe_PlatformGlobal* global, const std::string& url, int width, int height) {
        if (!TopClass()) return nullptr;
        Window w;
        w.url = url;
        w.top = CreateWindowExW(0, TopClass(), u"Kestrova", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                0, width > 0 ? width : 640, height > 0 ? height : 480, nullptr,
                                nullptr, nullptr, nullptr);
        if (!w.top) return nullptr;
        w.form = new Xe_MainForm;
        w.form->Init(global, global);
        RECT rect{};
        GetClientRect(w.top, &rect);
        w.form->Create(w.top, rect, 10, 0);
        m_windows.push_back(w);
        Xe_WString target = Wide(url), frame;
        w.form->SetURL(this, target, frame);
        m_lastResult = global->GetCIMainInfo(this, w.form);
        return w.form;
    }

    LONG OnOpen(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,
                Xe_WString openStyle, int left, int top, Xe_Variant& result) override {
        RecordingHost::OnOpen(form, url, argument, width, height, openStyle, left, top, result);
        Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
        if (!global) return -1;
        return Open(global, Utf8(url), width, height) ? 0 : -1;
    }

    // As a host closes its windows: each form is destroyed, which stops its jobs; the
    // form objects are freed only once the jobs that still hold them have ended, since
    // their workers hand over to this thread on their way out.
    void CloseAll(Road& road) {
        Xe_CacheMng* cache = nullptr;
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
            if (!it->form) continue;
            if (Xe_PlatformGlobal* global = it->form->GetPlatformGlobal()) {
                global->DeleteLoadContainer(it->form);
                cache = global->GetCacheMng();
            }
            it->form->Destroy();
        }
        // A stopped job stays in the pool until the platform goes; what matters is that
        // no worker is still running.
        if (cache)
            road.RunUntil(
                [cache] {
                    for (int i = 0; i < cache->m_jobs.Count(); ++i) {
                        Xe_CommParam* job = cache->m_jobs.GetItem(i);
                        if (job && job->m_thread.HasHandle() && !job->m_thread.IsFinished())
                            return false;
                    }
                    return true;
                },
                5000);
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
            delete it->form;
            if (it->top) DestroyWindow(it->top);
        }
        m_windows.clear();
    }

    std::vector<Window> m_windows;
    int m_lastResult = 0;
    StepCallback m_hook;

private:
    StepCallback m_step;
};

namespace {

// A message of our own that only wakes the pump, on a thread message number no window
// sees.
constexpr UINT kWake = WM_APP + 0x3A5;

} // namespace

// While a pump runs, posts the wake message to its thread every millisecond, so that
// a pump blocked in WaitMessage still moves the clock and sees its time run out. One
// per road, started with its first pump: a thread made for every pass would cost more
// than the waits it saves.
class Ticker {
public:
    Ticker() : m_worker([this] {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_stop) {
            m_cv.wait_for(lock, std::chrono::milliseconds(1));
            if (!m_stop && m_thread) PostThreadMessageW(m_thread, kWake, 0, 0);
        }
    }) {}
    ~Ticker() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stop = true;
        }
        m_cv.notify_one();
        m_worker.join();
    }
    // The thread to wake, 0 for none.
    void Wake(DWORD thread) {
        std::lock_guard<std::mutex> g(m_lock);
        m_thread = thread;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_stop = false;
    DWORD m_thread = 0;
    std::thread m_worker;
};

// ---- Road

Road::Road(const Environment& environment, StepCallback onStep)
    : m_environment(environment), m_host(std::make_unique<RoadHost>(std::move(onStep))) {}

Road::~Road() {
    Shutdown();
}

int Road::Start(const std::string& startUrl) {
    if (m_started) return -1;
    m_started = true;
    if (!xeport::ClockIsPinned()) xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
    // The program's folder holds the delivered plug-ins; naming a folder of our own
    // replaces the implicit one, so both are named.
    const std::string program = xeport::ProgramPath();
    xeport::ComponentFolderAdd(Wide(program.substr(0, program.rfind('/'))));
    const Xe_WString components = Wide(m_environment.ComponentFolder());
    xeport::ComponentFolderAdd(components);
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    m_global = manager->GetPlatformGlobal(Wide(startUrl), nullptr);
    if (!m_global) return -1;
    const LONG made = m_global->Init(u"MainRoad", Wide(m_environment.CacheFolder()), Xe_WString(),
                                     components, Xe_WString(), 1, 30, u"Linux", 1024, 768, 0,
                                     Xe_WString());
    if (made != 0) return made;
    if (!m_host->Open(m_global, std::string(), 800, 600)) return -1;
    return m_host->m_lastResult;
}

bool Road::RunUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    // The pinned clock moves 5 ms for each real millisecond spent here. Between passes
    // the pump sleeps in WaitMessage: it wakes as soon as a worker posts or sends, as a
    // host blocked in its message loop does, and at least every millisecond.
    if (!m_ticker) m_ticker = std::make_unique<Ticker>();
    m_ticker->Wake(GetCurrentThreadId());
    struct Stop {
        Ticker& ticker;
        ~Stop() { ticker.Wake(0); }
    } stop{*m_ticker};
    auto clocked = start;
    int64_t owedUs = 0;
    for (;;) {
        MSG msg;
        for (int i = 0; i < 64 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            if (!msg.hwnd && msg.message == kWake) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done && done()) return true;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs))
            return false;
        if (!GetQueueStatus(QS_ALLINPUT)) WaitMessage();
        const auto now = std::chrono::steady_clock::now();
        owedUs += 5 * std::chrono::duration_cast<std::chrono::microseconds>(now - clocked).count();
        clocked = now;
        if (owedUs >= 1000) {
            xeport::ClockAdvance(owedUs / 1000);
            owedUs %= 1000;
        }
    }
}

void Road::RunFor(int ms) {
    RunUntil(nullptr, ms);
}

const std::vector<std::string>& Road::Calls() const {
    return m_host->calls;
}

int Road::Find(const std::string& prefix, int from) const {
    const std::vector<std::string>& calls = m_host->calls;
    for (int i = from < 0 ? 0 : from; i < (int)calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0) return i;
    return -1;
}

std::vector<Xe_MainForm*> Road::Forms() const {
    std::vector<Xe_MainForm*> forms;
    for (const RoadHost::Window& w : m_host->m_windows) forms.push_back(w.form);
    return forms;
}

Xe_MainForm* Road::FormOf(const std::string& url) const {
    for (const RoadHost::Window& w : m_host->m_windows)
        if (w.url == url) return w.form;
    return nullptr;
}

std::string Road::Var(Xe_Container* form, const std::string& name) {
    if (!form) return "<none>";
    // A look-up before the form has its variables is reported in trace mode; the
    // harness's polling is no step of the application, so the host must not hear it.
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    const int traceMode = manager->m_nTraceMode;
    manager->m_nTraceMode = 0;
    Xe_Variant value;
    const LONG found = form->GetCtxVar(Wide(name), nullptr, &value);
    manager->m_nTraceMode = traceMode;
    if (found != 0) return "<none>";
    return Utf8(value.ToString());
}

std::string Road::ShareVar(const std::string& name) const {
    if (!m_global) return "<none>";
    Xe_VariableList* shared = m_global->GetShareVarList();
    const int at = shared ? shared->FindId(Wide(name)) : -1;
    if (at < 0) return "<none>";
    return Utf8(shared->GetItem(at)->GetVar().ToString());
}

namespace {

Xe_Component* ComponentOf(Xe_Container* form, const std::string& id) {
    if (!form) return nullptr;
    return dynamic_cast<Xe_Component*>(form->GetComponent(Wide(id)));
}

Xe_Dataset* DatasetOf(Xe_Container* form, const std::string& id) {
    Xe_DatasetComp* comp = form ? form->GetDatasetComp(Wide(id)) : nullptr;
    return comp ? comp->GetDataset() : nullptr;
}

} // namespace

std::string Road::Text(Xe_Container* form, const std::string& componentId) {
    Xe_Component* component = ComponentOf(form, componentId);
    if (!component) return "<none>";
    HWND hwnd = component->GetHandle();
    // A windowless component paints its text on the form: its Text is what shows.
    if (!hwnd) {
        Xe_Variant text;
        if (component->GetComponentStyle() != XE_COMSTYLE_WINDOWLESS ||
            component->GetProperty(u"Text", nullptr, text) != 0)
            return "<none>";
        return Utf8(text.ToString());
    }
    const int n = GetWindowTextLengthW(hwnd);
    std::u16string text((size_t)n + 1, u'\0');
    GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize((size_t)n);
    return Utf8(Xe_WString(text.c_str()));
}

std::vector<std::vector<std::string>> Road::Rows(Xe_Container* form, const std::string& datasetId) {
    Xe_Dataset* dataset = DatasetOf(form, datasetId);
    return dataset ? xemainroad::Rows(*dataset) : std::vector<std::vector<std::string>>();
}

std::vector<std::string> Road::Columns(Xe_Container* form, const std::string& datasetId) {
    std::vector<std::string> ids;
    if (Xe_Dataset* dataset = DatasetOf(form, datasetId))
        for (int c = 0; c < dataset->GetColCount(); ++c) ids.push_back(Utf8(dataset->GetColID(c)));
    return ids;
}

bool Road::Click(Xe_Container* form, const std::string& componentId) {
    Xe_Component* component = ComponentOf(form, componentId);
    HWND hwnd = component ? component->GetHandle() : nullptr;
    if (!hwnd) return false;
    RECT client{};
    GetClientRect(hwnd, &client);
    const LPARAM at = MAKELPARAM((client.right - client.left) / 2, (client.bottom - client.top) / 2);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    return true;
}

void Road::OnHostCall(StepCallback hook) {
    m_host->m_hook = std::move(hook);
}

void Road::Close(Xe_MainForm* form) {
    m_host->Close(form);
}

void Road::Shutdown() {
    if (!m_started) return;
    // A test's hook belongs to its run: the forms' tear-down reports to the host too,
    // after what the hook refers to may be gone.
    m_host->m_hook = nullptr;
    m_host->CloseAll(*this);
    m_started = false;
    // Bounded waits of the tear-down run on the clock: it moves on its own again.
    xeport::ClockUnpin();
    if (m_global) {
        m_global->SetEventHandler(nullptr);
        GetPlatformGlobalMng()->DestroyPlatformGlobal(m_global);
        m_global = nullptr;
    }
    GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
    xeport::ComponentFoldersReset();
}

// ---- answers

std::vector<std::vector<std::string>> Rows(const Xe_Dataset& dataset) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < dataset.GetRowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < dataset.GetColCount(); ++c) {
            Xe_Variant value;
            dataset.GetColumn(r, c, value);
            row.push_back(Utf8(value.ToString()));
        }
        rows.push_back(row);
    }
    return rows;
}

int ParseAnswer(const std::string& bytes, std::map<std::string, std::string>& variables,
                std::map<std::string, std::vector<std::vector<std::string>>>& rows) {
    Xe_VariableList vars;
    Xe_DatasetList datasets;
    Xe_Buffer in;
    in.Set(reinterpret_cast<const BYTE*>(bytes.data()), (LONG)bytes.size());
    int rc = -1;
    if (bytes.rfind("CSV:", 0) == 0) {
        Xe_WString datasetId;
        int phase = 0;
        rc = XeCsvStreamLoad(vars, datasets, Wide(bytes), datasetId, phase) >= 0 ? 0 : -1;
    } else if (bytes.rfind("<", 0) == 0) {
        unsigned int codePage = 0;
        rc = XeXmlStreamLoad(vars, datasets, in, codePage) >= 0 ? 0 : -1;
    } else {
        Xe_WString datasetId;
        int phase = 0;
        rc = XeBinStreamLoad2(vars, datasets, in, datasetId, phase) >= 0 ? 0 : -1;
    }
    for (int i = 0; i < vars.Count(); ++i)
        variables[Utf8(vars.GetItem(i)->GetId())] = Utf8(vars.GetItem(i)->GetVar().ToString());
    for (int i = 0; i < datasets.Count(); ++i)
        if (const Xe_Dataset* d = datasets.GetItem(i)) rows[Utf8(d->m_strId)] = Rows(*d);
    return rc;
}

} // namespace xemainroad
