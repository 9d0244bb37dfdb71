/* Calyx kernel services: memory, threads, process end, modules, drive C. */
#ifndef CALYX_KERNEL_H
#define CALYX_KERNEL_H

#include <calyx/res.h>
#include <calyx/types.h>

CALYX_BEGIN_DECLS

/* Memory. */
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_GUARD 0x0008
#define PAG_COMMIT 0x0010
#define OBJ_TILE 0x0040

APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
APIRET APIENTRY DosFreeMem(PVOID pb);

/* Threads. */
/* The start argument is pointer-wide, so a worker can be handed its block. */
typedef VOID(APIENTRY *PFNTHREAD)(ULONG_PTR);
#define CREATE_READY 0
#define CREATE_SUSPENDED 1
#define STACK_SPARSE 0
#define STACK_COMMITTED 2

APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG_PTR param, ULONG flag, ULONG cbStack);

#define EXIT_THREAD 0
#define EXIT_PROCESS 1
VOID APIENTRY DosExit(ULONG action, ULONG result);

APIRET APIENTRY DosSleep(ULONG msec);

/* Modules. */
APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod);
APIRET APIENTRY DosFreeModule(HMODULE hmod);
typedef LONG(APIENTRY *PFN)();
APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN *ppfn);
#define PT_16BIT 0
#define PT_32BIT 1
APIRET APIENTRY DosQueryProcType(HMODULE hmod, ULONG ordinal, PCSZ pszName, PULONG pulproctype);
APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch);
/* The CalyxResources function of a loaded module (its resources for the
 * window system), or null when the handle names no loaded module or the
 * module has no resources. */
PFNCALYXRESOURCES APIENTRY CalyxModuleResources(HMODULE hmod);

/* Host services behind the kernel (not part of the Calyx interface proper):
 * the drive-C root and the mapping of Calyx paths onto it, and the count of
 * threads started with DosCreateThread that have not ended yet. */
const char *APIENTRY CalyxHostRoot(void);
APIRET APIENTRY CalyxSetHostRoot(const char *hostDir);
/* Maps "C:\\A\\B" (or "\\A\\B", relative to C:) onto the host tree; each
 * existing component is matched without regard to case.  Answers 0, or
 * ERROR_INVALID_DRIVE / ERROR_FILENAME_EXCED_RANGE / ERROR_INVALID_NAME. */
APIRET APIENTRY CalyxMapPath(PCSZ calyxPath, PSZ hostPath, ULONG cbHostPath);
ULONG APIENTRY CalyxLiveThreads(void);
/* Waits until no thread started with DosCreateThread is running, at most
 * msec milliseconds; TRUE when none is left. */
BOOL APIENTRY CalyxWaitThreads(ULONG msec);
/* Called (on the ending thread) whenever a thread started with
 * DosCreateThread ends; the window system wakes its loop with it. */
typedef VOID(APIENTRY *PFNTHREADENDHOOK)(void);
VOID APIENTRY CalyxSetThreadEndHook(PFNTHREADENDHOOK pfn);

/* Copies cb bytes where either address may be bad: FALSE (and no fault)
 * when the source is not readable or the destination not writable. */
BOOL APIENTRY CalyxCopyChecked(PVOID dst, const VOID *src, ULONG_PTR cb);

/* Storage from the low-memory arena, whose addresses fit in 32 bits (for
 * answers that carry an address in a 32-bit field); zero-filled; never
 * unmapped, reused round the ring; null when cb is 0 or too large. */
PVOID APIENTRY CalyxLowAlloc(ULONG cb);

/* Called by DosExit(EXIT_PROCESS) before the process ends; the window
 * system uses it to close the script transcript.  Answers the exit code. */
typedef ULONG(APIENTRY *PFNEXITHOOK)(ULONG result);
VOID APIENTRY CalyxSetExitHook(PFNEXITHOOK pfn);

/* The end of the process, however it comes (return from main, DosExit,
 * CalyxEndProcess, or a signal caught by CalyxCatchEndSignals): each hook
 * runs once, the last registered first, in the registering process only. */
typedef VOID(APIENTRY *PFNENDHOOK)(void);
VOID APIENTRY CalyxAtProcessEnd(PFNENDHOOK pfn);
/* Runs the hooks and ends the process with the code (no exit hook). */
#if defined(__GNUC__)
__attribute__((noreturn))
#endif
VOID APIENTRY CalyxEndProcess(ULONG code);
/* SIGINT, SIGTERM and SIGHUP end the process through the hooks (then as
 * the signal would; at once while no hook is registered).  TRUE when set. */
BOOL APIENTRY CalyxCatchEndSignals(void);

CALYX_END_DECLS

#endif
