// A form's own window as a drop target, registered once the form has loaded.
#include "XePlatformLib/Xe_Form.h"

LONG Xe_Form::BeforeOnLoadCompleted() {
    if (GetDropMode())
        if (HWND hwnd = GetHandle()) InitDragDrop(hwnd, this);
    return 0;
}
