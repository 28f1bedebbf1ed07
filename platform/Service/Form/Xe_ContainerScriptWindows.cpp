// The form's script methods that open, replace, close and arrange windows, talk to the
// user through the host, and reach the form's components and menus. Each converts its
// arguments and hands them to one operation of the container.
#include "Xe_Container.h"
#include "Xe_ContainerScriptArgs.h"

#include "Xe_Expr.h"
#include "Xe_Form.h"
#include "Xe_OleDragDrop.h"
#include "Xe_PlatformEventHandler.h"
#include "Xe_PlatformGlobal.h"
#include "Xe_StrFunc.h"

#include "xeport/userinput.h"

using namespace xe_form;

namespace {

const char kSource[] = "Service\\Form\\Xe_ContainerScript";
const WCHAR kScriptSource[] = u"KvScript";

// What the host refused is the form's error event; the script goes on.
void ReportRefusal(Xe_Container& form, LONG code) {
    if (code == 0) return;
    Xe_Result refusal((int)code);
    form.FireOnError(Xe_WString(kScriptSource), refusal);
}

// The window geometry of Open and Dialog: both sizes negative means "host's choice".
struct Placement {
    int width, height, left, top;
};

Placement PlacementOf(const Xe_VariantList* args, int first) {
    Placement p{(int)ArgInt(args, first, -1), (int)ArgInt(args, first + 1, -1),
                (int)ArgInt(args, first + 3, -1), (int)ArgInt(args, first + 4, -1)};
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
    Xe_Form* window = dynamic_cast<Xe_Form*>(GetWindowContext());
    if (!global || !window) return 0;
    HWND focused = ::GetFocus();
    const DWORD focusState = global->m_nFocusState;
    global->m_nFocusState = 2;
    window->ChangeDialogState(0x2, 0);
    Dialog(url, ArgText(args, 1), at.width, at.height, ArgText(args, 4), at.left, at.top, result);
    // The dialog may have ended the application or the form window.
    if (Xe_Object::IsValid(global)) global->m_nFocusState = focusState;
    window->ChangeDialogState(0, 0x2);
    window->ChangeDialogState(0x200, 0);
    if (focused) ::SetFocus(focused);
    window->ChangeDialogState(0, 0x200);
    return 0;
}

LONG Xe_Container::NewWindow(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 2)
        return XE_SCRIPT_ARG_ERROR(u"NewWindow",
                       u"NewWindow(ID,URL,Arguement[,widht,height,OpenStyle,left,top])");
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
    Placement at = PlacementOf(args, 5);
    ReportRefusal(*this, NewWindowEx(ArgText(args, 0), ArgText(args, 1), ArgText(args, 2),
                                     ArgText(args, 3), ArgText(args, 4), at.width, at.height,
                                     ArgText(args, 7), at.left, at.top, result));
    return 0;
}

LONG Xe_Container::Go(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return XE_SCRIPT_ARG_ERROR(u"Go", u"Go(URL)");
    Xe_Variant url(ArgValue(args, 0));
    GoURL(url, result);
    return kFormMayBeGone;
}

LONG Xe_Container::Reload(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) > 0) return XE_SCRIPT_ARG_ERROR(u"Reload", u"Reload()");
    Reload();
    return kFormMayBeGone;
}

// ---- closing and exiting

LONG Xe_Container::close(const Xe_VariantList* args, Xe_Variant& result) {
    Xe_Variant value = ArgCount(args) ? Xe_Variant(ArgValue(args, 0)) : Xe_Variant((LONG)0);
    if (Close(value) == -1) {
        result = (LONG)0;
        return 0;
    }
    result = (LONG)1;
    // The form is gone for the script engine, which stops the running script.
    Xe_Object::UnRegisterContainer(this);
    return kFormMayBeGone;
}

LONG Xe_Container::Exit(const Xe_VariantList*, Xe_Variant&) {
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    if (!global) return 0;
    // Exit states: -1 none or refused, 0 asked, 1 ending forms, 2 forms ended, 3 exited.
    const int state = global->m_nExitPhase;
    if (state != 0 && state != 1 && state != 2) {
        int allowed = 1;
        if (m_pEventHandler) m_pEventHandler->OnBeforeExitApplication(&allowed);
        if (!allowed) return 0;
        if (!global->BeforeExit()) return 0;
        global->m_nExitPhase = 0;
    }
    Xe_ContainerList& forms = global->m_windowList;
    for (int i = 0; i < forms.Count(); ++i) {
        Xe_Container* form = forms.GetItem(i);
        global->m_nExitPhase = 1;
        if (!form) continue;
        const int formState = form->GetLoadState();
        if (formState == XE_CONTAINER_CLOSING || formState == XE_CONTAINER_UNLOADING) continue;
        if (form->EndScriptService(0) == -1) {
            global->m_nExitPhase = -1;
            return 0;
        }
        form->EndScriptService(1);
    }
    global->m_nExitPhase = 2;
    if (global->m_bExitDone == 1) return kStopScript;
    if (Exit() != 1) return 0;
    global->m_nExitPhase = 3;
    global->m_bExitDone = 1;
    if (m_pEventHandler) m_pEventHandler->OnExitApplication();
    return kStopScript;
}

// ---- frames and windows of the host

// Absent index and sub-index reach the host as -1, the value no frame position has.
LONG Xe_Container::AddFrame(const Xe_VariantList* args, Xe_Variant& result) {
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
    if (form && form->GetMethodInfo(Xe_WString(u"GetHandle"), method) && method)
        (form->*method)(nullptr, handle);
    return handle;
}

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
    if (wanted == 0) return 0;
    Xe_ContainerList* forms = AllFormWindows(this);
    for (int i = 0, n = forms ? forms->Count() : 0; i < n; ++i) {
        Xe_Container* form = forms->GetItem(i);
        Xe_Variant handle = HostHandleOf(form);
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
    const Xe_WString answer = result.ToString();
    if (answer.IsEmpty()) return 0;
    Xe_ContainerList* forms = AllFormWindows(this);
    for (int i = 0, n = forms ? forms->Count() : 0; i < n; ++i) {
        Xe_Container* form = forms->GetItem(i);
        Xe_Variant handle = HostHandleOf(form);
        if (handle.vt == XE_VAR_NULL) continue;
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
    if (global) global->m_nFocusState |= 0x10;
    Alert(message);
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

LONG Xe_Container::CallScript(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"CallScript", u"CallScript(strFuncName)");
    Xe_Variant value;
    CallScript(ArgText(args, 0), value);
    result = value;
    return 0;
}

// Evaluation codes 9998 and 9999 are the engine's own stop signals, not failures.
LONG Xe_Container::CallScript(const Xe_WString& expression, Xe_Variant& value) {
    Xe_Expr expr;
    Xe_WString error;
    LONG code = expr.Parse(expression, error);
    if (code >= 0) code = expr.ExecExpr(this, value);
    if (code == 0 || code == kFormMayBeGone || code == kStopScript) return code;
    Xe_Result failure;
    failure.AddMsg((int)0x83b03016, kSource, __LINE__, W(expression), (const WCHAR*)nullptr);
    FireOnError(Xe_WString(kScriptSource), failure);
    return code;
}

// ---- components of the form

LONG Xe_Container::Create(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 2)
        return XE_SCRIPT_ARG_ERROR(u"Create",
                       u"Create(componentID,CompName[,attribute])");
    const Xe_WString id = ArgText(args, 1);
    LONG code = CreateComponent(ArgText(args, 0), id, ArgText(args, 2), ArgText(args, 3));
    if (code != 0) return code;
    Xe_ComponentWrapper* wrapper = FindComponent(id);
    if (Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr)
        component->OnSetVisible(component->GetVisible());
    if (!IsDesignTime()) m_tabOrder.Sort(1);
    return 0;
}

LONG Xe_Container::Destroy(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"Destroy", u"Destroy(componentID)");
    return DestroyComponent(ArgText(args, 0));
}

LONG Xe_Container::Find(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"FindComponent", u"FindComponent(componentID)");
    Xe_ComponentWrapper* wrapper = FindComponent(ArgText(args, 0));
    Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
    result.Clear();
    SetComponentResult(this, component, result);
    return 0;
}

LONG Xe_Container::GetChild(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1)
        return XE_SCRIPT_ARG_ERROR(u"GetChild", u"GetChild(strChildID)");
    int kind = 0;
    Xe_ExprObject* child = GetChild(ArgText(args, 0), &kind);
    result.Clear();
    if (kind == 1)
        SetComponentResult(this, static_cast<Xe_Component*>(child), result);
    else if (child)
        result.SetObject(this, child, child);
    return 0;
}

namespace {

LONG ComponentAnswer(Xe_Container* form, Xe_Component* component, Xe_Variant& result) {
    SetComponentResult(form, component, result);
    return 0;
}

} // namespace

LONG Xe_Container::GetCurrentComponent(const Xe_VariantList* args, Xe_Variant& result) {
    return ComponentAnswer(this, GetCurrentComponent(ArgIsTrue(args, 0) ? 1 : 0), result);
}

LONG Xe_Container::GetFirstComponent(const Xe_VariantList* args, Xe_Variant& result) {
    return ComponentAnswer(this, GetFirstComponent(ArgIsTrue(args, 0) ? 1 : 0), result);
}

LONG Xe_Container::GetLastComponent(const Xe_VariantList* args, Xe_Variant& result) {
    return ComponentAnswer(this, GetLastComponent(ArgIsTrue(args, 0) ? 1 : 0), result);
}

LONG Xe_Container::GetNextComponent(const Xe_VariantList* args, Xe_Variant& result) {
    return ComponentAnswer(this, GetNextComponent(ArgIsTrue(args, 0) ? 1 : 0), result);
}

LONG Xe_Container::GetPrevComponent(const Xe_VariantList* args, Xe_Variant& result) {
    return ComponentAnswer(this, GetPrevComponent(ArgIsTrue(args, 0) ? 1 : 0), result);
}

LONG Xe_Container::ApplyData(const Xe_VariantList* args, Xe_Variant&) {
    Xe_Component* component = nullptr;
    if (ArgCount(args) > 0 && TypeOf(Arg(args, 0)) != XE_VAR_NULL) {
        if (!ArgIsObject(args, 0))
            return XE_SCRIPT_ARG_ERROR(u"ApplyData", u"ApplyData([objComponent])");
        component = ArgComponent(args, 0);
    } else {
        component = GetCurrentComponent(1);
    }
    if (component) {
        Xe_Variant unused;
        component->OnApplyData(nullptr, unused);
    }
    return 0;
}

// The drag-and-drop data object is not built yet: the result stays as it was.
LONG Xe_Container::CreateDataObject(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) > 0)
        return XE_SCRIPT_ARG_ERROR(u"CreateDataObject", u"CreateDataObject()");
    // The value takes the form as the object's parent and holds the one reference.
    Xe_DragDataObject* data = new Xe_DragDataObject;
    result.SetObject(this, nullptr, data);
    data->Release();
    return 0;
}

// ---- menus and domains

LONG Xe_Container::LoadMenu(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) != 1)
        return XE_SCRIPT_ARG_ERROR(u"LoadMenu", u"LoadMenu(strURL)");
    LoadMenuW(ArgText(args, 0));
    return 0;
}

LONG Xe_Container::UnLoadMenu(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) > 0)
        return XE_SCRIPT_ARG_ERROR(u"UnLoadMenu", u"UnLoadMenu()");
    UnloadMenu();
    return 0;
}

LONG Xe_Container::LoadDomain(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) != 1)
        return XE_SCRIPT_ARG_ERROR(u"LoadDomain", u"LoadDomain(strURL)");
    LoadDomain(ArgText(args, 0));
    return 0;
}

LONG Xe_Container::EnableMenuItem(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) < 2)
        return XE_SCRIPT_ARG_ERROR(u"EnableMenuItem", u"EnableMenuItem(strID, bEnabled)");
    const Xe_WString flag = ArgText(args, 1);
    const bool off = xe_stricmp2W(W(flag), u"FALSE") == 0 || xe_stricmp2W(W(flag), u"0") == 0;
    EnableMenuItem(ArgText(args, 0), off ? 0 : 1);
    return 0;
}

LONG Xe_Container::TrackPopupMenu(const Xe_VariantList* args, Xe_Variant&) {
    const int count = ArgCount(args);
    if (count < 10 || count > 13)
        return XE_SCRIPT_ARG_ERROR(u"TrackPopupMenu",
                       u"TrackPopupMenu(strDatasetID,strLevelColID,strMenuIDColID,strTextColID,"
                       u"strStatusColID,strImageColID,nXPos,nYPos,strCallBackFunc, objObject, "
                       u"nRow, nCell[,strArg])");
    // With the extra argument the callback receives the object and that text together.
    Xe_Variant target(ArgValue(args, 9));
    if (count == 13) {
        Xe_VariantList pair;
        pair.Add(target);
        pair.Add(Xe_Variant(ArgText(args, 12)));
        target = pair;
    }
    TrackPopupMenu(ArgText(args, 0), ArgText(args, 1), ArgText(args, 2), ArgText(args, 3),
                   ArgText(args, 4), ArgText(args, 5), (int)ArgInt(args, 6, 0),
                   (int)ArgInt(args, 7, 0), ArgText(args, 8), target, (int)ArgInt(args, 10, 0),
                   (int)ArgInt(args, 11, 0));
    return 0;
}
