// The grid component's life: construction and the two sets of defaults, creation of
// its window with its contents, binding and tool, initialisation, the form's start,
// redrawing switched back on, destruction, and what the drop event asks of it.
#include "grid/model/Xe_Grid.h"

#include <xeport/commctrl.h>
#include <xeport/user.h>

#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "components/mask/Xe_MaskEditLogic.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_StyleInfo.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

enum : int {
    XE_GRID_ERR_CREATE = XE_MSG_COMPONENT_CREATE,
    XE_GRID_ERR_DESTROY = XE_MSG_DESTROY_COMPONENT,
    XE_GRID_ERR_SAVE = XE_MSG_FORM_SAVE,
};

// The one tool of the grid window in its tool tip control: the window itself, id 0.
TOOLINFOW GridTool(HWND window, UINT flags, const WCHAR* text) {
    // Zeroed first, so the rectangle and other fields not set below are 0. The window and id
    // together identify the tool, so adding and deleting must both build it here to name the same
    // one.
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = flags;
    tool.hwnd = window;
    tool.uId = 0;
    // The structure wants a non-const pointer even when the text is only handed over; deletion
    // passes null because the text plays no part in finding the tool.
    tool.lpszText = const_cast<LPWSTR>(text);
    return tool;
}

} // namespace

// The property values here are repeated in OnDefaultProperty, so a changed default has to be
// changed in both. Properties kept as a code and a text, such as 3 with "SUNKEN" or 1 with
// "always", must be changed as a pair.
Xe_Grid::Xe_Grid()
    : m_FormatElems(nullptr), m_DatasetCtx(nullptr, nullptr, nullptr, nullptr, nullptr),
      m_ParentArg(0), m_IsPivot(0), m_pDataset(nullptr), m_BorderCode(3), m_Border(u"SUNKEN"),
      m_HeadBorderCode(2), m_HeadBorder(u"RAISED"), m_HeadHeight(18), m_RowHeight(18),
      m_LineColor(XE_GRID_NOCOLOR), m_BkSelColor(XE_GRID_NOCOLOR), m_SelColor(XE_GRID_NOCOLOR),
      m_UseSelColor(1), m_FillArea(0), m_BoldHead(1), m_TopSummary(0), m_ColSelect(0),
      m_CellSelectOn(0), m_MultiSelect(0), m_AreaSelect(0), m_AreaSelectOn(0), m_ColSizing(0),
      m_CellMoving(0), m_EditOn(0), m_Editable(0), m_AutoEnter(0), m_AutoEnterTypeCode(1),
      m_AutoEnterType(u"always"), m_SuppressHorzCell(0), m_CellEditAutoSize(0), m_AutoFit(0),
      m_MinWidth(100), m_InputPanel(0), m_FillAreaTypeCode(0), m_FillAreaType(u"Line"),
      m_AutoScrollBarCode(3), m_AutoScrollBar(u"Both"), m_EndLineColor(XE_GRID_NOCOLOR),
      m_VLineColor(XE_GRID_NOCOLOR), m_LineTypeCode(0), m_LineType(u"default"),
      m_AutoFitEndLineCode(1), m_AutoFitEndLine(u"show"), m_BkColor2(XE_GRID_NOCOLOR),
      m_BkColor2Kind(0), m_ExprFlag(0), m_TopRow(0), m_PageRows(0), m_PageRowsPart(0),
      m_MaxTopRow(0), m_TopSubRow(0), m_PageSubRows(0), m_PageSubRowsPart(0), m_MaxTopSubRow(0),
      m_CurCell(0), m_LeftCol(0), m_PageCols(0), m_PageColsPart(0), m_FirstScrollCol(0),
      m_MaxLeftCol(0), m_LeftColItem(0), m_PageColItems(0), m_PageColItemsPart(0),
      m_FirstScrollColItem(0), m_MaxLeftColItem(0), m_LeftSubCol(0), m_SelAnchorRow(-1),
      m_ClickedRow(-1), m_ClickedCell(-1), m_ClickedPivotIndex(-1), m_ClickedArea(-1),
      m_WheelScrollRow(1), m_UsePopupMenu(1), m_VisRows(0), m_VisSubRows(0), m_VisCols(0),
      m_VisColItems(0), m_FixLeftWidth(0), m_FixRightWidth(0), m_ScrollWidth(0), m_PivotInfo{},
      m_HScrollOffset(0), m_ScrollCell(0), m_HasHScroll(0), m_HasVScroll(0), m_FullWidth(0),
      m_FullHeight(0), m_AreaWidth(0), m_AreaHeight(0), m_BorderChanged(0), m_DownPos{},
      m_InUpdateColumn(0), m_InMove(0), m_RowChanged(0), m_CanMove(0), m_ScrolledToEnd(0),
      m_LastColCut(0), m_SubRowFit(0), m_ColFit(0), m_FixedColSizing(0), m_HoverState(2),
      m_ToolTipTypeCode(1), m_ToolTipType(u"celltop"), m_Created(1), m_InvalidateOnStart(0),
      m_UseClickedPos(0), m_UseDBuff(1), m_UseExSizing(u"None"), m_ExSizingCol(0), m_ExSizingRow(0),
      m_UseAutoSizing(u"None"), m_AutoSizingCode(0), m_UseExprCache(u"None"), m_UseColExprCache(0),
      m_UseRowExprCache(0), m_FixOverflow(0), m_SuppressSameLevelCode(1),
      m_SuppressSameLevel(u"compare"), m_ShowProgressUsingExcel(1), m_EditFont(nullptr),
      m_AutoSelect(0), m_HScrollCell(0), m_UseGlobalLang(0), m_RightFixLine(0), m_UseNewScroll(0),
      m_pMaskLogic(nullptr) {
    m_RowExprCache.Init(16);
    m_ColExprCache.Init(16);
    for (Xe_GridCellPos& area : m_AreaPos) area.Reset();
    // The window member gets its way back to the grid here, before OnCreateComponent creates the
    // actual window.
    m_Win.SetParentComp(this);
}

Xe_Grid::~Xe_Grid() {
    m_ContentsDOM.Clear();
    // The list pointed into the contents tree just cleared, so the pointer must not outlive it.
    m_FormatElems = nullptr;
    // This comes before the cell lists are cleared, since the font handles to give back are read
    // from the cells. After OnDestroyComponent has run, the handles it gave back are already null
    // and are not destroyed twice.
    DestroyCellFont();
    m_ColUnits.ClearAll();
    m_HeadCells.Clear();
    m_SummCells.Clear();
    m_BodyCells.Clear();
    m_OrgColUnits.ClearAll();
    delete m_pMaskLogic;
    m_pMaskLogic = nullptr;
}

const WCHAR* Xe_Grid::GetDefaultProp() const {
    return u"id";
}

void Xe_Grid::ReportWithId(int code) {
    Report(code, GetID());
}

// ---- defaults

LONG Xe_Grid::OnDefaultProperty() {
    // Puts back the values a grid has before its attributes are read. The dataset pointer, the
    // pivot flag, the contents tree and m_Created are not touched here.
    m_BindDataset.Empty();
    m_FormatID.Empty();
    m_BorderCode = 3;
    m_Border = u"SUNKEN";
    m_HeadBorderCode = 2;
    m_HeadBorder = u"RAISED";
    m_NoDataText.Empty();
    m_NoDataImage.Empty();
    m_HeadHeight = 18;
    m_RowHeight = 18;
    m_LineColor = m_BkSelColor = m_SelColor = XE_GRID_NOCOLOR;
    m_UseSelColor = 1;
    m_FillArea = 0;
    m_BoldHead = 1;
    m_TopSummary = 0;
    m_ColSelect = m_CellSelectOn = 0;
    m_MultiSelect = 0;
    m_AreaSelect = m_AreaSelectOn = 0;
    m_ColSizing = m_CellMoving = 0;
    m_EditOn = m_Editable = 0;
    m_AutoEnter = 0;
    m_AutoEnterTypeCode = 1;
    m_AutoEnterType = u"always";
    m_SuppressHorzCell = m_CellEditAutoSize = 0;
    m_AutoFit = 0;
    m_MinWidth = 100;
    m_InputPanel = 0;
    m_FillAreaTypeCode = 0;
    m_FillAreaType = u"Line";
    m_AutoScrollBarCode = 3;
    m_AutoScrollBar = u"Both";
    m_EndLineColor = m_VLineColor = XE_GRID_NOCOLOR;
    m_LineTypeCode = 0;
    m_LineType = u"default";
    m_AutoFitEndLineCode = 1;
    m_AutoFitEndLine = u"show";
    m_BkColor2 = XE_GRID_NOCOLOR;
    m_BkColor2Kind = 0;
    m_BkColor2Expr.Clear();
    m_ExprFlag = 0;
    m_WheelScrollRow = 1;
    m_UsePopupMenu = 1;
    m_ScrollCell = 0;
    m_FixedColSizing = 0;
    m_ToolTipText.Empty();
    m_ToolTipTypeCode = 1;
    m_ToolTipType = u"celltop";
    m_UseDBuff = 1;
    m_UseExSizing = u"None";
    m_ExSizingCol = m_ExSizingRow = 0;
    m_UseAutoSizing = u"None";
    m_AutoSizingCode = 0;
    m_UseExprCache = u"None";
    m_UseColExprCache = m_UseRowExprCache = 0;
    m_SuppressSameLevelCode = 1;
    m_SuppressSameLevel = u"compare";
    m_ShowProgressUsingExcel = 1;
    m_AutoSelect = m_HScrollCell = m_UseGlobalLang = m_RightFixLine = m_UseNewScroll = 0;

    // The scroll state starts over.
    m_TopRow = m_PageRows = m_PageRowsPart = m_MaxTopRow = 0;
    m_TopSubRow = m_MaxTopSubRow = 0;
    m_CurCell = 0;
    m_LeftCol = m_FirstScrollCol = m_MaxLeftCol = 0;
    m_FirstScrollColItem = m_MaxLeftColItem = 0;
    m_LeftSubCol = 0;
    m_VisRows = m_VisSubRows = m_VisCols = m_VisColItems = 0;
    m_FixLeftWidth = m_FixRightWidth = 0;
    m_HScrollOffset = 0;
    m_HasHScroll = m_HasVScroll = 0;
    m_FullWidth = m_FullHeight = m_AreaWidth = m_AreaHeight = 0;
    m_BorderChanged = 0;
    m_ClickedRow = m_ClickedCell = m_ClickedPivotIndex = 0;
    m_SelAnchorRow = -1;
    return 0;
}

// ---- creation

CWnd* Xe_Grid::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement* element,
                                 int parentArg) {
    // Stays 0 while the window, contents and binding are being put together, and returns to 1 only
    // after the first layout is done.
    m_Created = 0;
    if (element && element->IsHaveChild()) {
        m_ContentsDOM.Add(element);
        // The format list is taken from the item the grid's own tree holds, not from the element
        // passed in, so m_FormatElems is tied to m_ContentsDOM and is dropped with it in the
        // destructor.
        const Xe_DOMElement* held = m_ContentsDOM.GetItem(0);
        m_FormatElems = held ? held->GetChildList() : nullptr;
    }

    m_ParentArg = parentArg;
    m_Win.CreateControlWindow((UINT)parentArg);
    LoadContents(m_FormatID);

    // A failed binding is reported but does not stop creation; the window is still built and
    // returned. The same holds for CreateComponent below.
    if (!m_BindDataset.IsEmpty() && AddBind(m_BindDataset, Xe_WString(), Xe_WString()) != 0)
        ReportWithId(XE_GRID_ERR_CREATE);

    m_DatasetCtx.SetParentCtx(m_pContainer);
    if (m_pContainer) {
        m_DatasetCtx.SetScript(m_pContainer->GetScript());
        // When the container has no dataset of this name, m_pDataset and m_IsPivot keep the values
        // they had. A bound object that gives a null dataset sets the pointer to null and the
        // pivot flag to 0.
        if (Xe_ExprDataset* bound = m_pContainer->GetChildDataset(m_BindDataset)) {
            Xe_Dataset* dataset = bound->GetDataset();
            m_DatasetCtx.SetDefaultDataset(dataset);
            m_pDataset = dataset;
            m_IsPivot = dataset ? dataset->IsPivot() : 0;
        }
    }

    if (CreateComponent(&m_Win) != 0) ReportWithId(XE_GRID_ERR_CREATE);

    // Without a text or a tool tip control there is no tool to add. The flags make it a tracking
    // tip: the program shows and places it, at exactly the coordinates given, and mouse messages
    // over the tip pass on to the window below.
    if (!m_ToolTipText.IsEmpty() && m_Win.m_ToolTip.m_hWnd) {
        TOOLINFOW tool =
            GridTool(m_Win.m_hWnd, TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT, m_ToolTipText);
        m_Win.m_ToolTip.SendMessage(TTM_ADDTOOLW, 0, (LPARAM)&tool);
    }

    // The same three steps in the same order follow in OnInitComponent and OnSetRedraw: the
    // scrolling columns, then the grid's layout, then the scroll position. A change to the
    // sequence belongs in all three places.
    AdjustScrollCols();
    ResetGrid(1, 1);
    m_Win.ResetScrollPos(1, 0);
    m_Created = 1;
    // The window is a member of the grid, so the caller receives a pointer it must not delete.
    return &m_Win;
}

LONG Xe_Grid::OnInitComponent() {
    // A border change marked in m_BorderChanged is applied once here, before the layout is worked
    // out, and the mark is then cleared.
    if (m_BorderChanged) {
        m_Win.SetGridBorder(m_BorderCode);
        m_BorderChanged = 0;
    }
    // Both marks are cleared ahead of the layout calls below, so those start from the cleared
    // state.
    m_Win.m_SizeMaxInit = 0;
    m_Win.m_SizeMaxDone = 0;
    AdjustScrollCols();
    ResetGrid(1, 1);
    m_Win.ResetScrollPos(1, 0);
    if (m_Win.IsCreated()) m_Win.InvalidateRect(nullptr, FALSE);
    return 0;
}

LONG Xe_Grid::OnStartEventForComponent(const Xe_VariantList*, Xe_Variant*) {
    m_TopRow = 0;
    m_TopSubRow = 0;
    // The left column starts at the first scrolling column rather than at 0: with m_FirstScrollCol
    // at 2, the call is SetLeftCol(2).
    SetLeftCol(m_FirstScrollCol);
    m_CurCell = 0;
    m_Created = 1;
    // Only the value 1 asks for this repaint; the positions above are reset either way.
    if (m_InvalidateOnStart == 1) m_Win.InvalidateGrid(1, 1, 1, -1, -1, -1, 0, 1);
    return 0;
}

LONG Xe_Grid::OnSetRedraw(int) {
    // Before initialisation ends, while hidden or without a window, nothing is sent; the parameter
    // is ignored and the state is read from GetRedraw instead.
    if (IsInit() || !GetVisible() || !m_Win.IsCreated()) return 0;
    const int redraw = GetRedraw();
    m_Win.SendMessage(WM_SETREDRAW, (WPARAM)redraw, 0);
    // Switching off ends here. Switching on goes through the enabled state, border, place and
    // layout again, bringing the window in line with the component's current values.
    if (redraw != 1) return 0;
    m_Win.EnableWindow(GetEnable());
    m_Win.SetGridBorder(m_BorderCode);
    OnMoveWindow(GetRect(), RECT{0, 0, 0, 0});
    AdjustScrollCols();
    ResetGrid(1, 1);
    m_Win.ResetScrollPos(1, 0);
    // Last, so that the repaint uses the new layout. WM_SETREDRAW by itself does not repaint what
    // changed while drawing was off.
    m_Win.InvalidateGrid(1, 1, 1, -1, -1, -1, 0, 1);
    return 0;
}

// ---- destruction

LONG Xe_Grid::OnDestroyComponent() {
    // Teardown mirrors creation: the tool is removed while the window that identifies it still
    // exists, then the binding, the fonts and the window go, and the base class finishes.
    if (!m_ToolTipText.IsEmpty() && m_Win.m_ToolTip.m_hWnd) {
        TOOLINFOW tool = GridTool(m_Win.m_hWnd, 0, nullptr);
        m_Win.m_ToolTip.SendMessage(TTM_DELTOOLW, 0, (LPARAM)&tool);
    }
    // As in creation, a failure is reported and the remaining steps still run.
    if (!m_BindDataset.IsEmpty() && DeleteBind(m_BindDataset, Xe_WString(), Xe_WString()) != 0)
        ReportWithId(XE_GRID_ERR_DESTROY);
    DestroyCellFont();
    if (m_Win.m_hWnd) m_Win.DestroyWindow();
    return Xe_Component::OnDestroyComponent();
}

// ---- contents

const Xe_XmlDOM* Xe_Grid::GetContents() {
    return &m_ContentsDOM;
}

LONG Xe_Grid::GetContents(Xe_WString& text) {
    // SaveXML gives nonzero on success, while this method returns 0 on success and the error code
    // otherwise.
    if (m_ContentsDOM.SaveXML(text, 1)) return 0;
    ReportWithId(XE_GRID_ERR_SAVE);
    return XE_GRID_ERR_SAVE;
}

// ---- what the form asks of the grid

DWORD Xe_Grid::GetDesignBkColor() {
    return GetRealWindowColor();
}

void Xe_Grid::GetExtraDropArgument(Xe_VariantList& args, POINT point) {
    // The three values stay -1 during initialisation, when no hit test is made. The arguments are
    // still added, in the order row, cell, column, so the event gets the same number of them
    // either way.
    int row = -1, cell = -1, column = -1;
    if (!IsInit()) {
        // The drop point arrives in screen coordinates and the hit test works in the window's own.
        // The point was passed by value, so the caller's copy does not change.
        if (m_Win.IsCreated()) m_Win.ScreenToClient(&point);
        GetClickedCell(point.x, point.y, row, cell, column);
    }
    args.Add(Xe_Variant((LONG)row));
    args.Add(Xe_Variant((LONG)cell));
    args.Add(Xe_Variant((LONG)column));
}

LONG Xe_Grid::OnApplyData(const Xe_VariantList*, Xe_Variant&) {
    return m_Win.UpdateToDataset();
}

// ---- fonts the cells hold

void Xe_Grid::FreeEditFont() {
    // XE_GRID_NOFONT is a marker and not a font handle: it is neither destroyed nor replaced by
    // null, here and in the cells.
    if (m_EditFont && m_EditFont != XE_GRID_NOFONT) {
        if (m_pContainer) m_pContainer->DestroyFont(m_EditFont);
        m_EditFont = nullptr;
    }
}

namespace {

bool HoldsFont(const Xe_GridCell& cell) {
    // These are the same three handles DestroyCellFont gives back. A font added to the cell's
    // display data has to be listed in both places, or cells holding only that font would be
    // skipped.
    for (HFONT font :
         {cell.m_DispInfo.m_hFont, cell.m_DispInfo.m_hExpandFont, cell.m_DispInfo.m_hEditFont})
        if (font && font != XE_GRID_NOFONT) return true;
    return false;
}

} // namespace

void Xe_Grid::DestroyCellFont(Xe_GridCellList& band) {
    for (int i = 0, n = band.Count(); i < n; ++i) {
        // A cell is made the band's own only when it has something to give back.
        const Xe_GridCell* seen = band.GetItem(i);
        // A compound cell goes on even with no font of its own, because its sub-cells may hold
        // some.
        if (!seen || (!HoldsFont(*seen) && seen->m_ValueKind != XE_GRID_VALUE_COMPOUND)) continue;
        Xe_GridCell* cell = band.GetSafeItem(i);
        if (!cell) continue;
        // The loop runs over the addresses of the handles, so that setting null reaches the cell
        // itself. With a real m_hFont, XE_GRID_NOFONT in m_hExpandFont and null in m_hEditFont,
        // one font is destroyed and the other two fields stay as they are.
        for (HFONT* font : {&cell->m_DispInfo.m_hFont, &cell->m_DispInfo.m_hExpandFont,
                            &cell->m_DispInfo.m_hEditFont}) {
            if (!*font || *font == XE_GRID_NOFONT) continue;
            if (m_pContainer) m_pContainer->DestroyFont(*font);
            *font = nullptr;
        }
        // Sub-cells form a list of the same type, so compound cells nested at any depth are
        // reached by recursion.
        if (cell->m_ValueKind == XE_GRID_VALUE_COMPOUND) DestroyCellFont(cell->m_SubCells);
    }
}

void Xe_Grid::DestroyCellFont() {
    // The edit font is held by the grid and not by a cell, so the walks over the three bands would
    // miss it.
    FreeEditFont();
    DestroyCellFont(m_HeadCells);
    DestroyCellFont(m_SummCells);
    DestroyCellFont(m_BodyCells);
}
