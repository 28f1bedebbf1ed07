// Placeholder bodies of the link label and the scrolling lines until they are built.
#include "XeLinkLabels.h"

// Leaves the link label and the scrolling lines with the plain behaviour of their base class,
// while the drawing surface borrows the target's handle and passes text and visibility calls on to
// CDC unchanged.
CHyperlinkStatic::CHyperlinkStatic() {}
CHyperlinkStatic::~CHyperlinkStatic() {}
void CHyperlinkStatic::PreSubclassWindow() {
    CStatic::PreSubclassWindow();
}

CScrollHotStatic::CScrollHotStatic() : m_lines(nullptr, 0) {}
CScrollHotStatic::~CScrollHotStatic() {}

CScrollMemDC::CScrollMemDC(CDC* target, CWnd*) : m_pTarget(target) {
    if (target) Attach(target->GetSafeHdc());
}
// The handle belongs to the target. Without Detach, the CDC destructor would delete a device
// context the caller is still using.
CScrollMemDC::~CScrollMemDC() {
    Detach();
}
BOOL CScrollMemDC::TextOut(int x, int y, LPCWSTR text, int count) {
    return CDC::TextOut(x, y, text, count);
}
BOOL CScrollMemDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCWSTR text,
                              UINT count, const INT* dx) {
    return CDC::ExtTextOut(x, y, options, rect, text, count, dx);
}
int CScrollMemDC::DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) {
    return CDC::DrawText(text, count, rect, format);
}
int CScrollMemDC::DrawTextEx(LPWSTR text, int count, LPRECT rect, UINT format,
                             LPDRAWTEXTPARAMS params) {
    return CDC::DrawTextEx(text, count, rect, format, params);
}
BOOL CScrollMemDC::PtVisible(int x, int y) {
    return CDC::PtVisible(x, y);
}
BOOL CScrollMemDC::RectVisible(const RECT* rect) {
    return CDC::RectVisible(rect);
}
