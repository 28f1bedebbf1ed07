// Identities of the multi-window control module: the control, its interfaces, its
// type library and its property page, and the module's resource numbers.
#pragma once

#include <xeport/com.h>

#define KESTROVAMX_PROGID "KestrovaMX.KestrovaMX330uCtrl.1"
#define KESTROVAMX_PPG_PROGID "KestrovaMX.KestrovaMX330uPropPage.1"

// {9070C3BF-877E-49CC-AAD0-A02389EEEB13}
inline const CLSID CLSID_KestrovaMX = {0x9070C3BF, 0x877E, 0x49CC, {0xAA, 0xD0, 0xA0, 0x23, 0x89, 0xEE, 0xEB, 0x13}};
// {274561AB-EA09-4CEA-A040-03495E588F24}
inline const IID DIID__DKestrovaMX = {0x274561AB, 0xEA09, 0x4CEA, {0xA0, 0x40, 0x03, 0x49, 0x5E, 0x58, 0x8F, 0x24}};
// {0CF9BA10-11C6-4852-AFF0-BBE1148CF6FA}
inline const IID DIID__DKestrovaMXEvents = {0x0CF9BA10, 0x11C6, 0x4852, {0xAF, 0xF0, 0xBB, 0xE1, 0x14, 0x8C, 0xF6, 0xFA}};
// {06BE924D-28BC-4C6C-898D-8F92A21E9A16}
inline const GUID LIBID_KestrovaMXLib = {0x06BE924D, 0x28BC, 0x4C6C, {0x89, 0x8D, 0x8F, 0x92, 0xA2, 0x1E, 0x9A, 0x16}};
// {60BE462B-5915-4CBD-A548-E1B90C46DAE2}
inline const CLSID CLSID_KestrovaMXPropPage = {0x60BE462B, 0x5915, 0x4CBD, {0xA5, 0x48, 0xE1, 0xB9, 0x0C, 0x46, 0xDA, 0xE2}};

constexpr WORD kKestrovaMXLibMajor = 1;
constexpr WORD kKestrovaMXLibMinor = 0;

// OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
// OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE
constexpr DWORD kKestrovaMXOleMisc = 0x20191;
