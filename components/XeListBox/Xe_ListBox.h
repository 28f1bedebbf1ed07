// Xe_ListBox: the list box ("XeListBox", also "XeList"): an always-open list of the
// rows of an inner dataset, each shown by its DataColumn text and known by its
// CodeColumn value. The selected item's code is Value, written back to the bound
// column when the user selects an item. With MultiSelect several items may be
// selected; Value then follows the focused item, and scripts read and set the other
// selections by index. The component reaches its window only through
// Xe_ListBoxInterface; the window, Xe_ListBoxExWin32, sends the user's actions back
// through ApplySelection and LoadList.
#pragma once

#include <memory>
#include <vector>

#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

#include <xeport/mfc.h>

class Xe_DatasetComp;
class Xe_ListBoxInterface;

class Xe_ListBox : public Xe_Component {
public:
    Xe_ListBox();
    ~Xe_ListBox() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    const WCHAR* GetDefaultProp() const override;
    LONG OnInitComponent() override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG GetDefaultBorderValue(Xe_WString& border) override;
    void GetExtraDropArgument(Xe_VariantList& args, POINT point) override;

    // The list box's own operations after the base's: placeholders nothing calls.
    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)

    LONG OnLoadCompleted(const Xe_WString& datasetId, int code, const Xe_WString& message,
                         int reason) override;
    LONG OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                         const Xe_Variant& oldValue, const Xe_Variant& newValue, int row) override;
    LONG OnRowPosChanged(const Xe_WString& datasetId, int oldRow, int newRow) override;
    LONG OnRowInserted(const Xe_WString& datasetId, int row, int count) override;
    LONG OnRowDeleted(const Xe_WString& datasetId, int row, int count) override;

    // ---- what the window calls
    // The window's selection taken as the component's: the focused item's code
    // written back and kept as Value; the status (the old index is kept on failure).
    LONG ApplySelection();
    // With reload the items made again from the inner dataset; either way the stored
    // index selected again; the status.
    LONG LoadList(int reload);
    int GetIndex() const { return m_nIndex; }
    const Xe_Variant& GetValueRef() const { return m_value; }
    const Xe_WString& GetTextRef() const { return m_strItemText; }
    int IsMultiSelect() const { return m_bMultiSelect; }
    Xe_Container* GetContainer() const { return m_pContainer; }
    Xe_ListBoxInterface* GetListWindow() const { return m_pWindow; }
    // The window's final message: its object is deleting itself.
    void WindowGone();

    // ---- script members
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_GET(Index);
    XE_COM_DECLARE_SET(Index);
    XE_COM_DECLARE_GET(Value);
    XE_COM_DECLARE_SET(Value);
    XE_COM_DECLARE_SET(Border);
    XE_COM_DECLARE_GET(InnerDataset);
    XE_COM_DECLARE_SET(InnerDataset);
    XE_COM_DECLARE_GET(CodeColumn);
    XE_COM_DECLARE_SET(CodeColumn);
    XE_COM_DECLARE_GET(DataColumn);
    XE_COM_DECLARE_SET(DataColumn);
    XE_COM_DECLARE_GET(MultiSelect);
    XE_COM_DECLARE_SET(MultiSelect);
    XE_COM_DECLARE_METHOD(GetSelCount);
    XE_COM_DECLARE_METHOD(GetSel);
    XE_COM_DECLARE_METHOD(SetSel);
    XE_COM_DECLARE_METHOD(GetCount);
    XE_COM_DECLARE_METHOD(IsAboveSel);

private:
    // The code and data columns, each standing in for the other when empty; 0x13b04007
    // when both are empty.
    LONG ResolveColumns(Xe_WString& code, Xe_WString& data);
    // The item whose code is the value selected (none when no row carries it).
    LONG SelectValue();
    void ApplyDomain();
    Xe_DatasetComp* InnerDatasetComp() const;
    // 0x83b01008 for a method called with another argument count than it takes.
    LONG CheckArgs(const Xe_VariantList* args, int count, const WCHAR* method);
    // A column setter's work: the old column's bind dropped, the new one stored, the
    // list made again.
    LONG ChangeColumn(Xe_WString& column, const Xe_Variant& value);

    // What a reload or a write-back keeps of the user's multiple selection: the caret,
    // the anchor, the top index when asked, and (in multiple selection outside set-up)
    // each item's state. Keeping turns the window's redraw off; putting back on.
    struct Kept {
        int caret = -1;
        int anchor = -1;
        int top = -1;
        bool states = false;
        std::vector<int> selected;
    };
    Kept Keep(bool top);
    // The kept positions put back, and the states too when asked.
    void PutBack(const Kept& kept, bool states);
    // Rows inserted (count above 0) or deleted (below 0) at row: the kept states and
    // positions move with their rows.
    static void Shift(Kept& kept, int row, int count);
    // The list made again from the dataset, the kept selection put back.
    LONG Reload(const Kept& kept);

    Xe_ListBoxInterface* m_pWindow = nullptr;
    CWnd m_wnd;
    Xe_WString m_strInnerDataset;
    Xe_WString m_strCodeColumn;
    Xe_WString m_strDataColumn;
    Xe_Variant m_value;
    Xe_WString m_strItemText;
    int m_bValuePending = 0;
    int m_bMultiSelect = 0;
    int m_nIndex = -1;
    // Expires with the list box: code that ran a script looks before going on.
    std::shared_ptr<int> m_life = std::make_shared<int>(1);
};
