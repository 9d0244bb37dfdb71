// The program's start-up for the start-up and memory benchmarks: the same
// steps as prnprobe/shell/main.cpp (host start-up, class, frame with menu,
// icon and scroll bars, message loop), with the client's procedure wrapped
// so that the end of its first WM_PAINT and the end of the first frame are
// reported on standard output (report.h).  The first frame is over when a
// message the wrapper posts at the end of that WM_PAINT comes back through
// the message loop: by then the face has painted the rest of the window.
//
// With SHELLBENCH_IDLE_MS unset or 0 the program quits right after the first
// frame; otherwise it stays idle in its message loop for that many
// milliseconds, reports its memory and quits.  The shipped program is not
// touched: the timing lives in this bench build of main only.
#include "shell/prnprobe.h"

#include <calyx/host.h>

#include "report.h"

#include <cstdlib>

namespace {

// Posted to the client at the end of its first paint; never reaches the
// program's procedure.
const ULONG UM_BENCH_FRAME_DONE = WM_USER + 0x7F00;

bool g_painted = false;
ULONG g_idleMs = 0;
HWND g_client = NULLHANDLE;

VOID APIENTRY IdleThenQuit(ULONG_PTR ms) {
    DosSleep(ms);
    shellbench::reportMemory();
    WinPostMsg(g_client, WM_QUIT, MPVOID, MPVOID);
}

MRESULT EXPENTRY BenchClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_BENCH_FRAME_DONE) {
        shellbench::reportMark("frame");
        g_client = hwnd;
        if (g_idleMs == 0) {
            WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
        } else {
            TID tid;
            if (DosCreateThread(&tid, IdleThenQuit, g_idleMs, 0, 65536) != NO_ERROR)
                WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
        }
        return 0;
    }
    MRESULT r = ClientWndProc(hwnd, msg, mp1, mp2);
    if (msg == WM_PAINT && !g_painted) {
        g_painted = true;
        shellbench::reportMark("paint");
        WinPostMsg(hwnd, UM_BENCH_FRAME_DONE, MPVOID, MPVOID);
    }
    return r;
}

} // namespace

static const char szClientClass[] = "Prnprobe";

int main(int argc, char **argv) {
    g_idleMs = shellbench::idleMs();
    CalyxHostStartup(&argc, argv);

    static ULONG flFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                                FCF_MINBUTTON | FCF_MAXBUTTON | FCF_VERTSCROLL | FCF_HORZSCROLL |
                                FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;
    HWND hwndClient;
    QMSG qmsg;

    vhab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(vhab, 0);
    WinRegisterClass(vhab, szClientClass, BenchClientWndProc, CS_SIZEREDRAW, 0);
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrameFlags, szClientClass, nullptr, 0,
                                   NULLHANDLE, 1, &hwndClient);
    while (WinGetMsg(vhab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(vhab, &qmsg);
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(vhab);
    return 0;
}
