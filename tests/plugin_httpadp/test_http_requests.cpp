// Requests of the HTTP adapter on the wire against the loopback server: headers in
// order, validators, statuses, answers in parts, proxies, cookies, stops and TLS.
#include <gtest/gtest.h>
#include <xeport/dpapi.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <unistd.h>
#include <cstdlib>
#include <thread>

#include "XeClassLib/Xe_ClassSettings.h"
#include "plugins/XeHttpAdp/Xe_HttpAdp.h"
#include "plugins/XeHttpAdp/Xe_HttpAdpObject.h"
#include "XeHttpLib/Xe_HttpSet.h"
#include "comm_doubles.h"
#include "xe_clock_run.h"
#include "xe_http_server.h"

using commtest::Utf8;
using xetest::HttpAnswer;
using xetest::HttpRequestSeen;
using xetest::TestHttpServer;

namespace {

std::string Text(const Xe_Buffer& b) {
    return std::string((const char*)b, (size_t)b.GetLength());
}

// Removes the proxy variables from the environment. Being the first member of the fixture, it runs
// before the server and the adapter are constructed.
struct NoProxy {
    NoProxy() {
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"}) unsetenv(v);
    }
};

using RegistryGlobal = commtest::RegistryGlobal;

class HttpRequests : public testing::Test {
protected:
    void SetUp() override {
        global = std::make_unique<RegistryGlobal>(handOver);
        form = std::make_unique<commtest::CommForm>(*global);
        // Retry defaults to 0 and TimeOut to 5, so a test that wants another attempt or a shorter
        // wait sets the property itself.
        adp.OnInitialize(0, 5, u"kestrova-test");
        adp.SetContainer(form.get());
        global->GetCacheMng()->m_strBaseURL = Xe_WString(server.Url("/app/").c_str(), -1, 65001);
    }
    void TearDown() override {
        form.reset();
        global.reset();
    }
    // The record of a request to the server's path.
    void Aim(XE_PROTOCOLPARAM& record, const std::string& path, const char* scheme = "http",
             TestHttpServer* to = nullptr) {
        const std::string url = (to ? to : &server)->Url(path);
        record.strScheme = Xe_WString(scheme);
        record.strAddress = Xe_WString(url.substr(url.find("://") + 3).c_str(), -1, 65001);
        record.nCreatorThread = (int)GetCurrentThreadId();
        record.nCodePage = 65001;
    }
    // A record for a host reached only through a proxy or the gateway; reports go to
    // the creator's window.
    static void AimFar(XE_PROTOCOLPARAM& record, const char16_t* address,
                       int creator = (int)GetCurrentThreadId()) {
        // The default creator is evaluated at the call and names the calling thread. A caller on a
        // worker thread has to pass the id of the thread whose window takes the reports.
        record.strScheme = u"http";
        record.strAddress = address;
        record.nCreatorThread = creator;
    }
    void UseGateway(int port) {
        adp.SetProperty(u"GWServer", nullptr, Xe_Variant(Xe_WString(u"127.0.0.1")));
        adp.SetProperty(u"GWPort", nullptr, Xe_Variant(Xe_WString(std::to_string(port).c_str())));
    }
    // Counts over the whole test so far, so tests that provoke several failures compare with a
    // running total.
    int Callbacks() {
        int n = 0;
        for (const std::string& line : handOver.Log()) n += line == "callback";
        return n;
    }
    void Answer(HttpAnswer a) {
        server.SetHandler([a](const HttpRequestSeen&) { return a; });
    }

    NoProxy noProxy;
    TestHttpServer server;
    commtest::HandOver handOver;
    std::unique_ptr<RegistryGlobal> global;
    std::unique_ptr<commtest::CommForm> form;
    Xe_HttpAdp adp;
};

TEST_F(HttpRequests, DocumentGetHeadersInOrder) {
    HttpAnswer a;
    a.body = "<window/>";
    Answer(a);
    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(u"X-App")));
    args.Add(Xe_Variant(Xe_WString(u"one")));
    Xe_Variant r;
    adp.CallMethod(u"SetHeader", &args, r);
    // The same pair is set twice on purpose: both must go out, so X-App stands twice in the
    // expected list.
    adp.CallMethod(u"SetHeader", &args, r);
    Xe_HttpAdpObject request(&adp);
    XE_PROTOCOLPARAM record;
    Aim(record, "/app/form.xml");
    ASSERT_EQ(0, request.GetScript(&record));
    EXPECT_EQ("<window/>", Text(record.buffer));
    const auto seen = server.Requests();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("GET", seen[0].method);
    EXPECT_EQ("/app/form.xml", seen[0].target);
    std::vector<std::string> names;
    for (const auto& h : seen[0].headers) names.push_back(h.first);
    const std::vector<std::string> expected = {"Host",          "Accept",   "User-Agent",
                                               "Content-Type",  "Accept-Charset",
                                               "Accept-Language", "X-App",  "X-App",
                                               "Connection"};
    EXPECT_EQ(expected, names) << seen[0].raw;
    EXPECT_EQ("text/xml;charset=utf-8", seen[0].Header("Content-Type"));
    // Compression is not switched on here. Once it is, Accept-Encoding is sent, as the gzip test
    // further down expects.
    EXPECT_EQ("", seen[0].Header("Accept-Encoding"));
    EXPECT_EQ("kestrova-test", seen[0].Header("User-Agent"));
}

TEST_F(HttpRequests, IfNoneMatchIsQuotedAndETagStoredBare) {
    // Quotes go around the tag and not around a weak prefix: W/abc is sent as W/"abc". A tag that
    // has its quotes is not quoted twice, and a lone opening quote gets its closing one.
    struct Case {
        const char16_t* version;
        const char* sent;
    } cases[] = {{u"W/abc", "W/\"abc\""}, {u"abc", "\"abc\""}, {u"\"abc\"", "\"abc\""},
                 {u"w/\"x", "w/\"x\""}};
    HttpAnswer a;
    a.body = "x";
    a.headers = {{"ETag", "\"x\""}, {"Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT"}};
    Answer(a);
    for (const Case& c : cases) {
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/v.xml");
        record.nCacheLevel = 4;
        record.strCacheVersion = c.version;
        ASSERT_EQ(0, request.GetScript(&record));
        EXPECT_EQ(c.sent, server.Requests().back().Header("If-None-Match")) << Utf8(c.version);
        // The answer's tag arrives as "x" in quotes and is kept without them; the quotes are added
        // again when the version is sent.
        EXPECT_EQ("x", Utf8(record.strCacheVersion));
        EXPECT_EQ("Tue, 01 Dec 2026 10:00:00 GMT", Utf8(record.strCacheDate));
    }
}

TEST_F(HttpRequests, StatusOutcomes) {
    {
        HttpAnswer a;
        a.status = 304;
        a.reason = "Not Modified";
        Answer(a);
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/q");
        // Any value but 0 will do here: the 0 expected below then proves that the request wrote
        // the field.
        record.nPartKind = 7;
        EXPECT_EQ(0, request.GetDataset(&record));
        EXPECT_EQ(0, record.nPartKind);
        // Not Modified counts as success, so nothing is reported to the form.
        EXPECT_EQ(0, Callbacks());
    }
    {
        // Nothing is filled in, not even a body. For a dataset request such an answer is a
        // failure, which is returned and also reported once.
        HttpAnswer a;
        Answer(a);
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/q");
        EXPECT_EQ((int)0x83b04001, request.GetDataset(&record));
        EXPECT_EQ(1, form->Reported((int)0x83b04001));
    }
    // Among the 3xx codes listed here 304 alone gives 0, and the others, redirects or not, give
    // -1. The client and server errors listed have a code each.
    struct Mapped {
        int status, code;
    } mapped[] = {{400, (int)0x83b04009}, {404, (int)0x83b04010}, {405, (int)0x83b04011},
                  {407, (int)0x83b04014}, {500, (int)0x83b04012}, {503, (int)0x83b04013},
                  {502, (int)0x83b04015}, {301, -1}, {302, -1}, {300, -1}, {303, -1},
                  {307, -1}, {308, -1}, {399, -1}, {304, 0}, {201, 0}};
    for (const Mapped& m : mapped) EXPECT_EQ(m.code, Xe_HttpAdpObject::StatusToResult(m.status));
}

// A form that keeps what the adapter hands its creator's window (address, code, text,
// and for answers their status and Location) before it goes on as usual.
class HandedForm : public commtest::CommForm {
public:
    using CommForm::CommForm;
    // The values are copied as text before the base class gets the list, so the copy holds
    // whatever the base class does with it. A row is address, code, text, and for answers also
    // status and Location.
    void CallBackFromMainWnd(int threadId, Xe_ProtocolObject* object, void* data) override {
        const Xe_VariantList& list = *static_cast<Xe_VariantList*>(data);
        std::vector<std::string> row;
        for (int i = 0; i < list.Count(); ++i) row.push_back(Utf8(list[i].ToString()));
        handed.push_back(row);
        CommForm::CallBackFromMainWnd(threadId, object, data);
    }
    std::vector<std::vector<std::string>> handed;
};

TEST_F(HttpRequests, RedirectsAreNeverTheDocumentAndFailWithMinusOneKeepingStatusAndLocation) {
    // Whatever the redirect and wherever it points, its own body is no answer.
    HandedForm handedForm(*global);
    // The adapter outlives this local form, so the fixture's form is put back at the end of the
    // test.
    adp.SetContainer(&handedForm);
    int reports = 0;
    for (int status : {301, 302, 303, 307, 308, 300}) {
        HttpAnswer a;
        a.status = status;
        a.reason = "Redirect";
        a.headers = {{"Location", "file:///etc/passwd"}};
        a.body = "Redirecting..";
        Answer(a);
        for (bool script : {true, false}) {
            const size_t before = server.RequestCount();
            Xe_HttpAdpObject request(&adp);
            XE_PROTOCOLPARAM record;
            Aim(record, "/app/moved.xml");
            EXPECT_EQ(-1, script ? request.GetScript(&record) : request.GetDataset(&record)) << status;
            EXPECT_EQ(0, record.buffer.GetLength()) << status;
            EXPECT_EQ(0, record.nPartKind) << status;
            EXPECT_EQ(before + 1, server.RequestCount()) << status; // not followed
            // The expected total rises by one with each request, so a request that reports twice
            // or not at all is noticed at once. Six statuses, each as document and as dataset,
            // make 12 reports.
            EXPECT_EQ(++reports, handedForm.Reported(-1)) << status;
            ASSERT_EQ((size_t)reports, handedForm.handed.size());
            const std::vector<std::string>& row = handedForm.handed.back();
            ASSERT_EQ(5u, row.size()) << status;
            EXPECT_EQ("-1", row[1]);
            EXPECT_EQ("failure.", row[2]);
            EXPECT_EQ(std::to_string(status), row[3]);
            EXPECT_EQ("file:///etc/passwd", row[4]);
        }
    }
    EXPECT_EQ(reports, Callbacks());
    adp.SetContainer(form.get());
}

// The class library's HTTP body limit for one test.
struct BodyLimit {
    // The setter returns the limit it replaces, which the destructor puts back. The setting is
    // shared by the process and would otherwise carry over into later tests.
    explicit BodyLimit(LONG bytes) : previous(Xe_ClassSettings::Get().SetHttpBodyLimit(bytes)) {}
    ~BodyLimit() { Xe_ClassSettings::Get().SetHttpBodyLimit(previous); }
    LONG previous;
};

TEST_F(HttpRequests, AnAnswerWithoutEndFailsAtTheBodyLimit) {
    BodyLimit limit(65536);
    HttpAnswer a;
    a.framing = HttpAnswer::CHUNKED;
    // The root element is never closed, so the text gives the reader no reason to stop. The 4000
    // spaces stretch it over several pieces of 1000 bytes.
    a.body = "<?xml version=\"1.0\"?><root><params><param id=\"a\">1</param></params>" +
             std::string(4000, ' ');
    a.piece = 1000;
    a.endless = true;
    Answer(a);
    {
        // A document is read whole: nothing of it comes back.
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/endless.xml");
        EXPECT_EQ((int)0x83b0303b, request.GetScript(&record));
        EXPECT_EQ(0, record.buffer.GetLength());
        EXPECT_EQ(1, form->Reported((int)0x83b0303b));
    }
    // A dataset answer comes in parts: the read that crosses the limit, the first
    // (0x83b0303b) or a later one (0x83b03028) as the pieces happen to arrive, fails
    // it, within as many parts as the limit holds pieces.
    Xe_HttpAdpObject request(&adp);
    XE_PROTOCOLPARAM record;
    Aim(record, "/app/endless.xml");
    Xe_DatasetList datasets;
    Xe_VariableList answers;
    record.pDatasets = &datasets;
    record.pAnswerVars = &answers;
    int rc = request.GetDataset(&record);
    int parts = 0;
    // Part kinds 9 and 10 say that more of an XML answer follows. The bound of 100 ends the loop
    // should the limit not take effect, and rc is then still 0 and fails the check below.
    while (rc == 0 && (record.nPartKind == 9 || record.nPartKind == 10) && parts++ < 100)
        rc = request.GetNextData(&record);
    EXPECT_TRUE(rc == (int)0x83b0303b || rc == (int)0x83b03028) << rc;
    // The document request above already reported 0x83b0303b once. If the dataset fails with that
    // code the total is 2, while the other code is reported here for the first time.
    EXPECT_EQ(rc == (int)0x83b0303b ? 2 : 1, form->Reported(rc));
    // 65,536 bytes in pieces of 1000 are 65 whole pieces and a rest, so the 66th piece crosses the
    // limit.
    EXPECT_LE(parts, 66);
    // The record was declared before the two lists and is destroyed after them, so its pointers
    // are cleared while the lists still exist.
    record.pDatasets = nullptr;
    record.pAnswerVars = nullptr;
}

TEST_F(HttpRequests, AnAnswerPastTheTimeOutFailsTheRequestAndNothingLateIsApplied) {
    xetest::PinnedClock clock;
    adp.SetProperty(u"TimeOut", nullptr, Xe_Variant(Xe_WString(u"3")));
    // Without a retry there is one attempt, so the first time-out is already the outcome of the
    // request.
    adp.SetProperty(u"Retry", nullptr, Xe_Variant(Xe_WString(u"0")));
    int reports = 0;
    for (bool script : {true, false}) {
        std::promise<void> release;
        std::shared_future<void> late = release.get_future().share();
        // A promise can be fulfilled once, and a second set_value throws. The answer function is
        // handed over for two occasions below, so this flag lets the first call win.
        bool released = false;
        std::atomic<bool> asked{false};
        // The handler notes that the request has arrived and then holds its answer back until the
        // promise is fulfilled. It captures the shared future by value, so it has its own hold on
        // the result.
        server.SetHandler([&asked, late](const HttpRequestSeen&) {
            asked = true;
            late.wait();
            HttpAnswer a;
            a.body = "<?xml version=\"1.0\"?><root><params><param id=\"late\">1</param></params></root>";
            return a;
        });
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/late.xml");
        Xe_DatasetList datasets;
        Xe_VariableList answers, in;
        in.AddStr(u"q", u"1"); // a body goes out first
        record.pDatasets = &datasets;
        record.pAnswerVars = &answers;
        record.pInVars = &in;
        // The answer comes as soon as the time-out has passed.
        const auto answer = [&] {
            if (!released) release.set_value();
            released = true;
        };
        // The step of 3001 milliseconds is one past the TimeOut of 3 seconds. The flag asked is
        // the condition for it, so the time-out hits the wait for the answer and not the sending.
        const int rc = xetest::MoveClockWhile<int>(
            [&] { return asked.load(); }, 3001,
            [&] { return script ? request.GetScript(&record) : request.GetDataset(&record); }, answer,
            [] { commtest::Pump([] { return true; }); }, answer);
        EXPECT_EQ((int)0x83b0303b, rc) << script;
        EXPECT_EQ(++reports, form->Reported((int)0x83b0303b)) << script;
        EXPECT_EQ(0, record.buffer.GetLength()) << script;
        // The late answer carries a parameter named "late". An empty list shows that it was not
        // loaded, although the server did send it in the end.
        EXPECT_EQ(0, answers.Count()) << script;
        record.pDatasets = nullptr;
        record.pAnswerVars = nullptr;
        record.pInVars = nullptr;
    }
}

TEST_F(HttpRequests, XmlBodyWithGzipAndBinaryPost) {
    HttpAnswer a;
    a.body = "<?xml version=\"1.0\"?><root><params></params></root>";
    Answer(a);
    {
        // The property stays set on the adapter, so the binary block below runs with Compress on
        // as well.
        adp.SetProperty(u"Compress", nullptr, Xe_Variant(Xe_WString(u"true")));
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/svc");
        Xe_VariableList in;
        in.AddStr(u"a", u"1");
        record.pInVars = &in;
        // The return code is left aside because the test looks at what the server received.
        request.GetDataset(&record);
        record.pInVars = nullptr;
        const HttpRequestSeen seen = server.Requests().back();
        EXPECT_EQ("POST", seen.method);
        EXPECT_EQ("gzip", seen.Header("Content-Encoding"));
        EXPECT_EQ("gzip, deflate", seen.Header("Accept-Encoding"));
        EXPECT_EQ("text/xml;charset=utf-8", seen.Header("Content-Type"));
    }
    {
        // Compress is still true from the block above. In binary format the body is compressed by
        // the class library itself, so no Content-Encoding header announces it.
        adp.SetProperty(u"XmlFormat", nullptr, Xe_Variant(Xe_WString(u"false")));
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/svc");
        Xe_VariableList in;
        in.AddStr(u"a", u"1");
        record.pInVars = &in;
        request.GetDataset(&record);
        record.pInVars = nullptr;
        const HttpRequestSeen seen = server.Requests().back();
        EXPECT_EQ("POST", seen.method);
        EXPECT_EQ("application/octet-stream", seen.Header("Content-Type"));
        EXPECT_EQ("", seen.Header("Content-Encoding"));
        // Makes sure that body[0] exists before it is looked at below.
        ASSERT_GE(seen.body.size(), 2u);
        // The compression frame of the class library.
        EXPECT_TRUE(((unsigned char)seen.body[0] == 0xFF) || ((unsigned char)seen.body[0] == 0xAC));
    }
    {
        // With no input variables in the record there is nothing to post, and the same call goes
        // out as a GET.
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/svc");
        request.GetDataset(&record);
        EXPECT_EQ("GET", server.Requests().back().method);
    }
}

TEST_F(HttpRequests, ContinueSendsTwoRequests) {
    HttpAnswer a;
    a.body = "<?xml version=\"1.0\"?><root></root>";
    Answer(a);
    Xe_HttpAdpObject request(&adp);
    XE_PROTOCOLPARAM record;
    // The scheme alone makes the difference: the address is the ordinary one of the plain server,
    // and one GetDataset call leads to two requests there.
    Aim(record, "/app/c", "continue");
    request.GetDataset(&record);
    EXPECT_EQ(2u, server.RequestCount());
}

TEST_F(HttpRequests, StopDuringAStalledOpenReturnsAtOnce) {
    HttpAnswer a;
    // The server takes the request and leaves it without an answer, so the call can end early just
    // through Stop.
    a.stall = true;
    Answer(a);
    Xe_HttpAdpObject request(&adp);
    XE_PROTOCOLPARAM record;
    Aim(record, "/app/slow");
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        request.Stop();
    });
    const auto start = std::chrono::steady_clock::now();
    // A stopped request returns 0 and not an error, and the form hears nothing of it. A caller
    // cannot tell from the return code that it was stopped.
    EXPECT_EQ(0, request.GetDataset(&record));
    const auto took = std::chrono::steady_clock::now() - start;
    // The stopper thread uses the request, so it has to be joined before the request goes out of
    // scope.
    stopper.join();
    // Stop comes after 200 ms, which leaves one second for the return. That is well below the
    // time-out of 5 seconds, so a request that merely timed out would not pass.
    EXPECT_LT(took, std::chrono::milliseconds(1200));
    EXPECT_EQ(0, Callbacks());
}

TEST_F(HttpRequests, UntrustedCertificateFailsToConnect) {
    TestHttpServer tls(TestHttpServer::HTTPS_UNTRUSTED);
    HttpAnswer a;
    a.body = "x";
    tls.SetHandler([a](const HttpRequestSeen&) { return a; });
    Xe_HttpAdpObject request(&adp);
    XE_PROTOCOLPARAM record;
    Aim(record, "/x", "https", &tls);
    EXPECT_EQ((int)0x83b0303b, request.GetScript(&record));
    // The handshake fails before HTTP begins: the server sees no request, and the outcome has the
    // same code as a request left without an answer.
    EXPECT_EQ(0u, tls.RequestCount());
}

TEST_F(HttpRequests, CookiesStayWithTheirHost) {
    // The jar is the module's: the cookie stored here would go with every later
    // request of the process to this host.
    struct EmptyJarAfter {
        // As a destructor it also runs when an ASSERT leaves the test early.
        ~EmptyJarAfter() { Xe_HttpCookieJar::Module().Clear(); }
    } emptyJarAfter;
    HttpAnswer a;
    a.body = "x";
    a.headers = {{"Set-Cookie", "session=s1; Path=/"}};
    Answer(a);
    TestHttpServer other;
    other.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer b;
        b.body = "y";
        return b;
    });
    // The first request receives the cookie and the second one sends it back, so the last request
    // seen is the one to check.
    for (int i = 0; i < 2; ++i) {
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/a.xml");
        ASSERT_EQ(0, request.GetScript(&record));
    }
    EXPECT_EQ("session=s1", server.Requests().back().Header("Cookie"));
    // Cookies of 127.0.0.1 never go to another host name.
    Xe_HttpAdpObject request(&adp);
    XE_PROTOCOLPARAM record;
    Aim(record, "/b.xml", "http", &other);
    // This is the same machine under another name. The cookie belongs to the host name as written
    // and not to the address it resolves to.
    record.strAddress = Xe_WString(("localhost:" + std::to_string(other.Port()) + "/b.xml").c_str());
    ASSERT_EQ(0, request.GetScript(&record));
    EXPECT_EQ("", other.Requests().back().Header("Cookie"));
}

TEST_F(HttpRequests, AutoCookieTakesOnlyWhatTheJarWouldTake) {
    struct EmptyJarAfter {
        ~EmptyJarAfter() { Xe_HttpCookieJar::Module().Clear(); }
    } emptyJarAfter;
    // Cookies that are taken show up here as variables under their names, so a lookup tells which
    // of the four were accepted.
    Xe_VariableList& shared = *global->GetShareVarList();
    shared.Clear();
    // Four characters for "big=" and 5000 for the value make 5004 bytes.
    const std::string big = "big=" + std::string(5000, 'b');
    server.SetHandler([&](const HttpRequestSeen&) {
        HttpAnswer a;
        a.body = "x";
        a.headers = {{"Set-Cookie", "good=1; Path=/"},
                     {"Set-Cookie", "wide=2; Domain=localhost"},
                     {"Set-Cookie", "sec=3; Secure"},
                     {"Set-Cookie", big}};
        return a;
    });
    TestHttpServer tls(TestHttpServer::HTTPS);
    // With this CA file the test server's certificate is accepted. The setting is shared by the
    // process and is put back at the end of the test.
    Xe_HttpSettings::Get().SetCaFile(TestHttpServer::CaFile());
    tls.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer a;
        a.body = "y";
        a.headers = {{"Set-Cookie", "tlsonly=4; Secure"}};
        return a;
    });
    // ASSERT returns from the function it stands in, here the lambda, which therefore has to
    // return void.
    auto fetch = [&](TestHttpServer& to, const char* scheme) {
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/a.xml", scheme, &to);
        ASSERT_EQ(0, request.GetScript(&record)) << scheme;
    };
    fetch(server, "http");
    // Another host's domain, Secure over plain http and past 4096 bytes are refused.
    EXPECT_GE(shared.FindId(u"good"), 0);
    EXPECT_LT(shared.FindId(u"wide"), 0);
    EXPECT_LT(shared.FindId(u"sec"), 0);
    EXPECT_LT(shared.FindId(u"big"), 0);
    // A Secure cookie from https is taken, and goes only over https.
    fetch(tls, "https");
    EXPECT_GE(shared.FindId(u"tlsonly"), 0);
    // Both servers are on one host and cookies are not kept apart by port. The Secure mark alone
    // holds tlsonly back from the plain request, while good=1 still goes.
    fetch(server, "http");
    const std::string plain = server.Requests().back().Header("Cookie");
    EXPECT_NE(std::string::npos, plain.find("good=1")) << plain;
    EXPECT_EQ(std::string::npos, plain.find("tlsonly")) << plain;
    fetch(tls, "https");
    const std::string secure = tls.Requests().back().Header("Cookie");
    EXPECT_NE(std::string::npos, secure.find("tlsonly=4")) << secure;
    shared.Clear();
    Xe_HttpSettings::Get().SetCaFile("");
}

TEST_F(HttpRequests, ProxyInfoGoesOnceToTheProxyOnly) {
    TestHttpServer proxy;
    proxy.SetProxyMode("Basic dXNlcjpzZWNyZXQ=");
    proxy.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer b;
        b.body = "via proxy";
        return b;
    });
    const Xe_WString stored = commtest::ProtectedProxyInfo("user:secret");
    ASSERT_FALSE(stored.IsEmpty());
    // The proxy credentials are stored in protected form, where the adapter picks them up for its
    // next request through a proxy.
    global->SetRegistryValue(u"ProxyInfo", stored);
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
    adp.SetProperty(u"TraceMode", nullptr, Xe_Variant(Xe_WString(u"true")));
    for (int i = 0; i < 2; ++i) {
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        // Names under .invalid do not resolve, so an answer can come through the proxy alone.
        AimFar(record, u"origin.invalid/doc.xml");
        const int rc = request.GetScript(&record);
        if (i == 0) {
            EXPECT_EQ(0, rc);
            EXPECT_EQ("via proxy", Text(record.buffer));
        } else {
            EXPECT_EQ((int)0x83b04014, rc); // 407: the credentials went with one request
        }
    }
    unsetenv("http_proxy");
    // Using the credentials also removes them from the registry, which is why the second request
    // has none to send.
    EXPECT_EQ("", Utf8(global->GetRegistryValue(u"ProxyInfo")));
    const auto seen = proxy.Requests();
    // Two requests for two calls: the first carries its credentials from the start and does not
    // wait to be asked for them with a 407, and the second is not repeated after its 407.
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("Basic dXNlcjpzZWNyZXQ=", seen[0].Header("Proxy-Authorization"));
    EXPECT_EQ("", seen[1].Header("Proxy-Authorization"));
    Xe_Variant trace;
    adp.GetProperty(u"SendHttpStr", nullptr, trace);
    EXPECT_EQ(std::string::npos, Utf8(trace.ToString()).find("dXNlcjpzZWNyZXQ"));
}

} // namespace

namespace {

class FileRequests : public HttpRequests {
protected:
    void SetUp() override {
        // The base class comes first because it initializes the adapter whose ScriptPath is set
        // below.
        HttpRequests::SetUp();
        const char* tmp = getenv("TMPDIR");
        // The process id keeps test processes that run side by side out of each other's files.
        dir = std::string(tmp ? tmp : "/tmp") + "/httpadp-files-" + std::to_string(getpid());
        std::filesystem::create_directories(dir + "/scripts");
        adp.SetProperty(u"ScriptPath", nullptr,
                        Xe_Variant(Xe_WString((dir + "/scripts").c_str(), -1, 65001)));
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        HttpRequests::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file before the next Fetch reads it.
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    // The record belongs to the caller and outlives the request made here, so its buffer and its
    // rewritten address can be checked afterwards.
    int Fetch(const std::string& name, XE_PROTOCOLPARAM& record) {
        record.strScheme = u"file";
        record.strAddress = Xe_WString((dir + "/" + name).c_str(), -1, 65001);
        record.nCreatorThread = (int)GetCurrentThreadId();
        record.nCodePage = 65001;
        Xe_HttpAdpObject request(&adp);
        return request.GetScript(&record);
    }
    std::string dir;
};

TEST_F(FileRequests, FormWithoutExtensionTriesSxmlThenXml) {
    Write("form.sxml", "<body/>");
    // The script holds "]]>", which would end the CDATA section around it. The expected text
    // therefore closes the section after "]]" and opens a new one that begins with ">".
    Write("scripts/form.js", "if (a]]>b) x();");
    XE_PROTOCOLPARAM record;
    ASSERT_EQ(0, Fetch("form", record));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<window>\n<body/>\n<script>\n"
              "<![CDATA[\nif (a]]]]><![CDATA[>b) x();\n]]>\n</script>\n</window>\n",
              Text(record.buffer));
    Write("plain.xml", "<window/>");
    XE_PROTOCOLPARAM second;
    ASSERT_EQ(0, Fetch("plain", second));
    EXPECT_EQ("<window/>", Text(second.buffer));
    // The name "plain" has no .sxml file, so .xml is tried. The address in the record is changed
    // to the file that was really read.
    EXPECT_EQ(dir + "/plain.xml", Utf8(second.strAddress));
    XE_PROTOCOLPARAM missing;
    EXPECT_EQ((int)0x83b04002, Fetch("none", missing));
}

TEST_F(FileRequests, LocalFilesPastTheBodyLimitFail) {
    BodyLimit limit(4096 * 3);
    // One byte decides: 12,289 bytes fail, and the 12,288 bytes of the other file, exactly the
    // limit, are read whole.
    Write("big.xml", std::string(4096 * 3 + 1, 'x'));
    Write("fits.xml", std::string(4096 * 3, 'x'));
    XE_PROTOCOLPARAM big, fits;
    EXPECT_EQ((int)0x83b04002, Fetch("big.xml", big));
    EXPECT_EQ(0, big.buffer.GetLength());
    ASSERT_EQ(0, Fetch("fits.xml", fits));
    EXPECT_EQ(4096 * 3, fits.buffer.GetLength());
    // A dataset answer read from the file in parts ends at the limit too.
    XE_PROTOCOLPARAM parts;
    parts.strScheme = u"file";
    parts.strAddress = Xe_WString((dir + "/big.xml").c_str(), -1, 65001);
    parts.nCreatorThread = (int)GetCurrentThreadId();
    // Fetch reads whole documents through GetScript, so the dataset request is made directly.
    Xe_HttpAdpObject request(&adp);
    EXPECT_EQ((int)0x83b04002, request.GetDataset(&parts));
}

TEST_F(FileRequests, SxmlWithoutScriptIsWrappedAlone) {
    // No script file of this name exists in the script folder. The body is wrapped in a window
    // without a script element, and the missing script is no error.
    Write("only.sxml", "<body/>");
    XE_PROTOCOLPARAM record;
    ASSERT_EQ(0, Fetch("only.sxml", record));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<window>\n<body/>\n</window>\n",
              Text(record.buffer));
}

} // namespace

namespace {

TEST_F(HttpRequests, XmlAnswerInPartsCarriesTheXmlPartKinds) {
    // The text is taken up to its last ">", so every piece carries one.
    std::string filler;
    // One comment is 4 + 23 + 3 = 30 bytes, so the filler has 3000. With 45 bytes before it and 7
    // after it the body is 3052 bytes: three pieces of 1000 and one of 52.
    for (int i = 0; i < 100; ++i) filler += "<!--" + std::string(23, ' ') + "-->";
    HttpAnswer a;
    a.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>" + filler + "</root>";
    a.framing = HttpAnswer::CHUNKED;
    a.piece = 1000;
    // Each piece after the first waits for the read that asks for it, so the first
    // part cannot hold the whole answer however late the adapter reads.
    a.paced = true;
    Answer(a);
    Xe_HttpAdpObject request(&adp);
    XE_PROTOCOLPARAM record;
    Aim(record, "/app/x");
    Xe_VariableList answers;
    record.pAnswerVars = &answers;
    ASSERT_EQ(0, request.GetDataset(&record));
    // The first XML part has kind 9, the further ones 10 and the end 11.
    EXPECT_EQ(9, record.nPartKind);
    std::vector<int> kinds;
    for (int i = 0; i < 50 && record.nPartKind != 11; ++i) {
        // The server holds the next piece until it is released, so the release has to come before
        // the read that waits for it.
        server.Release();
        ASSERT_EQ(0, request.GetNextData(&record));
        kinds.push_back(record.nPartKind);
    }
    record.pAnswerVars = nullptr;
    // Three pieces followed the first one apart, then the end.
    ASSERT_GE(kinds.size(), 4u);
    // The smallest run is three parts of kind 10 for the pieces after the first and then one 11.
    EXPECT_EQ(11, kinds.back());
    for (size_t i = 0; i + 1 < kinds.size(); ++i) EXPECT_EQ(10, kinds[i]);
}

} // namespace

namespace {

// Row 0 reads 0,"r0". The empty line at the end closes dataset D and not the stream, which takes
// one more empty line.
std::string CsvRows(int rows) {
    std::string text = "CSV:utf-8\r\nErrorCode=0\r\ndataset:D\r\na:INT,b:STRING\r\n";
    for (int i = 0; i < rows; ++i) text += std::to_string(i) + ",\"r" + std::to_string(i) + "\"\r\n";
    return text + "\r\n";
}

// The same answer in the binary stream's second layout.
std::string Bin2Rows(int rows) {
    Xe_VariableList vars;
    Xe_DatasetList list;
    Xe_WString id;
    int phase = 1;
    // The rows are written once, as CSV, and loaded into the lists that the binary writer needs,
    // so both formats carry the same data.
    XeCsvStreamLoad(vars, list, Xe_WString(CsvRows(rows).c_str(), -1, 65001), id, phase);
    Xe_Buffer out;
    XeBinStreamSave(vars, list, out, 65001, 4000);
    return std::string((const char*)out, (size_t)out.GetLength());
}

TEST_F(HttpRequests, PartialAnswersRecordWhereTheLoaderStopped) {
    struct Case {
        const char* name;
        std::string body;
        // With 0 the body is sent in one go. With 120 the first part of the 30 rows ends inside D:
        // the lines before the rows take 51 bytes and rows 0 to 9 take 8 each, so it holds rows 0
        // to 7 and five bytes of row 8.
        size_t piece;
        bool info;
        int partKind;
        int streamKind, phase;
        const char* dataset;
    } cases[] = {
        // Stopped inside the rows of D: the receiver is told which dataset it reads.
        {"csv inside a dataset", CsvRows(30), 120, true, 6, 49, 0x2003, "D"},
        // Between datasets: another may follow.
        {"csv after a dataset", CsvRows(3), 0, true, 6, 49, 0x2002, ""},
        // The empty line that ends the stream came in the first part: it is complete.
        {"csv to its end", CsvRows(3) + "\r\n", 0, true, 0, 49, 0x3000, ""},
        {"csv without stream info", CsvRows(3), 0, false, 6, -1, 0xFFFF, ""},
        {"binary to its end", Bin2Rows(3), 0, true, 0, 34, 0x3000, ""},
    };
    for (const Case& c : cases) {
        HttpAnswer a;
        a.body = c.body;
        if (c.piece) {
            a.framing = HttpAnswer::CHUNKED;
            a.piece = c.piece;
            a.paced = true;
        }
        Answer(a);
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/p");
        Xe_StreamInfo_DatasetComm info;
        // Without the pointer the info object is not filled and keeps its starting values, -1 and
        // 0xFFFF, which the case without stream info expects.
        if (c.info) record.pStreamInfo = &info;
        Xe_DatasetList datasets;
        record.pDatasets = &datasets;
        ASSERT_EQ(0, request.GetDataset(&record)) << c.name;
        EXPECT_EQ(c.partKind, record.nPartKind) << c.name;
        EXPECT_EQ(c.streamKind, info.m_nStreamKind) << c.name;
        EXPECT_EQ(c.phase, info.m_nPhase) << c.name;
        EXPECT_EQ(c.dataset, Utf8(info.m_strReadDataset)) << c.name;
        // Even an answer that stops inside the rows of D has the dataset in the list after its
        // first part.
        ASSERT_NE(nullptr, datasets.GetItem(u"D")) << c.name;
        // What the first part left unread follows in the further parts.
        for (int i = 0; i < 50 && record.nPartKind != 0 && record.nPartKind != 8; ++i) {
            server.Release();
            ASSERT_EQ(0, request.GetNextData(&record)) << c.name;
        }
        record.pDatasets = nullptr;
        record.pStreamInfo = nullptr;
        // Kind 0 is an answer that was complete in its first part, and 8 is the end of one that
        // came in several. Both end the loop above.
        EXPECT_TRUE(record.nPartKind == 0 || record.nPartKind == 8) << c.name;
    }
}

} // namespace

namespace {

TEST_F(HttpRequests, KeptAliveConnectionsBelongToTheAdapterAndOthersClose) {
    HttpAnswer a;
    a.body = "x";
    Answer(a);
    auto fetch = [&](Xe_HttpAdp& through, int keepAlive, int seconds) {
        Xe_HttpAdpObject request(&through);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/k.xml");
        record.bKeepAlive = keepAlive;
        record.nKeepAliveTime = seconds;
        record.nSocketCount = 2;
        EXPECT_EQ(0, request.GetScript(&record));
        return server.Requests().back();
    };
    // The two fetches run in the order written, so the second finds the connection that the first
    // one left open.
    const HttpRequestSeen first = fetch(adp, 1, 60), second = fetch(adp, 1, 60);
    EXPECT_EQ("keep-alive", first.Header("Connection"));
    EXPECT_EQ(first.connection, second.connection);
    // Without keep-alive every request has a connection of its own, closed after it.
    const HttpRequestSeen closed = fetch(adp, 0, 60), again = fetch(adp, 0, 60);
    EXPECT_EQ("close", closed.Header("Connection"));
    EXPECT_NE(second.connection, closed.connection);
    EXPECT_NE(closed.connection, again.connection);
    // Another adapter does not use this one's connections.
    Xe_HttpAdp other;
    // The second adapter asks for the same server with the same keep-alive values, so the adapter
    // is the one difference that can lead to another connection.
    other.OnInitialize(0, 5, u"other");
    other.SetContainer(form.get());
    EXPECT_NE(first.connection, fetch(other, 1, 60).connection);
    // A connection idle for longer than the keep-alive time is not used again.
    const HttpRequestSeen young = fetch(adp, 1, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_NE(young.connection, fetch(adp, 1, 1).connection);
}

TEST_F(HttpRequests, GatewayExchangesOfConcurrentJobsTakeTurnsOnOneConnection) {
    TestHttpServer gateway(TestHttpServer::RAW);
    gateway.SetRawHandler([](const std::string& got) -> std::optional<xetest::RawReply> {
        if (got.find("\r\n\r\n") == std::string::npos) return std::nullopt;
        // An exchange takes a while, so that the jobs meet.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return xetest::RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false};
    });
    UseGateway(gateway.Port());
    constexpr int kJobs = 4;
    // The results start at 1, so a job that did not run cannot pass for one that returned 0.
    std::vector<int> results(kJobs, 1);
    std::vector<std::string> bodies(kJobs);
    std::atomic<int> finished{0};
    // The id is taken here on the test's thread. Inside a job GetCurrentThreadId would name the
    // job's own thread.
    const int creator = (int)GetCurrentThreadId();
    std::vector<std::thread> jobs;
    for (int i = 0; i < kJobs; ++i)
        jobs.emplace_back([&, i] {
            Xe_HttpAdpObject request(&adp);
            XE_PROTOCOLPARAM record;
            AimFar(record, u"origin.example/doc.xml", creator);
            results[i] = request.GetScript(&record);
            bodies[i] = Text(record.buffer);
            ++finished;
        });
    // Reports come to this thread's window.
    EXPECT_TRUE(commtest::Pump([&] { return finished == kJobs; }, 10000));
    for (auto& t : jobs) t.join();
    for (int i = 0; i < kJobs; ++i) {
        EXPECT_EQ(0, results[i]) << i;
        EXPECT_EQ("ok", bodies[i]) << i;
    }
    // Four jobs and one connection: they share the adapter's gateway socket, so an exchange has to
    // be over before the next one uses it.
    EXPECT_EQ(1, gateway.ConnectionCount());
}

// A form whose network is still being dialled, or cannot be had.
class DiallingForm : public commtest::CommForm {
public:
    using CommForm::CommForm;
    LONG CheckNetwork(int) override { return 1; }
    LONG ConnectNetwork(Xe_Thread* thread) override {
        // The worker's thread object is stored before the answer is returned, which tells the test
        // that the job has reached the dialling step. The field is atomic because two threads use
        // it.
        asked = thread;
        return answer;
    }
    std::atomic<Xe_Thread*> asked{nullptr};
    // An answer of 100 means the network is still being dialled and pauses the job. The 5 used for
    // the refused round makes it fail.
    LONG answer = 100;
};

TEST_F(HttpRequests, ANetworkBeingDialledPausesTheJobUntilResumedOrStopped) {
    HttpAnswer a;
    a.body = "x";
    Answer(a);
    DiallingForm dialling(*global);
    adp.SetContainer(&dialling);
    struct Job {
        Xe_HttpAdpObject* request;
        XE_PROTOCOLPARAM* record;
        // The code starts at 1, so a later 0 is a real result. It is written before done, which
        // the test waits for.
        std::atomic<int> rc{1};
        std::atomic<bool> done{false};
    };
    enum End { RESUMED, STOPPED, REFUSED };
    for (End end : {RESUMED, STOPPED, REFUSED}) {
        dialling.asked = nullptr;
        dialling.answer = end == REFUSED ? 5 : 100;
        const size_t before = server.RequestCount();
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/app/n.xml");
        Xe_Thread worker;
        // This is the thread that ConnectNetwork is given and that ResumeThread wakes further
        // down.
        record.pThread = &worker;
        Job job{&request, &record};
        worker.CreateThread(
            [](void* p) {
                auto* j = static_cast<Job*>(p);
                j->rc = j->request->GetScript(j->record);
                j->done = true;
            },
            &job);
        ASSERT_TRUE(commtest::Pump([&] { return dialling.asked.load() != nullptr; }));
        EXPECT_EQ(&worker, dialling.asked.load());
        if (end == REFUSED) {
            ASSERT_TRUE(commtest::Pump([&] { return job.done.load(); }));
            EXPECT_EQ((int)0x83b03028, job.rc);
            EXPECT_EQ(1, dialling.Reported((int)0x83b03028));
        } else {
            // Paused: nothing is sent while the network is dialled.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(job.done);
            EXPECT_EQ(before, server.RequestCount());
            if (end == STOPPED) request.Stop();
            ASSERT_TRUE(commtest::Pump([&] {
                // The resume is repeated on each turn because asked is set before the job pauses,
                // and a single resume could come too early and be lost.
                if (end == RESUMED) worker.ResumeThread();
                return job.done.load();
            }));
            EXPECT_EQ(0, job.rc);
            // Both ends return 0, so the count tells them apart: a resumed job sends its request
            // and a stopped one sends none.
            EXPECT_EQ(end == RESUMED ? before + 1 : before, server.RequestCount());
        }
        // The thread works on the job, the request and the record of this round, so it has to be
        // finished before they go out of scope.
        worker.WaitThread();
    }
    adp.SetContainer(form.get());
}

TEST_F(HttpRequests, ATlsRequestWithoutAnAnswerIsTriedAgainWithinTheRetry) {
    TestHttpServer tls(TestHttpServer::HTTPS);
    Xe_HttpSettings::Get().SetCaFile(TestHttpServer::CaFile());
    struct Case {
        // The first broken requests get no proper answer. The adapter sends at most 1 + retry
        // requests, so 2 retries with 2 broken make 3 requests and succeed, while 3 broken use up
        // the same 3 and fail.
        int retry, broken;
        int rc;
        size_t requests;
    } cases[] = {
        {0, 1, (int)0x83b0303b, 1},
        {1, 1, 0, 2},
        {1, 2, (int)0x83b0303b, 2},
        // The second attempt has the retry less one attempts of its own.
        {2, 2, 0, 3},
        {2, 3, (int)0x83b0303b, 3},
    };
    for (const Case& c : cases) {
        std::atomic<int> broken{c.broken};
        // The handler refers to this round's counter, so every round installs its own handler
        // before it sends a request.
        tls.SetHandler([&broken](const HttpRequestSeen&) {
            HttpAnswer a;
            if (broken-- > 0) {
                // The text has no HTTP status line, and the connection closes after it, so the
                // client has read something but has no answer.
                a.raw = "no answer\r\n\r\n";
                a.closeAfter = true;
            } else {
                a.body = "ok";
            }
            return a;
        });
        adp.SetProperty(u"Retry", nullptr, Xe_Variant(c.retry));
        const size_t before = tls.RequestCount();
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        Aim(record, "/t.xml", "https", &tls);
        EXPECT_EQ(c.rc, request.GetScript(&record)) << c.retry << "/" << c.broken;
        // The server counts over all the rounds, so the number from before this request is taken
        // off.
        EXPECT_EQ(c.requests, tls.RequestCount() - before) << c.retry << "/" << c.broken;
        if (c.rc == 0) {
            EXPECT_EQ("ok", Text(record.buffer));
        }
    }
    Xe_HttpSettings::Get().SetCaFile("");
}

} // namespace

namespace {

TEST_F(HttpRequests, GatewayFailuresAreReportedAndTheNextJobConnectsAgain) {
    TestHttpServer gateway(TestHttpServer::RAW);
    std::atomic<bool> answer{false};
    gateway.SetRawHandler([&answer](const std::string& got) -> std::optional<xetest::RawReply> {
        if (got.find("\r\n\r\n") == std::string::npos) return std::nullopt;
        // An empty reply with the close flag set: the gateway has read the request and hangs up
        // without an answer.
        if (!answer) return xetest::RawReply{"", true};
        return xetest::RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false};
    });
    auto fetch = [&](std::string* body = nullptr) {
        Xe_HttpAdpObject request(&adp);
        XE_PROTOCOLPARAM record;
        AimFar(record, u"origin.example/doc.xml");
        const int rc = request.GetScript(&record);
        if (body) *body = Text(record.buffer);
        return rc;
    };
    UseGateway(gateway.Port());
    // Closed before it answered.
    EXPECT_EQ((int)0x83b0303b, fetch());
    EXPECT_EQ(1, form->Reported((int)0x83b0303b));
    // A failed exchange leaves the adapter's gateway socket closed. The next job therefore
    // connects anew, which makes the second connection counted below.
    EXPECT_FALSE(adp.GatewaySocket().IsOpen());
    answer = true;
    std::string body;
    EXPECT_EQ(0, fetch(&body));
    EXPECT_EQ("ok", body);
    EXPECT_EQ(2, gateway.ConnectionCount());
    // Nothing listens: the gateway cannot be reached.
    int closedPort;
    {
        // The server is started just to get a port number. It is gone at the end of the block, and
        // then nothing listens there.
        TestHttpServer gone(TestHttpServer::RAW);
        closedPort = gone.Port();
    }
    // The successful job left its connection to the first gateway open. It has to be closed, or
    // the next job could use it and not try the new port.
    adp.GatewaySocket().Close();
    UseGateway(closedPort);
    // A gateway that cannot be reached has a code of its own, apart from 0x83b0303b for one that
    // took the request and gave no answer.
    EXPECT_EQ((int)0x83b03043, fetch());
    EXPECT_EQ(1, form->Reported((int)0x83b03043));
    // Two failures, two callbacks: the successful fetch between them reported nothing.
    EXPECT_EQ(2, Callbacks());
}

} // namespace
