/*
 * Drives workers through Xe_WorkWrapper: creating one from a test module, setting up, running and
 * ending a job, release, and the variables, datasets and environment a job works with. The wrapper
 * holds the worker together with its module and passes calls on to it; without a worker it answers
 * with an error code, -1, null or 0. ParentWorker acts as an outer worker that shares its
 * environment and variables with one created below it. The usual order is CreateWorker, InitJob2,
 * Run, EndJob, FreeWorker. XeJournal() counts what the modules do, so expected numbers build on
 * earlier calls in the same test.
 */
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeFrameLib/Xe_Worker.h"
#include "frame_test_util.h"

namespace {

class WorkerTest : public FrameTest {
protected:
    std::u16string bin = U16(BinDir());
};

// A worker of the test program itself: a parent with an environment and one
// variable.
class ParentWorker : public Xe_Worker {
public:
    // env is a member and is constructed after the base class, so the base constructor may store
    // this address but must not use the object yet.
    ParentWorker() : Xe_Worker(&env, nullptr) {}
    int Run(const WCHAR*, const WCHAR*) override { return 0; }
    void Stop(int) override {}
    // Knows a single id, compared exactly, and returns a pointer to its own member: the caller
    // must not free it, and it is valid as long as the parent lives.
    const Xe_Variant* GetVar(const WCHAR* id) override {
        return Xe_WString(id).Compare(u"inherited") == 0 ? &value : nullptr;
    }
    Xe_EnvProvider env;
    Xe_Variant value{u"v"};

protected:
    int InitWorker() override { return 0; }
    int FreeWorker() override { return 0; }
};

TEST_F(WorkerTest, AWrapperWithoutAWorker) {
    Xe_WorkWrapper w;
    EXPECT_EQ(0, w.IsInited());
    EXPECT_EQ(XE_FRAME_ERR_NO_WORKER, w.Run(u"a", u"b"));
    EXPECT_EQ(XE_FRAME_ERR_NO_WORKER, w.Run(Xe_WString(u"a"), Xe_WString(u"b")));
    EXPECT_EQ(XE_FRAME_ERR_NO_WORKER, w.InitJob(u"", u"job"));
    EXPECT_EQ(XE_FRAME_ERR_NO_WORKER, w.InitJob2(Xe_WString(), Xe_WString(u"j"), Xe_WString(), 1));
    EXPECT_EQ(XE_FRAME_ERR_NO_WORKER, w.EndJob());
    // SetVarStr and SetEnvStr answer 0 or more on success, so a missing worker shows as a negative
    // number here and not as XE_FRAME_ERR_NO_WORKER.
    EXPECT_EQ(-1, w.SetVar(u"x", Xe_Variant(u"1")));
    EXPECT_EQ(-1, w.SetEnvStr(u"x", u"1"));
    EXPECT_EQ(-1, w.DeleteDataset(u"d"));
    EXPECT_EQ(nullptr, w.GetVar(u"x"));
    EXPECT_EQ(nullptr, w.GetEnv(u"x"));
    EXPECT_EQ(nullptr, w.GetDataset(u"d"));
    EXPECT_EQ(nullptr, w.AddNewDataset(u"d", nullptr));
    Xe_Buffer buffer;
    int length = 0;
    EXPECT_EQ(0, w.LoadDataset(buffer, 0));
    // The 4 passed in does not come back: without a worker the answer is 0.
    EXPECT_EQ(0, w.SaveDataset(u"d", buffer, length, 4));
    EXPECT_EQ(0, w.InitChain(nullptr));
    w.Stop(1);
    // Freeing an empty wrapper is no error, so cleanup code need not ask IsInited() first.
    EXPECT_EQ(0, w.FreeWorker());
}

TEST_F(WorkerTest, CreatingRunningAndFreeing) {
    Xe_WorkWrapper w;
    // XeTestAdaptU goes with 10000, so a request for 1000 yields no worker. The module name is
    // given with its ending U.
    EXPECT_EQ(XE_FRAME_ERR_CREATE_OBJECT, w.CreateWorker(7, bin.c_str(), u"XeTestAdaptU",
                                                         u"TESTWORKER", 1000, nullptr, nullptr));
    EXPECT_EQ(0, w.IsInited());
    EXPECT_EQ(XE_FRAME_ERR_CREATE_OBJECT,
              w.CreateWorker(7, bin.c_str(), u"XeTestPlug330U", u"NOKIND", 1000, nullptr, nullptr));
    // The module itself exists and only the kind is unknown; even so the wrapper keeps no module
    // after a failed creation.
    EXPECT_EQ(nullptr, w.GetModule().GetHandle());

    // Declared after w and therefore destroyed before it. The worker refers to parent, so
    // FreeWorker has to run before this test ends.
    ParentWorker parent;
    ASSERT_EQ(0, w.CreateWorker(7, bin.c_str(), u"XeTestPlug330U", u"TESTWORKER", 1000, &parent,
                                nullptr));
    Xe_Worker* worker = w.GetWorker();
    ASSERT_NE(nullptr, worker);
    EXPECT_EQ("TESTWORKER", U8(XeJournal().lastKind));
    EXPECT_EQ(1, XeJournal().workerInit);
    EXPECT_EQ(7, worker->GetObjectId());
    EXPECT_EQ(BinDir(), U8(worker->GetServicePath()));
    // Chained to the parent: its environment and its values.
    EXPECT_EQ(&parent.env, worker->GetEnvProvider());
    EXPECT_EQ(&parent, worker->GetParent());
    EXPECT_EQ(&parent.value, w.GetVar(u"inherited"));
    // GetVar goes on to the parent when the worker has no such variable, GetSafeVar does not. Null
    // here thus means that the value is not the worker's own.
    EXPECT_EQ(nullptr, w.GetSafeVar(u"inherited"));

    EXPECT_EQ(0, w.InitJob2(u"", u"job", u"arg", 3));
    EXPECT_EQ("job", U8(worker->GetJobName()));
    EXPECT_EQ("arg", U8(worker->GetJobArgument()));
    EXPECT_EQ(3, worker->GetJobOption());
    EXPECT_EQ(0, w.Run(u"x", u"y"));
    // The test worker answers 9 when its first argument is fail, and the wrapper hands that result
    // on unchanged. Both forms of Run reach the worker, hence two runs below.
    EXPECT_EQ(9, w.Run(Xe_WString(u"fail"), Xe_WString(u"y")));
    EXPECT_EQ(2, XeJournal().runs);
    w.Stop(0);
    EXPECT_EQ(1, XeJournal().stops);

    // A job's services: kept ones stay across EndJob.
    Xe_SvcWrapper* out = nullptr;
    ASSERT_EQ(0, worker->CreateFrameService(bin.c_str(), u"XeTestPlug", u"K", u"TESTSVC", 1000,
                                            u"kept", out, 1));
    ASSERT_EQ(0, worker->CreateFrameService(bin.c_str(), u"XeTestPlug", u"J", u"TESTSVC", 1000,
                                            u"job", out, 0));
    // GetResult() gives a reference, so this sets the worker's own result. EndJob must put it back
    // to 0, or the next job would start with the code of this one.
    worker->GetResult() = 5;
    EXPECT_EQ(0, w.EndJob());
    EXPECT_EQ(0, worker->GetResult().GetLastCode());
    EXPECT_NE(nullptr, worker->GetFrameService(u"TESTSVC", u"kept"));
    EXPECT_EQ(nullptr, worker->GetFrameService(u"TESTSVC", u"job"));

    // Freed by the module's entry, after its own release.
    XeJournal().free1 = 0;
    EXPECT_EQ(0, w.FreeWorker());
    EXPECT_EQ(0, w.IsInited());
    EXPECT_TRUE(w.GetName().IsEmpty());
    EXPECT_EQ(1, XeJournal().workerFree);
    // The counter was set to 0 after EndJob, because EndJob had already freed the service named
    // job through the same entry.
    EXPECT_EQ(2, XeJournal().free1); // the kept service, then the worker
    EXPECT_EQ(nullptr, w.GetModule().GetHandle());
}

TEST_F(WorkerTest, WithoutAFreeEntryTheDestructorFrees) {
    Xe_WorkWrapper w;
    ASSERT_EQ(
        0, w.CreateWorker(1, bin.c_str(), u"XeTestNoFreeU", u"TESTWORKER", 1000, nullptr, nullptr));
    EXPECT_EQ(0, w.FreeWorker());
    EXPECT_EQ(1, XeJournal().destroyed);
    EXPECT_EQ(0, XeJournal().free1);
    // Only the second create entry: asked with the name as id as well.
    ASSERT_EQ(0, w.CreateWorker(2, bin.c_str(), u"XeTestCreate2U", u"TESTWORKER", 1000, nullptr,
                                nullptr));
    EXPECT_EQ("TESTWORKER", U8(XeJournal().lastId));
    EXPECT_EQ(0, w.FreeWorker());
    EXPECT_EQ(1, XeJournal().free2);
    // A running total: the first worker went by its destructor, the second through free2.
    EXPECT_EQ(2, XeJournal().destroyed);
}

TEST_F(WorkerTest, TheSecondFormHandsOverTheSinks) {
    // Plain ints whose addresses are compared and nothing more. They are declared before w so that
    // they outlive the worker that keeps the pointers.
    int config = 0, debug = 0, error = 0, log = 0;
    Xe_WorkWrapper w;
    ASSERT_EQ(0, w.CreateWorker(3, bin.c_str(), u"XeTestPlug330U", u"TESTWORKER", 1000, nullptr,
                                &config, &debug, &error, &log));
    Xe_Worker* worker = w.GetWorker();
    // There is no parent to take an environment from, so one is made for this worker from the
    // configuration, and the worker owns it.
    EXPECT_EQ(1, worker->OwnsEnvProvider());
    EXPECT_EQ(&config, worker->GetConfig());
    EXPECT_EQ(&debug, worker->GetDebug());
    EXPECT_EQ(&error, worker->GetError());
    EXPECT_EQ(&log, worker->GetSvcLog());
    // Without a configuration no environment provider is made.
    ASSERT_EQ(0, w.CreateWorker(3, bin.c_str(), u"XeTestPlug330U", u"TESTWORKER", 1000, nullptr,
                                nullptr, &debug, &error, &log));
    // The second creation put another worker into w, so it is fetched again; the pointer in worker
    // belongs to the first.
    EXPECT_EQ(nullptr, w.GetWorker()->GetEnvProvider());
}

TEST_F(WorkerTest, CreateWorker2StoresTheSource) {
    Xe_WorkWrapper w;
    ASSERT_EQ(0, w.CreateWorker2(4, Xe_WString(bin.c_str()), Xe_WString(u"XeTestPlug330U"),
                                 Xe_WString(u"TESTWORKER"), Xe_WString(), 1000, Xe_WString(),
                                 nullptr));
    EXPECT_EQ(4, w.GetWorker()->GetObjectId());
    EXPECT_TRUE(w.GetWorker()->GetSource().IsEmpty());
    EXPECT_EQ(BinDir() + "/XeTestPlug330U.dll", U8(w.GetModule().GetPath()));
    EXPECT_EQ(XE_FRAME_ERR_CREATE_OBJECT,
              w.CreateWorker2(4, bin.c_str(), u"XeTestPlug330U", u"TESTWORKER", nullptr, 10000,
                              nullptr, nullptr));
    // The wrapper held a working worker before this call: a failed creation does not keep the
    // earlier one.
    EXPECT_EQ(0, w.IsInited());
}

TEST_F(WorkerTest, ListsFindNamesWithoutRegardToCase) {
    Xe_WorkWrapperList list;
    Xe_WorkWrapper* a = list.AppendNew();
    Xe_WorkWrapper* b = list.AppendNew();
    ASSERT_TRUE(a && b);
    // A failed creation still names the wrapper.
    a->CreateWorker(1, bin.c_str(), u"XeNoSuchModule", u"Alpha", 1000, nullptr, nullptr);
    ASSERT_EQ(0, b->CreateWorker(2, bin.c_str(), u"XeTestPlug330U", u"TESTWORKER", 1000, nullptr,
                                 nullptr));
    // The name searched is the kind passed to CreateWorker. Entry 0 holds no worker, so a hit does
    // not mean that there is one to run.
    EXPECT_EQ(0, list.FindService(u"ALPHA", nullptr));
    EXPECT_EQ(1, list.FindService(u"testworker", nullptr));
    EXPECT_EQ(-1, list.FindService(u"beta", nullptr));
    EXPECT_EQ(b, list.GetSafeItem(1));
    EXPECT_EQ(nullptr, list.GetItem(2));
    // Past the end GetItem gives null but the index operator an empty wrapper, so the two need
    // different checks.
    EXPECT_EQ(0, list[9].IsInited());
    // The handler itself compares exactly.
    Xe_WorkWrapperHandler& h = Xe_WorkWrapper::_Xe_WorkWrapperHandler;
    Xe_WorkWrapper upper;
    upper.CreateWorker(1, bin.c_str(), u"XeNoSuchModule", u"ALPHA", 1000, nullptr, nullptr);
    // Alpha and ALPHA are one name for FindService but two for the handler.
    EXPECT_EQ(-1, h._CompareItem(a, &upper));
    EXPECT_EQ(0, h._CompareItem(a, a));
    EXPECT_EQ(0, h._CompareItem(nullptr, nullptr));
    // Null comes before any item, and two nulls are equal, so the handler may be given empty
    // entries.
    EXPECT_EQ(-1, h._CompareItem(nullptr, a));
    EXPECT_EQ(1, h._CompareItem(a, nullptr));
    list.Clear(); // the worker goes with its wrapper
    // One release for two wrappers: a never got a worker. Both pointers, a and b, are invalid
    // after Clear.
    EXPECT_EQ(1, XeJournal().workerFree);
}

TEST_F(WorkerTest, EnvironmentListAndJobData) {
    Xe_VariableList envs;
    envs.AddStr(Xe_WString(u"SERVICE_DIR"), Xe_WString(u"/srv"));
    Xe_WorkWrapper w;
    ASSERT_EQ(0, w.CreateWorker(5, bin.c_str(), u"XeTestPlug330U", u"TESTWORKER", 1000, nullptr,
                                &envs));
    Xe_Worker* worker = w.GetWorker();
    EXPECT_EQ(1, worker->OwnsEnvProvider());
    ASSERT_NE(nullptr, w.GetEnv(u"SERVICE_DIR"));
    EXPECT_EQ("/srv", U8(w.GetEnv(u"SERVICE_DIR")->ToString()));
    EXPECT_GE(w.SetEnvStr(u"WORKER_NO", u"2"), 0);

    // The wrapper hands back the worker's own copy of a dataset.
    Xe_Dataset d(u"in");
    d.AddColumn(u"a", XE_COL_INT, 4, 1);
    // AppendRow answers the index of the new row, here 0, which serves at once as the row to write
    // to.
    d.SetColumn(d.AppendRow(0), 0, (LONG)11);
    Xe_Dataset* own = w.AddNewDataset(u"rows", &d);
    ASSERT_NE(nullptr, own);
    EXPECT_NE(&d, own);
    EXPECT_EQ(own, worker->GetSafeDataset(u"rows"));
    // Changing the copy to 12 must leave 11 in d, which proves that the rows were copied and not
    // shared.
    own->SetColumn(0, 0, (LONG)12);
    EXPECT_EQ(11, d.GetColumn(0, 0)->ToInteger());

    // Variables through the wrapper, in the binary block and back.
    EXPECT_GE(w.SetVarStr(u"out", u"done"), 0);
    Xe_Buffer block;
    int length = 0;
    // Starting at 0, the returned end position equals the number of bytes written. LoadVarList
    // must stop at the same position.
    const int end = w.SaveVarList(block, length, 0);
    EXPECT_EQ(length, end);
    // Changed between saving and loading, so that done can only come back from the block, over an
    // existing variable.
    EXPECT_GE(w.SetVarStr(u"out", u"changed"), 0);
    EXPECT_EQ(end, w.LoadVarList(block, 0));
    EXPECT_EQ("done", U8(w.GetVar(u"out")->ToString()));

    // A job's end drops its variables and datasets; the environment stays.
    EXPECT_EQ(0, w.EndJob());
    EXPECT_EQ(nullptr, w.GetVar(u"out"));
    EXPECT_EQ(nullptr, w.GetDataset(u"rows"));
    // Set on the worker after its creation and not part of envs, yet it outlasts the job just as
    // the given entries do.
    EXPECT_EQ("2", U8(w.GetEnv(u"WORKER_NO")->ToString()));
    EXPECT_EQ(0, w.FreeWorker());
}

} // namespace
