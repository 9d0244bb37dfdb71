// List boxes: items in insertion or sorted order, each with a selection
// flag and a handle; one item selected or several (CTLS_MULTIPLESEL).  A
// selection changed tells the owner LN_SELECT, a double click LN_ENTER.
#include "controls.h"
#include "../record.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vxwin {

namespace {

// The largest number of items a list takes.
constexpr size_t kMaxItems = 32767;

// The cast to unsigned char comes first because tolower is undefined for negative values other
// than EOF, and a plain char above 127 can be negative. Folding goes byte by byte.
char folded(char c, bool caseSensitive) {
    return caseSensitive ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Compares b with the stretch of a that starts at the given offset, without copying a substring.
// The length test comes first, so the loop stays inside a; an empty b matches at an offset up to
// a.size().
bool sameText(const std::string &a, size_t at, const std::string &b, bool caseSensitive) {
    if (at + b.size() > a.size())
        return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (folded(a[at + i], caseSensitive) != folded(b[i], caseSensitive))
            return false;
    return true;
}

// Whether the item matches the text the way the LSS_* flags ask: the whole
// item, its beginning (LSS_PREFIX) or any part of it (LSS_SUBSTRING); case
// counts only with LSS_CASESENSITIVE.
bool matches(const std::string &item, const std::string &text, USHORT flags) {
    bool caseSensitive = (flags & LSS_CASESENSITIVE) != 0;
    // Tested before LSS_PREFIX, so a search that sets both flags looks anywhere in the item.
    if (flags & LSS_SUBSTRING) {
        // Tries the starts that leave room for the text: in an item of 5 characters a text of 3 is
        // tried at 0, 1 and 2. Adding on the left avoids the unsigned wrap that item.size() -
        // text.size() would give for a text longer than the item.
        for (size_t at = 0; at + text.size() <= item.size(); ++at)
            if (sameText(item, at, text, caseSensitive))
                return true;
        return false;
    }
    if (flags & LSS_PREFIX)
        return sameText(item, 0, text, caseSensitive);
    return item.size() == text.size() && sameText(item, 0, text, caseSensitive);
}

// Takes the LSS_* flags from the low half of mp1 and the item to start after from the high half. A
// null text or a bad start gives LIT_ERROR, while a search without a match, including one from
// LIT_FIRST in an empty list, gives LIT_NONE.
MRESULT search(const ListBoxState &l, MPARAM mp1, MPARAM mp2) {
    const char *text = static_cast<const char *>(PVOIDFROMMP(mp2));
    auto count = static_cast<SHORT>(l.items.size());
    USHORT flags = SHORT1FROMMP(mp1);
    auto after = static_cast<SHORT>(SHORT2FROMMP(mp1));
    if (text == nullptr || (after != LIT_FIRST && (after < 0 || after >= count)))
        return MRFROMSHORT(static_cast<USHORT>(LIT_ERROR));
    // From the item after the one given to the end, then from the top
    // round to that item itself.
    SHORT first = after == LIT_FIRST ? 0 : static_cast<SHORT>(after + 1);
    for (SHORT n = 0; n < count; ++n) {
        // With 4 items and a start after item 2, first is 3 and the order is 3, 0, 1, 2. After
        // item 3, first is 4 and the remainder brings it back to 0.
        SHORT i = static_cast<SHORT>((first + n) % count);
        if (matches(l.items[i], text, flags))
            return MRFROMSHORT(i);
    }
    return MRFROMSHORT(static_cast<USHORT>(LIT_NONE));
}

// Returns the position the item really got, which for a sorted insert the caller can't know
// beforehand. A null text is stored as an empty item. The kMaxItems limit keeps counts and
// positions within a SHORT.
MRESULT insert(Window *w, ListBoxState &l, SHORT index, MPARAM mp2) {
    const char *text = static_cast<const char *>(PVOIDFROMMP(mp2));
    std::string s = text ? text : "";
    if (l.items.size() >= kMaxItems)
        return MRFROMSHORT(static_cast<USHORT>(LIT_MEMERROR));
    // The end is the default place: an index that is neither a sort request nor an existing
    // position appends.
    size_t at = l.items.size();
    // Walks past items that sort before the new one or equal it, so equal texts stay in insertion
    // order. Adding "b" ascending to "a", "b", "c" gives position 2. This relies on the list
    // already being in that order; the comparison is by bytes and counts case.
    if (index == LIT_SORTASCENDING || index == LIT_SORTDESCENDING) {
        at = 0;
        while (at < l.items.size() &&
               (index == LIT_SORTASCENDING ? l.items[at] <= s : l.items[at] >= s))
            ++at;
    } else if (index >= 0 && static_cast<size_t>(index) < l.items.size()) {
        at = static_cast<size_t>(index);
    }
    // Items, selection flags and handles are parallel vectors under one index, so an insert or
    // erase has to touch all three at the same place.
    l.items.insert(l.items.begin() + at, s);
    l.selected.insert(l.selected.begin() + at, false);
    l.handles.insert(l.handles.begin() + at, 0);
    InstalledFace().ControlChanged(w);
    return MRFROMSHORT(static_cast<USHORT>(at));
}

} // namespace

std::unique_ptr<ControlState> MakeListBoxState(const DLGCONTROL *tmpl) {
    auto s = std::make_unique<ListBoxState>();
    s->multiSel = tmpl && (tmpl->style & CTLS_MULTIPLESEL) != 0;
    return s;
}

MRESULT EXPENTRY ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window *w = Find(hwnd);
    ListBoxState *l = ListOf(w);
    if (!l)
        return nullptr;
    // Taken before the message is handled; LM_DELETEITEM therefore subtracts one for the number of
    // items left.
    auto count = static_cast<SHORT>(l->items.size());
    SHORT index = static_cast<SHORT>(SHORT1FROMMP(mp1));
    switch (msg) {
    case LM_QUERYITEMCOUNT:
        return MRFROMSHORT(count);
    case LM_INSERTITEM:
        return insert(w, *l, index, mp2);
    case LM_DELETEITEM:
        if (index < 0 || index >= count)
            return MRFROMSHORT(count);
        l->items.erase(l->items.begin() + index);
        l->selected.erase(l->selected.begin() + index);
        l->handles.erase(l->handles.begin() + index);
        InstalledFace().ControlChanged(w);
        return MRFROMSHORT(count - 1);
    case LM_DELETEALL:
        l->items.clear();
        l->selected.clear();
        l->handles.clear();
        InstalledFace().ControlChanged(w);
        return MRFROMLONG(TRUE);
    case LM_SELECTITEM: {
        bool on = LONGFROMMP(mp2) != 0;
        // Clears the whole selection whatever mp2 says, and tells the face but not the owner.
        if (index == LIT_NONE) {
            std::fill(l->selected.begin(), l->selected.end(), false);
            InstalledFace().ControlChanged(w);
            return MRFROMLONG(TRUE);
        }
        if (index < 0 || index >= count)
            return MRFROMLONG(FALSE);
        // Selecting in a single-selection list first drops the old selection, which keeps at most
        // one flag set. Deselecting touches just the named item.
        if (on && !l->multiSel)
            std::fill(l->selected.begin(), l->selected.end(), false);
        l->selected[index] = on;
        InstalledFace().ControlChanged(w);
        NotifyOwner(w, LN_SELECT);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION: {
        // The search begins after the item given, so a caller lists a multiple selection by
        // passing back the last answer until LIT_NONE comes.
        SHORT start = index == LIT_FIRST ? 0 : static_cast<SHORT>(index + 1);
        for (SHORT i = std::max<SHORT>(start, 0); i < count; ++i)
            if (l->selected[i])
                return MRFROMSHORT(i);
        return MRFROMSHORT(static_cast<USHORT>(LIT_NONE));
    }
    case LM_QUERYITEMTEXTLENGTH:
        if (index < 0 || index >= count)
            return MRFROMSHORT(static_cast<USHORT>(LIT_ERROR));
        return MRFROMSHORT(l->items[index].size());
    case LM_QUERYITEMTEXT: {
        SHORT cch = static_cast<SHORT>(SHORT2FROMMP(mp1));
        char *buf = static_cast<char *>(PVOIDFROMMP(mp2));
        if (index < 0 || index >= count || buf == nullptr || cch <= 0)
            return MRFROMSHORT(0);
        // The buffer size counts the terminator: "hello" into 4 bytes copies 3 characters and a
        // null, and returns 3.
        size_t n = std::min<size_t>(l->items[index].size(), static_cast<size_t>(cch - 1));
        memcpy(buf, l->items[index].data(), n);
        buf[n] = '\0';
        return MRFROMSHORT(n);
    }
    case LM_SETITEMTEXT: {
        const char *text = static_cast<const char *>(PVOIDFROMMP(mp2));
        if (index < 0 || index >= count)
            return MRFROMLONG(FALSE);
        l->items[index] = text ? text : "";
        InstalledFace().ControlChanged(w);
        return MRFROMLONG(TRUE);
    }
    case LM_SETITEMHANDLE:
        if (index < 0 || index >= count)
            return MRFROMLONG(FALSE);
        l->handles[index] = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    case LM_QUERYITEMHANDLE:
        if (index < 0 || index >= count)
            return MRFROMLONG(0);
        return MRFROMLONG(l->handles[index]);
    case LM_SEARCHSTRING:
        return search(*l, mp1, mp2);
    case LM_SETTOPINDEX:
    case LM_SETITEMHEIGHT:
        return MRFROMLONG(TRUE);
    case LM_QUERYTOPINDEX:
        return MRFROMSHORT(0);
    default:
        return nullptr;
    }
}

// Indexes outside the list are skipped. In a single-selection list a later index clears the
// earlier one, so {1, 4} ends with item 4 alone.
void UserSelect(Window *ctl, const std::vector<int> &indexes) {
    ListBoxState *l = ListOf(ctl);
    if (!l)
        return;
    // The selection becomes exactly the items named (the last one alone in a
    // single-selection list).
    std::fill(l->selected.begin(), l->selected.end(), false);
    for (int i : indexes)
        if (i >= 0 && static_cast<size_t>(i) < l->selected.size()) {
            if (!l->multiSel)
                std::fill(l->selected.begin(), l->selected.end(), false);
            l->selected[i] = true;
        }
    // Recorded before the owner hears LN_SELECT, so the entry comes ahead of whatever the owner
    // does in response.
    record::UserInput input;
    if (input.Counts())
        record::Select(ctl);
    InstalledFace().ControlChanged(ctl);
    NotifyOwner(ctl, LN_SELECT);
}

void UserDoubleClick(Window *w, int button, int item) {
    if (!w || !w->enabled)
        return;
    record::UserInput input;
    if (input.Counts())
        record::DoubleClick(w, button, item);
    ULONG msg = button == 2 ? WM_BUTTON2DBLCLK : WM_BUTTON1DBLCLK;
    ListBoxState *l = ListOf(w);
    if (!l) {
        WinPostMsg(w->hwnd, msg, MPVOID, MPVOID);
        return;
    }
    if (item >= 0 && static_cast<size_t>(item) < l->selected.size()) {
        // LN_SELECT goes out just when the click alters the selection: a double click on the sole
        // selected item sends LN_ENTER alone. In a single-selection list another selected item
        // counts as a change too, because it is about to be cleared.
        bool changed = !l->selected[item];
        if (!l->multiSel)
            for (size_t i = 0; i < l->selected.size(); ++i)
                changed |= l->selected[i] && i != static_cast<size_t>(item);
        if (changed) {
            if (!l->multiSel)
                std::fill(l->selected.begin(), l->selected.end(), false);
            l->selected[item] = true;
            InstalledFace().ControlChanged(w);
            NotifyOwner(w, LN_SELECT);
        }
    }
    if (button == 2) {
        // The message is posted, not sent, so the dialog handles it after this call returns. A
        // list outside a dialog drops it.
        if (Window *dlg = DialogOf(w))
            WinPostMsg(dlg->hwnd, msg, MPVOID, MPVOID);
        return;
    }
    NotifyOwner(w, LN_ENTER);
}

} // namespace vxwin
