/*
 * Puts a form on a host window, places grids parsed from XML elements in it, and turns what they
 * report into strings that a test can compare. SetUp makes the global first and then the form that
 * is built on it; TearDown frees them the other way round. Build loads the document of datasets
 * and script, and Place then adds grids to that form. Errors, events and recorded actions reach
 * the overrides here, which append them to lists in the order they come.
 */
#include "grid_fixture.h"

#include <xeport/clock.h>
#include <xeport/gditools.h>
#include <xeport/utf.h>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "xe_bin_dir.h"

namespace gridtest {

// A null pointer reads as an empty string, so a comparison fails with a message instead of
// crashing.
std::string U8(const WCHAR* text) {
    return xeport::Utf16ToUtf8(std::u16string(text ? text : u""));
}

std::string U8(const Xe_WString& text) {
    return U8((const WCHAR*)text);
}

// The container section is a pointer found inside m_startDocument, so that document has to stay
// loaded for as long as the section is used.
GridGlobal::GridGlobal() {
    SetInit(0);
    const std::u16string start =
        u"<Start><Container Version='1000'><Component Id='Grid' Name='XeGrid' "
        u"Module='XeGrid' Version='1000' Path='" +
        XeBinDir() + u"'/></Container></Start>";
    m_startDocument.LoadXML(Xe_WString(start.c_str()));
    m_pContainerSection = m_startDocument.FindTagRecurs(u"Container", 0);
}

// Null arguments give "Action()", and two arguments of 0 give "Action(0,0)".
LONG GridGlobal::Record(Xe_Component*, const Xe_WString& action, const Xe_VariantList* args) {
    std::string line = U8(action) + "(";
    for (int i = 0; args && i < args->Count(); ++i)
        line += (i ? "," : "") + U8(args->GetItem(i)->ToString());
    recorded.push_back(line + ")");
    return 0;
}

// Adds one entry to codes and one to arguments for each message, so the same index in both lists
// belongs to the same report. Arguments() relies on that pairing.
void GridForm::OnSystemError(const Xe_Result& result) {
    for (int i = 0; i < result.Count(); ++i) {
        const Xe_Message* m = result.GetMessageW(i);
        codes.push_back(m->GetCode());
        std::string args;
        for (int a = 0; a < m->GetArgCount(); ++a) args += (a ? "," : "") + U8(*m->GetArg(a));
        arguments.push_back(args);
    }
}

// The line is stored before the base class handles the event, so an event fired during that
// handling comes later in the list.
LONG GridForm::FireEvent(XE_SENDMSG& message) {
    std::string line = U8(message.strEventName) + "(";
    for (int i = 0; message.pArgs && i < message.pArgs->Count(); ++i)
        line += (i ? "," : "") + U8(message.pArgs->GetItem(i)->ToString());
    events.push_back(line + ")");
    return EditHostForm::FireEvent(message);
}

int GridForm::Reported(int code) const {
    int n = 0;
    for (int c : codes) n += c == code;
    return n;
}

std::string GridForm::Arguments(int code) const {
    std::string last = "<none>";
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) last = arguments[i];
    return last;
}

// The base sets its defaults first, since otherwise they would overwrite the test's values. An
// empty function is skipped.
LONG FixtureGrid::OnDefaultProperty() {
    const LONG result = Xe_Grid::OnDefaultProperty();
    if (m_members) m_members(*this);
    return result;
}

void GridOnForm::SetUp() {
    xeport::ClockPin(100000, 1797426309250);
    xeport::SetFixedTestFont(true);
    global = std::make_unique<GridGlobal>();
    on = std::make_unique<EditHostPlace<GridForm>>(*global);
    // A borrowed pointer into the place that "on" owns; it is stale once TearDown resets "on".
    form = on->form.get();
    ASSERT_NE(nullptr, form->Hwnd());
}

void GridOnForm::TearDown() {
    // Components go before the modules whose code frees them.
    on.reset();
    global.reset();
    GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
    Pump();
    xeport::SetFixedTestFont(false);
    xeport::ClockUnpin();
}

// Drops what was reported while the document loaded, so the lists start with the test's own steps.
// The global's recorded actions are not cleared.
LONG GridOnForm::Build(const std::u16string& body, const std::u16string& script) {
    const LONG result = form->Build(body, script);
    form->codes.clear();
    form->arguments.clear();
    form->events.clear();
    return result;
}

Xe_Grid* GridOnForm::Place(const std::u16string& element, const GridMembers& members) {
    Xe_XmlDOM document;
    if (!document.LoadXML(Xe_WString(element.c_str()))) return nullptr;
    const Xe_DOMElement* tag = document.GetItem(0);
    if (!tag) return nullptr;
    // These pointers lead into the local document and are good only until Place returns.
    const Xe_DOMElement* contents = tag->GetChildItem(u"Contents", 0);
    const Xe_NamedStrList* attributes = tag->GetAttrList();
    const Xe_WString id = tag->GetAttrStr(u"Id");

    auto* grid = new FixtureGrid(members);
    auto* wrapper = new Xe_ComponentWrapper;
    wrapper->SetComponent(grid);
    wrapper->m_pContainer = form;
    wrapper->m_strTypeName = u"XeGrid";
    wrapper->m_strModuleName = u"XeGrid";
    wrapper->SetID(id);
    grid->InitObject(form, u"Grid");
    wrapper->CreateComponent(id, attributes, contents, nullptr, m_nextId++, 0);
    // The wrapper joins the form's list before InitComponent and the start event, so the list
    // already holds it while both run.
    form->GetComponentList().Add(wrapper);
    grid->InitComponent();
    grid->OnStartEventForComponent(nullptr, nullptr);
    return grid;
}

// Takes the wrapper off the list before destroying it, so the list no longer holds a component
// that is being torn down. An unknown id answers -1.
LONG GridOnForm::Destroy(const WCHAR* id) {
    Xe_ComponentWrapperList& list = form->GetComponentList();
    const int at = list.FindComponent(Xe_WString(id));
    if (at < 0) return -1;
    Xe_ComponentWrapper* wrapper = list.GetItem(at);
    list.Delete(at, 1);
    const LONG result = wrapper->DestroyComponent();
    delete wrapper;
    return result;
}

// Null both for an unknown id and for a component that is not a grid.
Xe_Grid* GridOnForm::Grid(const WCHAR* id) {
    return dynamic_cast<Xe_Grid*>(form->Part(id));
}

void GridOnForm::ExpectGridWindow(HWND hwnd, int width, int height) {
    EXPECT_EQ(form->Hwnd(), GetParent(hwnd));
    const auto* tag = reinterpret_cast<const WCHAR*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    EXPECT_EQ("Grid", U8(tag));
    RECT r{};
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(width, r.right - r.left);
    EXPECT_EQ(height, r.bottom - r.top);
}

HWND GridOnForm::Hwnd(const WCHAR* id) {
    Xe_Grid* grid = Grid(id);
    return grid ? grid->m_Win.m_hWnd : nullptr;
}

std::u16string Datasets() {
    const std::u16string columns = u"<colinfo id='code' type='STRING' size='10'/>"
                                   u"<colinfo id='name' type='STRING' size='20'/>"
                                   u"<colinfo id='amount' type='DECIMAL' size='10'/>";
    std::u16string rows;
    const char16_t* const codes[] = {u"A", u"B", u"C"};
    const char16_t* const names[] = {u"Apple", u"Banana", u"Cherry"};
    const char16_t* const amounts[] = {u"1.5", u"20", u"300.25"};
    for (int i = 0; i < 3; ++i)
        rows += u"<record><code>" + std::u16string(codes[i]) + u"</code><name>" + names[i] +
                u"</name><amount>" + amounts[i] + u"</amount></record>";
    return u"<Datasets><Dataset Id='ds'><Contents>" + columns + rows +
           u"</Contents></Dataset><Dataset Id='empty'><Contents>" + columns +
           u"</Contents></Dataset></Datasets>";
}

} // namespace gridtest
