// The web browser that holds a page, as a control on the page finds it: the service
// SID_SWebBrowserApp of its container, asked for IWebBrowser2. No browser runs on this
// system, so no container answers the service; the browser's members are named here
// only as far as an interface pointer of that kind travels.
#pragma once

#include "xeport/oleauto.h"

// {0002DF05-0000-0000-C000-000000000046}
extern "C" XE_PORT_COM_API const IID IID_IWebBrowserApp;
// {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
extern "C" XE_PORT_COM_API const IID IID_IWebBrowser2;
#define SID_SWebBrowserApp IID_IWebBrowserApp

class IWebBrowserApp : public IDispatch {};
class IWebBrowser2 : public IWebBrowserApp {};
