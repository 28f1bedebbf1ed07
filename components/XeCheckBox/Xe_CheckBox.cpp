// The check box: its member tables, the value between box, bound column and script
// with its two value texts, the label from an expression or a domain element, the
// values it saves, and the making and ending of its window.
#include "components/XeCheckBox/Xe_CheckBox.h"

#include <xeport/user.h>

#include "components/XeButton/Xe_Button.h"
#include "components/XeCheckBox/Xe_CheckBoxWnd32.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr int kNoColumn = XE_MSG_NO_COLUMN;
constexpr int kNoDataset = XE_MSG_NO_DATASET;
constexpr int kNoVariable = XE_MSG_NO_VARIABLE;

#define G(name) XE_COM_GET(Xe_CheckBox, name)
#define S(name) XE_COM_SET(Xe_CheckBox, name)
// Name, description and accessors of a row all come from the one token: OWN(Align, ...) yields
// "Align", "Align Property", and the getter and setter of Align.
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)

} // namespace

// Joins rows taken from the base with the check box's own; s_props is built from the result. A
// property handled here needs either a get_/set_ pair (OWN) or a member with an optional method to
// apply it (XE_COM_FIELD).
std::vector<Xe_ComWrittenProp> Xe_CheckBox::WrittenProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const WCHAR* name :
         {u"ID", u"Color", u"BkColor", u"DisableColor", u"DisableBkColor", u"Visible"})
        rows.push_back(XeComBaseProp(name));
    rows.push_back(XeComBaseProp(u"Enable").Describe(u"ENABLE Property"));
    for (const Xe_ComWrittenProp& row : XeComBaseProps(
             {u"BindDataset", u"Column", XeComRowsOf::Place, u"Redraw", XeComRowsOf::Font,
              u"ToolTipText", u"Style", u"UserData", u"TabOrder", u"TabStop", XeComRowsOf::Drag}))
        rows.push_back(row);
    // The base's row, but with the check box's own setter in place of the base's.
    rows.push_back(XeComBaseProp(u"DomainID").Setter(S(DomainID)));
    // TrueValue and FalseValue name no apply method: setting them leaves m_nValue as it is, and
    // the next get_Value answers with the new text.
    const std::vector<Xe_ComWrittenProp> own = {
        OWN(Text, 1, u"", u"", 2),
        // The value drives the binding.
        OWN(Value, 2, u"", u"TRUE", 2).DispId(1),
        OWN(Align, 15, u"Left,Right", u"RIGHT", 2),
        XE_COM_FIELD(Xe_CheckBox, TrueValue, m_strTrueValue, Text, 1, u"", u"", 1),
        XE_COM_FIELD(Xe_CheckBox, FalseValue, m_strFalseValue, Text, 1, u"", u"", 1),
        XE_COM_FIELD(Xe_CheckBox, Appearance, m_strAppearance, Collated, 15, u"3D,Flat", u"3D", 2,
                     &Xe_CheckBox::ApplyAppearance, XE_COM_ON_CHANGE),
        XE_COM_MARGINS(Xe_CheckBox, &Xe_CheckBox::Refresh),
        XE_COM_FIELD(Xe_CheckBox, TextMargin, m_nTextMargin, Number, 0, u"", u"5", 2,
                     &Xe_CheckBox::Refresh),
        OWN(TextAlign, 15, u"Left,Center,Right", u"Left", 2),
        OWN(VAlign, 15, u"Top,Middle,Bottom", u"Middle", 2),
    };
    rows.insert(rows.end(), own.begin(), own.end());
    rows.push_back(XeComBaseProp(u"LayoutRtl"));
    return rows;
}

namespace {

#undef OWN
#undef G
#undef S

// The check box adds no script method of its own; the seven names are all base rows.
std::vector<Xe_ComWrittenMethod> CheckBoxMethods() {
    std::vector<Xe_ComWrittenMethod> rows;
    for (const WCHAR* name :
         {u"IsComposite", u"MoveWindow", u"SetFocus", u"SetFont", u"Click", u"GetForm", u"GetType"})
        rows.push_back(XeComBaseMethod(name));
    return rows;
}

Xe_ComPropTable s_props("Xe_CheckBox properties", 44, Xe_ComDefaults::Common,
                        Xe_CheckBox::WrittenProps());
Xe_ComMethodTable s_methods("Xe_CheckBox methods", 7, CheckBoxMethods());
// The check box's click names the value it now holds.
constexpr _EXPR_OBJEVENT_INFO kOnClick{XE_EVENT_ONCLICK,         u"OnClick", 0, 0,
                                       u"OnClick(obj,strValue)", 1};

Xe_ComEventTable s_events("Xe_CheckBox events", 13, XeComButtonEvents(XeComEv::OnClickValue));

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_CheckBox, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_CheckBox, s_events)

Xe_CheckBox::Xe_CheckBox() : m_exprContext(nullptr, nullptr, nullptr, nullptr, nullptr) {}

Xe_CheckBox::~Xe_CheckBox() {
    // Dropped before the window goes, so that a set_Value still waiting for a script to return
    // finds its weak reference expired.
    m_life.reset();
    m_window.Destroy();
}

// ---- the base's operations

const WCHAR* Xe_CheckBox::GetDefaultProp() const {
    return u"Value";
}

// The expression context is prepared before the window is made. The domain element comes last and
// only with a window, as it runs the setters; a null window is handed back as the failure.
CWnd* Xe_CheckBox::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int controlId) {
    SetUseDefaultBind(1);
    XeComPrepareExpression(m_exprContext, m_pContainer, m_strDatasetID);
    CWnd* window = m_window.CreateFor(this, controlId);
    if (window) ApplyDomain();
    return window;
}

LONG Xe_CheckBox::OnDestroyComponent() {
    m_window.Destroy();
    return 0;
}

// The codes read as follows: alignment 0 is left and 2 right, text alignment 0 is left, 1 centre
// and 2 right, vertical alignment 0 is top, 1 middle and 2 bottom. OnReqCache leaves out values
// equal to these defaults, so a default changed here must be changed there too, or saved forms
// will read back differently.
LONG Xe_CheckBox::OnDefaultProperty() {
    m_nValue = 1;
    m_nAlign = 2;
    m_strAppearance = u"3D";
    for (int& margin : m_nMargins) margin = 0;
    m_nVAlign = 1;
    m_nTextAlign = 0;
    m_nTextMargin = 5;
    return 0;
}

// Passes the values held so far through their setters, so that the binding, the style and the
// label are worked out from them.
LONG Xe_CheckBox::OnInitComponent() {
    set_Value(nullptr, Xe_Variant((LONG)m_nValue));
    s_props.Set(*this, u"Appearance", Xe_Variant(m_strAppearance));
    // If an expression is held and the box is bound, this evaluates it against the dataset's
    // current row.
    set_Text(nullptr, Xe_Variant(m_strLabel));
    return 0;
}

// Saves only what differs from OnDefaultProperty; an attribute left out stands for its default.
LONG Xe_CheckBox::OnReqCache(Xe_NamedStrList& attributes) {
    if (m_nAlign != 2) XeComSave(attributes, u"Align", Xe_WString(u"LEFT"));
    if (!m_strTrueValue.IsEmpty()) XeComSave(attributes, u"TrueValue", m_strTrueValue);
    if (!m_strFalseValue.IsEmpty()) XeComSave(attributes, u"FalseValue", m_strFalseValue);
    if (m_nValue != 1) XeComSave(attributes, u"Value", Xe_WString(u"FALSE"));
    // The expression is saved, not its last result, with the prefix by which set_Text knows it
    // again.
    if (!m_expr.GetText().IsEmpty())
        XeComSave(attributes, u"Text", Xe_WString(u"expr:") + m_expr.GetText());
    else if (!m_strLabel.IsEmpty())
        XeComSave(attributes, u"Text", m_strLabel);
    if (IsFlat()) XeComSave(attributes, u"Appearance", Xe_WString(u"FLAT"));
    const WCHAR* const margins[] = {u"LeftMargin", u"TopMargin", u"RightMargin", u"BottomMargin"};
    for (int i = 0; i < 4; ++i)
        if (m_nMargins[i] != 0) XeComSave(attributes, margins[i], m_nMargins[i]);
    if (m_nTextMargin != 5) XeComSave(attributes, u"TextMargin", m_nTextMargin);
    if (m_nTextAlign == 1) XeComSave(attributes, u"TextAlign", Xe_WString(u"CENTER"));
    if (m_nTextAlign == 2) XeComSave(attributes, u"TextAlign", Xe_WString(u"RIGHT"));
    if (m_nVAlign == 0) XeComSave(attributes, u"VAlign", Xe_WString(u"TOP"));
    if (m_nVAlign == 2) XeComSave(attributes, u"VAlign", Xe_WString(u"BOTTOM"));
    return 0;
}

// ---- the check box's own operations

int Xe_CheckBox::IsBound() const {
    // At design time a box never counts as bound, so set_Value there touches neither dataset nor
    // events.
    return !IsDesignTime() && !m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty() ? 1 : 0;
}

int Xe_CheckBox::IsFlat() const {
    // Whatever does not compare equal to "3D" counts as flat, not just the word "Flat".
    return xe_stricmpW(m_strAppearance, u"3D") != 0 ? 1 : 0;
}

// Turns a cell or script value into the state. With TrueValue "Y" and FalseValue "N", "Y" becomes
// "True" and "N" becomes "False" before XeComIsTrue judges them. A text that matches neither is
// judged as it stands, so the ordinary words still work beside the value texts.
int Xe_CheckBox::Translate(Xe_WString text) const {
    if (!m_strFalseValue.IsEmpty() && xe_stricmp2W(text, m_strFalseValue) == 0) text = u"False";
    if (!m_strTrueValue.IsEmpty() && xe_stricmp2W(text, m_strTrueValue) == 0) text = u"True";
    return XeComIsTrue(text);
}

// The way back from Translate: the value text of the state, or the number 1 or 0 where none is
// set. With only TrueValue "Y" given, a ticked box answers "Y" and an empty one 0.
Xe_Variant Xe_CheckBox::ValueOf(int state) const {
    const Xe_WString& text = state ? m_strTrueValue : m_strFalseValue;
    if (!text.IsEmpty()) return Xe_Variant(text);
    return Xe_Variant((LONG)(state ? 1 : 0));
}

int Xe_CheckBox::BoundState() {
    Xe_DatasetComp* dataset = m_pContainer ? m_pContainer->GetDatasetComp(m_strDatasetID) : nullptr;
    // Without a dataset, the column or a current row there is nothing to read, and the box counts
    // as unticked.
    if (!dataset || !dataset->IsColumn(m_strColumn) || dataset->GetRowPosition() < 0) return 0;
    Xe_Variant cell;
    dataset->GetColumn(m_strColumn, cell, -1);
    return Translate(cell.ToString());
}

void Xe_CheckBox::ApplyDomain() {
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    // The element's values are copied first: a setter may reach the form again.
    const Xe_WString text = domain->GetText();
    const int visible = domain->GetVisible(), enable = domain->GetEnable();
    // An empty text or a -1 means the element leaves that property alone.
    if (!text.IsEmpty()) set_Text(nullptr, Xe_Variant(text));
    // The base's setters are called by their qualified names, so no override runs in their place.
    if (visible != -1) Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)visible));
    if (enable != -1) Xe_Component::set_Enable(nullptr, Xe_Variant((LONG)enable));
}

void Xe_CheckBox::Refresh() {
    if (!IsInit() && GetRedraw()) Redraw(0);
}

// ---- the value

LONG Xe_CheckBox::get_Value(const Xe_VariantList*, Xe_Variant& result) {
    result = ValueOf(m_nValue);
    return 0;
}

// Translates the value to a state and, for a bound box, goes through the lookups, the edit check
// and the comparison with the row, in that order. Then the state is stored and shown, and only a
// change is passed on to the binding and to OnClick. An unbound box leaves changed at 0, so it
// stores and shows the state without firing either.
LONG Xe_CheckBox::set_Value(const Xe_VariantList*, const Xe_Variant& value) {
    const int state = Translate(value.ToString());
    int changed = 0;
    if (IsBound()) {
        // The binding's lookups that end the setter come first: the edit check refuses
        // for the same lookups and would leave their codes unanswered.
        Xe_DatasetComp* dataset = m_pContainer->GetDatasetComp(m_strDatasetID);
        // Under this dataset name, when no such dataset exists, the column names a context
        // variable instead.
        const bool variable = !dataset && XeComIs(m_strDatasetID, u"__VARBIND__");
        if (dataset && !dataset->IsColumn(m_strColumn)) {
            // A dataset with no rows or no columns yet is no error: the setter ends quietly and
            // the old state stays.
            if (dataset->RowCount() < 1 || dataset->ColCount() < 1) return 0;
            return Report(kNoColumn, m_strDatasetID, m_strColumn);
        }
        Xe_Variant unused;
        if (variable && m_pContainer->GetCtxVar(m_strColumn, nullptr, &unused) != 0)
            return Report(kNoVariable, m_strColumn);
        // Any answer but 0 refuses the edit. The setter still returns 0, so the caller sees no
        // error.
        if (FireOnRequestEdit(Xe_WString(u"Value")) != 0) {
            // Only the window is disabled; the Enable property keeps its value, which lets the
            // branch below tell whether the box may be enabled again.
            if (GetEnable() == 1 && m_window.Handle()) m_window.Get()->EnableControl(FALSE);
            m_bRefused = 1;
            // The box shows what the row holds, which the user may not change.
            m_nValue = BoundState();
            if (!IsInit() && GetRedraw() && m_window.Handle())
                m_window.Get()->SetCheckState(m_nValue);
            return 0;
        }
        // The first edit allowed after a refusal undoes the disabling, unless the Enable property
        // itself is off.
        if (m_bRefused) {
            if (GetEnable() == 1 && m_window.Handle()) m_window.Get()->EnableControl(TRUE);
            m_bRefused = 0;
        }
        if (dataset) {
            Xe_Variant cell;
            dataset->GetColumn(m_strColumn, cell, -1);
            // The row is compared, not m_nValue, and as a state, not as text. If TrueValue is "Y"
            // and the cell holds "Y", setting true changes nothing, even if the box showed false
            // before.
            changed = Translate(cell.ToString()) != state;
        } else {
            // A dataset missing while the form is read is told here; the variable's own
            // value is not compared.
            if (!variable) Report(kNoDataset, m_strDatasetID);
            changed = state != m_nValue;
        }
    }
    m_nValue = state;
    // During initialisation or with redrawing off, the state is only stored: the window is not
    // updated and no event fires.
    if (IsInit() || !GetRedraw()) return 0;
    if (m_window.Handle()) m_window.Get()->SetCheckState(m_nValue);
    if (!changed) return 0;
    // Writing the column runs the dataset's events, whose script may end this box.
    const std::weak_ptr<int> alive = m_life;
    // The binding gets the value as the caller gave it, while OnClick below gets the text or
    // number ValueOf makes of the state.
    FireOnChanged(Xe_WString(u"Value"), value);
    // If the box is gone, no member may be touched any more, so this test must stay directly
    // behind the call.
    if (alive.expired()) return 0;
    Xe_VariantList args;
    args.Add(ValueOf(m_nValue));
    return FireEvent(XE_EVENT_ONCLICK, &args, nullptr);
}

// ---- the label

LONG Xe_CheckBox::get_Text(const Xe_VariantList*, Xe_Variant& result) {
    // Answers the expression with its prefix, not the label shown, so that a text read and set
    // again keeps its expression.
    if (!m_expr.GetText().IsEmpty())
        return XeComAnswer(result, Xe_WString(u"expr:") + m_expr.GetText());
    return XeComAnswer(result, m_strLabel);
}

// A text starting with "expr:" is stored as an expression and evaluated on the container; "expr: a
// + b " keeps "a + b". Any other text becomes the label directly. For a bound box the held
// expression is then evaluated again on the current row, and that result is the one shown.
LONG Xe_CheckBox::set_Text(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (xe_strnicmpW(text, u"expr:", 5) == 0) {
        Xe_WString expression = text.Mid(5);
        expression.Trim();
        m_expr.SetExpr(expression);
        Xe_Variant answer;
        if (m_pContainer) m_expr.ExecExpr(m_pContainer, answer);
        m_strLabel = answer.ToString();
    } else {
        // An expression given before stays: the label changes until it is evaluated.
        m_strLabel = text;
    }
    // Without a container the label is only stored, and the window's caption is not touched.
    if (!m_pContainer) return 0;
    Xe_DatasetComp* bound = IsBound() ? m_pContainer->GetDatasetComp(m_strDatasetID) : nullptr;
    // This also holds for an expression from an earlier call: on a bound box its result replaces
    // the plain text stored just above.
    if (bound && bound->GetDataset() && !m_expr.GetText().IsEmpty()) {
        // Dataset and row position are set anew each time, since the current row may have moved
        // since the last evaluation.
        m_exprContext.SetDefaultDataset(bound->GetDataset());
        m_exprContext.SetRowPosition(bound->GetRowPosition(), -1, 0, -1);
        const Xe_WString expression = m_expr.GetText();
        m_expr.SetExpr(expression);
        Xe_Variant answer;
        m_expr.ExecExpr(&m_exprContext, answer);
        m_strLabel = XeComAnswerText(answer);
    }
    if (!IsInit() && GetRedraw() && m_window.Handle()) m_window.Get()->SetCaption(m_strLabel);
    return 0;
}

XE_COM_DOMAIN_SETTER(Xe_CheckBox)

// ---- the look

LONG Xe_CheckBox::get_Align(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nAlign == 0 ? u"LEFT" : u"RIGHT");
}

LONG Xe_CheckBox::set_Align(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // Only left or right: a centred box is no box of the check box's.
    const int align = XeComParseAlign(text, -1);
    // A negative parse result, centre (1) and the alignment already in force all leave the box
    // unchanged, without an error.
    if (align < 0 || align == 1 || align == m_nAlign) return 0;
    // The window needs the old alignment as well as the new one to change its style, so it is kept
    // before the member is overwritten.
    const int old = m_nAlign;
    m_nAlign = align;
    if (!IsInit() && m_window.Handle()) m_window.Get()->SetAlignStyle(old, align);
    if (GetRedraw()) Redraw(0);
    return 0;
}

LONG Xe_CheckBox::get_TextAlign(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nTextAlign == 1   ? u"CENTER"
                               : m_nTextAlign == 2 ? u"RIGHT"
                                                   : u"LEFT");
}

LONG Xe_CheckBox::set_TextAlign(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // Passes 0, the code of left, where set_Align passes -1 and turns negative results away; here
    // the result is stored unchecked.
    m_nTextAlign = XeComParseAlign(text, 0);
    Refresh();
    return 0;
}

LONG Xe_CheckBox::get_VAlign(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nVAlign == 0 ? u"TOP" : m_nVAlign == 2 ? u"BOTTOM" : u"MIDDLE");
}

LONG Xe_CheckBox::set_VAlign(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // The second argument is 1, the code of middle, which is also the default.
    m_nVAlign = XeComParseVAlign(text, 1);
    Refresh();
    return 0;
}

// ---- the rows' apply steps

void Xe_CheckBox::ApplyAppearance() {
    // Works from m_strAppearance, which must already hold the new text. Unlike in Refresh, the
    // redraw below does not depend on IsInit.
    if (!IsInit() && m_window.Handle()) m_window.Get()->SetAppearanceStyle(m_strAppearance);
    if (GetRedraw()) Redraw(0);
}
