// The items of a radio group: made from the rows of the inner dataset and laid out in
// a grid of columns, or made from the "Layout" children of the contents where each
// says; measured, placed again after a change, cleared, and retired while an event
// of the group runs.
#include <xeport/registry.h>
#include <xeport/user.h>
#include <xeport/wingdi.h>

#include <algorithm>

#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "components/XeRadio/Xe_Radio.h"
#include "components/XeRadio/Xe_RadioInterface.h"
#include "components/XeRadio/Xe_RadioWin32.h"
#include "components/XeRadio/Xe_RadioWnd.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr int kNoDataset = XE_MSG_NO_DATASET;
constexpr int kNoColumns = XE_MSG_WARN_NO_CODE_DATA_COLUMN;
constexpr int kNoColumnCount = XE_MSG_NO_RADIO_COLUMNS;
constexpr int kNoColumn = XE_MSG_NO_COLUMN;
// ClearItems posts this to the group window instead of sending it, so it is handled from the
// message queue and not inside the handler that caused the clearing. DestroyRetired does the work
// on arrival, and only when no event runs any more.
constexpr UINT kDestroyRetired = WM_USER + 1;
constexpr WCHAR kSettingsKey[] =
    u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings";

// Clears the component's initialising flag on every way out of a build.
class InitRaised {
public:
    // While the flag is up the item windows ignore clicks and skip their focus handling. The flag
    // is a plain on and off, not a count: the destructor sets 0 whatever the state was before, so
    // a guard nested in another would lower it too early.
    explicit InitRaised(Xe_Component& component) : m_component(component) {
        m_component.SetInit(1);
    }
    ~InitRaised() { m_component.SetInit(0); }
    InitRaised(const InitRaised&) = delete;
    InitRaised& operator=(const InitRaised&) = delete;

private:
    Xe_Component& m_component;
};

// Tells real elements from comments and nodes without a tag; the tag's name is not looked at here,
// so the caller still compares it with "Layout".
bool IsLayout(const Xe_DOMElement* element) {
    return element && !element->GetTag().IsEmpty() && element->GetKind() >= XE_DOM_ELEMENT &&
           element->GetKind() != XE_DOM_COMMENT;
}

} // namespace

// A per-user setting: a missing key or value counts as "not disabled", and only a number other
// than 0 silences the warning.
bool Xe_Radio::WarningsDisabled() const {
    CRegistry key;
    if (!key.OpenKey(HKEY_CURRENT_USER, kSettingsKey, KEY_READ)) return false;
    DWORD value = 0;
    return key.GetValue(u"DisableWarning", value) && value != 0;
}

void Xe_Radio::Warn(int code, const Xe_WString& first) {
    Report(code, first);
}

// The group's own font goes before the container's. The result is null when neither has one.
HFONT Xe_Radio::ItemFont() {
    HFONT font = GetFont();
    if (!font && m_pContainer) font = m_pContainer->GetFont();
    return font;
}

// Code and texts are set before Create, because Create puts the display text into the new window.
// Every item gets the same control id, so an item is told apart by its object or number, not by
// its id.
Xe_RadioInterface* Xe_Radio::MakeItem(const RECT& rect, const Xe_Variant& code,
                                      const Xe_WString& text, int number, HFONT font) {
    auto* item = new Xe_RadioWin32(this);
    item->SetCode(code);
    item->SetValueText(text);
    item->SetDisplayText(text);
    item->SetNumber(number);
    // Number 0 becomes the "first" flag, which gives the window WS_GROUP. When no window was made,
    // no final message will come to free the object, so it is deleted here.
    if (!item->Create(rect, m_hGroup, (UINT)m_nControlId, number == 0 ? 1 : 0)) {
        delete item;
        return nullptr;
    }
    // The tooltip hangs on the window handle, so it can be added only after Create; DestroyItems
    // takes it off again.
    if (!m_strToolTip.IsEmpty() && m_pContainer)
        m_pContainer->AddToolTip(CWnd::FromHandle(item->GetHwnd()), m_strToolTip, 0);
    item->SetFont(font);
    return item;
}

// A dataset id wins over the contents, which are read only when the id is empty. The old items go
// first, so a build that then fails leaves the group without them.
LONG Xe_Radio::BuildItems(const Xe_WString& datasetId, const Xe_DOMElemList* contents) {
    m_nPendingDefault = -1;
    if (!m_items.empty()) ClearItems();
    if (!datasetId.IsEmpty()) {
        const LONG result = BuildFromDataset(datasetId);
        if (result != 0) {
            // On failure too the old items are gone, so the indexes must be checked before
            // returning.
            KeepIndexesInItems();
            return result;
        }
    } else if (contents) {
        BuildFromContents(*contents);
    }
    KeepIndexesInItems();
    SetInit(0);
    // The item windows are created without WS_VISIBLE and stay hidden until this step, so a group
    // that is not visible keeps its new items hidden.
    if (GetVisible() == 1)
        for (Xe_RadioInterface* item : m_items) item->Show(GetVisible());
    return 0;
}

// Items made again may be fewer than before, or none: the selected and the current
// item stay only where there still is one.
void Xe_Radio::KeepIndexesInItems() {
    // Only the range is checked, not the code behind the position: with 3 items an index of 4
    // becomes -1, while 2 stays 2 even if another item stands there now.
    const int count = (int)m_items.size();
    if (m_nIndex >= count) m_nIndex = -1;
    if (m_nCurrent >= count) m_nCurrent = -1;
}

// Example with 5 rows, 2 columns and an area of 296 by 96 after margins and border: 5 / 2 gives 2
// full grid rows and the remainder a third, so a cell is 148 wide and 32 high. With a total width
// of 200 the gap is (296 - 200) / 1 = 96.
Xe_Radio::Grid Xe_Radio::PlanGrid(Xe_DatasetComp* dataset, int rowCount,
                                  const Xe_WString& column) {
    Grid grid{};
    // Never more columns than rows: 2 rows in a group set to 5 columns share the width between 2.
    grid.columns = std::min(m_nColumnCount, rowCount);
    if (m_hGroup) ::GetClientRect(m_hGroup, &grid.area);
    grid.area.left += m_nMargins[0];
    grid.area.top += m_nMargins[1];
    grid.area.right -= m_nMargins[2];
    grid.area.bottom -= m_nMargins[3];
    if (GetBorder() != 0) InflateRect(&grid.area, -2, -2);
    // Has to run before the gap is worked out, since it sets m_nTotalWidth.
    MeasureColumns(dataset, rowCount, column);
    const int width = grid.area.right - grid.area.left;
    const int height = grid.area.bottom - grid.area.top;
    // The spare width is shared among the spaces between columns. A gap of 0 means one column or
    // no room to spare, and PlaceItem then falls back on equal cells.
    grid.gap = width - m_nTotalWidth > 0 && grid.columns > 1
                   ? (width - m_nTotalWidth) / (grid.columns - 1)
                   : 0;
    grid.cellWidth = grid.columns > 0 ? width / grid.columns : 0;
    const int gridRows =
        grid.columns > 0 ? rowCount / grid.columns + (rowCount % grid.columns ? 1 : 0) : 0;
    grid.cellHeight = gridRows > 0 ? height / gridRows : 0;
    return grid;
}

// Rows must be passed in rising order from 0, since each call builds on where the last one left
// the running rectangle. With 2 columns, r = 0 is first in its grid row, r = 1 is last and r = 2
// starts the next.
RECT Xe_Radio::PlaceItem(const Grid& grid, int r, RECT& running, bool skip) {
    const int columns = grid.columns;
    const int c = r % columns;
    const bool last = (r + 1) % columns == 0;
    // A single column needs its own test, because a remainder by 1 is 0 and can never equal 1.
    const bool first = columns == 1 || (r + 1) % columns == 1;
    int w = grid.cellWidth;
    if (columns > 1 && grid.gap > 0) {
        const int widest = c < (int)m_columnWidths.size() ? m_columnWidths[(size_t)c] : 0;
        // Example with a widest text of 50, a mark of 13 and a gap of 96: the column takes 159,
        // and the item's own right edge is drawn back by 90 to a width of 69. In the last column
        // it is 50 + 13 + 3 plus 3 more, again 69, so items are text plus mark plus 6 everywhere.
        w = widest + m_nMarkSize + (last ? 3 : grid.gap);
    }
    // The bottom is set at the first column only and holds for the whole grid row.
    if (first) running.bottom = running.top + grid.cellHeight;
    running.right = running.left + w;
    RECT rect = running;
    if (skip) return rect;
    // The item is only as wide as its text needs; the running rectangle keeps the
    // column's room.
    if (columns == 1)
        rect.right = running.left + std::min(w, m_nTotalWidth + 16);
    else if (grid.gap != 0)
        rect.right = running.right + (last ? 3 : 6 - grid.gap);
    // After the last column the next item starts below, at the left edge of the area; otherwise it
    // starts where this column's room ends.
    if (last) {
        running.top = running.bottom;
        running.left = grid.area.left;
    } else {
        running.left = running.right;
    }
    return rect;
}

// Returns 0 also when there is nothing to build, as with an empty dataset; other results are the
// codes of the problem met. The checks run before the layout, which divides by the column count.
LONG Xe_Radio::BuildFromDataset(const Xe_WString& datasetId) {
    Xe_DatasetComp* dataset = m_pContainer ? m_pContainer->GetDatasetComp(datasetId) : nullptr;
    if (!dataset) return Report(kNoDataset, datasetId);
    if (m_strCodeColumn.IsEmpty() && m_strDataColumn.IsEmpty()) {
        if (IsDesignTime()) return 0;
        if (m_pContainer && m_pContainer->IsSystemLogMode() && !WarningsDisabled())
            Warn(kNoColumns, m_strID);
        // The code goes back to the caller even when the message was held back; only design time
        // treats missing column names as success.
        return kNoColumns;
    }
    if (m_nColumnCount < 1) return Report(kNoColumnCount, m_strID);
    Xe_WString codeColumn = m_strCodeColumn, dataColumn = m_strDataColumn;
    const int rows = dataset->RowCount();
    if (rows < 1) return 0;
    // From here each return, early ones included, lowers the flag again through the guard.
    InitRaised init(*this);
    // A column the dataset lacks is no fault while it is empty.
    for (Xe_WString* name : {&codeColumn, &dataColumn}) {
        if (name->IsEmpty() || dataset->IsColumn(*name)) continue;
        if (dataset->RowCount() < 1 || dataset->ColCount() < 1) return 0;
        return Report(kNoColumn, datasetId, *name);
    }
    // One named column serves for both: with only a code column set, the codes are also the texts
    // shown. The check above made sure that at least one name is there.
    if (codeColumn.IsEmpty()) codeColumn = dataColumn;
    if (dataColumn.IsEmpty()) dataColumn = codeColumn;
    const Grid grid = PlanGrid(dataset, rows, dataColumn);
    RECT running{grid.area.left, grid.area.top, grid.area.left, grid.area.top};
    const HFONT font = ItemFont();
    for (int r = 0; r < rows; ++r) {
        Xe_Variant code, data;
        dataset->GetColumn(r, codeColumn, code, -1);
        dataset->GetColumn(r, dataColumn, data, -1);
        const Xe_WString text = data.ToString();
        // A row without text makes no item and leaves its place to the next one.
        const RECT rect = PlaceItem(grid, r, running, text.IsEmpty());
        if (text.IsEmpty()) continue;
        // The item keeps its row r as its number, while its position in the list counts only the
        // items made: if row 1 has no text, row 2 becomes the item at position 1 with number 2. A
        // window that could not be made leaves its row out without ending the build.
        if (Xe_RadioInterface* item = MakeItem(rect, code, text, r, font)) m_items.push_back(item);
    }
    return 0;
}

// Each item stands at the coordinates its element gives, without margins, border or columns. The
// number k counts all children, so a comment before the first "Layout" makes that item's number 1.
// An item with an empty text is still made here, unlike one from a dataset.
void Xe_Radio::BuildFromContents(const Xe_DOMElemList& contents) {
    const HFONT font = ItemFont();
    RECT client{};
    if (m_hGroup) ::GetClientRect(m_hGroup, &client);
    Xe_RadioInterface* checkedDefault = nullptr;
    for (int k = 0; k < contents.Count(); ++k) {
        const Xe_DOMElement* child = contents.GetItem(k);
        if (!IsLayout(child) || !XeComIs(child->GetTag(), u"Layout")) continue;
        auto number = [&](const WCHAR* name) { return child->GetAttrStr(name).ToInteger(); };
        RECT rect;
        rect.left = client.left + number(u"Left");
        rect.top = client.top + number(u"Top");
        rect.right = rect.left + number(u"Width");
        rect.bottom = rect.top + number(u"Height");
        const Xe_WString text = child->GetAttrStr(u"Text");
        Xe_RadioInterface* item =
            MakeItem(rect, Xe_Variant(child->GetAttrStr(u"Code")), text, k, font);
        if (!item) continue;
        const Xe_WString mark = child->GetAttrStr(u"Default");
        if (XeComIs(mark, u"TRUE") || XeComIs(mark, u"1")) {
            // The index names a position among the items, and one mark stands.
            if (checkedDefault) checkedDefault->SetCheck(0);
            checkedDefault = item;
            // Read before the item is added, so the list's size is exactly the position it is
            // about to take. With marks on the items at 1 and 3, the index ends as 3 and item 1 is
            // unchecked again. The check is set straight on the item; this step fires no event and
            // writes no binding.
            m_nPendingDefault = m_nIndex = (int)m_items.size();
            item->SetCheck(1);
        }
        m_items.push_back(item);
    }
}

// Finds the widest text of each column. Example with 2 columns and texts 40, 60 and 50 wide: the
// first column becomes 50, the second 60, and the total is 110 + (13 + 3) * 2 = 142. The column
// count must be at least 1, which both the build and RecalcLayout check beforehand.
LONG Xe_Radio::MeasureColumns(Xe_DatasetComp* dataset, int rowCount, const Xe_WString& column) {
    const Xe_WString name = column.IsEmpty() ? m_strDataColumn : column;
    m_columnWidths.clear();
    // At design time the dataset handed in is set aside and the inner dataset looked up by its
    // name.
    if (!dataset || IsDesignTime())
        dataset = m_strInnerDataset.IsEmpty() || !m_pContainer
                      ? nullptr
                      : m_pContainer->GetDatasetComp(m_strInnerDataset);
    if (!dataset) return -1;
    HWND parent = GetParentWnd();
    HDC dc = ::GetDC(parent);
    HFONT font = GetFont();
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    for (int r = 0; r < rowCount; ++r) {
        Xe_Variant value;
        dataset->GetColumn(r, name, value, -1);
        Xe_WString text = value.ToString();
        // The same replacement as in the drawing, so that the width measured is that of the text
        // shown.
        text.Replace(u"\t", u"        ");
        SIZE size{0, 0};
        GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
        // The first rows add one entry per column; later rows wrap round by remainder and so
        // always find their entry.
        if (r < m_nColumnCount) {
            m_columnWidths.push_back((int)size.cx);
        } else {
            int& widest = m_columnWidths[(size_t)(r % m_nColumnCount)];
            widest = std::max(widest, (int)size.cx);
        }
    }
    int total = 0;
    for (int width : m_columnWidths) total += width;
    m_nTotalWidth = total + (m_nMarkSize + 3) * m_nColumnCount;
    // The old font goes back before the DC is released, so that the group's font is not left
    // selected in it.
    if (old) SelectObject(dc, old);
    ::ReleaseDC(parent, dc);
    return 0;
}

// Moves the windows that exist and neither makes nor removes items. Without an inner dataset or a
// data column it does nothing, so items made from contents keep their places.
void Xe_Radio::RecalcLayout() {
    if (m_strInnerDataset.IsEmpty() || m_strDataColumn.IsEmpty()) return;
    Xe_DatasetComp* dataset =
        m_pContainer ? m_pContainer->GetDatasetComp(m_strInnerDataset) : nullptr;
    if (!dataset) {
        if (m_pContainer) Report(kNoDataset, m_strInnerDataset);
        return;
    }
    if (m_nColumnCount <= 0) {
        Report(kNoColumnCount, m_strID);
        return;
    }
    const int rows = dataset->RowCount();
    if (rows == 0) return;
    if (!dataset->IsColumn(m_strDataColumn)) {
        if (dataset->RowCount() > 0 && dataset->ColCount() > 0)
            Report(kNoColumn, m_strInnerDataset, m_strDataColumn);
        return;
    }
    const Grid grid = PlanGrid(dataset, rows, m_strDataColumn);
    RECT running{grid.area.left, grid.area.top, grid.area.left, grid.area.top};
    for (int i = 0; i < rows; ++i) {
        Xe_RadioInterface* item = Item(i);
        if (!item) continue;
        item->Move(PlaceItem(grid, i, running, false));
    }
}

// Does not touch the selected and current index; BuildItems corrects them once the new items
// stand.
LONG Xe_Radio::ClearItems() {
    if (m_nEventDepth > 0) {
        // The window whose handler runs now outlives it.
        for (Xe_RadioInterface* item : m_items) {
            // Until it is destroyed the old window must not show or take input beside the new
            // items. It is not orphaned yet, so it can still reach the component.
            item->Show(0);
            item->Enable(0);
            m_retired.push_back(item);
        }
        m_items.clear();
        if (m_hGroup) ::PostMessageW(m_hGroup, kDestroyRetired, 0, 0);
    } else {
        DestroyItems(m_items);
    }
    m_items.clear();
    m_columnWidths.clear();
    return 0;
}

// Each item leaves the list before its window is destroyed, so that messages sent during the
// destruction never find it there, and the loop looks at the list afresh each time.
void Xe_Radio::DestroyItems(std::vector<Xe_RadioInterface*>& items) {
    while (!items.empty()) {
        Xe_RadioInterface* item = items.front();
        items.erase(items.begin());
        HWND hwnd = item->GetHwnd();
        // Must come before the destruction, while the handle still names a window.
        if (!IsInit() && !m_strToolTip.IsEmpty() && m_pContainer && hwnd)
            m_pContainer->DeleteToolTip(CWnd::FromHandle(hwnd), 0);
        // With the component pointer gone, the final message no longer calls ItemGone for an item
        // that is already off the list.
        item->Orphan();
        // A living window frees the object through its final message, so deleting it here as well
        // would free it twice. Without a window nothing else would free it.
        if (hwnd && ::IsWindow(hwnd))
            item->Destroy();
        else
            delete item;
    }
}
