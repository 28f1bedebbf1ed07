// The div's window: the library's copy of the form template, and the hit test of
// themed scroll bars.
#include <xeport/sysparams.h>
#include <xeport/userpaint.h>

#include "components/common/Xe_ComTheme.h"
#include "components/XeDiv/Xe_Div.h"

namespace {

// The form template as this library carries it: a clipping child dialog without the
// control-parent style of the platform's copy, no controls, 320 x 201 units.
const DLGTEMPLATE* FormTemplate() {
    static const xeport::DialogTemplateBuilder form(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                                        DS_SETFONT | DS_3DLOOK,
                                                    0, 0, 0, 320, 201, u"", 8, u"MS Sans Serif");
    return form.Get();
}

// A bar counts as shown unless the system says it is hidden or has no room.
bool BarShown(HWND window, LONG bar) {
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    if (!GetScrollBarInfo(window, bar, &info)) return false;
    return (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
}

} // namespace

BEGIN_MESSAGE_MAP(Xe_DivWin32, Xe_FormWin32)
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

Xe_DivWin32::Xe_DivWin32(Xe_Form* form) : Xe_FormWin32(form, nullptr) {}

Xe_DivWin32::~Xe_DivWin32() = default;

BOOL Xe_DivWin32::Create(UINT templateId, CWnd* parent) {
    if (templateId != XE_FORM_TEMPLATE) return Xe_FormWin32::Create(templateId, parent);
    if (parent) m_pParentWnd = parent;
    m_nIDTemplate = templateId;
    return CreateIndirect(FormTemplate(), m_pParentWnd);
}

LRESULT Xe_DivWin32::ThemedHitTest(HWND window, POINT screen, LRESULT code, int embedded) {
    if (!embedded || code != HTCLIENT || !XeComTheme().IsThemeActive()) return code;
    RECT rect;
    if (!::GetWindowRect(window, &rect)) return code;
    if (BarShown(window, OBJID_HSCROLL) && screen.y > rect.bottom - GetSystemMetrics(SM_CYHSCROLL))
        return HTHSCROLL;
    if (BarShown(window, OBJID_VSCROLL) && screen.x > rect.right - GetSystemMetrics(SM_CXVSCROLL))
        return HTVSCROLL;
    return code;
}

LRESULT Xe_DivWin32::OnNcHitTest(POINT screen) {
    return ThemedHitTest(m_hWnd, screen, Default(), m_pForm && m_pForm->IsEmbedded());
}
