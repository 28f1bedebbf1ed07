// The window object and the window collections of scripts.
#include "XePlatformLib/Xe_WindowObject.h"

#include <xeport/user.h>

#include "XePlatformLib/Xe_ContainerList.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr LONG kArgumentError = XE_MSG_BAD_ARGUMENT;

int IsNamed(const Xe_WString& name, const WCHAR* word) {
    return name.CompareNoCase(word) == 0;
}

int IsCountName(const Xe_WString& name) {
    // Scripts may write either form, in any case, and both as a property and as a method.
    return IsNamed(name, u"count") || IsNamed(name, u"getcount");
}

int IsPositionName(const Xe_WString& name) {
    static const WCHAR* const kNames[] = {u"left",   u"top",    u"right",
                                          u"bottom", u"height", u"width"};
    for (const WCHAR* n : kNames)
        if (IsNamed(name, n)) return 1;
    return 0;
}

int ArgCount(const Xe_VariantList* args) {
    // A missing argument list counts as empty, so a passed count check also proves that args is
    // not null.
    return args ? args->Count() : 0;
}

// What identifies a container among the live ones; 0 for any other object, which is
// taken as it is.
ULONGLONG SerialOf(const Xe_Object* object) {
    return object && object->IsContainer() ? object->GetSerial() : 0;
}

// Whether the object may be used; a container only while it is registered as itself.
bool Live(const Xe_Object* object, ULONGLONG serial) {
    // The serial was taken while the object was alive and is compared through IsValid; reading it
    // from the pointer here would touch an object that may be gone. With serial 0 just the null
    // test remains.
    return object && (!serial || Xe_Object::IsValid(object, serial));
}

// Window handles are small ids, so they travel as 32-bit integers.
LONG HandleValue(HWND hwnd) {
    // The cast goes through UINT_PTR because C++ does not allow a direct cast from a pointer to a
    // smaller integer.
    return (LONG)(UINT_PTR)hwnd;
}

} // namespace

// ---- the window object

Xe_WindowObject::Xe_WindowObject(Xe_PlatformEventHandler* handler, Xe_Form* form)
    : m_pHandler(handler), m_pForm(form), m_nFormSerial(SerialOf(form)) {}

// The other methods reach the form through here, so a form that is no longer registered shows up
// as null instead of as a stale pointer.
Xe_Form* Xe_WindowObject::GetForm() const {
    return Live(m_pForm, m_nFormSerial) ? m_pForm : nullptr;
}

// Returns the same code whether or not anything is logged; the message goes out only through a
// live form in system log mode.
LONG Xe_WindowObject::ArgumentError(const Xe_WString& method) {
    Xe_Form* form = GetForm();
    if (form && form->IsSystemLogMode()) {
        Xe_Result result;
        result.AddMsg(kArgumentError, __FILE__, __LINE__, u"window",
                      method.IsEmpty() ? u"" : (const WCHAR*)method, (const WCHAR*)nullptr);
        form->OnSystemError(result);
    }
    return kArgumentError;
}

LONG Xe_WindowObject::GetProperty(const Xe_WString& name, const Xe_VariantList*,
                                  Xe_Variant& result) {
    if (IsCountName(name)) {
        // A single window has no items. The answer comes before the handler test, so it is 0 even
        // without a host.
        result = (LONG)0;
        return 0;
    }
    // Without a handler the read still reports success and leaves result as the caller passed it
    // in.
    if (!m_pHandler) return 0;
    if (IsPositionName(name)) {
        // The host is asked with the name as the script wrote it.
        result = (LONG)m_pHandler->OnGetPosition(name);
    } else if (IsNamed(name, u"Title")) {
        m_pHandler->OnGetTitle(result);
    } else if (GetForm() && GetForm()->GetOpenTypeText().CompareNoCase(u"dockbar") == 0) {
        // In a form opened as a dock bar, any other name becomes a question to the host, and its
        // answer is turned into a string. For other forms an unknown name leaves result alone and
        // still returns 0.
        m_pHandler->OnGetPlatformInfo(Xe_Variant(name), Xe_Variant(), result);
        const Xe_WString text = result.ToString();
        result = text;
    }
    return 0;
}

LONG Xe_WindowObject::SetProperty(const Xe_WString& name, const Xe_VariantList*,
                                  const Xe_Variant& value) {
    if (IsPositionName(name)) {
        // Without a handler the value is dropped and the call still succeeds; -1 is kept for names
        // that this object does not know.
        if (m_pHandler) m_pHandler->OnSetPosition(name, (int)value.ToInteger());
        return 0;
    }
    if (IsNamed(name, u"Title")) {
        if (m_pHandler) m_pHandler->OnSetTitle(value.ToString());
        return 0;
    }
    return -1;
}

LONG Xe_WindowObject::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                 Xe_Variant& result) {
    if (IsNamed(name, u"MoveWindow")) {
        // Arguments are checked before the handler, so a wrong call is reported even without a
        // host. Further arguments beyond the four are ignored.
        if (ArgCount(args) < 4) return ArgumentError(name);
        if (!m_pHandler) return -2;
        m_pHandler->OnSetWindowPosition(
            (int)args->GetItemNN(0)->ToInteger(), (int)args->GetItemNN(1)->ToInteger(),
            (int)args->GetItemNN(2)->ToInteger(), (int)args->GetItemNN(3)->ToInteger());
        return 0;
    }
    if (IsNamed(name, u"GetHandle")) {
        Xe_Form* form = GetForm();
        // -2 stands both for a missing host or form and, at the end of the method, for an unknown
        // name.
        if (!m_pHandler || !form) return -2;
        if (HWND window = form->GetHandle()) {
            // The script gets the parent of the form's window, not that window itself; a window
            // without a parent gives 0.
            result = HandleValue(GetParent(window));
            return 0;
        }
        // A form without a window of its own leaves the answer to the host. It is then converted,
        // so that the script receives an integer whatever type the host filled in.
        m_pHandler->OnGetPlatformInfo(Xe_Variant(Xe_WString(u"Handle")), Xe_Variant(Xe_WString()),
                                      result);
        const LONG handle = result.ToInteger();
        result = handle;
        return 0;
    }
    if (IsNamed(name, u"ShowWindow")) {
        // Exactly one argument is taken here, unlike MoveWindow, which accepts extra ones.
        if (ArgCount(args) != 1) return ArgumentError(name);
        if (!m_pHandler) return -2;
        m_pHandler->OnChangedGlobalInfo(name, args->GetItemNN(0)->ToString());
        return 0;
    }
    if (IsCountName(name)) {
        result = (LONG)0;
        return 0;
    }
    return -2;
}

// ---- the window collection

Xe_WindowsObject::Xe_WindowsObject(Xe_ContainerList* list, const Xe_WString& filter,
                                   Xe_ExprObject* context, Xe_ExprObject* owner)
    : m_pList(list), m_strFilter(filter), m_pContext(context), m_pOwner(owner),
      m_nContextSerial(SerialOf(context)), m_nOwnerSerial(SerialOf(owner)) {}

Xe_ContainerList* Xe_WindowsObject::List() const {
    // The list is handed out only while the context lives; a collection made without a context
    // skips that check. Callers must expect null.
    return !m_pContext || Live(m_pContext, m_nContextSerial) ? m_pList : nullptr;
}

// Builds the ID from the owner's: owner "main" with filter "popup" gives "main.windows[popup]". It
// is empty when the owner is gone or has no ID.
Xe_WString Xe_WindowsObject::GetID() const {
    Xe_WString id;
    if (!Live(m_pOwner, m_nOwnerSerial)) return id;
    const Xe_WString owner = m_pOwner->GetID();
    if (owner.IsEmpty()) return id;
    id = owner;
    id += u".windows";
    if (!m_strFilter.IsEmpty()) {
        id += u"[";
        id += m_strFilter;
        id += u"]";
    }
    return id;
}

int Xe_WindowsObject::GetItemCount() const {
    Xe_ContainerList* list = List();
    // -1 tells a vanished list from an empty one, and get_Count passes it on to the script
    // unchanged.
    if (!list) return -1;
    if (!m_strFilter.IsEmpty()) return list->CountWindow(m_strFilter);
    return list->Count();
}

LONG Xe_WindowsObject::GetItem(int index, Xe_Variant& result) {
    // The whole list bounds the index, whatever the filter.
    Xe_ContainerList* list = List();
    // An index out of range is no error: result stays untouched and the call returns 0.
    if (!list || index < 0 || index >= list->Count()) return 0;
    // With a filter, an index can pass the bound and still find nothing: with ten forms of which
    // two match, index 5 gets this far. The null test below covers that case.
    Xe_Container* form = m_strFilter.IsEmpty() ? list->GetItem(index)
                                               : list->GetSafeItem(index, m_strFilter);
    if (form) result.SetObject(form, form, form);
    return 0;
}

// A name yields a new collection filtered by that name, not a form. The name replaces the present
// filter instead of adding to it, and without a matching window result stays untouched.
LONG Xe_WindowsObject::GetItem(const Xe_WString& name, Xe_Variant& result) {
    Xe_ContainerList* list = List();
    if (!list || list->CountWindow(name) < 1) return 0;
    Xe_WindowsObject* narrowed = new Xe_WindowsObject(m_pList, name, m_pContext, m_pOwner);
    // List() gave a list, so the context is either null or alive at this point.
    narrowed->SetParent(m_pContext);
    result.SetObject(m_pContext, nullptr, narrowed);
    // Gives up the creator's reference and has to follow SetObject; released earlier, the object
    // could be gone before the result holds it.
    narrowed->Release();
    return 0;
}

LONG Xe_WindowsObject::get_Count(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)GetItemCount();
    return 0;
}

LONG Xe_WindowsObject::get_ChildFormCount(const Xe_VariantList* args, Xe_Variant& result) {
    // GetProperty leaves result alone when no handler is found, so the zero set here becomes the
    // answer of this getter.
    result = (LONG)0;
    return GetProperty(Xe_WString(u"ChildFormCount"), args, result);
}

LONG Xe_WindowsObject::GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                   Xe_Variant& result) {
    if (IsCountName(name)) return get_Count(args, result);
    if (IsNamed(name, u"ChildFormCount")) {
        // Each link may be missing: a dead context, no self container, an object that is no
        // container, or no handler. Any of them ends in a null handler, and result keeps its
        // value.
        Xe_Object* self = Live(m_pContext, m_nContextSerial) ? m_pContext->GetSelfContainer()
                                                              : nullptr;
        Xe_Container* context = self && self->IsContainer() ? dynamic_cast<Xe_Container*>(self)
                                                            : nullptr;
        Xe_PlatformEventHandler* handler = context ? context->GetEventHandler() : nullptr;
        // The host supplies this count through the same call that answers window positions, told
        // apart by the name.
        if (handler) result = (LONG)handler->OnGetPosition(Xe_WString(u"ChildFormCount"));
        return 0;
    }
    return -1;
}

LONG Xe_WindowsObject::SetProperty(const Xe_WString&, const Xe_VariantList*, const Xe_Variant&) {
    return -1;
}

LONG Xe_WindowsObject::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                  Xe_Variant& result) {
    if (IsCountName(name)) return get_Count(args, result);
    if (IsNamed(name, u"GetType")) {
        result = u"Windows";
        return 0;
    }
    return -1;
}

int Xe_WindowsObject::GetPropertyInfo(const Xe_WString& name, int& info, Xe_PropGetter& getter,
                                      Xe_PropSetter& setter) {
    // Matches the names that GetProperty knows, so the lookup by getter and the lookup by name
    // cover the same set. For other names the outputs stay unset and 0 is returned.
    if (IsCountName(name))
        getter = static_cast<Xe_PropGetter>(&Xe_WindowsObject::get_Count);
    else if (IsNamed(name, u"ChildFormCount"))
        getter = static_cast<Xe_PropGetter>(&Xe_WindowsObject::get_ChildFormCount);
    else
        return 0;
    info = 0;
    // No setter marks the properties as read-only, in line with SetProperty, which refuses every
    // name.
    setter = nullptr;
    return 1;
}

int Xe_WindowsObject::GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) {
    // Only the count names resolve to a function; GetType is answered by name in CallMethod.
    if (!IsCountName(name)) return 0;
    method = static_cast<Xe_MethodFunc>(&Xe_WindowsObject::get_Count);
    return 1;
}

int Xe_WindowsObject::ConvToString(Xe_WString& text) const {
    text = u"[WindowsObject]";
    return 1;
}
