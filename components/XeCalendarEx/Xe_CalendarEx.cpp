// The calendar component: defaults, the value path with its events and write-back,
// the window and its re-creation, fonts, the properties and methods, and the
// attributes it saves.
#include "components/XeCalendarEx/Xe_CalendarEx.h"

#include <xeport/user.h>

#include "components/XeCalendarEx/Xe_CalendarCellContext.h"
#include "components/XeCalendarEx/Xe_CalendarExWindows.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_StyleInfo.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr LONG kBusy = XE_MSG_VALUE_NOT_SET;
constexpr LONG kNoColumn = XE_MSG_NO_COLUMN;
constexpr const char* kSource = "Xe_CalendarEx";

// Eight digits give the full date, as 20240315; any other count gives year and month, as 202403.
Xe_WString DateDigits(const Xe_DateTime& d, int digits) {
    Xe_WString text;
    if (digits == 8)
        text.Format(u"%04d%02d%02d", d.GetYear(), d.GetMonth(), d.GetDay());
    else
        text.Format(u"%04d%02d", d.GetYear(), d.GetMonth());
    return text;
}

// Today's local date as "yyyyMMdd" (the layer's clock).
Xe_WString Today() {
    return DateDigits(Xe_DateTime::GetTickCount(), 8);
}

// The words of HeaderBorder and MonthPopupBorder.
const struct {
    const WCHAR* word;
    int number;
} kBorderWords[] = {{u"NONE", 0},    {u"FLAT", 1},       {u"RAISED", 2},    {u"SUNKEN", 3},
                    {u"DEFAULT", 4}, {u"SUNKENEDGE", 5}, {u"RAISEDEDGE", 6}};

// An unknown word becomes 4 (DEFAULT), which is also the value OnDefaultProperty sets and
// OnReqCache leaves out.
int BorderNumber(const Xe_WString& text) {
    for (const auto& w : kBorderWords)
        if (XeComIs(text, w.word)) return w.number;
    return 4;
}

// The reverse of BorderNumber over the same table, so a word that is saved reads back as the same
// number.
const WCHAR* BorderWord(int number) {
    for (const auto& w : kBorderWords)
        if (w.number == number) return w.word;
    return u"DEFAULT";
}

// The pixels a border takes from each side pair of the month calendar.
int Thickness(int border) {
    return border == 0 ? 0 : border == 1 ? 2 : 4;
}

// The face of the locale's code page in the machine's code-page database, else
// Tahoma; nine points, no style.
struct DefaultFace : Xe_StyleInfo {
    static Xe_FontInfo Font() {
        DefaultFace style;
        return style.GetDefaultFont();
    }
};

// The font comes by value, so the caller's description is unchanged. With points 0 its size stays.
Xe_FontInfo Bold(Xe_FontInfo font, int points = 0) {
    font.m_bBold = 1;
    if (points) font.m_nSize = points;
    return font;
}

// A font of a style template, or the unset description.
Xe_FontInfo TemplateFont(const Xe_StyleTemplate* style, Xe_StyleFontKind kind) {
    // A missing template and a template without this font give the same result, which RebuildFonts
    // recognises with IsDefault.
    const Xe_FontInfo* font = style ? style->GetFont(kind) : nullptr;
    return font ? *font : Xe_FontInfo();
}

} // namespace

// The locale is the system's until OnCreateComponent takes the container's. The colours start
// unset; OnDefaultProperty gives three of them a value.
Xe_CalendarEx::Xe_CalendarEx() : m_nLcid(XeGetLCID()) {
    for (DWORD& c : m_colors) c = (DWORD)-1;
}

Xe_CalendarEx::~Xe_CalendarEx() {
    *m_life = 0;
    ReleaseWindow();
    // The fonts are released through the container, which may have gone first, so its pointer is
    // checked before use.
    if (m_pContainer && Xe_Object::IsValid(m_pContainer)) ReleaseFonts();
}

// The window object to call, or null. A window that has been destroyed took its object with it, so
// both pointers are dropped here, without deleting anything, before a caller can use them. Fetch
// it again after any call that can run outside code instead of keeping an older pointer.
Xe_CalendarExInterface* Xe_CalendarEx::LiveWindow() {
    // An object whose window is not made yet has a null handle and passes through unchanged.
    if (m_pWindow && m_hWindow && !::IsWindow(m_hWindow)) {
        m_pWindow = nullptr;
        m_hWindow = nullptr;
        m_windowRef.Detach();
    }
    return m_pWindow;
}

// Ends the window in whichever state it is. LiveWindow runs before made is read, because it clears
// the handle of a window that is already gone. Calling this twice does no harm.
void Xe_CalendarEx::ReleaseWindow() {
    m_windowRef.Detach();
    Xe_CalendarExInterface* window = LiveWindow();
    const bool made = m_hWindow != nullptr;
    // Cleared before the destruction, so code that runs while the window goes down finds no window
    // through LiveWindow.
    m_pWindow = nullptr;
    m_hWindow = nullptr;
    if (!window) return;
    // A window that was made deletes its object on its final message; an object that
    // never got one is the component's to delete.
    if (made)
        window->DestroyWindow();
    else
        delete window;
}

// ---- the base's operations

const WCHAR* Xe_CalendarEx::GetDefaultProp() const {
    return u"Value";
}

LONG Xe_CalendarEx::OnAmbientPropertyChange(const Xe_WString& name, int flag,
                                            const Xe_VariantList* args, const Xe_Variant& value) {
    // The base takes the change first; RebuildFonts then completes unset fonts from the
    // component's own font.
    const LONG result = Xe_Component::OnAmbientPropertyChange(name, flag, args, value);
    if (XeComIs(name, u"Font") || XeComIs(name, u"FixedFont") || XeComIs(name, u"Style"))
        RebuildFonts();
    return result;
}

// The starting values of the properties. OnReqCache leaves out an attribute that equals its
// default, so a value changed here must be changed there too, or a saved form reads back
// differently.
LONG Xe_CalendarEx::OnDefaultProperty() {
    m_strNullValue.Empty();
    m_nSpinStyle = m_nMonthOnly = m_nAutoIncrement = m_bToday = 0;
    m_nAlign = m_nEditAlign = 0;
    m_margins = RECT{0, 0, 0, 0};
    m_nEditVAlign = 1;
    m_strDateFormat = u"SHORTDATE";
    for (DWORD& c : m_colors) c = (DWORD)-1;
    m_colors[XE_CAL_TODAY] = 0x000080;
    m_colors[XE_CAL_SATURDAY] = 0xFF0000;
    m_colors[XE_CAL_SUNDAY] = 0x0000FF;
    m_nEditColor = GetRealEditColor();
    // Days and weeks share the plain face, the selected day is bold, and the header is bold at ten
    // points. OnReqCache builds the same four to compare with.
    const Xe_FontInfo face = DefaultFace::Font();
    m_weeksFont = m_dayFont = face;
    m_selectedDayFont = Bold(face);
    m_headerFont = Bold(face, 10);
    // MakeFont makes no handle while there is no container; RebuildFonts makes up for it when the
    // window is created.
    for (int i = 0; i < kFontCount; ++i) MakeFont(i, Font(i));
    m_strDaySelect = u"Normal";
    m_strEditCursor.Empty();
    for (Xe_WString& style : m_styles) style.Empty();
    m_chDisplayMask = u'_';
    m_strMonthPickerFormat = u"MMMM yyyy";
    m_nUseTrailingDay = m_nDrawWeekSeparator = m_nInputPanel = 1;
    m_nDaySpacingWidth = m_nDaySpacingHeight = 4;
    m_nHeaderBorder = m_nMonthPopupBorder = 4;
    m_strDisplayDate = u"TODAY";
    return 0;
}

// Makes the window for the current MonthOnly setting, then applies bindings, domain, day colours,
// fonts and tool tips to it. Returns the wrapper of the window, or null when there is no window at
// the end. set_MonthOnly also calls this to change the kind of window.
CWnd* Xe_CalendarEx::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*,
                                       int controlId) {
    // Settles the shown date from the value before there is a window.
    FollowValue();
    SetUseDefaultBind(1);
    if (m_pContainer) m_nLcid = m_pContainer->GetCurrentLcid();
    // A window of an earlier creation goes first, or the object that never got one.
    ReleaseWindow();
    const Xe_CalendarWindowMakers makers = XeCalendarGetWindowMakers();
    // Remembers the kind of the window that exists. set_MonthOnly changes m_nMonthOnly while the
    // old window is still there, so code that deals with the window must ask m_bMonthWindow.
    m_bMonthWindow = m_nMonthOnly;
    m_pWindow = m_nMonthOnly ? makers.monthCalendar(this) : makers.datePicker(this);
    // Kept so that set_MonthOnly can create the other window under the same identifier.
    m_nCreateParam = controlId;
    if (!m_pWindow) return nullptr;
    const RECT rect = GetRect();
    HWND hwnd = m_pWindow->Create(&rect, GetParentWnd(), (UINT)controlId);
    m_pWindow->SetEditVAlign(m_nEditVAlign);
    // The object without a window stays in m_pWindow with a null handle; the next ReleaseWindow
    // deletes it.
    if (!hwnd) return nullptr;
    m_hWindow = hwnd;
    m_windowRef.Attach(hwnd);
    // The calls below can run code that deletes the component. The weak pointer is a local and can
    // still be asked afterwards, when the members cannot.
    const std::weak_ptr<int> alive = m_life;
    CreateComponent(&m_windowRef);
    ApplyDomain();
    // Bound to the dataset as a whole, without a column, and just when a colour column is named.
    // OnDestroyComponent takes the binding off again.
    if (!IsDesignTime() && !m_strInnerDataset.IsEmpty() && NamesColorColumn())
        AddBind(m_strInnerDataset, Xe_WString(), Xe_WString());
    // Has to come before the next use of a member.
    if (alive.expired()) return nullptr;
    Xe_DatasetComp* inner = m_pContainer && !m_strInnerDataset.IsEmpty()
                                ? m_pContainer->GetDatasetComp(m_strInnerDataset)
                                : nullptr;
    const Xe_Container* owner =
        inner ? dynamic_cast<const Xe_Container*>(inner->GetContainer()) : nullptr;
    // At run time the colours are read here just when the container that owns the dataset has
    // started. In design time they are read in any case.
    if (IsDesignTime() || (owner && owner->GetLoadState() == XE_CONTAINER_STARTED)) LoadDayColors();
    RebuildFonts();
    // The steps since the creation may have closed the window, and the size below is taken from
    // it.
    if (!LiveWindow()) return nullptr;
    // The month calendar may end up with another size than it was given, so the component takes
    // over the size of the window and keeps its own position.
    if (m_bMonthWindow) {
        RECT outer{};
        ::GetWindowRect(hwnd, &outer);
        const RECT r = GetRect();
        SetLeft(r.left);
        SetTop(r.top);
        // GetWindowRect answers in screen coordinates, so its differences are used and not its
        // left and top.
        SetWidth(outer.right - outer.left);
        SetHeight(outer.bottom - outer.top);
    } else if (!m_strToolTip.IsEmpty()) {
        AddPartToolTips(m_strToolTip);
    }
    return &m_windowRef;
}

// Undoes OnCreateComponent in an order that matters: the tool tips go first, because the picker's
// parts are found through its window, and the fonts go after the window that may be drawing with
// them.
LONG Xe_CalendarEx::OnDestroyComponent() {
    if (LiveWindow() && !m_bMonthWindow && !m_strToolTip.IsEmpty()) DeletePartToolTips();
    ReleaseWindow();
    ReleaseFonts();
    // Removed whenever a dataset is named, even if no colour column caused a binding.
    if (!m_strInnerDataset.IsEmpty()) DeleteBind(m_strInnerDataset, Xe_WString(), Xe_WString());
    return 0;
}

// While redraw is off the window is not moved.
LONG Xe_CalendarEx::OnMoveWindow(const RECT& newRect, const RECT&) {
    if (Xe_CalendarExInterface* window = LiveWindow())
        if (GetRedraw()) window->SetRect(&newRect, 1);
    return 0;
}

LONG Xe_CalendarEx::ChangeFont() {
    const LONG result = Xe_Component::ChangeFont();
    RebuildFonts();
    return result;
}

LONG Xe_CalendarEx::ChangeFixedFont() {
    return ChangeFont();
}

DWORD Xe_CalendarEx::GetDesignBkColor() {
    return GetRealEditColor();
}

// Takes what the window holds through the whole value path, so an edit that is applied raises the
// same events and write-back as a value set by a script. Without a window there is nothing to
// apply.
LONG Xe_CalendarEx::OnApplyData(const Xe_VariantList*, Xe_Variant&) {
    Xe_CalendarExInterface* window = LiveWindow();
    if (!window) return 0;
    return AssignValue(window->GetValue());
}

// ---- events and the value path

LONG Xe_CalendarEx::FireCalendarEvent(int eventId, const Xe_VariantList* args, Xe_Variant* result) {
    // The handler may delete the component, so the counter is touched afterwards just when it
    // still exists. While the counter is above 0, set_MonthOnly refuses to replace the window,
    // whose own code may be waiting for this event to return.
    const std::weak_ptr<int> alive = m_life;
    ++m_nEventNesting;
    const LONG status = FireEvent(eventId, args, result);
    if (!alive.expired()) --m_nEventNesting;
    return status;
}

LONG Xe_CalendarEx::ApplyValue(const Xe_Variant& value) {
    return set_Value(nullptr, value);
}

// The date to show follows the value when that is TODAY or a number of at least six digits:
// "20240315" is kept, while an empty value, "2024" or other text shows today.
void Xe_CalendarEx::FollowValue() {
    Xe_WString shown(m_strValue);
    shown.Trim();
    if (m_strValue.IsEmpty() ||
        (!XeComIs(shown, u"TODAY") && !(shown.IsNumber() && shown.GetLength() >= 6)))
        m_strDisplayDate = u"TODAY";
    else
        m_strDisplayDate = shown;
}

// The one path by which a value enters, from a script, the window or the dataset. It settles
// TODAY, compares with the bound cell, asks CANCHANGE, stores and writes back, updates the window
// and raises ONCHANGED. Handlers may delete the component or its window at several points, so
// alive is tested and the window fetched anew after them. A refused change returns 0 like an
// accepted one.
LONG Xe_CalendarEx::AssignValue(const Xe_WString& text) {
    Xe_WString n(text);
    // A text that is the component's own ID is ignored.
    if (XeComSame(n, m_strID)) return 0;
    const std::weak_ptr<int> alive = m_life;
    // Needed to put the flag back when CANCHANGE refuses the new value.
    const int wasToday = m_bToday;
    m_bToday = XeComIs(n, u"TODAY") ? 1 : 0;
    // From here on the value is a real date; m_bToday alone remembers that it was given as the
    // word.
    if (m_bToday) n = Today();

    if (LiveWindow()) {
        // May run outside code, which is why the window is fetched again for the next step.
        FireOnRequestEdit(Xe_WString(u"Value"));
        if (Xe_CalendarExInterface* window = LiveWindow())
            window->EnableWindow(GetNotRequestEdit() ? 0 : m_bEnable);
    }

    // A dataset without a column, or the reverse, counts as not bound.
    const bool bound = !m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty();
    int notify = 1, differs = 0;
    if (bound && !IsDesignTime()) {
        Xe_DatasetComp* dataset =
            m_pContainer ? m_pContainer->GetDatasetComp(m_strDatasetID) : nullptr;
        if (dataset) {
            if (!dataset->IsColumn(m_strColumn)) {
                // A dataset without rows or columns, such as one not filled yet, has no cell to
                // hold the value, so this ends quietly. In a filled dataset the missing column is
                // reported.
                if (dataset->RowCount() < 1 || dataset->ColCount() < 1) return 0;
                Report(kNoColumn, m_strDatasetID, m_strColumn);
                return -1;
            }
            Xe_Variant cell;
            dataset->GetColumn(m_strColumn, cell, -1);
            // A null cell counts as empty text, so an empty value over a null cell is no
            // difference.
            const Xe_WString held = cell.vt == XE_VAR_NULL ? Xe_WString() : cell.ToString();
            // A bound value is compared with the cell and not with the old value. When the dataset
            // already holds "20240315" and hands it over, both flags become 0: the component and
            // its window take the value, but nothing is asked, written back or announced.
            notify = differs = xe_strcmpW(n, held) != 0 ? 1 : 0;
        }
    } else {
        differs = XeComSame(n, m_strValue) ? 0 : 1;
    }

    const Xe_WString oldText = m_strValue;
    const Xe_WString newText = n;
    // For a bound component today's date goes through even when the value already equals it, so it
    // can still reach a cell that holds something else.
    const bool changes = !XeComSame(n, m_strValue) || (bound && XeComSame(n, Today()));
    if (changes) {
        if (differs && !IsDesignTime() && LiveWindow()) {
            Xe_VariantList args;
            args.Add(Xe_Variant(oldText));
            args.Add(Xe_Variant(newText));
            Xe_Variant answer;
            const LONG fired = FireCalendarEvent(XE_EVENT_CANCHANGE, &args, &answer);
            // A deleted component must not be touched, not even to clean up.
            if (alive.expired()) return 0;
            // Only the number 0 refuses: no answer, or a text, lets the change through.
            if (fired >= 0 && answer.vt == XE_VAR_INTEGER && answer.ToInteger() == 0) {
                // A refusal puts the old text back into n. The steps below then store it and send
                // it to the window, which drops what the user typed, and with notify at 0 there is
                // no write-back and no ONCHANGED.
                m_bToday = wasToday;
                n = oldText;
                notify = differs = 0;
            }
        }
        // Stored before the write-back, so code called by it already reads the new value.
        m_strValue = n;
        if (!IsDesignTime() && LiveWindow() && notify) {
            // Counted like an event, so code run by the write-back cannot switch MonthOnly either.
            ++m_nEventNesting;
            const LONG wrote = FireOnChanged(Xe_WString(u"Value"), Xe_Variant(m_strValue));
            if (alive.expired()) return 0;
            --m_nEventNesting;
            if (wrote < 0) {
                // A write that fails restores the old value, which the window then shows again.
                m_strValue = oldText;
                notify = differs = 0;
            } else {
                // Sets differs also for a bound component whose dataset was not found: the
                // comparison was skipped there, yet the change was made and ONCHANGED is due.
                notify = differs = 1;
            }
        }
        if (Xe_CalendarExInterface* window = LiveWindow()) {
            // The window gets whatever value came out: the new one, or the old one after a refusal
            // or a failed write.
            window->SetValue(m_strValue, 0);
            if (alive.expired()) return 0;
        }
        FollowValue();
    }
    // Nothing was handed on, so neither ONCHANGED nor the new question about editing below is
    // needed.
    if (!notify) return 0;
    // The handler gets the old text first and then the new one, with TODAY already turned into its
    // date.
    if (differs) {
        Xe_VariantList args;
        args.Add(Xe_Variant(oldText));
        args.Add(Xe_Variant(newText));
        FireCalendarEvent(XE_EVENT_ONCHANGED, &args, nullptr);
        if (alive.expired()) return 0;
    }
    // Asked a second time because the write and the handlers may have changed whether the value
    // can be edited.
    const LONG editable = FireOnRequestEdit(Xe_WString(u"Value"));
    Xe_CalendarExInterface* window = LiveWindow();
    if (editable >= 0) {
        if (window) window->EnableWindow(m_bEnable);
        return editable;
    }
    // A negative answer disables the window but is not passed on as a failure of the assignment,
    // which has been done.
    if (window) window->EnableWindow(0);
    return 0;
}

// ---- the domain and tool tips

void Xe_CalendarEx::ApplyDomain() {
    // Settings of a domain apply at run time, to a component that names one its container knows.
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    // Copied first: a setter may reach the form again.
    const int visible = domain->GetVisible(), enable = domain->GetEnable();
    // -1 means that the domain leaves the setting open. Enable goes through this class's own
    // setter, which also updates the window.
    if (visible != -1) Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)visible));
    if (enable != -1) set_Enable(nullptr, Xe_Variant((LONG)enable));
}

// The picker's parts (its edit, drop button and spin) are the children of its window.
#define XE_CALENDAR_FOR_PARTS(part)                                                                \
    for (HWND part = m_hWindow && ::IsWindow(m_hWindow) ? ::GetWindow(m_hWindow, GW_CHILD)         \
                                                        : nullptr;                                 \
         part; part = ::GetWindow(part, GW_HWNDNEXT))

// Without a window the loop has no parts to visit, so this and the two methods below do nothing
// then.
void Xe_CalendarEx::AddPartToolTips(const Xe_WString& text) {
    if (!m_pContainer) return;
    XE_CALENDAR_FOR_PARTS(part) m_pContainer->AddToolTip(CWnd::FromHandle(part), text, 0);
}

void Xe_CalendarEx::DeletePartToolTips() {
    if (!m_pContainer) return;
    XE_CALENDAR_FOR_PARTS(part) m_pContainer->DeleteToolTip(CWnd::FromHandle(part), 0);
}

void Xe_CalendarEx::UpdatePartToolTips(const Xe_WString& text) {
    if (!m_pContainer) return;
    XE_CALENDAR_FOR_PARTS(part) m_pContainer->UpdateToolTip(CWnd::FromHandle(part), text, 0);
}

#undef XE_CALENDAR_FOR_PARTS

// Compares the new text with the stored one to choose between adding, removing and updating the
// tips of the parts. The base stores the text, so it is called last; before that, m_strToolTip
// must still be the old one.
LONG Xe_CalendarEx::set_ToolTipText(const Xe_VariantList* args, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // The month calendar has no parts to serve here.
    if (LiveWindow() && !m_bMonthWindow && !XeComSame(text, m_strToolTip)) {
        if (m_strToolTip.IsEmpty())
            AddPartToolTips(text);
        else if (text.IsEmpty()) {
            DeletePartToolTips();
        } else {
            UpdatePartToolTips(text);
        }
    }
    return Xe_Component::set_ToolTipText(args, value);
}

XE_COM_DOMAIN_SETTER(Xe_CalendarEx)

LONG Xe_CalendarEx::set_Enable(const Xe_VariantList* args, const Xe_Variant& value) {
    // The base goes first so that m_bEnable is the new setting below.
    const LONG result = Xe_Component::set_Enable(args, value);
    // The window is enabled when the component is enabled and editing has not been refused, so
    // Enable alone does not open a value that may not be edited.
    if (Xe_CalendarExInterface* window = LiveWindow())
        if (GetRedraw()) window->EnableWindow(m_bEnable && !GetNotRequestEdit() ? 1 : 0);
    return result;
}

LONG Xe_CalendarEx::set_Border(const Xe_VariantList*, const Xe_Variant& value) {
    // Read before SetBorderInfo replaces it; the growth of the month calendar is the difference
    // between the two.
    const int old = GetBorder();
    SetBorderInfo(value.ToString());
    Xe_CalendarExInterface* window = LiveWindow();
    if (!window) return 0;
    if (!m_bMonthWindow) return SetBorder(GetBorder());
    // The month calendar keeps its inner size: the frame grows or shrinks around it.
    RECT r = GetRect();
    // From FLAT (2) to SUNKEN (4) the rectangle grows by 2 each way; from SUNKEN to NONE it
    // shrinks by 4.
    const int grow = Thickness(GetBorder()) - Thickness(old);
    r.right += grow;
    r.bottom += grow;
    SetRect(r);
    window->SetRect(&r, GetRedraw());
    window->Refresh(GetRedraw());
    return 0;
}

// ---- fonts

Xe_FontInfo& Xe_CalendarEx::Font(int index) {
    // An index other than the first three gives the selected day's font, so callers must pass one
    // of the four.
    switch (index) {
    case kHeader:
        return m_headerFont;
    case kWeeks:
        return m_weeksFont;
    case kDay:
        return m_dayFont;
    default:
        return m_selectedDayFont;
    }
}

void Xe_CalendarEx::ReleaseFont(int index) {
    // The container made the handle and has to destroy it. The slot is cleared, so releasing it
    // again does nothing.
    if (m_fontHandles[index] && m_pContainer) m_pContainer->DestroyFont(m_fontHandles[index]);
    m_fontHandles[index] = nullptr;
}

void Xe_CalendarEx::ReleaseFonts() {
    for (int i = 0; i < kFontCount; ++i) ReleaseFont(i);
}

// The old handle goes first, so a slot holds one font at a time. Without a container the slot
// stays empty.
void Xe_CalendarEx::MakeFont(int index, const Xe_FontInfo& font) {
    ReleaseFont(index);
    if (m_pContainer) m_fontHandles[index] = m_pContainer->CreateFontW(font);
}

// Makes new handles for the fonts whose description is unset, from their style template and then
// the component's own font. A font with a description of its own is left alone unless its handle
// is missing. Runs after creation and after each change of font or style.
void Xe_CalendarEx::RebuildFonts() {
    // The component's own font completes what a template leaves unset.
    auto effective = [this](Xe_FontInfo font, int kind) {
        if (font.IsDefault()) GetFont(font, kind);
        return font;
    };
    if (m_dayFont.IsDefault())
        MakeFont(kDay, effective(TemplateFont(m_templates[kDay], XE_STYLEFONT_FONT), 1));
    if (m_headerFont.IsDefault()) {
        Xe_FontInfo font = TemplateFont(m_templates[kHeader], XE_STYLEFONT_FIXED);
        // Bold is added when the header falls back to the component's font; a font from the
        // template is used as it is.
        if (font.IsDefault()) font = Bold(effective(font, 0));
        MakeFont(kHeader, font);
    }
    if (m_selectedDayFont.IsDefault())
        MakeFont(kSelectedDay, effective(TemplateFont(m_templates[kDay], XE_STYLEFONT_FONT), 1));
    if (m_weeksFont.IsDefault()) {
        Xe_FontInfo font = TemplateFont(m_templates[kWeeks], XE_STYLEFONT_FONT);
        if (m_templates[kDay]) font = TemplateFont(m_templates[kDay], XE_STYLEFONT_FONT);
        MakeFont(kWeeks, effective(font, 1));
    }
    // A font of its own whose handle went with the window (a MonthOnly switch)
    // gets one again, as its setter made it.
    for (int i = 0; i < kFontCount; ++i) {
        if (m_fontHandles[i] || Font(i).IsDefault()) continue;
        // GetFont fills in a copy. The stored description stays as it was set, because the getter
        // and OnReqCache give it out.
        Xe_FontInfo font(Font(i));
        GetFont(font, 1);
        MakeFont(i, font);
    }
    // The layout has to be worked out again, as the size of the text may have changed.
    RefreshWindow(1);
}

// Sets one of the four fonts from its text. An empty text is ignored, and a text that cannot be
// read gives -1 with the old font in place.
LONG Xe_CalendarEx::SetFontRow(int index, const Xe_Variant& value, int refuseSame) {
    const Xe_WString text = value.ToString();
    if (text.IsEmpty()) return 0;
    Xe_FontInfo parsed;
    int changed = 0;
    if (!parsed.SetStr(text, changed)) return -1;
    // Tested before anything is stored. refuseSame is set for one row of the table below.
    if (refuseSame && parsed.Compare(Font(index)) == 0) return -1;
    Font(index) = parsed;
    // A description that sets nothing hands the font back to the template and the component's
    // font.
    if (parsed.IsDefault()) {
        RebuildFonts();
        return 0;
    }
    // The handle is made from a completed copy, while the description just stored keeps what the
    // text said.
    Xe_FontInfo font(parsed);
    GetFont(font, 1);
    MakeFont(index, font);
    RefreshWindow(1);
    return 0;
}

#define XE_CALENDAR_FONT_ROW(name, index, refuseSame)                                              \
    LONG Xe_CalendarEx::get_##name(const Xe_VariantList*, Xe_Variant& result) {                    \
        return XeComAnswer(result, Font(index).GetStr());                                          \
    }                                                                                              \
    LONG Xe_CalendarEx::set_##name(const Xe_VariantList*, const Xe_Variant& value) {               \
        return SetFontRow(index, value, refuseSame);                                               \
    }
// The last argument makes DayFont answer -1 when it is given the font it already has. The other
// three accept it and make the handle again.
XE_CALENDAR_FONT_ROW(HeaderFont, kHeader, 0)
XE_CALENDAR_FONT_ROW(WeeksFont, kWeeks, 0)
XE_CALENDAR_FONT_ROW(DayFont, kDay, 1)
XE_CALENDAR_FONT_ROW(SelectedDayFont, kSelectedDay, 0)
#undef XE_CALENDAR_FONT_ROW

LONG Xe_CalendarEx::SetStyleRow(int index, const Xe_Variant& value) {
    // The style's name is stored first and kept even when there is no container to look the
    // template up in, so it can still be read and saved.
    const Xe_WString text = value.ToString();
    if (XeComSame(text, m_styles[index])) return 0;
    m_styles[index] = text;
    Xe_PlatformGlobal* global = m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr;
    if (!global) return 0;
    // The template found replaces the former one in this slot, and RebuildFonts must follow, as
    // the handles still come from the old template.
    m_templates[index] = global->m_styleTemplates.Find(text);
    RebuildFonts();
    OnRedraw(1);
    return 0;
}

#define XE_CALENDAR_STYLE_ROW(name, index)                                                         \
    LONG Xe_CalendarEx::get_##name(const Xe_VariantList*, Xe_Variant& result) {                    \
        return XeComAnswer(result, m_styles[index]);                                               \
    }                                                                                              \
    LONG Xe_CalendarEx::set_##name(const Xe_VariantList*, const Xe_Variant& value) {               \
        return SetStyleRow(index, value);                                                          \
    }
XE_CALENDAR_STYLE_ROW(DayStyle, kDay)
XE_CALENDAR_STYLE_ROW(HeadStyle, kHeader)
XE_CALENDAR_STYLE_ROW(SelDayStyle, kSelectedDay)
XE_CALENDAR_STYLE_ROW(WeekStyle, kWeeks)
#undef XE_CALENDAR_STYLE_ROW

// ---- colours

void Xe_CalendarEx::RefreshWindow(int recalculate, bool monthOnly) {
    // Settings that concern the month calendar's look pass monthOnly, so a picker is not redrawn
    // for them.
    if (monthOnly && !m_bMonthWindow) return;
    if (Xe_CalendarExInterface* window = LiveWindow()) window->Refresh(recalculate);
}

LONG Xe_CalendarEx::SetColorRow(int index, const Xe_Variant& value) {
    // A colour that is already set ends here without a redraw. -1 stands for unset, as in the
    // constructor.
    const DWORD color = (DWORD)XeComParseColour(value.ToString());
    if (color == m_colors[index]) return 0;
    m_colors[index] = color;
    RefreshWindow(0);
    return 0;
}

LONG Xe_CalendarEx::GetColorRow(int index, Xe_Variant& result) const {
    // The colour is returned as a number, so an unset one reads as -1.
    result = Xe_Variant((LONG)m_colors[index]);
    return 0;
}

#define XE_CALENDAR_COLOR_ROW(name, index)                                                         \
    LONG Xe_CalendarEx::get_##name(const Xe_VariantList*, Xe_Variant& result) {                    \
        return GetColorRow(index, result);                                                         \
    }                                                                                              \
    LONG Xe_CalendarEx::set_##name(const Xe_VariantList*, const Xe_Variant& value) {               \
        return SetColorRow(index, value);                                                          \
    }
// Each row ties a property to one slot of m_colors. OnReqCache has its own table over the same
// slots, so a new colour needs a row in both.
XE_CALENDAR_COLOR_ROW(TextColor, XE_CAL_TEXT)
XE_CALENDAR_COLOR_ROW(MonthBkColor, XE_CAL_MONTHBK)
XE_CALENDAR_COLOR_ROW(TitleTextColor, XE_CAL_TITLETEXT)
XE_CALENDAR_COLOR_ROW(TitleBkColor, XE_CAL_TITLEBK)
XE_CALENDAR_COLOR_ROW(TrailingTextColor, XE_CAL_TRAILINGTEXT)
XE_CALENDAR_COLOR_ROW(DayBKColor, XE_CAL_DAYBK)
XE_CALENDAR_COLOR_ROW(WeekBKColor, XE_CAL_WEEKBK)
XE_CALENDAR_COLOR_ROW(ClickedTextColor, XE_CAL_CLICKEDTEXT)
XE_CALENDAR_COLOR_ROW(ClickedBkColor, XE_CAL_CLICKEDBK)
XE_CALENDAR_COLOR_ROW(TodayColor, XE_CAL_TODAY)
XE_CALENDAR_COLOR_ROW(WeekColor, XE_CAL_WEEK)
XE_CALENDAR_COLOR_ROW(SaturdayTextColor, XE_CAL_SATURDAY)
XE_CALENDAR_COLOR_ROW(SundayTextColor, XE_CAL_SUNDAY)
#undef XE_CALENDAR_COLOR_ROW

// ---- the value and its neighbours

LONG Xe_CalendarEx::get_Value(const Xe_VariantList*, Xe_Variant& result) {
    // The designer sees the word TODAY, which is also what is saved. At run time the answer is the
    // date it stood for when the value was set.
    return XeComAnswer(result, m_bToday && IsDesignTime() ? Xe_WString(u"TODAY") : m_strValue);
}

LONG Xe_CalendarEx::set_Value(const Xe_VariantList*, const Xe_Variant& value) {
    return AssignValue(value.ToString());
}

LONG Xe_CalendarEx::get_Text(const Xe_VariantList* args, Xe_Variant& result) {
    // Without a window the result is left as the caller passed it. The month calendar answers with
    // its value, the picker with the text its window shows.
    Xe_CalendarExInterface* window = LiveWindow();
    if (!window) return 0;
    if (m_bMonthWindow) return get_Value(args, result);
    return XeComAnswer(result, window->GetText());
}

LONG Xe_CalendarEx::set_Text(const Xe_VariantList*, const Xe_Variant& value) {
    return AssignValue(value.ToString());
}

LONG Xe_CalendarEx::get_NullValue(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strNullValue);
}

LONG Xe_CalendarEx::set_NullValue(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    // "(null)" is another way to write an empty null text.
    if (XeComSame(text, Xe_WString(u"(null)"))) text.Empty();
    if (XeComSame(text, m_strNullValue)) return 0;
    m_strNullValue = text;
    // The value itself is unchanged; it is sent again so that the window shows it with the new
    // null text.
    if (Xe_CalendarExInterface* window = LiveWindow()) window->SetValue(m_strValue, 0);
    return 0;
}

LONG Xe_CalendarEx::get_DisplayDate(const Xe_VariantList*, Xe_Variant& result) {
    // Six digits, year and month. TODAY is worked out at each call, so the answer moves on with
    // the calendar.
    const Xe_WString shown = XeComIs(m_strDisplayDate, u"TODAY")
                                 ? DateDigits(Xe_DateTime::GetTickCount(), 6)
                                 : m_strDisplayDate.Left(6);
    return XeComAnswer(result, shown);
}

LONG Xe_CalendarEx::set_DisplayDate(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    text.Trim();
    // An empty, short or non-numeric text is no error and means today.
    if (text.IsEmpty() || text.GetLength() < 6 || !text.IsNumber()) {
        m_strDisplayDate = u"TODAY";
    } else {
        Xe_DateTime probe;
        // The probe uses day 15, which every month has, so the year and the month alone decide.
        // The text may hold a day as well, but it is not looked at.
        probe.SetDate(text.Left(4).ToInteger(), text.Mid(4, 2).ToInteger(), 15);
        const double days = probe.ToDouble();
        // The same upper limit as for the day rules, the end of year 9999; the negated form also
        // refuses a result that is not a number.
        if (!(days > 0 && days < 3652425)) {
            // Reported in design time as well, where the designer sets it.
            if (m_pContainer && (IsDesignTime() || m_pContainer->IsSystemLogMode())) {
                Xe_Result result;
                result.AddMsg(kBadArgument, kSource, __LINE__, (const WCHAR*)m_strID, u"DiplayDate",
                              nullptr);
                m_pContainer->OnSystemError(result);
            }
            // Returned whether or not the error was logged, and before the field changes, so the
            // former date stays.
            return kBadArgument;
        }
        // The whole text is kept, "20240315" for example, while the getter gives its first six
        // digits.
        m_strDisplayDate = text;
    }
    if (Xe_CalendarExInterface* window = LiveWindow()) window->SetDisplayDate(m_strDisplayDate);
    return 0;
}

LONG Xe_CalendarEx::get_MonthOnly(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nMonthOnly);
}

LONG Xe_CalendarEx::set_MonthOnly(const Xe_VariantList*, const Xe_Variant& value) {
    // Changing the setting destroys the window. While an event or a write-back is running, that
    // window's own code may be further up the stack, so the change is refused with a message.
    if (m_nEventNesting > 0) return Report(kBusy, m_strID, Xe_WString(u"MonthOnly"));
    const int monthOnly = XeComIsTrue(value);
    if (monthOnly == m_nMonthOnly) return 0;
    m_nMonthOnly = monthOnly;
    // Without a window the setting is just stored, and the next creation follows it.
    if (!LiveWindow()) return 0;
    // Removed while the wrapper still has its handle; OnDestroyComponent detaches it.
    if (!m_strToolTip.IsEmpty() && m_pContainer) m_pContainer->DeleteToolTip(&m_windowRef, 0);
    // The window kind changes: the other window is made in its place.
    OnDestroyComponent();
    const std::weak_ptr<int> alive = m_life;
    // Made again under the identifier of the first creation. The answer is not needed: the handle
    // is tested below before the tool tip is added.
    OnCreateComponent(nullptr, nullptr, m_nCreateParam);
    if (alive.expired()) return 0;
    // The component window's tool tip is registered again with its text, under the
    // identifier the component base registers and removes it by.
    if (!m_strToolTip.IsEmpty() && m_pContainer && m_windowRef.GetSafeHwnd())
        m_pContainer->AddToolTip(&m_windowRef, m_strToolTip, 0);
    // The new window has to be given the component's current visibility.
    OnSetVisible(GetVisible());
    return 0;
}

// ---- window settings

LONG Xe_CalendarEx::get_SpinStyle(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nSpinStyle);
}

LONG Xe_CalendarEx::set_SpinStyle(const Xe_VariantList*, const Xe_Variant& value) {
    const int spin = XeComIsTrue(value);
    if (spin == m_nSpinStyle) return 0;
    m_nSpinStyle = spin;
    if (Xe_CalendarExInterface* window = LiveWindow()) window->SetSpinStyle(spin);
    return 0;
}

LONG Xe_CalendarEx::get_DateFormat(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strDateFormat);
}

LONG Xe_CalendarEx::set_DateFormat(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (xe_strcmpW(text, m_strDateFormat) == 0) return 0;
    m_strDateFormat = text;
    if (Xe_CalendarExInterface* window = LiveWindow()) window->SetDateFormat(text);
    return 0;
}

LONG Xe_CalendarEx::get_Align(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, Xe_WString(m_nAlign == 2 ? u"Right" : u"Left"));
}

LONG Xe_CalendarEx::set_Align(const Xe_VariantList*, const Xe_Variant& value) {
    // Any word other than Right means left, stored as 0. The value 2 fits the numbering of
    // EditAlign, where 1 is the centre.
    const int align = XeComIs(value.ToString(), u"Right") ? 2 : 0;
    if (align == m_nAlign) return 0;
    const int old = m_nAlign;
    m_nAlign = align;
    // The window is told the old alignment as well as the new one.
    if (Xe_CalendarExInterface* window = LiveWindow()) window->SetAlign(old, align);
    return 0;
}

LONG Xe_CalendarEx::get_EditAlign(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, Xe_WString(m_nEditAlign == 1   ? u"CENTER"
                                          : m_nEditAlign == 2 ? u"RIGHT"
                                                              : u"LEFT"));
}

LONG Xe_CalendarEx::set_EditAlign(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // Unknown words fall back to 0, LEFT, the default that OnReqCache does not save.
    const int align = XeComIs(text, u"RIGHT") ? 2 : XeComIs(text, u"CENTER") ? 1 : 0;
    if (align == m_nEditAlign) return 0;
    const int old = m_nEditAlign;
    m_nEditAlign = align;
    if (Xe_CalendarExInterface* window = LiveWindow()) window->SetEditAlign(old, align);
    return 0;
}

LONG Xe_CalendarEx::get_EditVAlign(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, Xe_WString(m_nEditVAlign == 0   ? u"TOP"
                                          : m_nEditVAlign == 2 ? u"BOTTOM"
                                                               : u"MIDDLE"));
}

LONG Xe_CalendarEx::set_EditVAlign(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // Here the fallback for unknown words is 1, MIDDLE, because the default is the middle and not
    // the first value.
    const int align = XeComIs(text, u"TOP") ? 0 : XeComIs(text, u"BOTTOM") ? 2 : 1;
    if (align == m_nEditVAlign) return 0;
    m_nEditVAlign = align;
    if (Xe_CalendarExInterface* window = LiveWindow()) {
        window->SetEditVAlign(align);
        Redraw(1);
    }
    return 0;
}

#define XE_CALENDAR_MARGIN_ROW(name, side)                                                         \
    LONG Xe_CalendarEx::get_##name(const Xe_VariantList*, Xe_Variant& result) {                    \
        return XeComAnswer(result, (int)m_margins.side);                                           \
    }                                                                                              \
    LONG Xe_CalendarEx::set_##name(const Xe_VariantList*, const Xe_Variant& value) {               \
        m_margins.side = value.ToInteger();                                                        \
        if (Xe_CalendarExInterface* window = LiveWindow()) window->SetEditMargins(&m_margins);     \
        return 0;                                                                                  \
    }
// Each setter changes one side but passes the whole rectangle, so the window gets the other three
// sides as they stand.
XE_CALENDAR_MARGIN_ROW(LeftMargin, left)
XE_CALENDAR_MARGIN_ROW(TopMargin, top)
XE_CALENDAR_MARGIN_ROW(RightMargin, right)
XE_CALENDAR_MARGIN_ROW(BottomMargin, bottom)
#undef XE_CALENDAR_MARGIN_ROW

LONG Xe_CalendarEx::get_EditCursor(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strEditCursor);
}

LONG Xe_CalendarEx::set_EditCursor(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (XeComIs(text, m_strEditCursor)) return 0;
    m_strEditCursor = text;
    if (Xe_CalendarExInterface* window = LiveWindow()) window->SetEditCursor(text);
    return 0;
}

LONG Xe_CalendarEx::get_DisplayMaskChar(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, Xe_WString(&m_chDisplayMask, 1));
}

LONG Xe_CalendarEx::set_DisplayMaskChar(const Xe_VariantList*, const Xe_Variant& value) {
    const WCHAR c = value.ToString().GetAt(0);
    if (c == m_chDisplayMask) return 0;
    m_chDisplayMask = c;
    // Sends the unchanged value again so that the window shows it with the new character.
    if (Xe_CalendarExInterface* window = LiveWindow()) window->SetValue(m_strValue, 0);
    return 0;
}

// Rows only stored for the windows.
#define XE_CALENDAR_STORED_ROW(name, field, read)                                                  \
    LONG Xe_CalendarEx::get_##name(const Xe_VariantList*, Xe_Variant& result) {                    \
        return XeComAnswer(result, field);                                                         \
    }                                                                                              \
    LONG Xe_CalendarEx::set_##name(const Xe_VariantList*, const Xe_Variant& value) {               \
        field = read;                                                                              \
        return 0;                                                                                  \
    }
// A change here reaches no window by itself; none of these setters refreshes one. The two flags
// are true for anything that is not a false word, in line with their default of 1.
XE_CALENDAR_STORED_ROW(AutoIncrement, m_nAutoIncrement, value.ToInteger())
XE_CALENDAR_STORED_ROW(FocusIndex, m_nFocusIndex, value.ToInteger())
XE_CALENDAR_STORED_ROW(DaySelect, m_strDaySelect, value.ToString())
XE_CALENDAR_STORED_ROW(InputPanel, m_nInputPanel, XeComIsNotFalse(value))
XE_CALENDAR_STORED_ROW(UseTrailingDay, m_nUseTrailingDay, XeComIsNotFalse(value))
#undef XE_CALENDAR_STORED_ROW

// Rows of the month calendar's look.
#define XE_CALENDAR_LOOK_ROW(name, field, read, recalculate)                                       \
    LONG Xe_CalendarEx::get_##name(const Xe_VariantList*, Xe_Variant& result) {                    \
        return XeComAnswer(result, field);                                                         \
    }                                                                                              \
    LONG Xe_CalendarEx::set_##name(const Xe_VariantList*, const Xe_Variant& value) {               \
        const auto next = read;                                                                    \
        if (next == field) return 0;                                                               \
        field = next;                                                                              \
        RefreshWindow(recalculate, true);                                                          \
        return 0;                                                                                  \
    }
XE_CALENDAR_LOOK_ROW(DaySpacingWidth, m_nDaySpacingWidth, value.ToInteger(), 1)
XE_CALENDAR_LOOK_ROW(DaySpacingHeight, m_nDaySpacingHeight, value.ToInteger(), 1)
XE_CALENDAR_LOOK_ROW(DrawWeekSeparator, m_nDrawWeekSeparator, XeComIsNotFalse(value), 0)
#undef XE_CALENDAR_LOOK_ROW

LONG Xe_CalendarEx::get_HeaderBorder(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, Xe_WString(BorderWord(m_nHeaderBorder)));
}

LONG Xe_CalendarEx::set_HeaderBorder(const Xe_VariantList*, const Xe_Variant& value) {
    // Compared as a number, so another unknown word after DEFAULT changes nothing and causes no
    // redraw.
    const int border = BorderNumber(value.ToString());
    if (border == m_nHeaderBorder) return 0;
    m_nHeaderBorder = border;
    RefreshWindow(0, true);
    return 0;
}

LONG Xe_CalendarEx::get_MonthPopupBorder(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, Xe_WString(BorderWord(m_nMonthPopupBorder)));
}

LONG Xe_CalendarEx::set_MonthPopupBorder(const Xe_VariantList*, const Xe_Variant& value) {
    // Stored without a refresh, unlike HeaderBorder.
    m_nMonthPopupBorder = BorderNumber(value.ToString());
    return 0;
}

LONG Xe_CalendarEx::get_MonthPickerFormat(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strMonthPickerFormat);
}

LONG Xe_CalendarEx::set_MonthPickerFormat(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (XeComSame(text, m_strMonthPickerFormat)) return 0;
    m_strMonthPickerFormat = text;
    // Refreshes either kind of window, with the layout worked out again, since the title's text
    // may change its width.
    RefreshWindow(1);
    return 0;
}

// ---- parts of the shown date

#define XE_CALENDAR_DATE_PART(name)                                                                \
    LONG Xe_CalendarEx::get_##name(const Xe_VariantList*, Xe_Variant& result) {                    \
        Xe_CalendarExInterface* window = LiveWindow();                                             \
        return XeComAnswer(result, window ? window->name() : Xe_WString());                        \
    }
// The property and the window's method share one name, which the macro uses for both. Without a
// window the answer is an empty text.
XE_CALENDAR_DATE_PART(GetYear)
XE_CALENDAR_DATE_PART(GetMonth)
XE_CALENDAR_DATE_PART(GetDay)
XE_CALENDAR_DATE_PART(GetStartOfWeek)
XE_CALENDAR_DATE_PART(GetEndOfWeek)
#undef XE_CALENDAR_DATE_PART

// ---- methods

LONG Xe_CalendarEx::CheckNoArguments(const Xe_VariantList* args, const WCHAR* method) {
    // Gives 0 when the call has no arguments, else reports the method by name; the callers below
    // stop and return any answer that is not 0.
    if (args && args->Count() > 0) return Report(kBadArgument, m_strID, Xe_WString(method));
    return 0;
}

LONG Xe_CalendarEx::method_DropDown(const Xe_VariantList*, Xe_Variant&) {
    // The month calendar has nothing to drop down, so the call is ignored there.
    if (Xe_CalendarExInterface* window = LiveWindow())
        if (!m_bMonthWindow) window->DropDown();
    return 0;
}

LONG Xe_CalendarEx::method_SetSel(const Xe_VariantList* args, Xe_Variant&) {
    // Missing arguments are allowed: without any, the window gets 0 and -1.
    const Xe_Variant* first = args ? args->GetItem(0) : nullptr;
    const Xe_Variant* second = args ? args->GetItem(1) : nullptr;
    if (Xe_CalendarExInterface* window = LiveWindow())
        window->SetSel(first ? first->ToInteger() : 0, second ? second->ToInteger() : -1);
    return 0;
}

LONG Xe_CalendarEx::method_IsAboveSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"IsAboveSel")) return bad;
    // Without a window this and the methods below return 0 and leave the result untouched.
    Xe_CalendarExInterface* window = LiveWindow();
    return window ? XeComAnswer(result, window->IsAboveSel(-1, -1) ? 1 : 0) : 0;
}

LONG Xe_CalendarEx::method_GetSelText(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetSelText")) return bad;
    Xe_CalendarExInterface* window = LiveWindow();
    return window ? XeComAnswer(result, window->GetSelText()) : 0;
}

LONG Xe_CalendarEx::method_GetCaretPos(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetCaretPos")) return bad;
    Xe_CalendarExInterface* window = LiveWindow();
    return window ? XeComAnswer(result, window->GetCaretPos()) : 0;
}

LONG Xe_CalendarEx::method_GetSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetSel")) return bad;
    Xe_CalendarExInterface* window = LiveWindow();
    if (!window) return 0;
    result = Xe_Variant(window->GetSel());
    return 0;
}

// ---- the attributes it saves

LONG Xe_CalendarEx::OnReqCache(Xe_NamedStrList& attributes) {
    // Attributes are written when they differ from what OnDefaultProperty sets, which keeps a
    // saved form short. Each test below is tied to a default there.
    auto put = [&](const WCHAR* name, const Xe_WString& value) {
        attributes.AddStr(name, value, 1);
    };
    auto number = [&](const WCHAR* name, int value) { attributes.AddStr(name, value, 1); };
    const Xe_WString no(u"FALSE");
    // Written in every case, even when empty.
    put(u"NullValue", m_strNullValue);
    // The word is saved in place of the date it was turned into, so a form opened on another day
    // starts with that day.
    if (m_bToday)
        put(u"Value", Xe_WString(u"TODAY"));
    else if (!m_strValue.IsEmpty())
        put(u"Value", m_strValue);
    if (m_nMonthOnly) put(u"MonthOnly", Xe_WString(u"TRUE"));
    static const struct {
        const WCHAR* name;
        int index;
        // The colour left out when saving. The three that are not -1 must stay equal to those in
        // OnDefaultProperty.
        DWORD standard;
    } colors[] = {
        {u"TextColor", XE_CAL_TEXT, (DWORD)-1},
        {u"MonthBKColor", XE_CAL_MONTHBK, (DWORD)-1},
        {u"ClickedTextColor", XE_CAL_CLICKEDTEXT, (DWORD)-1},
        {u"ClickedBkColor", XE_CAL_CLICKEDBK, (DWORD)-1},
        {u"TitleTextColor", XE_CAL_TITLETEXT, (DWORD)-1},
        {u"TitleBKColor", XE_CAL_TITLEBK, (DWORD)-1},
        {u"TrailingTextColor", XE_CAL_TRAILINGTEXT, (DWORD)-1},
        {u"SaturdayTextColor", XE_CAL_SATURDAY, 0xFF0000},
        {u"SundayTextColor", XE_CAL_SUNDAY, 0x0000FF},
        {u"TodayColor", XE_CAL_TODAY, 0x000080},
        {u"WeekColor", XE_CAL_WEEK, (DWORD)-1},
        {u"DayBKColor", XE_CAL_DAYBK, (DWORD)-1},
        {u"WeekBKColor", XE_CAL_WEEKBK, (DWORD)-1},
    };
    for (const auto& c : colors)
        if (m_colors[c.index] != c.standard) put(c.name, GetRGBColorValue(m_colors[c.index]));
    if (m_nSpinStyle) put(u"SpinStyle", Xe_WString(u"1"));
    // Worked out again at each save, since the default face comes from the machine's locale. The
    // same form can therefore write a font on one machine and leave it out on another.
    const Xe_FontInfo face = DefaultFace::Font();
    const struct {
        const WCHAR* name;
        const Xe_FontInfo& font;
        Xe_FontInfo standard;
    } fonts[] = {
        {u"WeeksFont", m_weeksFont, face},
        {u"DayFont", m_dayFont, face},
        {u"SelectedDayFont", m_selectedDayFont, Bold(face)},
        {u"HeaderFont", m_headerFont, Bold(face, 10)},
    };
    // Fonts are compared by their texts, the same form in which they are saved.
    for (const auto& f : fonts)
        if (!XeComSame(f.font.GetStr(), f.standard.GetStr())) put(f.name, f.font.GetStr());
    const struct {
        const WCHAR* name;
        const Xe_WString& value;
    } named[] = {
        {u"InnerDataset", m_strInnerDataset},         {u"DateColumn", m_strDateColumn},
        {u"TextColorColumn", m_strTextColorColumn},   {u"BackColorColumn", m_strBackColorColumn},
        {u"RoundColorColumn", m_strRoundColorColumn},
    };
    for (const auto& n : named)
        if (!n.value.IsEmpty()) put(n.name, n.value);
    // Both an empty format and SHORTDATE are left out.
    if (!m_strDateFormat.IsEmpty() && !XeComIs(m_strDateFormat, u"SHORTDATE"))
        put(u"Dateformat", m_strDateFormat);
    // -1 is the index that is not saved; 0 is a real one and is written.
    if (m_nFocusIndex != -1) number(u"FocusIndex", m_nFocusIndex);
    if (m_nAutoIncrement != 0) number(u"AutoIncrement", m_nAutoIncrement);
    if (!XeComSame(m_strDaySelect, Xe_WString(u"Normal"))) put(u"DaySelect", m_strDaySelect);
    if (m_nAlign != 0) put(u"Align", Xe_WString(u"Right"));
    if (!XeComIs(m_strBorder, u"SUNKEN")) put(u"Border", m_strBorder);
    // A colour of its own is saved as BKColor. The EditColor entry is taken out first so that the
    // same colour does not stand there under two names.
    if (IsSettedColor(XE_STYLECOLOR_EDIT)) {
        attributes.DelStr(u"EditColor");
        put(u"BKColor", GetRGBColorValue(GetEditColor()));
    }
    // LEFT is the default and has no line here; the same goes for the middle in the vertical
    // setting below.
    if (m_nEditAlign == 1) put(u"EditAlign", Xe_WString(u"CENTER"));
    if (m_nEditAlign == 2) put(u"EditAlign", Xe_WString(u"RIGHT"));
    if (m_nEditVAlign == 0) put(u"EditVAlign", Xe_WString(u"Top"));
    if (m_nEditVAlign == 2) put(u"EditVAlign", Xe_WString(u"Bottom"));
    const struct {
        const WCHAR* name;
        LONG value;
    } margins[] = {{u"LeftMargin", m_margins.left},
                   {u"TopMargin", m_margins.top},
                   {u"RightMargin", m_margins.right},
                   {u"BottomMargin", m_margins.bottom}};
    // A margin of 0 is the default and is left out; negative ones are written.
    for (const auto& m : margins)
        if (m.value) number(m.name, (int)m.value);
    if (!m_strEditCursor.IsEmpty()) put(u"EditCursor", m_strEditCursor);
    // Indexed by the font constants, so the names must stand in the order of kHeader, kWeeks, kDay
    // and kSelectedDay. The list in the loop sets just the order of writing.
    const WCHAR* const styleNames[kFontCount] = {u"HeadStyle", u"WeekStyle", u"DayStyle",
                                                 u"SelDayStyle"};
    for (int i : {kDay, kHeader, kSelectedDay, kWeeks})
        if (!m_styles[i].IsEmpty()) put(styleNames[i], m_styles[i]);
    if (m_chDisplayMask != u'_') put(u"DisplayMaskChar", Xe_WString(&m_chDisplayMask, 1));
    if (!XeComSame(m_strMonthPickerFormat, Xe_WString(u"MMMM yyyy")))
        put(u"MonthPickerFormat", m_strMonthPickerFormat);
    // These flags are on by default, so FALSE is the one word they are saved with.
    if (!m_nUseTrailingDay) put(u"UseTrailingDay", no);
    if (m_nDaySpacingWidth != 4) number(u"DaySpacingWidth", m_nDaySpacingWidth);
    if (m_nDaySpacingHeight != 4) number(u"DaySpacingHeight", m_nDaySpacingHeight);
    if (!m_nDrawWeekSeparator) put(u"DrawWeekSeparator", no);
    // 4 is DEFAULT. The word is saved and not the number, and BorderNumber turns it back when it
    // is set.
    if (m_nHeaderBorder != 4) put(u"HeaderBorder", Xe_WString(BorderWord(m_nHeaderBorder)));
    if (m_nMonthPopupBorder != 4)
        put(u"MonthPopupBorder", Xe_WString(BorderWord(m_nMonthPopupBorder)));
    if (!m_nInputPanel) put(u"InputPanel", no);
    return 0;
}
