/*
 * Checks that data sealed by CryptProtectData opens again with the same entropy, and is refused
 * once the blob, the entropy or the mode of the key file changes. Protect and Unprotect wrap the
 * two calls for the tests, turning strings into blobs and copying the result out before freeing
 * it. Both tests rely on one key file under XDG_CONFIG_HOME; the second loosens its mode and then
 * restores it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <xeport/dpapi.h>
#include <xeport/lasterror.h>

namespace {

// Gives an empty string on failure. Empty entropy is passed as a null pointer, not as a blob of
// length zero.
std::string Protect(const std::string& text, const std::string& entropy) {
    DATA_BLOB in{static_cast<DWORD>(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
    DATA_BLOB ent{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(const_cast<char*>(entropy.data()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, entropy.empty() ? nullptr : &ent, nullptr, nullptr, 0, &out)) return {};
    std::string blob(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return blob;
}

bool Unprotect(const std::string& blob, const std::string& entropy, std::string& text) {
    DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
    DATA_BLOB ent{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(const_cast<char*>(entropy.data()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, entropy.empty() ? nullptr : &ent, nullptr, nullptr, 0, &out)) return false;
    text.assign(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return true;
}

} // namespace

TEST(DataProtection, RoundTripsUnderAPrivateUserKey) {
    const std::string blob = Protect("user:secret", "");
    // The text has 11 bytes and the rest is a fixed 32, so n bytes of text give n + 32: there is
    // no padding.
    ASSERT_EQ(4u + 12 + 11 + 16, blob.size());
    EXPECT_EQ(std::string::npos, blob.find("secret"));
    std::string text;
    ASSERT_TRUE(Unprotect(blob, "", text));
    EXPECT_EQ("user:secret", text);
    EXPECT_NE(blob, Protect("user:secret", "")); // a fresh nonce each time

    struct stat st;
    const std::string key = std::string(std::getenv("XDG_CONFIG_HOME")) + "/kestrova/userkey";
    ASSERT_EQ(0, ::stat(key.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ(32, st.st_size);
}

TEST(DataProtection, RefusesChangedBlobsOtherEntropyAndOpenKeys) {
    const std::string blob = Protect("abc", "e1");
    std::string text;
    EXPECT_TRUE(Unprotect(blob, "e1", text));
    EXPECT_FALSE(Unprotect(blob, "e2", text));
    EXPECT_EQ((DWORD)ERROR_INVALID_DATA, GetLastError());
    // Flips the lowest bit of one byte at a time, so no byte of the blob may go unchecked, its
    // first four included.
    for (size_t i = 0; i < blob.size(); ++i) {
        std::string changed = blob;
        changed[i] ^= 1;
        EXPECT_FALSE(Unprotect(changed, "e1", text)) << i;
    }
    // 20 bytes are fewer than the fixed 32, so the length must be checked before the parts are
    // split off.
    EXPECT_FALSE(Unprotect(blob.substr(0, 20), "e1", text));
    const std::string key = std::string(std::getenv("XDG_CONFIG_HOME")) + "/kestrova/userkey";
    ::chmod(key.c_str(), 0644);
    // The same blob opened a moment ago, so the key file's mode must be looked at again on later
    // calls. The error differs from that of a damaged blob.
    EXPECT_FALSE(Unprotect(blob, "e1", text));
    EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
    ::chmod(key.c_str(), 0600);
    // The refusal must leave the key itself as it was, or older blobs would be lost.
    EXPECT_TRUE(Unprotect(blob, "e1", text));
}
