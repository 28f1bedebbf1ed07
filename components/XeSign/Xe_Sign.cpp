// The signature pad component: its member tables, its properties and methods, the
// signature data it takes and gives, the background image it loads or downloads, and
// the attributes it saves.
#include "components/XeSign/Xe_Sign.h"

#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XeClassLib/Xe_Compress.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_MessageList.h"
#include "components/XeSign/Xe_SignSettings.h"
#include "components/XeSign/Xe_SignWin32.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

// Runs the component side of a signature pad, while its window holds the pixels. A value comes in
// through set_Value, is decoded, checked by IsSignatureData and given to the window; it goes out
// through GetSignatureData, which serves both get_Value and NotifyValueChanged. Data that arrives
// before the window exists waits in m_pendingData until OnCreateComponent shows it. Loaded data
// disables the window, and Empty enables it again. The window pointer can be null at any stage
// before creation or after destruction, so methods test it before use.
Xe_SignSettings& Xe_SignSettings::Get() {
    static Xe_SignSettings settings;
    return settings;
}

namespace {

constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr LONG kBadData = XE_MSG_BAD_INPUT_DATA;
constexpr LONG kNotSaved = XE_MSG_FILE_SAVE;
constexpr const char* kSource = "Xe_Sign";
constexpr const WCHAR kPrompt[] = u"Sign here for this area.";
constexpr const WCHAR kNotice[] = u"Exist the signed data.";

// These macros name the row accessors for the tables below. OWN builds a property row that has
// both a getter and a setter in this class and takes its description from the name. They are
// undefined once the tables' rows are written.
#define G(name) XE_COM_GET(Xe_Sign, name)
#define S(name) XE_COM_SET(Xe_Sign, name)
#define M(name) XE_COM_METHOD(Xe_Sign, name)
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)

} // namespace

// Each row ties a script property to its accessors. Base rows keep the base's accessors unless
// Setter replaces one: Text and the four colours do so, because their setters here also repaint or
// renew the colour table. WordWrap and Compress are bound straight to their fields and have no
// hand-written setter.
std::vector<Xe_ComWrittenProp> Xe_Sign::WrittenProps() {
    return {
        XeComBaseProp(u"ID"),
        XeComBaseProp(u"Left").Describe(u"LEFT Property"),
        XeComBaseProp(u"Top").Describe(u"TOP Property"),
        XeComBaseProp(u"Right").Describe(u"RIGHT Property"),
        XeComBaseProp(u"Bottom").Describe(u"BOTTOM Property"),
        XeComBaseProp(u"Width").Describe(u"WIDTH Property"),
        XeComBaseProp(u"Height").Describe(u"HEIGHT Property"),
        XeComBaseProp(u"UserData"),
        XeComBaseProp(u"Visible").Describe(u"VISIBLE Property"),
        XeComBaseProp(u"Redraw"),
        XeComBaseProp(u"Font").Default(u"Default,-1"),
        XeComBaseProp(u"FontName").Default(u"Default"),
        XeComBaseProp(u"FontSize").Default(u"-1"),
        XeComBaseProp(u"DisplayFontName"),
        XeComBaseProp(u"DisplayFontSize"),
        XeComBaseProp(u"Border"),
        XeComBaseProp(u"BorderColor").Default(u"black"),
        XeComBaseProp(u"DkShadowColor"),
        XeComBaseProp(u"Hilight3dColor"),
        XeComBaseProp(u"ShadowColor"),
        XeComBaseProp(u"Face3dColor"),
        XeComBaseProp(u"Light3dColor"),
        XeComBaseProp(u"TabOrder"),
        XeComBaseProp(u"TabStop"),
        XeComBaseProp(u"Enable"),
        XeComBaseProp(u"BindDataset"),
        XeComBaseProp(u"Column"),
        XeComBaseProp(u"Text").Setter(S(Text)).DispId(-1).Kind(22).Default(
            u"Sign here for this area"),
        OWN(Value, 25, u"", u"", 2).DispId(1),
        XeComBaseProp(u"Color").Setter(S(Color)),
        XeComBaseProp(u"BkColor").Setter(S(BkColor)).Describe(u"BKColor Property"),
        XeComBaseProp(u"DisableColor").Setter(S(DisableColor)),
        XeComBaseProp(u"DisableBkColor").Setter(S(DisableBkColor)),
        XE_COM_FIELD(Xe_Sign, WordWrap, m_bWordWrap, Bool, 2, u"", u"FALSE", 2, XeComRepaint,
                     XE_COM_ON_CHANGE),
        OWN(BkImageID, 3, u"", u"", 1),
        OWN(Align, 15, u"Left,Center,Right", u"Center", 2),
        OWN(Valign, 15, u"Top,Middle,Bottom", u"Middle", 2),
        OWN(DisplaySignedData, 2, u"", u"TRUE", 1),
        OWN(DisplaySignedDataText, 22, u"", kNotice, 2),
        XE_COM_FIELD(Xe_Sign, Compress, m_bCompress, Bool, 2, u"", u"FALSE", 1),
        XeComBaseProp(u"LayoutRtl"),
    };
}

namespace {

// The number after the accessor, 0 for Clear and 2 for SaveFile, agrees with the argument count
// that the method's body checks; change both together.
std::vector<Xe_ComWrittenMethod> SignMethods() {
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
        XeComBaseMethod(u"SetFont"),
        XeComBaseMethod(u"MoveWindow"),
        XeComBaseMethod(u"SetFocus"),
        XeComOwnMethod(u"Clear", M(Clear), 0, 1, u"Clear()"),
        XeComOwnMethod(u"SaveFile", M(SaveFile), 2, 1, u"SaveFile(Type, FilePath)"),
    };
}

#undef OWN
#undef G
#undef S
#undef M

std::vector<_EXPR_OBJEVENT_INFO> SignEvents() {
    return XeComEvents({XeComEv::Focus, XeComEv::OnRButtonDownSpaced, XeComEv::OnRButtonUpSpaced});
}

// The 41 here and the 8 below equal the rows that WrittenProps and SignMethods give, so adding or
// removing a row changes the number too.
Xe_ComPropTable s_props("Xe_Sign properties", 41, Xe_ComDefaults::Common, Xe_Sign::WrittenProps());
Xe_ComMethodTable s_methods("Xe_Sign methods", 8, SignMethods());
Xe_ComEventTable s_events("Xe_Sign events", 4, SignEvents());

// "TRUE" in any case or "1".
int IsOn(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    return text.CompareNoCase(u"TRUE") == 0 || text.Compare(u"1") == 0 ? 1 : 0;
}

bool Same(const Xe_WString& a, const Xe_WString& b) {
    return xe_strcmp2W(a, b) == 0;
}

LONG Answer(Xe_Variant& result, int value) {
    result = Xe_Variant((LONG)value);
    return 0;
}

// Puts the value together byte by byte, lowest first, so neither alignment nor the machine's byte
// order matters: 3E 00 00 00 gives 62. The shifts are done unsigned to keep the top byte out of
// signed overflow. A set top bit gives a negative number, which callers have to expect.
int32_t Read32(const BYTE* p) {
    return (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) |
                     ((uint32_t)p[3] << 24));
}

int Read16(const BYTE* p) {
    return (int)p[0] | ((int)p[1] << 8);
}

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_Sign, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_Sign, s_events)

Xe_Sign::Xe_Sign() {
    SetUseDefaultBind(1);
    SetComponentStyle(XE_COMSTYLE_WINDOW);
}

Xe_Sign::~Xe_Sign() {
    *m_life = 0;
    if (m_pSignWnd) m_pSignWnd->Release();
    m_pSignWnd = nullptr;
}

// ---- the base's operations

const WCHAR* Xe_Sign::GetDefaultProp() const {
    return u"Value";
}

CWnd* Xe_Sign::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int controlId) {
    // A second creation lets the earlier window go first, so the component holds one window at a
    // time.
    if (m_pSignWnd) {
        m_pSignWnd->Release();
        m_pSignWnd = nullptr;
    }
    m_pSignWnd = new Xe_SignWin32(this);
    HWND parent = m_pContainer ? m_pContainer->GetHandle() : nullptr;
    // When creation fails, m_pendingData is left as it was, and a later creation can still show
    // it.
    if (!m_pSignWnd->Create((UINT)controlId, parent, GetRect())) {
        m_pSignWnd->Release();
        m_pSignWnd = nullptr;
        return nullptr;
    }
    CreateComponent(m_pSignWnd);
    if (!m_pendingData.IsEmpty() && m_pSignWnd) {
        // The data is copied and the member emptied before loading, so the same data is not loaded
        // again by a later creation. The window is then disabled, as set_Value does, because a
        // disabled window gets no mouse input and the loaded signature can't be drawn over.
        const Xe_Buffer data = m_pendingData;
        m_pendingData.Empty();
        m_pSignWnd->LoadBitmapData(data, (size_t)data.GetLength());
        if (m_pSignWnd->m_hWnd) ::EnableWindow(m_pSignWnd->m_hWnd, FALSE);
    }
    return m_pSignWnd;
}

LONG Xe_Sign::OnDestroyComponent() {
    if (m_pSignWnd) m_pSignWnd->Release();
    m_pSignWnd = nullptr;
    // The base's pointer is cleared along with the pad's own, or it would go on pointing at a
    // window already released.
    m_pWnd = nullptr;
    return 0;
}

LONG Xe_Sign::OnSetEnable(int enable) {
    // The enabled and disabled states paint in different colour pairs, so a change of state needs
    // the colour table made anew even when no colour property changed.
    if (m_pSignWnd) m_pSignWnd->RenewColourTable();
    return Xe_Component::OnSetEnable(enable);
}

// These values are the ones OnReqCache leaves out when it saves. A default changed here has to
// change there too, or a saved form would come back with a different value.
LONG Xe_Sign::OnDefaultProperty() {
    m_strBkImageID.Empty();
    m_nBkImageKind = -1;
    m_align = Xe_Variant(u"Center");
    m_valign = Xe_Variant(u"Middle");
    m_strText = kPrompt;
    m_bWordWrap = 0;
    SetBorderInfo(Xe_WString(u"FLAT"));
    m_bDisplaySignedData = 0;
    m_strDisplaySignedDataText = kNotice;
    m_bCompress = 0;
    return 0;
}

LONG Xe_Sign::GetDefaultBorderValue(Xe_WString& border) {
    border = u"FLAT";
    return 0;
}

// Writes an attribute just when it differs from the value OnDefaultProperty sets, so an untouched
// pad adds nothing to the list. The switches are written as TRUE alone; being off is expressed by
// the attribute's absence.
LONG Xe_Sign::OnReqCache(Xe_NamedStrList& attributes) {
    auto put = [&](const WCHAR* name, const Xe_WString& value) {
        attributes.AddStr(name, value, 1);
    };
    const Xe_WString on(u"TRUE");
    if (!m_strBkImageID.IsEmpty()) put(u"BkImageID", m_strBkImageID);
    if (!Same(GetAlignText(), u"Center")) put(u"Align", GetAlignText());
    if (!Same(GetValignText(), u"Middle")) put(u"Valign", GetValignText());
    if (!Same(m_strText, kPrompt)) put(u"Text", m_strText);
    if (m_bWordWrap) put(u"WordWrap", on);
    if (GetBorder() != 4) put(u"Border", m_strBorder);
    if (m_bDisplaySignedData) put(u"DisplaySignedData", on);
    if (!Same(m_strDisplaySignedDataText, kNotice))
        put(u"DisplaySignedDataText", m_strDisplaySignedDataText);
    if (m_bCompress) put(u"Compress", on);
    return 0;
}

LONG Xe_Sign::OnApplyData(const Xe_VariantList*, Xe_Variant&) {
    // Nothing is sent to the binding while the component is still initialising.
    if (!IsInit()) NotifyValueChanged();
    return 0;
}

LONG Xe_Sign::OnLoadCompleted(const Xe_WString&, int, const Xe_WString&, int) {
    return 0;
}
LONG Xe_Sign::OnFail(const Xe_WString&, int, const Xe_WString&) {
    return 0;
}
LONG Xe_Sign::CanColumnChange(const Xe_WString&, const Xe_WString&, const Xe_Variant&,
                              const Xe_Variant&, int) {
    return 0;
}
LONG Xe_Sign::OnColumnChanged(const Xe_WString&, const Xe_WString&, const Xe_Variant&,
                              const Xe_Variant&, int) {
    return 0;
}
LONG Xe_Sign::CanRowPosChange(const Xe_WString&, int, int) {
    return 0;
}
LONG Xe_Sign::OnRowPosChanged(const Xe_WString&, int, int) {
    return 0;
}
LONG Xe_Sign::OnRowInserted(const Xe_WString&, int, int) {
    return 0;
}
LONG Xe_Sign::OnRowDeleting(const Xe_WString&, int, int) {
    return 0;
}
LONG Xe_Sign::OnRowDeleted(const Xe_WString&, int, int) {
    return 0;
}

// ---- signature data

int Xe_Sign::IsSignatureData(const BYTE* data, size_t size, int* width, int* height) {
    // The size test comes first because the reads below use fixed offsets inside the 62-byte
    // header.
    if (!data || size < (size_t)XE_SIGN_HEADER_SIZE) return 0;
    if (data[0] != 'B' || data[1] != 'M' || Read32(data + 10) != XE_SIGN_HEADER_SIZE) return 0;
    const int w = Read32(data + 18), h = Read32(data + 22);
    const int maxSide = Xe_SignSettings::Get().GetMaxSide();
    if (Read16(data + 26) != 1 || Read16(data + 28) != 1 || Read32(data + 30) != 0) return 0;
    // Limiting both sides before GetBitsSize keeps its product small, and refuses a negative
    // height, which BMP uses for rows stored top down.
    if (w < 1 || h < 1 || w > maxSide || h > maxSide) return 0;
    // Subtracting from size, already known to be at least 62, avoids an overflow that adding could
    // bring. BMP pads rows to 4 bytes: 100 pixels of one bit need 13 bytes, stored as 16, so 50
    // rows take 800 and the data must hold 862 bytes. Extra bytes after the rows are accepted.
    if (size - XE_SIGN_HEADER_SIZE < (size_t)Xe_SignWin32::GetBitsSize(w, h)) return 0;
    if (width) *width = w;
    if (height) *height = h;
    return 1;
}

bool Xe_Sign::GetSignatureData(Xe_Buffer& data) {
    // Emptied first, so a false answer comes with an empty buffer and not with the caller's
    // earlier content.
    data.Empty();
    if (!m_pSignWnd || !m_pSignWnd->HasSignature()) return false;
    m_pSignWnd->WriteBitmapData(data);
    if (m_bCompress) {
        Xe_Compress compress;
        Xe_Buffer framed;
        // If encoding fails, data keeps the plain BMP and the answer is still true.
        if (compress.Encode(data, framed, 1, -1) == 0) data = framed;
    }
    return true;
}

void Xe_Sign::NotifyValueChanged() {
    Xe_Variant value;
    Xe_Buffer data;
    // Without a signature the variant stays as constructed, and the change is still announced,
    // which is how a cleared pad reaches the binding.
    if (GetSignatureData(data)) value = data;
    FireOnChanged(Xe_WString(u"Value"), value);
}

LONG Xe_Sign::get_Value(const Xe_VariantList*, Xe_Variant& result) {
    Xe_Buffer data;
    if (GetSignatureData(data))
        result = data;
    else
        result.Clear();
    return 0;
}

void Xe_Sign::Empty() {
    // Waiting data is dropped as well, or clearing the value before the window exists would be
    // undone when it is created.
    m_pendingData.Empty();
    if (!m_pSignWnd) return;
    // IsLoaded is asked before ClearCanvas, while the pad still holds the loaded data. A component
    // disabled by its Enable property stays disabled.
    if (GetEnable() && m_pSignWnd->IsLoaded() && m_pSignWnd->m_hWnd)
        ::EnableWindow(m_pSignWnd->m_hWnd, TRUE);
    m_pSignWnd->ClearCanvas();
}

LONG Xe_Sign::set_Value(const Xe_VariantList*, const Xe_Variant& value) {
    HWND hwnd = m_pSignWnd ? m_pSignWnd->m_hWnd : nullptr;
    if (!IsInit() && hwnd) {
        // The request event can run script that deletes this component. The weak pointer is taken
        // before the call, and once it has expired no member may be touched, so the method returns
        // at once.
        const std::weak_ptr<int> alive = m_life;
        const LONG refused = FireOnRequestEdit(Xe_WString(u"Value"));
        if (alive.expired()) return 0;
        // The handle is read again because the script may have destroyed or replaced the window.
        // The answer decides whether the window is enabled: it takes 0 from the event and an
        // enabled component. The value itself is still handled below.
        hwnd = m_pSignWnd ? m_pSignWnd->m_hWnd : nullptr;
        if (hwnd) ::EnableWindow(hwnd, refused == 0 && GetEnable() ? TRUE : FALSE);
    }
    const Xe_Buffer* blob = value.vt == XE_VAR_BLOB ? value.GetConstBinary() : nullptr;
    // Null, a blob without bytes and an empty string all clear the pad. Clearing here does not
    // call NotifyValueChanged, unlike method_Clear. Any other type, such as a number or a
    // non-empty string, falls through to the bad-data report.
    const bool empty = value.vt == XE_VAR_NULL ||
                       (value.vt == XE_VAR_BLOB && (!blob || blob->IsEmpty())) ||
                       (value.vt == XE_VAR_STRING && value.ToString().IsEmpty());
    if (empty) {
        Empty();
        return 0;
    }
    if (blob) {
        Xe_Compress compress;
        Xe_Buffer data;
        // Decoding comes first, as the header check needs the plain BMP. If either step fails, the
        // signature already shown stays and the code is reported.
        if (compress.Decode(*blob, data) == 0 &&
            IsSignatureData(data, (size_t)data.GetLength(), nullptr, nullptr)) {
            if (!m_pSignWnd) {
                // Shown once the window is made.
                m_pendingData = data;
                return 0;
            }
            m_pSignWnd->LoadBitmapData(data, (size_t)data.GetLength());
            if (m_pSignWnd && m_pSignWnd->m_hWnd) ::EnableWindow(m_pSignWnd->m_hWnd, FALSE);
            return 0;
        }
    }
    return ReportMember(kBadData, u"Value()", false);
}

LONG Xe_Sign::ReportMember(int code, const WCHAR* member, bool always) {
    // The code is given back in each case, reported or not, so callers can return the result of
    // this call directly.
    if (!m_pContainer || (!always && !m_pContainer->IsSystemLogMode())) return code;
    Xe_Result result;
    result.AddMsg(code, kSource, __LINE__, (const WCHAR*)m_strID, member, (const WCHAR*)nullptr);
    m_pContainer->OnSystemError(result);
    return code;
}

// ---- properties

void Xe_Sign::RedrawWhen(bool condition) {
    if (condition && !IsInit()) Redraw(1);
}

LONG Xe_Sign::set_Text(const Xe_VariantList* args, const Xe_Variant& value) {
    // Without a form the base handles the text. With one, the text is kept here, and the repaint
    // depends on the Redraw property.
    if (!m_pContainer) return Xe_Component::set_Text(args, value);
    const Xe_WString text = value.ToString();
    if (Same(text, m_strText)) return 0;
    m_strText = text;
    RedrawWhen(GetRedraw() == 1);
    return 0;
}

void Xe_Sign::RenewColoursOf(int enabled) {
    // Color and BkColor pass 1, the Disable pair passes 0. Setting DisableColor on an enabled pad
    // therefore leaves the table alone; OnSetEnable renews it when the pad is later disabled.
    if (m_pSignWnd && m_pSignWnd->m_hWnd && GetEnable() == enabled) m_pSignWnd->RenewColourTable();
}

// Colours of the enable state the pad paints in reach the canvas at its next drawing.
#define XE_SIGN_COLOUR_SETTER(name, enabled)                                                       \
    LONG Xe_Sign::set_##name(const Xe_VariantList* args, const Xe_Variant& value) {                \
        RenewColoursOf(enabled);                                                                   \
        return Xe_Component::set_##name(args, value);                                              \
    }
XE_SIGN_COLOUR_SETTER(Color, 1)
XE_SIGN_COLOUR_SETTER(BkColor, 1)
XE_SIGN_COLOUR_SETTER(DisableColor, 0)
XE_SIGN_COLOUR_SETTER(DisableBkColor, 0)
#undef XE_SIGN_COLOUR_SETTER

LONG Xe_Sign::get_DisplaySignedData(const Xe_VariantList*, Xe_Variant& result) {
    return Answer(result, m_bDisplaySignedData);
}

LONG Xe_Sign::set_DisplaySignedData(const Xe_VariantList*, const Xe_Variant& value) {
    const int on = IsOn(value);
    if (on == m_bDisplaySignedData) return 0;
    m_bDisplaySignedData = on;
    // The switch concerns loaded data, so a pad without any is not repainted.
    RedrawWhen(m_pSignWnd && m_pSignWnd->IsLoaded());
    return 0;
}

LONG Xe_Sign::get_DisplaySignedDataText(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strDisplaySignedDataText;
    return 0;
}

LONG Xe_Sign::set_DisplaySignedDataText(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // At design time a text equal to the component's own ID is ignored and the present text stays.
    if (IsDesignTime() && Same(text, m_strID)) return 0;
    if (Same(text, m_strDisplaySignedDataText)) return 0;
    m_strDisplaySignedDataText = text;
    // The notice matters when data is loaded and its display is off; in other states a new text
    // needs no repaint.
    RedrawWhen(m_pSignWnd && m_pSignWnd->IsLoaded() && !m_bDisplaySignedData);
    return 0;
}

LONG Xe_Sign::get_Align(const Xe_VariantList*, Xe_Variant& result) {
    result = m_align;
    return 0;
}

LONG Xe_Sign::set_Align(const Xe_VariantList*, const Xe_Variant& value) {
    if (m_align == value) return 0;
    m_align = value;
    RedrawWhen(true);
    return 0;
}

LONG Xe_Sign::get_Valign(const Xe_VariantList*, Xe_Variant& result) {
    result = m_valign;
    return 0;
}

LONG Xe_Sign::set_Valign(const Xe_VariantList*, const Xe_Variant& value) {
    if (m_valign == value) return 0;
    m_valign = value;
    RedrawWhen(true);
    return 0;
}

// ---- background image

int Xe_Sign::GetBkImageKind(const Xe_WString& name) {
    // "logo.png" has its dot at 4 and more text after it, so it gives 0. "logo." has nothing after
    // the dot and "logo" has no dot, so both give -1.
    const int dot = name.ReverseFind(u'.');
    return dot >= 0 && dot + 1 < name.GetLength() ? 0 : -1;
}

LONG Xe_Sign::get_BkImageID(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strBkImageID;
    return 0;
}

LONG Xe_Sign::set_BkImageID(const Xe_VariantList*, const Xe_Variant& value) {
    if (IsDesignTime() && Same(value.ToString(), m_strID)) return 0;
    // The kind is worked out together with the id, so the two stay in step. An id that differs
    // just in case counts as the same and starts no new load. A value that is not a string leaves
    // both as they are.
    if (value.vt == XE_VAR_STRING) {
        const Xe_WString id = value.ToString();
        if (id.CompareNoCase(m_strBkImageID) == 0) return 0;
        m_strBkImageID = id;
        m_nBkImageKind = GetBkImageKind(id);
    }
    // During initialisation or without a window, the id and kind are just stored, where the window
    // can read them through the getters.
    if (IsInit() || !m_pSignWnd || !m_pSignWnd->m_hWnd) return 0;
    // An image-list id is loaded on the spot; a file name or URL goes through the form's loader
    // and arrives in OnLoadScript.
    if (m_nBkImageKind == -1) {
        m_pSignWnd->LoadBkImage(-1, m_strBkImageID);
        return 0;
    }
    return StartBkImageDownload(m_strBkImageID);
}

LONG Xe_Sign::StartBkImageDownload(const Xe_WString& url) {
    if (!m_pContainer) return 0;
    // A download that ends at once is handled inside the call; one that ends after the
    // pad has gone does not call it.
    return m_pContainer->AddScriptLoader(this, url, Xe_WString(u"User"), nullptr);
}

LONG Xe_Sign::OnLoadScript(Xe_CommParam* job) {
    // A negative result means the download failed; the present background then stays.
    if (!job || (int)job->m_result < 0 || !m_pSignWnd) return 0;
    Xe_WString path;
    if (job->WriteCacheFile() && m_pContainer) path = m_pContainer->GetCacheFilePath(job);
    m_pSignWnd->LoadBkImage(m_nBkImageKind, path);
    RedrawWhen(GetRedraw() == 1);
    return 0;
}

// ---- methods

LONG Xe_Sign::method_Clear(const Xe_VariantList* args, Xe_Variant&) {
    if (!args || args->Count() > 0) return ReportMember(kBadArgument, u"Clear()", false);
    Empty();
    // Empty does not notify, so the method does it itself to carry the null value to the bound
    // column.
    NotifyValueChanged();
    return 0;
}

LONG Xe_Sign::method_SaveFile(const Xe_VariantList* args, Xe_Variant& result) {
    // Set to 0 up front, so each failing path leaves 0 as the script's answer and just a completed
    // save changes it to 1.
    result = Xe_Variant((LONG)0);
    if (!args || args->Count() != 2)
        return ReportMember(kBadArgument, u"SaveFile(Type, FilePath)", false);
    const Xe_WString type = args->GetItem(0)->ToString();
    const Xe_WString path = args->GetItem(1)->ToString();
    // Stays 0 without a window, for a type other than the three, or when the window's save fails;
    // all three end in the same not-saved report.
    int saved = 0;
    if (m_pSignWnd) {
        if (type.CompareNoCase(u"BMP") == 0)
            saved = m_pSignWnd->SaveBmp(path);
        else if (type.CompareNoCase(u"JPG") == 0)
            saved = m_pSignWnd->SaveJpeg(path);
        else if (type.CompareNoCase(u"GIF") == 0)
            saved = m_pSignWnd->SaveGif(path);
    }
    if (saved) {
        result = Xe_Variant((LONG)1);
        return 0;
    }
    // Passing true reports the failure even outside system-log mode, unlike the wrong argument
    // count above. The method then returns -1 and not the message code.
    ReportMember(kNotSaved, u"SaveFile(Type, FilePath)", true);
    return -1;
}
