/* Calyx graphics library VXGPI: device contexts on a printer and the
 * printer driver's escapes.
 *
 * DevOpenDC opens a device context of type OD_QUEUED (a job for a queue:
 * the logical address names the queue, "QUEUE" or "COMPUTER\QUEUE") or
 * OD_INFO (the driver only: no job can be started on it) from the nine
 * fields of a DEVOPENSTRUC.  The printer driver named by pszDriverName
 * (C:\CALYX\DLL\<NAME>.DRV, found on the module path) answers every call
 * made on the context.  A closed context stays an error for every later
 * call.  Every failure also sets the calling thread's last error, which
 * WinGetLastError reads (and clears). */
#ifndef CALYX_GPI_H
#define CALYX_GPI_H

#include <calyx/spl.h>
#include <calyx/types.h>

/* Device-context types. */
#define OD_QUEUED 2
#define OD_DIRECT 5
#define OD_INFO 6
#define OD_METAFILE 7
#define OD_MEMORY 8

/* DevEscape results. */
#define DEV_ERROR 0L
#define DEV_OK 1L
#define DEVESC_ERROR (-1L)
#define DEVESC_NOTIMPLEMENTED 0L

/* DevEscape codes. */
#define DEVESC_QUERYESCSUPPORT 0L
#define DEVESC_STARTDOC 8150L
#define DEVESC_ENDDOC 8151L
#define DEVESC_NEXTBAND 8152L
#define DEVESC_ABORTDOC 8153L
#define DEVESC_GETJOBID 8160L
#define DEVESC_NEWFRAME 16300L
#define DEVESC_DRAFTMODE 16301L
#define DEVESC_FLUSHOUTPUT 16302L
#define DEVESC_RAWDATA 16303L
#define DEVESC_STARTDOC_WPROP 49150L
#define DEVESC_NEWFRAME_WPROP 49151L

/* DevPostDeviceModes options. */
#define DPDM_POSTJOBPROP 0
#define DPDM_CHANGEPROP 1
#define DPDM_QUERYJOBPROP 2

/* DevPostEscape functions and records (DEVPE_QUERYSIZE and
 * DEVPE_QUERYJOBPROPERTIES are also in calyx/splpriv.h). */
#ifndef DEVPE_QUERYSUPPORT
#define DEVPE_QUERYSUPPORT 1
#endif
#ifndef DEVPE_QUERYSIZE
#define DEVPE_QUERYSIZE 2
#endif
#ifndef DEVPE_QUERYJOBPROPERTIES
#define DEVPE_QUERYJOBPROPERTIES 3
#endif

/* A property and its type. */
typedef struct _QUERYTUPLE {
    ULONG ulProperty;
    LONG lType;
} QUERYTUPLE, *PQUERYTUPLE;

/* The size query: cb, the size the driver needs for the item list, then
 * tuples ending with 0/0. */
typedef struct _QUERYSIZE {
    ULONG cb;
    ULONG ulSizeNeeded;
    QUERYTUPLE aTuples[1];
} QUERYSIZE, *PQUERYSIZE;

/* One item of the job-properties query: the driver fills ulNumReturned
 * and ulValue. */
typedef struct _QUERYRECORD {
    ULONG cb;
    ULONG ulProperty;
    LONG lType;
    ULONG ulNumReturned;
    ULONG ulValue;
} QUERYRECORD, *PQUERYRECORD;

/* Job properties a driver answers (ulProperty); lType selects the values:
 * 1 the job's current value, 2 the choices the driver offers. */
#define DJP_SJ_ORIENTATION 1
#define DJP_CJ_RESOLUTION 2
#define DJP_SJ_COPIES 7
#define DJP_SJ_FORM 11
#define DJP_ALL 21
#define DJP_CURRENT 1
#define DJP_ALLCHOICES 2

/* Last-error values of the device-context calls. */
#define PMERR_INV_HDC 0x207C
#define PMERR_INV_DC_TYPE 0x2078
#define PMERR_INV_DC_DATA 0x2076
#define PMERR_INV_DRIVER_NAME 0x20B8
#define PMERR_INV_LENGTH_OR_COUNT 0x2092
#define PMERR_INV_IN_AREA 0x2083
#define PMERR_INV_ESCAPE_CODE 0x2070
#define PMERR_ESC_CODE_NOT_SUPPORTED 0x2071
#define PMERR_STARTDOC_NOT_ISSUED 0x20FF
#define PMERR_STARTDOC_ISSUED 0x2100
#define PMERR_DEV_FUNC_NOT_INSTALLED 0x2029
/* Last-error values of the queue-manager calls. */
#define PMERR_SPL_QUEUE_NOT_FOUND 0x4007
#define PMERR_SPL_INV_HSPL 0x4008
#define PMERR_SPL_NO_DATA 0x400E
#define PMERR_SPL_SPOOLER_DISABLED 0x4010
#define PMERR_SPL_INV_PARM 0x4011
#define PMERR_SPL_CANNOT_WRITE 0x4012
#define PMERR_SPL_NOT_STARTED 0x4015
#define PMERR_SPL_QUEUE_FULL 0x4016

CALYX_EXTERN_C HDC APIENTRY DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData,
                                      HDC hdcComp);
CALYX_EXTERN_C LONG APIENTRY DevEscape(HDC hdc, LONG lCode, LONG lInCount, PBYTE pbInData, PLONG plOutCount,
                                       PBYTE pbOutData);
/* Answers DEV_OK, or DEV_ERROR for a handle that is not an open context. */
CALYX_EXTERN_C HDC APIENTRY DevCloseDC(HDC hdc);
/* Lets the printer driver edit pDrivData (flOptions DPDM_*); with a null
 * pDrivData answers the size of the driver's record. */
CALYX_EXTERN_C LONG APIENTRY DevPostDeviceModes(HAB hab, PDRIVDATA pdrivDriverData, PCSZ pszDriverName,
                                                PCSZ pszDeviceName, PCSZ pszName, ULONG flOptions);

/* The entry points a printer driver module exports by name (XKENULL is
 * the host's).  Each answers as the VXGPI call it stands behind. */
typedef struct _DRVJOBOPEN {
    ULONG cb;           /* sizeof(DRVJOBOPEN) */
    LONG lType;         /* OD_QUEUED or OD_INFO */
    PDEVOPENSTRUC pdos; /* the caller's nine fields (checked copies) */
    PCSZ pszQueue;      /* the queue of the logical address ("" for OD_INFO) */
} DRVJOBOPEN, *PDRVJOBOPEN;

#define DRV_ENTRY_POSTDEVICEMODES "DRVPOSTDEVICEMODES"
#define DRV_ENTRY_POSTESCAPE "DRVPOSTESCAPE"
#define DRV_ENTRY_CHECKDRIVDATA "DRVCHECKDRIVDATA"
typedef LONG(APIENTRY *PFNDRVPOSTDEVICEMODES)(HAB, PDRIVDATA, PCSZ, PCSZ, PCSZ, ULONG);
typedef LONG(APIENTRY *PFNDRVPOSTESCAPE)(PCSZ, PCSZ, PCSZ, PCSZ, ULONG, ULONG, PBYTE, ULONG, PBYTE);
/* Answers 0 when the record (cb bytes) is one the driver can print with. */
typedef ULONG(APIENTRY *PFNDRVCHECKDRIVDATA)(const DRIVDATA *, ULONG);

#endif
