// Xe_MaskEdit: the masked entry ("XeMaskEdit") for numbers (Type NUMBER) and texts of
// a fixed mask (Type STRING). Its value is the component's Text, which the script reads
// as Value and the bound column receives; what the window shows is the display text of
// its mask engine (Xe_MENumLogic or Xe_MEStrLogic), which Text reads. The window
// (Xe_MaskEditWin32) routes every keystroke through the engine; the component keeps the
// settings the engine works with, passes values between script, column and engine, and
// commits an edit through CanChange and OnChanged.
//
// Under a locale that writes numbers with a decimal comma, and with the user's settings
// asking for the locale's number format, a NUMBER value crosses to the script and the
// column with a comma and reaches the engine with a point.
#pragma once

#include <memory>

#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeComCtl/Xe_ImeContext.h"
#include "components/mask/Xe_MaskNumberFormat.h"

class Xe_MaskEditLogic;
class Xe_MaskEditWin32;

class Xe_MaskEdit : public Xe_Component {
public:
    enum : int { kString = 1, kNumber = 2 };

    Xe_MaskEdit();
    ~Xe_MaskEdit() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;
    XE_COM_ROW_ACCESSORS
    static std::vector<Xe_ComWrittenProp> WrittenProps();

    const WCHAR* GetDefaultProp() const override;
    LONG OnInitComponent() override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG GetDefaultBorderValue(Xe_WString& border) override;
    DWORD GetDesignBkColor() override;
    LONG OnApplyData(const Xe_VariantList* args, Xe_Variant& value) override;

    // ---- what the window calls
    // The engine's value into Text and its display into the window.
    void ApplyValue();
    // CanChange, the write into the binding, OnChanged; back to the committed texts
    // when CanChange or the binding refuses.
    void Commit();
    // The texts the next commit compares with; kept while a commit runs.
    void SetCommitted(const Xe_WString& value, const Xe_WString& display);
    // 1 when the engine's texts differ from the committed ones.
    int HasUncommittedEdit() const;
    // The engine of the edit in progress (null before the window exists), and the
    // clone that replaces it once a change may stand.
    Xe_MaskEditLogic* GetEngine() const { return m_pEngine.get(); }
    void ReplaceEngine(std::unique_ptr<Xe_MaskEditLogic> engine);
    // Text as the engine's value, as the script and the column see it.
    void TakeEngineValue();
    // OnCharChanged when the display differs from the one last reported.
    void ReportDisplayChange();
    // A value text of the engine as the script and the column see it, and back.
    Xe_WString ToOutside(const Xe_WString& engineText);
    Xe_WString ToEngine(const Xe_WString& outsideText);
    // Expires when the component is deleted: what runs script checks it afterwards.
    std::weak_ptr<int> Life() const { return m_life; }

    Xe_ImeContext& GetImeContext() { return m_ime; }
    Xe_MaskEditWin32* GetEditWnd() const { return m_pEditWnd; }
    int GetMaskType() const { return m_nType; }
    int IsNumber() const { return m_nType == kNumber; }
    int IsReadOnly() const { return m_bReadOnly; }
    // Neither read-only nor refused by the last edit request.
    int IsEditable() const { return !m_bReadOnly && !GetNotRequestEdit(); }
    int IsAutoSkip() const { return m_bAutoSkip; }
    int IsAutoSelect() const { return m_bAutoSelect; }
    int IsUsePopupMenu() const { return m_bUsePopupMenu; }
    int GetAlign() const { return m_nAlign; }
    int GetVAlign() const { return m_nVAlign; }
    const int* GetMargins() const { return m_nMargins; }
    const Xe_WString& GetCursorName() const { return m_strCursor; }
    const Xe_WString& GetNullValue() const { return m_strNullValue; }
    // The display text of a value in the engine's format, as undo shows it.
    Xe_WString DisplayOf(const Xe_WString& outsideText);
    // The bound column's value at the current row when the binding has rows, columns
    // and the column; 0 otherwise.
    int GetDatasetValue(Xe_Variant& value);

    // ---- script members
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_GET(Text);
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_GET(Value);
    XE_COM_DECLARE_SET(Value);
    XE_COM_DECLARE_GET(Type);
    XE_COM_DECLARE_SET(Type);
    XE_COM_DECLARE_GET(DisplayMaskchar);
    XE_COM_DECLARE_SET(DisplayMaskchar);
    XE_COM_DECLARE_GET(VAlign);
    XE_COM_DECLARE_SET(VAlign);
    XE_COM_DECLARE_GET(ClipMode);
    XE_COM_DECLARE_SET(ClipMode);
    XE_COM_DECLARE_GET(TrimType);
    XE_COM_DECLARE_SET(TrimType);
    XE_COM_DECLARE_GET(Align);
    XE_COM_DECLARE_SET(Align);
    XE_COM_DECLARE_METHOD(SetSel);
    XE_COM_DECLARE_METHOD(IsAboveSel);
    XE_COM_DECLARE_METHOD(GetSelText);
    XE_COM_DECLARE_METHOD(GetCaretPos);
    XE_COM_DECLARE_METHOD(GetSel);

private:
    // The rows' apply steps: the read-only state, the cursor and the NullValue drawn.
    void ApplyReadOnly();
    void ApplyCursor();
    void ApplyNullValue();
    // The number engines' owner: the user's settings through the platform global, the
    // locale through the form; read once, when the first engine is made on a form.
    class NumberEnv : public Xe_MaskNumberEnv {
    public:
        explicit NumberEnv(Xe_MaskEdit& owner) : m_owner(owner) {}
        int IsOnForm() override;
        Xe_WString GetRegistryValue(const WCHAR* name) override;
        LCID GetFormLcid() override;

    private:
        Xe_MaskEdit& m_owner;
    };

    // Values cross with a decimal comma: a NUMBER edit, a process locale that writes
    // one, and settings that choose a locale format.
    bool CommaLocale();
    // An engine of the type with every setting; a number engine with the owner takes
    // the user's locale format.
    std::unique_ptr<Xe_MaskEditLogic> MakeEngine(bool withOwner);
    void SendSetting(const WCHAR* name, const Xe_Variant& value);
    // After a setting changed once initialised: the engine takes it, the value again.
    void Resend(const WCHAR* name, const Xe_Variant& value);
    void ApplyDomain();
    // The window's horizontal alignment word for Align (Default by the type).
    int HorizontalAlign() const;
    void ApplyHorizontalAlign();
    void ApplyMargins();
    LONG SetValueText(const Xe_Variant& value);
    LONG CheckNoArguments(const Xe_VariantList* args, const WCHAR* method);
    bool HasWindow() const;

    Xe_WString m_strCommittedDisplay;
    Xe_WString m_strCommittedValue; // in the engine's form
    Xe_WString m_strMask;
    std::unique_ptr<Xe_MaskEditLogic> m_pEngine;
    int m_nAlign = 0; // 0 Default, 1 Left, 2 Center, 3 Right
    int m_bDisplayComma = 1;
    int m_nType = kNumber;
    int m_nDecimalLen = -1;
    int m_nDecimalMinLen = 0;
    int m_nDigitLen = -1;
    WCHAR m_chDisplayMask = u'_';
    int m_bReadOnly = 0;
    int m_bInputPanel = 1;
    Xe_ImeContext m_ime;
    int m_nMaxLength = 0;
    int m_nVAlign = 1;
    int m_nMargins[4] = {0, 0, 0, 0}; // left, top, right, bottom
    Xe_WString m_strCursor;
    int m_bAutoSkip = 0;
    int m_bAutoSelect = 0;
    Xe_WString m_strNullValue;
    WCHAR m_chClipMode = 0; // the string engine's FillMaskChar
    int m_nTrimType = 0;
    int m_bCommitting = 0;
    Xe_WString m_strLastSeen;
    int m_bUsePopupMenu = 1;
    Xe_MaskEditWin32* m_pEditWnd = nullptr;
    NumberEnv m_numberEnv{*this};
    std::shared_ptr<int> m_life = std::make_shared<int>(1);
};
