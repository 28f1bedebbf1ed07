// What the frame classes read of the program's application object, which lives in
// the program above this library: the parsed command line (with the icon paths of
// the resource document) and the table of error messages.
#pragma once

#include <xeport/windef.h>

#include "XeHostFrame/XeParseCommand.h"

class Xe_Dataset;

class XeHostApp {
public:
    virtual ~XeHostApp() = default;
    virtual const XeParseCommand& GetCommand() const = 0;
    // The resource document's first dataset, columns "Code" and "Msg"; may be empty.
    virtual const Xe_Dataset& GetMessageTable() const = 0;
    // Where the main frame opens: TRUE with its position and size when the start
    // computed them (a size of 9999 x 9999 opens it maximised).
    virtual BOOL GetStartupPlacement(DWORD& x, DWORD& y, DWORD& cx, DWORD& cy) const {
        x = y = cx = cy = 0;
        return FALSE;
    }
    // The application object the frame classes serve: the one registered, else the
    // process's application object when it offers this, else null. A control module
    // registers its own: the process's application object belongs to whatever
    // program loaded the module (this library is linked into each deliverable, so
    // the registration is the deliverable's own).
    static XeHostApp* Get();
    // Null takes the registration back.
    static void Register(XeHostApp* app);
};

// The leading decimal integer of a text (blanks skipped, a sign taken), 0 when
// there is none; values beyond 32 bits are held at the nearest end.
int XeWtoi(const WCHAR* text);

// The message registered under the instance name: a second start of the same
// instance asks the running one to come forward with it. 0 until registered.
extern UINT WM_INSTANCE_ACTIVATE;

// Appends one record to the program's trace log: the per-user data folder's
// "Pellmora/Kestrova330U/TraceLog_Kestrova.txt", the local time stamped in front,
// the text in the locale code page with its line ends as "\r\n". Nothing is written
// when the file cannot be opened.
void WriteTraceLog(const WCHAR* text);
