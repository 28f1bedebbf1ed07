// Group transactions from script: groups defined in the batch root, started as copies in
// the real-time group, cancelled and deleted by their id, and free-standing group objects.
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XePlatformLib/Xe_GroupTransaction.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::ReportTo;
using xe_form::W;

namespace {

const char kSource[] = "Service\\Form\\Xe_ContainerGroupTransaction";

enum : int {
    XE_ERR_GROUP = XE_MSG_OBJECT_CREATE,
    XE_ERR_TR_ARGS = XE_MSG_TRANSACTION_ARGUMENTS,
    XE_WARN_VALUE = XE_MSG_TWO_LINES,
};

const WCHAR kStartUsage[] = u"StartGroupTR(strGroupTRID,strGroupCallbackFunc[,strCallbackSequence"
                            u"[,strThreadPriority[,nRunDelay]]])";
const WCHAR kCancelUsage[] = u"CancelGroupTR(strGroupTRID)";

int ArgCount(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

const Xe_Variant& Arg(const Xe_VariantList* args, int i) {
    return *args->GetItemNN(i);
}

Xe_WString ArgText(const Xe_VariantList* args, int i) {
    return i < ArgCount(args) ? Arg(args, i).ToString() : Xe_WString();
}

void SetBool(Xe_Variant& result, bool value) {
    result = (LONG)(value ? 1 : 0);
}

LONG GroupError(Xe_Container& form, const WCHAR* method) {
    ReportTo(form, kSource, __LINE__, {{XE_ERR_GROUP, method, u"GroupTR"}});
    return XE_ERR_GROUP;
}

void NotFound(Xe_Container& form, const Xe_WString& id) {
    ReportTo(form, kSource, __LINE__, {{XE_WARN_VALUE, u"Not found GroupTRObject :", W(id)}});
}

// The property through its script setter, so that words map as scripts set them.
void SetWord(Xe_GroupTransactionObject* group, const WCHAR* name, const Xe_Variant& value) {
    group->SetProperty(Xe_WString(name), nullptr, value);
}

} // namespace

LONG Xe_Container::CreateGroupTRObject(const Xe_VariantList* args, Xe_Variant& result) {
    const int count = ArgCount(args);
    const Xe_WString word = count > 1 ? Arg(args, 1).ToString() : Xe_WString(u"Batch");
    const int runType = xe_stricmpW(W(word), u"RealTime") == 0 ? XE_TR_REALTIME : XE_TR_BATCH;
    int slots = count > 2 ? (int)Arg(args, 2).ToInteger() : 32;
    if (slots <= 0) slots = 32;
    auto* group = new (std::nothrow) Xe_GroupTransactionObject(this, runType, slots, 32);
    if (!group) return GroupError(*this, u"CreateGroupTRObject");
    if (count > 0) group->m_strTRID = Arg(args, 0).ToString();
    if (count > 1) SetWord(group, u"RunType", Xe_Variant(word));
    result.SetObject(nullptr, nullptr, group);
    group->Release(); // the result keeps the only reference
    return 0;
}

LONG Xe_Container::DefineGroupTR(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return GroupError(*this, u"DefineGroupTR");
    SetBool(result, true);
    const Xe_WString id = ArgText(args, 0);
    const Xe_WString word = ArgCount(args) > 1 ? ArgText(args, 1) : Xe_WString(u"Batch");
    if (m_pBatchGroup && m_pBatchGroup->FindGroup(id)) {
        ReportTo(*this, kSource, __LINE__,
                 {{XE_WARN_VALUE, u"Already exist GroupTRObject :", W(id)}});
        SetBool(result, false);
        return 0;
    }
    auto* group = new (std::nothrow) Xe_GroupTransactionObject(this, XE_TR_BATCH, 32, 32);
    if (!group) return GroupError(*this, u"DefineGroupTR");
    group->m_strTRID = id;
    SetWord(group, u"RunType", Xe_Variant(word));
    if (m_pBatchGroup) m_pBatchGroup->AddGroup(this, group);
    group->Release(); // the batch root holds it now, or nobody does
    return 0;
}

LONG Xe_Container::StartGroupTR(const Xe_VariantList* args, Xe_Variant& result) {
    const int count = ArgCount(args);
    if (count < 2) {
        ReportTo(*this, kSource, __LINE__, {{XE_ERR_TR_ARGS, kStartUsage}});
        return XE_ERR_TR_ARGS;
    }
    SetBool(result, true);
    const Xe_WString id = ArgText(args, 0);
    Xe_GroupTransactionObject* group = m_pBatchGroup ? m_pBatchGroup->FindGroup(id) : nullptr;
    if (!group) {
        NotFound(*this, id);
        SetBool(result, false);
        return 0;
    }
    group->m_strTRID = id;
    group->m_strCallBackFunction = ArgText(args, 1);
    if (count > 2) SetWord(group, u"CallBackSequence", Arg(args, 2));
    if (count > 3) SetWord(group, u"ThreadPriority", Arg(args, 3));
    if (count > 4) SetWord(group, u"RunDelay", Arg(args, 4));
    return m_pRealTimeGroup ? m_pRealTimeGroup->AddGroup(this, group) : 0;
}

LONG Xe_Container::CancelGroupTR(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) {
        ReportTo(*this, kSource, __LINE__, {{XE_ERR_TR_ARGS, kCancelUsage}});
        return XE_ERR_TR_ARGS;
    }
    SetBool(result, true);
    const Xe_WString id = ArgText(args, 0);
    // Every running copy of that id: a copy left finished or stopped beside a running
    // one must not hide it. Cancelling a copy also removes it from the real-time group.
    bool found = false;
    LONG rc = 0;
    if (Xe_GroupTransactionObject* holder = m_pRealTimeGroup) {
        const Xe_PtrTRList& copies = holder->m_subGroups;
        for (int i = copies.m_nFirst; i >= 0 && i <= copies.m_nLast; ++i) {
            const Xe_GroupTransactionObject* copy = copies.GetGroup(i);
            if (!copy || copy->m_nState != XE_TR_RUNNING || xe_stricmpW(W(copy->m_strTRID), W(id)))
                continue;
            found = true;
            rc = holder->CancelGroup(i, 0);
        }
    }
    if (found) return rc;
    SetBool(result, false);
    if (!m_pBatchGroup || !m_pBatchGroup->FindGroup(id)) NotFound(*this, id);
    return 0;
}

LONG Xe_Container::DeleteGroupTR(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return GroupError(*this, u"DeleteGroupTR");
    SetBool(result, true);
    const Xe_WString id = ArgText(args, 0);
    const int slot = m_pBatchGroup ? m_pBatchGroup->m_subGroups.Find(id, -1) : -1;
    if (slot < 0) {
        NotFound(*this, id);
        SetBool(result, false);
        return 0;
    }
    // The group stops, leaves the batch root and is freed with the root's reference
    // (a script that still holds it keeps it).
    m_pBatchGroup->DelGroup(slot, 1);
    return 0;
}
