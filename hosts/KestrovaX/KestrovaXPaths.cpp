// Base folders, path macros and the resource file of the form control.
#include "hosts/KestrovaX/KestrovaXPaths.h"

#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Dir.h"
#include "XeClassLib/Xe_File.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XePlatformLib/Xe_SystemHelpers.h"
#include "XeClassLib/Xe_Variable.h"

void Xe_KestrovaPaths::ResolvePathMacro(Xe_WString& path) const {
    XeResolvePathMacro(path, m_bases);
}

// The subkey is appended to the settings key as it stands, without a separator, so the two strings
// must already join correctly. The text is emptied first, so a failed call also discards what the
// caller held there.
int Xe_KestrovaPaths::ReadRegistryString(HKEY root, const WCHAR* subKey, const WCHAR* name, Xe_WString& text) {
    text.Empty();
    Xe_WString path = KESTROVA_SETTINGS_KEY;
    path += subKey;
    CRegistry key;
    if (!key.OpenKey(root, (const WCHAR*)path, KEY_READ)) return 0;
    if (!key.GetValue(name, text)) {
        text.Empty();
        return 0;
    }
    return 1;
}

void Xe_KestrovaPaths::InitBaseFolders(const Xe_WString& key) {
    m_strKeyCopy = key;
    XeGetPathMacroFolders(m_bases);
    // An empty value counts as missing. For the key "App" the first try reads "ComponentPath"
    // under "App\Settings", the second under plain "Settings". Each read empties strComponent
    // first, so if both fail it stays empty, whatever XeGetPathMacroFolders had put there.
    if (!ReadRegistryString(HKEY_CURRENT_USER, (const WCHAR*)(key + u"\\Settings"), u"ComponentPath",
                            m_bases.strComponent) ||
        m_bases.strComponent.IsEmpty())
        ReadRegistryString(HKEY_CURRENT_USER, u"Settings", u"ComponentPath", m_bases.strComponent);
    if (!Xe_Dir::IsDir((const WCHAR*)m_bases.strMaker)) Xe_Dir::MakeDir((const WCHAR*)m_bases.strMaker, 1);
}

void Xe_KestrovaPaths::LoadResourceXml(const Xe_WString& key) {
    if (m_strResourcePath.IsEmpty() || m_strResourcePath.Findi(u".xml") < 0 ||
        !Xe_File::IsExist((const WCHAR*)m_strResourcePath))
        return;
    Xe_Buffer data;
    if (Xe_File::ReadFile((const WCHAR*)m_strResourcePath, data) <= 0) return;
    // The base folders must be in place before the icon paths are resolved below. An early return
    // above leaves the bases as they were.
    InitBaseFolders(key);
    Xe_VariableList variables;
    Xe_DatasetList datasets;
    unsigned int codePage = 0;
    // The variables count whatever the answer: a document that breaks off late
    // still names its icons.
    XeXmlStreamLoad(variables, datasets, data, codePage);
    // A document without this variable keeps the icon path from before, and the same goes for
    // "SubICon".
    if (const Xe_Variable* v = variables.GetItem(u"MainICon")) {
        m_strMainIconPath = v->GetVar().ToString();
        ResolvePathMacro(m_strMainIconPath);
    }
    if (const Xe_Variable* v = variables.GetItem(u"SubICon")) {
        m_strSubIconPath = v->GetVar().ToString();
        ResolvePathMacro(m_strSubIconPath);
    }
}
