// Markup written straight into the bytes of a document, byte for byte as the tree
// writer writes the same nodes in pretty form, without building the nodes first.
#pragma once

#include <memory>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_DOMElemList;

class Xe_XmlOut {
public:
    explicit Xe_XmlOut(unsigned int codePage);
    ~Xe_XmlOut();
    Xe_XmlOut(const Xe_XmlOut&) = delete;
    Xe_XmlOut& operator=(const Xe_XmlOut&) = delete;

    // A line break at the depth, then "<" and the tag.
    void Start(const Xe_WString& tag, int depth);
    void Attr(const WCHAR* name, const Xe_WString& value);
    // ">" after the attributes, or "/>" for a node without content.
    void EndStart(bool empty);
    void Text(const Xe_WString& text); // character data, encoded
    // The end tag; a line break at the depth goes first when the node has children.
    void End(const Xe_WString& tag, int depth, bool children);
    // Nodes of a tree, as the tree writer writes them at that depth.
    void List(const Xe_DOMElemList* list, int depth);
    // Appends the bytes to out; 0 when the text grew too long or memory ran out.
    int Finish(Xe_Buffer& out);

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};
