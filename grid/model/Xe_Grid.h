// Xe_Grid: the grid component. A table view bound to one dataset of its form, laid
// out by a format of three bands of cells over column and row units, drawn in its
// own window (a member object), edited in place, exported to spreadsheets. The form
// runtime drives it through the component base's virtual operations and the dataset
// notifications; scripts reach it through its member tables.
//
// Members are public: the model, the window, the editors and the export read and
// write them directly. Grids share only the module-wide objects (pools, theme).
#pragma once

#include "XePlatformLib/Xe_Component.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_Expr.h"
#include "grid/model/Xe_GridExprCache.h"
#include "grid/model/Xe_GridModel.h"
#include "grid/model/Xe_GridSizeList.h"
#include "grid/view/Xe_GridWin32.h"
#include "XeBaseLib/Xe_WString.h"
#include "XeClassLib/Xe_XmlDOM.h"

class Xe_Container;
class Xe_Dataset;
class Xe_DatasetComp;
class Xe_MaskEditLogic;

// The counts of the grid's member tables.
enum {
    XE_GRID_PROPERTIES = 104,
    XE_GRID_METHODS = 78,
    XE_GRID_EVENTS = 33,
};

class Xe_Grid : public Xe_Component {
public:
    Xe_Grid();
    ~Xe_Grid() override;
    Xe_Grid(const Xe_Grid&) = delete;
    Xe_Grid& operator=(const Xe_Grid&) = delete;

    Xe_Container* GetContainer() const { return m_pContainer; }
    int GetCellHeight() const { return m_RowHeight; }
    void SetCellHeight(int height) { m_RowHeight = height; }

    // ---- the component base's operations the grid overrides, in their order
    const WCHAR* GetDefaultProp() const override;
    LONG OnInitComponent() override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int parentArg) override;
    LONG OnDestroyComponent() override;
    LONG OnSetRedraw(int redraw) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG SetContents(const Xe_WString& text) override;
    LONG SetContents(const Xe_DOMElement* element) override;
    const Xe_XmlDOM* GetContents() override;
    LONG GetContents(Xe_WString& text) override;
    LONG OnStartEventForComponent(const Xe_VariantList* args, Xe_Variant* value) override;
    DWORD GetDesignBkColor() override;
    void GetExtraDropArgument(Xe_VariantList& args, POINT point) override;
    int GetObjPropMapCount() override;
    _EXPR_OBJPROP_INFO* GetObjPropertyMap() override;
    const _EXPR_OBJPROP_INFO* FindObjPropInfo(const Xe_WString& name) override;
    int GetObjMethodMapCount() override;
    _EXPR_OBJMETHOD_INFO* GetObjMethodMap() override;
    const _EXPR_OBJMETHOD_INFO* FindObjMethodInfo(const Xe_WString& name) override;
    int GetObjEventMapCount() override;
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override;
    const _EXPR_OBJEVENT_INFO* FindObjEventInfo(const Xe_WString& name) override;
    LONG OnApplyData(const Xe_VariantList* args, Xe_Variant& value) override;

    // ---- the format reader
    // Chooses the format of the id among the contents and loads it: 0, or -1 when a
    // named format does not exist (the grid is left as it was).
    LONG LoadContents(const Xe_WString& formatId);
    // Rebuilds the units and the three bands from the children of a format; null
    // only clears them. 0.
    LONG LoadFormat(const Xe_DOMElemList* elements);
    LONG LoadCols(const Xe_DOMElemList& cols);
    // One row unit per body sub-row, each of the row height; the argument is not read.
    LONG LoadRows(const Xe_DOMElemList& rows);
    LONG LoadCells(Xe_GridCellList& band, const Xe_DOMElemList& cells, int head);
    // Applies one attribute to one cell: 1 when the cell changed so that it needs
    // redrawing, else 0. The size flag is 1 when a script changes the attribute.
    int SetCellProp(Xe_GridCell* cell, const Xe_WString& name, const Xe_Variant* value,
                    int sizeFlag);
    // Completes a cell from the domain rule its domain id names: 1 when the rule's
    // format and type were applied.
    int ApplyDomainInfo(Xe_GridCell* cell, int textOnly);
    // Marks every body cell whose column exists in the bound dataset. 0.
    LONG UpdateEditBindInfo();
    // The cell's style template by name; nothing when the name is the cell's already.
    void SetCellStyle(Xe_GridCell* cell, const Xe_WString& name);
    // The default format made from the bound dataset's columns.
    LONG CreateFormat();
    // Script members of the reader: the properties Contents and Format (set), the
    // methods SetFormat and CreateFormat.
    LONG set_Contents(const Xe_VariantList* args, const Xe_Variant& value);
    LONG set_Format(const Xe_VariantList* args, const Xe_Variant& value);
    LONG method_SetFormat(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_CreateFormat(const Xe_VariantList* args, Xe_Variant& result);

    // ---- the bound dataset, looked up through the container each time
    Xe_DatasetComp* GetBindDatasetComp() const;
    Xe_Dataset* GetBindDataset() const;
    // The component's current row, -1 without one.
    int GetCurrentRow() const;
    // The component's rows, 0 without one.
    int GetRowCount() const;
    // A pivot grid's pivot columns, else 0.
    int GetColCount() const;

    // ---- counts of the bands
    int GetCellCount() const; // body cells
    // The band's sub-rows and column span: 0 for a head or summary without cells, at
    // least 1 for the body.
    int GetHeadRowSpans() const;
    int GetSummRowSpans() const;
    int GetBodyRowSpans() const;
    int GetHeadColSpans() const;
    int GetSummColSpans() const;
    int GetBodyColSpans() const;

    // ---- widths, fitting and the horizontal position
    // Column items per pivot column (the body's pivot-repeated cells).
    int GetColItems() const;
    // The scrolling units' width; one unit's width, from the column sizes for a
    // scrolling unit of a pivot grid sized per column (-1 outside the units).
    int GetCellWidth() const;
    int GetCellWidth(int unit, int flatIndex) const;
    // AutoFit is on and the window is at least MinWidth wide.
    int IsAutoFitProc() const;
    // Unit places, totals and the fixed and scrolling widths.
    void RecalcColSize();
    // RecalcColSize, and each band's suppression-span flag. 0.
    LONG AdjustScrollCols();
    // Every unit back to its loaded width.
    void ResetColWidth();
    // The width hidden inside the first shown pivot column.
    int GetPivotHideWidth() const;
    // The scrolling widths fitted to the window: proportionally to their base sizes,
    // or in a pivot grid to the loaded widths over all pivot columns.
    void FitToArea();
    // Every width from the loaded ones, fixed units included, to fill the window.
    void FitToAreaByOrg();
    // The horizontal scroll position: a column unit, in a pivot grid a pivot column or
    // with ScrollCell a column item.
    void SetLeftCol(int column);
    // The left column after a page left or right.
    int GetLeftPageCol() const;
    int GetRightPageCol() const;
    // A width or height changed by the user or a script: 0, -1 when refused.
    int ChangeColWidth(int pivotColumn, int unit, int change);
    int ChangeRowWidth(int row, int subRow, int change);
    // The band of a band part (0 to 8), and its cells.
    Xe_GridCellList* GetCellList(int part);
    const Xe_GridCellList* GetCellList(int part) const;
    Xe_GridCell* GetCellArea(int part, int index);
    // The index of the band's cell starting at the column and sub-row; -1.
    int GetCellListIdx(int part, int column, int subRow) const;
    // The head cell over a body cell's first column nearest the body (the largest
    // row); null when none.
    const Xe_GridCell* GetHeadOfBody(const Xe_GridCell* bodyCell) const;

    // ---- rectangles and hit tests, in client pixels of the grid window
    // The rectangle of a row (-1 the head, -2 the summary), of a pivot column within
    // a row, of a cell (body for rows from 0, -1 head, below -1 summary); the empty
    // rectangle for what is not shown.
    RECT GetRowRect(int row, int noClip) const;
    RECT GetColRect(int row, int pivotColumn, int noClip) const;
    RECT GetCellRect(int row, int cellIndex, int pivotColumn, int noClip) const;
    // The long form: a cell at offsets in sub-rows and units, over units; the
    // suppressed text's alignment when neighbours merge (-1 none).
    RECT GetCellRect(const Xe_GridCell* cell, const Xe_GridUnitList& units, int& suppressAlign,
                     const Xe_WString* text, int row, int pivotColumn, int subRowOffset,
                     int columnOffset, int noClip, int noMerge) const;
    RECT GetAreaRect() const;
    // The band at a point: 1 head, 2 summary, 0 body, -1 nothing; row, cell and pivot
    // column where it found them. A point outside the window while dragging finds the
    // nearest row.
    int GetClickedCell(int x, int y, int& row, int& cell, int& pivotColumn) const;
    int GetDragCell(int x, int y, int& row, int& cell, int& pivotColumn) const;
    // The column unit or sub-row whose boundary is near the point (side 1: a hidden
    // one opened from its right); -1 none.
    int GetBoundCol(int x, int& part, int& column, int& side) const;
    int GetBoundRow(int y, int& row, int& subRow, int& side) const;
    // Where that boundary lies.
    int GetColBoundPos(int pivotColumn, int unit) const;
    int GetRowBoundPos(int row, int subRow) const;
    int IsVisibleRow(int row) const;
    int IsVisibleCol(int column) const;
    int IsVisibleCell(int row, int cellIndex, int pivotColumn) const;
    int IsNeedScrollCell(int row, int cellIndex, int pivotColumn) const;
    // The cell lies in the area selection (rows -2 head, -3 summary).
    int IsInAreaCell(int cellIndex, int row, int pivotColumn) const;
    // The band's cell at an edge of the part's area record; -1 none.
    int GetCellStartCellArea(int subRow, int part) const;
    int GetCellEndCellArea(int subRow, int withoutSpan, int part) const;
    int GetCellStartSubRowArea(int column, int part) const;
    int GetCellEndSubRowArea(int column, int withoutSpan, int part) const;

    // ---- operations of the grid's other parts that the reader and the life call
    // The expression cache's registrations for the cache mode in use.
    LONG UpdateExprInfo();
    // The measured sizes recomputed: bit 1 rows, bit 2 columns.
    void UpdateSizeInfo(int which);
    // Closes the cell editor before a change: 1 when it was open.
    int StartCellChange();
    // Opens the editor again where the mode and the current cell allow it.
    void EndCellChange(int mode);
    // Two body cells are drawn as one (suppressed alike side by side).
    int IsMergeDisplayCells(const Xe_GridCell* first, const Xe_GridCell* second,
                            const Xe_WString* text, int row, int pivotColumn) const;
    // The page layout recomputed.
    void ResetGrid(int recomputeSizes, int keepWidths);
    // The editor's font made for an expression, and every font the cells hold, given
    // back to the container.
    void FreeEditFont();
    void DestroyCellFont();

    // ---- format model
    Xe_DOMElemList* m_FormatElems; // not owned: the children of the contents element
    Xe_GridUnitList m_ColUnits;
    Xe_GridUnitList m_RowUnits;
    Xe_GridSizeList m_RowSizes;
    Xe_GridSizeList m_ColSizes;
    Xe_GridUnitList m_OrgColUnits;
    Xe_GridCellList m_HeadCells;
    Xe_GridCellList m_BodyCells;
    Xe_GridCellList m_SummCells;
    Xe_DatasetCtx m_DatasetCtx;
    Xe_GridCellExprCacheList m_RowExprCache;
    Xe_GridCellExprCacheList m_ColExprCache;
    Xe_GridWin32 m_Win;

    // ---- binding and appearance
    int m_ParentArg;
    Xe_WString m_BindDataset;
    Xe_WString m_FormatID;
    int m_IsPivot;
    Xe_Dataset* m_pDataset; // not owned
    int m_BorderCode;
    Xe_WString m_Border;
    int m_HeadBorderCode;
    Xe_WString m_HeadBorder;
    Xe_WString m_NoDataText;
    Xe_WString m_NoDataImage;
    int m_HeadHeight;
    int m_RowHeight;
    DWORD m_LineColor;
    DWORD m_BkSelColor;
    DWORD m_SelColor;
    int m_UseSelColor;
    int m_FillArea;
    int m_BoldHead;
    int m_TopSummary;
    int m_ColSelect;
    int m_CellSelectOn;
    int m_MultiSelect;
    int m_AreaSelect;
    int m_AreaSelectOn;
    int m_ColSizing;
    int m_CellMoving;
    int m_EditOn;
    int m_Editable;
    int m_AutoEnter;
    int m_AutoEnterTypeCode;
    Xe_WString m_AutoEnterType;
    int m_SuppressHorzCell;
    int m_CellEditAutoSize;
    int m_AutoFit;
    int m_MinWidth;
    int m_InputPanel;
    int m_FillAreaTypeCode;
    Xe_WString m_FillAreaType;
    int m_AutoScrollBarCode;
    Xe_WString m_AutoScrollBar;
    DWORD m_EndLineColor;
    DWORD m_VLineColor;
    int m_LineTypeCode;
    Xe_WString m_LineType;
    int m_AutoFitEndLineCode;
    Xe_WString m_AutoFitEndLine;
    DWORD m_BkColor2;
    int m_BkColor2Kind;
    Xe_Expr m_BkColor2Expr;
    int m_ExprFlag;

    // ---- scrolling, visible range and positions
    int m_TopRow;
    int m_PageRows;
    int m_PageRowsPart;
    int m_MaxTopRow;
    int m_TopSubRow;
    int m_PageSubRows;
    int m_PageSubRowsPart;
    int m_MaxTopSubRow;
    int m_CurCell;
    int m_LeftCol;
    int m_PageCols;
    int m_PageColsPart;
    int m_FirstScrollCol;
    int m_MaxLeftCol;
    int m_LeftColItem;
    int m_PageColItems;
    int m_PageColItemsPart;
    int m_FirstScrollColItem;
    int m_MaxLeftColItem;
    int m_LeftSubCol;
    int m_SelAnchorRow;
    int m_ClickedRow;
    int m_ClickedCell;
    int m_ClickedPivotIndex;
    int m_ClickedArea;
    // Per band part (3 x band + part); record 9 the area in force.
    Xe_GridCellPos m_AreaPos[10];
    int m_WheelScrollRow;
    int m_UsePopupMenu;
    int m_VisRows;
    int m_VisSubRows;
    int m_VisCols;
    int m_VisColItems;
    int m_FixLeftWidth;
    int m_FixRightWidth;
    int m_ScrollWidth;
    // First and last cell of the pivot-repeated part of the head, body and summary.
    int m_PivotInfo[3][2];
    int m_HScrollOffset;
    int m_ScrollCell;
    int m_HasHScroll;
    int m_HasVScroll;
    int m_FullWidth;
    int m_FullHeight;
    int m_AreaWidth;
    int m_AreaHeight;
    int m_BorderChanged;

    // ---- contents, moves, options
    Xe_XmlDOM m_ContentsDOM;
    int m_DownPos[4];
    int m_InUpdateColumn;
    int m_InMove;
    int m_RowChanged;
    int m_CanMove;
    int m_ScrolledToEnd;
    int m_LastColCut;
    int m_SubRowFit;
    int m_ColFit;
    int m_FixedColSizing;
    Xe_WString m_ToolTipText;
    int m_HoverState;
    int m_ToolTipTypeCode;
    Xe_WString m_ToolTipType;
    int m_Created;
    int m_InvalidateOnStart;
    int m_UseClickedPos;
    int m_UseDBuff;
    Xe_WString m_UseExSizing;
    int m_ExSizingCol;
    int m_ExSizingRow;
    Xe_WString m_UseAutoSizing;
    int m_AutoSizingCode;
    Xe_WString m_UseExprCache;
    int m_UseColExprCache;
    int m_UseRowExprCache;
    int m_FixOverflow;
    int m_SuppressSameLevelCode;
    Xe_WString m_SuppressSameLevel;
    int m_ShowProgressUsingExcel;
    HFONT m_EditFont; // owned
    int m_AutoSelect;
    int m_HScrollCell;
    int m_UseGlobalLang;
    int m_RightFixLine;
    int m_UseNewScroll;
    Xe_MaskEditLogic* m_pMaskLogic; // owned, made on first use

private:
    // Geometry shared by the rectangles and hit tests.
    int BodyTop() const;
    int SummaryTop() const;
    int RowSizesInUse() const;
    int ColSizesInUse() const;
    // Reports a code with the grid's id in system-log mode.
    void ReportWithId(int code);
    void DestroyCellFont(Xe_GridCellList& band);
};

// The grid's member tables and how often each was sorted since the module loaded.
_EXPR_OBJPROP_INFO* XeGridPropertyTable();
_EXPR_OBJMETHOD_INFO* XeGridMethodTable();
_EXPR_OBJEVENT_INFO* XeGridEventTable();
int XeGridTableSorts(int which); // 0 properties, 1 methods, 2 events
