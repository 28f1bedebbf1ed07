// The main road of an application, headless: a folder served over loopback HTTP, the
// private folders a run needs, and the platform started as a single-form host whose
// every step is recorded. The integration test, the demo runner and the main-road
// benchmark drive the platform through this one path.
//
// API (namespace xemainroad):
//
//   using StepCallback = std::function<void(const std::string& line)>;
//
//   struct ServedRequest            one request the server answered
//       method, path (target without query), ifNoneMatch (header value, quotes kept),
//       body (as received), status (answered), etag (sent, quotes kept), connection.
//
//   class FolderServer              serves a folder on 127.0.0.1, port 0
//       FolderServer(folder, onStep = {})   files by path; "${ORIGIN}" in a served file
//                                           becomes Origin(); GET and POST alike;
//                                           every answer carries an ETag of its bytes
//                                           and a matching If-None-Match gets 304;
//                                           a missing file gets 404
//       Origin()                    "http://127.0.0.1:<port>"
//       Url(path)                   Origin() + "/" + path
//       Served(path)                the bytes a 200 answer for the path carries
//                                   (empty when there is no such file)
//       Log(), ClearLog()           the requests answered, in order
//       Answer(path, status, file)  from now on the path gets that status with the
//                                   bytes of another file of the folder ("" none);
//                                   ClearAnswers() goes back to the files
//       Hold(path), Release(path)   from Hold on, a request for the path is logged
//                                   and then waits, nothing of its answer sent,
//                                   until Release (or Stop) lets it go: a client's
//                                   request stays in flight as long as a test needs
//       Stop()                      the server goes down: connections are refused
//       onStep gets "server: <METHOD> /<path> -> <status>" per request.
//
//   enum class Components           which standard component module a run gets
//       Real                        the built XeComCtl330U
//       StandIn                     XeMainRoadComponents: plain edit, static and
//                                   button, for tests written against its windows
//
//   class Environment               private folders of a run
//       Environment(root = "", components = Components::Real)
//                                   made under $TMPDIR when root is empty (and removed
//                                   at destruction); sets XDG_CONFIG_HOME,
//                                   XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR,
//                                   KESTROVA_REGISTRY (a registry store in root) and
//                                   KESTROVA_DISPLAY=headless; puts the chosen
//                                   component module as XeComCtl330U.so into the
//                                   component folder (a hard link where it can, else
//                                   a copy)
//       Root(), CacheFolder(), ComponentFolder(), Ok()
//
//   class Road                      one platform started as a single-form host
//       Road(environment, onStep = {})
//       Start(startUrl)             the platform global of the URL, initialised with
//                                   the environment's folders, a top window and its
//                                   Xe_MainForm, then the start document asked for;
//                                   0 or the platform's result code
//       RunUntil(done, timeoutMs)   pumps messages and drives the clock (pinned by
//                                   Start, moved 5 ms per pass) until done() answers
//                                   true (true) or timeoutMs of real time is up
//       RunFor(ms)                  pumps for that much real time
//       Calls()                     the host calls, one line "Name(arg,...)" each, as
//                                   RecordingHost writes them; onStep gets
//                                   "host: " + line as each happens
//       Find(prefix, from = 0)      index of the first call starting with prefix at or
//                                   after from, busy signals (OnCommunication) counted;
//                                   -1 when none
//       Called(prefix)              Find(prefix) >= 0
//       Global()                    the platform global (null before Start)
//       Forms()                     the top forms, in the order they were made
//       FormOf(url)                 the form made for a URL ("" the start form), or null
//       Var(form, name)             a form variable as UTF-8 text ("<none>" when absent);
//                                   a variable not there yet is not reported to the host
//       ShareVar(name)              a shared variable of the application
//       Text(form, componentId)     the window text of a component, the Text property
//                                   of a windowless one ("<none>" without either)
//       Rows(form, datasetId)       the rows of a dataset, each value as UTF-8 text
//       Columns(form, datasetId)    its column ids
//       Click(form, componentId)    a left button press and release injected at the
//                                   component window's centre; false without a window
//       OnHostCall(hook)            hook(line) runs after each host call is recorded,
//                                   inside the call (a test may act there as a host),
//                                   until Shutdown begins
//       Close(form)                 closes one top form at once, as a host closing its
//                                   window does: destroyed, freed, window gone
//       Shutdown()                  what the host does at the end: forms destroyed,
//                                   their running jobs let end (messages pumped, at
//                                   most 5 s), forms freed, the clock unpinned, the
//                                   platform global and modules released; the
//                                   destructor calls it
//
//   Utf8(Xe_WString), Rows(Xe_Dataset&)   helpers for the texts above
//   ParseAnswer(bytes, variables, rows)   reads a served answer (binary, XML or CSV)
//                                   with the class library's stream readers:
//                                   variables id -> text, rows per dataset id
//
// Nothing here depends on GoogleTest. One Road at a time per process: the platform
// manager is process-wide.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_WString.h"

class Xe_Container;
class Xe_Dataset;
class Xe_MainForm;
class Xe_PlatformGlobal;

namespace xetest {
class TestHttpServer;
}

namespace xemainroad {

using StepCallback = std::function<void(const std::string& line)>;

std::string Utf8(const Xe_WString& text);

// ---- the served folder

struct ServedRequest {
    std::string method;
    std::string path;
    std::string ifNoneMatch;
    std::string body;
    int status = 0;
    std::string etag;
    int connection = 0;
};

class FolderServer {
public:
    explicit FolderServer(const std::string& folder, StepCallback onStep = {});
    ~FolderServer();
    FolderServer(const FolderServer&) = delete;
    FolderServer& operator=(const FolderServer&) = delete;

    std::string Origin() const;
    std::string Url(const std::string& path) const;
    std::string Served(const std::string& path) const;
    std::vector<ServedRequest> Log() const;
    void ClearLog();
    void Answer(const std::string& path, int status, const std::string& file);
    void ClearAnswers();
    void Hold(const std::string& path);
    void Release(const std::string& path);
    void Stop();

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<xetest::TestHttpServer> m_server;
};

// ---- the private folders of a run

enum class Components { Real, StandIn };

class Environment {
public:
    explicit Environment(const std::string& root = "", Components components = Components::Real);
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    const std::string& Root() const { return m_root; }
    std::string CacheFolder() const { return m_root + "/cache"; }
    std::string ComponentFolder() const { return m_root + "/components"; }
    // The folders exist and the component module is in place.
    bool Ok() const { return m_ok; }

private:
    std::string m_root;
    bool m_owned = false;
    bool m_ok = false;
};

// ---- the platform as a single-form host

class RoadHost;
class Ticker;

class Road {
public:
    explicit Road(const Environment& environment, StepCallback onStep = {});
    ~Road();
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    int Start(const std::string& startUrl);
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 10000);
    void RunFor(int ms);

    const std::vector<std::string>& Calls() const;
    int Find(const std::string& prefix, int from = 0) const;
    bool Called(const std::string& prefix) const { return Find(prefix) >= 0; }

    Xe_PlatformGlobal* Global() const { return m_global; }
    std::vector<Xe_MainForm*> Forms() const;
    Xe_MainForm* FormOf(const std::string& url) const;

    static std::string Var(Xe_Container* form, const std::string& name);
    std::string ShareVar(const std::string& name) const;
    static std::string Text(Xe_Container* form, const std::string& componentId);
    static std::vector<std::vector<std::string>> Rows(Xe_Container* form,
                                                      const std::string& datasetId);
    static std::vector<std::string> Columns(Xe_Container* form, const std::string& datasetId);
    bool Click(Xe_Container* form, const std::string& componentId);
    void OnHostCall(StepCallback hook);
    void Close(Xe_MainForm* form);

    void Shutdown();

private:
    const Environment& m_environment;
    std::unique_ptr<RoadHost> m_host;
    std::unique_ptr<Ticker> m_ticker;
    Xe_PlatformGlobal* m_global = nullptr;
    bool m_started = false;
};

// ---- reading served answers

std::vector<std::vector<std::string>> Rows(const Xe_Dataset& dataset);
// 0 when the bytes were read as one of the three stream formats.
int ParseAnswer(const std::string& bytes, std::map<std::string, std::string>& variables,
                std::map<std::string, std::vector<std::vector<std::string>>>& rows);

} // namespace xemainroad
