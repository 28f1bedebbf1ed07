// Text helpers of the local service and its script context.
#include "dbworker/Xe_NQDBText.h"

#include "XeDBWorker/Xe_NQDBWorker.h"

namespace xe_dbw {

void AddOnce(Xe_WStrList* list, const Xe_WString& name) {
    if (!list) return;
    for (int i = 0, n = list->Count(); i < n; ++i)
        if (xe_stricmp2W(Text((*list)[i]), Text(name)) == 0) return;
    list->Add(name);
}

namespace {

bool IsBlank(WCHAR c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Whether the key of the item [from, to) names the password.
bool IsPasswordItem(const WCHAR* s, int from, int to) {
    int eq = from;
    while (eq < to && s[eq] != u'=') ++eq;
    int a = from, b = eq;
    while (a < b && IsBlank(s[a])) ++a;
    while (b > a && IsBlank(s[b - 1])) --b;
    const Xe_WString key(s + a, b - a);
    return xe_stricmp2W(Text(key), u"PWD") == 0 || xe_stricmp2W(Text(key), u"Password") == 0;
}

} // namespace

Xe_WString WithoutPassword(const Xe_WString& connection) {
    const WCHAR* s = Text(connection);
    const int n = connection.GetLength();
    Xe_WString out;
    int from = 0;
    while (from < n) {
        // An item runs to the next ";" outside braces ({...} may hold one).
        int at = from;
        bool inBraces = false;
        while (at < n && (inBraces || s[at] != u';')) {
            if (s[at] == u'{') inBraces = true;
            else if (s[at] == u'}') inBraces = false;
            ++at;
        }
        const int end = at < n ? at + 1 : at; // with its ";"
        if (!IsPasswordItem(s, from, at)) out += Xe_WString(s + from, end - from);
        from = end;
    }
    return out;
}

} // namespace xe_dbw

Xe_WString XeDBWithoutPassword(const Xe_WString& connection) {
    return xe_dbw::WithoutPassword(connection);
}
