// The desktop program: its one application object, then the framework's entry.
#include <xeport/threadid.h>

#include "hosts/Kestrova330/EndRequests.h"
#include "hosts/Kestrova330/KestrovaSApp.h"
#include "hosts/Kestrova330/MessageBoxWindow.h"

CKestrovaSApp theApp;

int main(int argc, char** argv) {
    // The program's user answers its boxes.
    XeUseMessageBoxWindows();
    // SIGTERM and SIGINT close the frame, also while a script runs.
    XeWatchEndRequests(GetCurrentThreadId());
    return AfxWinMain(argc, argv);
}
