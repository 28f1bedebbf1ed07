// Helpers of the edit tests: a top form built from a document whose edits the library
// loaded by name makes; every component event it fires is logged as a line before its
// script runs; input goes through the layer's queue as a user's would.
#pragma once

#include <gtest/gtest.h>
#include <xeport/clock.h>
#include <xeport/editctl.h>
#include <xeport/gditools.h>
#include <xeport/imm.h>
#include <xeport/user.h>
#include <xeport/userinput.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeComCtl/Xe_ImeContext.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "edit_host.h"
#include "table_fixtures.h"
#include "xe_bin_dir.h"

namespace edittest {

using xecomtest::U8;

inline std::string Text(const Xe_Variant& v) {
    return U8(v.ToString());
}

// A platform global whose start document names the library for its type names, with
// per-user settings of the test's own.
class EditGlobal : public EditHostGlobal {
public:
    explicit EditGlobal(const std::vector<std::u16string>& types = {u"XeEdit"}) {
        SetInit(0);
        std::u16string start = u"<Start><Container>";
        for (const std::u16string& type : types)
            start += u"<Component Id='" + type + u"' Name='" + type +
                     u"' Module='XeComctl330' Path='" + XeBinDir() + u"'/>";
        start += u"</Container></Start>";
        m_startDocument.LoadXML(Xe_WString(start.c_str()));
        m_pContainerSection = m_startDocument.FindTagRecurs(u"Container", 0);
    }
    // Every user action handed to the recorder, as "action[arg,arg]".
    std::vector<std::string> recorded;
    LONG Record(Xe_Component*, const Xe_WString& action, const Xe_VariantList* args) override {
        std::string line = U8(action) + "[";
        for (int i = 0; args && i < args->Count(); ++i)
            line += (i ? "," : "") + Text(*args->GetItem(i));
        recorded.push_back(line + "]");
        return 0;
    }
    int recording = 0;
    int IsRecording() override { return recording; }
};

class EditForm : public EditHostForm {
public:
    using EditHostForm::EditHostForm;
    int IsSystemLogMode() override { return logMode; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* m = result.GetMessageW(i);
            codes.push_back(m->GetCode());
            std::string args;
            for (int a = 0; a < m->GetArgCount(); ++a) args += (a ? "," : "") + U8(*m->GetArg(a));
            arguments.push_back(args);
        }
    }
    // Logged as "Name(arg,...)" with the arguments after the sender before it runs.
    LONG FireEvent(XE_SENDMSG& message) override {
        std::string line = U8(message.strEventName) + "(";
        for (int i = 0; message.pArgs && i < message.pArgs->Count(); ++i)
            line += (i ? "," : "") + Text(*message.pArgs->GetItem(i));
        events.push_back(line + ")");
        if (onEvent) onEvent(message);
        return EditHostForm::FireEvent(message);
    }
    using EditHostForm::FireEvent;
    LONG Build(const std::u16string& body, const std::u16string& script = u"",
               const std::u16string& head = u"") {
        const LONG result = EditHostForm::Build(body, script, head);
        events.clear();
        return result;
    }
    std::string Var(const WCHAR* name) {
        Xe_Variant value;
        if (GetCtxVar(Xe_WString(name), nullptr, &value) != 0) return "<none>";
        return Text(value);
    }
    // The cell at the dataset's current row; "<null>" for a null value.
    std::string Cell(const WCHAR* dataset, const WCHAR* column) {
        Xe_DatasetComp* d = GetDatasetComp(dataset);
        if (!d) return "<no dataset>";
        Xe_Variant value;
        d->GetColumn(Xe_WString(column), value, -1);
        return value.vt == XE_VAR_NULL ? "<null>" : Text(value);
    }
    // A property read by name, or "<code>" when the read fails.
    std::string Prop(const WCHAR* id, const WCHAR* name) {
        Xe_Component* part = Part(id);
        if (!part) return "<no component>";
        Xe_Variant v;
        const LONG r = part->GetProperty(Xe_WString(name), nullptr, v);
        return r == 0 ? Text(v) : "<" + std::to_string(r) + ">";
    }
    LONG Put(const WCHAR* id, const WCHAR* name, const WCHAR* value) {
        Xe_Component* part = Part(id);
        return part ? part->SetProperty(Xe_WString(name), nullptr, Xe_Variant(value)) : -1;
    }
    // The events of one name logged since the form was built.
    std::vector<std::string> Named(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind(name + "(", 0) == 0) out.push_back(e);
        return out;
    }
    int Reported(int code) const {
        int n = 0;
        for (int c : codes) n += c == code;
        return n;
    }
    using Xe_Container::m_images;
    using Xe_Container::m_pDefaultComponent;

    int logMode = 1;
    std::vector<std::string> events;
    std::vector<int> codes;
    std::vector<std::string> arguments;
    std::function<void(XE_SENDMSG&)> onEvent;
};

using FormOnHost = EditHostPlace<EditForm>;

inline void Pump() {
    PumpEditHost();
}

// A key going down (and, separately, up) as a character of the input method.
inline void CharKey(WCHAR c, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wScan = c;
    in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    SendInput(1, &in, (int)sizeof in);
}

class EditOnForm : public testing::Test {
protected:
    void SetUp() override {
        xeport::ClockPin(100000, 1797426309250);
        xeport::SetFixedTestFont(true);
        Xe_ImeContext::ResetSharedStatus();
        global = std::make_unique<EditGlobal>(typeNames);
        GetPlatformGlobalMng()->LoadDefaultComponentDll(Xe_WString(XeBinDir().c_str()),
                                                        Xe_WString(u"1000"), Xe_WString());
        ASSERT_NE(nullptr, GetPlatformGlobalMng()->GetLibItem(0));
        on = std::make_unique<FormOnHost>(*global);
        form = on->form.get();
        ASSERT_NE(nullptr, form->Hwnd());
    }
    void TearDown() override {
        // The objects go before the module whose code they run.
        on.reset();
        global.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        BYTE keys[256] = {};
        SetKeyboardState(keys);
        xeport::SetInputLanguage(0);
        Xe_ImeContext::ResetSharedStatus();
        Pump();
        xeport::SetFixedTestFont(false);
        xeport::ClockUnpin();
    }
    // A new form in place of the current one, for a table case of its own.
    void NewForm() {
        on.reset();
        on = std::make_unique<FormOnHost>(*global);
        form = on->form.get();
    }
    LONG Apply(const WCHAR* id) {
        Xe_Component* part = form->Part(id);
        Xe_Variant unused;
        return part ? part->OnApplyData(nullptr, unused) : -1;
    }
    std::string Prop(const WCHAR* id, const WCHAR* name) { return form->Prop(id, name); }
    LONG Put(const WCHAR* id, const WCHAR* name, const WCHAR* value) {
        return form->Put(id, name, value);
    }
    std::string WindowText(const WCHAR* id) {
        HWND hwnd = form->Wnd(id);
        WCHAR text[256] = {};
        if (hwnd) GetWindowTextW(hwnd, text, 256);
        return U8(text);
    }
    void Focus(const WCHAR* id) {
        ::SetFocus(form->Wnd(id));
        Pump();
    }
    void Type(const std::u16string& text) {
        for (char16_t c : text) xeport::InputChar(c);
        Pump();
    }
    void Key(WORD vk) {
        xeport::InputKey(vk, false);
        xeport::InputKey(vk, true);
        Pump();
    }
    // A left click at a client point of the component's window; later clicks are no
    // double clicks.
    void Click(const WCHAR* id, int x, int y, int button = VK_LBUTTON) {
        POINT p{x, y};
        ClientToScreen(form->Wnd(id), &p);
        xeport::InputMouseMove(p.x, p.y);
        xeport::InputMouseButton(button, false);
        xeport::InputMouseButton(button, true);
        Pump();
        xeport::ClockAdvance(GetDoubleClickTime() + 1);
    }
    std::pair<int, int> Sel(const WCHAR* id) {
        DWORD start = 0, end = 0;
        SendMessageW(form->Wnd(id), EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
        return {(int)start, (int)end};
    }
    std::vector<std::string> Events(const std::string& name) const { return form->Named(name); }

    // The type names the start document gives the library; a fixture of other
    // components sets its own before SetUp.
    std::vector<std::u16string> typeNames{u"XeEdit"};
    std::unique_ptr<EditGlobal> global;
    std::unique_ptr<FormOnHost> on;
    EditForm* form = nullptr;
};

} // namespace edittest
