// A mark that follows a static in a library's start-up order: a process that
// defines the library's probe (the start-up tests) sees the static right after its
// construction and right before its destruction. A handler is shown by its pool.
#pragma once

struct Xe_StaticMark {
    // The library's probe hook: a weak symbol, null when no one defines it.
    using Probe = void (*)(const char* name, const void* object, int alive);

    Xe_StaticMark(Probe probe, const char* name, const void* object)
        : m_probe(probe), m_name(name), m_object(object) {
        if (m_probe) m_probe(m_name, m_object, 1);
    }
    ~Xe_StaticMark() {
        if (m_probe) m_probe(m_name, m_object, 0);
    }
    Xe_StaticMark(const Xe_StaticMark&) = delete;
    Xe_StaticMark& operator=(const Xe_StaticMark&) = delete;

private:
    Probe m_probe;
    const char* m_name;
    const void* m_object;
};
