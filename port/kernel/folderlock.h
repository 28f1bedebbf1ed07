// The lock of the per-user socket folder: held while a process decides something
// other processes of the user decide too (who made a name first, whether a socket
// file is a leftover), so that two of them never both win.
#pragma once

#include <string>

namespace xeport::kernel {

class FolderLock {
public:
    // Waits for the lock of folder (its file ".lock", made when missing).
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace xeport::kernel
