// The desktop program's document, view and main frame as the control-hosted
// frame's classes: each the adapter over the class it wraps, creatable by class so
// that a template makes them.
#pragma once

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/MainFrame.h"
#include "XeHostFrame/XeHostWindows.h"
#include "hosts/KestrovaMX330/ActiveXAdapters.h"

// The frame's resource (menu, toolbar, icon and document string) of the control's
// template.
constexpr UINT kXeHostedFrameResource = 128;

class CXKestrovaSDoc : public CActiveXDocument<CKestrovaSDoc> {
    DECLARE_DYNCREATE(CXKestrovaSDoc)
};

class CXKestrovaSView : public CActiveXView<CKestrovaSView> {
    DECLARE_DYNCREATE(CXKestrovaSView)
};

class CXMainFrame : public CActiveXFrameWnd<CMainFrame> {
    DECLARE_DYNCREATE(CXMainFrame)
};

// The template of the multi-window edition's frame, for a control's InitDocTemplates.
CActiveXSingleDocTemplate* XeNewHostedFrameTemplate();
