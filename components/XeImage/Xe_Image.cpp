// The image component: its member tables, the source of its picture (image list,
// download or BLOB value), the properties of its text and look, and what it saves.
#include "components/XeImage/Xe_Image.h"

#include <xeport/userpaint.h>

#include <algorithm>

#include "XePlatformLib/Xe_CommBase.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "components/XeImage/Xe_ImageCompWin32.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Ties a form's image component to its picture and to the script that drives it. The tables built
// first map script names to the getters, setters and methods below. set_ImageID decides where a
// picture comes from and records it in m_nSourceKind: -1 for the image list, 0 for a download, -2
// for a BLOB. List bitmaps are fetched at once, BLOBs go through ShowBlob, and downloads start in
// StartDownload and end in OnLoadScript. While the component is initialising, downloads wait for
// OnCreateComponent, which also shows a BLOB kept from before the window object existed.
constexpr int kOnLoadCompleted = 3;
constexpr int kOnLoadError = 4;
constexpr LONG kImageNotLoaded = XE_MSG_IMAGE_LOAD;
constexpr const char* kSource = "Xe_Image";

#define G(name) XE_COM_GET(Xe_Image, name)
#define S(name) XE_COM_SET(Xe_Image, name)
#define M(name) XE_COM_METHOD(Xe_Image, name)
// One token yields the property name, its accessors and its help text, so a row cannot mix two
// properties: OWN(Static, ...) gives "Static", the accessors for Static and "Static Property". The
// macros end with the #undef lines after the method rows.
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)

} // namespace

std::vector<Xe_ComWrittenProp> Xe_Image::WrittenProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const Xe_ComWrittenProp& row :
         XeComBaseProps({u"ID", u"Color", u"DisableBkColor", u"Visible", u"Enable", u"BindDataset",
                         u"Column", XeComRowsOf::Place, u"Redraw", XeComRowsOf::Font,
                         u"ToolTipText", u"Style", XeComRowsOf::Frame, XeComRowsOf::Drag,
                         u"UserData", u"TabOrder", u"TabStop", u"LayoutRtl"}))
        rows.push_back(row);
    rows.push_back(XeComBaseProp(u"DomainID").Setter(S(DomainID)).Kind(23).Group(1));
    rows.push_back(OWN(ImageID, 3, u"", u"", 1).DispId(1));
    rows.push_back(OWN(Static, 2, u"", u"TRUE", 1));
    rows.push_back(XeComOwnProp(u"Repeatcnt", G(Repeatcnt), S(Repeatcnt), 0, u"", u"1",
                                u"RepeatCount Property", 5));
    // Rows made with XE_COM_FIELD name a member and a step to run, in place of accessors written
    // in this file. A new cursor name therefore reaches the window only through ApplyCursor.
    rows.push_back(XE_COM_FIELD(Xe_Image, Cursor, m_strCursor, Word, 15, kXeComCursorChoices, u"",
                                1, &Xe_Image::ApplyCursor, XE_COM_ON_CHANGE | XE_COM_AFTER_INIT));
    rows.push_back(OWN(Text, 22, u"", u"", 1));
    rows.push_back(XE_COM_FIELD(Xe_Image, LeftMargin, m_nLeftMargin, Number, 0, u"", u"-1", 1,
                                XeComRepaintLive, XE_COM_ON_CHANGE));
    rows.push_back(OWN(Stretch, 5, u"", u"FALSE", 1));
    rows.push_back(OWN(FillType, 15, u"NONE,STRETCH,TILE", u"NONE", 1));
    rows.push_back(OWN(Align, 15, u"Left,Center,Right", u"Center", 1));
    rows.push_back(OWN(VAlign, 15, u"Top,Middle,Bottom", u"Middle", 1));
    rows.push_back(OWN(Transparent, 2, u"", u"FALSE", 2));
    rows.push_back(XE_COM_FIELD(Xe_Image, WordWrap, m_bWordWrap, Bool, 2, u"", u"FALSE", 2,
                                XeComRepaint, XE_COM_ON_CHANGE));
    // Reading Border uses the base class's getter, while writing goes through this class's
    // set_Border, which also picks what has to be repainted.
    rows.push_back(XeComOwnProp(u"Border", XE_COM_GET(Xe_Component, Border), S(Border), 15,
                                u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default", u"NONE",
                                u"Border Property", 2));
    rows.push_back(
        XE_COM_FIELD(Xe_Image, LastLoadDataOnly, m_bLastLoadOnly, Bool, 2, u"", u"FALSE", 1));
    return rows;
}

namespace {

std::vector<Xe_ComWrittenMethod> ImageMethods() {
    std::vector<Xe_ComWrittenMethod> rows;
    for (const WCHAR* name :
         {u"IsComposite", u"MoveWindow", u"SetFocus", u"SetFont", u"GetForm", u"GetType", u"Click"})
        rows.push_back(XeComBaseMethod(name));
    rows.push_back(XeComOwnMethod(u"RepeatStart", M(RepeatStart), 0, 0, u"RepeatStart()"));
    rows.push_back(XeComOwnMethod(u"RepeatStop", M(RepeatStop), 0, 0, u"RepeatStop()"));
    rows.push_back(XeComOwnMethod(u"GetImageSize", M(GetImageSize), 0, 2, u"GetImageSize()"));
    return rows;
}

#undef OWN
#undef G
#undef S
#undef M

// The id in each row must be the one passed to FireEvent. FireLoadError and the two load paths use
// the same constants, so a changed id stays in step.
constexpr _EXPR_OBJEVENT_INFO kOnLoadCompletedRow{
    kOnLoadCompleted, u"OnLoadCompleted", 0, 0, u"OnLoadCompleted(obj)", 1};
constexpr _EXPR_OBJEVENT_INFO kOnLoadErrorRow{
    kOnLoadError, u"OnLoadError", 0, 0, u"OnLoadError(obj,nErrorCode,strErrorMsg)", 1};

std::vector<_EXPR_OBJEVENT_INFO> ImageEvents() {
    return XeComEvents({XeComEv::OnClickPoint, XeComEv::Focus, XeComEv::OnMouseDown,
                        XeComEv::OnMouseUp, XeComEv::Hover, XeComEv::OnKeyDown, XeComEv::RButton,
                        kOnLoadCompletedRow, kOnLoadErrorRow, XeComEv::Drag});
}

// The three tables are built during static initialisation, before main. Whatever the row helpers
// use must work by then, because C++ gives no order between the statics of different source files.
Xe_ComPropTable s_props("Xe_Image properties", 48, Xe_ComDefaults::Common,
                        Xe_Image::WrittenProps());
// The 10 agrees with the rows ImageMethods builds: seven base names plus three of its own. Adding
// a method changes that sum.
Xe_ComMethodTable s_methods("Xe_Image methods", 10, ImageMethods());
Xe_ComEventTable s_events("Xe_Image events", 17, ImageEvents());

// The prefix is matched without regard to case, and the length test keeps shorter texts out of the
// comparison. "EXPR: a+b" is an expression, "expr" is plain text.
bool StartsExpr(const Xe_WString& text) {
    return text.GetLength() >= 5 && xe_strnicmpW(text, u"expr:", 5) == 0;
}

// Call this only after StartsExpr has said yes, since the first five characters are dropped
// unseen: "expr: a+b" gives "a+b".
Xe_WString ExprPart(const Xe_WString& text) {
    Xe_WString rest = text.Mid(5);
    rest.Trim();
    return rest;
}

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_Image, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_Image, s_events)

Xe_Image::Xe_Image() : m_context(nullptr, nullptr, nullptr, nullptr, nullptr) {}

Xe_Image::~Xe_Image() {
    m_strCaption.Empty();
    // The container may have been destroyed before its component, so the pointer is checked with
    // IsValid before the bitmaps are handed back. If it is gone, the handles are simply forgotten.
    if (m_pContainer && Xe_Object::IsValid(m_pContainer)) {
        if (m_hListBitmap) m_pContainer->DestroyBitmap(m_hListBitmap);
        if (m_hExtraBitmap) m_pContainer->DestroyBitmap(m_hExtraBitmap);
    }
    m_hListBitmap = m_hExtraBitmap = nullptr;
    m_window.Destroy();
}

// A dot with something after it, or "://" anywhere, means a download (0); other text names an
// entry of the image list (-1). "logo.png" has its dot at 4 and 5 < 8, so it is 0. "logo." has
// nothing after the dot and is -1.
int Xe_Image::GetImageSourceKind(const Xe_WString& text) {
    const int dot = text.ReverseFind(u'.');
    const bool extension = dot >= 0 && dot + 1 < text.GetLength();
    return extension || text.Find(u"://") >= 0 ? 0 : -1;
}

// ---- the base's operations

const WCHAR* Xe_Image::GetDefaultProp() const {
    return u"ImageID";
}

// The list bitmap is given back first, while its handle is still known. m_nStatic becomes -1,
// meaning not chosen yet, the one state in which set_Static accepts a value at run time.
// m_nTextFormat 1 and "Center" say the same thing and must change together.
LONG Xe_Image::OnDefaultProperty() {
    GiveBackListBitmap();
    m_nSourceKind = -1;
    m_nRepeat = 0;
    m_nStatic = -1;
    m_strCursor.Empty();
    m_nTextFormat = 1;
    m_strAlign = u"Center";
    m_strVAlign = u"Middle";
    m_nLeftMargin = -1;
    m_strCaption.Empty();
    SetBorderInfo(Xe_WString(u"NONE"));
    m_nFillType = 0;
    m_bTransparent = 0;
    m_bWordWrap = 0;
    m_bLastLoadOnly = 0;
    m_pPending = nullptr;
    return 0;
}

LONG Xe_Image::GetDefaultBorderValue(Xe_WString& border) {
    border = u"NONE";
    return 0;
}

RECT Xe_Image::GetRelateRect() {
    return GetRect();
}

CWnd* Xe_Image::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int controlId) {
    SetUseDefaultBind(1);
    // An unset Static (-1) counts as static here and is fixed to 1, so after this point set_Static
    // refuses changes at run time.
    if (m_nStatic != 0) {
        m_nStatic = 1;
        SetComponentStyle(XE_COMSTYLE_WINDOWLESS);
    } else {
        SetComponentStyle(XE_COMSTYLE_WINDOW);
    }
    CWnd* window = m_window.Create(this, GetRect(), GetParentWnd(), controlId);
    XeComPrepareExpression(m_context, m_pContainer, Xe_WString());
    // A BLOB that came before the window object is shown now, and nothing downloaded.
    if (m_bBlobWaiting) {
        // The flag and the kept bytes are cleared before loading, so a later re-creation does not
        // take them for a new BLOB. No load event is fired on this path.
        m_bBlobWaiting = 0;
        const Xe_Buffer bytes = m_pendingBlob;
        m_pendingBlob.Empty();
        if (GetImageWnd()->LoadPicture(bytes)) GetImageWnd()->SetPaintRect(GetRect());
    } else if (m_nSourceKind == 0 && m_pContainer) {
        // set_ImageID starts no download during initialisation, so this is where a picture named
        // in the form's definition is requested. The null last argument means m_pPending does not
        // track this job.
        m_pContainer->AddScriptLoader(this, m_strImageID, Xe_WString(u"User"), nullptr);
    }
    CreateComponent(window);
    // Domain values are applied last, so their text, visibility and enabled state override what
    // the form set.
    ApplyDomain();
    return window;
}

LONG Xe_Image::OnDestroyComponent() {
    // The picture goes before its window, because an animation's timer belongs to the host window.
    if (GetImageWnd()) GetImageWnd()->UnloadPicture();
    if (m_window.Handle()) m_window.Destroy();
    if (m_hListBitmap && m_pContainer) {
        m_pContainer->DestroyBitmap(m_hListBitmap);
        Redraw(1);
    }
    m_hListBitmap = nullptr;
    return Xe_Component::OnDestroyComponent();
}

LONG Xe_Image::OnMoveWindow(const RECT& newRect, const RECT& oldRect) {
    HWND parent = GetParentWnd();
    if (IsStatic() && parent) {
        const int dx = GetScrollPos(parent, SB_HORZ), dy = GetScrollPos(parent, SB_VERT);
        // A static image is painted on the parent, so both the place it leaves and the place it
        // takes must be repainted. The rectangles do not include scrolling: with a vertical scroll
        // of 100, (10,150,60,180) becomes (10,50,60,80), then (9,49,61,81) with the one pixel
        // margin.
        for (RECT r : {oldRect, newRect}) {
            OffsetRect(&r, -dx, -dy);
            InflateRect(&r, 1, 1);
            InvalidateRect(parent, &r, TRUE);
        }
    } else if (parent) {
        const RECT r = GetRelateRect();
        InvalidateRect(parent, &r, TRUE);
    }
    if (GetImageWnd()) GetImageWnd()->OnMoveWindow(newRect);
    return 0;
}

LONG Xe_Image::OnDraw(HDC dc, int x, int y) {
    if (!GetImageWnd() || GetRedraw() != 1) return 0;
    return GetImageWnd()->Draw(dc, x, y);
}

// Writes only values that differ from the defaults set in OnDefaultProperty, so a new default
// there needs the same change here. Expressions are saved with their prefix instead of their last
// answer, so that they are evaluated again on loading. A picture set as a BLOB leaves m_strImageID
// empty and is not saved.
LONG Xe_Image::OnReqCache(Xe_NamedStrList& attributes) {
    if (!m_imageExpr.GetText().IsEmpty())
        XeComSave(attributes, u"ImageID", Xe_WString(u"expr:") + m_imageExpr.GetText());
    else if (!m_strImageID.IsEmpty())
        XeComSave(attributes, u"ImageID", m_strImageID);
    if (m_nStatic != 1) XeComSave(attributes, u"Static", Xe_WString(u"FALSE"));
    if (m_nRepeat != 0) XeComSave(attributes, u"Repeatcnt", m_nRepeat);
    if (m_strBorder.CompareNoCase(u"NONE") != 0) XeComSave(attributes, u"Border", m_strBorder);
    if (!m_strCursor.IsEmpty()) XeComSave(attributes, u"Cursor", m_strCursor);
    if (!m_textExpr.GetText().IsEmpty())
        XeComSave(attributes, u"Text", Xe_WString(u"expr:") + m_textExpr.GetText());
    else if (!m_strCaption.IsEmpty())
        XeComSave(attributes, u"Text", m_strCaption);
    if (m_nLeftMargin != -1) XeComSave(attributes, u"LeftMargin", m_nLeftMargin);
    // Stretch has no entry of its own, since it is only another view of m_nFillType; saving
    // FillType covers both.
    if (m_nFillType == 1) XeComSave(attributes, u"FillType", Xe_WString(u"STRETCH"));
    if (m_nFillType == 2) XeComSave(attributes, u"FillType", Xe_WString(u"TILE"));
    if (!XeComSame(m_strAlign, u"Center")) XeComSave(attributes, u"Align", m_strAlign);
    if (!XeComSame(m_strVAlign, u"Middle")) XeComSave(attributes, u"VAlign", m_strVAlign);
    if (m_bTransparent) XeComSave(attributes, u"Transparent", Xe_WString(u"TRUE"));
    if (m_bWordWrap) XeComSave(attributes, u"WordWrap", Xe_WString(u"TRUE"));
    return 0;
}

void Xe_Image::ApplyDomain() {
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    const Xe_WString text = domain->GetText();
    const int visible = domain->GetVisible(), enable = domain->GetEnable();
    // The text passes through set_Text, so a domain may supply an "expr:" text too. For visibility
    // and enabled state, -1 means the domain has no say, and the base setters are called directly.
    if (!text.IsEmpty()) set_Text(nullptr, Xe_Variant(text));
    if (visible != -1) Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)visible));
    if (enable != -1) Xe_Component::set_Enable(nullptr, Xe_Variant((LONG)enable));
}

XE_COM_DOMAIN_SETTER(Xe_Image)

// ---- helpers

void Xe_Image::RedrawIf(int erase) {
    // During initialisation, or while the Redraw property is off, setters only store their value;
    // a later paint picks it up.
    if (GetRedraw() == 1 && !IsInit()) Redraw(erase);
}

// The old bitmap is returned before the new one is made, so the component holds at most one list
// bitmap. The result may be null when there is no container.
HBITMAP Xe_Image::RemakeListBitmap() {
    GiveBackListBitmap();
    if (m_pContainer) m_hListBitmap = m_pContainer->CreateBitmap(m_strImageID);
    return m_hListBitmap;
}

void Xe_Image::GiveBackListBitmap() {
    if (m_hListBitmap && m_pContainer) m_pContainer->DestroyBitmap(m_hListBitmap);
    m_hListBitmap = nullptr;
}

// Answers a dataset only at run time, with both a dataset id and a column set and the dataset
// itself present. Callers take null to mean that no row is bound and keep the answer obtained from
// the container.
Xe_DatasetComp* Xe_Image::BoundDataset() {
    if (!m_pContainer || IsDesignTime() || m_strDatasetID.IsEmpty() || m_strColumn.IsEmpty())
        return nullptr;
    Xe_DatasetComp* comp = m_pContainer->GetDatasetComp(m_strDatasetID);
    return comp && comp->GetDataset() ? comp : nullptr;
}

LONG Xe_Image::FireLoadError(int code, const Xe_WString& text) {
    Xe_VariantList args;
    // The order must match nErrorCode, strErrorMsg in the event's row. A BLOB that fails to load
    // reports -1; a download reports the last code of its result.
    args.Add(Xe_Variant((LONG)code));
    args.Add(Xe_Variant(text));
    Xe_Variant answer;
    return FireEvent(kOnLoadError, &args, &answer);
}

// ---- the source

LONG Xe_Image::get_ImageID(const Xe_VariantList*, Xe_Variant& result) {
    if (!m_imageExpr.GetText().IsEmpty())
        return XeComAnswer(result, Xe_WString(u"expr:") + m_imageExpr.GetText());
    return XeComAnswer(result, m_strImageID);
}

LONG Xe_Image::set_ImageID(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_Buffer* blob = nullptr;
    if (value.vt == XE_VAR_STRING) {
        const Xe_WString s = value.ToString();
        const bool held = !m_imageExpr.GetText().IsEmpty();
        // With an expression held, the new text is compared without its five-character prefix.
        // Setting "expr:pic" again while "pic" is held returns here, and nothing is evaluated or
        // loaded twice.
        const Xe_WString same = held ? (s.GetLength() >= 5 ? s.Mid(5) : Xe_WString()) : s;
        if (same.CompareNoCase(held ? m_imageExpr.GetText() : m_strImageID) == 0) return 0;
        m_strImageID = s;
        m_nSourceKind = GetImageSourceKind(s);
    } else if (value.vt == XE_VAR_BLOB) {
        m_strImageID.Empty();
        m_nSourceKind = -2;
        blob = value.GetConstBinary();
    } else if (value.vt == XE_VAR_NULL) {
        m_strText.Empty();
        m_strImageID.Empty();
        m_nSourceKind = -1;
    }
    // A BLOB or null has emptied m_strImageID by now, so it takes the else branch and drops the
    // held expression. For an expression, m_strImageID ends up with the answer and m_imageExpr
    // keeps the source text.
    if (StartsExpr(m_strImageID)) {
        m_imageExpr.SetExpr(ExprPart(m_strImageID));
        Xe_Variant answer;
        if (m_pContainer) m_imageExpr.ExecExpr(m_pContainer, answer);
        m_strImageID = answer.ToString();
    } else {
        m_imageExpr.SetExpr(u"");
    }
    // Declared outside the block on purpose: blob may point into this answer, and it is read only
    // further down, when the bytes are copied.
    Xe_Variant rowAnswer;
    // With a bound dataset the expression runs a second time, now against the current row, and
    // that answer replaces the container's. The source kind is worked out again from it, since one
    // row may give a file name and another a BLOB.
    if (Xe_DatasetComp* bound = BoundDataset(); bound && !m_imageExpr.GetText().IsEmpty()) {
        m_context.SetDefaultDataset(bound->GetDataset());
        m_context.SetRowPosition(bound->GetRowPosition(), -1, 0, -1);
        const Xe_WString expression = m_imageExpr.GetText();
        m_imageExpr.SetExpr(expression);
        m_imageExpr.ExecExpr(&m_context, rowAnswer);
        Xe_WString shown;
        if (rowAnswer.vt == XE_VAR_STRING && !rowAnswer.ToString().IsEmpty()) {
            shown = rowAnswer.ToString();
            m_strImageID = shown;
            m_nSourceKind = GetImageSourceKind(shown);
        } else if (rowAnswer.vt == XE_VAR_BLOB) {
            m_nSourceKind = -2;
            blob = rowAnswer.GetConstBinary();
        } else if (rowAnswer.vt != XE_VAR_NULL && rowAnswer.vt != XE_VAR_STRING) {
            shown = rowAnswer.ToString();
        }
        if (!XeComSame(m_strText, shown)) {
            m_strText = shown;
            if (GetRedraw() == 1) Redraw(1);
        }
    }
    if (GetImageWnd() && !IsInit() && GetRedraw() == 1) {
        // The running animation is stopped before the source changes, so that it does not go on
        // drawing the old picture over the new state.
        GetImageWnd()->StopAnimation();
        if (IsStatic()) Redraw(1);
    }
    // An empty id means no picture, except for a BLOB, which never has an id. The list bitmap and
    // the loaded picture are separate holdings, so each is released here.
    if (m_strImageID.IsEmpty() && m_nSourceKind != -2) {
        if (m_nSourceKind == -1 && m_hListBitmap) {
            GiveBackListBitmap();
            RedrawIf(1);
        }
        if (GetImageWnd()) GetImageWnd()->UnloadPicture();
        RedrawIf(1);
        return 0;
    }
    if (m_nSourceKind == -1) {
        RemakeListBitmap();
        RedrawIf(1);
        return 0;
    }
    if (m_nSourceKind == -2) {
        const Xe_Buffer bytes = blob ? *blob : Xe_Buffer();
        if (!GetImageWnd()) {
            // Kept for the window object, which shows it when it is made.
            m_pendingBlob = bytes;
            m_bBlobWaiting = 1;
            return 0;
        }
        return ShowBlob(bytes);
    }
    // OnCreateComponent requests the picture once initialisation has built the window, so starting
    // here as well would fetch it twice.
    if (IsInit()) return 0;
    return StartDownload(&m_pPending);
}

// Needs the window object; set_ImageID keeps the bytes aside when there is none. The paint
// rectangle is set before the redraw, which draws into it.
LONG Xe_Image::ShowBlob(const Xe_Buffer& bytes) {
    if (!GetImageWnd()->LoadPicture(bytes)) {
        FireLoadError(-1, Xe_WString(u"Fail to Loading BLOB image data"));
        if (GetRedraw() == 1) Redraw(1);
        return -1;
    }
    GetImageWnd()->SetPaintRect(GetRect());
    if (GetRedraw() == 1) Redraw(1);
    Xe_Variant answer;
    return FireEvent(kOnLoadCompleted, nullptr, &answer);
}

LONG Xe_Image::StartDownload(Xe_CommParam** pending) {
    if (!m_pContainer) return 0;
    // With LastLoadDataOnly set, a newer request stops the one still pending, so an older answer
    // cannot arrive later and replace the newer picture. A job that ran inline is left alone.
    if (m_bLastLoadOnly && m_pPending && !m_pPending->m_bRanInline) m_pPending->Stop();
    m_pPending = nullptr;
    const LONG code =
        m_pContainer->AddScriptLoader(this, m_strImageID, Xe_WString(u"User"), pending);
    if (code != 0) m_pPending = nullptr;
    return code;
}

LONG Xe_Image::OnLoadScript(Xe_CommParam* job) {
    if (!job) return 0;
    if (!GetImageWnd()) {
        m_pPending = nullptr;
        return 0;
    }
    // A static image gives up its old picture whatever the job brought. A windowed one keeps its
    // picture until LoadPicture is called.
    if (IsStatic()) GetImageWnd()->UnloadPicture();
    Redraw(1);
    if ((int)job->m_result < 0) {
        Xe_WString text;
        Xe_MsgView view;
        view.GetMsgStr(job->m_nCodePage, text, &job->m_result, XE_MSGVIEW_DECCODE, u':', 0, 0);
        // Compared first because a newer download may already be pending and must stay tracked. It
        // is cleared before the event, so a handler that sets ImageID does not find this finished
        // job and stop it.
        if (m_pPending == job) m_pPending = nullptr;
        FireLoadError(job->m_result.GetLastCode(), text);
        return 0;
    }
    Xe_WString path;
    // The picture is decoded from the answer in memory; the path is used only in the error message
    // below. Even so, a job that cannot be written to the cache, or has no path there, ends here
    // without loading and without an event.
    if (!job->WriteCacheFile() || (path = m_pContainer->GetCacheFilePath(job)).IsEmpty()) {
        if (m_pPending == job) m_pPending = nullptr;
        return 0;
    }
    const int loaded = GetImageWnd()->LoadPicture(job->m_answer);
    GetImageWnd()->SetRepeatCount(m_nRepeat);
    if (m_pPending == job) m_pPending = nullptr;
    if (!loaded) {
        job->m_result.AddMsg(kImageNotLoaded, kSource, __LINE__, (const WCHAR*)path,
                             (const WCHAR*)m_strID, (const WCHAR*)nullptr);
        FireLoadError(job->m_result.GetLastCode(), job->m_result.GetMessageStr());
        return 0;
    }
    GetImageWnd()->SetPaintRect(GetRect());
    if (GetRedraw() == 1) Redraw(1);
    Xe_Variant answer;
    FireEvent(kOnLoadCompleted, nullptr, &answer);
    return 0;
}

// ---- the rows' apply steps

void Xe_Image::ApplyCursor() {
    if (GetImageWnd()) GetImageWnd()->SetCursorName(m_strCursor);
}

// ---- properties

LONG Xe_Image::get_Static(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nStatic != 0 ? 1 : 0);
}

LONG Xe_Image::set_Static(const Xe_VariantList*, const Xe_Variant& value) {
    // Taken before the window exists, or in design mode; at run time the kind of
    // window stays what it was made as.
    if (m_nStatic != -1 && !IsDesignTime()) return 0;
    m_nStatic = XeComIsTrue(value);
    if (IsInit() || !IsDesignTime()) return 0;
    const bool windowed = m_window.Handle() != nullptr;
    // The window is rebuilt only when its kind disagrees with the new value: static (1) while a
    // window handle exists, or not static (0) while there is none.
    if (m_nStatic == (windowed ? 1 : 0)) Remake(windowed);
    return 0;
}

void Xe_Image::Remake(bool wasWindowed) {
    CWnd* wrapper = m_window.Wrapper();
    // The form's tool tip follows the window: the old window's goes with it and the
    // new window gets one; a static image has no window to show it over.
    const bool tip = m_pContainer && !m_strToolTip.IsEmpty();
    // The tool tip is removed while the old window still exists. Destroying the window first would
    // leave the form with a tip for a window that is gone.
    if (wasWindowed && tip) m_pContainer->DeleteToolTip(wrapper, 0);
    if (GetImageWnd()) GetImageWnd()->UnloadPicture();
    m_window.Destroy();
    OnCreateComponent(nullptr, nullptr, XeComTakeControlId(m_pContainer));
    OnSetVisible(GetVisible());
    if (m_window.Handle() && tip) m_pContainer->AddToolTip(wrapper, m_strToolTip, 0);
}

LONG Xe_Image::get_Repeatcnt(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nRepeat);
}

LONG Xe_Image::set_Repeatcnt(const Xe_VariantList*, const Xe_Variant& value) {
    const int count = (int)value.ToInteger();
    if (count == m_nRepeat) return 0;
    m_nRepeat = count;
    if (GetImageWnd()) GetImageWnd()->SetRepeatCount(count);
    // In the designer the animation is restarted at once, so that the new count can be seen. At
    // run time the count is only passed on.
    if (IsDesignTime() && !IsInit() && GetImageWnd()) {
        GetImageWnd()->StopAnimation();
        Xe_Variant ignored;
        method_RepeatStart(nullptr, ignored);
    }
    return 0;
}

LONG Xe_Image::get_Text(const Xe_VariantList*, Xe_Variant& result) {
    if (!m_textExpr.GetText().IsEmpty())
        return XeComAnswer(result, Xe_WString(u"expr:") + m_textExpr.GetText());
    return XeComAnswer(result, m_strCaption);
}

LONG Xe_Image::set_Text(const Xe_VariantList*, const Xe_Variant& value) {
    m_strCaption = value.ToString();
    if (StartsExpr(m_strCaption)) {
        m_textExpr.SetExpr(ExprPart(m_strCaption));
        Xe_Variant answer;
        if (m_pContainer) m_textExpr.ExecExpr(m_pContainer, answer);
        m_strCaption = answer.ToString();
    }
    // The answer from the container stands unless a dataset is bound; then the expression runs
    // again for the current row. m_strCaption takes that answer, and the image is redrawn only if
    // the text on show, m_strText, differs.
    if (Xe_DatasetComp* bound = BoundDataset(); bound && !m_textExpr.GetText().IsEmpty()) {
        m_context.SetDefaultDataset(bound->GetDataset());
        m_context.SetRowPosition(bound->GetRowPosition(), -1, 0, -1);
        const Xe_WString expression = m_textExpr.GetText();
        m_textExpr.SetExpr(expression);
        Xe_Variant answer;
        m_textExpr.ExecExpr(&m_context, answer);
        m_strCaption = answer.ToString();
        const Xe_WString shown = XeComAnswerText(answer);
        if (!XeComSame(m_strText, shown)) {
            m_strText = shown;
            RedrawIf(1);
        }
        return 0;
    }
    RedrawIf(1);
    return 0;
}

LONG Xe_Image::get_Stretch(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nFillType == 1 ? 1 : 0);
}

LONG Xe_Image::set_Stretch(const Xe_VariantList*, const Xe_Variant& value) {
    // Stretch and FillType write the same field, so the last one set wins. After FillType TILE
    // (2), setting Stretch to FALSE leaves 0, which reads back as NONE.
    const int fill = XeComIsTrue(value) ? 1 : 0;
    if (fill == m_nFillType) return 0;
    m_nFillType = fill;
    RedrawIf(1);
    return 0;
}

LONG Xe_Image::get_FillType(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nFillType == 1   ? u"STRETCH"
                               : m_nFillType == 2 ? u"TILE"
                                                  : u"NONE");
}

LONG Xe_Image::set_FillType(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // A negative answer from the choice parser is raised to 0, so it is treated as NONE.
    const int fill = std::max(0, XeComParseChoice(u"NONE,STRETCH,TILE", text));
    if (fill == m_nFillType) return 0;
    m_nFillType = fill;
    RedrawIf(1);
    return 0;
}

LONG Xe_Image::get_Align(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strAlign);
}

LONG Xe_Image::set_Align(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    if (text.CompareNoCase(u"CENTER") == 0) {
        m_nTextFormat = 1;
    } else if (text.CompareNoCase(u"RIGHT") == 0) {
        // VCENTER below is the one value that also changes the vertical alignment. Texts not
        // listed become Left, so m_strAlign and m_nTextFormat (0 left, 1 centre, 2 right) always
        // agree after this setter.
        m_nTextFormat = 2;
    } else if (text.CompareNoCase(u"VCENTER") == 0) {
        m_nTextFormat = 1;
        m_strVAlign = u"Middle";
    } else {
        m_nTextFormat = 0;
        text = u"Left";
    }
    m_strAlign = text;
    RedrawIf(0);
    return 0;
}

LONG Xe_Image::get_VAlign(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strVAlign);
}

LONG Xe_Image::set_VAlign(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // The caller's own spelling of Middle or Bottom is kept; everything else, an empty text
    // included, is stored as "Top".
    const bool kept = text.CompareNoCase(u"Middle") == 0 || text.CompareNoCase(u"Bottom") == 0;
    m_strVAlign = kept ? text : Xe_WString(u"Top");
    RedrawIf(0);
    return 0;
}

LONG Xe_Image::get_Transparent(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_bTransparent ? u"TRUE" : u"FALSE");
}

LONG Xe_Image::set_Transparent(const Xe_VariantList*, const Xe_Variant& value) {
    const int on = XeComIsTrue(value);
    if (on != m_bTransparent && !IsInit()) {
        if (GetImageWnd()) GetImageWnd()->SetTransparent(on);
    }
    if (on != m_bTransparent && !IsInit() && GetRedraw() == 1) {
        // The field is set before redrawing, so that the paint sees the new state. Turning
        // transparency on redraws the whole container, because what lies behind the image must be
        // painted again; turning it off needs only the image itself.
        m_bTransparent = on;
        if (on && m_pContainer)
            m_pContainer->Redraw(1);
        else
            Redraw(1);
    }
    m_bTransparent = on;
    return 0;
}

LONG Xe_Image::set_Border(const Xe_VariantList*, const Xe_Variant& value) {
    SetBorderInfo(value.ToString());
    if (IsInit() || GetRedraw() != 1) return 0;
    if (m_bTransparent && m_pContainer)
        m_pContainer->Redraw(1);
    else
        OnRedraw(1);
    return 0;
}

// ---- methods

LONG Xe_Image::method_RepeatStart(const Xe_VariantList*, Xe_Variant& result) {
    result = Xe_Variant((LONG)0);
    if (!GetImageWnd()) return 0;
    GetImageWnd()->ResetFinished();
    if (GetImageWnd()->Handle()) {
        InvalidateRect(GetImageWnd()->Handle(), nullptr, TRUE);
    } else {
        GetImageWnd()->SetPaintRect(GetRect());
        Redraw(1);
    }
    return 0;
}

LONG Xe_Image::method_RepeatStop(const Xe_VariantList*, Xe_Variant& result) {
    result = Xe_Variant((LONG)0);
    if (GetImageWnd()) GetImageWnd()->StopAnimation();
    return 0;
}

LONG Xe_Image::method_GetImageSize(const Xe_VariantList*, Xe_Variant& result) {
    if (GetImageWnd()) {
        result = GetImageWnd()->GetImageSize();
    } else {
        // Without a window object the answer is still a list of two numbers, 0 and 0, so a script
        // can read both entries without testing first.
        Xe_VariantList none;
        none.Add(Xe_Variant((LONG)0));
        none.Add(Xe_Variant((LONG)0));
        result = Xe_Variant(none);
    }
    return 0;
}
