// The desktop program: its one application object, then the framework's entry.
#include "hosts/Kestrova330/KestrovaSApp.h"
#include "hosts/Kestrova330/MessageBoxWindow.h"

CKestrovaSApp theApp;

int main(int argc, char** argv) {
    // The program's user answers its boxes.
    XeUseMessageBoxWindows();
    return AfxWinMain(argc, argv);
}
