// Common definitions of the platform library: its export macro and the small
// enumerations that its classes share.
#pragma once

#include <xeport/windef.h>

#include "XeClassLib/Xe_ClassDefs.h"

#define XE_PLATFORM_API XE_VISIBLE

// The style kind of a component, set once by its constructor or its container.
enum XE_COMSTYLE : int {
    XE_COMSTYLE_WINDOW = 0,     // own child window
    XE_COMSTYLE_WINDOWLESS = 1, // painted on its parent
    XE_COMSTYLE_NONVISUAL = 2,  // no window, nothing drawn
    XE_COMSTYLE_CONTAINER = 3,  // holds a form of its own; its own event context
};

// The load state of a container.
enum XE_CONTAINERSTATUS : int {
    XE_CONTAINER_IDLE = 0,
    XE_CONTAINER_LOADING = 1,     // document built, include scripts being fetched
    XE_CONTAINER_LOADINGDATA = 2, // the datasets' initial loads run
    XE_CONTAINER_STARTED = 3,
    XE_CONTAINER_CLOSING = 4,
    XE_CONTAINER_UNLOADING = 5, // OnUnloadCompleted is running
};

// Cache levels of downloads and cache files.
enum XE_CACHELEVEL : int {
    XE_CACHELEVEL_NONE = 0,
    XE_CACHELEVEL_UNNAMED = 1,
    XE_CACHELEVEL_STATIC = 2,
    XE_CACHELEVEL_SESSION = 3,
    XE_CACHELEVEL_DYNAMIC = 4,
};

// What a name of a URL group resolves to.
enum XeFileType : int {
    XE_FILETYPE_DOCUMENT = 0,
    XE_FILETYPE_RESOURCE = 1,
    XE_FILETYPE_SCRIPT = 2,
};

// Window-event ids that components and forms share.
enum : int {
    XE_EVENT_ONCHAR = 99901,
    XE_EVENT_CANCHANGE = 99902,
    XE_EVENT_ONCHANGED = 99903,
    XE_EVENT_ONKEYDOWN = 99904,
    XE_EVENT_ONFOCUS = 99905,
    XE_EVENT_ONKILLFOCUS = 99906,
    XE_EVENT_ONCLICK = 99907,
    XE_EVENT_ONLOADCOMPLETED = 99908,
    XE_EVENT_ONERROR = 99909,
    XE_EVENT_CANCOLUMNCHANGE = 99910,
    XE_EVENT_ONCOLUMNCHANGED = 99911,
    XE_EVENT_ONCHANGING = 99912,
    XE_EVENT_ONROWPOSCHANGED = 99913,
    XE_EVENT_ONROWINSERTED = 99914,
    XE_EVENT_ONROWDELETING = 99915,
    XE_EVENT_CANROWPOSCHANGE = 99917,
    XE_EVENT_ONMOUSEDOWN = 99918,
    XE_EVENT_ONMOUSEUP = 99919,
    XE_EVENT_ONROWDELETED = 99920,
    XE_EVENT_ONSIZE = 99921,
    XE_EVENT_ONACTIVATE = 99922,
    XE_EVENT_ONDEACTIVATE = 99923,
    XE_EVENT_ONMOVE = 99924,
    XE_EVENT_ONDBLCLICK = 99925,
    XE_EVENT_ONRBUTTONDOWN = 99926,
    XE_EVENT_ONCOPYDATA = 99927,
    XE_EVENT_ONCONNECTMSG = 99928,
    XE_EVENT_ONDETECTLAUNCHINGBROWSER = 99929,
    XE_EVENT_ONCHARCHANGED = 99930,
    XE_EVENT_ONMOUSEOVER = 99931,
    XE_EVENT_ONMOUSEOUT = 99932,
    XE_EVENT_ONRBUTTONUP = 99933,
    XE_EVENT_ONDRAG = 99935,
    XE_EVENT_ONDROP = 99936,
    XE_EVENT_ONDRAGOVER = 99937,
    XE_EVENT_ONDRAGENTER = 99938,
    XE_EVENT_ONDRAGLEAVE = 99939,
    XE_EVENT_ONHSCROLL = 99945,
    XE_EVENT_ONVSCROLL = 99946,
};

// Classes of the platform library that its headers name before declaring them.
class Xe_AppGroup;
class Xe_AppGroupList;
class Xe_CacheMng;
class Xe_CommBase;
class Xe_CommParam;
class Xe_Component;
class Xe_ComponentWrapper;
class Xe_Container;
class Xe_DataObject;
class Xe_DatasetComp;
class Xe_FontInfo;
class Xe_Form;
class Xe_FormWin32;
class Xe_GroupTransactionObject;
class Xe_IDropTarget;
class Xe_ImageItemList;
class Xe_PlatformEventHandler;
class Xe_PlatformGlobal;
class Xe_PlatformGlobalMng;
class Xe_PlatformGlobalWnd32;
class Xe_ProtocolAdpWrap;
class Xe_ProtocolAdpWrapMng;
class Xe_ProtocolObject;
class Xe_StyleTemplate;
class Xe_WebSvcObject;
struct XE_SENDMSG;
struct tag_XE_ERRORMSG;
