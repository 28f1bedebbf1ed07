// One attribute of one cell: the routine that the format reader runs for every
// attribute of every cell, and that scripts run to change one attribute at run time.
// It holds the vocabulary of the whole grid: attribute names, value words and their
// codes, and how a value beginning with "expr:" becomes an expression.
#include "XePlatformLib/Xe_Container.h"
#include "grid/model/Xe_Grid.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_StrList.h"

namespace {

// One entry of a vocabulary table. Code() scans a table from the top and stops at the first match,
// so a word must stand only once in its table, while several words may share a code, as the
// input-method words below do.
struct Word {
    const WCHAR* word;
    int code;
};

// The code of a word (without regard to case), else other.
template <size_t N> int Code(const Word (&words)[N], const Xe_WString& text, int other) {
    // The fallback decides what an unlisted word means. Callers that pass 0 or 16 turn it into
    // that default; callers that pass the value's number let a script give the code itself, so an
    // integer 2 for "wordwrap" matches no word and is stored as 2.
    for (const Word& w : words)
        if (xe_stricmp2W(text, w.word) == 0) return w.code;
    return other;
}

// Display types: every word not listed is the default display, 16.
const Word kDisplays[] = {
    {u"normal", 16},   {u"number", 17},    {u"text", 18},       {u"exponent", 19}, {u"date", 20},
    {u"currency", 21}, {u"numberexp", 22}, {u"checkbox", 32},   {u"combo", 33},    {u"button", 34},
    {u"image", 48},    {u"bar", 49},       {u"bar_notext", 50}, {u"NULL", 153},
};

// Edit types: bits of text, integer, number, digits, upper and lower case, date,
// combo, check box, button and the regular-expression filter; every word not
// listed is 0, not editable.
const Word kEdits[] = {
    {u"normal", 1},          {u"integer", 2},     {u"number", 4},        {u"numchar", 16},
    {u"upper", 32},          {u"uppernum", 48},   {u"lower", 64},        {u"lowernum", 80},
    {u"alpha", 96},          {u"alnum", 112},     {u"date", 128},        {u"mask", 17},
    {u"maskinteger", 18},    {u"masknumber", 20}, {u"uppernumchar", 21}, {u"lowernumchar", 22},
    {u"upperchar", 23},      {u"lowerchar", 24},  {u"combo", 256},       {u"checkbox", 512},
    {u"expand", 768},        {u"button", 1026},   {u"regexpr", 1281},    {u"regexprupper", 1282},
    {u"regexprlower", 1283},
};

// No word has code 0 here, because 0 is what SetCellProp stores for a text that is not in the
// table. An unknown word therefore resets the alignment instead of keeping the old one.
const Word kAligns[] = {{u"left", 1}, {u"center", 2}, {u"right", 3}};
// The order differs from the horizontal table: 2 is the bottom and 3 the centre, whereas 2 is the
// centre for kAligns. The two sets of codes must not be exchanged.
const Word kVAligns[] = {{u"top", 1}, {u"bottom", 2}, {u"center", 3}};
const Word kSuppressAligns[] = {{u"first", 1}, {u"last", 2}, {u"middle", 3}};
const Word kCursors[] = {{u"cross", 1},   {u"hand", 2},  {u"help", 3}, {u"no", 4},
                         {u"uparrow", 5}, {u"ibeam", 6}, {u"wait", 7}};
const Word kScrollBars[] = {{u"none", 0}, {u"horz", 1}, {u"vert", 2}, {u"both", 3}};
const Word kBkImageAligns[] = {{u"stretch", 1}, {u"left", 2}, {u"right", 3}};
const Word kWordWraps[] = {{u"none", 0}, {u"word", 1}, {u"exchar", 2}, {u"allchar", 3}};
const Word kCellTypes[] = {{u"default", 0}, {u"head", 1}, {u"body", 2}, {u"summary", 3}};
// "false" has the code 1 rather than 0, so that a direction switched off by name stays distinct
// from 0, the code stored for an unlisted word.
const Word kLayoutRtls[] = {{u"false", 1}, {u"true", 2}, {u"language", 3}};
const Word kExpandShows[] = {{u"TRUE", 1}, {u"FALSE", 0}};
const Word kClipModes[] = {{u"excludespace", 1}, {u"includespace", 2}};
const Word kTrimTypes[] = {{u"none", 0}, {u"left", 1}, {u"right", 2}, {u"both", 3}};
// The negative codes leave zero and the positive numbers free: a value that is none of these words
// is stored as its own number.
const Word kAutoSizings[] = {{u"none", 0}, {u"auto", -1}, {u"keep", -9}};
const Word kTrueFalse[] = {{u"true", 1}, {u"false", 0}};
// Input-method items that ask for the native mode.
const Word kImeNatives[] = {
    {u"native", 1}, {u"hangul", 1}, {u"hanguel", 1}, {u"chinese", 1}, {u"japanese", 1}};

// The attributes, in the order their names are tested.
enum Attribute {
    // The enumerators are indexes into kAttributes, so a new attribute needs an entry here and a
    // row there at the same position. A shift in only one of them makes a name run the case of its
    // neighbour.
    A_COL,
    A_COLSPAN,
    A_ROW,
    A_ROWSPAN,
    A_BKCOLOR,
    A_BKCOLOR2,
    A_COLOR,
    A_TEXT,
    A_VALUE,
    A_EXPR,
    A_COLID,
    A_SUBSUMTEXT,
    A_SUBSUMEXPR,
    A_ALIGN,
    A_VALIGN,
    A_SUPPRESSALIGN,
    A_CURSOR,
    A_SUPPRESS,
    A_DISPLAY,
    A_FONT,
    A_MASK,
    A_EXPDEC,
    A_DOMAINID,
    A_EDIT,
    A_LIMIT,
    A_LIMITDEC,
    A_IMEMODE,
    A_USEIME,
    A_COMBODATASET,
    A_COMBODATA,
    A_COMBOCOL,
    A_COMBOTEXT,
    A_COMBOFILTER,
    A_REGEXPRFILTER,
    A_COMBOSELTEXT,
    A_COMBODISPLAYROWCNT,
    A_COMBODISPLAYNLTEXT,
    A_MULTILINE,
    A_CHECKLENGTH,
    A_BKIMAGEID,
    A_BUTTON3D,
    A_BKIMAGEALIGN,
    A_EXPANDSHOW,
    A_EXPANDCHAR,
    A_EXPANDIMAGE,
    A_EXPANDSIZE,
    A_EXPANDFONT,
    A_EXPANDCOLOR,
    A_EDITFONT,
    A_WORDWRAP,
    A_CELLTYPE,
    A_CELLSTYLE,
    A_LAYOUTRTL,
    A_DISPLAYMASKCHAR,
    A_SCROLLBAR,
    A_CLIPMODE,
    A_TRIMTYPE,
    A_AUTOSIZING,
    A_INPUTZEROTIME,
    A_COUNT
};

// What follows a change: the expression bookkeeping (E), the size information (S).
enum : int { AFTER_E = 1, AFTER_S = 2 };

// A row ties a name to the follow-up work of its attribute. SetCellProp reads it after the switch,
// so a case has no need to call the update routines itself.
struct AttributeRow {
    const WCHAR* name;
    int after;
};

// The size A_COUNT makes a surplus row a compile error, but a missing row compiles: the last entry
// is then filled with a null name, which FindAttribute would hand to the string comparison. A
// swapped pair of rows is not noticed by the compiler either.
const AttributeRow kAttributes[A_COUNT] = {
    {u"col", AFTER_S},
    {u"colspan", AFTER_S},
    {u"row", AFTER_S},
    {u"rowspan", AFTER_S},
    {u"bkcolor", AFTER_E},
    {u"bkcolor2", AFTER_E},
    {u"color", AFTER_E},
    {u"text", 0},
    {u"value", 0},
    {u"expr", AFTER_E},
    {u"colid", AFTER_S},
    {u"subsumtext", AFTER_S},
    {u"subsumexpr", AFTER_S},
    {u"align", AFTER_E},
    {u"valign", AFTER_E},
    {u"suppressalign", AFTER_E},
    {u"cursor", AFTER_E},
    {u"suppress", 0},
    {u"display", AFTER_E | AFTER_S},
    {u"font", AFTER_E | AFTER_S},
    {u"mask", AFTER_E | AFTER_S},
    {u"expdec", AFTER_S},
    {u"domainid", AFTER_S},
    {u"edit", AFTER_E},
    {u"limit", AFTER_E},
    {u"limitdec", AFTER_E},
    {u"imemode", 0},
    {u"useime", 0},
    {u"combodataset", 0},
    {u"combodata", 0},
    {u"combocol", 0},
    {u"combotext", 0},
    {u"combofilter", AFTER_E},
    {u"regexprfilter", 0},
    {u"comboseltext", 0},
    {u"combodisplayrowcnt", 0},
    {u"combodisplayNLtext", 0},
    {u"multiline", 0},
    {u"checklength", 0},
    {u"bkimageid", AFTER_E},
    {u"button3d", 0},
    {u"bkimagealign", AFTER_E},
    {u"expandshow", AFTER_E},
    {u"expandchar", AFTER_E},
    {u"expandimage", AFTER_E},
    {u"expandsize", 0},
    {u"expandfont", AFTER_E},
    {u"expandcolor", AFTER_E},
    {u"editfont", AFTER_E | AFTER_S},
    {u"wordwrap", AFTER_S},
    {u"celltype", AFTER_E},
    {u"cellstyle", 0},
    {u"layoutrtl", AFTER_E},
    {u"displaymaskchar", 0},
    {u"scrollbar", AFTER_E},
    {u"clipmode", 0},
    {u"trimtype", 0},
    {u"autosizing", AFTER_S},
    {u"InputZeroTime", 0},
};

// The names are compared without regard to case, so "BkColor" finds the row "bkcolor". The index
// found doubles as the Attribute value for the switch, and -1 makes SetCellProp leave the cell
// alone.
int FindAttribute(const Xe_WString& name) {
    for (int i = 0; i < A_COUNT; ++i)
        if (xe_stricmp2W(name, kAttributes[i].name) == 0) return i;
    return -1;
}

// A value beginning with "expr:" (any case) gives the source after the prefix.
bool ExprSource(const Xe_WString& text, Xe_WString& source) {
    // On false the source is left untouched, so callers may use it only after a true answer. The
    // length test comes first so that a text shorter than the prefix is turned away without
    // comparing.
    if (text.GetLength() < 5 || xe_strnicmpW(text, u"expr:", 5) != 0) return false;
    // The rest is taken as it stands, blanks included: "EXPR:a+b" gives "a+b", and "expr:" alone
    // gives an empty source but still counts as an expression.
    source = text.Mid(5);
    return true;
}

// Sources that differ only in case count as equal here, so the callers keep the stored expression
// and report no change for them.
bool Differs(const Xe_Expr& expr, const Xe_WString& source) {
    return xe_stricmp2W(expr.GetText(), source) != 0;
}

// Sets an int; 1 when it changed.
int Store(int& slot, int value) {
    if (slot == value) return 0;
    slot = value;
    return 1;
}

// Unlike the expression test above, this comparison is exact: going from "abc" to "ABC" is stored
// and counted as a change.
int Store(Xe_WString& slot, const Xe_WString& value) {
    if (xe_strcmp2W(slot, value) == 0) return 0;
    slot = value;
    return 1;
}

// An attribute whose code holds 255 while an expression gives it. The answer: the
// code changed or the expression was replaced (the caller decides what it reports).
int SetCoded(int& code, Xe_Expr& expr, const Xe_WString& text, int fixed) {
    Xe_WString source;
    if (ExprSource(text, source)) {
        // Both tests are needed. The marker code says that an expression is in force and the
        // source says which one; only when both agree is there nothing to do.
        if (code == XE_GRID_EXPRCODE && !Differs(expr, source)) return 0;
        expr.SetExpr(source);
        code = XE_GRID_EXPRCODE;
        return 1;
    }
    // The expression goes even when the code stays the same, so a fixed code is never left with an
    // old source beside it. Going from an expression to "center" moves the code from 255 to 2 and
    // answers 1; "center" once more answers 0.
    expr.Clear();
    return Store(code, fixed);
}

// A colour: an integer value is the colour itself; "expr:" marks the slot as given
// by the expression; other texts go to the colour parser. A fixed colour drops the
// expression unless keepExpr.
int SetColour(DWORD& colour, Xe_Expr& expr, const Xe_Variant& value, bool keepExpr) {
    DWORD fixed;
    // An integer must be caught before the conversion to text, since its bits are the colour as
    // given and need no parsing.
    if (value.vt == XE_VAR_INTEGER) {
        fixed = (DWORD)value.ToInteger();
    } else {
        const Xe_WString text = value.ToString();
        Xe_WString source;
        if (ExprSource(text, source)) {
            // The slot is compared before the marker is written below. A slot that held a fixed
            // colour counts as changed even if the stored source is the same, which happens when
            // keepExpr left the source behind.
            int changed = colour != XE_GRID_EXPRCOLOR;
            if (changed || Differs(expr, source)) {
                expr.SetExpr(source);
                changed = 1;
            }
            colour = XE_GRID_EXPRCOLOR;
            return changed;
        }
        fixed = (DWORD)GetColorValue(text, 0, nullptr);
    }
    // With keepExpr the source stays stored, and only the marker in the slot tells whether it is
    // in force. Code that reads such a colour must test the slot and not whether the expression
    // has a text.
    if (!keepExpr) expr.Clear();
    if (colour == fixed) return 0;
    colour = fixed;
    return 1;
}

// A fixed value with an is-expression flag beside it. The setter of the expression
// sets the flag, drops the old expression and stores the source.
template <class SetExprFn>
int SetFlagged(const int& flag, const Xe_Expr& expr, const Xe_WString& text, SetExprFn setExpr,
               bool sourceOnly = false) {
    // There are three answers: -1 for a fixed value, which is not stored here, 0 for the
    // expression already in force, and 1 for one just set. Callers therefore test for a negative
    // result before they use it as a change.
    Xe_WString source;
    if (!ExprSource(text, source)) return -1; // a fixed value: the caller stores it
    // The flag matters because a fixed value may leave the old source stored. After "expr:a", then
    // "x", then "expr:a" again, the sources match but the flag is 0, so the expression is set anew
    // instead of being ignored.
    if (!Differs(expr, source) && (flag || sourceOnly)) return 0;
    setExpr(source);
    return 1;
}

} // namespace

int Xe_Grid::SetCellProp(Xe_GridCell* cell, const Xe_WString& name, const Xe_Variant* value,
                         int sizeFlag) {
    // The answer 0 covers missing arguments and unknown names as well as an unchanged value, so a
    // caller cannot tell an error from a value that was already there.
    if (!cell || !value || name.IsEmpty()) return 0;
    const int attribute = FindAttribute(name);
    if (attribute < 0) return 0;

    Xe_GridDispInfo& disp = cell->m_DispInfo;
    Xe_GridEditInfo& edit = cell->m_EditInfo;
    // Both readings are made once for all cases. Word and string attributes use the text, counts
    // and positions the number, and some use the number as the fallback of a word table.
    const Xe_WString text = value->ToString();
    const int number = value->ToInteger();
    int changed = 0;

    // A fixed value after a flag: stored, the flag cleared; a change when either moved.
    auto fixedFlagged = [&](int& flag, auto& slot, const auto& fixed) {
        // The flag is read before it is cleared, so that leaving an expression counts as a change
        // even when the fixed value equals the one still in the slot. The slot is written in
        // either case.
        int moved = flag;
        flag = 0;
        moved |= Store(slot, fixed);
        return moved;
    };
    // A font: a fixed description replaces the one in force when its text differs; an
    // expression is kept beside it. Either way the handle made for the old one goes.
    auto setFont = [&](Xe_FontInfo& font, HFONT& handle, int& flag, Xe_Expr& expr,
                       void (Xe_GridDispInfo::*setExpr)(const Xe_WString&), bool sourceOnly) {
        // Only a real handle is given back, and only through the container. The slot is set to
        // null in every case, so that a destroyed handle cannot be used or destroyed a second
        // time.
        auto release = [&]() {
            if (handle && handle != XE_GRID_NOFONT && m_pContainer)
                m_pContainer->DestroyFont(handle);
            handle = nullptr;
        };
        Xe_WString source;
        if (ExprSource(text, source)) {
            // The handle goes before the sources are compared, so setting the same expression
            // again also discards the font made so far, although the answer may be 0.
            release();
            if (!Differs(expr, source) && (flag || sourceOnly)) return 0;
            (disp.*setExpr)(source);
            return 1;
        }
        // A fixed font drops the expression, as a copy of the cell does.
        flag = 0;
        expr.Clear();
        if (xe_strcmp2W(text, font.GetStr()) == 0) return 0;
        release();
        int unused = 0;
        font.SetStr(text, unused);
        return 1;
    };

    // Cases that do not touch `changed` store their value and still answer 0, as the combo column
    // names, "useime" and "multiline" do. The return value says what is reported, not whether
    // something was written.
    switch (attribute) {
    case A_COL:
        changed = Store(cell->m_Col, number);
        break;
    case A_COLSPAN:
        changed = Store(cell->m_ColSpan, number);
        break;
    case A_ROW:
        changed = Store(cell->m_Row, number);
        break;
    case A_ROWSPAN:
        changed = Store(cell->m_RowSpan, number);
        break;
    case A_BKCOLOR:
        changed = SetColour(cell->m_BkColor, cell->m_BkColorExpr, *value, false);
        // The second background follows the first until it is given a colour of its own.
        if (cell->m_BkColor2 == XE_GRID_NOCOLOR || cell->m_BkColor2Follow == 1) {
            // Colour and expression are copied together so that a marker colour keeps its source.
            // Starting with no second colour, a red "bkcolor" makes both red and a blue one then
            // makes both blue; after a green "bkcolor2" the flag is 0 and the next "bkcolor" moves
            // only the first.
            cell->m_BkColor2 = cell->m_BkColor;
            cell->m_BkColor2Expr = cell->m_BkColorExpr;
            cell->m_BkColor2Follow = 1;
        }
        break;
    case A_BKCOLOR2: {
        // A colour of its own ends the following; an expression leaves it.
        const DWORD before = cell->m_BkColor2;
        Xe_WString source;
        const bool isExpr = value->vt != XE_VAR_INTEGER && ExprSource(text, source);
        changed = SetColour(cell->m_BkColor2, cell->m_BkColor2Expr, *value, false);
        if (!isExpr && cell->m_BkColor2 != before) cell->m_BkColor2Follow = 0;
        break;
    }
    case A_COLOR:
        changed = SetColour(cell->m_Color, cell->m_ColorExpr, *value, false);
        break;
    case A_TEXT:
    case A_VALUE:
        // A non-empty expression and a bound column show before the text.
        if (cell->m_ValueKind != XE_GRID_VALUE_TEXT || xe_strcmp2W(text, cell->m_Text) != 0) {
            const bool exprShown =
                cell->m_ValueKind == XE_GRID_VALUE_EXPR && !cell->m_Expr.GetText().IsEmpty();
            if (!exprShown && cell->m_ValueKind != XE_GRID_VALUE_COLUMN)
                cell->m_ValueKind = XE_GRID_VALUE_TEXT;
            // The text is stored even while an expression or a column is shown, so it is ready
            // when the cell falls back to it. Equal text also counts as a change as long as the
            // kind is another one.
            cell->m_Text = text;
            changed = 1;
        }
        break;
    case A_EXPR:
        // An empty source keeps the old one stored but shows the column or the text; a
        // source set again afterwards shows again.
        if (xe_strcmp2W(text, cell->m_Expr.GetText()) != 0 ||
            (!text.IsEmpty() && cell->m_ValueKind != XE_GRID_VALUE_EXPR)) {
            if (!text.IsEmpty()) {
                cell->m_ValueKind = XE_GRID_VALUE_EXPR;
                cell->m_Expr.SetExpr(text);
            } else if (cell->m_ValueKind == XE_GRID_VALUE_EXPR) {
                // The fallback follows the order of precedence: a cell with a column id shows its
                // column again, and only a cell without one shows its text. Cells that were not
                // showing an expression keep their kind.
                cell->m_ValueKind =
                    cell->m_ColID.IsEmpty() ? XE_GRID_VALUE_TEXT : XE_GRID_VALUE_COLUMN;
            }
            changed = 1;
        }
        break;
    case A_COLID:
        if (cell->m_ValueKind != XE_GRID_VALUE_COLUMN || xe_strcmp2W(text, cell->m_ColID) != 0) {
            const bool exprShown =
                cell->m_ValueKind == XE_GRID_VALUE_EXPR && !cell->m_Expr.GetText().IsEmpty();
            // A column takes over from a plain text but not from a non-empty expression. In that
            // case the id is only stored, and it shows once the expression is emptied.
            if (!exprShown) cell->m_ValueKind = XE_GRID_VALUE_COLUMN;
            cell->m_ColID = text;
            changed = 1;
        }
        break;
    case A_SUBSUMTEXT:
        changed = Store(cell->m_SubSumText, text);
        break;
    case A_SUBSUMEXPR:
        if (xe_strcmp2W(text, cell->m_SubSumExpr.GetText()) != 0) {
            // As for "expr", the whole value is the source and no "expr:" prefix is removed,
            // because the attribute can hold nothing but an expression.
            cell->m_SubSumExpr.SetExpr(text);
            changed = 1;
        }
        break;
    case A_ALIGN:
        changed = SetCoded(cell->m_Align, cell->m_AlignExpr, text, Code(kAligns, text, 0));
        break;
    case A_VALIGN:
        changed = SetCoded(cell->m_VAlign, cell->m_VAlignExpr, text, Code(kVAligns, text, 0));
        break;
    case A_SUPPRESSALIGN:
        changed = SetCoded(cell->m_SuppressAlign, cell->m_SuppressAlignExpr, text,
                           Code(kSuppressAligns, text, 0));
        break;
    case A_CURSOR: {
        // Only a new expression is reported: the cursor shows at the next move anyway.
        Xe_WString source;
        const bool isExpr = ExprSource(text, source);
        const int moved =
            SetCoded(cell->m_Cursor, cell->m_CursorExpr, text, Code(kCursors, text, 0));
        changed = isExpr && moved;
        break;
    }
    case A_SUPPRESS:
        // The number carries two things for the suppression code: its magnitude is the level, and
        // in a pivot grid its sign is the direction, negative for columns and positive for rows. 0
        // means that the cell does not take part.
        changed = Store(cell->m_Suppress, number);
        break;
    case A_DISPLAY: {
        Xe_WString source;
        if (ExprSource(text, source)) {
            if (disp.m_DisplayType != XE_GRID_EXPRDISPLAY || Differs(disp.m_TypeExpr, source)) {
                disp.SetTypeExpr(source);
                changed = 1;
            }
        } else {
            const int code = Code(kDisplays, text, 16);
            // The old type has to be compared before the setter runs. The setter is called even
            // for an equal type, so whatever else it does happens on each fixed value.
            changed = disp.m_DisplayType != code;
            disp.SetDisplayType(code);
        }
        break;
    }
    case A_FONT:
        changed = setFont(disp.m_Font, disp.m_hFont, disp.m_FontIsExpr, disp.m_FontExpr,
                          &Xe_GridDispInfo::SetFontExpr, false);
        break;
    case A_MASK: {
        const int set = SetFlagged(disp.m_MaskIsExpr, disp.m_MaskExpr, text,
                                   [&](const Xe_WString& s) { disp.SetMaskExpr(s); });
        if (set >= 0) {
            changed = set;
        } else if (disp.m_MaskIsExpr || xe_strcmp2W(text, disp.m_Mask) != 0) {
            // The flag is cleared here since the helper leaves fixed values to its caller. Because
            // the condition tests the flag too, a mask equal to the stored one still ends the
            // expression.
            disp.m_MaskIsExpr = 0;
            disp.SetMaskStr(text);
            changed = 1;
        }
        break;
    }
    case A_EXPDEC:
        cell->m_ExpDec = number;
        changed = 1;
        break;
    case A_DOMAINID:
        cell->m_DomainID = text;
        // The pointer belongs to the old id and must go with it, or the cell would go on using the
        // former domain. No comparison is made, so setting the same id again also resets it and
        // reports a change.
        cell->m_pDomain = nullptr;
        changed = 1;
        break;
    case A_EDIT: {
        Xe_WString source;
        if (ExprSource(text, source)) {
            if (edit.m_EditType != XE_GRID_EXPREDIT || Differs(edit.m_TypeExpr, source)) {
                edit.SetTypeExpr(source);
                changed = 1;
            }
        } else {
            const int code = Code(kEdits, text, 0);
            changed = edit.m_EditType != code;
            edit.SetEditType(code);
        }
        // This works one way only: the first cell that gets an edit type turns editing on in an
        // editable grid, while setting cells back to 0 does not turn it off here.
        if (m_Editable == 1 && m_EditOn == 0 && edit.m_EditType != 0) m_EditOn = 1;
        break;
    }
    case A_LIMIT:
    case A_LIMITDEC: {
        // Never reported; an expression is always taken anew.
        const bool isLimit = attribute == A_LIMIT;
        // The two attributes share this code through references to their own flag and expression.
        // A fixed number leaves the old source stored, so readers have to go by the flag.
        int& flag = isLimit ? edit.m_LimitIsExpr : edit.m_LimitDecIsExpr;
        Xe_Expr& expr = isLimit ? edit.m_LimitExpr : edit.m_LimitDecExpr;
        Xe_WString source;
        if (ExprSource(text, source)) {
            flag = 1;
            expr.Clear();
            expr.SetExpr(source);
        } else {
            flag = 0;
            (isLimit ? edit.m_Limit : edit.m_LimitDec) = number;
        }
        break;
    }
    case A_IMEMODE: {
        int mode = -1;
        // The flag is cleared on each call, so "keep" holds only if the new list names it again.
        // It is not part of the answer, which compares the mode alone.
        edit.m_ImeKeep = 0;
        if (text.IsEmpty() || xe_stricmp2W(text, u"NONE") == 0) {
            mode = -1;
        } else if (xe_stricmp2W(text, u"eng") == 0 || xe_stricmp2W(text, u"english") == 0) {
            mode = 0;
        } else {
            mode = 0;
            Xe_WStrList items;
            items.Parse(text, u",", 0, 1, 1, 1, 1, 0);
            // The items are applied from left to right and their bits add up: "native,full" gives
            // 1 | 8 = 9. "english" wipes what came before it, so "full,english,katakana" ends as
            // 2. Unknown items add nothing.
            for (int i = 0, n = items.Count(); i < n; ++i) {
                const Xe_WString& item = items[i];
                if (Code(kImeNatives, item, 0))
                    mode |= 1;
                else if (xe_stricmp2W(item, u"katakana") == 0)
                    mode |= 2;
                else if (xe_stricmp2W(item, u"full") == 0)
                    mode |= 8;
                else if (xe_stricmp2W(item, u"english") == 0)
                    mode = 0;
                else if (xe_stricmp2W(item, u"keep") == 0)
                    edit.m_ImeKeep = 1;
            }
        }
        changed = Store(edit.m_ImeMode, mode);
        break;
    }
    case A_USEIME:
        edit.m_UseIme = number;
        break;
    case A_COMBODATASET:
        edit.m_ComboDataset = text;
        break;
    case A_COMBODATA:
    case A_COMBOCOL:
        // A text column that named the old code column follows it.
        if (xe_stricmp2W(edit.m_ComboText, edit.m_ComboCol) == 0) edit.m_ComboText = text;
        // The old code column is overwritten only after the test above has used it. With both
        // columns "cd", a new "id" moves both; with the text column "nm" only the code column
        // moves. Two empty names count as equal, so the first code column also fills an unset text
        // column.
        edit.m_ComboCol = text;
        break;
    case A_COMBOTEXT:
        edit.m_ComboText = text;
        break;
    case A_COMBOFILTER:
        if (SetFlagged(edit.m_ComboFilterIsExpr, edit.m_ComboFilterExpr, text,
                       [&](const Xe_WString& s) { edit.SetComboFilterExpr(s); }) < 0) {
            edit.m_ComboFilterIsExpr = 0;
            edit.m_ComboFilter = text;
        }
        break;
    case A_REGEXPRFILTER:
        if (SetFlagged(edit.m_RegExprFilterIsExpr, edit.m_RegExprFilterExpr, text,
                       [&](const Xe_WString& s) { edit.SetRegExprFilterExpr(s); }) < 0) {
            edit.m_RegExprFilterIsExpr = 0;
            edit.m_RegExprFilter = text;
        }
        break;
    case A_COMBOSELTEXT:
        edit.m_ComboSelText = text;
        break;
    case A_COMBODISPLAYROWCNT:
        edit.m_ComboDisplayRowCnt = number;
        break;
    case A_COMBODISPLAYNLTEXT:
        disp.SetComboDisplayNLtext(number);
        break;
    case A_MULTILINE:
        edit.m_MultiLine = number;
        break;
    case A_CHECKLENGTH:
        edit.m_CheckLength = text;
        break;
    case A_BKIMAGEID: {
        const int set =
            SetFlagged(disp.m_BkImageIsExpr, disp.m_BkImageExpr, text, [&](const Xe_WString& s) {
                disp.SetBkImageIDExpr(s);
                // The fixed id is dropped with the switch to an expression, so no stale image name
                // stays beside it. The fixed branch below fills it again and clears the flag.
                disp.m_BkImageID.Empty();
            });
        changed = set >= 0 ? set : fixedFlagged(disp.m_BkImageIsExpr, disp.m_BkImageID, text);
        break;
    }
    case A_BUTTON3D:
        changed = disp.m_Button3D != number;
        disp.SetButton3D(number);
        break;
    case A_BKIMAGEALIGN: {
        const int code = Code(kBkImageAligns, text, 0);
        changed = disp.m_BkImageAlign != code;
        disp.SetBkImageAlign(code);
        break;
    }
    case A_EXPANDSHOW: {
        const int set = SetFlagged(disp.m_ExpandShowIsExpr, disp.m_ExpandShowExpr, text,
                                   [&](const Xe_WString& s) { disp.SetExpandShowExpr(s); });
        changed = set >= 0 ? set
                           : fixedFlagged(disp.m_ExpandShowIsExpr, disp.m_ExpandShow,
                                          Code(kExpandShows, text, number));
        break;
    }
    case A_EXPANDCHAR: {
        const int set = SetFlagged(disp.m_ExpandCharIsExpr, disp.m_ExpandCharExpr, text,
                                   [&](const Xe_WString& s) { disp.SetExpandCharExpr(s); });
        changed = set >= 0 ? set : fixedFlagged(disp.m_ExpandCharIsExpr, disp.m_ExpandChar, text);
        break;
    }
    case A_EXPANDIMAGE: {
        const int set = SetFlagged(disp.m_ExpandImageIsExpr, disp.m_ExpandImageExpr, text,
                                   [&](const Xe_WString& s) { disp.SetExpandImageExpr(s); });
        changed = set >= 0 ? set : fixedFlagged(disp.m_ExpandImageIsExpr, disp.m_ExpandImage, text);
        break;
    }
    case A_EXPANDSIZE:
        changed = disp.m_ExpandSize != number;
        disp.SetExpandSize(number);
        break;
    case A_EXPANDFONT:
        changed = setFont(disp.m_ExpandFont, disp.m_hExpandFont, disp.m_ExpandFontIsExpr,
                          disp.m_ExpandFontExpr, &Xe_GridDispInfo::SetExpandFontExpr, true);
        break;
    case A_EXPANDCOLOR:
        // A fixed colour leaves the old expression stored, unused.
        changed = SetColour(disp.m_ExpandColor, disp.m_ExpandColorExpr, *value, true);
        break;
    case A_EDITFONT:
        changed = setFont(disp.m_EditFont, disp.m_hEditFont, disp.m_EditFontIsExpr,
                          disp.m_EditFontExpr, &Xe_GridDispInfo::SetEditFontExpr, true);
        break;
    case A_WORDWRAP: {
        const int code = Code(kWordWraps, text, number);
        changed = disp.m_WordWrap != code;
        disp.SetWordWrap(code);
        break;
    }
    case A_CELLTYPE: {
        const int set = SetFlagged(disp.m_CellTypeIsExpr, disp.m_CellTypeExpr, text,
                                   [&](const Xe_WString& s) { disp.SetCellTypeExpr(s); });
        changed = set >= 0 ? set
                           : fixedFlagged(disp.m_CellTypeIsExpr, disp.m_CellType,
                                          Code(kCellTypes, text, 0));
        break;
    }
    case A_CELLSTYLE:
        // An empty value is ignored, so a style cannot be taken away through this attribute, and a
        // name that differs only in case is not applied again.
        if (!text.IsEmpty() && xe_stricmp2W(text, disp.m_CellStyle) != 0) {
            SetCellStyle(cell, text);
            changed = 1;
        }
        break;
    case A_LAYOUTRTL: {
        const int set = SetFlagged(disp.m_LayoutRtlIsExpr, disp.m_LayoutRtlExpr, text,
                                   [&](const Xe_WString& s) { disp.SetLayoutRtlExpr(s); });
        changed = set >= 0 ? set
                           : fixedFlagged(disp.m_LayoutRtlIsExpr, disp.m_LayoutRtl,
                                          Code(kLayoutRtls, text, 0));
        break;
    }
    case A_DISPLAYMASKCHAR: {
        // Only the first character counts: "*#" gives '*'. An empty value brings back the
        // underscore, so the mask character is never missing.
        const WCHAR c = text.IsEmpty() ? u'_' : text.GetAt(0);
        changed = edit.m_DisplayMaskChar != c;
        edit.SetDisplayMaskChar(c);
        break;
    }
    case A_SCROLLBAR: {
        Xe_WString source;
        if (ExprSource(text, source)) {
            if (edit.m_ScrollBar != XE_GRID_EXPRCODE || Differs(edit.m_ScrollExpr, source)) {
                edit.SetScrollExpr(source);
                changed = 1;
            }
        } else {
            // An empty value keeps the bars there are; a fixed value always reports.
            if (!text.IsEmpty()) {
                edit.m_ScrollExpr.Clear();
                edit.m_ScrollBar = Code(kScrollBars, text, 0);
            }
            changed = 1;
        }
        break;
    }
    case A_CLIPMODE:
        // This and the trim type are stored without being reported, and an unlisted word falls
        // back to the number of the value.
        edit.m_ClipMode = Code(kClipModes, text, number);
        break;
    case A_TRIMTYPE:
        edit.m_TrimType = Code(kTrimTypes, text, number);
        break;
    case A_AUTOSIZING:
        cell->m_AutoSizing = Code(kAutoSizings, text, number);
        changed = 1;
        break;
    case A_INPUTZEROTIME:
        edit.m_InputZeroTime = Code(kTrueFalse, text, number);
        break;
    default:
        break;
    }

    // The follow-up does not depend on `changed`, because some cases store without reporting: an
    // expression for "limit" answers 0 but still needs the expression bookkeeping. The size
    // information also needs a sizeFlag of 1; with another value the caller has to see to it.
    const int after = kAttributes[attribute].after;
    if (after & AFTER_E) UpdateExprInfo();
    if ((after & AFTER_S) && sizeFlag == 1) UpdateSizeInfo(3);
    return changed ? 1 : 0;
}
