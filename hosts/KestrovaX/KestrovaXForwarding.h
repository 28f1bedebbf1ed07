// Xe_HostEventForwarder: the platform's notifications that the module's two controls
// hand to their hosts the same way, as one of their events with the control's
// dispatch interface first. Each control gives the identifiers and codes of its own
// event table (KestrovaXInterfaces.h) for them, and overrides what it handles otherwise;
// an override that only adds steps calls the forwarder's after them.
#pragma once

#include <xeport/mfcctl.h>

#include "XePlatformLib/Xe_PlatformEventHandler.h"

// The notifications each control handles in its own way.
#define XE_HOST_CONTROL_OVERRIDES                                                                  \
    void OnCommunication(int busy, int cursor) override;                                           \
    void OnClose(Xe_Form* form) override;                                                          \
    void OnClosing(int* flag) override;                                                            \
    LONG OnCapture(int on) override;                                                               \
    void OnFormSize(Xe_Form* form, int ignored, int width, int height) override;                   \
    void OnLoadMenu(const Xe_DOMElement* menu, Xe_WString url, Xe_WString fullUrl,                 \
                    Xe_WString font) override;                                                     \
    void OnFormMenu(const Xe_DOMElement* menu) override;                                           \
    void OnUnloadMenu() override;                                                                  \
    void OnDialog(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,       \
                  Xe_WString openStyle, int left, int top, Xe_Variant& result) override;           \
    LONG OnOpen(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,         \
                Xe_WString openStyle, int left, int top, Xe_Variant& result) override;             \
    LONG OnNewWindow(Xe_Form* form, Xe_WString windowId, Xe_WString url, Xe_WString argument,      \
                     int width, int height, Xe_WString openStyle, int left, int top,               \
                     Xe_Variant& result) override;                                                 \
    LONG OnGetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType, Xe_Variant& result)  \
        override;                                                                                  \
    LONG OnCallEvent(XE_SENDMSG& message, Xe_Container* container) override;                       \
    LONG OnAlert(Xe_WString caption, Xe_WString message) override;                                 \
    LONG OnConfirm(Xe_WString caption, Xe_WString message, Xe_Variant& result) override;           \
    void OnBeforeClose(int* flag) override;                                                        \
    void OnBeforeExitApplication(int* flag) override;

class Xe_HostEventForwarder : public Xe_PlatformEventHandler {
public:
    struct Event {
        DISPID id;
        const char* vts;
    };
    // The control's event for each notification forwarded here.
    struct Events {
        Event beforeNavigate, loadCompleted, navigateComplete, lock, addLog, exitApplication,
            platformError, showStatusBar, showTitleBar, mdiInfo, dockInfo, newWindowEx,
            arrangeWindow, enableMenuItem, getPosition, setPosition, setWindowPosition, getTitle,
            setTitle, userNotify, changedGlobalInfo, addFrame, addFrameEx;
    };

    // The form control's and the application control's events for them.
    static const Events& FormControlEvents();
    static const Events& AppControlEvents();

    // source names the control in the messages of a load failure.
    Xe_HostEventForwarder(COleControl& control, const Events& events, const char* source);

    void OnBeforeNavigate(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) override;
    void OnLoadCompleted(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) override;
    void OnNavigateComplete(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) override;
    // PlatformError with the result's last code and the text of its messages.
    void OnLoadFail(Xe_WString kind, Xe_WString url, Xe_Result result) override;
    void OnLock(int lock) override;
    void OnExitApplication() override;
    void OnError(int code, Xe_WString message) override;
    void OnAddLog(Xe_WString text, int kind) override;
    void OnShowStatusBar(int show) override;
    void OnShowTitleBar(int show) override;
    void OnMDIInfo(const Xe_DOMElement* info) override;
    void OnDockInfo(const Xe_DOMElement* dockBars) override;
    // The requests a host may take over: 0 when it did (its result is the answer), -1
    // when it left them to the platform.
    LONG OnNewWindowEx(Xe_Form* form, Xe_WString windowId, Xe_WString startUrl,
                       Xe_WString sessionUrl, Xe_WString url, Xe_WString argument, int width,
                       int height, Xe_WString openStyle, int left, int top,
                       Xe_Variant& result) override;
    LONG OnAddFrame(Xe_Form* form, Xe_WString frameId, Xe_WString initialUrl, int left, int top,
                    int width, int height, Xe_WString align, int index, int subIndex,
                    Xe_WString style, Xe_Variant& result) override;
    LONG OnAddFrameEx(Xe_Form* form, Xe_WString frameId, Xe_WString startUrl, Xe_WString sessionUrl,
                      Xe_WString initialUrl, int left, int top, int width, int height,
                      Xe_WString align, int index, int subIndex, Xe_WString style,
                      Xe_Variant& result) override;
    LONG OnArrangeWindow(Xe_Form* form, Xe_WString arrangeStyle) override;
    void OnEnableMenuItem(Xe_Form* form, Xe_WString itemId, int enabled) override;
    LONG OnGetPosition(Xe_WString name) override;
    void OnSetPosition(Xe_WString name, int value) override;
    void OnGetTitle(Xe_Variant& result) override;
    void OnSetTitle(Xe_WString title) override;
    // 1: the host was told.
    LONG OnSetWindowPosition(int left, int top, int width, int height) override;
    void OnUserNotify(int id, const WCHAR* message) override;
    void OnChangedGlobalInfo(Xe_WString kind, Xe_WString value) override;

protected:
    // Before an event that asks the host to place a window, frame or menu item: the
    // context its answer is for (the form control selects its application).
    virtual void BeforeHostRequest() {}
    // The event with the element in a wrapper of its own, which the host may keep.
    void FireElement(DISPID event, const Xe_DOMElement* element);
    IDispatch* Host() { return m_control.GetIDispatch(FALSE); }

private:
    COleControl& m_control;
    const Events& m_events;
    const char* m_source;
};
