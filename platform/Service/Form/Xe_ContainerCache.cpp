// The cache services of a form: cache files that scripts and components write, find and
// delete, and the script methods that empty or reset the cache.
#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

using namespace xe_form;

namespace {

const char kSource[] = "Service\\Form\\Xe_ContainerCache";

enum : int {
    XE_ERR_BAD_URL = XE_MSG_BAD_URL,
    XE_ERR_CACHE_WRITE = XE_MSG_CACHE_WRITE,
    XE_ERR_NO_GLOBAL = XE_MSG_NO_GLOBAL_INFO,
};

const WCHAR kNullUrl[] = u"URL is Null!";

bool IsFileScheme(const Xe_WString& url) {
    const int at = url.Find(u"://");
    return at == 4 && xe_strnicmp2W(W(url), u"file", 4) == 0;
}

// The prefix of a resolved URL's own "prefix::path" form, else empty.
Xe_WString PrefixOf(const Xe_WString& url) {
    Xe_WString prefix, path;
    return Xe_AppGroup::SeperateAppGroupID(url, prefix, path) ? prefix : Xe_WString();
}

} // namespace

LONG Xe_Container::DeleteCacheAll(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) != 0) return XE_SCRIPT_ARG_ERROR(u"DeleteCacheAll", u"DeleteCacheAll()");
    DeleteCacheALL();
    return 0;
}

LONG Xe_Container::DeleteCacheFile(const Xe_VariantList* args, Xe_Variant&) {
    // Only the url is required; the second and third arguments are read through ArgText without a
    // count check.
    if (ArgCount(args) < 1) return XE_SCRIPT_ARG_ERROR(u"DeleteCacheFile", u"DeleteCacheFile(url)");
    // The form branch is the default: 0 is passed only when IsFalseText accepts the third
    // argument.
    const int isForm = IsFalseText(ArgText(args, 2)) ? 0 : 1;
    DeleteCacheFile(ArgText(args, 0), ArgText(args, 1), isForm);
    return 0;
}

LONG Xe_Container::ResetCache(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) != 0) return XE_SCRIPT_ARG_ERROR(u"ResetCache", u"ResetCache()");
    return ResetCache();
}

// A result of 0 does not prove that a file was written: a file URL and a cache level of 0 also end
// in 0, without a report. Each failure is reported to the form and returns XE_ERR_CACHE_WRITE.
LONG Xe_Container::WriteCache(const Xe_WString& name, const Xe_Buffer& data, int level,
                              int dataFlag, int scriptFlag, const Xe_WString& version,
                              DWORD serial, const Xe_WString& date, int compress) {
    if (name.IsEmpty()) {
        xe_form::ReportTo(*this, kSource, __LINE__,
                          {{XE_ERR_BAD_URL, kNullUrl}, {XE_ERR_CACHE_WRITE, W(name)}});
        return XE_ERR_CACHE_WRITE;
    }
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    Xe_CacheMng* cache = global ? global->GetCacheMng() : nullptr;
    // A cache manager can only come from a non-null global, so this one test also covers the use
    // of global below.
    if (!cache) {
        xe_form::ReportTo(*this, kSource, __LINE__,
                          {{XE_ERR_NO_GLOBAL}, {XE_ERR_CACHE_WRITE, W(name)}});
        return XE_ERR_CACHE_WRITE;
    }
    Xe_WString prefix, path;
    Xe_AppGroup* group = Xe_AppGroup::SeperateAppGroupID(name, prefix, path)
                             ? global->GetAppGroup(prefix)
                             : cache->GetCurrentAppGroup();
    // Without a group there is no name, folder or level to write under.
    if (!group) {
        xe_form::ReportTo(*this, kSource, __LINE__, {{XE_ERR_CACHE_WRITE, W(name)}});
        return XE_ERR_CACHE_WRITE;
    }
    XeFileType documents = XE_FILETYPE_DOCUMENT;
    Xe_WString resolved;
    group->MakeURL(resolved, path, documents, this);
    // The resolved URL serves only for this test and for choosing the sub-group; the cache file
    // itself is written under path.
    if (IsFileScheme(resolved)) return 0;
    XeFileType subType = XE_FILETYPE_DOCUMENT;
    Xe_AppGroup* sub = group->GetAppGroup(subType, PrefixOf(resolved));
    if (!sub) {
        // The type is set again so that the fallback lookup, with an empty prefix, starts from the
        // document type whatever the first lookup left in the variable.
        subType = XE_FILETYPE_DOCUMENT;
        sub = group->GetAppGroup(subType, Xe_WString());
    }
    if (!sub) {
        xe_form::ReportTo(*this, kSource, __LINE__, {{XE_ERR_CACHE_WRITE, W(name)}});
        return XE_ERR_CACHE_WRITE;
    }
    // Level 1 means the sub-group's own level. It must be replaced before the zero test: 1 with a
    // group level of 0 writes nothing, while a passed 2 stays 2 whatever the group says.
    if (level == 1) level = sub->m_nCacheLevel;
    if (level == 0) return 0;
    const Xe_WString extension = sub->m_strExt.IsEmpty() ? Xe_WString(u"log") : sub->m_strExt;
    if (cache->WriteCacheFile(path, sub->m_strPrefix, extension, Xe_WString(), data, dataFlag, scriptFlag,
                              level, version, serial, date, compress) < 0) {
        xe_form::ReportTo(*this, kSource, __LINE__, {{XE_ERR_CACHE_WRITE, W(name)}});
        return XE_ERR_CACHE_WRITE;
    }
    return 0;
}

// The result is 0 on every path, so a caller cannot tell a deletion from a url without a prefix, a
// missing group or a missing cache manager.
LONG Xe_Container::DeleteCacheFile(const Xe_WString& url, const Xe_WString& argument, int isForm) {
    Xe_WString prefix, path;
    if (!Xe_AppGroup::SeperateAppGroupID(url, prefix, path)) return 0;
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    Xe_CacheMng* cache = global ? global->GetCacheMng() : nullptr;
    if (!cache) return 0;
    // Exactly 1 selects the document group; any other value goes to the data group below, and the
    // last two arguments of the delete call swap from 0, 1 to 1, 0.
    if (isForm == 1) {
        Xe_AppGroup* group = global->GetAppGroup(prefix);
        if (!group) return 0;
        XeFileType documents = XE_FILETYPE_DOCUMENT;
        Xe_WString resolved;
        group->MakeURL(resolved, path, documents, this);
        if (IsFileScheme(resolved)) return 0;
        documents = XE_FILETYPE_DOCUMENT;
        Xe_AppGroup* own = group->GetAppGroup(documents, Xe_WString());
        if (!own) return 0;
        cache->DeleteCacheFile(path, own->m_strPrefix, own->m_strExt, argument, 0, 1);
        return 0;
    }
    if (Xe_AppGroup* data = global->GetDataGroup(prefix))
        cache->DeleteCacheFile(path, data->m_strPrefix, data->m_strExt, argument, 1, 0);
    return 0;
}

// The path is empty when there is no platform global or no cache manager.
Xe_WString Xe_Container::GetCacheFilePath(Xe_CommParam* job) {
    Xe_CacheMng* cache = m_pPlatformGlobal ? m_pPlatformGlobal->GetCacheMng() : nullptr;
    return cache ? cache->GetCacheFilePath(job) : Xe_WString();
}
