// Xe_GridWin32: the window of the grid component, a member object of its grid. It
// owns the tool tip control, the in-place editor container, the image cache, the
// measured sizes and the blink list; the grid makes its window once, when the
// component is created, and the form destroys it with itself.
//
// The window's user data points to the constant text "Grid": the dataset component
// and the hosts recognise grid windows by it.
#pragma once
#include <cstdint>

#include <xeport/mfc.h>
#include <xeport/mfcctrl.h>

#include "components/XeImage/CPictureEx.h"
#include "grid/edit/Xe_GridEdit.h"
#include "grid/model/Xe_GridModel.h"
#include "grid/model/Xe_GridSizeList.h"
#include "XeBaseLib/Xe_PtrList.h"

class Xe_Grid;
class Xe_Dataset;

class Xe_GridWin32 : public CWnd {
    DECLARE_DYNAMIC(Xe_GridWin32)

public:
    Xe_GridWin32();
    ~Xe_GridWin32() override;
    Xe_GridWin32(const Xe_GridWin32&) = delete;
    Xe_GridWin32& operator=(const Xe_GridWin32&) = delete;

    // The grid and the editor container learn their grid.
    void SetParentComp(Xe_Grid* grid);
    Xe_Grid* GetParentComp() const { return m_pGrid; }

    // Makes the window for the grid: its styles from the grid's border, tab stop and
    // enable state, its place the grid's rectangle in the grid's parent window; then
    // the mark, the tool tip control and the picture's host.
    void CreateControlWindow(UINT controlId);
    // 1 while the window exists.
    int IsCreated() const;
    // The window styles of a border code, the frame redrawn; nothing without a window.
    void SetGridBorder(int borderCode);
    // The scroll bars from the grid's scroll state.
    void ResetScrollPos(int applyRegion, int unused);
    // Repaints the bands, rows, cells or columns named at once, through a client
    // device context. Nothing before creation, while redrawing is off, while the grid
    // initialises or while the window is hidden.
    void InvalidateGrid(int head, int summary, int body, int row, int cell, int column, int now,
                        int erase);
    // One paint pass into dc: head and summary when asked, rowCount rows from the top
    // row plus rowOffset; colCount < 0 on a grid that is not pivot the plain layout.
    // cell >= 0 draws only that cell of each row while double buffering is off.
    // Repaints asked for, drawn or not.
    int m_InvalidateCount = 0;
    int PaintDC(HDC dc, int drawHead, int drawSumm, int rowOffset, int rowCount, int colOffset,
                int colCount, const RECT& extent, int cell, int spare1, int spare2);
    // The part of the client rectangle that lies inside the parent window horizontally.
    void GetGridBoundRect(RECT& rect) const;
    // The pivot columns under a rectangle's horizontal extent; 0.
    int GetBoundRowCol(const RECT& rect, int& first, int& count) const;
    // One row of one band of the plain layout.
    int DrawCells(HDC dc, int bandKind, int selected, int isCurrentRow, int cellSelect,
                  int currentCell, Xe_GridCellList& cells, Xe_GridUnitList& units,
                  Xe_Dataset* dataset, int row, int cell, int lineCode, RECT& bandRect,
                  DWORD bkColor, DWORD textColor, DWORD lineColor, int spare1, DWORD endLineColor,
                  int endLine, DWORD vLineColor, int useDBuff);
    // The window frame of a border code (see SetGridBorder); 0.
    int DrawWindowBorder2(HDC dc, const RECT& rect, int borderCode, COLORREF borderColor,
                          COLORREF shadowColor, COLORREF hilightColor, COLORREF darkShadowColor,
                          COLORREF faceColor);

    // ---- one cell
    int DrawCell(HDC dc, RECT content, RECT full, int partKind, int selected, Xe_GridCell* cell,
                 Xe_Dataset* dataset, int alignOverride, const Xe_WString& text, int row,
                 int pivotColumn, DWORD bkColor, DWORD textColor, int borderFlags,
                 int suppression, int realRow);
    void DrawCellText(HDC dc, const RECT& visible, RECT textRect, int hAlign, int vCode,
                      const Xe_WString& text, int rtlCode, Xe_GridCell* cell, int row,
                      int pivotColumn, int partKind);
    void DrawCellTextSupp(HDC dc, const RECT& visible, const RECT& cellRect, int hAlign, int vCode,
                          const Xe_WString& text, Xe_GridCell* cell, int suppression,
                          int wordWrap, int row, int pivotColumn, int partKind);
    int DrawBorder(HDC dc, const RECT& rect, int suppressLine, int suppression, int lineCode,
                   DWORD lineColor, int borderFlags, DWORD endLineColor, DWORD vLineColor,
                   DWORD bkColor);
    int DrawSummaryBorder(HDC dc, DWORD lineColor, DWORD endLineColor);
    static int DeflateCellRect(RECT& rect, int suppressLine, int lineCode, int vertical);
    static int InflateCellRect(RECT& rect, int suppressLine, int lineCode, int vertical);
    static int IntersectRect(RECT& rect, const RECT& clip);
    // The cached bitmap of an image id, loaded through the container once (a failed
    // load stays cached as null).
    HBITMAP GetBitmap(const Xe_WString& imageId);
    DWORD GetDefBKColor(int kind);
    DWORD GetDefColor(int kind);
    COLORREF GetRealBKColor(int kind, DWORD color);
    COLORREF GetRealColor(int kind, DWORD color);
    static int GetLineCount(const WCHAR* text);
    UINT GetDrawRtlStyle(int code);
    int IsExpandOver(Xe_GridCell* cell, int row, int pivotColumn, POINT point);
    int ExpandOverOut(int bandKind, int row, int cellIndex, int pivotColumn, POINT point);
    // The client size; 0, 0 without a window.
    void CalcArea(int& width, int& height) const;
    // The window size less the border's frame on both sides; 0, 0 without a window.
    void CalcFullArea(int& width, int& height) const;
    // The frame width of both sides of a border code.
    static int FrameWidth(int borderCode);
    // The system width of a vertical scroll bar and height of a horizontal one.
    static int GetScrollWidth();
    static int GetScrollHeight();
    // The band part code of a cell: kind 0 body, 1 head, 2 summary; -1 none.
    int GetGridBand(int kind, int cell) const;
    // Half the frame of a border code, as the scroll bars count it.
    static int ScrollFrame(int borderCode);
    // Scrolls as if the thumb had been dropped at the position: an index (row,
    // sub-row, column or column item) in every mode, carried whole.
    void SetHScroll(int position);
    void SetVScroll(int position);
    // The bar's position, 0 while the bar is not shown.
    LONG GetHScroll();
    LONG GetVScroll();

    // Columns of positive width from the first scrolling one, while the rest does not
    // fit the client width less the fixed-left width; the width-0 columns up to the
    // left column.
    int VisibleScrollColumns() const;
    int HiddenColumnsToLeft() const;
    // Scrolling by program and the recorder's positions, of this window alone.
    struct ScrollRecord {
        int byProgram = 0;
        int target = 0;
        int firstH = 0, firstV = 0;
        int haveFirstH = 0, haveFirstV = 0;
        int lastH = INT32_MIN, lastV = INT32_MIN;
    } m_Scroll;
    // The open editor's value written to the dataset; its answer.
    LONG UpdateToDataset();
    // The head and tool tip fonts given back to the container.
    void DestroyHeadFont();
    void DestroyToolTipFont();
    // Every cached bitmap given back; the cache emptied.
    void ClearAllBitmap();

    // The number formatter of cells, editors and exports. The mask form: digits cut
    // (not rounded) to the maximum decimals, padded with zeros to the minimum integer
    // digits and decimals, the integer part only with integer places; the locale's
    // separators and sign order when forced, or by mask with the locale options'
    // "gridnumbermask", else "," groups of three, "." and a leading "-" (none on a
    // text reading 0). A 0 that asks for no digit gives the empty text.
    static Xe_WString GetNumberFormatW(double value, int grouping, int intPlaces, int maxDecimals,
                                       int minIntDigits, int minDecimals, int exponent,
                                       int localeByMask, int localeForced);
    // Without a mask: the locale's form with the locale options' "gridnumber", else the
    // plain text of NumFormat (NumFormatExp in exponent form).
    static Xe_WString GetNumberFormatW(double value, int grouping, int decimals, int exponent);
    // A flat position of a band part: x over the column positions of every pivot
    // column, y over the sub-rows of every row.
    void ChangeXYPos(POINT& out, int part, int row, int subRow, int pivotColumn, int column) const;

    // ---- fields, in their order
    Xe_Grid* m_pGrid; // not owned
    int m_TextHeight;
    int m_CharWidth;
    int m_SizingIndex;
    int m_SizingColPart;
    int m_SizingRowPart;
    int m_SizingLinePos;
    int m_SizingGrabOffset;
    POINT m_MousePos;
    int m_MovingCell;
    int m_MoveStartY;
    int m_MoveStartX;
    int m_AreaDragging;
    int m_AreaStartRow;
    int m_AreaStartCell;
    int m_AreaEndRow;
    int m_AreaEndCell;
    int m_AreaStartCol;
    int m_AreaEndCol;
    int m_AreaStartBand;
    int m_AreaEndBand;
    int m_AreaExtend;
    int m_FocusSet;
    int m_MouseInside;
    int m_VScrollAtEnd;
    int m_PressMode;
    int m_ExpandState;
    int m_PressRow;
    int m_PressCol;
    int m_PressCell;
    int m_PressCellRow;
    int m_PressCellCol;
    CToolTipCtrl m_ToolTip;
    int m_TipX;
    int m_TipY;
    int m_HoverCount;
    int m_HoverX;
    int m_HoverY;
    int m_HoverTime;
    int m_HScrollShown;
    int m_VScrollShown;
    int m_CellDrawn;
    RECT m_BandRect[9];
    Xe_GridSizeList m_RowSizeMax;
    Xe_GridSizeList m_ColSizeMax;
    Xe_GridSizeList m_PivotSizeMax;
    int m_SizeMaxInit;
    int m_SizeMaxDone;
    int m_UseDBuff;
    Xe_PtrList m_BlinkList; // of owned Xe_IntList*
    int m_DragX;
    int m_DragY;
    int m_DownX;
    int m_DownY;
    Xe_GridBitmapList m_BitmapList;
    HFONT m_HeadFont;
    HFONT m_ToolTipFont;
    CPictureEx m_Picture;
    int m_SummColOffset;
    int m_SummColCount;
    int m_SavedPageRows;
    int m_SavedPageRowsPart;
    int m_SavedPageSubRows;
    int m_SavedPageSubRowsPart;
    Xe_GridEdit m_Edit;
    // 1 while this window's pass draws: a pass of this window asked for meanwhile
    // (a script's message box raised from a cell expression) draws nothing and leaves
    // the window invalid for the next WM_PAINT instead.
    int m_Painting = 0;

private:
    void DrawNoDataArea(HDC dc, RECT& bandRect, DWORD lineColor, DWORD endLineColor);
    void PaintPlain(HDC dc, int drawHead, int drawSumm, int rowOffset, int rowCount, int cell,
                    int spare1, int useDBuff);
    int PassFocusHere() const;
    // The face of an in-cell button (3D frame or flat box, the inside filled) and its
    // caption, measured and centred vertically inside it less 2 pixels.
    void DrawButtonFace(HDC dc, const RECT& r, int pressed, int disabled, int button3d);
    void DrawButtonCaption(HDC dc, const RECT& button, const Xe_WString& text, UINT flags,
                           UINT rtlFlags);

protected:
    BOOL OnEraseBkgnd(HDC dc);
    void OnPaint();
    LRESULT OnPrintClient(WPARAM dc, LPARAM flags);
    void OnNcPaint();
    void OnSize(UINT type, int width, int height);
    void OnVScroll(UINT code, UINT pos, HWND bar);
    void OnHScroll(UINT code, UINT pos, HWND bar);
    BOOL OnMouseWheel(UINT flags, short delta, POINT point);
    LRESULT OnSetFont(WPARAM font, LPARAM redraw);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
