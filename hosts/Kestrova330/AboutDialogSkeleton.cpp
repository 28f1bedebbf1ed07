// Placeholder of the About command until the About dialog is built.
#include "KestrovaSApp.h"

void CKestrovaSApp::OnAppAbout() {}
