// Xe_MainForm: the top form of a single-form host (the ActiveX form control, the
// single-form browser plug-in). It knows the host's window, attaches itself to a
// platform global and registers its user-interface thread there, publishes the form's
// script member tables, answers for the windows it opened from script, and writes its
// attributes back for the form document. Hosts derive their own form classes from it.
#pragma once

#include "XePlatformLib/Xe_Form.h"

class Xe_PlatformEventHandler;

class XE_PLATFORM_API Xe_MainForm : public Xe_Form {
public:
    // Not a child form; scrolling on, WorkArea "true", PidAttrib "7".
    Xe_MainForm();
    ~Xe_MainForm() override;

    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    HWND GetParentWnd() override;
    int GetObjPropMapCount() override;
    _EXPR_OBJPROP_INFO* GetObjPropertyMap() override;
    int GetObjMethodMapCount() override;
    _EXPR_OBJMETHOD_INFO* GetObjMethodMap() override;
    int GetObjEventMapCount() override;
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override;
    LONG ReservedMethod(const Xe_WString& name, void* first, void* second) override;
    int GetPopupWindowVarType(const Xe_WString& name) override;
    int IsValidPopupWindow(Xe_Object* object) override;
    Xe_ExprObject* GetPopupWindowContext(const Xe_WString& name) override;

    // The global the form belongs to and its parent context; registers the calling
    // thread with the global until Destroy.
    void Init(Xe_PlatformGlobal* global, Xe_Container* parentContext);
    // Creates the form window inside parent on rect; TRUE when the component was made.
    BOOL Create(HWND parent, RECT& rect, int controlId, int designTime);
    // The host handler, then the URL to load; frameName is only kept.
    void SetURL(Xe_PlatformEventHandler* handler, Xe_WString& url, Xe_WString& frameName);
    void Destroy();

    // A main form has no script position and a size only while its document loads.
    LONG get_Left(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_Left(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_Top(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_Top(const Xe_VariantList* args, const Xe_Variant& value);
    LONG set_Width(const Xe_VariantList* args, const Xe_Variant& value);
    LONG set_Height(const Xe_VariantList* args, const Xe_Variant& value);

    using Xe_Form::SetURL;

protected:
    HWND m_hParentWnd;

private:
    LONG Position(const WCHAR* name, Xe_Variant* result);
    LONG Size(int width, const Xe_Variant& value);
};
