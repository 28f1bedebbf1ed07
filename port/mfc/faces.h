// The faces of a framework object: interfaces held as members of the object's
// private part, each passing IUnknown on to the object that holds it.
#pragma once

#define XE_FACE_UNKNOWN(owner)                                                                     \
    HRESULT QueryInterface(REFIID iid, void** ppv) override {                                      \
        return (owner)->InternalQueryInterface(iid, ppv);                                          \
    }                                                                                              \
    ULONG AddRef() override {                                                                      \
        return (owner)->InternalAddRef();                                                          \
    }                                                                                              \
    ULONG Release() override {                                                                     \
        return (owner)->InternalRelease();                                                         \
    }
