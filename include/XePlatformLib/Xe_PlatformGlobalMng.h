// Xe_PlatformGlobalMng: the one process-wide platform manager. It is the list of
// running applications, the registry of loaded component modules, the list of
// downloaded image resources and the font cache, and the keeper of a few
// process-wide host settings. There is one static instance from library load to
// unload; GetPlatformGlobalMng returns it and never creates anything.
#pragma once

#include "Xe_AppGroup.h"
#include "Xe_ContainerList.h"
#include "Xe_FontInfo.h"
#include "Xe_MessageList.h"
#include "Xe_Module.h"
#include "Xe_PlatformDefs.h"
#include "Xe_PlatformGlobal.h"
#include "Xe_PtrList.h"
#include "Xe_StrList.h"
#include "Xe_Variable.h"

// One loaded component module.
class XE_PLATFORM_API Xe_LibItem {
public:
    Xe_LibItem() {}
    // Releases the names and lets go of the module (unloaded with its last holder).
    virtual ~Xe_LibItem();
    Xe_LibItem(const Xe_LibItem&) = delete;
    Xe_LibItem& operator=(const Xe_LibItem&) = delete;

    Xe_WStrList m_names; // the component names this module served or was loaded for
    Xe_Module m_module;
};

class XE_PLATFORM_API Xe_LibItemList : public Xe_PtrList {
public:
    Xe_LibItemList() {}
    Xe_LibItem* GetItem(int index) const { return static_cast<Xe_LibItem*>(Items(index)); }
    Xe_LibItem* GetSafeItem(int index) const { return GetItem(index); }
};

class XE_PLATFORM_API Xe_PlatformGlobalMng : public Xe_PlatformGlobalList {
public:
    Xe_PlatformGlobalMng();
    // Runs Clear.
    ~Xe_PlatformGlobalMng() override;
    virtual LONG ReservedMethod(Xe_WString name, void* first, void* second);

    Xe_Result LoadComponentDll(const Xe_WString& path, const Xe_WString& version,
                               const Xe_WString& url, const Xe_WString& module,
                               const Xe_WString& name);
    // Asks each loaded module record in load order; the first object made.
    Xe_Component* CreateFrameObject(const Xe_WString& name, const Xe_WString& alias);
    LONG FindLibItem(const Xe_WString& name);
    Xe_LibItem* GetLibItem(int index);
    Xe_Result Clear();

    Xe_VariableList m_sharedValues; // sorted; nothing in the platform uses it
    Xe_WString m_strAboutImageID;
    Xe_WString m_strAboutText;
    int m_bAboutScroll;
    int m_bAutoDial;
    int m_bUpdateMenu;
    int m_bResize;
    int m_bStatusBar;
    int m_bTitleBar;
    Xe_ContainerList m_loginWaiters;
    int m_nTraceMode; // IsSystemLogMode of every platform global
    Xe_WString m_strDialEntry;
    Xe_WString m_strComponentPath;       // the second folder searched for modules
    Xe_ImgResourceList m_imageResources; // owned
    Xe_FontItemList m_fontItems;
    Xe_Component* m_pDragSource; // the component running a drag, or null
    Xe_LibItemList m_modules;    // owned
};

extern "C" {
// The one manager.
XE_PLATFORM_API Xe_PlatformGlobalMng* GetPlatformGlobalMng();
// 1 at start; 0 means the platform runs in simulation.
XE_PLATFORM_API int IsRealMode();
// The value set.
XE_PLATFORM_API int SetRealMode(int mode);
}
