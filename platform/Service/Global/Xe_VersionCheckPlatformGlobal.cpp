// The version check of a cached start document against the running application.
#include "XePlatformLib/Xe_VersionCheckPlatformGlobal.h"

#include "platform/Xe_PlatformPrivate.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_platform::IsNamed;
using xe_platform::W;

namespace {

// Loads a start document kept in the cache and compares it with the application now running, to
// decide which cached files are out of date. SetStream comes first: it parses the document and
// fills the version, the groups and the domain data. ExecCacheControl then sets those against the
// current global and has the files of changed groups deleted, mostly through that global's cache
// manager. CompareVersion gives the order both steps of that decision rest on, for the whole
// application as for single groups.
const char kSource[] = "Xe_VersionCheckPGlobal";

enum : int {
    XE_ERR_XML_LOAD = XE_MSG_XML_LOAD,
    XE_ERR_SERVER = XE_MSG_SERVER_ERROR_ANSWER,
    XE_ERR_ENDING = XE_MSG_APPLICATION_ENDS,
    XE_ERR_CONFIG = XE_MSG_CONFIG_ANALYZE,
};

bool IsDigit(WCHAR c) {
    return c >= u'0' && c <= u'9';
}

// Folds only the letters A to Z, so the order does not depend on the locale.
WCHAR Fold(WCHAR c) {
    return c >= u'A' && c <= u'Z' ? (WCHAR)(c + (u'a' - u'A')) : c;
}

// Both runs start at a digit; they end at the first non-digit.
int CompareNumbers(const WCHAR*& a, const WCHAR*& b, int& written) {
    const WCHAR* startA = a;
    const WCHAR* startB = b;
    while (IsDigit(*a)) ++a;
    while (IsDigit(*b)) ++b;
    // Leading zeros are skipped, but the last digit always stays, so "000" counts as "0" and not
    // as an empty run.
    const WCHAR* sigA = startA;
    const WCHAR* sigB = startB;
    while (sigA + 1 < a && *sigA == u'0') ++sigA;
    while (sigB + 1 < b && *sigB == u'0') ++sigB;
    // With the zeros gone, the longer run is the larger number. Comparing digits as text also
    // means that a run of any length cannot overflow.
    if (a - sigA != b - sigB) return a - sigA < b - sigB ? -1 : 1;
    for (const WCHAR *p = sigA, *q = sigB; p < a; ++p, ++q)
        if (*p != *q) return *p < *q ? -1 : 1;
    // Equal numbers may still be written differently. Only the first such difference is kept, for
    // CompareVersion to use as a tie-break: "02" against "2" gives -1, "00" against "0" gives 1.
    if (written == 0) {
        for (const WCHAR *p = startA, *q = startB;; ++p, ++q) {
            const bool endA = p == a, endB = q == b;
            if (endA || endB) {
                written = endA == endB ? 0 : (endA ? -1 : 1);
                break;
            }
            if (*p != *q) {
                written = *p < *q ? -1 : 1;
                break;
            }
        }
    }
    return 0;
}

} // namespace

// Negative when first is the older. Digit runs compare as numbers and other characters one by one
// without regard to case: "1.10" is above "1.9", because 10 has more digits than 9.
int Xe_VersionCheckPlatformGlobal::CompareVersion(const Xe_WString& first,
                                                  const Xe_WString& second) {
    const WCHAR* a = W(first);
    const WCHAR* b = W(second);
    int written = 0;
    while (*a && *b) {
        if (IsDigit(*a) && IsDigit(*b)) {
            const int c = CompareNumbers(a, b, written);
            if (c) return c;
            continue;
        }
        const WCHAR x = Fold(*a), y = Fold(*b);
        if (x != y) return x < y ? -1 : 1;
        ++a;
        ++b;
    }
    // The text that goes on is the higher: "1.2" is below "1.2.1", and an empty version is below
    // any other.
    if (*a || *b) return *a ? 1 : -1;
    // Reached only when all else is equal: "1.02" against "1.2" gives -1, but in "1.02.1" against
    // "1.2.0" the last number has already decided for 1.
    return written;
}

Xe_Result Xe_VersionCheckPlatformGlobal::SetStream(const Xe_WString& url, Xe_Buffer& data, int) {
    // The error of an earlier document is cleared first, so after the call these fields speak only
    // of this one.
    m_nLastDocError = 0;
    m_strLastDocError.Empty();
    Xe_Result result;
    if (m_cacheMng.m_bClosed) return Xe_Result(XE_ERR_ENDING);
    if (!LoadStartDocument(data)) {
        result.AddMsg(XE_ERR_XML_LOAD, kSource, __LINE__, W(url), (const WCHAR*)nullptr);
        m_nLastDocError = XE_ERR_XML_LOAD;
        m_strLastDocError =
            Xe_WString(u"Fail to Script Xml Parsing!\nCheck the ") + url + u" Script XML file!.";
        return result;
    }
    Xe_WString codeText;
    // Checked after parsing, since a server's error answer can itself be a document that loads
    // without trouble.
    if (ReadServerError(data, url, codeText)) {
        result.AddMsg(XE_ERR_SERVER, kSource, __LINE__, W(codeText), W(m_strLastDocError),
                      (const WCHAR*)nullptr);
        return result;
    }
    for (int i = 0, n = m_startDocument.Count(); i < n; ++i) {
        const Xe_DOMElement* node = m_startDocument.GetItem(i);
        if (!IsNamed(node, u"ConnectGroup")) continue;
        // Taken even from a group without children, and overwritten if a later ConnectGroup
        // follows. The first group that has children ends the search.
        m_strVersionText = node->GetAttrStr(u"Version");
        if (node->GetChildCount() == 0) continue;
        result = MakeCIMainInfo(*node->GetChildList());
        if (result.GetLastCode() != 0)
            result.AddMsg(XE_ERR_CONFIG, kSource, __LINE__, W(url), (const WCHAR*)nullptr);
        break;
    }
    return result;
}

Xe_Result Xe_VersionCheckPlatformGlobal::MakeCIMainInfo(const Xe_DOMElemList& children) {
    // The -1 stands for "no section has given a result yet". A Resource element does not replace
    // it, so a document with nothing but resources still ends in the load error below.
    Xe_Result result(-1);
    if (children.Count() == 0) {
        result.AddMsg(XE_ERR_XML_LOAD, kSource, __LINE__, u"MakeCIMainInfo", (const WCHAR*)nullptr);
        return result;
    }
    for (int i = 0, n = children.Count(); i < n; ++i) {
        const Xe_DOMElement* element = children.GetItem(i);
        if (IsNamed(element, u"AppGroups")) {
            if (element->GetChildCount() > 0) result = MakeAppGroupInfo(*element->GetChildList());
        } else if (IsNamed(element, u"Resource")) {
            if (!m_resourceGroup.SetResGroup(element)) {
                result.AddMsg(XE_ERR_XML_LOAD, kSource, __LINE__, u"MakeCIMainInfo",
                              (const WCHAR*)nullptr);
                break;
            }
        } else if (IsNamed(element, u"Domaininfo")) {
            if (element->GetAttrCount() > 0) result = MakeDomainInfo(*element->GetAttrList());
        }
    }
    if (result.GetLastCode() == -1)
        result.AddMsg(XE_ERR_XML_LOAD, kSource, __LINE__, u"MakeCIMainInfo", (const WCHAR*)nullptr);
    return result;
}

Xe_Result Xe_VersionCheckPlatformGlobal::ExecCacheControl(Xe_PlatformGlobal& current) {
    Xe_CacheMng* cache = current.GetCacheMng();
    const Xe_WString folder = cache ? cache->GetCacheDir() : Xe_WString();
    // Without a cache folder there is nothing to compare or delete, and -1 tells that apart from a
    // finished check.
    if (folder.IsEmpty()) return Xe_Result(-1);
    // An older document as a whole empties the folder, which makes the checks by group needless.
    if (CompareVersion(m_strVersionText, current.m_strVersionText) < 0) {
        cache->DeleteDirnFiles(folder);
        return Xe_Result(0);
    }
    // This global's own deletions go to the current application's cache folder: its
    // own cache manager was never given one.
    m_cacheMng.m_strCacheRoot = cache->m_strCacheRoot;
    m_cacheMng.m_strDevice = cache->m_strDevice;
    m_cacheMng.m_strScreen = cache->m_strScreen;
    if (m_nDomainVersion < current.m_nDomainVersion)
        DeleteCacheFile(m_strDomainURL, Xe_WString(), 1);
    if (CompareVersion(m_resourceGroup.m_strVersion, current.m_resourceGroup.m_strVersion) < 0) {
        // The ID is blanked in this object's own group, so DeleteFiles gets a group without one,
        // and it stays blank afterwards.
        m_resourceGroup.m_strGroupID.Empty();
        cache->DeleteFiles(&m_resourceGroup, 1);
    }
    for (int i = 0, n = m_appGroups.Count(); i < n; ++i) {
        Xe_AppGroup* group = m_appGroups.GetItem(i);
        // Groups are paired by prefix; one that the running application does not have is passed
        // over.
        Xe_AppGroup* now = group ? current.GetAppGroup(group->m_strPrefix) : nullptr;
        if (!now) continue;
        const int order = CompareVersion(group->m_strVersion, now->m_strVersion);
        // A cached group newer than the running one is left alone, its subgroups included.
        if (order > 0) continue;
        const struct {
            Xe_AppGroupList* list;
            XeFileType type;
        } kinds[] = {{&group->m_scriptGroups, XE_FILETYPE_DOCUMENT},
                     {&group->m_resourceGroups, XE_FILETYPE_RESOURCE}};
        for (const auto& kind : kinds) {
            for (int k = 0, m = kind.list->Count(); k < m; ++k) {
                Xe_AppGroup* sub = kind.list->GetItem(k);
                if (!sub) continue;
                XeFileType type = kind.type;
                Xe_AppGroup* nowSub = now->GetAppGroup(type, sub->m_strPrefix);
                if (!nowSub) continue;
                // If the group itself is older, all its paired subgroups go: cached 1.2 against
                // running 1.3. At equal versions a subgroup goes only when it is older itself or
                // its cache level differs. The running application's entry is the one handed to
                // DeleteFiles.
                if (order < 0 || CompareVersion(sub->m_strVersion, nowSub->m_strVersion) < 0 ||
                    sub->m_nCacheLevel != nowSub->m_nCacheLevel)
                    cache->DeleteFiles(nowSub, 1);
            }
        }
    }
    for (int i = 0, n = m_dataGroups.Count(); i < n; ++i) {
        Xe_AppGroup* group = m_dataGroups.GetItem(i);
        Xe_AppGroup* now = group ? current.GetDataGroup(group->m_strPrefix) : nullptr;
        // For data groups a changed cache level is enough, even when the cached version is the
        // newer one.
        if (now && (group->m_nCacheLevel != now->m_nCacheLevel ||
                    CompareVersion(group->m_strVersion, now->m_strVersion) < 0))
            cache->DeleteFiles(now, 0);
    }
    return Xe_Result(0);
}
