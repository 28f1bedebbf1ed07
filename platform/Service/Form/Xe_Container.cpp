// The life of a container: construction, set-up and release, clearing, and the
// construction and destruction of forms.
#include "XePlatformLib/Xe_Container.h"

#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_GroupTransaction.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"

Xe_Container::Xe_Container()
    : m_bActivateEvents(1), m_bFixID(0), m_bEmbedded(1), m_bFormBuilt(0), m_nCompRight(0),
      m_nCompBottom(0), m_nLoadState(XE_CONTAINER_IDLE), m_bSuppressChange(0),
      m_pPlatformGlobal(nullptr), m_pDefaultComponent(nullptr), m_pEscapeComponent(nullptr),
      m_nLCID(0), m_bDataLoadGuard(1), m_bCanStart(1), m_script(this), m_pGroupVars(nullptr),
      m_pGroupImages(nullptr), m_pMenuElement(nullptr), m_nNextComponentIndex(10),
      m_pEventHandler(nullptr), m_pRealTimeGroup(nullptr), m_pBatchGroup(nullptr),
      m_pRtlCell(new int(0)) {
    SetAsContainer();
    m_pContext = this;
    m_script.SetExternalContext(this);
    m_pRealTimeGroup = new Xe_GroupTransactionObject(this, XE_TR_REALTIME, 64, 32);
    m_pBatchGroup = new Xe_GroupTransactionObject(this, XE_TR_BATCH, 64, 32);
}

Xe_Container::~Xe_Container() {
    m_bTearingDown = true;
    UnlinkForms();
    m_env.Clear();
    UnRegisterContainer(this);
    Xe_Component::FreeObject();
    Clear();
    FreeSubObject();
    delete m_pRtlCell;
    m_pRtlCell = nullptr;
    delete m_pRealTimeGroup;
    m_pRealTimeGroup = nullptr;
    delete m_pBatchGroup;
    m_pBatchGroup = nullptr;
}

Xe_Form::Xe_Form()
    : m_strVersion(u"1.0"), m_bDesignLoad(0), m_nDialogState(0), m_strOpenType(u"normal"),
      m_pFormWnd(nullptr), m_bLoginRequired(1), m_bSyncContents(0), m_bDownloadStarted(0),
      m_bScroll(0), m_ppToolTipFont(new Xe_FontInfo*(new Xe_FontInfo)) {
    // The text goes with the kind, so a new form does not write back a border it lacks.
    m_strBorder = u"NONE";
    m_nBorder = 0;
}

Xe_Form::~Xe_Form() {
    if (m_pFormWnd) {
        m_pFormWnd->DetachForm();
        m_pFormWnd->Destroy();
        // The components still to go ask the form for their parent window while they
        // are destroyed: they must find none rather than the one deleted here.
        if (m_pWnd == m_pFormWnd) m_pWnd = nullptr;
        delete m_pFormWnd;
        m_pFormWnd = nullptr;
    }
    delete *m_ppToolTipFont;
    delete m_ppToolTipFont;
    m_ppToolTipFont = nullptr;
}

LONG Xe_Container::InitContainer(const Xe_WString& path, const Xe_NamedStrList* properties) {
    m_nLoadState = XE_CONTAINER_IDLE;
    Xe_WString url, version(u"1000"), where(u"./");
    if (properties) {
        url = properties->Str(u"URL");
        int at = properties->FindId(u"Version");
        version = at >= 0 ? properties->Str(at) : Xe_WString(u"1000");
        where = path;
    }
    m_env.AddStr(Xe_WString(u"URL"), url, 0);
    m_env.AddStr(Xe_WString(u"Version"), version, 0);
    m_env.AddStr(Xe_WString(u"Path"), where, 0);
    return 0;
}

LONG Xe_Container::FreeContainer() {
    m_nLoadState = XE_CONTAINER_CLOSING;
    return FreeObject();
}

LONG Xe_Container::FreeObject() {
    LONG result = Xe_Component::FreeObject();
    Clear();
    FreeSubObject();
    return result;
}

LONG Xe_Container::FreeSubObject() {
    return 0;
}

LONG Xe_Container::ReservedMethod(const Xe_WString&, void*, void*) {
    return -2;
}

void Xe_Container::Clear() {
    m_nLoadState = XE_CONTAINER_CLOSING;
    m_pDefaultComponent = nullptr;
    m_pEscapeComponent = nullptr;
    // The platform global stops its own jobs when it clears; its members may already be
    // gone when this runs from its destructor.
    if (m_pPlatformGlobal && m_pPlatformGlobal != static_cast<Xe_Container*>(this) &&
        Xe_Object::IsValid(m_pPlatformGlobal))
        m_pPlatformGlobal->GetCacheMng()->Stop(this, 0);
    m_script.Clear();
    DestroyComponentAll();
    m_variableBinds.Clear();
    // The form owns its dataset components.
    for (int i = m_datasets.Count() - 1; i >= 0; --i) delete m_datasets.GetItem(i);
    m_datasets.Xe_PtrList::Clear();
    m_components.Clear();
    m_tabOrder.Clear();
    m_loaders.Clear();
    m_formDocument.Clear();
    m_menuDocument.Clear();
    m_pMenuElement = nullptr;
    m_localVars.Clear();
    m_nLoadState = XE_CONTAINER_IDLE;
}
