// Xe_Combo: the drop-down code list of forms ("XeComboEx"). Its items come from an
// inner dataset of the form (one per visible row: the code from CodeColumn, the shown
// text from DataColumn) or from the Record children of its Contents; the choice is held
// three ways at once, Index, Value (the code, the default property written back to the
// binding) and Text (the shown text).
//
// Until the list source is usable the combo is not ready: Index, Value and Text only
// record which of them arrived first, and the first selection is made from the
// strongest of them once the items can be read.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeComCtl/Xe_ImeContext.h"
#include "XeClassLib/Xe_XmlDOM.h"

class Xe_ComboWin32;
class Xe_DatasetComp;
struct XE_COMBOLAYOUT;

// The combo's own events.
enum : int {
    XE_COMBO_EVENT_ONCLOSEUP = 1,
    XE_COMBO_EVENT_ONDROPDOWN = 2,
    XE_COMBO_EVENT_CANLOOKUP = 3,
    XE_COMBO_EVENT_CANAPPLY = 4,
};

// Search modes of the typed text.
enum : int {
    XE_COMBO_NOSEARCH = -1,
    XE_COMBO_NONE = 0,
    XE_COMBO_FILTERED = 1,
    XE_COMBO_NOTFILTERED = 2,
    XE_COMBO_FILTEREDCASE = 3,
};

// The combo is live: assignments select at once.
constexpr int XE_COMBO_READY = 255;

class Xe_Combo : public Xe_Component {
public:
    Xe_Combo();
    ~Xe_Combo() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    const WCHAR* GetDefaultProp() const override { return u"Value"; }
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnMoveWindow(const RECT& newRect, const RECT& oldRect) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG SetContents(const Xe_WString& text) override;
    LONG SetContents(const Xe_DOMElement* element) override;
    const Xe_XmlDOM* GetContents() override;
    LONG GetContents(Xe_WString& text) override;
    LONG ChangeFont() override;
    LONG OnApplyData(const Xe_VariantList* args, Xe_Variant& value) override;

    // The combo's own operations after the base's.
    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)
    // 0 drops the list down; any other request -2.
    virtual LONG ListAction(int request, int, int);

    // ---- dataset notifications
    LONG OnLoadCompleted(const Xe_WString& datasetId, int code, const Xe_WString& message,
                         int reason) override;
    LONG OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                         const Xe_Variant& oldValue, const Xe_Variant& newValue, int row) override;
    LONG OnRowPosChanged(const Xe_WString& datasetId, int oldRow, int newRow) override;
    LONG OnRowInserted(const Xe_WString& datasetId, int row, int count) override;
    LONG OnRowDeleted(const Xe_WString& datasetId, int row, int count) override;

    // ---- item lookups
    int FindIndexByText(const Xe_WString& text, int prefix);
    int FindIndexByCode(const Xe_Variant& value);
    Xe_Variant GetCodeOfIndex(int index);
    Xe_Variant FindCodeByText(const Xe_WString& text, int prefix);
    Xe_WString GetTextOfIndex(int index);
    Xe_WString GetTextOfCode(const Xe_Variant& value);
    int GetListCount();
    // Every item's shown text in order, as GetTextOfIndex gives it, read in one pass.
    void ForEachItemText(const std::function<void(int, const Xe_WString&)>& take);

    // ---- the list and the selection
    LONG LoadList();
    LONG SelectIndex(int index);
    LONG SelectCode(const Xe_Variant& value);
    LONG SelectText(const Xe_WString& text, int prefix, int events);
    // A choice in the window's list; OnChanged when the index changed.
    LONG ChangeIndex(int index);
    // The edit field's text committed; OnChanged when the text changed.
    LONG ApplyEditText(const Xe_WString& text);
    // The first selection, once the list source can be read.
    void ApplyInitialValue();
    // The list drops down (not while initialising: -1).
    LONG DropDownList();

    // ---- what the windows read
    int IsUpdating() const { return m_nUpdate > 0; }
    void BeginUpdate() { ++m_nUpdate; }
    void EndUpdate() { --m_nUpdate; }
    LONG FireComboEvent(int eventId, const Xe_VariantList* args, Xe_Variant* result);
    // The default key and right-button events, within the event-nesting counter.
    LONG FireComboKeyDown(UINT message, WPARAM key, LPARAM keyData);
    LONG FireComboMouse(UINT message, UINT flags, POINT point);
    // Index, text and value together, kept to be put back and shown after a refusal.
    struct Selection {
        int index;
        Xe_WString text;
        Xe_Variant value;
    };
    Selection Keep() const { return {m_nIndex, m_strText, m_value}; }
    void Restore(const Selection& kept);
    int GetIndex() const { return m_nIndex; }
    const Xe_WString& GetTextField() const { return m_strText; }
    const Xe_Variant& GetValueField() const { return m_value; }
    int GetSearch() const { return m_nSearch; }
    int GetEditable() const { return m_bEditable; }
    int GetDisplayRowCnt() const { return m_nDisplayRowCnt; }
    int GetVAlign() const { return m_nVAlign; }
    int GetResetIndex() const { return m_nResetIndex; }
    int GetInitState() const { return m_nInitState; }
    int IsReady() const { return m_nInitState == XE_COMBO_READY; }
    const Xe_WString& GetCursorName() const { return m_strCursor; }
    const Xe_WString& GetImeMode() const { return m_strImeMode; }
    int GetUseIme() const { return m_bUseIme; }
    Xe_ImeContext& GetImeContext() { return m_ime; }
    Xe_ComboWin32* GetComboWnd() const { return m_pWindow; }
    const Xe_WString& GetInnerDataset() const { return m_strInnerDataset; }
    int IsBound() const { return !m_strDatasetID.IsEmpty(); }
    // Expires when the component is deleted: what runs script checks it afterwards.
    std::weak_ptr<int> Life() const { return m_life; }

    // ---- script members
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_SET(Height);
    XE_COM_DECLARE_SET(Bottom);
    XE_COM_DECLARE_SET(TabStop);
    XE_COM_DECLARE_SET(Redraw);
    XE_COM_DECLARE_SET(Border);
    XE_COM_DECLARE_GET(Index);
    XE_COM_DECLARE_SET(Index);
    XE_COM_DECLARE_SET(Column);
    XE_COM_DECLARE_SET(BindDataset);
    XE_COM_DECLARE_GET(Value);
    XE_COM_DECLARE_SET(Value);
    XE_COM_DECLARE_GET(InnerDataset);
    XE_COM_DECLARE_SET(InnerDataset);
    XE_COM_DECLARE_GET(CodeColumn);
    XE_COM_DECLARE_SET(CodeColumn);
    XE_COM_DECLARE_GET(DataColumn);
    XE_COM_DECLARE_SET(DataColumn);
    XE_COM_DECLARE_GET(Editable);
    XE_COM_DECLARE_SET(Editable);
    XE_COM_DECLARE_GET(InputPanel);
    XE_COM_DECLARE_SET(InputPanel);
    XE_COM_DECLARE_GET(Text);
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_GET(DisplayRowCnt);
    XE_COM_DECLARE_SET(DisplayRowCnt);
    XE_COM_DECLARE_GET(Contents);
    XE_COM_DECLARE_SET(Contents);
    XE_COM_DECLARE_GET(Search);
    XE_COM_DECLARE_SET(Search);
    XE_COM_DECLARE_GET(ResetIndex);
    XE_COM_DECLARE_SET(ResetIndex);
    XE_COM_DECLARE_GET(Cursor);
    XE_COM_DECLARE_SET(Cursor);
    XE_COM_DECLARE_SET(ToolTipText);
    XE_COM_DECLARE_GET(UseIME);
    XE_COM_DECLARE_SET(UseIME);
    XE_COM_DECLARE_GET(ImeMode);
    XE_COM_DECLARE_SET(ImeMode);
    XE_COM_DECLARE_GET(VAlign);
    XE_COM_DECLARE_SET(VAlign);
    XE_COM_DECLARE_METHOD(MoveWindow);
    XE_COM_DECLARE_METHOD(ActionDownList);
    XE_COM_DECLARE_METHOD(IsAboveSel);
    XE_COM_DECLARE_METHOD(GetSelText);
    XE_COM_DECLARE_METHOD(GetCaretPos);
    XE_COM_DECLARE_METHOD(GetSel);
    XE_COM_DECLARE_METHOD(SetSel);

private:
    // The "Contents" element of the contents document, or null.
    const Xe_DOMElement* ContentsList() const;
    // The Record child at a position of the Contents list, or null.
    const Xe_DOMElement* RecordAt(int index) const;
    // The inner dataset's component; reports it missing when report is set.
    Xe_DatasetComp* InnerComp(bool report);
    // The inner dataset's component when it has rows and the column (a missing one
    // reported), else null.
    Xe_DatasetComp* InnerRows(const Xe_WString& column);
    // The columns the codes and the shown texts are read from.
    Xe_WString CodeCol() const {
        return m_strCodeColumn.IsEmpty() ? m_strDataColumn : m_strCodeColumn;
    }
    Xe_WString TextCol() const {
        return m_strDataColumn.IsEmpty() ? m_strCodeColumn : m_strDataColumn;
    }
    // The request-edit check of a selection; false when refused.
    bool RequestEdit();
    // The bound value written back when it changed; its status.
    LONG WriteBack(const Xe_Variant& oldValue);
    // The window shown again in the stored index and text, where it differs.
    void Resync();
    // The window shows an index and a text, within the update counter.
    void Show(int index, const Xe_WString& text);
    // After a selection's index, value and text are set: shown, an unbound code the
    // list lacks dropped, written back, the window brought in line.
    LONG Settle(const Xe_Variant& oldValue);
    // CodeColumn or DataColumn set: the list loaded again and the value sought in it.
    LONG SetListColumn(Xe_WString& column, const Xe_Variant& value);
    // OnChanged with (value, text, old index, new index).
    void FireChanged(int oldIndex);
    // After contents that do not parse: the entries go with the document; 0.
    LONG DropContents();
    // After a failed load of new contents: no index is left past the items.
    void DropLostIndex();
    // The window's layout computed and applied again.
    void Relayout();
    // The clip region of the border style (NONE 2, FLAT 1, else none).
    void ApplyClip();
    void ApplyDomain();
    // The height clamped into the combo's range with its warning; true when clamped.
    bool ClampHeight(int& height);
    bool WarningsDisabled() const;
    void Warn(const WCHAR* text);
    // Parses a contents text into the document; false (reported) when it does not.
    bool ParseContents(const Xe_WString& text, bool reportEmpty);
    // A method that takes no more than max arguments; 0 when it may go on.
    LONG CheckArguments(const Xe_VariantList* args, int max, const WCHAR* method);
    void RaiseInit(int state) {
        if (m_nInitState < state) m_nInitState = state;
    }
    bool Live() const;

    int m_nIndex = -1;
    Xe_Variant m_value;
    Xe_WString m_strInnerDataset;
    Xe_WString m_strDataColumn;
    Xe_WString m_strCodeColumn;
    Xe_XmlDOM m_contents;
    int m_nUpdate = 0;
    int m_nDisplayRowCnt = 20;
    Xe_ImeContext m_ime;
    Xe_WString m_strImeMode;
    int m_bUseIme = 1;
    int m_bEditable = 0;
    int m_bInputPanel = 1;
    int m_nSearch = XE_COMBO_NONE;
    int m_nInitState = 0;
    int m_nResetIndex = -1;
    Xe_ComboWin32* m_pWindow = nullptr;
    Xe_WString m_strCursor;
    int m_nVAlign = 1;
    int m_nEventNesting = 0;
    std::shared_ptr<int> m_life = std::make_shared<int>(1);
};
