// File versions from the ELF note ".note.xe.version" (xeport/version.h). Every read is
// checked against the file's size; nothing of the file is mapped or run.
#include "xeport/version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "xeport/codepage.h"
#include "xeport/utf.h"

namespace {

// Finds four version words in a note section of an ELF file and presents them through the Windows
// version calls. FindNote does the parsing and gets at the bytes only through a Reader, so the
// same code serves files on disk (FileNote) and images in memory (ReadVersionNote). A caller asks
// for the size, has its buffer filled and then queries it. No state is kept between these calls:
// the first two each open and parse the file again, and the query works on the filled buffer
// alone.
constexpr char kSection[] = ".note.xe.version";
// Compared together with its ending zero, which the name size of an ELF note counts: 9 bytes here,
// padded to 12 in the file.
constexpr char kOwner[] = "Kestrova";
constexpr uint32_t kNoteType = 0x5845;
constexpr uint32_t kShtNote = 7;
// Bounds of what a version note's file may hold: a section table of this many
// entries and names and notes of these sizes are far beyond what the build writes.
constexpr uint64_t kMaxSections = 65535;
constexpr uint64_t kMaxNames = 1u << 20;
constexpr uint64_t kMaxNotes = 1u << 16;

// Reads len bytes at an offset; false past the end.
typedef std::function<bool(uint64_t offset, size_t len, void* out)> Reader;

// Little-endian whatever the machine: the bytes 34 12 give 0x1234. At most 8 bytes fit the result.
uint64_t Get(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// Sets words only when it returns true. The first matching note wins.
bool FindNote(const Reader& read, uint64_t size, DWORD words[4]) {
    uint8_t ident[64] = {};
    // 52 bytes is the 32-bit ELF header. The 64-bit one has 64, and is read again in full once the
    // class byte is known.
    if (size < 52 || !read(0, 52, ident)) return false;
    if (std::memcmp(ident, "\x7F" "ELF", 4) != 0 || ident[5] != 1) return false; // little-endian
    const bool wide = ident[4] == 2;
    if (!wide && ident[4] != 1) return false;
    if (wide && (size < 64 || !read(0, 64, ident))) return false;
    const uint64_t shoff = wide ? Get(ident + 40, 8) : Get(ident + 32, 4);
    const uint64_t shentsize = wide ? Get(ident + 58, 2) : Get(ident + 46, 2);
    const uint64_t shnum = wide ? Get(ident + 60, 2) : Get(ident + 48, 2);
    const uint64_t shstrndx = wide ? Get(ident + 62, 2) : Get(ident + 50, 2);
    const uint64_t entry = wide ? 64 : 40;
    // Entries may be larger than the part used here, but not smaller. The index of the name
    // section must lie within the table.
    if (shnum == 0 || shnum > kMaxSections || shentsize < entry || shstrndx >= shnum) return false;
    // Compared by subtraction, because adding shoff to the table size could wrap. Both factors
    // come from 16-bit fields, so their product fits easily.
    if (shoff > size || shnum * shentsize > size - shoff) return false;

    struct Section {
        uint64_t name, type, offset, size;
    };
    auto section = [&](uint64_t i, Section& s) {
        uint8_t h[64];
        // Steps by the file's own entry size but reads only the known part of each header.
        if (!read(shoff + i * shentsize, (size_t)entry, h)) return false;
        s.name = Get(h, 4);
        s.type = Get(h + 4, 4);
        s.offset = wide ? Get(h + 24, 8) : Get(h + 16, 4);
        s.size = wide ? Get(h + 32, 8) : Get(h + 20, 4);
        return s.offset <= size && s.size <= size - s.offset;
    };
    Section names;
    if (!section(shstrndx, names) || names.size > kMaxNames) return false;
    // The extra zero byte ends the last name even if the file does not, so the strcmp below stays
    // inside the table.
    std::vector<char> table((size_t)names.size + 1, 0);
    if (names.size && !read(names.offset, (size_t)names.size, table.data())) return false;

    for (uint64_t i = 0; i < shnum; ++i) {
        Section s;
        // A section whose bounds do not fit the file is passed over, and the search goes on with
        // the next one.
        if (!section(i, s) || s.type != kShtNote || s.name >= names.size) continue;
        if (std::strcmp(table.data() + s.name, kSection) != 0) continue;
        if (s.size > kMaxNotes) return false;
        std::vector<uint8_t> notes((size_t)s.size);
        if (s.size && !read(s.offset, (size_t)s.size, notes.data())) return false;
        // Notes: name size, descriptor size, type, then the name and the descriptor,
        // each padded to four bytes.
        uint64_t at = 0;
        while (at + 12 <= notes.size()) {
            const uint64_t namesz = Get(&notes[at], 4), descsz = Get(&notes[at + 4], 4);
            const uint64_t type = Get(&notes[at + 8], 4);
            const uint64_t nameAt = at + 12;
            // Rounds up to a multiple of four. For a note at 0 with a 9-byte name and a 16-byte
            // descriptor, the name is at 12, the descriptor at 24 and the next note at 40.
            const uint64_t descAt = nameAt + ((namesz + 3) & ~3ull);
            const uint64_t next = descAt + ((descsz + 3) & ~3ull);
            // The sizes are 32-bit values added in 64 bits, so next cannot wrap. This check must
            // come before the name and descriptor are touched.
            if (namesz > notes.size() || descsz > notes.size() || next > notes.size()) break;
            // A descriptor longer than the four words is accepted and its remainder ignored.
            if (type == kNoteType && namesz == sizeof kOwner &&
                std::memcmp(&notes[nameAt], kOwner, sizeof kOwner) == 0 && descsz >= 16) {
                for (int w = 0; w < 4; ++w) words[w] = (DWORD)Get(&notes[descAt + 4 * w], 4);
                return true;
            }
            at = next;
        }
    }
    return false;
}

// What a caller's buffer holds. The magic lets VerQueryValueA tell a filled block from other data.
struct Block {
    char magic[4];
    VS_FIXEDFILEINFO info;
};

// The error has a meaning only when false is returned. Once the file is open, whatever goes wrong
// is reported as a file without version information.
bool FileNote(LPCSTR path, DWORD words[4], DWORD& error) {
    error = ERROR_FILE_NOT_FOUND;
    if (!path || !*path) return false;
    const std::string native = xeport::Utf16ToUtf8(xeport::AnsiToUtf16(path));
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        return false;
    }
    struct stat st;
    bool found = false;
    // Only a regular file has a size that can bound the reads.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const uint64_t size = (uint64_t)st.st_size;
        Reader read = [fd, size](uint64_t offset, size_t len, void* out) {
            if (offset > size || len > size - offset) return false;
            size_t got = 0;
            while (got < len) {
                // pread may deliver less than asked, so it is repeated until len bytes are there.
                // A result of 0 means the file has become shorter since fstat, and the read fails.
                const ssize_t r = ::pread(fd, static_cast<char*>(out) + got, len - got,
                                          (off_t)(offset + got));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) return false;
                got += (size_t)r;
            }
            return true;
        };
        found = FindNote(read, size, words);
    }
    ::close(fd);
    error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return found;
}

} // namespace

// The image must stay readable for size bytes during the call; nothing of it is kept afterwards.
bool xeport::ReadVersionNote(const uint8_t* image, size_t size, DWORD words[4]) {
    if (!image) return false;
    Reader read = [image, size](uint64_t offset, size_t len, void* out) {
        if (offset > size || len > size - offset) return false;
        std::memcpy(out, image + offset, len);
        return true;
    };
    return FindNote(read, size, words);
}

// The size is the same for every file that has a note, and 0 tells that none was found.
DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle) {
    if (handle) *handle = 0;
    DWORD words[4], error = 0;
    if (!FileNote(path, words, error)) {
        SetLastError(error);
        return 0;
    }
    return (DWORD)sizeof(Block);
}

BOOL GetFileVersionInfoA(LPCSTR path, DWORD, DWORD size, LPVOID data) {
    DWORD words[4], error = 0;
    if (!data || size < sizeof(Block)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (!FileNote(path, words, error)) {
        SetLastError(error);
        return FALSE;
    }
    // Starts zeroed, so the fields not set below, such as the flags and the date, read as 0.
    Block b{};
    std::memcpy(b.magic, "XEVI", 4);
    b.info.dwSignature = VS_FFI_SIGNATURE;
    b.info.dwStrucVersion = VS_FFI_STRUCVERSION;
    b.info.dwFileVersionMS = words[0];
    b.info.dwFileVersionLS = words[1];
    b.info.dwProductVersionMS = words[2];
    b.info.dwProductVersionLS = words[3];
    b.info.dwFileOS = 0x00040004; // VOS_NT_WINDOWS32, as the version blocks of the system say
    b.info.dwFileType = VFT_DLL;
    // Copied bytewise, so the caller's buffer needs no particular alignment here.
    std::memcpy(data, &b, sizeof b);
    return TRUE;
}

// Reads the first four bytes of the block before anything else, so it must be at least that long.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
    if (!block || !subBlock || !buffer || std::memcmp(block, "XEVI", 4) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the root block exists; string tables and translations are not offered.
    if (std::strcmp(subBlock, "\\") != 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    // The result points into the caller's own block and is good only as long as that buffer is.
    const Block* b = static_cast<const Block*>(block);
    *buffer = const_cast<VS_FIXEDFILEINFO*>(&b->info);
    if (length) *length = (UINT)sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
