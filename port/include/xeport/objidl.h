// Streams: ISequentialStream and IStream, the stream over a global memory block
// (CreateStreamOnHGlobal), and storages of named streams (IStorage; one kept in
// memory: xeport::CreateMemoryStorage).
#pragma once

#include "xeport/clock.h"
#include "xeport/com.h"
#include "xeport/globalmem.h"

union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
};
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};

typedef enum tagSTREAM_SEEK { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 } STREAM_SEEK;
typedef enum tagSTGTY { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 } STGTY;
typedef enum tagSTATFLAG { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1, STATFLAG_NOOPEN = 2 } STATFLAG;
typedef enum tagSTGC { STGC_DEFAULT = 0, STGC_OVERWRITE = 1, STGC_ONLYIFCURRENT = 2 } STGC;
typedef enum tagLOCKTYPE { LOCK_WRITE = 1, LOCK_EXCLUSIVE = 2, LOCK_ONLYONCE = 4 } LOCKTYPE;

#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_SHARE_DENY_NONE 0x00000040L
#define STGM_SHARE_DENY_READ 0x00000030L
#define STGM_SHARE_DENY_WRITE 0x00000020L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_CREATE 0x00001000L
#define STGM_DIRECT 0x00000000L
#define STGM_TRANSACTED 0x00010000L

struct STATSTG {
    LPOLESTR pwcsName; // from CoTaskMemAlloc, null with STATFLAG_NONAME
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

#define STG_E_INVALIDFUNCTION XE_HR(0x80030001)
#define STG_E_FILENOTFOUND XE_HR(0x80030002)
#define STG_E_INVALIDHANDLE XE_HR(0x80030006)
#define STG_E_INSUFFICIENTMEMORY XE_HR(0x80030008)
#define STG_E_INVALIDPOINTER XE_HR(0x80030009)
#define STG_E_WRITEFAULT XE_HR(0x8003001D)
#define STG_E_READFAULT XE_HR(0x8003001E)
#define STG_E_INVALIDPARAMETER XE_HR(0x80030057)
#define STG_E_MEDIUMFULL XE_HR(0x80030070)
#define STG_E_INVALIDFLAG XE_HR(0x800300FF)
#define STG_E_REVERTED XE_HR(0x80030102)
#define STG_E_CANTSAVE XE_HR(0x80030103)
#define STG_E_OLDFORMAT XE_HR(0x80030104)
#define STG_E_INVALIDHEADER XE_HR(0x800300FB)
#define STG_E_FILEALREADYEXISTS XE_HR(0x80030050)
#define STG_E_INVALIDNAME XE_HR(0x800300FC)

extern "C" XE_PORT_COM_API const IID IID_ISequentialStream;
extern "C" XE_PORT_COM_API const IID IID_IStream;

class ISequentialStream : public IUnknown {
public:
    // Reads fewer bytes than asked (S_OK) only at the end of the stream.
    STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) PURE;
    STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) PURE;
};

class IStream : public ISequentialStream {
public:
    STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) PURE;
    STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) PURE;
    STDMETHOD(CopyTo)(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                      ULARGE_INTEGER* pcbWritten) PURE;
    STDMETHOD(Commit)(DWORD grfCommitFlags) PURE;
    STDMETHOD(Revert)() PURE;
    STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) PURE;
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) PURE;
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) PURE;
    STDMETHOD(Clone)(IStream** ppstm) PURE;
};
typedef IStream* LPSTREAM;

extern "C" XE_PORT_COM_API const IID IID_IStorage;

class IEnumSTATSTG;
class IStorage;
typedef OLECHAR** SNB;

class IStorage : public IUnknown {
public:
    STDMETHOD(CreateStream)
    (const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2, IStream** ppstm) PURE;
    STDMETHOD(OpenStream)
    (const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2, IStream** ppstm) PURE;
    STDMETHOD(CreateStorage)
    (const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2, IStorage** ppstg) PURE;
    STDMETHOD(OpenStorage)
    (const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved,
     IStorage** ppstg) PURE;
    STDMETHOD(CopyTo)
    (DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) PURE;
    STDMETHOD(MoveElementTo)
    (const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName, DWORD grfFlags) PURE;
    STDMETHOD(Commit)(DWORD grfCommitFlags) PURE;
    STDMETHOD(Revert)() PURE;
    STDMETHOD(EnumElements)
    (DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) PURE;
    STDMETHOD(DestroyElement)(const OLECHAR* pwcsName) PURE;
    STDMETHOD(RenameElement)(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) PURE;
    STDMETHOD(SetElementTimes)
    (const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME* patime,
     const FILETIME* pmtime) PURE;
    STDMETHOD(SetClass)(REFCLSID clsid) PURE;
    STDMETHOD(SetStateBits)(DWORD grfStateBits, DWORD grfMask) PURE;
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) PURE;
};
typedef IStorage* LPSTORAGE;

extern "C" {
// A stream over the block (a new movable block when mem is null), starting at
// offset 0; its size is the block's size. Writing past the end grows the block.
// With deleteOnRelease the block is freed when the last stream on it goes.
// Clones share the block and have their own position.
XE_PORT_COM_API HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease,
                                              LPSTREAM* out);
XE_PORT_COM_API HRESULT GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* out);
}

namespace xeport {
// A read-write stream holding a copy of the bytes (a null data with size 0 is
// an empty stream); the same kind of stream as CreateStreamOnHGlobal gives.
XE_PORT_COM_API HRESULT CreateStreamOnBytes(const void* data, size_t size, IStream** out);
// A storage kept in memory holding named streams (no sub-storages: STG_E_INVALIDFUNCTION).
// CreateStream makes a stream (STG_E_FILEALREADYEXISTS for a name in use unless
// STGM_CREATE, which empties it); OpenStream gives the named stream at offset 0
// (STG_E_FILENOTFOUND when there is none); the streams share their data with the
// storage, so what one writes the next open reads. Names compare without regard to
// case; the empty name is STG_E_INVALIDNAME.
XE_PORT_COM_API HRESULT CreateMemoryStorage(IStorage** out);
} // namespace xeport
