// Xe_Static: the static text ("XeStatic"): a label (a text in a rectangle with an
// optional background and frame) or a group box (a frame whose top edge carries the
// text as its caption). The text is a plain value, the answer of an expression over
// the bound dataset's current row (Expr, evaluated again at every paint), or the
// text of an input domain element. It has no window: the form paints it through
// OnDraw, and the painter Xe_StaticWin32 lays the text out and draws it.
#pragma once

#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_Expr.h"

class Xe_StaticWin32;
class Xe_StyleTemplate;

class Xe_Static : public Xe_Component {
public:
    Xe_Static();
    ~Xe_Static() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_ROW_ACCESSORS
    static std::vector<Xe_ComWrittenProp> WrittenProps();

    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnMoveWindow(const RECT& newRect, const RECT& oldRect) override;
    LONG OnRedraw(int erase) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG GetDefaultBorderValue(Xe_WString& border) override;
    LONG OnDraw(HDC dc, int x, int y) override;
    RECT GetRelateRect() override;

    LONG OnLoadCompleted(const Xe_WString& datasetId, int code, const Xe_WString& message,
                         int reason) override;
    LONG OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                         const Xe_Variant& oldValue, const Xe_Variant& newValue, int row) override;

    // The static's own operations after the base's: two placeholders nothing calls.
    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)

    // The text to paint: the expression's answer (stored as Text), else the domain
    // element's text (even an empty one), else Text.
    Xe_WString GetDisplayText();
    void ApplyDomain();

    // ---- what the painter reads
    Xe_Container* GetContainer() const { return m_pContainer; }
    const Xe_WString& GetTypeText() const { return m_strType; }
    int GetAlignCode() const { return m_nAlign; }
    int IsWordWrap() const { return m_bWordWrap; }
    int GetLineSpacing() const { return m_nLineSpacing; }
    const Xe_WString& GetAlignText() const { return m_strAlign; }
    const Xe_WString& GetVAlignText() const { return m_strVAlign; }
    const Xe_WString& GetVClipText() const { return m_strVClip; }
    // Neither the component, its named style nor its default style gives a
    // background colour.
    int IsBackgroundTransparent() const;
    // Dataset binding records the expression holds with its dataset (0 or 1).
    int IsExprBound() const { return m_exprBinding.DatasetId().IsEmpty() ? 0 : 1; }

    // ---- script members
    XE_COM_DECLARE_SET(Text);
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_GET(Expr);
    XE_COM_DECLARE_SET(Expr);
    XE_COM_DECLARE_SET(Value);
    XE_COM_DECLARE_GET(Align);
    XE_COM_DECLARE_SET(Align);
    XE_COM_DECLARE_GET(Type);
    XE_COM_DECLARE_SET(Type);

private:
    // Repaints once set up, while Redraw is on.
    void Repaint();
    // The expression's answer at the current row of the bound dataset; with lookup
    // off, or without that dataset, at row 0 without a dataset.
    Xe_WString Evaluate(bool lookup);
    // A new answer of the expression becomes Text; true when Text changed.
    bool TakeAnswer(const Xe_WString& answer);

    Xe_WString m_strType;
    int m_nAlign = 0; // DT_LEFT, DT_CENTER or DT_RIGHT
    int m_bWordWrap = 0;
    int m_nLineSpacing = 0;
    Xe_WString m_strAlign;
    Xe_WString m_strVAlign;
    Xe_WString m_strVClip;
    Xe_Expr m_expr;
    Xe_StaticWin32* m_pPainter = nullptr;
    Xe_DatasetCtx m_exprContext;
    Xe_ComExprBinding m_exprBinding{u"Text"};
};
