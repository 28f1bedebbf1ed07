/*
 * Checks whether a channel's form and target still exist, keeps the lists of channels and URLs,
 * and gives scripts read-only views of the channels. Channels are reference counted: the list
 * holds one reference and each script view of a channel another, while URL entries belong to their
 * list alone. The views reach the adapter through the shared state on every access, so once its
 * adapter pointer is null they return 0 and leave the result untouched.
 */
#include "plugins/XeRSSAdp/Xe_RSSChannel.h"

#include <string>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "plugins/XeRSSAdp/Xe_RSSAdp.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

using xe_text::Same;

} // namespace

// ---- channels

Xe_Container* Xe_Channel::LiveForm() const {
    // The serial is checked along with the pointer because a new form may be created at the
    // address of a destroyed one.
    if (!Form || !Xe_Object::IsValid(Form, FormSerial)) return nullptr;
    return Form;
}

void* Xe_Channel::LiveTarget() const {
    Xe_Container* form = LiveForm();
    if (!form || !Target) return nullptr;
    // The stored pointer is only compared, never followed, since it may be stale. A data object is
    // looked up by its ID, so another object now under that ID gives null.
    if (TargetKind == 0)
        return form->IsValidComponent(static_cast<Xe_DatasetComp*>(Target)) ? Target : nullptr;
    return form->FindDataObject(TargetID) == static_cast<Xe_DataObject*>(Target) ? Target : nullptr;
}

int Xe_ChannelList::FindChannel(const Xe_WString& id) const {
    for (int i = 0; i < Count(); ++i) {
        Xe_Channel* c = GetItem(i);
        if (c && xe_stricmpW(c->ID, id) == 0) return i;
    }
    return -1;
}

Xe_Channel* Xe_ChannelList::TakeOut(int index) {
    Xe_Channel* c = GetItem(index);
    // When the removal fails the channel stays in the list with its reference, so the caller gets
    // null and must not release anything.
    if (!c || Delete(index, 1) < 0) return nullptr;
    return c;
}

void Xe_ChannelList::DeleteAll() {
    // Released, not deleted, because a script view may still hold a channel.
    for (int i = 0; i < Count(); ++i)
        if (Xe_Channel* c = GetItem(i)) c->Release();
    Clear();
}

int Xe_UrlInfoList::FindUrl(const Xe_WString& url) const {
    for (int i = 0; i < Count(); ++i) {
        Xe_UrlInfo* u = GetItem(i);
        if (u && xe_stricmpW(u->URL, url) == 0) return i;
    }
    return -1;
}

void Xe_UrlInfoList::DeleteAt(int index) {
    // The pointer is read first, as it cannot be found through the index after the removal; the
    // entry is freed only if the removal succeeded.
    Xe_UrlInfo* u = GetItem(index);
    if (Delete(index, 1) >= 0) delete u;
}

void Xe_UrlInfoList::DeleteAll() {
    for (int i = 0; i < Count(); ++i) delete GetItem(i);
    Clear();
}

// ---- script views

int Xe_RSSScriptObject::GetPropertyInfo(const Xe_WString&, int&, Xe_PropGetter& getter,
                                        Xe_PropSetter& setter) {
    getter = nullptr;
    setter = nullptr;
    return 1;
}

int Xe_RSSScriptObject::GetMethodInfo(const Xe_WString&, Xe_MethodFunc& method) {
    method = nullptr;
    return 1;
}

Xe_RSSAdp* Xe_RSSScriptObject::Adapter() const {
    return m_shared ? m_shared->adapter : nullptr;
}

Xe_ChannelObject::Xe_ChannelObject(std::shared_ptr<Xe_RSSShared> shared, Xe_Channel* channel)
    : Xe_RSSScriptObject(std::move(shared)), m_pChannel(channel) {
    if (m_pChannel) m_pChannel->AddRef();
}

Xe_ChannelObject::~Xe_ChannelObject() {
    if (m_pChannel) m_pChannel->Release();
}

LONG Xe_ChannelObject::GetProperty(const Xe_WString& name, const Xe_VariantList*,
                                   Xe_Variant& result) {
    Xe_RSSAdp* adapter = Adapter();
    Xe_Channel* c = m_pChannel;
    if (!adapter || !c) return 0;
    Xe_Container* container = adapter->GetContainerPtr();
    if (Same(name, u"ID"))
        result = c->ID;
    else if (Same(name, u"URL"))
        result = c->URL;
    else if (Same(name, u"CallBack"))
        result = c->CallBack;
    else if (Same(name, u"DatasetType"))
        result = Xe_WString(c->DatasetType == 0 ? u"Append" : u"Load");
    else if (Same(name, u"AutoUpdate"))
        result = c->AutoUpdate;
    else if (Same(name, u"UrlEncodeDecode"))
        result = c->UrlEncodeDecode;
    else if (Same(name, u"UpdateObject")) {
        // Cleared first, so a target that is gone yields an empty value and not what the variant
        // held before.
        result.Clear();
        if (void* target = c->LiveTarget()) {
            // The void pointer must go back to the exact type it was stored as before it is
            // converted to the base, whose address inside the object may differ.
            Xe_Object* object = c->TargetKind == 0
                                    ? static_cast<Xe_Object*>(static_cast<Xe_DatasetComp*>(target))
                                    : static_cast<Xe_Object*>(static_cast<Xe_DataObject*>(target));
            result.SetObject(container, container, object);
        }
    } else if (Same(name, u"FormObject")) {
        result.Clear();
        if (Xe_Container* form = c->LiveForm()) result.SetObject(container, container, form);
    } else {
        return -2;
    }
    return 0;
}

int Xe_ChannelObject::ConvToString(Xe_WString& text) const {
    text = u"[ChannelObject]";
    return 1;
}

// ---- channel list object

Xe_ChannelListObject::Xe_ChannelListObject(std::shared_ptr<Xe_RSSShared> shared)
    : Xe_RSSScriptObject(std::move(shared)) {}

Xe_ChannelListObject::~Xe_ChannelListObject() {}

LONG Xe_ChannelListObject::GetProperty(const Xe_WString& name, const Xe_VariantList*,
                                       Xe_Variant& result) {
    Xe_RSSAdp* adapter = Adapter();
    if (!adapter) return 0;
    if (!Same(name, u"Count")) return -2;
    result = adapter->Channels().Count();
    return 0;
}

int Xe_ChannelListObject::ConvToString(Xe_WString& text) const {
    text = u"[ChannelListObject]";
    return 1;
}

// Returns -1 in every case; the message is written only when there is a container in system log
// mode.
LONG Xe_ChannelListObject::Missing(const Xe_WString& what) {
    Xe_RSSAdp* adapter = Adapter();
    Xe_Container* container = adapter ? adapter->GetContainerPtr() : nullptr;
    if (container && container->IsSystemLogMode()) {
        Xe_Result result;
        result.AddMsg(XE_MSG_NO_OBJECT_INDEX, __FILE__, __LINE__, u"ChannelListObject", (const WCHAR*)what,
                      (const WCHAR*)nullptr);
        container->OnSystemError(result);
    }
    return -1;
}

LONG Xe_ChannelListObject::GetItem(int index, Xe_Variant& result) {
    Xe_RSSAdp* adapter = Adapter();
    if (!adapter) return 0;
    Xe_Channel* c = adapter->Channels().GetItem(index);
    if (!c) return Missing(Xe_WString(std::to_string(index).c_str()));
    auto* object = new Xe_ChannelObject(m_shared, c);
    Xe_Container* container = adapter->GetContainerPtr();
    result.SetObject(container, container, object);
    // The creator's reference is dropped only after the result has been given the view; releasing
    // it earlier could destroy the view.
    object->Release();
    return 0;
}

LONG Xe_ChannelListObject::GetItem(const Xe_WString& name, Xe_Variant& result) {
    Xe_RSSAdp* adapter = Adapter();
    if (!adapter) return 0;
    // The name is matched without regard to case and the first match wins: with channels "News"
    // and "news" in that order, either name gives the first. The index overload then builds the
    // view.
    const int index = adapter->Channels().FindChannel(name);
    if (index < 0) return Missing(name);
    return GetItem(index, result);
}
