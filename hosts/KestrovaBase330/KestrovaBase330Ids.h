// Identities of the base control module: class, interfaces, type library, page.
#pragma once

#include <xeport/com.h>

// Holds the fixed identities that the class factories, the registration code and the type library
// builder share. Containers find the control by these values, so changing one cuts off whatever
// was registered or saved under the old one.
#define KESTROVABASE330_PROGID "KESTROVABASE33.KestrovaBase33Ctrl.1"
#define KESTROVABASE330_PPG_PROGID "KESTROVABASE.KestrovaBasePropPage.1"

// {D2E6A636-7896-420E-8120-62F78C5D866B}
inline const CLSID CLSID_KestrovaBase330 = {0xD2E6A636, 0x7896, 0x420E, {0x81, 0x20, 0x62, 0xF7, 0x8C, 0x5D, 0x86, 0x6B}};
// {C2456887-71CA-4B5A-8F5A-37FCAC9DD8D3}
inline const IID DIID__DKestrovaBase330 = {0xC2456887, 0x71CA, 0x4B5A, {0x8F, 0x5A, 0x37, 0xFC, 0xAC, 0x9D, 0xD8, 0xD3}};
// {5773A9BE-4983-4640-A956-762C66BDB845}
inline const IID DIID__DKestrovaBase330Events = {0x5773A9BE, 0x4983, 0x4640, {0xA9, 0x56, 0x76, 0x2C, 0x66, 0xBD, 0xB8, 0x45}};
// {93742A0F-EBAC-4136-A017-D680E2C7F052}
inline const GUID LIBID_KestrovaBase330Lib = {0x93742A0F, 0xEBAC, 0x4136, {0xA0, 0x17, 0xD6, 0x80, 0xE2, 0xC7, 0xF0, 0x52}};
// {AD2D39A1-8080-4AE6-8748-B0F02B4CADC9}
inline const CLSID CLSID_KestrovaBase330PropPage = {0xAD2D39A1, 0x8080, 0x4AE6, {0x87, 0x48, 0xB0, 0xF0, 0x2B, 0x4C, 0xAD, 0xC9}};

// This pair versions both the type library and the saved property state, so raising it changes the
// two together.
constexpr WORD kKestrovaBase330LibMajor = 1;
constexpr WORD kKestrovaBase330LibMinor = 0;
