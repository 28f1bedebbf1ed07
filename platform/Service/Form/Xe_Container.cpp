// Construction and destruction of containers and forms.
#include "Xe_Container.h"

#include "Xe_Form.h"
#include "Xe_FormWin32.h"
#include "Xe_GroupTransaction.h"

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
        delete m_pFormWnd;
        m_pFormWnd = nullptr;
    }
    delete *m_ppToolTipFont;
    delete m_ppToolTipFont;
    m_ppToolTipFont = nullptr;
}
