// Placeholder bodies of the multi-line tab page's own members until the multi-line tab
// is built.
#include "Xe_ComSkeleton.h"
#include "XeMultiLineTabPage.h"

// Names each page property twice, once to a getter macro and once to a setter macro, with the page
// class as the first argument. No logic is written out here: what a read or a write of these
// properties does is settled in the two macros, so a change to either of them reaches the whole
// list at once.
XE_COM_GET_NOT_BUILT(XeMultiLineTabPage, ToolTipFont)
XE_COM_SET_NOT_BUILT(XeMultiLineTabPage, ToolTipFont)
XE_COM_GET_NOT_BUILT(XeMultiLineTabPage, Expr)
XE_COM_SET_NOT_BUILT(XeMultiLineTabPage, Expr)
XE_COM_GET_NOT_BUILT(XeMultiLineTabPage, Visible)
XE_COM_SET_NOT_BUILT(XeMultiLineTabPage, Visible)
XE_COM_GET_NOT_BUILT(XeMultiLineTabPage, Url)
XE_COM_SET_NOT_BUILT(XeMultiLineTabPage, Url)
XE_COM_GET_NOT_BUILT(XeMultiLineTabPage, Contents)
XE_COM_SET_NOT_BUILT(XeMultiLineTabPage, Contents)
XE_COM_GET_NOT_BUILT(XeMultiLineTabPage, Text)
XE_COM_SET_NOT_BUILT(XeMultiLineTabPage, Text)
XE_COM_GET_NOT_BUILT(XeMultiLineTabPage, ImageID)
XE_COM_SET_NOT_BUILT(XeMultiLineTabPage, ImageID)
XE_COM_GET_NOT_BUILT(XeMultiLineTabPage, ImageEdgeWidth)
XE_COM_SET_NOT_BUILT(XeMultiLineTabPage, ImageEdgeWidth)
XE_COM_GET_NOT_BUILT(XeMultiLineTabPage, ImageEdgeHeight)
XE_COM_SET_NOT_BUILT(XeMultiLineTabPage, ImageEdgeHeight)
XE_COM_GET_NOT_BUILT(XeMultiLineTabPage, Selected)
XE_COM_SET_NOT_BUILT(XeMultiLineTabPage, Selected)
XE_COM_GET_NOT_BUILT(XeMultiLineTabPage, Title)
XE_COM_SET_NOT_BUILT(XeMultiLineTabPage, Title)
