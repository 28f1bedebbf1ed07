// Running the script handler named in an event message, as the single-form hosts do for
// every event their forms raise: the readiness gate while the form loads, the call with
// the sender first, and the report of a handler that failed.
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::AsContainer;
using xe_form::W;

namespace {

enum : int {
    XE_EVT_LOADCOMPLETED = 99908,
    XE_EVT_ERROR = 99909,
    XE_ERR_NOT_READY = XE_MSG_WARN_NOT_READY,
    XE_ERR_SCRIPT_CALL = XE_MSG_SCRIPT_CALL,
    XE_ANSWER_ENDING = 9999,
    XE_ANSWER_REPLACED = 9998,
};

Xe_WString SenderId(const Xe_Variant& sender) {
    return sender.GetConstObject()->GetID();
}

// The reason of a dataset event (its third argument) that may run before the form is
// ready: 5, 6 and 8.
bool RunsWhileLoading(const Xe_VariantList* args) {
    if (!args || args->Count() < 3) return true;
    LONG reason = args->GetItem(2)->ToInteger();
    return reason == 6 || reason == 8 || reason == 5;
}

} // namespace

LONG Xe_Container::FireCallbackEvent(XE_SENDMSG* message) {
    if (m_nLoadState == XE_CONTAINER_CLOSING) return 0;
    if (!message) return -1;

    if (m_nLoadState != XE_CONTAINER_STARTED && m_nLoadState != XE_CONTAINER_UNLOADING &&
        message->nEventId != -1 && !RunsWhileLoading(message->pArgs)) {
        if (m_nLoadState == XE_CONTAINER_LOADINGDATA &&
            (message->nEventId == XE_EVT_LOADCOMPLETED || message->nEventId == XE_EVT_ERROR))
            OnDownLoadCompleted();
        return m_nLoadState != XE_CONTAINER_STARTED ? XE_ERR_NOT_READY : 0;
    }

    if (message->strFunction.IsEmpty()) return 0;
    // A handler that failed or is missing is the form's error in every mode: the host
    // ran it for an event of its own, and nothing else would tell the script.
    auto report = [&]() {
        Xe_Result failed;
        failed.AddMsg(XE_ERR_SCRIPT_CALL, "Service\\Form\\Xe_ContainerCallbackEvent", __LINE__,
                      W(message->strFunction), (const WCHAR*)nullptr);
        FireOnError(SenderId(message->sender), failed);
    };

    Xe_ScriptFunc* function = m_script.GetFunc(W(message->strFunction));
    if (!function) {
        if (Xe_Container* parent = AsContainer(GetParentCtx())) return parent->FireEvent(*message);
        report();
        return XE_ERR_SCRIPT_CALL;
    }

    Xe_VariantList args;
    args.Add(message->sender);
    if (message->pArgs) {
        // By-reference arguments (a control's event) stay references, so that what the
        // handler assigns reaches the caller.
        for (int i = 0, n = message->pArgs->Count(); i < n; ++i) {
            const Xe_Variant* arg = message->pArgs->GetItem(i);
            if (arg->vt == XE_VAR_REFERENCE)
                args.AddRefVar(*arg);
            else
                args.Add(*arg);
        }
    }
    Xe_ScriptDebugLink* debugger = XeGetScriptDebugLink();
    if (debugger) {
        Xe_WString entry = Xe_WString(u"Event:") + SenderId(message->sender) + Xe_WString(u".") +
                           message->strEventName;
        debugger->PushCallFrame(100, &m_script, function, nullptr, 0, entry);
    }
    LONG result = function->ExecFunc(&args, message->returnValue);
    if (debugger) debugger->PopCallFrame(100, &m_script, function, nullptr);
    if (result == XE_ANSWER_ENDING) return 0;
    if (result != 0 && result != XE_ANSWER_REPLACED) report();
    return result;
}
