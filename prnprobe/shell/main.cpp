// Start-up: the frame with its menu, icon and scroll bars, then the message
// loop until WM_QUIT.
#include "shell/prnprobe.h"

#include <calyx/host.h>

static const char szClientClass[] = "Prnprobe";

int main(int argc, char **argv) {
    // The host takes its own options (drive C, script mode) first.
    CalyxHostStartup(&argc, argv);

    static ULONG flFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                                FCF_MINBUTTON | FCF_MAXBUTTON | FCF_VERTSCROLL | FCF_HORZSCROLL |
                                FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;
    HWND hwndClient;
    QMSG qmsg;

    vhab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(vhab, 0);
    WinRegisterClass(vhab, szClientClass, ClientWndProc, CS_SIZEREDRAW, 0);
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrameFlags, szClientClass, nullptr, 0,
                                   NULLHANDLE, 1, &hwndClient);
    while (WinGetMsg(vhab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(vhab, &qmsg);
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(vhab);
    return 0;
}
