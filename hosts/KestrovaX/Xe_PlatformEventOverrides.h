// The operations of the platform's event handler as the module's windows declare
// them: the platform dialog answers every host call of its form itself; the two
// controls forward some through Xe_HostEventForwarder and handle the rest.
#pragma once

#include "XePlatformLib/Xe_PlatformEventHandler.h"

// The notifications Xe_HostEventForwarder forwards for both controls.
#define XE_HOST_FORWARDED_OVERRIDES                                                                \
    void OnBeforeNavigate(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) override;       \
    void OnLoadCompleted(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) override;        \
    void OnNavigateComplete(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) override;     \
    void OnLoadFail(Xe_WString kind, Xe_WString url, Xe_Result result) override;                   \
    void OnLock(int lock) override;                                                                \
    void OnExitApplication() override;                                                             \
    void OnError(int code, Xe_WString message) override;                                           \
    void OnAddLog(Xe_WString text, int kind) override;                                             \
    void OnShowStatusBar(int show) override;                                                       \
    void OnShowTitleBar(int show) override;                                                        \
    void OnMDIInfo(const Xe_DOMElement* info) override;                                            \
    void OnDockInfo(const Xe_DOMElement* dockBars) override;                                       \
    LONG OnNewWindowEx(Xe_Form* form, Xe_WString windowId, Xe_WString startUrl,                    \
                       Xe_WString sessionUrl, Xe_WString url, Xe_WString argument, int width,      \
                       int height, Xe_WString openStyle, int left, int top, Xe_Variant& result)    \
        override;                                                                                  \
    LONG OnArrangeWindow(Xe_Form* form, Xe_WString arrangeStyle) override;                         \
    void OnEnableMenuItem(Xe_Form* form, Xe_WString itemId, int enabled) override;                 \
    LONG OnGetPosition(Xe_WString name) override;                                                  \
    void OnSetPosition(Xe_WString name, int value) override;                                       \
    void OnGetTitle(Xe_Variant& result) override;                                                  \
    void OnSetTitle(Xe_WString title) override;                                                    \
    LONG OnSetWindowPosition(int left, int top, int width, int height) override;                   \
    void OnUserNotify(int id, const WCHAR* message) override;                                      \
    void OnChangedGlobalInfo(Xe_WString kind, Xe_WString value) override;                          \
    LONG OnAddFrame(Xe_Form* form, Xe_WString frameId, Xe_WString initialUrl, int left, int top,   \
                    int width, int height, Xe_WString align, int index, int subIndex,              \
                    Xe_WString style, Xe_Variant& result) override;                                \
    LONG OnAddFrameEx(Xe_Form* form, Xe_WString frameId, Xe_WString startUrl,                      \
                      Xe_WString sessionUrl, Xe_WString initialUrl, int left, int top, int width,  \
                      int height, Xe_WString align, int index, int subIndex, Xe_WString style,     \
                      Xe_Variant& result) override;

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

// All of them.
#define XE_PLATFORM_EVENT_HANDLER_OVERRIDES XE_HOST_FORWARDED_OVERRIDES XE_HOST_CONTROL_OVERRIDES
