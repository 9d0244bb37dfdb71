// Entry fields and multi-line entry fields: text up to a limit, read-only
// or not; a change of the text is told to the owner (EN_CHANGE, MLN_CHANGE).
#include "controls.h"
#include "../record.h"

namespace vxwin {

std::unique_ptr<ControlState> MakeEntryState(const DLGCONTROL *tmpl) {
    auto s = std::make_unique<EntryState>();
    // A limit of 0 in the template counts as not given, so it yields 32 here, not a field that
    // takes nothing.
    s->limit = tmpl && tmpl->limit ? tmpl->limit : 32;
    s->readOnly = tmpl && (tmpl->style & CTLS_READONLY) != 0;
    return s;
}

std::unique_ptr<ControlState> MakeMleState(const DLGCONTROL *tmpl) {
    auto s = std::make_unique<EntryState>();
    // Both makers build an EntryState, which lets EntryProc serve both kinds; they differ in the
    // default limit.
    s->limit = tmpl && tmpl->limit ? tmpl->limit : 32767;
    s->readOnly = tmpl && (tmpl->style & CTLS_READONLY) != 0;
    return s;
}

// Cuts by the string's size in bytes: with a limit of 32, a 40-byte text keeps its first 32. Text
// for a window without entry state comes back whole.
std::string Limited(const Window *ctl, const std::string &s) {
    const EntryState *e = EntryOf(ctl);
    if (e && s.size() > e->limit)
        return s.substr(0, e->limit);
    return s;
}

void UserSetText(Window *ctl, const std::string &text) {
    if (!ctl)
        return;
    record::UserInput input;
    std::string before = ctl->text;
    ctl->text = Limited(ctl, text);
    // The comparison uses the text after limiting, so input that the limit cuts back to the old
    // text is not recorded, though the owner is still notified below.
    if (input.Counts() && ctl->text != before)
        record::Text(ctl, before);
    InstalledFace().ControlChanged(ctl);
    if (ctl->kind == Kind::Entry)
        NotifyOwner(ctl, EN_CHANGE);
    else if (ctl->kind == Kind::Mle)
        NotifyOwner(ctl, MLN_CHANGE);
}

MRESULT EXPENTRY EntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
    Window *w = Find(hwnd);
    EntryState *e = EntryOf(w);
    if (!e)
        return nullptr;
    switch (msg) {
    case EM_SETTEXTLIMIT:
    case MLM_SETTEXTLIMIT:
        // The entry message carries its limit in the low 16 bits, the multi-line one in the full
        // value. The limit is stored first because Limited reads it to cut the text.
        e->limit = msg == EM_SETTEXTLIMIT ? SHORT1FROMMP(mp1) : LONGFROMMP(mp1);
        if (w->text.size() > e->limit) {
            w->text = Limited(w, w->text);
            InstalledFace().ControlChanged(w);
        }
        return MRFROMLONG(TRUE);
    case MLM_QUERYTEXTLIMIT:
        return MRFROMLONG(e->limit);
    case MLM_QUERYTEXTLENGTH:
        return MRFROMLONG(w->text.size());
    case EM_SETREADONLY:
    case MLM_SETREADONLY:
        e->readOnly = LONGFROMMP(mp1) != 0;
        InstalledFace().ControlChanged(w);
        return MRFROMLONG(TRUE);
    case EM_QUERYREADONLY:
        return MRFROMLONG(e->readOnly);
    default:
        return nullptr;
    }
}

} // namespace vxwin
