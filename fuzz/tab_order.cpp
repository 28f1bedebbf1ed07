// The tab's button order from arbitrary sequences of insertions, deletions, moves and
// selections at any index: the pages stay the same set in some order, the selection
// always names a page or none, and the selected page stays selected through moves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "components/XeTab/Xe_TabOrder.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<int> pages; // page numbers in button order
    int current = -1;       // the confirmed selection
    int made = 0;
    for (size_t at = 0; at + 2 < size && at < 3000; at += 3) {
        const int op = data[at] % 4;
        const int a = (int8_t)data[at + 1];
        const int b = (int8_t)data[at + 2];
        const int count = (int)pages.size();
        if (op == 0 && count < 64) {
            // An insertion at an index outside the buttons appends.
            const int index = a < 0 || a > count ? count : a;
            pages.insert(pages.begin() + index, made++);
            current = xe_tab::CurrentAfterInsert(current, index);
        } else if (op == 1) {
            if (a < 0 || a >= count) continue;
            pages.erase(pages.begin() + a);
            current = xe_tab::CurrentAfterDelete(current, a, count - 1);
        } else if (op == 2) {
            const int before = current >= 0 && current < count ? pages[current] : -1;
            if (!xe_tab::MoveEntry(pages, a, b)) {
                Check(a < 0 || a >= count);
                continue;
            }
            const int to = xe_tab::MoveTarget(b, count);
            Check(to >= 0 && to < count);
            current = xe_tab::SelectionAfterMove(a, to, current);
            if (before >= 0) Check(pages[current] == before);
        } else {
            if (a >= -1 && a < count) current = a;
        }
        Check((int)pages.size() <= 64);
        Check(current >= -1 && current < (int)pages.size());
        // Every page made and not deleted is there once.
        std::vector<int> seen(made, 0);
        for (int page : pages) {
            Check(page >= 0 && page < made);
            Check(++seen[page] == 1);
        }
    }
    return 0;
}
