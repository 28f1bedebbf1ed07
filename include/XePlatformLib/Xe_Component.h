// Xe_Component: the base of every component that stands on a form, across
// deliverables: the visual components of the component plug-ins, the ActiveX
// component, the dataset component's record, the protocol adapters and the form
// runtime's own containers. Plug-ins derive from it and override its virtual
// operations; a component is freed through its own virtual destructor by the
// module that made it. DatasetEvent is the interface of the nine notifications a
// dataset component sends to the components bound to it; XE_SENDMSG the event
// message a component hands to its container.
//
// Virtual hooks answer -2 when they did not handle a call and 0 when there was
// nothing to do. While the init flag is set (from construction to the second
// creation phase) property setters only store values.
#pragma once

#include <xeport/mfcfwd.h>

#include "XeScriptLib/Xe_Expr.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_CodeStrList;
class Xe_DragDataObject;
struct BITMAPINFO;
class Xe_DOMElement;
class Xe_Result;
class Xe_XmlDOM;

class XE_PLATFORM_API DatasetEvent {
public:
    virtual LONG OnLoadCompleted(const Xe_WString& datasetId, int code, const Xe_WString& message,
                                 int reason) = 0;
    virtual LONG OnFail(const Xe_WString& datasetId, int code, const Xe_WString& message) = 0;
    virtual LONG CanColumnChange(const Xe_WString& datasetId, const Xe_WString& columnId,
                                 const Xe_Variant& oldValue, const Xe_Variant& newValue,
                                 int row) = 0;
    virtual LONG OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                                 const Xe_Variant& oldValue, const Xe_Variant& newValue,
                                 int row) = 0;
    virtual LONG CanRowPosChange(const Xe_WString& datasetId, int oldRow, int newRow) = 0;
    virtual LONG OnRowPosChanged(const Xe_WString& datasetId, int oldRow, int newRow) = 0;
    virtual LONG OnRowInserted(const Xe_WString& datasetId, int row, int count) = 0;
    virtual LONG OnRowDeleting(const Xe_WString& datasetId, int row, int count) = 0;
    virtual LONG OnRowDeleted(const Xe_WString& datasetId, int row, int count) = 0;
    virtual ~DatasetEvent() {}
};

// Built on the stack of the raiser and destroyed after the container answered.
struct XE_PLATFORM_API XE_SENDMSG {
    XE_SENDMSG() : nEventId(-1), pArgs(nullptr), nWord(0) {}

    Xe_Variant sender; // an object value holding the component with its context
    int nEventId;
    Xe_WString strEventName; // from the event table
    Xe_WString strFunction;  // the script function bound to the event
    Xe_VariantList* pArgs;   // not owned
    int nWord;               // left 0 by the component base
    Xe_WString strText;      // left empty by the component base
    Xe_Variant returnValue;  // what the script function returned
};

class XE_PLATFORM_API Xe_Component : public Xe_ExprObject, public DatasetEvent {
public:
    // Colours in the order of the colour values.
    enum { XE_COLOR_COUNT = 17 };

    Xe_Component();
    // Frees the layout block and destroys the members; neither the window nor the
    // container is touched.
    ~Xe_Component() override;
    Xe_Component(const Xe_Component&) = delete;
    Xe_Component& operator=(const Xe_Component&) = delete;

    // ---- the script object's operations
    void DestroyObject() override;
    Xe_WString GetID() const override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetPropertyInfo(const Xe_WString& name, int& info, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override;
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override;
    const WCHAR* GetDefaultProp() const override;
    int GetItemCount() const override;
    LONG GetItem(int index, Xe_Variant& result) override;
    LONG GetItem(const Xe_WString& name, Xe_Variant& result) override;
    int ConvToString(Xe_WString& text) const override;
    int ConvToStream(Xe_Buffer& stream) const override;
    Xe_ExprObject* GetChildContext(const Xe_WString& name) override;

    // The form that owns the component; null before InitObject.
    Xe_Container* GetOwnerContainer() const { return m_pContainer; }
    // A host that links forms of several windows into one tree names a form's new owner.
    void SetOwnerContainer(Xe_Container* container) { m_pContainer = container; }

    // ---- the component's own operations, in their order
    virtual LONG InitObject(Xe_Container* container, const Xe_WString& tagId);
    virtual LONG FreeObject();
    virtual LONG FreeComponent();
    virtual LONG _MoveWindow(int left, int top, int width, int height);
    virtual LONG OnInitComponent();
    virtual LONG OnAmbientPropertyChange(const Xe_WString& name, int flag,
                                         const Xe_VariantList* args, const Xe_Variant& value);
    virtual CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                                    int controlId);
    virtual LONG OnDestroyComponent();
    virtual LONG OnGetProperty(const _EXPR_OBJPROP_INFO* row, const Xe_VariantList* args,
                               Xe_Variant& value);
    virtual LONG OnSetProperty(const _EXPR_OBJPROP_INFO* row, const Xe_VariantList* args,
                               const Xe_Variant& value);
    virtual LONG OnCallMethod(const _EXPR_OBJMETHOD_INFO* row, const Xe_VariantList* args,
                              Xe_Variant& value);
    virtual LONG OnMoveWindow(const RECT& newRect, const RECT& oldRect);
    virtual LONG OnSetRedraw(int redraw);
    virtual LONG OnSetVisible(int visible);
    virtual LONG OnSetEnable(int enable);
    virtual LONG OnRedraw(int erase);
    virtual LONG OnSetFocus();
    virtual LONG OnReqCache(Xe_NamedStrList& attributes);
    virtual LONG OnDefaultProperty();
    virtual LONG GetDefaultBorderValue(Xe_WString& border);
    virtual LONG OnDraw(HDC dc, int x, int y);
    virtual LONG vfnReserved0(const Xe_WString& name, void* p);
    virtual LONG vfnReserved1(const Xe_WString& name, void* p);
    virtual LONG vfnReserved2(const Xe_WString& name, void* p);
    virtual void Reload();
    virtual LONG SetContents(const Xe_WString& text);
    virtual LONG SetContents(const Xe_DOMElement* element);
    virtual const Xe_XmlDOM* GetContents();
    virtual LONG GetContents(Xe_WString& text);
    virtual LONG GetCommandList(Xe_CodeStrList& commands);
    virtual LONG SetCommand(const Xe_WString& command, const Xe_VariantList* args);
    virtual LONG SetPersistData(const Xe_WString* data);
    virtual Xe_WString GetPersistData();
    virtual LONG EditPersistData(HWND parent);
    virtual LONG OnDownLoadCompleted();
    virtual LONG CheckCanStartScript();
    virtual LONG CanStartScript();
    virtual int FindEvent(int eventId);
    virtual LONG GetAfterText(Xe_WString& text, UINT key, int selStart, int selEnd);
    virtual RECT GetRelateRect();
    virtual RECT GetAbsoluteRect();
    virtual HWND GetHandle();
    virtual LONG ChangeFont();
    virtual LONG ChangeFixedFont();
    // Default raisers: the prepared form (called on a container with a sender and
    // the decoded data) and the raw form (called by window code with the message).
    virtual LONG FireDefaultKeyDownEvent(const Xe_Variant& sender, int key, int shift, int control,
                                         int alt, int repeat, int keyData);
    virtual LONG FireDefaultKeyDownEvent(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LONG FireDefaultRButtonDownEvent(const Xe_Variant& sender, POINT point);
    virtual LONG FireDefaultRButtonDownEvent(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LONG FireDefaultRButtonUpEvent(const Xe_Variant& sender, POINT point);
    virtual LONG FireDefaultRButtonUpEvent(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LONG FireDefaultMouseMoveEvent(const Xe_Variant& sender, POINT point);
    virtual LONG FireDefaultMouseMoveEvent(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LONG FireDefaultMouseLeaveEvent(const Xe_Variant& sender);
    virtual LONG FireDefaultMouseLeaveEvent(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LONG OnStartEventForComponent(const Xe_VariantList* args, Xe_Variant* value);
    virtual int GetTabIndex();
    virtual void SetTabIndex(int index);
    virtual LONG SaveXML(Xe_DOMElement& parent, const Xe_WString& tag);
    virtual void GetWorkArea(SIZE& size);
    virtual DWORD GetDesignBkColor();
    virtual RECT GetRect();
    virtual void SetRect(const RECT& rect);
    virtual HWND GetParentWnd();
    virtual HFONT GetFont();
    virtual int GetBindEditable();
    virtual LONG CopyClipboard();
    virtual HBITMAP GetDragImage();
    virtual void GetExtraDropArgument(Xe_VariantList& args, POINT point);
    virtual DWORD GetSettedColor(int kind);
    virtual int IsSettedColor(int kind);
    virtual int IsSettedFont(int kind);
    virtual int GetObjPropMapCount();
    virtual _EXPR_OBJPROP_INFO* GetObjPropertyMap();
    virtual const _EXPR_OBJPROP_INFO* FindObjPropInfo(const Xe_WString& name);
    virtual int GetObjMethodMapCount();
    virtual _EXPR_OBJMETHOD_INFO* GetObjMethodMap();
    virtual const _EXPR_OBJMETHOD_INFO* FindObjMethodInfo(const Xe_WString& name);
    virtual int GetObjEventMapCount();
    virtual _EXPR_OBJEVENT_INFO* GetObjEventMap();
    virtual const _EXPR_OBJEVENT_INFO* FindObjEventInfo(const Xe_WString& name);
    virtual LONG OnApplyData(const Xe_VariantList* args, Xe_Variant& value);
    virtual int IsRecording();
    virtual LONG Record(Xe_Component* component, const Xe_WString& action,
                        const Xe_VariantList* args);
    virtual LONG ReservedMethod(const Xe_WString& name, void* first, void* second);

    // ---- the dataset notifications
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

    // ---- creation and life
    // The first creation phase.
    LONG CreateComponent(const Xe_WString& id, const Xe_NamedStrList* attributes,
                         const Xe_DOMElement* element, int controlId, int design);
    // The second creation phase, called from OnCreateComponent once the window
    // exists (null when there is none).
    LONG CreateComponent(CWnd* window);
    LONG InitComponent();
    LONG ResetProperty(const Xe_DOMElement* element);
    LONG DestroyComponent();

    // ---- properties, events and placement used by neighbours
    // 0, or 0x83b01018 for an empty id.
    LONG SetID(const Xe_WString& id);
    LONG LoadProperty(const Xe_NamedStrList* attributes);
    LONG ReqCache(Xe_NamedStrList& attributes);
    // Calls _MoveWindow in design mode or for any style kind but 2; 1.
    int MoveWindow(int x, int y, int width, int height);
    void SetFont(Xe_FontInfo& font);
    LONG SetComponentStyle(const Xe_WString& templateName);
    void SetPIDBitmap(HBITMAP bitmap);
    Xe_WString GetEventFunction(const Xe_WString& eventName);
    int SetEventFunction(const Xe_WString& eventName, const Xe_WString& function);
    int IsHandledEvent(int eventId);
    LONG FireEvent(int eventId, const Xe_VariantList* args, Xe_Variant* returnValue);
    void FireOnError(Xe_Result& result);
    // The default bind of BindDataset and Column, and a bind of any property.
    LONG AddBind();
    LONG AddBind(const Xe_WString& datasetId, const Xe_WString& column,
                 const Xe_WString& property);
    LONG DeleteBind();
    LONG DeleteBind(const Xe_WString& datasetId, const Xe_WString& column,
                    const Xe_WString& property);
    // Writes an edited bound value back: 0 when it went in, -1 when not.
    LONG FireOnChanged(const Xe_WString& property, const Xe_Variant& value);
    // The edit check of the bound value: 0 allows and clears the edit refused flag.
    LONG FireOnRequestEdit(const Xe_WString& property);
    void RButtonDown(UINT flags, POINT point);
    void RButtonUp(UINT flags, POINT point);

    // ---- script members that derived classes use as rows of their own tables:
    // getters give 0 and the value; setters give 0 unless a code is named.
#define XE_COMP_GET(name) LONG get_##name(const Xe_VariantList* args, Xe_Variant& result)
#define XE_COMP_SET(name) LONG set_##name(const Xe_VariantList* args, const Xe_Variant& value)
    XE_COMP_GET(ID);
    XE_COMP_SET(ID);
    XE_COMP_GET(Color);
    XE_COMP_SET(Color);
    XE_COMP_GET(BkColor);
    XE_COMP_SET(BkColor);
    XE_COMP_GET(DisableColor);
    XE_COMP_SET(DisableColor);
    XE_COMP_GET(DisableBkColor);
    XE_COMP_SET(DisableBkColor);
    XE_COMP_GET(Border);
    XE_COMP_SET(Border);
    XE_COMP_GET(DkShadowColor);
    XE_COMP_SET(DkShadowColor);
    XE_COMP_GET(Hilight3dColor);
    XE_COMP_SET(Hilight3dColor);
    XE_COMP_GET(HilightColor);
    XE_COMP_SET(HilightColor);
    XE_COMP_GET(HilightTextColor);
    XE_COMP_SET(HilightTextColor);
    XE_COMP_GET(ShadowColor);
    XE_COMP_SET(ShadowColor);
    XE_COMP_GET(Face3dColor);
    XE_COMP_SET(Face3dColor);
    XE_COMP_GET(Light3dColor);
    XE_COMP_SET(Light3dColor);
    XE_COMP_GET(ArrowColor);
    XE_COMP_SET(ArrowColor);
    XE_COMP_GET(ScrollbarColor);
    XE_COMP_SET(ScrollbarColor);
    XE_COMP_GET(Visible);
    XE_COMP_SET(Visible);
    XE_COMP_GET(Enable);
    XE_COMP_SET(Enable);
    XE_COMP_GET(Text);
    XE_COMP_SET(Text);
    XE_COMP_GET(Value);
    XE_COMP_SET(Value);
    XE_COMP_GET(BindDataset);
    XE_COMP_SET(BindDataset);
    XE_COMP_GET(Column);
    XE_COMP_SET(Column);
    XE_COMP_GET(Left);
    XE_COMP_SET(Left);
    XE_COMP_GET(Top);
    XE_COMP_SET(Top);
    XE_COMP_GET(Right);
    XE_COMP_SET(Right);
    XE_COMP_GET(Bottom);
    XE_COMP_SET(Bottom);
    XE_COMP_GET(Width);
    XE_COMP_SET(Width);
    XE_COMP_GET(Height);
    XE_COMP_SET(Height);
    XE_COMP_GET(Redraw);
    XE_COMP_SET(Redraw);
    XE_COMP_GET(Font);
    XE_COMP_SET(Font);
    XE_COMP_GET(FontName);
    XE_COMP_SET(FontName);
    XE_COMP_GET(FontSize);
    XE_COMP_SET(FontSize);
    XE_COMP_GET(Contents);
    XE_COMP_SET(Contents);
    XE_COMP_GET(ToolTipText);
    XE_COMP_SET(ToolTipText);
    XE_COMP_GET(Style);
    XE_COMP_SET(Style);
    XE_COMP_GET(BorderColor);
    XE_COMP_SET(BorderColor);
    XE_COMP_GET(DragMode);
    XE_COMP_SET(DragMode);
    XE_COMP_GET(DropMode);
    XE_COMP_SET(DropMode);
    XE_COMP_GET(UserData);
    XE_COMP_SET(UserData);
    XE_COMP_GET(TabOrder);
    XE_COMP_SET(TabOrder);
    XE_COMP_GET(TabStop);
    XE_COMP_SET(TabStop);
    XE_COMP_GET(DragImageID);
    XE_COMP_SET(DragImageID);
    XE_COMP_GET(DomainID);
    XE_COMP_SET(DomainID);
    XE_COMP_GET(LayoutRtl);
    XE_COMP_SET(LayoutRtl);
    XE_COMP_GET(WindowColor);
    XE_COMP_SET(WindowColor);
    XE_COMP_GET(ButtonColor);
    XE_COMP_SET(ButtonColor);
    XE_COMP_GET(EditColor);
    XE_COMP_SET(EditColor);
    XE_COMP_GET(FixedFont);
    XE_COMP_SET(FixedFont);
    XE_COMP_GET(DisplayFontName);
    XE_COMP_GET(DisplayFontSize);
    XE_COMP_GET(PersistData);
#undef XE_COMP_GET
#undef XE_COMP_SET
    LONG method_IsComposite(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_MoveWindow(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_SetFocus(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_SetFont(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetForm(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetType(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Click(const Xe_VariantList* args, Xe_Variant& result);
    // The same as method_IsComposite, as a plain member.
    LONG IsComposite(Xe_Variant& result);

    // ---- the stock methods: the base method table, searched whatever the
    // object's own tables are
    static _EXPR_OBJMETHOD_INFO* GetStockObjMethodMap();
    static int GetStockObjMethodMapCount();
    static const _EXPR_OBJMETHOD_INFO* FindStockObjMethodInfo(const Xe_WString& name);
    // The base property table itself (sorted), whatever the object's own table is:
    // component libraries copy their common rows from it.
    static _EXPR_OBJPROP_INFO* GetBaseObjPropertyMap();
    static int GetBaseObjPropMapCount();

    // ---- placement and fonts used by the setters
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    void MakeFont();

    // ---- borders, visibility, enabling and repainting for derived classes
    // Stores the border text and sets the border kind from it.
    void SetBorderInfo(const Xe_WString& text);
    // Applies a border kind to the window as window styles; 0.
    LONG SetBorder(int kind);
    void SetVisible(int visible);
    void SetEnable(int enable);
    // OnRedraw(erase); 0.
    LONG Redraw(int erase);

    // ---- colours for derived classes. Colour kinds are those of Xe_StyleColorKind.
    // The value setters store a changed value with its set flag and redraw.
    void SetColor(DWORD value);
    void SetBKColor(DWORD value);
    void SetDisableColor(DWORD value);
    void SetDisableBKColor(DWORD value);
    // The evaluated colours: an expression is run against the container and its
    // answer stored; the stored value, set or not.
    DWORD GetColor();
    DWORD GetBKColor();
    DWORD GetWindowColor();
    DWORD GetButtonColor();
    DWORD GetEditColor();
    DWORD GetDisableColor();
    DWORD GetDisableBKColor();
    DWORD GetBorderLineColor();
    DWORD GetDarkShadowColor();
    DWORD Get3dHilightColor();
    DWORD GetHilightColor();
    DWORD GetHilightTextColor();
    DWORD GetShadowColor();
    DWORD Get3dFaceColor();
    DWORD Get3dLightColor();
    DWORD GetArrowColor();
    DWORD GetScrollbarColor();
    // The effective colour of a kind: the component's own, its style template's, the
    // container's chosen template's, the container's, the application's default.
    DWORD GetColor(int kind);
    // The colours components paint with: the own evaluated colour when set, else the
    // effective one.
    DWORD GetRealColor();
    DWORD GetRealWindowColor();
    DWORD GetRealButtonColor();
    DWORD GetRealBKColor();
    DWORD GetRealEditColor();
    DWORD GetRealDisableColor();
    DWORD GetRealDisableBKColor();
    DWORD GetRealBorderColor();
    DWORD GetRealDarkShadowColor();
    DWORD GetReal3dHilightColor();
    DWORD GetRealHilightColor();
    DWORD GetRealHilightTextColor();
    DWORD GetRealShadowColor();
    DWORD GetReal3dFaceColor();
    DWORD GetReal3dLightColor();
    DWORD GetRealArrowColor();
    DWORD GetRealScrollbarColor();
    // 1 when a colour expression now gives another value for the colours the
    // component paints with in its enabled state (text and background).
    int IsChangedExprValue();

    // ---- fonts: kind 0 the fixed font, 1 the font
    const Xe_FontInfo* GetSettedFont(int kind);
    // Completes font through the font chain; the description that supplied it.
    const Xe_FontInfo* GetFont(Xe_FontInfo& font, int kind);
    // The container's handle for the description becomes the component's.
    HFONT CreateFontW(const Xe_FontInfo& font);
    // Gives the handle back to the container.
    void DestroyFont();
    void SetFontName(const Xe_WString& face);
    void SetFontSize(int size);

    // ---- plain accessors
    Xe_WString GetTagID() const {
        return m_strTagID;
    }
    Xe_WString GetText() const {
        return m_strText;
    }
    Xe_WString GetDatasetID() const {
        return m_strDatasetID;
    }
    Xe_WString GetBindColumn() const {
        return m_strColumn;
    }
    Xe_WString GetDomainID() const {
        return m_strDomainID;
    }
    int GetLeft() const {
        return m_rect.left;
    }
    int GetTop() const {
        return m_rect.top;
    }
    int GetRight() const {
        return m_rect.right;
    }
    int GetBottom() const {
        return m_rect.bottom;
    }
    // Edges and extents wrap as the 32-bit coordinates of the system do: a document's
    // numbers can be anything.
    int GetWidth() const {
        return (int)((long long)m_rect.right - m_rect.left);
    }
    int GetHeight() const {
        return (int)((long long)m_rect.bottom - m_rect.top);
    }
    int GetVisible() const {
        return m_bVisible;
    }
    int GetEnable() const {
        return m_bEnable;
    }
    int GetRedraw() const {
        return m_bRedraw;
    }
    int GetBorder() const {
        return m_nBorder;
    }
    int GetFontSize() const {
        return m_font.m_nSize;
    }
    Xe_WString GetFontName() const {
        return m_font.m_strFace;
    }
    int GetTabStop() const {
        return m_bTabStop;
    }
    int GetNotRequestEdit() const {
        return m_bNotRequestEdit;
    }
    int GetUseDefaultBind() const {
        return m_bUseDefaultBind;
    }
    int GetDragMode() const {
        return m_bDragMode;
    }
    int GetDropMode() const {
        return m_bDropMode;
    }
    int GetAltKey() const {
        return m_nAltKey;
    }
    int IsInit() const {
        return m_bInit;
    }
    int IsDefault() const {
        return m_bDefault;
    }
    int IsEscape() const {
        return m_bEscape;
    }
    int IsDesignTime() const {
        return m_bDesignTime;
    }
    int IsComponent() const {
        return m_bComponent;
    }
    XE_COMSTYLE GetComponentStyle() const {
        return m_nComponentStyle;
    }
    Xe_StyleTemplate* GetStyleInfo() const {
        return m_pStyleTemplate;
    }
    int GetSettedBKColor() const {
        return m_bColorSet[1];
    }
    int GetSettedDisableBKColor() const {
        return m_bColorSet[6];
    }
    void SetInit(int init) {
        m_bInit = init;
    }
    void SetDesignTime(int design) {
        m_bDesignTime = design;
    }
    void SetUseDefaultBind(int use) {
        m_bUseDefaultBind = use;
    }
    void SetBindEditable(int editable) {
        m_bBindEditable = editable;
        m_bUseDefaultBind = 1;
    }
    void SetAltKey(int key) {
        m_nAltKey = key;
    }
    void SetDragging(int dragging) {
        if (m_bDragging != dragging) m_bDragging = dragging;
    }

    // ---- drag and drop and action recording
    // Registers the window as a drop target of the component's events; 1 when it is
    // one (or one exists, or in design mode), 0 when registration fails.
    int InitDragDrop(HWND hwnd, Xe_Component* component);
    void DestroyDragDrop();
    // Called by window code when the user starts dragging at a client point; 1 when
    // the script's OnDrag gave a drag data object and the drag ran.
    int FireOnDragEvent(POINT point);
    void XeDoDragDrop(Xe_DragDataObject* data);
    // A zero-filled block (LocalAlloc; the caller frees it) describing the bitmap,
    // or null.
    static BITMAPINFO* CreateBitmapInfoStruct(HBITMAP bitmap);
    LONG Record(const Xe_WString& action, const Xe_VariantList* args);
    int IsDragging() const {
        return m_bDragging;
    }
    HBITMAP GetDragBitmap() const {
        return m_hDragBitmap;
    }
    Xe_IDropTarget* GetDropTarget() const {
        return m_pDropTarget;
    }

    void SetComponentStyle(XE_COMSTYLE kind) {
        m_nComponentStyle = kind;
    }
    void SetArgList(const Xe_NamedStrList& attributes) {
        m_argList = attributes;
    }
    // 0 in design mode with a design bitmap, else -1.
    int HasDesignBitmap() const {
        return m_bDesignTime && m_hDesignBitmap ? 0 : -1;
    }

protected:
    // Builds a result of the code with its message texts and, in the container's
    // system-log mode, hands it to the container; gives the code.
    LONG Report(int code);
    LONG Report(int code, const Xe_WString& first);
    LONG Report(int code, const Xe_WString& first, const Xe_WString& second);
    LONG Report(int code, const Xe_WString& first, const Xe_WString& second,
                const Xe_WString& third);
    // Adds the right-to-left styles to a new window when the LayoutRtl mode, or the
    // form's language, asks for them.
    void ApplyLayoutRtl(HWND hwnd);
    // The colour setter and getter of a colour kind (0 to 16).
    LONG SetColorText(int kind, const Xe_Variant& value);
    LONG GetColorText(int kind, Xe_Variant& result);

    Xe_Container* m_pContainer; // not owned
    Xe_WString m_strText;
    Xe_WString m_strToolTip;
    CWnd* m_pWnd;            // made and freed by the derived class
    HBITMAP m_hDesignBitmap; // from and back to the container
    Xe_WString m_strTagID;
    Xe_WString m_strID;
    Xe_WString m_strDatasetID;
    Xe_WString m_strColumn; // the variable name for dataset "__VARBIND__"
    int m_bEnable;
    int m_bNotRequestEdit;
    int m_bVisible;
    int m_bRedraw;
    HFONT m_hFont; // from and back to the container
    int m_bInit;
    int m_bUseDefaultBind;
    int m_bBindEditable;
    int m_bDefault;
    int m_bEscape;
    XE_COMSTYLE m_nComponentStyle;
    int m_bDesignTime;
    int m_nAltKey;
    Xe_FontInfo m_font;
    Xe_FontInfo m_fixedFont;
    Xe_StyleTemplate* m_pComponentStyle; // not owned
    Xe_StyleTemplate* m_pStyleTemplate;  // not owned
    Xe_NamedStrList m_argList;           // unsorted
    Xe_NamedStrList m_eventList;         // sorted: event name to function name
    RECT m_rect;
    Xe_WString m_strBorder;
    int m_nBorder;
    // Color, BkColor, WindowColor, ButtonColor, EditColor, DisableColor,
    // DisableBkColor, BorderColor, HilightTextColor, HilightColor, DkShadowColor,
    // Hilight3dColor, ShadowColor, Face3dColor, Light3dColor, ArrowColor,
    // ScrollbarColor.
    DWORD m_colors[XE_COLOR_COUNT];
    // Color, BkColor, WindowColor, ButtonColor, EditColor, DisableColor,
    // DisableBkColor, BorderColor, DkShadowColor, HilightColor, HilightTextColor,
    // Hilight3dColor, ShadowColor, Face3dColor, Light3dColor, ArrowColor,
    // ScrollbarColor.
    int m_bColorSet[XE_COLOR_COUNT];
    // Color, BkColor, WindowColor, ButtonColor, EditColor, DisableBkColor,
    // DisableColor, BorderColor, DkShadowColor, HilightColor, HilightTextColor,
    // Hilight3dColor, ShadowColor, Face3dColor, Light3dColor, ArrowColor,
    // ScrollbarColor.
    Xe_Expr m_colorExprs[XE_COLOR_COUNT];
    int m_bColorExpr;
    Xe_WString m_strStyle;
    Xe_WString m_strUserData;
    int m_nTabIndex;
    int m_bTabStop;
    Xe_WString m_strDragImageID;
    Xe_WString m_strDomainID;
    HBITMAP m_hDragBitmap;         // from and back to the container
    Xe_IDropTarget* m_pDropTarget; // a reference held
    int m_bDragMode;
    int m_bDropMode;
    int m_bDragging;
    int m_bComponent;
    // Word 0: the LayoutRtl mode (0 Language, 1 False, 2 True); word 1: set by a form
    // while it builds a design-time document.
    int* m_pLayoutBlock;
};
