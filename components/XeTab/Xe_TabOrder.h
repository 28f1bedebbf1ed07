// The index rules of a tab's buttons and pages: where a moved page lands, which button
// stays selected when pages move, come and go, kept apart from the window so that the
// control, the page list and the image list all follow the same arithmetic.
#pragma once

#include <vector>

namespace xe_tab {

// Where a page moved to the index lands among count pages: a target outside them
// means the nearest end, so that the page is never lost and stays selectable.
inline int MoveTarget(int to, int count) {
    if (count <= 0 || to < 0) return 0;
    return to >= count ? count - 1 : to;
}

// The selected button after the page at from moved to to (a target inside the
// pages): the selected page stays selected wherever it went.
inline int SelectionAfterMove(int from, int to, int selected) {
    if (selected == from) return to;
    if (from < to && from < selected && selected <= to) return selected - 1;
    if (from > to && to <= selected && selected < from) return selected + 1;
    return selected;
}

// Moves the entry at from to to as the tab moves a button: a copy goes in beside the
// target first, then the original comes out. false when from is no entry.
template <class T> bool MoveEntry(std::vector<T>& list, int from, int to) {
    const int count = (int)list.size();
    if (from < 0 || from >= count) return false;
    to = MoveTarget(to, count);
    const T moved = list[from];
    if (from <= to) {
        list.insert(list.begin() + to + 1, moved);
        list.erase(list.begin() + from);
    } else {
        list.insert(list.begin() + to, moved);
        list.erase(list.begin() + from + 1);
    }
    return true;
}

// The confirmed selection after the button at index was removed and remaining are
// left: the next button takes the place of a removed selected one, the last when it
// was last, none when no button is left.
inline int CurrentAfterDelete(int current, int index, int remaining) {
    if (current < index) return current;
    if (current > index) return current - 1;
    if (remaining <= 0) return -1;
    return current >= remaining ? remaining - 1 : current;
}

// The confirmed selection after a button went in at index: the first button is
// selected, a selection at or after it moves along with its page.
inline int CurrentAfterInsert(int current, int index) {
    if (current == -1) return index;
    return current >= index ? current + 1 : current;
}

// The index the tab shows after a page went, with remaining pages left: deleting the
// selected last page shows the new last one.
inline int ShownAfterDelete(int shown, int remaining) {
    return shown == remaining ? shown - 1 : shown;
}

} // namespace xe_tab
