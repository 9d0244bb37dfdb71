/* Calyx bidirectional printer communication (BIDI): the Prt calls of the
 * spooler library VXSPL, the command codes of PrtQuery and PrtSet, and the
 * structures the spooler answers with.
 *
 * Every answer structure below is a wire format: it carries no pointers,
 * its multi-byte numbers are little-endian, and its byte layout is fixed
 * whatever the host's natural alignment.  A field whose name begins with
 * ulpsz holds the byte offset of a zero-terminated string counted from the
 * start of the returned buffer (0: no string).  Structures that hold real
 * pointers (PRTOPENSTRUCT0) use the host's natural layout instead. */
#ifndef CALYX_BIDI_H
#define CALYX_BIDI_H

#include <calyx/types.h>

#ifdef __cplusplus
#define CALYX_BIDI_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define CALYX_BIDI_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* ------------------------------------------------------------------------
 * ulType: how long PrtQuery/PrtSet may wait for the printer. */
#define TYPE_CACHE_ONLY 0
#define TYPE_SHORT_WAIT 1
#define TYPE_LONG_WAIT 2
#define TYPE_CACHE_UPDATE 3
#define TYPE_WITHOUT_WRAPPER 4

/* ------------------------------------------------------------------------
 * Set commands (PrtSet). */
#define BIDI_SEND_PASSTHRU 0x0001
#define BIDI_STARTJOB 0x0002
#define BIDI_ENDJOB 0x0003
#define BIDI_HOLDJOB 0x0004
#define BIDI_RELEASEJOB 0x0005
#define BIDI_CANCELJOB 0x0006
#define BIDI_SETALERT_LEVEL 0x0007
#define BIDI_INIT_PORTDRV 0x0008
#define BIDI_RESET 0x0009
#define BIDI_SHUTDOWN 0x000A
#define BIDI_INIT 0x000B
#define BIDI_TERM 0x000C
#define BIDI_RESPONSE_FMT 0x000D
#define BIDI_PACKET_SIZE 0x000E
#define BIDI_INIT_PROTCNV 0x000F
#define BIDI_SET_SW 0x0010
#define BIDI_SET_PORTDRV 0x0019
#define BIDI_START_PASSTHRU 0x001A
#define BIDI_END_PASSTHRU 0x001B
#define BIDI_NOTIFY_ENDJOBCONNECT 0x0020
#define BIDI_NOTIFY_PORT_SELECTED 0x0021
#define BIDI_NOTIFY_PORT_RELEASED 0x0022
#define BIDI_SET_DEVICE_ID 0x0023
#define BIDI_ENABLE_ALERT 0x0024
#define BIDI_DISABLE_ALERT 0x0025
#define BIDI_ADD_VIRTUAL_PORT 0x0026
#define BIDI_DEL_VIRTUAL_PORT 0x0027
#define BIDI_DEL_PORT 0x0028

/* Query commands (PrtQuery); the answer structure is named after each. */
#define BIDI_READ_PASSTHRU 0x8001     /* raw bytes */
#define BIDI_Q_PORT 0x800B            /* PRTPORT */
#define BIDI_Q_SW 0x800C              /* PRTSW */
#define BIDI_Q_DEVICE 0x800D          /* PRTDEVCHAR */
#define BIDI_Q_INTERPRETER 0x800E     /* PRTINTERPL; input one ULONG */
#define BIDI_Q_INPUTBINS 0x800F       /* PRTINPUTSL; input QBINS */
#define BIDI_Q_OUTPUTBINS 0x8010      /* PRTOUTPUTSL; input QBINS */
#define BIDI_Q_OPTIONS 0x8011         /* no answer structure defined */
#define BIDI_Q_FONTS 0x8012           /* PRTFONTSL; input QUERYFONTSIN */
#define BIDI_Q_JOBS_COMPLETE 0x8013   /* PRTJOBSL; input QUERYJOBIN */
#define BIDI_Q_JOBS_QUEUED 0x8014     /* PRTJOBSL; input QUERYJOBIN */
#define BIDI_Q_STATUS 0x8015          /* status packet; input one ULONG of PRTSTATUS_Q_* */
#define BIDI_WAIT_ALERT 0x8016        /* PRTALERT; input one ULONG of PRTALERT_Q_* */
#define BIDI_Q_JOBID 0x8017           /* PRTJOB */
#define BIDI_Q_RESPONSE_FMT 0x8018    /* PRTRESPONSE */
#define BIDI_Q_PORTDRV 0x8019         /* port-driver answer, raw */
#define BIDI_Q_ALERT_LEVEL 0x801A     /* PRTSETALERT */
#define BIDI_READ_ALERT 0x801D        /* PRTSETALERT */
#define BIDI_Q_CONVERTER_INFO 0x8021  /* PRTCNVINFO */
#define BIDI_Q_SPOOLER_VERSION 0x8022 /* PRTSPLRVER */
#define BIDI_Q_STORAGE 0x8023         /* PRTSTORAGEL */

/* Spooler-level commands (answered by the spooler itself). */
#define BIDI_GETPORTFROMQ 0xA001        /* query: GETPORTFROMQ_BIDI; input one ULONG level */
#define BIDI_SET_PORTSTATUS 0xA002      /* set: one ULONG */
#define BIDI_Q_PORTSTATUS 0xA003        /* query: one ULONG, the port status */
#define BIDI_GET_PORT_DESCRIPTION 0xA009 /* query: text */
#define BIDI_SPLQUERYPORT 0xA00A        /* query: PRPORTINFO2_BIDI; input one ULONG level */
#define BIDI_SPLSETPORT 0xA00B          /* set: SPLSETPORTIN */
#define BIDI_SET_IPC_TIMEOUT 0xA00D     /* set: one ULONG */
#define BIDI_GET_DRIVER_VERSION 0xA00E  /* query: PRT_DRV_VERSION */
#define BIDI_GET_GRE_VERSION 0xA00F     /* query: one ULONG */
#define BIDI_GET_DEST_Q 0xA015          /* query: PRTGETDESTQ */
#define BIDI_SET_DEST_Q 0xA016          /* set: text */
#define BIDI_GET_SEPTRAY_SUPPORT 0xA017 /* query: GETSEPTRAY */
#define BIDI_SET_SEPTRAY_SUPPORT 0xA018 /* set: one ULONG */
#define BIDI_GET_DRVSYNC_TIME 0xA019    /* query: DRVSYNC_TIME */
#define BIDI_SET_DRVSYNC_TIME 0xA01A    /* set: DRVSYNC_TIME */
#define BIDI_UNLOAD_PRINTDRIVER 0xA01B  /* set: driver name text */
#define BIDI_GET_COPYJOBDRIVER 0xA01C   /* query: text; input driver name text */

/* Spooler administration through PrtQuery/PrtSet. */
#define SPLR_ENUM_PRINT_DRIVERS 0xA030  /* query: DRVENUM_LIST */
#define SPLR_ENUM_PORT_DRIVERS 0xA031   /* query: DRVENUM_LIST */
#define SPLR_CREATE_QUEUE 0xA101        /* set: "DRIVERNAME=x;PORT=y" */
#define SPLR_ADD_PORT_DRIVER 0xA102
#define SPLR_ADD_PRINT_DRIVER 0xA103
#define SPLR_ADD_PORT 0xA104            /* set: "NETADDR=x;PORTDRIVER=y;" */
#define SPLR_DELETE_PORT_DRIVER 0xA105
#define SPLR_DELETE_PRINT_DRIVER 0xA106
#define SPLR_DELETE_PORT 0xA107
#define SPLR_ADD_PROTOCNV 0xA108
#define SPLR_ADD_PRINTERPANEL 0xA109
#define SPLR_DELETE_PROTOCNV 0xA10A
#define SPLR_DELETE_PRINTERPANEL 0xA10B

/* Size of the buffer the program hands PrtQuery. */
#define BIDI_QUERY_BUFFER_SIZE 4096

/* ------------------------------------------------------------------------
 * Return codes of the Prt calls beyond the base set of calyx/types.h. */
#ifndef ERROR_BAD_NETPATH
#define ERROR_BAD_NETPATH 53
#endif
#ifndef ERROR_BAD_NET_NAME
#define ERROR_BAD_NET_NAME 67
#endif
#ifndef ERROR_INFO_NOT_AVAIL
#define ERROR_INFO_NOT_AVAIL 211
#endif
#ifndef ERROR_BIDI_NO_SUPPORT
#define ERROR_BIDI_NO_SUPPORT 683
#endif
#ifndef NERR_BufTooSmall
#define NERR_BufTooSmall 2123
#endif
#ifndef NERR_QNotFound
#define NERR_QNotFound 2150
#endif
#ifndef NERR_DestNotFound
#define NERR_DestNotFound 2152
#endif
#ifndef NERR_DriverNotFound
#define NERR_DriverNotFound 2166
#endif
#ifndef VXERR_FUNCTION_NOT_SUPPORTED
#define VXERR_FUNCTION_NOT_SUPPORTED 5697
#endif
#ifndef VXERR_DRIVER_NOT_FOUND
#define VXERR_DRIVER_NOT_FOUND 8230
#endif
#ifndef VXERR_SPL_INV_HSPL
#define VXERR_SPL_INV_HSPL 0x4005 /* 16389: invalid alert session */
#endif
#ifndef VXERR_SPL_SPOOLER_NOT_INSTALLED
#define VXERR_SPL_SPOOLER_NOT_INSTALLED 0x4009 /* 16393 */
#endif
#ifndef VXERR_SPL_INV_JOB_ID
#define VXERR_SPL_INV_JOB_ID 0x4011 /* 16401 */
#endif
#ifndef VXERR_SPL_TYPE_NOT_AVAIL
#define VXERR_SPL_TYPE_NOT_AVAIL 0x403F /* 16447 */
#endif
#ifndef VXERR_SPL_SESSION_TERM
#define VXERR_SPL_SESSION_TERM 0x4041 /* 16449 */
#endif

#pragma pack(push, 1)

/* ------------------------------------------------------------------------
 * BIDI_Q_PORT: the port and its bidirectional abilities (44 bytes). */
typedef struct _PRTPORT {
    ULONG flBidiCapabilities; /* PRTPORT_CAPS_* */
    ULONG flBidiProtocol;     /* PRTPORT_PROT_* */
    ULONG ulPortType;         /* PRTPORT_TYPE_* */
    ULONG ulpszProtocol;
    ULONG ulpszDeviceID;
    ULONG ulBidiLevel;
    ULONG flPrinterStatus;    /* PRTPORT_STAT_* */
    ULONG ulAdapterLevel;
    ULONG ulMaxSendSize;
    ULONG ulMaxReceiveSize;
    ULONG ulMaxHeldResponses;
} PRTPORT, *PPRTPORT;

#define PRTPORT_CAPS_BIDI_CAPABLE 0x00000001
#define PRTPORT_CAPS_BIDI_ACTIVE 0x00000002
#define PRTPORT_CAPS_DEVICEID_LATER 0x00000004
#define PRTPORT_CAPS_Q_ALL_PORTS 0x00000008
#define PRTPORT_CAPS_NOT_RESPONDING 0x00000010
#define PRTPORT_CAPS_NOT_CONFIGURED 0x00000020
#define PRTPORT_CAPS_NOT_CONNECTED 0x00000040
#define PRTPORT_CAPS_NO_ASYNCH_STATUS 0x00000080

#define PRTPORT_PROT_PORTDRV 0x00000001 /* the port driver handles the protocol */
#define PRTPORT_PROT_NPAP 0x00000002
#define PRTPORT_PROT_PJL 0x00000004
#define PRTPORT_PROT_SNMP 0x00000008
#define PRTPORT_PROT_RESERVED 0x00000010

#define PRTPORT_TYPE_LPT 1
#define PRTPORT_TYPE_COM 2
#define PRTPORT_TYPE_NETWORK 3
#define PRTPORT_TYPE_SCSI 4

#define PRTPORT_STAT_OFFLINE 0x00000001
#define PRTPORT_STAT_BUSY 0x00000002

/* BIDI_Q_SW and BIDI_SET_SW: what the printer's software protocol allows. */
typedef struct _PRTSW {
    ULONG flJob;    /* PRTSW_JOB_* */
    ULONG flDevice; /* PRTSW_DEV_* */
} PRTSW, *PPRTSW;

#define PRTSW_JOB_BOUNDARY_SEND 0x00000001
#define PRTSW_JOB_BOUNDARY_PROCESS 0x00000002
#define PRTSW_JOB_TRUE_END 0x00000004
#define PRTSW_JOB_HOLD_RELEASE 0x00000008
#define PRTSW_JOB_CANCEL 0x00000010
#define PRTSW_JOB_MUST_RESUBMIT 0x00000020
#define PRTSW_JOB_WRAPPER_REQUIRED 0x00000040
#define PRTSW_JOB_STARTPAGE 0x00000080
#define PRTSW_JOB_ENDPAGE 0x00000100

#define PRTSW_DEV_PAGEPRINT_ALERT 0x00000001
#define PRTSW_DEV_JOBBEGIN_ALERT 0x00000002
#define PRTSW_DEV_JOBSTACK_ALERT 0x00000004
#define PRTSW_DEV_TIMED_ALERT 0x00000008
#define PRTSW_DEV_LU_REQUIRED 0x00000010

/* BIDI_Q_JOBID: the printer's id of the current job (8 bytes). */
typedef struct _PRTJOB {
    ULONG ulInterpreterID;
    ULONG ulPrinterJobID;
} PRTJOB, *PPRTJOB;

/* BIDI_Q_RESPONSE_FMT and BIDI_RESPONSE_FMT (12 bytes). */
typedef struct _PRTRESPONSE {
    ULONG flResponseType; /* PRTRESPONSE_* */
    BYTE bFirstChar;
    BYTE bLastChar;
    USHORT usLenFieldOffset;
    USHORT usLenFieldWidth;
    USHORT usReserved;
} PRTRESPONSE, *PPRTRESPONSE;

#define PRTRESPONSE_FIRST_CHAR 0x00000001
#define PRTRESPONSE_LAST_CHAR 0x00000002
#define PRTRESPONSE_LEN_FIELD 0x00000004
#define PRTRESPONSE_LEN_PREFIX 0x00000008
#define PRTRESPONSE_LEN_WIDTH 0x00000010

/* BIDI_READ_ALERT answer, and the input of BIDI_ENABLE_ALERT and
 * BIDI_DISABLE_ALERT (8 bytes). */
typedef struct _PRTSETALERT {
    ULONG ulCategory;
    ULONG ulType;
} PRTSETALERT, *PPRTSETALERT;

/* BIDI_Q_SPOOLER_VERSION (8 bytes). */
typedef struct _PRTSPLRVER {
    ULONG ulMajorVersion;
    ULONG ulMinorVersion;
} PRTSPLRVER, *PPRTSPLRVER;

/* BIDI_Q_CONVERTER_INFO (24 bytes). */
typedef struct _PRTCNVINFO {
    ULONG ulBaseVersion;
    ULONG ulpszBaseConverterName;
    ULONG ulpszBaseDescription;
    ULONG ulExtensionVersion;
    ULONG ulpszExtConverterName;
    ULONG ulpszExtDescription;
} PRTCNVINFO, *PPRTCNVINFO;

/* BIDI_GET_DEST_Q (264 bytes). */
#define PRTGETDESTQ_QUEUE_CHARS 260
typedef struct _PRTGETDESTQ {
    ULONG flSettings; /* PRTGETDESTQ_SET_* */
    CHAR szQueueName[PRTGETDESTQ_QUEUE_CHARS];
} PRTGETDESTQ, *PPRTGETDESTQ;

#define PRTGETDESTQ_SET_IN_INIFILE 0x00000001
#define PRTGETDESTQ_SET_TO_QUEUE 0x00000002
#define PRTGETDESTQ_SET_TO_PORT 0x00000004

/* BIDI_GET_SEPTRAY_SUPPORT: a head and ulTrays tray names (96 bytes each)
 * from offset 8. */
typedef struct _SEPTRAY_NAME {
    CHAR szTrayname[32];
    CHAR szDisplayTrayname[64];
} SEPTRAY_NAME, *PSEPTRAY_NAME;

typedef struct _GETSEPTRAY {
    ULONG flSettings; /* GETSEPTRAY_* */
    ULONG ulTrays;
    SEPTRAY_NAME aTrays[1]; /* ulTrays entries */
} GETSEPTRAY, *PGETSEPTRAY;
#define GETSEPTRAY_HEAD_SIZE 8

#define GETSEPTRAY_INTRAY_SELECTED 0x00000001
#define GETSEPTRAY_INTRAY_INVALID 0x00000002

/* BIDI_GET_DRIVER_VERSION: the driver name in a fixed 44-character field,
 * then the version as a zero-terminated string from offset 44. */
#define PRT_DRV_VERSION_DRIVER_CHARS 44
#define PRT_DRV_VERSION_VERSION_CHARS 32
typedef struct _PRT_DRV_VERSION {
    CHAR szDriver[PRT_DRV_VERSION_DRIVER_CHARS];
    CHAR szVersion[PRT_DRV_VERSION_VERSION_CHARS];
} PRT_DRV_VERSION, *PPRT_DRV_VERSION;

/* BIDI_GET_DRVSYNC_TIME answer and BIDI_SET_DRVSYNC_TIME input (4 bytes). */
typedef struct _DRVSYNC_TIME {
    USHORT Hours;
    USHORT Minutes;
} DRVSYNC_TIME, *PDRVSYNC_TIME;

/* SPLR_ENUM_PRINT_DRIVERS and SPLR_ENUM_PORT_DRIVERS: a count and cTotal
 * entries of two string offsets each, from offset 4. */
typedef struct _DRIVERENUM {
    ULONG ulpszDriver;
    ULONG ulpszVersion;
} DRIVERENUM, *PDRIVERENUM;

typedef struct _DRVENUM_LIST {
    ULONG cTotal;
    DRIVERENUM aDrivers[1]; /* cTotal entries */
} DRVENUM_LIST, *PDRVENUM_LIST;
#define DRVENUM_LIST_HEAD_SIZE 4

/* BIDI_SPLQUERYPORT: the level-2 port information as the BIDI answer
 * carries it (24 bytes).  Each string field holds, in its low 16 bits, the
 * string's offset from the start of this structure (0: no string).  The
 * spooler call SplQueryPort answers its own PRPORTINFO2 with pointers. */
typedef struct _PRPORTINFO2_BIDI {
    ULONG pszPortName;
    ULONG pszPortDriver;
    ULONG pszProtocolConverter;
    ULONG ulReserved;
    ULONG ulMode; /* PRPORTINFO2_MODE_* */
    ULONG ulPriority;
} PRPORTINFO2_BIDI, *PPRPORTINFO2_BIDI;

#define PRPORTINFO2_MODE_AUTODETECT 1
#define PRPORTINFO2_MODE_BIDI_DISABLED 2
#define PRPORTINFO2_MODE_BIDI_ENABLED 3

/* BIDI_GETPORTFROMQ: a count and ulPorts entries of 20 bytes from offset
 * 4.  Each string field holds, in its low 16 bits, the string's offset from
 * the start of its own entry (0: no string). */
typedef struct _PORTFROMQ_BIDI {
    ULONG pszComputer;
    ULONG pszPort;
    ULONG pszDeviceID;
    ULONG flBidiCapabilities;
    ULONG flJobs;
} PORTFROMQ_BIDI, *PPORTFROMQ_BIDI;

typedef struct _GETPORTFROMQ_BIDI {
    ULONG ulPorts;
    PORTFROMQ_BIDI aPorts[1]; /* ulPorts entries */
} GETPORTFROMQ_BIDI, *PGETPORTFROMQ_BIDI;
#define GETPORTFROMQ_BIDI_HEAD_SIZE 4

/* ------------------------------------------------------------------------
 * BIDI_Q_DEVICE: device characteristics (60 bytes). */
typedef struct _PRTDEVCHAR {
    USHORT majorRev;
    USHORT minorRev;
    USHORT cLogicalConnections;  /* 0xFFFF: unknown */
    USHORT cPhysicalConnections; /* 0xFFFF: unknown */
    USHORT cActiveConnections;   /* 0xFFFF: unknown */
    USHORT usReserved;
    USHORT extensionRev;
    USHORT maxJobsComplete;
    BYTE markingTech;  /* PRTDEV_MARK_* */
    BYTE colorCaps;    /* PRTDEV_COLOR_* */
    USHORT colorlevels;
    BYTE duplexCaps;   /* PRTDEV_DUPLEX_* bits */
    BYTE lengthUnits;  /* PRTDEV_LEN_* */
    USHORT horizUnits;
    USHORT vertUnits;
    USHORT speed;
    BYTE speedUnits;   /* PRTDEV_SPEED_* */
    BYTE counterUnits; /* PRTDEV_COUNTER_* */
    BYTE interpreters;
    BYTE inputs;
    BYTE outputs;
    BYTE options;
    BYTE msgLanguage;  /* PRTDEV_LANG_* */
    BYTE ubReserved;
    ULONG maxReceivePacketSize;
    USHORT maxOutstandingCmds;
    USHORT usReserved1;
    ULONG memory;
    ULONG ulpszPrinterName;
    ULONG ulpszRevision;
    ULONG ulpszSerialNo;
} PRTDEVCHAR, *PPRTDEVCHAR;

#define PRTDEV_OTHER 0xFE
#define PRTDEV_UNKNOWN 0xFF
#define PRTDEV_COLOR_MONOCHROME 0
#define PRTDEV_COLOR_SPOT 1
#define PRTDEV_COLOR_CMY 2
#define PRTDEV_COLOR_CMYK 3
#define PRTDEV_DUPLEX_SHORT_EDGE 0x01
#define PRTDEV_DUPLEX_LONG_EDGE 0x02
#define PRTDEV_DUPLEX_TUMBLE 0x04

/* List answers: every list starts with these two counts; cReturned entries
 * follow from offset 8. */
typedef struct _GENERICRETURN {
    ULONG cTotal;
    ULONG cReturned;
} GENERICRETURN, *PGENERICRETURN;
#define BIDI_LIST_HEAD_SIZE 8

/* BIDI_Q_INTERPRETER entry (24 bytes). */
typedef struct _PRTINTERP {
    BYTE logicalUnit;
    BYTE bReserved;
    USHORT usReserved;
    ULONG features; /* PRTINTERP_* */
    ULONG memory;   /* 0xFFFFFFFF: not known */
    USHORT fontcount; /* 0xFFFF: not known */
    BYTE inputs;    /* 0xFF: not known */
    BYTE outputs;   /* 0xFF: not known */
    USHORT horizRes;
    USHORT vertRes;
    ULONG ulpszInterpreter;
} PRTINTERP, *PPRTINTERP;

#define PRTINTERP_FEATURES_VALID 0x01
#define PRTINTERP_SAVE_STATE 0x02
#define PRTINTERP_SIMULTANEOUS 0x04
#define PRTINTERP_RESIDENT_FONTS 0x08
#define PRTINTERP_FONT_CARDS 0x10
#define PRTINTERP_DOWNLOAD_FONTS 0x20
#define PRTINTERP_DISK_FONTS 0x40
#define PRTINTERP_SOFT_FAULTS 0x80

typedef struct _PRTINTERPL {
    ULONG cTotal;
    ULONG cReturned;
    PRTINTERP aInterp[1];
} PRTINTERPL, *PPRTINTERPL;

/* BIDI_Q_INPUTBINS entry (36 bytes). */
typedef struct _PRTINPUTS {
    BYTE logicalUnit; /* 0xFF: the physical printer's bin */
    BYTE bReserved;
    USHORT usReserved;
    BYTE inputID;
    BYTE feedType;
    BYTE formChar;
    BYTE formSize;
    ULONG maxCapacity;
    USHORT maxCrossFormSize;
    USHORT maxFeedFormSize;
    USHORT curCrossFormSize;
    USHORT curFeedFormSize;
    USHORT topMargin;
    USHORT botMargin;
    USHORT leftMargin;
    USHORT rightMargin;
    ULONG ulpszInput;
    ULONG ulpszForm;
} PRTINPUTS, *PPRTINPUTS;

typedef struct _PRTINPUTSL {
    ULONG cTotal;
    ULONG cReturned;
    PRTINPUTS aInputs[1];
} PRTINPUTSL, *PPRTINPUTSL;

/* BIDI_Q_OUTPUTBINS entry (16 bytes). */
typedef struct _PRTOUTPUTS {
    BYTE logicalUnit; /* 0xFF: the physical printer's bin */
    BYTE bReserved;
    USHORT usReserved;
    BYTE outputID;
    BYTE positions;
    BYTE features1;
    BYTE features2;
    ULONG maxCapacity;
    ULONG ulpszOutput;
} PRTOUTPUTS, *PPRTOUTPUTS;

typedef struct _PRTOUTPUTSL {
    ULONG cTotal;
    ULONG cReturned;
    PRTOUTPUTS aOutputs[1];
} PRTOUTPUTSL, *PPRTOUTPUTSL;

/* BIDI_Q_FONTS entry (24 bytes). */
typedef struct _PRTFONTS {
    BYTE interpreterID;
    BYTE bReserved;
    USHORT usStorageTypeID;
    ULONG ulStorageType;
    ULONG ulFontID;
    ULONG ulTechnology;
    ULONG ulpszName;
    ULONG ulpszDescription;
} PRTFONTS, *PPRTFONTS;

typedef struct _PRTFONTSL {
    ULONG cTotal;
    ULONG cReturned;
    PRTFONTS aFonts[1];
} PRTFONTSL, *PPRTFONTSL;

/* BIDI_Q_JOBS_COMPLETE and BIDI_Q_JOBS_QUEUED entry (20 bytes). */
typedef struct _PRTJOBS {
    BYTE interpreterID;
    BYTE bReserved;
    USHORT fsStatus; /* PRTJOBS_* */
    ULONG ulPrinterJobID;
    ULONG ulProcessTime;
    ULONG ulSheets;
    ULONG ulImpressions;
} PRTJOBS, *PPRTJOBS;

#define PRTJOBS_COMPLETED 1
#define PRTJOBS_PRINTING 2
#define PRTJOBS_PAUSED 4

typedef struct _PRTJOBSL {
    ULONG cTotal;
    ULONG cReturned;
    PRTJOBS aJobs[1];
} PRTJOBSL, *PPRTJOBSL;

/* BIDI_Q_STORAGE entry (24 bytes). */
typedef struct _PRTSTORAGE {
    ULONG ulType;
    ULONG ulID;
    ULONG ulSize;
    ULONG ulAvail;
    ULONG ulpszName;
    ULONG ulpszDescription;
} PRTSTORAGE, *PPRTSTORAGE;

typedef struct _PRTSTORAGEL {
    ULONG cTotal;
    ULONG cReturned;
    PRTSTORAGE aStorage[1];
} PRTSTORAGEL, *PPRTSTORAGEL;

/* ------------------------------------------------------------------------
 * BIDI_Q_STATUS answers a packed status packet with no fixed structure,
 * read byte by byte from the start of the buffer:
 *   printer status (1 byte), device alerts 1 (1), device alerts 2 (1);
 *   input alerts:    count, count x { id (1), status (16 bits) };
 *   output alerts:   count, count x { id (1), status (16 bits) };
 *   jam alerts:      count, count x { location (1), id (1) };
 *   operator-intervention, warning, service-required and
 *   configuration-change alerts: each count, count x { code (1), length n
 *                    (1), n message bytes };
 *   supply levels:   count, count x { location (1), id (1), status (16) };
 *   supply alerts:   as operator-intervention alerts;
 *   statistics:      count, count x { code (1), value (32 bits) }.
 * Every 16- and 32-bit value is little-endian and may be unaligned. */
#define PRTSTATUS_PROTCNV_KNOWS 0x01
#define PRTSTATUS_POWER_ON_INIT 0x02
#define PRTSTATUS_OFFLINE 0x04
#define PRTSTATUS_BUSY 0x08

#define PRTSTATUS_LEVEL_MASK 0x0007
#define PRTSTATUS_TRAY_MISSING 0x0008
#define PRTSTATUS_UNAVAILABLE 0x0010
#define PRTSTATUS_TEMP_UNAVAILABLE 0x0020
#define PRTSTATUS_ALERT_ACTIVE 0x8000

/* The input of BIDI_Q_STATUS: which sections to fill. */
#define PRTSTATUS_Q_INPUTS 0x01
#define PRTSTATUS_Q_OUTPUTS 0x02
#define PRTSTATUS_Q_JAMS 0x04
#define PRTSTATUS_Q_OPERATOR 0x08
#define PRTSTATUS_Q_WARNINGS 0x10
#define PRTSTATUS_Q_SERVICE 0x20
#define PRTSTATUS_Q_CONFIG 0x40
#define PRTSTATUS_Q_SUPPLIES 0x80

/* BIDI_WAIT_ALERT (28 bytes).  Unlike every other answer, ulpszPortName and
 * ulpszAlertMsg hold addresses, not offsets: the host hands out string
 * addresses that fit in 32 bits (0: none). */
typedef struct _PRTALERT {
    ULONG ulpszPortName;
    ULONG ulCategory; /* PRTALERT_CATEGORY_* */
    ULONG ulType;     /* PRTALERT_TYPE_* */
    BYTE interpreterID;
    BYTE bReserved;
    USHORT usSeverity;
    ULONG ulValue;
    ULONG ulPrinterJobID;
    ULONG ulpszAlertMsg;
} PRTALERT, *PPRTALERT;

#define PRTALERT_CATEGORY_CORE 0x0001
#define PRTALERT_CATEGORY_EXTENDED 0xD000
#define PRTALERT_CATEGORY_MAX_EXTENDED 0xDFFF

#define PRTALERT_TYPE_INPUT 1
#define PRTALERT_TYPE_OUTPUT 2
#define PRTALERT_TYPE_JAM 3
#define PRTALERT_TYPE_OPERATOR 4
#define PRTALERT_TYPE_CONFIG 5
#define PRTALERT_TYPE_SUPPLIES 6
#define PRTALERT_TYPE_JOB_STARTED 7
#define PRTALERT_TYPE_JOB_STACKED 8
#define PRTALERT_TYPE_PAGE_PRINTED 9
#define PRTALERT_TYPE_JOB_CANCELLED 10
#define PRTALERT_TYPE_JOB_HELD 11
#define PRTALERT_TYPE_COVER_OPEN 12
#define PRTALERT_TYPE_POWERED_ON 13
#define PRTALERT_TYPE_RESET 14
#define PRTALERT_TYPE_ONLINE 15
#define PRTALERT_TYPE_OFFLINE 16
#define PRTALERT_TYPE_TIMED 17
#define PRTALERT_TYPE_OTHER 0xFFFFFFFF

/* The input of BIDI_WAIT_ALERT: which alerts to wait for. */
#define PRTALERT_Q_INPUTS 0x001
#define PRTALERT_Q_OUTPUTS 0x002
#define PRTALERT_Q_JAMS 0x004
#define PRTALERT_Q_OPERATOR 0x008
#define PRTALERT_Q_WARNING 0x010
#define PRTALERT_Q_SERVICE 0x020
#define PRTALERT_Q_CONFIG 0x040
#define PRTALERT_Q_SUPPLIES 0x080
#define PRTALERT_Q_JOB 0x100
#define PRTALERT_Q_PAGE_PRINTED 0x200
#define PRTALERT_Q_INTERPRETER 0x400

/* ------------------------------------------------------------------------
 * Input structures the program sends with PrtQuery and PrtSet. */

/* BIDI_Q_INPUTBINS, BIDI_Q_OUTPUTBINS (8 bytes). */
typedef struct _QBINS {
    ULONG ulInterpreterID;
    ULONG ulBinID;
} QBINS, *PQBINS;

/* BIDI_Q_JOBS_COMPLETE, BIDI_Q_JOBS_QUEUED (12 bytes). */
typedef struct _QUERYJOBIN {
    ULONG ulInterpreterID;
    ULONG ulJobID;
    ULONG ulMaxJobs;
} QUERYJOBIN, *PQUERYJOBIN;

/* BIDI_Q_FONTS (8 bytes). */
typedef struct _QUERYFONTSIN {
    ULONG ulInterpreterID;
    ULONG ulFontID;
} QUERYFONTSIN, *PQUERYFONTSIN;

/* BIDI_STARTJOB ... BIDI_CANCELJOB (8 bytes, job id first). */
typedef struct _SETJOBIN {
    ULONG ulJobID;
    ULONG ulInterpreterID;
} SETJOBIN, *PSETJOBIN;

/* BIDI_ENABLE_ALERT, BIDI_DISABLE_ALERT: a PRTSETALERT. */
typedef PRTSETALERT SETALERTIN, *PSETALERTIN;

/* BIDI_SPLSETPORT (48 bytes): level, the field to change, and the new
 * value in a 40-byte area. */
#define SPLSETPORT_NAME_CHARS 40
#define PRPO_PORT_DRIVER 1
#define PRPO_PROTOCOL_CNV 2
#define PRPO_MODE 3
#define PRPO_PRIORITY 4
typedef struct _SPLSETPORTIN {
    ULONG ulLevel;
    ULONG ulParmNum; /* PRPO_* */
    union {
        ULONG ulMode;
        ULONG ulPriority;
        CHAR driverName[SPLSETPORT_NAME_CHARS];
        CHAR protocolConverter[SPLSETPORT_NAME_CHARS];
    } u;
} SPLSETPORTIN, *PSPLSETPORTIN;

#pragma pack(pop)

/* ------------------------------------------------------------------------
 * PrtOpen parameters of a print job (natural layout, holds pointers). */
typedef struct _PRTOPENSTRUCT0 {
    ULONG ulVersion;
    ULONG ulSpoolerJobID;
    PSZ pszUserName;
    PSZ pszFormName;
    PSZ pszDriverName;
    PSZ pszInterpreter;
    ULONG ulLogicalUnit;
    ULONG ulStartPage;
    ULONG ulEndPage;
} PRTOPENSTRUCT0, *PPRTOPENSTRUCT0;

/* ------------------------------------------------------------------------
 * The Prt calls of VXSPL.  PrtOpen, PrtWrite, PrtAbort and PrtClose are
 * linked at load time; PrtQuery, PrtSet, PrtAbortDoc and PrtNewPage are
 * also published by ordinal (calyx/splpriv.h) for run-time binding. */

/* Opens a printer device for a job stream.  pulDeviceFlags receives the
 * device's flags; cbFileSize is 0.  pPrtOpenStruct, the eighth argument,
 * is null or the job's PRTOPENSTRUCT0, which the spooler copies and hands
 * to the port driver's SplPdOpen (job id, user, form, driver, interpreter,
 * logical unit and pages reach the printer's job). */
CALYX_EXTERN_C APIRET APIENTRY PrtOpen(PSZ pszDeviceName, PHFILE phDevice, PULONG pulDeviceFlags, ULONG cbFileSize,
                                       ULONG ulFileAttribute, ULONG ulOpenFlag, ULONG ulOpenMode, PVOID pPrtOpenStruct);
CALYX_EXTERN_C APIRET APIENTRY PrtWrite(HFILE hFile, PVOID pchData, ULONG cbData, PULONG pcbWritten);
CALYX_EXTERN_C APIRET APIENTRY PrtAbort(HFILE hFile);
CALYX_EXTERN_C APIRET APIENTRY PrtClose(HFILE hFile);
CALYX_EXTERN_C APIRET APIENTRY PrtAbortDoc(HFILE hFile, PVOID pchData, ULONG cbData, ULONG ulFlags);
CALYX_EXTERN_C APIRET APIENTRY PrtNewPage(HFILE hFile, ULONG ulPageNumber);

/* Asks a port, printer or queue for the answer of ulCommand.  *pcbOutData
 * holds the buffer size on entry and, on return, the length of the answer
 * (or the length needed when the buffer was too small). */
CALYX_EXTERN_C APIRET APIENTRY PrtQuery(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand,
                                        PVOID pInData, ULONG cbInData, PVOID pOutData, PULONG pcbOutData);
CALYX_EXTERN_C APIRET APIENTRY PrtSet(PSZ pszComputerName, PSZ pszDeviceName, ULONG ulType, ULONG ulCommand,
                                      PVOID pInData, ULONG cbInData);

/* Host service behind the spooler (not part of the Calyx interface proper):
 * the one range of low addresses out of which the spooler hands out the
 * strings whose addresses PRTALERT carries.  Answers TRUE with the range's
 * first address and its length in bytes when the spooler has such a range
 * (every byte of it stays readable for the life of the process), FALSE
 * otherwise.  Readers of PRTALERT read through an address only when it lies
 * inside this range (or inside their own answer buffer). */
CALYX_EXTERN_C BOOL APIENTRY CalyxBidiAddressArena(PULONG pulBase, PULONG pcbArena);

/* ------------------------------------------------------------------------
 * Fixed wire sizes and offsets. */
#define CALYX_BIDI_SIZE(type, n) CALYX_BIDI_STATIC_ASSERT(sizeof(type) == (n), #type " size")
#define CALYX_BIDI_OFFSET(type, field, n) \
    CALYX_BIDI_STATIC_ASSERT(offsetof(type, field) == (n), #type "." #field " offset")

CALYX_BIDI_SIZE(PRTPORT, 44);
CALYX_BIDI_OFFSET(PRTPORT, ulMaxHeldResponses, 40);
CALYX_BIDI_SIZE(PRTSW, 8);
CALYX_BIDI_SIZE(PRTJOB, 8);
CALYX_BIDI_SIZE(PRTRESPONSE, 12);
CALYX_BIDI_OFFSET(PRTRESPONSE, bFirstChar, 4);
CALYX_BIDI_OFFSET(PRTRESPONSE, usLenFieldOffset, 6);
CALYX_BIDI_OFFSET(PRTRESPONSE, usReserved, 10);
CALYX_BIDI_SIZE(PRTSETALERT, 8);
CALYX_BIDI_SIZE(PRTSPLRVER, 8);
CALYX_BIDI_SIZE(PRTCNVINFO, 24);
CALYX_BIDI_SIZE(PRTGETDESTQ, 264);
CALYX_BIDI_SIZE(SEPTRAY_NAME, 96);
CALYX_BIDI_OFFSET(SEPTRAY_NAME, szDisplayTrayname, 32);
CALYX_BIDI_OFFSET(GETSEPTRAY, aTrays, GETSEPTRAY_HEAD_SIZE);
CALYX_BIDI_OFFSET(PRT_DRV_VERSION, szVersion, 44);
CALYX_BIDI_SIZE(DRVSYNC_TIME, 4);
CALYX_BIDI_SIZE(DRIVERENUM, 8);
CALYX_BIDI_OFFSET(DRVENUM_LIST, aDrivers, DRVENUM_LIST_HEAD_SIZE);
CALYX_BIDI_SIZE(PRPORTINFO2_BIDI, 24);
CALYX_BIDI_SIZE(PORTFROMQ_BIDI, 20);
CALYX_BIDI_OFFSET(GETPORTFROMQ_BIDI, aPorts, GETPORTFROMQ_BIDI_HEAD_SIZE);
CALYX_BIDI_SIZE(PRTDEVCHAR, 60);
CALYX_BIDI_OFFSET(PRTDEVCHAR, markingTech, 16);
CALYX_BIDI_OFFSET(PRTDEVCHAR, colorlevels, 18);
CALYX_BIDI_OFFSET(PRTDEVCHAR, duplexCaps, 20);
CALYX_BIDI_OFFSET(PRTDEVCHAR, horizUnits, 22);
CALYX_BIDI_OFFSET(PRTDEVCHAR, speedUnits, 28);
CALYX_BIDI_OFFSET(PRTDEVCHAR, ubReserved, 35);
CALYX_BIDI_OFFSET(PRTDEVCHAR, maxReceivePacketSize, 36);
CALYX_BIDI_OFFSET(PRTDEVCHAR, memory, 44);
CALYX_BIDI_OFFSET(PRTDEVCHAR, ulpszSerialNo, 56);
CALYX_BIDI_SIZE(GENERICRETURN, BIDI_LIST_HEAD_SIZE);
CALYX_BIDI_SIZE(PRTINTERP, 24);
CALYX_BIDI_OFFSET(PRTINTERP, fontcount, 12);
CALYX_BIDI_OFFSET(PRTINTERP, ulpszInterpreter, 20);
CALYX_BIDI_OFFSET(PRTINTERPL, aInterp, BIDI_LIST_HEAD_SIZE);
CALYX_BIDI_SIZE(PRTINPUTS, 36);
CALYX_BIDI_OFFSET(PRTINPUTS, formSize, 7);
CALYX_BIDI_OFFSET(PRTINPUTS, rightMargin, 26);
CALYX_BIDI_OFFSET(PRTINPUTS, ulpszForm, 32);
CALYX_BIDI_OFFSET(PRTINPUTSL, aInputs, BIDI_LIST_HEAD_SIZE);
CALYX_BIDI_SIZE(PRTOUTPUTS, 16);
CALYX_BIDI_OFFSET(PRTOUTPUTS, ulpszOutput, 12);
CALYX_BIDI_OFFSET(PRTOUTPUTSL, aOutputs, BIDI_LIST_HEAD_SIZE);
CALYX_BIDI_SIZE(PRTFONTS, 24);
CALYX_BIDI_OFFSET(PRTFONTS, ulpszDescription, 20);
CALYX_BIDI_OFFSET(PRTFONTSL, aFonts, BIDI_LIST_HEAD_SIZE);
CALYX_BIDI_SIZE(PRTJOBS, 20);
CALYX_BIDI_OFFSET(PRTJOBS, ulImpressions, 16);
CALYX_BIDI_OFFSET(PRTJOBSL, aJobs, BIDI_LIST_HEAD_SIZE);
CALYX_BIDI_SIZE(PRTSTORAGE, 24);
CALYX_BIDI_OFFSET(PRTSTORAGEL, aStorage, BIDI_LIST_HEAD_SIZE);
CALYX_BIDI_SIZE(PRTALERT, 28);
CALYX_BIDI_OFFSET(PRTALERT, interpreterID, 12);
CALYX_BIDI_OFFSET(PRTALERT, usSeverity, 14);
CALYX_BIDI_OFFSET(PRTALERT, ulpszAlertMsg, 24);
CALYX_BIDI_SIZE(QBINS, 8);
CALYX_BIDI_SIZE(QUERYJOBIN, 12);
CALYX_BIDI_SIZE(QUERYFONTSIN, 8);
CALYX_BIDI_SIZE(SETJOBIN, 8);
CALYX_BIDI_SIZE(SPLSETPORTIN, 48);

#undef CALYX_BIDI_SIZE
#undef CALYX_BIDI_OFFSET

#endif
