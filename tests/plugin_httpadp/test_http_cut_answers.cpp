// Transaction answers that end before their stream does, through the delivered HTTP
// module, the cache manager and a form: whether the HTTP answer itself is whole (its
// Content-Length is the cut length, or it ends by closing) or fails (a Content-Length
// past what is sent), the transaction fails and the output dataset keeps its rows.
#include <gtest/gtest.h>
#include <xeport/module.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "XeClassLib/Xe_DataStream.h"
#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "comm_doubles.h"
#include "xe_bin_dir.h"
#include "xe_http_server.h"

using commtest::Utf8;
using xetest::HttpAnswer;
using xetest::HttpRequestSeen;
using xetest::TestHttpServer;

namespace {

// A form with the output dataset "ds" and the callback "cb", which logs its code.
class CutForm : public commtest::CommForm {
public:
    // The form is put together in memory and not loaded, so its container style and started state
    // are set by hand. The dataset gets its columns and rows later, when Run assigns to it.
    explicit CutForm(commtest::CommPlatformGlobal& global) : CommForm(global) {
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_nLoadState = XE_CONTAINER_STARTED;
        AddDataset(Xe_WString(u"ds"), nullptr, nullptr);
        // Each callback appends its code and a semicolon. "0;" thus means one callback with
        // success, and a second callback would show as a second semicolon.
        SetScript(Xe_WString(u"var log = \"\";\n"
                             u"function cb(id, code, msg) { log = log + code + \";\"; }\n"),
                  Xe_WString(u"http://h/s.js"));
    }
    std::string Log() {
        Xe_Variant value;
        GetCtxVar(Xe_WString(u"log"), nullptr, &value);
        return Utf8(value.ToString());
    }
    void ClearLog() { SetCtxVar(Xe_WString(u"log"), Xe_Variant(Xe_WString(u"")), 0); }
    Xe_Dataset* Ds() { return GetDatasetComp(u"ds")->GetSafeDataset(); }
};

// Row i holds the number i and the prefix followed by i, so the text tells where a row came from:
// "old2" is the last of three preloaded rows, "new999" the last of a thousand sent ones.
Xe_Dataset Rows(const WCHAR* id, int count, const WCHAR* prefix) {
    Xe_Dataset d(id);
    d.AddColumn(u"id", 2, 4, 0);
    d.AddColumn(u"name", 1, 20, 0);
    for (int i = 0; i < count; ++i) {
        const int row = d.AppendRow(0);
        d.SetColumn(row, u"id", i);
        Xe_WString name;
        name.Format(u"%s%d", prefix, i);
        d.SetColumn(row, u"name", name);
    }
    return d;
}

// The length is passed along because a binary stream may hold zero bytes, at which a plain C
// string would end.
std::string Bytes(const Xe_Buffer& b) { return std::string((const char*)(const BYTE*)b, (size_t)b.GetLength()); }

// The answer "output" of n rows in a format.
std::string Answer(const std::string& format, int rows) {
    Xe_VariableList vars;
    vars.AddStr(u"ErrorCode", u"0");
    vars.AddStr(u"ErrorMsg", u"fine");
    const Xe_Dataset output = Rows(u"output", rows, u"new");
    Xe_DatasetList list(0);
    list.AddDataset(output.m_strId, &output);
    Xe_Buffer out;
    // The two binary formats differ in the last argument alone, 4000 or 3100. A format name that
    // is not matched here falls through to XML.
    if (format == "binary2") XeBinStreamSave(vars, list, out, 65001, 4000);
    else if (format == "binary1") XeBinStreamSave(vars, list, out, 65001, 3100);
    else if (format == "csv") XeCsvStreamSave(vars, list, out, 65001, u"utf-8", 0);
    else XeXmlStreamSave(vars, list, out, 65001, u"utf-8", 0);
    return Bytes(out);
}

// The parameter decides how the request runs: 1 sets Sync to true and is named Inline, 0 sets it
// to false and is named Worker. The tests of this fixture run once in each way.
class CutAnswers : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // A proxy taken from the environment would stand between the adapter and the loopback
        // server.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"}) unsetenv(v);
        ASSERT_TRUE(xeport::ComponentFolderAdd(XeBinDir().c_str()));
        global = std::make_unique<commtest::CommPlatformGlobal>(handOver);
        form = std::make_unique<CutForm>(*global);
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
        // Run asks for the same address again and again with different answers, so the group must
        // not keep an earlier one.
        data->m_nCacheLevel = XE_CACHELEVEL_NONE;
        data->SetURL(Xe_WString(server.Url("/svc/").c_str(), -1, 65001));
        dataGroups.Add(data);
        cache->SetDataGroupList(&dataGroups);
        // The adapter is looked up under its scheme once MakeDefaultAdaptor has made it, because
        // the Sync property belongs to the adapter and not to the manager.
        Xe_ProtocolAdpWrap* wrap = protocols->GetSafeItem(protocols->FindComponent(u"http"));
        ASSERT_TRUE(wrap && wrap->GetComponent());
        ASSERT_EQ(0, wrap->GetComponent()->SetProperty(
                         u"Sync", nullptr, Xe_Variant(Xe_WString(GetParam() ? u"true" : u"false"))));
    }
    void TearDown() override {
        // The order is the reverse of SetUp. The form was built on the global object and goes
        // first. The module is unloaded after both, as code must not be unloaded while objects
        // made by it are alive.
        form.reset();
        global.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
    }
    // Runs the transaction against the answer; the callback's log.
    std::string Run(const HttpAnswer& a) {
        // Three old rows are put in before the request, so a failed transaction has something to
        // keep and a stray new row shows in the count.
        const Xe_Dataset old = Rows(u"ds", 3, u"old");
        form->Ds()->Assign(&old);
        form->ClearLog();
        // The answer is captured by value because the handler stays installed after Run has
        // returned and its argument is gone.
        server.SetHandler([a](const HttpRequestSeen&) { return a; });
        // Inline, the request's own outcome comes back; the callback has it either way.
        cache->GetDataset(form.get(), u"svc", u"data::query", u"", nullptr, nullptr, u"ds=output", u"",
                          u"cb", nullptr, -1, nullptr, 0, nullptr, -1);
        EXPECT_TRUE(commtest::Pump([&] { return cache->m_jobs.Count() == 0; }, 10000));
        return form->Log();
    }
    // The dataset still holds the three rows it had.
    void ExpectOldRows() {
        Xe_Dataset* ds = form->Ds();
        // The count catches rows left behind from a partly applied answer, and the names catch
        // rows that were replaced. ASSERT leaves this helper before the loop could read past the
        // last row.
        ASSERT_EQ(3, ds->GetRowCountNF());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ("old" + std::to_string(i), Utf8(ds->GetColumnNFNN(i, u"name").ToString()));
    }

    TestHttpServer server;
    commtest::HandOver handOver;
    std::unique_ptr<commtest::CommPlatformGlobal> global;
    std::unique_ptr<CutForm> form;
    Xe_ProtocolAdpWrapMng* protocols = nullptr;
    Xe_CacheMng* cache = nullptr;
    Xe_AppGroupList dataGroups;
};

INSTANTIATE_TEST_SUITE_P(InlineAndWorker, CutAnswers, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& p) {
                             return p.param ? "Inline" : "Worker";
                         });

const char* const kFormats[] = {"binary2", "binary1", "xml", "csv"};

TEST_P(CutAnswers, AWholeAnswerReplacesTheRows) {
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        HttpAnswer a;
        a.body = Answer(format, 1000);
        EXPECT_EQ("0;", Run(a));
        ASSERT_EQ(1000, form->Ds()->GetRowCountNF());
        EXPECT_EQ("new999", Utf8(form->Ds()->GetColumnNFNN(999, u"name").ToString()));
    }
}

TEST_P(CutAnswers, AStreamCutShortInAWholeHttpAnswerFailsAndAppliesNothing) {
    // CSV is left out since a cut CSV stream is accepted up to its last whole line, which has its
    // own test below.
    for (const char* format : {"binary2", "binary1", "xml"}) {
        const std::string whole = Answer(format, 1000);
        for (int percent : {50, 99}) {
            for (HttpAnswer::Framing framing : {HttpAnswer::LENGTH, HttpAnswer::CLOSE, HttpAnswer::CHUNKED}) {
                SCOPED_TRACE(std::string(format) + " " + std::to_string(percent) + "% " +
                             (framing == HttpAnswer::LENGTH ? "length" : framing == HttpAnswer::CLOSE ? "close" : "pieces"));
                HttpAnswer a;
                // The multiplication comes first: 99 percent of 10,000 bytes is 990,000 / 100 =
                // 9,900. Dividing 99 by 100 first would give 0 in whole numbers.
                a.body = whole.substr(0, whole.size() * (size_t)percent / 100);
                a.framing = framing;
                // With this framing nothing but the closing of the connection marks the end of the
                // body, so the server has to close.
                a.closeAfter = framing == HttpAnswer::CLOSE;
                // In pieces the answer usually reaches the form in parts, whose rows it
                // shows as they come: they go again when the answer turns out cut.
                if (framing == HttpAnswer::CHUNKED) {
                    a.piece = 4096;
                    a.pauseMs = 3;
                }
                const std::string log = Run(a);
                // One semicolon means exactly one callback, even when parts had been shown before
                // the failure. The assertion also makes sure that log[0] below is the first
                // character of a code, whose minus sign marks a failure.
                ASSERT_EQ(1, (int)std::count(log.begin(), log.end(), ';')) << log;
                EXPECT_NE("0;", log);
                EXPECT_EQ('-', log[0]) << log;
                ExpectOldRows();
            }
        }
    }
}

TEST_P(CutAnswers, DeclaredCountsPastWhatArrivesFailWithoutAllocatingForThem) {
    const std::string rows = Answer("binary2", 1000);
    const std::string none = Answer("binary2", 0);
    // 65,535 blocks declared, one sent.
    std::string blocks = rows;
    // Both bytes are 0xff, so the count reads as 65,535 in either byte order.
    blocks[0] = blocks[1] = '\xff';
    // A record of 2 GB in place of the end mark of an empty dataset.
    std::string record = none.substr(0, none.size() - 4) + std::string("\xff\xff\xff\xf0", 4) + "abcd";
    for (const std::string& body : {blocks, record}) {
        HttpAnswer a;
        a.body = body;
        const std::string log = Run(a);
        // On an empty log log[0] is the terminating zero, so a missing callback fails here too.
        EXPECT_EQ('-', log[0]) << log;
        ExpectOldRows();
    }
}

TEST_P(CutAnswers, ACsvAnswerLosesItsUnfinishedLastRow) {
    const std::string whole = Answer("csv", 1000);
    // Cut inside the 600th row's line: the rows before it are taken.
    const size_t row = whole.find("\"new600\"");
    ASSERT_NE(std::string::npos, row);
    for (HttpAnswer::Framing framing : {HttpAnswer::LENGTH, HttpAnswer::CLOSE}) {
        HttpAnswer a;
        // The cut keeps the quote and "ne" of "new600". Ids 0 to 599 are complete lines, which
        // makes 600 rows, and the line of id 600 ends inside its quoted name.
        a.body = whole.substr(0, row + 3);
        a.framing = framing;
        a.closeAfter = framing == HttpAnswer::CLOSE;
        // Unlike the binary and XML streams, the cut CSV stream reports success, and the
        // unfinished line is dropped without a word to the callback.
        EXPECT_EQ("0;", Run(a));
        Xe_Dataset* ds = form->Ds();
        ASSERT_EQ(600, ds->GetRowCountNF());
        EXPECT_EQ("new599", Utf8(ds->GetColumnNFNN(599, u"name").ToString()));
    }
}

TEST_P(CutAnswers, AnHttpAnswerShorterThanItsLengthFailsAndAppliesNothing) {
    // CSV is included this time. The failure is found by the HTTP length and not by the stream, so
    // the whole lines that did arrive must not be applied either.
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const std::string whole = Answer(format, 1000);
        HttpAnswer a;
        a.body = whole.substr(0, whole.size() / 2);
        a.declaredLength = (long long)whole.size();
        // Closing ends the wait for the missing half. With the connection left open the client
        // would have to sit out its time-out.
        a.closeAfter = true;
        const std::string log = Run(a);
        ASSERT_EQ(1, (int)std::count(log.begin(), log.end(), ';')) << log;
        EXPECT_EQ('-', log[0]) << log;
        ExpectOldRows();
    }
}

} // namespace
