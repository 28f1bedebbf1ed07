// The file format of saved subtrees (RegSaveKeyW, RegRestoreKeyW, RegLoadKeyW).
//
// All numbers little-endian. A file is
//   magic "KvRegKey", u32 version (1), u32 flags (0),
//   the saved key (the root of the subtree),
//   u32 CRC-32 (zlib's) of every byte before it.
// A key is
//   u16 name length, the name (UTF-16 code units), u16 class length, the class,
//   u64 last write time (FILETIME units), u32 value count, the values,
//   u32 subkey count, the subkeys.
// A value is
//   u16 name length, the name, u32 type, u32 data size, the data bytes.
// The root's name is informative (restoring keeps the target's own name). Readers
// take nothing on trust: lengths, counts, names (key names 1 to 255 characters
// without separators, no duplicates without regard to case, no zero characters),
// nesting and the checksum are all checked before anything is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <xeport/wintypes.h>

namespace xeport::reg {

struct SavedValue {
    std::u16string name;
    DWORD type = 0;
    std::string data;
};

struct SavedKey {
    std::u16string name;
    std::u16string cls;
    int64_t mtime = 0;
    std::vector<SavedValue> values;
    std::vector<SavedKey> subkeys;
};

// Largest file read back, so that a huge foreign file cannot exhaust memory.
constexpr size_t kMaxSavedFile = 64u << 20;

std::string SerializeSavedKey(const SavedKey& root);

// ERROR_SUCCESS, or ERROR_NOT_REGISTRY_FILE for anything but a sound file whose
// subtree nests at most maxDepth levels below its root.
LONG ParseSavedKey(const void* data, size_t size, int maxDepth, SavedKey* root);

} // namespace xeport::reg
