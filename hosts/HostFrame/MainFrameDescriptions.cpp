// The main frame's reading of the start document's descriptions, its window
// options and its error messages.
#include "XeHostFrame/MainFrame.h"

#include "XeHostFrame/XeHostApp.h"
#include "hosts/HostFrame/XeWindowOptions.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrList.h"

namespace {

// The text is copied with its explicit length. The readers below take an empty result to mean that
// the attribute was not given, and apply their defaults then.
Xe_WString Attr(CXeAxDomDriver& e, const WCHAR* name) {
    const std::u16string v = e.GetNamedAttribute(name);
    return Xe_WString(v.c_str(), (int)v.size());
}

// A converted number can't tell a missing attribute from a written one, so readers with a default
// of their own test the text for emptiness before they call this.
int Number(const Xe_WString& text) {
    return XeWtoi(text);
}

// Not the opposite of IsFalse: an empty text or a word such as "yes" is neither true nor false, so
// the readers that test for just one of the two leave the field at its default.
bool IsTrue(const Xe_WString& v) {
    return v.CompareNoCase(u"TRUE") == 0 || v.Compare(u"1") == 0;
}
bool IsFalse(const Xe_WString& v) {
    return v.CompareNoCase(u"FALSE") == 0 || v.Compare(u"0") == 0;
}

int Colour(const Xe_WString& text) {
    return GetColorValue(text, 0, nullptr);
}

// Open styles by their words; fallback for any other text.
int OpenStyleOf(const Xe_WString& v, int fallback) {
    // The codes are 0, 1 and 3; the missing 2 belongs to the word "normal", which is not known
    // here. Callers either compare for that word themselves or pass 2 as the fallback.
    if (v.CompareNoCase(u"Min") == 0) return 0;
    if (v.CompareNoCase(u"Max") == 0) return 1;
    if (v.CompareNoCase(u"Fixed") == 0) return 3;
    return fallback;
}

// The child element at index as a driver of its own.
CXeAxDomDriver Child(CXeAxDomDriver& e, LONG index) {
    // GetElement's reference goes to the driver, which releases it when it is destroyed. The
    // result may hold no element, so callers test m_lpDispatch before they use it.
    return CXeAxDomDriver(e.GetElement(index), TRUE);
}

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
    ReleaseLists();
}

// The lists hold plain pointers and own what they point to, so each object is deleted before its
// list is emptied. A bar made by CreateDockFormBar keeps a pointer to its XeDockBar, so a
// description has to outlast the use its bar makes of it.
void CMainFrame::DeleteDescriptions() {
    for (int i = 0; i < m_forms.Count(); ++i) delete m_forms.GetItem(i);
    m_forms.RemoveAll();
    for (int i = 0; i < m_shortcuts.Count(); ++i) delete m_shortcuts.GetItem(i);
    m_shortcuts.RemoveAll();
    for (int i = 0; i < m_dockBars.Count(); ++i) delete m_dockBars.GetItem(i);
    m_dockBars.RemoveAll();
}

// Walks the sections of the element that OnMDIInfo kept and fills m_forms and m_shortcuts. In each
// section the attributes of the section itself are read first, because the children fall back on
// them. Entries are appended to the lists, so reading the same element again without
// DeleteDescriptions would list them twice.
void CMainFrame::ReadMDIInfo() {
    if (!m_mdiInfo.m_lpDispatch) return;
    const LONG count = m_mdiInfo.GetElementCount();
    for (LONG i = 0; i < count; ++i) {
        CXeAxDomDriver part = Child(m_mdiInfo, i);
        if (!part.m_lpDispatch) continue;
        const std::u16string tag = part.GetTagName();
        if (Xe_WString(tag.c_str()).CompareNoCase(u"Forms") == 0) {
            m_nFormLeft = Number(Attr(part, u"Left"));
            m_nFormTop = Number(Attr(part, u"Top"));
            m_nFormRight = Number(Attr(part, u"Right"));
            m_nFormBottom = Number(Attr(part, u"Bottom"));
            const Xe_WString width = Attr(part, u"Width"), height = Attr(part, u"Height");
            // A given Width replaces the section's Right: with Left 10, Right 200 and Width 100
            // the right side becomes 110. Left therefore has to be read before this. Height does
            // the same to Bottom, counted from Top.
            if (!width.IsEmpty()) {
                m_nFormWidth = Number(width);
                m_nFormRight = m_nFormLeft + m_nFormWidth;
            }
            if (!height.IsEmpty()) {
                m_nFormHeight = Number(height);
                m_nFormBottom = m_nFormTop + m_nFormHeight;
            }
            // Has to be known before the loop below, since a Form without an OpenStyle of its own
            // takes this value. SetWindowOption also falls back on it.
            m_nFormOpenStyle = OpenStyleOf(Attr(part, u"OpenStyle"), 2);
            const LONG forms = part.GetElementCount();
            for (LONG k = 0; k < forms; ++k) {
                CXeAxDomDriver e = Child(part, k);
                if (!e.m_lpDispatch ||
                    Xe_WString(e.GetTagName().c_str()).CompareNoCase(u"Form") != 0)
                    continue;
                auto* f = new XeForm;
                f->m_strId = Attr(e, u"Id");
                f->m_strIconID = Attr(e, u"IconID");
                f->m_strStartXML = Attr(e, u"StartXML");
                f->m_strSessionURL = Attr(e, u"SessionURL");
                f->m_strInitURL = Attr(e, u"InitURL");
                const Xe_WString style = Attr(e, u"OpenStyle");
                // A missing OpenStyle takes the section's default. A text that is not one of the
                // known words, such as a list of options, starts from 2 instead, and
                // ParseWindowOptions then applies what the options say.
                f->m_nOpenStyle = style.IsEmpty() ? m_nFormOpenStyle : OpenStyleOf(style, 2);
                ParseWindowOptions(style, *f);
                const Xe_WString left = Attr(e, u"Left"), top = Attr(e, u"Top");
                f->m_nLeft = left.IsEmpty() ? m_nFormLeft : Number(left);
                f->m_nTop = top.IsEmpty() ? m_nFormTop : Number(top);
                const Xe_WString right = Attr(e, u"Right"), w = Attr(e, u"Width");
                // A Right of its own comes first, then Left plus Width, then the section's
                // default. With Left 50 and Width 300 the result is 350; if Right is 400 as well,
                // 400 stands and Width is ignored. Unlike in the section above, Right wins over
                // Width here. Bottom follows the same order.
                f->m_nRight = !right.IsEmpty() ? Number(right)
                              : !w.IsEmpty()   ? f->m_nLeft + Number(w)
                                               : m_nFormRight;
                const Xe_WString bottom = Attr(e, u"Bottom"), h = Attr(e, u"Height");
                f->m_nBottom = !bottom.IsEmpty() ? Number(bottom)
                               : !h.IsEmpty()    ? f->m_nTop + Number(h)
                                                 : m_nFormBottom;
                if (IsTrue(Attr(e, u"AutoStart"))) f->m_bAutoStart = 1;
                // Read after the style text, so a false Session or Scroll attribute wins over the
                // same option given inside OpenStyle.
                if (IsFalse(Attr(e, u"Session"))) f->m_bSession = 0;
                if (IsFalse(Attr(e, u"Scroll"))) f->m_bScroll = 0;
                // From here the list owns the form; DeleteDescriptions deletes it.
                m_forms.Add(f);
            }
        } else if (Xe_WString(tag.c_str()).CompareNoCase(u"Shortcuts") == 0) {
            const Xe_WString align = Attr(part, u"Align");
            // A missing or unknown Align gives 0.
            m_nShortcutAlign = align.CompareNoCase(u"Custom") == 0     ? 2
                               : align.CompareNoCase(u"Vertical") == 0 ? 1
                                                                       : 0;
            m_strShortcutFont = Attr(part, u"Font");
            m_crShortcutText = (COLORREF)Colour(Attr(part, u"Color"));
            m_crShortcutBack = (COLORREF)Colour(Attr(part, u"BKColor"));
            m_strShortcutImageID = Attr(part, u"ImageID");
            const Xe_WString topMargin = Attr(part, u"TopMargin"),
                             leftMargin = Attr(part, u"LeftMargin");
            // Margins that are not given keep the values the frame already has.
            if (!topMargin.IsEmpty()) m_nShortcutTopMargin = Number(topMargin);
            if (!leftMargin.IsEmpty()) m_nShortcutLeftMargin = Number(leftMargin);
            m_strShortcutText = Attr(part, u"Text");
            // Only the word "Multi" gives 0; no attribute at all gives 1. The shortcuts below use
            // the same two codes.
            m_nShortcutInstance = Attr(part, u"Instance").CompareNoCase(u"Multi") == 0 ? 0 : 1;
            if (Attr(part, u"DisplayType").CompareNoCase(u"Report") == 0)
                m_strShortcutDisplayType = u"Report";
            const Xe_WString header = Attr(part, u"HeaderTitle");
            if (!header.IsEmpty()) m_strShortcutHeaderTitle = header;
            m_strShortcutDescription = Attr(part, u"Description");
            const LONG shortcuts = part.GetElementCount();
            for (LONG k = 0; k < shortcuts; ++k) {
                CXeAxDomDriver e = Child(part, k);
                if (!e.m_lpDispatch) continue;
                auto* s = new XeICon;
                // The font is taken from the section alone; a shortcut has no Font attribute that
                // is read here.
                s->m_strFont = m_strShortcutFont;
                const Xe_WString color = Attr(e, u"Color"), back = Attr(e, u"BKColor");
                // Colours, image, text, description and instance each fall back on the section's
                // value when the shortcut leaves them out. The test is made on the text, because a
                // colour of 0 is a valid value and could not stand for "not given".
                s->m_crText = color.IsEmpty() ? m_crShortcutText : (COLORREF)Colour(color);
                s->m_crBack = back.IsEmpty() ? m_crShortcutBack : (COLORREF)Colour(back);
                const Xe_WString image = Attr(e, u"ImageID"), text = Attr(e, u"Text");
                const Xe_WString description = Attr(e, u"Description"),
                                 instance = Attr(e, u"Instance");
                s->m_strImageID = image.IsEmpty() ? m_strShortcutImageID : image;
                s->m_strText = text.IsEmpty() ? m_strShortcutText : text;
                s->m_strDescription =
                    description.IsEmpty() ? m_strShortcutDescription : description;
                s->m_nInstance = instance.IsEmpty()                      ? m_nShortcutInstance
                                 : instance.CompareNoCase(u"Multi") == 0 ? 0
                                                                         : 1;
                s->m_strForm = Attr(e, u"Form");
                s->m_nX = Number(Attr(e, u"Left"));
                s->m_nY = Number(Attr(e, u"Top"));
                s->m_nState = 1;
                // The variables lie one level down: the first child is taken as their container
                // whatever its tag, and its Var elements are added as pairs of Id and Value.
                // Further children of the shortcut are not looked at.
                if (e.GetElementCount() > 0) {
                    CXeAxDomDriver container = Child(e, 0);
                    const LONG vars = container.m_lpDispatch ? container.GetElementCount() : 0;
                    for (LONG v = 0; v < vars; ++v) {
                        CXeAxDomDriver var = Child(container, v);
                        if (!var.m_lpDispatch ||
                            Xe_WString(var.GetTagName().c_str()).CompareNoCase(u"Var") != 0)
                            continue;
                        s->m_vars.AddStr(Attr(var, u"Id"), Attr(var, u"Value"));
                    }
                }
                // The number is one more than what Add returns, so it can be set only once the
                // shortcut is in the list.
                s->m_nNumber = m_shortcuts.Add(s) + 1;
            }
        }
    }
}

// Turns the element kept from the control's event into XeDockBar entries at the end of m_dockBars.
// No window is made here: CreateDockBars goes through the list later. An element with another tag
// than DockBars is ignored as a whole.
void CMainFrame::ReadDockInfo() {
    if (!m_dockInfo.m_lpDispatch) return;
    if (Xe_WString(m_dockInfo.GetTagName().c_str()).CompareNoCase(u"DockBars") != 0) return;
    const Xe_WString fixedDefault = Attr(m_dockInfo, u"Fixed");
    // "NewDocking" gives 2, a true value 1 and anything else 0. CreateDockFormBar treats 1 and 2
    // alike, as a bar that stays on its axis.
    m_nDockFixedDefault = fixedDefault.CompareNoCase(u"NewDocking") == 0 ? 2
                          : IsTrue(fixedDefault)                         ? 1
                                                                         : 0;
    const LONG count = m_dockInfo.GetElementCount();
    for (LONG i = 0; i < count; ++i) {
        CXeAxDomDriver e = Child(m_dockInfo, i);
        if (!e.m_lpDispatch || Xe_WString(e.GetTagName().c_str()).CompareNoCase(u"DockBar") != 0)
            continue;
        auto* b = new XeDockBar;
        // A number that applies only when the attribute is given.
        auto given = [&](const WCHAR* name, int& field) {
            const Xe_WString v = Attr(e, name);
            if (!v.IsEmpty()) field = Number(v);
        };
        b->m_strId = Attr(e, u"Id");
        b->m_strName = Attr(e, u"Name");
        b->m_nVersion = Number(Attr(e, u"Version"));
        b->m_strStartXML = Attr(e, u"StartXML");
        b->m_strSessionURL = Attr(e, u"SessionURL");
        b->m_strInitURL = Attr(e, u"InitURL");
        b->m_strText = Attr(e, u"Text");
        b->m_nLeft = Number(Attr(e, u"Left"));
        b->m_nTop = Number(Attr(e, u"Top"));
        given(u"Right", b->m_nRight);
        given(u"Bottom", b->m_nBottom);
        const Xe_WString width = Attr(e, u"Width"), height = Attr(e, u"Height");
        // Width and Height are applied after Right and Bottom and replace them: Left 10, Right 500
        // and Width 200 give a right side of 210. Left and Top have to be set by then.
        if (!width.IsEmpty()) b->m_nRight = b->m_nLeft + Number(width);
        if (!height.IsEmpty()) b->m_nBottom = b->m_nTop + Number(height);
        const Xe_WString fixed = Attr(e, u"Fixed");
        // The empty text is tested before the true values, so that Fixed="false" gives 0 even
        // where the DockBars element made fixed bars the default.
        b->m_nFixed = fixed.CompareNoCase(u"NewDocking") == 0 ? 2
                      : fixed.IsEmpty()                       ? m_nDockFixedDefault
                      : IsTrue(fixed)                         ? 1
                                                              : 0;
        const Xe_WString align = Attr(e, u"Align");
        // A missing or unknown Align puts the bar at the top, as DockSideOf does for bars
        // requested at run time.
        b->m_nAlign = align.CompareNoCase(u"Left") == 0     ? XE_DOCK_LEFT
                      : align.CompareNoCase(u"Right") == 0  ? XE_DOCK_RIGHT
                      : align.CompareNoCase(u"Bottom") == 0 ? XE_DOCK_BOTTOM
                                                            : XE_DOCK_TOP;
        // Each of these flags reacts to one value only, true or false. A missing attribute or any
        // other text leaves what the constructor of XeDockBar set.
        if (IsFalse(Attr(e, u"Session"))) b->m_bSession = 0;
        if (IsTrue(Attr(e, u"Scroll"))) b->m_bScroll = 1;
        if (IsTrue(Attr(e, u"XButton"))) b->m_bXButton = 1;
        given(u"LEdge", b->m_nLEdge);
        given(u"TEdge", b->m_nTEdge);
        given(u"REdge", b->m_nREdge);
        given(u"BEdge", b->m_nBEdge);
        if (IsFalse(Attr(e, u"AddMenu"))) b->m_bAddMenu = 0;
        if (IsFalse(Attr(e, u"Visible"))) b->m_bVisible = 0;
        if (IsFalse(Attr(e, u"Border"))) b->m_bBorder = 0;
        if (IsTrue(Attr(e, u"Float"))) b->m_bFloat = 1;
        given(u"Index", b->m_nIndex);
        given(u"SubIndex", b->m_nSubIndex);
        if (IsTrue(Attr(e, u"FixedSize"))) b->m_bFixedSize = 1;
        // A pair of sizes that stays at 0 and 0 makes GetDockBarSizes use the bar's rectangle for
        // that state.
        given(u"Horzcx", b->m_nHorzCx);
        given(u"Horzcy", b->m_nHorzCy);
        given(u"Vertcx", b->m_nVertCx);
        given(u"Vertcy", b->m_nVertCy);
        given(u"Floatcx", b->m_nFloatCx);
        given(u"Floatcy", b->m_nFloatCy);
        m_dockBars.Add(b);
    }
}

// The text can be a single word for the open style or a list of options, so it is tried as both.
// "Max" sets style 1 as a whole text; a list matches none of the words, keeps the style the form
// came with, and changes it only through an openstyle option. A null text counts as empty.
void CMainFrame::ParseWindowOptions(const WCHAR* text, XeForm& form) {
    const Xe_WString whole(text ? text : u"");
    // "normal" is compared here because OpenStyleOf would answer it with the fallback, which need
    // not be 2.
    if (whole.CompareNoCase(u"normal") == 0)
        form.m_nOpenStyle = 2;
    else
        form.m_nOpenStyle = OpenStyleOf(whole, form.m_nOpenStyle);
    XeEachWindowOption(whole, [&](const Xe_WString& name, const Xe_WString& value) {
        SetWindowOption(name, value, form);
    });
}

// Flags go through a table that pairs an option name with a member of XeForm, so a new flag needs
// just one more row. Two names may share a member, as "title" and "titlebar" do. Names are
// compared without regard to case, and the first match ends the search.
void CMainFrame::SetWindowOption(const Xe_WString& name, const Xe_WString& value, XeForm& form) {
    struct Flag {
        const WCHAR* name;
        int XeForm::*field;
    };
    static const Flag kFlags[] = {
        {u"title", &XeForm::m_bTitle},           {u"titlebar", &XeForm::m_bTitle},
        {u"status", &XeForm::m_bStatusBar},      {u"statusbar", &XeForm::m_bStatusBar},
        {u"closeflag", &XeForm::m_bCloseFlag},   {u"border", &XeForm::m_bBorder},
        {u"autosize", &XeForm::m_bAutoSize},     {u"resize", &XeForm::m_bResize},
        {u"session", &XeForm::m_bSession},       {u"scroll", &XeForm::m_bScroll},
        {u"overlapped", &XeForm::m_bOverlapped},
    };
    for (const Flag& f : kFlags)
        if (name.CompareNoCase(f.name) == 0) {
            form.*f.field = XeOptionBool(value);
            return;
        }
    if (name.CompareNoCase(u"winlevel") == 0) {
        form.m_nWinLevel = Number(value);
    } else if (name.CompareNoCase(u"openstyle") == 0) {
        // An unknown word falls back on the style of the Forms section, not on the style the form
        // has at this moment.
        form.m_nOpenStyle =
            value.CompareNoCase(u"normal") == 0 ? 2 : OpenStyleOf(value, m_nFormOpenStyle);
    } else if (name.CompareNoCase(u"instance") == 0) {
        // "Single" sets the flag; any other value leaves it as it was and does not clear it.
        if (value.CompareNoCase(u"Single") == 0) form.m_bSingleInstance = 1;
    }
    // "startxml", "width", "height", "taskbar", "nomove", "restore" and unknown
    // names change nothing.
}

// Searches the application's message table row by row for the code, ignoring case. The result is
// empty when there is no application object, when a column is missing or when no row matches;
// OnPlatformError takes that as the sign to use the text that came with the error.
Xe_WString CMainFrame::GetResourceMessage(const WCHAR* code) {
    XeHostApp* app = XeHostApp::Get();
    if (!app) return Xe_WString();
    const Xe_Dataset& table = app->GetMessageTable();
    const int codeCol = table.GetColIndex(u"Code"), msgCol = table.GetColIndex(u"Msg");
    if (codeCol < 0 || msgCol < 0) return Xe_WString();
    const int rows = table.GetRowCount();
    // If a code is listed twice, the row nearer the top answers.
    for (int r = 0; r < rows; ++r)
        if (table.GetColumnNN(r, codeCol).ToString().CompareNoCase(code ? code : u"") == 0)
            return table.GetColumnNN(r, msgCol).ToString();
    return Xe_WString();
}
