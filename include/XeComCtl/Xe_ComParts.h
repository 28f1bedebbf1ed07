// What the library's components share beside their tables: the window object a
// component owns until its window exists (the object then owns itself), the context
// of an expression over the bound dataset, the text of an expression's answer, the
// one binding an expression keeps with its dataset, and the repaints of a component
// without a window on the window it lies on.
#pragma once

#include <xeport/mfc.h>

#include "XePlatformLib/Xe_Component.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Container;
class Xe_Result;

// An operation a component adds after the base's and does not handle: three
// arguments, -2 (not handled).
#define XE_COM_UNHANDLED_OPERATION(name)                                                           \
    virtual LONG name(void*, void*, void*) {                                                       \
        return -2;                                                                                 \
    }

// The DomainID setter of a component with its own ApplyDomain: a text other than the
// stored id (code units) is stored and the domain element applied again.
#define XE_COM_DOMAIN_SETTER(cls)                                                                  \
    LONG cls::set_DomainID(const Xe_VariantList* args, const Xe_Variant& value) {                  \
        if (xe_strcmp2W(value.ToString(), m_strDomainID) == 0) return 0;                           \
        Xe_Component::set_DomainID(args, value);                                                   \
        ApplyDomain();                                                                             \
        return 0;                                                                                  \
    }

// A component's window object W (an ATL window with Orphan, DestroyControl and
// CreateControl) and the framework wrapper the component base keeps as the window.
// Once its window exists the object deletes itself after the window's final message,
// which tells the holder through Gone; the holder deletes only an object that never
// got a window.
template <class W> class Xe_ComWindowOf {
public:
    Xe_ComWindowOf() = default;
    ~Xe_ComWindowOf() { Destroy(); }
    Xe_ComWindowOf(const Xe_ComWindowOf&) = delete;
    Xe_ComWindowOf& operator=(const Xe_ComWindowOf&) = delete;

    W* Get() const { return m_pWindow; }
    // The framework wrapper, attached while the window exists.
    CWnd* Wrapper() { return &m_wnd; }
    // The window object's window, null when there is none.
    HWND Handle() const { return m_pWindow ? m_pWindow->m_hWnd : nullptr; }
    // The window object for the component (made when missing) makes its control; the
    // wrapper attached to it, or null when no window was made.
    template <class C> CWnd* Create(C* component, const RECT& rect, HWND parent, int id) {
        if (!m_pWindow) m_pWindow = new W(component);
        HWND hwnd = m_pWindow->CreateControl(rect, parent, (UINT)id);
        if (!hwnd) return nullptr;
        m_wnd.Attach(hwnd);
        return &m_wnd;
    }
    // The window made at the component's place and the base's creation finished with
    // it; the wrapper, or null when no window was made.
    template <class C> CWnd* CreateFor(C* component, int id) {
        CWnd* window = Create(component, component->GetRect(), component->GetParentWnd(), id);
        if (window) component->CreateComponent(window);
        return window;
    }
    // The wrapper let go and the window object forgotten, then its window destroyed
    // (or the object deleted, when it never had one); FALSE when DestroyWindow failed.
    BOOL Destroy() {
        m_wnd.Detach();
        W* window = m_pWindow;
        if (!window) return TRUE;
        m_pWindow = nullptr;
        window->Orphan();
        if (window->m_hWnd) return window->DestroyControl();
        delete window;
        return TRUE;
    }
    // The window's final message: the object is deleting itself.
    void Gone() {
        m_pWindow = nullptr;
        m_wnd.Detach();
    }

private:
    W* m_pWindow = nullptr;
    CWnd m_wnd;
};

// The context of a component's expression: the form as parent and its script, and the
// dataset of the form's dataset component of the id, when there is one.
void XeComPrepareExpression(Xe_DatasetCtx& context, Xe_Container* form,
                            const Xe_WString& datasetId);
// An expression's answer as a caption or label: empty for null or the empty text.
Xe_WString XeComAnswerText(const Xe_Variant& value);
// The value a text entry is bound to, as text: the column of the current row of the
// form's dataset component datasetId (empty for null, or for a dataset without rows or
// columns), or with "__VARBIND__" the form variable named column. 0, or the code of
// what is missing (0x83b01109 no column, 0x83b03110 no variable, noDataset no dataset)
// with its message added to result when one is given.
LONG XeComBoundText(Xe_Container* form, const Xe_WString& datasetId, const Xe_WString& column,
                    int noDataset, const char* source, Xe_WString& text, Xe_Result* result);

// The form's next control id for windows made anew; the form's counter moves past it.
int XeComTakeControlId(Xe_Container* form);
// Reports a message with its two arguments (the component's ID and the member, as a
// rule) to the form, when the form is in system-log mode.
void XeComReportInLogMode(Xe_Container* form, LONG code, const char* source, int line,
                          const WCHAR* first, const WCHAR* second);

// The binding that lets a dataset's changes reach a component whose expression reads
// it: made once per dataset id (a second dataset replaces the first), so that the
// form keeps one record however often the expression is set or evaluated.
class Xe_ComExprBinding {
public:
    explicit Xe_ComExprBinding(const WCHAR* property) : m_property(property) {}
    // Bound to the dataset of the id for the property, unless bound to it already.
    void Bind(Xe_Component& component, const Xe_WString& datasetId);
    // The record given back; the form's answer, 0 when there was none.
    LONG Unbind(Xe_Component& component);
    // The dataset id of the record, empty when there is none.
    const Xe_WString& DatasetId() const { return m_datasetId; }

private:
    const WCHAR* m_property;
    Xe_WString m_datasetId;
};

// ---- see-through pixels of a bitmap

// The region of the pixels of the colour in the bitmap stretched to width x height
// (the bitmap's own size when either is 0 or less), made with a device context of the
// window (of the desktop without one); null for no bitmap or on any failure.
HRGN XeComColorRegion(HWND window, HBITMAP bitmap, COLORREF colour, int width = 0, int height = 0);

// ---- repaints of a component without a window, on the window it lies on (parent)

// The rectangle as the parent shows it: moved by the parent's scroll positions.
RECT XeComScrolled(RECT rect, HWND parent);
// After a move: the old and the new rectangle, each one pixel wider on every side,
// painted again with their background, the old one first.
void XeComInvalidateMoved(HWND parent, const RECT& newRect, const RECT& oldRect);
// The rectangle of a figure whose pen reaches past it by the line width redrawn:
// left and top out by the width, right and bottom by the width less one, never
// beyond the parent's origin; erase adds the background.
void XeComRedrawOutlined(HWND parent, const RECT& rect, int lineWidth, int erase);
