#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Xe_Variant.h"
#include "xe_run_sibling.h"

// The base library's statics come first and go last; the class library's are
// built in their fixed order and destroyed in reverse.
TEST(ClassStatics, BuiltInOrderAndDestroyedInReverse) {
    int status = 0;
    const std::vector<std::string> lines = XeRunSibling("class_statics_probe", status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string variantSize = std::to_string(sizeof(Xe_Variant));
    const std::vector<std::string> expected = {
        "+base",
        "+Xe_Variant::_XeNullVariant",
        "+Xe_Variant::_XeVariantHandler pool Xe_Variant, 512 per block, object " + variantSize,
        "+container registry",
        "+container registry lock",
        "loaded",
        "-container registry lock",
        "-container registry",
        "-Xe_Variant::_XeVariantHandler",
        "-Xe_Variant::_XeNullVariant",
        "-base",
    };
    EXPECT_EQ(lines, expected);
}
