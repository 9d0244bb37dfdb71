/* Calyx kernel file information: DosQueryFileInfo at the standard level
 * (the other file calls are in calyx/kernel.h). */
#ifndef CALYX_DOSFILE_H
#define CALYX_DOSFILE_H

#include <calyx/kernel.h>

#ifndef FIL_STANDARD
#define FIL_STANDARD 1
#endif

#ifndef CALYX_FILESTATUS3_DEFINED
#define CALYX_FILESTATUS3_DEFINED
typedef struct _FDATE {
    USHORT date; /* day 5 bits, month 4 bits, years since 1980 7 bits */
} FDATE;
typedef struct _FTIME {
    USHORT time; /* two-second units 5 bits, minutes 6 bits, hours 5 bits */
} FTIME;
typedef struct _FILESTATUS3 {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
} FILESTATUS3, *PFILESTATUS3;
#endif

/* The size of an open file (and its allocation, in 4 KB units); the dates
 * are not kept and read as 0.  ERROR_INVALID_HANDLE for a handle that is
 * not an open file, ERROR_INVALID_LEVEL for another level,
 * ERROR_BUFFER_OVERFLOW for a buffer smaller than FILESTATUS3. */
CALYX_EXTERN_C APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf);

#endif
