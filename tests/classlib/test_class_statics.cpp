/*
 * Runs the probe program as a separate process and compares the lines it prints with a fixed list.
 * The probe prints a plus line for a static that comes to life, then "loaded" once dlopen has
 * returned, then a minus line for a static that goes away while the process ends. A separate
 * process is needed because the last part of the output appears after the probe's main has
 * returned. Adding, removing or moving a reported static in the class library means changing the
 * list in both halves.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_Config.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "xe_run_sibling.h"

// The base library's statics come first and go last; the class library's are
// built in their fixed order and destroyed in reverse.
TEST(ClassStatics, BuiltInOrderAndDestroyedInReverse) {
    int status = 0;
    const std::vector<std::string> lines = XeRunSibling("class_statics_probe", status);
    // The status is in wait form, so it must first show a normal exit before the exit code can be
    // read. The probe exits with 1 when dlopen fails and with 2 when a write fails, and comparing
    // lines would then tell little.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string variantSize = std::to_string(sizeof(Xe_Variant));
    // Builds the same text as the probe's Describe, which adds it to plus lines whose name
    // contains "Handler" or " pool". Object sizes come from sizeof, so the list follows when a
    // class gains a field.
    const auto pool = [](const char* name, int perBlock, size_t size) {
        return std::string(" pool ") + name + ", " + std::to_string(perBlock) + " per block, object " +
               std::to_string(size);
    };
    // The second half mirrors the first around "loaded", without the pool texts. The base library
    // is folded into one line each way, and "-base" is printed when as many of its statics have
    // gone as were built.
    const std::vector<std::string> expected = {
        "+base",
        "+Xe_LogMsg::_Xe_LogMsgHandler" + pool("Xe_LogMsg", 256, sizeof(Xe_LogMsg)),
        "+catalogue accessor",
        "+Xe_CodeStr::_XeCodeStrHandler" + pool("Xe_CodeStr", 256, sizeof(Xe_CodeStr)),
        "+empty code pair",
        "+empty code text",
        "+Xe_Message::_XeMessageHandler" + pool("Xe_Message", 128, sizeof(Xe_Message)),
        "+message-list pool" + pool("Xe_Result", 64, sizeof(Xe_MessageList)),
        "+Xe_NamedStr::_XeNamedStrHandler" + pool("Xe_NamedStr", 512, sizeof(Xe_NamedStr)),
        "+empty named text",
        "+Xe_NamedStrList::_XeNamedStrListHandler" +
            pool("Xe_NamedStrList", 256, sizeof(Xe_NamedStrList)),
        "+Xe_Variant::_XeNullVariant",
        "+Xe_Variant::_XeVariantHandler pool Xe_Variant, 512 per block, object " + variantSize,
        "+container registry",
        "+container registry lock",
        "+Xe_DomainElement::_XeDomainElemHandler" +
            pool("Xe_DomainElement", 128, sizeof(Xe_DomainElement)),
        "+Xe_DomainElemList::_XeDomainElemListHandler" +
            pool("Xe_DomainElemList", 128, sizeof(Xe_DomainElemList)),
        "+Xe_DOMElement::_XeDOMElemHandler" + pool("Xe_DOMElement", 256, sizeof(Xe_DOMElement)),
        "+Xe_DOMElemList::_XeDOMElemListHandler" +
            pool("Xe_DOMElemList", 256, sizeof(Xe_DOMElemList)),
        "+Xe_ColInfo::_XeNullColInfo",
        "+Xe_ColInfo::_XeColInfoHandler" + pool("Xe_ColInfo", 128, sizeof(Xe_ColInfo)),
        "+Xe_Dataset::_XeNullDataset",
        "+Xe_Dataset::_XeDatasetHandler" + pool("Xe_Dataset", 64, sizeof(Xe_Dataset)),
        "+Xe_Record::_XeNullRecord",
        "+Xe_Record::_XeRecordHandler" + pool("Xe_Record", 256, sizeof(Xe_Record)),
        "+Xe_Variable::_XeVariableHandler" + pool("Xe_Variable", 128, sizeof(Xe_Variable)),
        "+Xe_ConfigSection::_Xe_ConfigSectionHandler" +
            pool("Xe_ConfigSection", 256, sizeof(Xe_ConfigSection)),
        "loaded",
        "-Xe_ConfigSection::_Xe_ConfigSectionHandler",
        "-Xe_Variable::_XeVariableHandler",
        "-Xe_Record::_XeRecordHandler",
        "-Xe_Record::_XeNullRecord",
        "-Xe_Dataset::_XeDatasetHandler",
        "-Xe_Dataset::_XeNullDataset",
        "-Xe_ColInfo::_XeColInfoHandler",
        "-Xe_ColInfo::_XeNullColInfo",
        "-Xe_DOMElemList::_XeDOMElemListHandler",
        "-Xe_DOMElement::_XeDOMElemHandler",
        "-Xe_DomainElemList::_XeDomainElemListHandler",
        "-Xe_DomainElement::_XeDomainElemHandler",
        "-container registry lock",
        "-container registry",
        "-Xe_Variant::_XeVariantHandler",
        "-Xe_Variant::_XeNullVariant",
        "-Xe_NamedStrList::_XeNamedStrListHandler",
        "-empty named text",
        "-Xe_NamedStr::_XeNamedStrHandler",
        "-message-list pool",
        "-Xe_Message::_XeMessageHandler",
        "-empty code text",
        "-empty code pair",
        "-Xe_CodeStr::_XeCodeStrHandler",
        "-catalogue accessor",
        "-Xe_LogMsg::_Xe_LogMsgHandler",
        "-base",
    };
    // Comparing whole vectors makes an extra, missing or swapped line fail too.
    EXPECT_EQ(lines, expected);
}
