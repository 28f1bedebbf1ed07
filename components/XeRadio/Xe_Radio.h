// Xe_Radio: the radio group ("XeRadio"): items of which at most one is selected, the
// selected item's code being the group's Value (its bound property). The items come
// from an inner dataset of the form (a code and a text column, laid out in columns
// and rows) or from the group's contents ("Layout" elements, each placed where it
// says). Its window is the group window Xe_RadioWnd; each item has a window of its
// own, Xe_RadioWin32, reached through Xe_RadioInterface.
//
// While one of its events runs (the event depth is above 0) a handler may rebuild or
// clear the items: the old item windows are then hidden and disabled and destroyed
// later, once no event runs, so that the window whose handler raised the event
// outlives it.
#pragma once

#include <memory>
#include <vector>

#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeClassLib/Xe_XmlDOM.h"

class Xe_DatasetComp;
class Xe_RadioInterface;
class Xe_RadioWnd;

class Xe_Radio : public Xe_Component {
public:
    Xe_Radio();
    ~Xe_Radio() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;
    XE_COM_ROW_ACCESSORS
    static std::vector<Xe_ComWrittenProp> WrittenProps();

    const WCHAR* GetDefaultProp() const override;
    LONG OnInitComponent() override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnMoveWindow(const RECT& newRect, const RECT& oldRect) override;
    LONG OnRedraw(int erase) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG GetDefaultBorderValue(Xe_WString& border) override;
    LONG SetContents(const Xe_WString& text) override;
    LONG SetContents(const Xe_DOMElement* element) override;
    const Xe_XmlDOM* GetContents() override;
    LONG GetContents(Xe_WString& text) override;
    LONG ChangeFont() override;
    void GetExtraDropArgument(Xe_VariantList& args, POINT point) override;

    LONG OnLoadCompleted(const Xe_WString& datasetId, int code, const Xe_WString& message,
                         int reason) override;
    LONG OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                         const Xe_Variant& oldValue, const Xe_Variant& newValue, int row) override;
    LONG OnRowInserted(const Xe_WString& datasetId, int row, int count) override;
    LONG OnRowDeleted(const Xe_WString& datasetId, int row, int count) override;

    // The group's own operations after the base's: one without arguments, then three
    // placeholders nothing calls.
    virtual LONG Reserved0() { return 0; }
    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)
    XE_COM_UNHANDLED_OPERATION(Reserved3)

    // ---- selection
    // The item whose code reads as the value, with the value kept and the binding
    // written when the selection changed (fire 1), without the edit check.
    LONG SelectValue(const Xe_Variant& value, int fire);
    // The first item (display order) whose code reads as the value; -1 for none.
    int FindItem(const Xe_Variant& value) const;
    // The user chose the item (a click or an arrow key): the edit check, the
    // selection written to the binding, OnClick and, for a new value, OnChanged.
    void ClickItem(Xe_RadioInterface* item);
    void ApplyEnable(int enable);
    void FocusItem(int position);
    void FocusPrevItem();
    void FocusNextItem();
    LONG FocusSelectedItem();
    // Fires the event with the event depth raised.
    LONG FireEventCounted(int eventId, const Xe_VariantList* args, Xe_Variant* result);
    void ApplyDomain();

    // ---- items and layout
    LONG BuildItems(const Xe_WString& datasetId, const Xe_DOMElemList* contents);
    LONG MeasureColumns(Xe_DatasetComp* dataset, int rowCount, const Xe_WString& column);
    void RecalcLayout();
    LONG ClearItems();
    // Lets every item of the list go, its window destroyed; the list empty.
    void DestroyItems(std::vector<Xe_RadioInterface*>& items);
    void KeepIndexesInItems();

    // ---- what the windows read and tell
    Xe_Container* GetContainer() const { return m_pContainer; }
    int GetAlignCode() const { return m_nAlign; }
    const Xe_WString& GetAppearanceText() const { return m_strAppearance; }
    int IsFlat() const;
    int GetIndex() const { return m_nIndex; }
    int GetCurrentItem() const { return m_nCurrent; }
    void SetCurrentItem(int position) { m_nCurrent = position; }
    int ItemCount() const { return (int)m_items.size(); }
    Xe_RadioInterface* Item(int position) const;
    // The position of the item among the items, -1 when it is none of them.
    int PositionOf(const Xe_RadioInterface* item) const;
    int GetRetiredCount() const { return (int)m_retired.size(); }
    int GetEventDepth() const { return m_nEventDepth; }
    void RaiseEventDepth() { ++m_nEventDepth; }
    void LowerEventDepth() { --m_nEventDepth; }
    // Expires with the component: windows hold it across the events they raise.
    std::weak_ptr<int> Life() const { return m_life; }
    Xe_RadioWnd* GetGroupWnd() const { return m_pGroupWnd; }
    const std::vector<int>& GetColumnWidths() const { return m_columnWidths; }
    int GetTotalWidth() const { return m_nTotalWidth; }
    // The group window's WM_USER+1: the retired items destroyed once no event runs;
    // false while one still does.
    bool DestroyRetired();
    // An item's window is gone: the item is forgotten.
    void ItemGone(Xe_RadioInterface* item);
    // The group window is gone.
    void GroupWindowGone();

    // ---- script members
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_GET(Text);
    XE_COM_DECLARE_SET(Visible);
    XE_COM_DECLARE_GET(Index);
    XE_COM_DECLARE_SET(Index);
    XE_COM_DECLARE_SET(Enable);
    XE_COM_DECLARE_GET(Value);
    XE_COM_DECLARE_SET(Value);
    XE_COM_DECLARE_GET(Align);
    XE_COM_DECLARE_SET(Align);
    XE_COM_DECLARE_SET(FontName);
    XE_COM_DECLARE_SET(FontSize);
    XE_COM_DECLARE_GET(InnerDataset);
    XE_COM_DECLARE_SET(InnerDataset);
    XE_COM_DECLARE_GET(DataColumn);
    XE_COM_DECLARE_SET(DataColumn);
    XE_COM_DECLARE_GET(CodeColumn);
    XE_COM_DECLARE_SET(CodeColumn);
    XE_COM_DECLARE_GET(ColumnCount);
    XE_COM_DECLARE_SET(ColumnCount);
    XE_COM_DECLARE_GET(Appearance);
    XE_COM_DECLARE_SET(Appearance);
    XE_COM_DECLARE_SET(Font);
    XE_COM_DECLARE_GET(Contents);
    XE_COM_DECLARE_SET(Contents);
    XE_COM_DECLARE_SET(ToolTipText);
    XE_COM_DECLARE_METHOD(SetFocus);
    XE_COM_DECLARE_METHOD(GetRadioProp);
    XE_COM_DECLARE_METHOD(SetRadioProp);

private:
    // The selection by value: set_Value's (with the edit check, check) or
    // SelectValue's.
    LONG ChooseValue(const Xe_Variant& value, int fire, bool check);
    // After a rebuild: the value selects again, else the old index on the new items.
    void Reselect();
    // By index on the items as they are now: the index first forgotten.
    void ReselectIndex(int index);
    // A column property of the inner dataset: its binding moved and the items rebuilt.
    LONG SetColumnName(Xe_WString& field, const Xe_Variant& value);
    // A font setter of the base, then the new font given to the items.
    LONG AfterFontSetter(LONG result);
    // The value the binding holds now; false when none could be read.
    bool BoundValue(Xe_Variant& value);
    // The items' place and size: the group window's client area less the margins
    // and the border, for the number of rows and the column count in use; the
    // column widths measured on the way.
    struct Grid {
        RECT area;
        int columns; // in use
        int gap;
        int cellWidth;
        int cellHeight;
    };
    Grid PlanGrid(Xe_DatasetComp* dataset, int rowCount, const Xe_WString& column);
    // The rectangle of the dataset item at row r of the grid, the running rectangle
    // moved on after it; skip leaves the running rectangle for a row without item.
    RECT PlaceItem(const Grid& grid, int r, RECT& running, bool skip);
    LONG BuildFromDataset(const Xe_WString& datasetId);
    void BuildFromContents(const Xe_DOMElemList& contents);
    // A new item's window made; the item, or null (nothing left behind).
    Xe_RadioInterface* MakeItem(const RECT& rect, const Xe_Variant& code, const Xe_WString& text,
                                int number, HFONT font);
    HFONT ItemFont();
    const Xe_DOMElement* ContentsElement() const;
    void TearDown();
    // Reports the coded message in the container's system-log mode.
    void Warn(int code, const Xe_WString& first);
    bool WarningsDisabled() const;

    int m_nAlign = 2; // 0 LEFT, 2 RIGHT
    Xe_WString m_strAppearance;
    HWND m_hGroup = nullptr;
    Xe_RadioWnd* m_pGroupWnd = nullptr;
    int m_nCurrent = -1;
    std::vector<Xe_RadioInterface*> m_items;
    std::vector<Xe_RadioInterface*> m_retired;
    int m_nControlId = 0;
    int m_nIndex = -1;
    int m_nMargins[4] = {0, 0, 0, 0}; // left, top, right, bottom
    std::vector<int> m_columnWidths;
    int m_nTotalWidth = 0;
    Xe_WString m_strInnerDataset;
    Xe_WString m_strDataColumn;
    Xe_WString m_strCodeColumn;
    int m_nColumnCount = 1;
    Xe_Variant m_value;
    int m_nMarkSize = 13;
    Xe_XmlDOM m_contents{0};
    int m_nEventDepth = 0;
    int m_nPendingDefault = -1;
    std::shared_ptr<int> m_life = std::make_shared<int>(1);
};
