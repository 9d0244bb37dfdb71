// Shell resources: the string table and the About dialog.
#include "resources/resources.h"

const STRINGRESOURCE kStrings[] = {
    {3, "SplSetQueue failed, rc = %s "},
    {5, "SplSetJob failed, rc = %s "},
    {6, "Function failed, rc = %s "},
    {11, "SplQueryQueue failed, rc = %s "},
    {12, "No DRIVDATA - must OpenDC First rc = %s "},
    {620, "Device Name:"},
    {621, "Queue Name:"},
    {622, "Driver:"},
    {623, "Port:"},
    {632, "Spooler Handle:"},
    {633, "File Handle:"},
    {634, "DC Handle:"},
};
const ULONG kStringCount = sizeof(kStrings) / sizeof(kStrings[0]);

namespace {

const DLGCONTROL kAbout[] = {
    {CTL_LABEL, -1, "About Prnprobe", 0, CTLS_CENTER},
    {CTL_LABEL, -1, "Used to test the 32-bit spooler calls", 0, CTLS_CENTER},
    {CTL_LABEL, -1, "and allow the results to be displayed", 0, CTLS_CENTER},
    {CTL_PUSHBUTTON, 1, "~OK", 0, CTLS_DEFAULT},
};

const DLGRESOURCE kShellDialogs[] = {
    {400, "About Prnprobe", 200, 88, CONTROLS(kAbout)},
};

} // namespace

PRNPROBE_DIALOG_FAMILY(kShellDialogs);
