// BIDI set and spooler-administration dialogs, and the job-stream dialogs
// PrtOpen, PrtAbortDoc and PrtNewPage.  Titles set by the procedures per
// command stand here as the dialogs' plain titles.
#include "bidi/bidi_set_ids.h"
#include "bidi/prtdialogs.h"
#include "resources/resources.h"

namespace {

// Lays out the set, administration and job-stream dialogs as constant data. Two length limits and
// two macros serve the control tables, the resource table gives each of those its dialog id, title
// and size, and the last line hands the whole set on. Several dialogs begin with the same seven
// rows and therefore the same control ids, so one piece of procedure code can read computer, name
// and flag from any of them. Others have ids of their own for the names and the buttons and share
// only the flag controls.
constexpr USHORT kName = 260;  // names and texts
// The limit belongs to the row and not to the control id: IDE_PRTSET_EXTRA gets kField in kExtra
// but kName in kQueuePort and kSplSetPort.
constexpr USHORT kField = 40;  // numbers and the extra parameter of the port commands

// Two rows with no comma after the last, so each use adds its own. The dialogs with IDB_ button
// ids do not use it, because their buttons report other ids than DID_OK and DID_CANCEL.
#define OK_CANCEL                                                 \
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},              \
    {                                                             \
        CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0                \
    }

// Expands to seven rows: three labels, three entries and the "?" of the flag. The argument is just
// the first text of the name label; the label has an id, so a procedure can replace the text while
// the dialog is open. The "?" must stay last to follow the Flag entry.
#define COMPUTER_NAME_FLAG(nameLabel)                             \
    {CTL_LABEL, DID_NOID, "ComputerName", 0, 0},                        \
        {CTL_ENTRY, IDE_BIDI_COMPUTER, nullptr, kName, 0},        \
        {CTL_LABEL, IDT_BIDI_NAME, nameLabel, 0, 0},              \
        {CTL_ENTRY, IDE_BIDI_NAME, nullptr, kName, 0},            \
        {CTL_LABEL, DID_NOID, "Flag", 0, 0},                            \
        {CTL_ENTRY, IDE_BIDI_FLAG, nullptr, kField, 0},           \
    {                                                             \
        CTL_PUSHBUTTON, IDB_BIDI_FLAGLIST, "?", 0, 0              \
    }

// Thirteen rows: seven from the macro, two pairs of label and entry, and two buttons.
const DLGCONTROL kJob[] = {
    COMPUTER_NAME_FLAG("DeviceName"),
    {CTL_LABEL, DID_NOID, "InterpreterID", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_INTERPRETER, nullptr, kField, 0},
    {CTL_LABEL, DID_NOID, "JobID", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_JOBID, nullptr, kField, 0},
    OK_CANCEL,
};

// Six parameters follow the common rows, each in an entry of its own. Only ResponseType has a "?",
// with its own button id, so the procedure can tell it from the "?" of the flag.
const DLGCONTROL kResponse[] = {
    COMPUTER_NAME_FLAG("DeviceName"),
    {CTL_LABEL, DID_NOID, "ResponseType", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_RESPTYPE, nullptr, kField, 0},
    {CTL_PUSHBUTTON, IDB_PRTSET_RESPTYPE, "?", 0, 0},
    {CTL_LABEL, DID_NOID, "FirstChar", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_FIRSTCHAR, nullptr, kField, 0},
    {CTL_LABEL, DID_NOID, "LastChar", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_LASTCHAR, nullptr, kField, 0},
    {CTL_LABEL, DID_NOID, "LenFieldOffset", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_LENOFFSET, nullptr, kField, 0},
    {CTL_LABEL, DID_NOID, "LenFieldWidth", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_LENWIDTH, nullptr, kField, 0},
    {CTL_LABEL, DID_NOID, "Reserved", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_RESERVED, nullptr, kField, 0},
    OK_CANCEL,
};

// The two names have ids of this dialog, so code that reads IDE_BIDI_COMPUTER or IDE_BIDI_NAME
// finds nothing here. The flag entry and its "?" keep the common ids.
const DLGCONTROL kSw[] = {
    {CTL_LABEL, DID_NOID, "ComputerName", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_SW_COMPUTER, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "PortName", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_SW_PORT, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "Flag", 0, 0},
    {CTL_ENTRY, IDE_BIDI_FLAG, nullptr, kField, 0},
    {CTL_PUSHBUTTON, IDB_BIDI_FLAGLIST, "?", 0, 0},
    {CTL_LABEL, DID_NOID, "flJob", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_SW_FLJOB, nullptr, kField, 0},
    {CTL_LABEL, DID_NOID, "flDevice", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_SW_FLDEVICE, nullptr, kField, 0},
    {CTL_PUSHBUTTON, IDB_PRTSET_SW_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, IDB_PRTSET_SW_CANCEL, "CANCEL", 0, 0},
};

// Built like kSw, with one value field in place of two. Its names, wait field and buttons again
// have separate ids, so the two dialogs cannot stand in for each other.
const DLGCONTROL kPassthru[] = {
    {CTL_LABEL, DID_NOID, "ComputerName", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_PT_COMPUTER, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "PortName", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_PT_PORT, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "Flag", 0, 0},
    {CTL_ENTRY, IDE_BIDI_FLAG, nullptr, kField, 0},
    {CTL_PUSHBUTTON, IDB_BIDI_FLAGLIST, "?", 0, 0},
    {CTL_LABEL, DID_NOID, "PassthruWait", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_PT_WAIT, nullptr, kField, 0},
    {CTL_PUSHBUTTON, IDB_PRTSET_PT_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, IDB_PRTSET_PT_CANCEL, "CANCEL", 0, 0},
};

// Category and type are plain entries without a "?" list, so their values have to be typed as they
// are.
const DLGCONTROL kAlert[] = {
    {CTL_LABEL, DID_NOID, "ComputerName", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_AL_COMPUTER, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "PortName", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_AL_PORT, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "Flag", 0, 0},
    {CTL_ENTRY, IDE_BIDI_FLAG, nullptr, kField, 0},
    {CTL_PUSHBUTTON, IDB_BIDI_FLAGLIST, "?", 0, 0},
    {CTL_LABEL, DID_NOID, "ulCategory", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_AL_CATEGORY, nullptr, kField, 0},
    {CTL_LABEL, DID_NOID, "ulType", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_AL_TYPE, nullptr, kField, 0},
    {CTL_PUSHBUTTON, IDB_PRTSET_AL_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, IDB_PRTSET_AL_CANCEL, "CANCEL", 0, 0},
};

// Hour and minute are free text of up to 40 characters to the template. It sets no range, so an
// entry such as 99 can be typed and reaches whatever reads the field.
const DLGCONTROL kDrvsync[] = {
    COMPUTER_NAME_FLAG("PortName"),
    {CTL_LABEL, DID_NOID, "HOUR", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_HOUR, nullptr, kField, 0},
    {CTL_LABEL, DID_NOID, "MINUTE", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_MINUTE, nullptr, kField, 0},
    OK_CANCEL,
};

// The extra parameter takes 40 characters; the administration commands
// raise the limit to 260.
const DLGCONTROL kExtra[] = {
    COMPUTER_NAME_FLAG("PortName"),
    {CTL_LABEL, IDT_PRTSET_EXTRA, "Extra Param", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_EXTRA, nullptr, kField, 0},
    OK_CANCEL,
};

// The first extra field has the same id as in kExtra, and the second adds an id of its own. Both
// labels have ids too, so both texts can be changed for the command. Both entries take names and
// have the long limit from the start.
const DLGCONTROL kQueuePort[] = {
    COMPUTER_NAME_FLAG("ObjectName"),
    {CTL_LABEL, IDT_PRTSET_EXTRA, "DRIVERNAME", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_EXTRA, nullptr, kName, 0},
    {CTL_LABEL, IDT_PRTSET_EXTRA2, "PORT", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_EXTRA2, nullptr, kName, 0},
    OK_CANCEL,
};

// Mixes two sets of ids: computer, name, level and buttons belong to this dialog, while the flag
// controls and the extra parameter use the ids of the other dialogs. The name label can be
// changed, but through IDT_PRTSET_SP_NAME and not IDT_BIDI_NAME.
const DLGCONTROL kSplSetPort[] = {
    {CTL_LABEL, DID_NOID, "pszComputerName:", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_SP_COMPUTER, nullptr, kName, 0},
    {CTL_LABEL, IDT_PRTSET_SP_NAME, "pszPortName:", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_SP_NAME, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "Flag", 0, 0},
    {CTL_ENTRY, IDE_BIDI_FLAG, nullptr, kField, 0},
    {CTL_PUSHBUTTON, IDB_BIDI_FLAGLIST, "?", 0, 0},
    {CTL_LABEL, DID_NOID, "ulLevel", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_SP_LEVEL, nullptr, kField, 0},
    {CTL_LABEL, IDT_PRTSET_EXTRA, "Extra Param", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_EXTRA, nullptr, kName, 0},
    {CTL_PUSHBUTTON, IDB_PRTSET_SP_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, IDB_PRTSET_SP_CANCEL, "CANCEL", 0, 0},
};

// Driver and device go into one entry, joined as the label shows, so the template does not
// separate them.
const DLGCONTROL kCopyJob[] = {
    COMPUTER_NAME_FLAG("QueueName"),
    {CTL_LABEL, DID_NOID, "Driver.DeviceName", 0, 0},
    {CTL_ENTRY, IDE_PRTSET_DRIVER, nullptr, kName, 0},
    OK_CANCEL,
};

// Thirteen pairs of label and entry, three "?" buttons and the two closing buttons make 31 rows.
// Each "?" follows its entry and has its own id, which tells the procedure which of the three
// values is being chosen. The number fields have the long limit as well, so the template does not
// mark which entries are numbers.
const DLGCONTROL kOpen[] = {
    {CTL_LABEL, DID_NOID, "DeviceName", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_DEVICE, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "FileAttrib", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_FILEATTRIB, nullptr, kName, 0},
    {CTL_PUSHBUTTON, IDB_PRTOPEN_FILEATTRIB, "?", 0, 0},
    {CTL_LABEL, DID_NOID, "OpenFlag", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_OPENFLAG, nullptr, kName, 0},
    {CTL_PUSHBUTTON, IDB_PRTOPEN_OPENFLAG, "?", 0, 0},
    {CTL_LABEL, DID_NOID, "OpenMode", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_OPENMODE, nullptr, kName, 0},
    {CTL_PUSHBUTTON, IDB_PRTOPEN_OPENMODE, "?", 0, 0},
    {CTL_LABEL, DID_NOID, "Version", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_VERSION, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "JobId", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_JOBID, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "UserName", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_USER, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "FormName", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_FORM, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "DriverName", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_DRIVER, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "Interpreter", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_INTERPRETER, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "LogicalUnit", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_LOGICALUNIT, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "StartPage", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_STARTPAGE, nullptr, kName, 0},
    {CTL_LABEL, DID_NOID, "EndPage", 0, 0},
    {CTL_ENTRY, IDE_PRTOPEN_ENDPAGE, nullptr, kName, 0},
    OK_CANCEL,
};

// The data is typed into a multi-line field, for which the row gives no limit (0). The byte count
// is a separate entry and does not follow the text by itself.
const DLGCONTROL kAbortDoc[] = {
    {CTL_LABEL, DID_NOID, "hdevice", 0, 0},
    {CTL_ENTRY, IDE_PRTDOC_HDEVICE, nullptr, kField, 0},
    {CTL_LABEL, DID_NOID, "pchData", 0, 0},
    {CTL_MLE, IDM_PRTDOC_DATA, nullptr, 0, CTLS_WIDE},
    {CTL_LABEL, DID_NOID, "cbData", 0, 0},
    {CTL_ENTRY, IDE_PRTDOC_CBDATA, nullptr, kField, 0},
    OK_CANCEL,
};

// Uses the same handle id as kAbortDoc, so the handle can be shown and read by the same code in
// both dialogs.
const DLGCONTROL kNewPage[] = {
    {CTL_LABEL, DID_NOID, "hDevice", 0, 0},
    {CTL_ENTRY, IDE_PRTDOC_HDEVICE, nullptr, kField, 0},
    {CTL_LABEL, DID_NOID, "PageNumber", 0, 0},
    {CTL_ENTRY, IDE_PRTDOC_PAGE, nullptr, kField, 0},
    OK_CANCEL,
};

// The one link between a dialog id and its controls: a table left out here belongs to no dialog.
// Where a title names a command, the dialog shows it even if its procedure sets none.
const DLGRESOURCE kBidiSetDialogs[] = {
    {IDD_PRTSET_JOB, "PrtSet", 240, 130, CONTROLS(kJob)},
    {IDD_PRTSET_RESPONSE, "PrtSet [ BIDI_RESPONSE_FMT ]", 240, 190, CONTROLS(kResponse)},
    {IDD_PRTSET_SW, "PrtSet [ BIDI_SET_SW]", 240, 130, CONTROLS(kSw)},
    {IDD_PRTSET_PASSTHRU, "PrtSet", 240, 110, CONTROLS(kPassthru)},
    {IDD_PRTSET_ALERT, "PrtSet", 240, 130, CONTROLS(kAlert)},
    {IDD_PRTSET_DRVSYNC, "PrtSet [ BIDI_SET_DRVSYNC_TIME]", 240, 130, CONTROLS(kDrvsync)},
    {IDD_PRTSET_EXTRA, "PrtSet", 260, 120, CONTROLS(kExtra)},
    {IDD_PRTSET_QUEUEPORT, "PrtSet", 260, 140, CONTROLS(kQueuePort)},
    {IDD_PRTSET_SPLSETPORT, "PrtSet [ BIDI_SPLSETPORT ]", 260, 140, CONTROLS(kSplSetPort)},
    {IDD_PRTSET_COPYJOB, "PrtSet", 240, 120, CONTROLS(kCopyJob)},
    {IDD_PRTOPEN, "PrtOpen", 260, 280, CONTROLS(kOpen)},
    {IDD_PRTABORTDOC, "PrtAbortDoc ", 240, 150, CONTROLS(kAbortDoc)},
    {IDD_PRTNEWPAGE, "PrtNewPage", 200, 90, CONTROLS(kNewPage)},
};

} // namespace

// Comes after the resource table because it names it, and outside the unnamed namespace that keeps
// the tables local.
PRNPROBE_DIALOG_FAMILY(kBidiSetDialogs);
