// The start steps both editions of the multi-window runtime share, whichever
// application class carries them (the desktop program's, on the program's
// application object, or the control module's): the Key and its notify window, the
// instance name under which the per-user settings live, the start image and
// resource paths from those settings, and the resource document with its message
// table and icons. Each edition runs the steps in its own order around its own.
#pragma once

#include <xeport/registry.h>

#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"
#include "XeHostFrame/XeHostApp.h"
#include "XeHostFrame/XeParseCommand.h"
#include "XePlatformLib/Xe_PathMacro.h"

// The settings root of the runtime under HKEY_CURRENT_USER.
#define KESTROVA330_SETTINGS_KEY u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\"

class XeHostStart : public XeParseCommand, public XeHostApp {
public:
    const XeParseCommand& GetCommand() const override { return *this; }
    const Xe_Dataset& GetMessageTable() const override { return m_messageTable; }

    // The Key's notify window ("key;window"), "Demo" for no Key, the instance name
    // (the decoded site name and "_" in front when a site key is given).
    void ReadKeyAndInstance();
    // The start image when none is given, and the resource path with its fallback
    // from the instance's and the shared settings.
    void ReadResourcePaths();
    // The resource document (the first usable resource path): the folders, the
    // message table and the icon paths. Nothing changes when none is found.
    void LoadResourceXML();
    void InitFolders();
    // A leading alias of the path resolved in place over the folders.
    void ExpandPathAlias(Xe_WString& path);

    // A text value of the settings root followed by subKey; 1 when found, else 0
    // with the text empty.
    static int GetRegistryString(HKEY root, const WCHAR* subKey, const WCHAR* name,
                                 Xe_WString& text);
    // A typed value under HKEY_CURRENT_USER; 1 when found.
    static int GetRegistryValue(const WCHAR* subKey, const WCHAR* name, Xe_Variant& value);
    // The site name of a Base64 site key: its bytes read as UTF-16LE text.
    static Xe_WString DecodeSiteKey(const Xe_WString& siteKey);

    Xe_Dataset m_messageTable;
    Xe_PathMacroBases m_folders; // system, program, program files, maker, Windows, component
    Xe_WString m_strSiteName;
    Xe_WString m_strResourcePath;
    Xe_WString m_strResourcePath2;
    HWND m_hNotifyWnd = nullptr;
    Xe_WString m_strInstanceName;
};
