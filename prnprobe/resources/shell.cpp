// Shell resources: the string table and the About dialog.
#include "jobflow/jobflow_ids.h"
#include "resources/resources.h"
#include "shell/shell_ids.h"

#include <calyx/win.h>

// Holds the program's message and label strings and the About dialog's template. CalyxResources
// publishes the strings straight from kStrings, while the dialog joins the shared table through
// its registration. The %s in the failure messages takes the return code as text, so a caller must
// format the number first.
const STRINGRESOURCE kStrings[] = {
    {IDS_SETQUEUE_FAILED, "SplSetQueue failed, rc = %s "},
    {IDS_SETJOB_FAILED, "SplSetJob failed, rc = %s "},
    {IDS_FUNCTION_FAILED, "Function failed, rc = %s "},
    {IDS_QUERYQUEUE_FAILED, "SplQueryQueue failed, rc = %s "},
    {IDS_NO_DRIVDATA, "No DRIVDATA - must OpenDC First rc = %s "},
    {IDS_DEVICE_NAME, "Device Name:"},
    {IDS_QUEUE_NAME, "Queue Name:"},
    {IDS_DRIVER, "Driver:"},
    {IDS_PORT, "Port:"},
    {IDS_SPOOLER_HANDLE, "Spooler Handle:"},
    {IDS_FILE_HANDLE, "File Handle:"},
    {IDS_DC_HANDLE, "DC Handle:"},
};
// Computed here because resources.h declares kStrings without a size, which rules out sizeof in
// other files.
const ULONG kStringCount = sizeof(kStrings) / sizeof(kStrings[0]);

namespace {

const DLGCONTROL kAbout[] = {
    {CTL_LABEL, DID_NOID, "About Prnprobe", 0, CTLS_CENTER},
    {CTL_LABEL, DID_NOID, "Used to test the 32-bit spooler calls", 0, CTLS_CENTER},
    {CTL_LABEL, DID_NOID, "and allow the results to be displayed", 0, CTLS_CENTER},
    {CTL_PUSHBUTTON, DID_OK, "~OK", 0, CTLS_DEFAULT},
};

const DLGRESOURCE kShellDialogs[] = {
    {IDD_ABOUT, "About Prnprobe", 200, 88, CONTROLS(kAbout)},
};

} // namespace

PRNPROBE_DIALOG_FAMILY(kShellDialogs);
