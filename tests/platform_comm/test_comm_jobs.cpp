// Communication jobs through the cache manager: the order of busy messages and
// deliveries for whole and partial answers inline and on workers, the answer variables
// kept or removed, stopping, closed containers, cancelled group entries and requests
// without an adapter.
#include <chrono>

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_GroupTransaction.h"
#include "comm_fixture.h"
#include "xe_fake_debugger.h"

using commtest::CommFixture;
using Lines = std::vector<std::string>;
using commtest::Pump;

namespace {

long long Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

class CommJobs : public CommFixture, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        SetAdapter(u"Sync", Xe_Variant(Inline()));
    }
    int Inline() const { return GetParam(); }
    // The expected log; a job on a worker ends with its deletion message.
    Lines Expect(Lines lines) const {
        if (!Inline()) lines.push_back("delete");
        return lines;
    }
};

INSTANTIATE_TEST_SUITE_P(InlineAndWorker, CommJobs, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& p) {
                             return p.param ? "Inline" : "Worker";
                         });

TEST_P(CommJobs, PartialAnswersDeliverEachPartAndEndTheBusyIndicationOnce) {
    struct {
        const char16_t* script;
        Lines log;
        int requests;
    } cases[] = {
        {u"kinds=0", {"busy+", "busy-", "DSList:0"}, 1},
        {u"kinds=9,10,10,11",
         {"busy+", "DSList:9", "NextData:10", "NextData:10", "busy-", "NextData:11"},
         4},
        // Binary: one end, after the last part.
        {u"kinds=3,4,5", {"busy+", "DSList:3", "NextData:4", "busy-", "NextData:5"}, 3},
        // CSV ends it after the first part.
        {u"kinds=6,7,8", {"busy+", "busy-", "DSList:6", "NextData:7", "NextData:8"}, 3},
        // A failing adapter that leaves a further kind ends its answer with the last kind.
        {u"kinds=3,4;fail=2", {"busy+", "DSList:3", "NextData:4", "busy-", "NextData:5"}, 3},
        {u"kinds=6,7;fail=2", {"busy+", "busy-", "DSList:6", "NextData:7", "NextData:8"}, 3},
        {u"kinds=9;fail=1", {"busy+", "DSList:9", "busy-", "NextData:11"}, 2},
        // A first CSV part with a negative ErrorCode comes alone.
        {u"kinds=6,7,8;vars=ErrorCode=-5 ErrorMsg=bad", {"busy+", "busy-", "DSList:6"}, 1},
    };
    for (auto& c : cases) {
        handOver.log.clear();
        Script(c.script);
        const int before = Requests();
        // Inline, the request answers the job's result.
        const bool fails = std::u16string(c.script).find(u"fail=") != std::u16string::npos;
        EXPECT_EQ(Inline() && fails ? (int)0x83b01200 : 0, (int)Transaction())
            << commtest::Utf8(c.script);
        ASSERT_TRUE(Drain()) << commtest::Utf8(c.script);
        EXPECT_EQ(Expect(c.log), Log()) << commtest::Utf8(c.script);
        EXPECT_EQ(c.requests, Requests() - before) << commtest::Utf8(c.script);
        EXPECT_EQ(0, handOver.busy);
        // The starter of an inline job frees it and the receiver forgets it.
        if (Inline()) EXPECT_EQ(nullptr, receiver->m_pJob);
    }
}

TEST_P(CommJobs, ErrorCodeAndMessageStayInlineOnSuccessAndAlwaysOnFailure) {
    auto has = [&](const char16_t* id) {
        for (auto& v : receiver->answerVarIds)
            if (v == id) return true;
        return false;
    };
    Script(u"kinds=0;vars=ErrorCode=7 ErrorMsg=fine X=1");
    Transaction();
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(has(u"X"));
    EXPECT_EQ(Inline() == 1, has(u"ErrorCode"));
    EXPECT_EQ(Inline() == 1, has(u"ErrorMsg"));
    EXPECT_EQ(7, receiver->errorCode);

    Script(u"kinds=0;fail=0");
    Transaction();
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(has(u"ErrorCode"));
    EXPECT_TRUE(has(u"ErrorMsg"));
    EXPECT_LT(receiver->errorCode, 0);
}

// A failed request is an adapter failure first: its code is the job's code and the
// transaction's error code, so callbacks and hosts see the one code every adapter shares;
// the adapter's own code, when it gave one, follows as the second message of the result
// to say why. A plain failure (-1) leaves the adapter failure alone.
TEST_P(CommJobs, AFailedRequestIsAnAdapterFailureFollowedByTheAdaptersOwnCode) {
    const int adapter = (int)0x83b01200;
    struct {
        const char16_t* script;
        std::vector<int> messages;
    } cases[] = {
        {u"kinds=0;fail=0;code=83b0303b", {adapter, (int)0x83b0303b}},
        {u"kinds=0;fail=0;code=83b04012", {adapter, (int)0x83b04012}},
        {u"kinds=0;fail=0", {adapter}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(commtest::Utf8(c.script));
        for (const bool document : {false, true}) {
            Script(c.script);
            int last = 0, first = 0;
            std::vector<int> codes;
            receiver->onDelivery = [&](Xe_CommParam* job) {
                last = job->m_result.GetLastCode();
                first = job->m_result.GetFirstError();
                codes.clear();
                for (int i = 0; i < job->m_result.Count(); ++i)
                    codes.push_back(job->m_result.GetMessageW(i)->GetCode());
            };
            if (document)
                cache->GetScript(receiver.get(), u"doc.xml", nullptr, 0, 1, nullptr);
            else
                Transaction();
            ASSERT_TRUE(Drain());
            EXPECT_EQ(adapter, last) << document;
            EXPECT_EQ(adapter, first) << document;
            EXPECT_EQ(c.messages, codes) << document;
            if (!document) {
                EXPECT_EQ(adapter, receiver->errorCode);
            }
        }
    }
}

// An attached script debugger hears when each request starts and when its job is done,
// failed requests too.
TEST_P(CommJobs, AnAttachedDebuggerHearsEachJobLoadingAndLoaded) {
    xetest::TraceDebugger debugger(Inline() ? "jobs-inline" : "jobs-worker");
    ASSERT_TRUE(debugger.Attached());
    for (const char16_t* script : {u"kinds=0", u"kinds=0;fail=0", u"kinds=3,4,5"}) {
        Script(script);
        Transaction();
        ASSERT_TRUE(Drain()) << commtest::Utf8(script);
    }
    EXPECT_EQ((Lines{"Loading ", "Loaded ", "Loading ", "Loaded ", "Loading ", "Loaded "}),
              debugger.Detach());
}

TEST_P(CommJobs, AnInlineJobAnswersItsResultAndAWorkerJobAnswersZero) {
    Script(u"kinds=0;fail=0");
    const Xe_Result r = Transaction();
    EXPECT_EQ(Inline() ? (int)0x83b01200 : 0, (int)r);
    ASSERT_TRUE(Drain());
}

TEST_P(CommJobs, AReceiverStoppingItsJobDuringDeliveryStillLetsItBeFreed) {
    Script(u"kinds=6,7,8");
    receiver->onDelivery = [](Xe_CommParam* job) { job->Stop(); };
    Transaction();
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Expect({"busy+", "busy-", "DSList:6"}), Log());
}

TEST_P(CommJobs, ATextPartFollowsWhatTheReceiverLeftUnread) {
    // The receiver reads whole lines only: "ab\nc" leaves "c" for the next part.
    Script(u"kinds=9,10,11;answer=ab\ncd");
    std::vector<std::string> seen;
    receiver->onDelivery = [&](Xe_CommParam* job) {
        std::string text((const char*)job->m_answer, job->m_answer.GetLength());
        seen.push_back(text);
        const size_t line = text.rfind('\n');
        const std::string rest = line == std::string::npos ? text : text.substr(line + 1);
        job->m_answer.Set(reinterpret_cast<const BYTE*>(rest.data()), (LONG)rest.size());
    };
    Transaction();
    ASSERT_TRUE(Drain());
    EXPECT_EQ((Lines{"ab\ncd", "cdab\ncd", "cdab\ncd"}), seen);
    // Binary parts replace the answer.
    seen.clear();
    Script(u"kinds=3,5;answer=xy");
    Transaction();
    ASSERT_TRUE(Drain());
    EXPECT_EQ((Lines{"xy", "xy"}), seen);
}

class CommJobsWorker : public CommFixture {};

// A job made by hand as the manager makes it, for the cases that start it themselves.
Xe_CommParam* HandMadeJob(CommFixture& f, Xe_CacheMng* cache, commtest::RecordingReceiver* receiver,
                          Xe_Container* window) {
    Xe_CommParam* job = cache->m_jobs.GetEmptyComm();
    job->m_pCacheMng = cache;
    job->m_pReceiver = receiver;
    job->m_pWindowContainer = window;
    job->m_nJobType = XE_JOB_TRANSACTION;
    job->m_strScheme = u"tst";
    job->m_strAddress = u"host/x";
    job->m_pProtocolObject = cache->CreateProtocolObject(u"tst");
    (void)f;
    return job;
}

TEST_F(CommJobsWorker, AJobStoppedBeforeItsWorkerRunsRequestsNothingAndStaysUntilClear) {
    Xe_CommParam* job = HandMadeJob(*this, cache, receiver.get(), form.get());
    job->Stop();
    job->StartThread();
    ASSERT_TRUE(WaitWorker());
    Pump([] { return false; }, 50);
    EXPECT_EQ(0, Requests());
    EXPECT_EQ(Lines{}, Log());
    EXPECT_EQ(1, cache->m_jobs.Count());
    cache->Clear();
    EXPECT_EQ(0, cache->m_jobs.Count());
}

TEST_F(CommJobsWorker, AClosedContainerGetsNothing) {
    Xe_CommParam* job = HandMadeJob(*this, cache, receiver.get(), form.get());
    form.reset();
    job->StartThread();
    ASSERT_TRUE(WaitWorker());
    Pump([] { return false; }, 50);
    EXPECT_EQ(0, Requests());
    EXPECT_EQ(Lines{}, Log());
    EXPECT_EQ(1, cache->m_jobs.Count());
}

TEST_F(CommJobsWorker, AContainerClosedDuringTheRequestGetsNoDelivery) {
    Script(u"kinds=9,10,11;delay=100");
    Transaction();
    ASSERT_TRUE(Pump([&] { return Requests() == 1; }));
    form.reset();
    ASSERT_TRUE(WaitWorker());
    Pump([] { return false; }, 50);
    // The form is not asked again; the hidden window ends the busy state it counted.
    EXPECT_EQ((Lines{"busy+", "busy-gone"}), Log());
    EXPECT_EQ(0, handOver.busy);
    EXPECT_EQ(1, cache->m_jobs.Count());
}

// A job stopped during its request ends without being done; one whose form closed
// during its request, while its receiver went on, is done without delivery.
TEST_F(CommJobsWorker, AnAttachedDebuggerHearsThatAJobOfAClosedFormIsDone) {
    xetest::TraceDebugger debugger("jobs-closed");
    ASSERT_TRUE(debugger.Attached());
    Script(u"kinds=0;delay=10000");
    Transaction();
    ASSERT_TRUE(Pump([&] { return Requests() == 1; }));
    cache->Stop(nullptr, 0);
    ASSERT_TRUE(WaitWorker(1000));

    Script(u"kinds=0;delay=100");
    commtest::RecordingReceiver elsewhere(handOver, nullptr);
    Xe_CommParam* job = HandMadeJob(*this, cache, &elsewhere, form.get());
    job->StartThread();
    ASSERT_TRUE(Pump([&] { return Requests() == 2; }));
    form.reset();
    ASSERT_TRUE(Pump([&] { return job->m_thread.IsFinished(); }));
    EXPECT_EQ(0, elsewhere.deliveries);
    EXPECT_EQ((Lines{"Loading ", "Loading ", "Loaded "}), debugger.Detach());
}

TEST_F(CommJobsWorker, StopDuringALongRequestEndsItWithinASecond) {
    Script(u"kinds=0;delay=10000");
    Transaction();
    ASSERT_TRUE(Pump([&] { return Requests() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    cache->Stop(nullptr, 0);
    ASSERT_TRUE(WaitWorker(1000));
    EXPECT_LT(Since(start), 1000);
    Pump([] { return false; }, 50);
    // Stopped: the busy indication ends, nothing is delivered, the job stays until Clear.
    EXPECT_EQ((Lines{"busy+", "busy-"}), Log());
    EXPECT_EQ(1, cache->m_jobs.Count());
}

TEST_F(CommJobsWorker, ClearDuringALongRequestReturnsWithinASecondAndFreesTheJob) {
    Script(u"kinds=0;delay=10000");
    Transaction();
    ASSERT_TRUE(Pump([&] { return Requests() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    cache->Clear();
    EXPECT_LT(Since(start), 1000);
    EXPECT_EQ(0, cache->m_jobs.Count());
}

// A request that takes longer to return than the bounded join still uses its job, the
// manager and the adapter: Clear returns only once that worker is out, so nothing it
// touches is freed under it.
TEST_F(CommJobsWorker, ClearWaitsForAWorkerThatOutlivesItsJoin) {
    Script(u"kinds=0;delay=10000;deaf=900");
    Transaction();
    ASSERT_TRUE(Pump([&] { return Requests() == 1; }));
    cache->Clear();
    Xe_Variant answered;
    Adapter()->GetProperty(u"Answered", nullptr, answered);
    EXPECT_EQ(1, (int)answered.ToInteger());
    EXPECT_EQ(0, cache->m_jobs.Count());
    EXPECT_EQ(0, cache->m_nRunningWorkers);
}

TEST_F(CommJobsWorker, AHandOverGivenUpIsAStopAndTheJobStaysUntilClear) {
    Script(u"kinds=0");
    handOver.Refuse(true);
    Transaction();
    ASSERT_TRUE(WaitWorker());
    handOver.Refuse(false);
    Pump([] { return false; }, 50);
    EXPECT_EQ(Lines{}, Log());
    ASSERT_EQ(1, cache->m_jobs.Count());
    EXPECT_EQ(1, cache->m_jobs.GetItem(0)->m_bStop);
}

TEST_F(CommJobsWorker, ACancelledGroupEntryStartsNoJobAndARunningOneIsRecorded) {
    Xe_GroupTransactionObject group(form.get(), XE_TR_REALTIME, 4, 4);
    group.m_entries.SetStat(1, XE_TR_CANCELLED);
    // Slot 2 holds an entry as a transaction makes it: a stop only finishes its own job's.
    group.m_entries.SetItem(2, form.get(), u"q", u"data::q", u"", u"", u"", u"cb", 0, 0);
    Script(u"kinds=0;delay=100");
    const Xe_Result r = cache->GetDataset(receiver.get(), u"svc", u"data::q", u"", nullptr, nullptr,
                                          u"", u"", u"cb", nullptr, -1, &group, 16, &group, 1);
    EXPECT_EQ(0, (int)r);
    EXPECT_EQ(0, cache->m_jobs.Count());
    EXPECT_EQ(nullptr, receiver->m_pJob);
    EXPECT_EQ(0, Requests());

    cache->GetDataset(receiver.get(), u"svc", u"data::q", u"", nullptr, nullptr, u"", u"", u"cb",
                      nullptr, -1, &group, 16, &group, 2);
    EXPECT_EQ(XE_TR_RUNNING, group.m_entries.GetStat(2));
    EXPECT_EQ(cache->m_jobs.GetItem(0), group.m_entries.m_pEntries[2].pJob);
    cache->Stop(nullptr, 0);
    EXPECT_EQ(XE_TR_FINISHED, group.m_entries.GetStat(2));
    ASSERT_TRUE(WaitWorker());
    cache->Clear();
}

TEST_F(CommJobsWorker, ASchemeWithoutAdapterFreesTheJobAtOnce) {
    struct {
        const char16_t* url;
        const char16_t* shown;
    } cases[] = {{u"none://h/x", u"none"}, {u"plain/path", u"(null)"}};
    for (auto& c : cases) {
        const Xe_Result r = Transaction(c.url);
        EXPECT_EQ((int)0x83b0303d, (int)r) << commtest::Utf8(c.url);
        ASSERT_NE(nullptr, r.GetMessageW(0));
        EXPECT_EQ(0, cache->m_jobs.Count());
        EXPECT_EQ(nullptr, receiver->m_pJob);
    }
}

TEST_F(CommJobsWorker, RequestsCheckReceiverManagerGroupsAndTarget) {
    EXPECT_EQ((int)0x83b03044,
              (int)cache->GetDataset(nullptr, u"s", u"data::q", u"", nullptr, nullptr, u"", u"",
                                     u"cb", nullptr, -1, nullptr, 0, nullptr, -1));
    EXPECT_EQ((int)0x83b03023,
              (int)cache->GetDataset(receiver.get(), u"", u"", u"", nullptr, nullptr, u"", u"",
                                     u"cb", nullptr, -1, nullptr, 0, nullptr, -1));
    cache->SetDataGroupList(nullptr);
    EXPECT_EQ((int)0x83b03024, (int)Transaction());
    cache->m_pProtocols = nullptr;
    EXPECT_EQ((int)0x83b03035, (int)Transaction());
    EXPECT_EQ(0, cache->m_jobs.Count());
}

TEST_F(CommJobsWorker, AFullUrlIsUsedAsItIs) {
    SetAdapter(u"Sync", Xe_Variant(1));
    Script(u"kinds=0");
    Xe_CommParam* seen = nullptr;
    Xe_WString address;
    receiver->onDelivery = [&](Xe_CommParam* job) {
        seen = job;
        address = job->m_strAddress;
    };
    Transaction(u"data::tst://other/full");
    ASSERT_NE(nullptr, seen);
    EXPECT_EQ(Xe_WString(u"other/full"), address);
    Transaction(u"data::rel");
    EXPECT_EQ(Xe_WString(u"host/svc/rel"), address);
}

TEST_F(CommJobsWorker, DocumentsGoToSetStream) {
    Script(u"kinds=0;answer=<doc/>");
    Xe_CommParam* job = nullptr;
    EXPECT_EQ(0, (int)cache->GetScript(receiver.get(), u"forms/main.xml", nullptr, 0, 0, &job));
    EXPECT_NE(nullptr, job);
    ASSERT_TRUE(Drain());
    EXPECT_EQ((Lines{"busy+", "busy-", "Stream:0", "delete"}), Log());
    EXPECT_EQ(Xe_WString(u"<doc/>"), receiver->answer);
}

TEST(RequestRecord, DefaultsAndTheReservedBlock) {
    XE_PROTOCOLPARAM record;
    EXPECT_EQ(nullptr, record.pThread);
    EXPECT_EQ(XeGetLocaleCP(), record.nCodePage);
    EXPECT_EQ((UINT)XeGetLCID(), record.nLocale);
    EXPECT_EQ(4000, record.nStreamVersion);
    EXPECT_EQ(-1, record.nCreatorThread);
    EXPECT_EQ(60, record.nKeepAliveTime);
    EXPECT_EQ(5, record.nSocketCount);
    EXPECT_EQ(0, record.bKeepAlive);
    EXPECT_EQ(0, record.nPartKind);
    EXPECT_EQ(XE_JOB_DOCUMENT, record.nJobType);
    EXPECT_TRUE(record.strScheme.IsEmpty() && record.buffer.GetLength() == 0);
    // A block of the base library's allocator placed here is freed with the record.
    record.pReserved = _xe_malloc(32);
    // Pointer fields hold whole pointers.
    static_assert(sizeof(record.pStreamInfo) == sizeof(void*));
    static_assert(sizeof(record.nCodePage) == 4 && sizeof(record.nPartKind) == 4);
}

TEST(JobPool, MakeFindDeleteAndClear) {
    Xe_CommThreadList pool;
    Xe_CommParam* a = pool.GetEmptyComm();
    Xe_CommParam* b = pool.GetEmptyComm();
    EXPECT_NE(a, b);
    EXPECT_EQ(GetCurrentThreadId(), a->m_nCreatorThread);
    EXPECT_EQ(2, pool.Count());
    Xe_CommParam outside;
    EXPECT_EQ(-1, pool.DeleteComm(&outside));
    EXPECT_EQ(-1, pool.DeleteComm(nullptr));
    EXPECT_EQ(-1, pool.DeleteThread(5));
    EXPECT_EQ(-1, pool.Delete(5, 1));
    EXPECT_EQ(0, pool.DeleteComm(a));
    EXPECT_EQ(b, pool.GetItem(0));
    EXPECT_EQ(0, pool.DeleteThread(0));
    EXPECT_EQ(0, pool.Count());
    pool.GetEmptyComm()->m_answer.AppendStr("kept until cleared");
    pool.Clear();
    EXPECT_EQ(0, pool.Count());
}

TEST_F(CommJobsWorker, PackagesAndDataObjectRequests) {
    SetAdapter(u"Sync", Xe_Variant(1));
    Script(u"kinds=0;answer=<x/>");
    Xe_WString id, address, sent;
    int type = -1;
    receiver->onDelivery = [&](Xe_CommParam* job) {
        id = job->m_strRequestId;
        address = job->m_strAddress;
        type = job->m_nJobType;
    };
    Xe_AppGroup group;
    group.m_strPrefix = u"pfx";
    group.SetURL(u"tst://host/pkg/");
    EXPECT_EQ(0, (int)cache->GetAppGroup(receiver.get(), nullptr, &group, u"img/../list.xml"));
    EXPECT_EQ(Xe_WString(u"pfx::img/../list.xml"), id);
    EXPECT_EQ(Xe_WString(u"host/pkg/list.xml"), address);
    EXPECT_EQ(XE_JOB_DOCUMENT, type);
    EXPECT_EQ((int)0x83b03024, (int)cache->GetAppGroup(receiver.get(), nullptr, nullptr, u"x"));

    EXPECT_EQ(0, (int)cache->GetDatasetObject(receiver.get(), u"obj", u"data::q", u"", u"<send/>",
                                              nullptr, u"", u"", u"cb", nullptr));
    EXPECT_EQ(XE_JOB_DATAOBJECT, type);
    EXPECT_EQ(Xe_WString(u"<x/>"), receiver->answer);
    EXPECT_EQ((Lines{"busy+", "busy-", "Stream:0", "busy+", "busy-", "DSList:0"}), Log());
    EXPECT_EQ(0, cache->m_jobs.Count());
}

} // namespace

namespace {

// A form that notes the thread each busy signal reaches it on.
class ThreadForm : public commtest::CommForm {
public:
    using CommForm::CommForm;
    void ShowProcDlg(Xe_CommParam* job, int begin) override {
        threads.push_back(GetCurrentThreadId());
        CommForm::ShowProcDlg(job, begin);
    }
    std::vector<DWORD> threads;
};

class CommJobsForm : public CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        receiver.reset();
        form = std::make_unique<ThreadForm>(*global);
        receiver = std::make_unique<commtest::RecordingReceiver>(handOver, form.get());
    }
    ThreadForm& Form() { return static_cast<ThreadForm&>(*form); }
    HWND Hidden() { return handOver.WindowOf(GetCurrentThreadId()); }
    // Runs the thread's messages one at a time until done answers true.
    bool DispatchUntil(const std::function<bool()>& done, int ms = 5000) {
        const long long start = commtest::NowMs();
        while (!done()) {
            MSG msg;
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            else
                std::this_thread::yield();
            if ((int)(commtest::NowMs() - start) > ms) return false;
        }
        return true;
    }
    // Waits, without running messages, until a delivery is queued for the window.
    bool DeliveryQueued(int ms = 5000) {
        const long long start = commtest::NowMs();
        MSG msg;
        while (!PeekMessageW(&msg, Hidden(), commtest::kDeliver, commtest::kDeliver, PM_NOREMOVE)) {
            if ((int)(commtest::NowMs() - start) > ms) return false;
            std::this_thread::yield();
        }
        return true;
    }
};

} // namespace

// The form is only ever called on its own thread, where it can be checked: a worker
// hands its busy signals over rather than calling the form itself.
TEST_F(CommJobsForm, AWorkersBusySignalsReachTheFormOnItsOwnThread) {
    for (const char16_t* script : {u"kinds=0", u"kinds=9,10,11", u"kinds=3,5"}) {
        SCOPED_TRACE(commtest::Utf8(script));
        Form().threads.clear();
        Script(script);
        Transaction();
        ASSERT_TRUE(Drain());
        EXPECT_EQ((std::vector<DWORD>{GetCurrentThreadId(), GetCurrentThreadId()}), Form().threads);
    }
}

// The form closes while the end of its job's busy signal is on its way: the signal
// finds the form gone on the user-interface thread, nothing is delivered, and the job
// stays in the pool until it is cleared.
TEST_F(CommJobsForm, AFormClosedWhileItsEndSignalIsQueuedIsNotCalled) {
    Script(u"kinds=0");
    Transaction();
    ASSERT_TRUE(DispatchUntil([&] { return Log() == Lines{"busy+"}; }));
    ASSERT_TRUE(DeliveryQueued());
    form.reset();
    ASSERT_TRUE(WaitWorker());
    Pump([] { return false; }, 50);
    // The hidden window ends the busy state it counted; the form gone is not called.
    EXPECT_EQ((Lines{"busy+", "busy-gone"}), Log());
    EXPECT_EQ(0, handOver.busy);
    EXPECT_EQ(0, receiver->deliveries);
    EXPECT_EQ(1, cache->m_jobs.Count());
}
