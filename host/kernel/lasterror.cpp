// The calling thread's last error: set by the window system, the graphics
// library and the queue manager when a call fails; WinGetLastError reads
// and clears it.
#include <calyx/kernel.h>

namespace {
thread_local LONG t_lastError = 0;
}

CALYX_EXTERN_C VOID APIENTRY CalyxSetLastError(LONG lError) { t_lastError = lError; }

CALYX_EXTERN_C LONG APIENTRY CalyxTakeLastError(void) {
    LONG e = t_lastError;
    t_lastError = 0;
    return e;
}
