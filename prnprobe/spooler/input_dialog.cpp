// The common input dialog (dialog 300): a computer name, one object name,
// an information level and, for job commands, a job identifier, shared by
// twenty-two commands.  The command that opened it (ulIndex) chooses the
// label, the presets, the focus and the test run on OK.
#include "shell/helpers.h"
#include "shell/prnprobe.h"
#include "spooler/spooler.h"

#include "jobflow/jobflow_ids.h"

#include <cstdio>
#include <cstring>

// The queue-manager open dialog is the job-flow family's; a program built
// without it stores the names of commands 451 and 12000 and opens nothing.
MRESULT EXPENTRY SplQMSetQueDlgProc(HWND, ULONG, MPARAM, MPARAM) __attribute__((weak));

namespace {

// Room for the level and job-id texts: at most 9 characters each.
constexpr LONG kNumberText = 10;
constexpr ULONG kKeepLevel = 0xFFFFFFFF;
constexpr ULONG kFocusOk = DID_OK;

void OpenSecondDialog(HWND hwnd, ULONG idDlg, PFNWP proc) {
    WinDlgBox(HWND_DESKTOP, hwnd, proc, NULLHANDLE, idDlg, nullptr);
}

// What OK runs, with the names and numbers just stored: a test, or a
// second dialog.
void RunJobDelete(HWND) { JobControl(vszComputerName, vszQueueName, ulJobIdGlobal, 'D'); }
void RunJobHold(HWND) { JobControl(vszComputerName, vszQueueName, ulJobIdGlobal, 'H'); }
void RunJobRelease(HWND) { JobControl(vszComputerName, vszQueueName, ulJobIdGlobal, 'R'); }
void RunJobQuery(HWND) { QueryJob(vszComputerName, vszQueueName, ulLevelGlobal, ulJobIdGlobal); }
void RunJobFileQuery(HWND) { QueryJobFile(); }
void RunJobSet(HWND hwnd) {
    if (ulLevelGlobal == 4)
        OpenSecondDialog(hwnd, IDD_SPL_SETJOB4, SplSetJob4DlgProc);
    else
        OpenSecondDialog(hwnd, IDD_SPL_SETJOB, SplSetJobDlgProc);
}
void RunJobEnum(HWND) { Enum_Job(vszComputerName, vszQueueName, ulLevelGlobal); }
void RunQueueDelete(HWND) { QueueControl(vszComputerName, vszQueueName, 'D'); }
void RunQueueHold(HWND) { QueueControl(vszComputerName, vszQueueName, 'H'); }
void RunQueuePurge(HWND) { QueueControl(vszComputerName, vszQueueName, 'P'); }
void RunQueueRelease(HWND) { QueueControl(vszComputerName, vszQueueName, 'R'); }
void RunQueueQuery(HWND) { QueryQueue(vszComputerName, vszQueueName, ulLevelGlobal); }
void RunQueueSet(HWND hwnd) {
    strcpy(vszNameEntry, vszQueueName);
    if (ulLevelGlobal == 8)
        OpenSecondDialog(hwnd, IDD_SPL_SETQUEUE8, SplSet8QueueDlgProc);
    else
        OpenSecondDialog(hwnd, IDD_SPL_SETQUEUE, SplSetQueueDlgProc);
}
void RunQueueEnum(HWND) { Enum_QPD(vszComputerName, 'Q', ulLevelGlobal); }
void RunDeviceEnum(HWND) { Enum_QPD(vszComputerName, 'D', ulLevelGlobal); }
void RunDeviceQuery(HWND) { QueryDevice(vszComputerName, vszQueueName, ulLevelGlobal); }
void RunDeviceSet(HWND hwnd) {
    strcpy(vszNameEntry, vszQueueName);
    OpenSecondDialog(hwnd, IDD_SPL_SETDEVICE, SplSetDeviceDlgProc);
}
void RunDriverEnum(HWND) { Enum_Driver(vszComputerName, ulLevelGlobal); }
void RunPortEnum(HWND) { Enum_QPD(vszComputerName, 'P', ulLevelGlobal); }
void RunQueueProcessorEnum(HWND) { Enum_Queueproc(vszComputerName, ulLevelGlobal); }
void RunQmOpen(HWND hwnd) {
    strcpy(vszNameEntry, vszQueueName);
    if (SplQMSetQueDlgProc)
        OpenSecondDialog(hwnd, DLG_QMDC_OPEN, SplQMSetQueDlgProc);
}

struct InputCommand {
    ULONG id;
    USHORT idsLabel;        // string-table text of label IDT_INPUT_NAME
    ULONG level;            // preset, or kKeepLevel
    bool jobId;             // job-id label and field enabled
    ULONG focus;            // control that gets the focus
    void (*run)(HWND hwnd); // what OK runs
};

const InputCommand kInputCommands[] = {
    {232, IDS_QUEUE_NAME, 3, true, IDE_INPUT_JOBID, RunJobDelete},                // JOB SplDelete
    {252, IDS_QUEUE_NAME, 3, true, IDE_INPUT_JOBID, RunJobHold},                  // JOB SplHold
    {282, IDS_QUEUE_NAME, 3, true, IDE_INPUT_JOBID, RunJobRelease},               // JOB SplRelease
    {272, IDS_QUEUE_NAME, 3, true, IDE_INPUT_JOBID, RunJobQuery},                 // JOB SplQuery
    {273, IDS_QUEUE_NAME, 3, true, IDE_INPUT_JOBID, RunJobFileQuery},             // JOBFILE SplQuery
    {292, IDS_QUEUE_NAME, 3, true, IDE_INPUT_JOBID, RunJobSet},                   // JOB SplSet
    {242, IDS_QUEUE_NAME, 2, false, IDE_INPUT_LEVEL, RunJobEnum},                 // JOB SplEnum
    {236, IDS_QUEUE_NAME, 3, false, IDE_INPUT_NAME, RunQueueDelete},              // QUEUE SplDelete
    {256, IDS_QUEUE_NAME, 3, false, IDE_INPUT_NAME, RunQueueHold},                // QUEUE SplHold
    {266, IDS_QUEUE_NAME, 3, false, IDE_INPUT_NAME, RunQueuePurge},               // QUEUE SplPurge
    {286, IDS_QUEUE_NAME, 3, false, IDE_INPUT_NAME, RunQueueRelease},             // QUEUE SplRelease
    {276, IDS_QUEUE_NAME, 6, false, IDE_INPUT_NAME, RunQueueQuery},               // QUEUE SplQuery
    {296, IDS_QUEUE_NAME, 3, false, IDE_INPUT_NAME, RunQueueSet},                 // QUEUE SplSet
    {246, IDS_QUEUE_NAME, 6, false, IDE_INPUT_LEVEL, RunQueueEnum},               // QUEUE SplEnum
    {240, IDS_DEVICE_NAME, 3, false, IDE_INPUT_LEVEL, RunDeviceEnum},             // DEVICE SplEnum
    {270, IDS_DEVICE_NAME, 3, false, IDE_INPUT_LEVEL, RunDeviceQuery},            // DEVICE SplQuery
    {290, IDS_DEVICE_NAME, 3, false, IDE_INPUT_NAME, RunDeviceSet},               // DEVICE SplSet
    {241, IDS_DRIVER, 0, false, IDE_INPUT_LEVEL, RunDriverEnum},                  // DRIVER SplEnum
    {244, IDS_PORT, 0, false, IDE_INPUT_LEVEL, RunPortEnum},                      // PORT SplEnum
    {247, IDS_QUEUE_NAME, 0, false, kFocusOk, RunQueueProcessorEnum},             // QUEUEPROCESSOR SplEnum
    {451, IDS_QUEUE_NAME, kKeepLevel, false, IDE_INPUT_NAME, RunQmOpen},          // SPLQM SplQmOpen
    {12000, IDS_QUEUE_NAME, kKeepLevel, false, IDE_INPUT_NAME, RunQmOpen},        // DevEscape OpenDC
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
        snprintf(szJob, sizeof szJob, "%ld", L32(ulJobIdGlobal));
        WinSetDlgItemText(hwnd, IDE_INPUT_JOBID, szJob);
    } else if (ulIndex == 290 || ulIndex == 296) {
        Enable(hwnd, IDT_INPUT_LEVEL, TRUE);
        Enable(hwnd, IDE_INPUT_LEVEL, TRUE);
    }
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, cmd ? cmd->focus : IDE_INPUT_NAME));

    if (cmd && cmd->level != kKeepLevel)
        ulLevelGlobal = cmd->level;
    char szLevel[16];
    snprintf(szLevel, sizeof szLevel, "%ld", L32(ulLevelGlobal));
    WinSetDlgItemText(hwnd, IDE_INPUT_LEVEL, szLevel);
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
    if (const InputCommand *cmd = FindInputCommand(ulIndex))
        cmd->run(hwnd);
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
