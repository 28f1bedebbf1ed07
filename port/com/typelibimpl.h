// Private model of type libraries: what the builder collects and what the
// ITypeLib/ITypeInfo objects serve.
#pragma once

#include <xeport/typeinfo.h>

#include <string>
#include <vector>

namespace xeport {

class TypeData {
public:
    struct Param {
        std::u16string name;
        std::u16string type;
        USHORT flags = PARAMFLAG_FIN;
        bool hasDefault = false;
        VARIANT def{};
    };
    struct Func {
        MEMBERID id = 0;
        INVOKEKIND kind = INVOKE_FUNC;
        std::u16string ret, name, doc;
        DWORD helpContext = 0;
        std::vector<Param> params;
        WORD flags = 0;
    };
    struct Var {
        MEMBERID id = 0;
        std::u16string type, name, doc;
        DWORD helpContext = 0;
        WORD flags = 0;
        bool isConst = false;
        VARIANT value{};
    };
    struct Impl {
        std::u16string name;
        INT flags = 0;
    };

    TypeData() = default;
    TypeData(const TypeData& o);
    TypeData& operator=(const TypeData&) = delete;
    ~TypeData();

    TYPEKIND kind = TKIND_ENUM;
    std::u16string name, doc;
    DWORD helpContext = 0;
    GUID guid{};
    WORD flags = 0;
    WORD major = 0, minor = 0;
    std::vector<Func> funcs;
    std::vector<Var> vars;
    std::vector<Impl> impls;
    std::u16string aliasOf;
    HRESULT error = S_OK; // the first misuse of the builder
    int lastMember = 0;   // 1 function, 2 variable
};

class TypeLibData {
public:
    std::u16string name, doc, helpFile;
    DWORD helpContext = 0;
    GUID libId{};
    WORD major = 0, minor = 0, flags = 0;
    LCID lcid = 0;
    std::vector<TypeData*> types; // owned by the builder's TypeBuilders
};

// The standard library (stdole): IUnknown, IDispatch, IFontDisp, IPictureDisp,
// Font, Picture and the OLE_ aliases. Held for the life of the process.
ITypeLib* StandardTypeLib();

} // namespace xeport
