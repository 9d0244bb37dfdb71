// Port-driver test resources: the document, BIDI and port-management
// dialogs and the three input-record dialogs of the BIDI queries.
#include "portdrv/portdrv_ids.h"
#include "resources/resources.h"

namespace {

// Names and paths take the shared buffers' 260 characters; the tests read
// back at most 39 of them (the path of the configuration test, 259).
constexpr USHORT kName = 260;
// Length limit for the number fields, in the same column as kName. It bounds the characters typed,
// not the value: a 32-bit decimal with its sign needs at most 11, so the text can still be too
// large for a ULONG or not be a number at all.
constexpr USHORT kNum = 40;

// Fields are laid out as pairs of a label and a control. The labels share DID_PD_NOID, so code
// can't address one of them by id, whereas each entry has its own. Eleven pairs and two buttons
// make 24 rows. Six entries take names or paths at kName, and five take numbers at kNum. The
// entries have a null text, so the template supplies no default values.
const DLGCONTROL kOpen[] = {
    {CTL_LABEL, DID_PD_NOID, "pszPortName:", 0, 0},
    {CTL_ENTRY, DID_PDOPEN_PORTNAME, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "Path to the Dll:", 0, 0},
    {CTL_ENTRY, DID_PDOPEN_DLLPATH, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "ulVersion:", 0, 0},
    {CTL_ENTRY, DID_PDOPEN_VERSION, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "ulSpoolerJobID:", 0, 0},
    {CTL_ENTRY, DID_PDOPEN_JOBID, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "pszUserName:", 0, 0},
    {CTL_ENTRY, DID_PDOPEN_USERNAME, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "pszFormName:", 0, 0},
    {CTL_ENTRY, DID_PDOPEN_FORMNAME, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "pszDriverName:", 0, 0},
    {CTL_ENTRY, DID_PDOPEN_DRIVERNAME, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "pszInterpreter:", 0, 0},
    {CTL_ENTRY, DID_PDOPEN_INTERPRETER, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "ulLogicalUnit:", 0, 0},
    {CTL_ENTRY, DID_PDOPEN_LOGICALUNIT, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "ulStartPage:", 0, 0},
    {CTL_ENTRY, DID_PDOPEN_STARTPAGE, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "ulEndPage:", 0, 0},
    {CTL_ENTRY, DID_PDOPEN_ENDPAGE, nullptr, kNum, 0},
    {CTL_PUSHBUTTON, DID_PDOPEN_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// The device handle is typed in as text, and nothing in the template ties it to a port opened
// through another dialog. CANCEL has the same id in all the dialogs here, while each OK button has
// its own.
const DLGCONTROL kClose[] = {
    {CTL_LABEL, DID_PD_NOID, "hDevice:", 0, 0},
    {CTL_ENTRY, DID_PDCLOSE_HDEVICE, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "DllPath:", 0, 0},
    {CTL_ENTRY, DID_PDCLOSE_DLLPATH, nullptr, kName, 0},
    {CTL_PUSHBUTTON, DID_PDCLOSE_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// The data is entered as text of up to 260 characters, with its length in a separate field. The
// template does not link the two, so "abc" can be entered along with a cbData of 100.
const DLGCONTROL kAbortDoc[] = {
    {CTL_LABEL, DID_PD_NOID, "hDevice:", 0, 0},
    {CTL_ENTRY, DID_PDABORT_HDEVICE, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "pchData:", 0, 0},
    {CTL_ENTRY, DID_PDABORT_DATA, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "cbData:", 0, 0},
    {CTL_ENTRY, DID_PDABORT_CBDATA, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "ulFlags:", 0, 0},
    {CTL_ENTRY, DID_PDABORT_FLAGS, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "Dllpath:", 0, 0},
    {CTL_ENTRY, DID_PDABORT_DLLPATH, nullptr, kName, 0},
    {CTL_PUSHBUTTON, DID_PDABORT_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Has the same fields as the close dialog but its own ids for both entries and the OK button. The
// two tables can't be merged without also changing the ids that the code reads.
const DLGCONTROL kResetAbort[] = {
    {CTL_LABEL, DID_PD_NOID, "hDevice:", 0, 0},
    {CTL_ENTRY, DID_PDRESET_HDEVICE, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "DllPath:", 0, 0},
    {CTL_ENTRY, DID_PDRESET_DLLPATH, nullptr, kName, 0},
    {CTL_PUSHBUTTON, DID_PDRESET_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Asks only for the handle and the DLL path; there is no field for the data to be written or for
// its length.
const DLGCONTROL kWrite[] = {
    {CTL_LABEL, DID_PD_NOID, "hDevice:", 0, 0},
    {CTL_ENTRY, DID_PDWRITE_HDEVICE, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "DllPath:", 0, 0},
    {CTL_ENTRY, DID_PDWRITE_DLLPATH, nullptr, kName, 0},
    {CTL_PUSHBUTTON, DID_PDWRITE_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Adds a page number to the usual handle and path. It is a plain number entry, so the template
// puts no lower or upper bound on the page.
const DLGCONTROL kNewPage[] = {
    {CTL_LABEL, DID_PD_NOID, "hDevice:", 0, 0},
    {CTL_ENTRY, DID_PDNEWPAGE_HDEVICE, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "ulPageNumber:", 0, 0},
    {CTL_ENTRY, DID_PDNEWPAGE_PAGENUMBER, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "DllPath:", 0, 0},
    {CTL_ENTRY, DID_PDNEWPAGE_DLLPATH, nullptr, kName, 0},
    {CTL_PUSHBUTTON, DID_PDNEWPAGE_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Both list boxes come without text or entries, so type and command choices have to be inserted at
// run time before the user can pick one. Unlike pchData in the abort dialog, pInData is limited to
// kNum characters, not kName.
const DLGCONTROL kQuery[] = {
    {CTL_LABEL, DID_PD_NOID, "pszPortName:", 0, 0},
    {CTL_ENTRY, DID_PDQUERY_PORTNAME, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "ulType:", 0, 0},
    {CTL_LISTBOX, DID_PDQUERY_TYPE, nullptr, 0, 0},
    {CTL_LABEL, DID_PD_NOID, "ulCommand:", 0, 0},
    {CTL_LISTBOX, DID_PDQUERY_COMMAND, nullptr, 0, 0},
    {CTL_LABEL, DID_PD_NOID, "pInData:", 0, 0},
    {CTL_ENTRY, DID_PDQUERY_INDATA, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "cbInData:", 0, 0},
    {CTL_ENTRY, DID_PDQUERY_CBINDATA, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "DllPath:", 0, 0},
    {CTL_ENTRY, DID_PDQUERY_DLLPATH, nullptr, kName, 0},
    {CTL_PUSHBUTTON, DID_PDQUERY_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Matches the query dialog field by field except that it has no DllPath, which leaves twelve rows
// against fourteen. Code shared between the two must not expect a path entry here. The list boxes
// again start out empty.
const DLGCONTROL kSet[] = {
    {CTL_LABEL, DID_PD_NOID, "pszPortName:", 0, 0},
    {CTL_ENTRY, DID_PDSET_PORTNAME, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "ulType:", 0, 0},
    {CTL_LISTBOX, DID_PDSET_TYPE, nullptr, 0, 0},
    {CTL_LABEL, DID_PD_NOID, "ulCommand:", 0, 0},
    {CTL_LISTBOX, DID_PDSET_COMMAND, nullptr, 0, 0},
    {CTL_LABEL, DID_PD_NOID, "pInData:", 0, 0},
    {CTL_ENTRY, DID_PDSET_INDATA, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "cbInData:", 0, 0},
    {CTL_ENTRY, DID_PDSET_CBINDATA, nullptr, kNum, 0},
    {CTL_PUSHBUTTON, DID_PDSET_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Here the first list box holds flOptions in place of the ulType of the query and set dialogs. The
// command list, the data pair and the DLL path are arranged as in the query dialog, under ids of
// their own.
const DLGCONTROL kSendCmd[] = {
    {CTL_LABEL, DID_PD_NOID, "pszPortName:", 0, 0},
    {CTL_ENTRY, DID_PDSEND_PORTNAME, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "flOptions:", 0, 0},
    {CTL_LISTBOX, DID_PDSEND_OPTIONS, nullptr, 0, 0},
    {CTL_LABEL, DID_PD_NOID, "ulCommand:", 0, 0},
    {CTL_LISTBOX, DID_PDSEND_COMMAND, nullptr, 0, 0},
    {CTL_LABEL, DID_PD_NOID, "pInData:", 0, 0},
    {CTL_ENTRY, DID_PDSEND_INDATA, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "cbInData:", 0, 0},
    {CTL_ENTRY, DID_PDSEND_CBINDATA, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "DllPath:", 0, 0},
    {CTL_ENTRY, DID_PDSEND_DLLPATH, nullptr, kName, 0},
    {CTL_PUSHBUTTON, DID_PDSEND_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Smallest of the three input-record dialogs: one number and no port name or DLL path, so it can
// only supply the record and not start a query by itself.
const DLGCONTROL kInterpreter[] = {
    {CTL_LABEL, DID_PD_NOID, "InterpreterID", 0, 0},
    {CTL_ENTRY, DID_PDINTERP_ID, nullptr, kNum, 0},
    {CTL_PUSHBUTTON, DID_PDINTERP_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Two numbers, the interpreter and the input bin. The interpreter entry has a different id from
// the one in the interpreter dialog, although the label is the same.
const DLGCONTROL kInputBins[] = {
    {CTL_LABEL, DID_PD_NOID, "InterpreterID", 0, 0},
    {CTL_ENTRY, DID_PDINBINS_INTERPRETER, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "InputID:", 0, 0},
    {CTL_ENTRY, DID_PDINBINS_INPUTID, nullptr, kNum, 0},
    {CTL_PUSHBUTTON, DID_PDINBINS_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Counterpart of the input bin dialog, with the same layout and size. Only the second label and
// the ids differ, so a change to the layout of one usually belongs in both.
const DLGCONTROL kOutputBins[] = {
    {CTL_LABEL, DID_PD_NOID, "InterpreterID", 0, 0},
    {CTL_ENTRY, DID_PDOUTBINS_INTERPRETER, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "OutputID:", 0, 0},
    {CTL_ENTRY, DID_PDOUTBINS_OUTPUTID, nullptr, kNum, 0},
    {CTL_PUSHBUTTON, DID_PDOUTBINS_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Both pBuf and cbBuf are number entries, so the buffer is described by typed values and the two
// are independent of each other as far as the template goes. The anchor block handle is typed as
// well.
const DLGCONTROL kEnumPort[] = {
    {CTL_LABEL, DID_PD_NOID, "HAB:", 0, 0},
    {CTL_ENTRY, DID_PDENUM_HAB, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "DllPath:", 0, 0},
    {CTL_ENTRY, DID_PDENUM_DLLPATH, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "pBuf:", 0, 0},
    {CTL_ENTRY, DID_PDENUM_BUF, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "cbBuf:", 0, 0},
    {CTL_ENTRY, DID_PDENUM_CBBUF, nullptr, kNum, 0},
    {CTL_PUSHBUTTON, DID_PDENUM_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// There is no port name among the fields, unlike in the install, remove and set dialogs: this one
// takes only the anchor block and the DLL.
const DLGCONTROL kPortIcon[] = {
    {CTL_LABEL, DID_PD_NOID, "HAB:", 0, 0},
    {CTL_ENTRY, DID_PDICON_HAB, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "DllPath:", 0, 0},
    {CTL_ENTRY, DID_PDICON_DLLPATH, nullptr, kName, 0},
    {CTL_PUSHBUTTON, DID_PDICON_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Anchor block, port name and DLL path, in that order. The remove and set dialogs repeat this
// layout at the same size, each with its own ids.
const DLGCONTROL kInstallPort[] = {
    {CTL_LABEL, DID_PD_NOID, "HAB:", 0, 0},
    {CTL_ENTRY, DID_PDINSTALL_HAB, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "pszPortName:", 0, 0},
    {CTL_ENTRY, DID_PDINSTALL_PORTNAME, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "DllPath:", 0, 0},
    {CTL_ENTRY, DID_PDINSTALL_DLLPATH, nullptr, kName, 0},
    {CTL_PUSHBUTTON, DID_PDINSTALL_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Same three fields as the install dialog. The port name is typed freely and not picked from a
// list, so a name that matches no installed port can be entered.
const DLGCONTROL kRemovePort[] = {
    {CTL_LABEL, DID_PD_NOID, "HAB:", 0, 0},
    {CTL_ENTRY, DID_PDREMOVE_HAB, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "pszPortName:", 0, 0},
    {CTL_ENTRY, DID_PDREMOVE_PORTNAME, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "DllPath:", 0, 0},
    {CTL_ENTRY, DID_PDREMOVE_DLLPATH, nullptr, kName, 0},
    {CTL_PUSHBUTTON, DID_PDREMOVE_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Not to be confused with the SplPdSet dialog, kSet: this one has no type, command or data fields,
// and it does ask for a DLL path.
const DLGCONTROL kSetPort[] = {
    {CTL_LABEL, DID_PD_NOID, "HAB:", 0, 0},
    {CTL_ENTRY, DID_PDSETPORT_HAB, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "pszPortName:", 0, 0},
    {CTL_ENTRY, DID_PDSETPORT_PORTNAME, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "DllPath:", 0, 0},
    {CTL_ENTRY, DID_PDSETPORT_DLLPATH, nullptr, kName, 0},
    {CTL_PUSHBUTTON, DID_PDSETPORT_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Extends the set-port layout by a computer name, placed before the port name. The fourth field is
// why it is registered with a height of 110 instead of 90.
const DLGCONTROL kRemoteSetPort[] = {
    {CTL_LABEL, DID_PD_NOID, "HAB:", 0, 0},
    {CTL_ENTRY, DID_PDREMOTE_HAB, nullptr, kNum, 0},
    {CTL_LABEL, DID_PD_NOID, "ComputerName:", 0, 0},
    {CTL_ENTRY, DID_PDREMOTE_COMPUTER, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "PortName:", 0, 0},
    {CTL_ENTRY, DID_PDREMOTE_PORTNAME, nullptr, kName, 0},
    {CTL_LABEL, DID_PD_NOID, "DllPath:", 0, 0},
    {CTL_ENTRY, DID_PDREMOTE_DLLPATH, nullptr, kName, 0},
    {CTL_PUSHBUTTON, DID_PDREMOTE_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_PD_CANCEL, "CANCEL", 0, 0},
};

// Ties each dialog id to its title, size and control table; all 18 tables above appear once. The
// size is set by hand and not worked out from the controls: the abort dialog has five fields and
// the enumeration dialog four, yet both are 110 high. After adding a field, check that the height
// still fits. A table left out of this list can't be reached, since the unnamed namespace hides it
// from other source files.
const DLGRESOURCE kPortDriverDialogs[] = {
    {IDD_PD_OPEN, "SplPdOpen Dialog", 260, 230, CONTROLS(kOpen)},
    {IDD_PD_CLOSE, "SplPdClose Dialog", 240, 70, CONTROLS(kClose)},
    {IDD_PD_ABORTDOC, "SplPdAbortDoc Dialog", 240, 110, CONTROLS(kAbortDoc)},
    {IDD_PD_RESETABORT, "SplPdResetAbort Dialog", 240, 70, CONTROLS(kResetAbort)},
    {IDD_PD_WRITE, "SplPdwrite Dialog", 240, 70, CONTROLS(kWrite)},
    {IDD_PD_NEWPAGE, "SplPdNewPage Dialog", 240, 90, CONTROLS(kNewPage)},
    {IDD_PD_QUERY, "SplPdQuery Dialog", 260, 200, CONTROLS(kQuery)},
    {IDD_PD_SET, "SplPdSet Dialog", 260, 180, CONTROLS(kSet)},
    {IDD_PD_SENDCMD, "SplPdSendCmd Dialog", 260, 200, CONTROLS(kSendCmd)},
    {IDD_PD_INTERPRETER, "BIDI_Q_INTERPRETER", 180, 50, CONTROLS(kInterpreter)},
    {IDD_PD_INPUTBINS, "BIDI_Q_INPUTBINS Dialog", 180, 70, CONTROLS(kInputBins)},
    {IDD_PD_OUTPUTBINS, "BIDI_Q_OUTPUTBINS Dialog", 180, 70, CONTROLS(kOutputBins)},
    {IDD_PD_ENUMPORT, "SplPdEnumPort Dialog", 240, 110, CONTROLS(kEnumPort)},
    {IDD_PD_PORTICON, "SplPdGetPortIcon Dialog", 240, 70, CONTROLS(kPortIcon)},
    {IDD_PD_INSTALLPORT, "SplPdInstallPort Dialog", 240, 90, CONTROLS(kInstallPort)},
    {IDD_PD_REMOVEPORT, "SplPdRemovePort Dialog", 240, 90, CONTROLS(kRemovePort)},
    {IDD_PD_SETPORT, "SplPdSetPort Dialog", 240, 90, CONTROLS(kSetPort)},
    {IDD_PD_REMOTESETPORT, "SplPdRemoteSetPort Dialog", 240, 110, CONTROLS(kRemoteSetPort)},
};

} // namespace

// Hands the whole family over in one step. The table is private to this source file, so without
// this line nothing would refer to it and none of its dialogs could be found.
PRNPROBE_DIALOG_FAMILY(kPortDriverDialogs);
