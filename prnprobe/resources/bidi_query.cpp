// BIDI dialogs with input data: the multiple-choice list (9028), the
// pass-through (9030), interpreter (9038), job-list (9041), port-from-queue
// (9046), font (9047), status and alert-wait (9049) and bin (8790) dialogs,
// and the two bad-parameter checks (8800, 8810).
#include "resources/resources.h"

#include "bidi/bidi_ids.h"
#include "bidi/prtdialogs.h"

#include <calyx/win.h>

namespace {

// Holds the layouts of the BIDI dialogs that take input, as constant tables without any logic.
// Each control table lists its rows in order; macros supply the rows that several dialogs have in
// common. The resource table then joins each control table to a dialog id, a title and a size, and
// the macro at the end hands that table on. The procedures meet these layouts only through the
// control ids, so a row may get another text or limit freely, but a changed id must change in the
// procedure too.
const DLGCONTROL kChoiceMux[] = {
    {CTL_LISTBOX, IDL_CHOICE_MUX, nullptr, 0, CTLS_WIDE | CTLS_MULTIPLESEL},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

// The Flag field's "?" follows the field, so the window shows it beside it.
#define FLAG_BUTTON {CTL_PUSHBUTTON, IDB_BIDI_FLAGLIST, "?", 0, 0}

// The rows every command dialog starts with.
#define NAME_ROWS(label)                                                                                           \
    {CTL_LABEL, DID_NOID, "ComputerName", 0, 0}, {CTL_ENTRY, IDE_BIDI_COMPUTER, nullptr, BIDI_FIELD_CHARS, 0},          \
        {CTL_LABEL, DID_NOID, label, 0, 0}, {CTL_ENTRY, IDE_BIDI_NAME, nullptr, BIDI_FIELD_CHARS, 0},                   \
        {CTL_LABEL, DID_NOID, "Flag", 0, 0}, {CTL_ENTRY, IDE_BIDI_FLAG, nullptr, BIDI_FIELD_CHARS, 0}, FLAG_BUTTON

// Expands to two rows without a closing comma, so the table that uses it writes the comma itself.
// It suits only dialogs whose procedure expects DID_OK and DID_CANCEL; the tables with button ids
// of their own write the two rows out.
#define OK_CANCEL                                                                                                  \
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT}, {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0}


// NAME_ROWS gives seven rows, so this table has thirteen: seven, four for the data and its length,
// and two buttons. The length is a field of its own, so it can be typed to differ from the length
// of the text.
const DLGCONTROL kPassThru[] = {
    NAME_ROWS("DeviceName"),
    {CTL_LABEL, DID_NOID, "InData", 0, 0},
    {CTL_MLE, IDE_PASSTHRU_INDATA, nullptr, 0, CTLS_WIDE},
    {CTL_LABEL, DID_NOID, "cbInData", 0, 0},
    {CTL_ENTRY, IDE_PASSTHRU_CBINDATA, nullptr, BIDI_FIELD_CHARS, 0},
    OK_CANCEL,
};

// The value label is set for each command.
const DLGCONTROL kInterpreter[] = {
    NAME_ROWS("DeviceName"),
    {CTL_LABEL, IDT_BIDI_VALUE, "InterpreterID", 0, 0},
    {CTL_ENTRY, IDE_BIDI_VALUE, nullptr, BIDI_FIELD_CHARS, 0},
    OK_CANCEL,
};

// The interpreter number uses IDE_BIDI_VALUE, the same control id as in the interpreter and font
// dialogs. Its label has no id of its own here, so its text stays as written, unlike the one in
// kInterpreter.
const DLGCONTROL kJobs[] = {
    NAME_ROWS("DeviceName"),
    {CTL_LABEL, DID_NOID, "InterpreterID", 0, 0},
    {CTL_ENTRY, IDE_BIDI_VALUE, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "JobID", 0, 0},
    {CTL_ENTRY, IDE_JOBS_JOBID, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "MaxJobs", 0, 0},
    {CTL_ENTRY, IDE_JOBS_MAXJOBS, nullptr, BIDI_FIELD_CHARS, 0},
    OK_CANCEL,
};

// The name label is set for each command.
const DLGCONTROL kPortFromQ[] = {
    {CTL_LABEL, DID_NOID, "pszComputerName:", 0, 0},
    {CTL_ENTRY, IDE_PFQ_COMPUTER, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, IDT_PFQ_NAME, "pszPortName:", 0, 0},
    {CTL_ENTRY, IDE_PFQ_NAME, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "Flag", 0, 0},
    {CTL_ENTRY, IDE_BIDI_FLAG, nullptr, BIDI_FIELD_CHARS, 0},
    FLAG_BUTTON,
    {CTL_LABEL, DID_NOID, "ulLevel:", 0, 0},
    {CTL_ENTRY, IDE_PFQ_LEVEL, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_PUSHBUTTON, IDB_PFQ_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, IDB_PFQ_CANCEL, "Cancel", 0, 0},
};

// Differs from the job list in what follows the interpreter number: a single FontID field instead
// of JobID and MaxJobs.
const DLGCONTROL kFonts[] = {
    NAME_ROWS("DeviceName"),
    {CTL_LABEL, DID_NOID, "InterpreterID", 0, 0},
    {CTL_ENTRY, IDE_BIDI_VALUE, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "FontID", 0, 0},
    {CTL_ENTRY, IDE_FONTS_FONTID, nullptr, BIDI_FIELD_CHARS, 0},
    OK_CANCEL,
};

// The flags label reads "QueryFlags" for the alert wait.
const DLGCONTROL kStatus[] = {
    NAME_ROWS("DeviceName"),
    {CTL_LABEL, IDT_STATUS_FLAGS, "StatusFlags", 0, 0},
    {CTL_ENTRY, IDE_STATUS_FLAGS, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_PUSHBUTTON, IDB_STATUS_FLAGLIST, "?", 0, 0},
    OK_CANCEL,
};

// Computer, port, interpreter and both buttons have ids of this dialog alone, so NAME_ROWS and
// OK_CANCEL do not fit. The Flag entry and its "?" keep the common ids, so code that works on
// those two ids finds them here as well.
const DLGCONTROL kBins[] = {
    {CTL_LABEL, DID_NOID, "ComputerName", 0, 0},
    {CTL_ENTRY, IDE_BINS_COMPUTER, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "PortName", 0, 0},
    {CTL_ENTRY, IDE_BINS_PORT, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "Flag", 0, 0},
    {CTL_ENTRY, IDE_BIDI_FLAG, nullptr, BIDI_FIELD_CHARS, 0},
    FLAG_BUTTON,
    {CTL_LABEL, DID_NOID, "InterpreterID", 0, 0},
    {CTL_ENTRY, IDE_BINS_INTERPRETER, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "BinID", 0, 0},
    {CTL_ENTRY, IDE_BINS_BINID, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_PUSHBUTTON, IDB_BINS_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, IDB_BINS_CANCEL, "Cancel", 0, 0},
};

// The type and the command are picked from lists instead of typed. The template puts no items into
// them, so they are empty until code fills them. There is no Flag field.
const DLGCONTROL kBadQuery[] = {
    {CTL_LABEL, DID_NOID, "ComputerName:", 0, 0},
    {CTL_ENTRY, IDE_BADQ_COMPUTER, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "PortName:", 0, 0},
    {CTL_ENTRY, IDE_BADQ_PORT, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "ulType", 0, 0},
    {CTL_LISTBOX, IDL_BADQ_TYPE, nullptr, 0, 0},
    {CTL_LABEL, DID_NOID, "ulCommand", 0, 0},
    {CTL_LISTBOX, IDL_BADQ_COMMAND, nullptr, 0, 0},
    {CTL_LABEL, DID_NOID, "pInData", 0, 0},
    {CTL_ENTRY, IDE_BADQ_INDATA, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "cbInData", 0, 0},
    {CTL_ENTRY, IDE_BADQ_CBINDATA, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_PUSHBUTTON, IDB_BADQ_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, IDB_BADQ_CANCEL, "CANCEL", 0, 0},
};

// Has the same rows in the same order as kBadQuery, but each field, list and button has its own
// id. A procedure written for one set of ids does not find the controls of the other.
const DLGCONTROL kBadSet[] = {
    {CTL_LABEL, DID_NOID, "ComputerName:", 0, 0},
    {CTL_ENTRY, IDE_BADS_COMPUTER, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "PortName:", 0, 0},
    {CTL_ENTRY, IDE_BADS_PORT, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "ulType", 0, 0},
    {CTL_LISTBOX, IDL_BADS_TYPE, nullptr, 0, 0},
    {CTL_LABEL, DID_NOID, "ulCommand", 0, 0},
    {CTL_LISTBOX, IDL_BADS_COMMAND, nullptr, 0, 0},
    {CTL_LABEL, DID_NOID, "pInData", 0, 0},
    {CTL_ENTRY, IDE_BADS_INDATA, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_LABEL, DID_NOID, "cbInData", 0, 0},
    {CTL_ENTRY, IDE_BADS_CBINDATA, nullptr, BIDI_FIELD_CHARS, 0},
    {CTL_PUSHBUTTON, IDB_BADS_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, IDB_BADS_CANCEL, "CANCEL", 0, 0},
};

// A control table takes effect only through its row here, so a new dialog needs both. Several rows
// carry the bare title "PrtQuery"; the others name their command or check in the title.
const DLGRESOURCE kBidiQueryDialogs[] = {
    {IDD_CHOICE_MUX, "Choices ?", 160, 140, CONTROLS(kChoiceMux)},
    {IDD_PASSTHRU, "PrtQuery [ BIDI_PASSTHRU ]", 260, 170, CONTROLS(kPassThru)},
    {IDD_INTERPRETER, "PrtQuery", 240, 120, CONTROLS(kInterpreter)},
    {IDD_JOBS, "PrtQuery", 240, 150, CONTROLS(kJobs)},
    {IDD_PORTFROMQ, "PrtQuery", 240, 120, CONTROLS(kPortFromQ)},
    {IDD_FONTS, "PrtQuery [ BIDI_Q_FONTS ]", 240, 130, CONTROLS(kFonts)},
    {IDD_STATUS, "PrtQuery [ BIDI_Q_STATUS ]", 240, 120, CONTROLS(kStatus)},
    {IDD_BINS, "PrtQuery", 240, 140, CONTROLS(kBins)},
    {IDD_BADQ, "Checking for Bad Parameters", 280, 150, CONTROLS(kBadQuery)},
    {IDD_BADS, "Checking for Bad Parameters", 280, 150, CONTROLS(kBadSet)},
};

} // namespace

// Stands outside the unnamed namespace and is the one place that hands the tables on. Their names
// are local to this file, so kStatus or kChoiceMux may be used for another table elsewhere.
PRNPROBE_DIALOG_FAMILY(kBidiQueryDialogs);
