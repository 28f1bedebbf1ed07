// The form control's start and teardown: the paths and settings completed from the
// per-user registry, the platform global found or made and initialised, the top form
// made in the control window and asked for its document; and the way back.
#include <xeport/file.h>
#include <xeport/msgbox.h>
#include <xeport/oleobject.h>
#include <xeport/sysdir.h>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/Xe_KestrovaForm.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

const char kSource[] = "KestrovaXCtl";
// Carried by both failures StartPlatform reports, those of Init and of GetCIMainInfo.
constexpr int kEndedByError = XE_MSG_APPLICATION_ENDS;
constexpr int kMaxPath = 260;

// Either kind of slash counts. An empty text has none, so the length is tested before the last
// character is read.
bool EndsWithSeparator(const Xe_WString& s) {
    const int n = s.GetLength();
    return n > 0 && (s[n - 1] == u'/' || s[n - 1] == u'\\');
}

// The value as text from the first sub-key that has it.
Xe_WString TextOf(std::initializer_list<const WCHAR*> subKeys, const Xe_WString& instance,
                  const WCHAR* name) {
    for (const WCHAR* subKey : subKeys) {
        Xe_Variant value;
        // A null entry in the list stands for the instance's own sub-key, whose name is known only
        // at run time. {nullptr, u"Settings"} therefore tries the instance first and the common
        // settings second.
        const Xe_WString key = subKey ? Xe_WString(subKey) : instance;
        if (!CKestrovaXCtrl::ReadSettingValue(key, name, value)) continue;
        Xe_WString text = value.ToString();
        // An empty value counts as missing, so the next sub-key gets its turn.
        if (!text.IsEmpty()) return text;
    }
    return Xe_WString();
}

// The number from the instance sub-key, else "Settings", else fallback.
short NumberOf(const Xe_WString& instance, const WCHAR* name, short fallback) {
    for (const Xe_WString& key : {instance, Xe_WString(u"Settings")}) {
        Xe_Variant value;
        // Unlike an empty text, a stored 0 is a value and ends the search.
        if (CKestrovaXCtrl::ReadSettingValue(key, name, value)) return (short)value.ToInteger();
    }
    return fallback;
}

Xe_Result EndedByError() {
    Xe_Result result;
    // Both callers share this line number, so what tells the failures apart is the first text they
    // give OnLoadFail.
    result.AddMsg(kEndedByError, kSource, __LINE__, u"Initialize Platform Information",
                  (const WCHAR*)nullptr);
    return result;
}

} // namespace

int CKestrovaXCtrl::ReadSettingValue(const Xe_WString& subKey, const WCHAR* name,
                                     Xe_Variant& value) {
    Xe_WString path = KESTROVA_SETTINGS_KEY;
    // The sub-key is joined on with nothing in between, so the constant has to bring its own
    // separator.
    path += subKey;
    CRegistry key;
    if (!key.OpenKey(CRegistry::currentUser, (const WCHAR*)path)) return 0;
    return key.GetValue(name, value) ? 1 : 0;
}

Xe_WString CKestrovaXCtrl::InstanceName() const {
    // This names the registry sub-key of the instance and is also handed to the platform's Init.
    // With a site key set, the site name "Portal" and the key "Demo" give "Portal_Demo"; without
    // one the result is "Demo".
    if (m_strSiteKey.IsEmpty()) return m_strKey;
    return m_strSiteName + u"_" + m_strKey;
}

Xe_WString CKestrovaXCtrl::GetCacheFolder() {
    // The instance name can be left empty because the list has no null entry that would use it:
    // the cache folder is common to all instances.
    Xe_WString folder = TextOf({u"Settings"}, Xe_WString(), u"CacheDir");
    if (folder.IsEmpty()) {
        WCHAR temp[kMaxPath] = {};
        GetTempPathW(kMaxPath, temp);
        folder = temp;
        if (!EndsWithSeparator(folder)) folder += u"/";
        folder += u"Pellmora/Kestrova330U/Cache/";
    }
    // Outside real mode the cache gets a folder of its own, so the two modes do not share files.
    // "D:/Cache" becomes "D:/Cache/DevCache/", while in real mode it is returned just as it was
    // stored.
    if (!folder.IsEmpty() && !IsRealMode()) {
        if (!EndsWithSeparator(folder)) folder += u"/";
        folder += u"DevCache/";
    }
    return folder;
}

int CKestrovaXCtrl::IsInHtmlDocument() {
    // A negative value means not yet determined. The 0 given while there is no site is not stored,
    // so a later call can still find the real answer.
    if (m_nInHtmlDocument >= 0) return m_nInHtmlDocument;
    // Before the container gave its site nothing is known yet.
    if (!GetClientSite()) return 0;
    const int html = XeSiteIsHtmlDocument(*this) ? 1 : 0;
    m_nInHtmlDocument = html;
    return html;
}

void CKestrovaXCtrl::DoRun() {
    // The top form is created inside the control window, so a start asked for earlier is just
    // noted.
    if (m_hWnd) {
        StartPlatform(FALSE);
        return;
    }
    m_bRunPending = TRUE;
}

// A page names its start document but not the folders native modules and scripts come
// from: in an HTML document those are the user's own settings.
void CKestrovaXCtrl::StartPlatform(BOOL replace) {
    // The default has to be in place before InstanceName is called, since the key is part of the
    // registry sub-key read below.
    if (m_strKey.IsEmpty()) m_strKey = u"Demo";
    // In a container's design mode nothing is started.
    if (!AmbientUserMode()) return;
    const Xe_WString instance = InstanceName();
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    // The manager is shared by the controls, so the first start that finds a path here sets it for
    // the others. The instance's own sub-key is not consulted.
    if (manager->m_strComponentPath.IsEmpty())
        manager->m_strComponentPath = TextOf({u"Settings"}, instance, u"ComponentPath");

    // Emptying must come before the lookups below, because they fill in only what is still empty.
    if (IsInHtmlDocument()) {
        m_strComponentPath.Empty();
        m_strScriptPath.Empty();
    }
    if (m_strComponentPath.IsEmpty())
        m_strComponentPath = TextOf({nullptr, u"Settings"}, instance, u"ComponentPath");
    if (m_strComponentPath.IsEmpty()) m_strComponentPath = u"\\Windows";
    if (m_strScriptPath.IsEmpty())
        m_strScriptPath = TextOf({nullptr, u"Settings"}, instance, u"ScriptPath");
    // There is no common fallback here: a start document belongs to one instance.
    if (m_strStartXML.IsEmpty()) m_strStartXML = TextOf({nullptr}, instance, u"StartXML");
    // -1 marks a value the container did not set; a 0 it set is kept. With nothing in the registry
    // either, these become 1 and 30.
    if (m_nConnectRetry == -1) m_nConnectRetry = NumberOf(instance, u"Retry", 1);
    if (m_nWaitTimeInterval == -1) m_nWaitTimeInterval = NumberOf(instance, u"TimeOut", 30);

    // A folder that cannot be entered ("\Windows" here) leaves the working folder.
    SetCurrentDirectoryW((const WCHAR*)m_strComponentPath);
    m_strCacheFolder = GetCacheFolder();
    CKestrovaXApp* app = CKestrovaXApp::Current();
    if (app) app->m_strKey = m_strKey;

    // Without replace, a platform global from an earlier start is kept and initialised again
    // below. With it, the old one is given back before the manager is asked for another.
    if (replace || !m_pPlatformGlobal) {
        if (m_pPlatformGlobal) manager->DestroyPlatformGlobal(m_pPlatformGlobal);
        m_pPlatformGlobal = manager->GetPlatformGlobal(m_strStartXML, m_pOwnerToken);
    }
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    if (!global) return;
    Xe_WString firstURL = m_strInitURL.IsEmpty() ? global->m_strFirstURL : m_strInitURL;
    const LONG made = global->Init(
        instance, m_strCacheFolder, m_strScriptPath, m_strComponentPath, firstURL, m_nConnectRetry,
        m_nWaitTimeInterval, app ? app->m_strDeviceName : Xe_WString(),
        app ? app->m_nScreenWidth : 0, app ? app->m_nScreenHeight : 0, 0, m_strExeValue);
    // No form exists yet on a first start, so the host just gets the report. The global stays in
    // its member, and a later start without replace calls Init on it again.
    if (made != 0) {
        OnLoadFail(u"initialize", m_strStartXML, EndedByError());
        return;
    }
    if (!m_strSessionURL.IsEmpty()) global->m_strSessionURL = m_strSessionURL;

    // The form is made once. A later start finds it and just gives it the address again.
    if (!m_pForm) {
        RECT client{0, 0, 0, 0};
        if (m_hWnd) ::GetClientRect(m_hWnd, &client);
        m_pForm = new Xe_KestrovaForm;
        // The form needs its host and options before Init and Create, which may already act on
        // them.
        m_pForm->m_pHostControl = this;
        m_pForm->SetLoginRequired(m_bSessionWindow ? 1 : 0);
        m_pForm->set_Scroll(nullptr, Xe_Variant((LONG)(m_bEnableScroll ? 1 : 0)));
        if (!m_strID.IsEmpty()) m_pForm->SetFixID(m_strID);
        m_pForm->Init(global, global);
        if (m_hWnd)
            m_pForm->Create(m_hWnd, client, 10, 0);
        else
            MessageBoxW(nullptr, u"kestrovaX window handle is null!!", nullptr, MB_OK);
        // Exit and the message hook find the form through the window list. The search keeps it
        // from being entered twice.
        if (global->GetWindowList().FindContainer(m_pForm) < 0) {
            global->GetWindowList().Add(m_pForm);
            global->m_hostForms.Add(m_pForm);
        }
    }
    Xe_WString session = m_strSessionURL;
    if (IsInHtmlDocument()) {
        Xe_WString none;
        m_pForm->SetURL(this, none, session);
    }
    m_pForm->SetURL(this, firstURL, session);

    // A platform that is ready is attached at once. Otherwise its main information is requested
    // with the form passed along, and a result other than 0 is reported as a failure.
    if (global->IsReady()) {
        m_pForm->SetPlatformGlobal(global);
    } else if (global->GetCIMainInfo(this, m_pForm) != 0) {
        OnLoadFail(u"GetCIMainInfo", firstURL, EndedByError());
    }
    // Reached after that failure too, so the control is registered whether or not the document
    // came. ReleaseForm takes it out again.
    if (app && app->m_lsControls.IndexOf(this) < 0) app->m_lsControls.Add(this);
    // The first control to get here answers the platform's events. When a control goes,
    // ReleaseForm passes the role on.
    if (!global->GetEventHandler()) global->SetEventHandler(this);
}

// Each control window counts once however often the form is let go: by the exit's
// message and again by the window's end.
void CKestrovaXCtrl::ReleaseForm() {
    CKestrovaXApp* app = CKestrovaXApp::Current();
    // With two windows counted, the first release leaves 1 and the hook stays; the second reaches
    // 0 and removes it. Clearing the flag first makes a repeated call skip this part.
    if (m_bWindowCounted) {
        m_bWindowCounted = FALSE;
        if (app && app->m_nControlWindows > 0 && --app->m_nControlWindows == 0 &&
            app->m_hMessageHook) {
            UnhookWindowsHookEx(app->m_hMessageHook);
            app->m_hMessageHook = nullptr;
        }
    }
    if (Xe_KestrovaForm* form = m_pForm) {
        // A form linked below another control's form is also listed with that parent and its
        // platform, which may differ from this one. Both entries have to go before the form does.
        auto* parent = dynamic_cast<Xe_Container*>(form->GetParentCtx());
        if (parent && Xe_Object::IsValid(parent)) {
            parent->GetWindowList().Delete(form);
            if (Xe_PlatformGlobal* theirs = parent->GetPlatformGlobal())
                theirs->m_hostForms.Delete(form);
        }
        // Exit and the message hook walk these lists, so the form must be out of them before it is
        // deleted.
        if (Xe_PlatformGlobal* global = m_pPlatformGlobal) {
            global->DeleteLoadContainer(form);
            global->GetWindowList().Delete(form);
            global->m_hostForms.Delete(form);
        }
        form->Destroy();
        Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
        // The control leaves the list before a successor is picked from it, so it cannot pick
        // itself.
        if (app) {
            const int at = app->m_lsControls.IndexOf(this);
            if (at >= 0) app->m_lsControls.Delete(at, 1);
        }
        manager->SetRemoveEventHandler(this);
        // The control added last takes over the platform's events. With A, B and C listed and B
        // released, C gets them.
        if (app && app->m_lsControls.Count() > 0)
            manager->SetEventHandler(static_cast<CKestrovaXCtrl*>(
                app->m_lsControls.Items(app->m_lsControls.Count() - 1)));
        // The member is cleared before the delete, so a call that comes back during the form's
        // destruction finds no form and returns early.
        m_pForm = nullptr;
        delete form;
    }
    // The picture belongs to the control and not to the form, so it is freed even when no form was
    // ever made.
    m_quickTabs.m_picture.DestroyBitmap();
}
