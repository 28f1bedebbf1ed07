/*
 * Turns messages into lines of text: optional columns picked by flag bits, then the catalogue text
 * for the code with the arguments filled in. The single-message overload does the formatting,
 * gathering columns in a Line; the list overload calls it per message and ends lines with a line
 * feed; the result overload hands its message list to the list one. They differ in what happens to
 * the output string when there is nothing to format.
 */
#include <ctime>

#include <xeport/clock.h>

#include "classlib/values/Xe_LogText.h"
#include "XeClassLib/Xe_MessageList.h"
#include "classlib/values/Xe_MsgCatalogue.h"

// Only "%s" is a place; other percent sequences are copied as they stand. "a %s b %s" with the
// single argument "x", first 0 and missing "(null)" gives "a x b (null)". Inserted arguments are
// not scanned again, so a "%s" inside one stays. The template must not be null.
Xe_WString xe_class::FillTemplate(const WCHAR* text, const Xe_WStrList& args, int first,
                                  const WCHAR* missing) {
    Xe_WString out;
    int place = first;
    // Start of the template text not yet copied; it is flushed at each place and once more at the
    // end.
    const WCHAR* run = text;
    for (const WCHAR* p = text; *p; ++p) {
        if (p[0] != u'%' || p[1] != u's') continue;
        out += Xe_WString(run, (int)(p - run));
        const Xe_WString* arg = place < args.Count() ? args.GetItemNN(place) : nullptr;
        out += arg ? (const WCHAR*)*arg : missing;
        ++place;
        // Steps onto the "s", and the loop's own increment then passes it.
        ++p;
        run = p + 1;
    }
    out += run;
    return out;
}

namespace {

// Builds the line of one message: "enclose" appends the enclosing character when
// asked for; "close" ends a non-empty group with it and the separator.
struct Line {
    Xe_WString text;
    WCHAR separator;
    bool enclose;
    WCHAR enclosing;

    void Enclose() {
        if (enclose) text += enclosing;
    }
    void Close() {
        // With no group written yet there is nothing to end, so the line does not begin with a
        // stray separator.
        if (text.IsEmpty()) return;
        Enclose();
        text += separator;
    }
    void Column(const Xe_WString& value) {
        Enclose();
        text += value;
        Enclose();
        text += separator;
    }
};

Xe_WString Digits(const char* format, int value) {
    Xe_WString out;
    out.FormatA(format, value);
    return out;
}

} // namespace

Xe_MsgView::~Xe_MsgView() = default;

// A null message returns 0 and leaves out untouched; a code without catalogue text returns 0 with
// out emptied.
int Xe_MsgView::GetMsgStr(unsigned int codePage, Xe_WString& out, const Xe_Message* message,
                          int flags, WCHAR separator, int enclose, WCHAR enclosing) {
    if (!message) return 0;
    const WCHAR* text = xe_class::g_errorMsg.GetMsgPtr(codePage, message->m_nCode);
    if (!text) {
        out.Empty();
        return 0;
    }
    std::tm local = {};
    xeport::LocalTimeOf((int64_t)message->m_tTime, local);

    Line line{Xe_WString(), separator, enclose != 0, enclosing};
    Xe_WString& s = line.text;
    if (flags & 0x1000) {
        line.Enclose();
        Xe_WString date;
        date.FormatA("%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        s += date;
    }
    // Date and time share one pair of enclosing characters with the separator between them. Flags
    // 0x1100 with quotes and a comma give "2024-05-01,13:05:09", as one quoted group.
    if (flags & 0x100) {
        if (!s.IsEmpty())
            s += separator;
        else
            line.Enclose();
        Xe_WString time;
        time.FormatA("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
        s += time;
    }
    if (flags & 0x200) {
        if (flags & 0x100) {
            // Continues the time as a fraction, for example 13:05:09.007.
            s += Digits(".%03d", message->m_wMillis);
        } else {
            if (!s.IsEmpty()) line.Enclose();
            s += Digits("%03d", message->m_wMillis);
        }
    }
    line.Close();
    // Both ids form one column joined by a colon, such as 12:345; either one alone stands without
    // it.
    if (flags & 0x30) {
        if (flags & 0x10) {
            line.Enclose();
            s += Digits("%d", message->m_nProcessId);
        }
        if (flags & 0x20) {
            if (flags & 0x10)
                s += u':';
            else
                line.Enclose();
            s += Digits("%d", message->m_nThreadId);
        }
        line.Close();
    }
    if (flags & 0x10000) line.Column(message->m_strFile);
    if (flags & 0x20000) {
        const Xe_WString& file = message->m_strFile;
        // Stays -1 when there is no slash of either kind, so Mid then starts at 0 and takes the
        // whole name. "src\a/b.cpp" gives "b.cpp"; at most 63 characters are kept.
        int cut = -1;
        for (int i = 0; i < file.GetLength(); ++i)
            if (file[i] == u'\\' || file[i] == u'/') cut = i;
        line.Column(file.Mid(cut + 1, 63));
    }
    if (flags & 0x40000) line.Column(Digits("%d", message->m_nLine));
    // Hexadecimal wins when both code flags are set: 26 is written as 0x0000001a.
    if (flags & 0x1)
        line.Column(Digits("0x%08x", message->m_nCode));
    else if (flags & 0x2)
        line.Column(Digits("%d", message->m_nCode));
    // The text is the last column, so no separator follows it.
    line.Enclose();
    s += xe_class::FillTemplate(text, message->m_args, 0, u"(null)");
    line.Enclose();
    out = s;
    return 1;
}

// Returns 1 even for an empty list, with out empty. A message that cannot be formatted still takes
// a line, "(null)", so lines match messages by position.
int Xe_MsgView::GetMsgStr(unsigned int codePage, Xe_WString& out, const Xe_MessageList* list,
                          int flags, WCHAR separator, int enclose, WCHAR enclosing) {
    out.Empty();
    if (!list) return 0;
    const int count = list->Count();
    for (int i = 0; i < count; ++i) {
        Xe_WString line;
        if (GetMsgStr(codePage, line, list->GetItem(i), flags, separator, enclose, enclosing))
            out += line;
        else
            out += u"(null)";
        if (!out.IsEmpty()) out += u'\n';
    }
    return 1;
}

// When there is nothing to show, out keeps its old content, whereas the list overload empties it
// first.
int Xe_MsgView::GetMsgStr(unsigned int codePage, Xe_WString& out, const Xe_Result* result,
                          int flags, WCHAR separator, int enclose, WCHAR enclosing) {
    if (!result || !result->GetMessageList() || result->Count() == 0) return 0;
    return GetMsgStr(codePage, out, result->GetMessageList(), flags, separator, enclose, enclosing);
}
