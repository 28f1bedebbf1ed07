// The process-wide object table: objects that must travel as numbers (script
// values, message parameters) are handed out as 32-bit ids, never as pointers.
// An id resolves only with the kind it was added under; once removed it resolves to
// nothing, and the slot's next object gets another id (a generation in the id), so
// a number kept too long, or made up, reaches no object. Ids are never 0 and read as
// positive 32-bit numbers. The table has its own lock: any thread may add, read and
// remove; the objects themselves are not owned and not locked.
#pragma once

#include "xeport/export.h"
#include "xeport/wintypes.h"

typedef uint32_t UINT32;

// The kinds of object that travel by id.
#define XE_OBJKIND_GRIDCALL 1       // a grid's in-process test-adapter call
#define XE_OBJKIND_EXCEL 2          // a spreadsheet connection handed to an export
#define XE_OBJKIND_EXPORTPROGRESS 3 // an export's progress dialog

// The id of a new entry for the object, 0 when the table is full, the object is null
// or the kind is 0.
XE_PORT_KERNEL_API UINT32 XeObjectAdd(UINT32 kind, void* object);
// The object of a live id added under the kind; null for 0, a removed id, an id
// never handed out or one of another kind.
XE_PORT_KERNEL_API void* XeObjectGet(UINT32 kind, UINT32 id);
// Ends an id; TRUE when it was live.
XE_PORT_KERNEL_API BOOL XeObjectRemove(UINT32 id);
