// The demo application run the way a single-form host runs it: served over loopback,
// fetched by the HTTP adapter, kept by the cache manager, built into forms whose
// script runs transactions. What the test expects of rows, variables and texts it
// reads from the served files and from the server's log.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_MainForm.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "xe_main_road.h"

namespace {

using namespace xemainroad;
namespace fs = std::filesystem;
using Table = std::vector<std::vector<std::string>>;

constexpr int kAdapterFailed = (int)0x83b01200;
constexpr int kStartNotXml = (int)0x83b03001;

struct Answer {
    std::map<std::string, std::string> vars;
    std::map<std::string, Table> rows;
};

Answer Parse(const std::string& bytes) {
    Answer a;
    EXPECT_EQ(0, ParseAnswer(bytes, a.vars, a.rows)) << bytes.substr(0, 64);
    return a;
}

// The text of the first element named tag's attribute in a served document.
std::string Attribute(const std::string& doc, const std::string& element, const std::string& name) {
    const size_t at = doc.find("<" + element);
    if (at == std::string::npos) return std::string();
    const size_t end = doc.find('>', at);
    const std::string head = doc.substr(at, end - at);
    const size_t a = head.find(" " + name + "=\"");
    if (a == std::string::npos) return std::string();
    const size_t from = a + name.size() + 3;
    return head.substr(from, head.find('"', from) - from);
}

// The initial rows of a form dataset: its Contents read as a dataset answer.
Table Contents(const std::string& form, const std::string& datasetId) {
    const size_t at = form.find("<Dataset Id=\"" + datasetId + "\"");
    const size_t from = form.find("<Contents>", at);
    const size_t to = form.find("</Contents>", from);
    if (at == std::string::npos || from == std::string::npos || to == std::string::npos) return {};
    const std::string inner = form.substr(from + 10, to - from - 10);
    Answer a = Parse("<?xml version=\"1.0\" encoding=\"utf-8\"?><root><dataset id=\"" + datasetId +
                     "\">" + inner + "</dataset></root>");
    return a.rows[datasetId];
}

// The path of the first script the form includes, as its group names it.
std::string IncludedPath(const std::string& form) {
    const size_t at = form.find("#include \"");
    if (at == std::string::npos) return std::string();
    std::string name = form.substr(at + 10, form.find('"', at + 10) - at - 10);
    const size_t sep = name.find("::");
    return sep == std::string::npos ? name : name.substr(sep + 2);
}

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.Ok());
        Serve(XE_DEMO_FOLDER);
    }
    void Serve(const std::string& folder) {
        road.reset();
        server = std::make_unique<FolderServer>(folder);
        road = std::make_unique<Road>(env);
    }
    // A fresh platform over the same folders and server, as a second run of the host.
    void Restart() {
        road.reset();
        road = std::make_unique<Road>(env);
    }
    void Start() { ASSERT_EQ(0, road->Start(server->Url("start.xml"))) << Dump(); }
    bool Until(const std::function<bool()>& done, int ms = 8000) {
        const bool reached = road->RunUntil(done, ms);
        EXPECT_TRUE(reached) << Dump();
        return reached;
    }
    bool UntilCalled(const std::string& prefix) {
        return Until([&] { return road->Called(prefix); });
    }
    // Runs until the first form's order callback has run.
    bool UntilOrdered() {
        return Until([&] { return Var(Main(), "doneLog") != ""; });
    }
    Xe_Container* Main() const { return road->FormOf(""); }
    Xe_Container* Second() const { return road->FormOf("app::second.xml"); }
    static std::string Var(Xe_Container* form, const std::string& name) {
        const std::string v = Road::Var(form, name);
        return v == "<none>" ? std::string() : v;
    }
    std::string Dump() const {
        std::string text = "host calls:\n";
        if (road)
            for (const std::string& c : road->Calls()) text += "  " + c + "\n";
        text += "requests:\n";
        for (const ServedRequest& r : server->Log())
            text += "  " + r.method + " " + r.path + " -> " + std::to_string(r.status) + "\n";
        return text;
    }
    std::vector<std::string> Requests() const {
        std::vector<std::string> seen;
        for (const ServedRequest& r : server->Log()) seen.push_back(r.method + " " + r.path);
        return seen;
    }
    // The host record without the busy signals, whose number depends on timing.
    std::vector<std::string> Record() const {
        std::vector<std::string> record;
        for (const std::string& c : road->Calls())
            if (c.rfind("OnCommunication(", 0) != 0) record.push_back(c);
        return record;
    }
    // The whole cold road up to the second form's script.
    void RunToSecondForm() {
        Start();
        Until([&] { return Second() && Var(Second(), "shown") != ""; });
    }
    std::string StartUrl() const { return server->Url("start.xml"); }

    Environment env;
    std::unique_ptr<FolderServer> server;
    std::unique_ptr<Road> road;
};

TEST_F(MainRoad, ColdRunStartsTheApplicationOrdersAndOpensTheSecondForm) {
    const std::string form = server->Served("main.xml");
    const Answer order = Parse(server->Served("svc/order"));
    RunToSecondForm();
    ASSERT_NE(nullptr, Main());
    ASSERT_NE(nullptr, Second()) << Dump();

    // The host hears the application start, then the first form under its group URL.
    const std::string start = StartUrl(), resolved = server->Url("main.xml");
    const int before = road->Find("OnBeforeNavigate(PellMain," + start + "," + start + ")");
    const int started = road->Find("OnNavigateComplete(PellMain," + start + "," + start + ")");
    const int asked = road->Find("OnBeforeNavigate(PellForm,app::main.xml," + resolved + ")");
    const int shown = road->Find("OnNavigateComplete(PellForm,app::main.xml," + resolved + ")");
    EXPECT_EQ(0, before) << Dump();
    EXPECT_LT(before, started);
    EXPECT_LT(started, asked);
    EXPECT_LT(asked, shown);
    EXPECT_FALSE(road->Called("OnLoadFail(")) << Dump();
    // The application's own script heard its start.
    EXPECT_EQ(start, Var(road->Global(), "startedFrom"));

    // The server sees the start document, the form, its include, then the order.
    const std::vector<std::string> requests = Requests();
    ASSERT_GE(requests.size(), 4u) << Dump();
    EXPECT_EQ("GET /start.xml", requests[0]);
    EXPECT_EQ("GET /main.xml", requests[1]);
    EXPECT_EQ("GET /" + IncludedPath(form), requests[2]);
    EXPECT_EQ("POST /svc/order", requests[3]);

    // The order carries only the row the script changed, in the binary second layout.
    const std::string sent = server->Log()[3].body;
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ("\xFE\x10", sent.substr(2, 2));
    const Answer posted = Parse(sent);
    const Table initial = Contents(form, "ds_in"), now = Road::Rows(Main(), "ds_in");
    ASSERT_EQ(initial.size(), now.size());
    std::vector<std::vector<std::string>> changed;
    for (size_t r = 0; r < now.size(); ++r)
        if (now[r] != initial[r]) changed.push_back(now[r]);
    ASSERT_EQ(1u, changed.size());
    ASSERT_EQ(1u, posted.rows.size());
    EXPECT_EQ(changed, posted.rows.begin()->second);
    EXPECT_EQ("1", posted.vars.at("a"));

    // Both form events ran, and the answer filled the bound dataset and edit.
    EXPECT_EQ("OnInit;OnLoadCompleted;", Var(Main(), "trail"));
    const Table& out = order.rows.at("out");
    EXPECT_EQ(out, Road::Rows(Main(), "ds_out"));
    const std::vector<std::string> columns = Road::Columns(Main(), "ds_out");
    const size_t name = std::find(columns.begin(), columns.end(), Attribute(form, "XeEdit", "Column")) -
                        columns.begin();
    ASSERT_LT(name, columns.size());
    EXPECT_EQ(out[0][name], Road::Text(Main(), "edName"));
    EXPECT_EQ("svc1|0|" + order.vars.at("ErrorMsg"), Var(Main(), "doneLog"));

    // The second form shows the shared variable the answer set.
    EXPECT_NE(std::string::npos,
              server->Served("start.xml").find("<Var Id=\"greeting\" Type=\"Share\""));
    EXPECT_EQ(order.vars.at("greeting"), road->ShareVar("greeting"));
    EXPECT_EQ(order.vars.at("greeting"), Road::Text(Second(), "stGreeting"));
    EXPECT_EQ("GET /second.xml", Requests().back());
}

TEST_F(MainRoad, AClickRunsTheGroupsTransactionsAndCallbacksInEntryOrder) {
    RunToSecondForm();
    ASSERT_NE(nullptr, Main());
    server->ClearLog();
    ASSERT_TRUE(road->Click(Main(), "btnRun"));
    Until([&] { return Var(Main(), "groupResult") != ""; });
    // The two requests run side by side; their callbacks come in entry order.
    std::vector<std::string> requests = Requests();
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ((std::vector<std::string>{"POST /svc/items", "POST /svc/stock"}), requests) << Dump();
    EXPECT_EQ("items:0;stock:0;", Var(Main(), "steps"));
    EXPECT_EQ("0|SUCC", Var(Main(), "groupResult"));
    EXPECT_EQ(Parse(server->Served("svc/items")).rows.at("items"), Road::Rows(Main(), "ds_items"));
    EXPECT_EQ(Parse(server->Served("svc/stock")).rows.at("stock"), Road::Rows(Main(), "ds_stock"));
}

// The texts the application's script traced, in order, each as the form wrote it.
std::vector<std::string> Traced(const std::vector<std::string>& calls) {
    static const std::string head = "OnAddLog(", tail = "\n,2)";
    std::vector<std::string> texts;
    for (const std::string& c : calls)
        if (c.rfind(head, 0) == 0 && c.size() >= head.size() + tail.size() &&
            c.compare(c.size() - tail.size(), tail.size(), tail) == 0)
            texts.push_back(c.substr(head.size(), c.size() - head.size() - tail.size()));
    return texts;
}

// The start document asks for a new trace, so the steps of the road are traced, and an
// earlier run's trace file does not survive the start; its menu reaches the host.
TEST_F(MainRoad, TheRoadIsTracedStepByStepAndTheMenuReachesTheHost) {
    const fs::path trace = Utf8(Xe_PlatformGlobal::GetTraceFilePath());
    std::error_code ec;
    fs::create_directories(trace.parent_path(), ec);
    std::ofstream(trace) << "[20260101:00:00:00] an earlier run\n";
    ASSERT_TRUE(fs::exists(trace));
    RunToSecondForm();
    ASSERT_NE(nullptr, Main());
    EXPECT_FALSE(fs::exists(trace));
    EXPECT_TRUE(road->Called("OnLoadMenu(Menu," + StartUrl() + "," + StartUrl())) << Dump();
    ASSERT_TRUE(road->Click(Main(), "btnRun"));
    Until([&] { return Var(Main(), "groupResult") != ""; });
    EXPECT_EQ((std::vector<std::string>{"main shown", "svc1 answered", "second opened", "group SUCC"}),
              Traced(road->Calls()))
        << Dump();
}

TEST_F(MainRoad, WarmRunRevalidatesEachDocumentAndBuildsTheSameForms) {
    RunToSecondForm();
    const std::vector<std::string> cold = Record();
    const std::string doneCold = Var(Main(), "doneLog");
    Restart();
    server->ClearLog();
    RunToSecondForm();
    ASSERT_NE(nullptr, Second());

    int revalidated = 0;
    for (const ServedRequest& r : server->Log()) {
        if (r.method != "GET") continue;
        SCOPED_TRACE(r.path);
        const std::string bytes = server->Served(r.path.substr(1));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(304, r.status);
        EXPECT_FALSE(r.ifNoneMatch.empty());
        ++revalidated;
    }
    EXPECT_EQ(4, revalidated) << Dump();
    EXPECT_EQ(cold, Record());
    EXPECT_EQ(doneCold, Var(Main(), "doneLog"));
    EXPECT_EQ(Parse(server->Served("svc/order")).vars.at("greeting"),
              Road::Text(Second(), "stGreeting"));
}

// The host closes while the second form is still on its way: its job ends with the
// form, and nothing it held is touched after the platform is gone.
TEST_F(MainRoad, ClosingWhileTheSecondFormLoadsEndsCleanly) {
    Start();
    UntilOrdered();
    ASSERT_TRUE(road->Called("OnOpen(main,app::second.xml"));
    road->Shutdown();
    EXPECT_EQ(nullptr, road->Global());
    EXPECT_TRUE(road->Forms().empty());
}

// The status line's code of one plain GET of the target.
int StatusOf(int port, const std::string& target) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    if (send(fd, request.data(), request.size(), 0) != (ssize_t)request.size()) {
        close(fd);
        return -1;
    }
    std::string head;
    char buf[512];
    ssize_t n;
    while (head.find("\r\n") == std::string::npos && (n = recv(fd, buf, sizeof buf, 0)) > 0)
        head.append(buf, (size_t)n);
    close(fd);
    const size_t sp = head.find(' ');
    return sp == std::string::npos ? -1 : std::atoi(head.c_str() + sp + 1);
}

// The served folder answers only for files inside it.
TEST_F(MainRoad, TheServerKeepsRequestsInsideItsFolder) {
    const int port = std::atoi(server->Origin().substr(server->Origin().rfind(':') + 1).c_str());
    struct {
        const char* target;
        int status;
    } cases[] = {
        {"/start.xml", 200},           {"/svc/order?x=1", 200},  {"/svc/../start.xml", 404},
        {"/../demo/start.xml", 404},   {"/./start.xml", 404},    {"//etc/passwd", 404},
        {"/svc", 404},                 {"/", 404},               {"/svc\\..\\start.xml", 404},
    };
    for (auto& c : cases) EXPECT_EQ(c.status, StatusOf(port, c.target)) << c.target;
}

// The host closes the second form as soon as it hears that its document is on its way;
// the job that fetches it goes on without the form.
TEST_F(MainRoad, ClosingAFormWhileItsDocumentBeginsLeavesTheJobAlone) {
    bool closed = false;
    road->OnHostCall([&](const std::string& line) {
        if (closed || line.rfind("OnCommunication(1,", 0) != 0 || !Second()) return;
        closed = true;
        road->Close(road->FormOf("app::second.xml"));
    });
    Start();
    Until([&] { return closed; });
    road->RunFor(300);
    EXPECT_EQ(nullptr, Second());
    EXPECT_FALSE(road->Called("OnNavigateComplete(PellForm,app::second.xml")) << Dump();
    // The busy time the closed form's job began still ends, and the host hears it.
    const int begun =
        road->Find("OnCommunication(1,", road->Find("OnBeforeNavigate(PellForm,app::second.xml"));
    ASSERT_GE(begun, 0) << Dump();
    EXPECT_GT(road->Find("OnCommunication(0,", begun + 1), begun) << Dump();
    // The first form is untouched and still answers.
    EXPECT_EQ("ordered", Var(Main(), "status"));
}

// ---- error paths

// A failed order reaches its callback as the adapter failure of the order's address.
void ExpectAdapterFailure(const std::string& done, const std::string& origin) {
    const std::string code = std::to_string(kAdapterFailed);
    EXPECT_EQ("svc1|" + code + "|" + code + ":An error occurred in " + origin +
                  "/svc/order Protocol Adaptor.",
              done);
}

TEST_F(MainRoad, AnOrderServerThatIsDownGivesTheAdapterFailure) {
    // The same demo with its data group on a server that has gone.
    FolderServer gone(XE_DEMO_FOLDER);
    const std::string down = gone.Origin();
    gone.Stop();
    const fs::path site = fs::path(env.Root()) / "site";
    fs::copy(XE_DEMO_FOLDER, site, fs::copy_options::recursive);
    std::string start;
    {
        std::ifstream in(site / "start.xml", std::ios::binary);
        start.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string data = "<DataGroup Prefix=\"app\" Url=\"${ORIGIN}/\"";
    ASSERT_NE(std::string::npos, start.find(data));
    start.replace(start.find(data), data.size(), "<DataGroup Prefix=\"app\" Url=\"" + down + "/\"");
    std::ofstream(site / "start.xml", std::ios::binary) << start;
    Serve(site.string());

    Start();
    UntilOrdered();
    ExpectAdapterFailure(Var(Main(), "doneLog"), down);
    EXPECT_TRUE(Road::Rows(Main(), "ds_out").empty());
    EXPECT_TRUE(Road::Columns(Main(), "ds_out").empty());
    EXPECT_EQ(nullptr, Second());
}

TEST_F(MainRoad, AnOrderAnsweredWithAServerErrorGivesTheAdapterFailure) {
    server->Answer("svc/order", 500, "");
    Start();
    UntilOrdered();
    ExpectAdapterFailure(Var(Main(), "doneLog"), server->Origin());
    EXPECT_TRUE(Road::Rows(Main(), "ds_out").empty());
    EXPECT_EQ(nullptr, Second());
}

TEST_F(MainRoad, AnOrderRefusedByTheServiceLeavesTheDatasets) {
    server->Answer("svc/order", 200, "svc/refused");
    const Answer refused = Parse(server->Served("svc/refused"));
    ASSERT_FALSE(refused.rows.at("out").empty());
    Start();
    UntilOrdered();
    EXPECT_EQ("svc1|" + refused.vars.at("ErrorCode") + "|" + refused.vars.at("ErrorMsg"),
              Var(Main(), "doneLog"));
    EXPECT_TRUE(Road::Rows(Main(), "ds_out").empty());
    const Table initial = Contents(server->Served("main.xml"), "ds_in");
    EXPECT_EQ(initial.size(), Road::Rows(Main(), "ds_in").size());
    EXPECT_EQ(nullptr, Second());
}

TEST_F(MainRoad, AMissingFormIsReportedToTheHost) {
    server->Answer("main.xml", 404, "");
    Start();
    UntilCalled("OnLoadFail(");
    char code[16];
    snprintf(code, sizeof code, "%#x", (unsigned)kAdapterFailed);
    EXPECT_TRUE(road->Called("OnFormMenu(null)")) << Dump();
    EXPECT_TRUE(road->Called(std::string("OnLoadFail(PellForm,app::main.xml,") + code + ")"))
        << Dump();
    EXPECT_EQ("", Var(Main(), "trail"));
}

TEST_F(MainRoad, AStartDocumentThatIsNotXmlStillEndsTheStart) {
    server->Answer("start.xml", 200, IncludedPath(server->Served("main.xml")));
    Start();
    UntilCalled("OnNavigateComplete(PellMain");
    road->RunFor(200);
    Xe_PlatformGlobal* global = road->Global();
    ASSERT_NE(nullptr, global);
    EXPECT_EQ(kStartNotXml, global->m_nLastDocError);
    EXPECT_EQ("Fail to StartXml Parsing!\nCheck the " + StartUrl() + " StartXML file!",
              Utf8(global->m_strLastDocError));
    EXPECT_TRUE(road->Called("OnNavigateComplete(PellMain," + StartUrl()));
    // The group "app" is unknown: no form is asked for and no script runs.
    EXPECT_EQ(std::vector<std::string>{"GET /start.xml"}, Requests());
    EXPECT_FALSE(road->Called("OnBeforeNavigate(PellForm")) << Dump();
    EXPECT_FALSE(road->Called("OnCallEvent(")) << Dump();
}

} // namespace
