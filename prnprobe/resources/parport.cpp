// Parallel-port test resources: the open dialog, the handle dialogs, the
// read dialog and the time-out dialog.  Titles are set by the procedures.
// The open dialog's "?" buttons open the multiple-choice template 9028
// that the BIDI dialogs register (bidi_query.cpp).
#include "parport/parport_ids.h"
#include "resources/resources.h"

#include <calyx/win.h>

namespace {

constexpr USHORT kNum = 11;   // a 32-bit number in decimal, with its sign
constexpr USHORT kName = 259; // the device name
constexpr USHORT kFile = 39;  // the file names

const DLGCONTROL kOpen[] = {
    {CTL_LABEL, DID_NOID, "DeviceName", 0, 0},
    {CTL_ENTRY, IDE_PP_DEVICENAME, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "FileAttrib", 0, 0},
    {CTL_ENTRY, IDE_PP_FILEATTRIB, nullptr, kNum, 0},
    {CTL_PUSHBUTTON, IDB_PP_FILEATTRIB, "?", 0, 0},
    {CTL_LABEL, DID_NOID, "OpenFlag", 0, 0},
    {CTL_ENTRY, IDE_PP_OPENFLAG, nullptr, kNum, 0},
    {CTL_PUSHBUTTON, IDB_PP_OPENFLAG, "?", 0, 0},
    {CTL_LABEL, DID_NOID, "OpenMode", 0, 0},
    {CTL_ENTRY, IDE_PP_OPENMODE, nullptr, kNum, 0},
    {CTL_PUSHBUTTON, IDB_PP_OPENMODE, "?", 0, 0},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

const DLGCONTROL kHandle[] = {
    {CTL_LABEL, DID_NOID, "DeviceHandle", 0, 0},
    {CTL_ENTRY, IDE_PP_HANDLE, nullptr, kNum, 0},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

// The label of the text field is the procedure's: "InputFileName" for the
// write, "CommMode" for the mode.
const DLGCONTROL kHandleText[] = {
    {CTL_LABEL, DID_NOID, "DeviceHandle", 0, 0},
    {CTL_ENTRY, IDE_PP_HANDLE, nullptr, kNum, 0},
    {CTL_LABEL, IDT_PP_TEXT, "InputFileName", 0, 0},
    {CTL_ENTRY, IDE_PP_TEXT, nullptr, kFile, 0},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

const DLGCONTROL kRead[] = {
    {CTL_LABEL, DID_NOID, "DeviceHandle", 0, 0},
    {CTL_ENTRY, IDE_PP_HANDLE, nullptr, kNum, 0},
    {CTL_LABEL, IDT_PP_TEXT, "OutputFileName", 0, 0},
    {CTL_ENTRY, IDE_PP_TEXT, nullptr, kFile, 0},
    {CTL_CHECKBOX, IDC_PP_APPEND, "Append data to Output File", 0, 0},
    {CTL_CHECKBOX, IDC_PP_EDIT, "Start Editor if No Error", 0, 0},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

const DLGCONTROL kTimeouts[] = {
    {CTL_LABEL, DID_NOID, "DeviceHandle", 0, 0},
    {CTL_ENTRY, IDE_PP_HANDLE, nullptr, kNum, 0},
    {CTL_LABEL, DID_NOID, "Idle Timeout(ms)", 0, 0},
    {CTL_ENTRY, IDE_PP_TEXT, nullptr, kNum, 0},
    {CTL_LABEL, DID_NOID, "Request Timeout(ms)", 0, 0},
    {CTL_ENTRY, IDE_PP_REQTIMEOUT, nullptr, kNum, 0},
    {CTL_LABEL, DID_NOID, "Logical Channel", 0, 0},
    {CTL_ENTRY, IDE_PP_CHANNEL, nullptr, kNum, 0},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

const DLGRESOURCE kParportDialogs[] = {
    {IDD_PP_OPEN, "PPortOpen", 240, 120, CONTROLS(kOpen)},
    {IDD_PP_READ, "PPortRead", 240, 110, CONTROLS(kRead)},
    {IDD_PP_HANDLE, "PPortClose", 200, 60, CONTROLS(kHandle)},
    {IDD_PP_HANDLE_TEXT, "PPortWrite", 220, 80, CONTROLS(kHandleText)},
    {IDD_PP_TIMEOUTS, "SetTransferModeTimeout", 220, 110, CONTROLS(kTimeouts)},
};

} // namespace

PRNPROBE_DIALOG_FAMILY(kParportDialogs);
