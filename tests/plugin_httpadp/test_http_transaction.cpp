// Transactions through the cache manager and the HTTP adapter module loaded by name:
// answers that arrive in pieces reach the receiver part by part, CSV and XML, on the
// calling thread and on a worker; the old-layout reader fills the datasets when the
// adapter asks for it.
#include <gtest/gtest.h>
#include <xeport/module.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "comm_doubles.h"
#include "xe_bin_dir.h"
#include "xe_http_server.h"

using commtest::Utf8;
using xetest::HttpAnswer;
using xetest::HttpRequestSeen;
using xetest::TestHttpServer;
using Lines = std::vector<std::string>;

namespace {

// A CSV answer with one dataset of n rows.
std::string CsvAnswer(int rows) {
    std::string text = "CSV:utf-8\r\nErrorCode=0\r\ndataset:D\r\na:INT,b:STRING\r\n";
    for (int i = 0; i < rows; ++i)
        text += std::to_string(i) + ",\"row " + std::to_string(i) + "\"\r\n";
    return text + "\r\n";
}

std::string XmlAnswer(int rows) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n<params>"
                       "<param id=\"ErrorCode\" type=\"int\">0</param></params>\n"
                       "<dataset id=\"D\"><colinfo id=\"a\" type=\"INT\" size=\"4\"/>\n";
    for (int i = 0; i < rows; ++i) text += "<record><a>" + std::to_string(i) + "</a></record>\n";
    return text + "</dataset>\n</root>\n";
}

// The older layout; its dataset without id is named "__NoName__" by the old reader only.
std::string OldLayoutAnswer() {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n<params>\n"
           "<param id=\"ErrorCode\" type=\"INTEGER\">0</param>\n"
           "<param id=\"Who\" type=\"STRING\">old</param>\n</params>\n"
           "<dataset>\n<colinfo id=\"a\" type=\"INT\" size=\"4\"/>\n"
           "<colinfo id=\"b\" type=\"STRING\" size=\"10\"/>\n"
           "<record><a>1</a><b>x</b></record>\n<record><a>2</a><b value=\"y\"/></record>\n"
           "</dataset>\n</root>\n";
}

class HttpTransaction : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"}) unsetenv(v);
        // The module is the delivered one, found by name in the program's folder.
        ASSERT_TRUE(xeport::ComponentFolderAdd(XeBinDir().c_str()));
        global = std::make_unique<commtest::CommPlatformGlobal>(handOver);
        form = std::make_unique<commtest::CommForm>(*global);
        protocols = global->GetProtocolMng();
        protocols->Init(0, 5, u"agent", XeBinDir().c_str(), nullptr, 0);
        protocols->SetContainer(global.get());
        ASSERT_EQ(0, protocols->MakeDefaultAdaptor(global.get()));
        cache = global->GetCacheMng();
        cache->m_pProtocols = protocols;
        cache->m_strBaseURL = Xe_WString(server.Url("/app/").c_str(), -1, 65001);
        auto* data = new Xe_AppGroup;
        data->m_strPrefix = u"data";
        data->m_strExt = u"dat";
        data->m_nCacheLevel = XE_CACHELEVEL_NONE;
        data->SetURL(Xe_WString(server.Url("/svc/").c_str(), -1, 65001));
        dataGroups.Add(data);
        cache->SetDataGroupList(&dataGroups);
        receiver = std::make_unique<commtest::RecordingReceiver>(handOver, form.get());
        SetAdapter(u"Sync", GetParam() ? u"true" : u"false");
    }
    void TearDown() override {
        receiver.reset();
        form.reset();
        global.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
    }
    void SetAdapter(const char16_t* name, const char16_t* value) {
        Xe_ProtocolAdpWrap* wrap = protocols->GetSafeItem(protocols->FindComponent(u"http"));
        ASSERT_TRUE(wrap && wrap->GetComponent());
        ASSERT_EQ(0, wrap->GetComponent()->SetProperty(name, nullptr, Xe_Variant(Xe_WString(value))));
    }
    // An answer written in pieces, each after the first let go only once a part was
    // delivered: the adapter cannot find two pieces waiting in one read, however
    // late it reads.
    void AnswerInPieces(const std::string& body, size_t piece) {
        HttpAnswer a;
        a.body = body;
        a.framing = HttpAnswer::CHUNKED;
        a.piece = piece;
        a.paced = true;
        server.SetHandler([a](const HttpRequestSeen&) { return a; });
        paced = true;
    }
    void Run() {
        handOver.log.clear();
        if (paced) {
            auto delivered = receiver->onDelivery;
            receiver->onDelivery = [this, delivered](Xe_CommParam* job) {
                if (delivered) delivered(job);
                server.Release();
            };
        }
        EXPECT_EQ(0, (int)cache->GetDataset(receiver.get(), u"svc", u"data::query", u"", nullptr,
                                            nullptr, u"", u"", u"cb", nullptr, -1, nullptr, 0,
                                            nullptr, -1));
        ASSERT_TRUE(commtest::Pump([&] { return cache->m_jobs.Count() == 0; }, 10000));
    }
    // The part kinds delivered, in order.
    std::vector<int> Kinds() {
        std::vector<int> kinds;
        for (const std::string& line : handOver.Log()) {
            const size_t colon = line.find(':');
            if (colon != std::string::npos) kinds.push_back(std::stoi(line.substr(colon + 1)));
        }
        return kinds;
    }
    // first, then at least one of middle, then last.
    static void ExpectParts(const std::vector<int>& kinds, int first, int middle, int last) {
        ASSERT_GE(kinds.size(), 3u);
        EXPECT_EQ(first, kinds.front());
        EXPECT_EQ(last, kinds.back());
        for (size_t i = 1; i + 1 < kinds.size(); ++i) EXPECT_EQ(middle, kinds[i]);
    }

    TestHttpServer server;
    bool paced = false; // the answer's pieces wait for the deliveries
    commtest::HandOver handOver;
    std::unique_ptr<commtest::CommPlatformGlobal> global;
    std::unique_ptr<commtest::CommForm> form;
    std::unique_ptr<commtest::RecordingReceiver> receiver;
    Xe_ProtocolAdpWrapMng* protocols = nullptr;
    Xe_CacheMng* cache = nullptr;
    Xe_AppGroupList dataGroups;
};

INSTANTIATE_TEST_SUITE_P(InlineAndWorker, HttpTransaction, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& p) {
                             return p.param ? "Inline" : "Worker";
                         });

TEST_P(HttpTransaction, ACsvAnswerInPiecesComesAsFirstFurtherAndLastCsvParts) {
    const std::string body = CsvAnswer(40);
    AnswerInPieces(body, 200);
    // The first part carries the rows read so far as datasets; each further part the
    // text that followed, as UTF-16.
    int firstRows = -1;
    std::u16string rest;
    receiver->onDelivery = [&](Xe_CommParam* job) {
        if (job->m_nPartKind == 6) {
            if (const Xe_Dataset* d = job->m_datasets.GetItem(u"D")) firstRows = d->GetRowCount();
        } else {
            rest.append((const char16_t*)(const BYTE*)job->m_answer,
                        (size_t)job->m_answer.GetLength() / 2);
        }
        job->m_answer.Empty();
    };
    Run();
    ExpectParts(Kinds(), 6, 7, 8);
    EXPECT_EQ(0, receiver->errorCode);
    EXPECT_GE(firstRows, 0);
    // Nothing is lost between the parts: the rows not in the first part follow as text.
    const int rowsAfter = (int)std::count(rest.begin(), rest.end(), u'\n');
    EXPECT_GE(firstRows + rowsAfter, 40) << Utf8(rest.c_str());
    EXPECT_NE(std::u16string::npos, rest.find(u"39,\"row 39\""));
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ("/svc/query", server.Requests()[0].target);
}

TEST_P(HttpTransaction, AnXmlAnswerInPiecesComesAsFirstFurtherAndLastXmlParts) {
    AnswerInPieces(XmlAnswer(60), 300);
    int rows = -1;
    receiver->onDelivery = [&](Xe_CommParam* job) {
        if (const Xe_Dataset* d = job->m_datasets.GetItem(u"D")) rows = d->GetRowCount();
    };
    Run();
    ExpectParts(Kinds(), 9, 10, 11);
    EXPECT_EQ(60, rows);
    EXPECT_EQ(0, receiver->errorCode);
}

TEST_P(HttpTransaction, TheOldLayoutReaderFillsTheDatasetsWhenAskedFor) {
    SetAdapter(u"XmlParser310", u"true");
    HttpAnswer a;
    a.body = OldLayoutAnswer();
    server.SetHandler([a](const HttpRequestSeen&) { return a; });
    int rows = -1;
    Xe_WString b1;
    receiver->onDelivery = [&](Xe_CommParam* job) {
        if (const Xe_Dataset* d = job->m_datasets.GetItem(u"__NoName__")) {
            rows = d->GetRowCount();
            if (rows == 2) b1 = d->GetColumnNFNN(1, u"b").ToString();
        }
    };
    Run();
    EXPECT_EQ(2, rows);
    EXPECT_EQ("y", Utf8(b1));
    EXPECT_NE(std::find(receiver->answerVarIds.begin(), receiver->answerVarIds.end(), Xe_WString(u"Who")),
              receiver->answerVarIds.end());
    // Without the setting the current reader reads the answer.
    SetAdapter(u"XmlParser310", u"false");
    rows = -1;
    Run();
    EXPECT_EQ(-1, rows);
}

} // namespace
