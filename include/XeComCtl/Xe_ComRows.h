// Property rows that carry what a property does: how its value is read (one parser a
// value kind), its default, what it changes on the window (one apply step, run when
// the window is made and whenever the value changes) and when that step may run
// (while the form is read, at design time, with Redraw off). The table holds them as
// data beside the script engine's rows, so that a test walks every table, and the
// accessors of a plain property are made from the row instead of written by hand.
//
// How a component declares its rows
// ---------------------------------
// 1. In the class, XE_COM_ROW_ACCESSORS (public) declares the accessors the rows make,
//    and a static WrittenProps() gives the rows (a static member may name the private
//    fields and apply steps):
//
//        class Xe_Gauge : public Xe_Component {
//        public:
//            XE_COM_PROPERTY_METHOD_TABLES;
//            XE_COM_EVENT_TABLE;
//            XE_COM_ROW_ACCESSORS;
//            static std::vector<Xe_ComWrittenProp> WrittenProps();
//        private:
//            void ApplyNeedle();             // the needle drawn again from m_nValue
//            int m_nValue = 0;
//            int m_bSmooth = 0;
//            Xe_WString m_strCaption;
//        };
//
// 2. WrittenProps() lists the rows in the order the class's table gives them: common
//    rows of the component base by name (XeComBaseProp), rows of a field made from
//    the field (XeComField), and rows whose setter has a body of its own
//    (XeComOwnProp, with what it parses and changes stated):
//
//        std::vector<Xe_ComWrittenProp> Xe_Gauge::WrittenProps() {
//            return {
//                XeComBaseProp(u"ID"), XeComBaseProp(u"Left"), ...
//                // the value: a number, the needle drawn again once the form is read
//                XeComField<&Xe_Gauge::m_nValue, Xe_ComParse::Number, &Xe_Gauge::ApplyNeedle,
//                           XE_COM_ON_CHANGE | XE_COM_AFTER_INIT>(u"Value", 0, u"", u"0",
//                                                                 u"Value Property", 1),
//                // a flag kept for the next paint
//                XeComField<&Xe_Gauge::m_bSmooth, Xe_ComParse::Bool>(u"Smooth", 2, u"", u"FALSE",
//                                                                    u"Smooth Property", 1),
//                XeComField<&Xe_Gauge::m_strCaption, Xe_ComParse::Text, XeComRepaint,
//                           XE_COM_ON_CHANGE | XE_COM_AFTER_INIT>(u"Caption", 1, u"", u"",
//                                                                 u"Caption Property", 1),
//            };
//        }
//        Xe_ComPropTable s_props("Xe_Gauge properties", 40, Xe_ComDefaults::Library,
//                                Xe_Gauge::WrittenProps());
//
//    A window style bit follows a flag with XeComStyleField: the window's creation
//    style is XeComCreationStyle(table, component) and a change goes through the
//    class's style step, so the bit is written in one place.
// 3. Events are rows of Xe_ComEvents.h (XeComEvents({...})).
// 4. The table test (tests/XeComCtl330U/test_member_rows.cpp) walks every table the
//    library makes: every property names its parser, its default and its window
//    effect, every event its signature.
#pragma once

#include <type_traits>

#include "XeComCtl/Xe_ComTables.h"
#include "XeComCtl/Xe_ComText.h"

// ---- the one parser of each value kind

// The alignment a text names: "Left" 0, "Center" 1, "Right" 2 (code units, any case);
// another text gives the fallback (the component's default alignment).
int XeComParseAlign(const Xe_WString& text, int fallback);
// "Top" 0, "Middle" 1, "Bottom" 2 (code units, any case); another text gives the
// fallback.
int XeComParseVAlign(const Xe_WString& text, int fallback);
// The index of the text in a comma-separated list of choices (code units, any case);
// -1 when it is none of them.
int XeComParseChoice(const WCHAR* choices, const Xe_WString& text);
// The text when it is one of the choices (XeComParseChoice), else the fallback.
Xe_WString XeComChoiceOr(const Xe_WString& text, const WCHAR* choices, const WCHAR* fallback);
// A colour value as the component base reads it (a name of the colour table, "#RRGGBB",
// "R,G,B" or a number); -1 for the empty text or one that names no colour.
LONG XeComParseColour(const Xe_WString& text);

// The cursor names a Cursor property offers.
inline constexpr WCHAR kXeComCursorChoices[] =
    u",APPSTARTING,ARROW,CROSS,HAND,HELP,IBEAM,ICON,NO,SIZE,SIZEALL,SIZENESW,SIZENS,SIZENWSE,"
    u"SIZEWE,UPARROW,WAIT";

// ---- the effects a row's apply step may have

// The component painted again with its background, unless it is being set up.
void XeComRepaint(Xe_Component& component);
// The component painted again over its background, while Redraw is on.
void XeComRedrawKept(Xe_Component& component);
// The component painted again with its background while Redraw is on, unless it is
// being set up.
void XeComRepaintLive(Xe_Component& component);

// When a row's apply step runs (bits; none: on every set, whenever it comes).
enum : unsigned {
    XE_COM_ON_CHANGE = 1,   // only when the parsed value differs from the stored one
    XE_COM_AFTER_INIT = 2,  // not while the form is read (the window takes it when made)
    XE_COM_RUN_TIME = 4,    // not at design time
    XE_COM_WITH_REDRAW = 8, // only while Redraw is on
};

// ---- the value kinds a field row may hold

template <Xe_ComParse P> struct Xe_ComKind;

template <> struct Xe_ComKind<Xe_ComParse::Bool> {
    using Value = int;
    static int Read(const Xe_Variant& value) { return XeComIsTrue(value); }
    static bool Same(int a, int b) { return a == b; }
    static LONG Answer(Xe_Variant& result, int value) { return XeComAnswer(result, value); }
};
template <> struct Xe_ComKind<Xe_ComParse::NotFalse> : Xe_ComKind<Xe_ComParse::Bool> {
    static int Read(const Xe_Variant& value) { return XeComIsNotFalse(value); }
};
// A flag answered as the text "TRUE" or "FALSE".
template <> struct Xe_ComKind<Xe_ComParse::BoolText> : Xe_ComKind<Xe_ComParse::Bool> {
    static LONG Answer(Xe_Variant& result, int value) {
        return XeComAnswer(result, value ? u"TRUE" : u"FALSE");
    }
};
template <> struct Xe_ComKind<Xe_ComParse::Number> {
    using Value = int;
    static int Read(const Xe_Variant& value) { return value.ToInteger(); }
    static bool Same(int a, int b) { return a == b; }
    static LONG Answer(Xe_Variant& result, int value) { return XeComAnswer(result, value); }
};
// A text kept as given, equal by code units.
template <> struct Xe_ComKind<Xe_ComParse::Text> {
    using Value = Xe_WString;
    static Xe_WString Read(const Xe_Variant& value) { return value.ToString(); }
    static bool Same(const Xe_WString& a, const Xe_WString& b) { return XeComSame(a, b); }
    static LONG Answer(Xe_Variant& result, const Xe_WString& value) {
        return XeComAnswer(result, value);
    }
};
// A name kept as given (a cursor, an input mode, one of the row's choices), equal by
// code units without regard to case.
template <> struct Xe_ComKind<Xe_ComParse::Word> : Xe_ComKind<Xe_ComParse::Text> {
    static bool Same(const Xe_WString& a, const Xe_WString& b) { return XeComIs(a, b); }
};
// A name compared as the run-time locale collates it, without regard to case.
template <> struct Xe_ComKind<Xe_ComParse::Collated> : Xe_ComKind<Xe_ComParse::Text> {
    static bool Same(const Xe_WString& a, const Xe_WString& b) { return xe_stricmpW(a, b) == 0; }
};
template <> struct Xe_ComKind<Xe_ComParse::Choice> : Xe_ComKind<Xe_ComParse::Word> {};

// The class of a member pointer.
template <class M> struct Xe_ComOwnerOf;
template <class C, class T> struct Xe_ComOwnerOf<T C::*> { using type = C; };

template <auto Effect> constexpr Xe_ComEffect XeComEffectOf() {
    using E = decltype(Effect);
    if constexpr (std::is_same_v<E, std::nullptr_t>)
        return Xe_ComEffect::Stored;
    else if constexpr (std::is_member_function_pointer_v<E>)
        return Xe_ComEffect::Apply;
    else if constexpr (std::is_same_v<E, void (*)(Xe_Component&)>)
        return Effect == &XeComRepaint || Effect == &XeComRedrawKept ? Xe_ComEffect::Repaint
                                                                     : Xe_ComEffect::Apply;
    else
        return Xe_ComEffect::Apply;
}

// Runs a row's apply step on the component when its rule lets it. A step of the class
// takes nothing, or the row's name and the value as the getter answers it (a setting
// passed on under the property's name).
template <auto Effect, unsigned When, class C, class Answer>
void XeComRunEffect(C& self, const WCHAR* name, Answer answer) {
    if constexpr (!std::is_same_v<decltype(Effect), std::nullptr_t>) {
        if ((When & XE_COM_AFTER_INIT) && self.IsInit()) return;
        if ((When & XE_COM_RUN_TIME) && self.IsDesignTime()) return;
        if ((When & XE_COM_WITH_REDRAW) && !self.GetRedraw()) return;
        if constexpr (std::is_invocable_v<decltype(Effect), C&, const WCHAR*, const Xe_Variant&>) {
            Xe_Variant value;
            answer(value);
            (self.*Effect)(name, value);
        } else if constexpr (std::is_member_function_pointer_v<decltype(Effect)>) {
            (self.*Effect)();
        } else {
            Effect(self);
        }
    }
}

// The value a row keeps: the field, or (Index 0 and up) one item of an array field.
template <auto Field, int Index, class C> auto& XeComSlot(C& self) {
    if constexpr (Index < 0)
        return self.*Field;
    else
        return (self.*Field)[Index];
}

// The accessors of one field row.
template <auto Field, Xe_ComParse P, auto Effect, unsigned When, int Index = -1>
struct Xe_ComFieldRow {
    using Kind = Xe_ComKind<P>;
    template <class C> static LONG Get(C& self, Xe_Variant& result) {
        return Kind::Answer(result, XeComSlot<Field, Index>(self));
    }
    template <class C> static LONG Set(C& self, const Xe_Variant& value) {
        typename Kind::Value parsed = Kind::Read(value);
        auto& slot = XeComSlot<Field, Index>(self);
        if ((When & XE_COM_ON_CHANGE) && Kind::Same(parsed, slot)) return 0;
        slot = parsed;
        XeComRunEffect<Effect, When>(self, s_name,
                                     [&](Xe_Variant& answer) { Kind::Answer(answer, slot); });
        return 0;
    }
    // The name of the row, for steps that pass a setting on under it.
    static inline const WCHAR* s_name = u"";
    // Whether the field is on: what a style row's bit follows at creation.
    static int IsOn(const Xe_Object& self) {
        using C = typename Xe_ComOwnerOf<decltype(Field)>::type;
        return XeComSlot<Field, Index>(static_cast<const C&>(self)) ? 1 : 0;
    }
};

// The accessors of a style row: the flag of the field, the bits its window has while it
// is on; a change goes to the class's style step (bits and whether they are on) once
// the form is read, and to the apply step after it.
template <auto Field, DWORD Bits, auto StyleStep, unsigned When>
struct Xe_ComStyleRow : Xe_ComFieldRow<Field, Xe_ComParse::Bool, nullptr, 0> {
    template <class C> static LONG Set(C& self, const Xe_Variant& value) {
        const int on = XeComIsTrue(value);
        if (on == self.*Field) return 0;
        self.*Field = on;
        if ((When & XE_COM_AFTER_INIT) && self.IsInit()) return 0;
        if ((When & XE_COM_WITH_REDRAW) && !self.GetRedraw()) return 0;
        (self.*StyleStep)(Bits, on);
        return 0;
    }
};

// The accessors the rows of a class make; the rows name them, and scripts reach them
// only through the tables.
#define XE_COM_ROW_ACCESSORS                                                                       \
    template <class Row> LONG RowGet(const Xe_VariantList*, Xe_Variant& result) {                  \
        return Row::Get(*this, result);                                                            \
    }                                                                                              \
    template <class Row> LONG RowSet(const Xe_VariantList*, const Xe_Variant& value) {             \
        return Row::Set(*this, value);                                                             \
    }

template <class Row, class C>
Xe_ComWrittenProp XeComRowProp(const WCHAR* name, int kind, const WCHAR* choices,
                               const WCHAR* defaultText, const WCHAR* description, int group) {
    return XeComOwnProp(name, static_cast<Xe_Object::Xe_PropGetter>(&C::template RowGet<Row>),
                        static_cast<Xe_Object::Xe_PropSetter>(&C::template RowSet<Row>), kind,
                        choices, defaultText, description, group)
        .Made();
}

// A property of a field: the value kind's parser reads it, the kind's compare tells a
// change, the apply step (null: the value is only kept; XeComRepaint; a member of the
// class) runs as the rule says.
template <auto Field, Xe_ComParse P, auto Effect = nullptr, unsigned When = 0>
Xe_ComWrittenProp XeComField(const WCHAR* name, int kind, const WCHAR* choices,
                             const WCHAR* defaultText, const WCHAR* description, int group) {
    using C = typename Xe_ComOwnerOf<decltype(Field)>::type;
    using Row = Xe_ComFieldRow<Field, P, Effect, When>;
    Row::s_name = name;
    return XeComRowProp<Row, C>(name, kind, choices, defaultText, description, group)
        .Parse(P)
        .Effect(XeComEffectOf<Effect>())
        .When(When);
}

// A property of one item of an array field (margins kept as m_nMargins[4], say).
template <auto Field, int Index, Xe_ComParse P, auto Effect = nullptr, unsigned When = 0>
Xe_ComWrittenProp XeComFieldAt(const WCHAR* name, int kind, const WCHAR* choices,
                               const WCHAR* defaultText, const WCHAR* description, int group) {
    using C = typename Xe_ComOwnerOf<decltype(Field)>::type;
    using Row = Xe_ComFieldRow<Field, P, Effect, When, Index>;
    Row::s_name = name;
    return XeComRowProp<Row, C>(name, kind, choices, defaultText, description, group)
        .Parse(P)
        .Effect(XeComEffectOf<Effect>())
        .When(When);
}

// A flag property that turns window style bits on and off: at creation the bits join
// the style (XeComCreationStyle), on a change the class's style step sets them.
template <auto Field, DWORD Bits, auto StyleStep, unsigned When = XE_COM_AFTER_INIT>
Xe_ComWrittenProp XeComStyleField(const WCHAR* name, const WCHAR* defaultText,
                                  const WCHAR* description, int group) {
    using C = typename Xe_ComOwnerOf<decltype(Field)>::type;
    using Row = Xe_ComStyleRow<Field, Bits, StyleStep, When>;
    return XeComRowProp<Row, C>(name, 2, u"", defaultText, description, group)
        .Parse(Xe_ComParse::Bool)
        .Effect(Xe_ComEffect::Restyle)
        .When(When | XE_COM_ON_CHANGE)
        .Style(Bits, &Row::IsOn);
}

// Rows of a class's fields described by their name followed by " Property", as most
// rows are: the class, the row's name, the field, the parser, the row's kind, choices,
// default and group, then the apply step and when it runs (Xe_ComRows.h's rules).
#define XE_COM_FIELD(cls, name, field, parse, kind, choices, defaultText, group, ...)              \
    XeComField<&cls::field, Xe_ComParse::parse __VA_OPT__(, ) __VA_ARGS__>(                        \
        u"" #name, kind, choices, defaultText, u"" #name " Property", group)
// The four margins of a class that keeps them as m_nMargins (left, top, right, bottom).
#define XE_COM_MARGIN(cls, name, index, ...)                                                       \
    XeComFieldAt<&cls::m_nMargins, index, Xe_ComParse::Number __VA_OPT__(, ) __VA_ARGS__>(         \
        u"" #name, 0, u"", u"0", u"" #name " Property", 2)
#define XE_COM_MARGINS(cls, ...)                                                                   \
    XE_COM_MARGIN(cls, LeftMargin, 0, __VA_ARGS__), XE_COM_MARGIN(cls, TopMargin, 1, __VA_ARGS__), \
        XE_COM_MARGIN(cls, RightMargin, 2, __VA_ARGS__),                                           \
        XE_COM_MARGIN(cls, BottomMargin, 3, __VA_ARGS__)

// The style bits the style rows of a table give a component's window as it is made.
DWORD XeComCreationStyle(const Xe_ComPropTable& table, const Xe_Object& component);
