// The system's English texts of the error numbers this layer answers
// (FormatMessageA with FORMAT_MESSAGE_FROM_SYSTEM).
#include "xeport/lasterror.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "xeport/globalmem.h"

namespace {

// One row of the table. The text carries no line end, as FormatMessageA adds it on request. The
// texts are string literals, so a pointer to one stays valid for the life of the program.
struct ErrorText {
    // The key of the search in TextOf. The numbers rise strictly, so a new row has to go in at its
    // place and must not repeat a number; a row out of order could be missed although it is there.
    DWORD code;
    const char* text;
};

// Sorted by number.
const ErrorText kTexts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough memory resources are available to complete this operation."},
    {17, "The system cannot move the file to a different disk drive."},
    {19, "The media is write protected."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of the "
         "file."},
    {50, "The request is not supported."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {112, "There is not enough space on the disk."},
    {120, "This function is not supported on this system."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {145, "The directory is not empty."},
    {183, "Cannot create a file when that file already exists."},
    {206, "The filename or extension is too long."},
    {234, "More data is available."},
    {259, "No more data is available."},
    {267, "The directory name is invalid."},
    {288, "Attempt to release mutex not owned by caller."},
    {995, "The I/O operation has been aborted because of either a thread exit or an application "
          "request."},
    {998, "Invalid access to memory location."},
    {1009, "The configuration registry database is corrupt."},
    {1010, "The configuration registry key is invalid."},
    {1011, "The configuration registry key could not be opened."},
    {1012, "The configuration registry key could not be read."},
    {1013, "The configuration registry key could not be written."},
    {1016, "An I/O operation initiated by the registry failed unrecoverably. The registry could not "
           "read in, or write out, or flush, one of the files that contain the system's image of "
           "the registry."},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {1117, "The request could not be performed because of an I/O device error."},
    {1167, "The device is not connected."},
    {1223, "The operation was canceled by the user."},
    {1460, "This operation returned because the timeout period expired."},
    {1605, "This action is only valid for products that are currently installed."},
    {1620, "This installation package could not be opened. Contact the application vendor to "
           "verify that this is a valid Windows Installer package."},
    {1641, "The requested operation completed successfully. The system will be restarted so the "
           "changes can take effect."},
    {1812, "The specified image file did not contain a resource section."},
    {1813, "The specified resource type cannot be found in the image file."},
    {1814, "The specified resource name cannot be found in the image file."},
    {1815, "The specified resource language ID cannot be found in the image file."},
    {1921, "The name of the file cannot be resolved by the system."},
    {3010, "The requested operation is successful. Changes will not be effective until the system "
           "is rebooted."},
    {10004, "A blocking operation was interrupted by a call to WSACancelBlockingCall."},
    {10009, "The file handle supplied is not valid."},
    {10013, "An attempt was made to access a socket in a way forbidden by its access permissions."},
    {10014, "The system detected an invalid pointer address in attempting to use a pointer argument "
            "in a call."},
    {10022, "An invalid argument was supplied."},
    {10024, "Too many open sockets."},
    {10035, "A non-blocking socket operation could not be completed immediately."},
    {10036, "A blocking operation is currently executing."},
    {10037, "An operation was attempted on a non-blocking socket that already had an operation in "
            "progress."},
    {10038, "An operation was attempted on something that is not a socket."},
    {10039, "A required address was omitted from an operation on a socket."},
    {10040, "A message sent on a datagram socket was larger than the internal message buffer or "
            "some other network limit, or the buffer used to receive a datagram into was smaller "
            "than the datagram itself."},
    {10041, "A protocol was specified in the socket function call that does not support the "
            "semantics of the socket type requested."},
    {10042, "An unknown, invalid, or unsupported option or level was specified in a getsockopt or "
            "setsockopt call."},
    {10043, "The requested protocol has not been configured into the system, or no implementation "
            "for it exists."},
    {10044, "The support for the specified socket type does not exist in this address family."},
    {10045, "The attempted operation is not supported for the type of object referenced."},
    {10046, "The protocol family has not been configured into the system or no implementation for "
            "it exists."},
    {10047, "An address incompatible with the requested protocol was used."},
    {10048, "Only one usage of each socket address (protocol/network address/port) is normally "
            "permitted."},
    {10049, "The requested address is not valid in its context."},
    {10050, "A socket operation encountered a dead network."},
    {10051, "A socket operation was attempted to an unreachable network."},
    {10052, "The connection has been broken due to keep-alive activity detecting a failure while "
            "the operation was in progress."},
    {10053, "An established connection was aborted by the software in your host machine."},
    {10054, "An existing connection was forcibly closed by the remote host."},
    {10055, "An operation on a socket could not be performed because the system lacked sufficient "
            "buffer space or because a queue was full."},
    {10056, "A connect request was made on an already connected socket."},
    {10057, "A request to send or receive data was disallowed because the socket is not connected "
            "and (when sending on a datagram socket using a sendto call) no address was supplied."},
    {10058, "A request to send or receive data was disallowed because the socket had already been "
            "shut down in that direction with a previous shutdown call."},
    {10060, "A connection attempt failed because the connected party did not properly respond "
            "after a period of time, or established connection failed because connected host has "
            "failed to respond."},
    {10061, "No connection could be made because the target machine actively refused it."},
    {10064, "A socket operation failed because the destination host was down."},
    {10065, "A socket operation was attempted to an unreachable host."},
    {11001, "No such host is known."},
};

// Binary search that gives nullptr for a number without a row. Looking for 7, which lies between
// the rows for 6 and 8, ends with lo and hi both at index 7, the row for 8, and finds nothing.
const char* TextOf(DWORD code) {
    // The range is half open: lo is the first row still possible, hi one past the last. The count
    // comes from the array itself, so added rows need no change here.
    size_t lo = 0, hi = sizeof kTexts / sizeof kTexts[0];
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (kTexts[mid].code == code) return kTexts[mid].text;
        // The middle row has been compared already, so both branches leave it out: lo steps past
        // it, and hi, being exclusive, stops at it. That makes the range shrink on each turn and
        // the loop end.
        if (kTexts[mid].code < code) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

// The default languages (neutral, user, system), and English of any region.
bool KnownLanguage(DWORD language) {
    // The low ten bits name the primary language and the bits above them the region. 0x0409 and
    // 0x0809 both leave 0x09, English, and pass; 0x0407 leaves 0x07 and is refused. The three
    // values compared in full have a primary language of zero, so the mask alone would not let
    // them through.
    return language == 0 || language == 0x0400 || language == 0x0800 || language == 0x0C00 ||
           (language & 0x3FF) == 0x09;
}

} // namespace

// Returns the length of the text without its closing zero, or 0 with the last error set. The
// checks run in a fixed order: the form of the request, the language, the number, then the room. A
// wrong language is therefore reported even when the number is unknown too. The source and the
// arguments are ignored, and the text goes out as the table holds it, with no inserts filled in.
DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD languageId, char* buffer,
                     DWORD size, void*) {
    // The buffer is needed in both modes, since with FORMAT_MESSAGE_ALLOCATE_BUFFER it is the
    // place where the new block's address is written. A request that also names a string as source
    // is refused, even when the system flag is set beside it.
    if (!buffer || !(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & FORMAT_MESSAGE_FROM_STRING)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!KnownLanguage(languageId)) {
        // The same number has a row in kTexts, so the caller can ask for the text of this failure
        // in English.
        SetLastError(1815);
        return 0;
    }
    const char* found = TextOf(messageId);
    // A number without a row is a failure of its own; no general text is made up for it. Zero does
    // have a row, so asking for the text of success works.
    if (!found) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // A copy, because the line end may be appended and the table is constant.
    std::string text = found;
    // Only the full mask, with all its bits set, leaves the line end off. Any other width, zero
    // included, gets it, and the text is not wrapped to that width. "Access is denied." has 17
    // characters and so becomes 19.
    if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != FORMAT_MESSAGE_MAX_WIDTH_MASK) text += "\r\n";
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // In this mode size is the least to allocate, not a limit. For the 19 characters of error
        // 5 with its line end, a size of 0 gives a block of 20 bytes and a size of 64 gives one of
        // 64.
        const size_t bytes = std::max<size_t>(text.size() + 1, size);
        char* block = (char*)LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, bytes);
        // The caller's pointer has not been written yet, so it keeps its old value on this path.
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        // The copy takes the closing zero along. After it buffer is read as the address of a char
        // pointer, which receives the block; the block then belongs to the caller, who frees it
        // with LocalFree.
        std::memcpy(block, text.c_str(), text.size() + 1);
        *(char**)buffer = block;
        return (DWORD)text.size();
    }
    // Room for the closing zero is counted: 19 characters need a size of 20, and 19 is refused.
    // Nothing is written on failure, so the caller does not get a cut text.
    if (text.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return (DWORD)text.size();
}
