// Start-up order of the frame library's statics; shutdown runs it backwards. The
// handle cells come first, since the wrappers' destructors release handles.
#include "framelib/Xe_FrameStatics.h"

#include <mutex>
#include <string>

#include "XeFrameLib/Xe_Provider.h"
#include "XeFrameLib/Xe_Service.h"
#include "XeFrameLib/Xe_Worker.h"

namespace xe_frame {
// Defines the frame library's shared statics: a pool of pointer-sized cells, the wrapper handlers,
// the installer settings and text constants. C++ constructs such objects of one source file in the
// order of their definitions, so the pool must stay above the handlers. The installer settings are
// read and written under one lock.
Xe_BufferPool g_handlePool(sizeof(void*), 32);
} // namespace xe_frame

Xe_SvcWrapperHandler Xe_SvcWrapper::_XeSvcWrapperHandler;
Xe_WorkWrapperHandler Xe_WorkWrapper::_Xe_WorkWrapperHandler;

// ---- settings

namespace {
std::mutex g_settingsLock;
// A plain pointer has no destructor, so the text outlives the destruction of other statics at
// exit.
std::u16string* g_installerPath = nullptr; // set once, kept to the end
bool g_installerSet = false;
// In milliseconds, as the setter's parameter says: 120000 is two minutes.
uint32_t g_installerTimeout = 120000;
} // namespace

void Xe_FrameSettings::SetInstallerPath(const WCHAR* path) {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    if (!g_installerPath) g_installerPath = new std::u16string;
    // Null and empty both clear the setting: after SetInstallerPath(u"") the getter returns
    // nullptr, not an empty string.
    g_installerSet = path && *path;
    *g_installerPath = g_installerSet ? path : u"";
}

const WCHAR* Xe_FrameSettings::GetInstallerPath() {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    // The flag is set only after the string has been allocated, so true guarantees a pointer to
    // follow.
    return g_installerSet ? g_installerPath->c_str() : nullptr;
}

void Xe_FrameSettings::SetInstallerTimeout(uint32_t ms) {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    g_installerTimeout = ms;
}

uint32_t Xe_FrameSettings::GetInstallerTimeout() {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    return g_installerTimeout;
}

// ---- environment keys

const WCHAR* const _NO = u"NO";
// A const at namespace scope is local to its source file unless declared extern first, so use
// elsewhere depends on such a declaration.
const WCHAR* const _YES = u"YES";
const WCHAR* const _ON = u"ON";
const WCHAR* const _OFF = u"OFF";
const WCHAR* const _COMMA = u",";
const WCHAR* const _QUOTE = u"\"";
// Two characters, a backslash and a quote; _ESCESC is likewise two backslashes.
const WCHAR* const _ESCQUOTE = u"\\\"";
const WCHAR* const _ESC = u"\\";
const WCHAR* const _ESCESC = u"\\\\";
const WCHAR* const _HOME_DIR = u"HOME_DIR";
const WCHAR* const _SERVICE_DIR = u"SERVICE_DIR";
const WCHAR* const _DEFAULT_SERVICE_DIR = u"DEFAULT_SERVICE_DIR";
// A different key from the "_ADAPTOR_DIR_" that the database worker reads.
const WCHAR* const _ADAPTOR_DIR = u"ADAPTOR_DIR";
const WCHAR* const _LISTENER_ID = u"LISTENER_ID";
const WCHAR* const _REQUEST_ID = u"REQUEST_ID";
const WCHAR* const _MEM_ADDR = u"MEM_ADDR";
const WCHAR* const _PROCESS_NO = u"PROCESS_NO";
const WCHAR* const _WORKER_NO = u"WORKER_NO";
const WCHAR* const _CLIENT_IP = u"CLIENT_IP";
const WCHAR* const _LISTEN_PORT = u"LISTEN_PORT";
const WCHAR* const _MONITOR_PORT = u"MONITOR_PORT";
const WCHAR* const _SOCKET_NO = u"SOCKET_NO";
const WCHAR* const _GROUP_NAME = u"GROUP_NAME";
const WCHAR* const _SERVICE_NAME = u"SERVICE_NAME";
const WCHAR* const _SERVICE_TYPE = u"SERVICE_TYPE";
const WCHAR* const _IS_RESTART_PROCESS = u"IS_RESTART_PROCESS";
const WCHAR* const _BIND_INFO = u"BIND_INFO";
const WCHAR* const _START_TIME1 = u"START_TIME1";
const WCHAR* const _START_TIME2 = u"START_TIME2";
const WCHAR* const _PacketLog = u"PacketLog";
const WCHAR* const _EVENT_HANDLE = u"EVENT_HANDLE";
const WCHAR* const _EVENT_CONN_KEY = u"EVENT_CONN_KEY";
const WCHAR* const _EVENT_CONN_EVENT_BS = u"EVENT_CONN_EVENT_BS";
const WCHAR* const _LOG_BIT = u"LOG_BIT";
