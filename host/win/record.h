// Recording a tester's session in the window as a script that replays it,
// and writing the session's transcript.  The core calls these hooks from
// the places where a person's input and what the program shows pass
// through it, so every dialog records without code of its own; a face
// only hands in the person's input (the user* calls of core.h).
#pragma once

#include "core.h"

#include <string>

namespace vxwin::record {

// --record FILE [--record-expect]: false (after saying why on standard
// error, and once the window is up in a message box) when the file cannot
// be written; the window goes on without a recording then.
bool Start(const char *path, bool expect, const char *version, const std::string &root, bool fresh);
// --transcript FILE: the session's transcript, as script mode writes it.
bool StartTranscript(const char *path);
// Whether any of them is on (the hooks do nothing otherwise).
bool On();

// A person's input: only the outermost call on the window thread counts
// (not the clicks a program makes, nor those nested in another input).
class UserInput {
public:
    UserInput();
    ~UserInput();
    bool Counts() const { return counts_; }

private:
    bool counts_;
};
// Marks what the program itself does (BM_CLICK, a dialog's Enter) while it lasts.
class ProgramInput {
public:
    ProgramInput();
    ~ProgramInput();
};
// Around a wait for the next event inside a modal loop: the input that
// comes during it is a person's again.
class ModalWait {
public:
    ModalWait();
    ~ModalWait();

private:
    int user_, program_;
};

void Menu(ULONG id);
void Text(Window *ctl, const std::string &before);
void Click(Window *ctl);
void Select(Window *ctl);
void DoubleClick(Window *w, int button, int item);
void Escape(Window *dlg);
void CloseWindow(Window *dlg);
void CloseMain();

void DialogShown(Window *dlg);
void DialogIdle(Window *dlg);
void DialogEnded(Window *dlg);
// Before the face paints the client window that was made invalid.
void LogPublished(Window *client);
void Box(const std::string &title, const std::string &text, ULONG style, ULONG answer);

// At the loop's idle moments: tells the tester of a recording that failed.
void Idle();
// The end of the session: what is held back is written.
void Finish();

} // namespace vxwin::record
