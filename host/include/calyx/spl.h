/* Calyx spooler library VXSPL: the object calls (queues, jobs, print
 * devices, printer drivers, ports, queue processors, the printer list),
 * the queue manager (SplQm...), their records, constants and error codes.
 *
 * Answers.  Every query and enumeration packs its records at the start of
 * the caller's buffer and the texts (and driver data, property bytes) they
 * point to after the records, so every pointer of an answer points into
 * the same buffer.  Size negotiation:
 *   - a query with no buffer and size 0, or with a buffer too small for the
 *     whole answer, writes nothing and answers NERR_BufTooSmall with the
 *     size needed in *pcbNeeded;
 *   - an enumeration answers 0 when every entry fits (or there is none),
 *     ERROR_MORE_DATA when only some whole entries fit (they are written
 *     and counted in *pcReturned), NERR_BufTooSmall when none fits; in each
 *     case *pcTotal holds the number of entries and *pcbNeeded the size of
 *     the whole answer.
 * A null buffer with a non-zero size, a null size or count address, a
 * non-null reserved argument or a malformed name answers
 * ERROR_INVALID_PARAMETER; an unknown level ERROR_INVALID_LEVEL.  Names are
 * matched without regard to case.  An empty or null computer name is the
 * local machine; another machine is not reachable (ERROR_BAD_NETPATH).
 *
 * Records that hold pointers use the host's natural layout (sizeof); the
 * pointer-free DRIVDATA keeps its fixed byte layout. */
#ifndef CALYX_SPL_H
#define CALYX_SPL_H

#include <calyx/bidi.h>
#include <calyx/types.h>

#ifdef __cplusplus
#define CALYX_SPL_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define CALYX_SPL_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* ------------------------------------------------------------------------
 * Error codes of the spooler (besides the common codes of calyx/types.h:
 * 87 ERROR_INVALID_PARAMETER, 123 ERROR_INVALID_NAME, 124
 * ERROR_INVALID_LEVEL, 234 ERROR_MORE_DATA). */
#ifndef ERROR_BAD_NETPATH
#define ERROR_BAD_NETPATH 53
#endif
#ifndef NERR_BufTooSmall
#define NERR_BufTooSmall 2123     /* the buffer cannot hold the answer */
#endif
#ifndef NERR_QNotFound
#define NERR_QNotFound 2150       /* the queue does not exist */
#endif
#define NERR_JobNotFound 2151     /* the job does not exist */
#ifndef NERR_DestNotFound
#define NERR_DestNotFound 2152    /* the print device (or port) does not exist */
#endif
#define NERR_QExists 2154         /* a queue of that name exists already */
#define NERR_DestExists 2155      /* a print device of that name exists already */
#define NERR_QFull 2156           /* the queue holds its maximum of jobs */
#define NERR_JobTooBig 2157       /* the job passes the queue's size limit */
#define NERR_DestIdle 2158        /* the print device has no job to control */
#define NERR_SpoolerNotRunning 2161 /* the spooler's store cannot be reached */
#define NERR_DestInvalidOp 2162   /* the operation is refused for this print device */
#define NERR_QInvalidOp 2163      /* the operation is refused for this queue */
#define NERR_JobInvalidOp 2164    /* the operation is refused for this job */
#ifndef NERR_DriverNotFound
#define NERR_DriverNotFound 2166  /* the printer driver is not installed */
#endif
#define NERR_QProcNotFound 2168   /* the queue processor is not installed */

/* ------------------------------------------------------------------------
 * Name lengths (without the terminating zero).  Level-0 enumerations
 * answer fixed name records of one more character. */
#define QNLEN 12          /* queue name: level-0 record of 13 characters */
#define PDLEN 8           /* print device and port names: records of 9 */
#define QPNLEN 12         /* queue processor name: records of 13 */
#define DRIVNLEN 40       /* printer driver name: records of 41 */
#define DTLEN 31          /* data type */
#define SPL_TEXT_MAX 259  /* any other text handed to the spooler */
#ifndef CCHMAXPATH
#define CCHMAXPATH 260    /* file names (SplQueryJobFile's buffer) */
#endif
#define SPL_MAX_DRIVDATA 65536UL /* largest DRIVDATA the spooler keeps */
#define SPL_MAX_PROPBYTES 4096UL /* largest driver property value */
#define SPL_MAX_DRIVPROPS 64     /* most properties per printer and driver */

/* ------------------------------------------------------------------------
 * DRIVDATA: the printer driver's job settings.  cb counts the whole record
 * (the 40-byte header and the driver's bytes). */
typedef struct _DRIVDATA {
    LONG cb;
    LONG lVersion;
    CHAR szDeviceName[32];
    CHAR abGeneralData[1];
} DRIVDATA, *PDRIVDATA;
#define DRIVDATA_HEADER_SIZE 40

/* ------------------------------------------------------------------------
 * Queues. */

/* Level 1: the short queue record.  Level 2 is the level-1 record followed
 * by cJobs job identifiers (USHORT each), padded to a multiple of 8 bytes
 * so that the next queue's record of an enumeration is aligned.  Level 0 answers the queue name
 * itself (a query) or QNLEN+1-character name records (an enumeration);
 * level 5 a name pointer per queue. */
typedef struct _PRQINFO1 {
    PSZ pszName;
    USHORT uPriority;
    USHORT fsStatus;
    USHORT cJobs;
    USHORT fsType;
    PSZ pszComment;
    PSZ pszPrinters;
} PRQINFO1, *PPRQINFO1;

/* Level 3; level 4 is followed by cJobs PRJINFO2 records, level 7 by cJobs
 * PRJINFO4 records. */
typedef struct _PRQINFO3 {
    PSZ pszName;
    USHORT uPriority;
    USHORT uStartTime;
    USHORT uUntilTime;
    USHORT fsType;
    PSZ pszSepFile;
    PSZ pszPrProc;
    PSZ pszParms;
    PSZ pszComment;
    USHORT fsStatus;
    USHORT cJobs;
    PSZ pszPrinters;
    PSZ pszDriverName;
    PDRIVDATA pDriverData;
} PRQINFO3, *PPRQINFO3;

/* Level 6. */
typedef struct _PRQINFO6 {
    PSZ pszName;
    USHORT uPriority;
    USHORT uStartTime;
    USHORT uUntilTime;
    USHORT fsType;
    PSZ pszSepFile;
    PSZ pszPrProc;
    PSZ pszParms;
    PSZ pszComment;
    USHORT fsStatus;
    USHORT cJobs;
    PSZ pszPrinters;
    PSZ pszDriverName;
    PDRIVDATA pDriverData;
    PSZ pszRemoteComputerName;
    PSZ pszRemoteQueueName;
} PRQINFO6, *PPRQINFO6;

/* Level 8: the queue's settings. */
typedef struct _PRQINFO8 {
    PSZ pszName;
    USHORT fsType;
    USHORT fsStatus;
    ULONG flSettings;
    ULONG ulTimeoutToBackup;
    ULONG ulMaxJobs;        /* 0: no limit */
    ULONG ulMaxPagesPerJob; /* 0: no limit */
    ULONG ulMaxKBPerJob;    /* 0: no limit */
    PSZ pszComment;
    PSZ pszPorts;
    PSZ pszDriverName;
    PSZ pszRemoteComputerName;
    PSZ pszRemoteQueueName;
    PSZ pszBackupComputerName;
    PSZ pszBackupQueueName;
    PSZ pszQueueSetup;
} PRQINFO8, *PPRQINFO8;

/* Level 90 (enumeration only): the remote names of each queue. */
typedef struct _PRQINFO90 {
    PSZ pszRemoteComputerName;
    PSZ pszRemoteQueueName;
} PRQINFO90, *PPRQINFO90;

/* Queue priorities: 1 highest, 9 lowest; 0 in a record means the default. */
#define PRQ_MAX_PRIORITY 1
#define PRQ_DEF_PRIORITY 5
#define PRQ_MIN_PRIORITY 9
#define PRQ_NO_PRIORITY 0

/* uStartTime / uUntilTime: minutes after midnight (0 to 1439); equal
 * values mean the queue is always available. */
#define PRQ_MAX_TIME 1439

/* fsStatus of a queue. */
#define PRQ_STATUS_MASK 0x0003
#define PRQ_ACTIVE 0x0000
#define PRQ_PAUSED 0x0001  /* held */
#define PRQ_ERROR 0x0002
#define PRQ_PENDING 0x0003 /* being deleted */

/* fsType of a queue. */
#define PRQ_TYPE_RAW 0x0001        /* jobs are sent as they were spooled */
#define PRQ_TYPE_BYPASS 0x0002     /* jobs may start printing while spooling */
#define PRQ_TYPE_APPDEFAULT 0x0004 /* the application default queue */
#define PRQ_TYPE_MASK 0x0007

/* flSettings of level 8. */
#define PRQ8_SETTING_BACKUP 0x0001      /* use the backup queue after the timeout */
#define PRQ8_SETTING_NOTIFY 0x0002      /* notify the user when a job ends */
#define PRQ8_SETTING_KEEPJOBS 0x0004    /* keep jobs after printing */
#define PRQ8_SETTING_MASK 0x0007

/* Parameter numbers of SplSetQueue (0: the whole record). */
#define PRQ_PRIORITY_PARMNUM 2
#define PRQ_STARTTIME_PARMNUM 3
#define PRQ_UNTILTIME_PARMNUM 4
#define PRQ_SEPARATOR_PARMNUM 5
#define PRQ_PROCESSOR_PARMNUM 6
#define PRQ_PARMS_PARMNUM 8
#define PRQ_COMMENT_PARMNUM 9
#define PRQ_TYPE_PARMNUM 10
#define PRQ_PRINTERS_PARMNUM 12
#define PRQ_DRIVERNAME_PARMNUM 13
#define PRQ_DRIVERDATA_PARMNUM 14
#define PRQ_REMOTE_COMPUTER_PARMNUM 15 /* level 6 */
#define PRQ_REMOTE_QUEUE_PARMNUM 16    /* level 6 */
#define PRQ_QUEUESETUP_PARMNUM 17      /* level 8 */
#define PRQ_MAXPARMNUM 17

/* ------------------------------------------------------------------------
 * Jobs.  Level 0 answers the USHORT job identifier. */
typedef struct _PRJINFO2 {
    USHORT uJobId;
    USHORT uPriority;
    PSZ pszUserName;
    USHORT uPosition;
    USHORT fsStatus;
    ULONG ulSubmitted; /* seconds since 1970-01-01 00:00:00 */
    ULONG ulSize;      /* bytes in the spool file */
    PSZ pszComment;
    PSZ pszDocument;
} PRJINFO2, *PPRJINFO2;

typedef struct _PRJINFO3 {
    USHORT uJobId;
    USHORT uPriority;
    PSZ pszUserName;
    USHORT uPosition;
    USHORT fsStatus;
    ULONG ulSubmitted;
    ULONG ulSize;
    PSZ pszComment;
    PSZ pszDocument;
    PSZ pszNotifyName;
    PSZ pszDataType;
    PSZ pszParms;
    PSZ pszStatus;
    PSZ pszQueue;
    PSZ pszQProcName;
    PSZ pszQProcParms;
    PSZ pszDriverName;
    PDRIVDATA pDriverData;
    PSZ pszPrinterName;
} PRJINFO3, *PPRJINFO3;

typedef struct _PRJINFO4 {
    USHORT uJobId;
    USHORT uPriority;
    PSZ pszUserName;
    USHORT uPosition;
    USHORT fsStatus;
    ULONG ulSubmitted;
    ULONG ulSize;
    PSZ pszComment;
    PSZ pszDocument;
    PSZ pszSpoolFileName;
    PSZ pszPortName;
    PSZ pszStatus;
    ULONG ulPagesSpooled;
    ULONG ulPagesSent;
    ULONG ulPagesPrinted;
    ULONG ulTimePrinted;
    ULONG ulExtendJobStatus;
    ULONG ulStartPage;
    ULONG ulEndPage;
} PRJINFO4, *PPRJINFO4;

/* Job priorities: 1 lowest to 99 highest; 0 in a whole record keeps the
 * job's priority. */
#define PRJ_NO_PRIORITY 0
#define PRJ_MIN_PRIORITY 1
#define PRJ_DEF_PRIORITY 50
#define PRJ_MAX_PRIORITY 99

/* fsStatus of a job: the queue state in the two lowest bits, then flags. */
#define PRJ_QSTATUS 0x0003
#define PRJ_QS_QUEUED 0x0000
#define PRJ_QS_PAUSED 0x0001
#define PRJ_QS_SPOOLING 0x0002
#define PRJ_QS_PRINTING 0x0003
#define PRJ_COMPLETE 0x0004
#define PRJ_INTERV 0x0008
#define PRJ_ERROR 0x0010
#define PRJ_DESTOFFLINE 0x0020
#define PRJ_DESTPAUSED 0x0040
#define PRJ_NOTIFY 0x0080
#define PRJ_DESTNOPAPER 0x0100
#define PRJ_DESTFORMCHG 0x0200
#define PRJ_DESTCRTCHG 0x0400
#define PRJ_DESTPENCHG 0x0800
#define PRJ_JOBFILEINUSE 0x4000
#define PRJ_DELETED 0x8000

/* ulExtendJobStatus of PRJINFO4. */
#define PRJ4_INPRINTER 0x00000001
#define PRJ4_STACKED 0x00000002
#define PRJ4_HELDINPRINTER 0x00000004
#define PRJ4_JOBSTARTED 0x00000008
#define PRJ4_BYTES_SENT 0x00000010
#define PRJ4_PIPELINE_JOB 0x00000020

/* Parameter numbers of SplSetJob at level 3 (0: the whole record). */
#define PRJ_NOTIFYNAME_PARMNUM 3
#define PRJ_DATATYPE_PARMNUM 4
#define PRJ_PARMS_PARMNUM 5
#define PRJ_POSITION_PARMNUM 6
#define PRJ_COMMENT_PARMNUM 11
#define PRJ_DOCUMENT_PARMNUM 12
#define PRJ_STATUSCOMMENT_PARMNUM 13
#define PRJ_PRIORITY_PARMNUM 14
#define PRJ_PROCPARMS_PARMNUM 16
#define PRJ_DRIVERDATA_PARMNUM 18
#define PRJ_MAXPARMNUM 18

/* ------------------------------------------------------------------------
 * Print devices (printers).  Level 0 answers the name itself (a query) or
 * PDLEN+1-character name records (an enumeration); level 2 a name pointer. */
typedef struct _PRDINFO3 {
    PSZ pszPrinterName;
    PSZ pszUserName; /* owner of the job being printed, or null */
    PSZ pszLogAddr;  /* the port */
    USHORT uJobId;   /* the job being printed, 0 when idle */
    USHORT fsStatus;
    PSZ pszStatus;
    PSZ pszComment;
    PSZ pszDrivers;  /* "DRIVER.Device" entries separated by commas */
    USHORT time;     /* minutes the current job has been printing */
    USHORT usTimeOut; /* seconds before a stalled device is reported */
} PRDINFO3, *PPRDINFO3;

/* fsStatus of a print device. */
#define PRD_STATUS_MASK 0x0003
#define PRD_ACTIVE 0x0000
#define PRD_PAUSED 0x0001

/* Control codes of SplControlDevice. */
#define PRD_DELETE 0  /* delete the job being printed */
#define PRD_PAUSE 1
#define PRD_CONT 2
#define PRD_RESTART 3 /* start the job being printed again */

/* Parameter numbers of SplSetDevice at level 3 (0: the whole record). */
#define PRD_LOGADDR_PARMNUM 3
#define PRD_COMMENT_PARMNUM 7
#define PRD_DRIVERS_PARMNUM 8
#define PRD_TIMEOUT_PARMNUM 10
#define PRD_DRIVER_DATA_PARMNUM 11
#define PRD_MAXPARMNUM 11

/* ------------------------------------------------------------------------
 * Printer drivers.  SplQueryDriver level 2 answers PRDRIVINFO2 followed by
 * cDriverProps DRIVPROPS records; SplEnumDriver level 0 DRIVNLEN+1-
 * character name records. */
typedef struct _PRDRIVINFO2 {
    PSZ pszPrinterName;
    PSZ pszDriverName;
    USHORT usFlags;
    USHORT cDriverProps;
} PRDRIVINFO2, *PPRDRIVINFO2;

typedef struct _DRIVPROPS {
    PSZ pszKeyName;
    ULONG cbBuf;
    PVOID pBuf;
} DRIVPROPS, *PDRIVPROPS;

/* usFlags of PRDRIVINFO2. */
#define PRDRIV_DEFAULT_PROPS 0x0001 /* the driver's own defaults: none set for this printer */

/* ------------------------------------------------------------------------
 * Ports.  SplEnumPort level 0 answers PDLEN+1-character name records. */
typedef struct _PRPORTINFO1 {
    PSZ pszPortName;
    PSZ pszPortDriverName;     /* null: no port driver */
    PSZ pszPortDriverPathName; /* null: no port driver */
} PRPORTINFO1, *PPRPORTINFO1;

typedef struct _PRPORTINFO2 {
    PSZ pszPortName;
    PSZ pszPortDriver;
    PSZ pszProtocolConverter;
    ULONG ulReserved;
    ULONG ulMode;
    ULONG ulPriority;
} PRPORTINFO2, *PPRPORTINFO2;

/* ------------------------------------------------------------------------
 * Queue processors.  SplEnumQueueProcessor level 0 answers QPNLEN+1-
 * character name records, level 1 PRQPROCINFO records. */
typedef struct _PRQPROCINFO {
    PSZ pszQProcName;
    PSZ pszPathName;
    PSZ pszDataTypes; /* the data types it takes, separated by commas */
} PRQPROCINFO, *PPRQPROCINFO;

/* ------------------------------------------------------------------------
 * The printer list of SplEnumPrinter (level 0): one record per queue and
 * per print device of the kinds asked for. */
typedef struct _PRINTERINFO {
    ULONG flType; /* one SPL_PR_ kind */
    PSZ pszComputerName;
    PSZ pszPrintDestinationName;
    PSZ pszDescription;
    PSZ pszLocalName;
} PRINTERINFO, *PPRINTERINFO;

#define SPL_PR_QUEUE 0x00000001
#define SPL_PR_DIRECT_DEVICE 0x00000002 /* a print device no queue uses */
#define SPL_PR_QUEUED_DEVICE 0x00000004 /* a print device a queue uses */
#define SPL_PR_LOCAL_ONLY 0x00000100    /* only this machine's printers */
#define SPL_PR_ALL (SPL_PR_QUEUE | SPL_PR_DIRECT_DEVICE | SPL_PR_QUEUED_DEVICE | SPL_PR_LOCAL_ONLY)

/* ------------------------------------------------------------------------
 * Queue manager.  SplQmOpen takes the open data of a device context: an
 * array of lCount (1 to 9) fields in the order of DEVOPENSTRUC.  The
 * logical address names the queue ("QUEUE" or "COMPUTER\QUEUE"); pdriv, when
 * given, is the job's driver data; pszSpoolerParams may hold the words
 * "USER=name" (the job's owner) and "HOLD" (the job is held when it ends),
 * separated by blanks. */
#ifndef CALYX_DEVOPENSTRUC_DEFINED
#define CALYX_DEVOPENSTRUC_DEFINED
typedef PSZ *PDEVOPENDATA;
typedef struct _DEVOPENSTRUC {
    PSZ pszLogAddress;
    PSZ pszDriverName;
    PDRIVDATA pdriv;
    PSZ pszDataType;
    PSZ pszComment;
    PSZ pszQueueProcName;
    PSZ pszQueueProcParams;
    PSZ pszSpoolerParams;
    PSZ pszNetworkParams;
} DEVOPENSTRUC, *PDEVOPENSTRUC;
#endif
typedef PDEVOPENDATA PQMOPENDATA;
#define QMOPEN_MAX_COUNT 9

/* SplQmGetJobID level 0. */
typedef struct _QMJOBINFO {
    ULONG ulJobID;
    PSZ pszComputerName;
    PSZ pszQueueName;
} QMJOBINFO, *PQMJOBINFO;

/* The default data type of a job. */
#define SPL_DEFAULT_DATATYPE "VX_Q_RAW"

/* ------------------------------------------------------------------------
 * Calls. */

/* Queues. */
CALYX_EXTERN_C APIRET APIENTRY SplCreateQueue(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf);
CALYX_EXTERN_C APIRET APIENTRY SplSetQueue(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel, PVOID pBuf,
                                           ULONG cbBuf, ULONG ulParmNum);
CALYX_EXTERN_C APIRET APIENTRY SplQueryQueue(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel, PVOID pBuf,
                                             ULONG cbBuf, PULONG pcbNeeded);
CALYX_EXTERN_C APIRET APIENTRY SplDeleteQueue(PCSZ pszComputerName, PCSZ pszQueueName);
CALYX_EXTERN_C APIRET APIENTRY SplHoldQueue(PCSZ pszComputerName, PCSZ pszQueueName);
CALYX_EXTERN_C APIRET APIENTRY SplReleaseQueue(PCSZ pszComputerName, PCSZ pszQueueName);
CALYX_EXTERN_C APIRET APIENTRY SplPurgeQueue(PCSZ pszComputerName, PCSZ pszQueueName);
CALYX_EXTERN_C APIRET APIENTRY SplEnumQueue(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                            PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded, PVOID pReserved);

/* Jobs. */
CALYX_EXTERN_C APIRET APIENTRY SplQueryJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob, ULONG ulLevel,
                                           PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded);
CALYX_EXTERN_C APIRET APIENTRY SplSetJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob, ULONG ulLevel,
                                         PVOID pBuf, ULONG cbBuf, ULONG ulParmNum);
CALYX_EXTERN_C APIRET APIENTRY SplHoldJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob);
CALYX_EXTERN_C APIRET APIENTRY SplReleaseJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob);
CALYX_EXTERN_C APIRET APIENTRY SplDeleteJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob);
CALYX_EXTERN_C APIRET APIENTRY SplCopyJob(PCSZ pszSrcComputerName, PCSZ pszSrcQueueName, ULONG ulJob,
                                          PCSZ pszTrgComputerName, PCSZ pszTrgQueueName, PULONG pulJob);
CALYX_EXTERN_C APIRET APIENTRY SplEnumJob(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel, PVOID pBuf,
                                          ULONG cbBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded,
                                          PVOID pReserved);
/* Writes the job's spool file name (a drive-C path, at most CCHMAXPATH
 * characters with its zero) into pszJobFile. */
CALYX_EXTERN_C APIRET APIENTRY SplQueryJobFile(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulJob, PSZ pszJobFile);

/* Print devices. */
CALYX_EXTERN_C APIRET APIENTRY SplCreateDevice(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf);
CALYX_EXTERN_C APIRET APIENTRY SplSetDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName, ULONG ulLevel, PVOID pBuf,
                                            ULONG cbBuf, ULONG ulParmNum);
CALYX_EXTERN_C APIRET APIENTRY SplQueryDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName, ULONG ulLevel, PVOID pBuf,
                                              ULONG cbBuf, PULONG pcbNeeded);
CALYX_EXTERN_C APIRET APIENTRY SplControlDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName, ULONG ulControl);
CALYX_EXTERN_C APIRET APIENTRY SplDeleteDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName);
CALYX_EXTERN_C APIRET APIENTRY SplEnumDevice(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                             PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded, PVOID pReserved);

/* Printer drivers. */
CALYX_EXTERN_C APIRET APIENTRY SplQueryDriver(PCSZ pszComputerName, PCSZ pszDriverName, PCSZ pszPrinterName,
                                              ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded);
/* Replaces the printer's properties of the driver with the DRIVPROPS
 * records of a level-2 record (as SplQueryDriver answers it). */
CALYX_EXTERN_C APIRET APIENTRY SplSetDriver(PCSZ pszComputerName, PCSZ pszDriverName, PCSZ pszPrinterName,
                                            ULONG ulLevel, PVOID pBuf, ULONG cbBuf, ULONG ulParmNum);
CALYX_EXTERN_C APIRET APIENTRY SplEnumDriver(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                             PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded, PVOID pReserved);

/* Ports, queue processors, the printer list. */
CALYX_EXTERN_C APIRET APIENTRY SplEnumPort(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                           PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded, PVOID pReserved);
CALYX_EXTERN_C APIRET APIENTRY SplEnumQueueProcessor(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                                     PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded,
                                                     PVOID pReserved);
CALYX_EXTERN_C APIRET APIENTRY SplEnumPrinter(PCSZ pszComputerName, ULONG uLevel, ULONG flType, PVOID pBuf, ULONG cbBuf,
                                              PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded, PVOID pReserved);

/* Queue manager.  SplQmOpen answers a spooler handle (a small number), or
 * NULLHANDLE when the queue cannot be opened.  A document started with
 * SplQmStartDoc (or by the first write) is a job of status PRJ_QS_SPOOLING
 * in this process, which the job calls refuse to change (NERR_JobInvalidOp);
 * other processes see it once it ends.  SplQmEndDoc answers the new job's
 * identifier, 0 on failure; once it has answered, the job is in the store.  SplQmAbortDoc drops the document being
 * spooled and keeps the handle; SplQmAbort drops it and closes the handle;
 * SplQmClose ends a document still being spooled and closes the handle.
 * SplQmNewPage and SplQmGetJobID are declared in calyx/splpriv.h. */
CALYX_EXTERN_C APIRET APIENTRY SplQmInitialize(PULONG pulReserved);
CALYX_EXTERN_C HSPL APIENTRY SplQmOpen(PCSZ pszToken, LONG lCount, PQMOPENDATA pqmdopData);
CALYX_EXTERN_C BOOL APIENTRY SplQmStartDoc(HSPL hspl, PCSZ pszDocName);
CALYX_EXTERN_C BOOL APIENTRY SplQmWrite(HSPL hspl, LONG lCount, PVOID pData);
CALYX_EXTERN_C ULONG APIENTRY SplQmEndDoc(HSPL hspl);
CALYX_EXTERN_C BOOL APIENTRY SplQmAbortDoc(HSPL hspl);
CALYX_EXTERN_C BOOL APIENTRY SplQmAbort(HSPL hspl);
CALYX_EXTERN_C BOOL APIENTRY SplQmClose(HSPL hspl);

/* Host services behind the spooler (not part of the Calyx interface
 * proper).  The spooler keeps its store under the host root (CalyxHostRoot,
 * SPOOL\SPOOL.DB and a spool file per job) and opens it at its first call.
 * CalyxSplReset lays the factory defaults again (every job and spool file
 * gone); CalyxSplClose closes the store (open spooler handles end), the
 * next call opens it again. */
CALYX_EXTERN_C APIRET APIENTRY CalyxSplReset(void);
CALYX_EXTERN_C VOID APIENTRY CalyxSplClose(void);
/* The code of the last failure of the spooler in this process that left a
 * change undone (0 when there was none), with a text naming its cause (the
 * disk is full, the spool folder is read-only, another process held the
 * store's lock too long, every job identifier is in use, the store is
 * missing or unreadable) copied to pszText (cut to cbText bytes). */
CALYX_EXTERN_C APIRET APIENTRY CalyxSplLastProblem(PSZ pszText, ULONG cbText);
/* Why the store last failed ("PATH: CAUSE"), for tools that report
 * NERR_SpoolerNotRunning; answers its length (0: no failure noted). */
CALYX_EXTERN_C ULONG APIENTRY CalyxSplLastError(PSZ pszBuf, ULONG cbBuf);
/* The job properties (driver data) of the next document of a spooler
 * handle, in place of those of its open (the device context's start-
 * document escape with properties).  FALSE while a document is spooled. */
CALYX_EXTERN_C BOOL APIENTRY CalyxSplQmSetJobProperties(HSPL hspl, const DRIVDATA *pdd);
/* One print pass of the queue processor: every job of the queue (every
 * queue: null or empty) that can print now is sent to its printer's port,
 * one after another; *pcPrinted (may be null) receives the number printed
 * whole.  "vxspl print" runs it.  The hook, when set, is called after each
 * page a job sent (the job's identifier and the page), with no lock held. */
typedef VOID(APIENTRY *PFNCALYXPRINTHOOK)(ULONG ulJobId, ULONG ulPage);
CALYX_EXTERN_C APIRET APIENTRY CalyxSplPrintPass(PCSZ pszQueueName, PULONG pcPrinted);
CALYX_EXTERN_C VOID APIENTRY CalyxSplSetPrintHook(PFNCALYXPRINTHOOK pfn);

/* ------------------------------------------------------------------------
 * Fixed sizes. */
CALYX_SPL_STATIC_ASSERT(sizeof(DRIVDATA) == 44, "DRIVDATA size");
CALYX_SPL_STATIC_ASSERT(offsetof(DRIVDATA, abGeneralData) == DRIVDATA_HEADER_SIZE, "DRIVDATA header");

#endif
