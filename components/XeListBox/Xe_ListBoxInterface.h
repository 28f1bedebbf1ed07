// Xe_ListBoxInterface: the only way the list box component reaches its window. The
// component calls these operations and never the window's messages; the window reads
// the component's settings through the owner it was made for.
//
// Ownership. The window object deletes itself after its window's final message and
// tells its owner then; the owner deletes the object itself only when it never got a
// window. Before the owner lets the window go it is orphaned, so that a handler still
// on the stack sees no owner and touches nothing of it.
//
// "Single" and "multiple" are the owner's MultiSelect; indices are item numbers from
// 0, -1 for none. Everything runs on the user-interface thread that owns the window.
#pragma once

#include <xeport/windef.h>

#include "XeBaseLib/Xe_WString.h"

class Xe_ListBox;

class Xe_ListBoxInterface {
public:
    explicit Xe_ListBoxInterface(Xe_ListBox* owner) : m_pOwner(owner) {}
    virtual ~Xe_ListBoxInterface() {}
    Xe_ListBoxInterface(const Xe_ListBoxInterface&) = delete;
    Xe_ListBoxInterface& operator=(const Xe_ListBoxInterface&) = delete;

    // The window in the parent at the rectangle with the control id; null when it
    // cannot be made.
    virtual HWND Create(const RECT& rect, HWND parent, UINT id) = 0;
    virtual void Destroy() = 0;
    // The focused item while any item is selected, else -1.
    virtual int GetCurSel() = 0;
    // Every item deselected, then the index selected and focused (none for -1).
    virtual void SetCurSel(int index) = 0;
    virtual void ResetContent() = 0;
    virtual int AddString(const Xe_WString& text) = 0;
    virtual void SetRedraw(int redraw) = 0;
    // Border style numbers as the component base counts them.
    virtual void SetBorder(int) {}
    virtual int GetCount() = 0;
    virtual int GetSelCount() { return 0; }
    virtual int Reserved11() { return 0; }
    virtual int Reserved12(int) { return 0; }
    // Multiple: the item's selection state; single: the selected index.
    virtual int GetSel(int) { return 0; }
    virtual int SetSel(int, int) { return 0; }
    // The item under a screen point; outside is set when the point lies below the
    // last item or outside the list.
    virtual int ItemFromPoint(int, int, int& outside) {
        outside = 1;
        return 0;
    }
    // 1 when the mouse cursor is over a selected item.
    virtual int IsAboveSel() { return 0; }
    virtual int GetCaretIndex() { return 0; }
    virtual int GetAnchorIndex() { return 0; }
    virtual void SetCaretIndex(int index) = 0;
    virtual void SetAnchorIndex(int index) = 0;
    virtual int GetTopIndex() { return 0; }
    virtual void SetTopIndex(int index) = 0;
    virtual void SetMultiSelect(int multiple) = 0;

    // The owner lets the window go: nothing of it is read from now on.
    void Orphan() { m_pOwner = nullptr; }
    Xe_ListBox* Owner() const { return m_pOwner; }

protected:
    Xe_ListBox* m_pOwner;
};
