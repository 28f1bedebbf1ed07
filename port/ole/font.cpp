// The OLE font object: a face, a size in points and the style flags, reached
// through IFont or its dispatch form.
#include <xeport/olectl.h>

#include <atomic>
#include <string>

#include <xeportcom/namedisp.h>
#include <xeportcom/oneinterface.h>

extern "C" const IID IID_IFont = {
    0xBEF6E002, 0xA874, 0x101A, {0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

namespace {

// GetIDsOfNames looks names up here, and Invoke switches on the ids it finds. A new property
// therefore needs an entry in this table, a case in Invoke's read switch and one in both of its
// write switches.
const xeport::com::NamedMember kFontMembers[] = {
    {u"Name", DISPID_FONT_NAME},          {u"Size", DISPID_FONT_SIZE},
    {u"Bold", DISPID_FONT_BOLD},          {u"Italic", DISPID_FONT_ITALIC},
    {u"Underline", DISPID_FONT_UNDER},    {u"Strikethrough", DISPID_FONT_STRIKE},
    {u"Weight", DISPID_FONT_WEIGHT},      {u"Charset", DISPID_FONT_CHARSET},
};

// Bold is not stored: it is a view of the weight. A weight of 600 reads as bold and 599 does not,
// while put_Bold writes exactly 700 or 400, so setting Bold on a font of weight 900 brings it down
// to 700.
const SHORT kNormal = 400, kBold = 700, kBoldFrom = 600;

class Font final
    : public xeport::com::WithDispatch<IFont, &IID_IFont, IFontDisp, &IID_IFontDisp> {
public:
    // A null descriptor leaves the defaults of the member initializers. A descriptor without a
    // face name keeps the default name, but its other fields are taken as they are, zeros
    // included.
    explicit Font(const FONTDESC* d) {
        if (!d) return;
        if (d->lpstrName) m_name = d->lpstrName;
        m_size = d->cySize;
        m_weight = d->sWeight;
        m_charset = d->sCharset;
        m_italic = d->fItalic != FALSE;
        m_underline = d->fUnderline != FALSE;
        m_strike = d->fStrikethrough != FALSE;
    }

    // The caller owns the returned string and frees it with SysFreeString.
    HRESULT get_Name(BSTR* name) override {
        if (!name) return E_POINTER;
        *name = SysAllocStringLen(m_name.data(), (UINT)m_name.size());
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT put_Name(BSTR name) override {
        if (!name) return E_INVALIDARG;
        // The length comes from the BSTR's own prefix, so embedded nulls survive and the argument
        // must be a real BSTR, not a plain wide string.
        m_name.assign(name, SysStringLen(name));
        return S_OK;
    }
    HRESULT get_Size(CY* size) override { return Get(size, m_size); }
    HRESULT put_Size(CY size) override {
        m_size = size;
        return S_OK;
    }
    // Get deduces T from both arguments, so the comparison has to be cast to BOOL to match the out
    // pointer.
    HRESULT get_Bold(BOOL* bold) override { return Get(bold, (BOOL)(m_weight >= kBoldFrom)); }
    HRESULT put_Bold(BOOL bold) override {
        m_weight = bold ? kBold : kNormal;
        return S_OK;
    }
    HRESULT get_Italic(BOOL* v) override { return Get(v, (BOOL)m_italic); }
    HRESULT put_Italic(BOOL v) override { return Set(m_italic, v); }
    HRESULT get_Underline(BOOL* v) override { return Get(v, (BOOL)m_underline); }
    HRESULT put_Underline(BOOL v) override { return Set(m_underline, v); }
    HRESULT get_Strikethrough(BOOL* v) override { return Get(v, (BOOL)m_strike); }
    HRESULT put_Strikethrough(BOOL v) override { return Set(m_strike, v); }
    HRESULT get_Weight(SHORT* v) override { return Get(v, m_weight); }
    HRESULT put_Weight(SHORT v) override {
        m_weight = v;
        return S_OK;
    }
    HRESULT get_Charset(SHORT* v) override { return Get(v, m_charset); }
    HRESULT put_Charset(SHORT v) override {
        m_charset = v;
        return S_OK;
    }

    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return xeport::com::NamedIds(kFontMembers, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override {
        // A call that carries both the get and the put flag is treated as a read.
        if (flags & DISPATCH_PROPERTYGET) {
            if (params && params->cArgs) return DISP_E_BADPARAMCOUNT;
            VARIANT v;
            VariantInit(&v);
            HRESULT hr = S_OK;
            switch (id) {
            case DISPID_FONT_NAME:
                v.vt = VT_BSTR;
                hr = get_Name(&v.bstrVal);
                break;
            case DISPID_FONT_SIZE:
                v.vt = VT_CY;
                v.cyVal = m_size;
                break;
            case DISPID_FONT_WEIGHT:
            case DISPID_FONT_CHARSET:
                v.vt = VT_I2;
                v.iVal = id == DISPID_FONT_WEIGHT ? m_weight : m_charset;
                break;
            case DISPID_FONT_BOLD:
            case DISPID_FONT_ITALIC:
            case DISPID_FONT_UNDER:
            case DISPID_FONT_STRIKE: {
                BOOL b = FALSE;
                if (id == DISPID_FONT_BOLD) get_Bold(&b);
                if (id == DISPID_FONT_ITALIC) b = m_italic;
                if (id == DISPID_FONT_UNDER) b = m_underline;
                if (id == DISPID_FONT_STRIKE) b = m_strike;
                v.vt = VT_BOOL;
                // Automation's true is -1, not 1, so the BOOL is translated instead of copied.
                v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            }
            default: return DISP_E_MEMBERNOTFOUND;
            }
            if (FAILED(hr)) return hr;
            // The plain struct copy hands the name's BSTR over to the caller. Without a result to
            // take it, it must be freed here.
            if (result)
                *result = v;
            else
                VariantClear(&v);
            return S_OK;
        }
        if (!(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;
        // The type is settled before the argument is fetched, so that the second switch can read
        // the matching union member directly. Unknown ids are turned away here, before PutArgument
        // has filled anything that needs clearing.
        VARTYPE vt;
        switch (id) {
        case DISPID_FONT_NAME: vt = VT_BSTR; break;
        case DISPID_FONT_SIZE: vt = VT_CY; break;
        case DISPID_FONT_WEIGHT:
        case DISPID_FONT_CHARSET: vt = VT_I2; break;
        case DISPID_FONT_BOLD:
        case DISPID_FONT_ITALIC:
        case DISPID_FONT_UNDER:
        case DISPID_FONT_STRIKE: vt = VT_BOOL; break;
        default: return DISP_E_MEMBERNOTFOUND;
        }
        VARIANT v;
        HRESULT hr = xeport::com::PutArgument(params, vt, &v);
        if (FAILED(hr)) return hr;
        switch (id) {
        // put_Name copies the text, which lets the VariantClear below free the argument. A failure
        // is kept in hr rather than returned at once, so that the clearing still happens.
        case DISPID_FONT_NAME: hr = put_Name(v.bstrVal); break;
        case DISPID_FONT_SIZE: m_size = v.cyVal; break;
        case DISPID_FONT_WEIGHT: m_weight = v.iVal; break;
        case DISPID_FONT_CHARSET: m_charset = v.iVal; break;
        // This goes through put_Bold because the change has to land in the weight.
        case DISPID_FONT_BOLD: put_Bold(v.boolVal != 0); break;
        case DISPID_FONT_ITALIC: m_italic = v.boolVal != 0; break;
        case DISPID_FONT_UNDER: m_underline = v.boolVal != 0; break;
        case DISPID_FONT_STRIKE: m_strike = v.boolVal != 0; break;
        }
        VariantClear(&v);
        return hr;
    }

private:
    ~Font() = default;
    template <class T> static HRESULT Get(T* out, T value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // Any nonzero BOOL is stored as true, so a property set to 5 reads back as 1.
    static HRESULT Set(bool& field, BOOL v) {
        field = v != FALSE;
        return S_OK;
    }

    std::u16string m_name = u"MS Sans Serif";
    // CY counts ten-thousandths, so 80000 is a size of 8 points.
    CY m_size{.int64 = 80000};
    SHORT m_weight = kNormal;
    SHORT m_charset = 0;
    bool m_italic = false, m_underline = false, m_strike = false;
};

} // namespace

HRESULT OleCreateFontIndirect(LPFONTDESC desc, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    Font* font = new Font(desc);
    // This reference keeps the font alive during QueryInterface, which adds the caller's own on
    // success. After a refused riid, the Release below drops the last one and the font goes away,
    // given that a new object starts with a count of zero.
    font->AddRef();
    const HRESULT hr = font->QueryInterface(riid, out);
    font->Release();
    return hr;
}
