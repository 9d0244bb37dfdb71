/* Calyx kernel services: memory, threads, process end, modules, drive C. */
#ifndef CALYX_KERNEL_H
#define CALYX_KERNEL_H

#include <calyx/res.h>
#include <calyx/types.h>

/* Memory. */
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_GUARD 0x0008
#define PAG_COMMIT 0x0010
#define OBJ_TILE 0x0040

CALYX_EXTERN_C APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
CALYX_EXTERN_C APIRET APIENTRY DosFreeMem(PVOID pb);

/* Threads. */
/* The start argument is pointer-wide, so a worker can be handed its block. */
typedef VOID(APIENTRY *PFNTHREAD)(ULONG_PTR);
#define CREATE_READY 0
#define CREATE_SUSPENDED 1
#define STACK_SPARSE 0
#define STACK_COMMITTED 2

CALYX_EXTERN_C APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG_PTR param, ULONG flag, ULONG cbStack);

#define EXIT_THREAD 0
#define EXIT_PROCESS 1
CALYX_EXTERN_C VOID APIENTRY DosExit(ULONG action, ULONG result);

CALYX_EXTERN_C APIRET APIENTRY DosSleep(ULONG msec);

/* Modules. */
CALYX_EXTERN_C APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod);
CALYX_EXTERN_C APIRET APIENTRY DosFreeModule(HMODULE hmod);
typedef LONG(APIENTRY *PFN)();
CALYX_EXTERN_C APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN *ppfn);
#define PT_16BIT 0
#define PT_32BIT 1
CALYX_EXTERN_C APIRET APIENTRY DosQueryProcType(HMODULE hmod, ULONG ordinal, PCSZ pszName, PULONG pulproctype);
CALYX_EXTERN_C APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch);
/* The CalyxResources function of a loaded module (its resources for the
 * window system), or null when the handle names no loaded module or the
 * module has no resources. */
CALYX_EXTERN_C PFNCALYXRESOURCES APIENTRY CalyxModuleResources(HMODULE hmod);

/* Host services behind the kernel (not part of the Calyx interface proper):
 * the drive-C root and the mapping of Calyx paths onto it, and the count of
 * threads started with DosCreateThread that have not ended yet. */
CALYX_EXTERN_C const char *APIENTRY CalyxHostRoot(void);
CALYX_EXTERN_C APIRET APIENTRY CalyxSetHostRoot(const char *hostDir);
/* Maps "C:\\A\\B" (or "\\A\\B", relative to C:) onto the host tree; each
 * existing component is matched without regard to case.  Answers 0, or
 * ERROR_INVALID_DRIVE / ERROR_FILENAME_EXCED_RANGE / ERROR_INVALID_NAME. */
CALYX_EXTERN_C APIRET APIENTRY CalyxMapPath(PCSZ calyxPath, PSZ hostPath, ULONG cbHostPath);
CALYX_EXTERN_C ULONG APIENTRY CalyxLiveThreads(void);
/* How many threads DosCreateThread has started so far (ended ones too). */
CALYX_EXTERN_C ULONG APIENTRY CalyxStartedThreads(void);
/* Waits until no thread started with DosCreateThread is running, at most
 * msec milliseconds; TRUE when none is left. */
CALYX_EXTERN_C BOOL APIENTRY CalyxWaitThreads(ULONG msec);
/* Called (on the ending thread) whenever a thread started with
 * DosCreateThread ends; the window system wakes its loop with it. */
typedef VOID(APIENTRY *PFNTHREADENDHOOK)(void);
CALYX_EXTERN_C VOID APIENTRY CalyxSetThreadEndHook(PFNTHREADENDHOOK pfn);

/* Copies cb bytes where either address may be bad: FALSE (and no fault)
 * when the source is not readable or the destination not writable. */
CALYX_EXTERN_C BOOL APIENTRY CalyxCopyChecked(PVOID dst, const VOID *src, ULONG_PTR cb);

/* Storage from the low-memory arena, whose addresses fit in 32 bits (for
 * answers that carry an address in a 32-bit field); zero-filled; never
 * unmapped, reused round the ring; null when cb is 0 or too large. */
CALYX_EXTERN_C PVOID APIENTRY CalyxLowAlloc(ULONG cb);

/* The calling thread's last error (what WinGetLastError answers): set by
 * a failing window-system, device-context or queue-manager call; taking it
 * clears it. */
CALYX_EXTERN_C VOID APIENTRY CalyxSetLastError(LONG lError);
CALYX_EXTERN_C LONG APIENTRY CalyxTakeLastError(void);

/* Called by DosExit(EXIT_PROCESS) before the process ends; the window
 * system uses it to close the script transcript.  Answers the exit code. */
typedef ULONG(APIENTRY *PFNEXITHOOK)(ULONG result);
CALYX_EXTERN_C VOID APIENTRY CalyxSetExitHook(PFNEXITHOOK pfn);

/* The end of the process, however it comes (return from main, DosExit,
 * CalyxEndProcess, or a signal caught by CalyxCatchEndSignals): each hook
 * runs once, the last registered first, in the registering process only. */
typedef VOID(APIENTRY *PFNENDHOOK)(void);
CALYX_EXTERN_C VOID APIENTRY CalyxAtProcessEnd(PFNENDHOOK pfn);
/* Runs the hooks and ends the process with the code (no exit hook). */
#if defined(__GNUC__)
CALYX_EXTERN_C __attribute__((noreturn)) VOID APIENTRY CalyxEndProcess(ULONG code);
#else
CALYX_EXTERN_C VOID APIENTRY CalyxEndProcess(ULONG code);
#endif
/* SIGINT, SIGTERM and SIGHUP end the process through the hooks (then as
 * the signal would; at once while no hook is registered).  TRUE when set. */
CALYX_EXTERN_C BOOL APIENTRY CalyxCatchEndSignals(void);

/* Files and devices.  A name is a Calyx path ("C:\\A\\B.DAT", "\\A\\B.DAT",
 * or "B.DAT", which names a file in the root of drive C, the current
 * directory of every program) or a device name ("LPT1" to "LPT3", also
 * "LPT1:" and "\\DEV\\LPT1"), which reaches the device's driver. */
#define FILE_EXISTED 0x0001
#define FILE_CREATED 0x0002
#define FILE_TRUNCATED 0x0003

#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020

#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010

#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_NO_LOCALITY 0x0000
#define OPEN_FLAGS_SEQUENTIAL 0x0100
#define OPEN_FLAGS_RANDOM 0x0200
#define OPEN_FLAGS_RANDOMSEQUENTIAL 0x0300
#define OPEN_FLAGS_NO_CACHE 0x1000
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_WRITE_THROUGH 0x4000
#define OPEN_FLAGS_DASD 0x8000
#define OPEN_FLAGS_NONSPOOLED 0x00040000
#define OPEN_FLAGS_PROTECTED_HANDLE 0x40000000

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#ifndef ERROR_INVALID_CATEGORY
#define ERROR_INVALID_CATEGORY 117
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131
#endif

/* Opens a file or a device.  fsOpenFlags: the low nibble says what to do
 * when the file exists (fail, open, replace), the high nibble when it does
 * not (fail, create); a device always exists and is opened whatever they
 * say.  fsOpenMode: access (0 read, 1 write, 2 both) and one sharing mode
 * (0x10 to 0x40), checked against the other handles of the same file or
 * device in the process (ERROR_SHARING_VIOLATION).  *phf gets the handle,
 * *pulAction FILE_EXISTED, FILE_CREATED or FILE_TRUNCATED. */
CALYX_EXTERN_C APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                                       ULONG fsOpenFlags, ULONG fsOpenMode, PVOID peaop2);
CALYX_EXTERN_C APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
CALYX_EXTERN_C APIRET APIENTRY DosWrite(HFILE hFile, const VOID *pBuffer, ULONG cbWrite, PULONG pcbActual);
CALYX_EXTERN_C APIRET APIENTRY DosClose(HFILE hFile);
CALYX_EXTERN_C APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
/* Device I/O control: category and function of the device's driver, a
 * parameter packet and a data packet, each with its maximum length and a
 * length in/out.  A handle of a plain file answers ERROR_INVALID_FUNCTION. */
CALYX_EXTERN_C APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                                           ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax,
                                           PULONG pcbDataLen);

/* System information: values iStart to iLast, one ULONG each. */
#define QSV_BOOT_DRIVE 5 /* 1 = A, 2 = B, 3 = C */
CALYX_EXTERN_C APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

/* Starting a program in a session of its own. */
#define SSF_RELATED_INDEPENDENT 0
#define SSF_RELATED_CHILD 1
#define SSF_FGBG_FORE 0
#define SSF_FGBG_BACK 1
#define SSF_TRACEOPT_NONE 0
#define SSF_INHERTOPT_SHELL 0
#define SSF_INHERTOPT_PARENT 1
#define SSF_TYPE_DEFAULT 0
#define SSF_CONTROL_VISIBLE 0

typedef struct _STARTDATA {
    USHORT Length;
    USHORT Related;
    USHORT FgBg;
    USHORT TraceOpt;
    PSZ PgmTitle;
    PSZ PgmName;
    PBYTE PgmInputs;
    PBYTE TermQ;
    PBYTE Environment;
    USHORT InheritOpt;
    USHORT SessionType;
    PSZ IconFile;
    ULONG PgmHandle;
    USHORT PgmControl;
    USHORT InitXPos;
    USHORT InitYPos;
    USHORT InitXSize;
    USHORT InitYSize;
} STARTDATA, *PSTARTDATA;

/* The system editor, E.EXE in the system folder of the boot drive, is
 * the user's editor on this host: $VISUAL, else $EDITOR, else the
 * desktop's opener; its argument is a Calyx path, handed on as the host
 * file it names.  Other programs do not exist here (ERROR_FILE_NOT_FOUND). */
typedef PID *PPID;
CALYX_EXTERN_C APIRET APIENTRY DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid);

/* Called by DosStartSession before it starts anything; a hook that
 * answers TRUE has taken the start over (the script face records it in
 * its transcript instead), and nothing is started. */
typedef BOOL(APIENTRY *PFNSESSIONHOOK)(PCSZ pszPgmName, PCSZ pszPgmInputs);
CALYX_EXTERN_C VOID APIENTRY CalyxSetSessionHook(PFNSESSIONHOOK pfn);

#endif
