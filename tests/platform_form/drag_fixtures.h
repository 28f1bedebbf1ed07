// Doubles of the drag and drop tests: a component with a top-level window of its
// own and the drag events in its table.
#pragma once

#include <functional>

#include <xeport/mfc.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_Container.h"

inline LPCWSTR DragPartClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = u"XeDragPart";
        // The test program and the test component module each hold this header: whichever
        // comes second finds the class there already.
        return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered ? u"XeDragPart" : nullptr;
}

inline _EXPR_OBJEVENT_INFO* DragEventTable() {
    static _EXPR_OBJEVENT_INFO table[] = {
        {99935, u"OnDrag", 0, 0, u"OnDrag(obj,x,y,keys)", 0},
        {99938, u"OnDragEnter", 0, 0, u"OnDragEnter(obj,drag,x,y,keys)", 0},
        {99939, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,drag)", 0},
        {99937, u"OnDragOver", 0, 0, u"OnDragOver(obj,drag,x,y,keys)", 0},
        {99936, u"OnDrop", 0, 0, u"OnDrop(obj,drag,data,x,y,keys)", 0},
    };
    return table;
}

// A component with a top-level window of its own at a screen rectangle, so the drag
// loop finds it under the pointer. Made by a module for a form document, its rectangle
// (Left, Top, Width, Height) is the screen rectangle.
class DragPart : public Xe_Component {
public:
    DragPart() : m_screen{0, 0, 0, 0} {}
    DragPart(Xe_Container* form, const char16_t* id, RECT screen) : m_screen(screen) {
        InitObject(form, Xe_WString(u"Part"));
        SetID(id);
    }
    ~DragPart() override {
        DestroyDragDrop();
        if (HWND hwnd = m_wnd.Detach()) DestroyWindow(hwnd);
    }
    int GetObjEventMapCount() override { return 5; }
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override { return DragEventTable(); }
    CWnd* OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) override {
        if (m_screen.right <= m_screen.left) m_screen = m_rect;
        HWND hwnd =
            CreateWindowExW(0, DragPartClass(), u"", WS_POPUP | WS_VISIBLE, m_screen.left,
                            m_screen.top, m_screen.right - m_screen.left,
                            m_screen.bottom - m_screen.top, nullptr, nullptr, nullptr, nullptr);
        m_wnd.Attach(hwnd);
        // The second creation phase, once the window exists, as every component has it.
        CreateComponent(&m_wnd);
        return &m_wnd;
    }
    // The first creation phase, the way a form builds its components.
    void Create() { CreateComponent(GetID(), nullptr, nullptr, 10, 0); }
    // The user's gesture goes on once the drag has started: the test queues it here.
    void GetExtraDropArgument(Xe_VariantList& args, POINT point) override {
        if (std::function<void()> go = std::move(onDragStart)) {
            onDragStart = nullptr;
            go();
        }
        Xe_Component::GetExtraDropArgument(args, point);
    }
    LONG Set(LONG (Xe_Component::*setter)(const Xe_VariantList*, const Xe_Variant&),
             const char16_t* value) {
        return (this->*setter)(nullptr, Xe_Variant(Xe_WString(value)));
    }
    std::function<void()> onDragStart;
    using Xe_Component::m_bDesignTime;

private:
    RECT m_screen;
    CWnd m_wnd;
};
