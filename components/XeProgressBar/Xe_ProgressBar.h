// Xe_ProgressBar: the progress bar ("XeProgressBar") over the common progress control.
// Scripts set its range, step, position, direction, smoothness and colours, call
// StepIt, and receive OnClick, OnFocus and OnKillFocus from its window CProgressBar.
// The bar colour is the component's highlight colour, the background its window
// colour. It takes no part in dataset binding.
#pragma once

#include <xeport/mfcctrl.h>

#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"

class Xe_ProgressBar;

// The progress control with the three messages that raise the bar's events; none of
// them reaches the control. A script may end the bar from those events: the bar then
// orphans this object, which deletes itself once the message it handles returns.
class CProgressBar : public CProgressCtrl {
public:
    explicit CProgressBar(Xe_ProgressBar* component) : m_pComponent(component) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The bar is gone: the window is destroyed and this object deleted, now or once
    // the message being handled returns.
    void Orphan();

protected:
    void OnLButtonDown(UINT flags, POINT point);
    void OnSetFocus(HWND old);
    void OnKillFocus(HWND next);
    DECLARE_MESSAGE_MAP()

private:
    Xe_ProgressBar* m_pComponent;
    int m_nDepth = 0;
};

class Xe_ProgressBar : public Xe_Component {
public:
    Xe_ProgressBar();
    ~Xe_ProgressBar() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;
    XE_COM_ROW_ACCESSORS
    static std::vector<Xe_ComWrittenProp> WrittenProps();

    const WCHAR* GetDefaultProp() const override;
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    LONG OnAmbientPropertyChange(const Xe_WString& name, int flag, const Xe_VariantList* args,
                                 const Xe_Variant& value) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;

    // The three operations this library's leaf components add; none is handled here.
    XE_COM_UNHANDLED_OPERATION(Reserved1)
    XE_COM_UNHANDLED_OPERATION(Reserved2)
    XE_COM_UNHANDLED_OPERATION(Reserved3)

    void ApplyDomain();
    // Range, step, position and colours to the control.
    void ApplyControlSettings();
    CProgressBar* GetBarWnd() const { return m_pBar; }

    XE_COM_DECLARE_SET(DomainID);
    XE_COM_DECLARE_GET(Step);
    XE_COM_DECLARE_SET(Step);
    XE_COM_DECLARE_GET(Origin);
    XE_COM_DECLARE_SET(Origin);
    XE_COM_DECLARE_GET(Pos);
    XE_COM_DECLARE_SET(Pos);
    XE_COM_DECLARE_SET(BarColor);
    XE_COM_DECLARE_SET(BkColor);
    XE_COM_DECLARE_METHOD(StepIt);

private:
    // The rows' apply steps: the range, the smooth style of the control.
    void ApplyRange();
    void ApplySmooth();
    // Outside set-up the control hears of values at once.
    bool Live() const;
    void SendBarColor();
    void SendBkColor();
    void SendRange();

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nStep = 10;
    int m_nPos = 0;
    Xe_WString m_strOrigin;
    int m_nSmooth = 1;
    CProgressBar* m_pBar; // owned; its window made by OnCreateComponent
};
