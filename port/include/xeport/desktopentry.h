// Shortcuts as Desktop Entry files (the freedesktop.org format), in place of the
// shell's links: an application entry whose Exec line starts the target with its
// arguments. Texts are UTF-8.
#pragma once

#include <string>
#include <vector>

#include "xeport/export.h"

namespace xeport {

struct DesktopEntry {
    std::string name;    // shown; the file's own name when empty
    std::string comment;
    std::vector<std::string> exec; // the program and its arguments
    std::string path;    // the working folder
    std::string icon;
    // An entry that opens documents: the MIME types it opens (MimeType), and the file
    // a desktop hands it, as the field code "%f" after the arguments.
    std::vector<std::string> mimeTypes;
    bool takesFile = false;
    bool noDisplay = false; // kept out of menus (NoDisplay)
};

// A MIME type of the user's own (a shared MIME-info package): its name, comment, the
// type it is a kind of (may be empty) and the file-name patterns that give it.
struct MimeTypeInfo {
    std::string type;
    std::string comment;
    std::string subClassOf;
    std::vector<std::string> globs;
};

// The file's text; false when a text holds a character no entry can carry (a control
// character other than tab, line feed and carriage return, or invalid UTF-8), or the
// program is missing.
XE_PORT_KERNEL_API bool DesktopEntryText(const DesktopEntry& entry, std::string& text);
// The arguments an Exec value stands for, as a desktop reads it (its escapes, then its
// quoting; "%%" is one "%", other field codes are dropped); false for a malformed value.
XE_PORT_KERNEL_API bool DesktopExecArguments(const std::string& value,
                                             std::vector<std::string>& argv);
// Writes the entry at path, under a new name renamed into place, with the permissions
// of a launcher (0755); false with the thread's last error set.
XE_PORT_KERNEL_API bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry);

// The package's XML text; false for a text no package can carry (as for entries, or a
// type that is not "media/subtype" of printable ASCII without blanks, quotes, "<",
// ">" or "&").
XE_PORT_KERNEL_API bool MimePackageText(const MimeTypeInfo& info, std::string& text);
// Writes the package at path (under a new name renamed into place, 0644); false with the
// thread's last error set. The desktop's MIME cache is not rebuilt here.
XE_PORT_KERNEL_API bool WriteMimePackage(const std::string& path, const MimeTypeInfo& info);

} // namespace xeport
