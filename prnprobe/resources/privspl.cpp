// Dialog templates of the port-administration and control-panel tests.
// Entry fields carry the defaults the dialogs show; the procedures put the
// shared names in the fields that propose the last values.
#include "privspl/privspl_ids.h"
#include "resources/resources.h"

namespace {

// Builds an entry field whose length limit is one below PRIVSPL_NAME_READ, which leaves a place
// for the terminating null in a read of that size. Numeric fields such as ulVersion use it too, so
// they hold text and the template doesn't restrict them to digits.
#define NAME_FIELD(id, text) {CTL_ENTRY, id, text, PRIVSPL_NAME_READ - 1, 0}

// Each label stands right before the entry field it names. The labels share the id -1, so none can
// be looked up by id, while the fields and buttons have ids of their own. The template proposes
// LPT5, PARALLEL and version 0; the computer name and pBuf start empty.
const DLGCONTROL kCreatePort[] = {
    {CTL_LABEL, -1, "pszComputerName:", 0, 0},
    NAME_FIELD(DID_CP_COMPUTER, ""),
    {CTL_LABEL, -1, "pszPortName:", 0, 0},
    NAME_FIELD(DID_CP_PORTNAME, "LPT5"),
    {CTL_LABEL, -1, "pszPortDriver:", 0, 0},
    NAME_FIELD(DID_CP_PORTDRIVER, "PARALLEL"),
    {CTL_LABEL, -1, "ulVersion:", 0, 0},
    NAME_FIELD(DID_CP_VERSION, "0"),
    {CTL_LABEL, -1, "pBuf:", 0, 0},
    NAME_FIELD(DID_CP_BUF, ""),
    {CTL_PUSHBUTTON, DID_CP_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CP_CANCEL, "CANCEL", 0, 0},
};

const DLGCONTROL kDeletePort[] = {
    {CTL_LABEL, -1, "pszComputerName:", 0, 0},
    NAME_FIELD(DID_DP_COMPUTER, ""),
    {CTL_LABEL, -1, "pszPortName:", 0, 0},
    NAME_FIELD(DID_DP_PORTNAME, ""),
    {CTL_PUSHBUTTON, DID_DP_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_DP_CANCEL, "CANCEL", 0, 0},
};

// The level field is written out in full because its limit comes from PRIVSPL_LEVEL_READ. The
// ulLevel fields of the other dialogs follow PRIVSPL_NAME_READ instead, so changing one constant
// does not change them all.
const DLGCONTROL kQueryPath[] = {
    {CTL_LABEL, -1, "pszComputerName:", 0, 0},
    NAME_FIELD(DID_QPA_COMPUTER, ""),
    {CTL_LABEL, -1, "pszRemoteQueueName:", 0, 0},
    NAME_FIELD(DID_QPA_REMOTEQUEUE, ""),
    {CTL_LABEL, -1, "ulLevel:", 0, 0},
    {CTL_ENTRY, DID_QPA_LEVEL, "0", PRIVSPL_LEVEL_READ - 1, 0},
    {CTL_PUSHBUTTON, DID_QPA_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_QPA_CANCEL, "CANCEL", 0, 0},
};

// ulLevel starts at 2 here and in kSetPort, but at 0 in kQueryPath and 1 in kGetPortFromQ, so a
// row copied between these tables brings another starting level with it.
const DLGCONTROL kQueryPort[] = {
    {CTL_LABEL, -1, "pszComputerName:", 0, 0},
    NAME_FIELD(DID_QPO_COMPUTER, ""),
    {CTL_LABEL, -1, "pszPortName:", 0, 0},
    NAME_FIELD(DID_QPO_PORTNAME, ""),
    {CTL_LABEL, -1, "ulLevel:", 0, 0},
    NAME_FIELD(DID_QPO_LEVEL, "2"),
    {CTL_PUSHBUTTON, DID_QPO_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_QPO_CANCEL, "CANCEL", 0, 0},
};

// The Value field takes its limit from PRIVSPL_VALUE_READ, apart from the name fields around it.
const DLGCONTROL kSetPort[] = {
    {CTL_LABEL, -1, "pszComputerName:", 0, 0},
    NAME_FIELD(DID_SP_COMPUTER, ""),
    {CTL_LABEL, -1, "pszPortName:", 0, 0},
    NAME_FIELD(DID_SP_PORTNAME, ""),
    {CTL_LABEL, -1, "ulLevel:", 0, 0},
    NAME_FIELD(DID_SP_LEVEL, "2"),
    {CTL_LABEL, -1, "ulParmNum:", 0, 0},
    NAME_FIELD(DID_SP_PARMNUM, ""),
    {CTL_LABEL, -1, "Value:", 0, 0},
    {CTL_ENTRY, DID_SP_VALUE, "", PRIVSPL_VALUE_READ - 1, 0},
    {CTL_PUSHBUTTON, DID_SP_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_SP_CANCEL, "CANCEL", 0, 0},
};

const DLGCONTROL kGetPortFromQ[] = {
    {CTL_LABEL, -1, "pszComputerName:", 0, 0},
    NAME_FIELD(DID_GPQ_COMPUTER, ""),
    {CTL_LABEL, -1, "pszQueueName:", 0, 0},
    NAME_FIELD(DID_GPQ_QUEUENAME, ""),
    {CTL_LABEL, -1, "ulLevel:", 0, 0},
    NAME_FIELD(DID_GPQ_LEVEL, "1"),
    {CTL_PUSHBUTTON, DID_GPQ_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_GPQ_CANCEL, "CANCEL", 0, 0},
};

const DLGCONTROL kRegisterPanel[] = {
    {CTL_LABEL, -1, "pszName:", 0, 0},
    NAME_FIELD(DID_RCP_NAME, ""),
    {CTL_LABEL, -1, "pszDllPath:", 0, 0},
    NAME_FIELD(DID_RCP_DLLPATH, ""),
    {CTL_LABEL, -1, "ulFlags:", 0, 0},
    NAME_FIELD(DID_RCP_FLAGS, "0"),
    {CTL_LABEL, -1, "pszReserved:", 0, 0},
    NAME_FIELD(DID_RCP_RESERVED, ""),
    {CTL_LABEL, -1, "ulVersion:", 0, 0},
    NAME_FIELD(DID_RCP_VERSION, "0"),
    {CTL_PUSHBUTTON, DID_RCP_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_RCP_CANCEL, "CANCEL", 0, 0},
};

const DLGCONTROL kPanelList[] = {
    {CTL_LABEL, -1, "pszComputerName:", 0, 0},
    NAME_FIELD(DID_LCP_COMPUTER, ""),
    {CTL_LABEL, -1, "pszPortName:", 0, 0},
    NAME_FIELD(DID_LCP_PORTNAME, ""),
    {CTL_LABEL, -1, "pszDeviceID:", 0, 0},
    NAME_FIELD(DID_LCP_DEVICEID, ""),
    {CTL_LABEL, -1, "flCapabilities:", 0, 0},
    NAME_FIELD(DID_LCP_CAPS, ""),
    {CTL_LABEL, -1, "cbBuf:", 0, 0},
    NAME_FIELD(DID_LCP_CBBUF, ""),
    {CTL_LABEL, -1, "pcbNeeded:", 0, 0},
    NAME_FIELD(DID_LCP_PCBNEEDED, ""),
    {CTL_PUSHBUTTON, DID_LCP_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_LCP_CANCEL, "CANCEL", 0, 0},
};

const DLGCONTROL kQueryPanel[] = {
    {CTL_LABEL, -1, "pszComputerName:", 0, 0},
    NAME_FIELD(DID_QCP_COMPUTER, ""),
    {CTL_LABEL, -1, "pszPortName:", 0, 0},
    NAME_FIELD(DID_QCP_PORTNAME, ""),
    {CTL_LABEL, -1, "pszDeviceID:", 0, 0},
    NAME_FIELD(DID_QCP_DEVICEID, ""),
    {CTL_LABEL, -1, "pszControlPanel:", 0, 0},
    NAME_FIELD(DID_QCP_PANEL, ""),
    {CTL_LABEL, -1, "flCapabilities:", 0, 0},
    NAME_FIELD(DID_QCP_CAPS, ""),
    {CTL_LABEL, -1, "pulOptions:", 0, 0},
    NAME_FIELD(DID_QCP_OPTIONS, ""),
    {CTL_PUSHBUTTON, DID_QCP_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_QCP_CANCEL, "CANCEL", 0, 0},
};

const DLGCONTROL kDisplayPanel[] = {
    {CTL_LABEL, -1, "pszComputerName:", 0, 0},
    NAME_FIELD(DID_DCP_COMPUTER, ""),
    {CTL_LABEL, -1, "pszPortName:", 0, 0},
    NAME_FIELD(DID_DCP_PORTNAME, ""),
    {CTL_LABEL, -1, "pszDeviceID:", 0, 0},
    NAME_FIELD(DID_DCP_DEVICEID, ""),
    {CTL_LABEL, -1, "pszControlPanel:", 0, 0},
    NAME_FIELD(DID_DCP_PANEL, ""),
    {CTL_LABEL, -1, "hab:", 0, 0},
    NAME_FIELD(DID_DCP_HAB, ""),
    {CTL_LABEL, -1, "flCapabilities:", 0, 0},
    NAME_FIELD(DID_DCP_CAPS, ""),
    {CTL_PUSHBUTTON, DID_DCP_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_DCP_CANCEL, "CANCEL", 0, 0},
};

#undef NAME_FIELD

// CONTROLS supplies an array and its element count by dividing sizeof, so it needs the array
// itself, not a pointer, and a control added above is counted without an edit here. The height
// does need one: it is 30 plus 20 for each label and field pair, so two pairs in kDeletePort give
// 70, three give 90, five give 130 and six give 150.
const DLGRESOURCE kPrivSplDialogs[] = {
    {DID_SPLCREATEPORT, "SplCreate Dialog", 260, 130, CONTROLS(kCreatePort)},
    {DID_SPLDELETEPORT, "SplDelete Dialog", 260, 70, CONTROLS(kDeletePort)},
    {DID_SPLQUERYPATH, "SplQueryPath results", 260, 90, CONTROLS(kQueryPath)},
    {DID_SPLQUERYPORT, "SplQueryPort results", 260, 90, CONTROLS(kQueryPort)},
    {DID_SPLSETPORT, "SplSetPort dialog", 300, 130, CONTROLS(kSetPort)},
    {DID_SPLGETPORTFROMQ, "SplGetPortFromQ Dialog", 260, 90, CONTROLS(kGetPortFromQ)},
    {DID_SPLREGISTERCP, "SplRegisterControlPanel Dialog", 260, 130, CONTROLS(kRegisterPanel)},
    {DID_SPLGETCPLIST, "SplGetControlPanelList Dialog", 260, 150, CONTROLS(kPanelList)},
    {DID_SPLQUERYCP, "SplQueryControlPanel Dialog", 260, 150, CONTROLS(kQueryPanel)},
    {DID_SPLDISPLAYCP, "Dialog Title", 260, 150, CONTROLS(kDisplayPanel)},
};

} // namespace

// Defines a static object whose constructor appends the ten rows to the shared dialog table during
// static initialization. The rows are copied but still refer to the control arrays, which must
// therefore keep static storage. This has to happen before the first CalyxResources call, which
// records the table's address and count just once.
PRNPROBE_DIALOG_FAMILY(kPrivSplDialogs);
