// Dialog and control ids of the BIDI command dialogs: the generic dialog
// of the commands without input data and the ids every BIDI dialog shares,
// the single- and multiple-choice lists, the query result window, the
// dialogs that collect input data (pass-through, interpreter, bins, job
// list, fonts, status and alert wait, port from queue) and the two
// bad-parameter checks.  Their templates (resources/bidi_dialogs.cpp,
// bidi_result.cpp, bidi_query.cpp) and their procedures both use these
// names; the set dialogs' own ids are in bidi_set_ids.h.
#ifndef PRNPROBE_BIDI_BIDI_IDS_H
#define PRNPROBE_BIDI_BIDI_IDS_H

enum BidiDialogIds : long {
    // Fields every BIDI dialog shares.
    IDE_BIDI_COMPUTER = 9031, // ComputerName
    IDE_BIDI_NAME = 9032,     // DeviceName, QueueName, PortName or ObjectName
    IDE_BIDI_FLAG = 9033,     // Flag
    IDB_BIDI_FLAGLIST = 9036, // "?" of the Flag
    IDT_BIDI_NAME = 102,      // the label of the name field

    // The generic dialog and, for BIDI_READ_ALERT, the alert-read dialog.
    IDD_BIDI_GENERIC = 9037,
    IDD_BIDI_READ_ALERT = 9400,

    // The single-choice list ("Choices ?").
    IDD_CHOICE = 9026,
    IDL_CHOICE = 9027,

    // The query result window: its list of result lines.
    IDD_PRTQUERY_RESULT = 10001,
    IDL_PRTQUERY_RESULT = 10002,

    // The multiple-choice list ("Choices ?").
    IDD_CHOICE_MUX = 9028,
    IDL_CHOICE_MUX = 9029,

    // Pass-through (read and send).
    IDD_PASSTHRU = 9030,
    IDE_PASSTHRU_INDATA = 9034,   // multi-line text area
    IDE_PASSTHRU_CBINDATA = 9035, // its length, as a number

    // One value besides the names: the interpreter id or the packet size.
    IDD_INTERPRETER = 9038,
    IDT_BIDI_VALUE = 9039, // the label of the value field
    IDE_BIDI_VALUE = 9040, // the value (InterpreterID in the job-list and font dialogs too)

    // Job lists (complete and queued).
    IDD_JOBS = 9041,
    IDE_JOBS_JOBID = 9042,
    IDE_JOBS_MAXJOBS = 9045,

    // Port from queue, port status, port description, port query.
    IDD_PORTFROMQ = 9046,
    IDE_PFQ_COMPUTER = 8386,
    IDT_PFQ_NAME = 8387,
    IDE_PFQ_NAME = 8388,
    IDE_PFQ_LEVEL = 8390,
    IDB_PFQ_OK = 8391,
    IDB_PFQ_CANCEL = 8392,

    // Fonts.
    IDD_FONTS = 9047,
    IDE_FONTS_FONTID = 9048,

    // Status and alert wait: the flags field with its own "?".
    IDD_STATUS = 9049,
    IDE_STATUS_FLAGS = 9050,
    IDB_STATUS_FLAGLIST = 9051,
    IDT_STATUS_FLAGS = 4043,

    // Input and output bins.
    IDD_BINS = 8790,
    IDE_BINS_COMPUTER = 8791,
    IDE_BINS_PORT = 8792,
    IDE_BINS_INTERPRETER = 8793,
    IDE_BINS_BINID = 8794,
    IDB_BINS_OK = 8795,
    IDB_BINS_CANCEL = 8796,

    // The alert-read template's controls.
    IDE_RA_COMPUTER = 9403,
    IDE_RA_DEVICE = 9405,
    IDE_RA_HANDLE = 9407,
    IDB_RA_OK = 9408,
    IDB_RA_CANCEL = 9409,

    // Bad-parameter check of PrtQuery.
    IDD_BADQ = 8800,
    IDE_BADQ_COMPUTER = 8801,
    IDE_BADQ_PORT = 8802,
    IDL_BADQ_TYPE = 8803,
    IDL_BADQ_COMMAND = 8804,
    IDE_BADQ_INDATA = 8805,
    IDE_BADQ_CBINDATA = 8806,
    IDB_BADQ_OK = 8807,
    IDB_BADQ_CANCEL = 8808,

    // Bad-parameter check of PrtSet.
    IDD_BADS = 8810,
    IDE_BADS_COMPUTER = 8811,
    IDE_BADS_PORT = 8812,
    IDL_BADS_TYPE = 8813,
    IDL_BADS_COMMAND = 8814,
    IDE_BADS_INDATA = 8815,
    IDE_BADS_CBINDATA = 8816,
    IDB_BADS_OK = 8817,
    IDB_BADS_CANCEL = 8818,
};

#endif
