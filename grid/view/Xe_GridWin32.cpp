// The grid window: the object, its creation with styles from the grid, its border,
// and its destruction with the fonts, tool tip and images it holds.
#include "grid/view/Xe_GridWin32.h"

#include <algorithm>
#include <cstdint>

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

#include "XePlatformLib/Xe_Container.h"
#include "grid/model/Xe_Grid.h"

namespace {

// Components name their kind in their window's user data; the dataset component and
// the hosts look for this text.
const WCHAR kGridTag[] = u"Grid";

// RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW.
constexpr UINT kRedrawFrame = 0x785;

// The window styles of a border code: 0 none; 1 (FLAT) and 65 (HALFFLAT) a one-pixel
// border; 2 (RAISED) a dialog frame; every other code a client edge.
void BorderStyles(int code, DWORD& style, DWORD& exStyle) {
    // Bits are added to the caller's values and not taken away, so a caller that changes an
    // existing window has to clear the old border bits first, as SetGridBorder does.
    switch (code) {
    case 0:
        break;
    case 1:
    case 65:
        style |= WS_BORDER;
        break;
    case 2:
        exStyle |= WS_EX_DLGMODALFRAME;
        break;
    default:
        exStyle |= WS_EX_CLIENTEDGE;
        break;
    }
}

} // namespace

// SetParentComp has to run before CreateControlWindow, which makes no window without a grid. The
// grid is not owned, but its container takes back the fonts and bitmaps, so OnDestroy counts on
// the grid still being there. After creation the sizes come from the live window, while the
// border's frame width comes from the code stored in the grid.
IMPLEMENT_DYNAMIC(Xe_GridWin32, CWnd)

BEGIN_MESSAGE_MAP(Xe_GridWin32, CWnd)
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_NCPAINT()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_MOUSEWHEEL()
ON_MESSAGE(WM_SETFONT, OnSetFont)
END_MESSAGE_MAP()

Xe_GridWin32::Xe_GridWin32()
    : m_pGrid(nullptr), m_TextHeight(12), m_CharWidth(9), m_SizingIndex(-1), m_SizingColPart(-1),
      m_SizingRowPart(-1), m_SizingLinePos(0), m_SizingGrabOffset(0), m_MousePos{0, 0},
      m_MovingCell(-1), m_MoveStartY(0), m_MoveStartX(0), m_AreaDragging(0), m_AreaStartRow(-1),
      m_AreaStartCell(-1), m_AreaEndRow(-1), m_AreaEndCell(-1), m_AreaStartCol(0), m_AreaEndCol(0),
      m_AreaStartBand(-1), m_AreaEndBand(-1), m_AreaExtend(0), m_FocusSet(0), m_MouseInside(0),
      m_VScrollAtEnd(0), m_PressMode(1), m_ExpandState(33), m_PressRow(-1), m_PressCol(-1),
      m_PressCell(-1), m_PressCellRow(-1), m_PressCellCol(-1), m_TipX(-9999), m_TipY(-9999),
      m_HoverCount(0), m_HoverX(-9999), m_HoverY(-9999), m_HoverTime(100), m_HScrollShown(0),
      m_VScrollShown(0), m_CellDrawn(0), m_BandRect{}, m_SizeMaxInit(0), m_SizeMaxDone(0),
      m_UseDBuff(1), m_DragX(-99999), m_DragY(-99999), m_DownX(-1), m_DownY(-1),
      m_HeadFont(nullptr), m_ToolTipFont(nullptr), m_SummColOffset(0), m_SummColCount(0),
      m_SavedPageRows(-1), m_SavedPageRowsPart(-1), m_SavedPageSubRows(-1),
      m_SavedPageSubRowsPart(-1) {}

Xe_GridWin32::~Xe_GridWin32() {
    // The list holds untyped pointers, so each entry is cast back to its real type before the
    // delete; otherwise the destructor of Xe_IntList would not run.
    for (int i = 0, n = m_BlinkList.Count(); i < n; ++i)
        delete static_cast<Xe_IntList*>(m_BlinkList.Items(i));
    m_BlinkList.Clear();
}

void Xe_GridWin32::SetParentComp(Xe_Grid* grid) {
    m_pGrid = grid;
    m_Edit.SetParent(grid, this);
}

void Xe_GridWin32::CreateControlWindow(UINT controlId) {
    Xe_Grid* grid = m_pGrid;
    if (!grid) return;
    const int design = grid->IsDesignTime();
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    // At design time the window paints over the area of its children as well, since this style is
    // what clips them out.
    if (!design) style |= WS_CLIPCHILDREN;
    DWORD exStyle = 0;
    BorderStyles(grid->m_BorderCode, style, exStyle);
    if (grid->GetTabStop() == 1) style |= WS_TABSTOP;
    if (!grid->GetEnable()) style |= WS_DISABLED;
    // Keeps a mirrored layout of this window from passing on to the child windows made in it.
    exStyle |= WS_EX_NOINHERITLAYOUT;
    const RECT rect = grid->GetRect();
    // The rectangle is turned into a place and a size: left 10 and right 110 give a width of 100.
    // For a child window the menu argument carries the control id.
    CreateEx(exStyle, nullptr, nullptr, style, rect.left, rect.top, rect.right - rect.left,
             rect.bottom - rect.top, grid->GetParentWnd(), (HMENU)(UINT_PTR)controlId);
    // The text is a constant of static storage, so the pointer stays valid as long as the window
    // does and is not freed.
    if (m_hWnd) SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, (LONG_PTR)kGridTag);
    // The tool tip needs the grid window as its parent, so it follows the creation. OnDestroy
    // tests the design mode in the same way before it destroys the control.
    if (!m_ToolTip.m_hWnd && !design && m_hWnd) m_ToolTip.Create(this, 0);
    m_TipX = m_TipY = -9999;
    m_HoverCount = 0;
    m_HScrollShown = m_VScrollShown = 0;
    m_Picture.SetHostWindow(m_hWnd, 1);
}

int Xe_GridWin32::IsCreated() const {
    return m_hWnd && ::IsWindow(m_hWnd) ? 1 : 0;
}

void Xe_GridWin32::SetGridBorder(int borderCode) {
    if (!IsCreated()) return;
    // The three border bits are cleared first because BorderStyles just adds. Going from code 2 to
    // code 1 takes the dialog frame off and sets WS_BORDER. The grid's m_BorderCode is not written
    // here, yet CalcFullArea reads it, so the caller keeps the two in step.
    DWORD style = (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE) & ~(DWORD)WS_BORDER;
    DWORD exStyle = (DWORD)::GetWindowLongW(m_hWnd, GWL_EXSTYLE) &
                    ~(DWORD)(WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME);
    BorderStyles(borderCode, style, exStyle);
    ::SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)style);
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, (LONG)exStyle);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, kRedrawFrame);
}

LONG Xe_GridWin32::UpdateToDataset() {
    return m_Edit.UpdateToDataset();
}

void Xe_GridWin32::DestroyHeadFont() {
    // The handle is set to null at the end, so a second call does nothing. Without a grid or a
    // container the handle is just forgotten.
    if (!m_HeadFont) return;
    if (Xe_Container* container = m_pGrid ? m_pGrid->GetContainer() : nullptr)
        container->DestroyFont(m_HeadFont);
    m_HeadFont = nullptr;
}

void Xe_GridWin32::DestroyToolTipFont() {
    if (!m_ToolTipFont) return;
    if (Xe_Container* container = m_pGrid ? m_pGrid->GetContainer() : nullptr)
        container->DestroyFont(m_ToolTipFont);
    m_ToolTipFont = nullptr;
}

void Xe_GridWin32::ClearAllBitmap() {
    Xe_Container* container = m_pGrid ? m_pGrid->GetContainer() : nullptr;
    for (int i = 0, n = m_BitmapList.Count(); i < n; ++i) {
        const Xe_GridBitmap* entry = m_BitmapList.GetItem(i);
        // Entries without a bitmap are passed over here, but the list is emptied of them too.
        if (entry && entry->m_hBitmap && container) container->DestroyBitmap(entry->m_hBitmap);
    }
    m_BitmapList.Clear();
}

BOOL Xe_GridWin32::OnEraseBkgnd(HDC) {
    // The paint pass covers the whole client area.
    return TRUE;
}

void Xe_GridWin32::OnDestroy() {
    ::SetWindowRgn(m_hWnd, nullptr, FALSE);
    DestroyHeadFont();
    DestroyToolTipFont();
    CWnd::OnDestroy();
    // Without a grid this counts as run time, so an existing tool tip window is still destroyed.
    const int design = m_pGrid ? m_pGrid->IsDesignTime() : 0;
    if (!design && m_ToolTip.m_hWnd) m_ToolTip.DestroyWindow();
    ClearAllBitmap();
}

void Xe_GridWin32::ChangeXYPos(POINT& out, int part, int row, int subRow, int pivotColumn,
                               int column) const {
    const Xe_Grid* grid = m_pGrid;
    if (!grid) {
        // Without a grid there are no counts to multiply with, so the position stays within one
        // row and one pivot column.
        out = POINT{column, subRow};
        return;
    }
    const int items = grid->GetColItems();
    const int subRows = grid->GetBodyRowSpans();
    if (row < 0) row = 0;
    if (pivotColumn < 0) pivotColumn = 0;
    // Parts 1, 4 and 7 are the middle parts in the coding of GetGridBand. There the column is held
    // inside the pivot range, whose end is exclusive: with first 2 and last 6, column 7 becomes 5.
    // An empty range leaves it alone.
    if (grid->m_IsPivot && (part == 1 || part == 4 || part == 7)) {
        const int first = grid->m_PivotInfo[1][0], last = grid->m_PivotInfo[1][1];
        if (last > first) column = std::clamp(column, first, last - 1);
    }
    // With 5 items, pivot column 2 and column 3 give x = 13; with 2 sub-rows, row 4 and sub-row 1
    // give y = 9. The product is formed in 64 bits and clamped, so large grids cannot wrap round
    // in a LONG.
    out.x = (LONG)std::clamp<int64_t>((int64_t)items * pivotColumn + column, INT32_MIN, INT32_MAX);
    out.y = (LONG)std::clamp<int64_t>((int64_t)subRows * row + subRow, INT32_MIN, INT32_MAX);
}

void Xe_GridWin32::CalcArea(int& width, int& height) const {
    width = height = 0;
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    width = r.right - r.left;
    height = r.bottom - r.top;
}

int Xe_GridWin32::FrameWidth(int borderCode) {
    switch (borderCode) {
    case 1:
    case 65:
        return 2;
    case 2:
        return 6;
    case 3:
    case 4:
    case 5:
    case 6:
        return 4;
    default:
        return 0;
    }
}

void Xe_GridWin32::CalcFullArea(int& width, int& height) const {
    width = height = 0;
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    // The window rectangle still includes the scroll bars, which CalcArea leaves out. A window 200
    // wide with border code 3 gives 196.
    const int frame = m_pGrid ? FrameWidth(m_pGrid->m_BorderCode) : 0;
    width = r.right - r.left - frame;
    height = r.bottom - r.top - frame;
}

int Xe_GridWin32::GetScrollWidth() {
    return ::GetSystemMetrics(SM_CXVSCROLL);
}

int Xe_GridWin32::GetScrollHeight() {
    return ::GetSystemMetrics(SM_CYHSCROLL);
}

int Xe_GridWin32::GetGridBand(int kind, int cell) const {
    const Xe_Grid* grid = m_pGrid;
    if (!grid || kind < 0 || kind > 2) return -1;
    const Xe_GridCellList& list =
        kind == 0 ? grid->m_BodyCells : kind == 1 ? grid->m_HeadCells : grid->m_SummCells;
    const Xe_GridCell* found = list.GetItem(cell);
    if (!found) return -1;
    // Bands are numbered from top to bottom (head 0, body 1, summary 2), unlike the kinds. A body
    // cell in the right fixed columns of a pivot grid gives 3 * 1 + 2 = 5; on a grid that is not
    // pivot it gives 4.
    const int band = kind == 0 ? 1 : kind == 1 ? 0 : 2;
    int part = 1;
    if (grid->m_IsPivot) {
        const Xe_GridUnitList& units = grid->m_ColUnits;
        if (found->m_Col < units.m_FixLeftCount)
            part = 0;
        else if (found->m_Col >= units.Count() - units.m_FixRightCount)
            part = 2;
    }
    return 3 * band + part;
}

void Xe_GridWin32::OnSize(UINT type, int width, int height) {
    CWnd::OnSize(type, width, height);
    Xe_Grid* grid = m_pGrid;
    if (!grid || grid->IsInit()) return;
    // The grid adjusts its columns and rows first, since the scroll bars are set from its scroll
    // state; the repaint comes last and names no single row, cell or column.
    grid->AdjustScrollCols();
    // A resize keeps the rows the user marked.
    grid->ResetGrid(1, 1, 1);
    ResetScrollPos(1, 1);
    InvalidateGrid(1, 1, 1, -1, -1, -1, 0, 1);
}
