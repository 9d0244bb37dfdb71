/* Calyx base types: fixed-width integers, handles, message parameters and
 * the common error codes.  Every other Calyx header includes this one. */
#ifndef CALYX_TYPES_H
#define CALYX_TYPES_H

#include <stddef.h>
#include <stdint.h>

/* Every C entry point is declared on its own with CALYX_EXTERN_C in front
 * (never inside an extern "C" block). */
#ifdef __cplusplus
#define CALYX_EXTERN_C extern "C"
#else
#define CALYX_EXTERN_C
#endif

/* Exported entry points of host libraries and modules. */
#define APIENTRY
#define EXPENTRY
/* Default visibility keeps the symbol in the library's dynamic symbol table even when the build
   hides symbols by default; without it a run-time lookup would not find the entry point. */
#define CALYX_EXPORT __attribute__((visibility("default")))

/* ULONG stays 32 bits on 64-bit hosts too, where C's unsigned long may be wider, so a pointer put
   into one can lose its upper half. */
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t BYTE;
typedef uint8_t UCHAR;
typedef char CHAR;
/* BOOL is an integer, not C++ bool: a stored 2 stays 2, which is true in an if but not equal to
   TRUE. */
typedef uint32_t BOOL;
typedef uint32_t APIRET;
/* An argument wide enough for a pointer (a thread's start argument). */
typedef uintptr_t ULONG_PTR;
typedef void VOID;

typedef ULONG *PULONG;
typedef LONG *PLONG;
typedef USHORT *PUSHORT;
typedef SHORT *PSHORT;
typedef BYTE *PBYTE;
typedef UCHAR *PUCHAR;
typedef CHAR *PCHAR;
typedef CHAR *PSZ;
typedef const CHAR *PCSZ;
typedef BOOL *PBOOL;
typedef void *PVOID;
typedef PVOID *PPVOID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* Handles are native pointer width. */
typedef uintptr_t LHANDLE;
/* These handle types are all the same integer type, so the compiler accepts one kind in place of
   another and C++ cannot overload on them. */
typedef LHANDLE HWND;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HPS;
typedef LHANDLE HDC;
typedef LHANDLE HMODULE;
typedef LHANDLE HFILE;
typedef LHANDLE HSPL;
typedef LHANDLE HPOINTER;
typedef ULONG TID;
typedef ULONG PID;
typedef HMODULE *PHMODULE;
typedef HWND *PHWND;
typedef HFILE *PHFILE;
typedef TID *PTID;

#define NULLHANDLE ((LHANDLE)0)

/* Message parameters and results carry a pointer or two 16-bit halves. */
typedef void *MPARAM;
typedef void *MRESULT;
typedef MPARAM *PMPARAM;

#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(void *)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(h))
/* The cast through ULONG stops sign extension: -1 travels as 0xFFFFFFFF with the upper half of a
   64-bit parameter zero. */
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
/* s1 takes the low half and s2 the high: (0x1234, 0x8000) gives 0x80001234. The widening to ULONG
   comes before the shift, since a USHORT would promote to signed int and 0x8000 << 16 would
   overflow it. */
#define MPFROM2SHORT(s1, s2) \
    ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MPFROMCHAR(c) ((MPARAM)(uintptr_t)(UCHAR)(c))

#define PVOIDFROMMP(mp) ((void *)(mp))
#define HWNDFROMMP(mp) ((HWND)(uintptr_t)(mp))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
/* Bits 16 to 31, whatever lies above them. The half comes back unsigned, so a packed -1 reads as
   65535 until it is cast to SHORT. */
#define SHORT2FROMMP(mp) ((USHORT)(((uintptr_t)(mp)) >> 16))
#define CHAR1FROMMP(mp) ((UCHAR)(uintptr_t)(mp))

#define MRFROMP(p) ((MRESULT)(void *)(p))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)MPFROM2SHORT(s1, s2))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)(((uintptr_t)(mr)) >> 16))
#define PVOIDFROMMR(mr) ((void *)(mr))

/* The cast binds before the shift and the shift before the or: (0x5678, 0x1234) gives 0x12345678. */
#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l)) >> 16))

typedef struct _POINTL {
    LONG x;
    LONG y;
} POINTL, *PPOINTL;

/* An initialiser without field names must follow this order: left, bottom, right, top. */
typedef struct _RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
} RECTL, *PRECTL;

/* With natural alignment year lies at offset 6, timezone at 8 and weekday at 10; a padding byte
   brings the size to 12. */
typedef struct _DATETIME {
    UCHAR hours;
    UCHAR minutes;
    UCHAR seconds;
    UCHAR hundredths;
    UCHAR day;
    UCHAR month;
    USHORT year;
    SHORT timezone;
    UCHAR weekday;
} DATETIME, *PDATETIME;

/* Error codes shared by the kernel, window system and spooler. */
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_ACCESS 12
#define ERROR_INVALID_DATA 13
#define ERROR_INVALID_DRIVE 15
#define ERROR_NO_MORE_FILES 18
#define ERROR_NOT_READY 21
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_GEN_FAILURE 31
#define ERROR_SHARING_VIOLATION 32
#define ERROR_NOT_SUPPORTED 50
#define ERROR_FILE_EXISTS 80
#define ERROR_CANNOT_MAKE 82
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DEVICE_IN_USE 99
#define ERROR_DRIVE_LOCKED 108
#define ERROR_BROKEN_PIPE 109
#define ERROR_OPEN_FAILED 110
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_DISK_FULL 112
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_NAME 123
#define ERROR_INVALID_LEVEL 124
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_BUSY 170
#define ERROR_INVALID_ORDINAL 182
#define ERROR_ALREADY_EXISTS 183
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_MORE_DATA 234
#define ERROR_TIMEOUT 640
/* Too large for a SHORT, where it would typically read as -457; keep codes in an APIRET. */
#define ERROR_INVALID_PROCNAME 65079

#endif
