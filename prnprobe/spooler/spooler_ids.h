// Dialog and control ids of the spooler object tests: the templates
// (resources/spooler.cpp) and the dialog procedures of this folder both use
// these names.  IDD_ names a template, IDE_ an entry field, IDT_ a label,
// IDB_ a check box or push button, IDR_ a radio button; OK and Cancel are
// DID_OK and DID_CANCEL.
#ifndef PRNPROBE_SPOOLER_SPOOLER_IDS_H
#define PRNPROBE_SPOOLER_SPOOLER_IDS_H

#include <calyx/types.h>

// ---------------------------------------------------------------------------
// The common input dialog: a computer name, one object name, a level and a job id.
constexpr ULONG IDD_SPL_INPUT = 300;
constexpr ULONG IDT_INPUT_COMPUTER = 310;
constexpr ULONG IDE_INPUT_COMPUTER = 320;
constexpr ULONG IDT_INPUT_LEVEL = 330;
constexpr ULONG IDE_INPUT_LEVEL = 340;
constexpr ULONG IDT_INPUT_JOBID = 350;
constexpr ULONG IDE_INPUT_JOBID = 360;
constexpr ULONG IDT_INPUT_NAME = 370;
constexpr ULONG IDE_INPUT_NAME = 380;

// ---------------------------------------------------------------------------
// Create a queue from a level-6 record.
constexpr ULONG IDD_SPL_CREATEQUEUE = 1100;
constexpr ULONG IDE_CRQ_COMPUTER = 1102;
constexpr ULONG IDE_CRQ_NAME = 1104;
constexpr ULONG IDE_CRQ_PRIORITY = 1130;
constexpr ULONG IDE_CRQ_STARTTIME = 1131;
constexpr ULONG IDE_CRQ_UNTILTIME = 1132;
constexpr ULONG IDE_CRQ_SEPARATOR = 1133;
constexpr ULONG IDE_CRQ_PROCESSOR = 1134;
constexpr ULONG IDE_CRQ_PARMS = 1135;
constexpr ULONG IDE_CRQ_COMMENT = 1136;
constexpr ULONG IDE_CRQ_TYPE = 1137;
constexpr ULONG IDE_CRQ_PRINTERS = 1138;
constexpr ULONG IDE_CRQ_DRIVERNAME = 1139;
constexpr ULONG IDE_CRQ_DRIVERDATA = 1140;
constexpr ULONG IDE_CRQ_REMOTE_COMPUTER = 1141;
constexpr ULONG IDE_CRQ_REMOTE_QUEUE = 1142;
constexpr ULONG IDE_CRQ_LEVEL = 1151;

// ---------------------------------------------------------------------------
// Set a queue at level 3 or 6, whole or one parameter: a check box (IDB_)
// and a field (IDE_) per parameter.
constexpr ULONG IDD_SPL_SETQUEUE = 700;
constexpr ULONG IDE_SETQ_COMPUTER = 702;
constexpr ULONG IDE_SETQ_NAME = 704;
constexpr ULONG IDB_SETQ_PRIORITY = 710;
constexpr ULONG IDB_SETQ_STARTTIME = 711;
constexpr ULONG IDB_SETQ_UNTILTIME = 712;
constexpr ULONG IDB_SETQ_SEPARATOR = 713;
constexpr ULONG IDB_SETQ_PROCESSOR = 714;
constexpr ULONG IDB_SETQ_PARMS = 715;
constexpr ULONG IDB_SETQ_COMMENT = 716;
constexpr ULONG IDB_SETQ_TYPE = 717;
constexpr ULONG IDB_SETQ_PRINTERS = 718;
constexpr ULONG IDB_SETQ_DRIVERNAME = 719;
constexpr ULONG IDB_SETQ_DRIVERDATA = 720;
constexpr ULONG IDB_SETQ_REMOTE_COMPUTER = 721;
constexpr ULONG IDB_SETQ_REMOTE_QUEUE = 722;
constexpr ULONG IDE_SETQ_PRIORITY = 730;
constexpr ULONG IDE_SETQ_STARTTIME = 731;
constexpr ULONG IDE_SETQ_UNTILTIME = 732;
constexpr ULONG IDE_SETQ_SEPARATOR = 733;
constexpr ULONG IDE_SETQ_PROCESSOR = 734;
constexpr ULONG IDE_SETQ_PARMS = 735;
constexpr ULONG IDE_SETQ_COMMENT = 736;
constexpr ULONG IDE_SETQ_TYPE = 737;
constexpr ULONG IDE_SETQ_PRINTERS = 738;
constexpr ULONG IDE_SETQ_DRIVERNAME = 739;
constexpr ULONG IDE_SETQ_DRIVERDATA = 740;
constexpr ULONG IDE_SETQ_REMOTE_COMPUTER = 741;
constexpr ULONG IDE_SETQ_REMOTE_QUEUE = 742;
constexpr ULONG IDE_SETQ_PARMNUM = 751;
constexpr ULONG IDE_SETQ_LEVEL = 753;

// ---------------------------------------------------------------------------
// Set a queue at level 8 (it shares the names, comment, driver name,
// parameter and level fields of the level-3/6 dialog).
constexpr ULONG IDD_SPL_SETQUEUE8 = 600;
constexpr ULONG IDE_SETQ8_TYPE = 618;
constexpr ULONG IDE_SETQ8_STATUS = 619;
constexpr ULONG IDE_SETQ8_SETTINGS = 637;
constexpr ULONG IDE_SETQ8_TIMEOUT = 635;
constexpr ULONG IDE_SETQ8_MAXJOBS = 636;
constexpr ULONG IDE_SETQ8_MAXPAGES = 638;
constexpr ULONG IDE_SETQ8_MAXKB = 616;
constexpr ULONG IDE_SETQ8_PORTS = 639;
constexpr ULONG IDE_SETQ8_REMOTE_COMPUTER = 643;
constexpr ULONG IDE_SETQ8_REMOTE_QUEUE = 644;
constexpr ULONG IDE_SETQ8_BACKUP_COMPUTER = 645;
constexpr ULONG IDE_SETQ8_BACKUP_QUEUE = 613;
constexpr ULONG IDB_SETQ8_QUEUESETUP = 615;
constexpr ULONG IDE_SETQ8_QUEUESETUP = 646;

// ---------------------------------------------------------------------------
// Copy a job to another queue.
constexpr ULONG IDD_SPL_COPYJOB = 1400;
constexpr ULONG IDE_CPJ_SRC_COMPUTER = 1415;
constexpr ULONG IDE_CPJ_SRC_QUEUE = 1425;
constexpr ULONG IDE_CPJ_TRG_COMPUTER = 1435;
constexpr ULONG IDE_CPJ_TRG_QUEUE = 1445;
constexpr ULONG IDE_CPJ_JOBID = 1455;

// ---------------------------------------------------------------------------
// Set a job at level 3, whole or one parameter.
constexpr ULONG IDD_SPL_SETJOB = 900;
constexpr ULONG IDE_SETJ_COMPUTER = 902;
constexpr ULONG IDE_SETJ_JOBID = 904;
constexpr ULONG IDB_SETJ_NOTIFYNAME = 910;
constexpr ULONG IDB_SETJ_DATATYPE = 911;
constexpr ULONG IDB_SETJ_PARMS = 912;
constexpr ULONG IDB_SETJ_POSITION = 913;
constexpr ULONG IDB_SETJ_COMMENT = 914;
constexpr ULONG IDB_SETJ_DOCUMENT = 915;
constexpr ULONG IDB_SETJ_STATUSCOMMENT = 9914;
constexpr ULONG IDB_SETJ_PRIORITY = 916;
constexpr ULONG IDB_SETJ_PROCPARMS = 917;
constexpr ULONG IDE_SETJ_NOTIFYNAME = 920;
constexpr ULONG IDE_SETJ_DATATYPE = 921;
constexpr ULONG IDE_SETJ_PARMS = 922;
constexpr ULONG IDE_SETJ_POSITION = 923;
constexpr ULONG IDE_SETJ_COMMENT = 924;
constexpr ULONG IDE_SETJ_DOCUMENT = 925;
constexpr ULONG IDE_SETJ_STATUSCOMMENT = 9924;
constexpr ULONG IDE_SETJ_PRIORITY = 926;
constexpr ULONG IDE_SETJ_PROCPARMS = 927;
constexpr ULONG IDE_SETJ_PARMNUM = 931;

// ---------------------------------------------------------------------------
// Set a whole level-4 job record.
constexpr ULONG IDD_SPL_SETJOB4 = 9096;
constexpr ULONG IDE_SETJ4_JOBID = 9042;
constexpr ULONG IDE_SETJ4_PRIORITY = 9097;
constexpr ULONG IDE_SETJ4_POSITION = 9099;
constexpr ULONG IDE_SETJ4_STATUS = 9050;
constexpr ULONG IDE_SETJ4_SUBMITTED = 9100;
constexpr ULONG IDE_SETJ4_SIZE = 9101;
constexpr ULONG IDE_SETJ4_USERNAME = 9098;
constexpr ULONG IDE_SETJ4_COMMENT = 9102;
constexpr ULONG IDE_SETJ4_DOCUMENT = 9103;
constexpr ULONG IDE_SETJ4_SPOOLFILE = 9104;
constexpr ULONG IDE_SETJ4_PORTNAME = 9105;
constexpr ULONG IDE_SETJ4_STATUSTEXT = 9106;
constexpr ULONG IDE_SETJ4_PAGESSPOOLED = 9107;
constexpr ULONG IDE_SETJ4_PAGESSENT = 9108;
constexpr ULONG IDE_SETJ4_PAGESPRINTED = 9109;
constexpr ULONG IDE_SETJ4_TIMEPRINTED = 9111;
constexpr ULONG IDE_SETJ4_EXTSTATUS = 9112;
constexpr ULONG IDE_SETJ4_STARTPAGE = 9113;
constexpr ULONG IDE_SETJ4_ENDPAGE = 9114;

// ---------------------------------------------------------------------------
// Create a print device from a level-3 record.
constexpr ULONG IDD_SPL_CREATEDEVICE = 1300;
constexpr ULONG IDE_CRD_COMPUTER = 1302;
constexpr ULONG IDE_CRD_PRINTER = 1330;
constexpr ULONG IDE_CRD_LOGADDR = 1332;
constexpr ULONG IDE_CRD_COMMENT = 1336;
constexpr ULONG IDE_CRD_DRIVERS = 1337;
constexpr ULONG IDE_CRD_TIMEOUT = 1339;
constexpr ULONG IDE_CRD_DRIVERDATA = 1340;
constexpr ULONG IDE_CRD_LEVEL = 1351;

// ---------------------------------------------------------------------------
// Set a print device, whole or one parameter.
constexpr ULONG IDD_SPL_SETDEVICE = 800;
constexpr ULONG IDE_SETD_COMPUTER = 802;
constexpr ULONG IDE_SETD_NAME = 804;
constexpr ULONG IDB_SETD_LOGADDR = 810;
constexpr ULONG IDB_SETD_COMMENT = 811;
constexpr ULONG IDB_SETD_DRIVERS = 812;
constexpr ULONG IDB_SETD_TIMEOUT = 813;
constexpr ULONG IDE_SETD_LOGADDR = 820;
constexpr ULONG IDE_SETD_COMMENT = 821;
constexpr ULONG IDE_SETD_DRIVERS = 822;
constexpr ULONG IDE_SETD_TIMEOUT = 823;
constexpr ULONG IDE_SETD_PARMNUM = 831;

// ---------------------------------------------------------------------------
// Control or delete a print device: the radio buttons (IDR_) and the
// delete button.
constexpr ULONG IDD_SPL_DEVCONTROL = 1000;
constexpr ULONG IDE_DEVC_COMPUTER = 1002;
constexpr ULONG IDE_DEVC_NAME = 1004;
constexpr ULONG IDR_DEVC_DELETE = 1005;
constexpr ULONG IDR_DEVC_PAUSE = 1006;
constexpr ULONG IDR_DEVC_CONT = 1007;
constexpr ULONG IDR_DEVC_RESTART = 1008;
constexpr ULONG IDB_DEVC_DELETE = 1009;

// ---------------------------------------------------------------------------
// Query a printer's driver properties and copy them to another printer.
constexpr ULONG IDD_SPL_DRIVER = 1500;
constexpr ULONG IDT_DRV_COMPUTER = 1510;
constexpr ULONG IDE_DRV_COMPUTER = 1515;
constexpr ULONG IDT_DRV_DRIVER = 1520;
constexpr ULONG IDE_DRV_DRIVER = 1525;
constexpr ULONG IDT_DRV_SOURCE = 1530;
constexpr ULONG IDE_DRV_SOURCE = 1535;
constexpr ULONG IDT_DRV_TRG_COMPUTER = 1540;
constexpr ULONG IDE_DRV_TRG_COMPUTER = 1545;
constexpr ULONG IDT_DRV_TRG_PRINTER = 1550;
constexpr ULONG IDE_DRV_TRG_PRINTER = 1555;
constexpr ULONG IDT_DRV_LEVEL = 1560;
constexpr ULONG IDE_DRV_LEVEL = 1565;

// ---------------------------------------------------------------------------
// Enumerate printers and queues by kind.
constexpr ULONG IDD_SPL_ENUM = 500;
constexpr ULONG IDB_ENUM_QUEUE = 501;
constexpr ULONG IDB_ENUM_DIRECT = 502;
constexpr ULONG IDB_ENUM_QUEUED = 503;
constexpr ULONG IDB_ENUM_LOCAL = 504;
constexpr ULONG IDE_ENUM_COMPUTER = 507;

#endif
