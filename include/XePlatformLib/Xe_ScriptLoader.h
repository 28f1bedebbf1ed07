// Pending downloads of a form: Xe_ScriptLoader is the receiver of one document a
// container waits for (an included script, a domain document, a menu), which
// hands the document to its executor when it arrives; Xe_ScriptLoaderList is the
// container's list of them, owning its loaders.
#pragma once

#include <memory>

#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeBaseLib/Xe_WString.h"

// Whoever asked for a download: told when it has finished. Its loaders outlive it
// when it goes first (a component destroyed while its download is on the way): they
// see it has gone and do not call it.
class XE_PLATFORM_API Xe_ScriptLoaderExecutor {
public:
    virtual LONG OnLoadScript(Xe_CommParam* job) = 0;
    Xe_ScriptLoaderExecutor() : m_alive(std::make_shared<char>()) {}
    // A copy is another executor, alive for as long as itself.
    Xe_ScriptLoaderExecutor(const Xe_ScriptLoaderExecutor&)
        : m_alive(std::make_shared<char>()) {}
    Xe_ScriptLoaderExecutor& operator=(const Xe_ScriptLoaderExecutor&) { return *this; }
    virtual ~Xe_ScriptLoaderExecutor() {}

    // Expires when the executor is destroyed.
    std::weak_ptr<const void> Liveness() const { return m_alive; }

private:
    std::shared_ptr<char> m_alive;
};

class XE_PLATFORM_API Xe_ScriptLoader : public Xe_CommBase {
public:
    explicit Xe_ScriptLoader(Xe_ScriptLoaderExecutor* executor)
        : m_pContainer(nullptr), m_bDone(0), m_pExecutor(executor),
          m_executorAlive(executor ? executor->Liveness() : std::weak_ptr<const void>()) {}
    ~Xe_ScriptLoader() override {}

    LONG SetStream(Xe_CommParam* job) override;
    LONG SetDSList(Xe_CommParam* job) override;
    LONG SetNextData(Xe_CommParam* job) override;

    void Init(Xe_Container* container, const WCHAR* url, const WCHAR* kind);

    Xe_WString m_strURL;        // prefix::path
    Xe_Container* m_pContainer; // the form that waits; not owned
    int m_bDone;
    Xe_ScriptLoaderExecutor* m_pExecutor; // may be null; not owned

private:
    std::weak_ptr<const void> m_executorAlive;
};

class XE_PLATFORM_API Xe_ScriptLoaderList : public Xe_PtrList {
public:
    Xe_ScriptLoaderList() {}
    virtual ~Xe_ScriptLoaderList() { Clear(); }
    Xe_ScriptLoaderList(const Xe_ScriptLoaderList&) = delete;
    Xe_ScriptLoaderList& operator=(const Xe_ScriptLoaderList&) = delete;

    Xe_ScriptLoader* GetItem(int index) const {
        return static_cast<Xe_ScriptLoader*>(Items(index));
    }
    int IsDownLoadCompleted();
    int gc(Xe_Container* container);
    int Find(const WCHAR* url);
    int Delete(Xe_ScriptLoader* loader);
    void Clear();
};
