// Common definitions of the plug-in frame library: its export macro, its result
// codes, the entry points every plug-in module exports and the library's settings.
#pragma once

#include <cstdint>

#include "XeClassLib/Xe_ClassDefs.h"
#include "XeClassLib/Xe_MsgCodes.h"

#define XE_FRAME_API XE_VISIBLE

// Result codes of the frame library (0 is success).
constexpr int XE_FRAME_ERR_VERSION = XE_MSG_LIBRARY_LOAD;              // wrong or missing version
constexpr int XE_FRAME_ERR_LOAD = XE_MSG_DLL_ERROR;                    // module not loaded
constexpr int XE_FRAME_ERR_DOWNLOAD = XE_MSG_DLL_DOWNLOAD;             // installer failed
constexpr int XE_FRAME_ERR_CREATE_OBJECT = XE_MSG_FRAME_OBJECT_CREATE; // no frame object
constexpr int XE_FRAME_ERR_REGISTER_SVC = XE_MSG_SERVICE_REGISTER;
constexpr int XE_FRAME_ERR_UNREGISTER_SVC = XE_MSG_SERVICE_UNREGISTER;
constexpr int XE_FRAME_ERR_CREATE_SVC = XE_MSG_SERVICE_CREATE;
constexpr int XE_FRAME_ERR_NO_SVC = XE_MSG_SERVICE_NOT_FOUND;
constexpr int XE_FRAME_ERR_ACCESS_SVC = XE_MSG_SERVICE_ACCESS;
constexpr int XE_FRAME_ERR_WRAPPER_SVC = XE_MSG_SERVICE_WRAPPER_CREATE;
constexpr int XE_FRAME_ERR_NO_WORKER = XE_MSG_WORKER_NOT_LOADED;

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
