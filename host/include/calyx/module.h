/* Calyx module format: the export table a module publishes, and the host
 * services of the module loader behind DosLoadModule.
 *
 * A module is a shared object.  It publishes its entry points the way a
 * linker definition file would: one table of {ordinal, name, address},
 * exported under the C name CalyxExports.  DosQueryProcAddr and
 * DosQueryProcType look entries up in that table only, by ordinal when no
 * name is given and by exact name otherwise.  A module without a table
 * loads, but exports nothing.
 *
 *   static APIRET APIENTRY SampleEntry(ULONG ul) { ... }
 *
 *   static const CALYXEXPORT kEntries[] = {
 *       CALYX_EXPORT_ENTRY(12, "SAMPLEENTRY", SampleEntry),
 *   };
 *   CALYX_EXPORT_TABLE(kEntries);
 *
 * Entry functions are best kept static (or the module linked with
 * -Bsymbolic): a module is loaded with local binding, but an exported
 * function of the same name in the program or in a library the program
 * links would otherwise take the place of the module's own in its table. */
#ifndef CALYX_MODULE_H
#define CALYX_MODULE_H

#include <calyx/kernel.h>

/* A load that found the module file but could not map it (not a module,
 * or it imports something no loaded module provides). */
#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193
#endif

/* An entry's address is kept as PFN whatever its own type; callers turn it
 * back into the entry point's type before they call it. */
typedef struct _CALYXEXPORT {
    ULONG ordinal;    /* 1 to 65535; 0 is never exported */
    const char *name; /* the name looked up, matched exactly; may be null */
    PFN pfn;          /* the entry point */
} CALYXEXPORT;

#define CALYX_EXPORTS_VERSION 1

typedef struct _CALYXEXPORTTABLE {
    ULONG ulVersion; /* CALYX_EXPORTS_VERSION */
    ULONG cEntries;
    const CALYXEXPORT *entries;
} CALYXEXPORTTABLE;

#define CALYX_EXPORTS_SYMBOL "CalyxExports"

#ifdef __cplusplus
#define CALYX_EXPORT_ENTRY(ord, name, fn) \
    {(ord), (name), reinterpret_cast<PFN>(reinterpret_cast<void (*)(void)>(fn))}
#define CALYX_EXPORT_TABLE(entries)                                                        \
    CALYX_EXTERN_C CALYX_EXPORT const CALYXEXPORTTABLE CalyxExports;                        \
    const CALYXEXPORTTABLE CalyxExports = {CALYX_EXPORTS_VERSION,                           \
                                           (ULONG)(sizeof(entries) / sizeof((entries)[0])), \
                                           (entries)}
#else
#define CALYX_EXPORT_ENTRY(ord, name, fn) {(ord), (name), (PFN)(void (*)(void))(fn)}
#define CALYX_EXPORT_TABLE(entries)                                                        \
    CALYX_EXPORT const CALYXEXPORTTABLE CalyxExports = {                                    \
        CALYX_EXPORTS_VERSION, (ULONG)(sizeof(entries) / sizeof((entries)[0])), (entries)}
#endif

/* The module path: host directories searched, in order, for a module named
 * without a path (VXSPL is the file VXSPL.DLL, found without regard to
 * case) and for a module named by a path in C:\CALYX\DLL that is not
 * present under the host root.  By default it is the directories of the
 * environment variable CALYX_LIBPATH (colon-separated), then the host
 * root's CALYX/DLL folder, then the folder the build lays its modules in.
 * CalyxSetModulePath replaces the whole list (colon-separated host
 * directories; an empty text leaves it empty); null restores the default. */
CALYX_EXTERN_C APIRET APIENTRY CalyxSetModulePath(PCSZ pszDirs);

/* How many references DosLoadModule holds on a loaded module (0 when the
 * handle names no loaded module). */
CALYX_EXTERN_C ULONG APIENTRY CalyxModuleUseCount(HMODULE hmod);

/* Counts of loader calls made so far in this process, for tests. */
typedef struct _CALYXLOADERSTATS {
    ULONG cLoadCalls; /* DosLoadModule calls, failed ones included */
    ULONG cFreeCalls; /* DosFreeModule calls, failed ones included */
    ULONG cLoaded;    /* modules loaded now */
} CALYXLOADERSTATS;
CALYX_EXTERN_C VOID APIENTRY CalyxQueryLoaderStats(CALYXLOADERSTATS *pStats);

#endif
