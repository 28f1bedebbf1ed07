// Names and paths of the registry: case folding, the blobs the store compares,
// path splitting and file names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <xeport/lasterror.h>
#include <xeport/utf.h>
#include <xeport/wintypes.h>

namespace xeport::reg {

constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
constexpr int kMaxDepth = 512;

// Names compare equal when their simple case foldings are equal. The store keeps
// that folding as a blob (UTF-16 big-endian, so that bytewise comparison is code
// unit order) and, for ordering, the upper case of the folding.
std::string FoldBlob(std::u16string_view name);
std::string SortBlob(std::u16string_view name);

// UTF-16 text as little-endian bytes and back (the store's name columns).
std::string ToBlob(std::u16string_view s);
std::u16string FromBlob(const void* data, size_t bytes);

bool IsSeparator(char16_t c);

// Splits a key path at "\" and "/", skipping empty components. ERROR_SUCCESS, or
// ERROR_INVALID_PARAMETER for a component longer than a key name may be.
LONG SplitPath(LPCWSTR path, std::vector<std::u16string>* parts);

// A valid key name: 1 to 255 characters, no separator.
bool IsValidKeyName(std::u16string_view name);

// A file name from a caller: UTF-8, with "\" taken as a separator like "/".
std::string NativePath(LPCWSTR file);

size_t Length(LPCWSTR s);

} // namespace xeport::reg
