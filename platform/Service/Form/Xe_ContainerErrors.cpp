// Error reporting of a form: internal errors, run-time errors and trace text go to the
// log; errors the application must see become the form's OnError event, then a message
// box or the host's OnError. Catalogue texts are filled here without printf formats.
#include <xeport/msgbox.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::AsContainer;
using xe_form::W;

namespace {

enum : int {
    XE_ERR_NOT_READY = XE_MSG_WARN_NOT_READY,
    XE_FORM_EVT_ONERROR = 2, // the form's own OnError event
};

// One flag per thread: every form's user-interface thread raises its own errors, and a
// report made while an OnError handler runs on that thread is dropped.
thread_local int t_bRaisingError = 0;

// The display text of the messages of a result, as every report of a form shows them.
Xe_WString DisplayText(const Xe_Result& result) {
    Xe_WString text;
    Xe_MsgView().GetMsgStr(XeGetLocaleCP(), text, &result, XE_MSGVIEW_DECCODE, u':', 0, 0);
    return text;
}

// A warning of the client groups: codes from 0x13000000, below 0x14000000.
bool IsClientWarning(int code) {
    return (unsigned)code - 0x13000000u < 0x1000000u;
}

// The template with "%s" and "%d" taken from the arguments in order; "%%" is a percent
// sign; any other "%" stays as it stands. A template never reads more than it is given.
Xe_WString Fill(const Xe_WString& format, std::initializer_list<Xe_WString> args) {
    Xe_WString out;
    const Xe_WString* next = args.begin();
    for (int i = 0, n = format.GetLength(); i < n; ++i) {
        WCHAR c = format.GetAt(i);
        WCHAR d = i + 1 < n ? format.GetAt(i + 1) : 0;
        if (c != u'%' || (d != u's' && d != u'd' && d != u'%')) {
            out += c;
            continue;
        }
        ++i;
        if (d == u'%') {
            out += u'%';
        } else if (next != args.end()) {
            out += *next++;
        }
    }
    return out;
}

} // namespace

namespace xe_platform {

bool WarningsDisabled() {
    CRegistry key;
    if (!key.OpenKey(HKEY_CURRENT_USER,
                     u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings", KEY_READ))
        return false;
    Xe_Variant value;
    return key.GetValue(u"DisableWarning", value) && value.ToInteger() != 0;
}

} // namespace xe_platform

int Xe_Container::IsSystemLogMode() {
    Xe_ExprObject* parent = GetParentCtx();
    return parent ? parent->IsSystemLogMode() : 0;
}

int Xe_Container::IsDebugTraceMode() {
    Xe_ExprObject* parent = GetParentCtx();
    return parent ? parent->IsDebugTraceMode() : 0;
}

void Xe_Container::OnSystemError(const Xe_Result& result) {
    Xe_WString text = DisplayText(result);
    if (IsClientWarning(result.GetLastCode())) {
        if (xe_form::WarningsDisabled()) return;
        text = Xe_WString(u"warning : ") + text;
    }
    ShowMessage(text, 0);
}

void Xe_Container::OnRunTimeError(const Xe_Result& result) {
    ShowMessage(DisplayText(result), 1);
}

void Xe_Container::OnDebugTrace(const Xe_WString& text) {
    ShowMessage(text, 2);
}

void Xe_Container::ShowMessage(const Xe_WString& text, int kind) {
    if (m_bTearingDown) return;
    if (m_bEmbedded) {
        if (Xe_Container* parent = AsContainer(GetParentCtx())) {
            parent->ShowMessage(text, kind);
            return;
        }
    }
    Xe_WString line = text;
    int length = line.GetLength();
    if (length == 0 || line.GetAt(length - 1) != u'\n') line += u'\n';
    AddLog(line, kind);
}

void Xe_Container::FireOnError(const Xe_WString& source, Xe_Result& result) {
    if (t_bRaisingError || result.GetLastCode() == XE_ERR_NOT_READY) return;
    tag_XE_ERRORMSG record;
    record.result = result;
    record.strMessage = DisplayText(result);
    record.nCode = result.GetFirstError();
    record.strSource = source.IsEmpty() ? Xe_WString(u"Kestrova") : source;
    t_bRaisingError = 1;
    FireOnError(&record);
    t_bRaisingError = 0;
}

void Xe_Container::FireOnError(tag_XE_ERRORMSG* record) {
    if (!record) return;
    if (m_nLoadState == XE_CONTAINER_CLOSING) {
        InitError(record, 0);
        return;
    }
    if (!m_bInit && (!m_bEmbedded || !m_strFormURL.IsEmpty())) {
        Xe_VariantList args;
        Xe_WString code;
        code.Format(u"%d", record->nCode);
        args.Add(Xe_Variant(code));
        args.Add(Xe_Variant(record->strMessage));
        args.Add(Xe_Variant(record->strSource));
        Xe_Component::FireEvent(XE_FORM_EVT_ONERROR, &args, nullptr);
        if (!m_pEventHandler)
            MessageBoxW(GetHandle(), W(record->strMessage), nullptr, MB_OK);
        else if (IsSystemLogMode())
            m_pEventHandler->OnError(record->nCode, record->strMessage);
        return;
    }
    if (!m_bEmbedded || !GetParentCtx()) {
        InitError(record, 1);
        return;
    }
    Xe_Container* window = GetWindowContext();
    if (window && window != this)
        window->FireOnError(record);
    else
        InitError(record, 1);
}

Xe_WString Xe_Container::GetResultMessage(const Xe_Message& message) {
    Xe_WString text;
    Xe_MsgView().GetMsgStr(XeGetLocaleCP(), text, &message, XE_MSGVIEW_DECCODE, u':', 0, 0);
    return text;
}

int Xe_Container::MakeErrMsg(Xe_WString& out, int code, std::initializer_list<Xe_WString> args) {
    Xe_WString text;
    if (!m_errorMsg.GetMsg(XeGetLocaleCP(), text, code)) return 0;
    Xe_WString framed;
    framed.Format(u"ErrorNo=[%6d], Msg=[", code);
    out = framed + Fill(text, args) + Xe_WString(u"]\n");
    return 1;
}

int Xe_Container::MakeMsg(Xe_WString& out, int code, std::initializer_list<Xe_WString> args) {
    Xe_WString text;
    if (!m_errorMsg.GetMsg(XeGetLocaleCP(), text, code)) return 0;
    out = Fill(text, args);
    return 1;
}
