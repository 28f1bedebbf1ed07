// Xe_Edit: the single-line text entry ("XeEdit"). Its value is the component's Text,
// bound to a column of a form dataset or, with the dataset id "__VARBIND__", to a
// variable of the form. It owns one edit window (Xe_EditWin32) and one input-method
// helper; the window drives the commit of typed text: CanChange may refuse it, the
// value goes back into the binding, OnChanged follows.
#pragma once

#include <memory>

#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeComCtl/Xe_ImeContext.h"

class Xe_DatasetComp;
class Xe_EditWin32;
class Xe_Result;

class Xe_Edit : public Xe_Component {
public:
    Xe_Edit();
    ~Xe_Edit() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;
    XE_COM_ROW_ACCESSORS
    static std::vector<Xe_ComWrittenProp> WrittenProps();
    // The window style bits the style rows give the window as it is made.
    DWORD RowStyle() const;

    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG GetDefaultBorderValue(Xe_WString& border) override;
    DWORD GetDesignBkColor() override;
    LONG OnApplyData(const Xe_VariantList* args, Xe_Variant& value) override;

    // The edit's own operations after the base's: three placeholders, and the
    // read-only state applied to the window before the base's initialisation.
    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)
    XE_COM_UNHANDLED_OPERATION(Reserved3)
    virtual LONG InitEditComponent();

    // ---- what the window calls
    // Fires CanChange, writes the accepted value back and fires OnChanged; the text
    // returns to the start text when CanChange or the binding refuses.
    void CommitText();
    // Stored unless a commit is running.
    void SetStartText(const Xe_WString& text);
    const Xe_WString& GetStartText() const { return m_strStartText; }
    // The bound value as text (empty for null, or for a dataset without rows or
    // columns); 0, or the code of what is missing with its message in result.
    LONG GetBoundText(Xe_WString& text, Xe_Result* result);
    // 1 with the bound column's value at the current row when the binding is a
    // dataset component with rows, columns and the column.
    int GetDatasetValue(Xe_Variant& value);
    int IsBound() const { return !m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty(); }
    // Text as the window shows it, without passing through the setter.
    void SetTextField(const Xe_WString& text) { m_strText = text; }
    int IsCommitting() const { return m_bCommitting; }
    // Whether the window uses the input method: not for digits, passwords or
    // read-only text.
    int UsesIme() const { return m_bNumber || m_bPassword || m_bReadOnly ? 0 : m_bUseIME; }
    // CheckLength "Char" (any case): limits count characters, else locale bytes.
    int CountsChars() const;
    // The window's limit and margins from the properties.
    void ApplyLimit();
    void ApplyMargins(int repaint);

    // Expires when the component is deleted: what runs script checks it afterwards.
    std::weak_ptr<int> Life() const { return m_life; }
    Xe_ImeContext& GetImeContext() { return m_ime; }
    Xe_EditWin32* GetEditWnd() const { return m_pEditWnd; }

    int GetAlign() const { return m_nAlign; }
    int GetVAlign() const { return m_nVAlign; }
    int GetMaxLength() const { return m_nMaxLength; }
    int IsNumber() const { return m_bNumber; }
    int IsPassword() const { return m_bPassword; }
    int IsUpperOnly() const { return m_bUpperOnly; }
    int IsLowerOnly() const { return m_bLowerOnly; }
    int IsReadOnly() const { return m_bReadOnly; }
    int IsUseIME() const { return m_bUseIME; }
    int IsAutoSelect() const { return m_bAutoSelect; }
    int IsAutoSkip() const { return m_bAutoSkip; }
    int IsUsePopupMenu() const { return m_bUsePopupMenu; }
    int IsRemoveCRLF() const { return m_bRemoveCRLF; }
    int IsFireChangedEvent() const { return m_bFireChangedEvent; }
    const Xe_WString& GetImeModeText() const { return m_strImeMode; }
    const Xe_WString& GetCursorName() const { return m_strCursor; }

    // ---- script members
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_GET(Align);
    XE_COM_DECLARE_SET(Align);
    XE_COM_DECLARE_GET(VAlign);
    XE_COM_DECLARE_SET(VAlign);
    XE_COM_DECLARE_METHOD(GetLength);
    XE_COM_DECLARE_METHOD(SetSel);
    XE_COM_DECLARE_METHOD(IsAboveSel);
    XE_COM_DECLARE_METHOD(GetSelText);
    XE_COM_DECLARE_METHOD(GetCaretPos);
    XE_COM_DECLARE_METHOD(GetSel);

private:
    // The bound dataset component when it has rows, columns and the bound column.
    Xe_DatasetComp* UsableDataset();
    // The domain element of DomainID, at run time.
    void ApplyDomain();
    // The use flag of the input-method helper after a switch changed.
    void UpdateUseIme();
    // Text from the window after a switch made the window change its text itself.
    void SyncWindowText();
    // A query method takes no argument; 0 when it may go on.
    LONG CheckNoArguments(const Xe_VariantList* args, const WCHAR* method);
    // Reports a commit-time lookup failure and passes it to OnError.
    void ReportLookup(Xe_Result& result);
    // The apply steps of the rows: the input method after a switch it follows, the
    // window's style bits of the text it takes, the read-only state, one case of
    // letters (which clears the other), the margins with a repaint.
    void ApplyIme();
    void ApplyEntryStyle(DWORD bits, int on);
    void ApplyPasswordStyle(DWORD bits, int on);
    void ApplyReadOnly(DWORD bits, int on);
    void ApplyCaseStyle(DWORD bits, int on);
    void ApplyMarginsNow() { ApplyMargins(1); }
    void ApplyImeMode();
    void ApplyCursor();

    int m_nAlign = 0;
    int m_nVAlign = 1;
    int m_nMaxLength = 0;
    int m_bNumber = 0;
    int m_bPassword = 0;
    int m_bUpperOnly = 0;
    int m_bLowerOnly = 0;
    int m_bReadOnly = 0;
    int m_bInputPanel = 1;
    int m_bUseIME = 1;
    Xe_ImeContext m_ime;
    Xe_WString m_strImeMode;
    Xe_WString m_strCheckLength;
    int m_nMargins[4] = {0, 0, 0, 0}; // left, top, right, bottom
    Xe_WString m_strCursor;
    int m_bAutoSelect = 0;
    int m_bAutoSkip = 0;
    int m_bCommitting = 0;
    int m_bUsePopupMenu = 1;
    int m_bRemoveCRLF = 0;
    int m_bFireChangedEvent = 0;
    Xe_EditWin32* m_pEditWnd = nullptr;
    Xe_WString m_strStartText;
    std::shared_ptr<int> m_life = std::make_shared<int>(1);
};
