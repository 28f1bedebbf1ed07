// The QuickTabs face of a control: what a container draws of the control while no
// form covers it (a picture read in the background from a path, laid out in the
// control's rectangle, and a text over it), with the texts by which a page sets and
// reads the layout, the text alignment and the font. The single-form control and the
// multi-window control carry one each.
//
// The picture's transfer runs only for a control that runs for a user (a client site
// whose UserMode is not FALSE); while transfers are pending the control's ready
// state is READYSTATE_LOADING, and READYSTATE_COMPLETE once none is left.
#pragma once

#include <xeport/mfcctl.h>

#include "XeBaseLib/Xe_WString.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_ImageItem.h"

// Layout flags of the QuickTabs picture and alignment of its text.
enum : DWORD {
    XE_QT_LEFT = 0x0,
    XE_QT_CENTER = 0x1,
    XE_QT_RIGHT = 0x2,
    XE_QT_TOP = 0x00,
    XE_QT_MIDDLE = 0x10,
    XE_QT_BOTTOM = 0x20,
    XE_QT_TILE = 0x4000,
    XE_QT_STRETCH = 0x8000,
};

class XeQuickTabs;

// The picture: the bytes of the path become the bitmap when the last data arrive.
class CQuickTabsPicture : public CDataPathProperty {
public:
    CQuickTabsPicture(COleControl* control, XeQuickTabs* owner);
    ~CQuickTabsPicture() override;
    void OnDataAvailable(DWORD size, DWORD bscfFlag) override;
    void OnStopBinding(HRESULT hresult, LPCWSTR error) override;
    // Lets the picture's bitmap go.
    void DestroyBitmap();
    HBITMAP GetBitmap() const { return m_image.GetBitmap(); }

    Xe_ImageItem m_image;

private:
    XeQuickTabs* m_pOwner;
    HBITMAP m_hBitmap = nullptr; // the reference taken on m_image's bitmap
};

class XeQuickTabs {
public:
    explicit XeQuickTabs(COleControl* control);

    // The texts: upper case, words split at "&", "," and blanks, applied in order.
    // A layout is "STRETCH" or "TILE" alone, else words over centre and middle; an
    // alignment words over centre and top.
    static DWORD ParseLayout(const Xe_WString& text);
    static Xe_WString LayoutText(DWORD flags);
    static DWORD ParseAlign(const Xe_WString& text);
    static Xe_WString AlignText(DWORD flags);

    // The setters a page and a loaded state go through; none marks the control
    // modified.
    void SetImagePath(const Xe_WString& path);
    void SetLayout(const Xe_WString& text) { m_nLayout = ParseLayout(text); }
    void SetText(const Xe_WString& text) { m_strText = text; }
    void SetAlign(const Xe_WString& text) { m_nAlign = ParseAlign(text); }
    // The font text; a "Default" face or an unset size (-1) takes the container's
    // ambient font's.
    void SetFont(const Xe_WString& text);

    const Xe_WString& GetImagePath() const { return m_strImage; }
    Xe_WString GetLayoutText() const { return LayoutText(m_nLayout); }
    const Xe_WString& GetText() const { return m_strText; }
    Xe_WString GetAlignText() const { return AlignText(m_nAlign); }
    Xe_WString GetFontText() const { return m_font.GetStr(); }

    // Saving writes the current text forms; loading (or a reset) puts what was read,
    // else the default, through the setters.
    void Exchange(CPropExchange* px);

    // The face in the bounds on the background colour, in font (null for the
    // device context's); the fallback text stands when no QuickTabs text is set.
    void Draw(HDC dc, const RECT& bounds, COLORREF background, HFONT font,
              const Xe_WString& fallbackText) const;
    // The container's background colour: its raw ambient BackColor when it answers
    // one, translated like any colour; the system's window colour when it cannot be.
    static COLORREF Background(COleControl& control);

    // A transfer ended.
    void OnPictureStopped();
    void OnPictureArrived();

    DWORD m_nLayout = XE_QT_CENTER | XE_QT_MIDDLE;
    DWORD m_nAlign = XE_QT_CENTER;
    Xe_FontInfo m_font;
    LONG m_nPending = 0;
    CQuickTabsPicture m_picture;

private:
    COleControl* m_pControl;
    Xe_WString m_strImage;
    Xe_WString m_strText;
};

// The view object of a control with a QuickTabs face: the class library's own, with
// the control's content flag set while a container draws the content
// (DVASPECT_CONTENT); freezing is not offered. Reference counts and queries are the
// control's.
class XeContentViewObject : public IViewObject2 {
public:
    XeContentViewObject(COleControl* owner, BOOL* drawingContent)
        : m_pOwner(owner), m_pDrawingContent(drawingContent) {}
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC info,
                 HDC dc, LPCRECTL bounds, LPCRECTL windowBounds, BOOL (*cont)(ULONG_PTR),
                 ULONG_PTR contArg) override;
    HRESULT GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                        HDC info, LOGPALETTE** out) override;
    HRESULT Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
    HRESULT Unfreeze(DWORD freeze) override;
    HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink) override;
    HRESULT GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) override;
    HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, SIZEL* size) override;

private:
    COleControl* m_pOwner;
    BOOL* m_pDrawingContent;
};

// Whether the control's client site belongs to an HTML document (its container
// answers IHTMLDocument2): a web page, whose start paths must not name where native
// modules load from. FALSE before the container gave its site.
BOOL XeSiteIsHtmlDocument(COleControl& control);
