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
#include <string>
#include <vector>

#include <xeport/assert.h>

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

// Event ids the form-type tables take from the form; ids below 1000 belong to one class.
enum : int {
    XE_COM_EVENT_ONINIT = 0,
    XE_COM_EVENT_ONLOADCOMPLETED = 1,
    XE_COM_EVENT_ONERROR = 2,
    XE_COM_EVENT_ONUNLOADCOMPLETED = 3,
    XE_COM_EVENT_ONTIMER = 5,
    XE_COM_EVENT_ONDROPDOWN = 9,
    XE_COM_EVENT_ONCLOSEUP = 10,
};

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

    Xe_ComRowFrom From() const { return m_from; }
    const WCHAR* Name() const { return m_name; }
    // Lays the stated words over a row.
    void ApplyTo(_EXPR_OBJPROP_INFO& row) const;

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
};

// A common row of the component base (its own table, then the base members that
// table lacks: FixedFont, WindowColor, ButtonColor, EditColor).
inline Xe_ComWrittenProp XeComBaseProp(const WCHAR* name) {
    return Xe_ComWrittenProp(Xe_ComRowFrom::Component, name);
}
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
// The usage text of an event row changed in a list of rows.
void XeComChangeUsage(std::vector<_EXPR_OBJEVENT_INFO>& rows, const WCHAR* name,
                      const WCHAR* usage);

// The rows as the library loads them; a name that is no common row leaves an empty
// row, which the check names.
std::vector<_EXPR_OBJPROP_INFO> XeComBuildProps(const std::vector<Xe_ComWrittenProp>& rows,
                                                Xe_ComDefaults defaults);
std::vector<_EXPR_OBJMETHOD_INFO> XeComBuildMethods(const std::vector<Xe_ComWrittenMethod>& rows);

// What is wrong with a table, or the empty text: the count its class gives, every
// name of 1 to 31 units, no two names alike without regard to case.
std::string XeComCheckRows(const _EXPR_OBJPROP_INFO* rows, int count, int expected);
std::string XeComCheckRows(const _EXPR_OBJMETHOD_INFO* rows, int count, int expected);
std::string XeComCheckRows(const _EXPR_OBJEVENT_INFO* rows, int count, int expected);

// What every table of the library tells about itself; the tables list themselves as
// they are made.
class Xe_ComTableInfo {
public:
    const char* Owner() const { return m_owner; }
    int Count() const { return m_count; }
    // How many times the rows were sorted (once, after the first use).
    int SortCount() const { return m_sorts.load(std::memory_order_acquire); }
    // What the check found wrong when the table was made; empty when nothing.
    const std::string& Problem() const { return m_problem; }
    // Every table made so far, in the order they were made.
    static std::vector<const Xe_ComTableInfo*> All();

protected:
    Xe_ComTableInfo(const char* owner, int count, std::string problem);
    ~Xe_ComTableInfo();
    Xe_ComTableInfo(const Xe_ComTableInfo&) = delete;
    Xe_ComTableInfo& operator=(const Xe_ComTableInfo&) = delete;
    void CountSort() { m_sorts.fetch_add(1, std::memory_order_acq_rel); }

private:
    const char* m_owner;
    int m_count;
    std::atomic<int> m_sorts{0};
    std::string m_problem;
};

// One table of one class: its rows in written order until the first use sorts them.
template <class Row> class Xe_ComTable : public Xe_ComTableInfo {
public:
    // sort: the script library's sort of this kind of row.
    Xe_ComTable(const char* owner, int expected, std::vector<Row> rows, int (*sort)(Row*, int))
        : Xe_ComTableInfo(owner, (int)rows.size(),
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
        : Xe_ComTable(owner, expected, XeComBuildProps(rows, defaults), SortObjPropMap) {}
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
