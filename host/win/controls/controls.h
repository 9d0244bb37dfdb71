// The window classes of the window system (frames and the controls): each
// class's own state, its window procedure, and the class table by which a
// window being made finds both.  A class's state is made with the control and lives as long as it.
#pragma once

#include "../core.h"

#include <memory>
#include <string>
#include <vector>

namespace vxwin {

// Entry fields and multi-line entry fields.
struct EntryState : ControlState {
    ULONG limit = 32; // characters the field takes
    bool readOnly = false;
};

// Push buttons, check boxes and radio buttons.
struct ButtonState : ControlState {
    ULONG checked = 0;
    bool isDefault = false;  // push button: the one Enter presses
    bool groupStart = false; // radio button: the first of its group
};

// List boxes: one text, selection flag and handle per item.
struct ListBoxState : ControlState {
    std::vector<std::string> items;
    std::vector<bool> selected;
    std::vector<ULONG> handles;
    bool multiSel = false;
};

// Scroll bars: the range and the thumb's position.
struct ScrollBarState : ControlState {
    LONG pos = 0, first = 0, last = 0;
};

// A control's state, or null when the window is of another class.
EntryState *EntryOf(const Window *w);
ButtonState *ButtonOf(const Window *w);
ListBoxState *ListOf(const Window *w);
ScrollBarState *ScrollBarOf(const Window *w);

// A button's check state (0 for a window that is no button).
ULONG CheckOf(const Window *w);

// One row per control class.
struct ControlClass {
    Kind kind;
    USHORT templateKind; // the CTL_* of a dialog template, 0 when none names it
    const char *name;
    PFNWP proc;
    // The class's state, from the template row that makes the control (null
    // when no template does).
    std::unique_ptr<ControlState> (*makeState)(const DLGCONTROL *tmpl);
};

// The class of a kind of window, or null when the table has none (clients
// take the class their program registers; dialogs are built from templates).
const ControlClass *FindClass(Kind kind);
// The kind a template's CTL_* makes (a label when the kind is unknown).
Kind KindOfTemplate(USHORT templateKind);
// A window of the class (a control, or a frame), with its state made from
// the template row.
Window *CreateControl(Kind kind, HWND parent, HWND owner, ULONG id, const DLGCONTROL *tmpl = nullptr);

// The classes' window procedures and state makers.
MRESULT EXPENTRY FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY LabelProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY EntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
std::unique_ptr<ControlState> MakeEntryState(const DLGCONTROL *tmpl);
std::unique_ptr<ControlState> MakeMleState(const DLGCONTROL *tmpl);
std::unique_ptr<ControlState> MakeButtonState(const DLGCONTROL *tmpl);
std::unique_ptr<ControlState> MakeListBoxState(const DLGCONTROL *tmpl);
std::unique_ptr<ControlState> MakeScrollBarState(const DLGCONTROL *tmpl);

} // namespace vxwin
