// What the SOAP layer's files share privately.
#pragma once

#include <xeport/inet.h>

#include <string>

namespace xeport::soap {

// The rest of an answer's body, under the document size limit. 0, or -1.
int ReadBody(xeport::inet::Transfer& transfer, std::string& bytes, std::u16string& error);

} // namespace xeport::soap
