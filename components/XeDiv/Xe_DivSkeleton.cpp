// Placeholder bodies of the div's own members until the div component is built.
#include "Xe_ComSkeleton.h"
#include "Xe_Div.h"

XE_COM_GET_NOT_BUILT(Xe_Div, ToolTipFont)
XE_COM_SET_NOT_BUILT(Xe_Div, ToolTipFont)
XE_COM_GET_NOT_BUILT(Xe_Div, Contents)
XE_COM_SET_NOT_BUILT(Xe_Div, Contents)
