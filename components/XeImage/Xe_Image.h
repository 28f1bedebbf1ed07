// Xe_Image: the picture component ("XeImage"). Its ImageID names an image of the
// form's image lists, a file or URL that is downloaded, or comes as a BLOB value; GIF
// data of several frames animates. A text may be drawn over the picture. The window
// object Xe_ImageCompWin32 holds the decoded picture and draws; the component keeps
// the properties, the source and the download.
#pragma once

#include "XeBaseLib/Xe_Buffer.h"
#include "XeComCtl/Xe_ComParts.h"
#include "components/XeImage/Xe_ImageCompWin32.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_Expr.h"
#include "XePlatformLib/Xe_ScriptLoader.h"

class Xe_Image : public Xe_Component, public Xe_ScriptLoaderExecutor {
public:
    Xe_Image();
    ~Xe_Image() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;
    XE_COM_ROW_ACCESSORS
    static std::vector<Xe_ComWrittenProp> WrittenProps();

    const WCHAR* GetDefaultProp() const override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnMoveWindow(const RECT& newRect, const RECT& oldRect) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG GetDefaultBorderValue(Xe_WString& border) override;
    LONG OnDraw(HDC dc, int x, int y) override;
    RECT GetRelateRect() override;
    LONG OnLoadScript(Xe_CommParam* job) override;

    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)
    XE_COM_UNHANDLED_OPERATION(Reserved3)
    virtual LONG SetExtraBitmap(HBITMAP bitmap) {
        m_hExtraBitmap = bitmap;
        return 0;
    }

    // 0 (download) when the text after the last "." is not empty or the text holds
    // "://"; else -1 (an image of the image lists).
    static int GetImageSourceKind(const Xe_WString& text);

    // ---- what the window object reads
    int GetSourceKind() const { return m_nSourceKind; }
    int GetFillType() const { return m_nFillType; }
    int IsTransparent() const { return m_bTransparent; }
    int IsWordWrap() const { return m_bWordWrap; }
    int GetLeftMargin() const { return m_nLeftMargin; }
    int GetTextFormat() const { return m_nTextFormat; }
    const Xe_WString& GetVAlignText() const { return m_strVAlign; }
    const Xe_WString& GetShownText() const { return m_strCaption; }
    HBITMAP GetListBitmap() const { return m_hListBitmap; }
    // The list bitmap given back and taken again from the form's image lists.
    HBITMAP RemakeListBitmap();
    int IsStatic() const { return m_nStatic != 0; }
    Xe_ImageCompWin32* GetImageWnd() const { return m_window.Get(); }
    const Xe_WString& GetCursorName() const { return m_strCursor; }
    // The window's final message: its object is deleting itself.
    void WindowGone() { m_window.Gone(); }
    const Xe_WString& GetImageID() const { return m_strImageID; }
    const Xe_CommParam* GetPendingDownload() const { return m_pPending; }
    void ApplyDomain();

    // ---- script members
    XE_COM_DECLARE_GET(ImageID);
    XE_COM_DECLARE_SET(ImageID);
    XE_COM_DECLARE_GET(Static);
    XE_COM_DECLARE_SET(Static);
    XE_COM_DECLARE_GET(Repeatcnt);
    XE_COM_DECLARE_SET(Repeatcnt);
    XE_COM_DECLARE_GET(Text);
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_GET(Stretch);
    XE_COM_DECLARE_SET(Stretch);
    XE_COM_DECLARE_GET(FillType);
    XE_COM_DECLARE_SET(FillType);
    XE_COM_DECLARE_GET(Align);
    XE_COM_DECLARE_SET(Align);
    XE_COM_DECLARE_GET(VAlign);
    XE_COM_DECLARE_SET(VAlign);
    XE_COM_DECLARE_GET(Transparent);
    XE_COM_DECLARE_SET(Transparent);
    XE_COM_DECLARE_SET(Border);
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_METHOD(RepeatStart);
    XE_COM_DECLARE_METHOD(RepeatStop);
    XE_COM_DECLARE_METHOD(GetImageSize);

private:
    // The rows' apply step of Cursor.
    void ApplyCursor();
    // The window made again as the other kind after Static changed in design mode.
    void Remake(bool wasWindowed);
    void RedrawIf(int erase);
    void GiveBackListBitmap();
    // Shows the bytes of a BLOB: OnLoadError or OnLoadCompleted; the setter's answer.
    LONG ShowBlob(const Xe_Buffer& bytes);
    LONG StartDownload(Xe_CommParam** pending);
    // The dataset component the image is bound to with a dataset, or null.
    Xe_DatasetComp* BoundDataset();
    LONG FireLoadError(int code, const Xe_WString& text);

    int m_nStatic = -1;
    int m_nSourceKind = -1;
    int m_nRepeat = 0;
    int m_nLeftMargin = -1;
    int m_nFillType = 0;
    int m_bWordWrap = 0;
    HBITMAP m_hListBitmap = nullptr;
    Xe_Expr m_textExpr;
    Xe_Expr m_imageExpr;
    Xe_WString m_strImageID;
    Xe_WString m_strCursor;
    Xe_WString m_strCaption;
    int m_nTextFormat = 1;
    Xe_WString m_strAlign;
    Xe_WString m_strVAlign;
    Xe_DatasetCtx m_context;
    int m_bTransparent = 0;
    int m_bLastLoadOnly = 0;
    Xe_CommParam* m_pPending = nullptr;
    Xe_ComWindowOf<Xe_ImageCompWin32> m_window;
    HBITMAP m_hExtraBitmap = nullptr;
    // A BLOB reached before the window object exists, shown once it does.
    Xe_Buffer m_pendingBlob;
    int m_bBlobWaiting = 0;
};
