// The combo component: its member tables, properties and methods, its window's
// making and re-making, the domain rule and the attributes it saves.
#include "components/XeCombo/Xe_Combo.h"

#include <xeport/registry.h>

#include <utility>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeComCtl/Xe_ComText.h"
#include "components/XeCombo/Xe_ComboWin32.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_StyleInfo.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Runs a combo component over its window, Xe_ComboWin32, and keeps the choice as an index, a value
// and a text. Settings made before the combo is ready are stored and applied by ApplyInitialValue;
// later ones go through SelectIndex, SelectCode or SelectText, and Restore puts the old choice
// back on failure. LoadList fills the list from the inner dataset or the contents, and the choice
// is then looked up again by value. Script handlers can destroy the component in the middle of a
// call, so methods hold a weak pointer to m_life and test it before touching members again.
constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr LONG kBusy = XE_MSG_VALUE_NOT_SET;
constexpr int kBadContents = XE_MSG_CONTENTS_LOAD;
constexpr int kBadXml = XE_MSG_XML_LOAD;
constexpr int kNotCreated = XE_MSG_COMPONENT_CREATE;
constexpr int kSaveFailed = XE_MSG_FORM_SAVE;
constexpr int kWarning = XE_MSG_TWO_LINES;
constexpr WCHAR kSettingsKey[] =
    u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings";
// The height limits are shared by ClampHeight and method_MoveWindow. The warning texts spell out 4
// and 259, so they must change along with these.
constexpr int kMinHeight = 4;
constexpr int kMaxHeight = 259;

// G and S bind the combo's own getter and setter, while BG binds the base's getter. OWNSET
// therefore pairs a base getter with a setter overridden here, and #name makes the script name
// equal to the member's name.
#define G(name) XE_COM_GET(Xe_Combo, name)
#define S(name) XE_COM_SET(Xe_Combo, name)
#define BG(name) XE_COM_GET(Xe_Component, name)
#define M(name) XE_COM_METHOD(Xe_Combo, name)
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)
#define OWNSET(name, kind, defaultText, group)                                                     \
    XeComOwnProp(u"" #name, BG(name), S(name), kind, u"", defaultText, u"" #name " Property", group)

// Builds 26 base rows, 26 rows of the combo's own and LayoutRtl: 53 in all, the number given to
// the property table below.
std::vector<Xe_ComWrittenProp> ComboProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const WCHAR* name : {u"ID",
                              u"Color",
                              u"DisableBkColor",
                              u"DisableColor",
                              u"Visible",
                              u"Enable",
                              u"Left",
                              u"Top",
                              u"Right",
                              u"Width",
                              u"Font",
                              u"FontName",
                              u"FontSize",
                              u"DisplayFontName",
                              u"DisplayFontSize",
                              u"BorderColor",
                              u"DkShadowColor",
                              u"Hilight3dColor",
                              u"Face3dColor",
                              u"ShadowColor",
                              u"Style",
                              u"UserData",
                              u"TabOrder",
                              u"DragMode",
                              u"DropMode",
                              u"DragImageID"})
        rows.push_back(XeComBaseProp(name).DispId(-1));
    // The combo's own font rows keep the component base's defaults.
    XeComWritten(rows, u"Font").Default(u"Default,-1");
    XeComWritten(rows, u"FontName").Default(u"Default");
    XeComWritten(rows, u"FontSize").Default(u"-1");
    const std::vector<Xe_ComWrittenProp> own = {
        OWNSET(DomainID, 23, u"", 1),
        OWNSET(Height, 0, u"0", 3),
        OWNSET(Bottom, 0, u"0", 3),
        OWNSET(TabStop, 2, u"TRUE", 1),
        OWNSET(Redraw, 25, u"TRUE", 1),
        XeComOwnProp(u"Border", BG(Border), S(Border), 15,
                     u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default", u"DEFAULT",
                     u"Border Property", 2),
        // The combo's background is the component's edit colour.
        XeComOwnProp(u"BKColor", BG(EditColor), XE_COM_SET(Xe_Component, EditColor), 7, u"", u"-1",
                     u"BKColor Property", 2),
        OWN(Index, 0, u"", u"-1", 1),
        OWNSET(Column, 12, u"", 4),
        XeComOwnProp(u"BindDataset", BG(BindDataset), S(BindDataset), 11, u"", u"",
                     u"BindDataset Property", 4),
        OWN(Value, 1, u"", u"", 1).DispId(1),
        OWN(InnerDataset, 13, u"", u"", 4),
        OWN(CodeColumn, 14, u"", u"", 4),
        OWN(DataColumn, 14, u"", u"", 4),
        OWN(Editable, 2, u"", u"FALSE", 1),
        OWN(InputPanel, 2, u"", u"TRUE", 1),
        OWN(Text, 1, u"", u"", 1),
        OWN(DisplayRowCnt, 0, u"", u"20", 1),
        OWN(Contents, 10, u"", u"", 1),
        OWN(Search, 15, u"NONE,FILTERED,FILTEREDCASE,NOTFILTERED,NOSEARCH", u"NONE", 1),
        OWN(ResetIndex, 15, u"NULL,FIRST", u"NULL", 1),
        OWN(Cursor, 15,
            u",APPSTARTING,ARROW,CROSS,HAND,HELP,IBEAM,ICON,NO,SIZE,SIZEALL,SIZENESW,SIZENS,"
            u"SIZENWSE,SIZEWE,UPARROW,WAIT",
            u"ARROW", 1),
        OWNSET(ToolTipText, 1, u"", 5),
        OWN(UseIME, 2, u"", u"TRUE", 5),
        OWN(ImeMode, 24, u"", u"", 5),
        OWN(VAlign, 15, u"TOP,MIDDLE,BOTTOM", u"MIDDLE", 2),
    };
    rows.insert(rows.end(), own.begin(), own.end());
    rows.push_back(XeComBaseProp(u"LayoutRtl").DispId(-1));
    return rows;
}

// Five base methods and seven of the combo's own make the 12 given to the method table.
std::vector<Xe_ComWrittenMethod> ComboMethods() {
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"SetFocus"),
        XeComBaseMethod(u"SetFont").Usage(u"SetFont(strFontName,nFontSize[,strType[...]])"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
        XeComOwnMethod(u"MoveWindow", M(MoveWindow), 4, 0,
                       u"MoveWindow(nLeft,nTop,nWidth,nHeight)"),
        XeComOwnMethod(u"ActionDownList", M(ActionDownList), 0, 0, u"ActionDownList()"),
        XeComOwnMethod(u"IsAboveSel", M(IsAboveSel), 0, 1, u"IsAboveSel()"),
        XeComOwnMethod(u"GetSelText", M(GetSelText), 0, 1, u"GetSelText()"),
        XeComOwnMethod(u"GetCaretPos", M(GetCaretPos), 0, 1, u"GetCaretPos()"),
        XeComOwnMethod(u"GetSel", M(GetSel), 0, 1, u"GetSel()"),
        XeComOwnMethod(u"SetSel", M(SetSel), 0, 1, u"SetSel([nStartPos[,nEndPos]])"),
    };
}

#undef OWN
#undef OWNSET
#undef G
#undef S
#undef BG
#undef M

constexpr _EXPR_OBJEVENT_INFO kOnCloseUp{
    XE_COMBO_EVENT_ONCLOSEUP,
    u"OnCloseUp",
    0,
    0,
    u"OnCloseUp(obj,strCode,strText,nOldIndex,nNewIndex,bSelOK)",
    1};
constexpr _EXPR_OBJEVENT_INFO kOnDropDown{
    XE_COMBO_EVENT_ONDROPDOWN, u"OnDropDown", 0, 0, u"OnDropDown(obj)", 1};
constexpr _EXPR_OBJEVENT_INFO kCanLookUp{
    XE_COMBO_EVENT_CANLOOKUP, u"CanLookUp", 0, 0, u"CanLookUp(obj,strText)", 1};
constexpr _EXPR_OBJEVENT_INFO kCanApply{XE_COMBO_EVENT_CANAPPLY,
                                        u"CanApply",
                                        0,
                                        0,
                                        u"CanApply(obj,strText,strLookUpText,nIdxItem,bLikeLookUp)",
                                        1};

// Some entries here, such as Focus and Hover, are named for a group and not for one event, so the
// entries of this list need not equal the table's 20.
std::vector<_EXPR_OBJEVENT_INFO> ComboEvents() {
    return XeComEvents({XeComEv::OnChangedCode, XeComEv::Focus, kOnCloseUp, kOnDropDown,
                        XeComEv::OnKeyDownBare, XeComEv::RButton, XeComEv::Hover,
                        XeComEv::OnCharBare, XeComEv::OnDrag, XeComEv::OnDropLower,
                        XeComEv::OnDragOver, XeComEv::OnDragLeave, XeComEv::OnDragEnter,
                        XeComEv::OnClick, XeComEv::OnCharChanged, kCanLookUp, kCanApply});
}

Xe_ComPropTable s_props("Xe_Combo properties", 53, Xe_ComDefaults::Library, ComboProps());
Xe_ComMethodTable s_methods("Xe_Combo methods", 12, ComboMethods());
Xe_ComEventTable s_events("Xe_Combo events", 20, ComboEvents());

// A node counts when it has a tag, its kind is not below XE_DOM_ELEMENT and it is not a comment.
bool IsElement(const Xe_DOMElement* element) {
    return element && !element->GetTag().IsEmpty() && element->GetKind() >= XE_DOM_ELEMENT &&
           element->GetKind() != XE_DOM_COMMENT;
}

// Looks at the top-level nodes and stops at the first element; nested nodes are not searched.
bool HasElement(const Xe_XmlDOM& document) {
    for (int i = 0; i < document.Count(); ++i)
        if (IsElement(document.GetItem(i))) return true;
    return false;
}

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_Combo, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_Combo, s_events)

Xe_Combo::Xe_Combo() = default;

Xe_Combo::~Xe_Combo() {
    // The window's handlers see the component gone from here on.
    m_life.reset();
    // The member is null before Orphan runs, so nothing reached from there can find the window
    // through the component. The window object is not deleted here.
    if (Xe_ComboWin32* window = std::exchange(m_pWindow, nullptr)) window->Orphan();
    m_pWnd = nullptr;
}

// The test the selection methods make before they ask the window: set-up is over and a window
// handle exists.
bool Xe_Combo::Live() const {
    return !IsInit() && m_pWindow && m_pWindow->m_hWnd;
}

// ---- the base's operations

CWnd* Xe_Combo::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement* element,
                                  int controlId) {
    // Makes the window, binds the inner dataset, registers the component, and then loads the list
    // and applies the initial value. set_Editable calls it again to rebuild the window, so it must
    // work with a null element.
    SetBindEditable(1);
    SetUseDefaultBind(1);
    // Contents are replaced only when the element has children. A rebuild passes null and so keeps
    // the items it had.
    if (element && element->GetChildCount() > 0) {
        m_contents.Clear();
        m_contents.Add(*element);
    }
    const std::weak_ptr<int> alive = m_life;
    // An existing window object is used again, so whoever wants a fresh one must set m_pWindow to
    // null first.
    if (!m_pWindow) m_pWindow = new Xe_ComboWin32(this);
    const XE_COMBOLAYOUT layout = m_pWindow->ComputeLayout();
    const RECT r = GetRect();
    // Only the position comes from the component's rectangle; width and height are the layout's.
    const RECT at{r.left, r.top, r.left + layout.windowWidth, r.top + layout.windowHeight};
    if (!m_pWindow->CreateCombo(at, GetParentWnd(), (UINT)controlId)) {
        Report(kNotCreated, m_strID);
        return nullptr;
    }
    m_pWindow->SetLocaleCP(XeGetLocaleCP());
    // A failed bind is reported, but creation goes on with an unfilled combo.
    if (!IsDesignTime() && !m_strInnerDataset.IsEmpty() &&
        AddBind(m_strInnerDataset, Xe_WString(), Xe_WString()) != 0)
        Report(kNotCreated, m_strID);
    if (CreateComponent(m_pWindow) != 0) {
        Report(kNotCreated, m_strID);
        return nullptr;
    }
    // Registering may have removed the component or its window, so both are tested before any
    // member is used.
    if (alive.expired() || !m_pWindow) return nullptr;
    ApplyDomain();
    if (alive.expired() || !m_pWindow) return nullptr;
    // In design mode no list is loaded; the stored choice is applied as it stands.
    if (IsDesignTime()) {
        ApplyInitialValue();
    } else if (ContentsList() || (m_strInnerDataset.IsEmpty() && m_contents.Count() > 0)) {
        // The initial value needs the items to be matched against, so it is skipped when loading
        // fails.
        if (LoadList() == 0) ApplyInitialValue();
    } else if (Xe_DatasetComp* inner = InnerComp(false)) {
        // The inner dataset may belong to another form. Its rows are read now only if that form
        // has already started; otherwise the initial value is not applied here.
        Xe_Container* owner = dynamic_cast<Xe_Container*>(inner->GetComponent()->GetContainer());
        if (owner && owner->GetLoadState() == XE_CONTAINER_STARTED && LoadList() == 0)
            ApplyInitialValue();
    }
    if (alive.expired() || !m_pWindow) return nullptr;
    // The layout is worked out again because the list and the domain were applied after the first
    // one.
    m_pWindow->ApplyLayout(m_pWindow->ComputeLayout(), 0);
    ApplyClip();
    return m_pWindow;
}

LONG Xe_Combo::OnDestroyComponent() {
    // Done before the window is destroyed, because the tool tip is found through the edit field's
    // handle.
    if (m_bEditable && !m_strToolTip.IsEmpty() && m_pContainer && m_pWindow &&
        m_pWindow->EditHwnd())
        m_pContainer->DeleteToolTip(CWnd::FromHandle(m_pWindow->EditHwnd()), (UINT)-1);
    // These releases mirror the binds: the inner dataset without a column or property, the bound
    // dataset under "Value".
    if (!m_strInnerDataset.IsEmpty()) DeleteBind(m_strInnerDataset, Xe_WString(), Xe_WString());
    if (!m_strDatasetID.IsEmpty()) DeleteBind(m_strDatasetID, Xe_WString(), Xe_WString(u"Value"));
    if (m_pWindow) m_pWindow->DestroyCombo();
    return 0;
}

LONG Xe_Combo::OnMoveWindow(const RECT& newRect, const RECT& oldRect) {
    if (!m_pWindow || !m_pWindow->m_hWnd) return 0;
    // The bottom of the new rectangle is not used: with a top of 10 and a layout height of 22 the
    // window ends at 32, whatever was asked for.
    const XE_COMBOLAYOUT layout = m_pWindow->ComputeLayout();
    const RECT to{newRect.left, newRect.top, newRect.right, newRect.top + layout.windowHeight};
    m_pWindow->MoveCombo(to, oldRect);
    // Item -1 is the selection field and item 0 stands for the rows of the list. Each size is set
    // only when it differs, which spares the control needless work.
    if (m_pWindow->GetItemHeight(-1) != layout.fieldHeight)
        m_pWindow->SetItemHeight(-1, (UINT)layout.fieldHeight);
    if (m_pWindow->GetItemHeight(0) != layout.itemHeight)
        m_pWindow->SetItemHeight(0, (UINT)layout.itemHeight);
    if (m_pWindow->GetDroppedWidth() != layout.droppedWidth)
        m_pWindow->SetDroppedWidth((UINT)layout.droppedWidth);
    ApplyClip();
    m_pWindow->Invalidate();
    return 0;
}

LONG Xe_Combo::OnDefaultProperty() {
    m_bInputPanel = 1;
    m_nIndex = -1;
    m_strText.Empty();
    m_value.Clear();
    m_nResetIndex = -1;
    m_nSearch = XE_COMBO_NONE;
    m_nInitState = 0;
    // The bind is removed while m_strInnerDataset still names it; emptying the name first would
    // leave nothing to release it by. Its status is the method's answer, and the other resets
    // happen regardless.
    LONG status = 0;
    if (!m_strInnerDataset.IsEmpty())
        status = DeleteBind(m_strInnerDataset, Xe_WString(), Xe_WString());
    m_strInnerDataset.Empty();
    m_strCodeColumn.Empty();
    m_strDataColumn.Empty();
    m_strImeMode.Empty();
    m_bEditable = 0;
    m_nDisplayRowCnt = 20;
    SetBorderInfo(Xe_WString(u"Default"));
    m_strCursor.Empty();
    m_bUseIme = 1;
    m_nVAlign = 1;
    return status;
}

// Writes an attribute only where the state differs from its default, so a combo left at 20 display
// rows saves no DisplayRowCnt. A default changed in OnDefaultProperty must be changed here as
// well.
LONG Xe_Combo::OnReqCache(Xe_NamedStrList& attributes) {
    auto put = [&](const WCHAR* name, const Xe_WString& value) {
        attributes.AddStr(name, value, 1);
    };
    if (!m_strInnerDataset.IsEmpty()) put(u"InnerDataset", m_strInnerDataset);
    if (!m_strCodeColumn.IsEmpty()) put(u"CodeColumn", m_strCodeColumn);
    if (!m_strDataColumn.IsEmpty()) put(u"DataColumn", m_strDataColumn);
    if (!m_value.ToString().IsEmpty()) put(u"Value", m_value.ToString());
    // An index of -1 means no choice and is left out; 0 is a real choice and is saved.
    if (m_nIndex >= 0) attributes.AddStr(u"INDEX", m_nIndex, 1);
    if (!m_strText.IsEmpty()) put(u"Text", m_strText);
    if (m_bEditable) put(u"Editable", Xe_WString(u"TRUE"));
    if (m_bInputPanel != 1) put(u"InputPanel", Xe_WString(u"FALSE"));
    if (m_nDisplayRowCnt != 20) attributes.AddStr(u"DisplayRowCnt", m_nDisplayRowCnt, 1);
    if (!m_strImeMode.IsEmpty()) put(u"ImeMode", m_strImeMode);
    if (m_bUseIme != 1) put(u"UseIME", Xe_WString(u"FALSE"));
    // XE_COMBO_NONE falls to the default branch and writes nothing.
    switch (m_nSearch) {
    case XE_COMBO_FILTERED:
        put(u"Search", Xe_WString(u"FILTERED"));
        break;
    case XE_COMBO_NOTFILTERED:
        put(u"Search", Xe_WString(u"NOTFILTERED"));
        break;
    case XE_COMBO_NOSEARCH:
        put(u"Search", Xe_WString(u"NOSEARCH"));
        break;
    case XE_COMBO_FILTEREDCASE:
        put(u"Search", Xe_WString(u"FILTEREDCASE"));
        break;
    default:
        break;
    }
    // The property table publishes the edit colour as BKColor, so it is saved under that name and
    // the EditColor entry is taken out; otherwise the same colour would be saved twice.
    if (IsSettedColor(XE_STYLECOLOR_EDIT)) {
        attributes.DelStr(u"EditColor");
        put(u"BKColor", GetRGBColorValue(GetEditColor()));
    }
    if (GetBorder() != 4) put(u"Border", m_strBorder);
    if (m_nResetIndex != -1) put(u"ResetIndex", Xe_WString(u"FIRST"));
    if (!m_strCursor.IsEmpty()) put(u"Cursor", m_strCursor);
    // Middle, code 1, is the default and is not written.
    if (m_nVAlign == 0) put(u"VAlign", Xe_WString(u"TOP"));
    if (m_nVAlign == 2) put(u"VAlign", Xe_WString(u"BOTTOM"));
    return 0;
}

// ---- contents

bool Xe_Combo::ParseContents(const Xe_WString& text, bool reportEmpty) {
    // The old document goes before the new text is tried, so a failed parse leaves the contents
    // empty and does not bring the former items back.
    m_contents.Clear();
    Xe_WString blank = text;
    blank.Trim();
    // The parser keeps loose text as a text node: a text holding no element is no list.
    if (m_contents.LoadXML(text) && (blank.IsEmpty() || HasElement(m_contents))) return true;
    m_contents.Clear();
    // An empty text is a quiet way to clear the contents from script, while the SetContents path
    // asks for it to be reported.
    if (text.IsEmpty() && !reportEmpty) return false;
    Xe_Result result;
    result.AddMsg(kBadXml, __FILE__, __LINE__, (const WCHAR*)text, nullptr);
    result.AddMsg(kBadContents, __FILE__, __LINE__, (const WCHAR*)m_strID, nullptr);
    // The error reaches the user only in the container's system log mode; the false result is what
    // callers act on.
    if (m_pContainer && m_pContainer->IsSystemLogMode()) m_pContainer->OnSystemError(result);
    return false;
}

LONG Xe_Combo::SetContents(const Xe_WString& text) {
    if (!ParseContents(text, true)) return DropContents();
    if (IsInit()) {
        // Contents raise the state only from 0, so an index, text, value or binding recorded
        // earlier keeps its place.
        if (m_contents.Count() > 0 && m_nInitState == 0) m_nInitState = 1;
        return 0;
    }
    if (IsDesignTime()) return 0;
    // New items can move the chosen code to another row, so the choice is made again from the
    // value and not from the old index. The value is passed as a copy, so a change to m_value
    // during the selection does not alter the argument.
    if (LoadList() == 0)
        SelectCode(Xe_Variant(m_value));
    else
        DropLostIndex();
    Relayout();
    return 0;
}

LONG Xe_Combo::SetContents(const Xe_DOMElement* element) {
    m_contents.Clear();
    if (!element) return 0;
    // Any nonzero status is reported and handed back to the caller, unlike the text form, which
    // answers 0 after a failed parse.
    const int added = m_contents.Add(*element);
    if (added != 0) {
        Xe_Result result;
        result.AddMsg(kBadXml, __FILE__, __LINE__, u"", nullptr);
        result.AddMsg(kBadContents, __FILE__, __LINE__, (const WCHAR*)m_strID, nullptr);
        if (m_pContainer && m_pContainer->IsSystemLogMode()) m_pContainer->OnSystemError(result);
        return added;
    }
    if (IsInit()) {
        // Same rule as in the text form: contents never lower a state that is already set.
        if (m_nInitState == 0) m_nInitState = 1;
        return 0;
    }
    if (IsDesignTime()) return 0;
    // From here the steps match the text form: reload, choose again by value or drop a lost index,
    // then lay out.
    if (LoadList() == 0)
        SelectCode(Xe_Variant(m_value));
    else
        DropLostIndex();
    Relayout();
    return 0;
}

const Xe_XmlDOM* Xe_Combo::GetContents() {
    return &m_contents;
}

LONG Xe_Combo::GetContents(Xe_WString& text) {
    text.Empty();
    // Contents without an element give an empty text and success, so an empty list is not an
    // error.
    if (!HasElement(m_contents)) return 0;
    if (m_contents.SaveXML(text, 1)) return 0;
    // Emptied again so that a failed save cannot hand out half a document.
    text.Empty();
    return Report(kSaveFailed, m_strID);
}

LONG Xe_Combo::get_Contents(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString text;
    // The status is not passed on: script sees a failed save as an empty text, after the failure
    // has been reported.
    GetContents(text);
    return XeComAnswer(result, text);
}

LONG Xe_Combo::set_Contents(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // Unlike SetContents, an empty text is not reported here, since assigning it is how a script
    // clears the list.
    if (!ParseContents(text, false)) return DropContents();
    if (IsInit()) {
        if (m_contents.Count() > 0 && m_nInitState == 0) m_nInitState = 1;
        return 0;
    }
    if (IsDesignTime()) return 0;
    const std::weak_ptr<int> alive = m_life;
    if (LoadList() == 0) {
        // A combo whose first value was still waiting for items gets it now. A combo that was
        // ready only looks its value up again, so the initial settings do not override a later
        // choice.
        if (IsReady()) {
            SelectCode(Xe_Variant(m_value));
        } else {
            ApplyInitialValue();
            // Applying the first value can run handlers that destroy the component, hence the test
            // before IsReady is asked.
            if (alive.expired()) return 0;
            if (IsReady()) SelectCode(Xe_Variant(m_value));
        }
    } else {
        DropLostIndex();
    }
    if (alive.expired()) return 0;
    Relayout();
    return 0;
}

LONG Xe_Combo::ChangeFont() {
    // The font is made even during set-up, so the handle is there when the window comes; only an
    // existing window is sent it.
    MakeFont();
    if (IsInit() || !m_pWindow || !m_pWindow->m_hWnd) return 0;
    m_pWindow->SendMessage(WM_SETFONT, (WPARAM)m_hFont, 1);
    Relayout();
    return 0;
}

// Takes over what the user typed or picked in an editable combo but has not yet committed.
LONG Xe_Combo::OnApplyData(const Xe_VariantList*, Xe_Variant&) {
    if (!m_bEditable || !m_pWindow || !m_pWindow->m_hWnd) return 0;
    m_pWindow->CloseSearch(1);
    // Closing the search may drop the window, so the pointer is tested again before the selection
    // is read.
    if (!m_pWindow) return 0;
    const int s = m_pWindow->GetCurSel();
    const Xe_WString w = m_pWindow->GetWindowText();
    // The same row with a different text means the user typed: with index 2 holding "Oslo" and
    // "Rome" in the field, the index is looked up for "Rome".
    if (s == m_nIndex) {
        if (xe_strcmp2W(w, m_strText) != 0) ChangeIndex(FindIndexByText(w, m_nSearch > 0));
    } else {
        // A window without a selection does not clear the choice: with -1 in the window and 2
        // stored, ChangeIndex gets 2.
        ChangeIndex(s != -1 ? s : m_nIndex);
    }
    return 0;
}

// Request 0 opens the list and every other request is answered with -2; during set-up the answer
// is -1, from DropDownList.
LONG Xe_Combo::ListAction(int request, int, int) {
    return request == 0 ? DropDownList() : -2;
}

LONG Xe_Combo::DropDownList() {
    if (IsInit()) return -1;
    if (!IsDesignTime() && m_pWindow && m_pWindow->m_hWnd) m_pWindow->ShowDropDownList();
    return 0;
}

// Counts the events in progress so that set_Editable can refuse to destroy a window whose handler
// is still running. Combo events should be fired through here or the two methods below, or that
// count misses them.
LONG Xe_Combo::FireComboEvent(int eventId, const Xe_VariantList* args, Xe_Variant* result) {
    const std::weak_ptr<int> alive = m_life;
    ++m_nEventNesting;
    const LONG status = FireEvent(eventId, args, result);
    // A handler may have destroyed the combo, and counting down would then write to freed memory.
    // The status is a local and can be returned either way.
    if (!alive.expired()) --m_nEventNesting;
    return status;
}

// The same counting as FireComboEvent, around the base's key event.
LONG Xe_Combo::FireComboKeyDown(UINT message, WPARAM key, LPARAM keyData) {
    const std::weak_ptr<int> alive = m_life;
    ++m_nEventNesting;
    const LONG status = FireDefaultKeyDownEvent(message, key, keyData);
    if (!alive.expired()) --m_nEventNesting;
    return status;
}

LONG Xe_Combo::FireComboMouse(UINT message, UINT flags, POINT point) {
    const std::weak_ptr<int> alive = m_life;
    ++m_nEventNesting;
    // Each coordinate is packed into 16 bits, as mouse messages carry them. Any message other than
    // WM_RBUTTONDOWN is passed on as a button release.
    const LPARAM at = MAKELPARAM(point.x, point.y);
    const LONG status = message == WM_RBUTTONDOWN ? FireDefaultRButtonDownEvent(message, flags, at)
                                                  : FireDefaultRButtonUpEvent(message, flags, at);
    if (!alive.expired()) --m_nEventNesting;
    return status;
}

// The common end of a failed or empty parse. With an inner dataset the entries are not the
// contents' own, so they stay as they are.
LONG Xe_Combo::DropContents() {
    // The document is empty now: so are the window's entries.
    if (IsInit() || IsDesignTime() || !m_strInnerDataset.IsEmpty()) return 0;
    const std::weak_ptr<int> alive = m_life;
    // Loading the empty document is what clears the entries, so its status is not needed.
    LoadList();
    if (!alive.expired()) DropLostIndex();
    return 0;
}

void Xe_Combo::DropLostIndex() {
    // A list that failed to load must not leave a choice past its items.
    if (IsReady() && m_nIndex >= GetListCount()) SelectIndex(-1);
}

// ---- window helpers

void Xe_Combo::Relayout() {
    if (IsInit() || !m_pWindow || !m_pWindow->m_hWnd) return;
    // Measures afresh and applies the result at once, so callers change the setting first and then
    // call this. During set-up it does nothing, since creation lays the window out at its end.
    m_pWindow->ApplyLayout(m_pWindow->ComputeLayout(), 1);
}

void Xe_Combo::ApplyClip() {
    if (!m_pWindow || !m_pWindow->m_hWnd) return;
    const int border = GetBorder();
    // Border code 0 insets the clip by 2, code 1 by 1, and every other code by 0.
    m_pWindow->SetClipInset(border == 0 ? 2 : border == 1 ? 1 : 0, 1);
}

// A domain can switch the combo's visibility and enabling. A value of -1 means the domain has no
// say, and the property keeps what it had.
void Xe_Combo::ApplyDomain() {
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    if (domain->GetVisible() != -1)
        Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)domain->GetVisible()));
    if (domain->GetEnable() != -1)
        Xe_Component::set_Enable(nullptr, Xe_Variant((LONG)domain->GetEnable()));
}

// If the key or the value cannot be read the answer is false, so warnings stay on by default. The
// registry is read at each call, so a changed setting takes effect without a restart.
bool Xe_Combo::WarningsDisabled() const {
    CRegistry key;
    if (!key.OpenKey(HKEY_CURRENT_USER, kSettingsKey, KEY_READ)) return false;
    DWORD value = 0;
    return key.GetValue(u"DisableWarning", value) && value != 0;
}

void Xe_Combo::Warn(const WCHAR* text) {
    // At design time a warning goes out unless it is disabled; at run time the container must also
    // be in system log mode.
    if (!m_pContainer || WarningsDisabled()) return;
    if (!IsDesignTime() && !m_pContainer->IsSystemLogMode()) return;
    Xe_Result result;
    result.AddMsg(kWarning, __FILE__, __LINE__, u"Warning : ", text, nullptr);
    m_pContainer->OnSystemError(result);
}

// Returns true only when it changed the height: 3 becomes 4, 300 becomes 259, and 22 is left
// alone. Negative heights are not clamped and give false, so they reach the base setter as they
// came.
bool Xe_Combo::ClampHeight(int& height) {
    if (height < 0 || (height >= kMinHeight && height <= kMaxHeight)) return false;
    if (height < kMinHeight) {
        height = kMinHeight;
        Warn(u"Combo's height cannot set under 4 px");
    } else {
        height = kMaxHeight;
        Warn(u"Combo's height cannot set over 259 px");
    }
    return true;
}

// Checks the upper limit alone: null or too few arguments pass, and the methods fill in defaults.
// SetSel allows 2, so a call with 3 is reported and refused.
LONG Xe_Combo::CheckArguments(const Xe_VariantList* args, int max, const WCHAR* method) {
    if (!args || args->Count() <= max) return 0;
    Report(kBadArgument, m_strID, Xe_WString(method));
    return kBadArgument;
}

// ---- properties

LONG Xe_Combo::set_DomainID(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString id = value.ToString();
    // Setting the same id again does not reapply the domain. Emptying the id also leaves Visible
    // and Enable as the last domain set them.
    if (xe_strcmp2W(id, m_strDomainID) == 0) return 0;
    m_strDomainID = id;
    ApplyDomain();
    return 0;
}

LONG Xe_Combo::set_Height(const Xe_VariantList* args, const Xe_Variant& value) {
    int height = (int)value.ToInteger();
    // An unclamped height goes on as the caller's own variant and not as a rebuilt number.
    if (!ClampHeight(height)) return Xe_Component::set_Height(args, value);
    return Xe_Component::set_Height(args, Xe_Variant((LONG)height));
}

LONG Xe_Combo::set_Bottom(const Xe_VariantList* args, const Xe_Variant& value) {
    const int bottom = (int)value.ToInteger();
    const int top = (int)GetRect().top;
    // The limits apply to the height, so the bottom is converted and back: with a top of 10, a
    // bottom of 300 gives 290, clamped to 259, and the base gets 269.
    int height = bottom - top;
    // A negative bottom is tested first and skips the clamp with its warning. A bottom above the
    // top gives a negative height, which ClampHeight leaves alone too.
    if (bottom < 0 || !ClampHeight(height)) return Xe_Component::set_Bottom(args, value);
    return Xe_Component::set_Bottom(args, Xe_Variant((LONG)(top + height)));
}

LONG Xe_Combo::set_TabStop(const Xe_VariantList* args, const Xe_Variant& value) {
    // The base's status is dropped, so script sees success in every case.
    Xe_Component::set_TabStop(args, value);
    return 0;
}

LONG Xe_Combo::set_Redraw(const Xe_VariantList*, const Xe_Variant& value) {
    const int on = XeComIsTrue(value);
    if (on == m_bRedraw) return 0;
    m_bRedraw = on;
    if (IsDesignTime()) return 0;
    OnSetRedraw(on);
    // When drawing comes back on, the window is given the stored index and text, so it shows the
    // present choice after changes made while it was off. BeginUpdate and EndUpdate bracket the
    // two steps.
    if (on && m_pWindow && m_pWindow->m_hWnd) {
        BeginUpdate();
        m_pWindow->SetIndex(m_nIndex);
        m_pWindow->SetText(m_strText);
        EndUpdate();
    }
    return 0;
}

LONG Xe_Combo::set_Border(const Xe_VariantList*, const Xe_Variant& value) {
    SetBorderInfo(value.ToString());
    // During set-up storing the border is enough, because OnCreateComponent applies the clip at
    // its end.
    if (!IsInit()) {
        ApplyClip();
        OnRedraw(1);
    }
    return 0;
}

LONG Xe_Combo::get_Index(const Xe_VariantList*, Xe_Variant& result) {
    // Until the combo is ready the answer is -1, even if an index has been stored to be applied
    // later.
    return XeComAnswer(result, IsReady() ? m_nIndex : -1);
}

LONG Xe_Combo::set_Index(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // Text that is not a number means no choice, the same as -1.
    const int index = text.IsNumber() ? (int)text.ToInteger() : -1;
    if (index == m_nIndex) return 0;
    if (IsInit() || !IsReady()) {
        // Stored without checking it against the list, which may not be loaded yet. The setters
        // pass RaiseInit 2 for the inner dataset, 3 for the index, 4 for the text and 5 for the
        // value.
        m_nIndex = index;
        RaiseInit(3);
        return 0;
    }
    if (IsDesignTime()) {
        m_nIndex = index;
        return 0;
    }
    // The old choice is taken before the change, so a refused one can be put back. A component
    // destroyed by a handler is left alone.
    const Selection kept = Keep();
    const std::weak_ptr<int> alive = m_life;
    const LONG status = SelectIndex(index);
    if (status != 0 && !alive.expired()) Restore(kept);
    return status;
}

LONG Xe_Combo::set_Column(const Xe_VariantList* args, const Xe_Variant& value) {
    const LONG status = Xe_Component::set_Column(args, value);
    // The state becomes 6 once both dataset and column are known. set_BindDataset makes the same
    // test, so the two may arrive in either order.
    if (status == 0 && IsInit() && !m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty())
        m_nInitState = 6;
    return status;
}

LONG Xe_Combo::set_BindDataset(const Xe_VariantList* args, const Xe_Variant& value) {
    const LONG status = Xe_Component::set_BindDataset(args, value);
    if (status == 0 && IsInit() && !m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty())
        m_nInitState = 6;
    return status;
}

LONG Xe_Combo::get_Value(const Xe_VariantList*, Xe_Variant& result) {
    // Before the combo is ready the answer is an empty variant and not the stored value.
    if (IsReady())
        result = m_value;
    else
        result.Clear();
    return 0;
}

LONG Xe_Combo::set_Value(const Xe_VariantList*, const Xe_Variant& value) {
    // State 6, a complete binding, is let through as well, so that the first value from the bound
    // dataset can make its selection.
    if (IsInit() || (m_nInitState != XE_COMBO_READY && m_nInitState != 6)) {
        m_value = value;
        RaiseInit(5);
        return 0;
    }
    // That first value ends the waiting: from now on the other setters also act at once.
    if (m_nInitState == 6) m_nInitState = XE_COMBO_READY;
    if (IsDesignTime()) {
        m_value = value;
        return 0;
    }
    const Selection kept = Keep();
    const std::weak_ptr<int> alive = m_life;
    const LONG status = SelectCode(value);
    // Any nonzero status restores the old choice, whereas set_Text does so only for negative ones.
    if (status != 0 && !alive.expired()) Restore(kept);
    return status;
}

LONG Xe_Combo::get_InnerDataset(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strInnerDataset);
}

LONG Xe_Combo::set_InnerDataset(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString id = value.ToString();
    // An empty id is never treated as unchanged, so assigning it again still reloads the list.
    if (!id.IsEmpty() && xe_stricmp2W(id, m_strInnerDataset) == 0) return 0;
    if (IsInit()) {
        m_strInnerDataset = id;
        if (!id.IsEmpty()) RaiseInit(2);
        return 0;
    }
    if (IsDesignTime()) {
        m_strInnerDataset = id;
        return 0;
    }
    LONG status = 0;
    // The old bind is released while the member still holds its name.
    if (!m_strInnerDataset.IsEmpty())
        status = DeleteBind(m_strInnerDataset, Xe_WString(), Xe_WString());
    m_strInnerDataset = id;
    const std::weak_ptr<int> alive = m_life;
    if (!id.IsEmpty()) {
        const LONG bound = AddBind(id, Xe_WString(), Xe_WString());
        // The first failure is the one returned, but the later steps still run: a failed release
        // does not stop the new dataset from being bound and loaded.
        if (status == 0) status = bound;
        if (bound == 0) {
            const LONG loaded = LoadList();
            if (status == 0) status = loaded;
            if (alive.expired()) return status;
            const LONG selected = SelectCode(Xe_Variant(m_value));
            if (status == 0) status = selected;
        }
    } else {
        // The old dataset's entries go; the items are the contents' now.
        LoadList();
        if (alive.expired()) return status;
        SelectCode(Xe_Variant(m_value));
    }
    if (!alive.expired()) Relayout();
    return status;
}

LONG Xe_Combo::get_CodeColumn(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strCodeColumn);
}

LONG Xe_Combo::SetListColumn(Xe_WString& column, const Xe_Variant& value) {
    const Xe_WString name = value.ToString();
    // An empty name goes on even if the column is empty already, so a script can force a reload
    // with it.
    if (!name.IsEmpty() && xe_stricmp2W(name, column) == 0) return 0;
    // The reference points at a member of this object, so it is written before LoadList, which may
    // end with the object gone.
    column = name;
    if (IsInit() || IsDesignTime()) return 0;
    const std::weak_ptr<int> alive = m_life;
    LoadList();
    if (alive.expired()) return 0;
    // Another code or data column can match the same value to another row, so the choice is looked
    // up again.
    SelectCode(Xe_Variant(m_value));
    if (!alive.expired()) Relayout();
    return 0;
}

LONG Xe_Combo::set_CodeColumn(const Xe_VariantList*, const Xe_Variant& value) {
    return SetListColumn(m_strCodeColumn, value);
}

LONG Xe_Combo::get_DataColumn(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strDataColumn);
}

LONG Xe_Combo::set_DataColumn(const Xe_VariantList*, const Xe_Variant& value) {
    return SetListColumn(m_strDataColumn, value);
}

LONG Xe_Combo::get_Editable(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_bEditable);
}

// Changing this needs a different kind of window, so at run time the old one is destroyed and a
// new one is made under the same control id.
LONG Xe_Combo::set_Editable(const Xe_VariantList*, const Xe_Variant& value) {
    const int on = XeComIsTrue(value);
    if (on == m_bEditable) return 0;
    if (m_nEventNesting > 0) {
        // The window a running handler may still be in would be destroyed.
        Report(kBusy, m_strID, Xe_WString(u"Editable"));
        return kBusy;
    }
    m_bEditable = on;
    if (IsInit() || IsDesignTime() || !m_pWindow) return 0;
    const std::weak_ptr<int> alive = m_life;
    // Tool tips are tied to the windows and so must go before these are destroyed. The edit field
    // has one to remove only when editing is being switched off.
    if (!m_strToolTip.IsEmpty() && m_pContainer) {
        if (!on && m_pWindow->EditHwnd())
            m_pContainer->DeleteToolTip(CWnd::FromHandle(m_pWindow->EditHwnd()), (UINT)-1);
        m_pContainer->DeleteToolTip(m_pWindow, (UINT)-1);
    }
    // Read while the old window still exists, because the new one must answer to the same id.
    const int controlId = m_pWindow->m_hWnd ? m_pWindow->GetDlgCtrlID() : 0;
    m_pWindow->DestroyCombo();
    // The member has to be null before OnCreateComponent, which would otherwise take up the old
    // window object again. Orphan cuts the old object's way back to this component.
    std::exchange(m_pWindow, nullptr)->Orphan();
    m_pWnd = nullptr;
    // The null element leaves m_contents in place, so the new window is filled from the same
    // items.
    OnCreateComponent(nullptr, nullptr, controlId);
    if (alive.expired()) return 0;
    // The new window starts from the layout alone, so the stored visibility is applied to it here.
    OnSetVisible(m_bVisible);
    if (!m_strToolTip.IsEmpty() && m_pContainer && m_pWindow && m_pWindow->m_hWnd) {
        m_pContainer->AddToolTip(m_pWindow, m_strToolTip, (UINT)-1);
        // The edit field is a window of its own and covers part of the combo, so it needs its own
        // tool tip.
        if (m_pWindow->EditHwnd())
            m_pContainer->AddToolTip(CWnd::FromHandle(m_pWindow->EditHwnd()), m_strToolTip,
                                     (UINT)-1);
    }
    return 0;
}

LONG Xe_Combo::get_InputPanel(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_bInputPanel);
}

LONG Xe_Combo::set_InputPanel(const Xe_VariantList*, const Xe_Variant& value) {
    m_bInputPanel = XeComIsTrue(value);
    return 0;
}

LONG Xe_Combo::get_Text(const Xe_VariantList*, Xe_Variant& result) {
    if (!IsReady()) return XeComAnswer(result, u"");
    // Under NOSEARCH typed text need not match an item, so the window's text is the answer; in the
    // other modes it is the stored text.
    if (m_bEditable && m_nSearch == XE_COMBO_NOSEARCH && m_pWindow && m_pWindow->m_hWnd)
        return XeComAnswer(result, m_pWindow->GetWindowText());
    return XeComAnswer(result, m_strText);
}

LONG Xe_Combo::set_Text(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // An empty text is not skipped, so assigning it passes through the selection again.
    if (!text.IsEmpty() && xe_stricmp2W(text, m_strText) == 0) return 0;
    if (IsInit() || !IsReady()) {
        m_strText = text;
        RaiseInit(4);
        return 0;
    }
    if (IsDesignTime()) {
        m_strText = text;
        if (m_pWindow && m_pWindow->m_hWnd) m_pWindow->SetText(text);
        return 0;
    }
    const Selection kept = Keep();
    const std::weak_ptr<int> alive = m_life;
    const LONG status = SelectText(text, 0, 0);
    // Only a negative status counts as failure here, so a positive one keeps the new choice.
    if (status < 0 && !alive.expired()) Restore(kept);
    return status;
}

LONG Xe_Combo::get_DisplayRowCnt(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nDisplayRowCnt);
}

LONG Xe_Combo::set_DisplayRowCnt(const Xe_VariantList*, const Xe_Variant& value) {
    const int rows = (int)value.ToInteger();
    if (rows == m_nDisplayRowCnt) return 0;
    m_nDisplayRowCnt = rows;
    Relayout();
    return 0;
}

LONG Xe_Combo::get_Search(const Xe_VariantList*, Xe_Variant& result) {
    switch (m_nSearch) {
    case XE_COMBO_FILTERED:
        return XeComAnswer(result, u"FILTERED");
    case XE_COMBO_NOTFILTERED:
        return XeComAnswer(result, u"NOTFILTERED");
    case XE_COMBO_FILTEREDCASE:
        return XeComAnswer(result, u"FILTEREDCASE");
    case XE_COMBO_NOSEARCH:
        return XeComAnswer(result, u"NOSEARCH");
    default:
        return XeComAnswer(result, u"NONE");
    }
}

LONG Xe_Combo::set_Search(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // Names and numbers are both accepted: "1" and "TRUE" give FILTERED, "3" gives FILTEREDCASE,
    // and anything unknown falls back to NONE.
    int mode = XE_COMBO_NONE;
    if (XeComIs(text, u"TRUE") || XeComIs(text, u"1") || XeComIs(text, u"FILTERED"))
        mode = XE_COMBO_FILTERED;
    else if (XeComIs(text, u"NOTFILTERED") || XeComIs(text, u"2"))
        mode = XE_COMBO_NOTFILTERED;
    else if (XeComIs(text, u"NOSEARCH") || XeComIs(text, u"-1"))
        mode = XE_COMBO_NOSEARCH;
    else if (XeComIs(text, u"FILTEREDCASE") || XeComIs(text, u"3"))
        mode = XE_COMBO_FILTEREDCASE;
    if (mode == m_nSearch) return 0;
    const int old = m_nSearch;
    m_nSearch = mode;
    // A search begun under the old mode is dropped, so it cannot finish by the new rules.
    if (m_pWindow && m_pWindow->m_hWnd) m_pWindow->CancelSearch();
    // Only leaving NOSEARCH needs more work; between the other modes the stored choice stays as it
    // is.
    if (old != XE_COMBO_NOSEARCH || IsDesignTime() || !IsReady()) return 0;
    // The typed text kept under NOSEARCH is looked up again now that it must match.
    if (m_bEditable && m_pWindow && m_pWindow->m_hWnd) m_strText = m_pWindow->GetWindowText();
    if (m_strText.IsEmpty()) return 0;
    // Taken after the typed text was stored, so kept.text is what the user typed and the
    // comparison below shows whether the look-up altered it.
    const Selection kept = Keep();
    const int oldIndex = kept.index;
    const std::weak_ptr<int> alive = m_life;
    const LONG status = SelectText(m_strText, 0, 0);
    if (alive.expired()) return 0;
    if (status < 0)
        Restore(kept);
    else if (xe_strcmp2W(kept.text, m_strText) != 0)
        FireChanged(oldIndex);
    return 0;
}

LONG Xe_Combo::get_ResetIndex(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nResetIndex == 0 ? u"FIRST" : u"NULL");
}

LONG Xe_Combo::set_ResetIndex(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // "FIRST" or a number equal to 0 selects the first item on reset; every other input means no
    // item.
    const bool first = XeComIs(text, u"FIRST") || (text.IsNumber() && text.ToInteger() == 0);
    m_nResetIndex = first ? 0 : -1;
    return 0;
}

LONG Xe_Combo::get_Cursor(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strCursor);
}

LONG Xe_Combo::set_Cursor(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString name = value.ToString();
    if (xe_stricmp2W(name, m_strCursor) == 0) return 0;
    m_strCursor = name;
    // During set-up the name is only stored.
    if (!IsInit() && m_pWindow && m_pWindow->m_hWnd) m_pWindow->SetCursorName(name);
    return 0;
}

LONG Xe_Combo::set_ToolTipText(const Xe_VariantList* args, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // Looks after the edit field's own tip, comparing with m_strToolTip while that still holds the
    // old text. The base call must therefore stay last.
    if (m_bEditable && !IsInit() && m_pContainer && m_pWindow && m_pWindow->EditHwnd() &&
        xe_strcmp2W(text, m_strToolTip) != 0) {
        CWnd* edit = CWnd::FromHandle(m_pWindow->EditHwnd());
        // From empty to a text a tip is added, from one text to another it is updated, and from a
        // text to empty it is deleted.
        if (m_strToolTip.IsEmpty())
            m_pContainer->AddToolTip(edit, text, (UINT)-1);
        else if (!text.IsEmpty())
            m_pContainer->UpdateToolTip(edit, text, (UINT)-1);
        else
            m_pContainer->DeleteToolTip(edit, (UINT)-1);
    }
    return Xe_Component::set_ToolTipText(args, value);
}

LONG Xe_Combo::get_UseIME(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_bUseIme);
}

LONG Xe_Combo::set_UseIME(const Xe_VariantList*, const Xe_Variant& value) {
    const int on = XeComIsTrue(value);
    if (on == m_bUseIme) return 0;
    m_bUseIme = on;
    // During set-up and in design mode the setting is kept without touching the input method.
    if (!IsInit() && !IsDesignTime()) m_ime.SetUseIme(on);
    return 0;
}

LONG Xe_Combo::get_ImeMode(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strImeMode);
}

LONG Xe_Combo::set_ImeMode(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString mode = value.ToString();
    if (xe_stricmp2W(mode, m_strImeMode) == 0) return 0;
    m_strImeMode = mode;
    if (!IsInit() && !IsDesignTime()) m_ime.SetImeMode(mode);
    return 0;
}

LONG Xe_Combo::get_VAlign(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nVAlign == 0 ? u"Top" : m_nVAlign == 2 ? u"Bottom" : u"Middle");
}

LONG Xe_Combo::set_VAlign(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    text.Trim();
    // Only "TOP" and "BOTTOM" are told apart; any other text, the empty one included, means the
    // middle.
    const int align = XeComIs(text, u"TOP") ? 0 : XeComIs(text, u"BOTTOM") ? 2 : 1;
    if (IsInit()) {
        m_nVAlign = align;
        return 0;
    }
    if (align == m_nVAlign) return 0;
    m_nVAlign = align;
    Relayout();
    return 0;
}

// ---- methods

LONG Xe_Combo::method_MoveWindow(const Xe_VariantList* args, Xe_Variant& result) {
    // A move with a height out of range is passed on with a corrected one: (10, 10, 120, 300)
    // becomes (10, 10, 120, 259). With fewer than four arguments the base gets the call unchanged.
    if (args && args->Count() >= 4) {
        int height = (int)args->GetItemNN(3)->ToInteger();
        if (height < kMinHeight || height > kMaxHeight) {
            // Negative heights as well: a combo below 4 pixels cannot be drawn.
            if (height < kMinHeight) {
                height = kMinHeight;
                Warn(u"Combo's height cannot set under 4 px");
            } else {
                height = kMaxHeight;
                Warn(u"Combo's height cannot set over 259 px");
            }
            // The arguments are const, so a new list is built from the first three and the
            // corrected height.
            Xe_VariantList moved;
            for (int i = 0; i < 3; ++i) moved.Add(*args->GetItemNN(i));
            moved.Add(Xe_Variant((LONG)height));
            return Xe_Component::method_MoveWindow(&moved, result);
        }
    }
    return Xe_Component::method_MoveWindow(args, result);
}

LONG Xe_Combo::method_ActionDownList(const Xe_VariantList* args, Xe_Variant&) {
    if (const LONG bad = CheckArguments(args, 0, u"ActionDownList")) return bad;
    // Reports -1 during set-up; otherwise 0, even when there was no window to open a list in.
    return DropDownList() == -1 ? -1 : 0;
}

LONG Xe_Combo::method_IsAboveSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (const LONG bad = CheckArguments(args, 0, u"IsAboveSel")) return bad;
    // Without a live window the result is left as the caller passed it in, and the call still
    // succeeds. GetSelText and GetSel do the same.
    if (Live()) result = Xe_Variant((LONG)m_pWindow->IsAboveSel());
    return 0;
}

LONG Xe_Combo::method_GetSelText(const Xe_VariantList* args, Xe_Variant& result) {
    if (const LONG bad = CheckArguments(args, 0, u"GetSelText")) return bad;
    if (Live()) result = Xe_Variant(m_pWindow->GetSelText());
    return 0;
}

LONG Xe_Combo::method_GetCaretPos(const Xe_VariantList* args, Xe_Variant& result) {
    if (const LONG bad = CheckArguments(args, 0, u"GetCaretPos")) return bad;
    if (!m_bEditable) result = Xe_Variant((LONG)-1);
    if (Live()) result = Xe_Variant((LONG)m_pWindow->GetCaretPos());
    return 0;
}

LONG Xe_Combo::method_GetSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (const LONG bad = CheckArguments(args, 0, u"GetSel")) return bad;
    if (!Live()) return 0;
    if (m_bEditable) {
        result = Xe_Variant(m_pWindow->GetSel());
    } else {
        // Without an edit field the whole text counts as selected: "Oslo" gives the pair 0 and 4.
        Xe_VariantList pair;
        pair.Add(Xe_Variant((LONG)0));
        pair.Add(Xe_Variant((LONG)m_pWindow->GetWindowText().GetLength()));
        result = Xe_Variant(pair);
    }
    return 0;
}

LONG Xe_Combo::method_SetSel(const Xe_VariantList* args, Xe_Variant&) {
    if (const LONG bad = CheckArguments(args, 2, u"SetSel")) return bad;
    const int count = args ? args->Count() : 0;
    const int start = count > 0 ? (int)args->GetItemNN(0)->ToInteger() : 0;
    // A missing start becomes 0 and a missing end -1, so SetSel(3) passes 3 and -1 to the window.
    const int end = count > 1 ? (int)args->GetItemNN(1)->ToInteger() : -1;
    // A combo without an edit field ignores the call and still answers 0.
    if (m_bEditable && Live()) m_pWindow->SetSel(start, end);
    return 0;
}
