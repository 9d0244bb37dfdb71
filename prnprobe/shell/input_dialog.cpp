// The common input dialog (dialog 300): a computer name, one object name,
// an information level and, for job commands, a job identifier, shared by
// twenty-two commands.  The command that opened it (ulIndex) chooses the
// label, the presets, the focus and the test run on OK.
#include "shell/helpers.h"
#include "shell/prnprobe.h"
#include "spooler/spooler.h"

#include <cstdio>
#include <cstring>

// The queue-manager open dialog arrives with the job-flow tests; until then
// commands 451 and 12000 store their names and open nothing.
MRESULT EXPENTRY SplQMSetQueDlgProc(HWND, ULONG, MPARAM, MPARAM) __attribute__((weak));

namespace {

// Room for the level and job-id texts: at most 9 characters each.
constexpr LONG kNumberText = 10;
constexpr ULONG kKeepLevel = 0xFFFFFFFF;
constexpr ULONG kFocusOk = DID_OK;
// The job-flow family's queue-manager open dialog.
constexpr ULONG kQmOpenDialog = 4500;

struct InputCommand {
    ULONG id;
    USHORT idsLabel; // string-table text of IDT_INPUT_NAME
    ULONG level;     // preset, or kKeepLevel
    bool jobId;      // job-id label and field enabled
    ULONG focus;     // control that gets the focus
};

const InputCommand kInputCommands[] = {
    {232, IDS_QUEUE_NAME, 3, true, IDE_INPUT_JOBID},   // JOB SplDelete
    {252, IDS_QUEUE_NAME, 3, true, IDE_INPUT_JOBID},   // JOB SplHold
    {282, IDS_QUEUE_NAME, 3, true, IDE_INPUT_JOBID},   // JOB SplRelease
    {272, IDS_QUEUE_NAME, 3, true, IDE_INPUT_JOBID},   // JOB SplQuery
    {273, IDS_QUEUE_NAME, 3, true, IDE_INPUT_JOBID},   // JOBFILE SplQuery
    {292, IDS_QUEUE_NAME, 3, true, IDE_INPUT_JOBID},   // JOB SplSet
    {242, IDS_QUEUE_NAME, 2, false, IDE_INPUT_LEVEL},  // JOB SplEnum
    {236, IDS_QUEUE_NAME, 3, false, IDE_INPUT_NAME},   // QUEUE SplDelete
    {256, IDS_QUEUE_NAME, 3, false, IDE_INPUT_NAME},   // QUEUE SplHold
    {266, IDS_QUEUE_NAME, 3, false, IDE_INPUT_NAME},   // QUEUE SplPurge
    {286, IDS_QUEUE_NAME, 3, false, IDE_INPUT_NAME},   // QUEUE SplRelease
    {276, IDS_QUEUE_NAME, 6, false, IDE_INPUT_NAME},   // QUEUE SplQuery
    {296, IDS_QUEUE_NAME, 3, false, IDE_INPUT_NAME},   // QUEUE SplSet
    {246, IDS_QUEUE_NAME, 6, false, IDE_INPUT_LEVEL},  // QUEUE SplEnum
    {240, IDS_DEVICE_NAME, 3, false, IDE_INPUT_LEVEL}, // DEVICE SplEnum
    {270, IDS_DEVICE_NAME, 3, false, IDE_INPUT_LEVEL}, // DEVICE SplQuery
    {290, IDS_DEVICE_NAME, 3, false, IDE_INPUT_NAME},  // DEVICE SplSet
    {241, IDS_DRIVER, 0, false, IDE_INPUT_LEVEL},      // DRIVER SplEnum
    {244, IDS_PORT, 0, false, IDE_INPUT_LEVEL},        // PORT SplEnum
    {247, IDS_QUEUE_NAME, 0, false, kFocusOk},   // QUEUEPROCESSOR SplEnum
    {451, IDS_QUEUE_NAME, kKeepLevel, false, IDE_INPUT_NAME},   // SPLQM SplQmOpen
    {12000, IDS_QUEUE_NAME, kKeepLevel, false, IDE_INPUT_NAME}, // DevEscape OpenDC
};

const InputCommand *FindInputCommand(ULONG id) {
    for (const InputCommand &c : kInputCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

void Enable(HWND hwnd, ULONG id, BOOL on) {
    HWND c = WinWindowFromID(hwnd, id);
    if (WinIsWindowEnabled(c) != on)
        WinEnableWindow(c, on);
}

void OpenSecondDialog(HWND hwnd, ULONG idDlg, PFNWP proc) {
    WinDlgBox(HWND_DESKTOP, hwnd, proc, NULLHANDLE, idDlg, nullptr);
}

void InitInput(HWND hwnd) {
    numlines = 0;
    Enable(hwnd, IDT_INPUT_JOBID, FALSE);
    Enable(hwnd, IDE_INPUT_JOBID, FALSE);
    Enable(hwnd, IDT_INPUT_LEVEL, TRUE);

    WinSendDlgItemMsg(hwnd, IDE_INPUT_COMPUTER, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    WinSendDlgItemMsg(hwnd, IDE_INPUT_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
    WinSetDlgItemText(hwnd, IDE_INPUT_COMPUTER, vszComputerName);
    WinSetDlgItemText(hwnd, IDE_INPUT_NAME, ulIndex == 244 ? vszPortName : vszQueueName);

    const InputCommand *cmd = FindInputCommand(ulIndex);
    char szLabel[STRING_CHARS];
    WinLoadString(vhab, NULLHANDLE, cmd ? cmd->idsLabel : IDS_QUEUE_NAME, STRING_CHARS, szLabel);
    WinSetDlgItemText(hwnd, IDT_INPUT_NAME, szLabel);

    if (cmd && cmd->jobId) {
        Enable(hwnd, IDT_INPUT_LEVEL, TRUE);
        Enable(hwnd, IDE_INPUT_LEVEL, TRUE);
        Enable(hwnd, IDT_INPUT_JOBID, TRUE);
        Enable(hwnd, IDE_INPUT_JOBID, TRUE);
        char szJob[16];
        snprintf(szJob, sizeof szJob, "%u", ulJobIdGlobal);
        WinSetDlgItemText(hwnd, IDE_INPUT_JOBID, szJob);
    } else if (ulIndex == 290 || ulIndex == 296) {
        Enable(hwnd, IDT_INPUT_LEVEL, TRUE);
        Enable(hwnd, IDE_INPUT_LEVEL, TRUE);
    }
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, cmd ? cmd->focus : IDE_INPUT_NAME));

    if (cmd && cmd->level != kKeepLevel)
        ulLevelGlobal = cmd->level;
    char szLevel[16];
    snprintf(szLevel, sizeof szLevel, "%u", ulLevelGlobal);
    WinSetDlgItemText(hwnd, IDE_INPUT_LEVEL, szLevel);
}

// The test or second dialog of the command, with the names and numbers
// just stored.
void RunInputCommand(HWND hwnd) {
    switch (ulIndex) {
    case 232:
        JobControl(vszComputerName, vszQueueName, ulJobIdGlobal, 'D');
        break;
    case 252:
        JobControl(vszComputerName, vszQueueName, ulJobIdGlobal, 'H');
        break;
    case 282:
        JobControl(vszComputerName, vszQueueName, ulJobIdGlobal, 'R');
        break;
    case 272:
        QueryJob(vszComputerName, vszQueueName, ulLevelGlobal, ulJobIdGlobal);
        break;
    case 273:
        QueryJobFile();
        break;
    case 292:
        if (ulLevelGlobal == 4)
            OpenSecondDialog(hwnd, IDD_SPL_SETJOB4, SplSetJob4DlgProc);
        else
            OpenSecondDialog(hwnd, IDD_SPL_SETJOB, SplSetJobDlgProc);
        break;
    case 242:
        Enum_Job(vszComputerName, vszQueueName, ulLevelGlobal);
        break;
    case 236:
        QueueControl(vszComputerName, vszQueueName, 'D');
        break;
    case 256:
        QueueControl(vszComputerName, vszQueueName, 'H');
        break;
    case 266:
        QueueControl(vszComputerName, vszQueueName, 'P');
        break;
    case 286:
        QueueControl(vszComputerName, vszQueueName, 'R');
        break;
    case 276:
        QueryQueue(vszComputerName, vszQueueName, ulLevelGlobal);
        break;
    case 296:
        strcpy(vszNameEntry, vszQueueName);
        if (ulLevelGlobal == 8)
            OpenSecondDialog(hwnd, IDD_SPL_SETQUEUE8, SplSet8QueueDlgProc);
        else
            OpenSecondDialog(hwnd, IDD_SPL_SETQUEUE, SplSetQueueDlgProc);
        break;
    case 246:
        Enum_QPD(vszComputerName, 'Q', ulLevelGlobal);
        break;
    case 240:
        Enum_QPD(vszComputerName, 'D', ulLevelGlobal);
        break;
    case 270:
        QueryDevice(vszComputerName, vszQueueName, ulLevelGlobal);
        break;
    case 290:
        strcpy(vszNameEntry, vszQueueName);
        OpenSecondDialog(hwnd, IDD_SPL_SETDEVICE, SplSetDeviceDlgProc);
        break;
    case 241:
        Enum_Driver(vszComputerName, ulLevelGlobal);
        break;
    case 244:
        Enum_QPD(vszComputerName, 'P', ulLevelGlobal);
        break;
    case 247:
        Enum_Queueproc(vszComputerName, ulLevelGlobal);
        break;
    case 451:
    case 12000:
        strcpy(vszNameEntry, vszQueueName);
        if (SplQMSetQueDlgProc)
            OpenSecondDialog(hwnd, kQmOpenDialog, SplQMSetQueDlgProc);
        break;
    default:
        break;
    }
}

void OkInput(HWND hwnd) {
    char szJobId[kNumberText];
    char szLevel[kNumberText];
    WinQueryDlgItemText(hwnd, IDE_INPUT_JOBID, sizeof szJobId, szJobId);
    WinQueryDlgItemText(hwnd, IDE_INPUT_NAME, NAME_CHARS, vszQueueName);
    WinQueryDlgItemText(hwnd, IDE_INPUT_COMPUTER, NAME_CHARS, vszComputerName);
    WinQueryDlgItemText(hwnd, IDE_INPUT_LEVEL, sizeof szLevel, szLevel);
    ulJobIdGlobal = static_cast<ULONG>(ReadNumber(szJobId));
    ulLevelGlobal = static_cast<ULONG>(ReadNumber(szLevel));
    RunInputCommand(hwnd);
    WinDismissDlg(hwnd, 0);
    LogPublish();
}

} // namespace

MRESULT EXPENTRY InputDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        InitInput(hwnd);
        return MRFROMLONG(TRUE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            OkInput(hwnd);
            return MRFROMLONG(0);
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            return MRFROMLONG(0);
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
