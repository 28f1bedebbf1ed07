/*
 * Keeps settings as a list of sections, each with an id and key-value strings, and moves them to
 * and from a text file or a binary stream. Xe_Config is the outer face: its calls find a section
 * by id in m_Sections and then work on that section's m_Items. Both loaders clear the list before
 * refilling it, and both savers write it in list order. Section lookups take the first match; a
 * missing section or key comes back as null, or as an empty string from the GetItemNN forms.
 */
#include "XeClassLib/Xe_Config.h"

#include <new>

#include "XeBaseLib/Xe_AString.h"
#include "classlib/system/Xe_FileIO.h"
#include "XeBaseLib/Xe_StrFunc.h"

// ---- sections

Xe_ConfigSectionHandler::Xe_ConfigSectionHandler() : Xe_ItemHandler("Xe_ConfigSection", 128) {}

void Xe_ConfigSectionHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_ConfigSection*>(target)->Assign(*static_cast<const Xe_ConfigSection*>(source));
}

int Xe_ConfigSectionHandler::_CompareItem(const void* a, const void* b) {
    return xe_stricmp2W(static_cast<const Xe_ConfigSection*>(a)->m_strId,
                        static_cast<const Xe_ConfigSection*>(b)->m_strId);
}

// Constructs a section in storage the caller already has, and FreeWithMemory later ends it without
// releasing that storage. Calling this on a live section would overwrite its members without
// destroying them.
void Xe_ConfigSection::InitWithMemory(Xe_ConfigSection* p) {
    if (p) ::new (p) Xe_ConfigSection;
}

void Xe_ConfigSection::FreeWithMemory(Xe_ConfigSection* p) {
    if (p) p->~Xe_ConfigSection();
}

int Xe_ConfigSection::SetId(const WCHAR* id) {
    if (!id) return -1;
    m_strId = id;
    return 0;
}

int Xe_ConfigSection::SetId(const Xe_WString& id) {
    m_strId = id;
    return 0;
}

int Xe_ConfigSection::Assign(const Xe_ConfigSection& other) {
    if (&other == this) return 0;
    m_strId = other.m_strId;
    m_Items = other.m_Items;
    return 0;
}

int Xe_ConfigSection::AddItem(const Xe_WString& key, const Xe_WString& value) {
    return m_Items.AddStr(key, value, 0);
}

int Xe_ConfigSection::SetItem(const Xe_WString& key, const Xe_WString& value) {
    const int index = m_Items.FindId(key);
    if (index < 0) return AddItem(key, value);
    if (Xe_NamedStr* pair = m_Items.GetSafeItem(index)) pair->SetStr(value);
    return 0;
}

// ---- the list of sections

namespace {

// The carriage return matters for files with CRLF line ends: Load cuts at the line feed and leaves
// it at the end of the line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// [begin, end) without white space at both ends.
void Trim(const char*& begin, const char*& end) {
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
}

Xe_WString Text(const char* begin, const char* end) {
    Xe_WString out(begin, (int)(end - begin), 0);
    out.Trim();
    return out;
}

bool HoldsLineBreak(const Xe_WString& text) {
    return text.Find(u'\n') >= 0 || text.Find(u'\r') >= 0;
}

// High byte first, the reverse of PutU32: 00 00 01 02 gives 258. The caller must have checked that
// four bytes are left.
uint32_t ReadU32(const BYTE* p) {
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

void PutU32(Xe_Buffer& out, uint32_t v) {
    const BYTE b[4] = {(BYTE)(v >> 24), (BYTE)(v >> 16), (BYTE)(v >> 8), (BYTE)v};
    out.Append(b, 4);
}

// Characters go low byte first, unlike the lengths, and readText in LoadFromStream joins them in
// the same order.
void PutChars(Xe_Buffer& out, const Xe_WString& text) {
    const WCHAR* p = text;
    for (int i = 0; i < text.GetLength(); ++i) {
        const BYTE b[2] = {(BYTE)(p[i] & 0xFF), (BYTE)(p[i] >> 8)};
        out.Append(b, 2);
    }
}

// Every character counts, zero characters included.
void PutText(Xe_Buffer& out, const Xe_WString& text) {
    PutU32(out, (uint32_t)text.GetLength());
    PutChars(out, text);
}

// Key and value form one text, and the 1 counts the equals sign between them. Key "ab" with value
// "xyz" is written as length 6, counted in characters, and then 12 bytes.
void PutItem(Xe_Buffer& out, const Xe_NamedStr& pair) {
    PutU32(out, (uint32_t)(pair.Id().GetLength() + 1 + pair.Str().GetLength()));
    PutChars(out, pair.Id());
    PutChars(out, Xe_WString(u"="));
    PutChars(out, pair.Str());
}

} // namespace

Xe_ConfigSectionList& Xe_ConfigSectionList::operator=(const Xe_ConfigSectionList& other) {
    AssignList(other);
    m_nError = other.m_nError;
    return *this;
}

void Xe_ConfigSectionList::Clear() {
    Xe_ObjList::Clear();
    m_nError = 0;
}

int Xe_ConfigSectionList::FindId(const WCHAR* id) const {
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const Xe_ConfigSection* section = GetItems(i);
        if (section && xe_stricmp2W(section->m_strId, id) == 0) return i;
    }
    return -1;
}

// Returns the new index, or -1 when the list refuses the entry. An id already present gives 0,
// which is not its index, so callers that need the index ask FindId first.
int Xe_ConfigSectionList::AddSection(const Xe_WString& id) {
    if (FindId(id) >= 0) return 0;
    const int index = Xe_ObjList::Add(nullptr);
    if (index < 0) return -1;
    if (Xe_ConfigSection* section = GetSafeItems(index)) section->SetId(id);
    return index;
}

const Xe_ConfigSection* Xe_ConfigSectionList::GetItems(int index) const {
    return static_cast<const Xe_ConfigSection*>(GetItem(index));
}

// The range check lets callers pass on FindId's -1 and get null.
Xe_ConfigSection* Xe_ConfigSectionList::GetSafeItems(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    return static_cast<Xe_ConfigSection*>(GetSafeItem(index, 0));
}

// Puts an empty section in place of a missing one, so the savers can use the result without a
// check.
const Xe_ConfigSection* Xe_ConfigSectionList::GetItemNN(int index) const {
    static const Xe_ConfigSection empty;
    const Xe_ConfigSection* section = GetItems(index);
    return section ? section : &empty;
}

int Xe_ConfigSectionList::Append(const Xe_ConfigSectionList* other) {
    if (!other) return 0;
    AppendList(*other);
    return Count();
}

// A repeated header fills the section that already has its id.
static Xe_ConfigSection* TakeSection(Xe_ConfigSectionList& list, const Xe_WString& id) {
    // FindId has to come first because of AddSection's 0 for a known id. If adding fails, the
    // index is -1 and the result null.
    int index = list.FindId(id);
    if (index < 0) index = list.AddSection(id);
    return list.GetSafeItems(index);
}

// Returns the number of sections, or -1 when there is no path or the file can't be read. The old
// contents are gone in either case, because Clear runs first.
int Xe_ConfigSectionList::Load(const WCHAR* path) {
    Clear();
    if (!path || !*path) return -1;
    Xe_Buffer data;
    DWORD error = 0;
    if (!xe_class::ReadWhole(path, data, error)) {
        m_nError = (int)error;
        return -1;
    }
    const char* p = (const char*)data;
    const char* const stop = p ? p + data.GetLength() : p;
    int current = -1;
    while (p && p < stop) {
        const char* end = p;
        while (end < stop && *end != '\n') ++end;
        const char* begin = p;
        // p moves on before Trim changes end. A last line without a line feed is still read, and p
        // then becomes stop.
        p = end < stop ? end + 1 : stop;
        Trim(begin, end);
        // These marks count only at the start of a line, so "a=b // c" keeps "b // c" as its
        // value.
        if (begin == end || *begin == '#' || (end - begin >= 2 && begin[0] == '/' && begin[1] == '/'))
            continue;
        // Text trims the id, so "[ a ]" and "[a]" name the same section. A line that opens with a
        // bracket but doesn't close with one falls through and is read as an item.
        if (*begin == '[' && end[-1] == ']' && end - begin >= 2) {
            const Xe_WString id = Text(begin + 1, end - 1);
            current = FindId(id);
            if (current < 0) current = AddSection(id);
            continue;
        }
        // Items before the first header have no section to go to and are dropped.
        if (current < 0) continue;
        // The first equals sign splits the line, so "a=b=c" gives key "a" and value "b=c". A line
        // without one is ignored, while "a=" is an item with an empty value.
        const char* equals = begin;
        while (equals < end && *equals != '=') ++equals;
        if (equals == end) continue;
        if (Xe_ConfigSection* section = GetSafeItems(current))
            section->AddItem(Text(begin, equals), Text(equals + 1, end));
    }
    return Count();
}

// Builds the whole text in memory before touching the file, so a refused line break returns -1
// with the old file as it was and m_nError unchanged. An empty list writes an empty file.
int Xe_ConfigSectionList::Save(const WCHAR* path) {
    if (!path || !*path) return -1;
    const int count = Count();
    Xe_AString text;
    for (int i = 0; i < count; ++i) {
        const Xe_ConfigSection& section = *GetItemNN(i);
        // A line break would split a line in two and change what is read back.
        if (HoldsLineBreak(section.m_strId)) return -1;
        text += "[";
        text += Xe_AString(section.m_strId, -1, 0);
        text += "]\n";
        const int items = section.m_Items.Count();
        for (int k = 0; k < items; ++k) {
            const Xe_NamedStr& pair = section.m_Items[k];
            if (HoldsLineBreak(pair.Id()) || HoldsLineBreak(pair.Str())) return -1;
            text += Xe_AString(pair.Id(), -1, 0);
            text += "=";
            text += Xe_AString(pair.Str(), -1, 0);
            text += "\n";
        }
        text += "\n";
    }
    DWORD error = 0;
    if (!xe_class::WriteReplace(path, (const char*)text ? (const char*)text : "", text.GetLength(),
                                error)) {
        m_nError = (int)error;
        return -1;
    }
    return count;
}

// Each section is an item count, the id and then the items. No failure is reported: data that ends
// early stops the reading, and what was read up to there stays in the list and in the returned
// count.
int Xe_ConfigSectionList::LoadFromStream(Xe_Buffer& stream) {
    Clear();
    const BYTE* p = stream.GetPtr(0);
    const int64_t size = stream.GetLength();
    int64_t at = 0;
    auto readText = [&](uint32_t n, Xe_WString& out) -> bool {
        // Compared in 64 bits before any memory is asked for, so a length beyond the data is
        // refused. A length of 0x7FFFFFFF means 4294967294 bytes, which an int couldn't hold.
        if ((int64_t)n * 2 > size - at) return false;
        WCHAR* d = out.GetSafeBuffer((int)n);
        if (n > 0 && !d) return false;
        for (uint32_t i = 0; i < n; ++i) d[i] = (WCHAR)(p[at + 2 * i] | (p[at + 2 * i + 1] << 8));
        at += (int64_t)n * 2;
        return true;
    };
    while (p && size - at >= 4) {
        uint32_t items = ReadU32(p + at);
        at += 4;
        if (size - at < 4) break;
        // A length of 0 is the empty id SaveToStream writes for a section without one.
        const int32_t idLength = (int32_t)ReadU32(p + at);
        at += 4;
        Xe_WString id;
        if (idLength > 0 && !readText((uint32_t)idLength, id)) break;
        Xe_ConfigSection* section = TakeSection(*this, id);
        bool complete = true;
        // The loop also ends when fewer than four bytes remain, so a count larger than the stream
        // can hold just uses up the data.
        for (; items > 0 && size - at >= 4; --items) {
            const int32_t length = (int32_t)ReadU32(p + at);
            at += 4;
            if (length < 0) continue;
            Xe_WString text;
            if (!readText((uint32_t)length, text)) {
                complete = false;
                break;
            }
            // The first equals sign divides as in Load, but nothing is trimmed, so blanks around a
            // key or value survive the stream.
            const int equals = text.Find(u'=');
            if (equals >= 0 && section) section->AddItem(text.Left(equals), text.Mid(equals + 1));
        }
        if (!complete) break;
    }
    return Count();
}

// Earlier contents of the stream are lost. Line breaks need no check as in Save, because lengths
// mark where each text ends.
int Xe_ConfigSectionList::SaveToStream(Xe_Buffer& stream) {
    stream.Empty();
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const Xe_ConfigSection& section = *GetItemNN(i);
        const int items = section.m_Items.Count();
        PutU32(stream, (uint32_t)items);
        PutText(stream, section.m_strId);
        for (int k = 0; k < items; ++k) PutItem(stream, section.m_Items[k]);
    }
    return count;
}

// ---- the configuration

void Xe_Config::Clear() {
    m_Sections.Clear();
    m_nLoadError = 0;
}

// The check for self comes before Clear, which would otherwise empty the source. The path isn't
// copied, so a later Save without a path still goes to this object's own.
int Xe_Config::Assign(const Xe_Config& other) {
    if (&other == this) return GetSectionCount();
    Clear();
    m_Sections.Append(&other.m_Sections);
    return GetSectionCount();
}

int Xe_Config::AddSection(const WCHAR* id) {
    return m_Sections.AddSection(Xe_WString(id));
}

int Xe_Config::AddSection(const Xe_WString& id) {
    return m_Sections.AddSection(id);
}

// Creates the section if needed, then replaces or adds the key. The other SetItem forms turn key
// and value into strings and end up here. A null section name or a section that can't be made
// gives -1.
int Xe_Config::SetItem(const WCHAR* section, const Xe_WString& key, const Xe_WString& value) {
    if (!section) return -1;
    int index = m_Sections.FindId(section);
    if (index < 0) index = m_Sections.AddSection(Xe_WString(section));
    Xe_ConfigSection* target = index < 0 ? nullptr : m_Sections.GetSafeItems(index);
    if (!target) return -1;
    return target->SetItem(key, value);
}

int Xe_Config::SetItem(const WCHAR* section, const Xe_WString& key, const WCHAR* value) {
    return SetItem(section, key, Xe_WString(value));
}

int Xe_Config::SetItem(const WCHAR* section, const Xe_WString& key, WCHAR value) {
    return SetItem(section, key, Xe_WString(&value, 1));
}

int Xe_Config::SetItem(const WCHAR* section, const Xe_WString& key, int value) {
    return SetItem(section, key, Xe_WString::FromInteger(value));
}

int Xe_Config::SetItem(const WCHAR* section, const Xe_WString& key, double value) {
    return SetItem(section, key, Xe_WString::FromDouble(value));
}

int Xe_Config::SetItem(const WCHAR* section, const WCHAR* key, const Xe_WString& value) {
    return SetItem(section, Xe_WString(key), value);
}

int Xe_Config::SetItem(const WCHAR* section, const WCHAR* key, const WCHAR* value) {
    return SetItem(section, Xe_WString(key), Xe_WString(value));
}

int Xe_Config::SetItem(const WCHAR* section, const WCHAR* key, WCHAR value) {
    return SetItem(section, Xe_WString(key), value);
}

int Xe_Config::SetItem(const WCHAR* section, const WCHAR* key, int value) {
    return SetItem(section, Xe_WString(key), value);
}

int Xe_Config::SetItem(const WCHAR* section, const WCHAR* key, double value) {
    return SetItem(section, Xe_WString(key), value);
}

// FindId's -1 is passed on unchecked, so this relies on GetItems giving null for an index outside
// the list.
const Xe_ConfigSection* Xe_Config::GetSection(const WCHAR* id) const {
    return m_Sections.GetItems(m_Sections.FindId(id));
}

const Xe_ConfigSection* Xe_Config::GetSection(int index) const {
    return m_Sections.GetItems(index);
}

Xe_ConfigSection* Xe_Config::GetSafeSection(const WCHAR* id) {
    return m_Sections.GetSafeItems(m_Sections.FindId(id));
}

const Xe_WString* Xe_Config::GetItem(const WCHAR* section, const WCHAR* key) const {
    const Xe_ConfigSection* s = GetSection(section);
    const Xe_NamedStr* pair = s ? s->m_Items.GetItem(key) : nullptr;
    return pair ? &pair->Str() : nullptr;
}

const Xe_WString* Xe_Config::GetItem(int section, int item) const {
    const Xe_ConfigSection* s = GetSection(section);
    const Xe_NamedStr* pair = s ? s->m_Items.GetItem(item) : nullptr;
    return pair ? &pair->Str() : nullptr;
}

Xe_WString* Xe_Config::GetSafeItem(const WCHAR* section, const WCHAR* key) {
    Xe_ConfigSection* s = GetSafeSection(section);
    Xe_NamedStr* pair = s ? s->m_Items.GetSafeItem(key) : nullptr;
    // The pair is this configuration's own now, so its value may be written.
    return pair ? const_cast<Xe_WString*>(&pair->Str()) : nullptr;
}

// The empty string outlives the call, so the reference can be held like a real one. An absent key
// and an empty value look the same here.
const Xe_WString& Xe_Config::GetItemNN(const WCHAR* section, const WCHAR* key) const {
    static const Xe_WString empty;
    const Xe_WString* value = GetItem(section, key);
    return value ? *value : empty;
}

const Xe_WString& Xe_Config::GetItemNN(int section, int item) const {
    static const Xe_WString empty;
    const Xe_WString* value = GetItem(section, item);
    return value ? *value : empty;
}

int Xe_Config::ChangeSectionId(const WCHAR* section, const WCHAR* id) {
    return ChangeSectionId(section, Xe_WString(id));
}

// Answers 0 even when no section has the old id, so the result doesn't tell whether anything was
// renamed.
int Xe_Config::ChangeSectionId(const WCHAR* section, const Xe_WString& id) {
    if (Xe_ConfigSection* s = GetSafeSection(section)) s->SetId(id);
    return 0;
}

int Xe_Config::ChangeItemId(const WCHAR* section, const WCHAR* key, const WCHAR* newKey) {
    return ChangeItemId(section, key, Xe_WString(newKey));
}

int Xe_Config::ChangeItemId(const WCHAR* section, const WCHAR* key, const Xe_WString& newKey) {
    Xe_ConfigSection* s = GetSafeSection(section);
    if (!s) return 0;
    const int index = s->m_Items.FindId(key);
    if (Xe_NamedStr* pair = index < 0 ? nullptr : s->m_Items.GetSafeItem(index)) pair->SetId(newKey);
    return 0;
}

// A missing section is not an error and gives 0; otherwise the list's own Delete result is
// returned.
int Xe_Config::DelSection(const WCHAR* section) {
    const int index = m_Sections.FindId(section);
    return index < 0 ? 0 : m_Sections.Delete(index, 1);
}

int Xe_Config::DelItem(const WCHAR* section, const WCHAR* key) {
    Xe_ConfigSection* s = GetSafeSection(section);
    if (!s) return 0;
    const int index = s->m_Items.FindId(key);
    return index < 0 ? 0 : s->m_Items.Delete(index, 1);
}

// The path is stored before reading, so after a failed load Save(nullptr) still writes to it.
int Xe_Config::Load(const WCHAR* path) {
    m_strPath = path;
    const int result = m_Sections.Load(path);
    if (result < 0) m_nLoadError = m_Sections.GetError();
    return result;
}

// A path given here is used once and not remembered. With null and an empty stored path, the
// list's Save returns -1.
int Xe_Config::Save(const WCHAR* path) {
    return m_Sections.Save(path ? path : (const WCHAR*)m_strPath);
}
