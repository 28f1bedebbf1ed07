// Xe_CheckBox: the check box ("XeCheckBox"): a 13 by 13 box beside a one-line label,
// holding one boolean Value. The value can be bound to a dataset column or a form
// variable and is read from and written as two texts of the application's choice
// (TrueValue, FalseValue). The label is a text, a domain element's text, or the
// answer of an expression given as a Text beginning with "expr:". Its window is
// Xe_CheckBoxWnd32, which paints it and turns the user's clicks into value changes.
#pragma once

#include <memory>

#include "components/XeCheckBox/Xe_CheckBoxWnd32.h"
#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_Expr.h"

class Xe_CheckBox : public Xe_Component {
public:
    Xe_CheckBox();
    ~Xe_CheckBox() override;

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

    // The check box's own operations after the base's: two placeholders nothing calls.
    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)

    void ApplyDomain();
    // A value text read as a state: the false and true texts first, then "TRUE" or "1"
    // in any case checks.
    int Translate(Xe_WString text) const;
    // The value the window and OnClick give for a state: the matching value text, else
    // the whole number.
    Xe_Variant ValueOf(int state) const;
    // Not in design mode, with BindDataset and Column.
    int IsBound() const;

    // ---- what the window reads and writes
    Xe_Container* GetContainer() const { return m_pContainer; }
    int GetAlignCode() const { return m_nAlign; }
    int GetValueState() const { return m_nValue; }
    void SetValueState(int state) { m_nValue = state; }
    const Xe_WString& GetLabel() const { return m_strLabel; }
    int IsFlat() const;
    int GetMargin(int index) const { return m_nMargins[index]; }
    int GetVAlignCode() const { return m_nVAlign; }
    int GetTextAlignCode() const { return m_nTextAlign; }
    int GetTextMargin() const { return m_nTextMargin; }
    int IsRefused() const { return m_bRefused; }
    Xe_CheckBoxWnd32* GetCheckWnd() const { return m_window.Get(); }
    // The window's final message: the window object is deleting itself.
    void WindowGone() { m_window.Gone(); }

    // ---- script members
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_GET(Text);
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_GET(Value);
    XE_COM_DECLARE_SET(Value);
    XE_COM_DECLARE_GET(Align);
    XE_COM_DECLARE_SET(Align);
    XE_COM_DECLARE_GET(TextAlign);
    XE_COM_DECLARE_SET(TextAlign);
    XE_COM_DECLARE_GET(VAlign);
    XE_COM_DECLARE_SET(VAlign);

private:
    // The rows' apply step of Appearance: the window's style, then a repaint.
    void ApplyAppearance();
    // Redraws without erasing, outside set-up and while Redraw is on.
    void Refresh();
    LONG SetNumber(int& field, const Xe_Variant& value);
    // The bound column's state at the current row; 0 without a row or a column.
    int BoundState();

    Xe_ComWindowOf<Xe_CheckBoxWnd32> m_window;
    int m_nAlign = 2; // 0 LEFT (label left of the box), 2 RIGHT
    int m_nValue = 1;
    int m_bRefused = 0; // the window is disabled: the edit check refused a value
    Xe_WString m_strLabel;
    Xe_WString m_strAppearance;
    Xe_WString m_strTrueValue;
    Xe_WString m_strFalseValue;
    Xe_Expr m_expr;
    Xe_DatasetCtx m_exprContext;
    int m_nMargins[4] = {0, 0, 0, 0}; // left, top, right, bottom
    int m_nVAlign = 1;                // 0 TOP, 1 MIDDLE, 2 BOTTOM
    int m_nTextAlign = 0;             // 0 LEFT, 1 CENTER, 2 RIGHT
    int m_nTextMargin = 5;
    std::shared_ptr<int> m_life = std::make_shared<int>(1); // expires with the box
};
