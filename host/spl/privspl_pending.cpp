// The private spooler entry points whose work is not built yet.  Each
// answers ERROR_NOT_SUPPORTED (SplQmNewPage, a BOOL call, answers FALSE:
// the page was not started) so that the export table is complete and the
// callers see an ordinary code.
//
// Every definition here is weak: the spooler's own definition of the same
// entry point, once one is compiled into the library, takes its place at
// link time without further change here.
#include <calyx/splpriv.h>

#define PENDING extern "C" __attribute__((weak))

PENDING APIRET APIENTRY SplCreatePort(PCSZ, PCSZ, PCSZ, ULONG, PVOID, ULONG) { return ERROR_NOT_SUPPORTED; }
PENDING APIRET APIENTRY SplDeletePort(PCSZ, PCSZ) { return ERROR_NOT_SUPPORTED; }
PENDING APIRET APIENTRY SplQueryPort(PCSZ, PCSZ, ULONG, PVOID, ULONG, PULONG) { return ERROR_NOT_SUPPORTED; }
PENDING APIRET APIENTRY SplSetPort(PCSZ, PCSZ, ULONG, PVOID, ULONG, ULONG) { return ERROR_NOT_SUPPORTED; }
PENDING APIRET APIENTRY SplQueryPath(PCSZ, PCSZ, ULONG, PVOID, ULONG, PULONG) { return ERROR_NOT_SUPPORTED; }
PENDING APIRET APIENTRY SplGetPortFromQ(PCSZ, PCSZ, ULONG, PVOID, ULONG, PULONG) { return ERROR_NOT_SUPPORTED; }
PENDING APIRET APIENTRY SplRegisterControlPanel(PCSZ, PCSZ, ULONG, PCSZ, ULONG) { return ERROR_NOT_SUPPORTED; }
PENDING APIRET APIENTRY SplGetControlPanelList(PCSZ, PCSZ, PCSZ, ULONG, PSZ, ULONG, PULONG) {
    return ERROR_NOT_SUPPORTED;
}
PENDING APIRET APIENTRY SplQueryControlPanel(PCSZ, PCSZ, PCSZ, PCSZ, ULONG, PULONG) { return ERROR_NOT_SUPPORTED; }
PENDING APIRET APIENTRY SplDisplayControlPanel(PCSZ, PCSZ, PCSZ, PCSZ, HAB, ULONG) { return ERROR_NOT_SUPPORTED; }
