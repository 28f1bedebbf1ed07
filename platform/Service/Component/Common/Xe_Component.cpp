// Construction and destruction of the component base.
#include "XePlatformLib/Xe_Component.h"

// Sets up a component in its creation phase and releases what it owns at the end. m_bInit starts
// at 1, so setters such as set_Text only store until it is cleared. Each colour starts as
// (DWORD)-1 with its set flag 0, which sends colour lookups on to the styles and the container.
Xe_Component::Xe_Component()
    : m_pContainer(nullptr), m_pWnd(nullptr), m_hDesignBitmap(nullptr), m_bEnable(1),
      m_bNotRequestEdit(0), m_bVisible(1), m_bRedraw(1), m_hFont(nullptr), m_bInit(1),
      m_bUseDefaultBind(0), m_bBindEditable(0), m_bDefault(0), m_bEscape(0),
      m_nComponentStyle(XE_COMSTYLE_WINDOW), m_bDesignTime(0), m_nAltKey(0),
      m_pComponentStyle(nullptr), m_pStyleTemplate(nullptr), m_argList(0),
      m_eventList(1), m_rect{0, 0, 0, 0}, m_strBorder(u"SUNKEN"), m_nBorder(3), m_bColorExpr(0),
      m_nTabIndex(0), m_bTabStop(1), m_hDragBitmap(nullptr), m_pDropTarget(nullptr), m_bDragMode(0),
      m_bDropMode(0), m_bDragging(0), m_bComponent(1), m_pLayoutBlock(new int[2]()) {
    for (DWORD& color : m_colors) color = (DWORD)-1;
    for (int& set : m_bColorSet) set = 0;
}

Xe_Component::~Xe_Component() {
    // A component dropped without its destroy phase still gives its window back.
    DestroyDragDrop();
    // Allocated as new int[2]() in the constructor, so the array form of delete is required.
    delete[] m_pLayoutBlock;
    m_pLayoutBlock = nullptr;
}
