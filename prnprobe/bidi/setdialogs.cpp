// The BIDI set and spooler-administration dialogs: the commands that send
// input data with PrtSet (and the two related queries of the copy-job
// driver and the port settings menu).
//
// Each dialog follows the pattern of every BIDI dialog: it empties the log
// when it opens (unless it keeps the log), takes its title and command
// from the menu command that opened it, fills its fields from the shared
// values, lets "?" pick the Flag from FlagList; on OK it reads the fields
// back, builds the command's input structure and hands the call to
// PrtUtilSet or PrtUtilQuery; Cancel sends nothing.
#include "bidi/bidi_set_ids.h"
#include "bidi/lists_set.h"
#include "bidi/prtdialogs.h"
#include "bidi/prtworker.h"
#include "bidi/set_fields.h"
#include "bidi/setdialogs.h"

#include <calyx/bidi.h>

#include <cstdio>
#include <cstring>

// The network address of the port-addition command (empty at start).
char vszNetAddr[NAME_CHARS] = "";

namespace {

// ---------------------------------------------------------------------------
// The pattern.

// Opening: the log is emptied unless the dialog keeps it; the title is set
// when the command has one.
void openDialog(HWND hwnd, PCSZ pszTitle, bool keepsLog) {
    // Only numlines, the working count, goes back to 0 here. The count copied into nlines by
    // sendAndEnd is not touched when the dialog opens, so it changes only once a call has been
    // made.
    if (!keepsLog)
        numlines = 0;
    // A null title leaves the text of the dialog template in place. That happens when rowOf found
    // no row, and with the response format dialog, which passes nullptr outright.
    if (pszTitle != nullptr)
        WinSetWindowText(hwnd, pszTitle);
}

// OK, once the fields are read and the input is built: the call goes to
// its worker with the Flag, the dialog ends and the log is published.
void sendAndEnd(HWND hwnd, bool set, PSZ pszName, ULONG ulCommand, PVOID pInData, ULONG cbInData, bool keepsLog) {
    // The Flag is not a parameter. It comes from the shared FlagList, so a caller has to run
    // ReadBidiFields over its BF_LIST row first, or the call goes out with the earlier choice.
    ULONG ulFlag = ChoiceListValue(FlagList);
    // Both workers take the same arguments, so the dialogs differ only in this switch. pInData
    // points at the caller's local variables in nearly all dialogs, so the worker has to be done
    // with the data, or have copied it, by the time it returns.
    if (set)
        PrtUtilSet(vszComputerName, pszName, ulFlag, ulCommand, pInData, cbInData);
    else
        PrtUtilQuery(vszComputerName, pszName, ulFlag, ulCommand, pInData, cbInData);
    // This runs after the worker has returned, so nlines takes in the lines logged up to then.
    // With keepsLog set, nlines stays as it is and only the repaint below is requested.
    if (!keepsLog)
        nlines = numlines;
    WinDismissDlg(hwnd, 0);
    // The message is posted, not sent: it waits in the queue of vhwnd until this procedure has
    // returned. By then nlines is already set, which is why the copy stands before this line.
    WinPostMsg(vhwnd, UM_REPAINT_LOG, MPVOID, MPVOID);
}

// A dialog opened by a command it has no row for sends nothing.
void endWithoutCall(HWND hwnd) { WinDismissDlg(hwnd, 0); }

// Finds the table row for a menu command by a linear search. N is deduced from the array, so a
// table can grow without a count to maintain. For example, rowOf(kJobCommands, 8351) passes two
// rows and returns the BIDI_HOLDJOB row. If an id were listed twice, the first row would win.
template <class Row, size_t N> const Row *rowOf(const Row (&table)[N], ULONG idMenu) {
    for (const Row &r : table)
        if (r.idMenu == idMenu)
            return &r;
    // Callers must expect this null: they open the dialog without a title of its own, and most of
    // them refuse the call on OK.
    return nullptr;
}

// The row a dialog was opened with, kept in its window word.
template <class Row> const Row *keptRow(HWND hwnd) { return static_cast<const Row *>(WinQueryWindowPtr(hwnd, QWL_USER)); }
// The const_cast is needed only because the window word holds a plain pointer; keptRow puts the
// const back. The rows live in static tables, so the pointer stays good for as long as the dialog
// exists. The word carries no type, so keptRow must be asked for the same Row type that was stored
// here.
template <class Row> void keepRow(HWND hwnd, const Row *row) { WinSetWindowPtr(hwnd, QWL_USER, const_cast<Row *>(row)); }

// ---------------------------------------------------------------------------
// Job control (9052).

// A menu row of a dialog that serves several commands: its title and the
// command it sends.
struct TitledCommand {
    // Compared with ulIndex when the dialog opens, so it must equal the id of the menu item that
    // leads to the dialog.
    ULONG idMenu;
    PCSZ pszTitle;
    ULONG ulCommand;
};

// The five commands take the same SETJOBIN input, so a row needs nothing but its title and command
// code.
const TitledCommand kJobCommands[] = {
    {8349, "PrtSet [ BIDI_STARTJOB ]", BIDI_STARTJOB},
    {8350, "PrtSet [ BIDI_ENDJOB ]", BIDI_ENDJOB},
    {8351, "PrtSet [ BIDI_HOLDJOB ]", BIDI_HOLDJOB},
    {8352, "PrtSet [ BIDI_RELEASEJOB ]", BIDI_RELEASEJOB},
    {8353, "PrtSet [ BIDI_CANCELJOB ]", BIDI_CANCELJOB},
};

// The same table drives both directions: FillBidiFields shows these values and ReadBidiFields
// writes them back. The kind in each row has to fit the variable behind the pointer, BF_ULONG for
// a ULONG and BF_TEXT for a character buffer, because the table points at variables of different
// types.
const BIDIFIELD kJobFields[] = {
    {IDE_BIDI_COMPUTER, BF_TEXT, vszComputerName, BIDI_FIELD_CHARS},
    {IDE_BIDI_NAME, BF_TEXT, vszPortName, BIDI_FIELD_CHARS},
    {IDE_BIDI_FLAG, BF_LIST, FlagList, BIDI_FIELD_CHARS},
    {IDE_PRTSET_INTERPRETER, BF_ULONG, &ulInterpreterID, BIDI_FIELD_CHARS},
    {IDE_PRTSET_JOBID, BF_ULONG, &ulJobIdGlobal, BIDI_FIELD_CHARS},
};

// ---------------------------------------------------------------------------
// Response format (9087): the structure is kept whole between uses.

struct ResponseFields {
    // Shown and read as a plain number, though "?" can fill it from ResponseList. The OK branch
    // hands the number back to that list.
    ULONG flResponseType;
    BYTE bFirstChar;
    BYTE bLastChar;
    USHORT usLenFieldOffset;
    USHORT usLenFieldWidth;
    USHORT usReserved;
};
// The dialog does not reset this on opening, so the values of the last OK are offered again. After
// Cancel the earlier values remain, since the fields are read back only on OK.
ResponseFields g_response = {0, 0, 0, 0, 0, 0};

// The rows point into single members of g_response, so the kinds follow the member types: BF_CHAR
// for the two BYTE members, BF_USHORT for the USHORT ones. Changing a member's type means changing
// its row as well.
const BIDIFIELD kResponseFields[] = {
    {IDE_BIDI_COMPUTER, BF_TEXT, vszComputerName, BIDI_FIELD_CHARS},
    {IDE_BIDI_NAME, BF_TEXT, vszPortName, BIDI_FIELD_CHARS},
    {IDE_BIDI_FLAG, BF_LIST, FlagList, BIDI_FIELD_CHARS},
    {IDE_PRTSET_RESPTYPE, BF_ULONG, &g_response.flResponseType, BIDI_FIELD_CHARS},
    {IDE_PRTSET_FIRSTCHAR, BF_CHAR, &g_response.bFirstChar, BIDI_FIELD_CHARS},
    {IDE_PRTSET_LASTCHAR, BF_CHAR, &g_response.bLastChar, BIDI_FIELD_CHARS},
    {IDE_PRTSET_LENOFFSET, BF_USHORT, &g_response.usLenFieldOffset, BIDI_FIELD_CHARS},
    {IDE_PRTSET_LENWIDTH, BF_USHORT, &g_response.usLenFieldWidth, BIDI_FIELD_CHARS},
    {IDE_PRTSET_RESERVED, BF_USHORT, &g_response.usReserved, BIDI_FIELD_CHARS},
};

// ---------------------------------------------------------------------------
// Software settings (8770), pass-through start (8780), alert enable and
// disable (9500): values of their own, set anew each time they open.

ULONG g_flJob = 0, g_flDevice = 0;

// The computer and port controls have ids of this dialog's own, but the Flag keeps the common
// IDE_BIDI_FLAG, so the "?" handling is the same as in the other dialogs.
const BIDIFIELD kSwFields[] = {
    {IDE_PRTSET_SW_COMPUTER, BF_TEXT, vszComputerName, BIDI_FIELD_CHARS},
    {IDE_PRTSET_SW_PORT, BF_TEXT, vszPortName, BIDI_FIELD_CHARS},
    {IDE_BIDI_FLAG, BF_LIST, FlagList, BIDI_FIELD_CHARS},
    {IDE_PRTSET_SW_FLJOB, BF_ULONG, &g_flJob, BIDI_FIELD_CHARS},
    {IDE_PRTSET_SW_FLDEVICE, BF_ULONG, &g_flDevice, BIDI_FIELD_CHARS},
};

// The pass-through wait value, and the command the dialog was last opened
// for (the one it sends).
ULONG g_ulPassthruWait = 0;
// Takes the place of the row pointer that other dialogs keep in their window word. It outlives the
// dialog, and it starts at 0 until the dialog has been opened from a command in kPassthruCommands.
ULONG g_ulPassthruCommand = 0;

// BIDI_INIT_PROTCNV has no dialog of its own: the pass-through start
// dialog serves it and sends it with the wait value.
const TitledCommand kPassthruCommands[] = {
    {8369, "PrtSet [ BIDI_START_PASSTHRU]", BIDI_START_PASSTHRU},
    {8366, "PrtSet [ BIDI_INIT_PROTCNV]", BIDI_INIT_PROTCNV},
};

const BIDIFIELD kPassthruFields[] = {
    {IDE_PRTSET_PT_COMPUTER, BF_TEXT, vszComputerName, BIDI_FIELD_CHARS},
    {IDE_PRTSET_PT_PORT, BF_TEXT, vszPortName, BIDI_FIELD_CHARS},
    {IDE_BIDI_FLAG, BF_LIST, FlagList, BIDI_FIELD_CHARS},
    {IDE_PRTSET_PT_WAIT, BF_ULONG, &g_ulPassthruWait, BIDI_FIELD_CHARS},
};

// The opening code assigns the same 1 and 0 again before it fills the fields. A new default has to
// be changed there, as these initial values are overwritten before they are shown.
ULONG g_ulAlertCategory = 1, g_ulAlertType = 0;

// Enabling and disabling take the same PRTSETALERT input, so only the title and the command code
// vary.
const TitledCommand kAlertCommands[] = {
    {8374, "Prtset [BIDI_ENABLE_ALERT]", BIDI_ENABLE_ALERT},
    {8375, "PrtSet [BIDI_DISABLE_ALERT]", BIDI_DISABLE_ALERT},
};

// Besides the category and type, which are reset on each opening, the computer, port and Flag rows
// point at values shared with other dialogs, so an edit made here shows up there.
const BIDIFIELD kAlertFields[] = {
    {IDE_PRTSET_AL_COMPUTER, BF_TEXT, vszComputerName, BIDI_FIELD_CHARS},
    {IDE_PRTSET_AL_PORT, BF_TEXT, vszPortName, BIDI_FIELD_CHARS},
    {IDE_BIDI_FLAG, BF_LIST, FlagList, BIDI_FIELD_CHARS},
    {IDE_PRTSET_AL_CATEGORY, BF_ULONG, &g_ulAlertCategory, BIDI_FIELD_CHARS},
    {IDE_PRTSET_AL_TYPE, BF_ULONG, &g_ulAlertType, BIDI_FIELD_CHARS},
};

// ---------------------------------------------------------------------------
// Driver synchronisation time (9158): hour and minute kept between uses.

USHORT g_usSyncHours = 0, g_usSyncMinutes = 0;

// Both time rows have the kind BF_TIME and point at USHORT variables. The table does not say which
// is the hour; only the control id and the order in DRVSYNC_TIME tell them apart.
const BIDIFIELD kDrvsyncFields[] = {
    {IDE_BIDI_COMPUTER, BF_TEXT, vszComputerName, BIDI_FIELD_CHARS},
    {IDE_BIDI_NAME, BF_TEXT, vszPortName, BIDI_FIELD_CHARS},
    {IDE_BIDI_FLAG, BF_LIST, FlagList, BIDI_FIELD_CHARS},
    {IDE_PRTSET_HOUR, BF_TIME, &g_usSyncHours, BIDI_FIELD_CHARS},
    {IDE_PRTSET_MINUTE, BF_TIME, &g_usSyncMinutes, BIDI_FIELD_CHARS},
};

// ---------------------------------------------------------------------------
// Extra-parameter dialog (9150).

#define EXTRA_CHARS 259 // the extra parameter is read up to this many characters

// One row describes both how the dialog looks for a command and how its input is sent. The labels
// and the title are used on opening, and the value buffer, command code and text switch on OK.
struct ExtraCommand {
    ULONG idMenu;
    PCSZ pszTitle;
    ULONG ulCommand;
    PCSZ pszLabel;
    // Points at a shared buffer, not at a constant: its content is shown on opening, overwritten
    // on OK and then passed to the worker as the object name.
    char *pszValue; // NAME_CHARS
    PCSZ pszExtraLabel;
    bool text;  // the extra goes as a text, else as one ULONG
    // Changes only the length limit of the entry field. Whether the extra is sent as text is
    // decided by the text member alone.
    bool admin; // a spooler-administration command: the field takes 260 characters
};

// The BIDI rows use the shared port or queue name, while the SPLR rows all use vszControl. A name
// entered for one administration command is therefore offered again by the next, even if that one
// deals with another kind of object.
const ExtraCommand kExtraCommands[] = {
    {8393, "PrtSet [ BIDI_SET_PORTSTATUS ]", BIDI_SET_PORTSTATUS, "PortName", vszPortName, "ulPortStatusID", false,
     false},
    {8398, "PrtSet [ BIDI_SET_IPC_TIMEOUT ]", BIDI_SET_IPC_TIMEOUT, "PortName", vszPortName, "ulIPCTimeout", false,
     false},
    {8900, "PrtSet [ BIDI_SET_DEST_Q ]", BIDI_SET_DEST_Q, "PortName", vszPortName, "QueueName", true, false},
    {8902, "PrtSet [ BIDI_SET_SEPTRAY_SUPPORT ]", BIDI_SET_SEPTRAY_SUPPORT, "QueueName", vszQueueName, "SepTray",
     false, false},
    {4013, "PrtSet [ SPLR_CREATE_QUEUE ]", SPLR_CREATE_QUEUE, "Queue Name", vszControl, "Input String", true, true},
    {4017, "PrtSet [ SPLR_ADD_PORT ]", SPLR_ADD_PORT, "Port Name", vszControl, "Input String", true, true},
    {4021, "PrtSet [ SPLR_ADD_PROTOCNV ]", SPLR_ADD_PROTOCNV, "ConverterName", vszControl, "CNVFILE;BASECNV=", true,
     true},
    {4022, "PrtSet [ SPLR_ADD_PRINTERPANEL ]", SPLR_ADD_PRINTERPANEL, "PrinterPanel", vszControl, "Panel DLL Name",
     true, true},
    {4023, "PrtSet [ SPLR_DELETE_PROTOCNV ]", SPLR_DELETE_PROTOCNV, "ConverterName", vszControl, "[BASECNV=NPAP]",
     true, true},
    {4024, "PrtSet [ SPLR_DELETE_PRINTERPANEL ]", SPLR_DELETE_PRINTERPANEL, "PrinterPanel", vszControl,
     "Extra Input", true, true},
};

// ---------------------------------------------------------------------------
// Queue creation and port addition by fields (9163).

struct QueuePortCommand {
    // Matched against ulIndex. The text sent is built from two parts, each with a label, a shared
    // value buffer and a key, and the parts go out in the order of the members here.
    ULONG idMenu;
    PCSZ pszTitle;
    ULONG ulCommand;
    PCSZ pszLabel1;
    char *pszValue1; // NAME_CHARS
    // Used directly as the format of snprintf with the value as the only argument, so it must
    // contain exactly one %s and no other conversion.
    PCSZ pszKey1;    // its part of the text
    PCSZ pszLabel2;
    char *pszValue2;
    PCSZ pszKey2;
};

// Queue creation ends its text after the port without a semicolon; port
// addition ends each part with one.
const QueuePortCommand kQueuePortCommands[] = {
    {4012, "PrtSet [ SPLR_CREATE_QUEUE ]", SPLR_CREATE_QUEUE, "DRIVERNAME", vszDriverName, "DRIVERNAME=%s;", "PORT",
     vszPortName, "PORT=%s"},
    {4016, "PrtSet [ SPLR_ADD_PORT ]", SPLR_ADD_PORT, "NETADDR", vszNetAddr, "NETADDR=%s;", "PORTDRIVER",
     vszPortDriverName, "PORTDRIVER=%s;"},
};

// ---------------------------------------------------------------------------
// Port settings (9115).

struct SetPortCommand {
    // All rows send the same BIDI_SPLSETPORT command, so the menu id selects a parameter number
    // and the form of the value, not a command code.
    ULONG idMenu;
    PCSZ pszTitle;
    ULONG ulParmNum;
    PCSZ pszExtraLabel;
    // Must fit ulParmNum: it decides whether the OK branch writes characters or a binary ULONG
    // into the same area of SPLSETPORTIN.
    bool text; // the area holds a name (39 characters and a zero), else a number
};

// The extra label doubles as the name of the parameter being set, since the dialog has one value
// field for whichever row opened it.
const SetPortCommand kSetPortCommands[] = {
    {8907, "PrtSet [ BIDI_SPLSETPORT ] [ PRPO_MODE ]", PRPO_MODE, "PRPO_MODE", false},
    {8908, "PrtQuery [ BIDI_SPLSETPORT ] [ PRPO_PRIORITY ]", PRPO_PRIORITY, "PRPO_PRIORITY", false},
    {8909, "PrtQuery [ BIDI_SPLSETPORT ] [ PRPO_PORT_DRIVER ]", PRPO_PORT_DRIVER, "PRPO_PORT_DRIVER", true},
    {8910, "PrtQuery [ BIDI_SPLSETPORT ] [ PRPO_PROTOCOL_CVN ]", PRPO_PROTOCOL_CNV, "PRPO_PROTOCOL_CNV", true},
};

// Put back to 2 on every opening, so another level typed by the user holds for one call only.
ULONG g_ulSetPortLevel = 2;

const BIDIFIELD kSetPortFields[] = {
    {IDE_PRTSET_SP_COMPUTER, BF_TEXT, vszComputerName, BIDI_FIELD_CHARS},
    {IDE_PRTSET_SP_NAME, BF_TEXT, vszPortName, BIDI_FIELD_CHARS},
    {IDE_BIDI_FLAG, BF_LIST, FlagList, BIDI_FIELD_CHARS},
    {IDE_PRTSET_SP_LEVEL, BF_ULONG, &g_ulSetPortLevel, BIDI_FIELD_CHARS},
};

// ---------------------------------------------------------------------------
// Copy-job driver and driver unload (9066).

struct CopyJobCommand {
    ULONG idMenu;
    PCSZ pszTitle;
    ULONG ulCommand;
    // Chooses PrtUtilSet when true and PrtUtilQuery when false. The driver name is passed as input
    // data in both cases.
    bool set;
};

const CopyJobCommand kCopyJobCommands[] = {
    {8906, "PrtSet [BIDI_GET_COPYJOB_DRIVER]", BIDI_GET_COPYJOBDRIVER, false},
    {8905, "PrtSet [BIDI_UNLOAD_PRINTERDRIVER]", BIDI_UNLOAD_PRINTDRIVER, true},
};

// The common name control is bound to vszQueueName here, not to vszPortName as in the job table.
// The OK branch must pass the same buffer as the object name, or the edited name would not be the
// one used.
const BIDIFIELD kCopyJobFields[] = {
    {IDE_BIDI_COMPUTER, BF_TEXT, vszComputerName, BIDI_FIELD_CHARS},
    {IDE_BIDI_NAME, BF_TEXT, vszQueueName, BIDI_FIELD_CHARS},
    {IDE_BIDI_FLAG, BF_LIST, FlagList, BIDI_FIELD_CHARS},
    {IDE_PRTSET_DRIVER, BF_TEXT, vszDriverName, BIDI_FIELD_CHARS},
};

// A text and its terminating zero as a command's input: the length sent.
ULONG textLength(PCSZ psz) { return static_cast<ULONG>(strlen(psz) + 1); }

} // namespace

// ---------------------------------------------------------------------------
// Procedures

MRESULT EXPENTRY Prt_S_StartJob_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        // ulIndex is looked up once, on opening. From then on the kept row decides, so a later
        // change of that global cannot alter what OK sends.
        const TitledCommand *row = rowOf(kJobCommands, ulIndex);
        keepRow(hwnd, row);
        openDialog(hwnd, row != nullptr ? row->pszTitle : nullptr, false);
        FillBidiFields(hwnd, kJobFields, BIDI_FIELD_COUNT(kJobFields));
        // FALSE tells the dialog manager that the procedure has not moved the input focus itself,
        // so the focus goes to its default control.
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case DID_OK: {
            const TitledCommand *row = keptRow<TitledCommand>(hwnd);
            // Tested before the fields are read, so a dialog opened without a row leaves the
            // shared values unchanged too.
            if (row == nullptr) {
                endWithoutCall(hwnd);
                return 0;
            }
            ReadBidiFields(hwnd, kJobFields, BIDI_FIELD_COUNT(kJobFields));
            // The job id comes first in the structure and the interpreter second, the reverse of
            // their order in kJobFields. Both are plain ULONG values, so a swap here would compile
            // without complaint.
            SETJOBIN in = {ulJobIdGlobal, ulInterpreterID};
            sendAndEnd(hwnd, true, vszPortName, row->ulCommand, &in, sizeof in, false);
            return 0;
        }
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Prt_S_Reset_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Kept inside the procedure because no other dialog uses it. Two rows are lists, FlagList and
    // ResetList, and both have to be read back before their values are taken on OK.
    static const BIDIFIELD kFields[] = {
        {IDE_BIDI_COMPUTER, BF_TEXT, vszComputerName, BIDI_FIELD_CHARS},
        {IDE_BIDI_NAME, BF_TEXT, vszPortName, BIDI_FIELD_CHARS},
        {IDE_BIDI_FLAG, BF_LIST, FlagList, BIDI_FIELD_CHARS},
        {IDE_BIDI_STATUSFLAGS, BF_LIST, ResetList, BIDI_FIELD_CHARS},
    };
    switch (msg) {
    case WM_INITDLG:
        openDialog(hwnd, "PrtSet [ BIDI_RESET ]", false);
        // The template's label for this control is generic, so it is renamed to say that the list
        // holds reset types here.
        WinSetDlgItemText(hwnd, IDT_BIDI_STATUSFLAGS, "ResetType");
        FillBidiFields(hwnd, kFields, BIDI_FIELD_COUNT(kFields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case IDB_BIDI_STATUSFLAGS:
            PickListValue(hwnd, IDD_CHOICE_MUX, ChoiceDlgProcMux, ResetList, IDE_BIDI_STATUSFLAGS);
            return 0;
        case DID_OK: {
            ReadBidiFields(hwnd, kFields, BIDI_FIELD_COUNT(kFields));
            // The input of BIDI_RESET is a single ULONG. It is copied into a local variable
            // because the worker takes an address and a length.
            ULONG ulReset = ChoiceListValue(ResetList);
            sendAndEnd(hwnd, true, vszPortName, BIDI_RESET, &ulReset, sizeof ulReset, false);
            return 0;
        }
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Prt_S_Response_Fmt_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        openDialog(hwnd, nullptr, false);
        FillBidiFields(hwnd, kResponseFields, BIDI_FIELD_COUNT(kResponseFields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case IDB_PRTSET_RESPTYPE:
            // The picked value goes into the entry field, and on OK the number is taken from that
            // field. The user can therefore type over what was picked.
            PickListValue(hwnd, IDD_CHOICE_MUX, ChoiceDlgProcMux, ResponseList, IDE_PRTSET_RESPTYPE);
            return 0;
        case DID_OK: {
            ReadBidiFields(hwnd, kResponseFields, BIDI_FIELD_COUNT(kResponseFields));
            // The list is brought in line with the number from the field, so a typed value is not
            // lost when the list is next opened with "?".
            ChoiceListSetValue(ResponseList, g_response.flResponseType);
            PRTRESPONSE in;
            // The whole structure is sent, so it is zeroed first; any padding bytes then go out as
            // 0. The members are copied one by one, so ResponseFields need not have the layout of
            // PRTRESPONSE.
            memset(&in, 0, sizeof in);
            in.flResponseType = g_response.flResponseType;
            in.bFirstChar = g_response.bFirstChar;
            in.bLastChar = g_response.bLastChar;
            in.usLenFieldOffset = g_response.usLenFieldOffset;
            in.usLenFieldWidth = g_response.usLenFieldWidth;
            in.usReserved = g_response.usReserved;
            sendAndEnd(hwnd, true, vszPortName, BIDI_RESPONSE_FMT, &in, sizeof in, false);
            return 0;
        }
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Prt_S_SetSw_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        openDialog(hwnd, "PrtSet [ BIDI_SET_SW]", true);
        // The reset must stand before FillBidiFields, or the dialog would show the flags of its
        // previous use.
        g_flJob = 0;
        g_flDevice = 0;
        FillBidiFields(hwnd, kSwFields, BIDI_FIELD_COUNT(kSwFields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        // This dialog has its own button ids. DID_OK and DID_CANCEL have no case here, so they go
        // on to WinDefDlgProc.
        case IDB_PRTSET_SW_OK: {
            ReadBidiFields(hwnd, kSwFields, BIDI_FIELD_COUNT(kSwFields));
            PRTSW in = {g_flJob, g_flDevice};
            sendAndEnd(hwnd, true, vszPortName, BIDI_SET_SW, &in, sizeof in, true);
            return 0;
        }
        case IDB_PRTSET_SW_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Prt_S_Bidi_Start_Passthru_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        const TitledCommand *row = rowOf(kPassthruCommands, ulIndex);
        // Without a row the command of the previous opening stays in force, and OK then sends that
        // one. The title comes from the row alone, so in that case it remains the template's.
        if (row != nullptr)
            g_ulPassthruCommand = row->ulCommand;
        openDialog(hwnd, row != nullptr ? row->pszTitle : nullptr, true);
        g_ulPassthruWait = 0;
        FillBidiFields(hwnd, kPassthruFields, BIDI_FIELD_COUNT(kPassthruFields));
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case IDB_PRTSET_PT_OK: {
            // Stands in for the null-row test of the other dialogs. It stops a call when no known
            // command has been stored yet, as with the initial 0.
            if (g_ulPassthruCommand != BIDI_START_PASSTHRU && g_ulPassthruCommand != BIDI_INIT_PROTCNV) {
                endWithoutCall(hwnd);
                return 0;
            }
            ReadBidiFields(hwnd, kPassthruFields, BIDI_FIELD_COUNT(kPassthruFields));
            ULONG ulWait = g_ulPassthruWait;
            sendAndEnd(hwnd, true, vszPortName, g_ulPassthruCommand, &ulWait, sizeof ulWait, true);
            return 0;
        }
        case IDB_PRTSET_PT_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Prt_Q_Alert_Level_Proc1(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        const TitledCommand *row = rowOf(kAlertCommands, ulIndex);
        keepRow(hwnd, row);
        // The third argument keeps the lines already in the log, so the outcome of several alert
        // calls can be read one below the other.
        openDialog(hwnd, row != nullptr ? row->pszTitle : nullptr, true);
        g_ulAlertCategory = 1;
        g_ulAlertType = 0;
        FillBidiFields(hwnd, kAlertFields, BIDI_FIELD_COUNT(kAlertFields));
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case IDB_PRTSET_AL_OK: {
            const TitledCommand *row = keptRow<TitledCommand>(hwnd);
            if (row == nullptr) {
                endWithoutCall(hwnd);
                return 0;
            }
            ReadBidiFields(hwnd, kAlertFields, BIDI_FIELD_COUNT(kAlertFields));
            // Category first, then type. With the defaults left unchanged the structure sent is
            // {1, 0}.
            PRTSETALERT in = {g_ulAlertCategory, g_ulAlertType};
            sendAndEnd(hwnd, true, vszPortName, row->ulCommand, &in, sizeof in, true);
            return 0;
        }
        case IDB_PRTSET_AL_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Prt_Set_Drvsync_Time_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        openDialog(hwnd, "PrtSet [ BIDI_SET_DRVSYNC_TIME]", false);
        WinSetDlgItemText(hwnd, IDT_BIDI_NAME, "PortName");
        FillBidiFields(hwnd, kDrvsyncFields, BIDI_FIELD_COUNT(kDrvsyncFields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case DID_OK: {
            ReadBidiFields(hwnd, kDrvsyncFields, BIDI_FIELD_COUNT(kDrvsyncFields));
            // Hours first, then minutes: 14 and 30 in the fields give {14, 30}. The two globals
            // keep these values for the next opening.
            DRVSYNC_TIME in = {g_usSyncHours, g_usSyncMinutes};
            sendAndEnd(hwnd, true, vszPortName, BIDI_SET_DRVSYNC_TIME, &in, sizeof in, false);
            return 0;
        }
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Prt_BIDI_Extra_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        const ExtraCommand *row = rowOf(kExtraCommands, ulIndex);
        keepRow(hwnd, row);
        openDialog(hwnd, row != nullptr ? row->pszTitle : nullptr, false);
        WinSetDlgItemText(hwnd, IDE_BIDI_COMPUTER, vszComputerName);
        // Without a row there are no labels and no buffer to show. The remaining fields are still
        // filled, and OK then ends the dialog without a call.
        if (row != nullptr) {
            WinSetDlgItemText(hwnd, IDT_BIDI_NAME, row->pszLabel);
            WinSetDlgItemText(hwnd, IDE_BIDI_NAME, row->pszValue);
            WinSetDlgItemText(hwnd, IDT_PRTSET_EXTRA, row->pszExtraLabel);
            // Administration commands take long parameter strings, so the limit of the entry field
            // is raised to NAME_CHARS. For the other rows the field keeps the limit it was created
            // with.
            if (row->admin)
                WinSendDlgItemMsg(hwnd, IDE_PRTSET_EXTRA, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
        }
        ShowListValue(hwnd, IDE_BIDI_FLAG, FlagList);
        // The extra parameter has no shared variable behind it, so it begins empty each time,
        // whereas the object name is remembered.
        WinSetDlgItemText(hwnd, IDE_PRTSET_EXTRA, "");
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case DID_OK: {
            const ExtraCommand *row = keptRow<ExtraCommand>(hwnd);
            if (row == nullptr) {
                endWithoutCall(hwnd);
                return 0;
            }
            // Built at this point and not as a file-level table, because the name row has to point
            // at the buffer of the row that opened the dialog. The extra is left out and read
            // separately, as it may be far longer than BIDI_FIELD_CHARS.
            const BIDIFIELD fields[] = {
                {IDE_BIDI_COMPUTER, BF_TEXT, vszComputerName, BIDI_FIELD_CHARS},
                {IDE_BIDI_NAME, BF_TEXT, row->pszValue, BIDI_FIELD_CHARS},
                {IDE_BIDI_FLAG, BF_LIST, FlagList, BIDI_FIELD_CHARS},
            };
            ReadBidiFields(hwnd, fields, BIDI_FIELD_COUNT(fields));
            char szExtra[EXTRA_CHARS + 1];
            // The size passed includes the terminating zero: of a longer entry the first 259
            // characters are kept and the rest is cut off.
            WinQueryDlgItemText(hwnd, IDE_PRTSET_EXTRA, sizeof szExtra, szExtra);
            // The length sent includes the zero, so "ABC" goes out as 4 bytes and an empty field
            // as 1 byte. A numeric extra has the fixed size of one ULONG, whatever was typed.
            if (row->text) {
                sendAndEnd(hwnd, true, row->pszValue, row->ulCommand, szExtra, textLength(szExtra), false);
            } else {
                ULONG ulValue = static_cast<ULONG>(ReadNumber(szExtra));
                sendAndEnd(hwnd, true, row->pszValue, row->ulCommand, &ulValue, sizeof ulValue, false);
            }
            return 0;
        }
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Prt_CreateQueue_Or_AddPort_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        const QueuePortCommand *row = rowOf(kQueuePortCommands, ulIndex);
        keepRow(hwnd, row);
        // The row's title names the command, while the object name field below is the same for
        // both: it shows vszObjectName whether a queue or a port is being created.
        openDialog(hwnd, row != nullptr ? row->pszTitle : nullptr, false);
        WinSetDlgItemText(hwnd, IDT_BIDI_NAME, "ObjectName");
        WinSetDlgItemText(hwnd, IDE_BIDI_COMPUTER, vszComputerName);
        WinSetDlgItemText(hwnd, IDE_BIDI_NAME, vszObjectName);
        ShowListValue(hwnd, IDE_BIDI_FLAG, FlagList);
        if (row != nullptr) {
            WinSetDlgItemText(hwnd, IDT_PRTSET_EXTRA, row->pszLabel1);
            WinSetDlgItemText(hwnd, IDE_PRTSET_EXTRA, row->pszValue1);
            WinSetDlgItemText(hwnd, IDT_PRTSET_EXTRA2, row->pszLabel2);
            WinSetDlgItemText(hwnd, IDE_PRTSET_EXTRA2, row->pszValue2);
        }
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case DID_OK: {
            const QueuePortCommand *row = keptRow<QueuePortCommand>(hwnd);
            if (row == nullptr) {
                endWithoutCall(hwnd);
                return 0;
            }
            const BIDIFIELD fields[] = {
                {IDE_BIDI_COMPUTER, BF_TEXT, vszComputerName, BIDI_FIELD_CHARS},
                {IDE_BIDI_NAME, BF_TEXT, vszObjectName, BIDI_FIELD_CHARS},
                {IDE_BIDI_FLAG, BF_LIST, FlagList, BIDI_FIELD_CHARS},
                {IDE_PRTSET_EXTRA, BF_TEXT, row->pszValue1, BIDI_FIELD_CHARS},
                {IDE_PRTSET_EXTRA2, BF_TEXT, row->pszValue2, BIDI_FIELD_CHARS},
            };
            // Fills the two value buffers that the text is built from, so it must come before the
            // emptiness tests below. Those tests then see what the user left in the fields, not
            // what was shown on opening.
            ReadBidiFields(hwnd, fields, BIDI_FIELD_COUNT(fields));
            // Each part is at most 40 characters and its key.
            char szText[2 * (BIDI_FIELD_CHARS + 16)];
            // Counts the characters written so far, so the second part starts on the zero of the
            // first. The longest keys add 12 characters to their value, as in "DRIVERNAME=" plus
            // ";", which fits the 16 allowed for each part.
            size_t len = 0;
            // Needed when both values are empty: neither snprintf runs then, and textLength still
            // has to find a zero. In that case a single zero byte is sent.
            szText[0] = '\0';
            // An empty value drops its part together with the key. Driver "LASER" and port "LPT1"
            // give "DRIVERNAME=LASER;PORT=LPT1", 26 characters and 27 bytes with the zero; without
            // the driver only "PORT=LPT1" remains, 10 bytes.
            if (row->pszValue1[0] != '\0')
                len += snprintf(szText + len, sizeof szText - len, row->pszKey1, row->pszValue1);
            // snprintf returns the length the full text would have had, which can exceed the
            // space. The test keeps the unsigned subtraction sizeof szText - len from wrapping
            // round to a huge size.
            if (row->pszValue2[0] != '\0' && len < sizeof szText)
                snprintf(szText + len, sizeof szText - len, row->pszKey2, row->pszValue2);
            sendAndEnd(hwnd, true, vszObjectName, row->ulCommand, szText, textLength(szText), false);
            return 0;
        }
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY PrtSpl_Set_Port_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        const SetPortCommand *row = rowOf(kSetPortCommands, ulIndex);
        keepRow(hwnd, row);
        openDialog(hwnd, row != nullptr ? row->pszTitle : nullptr, false);
        WinSetDlgItemText(hwnd, IDT_PRTSET_SP_NAME, "pszPortName:");
        if (row != nullptr)
            WinSetDlgItemText(hwnd, IDT_PRTSET_EXTRA, row->pszExtraLabel);
        // Set before the fields are filled, so the dialog opens with level 2 whatever was used
        // last time.
        g_ulSetPortLevel = 2;
        FillBidiFields(hwnd, kSetPortFields, BIDI_FIELD_COUNT(kSetPortFields));
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case IDB_PRTSET_SP_OK: {
            const SetPortCommand *row = keptRow<SetPortCommand>(hwnd);
            if (row == nullptr) {
                endWithoutCall(hwnd);
                return 0;
            }
            ReadBidiFields(hwnd, kSetPortFields, BIDI_FIELD_COUNT(kSetPortFields));
            char szExtra[BIDI_FIELD_CHARS + 1];
            WinQueryDlgItemText(hwnd, IDE_PRTSET_EXTRA, sizeof szExtra, szExtra);
            SPLSETPORTIN in;
            // The structure is sent at its full size, while a number or a short name fills only
            // the start of the area. Zeroing it first keeps leftover stack contents out of the
            // call.
            memset(&in, 0, sizeof in);
            in.ulLevel = g_ulSetPortLevel;
            in.ulParmNum = row->ulParmNum;
            if (row->text) {
                // The area holds 39 characters and a zero (the same place for
                // the driver and the converter name).
                strncpy(in.u.driverName, szExtra, SPLSETPORT_NAME_CHARS - 1);
                // strncpy writes no zero of its own when the source has 39 characters or more, so
                // the last place is set explicitly.
                in.u.driverName[SPLSETPORT_NAME_CHARS - 1] = '\0';
            } else {
                ULONG ulValue = static_cast<ULONG>(ReadNumber(szExtra));
                // The number is copied as raw bytes to the start of the union, so this branch
                // serves mode and priority alike without asking which parameter the row names.
                memcpy(in.u.driverName, &ulValue, sizeof ulValue); // ulMode and ulPriority share the place
            }
            sendAndEnd(hwnd, true, vszPortName, BIDI_SPLSETPORT, &in, sizeof in, false);
            return 0;
        }
        case IDB_PRTSET_SP_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Prt_Get_CopyJob_Driver_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        const CopyJobCommand *row = rowOf(kCopyJobCommands, ulIndex);
        keepRow(hwnd, row);
        openDialog(hwnd, row != nullptr ? row->pszTitle : nullptr, false);
        FillBidiFields(hwnd, kCopyJobFields, BIDI_FIELD_COUNT(kCopyJobFields));
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case DID_OK: {
            const CopyJobCommand *row = keptRow<CopyJobCommand>(hwnd);
            if (row == nullptr) {
                endWithoutCall(hwnd);
                return 0;
            }
            ReadBidiFields(hwnd, kCopyJobFields, BIDI_FIELD_COUNT(kCopyJobFields));
            // The queue name is the object and the driver name the input, for the query as well as
            // for the set. An empty driver name still goes out as one zero byte.
            sendAndEnd(hwnd, row->set, vszQueueName, row->ulCommand, vszDriverName, textLength(vszDriverName),
                       false);
            return 0;
        }
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
