// BIDI command dialogs: the single-choice list (9026), the generic dialog
// of the commands without input data (9037) and the alert-read dialog that
// the generic procedure opens for BIDI_READ_ALERT (9400).
#include "resources/resources.h"

#include "bidi/bidi_ids.h"

#include <calyx/win.h>

namespace {

const DLGCONTROL kChoice[] = {
    {CTL_LISTBOX, IDL_CHOICE, nullptr, 0, CTLS_WIDE},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

// The label of the name field (102) is set by the procedure for each command.
const DLGCONTROL kGeneric[] = {
    {CTL_LABEL, DID_NOID, "ComputerName", 0, 0},
    {CTL_ENTRY, IDE_BIDI_COMPUTER, nullptr, 40, 0},
    {CTL_LABEL, IDT_BIDI_NAME, "DeviceName", 0, 0},
    {CTL_ENTRY, IDE_BIDI_NAME, nullptr, 40, 0},
    {CTL_LABEL, DID_NOID, "Flag", 0, 0},
    {CTL_ENTRY, IDE_BIDI_FLAG, nullptr, 40, 0},
    {CTL_PUSHBUTTON, IDB_BIDI_FLAGLIST, "?", 0, 0},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

const DLGCONTROL kReadAlert[] = {
    {CTL_LABEL, DID_NOID, "ComputerName:", 0, 0},
    {CTL_ENTRY, IDE_RA_COMPUTER, nullptr, 40, 0},
    {CTL_LABEL, DID_NOID, "DeviceName:", 0, 0},
    {CTL_ENTRY, IDE_RA_DEVICE, nullptr, 40, 0},
    {CTL_LABEL, DID_NOID, "AlertHandle:", 0, 0},
    {CTL_ENTRY, IDE_RA_HANDLE, nullptr, 40, 0},
    {CTL_PUSHBUTTON, IDB_RA_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, IDB_RA_CANCEL, "CANCEL", 0, 0},
};

const DLGRESOURCE kBidiDialogs[] = {
    {IDD_CHOICE, "Choices ?", 160, 120, CONTROLS(kChoice)},
    {IDD_BIDI_GENERIC, "PrtQuery", 240, 110, CONTROLS(kGeneric)},
    {IDD_BIDI_READ_ALERT, "PrtQuery [ BIDI_READ_ALERT]", 240, 110, CONTROLS(kReadAlert)},
};

} // namespace

PRNPROBE_DIALOG_FAMILY(kBidiDialogs);
