// Per-user Unix-domain sockets: the cross-process link of programs run by one user
// (in place of window messages, named events and shared memory between processes).
// Sockets live in a folder of the user's own ($XDG_RUNTIME_DIR/kestrova, else a
// private folder under the temp folder); a peer of another user is refused.
#pragma once

#include "xeport/export.h"
#include <cstddef>
#include <string>

namespace xeport {

// The path of the socket for a name of letters, digits, '.', '-' and '_' (1 to 64
// characters, not starting with '.'); false for any other name or when the folder
// cannot be made private to the user. Makes the folder when missing.
XE_PORT_KERNEL_API bool UserSocketPath(const std::string& name, std::string& path);

// The folder itself (made private when missing); false when it cannot be.
XE_PORT_KERNEL_API bool UserSocketFolder(std::string& folder);

// What a name of any characters becomes inside a socket or lock file name: the
// hexadecimal digits of its UTF-8 bytes, or, when those are more than 48, "h" and
// 47 hexadecimal digits of the bytes' SHA-256 digest.
XE_PORT_KERNEL_API std::string UserObjectKey(const std::string& utf8Name);

// A listening socket at the path (an old socket file there is replaced), or -1.
XE_PORT_KERNEL_API int UserSocketListen(const std::string& path);
// A listening socket at the path unless a live listener holds it: -1 with errno
// EADDRINUSE then (a socket file nobody listens on is replaced), -1 on any other
// failure.
XE_PORT_KERNEL_API int UserSocketListenExclusive(const std::string& path);
// Waits at most timeoutMs for a peer; its descriptor, or -1 (also for a peer of
// another user).
XE_PORT_KERNEL_API int UserSocketAccept(int listener, int timeoutMs);
// Connects to the socket at the path and checks that its owner is this user; the
// descriptor, or -1.
XE_PORT_KERNEL_API int UserSocketConnect(const std::string& path);

// True when the process at the other end runs as this process's user.
XE_PORT_KERNEL_API bool UserSocketPeerIsSelf(int fd);

// Exactly size bytes, each wait for the socket at most timeoutMs (negative: no
// limit). 1 done, 0 the peer closed before the first byte, -1 error or time-out.
XE_PORT_KERNEL_API int UserSocketRead(int fd, void* data, size_t size, int timeoutMs);
// All bytes, each wait at most timeoutMs; false on error or time-out.
XE_PORT_KERNEL_API bool UserSocketWrite(int fd, const void* data, size_t size, int timeoutMs);

// Ends both directions of the link; a read or write waiting on it in another
// thread returns at once. The descriptor stays open until UserSocketClose.
XE_PORT_KERNEL_API void UserSocketShutdown(int fd);
XE_PORT_KERNEL_API void UserSocketClose(int fd);

} // namespace xeport
