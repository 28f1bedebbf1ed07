// The grid's format model: the cell with its display and edit information, the band
// (a list of cells), the layout unit and its list, the image cache entry and its
// list, and the area-selection record. Cells, units and image entries are pooled:
// they are made, copied and freed only through their list and their class's static
// handler, which is also the class's named object pool. The handlers live from the
// module's load to its unload; a list never outlives them.
//
// Members are public: the grid's model, view and editors read and write them
// directly, as the records they are.
#pragma once

#include <xeport/imm.h>
#include <xeport/wingdi.h>

#include "XeScriptLib/Xe_Expr.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_DomainElement;
class Xe_StyleTemplate;

// A font handle not made yet.
#define XE_GRID_NOFONT ((HFONT)(INT_PTR)-1)
// The colour of an attribute given by an expression, and the unset colour.
#define XE_GRID_EXPRCOLOR 0xFF000000u
#define XE_GRID_NOCOLOR 0xFFFFFFFFu
// Codes of an attribute given by an expression.
#define XE_GRID_EXPRCODE 255
#define XE_GRID_EXPRDISPLAY 128
#define XE_GRID_EXPREDIT 2048

// Display types the model itself reads.
enum Xe_GridDisplayType {
    XE_GRID_DISP_DEFAULT = 16,
    XE_GRID_DISP_NUMBER = 17,
    XE_GRID_DISP_TEXT = 18,
    XE_GRID_DISP_CHECKBOX = 32,
    XE_GRID_DISP_IMAGE = 48,
};

// What a cell shows.
enum Xe_GridValueKind {
    XE_GRID_VALUE_NONE = 0,
    XE_GRID_VALUE_TEXT = 1,
    XE_GRID_VALUE_EXPR = 2,
    XE_GRID_VALUE_COLUMN = 3,
    XE_GRID_VALUE_COMPOUND = 17,
};

class Xe_GridCell;
class Xe_GridCellHandler;
class Xe_GridUnit;
class Xe_GridUnitHandler;
class Xe_GridBitmap;
class Xe_GridBitmapHandler;

// A band, or the sub-cells of a compound cell: pooled cells, unsorted, with the
// band's row span (its sub-rows), its column span, and the flag AdjustScrollCols
// sets when a cell with suppression spans the whole band from sub-row 0. Copies
// share the cells and copy the three values.
class Xe_GridCellList : public Xe_ObjList {
public:
    Xe_GridCellList();
    Xe_GridCellList(const Xe_GridCellList& other) = default;
    Xe_GridCellList& operator=(const Xe_GridCellList& other) = default;

    // Appends a copy and widens the spans to cover it; the index, or the list's
    // negative answer.
    int Add(const Xe_GridCell& cell);
    // Releases every cell; the spans become 0.
    void Clear();
    Xe_GridCell* GetItem(int index) const;
    // The cell made this list's own, writable; null outside the list.
    Xe_GridCell* GetSafeItem(int index);
    // The cell, or the module's empty cell for an index outside the list.
    const Xe_GridCell& operator[](int index) const;

    int m_RowSpan = 0;
    int m_ColSpan = 0;
    int m_SuppressSpan = 0;
};

// The display information of a cell.
class Xe_GridDispInfo {
public:
    Xe_GridDispInfo();
    Xe_GridDispInfo(const Xe_GridDispInfo& other) = default;
    Xe_GridDispInfo& operator=(const Xe_GridDispInfo& other) = default;

    // Every member but the three font handles (each copy makes its own fonts) and the
    // resolved cell style; a font expression only while its flag says the font is one.
    void Assign(const Xe_GridDispInfo& source);
    void SetDisplayType(int code);
    void SetTypeExpr(const Xe_WString& text);
    void SetMaskExpr(const Xe_WString& text);
    void SetFontExpr(const Xe_WString& text);
    void SetBkImageIDExpr(const Xe_WString& text);
    void SetExpandShowExpr(const Xe_WString& text);
    void SetExpandCharExpr(const Xe_WString& text);
    void SetExpandImageExpr(const Xe_WString& text);
    void SetExpandFontExpr(const Xe_WString& text);
    void SetEditFontExpr(const Xe_WString& text);
    void SetCellTypeExpr(const Xe_WString& text);
    void SetLayoutRtlExpr(const Xe_WString& text);
    void SetComboDisplayNLtext(int value) { m_ComboDisplayNLtext = value; }
    void SetButton3D(int value) { m_Button3D = value; }
    void SetBkImageAlign(int value) { m_BkImageAlign = value; }
    void SetWordWrap(int value) { m_WordWrap = value; }
    void SetExpandSize(int value) { m_ExpandSize = value; }
    // Reads a number mask: its places, decimals, grouping, zero flag, prefix and
    // suffix; a default cell becomes a number cell, or a text cell for an "@" mask.
    void SetMaskStr(const Xe_WString& text);

    Xe_WString m_Mask;
    int m_DisplayType;
    Xe_FontInfo m_Font;
    HFONT m_hFont;
    Xe_Expr m_TypeExpr;
    int m_FontIsExpr;
    Xe_Expr m_FontExpr;
    int m_MaskDecimals;
    int m_MaskGrouping;
    int m_MaskZero;
    Xe_WString m_MaskPrefix;
    Xe_WString m_MaskSuffix;
    int m_MaskIntDigits;
    int m_MaskMinDecimals;
    int m_MaskIntPlaces;
    int m_MaskIsExpr;
    Xe_Expr m_MaskExpr;
    int m_ComboDisplayNLtext;
    int m_WordWrap;
    int m_BkImageIsExpr;
    Xe_WString m_BkImageID;
    Xe_Expr m_BkImageExpr;
    int m_Button3D;
    int m_BkImageAlign;
    int m_ExpandShowIsExpr;
    int m_ExpandShow;
    Xe_Expr m_ExpandShowExpr;
    int m_ExpandCharIsExpr;
    Xe_WString m_ExpandChar;
    Xe_Expr m_ExpandCharExpr;
    int m_ExpandImageIsExpr;
    Xe_WString m_ExpandImage;
    Xe_Expr m_ExpandImageExpr;
    int m_ExpandSize;
    Xe_FontInfo m_ExpandFont;
    HFONT m_hExpandFont;
    int m_ExpandFontIsExpr;
    Xe_Expr m_ExpandFontExpr;
    DWORD m_ExpandColor;
    Xe_Expr m_ExpandColorExpr;
    Xe_FontInfo m_EditFont;
    HFONT m_hEditFont;
    int m_EditFontIsExpr;
    Xe_Expr m_EditFontExpr;
    int m_CellTypeIsExpr;
    int m_CellType;
    Xe_Expr m_CellTypeExpr;
    Xe_WString m_CellStyle;
    const Xe_StyleTemplate* m_pCellStyle; // not owned
    int m_LayoutRtlIsExpr;
    int m_LayoutRtl;
    Xe_Expr m_LayoutRtlExpr;
    // Cache slots of display type, font, mask, background image, expand show, expand
    // text, expand image, expand font, expand colour, cell type, edit font and layout
    // direction; -1 none.
    int m_ExprSlot[12];
};

// The edit information of a cell.
class Xe_GridEditInfo {
public:
    Xe_GridEditInfo();
    Xe_GridEditInfo(const Xe_GridEditInfo& other) = default;
    Xe_GridEditInfo& operator=(const Xe_GridEditInfo& other) = default;

    // Every member but the bound flag, which stays this cell's, and the kept input
    // context, which a copy never shares.
    void Assign(const Xe_GridEditInfo& source);
    void SetEditType(int code);
    void SetTypeExpr(const Xe_WString& text);
    void SetScrollExpr(const Xe_WString& text);
    void SetComboFilterExpr(const Xe_WString& text);
    void SetRegExprFilterExpr(const Xe_WString& text);
    void SetDisplayMaskChar(WCHAR c) { m_DisplayMaskChar = c; }

    int m_EditType;
    int m_ImeMode;
    int m_UseIme;
    int m_ImeKeep;
    HIMC m_hKeptImc;
    int m_MultiLine;
    int m_ColBound;
    Xe_Expr m_TypeExpr;
    int m_LimitIsExpr;
    int m_Limit;
    Xe_Expr m_LimitExpr;
    int m_LimitDecIsExpr;
    int m_LimitDec;
    Xe_Expr m_LimitDecExpr;
    Xe_WString m_CheckLength;
    Xe_WString m_ComboDataset;
    Xe_WString m_ComboCol;
    Xe_WString m_ComboText;
    Xe_WString m_ComboFilter;
    int m_ComboFilterIsExpr;
    Xe_Expr m_ComboFilterExpr;
    Xe_WString m_ComboSelText;
    int m_ComboDisplayRowCnt;
    int m_ScrollBar;
    Xe_Expr m_ScrollExpr;
    WCHAR m_DisplayMaskChar;
    Xe_WString m_RegExprFilter;
    int m_RegExprFilterIsExpr;
    Xe_Expr m_RegExprFilterExpr;
    int m_ClipMode;
    int m_TrimType;
    int m_InputZeroTime;
};

// One cell of a band.
class Xe_GridCell {
public:
    Xe_GridCell();
    // A plain copy: every member as it is, font handles included.
    Xe_GridCell(const Xe_GridCell& other) = default;
    Xe_GridCell& operator=(const Xe_GridCell& other) = default;
    ~Xe_GridCell() = default;

    // Position, colours, alignments, cursor, value kind, suppression, exponent
    // decimals, the domain, automatic sizing and the six slots back to their defaults.
    void SetDefault();
    // Copies every member of the source (display and edit information through their
    // Assign, the sub-cells shared) but the domain, which the copy looks up again. A
    // null source or the cell itself changes nothing.
    void Set(const Xe_GridCell* source);

    static void InitWithMemory(Xe_GridCell* memory);
    static void FreeWithMemory(Xe_GridCell* cell);
    static Xe_GridCellHandler _XeGridCellHandler;

    int m_Col;
    int m_ColSpan;
    int m_Row;
    int m_RowSpan;
    DWORD m_BkColor;
    DWORD m_BkColor2;
    DWORD m_Color;
    Xe_Expr m_BkColorExpr;
    Xe_Expr m_BkColor2Expr;
    int m_BkColor2Follow;
    Xe_Expr m_ColorExpr;
    int m_ValueKind;
    int m_Align;
    Xe_Expr m_AlignExpr;
    int m_VAlign;
    Xe_Expr m_VAlignExpr;
    int m_SuppressAlign;
    Xe_Expr m_SuppressAlignExpr;
    Xe_WString m_Text;
    Xe_Expr m_Expr;
    Xe_WString m_ColID;
    Xe_WString m_SubSumText;
    Xe_Expr m_SubSumExpr;
    int m_Cursor;
    Xe_Expr m_CursorExpr;
    int m_Suppress;
    int m_ExpDec;
    Xe_WString m_DomainID;
    // Looked up on first use; XE_GRID_NODOMAIN when the lookup found none.
    const Xe_DomainElement* m_pDomain;
    Xe_GridDispInfo m_DispInfo;
    Xe_GridEditInfo m_EditInfo;
    Xe_GridCellList m_SubCells;
    int m_AutoSizing;
    // Cache slots of bkcolor, bkcolor2, color, align, valign and suppressalign.
    int m_ExprSlot[6];
};

// A domain looked up and not found.
#define XE_GRID_NODOMAIN ((const Xe_DomainElement*)(INT_PTR)-1)

class Xe_GridCellHandler : public Xe_ItemHandler<Xe_GridCell> {
public:
    Xe_GridCellHandler();
    void _AssignItem(void* target, const void* source) override;
    // Cells are never sorted or searched.
    int _CompareItem(const void* a, const void* b) override;
};

// One column of the column units, or one sub-row of the row units.
class Xe_GridUnit {
public:
    void Set(const Xe_GridUnit* source);
    static Xe_GridUnitHandler _XeGridUnitHandler;

    int m_Fix = 0; // 0 scrolls, 2 fixed at the right, anything else fixed at the left
    int m_Size = 0;
    int m_OrgSize = 0;
    int m_Pos = 0;
    int m_BaseSize = 0;
};

class Xe_GridUnitHandler : public Xe_ItemHandler<Xe_GridUnit> {
public:
    Xe_GridUnitHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

// The units of one direction, with their totals: the fixed-left run opens at the
// first unit and is never closed; the fixed-right run is the last unbroken run of
// right units.
class Xe_GridUnitList : public Xe_ObjList {
public:
    Xe_GridUnitList();
    Xe_GridUnitList(const Xe_GridUnitList& other) = default;
    Xe_GridUnitList& operator=(const Xe_GridUnitList& other) = default;

    // Appends a copy placed after the others and counted in the runs; its index.
    int Add(const Xe_GridUnit& unit);
    // The places and runs counted again over every unit; the total.
    int Recalc();
    // No units, no totals, state 2.
    void ClearAll();
    Xe_GridUnit* GetItem(int index) const;
    Xe_GridUnit* GetSafeItem(int index);
    // The unit, or the module's empty unit for an index outside the list.
    const Xe_GridUnit& operator[](int index) const;

    int m_Total = 0;
    int m_FixLeftCount = 0;
    int m_FixLeftSize = 0;
    int m_FixRightCount = 0;
    int m_FixRightSize = 0;
    int m_LeftRunOpen = 0;
    int m_RightRunOpen = 0;
    int m_FixLeftCountCopy = 0;
    // 2 new or cleared; after Add 3 when it was 1, else 2; -1 when widths changed or
    // a format was loaded; FitToArea's 3 and 1.
    int m_State = 2;

private:
    void Place(Xe_GridUnit& unit, int index);
};

// One image of the window's image cache. The bitmap is the window's to release.
class Xe_GridBitmap {
public:
    // A null source empties the entry.
    void Set(const Xe_GridBitmap* source);
    static Xe_GridBitmapHandler _XeGridBitmapHandler;

    Xe_WString m_ImageID;
    HBITMAP m_hBitmap = nullptr;
};

class Xe_GridBitmapHandler : public Xe_ItemHandler<Xe_GridBitmap> {
public:
    Xe_GridBitmapHandler();
    void _AssignItem(void* target, const void* source) override;
    // By image id without regard to case, code unit by code unit.
    int _CompareItem(const void* a, const void* b) override;
};

// The image cache: entries kept sorted by image id.
class Xe_GridBitmapList : public Xe_ObjList {
public:
    Xe_GridBitmapList();
    // A sorted insert; an entry of an equal id is assigned over. Its index.
    int Add(const Xe_GridBitmap& entry);
    // Index of the entry of the id, -1 when none.
    int FindBitmap(const Xe_WString& id) const;
    Xe_GridBitmap* GetItem(int index) const;
    Xe_GridBitmap* GetSafeItem(int index);
};

// The bounds of an area selection in one band part: start row, start column unit,
// end row, end column unit (one past), start and end pivot column, start and end
// sub-row (one past), the anchor's column unit and sub-row.
struct Xe_GridCellPos {
    // The first nine bounds unset (-1).
    void Reset();

    int m_StartRow = 0;
    int m_StartCol = 0;
    int m_EndRow = 0;
    int m_EndCol = 0;
    int m_StartPivotCol = 0;
    int m_EndPivotCol = 0;
    int m_StartSubRow = 0;
    int m_EndSubRow = 0;
    int m_AnchorCol = 0;
    int m_AnchorSubRow = 0;
};
