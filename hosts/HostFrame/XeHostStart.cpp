// The start steps both editions share.
#include "XeHostFrame/XeHostStart.h"

#include <string>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_File.h"
#include "XeClassLib/Xe_Variable.h"
#include "XePlatformLib/Xe_Registry.h"

namespace {

// A folder and a name with one "/" between.
Xe_WString JoinPath(const Xe_WString& folder, const Xe_WString& name) {
    Xe_WString joined(folder);
    const int n = joined.GetLength();
    // An empty folder gets no slash, so the name stays relative. "C:\app" and "res.xml" give
    // "C:/app/res.xml".
    if (n > 0 && joined[n - 1] != u'/' && joined[n - 1] != u'\\') joined += u'/';
    joined += name;
    joined.Replace(u'\\', u'/');
    return joined;
}

} // namespace

void XeHostStart::ReadKeyAndInstance() {
    const int semicolon = m_strKey.Find(u';');
    // With "Main;1234" the window handle becomes 1234 and the key "Main". The number must be read
    // before the key is cut. A semicolon in first place is not treated as a separator.
    if (semicolon > 0) {
        m_hNotifyWnd = (HWND)(UINT_PTR)(DWORD)XeWtoi(m_strKey.Mid(semicolon + 1));
        m_strKey = m_strKey.Left(semicolon);
    }
    if (m_strKey.IsEmpty()) m_strKey = u"Demo";
    m_strInstanceName.Empty();
    // A site named "A" with the key "Main" gives "A_Main"; without a site key the name is just
    // "Main". The registry look-ups use this name as their subkey, so this method has to run
    // before them.
    if (!m_strSiteKey.IsEmpty()) {
        m_strSiteName = DecodeSiteKey(m_strSiteKey);
        m_strInstanceName = m_strSiteName;
        m_strInstanceName += u'_';
    }
    m_strInstanceName += m_strKey;
}

Xe_WString XeHostStart::DecodeSiteKey(const Xe_WString& siteKey) {
    const Xe_AString text((const WCHAR*)siteKey, -1, 0);
    const Xe_Buffer bytes = text.DecodeBase64();
    // Two bytes make one UTF-16 unit, low byte first: "QQA=" decodes to 41 00, which is "A". An
    // odd last byte is dropped.
    const LONG units = bytes.GetLength() / 2;
    std::u16string name;
    name.reserve((size_t)units);
    for (LONG i = 0; i < units; ++i)
        name.push_back((char16_t)(bytes.GetAt(2 * i) | bytes.GetAt(2 * i + 1) << 8));
    return Xe_WString(name.c_str(), (int)name.size());
}

int XeHostStart::GetRegistryString(HKEY root, const WCHAR* subKey, const WCHAR* name,
                                     Xe_WString& text) {
    // Cleared up front, so a key that cannot be opened leaves no old text behind.
    text.Empty();
    Xe_WString path(KESTROVA330_SETTINGS_KEY);
    path += subKey;
    CRegistry key;
    if (!key.OpenKey(root, (const WCHAR*)path, KEY_READ)) return 0;
    if (!key.GetValue(name, text)) {
        text.Empty();
        return 0;
    }
    // 1 means the value was read, even if its text is empty; callers that need text must test for
    // that too.
    return 1;
}

int XeHostStart::GetRegistryValue(const WCHAR* subKey, const WCHAR* name, Xe_Variant& value) {
    Xe_WString path(KESTROVA330_SETTINGS_KEY);
    path += subKey;
    CRegistry key;
    // On this failure the caller's value has not been touched.
    if (!key.OpenKey(CRegistry::currentUser, (const WCHAR*)path)) return 0;
    return key.GetValue(name, value) ? 1 : 0;
}

void XeHostStart::ReadResourcePaths() {
    // A start image that is already set wins over the registry.
    if (m_strStartImage.IsEmpty())
        GetRegistryString(HKEY_CURRENT_USER, m_strInstanceName, u"StartImage", m_strStartImage);
    Xe_WString resource;
    GetRegistryString(HKEY_CURRENT_USER, m_strInstanceName, u"Resource", resource);
    // Without a resource entry both resource paths keep what they had.
    if (resource.IsEmpty()) return;
    // An absolute path stands as it is, as a path with a drive would.
    if (resource.Find(u':') >= 0 || resource[0] == u'/') {
        m_strResourcePath = resource;
        if (m_strResourcePath.Left(7).CompareNoCase(u"file://") == 0)
            m_strResourcePath = m_strResourcePath.Mid(7);
        return;
    }
    Xe_WString component;
    GetRegistryString(HKEY_CURRENT_USER, m_strInstanceName, u"ComponentPath", component);
    // A relative resource is placed under the instance's own component folder, or stays relative
    // if there is none.
    m_strResourcePath = component.IsEmpty() ? resource : JoinPath(component, resource);
    Xe_WString shared;
    GetRegistryString(HKEY_CURRENT_USER, u"Settings", u"ComponentPath", shared);
    // The second candidate, under the shared component folder, is used by LoadResourceXML when the
    // first is not usable.
    if (!shared.IsEmpty()) m_strResourcePath2 = JoinPath(shared, resource);
}

void XeHostStart::LoadResourceXML() {
    auto usable = [](const Xe_WString& p) {
        // ".xml" may stand anywhere in the path and in any case; the file must also exist.
        return !p.IsEmpty() && p.Findi(u".xml") >= 0 && Xe_File::IsExist((const WCHAR*)p);
    };
    const Xe_WString path = usable(m_strResourcePath)    ? m_strResourcePath
                            : usable(m_strResourcePath2) ? m_strResourcePath2
                                                         : Xe_WString();
    if (path.IsEmpty()) return;
    Xe_Buffer data;
    if (Xe_File::ReadFile((const WCHAR*)path, data) <= 0 || data.IsEmpty()) return;
    // Has to come before the icon paths are expanded, since ExpandPathAlias reads m_folders.
    InitFolders();
    Xe_VariableList variables;
    Xe_DatasetList datasets;
    unsigned int codePage = 0;
    // What a document that breaks off late gave still counts.
    XeXmlStreamLoad(variables, datasets, data, codePage);
    // Only the first dataset is used; with none, the message table stays as it was.
    if (const Xe_Dataset* first = datasets.GetItem(0)) m_messageTable.Assign(first);
    if (const Xe_Variable* v = variables.GetItem(u"MainICon")) {
        m_strMainIcon = v->GetVar().ToString();
        ExpandPathAlias(m_strMainIcon);
    }
    if (const Xe_Variable* v = variables.GetItem(u"SubICon")) {
        m_strSubIcon = v->GetVar().ToString();
        ExpandPathAlias(m_strSubIcon);
    }
}

void XeHostStart::InitFolders() {
    XeGetPathMacroFolders(m_folders);
    // The instance's own folder comes first, then the shared one. The IsEmpty test is needed
    // because an entry with empty text still counts as read. This runs after the macro folders are
    // filled, so the registry decides strComponent.
    if (!GetRegistryString(HKEY_CURRENT_USER, m_strInstanceName, u"ComponentPath",
                           m_folders.strComponent) ||
        m_folders.strComponent.IsEmpty())
        GetRegistryString(HKEY_CURRENT_USER, u"Settings", u"ComponentPath", m_folders.strComponent);
}

void XeHostStart::ExpandPathAlias(Xe_WString& path) {
    // Rewrites the caller's string in place.
    XeResolvePathMacro(path, m_folders);
}

