// Xe_SqlCheck: the one checker of values that the SQL builders write into
// statement text where a name or a keyword stands. A value passes only when it
// can be nothing but that: never a quote, a separator, a comment or a second
// statement. SQL text the client gives as such (conditions, column lists,
// defaults) is not checked: running it is the builder's job.
#pragma once

#include "XeBaseLib/Xe_WString.h"

#include <xeport/export.h>

class XE_VISIBLE Xe_SqlCheck {
public:
    // A name: up to three parts joined by ".", each plain (letters of any script,
    // digits, "_", "$", "#", not starting with a digit) or enclosed in double
    // quotes, "[ ]" or back quotes with no quote mark, bracket or control
    // character inside.
    static bool IsIdentifier(const Xe_WString& text);
    // A column id that becomes a :placeholder: ASCII letters, digits and "_".
    static bool IsColumnId(const Xe_WString& text);
    // A column type: words of letters, digits, "_" and blanks, beginning with a
    // letter, with at most one "( … )" of letters, digits, "," and blanks.
    static bool IsTypeName(const Xe_WString& text);
    // A length: letters, digits, "," and blanks.
    static bool IsLength(const Xe_WString& text);
    // The type of object Drop drops: words of letters, "_" and blanks.
    static bool IsDropType(const Xe_WString& text);
    // A number as Xe_WString::IsNumber reads one: an optional sign, then digits
    // and points.
    static bool IsNumber(const Xe_WString& text);
};
