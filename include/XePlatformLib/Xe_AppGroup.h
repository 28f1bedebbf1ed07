// URL groups: names of the form "prefix::path" resolve through the group of the
// prefix, which gives a base URL per kind of file, a cache level, the extension of
// its cache files, a code page and a language, and for transactions the stream
// version, keep-alive settings and socket count. Xe_AppGroupList owns its groups.
// Xe_ImgResource pairs a downloaded image list with the resource group it came
// from, so that one package is shared by every platform global of the process.
#pragma once

#include "XePlatformLib/Xe_ImageItem.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_DOMElement;

class XE_PLATFORM_API Xe_AppGroupList : public Xe_PtrList {
public:
    Xe_AppGroupList() {}
    virtual ~Xe_AppGroupList() { Clear(); }
    Xe_AppGroupList(const Xe_AppGroupList&) = delete;
    Xe_AppGroupList& operator=(const Xe_AppGroupList&) = delete;

    // Takes the group; its index.
    int Add(Xe_AppGroup* group) { return Xe_PtrList::Add(group); }
    Xe_AppGroup* GetItem(int index) const { return static_cast<Xe_AppGroup*>(Items(index)); }
    // The first group whose prefix equals the text without regard to case; an empty
    // text is not mapped.
    Xe_AppGroup* GetItem(const Xe_WString& prefix) const;
    // The same with an empty prefix taken as "none".
    Xe_AppGroup* GetGroupFromPrefix(const Xe_WString& prefix) const;
    // The group of a name's prefix ("none" without one).
    Xe_AppGroup* GetGroupFromID(const Xe_WString& name) const;
    void AddDevice(const Xe_WString& device);
    int IsLoadCompletedImage(const Xe_WString& device) const;
    Xe_ImageItemList* GetNotLoadImageList(Xe_AppGroup*& group, const Xe_WString& device);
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

    // Fills the group from an "AppGroup" element with its "Script" and "Resource"
    // sub-groups; 0 for a null element, else 1. The code page and language of the
    // start document are accepted but not used.
    int SetAppGroup(DWORD codePage, DWORD language, const Xe_DOMElement* element,
                    const Xe_WString& device, int keepAlive, int keepAliveTime, int socketCount);
    // A flat group for transactions from a "DataGroup" element; 0 for null, else 1.
    int SetDataGroup(DWORD codePage, DWORD language, const Xe_DOMElement* element, int keepAlive,
                     int keepAliveTime, int socketCount);
    // From a "Resource" element; 0 for null, else 1.
    int SetResGroup(const Xe_DOMElement* element);
    int SetResGroup(const Xe_WString& prefix, const Xe_WString& version, const Xe_WString& url,
                    int cacheLevel, const Xe_WString& ext);
    // One resource sub-group in place of the group's resources, its images fetched for
    // the platform global; 0 without a platform global.
    int ResetResourceInfo(Xe_PlatformGlobal* global, const Xe_WString& prefix,
                          const Xe_WString& version, const Xe_WString& url, int cacheLevel,
                          const Xe_WString& ext);
    void Init(Xe_Container* container);
    void Clear();
    void SetURL(const Xe_WString& url) { m_strURL = url; }

    // The base URL, passed through the container's GetPropValue when one is given.
    Xe_WString GetURL(Xe_Container* container) const;
    Xe_WString GetScriptURL(Xe_Container* container) const;
    // The base of the matching sub-group: scripts (0), resources (1) or the script
    // URL of scripts (2); a lone sub-group matches every prefix.
    Xe_WString GetBaseURL(XeFileType& type, const Xe_WString& prefix);
    // The sub-group for a file type and a prefix (empty: the group's own), or null.
    Xe_AppGroup* GetAppGroup(XeFileType& type, const Xe_WString& prefix);
    // The cache extension for a name: its sub-group's, else "log".
    Xe_WString GetExt(const Xe_WString& name, XeFileType& type);
    // Writes the URL of a name into url.
    void MakeURL(Xe_WString& url, const Xe_WString& name, XeFileType& type,
                 Xe_Container* container);
    // "prefix::path": 1 with the prefix, else 0 with the whole name as path.
    static int SeperateAppGroupID(const Xe_WString& name, Xe_WString& prefix, Xe_WString& path);

    int AddImageList(const Xe_WString& device);
    int IsLoadCompletedImage(const Xe_WString& device);
    // The image list for a device text; null without resource sub-groups.
    Xe_ImageItemList* GetImageList(const Xe_WString& device);
    // Steps to the next resource sub-group: its image list when not yet complete.
    Xe_ImageItemList* GetNotLoadImageList(Xe_AppGroup*& group, const Xe_WString& device);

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
    // Index of the resource whose group URL is the URL (case ignored); -1 for an
    // empty URL or none.
    int FindResourceW(const Xe_WString& url, Xe_Container* container) const;
    // Deletes every resource, then empties the list.
    void Clear();
};
