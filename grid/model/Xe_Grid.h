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
#include "XePlatformLib/Xe_FontInfo.h"

class Xe_Container;
class Xe_Currency;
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
    // Makes the row current (and the pivot row in a pivot grid); 0 when it already
    // is or without a component, else the component's answer.
    int SetCurrentRow(int row);
    // The dataset row of a pivot position: -1 without rows or columns, -2 on a
    // subtotal row.
    int GetRealRowPos(int row, int pivotColumn) const;
    // Where the band's pivot-repeated part starts and ends over the units; 1.
    int GetPivotIndexInfo(const Xe_GridUnitList& units, const Xe_GridCellList& band, int& first,
                          int& last) const;
    // The body cell index of the current cell.
    int GetCurrentCell() const { return m_CurCell; }

    // ---- selection: the marks live in the dataset
    int GetSelectStat(int row) const;
    // The last marked row at or after the start, -1 when none; 0 without a dataset.
    int GetLastSelectRow(int start) const;
    void ClearSelect();
    void SelectRow(int row, int mark);
    // Marks the rows between from and to (either order), unmarks the others.
    void SelectRows(int from, int to);
    // The area selection of the current cell's band part, made the active one.
    void ResetAreaToCurrentCell(int row);

    // ---- writing back
    // Toggles a check box cell's bound value: the dataset write's answer, or 0.
    int TogleDataColumn(int row, int cell, int pivotColumn);
    // Writes an edited value; the value as stored comes back. The write's answer, or 0.
    int UpdateDataColumn(int row, int cell, int pivotColumn, Xe_Variant& value);

    // ---- binding and the dataset notifications (only the bound dataset's count)
    LONG get_BindDataset(const Xe_VariantList* args, Xe_Variant& value);
    LONG set_BindDataset(const Xe_VariantList* args, const Xe_Variant& value);
    LONG OnLoadCompleted(const Xe_WString& datasetId, int code, const Xe_WString& message,
                         int reason) override;
    LONG OnFail(const Xe_WString& datasetId, int code, const Xe_WString& message) override;
    LONG CanColumnChange(const Xe_WString& datasetId, const Xe_WString& columnId,
                         const Xe_Variant& oldValue, const Xe_Variant& newValue, int row) override;
    LONG OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                         const Xe_Variant& oldValue, const Xe_Variant& newValue, int row) override;
    LONG CanRowPosChange(const Xe_WString& datasetId, int oldRow, int newRow) override;
    LONG OnRowPosChanged(const Xe_WString& datasetId, int oldRow, int newRow) override;
    LONG OnRowInserted(const Xe_WString& datasetId, int row, int count) override;
    LONG OnRowDeleting(const Xe_WString& datasetId, int row, int count) override;
    LONG OnRowDeleted(const Xe_WString& datasetId, int row, int count) override;
    // A pivot grid's pivot columns, else 0.
    int GetColCount() const;
    // The subtotal level of a row (0 a detail row, and without a dataset); of a
    // pivot column in a pivot grid, else 0.
    int GetRowLevel(int row) const;
    int GetColLevel(int pivotColumn) const;
    // A pivot grid's current pivot row and pivot column, else -1.
    int GetCurrentPivotRow() const;
    int GetCurrentPivotCol() const;
    int GetCurrentCol() const { return GetCurrentPivotCol(); }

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

    // ---- cell attribute values and the expression cache. Rows are dataset rows (pivot
    // rows in a pivot grid), -1 the head and -2 the summary; col is the pivot column,
    // ignored outside pivot grids.
    // The cache registrations of every body cell for the cache mode in use. 0.
    LONG UpdateExprInfo();
    // Registers the cell's attribute expressions in the list, the indices in the cell.
    LONG UpdateExprInfoCell(Xe_GridCell* cell, Xe_GridCellExprCacheList& list);
    LONG ResetExprInfoCell(Xe_GridCell* cell);
    // Every value of the list invalid; 1 when the dataset is not null.
    int RecalcExprCache(Xe_Dataset* dataset, Xe_GridCellExprCacheList& list, int row, int col);
    // A cell expression run on the row: 0 without a bound dataset with columns (the
    // value untouched), else 1 whatever it gave.
    int GetCellExprValue(Xe_Expr& expr, int row, int col, Xe_Variant& value);
    // The colour of a colour expression of slot 0 to 2 at the cell's index; -1 none.
    DWORD GetExprColor(Xe_Dataset* dataset, int row, int col, Xe_Expr& expr, int slot, int index);
    int GetAlignValue(Xe_GridCell* cell, int row, int col);
    int GetVAlignValue(Xe_GridCell* cell, int row, int col);
    int GetSuppAlignValue(Xe_GridCell* cell, int row, int col);
    int GetDisplayValue(Xe_GridCell* cell, int row, int col);
    Xe_WString GetBkImageValue(Xe_GridCell* cell, int row, int col);
    int GetExpandShowValue(Xe_GridCell* cell, int row, int col);
    Xe_WString GetExpandCharValue(Xe_GridCell* cell, int row, int col);
    Xe_WString GetExpandImageValue(Xe_GridCell* cell, int row, int col);
    DWORD GetExpandColor(Xe_GridCell* cell, int row, int col);
    int GetCellTypeValue(Xe_GridCell* cell, int row, int col);
    int GetCellLayoutRtl(Xe_GridCell* cell, int row, int col);
    int GetEditScrollValue(Xe_GridCell* cell, int row, int col);
    Xe_WString GetComboFilterValue(Xe_GridCell* cell, int row, int col);
    Xe_WString GetRegExprFilterValue(Xe_GridCell* cell, int row, int col);
    // Font handles: a fixed font's handle is the cell's (owned 0); an expression's is
    // made for the call (owned 1) and the caller gives it back with FreeCellFont. Null
    // for a default or failed font.
    HFONT GetCellFont(Xe_GridCell* cell, int row, int col, int& owned);
    HFONT GetExpandFont(Xe_GridCell* cell, int row, int col, int& owned);
    // The editor's font: an expression's is kept in m_EditFont until the next one.
    HFONT GetEditFont(Xe_GridCell* cell, int row, int col);
    void FreeCellFont(HFONT font);
    void FreeExpandFont(HFONT font) { FreeCellFont(font); }
    // The cell's font description, for export.
    Xe_FontInfo GetCellFontInfo(Xe_GridCell* cell, int row, int col);
    // The cursor code of the cell under a window point; 0 none.
    int GetCellCursor(int x, int y);
    // The value an image cell shows: 0 for an expression cell without dataset, else 1.
    int GetCellBlob(Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col, int& emptyFlag,
                    Xe_Variant& value);
    // The grid's second background, its expression evaluated in the form.
    DWORD GetBKColor2();
    // The cache mode by its word: "row" or "col", anything else none.
    void SetUseExprCache(const Xe_WString& text);
    LONG get_UseExprCache(const Xe_VariantList* args, Xe_Variant& value);
    LONG set_UseExprCache(const Xe_VariantList* args, const Xe_Variant& value);

    // ---- cell texts and values. The empty result: the empty flag 1, the text
    // emptied, the answer 0.
    // The text of a cell on a row, formatted by display code and mask: the type code
    // of the value shown (7 date, 6 currency, 8 text, else its type), 0 for empty.
    // Source: 0 by what the cell holds, 1 text, 2 expression, 3 column.
    int GetCellStr(int source, int display, Xe_Dataset* dataset, int row, Xe_GridCell* cell,
                   int col, int localeFormat, int& emptyFlag, Xe_WString& text, int guardOff);
    // A value's text through the cell's mask.
    Xe_WString GetCellStrMask(Xe_GridCell* cell, Xe_Dataset* dataset, int row, int col,
                              Xe_Variant value);
    // The cell's mask as a spreadsheet number format.
    Xe_WString GetMaskToExcelFormat(Xe_GridCell* cell, Xe_Dataset* dataset, int row, int col,
                                    int display, int escape);
    // The combo text of the cell's code: 0, -1 when the code is not found.
    int GetCellLookupStr(Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col,
                         Xe_WString& text);
    // Typed readers by source: the type code read (8 for texts), 0 when nothing was.
    int GetCellNumber(int source, Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col,
                      int& emptyFlag, double& number);
    int GetCellNumberExp(int source, Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col,
                         int& emptyFlag, double& number);
    int GetCellCurrency(int source, Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col,
                        int& emptyFlag, Xe_Currency& currency);
    int GetCellChecked(Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col);
    // The value a cell displays, suppression applied: 0, -1 for a null dataset or cell.
    int GetDisplayCellText(Xe_Dataset* dataset, Xe_GridCell* cell, int row, int col,
                           int suppression, Xe_Variant& value, int allowed);
    // Suppression of repeated texts. Band code: -1 body, 17 head, 18 summary.
    int IsEquelCellValue(const Xe_GridCell* cell, int rowA, int rowB, int colA, int colB,
                         int band);
    int GetSuppressText(int row, const Xe_GridCell* cell, int col, int band, int topRow);
    int GetSuppressLine(int row, const Xe_GridCell* cell, int col, int band, int unused);
    int GetSuppressIndex(int row, const Xe_GridCell* cell, int col, int band);
    int IsSuppressCell(const Xe_GridCell* cell, int row, int col);
    // Two body cells drawn as one: equal head captions and equal texts.
    int IsMergeDisplayCells(const Xe_GridCell* first, const Xe_GridCell* second,
                            const Xe_WString* text, int row, int pivotColumn) const;
    int IsSuppressHorzCellText(int row, const Xe_GridCell* cell);
    int IsSuppressHorzCellLine(int row, const Xe_GridCell* cell);
    // The text of the cell at a flat position of a band part; spans of the cell.
    Xe_Variant GetCellAreaText(Xe_Dataset* dataset, int raw, int area, int x, int y,
                               int& colSpan, int& rowSpan);
    // Script readers of ranges (raw 1 the values) and of one cell.
    LONG GetCellBodyRangeVal(const Xe_VariantList* args, Xe_Variant& result, int raw);
    LONG GetCellHeadRangeVal(const Xe_VariantList* args, Xe_Variant& result, int raw);
    LONG GetCellSummRangeVal(const Xe_VariantList* args, Xe_Variant& result, int raw);
    LONG method_GetCellBodyRangeText(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetCellBodyRangeValue(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetCellHeadRangeText(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetCellHeadRangeValue(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetCellSummRangeText(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetCellSummRangeValue(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetCellText(const Xe_VariantList* args, Xe_Variant& result);

    // ---- operations of the grid's other parts that the reader and the life call
    // The measured sizes recomputed: bit 1 rows, bit 2 columns.
    void UpdateSizeInfo(int which);
    // Closes the cell editor before a change: 1 when it was open.
    int StartCellChange();
    // Opens the editor again where the mode and the current cell allow it.
    void EndCellChange(int mode);
    // The page layout recomputed: visible areas, scroll bars, rows and columns per
    // page and the scroll limits. With the recompute flag in MultiSelect mode only
    // the current row stays marked, unless keepMarks (a resize keeps the user's
    // selection).
    void ResetGrid(int recomputeSizes, int keepWidths, int keepMarks = 0);
    // Operations of the current cell and automatic sizing that the notifications call.
    int MoveToCell(int oldRow, int oldCell, int newRow, int newCell, int oldPivotColumn,
                   int newPivotColumn, int notify);
    int GetCellEditStyle(int row, int cell, int pivotColumn);
    // Scrolls by rows (sub-rows with ScrollCell) or by columns (column items).
    void ScrollV(int delta);
    void ScrollH(int delta);
    void ResetAutoSizeRow(Xe_Dataset* dataset, int code, int row, int redraw);
    void InsertAutoSizeRow(Xe_Dataset* dataset, int code, int row, int count);
    void DeleteAutoSizeRow(Xe_Dataset* dataset, int code, int row, int count);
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
    // 1 when the notification is the bound dataset's (id without regard to case).
    int IsBound(const Xe_WString& datasetId) const;
    // The dataset component of the bound id and its dataset, pivot or not, taken in.
    void TakeBinding();
    // The whole grid repainted when redrawing is on.
    void RepaintAll();
    // 1 when the view shows its first scrolling column.
    int AtLeftEnd() const;
    void ScrollToLeftEnd();
    // The dataset-row context bound to the dataset and placed on the row and column.
    void PositionContext(Xe_Dataset* dataset, int row, int col);
    // An expression run there; a failure leaves the value null.
    void RunExpr(Xe_Dataset* dataset, Xe_Expr& expr, int row, int col, Xe_Variant& value);
    // The value of an attribute of one of the sixteen slots for the row: cached, or
    // evaluated (and cached) when the cell's index has no valid value. 0 when it had
    // to be evaluated without a dataset with columns (value untouched), else 1.
    // The dataset is the bound one unless given.
    int SlotValue(Xe_Expr& expr, int slot, int index, int row, int col, Xe_Variant& value,
                  Xe_Dataset* dataset = nullptr);
    // A font of a description completed from the grid's font; null for 0 and -1.
    HFONT MakeFont(const Xe_FontInfo& description);
    // The handle a cell keeps for its fixed font, made on first use.
    HFONT CellOwnFont(const Xe_FontInfo& description, HFONT& handle);
    // The value a cell shows by its source, before formatting: 1 when there is one.
    int ReadCellValue(int source, Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col,
                      Xe_Variant& value);
    // The number of the typed readers; exp keeps tiny magnitudes.
    int ReadCellNumber(int source, Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col,
                       int& emptyFlag, double& number, int exp);
    // The mask text in force for the row (a mask expression evaluated), cached or not.
    Xe_WString CellMaskText(Xe_GridCell* cell, Xe_Dataset* dataset, int row, int col, int cached);
    // The text of the cell (compound: its sub-cells compared one by one) for the
    // suppression comparisons.
    int CompareCellTexts(const Xe_GridCell* cell, int display, int rowA, int rowB, int colA,
                         int colB);
    // The range readers' shared walk: the band part and the flat start and end.
    LONG RangeText(const Xe_VariantList* args, Xe_Variant& result, int raw, int band,
                   const WCHAR* method);
};

// The grid's member tables and how often each was sorted since the module loaded.
_EXPR_OBJPROP_INFO* XeGridPropertyTable();
_EXPR_OBJMETHOD_INFO* XeGridMethodTable();
_EXPR_OBJEVENT_INFO* XeGridEventTable();
int XeGridTableSorts(int which); // 0 properties, 1 methods, 2 events
