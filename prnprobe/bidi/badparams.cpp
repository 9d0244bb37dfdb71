// The bad-parameter checks.  Nothing is judged or validated here: the
// arguments go to the spooler as chosen and typed, the input address is
// never read by the program, and the spooler's code is what the box shows.
#include "bidi/badparams.h"

#include "bidi/bidi_ids.h"
#include "bidi/prtdialogs.h"
#include "bidi/prtworker.h"
#include "privspl/binding.h"

#include <calyx/bidi.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The first row is the choice a newly opened dialog starts with. pszName stays null here because
// the type's line in the result text comes from TypeLine.
const BADPARAMROW kBadQueryTypes[] = {
    {"TYPE_CACHE_ONLY(0)", 0, nullptr},     {"TYPE_SHORT_WAIT(1)", 1, nullptr},
    {"TYPE_LONG_WAIT(2)", 2, nullptr},      {"TYPE_CACHE_UPDATE(3)", 3, nullptr},
    {"TYPE_WITHOUT_WRAPPER(4)", 4, nullptr},
};
const ULONG kBadQueryTypeCount = sizeof kBadQueryTypes / sizeof kBadQueryTypes[0];

// Rows are found by list index when selected and by ulValue when the result is formatted. pszName
// carries its own newline because it goes into the text as it stands.
const BADPARAMROW kBadQueryCommands[] = {
    {"BIDI_READ_PASSTHRU(8001)", 0x8001, "BIDI_READ_PASSTHRU\n"},
    {"BIDI_Q_PORT(800B)", 0x800B, "BIDI_Q_PORT\n"},
    {"BIDI_Q_SW(800C)", 0x800C, "BIDI_Q_SW\n"},
    {"BIDI_Q_DEVICE(800D)", 0x800D, "BIDI_Q_DEVICE\n"},
    {"BIDI_Q_INTERPRETER(800E)", 0x800E, "BIDI_Q_INTERPRETER\n"},
    {"BIDI_Q_INPUTBINS(800F)", 0x800F, "BIDI_Q_INPUTBINS\n"},
    {"BIDI_Q_OUTPUTBINS(8010)", 0x8010, "BIDI_Q_OUTPUTBINS\n"},
    {"BIDI_Q_FONTS(8012)", 0x8012, "BIDI_Q_FONTS\n"},
    {"BIDI_Q_JOBS_COMPLETE(8013)", 0x8013, "BIDI_Q_JOBS_COMPLETE\n"},
    {"BIDI_Q_JOBS_QUEUED(8014)", 0x8014, "BIDI_Q_JOBS_QUEUED\n"},
    {"BIDI_Q_STATUS(8015)", 0x8015, "BIDI_Q_STATUS\n"},
    {"BIDI_WAIT_ALERT(8016)", 0x8016, "BIDI_WAIT_ALERT\n"},
    {"BIDI_Q_JOBID(8017)", 0x8017, "BIDI_Q_JOBID\n"},
    {"BIDI_Q_RESPONSE_FMT(8018)", 0x8018, "BIDI_Q_RESPONSE_FMT\n"},
    {"BIDI_Q_PORTDRV(8019)", 0x8019, "BIDI_Q_PORTDRV\n"},
};
const ULONG kBadQueryCommandCount = sizeof kBadQueryCommands / sizeof kBadQueryCommands[0];

// Row index and value differ here: row 2 stands for type 4, so a selection must be translated
// through the table, not used as the type.
const BADPARAMROW kBadSetTypes[] = {
    {"TYPE_SHORT_WAIT(1)", 1, nullptr},
    {"TYPE_LONG_WAIT(2)", 2, nullptr},
    {"TYPE_WITHOUT_WRAPPER(4)", 4, nullptr},
};
const ULONG kBadSetTypeCount = sizeof kBadSetTypes / sizeof kBadSetTypes[0];

// Order matters only for display, which is why Fh can stand last. The names in the result text
// come from PrtSetCommandLine, so pszName is null throughout.
const BADPARAMROW kBadSetCommands[] = {
    {"BIDI_SEND_PASSTHRU(1h)", 1, nullptr},
    {"BIDI_STARTJOB(2h)", 2, nullptr},
    {"BIDI_ENDJOB(3h)", 3, nullptr},
    {"BIDI_HOLDJOB(4h)", 4, nullptr},
    {"BIDI_RELEASEJOB(5h)", 5, nullptr},
    {"BIDI_CANCELJOB(6h)", 6, nullptr},
    {"BIDI_INIT_PORTDRV(8h)", 8, nullptr},
    {"BIDI_RESET(9h)", 9, nullptr},
    {"BIDI_SHUTDOWN(Ah)", 0xA, nullptr},
    {"BIDI_INIT(Bh)", 0xB, nullptr},
    {"BIDI_TERM(Ch)", 0xC, nullptr},
    {"BIDI_RESPONSE_FMT(Dh)", 0xD, nullptr},
    {"BIDI_PACKET_SIZE(Eh)", 0xE, nullptr},
    {"BIDI_SET_SW(10h)", 0x10, nullptr},
    {"BIDI_SET_PORTDRV(19h)", 0x19, nullptr},
    {"BIDI_START_PASSTHRU(1Ah)", 0x1A, nullptr},
    {"BIDI_END_PASSTHRU(1Bh)", 0x1B, nullptr},
    {"BIDI_NOTIFY_ENDJOBCONNECTION(20h)", 0x20, nullptr},
    {"BIDI_NOTIFY_PORT_SELECTED(21h)", 0x21, nullptr},
    {"BIDI_NOTIFY_PORT_RELEASED(22h)", 0x22, nullptr},
    {"BIDI_SET_DEVICE_ID(23h)", 0x23, nullptr},
    {"BIDI_ENABLE_ALERT(24h)", 0x24, nullptr},
    {"BIDI_DISABLE_ALERT(25h)", 0x25, nullptr},
    {"BIDI_ADD_VIRTUAL_PORT(26h)", 0x26, nullptr},
    {"BIDI_DEL_VIRTUAL_PORT(27h)", 0x27, nullptr},
    {"BIDI_DEL_PORT(28h)", 0x28, nullptr},
    {"BIDI_INIT_PROTCNV(Fh)", 0xF, nullptr},
};
const ULONG kBadSetCommandCount = sizeof kBadSetCommands / sizeof kBadSetCommands[0];

// Both lengths change only when OK is pressed, in Call, and are shown again at the next
// WM_INITDLG. Cancel leaves them as they were.
ULONG cbInDataBadQuery = 0;
ULONG cbInDataBadSet = 0;

namespace {

long selectedItem = 0; // the index of the list row last selected

struct CodeLine {
    ULONG rc;
    PCSZ pszLine;
};

// The code lines both checks share; the query check adds 234, 2123 and
// 16449, the set check 50 and 182.
const CodeLine kQueryCodes[] = {
    {1, "{ERROR_INVALID_FUNCTION(not supported).}\n"},
    {2, "{ERROR_FILE_NOT_FOUND(port name not valid).}\n"},
    {5, "{ERROR_ACCESS_DENIED}\n"},
    {8, "{ERROR_NOT_ENOUGH_MEMORY}\n"},
    {29, "{ERROR_WRITE_FAULT}\n"},
    {53, "{ERROR_BAD_NETPATH}\n"},
    {67, "{ERROR_BAD_NET_NAME}\n"},
    {87, "{ERROR_INVALID_PARAMETER}\n"},
    {211, "{ERROR_INFO_NOT_AVAIL}\n"},
    {234, "{ERROR_MORE_DATA}\n"},
    {640, "{ERROR_TIMEOUT}\n"},
    {683, "{ERROR_BIDI_NO_SUPPORT}\n"},
    {2123, "{NERR_BufTooSmall}\n"},
    {16389, "{VXERR_SPL_INV_HSPL(invalid alert session ID).}\n"},
    {16393, "{VXERR_SPL_SPOOLER_NOT_INSTALLED}\n"},
    {16401, "{VXERR_SPL_INV_JOB_ID}\n"},
    {16449, "{VXERR_SPL_SESSION_TERM}\n"},
};

const CodeLine kSetCodes[] = {
    {1, "{ERROR_INVALID_FUNCTION(not supported).}\n"},
    {2, "{ERROR_FILE_NOT_FOUND(port name not valid).}\n"},
    {5, "{ERROR_ACCESS_DENIED}\n"},
    {8, "{ERROR_NOT_ENOUGH_MEMORY}\n"},
    {29, "{ERROR_WRITE_FAULT}\n"},
    {50, "{ERROR_NOT_SUPPORTED}\n"},
    {53, "{ERROR_BAD_NETPATH}\n"},
    {67, "{ERROR_BAD_NET_NAME}\n"},
    {87, "{ERROR_INVALID_PARAMETER}\n"},
    {182, "{ERROR_INVALID_ORDINAL}\n (VXSPL.DLL does not export this API)\n"},
    {211, "{ERROR_INFO_NOT_AVAIL}\n"},
    {640, "{ERROR_TIMEOUT}\n"},
    {683, "{ERROR_BIDI_NO_SUPPORT}\n"},
    {16389, "{VXERR_SPL_INV_HSPL(invalid alert session ID).}\n"},
    {16393, "{VXERR_SPL_SPOOLER_NOT_INSTALLED}\n"},
    {16401, "{VXERR_SPL_INV_JOB_ID}\n"},
};

// Linear search, with the table's length deduced from the array reference. A code without a row
// gets the fallback: 234 gives ERROR_MORE_DATA from kQueryCodes but OTHER_ERRORS from kSetCodes.
// Zero has no row either, so callers must skip the lookup on success.
template <size_t N> PCSZ CodeText(const CodeLine (&table)[N], ULONG rc) {
    for (const CodeLine &c : table)
        if (c.rc == rc)
            return c.pszLine;
    return "{OTHER_ERRORS}\n";
}

// Answers null for a type that has no line; Text::Line then adds nothing. kLines is indexed by the
// type value itself, so its order must stay 0 to 4.
PCSZ TypeLine(ULONG ulType, bool fQuery) {
    static const PCSZ kLines[] = {"{TYPE_CACHE_ONLY}\n", "{TYPE_SHORT_WAIT}\n", "{TYPE_LONG_WAIT}\n",
                                  "{TYPE_CACHE_UPDATE}\n", "{TYPE_WITHOUT_WRAPPER}\n"};
    // Must come before the indexing below; ulType is unsigned, so this one test bounds it on both
    // sides.
    if (ulType > 4)
        return nullptr;
    // Types 0 and 3 get no line for a set call, matching the rows of kBadSetTypes.
    if (!fQuery && ulType != 1 && ulType != 2 && ulType != 4)
        return nullptr;
    return kLines[ulType];
}

// A text built line by line into a buffer of fixed size.
struct Text {
    PSZ psz;
    ULONG cb;
    // Characters written so far, without the terminating zero. With a non-empty buffer it never
    // exceeds cb - 1.
    ULONG len = 0;
    Text(PSZ p, ULONG n) : psz(p), cb(n) {
        // A buffer of size 0 is not touched at all, not even for the terminator.
        if (cb > 0)
            psz[0] = '\0';
    }
    // Appends formatted text and cuts it at the end of the buffer. The attribute counts the
    // implicit this as argument 1, hence 2 and 3.
    void Add(const char *fmt, ...) __attribute__((format(printf, 2, 3))) {
        // Once only the terminator's place is left, further text is dropped silently.
        if (cb == 0 || len + 1 >= cb)
            return;
        va_list ap;
        va_start(ap, fmt);
        int n = vsnprintf(psz + len, cb - len, fmt, ap);
        va_end(ap);
        // vsnprintf answers the length the uncut text would have had, so it has to be clamped.
        // With cb 10 and len 6, an 8-character text stores 3 characters and a zero and answers 8;
        // 14 is clamped to 9, and the next Add returns at once.
        if (n > 0)
            len = std::min<ULONG>(len + static_cast<ULONG>(n), cb - 1);
    }
    void Line(PCSZ pszLine) {
        // Passing the text through "%s" keeps a percent sign in it from being read as a format.
        if (pszLine != nullptr)
            Add("%s", pszLine);
    }
};

// A null pointer for %s is undefined behaviour, so null names are printed as empty.
PCSZ Safe(PCSZ psz) { return psz != nullptr ? psz : ""; }

} // namespace

ULONG FormatBadQueryResult(PSZ pszBuf, ULONG cbBuf, ULONG rc, PCSZ pszComputerName, PCSZ pszDeviceName,
                           ULONG ulType, ULONG ulCommand, ULONG cbInData) {
    Text t(pszBuf, cbBuf);
    // The step through LONG makes the value print signed: a code with all bits set appears as -1.
    t.Add("rc = %ld\n", static_cast<long>(static_cast<LONG>(rc)));
    t.Add("ComputerName=%s\n", Safe(pszComputerName));
    t.Add("DeviceName=%s\n", Safe(pszDeviceName));
    t.Add("ulType =%ld\n", static_cast<long>(static_cast<LONG>(ulType)));
    t.Line(TypeLine(ulType, true));
    // Shown in hex and decimal, so 0x800B becomes "800B(32779)".
    t.Add("ulCommand = %lX(%ld)\n", static_cast<unsigned long>(ulCommand),
          static_cast<long>(static_cast<LONG>(ulCommand)));
    for (ULONG i = 0; i < kBadQueryCommandCount; ++i)
        if (kBadQueryCommands[i].ulValue == ulCommand) {
            // A command outside the table simply gets no name line; its number is already in the
            // text.
            t.Line(kBadQueryCommands[i].pszName);
            break;
        }
    if (rc != 0)
        t.Line(CodeText(kQueryCodes, rc));
    t.Add("cbInData = %ld\n", static_cast<long>(static_cast<LONG>(cbInData)));
    // This is the length after cutting, not the length the full text would have needed.
    return t.len;
}

ULONG FormatBadSetResult(PSZ pszBuf, ULONG cbBuf, ULONG rc, PCSZ pszComputerName, PCSZ pszPortName, ULONG ulType,
                         ULONG ulCommand, ULONG cbInData) {
    Text t(pszBuf, cbBuf);
    t.Add("PrtSet rc=%d\n", static_cast<int>(rc));
    // Here the code's line directly follows rc, while the query text puts it after the command.
    if (rc != 0)
        t.Line(CodeText(kSetCodes, rc));
    t.Add("ComputerName=%s\n", Safe(pszComputerName));
    t.Add("PortName=%s\n", Safe(pszPortName));
    t.Add("ulType=%ld\n", static_cast<long>(static_cast<LONG>(ulType)));
    t.Line(TypeLine(ulType, false));
    t.Add("ulCommand=%lX H\n", static_cast<unsigned long>(ulCommand));
    // The set worker's names, for the commands this list and that table share.
    bool named = (ulCommand >= 1 && ulCommand <= 14) || (ulCommand >= 25 && ulCommand <= 27) ||
                 (ulCommand >= 32 && ulCommand <= 40);
    // Two rows of kBadSetCommands fall outside these ranges and show only their number: Fh (15)
    // and 10h (16).
    if (named)
        t.Line(PrtSetCommandLine(ulCommand));
    t.Add("cbInData = %ld\n", static_cast<long>(static_cast<LONG>(cbInData)));
    return t.len;
}

// ---------------------------------------------------------------------------
// The two dialogs differ in their controls, lists, call and texts.

namespace {

// Everything in which the two dialogs differ, so one procedure can serve both. The last two fields
// are state, kept per kind of dialog and not per window: two open windows of the same kind would
// share them.
struct BadDialog {
    LONG idComputer, idPort, idTypes, idCommands, idInData, idCbInData, idOk, idCancel;
    const BADPARAMROW *pTypes;
    ULONG cTypes;
    const BADPARAMROW *pCommands;
    ULONG cCommands;
    // Points at the exported length variable, so a change made through the dialog is visible under
    // that name.
    ULONG *pcbInData;
    bool fQuery;
    PCSZ pszTitle;
    ULONG ulType;    // chosen in the type list
    ULONG ulCommand; // chosen in the command list
};

// The initialisers are positional and must follow the field order of BadDialog; the eight ids
// share one type, so a swap would still compile.
BadDialog g_query = {IDE_BADQ_COMPUTER, IDE_BADQ_PORT, IDL_BADQ_TYPE, IDL_BADQ_COMMAND, IDE_BADQ_INDATA,
                     IDE_BADQ_CBINDATA, IDB_BADQ_OK, IDB_BADQ_CANCEL, kBadQueryTypes, kBadQueryTypeCount,
                     kBadQueryCommands, kBadQueryCommandCount, &cbInDataBadQuery, true,
                     "PrtQuery Check Bad Params Results", 0, 0};
BadDialog g_set = {IDE_BADS_COMPUTER, IDE_BADS_PORT, IDL_BADS_TYPE, IDL_BADS_COMMAND, IDE_BADS_INDATA,
                   IDE_BADS_CBINDATA, IDB_BADS_OK, IDB_BADS_CANCEL, kBadSetTypes, kBadSetTypeCount,
                   kBadSetCommands, kBadSetCommandCount, &cbInDataBadSet, false, "PrtSet Check Bad Params Results",
                   0, 0};

// Clears the list first, so filling it again makes no duplicates. Inserting at the end keeps the
// table's order, and SelectedValue relies on list index and table index being equal.
void FillList(HWND hwnd, LONG id, const BADPARAMROW *pRows, ULONG cRows) {
    WinSendDlgItemMsg(hwnd, id, LM_DELETEALL, MPVOID, MPVOID);
    for (ULONG i = 0; i < cRows; ++i)
        WinSendDlgItemMsg(hwnd, id, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(pRows[i].pszItem));
}

// The value of the row selected in a list, or dflt when none is.
ULONG SelectedValue(HWND hwnd, LONG id, const BADPARAMROW *pRows, ULONG cRows, ULONG dflt) {
    // With no selection the list answers LIT_NONE, which is -1 as a SHORT; the cast keeps the sign
    // so that the test below catches it.
    SHORT sel = static_cast<SHORT>(
        SHORT1FROMMR(WinSendDlgItemMsg(hwnd, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
    if (sel < 0 || static_cast<ULONG>(sel) >= cRows)
        return dflt;
    // Reached only with an index inside the table, so an empty selection leaves the last index
    // standing.
    selectedItem = sel;
    return pRows[sel].ulValue;
}

// Runs when OK is pressed: reads the fields, makes one call with the type and command stored by
// WM_CONTROL, and shows the outcome. The call is made directly on the window thread, so the dialog
// does not respond until it returns.
void Call(HWND hwnd, BadDialog &d) {
    // The names go into the shared globals, which WM_INITDLG reads, so the next opening of either
    // dialog starts with them.
    WinQueryDlgItemText(hwnd, d.idComputer, BIDI_FIELD_CHARS + 1, vszComputerName);
    WinQueryDlgItemText(hwnd, d.idPort, BIDI_FIELD_CHARS + 1, vszPortName);
    WinQueryDlgItemText(hwnd, d.idInData, BIDI_FIELD_CHARS + 1, szTemp);
    // The typed number is the address itself: 0 is a null pointer, any
    // other number an address the program never reads through.
    PVOID pInData = reinterpret_cast<PVOID>(static_cast<uintptr_t>(static_cast<ULONG>(ReadNumber(szTemp))));
    // szTemp is reused here; the address must already have been converted from it.
    WinQueryDlgItemText(hwnd, d.idCbInData, BIDI_FIELD_CHARS + 1, szTemp);
    *d.pcbInData = static_cast<ULONG>(ReadNumber(szTemp));

    char szResult[BAD_RESULT_CHARS];
    if (d.fQuery) {
        // Starts as null so that the free below is skipped if the allocation yields nothing.
        PVOID pOutData = nullptr;
        // The output buffer is a proper one, so only the chosen arguments are on trial. If the
        // allocation fails, MyPrtQuery is not called and the allocation's code is shown as rc.
        APIRET rcAlloc = DosAllocMem(&pOutData, BIDI_QUERY_BUFFER_SIZE, PAG_COMMIT | PAG_READ | PAG_WRITE);
        // Passed by address: the call may change it, but the result text does not show it.
        ULONG cbOutData = BIDI_QUERY_BUFFER_SIZE;
        ULONG rc = rcAlloc != NO_ERROR ? rcAlloc
                                       : MyPrtQuery(vszComputerName, vszPortName, d.ulType, d.ulCommand, pInData,
                                                    *d.pcbInData, pOutData, &cbOutData);
        // The returned data is discarded unread, as the check reports only the code and the
        // arguments.
        if (pOutData != nullptr)
            DosFreeMem(pOutData);
        FormatBadQueryResult(szResult, sizeof szResult, rc, vszComputerName, vszPortName, d.ulType, d.ulCommand,
                             *d.pcbInData);
    } else {
        ULONG rc = MyPrtSet(vszComputerName, vszPortName, d.ulType, d.ulCommand, pInData, *d.pcbInData);
        FormatBadSetResult(szResult, sizeof szResult, rc, vszComputerName, vszPortName, d.ulType, d.ulCommand,
                           *d.pcbInData);
    }
    // Does not return until the box is answered, so the dialog is dismissed only afterwards.
    WinMessageBox(HWND_DESKTOP, vhwnd, szResult, d.pszTitle, 0, MB_OK | MB_MOVEABLE);
}

// Shared procedure of both dialogs; d supplies the ids, tables and state. Messages not handled
// here go on to WinDefDlgProc.
MRESULT BadParamsProc(BadDialog &d, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        WinSetWindowText(hwnd, "Checking for Bad Parameters");
        WinSetDlgItemText(hwnd, d.idComputer, vszComputerName);
        WinSetDlgItemText(hwnd, d.idPort, vszPortName);
        // The address starts at 0 on each opening, unlike the length, which is remembered.
        WinSetDlgItemText(hwnd, d.idInData, "0");
        {
            char sz[16];
            // Printed signed, so a remembered length with its top bit set reappears as a negative
            // number.
            snprintf(sz, sizeof sz, "%ld", static_cast<long>(static_cast<LONG>(*d.pcbInData)));
            WinSetDlgItemText(hwnd, d.idCbInData, sz);
        }
        FillList(hwnd, d.idTypes, d.pTypes, d.cTypes);
        FillList(hwnd, d.idCommands, d.pCommands, d.cCommands);
        WinSendDlgItemMsg(hwnd, d.idTypes, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        WinSendDlgItemMsg(hwnd, d.idCommands, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        // Set directly from row 0, so the stored choice matches the highlighted row without
        // depending on a notification. Both tables therefore need at least one row.
        d.ulType = d.pTypes[0].ulValue;
        d.ulCommand = d.pCommands[0].ulValue;
        // FALSE tells the dialog manager that the focus was not moved, so it sets the default one.
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        // mp1 holds the control id in its low half and the notification code in its high half.
        if (SHORT2FROMMP(mp1) == LN_SELECT) {
            LONG id = SHORT1FROMMP(mp1);
            // The present value is passed as the default, so a notification without a valid
            // selection keeps the earlier choice.
            if (id == d.idTypes)
                d.ulType = SelectedValue(hwnd, id, d.pTypes, d.cTypes, d.ulType);
            else if (id == d.idCommands)
                d.ulCommand = SelectedValue(hwnd, id, d.pCommands, d.cCommands, d.ulCommand);
            return 0;
        }
        break;
    case WM_COMMAND: {
        LONG id = SHORT1FROMMP(mp1);
        if (id == d.idOk) {
            // The dialog closes after one call whatever its code was. The repaint is posted, not
            // sent, so the main window handles it later from its queue.
            Call(hwnd, d);
            WinDismissDlg(hwnd, 0);
            WinPostMsg(vhwnd, UM_REPAINT_LOG, MPVOID, MPVOID);
            return 0;
        }
        if (id == d.idCancel) {
            WinDismissDlg(hwnd, 0);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

} // namespace

// A window procedure's signature has no room for a record, so each dialog has its own entry point
// that binds one.
MRESULT EXPENTRY Prt_Q_CheckBadParams_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return BadParamsProc(g_query, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Prt_S_CheckBadParams_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return BadParamsProc(g_set, hwnd, msg, mp1, mp2);
}
