// Typed object lists of the base library: Xe_AStrList (8-bit strings),
// Xe_WStrList (wide strings) and Xe_BuffList (byte buffers).
//
// Each is an Xe_ObjList bound to its item class's handler, so counting, deleting,
// moving and the other untyped operations are Xe_ObjList's. Items are shared
// between copies of a list; every change first makes the list (and the item) its
// own. GetItemNN and operator[] never give null: a missing item is a shared empty
// item, which callers must not change. A sorted string list orders by the handler
// (bytes, or code units); its text forms of Add and Insert, and therefore Parse,
// add nothing (-1): sorted lists take items only in the item forms.
#pragma once

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_BaseDefs.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_WString.h"

// Parse splits a text into tokens at any of the separator characters:
//   escape    0 for none; outside quotes it is dropped, inside quotes it takes the
//             next character ("r", "n" and "t" give CR, LF and tab). In the wide
//             form only characters up to 0x7F can match.
//   runMode   1: a run of separators ends one token; 0: a carriage return is
//             dropped when the separators hold a line feed; others: neither.
//   quotes    double and single quotation marks group text that is not split; a
//             backslash before a quotation mark makes it an ordinary character.
//   strip     the marks of a quoted section, and escape characters inside it, are
//             left out.
//   drop      separators are left out; otherwise a separator that ends a token
//             (outside run mode 1) begins the next one.
//   brackets  (), [] and {} group text that is not split (no nesting).
// An empty first token is kept, an empty last one is not. The 8-bit form follows
// the lead bytes of the locale code page (932, 936, 950): a trail byte is never
// taken for a separator, quotation mark, bracket or escape; and it adds one empty
// token when the text ends in characters that produced nothing. Gives the count.

class XE_BASE_API Xe_AStrList : public Xe_ObjList {
public:
    explicit Xe_AStrList(int sorted = 0) : Xe_ObjList(&Xe_AString::_XeAStringHandler, sorted) {}
    Xe_AStrList(const Xe_AStrList& other) : Xe_ObjList(other) {}
    Xe_AStrList& operator=(const Xe_AStrList& other) {
        AssignList(other);
        return *this;
    }

    // The new item shares the given string's buffer; sorted lists place it in order.
    int Add(const Xe_AString& item);
    int Insert(int index, const Xe_AString& item);
    // 8-bit text (null: empty).
    int Add(const char* text);
    int Insert(int index, const char* text);
    // Wide text converted to the code page (0: the locale code page).
    int Add(const WCHAR* text, unsigned int codePage);
    int Insert(int index, const WCHAR* text, unsigned int codePage);
    // Appends the other's items (nothing for null); gives the count.
    int Append(const Xe_AStrList* other);

    // Null out of range or for an empty item.
    const Xe_AString* GetItem(int index) const;
    const Xe_AString* GetItemNN(int index) const;
    const Xe_AString& operator[](int index) const { return *GetItemNN(index); }
    // A writable item at an existing index; null out of range.
    Xe_AString* GetSafeItem(int index);
    // Index of an item with the same bytes; -1 when none.
    int Find(const char* text) const;

    // The non-empty items concatenated, last to first when reverse is nonzero.
    Xe_AString MergeAll(int reverse) const;
    // Removes later items equal to an earlier one without regard to case; gives the
    // new count.
    int RemoveDupList();
    int Parse(const char* text, const char* separators, char escape, int runMode, int quotes,
              int strip, int drop, int brackets);
};

class XE_BASE_API Xe_WStrList : public Xe_ObjList {
public:
    Xe_WStrList() : Xe_ObjList(&Xe_WString::_XeWStringHandler, 0) {}
    explicit Xe_WStrList(int sorted) : Xe_ObjList(&Xe_WString::_XeWStringHandler, sorted) {}
    Xe_WStrList(const Xe_WStrList& other) : Xe_ObjList(other) {}
    Xe_WStrList& operator=(const Xe_WStrList& other) {
        AssignList(other);
        return *this;
    }

    int Add(const Xe_WString& item);
    int Insert(int index, const Xe_WString& item);
    // Wide text (null: empty).
    int Add(const WCHAR* text);
    int Insert(int index, const WCHAR* text);
    // 8-bit text converted from the code page (0: the locale code page).
    int Add(const char* text, int codePage);
    int Insert(int index, const char* text, int codePage);
    int Append(const Xe_WStrList* other);

    const Xe_WString* GetItem(int index) const;
    const Xe_WString* GetItemNN(int index) const;
    const Xe_WString& operator[](int index) const { return *GetItemNN(index); }
    Xe_WString* GetSafeItem(int index);
    // Index of an item with the same code units; -1 when none.
    int Find(const WCHAR* text) const;

    Xe_WString MergeAll(int reverse) const;
    int RemoveDupList();
    int Parse(const WCHAR* text, const WCHAR* separators, char escape, int runMode, int quotes,
              int strip, int drop, int brackets);
};

class XE_BASE_API Xe_BuffList : public Xe_ObjList {
public:
    Xe_BuffList() : Xe_ObjList(&Xe_Buffer::_XeBufferHandler, 0) {}
    Xe_BuffList(const Xe_BuffList& other) : Xe_ObjList(other) {}
    Xe_BuffList& operator=(const Xe_BuffList& other) {
        AssignList(other);
        return *this;
    }

    int Add(const Xe_Buffer& item);
    int Insert(int index, const Xe_Buffer& item);
    // A copy of length bytes.
    LONG Add(const BYTE* data, LONG length);
    LONG Insert(LONG index, const BYTE* data, LONG length);
    int Append(const Xe_BuffList* other);

    const Xe_Buffer* GetItem(int index) const;
    const Xe_Buffer* GetItemNN(int index) const;
    const Xe_Buffer& operator[](int index) const { return *GetItemNN(index); }
    Xe_Buffer* GetSafeItem(int index);
};
