// Component data binding: the default bind of BindDataset and Column through the
// container, the edit check of the bound value, the write-back of an edited text, and
// the component's reactions to the notifications of its dataset.
#include <xeport/editctl.h>
#include <xeport/user.h>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

#include <algorithm>

namespace {

// Ties a component's default property to a dataset column or a container variable. While m_bInit
// is set the property setters only store; OnStartEventForComponent then registers the bind and
// pulls the first value, and later changes register again at once. Edits travel the other way:
// set_Text asks FireOnRequestEdit, stores and shows the text, and FireOnChanged hands a real
// change to the container. m_bNotRequestEdit keeps the last answer of the edit check, which
// OnRowPosChanged combines with m_bEnable.
enum : int {
    XE_EVT_CHANGED = 99903,
    XE_ERR_NO_ID = XE_MSG_EMPTY_COMPONENT_ID,
    XE_ERR_UNCHANGEABLE = XE_MSG_UNCHANGEABLE,
    XE_ERR_NO_COLUMN = XE_MSG_NO_COLUMN,
    XE_ERR_NO_DATASET = XE_MSG_NO_DATASET,
    XE_ERR_NO_VARIABLE = XE_MSG_NO_VARIABLE,
    XE_ROW_SUBTOTAL = 16,
};

using xe_text::W;

// With this reserved dataset id the column names a container variable, read with GetCtxVar instead
// of from a dataset.
bool IsVarBind(const Xe_WString& datasetId) {
    return xe_stricmp2W(W(datasetId), u"__VARBIND__") == 0;
}

// A null b counts as an empty name, so a component without a default property matches only an
// empty property name.
bool SameName(const Xe_WString& a, const WCHAR* b) {
    return xe_stricmp2W(W(a), b ? b : u"") == 0;
}

bool HasColumn(Xe_DatasetComp* dataset, const Xe_WString& column) {
    return dataset->GetSafeDataset()->GetColIndex(W(column)) >= 0;
}

// Both counts must be positive: a dataset with three columns and no rows is not filled.
bool IsFilled(Xe_DatasetComp* dataset) {
    Xe_Dataset* table = dataset->GetSafeDataset();
    return table->GetColCount() > 0 && table->GetRowCount() > 0;
}

} // namespace

// ---- binds through the container

LONG Xe_Component::AddBind() {
    // The missing id is reported before the design-time and binding checks, so it shows up even
    // for a component that has no bind.
    if (m_strID.IsEmpty()) return Report(XE_ERR_NO_ID);
    const Xe_WString property(GetDefaultProp());
    // An incomplete bind is no error. BindDataset and Column arrive one after the other, so the
    // first of them finds its partner still empty and registers nothing.
    if (m_bDesignTime || m_strDatasetID.IsEmpty() || m_strColumn.IsEmpty() || property.IsEmpty() ||
        !m_pContainer)
        return 0;
    return m_pContainer->AddBind(m_strDatasetID, m_strColumn, this, property, 0);
}

LONG Xe_Component::AddBind(const Xe_WString& datasetId, const Xe_WString& column,
                           const Xe_WString& property) {
    if (!m_pContainer) return 0;
    LONG result = m_pContainer->AddBind(datasetId, column, this, property, 0);
    if (result != 0) return result;
    // When the form has started and the dataset is ready, the load reaction runs here at once, so
    // the new bind does not wait for another load.
    if (m_pContainer->GetLoadState() == XE_CONTAINER_STARTED) {
        Xe_DatasetComp* dataset = m_pContainer->GetDatasetComp(datasetId);
        if (dataset && dataset->IsReady()) OnLoadCompleted(datasetId, 0, Xe_WString(), 0);
    }
    return 0;
}

// Works from the stored dataset and column names, so it must run before either field is
// overwritten.
LONG Xe_Component::DeleteBind() {
    if (m_strID.IsEmpty()) return Report(XE_ERR_NO_ID);
    if (m_strDatasetID.IsEmpty() || m_strColumn.IsEmpty() || !m_pContainer) return 0;
    return m_pContainer->DeleteBind(m_strDatasetID, m_strColumn, this, Xe_WString(GetDefaultProp()),
                                    0);
}

LONG Xe_Component::DeleteBind(const Xe_WString& datasetId, const Xe_WString& column,
                              const Xe_WString& property) {
    if (datasetId.IsEmpty() || !m_pContainer) return 0;
    return m_pContainer->DeleteBind(datasetId, column, this, property, 0);
}

// Passes on changes of the default property only; another property, an incomplete bind or the
// creation phase gives 0 without a call to the container.
LONG Xe_Component::FireOnChanged(const Xe_WString& property, const Xe_Variant& value) {
    if (m_bInit) return 0;
    if (m_strID.IsEmpty()) return Report(XE_ERR_NO_ID);
    if (m_strDatasetID.IsEmpty() || m_strColumn.IsEmpty() || !m_pContainer ||
        !SameName(property, GetDefaultProp()))
        return 0;
    return m_pContainer->FireOnChanged(this, m_strDatasetID, m_strColumn, value);
}

// A nonzero result refuses the edit. Every return goes through decide, which keeps
// m_bNotRequestEdit in step with the result.
LONG Xe_Component::FireOnRequestEdit(const Xe_WString& property) {
    auto decide = [this](LONG result) {
        m_bNotRequestEdit = result != 0 ? 1 : 0;
        return result;
    };
    if (m_bInit) return decide(0);
    if (m_strID.IsEmpty()) return decide(Report(XE_ERR_NO_ID));
    if (!SameName(property, GetDefaultProp()) || m_bDesignTime || m_strDatasetID.IsEmpty() ||
        m_strColumn.IsEmpty() || !m_pContainer)
        return decide(0);
    if (Xe_DatasetComp* dataset = m_pContainer->GetDatasetComp(m_strDatasetID)) {
        // An empty dataset refuses quietly with -1, while a filled one that lacks the column gets
        // a reported error. Testing for emptiness first keeps a dataset that is not loaded yet
        // from raising that error.
        if (!IsFilled(dataset)) return decide(-1);
        if (!HasColumn(dataset, m_strColumn))
            return decide(Report(XE_ERR_NO_COLUMN, m_strDatasetID, m_strColumn));
        // There must be a current row, and a subtotal row takes no edits.
        int row = dataset->GetRowPosition();
        if (row < 0 || dataset->GetSafeDataset()->GetRowType(row) == XE_ROW_SUBTOTAL)
            return decide(-1);
        // Only a dataset that is not editable and also has an XPath refuses; with an empty XPath
        // the edit is allowed either way.
        if (dataset->IsEditable() || dataset->XPath.IsEmpty()) return decide(0);
        return decide(-1);
    }
    if (!IsVarBind(m_strDatasetID)) return decide(Report(XE_ERR_NO_DATASET, m_strDatasetID));
    // Only the success of the lookup counts here; the value itself is dropped.
    Xe_Variant unused;
    if (m_pContainer->GetCtxVar(m_strColumn, nullptr, &unused) != 0)
        return decide(Report(XE_ERR_NO_VARIABLE, m_strColumn));
    return decide(0);
}

// ---- the bound properties

// The bound value now in the dataset's current row or in the variable; false when there
// is none to push.
static bool BoundValue(Xe_Container* container, const Xe_WString& datasetId,
                       const Xe_WString& column, Xe_Variant& value) {
    if (!container) return false;
    if (IsVarBind(datasetId)) return container->GetCtxVar(column, nullptr, &value) == 0;
    Xe_DatasetComp* dataset = container->GetDatasetComp(datasetId);
    if (!dataset) return false;
    dataset->GetColumn(column, value, -1);
    return true;
}

// BindDataset and Column are twins: a change drops the old bind, registers the new one
// and pushes the bound value; the edit check runs again in every case.
static LONG SetBindName(Xe_Component* self, Xe_WString& field, const Xe_Variant& value,
                        Xe_Container* container) {
    const Xe_WString text = value.ToString();
    // Nothing is registered during creation; OnStartEventForComponent does it later from the
    // stored names.
    if (self->IsInit()) {
        field = text;
        return 0;
    }
    LONG result = 0;
    // A change of letter case alone updates the stored spelling but keeps the existing bind.
    if (field.CompareNoCase(text) == 0) {
        field = text;
    } else {
        // The order matters because DeleteBind and AddBind read the field itself. Changing Column
        // from "A" to "B" removes the bind on "A" while the field still holds it, and registers
        // "B" only after the assignment.
        if (!field.IsEmpty()) self->DeleteBind();
        field = text;
        if (!text.IsEmpty()) {
            result = self->AddBind();
            Xe_Variant bound;
            // The push needs both names, so it happens on whichever of the two properties is set
            // last. Its result then replaces the one from AddBind.
            if (!self->IsDesignTime() && !self->GetDatasetID().IsEmpty() &&
                !self->GetBindColumn().IsEmpty() &&
                BoundValue(container, self->GetDatasetID(), self->GetBindColumn(), bound))
                result = self->SetProperty(Xe_WString(self->GetDefaultProp()), nullptr, bound);
        }
    }
    // FireOnRequestEdit rewrites the flag, so the old value is saved first; OnSetEnable is called
    // only if the answer flipped.
    const int refused = self->GetNotRequestEdit();
    self->FireOnRequestEdit(Xe_WString(self->GetDefaultProp()));
    if (refused != self->GetNotRequestEdit()) self->OnSetEnable(self->GetEnable());
    return result;
}

LONG Xe_Component::get_BindDataset(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strDatasetID;
    return 0;
}

LONG Xe_Component::set_BindDataset(const Xe_VariantList*, const Xe_Variant& value) {
    return SetBindName(this, m_strDatasetID, value, m_pContainer);
}

LONG Xe_Component::get_Column(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strColumn;
    return 0;
}

LONG Xe_Component::set_Column(const Xe_VariantList*, const Xe_Variant& value) {
    return SetBindName(this, m_strColumn, value, m_pContainer);
}

// The text is stored and shown; a bound component checks the edit first and announces
// a real change of the bound value.
LONG Xe_Component::set_Text(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    if (m_bInit) {
        m_strText = text;
        return 0;
    }
    LONG result = 0;
    bool changed = false;
    if (!m_bDesignTime && m_pContainer && !m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty()) {
        const bool editable = m_bUseDefaultBind && m_bBindEditable;
        const Xe_WString property(GetDefaultProp());
        // For a variable the text must differ from the stored text as well. With the variable at
        // "5" and both stored and new text "7", nothing is announced; a dataset column at "5"
        // would announce the change.
        auto check = [&](const Xe_Variant& current, bool againstStored) {
            // This return leaves only the lambda. After a refusal the text is still stored and
            // shown below, but changed stays false, so nothing is written back and the caller gets
            // XE_ERR_UNCHANGEABLE.
            if (FireOnRequestEdit(property) != 0) {
                OnSetEnable(0);
                result = XE_ERR_UNCHANGEABLE;
                return;
            }
            OnSetEnable(m_bEnable == 1);
            changed = current.ToString().Compare(text) != 0 &&
                      (!againstStored || m_strText.Compare(text) != 0);
        };
        if (Xe_DatasetComp* dataset = m_pContainer->GetDatasetComp(m_strDatasetID)) {
            if (HasColumn(dataset, m_strColumn)) {
                if (editable) {
                    Xe_Variant current;
                    dataset->GetColumn(m_strColumn, current, -1);
                    check(current, false);
                }
            } else if (IsFilled(dataset)) {
                // A filled dataset without the column ends the call here, before m_strText is
                // touched.
                OnSetEnable(0);
                return XE_ERR_NO_COLUMN;
            } else {
                // With no column and no data yet, the text is still accepted below, but the
                // control is disabled and, under default binding, marked as refusing edits.
                OnSetEnable(0);
                if (m_bUseDefaultBind) m_bNotRequestEdit = 1;
            }
        } else if (!IsVarBind(m_strDatasetID)) {
            return XE_ERR_NO_DATASET;
        } else if (editable) {
            Xe_Variant current;
            m_pContainer->GetCtxVar(m_strColumn, nullptr, &current);
            check(current, true);
        }
    }
    if (m_strText.Compare(text) != 0) {
        m_strText = text;
        if (m_bRedraw) {
            if (m_nComponentStyle == XE_COMSTYLE_WINDOWLESS) {
                OnRedraw(1);
            } else if (HWND hwnd = GetHandle()) {
                // The window's own text is read back because the user may have typed exactly this
                // text already. Setting it again would needlessly move the caret of an edit
                // control.
                int n = GetWindowTextLengthW(hwnd);
                Xe_WString shown;
                if (WCHAR* buf = shown.GetSafeBuffer(n)) {
                    // The size passed to GetWindowTextW includes the terminating null, hence n +
                    // 1.
                    GetWindowTextW(hwnd, buf, n + 1);
                    shown.FreeExtra(-1);
                }
                if (shown.Compare(text) != 0) SetWindowTextW(hwnd, text);
            }
        }
    }
    // Announced last, so handlers that read the component find the new text already stored.
    if (changed) {
        FireOnChanged(Xe_WString(GetDefaultProp()), value);
        FireEvent(XE_EVT_CHANGED, nullptr, nullptr);
    }
    return result;
}

// ---- what an edit would hold

LONG Xe_Component::GetAfterText(Xe_WString& text, UINT key, int selStart, int selEnd) {
    // Passing -1 for both ends asks for the window's current selection; without a window the caret
    // is taken to be at 0.
    if (selStart == -1 && selEnd == -1) {
        selStart = selEnd = 0;
        if (HWND hwnd = GetHandle()) {
            DWORD start = 0, end = 0;
            SendMessageW(hwnd, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
            selStart = (int)start;
            selEnd = (int)end;
        }
    }
    const int length = text.GetLength();
    // Swapping and clamping turn any pair into a valid range: 9 and 2 on a text of length 5 become
    // 2 and 5.
    if (selStart > selEnd) std::swap(selStart, selEnd);
    selStart = std::max(0, std::min(selStart, length));
    selEnd = std::max(0, std::min(selEnd, length));
    Xe_WString after = text;
    const bool empty = selStart == selEnd;
    // A selection is removed whatever the key, so keys 8 and 46 do nothing more in that case. In
    // "hello" with 1 to 3 selected, 'x' gives "hxlo" and key 8 gives "hlo".
    if (!empty) after.Delete(selStart, selEnd - selStart);
    if (key == 8) {
        // With only a caret, key 8 removes the character before it and key 46 the one after it. At
        // the start or end of the text respectively, the text stays as it is.
        if (empty && selStart > 0) after.Delete(selStart - 1, 1);
    } else if (key == 46) {
        if (empty && selStart < after.GetLength()) after.Delete(selStart, 1);
    } else {
        after.Insert(selStart, (WCHAR)key);
    }
    text = after;
    return 0;
}

// ---- registration at form start and the dataset's notifications

LONG Xe_Component::OnStartEventForComponent(const Xe_VariantList*, Xe_Variant*) {
    // Registers what the setters merely stored during creation. The first value is then pushed for
    // datasets only; a variable bind is registered without a push here.
    AddBind();
    Xe_Variant bound;
    if (!m_bDesignTime && !m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty() && m_pContainer &&
        !IsVarBind(m_strDatasetID) && BoundValue(m_pContainer, m_strDatasetID, m_strColumn, bound))
        SetProperty(Xe_WString(GetDefaultProp()), nullptr, bound);
    return 0;
}

// The comparison stands first because it also evaluates the expressions and stores the fresh
// colours, which must happen even while redrawing is off.
static void RepaintExpressions(Xe_Component* self) {
    if (self->IsChangedExprValue() == 1 && !self->IsInit() && self->GetRedraw()) self->OnRedraw(1);
}

LONG Xe_Component::OnLoadCompleted(const Xe_WString&, int, const Xe_WString&, int) {
    RepaintExpressions(this);
    return 0;
}

LONG Xe_Component::OnColumnChanged(const Xe_WString&, const Xe_WString&, const Xe_Variant&,
                                   const Xe_Variant&, int) {
    RepaintExpressions(this);
    return 0;
}

LONG Xe_Component::OnRowPosChanged(const Xe_WString& datasetId, int, int newRow) {
    if (m_bUseDefaultBind && m_bBindEditable &&
        xe_stricmp2W(W(datasetId), W(m_strDatasetID)) == 0) {
        // A negative row means there is no current record to edit. Otherwise the component's own
        // enable state is combined with the last answer of the edit check, which is not asked
        // again here.
        if (newRow < 0)
            OnSetEnable(0);
        else
            OnSetEnable(m_bEnable && !m_bNotRequestEdit);
    }
    RepaintExpressions(this);
    return 0;
}
