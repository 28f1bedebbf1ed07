// Requests of a data object: Load fetches its document, UpLoad sends its text and has
// the answer fill it or another data object of its container. Both are data-object jobs
// of the platform global's cache manager; answers come back through SetDSList.
#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr LONG kNoContainer = XE_MSG_NO_CONTAINER;
constexpr LONG kRequestFailed = XE_MSG_DATASET_INFO_LOAD;
constexpr LONG kNoGlobal = XE_MSG_NO_GLOBAL_INFO;

using xe_text::W;

} // namespace

LONG Xe_DataObject::GetDataObjectStream(Xe_Buffer&, Xe_WString& url, Xe_WString& targetId,
                                        Xe_WString& argument, int upload, int) {
    Xe_Container* container = GetContainer();
    if (!container) return kNoContainer;
    Xe_PlatformGlobal* global = container->GetPlatformGlobal();
    if (!global) return Report(kNoGlobal, {});
    Xe_CacheMng* manager = global->GetCacheMng();
    const Xe_WString id = GetID();
    const Xe_WString& address = url.IsEmpty() ? m_strServiceID : url;
    const Xe_WString& target = targetId.IsEmpty() ? id : targetId;
    const Xe_WString& text = argument.IsEmpty() ? m_strArgument : argument;
    const Xe_WString body = upload ? m_strValue : Xe_WString();
    return (LONG)(int)manager->GetDatasetObject(this, id, address, Xe_WString(), body, nullptr,
                                                target, text, Xe_WString(),
                                                global->GetShareVarList());
}

LONG Xe_DataObject::LoadData(Xe_WString& url, Xe_WString& targetId, Xe_WString& argument,
                             int upload, int unused) {
    Xe_Buffer passed;
    const LONG code = GetDataObjectStream(passed, url, targetId, argument, upload, unused);
    if (code != 0) {
        const Xe_WString id = GetID();
        Report(kRequestFailed, {W(id)});
    }
    return code;
}

void Xe_DataObject::StopRequests() {
    Xe_Container* container = GetContainer();
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    if (!global) return;
    Xe_CacheMng* manager = global->GetCacheMng();
    const Xe_CommBase* self = this;
    // Jobs are made and freed on this thread only, so the pool holds still here.
    for (int i = 0, n = manager->m_jobs.Count(); i < n; ++i) {
        Xe_CommParam* job = manager->m_jobs.GetItem(i);
        if (job && job->m_pReceiver == self && !job->m_bStop) job->Stop();
    }
}
