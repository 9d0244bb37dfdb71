// Dialog and control ids of the job-flow family: the queue-manager and
// device-context open dialog, the job-step dialogs and the driver-data
// dialogs.  The templates (resources/jobflow.cpp) and the procedures use
// these names only.
#ifndef PRNPROBE_JOBFLOW_JOBFLOW_IDS_H
#define PRNPROBE_JOBFLOW_JOBFLOW_IDS_H

#include <calyx/types.h>

// Push buttons of every dialog.
constexpr ULONG DID_JF_OK = 1;
constexpr ULONG DID_JF_CANCEL = 2;

// 4500: SplQmOpen/DevOpenDC.
constexpr ULONG DLG_QMDC_OPEN = 4500;
constexpr ULONG DID_QO_DCTYPE = 4501;
constexpr ULONG DID_QO_DEVNAME = 4502;
constexpr ULONG DID_QO_LOGADDR = 4505;
constexpr ULONG DID_QO_DRIVER = 4506;
constexpr ULONG DID_QO_DATATYPE = 4508;
constexpr ULONG DID_QO_COMMENT = 4510;
constexpr ULONG DID_QO_QPROC = 4512;
constexpr ULONG DID_QO_QPROCPARMS = 4514;
constexpr ULONG DID_QO_SPLPARMS = 4517;
constexpr ULONG DID_QO_NETPARMS = 4519;

// 8302, 8309, 8315, 8320: the job steps.
constexpr ULONG DLG_QM_HANDLE = 8302;
constexpr ULONG DLG_QM_DOC = 8309;
constexpr ULONG DLG_QM_NEWPAGE = 8315;
constexpr ULONG DLG_QM_WRITE = 8320;
constexpr ULONG DID_QM_HANDLE_LABEL = 8300;
constexpr ULONG DID_QM_HANDLE = 8303;
constexpr ULONG DID_QM_DOCNAME = 8304;
constexpr ULONG DID_QM_PAGE = 8314;
constexpr ULONG DID_QM_LENGTH = 8322;

// String-table labels of the handle field.
constexpr USHORT IDS_SPOOLER_HANDLE = 632;
constexpr USHORT IDS_FILE_HANDLE = 633;
constexpr USHORT IDS_DC_HANDLE = 634;

// Driver-data dialogs.
constexpr ULONG DLG_DRIV_SAVE = 9610;
constexpr ULONG DLG_DRIV_LOAD = 9601;
constexpr ULONG DLG_DRIV_POSTDEV = 9620;
constexpr ULONG DLG_DRIV_POSTESC = 9630;
constexpr ULONG DLG_DRIV_STARTDOC = 9631;
constexpr ULONG DID_DD_CB = 9611;
constexpr ULONG DID_DD_VERSION = 9612;
constexpr ULONG DID_DD_DEVNAME = 9613;
constexpr ULONG DID_DD_FILE = 9614; // the file name; the document title in 9631
constexpr ULONG DID_DD_HDC = 9615;
constexpr ULONG DID_DD_DRIVER = 9621;
constexpr ULONG DID_DD_DEVICE = 9622;
constexpr ULONG DID_DD_PRINTER = 9623;
constexpr ULONG DID_DD_OPTIONS = 9624;
constexpr ULONG DID_DD_QUEUE = 9625;

// The common input dialog's controls, as 12011 reuses them.
constexpr ULONG DLG_INPUT = 300;
constexpr ULONG DID_IN_COMPUTER = 320;
constexpr ULONG DID_IN_LEVEL_LABEL = 330;
constexpr ULONG DID_IN_LEVEL = 340;
constexpr ULONG DID_IN_JOBID_LABEL = 350;
constexpr ULONG DID_IN_JOBID = 360;
constexpr ULONG DID_IN_NAME_LABEL = 370;
constexpr ULONG DID_IN_NAME = 380;

#endif
