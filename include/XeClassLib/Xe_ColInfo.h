// Column descriptions of a dataset and the list that holds them.
//
// A sorted column list keeps its descriptions in the order of their ids folded to
// lower case (xe_stricmp2W), so a column's index changes when a column with a
// smaller id joins; ids that differ only in case are one column. An unsorted list
// keeps the order of adding. Descriptions are pooled and shared by reference count
// between lists; a list copies one before it changes it.
#pragma once

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_WString.h"

// Column types.
enum : short {
    XE_COL_STRING = 1,
    XE_COL_INT = 2,
    XE_COL_DECIMAL = 4,
    XE_COL_CURRENCY = 5,
    XE_COL_DATE = 8,
    XE_COL_BLOB = 9,
    XE_COL_URL = 10,
    XE_COL_LONG = 11,
    XE_COL_CHAR = 12,
};

// Summary kinds, bits 4 to 7 of a column's flags.
enum : short {
    XE_SUMM_DEFAULT = 0x00,
    XE_SUMM_COUNT = 0x10,
    XE_SUMM_SUM = 0x20,
    XE_SUMM_MAX = 0x30,
    XE_SUMM_MIN = 0x40,
    XE_SUMM_AVG = 0x50,
    XE_SUMM_TEXT = 0x60,
    XE_SUMM_COUNTNN = 0x80,
    XE_SUMM_MASK = 0xF0,
};

// Key roles of the columns of group and pivot views.
enum : short { XE_KEY_NONE = 0, XE_KEY_GROUP = 17, XE_KEY_PIVOTCOL = 18 };

class Xe_ColInfo;

class XE_CLASS_API Xe_ColInfoHandler : public Xe_ItemHandler<Xe_ColInfo> {
public:
    Xe_ColInfoHandler();
    void _AssignItem(void* target, const void* source) override;
    // The two ids by xe_stricmp2W; a key may be a bare id (its first field).
    int _CompareItem(const void* a, const void* b) override;
};

class XE_CLASS_API Xe_ColInfo {
public:
    Xe_ColInfo();
    explicit Xe_ColInfo(const Xe_WString& id);
    Xe_ColInfo(const Xe_ColInfo& other) = default;
    Xe_ColInfo& operator=(const Xe_ColInfo& other) = default;
    ~Xe_ColInfo() = default;

    void Set(const Xe_ColInfo& other) { *this = other; }
    void Clear() { *this = Xe_ColInfo(); }

    void SetId(const Xe_WString& id) { m_strId = id; }
    void SetId(const WCHAR* id, int length = -1) { m_strId.Set(id, length); }
    // 8-bit text in the locale code page.
    void SetId(const char* id, int length = -1) { m_strId.Set(id, length, 0); }
    const Xe_WString& GetId() const { return m_strId; }

    short GetType() const { return m_nType; }
    short GetSize() const { return m_nSize; }
    WORD GetFlags() const { return m_nFlags; }
    int GetSummKind() const { return m_nFlags & XE_SUMM_MASK; }
    void SetOrgIdx(short position) { m_nOrgIdx = position; }
    short GetOrgIdx() const { return m_nOrgIdx; }

    // Ids by xe_stricmp2W, then type, then size; 0 when all agree.
    int Compare(const Xe_ColInfo& other) const;
    int operator==(const Xe_ColInfo& other) const { return Compare(other); }
    // The id alone (0 means equal).
    int Compare(const WCHAR* id) const;
    int operator==(const WCHAR* id) const { return Compare(id); }

    static void InitWithMemory(Xe_ColInfo* p);
    static void FreeWithMemory(Xe_ColInfo* p);

    // The id comes first: list lookups take a bare id as the key.
    Xe_WString m_strId;
    short m_nType;
    short m_nSize;
    WORD m_nFlags;
    short m_nOrgIdx;       // order added to the dataset; -1 while not placed
    Xe_WString m_strSumText;
    Xe_WString m_strMapValue; // "."-separated path into a linked node
    DWORD m_nReserved;
    short m_nKeyRole;      // XE_KEY_*
    short m_nGroupSumm;    // summary a group dataset applies
    Xe_WString m_strBindColId;
    short m_nBindColIdx;   // index in the bound dataset, -1 when none

    static Xe_ColInfo _XeNullColInfo;
    static Xe_ColInfoHandler _XeColInfoHandler;
};

class XE_CLASS_API Xe_ColList {
public:
    Xe_ColList() : m_list(&Xe_ColInfo::_XeColInfoHandler, 1), m_nStamp(NextStamp()) {}
    explicit Xe_ColList(int sorted)
        : m_list(&Xe_ColInfo::_XeColInfoHandler, sorted ? 1 : 0), m_nStamp(NextStamp()) {}
    Xe_ColList(const Xe_ColList& other) : m_list(other.m_list), m_nStamp(NextStamp()) {}
    Xe_ColList& operator=(const Xe_ColList& other);
    ~Xe_ColList() = default;

    int Count() const { return m_list.Count(); }
    int IsSorted() const { return m_list.IsSorted(); }
    void Clear() {
        m_list.Clear();
        Touch();
    }
    // Taken from one sequence for the whole process, at construction and whenever
    // columns are added, removed, replaced or handed out for change: an equal stamp
    // means this very list with the same columns at the same indexes, so whoever
    // kept a column's index checks the stamp instead of the column's id.
    ULONGLONG GetStamp() const { return m_nStamp; }

    // A copy goes to its place (sorted) or the end; an equal id in a sorted list
    // takes every field of the new description. The index; -1 for none.
    int Add(const Xe_ColInfo* info);
    int Add(const Xe_ColInfo* info, int& added);
    int AddColumn(const Xe_ColInfo* info) { return Add(info); }
    // As Add, holding the given pooled description itself.
    int AddLink(const Xe_ColInfo* info);
    int AddLink(const Xe_ColInfo* info, int& added);
    int AddForAsciiSort(const Xe_ColInfo* info);
    // Unsorted lists only; 0, or -1 when refused.
    int Set(int index, const Xe_ColInfo& info);
    int SetLink(int index, const Xe_ColInfo* info);
    int Delete(int index) {
        Touch();
        return m_list.Delete(index, 1);
    }

    const Xe_ColInfo* GetItem(int index) const {
        return static_cast<const Xe_ColInfo*>(m_list.GetItem(index));
    }
    const Xe_ColInfo* GetItemNN(int index) const;
    const Xe_ColInfo& operator[](int index) const { return *GetItemNN(index); }
    Xe_ColInfo* GetSafeItem(int index);

    int FindId(const WCHAR* id) const;
    const Xe_ColInfo* GetItemByOrgIdx(int position) const;
    int GetIndexByOrgIdx(int position) const;

    int Assign(const Xe_ColList* other);
    int Append(const Xe_ColList* other);

    static int _CompareItem(const Xe_ColInfo* a, const Xe_ColInfo* b);
    // First index in [first, last] whose id is not less than info's; last + 1 when
    // all are less; -1 at an empty slot.
    int SearchItemForRangeCol(int first, int last, const Xe_ColInfo* info) const;

    static int GetTypeNo(const WCHAR* name);
    static const WCHAR* GetTypeStr(int type);

    // Column blocks of the binary stream, appended in the order the columns were
    // added; the buffer's new length. Readers empty the list first and give the
    // offset after the block, the buffer's length (first layout) or 0 (second)
    // when the data stops inside it, or a negative value for a broken block.
    int Save(Xe_Buffer& buffer, unsigned int codePage, int version) const;
    int Load(const Xe_Buffer& buffer, int offset, unsigned int codePage);
    int Save2(Xe_Buffer& buffer, int version) const;
    int Load2(const Xe_Buffer& buffer, int offset, int sortedReading);
    int Load2(const Xe_Buffer& buffer, int offset) { return Load2(buffer, offset, 0); }

private:
    // The object list with a way to put an item at a chosen place of a sorted list.
    class List : public Xe_ObjList {
    public:
        List(Xe_ListObjHandler* handler, int sorted) : Xe_ObjList(handler, sorted) {}
        int InsertUnsorted(int index, const void* source) { return InsertItem(index, source); }
    };
    int Place(const Xe_ColInfo* info, int& added, bool link);
    static ULONGLONG NextStamp();
    void Touch() { m_nStamp = NextStamp(); }
    List m_list;
    ULONGLONG m_nStamp;
};
