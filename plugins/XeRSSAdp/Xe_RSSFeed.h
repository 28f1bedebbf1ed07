// Feed documents into datasets: the code page a feed's bytes declare, and the rows
// and channel constants of an RSS or RDF feed.
#pragma once

#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_WString.h"

class IXMLDOMDocument;
class Xe_Dataset;

class Xe_RSSFeed {
public:
    // The code page named by the encoding of the first "<?...?>" declaration: a
    // number as itself, a charset name through the code-page table; 0 (the locale
    // code page) without a declaration, without an encoding or for an unknown name.
    static unsigned SniffCodePage(const BYTE* bytes, long length);
    // The feed's bytes as text in the code page they declare.
    static Xe_WString DecodeBody(const Xe_Buffer& body);

    // Fills the dataset from the document. type 1 (Load) empties it first: rows
    // only with a fixed layout, rows and columns without. With a fixed layout only
    // existing columns and constant columns take values; without, the feed makes
    // them.
    static void Fill(IXMLDOMDocument* document, Xe_Dataset* dataset, bool fixedLayout, int type);
};
