// Placeholder bodies of the status-bar progress control until it is built.
#include "XeStatusProgress.h"

CProgressBar::~CProgressBar() {}
BOOL CProgressBar::Create(LPCWSTR, int, int, BOOL, int, CWnd*) {
    return FALSE;
}
void CProgressBar::SetPosVisible(int) {}
int CProgressBar::StepIt() {
    return 0;
}
void CProgressBar::StartTimer() {}
