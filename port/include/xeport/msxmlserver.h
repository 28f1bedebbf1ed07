// The module that serves the MSXML document classes (XePortMsxml.so, an
// in-process server loaded by name like any other). Clients include msxml.h
// only; hosts and tests that want the classes without registry entries call
// RegisterMsxmlClasses once.
#pragma once

#include <cstddef>

#include "xeport/msxml.h"

#define XE_PORT_MSXML_API XE_VISIBLE

namespace xeport {
// Registers CLSID_DOMDocument30 and CLSID_DOMDocument in process (once).
XE_PORT_MSXML_API HRESULT RegisterMsxmlClasses();
// The longest text, in UTF-8 bytes with entity references expanded, that reading a
// node's text, value or attribute gives (16 MiB by default); a longer one fails
// with 0xC00CE001 and a text, so that a small document cannot expand into gigabytes.
XE_PORT_MSXML_API void SetMsxmlTextLimit(size_t bytes);
XE_PORT_MSXML_API size_t GetMsxmlTextLimit();
} // namespace xeport

// Writes the classes' registry entries (InprocServer32 "XePortMsxml.dll",
// ProgIDs "Msxml2.DOMDocument.3.0" and "Msxml2.DOMDocument").
STDAPI DllRegisterServer();
STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv);
STDAPI DllCanUnloadNow();
