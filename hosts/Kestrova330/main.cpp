// The desktop program: its one application object, then the framework's entry.
#include "KestrovaSApp.h"

CKestrovaSApp theApp;

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
