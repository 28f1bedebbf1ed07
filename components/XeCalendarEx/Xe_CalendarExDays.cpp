// The calendar's day colours: the inner dataset and its columns, the rules built
// from its rows, the notifications that rebuild them, and the colours of one day.
#include <xeport/oleauto.h>

#include "components/XeCalendarEx/Xe_CalendarCellContext.h"
#include "components/XeCalendarEx/Xe_CalendarEx.h"
#include "components/XeCalendarEx/Xe_CalendarExWindows.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Builds colour rules from the rows of a dataset and answers which colours one day gets. The
// property setters, once a window lives, and the dataset's notifications lead to LoadDayColors,
// which empties m_dayRules and fills it again from the first row to the last. LookupDay only reads
// those rules, so a change in the dataset shows up after a rebuild and not before. For names
// inside rules it hands over a context whose variables are filled from the dataset's columns.
constexpr LONG kNoDataset = XE_MSG_NO_DATASET;
constexpr LONG kNoColumn = XE_MSG_NO_COLUMN;
constexpr int kRebuildSkipped = 20; // a load reason that leaves the rules as they are

// An empty text passes as well, because the loop never runs; LoadDayColors skips empty date cells
// before they get here.
bool AllDigits(const Xe_WString& text) {
    for (int i = 0, n = text.GetLength(); i < n; ++i)
        if (text.GetAt(i) < u'0' || text.GetAt(i) > u'9') return false;
    return true;
}

// A date cell: the locale's date forms first, then the digits "yyyyMMddHHmmss" with
// the parts left out at their lowest. Digits alone are always read as digits: the
// conversion would take them for a count of days. A text neither reads stays at
// day 0.
Xe_DateTime ReadDate(const Xe_WString& text) {
    Xe_DateTime value;
    if (AllDigits(text)) {
        value.SetDateTime(text);
        return value;
    }
    VARIANT source, date;
    VariantInit(&source);
    VariantInit(&date);
    source.vt = VT_BSTR;
    // The allocation gives null when memory runs out, so it is tested first in the chain below.
    // Both ways out clear source, which frees the string; date holds a plain number and needs no
    // clearing.
    source.bstrVal = SysAllocString(text);
    SYSTEMTIME parts{};
    if (source.bstrVal &&
        SUCCEEDED(VariantChangeTypeEx(&date, &source, LOCALE_USER_DEFAULT, 0, VT_DATE)) &&
        VariantTimeToSystemTime(date.date, &parts) &&
        value.SetDateTime(parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute,
                          parts.wSecond)) {
        VariantClear(&source);
        return value;
    }
    VariantClear(&source);
    // Reached when any step of the chain failed. The result of this last attempt is not tested, so
    // the caller gets whatever value then holds.
    value.SetDateTime(text);
    return value;
}

Xe_WString CellText(Xe_ExprDataset& rows, int row, const Xe_WString& column) {
    // An unnamed column reads like a null cell, as empty text. Colour columns are therefore
    // optional, and without a date column every row is skipped.
    if (column.IsEmpty()) return Xe_WString();
    Xe_Variant value;
    rows.GetColumn(row, column, value, -1);
    return value.vt == XE_VAR_NULL ? Xe_WString() : value.ToString();
}

Xe_CalendarWindowMakers s_makers = {&XeCalendarMakeDatePicker, &XeCalendarMakeMonthCalendar};

} // namespace

Xe_CalendarWindowMakers XeCalendarGetWindowMakers() {
    return s_makers;
}

// Returns the pair in force until now, so a caller can put it back later by passing it in again.
// The pair is shared by all calendars.
Xe_CalendarWindowMakers XeCalendarSetWindowMakers(const Xe_CalendarWindowMakers& makers) {
    const Xe_CalendarWindowMakers before = s_makers;
    s_makers = makers;
    return before;
}

// ---- the expressions' context

int Xe_CalendarCellContext::GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    if (!m_pRows || !m_pRows->IsColumn(name)) return XE_EXPR_NOTFOUND;
    Xe_Variable* cell = nullptr;
    // Names match without regard to case, so "Price" and "PRICE" share one variable.
    for (const auto& c : m_cells)
        if (c->GetId().CompareNoCase(name) == 0) cell = c.get();
    if (!cell) {
        // Each variable is allocated on its own, so the pointer given to info stays valid when the
        // vector grows.
        m_cells.push_back(std::make_unique<Xe_Variable>(name, Xe_Variant()));
        cell = m_cells.back().get();
    }
    // Read again on every call, also for a variable found above, so a value from an earlier lookup
    // is not reused.
    Xe_Variant value;
    m_pRows->GetColumn(name, value, -1);
    cell->SetVar(value);
    info.SetVarType(nullptr, name, cell);
    return XE_EXPR_KIND_VARIABLE;
}

// ---- the rules

bool Xe_CalendarEx::NamesColorColumn() const {
    // The date column does not count: without a colour column the dataset has nothing to paint,
    // and set_InnerDataset then does not bind it.
    return !m_strBackColorColumn.IsEmpty() || !m_strTextColorColumn.IsEmpty() ||
           !m_strRoundColorColumn.IsEmpty();
}

LONG Xe_CalendarEx::LoadDayColors() {
    if (IsDesignTime()) return 0;
    m_dayRules.Clear();
    // Repaints before the early returns below, so old colours vanish even when the load stops
    // there. The call at the end shows the new ones.
    RefreshWindow(1);
    if (m_strInnerDataset.IsEmpty()) return 0;
    Xe_DatasetComp* dataset =
        m_pContainer ? m_pContainer->GetDatasetComp(m_strInnerDataset) : nullptr;
    if (!dataset) {
        Report(kNoDataset, m_strInnerDataset);
        return -1;
    }
    const int rows = dataset->RowCount();
    // Without rows the columns are not checked, so an empty dataset reports no missing column.
    if (rows < 1) return 0;
    for (const Xe_WString* column :
         {&m_strDateColumn, &m_strTextColorColumn, &m_strBackColorColumn, &m_strRoundColorColumn}) {
        if (column->IsEmpty() || dataset->IsColumn(*column)) continue;
        if (dataset->RowCount() < 1 || dataset->ColCount() < 1) return 0;
        Report(kNoColumn, m_strInnerDataset, *column);
        return -1;
    }
    for (int i = 0; i < rows; ++i) {
        const Xe_WString date = CellText(*dataset, i, m_strDateColumn);
        if (date.IsEmpty()) continue;
        Xe_CalendarDayKey key;
        // A leading sign marks a rule text; anything else is read as a date.
        if (date.GetAt(0) == u'+' || date.GetAt(0) == u'-') {
            // A rule text that is no rule colours nothing.
            if (!key.Parse(date)) continue;
        } else {
            // A date no reader takes makes its rule on day 0, which no view shows:
            // a key of unset parts would colour every day.
            const int oneDate = Xe_CalendarDayKey::MASK_YEAR | Xe_CalendarDayKey::MASK_MONTH |
                                Xe_CalendarDayKey::MASK_DAY;
            // The key asks for year, month and day only: "20240305" and "20240305143000" both give
            // 5 March 2024.
            if (!key.FromDate(oneDate, ReadDate(date))) key.FromDate(oneDate, Xe_DateTime());
        }
        Xe_CalendarDayRules::SetColors(m_dayRules.Rule(key), i,
                                       CellText(*dataset, i, m_strTextColorColumn),
                                       CellText(*dataset, i, m_strBackColorColumn),
                                       CellText(*dataset, i, m_strRoundColorColumn));
    }
    RefreshWindow(1);
    return 0;
}

int Xe_CalendarEx::LookupDay(const Xe_DateTime& day, int trailing, Xe_CalendarDayPaint& paint) {
    // Reset first, so a caller that gets 0 from the early return does not see colours of the day
    // before.
    paint = Xe_CalendarDayPaint();
    if (m_dayRules.IsEmpty() || (trailing && !m_nUseTrailingDay)) return 0;
    if (!m_pCellContext) m_pCellContext = std::make_unique<Xe_CalendarCellContext>();
    // The dataset is looked up by name on each call instead of keeping a pointer between calls.
    // With null, the context finds no names.
    m_pCellContext->Use(m_pContainer && !m_strInnerDataset.IsEmpty()
                            ? m_pContainer->GetDatasetComp(m_strInnerDataset)
                            : nullptr);
    m_dayRules.Lookup(day, m_pCellContext.get(), paint);
    Xe_PlatformGlobal* global = m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr;
    // -1 stands for no colour and must stay as it is; other values are resolved to RGB.
    for (DWORD* color : {&paint.textColor, &paint.backColor, &paint.roundColor})
        if (*color != (DWORD)-1) *color = GetRGBColor(*color, global);
    return paint.matched;
}

// ---- the inner dataset and its columns

LONG Xe_CalendarEx::SetDayColumn(Xe_WString& field, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (xe_strcmp2W(text, field) == 0) return 0;
    field = text;
    // Before the window lives the name is only stored.
    return LiveWindow() ? LoadDayColors() : 0;
}

#define XE_CALENDAR_DAY_COLUMN(name, field)                                                        \
    LONG Xe_CalendarEx::get_##name(const Xe_VariantList*, Xe_Variant& result) {                    \
        result = field;                                                                            \
        return 0;                                                                                  \
    }                                                                                              \
    LONG Xe_CalendarEx::set_##name(const Xe_VariantList*, const Xe_Variant& value) {               \
        return SetDayColumn(field, value);                                                         \
    }
XE_CALENDAR_DAY_COLUMN(DateColumn, m_strDateColumn)
XE_CALENDAR_DAY_COLUMN(TextColorColumn, m_strTextColorColumn)
XE_CALENDAR_DAY_COLUMN(BackColorColumn, m_strBackColorColumn)
XE_CALENDAR_DAY_COLUMN(RoundColorColumn, m_strRoundColorColumn)
#undef XE_CALENDAR_DAY_COLUMN

LONG Xe_CalendarEx::get_InnerDataset(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strInnerDataset;
    return 0;
}

LONG Xe_CalendarEx::set_InnerDataset(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // A name that differs only in case counts as the same and the old spelling stays.
    if (!m_strInnerDataset.IsEmpty() && m_strInnerDataset.CompareNoCase(text) == 0) return 0;
    if (IsDesignTime() || !LiveWindow()) {
        m_strInnerDataset = text;
        return 0;
    }
    // The old name must be unbound while the field still holds it.
    DeleteBind(m_strInnerDataset, Xe_WString(), Xe_WString());
    m_strInnerDataset = text;
    // Binding may end with this component destroyed. The weak pointer is a local, so it can be
    // tested without touching a member; if it has expired, nothing of the object may be used.
    const std::weak_ptr<int> alive = m_life;
    if (!text.IsEmpty() && NamesColorColumn()) AddBind(text, Xe_WString(), Xe_WString());
    if (alive.expired()) return 0;
    return LoadDayColors();
}

// ---- notifications of the inner dataset

LONG Xe_CalendarEx::OnLoadCompleted(const Xe_WString& datasetId, int, const Xe_WString&,
                                    int reason) {
    if (reason == kRebuildSkipped || m_strInnerDataset.CompareNoCase(datasetId) != 0) return 0;
    return LoadDayColors();
}

LONG Xe_CalendarEx::OnColumnChanged(const Xe_WString& datasetId, const Xe_WString&,
                                    const Xe_Variant&, const Xe_Variant&, int) {
    return m_strInnerDataset.CompareNoCase(datasetId) == 0 ? LoadDayColors() : 0;
}

// Rules are stored with row numbers, and a deletion shifts the rows behind it, so all are rebuilt.
LONG Xe_CalendarEx::OnRowDeleted(const Xe_WString& datasetId, int, int) {
    return m_strInnerDataset.CompareNoCase(datasetId) == 0 ? LoadDayColors() : 0;
}
