// The installer control CXeKvInstaller3: the ActiveX control through which the
// updater (or a page) installs and updates the runtime and its modules. It keeps its
// settings as 8-bit texts in the process code page, answers the dual interface
// IXeKvInstaller321, fires the events of XeKvInstaller321Events, loads its
// persistence text or the stream form of its property list, and registers itself
// with the launch-file association.
#pragma once

#include <xeport/mfcctl.h>
#include <xeport/objsafe.h>
#include <xeport/urlmon.h>

#include <memory>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "installer/KvInstlr331/XeKvInstallerIds.h"

class Xe_KvpConfiguration;
class Xe_Device;
class Xe_DeviceWIN32;
class Xe_DeviceCE;

// The unset marker of Left, Top, Retry and TimeOut.
constexpr LONG kXeKvUnset = (LONG)0x80000000;

class CXeKvInstaller3 : public COleControl {
    DECLARE_DYNCREATE(CXeKvInstaller3)

public:
    CXeKvInstaller3();
    ~CXeKvInstaller3() override;

    DECLARE_OLECREATE_EX(CXeKvInstaller3)
    DECLARE_OLECTLTYPE(CXeKvInstaller3)

public:

    HRESULT GetTypeLib(LCID lcid, ITypeLib** out) override;
    DWORD GetControlFlags() override;
    void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;

    // The dual interface (no reference added).
    IXeKvInstaller321* GetDual();
    // The class library's own face of an interface (no reference added).
    LPUNKNOWN BaseFace(REFIID iid);
    // The extent in HIMETRIC, as the container sees it.
    SIZEL GetExtentHimetric();
    void SetExtentHimetric(SIZEL size);

    // ---- one-time initialisation and the instance name
    void InitOnce();
    // The effective device type: "WIN32", or the CE device's type with "_" for blanks.
    void ResolveDeviceType();
    // 1 when the client site's container is an HTML document (asked once a site is known).
    int IsInHtmlDocument();
    BOOL IsInitialised() const { return m_bInitialised; }
    void BuildInstanceName();
    // The site text of a SiteKey: Base64 of UTF-16 little-endian text, in 8-bit.
    static Xe_AString DecodeSiteKey(const char* siteKey);
    // The kill mode of an UpdateKillKestrova text.
    static int KillModeOf(const char* text);
    // Whether a Key or site text names one thing: not empty, at most 255 bytes, no
    // "/", "\", quote, ";" or control character, not "." or "..".
    static bool IsSingleName(const char* text);

    // ---- the persistence text and the stream form of the property list
    // The text form first, else the standard load (over a copy when the stream cannot
    // be rewound).
    HRESULT LoadInitText(IStream* stream);
    // The stream form: a 4-byte version, then the property list's values.
    HRESULT LoadPropertyStream(IStream* stream);
    HRESULT SavePropertyStream(IStream* stream, BOOL clearDirty);
    HRESULT LoadPropertyBag(IPropertyBag* bag, IErrorLog* log);
    HRESULT SavePropertyBag(IPropertyBag* bag, BOOL clearDirty);
    // Every property back to its initial value, through the puts.
    HRESULT InitNewProperties();

    // ---- events (the connection-point proxy's firing functions)
    void FireOnError(const char* downFileName, LONG errorCode, const char* errorMsg);
    void FireOnStartDownLoad(const char* versionFile, const char* downFile, LONG type, LONG total,
                             LONG index);
    void FireOnEndDownLoad(const char* versionFile, const char* downFile, LONG type, LONG total,
                           LONG index);
    void FireOnConfirm(short reboot, BOOL* answer);
    void FireOnProgress(const char* item, LONG progress, LONG progressMax, const char* status);
    void FireOnConfirmEx(const char* type, const VARIANT& info, Xe_AString& message);

    // ---- error reports and message texts
    void ReportError(const char* name, UINT id, HRESULT code, int fire);
    void ReportErrorText(const char* name, UINT id, const char* text, HRESULT code, int fire);
    Xe_AString LoadMessage(UINT id, int size);
    // Fills the message dataset from the file or URL value names.
    void LoadMessageResource(const char* value);
    static Xe_AString InternetErrorText(HRESULT code);
    // The text of a failure code, as a report shows it (empty for none).
    static Xe_AString CodeText(HRESULT code);
    // Hands the thread's waiting messages on (the update run's, around events).
    void PumpMessages();

    // ---- the settings' instance key (under the product's registry key)
    bool ReadInstanceValue(const char* subKey, const char* name, Xe_AString& text);
    bool WriteInstanceText(const char* subKey, const char* name, const char* text);
    bool WriteInstanceNumber(const char* subKey, const char* name, DWORD number);
    bool CreateInstanceKey(const char* subKey);
    // A path with its leading alias expanded, relative ones below the alias folder;
    // an empty one becomes the alias folder.
    void ResolvePath(Xe_AString& path);
    Xe_Device* GetDevice(int kind);

    // ---- what the update engine and the settings code own (see the README)
    HRESULT ParseKLFFile(const char* path);
    void WriteRuntimeDefaults();
    void SaveSettings();
    void LoadSettings();
    LONG RunUpdater(const char* arguments);

    Xe_KvpConfiguration& Configuration() { return *m_pConfig; }
    const Xe_AString& GetInstanceName() const { return m_strInstanceName; }
    const Xe_AString& GetSiteText() const { return m_strSiteText; }
    const Xe_AString& GetEffectiveDeviceType() const { return m_strEffectiveDeviceType; }
    const Xe_AString& GetLaunchFilePath() const { return m_strLaunchFile; }
    int GetKillMode() const { return m_nKillMode; }
    int GetProxyPhase() const { return m_nProxyPhase; }
    void SetProxyPhase(int phase) { m_nProxyPhase = phase; }
    DWORD GetSafetyEnabled() const { return m_dwSafety; }

    struct Faces;
    friend struct Faces;
    class Dual;
    friend class Dual;

protected:
    LPUNKNOWN GetInterfaceHook(REFIID iid) override;
    int OnCreate(LPCREATESTRUCTW cs);
    DECLARE_MESSAGE_MAP()

public:
    // ---- state (texts 8-bit in the process code page)
    std::unique_ptr<Xe_KvpConfiguration> m_pConfig;
    std::unique_ptr<Xe_DeviceWIN32> m_pDevicePc;
    std::unique_ptr<Xe_DeviceCE> m_pDeviceCe;
    int m_nDeviceKind = 0;
    int m_nInHtmlDocument = -1;
    BOOL m_bInitialised = FALSE;
    BOOL m_bSettingsSaved = FALSE;
    Xe_AString m_strVersionLocalFile;
    LONG m_nErrorCode = 0;
    Xe_AString m_strErrorMsg;
    short m_bDebug = 0;
    LONG m_nLeft = kXeKvUnset, m_nTop = kXeKvUnset, m_nTimeOut = kXeKvUnset, m_nRetry = kXeKvUnset;
    Xe_AString m_strWidth, m_strHeight;
    Xe_AString m_strVersion{"3.0"};
    Xe_AString m_strKey, m_strStartXML, m_strUpdateURL, m_strComponentPath, m_strGlobalVal,
        m_strIResource, m_strResource, m_strUResource, m_strStartImage, m_strScroll, m_strUBKImage,
        m_strProxyVal, m_strUpdateHandle;
    Xe_AString m_strOnlyOne;
    Xe_AString m_strExecPath, m_strProgramName, m_strLaunchFile;
    Xe_AString m_strSiteKey, m_strSiteText, m_strInstanceName;
    Xe_AString m_strDeviceType, m_strEffectiveDeviceType;
    short m_bLaunch = -1;
    short m_bReInstall = 0, m_bNotLaunchForErr = 0, m_bPreVersionCompare = 0;
    int m_nUseGivenProxy = 0;
    int m_nSystemProxyFound = 0;
    Xe_AString m_strProxyList, m_strBypassList;
    Xe_AString m_strUpdateKill{"CONFIRM"};
    int m_nKillMode = 0;
    VARIANT m_varEventReturn;
    Xe_AString m_strReferer;
    int m_nIgnoreSize = 0;
    int m_nProxyPhase = 0;
    DWORD m_dwSafety = 0;
    // The message dataset of IResource: the (code, text) rows.
    struct MessageRow {
        LONG code;
        Xe_AString text;
    };
    std::unique_ptr<std::vector<MessageRow>> m_pMessages;

private:
    void CreateFaces();
    void DestroyFaces();
    Faces* m_faces = nullptr; // owned; made and let go in the faces source
};

// The text of a BSTR in the process code page, and back.
Xe_AString XeKvText(const OLECHAR* text);
BSTR XeKvBstr(const char* text);
