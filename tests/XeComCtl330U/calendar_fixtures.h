// Helpers of the calendar tests. The calendar's windows come from a test window class
// built on the calendar's window template: it records every operation the component
// asks of it as one line, keeps the template's defaults where the template has them,
// and deletes itself on its final message as the library's windows do. Forms are
// built from documents; their calendars come from this program's build of the
// library through a small module that hands the form's requests to it, so that the
// program chooses the windows. Time is the layer's pinned clock.
#pragma once

#include <gtest/gtest.h>
#include <xeport/atlwin.h>
#include <xeport/clock.h>
#include <xeport/commctrl.h>
#include <xeport/module.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "components/XeCalendarEx/Xe_CalendarEx.h"
#include "components/XeCalendarEx/Xe_CalendarExWin32.h"
#include "components/XeCalendarEx/Xe_CalendarExWindows.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeComCtl/Xe_ComFactory.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "edit_fixtures.h"

namespace caltest {

using edittest::Text;
using xecomtest::U8;

// What the test windows were asked, and what they answer.
struct WindowLog {
    std::vector<std::string> calls; // "Operation(arguments)"
    int live = 0;                   // window objects not deleted yet
    int made = 0;
    bool failCreate = false; // Create answers null
    std::u16string value;    // what GetValue answers
    int partCount = 2;       // child windows of a picker

    void Reset() { *this = WindowLog(); }
    // The calls of one operation, in order.
    std::vector<std::string> Of(const std::string& operation) const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind(operation + "(", 0) == 0) out.push_back(c);
        return out;
    }
};

inline WindowLog& Log() {
    static WindowLog log;
    return log;
}

inline std::string Join(std::initializer_list<std::string> parts) {
    std::string out;
    bool first = true;
    for (const std::string& p : parts) {
        out += (first ? "" : ",") + p;
        first = false;
    }
    return out;
}

inline std::string N(long long v) {
    return std::to_string(v);
}

class TestWindow : public ATL::CWindowImpl<TestWindow>, public Xe_CalendarExWin32<TestWindow> {
public:
    DECLARE_WND_CLASS(u"XeCalendarTestWindow")

    TestWindow(Xe_CalendarEx* owner, bool month)
        : Xe_CalendarExWin32<TestWindow>(owner, this), m_bMonth(month) {
        ++Log().live;
        ++Log().made;
    }
    ~TestWindow() override { --Log().live; }
    void OnFinalMessage(HWND) override {
        Note("Final()");
        delete this;
    }

    BEGIN_MSG_MAP(TestWindow)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_STYLECHANGED, OnStyleChanged)
    END_MSG_MAP()

    LRESULT OnStyleChanged(UINT, WPARAM which, LPARAM styles, BOOL& handled) {
        if (which == (WPARAM)GWL_STYLE) {
            const STYLESTRUCT* s = (const STYLESTRUCT*)styles;
            Note("StyleChanged(" + Join({N(s->styleOld & 0xFF), N(s->styleNew & 0xFF)}) + ")");
        }
        handled = FALSE;
        return 0;
    }

    LRESULT OnLButtonDown(UINT, WPARAM keys, LPARAM at, BOOL&) {
        Note("LButtonDown(" +
             Join({N((short)LOWORD(at)), N((short)HIWORD(at)), N((long long)keys)}) + ")");
        return 0;
    }

    // The month calendar takes a size of its own; a picker has two part windows.
    HWND Create(const RECT* rect, HWND parent, UINT id) override {
        Note("Create(" +
             Join({N(rect->left), N(rect->top), N(rect->right), N(rect->bottom), N(id)}) + ")");
        if (Log().failCreate) return nullptr;
        RECT r = *rect;
        if (m_bMonth) {
            r.right = r.left + 227;
            r.bottom = r.top + 161;
        }
        HWND hwnd =
            ATL::CWindowImpl<TestWindow>::Create(parent, r, u"", WS_CHILD | WS_VISIBLE, 0, id);
        for (int i = 0; hwnd && !m_bMonth && i < Log().partCount; ++i)
            ::CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 20 * i, 0, 20, 10, hwnd,
                              nullptr, nullptr, nullptr);
        return hwnd;
    }
    BOOL DestroyWindow() override {
        Note("DestroyWindow()");
        return Xe_CalendarExWin32<TestWindow>::DestroyWindow();
    }
    void SetValue(Xe_WString value, BOOL noNotify) override {
        Note("SetValue(" + Join({U8(value), N(noNotify)}) + ")");
    }
    void SetAlign(int oldAlign, int newAlign) override {
        Note("SetAlign(" + Join({N(oldAlign), N(newAlign)}) + ")");
        Xe_CalendarExWin32<TestWindow>::SetAlign(oldAlign, newAlign);
    }
    void SetEditAlign(int oldAlign, int newAlign) override {
        Note("SetEditAlign(" + Join({N(oldAlign), N(newAlign)}) + ")");
    }
    void SetEditVAlign(int align) override { Note("SetEditVAlign(" + N(align) + ")"); }
    void SetEditMargins(const RECT* m) override {
        Note("SetEditMargins(" + Join({N(m->left), N(m->top), N(m->right), N(m->bottom)}) + ")");
    }
    void SetSpinStyle(BOOL spin) override {
        Note("SetSpinStyle(" + N(spin) + ")");
        Xe_CalendarExWin32<TestWindow>::SetSpinStyle(spin);
    }
    void SetDateFormat(Xe_WString format) override { Note("SetDateFormat(" + U8(format) + ")"); }
    void Refresh(BOOL recalculate) override {
        Note("Refresh(" + N(recalculate) + ")");
        Xe_CalendarExWin32<TestWindow>::Refresh(recalculate);
    }
    void EnableWindow(BOOL enable) override {
        Note("EnableWindow(" + N(enable) + ")");
        ::EnableWindow(m_hWnd, enable);
    }
    void DropDown() override {
        Note("DropDown()");
        Xe_CalendarExWin32<TestWindow>::DropDown();
    }
    void SetRect(const RECT* r, BOOL repaint) override {
        Note("SetRect(" + Join({N(r->left), N(r->top), N(r->right), N(r->bottom), N(repaint)}) +
             ")");
        MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top);
    }
    BOOL MoveWindow(int x, int y, int width, int height) override {
        return ::MoveWindow(m_hWnd, x, y, width, height, TRUE);
    }
    void SetSel(int start, int end) override { Note("SetSel(" + Join({N(start), N(end)}) + ")"); }
    int GetCaretPos() override { return 7; }
    Xe_VariantList GetSel() override {
        Xe_VariantList list;
        list.Add(Xe_Variant((LONG)1));
        list.Add(Xe_Variant((LONG)3));
        return list;
    }
    Xe_WString GetSelText() override { return Xe_WString(u"sel"); }
    BOOL IsAboveSel(int x, int y) override {
        Note("IsAboveSel(" + Join({N(x), N(y)}) + ")");
        return 1;
    }
    void SetEditCursor(Xe_WString name) override { Note("SetEditCursor(" + U8(name) + ")"); }
    Xe_WString GetYear() override { return Xe_WString(u"2024"); }
    Xe_WString GetMonth() override { return Xe_WString(u"3"); }
    Xe_WString GetDay() override { return Xe_WString(u"15"); }
    Xe_WString GetStartOfWeek() override { return Xe_WString(u"20240310"); }
    Xe_WString GetEndOfWeek() override { return Xe_WString(u"20240316"); }
    Xe_WString GetValue() override { return Xe_WString(Log().value.c_str()); }
    void SetDisplayDate(Xe_WString date) override { Note("SetDisplayDate(" + U8(date) + ")"); }

    bool IsMonth() const { return m_bMonth; }
    using Xe_CalendarExWin32<TestWindow>::Handle;

private:
    static void Note(const std::string& call) { Log().calls.push_back(call); }

    bool m_bMonth;
};

inline Xe_CalendarExInterface* MakeTestPicker(Xe_CalendarEx* component) {
    return new TestWindow(component, false);
}

inline Xe_CalendarExInterface* MakeTestMonth(Xe_CalendarEx* component) {
    return new TestWindow(component, true);
}

// A maker that has no window to give: the calendar is not made.
inline Xe_CalendarExInterface* MakeNoWindow(Xe_CalendarEx*) {
    return nullptr;
}

inline void* ProgramFactory(const char16_t* kind) {
    return static_cast<Xe_Component*>(XeComCreateComponent(kind));
}

// A platform global whose start document gives "XeCalendarEx" to the test module.
class CalendarGlobal : public edittest::EditGlobal {
public:
    CalendarGlobal() {
        std::u16string start =
            u"<Start><Container><Component Id='XeCalendarEx' Name='XeCalendarEx' "
            u"Module='XeCalendarTest' Path='BIN'/></Container></Start>";
        start.replace(start.find(u"BIN"), 3, XeBinDir());
        m_startDocument.Clear();
        m_startDocument.LoadXML(Xe_WString(start.c_str()));
        m_pContainerSection = m_startDocument.FindTagRecurs(u"Container", 0);
    }
};

// The clock stands at 15 March 2024, 10:00 UTC.
constexpr long long kPinnedMillis = 1710496800000LL;

class CalendarOnForm : public testing::Test {
protected:
    void SetUp() override {
        xeport::ClockPin(100000, kPinnedMillis);
        xeport::SetFixedTestFont(true);
        Log().Reset();
        m_before = XeCalendarSetWindowMakers({&MakeTestPicker, &MakeTestMonth});
        global = std::make_unique<CalendarGlobal>();
        Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
        manager->LoadComponentDll(Xe_WString(XeBinDir().c_str()), Xe_WString(u"1000"), Xe_WString(),
                                  Xe_WString(u"XeCalendarTest"), Xe_WString(u"XeCalendarEx"));
        const LONG index = manager->FindLibItem(Xe_WString(u"XeCalendarEx"));
        ASSERT_LE(0, index);
        using Setter = void (*)(void* (*)(const char16_t*));
        const FARPROC found = GetProcAddress(
            (HMODULE)manager->GetLibItem(index)->m_module.GetHandle(), "XeCalendarTestSetFactory");
        auto set = reinterpret_cast<Setter>(reinterpret_cast<void (*)()>(found));
        ASSERT_NE(nullptr, set);
        set(&ProgramFactory);
        on = std::make_unique<edittest::FormOnHost>(*global);
        form = on->form.get();
        ASSERT_NE(nullptr, form->Hwnd());
    }
    void TearDown() override {
        on.reset();
        global.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        edittest::Pump();
        XeCalendarSetWindowMakers(m_before);
        xeport::SetFixedTestFont(false);
        xeport::ClockUnpin();
    }
    // A new form in place of the current one, for a table case of its own.
    void NewForm() {
        on.reset();
        Log().calls.clear();
        on = std::make_unique<edittest::FormOnHost>(*global);
        form = on->form.get();
    }
    // A form of calendar elements with datasets and a script; the windows' record
    // starts after it.
    LONG Build(const std::u16string& body, const std::u16string& script = u"",
               const std::u16string& datasets = u"") {
        const LONG result = form->Build(datasets + body, script);
        for (size_t i = 0; result != 0 && i < form->codes.size(); ++i)
            ADD_FAILURE() << "reported " << std::hex << form->codes[i] << " " << form->arguments[i];
        Log().calls.clear();
        return result;
    }
    Xe_CalendarEx* Calendar(const WCHAR* id) {
        return dynamic_cast<Xe_CalendarEx*>(form->Part(id));
    }
    TestWindow* Window(const WCHAR* id) {
        Xe_CalendarEx* c = Calendar(id);
        return c ? static_cast<TestWindow*>(c->GetWindow()) : nullptr;
    }
    std::string Prop(const WCHAR* id, const WCHAR* name) { return form->Prop(id, name); }
    LONG Put(const WCHAR* id, const WCHAR* name, const WCHAR* value) {
        return form->Put(id, name, value);
    }
    LONG Call(const WCHAR* id, const WCHAR* method, Xe_Variant& result,
              const Xe_VariantList* args = nullptr) {
        Xe_Component* part = form->Part(id);
        return part ? part->CallMethod(Xe_WString(method), args, result) : -1;
    }
    std::vector<std::string> Events(const std::string& name) const { return form->Named(name); }
    int ToolCount() {
        Xe_FormWin32* window = form->GetFormWnd();
        HWND tips = window ? window->GetToolTipWnd() : nullptr;
        return tips ? (int)SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0) : -1;
    }

    std::unique_ptr<CalendarGlobal> global;
    std::unique_ptr<edittest::FormOnHost> on;
    edittest::EditForm* form = nullptr;

private:
    Xe_CalendarWindowMakers m_before{};
};

// Calendars whose times are read in UTC and whose locale is 1033, with the windows of
// the makers given (the fixture's test windows otherwise).
class CalendarInUtc : public CalendarOnForm {
protected:
    explicit CalendarInUtc(Xe_CalendarWindowMakers makers = {&MakeTestPicker, &MakeTestMonth})
        : m_makers(makers) {}
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_tz = tz ? tz : "";
        m_hadTz = tz != nullptr;
        setenv("TZ", "UTC0", 1);
        tzset();
        m_lcid = XeSetLCID(1033);
        CalendarOnForm::SetUp();
        XeCalendarSetWindowMakers(m_makers);
    }
    void TearDown() override {
        CalendarOnForm::TearDown();
        XeSetLCID(m_lcid);
        if (m_hadTz)
            setenv("TZ", m_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    Xe_CalendarWindowMakers m_makers;
    std::string m_tz;
    bool m_hadTz = false;
    unsigned int m_lcid = 0;
};

// A calendar element of a form document.
inline std::u16string CalendarXml(const char16_t* id, const std::u16string& extra = u"") {
    return u"<XeCalendarEx Id='" + std::u16string(id) +
           u"' Left='10' Top='20' Width='120' Height='22' " + extra + u"/>";
}

// A dataset of string columns and its rows (an empty text: a null cell), for the
// Datasets element of a form document.
inline std::u16string Dataset(const char16_t* id, const std::vector<std::u16string>& columns,
                              const std::vector<std::vector<std::u16string>>& rows) {
    std::u16string xml = u"<Dataset Id='" + std::u16string(id) + u"'><Contents>";
    for (const std::u16string& c : columns)
        xml += u"<colinfo id='" + c + u"' type='STRING' size='40'/>";
    for (const auto& row : rows) {
        xml += u"<record>";
        for (size_t i = 0; i < row.size() && i < columns.size(); ++i)
            if (!row[i].empty())
                xml += u"<" + columns[i] + u">" + row[i] + u"</" + columns[i] + u">";
        xml += u"</record>";
    }
    return xml + u"</Contents></Dataset>";
}

inline std::u16string Datasets(const std::u16string& datasets) {
    return u"<Datasets>" + datasets + u"</Datasets>";
}

} // namespace caltest
