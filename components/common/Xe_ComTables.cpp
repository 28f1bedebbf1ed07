// The common rows of the library's tables, building tables from their written rows,
// the check of a built table and the list of the library's tables.
#include "XeComCtl/Xe_ComTables.h"

#include <mutex>

#include "XePlatformLib/Xe_Form.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// The rows store pointers to members of Xe_Object, so members of derived classes are cast down to
// that type. Calling one is only valid on an object that really is of the class named here.
#define G(cls, x) static_cast<Xe_Object::Xe_PropGetter>(&cls::x)
#define S(cls, x) static_cast<Xe_Object::Xe_PropSetter>(&cls::x)
#define M(cls, x) static_cast<Xe_Object::Xe_MethodFunc>(&cls::x)

// Members of the component base that its own table lacks.
const _EXPR_OBJPROP_INFO kBaseExtras[] = {
    {u"FixedFont", G(Xe_Component, get_FixedFont), S(Xe_Component, set_FixedFont), -1, 0, 0, 6, u"",
     u"", 0, u"Fixed FONT Property", 0},
    {u"WindowColor", G(Xe_Component, get_WindowColor), S(Xe_Component, set_WindowColor), -1, 0, 0,
     7, u"", u"-1", 0, u"WindowColor Property", 2},
    {u"ButtonColor", G(Xe_Component, get_ButtonColor), S(Xe_Component, set_ButtonColor), -1, 0, 0,
     7, u"", u"-1", 0, u"ButtonColor Property", 2},
    {u"EditColor", G(Xe_Component, get_EditColor), S(Xe_Component, set_EditColor), -1, 0, 0, 7, u"",
     u"-1", 0, u"EditColor Property", 2},
};

// The form's members as the sub-form components publish them.
const _EXPR_OBJPROP_INFO kFormRows[] = {
    {u"DomainID", G(Xe_Form, get_DomainID), S(Xe_Form, set_DomainID), -1, 0, 0, 23, u"", u"", 0,
     u"DomainID Property", 1},
    {u"Scroll", G(Xe_Form, get_Scroll), S(Xe_Form, set_Scroll), -1, 0, 0, 2, u"", u"FALSE", 0,
     u"Scroll Property", 1},
    {u"Status", G(Xe_Form, get_Status), S(Xe_Form, set_Status), -1, 0, 0, 5, u"", u"", 0,
     u"Status Property", 5},
    {u"Ver", G(Xe_Form, get_Ver), S(Xe_Form, set_Ver), -1, 0, 0, 5, u"", u"", 0,
     u"Version Property", 5},
    {u"Url", G(Xe_Form, get_Url), S(Xe_Form, set_Url), -1, 0, 0, 8, u"", u"", 0, u"Url Property",
     1},
    {u"SyncContents", G(Xe_Form, get_SyncContents), S(Xe_Form, set_SyncContents), -1, 0, 0, 2, u"",
     u"FALSE", 0, u"SyncContents Property", 5},
    {u"Contents", G(Xe_Form, get_Contents), S(Xe_Form, set_Contents), -1, 0, 0, 10, u"", u"", 0,
     u"Contents Property", 1},
    {u"PidAttrib", G(Xe_Form, get_PidAttrib), S(Xe_Form, set_PidAttrib), -1, 0, 0, 5, u"", u"7", 0,
     u"PidAttrib Property", 5},
    {u"WorkArea", G(Xe_Form, get_WorkArea), S(Xe_Form, set_WorkArea), -1, 0, 0, 5, u"", u"FALSE", 0,
     u"WrokArea Property", 5},
    {u"Title", G(Xe_Form, get_Title), S(Xe_Form, set_Title), -1, 0, 0, 5, u"", u"", 0,
     u"Title Property", 5},
};

// The defaults the library's tables give the base's font rows and BorderColor.
const struct {
    // XeComBuildProps puts these into component rows unless the table asks for the base's
    // defaults. A default given in the written row still replaces them.
    const WCHAR* name;
    const WCHAR* defaultText;
} kLibraryDefaults[] = {
    {u"BorderColor", u"-1"},
    {u"Font", u""},
    {u"FontName", u""},
    {u"FontSize", u""},
};

// The base's member that its stock methods lack.
const _EXPR_OBJMETHOD_INFO kBaseMethodExtras[] = {
    {u"Click", M(Xe_Component, method_Click), -1, 0, 0, u"Click()"},
};

// Reached only by rows written as coming from the form; component rows are looked up elsewhere.
const _EXPR_OBJMETHOD_INFO kFormMethods[] = {
    {u"IsExistVar", M(Xe_Form, IsExistVar), -1, 2, 1, u"IsExistVar(strVarID[,bSearchAllFlag])"},
    {u"IsExistFunc", M(Xe_Form, IsExistFunc), -1, 2, 1, u"IsExistFunc(strFuncID[,bSearchAllFlag])"},
    {u"ResizeScroll", M(Xe_Form, ResizeScroll), -1, 0, 0, u"ResizeScroll()"},
};

#undef G
#undef S
#undef M

// Null when no row has the name.
template <class Row, size_t N> const Row* Named(const Row (&rows)[N], const WCHAR* name) {
    for (const Row& row : rows)
        if (xe_stricmp2W(row.name, name) == 0) return &row;
    return nullptr;
}

// The base's own table has precedence, and the extras fill in only what it lacks. Form rows are
// not looked up in the base at all. The result points into a shared table, so callers copy the row
// before changing it.
const _EXPR_OBJPROP_INFO* CommonProp(Xe_ComRowFrom from, const WCHAR* name) {
    if (from == Xe_ComRowFrom::Form) return Named(kFormRows, name);
    const _EXPR_OBJPROP_INFO* base = Xe_Component::GetBaseObjPropertyMap();
    const int at = FindObjPropFuncIdx(base, Xe_Component::GetBaseObjPropMapCount(), name);
    return at >= 0 ? &base[at] : Named(kBaseExtras, name);
}

// The same order for methods: stock methods first, then the extras.
const _EXPR_OBJMETHOD_INFO* CommonMethod(Xe_ComRowFrom from, const WCHAR* name) {
    if (from == Xe_ComRowFrom::Form) return Named(kFormMethods, name);
    if (const _EXPR_OBJMETHOD_INFO* stock = Xe_Component::FindStockObjMethodInfo(name))
        return stock;
    return Named(kBaseMethodExtras, name);
}

// The name into a row's name field; a name that fills the field keeps no terminator,
// which the check reports.
template <class Row> void PutName(Row& row, const WCHAR* name) {
    // A null name leaves the field empty, which the check reports as well.
    int n = 0;
    for (; name && name[n] && n < XE_EXPR_NAME_LEN; ++n) row.name[n] = name[n];
    if (n < XE_EXPR_NAME_LEN) row.name[n] = 0;
}

// Describes the first problem found in a table; an empty text means there is none. A wrong number
// of rows takes precedence over the problems of single rows.
template <class Row> std::string Check(const Row* rows, int count, int expected) {
    std::string problem;
    auto say = [&](const char* what, const WCHAR* name) {
        // Only the first problem is kept, since later ones are often its consequence.
        if (!problem.empty()) return;
        problem = what;
        // Bounded by the field's length, because a name that fills the field has no terminator.
        // Units beyond ASCII are shown as question marks.
        for (int i = 0; name && name[i] && i < XE_EXPR_NAME_LEN; ++i)
            problem += name[i] < 0x80 ? (char)name[i] : '?';
    };
    if (count != expected)
        problem = std::to_string(count) + " rows where " + std::to_string(expected) + " are given";
    for (int i = 0; i < count; ++i) {
        const WCHAR* name = rows[i].name;
        // Stops at the end of the field, so a count equal to XE_EXPR_NAME_LEN means that the
        // terminator is missing.
        int n = 0;
        while (n < XE_EXPR_NAME_LEN && name[n]) ++n;
        if (n == 0) say("a row without a name after ", i ? rows[i - 1].name : u"the start");
        if (n > XE_EXPR_NAME_LEN - 1) say("a name longer than 31 units: ", name);
        // Compares with the earlier rows only, so each pair is looked at once.
        for (int k = 0; k < i; ++k)
            if (xe_strnicmp2W(rows[k].name, name, XE_EXPR_NAME_LEN) == 0)
                say("two rows named ", name);
    }
    return problem;
}

// A local static is built on first use, so tables constructed during static initialisation in
// other source files find the lock ready.
std::mutex& TablesLock() {
    static std::mutex lock;
    return lock;
}

// Callers must hold TablesLock. The Xe_ComTableInfo constructor uses both statics, so they are
// complete before a static table object is and are destroyed after it.
std::vector<const Xe_ComTableInfo*>& Tables() {
    static std::vector<const Xe_ComTableInfo*> tables;
    return tables;
}

} // namespace

// ---- written rows

void Xe_ComWrittenProp::ApplyTo(_EXPR_OBJPROP_INFO& row) const {
    // Only fields that were written replace those of the row. The m_set bits, not the values,
    // decide this, so a setter explicitly written as null turns an inherited property read-only.
    if (m_set & kGetter) row.getter = m_getter;
    if (m_set & kSetter) row.setter = m_setter;
    if (m_set & kDispId) row.id = m_dispId;
    if (m_set & kKind) row.valueKind = m_kind;
    if (m_set & kChoices) row.choices = m_choices;
    if (m_set & kDefault) row.defaultText = m_default;
    if (m_set & kDescription) row.description = m_description;
    if (m_set & kGroup) row.group = m_group;
}

void Xe_ComWrittenMethod::ApplyTo(_EXPR_OBJMETHOD_INFO& row) const {
    if (m_set & kMethod) row.method = m_method;
    if (m_set & kArgs) row.argCount = m_args;
    if (m_set & kReturns) row.valueFlag = m_returns;
    if (m_set & kUsage) row.usage = m_usage;
}

// Works from the finished row, so setters, kinds and defaults taken from a common row count as
// well as written ones.
Xe_ComPropFacts Xe_ComWrittenProp::Facts(const _EXPR_OBJPROP_INFO& row) const {
    Xe_ComPropFacts facts{};
    facts.name = m_name;
    facts.valueKind = row.valueKind;
    // A parser written for the row wins over the one its value kind implies.
    facts.parse = m_parse != Xe_ComParse::Unset ? m_parse : XeComParseOfKind(row.valueKind);
    facts.effect = m_effect;
    if (facts.effect == Xe_ComEffect::Unset) {
        if (!row.setter)
            facts.effect = Xe_ComEffect::Stored; // read-only: nothing to apply
        else if (m_from != Xe_ComRowFrom::Own && !(m_set & kSetter))
            facts.effect = Xe_ComEffect::Base;
        else
            facts.effect = Xe_ComEffect::Own;
    }
    facts.when = m_when;
    facts.defaultText = row.defaultText;
    facts.hasSetter = row.setter != nullptr;
    facts.made = m_made;
    facts.style = m_style;
    facts.styleOn = m_styleOn;
    return facts;
}

// Kinds not listed here give Unset, so such a row has no parser unless one is written for it.
Xe_ComParse XeComParseOfKind(int valueKind) {
    switch (valueKind) {
    case 0: // a position or a count
        return Xe_ComParse::Number;
    case 2:  // a flag
    case 25: // Redraw
        return Xe_ComParse::Bool;
    case 6:
        return Xe_ComParse::Font;
    case 7:
        return Xe_ComParse::Colour;
    case 15:
        return Xe_ComParse::Choice;
    case 24: // an input mode
        return Xe_ComParse::Word;
    case 1:  // a text
    case 3:  // an image id
    case 9:  // a file name
    case 11: // a dataset id
    case 12: // a column id
    case 13: // an inner dataset id
    case 14: // a column of the inner dataset
    case 26: // a component id
    case 4:  // a text shown only
    case 5:  // a text of the designer
    case 8:  // a URL
    case 10: // contents
    case 21: // a style id
    case 22: // a caption
    case 23: // a domain id
        return Xe_ComParse::Text;
    default:
        return Xe_ComParse::Unset;
    }
}

std::vector<Xe_ComPropFacts> XeComBuildFacts(const std::vector<Xe_ComWrittenProp>& written,
                                             const std::vector<_EXPR_OBJPROP_INFO>& rows) {
    // Facts and rows are paired by position, so both lists must come from the same written list in
    // the same order. The loop still ends at the shorter one.
    XE_ASSERT(written.size() == rows.size());
    std::vector<Xe_ComPropFacts> facts;
    facts.reserve(written.size());
    for (size_t i = 0; i < written.size() && i < rows.size(); ++i)
        facts.push_back(written[i].Facts(rows[i]));
    return facts;
}

Xe_ComWrittenProp XeComOwnProp(const WCHAR* name, Xe_Object::Xe_PropGetter getter,
                               Xe_Object::Xe_PropSetter setter, int kind, const WCHAR* choices,
                               const WCHAR* defaultText, const WCHAR* description, int group) {
    // An own row has no common row behind it, so its row fields are written here. A null setter
    // makes the property read-only.
    Xe_ComWrittenProp written(Xe_ComRowFrom::Own, name);
    written.Getter(getter)
        .Setter(setter)
        .DispId(-1)
        .Kind(kind)
        .Choices(choices)
        .Default(defaultText)
        .Describe(description)
        .Group(group);
    return written;
}

Xe_ComWrittenMethod XeComOwnMethod(const WCHAR* name, Xe_Object::Xe_MethodFunc method, int argCount,
                                   int returnsValue, const WCHAR* usage) {
    // Chaining marks each field as written, so ApplyTo carries all of them into the row; the id
    // stays at the -1 that XeComBuildMethods sets.
    Xe_ComWrittenMethod written(Xe_ComRowFrom::Own, name);
    written.Method(method).Args(argCount).Returns(returnsValue).Usage(usage);
    return written;
}

std::vector<Xe_ComWrittenProp> XeComBaseProps(std::initializer_list<Xe_ComNameRun> names) {
    // The rows keep the order of the runs and of the names within each run.
    std::vector<Xe_ComWrittenProp> rows;
    for (const Xe_ComNameRun& run : names)
        for (size_t i = 0; i < run.Count(); ++i) rows.push_back(XeComBaseProp(run.At(i)));
    return rows;
}

// For changing a row after the list is made. The reference points into the vector and does not
// survive its growth.
Xe_ComWrittenProp& XeComWritten(std::vector<Xe_ComWrittenProp>& rows, const WCHAR* name) {
    for (Xe_ComWrittenProp& written : rows)
        if (xe_stricmp2W(written.Name(), name) == 0) return written;
    XE_ASSERT(!"a written row of that name");
    return rows.front();
}

void XeComReplaceEvent(std::vector<_EXPR_OBJEVENT_INFO>& rows, const _EXPR_OBJEVENT_INFO& row) {
    for (_EXPR_OBJEVENT_INFO& written : rows)
        if (xe_stricmp2W(written.name, row.name) == 0) {
            // The whole row is replaced in place, so the event keeps its position and the count
            // stays the same.
            written = row;
            return;
        }
    XE_ASSERT(!"an event row of that name");
}

// ---- building

std::vector<_EXPR_OBJPROP_INFO> XeComBuildProps(const std::vector<Xe_ComWrittenProp>& list,
                                                Xe_ComDefaults defaults) {
    std::vector<_EXPR_OBJPROP_INFO> rows;
    rows.reserve(list.size());
    // Each row is built in layers: the common row, the library's defaults, the name, then the
    // written fields. The later layer wins.
    for (const Xe_ComWrittenProp& written : list) {
        _EXPR_OBJPROP_INFO row{};
        // Starting values for an own row: no id, and empty texts instead of null pointers. A
        // common row overwrites them all.
        row.id = -1;
        row.choices = row.defaultText = row.description = u"";
        if (written.From() != Xe_ComRowFrom::Own) {
            const _EXPR_OBJPROP_INFO* common = CommonProp(written.From(), written.Name());
            // A placeholder is added instead of skipping the entry, so that positions still match
            // the written list when XeComBuildFacts pairs them.
            if (!common) {
                rows.push_back(_EXPR_OBJPROP_INFO{}); // no name: the check reports it
                continue;
            }
            row = *common;
            // Form rows keep the defaults of their own table; only component rows get the
            // library's.
            if (written.From() == Xe_ComRowFrom::Component && defaults != Xe_ComDefaults::Base) {
                for (const auto& d : kLibraryDefaults)
                    if (xe_stricmp2W(row.name, d.name) == 0) row.defaultText = d.defaultText;
                if (defaults == Xe_ComDefaults::Common && xe_stricmp2W(row.name, u"BkColor") == 0)
                    row.description = u"BkColor Property";
            }
        }
        PutName(row, written.Name());
        // Must stay last, otherwise the common row's values would hide what was written for this
        // table.
        written.ApplyTo(row);
        rows.push_back(row);
    }
    return rows;
}

std::vector<_EXPR_OBJMETHOD_INFO> XeComBuildMethods(const std::vector<Xe_ComWrittenMethod>& list) {
    std::vector<_EXPR_OBJMETHOD_INFO> rows;
    rows.reserve(list.size());
    // Built like the properties, but without a layer of library defaults.
    for (const Xe_ComWrittenMethod& written : list) {
        _EXPR_OBJMETHOD_INFO row{};
        row.id = -1;
        row.usage = u"";
        if (written.From() != Xe_ComRowFrom::Own) {
            // An unknown name leaves a nameless row, which the check then reports.
            const _EXPR_OBJMETHOD_INFO* common = CommonMethod(written.From(), written.Name());
            if (!common) {
                rows.push_back(_EXPR_OBJMETHOD_INFO{});
                continue;
            }
            row = *common;
        }
        PutName(row, written.Name());
        written.ApplyTo(row);
        rows.push_back(row);
    }
    return rows;
}

// ---- the check

std::string XeComCheckRows(const _EXPR_OBJPROP_INFO* rows, int count, int expected) {
    return Check(rows, count, expected);
}

std::string XeComCheckRows(const _EXPR_OBJMETHOD_INFO* rows, int count, int expected) {
    return Check(rows, count, expected);
}

std::string XeComCheckRows(const _EXPR_OBJEVENT_INFO* rows, int count, int expected) {
    return Check(rows, count, expected);
}

// ---- the list of tables

Xe_ComTableInfo::Xe_ComTableInfo(const char* owner, Xe_ComRowKind kind, int count,
                                 std::string problem)
    : m_owner(owner), m_kind(kind), m_count(count), m_problem(std::move(problem)) {
    // The list keeps the address of this object, so it must stay where it was constructed for as
    // long as it lives.
    std::lock_guard<std::mutex> hold(TablesLock());
    Tables().push_back(this);
}

// Takes the object off the list, so that All never hands out a pointer to a destroyed table.
Xe_ComTableInfo::~Xe_ComTableInfo() {
    std::lock_guard<std::mutex> hold(TablesLock());
    std::vector<const Xe_ComTableInfo*>& tables = Tables();
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i] == this) {
            tables.erase(tables.begin() + (long)i);
            break;
        }
}

// Returns a copy made under the lock, so the caller can walk it without holding the lock. The
// pointers in it are good only while their tables live.
std::vector<const Xe_ComTableInfo*> Xe_ComTableInfo::All() {
    std::lock_guard<std::mutex> hold(TablesLock());
    return Tables();
}

// Answers -1 for an unknown name and for a read-only property, otherwise whatever the setter
// returns. The object must be of the class the table was written for, because the setter is called
// through a pointer to a member of Xe_Object.
LONG Xe_ComPropTable::Set(Xe_Object& self, const WCHAR* name, const Xe_Variant& value) {
    const _EXPR_OBJPROP_INFO* rows = Rows();
    const int at = FindObjPropFuncIdx(rows, Count(), name);
    if (at < 0 || !rows[at].setter) return -1;
    // A plain property has no index arguments, hence the null list.
    return (self.*(rows[at].setter))(nullptr, value);
}
