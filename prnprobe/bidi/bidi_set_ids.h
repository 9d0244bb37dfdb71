// Dialog and control ids of the BIDI set and spooler-administration
// dialogs and of the job-stream dialogs (PrtOpen, PrtAbortDoc,
// PrtNewPage).  The templates (resources/bidi_set.cpp) and the procedures
// (bidi/setdialogs.cpp, bidi/opendialogs.cpp) both use these names.
//
// The ids every BIDI dialog shares (ComputerName 9031, the name field 9032
// with its label 102, Flag 9033 and its "?" 9036) are in bidi/prtdialogs.h.
#ifndef PRNPROBE_BIDI_BIDI_SET_IDS_H
#define PRNPROBE_BIDI_BIDI_SET_IDS_H

#include <calyx/types.h>

// ---------------------------------------------------------------------------
// Templates.
constexpr ULONG IDD_PRTSET_JOB = 9052;          // BIDI_STARTJOB ... BIDI_CANCELJOB
constexpr ULONG IDD_PRTSET_RESPONSE = 9087;     // BIDI_RESPONSE_FMT
constexpr ULONG IDD_PRTSET_SW = 8770;           // BIDI_SET_SW
constexpr ULONG IDD_PRTSET_PASSTHRU = 8780;     // BIDI_START_PASSTHRU, BIDI_INIT_PROTCNV
constexpr ULONG IDD_PRTSET_ALERT = 9500;        // BIDI_ENABLE_ALERT, BIDI_DISABLE_ALERT
constexpr ULONG IDD_PRTSET_DRVSYNC = 9158;      // BIDI_SET_DRVSYNC_TIME
constexpr ULONG IDD_PRTSET_EXTRA = 9150;        // one extra parameter, number or text
constexpr ULONG IDD_PRTSET_QUEUEPORT = 9163;    // SPLR_CREATE_QUEUE, SPLR_ADD_PORT by fields
constexpr ULONG IDD_PRTSET_SPLSETPORT = 9115;   // BIDI_SPLSETPORT
constexpr ULONG IDD_PRTSET_COPYJOB = 9066;      // BIDI_GET_COPYJOB_DRIVER, BIDI_UNLOAD_PRINTDRIVER
constexpr ULONG IDD_PRTOPEN = 9130;             // PrtOpen
constexpr ULONG IDD_PRTABORTDOC = 9000;         // PrtAbortDoc
constexpr ULONG IDD_PRTNEWPAGE = 9004;          // PrtNewPage

// ---------------------------------------------------------------------------
// Fields of several templates.
constexpr ULONG IDE_PRTSET_INTERPRETER = 9040; // InterpreterID
constexpr ULONG IDE_PRTSET_JOBID = 9042;       // JobID
constexpr ULONG IDE_PRTSET_EXTRA = 9156;       // Extra Param
constexpr ULONG IDT_PRTSET_EXTRA = 9157;       // its label

// Job control (9052): the shared fields, InterpreterID and JobID, OK 1,
// Cancel 2.

// Response format (9087).
constexpr ULONG IDE_PRTSET_RESPTYPE = 9093;
constexpr ULONG IDB_PRTSET_RESPTYPE = 9094; // "?" of the response type
constexpr ULONG IDE_PRTSET_FIRSTCHAR = 9092;
constexpr ULONG IDE_PRTSET_LASTCHAR = 9091;
constexpr ULONG IDE_PRTSET_LENOFFSET = 9090;
constexpr ULONG IDE_PRTSET_LENWIDTH = 9089;
constexpr ULONG IDE_PRTSET_RESERVED = 9088;

// Software settings (8770).
constexpr ULONG IDE_PRTSET_SW_COMPUTER = 8771;
constexpr ULONG IDE_PRTSET_SW_PORT = 8772;
constexpr ULONG IDE_PRTSET_SW_FLJOB = 8773;
constexpr ULONG IDE_PRTSET_SW_FLDEVICE = 8774;
constexpr ULONG IDB_PRTSET_SW_OK = 8775;
constexpr ULONG IDB_PRTSET_SW_CANCEL = 8776;

// Pass-through start (8780).
constexpr ULONG IDE_PRTSET_PT_COMPUTER = 8781;
constexpr ULONG IDE_PRTSET_PT_PORT = 8782;
constexpr ULONG IDE_PRTSET_PT_WAIT = 8783;
constexpr ULONG IDB_PRTSET_PT_OK = 8784;
constexpr ULONG IDB_PRTSET_PT_CANCEL = 8785;

// Alert enable and disable (9500).
constexpr ULONG IDE_PRTSET_AL_COMPUTER = 9502;
constexpr ULONG IDE_PRTSET_AL_PORT = 9504;
constexpr ULONG IDE_PRTSET_AL_CATEGORY = 9506;
constexpr ULONG IDE_PRTSET_AL_TYPE = 9508;
constexpr ULONG IDB_PRTSET_AL_OK = 9509;
constexpr ULONG IDB_PRTSET_AL_CANCEL = 9510;

// Driver synchronisation time (9158).
constexpr ULONG IDE_PRTSET_HOUR = 9159;
constexpr ULONG IDE_PRTSET_MINUTE = 9160;

// Queue creation and port addition by fields (9163): the first extra is
// IDE_PRTSET_EXTRA with its label IDT_PRTSET_EXTRA.
constexpr ULONG IDE_PRTSET_EXTRA2 = 9164;
constexpr ULONG IDT_PRTSET_EXTRA2 = 9165;

// Port settings (9115).
constexpr ULONG IDE_PRTSET_SP_COMPUTER = 8386;
constexpr ULONG IDT_PRTSET_SP_NAME = 8387;
constexpr ULONG IDE_PRTSET_SP_NAME = 8388;
constexpr ULONG IDE_PRTSET_SP_LEVEL = 8390;
constexpr ULONG IDB_PRTSET_SP_OK = 8391;
constexpr ULONG IDB_PRTSET_SP_CANCEL = 8392;

// Copy-job driver and driver unload (9066).
constexpr ULONG IDE_PRTSET_DRIVER = 9076; // Driver.DeviceName

// ---------------------------------------------------------------------------
// PrtOpen (9130).
constexpr ULONG IDE_PRTOPEN_DEVICE = 9032;
constexpr ULONG IDE_PRTOPEN_FILEATTRIB = 9132;
constexpr ULONG IDB_PRTOPEN_FILEATTRIB = 9134;
constexpr ULONG IDE_PRTOPEN_OPENFLAG = 9135;
constexpr ULONG IDB_PRTOPEN_OPENFLAG = 9137;
constexpr ULONG IDE_PRTOPEN_OPENMODE = 9138;
constexpr ULONG IDB_PRTOPEN_OPENMODE = 9140;
constexpr ULONG IDE_PRTOPEN_VERSION = 9141;
constexpr ULONG IDE_PRTOPEN_JOBID = 9042;
constexpr ULONG IDE_PRTOPEN_USER = 9098;
constexpr ULONG IDE_PRTOPEN_FORM = 9146;
constexpr ULONG IDE_PRTOPEN_DRIVER = 9148;
constexpr ULONG IDE_PRTOPEN_INTERPRETER = 9068;
constexpr ULONG IDE_PRTOPEN_LOGICALUNIT = 9151;
constexpr ULONG IDE_PRTOPEN_STARTPAGE = 9153;
constexpr ULONG IDE_PRTOPEN_ENDPAGE = 9155;

// PrtAbortDoc (9000) and PrtNewPage (9004).
constexpr ULONG IDE_PRTDOC_HDEVICE = 9001;
constexpr ULONG IDM_PRTDOC_DATA = 9002; // the multi-line text area
constexpr ULONG IDE_PRTDOC_CBDATA = 9003;
constexpr ULONG IDE_PRTDOC_PAGE = 9005;

#endif
