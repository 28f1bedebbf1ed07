// A host event handler for tests: every call becomes one line "Name(arg,arg,...)"
// in calls, in order; the operations whose answer the platform relies on answer
// what the test scripted. Texts are written as UTF-8, forms by their id ("null"
// without one), elements by their name, values by their text. A result the host
// answers (OnDialog, OnConfirm) is written last, as answered; other results and
// the flags out are not written.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XeClassLib/Xe_XmlDOM.h"

// Turns host callbacks into text a test can compare. An override converts its arguments with the
// small static helpers at the end of the class and hands them to Log, which joins them into one
// line, appends it to calls and then runs onCall. The scripted fields are plain public members
// read during the call itself, so a test may change them between two calls. Nothing here empties
// calls or takes a lock, so clearing it between steps and keeping callbacks on one thread at a
// time is up to the test.
class RecordingHost : public Xe_PlatformEventHandler {
public:
    // ---- scripted answers
    Xe_Variant dialogResult;    // OnDialog
    Xe_Variant confirmResult;   // OnConfirm (1 OK, 0 Cancel)
    // The same number answers every name asked for; the name only shows up in the recorded line.
    LONG positionValue = 0;     // OnGetPosition
    // Any nonzero value counts as set; at 0 the caller's flag keeps what it held before the call.
    int clearExitFlag = 0;      // OnBeforeExitApplication writes 0 when set
    LONG openResult = 0;        // OnOpen
    LONG newWindowResult = 0;   // OnNewWindow
    LONG newWindowExResult = 0; // OnNewWindowEx
    // Read by OnAddFrame only; OnAddFrameEx answers a fixed 0.
    LONG addFrameResult = 0;    // OnAddFrame

    std::vector<std::string> calls;
    // Told each line as it is recorded.
    std::function<void(const std::string&)> onCall;

    // UTF-8, through the code-page conversion of the base library.
    static std::string Text(const WCHAR* s) {
        // 65001 is the Windows code page number of UTF-8. The converted text is held in a named
        // local because bytes is obtained from it and must stay readable until the returned string
        // has copied it.
        const Xe_AString utf8(s, -1, 65001);
        const char* bytes = utf8;
        // Building a std::string from a null pointer is undefined, so a missing text becomes an
        // empty one; in a recorded line the two look alike.
        return bytes ? bytes : "";
    }

    void OnBeforeNavigate(Xe_WString kind, Xe_WString url, Xe_WString resolved) override {
        Log("OnBeforeNavigate", {S(kind), S(url), S(resolved)});
    }
    void OnLoadCompleted(Xe_WString kind, Xe_WString url, Xe_WString resolved) override {
        Log("OnLoadCompleted", {S(kind), S(url), S(resolved)});
    }
    void OnNavigateComplete(Xe_WString kind, Xe_WString url, Xe_WString resolved) override {
        Log("OnNavigateComplete", {S(kind), S(url), S(resolved)});
    }
    void OnLoadFail(Xe_WString kind, Xe_WString url, Xe_Result result) override {
        // The result object is reduced to its last code, written in hexadecimal like the code of
        // OnError.
        Log("OnLoadFail", {S(kind), S(url), Hex(result.GetLastCode())});
    }
    void OnCommunication(int busy, int cursor) override {
        Log("OnCommunication", {N(busy), N(cursor)});
    }
    void OnLock(int lock) override { Log("OnLock", {N(lock)}); }
    void OnClose(Xe_Form* form) override { Log("OnClose", {F(form)}); }
    // The pointer is neither read nor written, so whatever the caller stored there stands after
    // the call. OnBeforeClose does the same.
    void OnClosing(int*) override { Log("OnClosing", {}); }
    void OnExitApplication() override { Log("OnExitApplication", {}); }
    void OnError(int code, Xe_WString message) override { Log("OnError", {Hex(code), S(message)}); }
    void OnAddLog(Xe_WString text, int kind) override { Log("OnAddLog", {S(text), N(kind)}); }
    LONG OnCapture(int on) override {
        Log("OnCapture", {N(on)});
        return 0;
    }
    void OnShowStatusBar(int show) override { Log("OnShowStatusBar", {N(show)}); }
    void OnShowTitleBar(int show) override { Log("OnShowTitleBar", {N(show)}); }
    void OnFormSize(Xe_Form* form, int ignored, int width, int height) override {
        Log("OnFormSize", {F(form), N(ignored), N(width), N(height)});
    }
    void OnLoadMenu(const Xe_DOMElement* menu, Xe_WString url, Xe_WString fullUrl,
                    Xe_WString font) override {
        Log("OnLoadMenu", {E(menu), S(url), S(fullUrl), S(font)});
    }
    void OnFormMenu(const Xe_DOMElement* menu) override { Log("OnFormMenu", {E(menu)}); }
    void OnMDIInfo(const Xe_DOMElement* info) override { Log("OnMDIInfo", {E(info)}); }
    void OnDockInfo(const Xe_DOMElement* bars) override { Log("OnDockInfo", {E(bars)}); }
    void OnUnloadMenu() override { Log("OnUnloadMenu", {}); }
    void OnDialog(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,
                  Xe_WString openStyle, int left, int top, Xe_Variant& result) override {
        // Assigned before logging, so that the line shows the answer and not what the caller
        // passed in. A change to dialogResult made from onCall therefore comes too late for this
        // call.
        result = dialogResult;
        Log("OnDialog", {F(form), S(url), S(argument), N(width), N(height), S(openStyle), N(left),
                         N(top), V(result)});
    }
    LONG OnOpen(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,
                Xe_WString openStyle, int left, int top, Xe_Variant&) override {
        Log("OnOpen",
            {F(form), S(url), S(argument), N(width), N(height), S(openStyle), N(left), N(top)});
        // Read after logging, so an onCall that sets openResult still decides the answer to this
        // very call. The variant parameter is left untouched.
        return openResult;
    }
    LONG OnNewWindow(Xe_Form* form, Xe_WString windowId, Xe_WString url, Xe_WString argument,
                     int width, int height, Xe_WString openStyle, int left, int top,
                     Xe_Variant&) override {
        Log("OnNewWindow", {F(form), S(windowId), S(url), S(argument), N(width), N(height),
                            S(openStyle), N(left), N(top)});
        return newWindowResult;
    }
    LONG OnNewWindowEx(Xe_Form* form, Xe_WString windowId, Xe_WString startUrl,
                       Xe_WString sessionUrl, Xe_WString url, Xe_WString argument, int width,
                       int height, Xe_WString openStyle, int left, int top, Xe_Variant&) override {
        Log("OnNewWindowEx", {F(form), S(windowId), S(startUrl), S(sessionUrl), S(url), S(argument),
                              N(width), N(height), S(openStyle), N(left), N(top)});
        return newWindowExResult;
    }
    LONG OnArrangeWindow(Xe_Form* form, Xe_WString style) override {
        Log("OnArrangeWindow", {F(form), S(style)});
        return 0;
    }
    void OnEnableMenuItem(Xe_Form* form, Xe_WString itemId, int enabled) override {
        Log("OnEnableMenuItem", {F(form), S(itemId), N(enabled)});
    }
    LONG OnGetPosition(Xe_WString name) override {
        Log("OnGetPosition", {S(name)});
        return positionValue;
    }
    void OnSetPosition(Xe_WString name, int value) override {
        Log("OnSetPosition", {S(name), N(value)});
    }
    void OnGetTitle(Xe_Variant&) override { Log("OnGetTitle", {}); }
    void OnSetTitle(Xe_WString title) override { Log("OnSetTitle", {S(title)}); }
    LONG OnSetWindowPosition(int left, int top, int width, int height) override {
        Log("OnSetWindowPosition", {N(left), N(top), N(width), N(height)});
        return 1;
    }
    LONG OnGetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType,
                           Xe_Variant&) override {
        Log("OnGetPlatformInfo", {V(type), V(subType)});
        // A fixed 1 that no field can change; the out variant is not written, so the caller finds
        // its own earlier value there.
        return 1;
    }
    void OnUserNotify(int id, const WCHAR* message) override {
        Log("OnUserNotify", {N(id), Text(message)});
    }
    // As the single-form hosts do: the calling container runs the message.
    LONG OnCallEvent(XE_SENDMSG& message, Xe_Container* container) override {
        Log("OnCallEvent", {S(message.strEventName), S(message.strFunction),
                            container ? S(container->GetID()) : "null"});
        // The line is recorded before the message runs, so host calls made while it runs come
        // after the OnCallEvent line in calls. The container's own result is passed back; without
        // a container nothing runs and the answer is 0.
        return container ? container->FireCallbackEvent(message) : 0;
    }
    LONG OnAlert(Xe_WString caption, Xe_WString message) override {
        Log("OnAlert", {S(caption), S(message)});
        return 0;
    }
    LONG OnConfirm(Xe_WString caption, Xe_WString message, Xe_Variant& result) override {
        // As in OnDialog, set before logging so the line ends with the answer given. The choice
        // travels through result; the return value is 0 whichever button was scripted.
        result = confirmResult;
        Log("OnConfirm", {S(caption), S(message), V(result)});
        return 0;
    }
    void OnChangedGlobalInfo(Xe_WString kind, Xe_WString value) override {
        Log("OnChangedGlobalInfo", {S(kind), S(value)});
    }
    void OnBeforeClose(int*) override { Log("OnBeforeClose", {}); }
    void OnBeforeExitApplication(int* flag) override {
        Log("OnBeforeExitApplication", {});
        if (clearExitFlag && flag) *flag = 0;
    }
    LONG OnAddFrame(Xe_Form* form, Xe_WString frameId, Xe_WString initialUrl, int left, int top,
                    int width, int height, Xe_WString align, int index, int subIndex,
                    Xe_WString style, Xe_Variant&) override {
        Log("OnAddFrame", {F(form), S(frameId), S(initialUrl), N(left), N(top), N(width), N(height),
                           S(align), N(index), N(subIndex), S(style)});
        return addFrameResult;
    }
    LONG OnAddFrameEx(Xe_Form* form, Xe_WString frameId, Xe_WString startUrl, Xe_WString sessionUrl,
                      Xe_WString initialUrl, int left, int top, int width, int height,
                      Xe_WString align, int index, int subIndex, Xe_WString style,
                      Xe_Variant&) override {
        Log("OnAddFrameEx",
            {F(form), S(frameId), S(startUrl), S(sessionUrl), S(initialUrl), N(left), N(top),
             N(width), N(height), S(align), N(index), N(subIndex), S(style)});
        return 0;
    }

private:
    // Joins name and arguments without spaces: "OnSetPosition" with "x" and "5" gives
    // OnSetPosition(x,5), and an empty list still gets its brackets, as in OnUnloadMenu(). Texts
    // go in unescaped, so a caption "a,b" with message "c" reads OnAlert(a,b,c); compare whole
    // lines instead of splitting them at commas.
    void Log(const char* name, std::initializer_list<std::string> args) {
        std::string line = name;
        line += '(';
        bool first = true;
        for (const std::string& a : args) {
            if (!first) line += ',';
            line += a;
            first = false;
        }
        line += ')';
        calls.push_back(line);
        // Runs after the append, so the callback finds this line last in calls. It receives the
        // local string, not the vector's element, so it stays valid even if the callback causes
        // further calls and the vector reallocates. The test is needed because invoking an empty
        // std::function throws.
        if (onCall) onCall(line);
    }
    static std::string S(const Xe_WString& s) { return Text(s); }
    // Taking long long lets int and LONG arguments share one helper without loss.
    static std::string N(long long n) { return std::to_string(n); }
    static std::string Hex(int code) {
        char buf[16];
        // The cast shows a negative code by its bit pattern: -2147467259 becomes 0x80004005. Zero
        // is written as plain 0, since # adds no prefix to it. The longest text, 0x with eight
        // digits and the terminator, takes 11 of the 16 bytes.
        snprintf(buf, sizeof buf, "%#x", (unsigned)code);
        return buf;
    }
    static std::string V(const Xe_Variant& v) { return Text(v.ToString()); }
    static std::string F(Xe_Form* form) { return form ? Text(form->GetID()) : "null"; }
    static std::string E(const Xe_DOMElement* e);
};

// A member defined outside its class in a header needs inline, or two sources including it would
// each supply a definition and clash at link time.
inline std::string RecordingHost::E(const Xe_DOMElement* e) {
    return e ? Text(e->GetTag()) : "null";
}
