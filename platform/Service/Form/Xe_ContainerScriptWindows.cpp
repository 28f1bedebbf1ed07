// The form's script methods that open, replace, close and arrange windows, talk to the
// user through the host, and reach the form's components and menus. Each converts its
// arguments and hands them to one operation of the container.
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"

#include "XeScriptLib/Xe_Expr.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_OleDragDrop.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeBaseLib/Xe_StrFunc.h"

#include "xeport/userinput.h"

using namespace xe_form;

namespace {

// These script methods check and convert their arguments, then call an overload of the same or a
// similar name that does the work. Open, NewWindow and NewWindowEx turn a refusal into the form's
// error event and let the script continue, while methods that may end the form return a special
// code instead of 0. Dialog and Alert mark the shared focus state of the platform global for as
// long as they are up. Exit keeps its progress in the platform global too, so a call made during a
// running exit can tell how far it has come.
const char kSource[] = "Service\\Form\\Xe_ContainerScript";
const WCHAR kScriptSource[] = u"KvScript";

// What the host refused is the form's error event; the script goes on.
void ReportRefusal(Xe_Container& form, LONG code) {
    // Zero means that the host accepted, and no event is fired.
    if (code == 0) return;
    Xe_Result refusal((int)code);
    form.FireOnError(Xe_WString(kScriptSource), refusal);
}

// The window geometry of Open and Dialog: both sizes negative means "host's choice".
struct Placement {
    int width, height, left, top;
};

// Reads width, height, left and top relative to the first index, skipping one place because the
// style text sits between height and left. With first = 2 the numbers come from 2, 3, 5 and 6, and
// the caller reads the style at 4.
Placement PlacementOf(const Xe_VariantList* args, int first) {
    Placement p{(int)ArgInt(args, first, -1), (int)ArgInt(args, first + 1, -1),
                (int)ArgInt(args, first + 3, -1), (int)ArgInt(args, first + 4, -1)};
    // Sizes of -5 and -3 both become -1, but -5 and 300 are passed on as given, since only one of
    // them is negative.
    if (p.width < 0 && p.height < 0) p.width = p.height = -1;
    return p;
}

Xe_WString TrimmedUrl(const Xe_VariantList* args) {
    Xe_WString url = ArgText(args, 0);
    url.Trim();
    return url;
}

} // namespace

// ---- opening and replacing windows

LONG Xe_Container::Open(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 2)
        return XE_SCRIPT_ARG_ERROR(u"Open",
                       u"Open(URL,Arguement[,widht,height,OpenStyle,left,top])");
    Xe_WString url = TrimmedUrl(args);
    // Trimming comes first, so a URL of blanks alone is refused as well.
    if (url.IsEmpty()) return XE_SCRIPT_ARG_ERROR(u"Open", u"URL Error!");
    Placement at = PlacementOf(args, 2);
    ReportRefusal(*this, Open(url, ArgText(args, 1), at.width, at.height, ArgText(args, 4),
                              at.left, at.top, result));
    return 0;
}

LONG Xe_Container::Dialog(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 2)
        return XE_SCRIPT_ARG_ERROR(u"Dialog",
                       u"Dialog(URL,Arguement[,width,height,OpenStyle,left,top])");
    Xe_WString url = TrimmedUrl(args);
    if (url.IsEmpty()) return XE_SCRIPT_ARG_ERROR(u"Dialog", u"URL Error!");
    Placement at = PlacementOf(args, 2);
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    // If the window context is not a form, or there is no platform global, the method ends quietly
    // without showing a dialog and leaves the result untouched.
    Xe_Form* window = dynamic_cast<Xe_Form*>(GetWindowContext());
    if (!global || !window) return 0;
    // The focused window is remembered before the dialog opens, so that the focus can be given
    // back afterwards.
    HWND focused = ::GetFocus();
    // The earlier state is saved rather than assumed to be 0, so a dialog opened from within
    // another one puts back the outer one's value.
    const DWORD focusState = global->m_nFocusState;
    global->m_nFocusState = 2;
    window->ChangeDialogState(0x2, 0);
    // The return value is not used, so a refusal fires no error event here, unlike in Open.
    Dialog(url, ArgText(args, 1), at.width, at.height, ArgText(args, 4), at.left, at.top, result);
    // The dialog may have ended the application or the form window.
    if (Xe_Object::IsValid(global)) global->m_nFocusState = focusState;
    window->ChangeDialogState(0, 0x2);
    window->ChangeDialogState(0x200, 0);
    // GetFocus answers null when no window of this thread had the focus, and then there is nothing
    // to give back. The 0x200 state is passed before and after this call so that it covers just
    // the change of focus.
    if (focused) ::SetFocus(focused);
    window->ChangeDialogState(0, 0x200);
    return 0;
}

LONG Xe_Container::NewWindow(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 2)
        return XE_SCRIPT_ARG_ERROR(u"NewWindow",
                       u"NewWindow(ID,URL,Arguement[,widht,height,OpenStyle,left,top])");
    // The window ID comes before the URL here, which moves the geometry one place on: width at 3,
    // style at 5, left at 6.
    Placement at = PlacementOf(args, 3);
    ReportRefusal(*this, NewWindow(ArgText(args, 0), ArgText(args, 1), ArgText(args, 2), at.width,
                                   at.height, ArgText(args, 5), at.left, at.top, result));
    return 0;
}

LONG Xe_Container::NewWindowEx(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"NewWindowEx",
                       u"NewWindowEx(cimain_mdiinfo_formID,Ci_MainURL, SessionURL,URL,Arguement"
                       u"[,widht,height,OpenStyle,left,top])");
    // Five texts precede the geometry, so the width is at 5, the style at 7 and the left edge at
    // 8. Only the first argument is required by the count check.
    Placement at = PlacementOf(args, 5);
    ReportRefusal(*this, NewWindowEx(ArgText(args, 0), ArgText(args, 1), ArgText(args, 2),
                                     ArgText(args, 3), ArgText(args, 4), at.width, at.height,
                                     ArgText(args, 7), at.left, at.top, result));
    return 0;
}

LONG Xe_Container::Go(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return XE_SCRIPT_ARG_ERROR(u"Go", u"Go(URL)");
    // The URL is copied into a local value, so the call works on its own copy and not on the one
    // in the argument list.
    Xe_Variant url(ArgValue(args, 0));
    GoURL(url, result);
    // Navigation can replace the form, so the caller gets this code instead of 0 and must not
    // count on the form still being there.
    return kFormMayBeGone;
}

LONG Xe_Container::Reload(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) > 0) return XE_SCRIPT_ARG_ERROR(u"Reload", u"Reload()");
    Reload();
    return kFormMayBeGone;
}

// ---- closing and exiting

LONG Xe_Container::close(const Xe_VariantList* args, Xe_Variant& result) {
    // The script may pass a return value for the window; without one it is the integer 0.
    Xe_Variant value = ArgCount(args) ? Xe_Variant(ArgValue(args, 0)) : Xe_Variant((LONG)0);
    // An answer of -1 means the form stays open. It must then stay registered, so the method
    // leaves before the unregistering below.
    if (Close(value) == -1) {
        result = (LONG)0;
        return 0;
    }
    result = (LONG)1;
    // The form is gone for the script engine, which stops the running script.
    Xe_Object::UnRegisterContainer(this);
    return kFormMayBeGone;
}

// Asks for permission, ends the script service of each form, then exits the application. The phase
// kept in the platform global lets a nested or repeated call skip the questions that were already
// answered.
LONG Xe_Container::Exit(const Xe_VariantList*, Xe_Variant&) {
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    if (!global) return 0;
    // Exit states: -1 none or refused, 0 asked, 1 ending forms, 2 forms ended, 3 exited.
    const int state = global->m_nExitPhase;
    // Phases 0, 1 and 2 mean that an exit is under way, so nobody is asked again. From -1 or 3 the
    // questions start anew.
    if (state != 0 && state != 1 && state != 2) {
        int allowed = 1;
        if (m_pEventHandler) m_pEventHandler->OnBeforeExitApplication(&allowed);
        // Both refusals leave before the phase is changed, so the next Exit asks again.
        if (!allowed) return 0;
        if (!global->BeforeExit()) return 0;
        global->m_nExitPhase = 0;
    }
    Xe_ContainerList& forms = global->m_windowList;
    // The count is read again on each turn because this is the live list, which may change while
    // forms are being ended.
    for (int i = 0; i < forms.Count(); ++i) {
        Xe_Container* form = forms.GetItem(i);
        global->m_nExitPhase = 1;
        if (!form) continue;
        const int formState = form->GetLoadState();
        // Forms already closing or unloading are passed over, so their script service is not ended
        // again from here.
        if (formState == XE_CONTAINER_CLOSING || formState == XE_CONTAINER_UNLOADING) continue;
        // The call with 0 lets the form refuse. A single -1 stops the whole exit and sets the
        // phase so that a later Exit starts with the questions; the call with 1 follows only when
        // the form did not refuse.
        if (form->EndScriptService(0) == -1) {
            global->m_nExitPhase = -1;
            return 0;
        }
        form->EndScriptService(1);
    }
    global->m_nExitPhase = 2;
    // A nested call may have finished the exit while the forms were ending. Stopping here keeps
    // OnExitApplication from being fired a second time.
    if (global->m_bExitDone == 1) return kStopScript;
    // Any answer other than 1 leaves the phase at 2, so a later Exit skips the questions but goes
    // through the forms again.
    if (Exit() != 1) return 0;
    global->m_nExitPhase = 3;
    global->m_bExitDone = 1;
    if (m_pEventHandler) m_pEventHandler->OnExitApplication();
    return kStopScript;
}

// ---- frames and windows of the host

// Absent index and sub-index reach the host as -1, the value no frame position has.
LONG Xe_Container::AddFrame(const Xe_VariantList* args, Xe_Variant& result) {
    // The first six arguments are required; those at 6 to 9 are optional.
    if (ArgCount(args) < 6) {
        ReportTo(*this, kSource, __LINE__, {{(int)kBadFrameArgs}});
        return kBadFrameArgs;
    }
    AddFrame(ArgText(args, 0), ArgText(args, 1), (int)ArgInt(args, 2, -1), (int)ArgInt(args, 3, -1),
             (int)ArgInt(args, 4, -1), (int)ArgInt(args, 5, -1), ArgText(args, 6),
             (int)ArgInt(args, 7, -1), (int)ArgInt(args, 8, -1), ArgText(args, 9), result);
    return 0;
}

LONG Xe_Container::AddFrameEx(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 8) {
        ReportTo(*this, kSource, __LINE__, {{(int)kBadFrameArgs}});
        return kBadFrameArgs;
    }
    // Two more leading texts than AddFrame takes move every later argument two places on, which is
    // why eight are required.
    AddFrameEx(ArgText(args, 0), ArgText(args, 1), ArgText(args, 2), ArgText(args, 3),
               (int)ArgInt(args, 4, -1), (int)ArgInt(args, 5, -1), (int)ArgInt(args, 6, -1),
               (int)ArgInt(args, 7, -1), ArgText(args, 8), (int)ArgInt(args, 9, -1),
               (int)ArgInt(args, 10, -1), ArgText(args, 11), result);
    return 0;
}

LONG Xe_Container::ArrangeWindow(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"ArrangeWindow",
                       u"ArrangeWindow(strArrangStyle)");
    ArrangeWindow(ArgText(args, 0));
    return 0;
}

namespace {

// The host window handle of a form, as its GetHandle method answers it; null value when
// the form has none.
Xe_Variant HostHandleOf(Xe_Container* form) {
    Xe_Variant handle;
    Xe_Object::Xe_MethodFunc method = nullptr;
    // The method is looked up by name and called with a null argument list. Its return value is
    // ignored; only what it leaves in the handle counts.
    if (form && form->GetMethodInfo(Xe_WString(u"GetHandle"), method) && method)
        (form->*method)(nullptr, handle);
    return handle;
}

// This is the host's list of forms, not the m_windowList that Exit goes through. Null means there
// is no platform global, and callers treat that as an empty list.
Xe_ContainerList* AllFormWindows(Xe_Container* form) {
    Xe_PlatformGlobal* global = form->GetPlatformGlobal();
    return global ? &global->m_hostForms : nullptr;
}

} // namespace

LONG Xe_Container::GetFormFromHandle(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) != 1) {
        ReportTo(*this, kSource, __LINE__, {{(int)kBadFrameArgs}});
        return kBadFrameArgs;
    }
    const LONG wanted = ArgInt(args, 0, 0);
    // Zero is never searched for; the result is left as it was, as it is when no form matches.
    if (wanted == 0) return 0;
    Xe_ContainerList* forms = AllFormWindows(this);
    for (int i = 0, n = forms ? forms->Count() : 0; i < n; ++i) {
        Xe_Container* form = forms->GetItem(i);
        Xe_Variant handle = HostHandleOf(form);
        // A form without a handle is ruled out before its value is read as a number.
        if (handle.vt != XE_VAR_NULL && handle.ToInteger() == wanted) {
            result.SetObject(form, form, form);
            break;
        }
    }
    return 0;
}

LONG Xe_Container::GetTopWindow(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args)
        return XE_SCRIPT_ARG_ERROR(u"GetTopWindow", u"GetTopWindow()");
    GetPlatformInfo(Xe_Variant(Xe_WString(u"TopWindow")), Xe_Variant(Xe_WString()), result);
    // The host's answer is copied because the result it came in is overwritten when a form
    // matches.
    const Xe_WString answer = result.ToString();
    if (answer.IsEmpty()) return 0;
    Xe_ContainerList* forms = AllFormWindows(this);
    for (int i = 0, n = forms ? forms->Count() : 0; i < n; ++i) {
        Xe_Container* form = forms->GetItem(i);
        Xe_Variant handle = HostHandleOf(form);
        if (handle.vt == XE_VAR_NULL) continue;
        // The loop does not stop at a match, so the last matching form wins. If none matches, the
        // result keeps the handle text the host gave.
        if (xe_stricmp2W(W(handle.ToString()), W(answer)) == 0) result.SetObject(form, form, form);
    }
    return 0;
}

LONG Xe_Container::ChangeDisplayType(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) != 1)
        return XE_SCRIPT_ARG_ERROR(u"ChangeDisplayType", u"ChangeDisplayType(strType)");
    ChangeDisplayType(ArgText(args, 0));
    return 0;
}

// ---- messages to the user and the host

LONG Xe_Container::Alert(const Xe_VariantList* args, Xe_Variant&) {
    Xe_WString message = ArgCount(args) ? ArgText(args, 0) : Xe_WString(u"(null)");
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    // Only this bit is added and later removed, so a state of 2 set by Dialog becomes 0x12 during
    // the message and 2 again afterwards.
    if (global) global->m_nFocusState |= 0x10;
    Alert(message);
    // The application may end while the message is up, so the pointer is checked before it is used
    // again.
    if (global && Xe_Object::IsValid(global)) global->m_nFocusState &= ~(DWORD)0x10;
    return 0;
}

LONG Xe_Container::Confirm(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return XE_SCRIPT_ARG_ERROR(u"Confirm", u"Confirm(Msg)");
    Confirm(ArgText(args, 0), result);
    return 0;
}

LONG Xe_Container::UserNotify(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"UserNotify", u"UserNotify(nNotifyID, Msg)");
    Xe_WString message = ArgText(args, 1);
    UserNotify((int)ArgInt(args, 0, 0), W(message));
    return 0;
}

LONG Xe_Container::OptionDialog(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) > 0)
        return XE_SCRIPT_ARG_ERROR(u"OptionDialog", u"OptionDialog()");
    ConnectOptionDialog(result);
    return 0;
}

// ---- components of the form


// The drag-and-drop data object is not built yet: the result stays as it was.
LONG Xe_Container::CreateDataObject(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) > 0)
        return XE_SCRIPT_ARG_ERROR(u"CreateDataObject", u"CreateDataObject()");
    // The value takes the form as the object's parent and holds the one reference.
    Xe_DragDataObject* data = new Xe_DragDataObject;
    result.SetObject(this, nullptr, data);
    // Gives up the reference held since creation, which leaves the result as the only owner.
    data->Release();
    return 0;
}

// ---- menus and domains
