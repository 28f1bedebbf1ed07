// Results of the binary document form's readers (Xe_XmlDOM::LoadBin and the
// element and list forms): a buffer that ends inside the form, or holds a length
// that the form cannot hold, is damaged; the reader then leaves what it was reading
// empty, so a damaged buffer never reads as a partial document.
#pragma once

enum {
    XE_XMLBIN_NOT_BINARY = -1, // the buffer does not start with the magic FF 21
    XE_XMLBIN_DAMAGED = -2     // cut short or broken inside the form
};
