// Xe_Config: an INI-like configuration in memory (named sections of key/value
// texts), read and written as an 8-bit text file and as a binary stream.
//
// Text file (locale code page): "[id]" headers, "key=value" items, an empty line
// after each section; on reading, blank lines and lines beginning with "#" or "//"
// are skipped, lines, keys and values trimmed, items before the first header or
// without "=" skipped. Lines are read whole whatever their length. A value (or key,
// or id) holding a line break cannot be written as one line: Save refuses it.
// Saving writes a new file beside the target that then replaces it.
//
// Stream, per section: u32 item count, u32 id length, the id, then per item a u32
// length and the text key "=" value; lengths big-endian in characters, texts
// UTF-16LE without terminator.
//
// Section ids and keys are compared without regard to case.
#pragma once

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_ConfigSection;

// Pool "Xe_ConfigSection"; compares section ids without regard to case.
class XE_CLASS_API Xe_ConfigSectionHandler : public Xe_ItemHandler<Xe_ConfigSection> {
public:
    Xe_ConfigSectionHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

class XE_CLASS_API Xe_ConfigSection {
public:
    Xe_ConfigSection() {}
    // Shares the items.
    Xe_ConfigSection(const Xe_ConfigSection& other) = default;
    Xe_ConfigSection& operator=(const Xe_ConfigSection& other) = default;
    ~Xe_ConfigSection() {}

    // -1 for null, else 0.
    int SetId(const WCHAR* id);
    int SetId(const Xe_WString& id);
    const Xe_WString& GetId() const { return m_strId; }
    // Takes over the other's id and items (shared); 0.
    int Assign(const Xe_ConfigSection& other);
    // A new pair even when the key exists; -1 for an empty key, else its index.
    int AddItem(const Xe_WString& key, const Xe_WString& value);
    // Replaces the value of an existing key (0), else AddItem.
    int SetItem(const Xe_WString& key, const Xe_WString& value);

    Xe_NamedStrList& GetItems() { return m_Items; }
    const Xe_NamedStrList& GetItems() const { return m_Items; }

    static void InitWithMemory(Xe_ConfigSection* p);
    static void FreeWithMemory(Xe_ConfigSection* p);

    static Xe_ConfigSectionHandler _Xe_ConfigSectionHandler;

    Xe_NamedStrList m_Items; // key = id, value = value; unsorted
    Xe_WString m_strId;
};

class XE_CLASS_API Xe_ConfigSectionList : public Xe_ObjList {
public:
    Xe_ConfigSectionList() : Xe_ObjList(&Xe_ConfigSection::_Xe_ConfigSectionHandler, 0), m_nError(0) {}
    Xe_ConfigSectionList(const Xe_ConfigSectionList& other)
        : Xe_ObjList(other), m_nError(other.m_nError) {}
    Xe_ConfigSectionList& operator=(const Xe_ConfigSectionList& other);
    ~Xe_ConfigSectionList() {}

    // Releases the sections; error 0.
    void Clear();
    // Index of the first section with that id, -1 when none.
    int FindId(const WCHAR* id) const;
    // 0 when a section with that id exists (see Load), else the new section's index.
    int AddSection(const Xe_WString& id);

    const Xe_ConfigSection* GetItems(int index) const;
    Xe_ConfigSection* GetSafeItems(int index);
    // The section, or a shared empty section.
    const Xe_ConfigSection* GetItemNN(int index) const;
    const Xe_ConfigSection& operator[](int index) const { return *GetItemNN(index); }
    // Appends the other's sections (shared); the new count, 0 for null.
    int Append(const Xe_ConfigSectionList* other);

    // The section count, or -1 (a failed open stores the system error).
    int Load(const WCHAR* path);
    // The section count, or -1 (also for a text holding a line break).
    int Save(const WCHAR* path);
    // Stops at the first incomplete field and keeps what it read; the section count.
    int LoadFromStream(Xe_Buffer& stream);
    int SaveToStream(Xe_Buffer& stream);

    int GetError() const { return m_nError; }

protected:
    int m_nError;
};

class XE_CLASS_API Xe_Config {
public:
    Xe_Config() : m_nLoadError(0) {}
    Xe_Config(const Xe_Config& other) = default;
    Xe_Config& operator=(const Xe_Config& other) = default;
    ~Xe_Config() {}

    void Clear();
    // Clear, then the other's sections appended (shared); the section count.
    int Assign(const Xe_Config& other);
    int AddSection(const WCHAR* id);
    int AddSection(const Xe_WString& id);

    // The section is made when missing (-1 when that fails), then
    // Xe_ConfigSection::SetItem.
    int SetItem(const WCHAR* section, const Xe_WString& key, const Xe_WString& value);
    int SetItem(const WCHAR* section, const Xe_WString& key, const WCHAR* value);
    int SetItem(const WCHAR* section, const Xe_WString& key, WCHAR value);
    int SetItem(const WCHAR* section, const Xe_WString& key, int value);
    int SetItem(const WCHAR* section, const Xe_WString& key, double value);
    int SetItem(const WCHAR* section, const WCHAR* key, const Xe_WString& value);
    int SetItem(const WCHAR* section, const WCHAR* key, const WCHAR* value);
    int SetItem(const WCHAR* section, const WCHAR* key, WCHAR value);
    int SetItem(const WCHAR* section, const WCHAR* key, int value);
    int SetItem(const WCHAR* section, const WCHAR* key, double value);

    int GetSectionCount() const { return m_Sections.Count(); }
    const Xe_ConfigSection* GetSection(const WCHAR* id) const;
    const Xe_ConfigSection* GetSection(int index) const;
    Xe_ConfigSection* GetSafeSection(const WCHAR* id);
    // The value, or null.
    const Xe_WString* GetItem(const WCHAR* section, const WCHAR* key) const;
    const Xe_WString* GetItem(int section, int item) const;
    Xe_WString* GetSafeItem(const WCHAR* section, const WCHAR* key);
    // The value, or a shared empty text.
    const Xe_WString& GetItemNN(const WCHAR* section, const WCHAR* key) const;
    const Xe_WString& GetItemNN(int section, int item) const;

    // 0; nothing happens for a missing section or item.
    int ChangeSectionId(const WCHAR* section, const WCHAR* id);
    int ChangeSectionId(const WCHAR* section, const Xe_WString& id);
    int ChangeItemId(const WCHAR* section, const WCHAR* key, const WCHAR* newKey);
    int ChangeItemId(const WCHAR* section, const WCHAR* key, const Xe_WString& newKey);
    // The list's delete result, or 0 when missing.
    int DelSection(const WCHAR* section);
    int DelItem(const WCHAR* section, const WCHAR* key);

    // Remembers the path, then the list's Load; a failure's error is kept.
    int Load(const WCHAR* path);
    // The given path, or the remembered one when null.
    int Save(const WCHAR* path = nullptr);
    int LoadFromStream(Xe_Buffer& stream) { return m_Sections.LoadFromStream(stream); }
    int SaveToStream(Xe_Buffer& stream) { return m_Sections.SaveToStream(stream); }

    int GetLoadError() const { return m_nLoadError; }
    const Xe_WString& GetPath() const { return m_strPath; }
    Xe_ConfigSectionList& GetSections() { return m_Sections; }
    const Xe_ConfigSectionList& GetSections() const { return m_Sections; }

protected:
    Xe_ConfigSectionList m_Sections;
    int m_nLoadError;
    Xe_WString m_strPath;
};
