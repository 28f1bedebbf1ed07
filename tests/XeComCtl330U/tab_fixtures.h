// Forms of documents holding a tab, as the library loaded by name makes it: the tab,
// its buttons and pages as the window holds them, its methods called as a script calls
// them, and its events run in the form around it through the host's handler.
#pragma once

#include <xeport/clock.h>
#include <xeport/commctrl.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include "div_fixtures.h"
#include "recording_host.h"

namespace tabtest {

using namespace divtest;

using Tabs = DivStage;

inline std::u16string TabXml(const std::u16string& pages, const std::u16string& attributes = u"") {
    return u"<XeTab Id='t' Width='300' Height='200' " + attributes + u"><Contents>" + pages +
           u"</Contents></XeTab>";
}

inline const char16_t kThree[] = u"<TabPage Id='A' Text='A'/><TabPage Id='B' Text='B'/>"
                          u"<TabPage Id='C' Text='C'/>";

inline const char16_t kHandlers[] = u"var refuse = 0;\n"
                             u"function fnChanging(obj, o, n) { if (refuse) return 0; }\n"
                             u"function fnChanged(obj, o, n) {}\n";

inline const char16_t kEvents[] = u"OnChanging='fnChanging' OnChanged='fnChanged'";

class TabForm : public Tabs {
protected:
    void SetUp() override {
        Tabs::SetUp();
        // The tab takes the host's event handler of its window context: its events run
        // in the form around it, as in a host.
        form->SetEventHandler(&host);
    }

    Xe_Component* tab() { return Part(u"t"); }
    HWND Window() { return tab() ? tab()->GetHandle() : nullptr; }
    int Count() { return (int)SendMessageW(Window(), TCM_GETITEMCOUNT, 0, 0); }
    int Selected() { return (int)SendMessageW(Window(), TCM_GETCURSEL, 0, 0); }
    // The ids of the pages in button order, as the buttons hold them.
    std::string Order() {
        std::string out;
        for (int i = 0; i < Count(); ++i) {
            Xe_Variant page;
            Call(u"GetItem", {Xe_Variant((LONG)i)}, page);
            Xe_ObjectHolder* holder = page.GetObjectW();
            out += holder ? U8(holder->GetID()) : "?";
        }
        return out;
    }
    std::string ButtonText(int index) {
        WCHAR buffer[128] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 128;
        SendMessageW(Window(), TCM_GETITEMW, (WPARAM)index, (LPARAM)&item);
        return U8(Xe_WString(buffer));
    }
    LONG Call(const WCHAR* method, std::initializer_list<Xe_Variant> values, Xe_Variant& result) {
        Xe_VariantList args;
        for (const Xe_Variant& v : values) args.Add(v);
        Xe_Object::Xe_MethodFunc function = nullptr;
        if (!tab()->GetMethodInfo(Xe_WString(method), function) || !function) return -1000;
        return (tab()->*function)(&args, result);
    }
    std::string CallText(const WCHAR* method, std::initializer_list<Xe_Variant> values) {
        Xe_Variant result;
        const LONG code = Call(method, values, result);
        return code == 0 ? Text(result) : "<" + std::to_string(code) + ">";
    }
    // A component on a page of the tab.
    Xe_Component* OnPage(const WCHAR* page, const WCHAR* id) {
        Xe_Form* holder = AsForm(Inside(u"t", page));
        Xe_ComponentWrapper* wrapper = holder ? holder->FindComponent(Xe_WString(id)) : nullptr;
        return wrapper ? wrapper->GetComponent() : nullptr;
    }
    RecordingHost host;

    bool PageShown(const WCHAR* id) {
        Xe_Component* page = Inside(u"t", id);
        return page && page->GetHandle() && IsWindowVisible(page->GetHandle());
    }
};

// A tab form on the layer's pinned clock, clicked and typed into through the system's
// input.
class TabInputForm : public TabForm {
protected:
    void SetUp() override {
        xeport::ClockPin(100000, 1797426309250);
        TabForm::SetUp();
    }
    void TearDown() override {
        BYTE keys[256] = {};
        SetKeyboardState(keys);
        TabForm::TearDown();
        xeport::ClockUnpin();
    }
    RECT Button(int index) {
        RECT r{};
        SendMessageW(Window(), TCM_GETITEMRECT, (WPARAM)index, (LPARAM)&r);
        return r;
    }
    // A left click in the middle of a button, through the system's input.
    void ClickButton(int index) {
        const RECT r = Button(index);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(Window(), &p);
        xeport::InputMouseMove(p.x, p.y);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
        PumpEditHost();
        xeport::ClockAdvance(GetDoubleClickTime() + 1);
    }
    void Key(WORD vk, WORD modifier = 0) {
        if (modifier) xeport::InputKey(modifier, false);
        xeport::InputKey(vk, false);
        xeport::InputKey(vk, true);
        if (modifier) xeport::InputKey(modifier, true);
        PumpEditHost();
    }
    void Shown() {
        ShowWindow(Window(), SW_SHOW);
        UpdateWindow(Window());
        PumpEditHost();
    }
};

} // namespace tabtest
