// Window-option texts of the Open and Dialog calls and of window descriptions:
// items separated by ",", each "name=value" (double quotes group); a text of one
// item is also read as a list of name=value pairs separated by blanks
// ("title=false status=true").
#pragma once

#include <functional>

#include "XeBaseLib/Xe_WString.h"

// Hands every name and value, both trimmed, to set, in the order they are read:
// the pairs of a one-item text first, then the items.
void XeEachWindowOption(const WCHAR* text,
                        const std::function<void(const Xe_WString& name, const Xe_WString& value)>& set);

class Xe_WStrList;
// The items of the form name=value (quotes keeping an "=" of a value), both parts
// trimmed; an item of more or fewer parts names nothing.
void XeEachNameValue(const Xe_WStrList& items,
                     const std::function<void(const Xe_WString& name, const Xe_WString& value)>& set);

// An option's boolean: 0 for "FALSE" or "0" (without regard to case), else 1.
int XeOptionBool(const Xe_WString& value);
