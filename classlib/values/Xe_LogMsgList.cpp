/*
 * Reads log text into a list of entries, gives them readable messages and links related entries in
 * pairs. Load splits the text into lines and columns, and a layout number decides which column
 * goes into which field. The entry's code then selects a message template in the list's code page,
 * which GetErrorMsg fills from the remaining columns. Once all entries are in the list, a second
 * pass stores in each partner the other's index. These links are positions, so they hold only
 * while the entries keep their places.
 */
#include <new>
#include <string>
#include <unordered_map>

#include "XeBaseLib/Xe_CodePage.h"
#include "classlib/values/Xe_LogText.h"
#include "XeClassLib/Xe_MessageList.h"
#include "classlib/values/Xe_MsgCatalogue.h"
#include "XeBaseLib/Xe_StrFunc.h"

// ---- entries

Xe_LogMsgHandler::Xe_LogMsgHandler() : Xe_ItemHandler("Xe_LogMsg", 128) {}

void Xe_LogMsgHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_LogMsg*>(target)->Assign(*static_cast<const Xe_LogMsg*>(source));
}

// Tells only equal (0) from different (1), so it can't serve for sorting. The message and the pair
// index don't take part.
int Xe_LogMsgHandler::_CompareItem(const void* a, const void* b) {
    const Xe_LogMsg& x = *static_cast<const Xe_LogMsg*>(a);
    const Xe_LogMsg& y = *static_cast<const Xe_LogMsg*>(b);
    const bool same = xe_strcmp2W(x.m_strKey1, y.m_strKey1) == 0 &&
                      xe_strcmp2W(x.m_strKey2, y.m_strKey2) == 0 &&
                      xe_stricmp2W(x.m_strAddress, y.m_strAddress) == 0 &&
                      xe_stricmp2W(x.m_strDate, y.m_strDate) == 0 &&
                      xe_stricmp2W(x.m_strCode, y.m_strCode) == 0 &&
                      xe_strcmp2W(x.m_strProcessId, y.m_strProcessId) == 0 &&
                      xe_strcmp2W(x.m_strThreadId, y.m_strThreadId) == 0 &&
                      xe_stricmp2W(x.m_strSrcFile, y.m_strSrcFile) == 0 &&
                      xe_strcmp2W(x.m_strLine, y.m_strLine) == 0 &&
                      xe_stricmp2W(x.m_strExtra1, y.m_strExtra1) == 0 &&
                      xe_strcmp2W(x.m_strExtra2, y.m_strExtra2) == 0 &&
                      xe_stricmp2W(x.m_strExtra3, y.m_strExtra3) == 0;
    return same ? 0 : 1;
}

// -1 means no partner, because 0 is a valid index.
Xe_LogMsg::Xe_LogMsg() : m_nPair(-1) {}

Xe_LogMsg::Xe_LogMsg(const Xe_LogMsg& other) : m_nPair(-1) {
    Assign(other);
}

Xe_LogMsg& Xe_LogMsg::operator=(const Xe_LogMsg& other) {
    Assign(other);
    return *this;
}

Xe_LogMsg::~Xe_LogMsg() = default;

// The copy constructor, operator=, Clear and the list's handler all copy through here, so a new
// field must be added here too. The pair index is copied as it is and still refers to positions in
// the source's list.
void Xe_LogMsg::Assign(const Xe_LogMsg& other) {
    if (&other == this) return;
    m_strKey1 = other.m_strKey1;
    m_strKey2 = other.m_strKey2;
    m_strAddress = other.m_strAddress;
    m_strDate = other.m_strDate;
    m_strCode = other.m_strCode;
    m_strProcessId = other.m_strProcessId;
    m_strThreadId = other.m_strThreadId;
    m_strSrcFile = other.m_strSrcFile;
    m_strLine = other.m_strLine;
    m_strExtra1 = other.m_strExtra1;
    m_strExtra2 = other.m_strExtra2;
    m_strExtra3 = other.m_strExtra3;
    m_strMessage = other.m_strMessage;
    m_nPair = other.m_nPair;
}

void Xe_LogMsg::Clear() {
    Assign(Xe_LogMsg());
}

// Constructs an entry in memory the caller provides; what was there before is not destroyed.
void Xe_LogMsg::InitWithMemory(Xe_LogMsg* p) {
    if (p) ::new (p) Xe_LogMsg;
}

// Runs the destructor only. The memory itself stays with the caller.
void Xe_LogMsg::FreeWithMemory(Xe_LogMsg* p) {
    if (p) p->~Xe_LogMsg();
}

// ---- the list

Xe_LogMsgList::Xe_LogMsgList(unsigned int codePage)
    : Xe_ObjList(&Xe_LogMsg::_Xe_LogMsgHandler, 0), m_nCodePage(codePage ? codePage : XeGetLocaleCP()) {}

Xe_LogMsgList::Xe_LogMsgList(const Xe_LogMsgList& other)
    : Xe_ObjList(other), m_nCodePage(other.m_nCodePage) {}

Xe_LogMsgList& Xe_LogMsgList::operator=(const Xe_LogMsgList& other) {
    AssignList(other);
    m_nCodePage = other.m_nCodePage;
    return *this;
}

Xe_LogMsgList::~Xe_LogMsgList() = default;

void Xe_LogMsgList::Clear() {
    Xe_ObjList::Clear();
}

int Xe_LogMsgList::Save(Xe_Buffer&, int) {
    return 0;
}

// Gives the length of the whole list afterwards, not the number of entries added; null adds
// nothing and gives 0.
int Xe_LogMsgList::Append(const Xe_LogMsgList* other) {
    if (!other) return 0;
    AppendList(*other);
    return Count();
}

const Xe_LogMsg* Xe_LogMsgList::GetItems(int index) const {
    return static_cast<const Xe_LogMsg*>(GetItem(index));
}

Xe_LogMsg* Xe_LogMsgList::GetSafeItems(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    return static_cast<Xe_LogMsg*>(GetSafeItem(index, 0));
}

// Callers need no null check: a missing entry is replaced by one empty entry shared by all calls.
const Xe_LogMsg* Xe_LogMsgList::GetItemNN(int index) const {
    static const Xe_LogMsg empty;
    const Xe_LogMsg* entry = GetItems(index);
    return entry ? entry : &empty;
}

// Reads hexadecimal with or without "0x", so "12" is 18, and stops at the first other character.
// Codes with the top bit set come out negative: "0x80070005" gives -2147024891. Empty text gives
// -1, as does "FFFFFFFF"; text that starts with no hex digit gives 0.
int Xe_LogMsgList::GetErrCodeAsInt(const WCHAR* text) {
    if (!text || !*text) return -1;
    if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) text += 2;
    uint32_t value = 0;
    for (; *text; ++text) {
        const WCHAR c = *text;
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        // Past eight digits the shift drops the oldest, leaving the last eight.
        value = (value << 4) | (uint32_t)digit;
    }
    return (int)value;
}

void Xe_LogMsgList::GetErrorMsg(unsigned int codePage, int code, int first, int, const Xe_WStrList& columns,
                                Xe_WString& out) {
    out.Empty();
    const int count = columns.Count();
    const WCHAR* text = xe_class::g_errorMsg.GetMsgPtr(codePage, code);
    // Without a template the raw arguments are still shown: columns a, b, c, d with first 2 give
    // "c,d".
    if (!text) {
        const int start = first < 0 ? 0 : first;
        for (int i = start; i < count; ++i) {
            if (i > start) out += u',';
            out += columns[i];
        }
        return;
    }
    // No argument columns exist, so the template is given with its placeholders unfilled.
    if (first >= count) {
        out = text;
        return;
    }
    out = xe_class::FillTemplate(text, columns, first, u"(?)");
}

namespace {

// The columns of each layout, in order, as the entry's fields; null stands for
// the arguments, which begin there.
typedef Xe_WString Xe_LogMsg::*Field;

// Maps the leading columns to entry fields. firstArg is a 0-based column index; where there is
// message text it is count + 1, since Load reads the column in between as a number.
struct Layout {
    Field fields[11];
    int count;
    int firstArg; // -1: the layout has no message text
};

const Layout* LayoutOf(int layout) {
    static const Layout l0 = {{&Xe_LogMsg::m_strKey1, &Xe_LogMsg::m_strKey2, &Xe_LogMsg::m_strAddress,
                               &Xe_LogMsg::m_strDate, &Xe_LogMsg::m_strExtra1, &Xe_LogMsg::m_strExtra2,
                               &Xe_LogMsg::m_strExtra3, &Xe_LogMsg::m_strCode},
                              8, -1};
    static const Layout l1 = {{&Xe_LogMsg::m_strKey1, &Xe_LogMsg::m_strKey2, &Xe_LogMsg::m_strAddress,
                               &Xe_LogMsg::m_strCode, &Xe_LogMsg::m_strProcessId, &Xe_LogMsg::m_strThreadId,
                               &Xe_LogMsg::m_strDate, &Xe_LogMsg::m_strSrcFile, &Xe_LogMsg::m_strLine},
                              9, 10};
    // Like layout 1 but without the thread id, so later columns and the first argument move down
    // by one.
    static const Layout l2 = {{&Xe_LogMsg::m_strKey1, &Xe_LogMsg::m_strKey2, &Xe_LogMsg::m_strAddress,
                               &Xe_LogMsg::m_strCode, &Xe_LogMsg::m_strProcessId, &Xe_LogMsg::m_strDate,
                               &Xe_LogMsg::m_strSrcFile, &Xe_LogMsg::m_strLine},
                              8, 9};
    // Has no key columns, so its entries are never paired.
    static const Layout l4 = {{&Xe_LogMsg::m_strExtra3, &Xe_LogMsg::m_strDate, &Xe_LogMsg::m_strSrcFile,
                               &Xe_LogMsg::m_strLine, &Xe_LogMsg::m_strCode},
                              5, 6};
    switch (layout) {
    case 0: return &l0;
    case 1: return &l1;
    case 2: return &l2;
    case 4: return &l4;
    default: return nullptr;
    }
}

// Lower-cased, so pairing ignores case. The zero between the keys keeps "ab" with "c" apart from
// "a" with "bc".
std::u16string PairKey(const Xe_LogMsg& entry) {
    Xe_WString a(entry.m_strKey1), b(entry.m_strKey2);
    a.MakeLower();
    b.MakeLower();
    std::u16string key((const WCHAR*)a ? (const WCHAR*)a : u"", (size_t)a.GetLength());
    key.push_back(0);
    key.append((const WCHAR*)b ? (const WCHAR*)b : u"", (size_t)b.GetLength());
    return key;
}

} // namespace

int Xe_LogMsgList::Load(Xe_Buffer& text, int layout) {
    Clear();
    const Xe_WString wide((const char*)text, text.GetLength(), 0);
    const WCHAR* chars = wide;
    const std::vector<std::u16string> lines =
        xe_class::SplitLogLines(chars ? chars : u"", (size_t)wide.GetLength(), true);
    const Layout* form = LayoutOf(layout);
    for (const std::u16string& line : lines) {
        Xe_LogMsg entry;
        // An empty line still adds an empty entry.
        if (!line.empty()) {
            const std::vector<std::u16string> columns = xe_class::SplitLogColumns(line);
            // Too few columns for a structured row: the whole line becomes the message and the
            // other fields stay empty. Layout 4 is exempt because it has only five fixed columns.
            if (columns.size() < 7 && layout != 4) {
                entry.m_strMessage.Set(line.data(), (int)line.size());
            } else if (!form) {
                continue; // seven columns or more in a layout without a form
            } else {
                Xe_WStrList cells;
                for (const std::u16string& c : columns) cells.Add(Xe_WString(c.data(), (int)c.size()));
                // Stops at the shorter of layout and row; fields without a column stay empty.
                for (int f = 0; f < form->count && f < (int)columns.size(); ++f)
                    entry.*(form->fields[f]) = cells[f];
                // Must follow the field loop, which sets the m_strCode read here.
                if (form->firstArg >= 0)
                    GetErrorMsg(m_nCodePage, GetErrCodeAsInt(entry.m_strCode), form->firstArg,
                                cells[form->firstArg - 1].ToInteger(), cells, entry.m_strMessage);
            }
        }
        Xe_ObjList::Add(&entry);
    }

    // Each unpaired entry with both keys pairs with the next later one holding the
    // same keys.
    std::unordered_map<std::u16string, int> waiting;
    const int count = Count();
    // With the same keys at 0, 1 and 2, entry 0 waits, 1 pairs with it, and 2 waits again and
    // keeps -1 unless a fourth follows. Entries lacking either key are passed over.
    for (int i = 0; i < count; ++i) {
        Xe_LogMsg* entry = GetSafeItems(i);
        if (!entry || entry->m_strKey1.IsEmpty() || entry->m_strKey2.IsEmpty()) continue;
        const std::u16string key = PairKey(*entry);
        auto it = waiting.find(key);
        if (it == waiting.end()) {
            waiting.emplace(key, i);
            continue;
        }
        if (Xe_LogMsg* earlier = GetSafeItems(it->second)) earlier->m_nPair = i;
        entry->m_nPair = it->second;
        // Removing the key closes the pair, so the next entry with these keys starts a new one.
        waiting.erase(it);
    }
    return count;
}
