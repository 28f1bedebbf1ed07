// Local files behind file URLs, shared by the adapters that answer them: a file
// read whole, and a form file read with its script into one window document.
#pragma once

#include <string>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_HttpLocalFile {
public:
    // The file whole in the buffer: its size, -1 when it does not open, -2 (and
    // nothing kept) when it holds more than the class library's HTTP body limit.
    static long ReadWholeFile(const Xe_WString& path, Xe_Buffer& buffer);

    // A form file (a name holding ".sxml", or a name without "." that opens with
    // ".sxml" added) comes back wrapped with the script of the same name from the
    // script folder; any other file as read, a name without "." trying ".xml" added.
    // 0 with the body, or -1 when nothing could be read or a file is past the body
    // limit. tried is the last path tried in both cases.
    static int ReadForm(const std::u16string& path, const std::u16string& scriptFolder,
                        const char* charset, Xe_Buffer& body, std::u16string& tried);

    // The window document of a form and its script (an empty script: the form
    // alone), declared in the charset.
    static void WrapForm(const Xe_Buffer& form, const Xe_Buffer& script, const char* charset,
                         Xe_Buffer& out);

};
