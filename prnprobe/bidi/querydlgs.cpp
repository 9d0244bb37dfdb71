// The BIDI query dialogs with input data.  Each follows the common pattern
// (bidi/dlgpattern.h): the menu command that opened it chooses its title
// and command from the table below, one field table fills the dialog and
// reads it back, and OK builds the command's input structure and hands the
// call to the worker.
#include "bidi/querydlgs.h"

#include "bidi/bidi_ids.h"
#include "bidi/prtworker.h"

#include <calyx/bidi.h>

#include <cstdio>
#include <cstring>

// Lets the user enter the input of a printer query or set call and sends it off. On opening, a
// dialog looks up its row in kCommands by dialog id and the shared ulIndex, keeps the row's
// address in its window word and shows the current values. On OK it fetches the row again, reads
// the fields back, builds the input block and passes it to BidiDlgSend. The typed values live in
// globals, so they outlast a dialog, and several dialogs share some of them. OK relies on
// WM_INITDLG having stored a row; without one it only closes the dialog.
ULONG ulPacketSize = 0;
ULONG ulMaxJobs = 0;
ULONG ulFontID = 0;
ULONG ulAlertHandle = 0;

namespace {

// The input-bins and output-bins dialog's numbers, reset each time it opens.
ULONG ulBinInterpreterID = 0;
ULONG ulBinID = 0;
// The level of the port-from-queue dialog, set each time it opens.
ULONG ulPortLevel = 1;

// The dialog id and cmd.idMenu together form the lookup key; callers get the address of cmd, not a
// copy.
struct DialogCommand {
    ULONG idDlg;
    PRTQUERYDLGCMD cmd;
};

// Not every column takes effect in every dialog. Only the pass-through and interpreter procedures
// read fSet; the others send FALSE. Bins, jobs, fonts and status use vszPortName directly, so
// another pszName in their rows changes nothing. Only the port-from-queue procedure reads ulLevel.
// A label is shown only where OpenCommand gets a label id: interpreter, status and port from
// queue. IDD_INTERPRETER rows must have a pulValue, because that procedure dereferences it without
// a check.
const DialogCommand kCommands[] = {
    {IDD_PASSTHRU, {8333, "PrtQuery [ BIDI_READ_PASSTHRU ]", BIDI_READ_PASSTHRU, FALSE, nullptr, vszPortName, nullptr, 0}},
    {IDD_PASSTHRU, {8348, "PrtSet   [ BIDI_SEND_PASSTHRU ]", BIDI_SEND_PASSTHRU, TRUE, nullptr, vszPortName, nullptr, 0}},
    {IDD_INTERPRETER,
     {8338, "PrtQuery [ BIDI_Q_INTERPRETER ]", BIDI_Q_INTERPRETER, FALSE, "InterpreterID", vszPortName,
      &ulInterpreterID, 0}},
    {IDD_INTERPRETER,
     {8361, "PrtSet [ BIDI_PACKET_SIZE]", BIDI_PACKET_SIZE, TRUE, "PacketSize", vszPortName, &ulPacketSize, 0}},
    {IDD_BINS, {8340, "PrtQuery [ BIDI_Q_OUTPUTBINS]", BIDI_Q_OUTPUTBINS, FALSE, nullptr, vszPortName, nullptr, 0}},
    {IDD_BINS, {8339, "PrtQuery [ BIDI_Q_INPUTBINS]", BIDI_Q_INPUTBINS, FALSE, nullptr, vszPortName, nullptr, 0}},
    {IDD_JOBS,
     {8343, "PrtQuery [ BIDI_Q_JOBS_COMPLETE ]", BIDI_Q_JOBS_COMPLETE, FALSE, nullptr, vszPortName, nullptr, 0}},
    {IDD_JOBS, {8344, "PrtQuery [ BIDI_Q_JOBS_QUEUED]", BIDI_Q_JOBS_QUEUED, FALSE, nullptr, vszPortName, nullptr, 0}},
    {IDD_FONTS, {8342, nullptr, BIDI_Q_FONTS, FALSE, nullptr, vszPortName, nullptr, 0}},
    {IDD_STATUS, {8345, nullptr, BIDI_Q_STATUS, FALSE, nullptr, vszPortName, nullptr, 0}},
    {IDD_STATUS, {8346, "PrtQuery [ BIDI_WAIT_ALERT ]", BIDI_WAIT_ALERT, FALSE, "QueryFlags", vszPortName, nullptr, 0}},
    {IDD_PORTFROMQ,
     {8394, "PrtQuery [ BIDI_Q_PORTSTATUS]", BIDI_Q_PORTSTATUS, FALSE, "pszPortName:", vszPortName, nullptr, 1}},
    {IDD_PORTFROMQ,
     {8395, "PrtQuery [ BIDI_GET_PORT_DESCRIPTION]", BIDI_GET_PORT_DESCRIPTION, FALSE, "pszPortName:", vszPortName,
      nullptr, 1}},
    {IDD_PORTFROMQ,
     {8396, "PrtQuery [ BIDI_SPLQUERYPORT]", BIDI_SPLQUERYPORT, FALSE, "pszPortName:", vszPortName, nullptr, 2}},
    {IDD_PORTFROMQ,
     {8384, "PrtQuery [ BIDI_GETPORTFROMQ]", BIDI_GETPORTFROMQ, FALSE, "pszQueueName:", vszQueueName, nullptr, 1}},
};

// WM_INITDLG of every dialog here: the row of the command that opened it
// (kept with the window), the log, the title and the label.
const PRTQUERYDLGCMD *OpenCommand(HWND hwnd, ULONG idDlg, LONG idLabel, BOOL fKeepLog) {
    // ulIndex is read only here, at opening. OK works from the stored row, so a later change of
    // ulIndex cannot switch an open dialog to another command.
    const PRTQUERYDLGCMD *pCmd = FindPrtQueryDlgCommand(idDlg, ulIndex);
    // The cast only satisfies the call's parameter type; nothing here writes through the pointer.
    // The row is in a static table, so its address stays valid as long as the window.
    WinSetWindowPtr(hwnd, QWL_USER, const_cast<PRTQUERYDLGCMD *>(pCmd));
    BidiDlgOpen(hwnd, pCmd != nullptr ? pCmd->pszTitle : nullptr, fKeepLog);
    // Both a label text and a control id are needed; dialogs that pass 0 as idLabel keep the
    // template's label even if their row has one.
    if (pCmd != nullptr && pCmd->pszLabel != nullptr && idLabel != 0)
        WinSetDlgItemText(hwnd, idLabel, pCmd->pszLabel);
    return pCmd;
}

// Gives back what OpenCommand stored, which is null when no row matched, so callers check it
// before they dereference it.
const PRTQUERYDLGCMD *CommandOf(HWND hwnd) {
    return static_cast<const PRTQUERYDLGCMD *>(WinQueryWindowPtr(hwnd, QWL_USER));
}

// OK of a dialog opened by a command it does not know: nothing is sent.
bool NoCommand(HWND hwnd, const PRTQUERYDLGCMD *pCmd) {
    // A true answer means the message is finished and the caller must return at once. It has to be
    // called before the first use of pCmd in an OK branch.
    if (pCmd != nullptr)
        return false;
    WinDismissDlg(hwnd, 0);
    return true;
}

// Works on true arrays only; on a pointer parameter it would divide the size of the pointer
// instead.
#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

// The fields most of these dialogs share: ComputerName, DeviceName, Flag.
#define NAME_FIELDS(pszName)                                                                                       \
    BIDI_TEXT_FIELD(IDE_BIDI_COMPUTER, vszComputerName), BIDI_TEXT_FIELD(IDE_BIDI_NAME, (pszName)),              \
        BIDI_LIST_FIELD(IDE_BIDI_FLAG, FlagList)

} // namespace

// Scans the table and answers the first row in which both ids match. Menu command 8340 is found
// with IDD_BINS, but with IDD_PASSTHRU the answer is null. The pointer leads into the static
// table, so the caller must not free it.
const PRTQUERYDLGCMD *FindPrtQueryDlgCommand(ULONG idDlg, ULONG idMenu) {
    for (const DialogCommand &row : kCommands)
        if (row.idDlg == idDlg && row.cmd.idMenu == idMenu)
            return &row.cmd;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Pass-through: the text area's text and a terminating zero, as many
// characters as cbInData says.

MRESULT EXPENTRY Prt_Q_PassThru_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The table is built anew for each message but holds the addresses of the shared values, so it
    // always works on their present contents. The data text and its count are not rows; they are
    // handled separately below.
    const BIDIFIELD fields[] = {NAME_FIELDS(vszPortName)};
    switch (msg) {
    case WM_INITDLG:
        OpenCommand(hwnd, IDD_PASSTHRU, 0, FALSE);
        FillBidiFields(hwnd, fields, COUNT(fields));
        BidiShowNumber(hwnd, IDE_PASSTHRU_CBINDATA, 0);
        WinSetDlgItemText(hwnd, IDE_PASSTHRU_INDATA, "");
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        // mp1 carries the control id in its low half and the notification code in its high half.
        // Each change of the text overwrites the count field with the new length, so a count
        // entered by hand lasts only until the next edit.
        if (SHORT1FROMMP(mp1) == IDE_PASSTHRU_INDATA && SHORT2FROMMP(mp1) == MLN_CHANGE) {
            ULONG cch = LONGFROMMR(WinSendDlgItemMsg(hwnd, IDE_PASSTHRU_INDATA, MLM_QUERYTEXTLENGTH, MPVOID, MPVOID));
            BidiShowNumber(hwnd, IDE_PASSTHRU_CBINDATA, cch);
            return 0;
        }
        break;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case DID_OK: {
            const PRTQUERYDLGCMD *pCmd = CommandOf(hwnd);
            if (NoCommand(hwnd, pCmd))
                return 0;
            ReadBidiFields(hwnd, fields, COUNT(fields));
            LONG n = static_cast<LONG>(BidiReadNumber(hwnd, IDE_PASSTHRU_CBINDATA));
            // A count of -1 is the way to send no input at all. A count of 0 is different: it
            // still sends one byte, the terminating zero.
            if (n == -1) {
                BidiDlgSend(hwnd, pCmd->fSet, pCmd->pszName, pCmd->ulCommand, nullptr, 0);
                return 0;
            }
            // n characters and the zero; a count below -1 or one too large
            // to allocate leaves nothing to send.
            PVOID pBlock = nullptr;
            // The range test comes before the allocation because the size is n + 1. For n = -2
            // that would be 0xFFFFFFFF as a ULONG, and for n = 0x7FFFFFFF it would be 0x80000000,
            // which turns negative when passed as the LONG length below. Both cases take the same
            // error path as a failed allocation.
            APIRET rc = n < -1 || n == 0x7FFFFFFF
                            ? static_cast<APIRET>(ERROR_NOT_ENOUGH_MEMORY)
                            : DosAllocMem(&pBlock, static_cast<ULONG>(n) + 1, PAG_COMMIT | PAG_READ | PAG_WRITE);
            if (rc != NO_ERROR) {
                char szMsg[64];
                // The text takes at most 17 characters plus 11 for a signed 32-bit number and the
                // zero, 29 in all, so it is never cut.
                snprintf(szMsg, sizeof szMsg, "DosAllocMem rc = %d", static_cast<int>(rc));
                DisplayPrtResults(szMsg, static_cast<ULONG>(strlen(szMsg)));
                // This path never reaches BidiDlgSend, so it brings nlines up to numlines, closes
                // the dialog and asks for the log to be repainted itself.
                nlines = numlines;
                WinDismissDlg(hwnd, 0);
                WinPostMsg(vhwnd, UM_REPAINT_LOG, MPVOID, MPVOID);
                return 0;
            }
            // DosAllocMem hands the block over zero-filled.
            ULONG cb = static_cast<ULONG>(n) + 1;
            // cb counts the zero as well. With the text HELLO, a count of 3 sends HEL and a zero,
            // 4 bytes; a count of 10 sends HELLO followed by 6 zero bytes, 11 in all.
            WinQueryDlgItemText(hwnd, IDE_PASSTHRU_INDATA, static_cast<LONG>(cb), static_cast<PSZ>(pBlock));
            BidiDlgSend(hwnd, pCmd->fSet, pCmd->pszName, pCmd->ulCommand, pBlock, cb);
            // The block can go at once, although the worker may still be running: PrtUtilQuery and
            // PrtUtilSet copy the input into the worker's own argument block.
            DosFreeMem(pBlock);
            return 0;
        }
        // Cancel skips ReadBidiFields, so edits typed into the text fields are not stored in the
        // shared values.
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

// ---------------------------------------------------------------------------
// Interpreter id or packet size: the value as one ULONG.

MRESULT EXPENTRY Prt_Q_Interpreter_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        // The value field is left out of the table here and shown separately, because which number
        // it stands for is known only from the row, and the row may be null.
        const PRTQUERYDLGCMD *pCmd = OpenCommand(hwnd, IDD_INTERPRETER, IDT_BIDI_VALUE, FALSE);
        const BIDIFIELD fields[] = {NAME_FIELDS(vszPortName)};
        FillBidiFields(hwnd, fields, COUNT(fields));
        if (pCmd != nullptr)
            BidiShowNumber(hwnd, IDE_BIDI_VALUE, *pCmd->pulValue);
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case DID_OK: {
            const PRTQUERYDLGCMD *pCmd = CommandOf(hwnd);
            if (NoCommand(hwnd, pCmd))
                return 0;
            // Built only after NoCommand, as it dereferences the row. The value field is stored
            // through pulValue: into ulInterpreterID for command 8338, into ulPacketSize for 8361.
            const BIDIFIELD fields[] = {NAME_FIELDS(pCmd->pszName), BIDI_NUMBER_FIELD(IDE_BIDI_VALUE, pCmd->pulValue)};
            ReadBidiFields(hwnd, fields, COUNT(fields));
            ULONG ulValue = *pCmd->pulValue;
            // fSet decides the kind of call: 8361 goes out as a set, 8338 as a query. The address
            // of a local is enough because the input is copied before the worker starts.
            BidiDlgSend(hwnd, pCmd->fSet, pCmd->pszName, pCmd->ulCommand, &ulValue, sizeof ulValue);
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

// ---------------------------------------------------------------------------
// Input and output bins: QBINS.  This dialog keeps the log.

MRESULT EXPENTRY Prt_Q_OutputBins_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // NAME_FIELDS does not fit here, since this template has its own ids for the computer and port
    // fields; only the flag field has the common one.
    const BIDIFIELD fields[] = {
        BIDI_TEXT_FIELD(IDE_BINS_COMPUTER, vszComputerName), BIDI_TEXT_FIELD(IDE_BINS_PORT, vszPortName),
        BIDI_LIST_FIELD(IDE_BIDI_FLAG, FlagList),
        BIDI_NUMBER_FIELD(IDE_BINS_INTERPRETER, &ulBinInterpreterID), BIDI_NUMBER_FIELD(IDE_BINS_BINID, &ulBinID)};
    switch (msg) {
    case WM_INITDLG:
        OpenCommand(hwnd, IDD_BINS, 0, TRUE);
        // The reset has to come before FillBidiFields, otherwise the dialog would open with the
        // numbers of its last use.
        ulBinInterpreterID = 0;
        ulBinID = 0;
        FillBidiFields(hwnd, fields, COUNT(fields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        // This dialog has its own button ids. DID_OK and DID_CANCEL are not handled here and go on
        // to WinDefDlgProc.
        case IDB_BINS_OK: {
            const PRTQUERYDLGCMD *pCmd = CommandOf(hwnd);
            if (NoCommand(hwnd, pCmd))
                return 0;
            ReadBidiFields(hwnd, fields, COUNT(fields));
            // Filled by position: the interpreter first, then the bin.
            QBINS qbins = {ulBinInterpreterID, ulBinID};
            // PrtUtilQuery publishes the lines the log already holds.
            BidiDlgSend(hwnd, FALSE, vszPortName, pCmd->ulCommand, &qbins, sizeof qbins);
            return 0;
        }
        case IDB_BINS_CANCEL:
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

// ---------------------------------------------------------------------------
// Jobs complete and queued: QUERYJOBIN.

MRESULT EXPENTRY Prt_Q_Jobs_Complete_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // ulInterpreterID is the same variable that the interpreter and fonts dialogs use, so an id
    // stored in one of them appears in the others when they open next. None of these three numbers
    // is reset on opening.
    const BIDIFIELD fields[] = {NAME_FIELDS(vszPortName), BIDI_NUMBER_FIELD(IDE_BIDI_VALUE, &ulInterpreterID),
                                BIDI_NUMBER_FIELD(IDE_JOBS_JOBID, &ulJobIdGlobal),
                                BIDI_NUMBER_FIELD(IDE_JOBS_MAXJOBS, &ulMaxJobs)};
    switch (msg) {
    case WM_INITDLG:
        OpenCommand(hwnd, IDD_JOBS, 0, FALSE);
        FillBidiFields(hwnd, fields, COUNT(fields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case DID_OK: {
            const PRTQUERYDLGCMD *pCmd = CommandOf(hwnd);
            if (NoCommand(hwnd, pCmd))
                return 0;
            ReadBidiFields(hwnd, fields, COUNT(fields));
            // The members are set by position, so this order must follow the declaration of
            // QUERYJOBIN. It has to come after ReadBidiFields, or the values of the previous OK
            // would be sent.
            QUERYJOBIN in = {ulInterpreterID, ulJobIdGlobal, ulMaxJobs};
            BidiDlgSend(hwnd, FALSE, vszPortName, pCmd->ulCommand, &in, sizeof in);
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

// ---------------------------------------------------------------------------
// Fonts: QUERYFONTSIN.  The title is the template's.

MRESULT EXPENTRY Prt_Q_Fonts_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const BIDIFIELD fields[] = {NAME_FIELDS(vszPortName), BIDI_NUMBER_FIELD(IDE_BIDI_VALUE, &ulInterpreterID),
                                BIDI_NUMBER_FIELD(IDE_FONTS_FONTID, &ulFontID)};
    switch (msg) {
    case WM_INITDLG:
        OpenCommand(hwnd, IDD_FONTS, 0, FALSE);
        FillBidiFields(hwnd, fields, COUNT(fields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case DID_OK: {
            const PRTQUERYDLGCMD *pCmd = CommandOf(hwnd);
            if (NoCommand(hwnd, pCmd))
                return 0;
            ReadBidiFields(hwnd, fields, COUNT(fields));
            // Takes the values just read back; the interpreter id precedes the font id, as the
            // structure is filled by position.
            QUERYFONTSIN in = {ulInterpreterID, ulFontID};
            BidiDlgSend(hwnd, FALSE, vszPortName, pCmd->ulCommand, &in, sizeof in);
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

// ---------------------------------------------------------------------------
// Status and alert wait share template 9049: a flags field whose "?" opens
// the multiple-choice list; the flags go as one ULONG.

namespace {

// The window procedure supplies the list, while the menu command selects the row, and nothing here
// checks that the two agree. Command 8345 belongs with StatusList and 8346 with AlertList; a wrong
// pairing would offer one command's flags and send the other command.
MRESULT FlagsDialog(PChoiceList pList, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const BIDIFIELD fields[] = {NAME_FIELDS(vszPortName), BIDI_LIST_FIELD(IDE_STATUS_FLAGS, pList)};
    switch (msg) {
    case WM_INITDLG:
        // Only the alert row has a label and a title of its own; for status both stay as in the
        // template.
        OpenCommand(hwnd, IDD_STATUS, IDT_STATUS_FLAGS, FALSE);
        FillBidiFields(hwnd, fields, COUNT(fields));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case IDB_STATUS_FLAGLIST:
            // Uses the multiple-choice template and procedure, unlike the Flag button above, and
            // puts the result in the flags field, from where OK reads it.
            PickListValue(hwnd, IDD_CHOICE_MUX, ChoiceDlgProcMux, pList, IDE_STATUS_FLAGS);
            return 0;
        case DID_OK: {
            const PRTQUERYDLGCMD *pCmd = CommandOf(hwnd);
            if (NoCommand(hwnd, pCmd))
                return 0;
            ReadBidiFields(hwnd, fields, COUNT(fields));
            // ReadBidiFields has just stored the field's number as the list's current value, so
            // this also picks up a number typed by hand. Asked earlier, the list would still give
            // the old flags.
            ULONG ulFlags = ChoiceListValue(pList);
            BidiDlgSend(hwnd, FALSE, vszPortName, pCmd->ulCommand, &ulFlags, sizeof ulFlags);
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

} // namespace

MRESULT EXPENTRY Prt_Q_Status_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return FlagsDialog(StatusList, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Prt_Q_Alert_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return FlagsDialog(AlertList, hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// Port from queue, port status, port description, port query: the level
// as one ULONG.

MRESULT EXPENTRY PrtGetPortFromQ_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Runs for every message, including those that arrive before WM_INITDLG has stored a row; with
    // a null row the name falls back to vszPortName.
    const PRTQUERYDLGCMD *pCmd = CommandOf(hwnd);
    char *pszName = pCmd != nullptr ? pCmd->pszName : vszPortName;
    const BIDIFIELD fields[] = {BIDI_TEXT_FIELD(IDE_PFQ_COMPUTER, vszComputerName),
                                BIDI_TEXT_FIELD(IDE_PFQ_NAME, pszName), BIDI_LIST_FIELD(IDE_BIDI_FLAG, FlagList),
                                BIDI_NUMBER_FIELD(IDE_PFQ_LEVEL, &ulPortLevel)};
    switch (msg) {
    case WM_INITDLG: {
        pCmd = OpenCommand(hwnd, IDD_PORTFROMQ, IDT_PFQ_NAME, FALSE);
        // Overwrites the level used last time with the row's own: 2 for command 8396, 1 for the
        // other three and when no row matched.
        ulPortLevel = pCmd != nullptr ? pCmd->ulLevel : 1;
        // The table above was built before OpenCommand stored the row, so its name field may point
        // at the wrong text. For command 8384 it would show vszPortName instead of vszQueueName,
        // hence a second table from the fresh row.
        const BIDIFIELD open[] = {BIDI_TEXT_FIELD(IDE_PFQ_COMPUTER, vszComputerName),
                                  BIDI_TEXT_FIELD(IDE_PFQ_NAME, pCmd != nullptr ? pCmd->pszName : vszPortName),
                                  BIDI_LIST_FIELD(IDE_BIDI_FLAG, FlagList),
                                  BIDI_NUMBER_FIELD(IDE_PFQ_LEVEL, &ulPortLevel)};
        FillBidiFields(hwnd, open, COUNT(open));
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case IDB_PFQ_OK: {
            if (NoCommand(hwnd, pCmd))
                return 0;
            ReadBidiFields(hwnd, fields, COUNT(fields));
            ULONG ulLevel = ulPortLevel;
            // By now the window word holds the row, so pszName is the same buffer that
            // ReadBidiFields has just filled: the queue name for 8384, the port name for the rest.
            BidiDlgSend(hwnd, FALSE, pszName, pCmd->ulCommand, &ulLevel, sizeof ulLevel);
            return 0;
        }
        case IDB_PFQ_CANCEL:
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
