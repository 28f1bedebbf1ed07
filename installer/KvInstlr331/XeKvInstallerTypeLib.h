// The control's type library XE_KVINSTALLER3Lib 1.0.
#pragma once

#include <xeport/oleauto.h>

HRESULT XeBuildKvInstallerTypeLib(ITypeLib** out);
// The library built once and kept while the module lives; one reference to the caller.
HRESULT XeGetKvInstallerTypeLib(ITypeLib** out);
