// Xe_Spin: the numeric spin edit of forms ("XeSpin"). Its value is the component's
// Text, never with thousands separators: an integer while neither the step
// (Increment) nor the text has decimals, otherwise a number with as many decimals as
// the longer of the two. Typing edits the text within Min and Max, the buttons step
// it; the value is committed (CanChange, the binding, OnChanged) only when the edit
// window loses the focus or the form applies its pending edits.
//
// The windows (Xe_SpinContainWnd with its edit and up-down children) are reached
// through the container window's operations only.
#pragma once

#include <memory>
#include <utility>

#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeComCtl/Xe_ImeContext.h"

class Xe_Result;
class Xe_SpinContainWnd;

// The spin's own event: a press on its up-down buttons.
enum : int { XE_SPIN_EVENT_ONCLICKUPDOWN = 1 };

class Xe_Spin : public Xe_Component {
public:
    Xe_Spin();
    ~Xe_Spin() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;
    XE_COM_ROW_ACCESSORS
    static std::vector<Xe_ComWrittenProp> WrittenProps();

    const WCHAR* GetDefaultProp() const override { return u"Value"; }
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnMoveWindow(const RECT& newRect, const RECT& oldRect) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG GetDefaultBorderValue(Xe_WString& border) override;
    LONG ChangeFont() override;
    DWORD GetDesignBkColor() override;
    LONG OnApplyData(const Xe_VariantList* args, Xe_Variant& value) override;

    // The spin's own operations after the base's.
    virtual LONG ReapplyState();
    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)
    XE_COM_UNHANDLED_OPERATION(Reserved3)
    // The text a key would make of text: the selection (both -1: the edit window's)
    // deleted, then ch inserted at its start; backspace deletes the character before
    // an empty selection's caret, and "." with insert 0 (the Delete key) the one
    // after it.
    virtual Xe_WString MakePostText(const Xe_WString& text, WCHAR ch, int insert, int selStart,
                                    int selEnd);

    // ---- the value model
    // Format from the decimals of Increment and Text.
    void UpdateFormat();
    // The number written with Format: decimals for "%.Nf", else truncated.
    Xe_WString FormatValue(double value) const;
    // A "," before every group of three digits left of the decimal point.
    static Xe_WString AddThousandsSeparators(const Xe_WString& text);
    // The text as the edit window shows it.
    Xe_WString Shown(const Xe_WString& plain) const {
        return m_bDisplayComma ? AddThousandsSeparators(plain) : plain;
    }
    // Makes newText final: CanChange may refuse it, the binding may fail it, else
    // OnChanged. CommittedText is left to the caller.
    LONG CommitText(const Xe_WString& newText);
    // The bound value as text into CommittedText; 0, or the code of what is missing
    // (with its message in result when given).
    LONG ReloadCommitted(Xe_Result* result);
    // The value setter of the Text and Value rows.
    LONG SetValue(const Xe_WString& text);

    // ---- what the windows read and set
    int GetEditAlign() const { return m_nEditAlign; }
    int GetAlign() const { return m_nAlign; }
    int GetEditVAlign() const { return m_nEditVAlign; }
    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    int IsReadonly() const { return m_bReadonly; }
    double GetIncrement() const;
    int IsDisplayComma() const { return m_bDisplayComma; }
    const int* GetMargins() const { return m_nMargins; }
    const Xe_WString& GetCursorName() const { return m_strCursor; }
    const Xe_WString& GetFormat() const { return m_strFormat; }
    const Xe_WString& GetCommittedText() const { return m_strCommittedText; }
    // Stored unless a commit's CanChange runs.
    void SetCommittedText(const Xe_WString& text) {
        if (!m_bCommitGuard) m_strCommittedText = text;
    }
    // Text as the windows keep it, past the setter.
    void SetTextField(const Xe_WString& text) { m_strText = text; }
    const Xe_WString& TextField() const { return m_strText; }
    const Xe_WString& GetToolTip() const { return m_strToolTip; }
    int IsBound() const { return !m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty(); }
    Xe_ImeContext& GetImeContext() { return m_ime; }
    Xe_SpinContainWnd* GetSpinWnd() const { return m_pWindow; }
    // The windows are made.
    bool HasWindows() const;
    // Expires when the component is deleted: what runs script checks it afterwards.
    std::weak_ptr<int> Life() const { return m_life; }

    // Runs fire as one of the component's events: while any runs, Border (whose
    // change re-creates the windows a handler may still be in) is refused.
    template <class F> auto InEvent(F&& fire) {
        const std::weak_ptr<int> alive = m_life;
        ++m_nEventNesting;
        auto result = std::forward<F>(fire)();
        if (!alive.expired()) --m_nEventNesting;
        return result;
    }
    LONG Fire(int eventId, const Xe_VariantList* args, Xe_Variant* result) {
        return InEvent([&] { return FireEvent(eventId, args, result); });
    }
    int EventsRunning() const { return m_nEventNesting; }

    // ---- script members
    XE_COM_DECLARE_SET(Border);
    XE_COM_DECLARE_SET(Visible);
    XE_COM_DECLARE_SET(Enable);
    XE_COM_DECLARE_GET(Text);
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_GET(Value);
    XE_COM_DECLARE_SET(Value);
    XE_COM_DECLARE_SET(Redraw);
    XE_COM_DECLARE_GET(Align);
    XE_COM_DECLARE_SET(Align);
    XE_COM_DECLARE_GET(Readonly);
    XE_COM_DECLARE_SET(Readonly);
    XE_COM_DECLARE_GET(Min);
    XE_COM_DECLARE_SET(Min);
    XE_COM_DECLARE_GET(Max);
    XE_COM_DECLARE_SET(Max);
    XE_COM_DECLARE_GET(EditAlign);
    XE_COM_DECLARE_SET(EditAlign);
    XE_COM_DECLARE_GET(EditVAlign);
    XE_COM_DECLARE_SET(EditVAlign);
    XE_COM_DECLARE_GET(Increment);
    XE_COM_DECLARE_SET(Increment);
    XE_COM_DECLARE_SET(ToolTipText);
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_METHOD(SetSel);
    XE_COM_DECLARE_METHOD(SetRange);
    XE_COM_DECLARE_METHOD(GetCaretPos);
    XE_COM_DECLARE_METHOD(GetSel);

private:
    // The rows' apply steps: the shown value again in its new form, the cursor.
    void ApplyDisplayComma();
    void ApplyCursor();
    // The windows exist and the component has left its initialising state.
    bool Live() const;
    // The domain element of DomainID, at run time.
    void ApplyDomain();
    // Range(Min, Max), then the value moved to Min when outside.
    void ApplyBound();
    // Min or Max from a property value; a new bound applied.
    LONG SetBound(int& bound, const Xe_Variant& value);
    void ApplyMargins();
    // A query method takes no argument; 0 when it may go on.
    LONG CheckNoArguments(const Xe_VariantList* args, const WCHAR* method);

    int m_nEditAlign = 1;
    int m_nAlign = 2;
    int m_nEditVAlign = 1;
    int m_nMin = 1;
    int m_nMax = 10000;
    int m_bReadonly = 0;
    Xe_WString m_strIncrement;
    int m_bInputPanel = 1;
    Xe_ImeContext m_ime;
    int m_bDisplayComma = 0;
    int m_nMargins[4] = {0, 0, 0, 0}; // left, top, right, bottom
    Xe_WString m_strCursor;
    Xe_WString m_strFormat;
    Xe_WString m_strCommittedText;
    int m_bCommitGuard = 0;
    Xe_SpinContainWnd* m_pWindow = nullptr;
    int m_nEventNesting = 0;
    std::shared_ptr<int> m_life = std::make_shared<int>(1);
};
