// Placeholder bodies of the tab page's own members until the tab component is built.
#include "Xe_ComSkeleton.h"
#include "XeTabPage.h"

// Gives the listed property accessors of the tab page their placeholder bodies, one macro line for
// each get or set. XeTabPage.cpp defines members of the same names, so one program can link only
// one of the two sets.
XE_COM_SET_NOT_BUILT(XeTabPage, DomainID)
XE_COM_GET_NOT_BUILT(XeTabPage, Expr)
XE_COM_SET_NOT_BUILT(XeTabPage, Expr)
XE_COM_SET_NOT_BUILT(XeTabPage, Visible)
XE_COM_GET_NOT_BUILT(XeTabPage, Url)
XE_COM_SET_NOT_BUILT(XeTabPage, Url)
XE_COM_SET_NOT_BUILT(XeTabPage, Contents)
XE_COM_GET_NOT_BUILT(XeTabPage, Text)
XE_COM_SET_NOT_BUILT(XeTabPage, Text)
XE_COM_GET_NOT_BUILT(XeTabPage, ImageID)
XE_COM_SET_NOT_BUILT(XeTabPage, ImageID)
XE_COM_GET_NOT_BUILT(XeTabPage, ImageEdgeWidth)
XE_COM_SET_NOT_BUILT(XeTabPage, ImageEdgeWidth)
XE_COM_GET_NOT_BUILT(XeTabPage, Selected)
XE_COM_SET_NOT_BUILT(XeTabPage, Selected)
XE_COM_GET_NOT_BUILT(XeTabPage, Title)
XE_COM_SET_NOT_BUILT(XeTabPage, Title)
XE_COM_GET_NOT_BUILT(XeTabPage, ToolTipFont)
XE_COM_SET_NOT_BUILT(XeTabPage, ToolTipFont)
