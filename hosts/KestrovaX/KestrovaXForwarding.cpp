// The notifications both controls forward to their hosts the same way.
#include "hosts/KestrovaX/KestrovaXForwarding.h"

#include <xeport/assert.h>
#include <xeport/oleauto.h>

#include "hosts/KestrovaX/KestrovaXInterfaces.h"
#include "hosts/KestrovaX/KestrovaXText.h"
#include "hosts/KestrovaX/XeAxDom.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_MessageList.h"

using kestrovax::W;

// The notifications after the first three, which both controls fire as the events of
// the same names.
#define XE_SAME_NAMED(XE_EVENT)                                                                    \
    XE_EVENT(Lock), XE_EVENT(AddLogView), XE_EVENT(ExitApplication), XE_EVENT(PlatformError),      \
        XE_EVENT(ShowStatusBar), XE_EVENT(ShowTitleBar), XE_EVENT(MDIInfo), XE_EVENT(DockInfo),    \
        XE_EVENT(NewWindowEx), XE_EVENT(ArrangeWindow), XE_EVENT(EnableMenuItem),                  \
        XE_EVENT(GetPosition), XE_EVENT(SetPosition), XE_EVENT(SetWindowPosition),                 \
        XE_EVENT(GetTitle), XE_EVENT(SetTitle), XE_EVENT(UserNotify), XE_EVENT(ChangedGlobalInfo), \
        XE_EVENT(AddFrame), XE_EVENT(AddFrameEx)

// The table is built on the first call and then stays for the life of the program, so the
// forwarder can hold a plain reference to it.
const Xe_HostEventForwarder::Events& Xe_HostEventForwarder::FormControlEvents() {
    using namespace kestrovax::xevents;
// XE_SAME_NAMED takes this macro as a parameter, so one list of names yields kEv constants here
// and kP constants in the other function. XE_EVENT(Lock) becomes Event { kEvLock, kEvLockVts }. It
// is undefined again below so that the next function can give it another body.
#define XE_EVENT(name)                                                                             \
    Event {                                                                                        \
        kEv##name, kEv##name##Vts                                                                  \
    }
    // The initializer is positional and must follow the member order of Events: three names here,
    // then the twenty of XE_SAME_NAMED, for 23 members. Two swapped entries would still compile,
    // but each notification would then fire the other's event.
    static const Events events = {XE_EVENT(BeforeNavigate), XE_EVENT(LoadCompleted),
                                  XE_EVENT(NavigateComplete), XE_SAME_NAMED(XE_EVENT)};
#undef XE_EVENT
    return events;
}

// The application control starts and ends its loads as LoadStarted and JobCompleted.
const Xe_HostEventForwarder::Events& Xe_HostEventForwarder::AppControlEvents() {
    using namespace kestrovax::pevents;
// These identifiers follow the application control's own numbering: Lock is 2 here and 10 on the
// form control. That is why the notification methods take identifiers from m_events instead of
// naming a constant.
#define XE_EVENT(name)                                                                             \
    Event {                                                                                        \
        kP##name, kP##name##Vts                                                                    \
    }
    // LoadStarted fills beforeNavigate and JobCompleted fills navigateComplete. OnBeforeNavigate
    // therefore fires event 1 on this control and event 8 on the form control, and
    // OnNavigateComplete fires 14 against 11.
    static const Events events = {XE_EVENT(LoadStarted), XE_EVENT(LoadCompleted),
                                  XE_EVENT(JobCompleted), XE_SAME_NAMED(XE_EVENT)};
#undef XE_EVENT
    return events;
}
#undef XE_SAME_NAMED

// The control, the table and the source text are held by reference or pointer, so all three must
// outlive the forwarder. A table initializer that is one entry short leaves addFrameEx zeroed,
// which the test of the last identifier detects.
Xe_HostEventForwarder::Xe_HostEventForwarder(COleControl& control, const Events& events,
                                             const char* source)
    : m_control(control), m_events(events), m_source(source) {
    // Every forwarded notification fires an event of the control's table.
    XE_ASSERT(events.beforeNavigate.id > 0 && events.addFrameEx.id > 0);
}

// MDIInfo and DockInfo have a single DISPATCH parameter in both event tables, so the code is fixed
// here and only the identifier varies. The control's own interface is not sent with them.
void Xe_HostEventForwarder::FireElement(DISPID event, const Xe_DOMElement* element) {
    CXeAxDom* dom = CXeAxDom::Create(element);
    m_control.FireEvent(event, VTS_DISPATCH, dom->GetDispatch());
    // This gives up the function's own reference, and only after the event has returned. A host
    // that wants to keep the wrapper adds its own reference while it handles the event.
    dom->GetDispatch()->Release();
}

// ---- navigation and loading

void Xe_HostEventForwarder::OnBeforeNavigate(Xe_WString kind, Xe_WString url,
                                             Xe_WString resolvedUrl) {
    const Event& e = m_events.beforeNavigate;
    // FireEvent is variadic and reads its arguments by the codes in e.vts. Their count, order and
    // types must therefore match the row in both controls' tables, here one interface and three
    // strings.
    m_control.FireEvent(e.id, e.vts, Host(), W(kind), W(url), W(resolvedUrl));
}

void Xe_HostEventForwarder::OnLoadCompleted(Xe_WString kind, Xe_WString url,
                                            Xe_WString resolvedUrl) {
    const Event& e = m_events.loadCompleted;
    m_control.FireEvent(e.id, e.vts, Host(), W(kind), W(url), W(resolvedUrl));
}

void Xe_HostEventForwarder::OnNavigateComplete(Xe_WString kind, Xe_WString url,
                                               Xe_WString resolvedUrl) {
    const Event& e = m_events.navigateComplete;
    m_control.FireEvent(e.id, e.vts, Host(), W(kind), W(url), W(resolvedUrl));
}

// The first two strings are dropped, because the PlatformError event has room only for a code and
// a text.
void Xe_HostEventForwarder::OnLoadFail(Xe_WString, Xe_WString, Xe_Result result) {
    // A result that carries no message gets one made from its last code, the control's source name
    // and this line, so that the text built next has an entry to describe.
    if (result.Count() == 0)
        result.AddMsg(result.GetLastCode(), m_source, __LINE__, (const WCHAR*)nullptr);
    Xe_WString text;
    Xe_MsgView view;
    view.GetMsgStr(XeGetLocaleCP(), text, &result, 2, u':', 0, 0);
    // Going through OnError gives load failures the same event and argument layout as other
    // platform errors.
    OnError(result.GetLastCode(), text);
}

void Xe_HostEventForwarder::OnLock(int lock) {
    m_control.FireEvent(m_events.lock.id, m_events.lock.vts, Host(), (BOOL)lock);
}

// ---- the end, errors and the log

void Xe_HostEventForwarder::OnExitApplication() {
    // The row has no parameters, so its code string is empty and no argument may follow it, not
    // even the control's interface.
    m_control.FireEvent(m_events.exitApplication.id, m_events.exitApplication.vts);
}

void Xe_HostEventForwarder::OnError(int code, Xe_WString message) {
    const Event& e = m_events.platformError;
    m_control.FireEvent(e.id, e.vts, Host(), (LONG)code, W(message));
}

// The unnamed number is not forwarded, since AddLogView carries only the interface and the text.
void Xe_HostEventForwarder::OnAddLog(Xe_WString text, int) {
    m_control.FireEvent(m_events.addLog.id, m_events.addLog.vts, Host(), W(text));
}

// ---- bars and the descriptions of menus and windows

void Xe_HostEventForwarder::OnShowStatusBar(int show) {
    m_control.FireEvent(m_events.showStatusBar.id, m_events.showStatusBar.vts, Host(), (BOOL)show);
}

void Xe_HostEventForwarder::OnShowTitleBar(int show) {
    m_control.FireEvent(m_events.showTitleBar.id, m_events.showTitleBar.vts, Host(), (BOOL)show);
}

void Xe_HostEventForwarder::OnMDIInfo(const Xe_DOMElement* info) {
    FireElement(m_events.mdiInfo.id, info);
}

void Xe_HostEventForwarder::OnDockInfo(const Xe_DOMElement* dockBars) {
    FireElement(m_events.dockInfo.id, dockBars);
}

// ---- windows, frames and menu items the host may place

LONG Xe_HostEventForwarder::OnNewWindowEx(Xe_Form*, Xe_WString windowId, Xe_WString startUrl,
                                          Xe_WString sessionUrl, Xe_WString url,
                                          Xe_WString argument, int width, int height,
                                          Xe_WString openStyle, int left, int top,
                                          Xe_Variant& result) {
    // The host answers inside FireEvent, so the context has to be selected before it. The other
    // placement requests below keep the same order.
    BeforeHostRequest();
    // Both locals need a start value: a host without a handler leaves them alone, and the request
    // then counts as not taken over.
    BOOL handled = FALSE;
    LONG answer = 0;
    const Event& e = m_events.newWindowEx;
    // The event's order differs from the method's: openStyle comes before the numbers, and left
    // and top come before width and height. Passing the parameters in declaration order would hand
    // a number to a string code.
    m_control.FireEvent(e.id, e.vts, Host(), W(windowId), W(startUrl), W(sessionUrl), W(url),
                        W(argument), W(openStyle), (LONG)left, (LONG)top, (LONG)width, (LONG)height,
                        &handled, &answer);
    result = answer;
    // If the host sets handled and answers 7, result is 7 and the return value is 0. If it sets
    // only the answer, result is still 7 but the return value is -1. The flag is tested for
    // nonzero, not compared with TRUE.
    return handled ? 0 : -1;
}

LONG Xe_HostEventForwarder::OnAddFrame(Xe_Form*, Xe_WString frameId, Xe_WString initialUrl,
                                       int left, int top, int width, int height, Xe_WString align,
                                       int index, int subIndex, Xe_WString style,
                                       Xe_Variant& result) {
    BeforeHostRequest();
    BOOL handled = FALSE;
    LONG answer = 0;
    const Event& e = m_events.addFrame;
    m_control.FireEvent(e.id, e.vts, Host(), W(frameId), W(initialUrl), (LONG)left, (LONG)top,
                        (LONG)width, (LONG)height, W(align), (LONG)index, (LONG)subIndex, W(style),
                        &handled, &answer);
    result = answer;
    return handled ? 0 : -1;
}

LONG Xe_HostEventForwarder::OnAddFrameEx(Xe_Form*, Xe_WString frameId, Xe_WString startUrl,
                                         Xe_WString sessionUrl, Xe_WString initialUrl, int left,
                                         int top, int width, int height, Xe_WString align,
                                         int index, int subIndex, Xe_WString style,
                                         Xe_Variant& result) {
    BeforeHostRequest();
    BOOL handled = FALSE;
    LONG answer = 0;
    const Event& e = m_events.addFrameEx;
    // Compared with OnAddFrame, the start and session addresses are inserted between the frame's
    // identifier and its initial address, making fifteen arguments instead of thirteen.
    m_control.FireEvent(e.id, e.vts, Host(), W(frameId), W(startUrl), W(sessionUrl), W(initialUrl),
                        (LONG)left, (LONG)top, (LONG)width, (LONG)height, W(align), (LONG)index,
                        (LONG)subIndex, W(style), &handled, &answer);
    result = answer;
    return handled ? 0 : -1;
}

LONG Xe_HostEventForwarder::OnArrangeWindow(Xe_Form*, Xe_WString arrangeStyle) {
    BeforeHostRequest();
    m_control.FireEvent(m_events.arrangeWindow.id, m_events.arrangeWindow.vts, Host(),
                        W(arrangeStyle));
    // The event has no handled flag or answer, so the return value says nothing about what the
    // host did.
    return 0;
}

void Xe_HostEventForwarder::OnEnableMenuItem(Xe_Form*, Xe_WString itemId, int enabled) {
    BeforeHostRequest();
    m_control.FireEvent(m_events.enableMenuItem.id, m_events.enableMenuItem.vts, W(itemId),
                        (BOOL)enabled);
}

// ---- positions, titles and notices

LONG Xe_HostEventForwarder::OnGetPosition(Xe_WString name) {
    // The host writes through the pointer before FireEvent returns. Without a handler the position
    // reads as 0, which the caller cannot tell from a real 0.
    LONG value = 0;
    m_control.FireEvent(m_events.getPosition.id, m_events.getPosition.vts, W(name), &value);
    return value;
}

void Xe_HostEventForwarder::OnSetPosition(Xe_WString name, int value) {
    m_control.FireEvent(m_events.setPosition.id, m_events.setPosition.vts, W(name), (LONG)value);
}

void Xe_HostEventForwarder::OnGetTitle(Xe_Variant& result) {
    // The host allocates the string and this method owns it afterwards. It must start as null so
    // that an unanswered event leaves nothing to free.
    BSTR title = nullptr;
    m_control.FireEvent(m_events.getTitle.id, m_events.getTitle.vts, &title);
    // An unanswered title becomes an empty string. The text has to be read before SysFreeString
    // releases it; freeing a null string does nothing.
    result = Xe_WString(title ? (const WCHAR*)title : u"");
    SysFreeString(title);
}

void Xe_HostEventForwarder::OnSetTitle(Xe_WString title) {
    m_control.FireEvent(m_events.setTitle.id, m_events.setTitle.vts, W(title));
}

LONG Xe_HostEventForwarder::OnSetWindowPosition(int left, int top, int width, int height) {
    const Event& e = m_events.setWindowPosition;
    m_control.FireEvent(e.id, e.vts, (LONG)left, (LONG)top, (LONG)width, (LONG)height);
    // The event has no output parameter, so the answer is 1 whether or not the host moved
    // anything.
    return 1;
}

void Xe_HostEventForwarder::OnUserNotify(int id, const WCHAR* message) {
    // A null message is replaced by an empty string, so the host's string argument is built from a
    // valid pointer.
    m_control.FireEvent(m_events.userNotify.id, m_events.userNotify.vts, (LONG)id,
                        message ? message : u"");
}

void Xe_HostEventForwarder::OnChangedGlobalInfo(Xe_WString kind, Xe_WString value) {
    m_control.FireEvent(m_events.changedGlobalInfo.id, m_events.changedGlobalInfo.vts, W(kind),
                        W(value));
}
