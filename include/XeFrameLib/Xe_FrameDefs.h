// Common definitions of the plug-in frame library: its export macro, its result
// codes, the entry points every plug-in module exports and the library's settings.
#pragma once

#include <cstdint>

#include "XeClassLib/Xe_ClassDefs.h"

#define XE_FRAME_API XE_VISIBLE

// Result codes of the frame library (0 is success).
constexpr int XE_FRAME_ERR_VERSION = (int)0x81240101;       // wrong or missing version
constexpr int XE_FRAME_ERR_LOAD = (int)0x81240102;          // module not loaded
constexpr int XE_FRAME_ERR_DOWNLOAD = (int)0x81240104;      // installer failed
constexpr int XE_FRAME_ERR_CREATE_OBJECT = (int)0x81240106; // no frame object
constexpr int XE_FRAME_ERR_REGISTER_SVC = (int)0x81240201;
constexpr int XE_FRAME_ERR_UNREGISTER_SVC = (int)0x81240202;
constexpr int XE_FRAME_ERR_CREATE_SVC = (int)0x81240203;
constexpr int XE_FRAME_ERR_NO_SVC = (int)0x81240204;
constexpr int XE_FRAME_ERR_ACCESS_SVC = (int)0x81240207;
constexpr int XE_FRAME_ERR_WRAPPER_SVC = (int)0x81240301;
constexpr int XE_FRAME_ERR_NO_WORKER = (int)0x81240308;

// The entry points of a plug-in module, exported by their plain names with C
// linkage. Kinds and ids are UTF-16 texts.
extern "C" {
typedef int (*XE_GETFRAMEOBJECTVERSION)();
typedef void* (*XE_CREATEFRAMEOBJECT)(const WCHAR* kind);
typedef void* (*XE_CREATEFRAMEOBJECT2)(const WCHAR* kind, const WCHAR* id);
typedef void (*XE_FREEFRAMEOBJECT)(void* object);
typedef void (*XE_FREEFRAMEOBJECT2)(const WCHAR* id, void* object);
}

// Process-wide settings of the frame library.
struct XE_FRAME_API Xe_FrameSettings {
    // The outside installer that fetches a missing module: an absolute program
    // path; empty means "xeinstlr" in the program's own folder.
    static void SetInstallerPath(const WCHAR* path);
    static const WCHAR* GetInstallerPath(); // as set; null when unset
    // How long a load waits for the installer, in milliseconds (default 120000).
    // An installer still running then is ended and the download counts as failed.
    static void SetInstallerTimeout(uint32_t ms);
    static uint32_t GetInstallerTimeout();
};
