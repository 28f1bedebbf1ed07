// The radio group: its member tables, the selection by value, index, click and arrow,
// the bindings to the inner dataset and to the bound column, the dataset
// notifications it answers, its contents, the values it saves and its group window.
#include "components/XeRadio/Xe_Radio.h"

#include <xeport/user.h>

#include "components/XeButton/Xe_Button.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComText.h"
#include "XeComCtl/Xe_ComWindow.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XeClassLib/Xe_MessageList.h"
#include "components/XeRadio/Xe_RadioInterface.h"
#include "components/XeRadio/Xe_RadioWin32.h"
#include "components/XeRadio/Xe_RadioWnd.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// kBadArgument goes straight back to the caller of a script method. The other codes travel in
// reported messages, and kBadXml does both: it is put in the result and returned by the setters
// that load XML.
constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr int kCreateFailed = XE_MSG_COMPONENT_CREATE;
constexpr int kBadXml = XE_MSG_XML_LOAD;
constexpr int kBadContents = XE_MSG_CONTENTS_LOAD;
constexpr int kSaveFailed = XE_MSG_FORM_SAVE;
constexpr int kUnchangeable = XE_MSG_UNCHANGEABLE;

// G, S and M bind the shared member macros to this class. OWN builds both texts of a row from one
// token: OWN(Index, ...) yields the name "Index" and the description "Index Property", so a
// property is spelled once.
#define G(name) XE_COM_GET(Xe_Radio, name)
#define S(name) XE_COM_SET(Xe_Radio, name)
#define M(name) XE_COM_METHOD(Xe_Radio, name)
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)

} // namespace

std::vector<Xe_ComWrittenProp> Xe_Radio::WrittenProps() {
    std::vector<Xe_ComWrittenProp> rows;
    rows.push_back(XeComBaseProp(u"ID"));
    rows.push_back(XeComBaseProp(u"Color"));
    rows.push_back(XeComBaseProp(u"BkColor").Describe(u"BKColor Property"));
    rows.push_back(XeComBaseProp(u"Border")
                       .Default(u"DEFAULT")
                       .Choices(u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default")
                       .Kind(15)
                       .Group(2));
    // These rows are taken from the base unchanged. Rows that need this class to act as well, such
    // as Visible or Font, are added singly below with their own setter, because the items are
    // separate windows that have to be told too.
    for (const Xe_ComWrittenProp& row : XeComBaseProps(
             {u"DisableBkColor", u"DisableColor", u"BindDataset", u"Column", XeComRowsOf::Place,
              u"Redraw", u"DisplayFontName", u"DisplayFontSize", u"Style", XeComRowsOf::Frame,
              u"UserData", u"TabOrder", u"TabStop", XeComRowsOf::Drag, u"LayoutRtl"}))
        rows.push_back(row);
    rows.push_back(XeComBaseProp(u"DomainID").Setter(S(DomainID)));
    // Text has no setter: get_Text derives it from the selected item, so a script changes it by
    // choosing another item or through SetRadioProp.
    rows.push_back(XeComOwnProp(u"Text", G(Text), nullptr, 4, u"", u"", u"Text Property", 1));
    for (const Xe_ComWrittenProp& margin :
         {XE_COM_MARGINS(Xe_Radio, &Xe_Radio::RecalcLayout, XE_COM_ON_CHANGE | XE_COM_AFTER_INIT)})
        rows.push_back(margin);
    rows.push_back(XeComBaseProp(u"Visible").Setter(S(Visible)));
    rows.push_back(OWN(Index, 0, u"", u"", 1));
    rows.push_back(XeComBaseProp(u"Enable").Setter(S(Enable)));
    // The value is the bound property.
    rows.push_back(OWN(Value, 1, u"", u"", 1).DispId(1));
    // The default texts of Align, ColumnCount and Appearance match the state OnDefaultProperty
    // sets, and OnReqCache leaves out exactly those values when saving. Change a default in one
    // place and the other two must follow, or a saved form comes back different.
    rows.push_back(OWN(Align, 15, u"Left,Right", u"RIGHT", 1));
    rows.push_back(XeComBaseProp(u"FontName").Setter(S(FontName)).Kind(5).Group(0));
    rows.push_back(XeComBaseProp(u"FontSize").Setter(S(FontSize)).Kind(5).Group(0));
    rows.push_back(OWN(InnerDataset, 13, u"", u"", 4));
    rows.push_back(OWN(DataColumn, 14, u"", u"", 4));
    rows.push_back(OWN(CodeColumn, 14, u"", u"", 4));
    rows.push_back(OWN(ColumnCount, 0, u"", u"1", 1));
    rows.push_back(OWN(Appearance, 15, u"3D,Flat", u"3D", 2));
    rows.push_back(XeComBaseProp(u"Font").Setter(S(Font)).Kind(6).Group(0));
    rows.push_back(OWN(Contents, 10, u"", u"", 1));
    rows.push_back(XeComBaseProp(u"ToolTipText").Setter(S(ToolTipText)).Kind(1).Group(5));
    return rows;
}

namespace {

std::vector<Xe_ComWrittenMethod> RadioMethods() {
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"MoveWindow"),
        XeComBaseMethod(u"SetFont").Usage(u"SetFont(strFontName,nFontSize,strType)").Args(3),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
        XeComOwnMethod(u"SetFocus", M(SetFocus), 0, 0, u"SetFocus()"),
        XeComOwnMethod(u"GetRadioProp", M(GetRadioProp), 2, 1, u"GetRadioProp(nIdx, strPropId)"),
        // The usage text has always lacked its closing parenthesis.
        XeComOwnMethod(u"SetRadioProp", M(SetRadioProp), 3, 0,
                       u"SetRadioProp(nIdx, strPropId, varValue"),
    };
}

#undef OWN
#undef M
#undef G
#undef S

// The button's events with OnChanged first and OnClick last; a drop names the item
// under the mouse as well.
std::vector<_EXPR_OBJEVENT_INFO> RadioEvents() {
    return XeComEvents({XeComEv::OnChangedCode, XeComEv::Focus, XeComEv::OnKeyDown,
                        XeComEv::RButton, XeComEv::Hover, XeComEv::OnDrag, XeComEv::OnDropIndex,
                        XeComEv::OnDragOverIndex, XeComEv::OnDragLeave, XeComEv::OnDragEnterIndex,
                        XeComEv::OnClick});
}

Xe_ComPropTable s_props("Xe_Radio properties", 51, Xe_ComDefaults::Common,
                        Xe_Radio::WrittenProps());
// The 8 equals the number of rows RadioMethods returns, so keep the two in step when a method is
// added or removed.
Xe_ComMethodTable s_methods("Xe_Radio methods", 8, RadioMethods());
Xe_ComEventTable s_events("Xe_Radio events", 14, RadioEvents());

// Equal without regard to case (locale collation), as the dataset ids compare.
bool Same(const Xe_WString& a, const Xe_WString& b) {
    return xe_stricmpW(a, b) == 0;
}

// Accepts a node with a tag whose kind is XE_DOM_ELEMENT or above, except comments. A null node is
// refused, so callers can pass the result of a lookup directly.
bool IsElement(const Xe_DOMElement* element) {
    return element && !element->GetTag().IsEmpty() && element->GetKind() >= XE_DOM_ELEMENT &&
           element->GetKind() != XE_DOM_COMMENT;
}

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_Radio, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_Radio, s_events)

Xe_Radio::Xe_Radio() {
    SetComponentStyle(XE_COMSTYLE_WINDOW);
}

Xe_Radio::~Xe_Radio() {
    // The life token goes first. ChooseValue, FireEventCounted and ClickItem hold weak references
    // to it across script events, and an expired one tells them to return without touching a
    // member, even while the windows are still being taken down.
    m_life.reset();
    TearDown();
}

// Every item and the group window let go; the windows destroy their objects.
void Xe_Radio::TearDown() {
    DestroyItems(m_items);
    DestroyItems(m_retired);
    // The window is held in a local and the members are cleared before Dispose. TearDown runs from
    // OnDestroyComponent and again from the destructor, and the second run then finds no group
    // window to let go.
    if (Xe_RadioWnd* group = m_pGroupWnd) {
        // The base forgets the window too: nothing reaches the object afterwards.
        if (m_pWnd == group) m_pWnd = nullptr;
        m_pGroupWnd = nullptr;
        m_hGroup = nullptr;
        group->Dispose();
    }
}

// ---- the base's operations

const WCHAR* Xe_Radio::GetDefaultProp() const {
    return u"Value";
}

LONG Xe_Radio::OnDefaultProperty() {
    ClearItems();
    m_strAppearance = u"3D";
    // Alignment is held as 0 for left and 2 for right; set_Align stores no other value.
    m_nAlign = 2;
    m_nTotalWidth = 0;
    for (int& margin : m_nMargins) margin = 0;
    m_nIndex = -1;
    m_nColumnCount = 1;
    SetBorderInfo(Xe_WString(u"DEFAULT"));
    return 0;
}

LONG Xe_Radio::GetDefaultBorderValue(Xe_WString& border) {
    border = u"DEFAULT";
    return 0;
}

LONG Xe_Radio::OnInitComponent() {
    const RECT rect = GetRect();
    // The setters skip the item windows while IsInit() is true, so the current rectangle, font,
    // visibility and enabled state are passed on once more here. Old and new rectangle are the
    // same because the aim is the layout, not a move.
    OnMoveWindow(rect, rect);
    const HFONT font = ItemFont();
    for (Xe_RadioInterface* item : m_items) item->SetFont(font);
    SetVisible(GetVisible());
    SetEnable(GetEnable());
    return 0;
}

// Works in a fixed order: keep the contents, make the group window, bind and build the items,
// restore the selection, then apply the domain. The items need the group window, and the selection
// needs the items. A null return means creation failed.
CWnd* Xe_Radio::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement* element,
                                  int controlId) {
    SetUseDefaultBind(1);
    if (element && element->GetChildCount() > 0) {
        // One real child element is enough for the whole element to be kept, hence the break after
        // the Add. An element holding nothing but comments or untagged nodes leaves m_contents as
        // it is.
        for (int i = 0; i < element->GetChildCount(); ++i)
            if (IsElement(element->GetChildItem(i))) {
                m_contents.Add(*element);
                break;
            }
    }
    m_pGroupWnd = new Xe_RadioWnd(this);
    m_hGroup = m_pGroupWnd->CreateGroupWindow(GetRect(), GetParentWnd(), (UINT)controlId);
    if (!m_hGroup) {
        // No window exists to destroy the object at this point, so it is deleted directly instead
        // of through Dispose as in TearDown.
        delete m_pGroupWnd;
        m_pGroupWnd = nullptr;
        return nullptr;
    }
    m_nControlId = controlId;
    // A group bound to a dataset column is not reselected here. Reselect goes through set_Value,
    // which may raise a change towards the record; only an unbound group restores its selection
    // from its own Value or Index.
    const bool bound = !m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty();
    if (!m_strInnerDataset.IsEmpty()) {
        if (!IsDesignTime()) {
            // The first bind that fails ends creation: the failure is reported, the group window
            // goes and null is returned. Blank columns are skipped and do not count as failures.
            if ((!m_strCodeColumn.IsEmpty() &&
                 AddBind(m_strInnerDataset, m_strCodeColumn, Xe_WString()) != 0) ||
                (!m_strDataColumn.IsEmpty() &&
                 AddBind(m_strInnerDataset, m_strDataColumn, Xe_WString()) != 0)) {
                Report(kCreateFailed, m_strID);
                TearDown();
                return nullptr;
            }
            Xe_DatasetComp* dataset =
                m_pContainer ? m_pContainer->GetDatasetComp(m_strInnerDataset) : nullptr;
            Xe_Container* owner =
                dataset ? dynamic_cast<Xe_Container*>(dataset->GetContainer()) : nullptr;
            // At run time the list is read now only if the container owning the dataset has
            // started. Otherwise the items come later, when a dataset notification such as
            // OnLoadCompleted builds them. Design time makes no binds and builds at once.
            if (owner && owner->GetLoadState() == XE_CONTAINER_STARTED)
                BuildItems(m_strInnerDataset, nullptr);
        } else {
            BuildItems(m_strInnerDataset, nullptr);
        }
        if (!bound) Reselect();
    } else if (const Xe_DOMElement* contents = ContentsElement()) {
        const LONG built = BuildItems(Xe_WString(), contents->GetChildList());
        if (!bound) Reselect();
        // Contents that cannot be built are reported, but creation goes on and the group window is
        // still returned.
        if (built != 0) Report(kCreateFailed, m_strID);
    }
    CreateComponent(m_pGroupWnd);
    ApplyDomain();
    return m_pGroupWnd;
}

LONG Xe_Radio::OnDestroyComponent() {
    // Undoes the binds OnCreateComponent or the setters made, before the items and windows go, so
    // that the inner dataset no longer has this group bound to its columns.
    if (!m_strInnerDataset.IsEmpty()) {
        for (const Xe_WString* column : {&m_strCodeColumn, &m_strDataColumn})
            if (!column->IsEmpty()) DeleteBind(m_strInnerDataset, *column, Xe_WString());
    }
    ClearItems();
    TearDown();
    return 0;
}

LONG Xe_Radio::OnMoveWindow(const RECT& newRect, const RECT& oldRect) {
    if (IsInit()) return 0;
    Xe_Component::OnMoveWindow(newRect, oldRect);
    Redraw(1);
    // The layout is recalculated only with items present and redrawing on; a script that has
    // switched Redraw off can move the group without paying for a layout each time.
    if (!m_items.empty() && GetRedraw() == 1) RecalcLayout();
    return 0;
}

LONG Xe_Radio::OnRedraw(int erase) {
    // The items are windows of their own, so repainting the group does not cover them and they are
    // invalidated one by one. The base call follows even when they were skipped.
    if (!IsInit() && GetRedraw() == 1)
        for (Xe_RadioInterface* item : m_items) item->Invalidate(erase);
    return Xe_Component::OnRedraw(erase);
}

// Saves just what differs from the defaults, apart from INDEX, which is written even when it is
// -1. With right alignment, one column and "3D" none of those three appears; a column count of 3
// adds ColumnCount="3".
LONG Xe_Radio::OnReqCache(Xe_NamedStrList& attributes) {
    if (!m_strInnerDataset.IsEmpty()) attributes.AddStr(u"InnerDataset", m_strInnerDataset, 0);
    if (!m_strDataColumn.IsEmpty()) attributes.AddStr(u"DataColumn", m_strDataColumn, 0);
    if (!m_strCodeColumn.IsEmpty()) attributes.AddStr(u"CodeColumn", m_strCodeColumn, 0);
    const Xe_WString value = m_value.ToString();
    if (!value.IsEmpty()) attributes.AddStr(u"Value", value, 0);
    // Since alignment is either 0 or 2, anything but 2 can be written as LEFT.
    if (m_nAlign != 2) attributes.AddStr(u"Align", Xe_WString(u"LEFT"), 0);
    attributes.AddStr(u"INDEX", m_nIndex, 0);
    if (m_nColumnCount != 1) attributes.AddStr(u"ColumnCount", m_nColumnCount, 0);
    const WCHAR* const margins[] = {u"LeftMargin", u"TopMargin", u"RightMargin", u"BottomMargin"};
    for (int i = 0; i < 4; ++i)
        if (m_nMargins[i] > 0) attributes.AddStr(margins[i], m_nMargins[i], 0);
    // Any appearance other than "3D" is saved as "Flat", the same reading IsFlat gives it.
    if (!Same(m_strAppearance, Xe_WString(u"3D")))
        attributes.AddStr(u"Appearance", Xe_WString(u"Flat"), 0);
    if (!Same(m_strBorder, Xe_WString(u"DEFAULT"))) attributes.AddStr(u"Border", m_strBorder, 0);
    return 0;
}

LONG Xe_Radio::ChangeFont() {
    // The font is made first because GetFont below hands its handle to the items. During set-up,
    // or with redrawing off, the method stops after this step.
    MakeFont();
    if (IsInit() || GetRedraw() != 1) return 0;
    const HFONT font = GetFont();
    for (Xe_RadioInterface* item : m_items) item->SetFont(font);
    RecalcLayout();
    return 0;
}

void Xe_Radio::GetExtraDropArgument(Xe_VariantList& args, POINT point) {
    // Drop events carry the position of the item under the mouse as an extra argument, or -1 when
    // there is no group window to ask.
    args.Add(Xe_Variant((LONG)(m_pGroupWnd ? m_pGroupWnd->ItemFromPoint(point) : -1)));
}

// ---- contents

const Xe_DOMElement* Xe_Radio::ContentsElement() const {
    // The document may hold comments or other nodes at its top level; the first real element is
    // the contents, and null means there is none.
    for (int i = 0; i < m_contents.Count(); ++i)
        if (IsElement(m_contents.GetItem(i))) return m_contents.GetItem(i);
    return nullptr;
}

LONG Xe_Radio::SetContents(const Xe_DOMElement* element) {
    m_contents.Clear();
    // A null element empties the stored contents and leaves the present items standing. With an
    // element, its children are built at once, without the IsInit() test that set_Contents makes.
    if (!element) return 0;
    m_contents.Add(*element);
    return BuildItems(m_strInnerDataset, element->GetChildList());
}

LONG Xe_Radio::SetContents(const Xe_WString& text) {
    m_contents.Clear();
    if (!m_contents.LoadXML(text)) {
        Xe_Result result;
        // Two messages are given: the first carries the text that failed to load, the second the
        // ID of this component. They reach the container only when its system log mode is on; the
        // caller gets kBadXml either way.
        result.AddMsg(kBadXml, __FILE__, __LINE__, (const WCHAR*)text, nullptr);
        result.AddMsg(kBadContents, __FILE__, __LINE__, (const WCHAR*)m_strID, nullptr);
        if (m_pContainer && m_pContainer->IsSystemLogMode()) m_pContainer->OnSystemError(result);
        return kBadXml;
    }
    const Xe_DOMElement* contents = ContentsElement();
    return contents ? BuildItems(m_strInnerDataset, contents->GetChildList()) : 0;
}

const Xe_XmlDOM* Xe_Radio::GetContents() {
    return &m_contents;
}

LONG Xe_Radio::GetContents(Xe_WString& text) {
    if (m_contents.SaveXML(text, 1)) return 0;
    return Report(kSaveFailed, m_strID);
}

LONG Xe_Radio::get_Contents(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString text;
    GetContents(text);
    return XeComAnswer(result, text);
}

LONG Xe_Radio::set_Contents(const Xe_VariantList*, const Xe_Variant& value) {
    // Noted before the Clear below, since afterwards nothing tells whether contents were there. It
    // separates emptying real contents, which must rebuild the items, from setting empty text on a
    // group that had none, which must leave its items alone.
    const bool held = ContentsElement() != nullptr;
    const Xe_WString text = value.ToString();
    m_contents.Clear();
    if (!text.IsEmpty() && !m_contents.LoadXML(text)) {
        // Clears again after a failed load, so that a partly read document is neither built nor
        // saved later.
        m_contents.Clear();
        Xe_Result result;
        result.AddMsg(kBadXml, __FILE__, __LINE__, (const WCHAR*)text, nullptr);
        result.AddMsg(kBadContents, __FILE__, __LINE__, (const WCHAR*)m_strID, nullptr);
        if (m_pContainer && m_pContainer->IsSystemLogMode()) m_pContainer->OnSystemError(result);
        return kBadXml;
    }
    // During set-up the contents are only stored; OnCreateComponent builds the items from them.
    if (IsInit()) return 0;
    if (const Xe_DOMElement* contents = ContentsElement())
        return BuildItems(m_strInnerDataset, contents->GetChildList());
    if (held) return BuildItems(m_strInnerDataset, nullptr);
    return 0;
}

// ---- dataset notifications

LONG Xe_Radio::OnLoadCompleted(const Xe_WString& datasetId, int, const Xe_WString&, int reason) {
    // Answers for the inner dataset alone, and a load with reason 20 leaves items and selection
    // untouched.
    if (!Same(datasetId, m_strInnerDataset) || reason == 20) return 0;
    const LONG result = BuildItems(datasetId, nullptr);
    // Value and index are copied before m_value is emptied, then the value is chosen anew against
    // the fresh items. With an empty value and index 2, the item at position 2 is selected and
    // gives its code as the value. With value "B", set_Value looks for the item coded "B" and the
    // index is not consulted.
    const Xe_Variant value = m_value;
    const int index = m_nIndex;
    m_value = Xe_Variant();
    set_Value(nullptr, value);
    if (index >= 0 && value.ToString().IsEmpty()) {
        ReselectIndex(index);
    } else if (m_value.ToString().IsEmpty()) {
        set_Index(nullptr, Xe_Variant((LONG)-1));
    }
    return result;
}

LONG Xe_Radio::OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                               const Xe_Variant&, const Xe_Variant&, int row) {
    if (!Same(datasetId, m_strInnerDataset)) return 0;
    // An empty column id stands for a change not tied to one column and passes. A named column
    // matters only if it supplies the codes or the texts.
    if (!columnId.IsEmpty() && !Same(columnId, m_strCodeColumn) && !Same(columnId, m_strDataColumn))
        return 0;
    const LONG result = BuildItems(datasetId, nullptr);
    if (!m_value.ToString().IsEmpty()) return set_Value(nullptr, Xe_Variant(m_value));
    // With no value to hold on to, the row that changed becomes the selection. A row of -1 or one
    // beyond the items selects nothing.
    ReselectIndex(row);
    return result;
}

LONG Xe_Radio::OnRowInserted(const Xe_WString& datasetId, int row, int) {
    if (!Same(datasetId, m_strInnerDataset) || row < 0) return 0;
    const LONG result = BuildItems(datasetId, nullptr);
    Reselect();
    return result;
}

// Deleting rows of the list must not change the record the group is bound to: the
// item of the value is checked again, without writing.
LONG Xe_Radio::OnRowDeleted(const Xe_WString& datasetId, int, int) {
    if (!Same(datasetId, m_strInnerDataset)) return 0;
    const LONG result = BuildItems(datasetId, nullptr);
    if (!m_value.ToString().IsEmpty()) {
        // Fire 0 keeps FireOnChanged from being called, so the bound record is not written. The
        // copy is needed because ChooseValue takes a reference and assigns m_value first.
        SelectValue(Xe_Variant(m_value), 0);
    } else {
        for (Xe_RadioInterface* item : m_items) item->SetCheck(0);
        m_nIndex = -1;
    }
    return result;
}

// ---- selection

int Xe_Radio::FindItem(const Xe_Variant& value) const {
    // Codes are compared as text and with regard to case, unlike dataset and column ids: "a" does
    // not find "A". With duplicate codes the first item wins. -1 means no item has the value.
    const Xe_WString text = value.ToString();
    for (size_t i = 0; i < m_items.size(); ++i)
        if (xe_strcmpW(m_items[i]->GetCode().ToString(), text) == 0) return (int)i;
    return -1;
}

Xe_RadioInterface* Xe_Radio::Item(int position) const {
    // Positions come from scripts and from indexes that may outlive a rebuild, so one outside the
    // list gives null, and callers test for that rather than the range.
    if (position < 0 || position >= (int)m_items.size()) return nullptr;
    return m_items[(size_t)position];
}

int Xe_Radio::PositionOf(const Xe_RadioInterface* item) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item) return (int)i;
    return -1;
}

int Xe_Radio::IsFlat() const {
    return xe_stricmpW(m_strAppearance, u"3D") != 0 ? 1 : 0;
}

// Reads what the bound column holds now. The dataset id "__VARBIND__" means that the column names
// a context variable instead. Mind the opposite success codes: GetColumn answers 1, GetCtxVar
// answers 0. False means there is nothing to compare with.
bool Xe_Radio::BoundValue(Xe_Variant& value) {
    if (!m_pContainer || m_strDatasetID.IsEmpty() || m_strColumn.IsEmpty()) return false;
    if (!XeComIs(m_strDatasetID, u"__VARBIND__")) {
        Xe_DatasetComp* dataset = m_pContainer->GetDatasetComp(m_strDatasetID);
        if (!dataset || dataset->IsColumn(m_strColumn) != 1) return false;
        return dataset->GetColumn(m_strColumn, value, -1) == 1;
    }
    return m_pContainer->GetCtxVar(m_strColumn, nullptr, &value) == 0;
}

// All selection by value ends here. With check, the edit is first put to FireOnRequestEdit; with
// fire 1, a change is passed to FireOnChanged. Take codes A, B, C and index 0: value C gives k =
// 2, moves the mark from item 0 to item 2, sets the index to 2 and fires. An unknown value Z
// clears the mark on item 0 and the index ends at -1.
LONG Xe_Radio::ChooseValue(const Xe_Variant& value, int fire, bool check) {
    m_value = value;
    // At design time a set value only moves the marks. The index stays and no event is fired.
    if (check && IsDesignTime()) {
        if (!IsInit()) {
            const int k = FindItem(value);
            for (size_t i = 0; i < m_items.size(); ++i) m_items[i]->SetCheck((int)i == k ? 1 : 0);
        }
        return 0;
    }
    bool changed = false;
    int k = -1;
    // During set-up only m_value is kept: changed stays false, so FireOnChanged is not reached,
    // and the marks wait until the items are built.
    if (!IsInit()) {
        k = FindItem(value);
        if (k >= 0) {
            // A valid index names the one mark to remove. With -1 there is no record of which item
            // is marked, as after ReselectIndex, so the marks are cleared on the whole list.
            if (Xe_RadioInterface* selected = Item(m_nIndex)) {
                selected->SetCheck(0);
            } else if (m_nIndex == -1) {
                for (Xe_RadioInterface* item : m_items) item->SetCheck(0);
            }
            m_items[(size_t)k]->SetCheck(1);
            if (m_nIndex != k) {
                m_nIndex = k;
                changed = true;
            }
        } else if (m_nIndex != -1) {
            // m_nIndex still names the old item here. It drops to -1 further down, where it is
            // taken from m_nCurrent, on the refused path as well as the accepted one.
            if (Xe_RadioInterface* selected = Item(m_nIndex)) selected->SetCheck(0);
            changed = true;
        }
        m_nCurrent = k;
        // A default item's code reaches the bound column once.
        if (!changed && !IsDesignTime() && m_nIndex == m_nPendingDefault && m_nIndex != -1) {
            // The default item is already selected, so choosing its value is no change and would
            // not be written. If the column holds something else, changed is forced to true and
            // FireOnChanged follows. Resetting the mark to -1 limits this to one time.
            m_nPendingDefault = -1;
            Xe_Variant held;
            if (BoundValue(held) && held.Compare(value) != 0) changed = true;
        }
    }
    if (check && FireOnRequestEdit(Xe_WString(u"Value")) != 0) {
        // The marks set stay, and the index names the item they show.
        if (changed) m_nIndex = m_nCurrent;
        // A refused edit disables the items, and the next accepted one enables them again
        // according to the component's own Enable.
        ApplyEnable(0);
        return 0;
    }
    ApplyEnable(GetEnable());
    if (!changed) return 0;
    m_nIndex = m_nCurrent;
    if (fire != 1) return 0;
    // A script run by the event may destroy this component or rebuild its items. The weak
    // reference detects the first; the raised depth makes DestroyRetired wait in the second. If
    // the object is gone, its counter is gone too and must not be lowered.
    const std::weak_ptr<int> alive = m_life;
    ++m_nEventDepth;
    const LONG written = FireOnChanged(Xe_WString(u"Value"), value);
    if (alive.expired()) return 0;
    --m_nEventDepth;
    // Only SelectValue passes on the answer of FireOnChanged, which ClickItem reads as a refusal.
    // Property setters report success.
    return check ? 0 : written;
}

LONG Xe_Radio::SelectValue(const Xe_Variant& value, int fire) {
    // Leaves out the edit request: ClickItem has already made it, and OnRowDeleted is not an edit.
    return ChooseValue(value, fire, false);
}

LONG Xe_Radio::get_Value(const Xe_VariantList*, Xe_Variant& result) {
    result = m_value;
    return 0;
}

LONG Xe_Radio::set_Value(const Xe_VariantList*, const Xe_Variant& value) {
    // The value is copied because it may refer to m_value itself, which ChooseValue overwrites.
    return ChooseValue(Xe_Variant(value), 1, true);
}

LONG Xe_Radio::get_Index(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nIndex);
}

LONG Xe_Radio::set_Index(const Xe_VariantList*, const Xe_Variant& value) {
    const int n = value.ToInteger();
    // Before the items exist the index cannot be checked against them, so it is stored as given
    // and Reselect uses it after the build.
    if (IsInit()) {
        m_nIndex = n;
        return 0;
    }
    if (n >= (int)m_items.size() || n == m_nIndex) return 0;
    if (IsDesignTime()) {
        m_nIndex = n;
        for (size_t i = 0; i < m_items.size(); ++i) m_items[i]->SetCheck((int)i == n ? 1 : 0);
        return 0;
    }
    // Selection by index goes through the item's code, so that value, index and event stay in
    // line. If two items share a code, the first of them is the one selected.
    if (n >= 0) return set_Value(nullptr, Xe_Variant(m_items[(size_t)n]->GetCode()));
    // A negative index takes the selection away: the mark goes and the value becomes an empty
    // string. Without a selected item nothing happens.
    if (Xe_RadioInterface* selected = Item(m_nIndex)) {
        selected->SetCheck(0);
        set_Value(nullptr, Xe_Variant(Xe_WString()));
        m_nIndex = n;
    }
    return 0;
}

void Xe_Radio::ReselectIndex(int index) {
    // Without this reset set_Index would return at once for an index equal to the current one. It
    // also makes ChooseValue clear the marks on the whole list and treat the selection as a
    // change.
    m_nIndex = -1;
    set_Index(nullptr, Xe_Variant((LONG)index));
}

void Xe_Radio::Reselect() {
    // The value outranks the index, since rows may have moved while the value still names the same
    // item. With neither, the group stays unselected.
    if (!m_value.ToString().IsEmpty()) {
        set_Value(nullptr, Xe_Variant(m_value));
    } else if (m_nIndex >= 0) {
        ReselectIndex(m_nIndex);
    }
}

LONG Xe_Radio::FireEventCounted(int eventId, const Xe_VariantList* args, Xe_Variant* result) {
    // The raised depth keeps retired items alive while a script runs. The result is returned even
    // if the script destroyed the component, so callers check their own weak reference before
    // going on.
    const std::weak_ptr<int> alive = m_life;
    ++m_nEventDepth;
    const LONG answer = FireEvent(eventId, args, result);
    if (!alive.expired()) --m_nEventDepth;
    return answer;
}

// Asks for the edit, selects, fires OnClick, then fires OnChanged if the value differs. A script
// can destroy the group in any of these steps, hence the test of alive after each call that may
// run one.
void Xe_Radio::ClickItem(Xe_RadioInterface* item) {
    if (IsInit() || !item) return;
    const std::weak_ptr<int> alive = m_life;
    const Xe_Variant oldValue = m_value;
    const int oldIndex = m_nIndex;
    // Code and text are copied now, because the events below may rebuild the items and item must
    // not be used after them.
    const Xe_Variant code = item->GetCode();
    const Xe_WString valueText = item->GetValueText();
    if (FireOnRequestEdit(Xe_WString(u"Value")) != 0) {
        // On a refused edit the clicked value is set and the old one set back, which brings the
        // marks from the clicked item to the former one. While the request stays refused,
        // ChooseValue leaves before FireOnChanged. The user is then told through OnError.
        set_Value(nullptr, code);
        if (alive.expired()) return;
        if (!(oldValue == code)) set_Value(nullptr, oldValue);
        if (alive.expired()) return;
        Xe_Result result;
        result.AddMsg(kUnchangeable, __FILE__, __LINE__, (const WCHAR*)m_strID, nullptr);
        ++m_nEventDepth;
        FireOnError(result);
        if (!alive.expired()) --m_nEventDepth;
        return;
    }
    const LONG refused = SelectValue(code, 1);
    if (alive.expired()) return;
    // OnClick comes before the answer of SelectValue is looked at, so a script receives the click
    // even when the change was refused.
    FireEventCounted(XE_EVENT_ONCLICK, nullptr, nullptr);
    if (alive.expired()) return;
    if (refused != 0) {
        // Puts the former value back with fire 0, so the refusal raises no second change, and
        // moves the focus off the clicked item to the selected one.
        SelectValue(oldValue, 0);
        FocusSelectedItem();
        return;
    }
    // Clicking the item that already holds the value raises OnClick but not OnChanged.
    if (oldValue == code) return;
    // The arguments are the new code, its text, the old position and the new one: going from the
    // first to the third item passes 0 and 2 last.
    Xe_VariantList args;
    args.Add(code);
    args.Add(Xe_Variant(valueText));
    args.Add(Xe_Variant((LONG)oldIndex));
    args.Add(Xe_Variant((LONG)m_nIndex));
    FireEventCounted(XE_EVENT_ONCHANGED, &args, nullptr);
}

void Xe_Radio::ApplyEnable(int enable) {
    if (IsInit()) return;
    OnSetEnable(enable);
    for (Xe_RadioInterface* item : m_items) item->Enable(enable);
    OnRedraw(1);
}

void Xe_Radio::FocusItem(int position) {
    if (IsInit()) return;
    // -1 asks for the current item. If m_nCurrent is -1 as well, Item gives null and the focus
    // stays where it is.
    if (position == -1) position = m_nCurrent;
    if (Xe_RadioInterface* item = Item(position)) item->SetFocus();
}

void Xe_Radio::FocusPrevItem() {
    if (m_nCurrent == -1) return;
    // Wraps at the start: with three items, the step back from 0 goes to 2. Without a current item
    // there is nothing to step back from.
    FocusItem(m_nCurrent == 0 ? (int)m_items.size() - 1 : m_nCurrent - 1);
}

void Xe_Radio::FocusNextItem() {
    // Wraps at the end: with three items, 2 goes on to 0. Without a current item, -1 + 1 gives 0,
    // the first item.
    FocusItem(m_nCurrent + 1 >= (int)m_items.size() ? 0 : m_nCurrent + 1);
}

LONG Xe_Radio::FocusSelectedItem() {
    if (Xe_RadioInterface* item = Item(m_nIndex)) item->SetFocus();
    return 0;
}

void Xe_Radio::ApplyDomain() {
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    const int visible = domain->GetVisible(), enable = domain->GetEnable();
    // -1 means the domain leaves that setting open. The class's own setters are used so that the
    // item windows follow as well as the group.
    if (visible != -1) set_Visible(nullptr, Xe_Variant((LONG)visible));
    if (enable != -1) set_Enable(nullptr, Xe_Variant((LONG)enable));
}

XE_COM_DOMAIN_SETTER(Xe_Radio)

// ---- the group's windows tell

bool Xe_Radio::DestroyRetired() {
    // An event still running may have been raised by an item now retired, whose code is then
    // further up the call stack. False tells the caller that the retired items are still there and
    // the call must be repeated later.
    if (m_nEventDepth > 0) return false;
    DestroyItems(m_retired);
    return true;
}

void Xe_Radio::ItemGone(Xe_RadioInterface* item) {
    for (std::vector<Xe_RadioInterface*>* list : {&m_items, &m_retired}) {
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i] == item) {
                list->erase(list->begin() + (std::ptrdiff_t)i);
                break;
            }
    }
    // A position past the shortened list is dropped: with three items and index 2, losing one
    // leaves two, and 2 becomes -1.
    if (m_nIndex >= (int)m_items.size()) m_nIndex = -1;
    if (m_nCurrent >= (int)m_items.size()) m_nCurrent = -1;
}

void Xe_Radio::GroupWindowGone() {
    // The item windows went with it.
    for (std::vector<Xe_RadioInterface*>* list : {&m_items, &m_retired}) {
        for (Xe_RadioInterface* item : *list) item->Orphan();
        list->clear();
    }
    // The object stays until the component lets it go.
    m_hGroup = nullptr;
}

// ---- properties

LONG Xe_Radio::get_Text(const Xe_VariantList*, Xe_Variant& result) {
    // With no item selected the text is empty rather than an error.
    const Xe_RadioInterface* item = Item(m_nIndex);
    return XeComAnswer(result, item ? item->GetDisplayText() : Xe_WString());
}

LONG Xe_Radio::get_Align(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nAlign == 0 ? u"LEFT" : u"RIGHT");
}

LONG Xe_Radio::set_Align(const Xe_VariantList*, const Xe_Variant& value) {
    // Only "LEFT", in any case, gives left; other text, the empty one included, counts as right.
    const int align = xe_stricmpW(value.ToString(), u"LEFT") == 0 ? 0 : 2;
    if (align == m_nAlign) return 0;
    const int old = m_nAlign;
    m_nAlign = align;
    // Each item receives the old alignment along with the new one. During set-up no item is told,
    // and the stored value serves when they are built.
    if (!IsInit())
        for (Xe_RadioInterface* item : m_items) item->SetAlign(old, align);
    if (GetRedraw() == 1) Redraw(1);
    return 0;
}

LONG Xe_Radio::get_Appearance(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strAppearance);
}

LONG Xe_Radio::set_Appearance(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (Same(text, m_strAppearance)) return 0;
    m_strAppearance = text;
    if (!IsInit())
        for (Xe_RadioInterface* item : m_items) item->SetAppearance(text);
    if (GetRedraw() == 1) Redraw(1);
    return 0;
}

LONG Xe_Radio::get_ColumnCount(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nColumnCount);
}

LONG Xe_Radio::set_ColumnCount(const Xe_VariantList*, const Xe_Variant& value) {
    const int count = value.ToInteger();
    // Zero and negative counts are ignored and the present count stays, so the layout can rely on
    // at least one column.
    if (count == m_nColumnCount || count <= 0) return 0;
    m_nColumnCount = count;
    if (!IsInit()) RecalcLayout();
    return 0;
}

LONG Xe_Radio::get_InnerDataset(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strInnerDataset);
}

LONG Xe_Radio::set_InnerDataset(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString id = value.ToString();
    // Naming the same dataset again does nothing. When none is set yet the test is passed over, so
    // even an empty id goes on to the rebuild.
    if (!m_strInnerDataset.IsEmpty() && XeComIs(m_strInnerDataset, id)) return 0;
    if (IsInit()) {
        m_strInnerDataset = id;
        return 0;
    }
    if (!m_strInnerDataset.IsEmpty()) {
        // Every record with the old dataset goes, whatever its column.
        const Xe_WString old = m_strInnerDataset;
        for (const Xe_WString* column : {&m_strCodeColumn, &m_strDataColumn})
            DeleteBind(old, *column, Xe_WString());
    }
    // The old binds are removed above while the old id is still known. The new ones are added
    // before the build, and the selection is restored last, on the new items.
    m_strInnerDataset = id;
    if (!id.IsEmpty()) {
        AddBind(id, m_strCodeColumn, Xe_WString());
        AddBind(id, m_strDataColumn, Xe_WString());
    }
    const LONG result = BuildItems(m_strInnerDataset, nullptr);
    Reselect();
    // At design time a failed build is not passed on, so the property can be set before its
    // dataset is ready.
    return IsDesignTime() ? 0 : result;
}

// Shared by DataColumn and CodeColumn; field is the member itself and is changed in place. The old
// name is needed for DeleteBind, so the bind goes before the field is overwritten.
LONG Xe_Radio::SetColumnName(Xe_WString& field, const Xe_Variant& value) {
    const Xe_WString name = value.ToString();
    if (!field.IsEmpty() && XeComIs(field, name)) return 0;
    if (IsInit()) {
        field = name;
        return 0;
    }
    DeleteBind(m_strInnerDataset, field, Xe_WString());
    field = name;
    if (!name.IsEmpty()) AddBind(m_strInnerDataset, name, Xe_WString());
    const LONG result = BuildItems(m_strInnerDataset, nullptr);
    Reselect();
    return IsDesignTime() ? 0 : result;
}

LONG Xe_Radio::get_DataColumn(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strDataColumn);
}

LONG Xe_Radio::set_DataColumn(const Xe_VariantList*, const Xe_Variant& value) {
    return SetColumnName(m_strDataColumn, value);
}

LONG Xe_Radio::get_CodeColumn(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strCodeColumn);
}

LONG Xe_Radio::set_CodeColumn(const Xe_VariantList*, const Xe_Variant& value) {
    return SetColumnName(m_strCodeColumn, value);
}

LONG Xe_Radio::AfterFontSetter(LONG result) {
    // The base setter has already run as the argument of this call, so GetFont gives the new font.
    // Its result is handed through unchanged.
    if (IsInit() || GetRedraw() != 1) return result;
    for (Xe_RadioInterface* item : m_items) {
        item->SetFont(GetFont());
        Redraw(0);
    }
    return result;
}

LONG Xe_Radio::set_FontName(const Xe_VariantList* args, const Xe_Variant& value) {
    return AfterFontSetter(Xe_Component::set_FontName(args, value));
}

LONG Xe_Radio::set_FontSize(const Xe_VariantList* args, const Xe_Variant& value) {
    return AfterFontSetter(Xe_Component::set_FontSize(args, value));
}

LONG Xe_Radio::set_Font(const Xe_VariantList* args, const Xe_Variant& value) {
    return AfterFontSetter(Xe_Component::set_Font(args, value));
}

LONG Xe_Radio::set_Visible(const Xe_VariantList* args, const Xe_Variant& value) {
    const LONG result = Xe_Component::set_Visible(args, value);
    // The items are shown by GetVisible(), the state the base has settled on, not by the raw value
    // given.
    if (!IsInit())
        for (Xe_RadioInterface* item : m_items) item->Show(GetVisible());
    return result;
}

LONG Xe_Radio::set_Enable(const Xe_VariantList* args, const Xe_Variant& value) {
    const LONG result = Xe_Component::set_Enable(args, value);
    if (IsInit()) return result;
    // Items accept input only if the component is enabled and no refused edit is in force: Enable
    // 1 with GetNotRequestEdit() at 1 gives 0.
    const int enable = GetEnable() != 0 && GetNotRequestEdit() == 0 ? 1 : 0;
    for (Xe_RadioInterface* item : m_items) item->Enable(enable);
    OnRedraw(1);
    return result;
}

LONG Xe_Radio::set_ToolTipText(const Xe_VariantList* args, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // Compares with the old tip, so the base, which takes the new one, is called last. From empty
    // to "Help" adds a tip to each item window, "Help" to "Info" updates it, and "Info" to empty
    // deletes it.
    if (!IsInit() && m_pContainer && !XeComSame(text, m_strToolTip)) {
        for (Xe_RadioInterface* item : m_items) {
            CWnd* tool = CWnd::FromHandle(item->GetHwnd());
            if (m_strToolTip.IsEmpty())
                m_pContainer->AddToolTip(tool, text, 0);
            else if (text.IsEmpty())
                m_pContainer->DeleteToolTip(tool, 0);
            else
                m_pContainer->UpdateToolTip(tool, text, 0);
        }
    }
    return Xe_Component::set_ToolTipText(args, value);
}

// ---- methods

LONG Xe_Radio::method_SetFocus(const Xe_VariantList*, Xe_Variant&) {
    FocusItem(-1);
    return 0;
}

LONG Xe_Radio::method_GetRadioProp(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args) return kBadArgument;
    // A third argument with this marker opens two more names: RECT gives left, top, right and
    // bottom on the screen as a list, WINDOW the item's window handle. Control then runs on into
    // the ordinary names, which match neither and leave the result as set.
    if (args->Count() == 3 && XeComIs(args->GetItem(2)->ToString(), u"__INTERNAL_USE_ONLY__")) {
        if (Xe_RadioInterface* item = Item(args->GetItem(0)->ToInteger())) {
            const Xe_WString what = args->GetItem(1)->ToString();
            if (XeComIs(what, u"RECT")) {
                RECT r{};
                item->GetScreenRect(r);
                Xe_VariantList corners;
                for (LONG v : {(LONG)r.left, (LONG)r.top, (LONG)r.right, (LONG)r.bottom})
                    corners.Add(Xe_Variant(v));
                result = Xe_Variant(corners);
            } else if (XeComIs(what, u"WINDOW")) {
                result = Xe_Variant((LONG)(LONG_PTR)item->GetHwnd());
            }
        }
    }
    if (args->Count() < 2) return kBadArgument;
    Xe_RadioInterface* item = Item(args->GetItem(0)->ToInteger());
    // A position outside the list answers -1, as in SetRadioProp. An unknown property name is no
    // error: the call returns 0 and leaves the result untouched.
    if (!item) return -1;
    const Xe_WString name = args->GetItem(1)->ToString();
    if (XeComIs(name, u"Code"))
        result = item->GetCode();
    else if (XeComIs(name, u"Text"))
        result = item->GetDisplayText();
    else if (XeComIs(name, u"Left"))
        result = Xe_Variant((LONG)item->GetLeft());
    else if (XeComIs(name, u"Top"))
        result = Xe_Variant((LONG)item->GetTop());
    else if (XeComIs(name, u"Width"))
        result = Xe_Variant((LONG)item->GetWidth());
    else if (XeComIs(name, u"Height"))
        result = Xe_Variant((LONG)item->GetHeight());
    return 0;
}

LONG Xe_Radio::method_SetRadioProp(const Xe_VariantList* args, Xe_Variant&) {
    if (!args || args->Count() < 3) return kBadArgument;
    Xe_RadioInterface* item = Item(args->GetItem(0)->ToInteger());
    if (!item) return -1;
    const Xe_WString name = args->GetItem(1)->ToString();
    const Xe_Variant& value = *args->GetItem(2);
    if (XeComIs(name, u"Code")) {
        item->SetCode(value);
    } else if (XeComIs(name, u"Text")) {
        // The text is set twice, as the display text that get_Text and GetRadioProp read back and
        // through SetText.
        item->SetDisplayText(value.ToString());
        item->SetText(value.ToString());
    } else if (XeComIs(name, u"Left")) {
        item->SetLeft(value.ToInteger());
    } else if (XeComIs(name, u"Top")) {
        item->SetTop(value.ToInteger());
    } else if (XeComIs(name, u"Width")) {
        item->SetWidth(value.ToInteger());
    } else if (XeComIs(name, u"Height")) {
        item->SetHeight(value.ToInteger());
    } else if (XeComIs(name, u"Redraw")) {
        const Xe_WString text = value.ToString();
        if (XeComIs(text, u"TRUE") || XeComIs(text, u"1")) {
            // "TRUE" or "1" moves the item to its stored rectangle and repaints it with erasing.
            // Any other value repaints it in place without erasing.
            item->Move(item->StoredRect());
            item->Invalidate(1);
        } else {
            item->Invalidate(0);
        }
    }
    return 0;
}
