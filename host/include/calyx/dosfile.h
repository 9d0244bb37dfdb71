/* Calyx kernel file services: DosOpen, DosRead, DosWrite, DosSetFilePtr,
 * DosQueryFileInfo (standard level) and DosClose on files of drive C.  A
 * file name without a drive or a leading backslash is taken from the root
 * of drive C. */
#ifndef CALYX_DOSFILE_H
#define CALYX_DOSFILE_H

#include <calyx/types.h>

CALYX_BEGIN_DECLS

/* Open actions (ulOpenFlags). */
#ifndef OPEN_ACTION_FAIL_IF_EXISTS
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010
#endif

/* Open modes (ulOpenMode). */
#ifndef OPEN_ACCESS_READONLY
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_NO_CACHE 0x1000
#define OPEN_FLAGS_NONSPOOLED 0x00040000
#endif

/* *pulAction after DosOpen. */
#ifndef FILE_EXISTED
#define FILE_EXISTED 0x0001
#define FILE_CREATED 0x0002
#define FILE_TRUNCATED 0x0003
#endif

#ifndef FILE_NORMAL
#define FILE_NORMAL 0x0000
#endif

#ifndef FILE_BEGIN
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#endif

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

APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                        ULONG ulOpenFlags, ULONG ulOpenMode, PVOID peaop2);
APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET APIENTRY DosWrite(HFILE hFile, const VOID *pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf);
APIRET APIENTRY DosClose(HFILE hFile);

CALYX_END_DECLS

#endif
