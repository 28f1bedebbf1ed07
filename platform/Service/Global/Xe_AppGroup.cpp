// URL groups: names of the form "prefix::path" resolved through the group of the prefix
// into base URLs, cache extensions and image lists.
#include "XePlatformLib/Xe_AppGroup.h"

#include "platform/Service/Global/Xe_GlobalPrivate.h"

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// Stands for an empty prefix. Groups without a prefix are stored under it and lookups with an
// empty prefix are turned into it, so the two meet.
const WCHAR kNone[] = u"none";
// The extension used when none is given or the given one is refused.
const WCHAR kLog[] = u"log";

bool IsAlnum(WCHAR c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

using xe_text::Same;

// The extension names the group's cache files: only 1 to 16 ASCII letters or digits
// are taken, so that it can never lead out of the cache folder.
Xe_WString SafeExt(const Xe_WString& ext) {
    const int n = ext.GetLength();
    // Too short or too long an extension is replaced, not cut; so is one with a foreign character,
    // such as "a.b", which gives "log".
    if (n < 1 || n > 16) return kLog;
    for (int i = 0; i < n; ++i)
        if (!IsAlnum(ext[i])) return kLog;
    return ext;
}

DWORD ReadLanguage(const Xe_WString& text) {
    // A number is taken as the language ID itself, so "1042" gives 1042; other text is looked up
    // as a language name.
    if (text.IsNumber()) return (DWORD)text.ToInteger();
    return XeLangToLCID(text);
}

const Xe_WString& Attr(const Xe_DOMElement* e, const WCHAR* name) {
    return e->GetAttrStr(name);
}

Xe_WString UrlOf(const Xe_DOMElement* e) {
    const Xe_WString& base = Attr(e, u"Baseurl");
    // Baseurl wins over Url when both are present.
    return base.IsEmpty() ? Attr(e, u"Url") : base;
}

// The walk of GetBaseURL: a lone sub-group matches every prefix.
Xe_AppGroup* MatchBase(const Xe_AppGroupList& list, const Xe_WString& prefix) {
    const int n = list.Count();
    // With one group its prefix is not compared: if the sole group is "svc", a request for "other"
    // also gets it. From two groups on, the first one with an equal prefix wins and a miss gives
    // null.
    if (n == 1 && list.GetItem(0)) return list.GetItem(0);
    for (int i = 0; i < n; ++i) {
        Xe_AppGroup* g = list.GetItem(i);
        if (g && xe_stricmp2W(g->m_strPrefix, prefix) == 0) return g;
    }
    return nullptr;
}

} // namespace

// "none" 0, "static" 2, "session" 3, "dynamic" 4; another word leaves the level.
void xe_global::ReadCacheLevel(const Xe_WString& word, int& level) {
    if (Same(word, u"none"))
        level = XE_CACHELEVEL_NONE;
    else if (Same(word, u"static"))
        level = XE_CACHELEVEL_STATIC;
    else if (Same(word, u"session"))
        level = XE_CACHELEVEL_SESSION;
    else if (Same(word, u"dynamic"))
        level = XE_CACHELEVEL_DYNAMIC;
}

// ---- the group

LONG Xe_AppGroup::ReservedMethod(Xe_WString, void*, void*) {
    return -2;
}

// Fills the group from its element and makes one sub-group for each Script or Resource child. The
// outer attributes are read first because the children inherit from them.
int Xe_AppGroup::SetAppGroup(DWORD, DWORD, const Xe_DOMElement* element, const Xe_WString& device,
                             int keepAlive, int keepAliveTime, int socketCount) {
    // Clearing comes before the null test, so a call without an element still empties these three
    // lists and then returns 0.
    m_variables.Clear();
    m_scriptGroups.Clear();
    m_resourceGroups.Clear();
    if (!element) return 0;
    m_strTitle = Attr(element, u"Title");
    m_strPrefix = Attr(element, u"Prefix");
    // A missing code page or language keeps the value the group already has.
    if (!Attr(element, u"CodePage").IsEmpty())
        m_nCodePage = xe_findcodepageW(Attr(element, u"CodePage"));
    if (!Attr(element, u"Language").IsEmpty())
        m_nLanguage = ReadLanguage(Attr(element, u"Language"));
    if (m_strPrefix.IsEmpty()) m_strPrefix = kNone;
    m_strVersion = Attr(element, u"Version");
    m_strGroupID = Attr(element, u"GroupID");
    xe_global::ReadCacheLevel(Attr(element, u"CacheLevel"), m_nCacheLevel);
    // Has to be set before the loop, since children without an Ext take this checked value.
    m_strExt = SafeExt(Attr(element, u"Ext"));

    const Xe_WString& parentKeepAlive = Attr(element, u"KeepAlive");
    for (int i = 0, n = element->GetChildCount(); i < n; ++i) {
        const Xe_DOMElement* child = element->GetChildItem(i);
        if (!child) continue;
        const bool script = Same(child->GetTag(), u"Script");
        const bool resource = Same(child->GetTag(), u"Resource");
        // Other tags are passed over, and only direct children are looked at.
        if (!script && !resource) continue;
        Xe_AppGroup* g = new Xe_AppGroup;
        g->m_strURL = UrlOf(child);
        g->m_strScriptURL = Attr(child, u"ScriptUrl");
        // Document and script addresses are the same unless the child names a ScriptUrl.
        if (g->m_strScriptURL.IsEmpty()) g->m_strScriptURL = g->m_strURL;
        // A child's own extension is checked by itself: a refused one becomes "log" and does not
        // fall back on the parent's.
        g->m_strExt = Attr(child, u"Ext").IsEmpty() ? m_strExt : SafeExt(Attr(child, u"Ext"));
        g->m_nCodePage = Attr(child, u"CodePage").IsEmpty()
                             ? m_nCodePage
                             : xe_findcodepageW(Attr(child, u"CodePage"));
        // The language comes from the outer group; no Language attribute is read from the child.
        g->m_nLanguage = m_nLanguage;
        g->m_bKeepAlive = Same(parentKeepAlive, u"True") ? 1 : keepAlive;
        // Time and socket count are read from the outer element, not from the child, with the
        // caller's defaults behind them: with socketCount 4 and no SocketCount attribute, each
        // sub-group gets 4.
        g->m_nKeepAliveTime = Attr(element, u"KeepAliveTime").IsEmpty()
                                  ? keepAliveTime
                                  : Attr(element, u"KeepAliveTime").ToInteger();
        g->m_nSocketCount = Attr(element, u"SocketCount").IsEmpty()
                                ? socketCount
                                : Attr(element, u"SocketCount").ToInteger();
        // Children without a prefix share the parent's; where several share one, a lookup finds
        // the first.
        g->m_strPrefix = Attr(child, u"Prefix").IsEmpty() ? m_strPrefix : Attr(child, u"Prefix");
        g->m_strVersion = Attr(child, u"Version");
        const Xe_WString& level = Attr(child, u"CacheLevel");
        // An empty level is inherited, but an unknown word is not: ReadCacheLevel then leaves the
        // value the new group started with.
        if (level.IsEmpty())
            g->m_nCacheLevel = m_nCacheLevel;
        else
            xe_global::ReadCacheLevel(level, g->m_nCacheLevel);
        if (script) {
            m_scriptGroups.Add(g);
        } else {
            m_resourceGroups.Add(g);
            // The device is registered without a list of its own, once for each resource child.
            m_imageLists.Add(nullptr, device);
        }
    }
    return 1;
}

// Unlike SetAppGroup, this keeps the address on the group itself and reads no children.
int Xe_AppGroup::SetDataGroup(DWORD, DWORD, const Xe_DOMElement* element, int keepAlive,
                              int keepAliveTime, int socketCount) {
    if (!element) return 0;
    m_strTitle = Attr(element, u"Title");
    m_strPrefix = Attr(element, u"Prefix");
    if (m_strPrefix.IsEmpty()) m_strPrefix = kNone;
    if (!Attr(element, u"CodePage").IsEmpty())
        m_nCodePage = xe_findcodepageW(Attr(element, u"CodePage"));
    if (!Attr(element, u"Language").IsEmpty())
        m_nLanguage = ReadLanguage(Attr(element, u"Language"));
    m_strVersion = Attr(element, u"Version");
    // Here the presence of the attribute counts, not its text; without it the stream version stays
    // as it was.
    if (element->GetAttrItem(u"StreamVer"))
        m_nStreamVer = (DWORD)Attr(element, u"StreamVer").ToInteger();
    m_strURL = UrlOf(element);
    m_strGroupID = Attr(element, u"GroupID");
    xe_global::ReadCacheLevel(Attr(element, u"CacheLevel"), m_nCacheLevel);
    const Xe_WString& method = Attr(element, u"TrMethod");
    // "all" gives 1, "update" gives 2, and any other word or none gives 0.
    m_nTrMethod = Same(method, u"all") ? 1 : Same(method, u"update") ? 2 : 0;
    m_strExt = SafeExt(Attr(element, u"Ext"));
    const Xe_WString& alive = Attr(element, u"KeepAlive");
    if (Same(alive, u"False"))
        m_bKeepAlive = keepAlive;
    else if (Same(alive, u"True"))
        m_bKeepAlive = 1;
    // Time and socket count are set on each call, from the attribute or else from the caller,
    // unlike the code page, which survives a missing attribute.
    m_nKeepAliveTime = Attr(element, u"KeepAliveTime").IsEmpty()
                           ? keepAliveTime
                           : Attr(element, u"KeepAliveTime").ToInteger();
    m_nSocketCount = Attr(element, u"SocketCount").IsEmpty()
                         ? socketCount
                         : Attr(element, u"SocketCount").ToInteger();
    return 1;
}

int Xe_AppGroup::SetResGroup(const Xe_DOMElement* element) {
    if (!element) return 0;
    m_strTitle = Attr(element, u"Title");
    m_strPrefix = Attr(element, u"Prefix");
    if (m_strPrefix.IsEmpty()) m_strPrefix = kNone;
    m_strVersion = Attr(element, u"Version");
    m_strURL = UrlOf(element);
    xe_global::ReadCacheLevel(Attr(element, u"CacheLevel"), m_nCacheLevel);
    m_strExt = SafeExt(Attr(element, u"Ext"));
    return 1;
}

int Xe_AppGroup::SetResGroup(const Xe_WString& prefix, const Xe_WString& version,
                             const Xe_WString& url, int cacheLevel, const Xe_WString& ext) {
    // The same rules as for an element: an empty prefix turns into "none", and the extension
    // passes through SafeExt.
    m_strPrefix = prefix.IsEmpty() ? Xe_WString(kNone) : prefix;
    m_strVersion = version;
    m_strURL = url;
    m_nCacheLevel = cacheLevel;
    m_strExt = SafeExt(ext);
    return 1;
}

// Replaces the image lists and resource groups with a single new group and its list. Being alone,
// that group then answers GetBaseURL for resources whatever the prefix.
int Xe_AppGroup::ResetResourceInfo(Xe_PlatformGlobal* global, const Xe_WString& prefix,
                                   const Xe_WString& version, const Xe_WString& url, int cacheLevel,
                                   const Xe_WString& ext) {
    if (!global) return 0;
    m_imageLists.Clear();
    m_resourceGroups.Clear();
    Xe_AppGroup* g = new Xe_AppGroup;
    g->SetResGroup(prefix, version, url, cacheLevel, ext);
    Xe_ImageItemList* list = new Xe_ImageItemList;
    const Xe_WString device = global->GetCacheMng()->GetAgentInfo();
    const int at = m_imageLists.Add(list, device);
    m_resourceGroups.Add(g);
    // Loading starts only when Add returned an index, and after the new group is in place.
    if (at >= 0) list->LoadImageW(global, url);
    return 1;
}

void Xe_AppGroup::Init(Xe_Container* container) {
    // -1 stands before the first resource group, because GetNotLoadImageList steps forward before
    // it reads.
    m_nResourceCursor = -1;
    m_imageLists.SetContext(container);
}

void Xe_AppGroup::Clear() {
    // Drops the image lists alone; the script and resource groups stay.
    m_imageLists.Clear();
}

Xe_WString Xe_AppGroup::GetURL(Xe_Container* container) const {
    // The stored address may be an expression: a container evaluates it, and without one the raw
    // text is returned.
    return container ? container->GetPropValue(m_strURL) : m_strURL;
}

Xe_WString Xe_AppGroup::GetScriptURL(Xe_Container* container) const {
    return container ? container->GetPropValue(m_strScriptURL) : m_strScriptURL;
}

// Documents and scripts search the same list and differ in the address they take from the match.
// Any other type, or a prefix that matches nothing, gives an empty string.
Xe_WString Xe_AppGroup::GetBaseURL(XeFileType& type, const Xe_WString& prefix) {
    const Xe_WString p = prefix.IsEmpty() ? Xe_WString(kNone) : prefix;
    switch (type) {
    case XE_FILETYPE_DOCUMENT:
        if (Xe_AppGroup* g = MatchBase(m_scriptGroups, p)) return g->m_strURL;
        break;
    case XE_FILETYPE_SCRIPT:
        if (Xe_AppGroup* g = MatchBase(m_scriptGroups, p)) return g->m_strScriptURL;
        break;
    case XE_FILETYPE_RESOURCE:
        if (Xe_AppGroup* g = MatchBase(m_resourceGroups, p)) return g->m_strURL;
        break;
    }
    return Xe_WString();
}

Xe_AppGroup* Xe_AppGroup::GetAppGroup(XeFileType& type, const Xe_WString& prefix) {
    // An empty prefix means this group's own prefix here, not "none" as in GetBaseURL.
    const Xe_WString& p = prefix.IsEmpty() ? m_strPrefix : prefix;
    const Xe_AppGroupList* list = nullptr;
    if (type == XE_FILETYPE_DOCUMENT || type == XE_FILETYPE_SCRIPT)
        list = &m_scriptGroups;
    else if (type == XE_FILETYPE_RESOURCE)
        list = &m_resourceGroups;
    // The prefix must really match, even with a single sub-group. For a sole group "a" and the
    // prefix "b", GetBaseURL finds an address while this returns null, and GetExt answers "log".
    return list ? list->GetItem(p) : nullptr;
}

Xe_WString Xe_AppGroup::GetExt(const Xe_WString& name, XeFileType& type) {
    // A full URL belongs to no group and gets the default extension.
    if (name.Find(u"://") > 0) return kLog;
    Xe_WString prefix, path;
    SeperateAppGroupID(name, prefix, path);
    Xe_AppGroup* g = GetAppGroup(type, prefix);
    return g ? g->m_strExt : Xe_WString(kLog);
}

int Xe_AppGroup::SeperateAppGroupID(const Xe_WString& name, Xe_WString& prefix, Xe_WString& path) {
    // Splits at the first "::": "svc::a/b.xml" gives "svc" and "a/b.xml", and "a::b::c" gives "a"
    // and "b::c". A name that starts with "::" has no prefix and is kept whole as the path.
    const int at = name.Find(u"::");
    if (at >= 1) {
        // prefix is written while name is still needed for the path, so the two must not be the
        // same string.
        prefix = name.Left(at);
        path = name.Mid(at + 2);
        return 1;
    }
    prefix.Empty();
    path = name;
    return 0;
}

void Xe_AppGroup::MakeURL(Xe_WString& url, const Xe_WString& name, XeFileType& type,
                          Xe_Container* container) {
    // A full URL stays as it is (there are no drive paths to keep here).
    if (name.Find(u"://") >= 1) {
        url = name;
        return;
    }
    Xe_WString prefix, path;
    SeperateAppGroupID(name, prefix, path);
    url = GetBaseURL(type, prefix);
    // Evaluated before the tests below, because they look at the final text, which the container
    // can change.
    if (container) url = container->GetPropValue(url);
    // A local folder: joined as a path.
    if (!url.IsEmpty() && (url[0] == u'/' || url.Find(u'\\') >= 0)) {
        // Taken for an address that starts with "/" or contains a backslash. Xe_AppendPath also
        // fills scheme, which is not used.
        Xe_WString scheme, location;
        Xe_AppendPath(scheme, location, url, path);
        url = location;
        return;
    }
    bool added = false;
    const int n = url.GetLength();
    if (n && IsAlnum(url[n - 1])) {
        url += u"/";
        added = true;
    }
    // A name such as "svc::" has no path and yields the base address, with the slash if one was
    // added.
    if (path.IsEmpty()) return;
    if (IsAlnum(path[0]) || !added)
        url += path;
    else
        url += path.Mid(1);
}

int Xe_AppGroup::AddImageList(const Xe_WString& device) {
    if (m_imageLists.Count() > 0) {
        // The cursor goes back to the start so that the resource groups are offered again for the
        // new device. A group without image lists is left alone, and the call returns 1 either
        // way.
        m_nResourceCursor = -1;
        m_imageLists.Add(nullptr, device);
    }
    return 1;
}

int Xe_AppGroup::IsLoadCompletedImage(const Xe_WString& device) {
    // Without resource groups there is nothing to wait for, so the answer is yes; a device without
    // a list counts as not completed.
    if (m_resourceGroups.Count() == 0) return 1;
    Xe_ImageItemList* list = m_imageLists.GetItem(device);
    return list ? list->m_bCompleted : 0;
}

Xe_ImageItemList* Xe_AppGroup::GetImageList(const Xe_WString& device) {
    if (m_resourceGroups.Count() == 0) return nullptr;
    return m_imageLists.GetItem(device);
}

// Each call steps to the next resource group and returns the list of the device if that is still
// to be loaded. The cursor is shared by all devices, and null comes back once the groups are used
// up.
Xe_ImageItemList* Xe_AppGroup::GetNotLoadImageList(Xe_AppGroup*& group, const Xe_WString& device) {
    if (m_resourceGroups.Count() == 0 || m_nResourceCursor + 1 >= m_resourceGroups.Count())
        return nullptr;
    // The step is taken and group is written before the list is tested, so a call that ends in
    // null may have used up a resource group; group is meaningful only with a non-null result.
    ++m_nResourceCursor;
    group = m_resourceGroups.GetItem(m_nResourceCursor);
    Xe_ImageItemList* list = m_imageLists.GetItem(device);
    return list && !list->m_bCompleted ? list : nullptr;
}

// ---- the list

Xe_AppGroup* Xe_AppGroupList::GetItem(const Xe_WString& prefix) const {
    // An empty prefix finds nothing here; callers who mean the group without a prefix use
    // GetGroupFromPrefix, which turns it into "none".
    if (prefix.IsEmpty()) return nullptr;
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_AppGroup* g = GetItem(i);
        if (g && xe_stricmp2W(g->m_strPrefix, prefix) == 0) return g;
    }
    return nullptr;
}

Xe_AppGroup* Xe_AppGroupList::GetGroupFromPrefix(const Xe_WString& prefix) const {
    return GetItem(prefix.IsEmpty() ? Xe_WString(kNone) : prefix);
}

// "svc::a.xml" leads to the group "svc", and a plain "a.xml" to the group "none".
Xe_AppGroup* Xe_AppGroupList::GetGroupFromID(const Xe_WString& name) const {
    Xe_WString prefix, path;
    Xe_AppGroup::SeperateAppGroupID(name, prefix, path);
    return GetGroupFromPrefix(prefix);
}

void Xe_AppGroupList::AddDevice(const Xe_WString& device) {
    for (int i = 0, n = Count(); i < n; ++i)
        if (Xe_AppGroup* g = GetItem(i)) g->AddImageList(device);
}

int Xe_AppGroupList::IsLoadCompletedImage(const Xe_WString& device) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_AppGroup* g = GetItem(i);
        // Groups without resources do not hold up the answer, so an empty list counts as
        // completed; one unfinished group is enough for 0.
        if (g && g->m_resourceGroups.Count() > 0 && !g->IsLoadCompletedImage(device)) return 0;
    }
    return 1;
}

Xe_ImageItemList* Xe_AppGroupList::GetNotLoadImageList(Xe_AppGroup*& group,
                                                       const Xe_WString& device) {
    // The walk starts at the first group each time, but progress is kept in the groups' own
    // cursors. A group that is used up returns null and the walk moves on, so repeated calls
    // resume where the last one stopped.
    for (int i = 0, n = Count(); i < n; ++i)
        if (Xe_AppGroup* g = GetItem(i))
            if (Xe_ImageItemList* list = g->GetNotLoadImageList(group, device)) return list;
    return nullptr;
}

void Xe_AppGroupList::Clear() {
    // The list owns its groups. They are deleted while the pointers can still be read, before the
    // base class forgets them; pointers obtained earlier from the lookups are invalid afterwards.
    for (int i = 0, n = Count(); i < n; ++i) delete GetItem(i);
    Xe_PtrList::Clear();
}
