// Group transactions: Xe_GroupTransactionObject queues transactions and
// sub-groups, starts them, follows their state while their jobs run, cancels
// them and records completion, so that the form runtime can run each callback at
// once or hold them until the whole group has finished. Every container owns a
// RealTime holder and a Batch holder. Xe_PtrTRList is the slot list of entries
// or sub-groups, with its used range.
#pragma once

#include "XeScriptLib/Xe_ExprMember.h"
#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeBaseLib/Xe_WString.h"

// Entry states: 10 queued, 20 running, 90 finished or stopped, 91 cancelled.
// Callback sequences: 16 Normal, 17 Seq, 18 SeqDec. Priority rules: 16 Normal,
// 17 FirstNew, 18 LastNew. Run types: 1 RealTime, 2 Batch.
enum : int {
    XE_TR_QUEUED = 10,
    XE_TR_RUNNING = 20,
    XE_TR_FINISHED = 90,
    XE_TR_CANCELLED = 91,
    XE_TR_NORMAL = 16,
    XE_TR_FIRSTNEW = 17,
    XE_TR_LASTNEW = 18,
    XE_TR_SEQ = 17,
    XE_TR_SEQDEC = 18,
    XE_TR_REALTIME = 1,
    XE_TR_BATCH = 2,
};

// One queued transaction.
struct XE_PLATFORM_API XE_TRITEM {
    XE_TRITEM() { Reset(); }
    // Six empty strings, priority 16, option, state, container and error 0, an
    // empty message and no job.
    void Reset();

    Xe_WString strID;
    Xe_WString strURL;
    Xe_WString strInDatasets;
    Xe_WString strOutDatasets;
    Xe_WString strArgument;
    Xe_WString strCallback;
    int nPriority;
    int nOption;
    int nState;
    Xe_Container* pContainer;
    int nErrorCode;
    Xe_WString strErrorMsg;
    Xe_CommParam* pJob; // not owned
};

class XE_PLATFORM_API Xe_PtrTRList : public Xe_PtrList {
public:
    // Kind 1 holds transaction entries, kind 2 sub-groups.
    explicit Xe_PtrTRList(int kind)
        : m_nKind(kind), m_nFirst(-1), m_nLast(-1), m_nCount(0), m_nSize(0), m_nGrowth(32),
          m_pEntries(nullptr) {}
    virtual ~Xe_PtrTRList() { delete[] m_pEntries; }
    Xe_PtrTRList(const Xe_PtrTRList&) = delete;
    Xe_PtrTRList& operator=(const Xe_PtrTRList&) = delete;

    // Empties the list; kind 1 gets a fresh array of that many empty entries.
    void Init(int kind, int size);
    int Clear();
    int SetItem(int slot, Xe_Container* container, const Xe_WString& id, const Xe_WString& url,
                const Xe_WString& inDatasets, const Xe_WString& outDatasets,
                const Xe_WString& argument, const Xe_WString& callback, int priority, int option);
    int SetGroupItem(int slot, Xe_GroupTransactionObject* group);
    int SetTRResult(int slot, int code, const Xe_WString& message);
    int SetJob(int slot, Xe_CommParam* job);
    int SetStat(int slot, int state);
    int GetStat(int slot) const;
    XE_TRITEM* GetTR(int slot) const;
    int Find(const Xe_WString& id, int state) const;
    int GetFreeIndex() const;
    int GetFirstIndex() const { return m_nFirst; }
    int GetLastIndex() const { return m_nLast; }
    int Grow(int slots);
    int DelItem(int slot);
    int DelGroupItem(int slot);
    // 1 while the slot is used and its entry still names that job: a job that ends
    // after its slot was freed or reused reports on nothing.
    int IsJobOf(int slot, const Xe_CommParam* job) const;
    // Last used slot minus first plus one; 0 when none is used.
    int RangeSize() const { return m_nFirst < 0 || m_nLast < 0 ? 0 : m_nLast - m_nFirst + 1; }
    int IsUsed(int slot) const;
    Xe_GroupTransactionObject* GetGroup(int slot) const;

    int m_nKind;
    int m_nFirst;
    int m_nLast;
    int m_nCount;
    int m_nSize;
    int m_nGrowth;
    XE_TRITEM* m_pEntries; // kind 1 only: parallel to the slots; owned
};

class Xe_GroupTransactionObject;

// A group as a job or a callback holds it: the address and the serial it had.
struct Xe_GroupTRRef {
    Xe_GroupTRRef() : pGroup(nullptr), nSerial(0) {}
    explicit Xe_GroupTRRef(Xe_GroupTransactionObject* group);
    Xe_GroupTransactionObject* Get() const;
    Xe_GroupTransactionObject* pGroup;
    ULONGLONG nSerial;
};

class XE_PLATFORM_API Xe_GroupTransactionObject : public Xe_ExprObject {
public:
    // Without arguments: no container, Batch, 32 entry and 32 sub-group slots.
    Xe_GroupTransactionObject(Xe_Container* container = nullptr, int runType = XE_TR_BATCH,
                              int entrySlots = 32, int subGroupSlots = 32);
    ~Xe_GroupTransactionObject() override;
    Xe_GroupTransactionObject(const Xe_GroupTransactionObject&) = delete;
    Xe_GroupTransactionObject& operator=(const Xe_GroupTransactionObject&) = delete;

    void DestroyObject() override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    int ConvToString(Xe_WString& text) const override;
    virtual int GetObjPropMapCount();
    virtual _EXPR_OBJPROP_INFO* GetObjPropertyMap();
    virtual const _EXPR_OBJPROP_INFO* FindObjPropInfo(const Xe_WString& name);
    virtual int GetObjMethodMapCount();
    virtual _EXPR_OBJMETHOD_INFO* GetObjMethodMap();
    virtual const _EXPR_OBJMETHOD_INFO* FindObjMethodInfo(const Xe_WString& name);

    // ---- operations for the container and the jobs: 0 success, -1 refused
    LONG AddTR(Xe_Container* container, const Xe_WString& id, const Xe_WString& url,
               const Xe_WString& inDatasets, const Xe_WString& outDatasets,
               const Xe_WString& argument, const Xe_WString& callback, const Xe_WString& priority,
               int option);
    LONG SetTR(int index, Xe_Container* container, const Xe_WString& id, const Xe_WString& url,
               const Xe_WString& inDatasets, const Xe_WString& outDatasets,
               const Xe_WString& argument, const Xe_WString& callback, const Xe_WString& priority,
               int option);
    int FindTR(const Xe_WString& id) const;
    Xe_GroupTransactionObject* FindGroup(const Xe_WString& id) const;
    LONG DelTR(int index);
    int ClearTR();
    LONG AddGroup(Xe_Container* container, Xe_GroupTransactionObject* group);
    LONG SetGroup(int index, Xe_Container* container, Xe_GroupTransactionObject* group);
    LONG CloneSingle(int index, Xe_Container* container, const XE_TRITEM& record);
    static Xe_GroupTransactionObject* CloneGroup(Xe_Container* container,
                                                 const Xe_GroupTransactionObject* group);
    LONG DelGroup(int index, int destroy);
    int ClearGroup();
    LONG StopAll();
    int CountTR() const;
    int CountGroup() const;
    int GetTRStat() const { return m_nState; }
    void SetTRStat(int state);
    int SetTRStatTR(int index, int state);
    int SetTRStatGroup(int index, int state);
    int CheckTRStatAllTR(int value, int test) const;
    int CheckTRStatAllGroup(int value, int test) const;
    int CheckTRStatAll(int value, int test) const;
    LONG TransactionSingle(int index, Xe_GroupTransactionObject* root, int sequence, int priority,
                           int option);
    LONG TransactionGroup(int index, Xe_GroupTransactionObject* root, int recurse, int sequence,
                          int priority, int option);
    LONG CancelSingle(int index);
    LONG CancelGroup(int index, int flag);
    // Batch and running, or RealTime with a parent.
    int IsLocked() const;
    int IsRealTime() const { return m_nRunType == XE_TR_REALTIME; }
    // 1 while the group of that serial lives. Jobs and callbacks that may run after a
    // script freed a group test their group with it before using it.
    static int IsAlive(const Xe_GroupTransactionObject* group, ULONGLONG serial);

    // ---- script properties
    LONG get_TRID(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_RunType(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_RunDelay(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_GroupCallType(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_CallBackFunction(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_CallBackSequence(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_ThreadPriority(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_TRID(const Xe_VariantList* args, const Xe_Variant& value);
    LONG set_RunType(const Xe_VariantList* args, const Xe_Variant& value);
    LONG set_RunDelay(const Xe_VariantList* args, const Xe_Variant& value);
    LONG set_GroupCallType(const Xe_VariantList* args, const Xe_Variant& value);
    LONG set_CallBackFunction(const Xe_VariantList* args, const Xe_Variant& value);
    LONG set_CallBackSequence(const Xe_VariantList* args, const Xe_Variant& value);
    LONG set_ThreadPriority(const Xe_VariantList* args, const Xe_Variant& value);

    // ---- script methods
    LONG method_AddTR(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_AddGroup(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_SetTR(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_SetGroup(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetTR(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetGroup(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_DelTR(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_DelGroup(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Count(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_CountTR(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_CountGroup(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Clear(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_ClearTR(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_ClearGroup(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Transaction(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_TransactionTR(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_TransactionGroup(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Cancel(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_CancelTR(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_CancelGroup(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Close(const Xe_VariantList* args, Xe_Variant& result);

    Xe_WString m_strTRID;
    int m_nRunType;
    Xe_WString m_strRunType;
    int m_nGroupCallType;
    Xe_WString m_strGroupCallType;
    int m_nRunDelay;
    Xe_WString m_strCallBackFunction;
    int m_nCallBackSequence;
    Xe_WString m_strCallBackSequence;
    int m_nThreadPriority;
    Xe_WString m_strThreadPriority;
    int m_nState;
    Xe_Container* m_pContainer;           // not owned
    Xe_PtrTRList m_entries;               // kind 1
    Xe_PtrTRList m_subGroups;             // kind 2
    Xe_GroupTransactionObject* m_pParent; // null at the top
    int m_nIndexInParent;
    int m_nErrorCount;

private:
    // Lists (add 1) or unlists (0) the group among the live ones.
    static void Track(const Xe_GroupTransactionObject* group, int add);
    // Starts the entries (1), the sub-groups (2) or both (3); the range sizes started.
    int StartParts(int parts);
    int CancelParts(int parts);
    // Frees the slot of a linked sub-group and lets go of the list's reference.
    void ReleaseSubGroup(int slot, int destroy);
    void Trace(int index, const WCHAR* what);
};

inline Xe_GroupTRRef::Xe_GroupTRRef(Xe_GroupTransactionObject* group)
    : pGroup(group), nSerial(group ? group->GetSerial() : 0) {}

inline Xe_GroupTransactionObject* Xe_GroupTRRef::Get() const {
    return pGroup && Xe_GroupTransactionObject::IsAlive(pGroup, nSerial) ? pGroup : nullptr;
}
