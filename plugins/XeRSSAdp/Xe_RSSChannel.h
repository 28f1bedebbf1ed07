// The channels an RSS adapter holds and their script views. A channel is shared
// by the adapter's list and by the channel objects scripts hold, so one taken out
// of the list lives on while a script still refers to it.
#pragma once

#include <atomic>
#include <memory>

#include "XeScriptLib/Xe_ExprObject.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Container;
class Xe_RSSAdp;
struct Xe_RSSShared;

class Xe_Channel {
public:
    Xe_Channel() = default;
    virtual ~Xe_Channel() = default;
    Xe_Channel(const Xe_Channel&) = delete;
    Xe_Channel& operator=(const Xe_Channel&) = delete;

    void AddRef() { m_refs.fetch_add(1); }
    void Release() {
        if (m_refs.fetch_sub(1) == 1) delete this;
    }

    // The form, when it is still the live form the channel was given.
    Xe_Container* LiveForm() const;
    // The target, when its form is live and still holds it; null otherwise.
    void* LiveTarget() const;

    Xe_WString ID;
    Xe_WString URL;
    Xe_WString TargetID;
    Xe_WString CallBack;
    int DatasetType = 1;          // 0 Append, 1 Load
    Xe_Container* Form = nullptr; // not owned
    ULONGLONG FormSerial = 0;
    void* Target = nullptr; // Xe_DatasetComp* or Xe_DataObject* of the form, not owned
    int AutoUpdate = 1;
    int TargetKind = 0; // 0 dataset component, 1 data object
    int UrlEncodeDecode = 1;

private:
    std::atomic<int> m_refs{1};
};

// Holds one reference on each channel.
class Xe_ChannelList : public Xe_PtrList {
public:
    Xe_ChannelList() = default;
    virtual ~Xe_ChannelList() { DeleteAll(); }
    Xe_ChannelList(const Xe_ChannelList&) = delete;
    Xe_ChannelList& operator=(const Xe_ChannelList&) = delete;

    Xe_Channel* GetItem(int index) const { return static_cast<Xe_Channel*>(Items(index)); }
    // The first channel whose id equals the id without regard to case, or -1.
    int FindChannel(const Xe_WString& id) const;
    // Takes the channel at the index out and gives its reference to the caller.
    Xe_Channel* TakeOut(int index);
    void DeleteAll();
};

class Xe_UrlInfo {
public:
    explicit Xe_UrlInfo(const Xe_WString& url) : URL(url) {}
    virtual ~Xe_UrlInfo() = default;
    Xe_WString URL;
};

class Xe_UrlInfoList : public Xe_PtrList {
public:
    Xe_UrlInfoList() = default;
    virtual ~Xe_UrlInfoList() { DeleteAll(); }
    Xe_UrlInfoList(const Xe_UrlInfoList&) = delete;
    Xe_UrlInfoList& operator=(const Xe_UrlInfoList&) = delete;

    Xe_UrlInfo* GetItem(int index) const { return static_cast<Xe_UrlInfo*>(Items(index)); }
    // The first entry equal to the URL without regard to case, or -1.
    int FindUrl(const Xe_WString& url) const;
    void DeleteAt(int index);
    void DeleteAll();
};

// What the two script views share: no inner object, no settable properties, no
// methods, every name read through GetProperty, and the adapter's shared state.
class Xe_RSSScriptObject : public Xe_ExprObject {
public:
    explicit Xe_RSSScriptObject(std::shared_ptr<Xe_RSSShared> shared)
        : m_shared(std::move(shared)) {}
    ~Xe_RSSScriptObject() override = default;

    void* GetInnerObject() const override { return nullptr; }
    void DestroyObject() override { delete this; }
    LONG SetProperty(const Xe_WString&, const Xe_VariantList*, const Xe_Variant&) override {
        return -2;
    }
    LONG CallMethod(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) override { return -2; }
    int GetPropertyInfo(const Xe_WString& name, int& index, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override;
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override;
    const WCHAR* GetDefaultProp() const override { return nullptr; }
    int GetItemCount() const override { return 0; }
    virtual int Reserved() { return 0; }

protected:
    // The adapter while it lives (user-interface thread), else null.
    Xe_RSSAdp* Adapter() const;
    std::shared_ptr<Xe_RSSShared> m_shared;
};

// Script view of one channel.
class Xe_ChannelObject : public Xe_RSSScriptObject {
public:
    Xe_ChannelObject(std::shared_ptr<Xe_RSSShared> shared, Xe_Channel* channel);
    ~Xe_ChannelObject() override;

    Xe_WString GetID() const override { return Xe_WString(u"ChannelObject"); }
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG GetItem(int, Xe_Variant&) override { return 0; }
    LONG GetItem(const Xe_WString&, Xe_Variant&) override { return 0; }
    int ConvToString(Xe_WString& text) const override;
    int ConvToStream(Xe_Buffer&) const override { return 0; }

    Xe_Channel* GetChannel() const { return m_pChannel; }

private:
    Xe_Channel* m_pChannel; // one reference
};

// Script view of an adapter's channel list.
class Xe_ChannelListObject : public Xe_RSSScriptObject {
public:
    explicit Xe_ChannelListObject(std::shared_ptr<Xe_RSSShared> shared);
    ~Xe_ChannelListObject() override;

    Xe_WString GetID() const override { return Xe_WString(u"ChannelListObject"); }
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG GetItem(int index, Xe_Variant& result) override;
    LONG GetItem(const Xe_WString& name, Xe_Variant& result) override;
    int ConvToString(Xe_WString& text) const override;
    int ConvToStream(Xe_Buffer&) const override { return 1; }

private:
    LONG Missing(const Xe_WString& what);
};
