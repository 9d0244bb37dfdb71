// BIDI command dialogs: the single-choice list (9026), the generic dialog
// of the commands without input data (9037) and the alert-read dialog that
// the generic procedure opens for BIDI_READ_ALERT (9400).
#include "resources/resources.h"

namespace {

const DLGCONTROL kChoice[] = {
    {CTL_LISTBOX, 9027, nullptr, 0, CTLS_WIDE},
    {CTL_PUSHBUTTON, 1, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, 2, "Cancel", 0, 0},
};

// The label of the name field (102) is set by the procedure for each command.
const DLGCONTROL kGeneric[] = {
    {CTL_LABEL, -1, "ComputerName", 0, 0},
    {CTL_ENTRY, 9031, nullptr, 40, 0},
    {CTL_LABEL, 102, "DeviceName", 0, 0},
    {CTL_ENTRY, 9032, nullptr, 40, 0},
    {CTL_LABEL, -1, "Flag", 0, 0},
    {CTL_ENTRY, 9033, nullptr, 40, 0},
    {CTL_PUSHBUTTON, 9036, "?", 0, 0},
    {CTL_PUSHBUTTON, 1, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, 2, "Cancel", 0, 0},
};

const DLGCONTROL kReadAlert[] = {
    {CTL_LABEL, -1, "ComputerName:", 0, 0},
    {CTL_ENTRY, 9403, nullptr, 40, 0},
    {CTL_LABEL, -1, "DeviceName:", 0, 0},
    {CTL_ENTRY, 9405, nullptr, 40, 0},
    {CTL_LABEL, -1, "AlertHandle:", 0, 0},
    {CTL_ENTRY, 9407, nullptr, 40, 0},
    {CTL_PUSHBUTTON, 9408, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, 9409, "CANCEL", 0, 0},
};

const DLGRESOURCE kBidiDialogs[] = {
    {9026, "Choices ?", 160, 120, CONTROLS(kChoice)},
    {9037, "PrtQuery", 240, 110, CONTROLS(kGeneric)},
    {9400, "PrtQuery [ BIDI_READ_ALERT]", 240, 110, CONTROLS(kReadAlert)},
};

} // namespace

PRNPROBE_DIALOG_FAMILY(kBidiDialogs);
