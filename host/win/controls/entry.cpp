// Entry fields and multi-line entry fields: text up to a limit, read-only
// or not; a change of the text is told to the owner (EN_CHANGE, MLN_CHANGE).
#include "controls.h"
#include "../record.h"

namespace calyx::win {

std::unique_ptr<ControlState> MakeEntryState(const DLGCONTROL *tmpl) {
    auto s = std::make_unique<EntryState>();
    s->limit = tmpl && tmpl->limit ? tmpl->limit : 32;
    s->readOnly = tmpl && (tmpl->style & CTLS_READONLY) != 0;
    return s;
}

std::unique_ptr<ControlState> MakeMleState(const DLGCONTROL *tmpl) {
    auto s = std::make_unique<EntryState>();
    s->limit = tmpl && tmpl->limit ? tmpl->limit : 32767;
    s->readOnly = tmpl && (tmpl->style & CTLS_READONLY) != 0;
    return s;
}

std::string limited(const Window *ctl, const std::string &s) {
    const EntryState *e = EntryOf(ctl);
    if (e && s.size() > e->limit)
        return s.substr(0, e->limit);
    return s;
}

void userSetText(Window *ctl, const std::string &text) {
    if (!ctl)
        return;
    record::UserInput input;
    std::string before = ctl->text;
    ctl->text = limited(ctl, text);
    if (input.counts() && ctl->text != before)
        record::Text(ctl, before);
    face().controlChanged(ctl);
    if (ctl->kind == Kind::Entry)
        NotifyOwner(ctl, EN_CHANGE);
    else if (ctl->kind == Kind::Mle)
        NotifyOwner(ctl, MLN_CHANGE);
}

MRESULT EXPENTRY EntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
    Window *w = find(hwnd);
    EntryState *e = EntryOf(w);
    if (!e)
        return nullptr;
    switch (msg) {
    case EM_SETTEXTLIMIT:
    case MLM_SETTEXTLIMIT:
        e->limit = msg == EM_SETTEXTLIMIT ? SHORT1FROMMP(mp1) : LONGFROMMP(mp1);
        if (w->text.size() > e->limit) {
            w->text = limited(w, w->text);
            face().controlChanged(w);
        }
        return MRFROMLONG(TRUE);
    case MLM_QUERYTEXTLIMIT:
        return MRFROMLONG(e->limit);
    case MLM_QUERYTEXTLENGTH:
        return MRFROMLONG(w->text.size());
    case EM_SETREADONLY:
    case MLM_SETREADONLY:
        e->readOnly = LONGFROMMP(mp1) != 0;
        face().controlChanged(w);
        return MRFROMLONG(TRUE);
    case EM_QUERYREADONLY:
        return MRFROMLONG(e->readOnly);
    default:
        return nullptr;
    }
}

} // namespace calyx::win
