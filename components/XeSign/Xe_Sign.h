// Xe_Sign: the signature pad ("XeSign"). The user writes a signature into it with the
// mouse; the picture is the pad's value, a one-bit BMP file of a fixed header form
// (optionally in the compressed frame of type 1) that the pad reads and writes
// through Value, hands to its bound column, and saves as BMP, gray JPEG or GIF. The
// window Xe_SignWin32 keeps the pixels, takes the strokes and paints; the component
// holds the properties and the script members.
#pragma once

#include <memory>
#include <vector>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_ScriptLoader.h"

class Xe_SignWin32;

// The header of signature data: 14 bytes of file header, 40 of information header and
// a colour table of black and white.
constexpr int XE_SIGN_HEADER_SIZE = 62;

class Xe_Sign : public Xe_Component, public Xe_ScriptLoaderExecutor {
public:
    Xe_Sign();
    ~Xe_Sign() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;
    XE_COM_ROW_ACCESSORS
    static std::vector<Xe_ComWrittenProp> WrittenProps();

    const WCHAR* GetDefaultProp() const override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnSetEnable(int enable) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG GetDefaultBorderValue(Xe_WString& border) override;
    LONG OnApplyData(const Xe_VariantList* args, Xe_Variant& value) override;

    // The pad follows neither rows nor columns by itself: its value comes in through
    // Value.
    LONG OnLoadCompleted(const Xe_WString& datasetId, int code, const Xe_WString& message,
                         int reason) override;
    LONG OnFail(const Xe_WString& datasetId, int code, const Xe_WString& message) override;
    LONG CanColumnChange(const Xe_WString& datasetId, const Xe_WString& columnId,
                         const Xe_Variant& oldValue, const Xe_Variant& newValue, int row) override;
    LONG OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                         const Xe_Variant& oldValue, const Xe_Variant& newValue, int row) override;
    LONG CanRowPosChange(const Xe_WString& datasetId, int oldRow, int newRow) override;
    LONG OnRowPosChanged(const Xe_WString& datasetId, int oldRow, int newRow) override;
    LONG OnRowInserted(const Xe_WString& datasetId, int row, int count) override;
    LONG OnRowDeleting(const Xe_WString& datasetId, int row, int count) override;
    LONG OnRowDeleted(const Xe_WString& datasetId, int row, int count) override;

    // A finished download of the background image.
    LONG OnLoadScript(Xe_CommParam* job) override;

    // ---- what the window calls
    // The value to the binding: null without a signature, else the signature data.
    void NotifyValueChanged();
    // The signature data of the window, compressed when Compress is on; false when
    // the pad has no signature.
    bool GetSignatureData(Xe_Buffer& data);
    int IsCompress() const { return m_bCompress; }
    int IsWordWrap() const { return m_bWordWrap; }
    int IsDisplaySignedData() const { return m_bDisplaySignedData; }
    const Xe_WString& GetDisplaySignedDataText() const { return m_strDisplaySignedDataText; }
    Xe_WString GetAlignText() const { return m_align.ToString(); }
    Xe_WString GetValignText() const { return m_valign.ToString(); }
    const Xe_WString& GetBkImageID() const { return m_strBkImageID; }
    int GetBkImageKind() const { return m_nBkImageKind; }
    Xe_SignWin32* GetSignWnd() const { return m_pSignWnd; }
    // Starts the download of a background image by its file name or URL; what the form
    // answers.
    LONG StartBkImageDownload(const Xe_WString& url);
    // Expires when the component is deleted: what runs script checks it afterwards.
    std::weak_ptr<int> Life() const { return m_life; }

    // The kind of a background image id: 0 for a file name or URL (the text after its
    // last "." is not empty), -1 for an image of the form's image lists.
    static int GetBkImageKind(const Xe_WString& name);
    // 1 when the bytes are signature data the pad takes: "BM", the pixel rows at 62, one
    // plane of one bit without compression, width and height of 1 to the settings'
    // largest side, and all the rows there; the size then in width and height.
    static int IsSignatureData(const BYTE* data, size_t size, int* width, int* height);

    // ---- script members
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_GET(Value);
    XE_COM_DECLARE_SET(Value);
    XE_COM_DECLARE_SET(Color);
    XE_COM_DECLARE_SET(BkColor);
    XE_COM_DECLARE_SET(DisableColor);
    XE_COM_DECLARE_SET(DisableBkColor);
    XE_COM_DECLARE_GET(BkImageID);
    XE_COM_DECLARE_SET(BkImageID);
    XE_COM_DECLARE_GET(Align);
    XE_COM_DECLARE_SET(Align);
    XE_COM_DECLARE_GET(Valign);
    XE_COM_DECLARE_SET(Valign);
    XE_COM_DECLARE_GET(DisplaySignedData);
    XE_COM_DECLARE_SET(DisplaySignedData);
    XE_COM_DECLARE_GET(DisplaySignedDataText);
    XE_COM_DECLARE_SET(DisplaySignedDataText);
    XE_COM_DECLARE_METHOD(Clear);
    XE_COM_DECLARE_METHOD(SaveFile);

private:
    // Reports the code with the component's ID and the member through the form, in its
    // system-log mode or always; gives the code.
    LONG ReportMember(int code, const WCHAR* member, bool always);
    // Marks the colour table for renewal when the pad paints in the colours of the
    // enable state given.
    void RenewColoursOf(int enabled);
    // The window shows the empty pad; a pad that showed loaded data is enabled again.
    void Empty();
    void RedrawWhen(bool condition);

    int m_bDisplaySignedData = 0;
    Xe_WString m_strDisplaySignedDataText;
    Xe_Variant m_align;
    Xe_Variant m_valign;
    Xe_WString m_strBkImageID;
    int m_nBkImageKind = -1;
    int m_bCompress = 0;
    int m_bWordWrap = 0;
    Xe_SignWin32* m_pSignWnd = nullptr; // let go through its Release
    // Signature data set before the window was made, shown once it is.
    Xe_Buffer m_pendingData;
    std::shared_ptr<int> m_life = std::make_shared<int>(1);
};
