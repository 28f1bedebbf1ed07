// Xe_Pie: the pie ("XePie"): a range of values shown as a wedge of the ellipse that
// fills its rectangle. MinValue to MaxValue go once round the ellipse clockwise from
// the direction Origin gives (twelve o'clock by default); the wedge covers BeginValue
// to EndValue. Outline by LineWidth, LineStyle and LineColor; fill by BkColor and
// BackgroundStyle (solid, hatched or hollow). It has no window: the form paints it
// through OnDraw and the painter Xe_PieWin32 keeps the ellipse's geometry.
#pragma once

#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"

class Xe_PieWin32;

class Xe_Pie : public Xe_Component {
public:
    Xe_Pie();
    ~Xe_Pie() override;

    XE_COM_PROPERTY_METHOD_TABLES;

    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnMoveWindow(const RECT& newRect, const RECT& oldRect) override;
    LONG OnRedraw(int erase) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG OnDraw(HDC dc, int x, int y) override;

    // The pie's own operations after the base's: two placeholders nothing calls.
    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)

    // The domain element's visibility, at run time.
    void ApplyDomain();

    // ---- what the painter reads
    Xe_Container* GetContainer() const { return m_pContainer; }
    const Xe_WString& GetOriginText() const { return m_strOrigin; }
    int GetMinValue() const { return m_nMin; }
    int GetMaxValue() const { return m_nMax; }
    int GetBeginValue() const { return m_nBegin; }
    int GetEndValue() const { return m_nEnd; }
    int GetLineWidth() const { return m_nLineWidth; }
    const Xe_WString& GetLineStyleText() const { return m_strLineStyle; }
    const Xe_WString& GetBackgroundStyleText() const { return m_strBackgroundStyle; }
    Xe_PieWin32* GetPainter() const { return m_pPainter; }

    // ---- script members
    XE_COM_DECLARE_GET(BackgroundStyle);
    XE_COM_DECLARE_SET(BackgroundStyle);
    XE_COM_DECLARE_GET(Origin);
    XE_COM_DECLARE_SET(Origin);
    XE_COM_DECLARE_GET(MinValue);
    XE_COM_DECLARE_SET(MinValue);
    XE_COM_DECLARE_GET(MaxValue);
    XE_COM_DECLARE_SET(MaxValue);
    XE_COM_DECLARE_GET(BeginValue);
    XE_COM_DECLARE_SET(BeginValue);
    XE_COM_DECLARE_GET(EndValue);
    XE_COM_DECLARE_SET(EndValue);
    XE_COM_DECLARE_GET(LineWidth);
    XE_COM_DECLARE_SET(LineWidth);
    XE_COM_DECLARE_GET(LineStyle);
    XE_COM_DECLARE_SET(LineStyle);

private:
    // Repaints while Redraw is on (nothing before the pie is set up).
    void Repaint();

    Xe_WString m_strOrigin;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nBegin = 0;
    int m_nEnd = 100;
    int m_nLineWidth = 1;
    Xe_WString m_strLineStyle;
    Xe_WString m_strBackgroundStyle;
    Xe_PieWin32* m_pPainter = nullptr;
};
