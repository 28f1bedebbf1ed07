// Xe_Button: the push button ("XeButton"). It shows a caption (its Text, the text of an
// expression evaluated against the bound dataset's current row, or the text of an
// input domain element) and, optionally, one picture of a strip of four (normal,
// pushed, focused, disabled), and fires OnClick when the user clicks it. It can be
// the form's default (Enter) or escape (Esc) button, show a cursor of its own, and be
// see-through, keeping the see-through buttons above it drawn after it repaints. Its
// window is Xe_ButtonWnd32.
#pragma once

#include <vector>

#include "components/XeButton/Xe_ButtonWnd32.h"
#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_Expr.h"

class Xe_Button : public Xe_Component {
public:
    Xe_Button();
    ~Xe_Button() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;
    XE_COM_ROW_ACCESSORS
    static std::vector<Xe_ComWrittenProp> WrittenProps();

    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    DWORD GetDesignBkColor() override;

    // The button's own operations after the base's: three placeholders nothing calls,
    // then the repaint of the see-through buttons above it, which its window runs
    // after every paint.
    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)
    XE_COM_UNHANDLED_OPERATION(Reserved3)
    virtual void RedrawTransparentSiblings();

    // The caption to paint: the expression's text at the bound row (evaluated on every
    // call), else the domain element's text, else Text.
    Xe_WString GetDisplayText();
    void ApplyDomain();

    // ---- what the window reads
    Xe_Container* GetContainer() const { return m_pContainer; }
    HBITMAP GetBitmap() const { return m_hBitmap; }
    const Xe_WString& GetImageID() const { return m_strImageID; }
    int IsFlat() const;
    const Xe_WString& GetCursorName() const { return m_strCursor; }
    const Xe_WString& GetAlignText() const { return m_strAlign; }
    const Xe_WString& GetVAlignText() const { return m_strVAlign; }
    int GetLeftMargin() const { return m_nMargins[0]; }
    int GetTopMargin() const { return m_nMargins[1]; }
    int GetRightMargin() const { return m_nMargins[2]; }
    int GetBottomMargin() const { return m_nMargins[3]; }
    int IsAutoDraw() const { return m_bAutoDraw; }
    int IsWordWrap() const { return m_bWordWrap; }
    int GetImageIndex() const { return m_nImageIndex; }
    int IsButtonStyle() const { return m_bButtonStyle; }
    int IsTransparent() const { return m_bTransparent; }
    int IsSwapDirectionKey() const { return m_bSwapDirectionKey; }
    Xe_ButtonWnd32* GetButtonWnd() const { return m_window.Get(); }
    // The window's final message: the window object is deleting itself.
    void WindowGone() { m_window.Gone(); }
    // Dataset binding records the expression holds with its dataset (0 or 1).
    int IsExprBound() const { return m_exprBinding.DatasetId().IsEmpty() ? 0 : 1; }

    // ---- script members
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_SET(BindDataset);
    XE_COM_DECLARE_GET(Expr);
    XE_COM_DECLARE_SET(Expr);
    XE_COM_DECLARE_SET(BKColor);
    XE_COM_DECLARE_GET(DefaultButton);
    XE_COM_DECLARE_SET(DefaultButton);
    XE_COM_DECLARE_GET(EscapeButton);
    XE_COM_DECLARE_SET(EscapeButton);
    XE_COM_DECLARE_GET(ImageID);
    XE_COM_DECLARE_SET(ImageID);
    XE_COM_DECLARE_GET(ImageStatus);
    XE_COM_DECLARE_SET(ImageStatus);

private:
    // The rows' apply steps: the cursor of the window, its see-through state.
    void ApplyCursor();
    void ApplyTransparent();
    // Repaints with the background erased, unless the button is being set up.
    void Repaint();
    // The default or escape role: the flag and what the form is told.
    LONG SetRole(int& flag, const Xe_Variant& value, bool isDefault);
    Xe_ComponentWrapper* OwnWrapper();
    void ReleaseBitmap();

    Xe_ComWindowOf<Xe_ButtonWnd32> m_window;
    Xe_WString m_strImageID;
    Xe_WString m_strAppearance;
    Xe_WString m_strCursor;
    Xe_WString m_strImageStatus;
    Xe_WString m_strAlign;
    Xe_WString m_strVAlign;
    int m_nMargins[4] = {0, 0, 0, 0}; // left, top, right, bottom
    int m_bAutoDraw = 1;
    int m_bWordWrap = 0;
    int m_nImageIndex = 1; // 1 POP, 2 PUSH, 3 SELECT, 4 DISABLE
    int m_bButtonStyle = 0;
    int m_bTransparent = 0;
    int m_bSwapDirectionKey = 0;
    HBITMAP m_hBitmap = nullptr; // from and back to the container
    Xe_Expr m_expr;
    Xe_DatasetCtx m_exprContext;
    // Dropped when the component goes or its dataset changes.
    Xe_ComExprBinding m_exprBinding{u"text"};
};

// The event table the button and the check box share, with the row of their OnClick.
std::vector<_EXPR_OBJEVENT_INFO> XeComButtonEvents(const _EXPR_OBJEVENT_INFO& click);
