// The installer's LocalLow folder is the runtime's own data folder: "%USERAPP%" paths
// and caches the installer writes are the ones the runtime reads.
#include <gtest/gtest.h>

#include "installer/env/Xe_KvpConfiguration.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "xeport/utf.h"

namespace {

TEST(ConfigurationAndRuntime, LocalLowIsTheRuntimesUserFolder) {
    Xe_KvpConfiguration c;
    const std::u16string runtime = Xe_GetUserApp();
    ASSERT_FALSE(runtime.empty());
    EXPECT_EQ(xeport::Utf16ToUtf8(runtime), std::string(c.GetLocalLowFolder(0)));
    Xe_AString out;
    c.ExpandAlias("%USERAPP%x", out, 0);
    EXPECT_EQ(xeport::Utf16ToUtf8(runtime) + "x", std::string(out));
}

} // namespace
