// The list box: its value between the window's selection, the inner dataset's rows
// and the bound column; the list made from the inner dataset and kept across its
// changes; the methods scripts call on the selection; what it saves; the making and
// ending of its window.
#include "components/XeListBox/Xe_ListBox.h"

#include <xeport/user.h>

#include <algorithm>

#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "components/XeListBox/Xe_ListBoxExWin32.h"
#include "components/XeListBox/Xe_ListBoxInterface.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr LONG kNoColumns = XE_MSG_WARN_NO_CODE_DATA_COLUMN;
constexpr LONG kNoDataset = XE_MSG_NO_DATASET;
constexpr LONG kNoColumn = XE_MSG_NO_COLUMN;
constexpr LONG kBadArguments = XE_MSG_BAD_ARGUMENT;
constexpr LONG kCreateFailed = XE_MSG_COMPONENT_CREATE;
constexpr LONG kDestroyFailed = XE_MSG_DESTROY_COMPONENT;
// A load-completed reason the list ignores: the dataset's own re-read of rows the
// list already shows.
constexpr int kIgnoredLoadReason = 20;

bool SameId(const Xe_WString& a, const Xe_WString& b) {
    return xe_stricmp2W(a, b) == 0;
}

// The cell as an item shows it: the empty text for an empty cell.
Xe_WString CellText(const Xe_Variant* cell) {
    return cell ? cell->ToString() : Xe_WString();
}

} // namespace

Xe_ListBox::Xe_ListBox() = default;

Xe_ListBox::~Xe_ListBox() {
    m_life.reset();
    m_wnd.Detach();
    // The window object deletes itself with its window; it must not reach back here.
    if (m_pWindow) m_pWindow->Orphan();
    m_pWindow = nullptr;
}

void Xe_ListBox::WindowGone() {
    m_pWindow = nullptr;
    m_wnd.Detach();
}

// ---- the base's operations

const WCHAR* Xe_ListBox::GetDefaultProp() const {
    return u"Value";
}

LONG Xe_ListBox::OnInitComponent() {
    return LoadList(1);
}

LONG Xe_ListBox::OnDefaultProperty() {
    m_nIndex = -1;
    LONG status = 0;
    if (!m_strInnerDataset.IsEmpty()) {
        if (!m_strCodeColumn.IsEmpty())
            status = DeleteBind(m_strInnerDataset, m_strCodeColumn, Xe_WString());
        if (!m_strDataColumn.IsEmpty())
            status = DeleteBind(m_strInnerDataset, m_strDataColumn, Xe_WString());
        m_strInnerDataset.Empty();
        m_strCodeColumn.Empty();
        m_strDataColumn.Empty();
    }
    m_value = Xe_Variant();
    m_strItemText.Empty();
    SetBorderInfo(Xe_WString(u"SUNKEN"));
    m_bMultiSelect = 0;
    return status;
}

LONG Xe_ListBox::GetDefaultBorderValue(Xe_WString& border) {
    border = u"SUNKEN";
    return 0;
}

void Xe_ListBox::GetExtraDropArgument(Xe_VariantList& args, POINT point) {
    int row = -1;
    if (m_pWindow) {
        int outside = 0;
        const int item = m_pWindow->ItemFromPoint(point.x, point.y, outside);
        if (!outside) row = item;
    }
    args.Add(Xe_Variant((LONG)row));
}

CWnd* Xe_ListBox::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int controlId) {
    SetUseDefaultBind(1);
    auto* window = new Xe_ListBoxExWin32(this);
    m_pWindow = window;
    HWND hwnd = m_pWindow->Create(GetRect(), GetParentWnd(), (UINT)controlId);
    if (!hwnd) {
        // Never had a window, so it never deletes itself.
        m_pWindow = nullptr;
        delete window;
        Report(kCreateFailed, m_strID);
        return nullptr;
    }
    m_wnd.Attach(hwnd);
    const bool columns = !m_strCodeColumn.IsEmpty() || !m_strDataColumn.IsEmpty();
    const bool listed = !m_strInnerDataset.IsEmpty() && columns;
    if (!IsDesignTime() && listed && AddBind(m_strInnerDataset, Xe_WString(), Xe_WString()) != 0)
        Report(kCreateFailed, m_strID);
    if (CreateComponent(&m_wnd) != 0) {
        Report(kCreateFailed, m_strID);
        return nullptr;
    }
    ApplyDomain();
    if (IsDesignTime()) {
        if (listed) LoadList(1);
        return &m_wnd;
    }
    if (listed) {
        Xe_DatasetComp* dataset = InnerDatasetComp();
        auto* owner = dataset ? dynamic_cast<Xe_Container*>(dataset->GetContainer()) : nullptr;
        if (owner && owner->GetLoadState() == XE_CONTAINER_STARTED && LoadList(1) != 0)
            Report(kCreateFailed, m_strID);
    }
    return m_pWnd ? &m_wnd : nullptr;
}

LONG Xe_ListBox::OnDestroyComponent() {
    LONG status = 0;
    if (!m_strInnerDataset.IsEmpty()) {
        for (const Xe_WString* column : {&m_strCodeColumn, &m_strDataColumn})
            if (!column->IsEmpty()) {
                const LONG unbound = DeleteBind(m_strInnerDataset, *column, Xe_WString());
                if (unbound != 0) status = unbound;
            }
        if (status != 0) Report(kDestroyFailed, m_strID);
    }
    m_wnd.Detach();
    if (Xe_ListBoxInterface* window = m_pWindow) {
        m_pWindow = nullptr;
        window->Orphan();
        window->Destroy();
    }
    return status;
}

LONG Xe_ListBox::OnReqCache(Xe_NamedStrList& attributes) {
    if (!m_strInnerDataset.IsEmpty()) XeComSave(attributes, u"InnerDataset", m_strInnerDataset);
    if (!m_strCodeColumn.IsEmpty()) XeComSave(attributes, u"CodeColumn", m_strCodeColumn);
    if (!m_strDataColumn.IsEmpty()) XeComSave(attributes, u"DataColumn", m_strDataColumn);
    const Xe_WString value = m_value.ToString();
    if (!value.IsEmpty()) XeComSave(attributes, u"Value", value);
    if (m_nIndex != -1) XeComSave(attributes, u"INDEX", m_nIndex);
    if (!XeComIs(m_strBorder, u"SUNKEN")) XeComSave(attributes, u"Border", m_strBorder);
    if (m_bMultiSelect != 0) XeComSave(attributes, u"MultiSelect", m_bMultiSelect);
    return 0;
}

// ---- the list

Xe_DatasetComp* Xe_ListBox::InnerDatasetComp() const {
    return m_pContainer && !m_strInnerDataset.IsEmpty()
               ? m_pContainer->GetDatasetComp(m_strInnerDataset)
               : nullptr;
}

LONG Xe_ListBox::ResolveColumns(Xe_WString& code, Xe_WString& data) {
    code = m_strCodeColumn;
    data = m_strDataColumn;
    if (code.IsEmpty() && data.IsEmpty()) {
        if (!XeIsWarningDisabled()) Report(kNoColumns, m_strID);
        return kNoColumns;
    }
    if (code.IsEmpty()) code = data;
    if (data.IsEmpty()) data = code;
    return 0;
}

LONG Xe_ListBox::LoadList(int reload) {
    if (IsInit() || !m_pWindow) return 0;
    Xe_ListBoxInterface* window = m_pWindow;
    window->SetRedraw(0);
    LONG result = 0;
    Xe_DatasetComp* found = nullptr;
    if (reload) {
        window->ResetContent();
        if (!IsDesignTime() && !m_strInnerDataset.IsEmpty()) {
            Xe_WString code, data;
            result = ResolveColumns(code, data);
            if (result == 0) {
                found = InnerDatasetComp();
                if (!found) {
                    result = Report(kNoDataset, m_strInnerDataset);
                } else {
                    const int rows = found->RowCount();
                    const bool codeThere = found->IsColumn(code) == 1;
                    const bool dataThere = found->IsColumn(data) == 1;
                    if (rows > 0 && (!codeThere || !dataThere)) {
                        if (found->ColCount() > 0)
                            result = Report(kNoColumn, m_strInnerDataset, codeThere ? data : code);
                    } else {
                        for (int row = 0; row < rows; ++row)
                            window->AddString(CellText(found->GetColumn(row, data, -1)));
                    }
                }
            }
        }
    }
    if (GetRedraw() == 1) window->SetRedraw(1);
    window->SetCurSel(m_nIndex);
    if (found && m_pWindow == window) {
        if (m_bValuePending) {
            SelectValue();
        } else {
            const int row = m_nIndex >= 0 ? m_nIndex : found->GetRowPosition();
            Xe_WString code, data;
            if (row >= 0 && ResolveColumns(code, data) == 0 && found->IsColumn(code) == 1) {
                const Xe_Variant* cell = found->GetColumn(row, code, -1);
                set_Value(nullptr, cell ? *cell : Xe_Variant());
            }
        }
    }
    return result;
}

LONG Xe_ListBox::SelectValue() {
    if (IsDesignTime() || m_strInnerDataset.IsEmpty()) return 0;
    LONG result = 0;
    Xe_DatasetComp* dataset = InnerDatasetComp();
    if (!dataset) {
        result = Report(kNoDataset, m_strInnerDataset);
        m_nIndex = -1;
    } else {
        Xe_WString code, data;
        const LONG resolved = ResolveColumns(code, data);
        if (resolved != 0) return resolved;
        m_nIndex = -1;
        const int rows = dataset->RowCount();
        if (rows > 0 && dataset->IsColumn(code) != 1)
            return dataset->ColCount() > 0 ? Report(kNoColumn, m_strInnerDataset, code) : 0;
        const Xe_WString wanted = m_value.ToString();
        for (int row = 0; row < rows; ++row) {
            const Xe_Variant* cell = dataset->GetColumn(row, code, -1);
            if (cell && cell->vt != XE_VAR_NULL && xe_strcmpW(cell->ToString(), wanted) == 0) {
                m_nIndex = row;
                break;
            }
        }
    }
    if (m_pWindow) m_pWindow->SetCurSel(m_nIndex);
    return result;
}

LONG Xe_ListBox::ApplySelection() {
    Xe_ListBoxInterface* window = m_pWindow;
    if (!window) return 0;
    const int oldIndex = m_nIndex;
    m_nIndex = window->GetCurSel();
    const Kept kept = Keep(true);
    LONG result = 0;
    if (!m_strInnerDataset.IsEmpty() && m_nIndex >= 0) {
        Xe_WString code, data;
        result = ResolveColumns(code, data);
        Xe_DatasetComp* dataset = result == 0 ? InnerDatasetComp() : nullptr;
        if (result == 0 && !dataset) {
            result = Report(kNoDataset, m_strInnerDataset);
        } else if (dataset) {
            const bool filled = dataset->RowCount() > 0 && dataset->ColCount() > 0;
            if (dataset->IsColumn(code) == 1) {
                const Xe_Variant* found = dataset->GetColumn(m_nIndex, code, -1);
                const Xe_Variant cell = found ? *found : Xe_Variant();
                // The scripts the write runs may end this component or its window.
                const std::weak_ptr<int> alive = m_life;
                result = FireOnChanged(Xe_WString(u"Value"), cell);
                if (alive.expired() || m_pWindow != window) return result;
                if (result != 0)
                    m_nIndex = oldIndex;
                else
                    m_value = cell;
            } else if (filled) {
                Report(kNoColumn, m_strInnerDataset, code);
            }
            if (dataset->IsColumn(data) == 1) {
                if (m_nIndex >= 0) m_strItemText = CellText(dataset->GetColumn(m_nIndex, data, -1));
            } else if (filled) {
                Report(kNoColumn, m_strInnerDataset, data);
            }
        }
    }
    PutBack(kept, result == 0);
    return result;
}

// ---- the dataset's changes

Xe_ListBox::Kept Xe_ListBox::Keep(bool top) {
    Kept kept;
    Xe_ListBoxInterface* window = m_pWindow;
    kept.caret = window->GetCaretIndex();
    kept.anchor = window->GetAnchorIndex();
    if (top) kept.top = window->GetTopIndex();
    window->SetRedraw(0);
    kept.states = !IsInit() && m_bMultiSelect == 1;
    if (kept.states) {
        kept.selected.resize((size_t)std::max(0, window->GetCount()));
        for (size_t i = 0; i < kept.selected.size(); ++i)
            kept.selected[i] = window->GetSel((int)i) > 0;
    }
    return kept;
}

void Xe_ListBox::PutBack(const Kept& kept, bool states) {
    Xe_ListBoxInterface* window = m_pWindow;
    if (states && kept.states) {
        const int count = window->GetCount();
        for (int i = 0; i < count && (size_t)i < kept.selected.size(); ++i)
            window->SetSel(i, kept.selected[(size_t)i]);
    }
    window->SetAnchorIndex(kept.anchor);
    window->SetCaretIndex(kept.caret);
    if (kept.top >= 0) window->SetTopIndex(kept.top);
    window->SetRedraw(1);
}

void Xe_ListBox::Shift(Kept& kept, int row, int count) {
    if (row < 0 || count == 0) return;
    std::vector<int>& s = kept.selected;
    if (count > 0) {
        // New rows come in unselected; the rows after them keep their states.
        if ((size_t)row <= s.size()) s.insert(s.begin() + row, (size_t)count, 0);
    } else {
        const size_t from = std::min((size_t)row, s.size());
        const size_t to = std::min(from + (size_t)-count, s.size());
        s.erase(s.begin() + (long)from, s.begin() + (long)to);
    }
    auto move = [&](int& index) {
        if (index < row) return;
        if (count > 0)
            index += count;
        else if (index >= row - count)
            index += count;
        else
            index = row; // its row went: the next row takes its place
    };
    move(kept.caret);
    move(kept.anchor);
}

LONG Xe_ListBox::Reload(const Kept& kept) {
    Xe_ListBoxInterface* window = m_pWindow;
    const LONG result = LoadList(1);
    if (m_pWindow == window) PutBack(kept, result == 0);
    return result;
}

LONG Xe_ListBox::OnLoadCompleted(const Xe_WString& datasetId, int, const Xe_WString&, int reason) {
    if (reason == kIgnoredLoadReason || !SameId(datasetId, m_strInnerDataset)) return 0;
    return LoadList(1);
}

LONG Xe_ListBox::OnColumnChanged(const Xe_WString& datasetId, const Xe_WString&, const Xe_Variant&,
                                 const Xe_Variant&, int) {
    if (!m_pWindow || !SameId(datasetId, m_strInnerDataset) ||
        (m_strCodeColumn.IsEmpty() && m_strDataColumn.IsEmpty()))
        return 0;
    return Reload(Keep(false));
}

LONG Xe_ListBox::OnRowInserted(const Xe_WString& datasetId, int row, int count) {
    if (!m_pWindow || !SameId(datasetId, m_strInnerDataset) ||
        (m_strCodeColumn.IsEmpty() && m_strDataColumn.IsEmpty()))
        return 0;
    Kept kept = Keep(false);
    const int n = std::max(count, 1);
    Shift(kept, row, n);
    // The stored item moves with its row, so Value keeps following it.
    if (row >= 0 && m_nIndex >= row) m_nIndex += n;
    return Reload(kept);
}

LONG Xe_ListBox::OnRowDeleted(const Xe_WString& datasetId, int row, int count) {
    if (!m_pWindow || !SameId(datasetId, m_strInnerDataset) ||
        (m_strCodeColumn.IsEmpty() && m_strDataColumn.IsEmpty()))
        return 0;
    Kept kept = Keep(false);
    const int n = std::max(count, 1);
    Shift(kept, row, -n);
    if (row >= 0 && m_nIndex >= row) m_nIndex = m_nIndex >= row + n ? m_nIndex - n : -1;
    return Reload(kept);
}

LONG Xe_ListBox::OnRowPosChanged(const Xe_WString& datasetId, int, int newRow) {
    if (!SameId(datasetId, m_strDatasetID)) return 0;
    if (newRow < 0) {
        OnSetEnable(0);
        if (m_pWindow) m_pWindow->SetCurSel(-1);
    } else {
        OnSetEnable(GetEnable());
    }
    return 0;
}

void Xe_ListBox::ApplyDomain() {
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    // The element's values are copied first: a setter may reach the form again.
    const int visible = domain->GetVisible(), enable = domain->GetEnable();
    if (visible != -1) Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)visible));
    if (enable != -1) Xe_Component::set_Enable(nullptr, Xe_Variant((LONG)enable));
}

// ---- properties

XE_COM_DOMAIN_SETTER(Xe_ListBox)

LONG Xe_ListBox::get_Index(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_pWindow ? m_pWindow->GetCurSel() : m_nIndex);
}

LONG Xe_ListBox::set_Index(const Xe_VariantList*, const Xe_Variant& value) {
    const int index = (int)value.ToInteger();
    if (IsInit()) {
        m_nIndex = index;
        return 0;
    }
    if (index == m_nIndex) return 0;
    m_nIndex = index;
    if (m_pWindow) m_pWindow->SetCurSel(index);
    return ApplySelection();
}

LONG Xe_ListBox::get_Value(const Xe_VariantList*, Xe_Variant& result) {
    result = m_value;
    return 0;
}

LONG Xe_ListBox::set_Value(const Xe_VariantList*, const Xe_Variant& value) {
    if (!m_value.ToString().IsEmpty() && m_value.Compare(value) == 0) return 0;
    m_value = value;
    m_bValuePending = 1;
    if (IsInit()) return 0;
    if (FireOnRequestEdit(Xe_WString(u"Value")) != 0) {
        // Refused: the window stays disabled until a later value is accepted.
        if (HWND hwnd = GetHandle()) ::EnableWindow(hwnd, FALSE);
        return 0;
    }
    if (HWND hwnd = GetHandle()) ::EnableWindow(hwnd, GetEnable() ? TRUE : FALSE);
    const LONG result = SelectValue();
    m_bValuePending = 0;
    return result;
}

LONG Xe_ListBox::set_Border(const Xe_VariantList* args, const Xe_Variant& value) {
    const LONG result = Xe_Component::set_Border(args, value);
    if (!IsInit() && m_pWindow) m_pWindow->SetBorder((int)value.ToInteger());
    return result;
}

LONG Xe_ListBox::get_InnerDataset(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strInnerDataset);
}

LONG Xe_ListBox::set_InnerDataset(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString id = value.ToString();
    if (!id.IsEmpty() && SameId(id, m_strInnerDataset)) return 0;
    if (IsDesignTime() || IsInit()) {
        m_strInnerDataset = id;
        return 0;
    }
    if (!m_strInnerDataset.IsEmpty()) DeleteBind(m_strInnerDataset, Xe_WString(), Xe_WString());
    m_strInnerDataset = id;
    if (!id.IsEmpty() && (!m_strCodeColumn.IsEmpty() || !m_strDataColumn.IsEmpty()))
        AddBind(id, Xe_WString(), Xe_WString());
    return LoadList(1);
}

LONG Xe_ListBox::ChangeColumn(Xe_WString& column, const Xe_Variant& value) {
    const Xe_WString name = value.ToString();
    if (!name.IsEmpty() && SameId(name, column)) return 0;
    if (IsDesignTime() || IsInit()) {
        column = name;
        return 0;
    }
    DeleteBind(m_strInnerDataset, column, Xe_WString());
    column = name;
    if (!m_strInnerDataset.IsEmpty() && (!m_strCodeColumn.IsEmpty() || !m_strDataColumn.IsEmpty()))
        AddBind(m_strInnerDataset, Xe_WString(), Xe_WString());
    return LoadList(1);
}

LONG Xe_ListBox::get_CodeColumn(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strCodeColumn);
}

LONG Xe_ListBox::set_CodeColumn(const Xe_VariantList*, const Xe_Variant& value) {
    return ChangeColumn(m_strCodeColumn, value);
}

LONG Xe_ListBox::get_DataColumn(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strDataColumn);
}

LONG Xe_ListBox::set_DataColumn(const Xe_VariantList*, const Xe_Variant& value) {
    return ChangeColumn(m_strDataColumn, value);
}

LONG Xe_ListBox::get_MultiSelect(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_bMultiSelect);
}

LONG Xe_ListBox::set_MultiSelect(const Xe_VariantList*, const Xe_Variant& value) {
    const int multiple = (int)value.ToInteger();
    if (multiple == m_bMultiSelect) return 0;
    m_bMultiSelect = multiple;
    if (!IsInit() && m_pWindow) m_pWindow->SetMultiSelect(multiple);
    return 0;
}

// ---- methods

LONG Xe_ListBox::CheckArgs(const Xe_VariantList* args, int count, const WCHAR* method) {
    const int given = args ? args->Count() : 0;
    if (given == count) return 0;
    return Report(kBadArguments, m_strID, Xe_WString(method));
}

LONG Xe_ListBox::method_GetSelCount(const Xe_VariantList* args, Xe_Variant& result) {
    if (const LONG bad = CheckArgs(args, 0, u"GetSelCount")) return bad;
    int count = 0;
    if (m_pWindow) {
        if (m_bMultiSelect == 1)
            count = m_pWindow->GetSelCount();
        else
            count = m_pWindow->GetCurSel() >= 0 ? 1 : 0;
    }
    return XeComAnswer(result, count);
}

LONG Xe_ListBox::method_GetSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (const LONG bad = CheckArgs(args, 1, u"GetSel")) return bad;
    const int index = (int)args->GetItem(0)->ToInteger();
    return XeComAnswer(result, m_pWindow ? m_pWindow->GetSel(index) : 0);
}

LONG Xe_ListBox::method_SetSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (const LONG bad = CheckArgs(args, 2, u"SetSel")) return bad;
    const int index = (int)args->GetItem(0)->ToInteger();
    if (!m_pWindow) return 0;
    if (m_bMultiSelect == 1)
        return XeComAnswer(result, m_pWindow->SetSel(index, (int)args->GetItem(1)->ToInteger()));
    m_pWindow->SetCurSel(index);
    return 0;
}

LONG Xe_ListBox::method_GetCount(const Xe_VariantList* args, Xe_Variant& result) {
    if (const LONG bad = CheckArgs(args, 0, u"GetCount")) return bad;
    return XeComAnswer(result, m_pWindow ? m_pWindow->GetCount() : 0);
}

LONG Xe_ListBox::method_IsAboveSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (const LONG bad = CheckArgs(args, 0, u"IsAboveSel")) return bad;
    return XeComAnswer(result, m_pWindow ? m_pWindow->IsAboveSel() : 0);
}
