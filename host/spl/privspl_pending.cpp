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

PENDING APIRET APIENTRY SplEnable(PCSZ, PCSZ, PVOID) { return ERROR_NOT_SUPPORTED; }
PENDING APIRET APIENTRY SplDisable(PCSZ, PVOID) { return ERROR_NOT_SUPPORTED; }
PENDING BOOL APIENTRY SplQmNewPage(HSPL, ULONG) { return FALSE; }
PENDING APIRET APIENTRY SplQmGetJobID(HSPL, ULONG, PVOID, ULONG, PULONG) { return ERROR_NOT_SUPPORTED; }
