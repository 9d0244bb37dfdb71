// The multiple-choice dialog (9028) and the status template (9049) that
// the reset dialog shares with the status and alert-wait queries.
#include "bidi/lists_set.h"
#include "resources/resources.h"

namespace {

// Describes two dialogs as constant tables, one row for each control, and hands them to the
// program's dialog resources. The control tables come first, the resource table ties each to its
// dialog id, title and size, and the closing macro passes that table on.
const DLGCONTROL kChoiceMux[] = {
    {CTL_LISTBOX, IDL_CHOICE_MUX, nullptr, 0, CTLS_WIDE | CTLS_MULTIPLESEL},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

// Of the labels, StatusFlags alone has an id, so it is the one whose text can be changed by id.
// Each "?" row follows the entry it belongs to.
const DLGCONTROL kStatus[] = {
    {CTL_LABEL, -1, "ComputerName", 0, 0},
    {CTL_ENTRY, IDE_BIDI_COMPUTER, nullptr, 260, 0},
    {CTL_LABEL, -1, "DeviceName", 0, 0},
    {CTL_ENTRY, IDE_BIDI_NAME, nullptr, 260, 0},
    {CTL_LABEL, -1, "Flag", 0, 0},
    {CTL_ENTRY, IDE_BIDI_FLAG, nullptr, 40, 0},
    {CTL_PUSHBUTTON, IDB_BIDI_FLAGLIST, "?", 0, 0},
    {CTL_LABEL, IDT_BIDI_STATUSFLAGS, "StatusFlags", 0, 0},
    {CTL_ENTRY, IDE_BIDI_STATUSFLAGS, nullptr, 40, 0},
    {CTL_PUSHBUTTON, IDB_BIDI_STATUSFLAGS, "?", 0, 0},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

const DLGRESOURCE kBidiListDialogs[] = {
    {IDD_CHOICE_MUX, "Choices ?", 180, 160, CONTROLS(kChoiceMux)},
    {IDD_BIDI_STATUS, "PrtQuery [ BIDI_Q_STATUS ]", 240, 130, CONTROLS(kStatus)},
};

} // namespace

PRNPROBE_DIALOG_FAMILY(kBidiListDialogs);
