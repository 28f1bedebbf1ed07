// Connection strings of ODBC data sources: "key=value" pairs joined by ";", a value
// in braces keeping its ";" (a "}" inside doubled). The adapter reads them to find
// the keys it must not repeat and writes the login pairs so that any password
// arrives as one value.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xe_odbc {

using Pair = std::pair<std::u16string, std::u16string>;

// The pairs of a connection string in their order: keys without their edge
// blanks, values as written or, when braced, without the braces and with "}}"
// read as "}". Pieces without "=" are keys with an empty value; empty pieces go.
std::vector<Pair> ParsePairs(std::u16string_view text);

// "key=value", the value braced when it holds ";", "{" or "}" or begins or ends
// with a blank.
std::u16string WritePair(std::u16string_view key, std::u16string_view value);

// 1 when a pair's key equals the key without regard to ASCII case.
int HasKey(const std::vector<Pair>& pairs, std::u16string_view key);

// The connection string with ";UID=user;PWD=password" appended when the user and
// the string are not empty and the string has no UID key; else unchanged.
std::u16string AppendLogin(std::u16string_view text, std::u16string_view user,
                           std::u16string_view password);

// The connection string of the settings: the ConnectionString's text, with the
// paths of DBQ, "Data Source", DBF and SourceDB made full under the base folder when
// isFilePath is "true" in any case and a base is given.
std::u16string ConnectionFromSettings(std::u16string_view text, std::u16string_view isFilePath,
                                      const std::u16string* base);

// 1 when the text names Oracle (in any case).
int NamesOracle(std::u16string_view text);

} // namespace xe_odbc
