// The clipboard of the application level. Format names are matched exactly; 8-bit
// text travels in the locale code page.
#include <cstring>

#include <xeport/clipboard.h>
#include <xeport/globalmem.h>

#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Puts text on the Windows clipboard and reads it back under three format names. SetClipboard and
// GetClipboard open the clipboard, turn the name into a Format with FormatOf, call a Put or Get
// helper and close the clipboard again. The helpers rely on it being open already. The result of
// both methods speaks for opening and closing only, not for whether data was moved.
enum class Format { Text, Unicode, Csv, Unknown };

Format FormatOf(const Xe_WString& name) {
    const std::u16string_view n(name.IsEmpty() ? u"" : (const WCHAR*)name);
    if (n == u"CF_TEXT") return Format::Text;
    if (n == u"CF_UNICODETEXT") return Format::Unicode;
    if (n == u"CF_CSV") return Format::Csv;
    return Format::Unknown;
}

UINT CsvFormat() {
    // Registering a name that is already known returns the same number, so this can be called each
    // time.
    return RegisterClipboardFormatW(u"Csv");
}

HGLOBAL Block(const void* bytes, size_t length) {
    // SetClipboardData wants a movable block. The caller owns it until the clipboard has accepted
    // it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length);
    if (!block) return nullptr;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, bytes, length);
        GlobalUnlock(block);
    }
    return block;
}

// 8-bit text in the locale code page with its terminator.
void PutBytes(UINT format, const Xe_WString& text) {
    const Xe_AString bytes(text.IsEmpty() ? u"" : (const WCHAR*)text, -1, 0);
    const char* p = bytes;
    const int length = bytes.GetLength();
    const char empty = 0;
    // The extra byte is the terminator: "abc" takes 4 bytes. Once SetClipboardData succeeds the
    // system owns the block, so it is freed only on failure.
    if (HGLOBAL block = Block(p ? p : &empty, (size_t)length + 1))
        if (!SetClipboardData(format, block)) GlobalFree(block);
}

void PutUnicode(const Xe_WString& text) {
    const WCHAR* p = text.IsEmpty() ? u"" : (const WCHAR*)text;
    // Counts the terminator too: "ab" is 3 units, or 6 bytes.
    const size_t length = (size_t)text.GetLength() + 1;
    if (HGLOBAL block = Block(p, length * sizeof(WCHAR)))
        if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
}

// Reads the bytes of the block, never beyond it.
bool GetBytes(UINT format, Xe_Variant& result) {
    if (!IsClipboardFormatAvailable(format)) return false;
    HANDLE data = GetClipboardData(format);
    if (!data) return false;
    const SIZE_T size = GlobalSize(data);
    const char* p = static_cast<const char*>(GlobalLock(data));
    if (!p) return false;
    // The block may come from another program and lack a terminator, so the search stops at its
    // size. The text is built before the unlock, while p is still valid. The handle stays the
    // clipboard's and is not freed.
    const size_t length = strnlen(p, size);
    result = Xe_Variant(Xe_WString(p, (int)length, 0));
    GlobalUnlock(data);
    return true;
}

bool GetUnicode(Xe_Variant& result) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return false;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return false;
    // Whole units only: a block of 7 bytes gives 3, and the odd byte is ignored.
    const SIZE_T units = GlobalSize(data) / sizeof(WCHAR);
    const WCHAR* p = static_cast<const WCHAR*>(GlobalLock(data));
    if (!p) return false;
    size_t length = 0;
    while (length < units && p[length]) ++length;
    result = Xe_Variant(Xe_WString(p, (int)length));
    GlobalUnlock(data);
    return true;
}

} // namespace

int Xe_PlatformGlobal::ClearClipboard() {
    if (!OpenClipboard(nullptr)) return 0;
    EmptyClipboard();
    return CloseClipboard() ? 1 : 0;
}

int Xe_PlatformGlobal::SetClipboard(const Xe_WString& format, const Xe_Variant* data) {
    if (!OpenClipboard(nullptr)) return 0;
    // A null data pointer is put on the clipboard as empty text.
    const Xe_WString text = data ? data->ToString() : Xe_WString();
    switch (FormatOf(format)) {
    case Format::Text: PutBytes(CF_TEXT, text); break;
    case Format::Unicode: PutUnicode(text); break;
    case Format::Csv: PutBytes(CsvFormat(), text); break;
    case Format::Unknown:
        if (IsSystemLogMode()) {
            Xe_Result r;
            r.AddMsg(XE_MSG_CLIPBOARD_FORMAT, "Xe_PlatformGlobal", __LINE__, u"SetClipboard",
                     (const WCHAR*)nullptr);
            OnSystemError(r);
        }
        break;
    }
    // Reached for unknown formats too; leaving earlier would keep the clipboard closed to other
    // programs.
    return CloseClipboard() ? 1 : 0;
}

// The result keeps its old value when the format is unknown or not available, even though the
// answer can still be 1.
int Xe_PlatformGlobal::GetClipboard(const Xe_WString& format, Xe_Variant& result) {
    if (!OpenClipboard(nullptr)) return 0;
    switch (FormatOf(format)) {
    case Format::Text: GetBytes(CF_TEXT, result); break;
    case Format::Unicode: GetUnicode(result); break;
    case Format::Csv: GetBytes(CsvFormat(), result); break;
    case Format::Unknown:
        if (IsSystemLogMode()) {
            Xe_Result r;
            r.AddMsg(XE_MSG_CLIPBOARD_FORMAT, "Xe_PlatformGlobal", __LINE__, u"GetClipboard",
                     (const WCHAR*)nullptr);
            OnSystemError(r);
        }
        break;
    }
    return CloseClipboard() ? 1 : 0;
}
