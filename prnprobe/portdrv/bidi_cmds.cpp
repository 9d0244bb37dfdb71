// BIDI commands sent straight to the port driver: SplPdQuery with an
// answer area, SplPdSet, and SplPdSendCmd with option flags.  The tester
// picks the type or options and the command from list boxes; three query
// commands take an input record from a small second dialog first.
#include "portdrv/portdrv.h"
#include "portdrv/portdrv_ids.h"

#include <calyx/bidi.h>

#include <cstdlib>

namespace {

// ---------------------------------------------------------------------------
// The lists.  A list's index is its row; each row names the value it sets.

struct PdValueRow {
    const char *pszItem; // the list box item
    ULONG ulValue;
    const char *pszName; // the name line of the value
};

const PdValueRow kQueryTypes[] = {
    {"TYPE_CACHE_ONLY(0)", TYPE_CACHE_ONLY, "{TYPE_CACHE_ONLY}\n"},
    {"TYPE_SHORT_WAIT(1)", TYPE_SHORT_WAIT, "{TYPE_SHORT_WAIT}\n"},
    {"TYPE_LONG_WAIT(2)", TYPE_LONG_WAIT, "{TYPE_LONG_WAIT}\n"},
    {"TYPE_CACHE_UPDATE(3)", TYPE_CACHE_UPDATE, "{TYPE_CACHE_UPDATE}\n"},
    {"TYPE_WITHOUT_WRAPPER(4)", TYPE_WITHOUT_WRAPPER, "{TYPE_WITHOUT_WRAPPER}\n"},
};

const PdValueRow kSetTypes[] = {
    {"TYPE_SHORT_WAIT(1)", TYPE_SHORT_WAIT, "{TYPE_SHORT_WAIT}\n"},
    {"TYPE_LONG_WAIT(2)", TYPE_LONG_WAIT, "{TYPE_LONG_WAIT}\n"},
    {"TYPE_WITHOUT_WRAPPER(4)", TYPE_WITHOUT_WRAPPER, "{TYPE_WITHOUT_WRAPPER}\n"},
};

const PdValueRow kSendOptions[] = {
    {"FLG_MUSTCOMPLETE(0X00000001)", FLG_MUSTCOMPLETE, "{FLG_MUSTCOMPLETE}\n"},
    {"FLG_SYNCH(0X00000002)", FLG_SYNCH, "{FLG_SYNCH}\n"},
    {"FLG_MORECMDS(0X00000004)", FLG_MORECMDS, "{FLG_MORECMDS}\n"},
    {"FLG_DATACHANNEL(0X00000008)", FLG_DATACHANNEL, "{FLG_DATACHANNEL}\n"},
    {"FLG_SNMPCHANNEL(0X00000010)", FLG_SNMPCHANNEL, "{FLG_SNMPCHANNEL}\n"},
    {"FLG_RESERVEDCHANNEL(0X00000020)", FLG_RESERVEDCHANNEL, "{FLG_RESERVEDCHANNEL}\n"},
};

const PdValueRow kSetCommands[] = {
    {"BIDI_SEND_PASSTHRU(1h)", 0x01, "{BIDI_SEND_PASSTHRU}\n"},
    {"BIDI_STARTJOB(2h)", 0x02, "{BIDI_STARTJOB}\n"},
    {"BIDI_ENDJOB(3h)", 0x03, "{BIDI_ENDJOB}\n"},
    {"BIDI_HOLDJOB(4h)", 0x04, "{BIDI_HOLDJOB}\n"},
    {"BIDI_RELEASEJOB(5h)", 0x05, "{BIDI_RELEASEJOB}\n"},
    {"BIDI_CANCELJOB(6h)", 0x06, "{BIDI_CANCELJOB}\n"},
    {"BIDI_INIT_PORTDRV(8h)", 0x08, "{BIDI_INIT_PORTDRV}\n"},
    {"BIDI_RESET(9h)", 0x09, "{BIDI_RESET}\n"},
    {"BIDI_SHUTDOWN(Ah)", 0x0A, "{BIDI_SHUTDOWN}\n"},
    {"BIDI_INIT(Bh)", 0x0B, "{BIDI_INIT}\n"},
    {"BIDI_TERM(Ch)", 0x0C, "{BIDI_TERM}\n"},
    {"BIDI_RESPONSE_FMT(Dh)", 0x0D, "{BIDI_RESPONSE_FMT}\n"},
    {"BIDI_PACKET_SIZE(Eh)", 0x0E, "{BIDI_PACKET_SIZE}\n"},
    {"BIDI_SET_SW(10h)", 0x10, "{BIDI_SET_SW}\n"},
    {"BIDI_SET_PORTDRV(19h)", 0x19, "{BIDI_SET_PORTDRV}\n"},
    {"BIDI_START_PASSTHRU(1Ah)", 0x1A, "{BIDI_START_PASSTHRU}\n"},
    {"BIDI_END_PASSTHRU(1Bh)", 0x1B, "{BIDI_END_PASSTHRU}\n"},
    {"BIDI_NOTIFY_ENDJOBCONNECTION(20h)", 0x20, "{BIDI_NOTIFY_ENDJOBCONNECT}\n"},
    {"BIDI_NOTIFY_PORT_SELECTED(21h)", 0x21, "{BIDI_NOTIFY_PORT_SELECTED}\n"},
    {"BIDI_NOTIFY_PORT_RELEASED(22h)", 0x22, "{BIDI_NOTIFY_PORT_RELEASED}\n"},
    {"BIDI_SET_DEVICE_ID(23h)", 0x23, "{BIDI_SET_DEVICE_ID}\n"},
    {"BIDI_ENABLE_ALERT(24h)", 0x24, "{BIDI_ENABLE_ALERT}\n"},
    {"BIDI_DISABLE_ALERT(25h)", 0x25, "{BIDI_DISABLE_ALERT}\n"},
    {"BIDI_ADD_VIRTUAL_PORT(26h)", 0x26, "{BIDI_ADD_VIRTUAL_PORT}\n"},
    {"BIDI_DEL_VIRTUAL_PORT(27h)", 0x27, "{BIDI_DEL_VIRTUAL_PORT}\n"},
    {"BIDI_DEL_PORT(28h)", 0x28, "{BIDI_DEL_PORT}\n"},
    {"BIDI_INIT_PROTCNV(Fh)", 0x0F, "{BIDI_INIT_PROTCNV}\n"},
};

// The query commands: what each sends as input, the answer area the query
// test passes, and the name line of each test.
enum class PdInput { None, Interpreter, InputBins, OutputBins };

struct PdQueryCommand {
    const char *pszItem;
    ULONG ulCommand;
    PdInput input;
    ULONG cbAnswer;
    const char *pszQueryName;
    const char *pszSendName;
};

constexpr ULONG kPassThruAnswer = 4096;
static_assert(sizeof(PRTPORT) == 44 && sizeof(PRTSW) == 8 && sizeof(PRTDEVCHAR) == 60 &&
                  sizeof(PRTINTERP) == 24 && sizeof(PRTINPUTS) == 36 && sizeof(PRTOUTPUTS) == 16 &&
                  sizeof(PRTFONTS) == 24 && sizeof(PRTJOBS) == 20 && sizeof(PRTALERT) == 28 &&
                  sizeof(PRTJOB) == 8 && sizeof(PRTRESPONSE) == 12,
              "the answer areas are the host's records");

const PdQueryCommand kQueryCommands[] = {
    {"BIDI_READ_PASSTHRU(8001)", 0x8001, PdInput::None, kPassThruAnswer, "BIDI_READ_PASSTHRU\n",
     "{BIDI_READ_PASSTHRU}\n"},
    {"BIDI_Q_PORT(800B)", 0x800B, PdInput::None, sizeof(PRTPORT), "BIDI_Q_PORT\n", "{BIDI_Q_PORT}\n"},
    {"BIDI_Q_SW(800C)", 0x800C, PdInput::None, sizeof(PRTSW), "BIDI_Q_SW\n", "{BIDI_Q_SW}\n"},
    {"BIDI_Q_DEVICE(800D)", 0x800D, PdInput::None, sizeof(PRTDEVCHAR), "BIDI_Q_DEVICE\n", "{BIDI_Q_DEVICE}\n"},
    {"BIDI_Q_INTERPRETER(800E)", 0x800E, PdInput::Interpreter, sizeof(PRTINTERP), "BIDI_Q_INTERPRETER\n",
     "{BIDI_Q_INTERPRETER}\n"},
    {"BIDI_Q_INPUTBINS(800F)", 0x800F, PdInput::InputBins, sizeof(PRTINPUTS), "BIDI_Q_INPUTBINS\n",
     "{BIDI_Q_INPUTBINS}\n"},
    {"BIDI_Q_OUTPUTBINS(8010)", 0x8010, PdInput::OutputBins, sizeof(PRTOUTPUTS), "BIDI_Q_OUTPUTBINS\n",
     "{BIDI_Q_OUTPUTBINS}\n"},
    {"BIDI_Q_FONTS(8012)", 0x8012, PdInput::None, sizeof(PRTFONTS), "BIDI_Q_FONTS\n", "{BIDI_Q_FONTS}\n"},
    {"BIDI_Q_JOBS_COMPLETE(8013)", 0x8013, PdInput::None, sizeof(PRTJOBS), "BIDI_Q_JOBS_COMPLETE\n",
     "{BIDI_Q_JOBS_COMPLETE}\n"},
    {"BIDI_Q_JOBS_QUEUED(8014)", 0x8014, PdInput::None, sizeof(PRTJOBS), "BIDI_Q_JOBS_QUEUED\n",
     "{BIDI_Q_JOBS_QUEUED}\n"},
    {"BIDI_Q_STATUS(8015)", 0x8015, PdInput::None, kPassThruAnswer, "BIDI_Q_STATUS\n", "{BIDI_Q_STATUS}\n"},
    {"BIDI_WAIT_ALERT(8016)", 0x8016, PdInput::None, sizeof(PRTALERT), "BIDI_WAIT_ALERT\n", "{BIDI_WAIT_ALERT}\n"},
    {"BIDI_Q_JOBID(8017)", 0x8017, PdInput::None, sizeof(PRTJOB), "BIDI_Q_JOBID\n", "{BIDI_Q_JOBID}\n"},
    {"BIDI_Q_RESPONSE_FMT(8018)", 0x8018, PdInput::None, sizeof(PRTRESPONSE), "BIDI_Q_RESPONSE_FMT\n",
     "{BIDI_Q_RESPONSE_FMT}\n"},
    {"BIDI_Q_PORTDRV(8019)", 0x8019, PdInput::None, kPassThruAnswer, "BIDI_Q_PORTDRV\n", "{BIDI_Q_PORTDRV}\n"},
};

template <size_t N> const PdValueRow *FindValue(const PdValueRow (&rows)[N], ULONG ulValue) {
    for (const PdValueRow &r : rows)
        if (r.ulValue == ulValue)
            return &r;
    return nullptr;
}

const PdQueryCommand *FindQueryCommand(ULONG ulCmd) {
    for (const PdQueryCommand &c : kQueryCommands)
        if (c.ulCommand == ulCmd)
            return &c;
    return nullptr;
}

// A value's name line, or nothing for a value without one.
template <size_t N> void AppendName(PPDTEXT pText, const PdValueRow (&rows)[N], ULONG ulValue) {
    if (const PdValueRow *r = FindValue(rows, ulValue))
        PdTextAppend(pText, "%s", r->pszName);
}

void AppendCommandName(PPDTEXT pText, ULONG ulCmd, BOOL fSend) {
    if (const PdQueryCommand *c = FindQueryCommand(ulCmd))
        PdTextAppend(pText, "%s", fSend ? c->pszSendName : c->pszQueryName);
}

// ---------------------------------------------------------------------------
// The explanations, with the tests each applies to.

#define PD_Q 0x1 // query
#define PD_S 0x2 // set
#define PD_C 0x4 // send command

struct PdBidiRc {
    ULONG rc;
    ULONG flTests;
    const char *pszLine;
};

const PdBidiRc kBidiRcs[] = {
    {ERROR_INVALID_FUNCTION, PD_Q | PD_S,
     "ERROR_INVALID_FUNCTION (The command code is not supported. This may occur if a new command is sent to old "
     "spooler, port driver or protocol converter).\n"},
    {ERROR_FILE_NOT_FOUND, PD_Q | PD_S | PD_C,
     "ERROR_FILE_NOT_FOUND (pszPortName given is not a port name configured for this port driver)\n"},
    {ERROR_ACCESS_DENIED, PD_Q | PD_S | PD_C, "ERROR_ACCESS_DENIED(Not authorized to access printer port)\n"},
    {ERROR_NOT_ENOUGH_MEMORY, PD_Q | PD_S | PD_C,
     "ERROR_NOT_ENOUGH_MEMORY (Not enough memory to satisfy request).\n"},
    {ERROR_WRITE_FAULT, PD_Q | PD_S | PD_C,
     "ERROR_WRITE_FAULT (Failure attempting to write to the device, The printer might not have received the query "
     "request)\n"},
    {ERROR_INVALID_PARAMETER, PD_Q | PD_S | PD_C,
     "ERROR_INVALID_PARAMETER( An invalid parameter was specified, most likely an invalid buffer pointer was "
     "given)\n"},
    {ERROR_INFO_NOT_AVAIL, PD_Q | PD_S,
     "ERROR_INFO_NOT_AVAIL (The requested information is not available in the protocol converter cache, or the "
     "request cannot be sent with given ulType value,Send request with different ulType value)\n"},
    {ERROR_MORE_DATA, PD_Q,
     "ERROR_MORE_DATA (Part of the informatio requested was returned,but there was not enough room for all the data "
     "pcbOutData contains the size of buffer needed to receive all query response data)\n"},
    {ERROR_INVALID_PATH, PD_C, "ERROR_INVALID_PATH ( Invalid channel requested)\n"},
    {ERROR_TIMEOUT, PD_Q | PD_S,
     "ERROR_TIMEOUT( The printer response was not received within the time allotted. The caller may reissue the "
     "query, at which time the information might be available)\n"},
    {ERROR_BIDI_NO_SUPPORT, PD_Q | PD_S | PD_C,
     "ERROR_BIDI_NO_SUPPORT(The printer is not in bidirectional mode, therefore query requests are not honored.The "
     "port may also be in the middle of shutdown).\n"},
    {NERR_BufTooSmall, PD_Q,
     "Nerr_BufTooSmall (No information was returned because the output buffer was too small, pcbOutData contains "
     "the size of the buffer needed to retreive all the query response data)\n"},
    {0x4005, PD_Q | PD_S, "VXERR_SPL_INV_HSPL (Not currently in a passthru session).\n"},
    {0x4011, PD_Q | PD_S,
     "VXERR_SPL_INV_JOB_ID (No job is being actively sent to the printer port, therefore BIDI_Q_JOBID is not "
     "successfull)\n"},
    {0x4013, PD_C, "VXERR_SPL_JOB_PRINTING (A job is being sent to the printer).\n"},
    {0x403D, PD_C,
     "VXERR_SPL_CNV_NOT_INIT (The protocol converter or port driver has not been initialized for this port )\n"},
    {0x403F, PD_C,
     "VXERR_SPL_TYPE_NOT_AVAIL (The storage type requested for BIDI_Q_FONTS or BIDI_Q_STORAGE is not available in "
     "the printer).\n"},
    {0x4041, PD_Q, "VXERR_SPL_SESSION_TERM (The passthru session has been terminated).\n"},
};

void ExplainBidi(PPDTEXT pText, ULONG rc, ULONG flTest) {
    for (const PdBidiRc &row : kBidiRcs)
        if (row.rc == rc && (row.flTests & flTest) != 0) {
            PdTextAppend(pText, "%s", row.pszLine);
            return;
        }
    PdTextAppend(pText, "rc=%ld{INVALID RETURN CODE}\n", PdLong(rc));
}

// ---------------------------------------------------------------------------
// The list boxes.

// Empties the list, inserts the items in index order and selects item 0.
template <class Row, size_t N> void FillList(HWND hwnd, long idList, const Row (&rows)[N]) {
    WinSendDlgItemMsg(hwnd, idList, LM_DELETEALL, MPVOID, MPVOID);
    for (size_t i = 0; i < N; ++i)
        WinSendDlgItemMsg(hwnd, idList, LM_INSERTITEM, MPFROMSHORT(static_cast<SHORT>(i)),
                          MPFROMP(const_cast<char *>(rows[i].pszItem)));
    WinSendDlgItemMsg(hwnd, idList, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
}

// The index the list reports selected first, or -1.
long SelectedIndex(HWND hwnd, long idList) {
    return static_cast<SHORT>(
        SHORT1FROMMR(WinSendDlgItemMsg(hwnd, idList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
}

template <class Row, size_t N> void PickValue(HWND hwnd, long idList, const Row (&rows)[N], ULONG &ulVar) {
    long i = SelectedIndex(hwnd, idList);
    if (i >= 0 && static_cast<size_t>(i) < N)
        ulVar = rows[i].ulValue;
}

// The two list boxes of a dialog and the variables they set.
struct PdLists {
    long idFirst;
    void (*pickFirst)(HWND);
    long idSecond;
    void (*pickSecond)(HWND);
};

MRESULT PdListDialog(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, long idOk, void (*init)(HWND), void (*run)(HWND),
                     const PdLists &lists) {
    if (msg == WM_CONTROL) {
        long id = SHORT1FROMMP(mp1);
        if (id == lists.idFirst || id == lists.idSecond) {
            if (SHORT2FROMMP(mp1) == LN_SELECT)
                (id == lists.idFirst ? lists.pickFirst : lists.pickSecond)(hwnd);
            return 0;
        }
    }
    return PdDialog(hwnd, msg, mp1, mp2, idOk, init, run);
}

// ---------------------------------------------------------------------------
// The input of a query command: opens the command's input-record dialog
// (its result is not looked at) and answers the input to send.

void PrepareInput(HWND hwnd, const PdQueryCommand *pCmd, PVOID &pIn, ULONG &cbIn) {
    pIn = nullptr;
    cbIn = 0;
    if (pCmd == nullptr)
        return;
    switch (pCmd->input) {
    case PdInput::Interpreter:
        WinDlgBox(HWND_DESKTOP, hwnd, SplInterpreterID_Proc, NULLHANDLE, IDD_PD_INTERPRETER, nullptr);
        pIn = &ulInterpreterID;
        cbIn = sizeof ulInterpreterID;
        break;
    case PdInput::InputBins:
        WinDlgBox(HWND_DESKTOP, hwnd, SplBidiQInputBins_Proc, NULLHANDLE, IDD_PD_INPUTBINS, nullptr);
        pIn = &pInDataBidiQInputBins;
        cbIn = sizeof pInDataBidiQInputBins;
        break;
    case PdInput::OutputBins:
        WinDlgBox(HWND_DESKTOP, hwnd, SplBidiQOutputBins_Proc, NULLHANDLE, IDD_PD_OUTPUTBINS, nullptr);
        pIn = &pInDataBidiQOutputBins;
        cbIn = sizeof pInDataBidiQOutputBins;
        break;
    case PdInput::None:
        break;
    }
}

// After the call the single identifiers of the interpreter and input-bin
// queries go back to 0.
void ResetInput(const PdQueryCommand *pCmd) {
    if (pCmd == nullptr)
        return;
    if (pCmd->input == PdInput::Interpreter) {
        ulInterpreterID = 0;
    } else if (pCmd->input == PdInput::InputBins) {
        ulInterpreterID = 0;
        ulInputID = 0;
    }
}

// ---------------------------------------------------------------------------
// Query.

void InitQuery(HWND hwnd) {
    WinSetDlgItemText(hwnd, DID_PDQUERY_PORTNAME, vszPortName);
    WinSetDlgItemText(hwnd, DID_PDQUERY_DLLPATH, vszDllPath);
    FillList(hwnd, DID_PDQUERY_TYPE, kQueryTypes);
    FillList(hwnd, DID_PDQUERY_COMMAND, kQueryCommands);
    ulType = TYPE_CACHE_ONLY;
    ulCommand = BIDI_READ_PASSTHRU;
}

void RunQuery(HWND hwnd) {
    char szText[PD_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);
    PdReadText(hwnd, DID_PDQUERY_PORTNAME, PD_FIELD_CHARS, vszPortName);
    PdReadText(hwnd, DID_PDQUERY_DLLPATH, PD_FIELD_CHARS, vszDllPath);
    PdBind(&text, PD_LOAD_INTEXT, vszDllPath, "SPLPDQUERY", pfnSplPdQuery);
    if (pfnSplPdQuery == nullptr)
        return;

    const PdQueryCommand *pCmd = FindQueryCommand(ulCommand);
    PVOID pIn;
    ULONG cbIn;
    PrepareInput(hwnd, pCmd, pIn, cbIn);
    ULONG cbOut = pCmd != nullptr ? pCmd->cbAnswer : kPassThruAnswer;
    PVOID pOut = calloc(1, cbOut);
    if (pOut == nullptr)
        cbOut = 0;
    ULONG rc = pfnSplPdQuery(vszPortName, ulType, ulCommand, pIn, cbIn, pOut, &cbOut);
    free(pOut); // the answer is not shown
    ResetInput(pCmd);

    if (rc == NO_ERROR) {
        PdTextRestart(&text);
        PdTextAppend(&text, "SplPdQuery CALL SUCCESSFULL\n");
    } else {
        PdTextAppend(&text, "CALL UNSUCCESSFULL\n");
    }
    PdTextAppend(&text, "pszPortName = %s\n", vszPortName);
    PdTextAppend(&text, "cbInData = %ld\n", PdLong(cbIn));
    PdTextAppend(&text, "ulType = %ld\n", PdLong(ulType));
    AppendName(&text, kQueryTypes, ulType);
    PdTextAppend(&text, "ulCommand = %ld\n", PdLong(ulCommand));
    AppendCommandName(&text, ulCommand, FALSE);
    if (rc != NO_ERROR)
        ExplainBidi(&text, rc, PD_Q);
    PdShowText(&text, "SplPdQuery results");
}

void PickQueryType(HWND hwnd) { PickValue(hwnd, DID_PDQUERY_TYPE, kQueryTypes, ulType); }
void PickQueryCommand(HWND hwnd) {
    long i = SelectedIndex(hwnd, DID_PDQUERY_COMMAND);
    if (i >= 0 && static_cast<size_t>(i) < sizeof kQueryCommands / sizeof kQueryCommands[0])
        ulCommand = kQueryCommands[i].ulCommand;
}

// ---------------------------------------------------------------------------
// Set.

void InitSet(HWND hwnd) {
    WinSetDlgItemText(hwnd, DID_PDSET_PORTNAME, vszPortName);
    FillList(hwnd, DID_PDSET_TYPE, kSetTypes);
    FillList(hwnd, DID_PDSET_COMMAND, kSetCommands);
    ulType = TYPE_SHORT_WAIT;
    ulCommand = BIDI_SEND_PASSTHRU;
}

void RunSet(HWND) {
    // The port field is not read: the call goes to vszPortName as it is,
    // and the module path is vszDllPath unchanged.
    char szText[PD_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);
    PdBind(&text, PD_LOAD_INTEXT, vszDllPath, "SPLPDSET", pfnSplPdSet);
    if (pfnSplPdSet == nullptr)
        return;
    ULONG rc = pfnSplPdSet(vszPortName, ulType, ulCommand, nullptr, 0);
    if (rc == NO_ERROR) {
        PdTextRestart(&text);
        PdTextAppend(&text, "SplPdSet CALL SUCCESSFULL\n");
        PdTextAppend(&text, "pszPortName = %s\n", vszPortName);
    } else {
        PdTextAppend(&text, "CALL UNSUCCESSFULL\n");
    }
    PdTextAppend(&text, "ulType = %ld\n", PdLong(ulType));
    AppendName(&text, kSetTypes, ulType);
    PdTextAppend(&text, "ulCommand = %ld\n", PdLong(ulCommand));
    AppendName(&text, kSetCommands, ulCommand);
    if (rc != NO_ERROR)
        ExplainBidi(&text, rc, PD_S);
    PdShowText(&text, "SplPdSet results");
}

void PickSetType(HWND hwnd) { PickValue(hwnd, DID_PDSET_TYPE, kSetTypes, ulType); }
void PickSetCommand(HWND hwnd) { PickValue(hwnd, DID_PDSET_COMMAND, kSetCommands, ulCommand); }

// ---------------------------------------------------------------------------
// Send command.

void InitSendCmd(HWND hwnd) {
    WinSetDlgItemText(hwnd, DID_PDSEND_PORTNAME, vszPortName);
    WinSetDlgItemText(hwnd, DID_PDSEND_DLLPATH, vszDllPath);
    FillList(hwnd, DID_PDSEND_OPTIONS, kSendOptions);
    FillList(hwnd, DID_PDSEND_COMMAND, kQueryCommands);
    flOptions = FLG_MUSTCOMPLETE;
    ulCommand = BIDI_READ_PASSTHRU;
}

void RunSendCmd(HWND hwnd) {
    char szText[PD_TEXT_CHARS];
    PDTEXT text;
    PdTextInit(&text, szText, sizeof szText);
    PdReadText(hwnd, DID_PDSEND_PORTNAME, PD_FIELD_CHARS, vszPortName);
    PdReadText(hwnd, DID_PDSEND_DLLPATH, PD_FIELD_CHARS, vszDllPath);
    PdBind(&text, PD_LOAD_INTEXT, vszDllPath, "SPLPDSENDCMD", pfnSplPdSendCmd);
    if (pfnSplPdSendCmd == nullptr)
        return;
    const PdQueryCommand *pCmd = FindQueryCommand(ulCommand);
    PVOID pIn;
    ULONG cbIn;
    PrepareInput(hwnd, pCmd, pIn, cbIn);
    ULONG rc = pfnSplPdSendCmd(vszPortName, flOptions, ulCommand, pIn, cbIn);
    ResetInput(pCmd);

    if (rc == NO_ERROR) {
        PdTextRestart(&text);
        PdTextAppend(&text, "SplPdSendCmd CALL SUCCESSFULL\n");
    } else {
        PdTextAppend(&text, "rc = %ld\n", PdLong(rc));
        PdTextAppend(&text, "CALL UNSUCCESSFULL\n");
    }
    PdTextAppend(&text, "pszPortName = %s\n", vszPortName);
    PdTextAppend(&text, "flOptions = %ld\n", PdLong(flOptions));
    AppendName(&text, kSendOptions, flOptions);
    PdTextAppend(&text, "ulCommand = %ld\n", PdLong(ulCommand));
    AppendCommandName(&text, ulCommand, TRUE);
    if (rc != NO_ERROR)
        ExplainBidi(&text, rc, PD_C);
    PdShowText(&text, "SplPdSendCmd results");
}

void PickSendOption(HWND hwnd) { PickValue(hwnd, DID_PDSEND_OPTIONS, kSendOptions, flOptions); }
void PickSendCommand(HWND hwnd) {
    long i = SelectedIndex(hwnd, DID_PDSEND_COMMAND);
    if (i >= 0 && static_cast<size_t>(i) < sizeof kQueryCommands / sizeof kQueryCommands[0])
        ulCommand = kQueryCommands[i].ulCommand;
}

// ---------------------------------------------------------------------------
// The input-record dialogs: their fields start from the single shared
// values; OK stores the fields, and the default procedure ends the dialog.

struct PdRecordField {
    long id;
    ULONG *pulShown;  // the value shown at the start
    ULONG *pulStored; // where OK stores the field
};

template <size_t N>
MRESULT PdRecordDialog(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, long idOk, const PdRecordField (&fields)[N]) {
    if (msg == WM_INITDLG) {
        for (const PdRecordField &f : fields)
            PdShowNumber(hwnd, f.id, PdLong(*f.pulShown));
    } else if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == idOk) {
        for (const PdRecordField &f : fields)
            *f.pulStored = static_cast<ULONG>(PdReadNumber(hwnd, f.id));
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

const PdRecordField kInterpreterFields[] = {
    {DID_PDINTERP_ID, &ulInterpreterID, &ulInterpreterID},
};
const PdRecordField kInputBinsFields[] = {
    {DID_PDINBINS_INTERPRETER, &ulInterpreterID, &pInDataBidiQInputBins.ulInterpreterID},
    {DID_PDINBINS_INPUTID, &ulInputID, &pInDataBidiQInputBins.ulInputID},
};
const PdRecordField kOutputBinsFields[] = {
    {DID_PDOUTBINS_INTERPRETER, &ulInterpreterID, &pInDataBidiQOutputBins.ulInterpreterID},
    {DID_PDOUTBINS_OUTPUTID, &ulOutputID, &pInDataBidiQOutputBins.ulOutputID},
};

} // namespace

MRESULT EXPENTRY SplPdQuery_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    static const PdLists lists = {DID_PDQUERY_TYPE, PickQueryType, DID_PDQUERY_COMMAND, PickQueryCommand};
    return PdListDialog(hwnd, msg, mp1, mp2, DID_PDQUERY_OK, InitQuery, RunQuery, lists);
}

MRESULT EXPENTRY SplPdSet_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    static const PdLists lists = {DID_PDSET_TYPE, PickSetType, DID_PDSET_COMMAND, PickSetCommand};
    return PdListDialog(hwnd, msg, mp1, mp2, DID_PDSET_OK, InitSet, RunSet, lists);
}

MRESULT EXPENTRY SplPdSendCmd_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    static const PdLists lists = {DID_PDSEND_OPTIONS, PickSendOption, DID_PDSEND_COMMAND, PickSendCommand};
    return PdListDialog(hwnd, msg, mp1, mp2, DID_PDSEND_OK, InitSendCmd, RunSendCmd, lists);
}

MRESULT EXPENTRY SplInterpreterID_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdRecordDialog(hwnd, msg, mp1, mp2, DID_PDINTERP_OK, kInterpreterFields);
}

MRESULT EXPENTRY SplBidiQInputBins_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdRecordDialog(hwnd, msg, mp1, mp2, DID_PDINBINS_OK, kInputBinsFields);
}

MRESULT EXPENTRY SplBidiQOutputBins_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return PdRecordDialog(hwnd, msg, mp1, mp2, DID_PDOUTBINS_OK, kOutputBinsFields);
}
