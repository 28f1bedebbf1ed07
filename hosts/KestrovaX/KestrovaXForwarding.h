// Xe_HostEventForwarder: the platform's notifications that the module's two controls
// hand to their hosts the same way, as one of their events with the control's
// dispatch interface first. Each control gives the identifiers and codes of its own
// event table (KestrovaXInterfaces.h) for them, and overrides what it handles otherwise;
// an override that only adds steps calls the forwarder's after them.
#pragma once

#include <xeport/mfcctl.h>

#include "hosts/KestrovaX/Xe_PlatformEventOverrides.h"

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

    // PlatformError for a load failure with the result's last code and the text of its
    // messages; the requests a host may take over (NewWindowEx, AddFrame, AddFrameEx)
    // answer 0 when it did (its result is the answer), -1 when it left them to the
    // platform; SetWindowPosition answers 1.
    XE_HOST_FORWARDED_OVERRIDES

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
