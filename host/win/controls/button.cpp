// Buttons: push buttons (WM_COMMAND to the owner), check boxes and radio
// buttons (BN_CLICKED to the owner; a radio button checks itself and
// unchecks the rest of its group).
#include "controls.h"
#include "../record.h"

namespace vxwin {

namespace {

// The radio buttons of the group the radio button belongs to, in order: a
// group runs from a radio button that starts one to the next control that
// is no radio button or starts another.
std::vector<Window *> radioGroup(Window *radio) {
    std::vector<Window *> group;
    Window *dlg = Find(radio->parent);
    if (!dlg)
        return group;
    std::vector<Window *> current;
    bool found = false;
    for (HWND c : dlg->children) {
        Window *w = Find(c);
        if (!w)
            continue;
        const ButtonState *b = ButtonOf(w);
        if (w->kind != Kind::Radio || (b && b->groupStart)) {
            if (found)
                break;
            current.clear();
        }
        if (w->kind == Kind::Radio) {
            current.push_back(w);
            if (w == radio)
                found = true;
        }
    }
    return found ? current : group;
}

void click(Window *ctl, bool recorded) {
    if (!ctl || !ctl->enabled)
        return;
    ButtonState *b = ButtonOf(ctl);
    if (!b)
        return;
    switch (ctl->kind) {
    case Kind::PushButton:
        if (recorded)
            record::Click(ctl);
        WinPostMsg(ctl->owner ? ctl->owner : ctl->parent, WM_COMMAND, MPFROMSHORT(ctl->id),
                   MPFROM2SHORT(1 /* from a push button */, FALSE));
        break;
    case Kind::CheckBox:
        b->checked = b->checked ? 0 : 1;
        if (recorded)
            record::Click(ctl);
        InstalledFace().ControlChanged(ctl);
        NotifyOwner(ctl, BN_CLICKED);
        break;
    case Kind::Radio:
        for (Window *r : radioGroup(ctl)) {
            ButtonState *rb = ButtonOf(r);
            ULONG want = r == ctl ? 1 : 0;
            if (rb && rb->checked != want) {
                rb->checked = want;
                InstalledFace().ControlChanged(r);
            }
        }
        if (recorded)
            record::Click(ctl);
        NotifyOwner(ctl, BN_CLICKED);
        break;
    default:
        break;
    }
}

} // namespace

std::unique_ptr<ControlState> MakeButtonState(const DLGCONTROL *tmpl) {
    auto s = std::make_unique<ButtonState>();
    s->isDefault = tmpl && (tmpl->style & CTLS_DEFAULT) != 0;
    return s;
}

void UserClick(Window *ctl) {
    record::UserInput input;
    click(ctl, input.Counts());
}

void UserSetCheck(Window *ctl, bool on) {
    ButtonState *b = ButtonOf(ctl);
    if (!b)
        return;
    record::UserInput input;
    if (ctl->kind == Kind::Radio) {
        if (on)
            click(ctl, input.Counts());
        return;
    }
    if ((b->checked != 0) != on)
        click(ctl, input.Counts());
}

MRESULT EXPENTRY ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
    Window *w = Find(hwnd);
    ButtonState *b = ButtonOf(w);
    if (!b)
        return nullptr;
    switch (msg) {
    case BM_QUERYCHECK:
        return MRFROMSHORT(b->checked);
    case BM_SETCHECK: {
        ULONG old = b->checked;
        b->checked = SHORT1FROMMP(mp1);
        InstalledFace().ControlChanged(w);
        return MRFROMSHORT(old);
    }
    case BM_CLICK: {
        record::ProgramInput program; // the program's own click
        UserClick(w);
        return nullptr;
    }
    case BM_SETDEFAULT:
        b->isDefault = LONGFROMMP(mp1) != 0;
        InstalledFace().ControlChanged(w);
        return MRFROMLONG(TRUE);
    default:
        return nullptr;
    }
}

} // namespace vxwin
