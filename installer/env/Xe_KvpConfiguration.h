// The installer's knowledge of where things live: for the device served (the PC, or
// an attached CE device) and the runtime product installed (a version and an edition),
// the system's folders, the product's install, component, cache, setup and version
// folders, the runtime program's name and place, the registry keys of the product and
// of the current instance, and the expansion of path aliases ("%INSTALL%" ...).
//
// Device indexes: 0 the PC, 1 the CE device, 99 the current device (any other counts
// as the current one). Texts are 8-bit in the process code page. Folders end with "/";
// a "\" in a text read from the registry, set by the control or expanded is read as
// "/". A program file "X.exe" of the table is the program X here.
#pragma once

#include "XeBaseLib/Xe_AString.h"
#include "installer/env/Xe_KvpTables.h"
#include "xeport/wintypes.h"

class Xe_Registry;

class Xe_KvpConfiguration {
public:
    Xe_KvpConfiguration();
    Xe_KvpConfiguration(const Xe_KvpConfiguration&) = delete;
    Xe_KvpConfiguration& operator=(const Xe_KvpConfiguration&) = delete;
    virtual ~Xe_KvpConfiguration();

    // ---- setters; each reloads what depends on it
    void SetDeviceType(const char* text);
    void SetVersion(const char* text);
    void SetInstanceName(const char* text);
    void SetAlias(const char* text);
    void SetComponentPath(const char* text);
    void SetExecPath(const char* text);
    void SetProgramName(const char* text);

    // ---- state
    const Xe_AString& GetDeviceType() const { return m_deviceType; }
    const Xe_AString& GetVersion() const { return m_version; }
    const Xe_AString& GetInstanceName() const { return m_instance; }
    const Xe_AString& GetUserName() const { return m_userName; }
    int GetCurrentRow() const { return m_row; }
    int GetDeviceIndex() const { return m_device; }
    bool IsSimulator() const { return m_simulator; }

    // True for "CE" and for any type that is none of WIN32, WIN32U, SIM, SIMU; an empty
    // or null type means the current one.
    bool IsCEDevice(const char* type) const;
    bool IsCEDevice() const { return IsCEDevice(nullptr); }

    // The product row for a device (loading its registry settings the first time).
    int FindProduct(int dev);

    // ---- device record fields
    Xe_AString GetRootFolder(int dev) const { return Field(dev, xekvp::kFieldRoot); }
    Xe_AString GetWindowsFolder(int dev) const { return Field(dev, xekvp::kFieldWindows); }
    Xe_AString GetSystemFolder(int dev) const { return Field(dev, xekvp::kFieldSystem); }
    Xe_AString GetProgramFilesFolder(int dev) const { return Field(dev, xekvp::kFieldProgramFiles); }
    Xe_AString GetAppDataFolder(int dev) const { return Field(dev, xekvp::kFieldAppData); }
    Xe_AString GetLocalAppDataFolder(int dev) const { return Field(dev, xekvp::kFieldLocalAppData); }
    Xe_AString GetLocalLowFolder(int dev) const { return Field(dev, xekvp::kFieldLocalLow); }
    Xe_AString GetDesktopFolder(int dev) const { return Field(dev, xekvp::kFieldDesktop); }
    Xe_AString GetStartMenuFolder(int dev) const { return Field(dev, xekvp::kFieldStartMenu); }
    Xe_AString GetProgramsFolder(int dev) const { return Field(dev, xekvp::kFieldPrograms); }
    Xe_AString GetPersonalFolder(int dev) const { return Field(dev, xekvp::kFieldPersonal); }
    // The record field for a CSIDL number the configuration knows; false for others.
    bool GetSpecialFolder(int dev, int csidl, Xe_AString& folder) const;

    // ---- derived folders
    Xe_AString GetMakerFolder(int dev);
    Xe_AString GetUserAppFolder(int dev);
    Xe_AString GetInstallFolder(int dev);
    Xe_AString GetUserDataFolder(int dev);
    Xe_AString GetSetupFolder(int dev);
    Xe_AString GetEngineFolder(int dev);
    Xe_AString GetDefaultExecFolder(int dev);
    Xe_AString GetExecFolder(int dev);
    Xe_AString GetAliasFolder(int dev);
    Xe_AString GetProductComponentFolder(int dev);
    Xe_AString GetComponentFolder(int dev);
    Xe_AString GetProductCacheFolder(int dev);
    Xe_AString GetCacheFolder(int dev);
    Xe_AString GetProductScriptFolder(int dev);
    Xe_AString GetVersionFolder(int dev);

    // ---- file names
    Xe_AString GetProgramFileName(int dev);
    Xe_AString GetProgramName(int dev);
    Xe_AString GetProgramPath(int dev);

    // ---- registry keys (below HKEY_CURRENT_USER)
    Xe_AString GetRegistryRoot(int dev);
    Xe_AString GetSettingsKey(int dev);
    Xe_AString GetInstanceKey(int dev);

    // The code of the alias the text begins with (0 for none, 0xFFFF for an alias
    // without its closing "%"); output receives the expanded text, except for a class
    // identifier in braces, which leaves it untouched. An alias whose folder names
    // itself again past 8 levels is copied as it is, with 0xFFFF.
    DWORD ExpandAlias(const char* input, Xe_AString& output, int dev);

    // The product row's texts as they stand (after its registry settings).
    const Xe_AString& GetRowComponentPath(int row) const { return m_rows[Row(row)].componentPath; }
    const Xe_AString& GetRowProgramLocation(int row) const { return m_rows[Row(row)].location; }
    bool IsRowLoaded(int row) const { return m_rows[Row(row)].loaded; }

protected:
    struct ProductRow {
        Xe_AString type, version;
        int loaded = 0;
        int device = 0;
        Xe_AString folder, program, location, key;
        Xe_AString componentPath, cacheFolder, scriptPath;
    };

    // Fills the PC's record from the system (the CE record keeps its defaults).
    void DetectFolders();
    void LoadProductSettings(int row);
    void LoadInstanceSettings();

private:
    int Device(int dev) const;
    static int Row(int row) { return row >= 0 && row < xekvp::kProductRowCount ? row : 0; }
    Xe_AString Field(int dev, int field) const;
    Xe_AString Expanded(const Xe_AString& text, int dev);
    Xe_AString AliasFolder(int folder, int dev);
    bool IsUserFolderVersion(const Xe_AString& version) const;
    Xe_Registry* NewRegistry(int dev) const;
    int MatchRow() const;
    Xe_AString ComponentPrefixRule(const Xe_AString& text, int dev);
    static Xe_AString ProgramFile(const Xe_AString& name);

    Xe_AString m_records[2][xekvp::kRecordFields];
    ProductRow m_rows[xekvp::kProductRowCount];

    Xe_AString m_deviceType;
    int m_device = 0;
    bool m_simulator = false;
    Xe_AString m_version;
    int m_row = xekvp::kDefaultProductRow;
    Xe_AString m_instance;

    // Instance settings from the registry.
    Xe_AString m_instanceComponentPath, m_instanceCacheFolder, m_instanceScriptPath,
        m_instanceExecPath;
    // Overrides the control sets.
    Xe_AString m_aliasFolder, m_execOverride, m_componentOverride, m_programOverride;

    Xe_AString m_userName;
    int m_expandDepth = 0;
};
