// Group transactions: the slot lists of entries and sub-groups, starting, cancelling and
// completing their work, and the script members of the group object.
#include "XePlatformLib/Xe_GroupTransaction.h"

#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeScriptLib/Xe_Script.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeBaseLib/Xe_ThreadMutex.h"
#include "XeClassLib/Xe_MsgCodes.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Keeps a group's transactions in two slot lists, entries and nested groups, and starts, cancels
// and finishes them as a tree that scripts drive through the tables below. A batch group collects
// work until StartParts sends it, while a real-time group starts an entry as it is added. Starting
// runs from StartParts through TransactionGroup to TransactionSingle, which hands the entry to the
// container. Answers may arrive on the calling thread and free groups, so the start loops look
// their group up again at each step. Refused starts wait in a per-thread list until the outermost
// StartScope ends.
constexpr LONG kArgumentError = XE_MSG_BAD_ARGUMENT;
constexpr int kCancelTrace = XE_MSG_APPLICATION_ENDS;
const char kSource[] = "Service\\Comm\\Xe_GroupTransaction";

using xe_text::SameCollated;

// Text that matches neither word, such as an empty or left-out argument, becomes XE_TR_NORMAL,
// which switches the duplicate check in TransactionSingle off instead of failing the call.
int PriorityOf(const Xe_WString& text) {
    if (SameCollated(text, u"FirstNew")) return XE_TR_FIRSTNEW;
    if (SameCollated(text, u"LastNew")) return XE_TR_LASTNEW;
    return XE_TR_NORMAL;
}

// Three spellings lead to the same ascending code, so scripts using any of them behave alike;
// other text falls back to XE_TR_NORMAL.
int SequenceOf(const Xe_WString& text) {
    if (SameCollated(text, u"Seq") || SameCollated(text, u"SeqAsd") ||
        SameCollated(text, u"Sequencial"))
        return XE_TR_SEQ;
    if (SameCollated(text, u"SeqDec")) return XE_TR_SEQDEC;
    return XE_TR_NORMAL;
}

// The test number picks the comparison, with the state on the left: state 2 against value 3 passes
// tests 1, 2 and 3 and fails 0, 4 and 5. An unknown number passes whatever the state is. The
// callers here use 5, so states ranked above the given value count as well.
bool Passes(int state, int value, int test) {
    switch (test) {
    case 0: return state == value;
    case 1: return state != value;
    case 2: return state < value;
    case 3: return state <= value;
    case 4: return state > value;
    case 5: return state >= value;
    default: return true;
    }
}

int ArgCount(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

// A missing argument reads as empty text, which is how optional trailing arguments can be left
// out.
Xe_WString ArgText(const Xe_VariantList* args, int i) {
    return i < ArgCount(args) ? args->GetItemNN(i)->ToString() : Xe_WString();
}

// The caller chooses what a missing number means: -1 for an index, so that the range checks refuse
// it, and 0 for an option.
LONG ArgInt(const Xe_VariantList* args, int i, LONG absent) {
    return i < ArgCount(args) ? args->GetItemNN(i)->ToInteger() : absent;
}

// The variable a by-reference argument names, else null.
Xe_Variant* ArgVariable(const Xe_VariantList* args, int i) {
    if (i >= ArgCount(args)) return nullptr;
    Xe_Variant* v = args->GetItem(i);
    return v && v->vt == XE_VAR_REFERENCE ? v->GetReference() : nullptr;
}

// Takes a group passed directly or through a variable that holds one. Other values, and objects of
// another class, give null, which AddGroup and SetGroup refuse.
Xe_GroupTransactionObject* ArgGroup(const Xe_VariantList* args, int i) {
    if (i >= ArgCount(args)) return nullptr;
    const Xe_Variant* v = args->GetItemNN(i);
    if (v->vt == XE_VAR_REFERENCE) v = v->GetConstReference();
    if (!v || v->vt != XE_VAR_OBJECT) return nullptr;
    const Xe_ObjectHolder* holder = v->GetConstObject();
    return holder ? dynamic_cast<Xe_GroupTransactionObject*>(holder->GetObjectW()) : nullptr;
}

void SetBool(Xe_Variant& result, bool value) {
    result = (LONG)(value ? 1 : 0);
}

// The tables hold pointers to members of the base Xe_Object, hence the casts. Calling through them
// is valid only on an object that really is an Xe_GroupTransactionObject.
#define XE_GT_GET(fn) static_cast<Xe_Object::Xe_PropGetter>(&Xe_GroupTransactionObject::fn)
#define XE_GT_SET(fn) static_cast<Xe_Object::Xe_PropSetter>(&Xe_GroupTransactionObject::fn)
#define XE_GT_METHOD(fn) static_cast<Xe_Object::Xe_MethodFunc>(&Xe_GroupTransactionObject::fn)

_EXPR_OBJPROP_INFO g_props[] = {
    {u"TRID", XE_GT_GET(get_TRID), XE_GT_SET(set_TRID), -1, 0, 0, 1, u"", u"", 0, u"TRID", 0},
    {u"RunType", XE_GT_GET(get_RunType), XE_GT_SET(set_RunType), -1, 0, 0, 1, u"", u"", 0,
     u"RunType", 0},
    {u"RunDelay", XE_GT_GET(get_RunDelay), XE_GT_SET(set_RunDelay), -1, 0, 0, 1, u"", u"0", 0,
     u"RunDelay", 0},
    {u"GroupCallType", XE_GT_GET(get_GroupCallType), XE_GT_SET(set_GroupCallType), -1, 0, 0, 1,
     u"", u"", 0, u"GroupCallType", 0},
    {u"CallBackFunction", XE_GT_GET(get_CallBackFunction), XE_GT_SET(set_CallBackFunction), -1, 0,
     0, 1, u"", u"", 0, u"CallBackFunction", 0},
    {u"CallBackSequence", XE_GT_GET(get_CallBackSequence), XE_GT_SET(set_CallBackSequence), -1, 0,
     0, 1, u"", u"", 0, u"CallBackSequence", 0},
    {u"ThreadPriority", XE_GT_GET(get_ThreadPriority), XE_GT_SET(set_ThreadPriority), -1, 0, 0, 1,
     u"", u"", 0, u"ThreadPriority", 0},
};
constexpr int kPropCount = sizeof g_props / sizeof g_props[0];

_EXPR_OBJMETHOD_INFO g_methods[] = {
    {u"AddTR", XE_GT_METHOD(method_AddTR), -1, 8, 1,
     u"AddTR(strSvcID,strURL,strInDatasets,strOutDatasets,strArgument,strCallbackFunc[,"
     u"strThreadPriority])"},
    {u"AddGroup", XE_GT_METHOD(method_AddGroup), -1, 1, 1,
     u"AddGruop(strGroupID);AddGruop(GroupTRObj)"},
    {u"SetTR", XE_GT_METHOD(method_SetTR), -1, 9, 1,
     u"SetTR(nIndex,strSvcID,strURL,strInDatasets,strOutDatasets,strArgument,strCallbackFunc[,"
     u"strThreadPriority])"},
    {u"SetGroup", XE_GT_METHOD(method_SetGroup), -1, 2, 1,
     u"SetGruop(nIndex,strGroupID);SetGruop(nIndex,GroupTRObj)"},
    {u"GetTR", XE_GT_METHOD(method_GetTR), -1, 1, 1, u"GetTR(nIndex)"},
    {u"GetGroup", XE_GT_METHOD(method_GetGroup), -1, 1, 1, u"GetGruop(nIndex)"},
    {u"DelTR", XE_GT_METHOD(method_DelTR), -1, 1, 1, u"DelTR(nIndex)"},
    {u"DelGroup", XE_GT_METHOD(method_DelGroup), -1, 1, 1, u"DelGruop(nIndex)"},
    {u"Count", XE_GT_METHOD(method_Count), -1, 0, 1, u"Count()"},
    {u"CountTR", XE_GT_METHOD(method_CountTR), -1, 0, 1, u"CountTR()"},
    {u"CountGroup", XE_GT_METHOD(method_CountGroup), -1, 0, 1, u"CountGroup()"},
    {u"Clear", XE_GT_METHOD(method_Clear), -1, 0, 0, u"Clear()"},
    {u"ClearTR", XE_GT_METHOD(method_ClearTR), -1, 0, 0, u"ClearTR()"},
    {u"ClearGroup", XE_GT_METHOD(method_ClearGroup), -1, 0, 0, u"ClearGroup()"},
    {u"Transaction", XE_GT_METHOD(method_Transaction), -1, 4, 1,
     u"Transaction(strCallbackFunc,strCallbackSequence[,strThreadPriority])"},
    {u"TransactionTR", XE_GT_METHOD(method_TransactionTR), -1, 4, 1,
     u"TransactionTR(strCallbackFunc,strCallbackSequence[,strThreadPriority])"},
    {u"TransactionGroup", XE_GT_METHOD(method_TransactionGroup), -1, 4, 1,
     u"TransactionGroup(strCallbackFunc,strCallbackSequence[,strThreadPriority])"},
    {u"Cancel", XE_GT_METHOD(method_Cancel), -1, 0, 0, u"Cancel()"},
    {u"CancelTR", XE_GT_METHOD(method_CancelTR), -1, 0, 0, u"CancelTR()"},
    {u"CancelGroup", XE_GT_METHOD(method_CancelGroup), -1, 0, 0, u"CancelGroup()"},
    {u"Close", XE_GT_METHOD(method_Close), -1, 0, 0, u"Close()"},
};
constexpr int kMethodCount = sizeof g_methods / sizeof g_methods[0];

Xe_ExprTables g_tables(g_props, kPropCount, g_methods, kMethodCount);

} // namespace

// ---------------------------------------------------------------- slot list

int Xe_PtrTRList::IsUsed(int slot) const {
    if (slot < 0 || slot >= m_nSize) return 0;
    // Slot 3 in use holds the number 3 and a free one holds -1. Slot 0 in use holds 0, the same as
    // a null pointer, so entry slots must not be tested for null.
    if (m_nKind == 1) return (intptr_t)Items(slot) == slot ? 1 : 0;
    return Items(slot) != nullptr ? 1 : 0;
}

// Gives null for an entry list, a free slot and an index out of range, so callers may pass a
// group's m_nIndexInParent even while it is -1.
Xe_GroupTransactionObject* Xe_PtrTRList::GetGroup(int slot) const {
    if (m_nKind != 2 || slot < 0 || slot >= m_nSize) return nullptr;
    return static_cast<Xe_GroupTransactionObject*>(Items(slot));
}

// Empties the slots but keeps the capacity, and returns that capacity, not the number of items
// removed. Sub-group pointers are simply dropped here, so ClearGroup has to release the groups
// first; likewise jobs must be stopped before, because Reset forgets their links.
int Xe_PtrTRList::Clear() {
    for (int i = 0; i < m_nSize; ++i) {
        Set(i, m_nKind == 1 ? (void*)(intptr_t)-1 : nullptr);
        if (m_pEntries) m_pEntries[i].Reset();
    }
    m_nFirst = m_nLast = -1;
    m_nCount = 0;
    return m_nSize;
}

// Looks just past the last used slot, wraps at the end and gives up on reaching the first used
// one. With 4 slots and 1 to 3 used, 4 % 4 leads to slot 0, which is free. With 0, 1 and 3 used
// the search meets slot 0 at once and returns -1, so a gap inside the range is not reused and the
// caller grows the list.
int Xe_PtrTRList::GetFreeIndex() const {
    if (m_nSize <= 0) return -1;
    if (m_nFirst < 0 || m_nLast < 0) return 0;
    int slot = (m_nLast + 1) % m_nSize;
    if (slot == m_nFirst) return -1;
    while (IsUsed(slot)) {
        slot = (slot + 1) % m_nSize;
        if (slot == m_nFirst) return -1;
    }
    return slot;
}

// Returns the old size, which is also the index of the first new slot, so AddTR and AddGroup use
// the result directly as their free slot. A negative argument asks for the list's own growth step.
int Xe_PtrTRList::Grow(int slots) {
    if (slots < 0) slots = m_nGrowth;
    const int old = m_nSize;
    const int size = old + slots;
    GetBufferList(size);
    // New slots need the free marker at once: in an entry list that grows from size 0, a null in
    // slot 0 would read as used.
    for (int i = old; i < size; ++i) Set(i, m_nKind == 1 ? (void*)(intptr_t)-1 : nullptr);
    if (m_nKind == 1) {
        // A running entry keeps its job link, so it can still be stopped.
        auto* entries = new XE_TRITEM[size];
        for (int i = 0; i < old && m_pEntries; ++i) entries[i] = m_pEntries[i];
        // Pointers and references to records taken before this point are dead afterwards. Code
        // that may lead to an AddTR, such as a callback, must fetch the record again or work on a
        // copy.
        delete[] m_pEntries;
        m_pEntries = entries;
    }
    m_nSize = size;
    return old;
}

namespace {

// The used range after a slot was taken.
void Widen(int& first, int& last, int slot) {
    // The range covers gaps: 2 to 4 becomes 2 to 7 when slot 7 is taken, though 5 and 6 are still
    // free. Loops over the range therefore test each slot with IsUsed or for a null group.
    if (first < 0 || last < 0) {
        first = last = slot;
        return;
    }
    if (slot < first) first = slot;
    if (slot > last) last = slot;
}

} // namespace

// Fills a free slot or overwrites a used one, and leaves the entry queued with no error and no
// job. Overwriting drops the link to an earlier job without stopping it; that job then no longer
// passes IsJobOf for this slot.
int Xe_PtrTRList::SetItem(int slot, Xe_Container* container, const Xe_WString& id,
                          const Xe_WString& url, const Xe_WString& inDatasets,
                          const Xe_WString& outDatasets, const Xe_WString& argument,
                          const Xe_WString& callback, int priority, int option) {
    if (m_nKind != 1 || slot < 0 || slot >= m_nSize || !m_pEntries) return 0;
    // Has to be read before Set marks the slot as used, otherwise the count would not rise for a
    // new entry.
    const bool wasFree = !IsUsed(slot);
    Set(slot, (void*)(intptr_t)slot);
    XE_TRITEM& e = m_pEntries[slot];
    e.strID = id;
    e.strURL = url;
    e.strInDatasets = inDatasets;
    e.strOutDatasets = outDatasets;
    e.strArgument = argument;
    e.strCallback = callback;
    e.nPriority = priority;
    e.nOption = option;
    e.pContainer = container;
    e.nState = XE_TR_QUEUED;
    e.nErrorCode = 0;
    e.strErrorMsg.Empty();
    e.pJob = nullptr;
    Widen(m_nFirst, m_nLast, slot);
    if (wasFree) ++m_nCount;
    return 1;
}

// Stores the bare pointer. Taking a reference, setting the parent link and releasing a group that
// was in the slot before are the caller's part, as AddGroup and SetGroup do.
int Xe_PtrTRList::SetGroupItem(int slot, Xe_GroupTransactionObject* group) {
    if (m_nKind != 2 || slot < 0 || slot >= m_nSize || !group) return 0;
    const bool wasFree = !IsUsed(slot);
    Set(slot, group);
    Widen(m_nFirst, m_nLast, slot);
    if (wasFree) ++m_nCount;
    return 1;
}

int Xe_PtrTRList::SetTRResult(int slot, int code, const Xe_WString& message) {
    if (m_nKind != 1) return 1;
    if (slot < 0 || slot >= m_nSize || !m_pEntries) return 0;
    m_pEntries[slot].nErrorCode = code;
    m_pEntries[slot].strErrorMsg = message;
    return 1;
}

// Returns the record of a free slot too, so check IsUsed first. The pointer lasts until the list
// grows or is set up again.
XE_TRITEM* Xe_PtrTRList::GetTR(int slot) const {
    if (m_nKind != 1 || slot < 0 || slot >= m_nSize || !m_pEntries) return nullptr;
    return &m_pEntries[slot];
}

// Searches in slot order, so with duplicate ids the lowest slot wins. State -1 accepts an item in
// whatever state it is; -1 as the result means no match.
int Xe_PtrTRList::Find(const Xe_WString& id, int state) const {
    if (m_nFirst < 0 || m_nLast < 0) return -1;
    for (int i = m_nFirst; i <= m_nLast && i < m_nSize; ++i) {
        if (m_nKind == 1) {
            // A free slot inside the range is no entry, whatever id it held.
            if (!IsUsed(i)) continue;
            const XE_TRITEM& e = m_pEntries[i];
            if (xe_stricmpW(e.strID, id) == 0 && (state == -1 || e.nState == state)) return i;
        } else if (const Xe_GroupTransactionObject* g = GetGroup(i)) {
            if (xe_stricmpW(g->m_strTRID, id) == 0 && (state == -1 || g->m_nState == state))
                return i;
        }
    }
    return -1;
}

namespace {

// The range after the slot at an end of it was freed.
void Narrow(const Xe_PtrTRList& list, int slot) {
    // Finds the new ends by scanning for used slots. With 1, 3 and 6 used, freeing 6 moves the
    // last to 3, and freeing 3 instead changes nothing. Freeing the only used slot leaves both
    // ends at -1, the sign of an empty list.
    auto& l = const_cast<Xe_PtrTRList&>(list);
    if (slot == l.m_nFirst) {
        l.m_nFirst = -1;
        for (int i = 0; i < l.m_nSize; ++i)
            if (l.IsUsed(i)) {
                l.m_nFirst = i;
                break;
            }
    }
    if (slot == l.m_nLast) {
        l.m_nLast = -1;
        for (int i = l.m_nSize - 1; i >= 0; --i)
            if (l.IsUsed(i)) {
                l.m_nLast = i;
                break;
            }
    }
}

} // namespace

// Removes the entry and its job link but does not stop the job; CancelSingle stops it before
// coming here. A free slot gives 0 and leaves the count alone.
int Xe_PtrTRList::DelItem(int slot) {
    if (m_nKind != 1 || !IsUsed(slot)) return 0;
    m_pEntries[slot].Reset();
    Set(slot, (void*)(intptr_t)-1);
    --m_nCount;
    // The slot must already read as free here, or the scan in Narrow would find it again and keep
    // the old end.
    Narrow(*this, slot);
    return 1;
}

// Gives up the slot only. The reference the list held on the group is still owed, and
// ReleaseSubGroup settles it.
int Xe_PtrTRList::DelGroupItem(int slot) {
    if (m_nKind != 2 || !IsUsed(slot)) return 0;
    Set(slot, nullptr);
    --m_nCount;
    Narrow(*this, slot);
    return 1;
}

// Tells a job whether the slot is still its own, since the entry may have been deleted and the
// slot filled again meanwhile. The job pointer is compared but not followed, so it may belong to a
// job that is already gone.
int Xe_PtrTRList::IsJobOf(int slot, const Xe_CommParam* job) const {
    return job && m_nKind == 1 && IsUsed(slot) && m_pEntries[slot].pJob == job ? 1 : 0;
}

// ---------------------------------------------------------------- group: life

namespace {

// The live groups and their serials; jobs on workers ask too, hence the lock.
// Both outlive every static group, whatever the order of destruction.
Xe_ThreadMutex& LiveLock() {
    static auto* lock = new Xe_ThreadMutex;
    return *lock;
}
std::unordered_map<const void*, ULONGLONG>& LiveGroups() {
    static auto* live = new std::unordered_map<const void*, ULONGLONG>;
    return *live;
}

} // namespace

void Xe_GroupTransactionObject::Track(const Xe_GroupTransactionObject* group, int add) {
    LiveLock().Lock();
    if (add)
        LiveGroups()[group] = group->GetSerial();
    else
        LiveGroups().erase(group);
    LiveLock().Unlock();
}

// The group pointer serves only as a key and is not followed, so asking about a freed group is
// fine. The serial tells apart two groups that had the same address: if serial 7 was freed and
// serial 9 now lives there, a question with 7 gets 0.
int Xe_GroupTransactionObject::IsAlive(const Xe_GroupTransactionObject* group, ULONGLONG serial) {
    if (!group) return 0;
    LiveLock().Lock();
    const auto it = LiveGroups().find(group);
    const int alive = it != LiveGroups().end() && it->second == serial ? 1 : 0;
    LiveLock().Unlock();
    return alive;
}

Xe_GroupTransactionObject::~Xe_GroupTransactionObject() {
    // Comes first, so that a job or callback asking IsAlive during the teardown below already
    // finds the group gone.
    Track(this, 0);
    if (m_nState == XE_TR_RUNNING) StopAll();
    ClearTR();
    ClearGroup();
    // The parent's slot is freed only if it still holds this group. ReleaseSubGroup cuts the link
    // before its Release, so that path does not enter here.
    if (m_pParent && m_pParent->m_subGroups.GetGroup(m_nIndexInParent) == this)
        m_pParent->m_subGroups.DelGroupItem(m_nIndexInParent);
    m_pParent = nullptr;
}

// Stops the work while the group still counts as alive, then deletes it without looking at the
// reference count.
void Xe_GroupTransactionObject::DestroyObject() {
    StopAll();
    delete this;
}

int Xe_GroupTransactionObject::ConvToString(Xe_WString& text) const {
    text = u"[Xe_GroupTransactionObject]";
    return 1;
}

namespace {

// The group itself or one of its ancestors: linking it below would close a loop.
bool IsSelfOrAncestor(const Xe_GroupTransactionObject* group,
                      const Xe_GroupTransactionObject* candidate) {
    for (const Xe_GroupTransactionObject* g = group; g; g = g->m_pParent)
        if (g == candidate) return true;
    return false;
}

} // namespace

// A batch group takes no changes while it runs. A real-time group goes on accepting work while
// running, but not once it sits under a parent, where its contents came from a copy.
int Xe_GroupTransactionObject::IsLocked() const {
    if (m_nRunType == XE_TR_BATCH) return m_nState == XE_TR_RUNNING;
    return m_pParent != nullptr;
}

// Writes a log line such as CancelSingleTR:3, the text followed by the slot index, and only when
// the container is in system log mode.
void Xe_GroupTransactionObject::Trace(int index, const WCHAR* what) {
    // A form being destroyed frees its groups from its own destructor, where the
    // container shows nothing any more.
    if (!m_pContainer || !m_pContainer->IsSystemLogMode()) return;
    Xe_WString text(what);
    text += Xe_WString::FromInteger(index);
    const Xe_WString code = Xe_WString::FromInteger(kCancelTrace);
    Xe_Result r;
    r.AddMsg(kCancelTrace, kSource, __LINE__, (const WCHAR*)code, (const WCHAR*)text,
             (const WCHAR*)nullptr);
    m_pContainer->OnSystemError(r);
}

// ---------------------------------------------------------------- entries

LONG Xe_GroupTransactionObject::AddTR(Xe_Container* container, const Xe_WString& id,
                                      const Xe_WString& url, const Xe_WString& inDatasets,
                                      const Xe_WString& outDatasets, const Xe_WString& argument,
                                      const Xe_WString& callback, const Xe_WString& priority,
                                      int option) {
    // The result is -1 when nothing was stored and 0 when the entry was queued. A real-time group
    // starts the entry right away and returns the outcome of that start instead.
    if (IsLocked()) return -1;
    int slot = m_entries.GetFreeIndex();
    if (slot < 0) slot = m_entries.Grow(-1);
    if (!m_entries.SetItem(slot, container, id, url, inDatasets, outDatasets, argument, callback,
                           PriorityOf(priority), option))
        return -1;
    // Zero for sequence and priority and -1 for the option mean "not given", so TransactionSingle
    // takes them from the root group and the entry.
    if (IsRealTime()) return TransactionSingle(slot, this, 0, 0, -1);
    return 0;
}

// Does not grow the list: with 10 slots, index 9 is accepted even if it is still free, and 10 is
// refused.
LONG Xe_GroupTransactionObject::SetTR(int index, Xe_Container* container, const Xe_WString& id,
                                      const Xe_WString& url, const Xe_WString& inDatasets,
                                      const Xe_WString& outDatasets, const Xe_WString& argument,
                                      const Xe_WString& callback, const Xe_WString& priority,
                                      int option) {
    if (index < 0 || index >= m_entries.m_nSize || IsLocked()) return -1;
    if (!m_entries.SetItem(index, container, id, url, inDatasets, outDatasets, argument, callback,
                           PriorityOf(priority), option))
        return -1;
    if (IsRealTime()) return TransactionSingle(index, this, 0, 0, -1);
    return 0;
}

// Goes through SetItem so that the copy starts queued, with no job and no error, whatever the
// state of the original. The container is the new one, not the record's.
LONG Xe_GroupTransactionObject::CloneSingle(int index, Xe_Container* container,
                                            const XE_TRITEM& record) {
    return m_entries.SetItem(index, container, record.strID, record.strURL, record.strInDatasets,
                             record.strOutDatasets, record.strArgument, record.strCallback,
                             record.nPriority, record.nOption)
               ? 0
               : -1;
}

int Xe_GroupTransactionObject::FindTR(const Xe_WString& id) const {
    return m_entries.Find(id, -1);
}

Xe_GroupTransactionObject* Xe_GroupTransactionObject::FindGroup(const Xe_WString& id) const {
    const int slot = m_subGroups.Find(id, -1);
    return slot >= 0 ? m_subGroups.GetGroup(slot) : nullptr;
}

// Gives -1 for an index outside the list or while a batch group runs. A free slot inside the list
// also gives 0.
LONG Xe_GroupTransactionObject::DelTR(int index) {
    if (index < 0 || index >= m_entries.m_nSize) return -1;
    if (m_nRunType == XE_TR_BATCH && m_nState == XE_TR_RUNNING) return -1;
    m_entries.DelItem(index);
    return 0;
}

// Stopping a running group reaches its sub-groups too, not just the entries cleared here. The
// result is the number of slots, not of entries removed.
int Xe_GroupTransactionObject::ClearTR() {
    if (m_nState == XE_TR_RUNNING) StopAll();
    return m_entries.Clear();
}

int Xe_GroupTransactionObject::CountTR() const {
    return m_entries.m_nCount;
}

int Xe_GroupTransactionObject::CountGroup() const {
    return m_subGroups.m_nCount;
}

// ---------------------------------------------------------------- sub-groups

Xe_GroupTransactionObject*
Xe_GroupTransactionObject::CloneGroup(Xe_Container* container,
                                      const Xe_GroupTransactionObject* group) {
    // Copies the whole tree depth first into lists of the same capacity, so that entries and
    // sub-groups keep their slot indexes. Settings are copied while states, jobs and error counts
    // start afresh, which lets the script go on using the original while the copy runs.
    if (!group) return nullptr;
    auto* clone = new Xe_GroupTransactionObject(container, group->m_nRunType,
                                                group->m_entries.m_nSize,
                                                group->m_subGroups.m_nSize);
    clone->m_strTRID = group->m_strTRID;
    clone->m_strRunType = group->m_strRunType;
    clone->m_nGroupCallType = group->m_nGroupCallType;
    clone->m_strGroupCallType = group->m_strGroupCallType;
    clone->m_nRunDelay = group->m_nRunDelay;
    clone->m_strCallBackFunction = group->m_strCallBackFunction;
    clone->m_nCallBackSequence = group->m_nCallBackSequence;
    clone->m_strCallBackSequence = group->m_strCallBackSequence;
    clone->m_nThreadPriority = group->m_nThreadPriority;
    clone->m_strThreadPriority = group->m_strThreadPriority;
    const Xe_PtrTRList& entries = group->m_entries;
    for (int i = entries.m_nFirst; i >= 0 && i <= entries.m_nLast; ++i)
        if (entries.IsUsed(i)) clone->CloneSingle(i, container, entries.m_pEntries[i]);
    const Xe_PtrTRList& subs = group->m_subGroups;
    for (int i = subs.m_nFirst; i >= 0 && i <= subs.m_nLast; ++i) {
        // A free slot inside the range gives a null group here, and CloneGroup passes the null
        // back.
        Xe_GroupTransactionObject* sub = CloneGroup(container, subs.GetGroup(i));
        if (!sub) continue;
        sub->m_pParent = clone;
        sub->m_nIndexInParent = i;
        clone->m_subGroups.SetGroupItem(i, sub);
    }
    return clone;
}

// Unlinks the group from its slot and parent before stopping or releasing it, so that state
// changes made while it winds down do not climb into this group. A free slot passes through
// without effect.
void Xe_GroupTransactionObject::ReleaseSubGroup(int slot, int destroy) {
    Xe_GroupTransactionObject* group = m_subGroups.GetGroup(slot);
    m_subGroups.DelGroupItem(slot);
    if (!group) return;
    group->m_pParent = nullptr;
    group->m_nIndexInParent = -1;
    // With destroy at 0 the group keeps running and the list's reference is not released, so it
    // passes to the caller.
    if (!destroy) return;
    if (group->m_nState == XE_TR_RUNNING) group->StopAll();
    // A group a script still holds keeps its work; the list lets go of its reference.
    if (group->GetRefCount() <= 1) {
        group->ClearTR();
        group->ClearGroup();
    }
    group->Release();
}

// A real-time group copies the given group and starts the copy at once, leaving the original
// untouched. A batch group links the given group itself, takes a reference and waits for a later
// start.
LONG Xe_GroupTransactionObject::AddGroup(Xe_Container* container,
                                         Xe_GroupTransactionObject* group) {
    if (!group || IsLocked()) return -1;
    // Groups linked directly must form a tree. If A holds B, then B.AddGroup(A) is refused because
    // A is an ancestor of B, and a group that already has a parent cannot get a second one. A copy
    // is a new group and needs neither check.
    if (!IsRealTime() && (group->m_pParent || IsSelfOrAncestor(this, group))) return -1;
    int slot = m_subGroups.GetFreeIndex();
    if (slot < 0) slot = m_subGroups.Grow(-1);
    ReleaseSubGroup(slot, 1);
    if (IsRealTime()) {
        Xe_GroupTransactionObject* clone = CloneGroup(container, group);
        if (!clone) return -1;
        clone->m_pParent = this;
        clone->m_nIndexInParent = slot;
        m_subGroups.SetGroupItem(slot, clone);
        // The copy is its own root, which is what lets an empty one still get its group callback.
        // Its run delay goes in as the option, and when it is 0 or more it replaces the option
        // stored in the entries. The outcome of the start is not passed on: the call returns 0
        // once the copy is linked.
        TransactionGroup(slot, clone, 1, clone->m_nCallBackSequence, clone->m_nThreadPriority,
                         clone->m_nRunDelay);
        return 0;
    }
    group->AddRef();
    group->m_pParent = this;
    group->m_nIndexInParent = slot;
    m_subGroups.SetGroupItem(slot, group);
    return 0;
}

// Replaces what is in a slot without growing the list, and refuses a real-time group as the new
// content. In a real-time group the slot receives a copy, but unlike AddGroup nothing is started
// here.
LONG Xe_GroupTransactionObject::SetGroup(int index, Xe_Container* container,
                                         Xe_GroupTransactionObject* group) {
    if (!group || index < 0 || index >= m_subGroups.m_nSize || IsLocked() || group->IsRealTime())
        return -1;
    if (IsRealTime()) {
        ReleaseSubGroup(index, 1);
        Xe_GroupTransactionObject* clone = CloneGroup(container, group);
        if (!clone) return -1;
        clone->m_pParent = this;
        clone->m_nIndexInParent = index;
        m_subGroups.SetGroupItem(index, clone);
        return 0;
    }
    // Tested before the slot is released, so a refused call leaves the old sub-group in place.
    // Putting a group back into the slot it already occupies is refused as well, since it has a
    // parent.
    if (group->m_pParent || IsSelfOrAncestor(this, group)) return -1;
    ReleaseSubGroup(index, 1);
    group->AddRef();
    group->m_pParent = this;
    group->m_nIndexInParent = index;
    m_subGroups.SetGroupItem(index, group);
    return 0;
}

LONG Xe_GroupTransactionObject::DelGroup(int index, int destroy) {
    if (index < 0 || index >= m_subGroups.m_nSize) return -1;
    if (m_nRunType == XE_TR_BATCH && m_nState == XE_TR_RUNNING) return -1;
    ReleaseSubGroup(index, destroy);
    return 0;
}

// Each group must be released before the list is cleared, because Clear only overwrites the
// pointers. Returns the slot capacity.
int Xe_GroupTransactionObject::ClearGroup() {
    if (m_nState == XE_TR_RUNNING) StopAll();
    for (int i = 0; i < m_subGroups.m_nSize; ++i)
        if (m_subGroups.IsUsed(i)) ReleaseSubGroup(i, 1);
    return m_subGroups.Clear();
}

// ---------------------------------------------------------------- states

void Xe_GroupTransactionObject::SetTRStat(int state) {
    // Sets the state and then climbs: a parent becomes finished when its entries and sub-groups
    // have all reached XE_TR_FINISHED or higher. With two sub-groups under one parent, the first
    // to finish stops the climb there and the second carries it on to the grandparent. Only states
    // change here; no callback is run.
    m_nState = state;
    for (Xe_GroupTransactionObject* p = m_pParent; p; p = p->m_pParent) {
        if (!p->CheckTRStatAll(XE_TR_FINISHED, 5)) break;
        p->m_nState = XE_TR_FINISHED;
    }
}

int Xe_GroupTransactionObject::SetTRStatTR(int index, int state) {
    return m_entries.IsUsed(index) ? m_entries.SetStat(index, state) : -1;
}

// Writes the state without climbing, so the parents stay as they are, in contrast to SetTRStat.
int Xe_GroupTransactionObject::SetTRStatGroup(int index, int state) {
    Xe_GroupTransactionObject* group = m_subGroups.GetGroup(index);
    if (!group) return -1;
    group->m_nState = state;
    return 1;
}

// An empty list passes, so a group without entries does not hold up its parent. The loop condition
// i >= 0 covers that case, as the first index is then -1.
int Xe_GroupTransactionObject::CheckTRStatAllTR(int value, int test) const {
    const Xe_PtrTRList& l = m_entries;
    for (int i = l.m_nFirst; i >= 0 && i <= l.m_nLast; ++i)
        if (l.IsUsed(i) && !Passes(l.m_pEntries[i].nState, value, test)) return 0;
    return 1;
}

int Xe_GroupTransactionObject::CheckTRStatAllGroup(int value, int test) const {
    const Xe_PtrTRList& l = m_subGroups;
    for (int i = l.m_nFirst; i >= 0 && i <= l.m_nLast; ++i)
        if (const Xe_GroupTransactionObject* g = l.GetGroup(i))
            if (!Passes(g->m_nState, value, test)) return 0;
    return 1;
}

int Xe_GroupTransactionObject::CheckTRStatAll(int value, int test) const {
    return CheckTRStatAllTR(value, test) && CheckTRStatAllGroup(value, test) ? 1 : 0;
}

// ---------------------------------------------------------------- starting

namespace {

// An entry whose start was refused before a job took it.
struct Refusal {
    Xe_Container* container;
    // Kept with the pointer so that Complete can tell whether the container is still the one that
    // refused the start.
    ULONGLONG containerSerial;
    // The owner holds the entry; the root is the group the start was made for. Both are looked up
    // again before use, because callbacks run in between may free them.
    Xe_GroupTRRef owner;
    Xe_GroupTRRef root;
    // The entry's index, or -1 for an empty group that is only waiting for its own callback.
    int slot;
    int sequence;
    int code;
};

// Counts the starts in progress on this thread; only the one that brings it from 0 to 1 drains the
// list below.
thread_local int t_startDepth = 0;
// Created when the first refusal is queued and deleted by the outermost StartScope.
thread_local std::vector<Refusal>* t_refusals = nullptr;

// A started copy with nothing in it: its callbacks run as for a finished group.
void QueueEmpty(Xe_GroupTransactionObject* group, int sequence) {
    Xe_Container* container = group->m_pContainer;
    if (!Xe_Object::IsValid(container)) return;
    if (!t_refusals) t_refusals = new std::vector<Refusal>;
    t_refusals->push_back({container, container->GetSerial(), Xe_GroupTRRef(group),
                           Xe_GroupTRRef(group), -1, sequence, 0});
}

// The completion step of a refused entry, through a job that carries nothing but the
// entry's place, so that its callback and its group's run as for an answer.
void Complete(const Refusal& r) {
    // An earlier callback of the same round may have destroyed the group or its container, and
    // then there is nobody left to tell.
    Xe_GroupTransactionObject* owner = r.owner.Get();
    Xe_GroupTransactionObject* root = r.root.Get();
    if (!owner || !root || !Xe_Object::IsValid(r.container, r.containerSerial)) return;
    if (r.slot < 0) {
        // A group below a real-time parent is marked for deletion after its callback; a
        // free-standing group is not.
        const int deleteAfter = owner->m_pParent && owner->m_pParent->IsRealTime() ? 1 : 0;
        r.container->Call_GroupCallBack(owner, r.sequence, owner->m_nGroupCallType, deleteAfter);
        return;
    }
    // The entry must still be as the refusal left it, running and without a job. If it was
    // deleted, cancelled or taken by a new start in the meantime, it is not completed again.
    if (!owner->m_entries.IsUsed(r.slot) || owner->m_entries.m_pEntries[r.slot].pJob ||
        owner->m_entries.m_pEntries[r.slot].nState != XE_TR_RUNNING)
        return;
    // A copy, since the callback below may delete the entry or move the record array.
    const XE_TRITEM entry = owner->m_entries.m_pEntries[r.slot];
    auto* job = new Xe_CommParam;
    job->m_nJobType = XE_JOB_TRANSACTION;
    job->m_pRootGroup = root;
    job->m_nRootGroupSerial = r.root.nSerial;
    job->m_pOwningGroup = owner;
    job->m_nOwningGroupSerial = r.owner.nSerial;
    job->m_nEntrySlot = r.slot;
    job->m_nCallbackSequence = r.sequence;
    job->m_strRequestId = entry.strID;
    job->m_strCallback = entry.strCallback;
    // Linked before the callback so that the slot passes IsJobOf for this job while the completion
    // runs.
    owner->m_entries.SetJob(r.slot, job);
    Xe_WString message;
    r.container->MakeMsg(message, r.code, {entry.strID});
    r.container->Call_CallBack(entry.strCallback, entry.strID, r.code, message, job);
    // The callback may have freed the group, removed the entry or put another job in the slot. The
    // link is cleared only where it still points to this job, which is deleted next.
    if (Xe_GroupTransactionObject* still = r.owner.Get())
        if (still->m_entries.IsJobOf(r.slot, job)) still->m_entries.SetJob(r.slot, nullptr);
    delete job;
}

// Starts nest (a group starts its entries and sub-groups); refused entries wait until
// the outermost start returns, so that no callback runs inside a start loop. Refusals
// of starts that those callbacks make are taken in the same round.
class StartScope {
public:
    StartScope() { ++t_startDepth; }
    ~StartScope() {
        // An inner start just steps back and leaves its refusals for the outer one.
        if (t_startDepth > 1) {
            --t_startDepth;
            return;
        }
        // The depth stays at 1 while draining, so a start made by a callback is an inner one: it
        // queues its refusals and returns, and the next turn of this loop picks them up.
        while (t_refusals && !t_refusals->empty()) {
            std::vector<Refusal> due;
            // Swapping moves the batch out of the shared list, so refusals queued by Complete do
            // not disturb the loop over it.
            due.swap(*t_refusals);
            for (const Refusal& r : due) Complete(r);
        }
        delete t_refusals;
        t_refusals = nullptr;
        --t_startDepth;
    }
    StartScope(const StartScope&) = delete;
    StartScope& operator=(const StartScope&) = delete;
};

} // namespace

// Sends one entry to its container. Zero or negative arguments are filled in from the root group
// and the entry, and -1 comes back for a free slot or when no container is known. A result of 0
// can also mean that the duplicate rule dropped the entry unsent.
LONG Xe_GroupTransactionObject::TransactionSingle(int index, Xe_GroupTransactionObject* root,
                                                  int sequence, int priority, int option) {
    const StartScope scope;
    if (!m_entries.IsUsed(index)) return -1;
    XE_TRITEM* e = m_entries.GetTR(index);
    if (!sequence) sequence = root ? root->m_nCallBackSequence : XE_TR_NORMAL;
    if (!priority) priority = e->nPriority;
    if (option < 0) option = e->nOption;
    // The group's container has precedence; the one stored in the entry serves a group that has
    // none.
    Xe_Container* container = m_pContainer ? m_pContainer : e->pContainer;
    if (!container) return -1;
    // Only a running entry with the same id counts as a duplicate. Say slot 0 runs and slot 4 with
    // the same id is started: FIRSTNEW cancels 4 and sends nothing, while LASTNEW cancels 0 and
    // goes on to send 4.
    if (priority == XE_TR_FIRSTNEW || priority == XE_TR_LASTNEW) {
        for (int i = m_entries.m_nFirst; i >= 0 && i <= m_entries.m_nLast; ++i) {
            if (i == index || !m_entries.IsUsed(i)) continue;
            const XE_TRITEM& other = m_entries.m_pEntries[i];
            if (other.nState != XE_TR_RUNNING || xe_stricmpW(other.strID, e->strID) != 0) continue;
            if (priority == XE_TR_FIRSTNEW) {
                CancelSingle(index);
                return 0;
            }
            CancelSingle(i);
        }
    }
    // Set before the call, because an answer may arrive inside it. The refusal check afterwards
    // also relies on this state to know that nobody has dealt with the entry.
    e->nState = XE_TR_RUNNING;
    // The texts go by copy: the start may free or move the entry array.
    const XE_TRITEM record = *e;
    // Remembers the group by reference and serial, so that it can be checked after the call
    // without touching freed memory.
    const Xe_GroupTRRef self(this);
    const LONG rc = container->Transaction(record.strID, record.strURL, record.strInDatasets,
                                           record.strOutDatasets, record.strArgument,
                                           record.strCallback, option, root, sequence, this,
                                           index);
    // An answer on the calling thread may have run callbacks that freed this group.
    if (!self.Get()) return rc;
    // A start refused before any job took the entry would leave it running for ever.
    if (rc != 0 && m_entries.IsUsed(index) && !m_entries.m_pEntries[index].pJob &&
        m_entries.m_pEntries[index].nState == XE_TR_RUNNING) {
        // A real-time group without a parent just drops the entry; the caller of AddTR learns of
        // the refusal from the returned code.
        if (IsRealTime() && !m_pParent) {
            m_entries.DelItem(index);
        } else if (Xe_Object::IsValid(container)) {
            // It finishes like a job with that code, once the outermost start returns.
            if (!t_refusals) t_refusals = new std::vector<Refusal>;
            t_refusals->push_back({container, container->GetSerial(), Xe_GroupTRRef(this),
                                   Xe_GroupTRRef(root ? root : this), index, sequence, rc});
        } else {
            // The container is gone, so no callback can run and the entry is finished on the spot.
            // Negative codes alone add to the error count, and a group with nothing left open
            // finishes and passes that upwards.
            m_entries.SetTRResult(index, rc, Xe_WString());
            m_entries.SetStat(index, XE_TR_FINISHED);
            if (rc < 0) ++m_nErrorCount;
            if (CheckTRStatAll(XE_TR_FINISHED, 5)) SetTRStat(XE_TR_FINISHED);
        }
    }
    return rc;
}

// Starts the sub-group in a slot: its entries first and then, with recurse set, its nested groups
// under the same root. Returns 0 also when the group was empty, was dropped as a duplicate or was
// freed by a callback on the way.
LONG Xe_GroupTransactionObject::TransactionGroup(int index, Xe_GroupTransactionObject* root,
                                                 int recurse, int sequence, int priority,
                                                 int option) {
    const StartScope scope;
    Xe_GroupTransactionObject* group = m_subGroups.GetGroup(index);
    if (!group || !m_pContainer) return -1;
    if (!sequence) sequence = m_nCallBackSequence;
    // A priority of 0 falls back to the rule of this group, the parent, not to that of the
    // sub-group being started.
    const int rule = priority ? priority : m_nThreadPriority;
    if (rule == XE_TR_FIRSTNEW || rule == XE_TR_LASTNEW) {
        for (int i = m_subGroups.m_nFirst; i >= 0 && i <= m_subGroups.m_nLast; ++i) {
            const Xe_GroupTransactionObject* other = m_subGroups.GetGroup(i);
            if (i == index || !other || other->m_nState != XE_TR_RUNNING ||
                xe_stricmpW(other->m_strTRID, group->m_strTRID) != 0)
                continue;
            if (rule == XE_TR_FIRSTNEW) {
                // In a real-time parent this releases the new group, so its pointer must not be
                // used afterwards.
                CancelGroup(index, 0);
                return 0;
            }
            CancelGroup(i, 0);
        }
    }
    // Errors of an earlier run must not count towards this one.
    group->m_nErrorCount = 0;
    if (!group->CountTR() && !group->CountGroup()) {
        // Nothing to wait for: the group is finished as it starts, and a started group
        // of its own still gets its callback once the start returns.
        group->m_nState = XE_TR_FINISHED;
        // Only a group started as its own root below a real-time parent gets this callback. An
        // empty group deeper in the tree is just marked as finished.
        if (group == root && IsRealTime()) QueueEmpty(group, sequence);
        return 0;
    }
    group->m_nState = XE_TR_RUNNING;
    // An answer on the calling thread runs its callbacks inside this loop, and they may
    // free the group: each step looks again.
    const Xe_GroupTRRef ref(group);
    for (int i = 0;; ++i) {
        Xe_GroupTransactionObject* g = ref.Get();
        if (!g) return 0;
        // Both bounds are read afresh at each step, as callbacks can add and remove entries. With
        // a range of 3 to 5 the index jumps from 0 to 3 and the loop ends after 5; an empty list
        // has its last index at -1, so 0 is already past the end.
        if (i < g->m_entries.m_nFirst) i = g->m_entries.m_nFirst;
        if (i < 0 || i > g->m_entries.m_nLast) break;
        // Priority 0 leaves each entry its own duplicate rule, while the sequence and option of
        // this start apply to all of them.
        if (g->m_entries.IsUsed(i)) g->TransactionSingle(i, root, sequence, 0, option);
    }
    for (int i = 0; recurse; ++i) {
        Xe_GroupTransactionObject* g = ref.Get();
        if (!g) return 0;
        if (i < g->m_subGroups.m_nFirst) i = g->m_subGroups.m_nFirst;
        if (i < 0 || i > g->m_subGroups.m_nLast) break;
        if (g->m_subGroups.IsUsed(i)) g->TransactionGroup(i, root, recurse, sequence, priority, option);
    }
    return 0;
}

// Bit 1 of parts starts the entries and bit 2 the sub-groups, so 3 starts both, with this group as
// the root.
int Xe_GroupTransactionObject::StartParts(int parts) {
    const StartScope scope;
    const int previous = m_nState;
    // Worked out before anything starts, since callbacks may change the lists or free the group,
    // and the result is still returned then.
    const int started = ((parts & 1) ? m_entries.RangeSize() : 0) +
                        ((parts & 2) ? m_subGroups.RangeSize() : 0);
    m_nState = XE_TR_RUNNING;
    // Callbacks of answers on the calling thread run inside these loops and may free
    // this group: each step looks again.
    const Xe_GroupTRRef self(this);
    for (int i = 0; parts & 1; ++i) {
        if (!self.Get()) return started;
        if (i < m_entries.m_nFirst) i = m_entries.m_nFirst;
        if (i < 0 || i > m_entries.m_nLast) break;
        if (m_entries.IsUsed(i)) TransactionSingle(i, this, 0, 0, -1);
    }
    for (int i = 0; parts & 2; ++i) {
        if (!self.Get()) return started;
        if (i < m_subGroups.m_nFirst) i = m_subGroups.m_nFirst;
        if (i < 0 || i > m_subGroups.m_nLast) break;
        if (m_subGroups.IsUsed(i)) TransactionGroup(i, this, 1, 0, 0, -1);
    }
    if (!self.Get()) return started;
    // With nothing to start, no answer would ever move the group out of the running state, so the
    // former state is put back.
    if (!started) m_nState = previous;
    return started;
}

// ---------------------------------------------------------------- cancelling

LONG Xe_GroupTransactionObject::CancelSingle(int index) {
    // Logged before the slot is checked, so a call for a free slot also leaves a trace.
    Trace(index, u"CancelSingleTR:");
    if (!m_entries.IsUsed(index)) return -1;
    XE_TRITEM& e = m_entries.m_pEntries[index];
    // The job is stopped while its link is still there; deleting the entry below would lose it.
    if (e.nState == XE_TR_RUNNING && e.pJob) e.pJob->Stop();
    // A real-time group removes the entry and frees its slot. A batch group keeps it, marked as
    // cancelled, so it can be started again later.
    if (IsRealTime())
        m_entries.DelItem(index);
    else
        m_entries.m_pEntries[index].nState = XE_TR_CANCELLED;
    return 0;
}

// Works from the inside out: the unfinished entries, then the unfinished nested groups, then the
// group itself. Whether its entries are removed or only marked depends on the sub-group's own run
// type, while the fate of the sub-group depends on the run type of this parent.
LONG Xe_GroupTransactionObject::CancelGroup(int index, int) {
    Trace(index, u"CancelGroupTR:");
    Xe_GroupTransactionObject* group = m_subGroups.GetGroup(index);
    if (!group) return -1;
    Xe_PtrTRList& entries = group->m_entries;
    for (int i = entries.m_nFirst; i >= 0 && i <= entries.m_nLast; ++i)
        if (entries.IsUsed(i) && entries.m_pEntries[i].nState < XE_TR_FINISHED)
            group->CancelSingle(i);
    Xe_PtrTRList& subs = group->m_subGroups;
    for (int i = subs.m_nFirst; i >= 0 && i <= subs.m_nLast; ++i)
        if (const Xe_GroupTransactionObject* sub = subs.GetGroup(i))
            if (sub->m_nState < XE_TR_FINISHED) group->CancelGroup(i, 0);
    if (!IsRealTime()) {
        group->m_nState = XE_TR_CANCELLED;
        return 0;
    }
    // Releases the list's reference, which may free the group, so callers must not use a pointer
    // to it after this call.
    ReleaseSubGroup(index, 1);
    return 0;
}

// Cancels the items whose state lies above 0 and below XE_TR_FINISHED and leaves the others as
// they are. The group's own state is written directly, so its parents are not told.
LONG Xe_GroupTransactionObject::StopAll() {
    for (int i = m_entries.m_nFirst; i >= 0 && i <= m_entries.m_nLast; ++i) {
        if (!m_entries.IsUsed(i)) continue;
        const int state = m_entries.m_pEntries[i].nState;
        if (state > 0 && state < XE_TR_FINISHED) CancelSingle(i);
    }
    for (int i = m_subGroups.m_nFirst; i >= 0 && i <= m_subGroups.m_nLast; ++i) {
        const Xe_GroupTransactionObject* group = m_subGroups.GetGroup(i);
        if (group && group->m_nState > 0 && group->m_nState < XE_TR_FINISHED) CancelGroup(i, 0);
    }
    m_nState = XE_TR_FINISHED;
    return 0;
}

// Uses the same bits as StartParts. Unlike StopAll it cancels the used items whatever their state,
// including finished ones.
int Xe_GroupTransactionObject::CancelParts(int parts) {
    int total = 0;
    if (parts & 1) {
        // Taken before cancelling, because a real-time group deletes its entries as they are
        // cancelled and the range shrinks.
        total += m_entries.RangeSize();
        for (int i = m_entries.m_nFirst; i >= 0 && i <= m_entries.m_nLast; ++i)
            if (m_entries.IsUsed(i)) CancelSingle(i);
    }
    if (parts & 2) {
        total += m_subGroups.RangeSize();
        for (int i = m_subGroups.m_nFirst; i >= 0 && i <= m_subGroups.m_nLast; ++i)
            if (m_subGroups.IsUsed(i)) CancelGroup(i, 0);
    }
    // If only one part was cancelled, work still open in the other part keeps the group in its
    // present state.
    if (CheckTRStatAll(XE_TR_FINISHED, 5)) m_nState = XE_TR_FINISHED;
    return total;
}

// ---------------------------------------------------------------- script tables

XE_EXPR_PROP_LOOKUP(Xe_GroupTransactionObject, g_tables)
XE_EXPR_METHOD_LOOKUP(Xe_GroupTransactionObject, g_tables)
XE_EXPR_OBJECT_ACCESS(Xe_GroupTransactionObject, g_tables)

// ---------------------------------------------------------------- properties

LONG Xe_GroupTransactionObject::get_TRID(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strTRID;
    return 0;
}
LONG Xe_GroupTransactionObject::get_RunType(const Xe_VariantList*, Xe_Variant& result) {
    // Returns the text the script assigned, not the working code. It is empty until set_RunType is
    // called, even though the constructor already chose a run type.
    result = m_strRunType;
    return 0;
}
LONG Xe_GroupTransactionObject::get_RunDelay(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_nRunDelay;
    return 0;
}
LONG Xe_GroupTransactionObject::get_GroupCallType(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strGroupCallType;
    return 0;
}
LONG Xe_GroupTransactionObject::get_CallBackFunction(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strCallBackFunction;
    return 0;
}
LONG Xe_GroupTransactionObject::get_CallBackSequence(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strCallBackSequence;
    return 0;
}
LONG Xe_GroupTransactionObject::get_ThreadPriority(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strThreadPriority;
    return 0;
}

LONG Xe_GroupTransactionObject::set_TRID(const Xe_VariantList*, const Xe_Variant& value) {
    m_strTRID = value.ToString();
    return 0;
}
// Text other than RealTime selects batch. The number steers the group, while the text is kept only
// for reading back and copying.
LONG Xe_GroupTransactionObject::set_RunType(const Xe_VariantList*, const Xe_Variant& value) {
    m_strRunType = value.ToString();
    m_nRunType = SameCollated(m_strRunType, u"RealTime") ? XE_TR_REALTIME : XE_TR_BATCH;
    return 0;
}
// Used by AddGroup of a real-time parent, which passes it as the option when it starts its copy of
// this group.
LONG Xe_GroupTransactionObject::set_RunDelay(const Xe_VariantList*, const Xe_Variant& value) {
    m_nRunDelay = (int)value.ToInteger();
    return 0;
}
// Codes 1 and 2 stand for the two known words; other text gives 3, which is also the constructor's
// default. The code is handed to the container with the group callback.
LONG Xe_GroupTransactionObject::set_GroupCallType(const Xe_VariantList*, const Xe_Variant& value) {
    m_strGroupCallType = value.ToString();
    m_nGroupCallType = SameCollated(m_strGroupCallType, u"RealTime") ? 1
                       : SameCollated(m_strGroupCallType, u"Batch")  ? 2
                                                                     : 3;
    return 0;
}
LONG Xe_GroupTransactionObject::set_CallBackFunction(const Xe_VariantList*,
                                                     const Xe_Variant& value) {
    m_strCallBackFunction = value.ToString();
    return 0;
}
// Unknown text is still read back as written, but acts as XE_TR_NORMAL. The code is the default
// sequence for starts rooted at this group that name none.
LONG Xe_GroupTransactionObject::set_CallBackSequence(const Xe_VariantList*,
                                                     const Xe_Variant& value) {
    m_strCallBackSequence = value.ToString();
    m_nCallBackSequence = SequenceOf(m_strCallBackSequence);
    return 0;
}
// Applies to the sub-groups this group starts without a priority of their own; the entries follow
// the priority stored with them.
LONG Xe_GroupTransactionObject::set_ThreadPriority(const Xe_VariantList*,
                                                   const Xe_Variant& value) {
    m_strThreadPriority = value.ToString();
    m_nThreadPriority = PriorityOf(m_strThreadPriority);
    return 0;
}

// ---------------------------------------------------------------- methods

#define XE_GT_MIN(n)                                                                           \
    do {                                                                                       \
        if (ArgCount(args) < (n)) {                                                            \
            SetBool(result, false);                                                            \
            return kArgumentError;                                                             \
        }                                                                                      \
    } while (0)

LONG Xe_GroupTransactionObject::method_AddTR(const Xe_VariantList* args, Xe_Variant& result) {
    // Six arguments are required, while the priority and the option may be left out. With fewer,
    // the macro sets the result to false and returns the argument error.
    XE_GT_MIN(6);
    const LONG rc = AddTR(m_pContainer, ArgText(args, 0), ArgText(args, 1), ArgText(args, 2),
                          ArgText(args, 3), ArgText(args, 4), ArgText(args, 5), ArgText(args, 6),
                          (int)ArgInt(args, 7, 0));
    SetBool(result, rc == 0);
    return 0;
}

LONG Xe_GroupTransactionObject::method_AddGroup(const Xe_VariantList* args, Xe_Variant& result) {
    XE_GT_MIN(1);
    SetBool(result, AddGroup(m_pContainer, ArgGroup(args, 0)) == 0);
    return 0;
}

// The index comes first, so the other arguments sit one place further along than in method_AddTR.
// Besides the true or false result, the code of SetTR is returned as well.
LONG Xe_GroupTransactionObject::method_SetTR(const Xe_VariantList* args, Xe_Variant& result) {
    XE_GT_MIN(7);
    const LONG rc = SetTR((int)ArgInt(args, 0, -1), m_pContainer, ArgText(args, 1),
                          ArgText(args, 2), ArgText(args, 3), ArgText(args, 4), ArgText(args, 5),
                          ArgText(args, 6), ArgText(args, 7), (int)ArgInt(args, 8, 0));
    SetBool(result, rc == 0);
    return rc;
}

LONG Xe_GroupTransactionObject::method_SetGroup(const Xe_VariantList* args, Xe_Variant& result) {
    XE_GT_MIN(2);
    const LONG rc = SetGroup((int)ArgInt(args, 0, -1), m_pContainer, ArgGroup(args, 1));
    SetBool(result, rc == 0);
    return rc;
}

// Copies an entry into variables passed by reference: arguments 1 to 6 receive the texts and 7 the
// priority as a number. GetTR(2, a, b) has three arguments and so fills a with the id and b with
// the URL of entry 2. More than eight arguments are ignored.
LONG Xe_GroupTransactionObject::method_GetTR(const Xe_VariantList* args, Xe_Variant& result) {
    XE_GT_MIN(2);
    const int index = (int)ArgInt(args, 0, -1);
    const int given = ArgCount(args) < 8 ? ArgCount(args) : 8;
    bool ok = m_entries.IsUsed(index) != 0;
    // The variables are all checked before the first is written, so one argument passed by value
    // fails the call without changing the rest.
    for (int i = 1; ok && i < given; ++i) ok = ArgVariable(args, i) != nullptr;
    SetBool(result, ok);
    if (!ok) return 0;
    const XE_TRITEM& e = m_entries.m_pEntries[index];
    const Xe_WString* texts[] = {&e.strID,         &e.strURL,      &e.strInDatasets,
                                 &e.strOutDatasets, &e.strArgument, &e.strCallback};
    for (int i = 1; i < given; ++i) {
        Xe_Variant* v = ArgVariable(args, i);
        if (i <= 6)
            *v = *texts[i - 1];
        else
            *v = (LONG)e.nPriority;
    }
    return 0;
}

LONG Xe_GroupTransactionObject::method_GetGroup(const Xe_VariantList* args, Xe_Variant& result) {
    XE_GT_MIN(2);
    const int index = (int)ArgInt(args, 0, -1);
    Xe_Variant* v = ArgVariable(args, 1);
    // Only a missing variable or an index outside the list gives false. A free slot gives true
    // with the variable cleared, so a script has to test the variable too.
    if (!v || index < 0 || index >= m_subGroups.m_nSize) {
        SetBool(result, false);
        return 0;
    }
    if (Xe_GroupTransactionObject* group = m_subGroups.GetGroup(index))
        v->SetObject(nullptr, nullptr, group);
    else
        v->Clear();
    SetBool(result, true);
    return 0;
}

LONG Xe_GroupTransactionObject::method_DelTR(const Xe_VariantList* args, Xe_Variant& result) {
    XE_GT_MIN(1);
    SetBool(result, DelTR((int)ArgInt(args, 0, -1)) == 0);
    return 0;
}

LONG Xe_GroupTransactionObject::method_DelGroup(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return kArgumentError;
    // Destroy is 1 here: a running sub-group is stopped and the list's reference released, though
    // a script that still holds the group keeps the object.
    SetBool(result, DelGroup((int)ArgInt(args, 0, -1), 1) == 0);
    return 0;
}

LONG Xe_GroupTransactionObject::method_Count(const Xe_VariantList*, Xe_Variant& result) {
    // Counts direct children only; what lies inside the sub-groups is not added.
    result = (LONG)(CountTR() + CountGroup());
    return 0;
}

LONG Xe_GroupTransactionObject::method_CountTR(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)CountTR();
    return 0;
}

LONG Xe_GroupTransactionObject::method_CountGroup(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)CountGroup();
    return 0;
}

LONG Xe_GroupTransactionObject::method_Clear(const Xe_VariantList*, Xe_Variant& result) {
    // Must come before the entries are cleared, since clearing forgets the job links needed to
    // stop them.
    if (m_nState == XE_TR_RUNNING) StopAll();
    const int entries = m_entries.Clear();
    // Both parts report their capacity, so a group with 10 entry slots and 5 sub-group slots gives
    // 15 however many were in use.
    result = (LONG)(entries + ClearGroup());
    return 0;
}

LONG Xe_GroupTransactionObject::method_ClearTR(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)ClearTR();
    return 0;
}

LONG Xe_GroupTransactionObject::method_ClearGroup(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)ClearGroup();
    return 0;
}

LONG Xe_GroupTransactionObject::method_Transaction(const Xe_VariantList*, Xe_Variant& result) {
    // 3 combines bit 1 for the entries with bit 2 for the sub-groups.
    result = (LONG)StartParts(3);
    return 0;
}

LONG Xe_GroupTransactionObject::method_TransactionTR(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)StartParts(1);
    return 0;
}

LONG Xe_GroupTransactionObject::method_TransactionGroup(const Xe_VariantList*,
                                                        Xe_Variant& result) {
    result = (LONG)StartParts(2);
    return 0;
}

LONG Xe_GroupTransactionObject::method_Cancel(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)CancelParts(3);
    return 0;
}

LONG Xe_GroupTransactionObject::method_CancelTR(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)CancelParts(1);
    return 0;
}

LONG Xe_GroupTransactionObject::method_CancelGroup(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)CancelParts(2);
    return 0;
}

LONG Xe_GroupTransactionObject::method_Close(const Xe_VariantList*, Xe_Variant&) {
    // Runs whatever the group's state is, so work open below a group that is not itself running is
    // stopped before the lists are emptied.
    StopAll();
    if (m_nState == XE_TR_RUNNING) StopAll();
    m_entries.Clear();
    ClearGroup();
    return 0;
}
