// The command dispatcher: one row for every command of the menu.
//
// A row names the dialog and the dialog procedure its command opens, a
// preset made before the dialog opens, or a function called instead.  The
// procedures are declared weak: a family of tests that is not part of this
// build leaves its rows inert, so choosing them only records the command.
#include "shell/dispatch.h"

#include "shell/prnprobe.h"

#define CALYX_WEAK __attribute__((weak))

MRESULT EXPENTRY CnvLoadDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY CopyJobDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY DcPostDevModeDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY DcPostEscapeDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY DcStartDocWPropDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY DevControlDelDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY EnumInputDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY GetDrivDataDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY GetDrivDataQProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY InputDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PPrt_Close_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PPrt_Open_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PPrt_QueryDevID_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PPrt_QueryRdTO_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PPrt_Querymode_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PPrt_Read_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PPrt_SetRdTO_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PPrt_Setmode_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PPrt_Write_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PrtAbortDocDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PrtGetPortFromQ_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PrtNewPageDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY PrtSpl_Set_Port_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_BIDI_Extra_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_CreateQueue_Or_AddPort_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Get_CopyJob_Driver_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Open_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Q_Alert_Level_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Q_Alert_Level_Proc1(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Q_Alert_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Q_CheckBadParams_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Q_Fonts_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Q_Interpreter_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Q_Jobs_Complete_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Q_OutputBins_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Q_PassThru_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Q_Status_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_S_Bidi_Start_Passthru_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_S_CheckBadParams_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_S_Reset_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_S_Response_Fmt_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_S_SetSw_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_S_StartJob_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY Prt_Set_Drvsync_Time_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplCreateDeviceDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplCreatePort_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplCreateQueueDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplDeletePort_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplDisplayControlPanel_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplGetControlPanelList_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplGetPortFromQ_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdAbortDoc_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdClose_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdEnumPort_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdGetPortConfig_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdGetPortIcon_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdInstallPort_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdNewPage_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdOpen_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdQuery_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdRemoteSetPort_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdRemovePort_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdResetAbort_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdSendCmd_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdSetPort_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdSet_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplPdWrite_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplProtSendCmd_DlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplQMDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplQueryControlPanel_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplQueryPath_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplQueryPort_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplQuerySetDriverDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplRegisterControlPanel_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SplSetPort_Proc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;

void SplQmIni(void) CALYX_WEAK;
void Spl_Enable(void) CALYX_WEAK;
void Spl_Disable(void) CALYX_WEAK;
void CnvCommand(ULONG id) CALYX_WEAK;
void CnvUnloadCommand(void) CALYX_WEAK;
MRESULT EXPENTRY GetDrivDataQProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
MRESULT EXPENTRY SaveDrivDlgProc(HWND, ULONG, MPARAM, MPARAM) CALYX_WEAK;
BOOL DrivDataHeld(void) CALYX_WEAK;

namespace {

void PresetLevel0() { ulLevelGlobal = 0; }
void PresetLevel2() { ulLevelGlobal = 2; }
void PresetLevel3() { ulLevelGlobal = 3; }
void Preset_badParamsQuery() { badParamsQuery = 1; }
void Preset_badParamsSet() { badParamsSet = 1; }

// Save driver data: without driver data held, load it from a queue first;
// the save dialog opens only once driver data is held.
void SaveDrivDataCommand(ULONG) {
    if (!(DrivDataHeld && DrivDataHeld())) {
        if (GetDrivDataQProc)
            OpenDialog(300, GetDrivDataQProc);
    }
    if (DrivDataHeld && DrivDataHeld() && SaveDrivDlgProc)
        OpenDialog(9610, SaveDrivDlgProc);
}

void CallConverter(ULONG id) {
    if (CnvCommand)
        CnvCommand(id);
}

void CallUnload(ULONG) {
    if (CnvUnloadCommand)
        CnvUnloadCommand();
}

void CallSplQmIni(ULONG) {
    if (SplQmIni)
        SplQmIni();
}

void CallSplEnable(ULONG) {
    if (Spl_Enable)
        Spl_Enable();
}

void CallSplDisable(ULONG) {
    if (Spl_Disable)
        Spl_Disable();
}

// Quit: the process ends at once, without the tidy-up of the message loop.
void Quit(ULONG) {
    WinPostMsg(vhwnd, WM_QUIT, MPVOID, MPVOID);
    DosExit(EXIT_PROCESS, 0);
}

} // namespace

const CommandRow kCommandTable[] = {
    {11001, 11021, PPrt_Open_Proc, nullptr, nullptr}, // ~A. PPOpen
    {11002, 11027, PPrt_Write_Proc, nullptr, nullptr}, // ~B. PPWrite
    {11003, 11023, PPrt_Read_Proc, nullptr, nullptr}, // ~C. PPRead
    {11004, 11024, PPrt_Close_Proc, nullptr, nullptr}, // ~D. PPClose
    {11005, 11027, PPrt_Setmode_Proc, nullptr, nullptr}, // ~E. PPSetMode
    {11006, 11024, PPrt_Querymode_Proc, nullptr, nullptr}, // ~F. PPQueryMode
    {11007, 11028, PPrt_SetRdTO_Proc, nullptr, nullptr}, // ~G. PPSetXfermodeTO
    {11008, 11024, PPrt_QueryRdTO_Proc, nullptr, nullptr}, // ~H. PPQueryXfermodeTO
    {11009, 11024, PPrt_QueryDevID_Proc, nullptr, nullptr}, // ~I. PPKQueryDevID
    {200, 1000, DevControlDelDlgProc, nullptr, nullptr}, // ~A. SplControl
    {220, 1300, SplCreateDeviceDlgProc, PresetLevel3, nullptr}, // ~B. SplCreate
    {230, 1000, DevControlDelDlgProc, nullptr, nullptr}, // ~C. SplDelete
    {240, 300, InputDlgProc, nullptr, nullptr}, // ~D. SplEnum
    {270, 300, InputDlgProc, nullptr, nullptr}, // ~E. SplQuery
    {290, 300, InputDlgProc, nullptr, nullptr}, // ~F. SplSet
    {241, 300, InputDlgProc, nullptr, nullptr}, // ~A. SplEnum
    {271, 1500, SplQuerySetDriverDlgProc, PresetLevel2, nullptr}, // ~B. SplQuery
    {291, 1500, SplQuerySetDriverDlgProc, PresetLevel2, nullptr}, // ~C. SplSet
    {212, 1400, CopyJobDlgProc, nullptr, nullptr}, // ~A. SplCopy
    {232, 300, InputDlgProc, nullptr, nullptr}, // ~B. SplDelete
    {242, 300, InputDlgProc, nullptr, nullptr}, // ~C. SplEnum
    {252, 300, InputDlgProc, nullptr, nullptr}, // ~D. SplHold
    {272, 300, InputDlgProc, nullptr, nullptr}, // ~E. SplQuery
    {282, 300, InputDlgProc, nullptr, nullptr}, // ~F. SplRelease
    {292, 300, InputDlgProc, nullptr, nullptr}, // ~G. SplSet
    {273, 300, InputDlgProc, nullptr, nullptr}, // ~A. SplQuery
    {244, 300, InputDlgProc, nullptr, nullptr}, // ~A. SplEnum
    {297, 9600, SplCreatePort_Proc, nullptr, nullptr}, // ~B. SplCreatePort
    {298, 9700, SplDeletePort_Proc, nullptr, nullptr}, // ~C. SplDeletePort
    {9801, 9900, SplQueryPort_Proc, nullptr, nullptr}, // ~D. SplQueryPort
    {9933, 9920, SplSetPort_Proc, nullptr, nullptr}, // ~E. SplSetPort
    {9950, 9951, SplGetPortFromQ_Proc, nullptr, nullptr}, // ~F. SplGetPortFromQ
    {4918, 8620, SplPdEnumPort_Proc, nullptr, nullptr}, // ~A. SplPdEnumPort
    {4948, 8640, SplPdInstallPort_Proc, nullptr, nullptr}, // ~B. SplPdInstallPort
    {4928, 8630, SplPdGetPortIcon_Proc, nullptr, nullptr}, // ~C. SplPdGetPortIcon
    {4968, 8650, SplPdRemovePort_Proc, nullptr, nullptr}, // ~D. SplPdRemovePort
    {4978, 8660, SplPdSetPort_Proc, nullptr, nullptr}, // ~E. SplPdSetPort
    {4999, 8640, SplPdGetPortConfig_Proc, nullptr, nullptr}, // ~F. SplPdGetPortConfig
    {4989, 8500, SplPdOpen_Proc, nullptr, nullptr}, // ~G. SplPdOpen
    {4990, 8530, SplPdClose_Proc, nullptr, nullptr}, // ~H. SplPdClose
    {4991, 8540, SplPdAbortDoc_Proc, nullptr, nullptr}, // ~I. SplPdAbortDoc
    {4992, 8570, SplPdWrite_Proc, nullptr, nullptr}, // ~J. SplPdWrite
    {4993, 8680, SplPdNewPage_Proc, nullptr, nullptr}, // ~K. SplPdNewPage
    {4994, 8580, SplPdQuery_Proc, nullptr, nullptr}, // ~L. SplPdQuery
    {4995, 8600, SplPdSet_Proc, nullptr, nullptr}, // ~M. SplPdSet
    {4996, 8730, SplPdSendCmd_Proc, nullptr, nullptr}, // ~N. SplPdSendCmd
    {4997, 8670, SplPdRemoteSetPort_Proc, nullptr, nullptr}, // ~O. SplPdRemoteSetPort
    {4998, 8560, SplPdResetAbort_Proc, nullptr, nullptr}, // ~P. SplPdResetAbort
    {245, 500, EnumInputDlgProc, PresetLevel0, nullptr}, // ~A. SplEnum
    {226, 1100, SplCreateQueueDlgProc, PresetLevel3, nullptr}, // ~A. SplCreate
    {236, 300, InputDlgProc, nullptr, nullptr}, // ~B. SplDelete
    {246, 300, InputDlgProc, nullptr, nullptr}, // ~C. SplEnum
    {256, 300, InputDlgProc, nullptr, nullptr}, // ~D. SplHold
    {266, 300, InputDlgProc, nullptr, nullptr}, // ~E. SplPurge
    {276, 300, InputDlgProc, nullptr, nullptr}, // ~F. SplQuery
    {286, 300, InputDlgProc, nullptr, nullptr}, // ~G. SplRelease
    {296, 300, InputDlgProc, nullptr, nullptr}, // ~H. SplSet
    {247, 300, InputDlgProc, nullptr, nullptr}, // ~A. SplEnum
    {450, 0, nullptr, nullptr, CallSplQmIni}, // ~A. SplQmInitialize
    {451, 300, InputDlgProc, nullptr, nullptr}, // ~B. SplQmOpen
    {452, 8309, SplQMDlgProc, nullptr, nullptr}, // ~C. SplQmStartDoc
    {453, 8302, SplQMDlgProc, nullptr, nullptr}, // ~D. SplQmEndDoc
    {454, 8302, SplQMDlgProc, nullptr, nullptr}, // ~E. SplQmAbortDoc
    {455, 8302, SplQMDlgProc, nullptr, nullptr}, // ~F. SplQmAbort
    {456, 8302, SplQMDlgProc, nullptr, nullptr}, // ~G. SplQmClose
    {457, 8320, SplQMDlgProc, nullptr, nullptr}, // ~H. SplQmWrite
    {458, 8315, SplQMDlgProc, nullptr, nullptr}, // ~I. SplQmNewPage
    {459, 8320, SplQMDlgProc, nullptr, nullptr}, // ~I. SplQmGetJobID
    {430, 0, nullptr, nullptr, CallSplEnable}, // ~A. SplEnable
    {431, 0, nullptr, nullptr, CallSplDisable}, // ~B. SplDisable
    {9800, 9802, SplQueryPath_Proc, nullptr, nullptr}, // ~A. SplQueryPath
    {9940, 9820, SplRegisterControlPanel_Proc, nullptr, nullptr}, // ~A. SplRegisterControlPanel
    {9941, 9840, SplGetControlPanelList_Proc, nullptr, nullptr}, // ~B. SplGetControlPanelList
    {9942, 9860, SplQueryControlPanel_Proc, nullptr, nullptr}, // ~C. SplQueryControlPanel
    {9943, 9880, SplDisplayControlPanel_Proc, nullptr, nullptr}, // ~D. SplDisplayControlPanel
    {8325, 9130, Prt_Open_Proc, nullptr, nullptr}, // ~A. PrtOpen
    {8328, 8320, SplQMDlgProc, nullptr, nullptr}, // ~B. PrtWrite
    {8326, 8302, SplQMDlgProc, nullptr, nullptr}, // ~C. PrtAbort
    {8327, 8302, SplQMDlgProc, nullptr, nullptr}, // ~D. PrtClose
    {8329, 9004, PrtNewPageDlgProc, nullptr, nullptr}, // ~E. PrtNewPage
    {8330, 9000, PrtAbortDocDlgProc, nullptr, nullptr}, // ~F. PrtAbortDoc
    {8809, 8800, Prt_Q_CheckBadParams_Proc, Preset_badParamsQuery, nullptr}, // ~0. CHECK_BAD_PARAMS
    {8333, 9030, Prt_Q_PassThru_Proc, nullptr, nullptr}, // ~1. BIDI_READ_PASSTHRU
    {8335, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~2. BIDI_Q_PORT
    {8336, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~3. BIDI_Q_SW
    {8337, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~4. BIDI_Q_DEVICE
    {8338, 9038, Prt_Q_Interpreter_Proc, nullptr, nullptr}, // ~5. BIDI_Q_INTERPRETER
    {8339, 8790, Prt_Q_OutputBins_Proc, nullptr, nullptr}, // ~6. BIDI_Q_INPUTBINS
    {8340, 8790, Prt_Q_OutputBins_Proc, nullptr, nullptr}, // ~7. BIDI_Q_OUTPUTBINS
    {8342, 9047, Prt_Q_Fonts_Proc, nullptr, nullptr}, // ~8. BIDI_Q_FONTS
    {8343, 9041, Prt_Q_Jobs_Complete_Proc, nullptr, nullptr}, // ~9. BIDI_Q_JOBS_COMPLETE
    {8344, 9041, Prt_Q_Jobs_Complete_Proc, nullptr, nullptr}, // ~A. BIDI_Q_JOBS_QUEUED
    {8345, 9049, Prt_Q_Status_Proc, nullptr, nullptr}, // ~B. BIDI_Q_STATUS
    {8346, 9049, Prt_Q_Alert_Proc, nullptr, nullptr}, // ~C. BIDI_WAIT_ALERT
    {8347, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~D. BIDI_Q_JOBID
    {8362, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~E. BIDI_Q_RESPONSE_FMT
    {8363, 9400, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~F. BIDI_READ_ALERT
    {8364, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~10. BIDI_Q_CONVERTER_INFO
    {8380, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~11. BIDI_Q_SPOOLER_VERSION
    {8381, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~12. BIDI_Q_STORAGE
    {8348, 9030, Prt_Q_PassThru_Proc, nullptr, nullptr}, // ~1. BIDI_SEND_PASSTHRU
    {8349, 9052, Prt_S_StartJob_Proc, nullptr, nullptr}, // ~2. BIDI_STARTJOB
    {8350, 9052, Prt_S_StartJob_Proc, nullptr, nullptr}, // ~3. BIDI_ENDJOB
    {8351, 9052, Prt_S_StartJob_Proc, nullptr, nullptr}, // ~4. BIDI_HOLDJOB
    {8352, 9052, Prt_S_StartJob_Proc, nullptr, nullptr}, // ~5. BIDI_RELEASEJOB
    {8353, 9052, Prt_S_StartJob_Proc, nullptr, nullptr}, // ~6. BIDI_CANCELJOB
    {8365, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~7. BIDI_INIT_PORTDRV
    {8356, 9049, Prt_S_Reset_Proc, nullptr, nullptr}, // ~8. BIDI_RESET
    {8357, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~9. BIDI_SHUTDOWN
    {8358, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~A. BIDI_INIT
    {8359, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~B. BIDI_TERM
    {8360, 9087, Prt_S_Response_Fmt_Proc, nullptr, nullptr}, // ~C. BIDI_RESPONSE_FMT
    {8361, 9038, Prt_Q_Interpreter_Proc, nullptr, nullptr}, // ~D. BIDI_PACKET_SIZE
    {8366, 8780, Prt_S_Bidi_Start_Passthru_Proc, nullptr, nullptr}, // ~E. BIDI_INIT_PROTCNV
    {8367, 8770, Prt_S_SetSw_Proc, nullptr, nullptr}, // ~F. BIDI_SET_SW
    {8368, 0, nullptr, nullptr, nullptr}, // ~10. BIDI_SET_PORTDRV: no handler
    {8369, 8780, Prt_S_Bidi_Start_Passthru_Proc, nullptr, nullptr}, // ~11. BIDI_START_PASSTHRU
    {8370, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~12. BIDI_END_PASSTHRU
    {8371, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~13. BIDI_NOTIFY_ENDJOBCONNECT
    {8372, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~14. BIDI_NOTIFY_PORT_SELECTED
    {8373, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~15. BIDI_NOTIFY_PORT_RELEASED
    {8378, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~16. BIDI_SET_DEVICE_ID
    {8374, 9500, Prt_Q_Alert_Level_Proc1, nullptr, nullptr}, // ~17. BIDI_ENABLE_ALERT
    {8375, 9500, Prt_Q_Alert_Level_Proc1, nullptr, nullptr}, // ~18. BIDI_DISABLE_ALERT
    {8376, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~19. BIDI_ADD_VIRTUAL_PORT
    {8377, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~1A. BIDI_DEL_VIRTUAL_PORT
    {8379, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~1B. BIDI_DEL_PORT
    {8819, 8810, Prt_S_CheckBadParams_Proc, Preset_badParamsSet, nullptr}, // ~0. CHECK_BAD_PARAMS
    {8382, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~1. BIDI_GET_DRIVER_VERSION
    {8383, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~2. BIDI_GET_GRE_VERSION
    {8384, 9046, PrtGetPortFromQ_Proc, nullptr, nullptr}, // ~3. BIDI_GETPORTFROMQ
    {8394, 9046, PrtGetPortFromQ_Proc, nullptr, nullptr}, // ~4. BIDI_Q_PORTSTATUS
    {8395, 9046, PrtGetPortFromQ_Proc, nullptr, nullptr}, // ~5. BIDI_GET_PORT_DESCRIPTION
    {8396, 9046, PrtGetPortFromQ_Proc, nullptr, nullptr}, // ~6. BIDI_SPLQUERYPORT
    {8399, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~7. BIDI_GET_DEST_Q
    {8901, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~8. BIDI_GET_SEP_TRAY_SUPPORT
    {8906, 9066, Prt_Get_CopyJob_Driver_Proc, nullptr, nullptr}, // ~9. BIDI_GET_COPYJOB_DRIVER
    {8903, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~10. BIDI_GET_GET_DRVSYNC_TIME
    {8393, 9150, Prt_BIDI_Extra_Proc, nullptr, nullptr}, // ~11. BIDI_SET_PORTSTATUS
    {8900, 9150, Prt_BIDI_Extra_Proc, nullptr, nullptr}, // ~12. BIDI_SET_DEST_Q
    {8902, 9150, Prt_BIDI_Extra_Proc, nullptr, nullptr}, // ~13. BIDI_SET_SEPTRAY_SUPPORT
    {8398, 9150, Prt_BIDI_Extra_Proc, nullptr, nullptr}, // ~14. BIDI_SET_IPC_TIMEOUT
    {8904, 9158, Prt_Set_Drvsync_Time_Proc, nullptr, nullptr}, // ~15. BIDI_SET_DRVSYNC_TIME
    {8905, 9066, Prt_Get_CopyJob_Driver_Proc, nullptr, nullptr}, // ~16. BIDI_UNLOAD_PRINTDRIVER
    {8907, 9115, PrtSpl_Set_Port_Proc, nullptr, nullptr}, // ~1. PRPO_MODE
    {8908, 9115, PrtSpl_Set_Port_Proc, nullptr, nullptr}, // ~2. PRPO_PRIORTY
    {8909, 9115, PrtSpl_Set_Port_Proc, nullptr, nullptr}, // ~3. PRPO_PORT_DRIVER
    {8910, 9115, PrtSpl_Set_Port_Proc, nullptr, nullptr}, // ~4. PRPO_PROTOCOL_CNV
    {4010, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~1 SPLR_ENUM_PRINT_DRIVERS
    {4011, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~2 SPLR_ENUM_PORT_DRIVERS
    {4012, 9163, Prt_CreateQueue_Or_AddPort_Proc, nullptr, nullptr}, // ~1 SPECIFY DRIVERNAME/PORT
    {4013, 9150, Prt_BIDI_Extra_Proc, nullptr, nullptr}, // ~2 SPECIFY ARBITRARY STRING
    {4014, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~4 SPLR_ADD_PORT_DRIVER
    {4015, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~5 SPLR_ADD_PRINT_DRIVER
    {4016, 9163, Prt_CreateQueue_Or_AddPort_Proc, nullptr, nullptr}, // ~1 SPECIFY NETADDR/PORTDRIVER
    {4017, 9150, Prt_BIDI_Extra_Proc, nullptr, nullptr}, // ~2 SPECIFY ARBITRARY STRING
    {4018, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~7 SPLR_DELETE_PORT_DRIVER
    {4019, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~8 SPLR_DELETE_PRINT_DRIVER
    {4020, 9037, Prt_Q_Alert_Level_Proc, nullptr, nullptr}, // ~9 SPLR_DELETE_PORT
    {4021, 9150, Prt_BIDI_Extra_Proc, nullptr, nullptr}, // ~A SPLR_ADD_PROTOCNV
    {4022, 9150, Prt_BIDI_Extra_Proc, nullptr, nullptr}, // ~B SPLR_ADD_PRINTERPANEL
    {4023, 9150, Prt_BIDI_Extra_Proc, nullptr, nullptr}, // ~C SPLR_DELETE_PROTOCNV
    {4024, 9150, Prt_BIDI_Extra_Proc, nullptr, nullptr}, // ~D SPLR_DELETE_PRINTERPANEL
    {8401, 9201, CnvLoadDlgProc, nullptr, nullptr}, // ~Load
    {8402, 0, nullptr, nullptr, CallUnload}, // ~Unload
    {8471, 9210, nullptr, nullptr, CallConverter}, // BIDI_READ_~PASSTHRU
    {8472, 9210, nullptr, nullptr, CallConverter}, // BIDI_Q_ALERT_~LEVEL
    {8474, 9210, nullptr, nullptr, CallConverter}, // BIDI_Q_S~W
    {8475, 9210, nullptr, nullptr, CallConverter}, // BIDI_Q_~DEVICE
    {8476, 9210, nullptr, nullptr, CallConverter}, // BIDI_Q_~INTERPRETER
    {8477, 9210, nullptr, nullptr, CallConverter}, // BIDI_Q_I~NPUTBINS
    {8478, 0, nullptr, nullptr, nullptr}, // BIDI_Q_O~UTPUTBINS: no handler
    {8479, 0, nullptr, nullptr, nullptr}, // BIDI_Q_~OPTIONS: no handler
    {8480, 0, nullptr, nullptr, nullptr}, // BIDI_Q_~FONTS: no handler
    {8481, 0, nullptr, nullptr, nullptr}, // BIDI_Q_JOBS_~COMPLETE: no handler
    {8482, 0, nullptr, nullptr, nullptr}, // BIDI_Q_JOBS_~QUEUED: no handler
    {8483, 0, nullptr, nullptr, nullptr}, // BIDI_Q_S~TATUS: no handler
    {8485, 0, nullptr, nullptr, nullptr}, // BIDI_Q_~JOBID: no handler
    {8486, 0, nullptr, nullptr, nullptr}, // BIDI_Q_~RESPONSE_FMT: no handler
    {8490, 9210, nullptr, nullptr, CallConverter}, // BIDI_READ_ALERT~SESSION
    {8499, 9210, nullptr, nullptr, CallConverter}, // BIDI_UNKNOWN
    {8403, 9210, nullptr, nullptr, CallConverter}, // BIDI_UNKNOWN
    {8411, 9210, nullptr, nullptr, CallConverter}, // BIDI_READ_~PASSTHRU
    {8413, 8750, SplProtSendCmd_DlgProc, nullptr, nullptr}, // BIDI_Q_P~ORT
    {8414, 8750, SplProtSendCmd_DlgProc, nullptr, nullptr}, // BIDI_Q_S~W
    {8415, 8750, SplProtSendCmd_DlgProc, nullptr, nullptr}, // BIDI_Q_~DEVICE
    {8416, 0, nullptr, nullptr, nullptr}, // BIDI_Q_~INTERPRETER: no handler
    {8417, 0, nullptr, nullptr, nullptr}, // BIDI_Q_I~NPUTBINS: no handler
    {8418, 0, nullptr, nullptr, nullptr}, // BIDI_Q_O~UTPUTBINS: no handler
    {8420, 0, nullptr, nullptr, nullptr}, // BIDI_Q_~FONTS: no handler
    {8421, 0, nullptr, nullptr, nullptr}, // BIDI_Q_JOBS_~COMPLETE: no handler
    {8422, 0, nullptr, nullptr, nullptr}, // BIDI_Q_JOBS_~QUEUED: no handler
    {8423, 0, nullptr, nullptr, nullptr}, // BIDI_Q_S~TATUS: no handler
    {8424, 9210, nullptr, nullptr, CallConverter}, // BIDI_WAIT_~ALERT
    {8425, 0, nullptr, nullptr, nullptr}, // BIDI_Q_~JOBID: no handler
    {8426, 0, nullptr, nullptr, nullptr}, // BIDI_Q_~RESPONSE_FMT: no handler
    {8427, 9210, nullptr, nullptr, CallConverter}, // BIDI_~Q_PORTDRV
    {8405, 0, nullptr, nullptr, nullptr}, // BIDI_READ_ALERT: no handler
    {8406, 0, nullptr, nullptr, nullptr}, // BIDI_Q_~CONVERTER_INFO: no handler
    {8407, 0, nullptr, nullptr, nullptr}, // BIDI_Q_SPOOLER_VERSION: no handler
    {8408, 0, nullptr, nullptr, nullptr}, // BIDI_Q_STORAGE: no handler
    {8441, 9210, nullptr, nullptr, CallConverter}, // BIDI_SEND_PASSTHRU
    {8442, 0, nullptr, nullptr, nullptr}, // BIDI_STARTJOB: no handler
    {8443, 0, nullptr, nullptr, nullptr}, // BIDI_ENDJOB: no handler
    {8444, 0, nullptr, nullptr, nullptr}, // BIDI_HOLDJOB: no handler
    {8445, 0, nullptr, nullptr, nullptr}, // BIDI_RELEASEJOB: no handler
    {8446, 0, nullptr, nullptr, nullptr}, // BIDI_CANCELJOB: no handler
    {8448, 9210, nullptr, nullptr, CallConverter}, // BIDI_INIT_PORTDRV
    {8449, 0, nullptr, nullptr, nullptr}, // BIDI_RESET: no handler
    {8450, 9210, nullptr, nullptr, CallConverter}, // BIDI_SHUTDOWN
    {8451, 0, nullptr, nullptr, nullptr}, // BIDI_INIT: no handler
    {8452, 0, nullptr, nullptr, nullptr}, // BIDI_TERM: no handler
    {8453, 9210, nullptr, nullptr, CallConverter}, // BIDI_RESPONSE_FMT
    {8454, 0, nullptr, nullptr, nullptr}, // BIDI_PACKET_SIZE: no handler
    {8455, 9210, nullptr, nullptr, CallConverter}, // BIDI_INIT_PROTCNV
    {8456, 9210, nullptr, nullptr, CallConverter}, // BIDI_SET_SW
    {8457, 9210, nullptr, nullptr, CallConverter}, // BIDI_SET_PORTDRV
    {8458, 9210, nullptr, nullptr, CallConverter}, // BIDI_START_PASSTHRU
    {8459, 9210, nullptr, nullptr, CallConverter}, // BIDI_END_PASSTHRU
    {8430, 9210, nullptr, nullptr, CallConverter}, // BIDI_START_ALERTSESSION
    {8460, 9210, nullptr, nullptr, CallConverter}, // BIDI_END_ALERTSESSION
    {12000, 300, InputDlgProc, nullptr, nullptr}, // ~A.OpenDC
    {12001, 8309, SplQMDlgProc, nullptr, nullptr}, // ~B.StartDoc
    {12002, 9631, DcStartDocWPropDlgProc, nullptr, nullptr}, // ~C.StartDoc With Prop
    {12003, 8302, SplQMDlgProc, nullptr, nullptr}, // ~D.EndDoc
    {12004, 8302, SplQMDlgProc, nullptr, nullptr}, // ~E.AbortDoc
    {12005, 8302, SplQMDlgProc, nullptr, nullptr}, // ~F.CloseDC
    {12006, 8320, SplQMDlgProc, nullptr, nullptr}, // ~G.RawData
    {12007, 8302, SplQMDlgProc, nullptr, nullptr}, // ~H.NewFrame
    {12008, 0, nullptr, nullptr, nullptr}, // ~I.NewFrame With Prop: no handler
    {12009, 8320, SplQMDlgProc, nullptr, nullptr}, // ~J.GetJobID
    {12010, 9610, nullptr, nullptr, SaveDrivDataCommand}, // ~K.SaveDrivData
    {12011, 300, GetDrivDataQProc, nullptr, nullptr}, // ~1 From Queue
    {12012, 9601, GetDrivDataDlgProc, nullptr, nullptr}, // ~2 From File
    {12013, 9620, DcPostDevModeDlgProc, nullptr, nullptr}, // ~M.DevPostDeviceModes
    {12014, 9630, DcPostEscapeDlgProc, nullptr, nullptr}, // ~N.DevPostEscape
    {2, 0, nullptr, nullptr, Quit}, // ~Quit
    {3, 400, AboutDlgProc, nullptr, nullptr}, // ~About
};
const ULONG kCommandCount = sizeof(kCommandTable) / sizeof(kCommandTable[0]);

const CommandRow *FindCommand(ULONG id) {
    for (ULONG i = 0; i < kCommandCount; ++i)
        if (kCommandTable[i].id == id)
            return &kCommandTable[i];
    return nullptr;
}

void DispatchCommand(ULONG id) {
    ulType = 0;
    ulIndex = id;
    const CommandRow *row = FindCommand(id);
    if (row == nullptr)
        return;
    if (row->preset)
        row->preset();
    if (row->action) {
        row->action(id);
        return;
    }
    if (row->proc)
        OpenDialog(row->idDlg, row->proc);
}
