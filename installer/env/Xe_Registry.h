// Registry keys and values of the PC (Xe_RegistryWin32, over the layer's 8-bit
// registry calls) or of an attached CE device (Xe_RegistryCe, over the remote API),
// behind one interface. Names, texts and values are 8-bit in the process code page;
// the device side converts to and from UTF-16.
#pragma once

#include "xeport/registry.h"

// Value kinds (the registry's type numbers); any other is refused.
enum {
    kXeRegText = 1,       // REG_SZ
    kXeRegExpandText = 2, // REG_EXPAND_SZ
    kXeRegBinary = 3,     // REG_BINARY
    kXeRegDword = 4,      // REG_DWORD, little-endian
    kXeRegDwordBig = 5,   // REG_DWORD_BIG_ENDIAN
    kXeRegMultiText = 7,  // REG_MULTI_SZ
};

class Xe_Registry {
public:
    Xe_Registry() = default;
    Xe_Registry(const Xe_Registry&) = delete;
    Xe_Registry& operator=(const Xe_Registry&) = delete;

    // Each answers false on failure; GetError then gives the code.
    virtual bool Create(HKEY root, const char* subKey, REGSAM access) = 0;
    virtual bool CreateSub(Xe_Registry* other, const char* subKey, REGSAM access) = 0;
    virtual bool Open(HKEY root, const char* subKey, REGSAM access) = 0;
    virtual bool OpenSub(Xe_Registry* other, const char* subKey, REGSAM access) = 0;
    virtual bool Close() = 0;
    virtual DWORD GetError() = 0;
    virtual bool SetValue(const char* name, DWORD kind, const void* data, DWORD size) = 0;
    // With a block wanted (block not null) *block receives a new zeroed block holding
    // the value, freed by the caller with FreeBlock, even when the answer is false.
    virtual bool QueryValue(const char* name, DWORD* kind, BYTE** block, DWORD* size) = 0;
    virtual ~Xe_Registry();

    // The value of a text kind (1, 2, 7) in a new block; for any other kind no block
    // and false.
    bool ReadValue(const char* name, BYTE** block, DWORD* size);
    // At most *size bytes of a text value into the zeroed buffer, without terminator
    // of its own; *size becomes the value's length.
    bool ReadText(const char* name, char* buffer, DWORD* size);
    bool ReadDword(const char* name, DWORD* number);
    // Keeps an existing value's text kind (refuses any other kind); length -1: the
    // text's own. Written without a terminating zero.
    bool WriteText(const char* name, const char* text, int length = -1);
    // Keeps an existing value's number kind (refuses any other kind).
    bool WriteDword(const char* name, DWORD number);

    HKEY GetKey() const { return m_hKey; }
    static void FreeBlock(BYTE* block);

protected:
    static BYTE* NewBlock(DWORD size);
    HKEY m_hKey = nullptr;
};

class Xe_RegistryWin32 : public Xe_Registry {
public:
    Xe_RegistryWin32() = default;
    ~Xe_RegistryWin32() override;
    bool Create(HKEY root, const char* subKey, REGSAM access) override;
    bool CreateSub(Xe_Registry* other, const char* subKey, REGSAM access) override;
    bool Open(HKEY root, const char* subKey, REGSAM access) override;
    bool OpenSub(Xe_Registry* other, const char* subKey, REGSAM access) override;
    bool Close() override;
    DWORD GetError() override;
    bool SetValue(const char* name, DWORD kind, const void* data, DWORD size) override;
    bool QueryValue(const char* name, DWORD* kind, BYTE** block, DWORD* size) override;
};

class Xe_RegistryCe : public Xe_Registry {
public:
    Xe_RegistryCe();
    ~Xe_RegistryCe() override;
    bool Create(HKEY root, const char* subKey, REGSAM access) override;
    bool CreateSub(Xe_Registry* other, const char* subKey, REGSAM access) override;
    bool Open(HKEY root, const char* subKey, REGSAM access) override;
    bool OpenSub(Xe_Registry* other, const char* subKey, REGSAM access) override;
    bool Close() override;
    DWORD GetError() override;
    bool SetValue(const char* name, DWORD kind, const void* data, DWORD size) override;
    bool QueryValue(const char* name, DWORD* kind, BYTE** block, DWORD* size) override;

private:
    bool Join(bool create, HKEY root, const char* subKey);
};
