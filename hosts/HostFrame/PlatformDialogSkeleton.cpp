// Placeholder bodies of the platform dialog until it is built.
#include "XeHostWindows.h"

Xe_StartImage::~Xe_StartImage() {
    if (m_pPicture) m_pPicture->Release();
    // The handle is deleted only when this object owns it; a borrowed bitmap is left to its owner.
    if (m_bOwnsBitmap && m_hBitmap) DeleteObject(m_hBitmap);
}

Xe_PlatformDialog::Xe_PlatformDialog() : CDialog(133, nullptr) {}
Xe_PlatformDialog::~Xe_PlatformDialog() {}
BOOL Xe_PlatformDialog::PreCreateWindow(CREATESTRUCTW& cs) {
    // Must be set before the base class call; it keeps the dialog's painting off its child
    // windows.
    cs.style |= WS_CLIPCHILDREN;
    return CDialog::PreCreateWindow(cs);
}
void Xe_PlatformDialog::PostNcDestroy() {
    CDialog::PostNcDestroy();
}
void Xe_PlatformDialog::ParseOptions(const WCHAR*) {}
BOOL Xe_PlatformDialog::CanCloseDialogs() {
    return TRUE;
}
