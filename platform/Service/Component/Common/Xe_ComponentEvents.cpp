// Component events: the event table lookup, FireEvent through the container to the
// host, and the default raisers of the window events every component shares, which pass
// an unhandled event up through the embedded forms to the first top form (key presses
// on to the platform global).
#include <xeport/userinput.h>
#include <xeport/vkeys.h>
#include <xeport/windef.h>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

enum : int {
    XE_EVT_KEYDOWN = 99904,
    XE_EVT_CLICK = 99907,
    XE_EVT_RBUTTONDOWN = 99926,
    XE_EVT_MOUSEOVER = 99931,
    XE_EVT_MOUSEOUT = 99932,
    XE_EVT_RBUTTONUP = 99933,
    XE_ERR_NO_ID = XE_MSG_EMPTY_COMPONENT_ID,
    XE_ERR_NO_EVENT = XE_MSG_NO_EVENT,
    XE_ERR_EVENT_FAILED = XE_MSG_EVENT_FAILED,
    XE_ERR_NOT_READY = XE_MSG_WARN_NOT_READY,
};

const char kSource[] = "Service\\Component\\Common\\Xe_ComponentEvents";

using xe_text::W;

Xe_Container* AsContainer(Xe_Object* object) {
    return object && object->IsContainer() ? dynamic_cast<Xe_Container*>(object) : nullptr;
}

// A handler that returned a value other than empty or 0 has taken the event.
bool Handled(const Xe_Variant& value) {
    return value.vt != XE_VAR_NULL && value.ToInteger() != 0;
}

Xe_Variant Sender(Xe_Object* context, Xe_Object* component) {
    Xe_Variant sender;
    sender.SetObject(context, component, component);
    return sender;
}

POINT SignedPoint(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

POINT UnsignedPoint(LPARAM lParam) {
    return POINT{(LONG)LOWORD(lParam), (LONG)HIWORD(lParam)};
}

void AddPoint(Xe_VariantList& args, POINT point) {
    args.Add(Xe_Variant((LONG)point.x));
    args.Add(Xe_Variant((LONG)point.y));
}

// Taken before a raiser runs a script, which may destroy the object raising the event
// (a handler calling Destroy on its own component or on the div it stands in, a form
// closed). The holder asks what every holder asks: its container is still the live one
// it was and still holds the object. The serial tells a component the script made at a
// freed one's address from the one that raised the event. Nothing of the object is read
// after the script unless the registry or the container vouches for it; an object its
// container did not hold before the script cannot be told after it, and is taken as
// living, as before.
class Life {
public:
    Life(Xe_Component* self, Xe_Container* container)
        : m_pSelf(self), m_nSerial(self->GetSerial()), m_bContainer(self->IsContainer() != 0) {
        m_holder.Set(container, self, self);
        m_bHeld = container && m_holder.IsValid();
    }
    bool Lives() const {
        if (m_bContainer && !Xe_Object::IsValid(m_pSelf, m_nSerial)) return false;
        if (!m_bHeld) return true;
        return m_holder.IsValid() && m_pSelf->GetSerial() == m_nSerial;
    }

private:
    Xe_ObjectHolder m_holder;
    const Xe_Object* m_pSelf;
    ULONGLONG m_nSerial;
    bool m_bContainer;
    bool m_bHeld = false;
};

// What a raiser answers when its object did not outlive the script: the event was taken,
// so the window code that called it does nothing more with it.
LONG Taken(LONG result) {
    return result ? result : 1;
}

} // namespace

// ---- the event table and the bindings

int Xe_Component::FindEvent(int eventId) {
    _EXPR_OBJEVENT_INFO* table = GetObjEventMap();
    if (!table) return -1;
    for (int i = 0; i < GetObjEventMapCount(); ++i) {
        if (table[i].eventNo == eventId) return i;
    }
    return -1;
}

int Xe_Component::IsHandledEvent(int eventId) {
    if (m_pContainer && m_pContainer->GetLoadState() == XE_CONTAINER_CLOSING) return 0;
    int index = FindEvent(eventId);
    if (index < 0) return 0;
    return m_eventList.Str(GetObjEventMap()[index].name).IsEmpty() ? 0 : 1;
}

LONG Xe_Component::FireEvent(int eventId, const Xe_VariantList* args, Xe_Variant* returnValue) {
    XE_SENDMSG message;
    _EXPR_OBJEVENT_INFO* table = GetObjEventMap();
    if (!table || m_bInit || !m_pContainer || !Xe_Object::IsValid(m_pContainer) ||
        m_pContainer->GetLoadState() == XE_CONTAINER_CLOSING || m_bDesignTime)
        return 0;

    if (m_strID.IsEmpty()) {
        if (m_pContainer->IsSystemLogMode()) {
            Xe_WString eventText;
            eventText.Format(u"%d", eventId);
            Xe_Result report;
            report.AddMsg(XE_ERR_NO_ID, kSource, __LINE__, (const WCHAR*)nullptr);
            report.AddMsg(XE_ERR_EVENT_FAILED, kSource, __LINE__, u"", W(eventText),
                          (const WCHAR*)nullptr);
            m_pContainer->OnSystemError(report);
        }
        return XE_ERR_EVENT_FAILED;
    }
    int index = FindEvent(eventId);
    if (index < 0) {
        if (m_pContainer->IsSystemLogMode()) {
            Xe_Result report;
            report.AddMsg(XE_ERR_NO_EVENT, kSource, __LINE__, W(m_strID), u"",
                          (const WCHAR*)nullptr);
            report.AddMsg(XE_ERR_EVENT_FAILED, kSource, __LINE__, W(m_strID), u"",
                          (const WCHAR*)nullptr);
            m_pContainer->OnSystemError(report);
        }
        return XE_ERR_EVENT_FAILED;
    }

    // Most events are bound to nothing: that is settled before the message is built.
    message.strFunction = m_eventList.Str(table[index].name);
    if (message.strFunction.IsEmpty()) return 0;
    Xe_Container* target = m_nComponentStyle == XE_COMSTYLE_CONTAINER
                               ? AsContainer(GetSelfContainer())
                               : m_pContainer;
    if (!target) return 0;
    message.nEventId = eventId;
    message.pArgs = const_cast<Xe_VariantList*>(args);
    message.sender.SetObject(target, this, this);
    message.strEventName = table[index].name;

    LONG result = target->FireEvent(message);
    if (returnValue) *returnValue = message.returnValue;
    return result;
}

void Xe_Component::FireOnError(Xe_Result& result) {
    if (result.GetLastCode() == XE_ERR_NOT_READY || !m_pContainer) return;
    m_pContainer->FireOnError(GetID(), result);
}

// ---- right-button handling of the form that owns the window

static Xe_Container* OwningForm(Xe_Component* self, Xe_Container* container) {
    if (self->GetComponentStyle() == XE_COMSTYLE_CONTAINER) {
        if (Xe_Container* own = AsContainer(self)) return own->GetWindowContext();
    }
    return container ? container->GetWindowContext() : nullptr;
}

void Xe_Component::RButtonDown(UINT flags, POINT point) {
    if (IsRealMode()) return;
    if (Xe_Container* form = OwningForm(this, m_pContainer)) form->FireRButtonDown(this, flags, point);
}

void Xe_Component::RButtonUp(UINT flags, POINT point) {
    if (IsRealMode()) return;
    if (Xe_Container* form = OwningForm(this, m_pContainer)) form->FireRButtonUp(this, flags, point);
}

LONG Xe_Component::method_Click(const Xe_VariantList*, Xe_Variant&) {
    FireEvent(XE_EVT_CLICK, nullptr, nullptr);
    return 0;
}

// ---- default raisers
//
// The raw forms fire the component's own event and, when nobody took it, hand it to the
// container's prepared form; the prepared forms do the same one level up.

namespace {

// Whether an unhandled event of the object climbs to its container: not from a top
// form, and not from an object that is its own container unless that one is embedded.
bool PassesUp(Xe_Component* self, Xe_Container* container) {
    if (!container) return false;
    Xe_Container* own = AsContainer(self);
    if (self->GetComponentStyle() == XE_COMSTYLE_CONTAINER && !(own && own->IsEmbedded()))
        return false;
    if (static_cast<Xe_Component*>(container) == self && !container->IsEmbedded()) return false;
    return true;
}

} // namespace

// The common steps of a raw raiser: fire, stop on failure or when handled, else climb;
// a component that a handler destroyed (its own or one of its forms') is left alone.
#define XE_RAISE_AND_CLIMB(eventId, argsPtr, climb)                                              \
    do {                                                                                         \
        const Life life(this, m_pContainer);                                                     \
        Xe_Variant returned;                                                                     \
        LONG result = FireEvent(eventId, argsPtr, &returned);                                    \
        if (result < 0) return result;                                                           \
        if (Handled(returned)) return Taken(result);                                             \
        if (!life.Lives()) return Taken(result);                                                 \
        if (PassesUp(this, m_pContainer)) {                                                      \
            Xe_Variant sender = Sender(m_pContainer, this);                                      \
            result = climb;                                                                      \
            if (!life.Lives()) return Taken(result);                                             \
        }                                                                                        \
        raised = result;                                                                         \
    } while (0)

LONG Xe_Component::FireDefaultKeyDownEvent(UINT, WPARAM wParam, LPARAM lParam) {
    if (!m_pContainer) return 0;
    const int key = (int)wParam;
    const int shift = GetKeyState(VK_SHIFT) < 0 ? 1 : 0;
    const int control = GetKeyState(VK_CONTROL) < 0 ? 1 : 0;
    const int alt = (lParam & (1 << 29)) ? 1 : 0;
    const int repeat = (int)LOWORD(lParam);
    const int keyData = (int)HIWORD(lParam);
    Xe_VariantList args;
    if (m_nComponentStyle == XE_COMSTYLE_CONTAINER) args.Add(Xe_Variant(m_strID));
    for (int value : {key, shift, control, alt, repeat, keyData}) args.Add(Xe_Variant((LONG)value));
    LONG raised = 0;
    XE_RAISE_AND_CLIMB(XE_EVT_KEYDOWN, &args,
                       m_pContainer->FireDefaultKeyDownEvent(sender, key, shift, control, alt,
                                                             repeat, keyData));
    return raised;
}

#define XE_POINT_RAISER(Name, eventId, rightButton)                                              \
    LONG Xe_Component::Name(UINT, WPARAM wParam, LPARAM lParam) {                                \
        const POINT point = SignedPoint(lParam);                                                 \
        LONG raised = 0;                                                                         \
        if (m_pContainer) {                                                                      \
            Xe_VariantList args;                                                                 \
            AddPoint(args, point);                                                               \
            XE_RAISE_AND_CLIMB(eventId, &args, m_pContainer->Name(sender, point));               \
        }                                                                                        \
        if (!(rightButton)) return raised;                                                       \
        if (raised != 0) return raised;                                                          \
        if ((eventId) == XE_EVT_RBUTTONDOWN)                                                     \
            RButtonDown((UINT)wParam, UnsignedPoint(lParam));                                    \
        else                                                                                     \
            RButtonUp((UINT)wParam, UnsignedPoint(lParam));                                      \
        return 0;                                                                                \
    }

XE_POINT_RAISER(FireDefaultRButtonDownEvent, XE_EVT_RBUTTONDOWN, true)
XE_POINT_RAISER(FireDefaultRButtonUpEvent, XE_EVT_RBUTTONUP, true)
XE_POINT_RAISER(FireDefaultMouseMoveEvent, XE_EVT_MOUSEOVER, false)
#undef XE_POINT_RAISER

LONG Xe_Component::FireDefaultMouseLeaveEvent(UINT, WPARAM, LPARAM) {
    if (!m_pContainer) return 0;
    LONG raised = 0;
    XE_RAISE_AND_CLIMB(XE_EVT_MOUSEOUT, nullptr, m_pContainer->FireDefaultMouseLeaveEvent(sender));
    return raised;
}
#undef XE_RAISE_AND_CLIMB

// ---- prepared forms: an object receiving the event of one of its components

LONG Xe_Component::FireDefaultKeyDownEvent(const Xe_Variant& sender, int key, int shift,
                                           int control, int alt, int repeat, int keyData) {
    Xe_VariantList args;
    args.Add(sender);
    for (int value : {key, shift, control, alt, repeat, keyData}) args.Add(Xe_Variant((LONG)value));
    const Life life(this, m_pContainer);
    Xe_Variant returned;
    LONG result = FireEvent(XE_EVT_KEYDOWN, &args, &returned);
    if (result < 0) return result;
    if (Handled(returned)) return Taken(result);
    if (!life.Lives()) return Taken(result);
    if (dynamic_cast<Xe_PlatformGlobal*>(this)) return 0;
    if (PassesUp(this, m_pContainer))
        return m_pContainer->FireDefaultKeyDownEvent(sender, key, shift, control, alt, repeat,
                                                     keyData);
    Xe_Container* own = AsContainer(this);
    if (m_nComponentStyle == XE_COMSTYLE_CONTAINER && own && !own->IsEmbedded()) {
        Xe_PlatformGlobal* global = own->GetPlatformGlobal();
        if (global && static_cast<Xe_Container*>(global) != own && Xe_Object::IsValid(global))
            return global->FireDefaultKeyDownEvent(sender, key, shift, control, alt, repeat,
                                                   keyData);
    }
    return result;
}

#define XE_PREPARED_RAISER(Name, eventId, withPoint)                                             \
    LONG Xe_Component::Name(const Xe_Variant& sender XE_POINT_PARAM_##withPoint) {               \
        Xe_VariantList args;                                                                     \
        args.Add(sender);                                                                        \
        XE_POINT_ADD_##withPoint;                                                                \
        const Life life(this, m_pContainer);                                                     \
        Xe_Variant returned;                                                                     \
        LONG result = FireEvent(eventId, &args, &returned);                                      \
        if (result < 0) return result;                                                           \
        if (Handled(returned)) return Taken(result);                                             \
        if (!life.Lives()) return Taken(result);                                                 \
        if (PassesUp(this, m_pContainer))                                                        \
            return m_pContainer->Name(sender XE_POINT_ARG_##withPoint);                          \
        return result;                                                                           \
    }
#define XE_POINT_PARAM_1 , POINT point
#define XE_POINT_PARAM_0
#define XE_POINT_ADD_1 AddPoint(args, point)
#define XE_POINT_ADD_0 (void)0
#define XE_POINT_ARG_1 , point
#define XE_POINT_ARG_0

XE_PREPARED_RAISER(FireDefaultRButtonDownEvent, XE_EVT_RBUTTONDOWN, 1)
XE_PREPARED_RAISER(FireDefaultRButtonUpEvent, XE_EVT_RBUTTONUP, 1)
XE_PREPARED_RAISER(FireDefaultMouseMoveEvent, XE_EVT_MOUSEOVER, 1)
XE_PREPARED_RAISER(FireDefaultMouseLeaveEvent, XE_EVT_MOUSEOUT, 0)
