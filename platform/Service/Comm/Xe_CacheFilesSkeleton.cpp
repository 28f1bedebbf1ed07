// Placeholder bodies of cache files and the session key file. Each answers the base value
// the operation is given, else a neutral one; the work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_CacheMng.h"

Xe_WString Xe_CacheMng::GetCacheFilePath(Xe_CommParam*) {
    return Xe_WString();
}

int Xe_CacheMng::WriteCacheFile(const Xe_WString&, const Xe_WString&, const Xe_WString&,
                                const Xe_WString&, const Xe_Buffer&, int, int, int,
                                const Xe_WString&, DWORD, const Xe_WString&, int) {
    return -1;
}

int Xe_CacheMng::ReadCacheFile(const Xe_WString&, const Xe_WString&, const Xe_WString&,
                               const Xe_WString&, const Xe_WString&, Xe_Buffer&, Xe_WString&, int,
                               int, int&, Xe_WString&, DWORD&) {
    return 0;
}

void Xe_CacheMng::DeleteCacheFile(const Xe_WString&, const Xe_WString&, const Xe_WString&,
                                  const Xe_WString&, int, int) {}

LONG Xe_CacheMng::DeleteFiles(Xe_AppGroup*, int) {
    return 0;
}

LONG Xe_CacheMng::DeleteDirnFiles(const Xe_WString&) {
    return 0;
}

LONG Xe_CacheMng::InitSessionFiles(const Xe_WString&) {
    return 0;
}
