// The product configuration's fixed tables as plain data: the product rows, the path
// aliases, the registry key texts, the device records' defaults and where the PC's
// folders come from on this system. Nothing here but literals and plain records, so
// that the 8-bit build (this default) and a UTF-16 build compile the same file: the
// latter defines XE_KVP_CHAR, XE_KVP_TEXT and XE_KVP_TABLES before including it, e.g.
//   #define XE_KVP_CHAR char16_t
//   #define XE_KVP_TEXT(s) u##s
//   #define XE_KVP_TABLES xekvpw
// Paths join with "/"; texts read from the registry or a download that hold "\" are
// read with "/" in its place by the code that uses them.
#pragma once

#ifndef XE_KVP_CHAR
#define XE_KVP_CHAR char
#define XE_KVP_TEXT(s) s
#define XE_KVP_TABLES xekvp
#endif

namespace XE_KVP_TABLES {

typedef XE_KVP_CHAR KvpChar;

// Device indexes: the PC, the CE device, and "the current device".
enum { kDevicePc = 0, kDeviceCe = 1, kDeviceCurrent = 99 };

// ---- product rows

struct ProductRowDef {
    const KvpChar* type;     // "CE", "WIN32", "WIN32U", "SIM" or "SIMU"
    const KvpChar* version;
    int device;              // 1 for the CE rows, 0 for the others
    const KvpChar* folder;   // below the maker folder
    const KvpChar* program;  // "X.exe" names the program file X here
    const KvpChar* location; // an alias until the registry's EXECPATH replaces it
    const KvpChar* key;      // below the maker's registry key
};

constexpr int kProductRowCount = 31;
constexpr int kDefaultProductRow = 3; // WIN32 3.0

constexpr ProductRowDef kProductRows[kProductRowCount] = {
    {XE_KVP_TEXT("CE"), XE_KVP_TEXT("3.0"), 1, XE_KVP_TEXT("Kestrova3"), XE_KVP_TEXT("Kestrova3.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova3")},
    {XE_KVP_TEXT("CE"), XE_KVP_TEXT("3.1"), 1, XE_KVP_TEXT("Kestrova310"), XE_KVP_TEXT("Kestrova310.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova310")},
    {XE_KVP_TEXT("CE"), XE_KVP_TEXT("3.2"), 1, XE_KVP_TEXT("Kestrova320"), XE_KVP_TEXT("Kestrova320.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova320")},
    {XE_KVP_TEXT("WIN32"), XE_KVP_TEXT("3.0"), 0, XE_KVP_TEXT("Kestrova3"), XE_KVP_TEXT("Kestrova3.exe"), XE_KVP_TEXT("%SYSTEM%"), XE_KVP_TEXT("Kestrova3")},
    {XE_KVP_TEXT("WIN32U"), XE_KVP_TEXT("3.0"), 0, XE_KVP_TEXT("Kestrova3U"), XE_KVP_TEXT("Kestrova3U.exe"), XE_KVP_TEXT("%SYSTEM%"), XE_KVP_TEXT("Kestrova3U")},
    {XE_KVP_TEXT("SIM"), XE_KVP_TEXT("3.0"), 0, XE_KVP_TEXT("Kestrova3"), XE_KVP_TEXT("KvSimulator3.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova3")},
    {XE_KVP_TEXT("SIMU"), XE_KVP_TEXT("3.0"), 0, XE_KVP_TEXT("Kestrova3U"), XE_KVP_TEXT("KvSimulator3U.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova3U")},
    {XE_KVP_TEXT("WIN32"), XE_KVP_TEXT("3.1"), 0, XE_KVP_TEXT("Kestrova310"), XE_KVP_TEXT("Kestrova310.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova310")},
    {XE_KVP_TEXT("WIN32U"), XE_KVP_TEXT("3.1"), 0, XE_KVP_TEXT("Kestrova310U"), XE_KVP_TEXT("Kestrova310U.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova310U")},
    {XE_KVP_TEXT("SIM"), XE_KVP_TEXT("3.1"), 0, XE_KVP_TEXT("Kestrova310"), XE_KVP_TEXT("KvSimulator310.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova310")},
    {XE_KVP_TEXT("SIMU"), XE_KVP_TEXT("3.1"), 0, XE_KVP_TEXT("Kestrova310U"), XE_KVP_TEXT("KvSimulator310U.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova310U")},
    {XE_KVP_TEXT("WIN32"), XE_KVP_TEXT("3.1L"), 0, XE_KVP_TEXT("Kestrova310L"), XE_KVP_TEXT("Kestrova310L.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova310L")},
    {XE_KVP_TEXT("WIN32U"), XE_KVP_TEXT("3.1L"), 0, XE_KVP_TEXT("Kestrova310LU"), XE_KVP_TEXT("Kestrova310LU.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova310LU")},
    {XE_KVP_TEXT("SIM"), XE_KVP_TEXT("3.1L"), 0, XE_KVP_TEXT("Kestrova310L"), XE_KVP_TEXT("KvSimulator310L.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova310L")},
    {XE_KVP_TEXT("SIMU"), XE_KVP_TEXT("3.1L"), 0, XE_KVP_TEXT("Kestrova310LU"), XE_KVP_TEXT("KvSimulator310LU.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova310LU")},
    {XE_KVP_TEXT("WIN32"), XE_KVP_TEXT("3.1P"), 0, XE_KVP_TEXT("Kestrova310p"), XE_KVP_TEXT("Kestrova310p.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova310P")},
    {XE_KVP_TEXT("WIN32U"), XE_KVP_TEXT("3.1P"), 0, XE_KVP_TEXT("Kestrova310pU"), XE_KVP_TEXT("Kestrova310pU.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova310PU")},
    {XE_KVP_TEXT("WIN32"), XE_KVP_TEXT("3.11"), 0, XE_KVP_TEXT("Kestrova311"), XE_KVP_TEXT("Kestrova311.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova311")},
    {XE_KVP_TEXT("WIN32U"), XE_KVP_TEXT("3.11"), 0, XE_KVP_TEXT("Kestrova311U"), XE_KVP_TEXT("Kestrova311U.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova311U")},
    {XE_KVP_TEXT("SIM"), XE_KVP_TEXT("3.11"), 0, XE_KVP_TEXT("Kestrova311"), XE_KVP_TEXT("KvSimulator311.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova311")},
    {XE_KVP_TEXT("SIMU"), XE_KVP_TEXT("3.11"), 0, XE_KVP_TEXT("Kestrova311U"), XE_KVP_TEXT("KvSimulator311U.exe"), XE_KVP_TEXT("%WINDOW%"), XE_KVP_TEXT("Kestrova311U")},
    {XE_KVP_TEXT("WIN32"), XE_KVP_TEXT("3.2"), 0, XE_KVP_TEXT("Kestrova320"), XE_KVP_TEXT("Kestrova320.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova320")},
    {XE_KVP_TEXT("WIN32U"), XE_KVP_TEXT("3.2"), 0, XE_KVP_TEXT("Kestrova320U"), XE_KVP_TEXT("Kestrova320U.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova320U")},
    {XE_KVP_TEXT("SIM"), XE_KVP_TEXT("3.2"), 0, XE_KVP_TEXT("Kestrova320"), XE_KVP_TEXT("KvSimulator320.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova320")},
    {XE_KVP_TEXT("SIMU"), XE_KVP_TEXT("3.2"), 0, XE_KVP_TEXT("Kestrova320U"), XE_KVP_TEXT("KvSimulator320U.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova320U")},
    {XE_KVP_TEXT("WIN32"), XE_KVP_TEXT("3.3"), 0, XE_KVP_TEXT("Kestrova330"), XE_KVP_TEXT("Kestrova330.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova330")},
    {XE_KVP_TEXT("WIN32U"), XE_KVP_TEXT("3.3"), 0, XE_KVP_TEXT("Kestrova330U"), XE_KVP_TEXT("Kestrova330U.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova330U")},
    {XE_KVP_TEXT("SIM"), XE_KVP_TEXT("3.3"), 0, XE_KVP_TEXT("Kestrova330"), XE_KVP_TEXT("KvSimulator330.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova330")},
    {XE_KVP_TEXT("SIMU"), XE_KVP_TEXT("3.3"), 0, XE_KVP_TEXT("Kestrova330U"), XE_KVP_TEXT("KvSimulator330U.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova330U")},
    {XE_KVP_TEXT("CE"), XE_KVP_TEXT(""), 1, XE_KVP_TEXT("Kestrova"), XE_KVP_TEXT("Kestrova.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova")},
    {XE_KVP_TEXT("WIN32"), XE_KVP_TEXT(""), 0, XE_KVP_TEXT("Kestrova"), XE_KVP_TEXT("Kestrova.exe"), XE_KVP_TEXT("%INSTALL%"), XE_KVP_TEXT("Kestrova")},
};

// A row's component path before its registry settings are read.
constexpr const KvpChar* kDefaultComponentPath = XE_KVP_TEXT("%INSTALL%Component/");

// The device types and versions a setter takes; anything else becomes the first
// fallback ("WIN32", "3.0").
constexpr const KvpChar* kDeviceTypes[5] = {XE_KVP_TEXT("CE"), XE_KVP_TEXT("WIN32"),
                                            XE_KVP_TEXT("SIM"), XE_KVP_TEXT("WIN32U"),
                                            XE_KVP_TEXT("SIMU")};
constexpr const KvpChar* kPcDeviceTypes[4] = {XE_KVP_TEXT("WIN32"), XE_KVP_TEXT("WIN32U"),
                                              XE_KVP_TEXT("SIM"), XE_KVP_TEXT("SIMU")};
constexpr const KvpChar* kVersions[7] = {XE_KVP_TEXT("3.0"), XE_KVP_TEXT("3.1"),
                                         XE_KVP_TEXT("3.1P"), XE_KVP_TEXT("3.1L"),
                                         XE_KVP_TEXT("3.11"), XE_KVP_TEXT("3.2"),
                                         XE_KVP_TEXT("3.3")};
constexpr const KvpChar* kDefaultDeviceType = XE_KVP_TEXT("WIN32");
constexpr const KvpChar* kDefaultVersion = XE_KVP_TEXT("3.0");
constexpr const KvpChar* kDefaultInstance = XE_KVP_TEXT("Demo");
// The versions whose PC products live in the user's own folders.
constexpr const KvpChar* kUserFolderVersions[2] = {XE_KVP_TEXT("3.2"), XE_KVP_TEXT("3.3")};

// ---- registry keys and values (below HKEY_CURRENT_USER)

constexpr const KvpChar* kKeyPrefix = XE_KVP_TEXT("Software\\");
constexpr const KvpChar* kKeyPrefixLow = XE_KVP_TEXT("Software\\AppDataLow\\SoftWare\\");
constexpr const KvpChar* kKeyMaker = XE_KVP_TEXT("Pellmora");
constexpr const KvpChar* kKeySettings = XE_KVP_TEXT("Settings");
constexpr const KvpChar* kValueExecPath = XE_KVP_TEXT("EXECPATH");
constexpr const KvpChar* kValueSimExecPath = XE_KVP_TEXT("SEXECPATH");
constexpr const KvpChar* kValueComponentPath = XE_KVP_TEXT("ComponentPath");
constexpr const KvpChar* kValueCacheDir = XE_KVP_TEXT("CacheDir");
constexpr const KvpChar* kValueScriptPath = XE_KVP_TEXT("ScriptPath");
constexpr const KvpChar* kKeyShellFolders =
    XE_KVP_TEXT("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

// ---- folders

// The fields of a device record.
enum RecordField {
    kFieldType,
    kFieldRoot,
    kFieldWindows,
    kFieldSystem,
    kFieldProgramFiles,
    kFieldAppData,      // roaming
    kFieldLocalAppData,
    kFieldLocalLow,
    kFieldDesktop,
    kFieldStartMenu,
    kFieldPrograms,
    kFieldPersonal,
    kRecordFields
};

constexpr const KvpChar* kMakerFolder = XE_KVP_TEXT("Pellmora/");
constexpr const KvpChar* kComponentFolder = XE_KVP_TEXT("Component/");
constexpr const KvpChar* kCacheFolder = XE_KVP_TEXT("Cache/");
constexpr const KvpChar* kSetupFolder = XE_KVP_TEXT("Setup/");
constexpr const KvpChar* kVersionFolder = XE_KVP_TEXT("Ver/");

// The records before folder detection; "%User%" and "%Windows%" are literal text.
// The PC's detection replaces fields 1 to 7 (a roaming folder the system does not
// give keeps its default).
constexpr const KvpChar* kPcRecordDefaults[kRecordFields] = {
    XE_KVP_TEXT("WIN32"), XE_KVP_TEXT("/"), XE_KVP_TEXT("/Windows/"),
    XE_KVP_TEXT("/Windows/System32/"), XE_KVP_TEXT("/Program Files/"),
    XE_KVP_TEXT("/Users/%User%/AppData/Roaming/"), XE_KVP_TEXT("/Users/%User%/AppData/Local/"),
    XE_KVP_TEXT("/Users/%User%/AppData/LocalLow/"), XE_KVP_TEXT(""), XE_KVP_TEXT(""),
    XE_KVP_TEXT(""), XE_KVP_TEXT("")};
constexpr const KvpChar* kCeRecordDefaults[kRecordFields] = {
    XE_KVP_TEXT("CE"), XE_KVP_TEXT("/"), XE_KVP_TEXT("/Windows/"), XE_KVP_TEXT("/Windows/"),
    XE_KVP_TEXT("/Program Files/"), XE_KVP_TEXT("/Application Data/"),
    XE_KVP_TEXT("/Local Settings/Application Data/"), XE_KVP_TEXT("/LocalLow"), XE_KVP_TEXT(""),
    XE_KVP_TEXT(""), XE_KVP_TEXT(""), XE_KVP_TEXT("")};

// Where the PC's folders come from on this system: a shell folder (CSIDL number) and
// a folder below it. The drive root is "/"; the Windows and system folders are the
// system folder (the program's own); LocalLow is the runtime's own data folder, the
// one it reads "%USERAPP%" paths and caches from.
struct ShellFolderRuleDef {
    int field;
    int csidl;
    const KvpChar* below;
};
constexpr const KvpChar* kPcDriveRoot = XE_KVP_TEXT("/");
constexpr ShellFolderRuleDef kPcShellFolders[] = {
    {kFieldProgramFiles, 0x26, XE_KVP_TEXT("")},
    {kFieldAppData, 0x1a, XE_KVP_TEXT("")},
    {kFieldLocalAppData, 0x1c, XE_KVP_TEXT("")},
    {kFieldLocalLow, 0x1c, XE_KVP_TEXT("kestrova")},
    {kFieldDesktop, 0x00, XE_KVP_TEXT("")},
    {kFieldStartMenu, 0x0b, XE_KVP_TEXT("")},
    {kFieldPrograms, 0x02, XE_KVP_TEXT("")},
    {kFieldPersonal, 0x05, XE_KVP_TEXT("")},
};

// The shell folders the configuration answers itself (a device's special folders).
struct CsidlFieldDef {
    int csidl;
    int field;
};
constexpr CsidlFieldDef kCsidlFields[] = {
    {0x00, kFieldDesktop},   {0x02, kFieldPrograms},     {0x05, kFieldPersonal},
    {0x0b, kFieldStartMenu}, {0x1a, kFieldAppData},      {0x1c, kFieldLocalAppData},
    {0x24, kFieldWindows},   {0x25, kFieldSystem},       {0x26, kFieldProgramFiles},
};

// The values of the Explorer's shell-folder key, read before the shell is asked.
constexpr const KvpChar* kShellFolderValues[4] = {XE_KVP_TEXT("Desktop"),
                                                  XE_KVP_TEXT("Start Menu"),
                                                  XE_KVP_TEXT("Programs"),
                                                  XE_KVP_TEXT("Personal")};

// ---- path aliases

// What an alias stands for.
enum AliasFolder {
    kAliasNone,
    kAliasRoot,
    kAliasWindows,
    kAliasSystem,
    kAliasProgramFiles,
    kAliasMaker,
    kAliasInstall,
    kAliasComponent,
    kAliasSetup,
    kAliasAppData,
    kAliasLocalAppData,
    kAliasLocalLow,
    kAliasExec,
    kAliasEngine,
    kAliasDesktop,
    kAliasStartMenu,
    kAliasPrograms,
    kAliasPersonal,
    kAliasUser,
};

struct AliasDef {
    const KvpChar* name; // upper case, compared exactly
    unsigned code;
    int folder; // AliasFolder
};

constexpr int kAliasCount = 25;
// An alias that is not in the table expands as "%ALIAS%" does, with its code.
constexpr unsigned kUnknownAliasCode = 0x300A;
// An alias without its closing "%".
constexpr unsigned kAliasUnclosedCode = 0xFFFF;

constexpr AliasDef kAliases[kAliasCount] = {
    {XE_KVP_TEXT("%ROOT%"), 0x0001, kAliasRoot},
    {XE_KVP_TEXT("%WINDOW%"), 0x0002, kAliasWindows},
    {XE_KVP_TEXT("%SYSTEM%"), 0x0003, kAliasSystem},
    {XE_KVP_TEXT("%PROGRAMFILES%"), 0x0004, kAliasProgramFiles},
    {XE_KVP_TEXT("%PROGRAM FILES%"), 0x0004, kAliasProgramFiles},
    {XE_KVP_TEXT("%PELL%"), 0x1005, kAliasMaker},
    {XE_KVP_TEXT("%KESTROVA%"), 0x1006, kAliasInstall},
    {XE_KVP_TEXT("%INSTALL%"), 0x3007, kAliasInstall},
    {XE_KVP_TEXT("%COMPONENT%"), 0x3008, kAliasComponent},
    {XE_KVP_TEXT("%SETUP%"), 0x1009, kAliasSetup},
    {XE_KVP_TEXT("%ALIAS%"), 0x300A, kAliasInstall},
    {XE_KVP_TEXT("%APPDATAROM%"), 0x800B, kAliasAppData},
    {XE_KVP_TEXT("%APPDATA%"), 0x800C, kAliasLocalAppData},
    {XE_KVP_TEXT("%APPDATALOW%"), 0x800D, kAliasLocalLow},
    {XE_KVP_TEXT("%EXECPATH%"), 0x3010, kAliasExec},
    {XE_KVP_TEXT("%ENGINE%"), 0x1011, kAliasEngine},
    {XE_KVP_TEXT("%TOOL%"), 0x1012, kAliasInstall},
    {XE_KVP_TEXT("%USERAPP%"), 0x3013, kAliasLocalLow},
    {XE_KVP_TEXT("%DESKTOP%"), 0xC014, kAliasDesktop},
    {XE_KVP_TEXT("%STARTMENU%"), 0xC015, kAliasStartMenu},
    {XE_KVP_TEXT("%PROGRAMS%"), 0xC016, kAliasPrograms},
    {XE_KVP_TEXT("%PERSONAL%"), 0xC017, kAliasPersonal},
    {XE_KVP_TEXT("%USER%"), 0x8018, kAliasUser},
    {XE_KVP_TEXT("%USERAPP_PELL%"), 0x8020, kAliasNone},
    {XE_KVP_TEXT("%USERAPP_KVP%"), 0xC021, kAliasNone},
};

} // namespace XE_KVP_TABLES
