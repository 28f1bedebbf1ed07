// Xe_RadioInterface: one item of a radio group as its component reaches it: the
// item's code, texts, place and number, and the operations on its window. The
// component owns no item window object: a window object deletes itself after its
// window's final message; the component orphans an item before it lets it go.
#pragma once

#include <xeport/wingdi.h>

#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Radio;

class Xe_RadioInterface {
public:
    explicit Xe_RadioInterface(Xe_Radio* radio) : m_pRadio(radio) {}
    virtual ~Xe_RadioInterface() = default;
    Xe_RadioInterface(const Xe_RadioInterface&) = delete;
    Xe_RadioInterface& operator=(const Xe_RadioInterface&) = delete;

    // Makes the item's window in the group window (first: the group's first item);
    // the handle, or null.
    virtual HWND Create(const RECT& rect, HWND parent, UINT id, int first) = 0;
    // Destroys the window; the object goes with its final message.
    virtual void Destroy() = 0;
    virtual void SetAlign(int oldAlign, int newAlign) = 0;
    virtual void SetAppearance(const Xe_WString& appearance) = 0;
    // The window text: the text with every "&" doubled.
    virtual void SetText(const Xe_WString& text) = 0;
    virtual void SetRedraw(int redraw) = 0;
    virtual void SetFont(HFONT font) = 0;
    // Stores the rectangle (group window client coordinates) and moves the window
    // there, as the group window's scroll positions show it.
    virtual void Move(const RECT& rect) = 0;
    virtual void Show(int show) = 0;
    virtual void Enable(int enable) = 0;
    virtual void Invalidate(int erase) = 0;
    virtual void SetFocus() = 0;
    virtual void SetCheck(int check) = 0;
    virtual void InvalidateRect(HWND hwnd, const RECT& rect) = 0;
    // The item window's client rectangle in screen coordinates.
    virtual void GetScreenRect(RECT& rect) = 0;
    virtual HWND GetHwnd() = 0;

    // The component, null once it let the item go.
    Xe_Radio* GetComponent() const { return m_pRadio; }
    void Orphan() { m_pRadio = nullptr; }

    const Xe_Variant& GetCode() const { return m_code; }
    void SetCode(const Xe_Variant& code) { m_code = code; }
    const Xe_WString& GetValueText() const { return m_strValue; }
    void SetValueText(const Xe_WString& text) { m_strValue = text; }
    const Xe_WString& GetDisplayText() const { return m_strDisplay; }
    void SetDisplayText(const Xe_WString& text) { m_strDisplay = text; }
    // The stored rectangle: left, top, width, height.
    int GetLeft() const { return m_nLeft; }
    int GetTop() const { return m_nTop; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    void SetLeft(int v) { m_nLeft = v; }
    void SetTop(int v) { m_nTop = v; }
    void SetWidth(int v) { m_nWidth = v; }
    void SetHeight(int v) { m_nHeight = v; }
    void StoreRect(const RECT& rect) {
        m_nLeft = rect.left;
        m_nTop = rect.top;
        m_nWidth = rect.right - rect.left;
        m_nHeight = rect.bottom - rect.top;
    }
    RECT StoredRect() const {
        return RECT{m_nLeft, m_nTop, m_nLeft + m_nWidth, m_nTop + m_nHeight};
    }
    // The row of the inner dataset, or the place among the contents element's
    // children, that made the item.
    int GetNumber() const { return m_nNumber; }
    void SetNumber(int number) { m_nNumber = number; }

private:
    Xe_Radio* m_pRadio; // not owned
    Xe_Variant m_code;
    Xe_WString m_strValue;
    Xe_WString m_strDisplay;
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nNumber = 0;
};
