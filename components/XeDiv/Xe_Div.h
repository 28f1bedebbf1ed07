// Xe_Div: a form placed inside a form ("XeDiv"), with its own document, components
// and script, from a URL or from contents given inline. What it adds to the form is
// what embedding needs: it registers with the form around it and holds that form's
// script start back until it and the containers inside it are ready, takes new
// contents later when its form is running, inherits the tool-tip font of the forms
// around it, and writes its own attributes when it is saved. The tab pages and the
// pop-up div derive from it.
#pragma once

#include <vector>

#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"

class Xe_Div : public Xe_Form {
public:
    Xe_Div();
    ~Xe_Div() override;

    const WCHAR* GetDefaultProp() const override;
    LONG OnDestroyComponent() override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG CheckCanStartScript() override;
    LONG CanStartScript() override;
    LONG OnStartEventForComponent(const Xe_VariantList* args, Xe_Variant* value) override;
    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;
    LONG OnCreateComponent(int controlId, HWND* window) override;
    using Xe_Form::OnCreateComponent;
    // The containers a script makes inside the div (its method Create) are told apart
    // from those of its document: they never hold its start back.
    LONG CreateComponent(const Xe_WString& type, const Xe_WString& id, const Xe_WString& properties,
                         const Xe_WString& persistData) override;
    using Xe_Form::CreateComponent;
    int RegisterChildContainer(Xe_Container* child) override;
    int UnRegisterChildContainer(Xe_Container* child) override;

    // The tool-tip font as the author gave it; the contents (applied at once, or later
    // from the message loop when the div's form runs and SyncContents is off).
    XE_COM_DECLARE_GET(ToolTipFont);
    XE_COM_DECLARE_SET(ToolTipFont);
    XE_COM_DECLARE_GET(Contents);
    XE_COM_DECLARE_SET(Contents);

    // 1 once the div has been released for the script start.
    int IsStartReady() const { return m_nStartReady; }

protected:
    // The registration and the first step of the creation, shared with the pop-up div:
    // the parent's platform global and event handler, and the empty contents a div
    // made for a designer starts with.
    void JoinParent();
    // A child whose CanStartScript answers 0 holds the start back unless it was made
    // while the div ran; the walk stops at the first.
    bool AnyChildBlocks();
    // The document and every include of the div arrived and were built.
    bool IsLoadedAll();

    int m_nStartReady;
    Xe_FontInfo m_toolTipFontInfo;
    int m_nScriptCreating = 0;                    // while a script's Create runs
    std::vector<Xe_Container*> m_runTimeChildren; // not owned
};

// The window of a div: the form window, made from the library's own copy of the form
// template, whose hit test reports themed scroll bars inside an embedded form.
class Xe_DivWin32 : public Xe_FormWin32 {
public:
    explicit Xe_DivWin32(Xe_Form* form);
    ~Xe_DivWin32() override;

    // The template of that id from the library (the form template), else the framework's.
    BOOL Create(UINT templateId, CWnd* parent = nullptr) override;
    using Xe_FormWin32::Create;

    // The hit code for a point of the window: with visual styles active, an embedded
    // form's scroll bars may be reported as client area; a point in the strip of a
    // shown bar along the window's bottom (right) edge is that bar.
    static LRESULT ThemedHitTest(HWND window, POINT screen, LRESULT code, int embedded);

protected:
    LRESULT OnNcHitTest(POINT screen);

    DECLARE_MESSAGE_MAP()
};
