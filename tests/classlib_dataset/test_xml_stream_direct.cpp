// The XML stream is written straight out without a document tree; here the bytes
// are compared with the tree the same datasets build (SaveDataXml2 into a document,
// written by the document writer), over random datasets in every mode, in UTF-8
// and in one-byte and double-byte code pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "xe_xml_stream_test.h"

using namespace xe_xml_stream_test;

TEST(XmlStreamDirect, WritesTheBytesOfTheTree) {
    struct Target {
        unsigned cp;
        const WCHAR* encoding;
    } const targets[] = {{65001, nullptr}, {1252, nullptr}, {949, u"euc-kr"}, {65001, u"UTF-8"}};
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        Xe_VariableList vars;
        Xe_DatasetList list;
        RandomLists(seed, vars, list);
        const Target& t = targets[seed % 4];
        for (int mode : {0, 1, 2})
            for (int lcid : {-1, 1031}) {
                Xe_Buffer direct, tree;
                const int r = XeXmlStreamSave2(vars, list, direct, t.cp, t.encoding, mode, lcid);
                const int want = TreeSave(vars, list, tree, t.cp, t.encoding, mode, lcid);
                ASSERT_EQ(r, want) << "seed " << seed << " mode " << mode << " lcid " << lcid;
                ASSERT_EQ(Bytes(direct), Bytes(tree))
                    << "seed " << seed << " mode " << mode << " lcid " << lcid;
            }
    }
}

TEST(XmlStreamDirect, EmptyListsAndDatasets) {
    Xe_VariableList none;
    Xe_DatasetList empty;
    Xe_Buffer direct, tree;
    ASSERT_EQ(XeXmlStreamSave2(none, empty, direct, 65001, nullptr, 0, -1),
              TreeSave(none, empty, tree, 65001, nullptr, 0, -1));
    EXPECT_EQ(Bytes(direct), Bytes(tree));
    EXPECT_NE(Bytes(direct).find("<root/>"), std::string::npos);
    Xe_Dataset bare;
    bare.SetId(u"B");
    empty.AddDataset(u"B", &bare);
    ASSERT_EQ(XeXmlStreamSave2(none, empty, direct, 65001, nullptr, 1, -1),
              TreeSave(none, empty, tree, 65001, nullptr, 1, -1));
    EXPECT_EQ(Bytes(direct), Bytes(tree));
    EXPECT_NE(Bytes(direct).find("<dataset id=\"B\"/>"), std::string::npos);
}
