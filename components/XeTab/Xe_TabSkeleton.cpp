// Placeholder bodies of the tab's own members until the tab component is built.
#include "Xe_ComSkeleton.h"
#include "Xe_Tab.h"

XE_COM_GET_NOT_BUILT(Xe_Tab, Contents)
XE_COM_SET_NOT_BUILT(Xe_Tab, Contents)
XE_COM_METHOD_NOT_BUILT(Xe_Tab, DeleteTab)
XE_COM_METHOD_NOT_BUILT(Xe_Tab, InsertTab)
XE_COM_METHOD_NOT_BUILT(Xe_Tab, GetIndex)
XE_COM_METHOD_NOT_BUILT(Xe_Tab, GetItem)
XE_COM_METHOD_NOT_BUILT(Xe_Tab, MoveTab)
