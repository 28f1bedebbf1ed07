// The alignment word of an edit window: the low four bits horizontal (0 left, 1
// center, 2 right), above them the vertical bits (0x10 top, 0 middle, 0x20 bottom).
#include "XeComCtl/Xe_EditHelpers.h"

#include "XePlatformLib/Xe_EditBase.h"

void xe_SetEditVAlign(Xe_EditBase* edit, int align) {
    if (!edit) return;
    const int vertical = align == 0 ? 0x10 : align == 2 ? 0x20 : 0x00;
    edit->SetAlign((edit->GetAlign() & 0x0F) | vertical);
}

void xe_SetEditHAlign(Xe_EditBase* edit, int align) {
    if (!edit) return;
    const int horizontal = align == 1 || align == 2 ? align : 0;
    edit->SetAlign((edit->GetAlign() & 0xF0) | horizontal);
}

void xe_SetEditReadOnly(Xe_EditBase* edit, int readOnly) {
    if (edit) edit->SetReadOnly(readOnly ? TRUE : FALSE);
}

void xe_SetEditAlignStyle(Xe_EditBase* edit, int oldAlign, int newAlign) {
    if (!edit || !edit->m_hWnd) return;
    auto bit = [](int align) -> DWORD {
        return align == 1 ? ES_CENTER : align == 2 ? ES_RIGHT : 0;
    };
    edit->ModifyStyle(bit(oldAlign), bit(newAlign));
}

void XeComEditFrame(int border, DWORD& style, DWORD& exStyle) {
    if (border == 1)
        style |= WS_BORDER;
    else if (border == 2)
        exStyle |= WS_EX_DLGMODALFRAME;
    else if (border != 0)
        exStyle |= WS_EX_CLIENTEDGE;
}
