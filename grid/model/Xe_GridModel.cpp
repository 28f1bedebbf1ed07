// The records and lists of the grid's format model, their handlers and pools.
#include "grid/model/Xe_GridModel.h"

#include <cstdint>
#include <new>

#include "XeBaseLib/Xe_StrFunc.h"

// ---- the handlers: the module's pools, made when it loads

Xe_GridBitmapHandler Xe_GridBitmap::_XeGridBitmapHandler;
// Objects at namespace scope in one source file are constructed in the order written and destroyed
// in reverse, so the bitmap pool exists first and goes last. That order does not reach into other
// source files, so a static list elsewhere must not add items before these pools are constructed.
Xe_GridUnitHandler Xe_GridUnit::_XeGridUnitHandler;
Xe_GridCellHandler Xe_GridCell::_XeGridCellHandler;

Xe_GridCellHandler::Xe_GridCellHandler() : Xe_ItemHandler<Xe_GridCell>("Xe_GridCell", 32) {}

// Set assigns into existing members, so the target has to be a constructed cell already. Raw
// storage goes through InitWithMemory first.
void Xe_GridCellHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_GridCell*>(target)->Set(static_cast<const Xe_GridCell*>(source));
}

// A constant non-zero result means no two cells ever compare equal, not even a cell with itself.
// Cells are reached by index, and code that needs to match or order them by content would need a
// real comparison here.
int Xe_GridCellHandler::_CompareItem(const void*, const void*) {
    return -1;
}

Xe_GridUnitHandler::Xe_GridUnitHandler() : Xe_ItemHandler<Xe_GridUnit>("Xe_GridUnit", 32) {}

void Xe_GridUnitHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_GridUnit*>(target)->Set(static_cast<const Xe_GridUnit*>(source));
}

int Xe_GridUnitHandler::_CompareItem(const void*, const void*) {
    return -1;
}

Xe_GridBitmapHandler::Xe_GridBitmapHandler() : Xe_ItemHandler<Xe_GridBitmap>("Xe_GridBitmap", 32) {}

void Xe_GridBitmapHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_GridBitmap*>(target)->Set(static_cast<const Xe_GridBitmap*>(source));
}

// The image ID is the whole key and the bitmap handle plays no part. FindBitmap depends on this,
// because its search key carries nothing but an ID.
int Xe_GridBitmapHandler::_CompareItem(const void* a, const void* b) {
    return xe_stricmp2W(static_cast<const Xe_GridBitmap*>(a)->m_ImageID,
                        static_cast<const Xe_GridBitmap*>(b)->m_ImageID);
}

// ---- display information

Xe_GridDispInfo::Xe_GridDispInfo()
    : m_DisplayType(XE_GRID_DISP_TEXT), m_hFont(XE_GRID_NOFONT), m_FontIsExpr(0),
      m_MaskDecimals(-1), m_MaskGrouping(1), m_MaskZero(0), m_MaskIntDigits(0),
      m_MaskMinDecimals(0), m_MaskIntPlaces(-1), m_MaskIsExpr(0), m_ComboDisplayNLtext(0),
      m_WordWrap(0), m_BkImageIsExpr(0), m_Button3D(1), m_BkImageAlign(0), m_ExpandShowIsExpr(0),
      m_ExpandShow(0), m_ExpandCharIsExpr(0), m_ExpandImageIsExpr(0), m_ExpandSize(16),
      m_hExpandFont(XE_GRID_NOFONT), m_ExpandFontIsExpr(0), m_ExpandColor(XE_GRID_NOCOLOR),
      m_hEditFont(XE_GRID_NOFONT), m_EditFontIsExpr(0), m_CellTypeIsExpr(0), m_CellType(0),
      m_pCellStyle(nullptr), m_LayoutRtlIsExpr(0), m_LayoutRtl(0) {
    // Zero could be taken for a real slot, so -1 marks an expression that has none yet.
    for (int& slot : m_ExprSlot) slot = -1;
}

// Copies the whole record, then drops what the target should not take over. The font handles and
// the style pointer go back to unset, while the settings they are made from are kept.
void Xe_GridDispInfo::Assign(const Xe_GridDispInfo& source) {
    if (&source == this) return;
    *this = source;
    m_hFont = m_hExpandFont = m_hEditFont = XE_GRID_NOFONT;
    m_pCellStyle = nullptr;
    // Expression text counts only while its flag is set, so an unflagged leftover in the source is
    // not carried into the copy. The same holds for the two font expressions below.
    if (!m_FontIsExpr) m_FontExpr.Clear();
    if (!m_ExpandFontIsExpr) m_ExpandFontExpr.Clear();
    if (!m_EditFontIsExpr) m_EditFontExpr.Clear();
}

// A fixed code and a type expression exclude each other: setting the code clears the expression,
// and SetTypeExpr overwrites the code with a marker value. Call this before SetMaskStr, which
// reads the type.
void Xe_GridDispInfo::SetDisplayType(int code) {
    m_DisplayType = code;
    m_TypeExpr.Clear();
}

void Xe_GridDispInfo::SetTypeExpr(const Xe_WString& text) {
    m_DisplayType = XE_GRID_EXPRDISPLAY;
    m_TypeExpr.SetExpr(text);
}

namespace {

// Shared by the setters below that pair a flag with an expression. The flag goes up even for empty
// text. The old expression is cleared before the new text is read, so the text must not be a
// reference to a string held inside that same expression.
void SetFlaggedExpr(int& flag, Xe_Expr& expr, const Xe_WString& text) {
    flag = 1;
    expr.Clear();
    expr.SetExpr(text);
}

} // namespace

// Only the flag and the expression change here; the fields that SetMaskStr parsed keep their
// values.
void Xe_GridDispInfo::SetMaskExpr(const Xe_WString& text) {
    SetFlaggedExpr(m_MaskIsExpr, m_MaskExpr, text);
}
void Xe_GridDispInfo::SetFontExpr(const Xe_WString& text) {
    SetFlaggedExpr(m_FontIsExpr, m_FontExpr, text);
}
void Xe_GridDispInfo::SetBkImageIDExpr(const Xe_WString& text) {
    SetFlaggedExpr(m_BkImageIsExpr, m_BkImageExpr, text);
}
void Xe_GridDispInfo::SetExpandShowExpr(const Xe_WString& text) {
    SetFlaggedExpr(m_ExpandShowIsExpr, m_ExpandShowExpr, text);
}
void Xe_GridDispInfo::SetExpandCharExpr(const Xe_WString& text) {
    SetFlaggedExpr(m_ExpandCharIsExpr, m_ExpandCharExpr, text);
}
void Xe_GridDispInfo::SetExpandImageExpr(const Xe_WString& text) {
    SetFlaggedExpr(m_ExpandImageIsExpr, m_ExpandImageExpr, text);
}
void Xe_GridDispInfo::SetExpandFontExpr(const Xe_WString& text) {
    SetFlaggedExpr(m_ExpandFontIsExpr, m_ExpandFontExpr, text);
}
void Xe_GridDispInfo::SetEditFontExpr(const Xe_WString& text) {
    SetFlaggedExpr(m_EditFontIsExpr, m_EditFontExpr, text);
}
void Xe_GridDispInfo::SetCellTypeExpr(const Xe_WString& text) {
    SetFlaggedExpr(m_CellTypeIsExpr, m_CellTypeExpr, text);
}
void Xe_GridDispInfo::SetLayoutRtlExpr(const Xe_WString& text) {
    SetFlaggedExpr(m_LayoutRtlIsExpr, m_LayoutRtlExpr, text);
}

// Splits a number mask into prefix, digit counts and suffix in one pass from left to right. For
// "$#,##0.00 kg" it yields prefix "$", 4 integer places of which 1 is required, grouping on, 2
// decimals both required, and suffix " kg".
void Xe_GridDispInfo::SetMaskStr(const Xe_WString& text) {
    // For these two types the call has no effect at all, and a mask stored earlier stays in place.
    if (m_DisplayType == XE_GRID_DISP_CHECKBOX || m_DisplayType == XE_GRID_DISP_IMAGE) return;
    m_Mask = text;
    if (text.IsEmpty()) {
        // With no mask the counts return to their constructor values. Here -1 means that nothing
        // was specified, which differs from the 0 that a parsed mask without decimals gives.
        m_MaskIntDigits = 0;
        m_MaskMinDecimals = 0;
        m_MaskIntPlaces = -1;
        m_MaskDecimals = -1;
        m_MaskGrouping = 1;
        return;
    }
    // The scan below only increments these or switches them on, so they must start from zero or a
    // second mask would add to the first.
    m_MaskDecimals = m_MaskGrouping = m_MaskZero = 0;
    m_MaskIntDigits = m_MaskMinDecimals = m_MaskIntPlaces = 0;
    m_MaskPrefix.Empty();
    m_MaskSuffix.Empty();
    const int hash = text.Find(u'#', 0), zero = text.Find(u'0', 0);
    // Takes the earlier of the two digit signs, allowing for either being absent (-1). In "$0.#"
    // the zero is at 1 and the hash at 3, so the number part starts at 1.
    const int first = hash < 0 ? zero : zero < 0 ? hash : (hash < zero ? hash : zero);
    if (first < 0) {
        // A mask without digit signs has no number part. An "@" then turns a default type into
        // text, but a type that was chosen explicitly is left alone.
        if (text.Find(u'@', 0) >= 0 && m_DisplayType == XE_GRID_DISP_DEFAULT)
            m_DisplayType = XE_GRID_DISP_TEXT;
        return;
    }
    // Only the default type is replaced, so an explicit type or the marker set by SetTypeExpr
    // survives a numeric mask.
    if (m_DisplayType == XE_GRID_DISP_DEFAULT) m_DisplayType = XE_GRID_DISP_NUMBER;
    if (first > 0) m_MaskPrefix = text.Left(first);
    const int length = text.GetLength();
    int point = -1;
    for (int i = first; i < length; ++i) {
        const WCHAR c = text.GetAt(i);
        if (c == u'#') {
            if (point < 0) {
                ++m_MaskIntPlaces;
                // Once a 0 has been seen, each later integer place is required too, even if
                // written as #. So "0##" gives 3 required digits, while "##0" gives 1.
                if (m_MaskIntDigits > 0) ++m_MaskIntDigits;
            } else {
                ++m_MaskDecimals;
            }
        } else if (c == u'0') {
            if (point < 0) {
                ++m_MaskIntDigits;
                ++m_MaskIntPlaces;
            } else {
                ++m_MaskDecimals;
                // The distance from the point to the last 0 is the number of decimals that must be
                // shown. "0.0#" gives 2 decimals with a minimum of 1, and "0.0#0" gives 3 with a
                // minimum of 3.
                m_MaskMinDecimals = i - point;
            }
            m_MaskZero = 1;
        } else if (c == u'.') {
            point = i;
            m_MaskMinDecimals = 0;
        } else if (c == u',') {
            m_MaskGrouping = 1;
        } else {
            // The first character that is not part of the number ends the scan, and everything
            // from there on is literal suffix, including any later # or 0.
            m_MaskSuffix = text.Mid(i);
            break;
        }
    }
}

// ---- edit information

Xe_GridEditInfo::Xe_GridEditInfo()
    : m_EditType(0), m_ImeMode(-1), m_UseIme(1), m_ImeKeep(0), m_hKeptImc(nullptr), m_MultiLine(0),
      m_ColBound(0), m_LimitIsExpr(0), m_Limit(0), m_LimitDecIsExpr(0), m_LimitDec(-1),
      m_CheckLength(u"Char"), m_ComboFilterIsExpr(0), m_ComboDisplayRowCnt(5), m_ScrollBar(0),
      m_DisplayMaskChar(u'_'), m_RegExprFilterIsExpr(0), m_ClipMode(0), m_TrimType(0),
      m_InputZeroTime(0) {}

// The column binding belongs to the target, so it is saved around the whole-record copy and put
// back. The kept handle is cleared so that the copy does not share the source's.
void Xe_GridEditInfo::Assign(const Xe_GridEditInfo& source) {
    if (&source == this) return;
    const int bound = m_ColBound;
    *this = source;
    m_ColBound = bound;
    m_hKeptImc = nullptr;
}

void Xe_GridEditInfo::SetEditType(int code) {
    m_EditType = code;
    m_TypeExpr.Clear();
}

void Xe_GridEditInfo::SetTypeExpr(const Xe_WString& text) {
    m_EditType = XE_GRID_EXPREDIT;
    m_TypeExpr.SetExpr(text);
}

// The scroll setting has no separate flag: the marker code in m_ScrollBar says that the expression
// applies. The two filter setters below raise a flag of their own instead.
void Xe_GridEditInfo::SetScrollExpr(const Xe_WString& text) {
    m_ScrollBar = XE_GRID_EXPRCODE;
    m_ScrollExpr.SetExpr(text);
}

void Xe_GridEditInfo::SetComboFilterExpr(const Xe_WString& text) {
    m_ComboFilterIsExpr = 1;
    m_ComboFilterExpr.SetExpr(text);
}

void Xe_GridEditInfo::SetRegExprFilterExpr(const Xe_WString& text) {
    m_RegExprFilterIsExpr = 1;
    m_RegExprFilterExpr.SetExpr(text);
}

// ---- the cell

Xe_GridCell::Xe_GridCell()
    : m_Col(-1), m_ColSpan(1), m_Row(0), m_RowSpan(1), m_BkColor(XE_GRID_NOCOLOR),
      m_BkColor2(XE_GRID_NOCOLOR), m_Color(XE_GRID_NOCOLOR), m_BkColor2Follow(0),
      m_ValueKind(XE_GRID_VALUE_NONE), m_Align(0), m_VAlign(0), m_SuppressAlign(0), m_Cursor(0),
      m_Suppress(0), m_ExpDec(-1), m_pDomain(nullptr), m_AutoSizing(-1) {
    for (int& slot : m_ExprSlot) slot = -1;
}

void Xe_GridCell::SetDefault() {
    m_Col = -1;
    m_ColSpan = 1;
    m_Row = 0;
    m_RowSpan = 1;
    m_BkColor = m_BkColor2 = m_Color = XE_GRID_NOCOLOR;
    m_Align = m_VAlign = m_SuppressAlign = 0;
    m_Cursor = 0;
    m_ValueKind = XE_GRID_VALUE_NONE;
    m_Suppress = 0;
    m_ExpDec = -1;
    m_pDomain = nullptr;
    m_AutoSizing = -1;
    for (int& slot : m_ExprSlot) slot = -1;
}

// Copies field by field, so a new member of the cell must be added here or copies will silently
// lose it. A null source leaves the cell unchanged.
void Xe_GridCell::Set(const Xe_GridCell* source) {
    if (!source || source == this) return;
    m_Col = source->m_Col;
    m_ColSpan = source->m_ColSpan;
    m_Row = source->m_Row;
    m_RowSpan = source->m_RowSpan;
    m_BkColor = source->m_BkColor;
    m_BkColor2 = source->m_BkColor2;
    m_Color = source->m_Color;
    m_BkColorExpr = source->m_BkColorExpr;
    m_BkColor2Expr = source->m_BkColor2Expr;
    m_BkColor2Follow = source->m_BkColor2Follow;
    m_ColorExpr = source->m_ColorExpr;
    m_ValueKind = source->m_ValueKind;
    m_Align = source->m_Align;
    m_AlignExpr = source->m_AlignExpr;
    m_VAlign = source->m_VAlign;
    m_VAlignExpr = source->m_VAlignExpr;
    m_SuppressAlign = source->m_SuppressAlign;
    m_SuppressAlignExpr = source->m_SuppressAlignExpr;
    m_Text = source->m_Text;
    m_Expr = source->m_Expr;
    m_ColID = source->m_ColID;
    m_SubSumText = source->m_SubSumText;
    m_SubSumExpr = source->m_SubSumExpr;
    m_Cursor = source->m_Cursor;
    m_CursorExpr = source->m_CursorExpr;
    m_Suppress = source->m_Suppress;
    m_ExpDec = source->m_ExpDec;
    m_DomainID = source->m_DomainID;
    // Only the domain's ID is carried over. The pointer is left unset, so the copy must have its
    // domain resolved again before the pointer is used.
    m_pDomain = nullptr;
    // These two go through Assign rather than plain assignment, because Assign holds back the
    // handles and the column binding.
    m_DispInfo.Assign(source->m_DispInfo);
    m_EditInfo.Assign(source->m_EditInfo);
    m_SubCells = source->m_SubCells;
    m_AutoSizing = source->m_AutoSizing;
    for (int i = 0; i < 6; ++i) m_ExprSlot[i] = source->m_ExprSlot[i];
}

// Constructs a cell in storage the caller provides, which must be non-null, large enough and
// aligned for a cell. It must not already hold a live cell, whose members would be overwritten
// without being destroyed.
void Xe_GridCell::InitWithMemory(Xe_GridCell* memory) {
    ::new (memory) Xe_GridCell();
}

// Runs the destructor only; the storage stays with the caller, who releases or reuses it.
void Xe_GridCell::FreeWithMemory(Xe_GridCell* cell) {
    if (cell) cell->~Xe_GridCell();
}

// ---- bands

Xe_GridCellList::Xe_GridCellList() : Xe_ObjList(&Xe_GridCell::_XeGridCellHandler, 0) {}

// Appends the cell and widens the band to cover it. m_RowSpan and m_ColSpan hold the furthest end
// reached: a cell at row 1 spanning 2 rows brings the row end to 3. They only grow, and a later
// change to a stored cell does not update them.
int Xe_GridCellList::Add(const Xe_GridCell& cell) {
    const int index = Xe_ObjList::Add(&cell);
    if (index < 0) return index;
    // Spans of cells placed by scripts may pass the int range: the band's ends stop there.
    const int64_t rowEnd = (int64_t)cell.m_Row + cell.m_RowSpan;
    // An unplaced cell, with column -1 and span 1, ends at 0 and so does not widen a band.
    const int64_t colEnd = (int64_t)cell.m_Col + cell.m_ColSpan;
    if (rowEnd > m_RowSpan) m_RowSpan = rowEnd > INT32_MAX ? INT32_MAX : (int)rowEnd;
    if (colEnd > m_ColSpan) m_ColSpan = colEnd > INT32_MAX ? INT32_MAX : (int)colEnd;
    return index;
}

// The extents must be zeroed along with the items, since Add never lowers them and a refilled band
// would keep its old size.
void Xe_GridCellList::Clear() {
    m_RowSpan = m_ColSpan = m_SuppressSpan = 0;
    ReleaseList();
}

Xe_GridCell* Xe_GridCellList::GetItem(int index) const {
    return static_cast<Xe_GridCell*>(Xe_ObjList::GetItem(index));
}

// The range is checked here before the base list is asked, so an index outside 0 to Count() - 1
// gives null.
Xe_GridCell* Xe_GridCellList::GetSafeItem(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    return static_cast<Xe_GridCell*>(Xe_ObjList::GetSafeItem(index, 0));
}

const Xe_GridCell& Xe_GridCellList::operator[](int index) const {
    // Made on first use; a bad index reads a cell that shows nothing.
    static const Xe_GridCell empty;
    const Xe_GridCell* cell = GetItem(index);
    return cell ? *cell : empty;
}

// ---- units

void Xe_GridUnit::Set(const Xe_GridUnit* source) {
    if (source && source != this) *this = *source;
}

Xe_GridUnitList::Xe_GridUnitList() : Xe_ObjList(&Xe_GridUnit::_XeGridUnitHandler, 0) {}

namespace {

// Sizes come from documents and scripts: a sum that passes the int range wraps, as
// the 32-bit arithmetic of the sizes does, rather than being undefined.
int AddSize(int a, int b) {
    // Adding in 64 bits avoids signed overflow, and the cast keeps the low 32 bits: INT32_MAX plus
    // 1 becomes INT32_MIN.
    return (int)((int64_t)a + b);
}

} // namespace

// Adds one unit to the running totals, so units must arrive in index order, each once, after the
// totals were zeroed. Sizes 50 (fixed left), 100 (not fixed), 30 and 40 (m_Fix 2) get positions 0,
// 50, 150 and 180, with 50 fixed left, 70 fixed right and a total of 220.
void Xe_GridUnitList::Place(Xe_GridUnit& unit, int index) {
    unit.m_Pos = m_Total;
    if (unit.m_Fix == 0) {
        // Units fixed right count only while no unfixed unit follows them, so one that does
        // discards the run collected so far.
        if (m_RightRunOpen) {
            m_RightRunOpen = 0;
            m_FixRightCount = 0;
            m_FixRightSize = 0;
        }
    } else if (unit.m_Fix == 2) {
        if (m_RightRunOpen) {
            ++m_FixRightCount;
            m_FixRightSize = AddSize(m_FixRightSize, unit.m_Size);
        } else {
            m_RightRunOpen = 1;
            m_FixRightCount = 1;
            m_FixRightSize = unit.m_Size;
        }
    } else if (m_LeftRunOpen) {
        ++m_FixLeftCount;
        m_FixLeftSize = AddSize(m_FixLeftSize, unit.m_Size);
    } else if (index == 0) {
        m_LeftRunOpen = 1;
        m_FixLeftCount = 1;
        m_FixLeftSize = unit.m_Size;
    }
    m_FixLeftCountCopy = m_FixLeftCount;
    m_Total = AddSize(m_Total, unit.m_Size);
}

int Xe_GridUnitList::Add(const Xe_GridUnit& unit) {
    const int index = Xe_ObjList::Add(&unit);
    if (index < 0) return index;
    // Place writes the position into the unit it is given, so it must work on the stored item and
    // not on the caller's constant argument.
    if (Xe_GridUnit* stored = GetSafeItem(index)) Place(*stored, index);
    m_State = m_State == 1 ? 3 : 2;
    return index;
}

// Rebuilds every position and total from the stored units. Call it after changing the size or
// fixing of a stored unit, because Add only continues from the existing totals.
int Xe_GridUnitList::Recalc() {
    m_Total = m_FixLeftCount = m_FixLeftSize = m_FixRightCount = m_FixRightSize = 0;
    m_LeftRunOpen = m_RightRunOpen = 0;
    m_FixLeftCountCopy = 0;
    for (int i = 0, n = Xe_ObjList::Count(); i < n; ++i)
        if (Xe_GridUnit* unit = GetSafeItem(i)) Place(*unit, i);
    return m_Total;
}

// The totals go with the items; otherwise the next unit added would be positioned after units that
// are gone.
void Xe_GridUnitList::ClearAll() {
    ReleaseList();
    m_Total = m_FixLeftCount = m_FixLeftSize = m_FixRightCount = m_FixRightSize = 0;
    m_LeftRunOpen = m_RightRunOpen = 0;
    m_FixLeftCountCopy = 0;
    m_State = 2;
}

Xe_GridUnit* Xe_GridUnitList::GetItem(int index) const {
    return static_cast<Xe_GridUnit*>(Xe_ObjList::GetItem(index));
}

Xe_GridUnit* Xe_GridUnitList::GetSafeItem(int index) {
    if (index < 0 || index >= Xe_ObjList::Count()) return nullptr;
    return static_cast<Xe_GridUnit*>(Xe_ObjList::GetSafeItem(index, 0));
}

// A missing unit yields one shared default object, so the caller cannot tell a bad index from the
// reference. Use GetSafeItem where that matters.
const Xe_GridUnit& Xe_GridUnitList::operator[](int index) const {
    static const Xe_GridUnit empty;
    const Xe_GridUnit* unit = GetItem(index);
    return unit ? *unit : empty;
}

// ---- the image cache

void Xe_GridBitmap::Set(const Xe_GridBitmap* source) {
    if (source == this) return;
    // Unlike the cell's Set, a null source empties the entry.
    if (!source) {
        m_ImageID.Empty();
        m_hBitmap = nullptr;
        return;
    }
    m_ImageID = source->m_ImageID;
    // Only the handle value is copied, so both entries then refer to the same bitmap. The handle
    // held before is overwritten here without being released.
    m_hBitmap = source->m_hBitmap;
}

Xe_GridBitmapList::Xe_GridBitmapList() : Xe_ObjList(&Xe_GridBitmap::_XeGridBitmapHandler, 1) {}

int Xe_GridBitmapList::Add(const Xe_GridBitmap& entry) {
    return Xe_ObjList::Add(&entry);
}

// Searches with a temporary entry that has just the ID filled in, which is enough because the
// handler compares nothing else.
int Xe_GridBitmapList::FindBitmap(const Xe_WString& id) const {
    Xe_GridBitmap key;
    key.m_ImageID = id;
    return FindItem(&key);
}

Xe_GridBitmap* Xe_GridBitmapList::GetItem(int index) const {
    return static_cast<Xe_GridBitmap*>(Xe_ObjList::GetItem(index));
}

Xe_GridBitmap* Xe_GridBitmapList::GetSafeItem(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    return static_cast<Xe_GridBitmap*>(Xe_ObjList::GetSafeItem(index, 0));
}

// ---- area records

void Xe_GridCellPos::Reset() {
    // Row and column 0 are real positions, so -1 is used to show that the area has no cell.
    m_StartRow = m_StartCol = m_EndRow = m_EndCol = -1;
    m_StartPivotCol = m_EndPivotCol = -1;
    m_StartSubRow = m_EndSubRow = -1;
    m_AnchorCol = -1;
}
