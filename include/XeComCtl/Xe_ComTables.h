// Member tables of the standard components: how a class writes its property, method
// and event tables, the rows many classes share, and the table object every class
// publishes through its table operations.
//
// A table is written as a list of rows. A common row is named only (XeComBaseProp,
// XeComFormProp, XeComBaseMethod, XeComFormMethod) and copied when the library
// loads from where it is kept: the component base's own table, the few base members
// that table lacks, or the rows of the form's members that sub-forms publish. The
// writer then states only the words its class changes. A row of the class's own is
// written whole (XeComOwnProp, XeComOwnMethod). Event tables are plain rows.
//
// A built table is checked as it is made (the count its class gives, names of 1 to
// 31 units, no two alike without regard to case), sorted once on its first use
// through Xe_ExprMapOnce, and only read afterwards: lookups take no lock and
// allocate nothing. The lookups themselves are the component base's, over the
// table and count the class's operations give.
#pragma once

#include <atomic>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include <xeport/assert.h>

#include "XeComCtl/Xe_ComEvents.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeScriptLib/Xe_ExprMember.h"

// Script member pointers of a class as the rows hold them.
#define XE_COM_GET(cls, name) static_cast<Xe_Object::Xe_PropGetter>(&cls::get_##name)
#define XE_COM_SET(cls, name) static_cast<Xe_Object::Xe_PropSetter>(&cls::set_##name)
#define XE_COM_METHOD(cls, name) static_cast<Xe_Object::Xe_MethodFunc>(&cls::method_##name)

// Declarations of script members: getters and setters take the argument list and the
// value, methods the argument list and the result; each answers 0 or an error code.
#define XE_COM_DECLARE_GET(name) LONG get_##name(const Xe_VariantList* args, Xe_Variant& result)
#define XE_COM_DECLARE_SET(name)                                                                   \
    LONG set_##name(const Xe_VariantList* args, const Xe_Variant& value)
#define XE_COM_DECLARE_METHOD(name)                                                                \
    LONG method_##name(const Xe_VariantList* args, Xe_Variant& result)

// Where a written row takes its words from.
enum class Xe_ComRowFrom {
    Own,       // written whole
    Component, // the component base's row of the name
    Form,      // the form's row of the name, as the sub-form components publish it
};

// Which words the component base's rows keep. The library's tables give the common
// font rows and BorderColor other defaults than the base's own table; the tab pages
// keep the base's. The common rows of the button, display and file components
// describe BkColor by its name as well.
enum class Xe_ComDefaults {
    Base,    // the base's table as it stands
    Library, // BorderColor "-1"; Font, FontName and FontSize empty
    Common,  // Library, and BkColor described "BkColor Property"
};

// How a property's value is read: one parser a value kind.
enum class Xe_ComParse : unsigned char {
    Unset,    // not stated: the table test names the row
    Text,     // the text as given, equal by code units
    Word,     // a name as given, equal by code units without regard to case
    Collated, // a name as given, equal as the run-time locale collates, without case
    Choice,   // one of the row's choices, kept as given, equal without regard to case
    Bool,     // "TRUE" or "1" in any case is on
    BoolText, // Bool, answered as "TRUE" or "FALSE"
    NotFalse, // on unless "FALSE" or "0"
    Number,   // the integer of the value
    Colour,   // a colour (XeComParseColour)
    Align,    // Left, Center, Right (XeComParseAlign)
    VAlign,   // Top, Middle, Bottom (XeComParseVAlign)
    Font,     // a font description
};

// What setting a property changes on the component's window.
enum class Xe_ComEffect : unsigned char {
    Unset,   // not stated: the table test names the row
    Stored,  // kept; read when the window is made or painted next
    Repaint, // the window painted again
    Restyle, // window style bits, at creation and on a change
    Apply,   // the class's apply step, run at creation and on a change
    Base,    // the component base's setter applies it
    Own,     // a setter with a body of its own
};

// What a property row tells of itself beside the engine's row.
struct Xe_ComPropFacts {
    const WCHAR* name;
    int valueKind;
    Xe_ComParse parse;
    Xe_ComEffect effect;
    unsigned when; // XE_COM_ON_CHANGE... (Xe_ComRows.h)
    const WCHAR* defaultText;
    bool hasSetter;
    bool made;                             // the accessors are made from the row (Xe_ComRows.h)
    DWORD style;                           // window style bits a style row turns on
    int (*styleOn)(const Xe_Object& self); // whether they are on
};

// One written property row: where it comes from and what it changes.
class Xe_ComWrittenProp {
public:
    Xe_ComWrittenProp(Xe_ComRowFrom from, const WCHAR* name) : m_from(from), m_name(name) {}

    Xe_ComWrittenProp& Getter(Xe_Object::Xe_PropGetter getter) {
        m_getter = getter;
        m_set |= kGetter;
        return *this;
    }
    Xe_ComWrittenProp& Setter(Xe_Object::Xe_PropSetter setter) {
        m_setter = setter;
        m_set |= kSetter;
        return *this;
    }
    Xe_ComWrittenProp& DispId(int id) {
        m_dispId = id;
        m_set |= kDispId;
        return *this;
    }
    Xe_ComWrittenProp& Kind(int kind) {
        m_kind = kind;
        m_set |= kKind;
        return *this;
    }
    Xe_ComWrittenProp& Choices(const WCHAR* choices) {
        m_choices = choices;
        m_set |= kChoices;
        return *this;
    }
    Xe_ComWrittenProp& Default(const WCHAR* text) {
        m_default = text;
        m_set |= kDefault;
        return *this;
    }
    Xe_ComWrittenProp& Describe(const WCHAR* description) {
        m_description = description;
        m_set |= kDescription;
        return *this;
    }
    Xe_ComWrittenProp& Group(int group) {
        m_group = group;
        m_set |= kGroup;
        return *this;
    }
    // What the setter parses and changes, and when it may change it.
    Xe_ComWrittenProp& Parse(Xe_ComParse parse) {
        m_parse = parse;
        return *this;
    }
    Xe_ComWrittenProp& Effect(Xe_ComEffect effect) {
        m_effect = effect;
        return *this;
    }
    Xe_ComWrittenProp& When(unsigned when) {
        m_when = when;
        return *this;
    }
    // The accessors are made from the row, not written by hand.
    Xe_ComWrittenProp& Made() {
        m_made = true;
        return *this;
    }
    // The window style bits the row turns on while reader says so.
    Xe_ComWrittenProp& Style(DWORD bits, int (*on)(const Xe_Object&)) {
        m_style = bits;
        m_styleOn = on;
        return *this;
    }

    Xe_ComRowFrom From() const { return m_from; }
    const WCHAR* Name() const { return m_name; }
    // Lays the stated words over a row.
    void ApplyTo(_EXPR_OBJPROP_INFO& row) const;
    // What the row tells of itself, once built into row.
    Xe_ComPropFacts Facts(const _EXPR_OBJPROP_INFO& row) const;

private:
    enum : unsigned {
        kGetter = 1,
        kSetter = 2,
        kDispId = 4,
        kKind = 8,
        kChoices = 16,
        kDefault = 32,
        kDescription = 64,
        kGroup = 128,
    };
    Xe_ComRowFrom m_from;
    const WCHAR* m_name;
    unsigned m_set = 0;
    Xe_Object::Xe_PropGetter m_getter = nullptr;
    Xe_Object::Xe_PropSetter m_setter = nullptr;
    int m_dispId = -1;
    int m_kind = 0;
    const WCHAR* m_choices = u"";
    const WCHAR* m_default = u"";
    const WCHAR* m_description = u"";
    int m_group = 0;
    Xe_ComParse m_parse = Xe_ComParse::Unset;
    Xe_ComEffect m_effect = Xe_ComEffect::Unset;
    unsigned m_when = 0;
    bool m_made = false;
    DWORD m_style = 0;
    int (*m_styleOn)(const Xe_Object&) = nullptr;
};

// A common row of the component base (its own table, then the base members that
// table lacks: FixedFont, WindowColor, ButtonColor, EditColor).
inline Xe_ComWrittenProp XeComBaseProp(const WCHAR* name) {
    return Xe_ComWrittenProp(Xe_ComRowFrom::Component, name);
}
// Names of common rows that most tables list together, in this order.
namespace XeComRowsOf {
inline constexpr const WCHAR* Place[] = {u"Left", u"Top", u"Right", u"Bottom", u"Width", u"Height"};
inline constexpr const WCHAR* Font[] = {u"Font", u"FontName", u"FontSize", u"DisplayFontName",
                                        u"DisplayFontSize"};
inline constexpr const WCHAR* Frame[] = {u"BorderColor", u"DkShadowColor", u"Hilight3dColor",
                                         u"Face3dColor", u"ShadowColor"};
inline constexpr const WCHAR* Drag[] = {u"DragMode", u"DropMode", u"DragImageID"};
} // namespace XeComRowsOf

// One name or a run of names of common rows.
class Xe_ComNameRun {
public:
    constexpr Xe_ComNameRun(const WCHAR* name) : m_names(nullptr), m_one(name), m_count(1) {}
    template <size_t N>
    constexpr Xe_ComNameRun(const WCHAR* const (&names)[N])
        : m_names(names), m_one(nullptr), m_count(N) {}
    size_t Count() const { return m_count; }
    const WCHAR* At(size_t i) const { return m_names ? m_names[i] : m_one; }

private:
    const WCHAR* const* m_names;
    const WCHAR* m_one;
    size_t m_count;
};

// The common rows of the component base of the names, in order.
std::vector<Xe_ComWrittenProp> XeComBaseProps(std::initializer_list<Xe_ComNameRun> names);

// A row of the form's members as sub-forms publish it: DomainID, Scroll, Status, Ver,
// Url, SyncContents, Contents, PidAttrib, WorkArea, Title.
inline Xe_ComWrittenProp XeComFormProp(const WCHAR* name) {
    return Xe_ComWrittenProp(Xe_ComRowFrom::Form, name);
}
// A row of the class's own, every word given (dispId -1).
Xe_ComWrittenProp XeComOwnProp(const WCHAR* name, Xe_Object::Xe_PropGetter getter,
                               Xe_Object::Xe_PropSetter setter, int kind, const WCHAR* choices,
                               const WCHAR* defaultText, const WCHAR* description, int group);

// One written method row.
class Xe_ComWrittenMethod {
public:
    Xe_ComWrittenMethod(Xe_ComRowFrom from, const WCHAR* name) : m_from(from), m_name(name) {}

    Xe_ComWrittenMethod& Method(Xe_Object::Xe_MethodFunc method) {
        m_method = method;
        m_set |= kMethod;
        return *this;
    }
    Xe_ComWrittenMethod& Args(int argCount) {
        m_args = argCount;
        m_set |= kArgs;
        return *this;
    }
    Xe_ComWrittenMethod& Returns(int returnsValue) {
        m_returns = returnsValue;
        m_set |= kReturns;
        return *this;
    }
    Xe_ComWrittenMethod& Usage(const WCHAR* usage) {
        m_usage = usage;
        m_set |= kUsage;
        return *this;
    }

    Xe_ComRowFrom From() const { return m_from; }
    const WCHAR* Name() const { return m_name; }
    void ApplyTo(_EXPR_OBJMETHOD_INFO& row) const;

private:
    enum : unsigned { kMethod = 1, kArgs = 2, kReturns = 4, kUsage = 8 };
    Xe_ComRowFrom m_from;
    const WCHAR* m_name;
    unsigned m_set = 0;
    Xe_Object::Xe_MethodFunc m_method = nullptr;
    int m_args = 0;
    int m_returns = 0;
    const WCHAR* m_usage = u"";
};

// A stock method of the component base, or Click (method_Click).
inline Xe_ComWrittenMethod XeComBaseMethod(const WCHAR* name) {
    return Xe_ComWrittenMethod(Xe_ComRowFrom::Component, name);
}
// IsExistVar, IsExistFunc or ResizeScroll of the form.
inline Xe_ComWrittenMethod XeComFormMethod(const WCHAR* name) {
    return Xe_ComWrittenMethod(Xe_ComRowFrom::Form, name);
}
Xe_ComWrittenMethod XeComOwnMethod(const WCHAR* name, Xe_Object::Xe_MethodFunc method, int argCount,
                                   int returnsValue, const WCHAR* usage);

// The written of that name in a list, for a table written as another one changed; the
// name must be there.
Xe_ComWrittenProp& XeComWritten(std::vector<Xe_ComWrittenProp>& rows, const WCHAR* name);
// The row of the same name in a list of event rows replaced by the row given.
void XeComReplaceEvent(std::vector<_EXPR_OBJEVENT_INFO>& rows, const _EXPR_OBJEVENT_INFO& row);

// The rows as the library loads them; a name that is no common row leaves an empty
// row, which the check names.
std::vector<_EXPR_OBJPROP_INFO> XeComBuildProps(const std::vector<Xe_ComWrittenProp>& rows,
                                                Xe_ComDefaults defaults);
std::vector<_EXPR_OBJMETHOD_INFO> XeComBuildMethods(const std::vector<Xe_ComWrittenMethod>& rows);
// What the written rows tell of themselves, built into rows (in written order).
std::vector<Xe_ComPropFacts> XeComBuildFacts(const std::vector<Xe_ComWrittenProp>& written,
                                             const std::vector<_EXPR_OBJPROP_INFO>& rows);
// The parser of a row's value kind, for rows that state none.
Xe_ComParse XeComParseOfKind(int valueKind);

// What is wrong with a table, or the empty text: the count its class gives, every
// name of 1 to 31 units, no two names alike without regard to case.
std::string XeComCheckRows(const _EXPR_OBJPROP_INFO* rows, int count, int expected);
std::string XeComCheckRows(const _EXPR_OBJMETHOD_INFO* rows, int count, int expected);
std::string XeComCheckRows(const _EXPR_OBJEVENT_INFO* rows, int count, int expected);

// The kind of rows a table holds.
enum class Xe_ComRowKind { Properties, Methods, Events };

// What every table of the library tells about itself; the tables list themselves as
// they are made.
class Xe_ComTableInfo {
public:
    const char* Owner() const { return m_owner; }
    Xe_ComRowKind RowKind() const { return m_kind; }
    int Count() const { return m_count; }
    // How many times the rows were sorted (once, after the first use).
    int SortCount() const { return m_sorts.load(std::memory_order_acquire); }
    // What the check found wrong when the table was made; empty when nothing.
    const std::string& Problem() const { return m_problem; }
    // Every table made so far, in the order they were made.
    static std::vector<const Xe_ComTableInfo*> All();

protected:
    Xe_ComTableInfo(const char* owner, Xe_ComRowKind kind, int count, std::string problem);
    ~Xe_ComTableInfo();
    Xe_ComTableInfo(const Xe_ComTableInfo&) = delete;
    Xe_ComTableInfo& operator=(const Xe_ComTableInfo&) = delete;
    void CountSort() { m_sorts.fetch_add(1, std::memory_order_acq_rel); }

private:
    const char* m_owner;
    Xe_ComRowKind m_kind;
    int m_count;
    std::atomic<int> m_sorts{0};
    std::string m_problem;
};

// One table of one class: its rows in written order until the first use sorts them.
template <class Row> class Xe_ComTable : public Xe_ComTableInfo {
public:
    // sort: the script library's sort of this kind of row.
    Xe_ComTable(const char* owner, int expected, std::vector<Row> rows, int (*sort)(Row*, int))
        : Xe_ComTableInfo(owner, KindOfRows(), (int)rows.size(),
                          XeComCheckRows(rows.data(), (int)rows.size(), expected)),
          m_rows(std::move(rows)), m_sort(sort) {
        XE_ASSERT(Problem().empty());
    }

    // The rows, sorted by name.
    Row* Rows() {
        if (!m_ready.load(std::memory_order_acquire)) Prepare();
        return m_rows.data();
    }
    // The rows as written, before the first use; sorted after it.
    const std::vector<Row>& Stored() const { return m_rows; }

private:
    static constexpr Xe_ComRowKind KindOfRows() {
        if constexpr (std::is_same_v<Row, _EXPR_OBJPROP_INFO>)
            return Xe_ComRowKind::Properties;
        else if constexpr (std::is_same_v<Row, _EXPR_OBJMETHOD_INFO>)
            return Xe_ComRowKind::Methods;
        else
            return Xe_ComRowKind::Events;
    }
    void Prepare() {
        // The once guard runs the sort on this thread, or waits for the thread that
        // does; the sort counts for the table this thread asked for.
        t_sorting = this;
        m_once.Sorted(m_rows.data(), Count(), &Sort);
        t_sorting = nullptr;
        m_ready.store(true, std::memory_order_release);
    }
    static int Sort(Row* rows, int count) {
        t_sorting->CountSort();
        return t_sorting->m_sort(rows, count);
    }

    std::vector<Row> m_rows;
    int (*m_sort)(Row*, int);
    Xe_ExprMapOnce m_once;
    std::atomic<bool> m_ready{false};
    static inline thread_local Xe_ComTable* t_sorting = nullptr;
};

class Xe_ComPropTable : public Xe_ComTable<_EXPR_OBJPROP_INFO> {
public:
    Xe_ComPropTable(const char* owner, int expected, Xe_ComDefaults defaults,
                    const std::vector<Xe_ComWrittenProp>& rows)
        : Xe_ComTable(owner, expected, XeComBuildProps(rows, defaults), SortObjPropMap),
          m_facts(XeComBuildFacts(rows, Stored())) {}

    // What every row tells of itself, in written order.
    const std::vector<Xe_ComPropFacts>& Facts() const { return m_facts; }
    // The row's setter run on the component, as a script would set it; -1 when the
    // table has no setter of the name.
    LONG Set(Xe_Object& self, const WCHAR* name, const Xe_Variant& value);

private:
    std::vector<Xe_ComPropFacts> m_facts;
};

class Xe_ComMethodTable : public Xe_ComTable<_EXPR_OBJMETHOD_INFO> {
public:
    Xe_ComMethodTable(const char* owner, int expected, const std::vector<Xe_ComWrittenMethod>& rows)
        : Xe_ComTable(owner, expected, XeComBuildMethods(rows), SortObjMethodMap) {}
};

class Xe_ComEventTable : public Xe_ComTable<_EXPR_OBJEVENT_INFO> {
public:
    Xe_ComEventTable(const char* owner, int expected, std::vector<_EXPR_OBJEVENT_INFO> rows)
        : Xe_ComTable(owner, expected, std::move(rows), SortObjEventMap) {}
};

// The table operations a class of the library replaces; the three find operations
// stay the component base's, which reach the tables only through these.
#define XE_COM_PROPERTY_METHOD_TABLES                                                              \
    int GetObjPropMapCount() override;                                                             \
    _EXPR_OBJPROP_INFO* GetObjPropertyMap() override;                                              \
    int GetObjMethodMapCount() override;                                                           \
    _EXPR_OBJMETHOD_INFO* GetObjMethodMap() override
#define XE_COM_EVENT_TABLE                                                                         \
    int GetObjEventMapCount() override;                                                            \
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override

#define XE_COM_PROPERTY_METHOD_BODIES(cls, props, methods)                                         \
    int cls::GetObjPropMapCount() {                                                                \
        return (props).Count();                                                                    \
    }                                                                                              \
    _EXPR_OBJPROP_INFO* cls::GetObjPropertyMap() {                                                 \
        return (props).Rows();                                                                     \
    }                                                                                              \
    int cls::GetObjMethodMapCount() {                                                              \
        return (methods).Count();                                                                  \
    }                                                                                              \
    _EXPR_OBJMETHOD_INFO* cls::GetObjMethodMap() {                                                 \
        return (methods).Rows();                                                                   \
    }
#define XE_COM_EVENT_BODIES(cls, events)                                                           \
    int cls::GetObjEventMapCount() {                                                               \
        return (events).Count();                                                                   \
    }                                                                                              \
    _EXPR_OBJEVENT_INFO* cls::GetObjEventMap() {                                                   \
        return (events).Rows();                                                                    \
    }
