// Documents on files: the template's document string and how a file fits it, asking
// to save a modified document, saving through the file dialog (asked, cancelled,
// failed), the multiple-document template, and messages to a window's descendants.
#include <xeport/commdlg.h>
#include <xeport/file.h>
#include <xeport/mfcframe.h>
#include <xeport/msgbox.h>
#include <xeport/utf.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "ui_test_util.h"
#include "xe_dialog_user.h"

using namespace uitest;

namespace {

constexpr UINT kNotes = 140;   // the test program's document string
constexpr UINT kNothing = 141; // no string

// A document whose contents the tests choose through text and whose writing they can make fail
// through failWrite.
class NoteDoc : public CDocument {
    DECLARE_DYNCREATE(NoteDoc)

public:
    std::string text = "note text";
    bool failWrite = false;
    int writes = 0;
    BOOL WriteContents(CFile& file) override {
        // Counted before the failure is decided, so a failed attempt counts too; zero writes means
        // that saving stopped before it reached the contents.
        ++writes;
        if (failWrite) return FALSE;
        return file.Write(text.data(), (UINT)text.size());
    }
};
// The template creates its document, frame and view from their runtime classes, so each of the
// three needs this macro pair and a default constructor.
IMPLEMENT_DYNCREATE(NoteDoc, CDocument)

class NoteView : public CView {
    DECLARE_DYNCREATE(NoteView)
};
IMPLEMENT_DYNCREATE(NoteView, CView)

class NoteFrame : public CFrameWnd {
    DECLARE_DYNCREATE(NoteFrame)
};
IMPLEMENT_DYNCREATE(NoteFrame, CFrameWnd)

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct DocumentTest : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        // An unset TMPDIR and an empty one both fall back to /tmp.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/documents-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer,
        // and dir can take the name only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Remembered before a test can open a file dialog, because TearDown has to return here
        // before it removes dir.
        xeport::WorkingFolder(cwd);
    }
    void TearDown() override {
        // The file dialog follows the chosen folder.
        SetCurrentDirectoryW(xeport::Utf8ToUtf16(cwd).c_str());
        std::vector<std::string> names;
        xeport::FolderNames(dir.c_str(), names);
        // The names are relative to dir, and the folder is emptied first so that it can be
        // removed.
        for (const std::string& n : names) xeport::FileRemove((dir + "/" + n).c_str());
        xeport::FolderRemove(dir.c_str());
        UiTest::TearDown();
    }
    std::u16string Path(const char* name) const { return xeport::Utf8ToUtf16(dir + "/" + name); }
    // The unchecked cast holds just for templates built on NoteDoc, as Notes builds them.
    NoteDoc* NewDoc(CSingleDocTemplate& tpl) { return static_cast<NoteDoc*>(tpl.CreateNewDocument()); }

    std::string dir, cwd;
};

// The caller owns the returned template; the tests put it in a unique_ptr.
CSingleDocTemplate* Notes(UINT id = kNotes) {
    return new CSingleDocTemplate(id, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteFrame), RUNTIME_CLASS(NoteView));
}

TEST_F(DocumentTest, TheDocumentStringNamesTheFilesATemplateTakes) {
    std::unique_ptr<CSingleDocTemplate> tpl(Notes());
    std::u16string text;
    ASSERT_TRUE(tpl->GetDocString(text, CDocTemplate::docName));
    EXPECT_EQ(text, u"Note");
    ASSERT_TRUE(tpl->GetDocString(text, CDocTemplate::filterExt));
    // One entry can hold several extensions, each with its dot and parted by semicolons. The first
    // is the one a proposed file name gets.
    EXPECT_EQ(text, u".note;.nt");
    ASSERT_TRUE(tpl->GetDocString(text, CDocTemplate::regFileTypeName));
    EXPECT_EQ(text, u"Kestrova Note");
    NoteDoc* open = NewDoc(*tpl);
    open->SetPathName(u"/d/x.note");
    // Backslashes and doubled slashes do not keep a path from matching the open document. The
    // extension is compared without regard to case, so a.NOTE is native, and it is taken from the
    // last path component, so the dot in /d.note/a does not count.
    struct Case {
        const char16_t* path;
        CDocTemplate::Confidence confidence;
        bool matched;
    } cases[] = {
        {u"/d/x.note", CDocTemplate::yesAlreadyOpen, true},
        {u"\\d\\x.note", CDocTemplate::yesAlreadyOpen, true},
        {u"/d//x.note", CDocTemplate::yesAlreadyOpen, true},
        // The file system tells names apart by case.
        {u"/D/x.note", CDocTemplate::yesAttemptNative, false},
        {u"/d/a.NOTE", CDocTemplate::yesAttemptNative, false},
        {u"/d/a.nt", CDocTemplate::yesAttemptNative, false},
        {u"/d/a.txt", CDocTemplate::yesAttemptForeign, false},
        {u"/d.note/a", CDocTemplate::yesAttemptForeign, false},
        {u"", CDocTemplate::yesAttemptForeign, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(c.path));
        // The pointer starts as a bogus value that is not null, so finding nullptr afterwards
        // shows that MatchDocType cleared it itself.
        CDocument* match = reinterpret_cast<CDocument*>(1);
        EXPECT_EQ(tpl->MatchDocType(c.path, match), c.confidence);
        EXPECT_EQ(match, c.matched ? open : nullptr);
    }
    // Without a document string every file is a foreign attempt.
    std::unique_ptr<CSingleDocTemplate> plain(Notes(kNothing));
    CDocument* match = nullptr;
    EXPECT_FALSE(plain->GetDocString(text, CDocTemplate::filterExt));
    EXPECT_EQ(plain->MatchDocType(u"/d/a.note", match), CDocTemplate::yesAttemptForeign);
    // The framework's texts stand where the program has none.
    EXPECT_EQ(xeport::FrameworkString(AFX_IDP_FAILED_TO_CREATE_DOC), u"Failed to create empty document.");
    EXPECT_EQ(xeport::FrameworkString(AFX_IDS_OPENFILE), u"Open");
    EXPECT_EQ(xeport::FrameworkString(0xF7FF), u"");
    // The document goes while the template that made it still exists; tpl is destroyed at the end
    // of the scope.
    delete open;
}

TEST_F(DocumentTest, AModifiedDocumentAsksBeforeItIsReplaced) {
    std::unique_ptr<CSingleDocTemplate> tpl(Notes());
    NoteDoc* doc = NewDoc(*tpl);
    {
        xeport::MessageBoxScript boxes;
        EXPECT_TRUE(doc->SaveModified()) << "unmodified: nothing to ask";
        EXPECT_EQ(boxes.Count(), 0);
    }
    // Its file there and writable, Yes saves it without asking for a name.
    std::ofstream(dir + "/x.note") << "old";
    doc->SetPathName(Path("x.note").c_str());
    // The order matters: No and Cancel must leave "old" in the file, while Yes overwrites it, so
    // Yes comes last. No agrees to go on yet leaves the document modified; Cancel stops the
    // caller.
    struct Case {
        int answer;
        BOOL agrees;
        bool saved;
    } cases[] = {{IDNO, TRUE, false}, {IDCANCEL, FALSE, false}, {IDYES, TRUE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        doc->SetModifiedFlag(TRUE);
        // A fresh script for each answer makes Count and At(0) speak of this round's box alone.
        xeport::MessageBoxScript boxes;
        boxes.Push(c.answer);
        EXPECT_EQ(doc->SaveModified(), c.agrees);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.At(0).text, u"Save changes to x.note?");
        EXPECT_EQ(boxes.At(0).type & MB_TYPEMASK, (UINT)MB_YESNOCANCEL);
        EXPECT_EQ(ReadAll(dir + "/x.note"), c.saved ? "note text" : "old");
        EXPECT_EQ(doc->IsModified(), c.saved ? FALSE : TRUE);
    }
    // Without a path the title names it, and Yes asks for a file (so does a path
    // whose file is gone).
    NoteDoc* untitled = NewDoc(*tpl);
    untitled->SetTitle(u"Note");
    untitled->SetModifiedFlag(TRUE);
    xetest::DialogUser user; // leaves the dialog: cancelled
    xeport::MessageBoxScript boxes;
    boxes.Push(IDYES);
    // Yes alone is not enough: the file dialog that follows is cancelled, so nothing was saved and
    // the caller must not replace the document.
    EXPECT_FALSE(untitled->SaveModified());
    EXPECT_EQ(boxes.At(0).text, u"Save changes to Note?");
    delete untitled;
    delete doc;
}

TEST_F(DocumentTest, SavingWithoutAPathAsksForOneAndACancelSavesNothing) {
    std::unique_ptr<CSingleDocTemplate> tpl(Notes());
    NoteDoc* doc = NewDoc(*tpl);
    // The space is the first doubtful character, so the proposed name keeps "My" and gets ".note",
    // the first of the two extensions.
    doc->SetTitle(u"My notes#1");
    std::u16string caption, proposed;
    xetest::DialogUser user;
    // The callback runs while DoSave waits in the dialog. This one reads the caption and the name
    // field and presses nothing, so the dialog ends cancelled.
    user.does = [&](HWND dlg) {
        WCHAR text[128] = {};
        GetWindowTextW(dlg, text, 128);
        caption = text;
        proposed = xetest::TextOf(dlg, XE_FILEDLG_NAME);
    };
    // A null path makes DoSave ask for one. The second argument tells whether the document takes
    // over the path it was saved to.
    EXPECT_FALSE(doc->DoSave(nullptr, TRUE));
    EXPECT_EQ(caption, u"Save As");
    // The title up to its first doubtful character, with the first extension.
    EXPECT_EQ(proposed, u"My.note");
    EXPECT_EQ(doc->writes, 0);
    // Chosen: written there and, replacing, the document's path from now on.
    user.does = [&](HWND dlg) {
        xetest::Type(dlg, XE_FILEDLG_NAME, Path("chosen.note"));
        xetest::Press(dlg, IDOK);
    };
    EXPECT_TRUE(doc->DoSave(nullptr, TRUE));
    EXPECT_EQ(ReadAll(dir + "/chosen.note"), "note text");
    EXPECT_EQ(doc->GetPathName(), Path("chosen.note"));
    EXPECT_EQ(doc->GetTitle(), u"chosen.note");
    // A copy keeps the document's path; a path given asks nothing.
    user.does = [&](HWND dlg) {
        xetest::Type(dlg, XE_FILEDLG_NAME, Path("copy.note"));
        xetest::Press(dlg, IDOK);
    };
    doc->text = "copy";
    EXPECT_TRUE(doc->DoSave(nullptr, FALSE));
    EXPECT_EQ(ReadAll(dir + "/copy.note"), "copy");
    EXPECT_EQ(doc->GetPathName(), Path("chosen.note"));
    // Without a callback a dialog would end cancelled and DoSave would fail, so the success below
    // also shows that no dialog was needed.
    user.does = nullptr;
    doc->text = "given";
    EXPECT_TRUE(doc->DoSave(Path("given.note").c_str(), TRUE));
    EXPECT_EQ(ReadAll(dir + "/given.note"), "given");
    delete doc;
}

TEST_F(DocumentTest, AFailedSaveLeavesTheFileThatWasThereAndTellsTheUser) {
    std::unique_ptr<CSingleDocTemplate> tpl(Notes());
    NoteDoc* doc = NewDoc(*tpl);
    // A good save first puts "note text" in the file, which the failing save below must leave as
    // it is.
    ASSERT_TRUE(doc->DoSave(Path("kept.note").c_str(), TRUE));
    doc->failWrite = true;
    doc->SetModifiedFlag(TRUE);
    xeport::MessageBoxScript boxes;
    EXPECT_FALSE(doc->DoSave(Path("kept.note").c_str(), TRUE));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.At(0).text, u"Failed to save document.");
    // The failing WriteContents returns before it writes a byte, so a target that had been opened
    // and truncated in place would read as empty here.
    EXPECT_EQ(ReadAll(dir + "/kept.note"), "note text");
    EXPECT_TRUE(doc->IsModified());
    // A name asked for that fails leaves no file; nor does a folder that is missing,
    // and no partial file is left beside the target.
    xetest::DialogUser user;
    user.does = [&](HWND dlg) {
        xetest::Type(dlg, XE_FILEDLG_NAME, Path("new.note"));
        xetest::Press(dlg, IDOK);
    };
    EXPECT_FALSE(doc->DoSave(nullptr, TRUE));
    // Writing works again, so the next failure can come from the missing folder alone.
    doc->failWrite = false;
    EXPECT_FALSE(doc->DoSave(Path("missing/x.note").c_str(), TRUE));
    std::vector<std::string> names;
    ASSERT_TRUE(xeport::FolderNames(dir.c_str(), names));
    // The whole listing is compared, so a new.note or a partial file under some other name would
    // show up as well.
    EXPECT_EQ(names, std::vector<std::string>{"kept.note"});
    delete doc;
}

TEST_F(DocumentTest, AMultipleDocumentTemplateGivesEveryDocumentItsOwnFrame) {
    auto* tpl = new CMultiDocTemplate(kNotes, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteFrame),
                                      RUNTIME_CLASS(NoteView));
    CDocManager manager;
    manager.AddDocTemplate(tpl);
    // A null path makes a new, empty document, and FALSE keeps its frame hidden. The titles come
    // from the template's document name with a running number.
    CDocument* first = tpl->OpenDocumentFile(nullptr, FALSE);
    CDocument* second = tpl->OpenDocumentFile(nullptr, FALSE);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetTitle(), u"Note1");
    EXPECT_EQ(second->GetTitle(), u"Note2");
    EXPECT_EQ(tpl->GetDocuments(), (std::vector<CDocument*>{first, second}));
    CFrameWnd* frame = first->Views().front()->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame, second->Views().front()->GetParentFrame());
    // The manager opens a file of the template's kind with it; one open already is
    // the document it answers.
    CDocument* opened = manager.OpenDocumentFile(Path("a.note").c_str());
    ASSERT_NE(opened, nullptr);
    // The second call answers with the same pointer and adds nothing, so the template has three
    // documents: two untitled and this one.
    EXPECT_EQ(manager.OpenDocumentFile(Path("a.note").c_str()), opened);
    EXPECT_EQ(tpl->GetDocuments().size(), 3u);
    // A frame going takes its document.
    frame->DestroyWindow();
    EXPECT_EQ(tpl->GetDocuments(), (std::vector<CDocument*>{second, opened}));
    for (CDocument* d : tpl->GetDocuments()) d->OnCloseDocument();
    EXPECT_TRUE(tpl->GetDocuments().empty());
}

TEST_F(DocumentTest, MessagesReachTheDescendantsAsAsked) {
    // A window with a CWnd object of its own that notes its tag when the test message arrives and
    // then lets the base class handle it as usual.
    struct Perm : CWnd {
        std::vector<UINT>* seen;
        int tag;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
            if (m == WM_USER + 7) seen->push_back((UINT)tag);
            return CWnd::WindowProc(m, w, l);
        }
    };
    std::vector<UINT> seen;
    const HWND top = MakeTop();
    Perm child, great;
    // Both objects write to one list, so it shows the order of arrival as well as who was reached.
    child.seen = great.seen = &seen;
    child.tag = 1;
    great.tag = 3;
    const RECT r{0, 0, 50, 50};
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, r, CWnd::FromHandle(top), 1));
    // The windows nest as top, child, grand, great. MakeChild creates grand as a bare window, so
    // the chain has a gap without an object between tags 1 and 3.
    const HWND grand = MakeChild(child.m_hWnd, 2, 0, 0, 20, 20);
    ASSERT_TRUE(great.Create(nullptr, nullptr, WS_CHILD, r, CWnd::FromHandle(grand), 3));
    CWnd* parent = CWnd::FromHandle(top);
    // The last two arguments ask for all levels and for windows with objects only. Grand gets
    // nothing, but the walk still goes on to its child.
    parent->SendMessageToDescendants(WM_USER + 7, 0, 0, TRUE, TRUE);
    EXPECT_EQ(seen, (std::vector<UINT>{1, 3})) << "a window without an object is passed through";
    seen.clear();
    // Without the deep flag the walk stops at the direct children, so tag 3 is missing.
    parent->SendMessageToDescendants(WM_USER + 7, 0, 0, FALSE, TRUE);
    EXPECT_EQ(seen, std::vector<UINT>{1});
    // The log is emptied first, or the messages from creating grand would be counted with the one
    // sent next. With the last flag off, grand receives it as well.
    ClearLog();
    parent->SendMessageToDescendants(WM_USER + 7, 0, 0, TRUE, FALSE);
    EXPECT_EQ(MessagesOf(grand), std::vector<UINT>{WM_USER + 7});
    // Destroying top takes the nested windows with it while the two Perm objects are still alive.
    DestroyWindow(top);
}

} // namespace
