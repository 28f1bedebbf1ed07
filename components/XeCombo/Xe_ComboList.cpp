// The combo's list and selection: the items of its inner dataset or Contents, the
// lookups between index, code and text, the window's entries, the selection changed
// three ways at once with its write-back, the first selection, and the dataset
// notifications.
#include <utility>

#include "components/XeCombo/Xe_Combo.h"
#include "XeComCtl/Xe_ComText.h"
#include "components/XeCombo/Xe_ComboWin32.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr int kNoDataset = XE_MSG_NO_DATASET;
constexpr int kNoColumn = XE_MSG_NO_COLUMN;
constexpr int kNoColumns = XE_MSG_WARN_NO_CODE_DATA_COLUMN;
constexpr int kBadContents = XE_MSG_CONTENTS_LOAD;
constexpr int kNoVariable = XE_MSG_BIND_NO_VARIABLE;

bool IsRecord(const Xe_DOMElement* element) {
    return element && xe_stricmp2W(element->GetTag(), u"Record") == 0;
}

// A null answer means go on; just the text FALSE, in capitals or not, or 0 cancels. An empty
// string therefore goes on as well.
bool Cancels(const Xe_Variant& answer) {
    if (answer.vt == XE_VAR_NULL) return false;
    const Xe_WString text = answer.ToString();
    return xe_stricmp2W(text, u"FALSE") == 0 || xe_stricmp2W(text, u"0") == 0;
}

// The raised update counter for a scope.
class Updating {
public:
    explicit Updating(Xe_Combo& combo) : m_combo(combo), m_life(combo.Life()) {
        m_combo.BeginUpdate();
    }
    ~Updating() {
        if (!m_life.expired()) m_combo.EndUpdate();
    }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;

private:
    Xe_Combo& m_combo;
    std::weak_ptr<int> m_life;
};

} // namespace

// ---- the sources

const Xe_DOMElement* Xe_Combo::ContentsList() const {
    for (int i = 0; i < m_contents.Count(); ++i) {
        const Xe_DOMElement* e = m_contents.GetItem(i);
        if (e && xe_stricmp2W(e->GetTag(), u"Contents") == 0) return e;
    }
    return nullptr;
}

const Xe_DOMElement* Xe_Combo::RecordAt(int index) const {
    const Xe_DOMElement* list = ContentsList();
    if (!list || index < 0 || index >= list->GetChildCount()) return nullptr;
    const Xe_DOMElement* child = list->GetChildItem(index);
    return IsRecord(child) ? child : nullptr;
}

Xe_DatasetComp* Xe_Combo::InnerComp(bool report) {
    Xe_DatasetComp* comp = m_pContainer ? m_pContainer->GetDatasetComp(m_strInnerDataset) : nullptr;
    if (!comp && report) Report(kNoDataset, m_strInnerDataset);
    return comp;
}

// Null covers several cases, and the callers then answer -1. An unset column or a dataset with no
// rows is silent, as it is ordinary while data is still to come; a missing dataset or column is
// reported.
Xe_DatasetComp* Xe_Combo::InnerRows(const Xe_WString& column) {
    Xe_DatasetComp* comp = InnerComp(true);
    if (!comp || column.IsEmpty() || comp->ColCount() < 1 || comp->GetRowCount() < 1)
        return nullptr;
    if (!comp->IsColumn(column)) {
        Report(kNoColumn, m_strInnerDataset, column);
        return nullptr;
    }
    return comp;
}

// ---- lookups

int Xe_Combo::FindIndexByText(const Xe_WString& text, int prefix) {
    auto compare = m_nSearch == XE_COMBO_FILTERED ? &xe_stricmp2W : &xe_strcmp2W;
    const int length = text.GetLength();
    int remembered = -1;
    // 1: the row is the answer; 0: go on.
    auto consider = [&](int row, const Xe_WString& t) {
        if (!prefix) return t.GetLength() == length && compare(t, text) == 0;
        // An exact match anywhere wins over a prefix match found earlier. With rows "Seoul
        // Station" and "Seoul", the text "Seoul" remembers row 0 and then returns row 1, while
        // "Seo" runs to the end and returns row 0. An empty text has no prefix match and finds
        // just an empty row.
        if (compare(t, text) == 0) return true;
        if (remembered < 0 && length > 0 && length < t.GetLength() &&
            compare(t.Left(length), text) == 0)
            remembered = row;
        return false;
    };
    if (!m_strInnerDataset.IsEmpty()) {
        const Xe_WString column = TextCol();
        Xe_DatasetComp* comp = InnerRows(column);
        if (!comp) return -1;
        const int rows = comp->GetRowCount();
        for (int i = 0; i < rows; ++i) {
            Xe_Variant cell;
            if (comp->GetColumn(i, column, cell, -1) != 1) continue;
            if (consider(i, cell.ToString())) return i;
        }
        return remembered;
    }
    const Xe_DOMElement* list = ContentsList();
    if (!list) return -1;
    for (int i = 0; i < list->GetChildCount(); ++i) {
        const Xe_DOMElement* child = list->GetChildItem(i);
        if (!IsRecord(child)) continue;
        if (consider(i, child->GetAttrStr(u"Data"))) return i;
    }
    return remembered;
}

// Codes are compared as text, so a number 1 finds the code "1". Null finds nothing, and a null
// cell is passed over, so an empty code does not match it. The first matching row wins.
int Xe_Combo::FindIndexByCode(const Xe_Variant& value) {
    if (value.vt == XE_VAR_NULL) return -1;
    const Xe_WString code = value.ToString();
    if (!m_strInnerDataset.IsEmpty()) {
        const Xe_WString column = CodeCol();
        Xe_DatasetComp* comp = InnerRows(column);
        if (!comp) return -1;
        const int rows = comp->GetRowCount();
        for (int i = 0; i < rows; ++i) {
            Xe_Variant cell;
            if (comp->GetColumn(i, column, cell, -1) != 1 || cell.vt == XE_VAR_NULL) continue;
            if (xe_strcmp2W(cell.ToString(), code) == 0) return i;
        }
        return -1;
    }
    const Xe_DOMElement* list = ContentsList();
    if (!list) return -1;
    for (int i = 0; i < list->GetChildCount(); ++i) {
        const Xe_DOMElement* child = list->GetChildItem(i);
        if (IsRecord(child) && xe_strcmp2W(child->GetAttrStr(u"Code"), code) == 0) return i;
    }
    return -1;
}

Xe_Variant Xe_Combo::GetCodeOfIndex(int index) {
    if (index < 0) return Xe_Variant();
    if (!m_strInnerDataset.IsEmpty()) {
        Xe_DatasetComp* comp = InnerComp(true);
        const Xe_WString column = CodeCol();
        if (!comp || column.IsEmpty() || index >= comp->GetRowCount()) return Xe_Variant();
        Xe_Variant cell;
        if (comp->GetColumn(index, column, cell, -1) != 1) return Xe_Variant();
        return cell;
    }
    const Xe_DOMElement* record = RecordAt(index);
    return record ? Xe_Variant(record->GetAttrStr(u"Code")) : Xe_Variant();
}

// Without prefix, a dataset is searched in its stored rows, so a text on a row the filter hides
// still yields a code, though FindIndexByText returns -1 for it. With prefix, or with Contents,
// the code is that of the index found and the two agree.
Xe_Variant Xe_Combo::FindCodeByText(const Xe_WString& text, int prefix) {
    if (text.IsEmpty()) return Xe_Variant();
    if (!m_strInnerDataset.IsEmpty() && !prefix) {
        Xe_DatasetComp* comp = InnerComp(false);
        if (!comp || (m_strCodeColumn.IsEmpty() && m_strDataColumn.IsEmpty())) return Xe_Variant();
        const Xe_WString codeColumn = CodeCol(), textColumn = TextCol();
        if (!comp->IsColumn(codeColumn) || !comp->IsColumn(textColumn)) return Xe_Variant();
        const Xe_Dataset* stored = comp->GetSafeDataset();
        const int row = stored->LookupDataRowNF(textColumn, text, 0, -1);
        if (row < 0) return Xe_Variant();
        const Xe_Variant* cell = stored->GetColumnNF(row, (const WCHAR*)codeColumn);
        return cell ? Xe_Variant(cell->ToString()) : Xe_Variant();
    }
    return GetCodeOfIndex(FindIndexByText(text, prefix));
}

Xe_WString Xe_Combo::GetTextOfIndex(int index) {
    if (index < 0) return Xe_WString();
    if (!m_strInnerDataset.IsEmpty()) {
        Xe_DatasetComp* comp = InnerComp(true);
        const Xe_WString column = TextCol();
        if (!comp || column.IsEmpty() || index >= comp->GetRowCount()) return Xe_WString();
        Xe_Variant cell;
        if (comp->GetColumn(index, column, cell, -1) != 1) return Xe_WString();
        return cell.ToString();
    }
    const Xe_DOMElement* record = RecordAt(index);
    return record ? record->GetAttrStr(u"Data") : Xe_WString();
}

// The rows the filter leaves visible are tried first and the stored rows after them, so a code
// present in both gets the text of the visible row. With Contents the text is that of the first
// record with the code.
Xe_WString Xe_Combo::GetTextOfCode(const Xe_Variant& value) {
    if (value.vt == XE_VAR_NULL) return Xe_WString();
    if (m_strInnerDataset.IsEmpty()) return GetTextOfIndex(FindIndexByCode(value));
    Xe_DatasetComp* comp = InnerComp(false);
    if (!comp || (m_strCodeColumn.IsEmpty() && m_strDataColumn.IsEmpty())) return Xe_WString();
    const Xe_WString codeColumn = CodeCol(), textColumn = TextCol();
    if (!comp->IsColumn(codeColumn) || !comp->IsColumn(textColumn)) return Xe_WString();
    const Xe_WString code = value.ToString();
    const int rows = comp->GetRowCount();
    for (int i = 0; i < rows; ++i) {
        Xe_Variant cell;
        if (comp->GetColumn(i, codeColumn, cell, -1) != 1 || cell.vt == XE_VAR_NULL) continue;
        if (xe_strcmp2W(cell.ToString(), code) != 0) continue;
        Xe_Variant shown;
        comp->GetColumn(i, textColumn, shown, -1);
        return shown.ToString();
    }
    // A code the filter hides still shows its text.
    const Xe_Dataset* stored = comp->GetSafeDataset();
    const int all = stored->GetRowCountNF();
    for (int i = 0; i < all; ++i) {
        const Xe_Variant* cell = stored->GetColumnNF(i, (const WCHAR*)codeColumn);
        if (!cell || cell->vt == XE_VAR_NULL || xe_strcmp2W(cell->ToString(), code) != 0) continue;
        const Xe_Variant* shown = stored->GetColumnNF(i, (const WCHAR*)textColumn);
        return shown ? shown->ToString() : Xe_WString();
    }
    return Xe_WString();
}

int Xe_Combo::GetListCount() {
    if (!m_strInnerDataset.IsEmpty()) {
        Xe_DatasetComp* comp = InnerComp(false);
        return comp ? comp->GetRowCount() : 0;
    }
    const Xe_DOMElement* list = ContentsList();
    return list ? list->GetChildCount() : 0;
}

// take is called once for each index in order, with an empty text where a cell cannot be read or a
// child is no record, so the caller's numbering stays in step with the list.
void Xe_Combo::ForEachItemText(const std::function<void(int, const Xe_WString&)>& take) {
    if (!m_strInnerDataset.IsEmpty()) {
        // The dataset and its column are found once, not for every row.
        Xe_DatasetComp* comp = InnerComp(true);
        const Xe_WString column = TextCol();
        const int rows = comp ? comp->GetRowCount() : 0;
        const int at = comp && !column.IsEmpty() ? comp->DsGetColIndex(column) : -1;
        const Xe_WString none;
        for (int i = 0; i < rows; ++i) {
            const Xe_Variant* cell = at >= 0 ? comp->GetColumn(i, at, -1) : nullptr;
            if (cell)
                take(i, cell->ToString());
            else
                take(i, none);
        }
        return;
    }
    const Xe_DOMElement* list = ContentsList();
    const Xe_WString none;
    for (int i = 0; list && i < list->GetChildCount(); ++i) {
        const Xe_DOMElement* child = list->GetChildItem(i);
        take(i, IsRecord(child) ? child->GetAttrStr(u"Data") : none);
    }
}

// ---- the window's entries

LONG Xe_Combo::LoadList() {
    if (!m_pWindow || !m_pWindow->m_hWnd) return -1;
    const std::weak_ptr<int> alive = m_life;
    // The search popup's rows name items of the list being replaced.
    m_pWindow->CancelSearch();
    // Drawing is off while the entries are rebuilt and goes back to m_bRedraw, not simply on, so a
    // combo that has its own drawing switched off stays so.
    m_pWindow->SetRedraw(0);
    LONG status = 0;
    {
        Updating updating(*this);
        // The old entries go first, so a way out below that adds none leaves an empty list and not
        // the previous one.
        m_pWindow->ResetItems();
        if (!m_strInnerDataset.IsEmpty()) {
            Xe_DatasetComp* comp = InnerComp(true);
            if (!comp) {
                status = 0;
            } else if (m_strDataColumn.IsEmpty()) {
                // A code column alone never fills the list.
                if (!IsDesignTime()) {
                    if (m_pContainer && m_pContainer->IsSystemLogMode() && !WarningsDisabled())
                        Report(kNoColumns, m_strID);
                    status = kNoColumns;
                }
            } else if (comp->ColCount() > 0 && comp->GetRowCount() > 0) {
                if (!comp->IsColumn(m_strDataColumn)) {
                    Report(kNoColumn, m_strInnerDataset, m_strDataColumn);
                } else if (!comp->IsColumn(CodeCol())) {
                    Report(kNoColumn, m_strInnerDataset, CodeCol());
                } else {
                    const int rows = comp->GetRowCount();
                    for (int i = 0; i < rows; ++i) m_pWindow->InsertItem(i);
                }
            }
        } else if (m_contents.Count() > 0) {
            const Xe_DOMElement* list = ContentsList();
            if (!list) {
                status = -1;
            } else {
                for (int i = 0; i < list->GetChildCount(); ++i) {
                    const Xe_DOMElement* child = list->GetChildItem(i);
                    // One wrong child rejects the whole list: with two records and then another
                    // tag, the two entries already made are removed again. Indexes would otherwise
                    // point at children that have neither code nor text.
                    if (!IsRecord(child)) {
                        Xe_WString detail;
                        detail.Format(u"Have wrong tag name \"%s\"!",
                                      child ? (const WCHAR*)child->GetTag() : u"");
                        Report(kBadContents, detail);
                        m_pWindow->ResetItems();
                        status = kBadContents;
                        break;
                    }
                    m_pWindow->InsertItem(i);
                }
            }
        }
    }
    if (!alive.expired() && m_pWindow) m_pWindow->SetRedraw(m_bRedraw);
    return status;
}

// ---- the selection

bool Xe_Combo::RequestEdit() {
    // A refusal, which is any result but 0, disables the window until a later request is granted;
    // it then returns to m_bEnable, so a combo disabled on its own account stays disabled. The
    // select methods ask here before they touch the selection.
    if (FireOnRequestEdit(Xe_WString(u"Value")) != 0) {
        m_bNotRequestEdit = 1;
        if (m_pWindow && m_pWindow->m_hWnd) m_pWindow->EnableWindow(FALSE);
        return false;
    }
    m_bNotRequestEdit = 0;
    if (m_pWindow && m_pWindow->m_hWnd) m_pWindow->EnableWindow(m_bEnable);
    return true;
}

// Sends the new value on just when it differs from the old one. The handler may destroy the combo,
// so the nesting counter is lowered again only if the token lives, and a caller has to check the
// life itself, as the status does not tell it.
LONG Xe_Combo::WriteBack(const Xe_Variant& oldValue) {
    if (m_value.Compare(oldValue) == 0) return 0;
    const std::weak_ptr<int> alive = m_life;
    ++m_nEventNesting;
    const LONG status = FireOnChanged(Xe_WString(u"Value"), m_value);
    if (!alive.expired()) --m_nEventNesting;
    return status;
}

// A handler of the write-back may have changed the selection, in the members or in the window. The
// members rule: index and text are put back into the window where they differ.
void Xe_Combo::Resync() {
    if (IsInit() || IsDesignTime() || !m_pWindow || !m_pWindow->m_hWnd) return;
    Updating updating(*this);
    if (m_pWindow->GetIndex() != m_nIndex) m_pWindow->SetIndex(m_nIndex);
    if (m_pWindow && xe_strcmp2W(m_pWindow->GetWindowText(), m_strText) != 0)
        m_pWindow->SetText(m_strText);
}

void Xe_Combo::Show(int index, const Xe_WString& text) {
    if (!m_pWindow || !m_pWindow->m_hWnd) return;
    Updating updating(*this);
    // The text is set after the index, so that it stands whatever SetIndex has put in the field. A
    // bound combo relies on this for a code without an entry: index -1, yet possibly a text.
    m_pWindow->SetIndex(index);
    m_pWindow->SetText(text);
}

// The window comes first, then the members, then the source. Take an unbound combo with value 3
// that is given a code 9 the list lacks: the index is -1, the value is cleared, and WriteBack
// sends null because it differs from 3. Had the value been null before, nothing would be sent.
// Resync then aligns the window with the cleared text.
LONG Xe_Combo::Settle(const Xe_Variant& oldValue) {
    Show(m_nIndex, m_strText);
    // A bound combo keeps a code the list lacks; an unbound one drops it.
    if (!IsBound() && m_nIndex == -1) {
        m_value.Clear();
        m_strText.Empty();
    }
    const std::weak_ptr<int> alive = m_life;
    if (const LONG status = WriteBack(oldValue)) return status;
    if (alive.expired()) return 0;
    Resync();
    return 0;
}

// Puts the members and the window back without asking for an edit, writing back or firing
// OnChanged, so a rollback sends nothing to the source.
void Xe_Combo::Restore(const Selection& kept) {
    m_nIndex = kept.index;
    m_strText = kept.text;
    m_value = kept.value;
    if (!IsInit()) Show(kept.index, kept.text);
}

void Xe_Combo::FireChanged(int oldIndex) {
    Xe_VariantList args;
    args.Add(m_value);
    args.Add(Xe_Variant(m_strText));
    args.Add(Xe_Variant((LONG)oldIndex));
    args.Add(Xe_Variant((LONG)m_nIndex));
    FireComboEvent(XE_EVENT_ONCHANGED, &args, nullptr);
}

// A refused edit returns 0 and leaves the selection alone, so a caller tells it from m_nIndex, not
// from the status. With 5 items, index 7 becomes 4; with an empty list, 0 becomes -1, which gives
// a null code and an empty text.
LONG Xe_Combo::SelectIndex(int index) {
    if (!RequestEdit()) return 0;
    const int count = GetListCount();
    if (index < -1) index = -1;
    // Past the end the last item is chosen, as drawn and as read.
    if (index >= count) index = count - 1;
    m_nIndex = index;
    const Xe_Variant oldValue = m_value;
    m_value = GetCodeOfIndex(index);
    m_strText = GetTextOfIndex(index);
    return Settle(oldValue);
}

LONG Xe_Combo::SelectCode(const Xe_Variant& value) {
    // Unlike in SelectIndex, a refusal here empties the selection and the window, and still
    // returns 0.
    if (!RequestEdit()) {
        m_nIndex = -1;
        m_strText.Empty();
        m_value.Clear();
        Show(-1, Xe_WString());
        return 0;
    }
    const Xe_Variant given = value;
    m_nIndex = FindIndexByCode(given);
    const Xe_Variant oldValue = m_value;
    m_value = given;
    // Index and text are looked up separately: a code on a row the filter hides has index -1 but
    // still a text, which a bound combo goes on showing.
    m_strText = GetTextOfCode(given);
    return Settle(oldValue);
}

LONG Xe_Combo::SelectText(const Xe_WString& text, int prefix, int events) {
    if (!RequestEdit()) return 0;
    const std::weak_ptr<int> alive = m_life;
    // A cancelling handler is no error: the stored selection is shown again in place of the typed
    // text, and 0 is returned.
    auto cancelled = [&] {
        if (!IsInit()) Show(m_nIndex, m_strText);
        return 0;
    };
    if (events && IsHandledEvent(XE_COMBO_EVENT_CANLOOKUP)) {
        Xe_VariantList args;
        args.Add(Xe_Variant(text));
        Xe_Variant answer;
        const LONG status = FireComboEvent(XE_COMBO_EVENT_CANLOOKUP, &args, &answer);
        if (alive.expired()) return 0;
        if (status < 0) return status;
        if (Cancels(answer)) return cancelled();
    }
    const int idx = FindIndexByText(text, prefix);
    Xe_Variant code = FindCodeByText(text, prefix);
    Xe_WString newText = text;
    // Without search the typed text stays as it is, even with index -1. With search the list's own
    // text replaces it, so "Seo" matched by prefix to "Seoul" becomes "Seoul", and an unbound
    // combo that finds nothing ends up empty.
    if (m_nSearch != XE_COMBO_NOSEARCH) {
        newText = GetTextOfCode(code);
        if (!IsBound() && idx == -1) {
            code.Clear();
            newText.Empty();
        }
    }
    if (events && IsHandledEvent(XE_COMBO_EVENT_CANAPPLY)) {
        Xe_VariantList args;
        args.Add(Xe_Variant(text));
        args.Add(Xe_Variant(newText));
        args.Add(Xe_Variant((LONG)idx));
        args.Add(Xe_Variant((LONG)prefix));
        Xe_Variant answer;
        const LONG status = FireComboEvent(XE_COMBO_EVENT_CANAPPLY, &args, &answer);
        if (alive.expired()) return 0;
        if (status < 0) return status;
        if (Cancels(answer)) return cancelled();
    }
    // Compared before the members are overwritten. Typing "Seo" while "Seoul" is already selected
    // by prefix search gives no change and so no write-back, but Show still runs, as the window
    // holds the shorter text.
    const bool changed =
        idx != m_nIndex || code.Compare(m_value) != 0 || xe_strcmp2W(newText, m_strText) != 0;
    const Xe_Variant oldValue = m_value;
    m_nIndex = idx;
    m_value = code;
    m_strText = newText;
    Show(idx, newText);
    if (changed) {
        if (const LONG status = WriteBack(oldValue)) return status;
        if (alive.expired()) return 0;
    }
    if (!IsInit()) {
        if (IsDesignTime()) {
            if (m_pWindow && m_pWindow->m_hWnd) m_pWindow->SetText(m_strText);
        } else {
            Resync();
        }
    }
    return 0;
}

// Selects with rollback and event. The event depends on the index that really came out, so
// choosing the current item again, a refused edit or an index cut to the same last item fires
// nothing. Readiness is checked again at the end because the handlers of the write-back have run
// in between.
LONG Xe_Combo::ChangeIndex(int index) {
    if (!IsReady()) return 0;
    const Selection kept = Keep();
    const int oldIndex = kept.index;
    const std::weak_ptr<int> alive = m_life;
    const LONG status = SelectIndex(index);
    if (alive.expired()) return status;
    if (status != 0) {
        Restore(kept);
        return status;
    }
    if (m_nIndex != oldIndex && IsReady()) FireChanged(oldIndex);
    return 0;
}

LONG Xe_Combo::ApplyEditText(const Xe_WString& text) {
    if (!IsReady()) return 0;
    const int prefix = m_bEditable && m_nSearch > 0;
    const Selection kept = Keep();
    const int oldIndex = kept.index;
    const std::weak_ptr<int> alive = m_life;
    const LONG status = SelectText(text, prefix, 1);
    if (alive.expired()) return status;
    if (status < 0) {
        Restore(kept);
        return status;
    }
    // Here the text decides about OnChanged, not the index: without search, going from one
    // unlisted text to another leaves the index at -1 both times and is still a change.
    if (xe_strcmp2W(kept.text, m_strText) != 0 && IsReady()) FireChanged(oldIndex);
    return status;
}

// m_nInitState tells where the first selection comes from: 0 and 1 the record marked Default, 2
// the reset index, 3 a stored index, 4 a stored text, 5 a stored code, 6 the bound dataset or
// variable. A return that does not set XE_COMBO_READY keeps the state, so that a later dataset
// notification can try again.
void Xe_Combo::ApplyInitialValue() {
    if (IsDesignTime()) {
        m_nInitState = XE_COMBO_READY;
        if (m_pWindow && m_pWindow->m_hWnd) m_pWindow->SetText(m_strText);
        return;
    }
    const std::weak_ptr<int> alive = m_life;
    auto innerWaits = [&] {
        if (m_strInnerDataset.IsEmpty()) return false;
        Xe_DatasetComp* comp = InnerComp(false);
        return !comp || comp->GetRowCount() < 1 || comp->ColCount() < 1;
    };
    switch (m_nInitState) {
    case 0:
    case 1: {
        const Xe_DOMElement* list = ContentsList();
        int chosen = -1;
        for (int i = 0; list && i < list->GetChildCount(); ++i) {
            const Xe_DOMElement* child = list->GetChildItem(i);
            if (IsRecord(child) && XeComIsTrue(child->GetAttrStr(u"Default"))) {
                chosen = i;
                break;
            }
        }
        SelectIndex(chosen);
        if (!alive.expired()) m_nInitState = XE_COMBO_READY;
        return;
    }
    case 2: {
        Xe_DatasetComp* comp = InnerComp(true);
        if (!comp || comp->GetRowCount() < 1 || comp->ColCount() < 1) return;
        SelectIndex(m_nResetIndex);
        if (!alive.expired()) m_nInitState = XE_COMBO_READY;
        return;
    }
    case 3: {
        if (innerWaits()) return;
        // An index past the end stands for the last item, which is then no refusal.
        const int count = GetListCount();
        const int r = m_nIndex >= count ? count - 1 : m_nIndex;
        SelectIndex(r);
        if (alive.expired()) return;
        // m_nIndex differs from r when the edit was refused and the old index stayed. With 4 items
        // and a first index of 9, r is 3; if m_nIndex is still 9 after the call, the reset index
        // is tried.
        if (m_nIndex != r && m_nIndex != m_nResetIndex) SelectIndex(m_nResetIndex);
        if (!alive.expired()) m_nInitState = XE_COMBO_READY;
        return;
    }
    case 4: {
        if (innerWaits()) return;
        // Copied first, because SelectText overwrites m_strText. A text that was given but not
        // found falls back to the reset index; an empty one does not. The last argument is 0, so
        // no lookup or apply handler is asked.
        const Xe_WString saved = m_strText;
        SelectText(saved, m_bEditable && m_nSearch > 0, 0);
        if (alive.expired()) return;
        if (!saved.IsEmpty() && m_nIndex == -1 && m_nResetIndex != -1) SelectIndex(m_nResetIndex);
        if (!alive.expired()) m_nInitState = XE_COMBO_READY;
        return;
    }
    case 5: {
        if (innerWaits()) return;
        const Xe_Variant saved = m_value;
        SelectCode(saved);
        if (alive.expired()) return;
        // True for null and for a code with text in it, false just for an empty string. So null or
        // an unknown code falls back to the reset index, while an empty string that finds no row
        // leaves the combo without a selection.
        const bool unset = saved.vt == XE_VAR_NULL || !saved.ToString().IsEmpty();
        if (unset && m_nIndex == -1 && m_nResetIndex != -1) SelectIndex(m_nResetIndex);
        if (!alive.expired()) m_nInitState = XE_COMBO_READY;
        return;
    }
    case 6: {
        Xe_DatasetComp* bound =
            m_pContainer ? m_pContainer->GetDatasetComp(m_strDatasetID) : nullptr;
        if (bound) {
            if (bound->GetRowCount() < 1 || bound->ColCount() < 1) return;
            Xe_Variant cell;
            bound->GetColumn(bound->GetCurrentRow(), m_strColumn, cell, -1);
            SelectCode(cell);
            if (!alive.expired()) m_nInitState = XE_COMBO_READY;
            return;
        }
        // With no such dataset, the ID __VARBIND__ says that m_strColumn names a context variable.
        // Another ID, or a variable that cannot be read, is reported and leaves the combo waiting.
        if (xe_stricmp2W(m_strDatasetID, u"__VARBIND__") != 0) {
            Report(kNoDataset, m_strDatasetID);
            return;
        }
        Xe_Variant variable;
        if (!m_pContainer || m_pContainer->GetCtxVar(m_strColumn, nullptr, &variable) != 0) {
            Report(kNoVariable, m_strColumn, m_strID, Xe_WString(u"Value"));
            return;
        }
        SelectCode(variable);
        if (!alive.expired()) m_nInitState = XE_COMBO_READY;
        return;
    }
    default:
        return;
    }
}

// ---- dataset notifications

LONG Xe_Combo::OnLoadCompleted(const Xe_WString& datasetId, int, const Xe_WString&, int reason) {
    if (reason == 20) return 0;
    const std::weak_ptr<int> alive = m_life;
    if (!m_strInnerDataset.IsEmpty() && xe_stricmp2W(datasetId, m_strInnerDataset) == 0) {
        LONG status = LoadList();
        if (alive.expired()) return status;
        if (!IsReady()) ApplyInitialValue();
        if (alive.expired()) return status;
        if (status == 0 && IsReady()) {
            // Rows may have moved with the load, so the selection is found again by its code: a
            // code that was in row 1 and is now in row 4 takes index 4. An unbound combo without a
            // code takes the reset index.
            status = SelectCode(Xe_Variant(m_value));
            if (alive.expired()) return status;
            if (status == 0 && m_nIndex == -1 && m_value.vt == XE_VAR_NULL && !IsBound())
                status = SelectIndex(m_nResetIndex);
        }
        if (!alive.expired()) Relayout();
        return status;
    }
    if (m_nInitState == 6 && !m_strDatasetID.IsEmpty() &&
        xe_stricmp2W(datasetId, m_strDatasetID) == 0) {
        Xe_DatasetComp* bound =
            m_pContainer ? m_pContainer->GetDatasetComp(m_strDatasetID) : nullptr;
        if (bound && bound->GetRowCount() > 0 && bound->ColCount() > 0) {
            ApplyInitialValue();
            if (!alive.expired()) m_nInitState = XE_COMBO_READY;
        }
    }
    return 0;
}

LONG Xe_Combo::OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                               const Xe_Variant&, const Xe_Variant& newValue, int row) {
    if (m_strInnerDataset.IsEmpty() || xe_stricmp2W(datasetId, m_strInnerDataset) != 0) return 0;
    const Xe_WString codeColumn = CodeCol(), textColumn = TextCol();
    const std::weak_ptr<int> alive = m_life;
    LONG status = 0;
    if (!textColumn.IsEmpty() && xe_stricmp2W(textColumn, columnId) == 0) {
        // The selected row's text follows the cell directly, without a new selection and so
        // without write-back or OnChanged. The entry in the window is replaced whether its row is
        // selected or not.
        if (row == m_nIndex) {
            m_strText = newValue.ToString();
            if (!IsInit() && m_pWindow && m_pWindow->m_hWnd) m_pWindow->SetText(m_strText);
        }
        if (!IsInit() && m_pWindow && m_pWindow->m_hWnd) {
            Updating updating(*this);
            m_pWindow->ReplaceItem(newValue.ToString(), row);
        }
        Relayout();
    }
    if (!m_strCodeColumn.IsEmpty() && xe_stricmp2W(codeColumn, columnId) == 0 && row == m_nIndex) {
        Updating updating(*this);
        status = SelectCode(newValue);
        if (alive.expired()) return status;
    }
    // An empty column name stands for the whole row. If that row is the selected one, the members
    // take the new code and text first, so SelectIndex finds the value unchanged and WriteBack
    // sends nothing. Selecting again restores the index after the entry has been replaced.
    if (columnId.IsEmpty() && row != -1) {
        Updating updating(*this);
        const int saved = m_nIndex;
        const Xe_Variant code = GetCodeOfIndex(row);
        const Xe_WString text = GetTextOfIndex(row);
        if (row == m_nIndex) {
            m_value = code;
            m_strText = text;
            if (m_pWindow && m_pWindow->m_hWnd) m_pWindow->SetText(text);
        }
        if (m_pWindow && m_pWindow->m_hWnd) m_pWindow->ReplaceItem(text, row);
        status = SelectIndex(saved);
    }
    return status;
}

LONG Xe_Combo::OnRowPosChanged(const Xe_WString& datasetId, int, int newRow) {
    if (m_strDatasetID.IsEmpty() || xe_stricmp2W(datasetId, m_strDatasetID) != 0) return 0;
    // Without a current row there is nothing to edit, so the combo is disabled and its selection
    // cleared; a valid row brings back m_bEnable and the row's code.
    if (newRow < 0) {
        OnSetEnable(0);
        return SelectCode(Xe_Variant());
    }
    OnSetEnable(m_bEnable);
    Xe_DatasetComp* bound = m_pContainer ? m_pContainer->GetDatasetComp(m_strDatasetID) : nullptr;
    if (!bound) return 0;
    Xe_Variant cell;
    bound->GetColumn(newRow, m_strColumn, cell, -1);
    return SelectCode(cell);
}

LONG Xe_Combo::OnRowInserted(const Xe_WString& datasetId, int row, int count) {
    const std::weak_ptr<int> alive = m_life;
    if (m_strInnerDataset.IsEmpty() || xe_stricmp2W(datasetId, m_strInnerDataset) != 0) {
        if (!m_strDatasetID.IsEmpty() && xe_stricmp2W(datasetId, m_strDatasetID) == 0 && !IsReady())
            ApplyInitialValue();
        return 0;
    }
    if (!IsReady()) ApplyInitialValue();
    if (alive.expired()) return 0;
    if (m_pWindow && m_pWindow->m_hWnd) m_pWindow->CancelSearch();
    // Every inserted row gets its entry, so that all of them can be chosen.
    const int inserted = count > 0 ? count : 1;
    int c = m_nIndex;
    // A selection at or behind the insertion point moves with its item: index 3 becomes 5 when 2
    // rows go in at row 1. A count of 0 or less is taken as 1.
    if (c >= row) c += inserted;
    if (c == -1 && m_value.vt == XE_VAR_NULL && !IsBound()) c = m_nResetIndex;
    {
        Updating updating(*this);
        if (!IsInit() && m_pWindow && m_pWindow->m_hWnd)
            for (int i = 0; i < inserted; ++i) m_pWindow->InsertItem(row + i);
        SelectIndex(c);
        if (alive.expired()) return 0;
    }
    Relayout();
    return 0;
}

LONG Xe_Combo::OnRowDeleted(const Xe_WString& datasetId, int row, int count) {
    if (m_strInnerDataset.IsEmpty() || xe_stricmp2W(datasetId, m_strInnerDataset) != 0) return 0;
    const std::weak_ptr<int> alive = m_life;
    const int deleted = count > 0 ? count : 1;
    const int b = m_nIndex;
    if (m_pWindow && m_pWindow->m_hWnd) m_pWindow->CancelSearch();
    auto removeEntries = [&] {
        if (IsInit() || !m_pWindow || !m_pWindow->m_hWnd) return;
        // The same position is deleted each time, because the next entry moves up into it: for 2
        // rows at 3, the entries 3 and 4 go.
        for (int i = 0; i < deleted; ++i) m_pWindow->DeleteItem(row);
    };
    {
        Updating updating(*this);
        // A selection behind the deleted rows moves up: index 6 becomes 4 when rows 1 and 2 go.
        // One within them is looked up by its code, which another row may still hold, and falls
        // back to the reset index if an unbound combo loses it. One before them stays untouched.
        if (b >= row + deleted) {
            removeEntries();
            SelectIndex(b - deleted);
        } else if (b >= row) {
            const Xe_Variant copy = m_value;
            removeEntries();
            const LONG status = SelectCode(copy);
            if (alive.expired()) return 0;
            if (status == 0 && m_nIndex == -1 && m_value.vt == XE_VAR_NULL && !IsBound())
                SelectIndex(m_nResetIndex);
        } else {
            removeEntries();
        }
        if (alive.expired()) return 0;
    }
    Relayout();
    return 0;
}
