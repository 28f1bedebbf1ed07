// The grid's test fixture: a form on a host window of the test's thread, built from a
// document of datasets, components and script, and grids placed in it as the form
// places the components of its document. The grids are the test program's own
// (the grid's object library is linked in), so a test may set the members that the
// form's attributes will set through the grid's property setters: they are set where
// the form applies the attributes, right after the grid's property defaults.
//
// Everything a grid reports in system-log mode is kept by code and arguments; events
// fired through the form are kept as lines "Name(arg,...)".
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/model/Xe_Grid.h"
#include "edit_host.h"

namespace gridtest {

std::string U8(const WCHAR* text);
std::string U8(const Xe_WString& text);

// A platform global whose start document registers the grid element ("Grid") with the
// grid module of the build, as an application's start document does.
// While recording is on, every recorded action is kept as "Action(arg,...)".
class GridGlobal : public EditHostGlobal {
public:
    GridGlobal();
    int IsRecording() override { return recording; }
    LONG Record(Xe_Component* component, const Xe_WString& action,
                const Xe_VariantList* args) override;

    int recording = 0;
    std::vector<std::string> recorded;
};

class GridForm : public EditHostForm {
public:
    using EditHostForm::EditHostForm;
    int IsSystemLogMode() override { return logMode; }
    void OnSystemError(const Xe_Result& result) override;
    LONG FireEvent(XE_SENDMSG& message) override;
    using EditHostForm::FireEvent;
    // How often a code was reported, and the arguments of its last report.
    int Reported(int code) const;
    std::string Arguments(int code) const;

    int logMode = 1;
    std::vector<int> codes;
    std::vector<std::string> arguments;
    std::vector<std::string> events;
};

// The members a test sets where the form's attributes go.
using GridMembers = std::function<void(Xe_Grid&)>;

// A grid of the test program whose attribute step also applies the test's members.
class FixtureGrid : public Xe_Grid {
public:
    explicit FixtureGrid(GridMembers members) : m_members(std::move(members)) {}
    LONG OnDefaultProperty() override;

private:
    GridMembers m_members;
};

class GridOnForm : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh form of the document: datasets, components and script.
    LONG Build(const std::u16string& body, const std::u16string& script = u"");
    // Places a grid of the element (a "Grid" element with its attributes and an
    // optional Contents child) in the form, created, initialised and started as the
    // form does it; the grid, or null when the element does not parse.
    Xe_Grid* Place(const std::u16string& element, const GridMembers& members = {});
    // The grid of the id, destroyed as the form destroys a component; its answer.
    LONG Destroy(const WCHAR* id);
    Xe_Grid* Grid(const WCHAR* id = u"grid");
    // A grid's window: a child of the form's window of that size, marked "Grid".
    void ExpectGridWindow(HWND hwnd, int width, int height);
    HWND Hwnd(const WCHAR* id = u"grid");
    void Pump() { PumpEditHost(); }

    std::unique_ptr<GridGlobal> global;
    std::unique_ptr<EditHostPlace<GridForm>> on;
    GridForm* form = nullptr;

private:
    int m_nextId = 100;
};

// The datasets most tests bind to: "ds" with a code, a name and an amount in three
// rows, and "empty" with the same columns and no row.
std::u16string Datasets();

} // namespace gridtest
