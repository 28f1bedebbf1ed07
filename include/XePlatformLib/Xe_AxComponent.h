// The form component that hosts one control: member tables built from the
// control's type information, script access routed to the control, the values
// saved into the form document, and the control's persisted stream.
#pragma once

#include "XePlatformLib/Xe_AxClassWrap.h"
#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_ScriptLoader.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "XeClassLib/Xe_MsgCodes.h"

class COleControlContainer;

// The hosting window of a control created without a window.
#define XE_AX_NOWINDOW ((CWnd*)(intptr_t)-1)
// Identifier of the persisted-data row.
#define XE_AX_PERSISTDATA_ID 99936
enum : int {
    XE_AXERR_CREATE = XE_MSG_COMPONENT_CREATE,
    XE_AXERR_NO_METHOD = XE_MSG_NO_METHOD,
    XE_AXERR_XML_LOAD = XE_MSG_XML_LOAD,
    XE_AXERR_CONTENTS = XE_MSG_CONTENTS_LOAD,
};

class XE_PLATFORM_API Xe_AxComponent : public Xe_Component, public Xe_ScriptLoaderExecutor {
public:
    Xe_AxComponent();
    ~Xe_AxComponent() override;

    int GetObjType() const override { return XE_OBJTYPE_AXCOMPONENT; }
    void* GetInnerObject() const override { return m_classWrap.m_pDispatch; }
    // 0 for every name: the script engine goes through GetProperty and SetProperty.
    int GetPropertyInfo(const Xe_WString&, int&, Xe_PropGetter&, Xe_PropSetter&) override {
        return 0;
    }

    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* contents,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnGetProperty(const _EXPR_OBJPROP_INFO* row, const Xe_VariantList* args,
                       Xe_Variant& result) override;
    LONG OnSetProperty(const _EXPR_OBJPROP_INFO* row, const Xe_VariantList* args,
                       const Xe_Variant& value) override;
    LONG OnCallMethod(const _EXPR_OBJMETHOD_INFO* row, const Xe_VariantList* args,
                      Xe_Variant& result) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG SetPersistData(const Xe_WString* data) override;
    Xe_WString GetPersistData() override;
    LONG ReservedMethod(const Xe_WString&, void*, void*) override { return -2; }
    // Parses the text into the contents document (emptied first); 0, also when
    // the text does not parse (reported in system-log mode).
    LONG SetContents(const Xe_WString& text) override;
    const Xe_XmlDOM* GetContents() override { return &m_contents; }
    // The document as pretty text; the text stays as it was for an empty one.
    LONG GetContents(Xe_WString& text) override;
    // The control's verbs (number, name); -2 when they cannot be listed.
    LONG GetCommandList(Xe_CodeStrList& commands) override;
    // Runs every verb of the number the command text gives, up to the first
    // failure; always -2.
    LONG SetCommand(const Xe_WString& command, const Xe_VariantList* args) override;
    // The property pages (edit verb -1) or the edit verb; -2 without a hosting
    // window or without persisted data.
    LONG EditPersistData(HWND parent) override;

    int GetObjPropMapCount() override;
    _EXPR_OBJPROP_INFO* GetObjPropertyMap() override;
    int GetObjMethodMapCount() override;
    _EXPR_OBJMETHOD_INFO* GetObjMethodMap() override;
    const _EXPR_OBJMETHOD_INFO* FindObjMethodInfo(const Xe_WString& name) override;
    int GetObjEventMapCount() override;
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override;

    // ---- added operations
    virtual LONG OnLoadContents(const Xe_XmlDOM&) { return 0; }
    virtual CWnd* OnCreateWindow();
    virtual void OnDestroyWindow(CWnd* window);
    virtual int GetSubObjPropMapCount();
    virtual _EXPR_OBJPROP_INFO* GetSubObjPropertyMap();
    virtual int GetSubObjMethodMapCount();
    virtual _EXPR_OBJMETHOD_INFO* GetSubObjMethodMap();
    virtual int GetSubObjEventMapCount() { return 0; }
    virtual _EXPR_OBJEVENT_INFO* GetSubObjEventMap() { return nullptr; }

    // The end of a property download: the file reaches the properties waiting for it.
    LONG OnLoadScript(Xe_CommParam* job) override;
    // The control's Refresh, else the base drawing or, for a windowless control,
    // its container's.
    LONG OnRedraw(int erase) override;
    LONG OnDraw(HDC dc, int x, int y) override;

    void SetProgID(const WCHAR* progId) { m_strProgID = progId; }
    void LoadAxClass();
    LONG MakeClassInfo();
    void ClearClassInfo();
    LONG MarkUnusedClassInfo();
    LONG LoadDefaultProps();
    LONG LoadAxProps(const Xe_NamedStrList* attributes);
    // The property kind of a record's value type.
    static int GetXeVarType(short valueType);
    void SetDownloadProperties(const WCHAR* list) { m_classWrap.SetDownloadProps(list); }

    int CreateAxControl(const CLSID& clsid, int controlId);
    int CreateAxObject(const CLSID& clsid, int controlId);
    // The control made again for the current ProgID (after a change), the bound
    // value applied to it; 0, 0x83b03022 or the failure of applying the value.
    LONG RecreateAxControl();

    // Ambient colours and font go to the control's ambient members.
    LONG OnAmbientPropertyChange(const Xe_WString& name, int flag, const Xe_VariantList* args,
                                 const Xe_Variant& value) override;
    LONG OnSetEnable(int enable) override;
    LONG get_Color(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_Color(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_BkColor(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_BkColor(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_Contents(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_Contents(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_FontName(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_FontName(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_FontSize(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_FontSize(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_PersistData(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_PersistData(const Xe_VariantList* args, const Xe_Variant& value);

    const Xe_Buffer& GetPersistBuffer() const { return m_persist; }

    Xe_WString m_strProgID;
    int m_nControlId;
    _EXPR_OBJPROP_INFO* m_pProps;
    _EXPR_OBJMETHOD_INFO* m_pMethods;
    _EXPR_OBJEVENT_INFO* m_pEvents;
    int m_nProps, m_nMethods, m_nEvents;
    CWnd* m_pAxWnd;
    IDispatch* m_pControl;
    Xe_AxClassWrap m_classWrap;
    int m_bNoWindow;
    int m_bHasContents;
    int m_bUsePersistData;
    int m_nEditVerb;
    int m_bBagDefaults;
    int m_bClassInfoMade;
    Xe_XmlDOM m_contents;
    Xe_Buffer m_persist;

protected:
    CLSID ResolveClass() const;
    void ReportCreateFailure();
    bool HasRealWindow() const;
    // The form window the control's own window is a child of, or null.
    Xe_FormWin32* HostingForm() const;
    // The window style of a new control.
    DWORD ControlStyle() const;
    // The persisted data given to a control that did not take it at creation.
    void LoadPersistAfterCreation();
    void ShowHostingWindow();
    // Releases control and hosting window (the class wrapper's object with two
    // extra references held meanwhile).
    void DropControl();
    // The windowless control's container, or null.
    COleControlContainer* WindowlessContainer() const;
    // Reads the control's Font as font text.
    LONG ReadControlFont(Xe_FontInfo& font);
};
