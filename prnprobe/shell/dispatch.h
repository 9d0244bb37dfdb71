// The command table of the menu.
#ifndef PRNPROBE_SHELL_DISPATCH_H
#define PRNPROBE_SHELL_DISPATCH_H

#include <calyx/win.h>

struct CommandRow {
    ULONG id;            // command identifier of the menu item
    ULONG idDlg;         // dialog it opens (0: none)
    PFNWP proc;          // its dialog procedure (null: not in this build, or none)
    void (*preset)();    // set before the dialog opens
    void (*action)(ULONG id); // called instead of opening a dialog
};

extern const CommandRow kCommandTable[];
extern const ULONG kCommandCount;

const CommandRow *FindCommand(ULONG id);
// Records the command in ulType/ulIndex and does what its row says.
void DispatchCommand(ULONG id);

#endif
