// Group transactions: slots, starting, priority rules, cancelling, completion and the
// script members. The container's start of a transaction is replaced by a recorder
// here, which can also play the job that takes the entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_GroupTransaction.h"

namespace {

// A null string pointer becomes an empty text, because building a std::u16string from null is
// undefined.
std::u16string Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? p : u"";
}

// The arguments of one recorded start that the tests look at; the group pointers are borrowed and
// only compared.
struct Start {
    std::u16string id;
    int slot;
    Xe_GroupTransactionObject* group;
    Xe_GroupTransactionObject* root;
    int sequence;
    int option;
};

std::vector<Start> g_starts;
// What the replaced start returns: 0 accepts the transaction, and a test sets -1 to have it
// refused.
LONG g_answer = 0;
bool g_jobTakesEntry = false;
// Owns the jobs made by the recorder. Entries keep only raw pointers to them, so a job can still
// be inspected after its entry has been freed.
std::vector<std::unique_ptr<Xe_CommParam>> g_jobs;

} // namespace

// Defines the container's own member for this test program, so its signature must stay equal to
// the class declaration. It stands outside the unnamed namespace because a member can only be
// defined in a namespace enclosing its class.
LONG Xe_Container::Transaction(const Xe_WString& serviceId, const Xe_WString&, const Xe_WString&,
                               const Xe_WString&, const Xe_WString&, const Xe_WString&,
                               int option, Xe_GroupTransactionObject* rootGroup,
                               int callbackSequence, Xe_GroupTransactionObject* owningGroup,
                               int entrySlot) {
    // Recorded before the answer is given, so refused starts are listed too.
    g_starts.push_back({Text(serviceId), entrySlot, owningGroup,
                        rootGroup, callbackSequence, option});
    // Links job and entry in both directions, as a start that takes the entry would: the job knows
    // its group and slot, and the entry knows its job and is marked running. Without this flag the
    // entry has no job, and cancelling has nothing to stop.
    if (g_jobTakesEntry && owningGroup) {
        auto job = std::make_unique<Xe_CommParam>();
        job->m_pOwningGroup = owningGroup;
        job->m_nEntrySlot = entrySlot;
        owningGroup->m_entries.SetJob(entrySlot, job.get());
        owningGroup->m_entries.SetStat(entrySlot, XE_TR_RUNNING);
        g_jobs.push_back(std::move(job));
    }
    return g_answer;
}

namespace {

class GroupTR : public testing::Test {
protected:
    void SetUp() override {
        g_starts.clear();
        g_answer = 0;
        g_jobTakesEntry = false;
    }
    void TearDown() override {
        // The groups are locals of the test bodies and are already destroyed here, so the jobs
        // lose their link before they are destroyed themselves.
        for (auto& job : g_jobs) job->m_pOwningGroup = nullptr;
        g_jobs.clear();
    }
    // Adds a transaction with fixed texts, leaving only id and priority to the test. The group's
    // own container is passed on, and the result is AddTR's: 0 when accepted, -1 when refused.
    static LONG Add(Xe_GroupTransactionObject& g, const WCHAR* id, const WCHAR* priority = u"") {
        return g.AddTR(g.m_pContainer, id, u"url", u"in", u"out", u"arg", u"cb", priority, 0);
    }
    Xe_Form form;
};

TEST_F(GroupTR, SlotsStartAtZeroAndAFullListWithAHoleGrowsByThirtyTwo) {
    // The 8 is the number of transaction slots and the 4 that of sub-group slots.
    Xe_GroupTransactionObject g(&form, XE_TR_BATCH, 8, 4);
    ASSERT_EQ(0, Add(g, u"a"));
    EXPECT_EQ(0, g.m_entries.GetFirstIndex());
    EXPECT_EQ(0, g.m_entries.GetLastIndex());
    for (int i = 1; i < 8; ++i) ASSERT_EQ(0, Add(g, u"b"));
    // Slot 3 is now a hole, but the last used slot is 7, the end of the list, so no free index is
    // reported. The next add therefore grows the list from 8 to 40 and takes slot 8 instead of
    // filling the hole. The count is 8 again: eight added, one deleted, one added.
    ASSERT_EQ(0, g.DelTR(3));
    EXPECT_EQ(-1, g.m_entries.GetFreeIndex());
    ASSERT_EQ(0, Add(g, u"c"));
    EXPECT_EQ(40, g.m_entries.m_nSize);
    EXPECT_EQ(u"c", Text(g.m_entries.GetTR(8)->strID));
    EXPECT_EQ(8, g.CountTR());
    // After the last used slot the list goes on circularly.
    EXPECT_EQ(9, g.m_entries.GetFreeIndex());
}

TEST_F(GroupTR, SetTRRefillsAndPriorityWordsIgnoreCase) {
    Xe_GroupTransactionObject g(&form, XE_TR_BATCH, 8, 4);
    // SetTR names its slot, so on an empty list slot 5 becomes both the first and the last used
    // index.
    ASSERT_EQ(0, g.SetTR(5, &form, u"x", u"", u"", u"", u"", u"", u"lastnew", 3));
    EXPECT_EQ(5, g.m_entries.GetFirstIndex());
    EXPECT_EQ(5, g.m_entries.GetLastIndex());
    EXPECT_EQ(XE_TR_LASTNEW, g.m_entries.GetTR(5)->nPriority);
    // Refilling slot 5 replaces its entry, so the count stays 1. "Last" is not one of the priority
    // words and gives the normal priority.
    ASSERT_EQ(0, g.SetTR(5, &form, u"x", u"", u"", u"", u"", u"", u"Last", 3));
    EXPECT_EQ(XE_TR_NORMAL, g.m_entries.GetTR(5)->nPriority);
    EXPECT_EQ(1, g.CountTR());
    // With 8 slots the highest index is 7. Unlike AddTR, SetTR does not grow the list.
    EXPECT_EQ(-1, g.SetTR(8, &form, u"x", u"", u"", u"", u"", u"", u"", 0));
    // The new entry goes behind the last used slot, 5, although slots 0 to 4 are free.
    ASSERT_EQ(0, Add(g, u"y", u"FIRSTNEW"));
    EXPECT_EQ(XE_TR_FIRSTNEW, g.m_entries.GetTR(6)->nPriority);
}

TEST_F(GroupTR, RealTimeFirstNewDropsTheSecondCallAndLastNewStopsTheFirstJob) {
    g_jobTakesEntry = true;
    Xe_GroupTransactionObject firstNew(&form, XE_TR_REALTIME, 4, 4);
    ASSERT_EQ(0, Add(firstNew, u"svc", u"FirstNew"));
    // The ids match regardless of case, so the second call counts as the same service while the
    // first still runs. It returns 0 although it is dropped: no second start and no second entry.
    ASSERT_EQ(0, Add(firstNew, u"SVC", u"FirstNew"));
    EXPECT_EQ(1u, g_starts.size());
    EXPECT_EQ(1, firstNew.CountTR());
    EXPECT_EQ(XE_TR_RUNNING, firstNew.m_entries.GetStat(0));

    g_starts.clear();
    Xe_GroupTransactionObject lastNew(&form, XE_TR_REALTIME, 4, 4);
    ASSERT_EQ(0, Add(lastNew, u"svc", u"LastNew"));
    // Fetched before the second add, which frees slot 0. The job itself stays alive in g_jobs, so
    // its stop flag can be read afterwards.
    Xe_CommParam* first = lastNew.m_entries.GetTR(0)->pJob;
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(0, Add(lastNew, u"svc", u"LastNew"));
    EXPECT_EQ(1, first->m_bStop);
    EXPECT_EQ(2u, g_starts.size());
    EXPECT_EQ(1, lastNew.CountTR());
    // The newer call runs in slot 1 and slot 0 is empty, so the count stays 1 even though two
    // starts were made.
    EXPECT_EQ(XE_TR_RUNNING, lastNew.m_entries.GetStat(1));
    EXPECT_EQ(0, lastNew.m_entries.IsUsed(0));
}

TEST_F(GroupTR, LockedGroupsRefuseChanges) {
    Xe_GroupTransactionObject running(&form, XE_TR_BATCH, 4, 4);
    Xe_GroupTransactionObject other(&form, XE_TR_BATCH, 4, 4);
    ASSERT_EQ(0, Add(running, u"a"));
    // Setting the state by hand is enough to lock the group; from here adding, replacing and
    // deleting answer -1 until the state is reset.
    running.m_nState = XE_TR_RUNNING;
    EXPECT_EQ(-1, Add(running, u"b"));
    EXPECT_EQ(-1, running.SetTR(0, &form, u"a", u"", u"", u"", u"", u"", u"", 0));
    EXPECT_EQ(-1, running.AddGroup(&form, &other));
    EXPECT_EQ(-1, running.SetGroup(0, &form, &other));
    EXPECT_EQ(-1, running.DelTR(0));
    EXPECT_EQ(-1, running.DelGroup(0, 1));
    running.m_nState = 0;

    Xe_GroupTransactionObject holder(&form, XE_TR_REALTIME, 4, 4);
    Xe_GroupTransactionObject named(&form, XE_TR_BATCH, 4, 4);
    // Not empty: an empty copy finishes and leaves the holder as it starts.
    ASSERT_EQ(0, Add(named, u"n"));
    // A real-time holder stores a copy of a batch group and starts it at once, so the clone
    // fetched below is a different object from "named".
    ASSERT_EQ(0, holder.AddGroup(&form, &named));
    Xe_GroupTransactionObject* clone = holder.m_subGroups.GetGroup(0);
    ASSERT_NE(nullptr, clone);
    // Even as a real-time group, the clone takes no additions from outside while it sits in its
    // holder.
    clone->m_nRunType = XE_TR_REALTIME;
    EXPECT_EQ(-1, Add(*clone, u"a"));
    EXPECT_EQ(-1, clone->SetTR(0, &form, u"a", u"", u"", u"", u"", u"", u"", 0));
    EXPECT_EQ(-1, clone->AddGroup(&form, &other));
    EXPECT_EQ(-1, clone->SetGroup(0, &form, &other));
}

TEST_F(GroupTR, BatchGroupsRefuseItselfAParentedGroupAndAnyAncestor) {
    // Groups are counted by reference and begin with one, the creator's, which the test gives back
    // with Release at the end.
    auto* a = new Xe_GroupTransactionObject(&form, XE_TR_BATCH, 4, 4);
    auto* b = new Xe_GroupTransactionObject(&form, XE_TR_BATCH, 4, 4);
    auto* c = new Xe_GroupTransactionObject(&form, XE_TR_BATCH, 4, 4);
    // A group held by itself or by a descendant would make a loop that walks through the tree
    // could not leave, so AddGroup and SetGroup look up the whole chain of parents.
    EXPECT_EQ(-1, a->AddGroup(&form, a));
    ASSERT_EQ(0, a->AddGroup(&form, b));
    ASSERT_EQ(0, b->AddGroup(&form, c));
    EXPECT_EQ(-1, c->AddGroup(&form, a));      // a loop through two levels
    EXPECT_EQ(-1, b->SetGroup(1, &form, a));   // a loop through one
    EXPECT_EQ(-1, a->AddGroup(&form, c));      // c already has a parent
    // One reference from the creator and one from a. The refused calls on b and a have added none.
    EXPECT_EQ(2, b->GetRefCount());            // the parent's reference
    b->Release();
    c->Release();
    a->Release();
}

TEST_F(GroupTR, AScriptGroupOutlivesItsBatchParentsDelGroup) {
    Xe_GroupTransactionObject parent(&form, XE_TR_BATCH, 4, 4);
    auto* child = new Xe_GroupTransactionObject(&form, XE_TR_BATCH, 4, 4);
    ASSERT_EQ(0, Add(*child, u"a"));
    ASSERT_EQ(0, parent.AddGroup(&form, child));
    // The parent drops only its own reference: the count goes from 2 to 1, the parent link is
    // cleared and the child keeps its entry. With no parent left, the child can be added again
    // below.
    ASSERT_EQ(0, parent.DelGroup(0, 1));
    EXPECT_EQ(1, child->GetRefCount());
    EXPECT_EQ(nullptr, child->m_pParent);
    EXPECT_EQ(1, child->CountTR());
    ASSERT_EQ(0, parent.AddGroup(&form, child));
    child->Release(); // the script lets go; the parent still holds it
    // The result is the number of slots, 4, not the number of groups removed, which is 1.
    EXPECT_EQ(4, parent.ClearGroup());
    EXPECT_EQ(0, parent.CountGroup());
}

TEST_F(GroupTR, StartsGoInSlotOrderWithTheRootsSequence) {
    Xe_GroupTransactionObject root(&form, XE_TR_BATCH, 4, 4);
    auto* sub = new Xe_GroupTransactionObject(&form, XE_TR_BATCH, 4, 4);
    Xe_Variant seq(u"Seq");
    root.SetProperty(u"CallBackSequence", nullptr, seq);
    // Slot 2 is filled before slot 0, so the expected order r0, r2 can only come from the slots,
    // not from the order of the calls.
    ASSERT_EQ(0, root.SetTR(2, &form, u"r2", u"", u"", u"", u"", u"", u"", 0));
    ASSERT_EQ(0, root.SetTR(0, &form, u"r0", u"", u"", u"", u"", u"", u"", 5));
    ASSERT_EQ(0, sub->SetTR(1, &form, u"s1", u"", u"", u"", u"", u"", u"", 0));
    ASSERT_EQ(0, root.SetGroup(3, &form, sub));
    // The root took its own reference in SetGroup, so sub stays valid for the checks below.
    sub->Release();
    Xe_Variant result;
    ASSERT_EQ(0, root.GetProperty(u"Transaction", nullptr, result));
    // The unused slot 1 lies inside the range 0..2 and is counted, so the result is 4 while only 3
    // transactions start.
    EXPECT_EQ(3 + 1, result.ToInteger()); // range sizes: 0..2 and 3..3
    ASSERT_EQ(3u, g_starts.size());
    EXPECT_EQ(u"r0", g_starts[0].id);
    EXPECT_EQ(5, g_starts[0].option);
    EXPECT_EQ(u"r2", g_starts[1].id);
    EXPECT_EQ(u"s1", g_starts[2].id);
    for (const Start& s : g_starts) {
        // The sub-group's own sequence was not set; its transaction still gets the one given to
        // the root, along with the root itself.
        EXPECT_EQ(XE_TR_SEQ, s.sequence);
        EXPECT_EQ(&root, s.root);
    }
    EXPECT_EQ(sub, g_starts[2].group);
    EXPECT_EQ(XE_TR_RUNNING, root.GetTRStat());
    EXPECT_EQ(XE_TR_RUNNING, sub->GetTRStat());

    Xe_GroupTransactionObject empty(&form, XE_TR_BATCH, 4, 4);
    // A marker state: with nothing to start, the group returns 0 and leaves its state as it was.
    empty.m_nState = 90;
    ASSERT_EQ(0, empty.GetProperty(u"Transaction", nullptr, result));
    EXPECT_EQ(0, result.ToInteger());
    EXPECT_EQ(90, empty.GetTRStat());
}

TEST_F(GroupTR, ABatchGroupWithACancelledEntryFinishesWithTheRest) {
    Xe_GroupTransactionObject root(&form, XE_TR_BATCH, 4, 4);
    auto* sub = new Xe_GroupTransactionObject(&form, XE_TR_BATCH, 4, 4);
    ASSERT_EQ(0, Add(*sub, u"a"));
    ASSERT_EQ(0, Add(*sub, u"b"));
    ASSERT_EQ(0, root.AddGroup(&form, sub));
    sub->Release();
    Xe_Variant result;
    root.GetProperty(u"Transaction", nullptr, result);
    // Only slot 1 is cancelled. The group is not done yet, because entry 0 is still open.
    ASSERT_EQ(0, sub->CancelSingle(1));
    EXPECT_EQ(XE_TR_CANCELLED, sub->m_entries.GetStat(1));
    EXPECT_EQ(0, sub->CheckTRStatAll(90, 5));
    // The recorder takes no entry in this test, so the test plays the end of entry 0 itself. One
    // finished and one cancelled entry are enough for the group to count as complete.
    sub->SetTRStatTR(0, XE_TR_FINISHED);
    ASSERT_EQ(1, sub->CheckTRStatAll(90, 5));
    // Finishing the sub-group reaches its parent: it is the root's only content, so the root is
    // finished too.
    sub->SetTRStat(XE_TR_FINISHED);
    EXPECT_EQ(XE_TR_FINISHED, root.GetTRStat());
    EXPECT_EQ(1, root.CheckTRStatAll(0, 6));
    EXPECT_EQ(0, root.CheckTRStatAll(90, 2));
}

TEST_F(GroupTR, ARefusedStartDoesNotLeaveItsEntryRunning) {
    g_answer = -1;
    Xe_GroupTransactionObject holder(&form, XE_TR_REALTIME, 4, 4);
    // A real-time group starts inside AddTR, so the refusal comes straight back and the entry is
    // removed again.
    EXPECT_EQ(-1, Add(holder, u"a"));
    EXPECT_EQ(0, holder.CountTR());

    Xe_GroupTransactionObject batch(&form, XE_TR_BATCH, 4, 4);
    // A batch group only stores the entry here, so AddTR succeeds despite the refusing answer. The
    // refusal appears when the group is started: the entry stays, marked finished with the error
    // code -1, and the group can finish instead of waiting for an answer that will not come.
    ASSERT_EQ(0, Add(batch, u"a"));
    Xe_Variant result;
    batch.GetProperty(u"Transaction", nullptr, result);
    EXPECT_EQ(XE_TR_FINISHED, batch.m_entries.GetStat(0));
    EXPECT_EQ(-1, batch.m_entries.GetTR(0)->nErrorCode);
    EXPECT_EQ(XE_TR_FINISHED, batch.GetTRStat());
    // Counted, then reset once the group's callbacks ran after the start returned.
    EXPECT_EQ(0, batch.m_nErrorCount);
}

TEST_F(GroupTR, JobLinksSurviveGrowthAndAFreedSlotIsNoLongerTheJobs) {
    g_jobTakesEntry = true;
    Xe_GroupTransactionObject g(&form, XE_TR_BATCH, 2, 2);
    ASSERT_EQ(0, Add(g, u"a"));
    ASSERT_EQ(0, Add(g, u"b"));
    Xe_Variant result;
    g.GetProperty(u"Transaction", nullptr, result);
    Xe_CommParam* job = g.m_entries.GetTR(0)->pJob;
    ASSERT_NE(nullptr, job);
    // A running group refuses additions, so the state is reset to let the third entry in. Both
    // slots are used, and the list grows from 2 to 34.
    g.m_nState = 0;
    ASSERT_EQ(0, Add(g, u"c"));
    EXPECT_EQ(34, g.m_entries.m_nSize);
    // The link is checked by slot and job together: after the growth the job still belongs to slot
    // 0, and slot 1 has a job of its own.
    EXPECT_EQ(1, g.m_entries.IsJobOf(0, job));
    EXPECT_EQ(0, g.m_entries.IsJobOf(1, job));
    ASSERT_EQ(0, g.DelTR(0));
    EXPECT_EQ(0, g.m_entries.IsJobOf(0, job));
    // Slot 0 is in use again, but by another transaction. The old job must not match it, or a late
    // answer would be booked on the wrong entry.
    g.SetTR(0, &form, u"d", u"", u"", u"", u"", u"", u"", 0);
    EXPECT_EQ(0, g.m_entries.IsJobOf(0, job));
}

TEST_F(GroupTR, CancellingARealTimeCloneDestroysIt) {
    g_jobTakesEntry = true;
    Xe_GroupTransactionObject holder(&form, XE_TR_REALTIME, 4, 4);
    Xe_GroupTransactionObject named(&form, XE_TR_BATCH, 4, 4);
    named.m_strTRID = u"G";
    ASSERT_EQ(0, Add(named, u"a"));
    // The holder copies the group and starts the copy at once, which is why one start is already
    // recorded before anything is run explicitly.
    ASSERT_EQ(0, holder.AddGroup(&form, &named));
    ASSERT_EQ(1u, g_starts.size());
    Xe_CommParam* job = g_jobs.back().get();
    Xe_Variant result;
    ASSERT_EQ(0, holder.GetProperty(u"Cancel", nullptr, result));
    EXPECT_EQ(1, result.ToInteger());
    EXPECT_EQ(1, job->m_bStop);
    // Cancelling has destroyed the clone this pointer led to, so the job must not keep it.
    job->m_pOwningGroup = nullptr;
    EXPECT_EQ(0, holder.CountGroup());
    EXPECT_EQ(XE_TR_FINISHED, holder.GetTRStat());
    // The clone had entries of its own; the group it was copied from still has its transaction.
    EXPECT_EQ(1, named.CountTR());
}

// ---- the script members

Xe_VariantList Args(std::initializer_list<Xe_Variant> values) {
    Xe_VariantList list;
    for (const Xe_Variant& v : values) list.AddRefVar(v);
    return list;
}

// Wraps a variable as a by-reference argument, so a script method can write its result into it.
// The target must outlive the argument list.
Xe_Variant Ref(Xe_Variant& target) {
    Xe_Variant v;
    v.SetReference(&target);
    return v;
}

TEST_F(GroupTR, PropertiesMapTheirWordsAndKeepTheText) {
    Xe_GroupTransactionObject g(&form);
    struct Row {
        const WCHAR* name;
        const WCHAR* text;
        // Points into the group under test, so the loop can compare the number behind a property
        // directly.
        const int* field;
        int expected;
    } rows[] = {
        {u"RunType", u"realtime", &g.m_nRunType, XE_TR_REALTIME},
        {u"RunType", u"x", &g.m_nRunType, XE_TR_BATCH},
        {u"GroupCallType", u"Batch", &g.m_nGroupCallType, 2},
        {u"GroupCallType", u"RealTime", &g.m_nGroupCallType, 1},
        {u"GroupCallType", u"", &g.m_nGroupCallType, 3},
        {u"CallBackSequence", u"Sequencial", &g.m_nCallBackSequence, XE_TR_SEQ},
        {u"CallBackSequence", u"SeqAsd", &g.m_nCallBackSequence, XE_TR_SEQ},
        {u"CallBackSequence", u"SeqDec", &g.m_nCallBackSequence, XE_TR_SEQDEC},
        {u"CallBackSequence", u"Normal", &g.m_nCallBackSequence, XE_TR_NORMAL},
        {u"ThreadPriority", u"FirstNew", &g.m_nThreadPriority, XE_TR_FIRSTNEW},
        {u"ThreadPriority", u"LastNew", &g.m_nThreadPriority, XE_TR_LASTNEW},
        {u"ThreadPriority", u"Newest", &g.m_nThreadPriority, XE_TR_NORMAL},
        {u"RunDelay", u"250", &g.m_nRunDelay, 250},
    };
    // Rows of one property follow each other on the same group. "x" comes after "realtime", so the
    // batch type shows that an unknown word falls back and does not merely leave the old value.
    // Reading back gives the text as written, even for such words.
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(&r - rows));
        ASSERT_EQ(0, g.SetProperty(r.name, nullptr, Xe_Variant(r.text)));
        EXPECT_EQ(r.expected, *r.field);
        Xe_Variant back;
        ASSERT_EQ(0, g.GetProperty(r.name, nullptr, back));
        EXPECT_EQ(std::u16string(r.text), Text(back.ToString()));
    }
    EXPECT_EQ(-2, g.SetProperty(u"Nope", nullptr, Xe_Variant(u"1")));
    Xe_Variant v;
    EXPECT_EQ(-2, g.GetProperty(u"Nope", nullptr, v));
    // These totals cover the whole property and method maps and have to change whenever a member
    // is added or removed.
    EXPECT_EQ(7, g.GetObjPropMapCount());
    EXPECT_EQ(21, g.GetObjMethodMapCount());
    Xe_WString text;
    EXPECT_EQ(1, g.ConvToString(text));
    EXPECT_EQ(u"[Xe_GroupTransactionObject]", Text(text));
}

TEST_F(GroupTR, MethodsCheckArgumentsAndFillOnlyVariables) {
    Xe_GroupTransactionObject g(&form, XE_TR_BATCH, 32, 32);
    Xe_Variant result;
    struct Short {
        const WCHAR* name;
        int given;
    } shorts[] = {{u"AddTR", 5}, {u"SetTR", 6}, {u"GetTR", 1}, {u"GetGroup", 1},
                  {u"AddGroup", 0}, {u"SetGroup", 1}, {u"DelTR", 0}};
    for (const Short& s : shorts) {
        Xe_VariantList args;
        for (int i = 0; i < s.given; ++i) args.Add(Xe_Variant((LONG)0));
        // The 7 shows whether the call writes its result: with too few arguments these methods set
        // 0 besides returning the error, while DelGroup below leaves the 7 alone.
        result = (LONG)7;
        EXPECT_EQ((LONG)0x83b01008, g.GetProperty(s.name, &args, result));
        EXPECT_EQ(0, result.ToInteger());
    }
    result = (LONG)7;
    EXPECT_EQ((LONG)0x83b01008, g.GetProperty(u"DelGroup", nullptr, result));
    EXPECT_EQ(7, result.ToInteger());

    Xe_VariantList add = Args({Xe_Variant(u"svc"), Xe_Variant(u"u"), Xe_Variant(u"i"),
                               Xe_Variant(u"o"), Xe_Variant(u"a"), Xe_Variant(u"cb"),
                               Xe_Variant(u"LastNew")});
    ASSERT_EQ(0, g.GetProperty(u"AddTR", &add, result));
    EXPECT_EQ(1, result.ToInteger());

    Xe_Variant id(u"keep"), url, priority;
    // Only slot 0 is filled, so slot 3 has nothing to give. The call itself still succeeds with 0;
    // the failure is in the result, and the variable keeps its text.
    Xe_VariantList bad = Args({Xe_Variant((LONG)3), Ref(id)});
    ASSERT_EQ(0, g.GetProperty(u"GetTR", &bad, result));
    EXPECT_EQ(0, result.ToInteger());
    EXPECT_EQ(u"keep", Text(id.ToString()));
    // The third argument is a plain value that cannot be written to. Arguments are checked before
    // any is filled, so the valid id variable stays unchanged as well.
    Xe_VariantList notVar = Args({Xe_Variant((LONG)0), Ref(id), Xe_Variant(u"x")});
    ASSERT_EQ(0, g.GetProperty(u"GetTR", &notVar, result));
    EXPECT_EQ(0, result.ToInteger());
    EXPECT_EQ(u"keep", Text(id.ToString()));

    Xe_Variant in, out, arg, cb;
    Xe_VariantList get = Args({Xe_Variant((LONG)0), Ref(id), Ref(url), Ref(in), Ref(out),
                               Ref(arg), Ref(cb), Ref(priority)});
    ASSERT_EQ(0, g.GetProperty(u"GetTR", &get, result));
    EXPECT_EQ(1, result.ToInteger());
    EXPECT_EQ(u"svc", Text(id.ToString()));
    EXPECT_EQ(u"cb", Text(cb.ToString()));
    // The priority comes back as its number, not as the word "LastNew" that was passed in.
    EXPECT_EQ(XE_TR_LASTNEW, priority.ToInteger());

    auto* sub = new Xe_GroupTransactionObject(&form);
    Xe_Variant held;
    held.SetObject(nullptr, nullptr, sub);
    // The variant holds its own reference, so the creator's can go while sub remains usable.
    sub->Release();
    Xe_VariantList addGroup = Args({held});
    ASSERT_EQ(0, g.GetProperty(u"AddGroup", &addGroup, result));
    EXPECT_EQ(1, result.ToInteger());
    Xe_Variant fetched;
    Xe_VariantList getGroup = Args({Xe_Variant((LONG)0), Ref(fetched)});
    ASSERT_EQ(0, g.GetProperty(u"GetGroup", &getGroup, result));
    EXPECT_EQ(1, result.ToInteger());
    ASSERT_EQ(XE_VAR_OBJECT, fetched.vt);
    // A batch group stores the very object it was given, not a copy, so the same pointer comes
    // back.
    EXPECT_EQ(sub, fetched.GetConstObject()->GetObjectW());
    fetched.Clear();
    held.Clear();

    ASSERT_EQ(0, g.GetProperty(u"Count", nullptr, result));
    // Count adds transactions and sub-groups, 1 + 1. Clear instead reports the slots of both
    // lists, 32 + 32 = 64.
    EXPECT_EQ(2, result.ToInteger());
    ASSERT_EQ(0, g.GetProperty(u"Clear", nullptr, result));
    EXPECT_EQ(64, result.ToInteger());
    EXPECT_EQ(0, g.CountTR() + g.CountGroup());
}

} // namespace

namespace {

TEST(GroupLink, AJobOutlivingItsGroupNeverTouchesIt) {
    auto job = std::make_unique<Xe_CommParam>();
    auto group = std::make_unique<Xe_GroupTransactionObject>(nullptr, XE_TR_BATCH, 4, 4);
    ASSERT_EQ(0, group->AddTR(nullptr, u"a", u"url", u"", u"", u"", u"", u"", 0));
    // The job refers to its group by plain pointer plus serial number and holds no reference, so
    // the group may go first.
    job->m_pOwningGroup = group.get();
    job->m_nOwningGroupSerial = group->GetSerial();
    job->m_nEntrySlot = 0;
    group->m_entries.SetJob(0, job.get());
    // While the group is alive, stopping the job also finishes its entry.
    job->Stop();
    EXPECT_EQ(XE_TR_FINISHED, group->m_entries.GetStat(0));
    // Pointer and serial are saved before the group is destroyed. A later group could get the same
    // address, but the serial tells them apart, so IsAlive needs both.
    const ULONGLONG serial = group->GetSerial();
    Xe_GroupTransactionObject* gone = group.get();
    group.reset();
    EXPECT_EQ(0, Xe_GroupTransactionObject::IsAlive(gone, serial));
    // Stopping and clearing the job write into no freed group.
    job->Stop();
    EXPECT_EQ(1, job->m_bStop);
    job->Clear();
}

} // namespace
