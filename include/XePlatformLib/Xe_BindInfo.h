// Bind records: Xe_BindInfo ties a component property (or a logical dataset) to
// a dataset column or a form variable. Lists of them are unsorted pooled object
// lists; two records are the same binding when they name the same target and
// the same property (without regard to case).
#pragma once

#include <new>

#include "XeBaseLib/Xe_ObjList.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_BindInfo;

class XE_PLATFORM_API Xe_BindInfoHandler : public Xe_ItemHandler<Xe_BindInfo> {
public:
    Xe_BindInfoHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

class XE_PLATFORM_API Xe_BindInfo {
public:
    Xe_BindInfo() : Target(nullptr), IsDataset(0) {}
    Xe_BindInfo(const Xe_BindInfo& other) = default;
    Xe_BindInfo& operator=(const Xe_BindInfo& other) = default;
    virtual ~Xe_BindInfo() {}

    void Clear();
    int Set(const Xe_BindInfo* other);
    int Set(const Xe_BindInfo& other);
    // -1, 0 or 1: the same object, else the target address, else the property.
    int Compare(const Xe_BindInfo* other) const;

    static Xe_BindInfo* InitWithMemory(Xe_BindInfo* memory) { return new (memory) Xe_BindInfo; }
    static Xe_BindInfoHandler _XeBindInfoHandler;

    Xe_WString ColumnID; // empty for a logical-dataset record
    Xe_WString CompProp; // empty when only notifications are wanted
    void* Target;        // the component (kind 0) or logical dataset (kind 1); not owned
    int IsDataset;
};

class XE_PLATFORM_API Xe_BindInfoList : public Xe_ObjList {
public:
    Xe_BindInfoList() : Xe_ObjList(&Xe_BindInfo::_XeBindInfoHandler, 0) {}
    Xe_BindInfoList(const Xe_BindInfoList& other) : Xe_ObjList(other) {}
    Xe_BindInfoList& operator=(const Xe_BindInfoList* other);

    // Deletes the first item that compares equal; -1 when none does.
    int Delete(const Xe_BindInfo* record);
    int Append(const Xe_BindInfoList* other);
    int Assign(const Xe_BindInfoList* other);
    // Item i, or a shared empty record.
    const Xe_BindInfo& operator[](int index) const;
    Xe_BindInfo* GetSafeItem(int index);
};

class Xe_BindDSInfo;
class Xe_DatasetComp;

class XE_PLATFORM_API Xe_BindDSInfoHandler : public Xe_ItemHandler<Xe_BindDSInfo> {
public:
    Xe_BindDSInfoHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

// What an XML data object keeps of a dataset component it feeds; the object fills only
// the dataset.
class XE_PLATFORM_API Xe_BindDSInfo {
public:
    Xe_BindDSInfo() : Target(nullptr) {}
    Xe_BindDSInfo(const Xe_BindDSInfo& other) = default;
    Xe_BindDSInfo& operator=(const Xe_BindDSInfo& other) = default;
    virtual ~Xe_BindDSInfo() {}

    void Clear();
    int Set(const Xe_BindDSInfo* other);
    int Set(const Xe_BindDSInfo& other);
    // -1, 0 or 1: the same object, else the dataset address, else the second text.
    int Compare(const Xe_BindDSInfo* other) const;

    static Xe_BindDSInfo* InitWithMemory(Xe_BindDSInfo* memory) {
        return new (memory) Xe_BindDSInfo;
    }
    static Xe_BindDSInfoHandler _XeBindDSInfoHandler;

    Xe_WString ColumnID;
    Xe_WString CompProp;
    Xe_DatasetComp* Target; // not owned
};

class XE_PLATFORM_API Xe_BindDSInfoList : public Xe_ObjList {
public:
    Xe_BindDSInfoList() : Xe_ObjList(&Xe_BindDSInfo::_XeBindDSInfoHandler, 0) {}
    Xe_BindDSInfoList(const Xe_BindDSInfoList& other) : Xe_ObjList(other) {}
    Xe_BindDSInfoList& operator=(const Xe_BindDSInfoList* other);

    // Deletes the first item that compares equal; -1 when none does.
    int Delete(const Xe_BindDSInfo* record);
    int Append(const Xe_BindDSInfoList* other);
    int Assign(const Xe_BindDSInfoList* other);
    const Xe_BindDSInfo& operator[](int index) const;
    Xe_BindDSInfo* GetSafeItem(int index);
};
