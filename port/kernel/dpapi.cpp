// Per-user data protection: AES-256-GCM with a key file private to the user.
#include "xeport/dpapi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "xeport/lasterror.h"
#include "xeport/userfolders.h"

namespace {

// A protected blob is magic, nonce, body and tag in that order. The body is as long as the input,
// so the blob is 4 + 12 + 16 = 32 bytes longer: 10 bytes in give 42 out.
constexpr size_t kKey = 32, kNonce = 12, kTag = 16;
// Four separate characters, so there is no closing zero and sizeof gives 4.
constexpr char kMagic[4] = {'X', 'E', 'P', '1'};

// The name is joined without a separator, so the folder has to end in a slash. An empty result
// means no folder is known, and UserKey then fails.
std::string KeyPath() {
    const std::string folder = xeport::UserSettingsFolder();
    return folder.empty() ? std::string() : folder + "userkey";
}

// A read may give fewer bytes than asked, hence the loop; a file that ends before n bytes counts
// as failure.
bool ReadAll(int fd, unsigned char* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, out + got, n - got);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// The user's key, made once (O_EXCL: two processes that race agree on the file
// that won).
bool UserKey(unsigned char key[kKey]) {
    // Threads share one process id and so one temporary name below; the lock keeps them from
    // colliding on it.
    static std::mutex lock;
    std::lock_guard<std::mutex> g(lock);
    const std::string path = KeyPath();
    if (path.empty()) return false;
    // A symbolic link in the key's place fails here with ELOOP, not ENOENT, so no new key is made
    // over it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        const std::string dir = path.substr(0, path.rfind('/'));
        ::mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
        ::mkdir(dir.c_str(), 0700);
        // The key is written and synced under this name first, so a reader never finds a
        // half-written file at the final path.
        const std::string tmp = path + ".new." + std::to_string(::getpid());
        const int w = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (w < 0) return false;
        unsigned char fresh[kKey];
        bool ok = RAND_bytes(fresh, kKey) == 1 && ::write(w, fresh, kKey) == static_cast<ssize_t>(kKey) &&
                  ::fsync(w) == 0;
        ::close(w);
        // link fails when another process made the key first; its key holds.
        if (ok) ::link(tmp.c_str(), path.c_str());
        ::unlink(tmp.c_str());
        // Read back from the final path instead of using fresh, so the loser of a race gets the
        // winner's key.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) return false;
    // fstat looks at the open descriptor, so the file checked is the file read. Mode 0640 is
    // refused, as 0640 & 077 is 040.
    struct stat st;
    // A key others can read, or that is not the user's, protects nothing.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
                    (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(kKey) && ReadAll(fd, key, kKey);
    ::close(fd);
    return ok;
}

// Blocks of the local heap, as callers free them with LocalFree.
BYTE* Alloc(size_t n) { return static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, n ? n : 1)); }

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

} // namespace

BOOL CryptProtectData(DATA_BLOB* in, const WCHAR*, DATA_BLOB* entropy, void*, void*, DWORD, DATA_BLOB* out) {
    if (!in || !out || (in->cbData && !in->pbData)) return Fail(ERROR_INVALID_PARAMETER);
    unsigned char key[kKey];
    if (!UserKey(key)) return Fail(ERROR_ACCESS_DENIED);
    const size_t total = sizeof kMagic + kNonce + in->cbData + kTag;
    BYTE* blob = Alloc(total);
    std::memcpy(blob, kMagic, sizeof kMagic);
    BYTE* nonce = blob + sizeof kMagic;
    BYTE* body = nonce + kNonce;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // A new random nonce for each blob: GCM gives up its protection when a nonce repeats under one
    // key.
    bool ok = ctx && RAND_bytes(nonce, kNonce) == 1 &&
              EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce) == 1;
    // With a null output GCM only authenticates the bytes. The entropy is not stored in the blob,
    // so the caller must give the same bytes to decrypt.
    if (ok && entropy && entropy->cbData)
        ok = EVP_EncryptUpdate(ctx, nullptr, &len, entropy->pbData, static_cast<int>(entropy->cbData)) == 1;
    if (ok && in->cbData) ok = EVP_EncryptUpdate(ctx, body, &len, in->pbData, static_cast<int>(in->cbData)) == 1;
    // The tag exists only after the final step, so it is fetched last.
    ok = ok && EVP_EncryptFinal_ex(ctx, body + in->cbData, &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTag, body + in->cbData) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, kKey);
    if (!ok) {
        LocalFree(blob);
        return Fail(ERROR_INVALID_DATA);
    }
    out->pbData = blob;
    out->cbData = static_cast<DWORD>(total);
    return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* in, WCHAR** description, DATA_BLOB* entropy, void*, void*, DWORD,
                        DATA_BLOB* out) {
    if (description) *description = nullptr;
    if (!in || !out || (in->cbData && !in->pbData)) return Fail(ERROR_INVALID_PARAMETER);
    // The length test comes first: it keeps memcmp inside the input and the subtraction for n from
    // wrapping.
    if (in->cbData < sizeof kMagic + kNonce + kTag || std::memcmp(in->pbData, kMagic, sizeof kMagic) != 0)
        return Fail(ERROR_INVALID_DATA);
    unsigned char key[kKey];
    if (!UserKey(key)) return Fail(ERROR_ACCESS_DENIED);
    const BYTE* nonce = in->pbData + sizeof kMagic;
    const BYTE* body = nonce + kNonce;
    const size_t n = in->cbData - sizeof kMagic - kNonce - kTag;
    BYTE* plain = Alloc(n);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce) == 1;
    if (ok && entropy && entropy->cbData)
        ok = EVP_DecryptUpdate(ctx, nullptr, &len, entropy->pbData, static_cast<int>(entropy->cbData)) == 1;
    if (ok && n) ok = EVP_DecryptUpdate(ctx, plain, &len, body, static_cast<int>(n)) == 1;
    // The final step compares the tag, so it must be set before. Until that succeeds the plain
    // bytes are unverified, which is why a failure wipes them.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTag, const_cast<BYTE*>(body + n)) == 1 &&
         EVP_DecryptFinal_ex(ctx, plain + n, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, kKey);
    if (!ok) {
        OPENSSL_cleanse(plain, n);
        LocalFree(plain);
        return Fail(ERROR_INVALID_DATA);
    }
    out->pbData = plain;
    out->cbData = static_cast<DWORD>(n);
    return TRUE;
}

