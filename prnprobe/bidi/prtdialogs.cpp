// The BIDI command dialogs: shared values, value lists, the single-choice
// dialog and the generic dialog.
#include "bidi/prtdialogs.h"

#include "bidi/prtworker.h"

#include <calyx/bidi.h>

#include <cstdio>
#include <cstring>

char vszObjectName[NAME_CHARS] = "";
char vszControl[NAME_CHARS] = "";
char szTemp[NAME_CHARS];

ChoiceList FlagList[] = {
    {"FLAG_WAIT", 1},
    {"ZERO_FLAG", 0},
    {CHOICE_LIST_END, 1},
};

// ---------------------------------------------------------------------------
// Value lists

PChoiceList ChoiceListEnd(PChoiceList pList) {
    if (pList == nullptr)
        return nullptr;
    for (ULONG i = 0; i < CHOICE_MAX_ROWS; ++i)
        if (strncmp(pList[i].szItem, CHOICE_LIST_END, CHOICE_ITEM_CHARS) == 0)
            return &pList[i];
    return nullptr;
}

ULONG ChoiceListCount(PChoiceList pList) {
    PChoiceList pEnd = ChoiceListEnd(pList);
    return pEnd != nullptr ? static_cast<ULONG>(pEnd - pList) : 0;
}

ULONG ChoiceListValue(PChoiceList pList) {
    PChoiceList pEnd = ChoiceListEnd(pList);
    return pEnd != nullptr ? pEnd->ulFlag : 0;
}

VOID ChoiceListSetValue(PChoiceList pList, ULONG ulValue) {
    if (PChoiceList pEnd = ChoiceListEnd(pList))
        pEnd->ulFlag = ulValue;
}

VOID ShowListValue(HWND hwnd, ULONG idField, PChoiceList pList) {
    char sz[16];
    snprintf(sz, sizeof sz, "%ld", static_cast<long>(static_cast<LONG>(ChoiceListValue(pList))));
    WinSetDlgItemText(hwnd, idField, sz);
}

ULONG ReadListValue(HWND hwnd, ULONG idField, PChoiceList pList) {
    WinQueryDlgItemText(hwnd, idField, BIDI_FIELD_CHARS + 1, szTemp);
    ULONG ulValue = static_cast<ULONG>(ReadNumber(szTemp));
    ChoiceListSetValue(pList, ulValue);
    return ulValue;
}

VOID PickListValue(HWND hwnd, ULONG idDlg, PFNWP pfnDlgProc, PChoiceList pList, ULONG idField) {
    ULONG ulValue = WinDlgBox(HWND_DESKTOP, hwnd, pfnDlgProc, NULLHANDLE, idDlg, pList);
    ChoiceListSetValue(pList, ulValue);
    ShowListValue(hwnd, idField, pList);
}

MRESULT EXPENTRY ChoiceDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        PChoiceList pList = static_cast<PChoiceList>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, QWL_USER, pList);
        ULONG ulCurrent = ChoiceListValue(pList);
        ULONG cRows = ChoiceListCount(pList);
        for (ULONG i = 0; i < cRows; ++i)
            WinSendDlgItemMsg(hwnd, IDL_CHOICE, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(pList[i].szItem));
        for (ULONG i = 0; i < cRows; ++i)
            if (pList[i].ulFlag == ulCurrent)
                WinSendDlgItemMsg(hwnd, IDL_CHOICE, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
        return MRFROMLONG(FALSE);
    }
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == IDL_CHOICE && SHORT2FROMMP(mp1) == LN_ENTER) {
            WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(0, FALSE));
            return 0;
        }
        break;
    case WM_COMMAND: {
        PChoiceList pList = static_cast<PChoiceList>(WinQueryWindowPtr(hwnd, QWL_USER));
        ULONG ulValue = ChoiceListValue(pList);
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: {
            SHORT sel = static_cast<SHORT>(SHORT1FROMMR(
                WinSendDlgItemMsg(hwnd, IDL_CHOICE, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
            if (sel >= 0 && static_cast<ULONG>(sel) < ChoiceListCount(pList))
                ulValue = pList[sel].ulFlag;
            WinDismissDlg(hwnd, ulValue);
            return 0;
        }
        case DID_CANCEL:
            WinDismissDlg(hwnd, ulValue);
            return 0;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// The generic dialog

const PRTGENERICCMD kPrtGenericCommands[] = {
    {8335, "PrtQuery [ BIDI_Q_PORT]", BIDI_Q_PORT, "DeviceName", vszPortName},
    {8336, "PrtQuery [ BIDI_Q_SW]", BIDI_Q_SW, "DeviceName", vszPortName},
    {8337, "PrtQuery [ BIDI_Q_DEVICE]", BIDI_Q_DEVICE, "DeviceName", vszPortName},
    {8347, "PrtQuery [ BIDI_Q_JOBID]", BIDI_Q_JOBID, "DeviceName", vszPortName},
    {8362, "PrtQuery [ BIDI_Q_RESPONSE_FMT]", BIDI_Q_RESPONSE_FMT, "DeviceName", vszPortName},
    // Opened with template 9400, whose controls this procedure does not
    // serve: both of its buttons only close it.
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
const ULONG kPrtGenericCommandCount = sizeof(kPrtGenericCommands) / sizeof(kPrtGenericCommands[0]);

const PRTGENERICCMD *FindPrtGenericCommand(ULONG idMenu) {
    for (const PRTGENERICCMD &row : kPrtGenericCommands)
        if (row.idMenu == idMenu)
            return &row;
    return nullptr;
}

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

MRESULT EXPENTRY Prt_Q_Alert_Level_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        numlines = 0;
        const PRTGENERICCMD *pCmd = FindPrtGenericCommand(ulIndex);
        WinSetWindowPtr(hwnd, QWL_USER, const_cast<PRTGENERICCMD *>(pCmd));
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
        case DID_OK: {
            const PRTGENERICCMD *pCmd = static_cast<const PRTGENERICCMD *>(WinQueryWindowPtr(hwnd, QWL_USER));
            if (pCmd == nullptr) {
                // Not one of this dialog's commands: nothing to send.
                WinDismissDlg(hwnd, 0);
                return 0;
            }
            WinQueryDlgItemText(hwnd, IDE_BIDI_COMPUTER, BIDI_FIELD_CHARS + 1, vszComputerName);
            WinQueryDlgItemText(hwnd, IDE_BIDI_NAME, BIDI_FIELD_CHARS + 1, pCmd->pszValue);
            ULONG ulFlag = ReadListValue(hwnd, IDE_BIDI_FLAG, FlagList);
            if (IsPrtSetCommand(pCmd->ulCommand))
                PrtUtilSet(vszComputerName, pCmd->pszValue, ulFlag, pCmd->ulCommand, nullptr, 0);
            else
                PrtUtilQuery(vszComputerName, pCmd->pszValue, ulFlag, pCmd->ulCommand, nullptr, 0);
            nlines = numlines;
            WinDismissDlg(hwnd, 0);
            WinPostMsg(vhwnd, UM_REPAINT_LOG, MPVOID, MPVOID);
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
