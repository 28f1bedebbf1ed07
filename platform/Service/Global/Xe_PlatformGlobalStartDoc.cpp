// The start document: the "ConnectGroup" element names the application's settings,
// and its children the sections the platform global reads into URL groups, styles,
// colours, variables, datasets, modules, adapters and the global script.
#include <xeport/file.h>
#include <xeport/user.h>
#include <xeport/utf.h>

#include "platform/Xe_PlatformPrivate.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "platform/Service/Global/Xe_GlobalPrivate.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XePlatformLib/Xe_VersionCheckPlatformGlobal.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_platform::IsNamed;
using xe_platform::ReportTo;
using xe_platform::W;

namespace {

// Passed with __LINE__ to each ReportTo call below, so a message can be traced back to its place.
const char kSource[] = "Service\\Global\\Xe_PlatformGlobalStartDoc";

// The values are the message codes themselves, so one number can serve as the reported message,
// the return value and m_nLastDocError.
enum : int {
    XE_ERR_XML_LOAD = XE_MSG_XML_LOAD,
    XE_ERR_MAKE_FORM = XE_MSG_FORM_MAKE,
    XE_ERR_ADD_DATASET = XE_MSG_ADD_DATASET,
    XE_ERR_SERVER = XE_MSG_SERVER_ERROR_ANSWER,
    XE_ERR_ENDING = XE_MSG_APPLICATION_ENDS,
    XE_ERR_SCRIPT = XE_MSG_SCRIPT_ANALYZE,
    XE_ERR_CONFIG = XE_MSG_CONFIG_ANALYZE,
    XE_ERR_STYLE_READ = XE_MSG_STYLE_ANALYZE,
    XE_ERR_STYLE_FIND = XE_MSG_STYLE_GET,
    XE_ERR_PROTOCOL = XE_MSG_ADAPTER_MAKE,
    XE_ERR_ADD_DATAOBJECT = XE_MSG_ADD_DATA_OBJECT,
    XE_ERR_ADD_SERVICEOBJECT = XE_MSG_ADD_SERVICE_OBJECT,
    XE_WARN_NO_APPGROUP = XE_MSG_WARN_NO_APPGROUP,
};

const LONG kRtlLayout = 0x400000;   // WS_EX_LAYOUTRTL
const LONG kNoInherit = 0x100000;   // WS_EX_NOINHERITLAYOUT

using xe_text::Same;

// A decimal integer with an optional sign; 0 for anything else.
int ToInt(const Xe_WString& text) {
    // Reading stops at the first character that is not a digit, so "12ab" gives 12 while "ab" and
    // an empty text give 0.
    const WCHAR* p = W(text);
    while (*p == u' ' || *p == u'\t') ++p;
    bool negative = false;
    if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
    long long value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + (*p - u'0');
        // Capping after each digit keeps the next multiplication far inside long long. A text of
        // "-9999999999" therefore ends as -2147483647.
        if (value > 0x7fffffffLL) value = 0x7fffffffLL;
    }
    return (int)(negative ? -value : value);
}

// Digits only: an empty text, a sign or a blank answers false. ApplyConnectGroup then treats the
// code page or language as a name to look up, so "949" is a number and "-1" is not.
bool IsNumber(const Xe_WString& text) {
    if (text.IsEmpty()) return false;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < u'0' || text[i] > u'9') return false;
    return true;
}

const Xe_WString& Attr(const Xe_DOMElement& element, const WCHAR* name) {
    return element.GetAttrStr(name);
}

// The "Var" children of a "Variables" element: shared variables, global ones or,
// for Type values the caller does not take, the fallback list (null: global).
void ReadVariables(const Xe_DOMElement& section, Xe_VariableList& shared,
                   Xe_VariableList& global, Xe_VariableList* other) {
    // Where an unrecognised Type goes depends on the caller. With Type "Page", MakeCIMainInfo
    // passes no fallback and the variable becomes global, while MakeAppGroupInfo passes the
    // group's own list and it stays with the group. "Share" goes to the shared list in both cases.
    for (int i = 0, n = section.GetChildCount(); i < n; ++i) {
        const Xe_DOMElement* var = section.GetChildItem(i);
        if (!IsNamed(var, u"Var")) continue;
        const Xe_WString& type = Attr(*var, u"Type");
        Xe_VariableList* target = other ? other : &global;
        if (Same(type, u"Share"))
            target = &shared;
        else if (other && Same(type, u"Global"))
            target = &global;
        target->AddStr(Attr(*var, u"Id"), Attr(*var, u"Value"));
    }
}

} // namespace

Xe_WString Xe_PlatformGlobal::GetTraceFilePath() {
    // The parts are joined without a separator, so the folder from Xe_GetUserApp has to end with
    // one.
    return Xe_WString(Xe_GetUserApp()) + u"Pellmora/Kestrova330U/TraceLog_Kestrova.txt";
}

void Xe_PlatformGlobal::ApplyTraceMode(const Xe_WString& mode, int isMain) {
    Xe_PlatformGlobalMng* platforms = GetPlatformGlobalMng();
    const std::string path = xeport::Utf16ToUtf8(W(GetTraceFilePath()));
    // "true" and "append" keep the existing trace file and "new" starts by deleting it. The file
    // is handled for any document, but only the main one changes the platform's trace mode.
    if (Same(mode, u"true") || Same(mode, u"new") || Same(mode, u"append")) {
        if (Same(mode, u"new")) xeport::FileRemove(path.c_str());
        if (isMain) platforms->m_nTraceMode = 1;
        return;
    }
    // Any other mode, a missing attribute included, switches tracing off and deletes the file, but
    // only in real mode; otherwise file and mode stay as they are.
    if (!IsRealMode()) return;
    xeport::FileRemove(path.c_str());
    if (isMain) platforms->m_nTraceMode = 0;
}

// Copies the attributes of the group into the application and, for the main document, into the
// platform manager. The order matters: the code page is settled before the language that may be
// derived from it, the language before the window layout, and the first address before the default
// prefix. It must run before MakeCIMainInfo, whose application groups take over the code page,
// language and connection settings.
void Xe_PlatformGlobal::ApplyConnectGroup(const Xe_DOMElement& group, const Xe_WString&,
                                          int isMain, int) {
    Xe_PlatformGlobalMng* platforms = GetPlatformGlobalMng();
    // An address that is already set wins; the document only fills an empty one.
    if (m_strFirstURL.IsEmpty()) m_strFirstURL = Attr(group, u"Initurl");
    if (m_strSessionURL.IsEmpty()) m_strSessionURL = Attr(group, u"Sessionurl");
    if (!m_strSessionURL.IsEmpty()) m_strSessionOpenStyle = Attr(group, u"SessionOpenStyle");
    // Reading a document resets the login: 1 when none is needed, else 0, whatever state was
    // reached before.
    m_nSessionState = m_strSessionURL.IsEmpty() ? 1 : 0;
    m_strAppTitle = Attr(group, u"Title");
    m_strID = Attr(group, u"Id");
    if (m_strID.IsEmpty()) m_strID = u"global";
    m_strVersionText = Attr(group, u"Version");
    if (isMain) {
        platforms->m_strAboutImageID = Attr(group, u"AboutImage");
        platforms->m_strAboutText = Attr(group, u"AboutString");
        // Only a lower-case f or a zero switches the item off.
        const Xe_WString& update = Attr(group, u"UseUpdateMenu");
        if (!update.IsEmpty() && (update[0] == u'f' || update[0] == u'0'))
            platforms->m_bUpdateMenu = 0;
    }
    const Xe_WString& font = Attr(group, u"Font");
    if (!font.IsEmpty()) {
        int changed = 0;
        m_formFont.SetStr(font, changed);
        m_bOwnFont = 1;
    }
    const Xe_WString& style = Attr(group, u"style");
    // A document without a style name keeps the one already set.
    if (!style.IsEmpty()) m_strStyleName = style;
    if (isMain) {
        // Only the presence of the attribute counts here, so AboutScroll="false" switches
        // scrolling on as well.
        platforms->m_bAboutScroll = group.GetAttrItem(u"AboutScroll") ? 1 : 0;
        platforms->m_bResize = Same(Attr(group, u"Resize"), u"true") ? 1 : 0;
    }
    const Xe_WString& language = Attr(group, u"Language");

    const int showStatus = Same(Attr(group, u"Statusbar"), u"false") ? 0 : 1;
    // The main document can only clear the platform's flag here; showing the bar does not set it
    // back to 1.
    if (isMain && !showStatus) platforms->m_bStatusBar = 0;
    OnShowStatusBar(showStatus);
    int showTitle = Same(Attr(group, u"titlebar"), u"false") ? 0 : 1;
    if (isMain) {
        if (!showTitle) platforms->m_bTitleBar = 0;
    } else {
        // A document that is not the main one follows the platform's title bar setting and its own
        // attribute is ignored. The status bar above uses each document's own value.
        showTitle = platforms->m_bTitleBar;
    }
    OnShowTitleBar(showTitle);
    ApplyTraceMode(Attr(group, u"tracemode"), isMain);

    // An empty attribute falls back to the encoding of the document, digits are taken as the
    // number, and anything else is looked up as a name.
    const Xe_WString& codePage = Attr(group, u"CodePage");
    if (codePage.IsEmpty())
        m_nCodePage = m_startDocument.GetCodePage();
    else
        m_nCodePage = IsNumber(codePage) ? (UINT)ToInt(codePage) : xe_findcodepageW(W(codePage));
    if (!language.IsEmpty()) {
        // Once a document has named a language, m_bLanguageGiven keeps it in force for later
        // documents that name none.
        m_nLanguage = IsNumber(language) ? (UINT)ToInt(language) : XeLangToLCID(W(language));
        m_bLanguageGiven = 1;
    } else if (!m_bLanguageGiven) {
        // 65001 and 1200 are the Unicode code pages UTF-8 and UTF-16 and point to no language, so
        // the code page of the locale is used to find one.
        const UINT cp = (m_nCodePage == 65001 || m_nCodePage == 1200) ? XeGetLocaleCP() : m_nCodePage;
        m_nLanguage = XeCPtoLCID(cp);
    }
    XeSetLCID(m_nLanguage);

    // Any other value, or none, leaves the flag as it was.
    const Xe_WString& keepAlive = Attr(group, u"KeepAlive");
    if (Same(keepAlive, u"True"))
        m_bKeepAlive = 1;
    else if (Same(keepAlive, u"False"))
        m_bKeepAlive = 0;
    const Xe_WString& keepAliveTime = Attr(group, u"KeepAliveTime");
    // The default of 60 applies only to a missing or empty attribute; a text that is no number
    // gives 0. SocketCount works the same way with its default of 5.
    m_nKeepAliveTime = keepAliveTime.IsEmpty() ? 60 : ToInt(keepAliveTime);
    const Xe_WString& sockets = Attr(group, u"SocketCount");
    m_nSocketCount = sockets.IsEmpty() ? 5 : ToInt(sockets);

    // Only the two layout bits change; the other extended styles are read first and written back.
    // The no-inherit bit is set in both directions, so child windows do not take over a mirrored
    // layout.
    if (HWND host = m_pHostRecord->hWnd) {
        LONG style = (LONG)GetWindowLongW(host, GWL_EXSTYLE);
        if (xe_isrtllang(m_nLanguage))
            style |= kRtlLayout | kNoInherit;
        else
            style = (style & ~kRtlLayout) | kNoInherit;
        SetWindowLongW(host, GWL_EXSTYLE, style);
    }

    // A prefix contained in the first address takes precedence over the "Prefix" attribute.
    Xe_WString prefix, path;
    if (SeperateAppGroupID(m_strFirstURL, prefix, path))
        m_strDefaultPrefix = prefix;
    else
        m_strDefaultPrefix = Attr(group, u"Prefix");

    const Xe_WString& ignoreInput = Attr(group, u"EnforcedIgnoreInput");
    if (!ignoreInput.IsEmpty()) {
        // Only bit 0 is touched: "TRUE" in any case or "1" sets it, any other text clears it, and
        // an empty attribute leaves it alone.
        if (xe_stricmpW(W(ignoreInput), u"TRUE") == 0 || ignoreInput == u"1")
            m_nFlags |= 1;
        else
            m_nFlags &= ~1;
    }
    // Events of group 5 are bound elsewhere, never by the start document.
    const _EXPR_OBJEVENT_INFO* events = GetObjEventMap();
    // Without an event map the count is 0 and the loop does not run. The attribute carries the
    // name of the event, and an empty one leaves an existing binding in place.
    for (int i = 0, n = events ? GetObjEventMapCount() : 0; i < n; ++i) {
        if (events[i].group == 5) continue;
        const Xe_WString& function = Attr(group, events[i].name);
        if (!function.IsEmpty()) SetEventFunction(events[i].name, function);
    }
}

// The former document is released before the new bytes are tried, so a failed load does not bring
// it back. MakeCIMainInfo keeps plain pointers to elements of this document, which are valid only
// as long as it stays loaded.
bool Xe_PlatformGlobal::LoadStartDocument(const Xe_Buffer& bytes) {
    ReleaseStartDocument();
    // A binary document that ends early still counts once a top-level node was read.
    if (Xe_XmlDOM::IsBin(bytes))
        return m_startDocument.LoadBin(bytes) >= 0 || m_startDocument.Count() > 0;
    // LoadXML answers nonzero for success, whereas LoadBin above signals it with 0 or more.
    return !bytes.IsEmpty() && m_startDocument.LoadXML(bytes) != 0;
}

// An answer whose second top-level node is named "root" is taken as an error message from the
// server and not as a start document. The stored text joins message and address, so "Not found"
// for a.xml becomes "Not found[a.xml]".
bool Xe_PlatformGlobal::ReadServerError(const Xe_Buffer& bytes, const Xe_WString& url,
                                        Xe_WString& codeText) {
    if (!IsNamed(m_startDocument.Count() > 1 ? m_startDocument.GetItem(1) : nullptr, u"root"))
        return false;
    int code = 0;
    Xe_WString message;
    Xe_CacheMng::GetWebListnerError(bytes, code, message);
    m_nLastDocError = code;
    m_strLastDocError = message + u"[" + url + u"]";
    codeText = Xe_WString::FromInteger(code);
    return true;
}

// Takes the bytes of a start document through loading, the attributes of its group, its sections,
// the style and the locale, and last compares it with the cached copy. It stops early when the
// application is closing, when the server sent an error or when a section fails. The two error
// members are cleared first so that they describe this document only.
LONG Xe_PlatformGlobal::SetStream(const Xe_WString& url, Xe_Buffer& bytes, int) {
    m_nLastDocError = 0;
    m_strLastDocError.Empty();
    if (m_cacheMng.m_bClosed) return XE_ERR_ENDING;
    LONG result = 0;
    if (LoadStartDocument(bytes)) {
        Xe_WString codeText;
        if (ReadServerError(bytes, url, codeText)) {
            ReportTo(*this, kSource, __LINE__,
                     {{XE_ERR_SERVER, W(codeText), W(m_strLastDocError)}});
            return XE_ERR_SERVER;
        }
        const int isMain = IsMainStartXml(url);
        const int firstReading = m_strFirstURL.IsEmpty() && m_strSessionURL.IsEmpty();
        bool found = false;
        for (int i = 0, n = m_startDocument.Count(); i < n; ++i) {
            const Xe_DOMElement* node = m_startDocument.GetItem(i);
            if (!IsNamed(node, u"ConnectGroup")) continue;
            found = true;
            ApplyConnectGroup(*node, url, isMain, firstReading);
            // A group without children still applies its attributes, but the search goes on; the
            // first group with children ends it.
            if (node->GetChildCount() == 0) continue;
            result = MakeCIMainInfo(*node->GetChildList());
            if (result != 0) ReportTo(*this, kSource, __LINE__, {{XE_ERR_CONFIG, W(url)}});
            break;
        }
        if (!found) ReportTo(*this, kSource, __LINE__, {{XE_ERR_CONFIG, W(url)}});
        // The group and the style are looked up only now because MakeCIMainInfo has just filled
        // the lists they come from.
        if (!m_strDefaultPrefix.IsEmpty())
            m_cacheMng.SetAppGroup(m_appGroups.GetItem(m_strDefaultPrefix));
        m_cacheMng.SetDataGroupList(&m_dataGroups);
        if (!m_strStyleName.IsEmpty()) {
            if (const Xe_StyleTemplate* style = m_styleTemplates.Find(m_strStyleName)) {
                m_currentStyle.Set(style);
            } else {
                // A missing style is recorded and reported but does not change the return value.
                m_nLastDocError = XE_ERR_STYLE_FIND;
                m_strLastDocError =
                    Xe_WString(u"Fail to Script Xml Parsing!\nCheck the ") + url +
                    u" Script XML file!.";
                ReportTo(*this, kSource, __LINE__, {{XE_ERR_STYLE_FIND, W(m_strStyleName)}});
            }
        }
        if (result != 0) return result;
    } else {
        // A document that cannot be parsed does not end the method: the locale and cache steps
        // still run and decide the return value, while the failure is kept in the two error
        // members.
        m_nLastDocError = XE_ERR_XML_LOAD;
        m_strLastDocError =
            Xe_WString(u"Fail to StartXml Parsing!\nCheck the ") + url + u" StartXML file!";
        ReportTo(*this, kSource, __LINE__, {{XE_ERR_XML_LOAD, W(url)}});
    }

    // The replacement waits until the sections are read, so the application groups made there
    // still received the original Unicode code page.
    if (m_nCodePage == 65001 || m_nCodePage == 1200) m_nCodePage = XeGetLocaleCP();
    if (m_bLanguageGiven) XeSetLocale(XeLCIDToLang(XeGetLCID()));

    // The cached copy of the document says which cache files the new one makes stale.
    // Without a cache folder there is no cached copy to read.
    if (m_cacheMng.GetCacheDir().IsEmpty()) return 0;
    Xe_Buffer cached;
    Xe_WString date, version;
    int level = XE_CACHELEVEL_DYNAMIC;
    DWORD serial = 0;
    const int length = m_cacheMng.ReadCacheFile(url, u"EUC-KR", Xe_WString(), Xe_WString(),
                                                Xe_WString(), cached, date, 0, 0, level, version,
                                                serial);
    // No cached copy means there is nothing to compare, which is a normal outcome and answers 0.
    if (length <= 0) return 0;
    Xe_VersionCheckPlatformGlobal previous;
    // A cached copy that cannot be read compares with nothing: no file is deleted.
    if (previous.SetStream(url, cached, length).GetLastCode() != 0) return 0;
    // The earlier document does the comparison against this application, so the new settings must
    // be complete by now. Its code becomes the return value.
    return previous.ExecCacheControl(*this).GetLastCode();
}

// Reads the sections in two passes. The first takes variables, datasets, styles, groups and
// modules in document order; the second takes the script and the protocols, so a script finds
// those sections read even if it stands before them. A failed data object, service object, dataset
// or adapter ends the method at once.
LONG Xe_PlatformGlobal::MakeCIMainInfo(const Xe_DOMElemList& children) {
    if (children.Count() == 0) {
        ReportTo(*this, kSource, __LINE__, {{XE_ERR_XML_LOAD, u"MakeCIMainInfo"}});
        return XE_ERR_XML_LOAD;
    }
    LoadDefaultExtApiService();
    m_strFormScript.Empty();
    // Stays -1 until a section that sets it has been read. Variables or datasets alone do not, so
    // a document with nothing else ends in the report at the bottom. Each later section overwrites
    // the value of an earlier one.
    LONG result = -1;
    Xe_PlatformGlobalMng* platforms = GetPlatformGlobalMng();

    for (int i = 0, n = children.Count(); i < n; ++i) {
        const Xe_DOMElement* element = children.GetItem(i);
        if (!xe_platform::IsElement(element)) continue;
        const Xe_DOMElemList* list = element->GetChildList();
        const Xe_NamedStrList* attributes = element->GetAttrList();
        const bool hasChildren = element->GetChildCount() > 0;
        const bool hasAttributes = element->GetAttrCount() > 0;
        const Xe_WString name = GetID();
        if (IsNamed(element, u"Variables")) {
            ReadVariables(*element, m_localVars, m_globalVars, nullptr);
        } else if (IsNamed(element, u"DataObjects")) {
            // Only the pointer is kept; the element still belongs to the start document. The same
            // holds for the other sections remembered in this loop, such as the menu and the dock
            // bars.
            m_pDataObjectSection = element;
            if (!AddDataObject(list)) {
                ReportTo(*this, kSource, __LINE__,
                         {{XE_ERR_ADD_DATAOBJECT}, {XE_ERR_MAKE_FORM, W(name)}});
                return XE_ERR_MAKE_FORM;
            }
        } else if (IsNamed(element, u"ServiceObjects")) {
            m_pServiceObjectSection = element;
            if (!AddWebSvcObject(list)) {
                ReportTo(*this, kSource, __LINE__,
                         {{XE_ERR_ADD_SERVICEOBJECT}, {XE_ERR_MAKE_FORM, W(name)}});
                return XE_ERR_MAKE_FORM;
            }
        } else if (IsNamed(element, u"Datasets")) {
            if (!AddDataset(list)) {
                ReportTo(*this, kSource, __LINE__,
                         {{XE_ERR_ADD_DATASET}, {XE_ERR_MAKE_FORM, W(name)}});
                return XE_ERR_MAKE_FORM;
            }
        } else if (IsNamed(element, u"GlobalStyle")) {
            // An empty "GlobalStyle" is passed over and leaves both the style list and the result
            // as they were.
            if (hasChildren) result = MakeStyleInfo(*list);
        } else if (IsNamed(element, u"UserColor")) {
            if (hasAttributes) result = MakeUserColorInfo(*attributes);
        } else if (IsNamed(element, u"Domaininfo")) {
            if (hasAttributes) result = MakeDomainInfo(*attributes);
        } else if (IsNamed(element, u"AppGroups")) {
            m_pAppGroupSection = element;
            if (hasChildren) result = MakeAppGroupInfo(*list);
        } else if (IsNamed(element, u"MDIInfo")) {
            m_pMDIInfo = element;
        } else if (IsNamed(element, u"DockBars")) {
            m_pDockBars = element;
        } else if (IsNamed(element, u"Container")) {
            m_pContainerSection = element;
            platforms->LoadAllComponentDll(m_strComponentPath, element);
        } else if (IsNamed(element, u"ActiveX")) {
            m_pActiveXSection = element;
        } else if (IsNamed(element, u"Menu")) {
            m_pMenu = element;
        } else if (IsNamed(element, u"Resource")) {
            if (!m_resourceGroup.SetResGroup(element)) {
                ReportTo(*this, kSource, __LINE__, {{XE_ERR_XML_LOAD, u"MakeCIMainInfo"}});
                // Leaves the first pass only: the sections after this one are skipped, but the
                // script and the protocols are still read.
                break;
            }
        } else if (IsNamed(element, u"EXTAPIS")) {
            LoadExtApiService(element);
        }
    }

    for (int i = 0, n = children.Count(); i < n; ++i) {
        const Xe_DOMElement* element = children.GetItem(i);
        if (IsNamed(element, u"Script")) {
            const Xe_WString& text = element->GetText();
            if (text.IsEmpty()) continue;
            result = SetScript(text, m_strStartURL);
            if (result != 0) {
                ReportTo(*this, kSource, __LINE__, {{XE_ERR_SCRIPT, W(m_strStartURL)}});
                // A form designer opens the application even with a broken script.
                if (IsDesignTime()) result = 0;
            }
        } else if (IsNamed(element, u"Protocols")) {
            m_pProtocolSection = element;
            // Init comes before MakeAdapter and runs even for an empty section, so the manager has
            // its retry count, waiting time and component path in either case.
            m_protocolMng.Init(m_cacheMng.GetRetryCnt(), m_cacheMng.GetMaxWaitTime(),
                               m_cacheMng.GetAgentInfo(), m_strComponentPath,
                               element->GetAttrList(), IsDesignTime());
            if (element->GetChildCount() > 0) {
                const LONG made = m_protocolMng.MakeAdapter(element->GetChildList());
                // Unlike a script error, a failed adapter is not forgiven at design time and ends
                // the method.
                if (made != 0) {
                    ReportTo(*this, kSource, __LINE__, {{XE_ERR_PROTOCOL}});
                    return XE_ERR_PROTOCOL;
                }
                result = made;
            }
        }
    }

    // Only a warning: the result is not changed by a document without application groups.
    if (m_appGroups.Count() == 0)
        ReportTo(*this, kSource, __LINE__,
                 {{XE_WARN_NO_APPGROUP}, {XE_ERR_XML_LOAD, W(m_strStartURL)}});
    if (result == -1) ReportTo(*this, kSource, __LINE__, {{XE_ERR_XML_LOAD, W(m_strStartURL)}});
    return result;
}

// Reads the attributes User0 to User63. SetUserColor is called for all 64 places, also for those
// the element does not name.
LONG Xe_PlatformGlobal::MakeUserColorInfo(const Xe_NamedStrList& attributes) {
    for (int i = 0; i < 64; ++i) {
        Xe_WString name;
        name.Format(u"User%d", i);
        SetUserColor(i, attributes.Str(W(name)));
    }
    return 0;
}

// A missing or non-numeric version gives 0 through ToInt.
LONG Xe_PlatformGlobal::MakeDomainInfo(const Xe_NamedStrList& attributes) {
    m_strDomainURL = attributes.Str(u"Url");
    xe_global::ReadCacheLevel(attributes.Str(u"CacheLevel"), m_nDomainCacheLevel);
    m_nDomainVersion = ToInt(attributes.Str(u"Version"));
    return 0;
}

// The list is cleared first, so a second "GlobalStyle" with children replaces the styles of the
// first. A style that cannot be read is reported and the loop goes on; the answer stays 0.
LONG Xe_PlatformGlobal::MakeStyleInfo(const Xe_DOMElemList& children) {
    m_styleTemplates.Clear();
    for (int i = 0, n = children.Count(); i < n; ++i) {
        const Xe_DOMElement* element = children.GetItem(i);
        if (!IsNamed(element, u"style")) continue;
        Xe_StyleTemplate style;
        if (style.Set(element) != 0) {
            Xe_WString text;
            element->GetAttributeFromList(text);
            ReportTo(*this, kSource, __LINE__, {{XE_ERR_STYLE_READ, W(text)}});
        }
        m_styleTemplates.AddTemplate(style);
    }
    return 0;
}

// Hands each group the code page, language and connection settings, which ApplyConnectGroup must
// have stored before. "AppGroup" and "DataGroup" elements may be mixed; they end up in separate
// lists.
LONG Xe_PlatformGlobal::MakeAppGroupInfo(const Xe_DOMElemList& children) {
    m_appGroups.Clear();
    for (int i = 0, n = children.Count(); i < n; ++i) {
        const Xe_DOMElement* element = children.GetItem(i);
        if (IsNamed(element, u"AppGroup")) {
            Xe_AppGroup* group = new Xe_AppGroup;
            group->Init(this);
            group->SetAppGroup(m_nCodePage, m_nLanguage, element, m_cacheMng.GetAgentInfo(),
                               m_bKeepAlive, m_nKeepAliveTime, m_nSocketCount);
            // Variables declared inside a group can still reach the whole application: Type
            // "Share" or "Global" sends them to the common lists, and the rest stay with the
            // group.
            for (int k = 0, m = element->GetChildCount(); k < m; ++k) {
                const Xe_DOMElement* section = element->GetChildItem(k);
                if (IsNamed(section, u"Variables"))
                    ReadVariables(*section, m_localVars, m_globalVars, &group->m_variables);
            }
            m_appGroups.Add(group);
        } else if (IsNamed(element, u"DataGroup")) {
            Xe_AppGroup* group = new Xe_AppGroup;
            group->Init(this);
            group->SetDataGroup(m_nCodePage, m_nLanguage, element, m_bKeepAlive, m_nKeepAliveTime,
                                m_nSocketCount);
            m_dataGroups.Add(group);
        }
    }
    return 0;
}
