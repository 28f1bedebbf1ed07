// The main frame made the way the program makes it: an application object that
// hands the frame its command line, and the program's document template opening the
// document, its frame and its list view.
#pragma once

#include <xeport/mfcframe.h>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/MainFrame.h"
#include "XeHostFrame/XeHostApp.h"
#include "XeClassLib/Xe_Dataset.h"

class CommandLineApp : public CWinApp, public XeHostApp {
public:
    explicit CommandLineApp(const WCHAR* name) : CWinApp(name) {}
    const XeParseCommand& GetCommand() const override { return command; }
    const Xe_Dataset& GetMessageTable() const override { return messages; }
    XeParseCommand command;
    Xe_Dataset messages;
};

// The frame of the new document; null when none was opened.
inline CMainFrame* OpenProgramFrame(CWinApp& app) {
    auto* program = new CSingleDocTemplate(0, RUNTIME_CLASS(CKestrovaSDoc), RUNTIME_CLASS(CMainFrame),
                                           RUNTIME_CLASS(CKestrovaSView));
    app.AddDocTemplate(program);
    if (!program->OpenDocumentFile(nullptr, FALSE)) return nullptr;
    return dynamic_cast<CMainFrame*>(app.m_pMainWnd);
}
