// Transaction callbacks: the outcome of a finished job recorded in its group, the
// transaction's own callback, and the group callbacks in the group's sequence.
//
// Callbacks run script, and script may close the form or cancel, delete or clear the
// groups being walked. Every walk therefore holds the form by its serial and each group
// by a liveness handle, looks again after each script call and stops at what is gone.
#include <xeport/assert.h>
#include <xeport/threadid.h>

#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XePlatformLib/Xe_GroupTransaction.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::ReportTo;
using xe_form::W;

namespace {

const char kSource[] = "Service\\Form\\Xe_ContainerCallbacks";

enum : int {
    XE_ERR_SCRIPT_CALL = XE_MSG_SCRIPT_CALL,
    XE_ERR_TRANSACTION = XE_MSG_TRANSACTION_FAILED,
    XE_WARN_VALUE = XE_MSG_TWO_LINES,
};

// Every entry and sub-group at 90 or above.
bool Complete(const Xe_GroupTransactionObject* group) {
    return group->CheckTRStatAll(XE_TR_FINISHED, 5) != 0;
}

// The code and message a group callback gets.
void GroupOutcome(const Xe_GroupTransactionObject* group, int errors, int& code,
                  Xe_WString& message) {
    if (errors >= 1) {
        code = XE_ERR_TRANSACTION;
        message = Xe_WString::FromInteger(errors) + Xe_WString(u" transaction errors occurred");
    } else if (group->CountTR() > 0 || group->CountGroup() > 0) {
        code = 0;
        message = u"SUCC";
    } else {
        code = XE_ERR_TRANSACTION;
        message = u"Transaction group is empty";
    }
}

Xe_GroupTransactionObject* LiveGroup(Xe_GroupTransactionObject* group, ULONGLONG serial) {
    return group && Xe_GroupTransactionObject::IsAlive(group, serial) ? group : nullptr;
}

// Whether the group lies in the tree of the started one (or is it).
[[maybe_unused]] bool Within(const Xe_GroupTransactionObject* group,
                             const Xe_GroupTransactionObject* root) {
    for (; group; group = group->m_pParent)
        if (group == root) return true;
    return false;
}

} // namespace

LONG Xe_Container::Call_SingleCallBack(Xe_CommParam* job, const Xe_WString& callback,
                                       const Xe_WString& serviceId, int errorCode,
                                       const Xe_WString& message) {
    if (!Xe_Object::IsValid(this)) return 0;
    // Answers come back to the user-interface thread that made their job.
    XE_ASSERT(!job || job->m_nCreatorThread == GetCurrentThreadId());
    const ULONGLONG me = GetSerial();
    const Xe_WString codeText = Xe_WString::FromInteger(errorCode);
    if (errorCode < 0) ReportTo(*this, kSource, __LINE__, {{XE_WARN_VALUE, W(codeText), W(message)}});

    if (job) {
        Xe_GroupTransactionObject* owner = LiveGroup(job->m_pOwningGroup, job->m_nOwningGroupSerial);
        if (owner && owner->IsRealTime() && owner->m_entries.IsJobOf(job->m_nEntrySlot, job))
            owner->DelTR(job->m_nEntrySlot);
    }

    Xe_ScriptFunc* function = m_script.GetFunc(W(callback));
    if (!function) return 0;
    Xe_VariantList args;
    args.Add(Xe_Variant(serviceId));
    args.Add(Xe_Variant(codeText));
    args.Add(Xe_Variant(message));
    Xe_Variant value;
    const LONG result = function->ExecFunc(&args, value);
    // The callback may have closed the form.
    if (result < 0 && Xe_Object::IsValid(this, me) && IsSystemLogMode()) {
        Xe_Result failed;
        failed.AddMsg(XE_ERR_SCRIPT_CALL, kSource, __LINE__, W(callback), (const WCHAR*)nullptr);
        FireOnError(Xe_WString(u"KvScript"), failed);
    }
    return result;
}

LONG Xe_Container::Call_CallBack(const Xe_WString& callback, const Xe_WString& serviceId,
                                 int errorCode, const Xe_WString& errorMessage,
                                 Xe_CommParam* job) {
    if (!job || !job->m_pOwningGroup || !job->m_pRootGroup)
        return Call_SingleCallBack(job, callback, serviceId, errorCode, errorMessage);
    if (!Xe_Object::IsValid(this)) return 0;
    const ULONGLONG me = GetSerial();
    Xe_GroupTransactionObject* owner = LiveGroup(job->m_pOwningGroup, job->m_nOwningGroupSerial);
    Xe_GroupTransactionObject* root = LiveGroup(job->m_pRootGroup, job->m_nRootGroupSerial);
    const int slot = job->m_nEntrySlot;
    // The entry went with its group, or was freed or reused: nobody waits for it.
    if (!owner || !root || !owner->m_entries.IsJobOf(slot, job)) return 0;
    // Completion climbs from the entry's group up to the started one.
    XE_ASSERT(Within(owner, root));

    owner->m_entries.SetTRResult(slot, errorCode, errorMessage);
    owner->m_entries.SetStat(slot, XE_TR_FINISHED);
    if (errorCode < 0) ++owner->m_nErrorCount;
    const bool ownerDone = Complete(owner);
    if (ownerDone) owner->m_nState = XE_TR_FINISHED;
    // Completion climbs to the started group itself: a group whose last answer came
    // from a sub-group must finish as well.
    for (Xe_GroupTransactionObject* g = owner; ownerDone && g != root && g->m_pParent;) {
        Xe_GroupTransactionObject* parent = g->m_pParent;
        if (!Complete(parent)) break;
        parent->m_nState = XE_TR_FINISHED;
        g = parent;
    }

    const int sequence = job->m_nCallbackSequence ? job->m_nCallbackSequence
                                                  : root->m_nCallBackSequence;
    if (sequence > XE_TR_NORMAL) {
        if (root->m_nState != XE_TR_FINISHED || !Complete(root)) return 0;
        const int deleteAfter = root->m_pParent && root->m_pParent->IsRealTime() ? 1 : 0;
        return Call_GroupCallBack(root, sequence, root->m_nGroupCallType, deleteAfter);
    }

    const Xe_GroupTRRef ownerRef(owner);
    LONG last = Call_SingleCallBack(job, callback, serviceId, errorCode, errorMessage);
    if (!ownerDone || !Xe_Object::IsValid(this, me)) return last;

    for (Xe_GroupTRRef at = ownerRef; Xe_GroupTransactionObject* group = at.Get();) {
        // Taken before the group may be deleted from it.
        const Xe_GroupTRRef parentRef(group->m_pParent);
        if (!group->m_strCallBackFunction.IsEmpty()) {
            int code = 0;
            Xe_WString message;
            GroupOutcome(group, group->m_nErrorCount, code, message);
            const Xe_WString function = group->m_strCallBackFunction;
            const Xe_WString id = group->m_strTRID;
            last = Call_SingleCallBack(nullptr, function, id, code, message);
            if (!Xe_Object::IsValid(this, me)) return last;
            group = at.Get();
            if (!group) return last;
        }
        Xe_GroupTransactionObject* parent = parentRef.Get();
        if (parent && parent == group->m_pParent && parent->IsRealTime())
            parent->DelGroup(group->m_nIndexInParent, 1);
        else
            group->m_nErrorCount = 0;
        if (!parent || !Complete(parent)) break;
        parent->m_nState = XE_TR_FINISHED;
        at = parentRef;
    }
    return last;
}

LONG Xe_Container::Call_GroupCallBack(Xe_GroupTransactionObject* group, int sequence,
                                      int callTypeMask, int deleteAfterwards) {
    if (!group) return -1;
    if (!Xe_Object::IsValid(this)) return 0;
    const ULONGLONG me = GetSerial();
    const Xe_GroupTRRef ref(group);
    int errors = 0;
    LONG last = 0;

    // Each false when the form or the group is gone.
    auto entries = [&]() {
        for (int i = 0;; ++i) {
            Xe_GroupTransactionObject* g = ref.Get();
            if (!g) return false;
            const Xe_PtrTRList& list = g->m_entries;
            if (i < list.m_nFirst) i = list.m_nFirst;
            if (i < 0 || i > list.m_nLast) return true;
            if (!list.IsUsed(i) || list.m_pEntries[i].nState != XE_TR_FINISHED) continue;
            const XE_TRITEM entry = list.m_pEntries[i];
            if (entry.nErrorCode < 0) ++errors;
            last = Call_SingleCallBack(nullptr, entry.strCallback, entry.strID, entry.nErrorCode,
                                       entry.strErrorMsg);
            if (!Xe_Object::IsValid(this, me)) return false;
        }
    };
    auto subGroups = [&]() {
        for (int i = 0;; ++i) {
            Xe_GroupTransactionObject* g = ref.Get();
            if (!g) return false;
            const Xe_PtrTRList& list = g->m_subGroups;
            if (i < list.m_nFirst) i = list.m_nFirst;
            if (i < 0 || i > list.m_nLast) return true;
            Xe_GroupTransactionObject* sub = list.GetGroup(i);
            if (!sub || !(sub->m_nGroupCallType & callTypeMask) ||
                sub->m_nState != XE_TR_FINISHED)
                continue;
            last = Call_GroupCallBack(sub, sequence, callTypeMask, 1);
            if (!Xe_Object::IsValid(this, me)) return false;
        }
    };
    const bool going = sequence == XE_TR_SEQDEC ? subGroups() && entries()
                                                 : entries() && subGroups();
    if (!going) return last;

    group = ref.Get();
    if (!group) return last;
    const Xe_GroupTRRef parentRef(group->m_pParent);
    if (!group->m_strCallBackFunction.IsEmpty()) {
        int code = 0;
        Xe_WString message;
        GroupOutcome(group, errors, code, message);
        const Xe_WString function = group->m_strCallBackFunction;
        const Xe_WString id = group->m_strTRID;
        last = Call_SingleCallBack(nullptr, function, id, code, message);
        if (!Xe_Object::IsValid(this, me)) return last;
        group = ref.Get();
        if (!group) return last;
    }
    if (deleteAfterwards) {
        Xe_GroupTransactionObject* parent = parentRef.Get();
        if (parent && parent == group->m_pParent) parent->DelGroup(group->m_nIndexInParent, 1);
    }
    return last;
}
