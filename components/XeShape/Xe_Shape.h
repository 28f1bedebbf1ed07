// Xe_Shape: the shape component ("XeShape"). It draws one figure into its rectangle on
// the form: a line (horizontal, vertical or along a diagonal), a rectangle, an
// ellipse or a rectangle with rounded corners, with a pen of a width, style and
// colour and, for the closed figures, an optional solid fill. It has no window: the
// form paints it through OnDraw, and the painter Xe_ShapeWin32 does the drawing.
#pragma once

#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"

class Xe_ShapeWin32;

class Xe_Shape : public Xe_Component {
public:
    Xe_Shape();
    ~Xe_Shape() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_ROW_ACCESSORS
    static std::vector<Xe_ComWrittenProp> WrittenProps();

    const WCHAR* GetDefaultProp() const override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnMoveWindow(const RECT& newRect, const RECT& oldRect) override;
    LONG OnRedraw(int erase) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG OnDraw(HDC dc, int x, int y) override;

    // The positions are the base's, then the line width fits the new rectangle.
    XE_COM_DECLARE_SET(Left);
    XE_COM_DECLARE_SET(Top);
    XE_COM_DECLARE_SET(Right);
    XE_COM_DECLARE_SET(Bottom);
    XE_COM_DECLARE_SET(Width);
    XE_COM_DECLARE_SET(Height);
    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_GET(Type);
    XE_COM_DECLARE_SET(Type);
    XE_COM_DECLARE_GET(LineWidth);
    XE_COM_DECLARE_SET(LineWidth);
    XE_COM_DECLARE_GET(LineStyle);
    XE_COM_DECLARE_SET(LineStyle);
    XE_COM_DECLARE_GET(LineKind);
    XE_COM_DECLARE_SET(LineKind);
    XE_COM_DECLARE_GET(RoundUnit);
    XE_COM_DECLARE_SET(RoundUnit);

    // Design-mode sizing of a horizontal or vertical line: its thickness (height or
    // width) and its line width kept in step.
    void GrowToLineWidth(int width);
    void FitLineWidth(RECT rect);
    void AdjustLineSize();
    // Repaints the see-through buttons of the parent window after a move.
    void RedrawTransparentButtons();
    // The domain element's visibility, at run time.
    void ApplyDomain();

    // What the painter reads.
    const Xe_WString& GetTypeText() const { return m_strType; }
    int GetLineWidth() const { return m_nLineWidth; }
    const Xe_WString& GetLineStyleText() const { return m_strLineStyle; }
    const Xe_WString& GetLineKindText() const { return m_strLineKind; }
    int GetRoundWidth() const { return m_nRoundWidth; }
    int GetRoundHeight() const { return m_nRoundHeight; }
    int IsRoundInPixels() const { return m_nRoundUnit == 1; }
    Xe_Container* GetContainer() const { return m_pContainer; }

private:
    // True for a line whose thickness the design-mode sizing keeps; vertical tells
    // which extent that is.
    bool SizedLine(bool& vertical) const;

    Xe_WString m_strType;
    int m_nLineWidth = 0;
    Xe_WString m_strLineStyle;
    Xe_WString m_strLineKind;
    Xe_ShapeWin32* m_pPainter = nullptr;
    int m_nRoundWidth = 0;
    int m_nRoundHeight = 0;
    int m_nRoundUnit = 0; // 0 percent, 1 pixel
};
