// The text of a cell on a row, and the typed values behind it: every text the grid
// draws, measures, exports or hands to a script comes from here. The source is the
// subtotal text or expression on subtotal rows, else the fixed text, the value
// expression or the bound column; the value is then formatted by the cell's display
// type, its mask and its own type.
#include <algorithm>
#include <cmath>

#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_Currency.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeBaseLib/Xe_AString.h"
#include "components/mask/Xe_MEStrLogic.h"
#include "grid/model/Xe_Grid.h"
#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// These codes share one switch with the XE_GRID_DISP_ constants in GetDisplayCellText, so no value
// here may equal one of those.
enum : int {
    DISP_EXPONENT = 19,
    DISP_DATE = 20,
    DISP_CURRENCY = 21,
    DISP_NUMBEREXP = 22,
    DISP_COMBO = 33,
    DISP_BUTTON = 34,
    DISP_BAR = 49,
    DISP_BAR_NOTEXT = 50,
    DISP_NULL = 153,
};

// Where a value came from: its formatting differs by source.
enum class From { SUBTOTAL, TEXT, EXPR, COLUMN };

// A dataset that exists but has no columns counts as none: an expression could read nothing from
// it.
bool HasColumns(const Xe_Dataset* dataset) {
    return dataset && dataset->GetColCount() > 0;
}

// Empty text counts as blank too, since the loop then finds nothing to reject.
bool IsBlank(const Xe_WString& text) {
    for (int i = 0, n = text.GetLength(); i < n; ++i) {
        const WCHAR c = text.GetAt(i);
        if (c != u'\t' && c != u'\n' && c != u'\r' && c != u' ') return false;
    }
    return true;
}

// The empty result of the text operations.
int Empty(int& emptyFlag, Xe_WString& text) {
    // The flag is only ever raised here and is not lowered on success, so callers must set it to 0
    // before they call. The returned 0 stands in the place of a value type.
    emptyFlag = 1;
    text.Empty();
    return 0;
}

// A value as it comes back through the locale code page, as a mask text travels.
Xe_WString ThroughCodePage(const Xe_Variant& value) {
    // The text goes out to bytes and back, so a character that the code page lacks may not survive
    // the trip.
    const Xe_AString bytes = value.ToAString(0);
    return Xe_WString((const char*)bytes, -1, 0);
}

} // namespace

void Xe_Grid::RunExpr(Xe_Dataset* dataset, Xe_Expr& expr, int row, int col, Xe_Variant& value) {
    // The context is a member shared by all expressions of the grid, so it must be moved to this
    // row and column before each run; otherwise the expression would read the cell evaluated
    // before it.
    PositionContext(dataset, row, col);
    value.Clear();
    // A failed run may leave something half written in the value, so it is cleared and callers see
    // the same as for no result.
    if (expr.ExecExpr(&m_DatasetCtx, value) < 0) value.Clear();
}

// ---- masks

Xe_WString Xe_Grid::CellMaskText(Xe_GridCell* cell, Xe_Dataset* dataset, int row, int col,
                                 int cached) {
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    if (!disp.m_MaskIsExpr) return disp.m_Mask;
    Xe_Variant value;
    // The cached way asks SlotValue for property 8, whose slot index sits at position 8 - 6 = 2 of
    // the array; the two numbers must change together. If no slot value can be had the mask is
    // empty, which GetCellStrMask treats as no mask. The other way evaluates the expression
    // afresh.
    if (cached) {
        const int index = disp.m_ExprSlot[8 - 6];
        if (!SlotValue(disp.m_MaskExpr, 8, index, row, col, value, dataset)) return Xe_WString();
    } else {
        RunExpr(dataset, disp.m_MaskExpr, row, col, value);
    }
    return ThroughCodePage(value);
}

Xe_WString Xe_Grid::GetCellStrMask(Xe_GridCell* cell, Xe_Dataset* dataset, int row, int col,
                                   Xe_Variant value) {
    // The plain text is prepared first because it is the answer whenever there is no cell, no
    // mask, or a mask expression that yields nothing.
    const Xe_WString text = value.ToString();
    if (!cell || (!cell->m_DispInfo.m_MaskIsExpr && cell->m_DispInfo.m_Mask.IsEmpty()))
        return text;
    const Xe_WString mask = CellMaskText(cell, dataset, row, col, 1);
    if (mask.IsEmpty()) return text;
    // One mask object is created on first use and then serves every cell, so it still holds the
    // previous cell's settings. Both properties are therefore set on each call, and before the
    // value, so that the text is laid out by this cell's mask.
    if (!m_pMaskLogic) m_pMaskLogic = new Xe_MEStrLogic;
    m_pMaskLogic->SetProperty(u"displaymaskchar", Xe_Variant(u" "));
    m_pMaskLogic->SetProperty(u"mask", Xe_Variant(mask));
    m_pMaskLogic->SetValue(text);
    return m_pMaskLogic->GetDisplayText();
}

Xe_WString Xe_Grid::GetMaskToExcelFormat(Xe_GridCell* cell, Xe_Dataset* dataset, int row,
                                         int col, int display, int escape) {
    if (!cell) return Xe_WString();
    // The last argument 0 evaluates a mask expression directly and bypasses the slot cache that
    // drawing uses.
    Xe_WString mask = CellMaskText(cell, dataset, row, col, 0);
    if (mask.IsEmpty()) return mask;
    if (escape == 1) {
        // Each separator gets a backslash so that it is kept as a literal character. With the #
        // step below, the number mask #,##0.00 becomes \#\,\#\#0\.00.
        if (display == XE_GRID_DISP_NUMBER || display == DISP_NUMBEREXP) {
            mask.Replace(u",", u"\\,");
            mask.Replace(u".", u"\\.");
        } else if (display == DISP_DATE) {
            // A slash turns into three backslashes and a slash, and the month letter becomes small
            // because Excel writes months with m: yyyy/MM comes out as yyyy\\\/mm.
            mask.Replace(u"/", u"\\\\\\/");
            mask.Replace(u"M", u"m");
        }
        // These two are escaped for every display type, dates included, once escape is 1. Without
        // escape only the month letter of a date mask changes.
        mask.Replace(u"#", u"\\#");
        mask.Replace(u"@", u"\\@");
    } else if (display == DISP_DATE) {
        mask.Replace(u"M", u"m");
    }
    return mask;
}

// ---- the text of a cell

int Xe_Grid::GetCellStr(int source, int display, Xe_Dataset* dataset, int row, Xe_GridCell* cell,
                        int col, int localeFormat, int& emptyFlag, Xe_WString& text,
                        int guardOff) {
    // The result is the type of the value behind the text, or 0 when there is nothing to show; the
    // flag tells an empty cell apart from one with text.
    if (!cell) return Empty(emptyFlag, text);
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    // Negative rows are not data rows, so the level is asked only from row 0 on; a level above 0
    // marks a subtotal.
    const bool subtotalRow = row >= 0 && GetRowLevel(row) > 0;

    // Without a dataset an expression of the row has nothing to read.
    if (!HasColumns(dataset) && !guardOff && row >= 0) {
        // An expression as the mask is enough to empty the cell, even if its text is fixed,
        // because the mask would need a row to read as well. A nonzero guardOff skips this whole
        // check.
        if (!cell->m_Expr.GetText().IsEmpty() || disp.m_MaskIsExpr) return Empty(emptyFlag, text);
        // The subtotal expression matters only where it would be used: on a subtotal row or in a
        // column that has a level of its own.
        if (!cell->m_SubSumExpr.GetText().IsEmpty() &&
            (subtotalRow || (col >= 0 && GetColLevel(col) > 0)))
            return Empty(emptyFlag, text);
    }

    // A value's text by display type, mask and type.
    auto format = [&](const Xe_Variant& value, From from) -> int {
        auto datePattern = [&](bool byType) -> Xe_WString {
            // Fixed text does not use a mask expression; it goes on to the stored mask and then to
            // the short date pattern d.
            if (disp.m_MaskIsExpr && from != From::TEXT) {
                Xe_Variant mask;
                RunExpr(dataset, disp.m_MaskExpr, row, col, mask);
                return mask.ToString();
            }
            if (!disp.m_Mask.IsEmpty()) return disp.m_Mask;
            // A subtotal that is a date only by its type, with no locale format wanted, gets an
            // empty pattern. That reaches ToString as a null pointer, leaving the choice of format
            // to it.
            if (byType && from == From::SUBTOTAL && !localeFormat) return Xe_WString();
            return Xe_WString(u"d");
        };
        // The date test comes first, so a date value is written as a date even when the cell's
        // display type is currency.
        if (display == DISP_DATE || value.vt == XE_VAR_DATE) {
            // Only a cell set to show dates is checked for blanks: a column holding three spaces
            // then shows nothing instead of a converted date.
            if (display == DISP_DATE && IsBlank(value.ToString())) return Empty(emptyFlag, text);
            const Xe_WString pattern = datePattern(display != DISP_DATE);
            text = value.ToDateTime().ToString(pattern.IsEmpty() ? nullptr : (const WCHAR*)pattern);
            return XE_VAR_DATE;
        }
        if (display == DISP_CURRENCY || value.vt == XE_VAR_CURRENCY) {
            const Xe_Currency amount = value.ToCurrency();
            text = localeFormat ? amount.GetFormatString(0) : amount.ToString();
            return XE_VAR_CURRENCY;
        }
        if (value.vt == XE_VAR_STRING) {
            const Xe_WString own = value.ToString();
            if (own.IsEmpty()) return Empty(emptyFlag, text);
            text = GetCellStrMask(cell, dataset, row, col, value);
            // A text that comes out as the mask itself had nothing to fill it.
            if (from == From::COLUMN && text == disp.m_Mask) text = own;
            return XE_VAR_STRING;
        }
        // Numbers from expressions and subtotals leave here with their own type and without the
        // mask; only column values reach the mask handling below.
        if (from != From::COLUMN) {
            text = value.ToString();
            return value.vt;
        }
        // A mask expression is applied to the value's text, while a stored mask is applied to the
        // number through its already separated parts, such as grouping and decimals.
        if (disp.m_MaskIsExpr) {
            Xe_Variant mask;
            RunExpr(dataset, disp.m_MaskExpr, row, col, mask);
            const Xe_WString pattern = mask.ToString();
            if (pattern.IsEmpty())
                text = value.ToString();
            else
                text.MaskStr(value.ToString(), pattern);
        } else if (!disp.m_Mask.IsEmpty()) {
            text = Xe_GridWin32::GetNumberFormatW(value.ToDouble(), disp.m_MaskGrouping,
                                                  disp.m_MaskIntPlaces, disp.m_MaskDecimals,
                                                  disp.m_MaskIntDigits, disp.m_MaskMinDecimals,
                                                  0, 1, 0);
        } else {
            text = value.ToString();
        }
        // A formatted column value is reported as a string even if the column holds a number,
        // unlike the expression case above, which reports the value's own type.
        return XE_VAR_STRING;
    };
    // An evaluated value: null (or the kind 1 beside it) shows nothing.
    auto evaluated = [&](Xe_Expr& expr, From from) -> int {
        Xe_Variant value;
        RunExpr(dataset, expr, row, col, value);
        if (value.vt <= 1) return Empty(emptyFlag, text);
        return format(value, from);
    };

    // On a subtotal row the expression wins over the fixed subtotal text, and both win over the
    // requested source. A cell with neither goes on to its ordinary source.
    if (subtotalRow) {
        if (!cell->m_SubSumExpr.GetText().IsEmpty())
            return evaluated(cell->m_SubSumExpr, From::SUBTOTAL);
        if (!cell->m_SubSumText.IsEmpty()) {
            // The subtotal text is passed on as written: neither the mask nor the display type
            // touches it.
            text = cell->m_SubSumText;
            return XE_VAR_STRING;
        }
    }

    // With no source given, the first one filled in is taken: expression, then column, then fixed
    // text. A cell with none gets -1, which ends in the default branch as empty.
    if (source == XE_GRID_VALUE_NONE) {
        source = !cell->m_Expr.GetText().IsEmpty() ? XE_GRID_VALUE_EXPR
                 : !cell->m_ColID.IsEmpty()        ? XE_GRID_VALUE_COLUMN
                 : !cell->m_Text.IsEmpty()         ? XE_GRID_VALUE_TEXT
                                                   : -1;
    }
    switch (source) {
    case XE_GRID_VALUE_TEXT:
        // Fixed text is converted only for a date display. For the others it just passes through
        // the mask, so a currency cell shows its fixed text without currency formatting.
        if (display == DISP_DATE) return format(Xe_Variant(cell->m_Text), From::TEXT);
        text = GetCellStrMask(cell, dataset, row, col, Xe_Variant(cell->m_Text));
        return XE_VAR_STRING;
    case XE_GRID_VALUE_EXPR:
        return evaluated(cell->m_Expr, From::EXPR);
    case XE_GRID_VALUE_COLUMN: {
        Xe_Variant value;
        if (dataset) dataset->GetColumn(row, cell->m_ColID, value, col);
        if (value.vt == XE_VAR_NULL) return Empty(emptyFlag, text);
        return format(value, From::COLUMN);
    }
    default:
        return Empty(emptyFlag, text);
    }
}

// ---- the combo text

int Xe_Grid::GetCellLookupStr(Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col,
                              Xe_WString& text) {
    // Only a code that the combo dataset does not contain gives -1; every other outcome gives 0.
    // GetDisplayCellText relies on this to decide on its fallback.
    if (!cell) return 0;
    Xe_Variant code;
    if (dataset) dataset->GetColumn(row, cell->m_ColID, code, col);
    if (code.vt == XE_VAR_NULL) {
        text.Empty();
        return 0;
    }
    const Xe_GridEditInfo& edit = cell->m_EditInfo;
    const Xe_WString codeText = code.ToString();
    // A lookup needs both the code column and the text column; with either one unset the raw code
    // is shown, without the mask.
    if (edit.m_ComboCol.IsEmpty() || edit.m_ComboText.IsEmpty()) {
        text = codeText;
        return 0;
    }
    Xe_ExprDataset* combo = m_pContainer ? m_pContainer->GetChildDataset(edit.m_ComboDataset) : nullptr;
    Xe_Dataset* comboData = combo ? combo->GetDataset() : nullptr;
    // Here text is left as the caller passed it, so the caller should start with an empty string.
    if (!comboData) return 0;
    const Xe_Variant* found = comboData->LookupDataText(edit.m_ComboCol, codeText, edit.m_ComboText);
    if (!found) {
        text.Empty();
        return -1;
    }
    text = found->ToString();
    // Only the stored mask is applied to the looked-up text; a mask expression is not evaluated on
    // this path.
    if (!cell->m_DispInfo.m_Mask.IsEmpty()) {
        Xe_WString masked;
        masked.MaskStr(text, cell->m_DispInfo.m_Mask);
        text = masked;
    }
    return 0;
}

// ---- typed readers

int Xe_Grid::ReadCellValue(int source, Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col,
                           Xe_Variant& value) {
    // A result of 1 says that the source was handled, not that a value was found: the value may
    // still be null and callers test for that. Fixed text and an unset source give 0, as this
    // method does not choose a source the way GetCellStr does.
    value.Clear();
    switch (source) {
    case XE_GRID_VALUE_EXPR:
        if (!HasColumns(dataset)) return 0;
        RunExpr(dataset, cell->m_Expr, row, col, value);
        return 1;
    case XE_GRID_VALUE_COLUMN:
        if (dataset) dataset->GetColumn(row, cell->m_ColID, value, col);
        return 1;
    default:
        return 0;
    }
}

int Xe_Grid::ReadCellNumber(int source, Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col,
                            int& emptyFlag, double& number, int exp) {
    // Every empty outcome also sets the number to 0, which lets a mask that shows zeros format an
    // empty cell. The result still carries the type, where one is known.
    auto empty = [&](int result) {
        emptyFlag = 1;
        number = 0;
        return result;
    };
    if (!cell) return empty(0);
    int result = 0;
    bool haveValue = false;
    Xe_Variant value;
    // The order matches GetCellStr: subtotal expression, subtotal text, then the source. Thus a
    // subtotal text of 12.5 gives the number 12.5 with the string type, whatever the source says.
    if (row >= 0 && GetRowLevel(row) > 0 && !cell->m_SubSumExpr.GetText().IsEmpty()) {
        if (!HasColumns(dataset)) return empty(0);
        RunExpr(dataset, cell->m_SubSumExpr, row, col, value);
        haveValue = true;
    } else if (row >= 0 && GetRowLevel(row) > 0 && !cell->m_SubSumText.IsEmpty()) {
        number = cell->m_SubSumText.ToDouble();
        result = XE_VAR_STRING;
    } else if (source == XE_GRID_VALUE_TEXT) {
        if (cell->m_Text.IsEmpty()) return empty(XE_VAR_STRING);
        number = cell->m_Text.ToDouble();
        result = XE_VAR_STRING;
    } else {
        if (!ReadCellValue(source, dataset, row, cell, col, value)) return empty(0);
        haveValue = true;
    }
    if (haveValue) {
        result = value.vt;
        if (value.vt == XE_VAR_NULL) return empty(result);
        // An empty string counts as no value rather than as zero.
        if (value.vt == XE_VAR_STRING && value.ToString().IsEmpty()) return empty(result);
        number = value.ToDouble();
    }
    // An infinite result, as a division by zero can give, is treated as empty and not formatted.
    if (xe_isinf(number)) return empty(result);
    // Removes rounding residue: 0.1 + 0.2 - 0.3 leaves about 5.6e-17, which becomes a plain 0.
    // Exponent readers pass exp as 1 and keep such small numbers, since 1e-12 is meaningful in
    // that notation.
    if (!exp && std::fabs(number) < 1e-10) number = 0;
    return result;
}

int Xe_Grid::GetCellNumber(int source, Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col,
                           int& emptyFlag, double& number) {
    return ReadCellNumber(source, dataset, row, cell, col, emptyFlag, number, 0);
}

int Xe_Grid::GetCellNumberExp(int source, Xe_Dataset* dataset, int row, Xe_GridCell* cell,
                              int col, int& emptyFlag, double& number) {
    return ReadCellNumber(source, dataset, row, cell, col, emptyFlag, number, 1);
}

int Xe_Grid::GetCellCurrency(int source, Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col,
                             int& emptyFlag, Xe_Currency& currency) {
    // The method returns 0 in every case, so the flag is the only sign that tells an empty cell
    // from an amount of zero.
    auto empty = [&]() {
        emptyFlag = 1;
        currency = Xe_Currency();
        return 0;
    };
    if (!cell) return empty();
    Xe_Variant value;
    if (row >= 0 && GetRowLevel(row) > 0 && !cell->m_SubSumExpr.GetText().IsEmpty()) {
        RunExpr(dataset, cell->m_SubSumExpr, row, col, value);
    } else if (row >= 0 && GetRowLevel(row) > 0 && !cell->m_SubSumText.IsEmpty()) {
        currency = Xe_Currency((const WCHAR*)cell->m_SubSumText);
        return 0;
    } else if (source == XE_GRID_VALUE_TEXT) {
        if (cell->m_Text.IsEmpty()) return empty();
        // The text is turned into a currency directly, without passing through a double.
        currency = Xe_Currency((const WCHAR*)cell->m_Text);
        return 0;
    } else if (!ReadCellValue(source, dataset, row, cell, col, value)) {
        return empty();
    }
    if (value.vt == XE_VAR_NULL || (value.vt == XE_VAR_STRING && value.ToString().IsEmpty()))
        return empty();
    currency = value.ToCurrency();
    return 0;
}

// The result is the integer behind the cell and is not reduced to 0 or 1. The source is the cell's
// own kind, with no choice made for an unset one.
int Xe_Grid::GetCellChecked(Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col) {
    if (!cell) return 0;
    switch (cell->m_ValueKind) {
    case XE_GRID_VALUE_TEXT:
        return cell->m_Text.IsEmpty() ? 0 : Xe_Variant(cell->m_Text).ToInteger();
    case XE_GRID_VALUE_EXPR: {
        if (!HasColumns(dataset)) return 0;
        Xe_Variant value;
        RunExpr(dataset, cell->m_Expr, row, col, value);
        return value.vt == XE_VAR_NULL ? 0 : value.ToInteger();
    }
    case XE_GRID_VALUE_COLUMN: {
        if (!dataset) return 0;
        Xe_Variant value;
        if (row < 0 || GetRowLevel(row) <= 0) {
            dataset->GetColumn(row, cell->m_ColID, value, col);
            return value.ToInteger();
        }
        // A subtotal row is checked when every row it sums is.
        int last = 0;
        // Runs from the row index of the subtotal, held at 0 or above, up to the row before it:
        // index 4 for row 7 covers rows 4, 5 and 6. Values 1, 1, 0 give 0 at the first zero,
        // values 1, 1, 2 give the last one, 2, and an empty range gives 0.
        for (int r = std::max(0, dataset->GetRowIndex(row)); r < row; ++r) {
            // Cleared before each read so that the previous row's value cannot count for this one.
            value.Clear();
            dataset->GetColumn(r, cell->m_ColID, value, col);
            last = value.ToInteger();
            if (last == 0) return 0;
        }
        return last;
    }
    default:
        return 0;
    }
}

// ---- the value a cell displays

int Xe_Grid::GetDisplayCellText(Xe_Dataset* dataset, Xe_GridCell* cell, int row, int col,
                                int suppression, Xe_Variant& value, int allowed) {
    // When a cell turns out empty, most branches below leave value untouched and still return 0,
    // so the caller should pass in a cleared value.
    if (!dataset || !cell) return -1;
    Xe_GridDispInfo& disp = cell->m_DispInfo;

    int suppressed = 0;
    if (m_IsPivot) {
        // In a pivot grid one band with suppression is enough to consider all cells that ask for
        // it. Data rows and cells with a negative column use the caller's mode, while rows -1 and
        // -2 have the fixed modes 17 and 18.
        const bool any = m_HeadCells.m_SuppressSpan || m_BodyCells.m_SuppressSpan ||
                         m_SummCells.m_SuppressSpan;
        if (any && cell->m_Suppress != 0) {
            if (row >= 0 || col < 0)
                suppressed = GetSuppressText(row, cell, col, suppression, 0);
            else if (row == -1)
                suppressed = GetSuppressText(row, cell, col, 17, 0);
            else if (row == -2)
                suppressed = GetSuppressText(row, cell, col, 18, 0);
        }
    } else if (suppression != 0 && m_BodyCells.m_SuppressSpan && cell->m_Suppress > 0) {
        // Outside a pivot the caller's argument only switches suppression on; the mode passed
        // along is -1.
        suppressed = GetSuppressText(row, cell, col, -1, 0);
    }
    if (!allowed) suppressed = 0;
    // What a cell shows; a repeat shows the null string instead.
    auto show = [&](const Xe_WString& text) {
        if (suppressed)
            value = Xe_WString();
        else
            value = text;
    };

    const int kind = cell->m_ValueKind;
    int empty = 0;
    Xe_WString text;
    const int display = GetDisplayValue(cell, row, col);
    switch (display) {
    case XE_GRID_DISP_NUMBER:
    case DISP_NUMBEREXP: {
        double number = 0;
        if (display == XE_GRID_DISP_NUMBER)
            GetCellNumber(kind, dataset, row, cell, col, empty, number);
        else
            GetCellNumberExp(kind, dataset, row, cell, col, empty, number);
        // An empty cell is skipped unless its mask shows zeros; the reader has set the number to
        // 0, so that is what gets formatted.
        if (empty && !disp.m_MaskZero) break;
        // This must come before the formatting, which reads its parts from the same display info.
        // The info belongs to the cell and not to the row, so the change outlasts this call and is
        // made anew for each row.
        if (disp.m_MaskIsExpr) {
            Xe_Variant mask;
            GetCellExprValue(disp.m_MaskExpr, row, col, mask);
            disp.SetMaskStr(mask.ToString());
        }
        if (!disp.m_Mask.IsEmpty()) {
            text = disp.m_MaskPrefix;
            text += display == XE_GRID_DISP_NUMBER
                        ? Xe_GridWin32::GetNumberFormatW(number, disp.m_MaskGrouping,
                                                         disp.m_MaskIntPlaces, disp.m_MaskDecimals,
                                                         disp.m_MaskIntDigits,
                                                         disp.m_MaskMinDecimals, 0, 1, 0)
                        : [&] {
                              Xe_WString t;
                              t.NumFormatExp(number, disp.m_MaskGrouping, disp.m_MaskDecimals);
                              return t;
                          }();
            text += disp.m_MaskSuffix;
        } else if (display == XE_GRID_DISP_NUMBER) {
            text = Xe_GridWin32::GetNumberFormatW(number, disp.m_MaskGrouping, -1, 0);
        } else {
            text.NumFormatExp(number, disp.m_MaskGrouping, -1);
        }
        if (!text.IsEmpty()) show(text);
        break;
    }
    case DISP_EXPONENT: {
        double number = 0;
        // Uses the reader that keeps tiny numbers, so 0.000000000001 is not flattened to 0 before
        // the exponent is written.
        GetCellNumberExp(kind, dataset, row, cell, col, empty, number);
        if (empty) break;
        text.ExponentFormat(number, cell->m_ExpDec);
        if (!text.IsEmpty()) show(text);
        break;
    }
    case DISP_CURRENCY: {
        Xe_Currency amount;
        GetCellCurrency(kind, dataset, row, cell, col, empty, amount);
        if (empty) break;
        text = amount.GetFormatString(0);
        if (!text.IsEmpty()) show(text);
        break;
    }
    case XE_GRID_DISP_CHECKBOX:
        // The check state is stored as a number rather than text and bypasses show, so a repeated
        // check box is not hidden.
        value = (LONG)GetCellChecked(dataset, row, cell, col);
        break;
    case DISP_COMBO:
        // If the code is not in the combo dataset and the cell allows it, the code itself is shown
        // by its own type and mask. Otherwise the text stays empty and value is not written.
        if (GetCellLookupStr(dataset, row, cell, col, text) == -1 && disp.m_ComboDisplayNLtext == 1)
            GetCellStr(kind, DISP_COMBO, dataset, row, cell, col, 1, empty, text, 0);
        if (!text.IsEmpty()) show(text);
        break;
    case DISP_BUTTON:
    case XE_GRID_DISP_IMAGE:
        // Read as plain text without locale format. The result is stored even when empty, and
        // suppression does not apply.
        GetCellStr(kind, XE_GRID_DISP_TEXT, dataset, row, cell, col, 0, empty, text, 0);
        value = text;
        break;
    case DISP_BAR: {
        double number = 0;
        int emptyNumber = 0;
        // Text and number are both needed: if either is empty, the cell shows nothing. When both
        // are there the text is stored, and the number serves only if the text is an empty string
        // and it is above 0.
        GetCellStr(kind, XE_GRID_DISP_TEXT, dataset, row, cell, col, 1, empty, text, 0);
        GetCellNumber(kind, dataset, row, cell, col, emptyNumber, number);
        if (empty || emptyNumber) break;
        if (!text.IsEmpty())
            value = text;
        else if (number > 0)
            value = number;
        break;
    }
    case DISP_BAR_NOTEXT:
    case DISP_NULL:
        value = Xe_WString();
        break;
    default:
        // The remaining display types take the locale format, and the kind may be unset, as
        // GetCellStr then picks the source itself.
        GetCellStr(kind, display, dataset, row, cell, col, 1, empty, text, 0);
        if (!empty && !text.IsEmpty()) show(text);
        break;
    }
    return 0;
}
