// Thin adapters that put an existing document, view or frame class into a control:
// each takes the class it adapts as its base.
#pragma once

#include <xeport/commdlg.h>
#include <xeport/mfcframe.h>

#include <string>

#include "hosts/KestrovaMX330/ActiveXDocTemplates.h"
#include "hosts/KestrovaMX330/ActiveXOleControl.h"

// A view with child windows of its own, one of them active (the host view's form
// windows): the control offers keys to that child before the view.
class XeActiveChildView {
public:
    virtual ~XeActiveChildView() = default;
    virtual CWnd* GetActiveChildWindow() const = 0;
};

// A document saved through the control's file dialog.
template <class Base> class CActiveXDocument : public Base {
public:
    // The class library's save, the name asked from the control that the
    // document's template belongs to (FALSE without one, or on a cancel).
    BOOL DoSave(LPCWSTR path, BOOL replace = TRUE) override {
        std::u16string name = path ? path : u"";
        const BOOL asked = name.empty();
        if (asked) {
            name = this->ProposedSaveName(replace);
            CActiveXOleControl* control = XeControlOfTemplate(this->GetDocTemplate());
            if (!control ||
                !control->DoPromptFileName(name, replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                           OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE,
                                           this->GetDocTemplate()))
                return FALSE;
        }
        return this->SaveUnder(name, asked, replace);
    }
};

// A view in a control; its base's active child (GetActiveChild), when it has such,
// is the one keys reach first.
template <class Base> class CActiveXView : public Base, public XeActiveChildView {
public:
    CWnd* GetActiveChildWindow() const override {
        if constexpr (requires(const Base& b) { b.GetActiveChild(); })
            return this->GetActiveChild();
        else
            return nullptr;
    }
};

// A frame inside a control: it fills the window it is loaded into, and the commands
// it leaves go to that window.
template <class Base> class CActiveXFrameWnd : public Base {
public:
    // The base loading; then the frame takes the parent's client size (its place,
    // z-order and activation untouched) and the parent becomes its owner link.
    BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override {
        if (!Base::LoadFrame(idResource, style, parent, context)) return FALSE;
        if (parent && ::IsWindow(parent->m_hWnd)) {
            RECT client;
            ::GetClientRect(parent->m_hWnd, &client);
            this->SetWindowPos(nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                               SWP_NOMOVE | SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOZORDER);
            m_hOwnerLink = parent->m_hWnd;
        }
        return TRUE;
    }
    // The frame's own routing, then the owner link's window (the parent's when the
    // link is empty).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override {
        if (Base::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
        const HWND owner = m_hOwnerLink ? m_hOwnerLink : ::GetParent(this->m_hWnd);
        CWnd* target = owner ? CWnd::FromHandlePermanent(owner) : nullptr;
        return target && target != this ? target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
    }

    HWND m_hOwnerLink = nullptr;
};
