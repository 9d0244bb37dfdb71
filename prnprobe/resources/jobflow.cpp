// Job-flow resources: the queue-manager and device-context open dialog,
// the job-step dialogs and the driver-data dialogs.
#include "jobflow/jobflow_ids.h"
#include "resources/resources.h"

namespace {

// Describes ten job-flow dialogs as constant tables, without any logic. Macros supply the rows
// that several dialogs repeat: the handle, the fields of the driver-data record and the two
// buttons. Each control table is joined to its dialog id, title and size in the resource table,
// which the last line hands on. Some control ids serve more than one purpose: DID_DD_FILE is a
// file name in the save and load dialogs but the document title in the start-document dialog, so a
// procedure has to know which dialog it is working for.
constexpr USHORT kName = 260;
// Ten characters are enough for a 32-bit unsigned number in decimal: 4294967295 has ten digits.
// Not every number field uses this limit; the buffer length takes kName and the device context 20.
constexpr USHORT kNum = 10;

// 4500: SplQmOpen/DevOpenDC.  The entry fields get their limits when the
// queue's answer fills them; after a failed query they keep the default.
const DLGCONTROL kQmDcOpen[] = {
    {CTL_LABEL, -1, "DC Type(2=OD_QUEUED 6=OD_INFO)", 0, 0},
    {CTL_ENTRY, DID_QO_DCTYPE, nullptr, 0, 0},
    {CTL_LABEL, -1, "Logical Address:", 0, 0},
    {CTL_ENTRY, DID_QO_LOGADDR, nullptr, 0, 0},
    {CTL_LABEL, -1, "Driver Name:", 0, 0},
    {CTL_ENTRY, DID_QO_DRIVER, nullptr, 0, 0},
    {CTL_LABEL, -1, "Device Name:", 0, 0},
    {CTL_ENTRY, DID_QO_DEVNAME, nullptr, 0, 0},
    {CTL_LABEL, -1, "Data Type:", 0, 0},
    {CTL_ENTRY, DID_QO_DATATYPE, nullptr, 0, 0},
    {CTL_LABEL, -1, "Comment:", 0, 0},
    {CTL_ENTRY, DID_QO_COMMENT, nullptr, 0, 0},
    {CTL_LABEL, -1, "Queue-Processor Name:", 0, 0},
    {CTL_ENTRY, DID_QO_QPROC, nullptr, 0, 0},
    {CTL_LABEL, -1, "Queue-Processor Param:", 0, 0},
    {CTL_ENTRY, DID_QO_QPROCPARMS, nullptr, 0, 0},
    {CTL_LABEL, -1, "Spooler Parameters:", 0, 0},
    {CTL_ENTRY, DID_QO_SPLPARMS, nullptr, 0, 0},
    {CTL_LABEL, -1, "Network Parameters:", 0, 0},
    {CTL_ENTRY, DID_QO_NETPARMS, nullptr, 0, 0},
    {CTL_PUSHBUTTON, DID_JF_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_JF_CANCEL, "Cancel", 0, 0},
};

// The handle field heads every job-step dialog; its label is set when the
// dialog opens.
#define HANDLE_ROW                                                \
    {CTL_LABEL, DID_QM_HANDLE_LABEL, "Spooler Handle:", 0, 0},   \
    {                                                             \
        CTL_ENTRY, DID_QM_HANDLE, nullptr, 39, 0                  \
    }
// The buttons report DID_JF_OK and DID_JF_CANCEL, the same two ids that kQmDcOpen writes out, so
// all job-flow procedures can test for one pair. The macro ends without a comma. HANDLE_ROW and
// BUTTONS together give the four rows of kQmHandle.
#define BUTTONS                                                   \
    {CTL_PUSHBUTTON, DID_JF_OK, "OK", 0, CTLS_DEFAULT},           \
    {                                                             \
        CTL_PUSHBUTTON, DID_JF_CANCEL, "Cancel", 0, 0             \
    }

// 8302: a handle only.
const DLGCONTROL kQmHandle[] = {HANDLE_ROW, BUTTONS};

// 8309: a handle and a document name.
const DLGCONTROL kQmDoc[] = {
    HANDLE_ROW,
    {CTL_LABEL, -1, "Document Name:", 0, 0},
    {CTL_ENTRY, DID_QM_DOCNAME, nullptr, kName, 0},
    BUTTONS,
};

// 8315: a handle and a page number.
const DLGCONTROL kQmNewPage[] = {
    HANDLE_ROW,
    {CTL_LABEL, -1, "New Page Number:", 0, 0},
    {CTL_ENTRY, DID_QM_PAGE, nullptr, kNum, 0},
    BUTTONS,
};

// 8320: a handle and a length.
const DLGCONTROL kQmWrite[] = {
    HANDLE_ROW,
    {CTL_LABEL, -1, "Buffer Length in Bytes", 0, 0},
    {CTL_ENTRY, DID_QM_LENGTH, nullptr, kName, 0},
    BUTTONS,
};

// Three pairs of label and entry for the record, used by the dialogs that save, post or start a
// document with it. The load dialog leaves them out and asks for a file name only. DID_DD_DEVNAME
// is the device name inside the record; the "DevName" field of the two post dialogs is a different
// control, DID_DD_DEVICE, so the two names can differ and must not be mixed up. With these six
// rows, kDrivSave has ten.
#define RECORD_ROWS                                               \
    {CTL_LABEL, -1, "DRIV->cb", 0, 0}, {CTL_ENTRY, DID_DD_CB, nullptr, kNum, 0},                   \
        {CTL_LABEL, -1, "DRIV->lVersion", 0, 0}, {CTL_ENTRY, DID_DD_VERSION, nullptr, kNum, 0},    \
        {CTL_LABEL, -1, "szDeviceName", 0, 0}, {                                                    \
        CTL_ENTRY, DID_DD_DEVNAME, nullptr, 40, 0                                                  \
    }

// 9610: save the held record.
const DLGCONTROL kDrivSave[] = {
    RECORD_ROWS,
    {CTL_LABEL, -1, "FileName", 0, 0},
    {CTL_ENTRY, DID_DD_FILE, nullptr, kName, 0},
    BUTTONS,
};

// 9601: load a record.
const DLGCONTROL kDrivLoad[] = {
    {CTL_LABEL, -1, "File Name", 0, 0},
    {CTL_ENTRY, DID_DD_FILE, nullptr, kName, 0},
    BUTTONS,
};

// 9620: DevPostDeviceModes.
const DLGCONTROL kDrivPostDev[] = {
    RECORD_ROWS,
    {CTL_LABEL, -1, "DRIVER", 0, 0},
    {CTL_ENTRY, DID_DD_DRIVER, nullptr, kName, 0},
    {CTL_LABEL, -1, "DevName", 0, 0},
    {CTL_ENTRY, DID_DD_DEVICE, nullptr, kName, 0},
    {CTL_LABEL, -1, "PrinterName", 0, 0},
    {CTL_ENTRY, DID_DD_PRINTER, nullptr, kName, 0},
    {CTL_LABEL, -1, "flOptions", 0, 0},
    {CTL_ENTRY, DID_DD_OPTIONS, nullptr, kNum, 0},
    {CTL_LABEL, -1, "0=PostJob 1=PostPrinter 2=QueryJobProp Defaults", 0, 0},
    BUTTONS,
};

// 9630: DevPostEscape.
const DLGCONTROL kDrivPostEsc[] = {
    RECORD_ROWS,
    {CTL_LABEL, -1, "DRIVER", 0, 0},
    {CTL_ENTRY, DID_DD_DRIVER, nullptr, kName, 0},
    {CTL_LABEL, -1, "DevName", 0, 0},
    {CTL_ENTRY, DID_DD_DEVICE, nullptr, kName, 0},
    {CTL_LABEL, -1, "PrinterName", 0, 0},
    {CTL_ENTRY, DID_DD_PRINTER, nullptr, kName, 0},
    {CTL_LABEL, -1, "QueueName", 0, 0},
    {CTL_ENTRY, DID_DD_QUEUE, nullptr, kName, 0},
    BUTTONS,
};

// 9631: start a document with the record as its job properties.
const DLGCONTROL kDrivStartDoc[] = {
    RECORD_ROWS,
    {CTL_LABEL, -1, "Doc Title", 0, 0},
    {CTL_ENTRY, DID_DD_FILE, nullptr, kName, 0},
    {CTL_LABEL, -1, "hDC", 0, 0},
    {CTL_ENTRY, DID_DD_HDC, nullptr, 20, 0}, // shown; what is typed is not read
    BUTTONS,
};

// Each control table appears here once, and this row is what makes it a dialog. The order of the
// rows is free as far as the tables go, since each row carries its own id. The handle, document,
// page and write dialogs share the ids of their handle row, so the dialog id is what tells them
// apart.
const DLGRESOURCE kJobflowDialogs[] = {
    {DLG_QMDC_OPEN, "SplQmOpen/DevOpenDC", 300, 230, CONTROLS(kQmDcOpen)},
    {DLG_QM_HANDLE, "Spooler/File Handle Dialog", 220, 60, CONTROLS(kQmHandle)},
    {DLG_QM_DOC, "Input QM Spooler Doc Dialog", 260, 80, CONTROLS(kQmDoc)},
    {DLG_QM_NEWPAGE, "Input QM Spooler NewPage Dialog", 220, 80, CONTROLS(kQmNewPage)},
    {DLG_QM_WRITE, "Input QM/PRT Write Dialog", 220, 80, CONTROLS(kQmWrite)},
    {DLG_DRIV_SAVE, "Save DrivData", 240, 120, CONTROLS(kDrivSave)},
    {DLG_DRIV_LOAD, "Get DrivData from file", 240, 60, CONTROLS(kDrivLoad)},
    {DLG_DRIV_POSTDEV, "Call DevPostDeviceModes", 280, 180, CONTROLS(kDrivPostDev)},
    {DLG_DRIV_POSTESC, "Call DevPostEscape", 280, 170, CONTROLS(kDrivPostEsc)},
    {DLG_DRIV_STARTDOC, "StartDoc WProp", 240, 130, CONTROLS(kDrivStartDoc)},
};

} // namespace

// Placed after the unnamed namespace and outside it. The table names are local to this file, so
// this line is the only way the ten dialogs leave it.
PRNPROBE_DIALOG_FAMILY(kJobflowDialogs);
