// The calling thread's last error code.
#pragma once

#include "xeport/export.h"
#include "xeport/wintypes.h"

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L

XE_PORT_KERNEL_API DWORD GetLastError();
XE_PORT_KERNEL_API void SetLastError(DWORD code);

// ---- the system's texts of its error numbers

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
#define ERROR_MR_MID_NOT_FOUND 317L

// The system's English text of an error number (FORMAT_MESSAGE_FROM_SYSTEM), ended
// by "\r\n" as the system writes it; FORMAT_MESSAGE_MAX_WIDTH_MASK gives it on one
// line without the line end. The numbers are those this layer answers (files,
// processes, modules, resources, registry, sockets, the installer's) with the texts
// the system gives them. With FORMAT_MESSAGE_ALLOCATE_BUFFER buffer is a char**
// receiving a block to free with LocalFree; otherwise the text and its terminator
// must fit in size bytes (ERROR_INSUFFICIENT_BUFFER). Answers the text's length, or 0:
// ERROR_MR_MID_NOT_FOUND for a number without a text, ERROR_RESOURCE_LANG_NOT_FOUND
// (1815) for a language other than the default ones and English,
// ERROR_INVALID_PARAMETER for texts from a string or a module (there are no message
// tables here). Inserts are never expanded.
XE_PORT_KERNEL_API DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId,
                                        DWORD languageId, char* buffer, DWORD size,
                                        void* arguments);
