// Xe_PlatformGlobalMng: the one process-wide platform manager. It is the list of
// running applications, the registry of loaded component modules, the list of
// downloaded image resources and the font cache, and the keeper of a few
// process-wide host settings. There is one static instance from library load to
// unload; GetPlatformGlobalMng returns it and never creates anything.
#pragma once

#include <atomic>

#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_ContainerList.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeFrameLib/Xe_Module.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeClassLib/Xe_Variable.h"

// One loaded component module.
class XE_PLATFORM_API Xe_LibItem {
public:
    Xe_LibItem() {}
    // Releases the names and lets go of the module (unloaded with its last holder).
    virtual ~Xe_LibItem();
    Xe_LibItem(const Xe_LibItem&) = delete;
    Xe_LibItem& operator=(const Xe_LibItem& other) {
        Set(other);
        return *this;
    }
    // Copies the other's names and shares its module.
    void Set(const Xe_LibItem& other);
    void Set(const Xe_LibItem* other) {
        if (other) Set(*other);
    }

    Xe_WStrList m_names; // the component names this module served or was loaded for
    Xe_Module m_module;
};

class XE_PLATFORM_API Xe_LibItemList : public Xe_PtrList {
public:
    Xe_LibItemList() {}
    Xe_LibItem* GetItem(int index) const { return static_cast<Xe_LibItem*>(Items(index)); }
    Xe_LibItem* GetSafeItem(int index) const { return GetItem(index); }
    // The record, or a shared empty one.
    Xe_LibItem& operator[](int index) const;
    // Index of the first record serving the name (case ignored), or -1.
    int FindComponentName(const WCHAR* name) const;
    // Index of the first record whose module file path is the text (case ignored), or -1.
    int FindModule(const WCHAR* path) const;
};

class XE_PLATFORM_API Xe_PlatformGlobalMng : public Xe_PlatformGlobalList {
public:
    Xe_PlatformGlobalMng();
    // Runs Clear.
    ~Xe_PlatformGlobalMng() override;
    virtual LONG ReservedMethod(Xe_WString name, void* first, void* second);

    // The platform global of the key (case ignored) and, when given, of the owner;
    // made and appended when there is none.
    Xe_PlatformGlobal* GetPlatformGlobal(Xe_WString key, void* owner);
    // The key of the first platform global of the host key (case ignored); url is
    // untouched when there is none.
    void GetStartXML(Xe_WString hostKey, Xe_WString& url, void* unused);
    Xe_Result DestroyPlatformGlobal(Xe_PlatformGlobal* global);
    // Clears and deletes each one, whatever the others throw; then empties the list.
    Xe_Result DestroyAllPlatformGlobal();
    // To every platform global that has none.
    void SetEventHandler(Xe_PlatformEventHandler* handler);
    // From every platform global that holds exactly this one.
    void SetRemoveEventHandler(Xe_PlatformEventHandler* handler);
    // 1 when every platform global has started (also for none).
    int IsAllReady();
    Xe_ImgResource* AddImgResource();
    // The resource of the URL and container, made when there is none.
    Xe_ImgResource* GetImgResource(const Xe_WString& url, Xe_Container* container);

    // Loads one component module: module name + "U" (or the module name as given when
    // that file is absent) from path, else from the component path. 0x83b01015 when a
    // record already serves the component name, 0x83b01026 when the module cannot be
    // loaded; a component name alone found nowhere gives 0 and loads nothing.
    Xe_Result LoadComponentDll(const Xe_WString& path, const Xe_WString& version,
                               const Xe_WString& url, const Xe_WString& module,
                               const Xe_WString& name);
    // The standard component library, then the generic ActiveX module; the second's
    // result.
    Xe_Result LoadDefaultComponentDll(const Xe_WString& path, const Xe_WString& version,
                                      const Xe_WString& url);
    // The defaults and every "Component" child of the section; -1 without a section,
    // else the last call's result.
    Xe_Result LoadAllComponentDll(const Xe_WString& path, const Xe_DOMElement* container);
    // Null: every record, last first. Else the records serving the section's components.
    void FreeAllComponentDll(const Xe_DOMElement* container);
    // Asks each loaded module record in load order; the first object made.
    Xe_Component* CreateFrameObject(const Xe_WString& name, const Xe_WString& alias);
    LONG FindLibItem(const Xe_WString& name);
    Xe_LibItem* GetLibItem(int index);
    // Appends a record (the list owns it); its index.
    LONG AddLib(const Xe_LibItem* item);
    void Init() {}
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
    // IsSystemLogMode of every platform global: read by workers while the start
    // document or the host sets it.
    std::atomic<int> m_nTraceMode;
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
