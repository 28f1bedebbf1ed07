// Xe_PlatformEventHandler: the one channel through which the platform talks back
// to the program that hosts it. Every host implements it; the platform global
// and every container hold a pointer to the handler that serves them and never
// own or free it. All calls come on the user-interface thread, and a modal call
// (OnDialog, OnAlert, OnConfirm) may see further calls of other forms arrive
// re-entrantly while it runs.
//
// Texts travel by value (the callee gets its own reference); a result is a value
// the host fills and the platform hands back to the calling script unchanged; a
// flag out is written through a pointer. Where an operation answers a 32-bit
// value, 0 means done and -1 not done unless the operation says otherwise.
#pragma once

#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_DOMElement;

class XE_PLATFORM_API Xe_PlatformEventHandler {
public:
    virtual ~Xe_PlatformEventHandler() {}

    // ---- navigation and load progress; kind is the download stream name
    virtual void OnBeforeNavigate(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) = 0;
    virtual void OnLoadCompleted(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) = 0;
    virtual void OnNavigateComplete(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) = 0;
    virtual void OnLoadFail(Xe_WString kind, Xe_WString url, Xe_Result result) = 0;
    // busy: 1 begin, 0 end.
    virtual void OnCommunication(int busy, int cursor) = 0;
    virtual void OnLock(int lock) = 0;

    // ---- closing and errors
    virtual void OnClose(Xe_Form* form) = 0;
    // Host side only: the flag says whether closing may go on.
    virtual void OnClosing(int* flag) = 0;
    virtual void OnExitApplication() = 0;
    virtual void OnError(int code, Xe_WString message) = 0;
    virtual void OnAddLog(Xe_WString text, int kind) = 0;
    // on: 1 set, 0 release.
    virtual LONG OnCapture(int on) = 0;
    virtual void OnShowStatusBar(int show) = 0;
    virtual void OnShowTitleBar(int show) = 0;
    // Host side only; the second value is ignored by the host.
    virtual void OnFormSize(Xe_Form* form, int ignored, int width, int height) = 0;

    // ---- menus, dock bars and multi-window information
    virtual void OnLoadMenu(const Xe_DOMElement* menu, Xe_WString url, Xe_WString fullUrl,
                            Xe_WString font) = 0;
    virtual void OnFormMenu(const Xe_DOMElement* menu) = 0;
    virtual void OnMDIInfo(const Xe_DOMElement* info) = 0;
    virtual void OnDockInfo(const Xe_DOMElement* dockBars) = 0;
    virtual void OnUnloadMenu() = 0;

    // ---- windows, dialogs and frames
    // Modal: returns when the dialog has closed, with its return value in result.
    virtual void OnDialog(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,
                          Xe_WString openStyle, int left, int top, Xe_Variant& result) = 0;
    virtual LONG OnOpen(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,
                        Xe_WString openStyle, int left, int top, Xe_Variant& result) = 0;
    virtual LONG OnNewWindow(Xe_Form* form, Xe_WString windowId, Xe_WString url,
                             Xe_WString argument, int width, int height, Xe_WString openStyle,
                             int left, int top, Xe_Variant& result) = 0;
    virtual LONG OnNewWindowEx(Xe_Form* form, Xe_WString windowId, Xe_WString startUrl,
                               Xe_WString sessionUrl, Xe_WString url, Xe_WString argument,
                               int width, int height, Xe_WString openStyle, int left, int top,
                               Xe_Variant& result) = 0;
    virtual LONG OnArrangeWindow(Xe_Form* form, Xe_WString arrangeStyle) = 0;
    virtual void OnEnableMenuItem(Xe_Form* form, Xe_WString itemId, int enabled) = 0;

    // ---- positions, titles and platform information
    virtual LONG OnGetPosition(Xe_WString name) = 0;
    virtual void OnSetPosition(Xe_WString name, int value) = 0;
    virtual void OnGetTitle(Xe_Variant& result) = 0;
    virtual void OnSetTitle(Xe_WString title) = 0;
    virtual LONG OnSetWindowPosition(int left, int top, int width, int height) = 0;
    virtual LONG OnGetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType,
                                   Xe_Variant& result) = 0;
    virtual void OnUserNotify(int id, const WCHAR* message) = 0;

    // ---- script events that must run in the host's context: the container's
    // FireCallbackEvent runs the message, and its result is the answer.
    virtual LONG OnCallEvent(XE_SENDMSG& message, Xe_Container* container) = 0;

    // ---- message boxes (modal)
    virtual LONG OnAlert(Xe_WString caption, Xe_WString message) = 0;
    // result: 1 for OK, else 0.
    virtual LONG OnConfirm(Xe_WString caption, Xe_WString message, Xe_Variant& result) = 0;
    virtual void OnChangedGlobalInfo(Xe_WString kind, Xe_WString value) = 0;
    // Host side only; the flag is 1 on entry.
    virtual void OnBeforeClose(int* flag) = 0;
    // The flag is 1 on entry; 0 after the call cancels the exit.
    virtual void OnBeforeExitApplication(int* flag) = 0;

    // ---- frames
    virtual LONG OnAddFrame(Xe_Form* form, Xe_WString frameId, Xe_WString initialUrl, int left,
                            int top, int width, int height, Xe_WString align, int index,
                            int subIndex, Xe_WString style, Xe_Variant& result) = 0;
    virtual LONG OnAddFrameEx(Xe_Form* form, Xe_WString frameId, Xe_WString startUrl,
                              Xe_WString sessionUrl, Xe_WString initialUrl, int left, int top,
                              int width, int height, Xe_WString align, int index, int subIndex,
                              Xe_WString style, Xe_Variant& result) = 0;
};
