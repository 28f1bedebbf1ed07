/*
 * Checks how a name becomes a socket key and path, and who may listen on that path. The key test
 * compares strings only. The listener test binds a real socket file, leaves it behind, takes it
 * over and connects to it, so it has to remove the file itself at the end.
 */
#include <xeport/usersock.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

TEST(UserSocket, ObjectKeysAreHexUpToTheirLimitThenADigest) {
    EXPECT_EQ(xeport::UserObjectKey("Demo"), "44656d6f");
    EXPECT_EQ(xeport::UserObjectKey(""), "");
    const std::string fits(24, 'a'); // 48 hex digits
    EXPECT_EQ(xeport::UserObjectKey(fits).size(), 48u);
    EXPECT_EQ(xeport::UserObjectKey(fits).find_first_not_of("61"), std::string::npos);
    // 25 bytes would need 50 hex digits, past the 48 allowed. The two names share their first 24
    // bytes, so a key that was merely cut off would make them equal.
    const std::string a = xeport::UserObjectKey(std::string(25, 'a'));
    const std::string b = xeport::UserObjectKey(std::string(24, 'a') + "b");
    EXPECT_EQ(a.size(), 48u);
    EXPECT_EQ(a[0], 'h');
    EXPECT_NE(a, b);
    // Fits every socket name the layer builds from it.
    std::string path;
    EXPECT_TRUE(xeport::UserSocketPath("msg-" + a + "-4194304", path));
}

TEST(UserSocket, AnExclusiveListenerKeepsItsNameButALeftoverIsReplaced) {
    std::string path;
    ASSERT_TRUE(xeport::UserSocketPath("exclusive-test", path));
    const int first = xeport::UserSocketListenExclusive(path);
    ASSERT_GE(first, 0);
    errno = 0;
    EXPECT_EQ(xeport::UserSocketListenExclusive(path), -1);
    EXPECT_EQ(errno, EADDRINUSE);
    // Closed without removing its file: a leftover nobody answers on.
    xeport::UserSocketClose(first);
    const int second = xeport::UserSocketListenExclusive(path);
    ASSERT_GE(second, 0);
    const int peer = xeport::UserSocketConnect(path);
    EXPECT_GE(peer, 0);
    xeport::UserSocketClose(peer);
    xeport::UserSocketClose(second);
    unlink(path.c_str());
}
