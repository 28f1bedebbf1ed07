// Doubles of the tab-order, key and focus tests: a component with a window of its own,
// a form with a window whose default and escape clicks are recorded, and child windows
// of a class that records the keys it sees and answers a chosen dialog code.
#pragma once

#include <string>
#include <vector>

#include <xeport/user.h>

#include "XePlatformLib/Xe_FormWin32.h"
#include "event_fixtures.h"
#include "window_fixtures.h"

class TabPart : public Xe_Component {
public:
    TabPart() { SetComponentStyle(XE_COMSTYLE_WINDOW); }
    HWND GetHandle() override { return m_hOwn; }
    HWND m_hOwn = nullptr;
};

class TabForm : public EventForm {
public:
    TabForm(const char16_t* id, int embedded) : EventForm(id, embedded) {}
    LONG ClickDefaultComponent(void* target) override {
        clicks.push_back("default");
        (void)target;
        return 0;
    }
    LONG ClickEscapeComponent(void*) override {
        clicks.push_back("escape");
        return escapeAnswer;
    }
    std::vector<std::string> clicks;
    LONG escapeAnswer = 0;
    void SetWindow(Xe_FormWin32* wnd) {
        m_pFormWnd = wnd; // owned by the form from now on
        m_pWnd = wnd;
    }
    Xe_FormWin32* Wnd() { return m_pFormWnd; }
};

inline HWND Child(HWND parent, DWORD extra = WS_TABSTOP) {
    return CreateWindowExW(0, PlainWindowClass(), u"", WS_CHILD | WS_VISIBLE | extra, 0, 0, 20, 20,
                           parent, nullptr, nullptr, nullptr);
}

// What a window of a class saw and wants: keys down, and the dialog code it answers.
inline std::vector<std::string> g_seen;
inline LRESULT g_dlgCode = 0;
inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN) g_seen.push_back("key" + std::to_string(wParam));
    if (msg == WM_GETDLGCODE) return g_dlgCode;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline HWND Recording(HWND parent, const char16_t* cls) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 20, 20, parent,
                           nullptr, nullptr, nullptr);
}

// The key, focus and mouse events of a form, sorted by name as member tables are.
inline _EXPR_OBJEVENT_INFO* InputEventTable() {
    static _EXPR_OBJEVENT_INFO table[] = {
        {99907, u"OnClick", 0, 0, u"OnClick(obj,x,y)", 0},
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 0},
        {99904, u"OnKeyDown", 0, 0, u"OnKeyDown(obj,sender,key,shift,ctrl,alt,rep,flags)", 0},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 0},
        {99918, u"OnMouseDown", 0, 0, u"OnMouseDown(obj,button,x,y)", 0},
        {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj,form)", 0},
        {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,sender,x,y)", 0},
        {99919, u"OnMouseUp", 0, 0, u"OnMouseUp(obj,button,x,y)", 0},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,form,x,y)", 0},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,form,x,y)", 0},
    };
    return table;
}

// A form that raises the input events; its script logs what each handler saw.
class InputForm : public TabForm {
public:
    InputForm(const char16_t* id, int embedded) : TabForm(id, embedded) {}
    int GetObjEventMapCount() override { return 10; }
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override { return InputEventTable(); }
    void Handle(const char16_t* event, const char16_t* function) {
        SetEventFunction(Xe_WString(event), Xe_WString(function));
    }
    // The form stands in another container (a main form in the application's).
    void StandIn(Xe_Container* container) { m_pContainer = container; }
    void SetDialogState(int state) { m_nDialogState = state; }
    // The Scroll property: bars for components beyond the window.
    void SetScrolling(int on) { m_bScroll = on; }
};

// The application with the same events and a script of its own.
class InputGlobal : public EventGlobal {
public:
    int GetObjEventMapCount() override { return 10; }
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override { return InputEventTable(); }
};

// Handlers that log their arguments; the "Taken" ones answer 1.
inline const char16_t kInputScript[] =
    u"var log = \"\";\n"
    u"function key(o, s, k, sh, c, a, r, f) { log = log + \"key \" + k + \" \" + sh + c + a + "
    u"\" \" + r + \" \" + f + \";\"; }\n"
    u"function keyTaken(o, s, k, sh, c, a, r, f) { log = log + \"key \" + k + \";\"; return 1; }\n"
    u"function down(o, b, x, y) { log = log + \"down \" + b + \" \" + x + \",\" + y + \";\"; }\n"
    u"function up(o, b, x, y) { log = log + \"up \" + b + \";\"; }\n"
    u"function click(o, x, y) { log = log + \"click \" + x + \",\" + y + \";\"; }\n"
    u"function rdown(o, f, x, y) { log = log + \"rdown \" + x + \",\" + y + \";\"; }\n"
    u"function rdownTaken(o, f, x, y) { log = log + \"rdown;\"; return 1; }\n"
    u"function rup(o, f, x, y) { log = log + \"rup;\"; }\n"
    u"function focus(o) { log = log + \"focus;\"; }\n"
    u"function kill(o) { log = log + \"kill;\"; }\n"
    u"function over(o, s, x, y) { log = log + \"over \" + x + \",\" + y + \";\"; }\n"
    u"function out(o, f) { log = log + \"out;\"; }\n";

// A form window that notes the messages reaching default processing.
class ProbeWnd : public Xe_FormWin32 {
public:
    explicit ProbeWnd(Xe_Form* form) : Xe_FormWin32(form, nullptr) {}
    bool Defaulted(UINT message) const {
        for (UINT m : defaults)
            if (m == message) return true;
        return false;
    }
    std::vector<UINT> defaults;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        defaults.push_back(message);
        return Xe_FormWin32::DefWindowProc(message, wParam, lParam);
    }
};

// The listener of recorded actions: the action and its arguments.
class ActionLog : public Xe_Component {
public:
    LONG Record(Xe_Component* component, const Xe_WString& action,
                const Xe_VariantList* args) override {
        std::string line = Text(component->GetID()) + "." + Text(action);
        for (int i = 0; args && i < args->Count(); ++i) line += " " + Text(args->GetItem(i)->ToString());
        seen.push_back(line);
        return 0;
    }
    std::vector<std::string> seen;
};
