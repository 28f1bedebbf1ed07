// Xe_Variable: a named value (an id and a variant), as the script engine sees it.
//
// The engine only holds pointers to variables that contexts hand out and reads,
// references and assigns their values; the lists that keep variables belong to the
// class library's variable lists. Copying copies id and value.
#pragma once

#include "Xe_Variant.h"
#include "Xe_WString.h"

class Xe_Variable {
public:
    Xe_Variable() {}
    Xe_Variable(const Xe_WString& id, const Xe_Variant& value) : m_strId(id), m_vValue(value) {}
    Xe_Variable(const Xe_WString& id, const Xe_WString& value) : m_strId(id), m_vValue(value) {}

    void Set(const Xe_Variable& other) {
        m_strId = other.m_strId;
        m_vValue = other.m_vValue;
    }
    void SetId(const Xe_WString& id) { m_strId = id; }
    void SetId(const WCHAR* text, int length = -1) { m_strId.Set(text, length); }
    void SetVar(const Xe_Variant& value) { m_vValue = value; }

    const Xe_WString& GetId() const { return m_strId; }
    Xe_Variant& GetVar() { return m_vValue; }
    const Xe_Variant& GetVar() const { return m_vValue; }

    static void InitWithMemory(Xe_Variable* p) {
        if (p) new (p) Xe_Variable();
    }
    static void FreeWithMemory(Xe_Variable* p) {
        if (p) p->~Xe_Variable();
    }

private:
    Xe_WString m_strId;
    Xe_Variant m_vValue;
};
