// URL groups: names of the form "prefix::path" resolve through the group of the
// prefix, which gives a base URL per kind of file, a cache level, the extension of
// its cache files, a code page and a language, and for transactions the stream
// version, keep-alive settings and socket count. Xe_AppGroupList owns its groups.
// Xe_ImgResource pairs a downloaded image list with the resource group it came
// from, so that one package is shared by every platform global of the process.
#pragma once

#include "Xe_ImageItem.h"
#include "Xe_PlatformDefs.h"
#include "Xe_PtrList.h"
#include "Xe_Variable.h"
#include "Xe_WString.h"

class XE_PLATFORM_API Xe_AppGroupList : public Xe_PtrList {
public:
    Xe_AppGroupList() {}
    virtual ~Xe_AppGroupList() { Clear(); }
    Xe_AppGroupList(const Xe_AppGroupList&) = delete;
    Xe_AppGroupList& operator=(const Xe_AppGroupList&) = delete;

    Xe_AppGroup* GetItem(int index) const { return static_cast<Xe_AppGroup*>(Items(index)); }
    // The group whose prefix matches without regard to case ("none" for an empty
    // prefix), or null.
    Xe_AppGroup* GetGroupFromPrefix(const Xe_WString& prefix) const;
    // Destroys every group, then empties the list.
    void Clear();
};

class XE_PLATFORM_API Xe_AppGroup {
public:
    Xe_AppGroup();
    virtual ~Xe_AppGroup();
    virtual LONG ReservedMethod(Xe_WString name, void* first, void* second);
    Xe_AppGroup(const Xe_AppGroup&) = delete;
    Xe_AppGroup& operator=(const Xe_AppGroup&) = delete;

    // The base URL, passed through the container's GetPropValue when one is given.
    Xe_WString GetURL(Xe_Container* container) const;
    Xe_WString GetScriptURL(Xe_Container* container) const;
    // The sub-group for a file type and a prefix (empty: the group's own), or null.
    Xe_AppGroup* GetAppGroup(XeFileType& type, const Xe_WString& prefix);
    // Writes the URL of a name into url.
    void MakeURL(Xe_WString& url, const Xe_WString& name, XeFileType& type,
                 Xe_Container* container);
    // The image list for a device text; null without resource sub-groups.
    Xe_ImageItemList* GetImageList(const Xe_WString& device);

    Xe_WString m_strTitle;
    Xe_WString m_strPrefix; // also the cache folder; "none" when empty
    Xe_WString m_strExt;    // "log" when empty
    Xe_WString m_strVersion;
    DWORD m_nStreamVer;
    DWORD m_nCodePage;
    DWORD m_nLanguage;
    Xe_WString m_strGroupID;
    int m_nCacheLevel; // XE_CACHELEVEL
    int m_nTrMethod;   // 1 all, 2 update, 0 any other
    Xe_ImageListGroup m_imageLists;
    Xe_VariableList m_variables; // sorted
    Xe_AppGroupList m_scriptGroups;
    Xe_AppGroupList m_resourceGroups;
    int m_nResourceCursor;
    Xe_WString m_strScriptURL;
    int m_nSocketCount;
    int m_bKeepAlive;
    int m_nKeepAliveTime;
    Xe_WString m_strURL;
    void* m_pReserved;     // released with xe_free
    int m_nDefaultRowType; // of a data group: the row type of datasets sent
};

class XE_PLATFORM_API Xe_ImgResource {
public:
    Xe_ImgResource() {}
    virtual ~Xe_ImgResource() {}
    Xe_ImgResource(const Xe_ImgResource&) = delete;
    Xe_ImgResource& operator=(const Xe_ImgResource&) = delete;

    Xe_ImageItemList m_images;
    Xe_AppGroup m_group; // its URL is the package URL
};

// The image resources of the platform manager; owned.
class XE_PLATFORM_API Xe_ImgResourceList : public Xe_PtrList {
public:
    Xe_ImgResourceList() {}
    virtual ~Xe_ImgResourceList() { Clear(); }
    Xe_ImgResourceList(const Xe_ImgResourceList&) = delete;
    Xe_ImgResourceList& operator=(const Xe_ImgResourceList&) = delete;

    Xe_ImgResource* GetItem(int index) const { return static_cast<Xe_ImgResource*>(Items(index)); }
    // Deletes every resource, then empties the list.
    void Clear();
};
