// The generic BIDI dialog of the commands without input data (the shared
// values and the value lists are in bidi/lists.cpp, the choice dialogs in
// bidi/choice.cpp).
#include "bidi/prtdialogs.h"

#include "bidi/bidi_ids.h"
#include "bidi/prtworker.h"
#include "bidi/querydlgs.h"

#include <calyx/bidi.h>

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------
// The generic dialog

const PRTGENERICCMD kPrtGenericCommands[] = {
    {8335, "PrtQuery [ BIDI_Q_PORT]", BIDI_Q_PORT, "DeviceName", vszPortName},
    {8336, "PrtQuery [ BIDI_Q_SW]", BIDI_Q_SW, "DeviceName", vszPortName},
    {8337, "PrtQuery [ BIDI_Q_DEVICE]", BIDI_Q_DEVICE, "DeviceName", vszPortName},
    {8347, "PrtQuery [ BIDI_Q_JOBID]", BIDI_Q_JOBID, "DeviceName", vszPortName},
    {8362, "PrtQuery [ BIDI_Q_RESPONSE_FMT]", BIDI_Q_RESPONSE_FMT, "DeviceName", vszPortName},
    // Opened with template 9400: computer, device and the alert handle,
    // which goes to PrtQuery as one ULONG of input data.
    {8363, "PrtQuery [ BIDI_READ_ALERT]", BIDI_READ_ALERT, "DeviceName", vszPortName},
    {8364, "PrtQuery [ BIDI_Q_CONVERTER_INFO]", BIDI_Q_CONVERTER_INFO, "DeviceName", vszPortName},
    {8380, "PrtQuery [ BIDI_Q_SPOOLER_VERSION]", BIDI_Q_SPOOLER_VERSION, "DeviceName", vszPortName},
    {8381, "PrtQuery [ BIDI_Q_STORAGE]", BIDI_Q_STORAGE, "DeviceName", vszPortName},
    {8382, "PrtQuery [ BIDI_GET_DRIVER_VERSION]", BIDI_GET_DRIVER_VERSION, "QueueName", vszQueueName},
    {8383, "PrtQuery [ BIDI_GET_GRE_VERSION]", BIDI_GET_GRE_VERSION, "QueueName", vszQueueName},
    {8357, "PrtSet [ BIDI_SHUTDOWN]", BIDI_SHUTDOWN, "DeviceName", vszPortName},
    {8358, "PrtSet [ BIDI_INIT]", BIDI_INIT, "DeviceName", vszPortName},
    {8359, "PrtSet [ BIDI_TERM]", BIDI_TERM, "DeviceName", vszPortName},
    {8365, "PrtSet [BIDI_INIT_PORTDRV]", BIDI_INIT_PORTDRV, "DeviceName", vszPortName},
    {8379, "PrtSet [BIDI_DEL_PORT]", BIDI_DEL_PORT, "DeviceName", vszPortName},
    {8370, "PrtSet [BIDI_END_PASSTHRU]", BIDI_END_PASSTHRU, "DeviceName", vszPortName},
    {8371, "PrtSet [BIDI_NOTIFY_ENDJOBCONNECT]", BIDI_NOTIFY_ENDJOBCONNECT, "DeviceName", vszPortName},
    {8372, "PrtSet [BIDI_NOTIFY_PORT_SELECTED]", BIDI_NOTIFY_PORT_SELECTED, "DeviceName", vszPortName},
    {8373, "PrtSet [BIDI_NOTIFY_PORT_RELEASED]", BIDI_NOTIFY_PORT_RELEASED, "DeviceName", vszPortName},
    {8378, "Prtset [BIDI_SET_DEVICE_ID]", BIDI_SET_DEVICE_ID, "DeviceName", vszPortName},
    {8376, "Prtset [BIDI_ADD_VIRTUAL_PORT]", BIDI_ADD_VIRTUAL_PORT, "DeviceName", vszPortName},
    {8377, "PrtSet [BIDI_DEL_VIRTUAL_PORT]", BIDI_DEL_VIRTUAL_PORT, "DeviceName", vszPortName},
    {8399, "PrtSet [BIDI_GET_DEST_Q]", BIDI_GET_DEST_Q, "PortName", vszPortName},
    {8901, "PrtSet [BIDI_GET_SEP_TRAY_SUPPORT]", BIDI_GET_SEPTRAY_SUPPORT, "QueueName", vszQueueName},
    {8903, "PrtSet [BIDI_GET_DRVSYNC_TIME]", BIDI_GET_DRVSYNC_TIME, "PortName", vszPortName},
    {4010, "PrtQuery [ SPLR_ENUM_PRINT_DRIVERS ]", SPLR_ENUM_PRINT_DRIVERS, "ObjectName", vszObjectName},
    {4011, "PrtQuery [ SPLR_ENUM_PORT_DRIVERS ]", SPLR_ENUM_PORT_DRIVERS, "ObjectName", vszObjectName},
    {4014, "PrtSet [ SPLR_ADD_PORT_DRIVER ]", SPLR_ADD_PORT_DRIVER, "ObjectName", vszObjectName},
    {4015, "PrtSet [ SPLR_ADD_PRINT_DRIVER ]", SPLR_ADD_PRINT_DRIVER, "ObjectName", vszObjectName},
    {4018, "PrtSet [ SPLR_DELETE_PORT_DRIVER ]", SPLR_DELETE_PORT_DRIVER, "ObjectName", vszObjectName},
    {4019, "PrtSet [ SPLR_DELETE_PRINT_DRIVER ]", SPLR_DELETE_PRINT_DRIVER, "ObjectName", vszObjectName},
    {4020, "PrtSet [ SPLR_DELETE_PORT ]", SPLR_DELETE_PORT, "ObjectName", vszObjectName},
};
// The header declares the table without a bound, so other files cannot take its sizeof. The count
// is worked out here, where the array type is complete, and follows the rows by itself.
const ULONG kPrtGenericCommandCount = sizeof(kPrtGenericCommands) / sizeof(kPrtGenericCommands[0]);

// Searches the rows in order and returns the first match. The result points into the constant
// table, not at a copy, so a caller may keep it for as long as it likes and must not free it.
const PRTGENERICCMD *FindPrtGenericCommand(ULONG idMenu) {
    for (const PRTGENERICCMD &row : kPrtGenericCommands)
        if (row.idMenu == idMenu)
            return &row;
    return nullptr;
}

// Decides by the command alone; the row's title plays no part. BIDI_GET_DEST_Q, for instance, is
// titled PrtSet but is not listed here, so it goes out through PrtUtilQuery. A set command added
// to the table needs a case here too, or the default sends it as a query.
BOOL IsPrtSetCommand(ULONG ulCommand) {
    switch (ulCommand) {
    case BIDI_INIT_PORTDRV:
    case BIDI_SHUTDOWN:
    case BIDI_INIT:
    case BIDI_TERM:
    case BIDI_END_PASSTHRU:
    case BIDI_NOTIFY_ENDJOBCONNECT:
    case BIDI_NOTIFY_PORT_SELECTED:
    case BIDI_NOTIFY_PORT_RELEASED:
    case BIDI_SET_DEVICE_ID:
    case BIDI_ADD_VIRTUAL_PORT:
    case BIDI_DEL_VIRTUAL_PORT:
    case BIDI_DEL_PORT:
    case SPLR_ADD_PORT_DRIVER:
    case SPLR_ADD_PRINT_DRIVER:
    case SPLR_DELETE_PORT_DRIVER:
    case SPLR_DELETE_PRINT_DRIVER:
    case SPLR_DELETE_PORT:
        return TRUE;
    default:
        return FALSE;
    }
}

// Serves both templates of the generic dialog. WM_INITDLG looks up the table row once and keeps it
// in the window's user pointer; the OK branches work from that row, so one procedure covers every
// command in the table.
MRESULT EXPENTRY Prt_Q_Alert_Level_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        numlines = 0;
        // ulIndex is read only here. Later messages use the stored row, so a change of ulIndex
        // while the dialog is open cannot switch its command.
        const PRTGENERICCMD *pCmd = FindPrtGenericCommand(ulIndex);
        // The cast only satisfies the call's parameter type: the row is constant, and the OK
        // branches read it back as a pointer to const.
        WinSetWindowPtr(hwnd, QWL_USER, const_cast<PRTGENERICCMD *>(pCmd));
        // The alert template has its own control ids, so this branch fills them and returns before
        // the generic fields below are touched.
        if (pCmd != nullptr && pCmd->ulCommand == BIDI_READ_ALERT) {
            WinSetWindowText(hwnd, pCmd->pszTitle);
            WinSetDlgItemText(hwnd, IDE_RA_COMPUTER, vszComputerName);
            WinSetDlgItemText(hwnd, IDE_RA_DEVICE, pCmd->pszValue);
            BidiShowNumber(hwnd, IDE_RA_HANDLE, ulAlertHandle);
            return MRFROMLONG(FALSE);
        }
        // Without a row, the title, label and name field stay as the template has them; the
        // computer name and the Flag are still filled in.
        if (pCmd != nullptr) {
            WinSetWindowText(hwnd, pCmd->pszTitle);
            WinSetDlgItemText(hwnd, IDT_BIDI_NAME, pCmd->pszLabel);
            WinSetDlgItemText(hwnd, IDE_BIDI_NAME, pCmd->pszValue);
        }
        WinSetDlgItemText(hwnd, IDE_BIDI_COMPUTER, vszComputerName);
        ShowListValue(hwnd, IDE_BIDI_FLAG, FlagList);
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BIDI_FLAGLIST:
            PickListValue(hwnd, IDD_CHOICE, ChoiceDlgProc, FlagList, IDE_BIDI_FLAG);
            return 0;
        case IDB_RA_OK: {
            // The alert-read template's OK: the Flag is the one the other
            // BIDI dialogs last showed.
            const PRTGENERICCMD *pCmd = static_cast<const PRTGENERICCMD *>(WinQueryWindowPtr(hwnd, QWL_USER));
            // The break leaves only the inner switch; the message then ends up in WinDefDlgProc.
            if (pCmd == nullptr || pCmd->ulCommand != BIDI_READ_ALERT)
                break;
            // Each entry ties a control to the shared variable it is stored in. The device text
            // goes through the row's pszValue, which for BIDI_READ_ALERT is vszPortName.
            const BIDIFIELD fields[] = {BIDI_TEXT_FIELD(IDE_RA_COMPUTER, vszComputerName),
                                        BIDI_TEXT_FIELD(IDE_RA_DEVICE, pCmd->pszValue),
                                        BIDI_NUMBER_FIELD(IDE_RA_HANDLE, &ulAlertHandle)};
            ReadBidiFields(hwnd, fields, sizeof fields / sizeof fields[0]);
            // Copied only after ReadBidiFields has run, so that it holds the handle just typed and
            // not the one shown at opening.
            ULONG ulHandle = ulAlertHandle;
            BidiDlgSend(hwnd, FALSE, pCmd->pszValue, pCmd->ulCommand, &ulHandle, sizeof ulHandle);
            return 0;
        }
        case DID_OK: {
            const PRTGENERICCMD *pCmd = static_cast<const PRTGENERICCMD *>(WinQueryWindowPtr(hwnd, QWL_USER));
            if (pCmd == nullptr) {
                // Not one of this dialog's commands: nothing to send.
                WinDismissDlg(hwnd, 0);
                return 0;
            }
            // The length counts the terminator: 41 lets 40 characters through, so a 45-character
            // name is cut to its first 40. Both names land in the shared buffers and reappear in
            // the next dialog that shows them.
            WinQueryDlgItemText(hwnd, IDE_BIDI_COMPUTER, BIDI_FIELD_CHARS + 1, vszComputerName);
            WinQueryDlgItemText(hwnd, IDE_BIDI_NAME, BIDI_FIELD_CHARS + 1, pCmd->pszValue);
            ULONG ulFlag = ReadListValue(hwnd, IDE_BIDI_FLAG, FlagList);
            // Either call copies the names into the worker's argument block before returning, so
            // the shared buffers may change while the worker runs. An empty name is passed on as
            // null. The Flag travels as ulType, and null with length 0 means no input data.
            if (IsPrtSetCommand(pCmd->ulCommand))
                PrtUtilSet(vszComputerName, pCmd->pszValue, ulFlag, pCmd->ulCommand, nullptr, 0);
            else
                PrtUtilQuery(vszComputerName, pCmd->pszValue, ulFlag, pCmd->ulCommand, nullptr, 0);
            // PrtUtilQuery already does this itself, but PrtUtilSet does not, so the set commands
            // depend on this line.
            nlines = numlines;
            WinDismissDlg(hwnd, 0);
            // Posted rather than sent, so the main window handles it later from its queue. It does
            // not wait for the worker, whose result arrives separately.
            WinPostMsg(vhwnd, UM_REPAINT_LOG, MPVOID, MPVOID);
            return 0;
        }
        case DID_CANCEL:
            // The shared names are written only on OK, so cancelling drops whatever was typed.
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
