// Downloads for component tests: the component folder, the platform's HTTP adapter and a
// cache of each test's own, so that a component's file or URL goes through the form's
// script loader to a loopback server.
#pragma once

#include <gtest/gtest.h>
#include <xeport/module.h>

#include <cstdlib>
#include <string>

#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "xe_bin_dir.h"

namespace downloadtest {

// Sets the global up for downloads into a cache named after the prefix and the test.
inline void Ready(Xe_PlatformGlobal& global, const char* prefix) {
    ASSERT_TRUE(xeport::ComponentFolderAdd(XeBinDir().c_str()));
    Xe_ProtocolAdpWrapMng* protocols = global.GetProtocolMng();
    protocols->Init(2, 30, u"agent", XeBinDir().c_str(), nullptr, 0);
    protocols->SetContainer(&global);
    ASSERT_EQ(0, protocols->MakeDefaultAdaptor(&global));
    Xe_CacheMng* cache = global.GetCacheMng();
    cache->m_pProtocols = protocols;
    const char* base = getenv("XDG_CACHE_HOME");
    const std::string root = std::string(base ? base : "/tmp") + "/" + prefix + "-cache-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    cache->m_strCacheRoot = Xe_WString(root.c_str(), -1, 65001);
}

} // namespace downloadtest
