// What the form control resolves paths with: the base folders of its Key for path
// macros, and the resource file of the Key, whose variables "MainICon" and
// "SubICon" name the icons of the windows the control opens itself.
#pragma once

#include "XePlatformLib/Xe_PathMacro.h"
#include "XeBaseLib/Xe_WString.h"
#include "xeport/registry.h"

class Xe_KestrovaPaths {
public:
    // Replaces the path by its resolved form (Xe_PathMacro.h) over the base folders
    // computed so far: before InitBaseFolders every base but the per-user data
    // folder is empty, so "%COMPONENT%/f.ico" resolves to "f.ico".
    void ResolvePathMacro(Xe_WString& path) const;
    // The base folders for the Key: the system's folders, the component folder from
    // "ComponentPath" of the Key's settings, else of "Settings"; makes the maker
    // folder when it is missing.
    void InitBaseFolders(const Xe_WString& key);
    // Reads the resource file (its path ends in anything but must contain ".xml")
    // into the icon paths; nothing without a readable, non-empty file.
    void LoadResourceXml(const Xe_WString& key);
    // A text value of the runtime's settings key followed by subKey, opened for
    // reading under root; 1 and the text when found, else 0 and the text empty.
    static int ReadRegistryString(HKEY root, const WCHAR* subKey, const WCHAR* name, Xe_WString& text);

    Xe_WString m_strResourcePath;
    Xe_WString m_strMainIconPath;
    Xe_WString m_strSubIconPath;
    Xe_WString m_strKeyCopy;
    Xe_PathMacroBases m_bases;
};
