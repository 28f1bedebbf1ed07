// Placeholder bodies of the popup div's own members until the popup div is built.
#include "Xe_ComSkeleton.h"
#include "Xe_PopupDiv.h"

XE_COM_GET_NOT_BUILT(Xe_PopupDiv, ReturnValue)
XE_COM_GET_NOT_BUILT(Xe_PopupDiv, ToolTipFont)
XE_COM_SET_NOT_BUILT(Xe_PopupDiv, ToolTipFont)
XE_COM_METHOD_NOT_BUILT(Xe_PopupDiv, TrackPopup)
XE_COM_METHOD_NOT_BUILT(Xe_PopupDiv, IsPopup)
XE_COM_METHOD_NOT_BUILT(Xe_PopupDiv, ClosePopup)
