// The class table: the window procedure and the state of every class of
// window the system makes itself (frames and controls), found by the kind
// of window being made.
#include "controls.h"

namespace vxwin {

namespace {

// Rows may share a procedure: Entry and Mle both use EntryProc, and the three button kinds use
// ButtonProc, so those procedures tell kinds apart by the window or its state. A null maker means
// the class keeps no state of its own.
const ControlClass kClasses[] = {
    {Kind::Frame, 0, "frame", FrameProc, nullptr},
    {Kind::Label, CTL_LABEL, "label", LabelProc, nullptr},
    {Kind::Entry, CTL_ENTRY, "entry", EntryProc, MakeEntryState},
    {Kind::Mle, CTL_MLE, "mle", EntryProc, MakeMleState},
    {Kind::CheckBox, CTL_CHECKBOX, "checkbox", ButtonProc, MakeButtonState},
    {Kind::Radio, CTL_RADIO, "radio", ButtonProc, MakeButtonState},
    {Kind::PushButton, CTL_PUSHBUTTON, "pushbutton", ButtonProc, MakeButtonState},
    {Kind::ListBox, CTL_LISTBOX, "listbox", ListBoxProc, MakeListBoxState},
    {Kind::ScrollBar, 0, "scrollbar", ScrollBarProc, MakeScrollBarState},
};

// The cast checks the state's real type, so a null window, a window without state and a window of
// another class all give null. Callers can therefore pass the result of Find unchecked and test
// just once.
template <class State> State *stateOf(const Window *w) {
    return w ? dynamic_cast<State *>(w->state.get()) : nullptr;
}

} // namespace

EntryState *EntryOf(const Window *w) { return stateOf<EntryState>(w); }
ButtonState *ButtonOf(const Window *w) { return stateOf<ButtonState>(w); }
ListBoxState *ListOf(const Window *w) { return stateOf<ListBoxState>(w); }
ScrollBarState *ScrollBarOf(const Window *w) { return stateOf<ScrollBarState>(w); }

ULONG CheckOf(const Window *w) {
    const ButtonState *b = ButtonOf(w);
    return b ? b->checked : 0;
}

const ControlClass *FindClass(Kind kind) {
    for (const ControlClass &c : kClasses)
        if (c.kind == kind)
            return &c;
    return nullptr;
}

Kind KindOfTemplate(USHORT templateKind) {
    // Rows with 0 are made by no template; without the zero test, a template kind of 0 would match
    // the frame row.
    for (const ControlClass &c : kClasses)
        if (c.templateKind != 0 && c.templateKind == templateKind)
            return c.kind;
    return Kind::Label;
}

Window *CreateControl(Kind kind, HWND parent, HWND owner, ULONG id, const DLGCONTROL *tmpl) {
    const ControlClass *cls = FindClass(kind);
    if (cls == nullptr)
        return nullptr;
    // The state is attached after Create returns, so the accessors above find this class's state
    // only from then on.
    Window *w = Create(kind, parent, owner, id, cls->proc);
    if (cls->makeState)
        w->state = cls->makeState(tmpl);
    return w;
}

} // namespace vxwin
