// The regular-expression object of scripts and of the grid's character filter,
// and the result object a successful Exec hands out.
//
// Matching is PCRE2's (16-bit code units, UTF mode, invalid UTF in a subject
// simply failing to match). Texts stay UTF-16 throughout: Index and lastIndex are
// code-unit positions, so a character outside the Basic Multilingual Plane counts
// as two. The start offset that global Exec carries from call to call is kept as a
// UTF-8 byte count, so that it carries to another subject the same way whatever
// that subject holds; an offset that falls inside a character, or past the end of
// the subject, finds nothing.
#pragma once

#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

struct _EXPR_OBJPROP_INFO;
struct _EXPR_OBJMETHOD_INFO;
struct pcre2_real_code_16;
struct pcre2_real_match_data_16;

// One part of a parsed replacement template.
struct XE_REPLACEPART {
    LONG kind;     // XE_REPLACE_*
    LONG value;    // literal: first code unit in the template; group: its number
    LONG position; // literal: end (exclusive); escaped dollar: where its "$" stands
};

enum : LONG {
    XE_REPLACE_LITERAL = 1,
    XE_REPLACE_MATCH = 2,
    XE_REPLACE_GROUP = 3,
    XE_REPLACE_SUBJECT = 4,
    XE_REPLACE_DOLLAR = 5,
};

class XE_PLATFORM_API Xe_RegExp_Result : public Xe_ExprObject {
public:
    explicit Xe_RegExp_Result(Xe_ExprObject* parent = nullptr);
    ~Xe_RegExp_Result() override;
    Xe_RegExp_Result(const Xe_RegExp_Result&) = delete;
    Xe_RegExp_Result& operator=(const Xe_RegExp_Result&) = delete;

    void DestroyObject() override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    // The matched text.
    int ConvToString(Xe_WString& text) const override;
    virtual int GetObjPropMapCount();
    virtual _EXPR_OBJPROP_INFO* GetObjPropertyMap();
    virtual const _EXPR_OBJPROP_INFO* FindObjPropInfo(const Xe_WString& name);

    LONG GetIndex() const { return m_nIndex; }
    LONG GetLength() const { return m_nLength; }
    LONG GetLastIndex() const { return m_nLastIndex; }
    const Xe_WString& GetMatch() const { return m_strMatch; }
    // One text per capturing group, group 1 first.
    const Xe_VariantList& GetGroups() const { return m_groups; }

    // ---- script properties
    LONG get_index(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_length(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_lastIndex(const Xe_VariantList* args, Xe_Variant& result);
    // group(n): the text of group n + 1; without an argument every group's text.
    LONG get_group(const Xe_VariantList* args, Xe_Variant& result);

private:
    friend class Xe_RegExp_Object;

    LONG m_nIndex;
    LONG m_nLength;
    LONG m_nLastIndex;
    Xe_WString m_strMatch;
    Xe_VariantList m_groups;
};

class XE_PLATFORM_API Xe_RegExp_Object : public Xe_ExprObject {
public:
    // Both compile at once with the option text; a pattern that does not compile
    // leaves an object that matches nothing.
    Xe_RegExp_Object(const Xe_WString& pattern, const Xe_WString& options);
    // Pattern and options in the process code page.
    Xe_RegExp_Object(const char* pattern, const char* options);
    ~Xe_RegExp_Object() override;
    Xe_RegExp_Object(const Xe_RegExp_Object&) = delete;
    Xe_RegExp_Object& operator=(const Xe_RegExp_Object&) = delete;

    void DestroyObject() override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    // "/" pattern "/" and the letters g, i, m, a of the options that are on.
    int ConvToString(Xe_WString& text) const override;
    virtual int GetObjPropMapCount();
    virtual _EXPR_OBJPROP_INFO* GetObjPropertyMap();
    virtual const _EXPR_OBJPROP_INFO* FindObjPropInfo(const Xe_WString& name);
    virtual int GetObjMethodMapCount();
    virtual _EXPR_OBJMETHOD_INFO* GetObjMethodMap();
    virtual const _EXPR_OBJMETHOD_INFO* FindObjMethodInfo(const Xe_WString& name);

    // ---- matching. Lengths are code units, -1 meaning up to the terminator.
    // Refused (FALSE) for an empty pattern or when a compiled pattern exists.
    // Each of the letters g, i, m, a anywhere in the options, in either case,
    // turns its option on.
    BOOL Compile(const Xe_WString& options);
    // Anywhere in the text, from its start.
    BOOL Test(const WCHAR* text, int length = -1) const;
    // UTF-8 text, as the grid's filter hands over each typed character.
    BOOL Test(const char* utf8, int length = -1) const;
    // The first match at or after the start offset as a new result (count 1), or
    // null; in global mode the start offset moves past the match, and one whole
    // character further after an empty match.
    Xe_RegExp_Result* Exec(const Xe_WString& text);
    // The pieces between matches (at most limit matches when limit > 0), then the
    // rest; always TRUE.
    BOOL Split(const WCHAR* text, int length, int limit, Xe_VariantList& pieces) const;
    // Every match (at most limit when limit > 0) replaced through the template;
    // FALSE with an empty result for a template with an unterminated "${".
    BOOL Replace(const WCHAR* subject, int length, const WCHAR* templ, int templLength, int limit,
                 Xe_WString& result) const;

    // ---- templates
    // Parses into parts appended to the list; FALSE at an unterminated "${".
    static BOOL ParseReplaceTemplate(const WCHAR* templ, int length, Xe_PtrList* parts);
    static XE_REPLACEPART* AddReplacePart(Xe_PtrList* parts, LONG kind, LONG value, LONG position);
    // Deletes every part and empties the list.
    static void ClearReplaceParts(Xe_PtrList* parts);
    // Clears the list and deletes it.
    static void FreeReplaceParts(Xe_PtrList* parts);

    // ---- state
    const Xe_WString& GetPattern() const { return m_strPattern; }
    BOOL IsGlobal() const { return m_bGlobal; }
    BOOL IsIgnoreCase() const { return m_bIgnoreCase; }
    BOOL IsMultiLine() const { return m_bMultiLine; }
    BOOL IsDotAll() const { return m_bDotAll; }
    BOOL IsCompiled() const { return m_pCode != nullptr; }
    LONG GetCaptures() const { return m_nCaptures; }
    LONG GetStartOffset() const { return m_nStartOffset; }
    // PCRE2's code of the last failed compile; 0 after a successful one.
    LONG GetErrorCode() const { return m_nErrorCode; }
    // Where the last compile failed, in UTF-8 bytes of the pattern.
    LONG GetErrorOffset() const { return m_nErrorOffset; }
    // "message [pos: offset]" after a failed compile, else empty.
    Xe_WString GetErrorText() const;

    // ---- script members
    LONG get_pattern(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_global(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_ignoreCase(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_multiLine(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_dotAll(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_captures(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_error(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Compile(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Exec(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Split(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Test(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Replace(const Xe_VariantList* args, Xe_Variant& result);

private:
    void ReleaseCode();
    // PCRE2's answer from start (code units): above 0 for a match, whose bounds
    // then lie in the match data; 0 or below for none (also a limit reached).
    // valid: the text holds no lone surrogate.
    int Match(const WCHAR* text, int length, int start, bool valid) const;
    // Makes the text the one Exec remembers (its validity found once).
    void Remember(const Xe_WString& text);
    // The code unit at a UTF-8 byte offset of the remembered text, -1 inside a
    // character or past the end; walks on from the last place found.
    int UnitOfByte(LONG bytes);
    // The UTF-8 bytes up to a code unit of the remembered text.
    LONG ByteOfUnit(int unit);

    LONG m_nStartOffset; // UTF-8 bytes
    BOOLEAN m_bGlobal;
    BOOLEAN m_bIgnoreCase;
    BOOLEAN m_bMultiLine;
    BOOLEAN m_bDotAll;
    Xe_WString m_strPattern;
    // Owned. PCRE2 checks a text's UTF-16 on every call, or with invalid text
    // allowed scans it on from the start each time; so a text found valid once is
    // matched without checks, and only one holding a lone surrogate goes through
    // the second code, compiled when first needed, where such units match nothing.
    pcre2_real_code_16* m_pCode;
    mutable pcre2_real_code_16* m_pCodeInvalid;
    LONG m_nCaptures;
    LONG m_nErrorCode;
    LONG m_nErrorOffset;
    pcre2_real_match_data_16* m_pMatch; // owned; room for every group

    // The text Exec saw last, still shared (so unchanged), whether it is valid
    // UTF-16, and the last place converted: a code unit and the UTF-8 bytes before it.
    Xe_WString m_strLastText;
    bool m_bLastValid;
    int m_nLastUnit;
    LONG m_nLastBytes;
};
