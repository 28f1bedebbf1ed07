// Helpers of the form control's tests: those of any control in a container, and the
// form control of a site.
#pragma once

#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "xe_control_site.h"

namespace formtest {

using namespace controltest;

inline IDispatch* DispatchOf(CKestrovaXCtrl* c) {
    return c ? c->GetIDispatch(FALSE) : nullptr;
}

inline CKestrovaXCtrl* ControlOf(const CWnd& w) {
    return ControlOfClass<CKestrovaXCtrl>(w);
}

} // namespace formtest
