// The control-hosted frame's document, view and frame classes.
#include "hosts/KestrovaMX330/ActiveXFrameClasses.h"

// Makes the wrapped classes creatable at run time and joins them in one template, which has no
// control link until a manager adds it.
IMPLEMENT_DYNCREATE(CXKestrovaSDoc, CKestrovaSDoc)
IMPLEMENT_DYNCREATE(CXKestrovaSView, CKestrovaSView)
IMPLEMENT_DYNCREATE(CXMainFrame, CMainFrame)

CActiveXSingleDocTemplate* XeNewHostedFrameTemplate() {
    return new CActiveXSingleDocTemplate(kXeHostedFrameResource, RUNTIME_CLASS(CXKestrovaSDoc),
                                         RUNTIME_CLASS(CXMainFrame), RUNTIME_CLASS(CXKestrovaSView));
}
