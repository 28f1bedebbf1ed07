// The file dialog and colour dialog components through their methods, answered in
// the layer's real dialog windows as a user would answer them: what they open at,
// what the user's choice leaves in their properties, Cancel, folders listed into a
// dataset, and colours given and chosen in the system's colour texts.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <xeport/btnctl.h>
#include <xeport/commdlg.h>
#include <xeport/dialog.h>
#include <xeport/file.h>
#include <xeport/listctl.h>
#include <xeport/msgbox.h>
#include <xeport/sysdir.h>
#include <xeport/utf.h>

#include "components/XeColorDialog/Xe_ColorDialog.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "components/XeFileDialog/Xe_FileDialog.h"
#include "components/XeFileDialog/Xe_FileDialogWin32.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "shape_fixtures.h"
#include "table_fixtures.h"
#include "xe_dialog_user.h"

namespace {

using namespace xecomtest;
using namespace xetest;

// The cast gives the code the type that CallMethod returns, so the comparisons below are LONG
// against LONG.
constexpr LONG kBadArgument = (LONG)0x83b01008;

std::u16string U(const std::string& s) {
    return xeport::Utf8ToUtf16(s);
}

// 65001 is the Windows number for the UTF-8 code page. The size of s is not handed over, so the
// text ends at its first zero byte.
Xe_WString W(const std::string& s) {
    return Xe_WString(s.c_str(), -1, 65001);
}

std::string Working() {
    std::string cwd;
    xeport::WorkingFolder(cwd);
    return cwd;
}

// A form that holds one dataset, "files".
class DatasetForm : public ReportForm {
public:
    // Ids are compared without regard to case, so "FILES" finds the same dataset as "files". Any
    // other id gives nullptr, which the "no such dataset" case relies on. The pointer refers to a
    // member of this form and must not be deleted by the caller.
    Xe_DatasetComp* GetDatasetComp(const Xe_WString& id) override {
        return id.CompareNoCase(u"files") == 0 ? &files : nullptr;
    }
    Xe_DatasetComp* GetDatasetComp(const WCHAR* id) override {
        return GetDatasetComp(Xe_WString(id));
    }
    Xe_DatasetComp files;
};

// Gives each test a temporary folder with known contents, a file dialog component on a form, and a
// simulated user. A test puts its answer into user.does before it calls Open, because the dialog
// runs inside that call; afterwards it reads the outcome from last and from the properties.
// Members are destroyed in reverse order, so the component goes before the form it was given.
class Dialogs : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/xe_comdlg_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
        // Three files and, below, one folder: a full listing has 4 rows and "*.txt" matches 2. The
        // GetFileList test counts on these numbers.
        for (const char* f : {"a.txt", "b.txt", "c.log"}) std::ofstream(dir + "/" + f) << "x";
        xeport::FolderMake((dir + "/sub").c_str());
        // Taken before any dialog runs, since a choice may move the working folder of the whole
        // process and TearDown has to bring it back.
        cwd = Working();
        dialog.InitObject(&form, u"XeFileDialog");
        const Xe_NamedStrList none;
        ASSERT_EQ(0, dialog.CreateComponent(u"fd1", &none, nullptr, 10, 0));
    }
    void TearDown() override {
        // Leave the temporary folder before removing it, so that the process does not go on to the
        // next test with a deleted working folder.
        SetCurrentDirectoryW(U(cwd).c_str());
        (void)!system(("rm -rf '" + dir + "'").c_str());
    }

    // Two results come back: the returned LONG is the status of the call, and last holds what the
    // method itself answered. A cancelled Open, for example, has status 0 and also 0 in last.
    LONG Call(Xe_Object& o, const WCHAR* name, std::initializer_list<Xe_Variant> args) {
        Xe_VariantList list;
        for (const Xe_Variant& a : args) list.Add(a);
        // Cleared first, so that a value from an earlier call cannot pass for the answer of this
        // one.
        last.Clear();
        return o.CallMethod(Xe_WString(name), &list, last);
    }
    LONG Open(std::initializer_list<Xe_Variant> args) { return Call(dialog, u"Open", args); }
    // A failing ASSERT here leaves only this helper: the failure is recorded, but the calling test
    // goes on.
    void Set(const WCHAR* name, const std::string& value) {
        ASSERT_EQ(0, dialog.SetProperty(name, nullptr, Xe_Variant(W(value))));
    }
    std::string Get(const WCHAR* name) { return Prop(dialog, name); }
    // The user types the name and presses OK.
    void Choose(const std::u16string& typed) {
        // The text is captured by value because the lambda runs later, inside Open, when the
        // parameter of Choose is already gone.
        user.does = [typed](HWND dlg) {
            Type(dlg, XE_FILEDLG_NAME, typed);
            Press(dlg, IDOK);
        };
    }
    // Reads the component's list directly. The FileNameList property is no substitute, as it gives
    // an array or a joined text depending on design time.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        Xe_VariantList& list = dialog.GetNameList();
        for (int i = 0; i < list.Count(); ++i) names.push_back(U8(list.GetItemNN(i)->ToString()));
        return names;
    }

    std::string dir, cwd;
    DatasetForm form;
    Xe_FileDialog dialog;
    Xe_Variant last;
    // Its does function receives the window of the dialog that has come up. It stays set until
    // replaced, so a second Open in a test gets the same answer.
    xetest::DialogUser user;
};

TEST_F(Dialogs, TablesHoldTheDialogRowsAndNoWindowIsMade) {
    EXPECT_EQ(17, dialog.GetObjPropMapCount());
    EXPECT_EQ(5, dialog.GetObjMethodMapCount());
    // Asked for in lower case on purpose: the lookup has to ignore case. The description below is
    // compared exactly as the table spells it.
    const _EXPR_OBJPROP_INFO* index = dialog.FindObjPropInfo(u"filterindex");
    ASSERT_NE(nullptr, index);
    EXPECT_EQ("FileterIndex Property", U8(index->description));
    const _EXPR_OBJPROP_INFO* type = dialog.FindObjPropInfo(u"Type");
    ASSERT_NE(nullptr, type);
    EXPECT_EQ(15, type->valueKind);
    EXPECT_EQ("Open,Save,Dir", U8(type->choices));
    EXPECT_EQ("OPEN", U8(type->defaultText));
    const _EXPR_OBJMETHOD_INFO* list = dialog.FindObjMethodInfo(u"GetFileList");
    ASSERT_NE(nullptr, list);
    EXPECT_EQ("GetFileList(objDataset[,strPath[,strFileMask]])\n"
              "GetFileList(strDatasetID[,strPath[,strFileMask]])",
              U8(list->usage));
    EXPECT_EQ(XE_COMSTYLE_NONVISUAL, dialog.GetComponentStyle());
    EXPECT_EQ(0, dialog.GetUseDefaultBind());
    EXPECT_EQ("filename", U8(dialog.GetDefaultProp()));
}

TEST_F(Dialogs, OpenPreselectsTheFilterAndKeepsTheChoiceAsMade) {
    // Loads the default filter, whose entries are counted from 0: entry 0 is the "*.*" one and
    // entry 1 is the text file entry expected below.
    dialog.OnDefaultProperty();
    Set(u"FilterIndex", "1");
    std::u16string type, shown;
    user.does = [&](HWND dlg) {
        // Both texts are read before anything is typed, so they show what the dialog opened with
        // and not what the user did.
        type = SelectedOf(dlg, XE_FILEDLG_TYPES);
        shown = TextOf(dlg, XE_FILEDLG_FOLDER);
        Type(dlg, XE_FILEDLG_NAME, u"a.txt");
        Press(dlg, IDOK);
    };
    // On OK last becomes 1 and the chosen path is split: the bare name goes to FileName, the
    // folder without a final slash to FilePath.
    ASSERT_EQ(0, Open({Xe_Variant(W(dir))}));
    EXPECT_EQ(1, last.ToInteger());
    EXPECT_EQ(std::u16string(u"Text File(*.txt)"), type);
    EXPECT_EQ(U(dir), shown);
    EXPECT_EQ("a.txt", Get(u"FileName"));
    EXPECT_EQ(dir, Get(u"FilePath"));
    EXPECT_EQ("1", Get(u"FilterIndex"));
    // The next Open starts in FilePath; the working folder followed the choice.
    EXPECT_EQ(dir, Working());
    // Emptied so that the text checked next can only come from the second dialog.
    shown.clear();
    ASSERT_EQ(0, Open({}));
    EXPECT_EQ(U(dir), shown);
}

TEST_F(Dialogs, TheFolderBrowserGivesTheFolderWithoutAFinalSlash) {
    Set(u"Type", "Dir");
    // FileName and FilterIndex get values first, because a chosen folder must reset them: the name
    // to empty and the index to 0.
    Set(u"FileName", "old.txt");
    Set(u"FilterIndex", "1");
    std::u16string shown;
    user.does = [&](HWND dlg) {
        shown = TextOf(dlg, XE_BROWSE_PATH);
        Type(dlg, XE_BROWSE_PATH, U(dir + "/sub/"));
        Press(dlg, IDOK);
    };
    ASSERT_EQ(0, Open({Xe_Variant(W(dir))}));
    EXPECT_EQ(1, last.ToInteger());
    EXPECT_EQ(U(dir), shown);
    EXPECT_EQ(dir + "/sub", Get(u"FilePath"));
    EXPECT_EQ("", Get(u"FileName"));
    EXPECT_EQ("0", Get(u"FilterIndex"));
}

TEST_F(Dialogs, AnyOtherTypeSavesAndAsksBeforeReplacing) {
    // b.txt exists, so saving to it brings up the question. "open " with its trailing space also
    // counts as saving: the type is compared as a whole, without trimming, though case does not
    // matter, as "oPeN" shows further down.
    for (const char* type : {"Save", "anything", "open "}) {
        SCOPED_TRACE(type);
        Set(u"Type", type);
        // Made anew in each round, so the count of 1 below belongs to this round alone.
        xeport::MessageBoxScript boxes;
        boxes.Push(IDYES);
        Choose(u"b.txt");
        ASSERT_EQ(0, Open({Xe_Variant(W(dir))}));
        EXPECT_EQ(1, last.ToInteger());
        ASSERT_EQ(1, boxes.Count());
        EXPECT_EQ((UINT)MB_YESNO, boxes.At(0).type & (UINT)MB_TYPEMASK);
        EXPECT_EQ("b.txt", Get(u"FileName"));
    }
    // The Open dialog takes only files that are there.
    Set(u"Type", "oPeN");
    // No answer is queued here. The box reports the file that is not there, the name is not
    // accepted, and Open ends with 0 as after Cancel.
    xeport::MessageBoxScript boxes;
    Choose(u"none.txt");
    ASSERT_EQ(0, Open({Xe_Variant(W(dir))}));
    EXPECT_EQ(0, last.ToInteger());
    EXPECT_EQ(1, boxes.Count());
}

TEST_F(Dialogs, MultipleSelectionFillsTheNameList) {
    struct Case {
        const char16_t* typed;
        std::vector<std::string> names;
    } cases[] = {
        {u"\"a.txt\" \"c.log\"", {"a.txt", "c.log"}},
        {u"\"b.txt\"", {"b.txt"}},
    };
    // Given as "true" but read back as "1"; the saved form of the same property is "TRUE", as the
    // test of OnReqCache shows.
    Set(u"MultiSelect", "true");
    EXPECT_EQ("1", Get(u"MultiSelect"));
    for (const Case& c : cases) {
        Choose(c.typed);
        ASSERT_EQ(0, Open({Xe_Variant(W(dir))}));
        EXPECT_EQ(1, last.ToInteger());
        EXPECT_EQ(c.names, Names());
        // With several files chosen, FileName holds the first one and the name list holds them in
        // the order typed.
        EXPECT_EQ(c.names[0], Get(u"FileName"));
        EXPECT_EQ(dir, Get(u"FilePath"));
    }
}

TEST_F(Dialogs, TheFiltersExtensionIsAddedOnlyWhenItNamesOne) {
    Set(u"Type", "Save");
    Set(u"AppendExtDefault", "TRUE");
    // The index picks a filter entry and the extension comes from its pattern. "*.log" turns
    // "report" into "report.log", while "*.?x" has a wildcard in the extension and adds nothing.
    // Index 5 lies past the end of the default filter and adds nothing either. None of the
    // resulting names is among the files made in SetUp, so no question about replacing comes up.
    struct Case {
        const char* index;
        const char* filter; // empty: the default
        const char* chosen;
    } cases[] = {
        {"1", "", "report.txt"},
        // "*.*" names no extension: the name stays as typed.
        {"0", "", "report"},
        {"0", "Any(*.?x)|*.?x|", "report"},
        {"0", "Logs|*.log|", "report.log"},
        {"5", "", "report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index + std::string(" ") + c.filter);
        // An empty filter in the table stands for the default and is replaced here; passing it on
        // would set the property to an empty text.
        Set(u"Filter", *c.filter ? c.filter : U8(XE_FILEDIALOG_DEFAULT_FILTER));
        Set(u"FilterIndex", c.index);
        Choose(u"report");
        ASSERT_EQ(0, Open({Xe_Variant(W(dir))}));
        EXPECT_EQ(c.chosen, Get(u"FileName"));
    }
    Set(u"AppendExtDefault", "false");
    EXPECT_EQ("0", Get(u"AppendExtDefault"));
    // The same index gave "report.txt" in the first case, so the bare name expected now is due to
    // AppendExtDefault alone.
    Set(u"FilterIndex", "1");
    Choose(u"report");
    ASSERT_EQ(0, Open({Xe_Variant(W(dir))}));
    EXPECT_EQ("report", Get(u"FileName"));
}

TEST_F(Dialogs, CancelAndAnUnansweredDialogKeepEverything) {
    Set(u"FileName", "keep.txt");
    Set(u"FilePath", dir);
    Set(u"FilterIndex", "1");
    // The old values differ from what the dialog is given, so a choice that leaked through would
    // show: "x,y" would become a list with a.txt.
    Set(u"FileNameList", "x,y");
    Set(u"MultiSelect", "1");
    for (bool press : {true, false}) {
        // In the second round the name is typed but no button is pressed, and Open must still
        // return with 0.
        user.does = [press](HWND dlg) {
            Type(dlg, XE_FILEDLG_NAME, u"\"a.txt\"");
            if (press) Press(dlg, IDCANCEL);
        };
        ASSERT_EQ(0, Open({}));
        EXPECT_EQ(0, last.ToInteger());
        EXPECT_EQ("keep.txt", Get(u"FileName"));
        EXPECT_EQ(dir, Get(u"FilePath"));
        EXPECT_EQ("1", Get(u"FilterIndex"));
        EXPECT_EQ((std::vector<std::string>{"x", "y"}), Names());
    }
}

// A dialog object that only records how it was shown and answers a set choice.
class RecordedShow : public Xe_FileDialogWin32 {
public:
    // The list is borrowed and has to outlive this object; the path is copied.
    RecordedShow(Xe_FileDialog* owner, std::vector<std::pair<std::string, int>>* shows,
                 std::string path)
        : Xe_FileDialogWin32(owner), m_shows(shows), m_path(std::move(path)) {}
    // Opens no window. It notes the arguments, leaves a choice in the inherited members where the
    // component looks for it, and returns 1 as for OK. The component then takes FilePath from the
    // full path, so "/data/a.txt" gives "/data".
    int ShowDialog(const Xe_WString& start, int changeFolder) override {
        m_shows->emplace_back(U8(start), changeFolder);
        m_strChosenName = u"a.txt";
        m_strChosenPath = W(m_path);
        return 1;
    }

private:
    std::vector<std::pair<std::string, int>>* m_shows;
    std::string m_path;
};

class RecordingDialog : public Xe_FileDialog {
public:
    // The records are kept in the component and not in the object made here, so a test can read
    // them after Open has returned. The path is read at each call, so changing it between two
    // Opens changes the next choice.
    Xe_FileDialogWin32* MakeDialogObject() override { return new RecordedShow(this, &shows, path); }
    std::vector<std::pair<std::string, int>> shows;
    std::string path = "/data/a.txt";
};

TEST_F(Dialogs, OpenStartsInAWholeAliasOrTheTextAsWritten) {
    RecordingDialog recording;
    recording.InitObject(&form, u"XeFileDialog");
    const Xe_NamedStrList none;
    ASSERT_EQ(0, recording.CreateComponent(u"fd2", &none, nullptr, 10, 0));
    WCHAR system[260] = {};
    // The length returned is 0 on failure. Stopping here also keeps back() below from being called
    // on an empty string.
    ASSERT_GT(GetSystemDirectoryW(system, 260), 0u);
    std::string systemFolder = U8(system);
    // The alias is expected to expand to the system folder with a final slash, so one is added
    // when the call gives none.
    if (systemFolder.back() != '/') systemFolder += '/';
    // An alias counts only when it is the whole text, in either case: "%SYSTEM%drivers" and
    // "%USER%" go through unchanged. The second argument is on when left out, and "FALSE", "false"
    // and "0" turn it off, while "no" does not. The order of the rows matters, since the last one
    // needs the FilePath left by an earlier choice.
    struct Case {
        std::vector<Xe_Variant> args;
        std::string start;
        int changeFolder;
    } cases[] = {
        {{Xe_Variant(u"%SYSTEM%")}, systemFolder, 1},
        {{Xe_Variant(u"%system%")}, systemFolder, 1},
        {{Xe_Variant(u"%SYSTEM%drivers")}, "%SYSTEM%drivers", 1},
        {{Xe_Variant(u"%USER%")}, "%USER%", 1},
        {{Xe_Variant(u"/x"), Xe_Variant(u"FALSE")}, "/x", 0},
        {{Xe_Variant(u"/x"), Xe_Variant(u"0")}, "/x", 0},
        {{Xe_Variant(u"/x"), Xe_Variant(u"no")}, "/x", 1},
        // An empty starting folder is FilePath, which the previous choice set.
        {{Xe_Variant(u""), Xe_Variant(u"false")}, "/data", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        recording.shows.clear();
        Xe_VariantList list;
        for (const Xe_Variant& a : c.args) list.Add(a);
        ASSERT_EQ(0, recording.CallMethod(Xe_WString(u"Open"), &list, last));
        ASSERT_EQ(1u, recording.shows.size());
        EXPECT_EQ(c.start, recording.shows[0].first);
        EXPECT_EQ(c.changeFolder, recording.shows[0].second);
    }
    // A file directly in "/" has "/" as its folder.
    recording.path = "/a.txt";
    // A missing argument list is accepted like an empty one.
    ASSERT_EQ(0, recording.CallMethod(Xe_WString(u"Open"), nullptr, last));
    EXPECT_EQ("/", Prop(recording, u"FilePath"));
    recording.OnDestroyComponent();
}

TEST_F(Dialogs, TheWorkingFolderStaysWhenOpenIsToldSo) {
    Set(u"FilePath", dir);
    Choose(u"a.txt");
    // Arguments go by position, so the empty folder is needed to reach the second one. It makes
    // the dialog start in FilePath.
    ASSERT_EQ(0, Open({Xe_Variant(u""), Xe_Variant(u"false")}));
    EXPECT_EQ(1, last.ToInteger());
    EXPECT_EQ(cwd, Working());
}

TEST_F(Dialogs, TheNameListIsSplitAtCommasAndGivenBackByMode) {
    Set(u"FileNameList", "a.txt,b.txt,,d.txt");
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt", "", "d.txt"}), Names());
    Xe_Variant value;
    // Read with GetProperty and not Get, because the kind of the value matters: outside design
    // time it is an array, at design time one text joined with commas.
    ASSERT_EQ(0, dialog.GetProperty(u"FileNameList", nullptr, value));
    ASSERT_EQ(XE_VAR_ARRAY, value.vt);
    ASSERT_EQ(4, value.GetArray()->Count());
    EXPECT_EQ("", U8(value.GetArray()->GetItemNN(2)->ToString()));
    dialog.SetDesignTime(1);
    EXPECT_EQ("a.txt,b.txt,,d.txt", Get(u"FileNameList"));
    dialog.SetDesignTime(0);
    // An array gives its elements; an empty text one empty item; a number none.
    ASSERT_EQ(0, dialog.SetProperty(u"FileNameList", nullptr, value));
    EXPECT_EQ(4u, Names().size());
    Set(u"FileNameList", "");
    EXPECT_EQ((std::vector<std::string>{""}), Names());
    ASSERT_EQ(0, dialog.SetProperty(u"FileNameList", nullptr, Xe_Variant((LONG)5)));
    EXPECT_TRUE(Names().empty());
}

TEST_F(Dialogs, SavesWhatDiffersFromTheDefaults) {
    dialog.OnDefaultProperty();
    // After OnDefaultProperty nothing differs from the defaults, so the list stays empty and the
    // same list can be used for the second call below.
    Xe_NamedStrList saved;
    dialog.OnReqCache(saved);
    EXPECT_EQ(0, saved.Count());
    Set(u"Type", "Dir");
    Set(u"Filter", "Logs|*.log|");
    Set(u"MultiSelect", "1");
    Set(u"FileNameList", "a,b");
    Set(u"FilterIndex", "2");
    Set(u"AppendExtDefault", "yes");
    dialog.OnReqCache(saved);
    const std::map<std::string, std::string> expected = {
        {"Type", "Dir"},         {"Filter", "Logs|*.log|"}, {"MultiSelect", "TRUE"},
        {"FileNameList", "a,b"}, {"FilterIndex", "2"},      {"AppendExtDefault", "TRUE"},
    };
    for (const auto& [name, value] : expected) {
        const int at = saved.FindId(W(name));
        // FindId gives a negative number for an absent name, so this has to stop the test before
        // Str uses the index.
        ASSERT_GE(at, 0) << name;
        EXPECT_EQ(value, U8(saved.Str(at))) << name;
    }
    EXPECT_LT(saved.FindId(u"FileName"), 0);
}

// A component bound to a dataset, hearing its loads.
class LoadListener : public Xe_Component {
public:
    // Joins message, code and reason into one text, so a load that went well reads "SUCC 0 0".
    LONG OnLoadCompleted(const Xe_WString& datasetId, int code, const Xe_WString& message,
                         int reason) override {
        heard.push_back(U8(message) + " " + std::to_string(code) + " " + std::to_string(reason));
        (void)datasetId;
        return 0;
    }
    std::vector<std::string> heard;
};

TEST_F(Dialogs, GetFileListFillsTheDatasetAndReportsBadArguments) {
    LoadListener listener;
    Xe_BindInfo record;
    record.Target = &listener;
    form.files.AddBind(record);
    ASSERT_EQ(0, Call(dialog, u"GetFileList", {Xe_Variant(u"files"), Xe_Variant(W(dir))}));
    // The count takes in the folder: a.txt, b.txt, c.log and sub make 4. It equals the number of
    // rows in the dataset.
    EXPECT_EQ(4, last.ToInteger());
    EXPECT_EQ(4, form.files.GetDataset()->GetRowCount());
    EXPECT_EQ(1, form.files.IsReady());
    EXPECT_EQ((std::vector<std::string>{"SUCC 0 0"}), listener.heard);
    // An object value holding the dataset serves as well as its id.
    Xe_Variant held;
    held.SetObject(&form, nullptr, &form.files);
    ASSERT_EQ(0, Call(dialog, u"GetFileList", {held, Xe_Variant(W(dir))}));
    EXPECT_EQ(4, last.ToInteger());
    EXPECT_EQ(2u, listener.heard.size());
    // The listener is a local and dies before the form does, so its binding must be removed before
    // the test ends. The loads that follow are no longer heard.
    form.files.DeleteBind(record);
    // Only what the mask takes.
    ASSERT_EQ(0, Call(dialog, u"GetFileList",
                      {Xe_Variant(u"FILES"), Xe_Variant(W(dir)), Xe_Variant(u"*.txt")}));
    EXPECT_EQ(2, last.ToInteger());
    // Without a folder: FilePath.
    Set(u"FilePath", dir + "/sub");
    ASSERT_EQ(0, Call(dialog, u"GetFileList", {Xe_Variant(u"files")}));
    // An empty folder is a success with 0 rows, unlike a folder that cannot be listed, which gives
    // a negative number.
    EXPECT_EQ(0, last.ToInteger());

    Xe_Variant notADataset;
    // The value does hold an object, but a file dialog, so the method has to check what kind of
    // object it was given.
    notADataset.SetObject(&form, nullptr, &dialog);
    struct Case {
        const char* what;
        std::vector<Xe_Variant> args;
    } cases[] = {
        {"no such dataset", {Xe_Variant(u"nothere")}},
        {"an object that is no dataset", {notADataset}},
        {"a number as folder", {Xe_Variant(u"files"), Xe_Variant((LONG)1)}},
        {"a number as mask", {Xe_Variant(u"files"), Xe_Variant(W(dir)), Xe_Variant((LONG)1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied per case, because each bad call must add exactly one report, naming the
        // component and the method.
        form.reports.clear();
        Xe_VariantList list;
        for (const Xe_Variant& a : c.args) list.Add(a);
        EXPECT_EQ(kBadArgument, dialog.CallMethod(Xe_WString(u"GetFileList"), &list, last));
        ASSERT_EQ(1u, form.reports.size());
        EXPECT_EQ((std::vector<std::string>{"fd1", "GetFileList"}), form.reports[0].args);
    }
    EXPECT_EQ(kBadArgument, dialog.CallMethod(Xe_WString(u"GetFileList"), nullptr, last));
}

TEST_F(Dialogs, AFolderThatCannotBeListedFiresNothing) {
    Xe_DatasetComp* files = &form.files;
    ASSERT_EQ(0, files->IsReady());
    ASSERT_EQ(0,
              Call(dialog, u"GetFileList", {Xe_Variant(u"files"), Xe_Variant(W(dir + "/none"))}));
    // The failure shows in the method's result and not in the status, which is 0. The dataset
    // stays not ready.
    EXPECT_LT(last.ToInteger(), 0);
    EXPECT_EQ(0, files->IsReady());
}

// The dialog's loop runs the form's messages: a script run from one may destroy the
// component whose dialog is up, and the choice then goes nowhere.
TEST_F(Dialogs, AComponentDestroyedWhileItsDialogIsUpIsLeftAlone) {
    // The three types lead through different paths after the window closes, and each has to notice
    // that its component is gone.
    for (const char* type : {"OPEN", "DIR", "SAVE"}) {
        SCOPED_TRACE(type);
        Xe_FileDialog* gone = new Xe_FileDialog;
        gone->InitObject(&form, u"XeFileDialog");
        const Xe_NamedStrList none;
        ASSERT_EQ(0, gone->CreateComponent(u"fd3", &none, nullptr, 10, 0));
        gone->SetProperty(u"Type", nullptr, Xe_Variant(W(type)));
        gone->SetProperty(u"MultiSelect", nullptr, Xe_Variant(u"1"));
        int shown = 0;
        // Runs while CallMethod of the same component is still on the stack. After the delete the
        // lambda touches only the window and its own captures.
        user.does = [&](HWND dlg) {
            ++shown;
            gone->OnDestroyComponent();
            delete gone;
            // One answer serves both kinds of window: the name is for the file dialogs, the path
            // for the folder browser.
            Type(dlg, XE_FILEDLG_NAME, u"\"a.txt\"");
            Type(dlg, XE_BROWSE_PATH, U(dir));
            Press(dlg, IDOK);
        };
        Xe_VariantList list;
        list.Add(Xe_Variant(W(dir)));
        ASSERT_EQ(0, gone->CallMethod(Xe_WString(u"Open"), &list, last));
        EXPECT_EQ(1, shown);
        // OK was pressed, yet the answer is 0, since there is no component left to take the
        // choice. Only last, which belongs to the fixture, is read here; gone is dangling by now.
        EXPECT_EQ(0, last.ToInteger());
    }
}

// Browsers on two user-interface threads at once each open where their own Open said.
TEST_F(Dialogs, BrowsersOfTwoThreadsOpenAtTheirOwnFolders) {
    // Guards shown, which both threads fill from inside their dialogs. After the joins it is read
    // without the lock.
    std::mutex mu;
    std::map<std::thread::id, std::vector<std::u16string>> shown;
    std::atomic<int> up{0};
    user.does = [&](HWND dlg) {
        {
            std::lock_guard<std::mutex> lock(mu);
            shown[std::this_thread::get_id()].push_back(TextOf(dlg, XE_BROWSE_PATH));
        }
        // Each waits until the other thread's browser of the same round is up too,
        // so both are open at once.
        const int round = (++up + 1) / 2;
        for (long spins = 0; up.load() < 2 * round; ++spins) {
            // A limit on the waiting, so that a browser that never opens makes the test fail
            // instead of hanging it.
            if (spins > 100000000) {
                ADD_FAILURE() << "the other thread's browser never came up";
                break;
            }
            std::this_thread::yield();
        }
        Press(dlg, IDOK);
    };
    const std::string folders[2] = {dir, dir + "/sub"};
    std::vector<std::string> chosen[2];
    // Form, component and result are local to the thread, and each thread writes to its own
    // element of chosen, so none of these needs a lock.
    auto run = [&](int which) {
        ReportForm own;
        Xe_FileDialog browser;
        browser.InitObject(&own, u"XeFileDialog");
        const Xe_NamedStrList none;
        browser.CreateComponent(u"fd", &none, nullptr, 10, 0);
        browser.SetProperty(u"Type", nullptr, Xe_Variant(u"DIR"));
        for (int round = 0; round < 5; ++round) {
            Xe_VariantList list;
            list.Add(Xe_Variant(W(folders[which])));
            Xe_Variant result;
            browser.CallMethod(Xe_WString(u"Open"), &list, result);
            chosen[which].push_back(U8(browser.GetFilePath()));
        }
        browser.OnDestroyComponent();
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    ASSERT_EQ(2u, shown.size());
    // A thread id does not tell which folder the thread was given, so this only checks that each
    // thread saw one and the same folder five times. The check of chosen below ties the folders to
    // the threads: OK without typing returns the folder the browser opened at.
    for (const auto& [id, seen] : shown) {
        ASSERT_EQ(5u, seen.size());
        for (const std::u16string& s : seen) EXPECT_EQ(seen[0], s);
    }
    for (int which = 0; which < 2; ++which)
        EXPECT_EQ(std::vector<std::string>(5, folders[which]), chosen[which]);
}

// ---------------------------------------------------------------- colour dialog

class ColorDialogs : public Dialogs {
protected:
    void SetUp() override {
        // The base part must run as well, because the inherited TearDown needs dir and cwd.
        Dialogs::SetUp();
        colors.InitObject(&form, u"XeColorDialog");
        const Xe_NamedStrList none;
        ASSERT_EQ(0, colors.CreateComponent(u"cd1", &none, nullptr, 10, 0));
    }
    Xe_ColorDialog colors;
};

TEST_F(ColorDialogs, TablesHoldOneMethodAndNoWindowIsMade) {
    EXPECT_EQ(9, colors.GetObjPropMapCount());
    EXPECT_EQ(1, colors.GetObjMethodMapCount());
    const _EXPR_OBJPROP_INFO* left = colors.FindObjPropInfo(u"left");
    ASSERT_NE(nullptr, left);
    EXPECT_EQ("LEFT Property", U8(left->description));
    EXPECT_EQ(3, left->group);
    const _EXPR_OBJPROP_INFO* visible = colors.FindObjPropInfo(u"Visible");
    ASSERT_NE(nullptr, visible);
    EXPECT_EQ("TRUE", U8(visible->defaultText));
    EXPECT_EQ(XE_COMSTYLE_NONVISUAL, colors.GetComponentStyle());
    // A component fresh from creation has nothing that differs from its defaults, so nothing is
    // saved.
    Xe_NamedStrList saved;
    colors.OnReqCache(saved);
    EXPECT_EQ(0, saved.Count());
}

TEST_F(ColorDialogs, TheChosenOrStartingColourComesBackAsText) {
    // OK returns the colour in the boxes, Cancel the start. Results use a colour name where there
    // is one and lower-case hex otherwise: "#12AB34" shows 0x12 = 18 as red and comes back as
    // "#12ab34". The plain number "255" is read with red in the lowest byte, hence "red". Empty
    // and unreadable texts both count as unset and come back as "default" on Cancel.
    struct Case {
        const WCHAR* start;
        std::vector<std::u16string> typed; // red, green, blue
        int press;
        std::u16string shownRed; // what the chooser starts from
        std::string result;
    } cases[] = {
        {u"#ff0000", {}, IDOK, u"255", "red"},
        {u"#FF0000", {}, IDCANCEL, u"255", "red"},
        {u"#12AB34", {}, IDCANCEL, u"18", "#12ab34"},
        {u"#12AB34", {u"1", u"2", u"3"}, IDOK, u"18", "#010203"},
        {u"", {}, IDCANCEL, u"255", "default"},
        {u"nonsense", {}, IDCANCEL, u"255", "default"},
        // A system colour reaches the chooser as its code, not its value.
        {u"btnface", {}, IDCANCEL, u"15", "BTNFACE"},
        {u"255", {}, IDCANCEL, u"255", "red"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.start));
        std::u16string shown;
        user.does = [&](HWND dlg) {
            shown = TextOf(dlg, XE_COLOR_RED);
            // In the same order as typed, so typed[i] goes into the box ids[i]. An empty list
            // leaves the boxes as the chooser filled them.
            const int ids[3] = {XE_COLOR_RED, XE_COLOR_GREEN, XE_COLOR_BLUE};
            for (size_t i = 0; i < c.typed.size(); ++i) Type(dlg, ids[i], c.typed[i]);
            Press(dlg, c.press);
        };
        ASSERT_EQ(0, Call(colors, u"SelectColor",
                          {Xe_Variant(c.start), Xe_Variant((LONG)0), Xe_Variant((LONG)0)}));
        EXPECT_EQ(c.result, U8(last.ToString()));
        EXPECT_EQ(c.shownRed, shown);
    }
    // A script destroying the component while its chooser is up: the answer is the
    // start, and nothing of the component is touched afterwards.
    Xe_ColorDialog* gone = new Xe_ColorDialog;
    gone->InitObject(&form, u"XeColorDialog");
    const Xe_NamedStrList none;
    ASSERT_EQ(0, gone->CreateComponent(u"cd2", &none, nullptr, 10, 0));
    user.does = [&](HWND dlg) {
        // Deleted while SelectColor is still running, so the start colour has to be held outside
        // the component for the answer "#0a0b0c" to come back.
        delete gone;
        Press(dlg, IDCANCEL);
    };
    ASSERT_EQ(0, Call(*gone, u"SelectColor", {Xe_Variant(u"#0a0b0c")}));
    EXPECT_EQ("#0a0b0c", U8(last.ToString()));
    // Without an argument the start is unset.
    user.does = [](HWND dlg) { Press(dlg, IDCANCEL); };
    ASSERT_EQ(0, colors.CallMethod(Xe_WString(u"SelectColor"), nullptr, last));
    EXPECT_EQ("default", U8(last.ToString()));
}

} // namespace
