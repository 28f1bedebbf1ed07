// Protocol adapters: the adapter base with its properties and services, the holder of one
// adapter made by a plug-in module, and the adapter manager of a platform global, which
// loads adapter modules, makes the default adapter and the start document's adapters, and
// finds adapters and request objects by scheme.
#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "XeClassLib/Xe_MsgCodes.h"

// The tables hold pointers to members of Xe_Object, so the accessors of the derived class are cast
// down to that type. Calling through them is valid only on an object that really is an
// Xe_ProtocolAdp.
#define G(x) static_cast<Xe_Object::Xe_PropGetter>(&Xe_ProtocolAdp::x)
#define S(x) static_cast<Xe_Object::Xe_PropSetter>(&Xe_ProtocolAdp::x)

namespace {

const char kSource[] = "Service\\Component\\Wrapper\\Xe_ProtocolAdpWrap";
const int kErrNoRecord = XE_MSG_NO_COMPONENT_LIBRARY;
// Not a failure for CreateProtocol: a library that was loaded earlier serves as well as one loaded
// now.
const int kErrLoaded = XE_MSG_COMPONENT_LIBRARY_LOADED;
const int kErrIdExists = XE_MSG_COMPONENT_ID_EXISTS;
const int kErrNoObject = XE_MSG_CREATE_FRAME_OBJECT;
const int kErrNoProtocol = XE_MSG_XML_LOAD;
const int kErrCreate = XE_MSG_ADAPTER_CREATE;
const int kErrInit = XE_MSG_ADAPTER_INIT;
const int kWarnCreate = XE_MSG_WARN_CREATE_ADAPTER;
const int kErrDefault = XE_MSG_DEFAULT_ADAPTER_CREATE;
const int kErrUnknownId = XE_MSG_NO_ADAPTER;
const int kErrNoComponent = XE_MSG_NO_COMPONENT;
const int kErrDestroy = XE_MSG_DESTROY_COMPONENT;
const int kErrNoContainer = XE_MSG_NO_CONTAINER;
const int kErrMemory = XE_MSG_MEMORY_FAILURE;

// Name and Version are the properties listed here; GetProperty and SetProperty by id handle the
// same two. The table size below follows from the array, so a new row needs no count changed by
// hand.
_EXPR_OBJPROP_INFO s_props[] = {
    {u"Name", G(get_Name), S(set_Name), -1, 0, 0, 1, u"", u"", 0, u"Name Property", 1},
    {u"Version", G(get_Version), S(set_Version), -1, 0, 0, 1, u"", u"", 0, u"Version Property", 1},
};
constexpr int kPropCount = (int)(sizeof s_props / sizeof s_props[0]);
Xe_ExprTables s_tables(s_props, kPropCount);

// On means "true" in any letter case or exactly "1". Any other text, "yes" or "2" included, counts
// as off.
bool IsOn(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    return xe_stricmp2W(text, u"true") == 0 || text == u"1";
}

// Reports a code with its arguments in system-log mode; gives the code.
int Report(Xe_Container* container, int code, const WCHAR* first = nullptr,
           const WCHAR* second = nullptr) {
    // Reporting depends on a valid container in system-log mode, but the code comes back either
    // way, so callers can write return Report(...) and fail the same with logging on or off.
    if (container && Xe_Object::IsValid(container) && container->IsSystemLogMode()) {
        Xe_Result r;
        r.AddMsg(code, kSource, __LINE__, first, second, (const WCHAR*)nullptr);
        container->OnSystemError(r);
    }
    return code;
}

// Either link of the chain may be absent; callers get null and must test it.
Xe_CacheMng* CacheMngOf(Xe_Container* container) {
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    return global ? global->GetCacheMng() : nullptr;
}

} // namespace

// ---- the adapter base

Xe_ProtocolAdp::Xe_ProtocolAdp()
    : m_bUseCache(1), m_bSync(0), m_bUseWaitCursor(1), m_nCodePage(0), m_pAdpReserved(nullptr) {
    m_bComponent = 0;
}

Xe_ProtocolAdp::~Xe_ProtocolAdp() {
    // The block is released with xe_free, so whatever fills this field has to allocate it with the
    // matching allocator.
    if (m_pAdpReserved) xe_free(m_pAdpReserved);
    m_pAdpReserved = nullptr;
}

LONG Xe_ProtocolAdp::OnReqCache(Xe_NamedStrList&) {
    return 0;
}

LONG Xe_ProtocolAdp::OnDestroyComponent() {
    // Finalizing comes before the base class teardown, so the adapter can still use its component
    // state while it winds down.
    OnFinalize();
    return Xe_Component::OnDestroyComponent();
}

XE_EXPR_PROP_TABLE(Xe_ProtocolAdp, s_tables)

LONG Xe_ProtocolAdp::ReservedMethod(const Xe_WString&, void*, void*) {
    return -2;
}

// Stores the fallbacks that CopySettings uses while the adapter has no value of its own.
// CreateProtocol reads the answer: 0 is a full success, a positive value keeps the adapter with a
// warning, and a negative one discards it.
int Xe_ProtocolAdp::OnInitialize(int retry, int timeOut, const Xe_WString& agent) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_nDefaultRetry = retry;
    m_nDefaultTimeOut = timeOut;
    m_strAgent = agent;
    return 0;
}

void Xe_ProtocolAdp::SetAgentName(const WCHAR* agent) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_strAgent = agent;
}

void Xe_ProtocolAdp::SetContainer(Xe_Container* container) {
    m_pContainer = container;
}

// The base keeps no error state, so it answers code 0 and an empty message.
void Xe_ProtocolAdp::GetError(int& code, Xe_WString& message) {
    code = 0;
    message.Empty();
}

// Ends the object's life with delete, so an adapter that makes its objects in another way has to
// override this along with CreateAdaptorObject.
void Xe_ProtocolAdp::DestroyAdaptorObject(Xe_ProtocolObject* object) {
    delete object;
}

int Xe_ProtocolAdp::SetElement(const Xe_DOMElement*) {
    return 0;
}

// Sets the adapter up as a component without a window, which is why it returns null even on
// success.
CWnd* Xe_ProtocolAdp::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    SetUseDefaultBind(0);
    SetComponentStyle(XE_COMSTYLE_NONVISUAL);
    const WCHAR* id = m_strID;
    // The adapter with the id "file", in any letter case, works with the cache switched off; the
    // others keep the constructor's default of on unless UseCache changes it.
    if (id && xe_stricmp2W(id, u"file") == 0) m_bUseCache = 0;
    // The cast gives the null the window pointer type, so the call picks the overload that takes a
    // window.
    CreateComponent(static_cast<CWnd*>(nullptr));
    return nullptr;
}

// Takes no lock itself: the caller must hold m_settingsLock, because a std::mutex cannot be locked
// twice by one thread. A value of -1 means not set, so a time-out of -1 with a default of 60 gives
// 60, while an explicit 0 stays 0.
void Xe_ProtocolAdp::CopySettings(Xe_ProtocolAdpSettings& out) const {
    out.timeOut = m_nTimeOut != -1 ? m_nTimeOut : m_nDefaultTimeOut;
    out.retry = m_nRetry != -1 ? m_nRetry : m_nDefaultRetry;
    out.agent = m_strAgent;
    out.scriptPath = m_strScriptPath;
    out.codePage = m_nCodePage;
}

// Copies all settings under one lock and returns them by value, so a request can go on using its
// copy without the lock while the properties change.
Xe_ProtocolAdpSettings Xe_ProtocolAdp::SharedSettings() {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    Xe_ProtocolAdpSettings s;
    CopySettings(s);
    return s;
}

// Lets the container turn the text into its property value; without a container the text is used
// as written.
Xe_WString Xe_ProtocolAdp::Resolve(const Xe_Variant& value) const {
    const Xe_WString text = value.ToString();
    return m_pContainer ? m_pContainer->GetPropValue(text) : text;
}

// An integer setting as the property reads and writes it, under the settings lock.
#define XE_ADP_INT_SETTING(name, field)                                                            \
    LONG Xe_ProtocolAdp::get_##name(const Xe_VariantList*, Xe_Variant& result) {                   \
        std::lock_guard<std::mutex> hold(m_settingsLock);                                          \
        result = field;                                                                            \
        return 0;                                                                                  \
    }                                                                                              \
    LONG Xe_ProtocolAdp::set_##name(const Xe_VariantList*, const Xe_Variant& value) {              \
        std::lock_guard<std::mutex> hold(m_settingsLock);                                          \
        field = (int)value.ToInteger();                                                            \
        return 0;                                                                                  \
    }
// The getter shows the adapter's own value, -1 included, and not the default that CopySettings
// would put in its place. Writing -1 brings the default back into effect.
XE_ADP_INT_SETTING(TimeOut, m_nTimeOut)
XE_ADP_INT_SETTING(Retry, m_nRetry)
#undef XE_ADP_INT_SETTING

LONG Xe_ProtocolAdp::get_ScriptPath(const Xe_VariantList*, Xe_Variant& result) {
    std::lock_guard<std::mutex> hold(m_settingsLock);
    result = m_strScriptPath;
    return 0;
}

LONG Xe_ProtocolAdp::set_ScriptPath(const Xe_VariantList*, const Xe_Variant& value) {
    // Resolved before the lock is taken, so the container's code does not run while the settings
    // are locked.
    const Xe_WString path = Resolve(value);
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_strScriptPath = path;
    return 0;
}

LONG Xe_ProtocolAdp::SetAttribute(const Xe_NamedStrList* attributes, const Xe_DOMElement* element) {
    LONG result = 0;
    if (attributes) result = LoadProperty(attributes);
    if (element) result = SetElement(element);
    // Comes after the attributes are loaded, so a code page set by them wins. While it is still 0,
    // the platform's code page is taken, and the locale's if the platform has none.
    if (m_nCodePage == 0) {
        Xe_PlatformGlobal* global = m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr;
        m_nCodePage = global && global->GetCodePage() ? global->GetCodePage() : XeGetLocaleCP();
    }
    return result;
}

LONG Xe_ProtocolAdp::get_Name(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strName;
    return 0;
}

LONG Xe_ProtocolAdp::set_Name(const Xe_VariantList*, const Xe_Variant& value) {
    m_strName = value.ToString();
    return 0;
}

LONG Xe_ProtocolAdp::get_Version(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strVersion;
    return 0;
}

LONG Xe_ProtocolAdp::set_Version(const Xe_VariantList*, const Xe_Variant& value) {
    m_strVersion = value.ToString();
    return 0;
}

LONG Xe_ProtocolAdp::get_CodePage(const Xe_VariantList*, Xe_Variant& result) {
    // The page is stored as a number but read as a charset name; set_CodePage makes the opposite
    // conversion.
    result = Xe_WString(xe_findcharset(m_nCodePage), -1, 0);
    return 0;
}

LONG Xe_ProtocolAdp::set_CodePage(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    if (m_pContainer) text = m_pContainer->GetPropValue(text);
    m_nCodePage = xe_findcodepageW(text);
    return 0;
}

LONG Xe_ProtocolAdp::get_UseCache(const Xe_VariantList*, Xe_Variant& result) {
    result = m_bUseCache;
    return 0;
}

LONG Xe_ProtocolAdp::set_UseCache(const Xe_VariantList*, const Xe_Variant& value) {
    m_bUseCache = IsOn(value) ? 1 : 0;
    return 0;
}

LONG Xe_ProtocolAdp::get_Sync(const Xe_VariantList*, Xe_Variant& result) {
    result = m_bSync;
    return 0;
}

LONG Xe_ProtocolAdp::set_Sync(const Xe_VariantList*, const Xe_Variant& value) {
    // Keeps the integer as given, unlike UseCache and UseWaitCursor, which reduce their value to 0
    // or 1.
    m_bSync = (int)value.ToInteger();
    return 0;
}

LONG Xe_ProtocolAdp::get_UseWaitCursor(const Xe_VariantList*, Xe_Variant& result) {
    result = m_bUseWaitCursor;
    return 0;
}

LONG Xe_ProtocolAdp::set_UseWaitCursor(const Xe_VariantList*, const Xe_Variant& value) {
    m_bUseWaitCursor = IsOn(value) ? 1 : 0;
    return 0;
}

LONG Xe_ProtocolAdp::GetProperty(Xe_Variant& value, int id) {
    if (id == 99950) return get_Name(nullptr, value);
    if (id == 99951) return get_Version(nullptr, value);
    // An id that is not handled gives -2, the same answer as ReservedMethod.
    return -2;
}

LONG Xe_ProtocolAdp::SetProperty(const Xe_Variant& value, int id) {
    if (id == 99950) return set_Name(nullptr, value);
    if (id == 99951) return set_Version(nullptr, value);
    return -2;
}

// Goes through the platform's cache manager instead of this adapter's own CreateAdaptorObject, so
// an adapter can ask for an object of another scheme. The object goes back through
// DestroyProtocolObject with the same scheme.
Xe_ProtocolObject* Xe_ProtocolAdp::CreateProtocolObject(const Xe_WString& scheme) {
    Xe_CacheMng* manager = CacheMngOf(m_pContainer);
    return manager ? manager->CreateProtocolObject(scheme) : nullptr;
}

int Xe_ProtocolAdp::DestroyProtocolObject(const Xe_WString& scheme, Xe_ProtocolObject* object) {
    Xe_CacheMng* manager = CacheMngOf(m_pContainer);
    return manager ? manager->DestroyProtocolObject(scheme, object) : 0;
}

int Xe_ProtocolAdp::GetSyncScript(const Xe_WString& url, Xe_Buffer& buffer, Xe_WString& version,
                                  DWORD& serial, Xe_WString& date) {
    if (!m_pContainer) return 0;
    const LONG result = m_pContainer->GetSyncScript(url, buffer, version, serial, date);
    // A failure is both raised as an error event under this adapter's ID and returned, so the
    // caller still has to check the result.
    if (result != 0) {
        Xe_Result r;
        r.AddMsg(result, kSource, __LINE__, (const WCHAR*)url, (const WCHAR*)nullptr);
        m_pContainer->FireOnError(GetID(), r);
    }
    return result;
}

int Xe_ProtocolAdp::WriteCache(const Xe_WString& name, const Xe_Buffer& data, int level,
                               int dataFlag, int scriptFlag, const Xe_WString& version,
                               DWORD serial, const Xe_WString& date, int compress) {
    // A missing container is an error here, whereas GetSyncScript answers 0 in that case.
    if (!m_pContainer) return kErrNoContainer;
    const LONG result = m_pContainer->WriteCache(name, data, level, dataFlag, scriptFlag, version,
                                                 serial, date, compress);
    if (result != 0) {
        Xe_Result r;
        r.AddMsg(result, kSource, __LINE__, (const WCHAR*)name, (const WCHAR*)nullptr);
        m_pContainer->FireOnError(u"protocol Adp", r);
    }
    return result;
}

// ---- the holder of one adapter

LONG Xe_ProtocolAdpWrap::CreateObject(Xe_Container* container, const Xe_WString& id,
                                      const Xe_WString& type, const Xe_WString& module,
                                      int moduleIndex) {
    // A holder can be used again, so a component it already has goes through FreeComponent before
    // the pointer is overwritten.
    if (m_pComponent) FreeComponent();
    m_strModuleName = module;
    // The manager looks adapters up by this id, which is also the scheme they serve.
    m_strProtocolID = id;
    m_strID = id;
    m_strTypeName = type;
    m_pContainer = container;
    Xe_PlatformGlobalMng* platforms = GetPlatformGlobalMng();
    Xe_LibItem* item = platforms ? platforms->GetLibItem(moduleIndex) : nullptr;
    if (!item) return Report(container, kErrNoRecord, module);
    void* made = item->m_module.CreateFrameObject(module, type);
    // A module may not know the type under its own name, so the general name PLATFORMCOMPONENT is
    // tried before giving up.
    if (!made) made = item->m_module.CreateFrameObject(u"PLATFORMCOMPONENT", type);
    // A cast from void* does not adjust the pointer, so the module must hand out the address of
    // the Xe_Component part of its object.
    Xe_Component* component = static_cast<Xe_Component*>(made);
    if (!component) return Report(container, kErrNoObject, type);
    // Stored before InitObject runs, so the holder already has the component if that call fails
    // and CreateProtocol drops the holder.
    m_pComponent = component;
    m_bOwns = 1;
    return m_pComponent->InitObject(container, type);
}

// Null both when there is no component and when the component is of another kind. The forwarding
// methods below rest on this test and answer -1, null or nothing in that case.
Xe_ProtocolAdp* Xe_ProtocolAdpWrap::GetAdapter() const {
    return dynamic_cast<Xe_ProtocolAdp*>(m_pComponent);
}

int Xe_ProtocolAdpWrap::OnInitialize(int retry, int timeOut, const Xe_WString& agent) {
    Xe_ProtocolAdp* adapter = GetAdapter();
    return adapter ? adapter->OnInitialize(retry, timeOut, agent) : -1;
}

int Xe_ProtocolAdpWrap::GetError(int& code, Xe_WString& message) {
    Xe_ProtocolAdp* adapter = GetAdapter();
    if (!adapter) return -1;
    adapter->GetError(code, message);
    return 0;
}

Xe_ProtocolObject* Xe_ProtocolAdpWrap::CreateAdaptorObject() {
    Xe_ProtocolAdp* adapter = GetAdapter();
    return adapter ? adapter->CreateAdaptorObject() : nullptr;
}

void Xe_ProtocolAdpWrap::DestroyAdaptorObject(Xe_ProtocolObject* object) {
    if (Xe_ProtocolAdp* adapter = GetAdapter()) adapter->DestroyAdaptorObject(object);
}

LONG Xe_ProtocolAdpWrap::SetAttribute(const Xe_NamedStrList* attributes,
                                      const Xe_DOMElement* element) {
    Xe_ProtocolAdp* adapter = GetAdapter();
    return adapter ? adapter->SetAttribute(attributes, element) : -1;
}

void Xe_ProtocolAdpWrap::SetAgentName(const Xe_WString& agent) {
    if (Xe_ProtocolAdp* adapter = GetAdapter()) adapter->SetAgentName(agent);
}

void Xe_ProtocolAdpWrap::SetContainer(Xe_Container* container) {
    if (Xe_ProtocolAdp* adapter = GetAdapter()) adapter->SetContainer(container);
}

void Xe_ProtocolAdpWrap::OnFinalize() {
    if (Xe_ProtocolAdp* adapter = GetAdapter()) adapter->OnFinalize();
}

// ---- the adapter manager

int Xe_ProtocolAdpWrapMng::Init(int retry, int timeOut, const Xe_WString& agent,
                                const Xe_WString& path, const Xe_NamedStrList* environment,
                                int creation) {
    // Kept for adapters made later: CreateProtocol passes the first three to OnInitialize, and the
    // creation value goes into CreateProtocol as its last argument.
    m_nRetry = retry;
    m_nTimeOut = timeOut;
    m_strAgent = agent;
    m_nCreation = creation;
    Xe_WString version(u"1000"), url;
    if (environment) {
        // The test is for presence, so an entry that exists but is empty still replaces the
        // default. The path comes from its own parameter, not from the environment list.
        if (environment->FindId(u"Version") >= 0) version = environment->Str(u"Version");
        if (environment->FindId(u"URL") >= 0) url = environment->Str(u"URL");
    }
    AddEnv(u"URL", url);
    AddEnv(u"Version", version);
    AddEnv(u"Path", path.IsEmpty() ? Xe_WString(u"./") : path);
    return 1;
}

// A missing name reads as empty text, so callers cannot tell it from an entry with an empty value.
Xe_WString Xe_ProtocolAdpWrapMng::GetEnv(const Xe_WString& name) const {
    const int at = m_environment.FindId(name);
    return at >= 0 ? m_environment.Str(at) : Xe_WString();
}

void Xe_ProtocolAdpWrapMng::AddEnv(const Xe_WString& name, const Xe_WString& value) {
    m_environment.AddStr(name, value, 0);
}

void Xe_ProtocolAdpWrapMng::SetEnv(const Xe_WString& name, const Xe_WString& value) {
    AddEnv(name, value);
}

void Xe_ProtocolAdpWrapMng::LoadEnvs(const Xe_NamedStrList& list) {
    // The temporary copy keeps the source of the assignment apart from m_environment, even if the
    // caller passes that very list.
    Xe_NamedStrList copy;
    copy.Append(&list);
    m_environment.Assign(&copy);
}

// Ids match in any letter case and the first match wins. New adapters are inserted at the front,
// so of two with the same id the newer one is found.
int Xe_ProtocolAdpWrapMng::FindComponent(const Xe_WString& protocolId) const {
    for (int i = 0, n = m_adapters.Count(); i < n; ++i) {
        const auto* wrap = static_cast<const Xe_ProtocolAdpWrap*>(m_adapters.Items(i));
        if (wrap && xe_stricmp2W(wrap->m_strProtocolID, protocolId) == 0) return i;
    }
    return -1;
}

int Xe_ProtocolAdpWrapMng::FindProtocol(const Xe_Object* object) const {
    if (!object) return -1;
    for (int i = 0, n = m_adapters.Count(); i < n; ++i) {
        const auto* wrap = static_cast<const Xe_ProtocolAdpWrap*>(m_adapters.Items(i));
        // Compares addresses, not ids. The cast brings both pointers to the same base type first,
        // since one object's base parts can lie at different addresses.
        if (wrap && static_cast<const Xe_Object*>(wrap->GetComponent()) == object) return i;
    }
    return -1;
}

// Callers pass the -1 of FindComponent straight in and then test for null, so they depend on the
// list answering null for that index.
Xe_ProtocolAdpWrap* Xe_ProtocolAdpWrapMng::GetSafeItem(int index) const {
    return static_cast<Xe_ProtocolAdpWrap*>(m_adapters.Items(index));
}

Xe_ProtocolAdpWrap& Xe_ProtocolAdpWrapMng::operator[](int index) const {
    // One static holder stands in for every missing index, so a change made to it would show up in
    // later lookups that miss.
    static Xe_ProtocolAdpWrap empty;
    Xe_ProtocolAdpWrap* wrap = GetSafeItem(index);
    return wrap ? *wrap : empty;
}

LONG Xe_ProtocolAdpWrapMng::LoadProtocol(const Xe_WString& module,
                                         const Xe_NamedStrList* attributes) {
    // An attribute of the element goes before the manager's environment, and it does so even when
    // its text is empty.
    auto setting = [&](const WCHAR* name) {
        if (attributes && attributes->FindId(name) >= 0) return Xe_WString(attributes->Str(name));
        return GetEnv(name);
    };
    Xe_PlatformGlobalMng* platforms = GetPlatformGlobalMng();
    if (!platforms) return kErrNoRecord;
    const Xe_Result r = platforms->LoadComponentDll(setting(u"Path"), setting(u"Version"),
                                                    setting(u"URL"), module, module);
    return (int)r;
}

LONG Xe_ProtocolAdpWrapMng::CreateProtocol(const Xe_WString& id, const Xe_WString& type,
                                           const Xe_WString& module,
                                           const Xe_NamedStrList* attributes,
                                           const Xe_DOMElement* element, int first, int second) {
    // Looked up before any loading but used further down: a known id is refused only when its
    // library was already there. If the library had to be loaded in this call, a second adapter
    // with that id is made and, being placed in front, is the one found from then on.
    const bool idExists = FindComponent(id) >= 0;
    Xe_PlatformGlobalMng* platforms = GetPlatformGlobalMng();
    if (!platforms) return kErrCreate;
    LONG index = platforms->FindLibItem(type);
    bool loadedHere = false;
    if (index < 0) {
        const LONG loaded = LoadProtocol(module, attributes);
        // Whatever the load answered, the second lookup decides: a module that loads but does not
        // bring in the type still ends as a failure.
        if (loaded == 0 || loaded == kErrLoaded) index = platforms->FindLibItem(type);
        if (index < 0) {
            Report(m_pContainer, kErrNoRecord, type);
            return Report(m_pContainer, kErrCreate, id, type);
        }
        loadedHere = true;
    }
    if (!loadedHere && idExists) return kErrIdExists;

    // The nothrow form gives null when memory runs out, so the failure can be reported as a code
    // like the others.
    Xe_ProtocolAdpWrap* wrap = new (std::nothrow) Xe_ProtocolAdpWrap;
    if (!wrap) {
        Report(m_pContainer, kErrMemory);
        return Report(m_pContainer, kErrCreate, id, type);
    }
    wrap->m_pManager = this;
    // Only negative results count as failure here, so the second test catches a holder left
    // without a component whatever the sign of the code. Until the list takes the holder, each
    // failing path has to delete it.
    if (wrap->CreateObject(m_pContainer, id, type, module, (int)index) < 0 ||
        !wrap->GetComponent()) {
        delete wrap;
        return kErrCreate;
    }
    // From this step on a component may be partly set up, so the failing paths call
    // DestroyComponent before they delete the holder.
    if (wrap->CreateComponent(type, attributes, element, nullptr, first, second) < 0) {
        wrap->DestroyComponent();
        delete wrap;
        return kErrCreate;
    }
    // A component that is not a protocol adapter counts as a failed initialization and is
    // discarded.
    const int init = wrap->GetAdapter() ? wrap->OnInitialize(m_nRetry, m_nTimeOut, m_strAgent) : -1;
    if (init < 0) {
        wrap->DestroyComponent();
        delete wrap;
        return Report(m_pContainer, kErrInit, id, type);
    }
    // From here the list owns the holder, until DestroyComponent or DestroyComponentAll deletes
    // it.
    if (m_adapters.Insert(0, wrap) < 0) {
        wrap->DestroyComponent();
        delete wrap;
        return kErrCreate;
    }
    // A positive answer such as 1 leaves the adapter in the list and usable; the caller gets the
    // warning code instead of 0.
    return init == 0 ? 0 : Report(m_pContainer, kWarnCreate, id, type);
}

LONG Xe_ProtocolAdpWrapMng::MakeDefaultAdaptor(Xe_Container* container) {
    // Null keeps the container set earlier.
    if (container) m_pContainer = container;
    // The result is not checked: if the library is still absent, CreateProtocol tries to load it
    // again and reports the failure itself.
    if (Xe_PlatformGlobalMng* platforms = GetPlatformGlobalMng())
        platforms->LoadComponentDll(Xe_WString(), GetEnv(u"Version"), GetEnv(u"URL"),
                                    u"XeHttpAdp330", u"XeHttpAdp");
    // One library serves three schemes, with a separate adapter for each, because lookup goes by
    // id.
    const WCHAR* ids[] = {u"http", u"file", u"https"};
    for (const WCHAR* id : ids) {
        const LONG r =
            CreateProtocol(id, u"XeHttpAdp", u"XeHttpAdp330", nullptr, nullptr, -1, m_nCreation);
        // An adapter that already exists meets the goal, so a repeated call passes over it.
        if (r == 0 || r == kErrIdExists) continue;
        Report(m_pContainer, kErrDefault);
        // A failure for https hands back its own code, while http and file give the general one.
        // Adapters made earlier in the loop stay in the list.
        return xe_strcmp2W(id, u"https") == 0 ? r : kErrDefault;
    }
    return 0;
}

LONG Xe_ProtocolAdpWrapMng::MakeAdapter(const Xe_DOMElemList* elements) {
    // An empty list is an error just like a missing one.
    if (!elements || elements->Count() == 0)
        return Report(m_pContainer, kErrNoProtocol, u"None Exist Adaptor list");
    LONG result = 0;
    for (int i = 0, n = elements->Count(); i < n; ++i) {
        const Xe_DOMElement* element = elements->GetItem(i);
        if (!element) {
            Report(m_pContainer, kErrNoProtocol, u"Element is NULL");
            // Stops at the first null element; adapters made from the elements before it remain.
            return Report(m_pContainer, kErrCreate);
        }
        Xe_WString type = element->GetAttrStr(u"Name");
        Xe_WString module = element->GetAttrStr(u"Module");
        const Xe_WString id = element->GetAttrStr(u"Id");
        if (module.IsEmpty()) module = type;
        // Both spellings of the HTTP module become the pair that MakeDefaultAdaptor uses, so the
        // lookup by type finds the library already loaded and no second copy is asked for.
        if (xe_stricmp2W(module, u"XeHttpAdp") == 0 || xe_stricmp2W(module, u"XeHttpAdp330") == 0) {
            type = u"XeHttpAdp";
            module = u"XeHttpAdp330";
        }
        const Xe_NamedStrList* attributes = element->GetAttrList();
        result = CreateProtocol(id, type, module, attributes, nullptr, -1, m_nCreation);
        if (result >= 0) continue;
        // The document may name an adapter that is already there, such as the default http one.
        // Its attributes are then applied to that adapter and the loop goes on.
        if (result == kErrIdExists) {
            result = SetAttribute(id, type, attributes, nullptr);
            if (result != 0) return result;
            continue;
        }
        return result;
    }
    return result;
}

LONG Xe_ProtocolAdpWrapMng::SetAttribute(const Xe_WString& id, const Xe_WString& type,
                                         const Xe_NamedStrList* attributes,
                                         const Xe_DOMElement* element) {
    Xe_ProtocolAdpWrap* wrap = GetSafeItem(FindComponent(id));
    if (!wrap) return Report(m_pContainer, kErrUnknownId, type);
    wrap->SetAttribute(attributes, element);
    Xe_CacheMng* manager = CacheMngOf(m_pContainer);
    // Runs after the attributes, so for the file adapter a script path known to the cache manager
    // replaces one given by an attribute. An empty path leaves the attribute's value in place.
    if (manager && xe_stricmp2W(id, u"file") == 0 && !manager->GetScriptPath().IsEmpty())
        if (Xe_Component* component = wrap->GetComponent())
            component->SetProperty(u"scriptpath", nullptr, Xe_Variant(manager->GetScriptPath()));
    return 0;
}

// Reaches the adapters in the list at the time of the call.
void Xe_ProtocolAdpWrapMng::SetAgentName(const Xe_WString& agent) {
    for (int i = 0, n = m_adapters.Count(); i < n; ++i)
        if (Xe_ProtocolAdpWrap* wrap = GetSafeItem(i)) wrap->SetAgentName(agent);
}

void Xe_ProtocolAdpWrapMng::SetContainer(Xe_Container* container) {
    // Stored as well as passed on, because adapters created later get their container from this
    // field.
    m_pContainer = container;
    for (int i = 0, n = m_adapters.Count(); i < n; ++i)
        if (Xe_ProtocolAdpWrap* wrap = GetSafeItem(i)) wrap->SetContainer(container);
}

// The scheme is matched against adapter ids, so "HTTPS" finds the adapter made as https. No match
// gives null.
Xe_ProtocolObject* Xe_ProtocolAdpWrapMng::CreateProtocolObject(const Xe_WString& scheme) {
    Xe_ProtocolAdpWrap* wrap = GetSafeItem(FindComponent(scheme));
    return wrap ? wrap->CreateAdaptorObject() : nullptr;
}

// The scheme must be the one the object was created with, so that the adapter that made it also
// frees it. With no such adapter the answer is 0 and the object is left alone.
int Xe_ProtocolAdpWrapMng::DestroyProtocolObject(const Xe_WString& scheme,
                                                 Xe_ProtocolObject* object) {
    Xe_ProtocolAdpWrap* wrap = GetSafeItem(FindComponent(scheme));
    if (!wrap) return 0;
    wrap->DestroyAdaptorObject(object);
    return 1;
}

LONG Xe_ProtocolAdpWrapMng::DestroyComponent(const Xe_WString& id) {
    const int at = FindComponent(id);
    Xe_ProtocolAdpWrap* wrap = GetSafeItem(at);
    if (!wrap) {
        // Two entries are logged, first the cause and then the operation that failed; the second
        // code is returned.
        Report(m_pContainer, kErrNoComponent, id);
        return Report(m_pContainer, kErrDestroy, id);
    }
    // The result is kept because the holder is gone by the time it is judged. Even when the
    // teardown fails, the holder leaves the list and is deleted.
    const LONG destroyed = wrap->DestroyComponent();
    m_adapters.Delete(at, 1);
    delete wrap;
    return destroyed < 0 ? kErrDestroy : 0;
}

LONG Xe_ProtocolAdpWrapMng::DestroyComponentAll() {
    LONG result = 0;
    while (m_adapters.Count() > 0) {
        // Works from the front, where the newest adapter is, so teardown runs in the reverse order
        // of creation: after MakeDefaultAdaptor alone that is https, file, http.
        Xe_ProtocolAdpWrap* wrap = GetSafeItem(0);
        if (wrap) wrap->DestroyComponent();
        delete wrap;
        result = m_adapters.Delete(0, 1) < 0 ? kErrDestroy : 0;
    }
    return result;
}

void Xe_ProtocolAdpWrapMng::Clear() {
    DestroyComponentAll();
}

// Answers 0 whatever the teardown returned; call DestroyComponentAll directly when its result
// matters.
LONG Xe_ProtocolAdpWrapMng::FreeObject() {
    DestroyComponentAll();
    return 0;
}
