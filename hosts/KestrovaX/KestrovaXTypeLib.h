// The module's type library KESTROVAXLib: the form control (_DKestrovaX,
// _DKestrovaXEvents, KestrovaX), the application control (_DKestrovaP,
// _DKestrovaPEvents, KestrovaP) and the XML element object (IXeAxDom, XeAxDom).
#pragma once

#include <xeport/typeinfo.h>

// A new library with one reference.
HRESULT XeBuildKestrovaXTypeLib(ITypeLib** out);
