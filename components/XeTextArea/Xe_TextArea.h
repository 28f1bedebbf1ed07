// Xe_TextArea: the multi-line text entry ("XeTextArea"). Its value keeps every line
// break as CR LF, whatever a script, a binding or the user gives it; a length limit
// counts characters or bytes of the locale code page. It owns one multi-line edit
// window (Xe_TextAreaWin32) and one input-method helper; the window drives the commit
// of typed text: CanChange may refuse it, the value goes back into the binding and
// OnChanged follows.
#pragma once

#include <memory>

#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeComCtl/Xe_ImeContext.h"

class Xe_Result;
class Xe_TextAreaWin32;

class Xe_TextArea : public Xe_Component {
public:
    Xe_TextArea();
    ~Xe_TextArea() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;
    XE_COM_ROW_ACCESSORS
    static std::vector<Xe_ComWrittenProp> WrittenProps();

    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    DWORD GetDesignBkColor() override;
    LONG OnApplyData(const Xe_VariantList* args, Xe_Variant& value) override;

    // The text area's own operations after the base's: three placeholders, and the
    // read-only state applied to the window before the base's initialisation.
    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)
    XE_COM_UNHANDLED_OPERATION(Reserved3)
    virtual LONG InitTextAreaComponent();

    // ---- what the window calls
    // Judges an edited text against the bound value: CanChange may refuse it, the
    // accepted value is written back and OnChanged fires; a refused or failed change
    // restores the start text. 0, or the code of a missing binding.
    LONG CommitText(const Xe_WString& text);
    // The bound value as text (empty for null, or for a dataset without rows or
    // columns); 0, or the code of what is missing with its message in result.
    LONG GetBoundText(Xe_WString& text, Xe_Result* result);
    // One script event with the event depth raised while it runs.
    LONG FireRaised(int eventId, const Xe_VariantList* args, Xe_Variant* result);
    // Any call that may run script, with the event depth raised while it runs.
    template <class F> auto Raised(F&& call) {
        const std::weak_ptr<int> alive = m_life;
        ++m_nEventDepth;
        auto answer = call();
        if (!alive.expired()) --m_nEventDepth;
        return answer;
    }
    int GetEventDepth() const { return m_nEventDepth; }
    void SetStartText(const Xe_WString& text) { m_strStartText = text; }
    const Xe_WString& GetStartText() const { return m_strStartText; }
    void SetPendingValue(const Xe_WString& text) { m_strPending = text; }
    const Xe_WString& GetPendingValue() const { return m_strPending; }
    // The text value alone, without the setter's write-back or window update.
    void SetTextField(const Xe_WString& text) { m_strText = text; }
    int IsBound() const { return !m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty(); }
    int CountsBytes() const;
    // The input method is off for a read-only area.
    int UsesIme() const { return m_bReadonly ? 0 : m_bUseIME; }

    std::weak_ptr<int> Life() const { return m_life; }
    Xe_ImeContext& GetImeContext() { return m_ime; }
    Xe_TextAreaWin32* GetAreaWnd() const { return m_pWindow; }

    int IsReadonly() const { return m_bReadonly; }
    int IsHScroll() const { return m_bHScroll; }
    int IsVScroll() const { return m_bVScroll; }
    const Xe_WString& GetAlignText() const { return m_strAlign; }
    const Xe_WString& GetImeModeText() const { return m_strImeMode; }
    int GetMaxLength() const { return m_nMaxLength; }
    const Xe_WString& GetCursorName() const { return m_strCursor; }
    int IsUsePopupMenu() const { return m_bUsePopupMenu; }

    // Every CR LF kept, every lone LF made CR LF; a lone CR stays.
    static Xe_WString NormaliseBreaks(const Xe_WString& text);

    // ---- script members
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_SET(BKColor);
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_SET(Value);
    XE_COM_DECLARE_GET(Align);
    XE_COM_DECLARE_SET(Align);
    XE_COM_DECLARE_GET(VScroll);
    XE_COM_DECLARE_SET(VScroll);
    XE_COM_DECLARE_GET(HScroll);
    XE_COM_DECLARE_SET(HScroll);
    XE_COM_DECLARE_METHOD(GetLength);
    XE_COM_DECLARE_METHOD(SetSel);
    XE_COM_DECLARE_METHOD(DoScroll);
    XE_COM_DECLARE_METHOD(InsertText);
    XE_COM_DECLARE_METHOD(DeleteText);
    XE_COM_DECLARE_METHOD(GetCaretPos);
    XE_COM_DECLARE_METHOD(GetCursorPos);
    XE_COM_DECLARE_METHOD(IsAboveSel);
    XE_COM_DECLARE_METHOD(GetSelText);
    XE_COM_DECLARE_METHOD(GetSel);

private:
    // The rows' apply steps: the read-only state, the input method, the cursor.
    void ApplyReadOnly();
    void ApplyImeMode();
    void ApplyUseIme();
    void ApplyCursor();
    int HasWindow() const;
    void ApplyDomain();
    // A scroll bar switch: refused while an event of this area runs, as the new
    // window would pull the old one from under the handler.
    LONG SetScrollBar(int& field, const Xe_Variant& value, const WCHAR* name);
    // A query method takes no argument; 0 when it may go on.
    LONG CheckNoArguments(const Xe_VariantList* args, const WCHAR* method);
    // A coded error handed to the form's log and to its OnError event.
    void ReportAndFire(Xe_Result& result);

    int m_bReadonly = 0;
    int m_bHScroll = 0;
    int m_bVScroll = 0;
    Xe_WString m_strAlign;
    int m_bInputPanel = 1;
    Xe_WString m_strImeMode;
    Xe_ImeContext m_ime;
    Xe_WString m_strCheckLength;
    int m_nMaxLength = 0;
    Xe_WString m_strCursor;
    int m_bUsePopupMenu = 1;
    int m_bUseIME = 1;
    Xe_WString m_strPending;
    Xe_WString m_strStartText;
    int m_bCommitting = 0;
    int m_nEventDepth = 0;
    Xe_TextAreaWin32* m_pWindow = nullptr;
    std::shared_ptr<int> m_life = std::make_shared<int>(1);
};
