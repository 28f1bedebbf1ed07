// The system's XML document tree.
//
// Xe_XmlDOM is a document: a top-level list of nodes (Xe_DOMElemList) plus the
// code page it is read and written in. Each node (Xe_DOMElement) has a kind, a
// tag, a sorted attribute list, a child list and a text. Elements and lists are
// pooled objects; copying an element shares its attribute and child lists by
// reference count, so copying a subtree costs one element copy. Attribute and tag
// lookups ignore case. The tree is read from XML text by the tokenizer
// (Xe_SAXIterator) and written back with entity encoding and optional line breaks
// and tab indentation; the binary form has its own source (Xe_XmlBin.cpp).
#pragma once

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_DOMElement;
class Xe_DOMElemList;
class Xe_SlabArena;
class Xe_XmlDOM;

// Node kinds. The HTML reader adds 32, 50, 64, 80, 81 and 96 to 98; the writer
// gives an end tag to 48, 51, 52, 64, 80, 96, 97 and 98.
enum {
    XE_DOM_TEXT = 0,       // decoded character data
    XE_DOM_SPACE = 1,      // white space
    XE_DOM_DECL = 16,      // processing instruction (the XML declaration among them)
    XE_DOM_DOCTYPE = 17,   // document type declaration; text is its body
    XE_DOM_CDATA = 18,     // CDATA section; text is raw
    XE_DOM_ELEMENT = 48,   // element with children
    XE_DOM_EMPTY = 49,     // empty-element tag
    XE_DOM_TEXTELEM = 51,  // element whose content is text
    XE_DOM_CDATAELEM = 52, // element whose content is one CDATA section
    XE_DOM_COMMENT = 153   // comment
};

// Pool "Xe_DOMElement"; elements never compare equal.
class XE_CLASS_API Xe_DOMElemHandler : public Xe_ItemHandler<Xe_DOMElement> {
public:
    Xe_DOMElemHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

// Pool "Xe_DOMElemList"; lists are not sorted and never compare equal.
class XE_CLASS_API Xe_DOMElemListHandler : public Xe_ItemHandler<Xe_DOMElemList> {
public:
    Xe_DOMElemListHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

class XE_CLASS_API Xe_DOMElemList : public Xe_ObjList {
public:
    Xe_DOMElemList();
    // Shares the other's items; no parent.
    Xe_DOMElemList(const Xe_DOMElemList& other);
    ~Xe_DOMElemList();

    // Share the other's item array / append its items (shared); parents unchanged.
    Xe_DOMElemList& operator=(const Xe_DOMElemList& other);
    Xe_DOMElemList& operator=(const Xe_DOMElemList* other);
    Xe_DOMElemList& operator+=(const Xe_DOMElemList& other);
    Xe_DOMElemList& operator+=(const Xe_DOMElemList* other);
    // Takes (Assign) or appends (Append) the other's items, then makes every slot
    // its own copy (sharing sub-lists) whose parent list is this one; null changes
    // nothing. Gives the count.
    int Assign(const Xe_DOMElemList* other);
    int Append(const Xe_DOMElemList* other);
    // Appends a copy (sharing its sub-lists) whose parent list is this one; gives
    // its index, -1 when no memory.
    int Add(const Xe_DOMElement& element);
    int Add(const Xe_DOMElement* element);

    const Xe_DOMElement* GetItem(int index) const;
    Xe_DOMElement* GetSafeItem(int index);
    // A shared empty element when out of range.
    const Xe_DOMElement& operator[](int index) const;

    // Index of the n-th element (from 0; n <= 0 the first) whose tag equals name
    // without regard to case; elements without a tag are passed over; -1 when none.
    int FindTag(const WCHAR* name, int n) const;
    const Xe_DOMElement* GetItem(const WCHAR* name, int n) const;
    Xe_DOMElement* GetSafeItem(const WCHAR* name, int n);
    // Depth-first in document order (an element before its children): the n-th
    // element with that tag at any depth. The counter form continues from the
    // caller's count.
    const Xe_DOMElement* FindTagRecurs(const WCHAR* name, int n) const;
    const Xe_DOMElement* FindTagRecurs(const WCHAR* name, int& counter, int n) const;
    Xe_DOMElement* FindSafeTagRecurs(const WCHAR* name, int n);
    Xe_DOMElement* FindSafeTagRecurs(const WCHAR* name, int& counter, int n);

    Xe_DOMElement* GetParent() const { return m_pParent; }
    void SetParent(Xe_DOMElement* parent) { m_pParent = parent; }

    // Appends the list as XML text. encode: entity-encode text nodes; pretty (with
    // encode): a line break and depth tabs before start tags and before end tags of
    // elements with child elements; separator goes before each attribute. Gives 1.
    int Save(Xe_WString& out, int encode, int pretty, WCHAR separator, int depth) const;
    int Save(Xe_WString& out, int encode, int pretty, int depth) const;
    // Encoded and pretty with a blank at depth 0 whatever the integers say, appended
    // to out converted to the code page. Gives 1.
    int Save(Xe_Buffer& out, unsigned int codePage, int, int, int) const;

    // Binary form: names of every element into a sorted list (gives its count); the
    // list as node records at the end of out (gives the end position); the list
    // emptied and read from a position (gives the position behind it, or the buffer
    // length when the data ends early).
    int MakeBinHeader(Xe_WStrList& names) const;
    int SaveBin(Xe_Buffer& out, Xe_WStrList& names, unsigned int codePage) const;
    int LoadBin(const Xe_Buffer& in, Xe_WStrList& names, int position, unsigned int codePage);

    static void InitWithMemory(Xe_DOMElemList* p);
    static void FreeWithMemory(Xe_DOMElemList* p);

    static Xe_DOMElemListHandler _XeDOMElemListHandler;

protected:
    Xe_DOMElement* m_pParent; // not owned

private:
    friend class Xe_DOMElement;
    friend class Xe_XmlDOMCtxHandler;
    void AdoptAll();
    // A new element at the end, made in place (in arena when one is given and the
    // element fits there); null when no memory.
    Xe_DOMElement* AddNew(Xe_SlabArena* arena = nullptr);
};

class XE_CLASS_API Xe_DOMElement {
public:
    Xe_DOMElement();
    // Copies behave like Set: tag, text and kind copied, sub-lists shared.
    Xe_DOMElement(const Xe_DOMElement& other);
    Xe_DOMElement& operator=(const Xe_DOMElement& other);
    ~Xe_DOMElement();

    // Copies tag, text and kind and shares the other's sub-lists (own ones released
    // first); the shared child list's parent becomes this element. Null or self
    // changes nothing. Gives 1.
    int Set(const Xe_DOMElement* other);
    int Set(const Xe_DOMElement& other) { return Set(&other); }
    // Empties tag and text, releases both lists, kind 48.
    void Clear();

    // ---- fields
    int GetKind() const { return m_nKind; }
    void SetKind(int kind) { m_nKind = kind; }
    const Xe_WString& GetTag() const { return m_strTag; }
    void SetTag(const Xe_WString& tag) { m_strTag = tag; }
    void SetTag(const WCHAR* tag, int n = -1) { m_strTag.Set(tag, n); }
    const Xe_WString& GetText() const { return m_strText; }
    void SetText(const Xe_WString& text) { m_strText = text; }
    void SetText(const WCHAR* text, int n = -1) { m_strText.Set(text, n); }
    // The lists themselves, null when there are none.
    Xe_NamedStrList* GetAttrList() const { return m_pAttrList; }
    Xe_DOMElemList* GetChildList() const { return m_pChildList; }

    // ---- attributes
    // Make an empty list if there is none / release the list. Alloc gives the list.
    Xe_NamedStrList* AllocAttrList();
    // As AllocAttrList, a new list taken from arena when it fits there (its chunk
    // lives as long as the list).
    Xe_NamedStrList* AllocAttrListIn(Xe_SlabArena* arena);
    void ClearAttrList();
    // Replaces the attributes by those parsed from an attribute text: split at white
    // space outside quotes; name=value, name= value, name = value and a bare name
    // (empty value); names and values entity-decoded, values unquoted. Gives 1.
    int MakeVarList(const Xe_WString& text);
    int MakeVarList(const WCHAR* text, int length);
    // The attributes as one text: name="value" pairs separated by blanks, a bare name
    // for an empty value. GetAttribute leaves out untouched without attributes,
    // GetAttributeFromList empties it first.
    void GetAttribute(Xe_WString& out) const;
    void GetAttributeFromList(Xe_WString& out) const;
    int GetAttrCount() const;
    // The value; the shared empty string when absent.
    const Xe_WString& GetAttrStr(const WCHAR* name) const;
    const Xe_WString& GetAttrStr(int index) const;
    // The pair, writable; null when absent.
    Xe_NamedStr* GetAttrItem(const WCHAR* name) const;
    Xe_NamedStr* GetAttrItem(int index) const;
    Xe_NamedStr* GetSafeAttrItem(const WCHAR* name);
    // A shared empty pair instead of null (callers must not change it).
    Xe_NamedStr* GetAttrItemNN(const WCHAR* name) const;
    // Creates the list if needed and adds the pair (mode 1 replaces an existing
    // name's value); gives the index, -1 for an empty name.
    int AddAttrStr(const Xe_WString& name, const Xe_WString& value, int mode);
    int AddAttrItem(const Xe_NamedStr& pair, int mode);

    // ---- children
    Xe_DOMElemList* AllocChildList();
    Xe_DOMElemList* AllocChildListIn(Xe_SlabArena* arena);
    void ClearChildList();
    int IsHaveChild() const;
    int GetChildCount() const;
    const Xe_DOMElement* GetChildItem(int index) const;
    // The n-th child (from 0) with that tag.
    const Xe_DOMElement* GetChildItem(const WCHAR* name, int n) const;
    Xe_DOMElement* GetSafeChildItem(int index);
    Xe_DOMElement* GetSafeChildItem(const WCHAR* name, int n);
    // Writable child by index; null without a child list.
    Xe_DOMElement* GetChildElement(int index);
    // Index of the n-th child with that tag; -1 when none.
    int FindChildItem(const WCHAR* name, int n) const;
    // Creates the child list if needed and adds a copy; gives its index.
    int AddChildElement(const Xe_DOMElement& element);
    // Creates the child list if needed and appends / assigns; gives the child count.
    int AppendChildElement(const Xe_DOMElemList* list);
    int AssignChildElement(const Xe_DOMElemList* list);

    // ---- navigation
    // The parent list's parent element; null at a document's top level.
    Xe_DOMElement* GetParent() const;
    Xe_DOMElemList* GetParentList() const { return m_pParentList; }
    // Gives the previous list.
    Xe_DOMElemList* SetParentList(Xe_DOMElemList* list);

    // ---- binary form: names of this element and its subtree into a sorted list
    // (gives the count); this node at the end of out (gives the end position); this
    // element cleared and read from a position (gives the position behind it, or
    // the buffer length when the data ends early).
    int MakeBinHeader(Xe_WStrList& names) const;
    int SaveBin(Xe_Buffer& out, Xe_WStrList& names, unsigned int codePage) const;
    int LoadBin(const Xe_Buffer& in, Xe_WStrList& names, int position, unsigned int codePage);

    static void InitWithMemory(Xe_DOMElement* p);
    static void FreeWithMemory(Xe_DOMElement* p);

    static Xe_DOMElemHandler _XeDOMElemHandler;

protected:
    int m_nKind;
    Xe_WString m_strTag;
    Xe_NamedStrList* m_pAttrList;  // pooled, shared by copies; null until needed
    Xe_DOMElemList* m_pChildList;  // pooled, shared by copies; parent is this element
    Xe_WString m_strText;
    Xe_DOMElemList* m_pParentList; // not owned

private:
    friend class Xe_DOMElemList;
    friend class Xe_XmlDOMCtxHandler;
};

class XE_CLASS_API Xe_XmlDOM : public Xe_DOMElemList {
public:
    // 0: the locale code page.
    explicit Xe_XmlDOM(unsigned int codePage = 0);
    // Share the top-level items, copy the code page.
    Xe_XmlDOM(const Xe_XmlDOM& other);
    Xe_XmlDOM& operator=(const Xe_XmlDOM& other);
    ~Xe_XmlDOM();

    unsigned int GetCodePage() const { return m_nCodePage; }
    void SetCodePage(unsigned int codePage) { m_nCodePage = codePage; }

    // UTF-16 text appended to the document (which takes the locale code page);
    // gives 0 only when the tokenizer reports an error.
    int LoadXML(const Xe_WString& text);
    // 8-bit text in the declared encoding, else the document's code page; gives 1
    // when anything was consumed.
    int LoadXML(const Xe_Buffer& data);
    // Appends the document as encoded text (a blank separator, depth 0). Gives 1.
    int SaveXML(Xe_WString& out, int pretty) const;
    // Appends the document as pretty text converted to the code page (0: the
    // document's), whatever pretty says. Gives 1.
    int SaveXML(Xe_Buffer& out, int pretty, unsigned int codePage) const;

    // Sets the code page and the encoding of the top-level declarations (named by
    // xe_findcharset, or as given); without a declaration and with add set one is
    // inserted in front. Gives 1 when it added the attribute to a declaration that
    // lacked it, else 0.
    int SetCharSet(unsigned int codePage, int add);
    int SetCharSet(unsigned int codePage, const WCHAR* name, int add);

    // 1 when an XML declaration starts within the first 10 bytes.
    static int IsXML_A(const char* data, int length);
    static int FindTag_A(const char* tag, const char* text, int length);
    static int GetCharSet_A(const char* text, int length, Xe_AString& name);

    // Binary form: out emptied and written in the code page (0: the locale code
    // page), gives its length; the document emptied and read, gives -1 for a wrong
    // magic, else the bytes taken; IsBin: 1 for at least 3 bytes starting FF 21.
    int SaveBin(Xe_Buffer& out, unsigned int codePage) const;
    int LoadBin(const Xe_Buffer& in);
    static int IsBin(const Xe_Buffer& in);

protected:
    int Load(const WCHAR* text, int count);
    // The code page argument is not used: the document's own applies.
    int Load(const char* text, int length, unsigned int codePage);
    // The list's writers are not a document's: these do nothing and give 0.
    int Save(Xe_WString& out, int encode, int pretty, WCHAR separator, int depth) const;
    int Save(Xe_WString& out, int encode, int pretty, int depth) const;
    int Save(Xe_Buffer& out, unsigned int codePage, int, int, int) const;

    unsigned int m_nCodePage;
};
