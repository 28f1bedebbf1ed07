#include "Xe_SysError.h"

#include <cerrno>
#include <cstring>

#include <xeport/lasterror.h>

#include "Xe_ErrnoMap.h"

namespace {

struct ErrnoRow {
    DWORD code;
    int error;
};

// First row of a code gives its text; first row of an errno gives its code.
const ErrnoRow kRows[] = {
    {1, ENOSYS},          // invalid function
    {2, ENOENT},          // file not found
    {3, ENOTDIR},         // path not found
    {4, EMFILE},          // too many open files
    {5, EACCES},          // access denied
    {5, EPERM},
    {5, EISDIR},
    {6, EBADF},           // invalid handle
    {8, ENOMEM},          // not enough memory
    {17, EXDEV},          // not the same device
    {19, EROFS},          // write protected
    {32, EBUSY},          // sharing violation
    {32, ETXTBSY},
    {33, ENOLCK},         // lock violation
    {50, ENOTSUP},        // not supported
    {80, EEXIST},         // file exists
    {87, EINVAL},         // invalid parameter
    {109, EPIPE},         // broken pipe
    {112, ENOSPC},        // disk full
    {112, EDQUOT},
    {123, EINVAL},        // invalid name
    {145, ENOTEMPTY},     // directory not empty
    {183, EEXIST},        // already exists
    {206, ENAMETOOLONG},  // file name too long
    {267, ENOTDIR},       // not a directory
    {995, ECANCELED},     // operation aborted
    {998, EFAULT},        // no access to memory
    {1117, EIO},          // device I/O error
    {1460, ETIMEDOUT},    // time-out
    {1921, ELOOP},        // link cannot be followed
    {10004, EINTR},       // the socket numbers
    {10009, EBADF},
    {10013, EACCES},
    {10014, EFAULT},
    {10022, EINVAL},
    {10024, EMFILE},
    {10035, EWOULDBLOCK},
    {10036, EINPROGRESS},
    {10037, EALREADY},
    {10038, ENOTSOCK},
    {10039, EDESTADDRREQ},
    {10040, EMSGSIZE},
    {10041, EPROTOTYPE},
    {10042, ENOPROTOOPT},
    {10043, EPROTONOSUPPORT},
    {10044, ESOCKTNOSUPPORT},
    {10045, EOPNOTSUPP},
    {10046, EPFNOSUPPORT},
    {10047, EAFNOSUPPORT},
    {10048, EADDRINUSE},
    {10049, EADDRNOTAVAIL},
    {10050, ENETDOWN},
    {10051, ENETUNREACH},
    {10052, ENETRESET},
    {10053, ECONNABORTED},
    {10054, ECONNRESET},
    {10055, ENOBUFS},
    {10056, EISCONN},
    {10057, ENOTCONN},
    {10058, ESHUTDOWN},
    {10060, ETIMEDOUT},
    {10061, ECONNREFUSED},
    {10064, EHOSTDOWN},
    {10065, EHOSTUNREACH},
};

// errno values that the socket rows share with file rows map to the file numbers;
// these are met only on sockets.
bool SocketOnly(int error) {
    switch (error) {
    case EWOULDBLOCK: case EINPROGRESS: case EALREADY: case ENOTSOCK: case EDESTADDRREQ:
    case EMSGSIZE: case EPROTOTYPE: case ENOPROTOOPT: case EPROTONOSUPPORT:
    case ESOCKTNOSUPPORT: case EPFNOSUPPORT: case EAFNOSUPPORT: case EADDRINUSE:
    case EADDRNOTAVAIL: case ENETDOWN: case ENETUNREACH: case ENETRESET: case ECONNABORTED:
    case ECONNRESET: case ENOBUFS: case EISCONN: case ENOTCONN: case ESHUTDOWN:
    case ECONNREFUSED: case EHOSTDOWN: case EHOSTUNREACH: case EINTR:
        return true;
    default:
        return false;
    }
}

// The text of a code, or null. The C library's descriptions do not depend on the
// locale.
const char* SystemText(int code) {
    const int error = xe_class::Win32ToErrno((DWORD)code);
    return error ? strerrordesc_np(error) : nullptr;
}

const WCHAR kUnknown[] = u"Unknown error.";

} // namespace

namespace xe_class {

DWORD ErrnoToWin32(int error) {
    if (error == 0) return 0;
    const bool socket = SocketOnly(error);
    for (const ErrnoRow& row : kRows)
        if (row.error == error && (row.code >= 10000) == socket) return row.code;
    return 31;
}

int Win32ToErrno(DWORD code) {
    if (code == 0) return 0;
    for (const ErrnoRow& row : kRows)
        if (row.code == code) return row.error;
    return 0;
}

DWORD SetLastErrno(int error) {
    const DWORD code = ErrnoToWin32(error);
    SetLastError(code);
    return code;
}

} // namespace xe_class

const WCHAR* XeSysErrorStr(int code, Xe_WString& out) {
    out = code;
    out += u":";
    out += XeSysErrorStr(code);
    return out;
}

Xe_WString XeSysErrorStr(int code) {
    const char* text = SystemText(code);
    if (!text || !*text) return Xe_WString(kUnknown);
    Xe_WString out(text, -1, 65001);
    if (out.IsEmpty()) return Xe_WString(kUnknown);
    return out;
}

WCHAR* xe_syserrstr(int code, WCHAR* buffer, int size) {
    if (!buffer || size <= 0) return nullptr;
    Xe_WString text;
    XeSysErrorStr(code, text);
    const int n = text.GetLength() < size - 1 ? text.GetLength() : size - 1;
    if (n > 0) std::memcpy(buffer, (const WCHAR*)text, (size_t)n * sizeof(WCHAR));
    buffer[n] = 0;
    return n > 0 ? buffer : nullptr;
}
