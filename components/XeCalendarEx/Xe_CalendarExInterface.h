// Xe_CalendarExInterface: the only way the calendar component reaches its window,
// whichever kind it is (the date picker or the month calendar). The component keeps
// a pointer to this part of the window object; the windows read the component's
// fields directly.
//
// Ownership. A window object made for the component deletes itself when its window
// receives its final message. So the component forgets its pointer once it has
// called DestroyWindow (or once the window is gone with its parent), and deletes
// the object itself only when it never got a window (Create failed or was never
// called). The destructor destroys a window that still exists.
//
// Texts passed by value belong to the callee; numbers are 32-bit; flags 0 or 1.
// Everything runs on the user-interface thread that owns the window.
#pragma once

#include <xeport/windef.h>

#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_CalendarExInterface {
public:
    virtual ~Xe_CalendarExInterface() {}

    // The window in the parent at the rectangle with the control id the form gave
    // the component; null when it cannot be made.
    virtual HWND Create(const RECT* rect, HWND parent, UINT id) = 0;
    virtual BOOL DestroyWindow() = 0;
    // Shows a value text ("yyyyMMdd", "yyyyMMddHHmmss" or empty). The month
    // calendar hands the date it now shows back to the component's value setter
    // unless noNotify is set; the component always passes 0.
    virtual void SetValue(Xe_WString value, BOOL noNotify) = 0;
    // Align: 0 left, 2 right.
    virtual void SetAlign(int oldAlign, int newAlign) = 0;
    // EditAlign: 0 left, 1 centre, 2 right.
    virtual void SetEditAlign(int oldAlign, int newAlign) = 0;
    // EditVAlign: 0 top, 1 middle, 2 bottom; also once right after Create.
    virtual void SetEditVAlign(int align) = 0;
    // The four margins as left, top, right, bottom.
    virtual void SetEditMargins(const RECT* margins) = 0;
    virtual void SetSpinStyle(BOOL spin) = 0;
    // "SHORTDATE", "LONGDATE" or a date pattern.
    virtual void SetDateFormat(Xe_WString format) = 0;
    // recalculate: 1 after fonts, style templates, formats, spacings or day colours
    // changed, 0 after a colour.
    virtual void Refresh(BOOL recalculate) = 0;
    // 1 when the component is enabled and its data may be edited.
    virtual void EnableWindow(BOOL enable) = 0;
    // Opens the drop-down of a picker, after the caller has returned.
    virtual void DropDown() = 0;
    virtual void Enable(BOOL enable) = 0;
    // The component's new rectangle in the parent.
    virtual void SetRect(const RECT* rect, BOOL repaint) = 0;
    virtual BOOL MoveWindow(int x, int y, int width, int height) = 0;
    virtual void SetSel(int start, int end) = 0;
    // -1 without a caret.
    virtual int GetCaretPos() = 0;
    // [start, end], empty without a selection.
    virtual Xe_VariantList GetSel() = 0;
    virtual Xe_WString GetSelText() = 0;
    // A point in the component's coordinates.
    virtual BOOL IsAboveSel(int x, int y) = 0;
    // One of the EditCursor names.
    virtual void SetEditCursor(Xe_WString name) = 0;
    virtual void SetInputPanel(BOOL show) = 0;
    virtual Xe_WString GetYear() = 0;
    virtual Xe_WString GetMonth() = 0;
    virtual Xe_WString GetDay() = 0;
    virtual Xe_WString GetStartOfWeek() = 0;
    virtual Xe_WString GetEndOfWeek() = 0;
    // The text as the user sees it.
    virtual Xe_WString GetText() = 0;
    // The value the window holds: "yyyyMMdd", "yyyyMMddHHmmss" or empty.
    virtual Xe_WString GetValue() = 0;
    // "TODAY", or at least six digits beginning with year and month: the month the
    // calendar shows when it opens without a value.
    virtual void SetDisplayDate(Xe_WString date) = 0;
};
