// Small text helpers of the adapter base: keywords compared as ASCII without
// regard to case, whole words, and numbers written as SQL literals.
#pragma once

#include "XeBaseLib/Xe_BaseDefs.h"

class Xe_Variant;

namespace xe_adapterdb {

// 1 when the n characters at text begin with the ASCII word (lower case), any case.
bool AsciiNoCaseAt(const WCHAR* text, int n, const char* word);

// 1 when the word (lower case ASCII) stands at text[i] as a whole word: its
// neighbours are no letters, digits, "_", "$", "#" or characters from 0x80 on.
bool IsWordAt(const WCHAR* text, int n, int i, const char* word);

// The literal of an INTEGER, DECIMAL or CURRENCY value in C-locale form (the
// shortest text that reads back as the same number); its length, or 0 when the
// number has none (not finite).
int NumberLiteral(const Xe_Variant& value, char* out, int size);

} // namespace xe_adapterdb
