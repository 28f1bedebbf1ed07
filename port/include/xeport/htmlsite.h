// Whether a control sits in an HTML page: its client site's container answers
// IID_IHTMLDocument2.
#pragma once

#include "xeport/oleobject.h"

namespace xeport {

// false for a null site or a container that is no document.
XE_PORT_OLE_API bool SiteIsInHtmlDocument(IOleClientSite* site);

} // namespace xeport
