/*
 * Implements lists of 8-bit strings, wide strings and byte buffers as typed layers over
 * Xe_ObjList. Text and raw data enter through Items::AddWith, which places an empty item first and
 * then fills it, while complete items go straight to the base list. Merging, duplicate removal and
 * parsing are templates shared by the two string lists. Parsing clears the list and runs a
 * Tokenizer over the text, which hands each finished token to a callback that appends it. The
 * Tokenizer carries quotation, bracket and escape state from one position to the next, so one
 * object serves one pass.
 */
#include "XeBaseLib/Xe_StrList.h"

#include <climits>
#include <cstring>
#include <vector>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// ---------------------------------------------------------------------------------
// Item access shared by the three lists (L the list, S its item class)

template <class S> const S& EmptyItem();
// Made on first use; destroyed at shutdown before the pools.
template <> const Xe_AString& EmptyItem<Xe_AString>() {
    // Shared by all lookups that find nothing, so it is const and must stay empty.
    static const Xe_AString empty;
    return empty;
}
template <> const Xe_WString& EmptyItem<Xe_WString>() {
    static const Xe_WString empty;
    return empty;
}
template <> const Xe_Buffer& EmptyItem<Xe_Buffer>() {
    static const Xe_Buffer empty;
    return empty;
}

template <class S> struct Items {
    static const S* Get(const Xe_ObjList& list, int index) {
        // The cast is unchecked and relies on the list holding only items of class S, which the
        // typed Add and Insert methods see to.
        return static_cast<const S*>(list.GetItem(index));
    }
    static const S* GetNN(const Xe_ObjList& list, int index) {
        const S* item = Get(list, index);
        // The result may be the shared empty item, which does not belong to the list.
        return item ? item : &EmptyItem<S>();
    }
    static S* Safe(Xe_ObjList& list, int index) {
        return static_cast<S*>(list.GetSafeItem(index, 0));
    }
    // Adds (or inserts, index >= 0) an empty item and sets it with fill; -1 in a
    // sorted list.
    template <class Fill> static int AddWith(Xe_ObjList& list, int index, Fill fill) {
        // The item gets its content only after it has its place, so a sorted list could not have
        // placed it by that content.
        if (list.IsSorted()) return -1;
        const int at = index < 0 ? list.Add(nullptr) : list.Insert(index, nullptr);
        if (at < 0) return -1;
        // The index is returned even if no item can be had for filling; the entry then stays as it
        // was added.
        if (S* item = Safe(list, at)) fill(*item);
        return at;
    }
};

// ---------------------------------------------------------------------------------
// Operations of the two string lists (C the character type)

template <class C> struct Text;
template <> struct Text<char> {
    typedef Xe_AString S;
    // Ignores case through the run-time lower-casing but compares the trail bytes of double-byte
    // characters as they are.
    static int EqualNoCase(const char* a, const char* b) { return xe_stricmpA(a, b) == 0; }
};
template <> struct Text<WCHAR> {
    typedef Xe_WString S;
    // Uses the unit comparison and not the collating xe_stricmpW, so strings that merely collate
    // as equal are kept apart.
    static int EqualNoCase(const WCHAR* a, const WCHAR* b) { return xe_stricmp2W(a, b) == 0; }
};

template <class C> typename Text<C>::S MergeItems(const Xe_ObjList& list, int reverse) {
    typedef typename Text<C>::S S;
    const int count = list.Count();
    // Summed in a wider type, as the lengths of many items together can exceed an int.
    long long total = 0;
    for (int i = 0; i < count; ++i) total += Items<S>::GetNN(list, i)->GetLength();
    S out;
    // The limit is in bytes, so wide text may reach 1073741791 units. Beyond it the result is an
    // empty string, the same as for a list without text.
    if (total == 0 || total > (INT_MAX - 64) / (long long)sizeof(C)) return out;
    C* d = out.GetSafeBuffer((int)total);
    if (!d) return out;
    for (int k = 0; k < count; ++k) {
        // Reversal affects the order of the items, not their characters: "ab" and "cd" give
        // "cdab". Nothing is put between them.
        const S& item = *Items<S>::GetNN(list, reverse ? count - 1 - k : k);
        const int n = item.GetLength();
        if (n) std::memcpy(d, (const C*)item, (size_t)n * sizeof(C));
        d += n;
    }
    return out;
}

template <class C> int RemoveDuplicates(Xe_ObjList& list) {
    typedef typename Text<C>::S S;
    // Going from the end means that a deletion shifts only items already checked. The first
    // occurrence stays: "a", "B", "A" becomes "a", "B".
    for (int i = list.Count() - 1; i >= 1; --i) {
        const S& item = *Items<S>::GetNN(list, i);
        for (int j = i - 1; j >= 0; --j)
            if (Text<C>::EqualNoCase(item, *Items<S>::GetNN(list, j))) {
                // After this the reference item must not be used any more, so the inner loop is
                // left at once.
                list.Delete(i, 1);
                break;
            }
    }
    return list.Count();
}

// ---------------------------------------------------------------------------------
// The tokenizer

template <class C> class Tokenizer {
public:
    // The token is not terminated and its memory is reused for the next one, so the receiver has
    // to copy length units during the call.
    typedef void (*Emit)(void* context, const C* token, int length);

    Tokenizer(const C* text, const C* separators, char escape, int runMode, int quotes, int strip,
              int drop, int brackets)
        : m_text(text), m_seps(separators), m_run(runMode), m_quotes(quotes), m_strip(strip),
          m_drop(drop), m_brackets(brackets) {
        // The cast makes an escape from 0x80 up positive, so that it can equal the values Unit
        // returns.
        const int e = (BYTE)escape;
        // The wide form compares only the ASCII range with the 8-bit escape.
        m_escape = sizeof(C) == 1 ? e : e <= 0x7F ? e : 0;
        m_dbcs = sizeof(C) == 1 && XeHasLeadBytes();
        // Lets text with CR LF line ends split cleanly at the line feed: "a\r\nb" gives "a" and
        // "b". IsSeparator reads m_seps, which is already set at this point.
        m_dropCR = runMode == 0 && IsSeparator('\n');
    }

    void Run(void* context, Emit emit);

private:
    static bool IsQuote(int c) { return c == '"' || c == '\''; }
    // Bytes are widened without a sign, so the lead-byte and separator tests get values from 0 to
    // 255.
    static int Unit(C c) { return sizeof(C) == 1 ? (BYTE)c : (int)c; }
    int At(int i) const { return Unit(m_text[i]); }

    bool IsSeparator(int c) const;
    // The character after an opening quotation mark that the backslash rule looks at:
    // the end of the text counts as a separator, as a character search finds the
    // terminator of the separator set.
    bool EndsQuote(int c) const { return m_seps && (c == 0 || IsSeparator(c)); }
    bool IsLead(int c) const { return m_dbcs && XeIsLeadByte(c); }

    // Passes position i: notes a quotation mark behind a backslash (not a trail byte).
    void Pass(int i, bool trail) {
        // Once set, this stays set for the rest of the text and changes how BackslashRule judges
        // later marks.
        if (i >= 1 && IsQuote(At(i)) && At(i - 1) == '\\' && m_lastTrail != i - 1)
            m_escapedQuoteSeen = true;
        // Remembered so that a trail byte with the value of a backslash is not taken for one when
        // the next position looks back.
        if (trail) m_lastTrail = i;
    }
    // Appends the character at i; a lead byte takes its trail byte along. Gives the
    // next position, or -1 when the trail byte is the terminator.
    int Append(int i) {
        const C c = m_text[i];
        m_token.push_back(c);
        if (!IsLead(Unit(c))) return i + 1;
        // The lone lead byte is already in the token; -1 makes Run stop, and the token is still
        // delivered at the end.
        if (!m_text[i + 1]) return -1;
        Pass(i + 1, true);
        m_token.push_back(m_text[i + 1]);
        return i + 2;
    }
    void BackslashRule(int i);
    void EndToken(void* context, Emit emit) {
        // Empty tokens are delivered too, so two separators in a row can give an empty item.
        emit(context, m_token.data(), (int)m_token.size());
        m_token.clear();
    }

    const C* m_text;
    const C* m_seps;
    int m_escape;
    int m_run, m_quotes, m_strip, m_drop, m_brackets;
    bool m_dbcs;
    bool m_dropCR;

    std::vector<C> m_token;
    int m_quote = 0;     // the open quotation mark, or 0
    int m_closing = 0;   // the closing bracket of the open section, or 0
    // Set by a backslash in front of a quotation mark; the mark then neither opens nor closes a
    // section.
    bool m_flag = false; // the escaped-quote flag
    bool m_escapedQuoteSeen = false;
    // Starts at -2 because the look back from position 0 asks for -1, which must not match.
    int m_lastTrail = -2;
};

template <> bool Tokenizer<char>::IsSeparator(int c) const {
    // The test for 0 is needed because xe_strchrA would find the terminator of the set. The set is
    // walked by character, so a trail byte in it does not act as a separator.
    return m_seps && c != 0 && xe_strchrA(m_seps, c);
}
template <> bool Tokenizer<WCHAR>::IsSeparator(int c) const {
    if (!m_seps || c == 0) return false;
    for (const WCHAR* s = m_seps; *s; ++s)
        if (*s == c) return true;
    return false;
}

template <class C> void Tokenizer<C>::BackslashRule(int i) {
    // A backslash behind another one is itself escaped and does not protect what follows: in \\"
    // the mark keeps its effect.
    if (m_flag || (i > 0 && At(i - 1) == '\\' && m_lastTrail != i - 1)) {
        m_flag = false;
        return;
    }
    // At the last character this reads the terminator. The look at i + 2 happens only after a
    // quotation mark was found here, so it does not pass the terminator either.
    const int n = At(i + 1);
    if (!IsQuote(n)) {
        m_flag = false;
        return;
    }
    // A backslash before the closing mark of a quoted path ("C:\dir\",next) stays an
    // ordinary character unless the text has used backslash-quote escapes before.
    if (m_quote && EndsQuote(At(i + 2)) && !m_escapedQuoteSeen) return;
    // Run clears this again once the mark has been taken as an ordinary character.
    m_flag = true;
}

template <class C> void Tokenizer<C>::Run(void* context, Emit emit) {
    int length = 0;
    while (m_text[length]) ++length;
    // No position adds more than one character, so a token cannot outgrow the text and the buffer
    // does not have to grow.
    m_token.reserve((size_t)length);
    // Whether the last character was a separator that ended a token.
    bool endedBySeparator = false;
    int i = 0;
    while (i < length) {
        // The mark behind a backslash is noted only when its own position is reached, so
        // BackslashRule judges a backslash by earlier escapes alone.
        Pass(i, false);
        const int c = At(i);
        if (c == '\\') BackslashRule(i);
        endedBySeparator = false;
        // Inside quotation marks separators and brackets are ordinary characters.
        if (m_quote) {
            if (m_escape && c == m_escape) {
                // With strip off, the escape character stays in the token in front of the decoded
                // one.
                if (!m_strip) m_token.push_back(m_text[i]);
                m_flag = false;
                if (i + 1 >= length) break; // nothing left to take
                Pass(i + 1, false);
                const int n = At(i + 1);
                m_token.push_back(n == 'r'   ? C('\r')
                                  : n == 'n' ? C('\n')
                                  : n == 't' ? C('\t')
                                             : m_text[i + 1]);
                i += 2;
                continue;
            }
            // Only the same kind of mark closes, so the apostrophe in "it's" is kept. The token
            // goes on after the mark: "a"b gives ab when marks are stripped.
            if (c == m_quote && !m_flag) {
                if (!m_strip) m_token.push_back(m_text[i]);
                m_quote = 0;
                ++i;
                continue;
            }
            // In double-byte code pages too: a flag left set here would carry the
            // section past its closing mark, so ASCII text would split differently.
            if (m_flag && IsQuote(c)) m_flag = false;
            i = Append(i);
            if (i < 0) break;
            continue;
        }
        if (m_closing) {
            // Bracket sections do not nest; the first matching closer ends them. With a comma as
            // separator, "(a(b),c)" splits into "(a(b)" and "c)".
            if (c == m_closing) m_closing = 0;
            i = Append(i);
            if (i < 0) break;
            continue;
        }
        // Outside quotation marks the escape character is merely dropped. What follows keeps its
        // meaning, so a separator there still splits and n, r and t are not decoded.
        if (m_escape && c == m_escape) {
            ++i;
            continue;
        }
        // A mark opens a section at any place in a token, not only at its start.
        if (m_quotes && IsQuote(c) && !m_flag) {
            if (!m_strip) m_token.push_back(m_text[i]);
            m_quote = c;
            ++i;
            continue;
        }
        if (m_brackets && (c == '(' || c == '[' || c == '{')) {
            m_closing = c == '(' ? ')' : c == '[' ? ']' : '}';
            // Brackets stay in the token; strip concerns quotation marks only.
            m_token.push_back(m_text[i]);
            ++i;
            continue;
        }
        if (IsSeparator(c)) {
            EndToken(context, emit);
            endedBySeparator = true;
            ++i;
            // Mode 1 swallows the separators that follow, so "a,,b" gives two tokens instead of
            // three. A separator at the very start still yields an empty first token. The drop
            // setting has no effect in this mode.
            if (m_run == 1) {
                for (; i < length && IsSeparator(At(i)); ++i) Pass(i, false);
            } else if (!m_drop) {
                // A separator that is kept becomes the start of the next token: "a,b" gives "a"
                // and ",b".
                m_token.push_back(m_text[i - 1]);
                endedBySeparator = false;
            }
            continue;
        }
        // Reached only outside quotation marks and brackets, so a carriage return inside such a
        // section is kept.
        if (m_dropCR && c == '\r') {
            ++i;
            continue;
        }
        if (m_flag && IsQuote(c)) m_flag = false;
        i = Append(i);
        if (i < 0) break;
    }
    // Also delivers a section left open at the end of the text. A final dropped separator adds no
    // empty token: "a," gives only "a". For a stripped "" the 8-bit form gives one empty token and
    // the wide form none.
    if (!m_token.empty())
        EndToken(context, emit);
    else if (sizeof(C) == 1 && !endedBySeparator)
        // Text that ended in characters that produced nothing (stripped quotation
        // marks, dropped escapes) still gives its token.
        EndToken(context, emit);
}

template <class L, class C>
int ParseInto(L& list, const C* text, const C* separators, char escape, int runMode, int quotes,
              int strip, int drop, int brackets) {
    // The old items go even when there is nothing to parse.
    list.Clear();
    if (!text || !text[0]) return 0;
    Tokenizer<C> tokens(text, separators, escape, runMode, quotes, strip, drop, brackets);
    // Emit is a plain function pointer, so the lambda captures nothing and gets the list through
    // the context argument.
    tokens.Run(&list, [](void* context, const C* token, int length) {
        typedef typename Text<C>::S S;
        Items<S>::AddWith(*static_cast<L*>(context), -1, [&](S& item) { item.Set(token, length); });
    });
    return list.Count();
}

} // namespace

// ---------------------------------------------------------------------------------
// Xe_AStrList

int Xe_AStrList::Add(const Xe_AString& item) {
    // The base list receives the finished item, so the refusal of sorted lists in AddWith does not
    // apply here.
    return Xe_ObjList::Add(&item);
}

int Xe_AStrList::Insert(int index, const Xe_AString& item) {
    return Xe_ObjList::Insert(index, &item);
}

int Xe_AStrList::Add(const char* text) {
    return Items<Xe_AString>::AddWith(*this, -1, [&](Xe_AString& s) { s.Set(text); });
}

int Xe_AStrList::Insert(int index, const char* text) {
    // AddWith takes a negative index as a request to append, so it has to be refused before the
    // call.
    if (index < 0) return -1;
    return Items<Xe_AString>::AddWith(*this, index, [&](Xe_AString& s) { s.Set(text); });
}

int Xe_AStrList::Add(const WCHAR* text, unsigned int codePage) {
    return Items<Xe_AString>::AddWith(*this, -1, [&](Xe_AString& s) { s.Set(text, -1, codePage); });
}

int Xe_AStrList::Insert(int index, const WCHAR* text, unsigned int codePage) {
    if (index < 0) return -1;
    return Items<Xe_AString>::AddWith(*this, index,
                                      [&](Xe_AString& s) { s.Set(text, -1, codePage); });
}

int Xe_AStrList::Append(const Xe_AStrList* other) {
    // A null list adds nothing; the result is the total count, not the number of items added.
    if (other) AppendList(*other);
    return Count();
}

const Xe_AString* Xe_AStrList::GetItem(int index) const {
    return Items<Xe_AString>::Get(*this, index);
}

const Xe_AString* Xe_AStrList::GetItemNN(int index) const {
    return Items<Xe_AString>::GetNN(*this, index);
}

Xe_AString* Xe_AStrList::GetSafeItem(int index) {
    return Items<Xe_AString>::Safe(*this, index);
}

int Xe_AStrList::Find(const char* text) const {
    // FindItem compares items with items, so the text is wrapped in a temporary one.
    const Xe_AString key(text);
    return FindItem(&key);
}

Xe_AString Xe_AStrList::MergeAll(int reverse) const {
    return MergeItems<char>(*this, reverse);
}

int Xe_AStrList::RemoveDupList() {
    return RemoveDuplicates<char>(*this);
}

int Xe_AStrList::Parse(const char* text, const char* separators, char escape, int runMode,
                       int quotes, int strip, int drop, int brackets) {
    // The result is the number of tokens stored, and 0 for a null or empty text.
    return ParseInto(*this, text, separators, escape, runMode, quotes, strip, drop, brackets);
}

// ---------------------------------------------------------------------------------
// Xe_WStrList

int Xe_WStrList::Add(const Xe_WString& item) {
    return Xe_ObjList::Add(&item);
}

int Xe_WStrList::Insert(int index, const Xe_WString& item) {
    return Xe_ObjList::Insert(index, &item);
}

int Xe_WStrList::Add(const WCHAR* text) {
    return Items<Xe_WString>::AddWith(*this, -1, [&](Xe_WString& s) { s.Set(text); });
}

int Xe_WStrList::Insert(int index, const WCHAR* text) {
    if (index < 0) return -1;
    return Items<Xe_WString>::AddWith(*this, index, [&](Xe_WString& s) { s.Set(text); });
}

int Xe_WStrList::Add(const char* text, int codePage) {
    // The text is converted when the new item is filled, so the list itself holds only wide
    // strings.
    return Items<Xe_WString>::AddWith(
        *this, -1, [&](Xe_WString& s) { s.Set(text, -1, (unsigned int)codePage); });
}

int Xe_WStrList::Insert(int index, const char* text, int codePage) {
    if (index < 0) return -1;
    return Items<Xe_WString>::AddWith(
        *this, index, [&](Xe_WString& s) { s.Set(text, -1, (unsigned int)codePage); });
}

int Xe_WStrList::Append(const Xe_WStrList* other) {
    if (other) AppendList(*other);
    return Count();
}

const Xe_WString* Xe_WStrList::GetItem(int index) const {
    return Items<Xe_WString>::Get(*this, index);
}

const Xe_WString* Xe_WStrList::GetItemNN(int index) const {
    return Items<Xe_WString>::GetNN(*this, index);
}

Xe_WString* Xe_WStrList::GetSafeItem(int index) {
    return Items<Xe_WString>::Safe(*this, index);
}

int Xe_WStrList::Find(const WCHAR* text) const {
    const Xe_WString key(text);
    return FindItem(&key);
}

Xe_WString Xe_WStrList::MergeAll(int reverse) const {
    return MergeItems<WCHAR>(*this, reverse);
}

int Xe_WStrList::RemoveDupList() {
    // Equality ignores case here, so of two items that differ only in case the later one goes.
    return RemoveDuplicates<WCHAR>(*this);
}

int Xe_WStrList::Parse(const WCHAR* text, const WCHAR* separators, char escape, int runMode,
                       int quotes, int strip, int drop, int brackets) {
    return ParseInto(*this, text, separators, escape, runMode, quotes, strip, drop, brackets);
}

// ---------------------------------------------------------------------------------
// Xe_BuffList

int Xe_BuffList::Add(const Xe_Buffer& item) {
    return Xe_ObjList::Add(&item);
}

int Xe_BuffList::Insert(int index, const Xe_Buffer& item) {
    return Xe_ObjList::Insert(index, &item);
}

LONG Xe_BuffList::Add(const BYTE* data, LONG length) {
    // A buffer is described by pointer and length, so zero bytes in the data do not end it.
    return Items<Xe_Buffer>::AddWith(*this, -1, [&](Xe_Buffer& b) { b.Set(data, length); });
}

LONG Xe_BuffList::Insert(LONG index, const BYTE* data, LONG length) {
    if (index < 0) return -1;
    return Items<Xe_Buffer>::AddWith(*this, index, [&](Xe_Buffer& b) { b.Set(data, length); });
}

int Xe_BuffList::Append(const Xe_BuffList* other) {
    if (other) AppendList(*other);
    return Count();
}

const Xe_Buffer* Xe_BuffList::GetItem(int index) const {
    return Items<Xe_Buffer>::Get(*this, index);
}

const Xe_Buffer* Xe_BuffList::GetItemNN(int index) const {
    // Spares the caller a null test: an entry without an item reads as an empty buffer.
    return Items<Xe_Buffer>::GetNN(*this, index);
}

Xe_Buffer* Xe_BuffList::GetSafeItem(int index) {
    return Items<Xe_Buffer>::Safe(*this, index);
}
