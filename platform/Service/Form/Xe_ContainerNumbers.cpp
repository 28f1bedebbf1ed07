// The numbers of containers. Each number keeps the serial of the container it was
// given to, so an address that a new container takes over after the old one went is
// never found again under the old number. Entries of containers gone are dropped
// whenever the table has doubled since the last sweep, so it stays as large as the
// live containers that were given a number.
#include <map>
#include <mutex>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_ContainerList.h"

namespace {

struct Entry {
    Xe_Container* container;
    ULONGLONG serial;
};

struct Table {
    std::mutex lock;
    std::map<LONG, Entry> byNumber;
    std::map<Xe_Container*, LONG> byContainer;
    LONG next = 1;
    size_t swept = 64;

    void Sweep() {
        for (auto it = byNumber.begin(); it != byNumber.end();) {
            if (Xe_Object::IsValid(it->second.container, it->second.serial)) {
                ++it;
                continue;
            }
            auto own = byContainer.find(it->second.container);
            if (own != byContainer.end() && own->second == it->first) byContainer.erase(own);
            it = byNumber.erase(it);
        }
        swept = byNumber.size() * 2 < 64 ? 64 : byNumber.size() * 2;
    }

    // The next number no entry holds, wrapping from the largest positive value to 1.
    LONG Fresh() {
        for (;;) {
            const LONG n = next;
            next = next == 0x7FFFFFFF ? 1 : next + 1;
            if (!byNumber.count(n)) return n;
        }
    }
};

Table& Numbers() {
    static Table table;
    return table;
}

} // namespace

LONG XeContainerNumber(Xe_Container* container) {
    if (!container) return 0;
    Table& t = Numbers();
    std::lock_guard<std::mutex> hold(t.lock);
    const ULONGLONG serial = container->GetSerial();
    auto own = t.byContainer.find(container);
    if (own != t.byContainer.end()) {
        const Entry& e = t.byNumber[own->second];
        if (e.serial == serial) return own->second;
        // The address belonged to a container that has gone.
        t.byNumber.erase(own->second);
        t.byContainer.erase(own);
    }
    if (t.byNumber.size() >= t.swept) t.Sweep();
    const LONG n = t.Fresh();
    t.byNumber[n] = Entry{container, serial};
    t.byContainer[container] = n;
    return n;
}

Xe_Container* XeContainerFromNumber(LONG number) {
    if (number <= 0) return nullptr;
    Table& t = Numbers();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.byNumber.find(number);
    if (it == t.byNumber.end()) return nullptr;
    const Entry e = it->second;
    if (Xe_Object::IsValid(e.container, e.serial)) return e.container;
    auto own = t.byContainer.find(e.container);
    if (own != t.byContainer.end() && own->second == number) t.byContainer.erase(own);
    t.byNumber.erase(it);
    return nullptr;
}
