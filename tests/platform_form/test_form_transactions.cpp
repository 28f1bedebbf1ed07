// Transactions of a form end to end: script Transaction and the named groups through the
// real-time group, the cache manager and the scripted adapter, the callbacks in their
// groups' order, and callbacks that free what is being walked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_GroupTransaction.h"
#include "comm_fixture.h"
#include "dataset_fixture.h"
#include "partial_answer.h"

using commtest::CommFixture;

namespace {

std::string Text(const Xe_WString& s) {
    return commtest::Utf8(s);
}

// A form of the fixture's platform global with a script, the two group objects in
// reach, its error events and reports kept, and the jobs it is handed recorded.
class TrForm : public commtest::CommForm {
public:
    // The form is put straight into the started state with no load behind it, so a test can call
    // its transaction methods at once.
    explicit TrForm(commtest::CommPlatformGlobal& global) : CommForm(global) {
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_nLoadState = XE_CONTAINER_STARTED;
    }
    ~TrForm() override { alive = false; }
    // Splits a result into its messages. codes and reports grow in step, so codes[i] and
    // reports[i] describe the same message. The arguments of a message are joined by "|", which is
    // why a report on a missing service reads "Not found Transaction SvcID :|nope". The base
    // handler is not called.
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* m = result.GetMessageW(i);
            codes.push_back(m->GetCode());
            std::string line;
            for (int a = 0; a < m->GetArgCount(); ++a) line += (a ? "|" : "") + Text(*m->GetArg(a));
            reports.push_back(line);
        }
    }
    // Keeps source and code as one text, for example "svc:-3", in place of raising the script's
    // OnError. The code prints as a signed number.
    void FireOnError(tag_XE_ERRORMSG* record) override {
        errors.push_back(Text(record->strSource) + ":" + std::to_string(record->nCode));
    }
    using Xe_Container::FireOnError;
    // Records what each answer's job carried.
    LONG SetDSList(Xe_CommParam* job) override {
        // The record is taken before the base call, because the script callback that runs from
        // there may delete this form. After the call nothing of the object is touched.
        Seen seen;
        seen.argument = Text(job->m_strArgument);
        for (int i = 0; i < job->m_datasets.Count(); ++i)
            seen.sent.push_back(Text(job->m_datasets.GetItem(i)->m_strId));
        // Row type flags stay in the job's own order, so a test can match them with the input
        // items as written.
        for (int i = 0; i < job->m_rowTypes.Count(); ++i) seen.flags.push_back(job->m_rowTypes.GetItem(i));
        jobs.push_back(seen);
        return Xe_Container::SetDSList(job);
    }
    // Lets a test act inside a callback, as script calling the form's methods would.
    LONG Call_SingleCallBack(Xe_CommParam* job, const Xe_WString& callback,
                             const Xe_WString& serviceId, int code,
                             const Xe_WString& message) override {
        // The base runs the script function first, so a hook that reads log already finds the
        // entry of this callback. The return value is kept in a local because the form may be gone
        // once the hook has run.
        const LONG r = Xe_Container::Call_SingleCallBack(job, callback, serviceId, code, message);
        // The hook may free the form, and the hook with it.
        const auto hook = onCallback;
        if (hook) hook(Text(callback));
        return r;
    }
    void Script(const char16_t* text) { SetScript(Xe_WString(text), Xe_WString(u"http://h/s.js")); }
    // Reads a global of the form's script as text. The tests use it mostly for log, which their
    // callbacks append to.
    std::string Var(const char16_t* name) {
        Xe_Variant value;
        GetCtxVar(Xe_WString(name), nullptr, &value);
        return Text(value.ToString());
    }
    void SetDesignTime(int on) { m_bDesignTime = on; }
    // Holds what is running: an entry or a started group leaves it once its callbacks are done, so
    // a count of 0 means nothing was left behind.
    Xe_GroupTransactionObject* RealTime() { return m_pRealTimeGroup; }
    // Holds the named groups that DefineGroupTR makes. They stay here after a run and go with
    // DeleteGroupTR.
    Xe_GroupTransactionObject* Batch() { return m_pBatchGroup; }
    // Counts how often a code was reported, so that a test can tell one report from a repeated
    // one.
    int Reported(int code) const {
        int n = 0;
        for (int c : codes) n += c == code;
        return n;
    }

    // Copies of what one answer's job carried: its argument text, the ids its datasets were sent
    // under, and the row type flags. Being copies, they stay valid after the job is gone.
    struct Seen {
        std::string argument;
        std::vector<std::string> sent;
        std::vector<int> flags;
    };
    // Gets one entry for each answer that reaches SetDSList. It is not emptied between calls, so
    // tests that loop clear it themselves.
    std::vector<Seen> jobs;
    std::vector<std::string> errors;
    std::vector<std::string> reports;
    // Runs after the script callback of the same name has returned, and receives that name. It may
    // delete the form.
    std::function<void(const std::string&)> onCallback;
    bool alive = true;
};

// Makes every argument a string variant, numbers included: "5" is passed as text and the called
// method has to convert it.
Xe_VariantList Args(std::initializer_list<const char16_t*> values) {
    Xe_VariantList list;
    for (const char16_t* v : values) list.Add(Xe_Variant(Xe_WString(v)));
    return list;
}

// The cast makes the code negative, -2085605353, which is the form in which the script's log and
// the recorded errors print it.
constexpr int kTransactionFailed = (int)0x83b03017;

// Fixture with one form, two empty datasets "ds" and "other", and a script that logs its
// callbacks. A test calls a form method through Call or Run, the scripted adapter answers, and the
// outcome is read from four places: the returned code, result, the form's records and the script
// variable log.
class FormTR : public CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        // With Sync at 1 the answer is handled before the call returns, so tests can read log
        // right after Run. Tests that set it to 0 must pump messages first.
        SetAdapter(u"Sync", Xe_Variant((LONG)1));
        // This is the fixture's Script, which tells the adapter how to answer. The form's own
        // script is set through tr->Script below.
        Script(u"kinds=0;answer=x");
        // 7 differs from the 0, 1 and 2 that the flag letters give, so a 7 in a job shows that the
        // default was used.
        dataGroups.GetItem(0)->m_nDefaultRowType = 7;
        tr = new TrForm(*global);
        tr->AddDataset(Xe_WString(u"ds"), nullptr, nullptr);
        tr->AddDataset(Xe_WString(u"other"), nullptr, nullptr);
        // cb logs "id:code:msg;" and gcb the same with a leading G. For a group named G the entry
        // therefore starts with "GG:", the first G from gcb and the second from the id.
        tr->Script(u"var log = \"\";\n"
                   u"function cb(id, code, msg) { log = log + id + \":\" + code + \":\" + msg + \";\"; }\n"
                   u"function gcb(id, code, msg) { log = log + \"G\" + id + \":\" + code + \":\" + msg + \";\"; }\n");
    }
    // The form goes before the fixture's own teardown because it was built on the fixture's
    // global. A test that deleted the form leaves tr null, and deleting null does nothing.
    void TearDown() override {
        delete tr;
        CommFixture::TearDown();
    }
    LONG Call(LONG (Xe_Container::*method)(const Xe_VariantList*, Xe_Variant&),
              const Xe_VariantList& args) {
        // 7 is a marker: if it is still there after the call, the method did not write a result.
        result = (LONG)7;
        return (tr->*method)(&args, result);
    }
    // The arguments go by position: service id, address, input items, a fourth that these tests
    // leave empty, the argument text, and the callback name.
    LONG Run(std::initializer_list<const char16_t*> args) {
        return Call(&Xe_Container::Transaction, Args(args));
    }
    TrForm* tr = nullptr;
    Xe_Variant result;
};

TEST_F(FormTR, DesignTimeSendsNothingAndTooFewArgumentsAreReported) {
    tr->SetDesignTime(1);
    EXPECT_EQ(0, Run({u"s", u"data::q", u"", u"", u"", u"cb"}));
    // The marker from Call is untouched, so at design time the method returns 0 before it sets a
    // result.
    EXPECT_EQ(7, result.ToInteger());
    EXPECT_EQ(0, Requests());
    tr->SetDesignTime(0);
    // Five arguments are one short, as the callback name is missing. The error is both returned
    // and reported, once, and no request goes out.
    EXPECT_EQ((LONG)0x83b03031, Run({u"s", u"data::q", u"", u"", u""}));
    EXPECT_EQ(1, tr->Reported(0x83b03031));
    EXPECT_EQ(0, Requests());
}

// An item reads name=dataset:flag, and the dataset is sent under the name on the left. The first
// letter of the flag decides, in either case: N gives 0, A gives 1, U gives 2. "Upd" thus counts
// as U, and a quoted item may have a blank before the letter.
TEST_F(FormTR, InputItemsGoUnderTheirNamesWithTheirFlags) {
    struct {
        const char16_t* in;
        std::vector<std::string> sent;
        std::vector<int> flags;
    } cases[] = {
        {u"a=ds", {"a"}, {7}},          // no flag: the data group's default
        {u"a=ds:X", {"a"}, {7}},        // an unknown letter too
        {u"a=ds:", {"a"}, {7}},
        {u"a=ds:U b=other:n", {"a", "b"}, {2, 0}},
        {u"z='ds: a' y=other:Upd", {"z", "y"}, {1, 2}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Text(Xe_WString(c.in)));
        // Earlier cases have left their jobs here; without the clear the size check below would
        // fail from the second case on.
        tr->jobs.clear();
        ASSERT_EQ(0, Run({u"svc", u"data::q", c.in, u"", u"", u"cb"}));
        ASSERT_EQ(1u, tr->jobs.size());
        std::vector<std::string> sent = tr->jobs[0].sent;
        // Both lists of ids are sorted because the order of the datasets in the job is not part of
        // the check. The flags are compared unsorted, in the order of the items: "a=ds:U
        // b=other:n" must give 2, then 0.
        std::sort(sent.begin(), sent.end());
        std::vector<std::string> expected = c.sent;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, sent);
        EXPECT_EQ(c.flags, tr->jobs[0].flags);
        EXPECT_EQ(1, result.ToInteger());
    }
    EXPECT_EQ(0, tr->RealTime()->CountTR()); // each entry left with its callback
}

TEST_F(FormTR, AMissingInputIsRefusedAndRaisedAsATransactionFailure) {
    // ":ds" is taken whole as the id.
    EXPECT_EQ(kTransactionFailed, Run({u"svc", u"data::q", u"a=:ds", u"", u"", u"cb"}));
    EXPECT_EQ(0, result.ToInteger());
    EXPECT_EQ(0, Requests());
    // The order matters: first the cause, with the id that was not found, then the failure of the
    // transaction, with its service id.
    ASSERT_EQ(2u, tr->codes.size());
    EXPECT_EQ((int)0x83b03006, tr->codes[0]);
    EXPECT_EQ(":ds", tr->reports[0]);
    EXPECT_EQ(kTransactionFailed, tr->codes[1]);
    EXPECT_EQ("svc", tr->reports[1]);
    EXPECT_EQ(std::vector<std::string>{"KvScript:" + std::to_string(kTransactionFailed)},
              tr->errors);
    EXPECT_EQ(0, tr->RealTime()->CountTR());
    EXPECT_EQ("", tr->Var(u"log")); // the holder's own entries keep the OnError path
}

TEST_F(FormTR, TheSortLanguageEntryIsAddedOnceWhenTheApplicationNamesALanguage) {
    // Taken from the same function at run time, so the expected text does not depend on the
    // language of the machine.
    const std::string lcid = std::to_string(XeGetLCID());
    struct {
        int language;
        const char16_t* argument;
        std::string sent;
    } cases[] = {
        {0, u"", ""},
        {1, u"", "_kp_sys_sort_language_=" + lcid},
        {1, u"x=1", "x=1 _kp_sys_sort_language_=" + lcid},
        {1, u"_kp_sys_sort_language_=7", "_kp_sys_sort_language_=7"},
    };
    // With the language flag at 0 the argument stays as it is. With 1 the entry is added behind a
    // blank, or alone if the argument is empty. An entry the caller gave keeps its own value, here
    // 7, and gets no second one.
    for (auto& c : cases) {
        global->m_bLanguageGiven = c.language;
        tr->jobs.clear();
        ASSERT_EQ(0, Run({u"svc", u"data::q", u"", u"", c.argument, u"cb"}));
        ASSERT_EQ(1u, tr->jobs.size());
        EXPECT_EQ(c.sent, tr->jobs[0].argument);
    }
    global->m_bLanguageGiven = 0;
}

TEST_F(FormTR, ScriptTransactionCallsBackWithIdCodeAndMessage) {
    ASSERT_EQ(0, Run({u"svc", u"data::q", u"", u"", u"", u"cb"}));
    // Success is code 0 with an empty message, hence nothing between the last colon and the
    // semicolon.
    EXPECT_EQ("svc:0:;", tr->Var(u"log"));
    EXPECT_EQ(0, tr->RealTime()->CountTR());
}

// A member other modules call takes the callback's name first, then the service id.
TEST_F(FormTR, CallCallBackTakesTheCallbackNameThenTheServiceId) {
    EXPECT_EQ(0, tr->Call_CallBack(Xe_WString(u"cb"), Xe_WString(u"svc"), -5, Xe_WString(u"bad"),
                                   nullptr));
    EXPECT_EQ("svc:-5:bad;", tr->Var(u"log"));
}

// The script reaches Transaction by name, in any case, through the form's method table.
TEST_F(FormTR, AScriptCallingTransactionByNameGetsItsCallback) {
    // This script's cb leaves the message out, so the expected entry is "svc:0;" and not
    // "svc:0:;". The call in go is spelled in lower case on purpose, to go through the lookup by
    // name.
    tr->Script(u"var log = \"\";\n"
               u"function cb(id, code, msg) { log = log + id + \":\" + code + \";\"; }\n"
               u"function go() { transaction(\"svc\", \"data::q\", \"\", \"\", \"\", \"cb\"); }\n");
    Xe_Variant ignored;
    ASSERT_EQ(0, tr->GetScriptFuncValue(Xe_WString(u"go"), nullptr, ignored));
    EXPECT_EQ("svc:0;", tr->Var(u"log"));
}

// Walks one group through its life. The entries become a, b, a; the one for b is replaced where it
// stands; deleting "A" removes both a's, which leaves one; clearing leaves none. A missing group
// or entry shows in result and the reports, while the return code stays 0.
TEST_F(FormTR, NamedGroupsQueueReplaceDeleteAndClear) {
    EXPECT_EQ(0, Call(&Xe_Container::DefineGroupTR, Args({u"G"})));
    Xe_GroupTransactionObject* g = tr->Batch()->FindGroup(u"G");
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(0, Call(&Xe_Container::AddTransaction,
                      Args({u"G", u"a", u"data::q", u"", u"", u"", u"cb"})));
    EXPECT_EQ(1, result.ToInteger());
    EXPECT_EQ(XE_TR_NORMAL, g->m_entries.GetTR(0)->nPriority);
    // The optional eighth argument sets the priority and is read without regard to case. The entry
    // before it had none and became XE_TR_NORMAL.
    EXPECT_EQ(0, Call(&Xe_Container::AddTransaction,
                      Args({u"G", u"b", u"data::q", u"", u"", u"", u"cb", u"lastnew"})));
    EXPECT_EQ(XE_TR_LASTNEW, g->m_entries.GetTR(1)->nPriority);
    // A service id that is already in the group is added again, not replaced, so the count goes to
    // 3.
    EXPECT_EQ(0, Call(&Xe_Container::AddTransaction,
                      Args({u"G", u"a", u"data::r", u"", u"", u"", u"cb"})));
    EXPECT_EQ(3, g->CountTR());

    // The entry keeps index 1 and gets the new callback, so replacing does not disturb the order.
    EXPECT_EQ(0, Call(&Xe_Container::SetTransaction,
                      Args({u"G", u"b", u"data::z", u"", u"", u"", u"cb2"})));
    EXPECT_EQ("cb2", Text(g->m_entries.GetTR(1)->strCallback));
    EXPECT_EQ(0, Call(&Xe_Container::SetTransaction,
                      Args({u"G", u"nope", u"data::z", u"", u"", u"", u"cb2"})));
    EXPECT_EQ(0, result.ToInteger());
    EXPECT_EQ("Not found Transaction SvcID :|nope", tr->reports.back());

    // "A" matches "a", and one call removes all entries with that id: 3 entries become 1.
    EXPECT_EQ(0, Call(&Xe_Container::DelTransaction, Args({u"G", u"A"})));
    EXPECT_EQ(1, result.ToInteger());
    EXPECT_EQ(1, g->CountTR());
    EXPECT_EQ(-1, g->FindTR(u"a"));
    EXPECT_EQ(0, Call(&Xe_Container::DelTransaction, Args({u"G", u"a"})));
    EXPECT_EQ(0, Call(&Xe_Container::ClearTransaction, Args({u"G"})));
    EXPECT_EQ(0, g->CountTR());

    for (auto method : {&Xe_Container::AddTransaction, &Xe_Container::SetTransaction}) {
        EXPECT_EQ(0, Call(method, Args({u"H", u"a", u"u", u"", u"", u"", u"cb"})));
        EXPECT_EQ(0, result.ToInteger());
        EXPECT_EQ("Not found GroupTRObject :|H", tr->reports.back());
    }
    EXPECT_EQ(0, Call(&Xe_Container::DelTransaction, Args({u"H", u"a"})));
    EXPECT_EQ(0, result.ToInteger());
    EXPECT_EQ(0, Call(&Xe_Container::ClearTransaction, Args({u"H"})));
    EXPECT_EQ(0, result.ToInteger());
    // Too few arguments are the exception to the 0 returned above: the error code itself comes
    // back, whether or not the group exists.
    EXPECT_EQ((LONG)0x83b03031, Call(&Xe_Container::AddTransaction, Args({u"G", u"a"})));
    EXPECT_EQ((LONG)0x83b03031, Call(&Xe_Container::DelTransaction, Args({u"G"})));
    EXPECT_EQ((LONG)0x83b03031, Call(&Xe_Container::ClearTransaction, Args({})));
}

TEST_F(FormTR, DefiningDeletingAndCancellingGroups) {
    EXPECT_EQ(0, Call(&Xe_Container::DefineGroupTR, Args({u"G"})));
    EXPECT_EQ(1, result.ToInteger());
    Xe_GroupTransactionObject* first = tr->Batch()->FindGroup(u"G");
    // Group names ignore case, so "g" is taken already. The existing group stays the same object
    // and keeps its batch type, although this call asked for RealTime. The report names the group
    // as the caller wrote it.
    EXPECT_EQ(0, Call(&Xe_Container::DefineGroupTR, Args({u"g", u"RealTime"})));
    EXPECT_EQ(0, result.ToInteger());
    EXPECT_EQ("Already exist GroupTRObject :|g", tr->reports.back());
    EXPECT_EQ(first, tr->Batch()->FindGroup(u"G"));
    EXPECT_EQ(XE_TR_BATCH, first->m_nRunType);

    // Cancelling a group that is defined but not running gives result 0 without a report. After
    // the deletion below, the same call does report that the group was not found.
    const size_t reports = tr->reports.size();
    EXPECT_EQ(0, Call(&Xe_Container::CancelGroupTR, Args({u"G"})));
    EXPECT_EQ(0, result.ToInteger());
    EXPECT_EQ(reports, tr->reports.size()); // defined, never started: silent

    EXPECT_EQ(0, Call(&Xe_Container::DeleteGroupTR, Args({u"G"})));
    EXPECT_EQ(1, result.ToInteger());
    EXPECT_EQ(nullptr, tr->Batch()->FindGroup(u"G"));
    EXPECT_EQ(0, Call(&Xe_Container::DeleteGroupTR, Args({u"G"})));
    EXPECT_EQ(0, result.ToInteger());
    EXPECT_EQ(0, Call(&Xe_Container::CancelGroupTR, Args({u"G"})));
    EXPECT_EQ("Not found GroupTRObject :|G", tr->reports.back());
    // Deleting freed the name, and this time the run type given is taken over.
    EXPECT_EQ(0, Call(&Xe_Container::DefineGroupTR, Args({u"G", u"RealTime"})));
    EXPECT_EQ(1, result.ToInteger());
    EXPECT_EQ(XE_TR_REALTIME, tr->Batch()->FindGroup(u"G")->m_nRunType);

    // Defining and deleting answer missing arguments with a different code than starting and
    // cancelling do.
    EXPECT_EQ((LONG)0x83b01504, Call(&Xe_Container::DefineGroupTR, Args({})));
    EXPECT_EQ((LONG)0x83b01504, Call(&Xe_Container::DeleteGroupTR, Args({})));
    EXPECT_EQ((LONG)0x83b03031, Call(&Xe_Container::StartGroupTR, Args({u"G"})));
    EXPECT_EQ((LONG)0x83b03031, Call(&Xe_Container::CancelGroupTR, Args({})));
    // StartGroupTR on an unknown group still returns 0; the failure shows in result.
    EXPECT_EQ(0, Call(&Xe_Container::StartGroupTR, Args({u"nope", u"gcb"})));
    EXPECT_EQ(0, result.ToInteger());

    // The size given as the text "5" applies to the entries, while the list of subgroups keeps its
    // default of 32.
    EXPECT_EQ(0, Call(&Xe_Container::CreateGroupTRObject, Args({u"free", u"realtime", u"5"})));
    ASSERT_EQ(XE_VAR_OBJECT, result.vt);
    // The variant does not hold the group directly but an object that leads to it, hence the two
    // steps before the cast.
    auto* made = dynamic_cast<Xe_GroupTransactionObject*>(result.GetObjectW()->GetObjectW());
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("free", Text(made->m_strTRID));
    EXPECT_EQ(XE_TR_REALTIME, made->m_nRunType);
    EXPECT_EQ(5, made->m_entries.m_nSize);
    EXPECT_EQ(32, made->m_subGroups.m_nSize);
    // The one reference is the one in result, so clearing result gives the group up and made must
    // not be used after that.
    EXPECT_EQ(1, made->GetRefCount());
    result.Clear();
}

// A stream written where the scripted adapter reads it.
std::string WriteStream(const char* name, const Xe_Buffer& bytes) {
    const char* base = getenv("XDG_CACHE_HOME");
    const std::string path = std::string(base ? base : "/tmp") + "/" + name;
    // Binary mode keeps the bytes as they are, which a stream in binary format needs.
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return path;
    fwrite(bytes.GetPtr(0), 1, (size_t)bytes.GetLength(), f);
    fclose(f);
    return path;
}

// Starts a slow load and then a quick one on the same dataset. The answers differ in size and ids,
// 3 rows from 0 and 4 rows from 100, so the rows that end up in the dataset tell which answer won.
TEST_F(FormTR, WithLastLoadDataOnlyASecondLoadCancelsTheFirstStillRunning) {
    SetAdapter(u"Sync", Xe_Variant((LONG)0));
    Xe_VariableList vars;
    const Xe_Dataset older = dstest::Rows(u"output", 3, 0), newer = dstest::Rows(u"output", 4, 100);
    const std::string first = WriteStream("lastload-first", dstest::BinaryStream(vars, {&older}));
    const std::string second = WriteStream("lastload-second", dstest::BinaryStream(vars, {&newer}));
    dstest::EventHost host;
    tr->SetEventHandler(&host);
    Xe_DatasetComp* ds = tr->GetDatasetComp(u"ds");
    ds->EventHandlers.AddStr(u"OnLoadCompleted", u"loaded", 0);
    ds->EventHandlers.AddStr(u"OnError", u"failed", 0);
    // The property is stored as a priority rule: TRUE turns PriorityRule into "LastNew", whatever
    // the case of the word.
    ASSERT_EQ(0, ds->SetProperty(Xe_WString(u"LastLoadDataOnly"), nullptr,
                                 Xe_Variant(Xe_WString(u"TRUE"))));
    EXPECT_EQ("LastNew", Text(ds->PriorityRule));

    // The first answer waits long enough to be running when the second load starts.
    Script(Xe_WString(("delay=4000;stream=" + first).c_str(), -1, 65001));
    ASSERT_EQ(0, ds->Load(u"data::q"));
    // The first request must have reached the adapter before its script is changed below, or the
    // first load could get the second answer.
    ASSERT_TRUE(commtest::Pump([&] { return Requests() == 1; }));
    ASSERT_EQ(0, ds->RowCount());
    Script(Xe_WString(("stream=" + second).c_str(), -1, 65001));
    ASSERT_EQ(0, ds->Load(u"data::q"));
    // The second answer arrives and every worker ends; the stopped job hands nothing over
    // (it stays in the pool until the pool is cleared), which a last round of messages
    // would show.
    ASSERT_TRUE(commtest::Pump([&] {
        // Waits for two things: the 4 rows of the second answer, and the end of all worker
        // threads. Checking the rows alone could miss a late answer from the first load. Empty
        // slots and jobs without a thread are passed over.
        if (ds->RowCount() != 4) return false;
        for (int i = 0; i < cache->m_jobs.Count(); ++i) {
            Xe_CommParam* job = cache->m_jobs.GetItem(i);
            if (job && job->m_thread.HasHandle() && !job->m_thread.IsFinished()) return false;
        }
        return true;
    }));
    // The condition stays false, so this handles messages until the limit of 200 runs out and
    // gives a late answer its chance to do harm.
    commtest::Pump([] { return false; }, 200);
    // host is a local of this test and the form outlives it, so it is taken off here.
    tr->SetEventHandler(nullptr);

    EXPECT_LE(2, Requests());
    ASSERT_EQ(4, ds->RowCount());
    EXPECT_EQ(100, ds->DataTable.GetColumnNN(0, u"id").ToInteger());
    EXPECT_EQ(103, ds->DataTable.GetColumnNN(3, u"id").ToInteger());
    const std::vector<int> reasons = host.Reasons("ds");
    ASSERT_FALSE(reasons.empty());
    EXPECT_EQ(0, reasons.back());
    // A load that was replaced by a newer one is not an error to the dataset, so OnError must not
    // have been raised.
    EXPECT_TRUE(host.Of("ds", "OnError").empty());
    EXPECT_EQ(0, tr->RealTime()->CountTR());
}

// Defines G with entries of the given service ids (an id starting with "bad" names a
// missing input, so its start is refused) and starts it.
class GroupRun : public FormTR {
protected:
    void Define(const char16_t* id, std::initializer_list<const char16_t*> entries) {
        ASSERT_EQ(0, Call(&Xe_Container::DefineGroupTR, Args({id})));
        for (const char16_t* e : entries) {
            // rfind with position 0 can match only at the start, so this asks whether the id
            // begins with "bad". "bad1" does, "a" does not.
            const bool bad = std::u16string(e).rfind(u"bad", 0) == 0;
            ASSERT_EQ(0, Call(&Xe_Container::AddTransaction,
                              Args({id, e, u"data::q", bad ? u"a=missing" : u"", u"", u"", u"cb"})));
        }
    }
    // Returns the definition, not the running group, which is counted in RealTime().
    Xe_GroupTransactionObject* Defined(const char16_t* id) { return tr->Batch()->FindGroup(id); }
    // Passes the third argument only when a sequence is given, so the other tests cover the
    // default order.
    LONG Start(const char16_t* id, const char16_t* sequence = nullptr) {
        if (sequence) return Call(&Xe_Container::StartGroupTR, Args({id, u"gcb", sequence}));
        return Call(&Xe_Container::StartGroupTR, Args({id, u"gcb"}));
    }
};

TEST_F(GroupRun, ANormalGroupCallsEachTransactionThenItselfOnceAndLeavesTheHolder) {
    Define(u"G", {u"a", u"b"});
    ASSERT_EQ(0, Start(u"G"));
    EXPECT_EQ("a:0:;b:0:;GG:0:SUCC;", tr->Var(u"log"));
    EXPECT_EQ(0, tr->RealTime()->CountGroup());
    // The run has left the real-time group, yet the definition still has both entries. The second
    // start therefore appends the same three callbacks again.
    EXPECT_EQ(2, Defined(u"G")->CountTR()); // the definition stays and runs again
    ASSERT_EQ(0, Start(u"G"));
    EXPECT_EQ("a:0:;b:0:;GG:0:SUCC;a:0:;b:0:;GG:0:SUCC;", tr->Var(u"log"));
}

TEST_F(GroupRun, AGroupWorksTheSameOnWorkers) {
    SetAdapter(u"Sync", Xe_Variant((LONG)0));
    Define(u"G", {u"a", u"b"});
    ASSERT_EQ(0, Start(u"G"));
    // The group's own callback comes last, so once "GG" is in the log both entries have called
    // back as well.
    ASSERT_TRUE(commtest::Pump([&] { return tr->Var(u"log").find("GG") != std::string::npos; }));
    const std::string log = tr->Var(u"log");
    // With workers the two answers may arrive in either order; what is fixed is that the group
    // follows both.
    EXPECT_TRUE(log == "a:0:;b:0:;GG:0:SUCC;" || log == "b:0:;a:0:;GG:0:SUCC;") << log;
    ASSERT_TRUE(Drain());
    EXPECT_EQ(0, tr->RealTime()->CountGroup());
}

// Outside a group, a refused transaction goes to OnError and skips its callback. Inside a group it
// calls back with the failure code and its id in the message, and the group then calls back with
// the number of failures, here 1 and below 2.
TEST_F(GroupRun, RefusedEntriesFinishLikeFailedAnswersAfterTheStartReturns) {
    const std::string failed = std::to_string(kTransactionFailed);
    Define(u"G", {u"a", u"bad"});
    ASSERT_EQ(0, Start(u"G"));
    EXPECT_EQ("a:0:;bad:" + failed + ":Transaction failure.(call=bad);GG:" + failed + ":1 transaction errors occurred;",
              tr->Var(u"log"));
    EXPECT_EQ(0, tr->RealTime()->CountGroup());

    // Every entry refused: the group still calls back.
    Define(u"R", {u"bad1", u"bad2"});
    // Empties the log so that the entries of the first group do not stand before those of the
    // second.
    tr->SetCtxVar(Xe_WString(u"log"), Xe_Variant(Xe_WString(u"")), 0);
    ASSERT_EQ(0, Start(u"R"));
    EXPECT_EQ("bad1:" + failed + ":Transaction failure.(call=bad1);bad2:" + failed +
                  ":Transaction failure.(call=bad2);GR:" + failed +
                  ":2 transaction errors occurred;",
              tr->Var(u"log"));
    EXPECT_EQ(0, tr->RealTime()->CountGroup());
}

// With no entries there is no answer that could finish the group, so the start itself has to lead
// to the callback, with the failure code.
TEST_F(GroupRun, AnEmptyGroupCallsBackThatItIsEmpty) {
    Define(u"E", {});
    ASSERT_EQ(0, Start(u"E"));
    EXPECT_EQ("GE:" + std::to_string(kTransactionFailed) + ":Transaction group is empty;",
              tr->Var(u"log"));
    EXPECT_EQ(0, tr->RealTime()->CountGroup());
}

// G has its own entries a and b and a subgroup S with the entry s. "Seq" calls back for the
// group's own entries first and then for the subgroup; "SeqDec" takes the subgroup first. In both,
// S calls back right after its entry and G comes last.
TEST_F(GroupRun, SequencesHoldCallbacksUntilTheGroupIsDone) {
    struct {
        const char16_t* sequence;
        std::string log;
    } cases[] = {
        {u"Seq", "a:0:;b:0:;s:0:;GS:0:SUCC;GG:0:SUCC;"},
        {u"SeqDec", "s:0:;GS:0:SUCC;a:0:;b:0:;GG:0:SUCC;"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Text(Xe_WString(c.sequence)));
        tr->SetCtxVar(Xe_WString(u"log"), Xe_Variant(Xe_WString(u"")), 0);
        Define(u"G", {u"a", u"b"});
        auto* sub = new Xe_GroupTransactionObject(tr, XE_TR_BATCH, 4, 4);
        sub->m_strTRID = u"S";
        sub->m_strCallBackFunction = u"gcb";
        sub->AddTR(tr, u"s", u"data::q", u"", u"", u"", u"cb", u"", -1);
        ASSERT_EQ(0, Defined(u"G")->AddGroup(tr, sub));
        // The parent group holds its own reference after AddGroup, so the one from new is given
        // back here and the subgroup lives on with its parent.
        sub->Release();
        ASSERT_EQ(0, Start(u"G", c.sequence));
        EXPECT_EQ(c.log, tr->Var(u"log"));
        EXPECT_EQ(0, tr->RealTime()->CountGroup());
        // Needed for the next case: DefineGroupTR returns 0 for a name already taken, so Define
        // would not notice and would add its entries to the old group.
        ASSERT_EQ(0, Call(&Xe_Container::DeleteGroupTR, Args({u"G"})));
    }
}

// Acts on the group or the form from inside a callback. Deleting the definition does not stop the
// run, so all callbacks still come. Cancelling or closing after the first entry leaves "a:0:;"
// alone, and closing in the group's own callback comes too late to suppress anything.
TEST_F(GroupRun, CallbacksThatDeleteCancelOrCloseEndTheWalkCleanly) {
    struct {
        const char* at;    // the callback after which the script acts
        const char* what;  // "delete", "cancel" or "close"
        std::string log;
    } cases[] = {
        {"cb", "delete", "a:0:;b:0:;GG:0:SUCC;"},
        {"cb", "cancel", "a:0:;"},
        {"cb", "close", "a:0:;"},
        {"gcb", "close", "a:0:;b:0:;GG:0:SUCC;"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.at) + " " + c.what);
        // An earlier case that closed the form left tr null, so a new one is made. It has no
        // datasets, which is enough because the entries here name no inputs.
        if (!tr) {
            tr = new TrForm(*global);
            tr->Script(u"var log = \"\";\n"
                       u"function cb(id, code, msg) { log = log + id + \":\" + code + \":\" + msg + \";\"; }\n"
                       u"function gcb(id, code, msg) { log = log + \"G\" + id + \":\" + code + \":\" + msg + \";\"; }\n");
        }
        tr->SetCtxVar(Xe_WString(u"log"), Xe_Variant(Xe_WString(u"")), 0);
        Define(u"G", {u"a", u"b"});
        std::string log;
        bool acted = false;
        const std::string what = c.what;
        tr->onCallback = [&](const std::string& name) {
            // Acts on the first callback of the wanted name and then stays quiet. Without acted,
            // the callback for b would repeat the action.
            if (acted || name != c.at) return;
            acted = true;
            // The log is copied before the action, because after "close" there is no form left to
            // read it from.
            log = tr->Var(u"log");
            Xe_Variant r;
            if (what == "delete") {
                Xe_VariantList a = Args({u"G"});
                tr->DeleteGroupTR(&a, r);
            } else if (what == "cancel") {
                Xe_VariantList a = Args({u"G"});
                tr->CancelGroupTR(&a, r);
            } else {
                delete tr;
                // Tells the rest of the loop and TearDown that the form is gone, so that it is not
                // used or deleted again.
                tr = nullptr;
            }
        };
        ASSERT_EQ(0, Start(u"G"));
        if (tr) {
            // If the form survived, the log is read again to include callbacks that came after the
            // action. In the "delete" case the copy from the hook would hold just "a:0:;".
            log = tr->Var(u"log");
            // The hook refers to locals of this round and must not outlive them.
            tr->onCallback = nullptr;
            EXPECT_EQ(0, tr->RealTime()->CountGroup());
            Xe_VariantList a = Args({u"G"});
            Xe_Variant r;
            tr->DeleteGroupTR(&a, r);
        }
        EXPECT_EQ(c.log, log);
    }
}

// ---- answers handed to the form directly

// A dataset of one string column "v" with those rows.
Xe_Dataset Rows(const char16_t* id, std::initializer_list<const char16_t*> values) {
    Xe_Dataset d;
    d.SetId(id);
    d.AddColumn(u"v", 1, 20, 0);
    for (const char16_t* v : values) {
        const int row = d.AppendRow(0);
        d.SetColumn(row, 0, Xe_WString(v));
    }
    return d;
}

// Joins the first column with commas. A dataset without rows gives an empty string, which the
// tests use to check that nothing was loaded.
std::string Values(Xe_Dataset* d) {
    std::string out;
    for (int i = 0, n = d->GetRowCountNF(); i < n; ++i)
        out += (i ? "," : "") + Text(d->GetColumnNN(i, 0).ToString());
    return out;
}

// Skips the adapter: a test builds the job an answer would arrive in and hands it to the form
// itself.
class Answers : public FormTR {
protected:
    void SetUp() override {
        FormTR::SetUp();
        // The row "old" makes an untouched dataset distinguishable from one that was replaced or
        // emptied.
        const Xe_Dataset old = Rows(u"ds", {u"old"});
        tr->GetDatasetComp(u"ds")->GetSafeDataset()->Assign(&old);
    }
    // A whole answer of the scripted form for the callback "cb".
    Xe_CommParam* Job(const char16_t* out, const char16_t* in = u"") {
        // In both maps the left side names the receiver: the output "ds=A" fills the form's ds
        // from the answer's A, and the input "x=ds:U" sent ds as x.
        auto* job = new Xe_CommParam;
        // The fixture keeps the job, so a test can still read its results after the form has
        // handled it. TearDown deletes the form before these jobs are freed.
        jobs.emplace_back(job);
        job->m_nJobType = XE_JOB_TRANSACTION;
        job->m_strRequestId = u"svc";
        job->m_strCallback = u"cb";
        job->m_strOutDatasets = out;
        job->m_strInDatasets = in;
        return job;
    }
    Xe_Dataset* Local(const char16_t* id) { return tr->GetDatasetComp(id)->GetSafeDataset(); }
    std::vector<std::unique_ptr<Xe_CommParam>> jobs;
};

TEST_F(Answers, AServerErrorKeepsEveryDatasetAndCallsBackWithItsCode) {
    Xe_CommParam* job = Job(u"ds=A");
    const Xe_Dataset a = Rows(u"A", {u"new"});
    job->m_datasets.AddDataset(u"A", &a);
    job->m_nErrorCode = -1;
    job->m_strErrorMsg = u"refused";
    tr->SetDSList(job);
    // The answer did carry a dataset for ds, but with an error code it is not assigned.
    EXPECT_EQ("old", Values(Local(u"ds")));
    EXPECT_EQ("svc:-1:refused;", tr->Var(u"log"));

    // Without a callback the form's OnError gets it, with the service id as source.
    job = Job(u"ds=A");
    job->m_strCallback.Empty();
    job->m_nErrorCode = -3;
    tr->SetDSList(job);
    EXPECT_EQ("svc:-3", tr->errors.back());
}

// Three outputs, three outcomes: ds is filled from A; B has no dataset named nolocal to go to,
// which gives the error code and names it in the message; C is not in the answer, so other stays
// empty. The error does not undo the rows ds received.
TEST_F(Answers, MissingAnswerDatasetsAreSkippedAndMissingLocalOnesReported) {
    Xe_CommParam* job = Job(u"ds=A nolocal=B other=C");
    const Xe_Dataset a = Rows(u"A", {u"a1", u"a2"}), b = Rows(u"B", {u"b"});
    job->m_datasets.AddDataset(u"A", &a);
    job->m_datasets.AddDataset(u"B", &b);
    tr->SetDSList(job);
    EXPECT_EQ("a1,a2", Values(Local(u"ds")));
    EXPECT_EQ("", Values(Local(u"other")));
    const std::string log = tr->Var(u"log");
    EXPECT_EQ(0u, log.find("svc:" + std::to_string((int)0x81000111) + ":")) << log;
    EXPECT_NE(std::string::npos, log.find("nolocal")) << log;
}

TEST_F(Answers, InputDatasetsHaveTheirChangesApplied) {
    Xe_Dataset* ds = Local(u"ds");
    ds->SetColumn(0, 0, Xe_WString(u"changed"));
    ds->AppendRow(1);
    // Makes sure the added row is marked as changed beforehand; otherwise the check after the
    // answer would prove nothing.
    ASSERT_NE(0, ds->GetRowType(1) & 2);
    Xe_CommParam* job = Job(u"", u"in=ds:U");
    tr->SetDSList(job);
    // After the answer both the edited and the added row have 1 in the low byte of their type, so
    // they no longer count as changes.
    EXPECT_EQ(1, ds->GetRowType(0) & 0xff);
    EXPECT_EQ(1, ds->GetRowType(1) & 0xff);
    EXPECT_EQ("svc:0:;", tr->Var(u"log"));
}

TEST_F(Answers, AFormDownloadAnsweredWithDataRaisesOnErrorWithTheUrl) {
    Xe_CommParam* job = Job(u"");
    job->m_strScheme = u"http";
    job->m_strAddress = u"h/f.xml";
    const char xml[] = "<?xml version=\"1.0\"?><root><params><param id=\"ErrorCode\">-7</param>"
                       "<param id=\"ErrorMsg\">down</param></params></root>";
    // The length leaves out the zero that ends the string literal.
    job->m_answer.Set(reinterpret_cast<const BYTE*>(xml), (LONG)(sizeof xml - 1));
    tr->SetStream(job);
    ASSERT_FALSE(tr->errors.empty());
    EXPECT_EQ(0u, tr->errors.back().find("Kestrova:"));
    EXPECT_EQ((int)0x83b06000, job->m_result.GetLastCode());
    const Xe_Message* m = job->m_result.GetMessageW(job->m_result.Count() - 1);
    ASSERT_NE(nullptr, m);
    ASSERT_EQ(2, m->GetArgCount());
    const std::string message = Text(*m->GetArg(1));
    EXPECT_NE(std::string::npos, message.find("[http://h/f.xml]")) << message;
    EXPECT_EQ(0, tr->GetComponentList().Count());

    // A job with no answer bytes fails with its own code, different from that of an answer that
    // has content but is not a form.
    Xe_CommParam* empty = Job(u"");
    empty->m_strScheme = u"http";
    tr->SetStream(empty);
    EXPECT_EQ((int)0x83b03003, empty->m_result.GetLastCode());
}

// A CSV answer of two unnamed datasets, cut into parts at the given sizes (characters).
TEST_F(Answers, PartsOfACsvAnswerGiveTheSameRowsAndOneCallbackWhereverTheyAreCut) {
    // What follows the "CSV:" line, which the first part's reader took.
    const std::u16string text = u"\"ErrorCode=0\",\"ErrorMsg=fine\",\"Total=2\"\n"
                                u"dataset\nv:STRING\none\ntwo\nthree\n\n"
                                u"dataset\nv:STRING\nsecond\n\n";
    // The text has 97 characters, so size 1 gives 97 parts, 64 gives two and 1000 gives a single
    // part that is first and last at once.
    for (int size : {1, 2, 3, 5, 8, 13, 64, 1000}) {
        SCOPED_TRACE(size);
        tr->SetCtxVar(Xe_WString(u"log"), Xe_Variant(Xe_WString(u"")), 0);
        Local(u"ds")->DeleteAll();
        Local(u"other")->DeleteAll();
        // The first unnamed dataset is addressed as "output", the second by a generated name that
        // ends in a number from 0.
        Xe_CommParam* job = Job(u"ds=output other=Transaction_Temporary_DataSet_ID_00000000");
        job->m_pStreamInfo = new Xe_StreamInfo_DatasetComm;
        job->m_pStreamInfo->m_outMap.SetStr(job->m_strOutDatasets);
        job->m_pStreamInfo->m_nStreamKind = 0x30;
        // Reading starts at the line of variables, because the "CSV:" line before it counts as
        // taken.
        job->m_pStreamInfo->m_nPhase = XE_PHASE_VARLIST;
        job->m_nCacheLevel = 0;
        job->m_answer.Empty();
        for (size_t at = 0; at < text.size(); at += (size_t)size) {
            const std::u16string part = text.substr(at, (size_t)size);
            // Appending keeps whatever the form left unread from the part before, such as half a
            // row, in front of the new characters. Sizes count 16-bit characters, hence the factor
            // 2 for bytes, and a cut does not split a character.
            job->m_answer.Append(reinterpret_cast<const BYTE*>(part.data()), (LONG)(part.size() * 2));
            // The part that reaches the end of the text is marked as the last. With size 64 the
            // part at 0 ends at 64 and is a next one; the part at 64 would end at 128, beyond 97,
            // and is the last.
            job->m_nPartKind = at + (size_t)size >= text.size() ? XE_PART_CSV_LAST : XE_PART_CSV_NEXT;
            tr->SetNextData(job);
        }
        EXPECT_EQ("one,two,three", Values(Local(u"ds")));
        EXPECT_EQ("second", Values(Local(u"other")));
        // The error message from the head reaches the callback, although head and rows may have
        // come in different parts.
        EXPECT_EQ("svc:0:fine;", tr->Var(u"log"));
        EXPECT_EQ("2", Text(job->m_answerVars.Var(u"Total").ToString()));
    }
}

// ds is both input and output, other is an input alone. Reason 0 is the notification of an
// assigned answer and 9 that of an input whose changes were applied; ds must show just the first.
TEST_F(Answers, AnInputThatIsAlsoAnOutputGetsOnlyItsAssignmentsNotification) {
    dstest::EventHost host;
    tr->SetEventHandler(&host);
    for (const char16_t* id : {u"ds", u"other"})
        tr->GetDatasetComp(id)->EventHandlers.AddStr(u"OnLoadCompleted", u"ld", 0);
    Xe_CommParam* job = Job(u"ds=A", u"x=ds:U y=other");
    const Xe_Dataset a = Rows(u"A", {u"new"});
    job->m_datasets.AddDataset(u"A", &a);
    // Gives other an added row, so that the check of its row type at the end has a change to see
    // applied.
    Local(u"other")->AppendRow(1);
    tr->SetDSList(job);
    tr->SetEventHandler(nullptr);
    EXPECT_EQ("new", Values(Local(u"ds")));
    EXPECT_EQ(std::vector<int>{0}, host.Reasons("ds"));    // the assignment's, no second one
    EXPECT_EQ(std::vector<int>{9}, host.Reasons("other")); // an input only
    EXPECT_EQ(1, Local(u"other")->GetRowType(0) & 0xff);   // its changes applied
}

// Every row of a dataset, a line each, its cells as text.
std::string Dump(Xe_Dataset* d) {
    std::string out;
    for (int r = 0, n = d->GetRowCountNF(); r < n; ++r) {
        for (int c = 0, m = d->GetColCount(); c < m; ++c)
            out += (c ? "," : "") + Text(d->GetColumnNN(r, c).ToString());
        out += "\n";
    }
    return out;
}

// Whole answers of each stream format handed to the form in parts of many sizes.
class PartAnswers : public Answers {
protected:
    struct Outcome {
        std::string ds, other, log;
        int parts = 0;
    };
    // Hands one stream to the form in parts whose sizes come from nextSize, and returns what the
    // form holds afterwards. Both datasets and the log are emptied first and the job is new, so
    // rounds do not influence each other.
    template <typename NextSize>
    Outcome Deliver(const Xe_Buffer& stream, NextSize&& nextSize) {
        tr->SetCtxVar(Xe_WString(u"log"), Xe_Variant(Xe_WString(u"")), 0);
        Local(u"ds")->DeleteAll();
        Local(u"other")->DeleteAll();
        Xe_CommParam* job = Job(u"ds=output other=extra");
        job->m_nCacheLevel = 0;
        job->m_pStreamInfo = new Xe_StreamInfo_DatasetComm;
        job->m_pStreamInfo->m_outMap.SetStr(job->m_strOutDatasets);
        parttest::Delivery delivery(*job);
        Outcome out;
        out.parts = delivery.Run(*tr, stream, nextSize);
        out.ds = Dump(Local(u"ds"));
        out.other = Dump(Local(u"other"));
        out.log = tr->Var(u"log");
        return out;
    }
};

TEST_F(PartAnswers, EveryFormatCutAnywhereGivesTheWholeAnswersRowsAndOneCallback) {
    Xe_VariableList vars;
    vars.AddStr(u"ErrorCode", u"0");
    vars.AddStr(u"ErrorMsg", u"fine");
    const Xe_Dataset output = dstest::Rows(u"output", 300);
    const Xe_Dataset extra = dstest::Rows(u"extra", 7, 1000);
    struct {
        const char* name;
        Xe_Buffer stream;
    } formats[] = {{"binary", dstest::BinaryStream(vars, {&output, &extra})},
                   {"csv", dstest::CsvStream(vars, {&output, &extra})},
                   {"xml", dstest::XmlStream(vars, {&output, &extra})}};
    // Fixed sizes cut every head somewhere (1 byte cuts each of them everywhere); the
    // seeded rounds mix small and large parts.
    const std::vector<std::vector<int>> tables = {{1}, {2}, {3}, {5, 1}, {17, 2, 40}, {64}, {700}};
    for (auto& f : formats) {
        SCOPED_TRACE(f.name);
        // The answer in one piece is the standard for the cut ones. 1 << 24 is about 16.8 million,
        // more than any of these streams needs.
        const Outcome whole = Deliver(f.stream, [] { return 1 << 24; });
        ASSERT_EQ(1, whole.parts);
        // Without these checks two equally empty results would pass as equal further down.
        ASSERT_EQ(300, Local(u"ds")->GetRowCountNF());
        ASSERT_EQ(7, Local(u"other")->GetRowCountNF());
        ASSERT_EQ(0u, whole.log.find("svc:0:")) << whole.log;
        // Each callback writes one semicolon at its end and the message has none, so the number of
        // semicolons is the number of callbacks.
        ASSERT_EQ(1, std::count(whole.log.begin(), whole.log.end(), ';')) << whole.log;
        std::vector<std::vector<int>> rounds = tables;
        // A fixed seed gives the same sizes on each run, so a failing cut can be repeated.
        std::mt19937 random(11);
        for (int r = 0; r < 4; ++r) {
            std::vector<int> sizes;
            // The first seeded round has sizes from 1 to 9, the other three from 1 to 900.
            for (int i = 0; i < 64; ++i) sizes.push_back(1 + (int)(random() % (r == 0 ? 9 : 900)));
            rounds.push_back(sizes);
        }
        for (const std::vector<int>& sizes : rounds) {
            size_t at = 0;
            // The sizes are used in turn and start over at the end: {17, 2, 40} cuts 17, 2, 40, 17
            // and so on until the stream is used up.
            const Outcome cut = Deliver(f.stream, [&] { return sizes[at++ % sizes.size()]; });
            SCOPED_TRACE("first size " + std::to_string(sizes[0]) + ", " +
                         std::to_string(cut.parts) + " parts");
            // Guards the test itself: a round that delivered everything in one part would compare
            // the whole answer with itself.
            EXPECT_LT(1, cut.parts);
            EXPECT_EQ(whole.ds, cut.ds);
            EXPECT_EQ(whole.other, cut.other);
            // One callback, with code 0.
            EXPECT_EQ(0u, cut.log.find("svc:0:")) << cut.log;
            EXPECT_EQ(1, std::count(cut.log.begin(), cut.log.end(), ';')) << cut.log;
        }
    }
}

} // namespace
